// The projection and smoothing elements from element to node fields, the
// Laplace-Poisson element (scalar and symmetric-gradient vector forms) and
// the scratch element, on one segment, triangle and tetrahedron, against
// closed forms computed here from the vertices.
#include "UnElementEssai.h"

#include "enregistrement/Enregistrement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace unelement;

class ProjectionEssai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

double produitGradients(const Geometrie& g, int d, int i, int j)
{
  double s = 0.0;
  for (int k = 0; k < d; ++k) s += g.grad[i][k] * g.grad[j][k];
  return s;
}

// The consistent mass entry: |K| (1 + delta_ij) / ((d + 1)(d + 2)): |K|/6
// and |K|/12 on a triangle, |K|/10 and |K|/20 on a tetrahedron.
double masseCoherente(const Geometrie& g, int d, int i, int j)
{
  return g.mesure * (i == j ? 2.0 : 1.0) / ((d + 1) * (d + 2));
}

// The tetrahedron's degree-2 rule has its points to seven digits: its mass
// entries are exact to about 1e-8 of the measure.
double toleranceMasse(const Geometrie& g, int d)
{
  return d == 3 ? 1e-8 * g.mesure : 1e-14;
}

// --- P0toP1 ----------------------------------------------------------------------

// C components, uncoupled: node block (i, j) is |K| M_ij times the identity,
// b_(i, k) = |K| f_k / (d + 1); a P1 field is read at the centroid.
TEST_F(ProjectionEssai, P0toP1ContreFormesFermees)
{
  for (int d = 1; d <= 3; ++d)
    for (int C : {1, 3}) {
      const std::string quoi = "d = " + std::to_string(d) + ", C = " + std::to_string(C);
      const int n = d + 1;
      const Sommets x = retourne(quelconque(d));
      const Geometrie g = geometrie(d, x);
      auto s = solveur("P0toP1", d, "{ NbChampParametre= 1 } { Dimension= " + std::to_string(C) + " }");
      auto e = simplexe(d, x);
      ASSERT_EQ(s->nbInconnuesLocales(), C) << quoi;
      for (bool p1 : {false, true}) {
        // Node values of 3 components exist in 3D only.
        if (p1 && C != 1 && C != d) continue;
        Valeurs v;
        if (p1)
          v.p1(C, n, [](int j, int k) { return 1.0 + j + 10.0 * k; });
        else
          v.p0(C == 1 ? std::vector<double>{2.5} : std::vector<double>{2.5, -1.0, 4.0});
        const Systeme r = calcule(*s, *e, v);
        for (int i = 0; i < n; ++i)
          for (int j = 0; j < n; ++j)
            for (int k = 0; k < C; ++k)
              for (int l = 0; l < C; ++l)
                EXPECT_NEAR(r.a[(i * n + j) * C * C + k * C + l], k == l ? masseCoherente(g, d, i, j) : 0.0,
                            toleranceMasse(g, d))
                    << quoi;
        for (int i = 0; i < n; ++i)
          for (int k = 0; k < C; ++k) {
            const double f = p1 ? 1.0 + d / 2.0 + 10.0 * k : (C == 1 ? 2.5 : std::vector<double>{2.5, -1.0, 4.0}[k]);
            EXPECT_NEAR(r.b[i * C + k], g.mesure * f / n, 1e-13) << quoi << (p1 ? ", P1" : ", P0");
          }
      }
    }
}

// Triangle, f = 1: a_loc = (|K|/12) [[2, 1, 1], [1, 2, 1], [1, 1, 2]] and
// b_loc = (|K|/3) (1, 1, 1).
TEST_F(ProjectionEssai, P0toP1Triangle)
{
  auto s = solveur("P0toP1", 2, "{ NbChampParametre= 1 } { Dimension= 1 }");
  auto e = simplexe(2, reference(2));
  Valeurs v;
  v.p0({1.0});
  const Systeme r = calcule(*s, *e, v);
  const double k = 0.5;
  compare(r.a, {k / 6, k / 12, k / 12, k / 12, k / 6, k / 12, k / 12, k / 12, k / 6}, 1e-15, "masse");
  compare(r.b, {k / 3, k / 3, k / 3}, 1e-15, "second membre");
}

// Without "Dimension" every process stops; without a count, too.
TEST_F(ProjectionEssai, P0toP1CleDimensionRequise)
{
  EXPECT_EXIT(sortieSurErreur([] { solveur("P0toP1", 2, "{ NbChampParametre= 1 }"); }), ::testing::ExitedWithCode(1),
              "Probleme : la cle Dimension n'existe pas!!!");
  EXPECT_EXIT(sortieSurErreur([] { solveur("P0toP1", 2, "{ NbChampParametre= 1 } { Dimension= 0 }"); }),
              ::testing::ExitedWithCode(1), "Erreur : P0toP1 : la cle Dimension vaut 0");
  EXPECT_EXIT(sortieSurErreur([] { solveur("P0toP1", 2, "{ Dimension= 1 }"); }), ::testing::ExitedWithCode(1),
              "Probleme : la cle NbChampParametre n'existe pas!!!");
}

