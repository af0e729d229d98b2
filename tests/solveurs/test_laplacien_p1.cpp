// The scalar P1 diffusion elements (LaplacienP1, the implicit-gradient
// damage element, the theta and three-level transient elements) on one
// segment, triangle and tetrahedron, against closed forms computed here from
// the vertices apart from the element's own Jacobian.
#include "UnElementEssai.h"

#include "enregistrement/Enregistrement.h"
#include "solveurs/DiffusionP1.h"
#include "solveurs/LaplacienP1.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace unelement;

class LaplacienEssai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

double gradGrad(const Geometrie& g, int d, int i, int j)
{
  double s = 0.0;
  for (int k = 0; k < d; ++k) s += g.grad[i][k] * g.grad[j][k];
  return s;
}

// The exact P1 mass entry: |K| (1 + delta_ij) / ((d + 1)(d + 2)).
double masseExacte(const Geometrie& g, int d, int i, int j)
{
  return g.mesure * (i == j ? 2.0 : 1.0) / ((d + 1) * (d + 2));
}

// A u - b for node values u.
std::vector<double> residu(const Systeme& s, const std::vector<double>& u)
{
  const std::size_t n = u.size();
  std::vector<double> r(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    r[i] = -s.b[i];
    for (std::size_t j = 0; j < n; ++j) r[i] += s.a[i * n + j] * u[j];
  }
  return r;
}

std::vector<double> lineaire(int d, const Sommets& x, double a0, double a1, double a2, double a3)
{
  std::vector<double> v;
  for (int j = 0; j <= d; ++j) v.push_back(a0 + a1 * x[j][0] + a2 * x[j][1] + a3 * x[j][2]);
  return v;
}

// --- LaplacienP1 -------------------------------------------------------------------

// k and f, P0 or P1: A = |K| k(centroid) grad phi_i . grad phi_j, symmetric
// with zero row sums; b = M f exactly for a P1 source, |K| f / (d + 1) for a
// P0 one; both orientations of the element give the same system.
TEST_F(LaplacienEssai, TableauContreFormesFermees)
{
  struct Cas {
    const char* nom;
    bool coefficientP1, sourceP1, retourne;
  };
  const Cas cas[] = {{"k P0, f P0", false, false, false},
                     {"k P1, f P1", true, true, false},
                     {"k P0, f P1, retourne", false, true, true},
                     {"k P1, f P0, retourne", true, false, true}};
  for (int d = 1; d <= 3; ++d)
    for (const Cas& c : cas) {
      const std::string quoi = std::string(c.nom) + ", d = " + std::to_string(d);
      const Sommets x = c.retourne ? retourne(quelconque(d)) : quelconque(d);
      const int n = d + 1;
      const Geometrie g = geometrie(d, x);
      auto s = solveur("LaplacienP1", d, "{ NbChampParametre= 3 }");
      auto e = simplexe(d, x);
      const std::vector<double> k = lineaire(d, x, 1.5, 0.4, -0.3, 0.2), f = lineaire(d, x, 2.0, -1.0, 0.5, 0.7);
      double kCentre = 0.0;
      for (double v : k) kCentre += v / n;
      Valeurs v;
      v.p0({123.0});
      if (c.coefficientP1)
        v.p1(k);
      else
        v.p0({kCentre});
      if (c.sourceP1)
        v.p1(f);
      else
        v.p0({f[0]});
      const Systeme r = calcule(*s, *e, v);
      ASSERT_EQ(r.a.size(), static_cast<std::size_t>(n * n)) << quoi;
      for (int i = 0; i < n; ++i) {
        double somme = 0.0, b = 0.0;
        for (int j = 0; j < n; ++j) {
          const double aij = r.a[i * n + j];
          EXPECT_NEAR(aij, g.mesure * kCentre * gradGrad(g, d, i, j), 1e-12) << quoi << " (" << i << ", " << j << ")";
          EXPECT_DOUBLE_EQ(aij, r.a[j * n + i]) << quoi;
          somme += aij;
          b += c.sourceP1 ? masseExacte(g, d, i, j) * f[j] : 0.0;
        }
        if (!c.sourceP1) b = g.mesure * f[0] / n;
        EXPECT_NEAR(somme, 0.0, 1e-12) << quoi << ", ligne " << i;
        // The tetrahedron's degree-2 rule has its points to seven digits.
        EXPECT_NEAR(r.b[i], b, d == 3 ? 1e-9 : 1e-12) << quoi << ", noeud " << i;
      }
    }
}

