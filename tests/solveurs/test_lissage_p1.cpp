// The P1 smoothing of a gradient or a divergence on one element: the mass
// block alone with one field, the smoothing term, the right-hand sides of
// both cases, and the block sizes it accepts.
#include "UnElementEssai.h"

#include "enregistrement/Enregistrement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace unelement;

// gtest builds a new fixture for each test, so SetUp sets the global verbosity flag and registers
// the classes again before each body runs.
class LissageP1Essai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

// Coefficient (k, l) of the block joining nodes i and j. Blocks are stored whole, one after
// another, not as rows of the full matrix: with n = 3, bs = 2, i = 1, k = 0, j = 2, l = 1 the
// index is ((3 + 2) * 2 + 0) * 2 + 1 = 21 of 36.
double entree(const Systeme& s, int n, int bs, int i, int k, int j, int l)
{
  return s.a[static_cast<std::size_t>(((i * n + j) * bs + k) * bs + l)];
}

// B is the block size: d for a gradient, 1 for a divergence. In 1D the two coincide, and the B ==
// d tests below take the gradient branch.
struct Cas {
  const char* nom;
  int d, B;
  bool lissage;
};

TEST_F(LissageP1Essai, MasseLissageEtSecondsMembres)
{
  for (const Cas c : {Cas{"gradient 2D", 2, 2, false}, Cas{"gradient 3D lisse", 3, 3, true},
                      Cas{"divergence 2D lisse", 2, 1, true}, Cas{"divergence 3D", 3, 1, false},
                      Cas{"gradient 1D", 1, 1, true}}) {
    const int d = c.d, n = d + 1, B = c.B;
    const std::string cles = std::string("{ NbChampParametre= ") + (c.lissage ? "2" : "1") + " } { Dimension= " +
                             std::to_string(B) + " }";
    auto s = solveur("LissageP1", d, cles);
    EXPECT_EQ(s->nbInconnuesLocales(), B) << c.nom;
    EXPECT_EQ(s->estSymetrique(), 0) << c.nom;
    const Sommets x = quelconque(d);
    std::unique_ptr<Simplex> e = simplexe(d, x);
    const Geometrie geo = geometrie(d, x);
    const double coef = 0.8;
    Valeurs v;
    // s = 2 + 3 x0 at the vertices, or h constant.
    const std::vector<double> h = {0.5, -1.0, 2.0};
    if (B == d)
      v.p1(1, n, [&](int j, int) { return 2.0 + 3.0 * x[static_cast<std::size_t>(j)][0]; });
    else
      v.p0(std::vector<double>(h.begin(), h.begin() + d));
    // The coefficient has to come second, after s or h, and only when the keys announce two
    // fields.
    if (c.lissage) v.p0({coef});
    const Systeme r = calcule(*s, *e, v);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double gg = 0.0;
        for (int m = 0; m < d; ++m) gg += geo.grad[i][m] * geo.grad[j][m];
        // Exact P1 mass integral; on a triangle, |K|/6 on the diagonal and |K|/12 elsewhere.
        const double masse = geo.mesure * (i == j ? 2.0 : 1.0) / (n * (n + 1));
        for (int k = 0; k < B; ++k)
          for (int l = 0; l < B; ++l) {
            // Components are not coupled, so entries with k != l must vanish.
            const double attendu = k == l ? masse + (c.lissage ? geo.mesure * coef * gg : 0.0) : 0.0;
            // The degree-2 rule of the mass holds its points to about ten digits.
            EXPECT_NEAR(entree(r, n, B, i, k, j, l), attendu, 1e-9) << c.nom;
            // Much tighter than the bound above: the rule's error is the same in both mirrored
            // entries.
            EXPECT_NEAR(entree(r, n, B, i, k, j, l), entree(r, n, B, j, l, i, k), 1e-15) << c.nom;
          }
      }
    if (B == d) {
      // -|K| s(centroid) g_ij.
      double centre = 0.0;
      // The mean of the vertex values is s at the centroid, which integrates a linear s exactly
      // since the shape gradients are constant.
      for (int j = 0; j < n; ++j) centre += (2.0 + 3.0 * x[static_cast<std::size_t>(j)][0]) / n;
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < B; ++k)
          EXPECT_NEAR(r.b[static_cast<std::size_t>(i * B + k)], -geo.mesure * centre * geo.grad[i][k], 1e-13) << c.nom;
    } else {
      for (int i = 0; i < n; ++i) {
        double s2 = 0.0;
        for (int k = 0; k < d; ++k) s2 += geo.grad[i][k] * h[static_cast<std::size_t>(k)];
        EXPECT_NEAR(r.b[static_cast<std::size_t>(i)], -geo.mesure * s2, 1e-13) << c.nom;
      }
    }
  }
}

// A constant s: every component of the gradient right-hand side sums to zero
// over the element's nodes.
TEST_F(LissageP1Essai, ConstanteDonneUnSecondMembreDeSommeNulle)
{
  for (int d : {2, 3}) {
    auto s = solveur("LissageP1", d, "{ NbChampParametre= 1 } { Dimension= " + std::to_string(d) + " }");
    std::unique_ptr<Simplex> e = simplexe(d, quelconque(d));
    Valeurs v;
    v.p0({4.2});
    const Systeme r = calcule(*s, *e, v);
    // Without this, an all-zero right-hand side would pass the sums below.
    EXPECT_GT(maximum(r.b), 0.1);
    for (int k = 0; k < d; ++k) {
      double somme = 0.0;
      // The shape functions add up to 1, so their gradients cancel.
      for (int i = 0; i <= d; ++i) somme += r.b[static_cast<std::size_t>(i * d + k)];
      EXPECT_NEAR(somme, 0.0, 1e-14) << "d=" << d << " composante " << k;
    }
  }
}

TEST_F(LissageP1Essai, TaillesDeBloc)
{
  // The warning is printed while the solver is built, so capture must start before that.
  testing::internal::CaptureStdout();
  auto s = solveur("LissageP1", 2, "{ NbChampParametre= 1 }");
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_NE(sortie.find("Attention : Par défaut, la taille des blocs est de 1"), std::string::npos) << sortie;
  EXPECT_EQ(s->nbInconnuesLocales(), 1);
  // In 2D, 3 is neither 1 nor d. The exit happens in a child process, so the test continues.
  EXPECT_EXIT(sortieSurErreur([] { solveur("LissageP1", 2, "{ NbChampParametre= 1 } { Dimension= 3 }"); }),
              ::testing::ExitedWithCode(1), "Erreur : LissageP1 : la cle Dimension vaut 3, 1 ou 2 est attendu");
  verifieRefusNbChamps("LissageP1", 2, 1, "{ Dimension= 2 }");
}

}  // namespace