// --- LissageP0toP1 -----------------------------------------------------------------

// a_loc = M + |K| eps grad phi_i . grad phi_j, b = |K| f / (d + 1); eps = 0
// is P0toP1's system; for any eps a_loc (f, ..., f) = b_loc, the smoothing
// rows summing to zero.
TEST_F(ProjectionEssai, LissageContreFormesFermees)
{
  for (int d = 1; d <= 3; ++d)
    for (double eps : {0.0, 0.3, 25.0}) {
      const std::string quoi = "d = " + std::to_string(d) + ", eps = " + std::to_string(eps);
      const int n = d + 1;
      const Sommets x = quelconque(d);
      const Geometrie g = geometrie(d, x);
      auto s = solveur("LissageP0toP1", d, "{ NbChampParametre= 2 }");
      auto e = simplexe(d, x);
      Valeurs v;
      v.p0({1.7}).p1(std::vector<double>(static_cast<std::size_t>(n), eps));
      const Systeme r = calcule(*s, *e, v);
      for (int i = 0; i < n; ++i) {
        double ligne = 0.0;
        for (int j = 0; j < n; ++j) {
          EXPECT_NEAR(r.a[i * n + j], masseCoherente(g, d, i, j) + g.mesure * eps * produitGradients(g, d, i, j),
                      1e-12 + toleranceMasse(g, d))
              << quoi;
          ligne += r.a[i * n + j] * 1.7;
        }
        EXPECT_NEAR(r.b[i], g.mesure * 1.7 / n, 1e-14) << quoi;
        EXPECT_NEAR(ligne, r.b[i], 1e-11 + 2.0 * n * toleranceMasse(g, d)) << quoi;
      }
      if (eps == 0.0) {
        auto p = solveur("P0toP1", d, "{ NbChampParametre= 1 } { Dimension= 1 }");
        const Systeme q = calcule(*p, *e, v);
        compare(r.a, q.a, 1e-15, quoi);
        compare(r.b, q.b, 1e-15, quoi);
      }
    }
}

// Reference triangle, eps = 1: (1/24) [[2, 1, 1], ...] + (1/2) [[2, -1, -1], ...].
TEST_F(ProjectionEssai, LissageTriangleDeReference)
{
  auto s = solveur("LissageP0toP1", 2, "{ NbChampParametre= 2 }");
  auto e = simplexe(2, reference(2));
  Valeurs v;
  v.p0({0.0}).p0({1.0});
  const Systeme r = calcule(*s, *e, v);
  const double m = 1.0 / 24;
  compare(r.a, {2 * m + 1.0, m - 0.5, m - 0.5, m - 0.5, 2 * m + 0.5, m, m - 0.5, m, 2 * m + 0.5}, 1e-15,
          "masse et lissage");
}

// --- LaplacePoissonMini ------------------------------------------------------------

// m = 1, kappa = 1, f = 1: |K| grad N_i . grad N_j and |K| / n per node.
TEST_F(ProjectionEssai, LaplacePoissonScalaire)
{
  for (int d = 1; d <= 3; ++d) {
    const int n = d + 1;
    const Sommets x = retourne(quelconque(d));
    const Geometrie g = geometrie(d, x);
    auto s = solveur("LaplacePoissonMini", d, "{ NbChampParametre= 3 } { DimensionSolution= 1 }");
    auto e = simplexe(d, x);
    Valeurs v;
    v.p0({0.0}).p0({1.0}).p0({1.0});
    const Systeme r = calcule(*s, *e, v);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) EXPECT_NEAR(r.a[i * n + j], g.mesure * produitGradients(g, d, i, j), 1e-12);
      EXPECT_NEAR(r.b[i], g.mesure / n, 1e-14) << "d = " << d;
    }
    EXPECT_EQ(s->getResolution(), 9);
  }
}

