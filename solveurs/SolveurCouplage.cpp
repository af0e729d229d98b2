/*
 * Computes the element blocks that couple two models on P1 simplices: signed mass matrices
 * weighted by c0 and, in the liquid-solid variant, time-scaled matrices and two right-hand sides.
 * lireParametres sets the sizes, the quadrature tables and the lists that map block pairs to
 * matrices. For each element, set_parametres stores geometry and field values, and the calcul
 * methods then fill the storage the lists point to. The flag actif links these stages: when it is
 * off, the outputs are left at zero.
 */
#include "solveurs/SolveurCouplage.h"

#include "champs/simplex/SimplexChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "solveurs/ValeursSommets.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

const std::string SolveurCouplage::nomType = "SolveurCouplage";
const std::string SolveurCouplage_LiquideSolide::nomType = "SolveurCouplage_LiquideSolide";

namespace {

constexpr double mesureMinimaleCouplage = 1e-16;

}  // namespace

// --- SolveurCouplage -------------------------------------------------------

SolveurCouplage::SolveurCouplage(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SolveurCouplage::SolveurCouplage(Exemplaire e, const std::string& nom) : SolveurMultiChamp(e, nom) {}

SolveurCouplage::SolveurCouplage(ManagerDeFichier* b) : SolveurMultiChamp(b) {}

SolveurCouplage::SolveurCouplage() = default;

SolveurCouplage::~SolveurCouplage() = default;

int SolveurCouplage::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  const int nb = TablesP1::lireNbChampsParametres(b);
  TablesP1::verifieNbChampsParametres(nb, 1, donneNom());
  minimumChamps = 1;
  initialise(dimension, nbSommets, nb);
  // Pairs (0,0), (1,1) share the same-model matrix, (0,1), (1,0) the other.
  dimensionneBlocs(2, {0, 0, 1, 1, 0, 1, 1, 0}, {0, 0, 1, 1});
  return 0;
}

// Fixes everything that does not depend on the element. The dimension check also bounds storage
// used later: the gradient array in the liquid-solid set_parametres holds 9 values, enough for d =
// 3 at most. travail holds one velocity-velocity block, (n d) x (n d), or 144 values for a
// tetrahedron.
void SolveurCouplage::initialise(int dimension, int nbSommets, int nb)
{
  if (dimension < 1 || dimension > 3 || nbSommets != dimension + 1)
    ErreurFatale("Erreur : %s : elements de %d sommets en dimension %d, des simplexes attendus\n",
                 donneNom().c_str(), nbSommets, dimension);
  d = dimension;
  n = nbSommets;
  element = nullptr;
  conditions = nullptr;
  mesure = 0.0;
  actif = false;
  const int composantes[2] = {d, 1};
  setChamps(2, composantes);
  setBlockSize(d + 1);
  setTaille(n, n);
  setSymetrique(1);
  setEntite(0);
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nb, 0)), 0);
  setOptionsChamps(nb, zeros.data());
  alloue_a_b_loc();
  initialise_a_b_loc();
  setDegreMasse(1);
  reglePoint = TablesP1::regle(d, 1, donneNom());
  gradReference.assign(static_cast<std::size_t>(n * d * reglePoint->donneNbPoints()), 0.0);
  TablesP1::gradientsReference(d, *reglePoint, gradReference.data());
  grad.assign(static_cast<std::size_t>(n * d), 0.0);
  travail.assign(static_cast<std::size_t>(n * d * n * d), 0.0);
}

// A product of two P1 functions has degree 2, which is why k = 1 asks for a rule of degree 2.
// masseP1 leaves out the element measure, which calculMasse multiplies in. The liquid-solid
// variant sizes A, B and D from nG, so changing the degree after lireParametres would leave them
// with the old length.
void SolveurCouplage::setDegreMasse(int k)
{
  regleMasse = TablesP1::regle(d, k + 1, donneNom());
  nG = regleMasse->donneNbPoints();
  wMasse.resize(static_cast<std::size_t>(nG));
  for (int g = 0; g < nG; ++g) wMasse[static_cast<std::size_t>(g)] = regleMasse->donnePoids(g);
  phiMasse.assign(static_cast<std::size_t>(n * nG), 0.0);
  TablesP1::valeursBase(n, *regleMasse, phiMasse.data());
  masseP1.assign(static_cast<std::size_t>(n * n), 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int g = 0; g < nG; ++g)
        s += wMasse[static_cast<std::size_t>(g)] * phiMasse[static_cast<std::size_t>(i * nG + g)] *
             phiMasse[static_cast<std::size_t>(j * nG + g)];
      masseP1[static_cast<std::size_t>(i * n + j)] = s;
    }
}

