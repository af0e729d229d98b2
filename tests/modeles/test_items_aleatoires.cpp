// Random values by law: the laws' statistics over many entries from a fixed
// seed, the draws of exactly 0 and exactly 1 that some laws replace, and the
// keys refused at construction.
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "utilitaires/Aleatoire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

using namespace essai;

namespace {

// The seed whose first draw leaves the state at `etat`: the generator's
// step inverted (214013 is odd, so it has an inverse modulo 2^32).
std::uint32_t graineAvant(std::uint32_t etat)
{
  // Newton's iteration for the inverse modulo 2^32. An odd a satisfies a * a = 1 modulo 8, so a
  // itself is a start correct to 3 bits, and each step doubles that: 6, 12, 24, 48. The fourth
  // step already covers 32 bits and the fifth changes nothing. The wrap-around of unsigned
  // arithmetic does the modulo, so the type must stay unsigned and 32 bits wide.
  const std::uint32_t a = 214013u;
  std::uint32_t inverse = a;
  for (int k = 0; k < 5; ++k) inverse *= 2u - a * inverse;
  // Solves etat = 214013 * graine + 2531011 for graine. For etat = 0 the subtraction wraps, which
  // is the intended modulo.
  return (etat - 2531011u) * inverse;
}

// The values an item writes at `n` entries, the generator restarted from
// `graine` after the item was built.
std::vector<double> tirages(const std::string& cles, int n, std::uint32_t graine)
{
  std::unique_ptr<ItemSolveur> it = item(cles);
  // ASSERT_TRUE needs a function returning void, hence the expectation followed by an explicit
  // return. The caller then receives an empty vector.
  EXPECT_TRUE(it) << cles;
  if (!it) return {};
  // Seeding has to come after the construction above: building an item restarts the sequence from
  // the clock and would discard a seed set earlier.
  graineAleatoire(graine);
  // The item writes through the views into this vector, which is why the loop reads sortie[0]
  // after each calcule(). The lists are handed over by address and must outlive the last call.
  std::vector<Vue> sortie = {S(-12345)};
  Vues vues(sortie);
  std::vector<ItemChamp*> aucune;
  it->setItemsParametre(&aucune);
  it->setItemsSolution(&vues.liste);
  std::vector<double> v;
  for (int k = 0; k < n; ++k) {
    it->calcule();
    v.push_back(sortie[0].v[0]);
  }
  return v;
}

// The sum is divided by the number of values, so an empty vector gives 0.0 / 0, a NaN, which no
// EXPECT_NEAR accepts.
double moyenne(const std::vector<double>& v)
{
  double s = 0.0;
  for (double x : v) s += x;
  return s / v.size();
}

// Sample standard deviation, with n - 1 as the divisor: it needs at least two values.
double ecartType(const std::vector<double>& v)
{
  const double m = moyenne(v);
  double s = 0.0;
  for (double x : v) s += (x - m) * (x - m);
  return std::sqrt(s / (v.size() - 1));
}

// The vector is taken by value because it gets sorted; the caller's keeps the order of the draws.
double quantile(std::vector<double> v, double q)
{
  std::sort(v.begin(), v.end());
  // The rank is truncated, without interpolation: for 10,000 values and q = 0.25, 0.25 * 9999 =
  // 2499.75 gives index 2499. The vector must not be empty.
  return v[static_cast<std::size_t>(q * (v.size() - 1))];
}

// The tolerances of the statistics are worked out for this count, whose square root is 100. A
// smaller count widens the standard errors and calls for wider tolerances.
const int nbTirages = 10000;

} // namespace

