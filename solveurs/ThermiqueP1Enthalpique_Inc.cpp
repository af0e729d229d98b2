/*
 * Builds, one simplex at a time, the matrix and right-hand side for the nodal enthalpy increment.
 * Sizes and rules come first, from lireParametres or the sized constructor through initialise;
 * set_parametres then turns the fields of one element into gradients, point values and test
 * functions, which calcul_a_loc and calcul_b_loc integrate. With the deformable solid,
 * calcul_a_loc must run before calcul_b_loc: melange leaves the mixture density in rhoStocke, and
 * the source and time terms read it there. The flag saute makes both assembly methods return at
 * once for an element without usable geometry.
 */
#include "solveurs/ThermiqueP1Enthalpique_Inc.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/EnthalpieP1.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/PasDeTemps.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

const std::string ThermiqueP1Enthalpique_Inc::nomType = "ThermiqueP1Enthalpique_Inc";

namespace thermique_inc {

// Parameter positions.
enum : int {
  // Positions 12, 13, 15 and 19 are not read here. Those from 14 on may be indexed only when
  // solideDeformable is 1, because nbRequis otherwise guarantees just twelve fields.
  pKappa = 0, pRho = 1, pCp = 2, pQ = 3, pV = 4, pH = 5, pH0 = 6, pT = 7, pT0 = 8, pDtDh = 9, pDt = 10,
  pKstar = 11, pFs = 14, pRhoL = 16, pRhoS = 17, pVs = 18, pL = 20
};
// The twelve sets every element reads, by position.
constexpr int nbParametresPlain = 12;
// Same order as the enum: set_parametres uses one index for both the field and its name in the
// error message.
const char* const nomsParametres[nbParametresPlain] = {"Kappa", "Rho", "Cp", "Q",  "V",  "H",
                                                       "H0",    "T",   "T0", "DtDh", "Dt", "Kstar"};

// Thresholds of a pure phase in the deformable-solid terms.
constexpr double seuilPhaseEnthalpie = 1e-5;

// The cast is unchecked, so each field read node by node must really be a SimplexChampDefaut.
inline SimplexChampDefaut* jeuEnthalpie(SimplexChamp* c) { return static_cast<SimplexChampDefaut*>(c); }

// coth(x) - 1/x for x > 0, without the cancellation of the two terms near 0.
double langevinEnthalpie(double x)
{
  // First term of the series; the next one is x^3/45, a relative error below 1e-9 here, whereas
  // the direct formula would subtract two numbers near 10000 to get about 3e-5.
  if (x < 1e-4) return x / 3.0;
  // Writing coth with exp(-2x) cannot overflow: for large x, e goes to 0 and the result to 1 -
  // 1/x.
  const double e = std::exp(-2.0 * x);
  return (1.0 + e) / (1.0 - e) - 1.0 / x;
}

}  // namespace thermique_inc

using namespace thermique_inc;

ThermiqueP1Enthalpique_Inc::ThermiqueP1Enthalpique_Inc(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

ThermiqueP1Enthalpique_Inc::ThermiqueP1Enthalpique_Inc(int dimension, int nbNoeuds, int nbParametres)
{
  // No keys are read on this path, so the settings keep their header defaults until the fixe...
  // setters change them. No buffer size depends on those settings, so they may be changed after
  // this call.
  ThermiqueP1Enthalpique_Inc::initialise(dimension, nbNoeuds, nbParametres);
}

// Defined where IntegSimplex is a complete type, which the unique_ptr members need to delete their
// rules.
ThermiqueP1Enthalpique_Inc::~ThermiqueP1Enthalpique_Inc() = default;

// Keeps the text and the enum in step; fonctionsTest switches on the enum. A change takes effect
// at the next set_parametres, where the test functions are rebuilt.
void ThermiqueP1Enthalpique_Inc::fixeMethode(const std::string& m)
{
  methode = m;
  choix = EnthalpieP1::methode(m);
}

int ThermiqueP1Enthalpique_Inc::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  const EnthalpieP1::Cles c = EnthalpieP1::lisCles(b);
  methode = c.methode;
  choix = c.choix;
  theta = c.theta;
  galerkin = c.galerkin;
  upwind = c.upwind;
  condSplit = c.condSplit;
  transportDecouple = c.transportDecouple;
  // Both keys are optional; resetting first keeps a second reading from inheriting earlier values.
  segregation = 0;
  solideDeformable = 0;
  if (b->existeCle("Segregation")) b->lireCleFormatee(segregation, "Segregation");
  if (b->existeCle("SolideDeformable")) b->lireCleFormatee(solideDeformable, "SolideDeformable");
  if (solideDeformable != 0 && segregation == 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "On ne peut faire SolideDeformable = 1 que si SegregationTPE = 1 \n");
  // Comes after SolideDeformable is read, since nbRequis depends on it: 21 fields when it is 1, 12
  // otherwise.
  TablesP1::verifieNbChampsParametres(nbParametres, nbRequis(), nomType);
  initialise(dimension, nbNoeuds, nbParametres);
  return 0;
}