// Each block pair takes two indices in pairesBlocs and one entry in matriceDePaire: {0, 0, 1, 1,
// 0, 1, 1, 0} with {0, 0, 1, 1} gives four pairs over two matrices, the third pair (0, 1) using
// matrix 1. The published pointers refer to storage inside the member vectors, so resizing those
// elsewhere would leave them dangling.
void SolveurCouplage::dimensionneBlocs(int nbMatrices, const std::vector<int>& pairesBlocs,
                                       const std::vector<int>& matriceDePaire)
{
  matrices.assign(static_cast<std::size_t>(nbMatrices), std::vector<double>(static_cast<std::size_t>(tailleA()), 0.0));
  pointeursMatrices.clear();
  for (int m : matriceDePaire) pointeursMatrices.push_back(matrices[static_cast<std::size_t>(m)].data());
  paires = pairesBlocs;
  blocsMatrices = pointeursMatrices.data();
  nbBlocsListe = static_cast<int>(pointeursMatrices.size());
  indicesBlocs = paires.data();
}

// Returns false for an element that contributes nothing, and leaves actif off so that the later
// steps skip it. The boundary-face test comes before the field check, so a face may arrive without
// parameter fields.
bool SolveurCouplage::prepareElement(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, int minimum)
{
  initialise_a_b_loc();
  element = simplex;
  actif = false;
  if (!regleMasse) ErreurFatale("Erreur : %s : element demande avant lireParametres\n", donneNom().c_str());
  if (!simplex || simplex->getNbNoeuds() != n || simplex->getDimension() != d)
    ErreurFatale("Erreur : %s : l'element n'est pas un simplexe de %d sommets en dimension %d\n",
                 donneNom().c_str(), n, d);
  // A boundary face (last node without coordinates): nothing to couple.
  if (simplex->donneNoeud(n - 1)[0] == std::numeric_limits<double>::max()) return false;
  if (nbChamps < minimum || !valeurs)
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, %d attendus\n", donneNom().c_str(), nbChamps,
                 minimum);
  mesure = std::fabs(simplex->calculMesure(nullptr));
  // The negated comparison also rejects a NaN measure.
  if (!(mesure >= mesureMinimaleCouplage)) return false;
  simplex->calculJacobienInverse();
  TablesP1::gradientsReels(*simplex, 1, gradReference.data(), grad.data());
  c0 = ValeursSommets::premiere(*valeurs[0], donneNom(), "coefficient");
  actif = true;
  return true;
}

int SolveurCouplage::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  conditions = tab;
  prepareElement(simplex, nbChamps, valeurs, 1);
  return 0;
}

// Couples equal components only. For d = 2 and n = 3, node 1 to node 2 in component 0 is row 2,
// column 4, stored at 2 * 6 + 4 = 16.
void SolveurCouplage::calculMasse(double* valeurs, int signe)
{
  const int nd = n * d;
  std::fill(valeurs, valeurs + nd * nd, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < d; ++k) valeurs[(i * d + k) * nd + j * d + k] = c0 * masse(i, j) * mesure * signe;
}

void SolveurCouplage::calcul_a_loc()
{
  // Cleared before the test on actif, so that a skipped element yields zeros and not the matrices
  // of the previous element.
  for (auto& m : matrices) std::fill(m.begin(), m.end(), 0.0);
  if (!actif) return;
  calculMasse(travail.data(), +1);
  ajoute_bloc_a(0, 0, travail.data(), matrices[0].data(), 0);
  calculMasse(travail.data(), -1);
  ajoute_bloc_a(0, 0, travail.data(), matrices[1].data(), 0);
}

// --- SolveurCouplage_LiquideSolide -------------------------------------------

