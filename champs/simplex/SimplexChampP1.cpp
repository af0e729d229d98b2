/*
 * Evaluates, differentiates and integrates a field that is linear between M vertices, from N
 * values stored vertex after vertex. derivee combines nodal differences with the gradient rows of
 * the Simplex; gradient calls it once per axis, and partieGradient and normeEpsilon work on that
 * gradient, while divergenceVecteur reads the rows itself. surElement must accept the element
 * before the rows are read. First derivatives are constant over the element, so new results for
 * them are degree 0 sets, which pass to the caller.
 */
#include "champs/simplex/SimplexChampP1.h"

#include "champs/simplex/SimplexChampP0.h"
#include "maillage/Simplex.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

// Identity matrix whose row j holds the weights of vertex j: for M = 3 the ones fall at 0, 4 and
// 8. It is built on the first call and lasts until the program ends, so the pointer must not be
// freed.
template <int N, int M>
const double* SimplexChampP1<N, M>::tableCoordonnees()
{
  static const std::array<double, M * M> table = [] {
    std::array<double, M * M> t{};
    for (int j = 0; j < M; ++j) t[j * (M + 1)] = 1.0;
    return t;
  }();
  return table.data();
}

template <int N, int M>
double* SimplexChampP1<N, M>::copieValeurs(double* destination) const
{
  for (int k = 0; k < N * M; ++k) destination[k] = valeurs[k];
  return destination;
}

template <int N, int M>
double* SimplexChampP1<N, M>::copieValeursPlusUn(double* destination) const
{
  for (int k = 0; k < N * M; ++k) destination[k] = valeurs[k] + 1.0;
  return destination;
}

// A scalar is spread over the n components of each vertex; otherwise the
// first n components are copied. Beyond the set's own vertices or components
// there is nothing to copy: null.
template <int N, int M>
SimplexChampDefaut* SimplexChampP1<N, M>::versP1(int n, int m) const
{
  if (m > M || (N > 1 && n > N)) {
    messageNonImplemente();
    return nullptr;
  }
  SimplexChampDefaut* r = creeSimplexChamp(1, n, m);
  if (r == nullptr) return nullptr;
  for (int j = 0; j < m; ++j) {
    const double* source = getValeursNoeud(j);
    double* cible = r->getValeursNoeud(j);
    // Vertices from m on are dropped: a <3,4> set asked for (2, 3) gives the first two components
    // of vertices 0 to 2.
    for (int c = 0; c < n; ++c) cible[c] = source[N == 1 ? 0 : c];
  }
  return r;
}

// One scalar per vertex: sqrt(0.5 x sum of squares), read from the source
// with this class's N and M.
template <int N, int M>
SimplexChampDefaut* SimplexChampP1<N, M>::normeNoeuds(const SimplexChampDefaut* source,
                                                      SimplexChampDefaut* resultat) const
{
  if (resultat == nullptr) resultat = creeSimplexChamp(1, 1, M);
  for (int i = 0; i < M; ++i) {
    const double* v = source->getValeursNoeud(i);
    double s = 0.0;
    // The source needs at least M nodes of N values; this set's own values are not read.
    for (int c = 0; c < N; ++c) s += v[c] * v[c];
    resultat->getValeursNoeud(i)[0] = std::sqrt(0.5 * s);
  }
  return resultat;
}

// M vertices need M - 1 gradient rows, so a three-vertex set works in 2 or 3 dimensions and a
// four-vertex one is refused in 2.
template <int N, int M>
bool SimplexChampP1<N, M>::surElement(const Simplex* simplex)
{
  if (simplex != nullptr && M - 1 <= simplex->getDimension()) return true;
  messageNonImplemente();
  return false;
}

namespace {

// A new element-constant set of n values from the factory, or the caller's.
SimplexChampDefaut* resultatOu(SimplexChampDefaut* resultat, int n)
{
  return resultat != nullptr ? resultat : creeSimplexChamp(0, n, 1);
}

}  // namespace

