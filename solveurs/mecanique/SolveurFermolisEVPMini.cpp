/*
 * Builds the local velocity, pressure and bubble blocks of a tetrahedron for metal that is liquid
 * above a threshold temperature, elasto-visco-plastic or elastic below it, and for surrounding
 * air. Keys are read and tables built once by lireParametres and initialise; set_parametres then
 * prepares each element: it binds the parameter fields, computes geometry, runs the material law
 * and stores the tangents that the calcul_ methods turn into blocks. These methods share that
 * per-element state, so they are valid only after set_parametres for the same element, and
 * calcul_Bb also needs Ab2 already filled. miseAJourLocale runs the same law at the end, but
 * directly on the start-of-step stress, which thereby becomes the new one.
 */
#include "solveurs/mecanique/SolveurFermolisEVPMini.h"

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

const std::string SolveurFermolisEVPMini::nomType = "SolveurFermolisEVPMini";

namespace {

// The constant 6 x 6 matrices: first three diagonal, between two of the
// first three, last three diagonal.
double constante(int i, int j, double diagonale, double croise, double cisaillement)
{
  if (i < 3 && j < 3) return i == j ? diagonale : croise;
  return i == j ? cisaillement : 0.0;
}
// The upper block is twice the deviatoric projector: strain (1, -1/2, -1/2) gives 4/3 + 2/3 = 2 on
// xx, so a factor mu yields 2 mu e.
double mVP(int i, int j) { return constante(i, j, 4.0 / 3.0, -2.0 / 3.0, 2.0); }
// The deviatoric projector itself, with 0.5 on shear: times 2 G dt it gives G dt on an engineering
// shear rate.
double mEVP(int i, int j) { return constante(i, j, 2.0 / 3.0, -1.0 / 3.0, 0.5); }
double mAir(int i, int j) { return constante(i, j, 4.0 / 3.0, -2.0 / 3.0, 1.0); }

// The element's dead ends: the message on the error stream, then the whole
// job ends with status 1.
[[noreturn]] void arretSoudage(const char* texte)
{
  std::fputs(texte, stderr);
  std::fflush(stderr);
  ErreurFatale("%s", "");
}

// Scientific notation with five digits for the dumps, the stream's format
// given back afterwards.
class FormatDump {
public:
  // The flags and precision are saved in the initialisers, before the body changes the stream. A
  // scope holding one of these restores the format on any return.
  FormatDump() : drapeaux(std::cout.flags()), precision(std::cout.precision())
  {
    std::cout << std::scientific;
    std::cout.precision(5);
  }
  ~FormatDump()
  {
    std::cout.flags(drapeaux);
    std::cout.precision(precision);
  }
  FormatDump(const FormatDump&) = delete;
  FormatDump& operator=(const FormatDump&) = delete;

private:
  std::ios_base::fmtflags drapeaux;
  std::streamsize precision;
};

}  // namespace

// Smallest number of components each field must have per node, checked by prendChamps before any
// address is kept. Tensors need 9 and vectors 3 because the code indexes that far without further
// tests.
int SolveurFermolisEVPMini::composantesMinimales(int i)
{
  switch (i) {
  case pVitesse:
  case pForce:
    return 3;
  case pContrainte:
  case pVitesseVP:
  case pVitesseElastique:
  case pContraintePrecedente:
    return 9;
  default:
    return 1;
  }
}

SolveurFermolisEVPMini::SolveurFermolisEVPMini(Exemplaire e) : Solveur2ChampsMixte(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SolveurFermolisEVPMini::~SolveurFermolisEVPMini() = default;

const std::string& SolveurFermolisEVPMini::donneNom() const
{
  return nomType;
}

// The copy carries neither keys nor tables: lireParametres or initialise must run on it before its
// first element, otherwise prendChamps ends the job.
SolveurLocal* SolveurFermolisEVPMini::CloneMDF(ManagerDeFichier*)
{
  return new SolveurFermolisEVPMini();
}

SolveurLocal* SolveurFermolisEVPMini::Clone()
{
  return new SolveurFermolisEVPMini();
}

void SolveurFermolisEVPMini::lireCles(ManagerDeFichier* b)
{
  nbParametres = TablesP1::lireNbChampsParametres(b);
  // Every process reads the same block: each refusal is met everywhere.
  if (nbParametres != 27 && nbParametres != 28)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : NbChampParametre vaut %d, il faut 27 champs parametres (28 avec le numero "
                         "d'element suivi)\n",
                         nomType.c_str(), nbParametres);
  // A key missing from the block leaves its target untouched, so the member's initial value serves
  // as the default.
  const auto lis = [b](const char* cle, auto& cible) {
    if (b->existeCle(cle)) b->lireCleFormatee(cible, std::string(cle));
  };
  lis("LeDegreSecondMembre", degreSecondMembre);
  lis("Implicite", implicite);
  lis("SUPG", supg);
  lis("CompressibiliteAir", compressibiliteAir);
  lis("TransportDecouple", transportDecouple);
  lis("GraviteDansBulle", graviteDansBulle);
  lis("Ppen", ppen);
  lis("Dilatation", dilatation);
  lis("RhoAir", rhoAir);
  if (implicite != 1.0 && implicite != 0.5 && implicite != 0.0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : Implicite doit valoir 1, 0.5 ou 0, pas %g\n",
                         nomType.c_str(), implicite);
}

int SolveurFermolisEVPMini::lireParametres(int d, int n, ManagerDeFichier* b)
{
  lireCles(b);
  initialise(d, n, nbParametres, degreSecondMembre);
  return 0;
}

// Tables and buffers are sized here, and prendChamps takes the presence of regle1 as the sign that
// this has run. Velocity and pressure both sit on the four nodes; the bubble is handled through
// the Abb, Ab2 and Bb blocks.
void SolveurFermolisEVPMini::initialise(int d, int n, int nbChamps, int k)
{
  if (d != D3 || n != N4)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : tetraedres seulement (dimension 3, 4 sommets), pas %d sommets en dimension "
                         "%d\n",
                         nomType.c_str(), n, d);
  if (k < 0 || k > 2)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : LeDegreSecondMembre vaut %d, il faut 0, 1 ou 2\n",
                         nomType.c_str(), k);
  nbParametres = nbChamps;
  degreSecondMembre = k;
  Solveur2ChampsMixte::initialise(d, 1, 1, nullptr);
  setSymetrique(1);
  // Four unknowns per node: three velocity components and one pressure.
  setBlockSize(d + 1);
  setTaille(n, n);
  setEntite(0);
  setResolution(9, -1);
  utiliseA11(1);
  utiliseA12(1);
  utiliseA22(1);
  utiliseAbb(1);
  utiliseAb2(1);
  // With at most one parameter field no right-hand side is requested, which is why calcul_B1,
  // calcul_B2 and calcul_Bb first test that their block exists.
  if (nbChamps > 1) {
    utiliseB1(1);
    utiliseBb(1);
    utiliseB2(1);
  }
  alloue_a_b_loc();
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbChamps, 0)), 0);
  setOptionsChamps(static_cast<int>(zeros.size()), zeros.data());

  regle1 = TablesP1::regle(D3, 1, nomType);
  TablesP1::valeursBase(N4, *regle1, 1, N1.data());
  TablesP1::gradientsReference(D3, *regle1, gradientsReference.data());
  setDegreSecondMembre(k);
  // At least nbLus slots, so that the fields read for each element have a place even when fewer
  // were announced.
  const std::size_t nb = static_cast<std::size_t>(std::max(nbChamps, nbLus));
  champs.assign(nb, nullptr);
  adresses.assign(nb, nullptr);
  pasNoeud.assign(nb, 0);
  nbNoeudsChamp.assign(nb, 1);
}

