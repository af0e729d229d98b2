// The segregation element on one segment, triangle and tetrahedron. Without
// diffusion and with uniform velocities, linear u- and c make the residual
// of the step vanish at every point for a linear u, so A u = b for every
// test function, in both modes; then tau, the blocked and skipped elements
// and the parameter layout of the options against closed forms.
#include "ElementUniqueEssai.h"

#include "enregistrement/Enregistrement.h"
#include "solveurs/SegregationP1.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using essai::ElementUnique;
using essai::maximum;
using Position = ElementUnique::Position;

class SegregationP1Essai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

const double penteU[] = {2.0, -3.0, 0.5};
const double penteC[] = {-0.4, 1.5, 0.8};
const double vitesseLiquide[] = {0.7, -0.4, 0.9};
const double vitesseSolideUniforme[] = {-0.2, 0.3, 0.1};

double lineaire(const Position& p, int d, const double* pente, double a0)
{
  double u = a0;
  for (int c = 0; c < d; ++c) u += pente[c] * p[static_cast<std::size_t>(c)];
  return u;
}

std::vector<double> vecteur(int d, const double* v, double echelle = 1.0)
{
  std::vector<double> r;
  for (int c = 0; c < d; ++c) r.push_back(echelle * v[c]);
  return r;
}

double scalaire(int d, const double* a, const double* b)
{
  double s = 0.0;
  for (int c = 0; c < d; ++c) s += a[c] * b[c];
  return s;
}


std::string cles(int nb, int deformable, const std::string& methode = "")
{
  return "{ NbChampParametre= " + std::to_string(nb) + " } { SolideDeformable= " + std::to_string(deformable) +
         " } { Methode= " + methode + " }";
}

// Fields 0 to 5: uniform v (scaled), linear u- and c, dt, D, g.
void champsCommuns(ElementUnique& e, double v, double dt, double D, double g)
{
  const int d = e.d;
  e.constante(vecteur(d, vitesseLiquide, v));
  e.p1(1, [d](const Position& p, int) { return lineaire(p, d, penteU, 1.0); });
  e.p1(1, [d](const Position& p, int) { return lineaire(p, d, penteC, 0.2); });
  e.p0({dt});
  e.constante({D});
  e.constante({g});
}

// Fields 6 to 9 of the deformable-solid mode.
void champsSolide(ElementUnique& e, double k, double rhoS, double rhoL)
{
  e.p0({k});
  e.constante(vecteur(e.d, vitesseSolideUniforme));
  e.p0({rhoS});
  e.p0({rhoL});
}

// Liquid mode, no diffusion: r (u - u-) + v.grad u = v.G with G = grad(u- - c)
// gives u = u- - dt v.grad c.
TEST_F(SegregationP1Essai, ModeLiquideConsistant)
{
  const double dt = 0.05;
  for (double coefficient : {1.0, 2.5})
    for (int d = 1; d <= 3; ++d) {
      const bool option = coefficient != 1.0;
      ElementUnique e("SegregationP1", d, cles(option ? 7 : 6, 0, option ? "{ CoefficientSUPGModifie= 1 }" : ""));
      champsCommuns(e, 1.0, dt, 0.0, 0.6);
      if (option) e.p0({coefficient});
      std::vector<double> u;
      for (int j = 0; j <= d; ++j)
        u.push_back(lineaire(e.x[static_cast<std::size_t>(j)], d, penteU, 1.0) -
                    dt * scalaire(d, vitesseLiquide, penteC));
      EXPECT_LT(maximum(e.residu(u)), 1e-12 * maximum(e.calcule().first)) << "d=" << d << " c_tau=" << coefficient;
      EXPECT_GT(e.comme<SegregationP1>()->donneTau(), 0.0);
    }
}

