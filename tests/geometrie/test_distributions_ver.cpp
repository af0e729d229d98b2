// The eight random laws: their statistics over a seeded stream against the
// closed forms, their values at forced draws (u = 0, u = 1, a draw past the
// weights), clamping, the second draw, the values read from their blocks,
// their refusals and their place in the start-up listing.
#include "commun/BlocsEssai.h"
#include "commun/EnregistrementEssai.h"
#include "geometrie/ver/DistributionsNewVER.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

// The seed after which the next draw of the sequence is r: the state whose
// bits 16 to 30 hold r, stepped back once (214013 is odd, so it has an
// inverse modulo 2^32).
std::uint32_t graineDonnant(int r)
{
  // All arithmetic here is unsigned on 32 bits, so it wraps modulo 2^32, which is exactly the
  // modulus the inverse needs.
  const std::uint32_t a = 214013u;
  std::uint32_t inverse = a;
  // Newton's iteration for an inverse modulo a power of two. An odd number is its own inverse
  // modulo 8, so the start value has 3 correct bits, and each pass doubles them: 6, 12, 24, 48.
  // Four passes cover the 32 bits, and the fifth leaves the value unchanged.
  for (int k = 0; k < 5; ++k) inverse *= 2u - a * inverse;
  // r must lie in 0 to 32767, so that it fits bits 16 to 30. The low 16 bits are left at zero,
  // which also fixes the draws that follow: after r = 0 the state is 0, the next one is 2531011,
  // and its bits 16 to 30 hold 38.
  const std::uint32_t etat = static_cast<std::uint32_t>(r) << 16;
  // Undoes one step etat = seed * 214013 + 2531011: the increment is subtracted first, then the
  // product is inverted.
  return (etat - 2531011u) * inverse;
}

// Fixture of the tests on the laws: loi() turns a one-line description into a law that the test
// owns. Nothing here seeds the generator, so a test that needs a given stream calls
// graineAleatoire itself.
class Lois : public testing::Test, public BlocsEssai
{
protected:
  void SetUp() override
  {
    // SetUp runs before each test of the fixture, so a verbosity left by an earlier test does not
    // carry over.
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
  }
  // The law of a block written with flat keys ("{ Data.Bornes= 0 1 }"),
  // which go into the block's one "Data" sub-block.
  std::unique_ptr<DistributionNewVERDefaut> loi(const std::string& texte)
  {
    // Group 1 is the key without its "Data." prefix, group 2 its values up to the closing brace,
    // trailing space included. The expression is static, so it is compiled only once.
    static const std::regex cle(R"(\{ Data\.([A-Za-z]+)= ([^}]*)\})");
    std::string donnees;
    // "{ Type= Uniforme } { Data.Bornes= 2 5 }" gives "{ Bornes= 2 5 } " here. The keys keep the
    // order in which they were written.
    for (auto m = std::sregex_iterator(texte.begin(), texte.end(), cle); m != std::sregex_iterator(); ++m)
      donnees += "{ " + (*m)[1].str() + "= " + (*m)[2].str() + "} ";
    // What remains once the flat keys are cut out, such as the Type key, stays at the top level of
    // the block.
    std::string reste = std::regex_replace(texte, cle, "");
    // Without any flat key no Data sub-block is added at all. The refusal cases that give only a
    // Type go through this path.
    if (!donnees.empty()) reste += " { Data= " + donnees + "}";
    auto b = bloc(reste);
    // The law comes back as a raw pointer, and the unique_ptr takes ownership of it. b goes out of
    // scope at this return, so the tests use the law without holding its block.
    return std::unique_ptr<DistributionNewVERDefaut>(DistributionNewVERDefaut::creeDistribution(b.get()));
  }
};

// Summary of a sample. The sorted copy is kept so that a test can read quantiles by index, which
// the Cauchy law needs because it has neither mean nor variance.
struct Statistiques {
  double moyenne = 0.0, variance = 0.0, mini = 0.0, maxi = 0.0;
  std::vector<double> tries;
};