SolveurCouplage_LiquideSolide::SolveurCouplage_LiquideSolide(Exemplaire e) : SolveurCouplage(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SolveurCouplage_LiquideSolide::SolveurCouplage_LiquideSolide(ManagerDeFichier* b) : SolveurCouplage(b) {}

SolveurCouplage_LiquideSolide::SolveurCouplage_LiquideSolide() = default;

SolveurCouplage_LiquideSolide::~SolveurCouplage_LiquideSolide() = default;

// Fields 0 to 3 are required: c0, tau, A and B. The four pairs get separate matrices here because
// their mass factors differ. The point arrays are sized from nG, so they have to follow
// initialise.
int SolveurCouplage_LiquideSolide::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  const int nb = TablesP1::lireNbChampsParametres(b);
  TablesP1::verifieNbChampsParametres(nb, 4, donneNom());
  minimumChamps = 4;
  initialise(dimension, nbSommets, nb);
  dimensionneBlocs(4, {0, 0, 1, 1, 0, 1, 1, 0}, {0, 1, 2, 3});
  secondsMembres.assign(2, std::vector<double>(static_cast<std::size_t>(tailleB()), 0.0));
  pointeursSecondsMembres = {secondsMembres[0].data(), secondsMembres[1].data()};
  blocsSecondsMembres = pointeursSecondsMembres.data();
  const auto points = static_cast<std::size_t>(nG * d);
  A.assign(points, 0.0);
  B = D = A;
  bCentre.assign(static_cast<std::size_t>(d), 0.0);
  travailPression.assign(static_cast<std::size_t>(n * n), 0.0);
  An.assign(static_cast<std::size_t>(n * d), 0.0);
  Bn = Dn = secondMembre = An;
  Pn.assign(static_cast<std::size_t>(n), 0.0);
  return 0;
}

int SolveurCouplage_LiquideSolide::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  conditions = tab;
  if (!prepareElement(simplex, nbChamps, valeurs, minimumChamps)) return 0;
  tau = ValeursSommets::premiere(*valeurs[1], nomType, "tau");
  // tau later divides the mass matrix and A, so zero, NaN and infinite values end the run here.
  if (tau == 0.0 || !std::isfinite(tau))
    ErreurFatale("Erreur : %s : tau = %g, un temps non nul attendu\n", nomType.c_str(), tau);
  // Vertex values of A and B, G = grad A (G[j d + k] = d A_j / d x_k), and
  // D = G B at the vertices.
  ValeursSommets::auxSommets(*valeurs[2], n, d, nomType, "A", An.data());
  ValeursSommets::auxSommets(*valeurs[3], n, d, nomType, "B", Bn.data());
  // A is linear on the element, so its gradient is one constant matrix. In one dimension, with A =
  // 1 and 3 at the ends of a segment of length 0.5, G = 4; where B = 2 at a vertex, D is 8.
  double G[9] = {};
  for (int j = 0; j < d; ++j)
    for (int k = 0; k < d; ++k)
      for (int i = 0; i < n; ++i)
        G[j * d + k] += An[static_cast<std::size_t>(i * d + j)] * grad[static_cast<std::size_t>(i * d + k)];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < d; ++j) {
      double s = 0.0;
      for (int k = 0; k < d; ++k) s += G[j * d + k] * Bn[static_cast<std::size_t>(i * d + k)];
      Dn[static_cast<std::size_t>(i * d + j)] = s;
    }
  // Interpolates the vertex values to the quadrature points. This is exact for D too, because a
  // constant gradient times a linear B is linear.
  for (int g = 0; g < nG; ++g)
    for (int k = 0; k < d; ++k) {
      double a = 0.0, b = 0.0, dd = 0.0;
      for (int i = 0; i < n; ++i) {
        const double N = phiMasse[static_cast<std::size_t>(i * nG + g)];
        a += N * An[static_cast<std::size_t>(i * d + k)];
        b += N * Bn[static_cast<std::size_t>(i * d + k)];
        dd += N * Dn[static_cast<std::size_t>(i * d + k)];
      }
      const auto q = static_cast<std::size_t>(g * d + k);
      A[q] = a;
      B[q] = b;
      D[q] = dd;
    }
  for (int k = 0; k < d; ++k) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += Bn[static_cast<std::size_t>(i * d + k)] / n;
    bCentre[static_cast<std::size_t>(k)] = s;
  }
  // A fifth field couples the pressures.
  avecPression = nbChamps == 5 && valeurs[4] != nullptr;
  if (avecPression) {
    ValeursSommets::auxSommets(*valeurs[4], n, 1, nomType, "P", Pn.data());
    pressionCentre = 0.0;
    for (double p : Pn) pressionCentre += p / n;
  }
  return 0;
}