// Bounds: 10,000 draws give the mean within sigma / 100 (one standard error)
// and the standard deviation within about sigma / 141; every bound below is
// five standard errors or more, so the fixed seed passes them with room and a
// law that is wrong by a visible fraction fails them.
TEST(ItemAleatoire, StatistiquesDesLois)
{
  // tirages() reseeds for each item, so every law below starts from the same sequence of draws and
  // gives the same values on each run.
  const std::uint32_t graine = 20240611u;
  {
    SCOPED_TRACE("Uniforme");
    const std::vector<double> v = tirages("{ Type= ISVASelonDistribution } { Distribution= Uniforme } { ValMin= 2 } "
                                          "{ ValMax= 5 }",
                                          nbTirages, graine);
    // Sigma is 3 / sqrt(12) = 0.866, so the standard error of the mean is 0.0087 and 0.05 is
    // nearly six of them.
    EXPECT_NEAR(moyenne(v), 3.5, 0.05);
    EXPECT_NEAR(ecartType(v), 3 / std::sqrt(12.0), 0.05);
    EXPECT_GE(*std::min_element(v.begin(), v.end()), 2.0);
    EXPECT_LE(*std::max_element(v.begin(), v.end()), 5.0);
    // A band of 0.01 in a range of 3 receives about 10000 / 300 = 33 draws, so a law that stops
    // short of either end is caught here and on the next line.
    EXPECT_LT(*std::min_element(v.begin(), v.end()), 2.01);
    EXPECT_GT(*std::max_element(v.begin(), v.end()), 4.99);
  }
  {
    SCOPED_TRACE("Uniforme a l'envers");
    const std::vector<double> v = tirages("{ Type= ISVASelonDistribution } { Distribution= Uniforme } { ValMin= 5 } "
                                          "{ ValMax= 2 }",
                                          1000, graine);
    // With ValMin above ValMax the values still have to fall between the two. Only the range is
    // checked, so fewer draws are enough.
    EXPECT_GE(*std::min_element(v.begin(), v.end()), 2.0);
    EXPECT_LE(*std::max_element(v.begin(), v.end()), 5.0);
  }
  {
    SCOPED_TRACE("Normale");
    const std::vector<double> v = tirages("{ Type= ISVASelonDistribution } { Distribution= Normale } { Moyenne= 1 } "
                                          "{ EcartType= 2 }",
                                          nbTirages, graine);
    EXPECT_NEAR(moyenne(v), 1.0, 0.1);
    EXPECT_NEAR(ecartType(v), 2.0, 0.1);
    // About 68 % within one standard deviation (binomial spread 0.5 %).
    const double dedans = std::count_if(v.begin(), v.end(), [](double x) { return std::fabs(x - 1) < 2; });
    // The count covers |x - 1| < 2, one standard deviation on each side of the mean; 0.025 is five
    // binomial spreads.
    EXPECT_NEAR(dedans / v.size(), 0.6827, 0.025);
  }
  {
    SCOPED_TRACE("LogNormale");
    std::vector<double> v = tirages("{ Type= ISVASelonDistribution } { Distribution= LogNormale } { Moyenne= 0.5 } "
                                    "{ EcartType= 0.25 }",
                                    nbTirages, graine);
    // This check must precede the loop below, which overwrites the values with their logarithms.
    EXPECT_GT(*std::min_element(v.begin(), v.end()), 0.0);
    for (double& x : v) x = std::log(x);
    // Moyenne and EcartType describe ln x, not x: the values themselves would average exp(0.5 +
    // 0.25^2 / 2), about 1.70.
    EXPECT_NEAR(moyenne(v), 0.5, 0.0125);
    EXPECT_NEAR(ecartType(v), 0.25, 0.0125);
  }
  {
    SCOPED_TRACE("Cauchy");
    // No mean: the median is the position, the quartiles one scale away
    // (standard errors about 0.016 and 0.022 scales).
    const std::vector<double> v = tirages("{ Type= ISVASelonDistribution } { Distribution= Cauchy } { Position= 3 } "
                                          "{ Echelle= 0.5 }",
                                          nbTirages, graine);
    EXPECT_NEAR(quantile(v, 0.5), 3.0, 0.5 * 0.1);
    // The Cauchy quantile is Position + Echelle * tan(pi * (q - 0.5)). At q = 0.25 the tangent is
    // -1, giving 3 - 0.5 = 2.5, and at q = 0.75 it is +1, giving 3.5.
    EXPECT_NEAR(quantile(v, 0.25), 2.5, 0.5 * 0.15);
    EXPECT_NEAR(quantile(v, 0.75), 3.5, 0.5 * 0.15);
    // ASSERT leaves the test at the first value that is not finite, instead of reporting each one.
    for (double x : v) ASSERT_TRUE(std::isfinite(x));
  }
  {
    SCOPED_TRACE("Exponentielle");
    const std::vector<double> v = tirages("{ Type= ISVASelonDistribution } { Distribution= Exponentielle } "
                                          "{ Lambda= 2 }",
                                          nbTirages, graine);
    // An exponential law has 1 / Lambda both as mean and as standard deviation, so the two
    // expectations share the value 0.5.
    EXPECT_NEAR(moyenne(v), 0.5, 0.025);
    EXPECT_NEAR(ecartType(v), 0.5, 0.025);
    EXPECT_GE(*std::min_element(v.begin(), v.end()), 0.0);
  }
  {
    SCOPED_TRACE("Discrete");
    // Frequencies within 0.02 (binomial spread 0.005 at most).
    const std::vector<double> v = tirages("{ Type= ISVASelonDistribution } { Distribution= Discrete } { NbValeurs= 3 } "
                                          "{ ValMin= 0 } { ValMax= 1 } { Probs= 0.25 0.5 0.25 }",
                                          nbTirages, graine);
    // Exact comparison works here because 0, 0.5 and 1 are all represented exactly in binary.
    const double frequences[] = {std::count(v.begin(), v.end(), 0.0) / double(v.size()),
                                 std::count(v.begin(), v.end(), 0.5) / double(v.size()),
                                 std::count(v.begin(), v.end(), 1.0) / double(v.size())};
    EXPECT_NEAR(frequences[0], 0.25, 0.02);
    EXPECT_NEAR(frequences[1], 0.5, 0.02);
    EXPECT_NEAR(frequences[2], 0.25, 0.02);
    // A sum of 1 shows that no draw fell outside the three values.
    EXPECT_DOUBLE_EQ(frequences[0] + frequences[1] + frequences[2], 1.0);
  }
}