// du_c/dx_a = sum over k >= 1 of (v_k[c] - v_0[c]) dl_k/dx_a.
template <int N, int M>
SimplexChampDefaut* SimplexChampP1<N, M>::derivee(Simplex* simplex, int axe, SimplexChampDefaut* resultat) const
{
  if (!surElement(simplex)) return nullptr;
  if (axe < 0 || axe >= simplex->getDimension()) {
    messageNonImplemente();
    return nullptr;
  }
  resultat = resultatOu(resultat, N);
  if (resultat == nullptr) return nullptr;
  // Has to stay ahead of the getLigneGradient calls below.
  simplex->calculJacobienInverse();
  double* r = resultat->getValeursNoeud(0);
  // Cleared because the loop accumulates and a caller's set may hold old values. The nodal values
  // are read afterwards, so the result must be another set than this one.
  for (int c = 0; c < N; ++c) r[c] = 0.0;
  const double* v0 = getValeursNoeud(0);
  for (int k = 1; k < M; ++k) {
    const double* vk = getValeursNoeud(k);
    // Vertex 0 has no row: l_0 is one minus the others, which turns its share into the -v_0 of
    // each difference. Nodal values 1, 3, 4 with rows 0.5 and 2 give 2 x 0.5 + 3 x 2 = 7.
    const double ligne = simplex->getLigneGradient(k - 1)[axe];
    for (int c = 0; c < N; ++c) r[c] += (vk[c] - v0[c]) * ligne;
  }
  return resultat;
}

template <int N, int M>
SimplexChampDefaut* SimplexChampP1<N, M>::gradient(Simplex* simplex, SimplexChampDefaut* resultat,
                                                   SimplexChampDefaut* travail) const
{
  if (!surElement(simplex)) return nullptr;
  const int d = simplex->getDimension();
  resultat = resultatOu(resultat, N * d);
  if (resultat == nullptr) return nullptr;
  // Frees the scratch set on return when it was made here. A caller's travail stays the caller's
  // and ends up holding the derivative along the last axis.
  std::unique_ptr<SimplexChampDefaut> propre;
  if (travail == nullptr) {
    propre.reset(creeSimplexChamp(0, N, 1));
    travail = propre.get();
  }
  double* g = resultat->getValeursNoeud(0);
  for (int a = 0; a < d; ++a) {
    derivee(simplex, a, travail);
    const double* w = travail->getValeursNoeud(0);
    // Each component has a run of d derivatives: with d = 2, du_1/dx_0 lands at 2. A caller's
    // travail needs N values and its resultat N d.
    for (int c = 0; c < N; ++c) g[a + c * d] = w[c];
  }
  return resultat;
}

template <int N, int M>
SimplexChampDefaut* SimplexChampP1<N, M>::divergence(Simplex* simplex, SimplexChampDefaut* resultat) const
{
  if (!surElement(simplex)) return nullptr;
  // Number of divergences: 1 for a vector with N = d, d for a d x d tensor.
  const int q = N / simplex->getDimension();
  if (q > simplex->getDimension()) {
    messageNonImplemente();
    return nullptr;
  }
  resultat = resultatOu(resultat, q);
  if (resultat == nullptr) return nullptr;
  double* r = resultat->getValeursNoeud(0);
  for (int j = 0; j < q; ++j) r[j] = 0.0;
  for (int a = 0; a < M - 1; ++a) {
    std::unique_ptr<SimplexChampDefaut> derivees(derivee(simplex, a, nullptr));
    const double* da = derivees->getValeursNoeud(0);
    // With N = 4 and d = 2, entry 1 adds component 2 derived along axis 0 and component 3 derived
    // along axis 1, the divergence of the tensor's second row.
    for (int j = 0; j < q; ++j) r[j] += da[a + q * j];
  }
  return resultat;
}

// Every entry receives the full divergence sum; N = d.
template <int N, int M>
SimplexChampDefaut* SimplexChampP1<N, M>::divergenceVecteur(Simplex* simplex, SimplexChampDefaut* resultat) const
{
  if (!surElement(simplex)) return nullptr;
  if (N > simplex->getDimension()) {
    messageNonImplemente();
    return nullptr;
  }
  const int q = N / simplex->getDimension();
  simplex->calculJacobienInverse();
  resultat = resultatOu(resultat, q);
  if (resultat == nullptr) return nullptr;
  double* r = resultat->getValeursNoeud(0);
  const double* v0 = getValeursNoeud(0);
  for (int i = 0; i < q; ++i) {
    r[i] = 0.0;
    // Pairs component c with axis c: c = 1 and k = 2 add (v_2[1] - v_0[1]) dl_2/dx_1. No set per
    // axis is allocated, unlike in divergence.
    for (int c = 0; c < N; ++c)
      for (int k = 1; k < M; ++k) r[i] += (getValeursNoeud(k)[c] - v0[c]) * simplex->getLigneGradient(k - 1)[c];
  }
  return resultat;
}

