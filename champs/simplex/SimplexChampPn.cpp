/*
 * Evaluates, differentiates and integrates piecewise-quadratic value sets on a segment, triangle
 * or tetrahedron. A single table of multi-indices drives it: each basis function is a product of
 * one-dimensional factors chosen by a node's multi-index, and the same indices halved give the
 * node's barycentric coordinates. Derivatives go through derivee, which sums basis derivatives at
 * the nodes of the result and maps them to physical axes with the Simplex's inverse Jacobian.
 * Gradient stacks these derivatives, and the strain, antisymmetric part and strain norm are then
 * formed from the gradient, while divergence calls derivee directly. The instantiations and
 * prototypes at the end share one member list, so both cover the same classes in the same order.
 */
#include "champs/simplex/SimplexChampPn.h"

#include "champs/simplex/SimplexChampP0.h"
#include "maillage/Combinatoire.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

namespace {

// f_alpha(t) = prod over m < alpha of (K t - m) / (alpha - m).
double facteur(int K, int alpha, double t)
{
  // The empty product for alpha = 0 is 1, so a vertex the node does not touch leaves the basis
  // function unchanged. With K = 2, alpha = 1 gives 2t and alpha = 2 gives t(2t - 1).
  double f = 1.0;
  for (int m = 0; m < alpha; ++m) f *= (K * t - m) / (alpha - m);
  return f;
}

// Its derivative in t.
double facteurDerive(int K, int alpha, double t)
{
  // Product rule: term p differentiates factor p, which leaves K / (alpha - p), and keeps the
  // other factors. With K = 2 and alpha = 2 the terms are 2t - 1 and 2t, so the sum is 4t - 1;
  // alpha = 0 gives 0.
  double s = 0.0;
  for (int p = 0; p < alpha; ++p) {
    double f = static_cast<double>(K) / (alpha - p);
    for (int m = 0; m < alpha; ++m)
      if (m != p) f *= (K * t - m) / (alpha - m);
    s += f;
  }
  return s;
}

// Fills rows of multi-indices of sum `reste` over `longueur` entries, in
// decreasing lexicographic order, from row `ligne`; returns the next row.
int enumereIndices(int* table, int M, int ligne, int position, int reste, int* courant)
{
  // The last entry has no freedom: it takes what is left, which keeps the row's sum equal to the
  // initial total.
  if (position == M - 1) {
    courant[position] = reste;
    for (int i = 0; i < M; ++i) table[ligne * M + i] = courant[i];
    return ligne + 1;
  }
  // Going from large to small gives the decreasing order. For M = 3 and a sum of 2 the rows are
  // 200, 110, 101, 020, 011, 002. Node numbering depends on this order.
  for (int a = reste; a >= 0; --a) {
    courant[position] = a;
    ligne = enumereIndices(table, M, ligne, position + 1, reste - a, courant);
  }
  return ligne;
}

}  // namespace

// Each row is the successor of the previous one, so the rows come out sorted without recursion.
// The caller releases the array with delete[].
int* enumereSousEnsembles(int n, int k)
{
  const int lignes = coefBinomial(n, k);
  int* table = new int[static_cast<std::size_t>(lignes) * (k > 0 ? k : 1)];
  // There are no entries to write here, but the caller still receives an array to release.
  if (k <= 0 || k > n) return table;
  int* ligne = table;
  for (int i = 0; i < k; ++i) ligne[i] = i;
  for (int r = 1; r < lignes; ++r) {
    int* suivante = table + r * k;
    for (int i = 0; i < k; ++i) suivante[i] = ligne[i];
    // Finds the rightmost entry below its maximum n - k + i. The search stops before i goes
    // negative because the row being advanced is never the last one. For n = 4, k = 2, row 0 3 has
    // its second entry at the maximum 3, so the first is raised and the next row is 1 2.
    int i = k - 1;
    while (suivante[i] == n - k + i) --i;
    ++suivante[i];
    for (int j = i + 1; j < k; ++j) suivante[j] = suivante[j - 1] + 1;
    ligne = suivante;
  }
  return table;
}

