// The P1 displacement element with a constitutive-matrix field on one
// element: the isotropic matrix from lambda and mu against the closed form
// of 2 mu eps:eps + lambda div div, the stiffness rule's degree, the load,
// one dimension and the data it refuses.
#include "UnElementEssai.h"

#include "enregistrement/Enregistrement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace unelement;

class DeplacementP1Essai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

// C of an isotropic material in the strain order (normal components first,
// tensor shear components): lambda + 2 mu, lambda, and 4 mu on the shear.
std::vector<double> isotrope(int d, double lambda, double mu)
{
  const int S = d * (d + 1) / 2;
  std::vector<double> C(static_cast<std::size_t>(S * S), 0.0);
  for (int a = 0; a < S; ++a)
    for (int b = 0; b < S; ++b) {
      double& c = C[static_cast<std::size_t>(a * S + b)];
      if (a < d && b < d) c = lambda + (a == b ? 2.0 * mu : 0.0);
      if (a >= d && a == b) c = 4.0 * mu;
    }
  return C;
}

double entree(const Systeme& s, int n, int bs, int i, int k, int j, int l)
{
  return s.a[static_cast<std::size_t>(((i * n + j) * bs + k) * bs + l)];
}

TEST_F(DeplacementP1Essai, MatriceIsotropeEtDegreDeLaRegle)
{
  const double lambda = 1.7, mu = 0.6;
  for (int d : {2, 3}) {
    const int n = d + 1;
    auto s = solveur("DeplacementP1", d, "{ NbChampParametre= 2 }");
    auto s2 = solveur("DeplacementP1", d, "{ NbChampParametre= 2 } { LeDegreK= 2 }");
    const Sommets x = quelconque(d);
    std::unique_ptr<Simplex> e = simplexe(d, x);
    const Geometrie geo = geometrie(d, x);
    Valeurs v;
    v.p0(isotrope(d, lambda, mu)).p1(d, n, [](int j, int k) { return 1.0 + j - 0.5 * k; });
    const Systeme r = calcule(*s, *e, v);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double gg = 0.0;
        for (int m = 0; m < d; ++m) gg += geo.grad[i][m] * geo.grad[j][m];
        for (int k = 0; k < d; ++k)
          for (int l = 0; l < d; ++l) {
            const double attendu = geo.mesure * (mu * ((k == l ? gg : 0.0) + geo.grad[i][l] * geo.grad[j][k]) +
                                                 lambda * geo.grad[i][k] * geo.grad[j][l]);
            EXPECT_NEAR(entree(r, n, d, i, k, j, l), attendu, 1e-12) << "d=" << d << " " << i << k << j << l;
          }
      }
    // Constant C: every point of a richer rule sees the same B^T C B.
    const Systeme r2 = calcule(*s2, *e, v);
    compare(r2.a, r.a, 1e-13, "LeDegreK 2, d=" + std::to_string(d));
    // The load of a P1 f, exact on the default degree-2 rule (whose points
    // are held to about ten digits).
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < d; ++k) {
        double somme = 0.0;
        for (int j = 0; j < n; ++j) somme += 1.0 + j - 0.5 * k;
        EXPECT_NEAR(r.b[static_cast<std::size_t>(i * d + k)],
                    geo.mesure * (1.0 + i - 0.5 * k + somme) / (n * (n + 1)), 1e-9)
            << "d=" << d;
      }
    // Symmetric, and the face term adds nothing.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < d; ++k)
          for (int l = 0; l < d; ++l) ASSERT_NEAR(entree(r, n, d, i, k, j, l), entree(r, n, d, j, l, i, k), 1e-13);
    EXPECT_EQ(maximum(neumann(*s, *e, v).b), 0.0);
  }
}

// C enters as it is: row a pairs with the test function. With a C that is
// not symmetric, entry (i, k; j, l) is sum B[a][i, k] C_ab B[b][j, l].
TEST_F(DeplacementP1Essai, LignesDeCAvecLaFonctionTest)
{
  const int d = 2, n = 3, S = 3;
  auto s = solveur("DeplacementP1", d, "{ NbChampParametre= 1 }");
  const Sommets x = quelconque(d);
  std::unique_ptr<Simplex> e = simplexe(d, x);
  const Geometrie geo = geometrie(d, x);
  std::vector<double> C(9);
  for (int k = 0; k < 9; ++k) C[static_cast<std::size_t>(k)] = 0.3 + 0.2 * k * k;
  Valeurs v;
  v.p0(C);
  const Systeme r = calcule(*s, *e, v);
  auto b = [&](int a, int j, int c) {
    const double* g = geo.grad[j];
    if (a == 0) return c == 0 ? g[0] : 0.0;
    if (a == 1) return c == 1 ? g[1] : 0.0;
    return c == 0 ? 0.5 * g[1] : 0.5 * g[0];
  };
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k)
      for (int j = 0; j < n; ++j)
        for (int l = 0; l < d; ++l) {
          double attendu = 0.0;
          for (int a = 0; a < S; ++a)
            for (int c = 0; c < S; ++c) attendu += b(a, i, k) * C[static_cast<std::size_t>(a * S + c)] * b(c, j, l);
          EXPECT_NEAR(entree(r, n, d, i, k, j, l), geo.mesure * attendu, 1e-12);
        }
  // One parameter field: no load.
  EXPECT_EQ(maximum(r.b), 0.0);
}

TEST_F(DeplacementP1Essai, UneDimensionEtRefus)
{
  auto s = solveur("DeplacementP1", 1, "{ NbChampParametre= 1 }");
  std::unique_ptr<Simplex> e = simplexe(1, quelconque(1));
  Valeurs v;
  v.p0({5.0});
  EXPECT_EQ(maximum(calcule(*s, *e, v).a), 0.0);
  verifieRefusNbChamps("DeplacementP1", 2, 1);
  // A C of too few components for the strain size.
  auto s2 = solveur("DeplacementP1", 2, "{ NbChampParametre= 1 }");
  std::unique_ptr<Simplex> e2 = simplexe(2, quelconque(2));
  Valeurs court;
  court.p0({1.0, 2.0, 3.0});
  EXPECT_EXIT(sortieSurErreur([&] { calcule(*s2, *e2, court); }), ::testing::ExitedWithCode(1),
              "Erreur : DeplacementP1 : le champ matrice de comportement a 3 composantes, 9 attendues");
}

}  // namespace