int ThermiqueP1Enthalpique_Inc::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  EnthalpieP1::dimensionneSysteme(*this, dimension, nbNoeuds, nbParametres, nomType);
  d = dimension;
  n = nbNoeuds;
  simplex = nullptr;
  conditions = nullptr;
  V = nullptr;

  const auto nn = static_cast<std::size_t>(n), nd = static_cast<std::size_t>(n * d);
  blocA.assign(nn * nn, 0.0);
  vecteur.assign(nn, 0.0);
  // Needs d and n, set above. Order 1 gives R2 the degree 2 that products of two linear functions
  // require.
  setOrdreIntegration(1);
  R1 = TablesP1::regle(d, 1, nomType);
  std::vector<double> reference(static_cast<std::size_t>(n * d * R1->donneNbPoints()), 0.0);
  TablesP1::gradientsReference(d, *R1, reference.data());
  gradRef.assign(nd, 0.0);
  // P1 gradients are constant over the element, so the value at the first point is kept and the
  // point index is dropped.
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k) gradRef[static_cast<std::size_t>(i * d + k)] = reference[static_cast<std::size_t>((i * d + k) * R1->donneNbPoints())];
  grad.assign(nd, 0.0);
  vNoeuds.assign(nd, 0.0);
  vsNoeuds.assign(nd, 0.0);
  uNoeuds.assign(nd, 0.0);
  gradV.assign(static_cast<std::size_t>(d * d), 0.0);
  for (auto* g : {&gH, &gH0, &gT, &gT0}) g->assign(static_cast<std::size_t>(d), 0.0);
  phi.assign(nn, 0.0);
  dtdhNoeuds.assign(nn, 0.0);
  u.assign(static_cast<std::size_t>(d), 0.0);
  tampon.assign(static_cast<std::size_t>(d * d + 1), 0.0);
  return 0;
}

// Resets every array indexed by R2 points, so set_parametres must run again before any assembly.
// Requires d and n from initialise.
void ThermiqueP1Enthalpique_Inc::setOrdreIntegration(int ordre)
{
  R2 = TablesP1::regle(d, ordre + 1, nomType);
  q2 = R2->donneNbPoints();
  const auto q = static_cast<std::size_t>(q2);
  N.assign(static_cast<std::size_t>(n) * q, 0.0);
  TablesP1::valeursBase(n, *R2, N.data());
  W = N;
  for (auto* t : {&rho, &cp, &dtdh, &kstar, &fs, &fl, &rhoStocke, &vGradH, &vGradH0, &vGradT, &qPts, &hPts, &h0Pts})
    t->assign(q, 0.0);
  vPoints.assign(q * static_cast<std::size_t>(d), 0.0);
}

// Evaluates the whole field at each point, then keeps the first nb components: a 3-component
// velocity on a 2D mesh loses its third. A null field counts as zero components and ends in the
// fatal error.
void ThermiqueP1Enthalpique_Inc::auxPoints(SimplexChamp* champ, int nb, const char* quoi, double* sortie)
{
  const int c = champ ? champ->getNbComposantes() : 0;
  if (c < nb)
    ErreurFatale("Erreur : %s : le champ %s a %d composantes, %d attendues\n", nomType.c_str(), quoi, c, nb);
  // A scalar given a vector (a 3-vector conductivity) is a slip, not a
  // field to read the first component of.
  if (nb == 1) TablesP1::verifieScalaire(*champ, nomType, quoi);
  // The buffer follows the field's own component count, not nb, because combinaison is given no
  // size.
  if (tampon.size() < static_cast<std::size_t>(c)) tampon.resize(static_cast<std::size_t>(c));
  for (int k = 0; k < q2; ++k) {
    champ->combinaison(R2->donnePoint(k), tampon.data());
    std::copy(tampon.begin(), tampon.begin() + nb, sortie + k * nb);
  }
}

