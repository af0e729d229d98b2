// The kinetics items on hand-made values: the Avrami model's sub-increment
// count rounded up and its fraction held at 1, the alpha fraction at and
// between its temperatures with its rate, the recrystallisation selection,
// weighted sum and normalisation; their places in the catalogue and the
// blocks and entries they refuse.
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace essai;

namespace {

std::vector<Vue> scalaires(const std::vector<double>& v)
{
  std::vector<Vue> r;
  for (double x : v) r.push_back(S(x));
  return r;
}

std::vector<Vue> zeros(int n) { return scalaires(std::vector<double>(static_cast<std::size_t>(n), -7)); }

} // namespace

TEST(ItemsCinetiques, Places)
{
  verifiePlaces(listingEnregistrement, {"ISAvrami2D", "ISExtraire"});
  verifiePlaces(listingEnregistrement, {"ISMoi", "ISAlpha", "ISRheologieContinue"});
  verifiePlaces(listingEnregistrement, {"ISConcatenationChampMultiple", "ISCinetiqueRx"});
}

TEST(ISAvrami2D, SousIncrements)
{
  // Growth alone (no nucleation): R = G times the time integrated, that is
  // ceil(m) sub-increments of dt / m.
  const std::string croissance = "{ Type= ISAvrami2D } { G0= 2 } { G1= 0.5 } { T0= 10 } ";
  const double G = 2 * std::exp(-0.5 * 2);
  // One sub-increment of 0.5 with N = q = G = 1 and dT/dt = -1:
  // R = 0.5, X = 0, Ns = 0.5 / 1.5, dn = Ns 0.5, M = dn R.
  const std::string unite = "{ Type= ISAvrami2D } { N00= 1 } { N01= 1 } { q0= 1 } { q1= 3 } { G0= 1 } { G1= 2 } "
                            "{ T0= 4 } { A= 9 } { a= 9 } ";
  verifieTable({
      {croissance + "{ NbSousIncrementations= 2.5 }", scalaires({0, 1, 12, 0, 0}), zeros(5), {0, 0, 0, 3 * 0.4 * G, 0}},
      {croissance + "{ NbSousIncrementations= 3 }", scalaires({0, 1, 12, 0, 0}), zeros(5), {0, 0, 0, G, 0}},
      {croissance + "{ NbSousIncrementations= 0.25 }", scalaires({0, 1, 12, 0, 0}), zeros(5), {0, 0, 0, 4 * G, 0}},
      {unite + "{ NbSousIncrementations= 1 }", scalaires({0, 0.5, 4, -1, 0}), zeros(5),
       {1.0 / 3, 0, 1.0 / 6, 0.5, 1.0 / 12}},
  });
}

// Once X reaches exactly 1 no nucleus forms: S and M stay those of the
// first sub-increment.
TEST(ISAvrami2D, FractionComplete)
{
  const std::string cles = "{ Type= ISAvrami2D } { N00= 1 } { N01= 1 } { q0= 1 } { G0= 1e9 } ";
  auto un = item(cles + "{ NbSousIncrementations= 1 }");
  auto trois = item(cles + "{ NbSousIncrementations= 3 }");
  ASSERT_TRUE(un && trois);
  const std::vector<double> a = valeurs(calcule(*un, scalaires({0, 1, 0, -1, 0}), zeros(5)));
  const std::vector<double> b = valeurs(calcule(*trois, scalaires({0, 3, 0, -1, 0}), zeros(5)));
  EXPECT_GT(a[2], 0);
  EXPECT_EQ(b[1], 1.0);
  EXPECT_EQ(b[2], a[2]);
  EXPECT_EQ(b[4], a[4]);
  EXPECT_EQ(b[3], 3e9);
}

TEST(ISAlpha, FractionEtVitesse)
{
  // T, To, dt, Tl, Tu; rate -(T - To) / dt / (Tu - Tl) on [Tl, Tu].
  const std::string cles = "{ Type= ISAlpha }";
  verifieTable({
      {cles, scalaires({500, 520, 2, 300, 400}), zeros(3), {0, 1, 0}},
      {cles, scalaires({200, 220, 2, 300, 400}), zeros(3), {1, 0, 0}},
      {cles, scalaires({400, 420, 2, 300, 400}), zeros(3), {0, 1, 0.1}},
      {cles, scalaires({300, 320, 2, 300, 400}), zeros(3), {1, 0, 0.1}},
      {cles, scalaires({325, 345, 4, 300, 400}), zeros(3), {0.75, 0.25, 0.05}},
      {cles, scalaires({325, 305, 4, 300, 400}), zeros(3), {0.75, 0.25, -0.05}},
  });
  testing::internal::CaptureStdout();
  auto it = item(cles);
  calcule(*it, scalaires({325, 345, 0.25, 300, 400}), zeros(3));
  calcule(*it, scalaires({500, 345, 8, 300, 400}), zeros(3));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "PasDeTemps       0.25\nPasDeTemps       8\n");
}

