/*
 * Builds the matrices and right-hand sides of a mixed velocity-pressure tetrahedron whose velocity
 * is enriched by a bubble, for metal that is liquid, elastic or yielding and for air.
 * lireParametres must run first: it reads the keys and sets the integration rules that prendChamps
 * tests for. For an element, set_parametres stores field addresses and geometry, integrates the
 * law at the centre, turns the resulting state into a pair of 6 x 6 tangents, prepares nodal
 * forces and test functions, then condenses the bubble. The calcul_ methods read only what that
 * call left in the members, so they are valid for the latest element. miseAJourLocale reruns the
 * same law integration, but on the stored start-of-step stress, to carry the state forward.
 */
#include "solveurs/mecanique/SolveurEVPMini.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "materiaux/LoiRheologique.h"
#include "solveurs/TablesP1.h"
#include "solveurs/mecanique/OutilsEVP.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/PasDeTemps.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

const std::string SolveurEVPMini::nomType = "SolveurEVPMini";

namespace {

// Parameter positions.
enum Parametre {
  // Each value indexes champs, adresses, pasNoeud and nbNoeudsChamp, and is also the place of the
  // field in the list given to prendChamps; moving one means moving the field in that list too.
  pVitesse = 0,
  pPression = 1,
  pVitesseDebut = 2,
  pPressionDebut = 3,
  pContrainte = 4,
  pVitessePlastique = 5,
  pVitesseElastique = 6,
  pDeformationPlastique = 7,
  pContrainteEquivalente = 8,
  pDeformationPlastiqueDebut = 9,
  pTemperature = 10,
  pTemperatureSeuil = 11,
  pPasDeTemps = 12,
  pContrainteDebut = 13,
  pGravite = 14,
  pDensite = 15,
  pDilatationImposee = 16,
  pPoidsPression = 17,
  pAdim = 18,
  pCompressibilite = 19,
  pPoidsPressionDebut = 20,
  pConsistance = 21,
  pSensibilite = 22,
  pFractionNewtonienne = 23,
  pVitesseRegularisation = 24,
  pFacteurContrainteDebut = 25,
  pModuleCisaillement = 26,
  pFractions = 27,
  pMetal = 28,
  pViscositeAir = 29,
  pEndommagement = 30,
  pReductionSeuil = 31,
  pEtat = 32,
  pModuleYoung = 33,
  pPoisson = 34,
  pVitesseDeviatorique = 35
};

// Components each position must have at least (tensors 9, vectors 3).
int composantesAttendues(int i)
{
  // Symmetric tensors are stored in full, hence 9. The phase fractions fall under the default of
  // 1, since their real count is compared with the number of laws in verifieLois.
  switch (i) {
  case pVitesse:
  case pVitesseDebut:
  case pGravite:
    return 3;
  case pContrainte:
  case pVitessePlastique:
  case pVitesseElastique:
  case pContrainteDebut:
  case pVitesseDeviatorique:
    return 9;
  default:
    return 1;
  }
}

using evp::rendDeviatorique;
using evp::voigt;

// Deviatoric projector pattern P.
double projecteur(int i, int j)
{
  // P acts on strains whose shear terms are doubled, as B(g) produces them, which is why its shear
  // diagonal is 0.5: with a factor 2b, a shear gamma_xy = 2 e_xy gives b gamma_xy = 2b e_xy, the
  // same law as for the normal terms.
  if (i < 3 && j < 3) return i == j ? 2.0 / 3.0 : -1.0 / 3.0;
  return i == j ? 0.5 : 0.0;
}

// The element's dead ends go to the error stream, then end the job.
[[noreturn]] void arretSurErreurStandard(const char* texte)
{
  // The text is flushed before ErreurFatale, which receives an empty message, so it is out before
  // the run ends.
  std::fputs(texte, stderr);
  std::fflush(stderr);
  ErreurFatale("%s", "");
}

}  // namespace

SolveurEVPMini::SolveurEVPMini(Exemplaire e) : Solveur2ChampsMixte(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SolveurEVPMini::SolveurEVPMini(int d, int n, int p, int k)
{
  initialise(d, n, p, k);
}

SolveurEVPMini::~SolveurEVPMini() = default;

const std::string& SolveurEVPMini::donneNom() const
{
  return nomType;
}

SolveurLocal* SolveurEVPMini::CloneMDF(ManagerDeFichier*)
{
  // The clone receives none of this object's keys, rules or laws; it needs its own lireParametres
  // and setLoisRheologiques before it can take an element.
  return new SolveurEVPMini();
}

SolveurLocal* SolveurEVPMini::Clone()
{
  return new SolveurEVPMini();
}

void SolveurEVPMini::lireCles(ManagerDeFichier* b)
{
  nbParametres = TablesP1::lireNbChampsParametres(b);
  TablesP1::verifieNbChampsParametres(nbParametres, nbChampsMinimum, nomType);
  const auto lis = [b](const char* cle, auto& cible) {
    // An absent key leaves the member at the value it already had.
    if (b->existeCle(cle)) b->lireCleFormatee(cible, std::string(cle));
  };
  lis("LeDegreSecondMembre", degreSecondMembre);
  // The later tests on this value compare doubles exactly, which works because 1, 0.5 and 0 are
  // exact in binary; any other value is refused below.
  lis("Implicite", implicite);
  lis("SUPG", supg);
  lis("CompressibiliteAir", compressibiliteAir);
  lis("TransportDecouple", transportDecouple);
  lis("GraviteDansBulle", graviteDansBulle);
  lis("Ppen", ppen);
  lis("Dilatation", dilatation);
  lis("RhoAir", rhoAir);
  // Every process reads the same block: the refusal is met everywhere.
  if (implicite != 1.0 && implicite != 0.5 && implicite != 0.0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Implicite doit valoir 1, 0.5 ou 0 (%s, %g)\n",
                         nomType.c_str(), implicite);
}

int SolveurEVPMini::lireParametres(int d, int n, ManagerDeFichier* b)
{
  // The keys come first because nbParametres and degreSecondMembre are arguments of the next call.
  lireCles(b);
  initialise(d, n, nbParametres, degreSecondMembre);
  return 0;
}

void SolveurEVPMini::initialise(int d, int n, int nbChamps, int k)
{
  // The strain operator, the 6 x 6 tangents and the bubble's face vectors
  // are written for tetrahedra.
  if (d != D3 || n != N4)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : tetraedres seulement (dimension 3, 4 sommets), pas %d sommets en dimension "
                         "%d\n",
                         nomType.c_str(), n, d);
  // The second rule is requested at degree k + 1, so k = 2 asks for degree 3, the highest
  // accepted. A negative k passes here and is treated as 0 in setIntegrationSecondMembre.
  if (k > 2)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : LeDegreSecondMembre vaut %d, au plus 2 (pas de regle de degre %d sur les "
                         "tetraedres)\n",
                         nomType.c_str(), k, k + 1);
  nbParametres = nbChamps;
  degreSecondMembre = k;
  Solveur2ChampsMixte::initialise(d, 1, 1, nullptr);
  setSymetrique(1);
  setBlockSize(d + 1);
  setTaille(n, n);
  setEntite(0);
  setResolution(9, -1);
  utiliseA11(1);
  utiliseA12(1);
  utiliseA22(1);
  utiliseAbb(1);
  utiliseAb2(1);
  // With a single parameter field no right-hand side is requested; calcul_B1, calcul_B2 and
  // calcul_Bb test existe() and return in that case.
  if (nbChamps > 1) {
    utiliseB1(1);
    utiliseBb(1);
    utiliseB2(1);
  }
  alloue_a_b_loc();
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbChamps, 0)), 0);
  setOptionsChamps(static_cast<int>(zeros.size()), zeros.data());

  // Only point 0 of this rule is read. One point is enough for the stress terms because the P1
  // gradients, and hence the stress computed at the centre, are constant over the element.
  regleElement = TablesP1::regle(d, 1, nomType);
  poidsCentre = regleElement->donnePoids(0);
  std::copy_n(regleElement->donnePoint(0), N4, lambdaCentre.begin());
  TablesP1::gradientsReference(d, *regleElement, gradientsReference.data());
  setIntegrationSecondMembre(k);
  champs.assign(static_cast<std::size_t>(nbChampsMinimum), nullptr);
  adresses.assign(champs.size(), nullptr);
  pasNoeud.assign(champs.size(), 0);
  nbNoeudsChamp.assign(champs.size(), 1);
  element = nullptr;
  conditions = nullptr;
  mesure = 0.0;
}

