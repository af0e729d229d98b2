/*
 * Works on one block of N values valid over the whole element: differential operations write
 * zeros, point evaluation copies the values, and integration multiplies them by the Simplex's
 * measure. Trace, invariant, transpose and matrix product read the leading values as a d x d
 * block, d coming from taille(); scalar results pass through carree first, matrix results through
 * resultatMatrice. A caller's result set is filled and returned, and where a null one is accepted
 * the new set passes to the caller.
 */
#include "champs/simplex/SimplexChampP0.h"

#include "champs/simplex/EtalementP0.h"

#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"

#include <cmath>
#include <istream>
#include <ostream>

template <int N>
double* SimplexChampP0<N, 1>::copieValeurs(double* destination) const
{
  for (int i = 0; i < N; ++i) destination[i] = valeurs[i];
  return destination;
}

template <int N>
double* SimplexChampP0<N, 1>::copieValeursPlusUn(double* destination) const
{
  for (int i = 0; i < N; ++i) destination[i] = valeurs[i] + 1.0;
  return destination;
}

// A scalar is spread over the n components; otherwise the first n values are
// copied. Every vertex gets the same values.
template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::versP1(int n, int m) const
{
  return etaleP0SurSommets(valeurs.get(), N, n, m, [&] { return creeSimplexChamp(1, n, m); });
}

// Writes N zeros, so a caller's set needs room for N values. Neither the element nor the axis is
// read.
template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::derivee(Simplex*, int, SimplexChampDefaut* resultat) const
{
  if (resultat == nullptr) resultat = new SimplexChampP0<N, 1>();
  double* r = resultat->getValeursNoeud(0);
  for (int i = 0; i < N; ++i) r[i] = 0.0;
  return resultat;
}

namespace {

// Clears the values of node 0 of the set, as many as it reports components.
SimplexChampDefaut* annule(SimplexChampDefaut* resultat)
{
  double* r = resultat->getValeursNoeud(0);
  const int n = resultat->getNbComposantes();
  for (int i = 0; i < n; ++i) r[i] = 0.0;
  return resultat;
}

}  // namespace

// The number of zeros follows the result set: a caller's set is cleared over all its components, a
// new one has N. derivee above writes N in both cases.
template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::gradient(Simplex*, SimplexChampDefaut* resultat, SimplexChampDefaut*) const
{
  return annule(resultat != nullptr ? resultat : new SimplexChampP0<N, 1>());
}

template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::epsilon(Simplex*, SimplexChampDefaut* resultat) const
{
  return annule(resultat != nullptr ? resultat : new SimplexChampP0<N, 1>());
}

template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::partieAntisymetrique(Simplex*, SimplexChampDefaut* resultat) const
{
  return annule(resultat != nullptr ? resultat : new SimplexChampP0<N, 1>());
}

// N / d values; with N < d there is nothing to give and the argument comes
// back as it was.
template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::divergence(Simplex* simplex, SimplexChampDefaut* resultat) const
{
  // Integer division: N = 9 with d = 3 gives 3 zeros, N = 2 with d = 3 gives none, and then a null
  // argument comes back as null.
  const int q = N / simplex->getDimension();
  if (q == 0) return resultat;
  if (resultat == nullptr) resultat = creeSimplexChamp(0, q, 1);
  if (resultat == nullptr) return nullptr;
  return annule(resultat);
}

// Square root of half the sum of squares of the source's N values.
template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::normeNoeuds(const SimplexChampDefaut* source,
                                                      SimplexChampDefaut* resultat) const
{
  if (resultat == nullptr) {
    resultat = creeSimplexChamp(0, 1, 1);
    resultat->getValeursNoeud(0)[0] = 0.0;
  }
  // Reads the source, not this set's values, and takes N of them, so the source must hold at least
  // N. Values 3 and 4 give sqrt(0.5 x 25), about 3.54.
  const double* v = source->getValeursNoeud(0);
  double s = 0.0;
  for (int i = 0; i < N; ++i) s += v[i] * v[i];
  resultat->getValeursNoeud(0)[0] = std::sqrt(0.5 * s);
  return resultat;
}

// A new result has one component: only value 0 is integrated.
template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::integrale(Simplex* simplex, SimplexChampDefaut* resultat) const
{
  if (resultat == nullptr) resultat = new SimplexChampP0<1, 1>();
  const double mesure = simplex->calculMesure(nullptr);
  double* r = resultat->getValeursNoeud(0);
  const int n = resultat->getNbComposantes();
  // Stops at the smaller of the two sizes, so a result with more than N components keeps its old
  // values past N. With measure 0.5 and values (4, 6), a two-component result receives (2, 3).
  for (int i = 0; i < n && i < N; ++i) r[i] = mesure * valeurs[i];
  return resultat;
}

