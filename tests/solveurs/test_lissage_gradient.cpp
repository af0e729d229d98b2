// The gradient smoothing element on one segment, triangle and tetrahedron:
// the weighted Laplacian, the limiter of G1 by G0, and the node test.
#include "UnElementEssai.h"

#include "enregistrement/Enregistrement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace unelement;

class LissageGradientEssai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

const std::string cles = "{ NbChampParametre= 9 }";

// Fields 0 G0 and 1 G1 given by the caller, then 2, 3 unused, 4 w1, 5 to 7
// unused, 8 w2.
void poids(Valeurs& v, double w1, double w2)
{
  v.p0({7.0}).p0({7.0}).p0({w1}).p0({7.0}).p0({7.0}).p0({7.0}).p0({w2});
}

// Reference triangle, w1 = w2 = 1: (1/2) [[2, -1, -1], [-1, 1, 0], [-1, 0, 1]].
TEST_F(LissageGradientEssai, TriangleDeReference)
{
  auto s = solveur("LissageGradient", 2, cles);
  auto e = simplexe(2, reference(2));
  Valeurs v;
  v.p0({1.0, 1.0}).p0({0.5, 0.5});
  poids(v, 1.0, 1.0);
  const Systeme r = calcule(*s, *e, v);
  compare(r.a, {1.0, -0.5, -0.5, -0.5, 0.5, 0.0, -0.5, 0.0, 0.5}, 1e-15, "matrice");
}

// G1 = grad u at the centroid for a linear u, within the bound G0 = grad u,
// (enlarged by half), its node values pushed far out (so that every node passes |G1| > |G0|):
// A u = b, u is its own smoothed field.
TEST_F(LissageGradientEssai, GradientLineaireRendLaFonction)
{
  for (int d = 1; d <= 3; ++d) {
    const int n = d + 1;
    const Sommets x = quelconque(d);
    auto s = solveur("LissageGradient", d, cles);
    auto e = simplexe(d, x);
    const double grad[3] = {0.7, -0.4, 0.25};
    // Directions summing to zero: G1's centroid value stays grad u.
    const double dir[4][3] = {{1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}};
    const double dir1[2] = {1, -1};
    const double dir2[3][2] = {{1, 0}, {-0.5, 0.8660254037844386}, {-0.5, -0.8660254037844386}};
    auto direction = [&](int j, int k) { return d == 1 ? dir1[j] : d == 2 ? dir2[j][k] : dir[j][k]; };
    Valeurs v;
    v.p0({1.5 * grad[0], 1.5 * grad[1], 1.5 * grad[2]});
    v.p1(d, n, [&](int j, int k) { return grad[k] + 10.0 * direction(j, k); });
    poids(v, 3.0, 1.5);
    const Systeme r = calcule(*s, *e, v);
    std::vector<double> u(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < d; ++k) u[j] += grad[k] * x[j][k];
    for (int i = 0; i < n; ++i) {
      double au = 0.0;
      for (int j = 0; j < n; ++j) au += r.a[i * n + j] * u[j];
      EXPECT_NEAR(au, r.b[i], 1e-13) << "d = " << d << ", noeud " << i;
    }
    EXPECT_GT(maximum(r.b), 0.1) << "d = " << d;
  }
}

// The limited field, P0 G0 and G1 (node and centroid values alike):
// |G1_k| > |G0_k| gives G0_k for G1_k >= 0 and -G0_k otherwise, else G1_k;
// nodes where |G1| does not exceed |G0| get 0.
TEST_F(LissageGradientEssai, TableDuLimiteur)
{
  struct Cas {
    std::vector<double> G0, G1, g;
  };
  const Cas cas[] = {{{1, 1}, {3, -0.5}, {1, -0.5}},
                     {{1, 0.5}, {-3, 0.2}, {-1, 0.2}},
                     {{-1, 0.5}, {-3, 0.2}, {1, 0.2}},
                     {{-1, 0.5}, {3, 0.2}, {-1, 0.2}},
                     {{0.5, 0.5}, {0, 2}, {0, 0.5}},
                     {{1, 1}, {0.5, 0.5}, {0, 0}},   // |G1| < |G0|
                     {{1, -2}, {1, -2}, {0, 0}},     // G1 = G0: the node test fails
                     {{2, 0}, {0, -2}, {0, 0}}};     // equal norms
  const Sommets x = quelconque(2);
  auto s = solveur("LissageGradient", 2, cles);
  auto e = simplexe(2, x);
  const Geometrie geo = geometrie(2, x);
  for (const Cas& c : cas) {
    const std::string quoi = "G0 = (" + std::to_string(c.G0[0]) + ", " + std::to_string(c.G0[1]) + "), G1 = (" +
                             std::to_string(c.G1[0]) + ", " + std::to_string(c.G1[1]) + ")";
    Valeurs v;
    v.p0(c.G0).p0(c.G1);
    poids(v, 3.0, 1.5);
    const Systeme r = calcule(*s, *e, v);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(r.b[i], geo.mesure * 2.0 * (c.g[0] * geo.grad[i][0] + c.g[1] * geo.grad[i][1]), 1e-13)
          << quoi << ", noeud " << i;
  }
  // The test is per node: with P1 fields, a node within the bound gets 0
  // while the others get the limited field.
  Valeurs v;
  v.p0({1.0, 1.0}).p1(2, 3, [](int j, int k) { return j == 0 ? 0.1 : k == 0 ? 3.0 : -3.0; });
  poids(v, 3.0, 1.5);
  const Systeme r = calcule(*s, *e, v);
  EXPECT_EQ(r.b[0], 0.0);
  // G1 at the centroid is (2.0333, -1.9667): limited to (1, -1).
  for (int i = 1; i < 3; ++i)
    EXPECT_NEAR(r.b[i], geo.mesure * 2.0 * (geo.grad[i][0] - geo.grad[i][1]), 1e-13) << "noeud " << i;
}

}  // namespace