double ThermiqueP1Enthalpique_Inc::auPoint(SimplexChamp* champ, const double* lambda, const char* quoi)
{
  const int c = champ ? champ->getNbComposantes() : 0;
  if (c < 1) ErreurFatale("Erreur : %s : le champ %s n'a pas de composante\n", nomType.c_str(), quoi);
  TablesP1::verifieScalaire(*champ, nomType, quoi);
  if (tampon.size() < static_cast<std::size_t>(c)) tampon.resize(static_cast<std::size_t>(c));
  champ->combinaison(lambda, tampon.data());
  return tampon[0];
}

// Sums nodal value times grad N_i, so grad must already belong to this element. On the unit
// triangle, with gradients (-1,-1), (1,0), (0,1), the values 5, 7, 4 give (2, -1).
void ThermiqueP1Enthalpique_Inc::gradientElement(SimplexChamp* champ, double* g) const
{
  std::fill(g, g + d, 0.0);
  const int m = champ->getNbNoeuds();
  if (m == 1) return;
  if (m != n)
    ErreurFatale("Erreur : %s : un champ de %d noeuds sur un element de %d noeuds, P0 ou P1 attendu\n",
                 nomType.c_str(), m, n);
  for (int i = 0; i < n; ++i) {
    const double v = jeuEnthalpie(champ)->getValeursNoeud(i)[0];
    for (int k = 0; k < d; ++k) g[k] += v * grad[static_cast<std::size_t>(i * d + k)];
  }
}