void SolveurFermolisEVPMini::setDegreSecondMembre(int k)
{
  // The rule is asked for degree k + 1: the accepted k of 0, 1 and 2 give degrees 1, 2 and 3.
  regle2 = TablesP1::regle(D3, k + 1, nomType);
  m2 = regle2->donneNbPoints();
  // Must come before the tables are filled: N2 and poids2 have a fixed size, and a larger rule
  // would write past their end.
  if (m2 > pointsMax)
    ErreurFatale("Erreur : %s : la regle du second membre a %d points, au plus %d\n", nomType.c_str(), m2, pointsMax);
  TablesP1::valeursBase(N4, *regle2, N2.data());
  for (int q = 0; q < m2; ++q) poids2[static_cast<std::size_t>(q)] = regle2->donnePoids(q);
}

// Clearing the flag along with the blocks forces a new condensation for each element; a flag left
// set would let the bubble terms of the preceding element be reused.
void SolveurFermolisEVPMini::initialise_a_b_loc()
{
  Solveur2ChampsMixte::initialise_a_b_loc();
  condensationPrete = 0;
}

void SolveurFermolisEVPMini::setLoisRheologiques(LoiRheologique** l, int nb)
{
  // Only the pointers are copied, so the laws must outlive this solver. A negative count gives an
  // empty list.
  lois.assign(l, l + std::max(nb, 0));
}

// --- Element data ------------------------------------------------------------

void SolveurFermolisEVPMini::prendChamps(SimplexChamp** valeurs, int nbChamps)
{
  if (!regle1) ErreurFatale("Erreur : %s : element demande avant lireParametres\n", nomType.c_str());
  // The 28th field, the number of the element to trace, is optional; without it numeroTrace is set
  // to 0.
  const int lus = nbChamps == 28 ? 28 : nbLus;
  if (!valeurs || nbChamps < nbLus || nbChamps > static_cast<int>(champs.size()))
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, %d attendus\n", nomType.c_str(), nbChamps,
                 nbParametres);
  for (int i = 0; i < lus; ++i) {
    SimplexChamp* c = valeurs[i];
    // The factory tag is what justifies the unchecked static_cast just below, so this test has to
    // stay ahead of it.
    if (!c || c->getFabrique() != FabriqueSimplexChamp::Connue)
      ErreurFatale("Erreur : %s : champ parametre %d absent ou sans valeurs a l'element\n", nomType.c_str(), i);
    SimplexChampDefaut* s = static_cast<SimplexChampDefaut*>(c);
    const int m = s->donneNbNoeudsStockes(), composantes = s->donneTailleBloc();
    if ((m != 1 && m != N4) || composantes < composantesMinimales(i))
      ErreurFatale("Erreur : %s : le champ parametre %d a %d noeuds et %d composantes, il faut 1 ou %d noeuds et au "
                   "moins %d composantes\n",
                   nomType.c_str(), i, m, composantes, N4, composantesMinimales(i));
    const std::size_t k = static_cast<std::size_t>(i);
    champs[k] = s;
    adresses[k] = s->getValeursNoeud(0);
    // A stride of 0 lets a one-node field be read at any node and give the same value. With four
    // nodes and three components the stride is 3, so component 1 of node 2 is at offset 7.
    pasNoeud[k] = m == 1 ? 0 : composantes;
    nbNoeudsChamp[k] = m;
  }
  numeroTrace = lus == 28 ? valeur(pTrace) : 0.0;
  evp::verifieLois(lois, jeu(pFractions), nomType);
}

void SolveurFermolisEVPMini::prepareGeometrie(Simplex* e)
{
  if (!e || e->getNbNoeuds() != N4 || e->getDimension() != D3)
    ErreurFatale("Erreur : %s : l'element n'est pas un tetraedre\n", nomType.c_str());
  element = e;
  mesure = TablesP1::geometrieElement(*e, 1, gradientsReference.data(), gradients.data(), N4 * D3, nomType);
}

// Gives the address inside the caller's own field, at its first node: whatever is written through
// it is an output visible outside the solver.
double* SolveurFermolisEVPMini::ecrit(int i) const
{
  return adresses[static_cast<std::size_t>(i)];
}