void SolveurEVPMini::setIntegrationSecondMembre(int k)
{
  // The size check must stay ahead of valeursBase, which fills an array of fixed capacity. N2 is
  // laid out as [node * m2 + point], so a change of m2 makes the earlier contents unusable and the
  // table is refilled here.
  regleSecondMembre = TablesP1::regle(D3, std::max(k, 0) + 1, nomType);
  m2 = regleSecondMembre->donneNbPoints();
  if (m2 > pointsMax)
    ErreurFatale("Erreur : %s : la regle du second membre a %d points, au plus %d\n", nomType.c_str(), m2, pointsMax);
  TablesP1::valeursBase(N4, *regleSecondMembre, N2.data());
  for (int q = 0; q < m2; ++q) poids2[q] = regleSecondMembre->donnePoids(q);
  phiTest = N2;
}

void SolveurEVPMini::alloue_a_b_loc()
{
  Solveur2ChampsMixte::alloue_a_b_loc();
}

void SolveurEVPMini::initialise_a_b_loc()
{
  Solveur2ChampsMixte::initialise_a_b_loc();
  // Clearing the blocks invalidates the condensation; set_parametres calls this before
  // condenseBulle, which raises the flag again.
  condensationPrete = 0;
}

void SolveurEVPMini::setLoisRheologiques(LoiRheologique** l, int nb)
{
  // Only the pointers are copied, so the laws must outlive their use here. A negative count gives
  // an empty list, which verifieLois refuses at the first evaluation.
  lois.assign(l, l + std::max(nb, 0));
}

// --- Element data -------------------------------------------------------------

void SolveurEVPMini::prepareGeometrie(Simplex* e)
{
  if (!e || e->getNbNoeuds() != N4 || e->getDimension() != D3)
    ErreurFatale("Erreur : %s : l'element n'est pas un tetraedre\n", nomType.c_str());
  element = e;
  // The absolute value makes the volume independent of the vertex numbering. Gradients come after
  // calculJacobienInverse because they are mapped with the inverse Jacobian, and the degeneracy
  // check comes last because it examines both results.
  mesure = std::fabs(e->calculMesure(nullptr));
  e->calculJacobienInverse();
  TablesP1::gradientsReels(*e, 1, gradientsReference.data(), gradients.data());
  TablesP1::verifieNonDegenere(*e, mesure, gradients.data(), N4 * D3, nomType);
}

void SolveurEVPMini::prendChamps(SimplexChamp** valeurs, int nbChamps)
{
  if (regleElement == nullptr) ErreurFatale("Erreur : %s : element demande avant lireParametres\n", nomType.c_str());
  if (!valeurs || nbChamps < nbChampsMinimum)
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, %d attendus\n", nomType.c_str(), nbChamps,
                 nbChampsMinimum);
  for (int i = 0; i < nbChampsMinimum; ++i) {
    SimplexChamp* c = valeurs[i];
    if (!c || c->getFabrique() != FabriqueSimplexChamp::Connue)
      ErreurFatale("Erreur : %s : champ parametre %d absent ou sans valeurs a l'element\n", nomType.c_str(), i);
    // A known set is a SimplexChampDefaut, whose shape is read without a
    // virtual call: one node (P0 or constant) or one per vertex, and at
    // least the components read.
    SimplexChampDefaut* jeuI = static_cast<SimplexChampDefaut*>(c);
    const int m = jeuI->donneNbNoeudsStockes(), composantes = jeuI->donneTailleBloc();
    if ((m != 1 && m != N4) || composantes < composantesAttendues(i))
      ErreurFatale("Erreur : %s : le champ parametre %d a %d noeuds et %d composantes, il faut 1 ou %d noeuds et au "
                   "moins %d composantes\n",
                   nomType.c_str(), i, m, composantes, N4, composantesAttendues(i));
    const std::size_t k = static_cast<std::size_t>(i);
    // These are the caller's own fields, not copies, so what integreLoiEVP writes through them is
    // seen outside. A step of 0 for a one-node field lets loops over the four vertices read the
    // same value each time without a test.
    champs[k] = jeuI;
    adresses[k] = jeuI->getValeursNoeud(0);
    pasNoeud[k] = m == 1 ? 0 : composantes;
    nbNoeudsChamp[k] = m;
  }
}

