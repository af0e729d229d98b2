// The mixed element with a constitutive matrix on the reference triangle
// and on general simplices: its blocks against closed forms, the bubble in
// either call order, symmetry.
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

// SetUp runs before each test, so the registration is repeated for every test of the suite.
class MixteLCEssai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

// Three fields, matching what parametres builds: C, f and lambda, in that order.
const std::string cles = "{ NbChampParametre= 3 }";

// C symmetric (or not), f P1, lambda.
Valeurs parametres(int d, double lambda, bool symetrique = true, double echelleC = 1.0)
{
  // m counts the independent components of a symmetric d x d tensor, 3 for d = 2 and 6 for d = 3,
  // so C has 9 or 36 entries stored row by row.
  const int m = d * (d + 1) / 2, n = d + 1;
  std::vector<double> C(static_cast<std::size_t>(m * m));
  // The diagonal is 4 + p and the base off-diagonal depends on p + q, hence symmetric. The
  // optional 0.1 (p - q) breaks that: entries (0,1) and (1,0) are both 0.15 when symmetric, but
  // become 0.05 and 0.25 otherwise.
  for (int p = 0; p < m; ++p)
    for (int q = 0; q < m; ++q)
      C[static_cast<std::size_t>(p * m + q)] =
          echelleC * ((p == q ? 4.0 + p : 0.3 / (1 + p + q)) + (symetrique ? 0.0 : 0.1 * (p - q)));
  Valeurs v;
  v.p0(C).p1(d, n, [](int j, int a) { return 1.0 + 0.5 * j - 0.3 * a; }).p0({lambda});
  return v;
}

// Reads the coefficient of row (node i, unknown k) and column (node j, unknown l). The matrix is
// stored as n x n node blocks of bs x bs values, so for n = bs = 3, (i,k) = (1,2) and (j,l) =
// (0,1) give ((3 * 3 + 2) * 3) + 1 = 34. Unknowns 0 to d-1 are the vector components and d is the
// pressure.
double entree(const Systeme& s, int n, int bs, int i, int k, int j, int l)
{
  return s.a[static_cast<std::size_t>(((i * n + j) * bs + k) * bs + l)];
}

TEST_F(MixteLCEssai, TriangleDeReference)
{
  const int d = 2, n = 3, bs = 3;
  auto s = solveur("SolveurMixteLC", d, cles);
  std::unique_ptr<Simplex> e = simplexe(d, reference(d));
  const double lambda = 2.0;
  // Scaling C to zero removes its contribution, which leaves lambda terms simple enough to write
  // by hand.
  Valeurs v = parametres(d, lambda, true, 0.0);  // C = 0
  const Systeme r = calcule(*s, *e, v);
  // Constant gradients of the three P1 functions; they sum to zero, and the triangle's measure is
  // 0.5.
  const double g[3][2] = {{-1, -1}, {1, 0}, {0, 1}};
  // K1 = 0, K2 = -lambda |K| div div.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int a = 0; a < d; ++a)
        for (int b = 0; b < d; ++b)
          EXPECT_NEAR(entree(r, n, bs, i, a, j, b), -lambda * 0.5 * g[i][a] * g[j][b], 1e-14);
  // G[i, (j, a)] = -(1/6) d_a N_j, and its transpose.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int a = 0; a < d; ++a) {
        EXPECT_NEAR(entree(r, n, bs, i, d, j, a), -g[j][a] / 6.0, 1e-14);
        EXPECT_NEAR(entree(r, n, bs, j, a, i, d), -g[j][a] / 6.0, 1e-14);
      }
  // Pressure block: -1/(18 lambda) - W S^-1 W^T, W rows (1/6, 1/6),
  // (-1/6, 0), (0, -1/6) and S = -lambda |K| n sum_j g_j g_j^T.
  const double W[3][2] = {{1.0 / 6, 1.0 / 6}, {-1.0 / 6, 0}, {0, -1.0 / 6}};
  // With lambda = 2 the factor -lambda |K| n is -3 and the sum of g g^T is {{2, 1}, {1, 2}}, so S
  // = {{-6, -3}, {-3, -6}} and det = 27.
  const double S[2][2] = {{-lambda * 1.5 * 2, -lambda * 1.5}, {-lambda * 1.5, -lambda * 1.5 * 2}};
  const double det = S[0][0] * S[1][1] - S[0][1] * S[1][0];
  const double inv[2][2] = {{S[1][1] / det, -S[0][1] / det}, {-S[1][0] / det, S[0][0] / det}};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // c is the condensed term W S^-1 W^T. For i = j = 0 it is -2/9 / 36 = -1/162, so the
      // expected entry is -1/36 + 1/162 = -7/324.
      double c = 0.0;
      for (int a = 0; a < d; ++a)
        for (int b = 0; b < d; ++b) c += W[i][a] * inv[a][b] * W[j][b];
      EXPECT_NEAR(entree(r, n, bs, i, d, j, d), -1.0 / (18.0 * lambda) - c, 1e-14) << i << "," << j;
    }
}

