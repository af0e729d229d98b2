// The comparison behind every "same result at N processes as at 1" check:
// a value that is not a number must never pass as equal.
#include "tests/cas/EcartValeurs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using nuv::essais::ecartValeurs;
using nuv::essais::Valeurs;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// One node per value, at x = its position in the list.
Valeurs noeuds(std::initializer_list<double> v)
{
  Valeurs valeurs;
  double x = 0.0;
  for (double a : v) valeurs[{x++}] = {a};
  return valeurs;
}

TEST(EcartValeurs, ValeursNonFiniesToujoursDifferentes)
{
  struct Cas {
    const char* nom;
    Valeurs premier, second;
    bool egal;
  };
  const Cas cas[] = {
      {"egales", noeuds({1, 2, 3}), noeuds({1, 2, 3}), true},
      {"dans la tolerance", noeuds({1, 2, 3}), noeuds({1, 2, 3 + 1e-12}), true},
      {"hors tolerance", noeuds({1, 2, 3}), noeuds({1, 2, 3.1}), false},
      // A NaN before a finite gap was once overwritten by it.
      {"NaN au milieu, second", noeuds({1, 2, 3}), noeuds({1, nan, 3}), false},
      {"NaN au milieu, premier", noeuds({1, nan, 3}), noeuds({1, 2, 3}), false},
      {"NaN des deux cotes", noeuds({1, nan, 3}), noeuds({1, nan, 3}), false},
      {"infini des deux cotes", noeuds({inf, 2}), noeuds({inf, 2}), false},
      {"moins l'infini", noeuds({1, 2}), noeuds({1, -inf}), false},
      {"entite de moins", noeuds({1, 2, 3}), noeuds({1, 2}), false},
  };
  for (const Cas& c : cas) {
    const auto ecart = ecartValeurs(c.premier, c.second);
    EXPECT_EQ(ecart.egal(1e-8), c.egal) << c.nom << " (ecart " << ecart.maximal << ", " << ecart.nonFinies
                                        << " non finies)";
  }
}

TEST(EcartValeurs, EcartRelatifAuDessusDeUn)
{
  const auto ecart = ecartValeurs(noeuds({0.5, 100}), noeuds({0.5 + 1e-3, 101}));
  EXPECT_DOUBLE_EQ(ecart.maximal, 1e-2);
  EXPECT_EQ(ecart.nonFinies, 0);
}

} // namespace
