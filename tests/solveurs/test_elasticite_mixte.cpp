// The mixed displacement-pressure elasticity element on one element: its
// blocks and condensed bubble against closed forms, symmetry, the process
// modes, the condensation in either call order, a rotated element, the face
// pressure term and the data it refuses.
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

class ElasticiteMixteEssai : public ::testing::Test {
protected:
  // GoogleTest runs this before each test body, so every test starts with verbose output off and
  // with enregistreExemplaires already called before solveur() is given a solver name.
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

// Announces four fields although parametres() builds five. The fifth, kappa_a, counts only for the
// adiabatic mode, whose test announces 5.
const std::string cles4 = "{ NbChampParametre= 4 }";

struct Coefficients {
  // With these defaults lambda - kappa is 1, so the divergence term of the displacement block is
  // not zero and gets checked.
  double mu = 1.5, kappa = 2.0, lambda = 3.0, kappaA = 0.7;
};

// mu, f (P1, or given at every vertex), kappa, lambda, kappa_a.
Valeurs parametres(int d, const Coefficients& c, const std::function<double(int, int)>& f)
{
  Valeurs v;
  v.p0({c.mu}).p1(d, d + 1, f).p0({c.kappa}).p0({c.lambda}).p0({c.kappaA});
  return v;
}

Valeurs parametres(int d, const Coefficients& c = {})
{
  // The load varies with both node j and component k, so a swapped index shows up.
  // BlocsEtBulleContreLesFormes writes the same formula out again in its expected load, so change
  // the two together.
  return parametres(d, c, [](int j, int k) { return 1.0 + 0.5 * j - 0.3 * k; });
}

double entree(const Systeme& s, int n, int bs, int i, int k, int j, int l)
{
  // Node blocks are stored row by row, each a bs x bs block in row order; component d is the
  // pressure. For d = 2 (n = bs = 3), i=1, k=2, j=0, l=1 gives ((1*3+0)*3+2)*3+1 = 34.
  return s.a[static_cast<std::size_t>(((i * n + j) * bs + k) * bs + l)];
}

// The whole system against an independent computation from the element's
// gradients: shear, divergence, coupling, pressure and the condensed bubble.
TEST_F(ElasticiteMixteEssai, BlocsEtBulleContreLesFormes)
{
  for (int d : {2, 3}) {
    const int n = d + 1, bs = d + 1;
    auto s = solveur("ElasticiteMixte", d, cles4);
    const Sommets x = quelconque(d);
    std::unique_ptr<Simplex> e = simplexe(d, x);
    const Geometrie geo = geometrie(d, x);
    const double K = geo.mesure;
    // The second set has kappa equal to lambda, so the divergence term vanishes and shear is
    // tested alone. The same solver serves both sets, so values kept from the first would show in
    // the second.
    for (const Coefficients c : {Coefficients{}, Coefficients{1.5, 3.0, 3.0, 0.0}}) {
      Valeurs v = parametres(d, c);
      const Systeme r = calcule(*s, *e, v);
      const std::string cas = "d=" + std::to_string(d) + " kappa=" + std::to_string(c.kappa);
      // Bubble: Bb_il = -(|K| / n) g_il and M, then C_hat.
      double M[3][3] = {};
      for (int l = 0; l < d; ++l)
        for (int m = 0; m < d; ++m)
          for (int k = 0; k < n; ++k) {
            double carre = 0.0;
            for (int j = 0; j < d; ++j) carre += geo.grad[k][j] * geo.grad[k][j];
            // The factor n K is that of a hat bubble, linear on each sub-simplex: on the one
            // opposite vertex k, of measure K / n, its gradient is n g_k, hence n * n * K / n.
            M[l][m] += n * K *
                       (c.mu * ((l == m ? carre : 0.0) + geo.grad[k][l] * geo.grad[k][m]) +
                        (c.lambda - c.kappa) * geo.grad[k][l] * geo.grad[k][m]);
          }
      double inv[9];
      double Mplat[9];
      for (int l = 0; l < d; ++l)
        for (int m = 0; m < d; ++m) Mplat[l * d + m] = M[l][m];
      // Gauss-Jordan on a copy: independent of the solver's inverse.
      {
        // Reduces [M | I] until the left half is the identity; the right half is then the inverse.
        // No pivoting is needed because M is symmetric positive definite here: mu > 0 and lambda
        // >= kappa in both sets.
        double a[3][6] = {};
        for (int l = 0; l < d; ++l) {
          for (int m = 0; m < d; ++m) a[l][m] = Mplat[l * d + m];
          a[l][d + l] = 1.0;
        }
        for (int p = 0; p < d; ++p) {
          // The pivot is copied first because the loop overwrites a[p][p] when k reaches p;
          // dividing by the entry itself would leave the later columns unscaled. The factor f
          // below is copied for the same reason.
          const double q = a[p][p];
          for (int k = 0; k < 2 * d; ++k) a[p][k] /= q;
          for (int r2 = 0; r2 < d; ++r2)
            if (r2 != p) {
              const double f = a[r2][p];
              for (int k = 0; k < 2 * d; ++k) a[r2][k] -= f * a[p][k];
            }
        }
        for (int l = 0; l < d; ++l)
          for (int m = 0; m < d; ++m) inv[l * d + m] = a[l][d + m];
      }
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          double gg = 0.0;
          for (int m = 0; m < d; ++m) gg += geo.grad[i][m] * geo.grad[j][m];
          for (int k = 0; k < d; ++k)
            for (int l = 0; l < d; ++l) {
              // The second shear term crosses the indices, g_il g_jk, while the divergence term
              // has g_ik g_jl. They agree when k == l, so only the off-diagonal components tell
              // them apart.
              const double attendu = K * c.mu * ((k == l ? gg : 0.0) + geo.grad[i][l] * geo.grad[j][k]) +
                                     K * (c.lambda - c.kappa) * geo.grad[i][k] * geo.grad[j][l];
              EXPECT_NEAR(entree(r, n, bs, i, k, j, l), attendu, 1e-12) << cas;
            }
          // Coupling: -|K| mean(N_i) g_jl, and its transpose.
          for (int l = 0; l < d; ++l) {
            EXPECT_NEAR(entree(r, n, bs, i, d, j, l), -K / n * geo.grad[j][l], 1e-12) << cas;
            EXPECT_NEAR(entree(r, n, bs, j, l, i, d), -K / n * geo.grad[j][l], 1e-12) << cas;
          }
          // Both bubble couplings carry a minus sign, which cancels in the product, so the factors
          // are written positive and the condensed term is subtracted below.
          double chapeau = 0.0;
          for (int l = 0; l < d; ++l)
            for (int m = 0; m < d; ++m)
              chapeau += (K / n * geo.grad[i][l]) * inv[l * d + m] * (K / n * geo.grad[j][m]);
          // The pressure mass uses the mean 1 / n of each shape function, so all its entries are
          // equal: K / (9 kappa) for d = 2, where exact integration would give K / 6 on the
          // diagonal and K / 12 off it.
          EXPECT_NEAR(entree(r, n, bs, i, d, j, d), -K / (n * n * c.kappa) - chapeau, 1e-12) << cas;
        }
      // The displacement load: integral N_i f_k of the P1 f, exact on the
      // degree-2 rule: |K| (f_k(i) + sum_j f_k(j)) / ((n)(n + 1)).
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < d; ++k) {
          // For d = 2, i = 0, k = 0 the nodal loads are 1, 1.5 and 2, so somme is 4.5 and the
          // expected entry is K * (1 + 4.5) / 12.
          double somme = 0.0;
          for (int j = 0; j < n; ++j) somme += 1.0 + 0.5 * j - 0.3 * k;
          // The degree-2 rules hold their points to about ten digits.
          EXPECT_NEAR(r.b[static_cast<std::size_t>(i * bs + k)], K * (1.0 + 0.5 * i - 0.3 * k + somme) / (n * (n + 1)),
                      1e-9)
              << cas;
        }
    }
  }
}