double SolveurEVPMini::valeur(int i) const
{
  // Reads node 0 alone: correct for a quantity constant over the element, but only the first
  // vertex's value for a nodal field.
  return noeud(i, 0);
}

double SolveurEVPMini::auCentre(int i) const
{
  // A one-node field is returned unchanged, without the rounding a weighted sum could bring.
  if (nbNoeudsChamp[static_cast<std::size_t>(i)] == 1) return noeud(i, 0);
  double v = 0.0;
  for (int j = 0; j < N4; ++j) v += lambdaCentre[j] * noeud(i, j);
  return v;
}

double SolveurEVPMini::moyenne(int i) const
{
  // Divides by the number of stored nodes, so a constant field gives its value and nodal values 2,
  // 4, 6, 8 give 5.
  const int m = nbNoeudsChamp[static_cast<std::size_t>(i)];
  double v = 0.0;
  for (int j = 0; j < m; ++j) v += noeud(i, j);
  return v / m;
}

double SolveurEVPMini::vitesseDeformationVitesse(double* e) const
{
  // grad v [l * 3 + k] = dv_l / dx_k.
  double g[9] = {};
  for (int j = 0; j < N4; ++j)
    for (int l = 0; l < D3; ++l) {
      const double vl = noeud(pVitesse, j, l);
      for (int k = 0; k < D3; ++k) g[l * 3 + k] += vl * gradients[j * D3 + k];
    }
  // The symmetric part is written to a separate array, since working in place would read terms
  // already replaced. The deviator is left in e and the removed third of the trace is returned:
  // with dv_x/dx = 3 alone, e becomes diag(2, -1, -1) and the result is 1. integreLoiEVP adds that
  // third back to the elastic rate.
  for (int l = 0; l < D3; ++l)
    for (int k = 0; k < D3; ++k) e[l * 3 + k] = 0.5 * (g[l * 3 + k] + g[k * 3 + l]);
  return rendDeviatorique(e);
}

// --- Constitutive update -----------------------------------------------------

double SolveurEVPMini::produitScalaire(const double* t)
{
  // Reads the upper triangle only, so t must be symmetric.
  return evp::produitScalaire(t);
}

void SolveurEVPMini::verifieLois(const SimplexChamp& f) const
{
  evp::verifieLois(lois, f, nomType);
}

void SolveurEVPMini::contrainteEcoulement(double vitesse, double deformation, double& s, double& ds, double T,
                                          const SimplexChamp& f) const
{
  // Stress and slope are mixed with the same fractions, so the mixed slope stays the derivative of
  // the mixed stress at fixed fractions.
  const auto r = evp::melange<2>(lois, f, nomType, [&](LoiRheologique& l, double* o) {
    l.contrainte(T, vitesse, deformation, o[0], o[1]);
  });
  s = r[0];
  ds = r[1];
}

void SolveurEVPMini::parametresElastiques(double& G, double& lambda, double& E, double& nu, double T,
                                          const SimplexChamp& f) const
{
  // The four constants are mixed independently; with several phases, do not recompute one from the
  // others and expect the same number.
  const auto r = evp::melange<4>(lois, f, nomType, [&](LoiRheologique& l, double* o) {
    l.donneElasticite(T, o[0], o[1], o[2], o[3]);
  });
  G = r[0];
  lambda = r[1];
  E = r[2];
  nu = r[3];
}

SolveurEVPMini::ResultatNewton SolveurEVPMini::resoutNewtonEbp(double ebpDebut, double b0, double pas, double T,
                                                               const SimplexChamp& f, double G, double D,
                                                               double omega) const
{
  ResultatNewton r;
  double s = 0.0, ds = 0.0, R = 0.0;
  // R is the implicit return condition: the elastic stress removed by plastic flow, plus the flow
  // stress at the new rate and strain, must equal the trial stress b0. Example with D = omega = 0,
  // 3 G pas = 30, s = 100 + 10 Ebp and b0 = 180: from 0, R = -80 and g = 40, so Ebp = 2, s = 120
  // and R = 60 + 120 - 180 = 0.
  const auto evalue = [&]() {
    contrainteEcoulement(r.Ebp, (ebpDebut + r.Ebp * pas) * (1.0 - D), s, ds, T, f);
    R = 3.0 * G * (1.0 - D) * pas * r.Ebp + (1.0 - omega) * s - b0;
  };
  evalue();
  // Halving keeps every iterate strictly positive; from Ebp = 0 a correction
  // that is not positive (or not a number) can never become so.
  constexpr int demiesMax = 60;
  while (r.iterations < 50) {
    // The tolerance is relative to the flow stress; if s is 0, only an exactly zero residual stops
    // the loop.
    if (std::fabs(R) <= 1e-10 * s) break;
    ++r.iterations;
    const double g = (1.0 - omega) * (1.0 - D) * ds + 3.0 * G * (1.0 - D) * pas;
    double delta = -R / g;
    double suivant = r.Ebp + delta;
    int demies = 0;
    // The negated test also catches a NaN. From Ebp = 1 with delta = -3, the candidates are -2,
    // -0.5 and then 0.25, accepted after two halvings.
    while (!(suivant > 0.0) && demies < demiesMax) {
      delta /= 2.0;
      suivant = r.Ebp + delta;
      ++demies;
    }
    if (!(suivant > 0.0)) {
      // The law is evaluated again at zero so that the returned stress and slope belong to the
      // returned rate.
      r.echec = true;
      r.Ebp = 0.0;
      evalue();
      break;
    }
    r.Ebp = suivant;
    evalue();
  }
  // Neither the iteration limit nor a failed correction stops the run: a line is printed and the
  // last values are used by the caller.
  if (r.iterations == 50 || r.echec)
    std::cout << "Iter= " << r.iterations << " res = " << R << " SigEq= " << s << " Ebp= " << r.Ebp << " b0= " << b0
              << std::endl;
  r.sigmaEq = s;
  r.dSigma = ds;
  return r;
}

SolveurEVPMini::Etat SolveurEVPMini::contraintesAir(double mu, double* sAir, double* e) const
{
  vitesseDeformationVitesse(e);
  for (int i = 0; i < 9; ++i) sAir[i] = 2.0 * mu * e[i];
  Etat t;
  // With a = 0 and b = mu, tangenteVisqueuse yields a plain Newtonian operator, matching the
  // stress 2 mu e just written.
  t.a = 0.0;
  t.b = mu;
  t.c = 0.0;
  return t;
}

