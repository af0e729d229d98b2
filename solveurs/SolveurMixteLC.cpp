/*
 * Computes the matrix and load of a mixed velocity-pressure simplex and adds them into a_loc and
 * b_loc. initialise fixes the sizes and quadrature tables, called either by the three-integer
 * constructor or through lireParametres. For each element set_parametres has to run first: it
 * stores the measure, the constant gradients and the strain operators, and samples C and lambda at
 * the rule points. calcul_a_loc and calcul_b_loc then read that state in either order and share
 * one bubble condensation, tracked by derniereDemande. Face loads go straight into b_loc through
 * TermesFace.
 */
#include "solveurs/SolveurMixteLC.h"

#include "champs/simplex/SimplexChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "solveurs/TermesFace.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

const std::string SolveurMixteLC::nomType = "SolveurMixteLC";

SolveurMixteLC::SolveurMixteLC(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

// Gives a solver that needs no data file. The virtual calls made by initialise resolve to this
// class's versions here, since a deriving part is not built yet.
SolveurMixteLC::SolveurMixteLC(int dimension, int nbNoeuds, int nbParametres)
{
  initialise(dimension, nbNoeuds, nbParametres);
}

// No size is known yet: regle stays null, and set_parametres stops the run until lireParametres
// has been called.
SolveurMixteLC::SolveurMixteLC(ManagerDeFichier* bloc) : SolveurMultiChamp(bloc) {}

SolveurMixteLC::SolveurMixteLC() = default;

SolveurMixteLC::~SolveurMixteLC() = default;

int SolveurMixteLC::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  // C, f and lambda are read on every element.
  TablesP1::verifieNbChampsParametres(nbParametres, 3, donneNom());
  return initialise(dimension, nbNoeuds, nbParametres);
}

int SolveurMixteLC::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  if (dimension < 2 || dimension > 3 || nbNoeuds != dimension + 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : elements de %d sommets en dimension %d, des triangles ou des tetraedres "
                         "attendus\n",
                         donneNom().c_str(), nbNoeuds, dimension);
  d = dimension;
  n = nbNoeuds;
  // Count of independent components of a symmetric tensor: d = 2 gives 2 * 3 / 2 = 3, d = 3 gives
  // 3 * 4 / 2 = 6.
  m = d * (d + 1) / 2;
  const int composantes[2] = {d, 1};
  setChamps(2, composantes);
  // setChamps leaves the block size alone, so it is set here to the d velocity components plus the
  // pressure: 3 in 2D, 4 in 3D.
  setBlockSize(d + 1);
  setTaille(n, n);
  setSymetrique(1);
  setEntite(0);
  setResolution(9, -1);
  alloue_a_b_loc();
  // A negative count is clamped before the conversion to size_t, which would turn it into a huge
  // length.
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbParametres, 0)), 0);
  setOptionsChamps(nbParametres, zeros.data());
  regle = TablesP1::regle(d, 1, donneNom());
  nG = regle->donneNbPoints();
  // Needs d and n, stored above, because it sizes phiL and force from them.
  setDegreSecondMembre(1);
  // A face has one dimension and one node less than the element, hence the d - 1 rule and the n -
  // 1 basis functions of phiFace.
  regleFace = TablesP1::regle(d - 1, 2, donneNom());
  phiG.assign(static_cast<std::size_t>(n * nG), 0.0);
  TablesP1::valeursBase(n, *regle, phiG.data());
  gradReference.assign(static_cast<std::size_t>(n * d * nG), 0.0);
  TablesP1::gradientsReference(d, *regle, gradReference.data());
  // P1 gradients are constant: the element's are kept once.
  grad.assign(static_cast<std::size_t>(n * d), 0.0);
  phiFace.assign(static_cast<std::size_t>((n - 1) * regleFace->donneNbPoints()), 0.0);
  TablesP1::valeursBase(n - 1, *regleFace, phiFace.data());
  const auto nd = static_cast<std::size_t>(n * d);
  lambdaQ.assign(static_cast<std::size_t>(nG), 0.0);
  CQ.assign(static_cast<std::size_t>(nG * m * m), 0.0);
  // One m x nd strain matrix per point: 3 x 6 on a triangle, 6 x 12 on a tetrahedron.
  B.assign(static_cast<std::size_t>(nG * m) * nd, 0.0);
  BL.assign(static_cast<std::size_t>(nG * m * d), 0.0);
  matriceCondensee.assign(static_cast<std::size_t>(n * n), 0.0);
  vecteurCondense.assign(static_cast<std::size_t>(n), 0.0);
  K.assign(nd * nd, 0.0);
  G.assign(nd * static_cast<std::size_t>(n), 0.0);
  P.assign(static_cast<std::size_t>(n * n), 0.0);
  travail.assign(static_cast<std::size_t>(std::max(m * m, 16)), 0.0);
  derniereDemande = 0;
  initialise_a_b_loc();
  return 0;
}