// Reference triangle, k = 1: (1/2) [[2, -1, -1], [-1, 1, 0], [-1, 0, 1]].
TEST_F(LaplacienEssai, TriangleDeReference)
{
  auto s = solveur("LaplacienP1", 2, "{ NbChampParametre= 3 }");
  auto e = simplexe(2, reference(2));
  Valeurs v;
  v.p0({0.0}).p0({1.0}).p0({0.0});
  const Systeme r = calcule(*s, *e, v);
  compare(r.a, {1.0, -0.5, -0.5, -0.5, 0.5, 0.0, -0.5, 0.0, 0.5}, 1e-15, "raideur");
  compare(r.b, {0.0, 0.0, 0.0}, 1e-15, "second membre");
}

// set_parametres starts every element from zero; a boundary-face row keeps a
// zero system, calcul_b_loc_neumann adding nothing.
TEST_F(LaplacienEssai, RemiseAZeroEtFaces)
{
  for (const char* type : {"LaplacienP1", "EndoNonLocalGradImplicitP1"})
    for (int d = 1; d <= 3; ++d) {
      auto s = solveur(type, d, "{ NbChampParametre= 3 }");
      auto e = simplexe(d, quelconque(d));
      Valeurs v;
      v.p0({0.0}).p0({2.0}).p0({3.0});
      ASSERT_GT(maximum(calcule(*s, *e, v).a), 0.0) << type;
      auto autre = simplexe(d, reference(d));
      s->set_parametres(autre.get(), v.nombre(), v.donnees(), nullptr);
      EXPECT_EQ(maximum(copie(*s).a), 0.0) << type << ", d = " << d;
      EXPECT_EQ(maximum(copie(*s).b), 0.0) << type << ", d = " << d;
      calcule(*s, *e, v);
      // No face term, on the stored row as on the loop's entry; the stored
      // row (no vertex off the face) has no element system either.
      auto face = faceSansSommet(d, quelconque(d)), boucle = faceFrontiere(d, quelconque(d));
      for (Simplex* entree : {face.get(), boucle.get()}) {
        const Systeme f = neumann(*s, *entree, v);
        EXPECT_EQ(maximum(f.a), 0.0) << type << ", d = " << d;
        EXPECT_EQ(maximum(f.b), 0.0) << type << ", d = " << d;
      }
      calcule(*s, *face, v);
      EXPECT_EQ(maximum(copie(*s).a) + maximum(copie(*s).b), 0.0) << type << ", d = " << d;
    }
}

