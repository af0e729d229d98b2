#include "solveurs/SolveurMultiChamp.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

// Field-pair blocks and field vectors placed into the element system,
// node-major and field-major inside a node.

namespace {

class MultiChamp : public SolveurMultiChamp {
public:
  // Fields of `comp` components on `noeuds` row and column nodes, block
  // size the total of the components, system zeroed.
  MultiChamp(std::vector<int> comp, int noeuds) : SolveurMultiChamp(static_cast<int>(comp.size()), comp.data())
  {
    setBlockSize(decalages[nbChamps]);
    setTaille(noeuds, noeuds);
    alloue_a_b_loc();
    initialise_a_b_loc();
  }
  std::vector<double> a() const { return std::vector<double>(a_loc, a_loc + tailleA()); }
  std::vector<double> b() const { return std::vector<double>(b_loc, b_loc + tailleB()); }
  // Entry (row unknown r of node i, column unknown c of node j).
  double& A(std::vector<double>& m, int i, int r, int j, int c) const
  {
    return m[((i * nbColonnes + j) * blockSize + r) * blockSize + c];
  }
};

std::vector<double> valeurs(int n, double debut = 1.0)
{
  std::vector<double> v(n);
  std::iota(v.begin(), v.end(), debut);
  return v;
}

TEST(MultiChampDisposition, OffsetsAndReplacement)
{
  SolveurMultiChamp s(2, std::vector<int>{3, 1}.data());
  EXPECT_EQ(s.donneNbChamps(), 2);
  EXPECT_EQ(s.donneDecalage(0), 0);
  EXPECT_EQ(s.donneDecalage(1), 3);
  EXPECT_EQ(s.donneDecalage(2), 4);
  s.setChamps(3, std::vector<int>{1, 0, 2}.data());
  EXPECT_EQ(s.donneNbChamps(), 3);
  EXPECT_EQ(s.donneNbComposantesChamp(1), 0);
  EXPECT_EQ(s.donneDecalage(2), 1);
  EXPECT_EQ(s.donneDecalage(3), 3);
  EXPECT_EQ(s.nbInconnuesLocales(), 0);  // the layout leaves the block size alone
}

// Velocity (2 components) and pressure (1) on 2 nodes: block size 3.
TEST(MultiChampAjout, HandPlacedEntries)
{
  MultiChamp s({2, 1}, 2);
  const std::vector<double> bloc = valeurs(4 * 2);  // rows of field 0, columns of field 1
  s.ajoute_bloc_a_loc(0, 1, bloc.data(), 1, 0);
  std::vector<double> attendu(s.tailleA(), 0.0);
  // Value (i*2+k, j+l) -> block (i, j) row k, column 2; transposed -> block (j, i) row 2, column k.
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j) {
        const double v = bloc[(i * 2 + k) * 2 + j];
        s.A(attendu, i, k, j, 2) += v;
        s.A(attendu, j, 2, i, k) += v;
      }
  EXPECT_EQ(s.a(), attendu);
  EXPECT_EQ(s.a()[2], 1.0);   // block (0,0), row 0, column 2
  EXPECT_EQ(s.a()[32], 8.0);  // block (1,1), row 1, column 2
  EXPECT_EQ(s.a()[34], 8.0);  // its transpose: row 2, column 1

  const std::vector<double> vitesse = valeurs(4, 10.0), pression = valeurs(2, 20.0);
  s.ajoute_bloc_b_loc(0, vitesse.data());
  s.ajoute_bloc_b_loc(1, pression.data());
  s.ajoute_bloc_b_loc(1, pression.data());
  EXPECT_EQ(s.b(), (std::vector<double>{10, 11, 40, 12, 13, 42}));
}

TEST(MultiChampAjout, EquivalentCalls)
{
  struct Cas {
    std::vector<int> comp;
    int f, g, transpose;
  };
  const Cas cas[] = {{{2, 1}, 0, 1, 0}, {{2, 1}, 1, 0, 1}, {{3, 1, 2}, 2, 0, 1}, {{1, 3}, 0, 1, 0}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::Message() << c.f << "," << c.g << " transpose " << c.transpose);
    const int noeuds = 3;
    // A block with rows of field g and columns of field f.
    const std::vector<double> bloc = valeurs(noeuds * c.comp[c.g] * noeuds * c.comp[c.f], 0.5);

    MultiChamp direct(c.comp, noeuds), echange(c.comp, noeuds), cible(c.comp, noeuds);
    direct.ajoute_bloc_a_loc(c.g, c.f, bloc.data(), c.transpose, 0);
    // swap reads the block as rows of the second argument's field.
    echange.ajoute_bloc_a_loc(c.f, c.g, bloc.data(), c.transpose, 1);
    EXPECT_EQ(echange.a(), direct.a());
    // ajoute_bloc_a takes its fields the other way round.
    std::vector<double> tableau(direct.tailleA(), 0.0);
    cible.ajoute_bloc_a(c.f, c.g, bloc.data(), tableau.data(), c.transpose);
    EXPECT_EQ(tableau, direct.a());
    EXPECT_EQ(cible.a(), std::vector<double>(direct.tailleA(), 0.0));  // a_loc untouched

    // Adding twice doubles; nothing is overwritten.
    direct.ajoute_bloc_a_loc(c.g, c.f, bloc.data(), c.transpose, 0);
    std::vector<double> double_ = tableau;
    for (double& v : double_) v *= 2.0;
    EXPECT_EQ(direct.a(), double_);
  }
}

TEST(MultiChampAjout, SameFieldTransposedAndEmptyField)
{
  MultiChamp s({2, 0, 1}, 2);
  const std::vector<double> bloc = valeurs(4 * 4);
  s.ajoute_bloc_a_loc(0, 0, bloc.data(), 1, 0);
  std::vector<double> a = s.a();
  // A diagonal entry of a diagonal node block gets the value twice.
  EXPECT_EQ(s.A(a, 1, 1, 1, 1), 2 * bloc[3 * 4 + 3]);
  // An off-diagonal one gets its value and its mirror's.
  EXPECT_EQ(s.A(a, 0, 1, 1, 0), bloc[1 * 4 + 2] + bloc[2 * 4 + 1]);

  // The field without components adds nothing, whatever its partner.
  const std::vector<double> avant = s.a(), bAvant = s.b();
  s.ajoute_bloc_a_loc(1, 2, bloc.data(), 1, 0);
  s.ajoute_bloc_a_loc(0, 1, bloc.data(), 1, 1);
  s.ajoute_bloc_b_loc(1, bloc.data());
  EXPECT_EQ(s.a(), avant);
  EXPECT_EQ(s.b(), bAvant);

  std::vector<double> b(s.tailleB(), 1.0);
  const std::vector<double> v = valeurs(2, 5.0);
  s.ajoute_bloc_b(2, v.data(), b.data());
  EXPECT_EQ(b, (std::vector<double>{1, 1, 6, 1, 1, 7}));
}

}  // namespace