// A force of degree k times a P1 function has degree k + 1. phiL and force are sized by this rule,
// so they have to be rebuilt whenever regleCharge changes.
void SolveurMixteLC::setDegreSecondMembre(int k)
{
  regleCharge = TablesP1::regle(d, k + 1, donneNom());
  nL = regleCharge->donneNbPoints();
  phiL.assign(static_cast<std::size_t>(n * nL), 0.0);
  TablesP1::valeursBase(n, *regleCharge, phiL.data());
  force.assign(static_cast<std::size_t>(nL * d), 0.0);
}

// Writes the non-zero entries only; the caller clears the array first. In 2D a node with gradient
// (2, 4) gives the rows (2, 0), (2, 1) and (0, 4).
void SolveurMixteLC::operateurDeformation(int j, double* b, int colonnes, int decalage) const
{
  const double* g = grad.data() + static_cast<std::size_t>(j * d);
  auto e = [&](int ligne, int composante) -> double& { return b[ligne * colonnes + decalage + composante]; };
  if (d == 2) {
    e(0, 0) = g[0];
    e(1, 0) = 0.5 * g[1];
    e(1, 1) = 0.5 * g[0];
    e(2, 1) = g[1];
  } else {
    e(0, 0) = g[0];
    e(1, 0) = 0.5 * g[1];
    e(1, 1) = 0.5 * g[0];
    e(2, 0) = 0.5 * g[2];
    e(2, 2) = 0.5 * g[0];
    e(3, 1) = g[1];
    e(4, 1) = 0.5 * g[2];
    e(4, 2) = 0.5 * g[1];
    e(5, 2) = g[2];
  }
}

int SolveurMixteLC::set_parametres(Simplex* e, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!regle) ErreurFatale("Erreur : %s : solveur local sans parametres (lireParametres)\n", donneNom().c_str());
  if (!e || e->getNbNoeuds() != n || e->getDimension() != d)
    ErreurFatale("Erreur : %s : l'element n'est pas un simplexe de %d sommets en dimension %d\n",
                 donneNom().c_str(), n, d);
  initialise_a_b_loc();
  // Forgets the previous element's condensation, so the next calculBulle has to compute a new one.
  derniereDemande = 0;
  element = e;
  conditions = tab;
  // Cleared before the boundary-row exit below, so that no field of the previous element stays in
  // use: calcul_a_loc and calcul_b_loc do nothing while champC is null.
  champC = champForce = nullptr;
  // A boundary-face row whose last node has no coordinates.
  surFace = e->donneNoeud(n - 1)[0] == std::numeric_limits<double>::max();
  if (surFace) return 0;
  if (nbChamps < 3 || !valeurs || !valeurs[0] || !valeurs[1] || !valeurs[2])
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, il en faut au moins 3\n",
                 donneNom().c_str(), nbChamps);
  // The absolute value makes the measure independent of the node orientation.
  mesure = std::fabs(e->calculMesure(nullptr));
  e->calculJacobienInverse();
  TablesP1::gradientsReels(*e, 1, gradReference.data(), grad.data());
  TablesP1::verifieNonDegenere(*e, mesure, grad.data(), static_cast<int>(grad.size()), donneNom());
  champC = valeurs[0];
  champForce = valeurs[1];
  TablesP1::valeursAuxPoints(*champC, *regle, nG, m * m, donneNom(), "de la matrice de comportement", CQ.data());
  TablesP1::valeursAuxPoints(*valeurs[2], *regle, nG, 1, donneNom(), "lambda", lambdaQ.data());
  // calculMassePression divides by lambda, so zero is refused. A NaN gets past the first test,
  // since NaN != 0 is true, and is caught by isfinite.
  for (int q = 0; q < nG; ++q)
    if (!(lambdaQ[static_cast<std::size_t>(q)] != 0.0) || !std::isfinite(lambdaQ[static_cast<std::size_t>(q)]))
      ErreurFatale("Erreur : %s : le champ parametre 2 (lambda) vaut %g, non nul attendu\n", donneNom().c_str(),
                   lambdaQ[static_cast<std::size_t>(q)]);
  if (champForce->getNbComposantes() < d)
    ErreurFatale("Erreur : %s : la force (champ parametre 1) a %d composantes, il en faut %d\n",
                 donneNom().c_str(), champForce->getNbComposantes(), d);
  const int nd = n * d;
  std::fill(B.begin(), B.end(), 0.0);
  std::fill(BL.begin(), BL.end(), 0.0);
  for (int q = 0; q < nG; ++q) {
    // Node j owns the columns j * d to j * d + d - 1, the velocity order used by the blocks K and
    // G.
    for (int j = 0; j < n; ++j) operateurDeformation(j, B.data() + static_cast<std::size_t>(q * m * nd), nd, j * d);
    operateurDeformation(n - 1, BL.data() + static_cast<std::size_t>(q * m * d), d, 0);
  }
  return 0;
}