// c = 0: every entry |K| / (d + 1)^2 (the one-point mass); for a constant c
// the rows sum to |K| / (d + 1); e constant gives b_i = |K| e / (d + 1).
TEST_F(LaplacienEssai, EndoNonLocal)
{
  for (int d = 1; d <= 3; ++d) {
    const int n = d + 1;
    const Geometrie g = geometrie(d, quelconque(d));
    auto s = solveur("EndoNonLocalGradImplicitP1", d, "{ NbChampParametre= 3 }");
    auto e = simplexe(d, quelconque(d));
    Valeurs sansGradient;
    sansGradient.p0({0.0}).p0({0.0}).p0({0.7});
    const Systeme r0 = calcule(*s, *e, sansGradient);
    for (int k = 0; k < n * n; ++k) EXPECT_NEAR(r0.a[k], g.mesure / (n * n), 1e-14) << "d = " << d;
    Valeurs avec;
    avec.p0({0.0}).p0({2.5}).p0({0.7});
    const Systeme r = calcule(*s, *e, avec);
    for (int i = 0; i < n; ++i) {
      double somme = 0.0;
      for (int j = 0; j < n; ++j) {
        somme += r.a[i * n + j];
        EXPECT_NEAR(r.a[i * n + j], g.mesure / (n * n) + 2.5 * g.mesure * gradGrad(g, d, i, j), 1e-12);
      }
      EXPECT_NEAR(somme, g.mesure / n, 1e-12) << "d = " << d;
      EXPECT_NEAR(r.b[i], g.mesure * 0.7 / n, 1e-14) << "d = " << d;
    }
  }
}

// --- DiffusionP1 -------------------------------------------------------------------

struct Transitoire {
  double dt, theta, bascule, rho = 1.0, c = 1.0, k = 1.0, f = 0.0;
};

// The eight fields of DiffusionP1: T0 (P1), then P0 values.
Valeurs valeursDiffusion(const Transitoire& t, const std::vector<double>& T0)
{
  Valeurs v;
  v.p1(T0).p0({t.k}).p0({t.f}).p0({t.dt}).p0({t.rho}).p0({t.c}).p0({t.theta}).p0({t.bascule});
  return v;
}

// (M + theta K) T = (M - (1 - theta) K) T0 + F, M of the one-point rule
// divided by dt, lumped only at switch 1.0 below the critical step; no mass
// at dt = 0.
TEST_F(LaplacienEssai, DiffusionThetaContreFormesFermees)
{
  for (int d = 1; d <= 3; ++d) {
    const Sommets x = quelconque(d);
    const int n = d + 1;
    const Geometrie g = geometrie(d, x);
    auto s = solveur("DiffusionP1", d, "{ NbChampParametre= 8 }");
    auto* diffusion = dynamic_cast<DiffusionP1*>(s.get());
    ASSERT_NE(diffusion, nullptr);
    auto e = simplexe(d, x);
    const std::vector<double> T0 = lineaire(d, x, 3.0, 1.0, -2.0, 0.5);
    // The element's critical step h^2 / (4 alpha), alpha = k / (rho c).
    Transitoire base{0.0, 1.0, 0.0, 2.0, 1.5, 0.8, 0.6};
    {
      Valeurs v = valeursDiffusion(base, T0);
      calcule(*s, *e, v);
    }
    const double alpha = base.k / (base.rho * base.c), h = diffusion->donneTailleElement();
    const double critique = h * h / (4.0 * alpha);
    struct Cas {
      const char* nom;
      double dt, theta, bascule;
      bool condense;
    };
    const Cas cas[] = {{"implicite, sans condensation", 0.3 * critique, 1.0, 0.0, false},
                       {"Crank-Nicolson", 0.3 * critique, 0.5, 0.0, false},
                       {"explicite", 0.3 * critique, 0.0, 0.0, false},
                       {"condense sous le pas critique", 0.9 * critique, 1.0, 1.0, true},
                       {"au-dessus du pas critique", 1.1 * critique, 1.0, 1.0, false},
                       {"bascule 0.999", 0.3 * critique, 1.0, 0.999, false},
                       {"bascule 2", 0.3 * critique, 1.0, 2.0, false},
                       {"pas nul", 0.0, 0.5, 1.0, false}};
    for (const Cas& c : cas) {
      const std::string quoi = std::string(c.nom) + ", d = " + std::to_string(d);
      Transitoire t = base;
      t.dt = c.dt;
      t.theta = c.theta;
      t.bascule = c.bascule;
      Valeurs v = valeursDiffusion(t, T0);
      const Systeme r = calcule(*s, *e, v);
      const double m = c.dt == 0.0 ? 0.0 : g.mesure * t.rho * t.c / (n * n * c.dt);
      for (int i = 0; i < n; ++i) {
        double b = g.mesure * t.f / n;
        for (int j = 0; j < n; ++j) {
          const double M = c.condense ? (i == j ? n * m : 0.0) : m;
          const double K = g.mesure * t.k * gradGrad(g, d, i, j);
          EXPECT_NEAR(r.a[i * n + j], c.theta * K + M, 1e-12) << quoi << " (" << i << ", " << j << ")";
          b += (M - (1.0 - c.theta) * K) * T0[j];
        }
        EXPECT_NEAR(r.b[i], b, 1e-11) << quoi << ", noeud " << i;
      }
      EXPECT_EQ(diffusion->critereCondensation(), c.dt == 0.0 || c.dt < critique ? 1 : 0) << quoi;
    }
  }
}