// Interpolates component c with the shape values N1 of the one-point rule; a one-node field
// returns its single value directly.
double SolveurFermolisEVPMini::auCentre(int i, int c) const
{
  if (nbNoeudsChamp[static_cast<std::size_t>(i)] == 1) return noeud(i, 0, c);
  double v = 0.0;
  for (int j = 0; j < N4; ++j) v += N1[static_cast<std::size_t>(j)] * noeud(i, j, c);
  return v;
}

// Writes component 0 at each stored node, whether the field has one node or four; other components
// keep their values.
void SolveurFermolisEVPMini::remplit(int i, double v)
{
  const std::size_t k = static_cast<std::size_t>(i);
  for (int j = 0; j < nbNoeudsChamp[k]; ++j) adresses[k][pasNoeud[k] * j] = v;
}

// Builds the symmetric velocity gradient, writes it to e as 9 values, then lets rendDeviatorique
// remove the volumetric part. The returned value is what retourEVP adds back on the diagonal of
// the elastic strain rate.
double SolveurFermolisEVPMini::vitesseDeformation(double* e) const
{
  double g[9] = {};
  for (int j = 0; j < N4; ++j)
    for (int l = 0; l < D3; ++l) {
      // g[l * 3 + k] is the derivative of v_l along x_k. For v_x = 2y only g[1] = 2 is non-zero,
      // and symmetrising gives e_xy = e_yx = 1.
      const double vl = noeud(pVitesse, j, l);
      for (int k = 0; k < D3; ++k) g[l * 3 + k] += vl * gradients[static_cast<std::size_t>(j * D3 + k)];
    }
  for (int l = 0; l < D3; ++l)
    for (int k = 0; k < D3; ++k) e[l * 3 + k] = 0.5 * (g[l * 3 + k] + g[k * 3 + l]);
  return evp::rendDeviatorique(e);
}

// --- Material laws ------------------------------------------------------------

std::array<double, 2> SolveurFermolisEVPMini::contrainteEcoulement(double x, double s, double T) const
{
  // The first result is the flow stress at plastic rate x and cumulated strain s, the second its
  // slope, used as the derivative with respect to x in the Newton. Both are mixed with the phase
  // fractions.
  return evp::melange<2>(lois, jeu(pFractions), nomType,
                         [&](LoiRheologique& l, double* o) { l.contrainte(T, x, s, o[0], o[1]); });
}

std::array<double, 5> SolveurFermolisEVPMini::modulesElastiques(double T) const
{
  // Of the five mixed values this code uses entry 0 as shear modulus, entry 2 as Young's modulus
  // and entry 4 as inverse bulk modulus.
  const std::array<double, 5> m = evp::melange<5>(lois, jeu(pFractions), nomType, [&](LoiRheologique& l, double* o) {
    l.donneElasticiteCompressible(T, o[0], o[1], o[2], o[3], o[4]);
  });
  // The shear modulus divides the return and Young's modulus the ratio of
  // the mass balance: a law that gives no elastic constants cannot serve.
  if (!(m[0] > 0.0) || !(m[2] > 0.0))
    ErreurFatale("Erreur : %s : les lois rheologiques donnent G = %g et E = %g a la temperature %g (il faut des "
                 "constantes elastiques positives)\n",
                 nomType.c_str(), m[0], m[2], T);
  return m;
}