// The draws at the ends of [0, 1]: the uniform law keeps them, the others
// replace the ones where their formula has no value.
TEST(ItemAleatoire, TiragesAuxBornes)
{
  // The draw is read from bits 16 to 30 of the state: state 0 gives 0, and 0x7fff0000 has exactly
  // those bits set, giving 0x7fff = 32767, the largest draw.
  const std::uint32_t zero = graineAvant(0u), un = graineAvant(0x7fff0000u);
  graineAleatoire(zero);
  // These assertions check the inverted seeds against the generator itself. The rest of the test
  // means nothing if they fail, so they stop it.
  ASSERT_EQ(tirageAleatoire(), 0);
  graineAleatoire(un);
  ASSERT_EQ(tirageAleatoire(), 32767);
  const std::string u = "{ Type= ISVASelonDistribution } { Distribution= Uniforme } { ValMin= 2 } { ValMax= 5 }";
  // The ends are reached exactly: 2 + 0 * 3 = 2 and, below, 2 + 1 * 3 = 5.
  EXPECT_EQ(tirages(u, 1, zero), std::vector<double>{2.0});
  EXPECT_EQ(tirages(u, 1, un), std::vector<double>{5.0});
  const std::string d = "{ Type= ISVASelonDistribution } { Distribution= Discrete } { NbValeurs= 3 } "
                        "{ Valeurs= 7 8 9 } { Probs= 0 0.5 0.5 }";
  // A draw of 0 selects the first value although its probability is 0; a draw of 1 selects the
  // last.
  EXPECT_EQ(tirages(d, 1, zero), std::vector<double>{7.0});
  EXPECT_EQ(tirages(d, 1, un), std::vector<double>{9.0});
  for (const char* loi : {"{ Distribution= Normale } { Moyenne= 0 } { EcartType= 1 }",
                          "{ Distribution= LogNormale } { Moyenne= 0 } { EcartType= 1 }",
                          "{ Distribution= Cauchy } { Position= 0 } { Echelle= 1 }",
                          "{ Distribution= Exponentielle } { Lambda= 1 }"}) {
    // Both ends are tried for each law, since a logarithm or a tangent may have its singular point
    // at either one.
    for (std::uint32_t graine : {zero, un}) {
      const std::vector<double> v = tirages(std::string("{ Type= ISVASelonDistribution } ") + loi, 1, graine);
      // An item that could not be built yields an empty vector, so the size is asserted before
      // v[0] is read.
      ASSERT_EQ(v.size(), 1u);
      EXPECT_TRUE(std::isfinite(v[0])) << loi << " " << v[0];
    }
  }
  // The second normal variate of a zero first draw is drawn first: exactly
  // one draw is consumed by the replacement.
  graineAleatoire(zero);
  // Skips the zero that the item draws and replaces.
  tirageAleatoire();
  // Initialisers within one declaration run from left to right, so u2 takes the second draw and u1
  // the third. Exchanging the two names would change the expected value.
  const double u2 = uniformeAleatoire(), u1 = uniformeAleatoire();
  const std::vector<double> n =
    tirages("{ Type= ISVASelonDistribution } { Distribution= Normale } { Moyenne= 0 } { EcartType= 1 }", 1, zero);
  // Box-Muller formula with mean 0 and standard deviation 1: u1 sets the radius and u2 the angle.
  // The call above reseeds, so the draws taken here by hand do not shift it.
  EXPECT_DOUBLE_EQ(n[0], std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.141592653589793 * u2));
}