// signe selects the symmetric part (1) for epsilon or the antisymmetric part (-1) for
// partieAntisymetrique. The gradient gets a set of its own, freed on return, because each entry of
// r needs two entries of G.
template <int N, int M>
SimplexChampDefaut* SimplexChampP1<N, M>::partieGradient(Simplex* simplex, SimplexChampDefaut* resultat,
                                                         double signe) const
{
  if (!surElement(simplex)) return nullptr;
  if (N > simplex->getDimension()) {
    messageNonImplemente();
    return nullptr;
  }
  const int d = simplex->getDimension();
  std::unique_ptr<SimplexChampDefaut> g(gradient(simplex, nullptr, nullptr));
  if (g == nullptr) return nullptr;
  resultat = resultatOu(resultat, N * d);
  if (resultat == nullptr) return nullptr;
  const double* G = g->getValeursNoeud(0);
  double* r = resultat->getValeursNoeud(0);
  // For N = d = 2 and G = (1, 2, 4, 3), signe 1 gives (1, 3, 3, 3) and signe -1 gives (0, -1, 1,
  // 0).
  for (int a = 0; a < d; ++a)
    for (int c = 0; c < N; ++c) r[a * N + c] = 0.5 * (G[a * N + c] + signe * G[c * N + a]);
  return resultat;
}

template <int N, int M>
SimplexChampDefaut* SimplexChampP1<N, M>::epsilon(Simplex* simplex, SimplexChampDefaut* resultat) const
{
  return partieGradient(simplex, resultat, 1.0);
}

template <int N, int M>
SimplexChampDefaut* SimplexChampP1<N, M>::partieAntisymetrique(Simplex* simplex, SimplexChampDefaut* resultat) const
{
  return partieGradient(simplex, resultat, -1.0);
}

template <int N, int M>
SimplexChampDefaut* SimplexChampP1<N, M>::normeEpsilon(Simplex* simplex, SimplexChampDefaut* resultat,
                                                       SimplexChampDefaut* tamponGradient,
                                                       SimplexChampDefaut* travail) const
{
  if (!surElement(simplex)) return nullptr;
  if (N > simplex->getDimension()) {
    messageNonImplemente();
    return nullptr;
  }
  const int d = simplex->getDimension();
  SimplexChampDefaut* g = gradient(simplex, tamponGradient, travail);
  if (g == nullptr) return nullptr;
  // Takes ownership only when gradient made the set; deleting the caller's tamponGradient would
  // leave the caller with a dangling pointer.
  std::unique_ptr<SimplexChampDefaut> propre(g != tamponGradient ? g : nullptr);
  resultat = resultatOu(resultat, 1);
  const double* G = g->getValeursNoeud(0);
  double s = 0.0;
  for (int a = 0; a < d; ++a)
    for (int c = 0; c < N; ++c) {
      // The sum is not halved, unlike in normeNoeuds: with d = 2, G = (1, 2, 4, 3) gives sqrt(1 +
      // 9 + 9 + 9), about 5.29.
      const double e = 0.5 * (G[a * N + c] + G[c * N + a]);
      s += e * e;
    }
  resultat->getValeursNoeud(0)[0] = std::sqrt(s);
  return resultat;
}

// The measure as the Simplex gives it (signed for tetrahedra).
template <int N, int M>
SimplexChampDefaut* SimplexChampP1<N, M>::integrale(Simplex* simplex, SimplexChampDefaut* resultat) const
{
  if (resultat == nullptr) resultat = new SimplexChampP0<1, 1>();
  const double mesure = simplex->calculMesure(nullptr);
  double moyenne[N];
  for (int c = 0; c < N; ++c) {
    double s = 0.0;
    for (int k = 0; k < M; ++k) s += getValeursNoeud(k)[c];
    // A linear function integrates exactly to the measure times the mean of its vertex values:
    // measure 0.5 and values 1, 2, 6 give 0.5 x 3 = 1.5.
    moyenne[c] = s / M;
  }
  double* r = resultat->getValeursNoeud(0);
  const int n = resultat->getNbComposantes();
  // A new result takes component 0 alone; a caller's set with more than N components keeps its old
  // values past N.
  for (int i = 0; i < n && i < N; ++i) r[i] = mesure * moyenne[i];
  return resultat;
}

// The name must match exactly and must not be null, as strcmp reads it. The result is a new set
// that the caller deletes, or null, so it has to be tested.
template <int N, int M>
SimplexChampDefaut* SimplexChampP1<N, M>::operation(Simplex* simplex, const char* nom) const
{
  if (std::strcmp(nom, "grad") == 0) return gradient(simplex, nullptr, nullptr);
  if (std::strcmp(nom, "div") == 0) return divergence(simplex, nullptr);
  if (std::strcmp(nom, "epsilon") == 0) return epsilon(simplex, nullptr);
  std::printf("Operation sur SimplexChamp non implemente \n");
  return nullptr;
}