TEST(ISCinetiqueRx, SelectionEtSomme)
{
  // n = 2: a0 a1, b0 b1, V0 V1, F0 F1, w0 w1, h; outputs 2 scalars, b_k,
  // its sign flag, U.
  const auto entrees = [](std::vector<double> a, std::vector<double> b, std::vector<double> F, double h) {
    return std::vector<Vue>{S(a[0]),    S(a[1]),    S(b[0]), S(b[1]), V({1, 0}), V({0, 2}),
                            S(F[0]),    S(F[1]),    S(2),    S(4),    S(h)};
  };
  const std::vector<Vue> sorties = {S(-7), S(-7), S(-7), S(-7), V({-7, -7})};
  const double u = 3 * std::exp(-0.5); // exp(-|a0| / h) w0 (b1 - b0)
  const std::string cles = "{ Type= ISCinetiqueRx }";
  std::vector<Vue> plus = entrees({1, 3}, {0.5, 2}, {1, 1}, 2);
  plus.push_back(S(99)); // a twelfth entry is ignored
  verifieTable({
      {cles, entrees({1, 3}, {0.5, 2}, {1, 1}, 2), sorties, {0, 1, 2, 0, u, 0}},
      {cles, plus, sorties, {0, 1, 2, 0, u, 0}},
      // The largest a among the flagged entries; 1.9 truncates to 1.
      {cles, entrees({1, 3}, {0.5, 2}, {1.9, 0}, 2), sorties, {0, 0, 0.5, 0, 0, 0}},
      {cles, entrees({3, 1}, {-2, 0.5}, {1, 1}, 2), sorties, {0, 0, -2, 1, 0, 2 * 4 * -2.5 * std::exp(-0.5)}},
      // Equal a: the first stays.
      {cles, entrees({3, 3}, {0.5, 2}, {1, 1}, 2), sorties, {0, 0, 0.5, 0, 0, 2 * 4 * -1.5 * std::exp(-1.5)}},
      // No flag: entry 0, nothing summed (h = 0 is never used).
      {cles, entrees({1, 3}, {0, 2}, {0, 2}, 0), sorties, {0, 0, 0, 1, 0, 0}},
      {"{ Type= ISCinetiqueRx } { Normalisation= 1 }", entrees({1, 3}, {0.5, 2}, {1, 1}, 2), sorties,
       {0, 1, 2, 0, 1, 0}},
      // A norm of exactly Precision (3) gives zero, just above it unit length.
      {"{ Type= ISCinetiqueRx } { Normalisation= 1 } { Precision= 3 }", entrees({0, 3}, {0.5, 2}, {1, 1}, 2),
       sorties, {0, 1, 2, 0, 0, 0}},
      {"{ Type= ISCinetiqueRx } { Normalisation= 1 } { Precision= 2.9999 }", entrees({0, 3}, {0.5, 2}, {1, 1}, 2),
       sorties, {0, 1, 2, 0, 1, 0}},
      {"{ Type= ISCinetiqueRx } { Normalisation= 1 }", entrees({1, 3}, {0, 2}, {0, 0}, 2), sorties,
       {0, 0, 0, 1, 0, 0}},
  });
}

TEST(ItemsCinetiques, Refus)
{
  const std::vector<Vue> rx = {S(1), S(3), S(0.5), S(2), V({1, 0}), V({0, 2}), S(1), S(1), S(2), S(4), S(0)};
  const std::vector<Vue> sortiesRx = {S(0), S(0), S(0), S(0), V({0, 0})};
  verifieRefus({
      {"{ Type= ISAvrami2D } { G0= 1 }", {}, {}, "Erreur : ISAvrami2D : la cle NbSousIncrementations .*obligatoire"},
      {"{ Type= ISAvrami2D } { NbSousIncrementations= 0 }", {}, {}, "NbSousIncrementations vaut 0, il doit etre positif"},
      {"{ Type= ISAvrami2D } { NbSousIncrementations= -2 }", {}, {}, "NbSousIncrementations vaut -2"},
      {"{ Type= ISAvrami2D } { NbSousIncrementations= 1e12 }", {}, {}, "NbSousIncrementations vaut 1e\\+12"},
      {"{ Type= ISAvrami2D } { NbSousIncrementations= 1 }", zeros(4), zeros(5),
       "l'item ISAvrami2D attend au moins 5 champs parametres, il en a 4"},
      {"{ Type= ISAlpha }", scalaires({300, 300, 1, 300, 300}), zeros(3),
       "Erreur : ISAlpha : temperatures basse et haute egales"},
      {"{ Type= ISAlpha }", scalaires({350, 300, 0, 300, 400}), zeros(3),
       "Erreur : ISAlpha : le pas de temps vaut 0"},
      {"{ Type= ISAlpha }", zeros(5), zeros(2), "l'item ISAlpha attend au moins 3 champs solutions, il en a 2"},
      {"{ Type= ISCinetiqueRx }", rx, sortiesRx, "Erreur : ISCinetiqueRx : la longueur h \\(parametre 10\\) est nulle"},
      {"{ Type= ISCinetiqueRx }", zeros(5), sortiesRx, "attend au moins 6 champs parametres .*, il en a 5"},
      {"{ Type= ISCinetiqueRx }", rx, {S(0), S(0), S(0), S(0)}, "attend au moins 5 champs solutions"},
      {"{ Type= ISCinetiqueRx }",
       {S(1), S(3), S(0.5), S(2), V({1}), V({0, 2}), S(1), S(1), S(2), S(4), S(2)}, sortiesRx,
       "le champ parametre 4 a 1 composantes, il en faut 2"},
  });
}
