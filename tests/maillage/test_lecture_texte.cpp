#include "maillage/LectureMaillageTexte.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The text file of a grid of n^3 cubes of six tetrahedra each (the Kuhn
// split, vertices turned so that every determinant is positive),
// coordinates i / n written as the shortest decimals.
std::string grilleCubes(int n)
{
  auto numero = [n](int i, int j, int k) { return 1 + i + (n + 1) * (j + (n + 1) * k); };
  std::ostringstream texte;
  texte.precision(17);
  texte << (n + 1) * (n + 1) * (n + 1) << " 3 " << 6 * n * n * n << " 4\n";
  for (int k = 0; k <= n; ++k)
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        texte << static_cast<double>(i) / n << ' ' << static_cast<double>(j) / n << ' ' << static_cast<double>(k) / n
              << '\n';
  const int ordres[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        for (int p = 0; p < 6; ++p) {
          int c[3] = {i, j, k};
          int s[4] = {numero(i, j, k), 0, 0, 0};
          for (int a = 0; a < 3; ++a) {
            ++c[ordres[p][a]];
            s[a + 1] = numero(c[0], c[1], c[2]);
          }
          if (p >= 3) std::swap(s[1], s[2]);
          texte << s[0] << ' ' << s[1] << ' ' << s[2] << ' ' << s[3] << '\n';
        }
  return texte.str();
}

} // namespace

// The search for nodes at the same coordinates stays linear on a regular
// grid of 2^k cubes a side, whose coordinates are binary fractions ending in
// long runs of zero bits: a table slot taken from the low bits of a poorly
// mixed key puts the nodes in a few long runs, and the search then grows with
// the square of the nodes (seconds here, minutes at a million tetrahedra).
// The 35,937 nodes take milliseconds; the bound is far above that and well
// below the quadratic search.
TEST(LectureMaillageTexte, NoeudsConfondusCherchesEnTempsLineaireSurUneGrille)
{
  const int n = 32;
  std::istringstream flux(grilleCubes(n));
  LectureMaillageTexte lecture(flux, "grille");
  lecture.litEnTete();
  ASSERT_EQ(lecture.nbNoeuds, (n + 1) * (n + 1) * (n + 1));
  std::vector<double> x(static_cast<std::size_t>(lecture.nbNoeuds) * 3);
  lecture.litCoordonnees(x.data());
  int ligne[4];
  for (int e = 0; e < lecture.nbLignes; ++e) lecture.litLigne(e, ligne);
  EXPECT_EQ(lecture.donneNbReorientes(), 0);
  const auto debut = std::chrono::steady_clock::now();
  lecture.verifieNoeuds();
  const double secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  EXPECT_LT(secondes, 1.0);
}