template <int N, int M, int K>
const typename SimplexChampPn<N, M, K>::Tables& SimplexChampPn<N, M, K>::tables()
{
  // Built on the first call and shared by all objects of the class. The prototype's constructor
  // makes that first call.
  static const Tables t = [] {
    Tables r{};
    // Number of nodes strictly inside a face of dimension d. For K = 2 this is 1 per vertex, 1 per
    // edge and 0 for triangles and the tetrahedron.
    for (int d = 0; d < M; ++d) r.parDimension[d] = d <= K - 1 ? coefBinomial(K - 1, d) : 0;
    int courant[M];
    enumereIndices(r.indices.data(), M, 0, 0, K, courant);
    // The divisor is the degree K = 2, so each row sums to 1: multi-index 1 1 0 becomes 0.5 0.5 0,
    // the midpoint of the first edge.
    for (int k = 0; k < nbNoeudsClasse * M; ++k) r.coordonnees[k] = r.indices[k] / 2.0;
    return r;
  }();
  return t;
}

// The destination must have room for N x nbNoeudsClasse doubles, 30 for N = 3 on a tetrahedron.
// Nothing is allocated, and the same pointer is returned.
template <int N, int M, int K>
double* SimplexChampPn<N, M, K>::copieValeurs(double* destination) const
{
  for (int k = 0; k < N * nbNoeudsClasse; ++k) destination[k] = valeurs[k];
  return destination;
}

template <int N, int M, int K>
double* SimplexChampPn<N, M, K>::copieValeursPlusUn(double* destination) const
{
  for (int k = 0; k < N * nbNoeudsClasse; ++k) destination[k] = valeurs[k] + 1.0;
  return destination;
}

template <int N, int M, int K>
SimplexChampDefaut* SimplexChampPn<N, M, K>::versP1(int n, int m) const
{
  // A one-component set may be widened to any n, its value being repeated in each component. A set
  // with more components can only be cut to its first n.
  if (m != M || (N > 1 && n > N)) {
    messageNonImplemente();
    return nullptr;
  }
  // The result keeps degree K, hence the same nodes, and values are copied node for node without
  // interpolation.
  SimplexChampDefaut* r = creeSimplexChamp(K, n, m);
  if (r == nullptr) return nullptr;
  for (int j = 0; j < nbNoeudsClasse; ++j) {
    const double* source = getValeursNoeud(j);
    double* cible = r->getValeursNoeud(j);
    for (int c = 0; c < n; ++c) cible[c] = source[N == 1 ? 0 : c];
  }
  return r;
}

// Works on the values of source, not on this object's own, which supplies just N and the node
// count. The source must therefore have at least N components at each of nbNoeudsClasse nodes, and
// a caller's result at least as many nodes.
template <int N, int M, int K>
SimplexChampDefaut* SimplexChampPn<N, M, K>::normeNoeuds(const SimplexChampDefaut* source,
                                                         SimplexChampDefaut* resultat) const
{
  if (resultat == nullptr) resultat = creeSimplexChamp(K, 1, M);
  for (int i = 0; i < nbNoeudsClasse; ++i) {
    const double* v = source->getValeursNoeud(i);
    double s = 0.0;
    for (int c = 0; c < N; ++c) s += v[c] * v[c];
    // The sum of squares is halved before the root: components 3 and 4 give sqrt(12.5), not 5.
    resultat->getValeursNoeud(i)[0] = std::sqrt(0.5 * s);
  }
  return resultat;
}

template <int N, int M, int K>
double SimplexChampPn<N, M, K>::fonctionBase(int noeud, const double* lambda) const
{
  if (noeud < 0 || noeud >= nbNoeudsClasse) {
    messageNonImplemente();
    return 0.0;
  }
  const int* alpha = getIndicesNoeuds() + noeud * M;
  double f = 1.0;
  // A node's function is 1 at that node and 0 at the others. For index 1 1 0 the product is 2 l_0
  // x 2 l_1 x 1, which is 1 at the midpoint, where both coordinates are 0.5.
  for (int i = 0; i < M; ++i) f *= facteur(K, alpha[i], lambda[i]);
  return f;
}

