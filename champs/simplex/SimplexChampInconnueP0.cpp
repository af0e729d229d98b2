/*
 * Represents unknowns that are constant on an element, whose derivatives are therefore zero. The
 * gradient, strain, divergence and single-axis derivative all pass through annuleInconnue, which
 * clears a result set in place; they differ in the size of the set they ask for. Requests from
 * creeSimplexChampInconnue reach creeSiCle on the prototypes registered at the end.
 */
#include "champs/simplex/SimplexChampInconnueP0.h"

#include "champs/simplex/EtalementP0.h"

#include "maillage/Simplex.h"

#include <istream>
#include <ostream>

namespace {

SimplexChampDefaut* annuleInconnue(SimplexChampDefaut* resultat)
{
  // Lets a null from the factory pass through to the caller when no class has the requested size.
  if (resultat == nullptr) return nullptr;
  // Clears one block of components, which is the whole content of an element-constant result.
  double* r = resultat->getValeursNoeud(0);
  const int n = resultat->getNbComposantes();
  for (int i = 0; i < n; ++i) r[i] = 0.0;
  return resultat;
}

}  // namespace

template <int N>
double* SimplexChampInconnueP0<N, 1>::copieValeurs(double* destination) const
{
  for (int i = 0; i < N; ++i) destination[i] = valeurs[i];
  return destination;
}

template <int N>
double* SimplexChampInconnueP0<N, 1>::copieValeursPlusUn(double* destination) const
{
  for (int i = 0; i < N; ++i) destination[i] = valeurs[i] + 1.0;
  return destination;
}

template <int N>
SimplexChampDefaut* SimplexChampInconnueP0<N, 1>::versP1(int n, int m) const
{
  return etaleP0SurSommets(valeurs.get(), N, n, m, [&] { return creeSimplexChampInconnue(n, m); });
}

template <int N>
SimplexChampDefaut* SimplexChampInconnueP0<N, 1>::divergence(Simplex* simplex, SimplexChampDefaut* resultat) const
{
  // Integer division: 9 components in dimension 3 give a divergence of 3. With 2 components in
  // dimension 3 the quotient is 0, and the result comes back untouched, null if none was passed.
  const int q = N / simplex->getDimension();
  if (q == 0) return resultat;
  return annuleInconnue(resultat != nullptr ? resultat : creeSimplexChampInconnue(q, 1));
}

template <int N>
SimplexChampDefaut* SimplexChampInconnueP0<N, 1>::valeurAuPoint(Simplex*, const double*) const
{
  auto* r = new SimplexChampInconnueP0<N, 1>();
  copieValeurs(r->getValeursNoeud(0));
  return r;
}

template <int N>
void SimplexChampInconnueP0<N, 1>::afficher(std::ostream& flux) const
{
  flux << "SimplexChampInconnueP0<" << N << "," << 1 << ">: " << std::endl;
  for (int i = 0; i < N; ++i) flux << valeurs[i] << " ";
  flux << std::endl;
}

template <int N>
void SimplexChampInconnueP0<N, 1>::lire(std::istream& flux)
{
  for (int i = 0; i < N; ++i) flux >> valeurs[i];
  verifieLecture(flux, "SimplexChampInconnueP0", N, 1);
}

template <int N>
SimplexChampDefaut* SimplexChampInconnueP0<N, 1>::creeSiCle(int, int b, int c) const
{
  // b already holds 10 n, so n = 12, m = 1 arrives as 120 and 1 and gives 1201.
  return 10 * b + c == cle ? new SimplexChampInconnueP0<N, 1>() : nullptr;
}

template <int N>
SimplexChampDefaut* SimplexChampInconnueP0<N, 1>::gradientInconnue(Simplex* simplex,
                                                                   SimplexChampDefaut* resultat) const
{
  // Three components in dimension 3 ask for 9. Six would ask for 18, a size this family does not
  // have, so a caller passing no result must be ready for null.
  return annuleInconnue(resultat != nullptr ? resultat : creeSimplexChampInconnue(simplex->getDimension() * N, 1));
}

template <int N>
SimplexChampDefaut* SimplexChampInconnueP0<N, 1>::epsilonInconnue(Simplex* simplex) const
{
  // The strain has the size of the full gradient, not a reduced symmetric form.
  return gradientInconnue(simplex, nullptr);
}

template <int N>
SimplexChampDefaut* SimplexChampInconnueP0<N, 1>::creeGradientInconnue(Simplex* simplex) const
{
  return gradientInconnue(simplex, nullptr);
}

template <int N>
SimplexChampDefaut* SimplexChampInconnueP0<N, 1>::deriveeInconnue(Simplex*, int) const
{
  // A derivative along one axis keeps N components, so the own class serves and no factory search
  // is needed.
  return annuleInconnue(new SimplexChampInconnueP0<N, 1>());
}

// The members, in registration order.
#define NUV_MEMBRES_INCONNUE_P0(X) X(1) X(2) X(3) X(4) X(6) X(9) X(12)

#define NUV_INSTANCIE_INCONNUE_P0(n) template class SimplexChampInconnueP0<n, 1>;
NUV_MEMBRES_INCONNUE_P0(NUV_INSTANCIE_INCONNUE_P0)

namespace {

template <int N>
void enregistreInconnueP0()
{
  static SimplexChampInconnueP0<N, 1> prototype{Exemplaire{}};
  // Built after the prototype it reads; both are static because their addresses stay in lists.
  static SimplexChampInconnueP0<N, 1> copie{prototype, CopiePrototype{}};
}

}  // namespace

void enregistreSimplexChampInconnueP0()
{
// The list that instantiates the classes also registers them, so its order is the registration
// order and a new member is added in one place.
#define NUV_ENREGISTRE_INCONNUE_P0(n) enregistreInconnueP0<n>();
  NUV_MEMBRES_INCONNUE_P0(NUV_ENREGISTRE_INCONNUE_P0)
}