// A previous temperature of fewer nodes than the element (a segment's P1 set
// on a triangle) would be read past its end: the run stops, naming the
// solver.
TEST_F(LaplacienEssai, DiffusionTemperatureTropCourte)
{
  auto s = solveur("DiffusionP1", 2, "{ NbChampParametre= 8 }");
  auto e = simplexe(2, quelconque(2));
  Transitoire t{0.1, 1.0, 0.0, 2.0, 1.5, 0.8, 0.6};
  Valeurs v = valeursDiffusion(t, {1.0, 2.0});
  EXPECT_EXIT(sortieSurErreur([&] { calcule(*s, *e, v); }), ::testing::ExitedWithCode(1),
              "Erreur : DiffusionP1 : un champ parametre de 2 noeuds et 1 composantes est lu au noeud 2, composante 0");
}

// h is the mean of the bounding box's largest and smallest sides: 1.5 for a
// right triangle with legs 1 and 2.
TEST_F(LaplacienEssai, TailleDeLaBoite)
{
  auto s = solveur("DiffusionP1", 2, "{ NbChampParametre= 8 }");
  const Sommets x = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
  auto e = simplexe(2, x);
  Valeurs v = valeursDiffusion({1.0, 1.0, 0.0}, {0.0, 0.0, 0.0});
  calcule(*s, *e, v);
  EXPECT_DOUBLE_EQ(dynamic_cast<DiffusionP1*>(s.get())->donneTailleElement(), 1.5);
}

// Within an assembly loop that keeps its P0 sets unchanged (setChampsFixes),
// the diffusion elements read them on the first element only: two different
// elements in a row still give, bit for bit, the systems a fresh element
// gives, with and without lumping; after the loop (null flags) a changed
// step is read again.
TEST_F(LaplacienEssai, ChampsFixesDeLaBoucleLusUneFois)
{
  for (int d = 2; d <= 3; ++d)
    for (const double bascule : {0.0, 1.0}) {
      const std::string quoi = "d = " + std::to_string(d) + ", bascule " + std::to_string(bascule);
      const Sommets formes[2] = {quelconque(d), reference(d)};
      const Transitoire t{0.01, 0.7, bascule, 2.0, 1.5, 0.8, 0.6};
      auto valeurs = [&](int k, double dt) {
        Transitoire u = t;
        u.dt = dt;
        std::vector<double> T0;
        for (int i = 0; i <= d; ++i) T0.push_back(1.0 + k + 0.5 * i);
        return valeursDiffusion(u, T0);
      };
      auto s = solveur("DiffusionP1", d, "{ NbChampParametre= 8 }");
      const char fixes[8] = {0, 1, 1, 1, 1, 1, 1, 1};
      s->setChampsFixes(fixes, 8);
      for (int k = 0; k < 2; ++k) {
        auto e = simplexe(d, formes[k]);
        Valeurs v = valeurs(k, t.dt);
        const Systeme r = calcule(*s, *e, v);
        auto frais = solveur("DiffusionP1", d, "{ NbChampParametre= 8 }");
        Valeurs w = valeurs(k, t.dt);
        const Systeme attendu = calcule(*frais, *e, w);
        EXPECT_EQ(r.a, attendu.a) << quoi << ", element " << k;
        EXPECT_EQ(r.b, attendu.b) << quoi << ", element " << k;
      }
      s->setChampsFixes(nullptr, 0);
      auto e = simplexe(d, formes[0]);
      Valeurs v = valeurs(0, 2.0 * t.dt);
      const Systeme r = calcule(*s, *e, v);
      auto frais = solveur("DiffusionP1", d, "{ NbChampParametre= 8 }");
      Valeurs w = valeurs(0, 2.0 * t.dt);
      EXPECT_EQ(r.a, calcule(*frais, *e, w).a) << quoi << ", apres la boucle";
    }
}