SolveurEVPMini::Etat SolveurEVPMini::integreLoiEVP(SimplexChamp**, double* s, double* e)
{
  // On entry s holds the start-of-step stress, on exit the updated one; e receives the deviatoric
  // strain rate. The state is 0 liquid, 1 yielding, 2 elastic, and the meaning of a, b and c
  // depends on it, so each state must go to its own tangent function.
  Etat t;
  const double beta = auCentre(pFacteurContrainteDebut), T = auCentre(pTemperature);
  const double K = auCentre(pConsistance), m = auCentre(pSensibilite), kN = auCentre(pFractionNewtonienne);
  const double e0 = auCentre(pVitesseRegularisation), D = auCentre(pEndommagement);
  const double omega = auCentre(pReductionSeuil);
  const double pas = valeur(pPasDeTemps), seuil = valeur(pTemperatureSeuil);
  const double tiers = vitesseDeformationVitesse(e);
  SimplexChampDefaut& ebp = jeu(pDeformationPlastique);
  const SimplexChampDefaut& ebpDebut = jeu(pDeformationPlastiqueDebut);
  {
    // Restarting from the start-of-step plastic strain makes the call repeatable: without this
    // copy, each new evaluation of the same step would add its increment to the previous one.
    const int nb = std::min(ebp.getNbComposantes(), ebpDebut.getNbComposantes());
    for (int c = 0; c < nb; ++c) ebp.getValeursNoeud(0)[c] = ebpDebut.getValeursNoeud(0)[c];
  }
  double* seq = jeu(pContrainteEquivalente).getValeursNoeud(0);
  double* vEl = jeu(pVitesseElastique).getValeursNoeud(0);
  double* vPl = jeu(pVitessePlastique).getValeursNoeud(0);
  const SimplexChamp& f = jeu(pFractions);

  // Written as a negation so that a temperature equal to the threshold, or a NaN, takes the liquid
  // branch.
  if (!(T < seuil)) {
    // Liquid: regularised power law.
    t.s = 0;
    const double I2 = produitScalaire(e);
    double eta = K;
    t.a = 0.0;
    if (m <= 0.999) {
      // e0 keeps W positive in an element at rest, where the negative power and the division below
      // would otherwise meet zero. The coefficient a is the derivative of 2 eta e through I2.
      // Example: K = 100, m = 0.5 and W = 8 give 100 x 16^-0.25 = 50, then a = 2 x 50 x (-0.5) / 8
      // = -6.25. Above m = 0.999 the viscosity is K alone.
      const double W = I2 + e0 * e0;
      const double puissance = K * std::pow(2.0 * W, (m - 1.0) / 2.0);
      eta = puissance + K * kN;
      t.a = 2.0 * puissance * (m - 1.0) / W;
    }
    for (int i = 0; i < 9; ++i) s[i] = 2.0 * eta * e[i];
    t.b = eta;
    t.c = 0.0;
    return t;
  }

  // The solid stress is advanced over the step: with none, the bubble's
  // block would be singular.
  if (pas == 0.0)
    ErreurFatale("Erreur : %s : pas de temps nul sur un element solide (temperature %g sous le seuil %g)\n",
                 nomType.c_str(), T, seuil);
  t.s = 1;
  double G = 0.0, lambda = 0.0, E = 0.0, nu = 0.0;
  parametresElastiques(G, lambda, E, nu, T, f);
  SimplexChampDefaut& compressibilite = jeu(pCompressibilite);
  // This is the inverse of the bulk modulus: E = 210 and nu = 0.3 give 3 x 0.4 / 210 = 0.0057. It
  // is written to every stored node because set_parametres reads the field back node by node for
  // solid elements.
  const double chiSolide = 3.0 * (1.0 - 2.0 * nu) / E;
  for (int j = 0; j < nbNoeudsChamp[pCompressibilite]; ++j) compressibilite.getValeursNoeud(j)[0] = chiSolide;
  jeu(pModuleCisaillement).getValeursNoeud(0)[0] = G;
  jeu(pModuleYoung).getValeursNoeud(0)[0] = E;
  jeu(pPoisson).getValeursNoeud(0)[0] = nu;

  // Elastic trial: the old stress scaled by beta plus the whole strain increment taken as elastic.
  // b0 is its von Mises stress only if s is deviatoric; e is, so the start stress must be too. A
  // trial diag(200, -100, -100) gives sqrt(1.5 x 60000) = 300.
  for (int i = 0; i < 9; ++i) s[i] = beta * s[i] + 2.0 * G * (1.0 - D) * pas * e[i];
  const double b0 = std::sqrt(1.5 * produitScalaire(s));
  double sy0 = 0.0, inutile = 0.0;
  contrainteEcoulement(0.0, ebp.getValeursNoeud(0)[0], sy0, inutile, T, f);

  // The yield stress is taken at zero rate and lowered by omega: with sy0 = 100 and omega = 0.2
  // the trial stays elastic up to and including 80. The stress s is then already final.
  if (b0 <= (1.0 - omega) * sy0) {
    t.s = 2;
    t.a = 2.0 * G * pas * (1.0 - D) * (1.0 - D);
    t.b = t.c = 0.0;
    seq[0] = b0;
    for (int i = 0; i < 9; ++i) vEl[i] = e[i];
    vEl[0] += tiers;
    vEl[4] += tiers;
    vEl[8] += tiers;
    return t;
  }

  const ResultatNewton n = resoutNewtonEbp(ebp.getValeursNoeud(0)[0], b0, pas, T, f, G, D, omega);
  // The field still holds the start value here, thanks to the copy made on entry, so a single
  // increment is added.
  ebp.getValeursNoeud(0)[0] += n.Ebp * pas;
  // k scales the trial stress back to the flow stress. Continuing the Newton example (2 G pas =
  // 20, Ebp = 2, sigmaEq = 120, b0 = 180): Lambda = 1.5 x 2 / 120 = 0.025 and k = 1 / 1.5, which
  // is indeed 120 / 180.
  const double Lambda = 1.5 * n.Ebp * (1.0 - D) / n.sigmaEq;
  const double k = 1.0 / (1.0 + (2.0 * G * pas * Lambda + D - omega) / (1.0 - D));
  for (int i = 0; i < 9; ++i) {
    // s must be scaled before the next line, since the plastic rate follows the returned stress,
    // and the elastic rate is what remains of e.
    s[i] *= k;
    vPl[i] = Lambda * s[i] / ((1.0 - D) * (1.0 - D));
    vEl[i] = e[i] - vPl[i];
  }
  vEl[0] += tiers;
  vEl[4] += tiers;
  vEl[8] += tiers;
  if (n.dSigma == 0.0) arretSurErreurStandard("dSigEqu est nul! \n");
  const double k1 = 1.0 / (1.0 + n.dSigma / (3.0 * G * pas));
  if (b0 == 0.0) arretSurErreurStandard("b0 est nul\n");
  const double k2 = n.sigmaEq / b0;
  // a multiplies the product of s with itself, b the projector, and c is for the bubble's
  // operator. In the same example k1 = 0.75 and k2 = 2/3, so b = 20 x 2/3 = 13.33 and c = 20 / 1.5
  // = 13.33: without damage or threshold reduction the two agree.
  t.a = -2.0 * G * pas * (k1 + k2 - 1.0) / ((2.0 / 3.0) * n.sigmaEq * n.sigmaEq);
  t.b = 2.0 * G * pas * k2 * (1.0 - D) * (1.0 - D);
  t.c = 2.0 * G * pas / (1.0 + 2.0 * G * pas * Lambda);
  seq[0] = n.sigmaEq;
  return t;
}