// Deformable solid, no diffusion, uniform velocities (so Delta = 0):
// r (u - u-) = -(m.grad u- + S w.grad c) at a mushy point, with the mixture
// velocity m; a liquid point (g = 1) or a solid one (g = 0) has S = 0 and
// m = v_l or v_s.
TEST_F(SegregationP1Essai, ModeSolideDeformableConsistant)
{
  const double dt = 0.05, k = 0.3, rhoS = 7.0, rhoL = 6.2;
  for (double g : {0.4, 1.0, 0.0})
    for (int d = 1; d <= 3; ++d) {
      ElementUnique e("SegregationP1", d, cles(10, 1));
      champsCommuns(e, 1.0, dt, 0.0, g);
      champsSolide(e, k, rhoS, rhoL);
      const bool pateux = g > 1e-5 && 1.0 - g > 1e-5;
      const double rho = pateux ? g * rhoL + (1.0 - g) * rhoS : g > 1e-5 ? rhoL : rhoS;
      const double f = g * rhoL / rho;
      const double S = pateux ? (1.0 - k) * f * (1.0 - f) : 0.0;
      double decalage = 0.0;
      for (int c = 0; c < d; ++c) {
        const double m = pateux ? ((1.0 - g) * rhoS * vitesseSolideUniforme[c] + g * rhoL * vitesseLiquide[c]) / rho
                                : g > 1e-5 ? vitesseLiquide[c] : vitesseSolideUniforme[c];
        decalage += m * penteU[c] + S * (vitesseLiquide[c] - vitesseSolideUniforme[c]) * penteC[c];
      }
      std::vector<double> u;
      for (int j = 0; j <= d; ++j)
        u.push_back(lineaire(e.x[static_cast<std::size_t>(j)], d, penteU, 1.0) - dt * decalage);
      EXPECT_LT(maximum(e.residu(u)), 1e-12 * maximum(e.calcule().first)) << "d=" << d << " g=" << g;
    }
}

// Deformable solid with varying velocities (Delta = sum_a grad phi_a . w_a
// not 0), a uniform mushy fraction and uniform u- and c: u is uniform, every
// gradient term vanishes, and (r + S Delta) u = r u- + S Delta (u- - c).
TEST_F(SegregationP1Essai, DivergenceDeLaVitesseRelative)
{
  const double dt = 0.05, k = 0.3, rhoS = 7.0, rhoL = 6.2, g = 0.4, uMoins = 1.3, c = 0.4;
  const double rho = g * rhoL + (1.0 - g) * rhoS, f = g * rhoL / rho, S = (1.0 - k) * f * (1.0 - f);
  for (int d = 1; d <= 3; ++d) {
    ElementUnique e("SegregationP1", d, cles(10, 1));
    e.p1(d, [](const Position& p, int i) { return 0.3 + p[0] - 2.0 * i * p[1] + 0.5 * i; });
    e.constante({uMoins});
    e.constante({c});
    e.p0({dt});
    e.constante({0.05});
    e.constante({g});
    e.p0({k});
    e.p1(d, [](const Position& p, int i) { return -0.1 + 0.4 * p[1] + 0.7 * i * p[0]; });
    e.p0({rhoS});
    e.p0({rhoL});
    const auto geo = essai::geometrieSimplexe(d, e.x);
    double delta = 0.0;
    for (int a = 0; a <= d; ++a) {
      const auto& x = e.x[static_cast<std::size_t>(a)];
      for (int i = 0; i < d; ++i)
        delta += geo.grad[a][i] * ((0.3 + x[0] - 2.0 * i * x[1] + 0.5 * i) - (-0.1 + 0.4 * x[1] + 0.7 * i * x[0]));
    }
    ASSERT_GT(std::fabs(delta), 0.1) << d;
    const double u = (uMoins / dt + S * delta * (uMoins - c)) / (1.0 / dt + S * delta);
    EXPECT_LT(maximum(e.residu(std::vector<double>(static_cast<std::size_t>(d + 1), u))),
              1e-12 * maximum(e.calcule().first))
        << "d=" << d;
  }
}