template <int N>
double SimplexChampP0<N, 1>::determinant() const
{
  // The comparisons can be exact because the roots of 1, 4 and 9 are whole numbers. N = 5 gives
  // about 2.236 and falls through to 0.0, whereas determinant(resultat) truncates the root and
  // uses the 2 x 2 block.
  const double racine = std::sqrt(static_cast<double>(N));
  const double* a = valeurs.get();
  if (racine == 1.0) return a[0];
  if (racine == 2.0) return a[0] * a[3] - a[1] * a[2];
  if (racine == 3.0)
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) + a[2] * (a[3] * a[7] - a[4] * a[6]);
  return 0.0;
}

template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::valeurAuPoint(Simplex*, const double*) const
{
  auto* r = new SimplexChampP0<N, 1>();
  copieValeurs(r->getValeursNoeud(0));
  return r;
}

// The weights are ignored: a constant field keeps its value under weights that sum to one. When
// sortie is null the array comes from new[], and the caller releases it with delete[].
template <int N>
double* SimplexChampP0<N, 1>::combinaison(const double*, double* sortie) const
{
  if (sortie == nullptr) sortie = new double[N];
  return copieValeurs(sortie);
}

template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::produitMatriceVecteur(const SimplexChampDefaut* vecteurs,
                                                                SimplexChampDefaut* resultat) const
{
  const int c = vecteurs->getNbComposantes();
  const int n = vecteurs->getNbNoeuds();
  // The c x c matrix must fit in N values. A shared set is refused because r[j] is cleared and
  // accumulated while A and x are still being read. A larger result is accepted, and its extra
  // components and nodes stay as they were.
  if (c * c > N || resultat == this || resultat == vecteurs ||
      (resultat != nullptr && (resultat->getNbComposantes() < c || resultat->getNbNoeuds() < n))) {
    messageNonImplemente();
    return nullptr;
  }
  if (resultat == nullptr) resultat = creeSimplexChamp(n <= 1 ? 0 : 1, c, n);
  if (resultat == nullptr) return nullptr;
  const double* A = valeurs.get();
  for (int i = 0; i < n; ++i) {
    const double* x = vecteurs->getValeursNoeud(i);
    double* r = resultat->getValeursNoeud(i);
    for (int j = 0; j < c; ++j) {
      r[j] = 0.0;
      // Rows are c long, whatever taille() gives: with N = 9 and c = 2 the matrix is values 0 to
      // 3.
      for (int k = 0; k < c; ++k) r[j] += A[j * c + k] * x[k];
    }
  }
  return resultat;
}

// taille() truncates, so N = 5 passes as 2 x 2 and N = 10 as 3 x 3, while N = 1 or 16 ends the
// job. The size is tested first, so a wrong one stops the job even without a result set.
template <int N>
bool SimplexChampP0<N, 1>::carree(const SimplexChampDefaut* resultat)
{
  const int d = taille();
  if (d != 2 && d != 3) ErreurFatale("La matrice n'est pas carree ! \n");
  if (resultat != nullptr) return true;
  messageNonImplemente();
  return false;
}

template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::trace(SimplexChampDefaut* resultat) const
{
  if (!carree(resultat)) return nullptr;
  const int d = taille();
  double t = 0.0;
  // The diagonal sits at j (d + 1): 0, 4 and 8 for d = 3.
  for (int j = 0; j < d; ++j) t += valeurs[j * d + j];
  resultat->getValeursNoeud(0)[0] = t;
  return resultat;
}

template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::secondInvariant(SimplexChampDefaut* resultat) const
{
  if (!carree(resultat)) return nullptr;
  const int d = taille();
  const double* A = valeurs.get();
  double s = 0.0, t = 0.0;  // tr(A^2), tr A
  // For A = (1, 2, 3, 4) by rows, s = 1 + 6 + 6 + 16 = 29 and t = 5, so the result is (25 - 29) /
  // 2 = -2, equal to det A as for any 2 x 2 matrix.
  for (int j = 0; j < d; ++j) {
    for (int l = 0; l < d; ++l) s += A[j * d + l] * A[l * d + j];
    t += A[j * d + j];
  }
  resultat->getValeursNoeud(0)[0] = 0.5 * (t * t - s);
  return resultat;
}

// Expansion along the first column for 3 x 3.
template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::determinant(SimplexChampDefaut* resultat) const
{
  if (!carree(resultat)) return nullptr;
  const double* a = valeurs.get();
  // The 3 x 3 terms are grouped differently from determinant() without argument, so the last
  // digits of the two may differ.
  const double det = taille() == 2 ? a[0] * a[3] - a[1] * a[2]
                                   : (a[0] * (a[4] * a[8] - a[7] * a[5]) - a[3] * (a[8] * a[1] - a[2] * a[7])) +
                                         a[6] * (a[1] * a[5] - a[4] * a[2]);
  resultat->getValeursNoeud(0)[0] = det;
  return resultat;
}