TEST(ItemAleatoire, ValeursDiscretes)
{
  const std::uint32_t graine = 7u;
  // Evenly spaced values win over "Valeurs"; a single value is ValMin.
  for (double x : tirages("{ Type= ISVASelonDistribution } { Distribution= Discrete } { NbValeurs= 3 } { ValMin= 0 } "
                          "{ ValMax= 1 } { Valeurs= 7 8 9 } { Probs= 0.5 0.25 0.25 }",
                          200, graine))
    EXPECT_TRUE(x == 0.0 || x == 0.5 || x == 1.0) << x;
  // Spacing one value evenly would divide ValMax - ValMin = 2 by NbValeurs - 1 = 0; the expected
  // result is ValMin, and ValMax has no effect.
  for (double x : tirages("{ Type= ISVASelonDistribution } { Distribution= Discrete } { NbValeurs= 1 } { ValMin= 4 } "
                          "{ ValMax= 6 } { Probs= 1 }",
                          50, graine))
    EXPECT_EQ(x, 4.0);
  // Without ValMin and ValMax the list in Valeurs is used, negative values included.
  for (double x : tirages("{ Type= ISVASelonDistribution } { Distribution= Discrete } { NbValeurs= 2 } "
                          "{ Valeurs= -1 3 } { Probs= 0.5 0.5 }",
                          200, graine))
    EXPECT_TRUE(x == -1.0 || x == 3.0) << x;
}

// Every item built from a block restarts the sequence from the clock: two
// built within one second draw the same values.
TEST(ItemAleatoire, RedemarreALaConstruction)
{
  const std::string cles = "{ Type= ISVASelonDistribution } { Distribution= Uniforme } { ValMin= 0 } { ValMax= 1 }";
  for (int essai = 0; essai < 3; ++essai) {
    // The second is noted before the first construction and compared after the last draw. If it
    // has not changed, both items were built within it; otherwise the attempt proves nothing and
    // is repeated.
    const std::time_t avant = std::time(nullptr);
    std::vector<Vue> a = {S(0)}, b = {S(0)};
    std::unique_ptr<ItemSolveur> premier = item(cles);
    std::vector<double> x;
    // All five values are taken before the second item exists, because the generator is shared and
    // the second construction restarts it.
    for (int k = 0; k < 5; ++k) x.push_back(calcule(*premier, {}, a)[0].v[0]);
    std::unique_ptr<ItemSolveur> second = item(cles);
    std::vector<double> y;
    for (int k = 0; k < 5; ++k) y.push_back(calcule(*second, {}, b)[0].v[0]);
    if (std::time(nullptr) != avant) continue;
    EXPECT_EQ(x, y);
    return;
  }
  // Reached only when each of the three attempts crossed a change of second, which says nothing
  // about the item: hence a skip and not a failure.
  GTEST_SKIP() << "the clock moved during every attempt";
}

