// The material-law items on views of hand-made values: equations of state,
// temperature functions, cure kinetics and reaction sources, each against
// its closed form, the derivative outputs against finite differences, the
// temperature and energy conventions of the blocks, and the refusals.
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "materiaux/ItemsCuisson.h"
#include "materiaux/ItemsPVT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace essai;

namespace {

const double C = 0.0894;

// The outputs of one entry of the item of block `cles` on scalar inputs.
std::vector<double> sorties(const std::string& cles, const std::vector<double>& entrees, int nbSorties)
{
  std::unique_ptr<ItemSolveur> it = item(cles);
  EXPECT_TRUE(it) << cles;
  if (!it) return {};
  std::vector<Vue> e, s(static_cast<std::size_t>(nbSorties), S(-12345.0));
  for (double x : entrees) e.push_back(S(x));
  return valeurs(calcule(*it, e, s));
}

// Central difference of f at x with a relative step, at least 1e-6 times
// the scale of the variable (pressures are of the order of 1e8).
double derivee(const std::function<double(double)>& f, double x, double echelle = 1.0)
{
  const double h = 1e-6 * std::max(echelle, std::fabs(x));
  return (f(x + h) - f(x - h)) / (2 * h);
}

void attendProche(double obtenu, double attendu, double relatif, const std::string& quoi)
{
  EXPECT_LE(std::fabs(obtenu - attendu), relatif * std::max(1e-300, std::fabs(attendu))) << quoi << ": " << obtenu
                                                                                          << " against " << attendu;
}

} // namespace

TEST(ItemsPolymeres, PlacesDansLeCatalogue)
{
  verifiePlaces(listingEnregistrement,
                {"ISTait", "ISIKV", "ISTaitSemiCristallin", "ISArrhenius", "ISWLF", "ISExpPuissance", "ISLn",
                 "ISQuotientPuissance", "ISExpBetaT", "ISIsayev", "ISDiBendetto", "ISHalleyMackay", "ISKamal",
                 "ISMeuwissen", "ISPiloyan", "ISSimonGilham", "ISVitrification", "ISPercolation",
                 "ISTermeSourcePolymereGas", "ISTermeSourcePolymerisation", "ISTermeSourceReaction", "ISFulcher",
                 "ISMelangeCorpsSolides"});
  // They come after the items before them in the catalogue.
  EXPECT_LT(listingEnregistrement.find("ItemSolveur : ISMetriqueCoucheLimite\n"),
            listingEnregistrement.find("ItemSolveur : ISTait\n"));
}

TEST(ItemsPolymeres, Tait)
{
  // V0 = b1 + b2 (T - b5), B = b3 exp(-b4 (T - b5)), V = V0 (1 - C ln(1 + p/B)).
  const double b1 = 1e-3, b2 = 6e-7, b3 = 2e8, b4 = 4e-3, b5 = 400;
  const auto v = [&](double p, double t) {
    return (b1 + b2 * (t - b5)) * (1 - C * std::log(1 + p / (b3 * std::exp(-b4 * (t - b5)))));
  };
  // At p = 0: 1/V0, C V0 / B, b2; the temperature is used as given.
  const double v0 = b1 + b2 * 50, b = b3 * std::exp(-b4 * 50);
  const std::vector<double> zero = sorties("{ Type= ISTait }", {0, 450, b1, b2, b3, b4, b5}, 3);
  attendProche(zero[0], 1 / v0, 1e-15, "S0");
  attendProche(zero[1], C * v0 / b, 1e-15, "S1");
  attendProche(zero[2], b2, 1e-15, "S2");
  // Under pressure: the density, -dV/dp and dV/dT.
  for (double p : {1e6, 5e7, 1.5e8}) {
    const double t = 480;
    const std::vector<double> s = sorties("{ Type= ISTait }", {p, t, b1, b2, b3, b4, b5}, 3);
    attendProche(s[0], 1 / v(p, t), 1e-14, "S0 p=" + std::to_string(p));
    attendProche(s[1], -derivee([&](double x) { return v(x, t); }, p, 1e8), 1e-6, "S1 p=" + std::to_string(p));
    attendProche(s[2], derivee([&](double x) { return v(p, x); }, t), 1e-6, "S2 p=" + std::to_string(p));
  }
  // One output: the density alone.
  EXPECT_EQ(sorties("{ Type= ISTait }", {0, 450, b1, b2, b3, b4, b5}, 1).size(), 1u);
}

