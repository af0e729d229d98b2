// The stabilised convection-diffusion-reaction element on one segment,
// triangle and tetrahedron. Consistency first: a uniform relaxation and a
// linear field carried by a uniform velocity make the residual vanish at
// every point, so A T = b for every test function; then the element's
// stabilisation parameters against closed forms.
#include "ElementUniqueEssai.h"

#include "enregistrement/Enregistrement.h"
#include "solveurs/ConvectionDiffusionReactionP1.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using essai::ElementUnique;
using essai::maximum;
using Position = ElementUnique::Position;
using CDR = ConvectionDiffusionReactionP1;

class ConvectionDiffusionReactionP1Essai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

const char* const diffusions[] = {"Galerkin", "CondSplit", "RFB", "RFB1", "GGLS", "rfb"};
const char* const convections[] = {"Galerkin", "SUPG", "SCPG", "supg"};

std::string cles(int nb, const std::string& diffusion, const std::string& convection, double theta = 1.0,
                 const std::string& autres = "")
{
  return "{ NbChampParametre= " + std::to_string(nb) + " } { Methode= { Diffusion= " + diffusion +
         " } { Convection= " + convection + " } { Implicite= " + std::to_string(theta) + " } } " + autres;
}

const double pente[] = {2.0, -3.0, 0.5};
const double vitesseUniforme[] = {0.7, -0.4, 0.9};

double lineaire(const Position& p, int d, double a0 = 1.0)
{
  double u = a0;
  for (int c = 0; c < d; ++c) u += pente[c] * p[static_cast<std::size_t>(c)];
  return u;
}

std::vector<double> vitesse(int d, double echelle)
{
  std::vector<double> v;
  for (int c = 0; c < d; ++c) v.push_back(echelle * vitesseUniforme[c]);
  return v;
}

// Fields 2 to 7 as constants: dt, f, kappa (P1), c, rho (P1), T-.
void coefficients(ElementUnique& e, double dt, double f, double kappa, double c, double rho, double tMoins)
{
  e.p0({dt});
  e.p0({f});
  e.constante({kappa});
  e.p0({c});
  e.constante({rho});
  e.p0({tMoins});
}


// Sum_j |e . grad N_j| over the element's basis gradients, e a unit vector.
double sommeDirection(int d, const essai::Geometrie& g, const std::vector<double>& e, bool parTerme)
{
  double somme = 0.0;
  for (int j = 0; j <= d; ++j) {
    double s = 0.0;
    for (int c = 0; c < d; ++c) s += parTerme ? std::fabs(e[c] * g.grad[j][c]) : e[c] * g.grad[j][c];
    somme += std::fabs(s);
  }
  return somme;
}

// coth Pe - 1/Pe in long double, by its series near 0.
double xiReference(double pe)
{
  const long double x = pe;
  if (std::fabs(pe) < 1e-2) return static_cast<double>(x / 3 - x * x * x / 45 + 2 * x * x * x * x * x / 945);
  return static_cast<double>(1 / std::tanh(x) - 1 / x);
}

double areteMoyenne(int d, const essai::Points& x)
{
  double somme = 0.0;
  int nb = 0;
  for (int i = 0; i <= d; ++i)
    for (int j = i + 1; j <= d; ++j, ++nb) {
      double l = 0.0;
      for (int c = 0; c < d; ++c) l += (x[i][c] - x[j][c]) * (x[i][c] - x[j][c]);
      somme += std::sqrt(l);
    }
  return somme / nb;
}

// One implicit step of c dT/dt + rho T = f from a uniform T0 is uniform:
// every gradient term vanishes, whatever the test functions, the capturing
// diffusion and kappa_b, with or without velocity, in both product rules.
TEST_F(ConvectionDiffusionReactionP1Essai, RelaxationUniformeExacte)
{
  const double dt = 0.1, T0 = 300.0, f = 5.0, c = 2.0, rho = 3.0;
  const double T = (c * T0 / dt + f) / (c / dt + rho);
  for (const char* diffusion : diffusions)
    for (const char* convection : convections)
      for (int d = 1; d <= 3; ++d)
        for (double v : {0.0, 1.0})
          for (int p3 : {0, 1}) {
            const std::string quoi = std::string(diffusion) + "/" + convection + " d=" + std::to_string(d) +
                                     " v=" + std::to_string(v) + " P3=" + std::to_string(p3);
            ElementUnique e("ConvectionDiffusionReactionP1", d,
                            cles(8, diffusion, convection, 0.5, "{ IntegrationP3= " + std::to_string(p3) + " }"));
            e.constante(vitesse(d, v));
            e.constante({T0});
            coefficients(e, dt, f, 0.01, c, rho, 290.0);
            const auto r = e.residu(std::vector<double>(static_cast<std::size_t>(d + 1), T));
            EXPECT_LT(maximum(r), 1e-12 * maximum(e.calcule().second)) << quoi;
          }
}

