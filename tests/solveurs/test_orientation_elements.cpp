// An element's system does not depend on the order of its vertices: the
// tetrahedron with two vertices exchanged (its measure's sign turned) gives
// the same system, rows and columns exchanged alike. Meshes built in code or
// by a remeshing are not turned round, so either order reaches the elements.
// The fields are functions of position, so they follow the vertices.
#include "ElementUniqueEssai.h"

#include "enregistrement/Enregistrement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using essai::ElementUnique;
using essai::Points;
using Position = ElementUnique::Position;

double lineaire(const Position& p) { return 1.0 + 2.0 * p[0] - 3.0 * p[1] + 0.5 * p[2]; }
double autre(const Position& p) { return 0.2 - p[0] + 0.7 * p[1] + 1.5 * p[2]; }
// The component index c enters the formula, so the components differ from one another and an
// element that mixed them up would not pass by symmetry.
double vitesse(const Position& p, int c) { return 0.7 - 0.4 * c + 0.3 * p[0] - 0.2 * c * p[1] + 0.1 * p[2]; }

struct Cas {
  const char* type;
  const char* cles;
  // Called once on each of the two elements. It adds the parameter fields in the order the element
  // reads them, as many as NbChampParametre in cles announces, so the two must change together.
  std::function<void(ElementUnique&)> champs;
};

const Cas cas[] = {
    {"ConvectionP1", "{ NbChampParametre= 4 } { Methode= { Type= SUPG } { Implicite= 0.5 } }",
     [](ElementUnique& e) {
       e.p1(e.d, vitesse);
       e.p1(1, [](const Position& p, int) { return lineaire(p); });
       e.p0({0.05});
       e.p1(1, [](const Position& p, int) { return autre(p); });
     }},
    {"ConvectionEST", "{ NbChampParametre= 2 } { Methode= { Type= RFB } }",
     [](ElementUnique& e) {
       e.p1(e.d, vitesse);
       e.p1(1, [](const Position& p, int) { return lineaire(p); });
     }},
    {"ConvectionDiffusionEST", "{ NbChampParametre= 3 } { Methode= { Type= SUPG } }",
     [](ElementUnique& e) {
       e.p1(e.d, vitesse);
       e.p1(1, [](const Position& p, int) { return lineaire(p); });
       e.p1(1, [](const Position& p, int) { return 0.5 + 0.1 * autre(p); });
     }},
    {"SegregationP1", "{ NbChampParametre= 6 } { SolideDeformable= 0 } { Methode= }",
     [](ElementUnique& e) {
       e.p1(e.d, vitesse);
       e.p1(1, [](const Position& p, int) { return lineaire(p); });
       e.p1(1, [](const Position& p, int) { return autre(p); });
       e.p0({0.05});
       e.constante({0.3});
       e.constante({0.6});
     }},
    {"Leveller", "{ NbChampParametre= 4 } { Methode= { Implicite= 0.5 } }",
     [](ElementUnique& e) {
       e.p1(1, [](const Position& p, int) { return autre(p) - 0.4; });
       e.p1(1, [](const Position& p, int) { return autre(p) - 0.4; });
       e.p0({0.05});
       e.p1(e.d, vitesse);
     }},
};

class OrientationElements : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

TEST_F(OrientationElements, DeuxSommetsEchangesDonnentLeMemeSysteme)
{
  // A failed ASSERT leaves the whole test, so the cases after it are not run; a failed EXPECT lets
  // the loops go on.
  for (const Cas& k : cas)
    for (int d : {2, 3}) {
      const Points& x = essai::sommets(d);
      // A copy, since x is a const reference and the direct element needs the vertices in their
      // first order.
      Points y = x;
      std::swap(y[0], y[1]);
      ElementUnique direct(k.type, d, k.cles, x), inverse(k.type, d, k.cles, y);
      k.champs(direct);
      // The same filler serves both: it evaluates at positions, so vertex 0 of inverse gets the
      // values of vertex 1 of direct.
      k.champs(inverse);
      const auto a = direct.calcule(), b = inverse.calcule();
      const int n = d + 1, bs = direct.solveur->nbInconnuesLocales();
      const std::string quoi = std::string(k.type) + " d=" + std::to_string(d);
      ASSERT_EQ(a.first.size(), b.first.size()) << quoi;
      // The loops below read the n * n * bs * bs leading entries, 9 for a triangle with one
      // unknown per node; a longer array is accepted.
      ASSERT_GE(a.first.size(), static_cast<std::size_t>(n * n * bs * bs)) << quoi;
      double echelle = 0.0;
      for (double v : a.first) echelle = std::max(echelle, std::fabs(v));
      // With a null matrix the tolerance would be 0 and comparing zeros would prove nothing.
      ASSERT_GT(echelle, 0.0) << quoi << " : le systeme direct est nul";
      // Its own inverse, so it maps node numbers either way: 0, 1, 2 become 1, 0, 2.
      auto sigma = [](int i) { return i == 0 ? 1 : i == 1 ? 0 : i; };
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          for (int r = 0; r < bs; ++r)
            for (int c = 0; c < bs; ++c) {
              // Node blocks by rows, each bs x bs by rows. Only nodes are exchanged, r and c stay:
              // with n = 3, bs = 2, i = 0, j = 1, r = 1, c = 0, b's entry 14 is compared with a's
              // entry 6.
              const auto entree = [&](int p, int q) { return static_cast<std::size_t>((p * n + q) * bs * bs + r * bs + c); };
              EXPECT_NEAR(b.first[entree(sigma(i), sigma(j))], a.first[entree(i, j)], 1e-12 * echelle)
                  << quoi << " A(" << i << "," << j << ")";
            }
      // Starts at 1, not 0: a right-hand side may be zero, and the tolerance then stays at 1e-12.
      double echelleB = 1.0;
      for (double v : a.second) echelleB = std::max(echelleB, std::fabs(v));
      for (int i = 0; i < n; ++i)
        for (int r = 0; r < bs; ++r)
          EXPECT_NEAR(b.second[static_cast<std::size_t>(sigma(i) * bs + r)], a.second[static_cast<std::size_t>(i * bs + r)],
                      1e-12 * echelleB)
              << quoi << " b(" << i << ")";
    }
}

}  // namespace