TEST_F(ElasticiteMixteEssai, SymetrieEtOrdreDesAppels)
{
  for (int d : {2, 3}) {
    const int n = d + 1, bs = d + 1;
    auto s = solveur("ElasticiteMixte", d, cles4);
    std::unique_ptr<Simplex> e = simplexe(d, quelconque(d)), autre = simplexe(d, retourne(reference(d)));
    // The second element and coefficient set differ from the first, so a condensation left over
    // from them cannot pass for the right one.
    Valeurs v = parametres(d), va = parametres(d, Coefficients{0.3, 5.0, 1.0, 0.0});
    const Systeme plein = calcule(*s, *e, v);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < bs; ++k)
          for (int l = 0; l < bs; ++l)
            ASSERT_NEAR(entree(plein, n, bs, i, k, j, l), entree(plein, n, bs, j, l, i, k), 1e-13) << "d=" << d;
    // The right-hand side first: the condensation is made there and reused.
    calcule(*s, *autre, va);
    // The solver has just handled the other element, so set_parametres must make it drop that
    // condensation; otherwise calcul_b_loc would build g_hat from stale data and the comparisons
    // with plein would fail.
    s->set_parametres(e.get(), v.nombre(), v.donnees(), nullptr);
    s->calcul_b_loc();
    s->calcul_a_loc();
    const Systeme inverse = copie(*s);
    compare(inverse.a, plein.a, 1e-13, "a_loc, ordre inverse d=" + std::to_string(d));
    compare(inverse.b, plein.b, 1e-13, "b_loc, ordre inverse d=" + std::to_string(d));
    // calcul_b_loc alone gives the same g_hat.
    verifieSecondMembreSeul(*s, *e, v, *autre, va, "ElasticiteMixte d=" + std::to_string(d));
    // Entry d is the pressure row of node 0. Were it zero, the comparisons above would prove
    // nothing about g_hat.
    EXPECT_GT(maximum(std::vector<double>{plein.b[static_cast<std::size_t>(d)]}), 1e-6) << "g_hat non nul";
  }
}

