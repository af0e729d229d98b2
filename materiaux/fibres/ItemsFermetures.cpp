/*
 * Evaluates five closures that rebuild a fourth-order orientation tensor A from the second-order
 * tensor a. prepare derives N and M from the component count and checks the fields; calcule relies
 * on both, hands the values to ferme of the concrete class, then contracts A with b when a second
 * output is present. The orthotropic closure works in stages: eigenvectors of a, six fitted
 * coefficients, a tensor in the principal frame, and a rotation back.
 */
#include "materiaux/fibres/ItemsFermetures.h"

#include "champs/ItemChamp.h"
#include "materiaux/fibres/IndicesTenseurs.h"
#include "utilitaires/Lapack.h"
#include "utilitaires/ValeursPropresPetites.h"

#include <cmath>
#include <cstdio>

namespace nuv {

namespace {

// Short for the formulas below.
constexpr auto delta = &fibres::kronecker;

// The determinant of the N x N tensor held row by row in a, from its values:
// the same for a tensor view and for a vector field of N^2 components, whose
// view has no determinant of its own.
double determinantPlein(const ItemChamp& vue, int N, const double* a)
{
  switch (N) {
  case 1: return a[0];
  case 2: return a[0] * a[3] - a[1] * a[2];
  case 3:
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
           a[2] * (a[3] * a[7] - a[4] * a[6]);
  default: return vue.determinant();
  }
}

// Assigns all N^4 values of A, with poids multiplying both coefficients, so earlier contents are
// lost. With N = 3, a = I/3 and poids = 1, alpha is -1/35 and beta 1/7, so A_0000 = -3/35 + 6/21 =
// 1/5, the exact isotropic value.
void lineaire(int N, const double* a, double poids, double* A)
{
  const double alpha = -1.0 / ((N + 2) * (N + 4)) * poids;
  const double beta = 1.0 / (N + 4) * poids;
  const auto x = [&](int i, int j) { return a[i * N + j]; };
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j)
      for (int k = 0; k < N; ++k)
        for (int l = 0; l < N; ++l)
          A[(i * N + j) * N * N + k * N + l] =
            alpha * (delta(i, k) * delta(j, l) + delta(i, j) * delta(k, l) + delta(i, l) * delta(j, k)) +
            beta * (x(i, j) * delta(k, l) + x(i, k) * delta(j, l) + x(i, l) * delta(j, k) + x(k, l) * delta(i, j) +
                    x(j, l) * delta(i, k) + x(j, k) * delta(i, l));
}

} // namespace

template <class D>
void ItemFermeture<D>::prepare()
{
  this->exigeListes(1, 1);
  M = this->entree(0).getNbComposantes();
  N = fibres::ordreTenseurPlein(M);
  if (N == 0)
    ErreurFatalePartagee(true, "Erreur : l'item %s : le champ parametre 0 a %u composantes, ce n'est pas un tenseur carre\n",
                         D::nomClasse, M);
  if (!D::dimensionTraitee(N)) fibres::refuseDimension(D::nomClasse, N, D::dimensionsTraitees);
  this->exigeSortie(0, M * M);
  if (this->nbSorties() >= 2) {
    this->exigeListes(2, 2);
    this->exigeEntree(1, M);
    this->exigeSortie(1, M);
  }
}

template <class D>
void ItemFermeture<D>::calcule()
{
  if (N == 0) return;
  const ItemChamp& vue = this->entree(0);
  double* A = this->sortie(0).getValeurs();
  static_cast<const D*>(this)->ferme(vue, vue.getValeurs(), A);
  if (this->nbSorties() < 2) return;
  const double* b = this->entree(1).getValeurs();
  double* c = this->sortie(1).getValeurs();
  // The first pair kl selects the row: for N = 2, c[1] sums b[0] A[1], b[1] A[5], b[2] A[9] and
  // b[3] A[13].
  for (unsigned ij = 0; ij < M; ++ij) {
    double v = 0.0;
    for (unsigned kl = 0; kl < M; ++kl) v += b[kl] * A[kl * M + ij];
    c[ij] = v;
  }
}

void ISFermetureLineaire::ferme(const ItemChamp&, const double* a, double* A) const { lineaire(N, a, 1.0, A); }

void ISFermetureQuadratique::ferme(const ItemChamp&, const double* a, double* A) const
{
  for (unsigned p = 0; p < M; ++p)
    for (unsigned q = 0; q < M; ++q) A[p * M + q] = a[p] * a[q];
}