TEST(ItemsPolymeres, IKVDeuxDomaines)
{
  // P2 .. P5 the melt, P6 .. P12 the solid, P13 + P14 p the transition.
  const std::vector<double> c = {7e-2, 5e-7, 1.8e8, 2.6e8, 6e-2, 4e-7, 2.1e8, 3.2e8, 1e-5, 0.05, 1e-8, 410, 2e-7};
  const auto volume = [&](double p, double t) {
    if (t > c[11] + c[12] * p) return c[0] / (p + c[3]) + c[1] * t / (p + c[2]);
    return c[4] / (p + c[7]) + c[5] * t / (p + c[6]) + c[8] * std::exp(c[9] * t - c[10] * p);
  };
  const auto entrees = [&](double p, double t) {
    std::vector<double> e = {p, t};
    e.insert(e.end(), c.begin(), c.end());
    return e;
  };
  for (const auto& [p, t] : std::vector<std::pair<double, double>>{{1e7, 450}, {1e7, 400}, {5e7, 380}}) {
    const std::vector<double> s = sorties("{ Type= ISIKV } { LoiGenerique= 0 }", entrees(p, t), 3);
    const double vol = volume(p, t);
    const std::string quoi = "p=" + std::to_string(p) + " T=" + std::to_string(t);
    attendProche(s[0], 1 / vol, 1e-14, "S0 " + quoi);
    attendProche(s[1], derivee([&](double x) { return volume(p, x); }, t) / vol, 1e-6, "S1 " + quoi);
    attendProche(s[2], -derivee([&](double x) { return volume(x, t); }, p, 1e8) / vol, 1e-6, "S2 " + quoi);
  }
  // At T = P13 + P14 p exactly: the solid domain (2 MPa: P14 p = 0.4).
  const double p = 2e6, t = 410.4;
  ASSERT_EQ(c[11] + c[12] * p, t);
  attendProche(sorties("{ Type= ISIKV } { LoiGenerique= 0 }", entrees(p, t), 1)[0],
               1 / (c[4] / (p + c[7]) + c[5] * t / (p + c[6]) + c[8] * std::exp(c[9] * t - c[10] * p)), 1e-14,
               "transition");
  // Without LoiGenerique, T = 150 is used as 423.15; the bounds are not shifted.
  attendProche(sorties("{ Type= ISIKV }", entrees(1e7, 150), 1)[0], 1 / volume(1e7, 423.15), 1e-14, "decalage");
}

