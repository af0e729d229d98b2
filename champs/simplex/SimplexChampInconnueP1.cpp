/*
 * Implements linear unknowns whose differential operations return basis-function coefficients and
 * leave the stored values unread. deriveeInconnue turns the gradient rows of the Simplex into one
 * coefficient per vertex; gradientInconnue gathers these axis by axis, and divergence,
 * epsilonInconnue, creeGradientInconnue and operation all end there. A set created here passes to
 * the caller, while a result set passed in is filled and returned. The start-up function builds a
 * prototype and its copy for each listed pair.
 */
#include "champs/simplex/SimplexChampInconnueP1.h"

#include "champs/simplex/SimplexChampInconnueP0.h"
#include "maillage/Simplex.h"

#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

template <int N, int M>
double* SimplexChampInconnueP1<N, M>::copieValeurs(double* destination) const
{
  for (int k = 0; k < N * M; ++k) destination[k] = valeurs[k];
  return destination;
}

template <int N, int M>
double* SimplexChampInconnueP1<N, M>::copieValeursPlusUn(double* destination) const
{
  for (int k = 0; k < N * M; ++k) destination[k] = valeurs[k] + 1.0;
  return destination;
}

template <int N, int M>
SimplexChampDefaut* SimplexChampInconnueP1<N, M>::versP1(int n, int m) const
{
  if (m > M || (N > 1 && n > N)) {
    messageNonImplemente();
    return nullptr;
  }
  SimplexChampDefaut* r = creeSimplexChampInconnue(n, m);
  if (r == nullptr) return nullptr;
  for (int j = 0; j < m; ++j) {
    const double* source = getValeursNoeud(j);
    double* cible = r->getValeursNoeud(j);
    // With N = 1 the node's single value fills all n components; otherwise component i is copied
    // as it is, which is why n may not exceed N above.
    for (int i = 0; i < n; ++i) cible[i] = source[N == 1 ? 0 : i];
  }
  return r;
}

template <int N, int M>
SimplexChampDefaut* SimplexChampInconnueP1<N, M>::divergence(Simplex* simplex, SimplexChampDefaut* resultat) const
{
  return gradientInconnue(simplex, resultat);
}

// For M = 3 and the point (0.2, 0.3) the weights are 0.5, 0.2 and 0.3; they sum to one because
// poids[0] starts at 1 and loses each coordinate.
template <int N, int M>
SimplexChampDefaut* SimplexChampInconnueP1<N, M>::valeurAuPoint(Simplex*, const double* point) const
{
  auto* r = new SimplexChampInconnueP1<N, M>();
  double poids[M];
  poids[0] = 1.0;
  for (int k = 1; k < M; ++k) {
    poids[k] = point[k - 1];
    poids[0] -= point[k - 1];
  }
  for (int k = 0; k < M; ++k) {
    double* noeud = r->getValeursNoeud(k);
    for (int i = 0; i < N; ++i) noeud[i] = poids[k];
  }
  return r;
}

template <int N, int M>
SimplexChampDefaut* SimplexChampInconnueP1<N, M>::operation(Simplex* simplex, const char* nom) const
{
  if (std::strcmp(nom, "grad") == 0) return gradientInconnue(simplex, nullptr);
  if (std::strcmp(nom, "div") == 0) return divergence(simplex, nullptr);
  if (std::strcmp(nom, "epsilon") == 0) return epsilonInconnue(simplex);
  std::printf("Operation sur SimplexChamp non implemente \n");
  return nullptr;
}

template <int N, int M>
void SimplexChampInconnueP1<N, M>::afficher(std::ostream& flux) const
{
  flux << "SimplexChampInconnueP1<" << N << "," << M << ">: " << std::endl;
  for (int k = 0; k < N * M; ++k) flux << valeurs[k] << " ";
  flux << std::endl;
}

template <int N, int M>
void SimplexChampInconnueP1<N, M>::lire(std::istream& flux)
{
  for (int k = 0; k < N * M; ++k) flux >> valeurs[k];
  verifieLecture(flux, "SimplexChampInconnueP1", N, M);
}