std::array<double, 7> SolveurFermolisEVPMini::parametresViscoplastiques(double T) const
{
  std::array<double, 7> v{};
  // Taken from the first law alone, not mixed over the phases as the flow stress and the elastic
  // constants are; the list must therefore hold at least one law.
  lois[0]->donneParametresViscoplastiques(T, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  return v;
}

// --- Local return --------------------------------------------------------------

SolveurFermolisEVPMini::ResultatNewton SolveurFermolisEVPMini::newtonVitessePlastique(double p, double sigma,
                                                                                     double pas, double T, double G,
                                                                                     double d, double dPrime) const
{
  ResultatNewton n;
  // Solves 3G(1-d) dt x + (1-d') sigmaY(x) = sigma for the plastic rate x. With no damage, G dt =
  // 1, sigmaY = 10 + 2x and sigma = 20, the residual at x = 0 is -10 and the slope 5, so one step
  // gives x = 2 and sigmaY = 14.
  std::array<double, 2> y = contrainteEcoulement(0.0, p * (1.0 - d), T);
  double r = 3.0 * G * (1.0 - d) * pas * n.x + (1.0 - dPrime) * y[0] - sigma;
  // From a positive rate halving always ends; from x = 0 a correction that
  // is not positive can never become so.
  constexpr int demiesMax = 200;
  // Convergence is relative to the current flow stress, at 1e-6, with at most 50 iterations. An
  // overshoot already within that tolerance leaves x at 0.
  while (n.iterations < 50 && std::fabs(r) > 1e-6 * y[0]) {
    ++n.iterations;
    const double J = (1.0 - dPrime) * (1.0 - d) * y[1] + 3.0 * G * (1.0 - d) * pas;
    double delta = -r / J;
    int demies = 0;
    // Halves the step until the rate is positive: from x = 1 a step of -3 becomes -1.5, then
    // -0.75, and x = 0.25 is accepted. The negated comparison also catches a NaN, which uses up
    // the halvings and reaches the fatal message.
    while (!(n.x + delta > 0.0) && demies < demiesMax) {
      delta /= 2.0;
      ++demies;
    }
    if (!(n.x + delta > 0.0))
      ErreurFatale("Erreur : %s : pas de vitesse plastique positive (residu %g, pente %g, contrainte %g, seuil %g)\n",
                   nomType.c_str(), r, J, sigma, y[0]);
    n.x += delta;
    // The strain moves with the rate: the law is evaluated at the strain the step would end with,
    // so hardening during the step is implicit in the residual.
    y = contrainteEcoulement(n.x, (p + n.x * pas) * (1.0 - d), T);
    r = 3.0 * G * (1.0 - d) * pas * n.x + (1.0 - dPrime) * y[0] - sigma;
  }
  n.sigmaY = y[0];
  n.h = y[1];
  return n;
}

// Newtonian stress 2 mu e from the deviatoric rate, which is also handed back in e. State -3 marks
// air, and b carries the viscosity for tangenteAir.
SolveurFermolisEVPMini::Retour SolveurFermolisEVPMini::etatAir(double mu, double* s, double* e) const
{
  vitesseDeformation(e);
  for (int i = 0; i < 9; ++i) s[i] = 2.0 * mu * e[i];
  Retour t;
  t.b = mu;
  t.etat = -3;
  return t;
}

// On entry S holds the start-of-step stress; it leaves with the new deviatoric stress. The other
// outputs are strain rate e, cumulated strain p, plastic rate F, elastic rate W and equivalent
// stress sOut. The returned a, b and c are tangent coefficients whose meaning depends on etat: -1
// power-law liquid, -2 Newtonian liquid, 1 plastic, 2 elastic.
SolveurFermolisEVPMini::Retour SolveurFermolisEVPMini::retourEVP(double* S, double* e, double* p, double* F,
                                                               double* W, double* sOut)
{
  Retour t;
  const double T = auCentre(pTemperature), Tp = auCentre(pTemperaturePrecedente);
  const double eta = valeur(pViscositeAdditive), d = auCentre(pEndommagement), dp = auCentre(pEndommagement2);
  const double seuil = valeur(pTemperatureSeuil), pas = valeur(pPasDeTemps);
  // Elastic constants at the current and the start-of-step temperature; their ratio rG rescales
  // the old stress. If G drops from 80 to 60, a stored stress of 100 enters the trial stress as
  // 75.
  const std::array<double, 5> modules = modulesElastiques(T), precedents = modulesElastiques(Tp);
  const double G = modules[0], rG = G / precedents[0];
  const double m = vitesseDeformation(e);
  {
    // Restarting from the start-of-step strain makes the call repeatable: without this copy each
    // global iteration would add its own plastic increment on top of the last.
    const SimplexChampDefaut& avant = jeu(pDeformationPrecedente);
    const int nb = std::min(avant.getNbComposantes(), jeu(pDeformation).getNbComposantes());
    for (int c = 0; c < nb; ++c) p[c] = avant.getValeursNoeud(0)[c];
  }
  const std::array<double, 7> vp = parametresViscoplastiques(T);
  const double Kvp = vp[4], mvp = vp[5], e0 = vp[6];

  // Strict comparison: an element exactly at the threshold is treated as solid. Melting erases the
  // cumulated strain, and the stress no longer depends on the old one.
  if (T > seuil) {
    p[0] = 0.0;
    double visc = Kvp;
    if (mvp > 0.999) {
      t.a = 0.0;
      t.etat = -2;
    } else {
      // A non-zero e0 keeps U positive at rest, where the negative power and the division by U
      // would otherwise fail.
      const double U = evp::produitScalaire(e) + e0 * e0;
      const double eta0 = Kvp * std::pow(2.0 * U, (mvp - 1.0) / 2.0);
      // Factor of the e e term obtained by differentiating 2 eta0 e. With mvp = 0.5 and U = 8,
      // eta0 = Kvp * 16^(-1/4) = Kvp / 2 and a = -Kvp / 16.
      t.a = 2.0 * eta0 * (mvp - 1.0) / U;
      visc = eta0 + Kvp * eta;
      t.etat = -1;
    }
    for (int i = 0; i < 9; ++i) {
      S[i] = 2.0 * visc * e[i];
      F[i] = e[i];
      W[i] = 0.0;
    }
    t.b = visc;
    t.c = 0.0;
    return t;
  }

  t.etat = 1;
  // Trial stress, as if the whole strain increment were elastic. S is overwritten in place, so the
  // old stress is gone after this loop.
  for (int i = 0; i < 9; ++i) S[i] = rG * S[i] + 2.0 * G * (1.0 - d) * pas * e[i];
  const double sigma = std::sqrt(1.5 * evp::produitScalaire(S));
  const double sy0 = contrainteEcoulement(0.0, p[0], T)[0];
  // Plastic only when the trial von Mises stress exceeds the reduced flow stress at zero rate;
  // equality stays elastic.
  if (sigma > (1.0 - dp) * sy0) {
    remplit(pEtat, 1.0);
    const ResultatNewton n = newtonVitessePlastique(p[0], sigma, pas, T, G, d, dp);
    p[0] += n.x * pas;
    const double k = 1.5 * n.x * (1.0 - d) / n.sigmaY;
    // Radial return factor. At a converged rate it equals (1-d) sigmaY / sigma, so the returned
    // stress has equivalent value (1-d) sigmaY. In the example of the Newton, k = 1.5 * 2 / 14 =
    // 0.214 and theta = 1 / 1.429 = 0.7 = 14 / 20.
    const double theta = 1.0 / (1.0 + (2.0 * G * pas * k + d - dp) / (1.0 - d));
    for (int i = 0; i < 9; ++i) {
      S[i] *= theta;
      // S is already the returned stress here. Dividing by (1-d) squared makes the equivalent rate
      // of F equal to n.x, the same rate that advanced p[0].
      F[i] = k * S[i] / ((1.0 - d) * (1.0 - d));
      W[i] = e[i] - F[i];
    }
    // The loop above worked on the deviatoric rate; the volumetric part is counted as purely
    // elastic and put back on the diagonal.
    W[0] += m;
    W[4] += m;
    W[8] += m;
    if (n.h == 0.0) arretSoudage("dSigEqu est nul! ");
    // beta lies below 1 for a positive slope: h = 2 and 3 G dt = 3 give 0.6. A zero slope has
    // ended the job just before.
    const double beta = 1.0 / (1.0 + n.h / (3.0 * G * pas));
    if (sigma == 0.0) arretSoudage("b0 est nul");
    const double q = n.sigmaY / sigma;
    // Derivative of the radial return. The divisor (2/3) sigmaY squared is S:S without damage, so
    // a S S acts along the stress direction only. With beta = 0.6, q = 0.7 and G dt = 1 the
    // stiffness is b = 1.4 across that direction and 2 (1 - 0.6) = 0.8 along it.
    t.a = -2.0 * G * pas * (beta + q - 1.0) / ((2.0 / 3.0) * n.sigmaY * n.sigmaY);
    t.b = 2.0 * G * pas * q * (1.0 - d) * (1.0 - d);
    // Secant stiffness for the bubble. Without damage it equals b at convergence: 2 / (1 + 0.429)
    // = 1.4.
    t.c = 2.0 * G * pas / (1.0 + 2.0 * G * pas * k);
    sOut[0] = n.sigmaY;
    return t;
  }
  // Elastic: the trial stress stands as the result, p keeps its start-of-step value, and the
  // strain rate goes entirely into W. F is not written in this branch.
  t.etat = 2;
  remplit(pEtat, 2.0);
  t.a = 2.0 * G * pas * (1.0 - d) * (1.0 - d);
  t.b = t.c = 0.0;
  sOut[0] = sigma;
  for (int i = 0; i < 9; ++i) W[i] = e[i];
  W[0] += m;
  W[4] += m;
  W[8] += m;
  return t;
}

// --- Tangents ------------------------------------------------------------------

void SolveurFermolisEVPMini::tangenteVP(const double* t, double a, double b)
{
  for (int i = 0; i < 6; ++i)
    for (int j = i; j < 6; ++j) {
      const double m = b * mVP(i, j);
      tangenteP1[static_cast<std::size_t>(i * 6 + j)] = tangenteP1[static_cast<std::size_t>(j * 6 + i)] =
          a * t[evp::voigt[i]] * t[evp::voigt[j]] + m;
      // The bubble operator leaves out the a t t term, which is negative for a strain-rate
      // exponent below 1; only the constant part b remains. Filling both triangles keeps the
      // operators exactly symmetric, on which calcul_A11 relies.
      tangenteBulle[static_cast<std::size_t>(i * 6 + j)] = tangenteBulle[static_cast<std::size_t>(j * 6 + i)] = m;
    }
  if (!trace()) return;
  const FormatDump format;
  std::cout << " Affichage Matrice Tangente : \n";
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) std::cout << " | " << tangenteP1[static_cast<std::size_t>(i * 6 + j)] << " | ";
    std::cout << "\n";
  }
}