TEST(ItemsPolymeres, TaitSemiCristallin)
{
  // b1m .. b4m, b1s .. b4s, b5, b6, b7, b8, b9.
  const std::vector<double> b = {1.1e-3, 7e-7, 1.6e8, 5e-3, 1e-3, 3e-7, 3e8, 3e-3, 420, 2e-7, 4e-5, 0.1, 1e-8};
  const auto tait = [&](std::size_t premier, double p, double t) {
    const double v0 = b[premier] + b[premier + 1] * (t - b[8]);
    return v0 * (1 - C * std::log(1 + p / (b[premier + 2] * std::exp(-b[premier + 3] * (t - b[8])))));
  };
  const auto entrees = [&](double p, double t, double b7) {
    std::vector<double> e = {p, t};
    e.insert(e.end(), b.begin(), b.end());
    e[12] = b7;
    return e;
  };
  // Melt: the density and the relative coefficients, against differences.
  for (double p : {0.0, 3e7, 1e8}) {
    const double t = 480;
    const std::vector<double> s = sorties("{ Type= ISTaitSemiCristallin } { LoiGenerique= }", entrees(p, t, b[10]), 3);
    const double v = tait(0, p, t);
    attendProche(s[0], 1 / v, 1e-14, "S0");
    attendProche(s[1], derivee([&](double x) { return tait(0, p, x); }, t) / v, 1e-6, "S1");
    attendProche(s[2], -derivee([&](double x) { return tait(0, x, t); }, p, 1e8) / v, 1e-6, "S2");
  }
  // Solid: the transition term enters the density only; with b7 = 0 the
  // density is the one-domain law of the solid coefficients.
  const double p = 2e7, t = 400;
  const double vt = b[10] * std::exp(b[11] * (t - b[8]) - b[12] * p);
  const std::vector<double> s = sorties("{ Type= ISTaitSemiCristallin } { LoiGenerique= }", entrees(p, t, b[10]), 3);
  attendProche(s[0], 1 / (tait(4, p, t) + vt), 1e-14, "S0 solide");
  attendProche(s[1], derivee([&](double x) { return tait(4, p, x); }, t) / tait(4, p, t), 1e-6, "S1 solide");
  attendProche(sorties("{ Type= ISTaitSemiCristallin } { LoiGenerique= }", entrees(p, t, 0), 1)[0],
               sorties("{ Type= ISTait }", {p, t, b[4], b[5], b[6], b[7], b[8]}, 1)[0], 1e-14, "b7 = 0");
  // At T = b5 + b6 p exactly (p = 2.5e6: b6 p = 0.5): the solid domain.
  const double pt = 2.5e6, tt = 420.5;
  ASSERT_EQ(b[8] + b[9] * pt, tt);
  attendProche(sorties("{ Type= ISTaitSemiCristallin } { LoiGenerique= }", entrees(pt, tt, 0), 1)[0],
               1 / tait(4, pt, tt), 1e-14, "transition");
  // Shifted: 150 is 423.15, the melt.
  attendProche(sorties("{ Type= ISTaitSemiCristallin }", entrees(0, 150, 0), 1)[0], 1 / tait(0, 0, 423.15), 1e-14,
               "decalage");
}