// --- Tangent operators -------------------------------------------------------

void SolveurEVPMini::tangenteVisqueuse(Paire& p, const double* e, double a, double b)
{
  for (int i = 0; i < 6; ++i)
    for (int j = i; j < 6; ++j) {
      // The second operator drops the a term, which is negative for m below 1 and lowers the
      // stiffness along e; calcul_Abb builds the bubble block from it.
      const double P = projecteur(i, j);
      p.coherent[i * 6 + j] = p.coherent[j * 6 + i] = a * e[voigt[i]] * e[voigt[j]] + 2.0 * b * P;
      p.second[i * 6 + j] = p.second[j * 6 + i] = 2.0 * b * P;
    }
}

void SolveurEVPMini::tangenteEVP(Paire& p, const double* s, double a, double b, double c)
{
  for (int i = 0; i < 6; ++i)
    for (int j = i; j < 6; ++j) {
      // Here b and c multiply P directly, without the factor 2 of the viscous form, because
      // integreLoiEVP has already put 2 G pas in them.
      const double P = projecteur(i, j);
      p.coherent[i * 6 + j] = p.coherent[j * 6 + i] = a * s[voigt[i]] * s[voigt[j]] + b * P;
      p.second[i * 6 + j] = p.second[j * 6 + i] = c * P;
    }
}

void SolveurEVPMini::tangenteElastique(Paire& p, double x)
{
  for (int i = 0; i < 6; ++i)
    for (int j = i; j < 6; ++j) p.coherent[i * 6 + j] = p.coherent[j * 6 + i] = p.second[i * 6 + j] =
        p.second[j * 6 + i] = x * projecteur(i, j);
}

// --- Per element -------------------------------------------------------------