// d phi / d l_(axe + 1) - d phi / d l_0, l_0 = 1 - sum of the reference coordinates.
template <int N, int M, int K>
double SimplexChampPn<N, M, K>::deriveeFonctionBase(int noeud, const double* lambda, int axe) const
{
  if (noeud < 0 || noeud >= nbNoeudsClasse || axe < 0 || axe > M - 2) {
    messageNonImplemente();
    return 0.0;
  }
  const int* alpha = getIndicesNoeuds() + noeud * M;
  const int j = axe + 1;
  // Factors that do not vary along this axis. Entries 0 and j are left out because moving along
  // the axis raises l_j and lowers l_0 by the same amount.
  double reste = 1.0;
  for (int i = 1; i < M; ++i)
    if (i != j) reste *= facteur(K, alpha[i], lambda[i]);
  // For the midpoint node of a segment this is 4 (l_0 - l_1): 4 at the first vertex, 0 at the
  // middle and -4 at the second vertex.
  return reste * (facteur(K, alpha[0], lambda[0]) * facteurDerive(K, alpha[j], lambda[j]) -
                  facteurDerive(K, alpha[0], lambda[0]) * facteur(K, alpha[j], lambda[j]));
}

template <int N, int M, int K>
double* SimplexChampPn<N, M, K>::combinaison(const double* lambda, double* sortie) const
{
  // An array allocated here belongs to the caller.
  if (sortie == nullptr) sortie = new double[N];
  // The output is cleared before lambda is read, so the two arrays must not overlap.
  for (int c = 0; c < N; ++c) sortie[c] = 0.0;
  for (int j = 0; j < nbNoeudsClasse; ++j) {
    const double phi = fonctionBase(j, lambda);
    const double* u = getValeursNoeud(j);
    for (int c = 0; c < N; ++c) sortie[c] += phi * u[c];
  }
  return sortie;
}

template <int N, int M, int K>
SimplexChampDefaut* SimplexChampPn<N, M, K>::valeurAuPoint(Simplex*, const double* lambda) const
{
  auto* r = new SimplexChampP0<N, 1>();
  combinaison(lambda, r->getValeursNoeud(0));
  return r;
}

template <int N, int M, int K>
bool SimplexChampPn<N, M, K>::surElement(const Simplex* simplex) const
{
  // The derivative loops read M - 1 rows of the inverse Jacobian, so the element must have at
  // least that dimension. The null test has to come first.
  if (simplex != nullptr && M - 1 <= simplex->getDimension()) return true;
  messageNonImplemente();
  return false;
}

template <int N, int M, int K>
bool SimplexChampPn<N, M, K>::resultatAccepte(const SimplexChampDefaut* resultat, int composantes) const
{
  const int noeuds = resultat->getNbNoeuds();
  // Callers step through the result with its own node count, so a different layout is refused
  // before anything is written.
  if (resultat->getNbComposantes() >= composantes && (noeuds == M || noeuds == nbNoeudsClasse)) return true;
  messageNonImplemente();
  return false;
}

// Result node i: sum over the reference axes j of
// (sum_k dphi_k/dxi_j (node i) u_k) dxi_j/dx_axe.
template <int N, int M, int K>
SimplexChampDefaut* SimplexChampPn<N, M, K>::derivee(Simplex* simplex, int axe, SimplexChampDefaut* resultat) const
{
  if (!surElement(simplex)) return nullptr;
  if (axe < 0 || axe >= simplex->getDimension()) {
    messageNonImplemente();
    return nullptr;
  }
  const double* coordonnees = nullptr;
  if (resultat != nullptr) {
    if (!resultatAccepte(resultat, N)) return nullptr;
    // The evaluation points come from the result itself, which lets one loop serve both vertex
    // sets and degree-two sets.
    coordonnees = resultat->getCoordonneesNoeuds();  // the default message when the set has none
    if (coordonnees == nullptr) return nullptr;
  } else {
    resultat = creeSimplexChamp(1, N, M);
    coordonnees = resultat->getCoordonneesNoeuds();
  }
  // Must precede the calls to getLigneGradient below, which read the rows computed here.
  simplex->calculJacobienInverse();
  const int noeuds = resultat->getNbNoeuds();
  for (int i = 0; i < noeuds; ++i) {
    const double* lambda = coordonnees + i * M;
    double* r = resultat->getValeursNoeud(i);
    for (int c = 0; c < N; ++c) r[c] = 0.0;
    for (int j = 0; j < M - 1; ++j) {
      double g[N];
      for (int c = 0; c < N; ++c) g[c] = 0.0;
      for (int k = 0; k < nbNoeudsClasse; ++k) {
        const double w = deriveeFonctionBase(k, lambda, j);
        const double* u = getValeursNoeud(k);
        for (int c = 0; c < N; ++c) g[c] += w * u[c];
      }
      // Chain rule: the slope along reference axis j is weighted by the change of that coordinate
      // along the physical axis.
      const double jac = simplex->getLigneGradient(j)[axe];
      for (int c = 0; c < N; ++c) r[c] += g[c] * jac;
    }
  }
  return resultat;
}

