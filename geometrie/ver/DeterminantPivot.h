#pragma once

// The determinant of the tessellation toolbox: the simplex tests of the
// triangulation and the cell measures share it.

#include <cmath>
#include <type_traits>
#include <utility>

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
  for (int k = 0; k < n - 1; ++k) {
    int p = k;
    double plusGrand = std::fabs(a[k * n + k]);
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(a[i * n + k]) > plusGrand) {
        plusGrand = std::fabs(a[i * n + k]);
        p = i;
      }
    if (plusGrand <= 1e-15) return 0.0;
    if (p != k) {
      for (int j = 0; j < n; ++j) std::swap(a[k * n + j], a[p * n + j]);
      det = -det;
    }
    const double pivot = a[k * n + k];
    det *= pivot;
    for (int i = k + 1; i < n; ++i) {
      const double f = a[i * n + k] / pivot;
      if (f == 0.0) continue;
      for (int j = k; j < n; ++j) a[i * n + j] -= f * a[k * n + j];
    }
  }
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