// The right-hand side alone (setSecondMembreSeul), as a kept-matrix loop
// asks it between full elements: its bits are those of a fresh element's
// full sequence, whether theta (1 or not, kept by the loop or read per
// element), the source (P0 kept, P1 per element) or the lumping let the
// element leave its stiffness out, and with the measure and mass a full
// assembly kept of the element in place of its vertices; and the next full
// element gets its whole system again. Only DiffusionP1 itself offers the
// shortcut.
TEST_F(LaplacienEssai, SecondMembreSeulAuxMemesBits)
{
  struct Cas {
    const char* nom;
    double theta1, theta2;  // of the full first element, then of the others
    bool thetaFixe, sourceP1;
    double bascule;
  };
  const Cas cas[] = {{"theta 1 garde", 1.0, 1.0, true, false, 0.0},
                     {"theta 1 garde, condense", 1.0, 1.0, true, false, 1.0},
                     {"theta 1 garde, source P1", 1.0, 1.0, true, true, 0.0},
                     {"Crank-Nicolson garde", 0.5, 0.5, true, false, 0.0},
                     {"theta lu par element, 1 puis 0.5", 1.0, 0.5, false, false, 0.0},
                     {"theta lu par element, 1 puis 1", 1.0, 1.0, false, true, 0.0}};
  for (int d = 2; d <= 3; ++d)
    for (const Cas& c : cas) {
      const std::string quoi = std::string(c.nom) + ", d = " + std::to_string(d);
      const Sommets formes[3] = {quelconque(d), reference(d), retourne(quelconque(d))};
      auto valeurs = [&](int k) {
        const Transitoire t{0.01, k == 0 ? c.theta1 : c.theta2, c.bascule, 2.0, 1.5, 0.8, 0.6};
        std::vector<double> T0, f;
        for (int i = 0; i <= d; ++i) {
          T0.push_back(1.0 + k + 0.5 * i);
          f.push_back(0.3 - 0.2 * i + k);
        }
        Valeurs v;
        v.p1(T0).p0({t.k});
        if (c.sourceP1)
          v.p1(f);
        else
          v.p0({t.f});
        v.p0({t.dt}).p0({t.rho}).p0({t.c}).p0({t.theta}).p0({t.bascule});
        return v;
      };
      auto attendu = [&](int k) {
        auto frais = solveur("DiffusionP1", d, "{ NbChampParametre= 8 }");
        auto e = simplexe(d, formes[k]);
        Valeurs v = valeurs(k);
        return calcule(*frais, *e, v);
      };
      auto s = solveur("DiffusionP1", d, "{ NbChampParametre= 8 }");
      ASSERT_TRUE(s->calculeSecondMembreSeul()) << quoi;
      const char fixes[8] = {0, 1, char(c.sourceP1 ? 0 : 1), 1, 1, 1, char(c.thetaFixe ? 1 : 0), 1};
      s->setChampsFixes(fixes, 8);
      {
        auto e = simplexe(d, formes[0]);
        Valeurs v = valeurs(0);
        const Systeme r = calcule(*s, *e, v);
        EXPECT_EQ(r.b, attendu(0).b) << quoi << ", premier element";
      }
      s->setSecondMembreSeul(true);
      {
        auto e = simplexe(d, formes[1]);
        Valeurs v = valeurs(1);
        EXPECT_EQ(secondMembreSeul(*s, *e, v), attendu(1).b) << quoi << ", second membre seul";
      }
      {
        // Handed what a full assembly kept of that element, on the simplex
        // another element left (when it reads no vertex): the same bits.
        // Offered at theta 1 kept by the loop with a mass of equal entries
        // (a lumped one has not).
        auto frais = solveur("DiffusionP1", d, "{ NbChampParametre= 8 }");
        auto e = simplexe(d, formes[1]);
        Valeurs v = valeurs(1);
        calcule(*frais, *e, v);
        std::vector<double> etat(static_cast<std::size_t>(frais->tailleEtatSecondMembre()));
        if (!etat.empty()) frais->donneEtatSecondMembre(etat.data());
        s->setEtatSecondMembre(etat.empty() ? nullptr : etat.data(), static_cast<int>(etat.size()));
        if (c.bascule == 0.0) { EXPECT_EQ(!s->litSommets(), c.thetaFixe && c.theta2 == 1.0) << quoi; }
        auto autre = simplexe(d, formes[s->litSommets() ? 1 : 2]);
        EXPECT_EQ(secondMembreSeul(*s, *autre, v), attendu(1).b) << quoi << ", valeurs gardees";
        s->setEtatSecondMembre(nullptr, 0);
      }
      s->setSecondMembreSeul(false);
      {
        auto e = simplexe(d, formes[2]);
        Valeurs v = valeurs(2);
        const Systeme r = calcule(*s, *e, v);
        const Systeme a = attendu(2);
        EXPECT_EQ(r.a, a.a) << quoi << ", element complet apres";
        EXPECT_EQ(r.b, a.b) << quoi << ", element complet apres";
      }
      s->setChampsFixes(nullptr, 0);
    }
  EXPECT_FALSE(solveur("DiffusionP1_F3", 3, "{ NbChampParametre= 10 }")->calculeSecondMembreSeul());
  EXPECT_FALSE(solveur("LaplacienP1", 3, "{ NbChampParametre= 3 }")->calculeSecondMembreSeul());
}

