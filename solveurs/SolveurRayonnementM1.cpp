/*
 * Builds, for one P1 triangle or tetrahedron at a time, the dense blocks and right-hand sides that
 * couple a radiative flux with an energy. Setup goes through initialise, which fixes the sizes and
 * tabulates basis functions at the points of four rules. For each element, set_parametres must run
 * first: it clears the blocks, decides whether the element is skipped, and leaves gradients, point
 * values and the weighted test functions W in members. calcul_a_loc and calcul_b_loc then work
 * from those members alone and hand their blocks to the multi-field base. calcul_b_loc_neumann is
 * a separate pass that restarts b_loc from zero.
 */
#include "solveurs/SolveurRayonnementM1.h"

#include "champs/simplex/SimplexChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/ConditionLimite.h"
#include "solveurs/TablesP1.h"
#include "solveurs/ValeursSommets.h"
#include "solveurs/TermesFace.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/PasDeTemps.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

// Being a std::string built at run time, this must be constructed before a prototype is
// registered, so enregistreSolveurRayonnementM1 must not be called from another unit's static
// initialisation.
const std::string SolveurRayonnementM1::nomType = "SolveurRayonnementM1";

namespace {

// Below this, an element's measure counts as zero.
constexpr double seuilM1Degenere = 1e-16;

// The first value of a scalar parameter (dt, c, E_0): P0 or P1.
double premiereM1(SimplexChamp* champ, int n, const char* quoi)
{
  TablesP1::verifieNoeudsP0P1(*champ, n, 1, SolveurRayonnementM1::nomType, quoi);
  return ValeursSommets::premiere(*champ, SolveurRayonnementM1::nomType, quoi);
}

// The element means of the first nb components of a P0 or P1 value set
// (a P0 set's only value) into moyennes.
void moyennesNoeuds(SimplexChamp* champ, int n, int nb, const char* quoi, double* moyennes)
{
  TablesP1::verifieNoeudsP0P1(*champ, n, nb, SolveurRayonnementM1::nomType, quoi);
  // Room for four vertices of a 3 x 3 tensor, the largest case here. The test below must stay
  // ahead of auxSommets, which is handed this buffer with no size other than n and nb.
  std::array<double, 4 * 9> sommets{};
  if (n > 4 || nb > 9)
    ErreurFatale("Erreur : %s : valeurs du champ %s sur %d sommets a %d composantes\n",
                 SolveurRayonnementM1::nomType.c_str(), quoi, n, nb);
  ValeursSommets::auxSommets(*champ, n, nb, SolveurRayonnementM1::nomType, quoi, sommets.data());
  for (int k = 0; k < nb; ++k) {
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += sommets[static_cast<std::size_t>(j * nb + k)];
    // For a linear function on a simplex, the plain average of the vertex values is the exact
    // element mean, so no quadrature is needed.
    moyennes[k] = s / n;
  }
}

// Stops only when there are too few components; extra ones are accepted and left unread.
void exigeComposantesM1(SimplexChamp* champ, int nb, const char* quoi)
{
  if (champ->getNbComposantes() < nb)
    ErreurFatale("Erreur : SolveurRayonnementM1 : le champ %s a %d composantes, %d attendues\n", quoi,
                 champ->getNbComposantes(), nb);
}

}  // namespace

SolveurRayonnementM1::SolveurRayonnementM1(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SolveurRayonnementM1::SolveurRayonnementM1(int dimension, int nbNoeuds, int nbParametres, int degreSecondMembre)
{
  // initialise calls virtual methods. From this constructor they resolve to this class's versions,
  // even when a derived class overrides them.
  initialise(dimension, nbNoeuds, nbParametres, degreSecondMembre);
}

SolveurRayonnementM1::~SolveurRayonnementM1() = default;

int SolveurRayonnementM1::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  TablesP1::verifieNbChampsParametres(nbParametres, 9, nomType);
  int degre = 1;
  if (b->existeCle("LeDegreSecondMembre")) b->lireCleFormatee(degre, std::string("LeDegreSecondMembre"));
  return initialise(dimension, nbNoeuds, nbParametres, degre);
}