// Needs at least two values: an empty sample has no front(), and a single one would divide 0 by 0
// in the variance.
Statistiques mesure(const std::vector<double>& v)
{
  Statistiques s;
  for (double x : v) s.moyenne += x;
  s.moyenne /= v.size();
  for (double x : v) s.variance += (x - s.moyenne) * (x - s.moyenne);
  // Dividing by n - 1 gives the unbiased estimate, the mean being taken from the same sample.
  s.variance /= v.size() - 1;
  s.tries = v;
  std::sort(s.tries.begin(), s.tries.end());
  s.mini = s.tries.front();
  s.maxi = s.tries.back();
  return s;
}

TEST_F(Lois, drawsFollowTheirClosedForms)
{
  // For each law, the exact mean and variance and the interval its draws must stay in. The bounds
  // of the unbounded laws are set far out in the tails, so that clamping does not disturb the
  // closed forms.
  struct Cas {
    const char* bloc;
    double moyenne, variance, bas, haut;
  };
  // For a log-normal law of parameters m and s, the mean is exp(m + s^2 / 2) and the variance
  // (exp(s^2) - 1) * exp(2m + s^2). With m = 0 and s = 0.5, s^2 is 0.25.
  const double mLog = std::exp(0.125), vLog = (std::exp(0.25) - 1.0) * std::exp(0.25);
  // Worked values: the uniform variance is 3^2 / 12 = 0.75. The discrete mean is 0.2 + 1 + 1.2 =
  // 2.4 and its mean square 0.2 + 2 + 4.8 = 7, so the variance is 7 - 5.76 = 1.24. The histogram's
  // mean square is 0.5 * 1/3 + 0.5 * 13/3 = 7/3. The mixture adds 0.3 * 0.7 * 10^2 to the variance
  // of one mode.
  const Cas cas[] = {
      {"{ Type= Uniforme } { Data.Bornes= 2 5 }", 3.5, 0.75, 2, 5},
      {"{ Type= Discrete } { Data.NbValeurs= 3 } { Data.Valeurs= 1 2 4 } { Data.Probs= 0.2 0.5 0.3 }", 2.4, 1.24, 1, 4},
      // Bins [0, 1] and [1, 3], half each.
      {"{ Type= Histogramme } { Data.NbValeurs= 3 } { Data.Valeurs= 0 1 3 } { Data.Probs= 0.5 0.5 }", 1.25,
       7.0 / 3.0 - 1.5625, 0, 3},
      {"{ Type= Normale } { Data.Bornes= -100 100 } { Data.Moyenne= 10 } { Data.EcartType= 2 }", 10, 4, -100, 100},
      // Modes N(0, 1) and N(10, 1), weights 0.3 and 0.7.
      {"{ Type= MultiModale } { Data.NombreGauss= 2 } { Data.Bornes= -100 100 } { Data.Moyenne= 0 10 } "
       "{ Data.EcartType= 1 1 } { Data.CoefMelange= 0.3 0.7 }",
       7, 1 + 0.21 * 100, -100, 100},
      {"{ Type= LogNormale } { Data.Bornes= 0 100 } { Data.Moyenne= 0 } { Data.EcartType= 0.5 }", mLog, vLog, 0, 100},
      {"{ Type= Exponentielle } { Data.Bornes= 0 100 } { Data.Lambda= 2 }", 0.5, 0.25, 0, 100},
  };
  const int n = 40000;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.bloc);
    auto l = loi(c.bloc);
    // Seeding again for each law makes its sample repeatable and independent of the other rows, so
    // a row can be added or moved without changing the results of the rest.
    graineAleatoire(12345);
    std::vector<double> v(n);
    for (double& x : v) x = l->tireValeur();
    const Statistiques s = mesure(v);
    const double ecart = std::sqrt(c.variance);
    // The standard error of the mean is the deviation over sqrt(40000), or 0.005 deviation, so
    // this allows six of them. The variance gets a wider relative margin because the exponential
    // and log-normal tails make its estimate noisier, about 0.014 in relative terms.
    EXPECT_NEAR(s.moyenne, c.moyenne, 0.03 * ecart);
    EXPECT_NEAR(s.variance, c.variance, 0.06 * c.variance);
    EXPECT_GE(s.mini, c.bas);
    EXPECT_LE(s.maxi, c.haut);
  }
  // Values listed out of order: the bounds are still the smallest and the
  // largest (a packing starts its searches from the largest radius).
  auto desordre = loi("{ Type= Discrete } { Data.NbValeurs= 3 } { Data.Valeurs= 1 4 2 } { Data.Probs= 0.2 0.3 0.5 }");
  // An assertion that stops the test, since the next lines index both elements.
  ASSERT_EQ(desordre->bornes.size(), 2u);
  EXPECT_EQ(desordre->bornes[0], 1.0);
  // The largest value is listed second here, so taking the last one listed would give 2 instead of
  // 4.
  EXPECT_EQ(desordre->bornes[1], 4.0);
}