// With c = 1, no reaction and no diffusion, a linear T0 carried by a uniform
// velocity moves to T = T0 + dt (f - v.grad T0) for every theta: the
// explicit convection carries no capacity factor, so c = 1 keeps the scheme
// consistent. SCPG's capturing diffusion is not residual-based: left out.
TEST_F(ConvectionDiffusionReactionP1Essai, ChampLineaireTransporte)
{
  const double dt = 0.05, f = 0.7;
  for (const char* convection : {"Galerkin", "SUPG"})
    for (const char* diffusion : {"Galerkin", "RFB1"})
      for (double theta : {1.0, 0.5, 0.0})
        for (int d = 1; d <= 3; ++d) {
          ElementUnique e("ConvectionDiffusionReactionP1", d, cles(8, diffusion, convection, theta));
          e.constante(vitesse(d, 1.0));
          e.p1(1, [d](const Position& p, int) { return lineaire(p, d); });
          e.p0({dt});
          e.constante({f});
          e.constante({0.0});
          e.p0({1.0});
          e.p0({0.0});
          e.p1(1, [d](const Position& p, int) { return lineaire(p, d, 0.3); });
          double vg = 0.0;
          for (int c = 0; c < d; ++c) vg += vitesseUniforme[c] * pente[c];
          std::vector<double> u;
          for (int j = 0; j <= d; ++j) u.push_back(lineaire(e.x[static_cast<std::size_t>(j)], d) + dt * (f - vg));
          EXPECT_LT(maximum(e.residu(u)), 1e-12 * maximum(e.calcule().first) * 10)
              << convection << "/" << diffusion << " theta=" << theta << " d=" << d;
        }
}

// The element's stabilisation parameters, case by case.
struct Cas {
  const char* nom;
  const char* diffusion;
  const char* convection;
  double v;       // scale of the uniform velocity
  double kappa;   // at every node
  double dt;
  bool t0Lineaire;
  double tMoins;  // NaN: T- = T0 (steady)
};