// x divides here, whereas the base class version multiplies by its integer sign, so x must not be
// zero. With x = 0.1 the result is ten times the plain mass matrix.
void SolveurCouplage_LiquideSolide::calculMasse(double* valeurs, double x)
{
  const int nd = n * d;
  std::fill(valeurs, valeurs + nd * nd, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < d; ++k) valeurs[(i * d + k) * nd + j * d + k] = c0 * masse(i, j) * mesure / x;
}

void SolveurCouplage_LiquideSolide::calculMassePression(double* valeurs, double)
{
  // The one-point rule: its point is the centroid, where every N_i is
  // 1 / (d + 1).
  const double N = 1.0 / n;
  for (int i = 0; i < n * n; ++i) valeurs[i] = mesure * N * N * pressionCentre;
}

// Integrates c0 N_i (A / tau - D) and scales it by x. Where A = 2, tau = 0.5 and D = 1, the
// bracket is 4 - 1 = 3.
void SolveurCouplage_LiquideSolide::calculSecondMembre(double* valeurs, double x)
{
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k) {
      double s = 0.0;
      for (int g = 0; g < nG; ++g) {
        const auto q = static_cast<std::size_t>(g * d + k);
        s += wMasse[static_cast<std::size_t>(g)] * phiMasse[static_cast<std::size_t>(i * nG + g)] * (A[q] / tau - D[q]);
      }
      valeurs[i * d + k] = x * mesure * c0 * s;
    }
}

void SolveurCouplage_LiquideSolide::calculConvection(double* valeurs, double x)
{
  const int nd = n * d;
  std::fill(valeurs, valeurs + nd * nd, 0.0);
  const double N = 1.0 / n;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) {
      double bg = 0.0;
      for (int j = 0; j < d; ++j)
        bg += bCentre[static_cast<std::size_t>(j)] * grad[static_cast<std::size_t>(k * d + j)];
      for (int a = 0; a < d; ++a) valeurs[(i * d + a) * nd + k * d + a] = mesure * c0 / x * N * bg;
    }
}

void SolveurCouplage_LiquideSolide::calcul_a_loc()
{
  for (auto& m : matrices) std::fill(m.begin(), m.end(), 0.0);
  if (!actif) return;
  // In pair order (0,0), (1,1), (0,1), (1,0) the matrices become M, M / tau, -M / tau and -M, with
  // M the c0-weighted mass matrix. This order has to match the lists given to dimensionneBlocs in
  // lireParametres.
  const double facteurs[4] = {1.0, tau, -tau, -1.0};
  for (int m = 0; m < 4; ++m) {
    calculMasse(travail.data(), facteurs[m]);
    ajoute_bloc_a(0, 0, travail.data(), matrices[static_cast<std::size_t>(m)].data(), 0);
  }
  // The pressure term goes to pair (0,1) alone, in the block of the scalar second field.
  if (avecPression) {
    calculMassePression(travailPression.data(), 1.0);
    ajoute_bloc_a(1, 1, travailPression.data(), matrices[2].data(), 0);
  }
}

void SolveurCouplage_LiquideSolide::calcul_b_loc()
{
  for (auto& v : secondsMembres) std::fill(v.begin(), v.end(), 0.0);
  if (!actif) return;
  // The two vectors get opposite signs, so their entries cancel when summed.
  calculSecondMembre(secondMembre.data(), -1.0);
  ajoute_bloc_b(0, secondMembre.data(), secondsMembres[0].data());
  calculSecondMembre(secondMembre.data(), 1.0);
  ajoute_bloc_b(0, secondMembre.data(), secondsMembres[1].data());
}

void enregistreSolveurCouplage()
{
  static SolveurCouplage* prototype = new SolveurCouplage(exemplaire);
  (void)prototype;
}

void enregistreSolveurCouplage_LiquideSolide()
{
  static SolveurCouplage_LiquideSolide* prototype = new SolveurCouplage_LiquideSolide(exemplaire);
  (void)prototype;
}