TEST_F(MixteLCEssai, OrdreDesAppelsEtSymetrie)
{
  for (int d : {2, 3}) {
    const int n = d + 1, bs = d + 1;
    auto s = solveur("SolveurMixteLC", d, cles);
    std::unique_ptr<Simplex> e = simplexe(d, quelconque(d)), autre = simplexe(d, retourne(reference(d)));
    Valeurs v = parametres(d, -1.5), va = parametres(d, 3.0);
    const Systeme plein = calcule(*s, *e, v);
    // Solving another element with another lambda overwrites what the solver holds from the first
    // one, so the next results must come from the new set_parametres call and not from leftovers.
    calcule(*s, *autre, va);
    s->set_parametres(e.get(), v.nombre(), v.donnees(), nullptr);
    // The right-hand side is asked for before the matrix, so neither method may count on the other
    // having run first.
    s->calcul_b_loc();
    s->calcul_a_loc();
    const Systeme inverse = copie(*s);
    compare(inverse.a, plein.a, 1e-13, "a_loc, ordre inverse d=" + std::to_string(d));
    compare(inverse.b, plein.b, 1e-13, "b_loc, ordre inverse d=" + std::to_string(d));
    verifieSecondMembreSeul(*s, *e, v, *autre, va, "SolveurMixteLC d=" + std::to_string(d));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < bs; ++k)
          for (int l = 0; l < bs; ++l)
            EXPECT_NEAR(entree(plein, n, bs, i, k, j, l), entree(plein, n, bs, j, l, i, k), 1e-13)
                << "symetrie d=" << d;
    // A C that is not symmetric gives a matrix that is not.
    Valeurs nonSym = parametres(d, -1.5, false);
    const Systeme ns = calcule(*s, *e, nonSym);
    // Largest gap between mirrored entries, over the vector components alone (k, l < d), since
    // that is where C enters directly. The 1e-6 threshold is far above the 1e-13 allowed in the
    // symmetric case, so rounding cannot satisfy it.
    double ecart = 0.0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < d; ++k)
          for (int l = 0; l < d; ++l)
            ecart = std::max(ecart, std::fabs(entree(ns, n, bs, i, k, j, l) - entree(ns, n, bs, j, l, i, k)));
    EXPECT_GT(ecart, 1e-6);
  }
}

// The pressure block divides by lambda, so a zero is refused in set_parametres, before any matrix
// is computed. The parameter number in the message counts from zero, and the parentheses are
// escaped because the expected text is a regular expression.
TEST_F(MixteLCEssai, RefusDeLambdaNulEtDuNombreDeChamps)
{
  verifieRefusNbChamps("SolveurMixteLC", 2, 3);
  auto s = solveur("SolveurMixteLC", 2, cles);
  std::unique_ptr<Simplex> e = simplexe(2, quelconque(2));
  Valeurs v = parametres(2, 0.0);
  EXPECT_EXIT(sortieSurErreur([&] { s->set_parametres(e.get(), v.nombre(), v.donnees(), nullptr); }),
              ::testing::ExitedWithCode(1), "Erreur : SolveurMixteLC : le champ parametre 2 \\(lambda\\) vaut 0");
}

}  // namespace
