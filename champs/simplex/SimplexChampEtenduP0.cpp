/*
 * Handles the values of an element stored together with those of its neighbours, and registers the
 * prototypes that creeSimplexChampKey1000 searches. Copies cover all M groups, while printing,
 * reading and spreading over vertices work on group 0, the start of the same array.
 */
#include "champs/simplex/SimplexChampEtenduP0.h"

#include "champs/simplex/EtalementP0.h"

#include <istream>
#include <ostream>

template <int N, int M>
double* SimplexChampEtenduP0<N, M>::copieValeurs(double* destination) const
{
  // The groups are contiguous, so the destination needs room for N x M values.
  for (int k = 0; k < N * M; ++k) destination[k] = valeurs[k];
  return destination;
}

template <int N, int M>
double* SimplexChampEtenduP0<N, M>::copieValeursPlusUn(double* destination) const
{
  for (int k = 0; k < N * M; ++k) destination[k] = valeurs[k] + 1.0;
  return destination;
}

template <int N, int M>
SimplexChampDefaut* SimplexChampEtenduP0<N, M>::versP1(int n, int m) const
{
  // The lambda asks the factory of known sets for degree 1, so what it creates is no longer of the
  // extended kind.
  return etaleP0SurSommets(valeurs.get(), N, n, m, [&] { return creeSimplexChamp(1, n, m); });
}

template <int N, int M>
SimplexChampDefaut* SimplexChampEtenduP0<N, M>::valeurAuPoint(Simplex*, const double*) const
{
  // The values do not vary inside the element, so the point is ignored and the caller gets a new
  // set with all groups.
  auto* r = new SimplexChampEtenduP0<N, M>();
  copieValeurs(r->getValeursNoeud(0));
  return r;
}

template <int N, int M>
void SimplexChampEtenduP0<N, M>::afficher(std::ostream& flux) const
{
  flux << "SimplexChampEtenduP0<" << N << "," << M << ">: " << std::endl;
  for (int i = 0; i < N; ++i) flux << valeurs[i] << " ";
  flux << std::endl;
}

template <int N, int M>
void SimplexChampEtenduP0<N, M>::lire(std::istream& flux)
{
  // Groups 1 to M - 1 keep what they held; on a new set they are still uninitialised.
  for (int i = 0; i < N; ++i) flux >> valeurs[i];
  verifieLecture(flux, "SimplexChampEtenduP0", N, M);
}

template <int N, int M>
SimplexChampDefaut* SimplexChampEtenduP0<N, M>::creeSiCle(int, int b, int c) const
{
  // The factory passes b = 1000 n, so n = 9, m = 5 gives 9005.
  return b + c == cle ? new SimplexChampEtenduP0<N, M>() : nullptr;
}

// The members, in registration order.
#define NUV_MEMBRES_ETENDU(X) X(1, 3) X(1, 4) X(1, 5) X(3, 5) X(9, 5) X(4, 5) X(4, 4)

// The template bodies are in this source file, so a new member needs an entry in the list as well
// as a registration call below.
#define NUV_INSTANCIE_ETENDU(n, m) template class SimplexChampEtenduP0<n, m>;
NUV_MEMBRES_ETENDU(NUV_INSTANCIE_ETENDU)

namespace {

// avecCopie: the start-up copies stop after the first 86 value-set
// prototypes, which end within this family.
template <int N, int M, bool avecCopie>
void enregistreEtendu()
{
  // Static, because the registry keeps its address.
  static SimplexChampEtenduP0<N, M> prototype{Exemplaire{}};
  if constexpr (avecCopie) {
    static SimplexChampEtenduP0<N, M> copie{prototype, CopiePrototype{}};
  }
}

}  // namespace

void enregistreSimplexChampEtenduP0()
{
  // The first five members get their copy.
  enregistreEtendu<1, 3, true>();
  enregistreEtendu<1, 4, true>();
  enregistreEtendu<1, 5, true>();
  enregistreEtendu<3, 5, true>();
  enregistreEtendu<9, 5, true>();
  enregistreEtendu<4, 5, false>();
  enregistreEtendu<4, 4, false>();
}