int SolveurEVPMini::set_parametres(Simplex* e, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  // Addresses and gradients must be in place before anything else, as the values read below and
  // the law integration go through them.
  prendChamps(valeurs, nbChamps);
  prepareGeometrie(e);
  conditions = tab;

  Ts = valeur(pTemperatureSeuil);
  dt = valeur(pPasDeTemps);
  verifiePasDeTemps(dt, nomType, pPasDeTemps, true);
  adim = valeur(pAdim);
  De = valeur(pEndommagement);
  omegaE = valeur(pReductionSeuil);
  phi = valeur(pMetal);
  // Snapping to exactly 0 makes the equality test for air further down reliable: 1e-7 is air, 1e-5
  // is still a mixture.
  if (phi < 1e-6) phi = 0.0;
  // Air's penalty ratio. A metal element (phi 1) does not use it, so that a
  // zero density (no inertia) leaves its pressure coupling at 1 instead of
  // 0 x infinity; where air takes part, the ratio must be defined.
  const double densiteMoyenne = moyenne(pDensite);
  r = densiteMoyenne != 0.0 ? ppen / densiteMoyenne : HUGE_VAL;
  if (phi != 1.0 && !std::isfinite(r))
    ErreurFatale("Erreur : %s : densite moyenne nulle ou non finie (%g) sur un element d'indicateur de metal %g : le "
                 "rapport Ppen / densite de l'air n'est pas defini\n",
                 nomType.c_str(), densiteMoyenne, phi);
  // The weight of the pressure coupling, used in A12, Ab2, B1 and B2: phi = 0.25 and r = 4 give
  // 0.25 + 0.75 x 4 = 3.25.
  alpha = phi == 1.0 ? 1.0 : phi + (1.0 - phi) * r;
  thetaN = moyenne(pPoidsPressionDebut);
  const double chiMoyen = moyenne(pCompressibilite);
  cAir = compressibiliteAir != 0.0 ? dilatation : 0.0;
  // A zero step switches off inertia and compressibility instead of dividing by zero; a solid
  // element has no such case, since integreLoiEVP stops on it.
  invDt = dt != 0.0 ? 1.0 / dt : 0.0;
  for (int j = 0; j < N4; ++j) {
    p[j] = noeud(pPression, j);
    pn[j] = noeud(pPressionDebut, j);
    theta[j] = noeud(pPoidsPression, j);
  }

  const double* sDebut = jeu(pContrainteDebut).getValeursNoeud(0);
  // The law works on a copy, so the start stress is intact when the same step is assembled again.
  std::copy_n(sDebut, 9, sigma.begin());
  etat = integreLoiEVP(valeurs, sigma.data(), vitesseTravail.data());
  // Kept apart because the air branch below reuses vitesseTravail.
  std::copy_n(vitesseTravail.begin(), 9, eDev.begin());
  // The solid states wrote chi = 3 (1 - 2 nu) / E at every node.
  for (int j = 0; j < N4; ++j) chi[j] = etat.s != 0 ? noeud(pCompressibilite, j) : chiMoyen;

  // Only one of the two metal pairs is refreshed; the other may still hold an earlier element's
  // values, so readers must choose by this flag.
  solide = etat.s == 1 || etat.s == 2;
  if (etat.s == 1)
    tangenteEVP(paireSolide, sigma.data(), etat.a, etat.b, etat.c);
  else if (etat.s == 2)
    tangenteElastique(paireSolide, etat.a);
  else
    tangenteVisqueuse(paireVisqueuse, eDev.data(), etat.a, etat.b);
  // Solid elements carry no advection.
  for (int j = 0; j < N4; ++j)
    for (int k = 0; k < D3; ++k) {
      advImpl[j * D3 + k] = solide ? 0.0 : noeud(pVitesse, j, k);
      advExpl[j * D3 + k] = solide ? 0.0 : noeud(pVitesseDebut, j, k);
    }

  // The metal law has already run, so an air element may still carry solide = true. Its solid
  // terms vanish through phi = 0, but the advection velocities were zeroed above and have to be
  // restored here.
  air = phi == 0.0;
  if (air) {
    const double mu = valeur(pViscositeAir);
    const Etat ta = contraintesAir(mu, sigmaAir.data(), vitesseTravail.data());
    etat.a = ta.a;
    etat.b = ta.b;
    etat.c = ta.c;
    tangenteVisqueuse(paireAir, vitesseTravail.data(), ta.a, ta.b);
    for (int i = 0; i < 9; ++i) sigma[i] = phi * sigma[i] + (1.0 - phi) * sigmaAir[i];
    for (int j = 0; j < N4; ++j)
      for (int k = 0; k < D3; ++k) {
        advImpl[j * D3 + k] = noeud(pVitesse, j, k);
        advExpl[j * D3 + k] = noeud(pVitesseDebut, j, k);
      }
  }
  std::copy_n(sigma.begin(), 9, jeu(pContrainte).getValeursNoeud(0));

  // div v and grad v (of v, or of v_n when "Implicite" is 0): constant.
  divV = 0.0;
  // The divergence uses the current velocity whatever the scheme; this choice affects only gradV.
  const int source = implicite == 0.0 ? pVitesseDebut : pVitesse;
  std::fill(gradV.begin(), gradV.end(), 0.0);
  for (int j = 0; j < N4; ++j)
    for (int l = 0; l < D3; ++l) {
      divV += noeud(pVitesse, j, l) * gradients[j * D3 + l];
      const double vl = noeud(source, j, l);
      for (int k = 0; k < D3; ++k) gradV[l * 3 + k] += vl * gradients[j * D3 + k];
    }

  if (adim == 0.0) arretSurErreurStandard("Adim est NUL !\n");

  // Body force per unit volume at every node: rho g on the bubble (when it
  // acts there), rho g - rho (v - v_n) / dt on the velocity. Air carries no
  // density.
  const bool densiteNodale = nbNoeudsChamp[pDensite] == N4;
  for (int j = 0; j < N4; ++j) {
    const double rho = phi * noeud(pDensite, densiteNodale ? j : 0);
    for (int k = 0; k < D3; ++k) {
      const double g = rho * noeud(pGravite, j, k);
      forceBulle[j * D3 + k] = graviteDansBulle != 0.0 ? g : 0.0;
      forceVolume[j * D3 + k] = g - rho * (noeud(pVitesse, j, k) - noeud(pVitesseDebut, j, k)) * invDt;
    }
  }
  // phi is already included in rho2, so the mass and advection blocks must not apply it a second
  // time.
  for (int q = 0; q < m2; ++q) {
    double rho = 0.0;
    for (int j = 0; j < N4; ++j) rho += N2[j * m2 + q] * phi * noeud(pDensite, densiteNodale ? j : 0);
    rho2[q] = rho;
  }

  // The blocks are cleared before condensation fills Abb and Ab2, and the test functions are ready
  // for the later calls to calcul_A11 and calcul_B1.
  initialise_a_b_loc();
  calculeFonctionsTest();
  condenseBulle();
  return 0;
}

void SolveurEVPMini::condenseBulle()
{
  // What the base's condensation does for the blocks this element has.
  calcul_Abb();
  // The inverse needs Abb complete, and the product needs both that inverse and Ab2, so these four
  // calls cannot be reordered.
  inverseAbb();
  calcul_Ab2();
  produitA2bInvAbb();
  condensationPrete = 1;
}

void SolveurEVPMini::calculeFonctionsTest()
{
  // Resetting first prevents upwinded functions of the previous element from remaining when the
  // shift is skipped.
  phiTest = N2;
  if (supg == 0.0 || transportDecouple != 0.0) return;
  double H = 0.0;
  for (double g : gradients) H += g * g;
  H = std::sqrt(H);
  const double* a = implicite == 1.0 ? advImpl.data() : advExpl.data();
  for (int q = 0; q < m2; ++q) {
    double aq[3] = {};
    for (int j = 0; j < N4; ++j)
      for (int k = 0; k < D3; ++k) aq[k] += N2[j * m2 + q] * a[j * D3 + k];
    const double norme = std::sqrt(aq[0] * aq[0] + aq[1] * aq[1] + aq[2] * aq[2]);
    const double g = norme * H;
    // With no velocity, as in solid metal, there is no upwind direction and the plain functions
    // stay, avoiding 0 / 0.
    if (g == 0.0) continue;
    for (int i = 0; i < N4; ++i) {
      // The shift is the gradient along the flow divided by H, without dimension. For a = (2, 0,
      // 0), a gradient (1, 0, 0) and H = 2 it is 2 / 4 = 0.5. The shifts of the four nodes sum to
      // zero because their gradients do.
      const double t = gradients[i * D3] * aq[0] + gradients[i * D3 + 1] * aq[1] + gradients[i * D3 + 2] * aq[2];
      phiTest[i * m2 + q] = N2[i * m2 + q] + t / g;
    }
  }
}

// --- Blocks ------------------------------------------------------------------

void SolveurEVPMini::produitCB(const Operateur& C, const double* g, double* CB)
{
  evp::produitCB(C.data(), g, CB);
}

void SolveurEVPMini::produitBtM(const double* g, const double* M, double* bloc)
{
  evp::produitBtM(g, M, bloc);
}