TEST_F(ConvectionDiffusionReactionP1Essai, ParametresDeStabilisation)
{
  const double c = 2.0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Cas cas[] = {
      // At rest: no streamline stabilisation, Galerkin weights under SUPG.
      {"repos SUPG", "RFB", "SUPG", 0.0, 0.3, 0.1, true, 1.0},
      // Any mean velocity switches kappa_b off.
      {"vitesse CondSplit", "CondSplit", "SUPG", 1.0, 0.001, 0.1, true, 1.0},
      {"vitesse RFB", "RFB", "SCPG", 1.0, 0.3, 0.1, true, 1.0},
      {"vitesse GGLS", "GGLS", "SUPG", 1.0, 0.0, 0.1, true, 1.0},
      // No diffusion: full upwinding.
      {"kappa nul", "Galerkin", "SCPG", 1.0, 0.0, 0.1, true, 1.0},
      // Large and small Peclet numbers.
      {"Pe grand", "Galerkin", "SUPG", 1.0, 1e-9, 0.1, true, nan},
      {"Pe petit", "Galerkin", "SUPG", 1.0, 1e6, 0.1, true, nan},
      // Uniform T0: no capturing vector.
      {"T0 uniforme", "Galerkin", "SCPG", 1.0, 0.3, 0.1, false, 1.0},
      // Steady: a_j / R_j = 1 / 0.75 at every node.
      {"stationnaire", "Galerkin", "SCPG", 1.0, 0.3, 0.1, true, nan},
  };
  for (const Cas& k : cas)
    for (int d = 1; d <= 3; ++d) {
      const std::string quoi = std::string(k.nom) + " d=" + std::to_string(d);
      ElementUnique e("ConvectionDiffusionReactionP1", d, cles(8, k.diffusion, k.convection));
      ElementUnique galerkin("ConvectionDiffusionReactionP1", d, cles(8, "Galerkin", "Galerkin"));
      for (ElementUnique* x : {&e, &galerkin}) {
        x->constante(vitesse(d, k.v));
        if (k.t0Lineaire) {
          x->p1(1, [d](const Position& p, int) { return lineaire(p, d); });
        } else {
          x->constante({4.0});
        }
        x->p0({k.dt});
        x->p0({0.5});
        x->constante({k.kappa});
        x->p0({c});
        x->p0({0.2});
        if (std::isnan(k.tMoins)) {
          x->champs.valeurs.push_back(x->champs.valeurs[1]);
        } else {
          x->p0({k.tMoins});
        }
      }
      const auto s = e.calcule();
      const CDR& a = *e.comme<CDR>();
      const auto g = essai::geometrieSimplexe(d, e.x);
      const std::vector<double> v = vitesse(d, 1.0);
      double normeV = 0.0;
      for (double x : v) normeV += x * x;
      normeV = std::sqrt(normeV);
      std::vector<double> dir;
      for (double x : v) dir.push_back(x / normeV);
      const double hS = 2.0 / sommeDirection(d, g, dir, false);
      for (int j = 0; j <= d && k.v != 0.0; ++j) EXPECT_EQ(a.donneKappaB(j), 0.0) << quoi;
      if (k.v == 0.0) {
        EXPECT_EQ(a.donneTauS(), 0.0) << quoi;
        EXPECT_EQ(a.donneTauC(), 0.0) << quoi;
        // Galerkin's matrix plus RFB's |K| kappa_b grad N_i . grad N_j,
        // kappa_b = c h_g^2 / (8 dt).
        const auto sg = galerkin.calcule();
        double g2 = 0.0;
        for (int c2 = 0; c2 < d; ++c2) g2 += pente[c2] * pente[c2];
        std::vector<double> dirT;
        for (int c2 = 0; c2 < d; ++c2) dirT.push_back(pente[c2] / std::sqrt(g2));
        const double hG = 2.0 / sommeDirection(d, g, dirT, true);
        const double kappaB = c * hG * hG / (8.0 * k.dt);
        for (int i = 0; i <= d; ++i)
          for (int j = 0; j <= d; ++j) {
            double gg = 0.0;
            for (int c2 = 0; c2 < d; ++c2) gg += g.grad[i][c2] * g.grad[j][c2];
            const std::size_t ij = static_cast<std::size_t>(i * (d + 1) + j);
            EXPECT_NEAR(s.first[ij] - sg.first[ij], g.mesure * kappaB * gg, 1e-13) << quoi;
          }
      }
      const double alpha = k.kappa / c;
      const double pe = hS * normeV / (2.0 * alpha);
      const double xi = k.kappa == 0.0 ? 1.0 : xiReference(pe);
      if (k.v != 0.0) {
        EXPECT_NEAR(a.donneTauS(), xi * hS / (2.0 * normeV), 1e-12 * hS) << quoi;
      }
      if (k.kappa == 0.0 && k.v != 0.0) {
        EXPECT_EQ(a.donneXiS(), 1.0) << quoi;
        EXPECT_EQ(a.donneXiC(), 1.0) << quoi;
      }
      if (std::string(k.nom) == "Pe grand") {
        EXPECT_NEAR(a.donneXiS(), 1.0, 1e-6) << quoi;
      }
      if (std::string(k.nom) == "Pe petit") {
        EXPECT_NEAR(a.donneXiS() / (pe / 3.0), 1.0, 1e-6) << quoi;
      }
      if (!k.t0Lineaire) {
        EXPECT_EQ(a.donneTauC(), 0.0) << quoi;
        EXPECT_NEAR(a.donneLongueurGradient(), areteMoyenne(d, e.x), 1e-14) << quoi;
      }
      if (std::isnan(k.tMoins)) {
        EXPECT_NEAR(a.donneBeta(), 4.0 / 3.0, 1e-14) << quoi;
        if (k.t0Lineaire) {
          // |v-bar| / |g-bar| - beta with every R_j = 0.75 v.grad T0.
          double vg = 0.0, g2 = 0.0;
          for (int c2 = 0; c2 < d; ++c2) {
            vg += v[c2] * pente[c2];
            g2 += pente[c2] * pente[c2];
          }
          const double normeG = std::fabs(0.75 * vg) / std::sqrt(g2);
          const double delta = normeV / normeG - 4.0 / 3.0;
          // g-bar lies along grad T0.
          std::vector<double> dirG;
          for (int c2 = 0; c2 < d; ++c2) dirG.push_back(pente[c2] / std::sqrt(g2));
          const double hC = 2.0 / sommeDirection(d, g, dirG, true);
          EXPECT_NEAR(a.donneLongueurCapture(), hC, 1e-13) << quoi;
          const double xiC = std::max(0.0, xiReference(hC * normeG / (2.0 * alpha)));
          EXPECT_NEAR(a.donneTauC(), delta > 0.0 ? xiC * delta * hS / (2.0 * normeV) : 0.0, 1e-10 * hS) << quoi;
        }
      }
    }
}