void SolveurFermolisEVPMini::tangenteEVP(const double* S, double a, double b, double c)
{
  for (int i = 0; i < 6; ++i)
    for (int j = i; j < 6; ++j) {
      const double m = mEVP(i, j);
      tangenteP1[static_cast<std::size_t>(i * 6 + j)] = tangenteP1[static_cast<std::size_t>(j * 6 + i)] =
          a * S[evp::voigt[i]] * S[evp::voigt[j]] + b * m;
      // Same pattern as b m in the element tangent but scaled by c, without the stress-direction
      // term, which would soften the bubble along the flow direction.
      tangenteBulle[static_cast<std::size_t>(i * 6 + j)] = tangenteBulle[static_cast<std::size_t>(j * 6 + i)] =
          c * m;
    }
}

// With no stress-dependent term the element and the bubble share one operator; only a differs from
// one element to the next.
void SolveurFermolisEVPMini::tangenteElastique(double a)
{
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      tangenteP1[static_cast<std::size_t>(i * 6 + j)] = tangenteBulle[static_cast<std::size_t>(i * 6 + j)] =
          a * mEVP(i, j);
}

void SolveurFermolisEVPMini::tangenteAir(double b)
{
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      tangenteP1[static_cast<std::size_t>(i * 6 + j)] = tangenteBulle[static_cast<std::size_t>(i * 6 + j)] =
          b * mAir(i, j);
}

// --- Per element ---------------------------------------------------------------

