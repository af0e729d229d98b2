// The curvature, analytic test and boundary-layer items on views of
// hand-made values: their places in the catalogue, tables of cases against
// closed forms, the boundary-layer passes on a straight wall and on a sphere
// and a cylinder, and the refusals ("Erreur :" or the item's own message,
// status 1).
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace essai;

namespace {

const double pi = 4.0 * std::atan(1.0);

// The entries of sum_m w_m e_m e_m^T for the unit rows e_m.
std::vector<double> tenseurAdaptation(const std::vector<std::vector<double>>& e, const std::vector<double>& w)
{
  const std::size_t d = e.size();
  std::vector<double> m(d * d, 0.0);
  for (std::size_t q = 0; q < d; ++q)
    for (std::size_t i = 0; i < d; ++i)
      for (std::size_t j = 0; j < d; ++j) m[i * d + j] += w[q] * e[q][i] * e[q][j];
  return m;
}

std::vector<double> zeros(std::size_t n) { return std::vector<double>(n, 0.0); }

} // namespace

TEST(ItemsAdaptation, PlacesDansLeCatalogue)
{
  const char* noms[] = {"ISMetriqueMultiMD_S", "ISCourbure", "ISCourbureEllipse", "ISfonctionTC",
                        "ISMaTC",              "ISMetriqueCoucheLimite", "ISIntersectionMetrique"};
  verifiePlaces(listingEnregistrement, {std::begin(noms), std::end(noms)});
  // Letter case counts.
  EXPECT_EQ(ItemSolveur::creeItemSolveurParNom("ISFonctionTC"), nullptr);
}

// n = g/|g| and (g g^T - |g|^2 I)/|g|; zeros below 0.001/L.
TEST(ItemsAdaptation, Courbure)
{
  const char* cles = "{ Type= ISCourbure }";
  verifieTable({
    {cles, {V({3, 4}), S(1)}, {T(zeros(4)), V({9, 9})}, {-3.2, 2.4, 2.4, -1.8, 0.6, 0.8}},
    {cles, {V({1e-4, 0}), S(1)}, {T({9, 9, 9, 9}), V({9, 9})}, zeros(6)},
    {cles, {V({1e-4, 0}), S(1000)}, {T({9, 9, 9, 9}), V({9, 9})}, {0, 0, 0, -1e-4, 1, 0}},
    {cles, {V({0, 0, 2}), S(1)}, {T(zeros(9)), V({9, 9, 9})}, {-2, 0, 0, 0, -2, 0, 0, 0, 0, 0, 0, 1}},
    {cles, {V({NAN, 1}), S(1)}, {T({9, 9, 9, 9}), V({9, 9})}, zeros(6)},
    // A length that is not positive puts no bound on the gradient, but a
    // zero gradient still has no direction: zeros, not 0/0.
    {cles, {V({0, 0}), S(-1)}, {T({9, 9, 9, 9}), V({9, 9})}, zeros(6)},
    {cles, {V({3, 4}), S(-1)}, {T(zeros(4)), V({9, 9})}, {-3.2, 2.4, 2.4, -1.8, 0.6, 0.8}},
  });
}

// The curvature of the ellipse x = A cos t, y = B sin t (A = 1/sqrt(q0),
// B = 1/sqrt(q1)) about (0.5, 0.5): 1/R on a circle, A/B^2 at the end of
// the x axis, B/A^2 at the end of the y axis. The second term vanishes on a
// circle; on the x axis it is 3 k1 k2 A^4 (B^2 - A^2) / (B^6 a^3).
TEST(ItemsAdaptation, CourbureEllipse)
{
  const char* cles = "{ Type= ISCourbureEllipse }";
  verifieTable(
    {
      {cles, {V({0.8, 0.9}), S(1), S(1), V({1, 1})}, {S(9), S(9)}, {1, 0}},
      {cles, {V({0.2, 0.1}), S(1), S(1), V({1, 1})}, {S(9), S(9)}, {1, 0}},
      {cles, {V({0.5, 0.2}), S(1), S(1), V({4, 4})}, {S(9), S(9)}, {2, 0}},
      {cles, {V({1.5, 0.5}), S(0), S(7), V({0.25, 1})}, {S(9), S(9)}, {2, 0}},
      {cles, {V({0.5, 1.5}), S(0), S(7), V({0.25, 1})}, {S(9), S(9)}, {0.25, 0}},
      {cles, {V({1.5, 0.5}), S(1), S(0.5), V({0.25, 1})}, {S(9), S(9)}, {2, 3 * 0.5 * 16 * (1 - 4.0)}},
      // The centre has no angle: zeros.
      {cles, {V({0.5, 0.5}), S(1), S(1), V({1, 1})}, {S(9), S(9)}, {0, 0}},
    },
    1e-9);
}