TEST_F(Lois, cauchyQuartilesAndClamping)
{
  // Median at the position, quartiles one scale away.
  auto l = loi("{ Type= Cauchy } { Data.Bornes= -1e6 1e6 } { Data.Position= 3 } { Data.Echelle= 2 }");
  graineAleatoire(777);
  std::vector<double> v(40000);
  for (double& x : v) x = l->tireValeur();
  const Statistiques s = mesure(v);
  // The law is position + scale * tan(pi * (u - 0.5)), so u = 0.25, 0.5 and 0.75 give 3 - 2, 3 and
  // 3 + 2. The quartiles get a wider margin than the median because the density is lower there.
  EXPECT_NEAR(s.tries[v.size() / 2], 3.0, 0.06);
  EXPECT_NEAR(s.tries[v.size() / 4], 1.0, 0.08);
  EXPECT_NEAR(s.tries[3 * v.size() / 4], 5.0, 0.08);
  EXPECT_TRUE(std::isfinite(s.mini) && std::isfinite(s.maxi));
  // Narrow bounds: heavy tails land on them, never beyond.
  auto etroite = loi("{ Type= Cauchy } { Data.Bornes= -1 1 } { Data.Position= 0 } { Data.Echelle= 5 }");
  int surBornes = 0;
  for (int k = 0; k < 2000; ++k) {
    const double x = etroite->tireValeur();
    ASSERT_TRUE(x >= -1.0 && x <= 1.0) << x;
    // Exact equality is intended: a clamped draw is the bound itself.
    surBornes += (x == -1.0 || x == 1.0);
  }
  // With a scale of 5, only about one draw in eight falls inside ]-1, 1[, so some 1750 of the 2000
  // should sit on a bound. A law that drew again instead of clamping would leave this count near
  // 0.
  EXPECT_GT(surBornes, 1000);
}