int SolveurRayonnementM1::initialise(int dimension, int nbNoeuds, int nbParametres, int degreSecondMembre)
{
  // The boundary term needs a rule on the faces: a point face has none.
  if (dimension < 2 || dimension > 3 || nbNoeuds != dimension + 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : elements P1 en dimension 2 ou 3 seulement, pas %d noeuds en dimension %d\n",
                         nomType.c_str(), nbNoeuds, dimension);
  // d and n must be set before alloue_a_b_loc and changeRegleSecondMembre below, which size their
  // arrays from them.
  d = dimension;
  n = nbNoeuds;
  const int composantes[] = {d, 1};
  setChamps(2, composantes);
  // Each node carries d flux components and one energy: a triangle has 3 nodes of 3 unknowns,
  // hence 9 local unknowns, and a tetrahedron 4 of 4, hence 16.
  setBlockSize(d + 1);
  setTaille(n, n);
  setSymetrique(0);
  setEntite(0);
  setResolution(9, -1);
  // The clamp keeps a negative count from turning into a huge unsigned size.
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbParametres, 0)), 0);
  setOptionsChamps(static_cast<int>(zeros.size()), zeros.data());
  alloue_a_b_loc();

  changeRegleSecondMembre(degreSecondMembre);
  regle3 = TablesP1::regle(d, 3, nomType);
  m3 = regle3->donneNbPoints();
  N3.assign(static_cast<std::size_t>(n * m3), 0.0);
  TablesP1::valeursBase(n, *regle3, N3.data());
  // One point is enough for the gradients, because those of P1 functions are constant over the
  // element.
  regleCentre = TablesP1::regle(d, 1, nomType);
  N1.assign(static_cast<std::size_t>(n), 0.0);
  TablesP1::valeursBase(n, *regleCentre, N1.data());
  gradRef.assign(static_cast<std::size_t>(n * d), 0.0);
  TablesP1::gradientsReference(d, *regleCentre, gradRef.data());
  // The face is a simplex of dimension d - 1 with d nodes, which is why NF is sized with d where
  // the element tables use n.
  regleFace = TablesP1::regle(d - 1, 2, nomType);
  mF = regleFace->donneNbPoints();
  NF.assign(static_cast<std::size_t>(d * mF), 0.0);
  TablesP1::valeursBase(d, *regleFace, NF.data());

  const auto dd = static_cast<std::size_t>(d);
  grad.assign(static_cast<std::size_t>(n) * dd, 0.0);
  Dm.assign(dd * dd, 0.0);
  sa3.assign(static_cast<std::size_t>(m3), 0.0);
  ss3.assign(sa3.size(), 0.0);
  return 0;
}

void SolveurRayonnementM1::alloue_a_b_loc()
{
  SolveurMultiChamp::alloue_a_b_loc();
  // nd counts the flux unknowns and nn the energy ones: for a tetrahedron A11 is 12 x 12, A12 12 x
  // 4, A21 4 x 12 and A22 4 x 4, all row-major.
  const auto nn = static_cast<std::size_t>(n), nd = nn * static_cast<std::size_t>(d);
  A11.assign(nd * nd, 0.0);
  A12.assign(nd * nn, 0.0);
  A21.assign(nn * nd, 0.0);
  A22.assign(nn * nn, 0.0);
  b1.assign(nd, 0.0);
  b2.assign(nn, 0.0);
}

void SolveurRayonnementM1::initialise_a_b_loc()
{
  SolveurMultiChamp::initialise_a_b_loc();
  for (std::vector<double>* v : {&A11, &A12, &A21, &A22, &b1, &b2}) std::fill(v->begin(), v->end(), 0.0);
}

// The argument is ignored. The per-point buffers are reset to zero as well, W included, so
// set_parametres has to run again before any block is computed.
void SolveurRayonnementM1::changeRegleSecondMembre(int)
{
  regle2 = TablesP1::regle(d, 2, nomType);
  m2 = regle2->donneNbPoints();
  N2.assign(static_cast<std::size_t>(n * m2), 0.0);
  TablesP1::valeursBase(n, *regle2, N2.data());
  const auto m = static_cast<std::size_t>(m2), dd = static_cast<std::size_t>(d);
  Fn2.assign(m * dd, 0.0);
  SF2.assign(m * dd, 0.0);
  SE2.assign(m, 0.0);
  En2.assign(m, 0.0);
  W.assign(N2.size(), 0.0);
}