void SolveurEVPMini::calcul_A11()
{
  double* a = A11.donnees();
  const int nv = N4 * D3;
  std::fill_n(a, nv * nv, 0.0);
  // A copy, so that blending in the air operator leaves the stored pair unchanged.
  Operateur C = solide ? paireSolide.coherent : paireVisqueuse.coherent;
  if (air)
    for (int i = 0; i < 36; ++i) C[i] = phi * C[i] + (1.0 - phi) * paireAir.coherent[i];
  // C B_k once per node, then B_j^T (C B_k) per node pair k <= j.
  double CB[N4][18], bloc[9];
  for (int k = 0; k < N4; ++k) produitCB(C, &gradients[k * D3], CB[k]);
  for (int j = 0; j < N4; ++j)
    for (int k = 0; k <= j; ++k) {
      produitBtM(&gradients[j * D3], CB[k], bloc);
      for (int l = 0; l < D3; ++l)
        for (int m = 0; m < D3; ++m) {
          const double v = poidsCentre * bloc[l * 3 + m] * mesure;
          a[(j * D3 + l) * nv + k * D3 + m] = v;
          a[(k * D3 + m) * nv + j * D3 + l] = v;
        }
    }
  // The viscous part above assigns its entries while these two add to them, so they must follow
  // it.
  ajouteMasse(a);
  if (implicite != 0.0 && transportDecouple == 0.0) ajouteAdvection(a);
}

void SolveurEVPMini::ajouteMasse(double* a)
{
  if (invDt == 0.0) return;
  const int nv = N4 * D3;
  for (int i = 0; i < N4; ++i)
    for (int j = 0; j < N4; ++j) {
      double s = 0.0;
      for (int q = 0; q < m2; ++q) s += poids2[q] * rho2[q] * phiTest[i * m2 + q] * N2[j * m2 + q];
      s *= mesure * invDt;
      // Inertia does not couple velocity components, hence only the diagonal of each 3 x 3 node
      // block is touched.
      for (int k = 0; k < D3; ++k) a[(i * D3 + k) * nv + j * D3 + k] += s;
    }
}

void SolveurEVPMini::ajouteAdvection(double* a)
{
  const int nv = N4 * D3;
  const double* adv = implicite == 1.0 ? advImpl.data() : advExpl.data();
  double aq[pointsMax * 3] = {};
  for (int q = 0; q < m2; ++q)
    for (int j = 0; j < N4; ++j)
      for (int k = 0; k < D3; ++k) aq[q * 3 + k] += N2[j * m2 + q] * adv[j * D3 + k];
  for (int j = 0; j < N4; ++j)
    for (int k = 0; k < N4; ++k) {
      // qjk carries the transport of the unknown velocity by the known one. rjk, weighted by
      // gradV, is the other half of the Newton linearisation, which couples components and is
      // added only when "Implicite" is 1.
      double qjk = 0.0, rjk = 0.0;
      for (int q = 0; q < m2; ++q) {
        const double w = poids2[q] * rho2[q] * phiTest[j * m2 + q];
        const double* g = &gradients[k * D3];
        qjk += w * (aq[q * 3] * g[0] + aq[q * 3 + 1] * g[1] + aq[q * 3 + 2] * g[2]);
        rjk += w * N2[k * m2 + q];
      }
      for (int l = 0; l < D3; ++l) {
        a[(j * D3 + l) * nv + k * D3 + l] += mesure * qjk;
        if (implicite == 1.0)
          for (int i = 0; i < D3; ++i) a[(j * D3 + l) * nv + k * D3 + i] += mesure * gradV[l * 3 + i] * rjk;
      }
    }
}

void SolveurEVPMini::calcul_A12()
{
  double* a = A12.donnees();
  for (int i = 0; i < N4; ++i)
    for (int j = 0; j < D3; ++j)
      for (int k = 0; k < N4; ++k)
        a[(i * D3 + j) * N4 + k] = -alpha * mesure * theta[i] * poidsCentre * lambdaCentre[k] * gradients[i * D3 + j];
}

void SolveurEVPMini::calcul_A22()
{
  double* a = A22.donnees();
  std::fill_n(a, N4 * N4, 0.0);
  // Liquid metal is incompressible here, so its pressure block stays zero.
  if (!solide && !air) return;
  for (int q = 0; q < m2; ++q) {
    double chiq = 0.0;
    for (int j = 0; j < N4; ++j) chiq += N2[j * m2 + q] * chi[j];
    double coefficient = 0.0;
    // Damage and threshold reduction change the compressibility: chi = 0.006, De = 0.5 and omegaE
    // = 0.25 give 0.006 / 0.5 x (0.75 / 0.5) = 0.018. The factors must match those of calcul_B2,
    // whose derivative this block is, up to sign.
    if (solide) coefficient += chiq / (1.0 - De) * ((1.0 - omegaE) / (1.0 - De)) * phi;
    if (air) coefficient += cAir * (1.0 - phi) * r;
    for (int j = 0; j < N4; ++j)
      for (int k = 0; k < N4; ++k)
        a[j * N4 + k] -= poids2[q] * N2[j * m2 + q] * theta[j] * N2[k * m2 + q] * theta[k] * coefficient;
  }
  for (int i = 0; i < N4 * N4; ++i) a[i] *= mesure * invDt;
}

void SolveurEVPMini::calcul_Abb()
{
  double* a = Abb.donnees();
  std::fill_n(a, D3 * D3, 0.0);
  Operateur C = solide ? paireSolide.second : paireVisqueuse.second;
  if (air)
    for (int i = 0; i < 36; ++i) C[i] = phi * C[i] + (1.0 - phi) * paireAir.second[i];
  double bloc[9];
  for (int f = 0; f < N4; ++f) {
    // The face opposite node f: any orientation, the term is quadratic.
    int s[3], m = 0;
    for (int i = 0; i < N4; ++i)
      if (i != f) s[m++] = i;
    const double* x0 = element->donneNoeud(s[0]);
    const double* x1 = element->donneNoeud(s[1]);
    const double* x2 = element->donneNoeud(s[2]);
    const double u[3] = {x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]};
    const double v[3] = {x2[0] - x0[0], x2[1] - x0[1], x2[2] - x0[2]};
    // The cross product has twice the face's area A as its length. The bubble rises linearly from
    // 0 on the face to 1 at the centre, so its gradient there is 2 nu / (3V); for the unit
    // tetrahedron's face z = 0, |nu| = 1 and V = 1/6 give 4, the inverse of the centre's height
    // 1/4.
    const double nu[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    double CB[18];
    produitCB(C, nu, CB);
    produitBtM(nu, CB, bloc);
    for (int i = 0; i < 9; ++i) a[i] += bloc[i];
  }
  // Each of the four sub-tetrahedra has volume V/4, and V/4 x (2 / (3V))^2 = 1 / (9V), the common
  // factor taken out of the sum.
  for (int i = 0; i < 9; ++i) a[i] /= 9.0 * mesure;
}