// One row per case of the case table, with values worked out by hand.
TEST(ItemsAdaptation, FonctionsTest)
{
  auto passe = [](int p) { return "{ Type= ISfonctionTC } { Passe= " + std::to_string(p) + " }"; };
  const std::string c1 = passe(1), c2 = passe(2), c3 = passe(3), c4 = passe(4), c5 = passe(5), c6 = passe(6),
                    c7 = passe(7), c8 = passe(8), c9 = passe(9), c10 = passe(10), c11 = passe(11), c12 = passe(12),
                    c13 = passe(13), c15 = passe(15), c16 = passe(16), c17 = passe(17), c20 = passe(20),
                    c21 = passe(21), c23 = passe(23), c30 = passe(30), c31 = passe(31), c40 = passe(40),
                    c41 = passe(41), c100 = passe(100);
  verifieTable(
    {
      // X = 0.5, Y = 0: 0.025 sin 25 + atan(-0.1 + 1e-9).
      {c1.c_str(), {V({0.75, 0.5})}, {S(9)}, {0.025 * std::sin(25.0) + std::atan(-0.1 + 1e-9)}},
      {"{ Type= ISfonctionTC }", {V({0.75, 0.5})}, {S(9)}, {0.025 * std::sin(25.0) + std::atan(-0.1 + 1e-9)}},
      // sin(0.5 - 10 x) = 0 at x = 0.05, and 40 y + 0.5 = 0.
      {c2.c_str(), {V({0.05, -0.0125})}, {S(9)}, {0}},
      {c3.c_str(), {S(-2), S(2)}, {S(9)}, {-0.5}},
      {c4.c_str(), {S(0), S(0.5)}, {S(9)}, {2}},
      {c4.c_str(), {S(-0.25), S(0.5)}, {S(9)}, {2 * std::sin(pi / 4)}},
      {c4.c_str(), {S(0.6), S(0.5)}, {S(9)}, {0}},
      {c5.c_str(), {S(3)}, {S(9)}, {9}},
      {c5.c_str(), {S(3), S(2), S(5)}, {S(1)}, {1 + 2 + 3 * 5}},
      {c6.c_str(), {S(0), V({2, 1}), V({3, 4})}, {S(9)}, {6}},
      {c6.c_str(), {S(-1e3), V({2, 1}), V({3, 4})}, {S(9)}, {4 * 3}},
      {c7.c_str(), {S(-1), S(2)}, {S(9)}, {2 * std::tanh(-0.5)}},
      {c7.c_str(), {S(1), S(2)}, {S(9)}, {2 * std::tanh(0.5)}},
      {c7.c_str(), {S(1), V({2, 0.5})}, {S(9)}, {0.5 * std::tanh(2.0)}},
      // q = R^2 - X^2 + Y^2 = 1 - 0 + 1.
      {c8.c_str(), {V({0.5, 1.5, 0}), S(0), S(1)}, {S(9)}, {std::sqrt(2.0)}},
      {c8.c_str(), {V({2.5, 0.5, 0}), S(0), S(1)}, {S(9)}, {-std::sqrt(3.0)}},
      {c9.c_str(), {S(0.7), S(1), S(0.5)}, {S(9)}, {0.7}},
      {c9.c_str(), {S(100), S(1), S(0.5)}, {S(9)}, {1.5}},
      {c9.c_str(), {S(-100), S(1), S(0.5)}, {S(9)}, {-1.5}},
      // m = 0: the sum over the components of A sin(2 pi k sqrt(d_i)).
      {c10.c_str(), {V({1, 0}), S(0.25), S(0), S(2)}, {S(9)}, {2}},
      {c10.c_str(), {V({0}), S(0.25), S(1), S(2)}, {S(9)}, {std::sin(pi / 2 * std::tanh(2 * std::sin(pi / 2)))}},
      {c11.c_str(), {V({1, 1}), V({0, 0}), S(2), V({3, 4}), S(2)}, {V({9, 9})}, {3 - 2, 4 + 2}},
      {c11.c_str(), {V({3, 1}), V({0, 0}), S(2), V({3, 4}), S(2)}, {V({9, 9})}, {0, 0}},
      {c11.c_str(), {V({1, 1, 0}), V({0, 0, 0}), S(2), V({3, 4}), S(2)}, {V({9, 9})}, {9, 9}},
      {c12.c_str(), {V({1, 0}), S(0), S(0), S(2), S(1)}, {S(9)}, {2 * std::tanh(0.5)}},
      {c12.c_str(), {V({1, 0}), S(0), S(0), S(2), S(0)}, {S(9)}, {0}},
      // B = 0 becomes 1e-6: tanh(1e6 + ...) = 1.
      {c15.c_str(), {V({0.3, 0.2}), S(0), S(1), V({0, 0}), S(1)}, {S(9)}, {1}},
      {c16.c_str(), {V({3, 4}), S(2), S(1)}, {V({9, 9})}, {-2.0 / 5 * 3, -2.0 / 5 * 4}},
      {c16.c_str(), {V({0.3, 0.4}), S(2), S(1)}, {V({9, 9})}, {-0.6, -0.8}},
      {c17.c_str(), {V({0.3, 0.2}), S(0), S(1), V({0, 0}), S(1)}, {S(2)}, {2}},
      {c17.c_str(), {V({0.3, 0.2}), S(0), S(1), V({0, 0}), S(1)}, {S(-2)}, {-2}},
      {c20.c_str(), {V({1, 0}), S(1), S(1)}, {S(9)}, {std::tanh(-1.0)}},
      {c21.c_str(), {V({3, 4}), S(5), S(1)}, {S(9)}, {0}},
      {c23.c_str(), {S(0), S(2)}, {S(9)}, {0}},
      {c23.c_str(), {S(2), S(1)}, {S(9)}, {std::tanh(2.0) / 3}},
      // t = 2.5 T is brought back to 0.5 T; t = T stays.
      {c30.c_str(), {S(2), S(1), S(1), S(5), S(2)}, {S(9), V({9, 9})}, {2 * std::tanh(1.0) / std::tanh(1.0), 2, 0}},
      {c30.c_str(), {S(2), S(0.4), S(1), S(2), S(2)}, {S(9), V({9, 9})},
       {2 * (1 - std::tanh(1.6)), 2 * (1 - std::tanh(1.6)), 0}},
      {c30.c_str(), {S(2), S(1), S(1), S(0.5), S(2)}, {S(9), V({9, 9})},
       {2 * std::tanh(0.5) / std::tanh(1.0), 2 * std::tanh(0.5) / std::tanh(1.0), 0}},
      {c31.c_str(), {S(1), S(1), S(0)}, {S(9), V({9, 9})},
       {1.5 * std::sqrt(9.81), 1.5 * std::sqrt(9.81), 0}},
      {c40.c_str(), {S(0), S(0.5)}, {V({2, 3})}, {2, 3}},
      {c40.c_str(), {S(0.7), S(0.5)}, {V({2, 3})}, {0, 0}},
      {c41.c_str(), {S(0.5), S(1), S(0.5)}, {V({2, 3})}, {2, 3}},
      {c41.c_str(), {S(-1.25), S(1), S(0.5)}, {V({2, 3})}, {1.5, 2.25}},
      {c41.c_str(), {S(-2), S(1), S(0.5)}, {V({2, 3})}, {0, 0}},
      {c100.c_str(), {V({7, 8}), S(3)}, {V({0, 0, 0, 0, 0}), S(9)}, {0, 0, 0, 7, 8, 2}},
      // A number that names no case leaves every output alone.
      {c13.c_str(), {V({1, 2}), S(1)}, {S(9), S(8)}, {9, 8}},
    },
    1e-12);
}

