#pragma once

// The determinant of the tessellation toolbox: the simplex tests of the
// triangulation and the cell measures share it.

#include <cmath>
#include <type_traits>

// Step k of an elimination with partial pivoting, on the rows k .. lignes-1
// of the matrix `a` (row r starts at a + r * largeur) over its columns
// k .. colonnes-1: the first row of largest magnitude in column k is
// swapped in, det is multiplied by the pivot (and negated by a swap), and
// the rows below lose their multiple of the pivot row, each multiplier
// written to `facteurs` (when not null) in row order. Returns the pivot
// row, or -1, with nothing changed, when that magnitude is 1e-15 or less.
//
// The pivot row is chosen and swapped without a branch: pivot rows follow
// no pattern a predictor could learn. The columns before k, and column k
// below the pivot once reduced, are never read again and are left as they
// are.
template <class Lignes, class Colonnes, class Largeur>
inline int etapePivot(double* a, Lignes lignes, Colonnes colonnes, Largeur largeur, int k, double& det,
                      double* facteurs)
{
  const int nl = static_cast<int>(lignes), nc = static_cast<int>(colonnes), w = static_cast<int>(largeur);
  int p = k;
  double plusGrand = std::fabs(a[k * w + k]);
  for (int i = k + 1; i < nl; ++i) {
    const double v = std::fabs(a[i * w + k]);
    p = v > plusGrand ? i : p;
    plusGrand = v > plusGrand ? v : plusGrand;
  }
  if (plusGrand <= 1e-15) return -1;
  // A row swapped with itself stays as it is.
  for (int j = k; j < nc; ++j) {
    const double t = a[k * w + j];
    a[k * w + j] = a[p * w + j];
    a[p * w + j] = t;
  }
  det = p != k ? -det : det;
  const double pivot = a[k * w + k];
  det *= pivot;
  for (int i = k + 1; i < nl; ++i) {
    const double f = a[i * w + k] / pivot;
    if (facteurs) facteurs[i - k - 1] = f;
    if (f == 0.0) continue;
    for (int j = k + 1; j < nc; ++j) a[i * w + j] -= f * a[k * w + j];
  }
  return p;
}

// Determinant of the n x n matrix `a` (row after row, overwritten) by
// elimination with partial pivoting. Exactly 0 when, at one of the first n-1
// steps, the largest pivot available is 1e-15 or less in absolute value: a
// nearly flat simplex then counts as flat.
//
// The elimination itself, for a size given at run time (an int) or when
// compiling (std::integral_constant, so that the loops unroll): the same
// operations in the same order either way.
template <class Taille>
inline double elimineAvecPivot(double* a, Taille taille)
{
  const int n = static_cast<int>(taille);
  double det = 1.0;
  for (int k = 0; k < n - 1; ++k)
    if (etapePivot(a, taille, taille, taille, k, det, nullptr) < 0) return 0.0;
  return det * a[n * n - 1];
}

inline double determinantPivotSeuil(double* a, int n)
{
  if (n == 1) return a[0];
  return elimineAvecPivot(a, n);
}

// The same, for a size known when compiling.
template <int n>
inline double determinantPivotSeuil(double* a)
{
  return elimineAvecPivot(a, std::integral_constant<int, n>());
}