// "adiabatique" (exactly) adds kappa_a to the divergence block only; any
// other spelling is isothermal.
TEST_F(ElasticiteMixteEssai, ModeAdiabatique)
{
  const int d = 3, n = 4, bs = 4;
  const std::string cinq = "{ NbChampParametre= 5 }";
  auto isotherme = solveur("ElasticiteMixte", d, cinq);
  auto majuscule = solveur("ElasticiteMixte", d, cinq + " { Methode= { Processus= Adiabatique } }");
  auto adiabatique = solveur("ElasticiteMixte", d, cinq + " { Methode= { Processus= adiabatique } }");
  const Sommets x = quelconque(d);
  std::unique_ptr<Simplex> e = simplexe(d, x);
  const Geometrie geo = geometrie(d, x);
  const Coefficients c;
  Valeurs v1 = parametres(d, c), v2 = parametres(d, c), v3 = parametres(d, c);
  const Systeme a = calcule(*isotherme, *e, v1), b = calcule(*majuscule, *e, v2), r = calcule(*adiabatique, *e, v3);
  // Zero tolerance: the capitalised spelling must follow exactly the same arithmetic as the
  // default, not merely come close.
  compare(b.a, a.a, 0.0, "Adiabatique est isotherme");
  compare(b.b, a.b, 0.0, "Adiabatique est isotherme");
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < bs; ++k)
        for (int l = 0; l < bs; ++l) {
          // The pressure entries must not change either, which shows that kappa_a stays out of the
          // bubble matrix M: its inverse enters the pressure block.
          const double ajout =
              k < d && l < d ? geo.mesure * c.kappaA * geo.grad[i][k] * geo.grad[j][l] : 0.0;
          EXPECT_NEAR(entree(r, n, bs, i, k, j, l) - entree(a, n, bs, i, k, j, l), ajout, 1e-12)
              << i << k << j << l;
        }
  compare(r.b, a.b, 1e-14, "le second membre ne voit pas kappa_a");
}