void ISFermetureHybride::ferme(const ItemChamp& vue, const double* a, double* A) const
{
  // f measures alignment: for N = 3, a = I/3 has determinant 1/27, so f = 0 leaves the linear part
  // alone, while fully aligned fibres have determinant 0 and f = 1 leaves the quadratic part.
  const double f = 1.0 - std::pow(static_cast<double>(N), static_cast<double>(N)) * determinantPlein(vue, N, a);
  // The linear part must come first because it assigns A; the loop after it adds.
  lineaire(N, a, 1.0 - f, A);
  for (unsigned p = 0; p < M; ++p)
    for (unsigned q = 0; q < M; ++q) A[p * M + q] += f * a[p] * a[q];
}

void ISFermetureNaturelle::ferme(const ItemChamp& vue, const double* a, double* A) const
{
  if (N != 2) std::printf("La Cloture Naturelle 2D ne convient pas pour cette dimension\n");
  // The division by 6 is already in det. For N = 2 and a = I/2 it is 1/24, and A_0000 = 3/24 + 1/4
  // = 3/8, the planar isotropic value.
  const double det = determinantPlein(vue, N, a) / 6.0;
  const auto x = [&](int i, int j) { return a[i * N + j]; };
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j)
      for (int k = 0; k < N; ++k)
        for (int l = 0; l < N; ++l)
          A[(i * N + j) * N * N + k * N + l] =
            det * (delta(i, k) * delta(j, l) + delta(i, l) * delta(j, k) + delta(i, j) * delta(k, l)) +
            (x(i, j) * x(k, l) + x(i, k) * x(j, l) + x(i, l) * x(j, k)) / 3.0;
}

// --- Orthotropic fitted closure ----------------------------------------------------

namespace {

// Coefficients of 1, a1, a2, a1 a2, a1^2, a2^2, a1^2 a2, a1 a2^2, a1^3, a2^3,
// a1^2 a2^2, a1^3 a2, a1 a2^3, a1^4, a2^4 in A11, A22 and A33.
const double ajustement[3][15] = {
  {0.636256, -1.872663, -4.479708, 11.958956, 3.844597, 11.342092, -10.958262, -20.727799, -2.116232, -12.387563,
   9.815983, 3.479015, 11.749291, 0.508041, 4.883666},
  {0.636256, -3.315272, -3.037099, 11.827328, 6.881539, 8.436777, -15.912066, -15.151587, -6.487289, -8.638914,
   9.325203, 7.746837, 7.481468, 2.284765, 3.597722},
  {2.740533, -9.121965, -12.257058, 34.319901, 13.82947, 25.868475, -37.702911, -50.275643, -10.880176, -26.963691,
   27.334679, 15.265068, 26.113491, 3.432138, 10.611741},
};

} // namespace

void ISFermetureOrthotrope::coefficientsOrthotropes(double a1, double a2, double* c)
{
  // The order of these monomials must match the columns of ajustement; swapping two here without
  // the table changes the fit silently.
  const double termes[15] = {1.0,
                             a1,
                             a2,
                             a1 * a2,
                             a1 * a1,
                             a2 * a2,
                             a1 * a1 * a2,
                             a1 * a2 * a2,
                             a1 * a1 * a1,
                             a2 * a2 * a2,
                             a1 * a1 * a2 * a2,
                             a1 * a1 * a1 * a2,
                             a1 * a2 * a2 * a2,
                             a1 * a1 * a1 * a1,
                             a2 * a2 * a2 * a2};
  for (int r = 0; r < 3; ++r) {
    double v = 0.0;
    for (int t = 0; t < 15; ++t) v += ajustement[r][t] * termes[t];
    c[r] = v;
  }
  // Solves A11 + A1122 + A1133 = a1 and its two counterparts, with a3 = 1 - a1 - a2, for the mixed
  // components. For A11 = A22 = A33 = 0.2 and a1 = a2 = 1/3, each of them is 1/15.
  const double A11 = c[0], A22 = c[1], A33 = c[2];
  c[3] = 0.5 * (1 - 2 * a1 + A11 - A22 - A33);
  c[4] = 0.5 * (1 - 2 * a2 - A11 + A22 - A33);
  c[5] = 0.5 * (2 * (a1 + a2) - 1 + A33 - A11 - A22);
}

void ISFermetureOrthotrope::tenseurOrthotropePrincipal(const double* c, double* P)
{
  for (int k = 0; k < 81; ++k) P[k] = 0.0;
  const auto place = [P](int i, int j, int k, int l, double v) { P[27 * i + 9 * j + 3 * k + l] = v; };
  place(0, 0, 0, 0, c[0]);
  place(1, 1, 1, 1, c[1]);
  place(2, 2, 2, 2, c[2]);
  // The shear-type value of the pair (p, q) at its six places.
  const auto paire = [&](int p, int q, double v) {
    place(p, p, q, q, v);
    place(q, q, p, p, v);
    place(p, q, p, q, v);
    place(q, p, q, p, v);
    place(p, q, q, p, v);
    place(q, p, p, q, v);
  };
  // The coefficient index is 3 plus the axis left out of the pair: (0, 1) leaves out 2 and takes
  // c[5].
  paire(0, 1, c[5]);
  paire(0, 2, c[4]);
  paire(1, 2, c[3]);
}