int SolveurFermolisEVPMini::set_parametres(Simplex* e, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  prendChamps(valeurs, nbChamps);
  prepareGeometrie(e);
  conditions = tab;
  Ts = valeur(pTemperatureSeuil);
  dt = valeur(pPasDeTemps);
  verifiePasDeTemps(dt, nomType, pPasDeTemps, true);
  adim = valeur(pAdim);
  etaAdd = valeur(pViscositeAdditive);
  muAir = valeur(pViscositeAir);

  if (trace()) {
    const FormatDump format;
    std::cout << "On s'occupe de l'élément : " << static_cast<int>(numeroTrace) << "\n";
    for (int j = 0; j < N4; ++j) {
      std::cout << "Vect Vitesse Noeud " << j + 1 << ": ";
      for (int k = 0; k < D3; ++k) std::cout << noeud(pVitesse, j, k) << " | ";
      std::cout << "\n";
    }
  }
  // The mass-balance copies keep the last node's value.
  dElement = noeud(pEndommagement, nbNoeudsChamp[pEndommagement] - 1);
  dPrimeElement = noeud(pEndommagement2, nbNoeudsChamp[pEndommagement2] - 1);
  const double T = auCentre(pTemperature), Tp = auCentre(pTemperaturePrecedente);

  phi = valeur(pIndicateur);
  // The negated test sends zero, negative and NaN indicators to air, and phi is then set to
  // exactly 0, which the later comparisons with 0.0 depend on.
  if (!(phi > 0.0)) {
    phi = 0.0;
    remplit(pEtat, -3.0);
    remplit(pDeformation, 0.0);
    remplit(pDeformationPrecedente, 0.0);
    // Written before the density is read back below, so ppenRho and the body force use this air
    // value and not the field's former one.
    remplit(pDensite, rhoAir);
  } else {
    remplit(pEtat, 2.0);
  }
  const double rho = valeur(pDensite);
  ppenRho = ppen / rho;
  const std::array<double, 5> modules = modulesElastiques(T);
  inverseK = modules[4];
  rapportE = modules[2] / modulesElastiques(Tp)[2];
  cAir = compressibiliteAir != 0.0 ? dilatation : 0.0;
  // A zero step switches off the compressibility terms of A22 and B2 instead of dividing by zero.
  invDt = dt != 0.0 ? 1.0 / dt : 0.0;

  double* S = ecrit(pContrainte);
  // The return works on this copy, leaving the start-of-step stress intact, so that each global
  // iteration starts from the same state.
  std::copy_n(ecrit(pContraintePrecedente), 9, S);
  vitesseDeformation(D.data());

  Retour r;
  if (phi != 0.0)
    r = retourEVP(S, D.data(), ecrit(pDeformation), ecrit(pVitesseVP), ecrit(pVitesseElastique), ecrit(pSeuil));
  else
    r = etatAir(muAir, sigmaAir.data(), D.data());
  coefA = r.a;
  coefB = r.b;
  coefC = r.c;
  etat = r.etat;
  remplit(pEtat, etat);
  // Set for the solid states; the liquid and air branches below turn it off. The member shares its
  // name with the namespace evp, which causes no clash because a name before :: is looked up only
  // among namespaces and types.
  evp = true;
  if (r.etat == 1) {
    tangenteEVP(S, r.a, r.b, r.c);
  } else if (r.etat == 2) {
    tangenteElastique(r.a);
  } else if (r.etat == -1 || r.etat == -2) {
    // The start-of-step strain is cleared as well, because retourEVP copies it back at each call:
    // an element that solidifies again then restarts without its former hardening.
    remplit(pDeformation, 0.0);
    remplit(pDeformationPrecedente, 0.0);
    tangenteVP(D.data(), r.a, r.b);
    evp = false;
  }
  air = false;
  if (phi == 0.0) {
    remplit(pDeformation, 0.0);
    remplit(pDeformationPrecedente, 0.0);
    const Retour ra = etatAir(muAir, sigmaAir.data(), D.data());
    coefA = ra.a;
    coefB = ra.b;
    coefC = ra.c;
    tangenteAir(ra.b);
    air = true;
    evp = false;
    // retourEVP did not run for air, so S still holds the start-of-step stress; calcul_B1 reads
    // its stress from this field and needs the air stress there.
    std::copy_n(sigmaAir.begin(), 9, S);
  }
  divV = 0.0;
  // The trace of the velocity gradient, constant over the element; calcul_B2 uses it for the mass
  // balance.
  for (int j = 0; j < N4; ++j)
    for (int l = 0; l < D3; ++l) divV += noeud(pVitesse, j, l) * gradients[static_cast<std::size_t>(j * D3 + l)];

  if (adim == 0.0) arretSoudage("Adim est NUL !");

  // Body force per unit volume, in place; the bubble's copy unless gravity
  // is kept out of the bubble.
  const std::size_t kf = pForce;
  // The field must hold force per unit mass on entry. It is scaled in the caller's storage, node
  // by node, and a one-node field is scaled once.
  for (int j = 0; j < nbNoeudsChamp[kf]; ++j)
    for (int k = 0; k < D3; ++k) adresses[kf][pasNoeud[kf] * j + k] *= rho;
  for (int j = 0; j < N4; ++j)
    for (int k = 0; k < D3; ++k)
      forceBulle[static_cast<std::size_t>(j * D3 + k)] = graviteDansBulle != 0.0 ? noeud(pForce, j, k) : 0.0;

  // Zeroes the blocks and drops the previous condensation, so it must run before any calcul_
  // method fills a block for this element.
  initialise_a_b_loc();
  return 0;
}

// Applies the law with the final velocity. It redoes the field binding and the geometry itself, so
// it does not depend on an earlier set_parametres for this element, and it builds no tangent.
int SolveurFermolisEVPMini::miseAJourLocale(SimplexChamp** valeurs, int nbChamps, Simplex* e)
{
  prendChamps(valeurs, nbChamps);
  prepareGeometrie(e);
  double w[9], sAir[9];
  // Unlike set_parametres, the law works here on the start-of-step stress field itself: it is read
  // as old stress and replaced by the new one, so a second call would advance the stress again.
  double* S = ecrit(pContraintePrecedente);
  int s = 0;
  // Air is phi <= 0 here as in the element systems.
  if (valeur(pIndicateur) > 0.0) {
    s = retourEVP(S, w, ecrit(pDeformation), ecrit(pVitesseVP), ecrit(pVitesseElastique), ecrit(pSeuil)).etat;
  } else {
    etatAir(valeur(pViscositeAir), sAir, w);
    std::copy_n(sAir, 9, S);
    std::copy_n(w, 9, ecrit(pVitesseVP));
    ecrit(pSeuil)[0] = std::sqrt(1.5 * evp::produitScalaire(sAir));
    s = -3;
  }
  std::copy_n(S, 9, ecrit(pContrainte));
  ecrit(pEtat)[0] = s;
  return 0;
}

// --- Blocks --------------------------------------------------------------------

void SolveurFermolisEVPMini::afficheBloc(const char* titre, unsigned dimension, const double* v, int n,
                                         const char* fin) const
{
  const FormatDump format;
  std::cout << titre << dimension << "\n";
  for (int i = 0; i < n; ++i) std::cout << v[i] << "\n";
  if (fin) std::cout << fin << "\n";
}

