#pragma once

// A sequential mesh for the sequential PETSc system: a triangle cut into four
// by its edge midpoints. Nodes 1 (0,0), 2 (2,0), 3 (0,2), 4 (1,0), 5 (1,1),
// 6 (0,1); element 0 is the middle triangle (4 5 6), with a neighbour across
// each face; elements 1 (1 4 6), 2 (4 2 5) and 3 (6 5 3) each touch only it.

#include "maillage/Maillage.h"

#include <memory>

namespace essai {

inline std::unique_ptr<Maillage> triangleQuatre(bool voisinages = true)
{
  const int t[] = {0, 0, 0, 4, 5, 6, 1, 4, 6, 4, 2, 5, 6, 5, 3};
  const double x[] = {0, 0, 2, 0, 0, 2, 1, 0, 1, 1, 0, 1};
  auto m = std::make_unique<Maillage>(6, 2, 4, 3, 0, t, x);
  if (voisinages) {
    m->construireTdeT();
    m->construitVoisinage();
  }
  return m;
}

} // namespace essai