TEST(ItemAleatoire, ClesRefusees)
{
  const std::string t = "{ Type= ISVASelonDistribution } ";
  // Complete except for Probs, so that a row can use it as it is to provoke the missing key, or
  // append its own probabilities.
  const std::string d3 = t + "{ Distribution= Discrete } { NbValeurs= 3 } { ValMin= 0 } { ValMax= 1 } ";
  // A row holds the keys, the parameter views, the solution views and the expected message, which
  // may be only a part of the text. Where two keys are absent the row also fixes the order of the
  // checks: Discrete without NbValeurs and Probs must name NbValeurs. Names of laws are
  // case-sensitive, as the row with "uniforme" requires.
  verifieRefus({
    {t, {}, {S(0)}, "Probleme : Pas de mot cle Distribution dans ISVASelonDistribution !"},
    {t + "{ Distribution= uniforme } { ValMin= 0 } { ValMax= 1 }", {}, {S(0)},
     "Probleme : celle loi est absente dans ISVASelonDistribution !"},
    {t + "{ Distribution= Uniforme } { ValMax= 1 }", {}, {S(0)},
     "Probleme : Pas de mot cle ValMin dans ISVASelonDistribution pour loi uniforme !"},
    {t + "{ Distribution= Uniforme } { ValMin= 1 }", {}, {S(0)},
     "Probleme : Pas de mot cle ValMax dans ISVASelonDistribution pour loi uniforme !"},
    {t + "{ Distribution= Discrete } { ValMin= 0 } { ValMax= 1 }", {}, {S(0)},
     "Probleme : Pas de mot cle NbValeurs dans ISVASelonDistribution pour loi discrete !"},
    {t + "{ Distribution= Discrete } { NbValeurs= 0 } { ValMin= 0 } { ValMax= 1 } { Probs= 1 }", {}, {S(0)},
     "Erreur : ISVASelonDistribution : NbValeurs vaut 0"},
    {t + "{ Distribution= Discrete } { NbValeurs= 2 } { ValMin= 0 } { Probs= 0.5 0.5 }", {}, {S(0)},
     "Probleme : Pas de donnees sur les valeurs discretes dans ISVASelonDistribution pour loi discrete !"},
    {d3, {}, {S(0)},
     "Probleme : Pas de donnees sur les probabilites discretes dans ISVASelonDistribution pour loi discrete !"},
    // A count the key does not hold sizes nothing.
    {t + "{ Distribution= Discrete } { NbValeurs= 2000000000 } { ValMin= 0 } { ValMax= 1 } { Probs= 0.5 0.5 }", {},
     {S(0)}, "Erreur : la cle Probs du modele ISVASelonDistribution ne contient pas les 2000000000 valeurs annoncees"},
    {t + "{ Distribution= Discrete } { NbValeurs= 3 } { Valeurs= 1 2 } { Probs= 0.5 0.25 0.25 }", {}, {S(0)},
     "Erreur : la cle Valeurs du modele ISVASelonDistribution ne contient pas les 3 valeurs annoncees"},
    // The sum must be exactly 1.
    {d3 + "{ Probs= 0.25 0.5 0.2499999 }", {}, {S(0)},
     "Probleme : la somme des probabilites discretes dans ISVASelonDistribution pour loi discrete est differente de 1!"},
    {d3 + "{ Probs= 0.25 0.5 0.2500001 }", {}, {S(0)}, "est differente de 1!"},
    {t + "{ Distribution= Normale } { EcartType= 1 }", {}, {S(0)},
     "Probleme : Pas de mot cle Moyenne dans ISVASelonDistribution pour loi normale !"},
    {t + "{ Distribution= Normale } { Moyenne= 1 }", {}, {S(0)},
     "Probleme : Pas de mot cle EcartType dans ISVASelonDistribution pour loi normale !"},
    {t + "{ Distribution= Normale } { Moyenne= 1 } { EcartType= 0 }", {}, {S(0)},
     "EcartType doit etre strictement positif dans ISVASelonDistribution pour loi normale !"},
    {t + "{ Distribution= LogNormale } { EcartType= 1 }", {}, {S(0)},
     "Probleme : Pas de mot cle Moyenne dans ISVASelonDistribution pour loi lognormale !"},
    {t + "{ Distribution= LogNormale } { Moyenne= 1 } { EcartType= -1 }", {}, {S(0)},
     "EcartType doit etre strictement positif dans ISVASelonDistribution pour loi lognormale !"},
    {t + "{ Distribution= Cauchy } { Echelle= 1 }", {}, {S(0)},
     "Probleme : Pas de mot cle Position dans ISVASelonDistribution pour loi de Cauchy !"},
    {t + "{ Distribution= Cauchy } { Position= 1 }", {}, {S(0)},
     "Probleme : Pas de mot cle Echelle dans ISVASelonDistribution pour loi de Cauchy !"},
    {t + "{ Distribution= Cauchy } { Position= 1 } { Echelle= 0 }", {}, {S(0)},
     "Echelle doit etre strictement positif dans ISVASelonDistribution pour loi de Cauchy !"},
    {t + "{ Distribution= Exponentielle }", {}, {S(0)},
     "Probleme : Pas de mot cle Lambda dans ISVASelonDistribution pour loi exponentielle !"},
    {t + "{ Distribution= Exponentielle } { Lambda= 0 }", {}, {S(0)},
     "Lambda doit etre strictement positif dans ISVASelonDistribution pour loi exponentielle !"},
  });
  // Sums that are exactly 1 pass, negative probabilities included.
  for (const char* probs : {"0.5 0.25 0.25", "0.25 0.5 0.25", "1.5 -0.25 -0.25"}) {
    SCOPED_TRACE(probs);
    // These probabilities and their partial sums are exact in binary (1.5, 1.25, 1 for the last
    // set), so the strict comparison with 1 holds. Only the construction is tested; nothing is
    // drawn.
    EXPECT_TRUE(item(d3 + "{ Probs= " + probs + " }"));
  }
}
