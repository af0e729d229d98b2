// Extrusion of a triangle mesh into layers of prisms cut into three
// tetrahedra: the vertex order of each piece for both orientations of a
// triangle, the numbering by layer and piece, the skipped boundary-edge rows,
// and a cut that agrees across the faces two prisms share.
#include "ExtrusionEssai.h"
#include "maillage/Maillage.h"
#include "modeles/ModeleMaillage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace essai;

namespace {

// A triangle mesh of the nodes (x, y) and rows (three numbers, 0 in a
// boundary-edge row).
Maillage plan(const std::vector<std::array<double, 2>>& noeuds, const std::vector<std::array<int, 3>>& lignes)
{
  std::vector<int> connectivite(3, 0); // row 0 is skipped by the constructor
  for (const auto& l : lignes) connectivite.insert(connectivite.end(), l.begin(), l.end());
  std::vector<double> coordonnees;
  for (const auto& x : noeuds) coordonnees.insert(coordonnees.end(), x.begin(), x.end());
  return Maillage(static_cast<int>(noeuds.size()), 2, static_cast<int>(lignes.size()), 3, 0, connectivite.data(),
                  coordonnees.data());
}

} // namespace

// The lone triangle stored in both orientations gives the pieces of its
// column, and the top layer copies the nodes at height h.
TEST(Extrusion, UnTriangleDansLesDeuxSens)
{
  struct Cas {
    std::array<int, 3> triangle;
    std::vector<int> tetraedres;
  };
  const Cas cas[] = {
      {{1, 2, 3}, {3, 1, 2, 6, 2, 1, 5, 6, 6, 1, 5, 4}},
      {{1, 3, 2}, {1, 2, 3, 6, 1, 5, 2, 6, 1, 5, 6, 4}},
  };
  for (const Cas& c : cas) {
    const std::string nomCas = std::to_string(c.triangle[0]) + std::to_string(c.triangle[1]) + std::to_string(c.triangle[2]);
    const Maillage m = plan({{0, 0}, {1, 0}, {0, 1}}, {c.triangle});
    std::vector<double> coordonnees;
    std::vector<int> numeros;
    ModeleMaillage::extrudeTriangles(m, 1, 1.0, coordonnees, numeros);
    EXPECT_EQ(numeros, c.tetraedres) << "triangle " << nomCas;
    const std::vector<double> attendues = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1};
    EXPECT_EQ(coordonnees, attendues) << "triangle " << nomCas;
  }
}

// A unit square cut along either diagonal, its boundary edges stored after
// the triangles, in three layers of thickness 0.5: the edge rows give no
// prism, each tetrahedron t + N (3 m + a) lies between node layers m and
// m + 1 and piece 0 stands on the triangle itself, every tetrahedron has a
// positive volume, the volumes add up to the slab's, and every face is held
// by two tetrahedra except those of the bottom, the top and the sides.
TEST(Extrusion, CarreEnCouchesConforme)
{
  const std::vector<std::array<double, 2>> noeuds = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<std::array<int, 3>> bord = {{1, 2, 0}, {2, 3, 0}, {3, 4, 0}, {4, 1, 0}};
  const std::vector<std::vector<std::array<int, 3>>> diagonales = {{{1, 2, 3}, {1, 3, 4}}, {{1, 2, 4}, {2, 3, 4}}};
  const int couches = 3, nn = 4, n = 2;
  const double h = 0.5;
  for (std::size_t d = 0; d < diagonales.size(); ++d) {
    std::vector<std::array<int, 3>> lignes = diagonales[d];
    lignes.insert(lignes.end(), bord.begin(), bord.end());
    const Maillage m = plan(noeuds, lignes);
    std::vector<double> x;
    std::vector<int> numeros;
    ModeleMaillage::extrudeTriangles(m, couches, h, x, numeros);
    ASSERT_EQ(x.size(), static_cast<std::size_t>(3 * nn * (couches + 1))) << "diagonal " << d;
    ASSERT_EQ(numeros.size(), static_cast<std::size_t>(4 * 3 * n * couches)) << "diagonal " << d;
    for (int k = 0; k < nn * (couches + 1); ++k) {
      EXPECT_EQ(x[3 * k], noeuds[k % nn][0]) << "diagonal " << d << " node " << k + 1;
      EXPECT_EQ(x[3 * k + 1], noeuds[k % nn][1]) << "diagonal " << d << " node " << k + 1;
      EXPECT_EQ(x[3 * k + 2], (k / nn) * h) << "diagonal " << d << " node " << k + 1;
    }

    double volume = 0.0;
    for (int m = 0; m < couches; ++m)
      for (int a = 0; a < 3; ++a)
        for (int t = 0; t < n; ++t) {
          const int e = t + n * (3 * m + a);
          const int* s = &numeros[4 * e];
          for (int v = 0; v < 4; ++v) {
            EXPECT_GT(s[v], m * nn) << "diagonal " << d << " element " << e;
            EXPECT_LE(s[v], (m + 2) * nn) << "diagonal " << d << " element " << e;
          }
          if (a == 0) {
            const std::array<int, 3>& T = diagonales[d][t];
            std::array<int, 3> base = {s[0] - m * nn, s[1] - m * nn, s[2] - m * nn}, triangle = T;
            std::sort(base.begin(), base.end());
            std::sort(triangle.begin(), triangle.end());
            EXPECT_EQ(base, triangle) << "diagonal " << d << " element " << e;
            EXPECT_GT(s[3], (m + 1) * nn) << "diagonal " << d << " element " << e;
          }
          // Signed: every tetrahedron comes the way the element loops assume.
          const double v =
              volumeTetraedre(&x[3 * (s[0] - 1)], &x[3 * (s[1] - 1)], &x[3 * (s[2] - 1)], &x[3 * (s[3] - 1)]);
          EXPECT_GT(v, 1e-12) << "diagonal " << d << " element " << e;
          volume += v;
        }
    EXPECT_NEAR(volume, couches * h * 1.0, 1e-12) << "diagonal " << d;
    // Bottom and top: 2 N; sides: 2 per boundary edge and layer.
    EXPECT_EQ(facesExterieures(facesTetraedres(numeros)), 2 * n + 2 * 4 * couches) << "diagonal " << d;
  }
}