int ThermiqueP1Enthalpique_Inc::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!R2) ErreurFatale("Erreur : %s : solveur local sans parametres (lireParametres)\n", nomType.c_str());
  if (nbChamps < nbRequis() || !valeurs)
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, il en faut au moins %d\n", nomType.c_str(),
                 nbChamps, nbRequis());
  if (!element || element->getNbNoeuds() != n)
    ErreurFatale("Erreur : %s : element de %d noeuds, %d attendus\n", nomType.c_str(),
                 element ? element->getNbNoeuds() : 0, n);
  // Placed ahead of the early returns so that it also applies to skipped elements.
  initialise_a_b_loc();
  simplex = element;
  conditions = tab;
  V = valeurs;
  saute = false;

  // 1. Rows without a last node (boundary-face rows) and flat elements.
  if (element->donneNoeud(n - 1)[0] == std::numeric_limits<double>::max()) {
    // Tested before the measure, since a coordinate this large is a marker and not geometry. The
    // marker is stored, not computed, so exact equality is enough.
    saute = true;
    return 0;
  }
  // The absolute value accepts either vertex orientation. The threshold below is absolute, in mesh
  // units: a regular tetrahedron of edge 1e-6 has a volume of about 1.2e-19 and is skipped.
  mesure = std::fabs(element->calculMesure(nullptr));
  if (mesure < 1e-16) {
    saute = true;
    return 0;
  }
  // Must follow the flat-element test, because a zero measure has no inverse Jacobian.
  element->calculJacobienInverse();
  TablesP1::gradientsReels(*element, 1, gradRef.data(), grad.data());

  // Every plain set is read at the vertices: P0 or P1 only, checked before use.
  for (int p = 0; p < nbParametresPlain; ++p)
    TablesP1::verifieNoeudsP0P1(*valeurs[p], n, p == pV ? d : 1, nomType, nomsParametres[p]);

  // 2. Step and velocity.
  const double dt = TablesP1::valeurNoeud(*valeurs[pDt], 0, 0, nomType);
  if (!pasDeTempsValide(dt))
    ErreurFatale("Erreur : %s : le pas de temps (champ parametre 10, Dt) vaut %g\n", nomType.c_str(), dt);
  unSurDt = 1.0 / dt;
  // With decoupled transport the velocity is zeroed at the nodes and at the points. Without the
  // deformable solid, convection then vanishes and fonctionsTest keeps W equal to N, as the mean
  // speed is zero.
  const bool decouple = transportDecouple == 1.0;
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < d; ++c)
      vNoeuds[static_cast<std::size_t>(i * d + c)] = decouple ? 0.0 : jeuEnthalpie(valeurs[pV])->getValeursNoeud(i)[c];
  auxPoints(valeurs[pV], d, "vitesse", vPoints.data());
  if (decouple) std::fill(vPoints.begin(), vPoints.end(), 0.0);
  // melange overwrites this copy, so it is renewed for each element.
  uNoeuds = vNoeuds;
  // Stays zero for a one-node velocity, which is constant over the element.
  std::fill(gradV.begin(), gradV.end(), 0.0);
  if (valeurs[pV]->getNbNoeuds() == n)
    for (int i = 0; i < n; ++i)
      for (int q = 0; q < d; ++q)
        for (int r = 0; r < d; ++r)
          gradV[static_cast<std::size_t>(q * d + r)] +=
              vNoeuds[static_cast<std::size_t>(i * d + q)] * grad[static_cast<std::size_t>(i * d + r)];

  // 3. Split conductivity, node by node on the element's copy of k*.
  SimplexChamp* kappa = valeurs[pKappa];
  SimplexChamp* ks = valeurs[pKstar];
  // Overwrites the k* field, so it must precede the readings of ks at the R2 points and at the
  // centroid.
  EnthalpieP1::conductiviteImplicite(*kappa, *ks, condSplit, nomType);

  // 4. The deformable solid.
  if (solideDeformable == 1) {
    L = TablesP1::valeurNoeud(*valeurs[pL], 0, 0, nomType);
    rhoL = TablesP1::valeurNoeud(*valeurs[pRhoL], 0, 0, nomType);
    rhoS = TablesP1::valeurNoeud(*valeurs[pRhoS], 0, 0, nomType);
    const int cv = valeurs[pV]->getNbNoeuds(), cvs = valeurs[pVs]->getNbNoeuds();
    const int cfs = valeurs[pFs]->getNbNoeuds(), crho = valeurs[pRho]->getNbNoeuds();
    // Four sets of n nodes: 12 on a triangle, 16 on a tetrahedron. A segment, with 8, is refused.
    const int somme = cv + cvs + cfs + crho;
    // Every set is read node by node: each must hold the element's nodes.
    if ((somme != 12 && somme != 16) || cv != n || cvs != n || cfs != n || crho != n)
      ErreurFatale(" la vitesse du liquide, du solide, la fraction solide et la masse volumique doivent avoir le "
                   "même ordre d'interpolation\nils doivent etre P1 \ntest= %d\nSCV= %d\nSCVSol= %d\nSCFracSol= "
                   "%d\nSCRho= %d\n",
                   somme, cv, cvs, cfs, crho);
    if (valeurs[pVs]->getNbComposantes() < d)
      ErreurFatale("Erreur : %s : la vitesse du solide a %d composantes, %d attendues\n", nomType.c_str(),
                   valeurs[pVs]->getNbComposantes(), d);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < d; ++c) vsNoeuds[static_cast<std::size_t>(i * d + c)] = jeuEnthalpie(valeurs[pVs])->getValeursNoeud(i)[c];
    fsMoyen = kappaMoyen = dtdhMoyen = 0.0;
    for (int i = 0; i < n; ++i) {
      fsMoyen += jeuEnthalpie(valeurs[pFs])->getValeursNoeud(i)[0];
      dtdhMoyen += jeuEnthalpie(valeurs[pDtDh])->getValeursNoeud(i)[0];
    }
    fsMoyen /= n;
    dtdhMoyen /= n;
    // The conductivity may have a single node, so its mean uses its own node count instead of n.
    for (int i = 0; i < kappa->getNbNoeuds(); ++i) kappaMoyen += jeuEnthalpie(kappa)->getValeursNoeud(i)[0];
    kappaMoyen /= kappa->getNbNoeuds();
    flMoyen = 1.0 - fsMoyen;
    // Means that differ from a pure phase by less than 1e-5 take the density of that phase, the
    // same threshold as at the points.
    if (fsMoyen > seuilPhaseEnthalpie && flMoyen > seuilPhaseEnthalpie)
      rhoMoyen = fsMoyen * rhoS + flMoyen * rhoL;
    else if (flMoyen <= seuilPhaseEnthalpie)
      rhoMoyen = rhoS;
    else
      rhoMoyen = rhoL;
    auxPoints(valeurs[pFs], 1, "fraction solide", fs.data());
    // With H = Cp T + L fl this is the derivative of the liquid fraction with respect to H. It is
    // 0 in a pure phase, where dT/dH = 1/Cp, and 1/L when temperature stays constant during
    // melting. L must not be zero.
    for (int i = 0; i < n; ++i)
      phi[static_cast<std::size_t>(i)] =
          (1.0 - jeuEnthalpie(valeurs[pCp])->getValeursNoeud(i)[0] * jeuEnthalpie(valeurs[pDtDh])->getValeursNoeud(i)[0]) / L;
    // Divergences of the liquid and solid velocities, constant over a P1 element. Their difference
    // drives the phase-exchange terms in both assembly methods.
    divL = divS = 0.0;
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < d; ++k) {
        const auto ik = static_cast<std::size_t>(i * d + k);
        divL += grad[ik] * vNoeuds[ik];
        divS += grad[ik] * vsNoeuds[ik];
      }
  } else {
    // With fs at 0 and fl at 1, no point can count as a mixture.
    std::fill(fs.begin(), fs.end(), 0.0);
  }
  for (int k = 0; k < q2; ++k) fl[static_cast<std::size_t>(k)] = 1.0 - fs[static_cast<std::size_t>(k)];

  // 5. Element gradients and values at the points.
  gradientElement(valeurs[pH], gH.data());
  gradientElement(valeurs[pT], gT.data());
  gradientElement(valeurs[pH0], gH0.data());
  gradientElement(valeurs[pT0], gT0.data());
  auxPoints(valeurs[pRho], 1, "masse volumique", rho.data());
  auxPoints(valeurs[pCp], 1, "chaleur massique", cp.data());
  auxPoints(valeurs[pDtDh], 1, "dT/dH", dtdh.data());
  auxPoints(ks, 1, "Kstar", kstar.data());
  // Starting value for the mass and time terms. With the deformable solid, melange replaces it
  // point by point; otherwise it stays the field's density.
  rhoStocke = rho;
  for (int k = 0; k < q2; ++k) {
    double a = 0.0, b = 0.0, c = 0.0;
    for (int r = 0; r < d; ++r) {
      const double vr = vPoints[static_cast<std::size_t>(k * d + r)];
      a += vr * gH[static_cast<std::size_t>(r)];
      b += vr * gH0[static_cast<std::size_t>(r)];
      c += vr * gT[static_cast<std::size_t>(r)];
    }
    vGradH[static_cast<std::size_t>(k)] = a;
    vGradH0[static_cast<std::size_t>(k)] = b;
    vGradT[static_cast<std::size_t>(k)] = c;
  }
  const double* centre = R1->donnePoint(0);
  dtdhCentre = auPoint(valeurs[pDtDh], centre, "dT/dH");
  kstarCentre = auPoint(ks, centre, "Kstar");
  kappaCentre = auPoint(kappa, centre, "Kappa");
  for (int i = 0; i < n; ++i) dtdhNoeuds[static_cast<std::size_t>(i)] = jeuEnthalpie(valeurs[pDtDh])->getValeursNoeud(i)[0];

  // 6. Test functions.
  fonctionsTest();
  return 0;
}