// A node at rest contributes a ratio 0 (a_j = R_j = 0): beta falls to
// (n - 1)/n x 4/3, not above 1 in 2D, hence 1.
TEST_F(ConvectionDiffusionReactionP1Essai, BetaAvecUnNoeudSansConvection)
{
  ElementUnique e("ConvectionDiffusionReactionP1", 2, cles(8, "Galerkin", "SCPG"));
  e.champs.ajoute(2, 2, [](int j, int c) { return j == 0 ? 0.0 : vitesseUniforme[c]; });
  e.p1(1, [](const Position& p, int) { return lineaire(p, 2); });
  e.p0({0.1});
  e.p0({0.0});
  e.constante({0.3});
  e.p0({2.0});
  e.p0({0.0});
  // Steady: T- = T0.
  e.champs.valeurs.push_back(e.champs.valeurs[1]);
  e.calcule();
  EXPECT_EQ(e.comme<CDR>()->donneBeta(), 1.0);
}

// xi(Pe) = coth Pe - 1/Pe: its series near 0 (no cancellation), the closed
// form elsewhere, 0 at 0 and 1 at infinity; odd.
TEST_F(ConvectionDiffusionReactionP1Essai, FonctionAmont)
{
  struct Point {
    double pe;
    double tolerance;  // relative
  };
  for (const Point& p : {Point{1e-12, 1e-15}, Point{1e-6, 1e-15}, Point{9.99e-4, 1e-14}, Point{1e-3, 1e-9},
                         Point{0.01, 1e-11}, Point{0.5, 1e-14}, Point{5.0, 1e-14}, Point{50.0, 1e-14},
                         Point{1e8, 1e-14}}) {
    const double attendu = xiReference(p.pe);
    for (double signe : {1.0, -1.0})
      EXPECT_NEAR(CDR::fonctionAmont(signe * p.pe), signe * attendu, p.tolerance * attendu) << p.pe;
  }
  EXPECT_EQ(CDR::fonctionAmont(0.0), 0.0);
  EXPECT_EQ(CDR::fonctionAmont(std::numeric_limits<double>::infinity()), 1.0);
}

// The diffusion stabilisations at rest, node by node: CondSplit's
// 0.25 h^2 c / dt - kappa where h^2 / alpha > dt, else 0; RFB, RFB1 and
// GGLS's limit c h_g^2 / (C dt), also at kappa = 0 (not 0 x infinity);
// nothing at dt = 0.
TEST_F(ConvectionDiffusionReactionP1Essai, DiffusiviteStabilisante)
{
  struct Diffusion {
    const char* methode;
    double kappa;
    double dt;
  };
  const double c = 2.0, C = 5.0;
  for (const Diffusion& m : {Diffusion{"CondSplit", 0.001, 0.1}, Diffusion{"CondSplit", 0.3, 0.1},
                             Diffusion{"CondSplit", 0.001, 100.0}, Diffusion{"CondSplit", 0.001, 0.0},
                             Diffusion{"RFB", 0.3, 0.1}, Diffusion{"RFB", 0.0, 0.1}, Diffusion{"RFB", 0.3, 0.0},
                             Diffusion{"GGLS", 0.0, 0.1}, Diffusion{"RFB1", 0.3, 0.1}, Diffusion{"Galerkin", 0.3, 0.1}})
    for (int d = 1; d <= 3; ++d) {
      const std::string quoi = std::string(m.methode) + " kappa=" + std::to_string(m.kappa) +
                               " dt=" + std::to_string(m.dt) + " d=" + std::to_string(d);
      ElementUnique e("ConvectionDiffusionReactionP1", d,
                      cles(8, m.methode, "SUPG", 1.0, "{ CoefficientDiffusion= " + std::to_string(C) + " }"));
      e.constante(vitesse(d, 0.0));
      e.p1(1, [d](const Position& p, int) { return lineaire(p, d); });
      coefficients(e, m.dt, 1.0, m.kappa, c, 0.0, 0.0);
      e.calcule();
      const CDR& a = *e.comme<CDR>();
      const double h = areteMoyenne(d, e.x);
      double g2 = 0.0;
      for (int k = 0; k < d; ++k) g2 += pente[k] * pente[k];
      std::vector<double> dir;
      for (int k = 0; k < d; ++k) dir.push_back(pente[k] / std::sqrt(g2));
      const double hG = 2.0 / sommeDirection(d, essai::geometrieSimplexe(d, e.x), dir, true);
      EXPECT_NEAR(a.donneLongueurGradient(), hG, 1e-13) << quoi;
      const double r = m.dt == 0.0 ? 0.0 : 1.0 / m.dt;
      const std::string methode = m.methode;
      double attendu = 0.0;
      if (methode == "CondSplit") {
        if (h * h / (m.kappa / c) > m.dt) attendu = std::max(0.0, 0.25 * h * h * c * r - m.kappa);
      } else if (methode != "Galerkin") {
        attendu = c * hG * hG * r / C;
      }
      for (int j = 0; j <= d; ++j) EXPECT_NEAR(a.donneKappaB(j), attendu, 1e-14) << quoi;
      EXPECT_EQ(a.donneLambda(), methode == "RFB1" ? h * h / C : 0.0) << quoi;
    }
}