TEST(ItemsPolymeres, FonctionsDeTemperature)
{
  const double k = 273.15;
  std::vector<Cas> cas = {
    // At T = Tref: A and -A b / Tref^2 (Tref and T shifted alike).
    {"{ Type= ISArrhenius }", {S(2), S(5000), S(100), S(100)}, {S(0), S(0)},
     {2, -2 * 5000 / ((100 + k) * (100 + k))}},
    {"{ Type= ISArrhenius } { LoiGenerique= 1 }", {S(2), S(5000), S(400), S(500)}, {S(0), S(0)},
     {2 * std::exp(5000 * (1.0 / 500 - 1.0 / 400)), -2 * std::exp(5000 * (1.0 / 500 - 1.0 / 400)) * 5000 / 250000}},
    // WLF never shifts: at T = Tref, A and -A C1/C2.
    {"{ Type= ISWLF }", {S(3), S(17.4), S(51.6), S(120), S(120)}, {S(0), S(0)}, {3, -3 * 17.4 / 51.6}},
    // At T = T0: exp(-1) and -(alpha/T0) exp(-1).
    {"{ Type= ISExpPuissance } { LoiGenerique= 0 }", {S(2.5), S(300), S(300)}, {S(0), S(0)},
     {std::exp(-1.0), -(2.5 / 300) * std::exp(-1.0)}},
    // Three inputs: d = 0, ln(u/v) of the shifted values; a fourth d is not shifted.
    {"{ Type= ISLn }", {S(99), S(20), S(30)}, {S(0), S(0)},
     {std::log((20 + k) / (30 + k)), 1 / (20 + k)}},
    {"{ Type= ISLn }", {S(99), S(20), S(30), S(5)}, {S(0), S(0)},
     {std::log((25 + k) / (30 + k)), 1 / (25 + k)}},
    // At T = T2: 1 and c/(T2 - T1); at T = T1 with c > 1: 0 and 0.
    {"{ Type= ISQuotientPuissance }", {S(20), S(70), S(2.5), S(70)}, {S(0), S(0)}, {1, 2.5 / 50}},
    {"{ Type= ISQuotientPuissance }", {S(20), S(70), S(2.5), S(20)}, {S(0), S(0)}, {0, 0}},
    // beta = 0: 1 and 0.
    {"{ Type= ISExpBetaT }", {S(0), S(20)}, {S(0), S(0)}, {1, 0}},
    {"{ Type= ISExpBetaT }", {S(0.01), S(20)}, {S(0), S(0)},
     {std::exp(-0.01 * (20 + k)), -0.01 * std::exp(-0.01 * (20 + k))}},
    // One output: S0 alone.
    {"{ Type= ISExpBetaT }", {S(0.01), S(20)}, {S(0)}, {std::exp(-0.01 * (20 + k))}},
  };
  verifieTable(cas, 1e-15);

  // Output 1 is the derivative of output 0 in the last temperature.
  struct Derivee
  {
    std::string cles;
    std::vector<double> entrees;
    std::size_t temperature; // the input differentiated
  };
  const std::vector<Derivee> derivees = {
    {"{ Type= ISArrhenius }", {2, 5000, 100, 160}, 3},
    {"{ Type= ISWLF }", {3, 17.4, 51.6, 120, 150}, 4},
    {"{ Type= ISExpPuissance }", {1.7, 300, 180}, 2},
    {"{ Type= ISLn }", {0, 20, 30, 5}, 1},
    {"{ Type= ISQuotientPuissance }", {20, 70, 2.5, 40}, 3},
    {"{ Type= ISExpBetaT } { LoiGenerique= }", {0.01, 20}, 1},
  };
  for (const Derivee& d : derivees) {
    const auto f = [&](double x) {
      std::vector<double> e = d.entrees;
      e[d.temperature] = x;
      return sorties(d.cles, e, 1)[0];
    };
    attendProche(sorties(d.cles, d.entrees, 2)[1], derivee(f, d.entrees[d.temperature]), 1e-6, d.cles);
  }
}