// The inverse applied to blocks, the scaled inverse, the anisotropy ratio.
TEST(ItemsAdaptation, MaTC)
{
  verifieTable({
    // [[1, 2], [0, 1]]^-1 = [[1, -2], [0, 1]] on (1, 1) and (0, 3).
    {"{ Type= ISMaTC }", {T({1, 2, 0, 1}), V({1, 1, 0, 3})}, {V({9, 9, 9, 9}), S(9)}, {-1, 1, -6, 3, 0}},
    {"{ Type= ISMaTC } { Passe= 2 }", {S(2)}, {T({1, 0, 0, 4})}, {1, 0, 0, 0.25}},
    {"{ Type= ISMaTC } { Passe= 2 } { NbChampSolution= 2 }", {S(2)}, {T({1, 0, 0, 4}), S(6)}, {1, 0, 0, 0.25, 3}},
    {"{ Type= ISMaTC } { Passe= 2 }", {S(3)}, {T({2, 0, 0, 0, 1, 0, 0, 0, 4})}, {0.5, 0, 0, 0, 1, 0, 0, 0, 0.25}},
    {"{ Type= ISMaTC } { Passe= 3 }", {T({4, 0, 0, 1})}, {S(9)}, {2}},
    {"{ Type= ISMaTC } { Passe= 3 }", {T({1, 0, 0, 1})}, {S(9)}, {1}},
    // Eigenvalues 9 and 1 of a rotated tensor.
    {"{ Type= ISMaTC } { Passe= 3 }", {T({5, 4, 4, 5})}, {S(9)}, {3}},
  });
  // Another dimension: the message at every entry, nothing written.
  std::unique_ptr<ItemSolveur> trois = item("{ Type= ISMaTC } { Passe= 3 } { Dimension= 3 }");
  testing::internal::CaptureStdout();
  EXPECT_EQ(valeurs(calcule(*trois, {T({4, 0, 0, 1})}, {S(9)})), std::vector<double>{9});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " PAS IMPLEMENTE POUR LA DIMENSION 3\n");
}