// RFB1 adds lambda grad N_i . grad f to the right-hand side: nothing with a
// P0 source, whose gradient is 0; |K| lambda grad N_i . grad f with a P1 one.
TEST_F(ConvectionDiffusionReactionP1Essai, RFB1EtGradientDeLaSource)
{
  for (int d = 1; d <= 3; ++d)
    for (bool p1 : {false, true}) {
      std::vector<double> b[2];
      double lambda = 0.0;
      const char* methodes[] = {"RFB", "RFB1"};
      for (int k = 0; k < 2; ++k) {
        ElementUnique e("ConvectionDiffusionReactionP1", d, cles(8, methodes[k], "Galerkin"));
        e.constante(vitesse(d, 0.0));
        e.constante({1.0});
        e.p0({0.1});
        if (p1) {
          e.p1(1, [d](const Position& p, int) { return lineaire(p, d); });
        } else {
          e.p0({3.0});
        }
        e.constante({0.2});
        e.p0({1.0});
        e.p0({0.0});
        e.p0({0.0});
        b[k] = e.calcule().second;
        lambda = e.comme<CDR>()->donneLambda();
      }
      const auto g = essai::geometrieSimplexe(d, essai::sommetsSimplexe(d));
      ASSERT_GT(lambda, 0.0);
      for (int i = 0; i <= d; ++i) {
        double attendu = 0.0;
        for (int c = 0; p1 && c < d; ++c) attendu += g.mesure * lambda * g.grad[i][c] * pente[c];
        EXPECT_NEAR(b[1][static_cast<std::size_t>(i)] - b[0][static_cast<std::size_t>(i)], attendu, 1e-13)
            << "d=" << d << " P1=" << p1 << " noeud " << i;
      }
    }
}

