// The automaton's cell grid on a given box: counts and rounding, numbering
// and centres, the edge point, box tests, and the 32-bit limit of the
// numbering (a grid of exactly 2^32 - 1 cells is accepted, one row more is
// refused).
#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellulesProfile.h"
#include "parallele/MaillageT.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// One triangle or tetrahedron at the given nodes, owned by process 0.
std::unique_ptr<KvPartitionnement::MaillageT> simplexeSeul(const std::vector<double>& noeuds, int d)
{
  // Coordinates are packed d per node: six numbers in 2-D give 3 nodes, a triangle, and twelve in
  // 3-D give 4, a tetrahedron.
  const int n = static_cast<int>(noeuds.size()) / d;
  std::vector<int> numeros(n);
  for (int k = 0; k < n; ++k) numeros[k] = k + 1;
  // numeros ends with this function and noeuds may be a caller's temporary, so both pointers are
  // good during the constructor call only.
  return std::make_unique<KvPartitionnement::MaillageT>(1, 0, n, d, 1, n, noeuds.data(), numeros.data());
}

// The grid gets the mesh by address and does not own it, so the caller's mesh must outlive the
// result. Pass silence = false inside an EXPECT_EXIT: a capture would redirect standard output
// again and undo the dup2 that lets the message be matched.
std::unique_ptr<GestionCellulesProfile> grilleSur(KvPartitionnement::MaillageT& m, double h,
                                                  const std::vector<double>& boite, bool silence = true)
{
  auto g = std::make_unique<GestionCellulesProfile>(true, true);
  g->setMaillage(&m);
  if (silence) testing::internal::CaptureStdout();
  g->initialise(h, 1.3, boite.data());
  if (silence) testing::internal::GetCapturedStdout();
  return g;
}

} // namespace

TEST(GrilleCellules, NombresPasEtCentres)
{
  auto m = simplexeSeul({0, 0, 1, 0, 0, 1}, 2);
  auto g = std::make_unique<GestionCellulesProfile>(true, true);
  g->setMaillage(m.get());
  const std::vector<double> boite{0, 0, 1, 1};
  testing::internal::CaptureStdout();
  // A width of 1 holds ten cells of 0.1 and gains one on each side: 12 per axis, 144 in all.
  g->initialise(0.1, 1.3, boite.data());
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_EQ(sortie, "Nb d'elements : 1\nDimension du maillage : 2 Degres de liberte : 3\n"
                    "Nb cellules total= 144/4294967295 soit 3.35276e-06%\n");
  EXPECT_DOUBLE_EQ(g->donneBoite()[0], -0.1);
  EXPECT_DOUBLE_EQ(g->donneBoite()[3], 1.1);
  EXPECT_EQ(g->donneNbCellules()[0], 12u);
  EXPECT_EQ(g->donneNbCellules()[1], 12u);
  // The strides are running products of the counts: 1 along x, 12 along y, then the total.
  const std::uint32_t* s = g->donneDeplacements();
  EXPECT_EQ(s[0], 1u);
  EXPECT_EQ(s[1], 12u);
  EXPECT_EQ(s[2], 144u);
  double x[2];
  // 13 = 1 + 1 x 12 is cell (1, 1), whose centre lies 1.5 cells from the widened corner: -0.1 +
  // 0.15 = 0.05.
  g->centreCellule(13, x);
  EXPECT_NEAR(x[0], 0.05, 1e-12);
  EXPECT_NEAR(x[1], 0.05, 1e-12);
  EXPECT_EQ(g->numeroCellule(x), 13u);
  // A point on a cell edge belongs to the cell above it.
  const double bord[] = {0.0, 0.0};
  EXPECT_EQ(g->numeroCellule(bord), 13u);
  const double coin[] = {-0.1, -0.1};
  EXPECT_EQ(g->numeroCellule(coin), 0u);

  // Boxes include both bounds; boiteConcernee tests the two corners only.
  const double b[] = {0, 0, 1, 1};
  const double surBord[] = {1.0, 0.0};
  // Just past the bound: the box test has no tolerance.
  const double dehors[] = {1.0 + 1e-12, 0.5};
  EXPECT_TRUE(g->estDansBoite(surBord, b));
  EXPECT_FALSE(g->estDansBoite(dehors, b));
  // A record is a flag, then the lower and upper corners of its box B; q is a bare box. A flag of
  // 1 accepts q however far away it is, while 0.5 does not.
  struct Cas {
    const char* quoi;
    double enregistrement[5];
    double q[4];
    bool concernee;
  };
  const Cas table[] = {
      {"lower corner inside", {0, 0, 0, 1, 1}, {0.5, 0.5, 3, 3}, true},
      {"upper corner on the bound", {0, 0, 0, 1, 1}, {-1, -1, 1, 1}, true},
      {"contains B, no corner in it", {0, 0, 0, 1, 1}, {-1, -1, 2, 2}, false},
      {"flag set", {1, 0, 0, 1, 1}, {5, 5, 6, 6}, true},
      {"flag below one", {0.5, 0, 0, 1, 1}, {5, 5, 6, 6}, false},
  };
  for (const Cas& c : table) EXPECT_EQ(g->boiteConcernee(c.enregistrement, c.q), c.concernee) << c.quoi;
}