TEST_F(Lois, forcedDraws)
{
  // Each case forces the next raw draw to r, then compares with the value
  // the law must give from the raw draws that follow (replayed).
  struct Cas {
    const char* quoi;
    const char* bloc;
    int r;
    double (*attendu)(const std::vector<double>& u);  // u: the uniform numbers from the forced one on
  };
  // For r = 20000, u is about 0.61, past the first weight of 0.5, so the second bin [6, 8] is
  // chosen and the next number places the value in it. The weights 0.5 and 0.4999995 sum to just
  // under 1: close enough for the law to be accepted, yet u = 1 still exceeds them.
  const Cas cas[] = {
      {"u = 0 gives the first value", "{ Type= Discrete } { Data.NbValeurs= 3 } { Data.Valeurs= 2 5 9 } { Data.Probs= 0.2 0.3 0.5 }",
       0, [](const std::vector<double>&) { return 2.0; }},
      {"u = 1 selects the last value", "{ Type= Discrete } { Data.NbValeurs= 3 } { Data.Valeurs= 2 5 9 } { Data.Probs= 0.2 0.3 0.5 }",
       32767, [](const std::vector<double>&) { return 9.0; }},
      {"u = 0 gives the first edge",
       "{ Type= Histogramme } { Data.NbValeurs= 3 } { Data.Valeurs= 4 6 8 } { Data.Probs= 0.5 0.5 }", 0,
       [](const std::vector<double>&) { return 4.0; }},
      {"a bin then a uniform place in it",
       "{ Type= Histogramme } { Data.NbValeurs= 3 } { Data.Valeurs= 4 6 8 } { Data.Probs= 0.5 0.5 }", 20000,
       [](const std::vector<double>& u) { return 6.0 + u[1] * 2.0; }},
      {"a draw past the weights gives 0",
       "{ Type= Discrete } { Data.NbValeurs= 2 } { Data.Valeurs= 2 5 } { Data.Probs= 0.5 0.4999995 }", 32767,
       [](const std::vector<double>&) { return 0.0; }},
      {"a mode past the weights gives 0",
       "{ Type= MultiModale } { Data.NombreGauss= 2 } { Data.Bornes= -9 9 } { Data.Moyenne= 1 2 } "
       "{ Data.EcartType= 1 1 } { Data.CoefMelange= 0.5 0.4999995 }",
       32767, [](const std::vector<double>&) { return 0.0; }},
      {"Cauchy draws again at u = 0", "{ Type= Cauchy } { Data.Bornes= -1e9 1e9 } { Data.Position= 1 } { Data.Echelle= 2 }", 0,
       [](const std::vector<double>& u) { return 1.0 + 2.0 * std::tan(3.141592653589793 * (u[1] - 0.5)); }},
      {"Cauchy draws again at u = 1", "{ Type= Cauchy } { Data.Bornes= -1e9 1e9 } { Data.Position= 1 } { Data.Echelle= 2 }",
       32767, [](const std::vector<double>& u) { return 1.0 + 2.0 * std::tan(3.141592653589793 * (u[1] - 0.5)); }},
      {"the exponential draws again at u = 0", "{ Type= Exponentielle } { Data.Bornes= 0 1e9 } { Data.Lambda= 4 }", 0,
       [](const std::vector<double>& u) { return -std::log(u[1]) / 4.0; }},
      {"Box-Muller from u1 then u2", "{ Type= Normale } { Data.Bornes= -1e9 1e9 } { Data.Moyenne= 3 } { Data.EcartType= 2 }",
       9000, [](const std::vector<double>& u) {
         // u[0] sets the radius and u[1] the angle, so exchanging the order of the two draws in
         // the law would change the result.
         return 3.0 + 2.0 * std::sqrt(-2.0 * std::log(u[0])) * std::cos(6.283185307179586 * u[1]);
       }},
      {"the normal law at u1 = 0 draws u1 again",
       "{ Type= Normale } { Data.Bornes= -1e9 1e9 } { Data.Moyenne= 3 } { Data.EcartType= 2 }", 0,
       [](const std::vector<double>& u) {
         // Everything shifts by one: the rejected 0 is u[0], the radius comes from u[1] and the
         // angle from u[2]. Without the second draw, the logarithm of 0 would be infinite.
         return 3.0 + 2.0 * std::sqrt(-2.0 * std::log(u[1])) * std::cos(6.283185307179586 * u[2]);
       }},
      {"a deviation of 0 gives the mean, clamped",
       "{ Type= Normale } { Data.Bornes= 0 3 } { Data.Moyenne= 5 } { Data.EcartType= 0 }", 100,
       [](const std::vector<double>&) { return 3.0; }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    auto l = loi(c.bloc);
    graineAleatoire(graineDonnant(c.r));
    std::vector<double> u(4);
    // Replays the stream the law is about to consume. Four numbers are enough, the expected values
    // reading no further than u[2].
    for (double& x : u) x = uniformeAleatoire();
    // Checks that the computed seed really forces r. If the generator's constants or its scaling
    // to [0, 1] changed, the test would stop here rather than report a wrong law.
    ASSERT_EQ(u[0], c.r / 32767.0);
    // Rewinds to the same state, so that the law's first draw is u[0].
    graineAleatoire(graineDonnant(c.r));
    EXPECT_DOUBLE_EQ(l->tireValeur(), c.attendu(u));
  }
}

TEST_F(Lois, secondDrawOfTheGaussianLaws)
{
  // Around half the mean, within half the bounds.
  auto l = loi("{ Type= Normale } { Data.Bornes= 0 20 } { Data.Moyenne= 10 } { Data.EcartType= 4 }");
  graineAleatoire(99);
  std::vector<double> v(40000);
  for (double& x : v) x = l->tireDemiValeur();
  const Statistiques s = mesure(v);
  EXPECT_GE(s.mini, 0.0);
  // The bounds 0 and 20 become 0 and 10. They are symmetric about the halved mean of 5, so
  // clamping on both sides leaves the mean in place.
  EXPECT_LE(s.maxi, 10.0);
  EXPECT_NEAR(s.moyenne, 5.0, 0.05);
  // With distant bounds: the deviation divided by sqrt(2).
  auto large = loi("{ Type= Normale } { Data.Bornes= -100 100 } { Data.Moyenne= 10 } { Data.EcartType= 4 }");
  for (double& x : v) x = large->tireDemiValeur();
  const Statistiques r = mesure(v);
  EXPECT_NEAR(r.moyenne, 5.0, 0.05);
  // Two independent draws of deviation 4 / sqrt(2) have a sum of deviation 4, that of the whole
  // law. Here the halved bounds, -50 and 50, are too far away to narrow the spread.
  EXPECT_NEAR(std::sqrt(r.variance), 4.0 / std::sqrt(2.0), 0.06);

  auto m = loi("{ Type= MultiModale } { Data.NombreGauss= 2 } { Data.Bornes= -100 100 } { Data.Moyenne= 0 40 } "
               "{ Data.EcartType= 2 2 } { Data.CoefMelange= 0.5 0.5 }");
  for (double& x : v) x = m->tireDemiValeur();
  const Statistiques t = mesure(v);
  // The whole mixture has mean 0.5 * 0 + 0.5 * 40 = 20, so the second draw is centred on 10. The
  // margin is wider because the two modes are far apart.
  EXPECT_NEAR(t.moyenne, 10.0, 0.3);
  EXPECT_GE(t.mini, -50.0);
  EXPECT_LE(t.maxi, 50.0);
  // The other laws draw their second value as their first.
  auto u = loi("{ Type= Uniforme } { Data.Bornes= 2 5 }");
  graineAleatoire(5);
  const double premier = u->tireValeur();
  // Going back to the same seed makes both calls see the same number, hence the exact comparison.
  graineAleatoire(5);
  EXPECT_EQ(u->tireDemiValeur(), premier);
}

TEST_F(Lois, vectorDrawsComponentFastest)
{
  // Bounds are listed with all the lower ones first, then the upper ones: component 0 runs over
  // [0, 10] and component 1 over [100, 200].
  auto l = loi("{ Type= Uniforme } { Data.Dimension= 2 } { Data.Bornes= 0 100 10 200 }");
  EXPECT_EQ(l->dimension, 2);
  graineAleatoire(4242);
  std::vector<double> u(6);
  for (double& x : u) x = uniformeAleatoire();
  graineAleatoire(4242);
  // The caller owns the array returned by tireValeurs, and the unique_ptr to double[] releases it
  // with delete[]. It holds 3 vectors of 2 components, component c of vector i being at 2 * i + c,
  // which uses up the six replayed numbers in order.
  const std::unique_ptr<double[]> v(l->tireValeurs(3));
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(v[2 * i], 10.0 * u[2 * i]) << i;
    EXPECT_DOUBLE_EQ(v[2 * i + 1], 100.0 + 100.0 * u[2 * i + 1]) << i;
  }
  // A scalar draw of a law of two components is one of component 0.
  graineAleatoire(4242);
  EXPECT_DOUBLE_EQ(l->tireValeur(), 10.0 * u[0]);

  // The vectors of one multi-modal draw are independent draws.
  auto m = loi("{ Type= MultiModale } { Data.Dimension= 2 } { Data.NombreGauss= 2 } { Data.Bornes= -50 -50 50 50 } "
               "{ Data.Moyenne= 0 0 10 10 } { Data.EcartType= 1 1 1 1 } { Data.CoefMelange= 0.5 0.5 0.5 0.5 }");
  const std::unique_ptr<double[]> w(m->tireValeurs(4));
  // Reusing one draw for the whole array would make these first components equal.
  for (int i = 1; i < 4; ++i) EXPECT_NE(w[2 * i], w[0]) << i;
  // Each component uses its own weights: component 1 all on its second mode.
  auto p = loi("{ Type= Discrete } { Data.Dimension= 2 } { Data.NbValeurs= 2 } { Data.Valeurs= 1 10 2 20 } "
               "{ Data.Probs= 0.5 0 0.5 1 }");
  // Values and weights are interleaved like the bounds: component 0 has values 1 and 2 at 0.5
  // each, component 1 has values 10 and 20 with weights 0 and 1. Mixing up the two columns of
  // weights would soon bring out a value 10 or a constant component.
  const std::unique_ptr<double[]> q(p->tireValeurs(200));
  for (int i = 0; i < 200; ++i) {
    EXPECT_TRUE(q[2 * i] == 1.0 || q[2 * i] == 2.0 || q[2 * i] == 0.0) << q[2 * i];
    // u = 0 gives value 0 of the component (10); otherwise the only weighted one (20).
    EXPECT_TRUE(q[2 * i + 1] == 20.0 || q[2 * i + 1] == 10.0) << q[2 * i + 1];
  }
}