// Weights 1 - sum of the reference coordinates for vertex 0, coordinate k - 1
// for vertex k; only the set's own vertices (and coordinates) are read.
template <int N, int M>
SimplexChampDefaut* SimplexChampP1<N, M>::valeurAuPoint(Simplex*, const double* point) const
{
  double poids[M];
  poids[0] = 1.0;
  for (int k = 1; k < M; ++k) {
    poids[k] = point[k - 1];
    poids[0] -= point[k - 1];
  }
  auto* r = new SimplexChampP0<N, 1>();
  // The output pointer is not null, so combinaison writes straight into the new set and allocates
  // nothing.
  combinaison(poids, r->getValeursNoeud(0));
  return r;
}

// The weights are used as given, without scaling to a sum of one. A null sortie yields an array
// from new[], which the caller releases with delete[].
template <int N, int M>
double* SimplexChampP1<N, M>::combinaison(const double* poids, double* sortie) const
{
  if (sortie == nullptr) sortie = new double[N];
  for (int c = 0; c < N; ++c) {
    double s = 0.0;
    for (int j = 0; j < M; ++j) s += poids[j] * valeurs[j * N + c];
    sortie[c] = s;
  }
  return sortie;
}

// Leaves out the last vertex: a <3,4> set combines vertices 0 to 2, and poids needs just M - 1
// entries. This agrees with combinaison where the last weight is zero, as on the face opposite
// that vertex.
template <int N, int M>
double* SimplexChampP1<N, M>::combinaisonPremiersNoeuds(const double* poids, double* sortie) const
{
  if (sortie == nullptr) sortie = new double[N];
  for (int c = 0; c < N; ++c) {
    double s = 0.0;
    for (int j = 0; j < M - 1; ++j) s += poids[j] * valeurs[j * N + c];
    sortie[c] = s;
  }
  return sortie;
}

template <int N, int M>
void SimplexChampP1<N, M>::afficher(std::ostream& flux) const
{
  flux << "SimplexChampP1<" << N << "," << M << ">: " << std::endl;
  for (int k = 0; k < N * M; ++k) flux << valeurs[k] << " ";
  flux << std::endl;
}

template <int N, int M>
void SimplexChampP1<N, M>::lire(std::istream& flux)
{
  for (int k = 0; k < N * M; ++k) flux >> valeurs[k];
  verifieLecture(flux, "SimplexChampP1", N, M);
}

// Only the sum is compared: (11, 3, 3) meets the key 341 of <3,4> too.
template <int N, int M>
SimplexChampDefaut* SimplexChampP1<N, M>::creeSiCle(int a, int b, int c) const
{
  return a + 100 * b + 10 * c == cle ? new SimplexChampP1<N, M>() : nullptr;
}

// The members, in registration order.
#define NUV_MEMBRES_P1(X)                                                                                   \
  X(1, 2) X(1, 3) X(1, 4) X(2, 3) X(3, 3) X(3, 4) X(4, 3) X(4, 4) X(5, 4) X(2, 4) X(5, 3) X(6, 3) X(7, 3)    \
  X(7, 4) X(8, 3) X(8, 4) X(9, 3) X(10, 3) X(10, 4) X(12, 3) X(12, 4) X(16, 3) X(20, 3) X(20, 4) X(24, 3)   \
  X(28, 3) X(28, 4) X(32, 3) X(32, 4) X(36, 3) X(40, 3) X(40, 4) X(44, 3) X(44, 4) X(48, 3) X(48, 4)        \
  X(6, 4) X(9, 4) X(16, 4) X(36, 4) X(81, 4) X(24, 4) X(576, 4)

// A pair has to be in the list to be both instantiated for other sources and registered at
// start-up.
#define NUV_INSTANCIE_P1(n, m) template class SimplexChampP1<n, m>;
NUV_MEMBRES_P1(NUV_INSTANCIE_P1)

namespace {

// The copy is built from the prototype, so the two declarations cannot be swapped. Both live until
// the program ends.
template <int N, int M>
void enregistreP1()
{
  static SimplexChampP1<N, M> prototype{Exemplaire{}};
  static SimplexChampP1<N, M> copie{prototype, CopiePrototype{}};
}

}  // namespace

void enregistreSimplexChampP1()
{
#define NUV_ENREGISTRE_P1(n, m) enregistreP1<n, m>();
  NUV_MEMBRES_P1(NUV_ENREGISTRE_P1)
}