// Starts from W = N and adds upwinding along the mean velocity vbar. In the deformable case vbar
// is the mass-weighted mean of the two phase velocities, or the velocity of the phase that is
// alone.
void ThermiqueP1Enthalpique_Inc::fonctionsTest()
{
  W = N;
  double vbar[3] = {0.0, 0.0, 0.0};
  const bool deformable = solideDeformable == 1;
  const bool pateux = fsMoyen > seuilPhaseEnthalpie && flMoyen > seuilPhaseEnthalpie;
  for (int c = 0; c < d; ++c) {
    double sl = 0.0, ss = 0.0;
    for (int i = 0; i < n; ++i) {
      sl += vNoeuds[static_cast<std::size_t>(i * d + c)];
      ss += vsNoeuds[static_cast<std::size_t>(i * d + c)];
    }
    if (!deformable)
      vbar[c] = sl / n;
    else if (pateux)
      vbar[c] = (rhoL * flMoyen * sl + rhoS * fsMoyen * ss) / (n * rhoMoyen);
    else if (flMoyen <= seuilPhaseEnthalpie)
      vbar[c] = ss / n;
    else
      vbar[c] = sl / n;
  }
  double norme = 0.0;
  for (int c = 0; c < d; ++c) norme += vbar[c] * vbar[c];
  norme = std::sqrt(norme);
  // Leaves plain Galerkin functions for a nearly still element and protects the divisions by norme
  // below.
  if (norme < 1e-9) return;

  double a[4] = {0.0, 0.0, 0.0, 0.0};
  double sommeA = 0.0;
  for (int i = 0; i < n; ++i) {
    // Positive for nodes on the downstream side. The a[i] sum to zero because the shape gradients
    // do, so adding a multiple of them keeps the sum of the W_i at 1.
    for (int c = 0; c < d; ++c) a[i] += grad[static_cast<std::size_t>(i * d + c)] * vbar[c];
    sommeA += std::fabs(a[i]);
  }
  const double h = simplex->tailleBoiteMax();
  static const double racine15 = std::sqrt(15.0);
  switch (choix) {
  case Methode::SUPG:
    // The shift does not depend on speed: with h = 0.1, a gradient (10, 0) and vbar = (2, 0), a[i]
    // = 20 and the shift is 0.1 * 20 / 2 = 1.
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < q2; ++k) W[static_cast<std::size_t>(i * q2 + k)] += h * a[i] / norme;
    break;
  case Methode::SUPG_TC:
    // galerkin = 1 leaves W unchanged; 0 doubles the downstream functions and cancels the others.
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < q2; ++k) W[static_cast<std::size_t>(i * q2 + k)] *= a[i] > 0.0 ? 2.0 - galerkin : galerkin;
    break;
  case Methode::SUPG_PECLET:
    for (int k = 0; k < q2; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      double tau = 0.0;
      if (segregation != 0) {
        // The element length along the flow.
        if (sommeA == 0.0) continue;
        // On a segment of length 0.2 with speed 3, the a[i] are -15 and 15, so hp = 6 / 30 = 0.2,
        // the length itself.
        const double hp = 2.0 * norme / sommeA;
        const double beta = deformable ? rhoMoyen / (dtdhMoyen * kappaMoyen) : rho[kk] * cp[kk] / kstar[kk];
        const double Pe = beta == 0.0 ? 0.0 : 0.5 * norme * hp * beta;
        // The negated test also rejects a NaN. An infinite Pe, as when dtdhMoyen is 0 during
        // isothermal melting, passes and takes the limit 1 of the Langevin function.
        if (!(Pe > 1e-15)) continue;
        tau = std::isinf(Pe) ? hp / (racine15 * norme) : hp * langevinEnthalpie(Pe) / (racine15 * norme);
      } else {
        const double beta = rho[kk] * cp[kk] / kstar[kk];
        const double Pe = beta == 0.0 ? 0.0 : norme * h * beta;
        if (!(Pe > 0.001)) continue;
        // For Pe = 10, coth is practically 1 and the factor is 0.5 - 0.2 = 0.3.
        const double e = std::exp(-2.0 * Pe);
        const double coth = (1.0 + e) / (1.0 - e);
        // Below Pe of about 4 this is negative, which would make the test
        // function anti-diffusive: such elements keep Galerkin.
        tau = std::max(h / (racine15 * norme) * (0.5 * coth - 2.0 / Pe), 0.0);
      }
      for (int i = 0; i < n; ++i) W[static_cast<std::size_t>(i * q2 + k)] += tau * a[i];
    }
    break;
  case Methode::DCS:
    for (int k = 0; k < q2; ++k) {
      double gamma = 0.0;
      for (int q = 0; q < d; ++q) {
        double c = 0.0;
        for (int r = 0; r < d; ++r)
          c += gradV[static_cast<std::size_t>(q * d + r)] * vPoints[static_cast<std::size_t>(k * d + r)];
        gamma += std::fabs(c) * std::fabs(vPoints[static_cast<std::size_t>(k * d + q)]);
      }
      for (int i = 0; i < n; ++i) std::printf("UnSurGamma= %g\n", 1.0 / gamma);
    }
    break;
  case Methode::Galerkin:
    break;
  }
}