// tau = xi h / (2 |v|) in the liquid mode, xi h / (sqrt(15) |v-bar|) in the
// deformable one, h = 2 / sum_a |v.grad phi_a| / |v|; xi = 1 without
// diffusion, coth Pe - 1/Pe otherwise; no flow, no tau, and only the
// Galerkin mass and the diffusion remain.
TEST_F(SegregationP1Essai, ParametreDeStabilisation)
{
  struct Cas {
    const char* nom;
    int deformable;
    double v;
    double D;
  };
  const double g = 0.6, rhoL = 2.0;
  for (const Cas& k : {Cas{"liquide D0 nul", 0, 1.0, 0.0}, Cas{"liquide", 0, 1.0, 0.05},
                       Cas{"deformable D0 nul", 1, 1.0, 0.0}, Cas{"deformable", 1, 1.0, 0.05},
                       Cas{"repos", 0, 0.0, 0.05}})
    for (int d = 1; d <= 3; ++d) {
      const std::string quoi = std::string(k.nom) + " d=" + std::to_string(d);
      ElementUnique e("SegregationP1", d, cles(k.deformable ? 10 : 6, k.deformable));
      const double dt = 0.25;
      champsCommuns(e, k.v, dt, k.D, k.deformable ? 1.0 : g);
      // Liquid everywhere in the deformable mode: v-bar is the mean of v_l.
      if (k.deformable) champsSolide(e, 0.3, 7.0, rhoL);
      const auto s = e.calcule();
      const auto* a = e.comme<SegregationP1>();
      const auto geo = essai::geometrieSimplexe(d, e.x);
      const std::vector<double> v = vecteur(d, vitesseLiquide, k.v);
      const double norme = std::sqrt(scalaire(d, v.data(), v.data()));
      if (k.v == 0.0) {
        EXPECT_EQ(a->donneTau(), 0.0) << quoi;
        const int n = d + 1;
        for (int i = 0; i < n; ++i)
          for (int j = 0; j < n; ++j) {
            const double masse = geo.mesure / dt * (i == j ? 2.0 : 1.0) / ((d + 1) * (d + 2));
            const double diffusion = geo.mesure * k.D * g * scalaire(d, geo.grad[i], geo.grad[j]);
            // The tetrahedron's degree-2 rule has seven-digit points.
            EXPECT_NEAR(s.first[static_cast<std::size_t>(i * n + j)], masse + diffusion, d == 3 ? 1e-8 : 1e-13) << quoi;
          }
        continue;
      }
      double somme = 0.0;
      for (int j = 0; j <= d; ++j) somme += std::fabs(scalaire(d, v.data(), geo.grad[j])) / norme;
      const double h = 2.0 / somme;
      const double pe = h * norme / (2.0 * k.D);
      const double xi = k.D == 0.0 ? 1.0 : 1.0 / std::tanh(pe) - 1.0 / pe;
      EXPECT_NEAR(a->donneXi(), xi, 1e-13) << quoi;
      EXPECT_NEAR(a->donneTau(), xi * h / ((k.deformable ? std::sqrt(15.0) : 2.0) * norme), 1e-13) << quoi;
    }
}

// Without a time step only the convection and the diffusion remain: every
// row sums to zero.
TEST_F(SegregationP1Essai, SansPasDeTemps)
{
  for (int deformable : {0, 1})
    for (int d = 1; d <= 3; ++d) {
      ElementUnique e("SegregationP1", d, cles(deformable ? 10 : 6, deformable));
      champsCommuns(e, 1.0, 0.0, 0.05, 0.6);
      if (deformable) champsSolide(e, 0.3, 7.0, 6.2);
      const auto s = e.calcule();
      const int n = d + 1;
      for (int i = 0; i < n; ++i) {
        double somme = 0.0;
        for (int j = 0; j < n; ++j) somme += s.first[static_cast<std::size_t>(i * n + j)];
        EXPECT_NEAR(somme, 0.0, 1e-14 * maximum(s.first) * n) << "mode " << deformable << " d=" << d;
      }
    }
}

// With g = 1 the deformable mode is the liquid mode weighted by rho_l, once
// tau's factors agree (sqrt(15)/2 on the deformable side) and the explicit
// correction is off (u- = c); the solid velocity plays no part.
TEST_F(SegregationP1Essai, LiquideSeulEgalModeLiquide)
{
  const double rhoL = 2.5;
  for (int d = 1; d <= 3; ++d) {
    std::vector<double> A[2], b[2];
    for (int deformable : {0, 1}) {
      ElementUnique e("SegregationP1", d, cles(deformable ? 11 : 7, deformable, "{ CoefficientSUPGModifie= 1 }"));
      e.constante(vecteur(d, vitesseLiquide));
      e.p1(1, [d](const Position& p, int) { return lineaire(p, d, penteU, 1.0); });
      e.champs.valeurs.push_back(e.champs.valeurs[1]);
      e.p0({0.1});
      e.constante({0.05});
      e.constante({1.0});
      if (deformable) {
        e.p0({0.3});
        e.p1(d, [](const Position& p, int c) { return p[0] - 2.0 * c * p[1]; });
        e.p0({7.0});
        e.p0({rhoL});
      }
      e.p0({deformable ? std::sqrt(15.0) / 2.0 : 1.0});
      const auto s = e.calcule();
      A[deformable] = s.first;
      b[deformable] = s.second;
    }
    for (double& x : A[0]) x *= rhoL;
    for (double& x : b[0]) x *= rhoL;
    essai::compare(A[1], A[0], 1e-13, "matrice d=" + std::to_string(d));
    essai::compare(b[1], b[0], 1e-13, "second membre d=" + std::to_string(d));
  }
}