// A uniform temperature without source stays uniform: A T0 = b, whatever
// the scheme, the lumping or the element's orientation.
TEST_F(LaplacienEssai, UniformeResteUniforme)
{
  for (int d = 1; d <= 3; ++d)
    for (double theta : {1.0, 0.5})
      for (double bascule : {0.0, 1.0}) {
        const Sommets x = retourne(quelconque(d));
        auto s = solveur("DiffusionP1", d, "{ NbChampParametre= 8 }");
        auto e = simplexe(d, x);
        const std::vector<double> T(static_cast<std::size_t>(d + 1), 42.0);
        Valeurs v = valeursDiffusion({0.01, theta, bascule, 3.0, 2.0, 0.5, 0.0}, T);
        EXPECT_LT(maximum(residu(calcule(*s, *e, v), T)), 1e-10) << "d = " << d << ", theta = " << theta;
        auto f3 = solveur("DiffusionP1_F3", d, "{ NbChampParametre= 10 }");
        Valeurs w = valeursDiffusion({0.01, 0.0, bascule, 3.0, 2.0, 0.5, 0.0}, T);
        w.p1(T).p0({0.02});
        EXPECT_LT(maximum(residu(calcule(*f3, *e, w), T)), 1e-10) << "F3, d = " << d;
      }
}