// Works by side effect too: it rewrites uNoeuds and rhoStocke[k], so the order of its calls
// matters to whoever reads them next.
bool ThermiqueP1Enthalpique_Inc::melange(int k, bool second, double& r, double* uk)
{
  const auto kk = static_cast<std::size_t>(k);
  const double fsk = fs[kk], flk = fl[kk];
  if (flk > seuilPhaseEnthalpie && fsk > seuilPhaseEnthalpie) {
    r = flk * rhoL + fsk * rhoS;
    // Mass-weighted velocity, so r times u is the total momentum. With fs = 0.25, rhoS = 7000,
    // rhoL = 6000, a still solid and liquid at 0.01, r = 6250 and u = 45 / 6250 = 0.0072.
    for (std::size_t j = 0; j < uNoeuds.size(); ++j) uNoeuds[j] = (rhoS * fsk * vsNoeuds[j] + rhoL * flk * vNoeuds[j]) / r;
  } else if (flk < seuilPhaseEnthalpie) {
    r = second ? rhoS : fsk * rhoS;
    uNoeuds = vsNoeuds;
  } else if (fsk < seuilPhaseEnthalpie) {
    r = second ? rhoL : flk * rhoL;
    uNoeuds = vNoeuds;
  } else {
    // Neither case: the density and the velocity stay as they are.
    r = rhoStocke[kk];
  }
  for (int c = 0; c < d; ++c) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += N[static_cast<std::size_t>(i * q2 + k)] * uNoeuds[static_cast<std::size_t>(i * d + c)];
    uk[c] = s;
  }
  rhoStocke[kk] = r;
  return true;
}