// Sums w B^T C B over the points. C is taken as given: no symmetry is assumed, and no factor 2 is
// applied to the off-diagonal strain rows.
void SolveurMixteLC::calculRigidite(double* K1)
{
  const int nd = n * d;
  std::fill(K1, K1 + nd * nd, 0.0);
  for (int q = 0; q < nG; ++q) {
    const double* b = B.data() + static_cast<std::size_t>(q * m * nd);
    const double* c = CQ.data() + static_cast<std::size_t>(q * m * m);
    const double w = regle->donnePoids(q) * mesure;
    for (int r = 0; r < nd; ++r)
      for (int s = 0; s < nd; ++s) {
        double v = 0.0;
        for (int p = 0; p < m; ++p) {
          // A column of B has at most d non-zero rows out of m, so this skips most of the products
          // with C in 3D.
          if (b[p * nd + r] == 0.0) continue;
          double cb = 0.0;
          for (int t = 0; t < m; ++t) cb += c[p * m + t] * b[t * nd + s];
          v += b[p * nd + r] * cb;
        }
        K1[r * nd + s] += w * v;
      }
  }
}

// The gradients are constant, so only lambda has to be averaged over the points. Values are
// assigned, not added, which lets calcul_a_loc pass the array K again without clearing it.
void SolveurMixteLC::calculGradDiv(double* K2)
{
  const int nd = n * d;
  double l = 0.0;
  for (int q = 0; q < nG; ++q) l += regle->donnePoids(q) * lambdaQ[static_cast<std::size_t>(q)];
  for (int j = 0; j < n; ++j)
    for (int a = 0; a < d; ++a)
      for (int i = 0; i < n; ++i)
        for (int b = 0; b < d; ++b) K2[(j * d + a) * nd + i * d + b] = -mesure * l * gradient(j, a) * gradient(i, b);
}

// s is the mean of basis function i over the element, 1/3 on a triangle and 1/4 on a tetrahedron.
void SolveurMixteLC::calculCouplage(double* g)
{
  const int nd = n * d;
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int q = 0; q < nG; ++q) s += regle->donnePoids(q) * phiG[static_cast<std::size_t>(i * nG + q)];
    for (int j = 0; j < n; ++j)
      for (int a = 0; a < d; ++a) g[i * nd + j * d + a] = -mesure * s * gradient(j, a);
  }
}

// Lambda is inverted at each point; averaging it first would give another matrix when it varies
// over the element.
void SolveurMixteLC::calculMassePression(double* p)
{
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < nG; ++q)
        s += regle->donnePoids(q) * phiG[static_cast<std::size_t>(i * nG + q)] *
             phiG[static_cast<std::size_t>(j * nG + q)] / lambdaQ[static_cast<std::size_t>(q)];
      p[i * n + j] = -mesure * s;
    }
}

// With the bubble coupled to the pressure by -W, as G is for the nodes, its equation S beta - W^T
// p = v gives beta = S^-1 (v + W^T p). Putting that into the pressure rows leaves the matrix M and
// the load r, so only pressure unknowns are touched.
void SolveurMixteLC::condenseBulle(double* M, double* r, const double* v)
{
  double W[4][3] = {};
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a) {
      double s = 0.0;
      // The bubble is linear on the n sub-simplices around the centroid, with gradient n * grad_j
      // on the one opposite node j. The mean of basis function i there is 1/n^2 if j = i, else (n
      // + 1)/n^2; times n, a triangle gives 1/3 and 4/3.
      for (int j = 0; j < n; ++j) s += (j == i ? 1.0 / n : (n + 1.0) / n) * gradient(j, a);
      W[i][a] = mesure / n * s;
    }
  double S[9] = {};
  for (int a = 0; a < d; ++a)
    for (int b = 0; b < d; ++b) {
      double s = 0.0;
      for (int q = 0; q < nG; ++q) {
        const double* bl = BL.data() + static_cast<std::size_t>(q * m * d);
        const double* c = CQ.data() + static_cast<std::size_t>(q * m * m);
        double btcb = 0.0;
        for (int p = 0; p < m; ++p)
          for (int t = 0; t < m; ++t) btcb += bl[p * d + a] * c[p * m + t] * bl[t * d + b];
        for (int j = 0; j < n; ++j)
          s += regle->donnePoids(q) * (btcb - lambdaQ[static_cast<std::size_t>(q)] * gradient(j, a) * gradient(j, b));
      }
      // Row b, column a.
      S[b * d + a] = s * mesure * n;
    }
  double inv[9];
  // S is d x d, packed with stride d; a determinant that overflowed or became NaN is refused like
  // a zero one.
  const double det = TablesP1::inversePetite(d, S, inv);
  if (!std::isfinite(det) || det == 0.0)
    ErreurFatale("Erreur : %s : matrice de bulle singuliere (determinant %g, mesure %g)\n", donneNom().c_str(), det,
                 mesure);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int a = 0; a < d; ++a)
        for (int b = 0; b < d; ++b) s += W[i][a] * inv[a * d + b] * W[j][b];
      M[i * n + j] = -s;
    }
    double s = 0.0;
    for (int a = 0; a < d; ++a)
      for (int b = 0; b < d; ++b) s += W[i][a] * inv[a * d + b] * v[b];
    r[i] = s;
  }
}