TEST_F(Lois, valuesAndBoundsFromTheBlock)
{
  auto l = loi("{ Type= Discrete } { Data.NbValeurs= 3 } { Data.Bornes= 0 1 } { Data.Probs= 0.2 0.3 0.5 }");
  auto* d = dynamic_cast<DistributionNewVERDiscrete*>(l.get());
  ASSERT_NE(d, nullptr);
  // Without listed values, they are spread evenly between the bounds, both ends included: 3 values
  // over [0, 1] are 0.5 apart.
  EXPECT_EQ(d->valeurs, (std::vector<double>{0.0, 0.5, 1.0}));
  auto v = loi("{ Type= Discrete } { Data.NbValeurs= 3 } { Data.Valeurs= 2 5 9 } { Data.Probs= 0.5 0.5 0.0000001 }");
  // The reverse direction: with values but no bounds, the bounds are deduced from the values. The
  // weights sum to 1.0000001, which the tolerance on the sum accepts.
  EXPECT_EQ(v->bornes, (std::vector<double>{2.0, 9.0}));
  // "Data.Bornes" wins over "Data.Valeurs"; one value alone is the lower bound.
  auto un = loi("{ Type= Discrete } { Data.NbValeurs= 1 } { Data.Bornes= 3 7 } { Data.Valeurs= 100 } { Data.Probs= 1 }");
  // A step of (7 - 3) / (n - 1) would have no meaning for n = 1, hence the lower bound alone. The
  // listed value 100 is ignored.
  EXPECT_EQ(dynamic_cast<DistributionNewVERDiscrete*>(un.get())->valeurs, (std::vector<double>{3.0}));
  for (int k = 0; k < 20; ++k) EXPECT_EQ(un->tireValeur(), 3.0);
  auto h = loi("{ Type= Histogramme } { Data.Dimension= 2 } { Data.NbValeurs= 3 } { Data.Bornes= 0 10 2 30 } "
               "{ Data.Probs= 0.5 0.5 0.5 0.5 }");
  // For a histogram, NbValeurs counts the edges, so 3 edges make 2 bins and each component has 2
  // weights. The edges are 0, 1, 2 for component 0 and 10, 20, 30 for component 1, stored
  // interleaved.
  EXPECT_EQ(dynamic_cast<DistributionNewVERHistogramme*>(h.get())->aretes,
            (std::vector<double>{0.0, 10.0, 1.0, 20.0, 2.0, 30.0}));
  auto u = loi("{ Type= Uniforme } { Data.Bornes= 2 5 }");
  // The block gives no dimension, so the default of 1 applies.
  EXPECT_EQ(u->dimension, 1);
  EXPECT_EQ(u->bornes, (std::vector<double>{2.0, 5.0}));
  EXPECT_STREQ(u->nomType(), "Uniforme");
}