// K T + M [1.5 (T - T^n) / dt - 0.5 (T^n - T^(n-1)) / dt'] = F, M the
// one-point mass not divided by a step; field 6 changes nothing; dt = 0
// leaves K and F.
TEST_F(LaplacienEssai, TroisNiveauxContreFormesFermees)
{
  for (int d = 1; d <= 3; ++d) {
    const Sommets x = quelconque(d);
    const int n = d + 1;
    const Geometrie g = geometrie(d, x);
    auto s = solveur("DiffusionP1_F3", d, "{ NbChampParametre= 10 }");
    auto e = simplexe(d, x);
    const std::vector<double> Tn = lineaire(d, x, 3.0, 1.0, -2.0, 0.5), Tm = lineaire(d, x, 2.0, 0.5, 1.0, -1.0);
    struct Cas {
      double dt, dtp, champ6;
    };
    for (const Cas& c : {Cas{1.0, 1.0, 0.0}, Cas{0.2, 0.3, 17.0}, Cas{0.0, 0.0, -4.0}}) {
      const std::string quoi = "dt = " + std::to_string(c.dt) + ", d = " + std::to_string(d);
      Valeurs v;
      v.p1(Tn).p0({0.8}).p0({0.6}).p0({c.dt}).p0({2.0}).p0({1.5}).p0({c.champ6}).p0({0.0}).p1(Tm).p0({c.dtp});
      const Systeme r = calcule(*s, *e, v);
      const double m = g.mesure * 3.0 / (n * n);
      const double a = c.dt == 0.0 ? 0.0 : -0.5 / c.dtp, b = c.dt == 0.0 ? 0.0 : 1.5 / c.dt + 0.5 / c.dtp;
      for (int i = 0; i < n; ++i) {
        double bi = g.mesure * 0.6 / n;
        for (int j = 0; j < n; ++j) {
          const double K = g.mesure * 0.8 * gradGrad(g, d, i, j);
          EXPECT_NEAR(r.a[i * n + j], K + (c.dt == 0.0 ? 0.0 : 1.5 / c.dt * m), 1e-12) << quoi;
          bi += m * (a * Tm[j] + b * Tn[j]);
        }
        EXPECT_NEAR(r.b[i], bi, 1e-11) << quoi << ", noeud " << i;
      }
    }
  }
}

// The three-level element lumps on the same rule as the theta element.
TEST_F(LaplacienEssai, TroisNiveauxCondensation)
{
  const Sommets x = quelconque(2);
  const Geometrie g = geometrie(2, x);
  auto s = solveur("DiffusionP1_F3", 2, "{ NbChampParametre= 10 }");
  auto e = simplexe(2, x);
  for (double bascule : {1.0, 0.999}) {
    Valeurs v;
    v.p1({1, 2, 3}).p0({1.0}).p0({0.0}).p0({1e-4}).p0({1.0}).p0({1.0}).p0({0.0}).p0({bascule}).p1({1, 2, 3}).p0({1e-4});
    calcule(*s, *e, v);
    const std::vector<double>& M = dynamic_cast<DiffusionP1_F3*>(s.get())->donneMasse();
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(M[i * 3 + j], bascule == 1.0 ? (i == j ? g.mesure / 3 : 0.0) : g.mesure / 9, 1e-14) << bascule;
  }
}

// A zero previous step with a non-zero step has no finite right-hand side.
TEST_F(LaplacienEssai, TroisNiveauxPasPrecedentNul)
{
  auto s = solveur("DiffusionP1_F3", 2, "{ NbChampParametre= 10 }");
  auto e = simplexe(2, quelconque(2));
  Valeurs v;
  v.p1({1, 2, 3}).p0({1.0}).p0({0.0}).p0({0.1}).p0({1.0}).p0({1.0}).p0({0.0}).p0({0.0}).p1({1, 2, 3}).p0({0.0});
  EXPECT_EXIT(sortieSurErreur([&] { calcule(*s, *e, v); }), ::testing::ExitedWithCode(1),
              "Erreur : DiffusionP1_F3 : le pas de temps precedent");
}

// --- Checks every element runs -----------------------------------------------------

