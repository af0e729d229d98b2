#pragma once

// Index layouts of the tensors that the fibre items read and write in field
// values (indices counted from 0):
// - full n x n tensor: n^2 components row by row, (i, j) at i n + j;
// - symmetric tensor in compact storage: n (n + 1) / 2 components, the upper
//   triangle row by row ((0,0), (0,1), (1,1) for n = 2; (0,0), (0,1), (0,2),
//   (1,1), (1,2), (2,2) for n = 3); (i, j) and (j, i) share one place;
// - fourth-order tensor: n^4 components, (i, j, k, l) at (i n + j) n^2 +
//   (k n + l), so that read as an n^2 x n^2 matrix row by row it has row
//   (i n + j) and column (k n + l).
// The anisotropic stiffness keeps its own order (i + n j + n^2 k + n^3 l)
// and its compact form doubles the off-diagonal compact rows: see
// ISRaideurAnisotrope.

#include <vector>

namespace nuv::fibres {

inline double kronecker(int i, int j) { return i == j ? 1.0 : 0.0; }

inline int nbCompact(int n) { return n * (n + 1) / 2; }

// The compact place of (i, j), either order.
inline int indiceCompact(int i, int j, int n)
{
  if (i > j) {
    const int t = i;
    i = j;
    j = t;
  }
  // Rows 0 .. i-1 of the upper triangle hold n + (n-1) + ... + (n-i+1) places.
  return i * n - i * (i - 1) / 2 + (j - i);
}

// The compact place of every (i, j), at i n + j: n^2 entries.
inline std::vector<int> tableCompacte(int n)
{
  std::vector<int> t(static_cast<std::size_t>(n * n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) t[static_cast<std::size_t>(i * n + j)] = indiceCompact(i, j, n);
  return t;
}

// Whether compact place q holds an off-diagonal pair (i < j).
inline bool compactHorsDiagonale(int q, int n)
{
  for (int i = 0; i < n; ++i)
    if (q == indiceCompact(i, i, n)) return false;
  return true;
}

inline int indiceOrdre4(int i, int j, int k, int l, int n) { return (i * n + j) * n * n + (k * n + l); }

// The integer part of the square root of a component count, checked: the
// order n of a full tensor of `nb` components, or 0 when nb is not a square.
inline int ordreTenseurPlein(unsigned nb)
{
  int n = 0;
  while (static_cast<unsigned>((n + 1) * (n + 1)) <= nb) ++n;
  return static_cast<unsigned>(n * n) == nb ? n : 0;
}

} // namespace nuv::fibres