template <int N, int M, int K>
SimplexChampDefaut* SimplexChampPn<N, M, K>::gradient(Simplex* simplex, SimplexChampDefaut* resultat,
                                                      SimplexChampDefaut* travail) const
{
  if (!surElement(simplex)) return nullptr;
  const int d = simplex->getDimension();
  if (resultat != nullptr && !resultatAccepte(resultat, N * d)) return nullptr;
  // The work set receives the derivatives at the result's nodes.
  if (travail != nullptr) {
    if (!resultatAccepte(travail, N) || travail->getCoordonneesNoeuds() == nullptr) return nullptr;
    // Derivatives are copied node by node, so the work set must have as many nodes as the result,
    // or M when a vertex result is about to be created.
    if (travail->getNbNoeuds() != (resultat != nullptr ? resultat->getNbNoeuds() : M)) {
      messageNonImplemente();
      return nullptr;
    }
  }
  if (resultat == nullptr) resultat = creeSimplexChamp(1, N * d, M);
  if (resultat == nullptr) return nullptr;
  const int noeuds = resultat->getNbNoeuds();
  // Releases a work set created here; a caller's work set is never put in it.
  std::unique_ptr<SimplexChampDefaut> propre;
  if (travail == nullptr) {
    propre.reset(creeSimplexChamp(noeuds == M ? 1 : K, N, M));
    travail = propre.get();
  }
  for (int a = 0; a < d; ++a) {
    // The return value is not needed for a caller's work set, since the checks above already cover
    // derivee's refusals. The set is overwritten for each axis and ends up holding the last
    // derivative.
    derivee(simplex, a, travail);
    for (int k = 0; k < noeuds; ++k) {
      const double* w = travail->getValeursNoeud(k);
      double* g = resultat->getValeursNoeud(k);
      // Components vary slowest. With d = 3, the derivative of component 1 along axis 2 goes to
      // entry 5.
      for (int c = 0; c < N; ++c) g[c * d + a] = w[c];
    }
  }
  return resultat;
}

// Value j at each vertex: sum over the reference axes i of du_(j q + i)/dx_i.
template <int N, int M, int K>
SimplexChampDefaut* SimplexChampPn<N, M, K>::divergence(Simplex* simplex, SimplexChampDefaut* resultat) const
{
  if (!surElement(simplex)) return nullptr;
  // Number of rows to contract: a 3-component vector in dimension 3 gives q = 1, and a 9-component
  // tensor gives q = 3, one value per row.
  const int q = N / simplex->getDimension();
  if (q > simplex->getDimension() || (resultat != nullptr && (resultat->getNbComposantes() < q ||
                                                              resultat->getNbNoeuds() != M))) {
    messageNonImplemente();
    return nullptr;
  }
  if (resultat == nullptr) resultat = creeSimplexChamp(1, q, M);
  if (resultat == nullptr) return nullptr;
  // Cleared first because the contributions of the axes are accumulated, and a caller's result may
  // hold old values.
  for (int k = 0; k < M; ++k)
    for (int j = 0; j < q; ++j) resultat->getValeursNoeud(k)[j] = 0.0;
  for (int i = 0; i < M - 1; ++i) {
    // A fresh vertex set for each axis, freed at the end of the turn.
    std::unique_ptr<SimplexChampDefaut> p(derivee(simplex, i, nullptr));
    for (int k = 0; k < M; ++k)
      for (int j = 0; j < q; ++j) resultat->getValeursNoeud(k)[j] += p->getValeursNoeud(k)[j * q + i];
  }
  return resultat;
}