void SolveurEVPMini::calcul_Ab2()
{
  // Minus the derivative of the bubble residual (V/n) (f - grad p~) with
  // respect to the pressure values: +(V/n) alpha theta dN_i/dx_j.
  double* a = Ab2.donnees();
  double thetaCentre = 0.0;
  for (int j = 0; j < N4; ++j) thetaCentre += lambdaCentre[j] * theta[j];
  for (int j = 0; j < D3; ++j)
    for (int i = 0; i < N4; ++i) a[j * N4 + i] = mesure / N4 * alpha * thetaCentre * gradients[i * D3 + j];
}

void SolveurEVPMini::calcul_B1()
{
  if (!B1.existe()) return;
  double* b = B1.donnees();
  std::fill_n(b, N4 * D3, 0.0);
  for (int q = 0; q < m2; ++q) {
    double g[3] = {};
    for (int j = 0; j < N4; ++j)
      for (int k = 0; k < D3; ++k) g[k] += N2[j * m2 + q] * forceVolume[j * D3 + k];
    for (int j = 0; j < N4; ++j)
      for (int k = 0; k < D3; ++k) b[j * D3 + k] += poids2[q] * phiTest[j * m2 + q] * mesure * g[k];
  }
  double pTilde = 0.0;
  for (int j = 0; j < N4; ++j) pTilde += p[j] * theta[j] * lambdaCentre[j];
  for (int j = 0; j < N4; ++j)
    for (int k = 0; k < D3; ++k) {
      double s = 0.0;
      for (int l = 0; l < D3; ++l) s += sigma[k * 3 + l] * gradients[j * D3 + l];
      // Internal forces with the total stress sigma - alpha p~ I, taken at the centre. They use
      // the plain gradients; only the body forces above see the upwinded test functions.
      b[j * D3 + k] += poidsCentre * mesure * (pTilde * alpha * gradients[j * D3 + k] - s);
    }
}

void SolveurEVPMini::calcul_B2()
{
  if (!B2.existe()) return;
  double* b = B2.donnees();
  std::fill_n(b, N4, 0.0);
  const bool imposeeNodale = nbNoeudsChamp[pDilatationImposee] == N4;
  for (int q = 0; q < m2; ++q) {
    double qq = 0.0, S = 0.0, Sair = 0.0;
    for (int j = 0; j < N4; ++j) {
      const double Nq = N2[j * m2 + q];
      qq += Nq * noeud(pDilatationImposee, j);
      // The solid term measures the change of the weighted pressure, with thetaN on the old value,
      // while the air term uses the old pressure unweighted.
      S += (p[j] * theta[j] - thetaN * pn[j]) * Nq;
      Sair += (p[j] * theta[j] - pn[j]) * Nq;
    }
    // A one-node field is read directly in place of the interpolated sum.
    if (!imposeeNodale) qq = noeud(pDilatationImposee, 0);
    for (int j = 0; j < N4; ++j) {
      const double base = poids2[q] * N2[j * m2 + q] * theta[j];
      // An imposed dilatation concerns metal only. For air, A is likewise replaced, not added to,
      // and the solid value it replaces is zero since phi is 0.
      const double w = air ? 0.0 : base * qq;
      double A = 0.0;
      if (solide) A = -base * invDt * S * chi[j] * phi * (1.0 - omegaE) / ((1.0 - De) * (1.0 - De));
      if (air) A = -base * invDt * Sair * cAir * (1.0 - phi) * r;
      b[j] -= (w + A) * mesure;
    }
  }
  for (int j = 0; j < N4; ++j) b[j] += poidsCentre * mesure * divV * lambdaCentre[j] * theta[j] * alpha;
}

void SolveurEVPMini::calcul_Bb()
{
  if (!Bb.existe()) return;
  double* b = Bb.donnees();
  std::fill_n(b, D3, 0.0);
  for (int q = 0; q < m2; ++q) {
    double f[3] = {}, somme = 0.0;
    for (int j = 0; j < N4; ++j) {
      somme += N2[j * m2 + q];
      for (int k = 0; k < D3; ++k) f[k] += N2[j * m2 + q] * forceBulle[j * D3 + k];
    }
    // The volume over 4 is the integral of the bubble; somme is the sum of the shape functions, 1
    // up to rounding.
    for (int k = 0; k < D3; ++k) b[k] += poids2[q] * somme * mesure / N4 * f[k];
  }
  double produit[D3];
  // The pressure part is taken from the matrix block itself, which keeps residual and tangent
  // consistent; Ab2 must therefore be filled already, as condenseBulle does.
  produitAx(1.0, D3, N4, Ab2.donnees(), p.data(), produit);
  for (int k = 0; k < D3; ++k) b[k] -= produit[k];
}

// --- Update of the stored state ---------------------------------------------

int SolveurEVPMini::miseAJourLocale(SimplexChamp** valeurs, int nbChamps, Simplex* e)
{
  prendChamps(valeurs, nbChamps);
  prepareGeometrie(e);
  double w1[9], w2[9];
  double* sn = jeu(pContrainteDebut).getValeursNoeud(0);
  // The start-of-step field itself is passed, so the stress is advanced in place: a second call
  // for the same step would advance it again.
  int s = integreLoiEVP(valeurs, sn, w1).s;
  // Air exactly: the threshold of the element systems does not apply here.
  const double indicateur = valeur(pMetal);
  if (indicateur == 0.0) {
    contraintesAir(valeur(pViscositeAir), w2, w1);
    for (int i = 0; i < 9; ++i) sn[i] = indicateur * sn[i] + (1.0 - indicateur) * w2[i];
    // The law stored the metal's equivalent stress, so it is recomputed from the air stress that
    // has just replaced it.
    jeu(pContrainteEquivalente).getValeursNoeud(0)[0] = std::sqrt(1.5 * produitScalaire(sn));
    s = 3;
  }
  std::copy_n(sn, 9, jeu(pContrainte).getValeursNoeud(0));
  std::copy_n(w1, 9, jeu(pVitesseDeviatorique).getValeursNoeud(0));
  // The stored code is 0 liquid, 1 yielding, 2 elastic or 3 air; the last exists only here and
  // never comes out of integreLoiEVP.
  jeu(pEtat).getValeursNoeud(0)[0] = s;
  return 0;
}

void enregistreSolveurEVPMini()
{
  // On the heap and never freed: the registry keeps the prototype.
  static SolveurEVPMini* prototype = new SolveurEVPMini(exemplaire);
  (void)prototype;
}