template <int N, int M>
SimplexChampDefaut* SimplexChampInconnueP1<N, M>::creeSiCle(int, int b, int c) const
{
  return 10 * b + c == cle ? new SimplexChampInconnueP1<N, M>() : nullptr;
}

// Position k: dl_k/dx_a; l_0's is minus the sum of the others.
template <int N, int M>
SimplexChampDefaut* SimplexChampInconnueP1<N, M>::deriveeInconnue(Simplex* simplex, int axe) const
{
  if (simplex == nullptr || M - 1 > simplex->getDimension() || axe < 0 || axe >= simplex->getDimension()) {
    messageNonImplemente();
    return nullptr;
  }
  auto* D = new SimplexChampInconnueP0<M, 1>();
  // Keep this call ahead of getLigneGradient, whose rows are read just below.
  simplex->calculJacobienInverse();
  double* v = D->getValeursNoeud(0);
  for (int r = 0; r < M - 1; ++r) v[r + 1] = simplex->getLigneGradient(r)[axe];
  // Rows 0.5 and -0.2 give v = (-0.3, 0.5, -0.2): l_0 is one minus the other functions, so equal
  // nodal values have a zero derivative.
  v[0] = 0.0;
  for (int r = 1; r < M; ++r) v[0] -= v[r];
  return D;
}

template <int N, int M>
SimplexChampDefaut* SimplexChampInconnueP1<N, M>::gradientInconnue(Simplex* simplex,
                                                                   SimplexChampDefaut* resultat) const
{
  if (simplex == nullptr || M - 1 > simplex->getDimension()) {
    messageNonImplemente();
    return nullptr;
  }
  const int d = simplex->getDimension();
  // N plays no part in the size: d = 2 with M = 3 takes 6 values, d = 3 with M = 4 takes 12. A
  // caller's set must hold at least d M values at node 0.
  if (resultat == nullptr) resultat = creeSimplexChampInconnue(d * M, 1);
  if (resultat == nullptr) return nullptr;
  double* g = resultat->getValeursNoeud(0);
  for (int a = 0; a < d; ++a) {
    // Not null here, since the guard above covers deriveeInconnue's own tests and a stays below d.
    // D frees the set at the end of each turn.
    std::unique_ptr<SimplexChampDefaut> D(deriveeInconnue(simplex, a));
    const double* v = D->getValeursNoeud(0);
    for (int k = 0; k < M; ++k) g[a + d * k] = v[k];
  }
  return resultat;
}

template <int N, int M>
SimplexChampDefaut* SimplexChampInconnueP1<N, M>::epsilonInconnue(Simplex* simplex) const
{
  return gradientInconnue(simplex, nullptr);
}

template <int N, int M>
SimplexChampDefaut* SimplexChampInconnueP1<N, M>::creeGradientInconnue(Simplex* simplex) const
{
  return gradientInconnue(simplex, nullptr);
}

// The members, in registration order.
#define NUV_MEMBRES_INCONNUE_P1(X) X(1, 2) X(1, 3) X(1, 4) X(2, 3) X(3, 4) X(4, 3) X(9, 4)

// The member bodies live in this .cpp, so other sources need these instantiations to link. The
// same list drives registration.
#define NUV_INSTANCIE_INCONNUE_P1(n, m) template class SimplexChampInconnueP1<n, m>;
NUV_MEMBRES_INCONNUE_P1(NUV_INSTANCIE_INCONNUE_P1)

namespace {

// One pair of statics per <N, M>, built on the first call and kept until the program ends. The
// prototype comes first because the copy is made from it.
template <int N, int M>
void enregistreInconnueP1()
{
  static SimplexChampInconnueP1<N, M> prototype{Exemplaire{}};
  static SimplexChampInconnueP1<N, M> copie{prototype, CopiePrototype{}};
}

}  // namespace

void enregistreSimplexChampInconnueP1()
{
#define NUV_ENREGISTRE_INCONNUE_P1(n, m) enregistreInconnueP1<n, m>();
  NUV_MEMBRES_INCONNUE_P1(NUV_ENREGISTRE_INCONNUE_P1)
}