// Eight, nine or ten fields: no radiative exchange, the same system; eleven:
// with a uniform T0 = Te, emissivity and P (div P = 0, constant h_r), the
// exchange adds |K| h_r / n (P.grad N_i + P.grad N_j) to the matrix and
// |K| h_r (P.grad N_i) Te to the right-hand side (Galerkin weights).
TEST_F(ConvectionDiffusionReactionP1Essai, EchangeRadiatif)
{
  const double T0 = 350.0, Te = 290.0, eps = 0.8;
  const double hR = eps * CDR::sigma * (T0 + Te) * (T0 * T0 + Te * Te);
  const double P[] = {0.6, -1.1, 0.4};
  for (int d = 1; d <= 3; ++d) {
    const int n = d + 1;
    std::vector<double> A8, b8;
    for (int nb : {8, 9, 10, 11}) {
      ElementUnique e("ConvectionDiffusionReactionP1", d, cles(nb, "Galerkin", "Galerkin"));
      e.constante(vitesse(d, 0.5));
      e.constante({T0});
      coefficients(e, 0.1, 1.0, 0.3, 2.0, 0.4, 300.0);
      // Fields 8 to 10 are there whatever the count: only eleven reads them.
      e.p0({Te});
      e.constante({eps});
      e.p0(std::vector<double>(P, P + d));
      e.champs.valeurs.resize(static_cast<std::size_t>(nb));
      const auto s = e.calcule();
      EXPECT_EQ(e.comme<CDR>()->avecRayonnement(), nb == 11) << nb;
      if (nb == 8) {
        A8 = s.first;
        b8 = s.second;
        continue;
      }
      if (nb < 11) {
        EXPECT_EQ(s.first, A8) << nb;
        EXPECT_EQ(s.second, b8) << nb;
        continue;
      }
      const auto g = essai::geometrieSimplexe(d, e.x);
      for (int i = 0; i < n; ++i) {
        double pi = 0.0;
        for (int c = 0; c < d; ++c) pi += P[c] * g.grad[i][c];
        for (int j = 0; j < n; ++j) {
          double pj = 0.0;
          for (int c = 0; c < d; ++c) pj += P[c] * g.grad[j][c];
          const std::size_t ij = static_cast<std::size_t>(i * n + j);
          EXPECT_NEAR(s.first[ij] - A8[ij], g.mesure * hR / n * (pi + pj), 1e-12 * std::fabs(hR)) << d;
        }
        EXPECT_NEAR(s.second[static_cast<std::size_t>(i)] - b8[static_cast<std::size_t>(i)], g.mesure * hR * pi * Te,
                    1e-12 * std::fabs(hR * Te))
            << d;
      }
    }
  }
}

// "IntegrationP3" 1: the degree-3 rule, four points in 2D, one of negative
// weight, serves every product; the Galerkin mass block is exact with it as
// with the degree-2 rule.
TEST_F(ConvectionDiffusionReactionP1Essai, RegleDeDegreTrois)
{
  std::vector<double> masse[2];
  for (int p3 : {0, 1}) {
    ElementUnique e("ConvectionDiffusionReactionP1", 2,
                    cles(8, "Galerkin", "SUPG", 1.0, "{ IntegrationP3= " + std::to_string(p3) + " }"));
    const auto* a = e.comme<CDR>();
    const auto& regle = a->donneRegle();
    EXPECT_EQ(regle.donneNbPoints(), p3 ? 4 : 3);
    double somme = 0.0, plusPetit = 1.0;
    for (int k = 0; k < regle.donneNbPoints(); ++k) {
      somme += regle.donnePoids(k);
      plusPetit = std::min(plusPetit, regle.donnePoids(k));
    }
    EXPECT_NEAR(somme, 1.0, 1e-15);
    EXPECT_EQ(plusPetit < 0.0, p3 == 1);
    e.constante(vitesse(2, 0.0));
    e.constante({1.0});
    coefficients(e, 0.5, 0.0, 0.0, 1.0, 0.0, 0.0);
    masse[p3] = e.calcule().first;
  }
  const double mesure = essai::geometrie(2, essai::triangle).mesure;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int p3 : {0, 1})
        EXPECT_NEAR(masse[p3][static_cast<std::size_t>(i * 3 + j)], 2.0 * mesure * (i == j ? 2.0 : 1.0) / 12.0, 1e-14)
            << p3;
}

TEST_F(ConvectionDiffusionReactionP1Essai, ClesParDefaut)
{
  ElementUnique e("ConvectionDiffusionReactionP1", 2, "{ NbChampParametre= 8 }");
  const auto* a = e.comme<CDR>();
  EXPECT_EQ(a->donneMethodeDiffusion(), "Galerkin");
  EXPECT_EQ(a->donneMethodeConvection(), "Galerkin");
  EXPECT_EQ(a->donneTheta(), 1.0);
  EXPECT_EQ(a->donneCoefficientDiffusion(), 8.0);
  EXPECT_EQ(a->donneNbPoints(), 3);
  EXPECT_EQ(a->estSymetrique(), 0);
  EXPECT_EQ(a->nbInconnuesLocales(), 1);
  EXPECT_EXIT(
      essai::sortieSurErreur([] { ElementUnique f("ConvectionDiffusionReactionP1", 2, "{ NbChampParametre= 7 }"); }),
      ::testing::ExitedWithCode(1), "Erreur : ConvectionDiffusionReactionP1 : NbChampParametre vaut 7");
}

}  // namespace