void SolveurRayonnementM1::calculGradients()
{
  TablesP1::gradientsReels(*simplex, 1, gradRef.data(), grad.data());
}

int SolveurRayonnementM1::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* cl)
{
  initialise_a_b_loc();
  simplex = element;
  conditions = cl;
  // Pessimistic until the element has passed the tests below, so that an early return leaves it
  // marked as skipped.
  saute = true;
  if (nbChamps < 9)
    ErreurFatale("Erreur : %s : %d champs parametres, il en faut au moins 9\n", nomType.c_str(), nbChamps);
  // A tetrahedron's measure has the sign of its vertex order; the system has not.
  mesure = std::fabs(element->calculMesure(nullptr));
  // Leaves before the inverse Jacobian is asked for. The blocks were already cleared above, so the
  // accessors show zeros for a skipped element.
  if (mesure < seuilM1Degenere || element->donneNoeud(n - 1)[0] == DBL_MAX) return 0;
  saute = false;

  element->calculJacobienInverse();
  calculGradients();
  const double dt = premiereM1(valeurs[0], n, "dt");
  verifiePasDeTemps(dt, nomType, 0, true);
  inverseDt = dt == 0.0 ? 0.0 : 1.0 / dt;
  c = premiereM1(valeurs[8], n, "c");
  // Every value set read at the nodes or the points: P0 or P1 only.
  const char* noms[] = {"sigma_a", "D", "S_F", "F_n", "E_n", "S_E", "sigma_s"};
  // noms starts at field 1, hence the j - 1. Fields 0 and 8 are missing from the loop because
  // premiereM1 has already checked them.
  for (int j = 1; j < 8; ++j) TablesP1::verifieNoeudsP0P1(*valeurs[j], n, 1, nomType, noms[j - 1]);

  // Fn2 keeps the plain F_n, not divided by dt: both the source sum below and the test functions
  // in stabilisation read it.
  TablesP1::valeursAuxPoints(*valeurs[4], *regle2, m2, d, nomType, "F_n", Fn2.data());
  TablesP1::valeursAuxPoints(*valeurs[1], *regle3, m3, 1, nomType, "sigma_a", sa3.data());
  TablesP1::valeursAuxPoints(*valeurs[7], *regle3, m3, 1, nomType, "sigma_s", ss3.data());

  // Mean Eddington tensor of the element.
  exigeComposantesM1(valeurs[2], d * d, "D");
  moyennesNoeuds(valeurs[2], n, d * d, "D", Dm.data());

  const bool degresDifferents = valeurs[1]->getNbNoeuds() != valeurs[2]->getNbNoeuds();
  const char* messageDegre =
      "Erreur dans le degre d'interpolation des champs parametres de SolveurRayonnementM1!!!\n";
  // Not fatal; said twice per element, as the log readers of this solver
  // expect.
  if (degresDifferents && estProcesseurMaitre()) std::printf("%s%s", messageDegre, messageDegre);
  // S_F + F_n/dt and S_E + E_n/dt at the points: a source and a previous
  // value of different degrees (an element-wise source, a nodal E_n) are
  // both kept whole. The value sets handed in are not changed.
  TablesP1::valeursAuxPoints(*valeurs[3], *regle2, m2, d, nomType, "S_F", SF2.data());
  TablesP1::valeursAuxPoints(*valeurs[6], *regle2, m2, 1, nomType, "S_E", SE2.data());
  TablesP1::valeursAuxPoints(*valeurs[5], *regle2, m2, 1, nomType, "E_n", En2.data());
  // With dt = 0.1, S_E = 2 and E_n = 5 at a point, SE2 becomes 2 + 10 * 5 = 52. With dt = 0 the
  // previous values drop out.
  for (int l = 0; l < m2; ++l) {
    for (int k = 0; k < d; ++k) SF2[l * d + k] += inverseDt * Fn2[l * d + k];
    SE2[l] += inverseDt * En2[l];
  }

  // Comes last because it needs grad and Fn2 of this element.
  stabilisation(valeurs);
  return 0;
}