// A null from here makes transpose and produit return null as well. A new set has N values, of
// which those two write the first d x d: with N = 10, value 9 is not written by them.
template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::resultatMatrice(SimplexChampDefaut* resultat,
                                                           const SimplexChampDefaut* autre) const
{
  const int d = taille();
  if (resultat == nullptr) return new SimplexChampP0<N, 1>();
  // Working in place would corrupt the operand: a 2 x 2 transpose would write value 1 into
  // position 2, then read position 2 back for position 1.
  if (resultat == this || resultat == autre || resultat->getNbComposantes() < d * d) {
    messageNonImplemente();
    return nullptr;
  }
  return resultat;
}

template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::transpose(SimplexChampDefaut* resultat) const
{
  resultat = resultatMatrice(resultat, nullptr);
  if (resultat == nullptr) return nullptr;
  const int d = taille();
  double* r = resultat->getValeursNoeud(0);
  for (int j = 0; j < d; ++j)
    for (int k = 0; k < d; ++k) r[k * d + j] = valeurs[j * d + k];
  return resultat;
}

template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::produit(const SimplexChampDefaut* autre, SimplexChampDefaut* resultat,
                                                  bool bis) const
{
  const int d = taille();
  // Checked before resultatMatrice runs, so that a refusal does not leave a new set without an
  // owner.
  if (autre == nullptr || autre->getNbComposantes() < d * d) {
    messageNonImplemente();
    return nullptr;
  }
  resultat = resultatMatrice(resultat, autre);
  if (resultat == nullptr) return nullptr;
  const double* A = valeurs.get();
  const double* B = autre->getValeursNoeud(0);
  double* r = resultat->getValeursNoeud(0);
  for (int j = 0; j < d; ++j)
    for (int k = 0; k < d; ++k) {
      r[j * d + k] = 0.0;
      // bis swaps the two factors of each scalar product, not the matrices: entry (0, 1) for d = 2
      // sums A[0] B[1] and A[1] B[3] either way.
      for (int l = 0; l < d; ++l) r[j * d + k] += bis ? B[l * d + k] * A[j * d + l] : A[j * d + l] * B[l * d + k];
    }
  return resultat;
}

template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::produitMatriciel(const SimplexChampDefaut* autre,
                                                           SimplexChampDefaut* resultat) const
{
  return produit(autre, resultat, false);
}

template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::produitMatricielBis(const SimplexChampDefaut* autre,
                                                              SimplexChampDefaut* resultat) const
{
  return produit(autre, resultat, true);
}

template <int N>
void SimplexChampP0<N, 1>::afficher(std::ostream& flux) const
{
  flux << "SimplexChampP0<" << N << "," << 1 << ">: " << std::endl;
  for (int i = 0; i < N; ++i) flux << valeurs[i] << " ";
  flux << std::endl;
}

template <int N>
void SimplexChampP0<N, 1>::lire(std::istream& flux)
{
  // Once an extraction fails the stream stays failed, so one check after the loop covers all N
  // values.
  for (int i = 0; i < N; ++i) flux >> valeurs[i];
  verifieLecture(flux, "SimplexChampP0", N, 1);
}

// The three numbers must add up to the key: (0, 12, 1) gives 1200 + 10 = 1210, the key of N = 12.
template <int N>
SimplexChampDefaut* SimplexChampP0<N, 1>::creeSiCle(int a, int b, int c) const
{
  return a + 100 * b + 10 * c == cle ? new SimplexChampP0<N, 1>() : nullptr;
}

// The members, in registration order.
#define NUV_MEMBRES_P0(X)                                                                                  \
  X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(16) X(18) X(20) X(28) X(32) X(36) X(40) \
  X(44) X(48) X(81) X(24) X(576)

// Emits the members for each listed size, so that code which sees only the header can link.
#define NUV_INSTANCIE_P0(n) template class SimplexChampP0<n, 1>;
NUV_MEMBRES_P0(NUV_INSTANCIE_P0)

namespace {

// Each size has its own two statics, and their order matters, as the copy reads the finished
// prototype. A second call builds nothing.
template <int N>
void enregistreP0()
{
  static SimplexChampP0<N, 1> prototype{Exemplaire{}};
  static SimplexChampP0<N, 1> copie{prototype, CopiePrototype{}};
}

}  // namespace

void enregistreSimplexChampP0()
{
#define NUV_ENREGISTRE_P0(n) enregistreP0<n>();
  NUV_MEMBRES_P0(NUV_ENREGISTRE_P0)
}