// Passe 0: the isotropic metric 1/t.
TEST(ItemsAdaptation, CoucheLimitePasse0)
{
  const char* cles = "{ Type= ISMetriqueCoucheLimite } { Passe= 0 }";
  // h0 = 0.1, h1 = 0.5, hmax = 2.
  const double milieu = 0.5 * 0.5 + 2 * 0.5; // d2 = 0: l = 1/2
  verifieTable({
    {cles, {S(0.1), S(0), S(0.5), S(0.5), S(2)}, {T(zeros(4))}, {10, 0, 0, 10}},
    {cles, {S(0.1), S(-0.1), S(0.5), S(-0.5), S(2)}, {T(zeros(4))}, {0.5, 0, 0, 0.5}},
    // d1 just below 0: the weight 1/2; d1 = 0: the weight 1.
    {cles, {S(0.1), S(-1e-12), S(0.5), S(0), S(2)}, {T(zeros(4))},
     {1 / (0.5 * 0.1 + 0.5 * milieu), 0, 0, 1 / (0.5 * 0.1 + 0.5 * milieu)}},
    {cles, {S(0.1), S(-0.2), S(0.5), S(0), S(2)}, {T(zeros(9))},
     {1 / milieu, 0, 0, 0, 1 / milieu, 0, 0, 0, 1 / milieu}},
  },
               1e-9);
}