template <int N, int M, int K>
SimplexChampDefaut* SimplexChampPn<N, M, K>::partieGradient(Simplex* simplex, SimplexChampDefaut* resultat,
                                                            double signe) const
{
  if (!surElement(simplex)) return nullptr;
  const int d = simplex->getDimension();
  // The gradient below is always built at the M vertices, so a result with more nodes would read
  // past it.
  if (N > d || (resultat != nullptr && (resultat->getNbComposantes() < d * N || resultat->getNbNoeuds() > M))) {
    messageNonImplemente();
    return nullptr;
  }
  std::unique_ptr<SimplexChampDefaut> g(gradient(simplex, nullptr, nullptr));
  if (g == nullptr) return nullptr;
  if (resultat == nullptr) resultat = creeSimplexChamp(1, d * N, M);
  if (resultat == nullptr) return nullptr;
  const int noeuds = resultat->getNbNoeuds();
  for (int i = 0; i < noeuds; ++i) {
    const double* G = g->getValeursNoeud(i);
    double* r = resultat->getValeursNoeud(i);
    // Combines each entry with its transpose. With N = d = 2 and a gradient of 1 2 4 3, signe +1
    // gives 1 3 3 3 and signe -1 gives 0 -1 1 0.
    for (int j = 0; j < d; ++j)
      for (int k = 0; k < N; ++k) r[j * N + k] = 0.5 * (G[j * N + k] + signe * G[k * N + j]);
  }
  return resultat;
}

template <int N, int M, int K>
SimplexChampDefaut* SimplexChampPn<N, M, K>::epsilon(Simplex* simplex, SimplexChampDefaut* resultat) const
{
  return partieGradient(simplex, resultat, 1.0);
}

template <int N, int M, int K>
SimplexChampDefaut* SimplexChampPn<N, M, K>::partieAntisymetrique(Simplex* simplex,
                                                                  SimplexChampDefaut* resultat) const
{
  return partieGradient(simplex, resultat, -1.0);
}

template <int N, int M, int K>
SimplexChampDefaut* SimplexChampPn<N, M, K>::normeEpsilon(Simplex* simplex, SimplexChampDefaut* resultat,
                                                          SimplexChampDefaut* tamponGradient,
                                                          SimplexChampDefaut* travail) const
{
  if (!surElement(simplex)) return nullptr;
  const int d = simplex->getDimension();
  if (N > d) {
    messageNonImplemente();
    return nullptr;
  }
  SimplexChampDefaut* g = gradient(simplex, tamponGradient, travail);
  if (g == nullptr) return nullptr;
  // Takes ownership only if gradient created the set. A caller's buffer stays the caller's and
  // keeps the gradient on return.
  std::unique_ptr<SimplexChampDefaut> propre(g != tamponGradient ? g : nullptr);
  // Each result node reads the gradient node of the same number, so the gradient needs at least as
  // many nodes.
  if (resultat != nullptr && resultat->getNbNoeuds() > g->getNbNoeuds()) {
    messageNonImplemente();
    return nullptr;
  }
  if (resultat == nullptr) resultat = creeSimplexChamp(1, 1, M);
  const int noeuds = resultat->getNbNoeuds();
  for (int i = 0; i < noeuds; ++i) {
    const double* G = g->getValeursNoeud(i);
    double s = 0.0;
    // Off-diagonal terms enter twice, once for each order of the indices. A gradient of 1 2 4 3
    // gives 1 + 9 + 9 + 9 = 28, hence sqrt(28).
    for (int j = 0; j < d; ++j)
      for (int k = 0; k < N; ++k) {
        const double e = 0.5 * (G[j * N + k] + G[k * N + j]);
        s += e * e;
      }
    resultat->getValeursNoeud(i)[0] = std::sqrt(s);
  }
  return resultat;
}

