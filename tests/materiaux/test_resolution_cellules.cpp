// The bracketed root and minimum searches on objectives of known roots and
// minima, their evaluation order and refusals, and the exponential integral
// and Ivantsov function against series of our own.
#include "materiaux/ResolutionCellules.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

const double nan_ = std::numeric_limits<double>::quiet_NaN();

// An objective that records every trial value, and the context it was given.
struct Objectif {
  std::function<double(double)> f;
  std::vector<double> essais;
  std::vector<int> contextes;
  double residu(double x, int* contexte)
  {
    essais.push_back(x);
    contextes.push_back(contexte ? *contexte : -1);
    return f(x);
  }
};

TEST(ResoudBrent, RacinesEtStatuts)
{
  struct Cas {
    const char* nom;
    std::function<double(double)> f;
    double a, b;
    int mode;
    double tol;
    int statut;
    double racine;  // expected root when the status is 0
  };
  const std::vector<Cas> cas = {
      {"x^2-2, bracketed", [](double x) { return x * x - 2; }, 1, 2, 0, 1e-12, 0, std::sqrt(2.0)},
      {"cos, bracketed", [](double x) { return std::cos(x); }, 1, 2, 0, 1e-12, 0, 2 * std::atan(1.0)},
      {"root above b, mode 2", [](double x) { return x - 2.5; }, 1, 2, 2, 1e-12, 0, 2.5},
      {"root above b, mode 0", [](double x) { return x - 2.5; }, 1, 2, 0, 1e-12, 1, 0},
      {"root above b, mode 1", [](double x) { return x - 2.5; }, 1, 2, 1, 1e-12, 1, 0},
      {"root below a, mode 1", [](double x) { return x - 0.5; }, 1, 2, 1, 1e-12, 0, 0.5},
      {"root below a, mode 3", [](double x) { return x - 0.5; }, 1, 2, 3, 1e-12, 0, 0.5},
      // Factors scale the values: a negative upper bound moves towards zero.
      {"negative bounds, mode 2", [](double x) { return x + 0.5; }, -2, -1, 2, 1e-12, 1, 0},
      {"decreasing residual", [](double x) { return std::exp(-x) - 0.25; }, 0, 3, 0, 1e-12, 0, std::log(4.0)},
      {"NaN at a", [](double x) { return x < 0.5 ? nan_ : x - 1; }, 0, 2, 0, 1e-12, 1, 0},
      {"NaN at b, mode 2", [](double x) { return x > 1.9 ? nan_ : x + 1; }, 0, 2, 2, 1e-12, 1, 0},
      // The first secant step lands in a hole of the residual.
      {"NaN inside", [](double x) { return std::fabs(x - 1) < 0.2 ? nan_ : x - 1; }, 0, 2, 0, 1e-12, 2, 0},
      // A step: the interval cannot shrink below the spacing of doubles near
      // 0.3, so a tolerance far below it is never met.
      {"step, tol below spacing", [](double x) { return x < 0.3 ? -1.0 : 1.0; }, 0, 1, 0, 1e-20, 2, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Objectif o{c.f, {}, {}};
    double x = -12345;
    testing::internal::CaptureStdout();
    const int statut = resoud_brent(o, c.a, c.b, c.mode, c.tol, x, 0, static_cast<int*>(nullptr));
    const std::string sortie = testing::internal::GetCapturedStdout();
    EXPECT_EQ(statut, c.statut);
    if (c.statut == 0) {
      EXPECT_NEAR(x, c.racine, 1e-10);
      // The objective's state belongs to the root returned.
      EXPECT_EQ(o.essais.back(), x);
      EXPECT_TRUE(sortie.empty()) << sortie;
    } else {
      EXPECT_EQ(x, -12345) << "the root is written on success only";
    }
    if (c.statut == 2) {
      EXPECT_EQ(sortie.rfind("Erreur : non convergent\na=", 0), 0u) << sortie;
      EXPECT_NE(sortie.find("\nResidu = "), std::string::npos) << sortie;
      EXPECT_NE(sortie.find("\nCritere de convergence = "), std::string::npos) << sortie;
    }
    if (c.statut == 1) {
      EXPECT_TRUE(sortie.empty()) << sortie;
    }
  }
}

TEST(ResoudBrent, OrdreDesEvaluations)
{
  // a, b, then the lower bound before the upper one at each widening step,
  // and the context handed to every evaluation.
  Objectif o{[](double x) { return x - 3; }, {}, {}};
  int contexte = 7;
  double x = 0;
  ASSERT_EQ(resoud_brent(o, 1.0, 2.0, 3, 1e-12, x, 0, &contexte), 0);
  ASSERT_GE(o.essais.size(), 8u);
  const std::vector<double> debut = {1, 2, 0.9, 2.2, 0.81, 2.42, 0.9 * 0.81, 2.662};
  for (size_t i = 0; i < debut.size(); ++i) EXPECT_NEAR(o.essais[i], debut[i], 1e-12) << "evaluation " << i;
  for (int c : o.contextes) EXPECT_EQ(c, 7);
  EXPECT_NEAR(x, 3, 1e-10);

  // A residual of exactly zero at b: nothing but the two first evaluations.
  Objectif zero{[](double x) { return x - 2; }, {}, {}};
  ASSERT_EQ(resoud_brent(zero, 1.0, 2.0, 0, 1e-12, x, 0, static_cast<int*>(nullptr)), 0);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(zero.essais, (std::vector<double>{1, 2}));

  // A tolerance of half the interval makes no step: the bound of smaller
  // residual is returned, a evaluated once more so that the state is its
  // own, b kept on a tie.
  struct Cas {
    double racine;
    double attendu;
    std::vector<double> essais;
  };
  for (const Cas& c : {Cas{1.2, 1, {1, 2, 1}}, Cas{1.9, 2, {1, 2}}, Cas{1.5, 2, {1, 2}}}) {
    SCOPED_TRACE(c.racine);
    Objectif large{[&](double x) { return x - c.racine; }, {}, {}};
    ASSERT_EQ(resoud_brent(large, 1.0, 2.0, 0, 0.5, x, 0, static_cast<int*>(nullptr)), 0);
    EXPECT_EQ(x, c.attendu);
    EXPECT_EQ(large.essais, c.essais);
  }
}

TEST(ResoudBrent, TracesPrefixeesParLeRang)
{
  Objectif o{[](double x) { return x - 2.5; }, {}, {}};
  double x = 0;
  std::cout << std::defaultfloat;
  testing::internal::CaptureStdout();
  resoud_brent(o, 1.0, 2.0, 2, 1e-12, x, 1, static_cast<int*>(nullptr));
  std::cout << 0.5 << "\n";
  const std::string sortie = testing::internal::GetCapturedStdout();
  std::istringstream lignes(sortie);
  std::string ligne;
  std::getline(lignes, ligne);
  EXPECT_EQ(ligne, "[0] a=1.000000e+00 b=2.000000e+00 fa=-1.500000e+00 fb=-5.000000e-01");
  std::getline(lignes, ligne);
  EXPECT_EQ(ligne, "[0] Rebraquette (0) : a=1.000000e+00 b=2.200000e+00 fa=-1.500000e+00 fb=-3.000000e-01");
  EXPECT_NE(sortie.find("[0] Rebraquette (2) : a=1.000000e+00 b=2.662000e+00"), std::string::npos) << sortie;
  EXPECT_EQ(sortie.find("Rebraquette (3)"), std::string::npos) << sortie;
  EXPECT_NE(sortie.find("\n[0] Iter (0) : a=1.000000e+00 b=2.662000e+00 fa="), std::string::npos) << sortie;
  // The stream's own format is back once the trace is done.
  EXPECT_EQ(sortie.substr(sortie.size() - 4), "0.5\n") << sortie;

  testing::internal::CaptureStdout();
  Objectif sans{[](double x) { return x - 2.5; }, {}, {}};
  EXPECT_EQ(resoud_brent(sans, 1.0, 2.0, 0, 1e-12, x, 1, static_cast<int*>(nullptr)), 1);
  const std::string refus = testing::internal::GetCapturedStdout();
  EXPECT_NE(refus.find("\n[0] Solution non braquettee.\n"), std::string::npos) << refus;
  EXPECT_EQ(refus.find("Rebraquette"), std::string::npos) << "mode 0 prints no widening step";
}

TEST(ResoudBrentMin, MinimaConnus)
{
  struct Cas {
    const char* nom;
    std::function<double(double)> f;
    std::vector<double> valeurs;
    double minimum, valeur;
  };
  const std::vector<Cas> cas = {
      {"parabola, two starts", [](double x) { return (x - 3) * (x - 3) + 1; }, {0, 1}, 3, 1},
      {"parabola, starts the other way", [](double x) { return (x - 3) * (x - 3) + 1; }, {1, 0}, 3, 1},
      {"parabola, starts beyond", [](double x) { return (x + 2) * (x + 2) + 0.5; }, {4, 5}, -2, 0.5},
      {"magnitude of a residual: its root", [](double x) { return x * x - 2; }, {1, 1.2}, std::sqrt(2.0), 0},
      {"parabola, triple", [](double x) { return (x - 3) * (x - 3) + 1; }, {0, 1, 5}, 3, 1},
      {"parabola, triple, first two swapped", [](double x) { return (x - 3) * (x - 3) + 1; }, {1, 0, 5}, 3, 1},
      {"cosh, triple", [](double x) { return -std::cosh(x - 0.7) - 1; }, {0, 0.5, 1}, 0.7, 2},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Objectif o{c.f, {}, {}};
    double x = 0, f = -1;
    EXPECT_EQ(ResolutionCellules::resoud_brent_min(o, c.valeurs.data(), static_cast<int>(c.valeurs.size()), 1e-10,
                                                   x, &f, 0, static_cast<int*>(nullptr)),
              0);
    EXPECT_NEAR(x, c.minimum, 1e-4);
    EXPECT_NEAR(f, c.valeur, 1e-8);
    EXPECT_EQ(f, std::fabs(c.f(x)));
  }
}

TEST(ResoudBrentMin, BornesEtEchecs)
{
  // A triple starts at its middle value: the first trial is the middle.
  Objectif t{[](double x) { return (x - 3) * (x - 3); }, {}, {}};
  const double triple[] = {0, 1, 5}, permute[] = {1, 0, 5};
  double x = 0;
  ASSERT_EQ(ResolutionCellules::resoud_brent_min(t, triple, 3, 1e-8, x, nullptr, 0, static_cast<int*>(nullptr)), 0);
  EXPECT_EQ(t.essais.front(), 1);
  Objectif u{t.f, {}, {}};
  ASSERT_EQ(ResolutionCellules::resoud_brent_min(u, permute, 3, 1e-8, x, nullptr, 0, static_cast<int*>(nullptr)), 0);
  EXPECT_EQ(u.essais, t.essais) << "the order of the first two values does not matter";

  // The largest value is not last: refused with two lines, nothing evaluated.
  Objectif r{t.f, {}, {}};
  const double faux[] = {0, 5, 1};
  testing::internal::CaptureStdout();
  EXPECT_EQ(ResolutionCellules::resoud_brent_min(r, faux, 3, 1e-8, x, nullptr, 0, static_cast<int*>(nullptr)), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error (ResolutionCellules::resoud_brent_min) : wrong bracketing interval.\n(0, 5, 1)\n");
  EXPECT_TRUE(r.essais.empty());

  // 1/x decreases for ever: no bracket after 101 steps, silently.
  Objectif d{[](double x) { return 1 / x; }, {}, {}};
  const double deux[] = {1, 2};
  testing::internal::CaptureStdout();
  EXPECT_EQ(ResolutionCellules::resoud_brent_min(d, deux, 2, 1e-8, x, nullptr, 0, static_cast<int*>(nullptr)), 1);
  EXPECT_TRUE(testing::internal::GetCapturedStdout().empty());

  // Near 1e12 the absolute floor lies below the spacing of doubles: the
  // minimisation never meets its test, and still hands back its best point.
  Objectif l{[](double x) { return x - 1e12; }, {}, {}};
  const double loin[] = {1e12 - 10, 1e12 + 1, 1e12 + 10};
  double f = -1;
  EXPECT_EQ(ResolutionCellules::resoud_brent_min(l, loin, 3, 0, x, &f, 0, static_cast<int*>(nullptr)), 2);
  EXPECT_NEAR(x, 1e12, 1e-3);
  EXPECT_LT(f, 1e-3);

  // A residual that is not a number at the start is no bracket and no
  // minimum.
  Objectif n2{[](double) { return nan_; }, {}, {}};
  EXPECT_EQ(ResolutionCellules::resoud_brent_min(n2, deux, 2, 1e-8, x, nullptr, 0, static_cast<int*>(nullptr)), 1);
  Objectif n3{[](double) { return nan_; }, {}, {}};
  EXPECT_EQ(ResolutionCellules::resoud_brent_min(n3, triple, 3, 1e-8, x, nullptr, 0, static_cast<int*>(nullptr)), 2);

  const auto nBornes = [&](int n) {
    dup2(2, 1);
    Objectif o{t.f, {}, {}};
    const double v[] = {0, 1, 2, 3};
    ResolutionCellules::resoud_brent_min(o, v, n, 1e-8, x, nullptr, 0, static_cast<int*>(nullptr));
  };
  for (int n : {1, 4}) {
    SCOPED_TRACE(n);
    EXPECT_EXIT(nBornes(n), testing::ExitedWithCode(1),
        "Error \\(ResolutionCellules::resoud_brent_min\\) : 2 or 3 brackets needed, " + std::to_string(n) +
            " given.");
  }
}

// E1 by its power series in long double, far past the routine's precision.
double e1Serie(double x)
{
  long double somme = 0, terme = 1;
  for (int k = 1; k < 200; ++k) {
    terme *= -static_cast<long double>(x) / k;
    somme -= terme / k;
  }
  return static_cast<double>(-0.57721566490153286061L - std::log(static_cast<long double>(x)) + somme);
}

// x e^x E1(x) by its asymptotic series, for large x.
double ivantsovAsymptotique(double x)
{
  double somme = 0, terme = 1;
  for (int n = 0; n < 12; ++n) {
    somme += terme;
    terme *= -(n + 1) / x;
  }
  return somme;
}

TEST(FonctionsSpeciales, ExpintEtIvantsov)
{
  // Both branches, on both sides of 1, against the series.
  for (double x : {1e-6, 0.01, 0.3, 0.5, 0.999, 1.0, 1.0000001, 1.5, 2.0, 3.7, 5.0, 8.0}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(expint(x) / e1Serie(x), 1, 2e-7);
  }
  EXPECT_NEAR(expint(10) / 4.156968929685324e-06, 1, 2e-7);
  EXPECT_NEAR(expint(30) / 3.0215520106888124e-15, 1, 2e-7);

  for (double x : {0.0, -1.0}) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(std::isnan(expint(x)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\tBad arguments in expint (x<0.0)\n\tx=" + std::string(x == 0 ? "0" : "-1") + "\n");
  }

  for (double p : {1e-3, 0.2, 1.0}) {
    SCOPED_TRACE(p);
    EXPECT_NEAR(ResolutionCellules::ivantsov(p), p * std::exp(p) * e1Serie(p), 1e-7);
  }
  // The rational form is good to a few 1e-8 and meets the series at 1.
  for (double p : {1.0000001, 1.5, 3.0, 5.0}) {
    SCOPED_TRACE(p);
    EXPECT_NEAR(ResolutionCellules::ivantsov(p), p * std::exp(p) * e1Serie(p), 5e-8);
  }
  for (double p : {40.0, 200.0, 999.0}) {
    SCOPED_TRACE(p);
    EXPECT_NEAR(ResolutionCellules::ivantsov(p), ivantsovAsymptotique(p), 5e-8);
  }
  EXPECT_DOUBLE_EQ(ResolutionCellules::ivantsov(1000), 0.999);
  EXPECT_DOUBLE_EQ(ResolutionCellules::ivantsov(1e4), 0.9999);

  for (double p : {0.0, -2.0}) {
    SCOPED_TRACE(p);
    EXPECT_EXIT(
        {
          dup2(2, 1);
          ResolutionCellules::ivantsov(p);
        },
        testing::ExitedWithCode(1), "\\(ResolutionCellules::ivantsov\\)\nx <= 0 is forbidden !\nx = ");
  }
}

}  // namespace