// Passe 1 from flow data at Re = 10^5: the friction law, the layer count,
// the band and the ramp, recomputed here as closed forms.
TEST(ItemsAdaptation, CoucheLimitePasse1)
{
  const char* cles = "{ Type= ISMetriqueCoucheLimite } { Passe= 1 }";
  const double Re = 1e5, q = 1.2, L = 2.0, y0 = -0.5, B = 3, E = 4;
  const double cf = std::exp(-2.3 * std::log(2 * 5 - 0.65));
  // y+ = 1: the first thickness y+ L / (Re sqrt(Cf/2)).
  const double delta1 = L / (Re * std::sqrt(cf / 2));
  // Turbulent: 0.38 Re^-0.2 = 0.038; N from the geometric sum reaching it.
  const double delta = 0.038;
  const int N = static_cast<int>(std::log(1 + delta * (q - 1) / delta1) / std::log(q));
  ASSERT_GT(N, 2);
  auto pile = [&](double e, int n) { return e * (std::pow(q, n + 1) - 1) / (q - 1); };
  auto entrees = [&](double regime, double eDebut, double J, double nDonne, double O, double sansVerification,
                     double y) {
    return std::vector<Vue>{S(Re), S(regime), S(1.9), S(q),     S(L), S(y),  S(eDebut),
                            S(B),  S(E),      S(J),   S(nDonne), S(O), S(sansVerification)};
  };
  const std::vector<Vue> sorties = {S(9), S(9), S(9), S(9), S(9), S(9), S(9), S(9)};
  // O = 0: no ramp.
  const std::vector<double> sansRampe = {
    y0 + pile(delta1, N), y0 - delta1 * (1 + q + q * q), double(N), delta1, B, E, delta1, -(y0 + delta)};
  // The laminar law, 5/sqrt(Re).
  const double deltaL = 5 / std::sqrt(Re);
  const int NL = static_cast<int>(std::log(1 + deltaL * (q - 1) / delta1) / std::log(q));
  // O = 5: G = 3 and J = 2 = G - 1 gives 1.1 delta1; B and E ramped by
  // 1/2 + J/(2G).
  const double e = 1.1 * delta1;
  // N given as 1: three layers above y0 all the same.
  verifieTable(
    {
      {cles, entrees(1, 0, 0, 0, 0, 0, y0), sorties, sansRampe},
      {cles, entrees(0, 0, 0, 0, 0, 0, y0), sorties,
       {y0 + pile(delta1, NL), y0 - delta1 * (1 + q + q * q), double(NL), delta1, B, E, delta1, -(y0 + deltaL)}},
      {cles, entrees(1, 10 * delta1, 2, 0, 5, 0, y0), sorties,
       {y0 + pile(e, N), y0 - e * (1 + q + q * q), double(N), e, B * (0.5 + 1.0 / 3), E * (0.5 + 1.0 / 3), delta1,
        -(y0 + delta)}},
      {cles, entrees(1, 0, 0, 1, 0, 0, y0), sorties,
       {y0 + pile(delta1, 2), y0 - delta1 * (1 + q + q * q), 1, delta1, B, E, delta1, -y0}},
      // No check: 10^7, whatever y0.
      {cles, entrees(1, 0, 0, 6, 0, 1, 0.25), sorties,
       {0.25 + pile(delta1, 6), 0.25 - delta1 * (1 + q + q * q), 6, delta1, B, E, delta1, 1e7}},
    },
    1e-12);
}

// Passe 2 on a straight wall in 2D: the distance y, n = (0, 1), a zero
// Hessian. Layer k = 1 holds the entry: h = e1 q, an aspect ratio of 5
// inside the stack, so 1/(h rho) along the wall and 1/h across it.
TEST(ItemsAdaptation, CoucheLimitePasse2Paroi)
{
  const char* cles = "{ Type= ISMetriqueCoucheLimite } { Passe= 2 }";
  const double e1 = 0.01, q = 1.2, h = e1 * q;
  auto entrees = [&](double y, double s, double iso) {
    return std::vector<Vue>{S(e1),  S(5),    S(q),     S(0.1), S(0.5), S(y),   V({0, 1}), T({0, 0, 0, 0}),
                            S(0.2), S(0.05), S(s),     S(1),   S(0.2), S(20),  S(1),      S(iso)};
  };
  const std::vector<Vue> sorties = {T(zeros(4)), S(9), S(9)};
  verifieTable(
    {
      {cles, entrees(-0.015, 1, 0), sorties, {1 / (h * 5), 0, 0, 1 / h, h, 5}},
      // iso, or outside the box: 1/h on the diagonal.
      {cles, entrees(-0.015, 1, 1), sorties, {1 / h, 0, 0, 1 / h, h, 5}},
      {cles, entrees(-0.015, -1, 0), sorties, {1 / h, 0, 0, 1 / h, h, 5}},
      // On the outer face of the box every eigenvalue is 1/h.
      {cles, entrees(-0.015, 0, 0), sorties, {1 / h, 0, 0, 1 / h, h, 5}},
    },
    1e-9);
}