TEST_F(Lois, refusals)
{
  struct Cas {
    const char* bloc;
    const char* message;
  };
  // Where several keys are missing, the expected message also fixes the order of the checks: a
  // Cauchy law with no data complains of its bounds first. Components are numbered from 0 in the
  // messages: with weights 0.5 0.5 0.5 0.6 on two components, component 0 sums to 1 and component
  // 1 to 1.1.
  const Cas cas[] = {
      {"{ Type= Uniforme }", "Probleme : Distribution Uniforme sans cle \"Data.Bornes\" !"},
      {"{ Type= Uniforme } { Data.Dimension= 2 } { Data.Bornes= 0 1 2 }",
       "Erreur : Distribution Uniforme : la cle \"Data.Bornes\" attend 4 valeurs, 3 lues"},
      {"{ Type= Uniforme } { Data.Dimension= 0 } { Data.Bornes= 0 1 }",
       "Erreur : Distribution Uniforme : la cle \"Data.Dimension\" doit etre un entier positif"},
      {"{ Type= Discrete } { Data.Bornes= 0 1 }", "Probleme : Distribution discrete sans cle \"Data.NbValeurs\" !"},
      {"{ Type= Discrete } { Data.NbValeurs= 0 } { Data.Bornes= 0 1 }",
       "Erreur : Distribution Discrete : la cle \"Data.NbValeurs\" doit etre un entier positif"},
      {"{ Type= Discrete } { Data.NbValeurs= 2 } { Data.Probs= 0.5 0.5 }",
       "Probleme : Distribution Discrete sans cle \"Data.Bornes\" ou \"Data.Valeurs\" !"},
      {"{ Type= Discrete } { Data.NbValeurs= 2 } { Data.Bornes= 0 1 }",
       "Probleme : Distribution Discrete sans cle \"Data.Probs\" !"},
      {"{ Type= Discrete } { Data.NbValeurs= 2 } { Data.Bornes= 0 1 } { Data.Probs= 0.5 0.49 }",
       "Probleme : la somme des probabilites discretes pour la 0 eme variable est differente de 1!"},
      {"{ Type= Discrete } { Data.Dimension= 2 } { Data.NbValeurs= 2 } { Data.Bornes= 0 0 1 1 } "
       "{ Data.Probs= 0.5 0.5 0.5 0.6 }",
       "Probleme : la somme des probabilites discretes pour la 1 eme variable est differente de 1!"},
      {"{ Type= Discrete } { Data.NbValeurs= 3 } { Data.Valeurs= 1 2 } { Data.Probs= 0.5 0.5 0 }",
       "Erreur : Distribution Discrete : la cle \"Data.Valeurs\" attend 3 valeurs, 2 lues"},
      {"{ Type= Histogramme } { Data.Bornes= 0 1 }", "Probleme : Distribution Histogramme sans cle \"Data.NbValeurs\" !"},
      {"{ Type= Histogramme } { Data.NbValeurs= 2 }",
       "Probleme : Distribution Histogramme sans cle \"Data.Bornes\" ou \"Data.Valeurs\" !"},
      {"{ Type= Histogramme } { Data.NbValeurs= 2 } { Data.Bornes= 0 1 }",
       "Probleme : Distribution Histogramme sans cle \"Data.Probs\" !"},
      {"{ Type= Histogramme } { Data.NbValeurs= 3 } { Data.Bornes= 0 1 } { Data.Probs= 0.7 0.7 }",
       "Probleme : la somme des probabilites Histogrammes pour la 0 eme variable est differente de 1!"},
      {"{ Type= Normale } { Data.Moyenne= 0 } { Data.EcartType= 1 }",
       "Probleme : Distribution Normale sans cle \"Data.Bornes\" !"},
      {"{ Type= Normale } { Data.Bornes= 0 1 } { Data.EcartType= 1 }",
       "Probleme : Distribution Normale sans cle \"Data.Moyenne\" !"},
      {"{ Type= Normale } { Data.Bornes= 0 1 } { Data.Moyenne= 0 }",
       "Probleme : Distribution Normale sans cle \"Data.EcartType\" !"},
      {"{ Type= MultiModale } { Data.Bornes= 0 1 }",
       "Probleme : Distribution MultiModale sans cle \"Data.NombreGauss\" !"},
      {"{ Type= MultiModale } { Data.NombreGauss= 1 }", "Probleme : Distribution MultiModale sans cle \"Data.Bornes\" !"},
      {"{ Type= MultiModale } { Data.NombreGauss= 1 } { Data.Bornes= 0 1 }",
       "Probleme : Distribution MultiModale sans cle \"Data.Moyenne\" !"},
      {"{ Type= MultiModale } { Data.NombreGauss= 1 } { Data.Bornes= 0 1 } { Data.Moyenne= 0 }",
       "Probleme : Distribution MultiModale sans cle \"Data.EcartType\" !"},
      {"{ Type= MultiModale } { Data.NombreGauss= 1 } { Data.Bornes= 0 1 } { Data.Moyenne= 0 } { Data.EcartType= 1 }",
       "Probleme : Distribution MultiModale sans cle \"Data.CoefMelange\" !"},
      {"{ Type= MultiModale } { Data.NombreGauss= 2 } { Data.Bornes= 0 1 } { Data.Moyenne= 0 1 } { Data.EcartType= 1 1 } "
       "{ Data.CoefMelange= 0.2 0.2 }",
       "Probleme : la somme des coefficients de mélange de la loi multiModale pour la 0 eme variable est differente de 1!"},
      {"{ Type= MultiModale } { Data.NombreGauss= -1 } { Data.Bornes= 0 1 }",
       "Erreur : Distribution MultiModale : la cle \"Data.NombreGauss\" doit etre un entier positif"},
      {"{ Type= LogNormale } { Data.Moyenne= 0 }", "Probleme : Distribution LogNormale sans cle \"Data.Bornes\" !"},
      {"{ Type= LogNormale } { Data.Bornes= 0 1 }", "Probleme : Distribution LogNormale sans cle \"Data.Moyenne\" !"},
      {"{ Type= LogNormale } { Data.Bornes= 0 1 } { Data.Moyenne= 0 }",
       "Probleme : Distribution LogNormale sans cle \"Data.EcartType\" !"},
      {"{ Type= Cauchy }", "Probleme : Distribution Cauchy sans cle \"Data.Bornes\" !"},
      {"{ Type= Cauchy } { Data.Bornes= 0 1 }", "Probleme : Distribution Cauchy sans cle \"Data.Position\" !"},
      {"{ Type= Cauchy } { Data.Bornes= 0 1 } { Data.Position= 0 }",
       "Probleme : Distribution Cauchy sans cle \"Data.Echelle\" !"},
      {"{ Type= Exponentielle } { Data.Lambda= 1 }", "Probleme : Distribution Exponentielle sans cle \"Data.Bornes\" !"},
      {"{ Type= Exponentielle } { Data.Bornes= 0 1 }",
       "Probleme : Distribution Exponentielle sans cle \"Data.Lambda\" !"},
  };
  // Each refusal ends the process, so it runs in a child process that must exit with code 1. The
  // death test matches only the error stream, so dup2 first sends standard output there. The
  // message is used as a regular expression searched for in that text, where a dot matches any
  // character.
  for (const Cas& c : cas) EXPECT_EXIT((dup2(2, 1), loi(c.bloc)), testing::ExitedWithCode(1), c.message) << c.bloc;
}

TEST(LoisEnregistrement, eightLawsInOrder)
{
  const char* noms[] = {"Uniforme", "Discrete", "Histogramme", "Normale", "MultiModale", "LogNormale", "Cauchy",
                        "Exponentielle"};
  std::size_t position = 0;
  for (const char* nom : noms) {
    const std::string ligne = std::string("DistributionNewVERDefaut : ") + nom + " " + nom + "\n";
    // Each search starts after the previous match, which is what enforces the order. Other lines
    // may stand between two laws.
    const std::size_t p = listingEnregistrement.find(ligne, position);
    ASSERT_NE(p, std::string::npos) << nom;
    position = p + ligne.size();
    // The name alone must be enough to create a law, without a block. The test owns the object.
    std::unique_ptr<DistributionNewVERDefaut> defaut(DistributionNewVERDefaut::creeDistributionDefaut(nom));
    EXPECT_STREQ(defaut->nomType(), nom);
  }
  // The image shape comes before the laws.
  EXPECT_LT(listingEnregistrement.find("FormeNewDefaut : Pics Pics\n"),
            listingEnregistrement.find("DistributionNewVERDefaut : Uniforme"));
}

} // namespace