void SolveurRayonnementM1::stabilisation(SimplexChamp** valeurs)
{
  // Up to three components: no allocation per element.
  std::array<double, 3> a{};
  moyennesNoeuds(valeurs[4], n, d, "F_n", a.data());
  double normeA = 0.0;
  for (int k = 0; k < d; ++k) normeA += a[k] * a[k];
  normeA = std::sqrt(normeA);
  double somme = 0.0;
  for (int i = 0; i < n; ++i) {
    double p = 0.0;
    for (int k = 0; k < d; ++k) p += a[k] * grad[i * d + k];
    somme += std::fabs(p);
  }
  // Element length along a. On the triangle (0,0), (1,0), (0,1) with a = (2, 0), the products are
  // -2, 2 and 0, somme is 4 and h = 2 * 2 / 4 = 1. The threshold avoids 0/0 when F_n vanishes.
  const double h = somme > 1e-10 ? 2.0 * normeA / somme : simplex->calcul_arete(0);
  double sigma = 0.0;
  moyennesNoeuds(valeurs[1], n, 1, "sigma_a", &sigma);
  const double E0 = premiereM1(valeurs[5], n, "E_n");

  // A term whose numerator vanishes counts 0 (sigma = 0 with E0 = 0 would
  // be 0/0); E0 = 0 with sigma != 0 makes the first term infinite, tau 0.
  const double t1 = sigma == 0.0 ? 0.0 : 2.0 * sigma / E0;
  const double t2 = 2.0 * sigma * normeA / h;
  // Going on with a = (2, 0) and h = 1, and taking sigma = 0: t1 and t2 are 0, t3 is 8 and tau =
  // 1/8.
  const double t3 = 4.0 * a[0] / (h * h);
  const double s = t1 * t1 + t2 * t2 + t3 * t3;
  tau = s > 0.0 ? 1.0 / std::sqrt(s) : 0.0;

  for (int i = 0; i < n; ++i)
    for (int l = 0; l < m2; ++l) {
      double p = 0.0;
      for (int k = 0; k < d; ++k) p += Fn2[l * d + k] * grad[i * d + k];
      // The basis gradients sum to zero, so the W still sum to 1 over the nodes at each point.
      // Where F_n is zero, W is just N.
      W[i * m2 + l] = N2[i * m2 + l] + tau * p;
    }
}

void SolveurRayonnementM1::calculA11()
{
  std::fill(A11.begin(), A11.end(), 0.0);
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double v = 0.0;
      // With sigma_a = 2, sigma_s = 1 and dt = 0.1 the coefficient is 2 + 1 + 10 = 13. P1
      // coefficients make the integrand cubic, hence the degree-3 rule.
      for (int q = 0; q < m3; ++q)
        v += regle3->donnePoids(q) * (sa3[q] + ss3[q] + inverseDt) * N3[i * m3 + q] * N3[j * m3 + q];
      v *= mesure;
      // The same value goes to each component's diagonal and the entries mixing two components
      // stay zero. For a triangle, i = 1, j = 2, k = 1 gives row 3, column 5, index 23.
      for (int k = 0; k < d; ++k) A11[(i * d + k) * nd + j * d + k] += v;
    }
}

void SolveurRayonnementM1::calculA12()
{
  // Rows flux (node i, component k), columns energy node j.
  const double facteur = mesure * c * c;
  for (int i = 0; i < n; ++i) {
    double wi = 0.0;
    // Dm and the gradients are constant on the element, so W is the only factor left to integrate.
    // Each entry is assigned once, so no clearing is needed.
    for (int l = 0; l < m2; ++l) wi += regle2->donnePoids(l) * W[i * m2 + l];
    for (int k = 0; k < d; ++k)
      for (int j = 0; j < n; ++j) {
        double dGrad = 0.0;
        for (int m = 0; m < d; ++m) dGrad += Dm[k * d + m] * grad[j * d + m];
        A12[(i * d + k) * n + j] = facteur * wi * dGrad;
      }
  }
}

void SolveurRayonnementM1::calculA22()
{
  std::fill(A22.begin(), A22.end(), 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double v = 0.0;
      // Scattering is left out here: it acts on the flux only. With the values sigma_a = 2 and dt
      // = 0.1 the coefficient is 12.
      for (int q = 0; q < m3; ++q)
        v += regle3->donnePoids(q) * (sa3[q] + inverseDt) * N3[i * m3 + q] * N3[j * m3 + q];
      A22[i * n + j] -= mesure * v;
    }
}