// The option fields follow the mode's fields in the order tau multiplier,
// correction multiplier, marker; a blocked element puts |K| on the diagonal
// and |K| u-_a on the right, a NaN marker blocks, and a field before the
// marker is never taken for it.
TEST_F(SegregationP1Essai, ElementsBloques)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Cas {
    int deformable;
    const char* methode;
    int options;
    double marque;
  };
  for (const Cas& k : {Cas{0, "{ NoeudsBloques= 1 }", 1, 0.0}, Cas{0, "{ NoeudsBloques= 1 }", 1, 1.0},
                       Cas{0, "{ NoeudsBloques= 1 }", 1, nan},
                       Cas{0, "{ NoeudsBloques= 1 } { DiffBModifie= 1 } { CoefficientSUPGModifie= 1 }", 3, 0.0},
                       Cas{0, "{ NoeudsBloques= 1 } { DiffBModifie= 1 } { CoefficientSUPGModifie= 1 }", 3, -2.0},
                       Cas{1, "{ NoeudsBloques= 1 } { CoefficientSUPGModifie= 1 }", 2, 0.0},
                       Cas{1, "{ NoeudsBloques= 1 } { CoefficientSUPGModifie= 1 }", 2, 1.0}})
    for (int d = 1; d <= 3; ++d) {
      const std::string quoi = std::string(k.methode) + " mode " + std::to_string(k.deformable) +
                               " marque " + std::to_string(k.marque) + " d=" + std::to_string(d);
      const int base = k.deformable ? 10 : 6;
      ElementUnique e("SegregationP1", d, cles(base + k.options, k.deformable, k.methode));
      champsCommuns(e, 1.0, 0.1, 0.05, 0.6);
      if (k.deformable) champsSolide(e, 0.3, 7.0, 6.2);
      // Multipliers of 3: non-zero, so a marker read at their place would block.
      for (int o = 1; o < k.options; ++o) e.p0({3.0});
      // The marker at one node only.
      e.champs.ajoute(d, 1, [&k](int j, int) { return j == 1 ? k.marque : 0.0; });
      const auto s = e.calcule();
      const bool bloque = !(k.marque == 0.0);
      EXPECT_EQ(e.comme<SegregationP1>()->estBloque(), bloque) << quoi;
      if (!bloque) continue;
      const double mesure = essai::geometrieSimplexe(d, e.x).mesure;
      const int n = d + 1;
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
          EXPECT_NEAR(s.first[static_cast<std::size_t>(i * n + j)], i == j ? mesure : 0.0, 1e-15) << quoi;
        EXPECT_NEAR(s.second[static_cast<std::size_t>(i)],
                    mesure * lineaire(e.x[static_cast<std::size_t>(i)], d, penteU, 1.0), 1e-14)
            << quoi;
      }
    }
}

// A degenerate element and one whose last node carries the unset-coordinate
// marker add nothing.
TEST_F(SegregationP1Essai, ElementsSautes)
{
  const essai::Points plat = {{0.1, 0.2, 0}, {0.5, 0.4, 0}, {0.9, 0.6, 0}};
  essai::Points marque = essai::triangle;
  marque[2][0] = DBL_MAX;
  for (const essai::Points* x : {&plat, static_cast<const essai::Points*>(&marque)}) {
    ElementUnique e("SegregationP1", 2, cles(6, 0), *x);
    champsCommuns(e, 1.0, 0.1, 0.05, 0.6);
    const auto s = e.calcule();
    EXPECT_TRUE(e.comme<SegregationP1>()->estSaute());
    EXPECT_EQ(maximum(s.first), 0.0);
    EXPECT_EQ(maximum(s.second), 0.0);
  }
}

// Too few fields for the mode and options, or a mode other than 0 and 1,
// are refused when the block is read.
TEST_F(SegregationP1Essai, BlocRefuse)
{
  struct Cas {
    std::string cles;
    const char* message;
  };
  for (const Cas& c : {Cas{cles(6, 0, "{ DiffBModifie= 1 }"), "NbChampParametre vaut 6, il faut au moins 7"},
                       Cas{cles(9, 1), "NbChampParametre vaut 9, il faut au moins 10"},
                       Cas{cles(10, 2), "SolideDeformable vaut 2"}})
    EXPECT_EXIT(essai::sortieSurErreur([&] { ElementUnique e("SegregationP1", 2, c.cles); }),
                ::testing::ExitedWithCode(1), std::string("Erreur : SegregationP1 : ") + c.message)
        << c.cles;
}

}  // namespace