// A rotated element with constant coefficients and a constant load gives
// the rotated system: R A R^T on displacements, pressures unchanged.
TEST_F(ElasticiteMixteEssai, ElementTourne)
{
  for (int d : {2, 3}) {
    const int n = d + 1, bs = d + 1;
    double R[3][3] = {};
    if (d == 2) {
      const double t = 0.7;
      R[0][0] = std::cos(t), R[0][1] = -std::sin(t), R[1][0] = std::sin(t), R[1][1] = std::cos(t);
    } else {
      // About the axis (1, 2, 3) / |.| by 1.1 (Rodrigues).
      const double t = 1.1, nrm = std::sqrt(14.0), u[3] = {1 / nrm, 2 / nrm, 3 / nrm};
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
          R[a][b] = (a == b ? std::cos(t) : 0.0) + (1 - std::cos(t)) * u[a] * u[b];
          // The third index, valid only when a != b: on the diagonal it can be 3 or -1, hence the
          // test before u[k] is read. For a=0, b=1 it is 2 and the term is -sin(t) u[2].
          const int k = 3 - a - b;
          if (a != b) R[a][b] += ((a + 1) % 3 == b ? -1.0 : 1.0) * std::sin(t) * u[k];
        }
    }
    const Sommets x = quelconque(d);
    Sommets y = x;
    for (std::size_t p = 0; p < x.size(); ++p)
      for (int a = 0; a < d; ++a) {
        // y began as a copy of x, so each coordinate is cleared before the sum. The sum reads x,
        // never the partly rotated y.
        y[p][a] = 0.0;
        for (int b = 0; b < d; ++b) y[p][a] += R[a][b] * x[p][b];
      }
    const double f[3] = {0.4, -1.2, 0.9};
    double fr[3] = {};
    for (int a = 0; a < d; ++a)
      for (int b = 0; b < d; ++b) fr[a] += R[a][b] * f[b];
    auto s = solveur("ElasticiteMixte", d, cles4);
    std::unique_ptr<Simplex> e = simplexe(d, x), er = simplexe(d, y);
    Valeurs v = parametres(d, Coefficients{}, [&](int, int k) { return f[k]; });
    Valeurs vr = parametres(d, Coefficients{}, [&](int, int k) { return fr[k]; });
    const Systeme a = calcule(*s, *e, v), r = calcule(*s, *er, vr);
    // Entry of the block matrix diag(R, 1): displacements turn with R, the pressure component maps
    // to itself, and the two never mix.
    auto tourne = [&](int k, int a0) { return k < d ? (a0 < d ? R[k][a0] : 0.0) : (a0 == d ? 1.0 : 0.0); };
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < bs; ++k)
          for (int l = 0; l < bs; ++l) {
            double attendu = 0.0;
            for (int p = 0; p < bs; ++p)
              for (int q = 0; q < bs; ++q) attendu += tourne(k, p) * tourne(l, q) * entree(a, n, bs, i, p, j, q);
            EXPECT_NEAR(entree(r, n, bs, i, k, j, l), attendu, 1e-12) << "d=" << d << " " << i << k << j << l;
          }
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < bs; ++k) {
        double attendu = 0.0;
        for (int p = 0; p < bs; ++p) attendu += tourne(k, p) * a.b[static_cast<std::size_t>(i * bs + p)];
        EXPECT_NEAR(r.b[static_cast<std::size_t>(i * bs + k)], attendu, 1e-12) << "d=" << d;
      }
  }
}

// The outward normal of the face opposite the last vertex, of length the
// face measure, from the vertices alone.
std::vector<double> normaleSortante(int d, const Sommets& x)
{
  std::vector<double> nu(static_cast<std::size_t>(d));
  if (d == 2) {
    nu = {x[1][1] - x[0][1], -(x[1][0] - x[0][0])};
  } else {
    const double a[3] = {x[1][0] - x[0][0], x[1][1] - x[0][1], x[1][2] - x[0][2]};
    const double b[3] = {x[2][0] - x[0][0], x[2][1] - x[0][1], x[2][2] - x[0][2]};
    // Half the cross product of two edges has the triangle's area as its length, as the turned
    // edge in 2D has the edge's length.
    nu = {0.5 * (a[1] * b[2] - a[2] * b[1]), 0.5 * (a[2] * b[0] - a[0] * b[2]), 0.5 * (a[0] * b[1] - a[1] * b[0])};
  }
  // The vector from vertex 0 to the opposite vertex points into the element, so a positive product
  // means an inward normal. For the triangle (0,0), (1,0), (0,1), nu is (0,-1), the product is -1
  // and the sign stays.
  double sens = 0.0;
  for (int k = 0; k < d; ++k) sens += nu[static_cast<std::size_t>(k)] * (x[static_cast<std::size_t>(d)][k] - x[0][k]);
  if (sens > 0.0)
    for (double& c : nu) c = -c;
  return nu;
}