// Over the reference element of measure 1, a vertex basis function
// integrates to 2 I2 - I1 and an edge one to 4 I11, with
// I1 = 1 / M, I2 = 2 (M - 1)! / (M + 1)!, I11 = (M - 1)! / (M + 1)!.
template <int N, int M, int K>
SimplexChampDefaut* SimplexChampPn<N, M, K>::integrale(Simplex* simplex, SimplexChampDefaut* resultat) const
{
  if (resultat == nullptr) resultat = new SimplexChampP0<1, 1>();
  // The weights add up to 1, so a constant field integrates to its value times the measure. On a
  // triangle a vertex weighs 0 and an edge 1/3; on a tetrahedron -1/20 and 1/5, and 4 x (-1/20) +
  // 6 x 1/5 = 1.
  const double i11 = 1.0 / (M * (M + 1));
  const double poidsSommet = 2.0 * 2.0 * i11 - 1.0 / M;
  const double poidsArete = 4.0 * i11;
  const double mesure = simplex->calculMesure(nullptr);
  const int* indices = getIndicesNoeuds();
  double somme[N];
  for (int c = 0; c < N; ++c) somme[c] = 0.0;
  for (int k = 0; k < nbNoeudsClasse; ++k) {
    bool sommet = false;
    // A node is a vertex exactly when one entry of its multi-index holds the whole sum K.
    for (int i = 0; i < M; ++i) sommet = sommet || indices[k * M + i] == K;
    const double w = sommet ? poidsSommet : poidsArete;
    for (int c = 0; c < N; ++c) somme[c] += w * getValeursNoeud(k)[c];
  }
  double* r = resultat->getValeursNoeud(0);
  const int n = resultat->getNbComposantes();
  // Limited by both counts: a one-component result receives the first component's integral, and
  // entries beyond N keep their previous content.
  for (int i = 0; i < n && i < N; ++i) r[i] = mesure * somme[i];
  return resultat;
}

template <int N, int M, int K>
SimplexChampDefaut* SimplexChampPn<N, M, K>::operation(Simplex* simplex, const char* nom) const
{
  // Names must match exactly. The result is newly created, or null when the operation refuses the
  // request.
  if (std::strcmp(nom, "grad") == 0) return gradient(simplex, nullptr, nullptr);
  if (std::strcmp(nom, "div") == 0) return divergence(simplex, nullptr);
  if (std::strcmp(nom, "epsilon") == 0) return epsilon(simplex, nullptr);
  std::printf("Operation sur SimplexChamp non implemente \n");
  return nullptr;
}

template <int N, int M, int K>
void SimplexChampPn<N, M, K>::afficher(std::ostream& flux) const
{
  flux << "SimplexChampPn<" << N << "," << M << "," << K << ">: " << std::endl;
  for (int k = 0; k < N * nbNoeudsClasse; ++k) flux << valeurs[k] << " ";
  flux << std::endl;
}

template <int N, int M, int K>
void SimplexChampPn<N, M, K>::lire(std::istream& flux)
{
  for (int k = 0; k < N * nbNoeudsClasse; ++k) flux >> valeurs[k];
  // One test after the loop is enough, because a failed stream stays failed through the later
  // extractions.
  if (flux.fail())
    ErreurFatale("Erreur : lecture des valeurs de SimplexChampPn<%d,%d,%d> impossible\n", N, M, K);
}

template <int N, int M, int K>
SimplexChampDefaut* SimplexChampPn<N, M, K>::creeSiCle(int a, int b, int c) const
{
  // The arguments are degree, components and vertices: 2, 3, 4 gives 2 + 300 + 40 = 342, the key
  // of the class with N = 3, M = 4.
  return a + 100 * b + 10 * c == cle ? new SimplexChampPn<N, M, K>() : nullptr;
}

// The members, in registration order.
#define NUV_MEMBRES_PN(X)                                                                                  \
  X(1, 2) X(1, 3) X(1, 4) X(2, 3) X(3, 3) X(3, 4) X(4, 3) X(4, 4) X(5, 4) X(6, 4) X(9, 4) X(36, 4) X(81, 4) \
  X(24, 4) X(576, 4)

// The method bodies are in this source file, so other sources can link only to the pairs
// instantiated here. A new member must be added to the list above.
#define NUV_INSTANCIE_PN(n, m) template class SimplexChampPn<n, m, 2>;
NUV_MEMBRES_PN(NUV_INSTANCIE_PN)

namespace {

template <int N, int M>
void enregistrePn()
{
  // Being a function-local static, each prototype is built on the first call and not again on
  // later ones.
  static SimplexChampPn<N, M, 2> prototype{Exemplaire{}};
}

}  // namespace

void enregistreSimplexChampPn()
{
#define NUV_ENREGISTRE_PN(n, m) enregistrePn<n, m>();
  // The expansion runs left to right, so the order of the list is the registration order.
  NUV_MEMBRES_PN(NUV_ENREGISTRE_PN)
}