TEST(ItemsPolymeres, CinetiquesDeCuisson)
{
  const double k = 273.15, r = 8.314472;
  const double t = 150, tk = t + k;
  std::vector<Cas> cas = {
    // Isayev: alpha < 0 gives the inverse induction time whatever K0, E, n.
    {"{ Type= ISIsayev }", {S(t), S(-0.1), S(1e9), S(7e4), S(1.5), S(2), S(3e4)}, {S(0)},
     {1 / (2 * std::exp(3e4 / r / tk))}},
    {"{ Type= ISIsayev }", {S(t), S(0), S(1e9), S(7e4), S(1.5), S(2), S(3e4)}, {S(0)}, {0}},
    {"{ Type= ISIsayev } { EnergieActivationGenerique= }", {S(t), S(0.3), S(1e9), S(8000), S(1.5), S(2), S(3e4)},
     {S(0)},
     {1.5 * std::pow(1e9 * std::exp(-8000 / tk), 1 / 1.5) * std::pow(0.3, 0.5 / 1.5) * std::pow(0.7, 2.5 / 1.5)}},
    // Kamal: alpha < 0 is alpha = 0.
    {"{ Type= ISKamal }", {S(t), S(-0.05), S(1e5), S(6e4), S(1e7), S(7e4), S(0.8), S(1.6)}, {S(0)},
     {1e5 * std::exp(-6e4 / r / tk)}},
    {"{ Type= ISKamal }", {S(t), S(0.4), S(1e5), S(6e4), S(1e7), S(7e4), S(0.8), S(1.6)}, {S(0)},
     {(1e5 * std::exp(-6e4 / r / tk) + 1e7 * std::exp(-7e4 / r / tk) * std::pow(0.4, 0.8)) * std::pow(0.6, 1.6)}},
    // Energies already over R: 8000 is used as E/R = 8000.
    {"{ Type= ISKamal } { EnergieActivationGenerique= 0 } { LoiGenerique= }",
     {S(420), S(0.4), S(1e5), S(8000), S(0), S(0), S(1), S(1)}, {S(0)}, {1e5 * std::exp(-8000.0 / 420) * 0.6}},
    {"{ Type= ISPiloyan }", {S(t), S(0.2), S(1e6), S(6e4), S(0.5), S(1.5)}, {S(0)},
     {1e6 * std::exp(-6e4 / r / tk) * std::pow(0.2, 0.5) * std::pow(0.8, 1.5)}},
    // Halley-Mackay and vitrification at T = Tg: the branch above, I = 1.
    {"{ Type= ISHalleyMackay }", {S(t), S(t), S(1e6), S(6e4), S(2), S(17), S(50), S(3), S(0.01)}, {S(0)},
     {1 / (1 / (1e6 * std::exp(-6e4 / r / tk)) + 2)}},
    {"{ Type= ISHalleyMackay }", {S(t), S(t + 20), S(1e6), S(6e4), S(2), S(17), S(50), S(3), S(0.01)}, {S(0)},
     {1 / (1 / (1e6 * std::exp(-6e4 / r / tk)) + 2 * std::pow(1 - 0.01 * -20, 3))}},
    {"{ Type= ISHalleyMackay }", {S(t), S(t - 30), S(1e6), S(6e4), S(2), S(17), S(50), S(3), S(0.01)}, {S(0)},
     {1 / (1 / (1e6 * std::exp(-6e4 / r / tk)) + 2 * std::exp(-17.0 * 30 / 80))}},
    {"{ Type= ISVitrification }", {S(t), S(t), S(1e6), S(6e4), S(2), S(17), S(50), S(3), S(0.5), S(0.02)}, {S(0)},
     {1 / (1 / (1e6 * std::exp(-6e4 / r / tk)) + 2)}},
    {"{ Type= ISVitrification }", {S(t), S(t + 10), S(1e6), S(6e4), S(2), S(17), S(50), S(3), S(0.5), S(0.02)},
     {S(0)}, {1 / (1 / (1e6 * std::exp(-6e4 / r / tk)) + 2 * std::exp(3 * (1 - 1 / (0.5 + 0.02 * -10))))}},
    {"{ Type= ISSimonGilham }", {S(t), S(t - 10), S(1e6), S(6e4), S(1e8), S(5e4), S(0.1)}, {S(0)},
     {1 / (1 / (1e6 * std::exp(-6e4 / r / tk)) +
           1 / (1e8 * std::exp(-5e4 / r / tk) * std::exp(-0.1 / (0.00048 * 10 + 0.025))))}},
    // The glass transition in the scale of the inputs: Tg0 at alpha = 0,
    // Tginf at alpha = 1.
    {"{ Type= ISDiBendetto }", {S(-20), S(150), S(0), S(0.4)}, {S(0)}, {-20}},
    {"{ Type= ISDiBendetto }", {S(-20), S(150), S(1), S(0.4)}, {S(0)}, {150}},
    {"{ Type= ISDiBendetto }", {S(-20), S(150), S(0.5), S(0.4)}, {S(0)},
     {(-20 + k) + 170 * 0.4 * 0.5 / (1 - 0.6 * 0.5) - k}},
    {"{ Type= ISMeuwissen }", {S(-20), S(0.6), S(0.2), S(0.5), S(0.3)}, {S(0)},
     {(-20 + k) / ((1 - 0.2 * 0.6) * (1 - 0.5 * std::pow((0.36 - 0.09) / (1 - 0.09), 3))) - k}},
    // Percolation: alpha = alphac is brought down to alphac - delta.
    {"{ Type= ISPercolation }", {S(0.6), S(0.6), S(1.2), S(0.5), S(0.01)}, {S(0)},
     {std::pow(0.6 / 0.01, 1.2 + 0.59 * 0.5)}},
    {"{ Type= ISPercolation }", {S(0.3), S(0.6), S(1.2), S(0.5), S(0.01)}, {S(0)},
     {std::pow(0.6 / 0.3, 1.2 + 0.3 * 0.5)}},
    // Fulcher: four inputs compare the shifted T with 0; a fifth Tmin above
    // T replaces it.
    {"{ Type= ISFulcher }", {S(-2), S(500), S(-100), S(40)}, {S(0)}, {std::pow(10.0, -2 + 500 / 140.0)}},
    {"{ Type= ISFulcher } { LoiGenerique= }", {S(-2), S(500), S(-100), S(-10)}, {S(0)},
     {std::pow(10.0, -2 + 500 / 100.0)}},
    {"{ Type= ISFulcher }", {S(-2), S(500), S(-100), S(40), S(60)}, {S(0)}, {std::pow(10.0, -2 + 500 / 160.0)}},
  };
  verifieTable(cas, 1e-12);

  // Piloyan: alpha <= 0 is reported and taken as 1e-16.
  testing::internal::CaptureStdout();
  const std::vector<double> s = sorties("{ Type= ISPiloyan }", {t, 0, 1e6, 6e4, 0.5, 1.5}, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Le degre de cure est negatif ou nul ce qui n est pas possible! On force a 1e-16 ...\n");
  attendProche(s[0], 1e6 * std::exp(-6e4 / r / tk) * 1e-8 * std::pow(1 - 1e-16, 1.5), 1e-14, "Piloyan");
}

TEST(ItemsPolymeres, TermesSources)
{
  // Polymer-gas cell: p0 .. p12.
  const std::vector<double> p = {2, 1, 0.5, 3, 0.8, 1.5, 0.3, 0.02, 4, 0.1, 5, 0.7, 0.9};
  const double rCellule = std::pow(0.23873945567404106 * 3 / 5, 0.3333);
  const double ecart = 3 * 2 - 1.5 * 0.8;
  const double q = ecart * (std::pow(rCellule, 3) - 0.027) /
                   (0.75 * (std::pow(rCellule, 4) - 0.0081) - 0.3 * (std::pow(rCellule, 3) - 0.027));
  const double h = ((0.8 - 0.1) * 0.3 - 0.04) / 16;
  std::vector<Vue> e;
  for (double x : p) e.push_back(S(x));
  std::vector<Cas> cas = {
    {"{ Type= ISTermeSourcePolymereGas }", e, {S(0), S(0)},
     {3 / 0.3 * 2 * 0.5 * q, -0.9 * (3 / 0.3 * h - 0.7) + 3 * 0.5 / 0.3 * q}},
    {"{ Type= ISTermeSourcePolymerisation }",
     {S(2), S(3), S(4), S(0.5), S(0.25), S(0.1), S(0.2), S(0.3), S(0.05)}, {S(0), S(0), S(0), S(0), S(0)},
     {-4 * 0.5 * 2 / 1000, -4 * 0.25 * 3 / 1000, -4 * 0.1 * 8 / 1000, 4 * 0.2 * 2 / 1000, 4 * 0.3 * 3 / 1000 - 0.05}},
    // p2 = 0: zeros, and -p8.
    {"{ Type= ISTermeSourcePolymerisation }",
     {S(2), S(3), S(0), S(0.5), S(0.25), S(0.1), S(0.2), S(0.3), S(0.05)}, {S(0), S(0), S(0), S(0), S(0)},
     {0, 0, 0, 0, -0.05}},
    {"{ Type= ISTermeSourceReaction }",
     {S(2), S(5000), S(4), S(3), S(6000), S(5), S(6), S(8.314), S(0.7), S(0.8), S(0.9), S(450)}, {S(0), S(0)},
     {2 * std::exp(-5000 / (8.314 * 450)) * 0.9 * 1000 / 6 * 0.7 * 1000 / 4,
      3 * std::exp(-6000 / (8.314 * 450)) * 0.8 * 1000 / 5}},
    // p1 = p4 = 0.
    {"{ Type= ISTermeSourceReaction }",
     {S(2), S(0), S(4), S(3), S(0), S(5), S(6), S(8.314), S(0.7), S(0.8), S(0.9), S(450)}, {S(0), S(0)},
     {2 * 0.9 * 0.7 * 1e6 / (6 * 4), 3 * 0.8 * 1000 / 5}},
  };
  verifieTable(cas, 1e-12);
  // No driving difference: q = 0.
  std::vector<double> sansEcart = p;
  sansEcart[3] = 1.5 * 0.8 / 2;
  const std::vector<double> s = sorties("{ Type= ISTermeSourcePolymereGas }", sansEcart, 2);
  EXPECT_EQ(s[0], 0.0);
  attendProche(s[1], -0.9 * (3 / 0.3 * h - 0.7), 1e-14, "sans ecart");
}

TEST(ItemsPolymeres, ConventionsDesBlocs)
{
  // Only the presence of a key counts.
  for (const char* cles : {"{ Type= ISKamal } { LoiGenerique= 0 }", "{ Type= ISKamal } { LoiGenerique= 1 }"}) {
    std::unique_ptr<ItemSolveur> it = item(cles);
    auto* kamal = dynamic_cast<nuv::ISKamal*>(it.get());
    ASSERT_NE(kamal, nullptr);
    EXPECT_EQ(kamal->decalageTemperature, 0.0);
    EXPECT_EQ(kamal->constanteGaz, 8.314472);
  }
  std::unique_ptr<ItemSolveur> generique = item("{ Type= ISIsayev } { EnergieActivationGenerique= 0 }");
  EXPECT_EQ(dynamic_cast<nuv::ISIsayev*>(generique.get())->constanteGaz, 1.0);
  EXPECT_EQ(dynamic_cast<nuv::ISIsayev*>(generique.get())->decalageTemperature, 273.15);
  // A default item shifts and divides.
  std::unique_ptr<ItemSolveur> defaut(ItemSolveur::creeItemSolveurParNom("ISKamal"));
  EXPECT_EQ(dynamic_cast<nuv::ISKamal*>(defaut.get())->decalageTemperature, 273.15);
  EXPECT_EQ(dynamic_cast<nuv::ISKamal*>(defaut.get())->constanteGaz, 8.314472);
  std::unique_ptr<ItemSolveur> ikv(ItemSolveur::creeItemSolveurParNom("ISIKV"));
  EXPECT_EQ(dynamic_cast<nuv::ISIKV*>(ikv.get())->decalageTemperature, 273.15);
  EXPECT_EQ(dynamic_cast<nuv::ISIKV*>(item("{ Type= ISIKV } { LoiGenerique= x }").get())->decalageTemperature, 0.0);
}

TEST(ItemsPolymeres, TropPeuDeChampsArreteLeCalcul)
{
  verifieRefus({
    {"{ Type= ISTait }", {S(0), S(1), S(2), S(3), S(4), S(5)}, {S(0)},
     "Erreur : l'item ISTait attend au moins 7 champs parametres, il en a 6"},
    {"{ Type= ISLn }", {S(0), S(1)}, {S(0)}, "Erreur : l'item ISLn attend au moins 3 champs parametres, il en a 2"},
    {"{ Type= ISKamal }", {S(0), S(1), S(2), S(3), S(4), S(5), S(6), S(7)}, {},
     "Erreur : l'item ISKamal attend au moins 1 champs solutions, il en a 0"},
    {"{ Type= ISTermeSourcePolymerisation }", {S(0), S(1), S(2), S(3), S(4), S(5), S(6), S(7), S(8)},
     {S(0), S(0), S(0), S(0)}, "Erreur : l'item ISTermeSourcePolymerisation attend au moins 5 champs solutions, il en a 4"},
  });
}