TEST(GrilleCellules, ArrondiDuNombreDeCellules)
{
  auto m = simplexeSeul({0, 0, 1, 0, 0, 1}, 2);
  // Widened by one cell each side: a given width w holds w + 2 cells.
  struct Cas {
    double largeur; // of the given box, in cells
    std::uint32_t n;
  };
  // The count goes to the nearest integer, halves upwards: 8.5 gives 9 + 2 = 11, 8.4999 gives 8 +
  // 2 = 10. Truncation would turn 7.999999999 into 9 cells and lose one to rounding noise.
  const Cas table[] = {{8.4, 10}, {8.6, 11}, {7.999999999, 10}, {8.5, 11}, {8.4999, 10}};
  for (const Cas& c : table) {
    auto g = grilleSur(*m, 1.0, {0, 0, c.largeur, 1});
    EXPECT_EQ(g->donneNbCellules()[0], c.n) << c.largeur;
  }
}

TEST(GrilleCellules, NumerotationSur32Bits)
{
  auto m = simplexeSeul({0, 0, 1, 0, 0, 1}, 2);
  // 65535 x 65537 = 2^32 - 1 cells.
  auto g = grilleSur(*m, 1.0, {0, 0, 65533, 65535});
  EXPECT_EQ(g->donneDeplacements()[2], 4294967295u);
  double x[2];
  // The last cell is (65534, 65536), so its centre is -1 + 65534.5 along x and -1 + 65536.5 along
  // y.
  g->centreCellule(4294967294u, x);
  EXPECT_DOUBLE_EQ(x[0], 65533.5);
  EXPECT_DOUBLE_EQ(x[1], 65535.5);
  EXPECT_EQ(g->numeroCellule(x), 4294967294u);

  // One row more, a product of exactly 2^32 (0 in 32 bits) and a count that
  // alone passes 32 bits: all refused.
  struct Cas {
    const char* quoi;
    std::vector<double> boite;
  };
  // With the two added cells these are 65535 x 65538, 65536 x 65536 and 5000000002 along x alone.
  const Cas table[] = {{"one row more", {0, 0, 65533, 65536}},
                       {"wraps round", {0, 0, 65534, 65534}},
                       {"count beyond 32 bits", {0, 0, 5e9, 1}}};
  for (const Cas& c : table) {
    // The refusal ends the process, so it runs in a child; the dup2 there leaves the parent's
    // output alone.
    EXPECT_EXIT(
        {
          dup2(STDERR_FILENO, STDOUT_FILENO);
          grilleSur(*m, 1.0, c.boite, false);
        },
        testing::ExitedWithCode(1), "probleme : il y a trop de cellules")
        << c.quoi;
  }
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        grilleSur(*m, 0.0, {0, 0, 1, 1}, false);
      },
      testing::ExitedWithCode(1), "Erreur : la taille des cellules");
}

TEST(GrilleCellules, SecondInitialiseEtMotCleRemplace)
{
  auto m = simplexeSeul({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, 3);
  auto g = grilleSur(*m, 0.5, {0, 0, 0, 1, 1, 1});
  EXPECT_EQ(g->donneDeplacements()[3], 64u);
  g->ajouteElements({0});
  EXPECT_NE(g->premiere(), g->fin());
  testing::internal::CaptureStdout();
  // Counts become 2 / 0.25 + 2 = 10 and 1 / 0.25 + 2 = 6 twice, hence 360 cells. The temporary
  // vector lives until the call returns.
  g->initialise(0.25, 1.0, std::vector<double>{0, 0, 0, 2, 1, 1}.data());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(g->donneNbCellules()[0], 10u);
  EXPECT_EQ(g->donneDeplacements()[3], 360u);
  // The grid starts again with an empty storage.
  EXPECT_EQ(g->premiere(), g->fin());
  EXPECT_EQ(g->nbCellulesStockees(), 0u);

  testing::internal::CaptureStdout();
  GestionCellules::signaleMotCleRemplace("Phase", "Structure");
  const std::string texte = testing::internal::GetCapturedStdout();
  const std::string ligne = "##### ATTENTION! ##### le mot-cle Phase a ete remplace par Structure\n";
  std::string attendu;
  for (int i = 0; i < 100; ++i) attendu += ligne;
  EXPECT_EQ(texte, attendu);
}

TEST(GrilleCellules, ListeDeSortie)
{
  GestionCellulesProfile g(true, true);
  struct Cas {
    bool illimite;
    std::uint32_t capacite;
    int records;
    bool critique;
  };
  // An unlimited buffer or a capacity of 0 is never critical; for a capacity of 10 the alarm
  // starts at 8 records, before the list is full.
  const Cas table[] = {{true, 10, 9, false}, {false, 0, 5, false}, {false, 10, 7, false}, {false, 10, 8, true}};
  for (const Cas& c : table) {
    g.bufferIllimite = c.illimite;
    g.tailleBuffer = c.capacite;
    // One grid serves the whole table, so the records of the case before must go first.
    g.listeSortie().clear();
    for (int r = 0; r < c.records; ++r) g.listeSortie().emplace_back(DCLiquide::instance(), r, 0);
    EXPECT_EQ(g.tailleListeSortie(), static_cast<std::size_t>(c.records));
    EXPECT_EQ(g.remplissageCritique(), c.critique) << c.capacite << " " << c.records;
  }
  // Emptying the stored cells also drops the 8 output records left by the last case.
  g.videCellulesStockees();
  EXPECT_EQ(g.tailleListeSortie(), 0u);
}
