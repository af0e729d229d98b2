#pragma once

// Where a value falls in an ascending column of a table: the two rows that
// bracket it and its linear weight between them. Shared by the tabulated
// curves and the multi-parameter tables, which all interpolate linearly
// inside the column and hold the end rows outside it.

#include <cmath>
#include <cstddef>

struct Encadrement {
  int bas = 0;      // row at or below the value
  int haut = 0;     // row above it (bas itself outside the column)
  double poids = 0; // weight of `haut`: (v - x[bas]) / (x[haut] - x[bas]), 0 outside
};

// The column is x[0], x[pas], ..., x[(n - 1) * pas], n >= 1, non-decreasing.
// A value at or below the first entry gives row 0, at or above the last one
// row n - 1, both with weight 0 (no extrapolation). Inside, a bisection finds
// d with x[d] <= v < x[d + 1]; equal neighbours make a step, never a division
// by zero. A value that is not a number gives row 0 with a weight that is not
// a number either, so that it shows in every result instead of looping.
inline Encadrement encadre(const double* x, int n, std::ptrdiff_t pas, double v)
{
  auto X = [&](int i) { return x[static_cast<std::ptrdiff_t>(i) * pas]; };
  Encadrement e;
  if (std::isnan(v)) {
    e.poids = v;
    return e;
  }
  if (v <= X(0)) return e;
  if (v >= X(n - 1)) {
    e.bas = e.haut = n - 1;
    return e;
  }
  // X(lo) <= v < X(hi) holds throughout.
  int lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const int milieu = (lo + hi) / 2;
    if (v >= X(milieu))
      lo = milieu;
    else
      hi = milieu;
  }
  e.bas = lo;
  e.haut = hi;
  e.poids = (v - X(lo)) / (X(hi) - X(lo));
  return e;
}

// Rows `bas` and `haut` of a row-major table of m values per row, mixed by
// the weight into `sortie` (a weight that is not a number gives such values).
inline void interpoleLignes(const double* valeurs, int m, const Encadrement& e, double* sortie)
{
  const double* a = valeurs + static_cast<std::ptrdiff_t>(e.bas) * m;
  const double* b = valeurs + static_cast<std::ptrdiff_t>(e.haut) * m;
  for (int j = 0; j < m; ++j) sortie[j] = a[j] + e.poids * (b[j] - a[j]);
}