void ISFermetureOrthotrope::tourneTenseurOrdre4(const double* P, const double* R, double* A)
{
  // One index at a time: four passes of 81 x 3 products instead of 81 x 81.
  double t1[81], t2[81];
  // Turns the last index, l. A pass needs three old values for each new one, so it cannot work in
  // place; t1 and t2 take turns as source and target.
  for (int m = 0; m < 27; ++m)
    for (int l = 0; l < 3; ++l)
      t1[3 * m + l] = R[3 * l] * P[3 * m] + R[3 * l + 1] * P[3 * m + 1] + R[3 * l + 2] * P[3 * m + 2];
  // t1 at 27 m + 9 n + 3 o + l; now o -> k.
  for (int mn = 0; mn < 9; ++mn)
    for (int k = 0; k < 3; ++k)
      for (int l = 0; l < 3; ++l) {
        double v = 0.0;
        for (int o = 0; o < 3; ++o) v += R[3 * k + o] * t1[9 * mn + 3 * o + l];
        t2[9 * mn + 3 * k + l] = v;
      }
  // n -> j.
  for (int m = 0; m < 3; ++m)
    for (int j = 0; j < 3; ++j)
      for (int kl = 0; kl < 9; ++kl) {
        double v = 0.0;
        for (int n = 0; n < 3; ++n) v += R[3 * j + n] * t2[27 * m + 9 * n + kl];
        t1[27 * m + 9 * j + kl] = v;
      }
  // m -> i.
  for (int i = 0; i < 3; ++i)
    for (int jkl = 0; jkl < 27; ++jkl) {
      double v = 0.0;
      for (int m = 0; m < 3; ++m) v += R[3 * i + m] * t1[27 * m + jkl];
      A[27 * i + jkl] = v;
    }
}

void ISFermetureOrthotrope::ferme(const ItemChamp&, const double* a, double* A) const
{
  // Eigenvalues ascending, unit eigenvector k at values 3 k .. 3 k + 2.
  double vecteurs[9], valeurs[3];
  for (int k = 0; k < 9; ++k) vecteurs[k] = a[k];
  // A nonzero return sends the case to the general solver. The copy of a is reloaded first,
  // because the failed attempt may have altered it.
  if (valeursPropresSymetriquesPetites(3, vecteurs, valeurs) != 0) {
    double travail[8];
    for (int k = 0; k < 9; ++k) vecteurs[k] = a[k];
    valeursPropresSymetriques(3, vecteurs, valeurs, true, travail, 8);
  }
  double plusGrande = -1e6, plusPetite = 1e6;
  int iMax = 0, iMin = 0;
  for (int k = 0; k < 3; ++k) {
    if (valeurs[k] > plusGrande) {
      plusGrande = valeurs[k];
      iMax = k;
    }
    if (valeurs[k] < plusPetite) {
      plusPetite = valeurs[k];
      iMin = k;
    }
  }
  const double a1 = valeurs[iMax];
  // Taken from a unit trace, not from the middle eigenvalue, as the relations for the mixed
  // components assume. Eigenvalues 0.1, 0.3, 0.6 give a1 = 0.6, a2 = 0.3 and axes 2, 1, 0.
  const double a2 = 1 - a1 - valeurs[iMin];
  int axes[3] = {0, 1, 2};
  // The three indices sum to 3, which yields the middle one. Three equal eigenvalues leave iMax =
  // iMin = 0, where the formula would give 3, outside the axes, so the identity order stays.
  if (iMax != iMin) {
    axes[0] = iMax;
    axes[1] = 3 - iMax - iMin;
    axes[2] = iMin;
  }
  // R_pq: component p of the unit direction of principal axis q.
  double R[9];
  // The sign of an eigenvector does not matter: in each nonzero principal component every axis
  // appears an even number of times.
  for (int q = 0; q < 3; ++q) {
    const double* v = vecteurs + 3 * axes[q];
    const double norme = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int p = 0; p < 3; ++p) R[3 * p + q] = v[p] / norme;
  }
  double coefficients[6], principal[81];
  coefficientsOrthotropes(a1, a2, coefficients);
  tenseurOrthotropePrincipal(coefficients, principal);
  tourneTenseurOrdre4(principal, R, A);
}

// The member templates are defined in this file, not in the header, so a new closure needs its own
// line here to link.
template class ItemFermeture<ISFermetureLineaire>;
template class ItemFermeture<ISFermetureQuadratique>;
template class ItemFermeture<ISFermetureHybride>;
template class ItemFermeture<ISFermetureNaturelle>;
template class ItemFermeture<ISFermetureOrthotrope>;

} // namespace nuv