// An imposed pressure p on face node 0 acts as -p n times the mean of its
// shape function on the free displacement components; without one, nothing.
TEST_F(ElasticiteMixteEssai, TermeDeFaceSeulementAvecPressionImposee)
{
  for (int d : {2, 3}) {
    const int n = d + 1, bs = d + 1;
    auto s = solveur("ElasticiteMixte", d, cles4);
    const Sommets x = quelconque(d);
    std::unique_ptr<Simplex> e = simplexe(d, x);
    Valeurs v = parametres(d);
    ConditionsLibres libres(n);
    EXPECT_EQ(maximum(neumann(*s, *e, v, &libres.table).b), 0.0) << "d=" << d;
    // One flag per component of the node: index d marks the pressure as imposed, the others mark
    // displacements.
    std::vector<int> drapeaux(static_cast<std::size_t>(bs), 0);
    drapeaux[static_cast<std::size_t>(d)] = 1;
    drapeaux[1] = 1;  // u_1 imposed: no traction on it
    std::vector<double> valeurs(static_cast<std::size_t>(bs), 0.0);
    const double p0 = 2.5;
    valeurs[static_cast<std::size_t>(d)] = p0;
    CLVecteurDirichlet pression(bs, drapeaux.data(), valeurs.data());
    *libres.table.donneCL(0) = &pression;
    const Systeme r = neumann(*s, *e, v, &libres.table);
    const std::vector<double> nu = normaleSortante(d, x);
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < bs; ++k) {
        // A shape function has mean 1 / d on a face of d vertices, and nu already holds the face
        // measure. With p0 = 2.5 and d = 2, node 0 gets -1.25 nu[0] on u_0. The face's other nodes
        // carry no condition and get nothing.
        const double attendu = i == 0 && k < d && k != 1 ? -p0 / d * nu[static_cast<std::size_t>(k)] : 0.0;
        EXPECT_NEAR(r.b[static_cast<std::size_t>(i * bs + k)], attendu, 1e-13) << "d=" << d << " " << i << k;
      }
  }
}

TEST_F(ElasticiteMixteEssai, DonneesRefusees)
{
  verifieRefusNbChamps("ElasticiteMixte", 2, 4);
  // The adiabatic mode also reads kappa_a, so it needs five fields where the isothermal one needs
  // four.
  verifieRefusNbChamps("ElasticiteMixte", 3, 5, "{ Methode= { Processus= adiabatique } }");
  auto s = solveur("ElasticiteMixte", 2, cles4);
  std::unique_ptr<Simplex> e = simplexe(2, quelconque(2));
  struct Cas {
    double kappa;
    const char* texte;
  };
  // NaN fails every ordered comparison, so a test for kappa <= 0 alone would let it through. The
  // pattern makes the minus sign optional because the printed sign of a NaN varies.
  for (const Cas c : {Cas{0.0, "0"}, Cas{-1.0, "-1"}, Cas{std::nan(""), "-?nan"}}) {
    Valeurs v = parametres(2, Coefficients{1.0, c.kappa, 2.0, 0.0});
    // EXPECT_EXIT runs the statement in a child process, so the exit does not end the test and s
    // serves the next case unchanged. The 2 in the message is kappa's position counted from 0,
    // after mu and f.
    EXPECT_EXIT(sortieSurErreur([&] { calcule(*s, *e, v); }), ::testing::ExitedWithCode(1),
                std::string("Erreur : ElasticiteMixte : kappa \\(champ parametre 2\\) vaut ") + c.texte)
        << c.texte;
  }
  // The element loop hands fewer fields than the block announced.
  Valeurs court;
  // Only mu, f and kappa are given; lambda is missing. The refusal is expected from set_parametres
  // itself, before any block is computed.
  court.p0({1.0}).p1(2, 3, [](int, int) { return 0.0; }).p0({1.0});
  EXPECT_EXIT(sortieSurErreur([&] { s->set_parametres(e.get(), court.nombre(), court.donnees(), nullptr); }),
              ::testing::ExitedWithCode(1), "Erreur : ElasticiteMixte : 3 champs parametres donnes a l'element, il en faut 4");
}

}  // namespace
