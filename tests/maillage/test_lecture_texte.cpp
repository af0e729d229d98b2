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

// The header check counts the numbers of the whole text sixteen bytes at a
// time: words that straddle a block's edge are counted once, the count
// stops at a closing brace or at the first word that is no number (-1 when
// it comes before the expected count), wherever they fall in a block, and
// bytes from 128 up are no blanks.
TEST(LectureMaillageTexte, CompteDesNombresAuxBordsDesBlocs)
{
  auto repete = [](const std::string& mot, int fois) {
    std::string texte;
    for (int i = 0; i < fois; ++i) texte += mot;
    return texte;
  };
  struct Cas {
    const char* nom;
    std::string texte;
    long long attendus;
    long long compte;
  };
  const Cas cas[] = {
      {"vide", "", 3, 0},
      {"blancs seuls", repete(" \t\n\r\v\f", 9), 3, 0},
      {"quarante nombres", repete("1 ", 40), 40, 40},
      {"tous les blancs", repete("1\t2\n3\r4\v5\f6 ", 6), 36, 36},
      {"mot a cheval", std::string(13, ' ') + "0.123456789 -2.5e+3\n+7 .5", 4, 4},
      {"mot de seize octets", repete("1234567890123456", 1) + " 1 " + repete("9", 40) + " 2", 4, 4},
      {"mot non nombre apres vingt", repete("1 ", 20) + "x 1 1", 20, 20},
      {"mot non nombre trop tot", repete("1 ", 20) + "x 1 1", 21, -1},
      {"mot non nombre en fin de bloc", repete("1 ", 7) + " x", 8, -1},
      {"accolade", repete("2 ", 30) + "} 5 6", 30, 30},
      {"accolade collee", repete("2 ", 30) + "3}4 5", 31, 31},
      {"accolade en tete", "} " + repete("1 ", 20), 0, 0},
      {"octet haut en tete de mot", repete("1 ", 10) + "\xC3\xA9 1 1", 10, 10},
      {"octet haut dans un nombre", repete("1 ", 10) + "1\xC3\xA9 1 1", 13, 13},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(compteNombresTexte(c.texte.data(), c.texte.data() + c.texte.size(), c.attendus), c.compte);
  }
}