void SolveurRayonnementM1::calculA21()
{
  // Rows energy node m, columns flux (node i, component k).
  const int nd = n * d;
  // N_m is linear and the gradient constant, so the centroid value gives the exact integral. With
  // measure 0.5, N_m = 1/3 and a derivative of 1, the entry is -1/6.
  for (int m = 0; m < n; ++m)
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < d; ++k) A21[m * nd + i * d + k] = -mesure * N1[m] * grad[i * d + k];
}

void SolveurRayonnementM1::calculB1()
{
  std::fill(b1.begin(), b1.end(), 0.0);
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < d; ++k) {
      double v = 0.0;
      // Tested with W, as in calculA12. SF2 already contains F_n/dt, so nothing is added for the
      // time step.
      for (int l = 0; l < m2; ++l) v += regle2->donnePoids(l) * W[j * m2 + l] * SF2[l * d + k];
      b1[j * d + k] += mesure * v;
    }
}

void SolveurRayonnementM1::calculB2()
{
  std::fill(b2.begin(), b2.end(), 0.0);
  for (int m = 0; m < n; ++m) {
    double v = 0.0;
    // Tested with the plain N, unlike b1. The sign matches the negated energy rows A21 and A22.
    for (int l = 0; l < m2; ++l) v += regle2->donnePoids(l) * N2[m * m2 + l] * SE2[l];
    b2[m] -= mesure * v;
  }
}

void SolveurRayonnementM1::calcul_a_loc()
{
  if (saute) return;
  calculA11();
  calculA12();
  calculA21();
  calculA22();
  ajoute_bloc_a_loc(0, 0, A11.data(), 0, 0);
  ajoute_bloc_a_loc(0, 1, A12.data(), 0, 0);
  ajoute_bloc_a_loc(1, 0, A21.data(), 0, 0);
  ajoute_bloc_a_loc(1, 1, A22.data(), 0, 0);
}

void SolveurRayonnementM1::calcul_b_loc()
{
  if (saute) return;
  calculB1();
  calculB2();
  ajoute_bloc_b_loc(0, b1.data());
  ajoute_bloc_b_loc(1, b2.data());
}

int SolveurRayonnementM1::calcul_b_loc_neumann()
{
  const int bs = d + 1, m = n - 1;
  // Wipes whatever calcul_b_loc left in b_loc, so the caller must have used that vector before
  // this call. The wipe also precedes the null test, so a call without element or conditions
  // yields zeros.
  std::fill(b_loc, b_loc + static_cast<std::size_t>(n * bs), 0.0);
  if (!simplex || !conditions) return 0;
  // The mesh's boundary entries do not all list a face's nodes in one
  // order: the normal is turned away from the opposite vertex, once a node
  // carries an energy.
  std::array<double, 3> nu{};
  bool orientee = false;
  for (int i = 0; i < m && i < conditions->donneNombre(); ++i) {
    // Null entries are skipped, and the component count is tested first so that get_est_cl(d) is
    // asked only when component d exists.
    ConditionLimite* cl = *conditions->donneCL(i);
    // Only a condition that carries the energy component can impose it.
    if (!cl || cl->nbComp() <= d || !cl->get_est_cl(d)) continue;
    if (!orientee) {
      TermesFace::normaleSortante(*simplex, nu.data());
      orientee = true;
    }
    const double E = cl->get_valeurs()[d];
    double moyenne = 0.0;
    // Mean of N_i over the face, 1/2 on an edge. As nu has the length of the face measure, E = 10
    // with nu = (0.2, 0) adds 10 * 0.2 * 0.5 = 1 to the first flux component.
    for (int l = 0; l < mF; ++l) moyenne += regleFace->donnePoids(l) * NF[i * mF + l];
    for (int k = 0; k < d; ++k)
      if (!cl->get_est_cl(k)) b_loc[i * bs + k] += E * nu[k] * moyenne;
  }
  return 0;
}

void enregistreSolveurRayonnementM1()
{
  // The local static makes the prototype once, on the first call; later calls do nothing. It is
  // not deleted here and lives until the program ends.
  static SolveurRayonnementM1* prototype = new SolveurRayonnementM1(exemplaire);
  (void)prototype;
}
