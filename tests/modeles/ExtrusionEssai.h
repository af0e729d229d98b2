#pragma once

// Checks shared by the extrusion tests: how many tetrahedra hold each face,
// and the volume of one tetrahedron.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace essai {

// Faces (sorted vertex numbers) of the tetrahedra of `numeros` (4 per
// element) with the number of elements that hold them.
inline std::map<std::array<int, 3>, int> facesTetraedres(const std::vector<int>& numeros)
{
  std::map<std::array<int, 3>, int> faces;
  for (std::size_t e = 0; e + 3 < numeros.size(); e += 4)
    for (int opposee = 0; opposee < 4; ++opposee) {
      std::array<int, 3> f{};
      int k = 0;
      for (int v = 0; v < 4; ++v)
        if (v != opposee) f[k++] = numeros[e + v];
      std::sort(f.begin(), f.end());
      ++faces[f];
    }
  return faces;
}

// Faces held by one element only; -1 when a face is held by more than two.
inline int facesExterieures(const std::map<std::array<int, 3>, int>& faces)
{
  int seules = 0;
  for (const auto& f : faces) {
    if (f.second > 2) return -1;
    if (f.second == 1) ++seules;
  }
  return seules;
}

inline double volumeTetraedre(const double* a, const double* b, const double* c, const double* d)
{
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
          u[2] * (v[0] * w[1] - v[1] * w[0])) / 6.0;
}

} // namespace essai