// Passe 2 in 3D outside a unit sphere (y = 1 - r, so n = -x/r and
// Hs = -(I - x x^T/r^2)/r) and outside a unit cylinder about z: across the
// layers 1/h, along the wall the curvature 1/r scaled by k/(2 pi) where it
// lies between 1/(h rho) and 1/h; the axis of the cylinder is flat and
// gets 1/(h rho). Whatever tangent directions the item picks, they must be
// orthonormal for the metric to be this one.
TEST(ItemsAdaptation, CoucheLimitePasse2SphereEtCylindre)
{
  const char* cles = "{ Type= ISMetriqueCoucheLimite } { Passe= 2 }";
  const double e1 = 0.01, q = 1.2, h = e1 * q, k = 400, rho = 5;
  struct Cas {
    std::vector<double> direction; // unit, from the centre (or the axis)
    bool cylindre;
  };
  const Cas cas[] = {{{0, 0, 1}, false},
                     {{1.0 / 3, 2.0 / 3, 2.0 / 3}, false},
                     {{0.6, 0.8, 0}, false},
                     {{0.6, 0.8, 0}, true},
                     {{1, 0, 0}, true},
                     {{-1 / std::sqrt(2.0), 1 / std::sqrt(2.0), 0}, true}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::PrintToString(c.direction) + (c.cylindre ? " cylinder" : " sphere"));
    const double r = 1.015;
    const std::vector<double>& e = c.direction;
    std::vector<double> n(3), Hs(9);
    for (int i = 0; i < 3; ++i) n[i] = -e[i];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        Hs[i * 3 + j] = -((i == j ? 1.0 : 0.0) - e[i] * e[j] - (c.cylindre && i == 2 && j == 2 ? 1.0 : 0.0)) / r;
    std::vector<Vue> entrees = {S(e1),  S(5),    S(q), S(0.1), S(0.5), S(1 - r), V(n),   T(Hs),
                                S(0.2), S(0.05), S(1), S(1),   S(0.2), S(k),     S(1),   S(0)};
    const double courbure = k / (2 * pi * r);
    ASSERT_GT(courbure, 1 / (h * rho));
    ASSERT_LT(courbure, 1 / h);
    std::vector<std::vector<double>> repere = {e};
    std::vector<double> poids = {1 / h};
    if (c.cylindre) {
      repere.push_back({-e[1], e[0], 0});
      repere.push_back({0, 0, 1});
      poids.insert(poids.end(), {courbure, 1 / (h * rho)});
    } else {
      // Any orthonormal pair of the tangent plane.
      std::vector<double> t1 = std::fabs(e[2]) < 0.9 ? std::vector<double>{-e[1], e[0], 0}
                                                      : std::vector<double>{1, 0, 0};
      double nt = 0, pe = 0;
      for (int i = 0; i < 3; ++i) pe += t1[i] * e[i];
      for (int i = 0; i < 3; ++i) t1[i] -= pe * e[i];
      for (double v : t1) nt += v * v;
      for (double& v : t1) v /= std::sqrt(nt);
      const std::vector<double> t2 = {e[1] * t1[2] - e[2] * t1[1], e[2] * t1[0] - e[0] * t1[2],
                                      e[0] * t1[1] - e[1] * t1[0]};
      repere.push_back(t1);
      repere.push_back(t2);
      poids.insert(poids.end(), {courbure, courbure});
    }
    std::vector<double> attendu = tenseurAdaptation(repere, poids);
    // Components below 0.001/h are dropped.
    for (double& v : attendu)
      if (std::fabs(v * h) < 0.001) v = 0;
    attendu.insert(attendu.end(), {h, rho});
    std::unique_ptr<ItemSolveur> it = item(cles);
    const std::vector<double> obtenu = valeurs(calcule(*it, entrees, {T(zeros(9)), S(9), S(9)}));
    ASSERT_EQ(obtenu.size(), attendu.size());
    for (std::size_t j = 0; j < obtenu.size(); ++j) EXPECT_NEAR(obtenu[j], attendu[j], 1e-6) << "value " << j;
  }
}