TEST_F(LaplacienEssai, TropPeuDeChampsParametres)
{
  verifieRefusNbChamps("LaplacienP1", 2, 3);
  verifieRefusNbChamps("EndoNonLocalGradImplicitP1", 3, 3);
  verifieRefusNbChamps("DiffusionP1", 2, 8);
  verifieRefusNbChamps("DiffusionP1_F3", 1, 10);
}

// The right-hand side alone is that of the full sequence, also right after
// another element's matrix (DiffusionP1's uses the element's own stiffness).
TEST_F(LaplacienEssai, SecondMembreSeul)
{
  for (int d = 1; d <= 3; ++d) {
    const Sommets x = quelconque(d), y = reference(d);
    auto e = simplexe(d, x);
    auto autre = simplexe(d, y);
    const std::vector<double> T = lineaire(d, x, 3.0, 1.0, -2.0, 0.5), U = lineaire(d, y, -1.0, 4.0, 2.0, 1.0);
    for (const char* type : {"LaplacienP1", "EndoNonLocalGradImplicitP1"}) {
      auto s = solveur(type, d, "{ NbChampParametre= 3 }");
      Valeurs v, w;
      v.p0({0.0}).p1(T).p1(T);
      w.p0({0.0}).p0({5.0}).p1(U);
      verifieSecondMembreSeul(*s, *e, v, *autre, w, type);
    }
    auto s = solveur("DiffusionP1", d, "{ NbChampParametre= 8 }");
    Valeurs v = valeursDiffusion({0.1, 0.5, 0.0, 1.0, 1.0, 2.0, 1.0}, T);
    Valeurs w = valeursDiffusion({0.3, 0.2, 0.0, 3.0, 2.0, 7.0, 0.0}, U);
    verifieSecondMembreSeul(*s, *e, v, *autre, w, "DiffusionP1");
    auto f3 = solveur("DiffusionP1_F3", d, "{ NbChampParametre= 10 }");
    v.p1(U).p0({0.2});
    w.p1(T).p0({0.1});
    verifieSecondMembreSeul(*f3, *e, v, *autre, w, "DiffusionP1_F3");
  }
}

// Registry: the first prototype of a name stays; another case of letters,
// or an unknown name, is no solver and stops the run.
TEST_F(LaplacienEssai, Registre)
{
  SolveurLocal* premier = registreSolveursLocaux().trouve("LaplacienP1");
  ASSERT_NE(premier, nullptr);
  auto* second = new LaplacienP1(exemplaire, "LaplacienP1");
  EXPECT_EQ(registreSolveursLocaux().trouve("LaplacienP1"), premier);
  delete second;
  for (const char* nom : {"EndoNonLocalGradImplicitP1", "DiffusionP1", "DiffusionP1_F3", "P0toP1", "LissageP0toP1",
                          "LaplacePoissonMini", "SolveurBrouillon"}) {
    SolveurLocal* p = registreSolveursLocaux().trouve(nom);
    ASSERT_NE(p, nullptr) << nom;
    EXPECT_EQ(p->donneNom(), nom);
  }
  EXPECT_EQ(registreSolveursLocaux().trouve("laplacienP1"), nullptr);
  EXPECT_EXIT(sortieSurErreur([] { solveur("LaplacienP2", 2, "{ NbChampParametre= 3 }"); }),
              ::testing::ExitedWithCode(1), "Attention : le solveur : LaplacienP2 n'existe pas!!!");
}

// With the verbose flag on, a prototype prints one line: the family text and
// its name.
TEST_F(LaplacienEssai, LigneDEnregistrement)
{
  modeVerbeux = true;
  ::testing::internal::CaptureStdout();
  auto* p = new DiffusionP1_F3(exemplaire);
  const std::string ligne = ::testing::internal::GetCapturedStdout();
  modeVerbeux = false;
  EXPECT_EQ(ligne, "SolveurLocal : DiffusionP1_F3\n");
  delete p;
}

}  // namespace