void ThermiqueP1Enthalpique_Inc::calcul_a_loc()
{
  if (saute) return;
  const bool S = segregation != 0, D = solideDeformable == 1;
  // Constant over the element, which is why conduction needs no loop over points.
  auto G = [&](int i, int j) {
    double s = 0.0;
    for (int c = 0; c < d; ++c) s += grad[static_cast<std::size_t>(i * d + c)] * grad[static_cast<std::size_t>(j * d + c)];
    return s;
  };
  auto w = [&](int i, int k) { return W[static_cast<std::size_t>(i * q2 + k)]; };
  auto vGradN = [&](const double* v, int j) {
    double s = 0.0;
    for (int c = 0; c < d; ++c) s += v[c] * grad[static_cast<std::size_t>(j * d + c)];
    return s;
  };

  // Conduction.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      blocA[static_cast<std::size_t>(i * n + j)] =
          mesure * kstarCentre * G(i, j) * (S || D ? dtdhNoeuds[static_cast<std::size_t>(j)] : dtdhCentre);
  // With segregation or the deformable solid, column j was scaled by dT/dH at its own node: the
  // conducted quantity is the interpolated nodal product dT/dH dH. Otherwise the centroid value
  // serves all columns.
  ajoute_bloc_a_loc(0, 0, blocA.data(), 0, 0);

  // Convection.
  std::fill(blocA.begin(), blocA.end(), 0.0);
  for (int k = 0; k < q2; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const double* vk = &vPoints[kk * static_cast<std::size_t>(d)];
    double facteur = rho[kk];
    if (D) {
      // Also stores the density that the mass block reads, so convection has to be assembled
      // before mass.
      melange(k, false, facteur, u.data());
      vk = u.data();
    } else if (S) {
      // Segregation convects Cp dT, here Cp dT/dH dH, to match the Cp v.grad T of the residual. In
      // a pure phase Cp dT/dH is 1 and the factor returns to rho.
      facteur *= cp[kk] * dtdh[kk];
    }
    const double p = R2->donnePoids(k) * facteur;
    for (int j = 0; j < n; ++j) {
      const double vg = p * vGradN(vk, j);
      for (int i = 0; i < n; ++i) blocA[static_cast<std::size_t>(i * n + j)] += w(i, k) * vg;
    }
  }
  for (double& x : blocA) x *= mesure * theta;
  ajoute_bloc_a_loc(0, 0, blocA.data(), 0, 0);

  // Mass.
  std::fill(blocA.begin(), blocA.end(), 0.0);
  for (int k = 0; k < q2; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const double rk = rhoStocke[kk];
    const bool pateux = fl[kk] > seuilPhaseEnthalpie && fs[kk] > seuilPhaseEnthalpie;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double wn = R2->donnePoids(k) * w(i, k) * N[static_cast<std::size_t>(j * q2 + k)];
        double m = unSurDt * wn * rk;
        // Linearises the exchange term that calcul_b_loc subtracts. With g = fl rhoL / rk, the
        // derivative of g(1 - g) is 1 - 2g, and phi converts a change of liquid fraction into one
        // of enthalpy. The term changes sign at g = 0.5.
        if (D && pateux) m += wn * L * rk * (divL - divS) * (1.0 - 2.0 * fl[kk] * rhoL / rk) * phi[static_cast<std::size_t>(j)];
        blocA[static_cast<std::size_t>(i * n + j)] += mesure * m;
      }
  }
  ajoute_bloc_a_loc(0, 0, blocA.data(), 0, 0);
}

