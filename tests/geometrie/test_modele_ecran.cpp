// The fibre angles of the fibre screen model: the 2-D and 3-D table of
// directions, the near-axis branches, directions of any length (the angles
// of their unit vector) and the refusal of a zero vector.
#include "commun/EnregistrementEssai.h"
#include "geometrie/ecrans/Ecran.h"
#include "geometrie/ecrans/Forme.h"
#include "geometrie/ecrans/ModeleEcran.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <vector>

namespace {

TEST(ModeleEcranAngles, directionsTable)
{
  const double pi = std::acos(-1.0);
  struct Cas {
    int dimension;
    std::vector<double> direction;
    std::vector<double> angles;  // theta (, phi)
  };
  const Cas cas[] = {
      {2, {0, 1}, {pi / 2}},
      {2, {0, -1}, {-pi / 2}},
      {2, {-1, 0}, {pi}},
      {2, {0.6, 0.8}, {std::atan2(0.8, 0.6)}},
      {3, {0, 0, 1}, {0, 0}},
      {3, {0, 0, 1.0000001}, {0, 0}},
      {3, {0, 0, -1}, {0, pi}},
      {3, {1, 0, 0}, {0, pi / 2}},
      {3, {0, 1, 0}, {pi / 2, pi / 2}},
      {3, {0, -1, 0}, {-pi / 2, pi / 2}},
      // Not of unit length.
      {2, {0, 0.5}, {pi / 2}},
      {2, {0, -4}, {-pi / 2}},
      {3, {0, 0, 0.5}, {0, 0}},
      {3, {0, 0, -3}, {0, pi}},
      {3, {0.5, 0, 0.5}, {0, pi / 4}},
      {3, {0, 2, 2}, {pi / 2, pi / 4}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::Message() << c.dimension << "-D direction " << c.direction[0] << " " << c.direction[1]);
    ModeleEcran m;
    m.dimension = c.dimension;
    m.nbFibres = 1;
    m.vecteurs = c.direction;
    m.calculeAngles();
    ASSERT_EQ(m.angles.size(), c.angles.size());
    for (std::size_t k = 0; k < c.angles.size(); ++k) EXPECT_NEAR(m.angles[k], c.angles[k], 1e-7) << k;  // asin near 1 loses half the digits
  }
}

TEST(ModeleEcranAngles, zeroDirectionRefused)
{
  for (int dimension : {2, 3}) {
    ModeleEcran m;
    m.dimension = dimension;
    m.nbFibres = 2;
    m.vecteurs.assign(2 * dimension, 0.0);
    m.vecteurs[0] = 1.0;
    EXPECT_EXIT((dup2(2, 1), m.calculeAngles()), testing::ExitedWithCode(1), "la fibre 1 n'a pas de direction") << dimension;
  }
}

} // namespace