void SolveurFermolisEVPMini::calcul_A11()
{
  double* a = A11.donnees();
  constexpr int nv = N4 * D3;
  std::fill_n(a, nv * nv, 0.0);
  const bool affiche = trace();
  double CB[N4][18], bloc[9];
  // The product of operator and strain matrix is formed once per node and reused for each pair
  // below.
  for (int k = 0; k < N4; ++k) evp::produitCB(tangenteP1.data(), &gradients[static_cast<std::size_t>(k * D3)], CB[k]);
  for (int i = 0; i < N4; ++i) {
    if (affiche) {
      const char* quoi = air ? "Air " : evp ? "EVP " : "VP ";
      std::cout << "L'élément est résolu comme " << quoi << "\n";
    }
    for (int j = 0; j <= i; ++j) {
      evp::produitBtM(&gradients[static_cast<std::size_t>(i * D3)], CB[j], bloc);
      for (int l = 0; l < D3; ++l)
        for (int m = 0; m < D3; ++m) {
          const double v = mesure * bloc[l * 3 + m];
          // Only pairs with j <= i are computed and mirrored, which is valid because the tangent
          // is symmetric. For i = 1, l = 2, j = 0, m = 1 the value goes to row 5, column 1 (index
          // 61) and to row 1, column 5 (index 17).
          a[(i * D3 + l) * nv + j * D3 + m] = v;
          a[(j * D3 + m) * nv + i * D3 + l] = v;
        }
    }
  }
  if (!affiche) return;
  const FormatDump format;
  for (const char* titre : {"Affichage matrice A11 SANS TERMES SUPPLEMENTAIRES de dimension : ",
                            "Affichage matrice A11 AVEC TERMES SUPPLEMENTAIRES (calcul_VW_loc) de dimension : "}) {
    std::cout << titre << static_cast<unsigned>(nv) << "\n";
    for (int i = 0; i < nv; ++i) {
      for (int j = 0; j < nv; ++j) std::cout << a[i * nv + j] << " | ";
      std::cout << "\n";
    }
  }
}

// The minus sign is opposite to that of the pressure term in calcul_B1, since the matrix is minus
// the derivative of the residual.
void SolveurFermolisEVPMini::calcul_A12()
{
  double* a = A12.donnees();
  const double chi = facteurCouplage();
  for (int i = 0; i < N4; ++i)
    for (int al = 0; al < D3; ++al)
      for (int j = 0; j < N4; ++j)
        a[(i * D3 + al) * N4 + j] = -chi * noeud(pPoids, i) * mesure * gradients[static_cast<std::size_t>(i * D3 + al)] *
                                    N1[static_cast<std::size_t>(j)];
  if (trace()) afficheBloc("Affichage matrice A12 de dimension : ", 48, a, 48, "Fin Affichage A12");
}

// Minus the derivative with respect to pressure of the storage term of calcul_B2. For liquid metal
// the coefficient stays 0 and so does the block: the liquid is incompressible.
void SolveurFermolisEVPMini::calcul_A22()
{
  double* a = A22.donnees();
  std::fill_n(a, N4 * N4, 0.0);
  double coefficient = 0.0;
  // Damage enlarges the compressibility: d' = 0.1 and d = 0.2 give a factor 0.9 / 0.64, about
  // 1.41.
  if (evp)
    coefficient = -(phi * invDt) * inverseK * (1.0 - dPrimeElement) / ((1.0 - dElement) * (1.0 - dElement));
  else if (air)
    coefficient = -invDt * cAir * (1.0 - phi) * ppenRho;
  if (coefficient != 0.0)
    for (int i = 0; i < N4; ++i)
      for (int j = 0; j < N4; ++j) {
        double s = 0.0;
        for (int q = 0; q < m2; ++q)
          s += poids2[static_cast<std::size_t>(q)] * N2[static_cast<std::size_t>(i * m2 + q)] *
               N2[static_cast<std::size_t>(j * m2 + q)];
        a[i * N4 + j] = coefficient * noeud(pPoids, i) * noeud(pPoids, j) * mesure * s;
      }
  if (trace()) afficheBloc("Affichage matrice A22 de dimension : ", 16, a, 16, "Fin Affichage A22");
}

// Treats the bubble as a function equal to 1 at the centre and linear to 0 on each face, which
// splits the element into four tetrahedra of volume V/4 with a constant gradient in each.
void SolveurFermolisEVPMini::calcul_Abb()
{
  double* a = Abb.donnees();
  std::fill_n(a, D3 * D3, 0.0);
  double bloc[9], CB[18];
  for (int f = 0; f < N4; ++f) {
    // The face opposite node f; the term is quadratic in its normal, so its
    // orientation does not matter.
    int s[3], m = 0;
    for (int i = 0; i < N4; ++i)
      if (i != f) s[m++] = i;
    const double* x0 = element->donneNoeud(s[0]);
    const double* x1 = element->donneNoeud(s[1]);
    const double* x2 = element->donneNoeud(s[2]);
    const double u[3] = {x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]};
    const double v[3] = {x2[0] - x0[0], x2[1] - x0[1], x2[2] - x0[2]};
    // Cross product of two edges, thus twice the area vector of the face.
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    evp::produitCB(tangenteBulle.data(), n, CB);
    evp::produitBtM(n, CB, bloc);
    for (int i = 0; i < 9; ++i) a[i] += bloc[i];
  }
  // The bubble gradient in a sub-tetrahedron is 2n / (3V) in magnitude; its square times the
  // volume V/4 gives 1 / (9V), the factor applied here to the sum over faces.
  for (int i = 0; i < 9; ++i) a[i] /= 9.0 * mesure;
  if (trace())
    afficheBloc("Affichage matrice Abb de dimension avec terme inertie: ", 9, a, 9,
                "Fin Affichage Abb avec terme inertie:");
}

void SolveurFermolisEVPMini::calcul_Ab2()
{
  // Minus the derivative of the bubble residual (V/4) (rho g - grad p~)
  // with respect to the pressure values. Bb = (V/4) rho g - Ab2 p is then
  // that residual, zero for a hydrostatic pressure: with the opposite sign
  // the gravity on the bubble would push against the pressure that
  // balances it.
  double* a = Ab2.donnees();
  const double chi = facteurCouplage();
  // Pressure weight interpolated at the centre, applied to the bubble coupling as a single value.
  double omega = 0.0;
  for (int j = 0; j < N4; ++j) omega += N1[static_cast<std::size_t>(j)] * noeud(pPoids, j);
  for (int al = 0; al < D3; ++al)
    for (int i = 0; i < N4; ++i)
      a[al * N4 + i] = chi * mesure / N4 * gradients[static_cast<std::size_t>(i * D3 + al)] * omega;
  if (trace()) afficheBloc("Affichage matrice Ab2 de dimension  : ", 12, a, 12, "Fin Affichage Ab2 ");
}