// m = d: kappa (d_b N_i d_a N_j + delta_ab grad N_i . grad N_j), symmetric,
// the components coupled; b_(i, a) = |K| f_a / n for a constant f. Without
// "DimensionSolution" the master warns and m = d.
TEST_F(ProjectionEssai, LaplacePoissonVecteur)
{
  for (int d = 2; d <= 3; ++d) {
    const int n = d + 1, nd = n * d;
    const Sommets x = quelconque(d);
    const Geometrie g = geometrie(d, x);
    ::testing::internal::CaptureStdout();
    auto s = solveur("LaplacePoissonMini", d, "{ NbChampParametre= 3 }");
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("Attention Dimension de la Solution = Dimension de l'espace"),
              std::string::npos);
    ASSERT_EQ(s->nbInconnuesLocales(), d);
    auto e = simplexe(d, x);
    Valeurs v;
    v.p0({0.0}).p0({1.5}).p0(d == 2 ? std::vector<double>{1.0, -2.0} : std::vector<double>{1.0, -2.0, 0.5});
    const Systeme r = calcule(*s, *e, v);
    double couplage = 0.0;
    for (int i = 0; i < n; ++i)
      for (int a = 0; a < d; ++a) {
        for (int j = 0; j < n; ++j)
          for (int b = 0; b < d; ++b) {
            const double attendu =
                1.5 * g.mesure * (g.grad[i][b] * g.grad[j][a] + (a == b ? produitGradients(g, d, i, j) : 0.0));
            const double lu = r.a[(i * n + j) * d * d + a * d + b];
            EXPECT_NEAR(lu, attendu, 1e-12) << "d = " << d;
            EXPECT_NEAR(lu, r.a[(j * n + i) * d * d + b * d + a], 1e-14) << "symetrie, d = " << d;
            if (a != b) couplage = std::max(couplage, std::fabs(lu));
          }
        EXPECT_NEAR(r.b[i * d + a], g.mesure * v.porteurs[2]->getValeursNoeud(0)[a] / n, 1e-14);
      }
    EXPECT_GT(couplage, 0.0) << "d = " << d;
    (void)nd;
  }
  EXPECT_EXIT(sortieSurErreur([] { solveur("LaplacePoissonMini", 3, "{ NbChampParametre= 3 } { DimensionSolution= 2 }"); }),
              ::testing::ExitedWithCode(1), "Erreur : LaplacePoissonMini : la cle DimensionSolution vaut 2");
}

// --- SolveurBrouillon --------------------------------------------------------------

// The identity whatever the element; calcul_a_loc adds it again until the
// next set_parametres; the right-hand side stays zero.
TEST_F(ProjectionEssai, BrouillonIdentite)
{
  for (int d = 1; d <= 3; ++d) {
    const int n = d + 1;
    auto s = solveur("SolveurBrouillon", d, "{ NbChampParametre= 0 }");
    EXPECT_EQ(s->getResolution(), 9);
    auto e = simplexe(d, quelconque(d));
    Valeurs v;
    Systeme r = calcule(*s, *e, v);
    s->calcul_a_loc();
    const Systeme deux = copie(*s);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        EXPECT_EQ(r.a[i * n + j], i == j ? 1.0 : 0.0);
        EXPECT_EQ(deux.a[i * n + j], i == j ? 2.0 : 0.0);
      }
    EXPECT_EQ(maximum(r.b), 0.0);
    ConditionsLibres libres(n);
    r = calcule(*s, *e, v, &libres.table);
    EXPECT_EQ(r.a[0], 1.0);
  }
  EXPECT_EXIT(sortieSurErreur([] { solveur("SolveurBrouillon", 2, ""); }), ::testing::ExitedWithCode(1),
              "Probleme : la cle NbChampParametre n'existe pas!!!");
}

// --- Checks every element runs -----------------------------------------------------

TEST_F(ProjectionEssai, TropPeuDeChampsParametres)
{
  verifieRefusNbChamps("P0toP1", 2, 1, "{ Dimension= 1 }");
  verifieRefusNbChamps("LissageP0toP1", 3, 2);
  verifieRefusNbChamps("LaplacePoissonMini", 2, 3, "{ DimensionSolution= 1 }");
}

TEST_F(ProjectionEssai, SecondMembreSeulEtFaces)
{
  for (int d = 1; d <= 3; ++d) {
    const int n = d + 1;
    auto e = simplexe(d, quelconque(d));
    auto autre = simplexe(d, reference(d));
    // No face term, on the stored row as on the loop's entry.
    auto face = faceSansSommet(d, quelconque(d)), boucle = faceFrontiere(d, quelconque(d));
    struct Cas {
      std::string type, cles;
      int composantes;
    };
    // Node values of d components exist in every dimension.
    const Cas cas[] = {{"P0toP1", "{ NbChampParametre= 1 } { Dimension= " + std::to_string(d) + " }", d},
                       {"LissageP0toP1", "{ NbChampParametre= 2 }", 1},
                       {"LaplacePoissonMini", "{ NbChampParametre= 3 } { DimensionSolution= 1 }", 1},
                       {"SolveurBrouillon", "{ NbChampParametre= 3 }", 1}};
    for (const Cas& c : cas) {
      auto s = solveur(c.type, d, c.cles);
      Valeurs v, w;
      v.p1(c.composantes, n, [](int j, int k) { return 1.0 + j - k; }).p0({0.4}).p1(1, n, [](int j, int) { return 2.0 * j; });
      w.p0(std::vector<double>(static_cast<std::size_t>(c.composantes), 3.0)).p0({2.0}).p0({-1.0});
      verifieSecondMembreSeul(*s, *e, v, *autre, w, c.type);
      calcule(*s, *e, v);
      for (Simplex* entree : {face.get(), boucle.get()}) {
        const Systeme f = neumann(*s, *entree, v);
        EXPECT_EQ(maximum(f.a) + maximum(f.b), 0.0) << c.type << ", d = " << d;
      }
    }
  }
}

}  // namespace