void ThermiqueP1Enthalpique_Inc::calcul_b_loc()
{
  if (saute) return;
  const bool S = segregation != 0, D = solideDeformable == 1;
  auto w = [&](int i, int k) { return W[static_cast<std::size_t>(i * q2 + k)]; };
  // Read through the pointer kept by set_parametres, so the caller's fields must still be alive
  // and hold this element's values.
  auxPoints(V[pQ], 1, "source", qPts.data());
  auxPoints(V[pH], 1, "enthalpie", hPts.data());
  auxPoints(V[pH0], 1, "enthalpie initiale", h0Pts.data());

  // Source.
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int k = 0; k < q2; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      s += R2->donnePoids(k) * w(i, k) * qPts[kk];
      if (D && fl[kk] > seuilPhaseEnthalpie && fs[kk] > seuilPhaseEnthalpie) {
        // Gk is the solid mass fraction: fs = 0.25, rhoS = 7000 and rk = 6250 give 0.28, and Gk(1
        // - Gk) = 0.2016. The product vanishes in a pure phase, where nothing is exchanged.
        const double rk = rhoStocke[kk], Gk = fs[kk] * rhoS / rk;
        s -= R2->donnePoids(k) * w(i, k) * L * Gk * (1.0 - Gk) * rk * (divL - divS);
      }
    }
    vecteur[static_cast<std::size_t>(i)] = mesure * s;
  }
  ajoute_bloc_b_loc(0, vecteur.data());

  // Time.
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int k = 0; k < q2; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      // Same density and test functions as the mass block, so the increment balances the enthalpy
      // change since the start of the step. Zero while H equals H0.
      s += R2->donnePoids(k) * w(i, k) * rhoStocke[kk] * (h0Pts[kk] - hPts[kk]);
    }
    vecteur[static_cast<std::size_t>(i)] = mesure * unSurDt * s;
  }
  ajoute_bloc_b_loc(0, vecteur.data());

  // Convection and conduction residual.
  std::fill(vecteur.begin(), vecteur.end(), 0.0);
  for (int k = 0; k < q2; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    double implicite = 0.0, explicite = 0.0;
    if (D) {
      double r = 0.0;
      // Runs after the source and time terms because it overwrites rhoStocke, this time with the
      // full density of a pure phase.
      melange(k, true, r, u.data());
      for (int c = 0; c < d; ++c) implicite += r * u[static_cast<std::size_t>(c)] * gH[static_cast<std::size_t>(c)];
    } else {
      implicite = theta * rho[kk] * (S ? cp[kk] * vGradT[kk] : vGradH[kk]);
      // The explicit part carries no density.
      explicite = (1.0 - theta) * vGradH0[kk];
    }
    const double p = R2->donnePoids(k) * (implicite + explicite);
    for (int i = 0; i < n; ++i) vecteur[static_cast<std::size_t>(i)] -= mesure * w(i, k) * p;
  }
  for (int i = 0; i < n; ++i) {
    double gT_ = 0.0, gT0_ = 0.0;
    for (int c = 0; c < d; ++c) {
      gT_ += grad[static_cast<std::size_t>(i * d + c)] * gT[static_cast<std::size_t>(c)];
      gT0_ += grad[static_cast<std::size_t>(i * d + c)] * gT0[static_cast<std::size_t>(c)];
    }
    // While T still equals T0 the k* parts cancel and only -k grad T0 remains, so the split
    // conductivity acts only on the temperature change over the step.
    vecteur[static_cast<std::size_t>(i)] += mesure * (-kstarCentre * gT_ + (kstarCentre - kappaCentre) * gT0_);
  }
  ajoute_bloc_b_loc(0, vecteur.data());
}

void enregistreThermiqueP1Enthalpique_Inc()
{
  // The static local builds the object at the first call; later calls create nothing, and the
  // object is never deleted.
  static ThermiqueP1Enthalpique_Inc* prototype = new ThermiqueP1Enthalpique_Inc(exemplaire);
  (void)prototype;
}