// Momentum residual: body force by the second rule, minus the stress term, plus the pressure term.
// The stress is the one set_parametres left in the field, so it belongs to the same iterate as the
// tangent.
void SolveurFermolisEVPMini::calcul_B1()
{
  if (!B1.existe()) return;
  double* b = B1.donnees();
  std::fill_n(b, N4 * D3, 0.0);
  for (int q = 0; q < m2; ++q) {
    double g[3] = {};
    for (int j = 0; j < N4; ++j)
      for (int k = 0; k < D3; ++k) g[k] += N2[static_cast<std::size_t>(j * m2 + q)] * noeud(pForce, j, k);
    for (int i = 0; i < N4; ++i)
      for (int k = 0; k < D3; ++k)
        b[i * D3 + k] += mesure * poids2[static_cast<std::size_t>(q)] * N2[static_cast<std::size_t>(i * m2 + q)] * g[k];
  }
  const double* S = ecrit(pContrainte);
  for (int i = 0; i < N4; ++i)
    for (int al = 0; al < D3; ++al) {
      double s = 0.0;
      for (int be = 0; be < D3; ++be) s += S[al * 3 + be] * gradients[static_cast<std::size_t>(i * D3 + be)];
      b[i * D3 + al] -= mesure * s;
    }
  const bool affiche = trace();
  // First dump without the pressure term; the second one follows once that term has been added.
  if (affiche) afficheBloc("Affichage matrice B1 de dimension : ", 12, b, 12, nullptr);
  const double chi = facteurCouplage();
  // Each nodal pressure is multiplied by its own weight before interpolation at the centre.
  double pTilde = 0.0;
  for (int j = 0; j < N4; ++j) pTilde += noeud(pPression, j) * noeud(pPoids, j) * N1[static_cast<std::size_t>(j)];
  for (int i = 0; i < N4; ++i)
    for (int al = 0; al < D3; ++al) b[i * D3 + al] += chi * mesure * pTilde * gradients[static_cast<std::size_t>(i * D3 + al)];
  if (affiche) afficheBloc("Affichage matrice B1 de dimension : ", 12, b, 12, nullptr);
}

void SolveurFermolisEVPMini::calcul_B2()
{
  if (!B2.existe()) return;
  double* b = B2.donnees();
  std::fill_n(b, N4, 0.0);
  const double chi = facteurCouplage();
  // The imposed source acts in metal only, liquid or solid; air receives none.
  const double source = air ? 0.0 : valeur(pSource);
  const double facteurEVP = phi * inverseK * (1.0 - dPrimeElement) / ((1.0 - dElement) * (1.0 - dElement));
  const double facteurAir = cAir * (1.0 - phi) * ppenRho;
  for (int q = 0; q < m2; ++q) {
    double Q = 0.0;
    if (evp || air) {
      double s = 0.0;
      for (int j = 0; j < N4; ++j) {
        // In the solid the old pressure is rescaled by the ratio of Young's moduli, so a
        // temperature change alone alters the stored pressure, as rG does for the stress.
        const double ancienne = evp ? rapportE * noeud(pPressionPrecedente, j) : noeud(pPressionPrecedente, j);
        s += (noeud(pPression, j) * noeud(pPoids, j) - ancienne) * N2[static_cast<std::size_t>(j * m2 + q)];
      }
      Q = s * (evp ? facteurEVP : facteurAir);
    }
    for (int i = 0; i < N4; ++i)
      b[i] += mesure * poids2[static_cast<std::size_t>(q)] * N2[static_cast<std::size_t>(i * m2 + q)] *
              noeud(pPoids, i) * (Q * invDt - source);
  }
  for (int i = 0; i < N4; ++i) b[i] += chi * mesure * divV * N1[static_cast<std::size_t>(i)] * noeud(pPoids, i);
  // The title announces three values per node; the four pressure values
  // follow.
  if (trace()) afficheBloc("Affichage matrice B2 de dimension : ", 12, b, 4, nullptr);
}

// Body force on the bubble minus Ab2 times the nodal pressures. Ab2 must already hold the values
// of this element, so calcul_Ab2 has to run first.
void SolveurFermolisEVPMini::calcul_Bb()
{
  if (!Bb.existe()) return;
  double* b = Bb.donnees();
  std::fill_n(b, D3, 0.0);
  for (int q = 0; q < m2; ++q) {
    double g[3] = {}, somme = 0.0;
    for (int j = 0; j < N4; ++j) {
      // The shape functions sum to 1 at each point, so the factor V/4 in front is the whole
      // integral of the bubble.
      somme += N2[static_cast<std::size_t>(j * m2 + q)];
      for (int k = 0; k < D3; ++k)
        g[k] += N2[static_cast<std::size_t>(j * m2 + q)] * forceBulle[static_cast<std::size_t>(j * D3 + k)];
    }
    for (int k = 0; k < D3; ++k) b[k] += mesure / N4 * poids2[static_cast<std::size_t>(q)] * somme * g[k];
  }
  double p[N4], produit[D3];
  // Pressures go in without their weights because Ab2 already carries the interpolated weight.
  for (int j = 0; j < N4; ++j) p[j] = noeud(pPression, j);
  produitAx(1.0, D3, N4, Ab2.donnees(), p, produit);
  for (int k = 0; k < D3; ++k) b[k] -= produit[k];
  if (trace()) afficheBloc("Affichage matrice Bb de dimension  : ", 3, b, 3, "Fin Affichage Bb ");
}

// The local static is built on the first call only; later calls register nothing more.
void enregistreSolveurFermolisEVPMini()
{
  // On the heap and never freed: the registry keeps the prototype.
  static SolveurFermolisEVPMini* prototype = new SolveurFermolisEVPMini(exemplaire);
  (void)prototype;
}