// Code 1 then 2 condenses once and reuses the result; 1 then 1 condenses twice, so repeating a
// request refreshes it. Both the matrix and the load are computed, whichever caller comes first.
void SolveurMixteLC::calculBulle(int code)
{
  if (derniereDemande == 0 || derniereDemande == code) {
    TablesP1::valeursAuxPoints(*champForce, *regleCharge, nL, d, donneNom(), "force", force.data());
    // The bubble has mean 1/n, so its load is mesure / n times the mean force, which is exact for
    // a constant force.
    double v[3] = {};
    for (int q = 0; q < nL; ++q)
      for (int a = 0; a < d; ++a) v[a] += mesure / n * regleCharge->donnePoids(q) * force[static_cast<std::size_t>(q * d + a)];
    condenseBulle(matriceCondensee.data(), vecteurCondense.data(), v);
  }
  derniereDemande = code;
}

void SolveurMixteLC::calcul_a_loc()
{
  if (surFace || !champC) return;
  calculRigidite(K.data());
  ajoute_bloc_a_loc(0, 0, K.data(), 0, 0);
  // K can be overwritten now because the previous block is already added into a_loc.
  calculGradDiv(K.data());
  ajoute_bloc_a_loc(0, 0, K.data(), 0, 0);
  calculCouplage(G.data());
  // The transpose flag also fills the (0, 1) block with G^T from the same array.
  ajoute_bloc_a_loc(1, 0, G.data(), 1, 0);
  calculMassePression(P.data());
  ajoute_bloc_a_loc(1, 1, P.data(), 0, 0);
  calculBulle(1);
  ajoute_bloc_a_loc(1, 1, matriceCondensee.data(), 0, 0);
}

void SolveurMixteLC::calcul_b_loc()
{
  if (surFace || !champC) return;
  // Has to come before vecteurCondense is read below: when calcul_a_loc has not run for this
  // element, the condensation happens here.
  calculBulle(2);
  TablesP1::valeursAuxPoints(*champForce, *regleCharge, nL, d, donneNom(), "force", force.data());
  const std::vector<double>& f = force;
  const int bs = d + 1;
  for (int i = 0; i < n; ++i) {
    for (int a = 0; a < d; ++a) {
      double s = 0.0;
      for (int q = 0; q < nL; ++q)
        s += regleCharge->donnePoids(q) * phiL[static_cast<std::size_t>(i * nL + q)] * f[static_cast<std::size_t>(q * d + a)];
      b_loc[i * bs + a] += mesure * s;
    }
    // The pressure follows the d velocity components: in 2D, node 2 has index 2 * 3 + 2 = 8.
    b_loc[i * bs + d] += vecteurCondense[static_cast<std::size_t>(i)];
  }
}

// Needs set_parametres first, as element is dereferenced; the result is added to whatever b_loc
// already holds.
int SolveurMixteLC::calcul_b_loc_neumann()
{
  if (surFace) return 0;  // no opposite vertex: no outward side to tell
  TermesFace::ajoutePressionImposee(*element, conditions, d, d + 1, *regleFace, phiFace.data(), false, b_loc);
  return 0;
}

void SolveurMixteLC::calculChargeFace()
{
  if (surFace) return;
  TermesFace::ajouteTraction(*element, conditions, d, d + 1, *regleFace, phiFace.data(), b_loc);
}

// The static local makes the prototype on the first call only; later calls change nothing, and it
// is kept until the program ends.
void enregistreSolveurMixteLC()
{
  static SolveurMixteLC* prototype = new SolveurMixteLC(exemplaire);
  (void)prototype;
}
