/*
 * Checks the polar angle of a point (y, z), measured from the y axis towards the z axis and
 * brought into [0, 2π). Fixed points cover the axes, the quadrants and the origin, a sweep
 * compares with atan2, and NaN input must give false with the angle set to 0.
 */
#include "maillage/AnglePolaire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

constexpr double pi = 3.14159265358979323846;

TEST(AnglePolaire, QuadrantsAndAxes)
{
  struct Cas {
    double y, z, theta;
  };
  const Cas cas[] = {
      {1, 1, pi / 4},          {-1, 1, 3 * pi / 4},    {-1, -1, 5 * pi / 4}, {1, -1, 7 * pi / 4},
      {2, 0, 0},               {-2, 0, pi},            {0, 3, pi / 2},       {0, -3, 3 * pi / 2},
      {0, 0, 0},               {1e-300, -1e-300, 7 * pi / 4}, {-0.0, 0.0, 0},
  };
  for (const Cas& c : cas) {
    // The start value -1 lies outside the valid range, so an output left unwritten is noticed.
    double theta = -1;
    EXPECT_TRUE(anglePolaire(c.y, c.z, theta));
    EXPECT_NEAR(theta, c.theta, 1e-15) << c.y << " " << c.z;
  }
}

// Off the axes the angle is the two-argument arctangent brought into [0, 2π).
TEST(AnglePolaire, AgreesWithAtan2AndStaysBelowTwoPi)
{
  for (int i = 0; i < 720; ++i) {
    // Steps of half a degree make one full turn; the 0.37 offset keeps the samples off the axes.
    const double t = (i + 0.37) * pi / 360.0;
    const double y = 1.7 * std::cos(t), z = 1.7 * std::sin(t);
    double theta = -1;
    ASSERT_TRUE(anglePolaire(y, z, theta));
    double reference = std::atan2(z, y);
    if (reference < 0) reference += 2 * pi;
    EXPECT_NEAR(theta, reference, 1e-13);
    EXPECT_GE(theta, 0.0);
    EXPECT_LT(theta, 2 * pi);
  }
}

TEST(AnglePolaire, NotANumberGivesZeroAndTheWarningLine)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (auto [y, z] : {std::pair{nan, 1.0}, std::pair{1.0, nan}, std::pair{nan, 0.0}, std::pair{0.0, nan}}) {
    double theta = -1;
    EXPECT_FALSE(anglePolaire(y, z, theta));
    EXPECT_EQ(theta, 0.0);
  }
  std::ostringstream sortie;
  ecritAttentionAnglePolaire(sortie, 1.5, -2);
  EXPECT_EQ(sortie.str(), "attention : 1.5 , -2\n");
}

}  // namespace