// `entrees` with entry k replaced by v.
std::vector<Vue> avec(std::vector<Vue> entrees, std::size_t k, Vue v)
{
  entrees[k] = std::move(v);
  return entrees;
}

// The refusals, one parameterised case each so that the death tests spread.
const std::vector<Refus>& refusAdaptation()
{
  static const std::string bl2 = "{ Type= ISMetriqueCoucheLimite } { Passe= 2 }";
  static const std::vector<Vue> entrees2 = {S(0.01), S(1), S(1.2), S(0.1), S(0.5), S(-0.01), V({0, 1}), T(zeros(4)),
                                            S(0.2),  S(0.05), S(1), S(1),   S(0.2), S(20),    S(1),      S(0)};
  static const std::vector<Vue> entrees1 = {S(1e5), S(1), S(1), S(1.2), S(1), S(0.1), S(0),
                                            S(1),   S(1), S(0), S(6),   S(0), S(0)};
  static const std::vector<Refus> refus = {
    {"{ Type= ISCourbure }", {V({1, 2})}, {T(zeros(4)), V({0, 0})},
     "Erreur : l'item ISCourbure attend 2 champs parametres et 2 champs solutions, il en a 1 et 2"},
    {"{ Type= ISCourbure }", {V({1, 2}), S(1)}, {T(zeros(3)), V({0, 0})},
     "Erreur : l'item ISCourbure : le champ solution 0 a 3 composantes, il en faut 4"},
    {"{ Type= ISCourbureEllipse }", {V({1}), S(1), S(1), V({1, 1})}, {S(0), S(0)},
     "Erreur : l'item ISCourbureEllipse : le champ parametre 0 a 1 composantes, il en faut 2"},
    {"{ Type= ISfonctionTC } { Passe= 8 }", {V({1, 2}), S(0), S(1)}, {S(0)},
     "Erreur : l'item ISfonctionTC : le champ parametre 0 a 2 composantes, il en faut 3"},
    {"{ Type= ISfonctionTC } { Passe= 10 }", {V({1, 2, 3, 4}), S(0), S(1), S(1)}, {S(0)},
     "Erreur : l'item ISfonctionTC \\(Passe 10\\) : la position \\(champ parametre 0\\) a 4 composantes, 3 au plus"},
    {"{ Type= ISfonctionTC } { Passe= 12 }", {V({1, 2}), S(0), S(1), S(1), S(3)}, {S(0)},
     "Erreur : l'item ISfonctionTC \\(Passe 12\\) : 3 centres demandes"},
    {"{ Type= ISfonctionTC } { Passe= 1 }", {S(1)}, {S(0)},
     "Erreur : l'item ISfonctionTC : le champ parametre 0 a 1 composantes, il en faut 2"},
    {"{ Type= ISfonctionTC } { Passe= 6 }", {S(1), S(1), V({1, 1})}, {S(0)},
     "Erreur : l'item ISfonctionTC : le champ parametre 1 a 1 composantes, il en faut 2"},
    {"{ Type= ISfonctionTC } { Passe= 30 }", {S(1), S(1), S(1), S(5), S(1)}, {S(0)},
     "Erreur : l'item ISfonctionTC \\(Passe 30\\) attend 5 champs parametres et 2 champs solutions, il en a 5 et 1"},
    {"{ Type= ISfonctionTC } { Passe= 30 }", {S(1), S(1), S(1), S(5), S(0)}, {S(0), V({0, 0})},
     "Erreur : l'item ISfonctionTC \\(Passe 30\\) : la periode \\(champ parametre 4\\) vaut 0"},
    // The copy of case 100 would write S0[4] and S0[5] of a field of 5.
    {"{ Type= ISfonctionTC } { Passe= 100 }", {V({7, 8}), S(4)}, {V({0, 0, 0, 0, 0}), S(0)},
     "Erreur : l'item ISfonctionTC \\(Passe 100\\) : copier 2 composantes a partir de la composante 4 depasse"},
    {"{ Type= ISfonctionTC } { Passe= 100 }", {V({7, 8}), S(-1)}, {V({0, 0, 0, 0, 0}), S(0)},
     "a partir de la composante -1 depasse le champ solution 0, qui en a 5"},
    {"{ Type= ISMaTC }", {T({1, 0, 0, 1}), V({1, 1, 1, 1})}, {V({0, 0}), S(0)},
     "Erreur : l'item ISMaTC : le champ solution 0 a 2 composantes, il en faut 4"},
    {"{ Type= ISMaTC } { Passe= 2 } { NbChampSolution= 2 }", {S(2)}, {T(zeros(4))},
     "Erreur : l'item ISMaTC \\(Passe 2\\) attend 1 champs parametres et 2 champs solutions, il en a 1 et 1"},
    {"{ Type= ISMaTC } { Passe= 3 }", {V({1, 0, 1})}, {S(0)},
     "Erreur : l'item ISMaTC : le champ parametre 0 a 3 composantes, il en faut 4"},
    {"{ Type= ISMetriqueCoucheLimite } { Passe= 0 }", {S(1), S(1), S(1), S(1)}, {T(zeros(4))},
     "Erreur : l'item ISMetriqueCoucheLimite \\(Passe 0\\) attend 5 champs parametres"},
    {"{ Type= ISMetriqueCoucheLimite }", entrees1, {S(0), S(0), S(0), S(0), S(0), S(0), S(0)},
     "Erreur : l'item ISMetriqueCoucheLimite \\(Passe 1\\) attend 13 champs parametres et 8 champs solutions"},
    // N given, no check of delta: y0 > 0 does not fit.
    {"{ Type= ISMetriqueCoucheLimite }", entrees1, {S(0), S(0), S(0), S(0), S(0), S(0), S(0), S(0)},
     "Probleme dans ISMetriqueCoucheLimite! La box 2 est trop petite pour contenir la couche limite !"},
    {bl2, entrees2, {T(zeros(4)), S(0), S(0)},
     "Erreur : l'item ISMetriqueCoucheLimite \\(Passe 2\\) : 1 couches \\(champ parametre 1\\), il en faut de 2 a "
     "10000"},
    // A layer count from a field value is walked layer by layer at every
    // entry: a billion of them is refused, not run.
    {bl2, avec(entrees2, 1, S(5e8)), {T(zeros(4)), S(0), S(0)},
     "Erreur : l'item ISMetriqueCoucheLimite \\(Passe 2\\) : 500000000 couches \\(champ parametre 1\\), il en faut "
     "de 2 a 10000"},
    {"{ Type= ISMetriqueCoucheLimite }", avec(entrees1, 10, S(5e8)), {S(0), S(0), S(0), S(0), S(0), S(0), S(0), S(0)},
     "Erreur : l'item ISMetriqueCoucheLimite \\(Passe 1\\) : 5e\\+08 couches, il en faut au plus 10000"},
    // Beyond any integer, or not a number: refused, not truncated to none.
    {"{ Type= ISMetriqueCoucheLimite }", avec(entrees1, 10, S(1e300)), {S(0), S(0), S(0), S(0), S(0), S(0), S(0), S(0)},
     "Erreur : l'item ISMetriqueCoucheLimite \\(Passe 1\\) : 1e\\+300 couches, il en faut au plus 10000"},
    {"{ Type= ISMetriqueCoucheLimite }", avec(entrees1, 10, S(std::nan(""))),
     {S(0), S(0), S(0), S(0), S(0), S(0), S(0), S(0)},
     "Erreur : l'item ISMetriqueCoucheLimite \\(Passe 1\\) : [-]?nan couches, il en faut au plus 10000"},

    {bl2, entrees2, {T(zeros(3)), S(0), S(0)},
     "Erreur : l'item ISMetriqueCoucheLimite : le champ solution 0 a 3 composantes, il en faut 4"},
  };
  return refus;
}

class RefusAdaptation : public testing::TestWithParam<std::size_t>
{
};

TEST_P(RefusAdaptation, FinDuCalcul) { verifieRefus({refusAdaptation()[GetParam()]}); }

INSTANTIATE_TEST_SUITE_P(ItemsAdaptation, RefusAdaptation, testing::Range<std::size_t>(0, refusAdaptation().size()));
