// The mini elements on the mixed two-field base: StokesMiniTest (one-point
// bubble integrals), StokesMiniTestBulle (sub-simplex integrals) and its
// friction variant StokesMiniTestNavier. Their element systems against
// StokesMini's, their blocks against hand values, the friction's
// condensation against a dense Schur complement, and the face pressure term
// of every mini element against the traction -p n.
#include "ElementsStokesEssai.h"

#include "commun/DossierTemporaire.h"
#include "conditions/CLDirichlet.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "solveurs/ConditionLimite.h"
#include "solveurs/StokesMini.h"
#include "solveurs/StokesMiniTest.h"
#include "solveurs/StokesMiniTestBulle.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

using namespace essai;

namespace {

void enregistre()
{
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  enregistreExemplaires();
}

// --- Equivalence with StokesMini -------------------------------------------

struct CasEquivalence {
  const char* nom;
  int d;
  const char* type;
  bool avecForce;
};

class EquivalenceStokesMini : public ::testing::TestWithParam<CasEquivalence> {
protected:
  void SetUp() override { enregistre(); }
};

// Constant viscosity and load: the mixed-base classes give StokesMini's
// element system; without a force field the volume load is zero.
TEST_P(EquivalenceStokesMini, MemeSystemeElementaire)
{
  const CasEquivalence& c = GetParam();
  const int d = c.d, m = c.avecForce ? 2 : 1;
  auto e = simplexe(d, sommets(d));
  Champs champs;
  champs.constant(d, {1.7});
  if (c.avecForce) champs.constant(d, {1.5, -2.0, 0.75});
  auto teste = depuisBloc(c.type, d, "{ NbChampParametre= " + std::to_string(m) + " }");
  StokesMini reference(d, d + 1, m);
  const auto attendu = systeme(reference, *e, champs);
  const auto obtenu = systeme(*teste, *e, champs);
  compare(obtenu.first, attendu.first, 1e-13, std::string(c.nom) + " a_loc");
  compare(obtenu.second, attendu.second, 1e-13, std::string(c.nom) + " b_loc");
  if (!c.avecForce) {
    for (double v : obtenu.second) EXPECT_EQ(v, 0.0) << c.nom;
  }
}

INSTANTIATE_TEST_SUITE_P(Cas, EquivalenceStokesMini,
                         ::testing::Values(CasEquivalence{"test_triangle", 2, "StokesMiniTest", true},
                                           CasEquivalence{"test_tetraedre", 3, "StokesMiniTest", true},
                                           CasEquivalence{"bulle_triangle", 2, "StokesMiniTestBulle", true},
                                           CasEquivalence{"bulle_tetraedre", 3, "StokesMiniTestBulle", true},
                                           CasEquivalence{"test_sans_force", 3, "StokesMiniTest", false},
                                           CasEquivalence{"bulle_sans_force", 2, "StokesMiniTestBulle", false}),
                         [](const ::testing::TestParamInfo<CasEquivalence>& i) { return std::string(i.param.nom); });

// --- Blocks -------------------------------------------------------------------

// Abb of a bubble viscosity eta_b: Kref2 |K| n eta_b sum_k (delta |grad N_k|^2
// + grad N_k grad N_k^T).
std::vector<double> abbAttendu(int d, const Points& x, double etaB)
{
  const Geometrie g = geometrie(d, x);
  const double kref2 = d == 2 ? 0.25 : 1.0 / 36.0;
  std::vector<double> a(static_cast<std::size_t>(d * d), 0.0);
  for (int k = 0; k <= d; ++k) {
    double carre = 0.0;
    for (int j = 0; j < d; ++j) carre += g.grad[k][j] * g.grad[k][j];
    for (int j = 0; j < d; ++j)
      for (int l = 0; l < d; ++l)
        a[j * d + l] += kref2 * g.mesure * (d + 1) * etaB * (g.grad[k][j] * g.grad[k][l] + (j == l ? carre : 0.0));
  }
  return a;
}

// The reference triangle by hand: Abb = [[9/4, 3/8], [3/8, 9/4]], Ab2 =
// (1/6) [[-1, 1, 0], [-1, 0, 1]], and a constant force f gives B1 = Bb =
// f |K| / n, for both bubble integrations.
TEST(StokesMiniTestBlocs, TriangleDeReferenceEtForceConstante)
{
  enregistre();
  const Points reference = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const double f[2] = {1.5, -2.0};
  for (int bulle = 0; bulle < 2; ++bulle) {
    SCOPED_TRACE(bulle ? "StokesMiniTestBulle" : "StokesMiniTest");
    std::unique_ptr<Sonde<StokesMiniTest>> test;
    std::unique_ptr<Sonde<StokesMiniTestBulle>> sousSimplexes;
    if (bulle)
      sousSimplexes = std::make_unique<Sonde<StokesMiniTestBulle>>(2, 3, 2, 2);
    else
      test = std::make_unique<Sonde<StokesMiniTest>>(2, 3, 2, 1);
    auto e = simplexe(2, reference);
    Champs champs;
    champs.constant(2, {1.0});
    champs.constant(2, {f[0], f[1]});
    SolveurLocal& s = bulle ? static_cast<SolveurLocal&>(*sousSimplexes) : *test;
    s.set_parametres(e.get(), 2, champs.valeurs.data(), nullptr);
    bulle ? sousSimplexes->construit() : test->construit();
    const auto Abb = bulle ? sousSimplexes->blocAbb() : test->blocAbb();
    const auto Ab2 = bulle ? sousSimplexes->blocAb2() : test->blocAb2();
    const auto B1 = bulle ? sousSimplexes->blocB1() : test->blocB1();
    const auto Bb = bulle ? sousSimplexes->blocBb() : test->blocBb();
    compare(Abb, {9.0 / 4, 3.0 / 8, 3.0 / 8, 9.0 / 4}, 1e-15, "Abb");
    compare(Ab2, {-1.0 / 6, 1.0 / 6, 0.0, -1.0 / 6, 0.0, 1.0 / 6}, 1e-15, "Ab2");
    compare(B1, {f[0] / 6, f[1] / 6, f[0] / 6, f[1] / 6, f[0] / 6, f[1] / 6}, 1e-15, "B1");
    compare(Bb, {f[0] / 6, f[1] / 6}, 1e-15, "Bb");
  }
}

struct CasViscositeBulle {
  const char* nom;
  const char* type;
  int d;
  int interrupteur;  // "LaViscositeBulle"
  int m;
  double etaB;       // the bubble viscosity the blocks must use
};

class ViscositeBulle : public ::testing::TestWithParam<CasViscositeBulle> {
protected:
  void SetUp() override { enregistre(); }
};

// Viscosity 2, a third field of 5: the bubble takes the third field only
// when "LaViscositeBulle" is 1 and the field is there.
TEST_P(ViscositeBulle, ChampRetenu)
{
  const CasViscositeBulle& c = GetParam();
  const int d = c.d;
  auto s = depuisBloc(c.type, d,
                      "{ NbChampParametre= " + std::to_string(c.m) + " } { LaViscositeBulle= " +
                          std::to_string(c.interrupteur) + " }");
  auto e = simplexe(d, sommets(d));
  Champs champs;
  champs.constant(d, {2.0});
  champs.constant(d, {0.0, 0.0, 0.0});
  if (c.m > 2) champs.constant(d, {5.0});
  // The condensed pressure block is -Ab2^T Abb^-1 Ab2: it scales as 1/eta_b.
  StokesMini reference(d, d + 1, 1);
  Champs unite;
  unite.constant(d, {1.0});
  const auto attendu = systeme(reference, *e, unite).first;
  const auto obtenu = systeme(*s, *e, champs).first;
  const int n = d + 1, bs = d + 1;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int k = (i * n + j) * bs * bs + d * bs + d;
      EXPECT_NEAR(obtenu[k], attendu[k] / c.etaB, 1e-13) << c.nom << " (" << i << ", " << j << ")";
    }
  if (auto* t = dynamic_cast<StokesMiniTest*>(s.get()); t && std::string(c.type) == "StokesMiniTest") {
    EXPECT_NEAR(t->donneViscositeBulle(), t->donneKref2() * c.etaB, 1e-15) << c.nom;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ViscositeBulle,
    ::testing::Values(CasViscositeBulle{"test_champ_propre", "StokesMiniTest", 2, 1, 3, 5.0},
                      CasViscositeBulle{"test_sans_interrupteur", "StokesMiniTest", 3, 0, 3, 2.0},
                      CasViscositeBulle{"test_sans_champ", "StokesMiniTest", 2, 1, 2, 2.0},
                      CasViscositeBulle{"bulle_champ_propre", "StokesMiniTestBulle", 3, 1, 3, 5.0},
                      CasViscositeBulle{"bulle_sans_interrupteur", "StokesMiniTestBulle", 2, 0, 3, 2.0},
                      CasViscositeBulle{"bulle_sans_champ", "StokesMiniTestBulle", 3, 1, 2, 2.0}),
    [](const ::testing::TestParamInfo<CasViscositeBulle>& i) { return std::string(i.param.nom); });

// A bubble viscosity that varies inside the element: the sub-simplex
// integration weights each sub-simplex with its own mean, the one-point one
// takes the centroid value.
TEST(StokesMiniTestBlocs, ViscositeBulleVariable)
{
  enregistre();
  for (int d : {2, 3}) {
    const int n = d + 1;
    auto e = simplexe(d, sommets(d));
    const std::vector<double> eta = {1.0, 3.0, 2.0, 0.5};
    Champs champs;
    champs.ajoute(d, 1, [&](int j, int) { return eta[static_cast<std::size_t>(j)]; });
    Sonde<StokesMiniTest> test(d, n, 1, 1);
    Sonde<StokesMiniTestBulle> bulle(d, n, 1, 2);
    test.set_parametres(e.get(), 1, champs.valeurs.data(), nullptr);
    bulle.set_parametres(e.get(), 1, champs.valeurs.data(), nullptr);
    test.construit();
    bulle.construit();
    double centre = 0.0;
    for (int j = 0; j < n; ++j) centre += eta[static_cast<std::size_t>(j)] / n;
    compare(test.blocAbb(), abbAttendu(d, sommets(d), centre), 1e-14, "centre");
    // The mean of eta over the sub-simplex opposite vertex k, at its centroid:
    // (centroid value + the other vertices' values) / n.
    const Geometrie g = geometrie(d, sommets(d));
    const double kref2 = d == 2 ? 0.25 : 1.0 / 36.0;
    std::vector<double> attendu(static_cast<std::size_t>(d * d), 0.0);
    for (int k = 0; k < n; ++k) {
      double moyenne = centre;
      for (int j = 0; j < n; ++j)
        if (j != k) moyenne += eta[static_cast<std::size_t>(j)];
      moyenne /= n;
      double carre = 0.0;
      for (int j = 0; j < d; ++j) carre += g.grad[k][j] * g.grad[k][j];
      for (int j = 0; j < d; ++j)
        for (int l = 0; l < d; ++l)
          attendu[j * d + l] += kref2 * g.mesure * n * moyenne * (g.grad[k][j] * g.grad[k][l] + (j == l ? carre : 0.0));
    }
    compare(bulle.blocAbb(), attendu, 1e-14, "sous-simplexes");
  }
}

// --- Friction -----------------------------------------------------------------

// The friction fields after the viscosity and the force: t, r, q, s and a
// fifth one.
void champsFrottement(Champs& c, int d, const std::vector<double>& t, double r, double q, double s, bool variables)
{
  c.ajoute(d, 1, [&](int j, int) { return variables ? 1.0 + 0.3 * j : 1.3; });
  c.ajoute(d, d, [&](int j, int k) { return variables ? 0.2 * k - 0.1 * j + 0.5 : 0.0; });
  c.ajoute(d, d, [&](int j, int k) { return t[static_cast<std::size_t>(k)] + (variables ? 0.1 * j : 0.0); });
  c.ajoute(d, 1, [&](int j, int) { return r * (variables ? 1.0 + 0.5 * j : 1.0); });
  c.ajoute(d, 1, [&](int j, int) { return q + (variables ? 0.2 * j : 0.0); });
  c.ajoute(d, 1, [&](int j, int) { return s - (variables ? 0.1 * j : 0.0); });
  c.ajoute(d, 1, [](int, int) { return 99.0; });
}

// r = 0 gives the plain sub-simplex system; q = s gives T = q I whatever t.
TEST(StokesMiniTestNavier, FrottementNulEtIsotrope)
{
  enregistre();
  for (int d : {2, 3}) {
    SCOPED_TRACE(d == 2 ? "triangle" : "tetraedre");
    auto e = simplexe(d, sommets(d));
    StokesMiniTestNavier navier(d, d + 1, 7, 2);
    Champs sansFrottement;
    champsFrottement(sansFrottement, d, {0.6, 0.8, 0.0}, 0.0, 1.0, 4.0, true);
    StokesMiniTestBulle bulle(d, d + 1, 2, 2);
    const auto plain = systeme(bulle, *e, sansFrottement);
    const auto nul = systeme(navier, *e, sansFrottement);
    compare(nul.first, plain.first, 1e-14, "r = 0, a_loc");
    compare(nul.second, plain.second, 1e-14, "r = 0, b_loc");

    Champs t1, t2;
    champsFrottement(t1, d, {1.0, 0.0, 0.0}, 2.0, 3.0, 3.0, false);
    champsFrottement(t2, d, {0.0, 0.6, 0.8}, 2.0, 3.0, 3.0, false);
    const auto a = systeme(navier, *e, t1);
    const auto b = systeme(navier, *e, t2);
    compare(a.first, b.first, 1e-14, "q = s, a_loc");
    compare(a.second, b.second, 1e-14, "q = s, b_loc");
    // And the friction does act: the velocity block moved.
    double ecart = 0.0;
    for (std::size_t k = 0; k < a.first.size(); ++k) ecart = std::max(ecart, std::fabs(a.first[k] - plain.first[k]));
    EXPECT_GT(ecart, 1e-3);
  }
}

// Constant r, t, q, s: the friction blocks by hand, T = q I + (s - q) t t^T.
// A11 loses r T_kl times the P1 mass |K| (1 + delta_ij) / ((d + 1)(d + 2));
// Abb gains Kref2 r T times the integral of b^2, 2 |K| / ((d + 1)(d + 2));
// Ab1 is n Kref2 r T_ik times the integral of b N_j, |K| / n^2.
TEST(StokesMiniTestNavier, BlocsDeFrottementALaMain)
{
  enregistre();
  for (int d : {2, 3}) {
    SCOPED_TRACE(d == 2 ? "triangle" : "tetraedre");
    const int n = d + 1, nv = n * d;
    const double r = 2.0, q = 1.5, s = 4.0;
    const std::vector<double> t = {0.6, 0.8, 0.0};
    auto e = simplexe(d, sommets(d));
    Champs champs;
    champsFrottement(champs, d, t, r, q, s, false);
    Sonde<StokesMiniTestNavier> navier(d, n, 7, 2);
    Sonde<StokesMiniTestBulle> bulle(d, n, 2, 2);
    navier.set_parametres(e.get(), champs.nombre(), champs.valeurs.data(), nullptr);
    bulle.set_parametres(e.get(), 2, champs.valeurs.data(), nullptr);
    navier.construit();
    bulle.construit();
    const double K = geometrie(d, sommets(d)).mesure, kref2 = d == 2 ? 0.25 : 1.0 / 36.0;
    const auto T = [&](int k, int l) { return (k == l ? q : 0.0) + (s - q) * t[k] * t[l]; };
    std::vector<double> A11 = bulle.blocA11(), Abb = bulle.blocAbb(), Ab1(static_cast<std::size_t>(d * nv), 0.0);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < d; ++k)
          for (int l = 0; l < d; ++l)
            A11[(i * d + k) * nv + j * d + l] -= r * T(k, l) * K * (i == j ? 2.0 : 1.0) / (n * (n + 1));
    for (int k = 0; k < d; ++k)
      for (int l = 0; l < d; ++l) Abb[k * d + l] += kref2 * r * T(k, l) * 2.0 * K / (n * (n + 1));
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < d; ++k) Ab1[i * nv + j * d + k] = n * kref2 * r * T(i, k) * K / (n * n);
    // The tetrahedron's degree-2 rules carry ten digits.
    compare(navier.blocA11(), A11, 1e-8, "A11");
    compare(navier.blocAbb(), Abb, 1e-8, "Abb");
    compare(navier.blocAb1(), Ab1, 1e-8, "Ab1");
  }
}

// Solves A X = B in place (A m x m, B m x c, row-major), partial pivoting.
void resout(std::vector<double> A, std::vector<double>& B, int m, int c)
{
  for (int p = 0; p < m; ++p) {
    int pivot = p;
    for (int r = p + 1; r < m; ++r)
      if (std::fabs(A[r * m + p]) > std::fabs(A[pivot * m + p])) pivot = r;
    for (int k = 0; k < m; ++k) std::swap(A[p * m + k], A[pivot * m + k]);
    for (int k = 0; k < c; ++k) std::swap(B[p * c + k], B[pivot * c + k]);
    for (int r = 0; r < m; ++r) {
      if (r == p) continue;
      const double f = A[r * m + p] / A[p * m + p];
      for (int k = 0; k < m; ++k) A[r * m + k] -= f * A[p * m + k];
      for (int k = 0; k < c; ++k) B[r * c + k] -= f * B[p * c + k];
    }
  }
  for (int r = 0; r < m; ++r)
    for (int k = 0; k < c; ++k) B[r * c + k] /= A[r * m + r];
}

// With a friction the bubble couples with the velocity (Ab1): the element
// system is the Schur complement of the full symmetric system
// [[A11, A12, Ab1^T], [A12^T, 0, Ab2^T], [Ab1, Ab2, Abb]], formed densely here.
TEST(StokesMiniTestNavier, CondensationContreComplementDeSchur)
{
  enregistre();
  for (int d : {2, 3}) {
    SCOPED_TRACE(d == 2 ? "triangle" : "tetraedre");
    const int n = d + 1, nv = n * d, np = n, nx = nv + np, bs = d + 1;
    auto e = simplexe(d, sommets(d));
    Champs champs;
    champsFrottement(champs, d, {0.6, 0.8, 0.0}, 2.0, 1.5, 4.0, true);
    Sonde<StokesMiniTestNavier> navier(d, n, 7, 2);
    navier.set_parametres(e.get(), champs.nombre(), champs.valeurs.data(), nullptr);
    navier.construit();
    const auto A11 = navier.blocA11(), A12 = navier.blocA12(), Abb = navier.blocAbb(), Ab1 = navier.blocAb1(), Ab2 = navier.blocAb2();
    const auto B1 = navier.blocB1(), Bb = navier.blocBb();
    double normeAb1 = 0.0;
    for (double v : Ab1) normeAb1 = std::max(normeAb1, std::fabs(v));
    ASSERT_GT(normeAb1, 1e-3);

    // Unknowns x = (u, p); coupling C (d x nx) = [Ab1, Ab2].
    std::vector<double> K(static_cast<std::size_t>(nx * nx), 0.0), C(static_cast<std::size_t>(d * nx)), g(nx, 0.0);
    for (int r = 0; r < nv; ++r) {
      for (int c = 0; c < nv; ++c) K[r * nx + c] = A11[r * nv + c];
      for (int c = 0; c < np; ++c) K[r * nx + nv + c] = K[(nv + c) * nx + r] = A12[r * np + c];
      g[r] = B1[r];
    }
    for (int j = 0; j < d; ++j) {
      for (int c = 0; c < nv; ++c) C[j * nx + c] = Ab1[j * nv + c];
      for (int c = 0; c < np; ++c) C[j * nx + nv + c] = Ab2[j * np + c];
    }
    // X = Abb^-1 [C | Bb].
    std::vector<double> X(static_cast<std::size_t>(d * (nx + 1)));
    for (int j = 0; j < d; ++j) {
      for (int c = 0; c < nx; ++c) X[j * (nx + 1) + c] = C[j * nx + c];
      X[j * (nx + 1) + nx] = Bb[j];
    }
    resout(Abb, X, d, nx + 1);
    for (int r = 0; r < nx; ++r) {
      for (int c = 0; c < nx; ++c)
        for (int j = 0; j < d; ++j) K[r * nx + c] -= C[j * nx + r] * X[j * (nx + 1) + c];
      for (int j = 0; j < d; ++j) g[r] -= C[j * nx + r] * X[j * (nx + 1) + nx];
    }

    const auto obtenu = systeme(navier, *e, champs);
    // Point layout: velocity (i, k) is node i row k, pressure i is node i row d.
    const auto place = [&](int x) { return x < nv ? std::make_pair(x / d, x % d) : std::make_pair(x - nv, d); };
    std::vector<double> a(obtenu.first.size()), b(obtenu.second.size());
    for (int r = 0; r < nx; ++r) {
      const auto [i, ri] = place(r);
      b[i * bs + ri] = g[r];
      for (int c = 0; c < nx; ++c) {
        const auto [j, cj] = place(c);
        a[(i * n + j) * bs * bs + ri * bs + cj] = K[r * nx + c];
      }
    }
    compare(obtenu.first, a, 1e-12, "a_loc");
    compare(obtenu.second, b, 1e-12, "b_loc");
  }
}

// --- Face pressure term -------------------------------------------------------

struct CasFace {
  const char* nom;
  int d;
  Points x;                      // face nodes first, then the opposite vertex
  std::array<double, 3> normale; // outward, of length the face measure
  int drapeauPression;           // at every face node: 1 imposed, 2 traction only, 0 free
  int noeudImpose;               // this node's velocity component `composante` imposed too (-1: none)
  int composante;
};

const CasFace casFaces[] = {
    {"segment", 2, {{0, 0, 0}, {2, 2, 0}, {-1, 1, 0}}, {2, -2, 0}, 2, -1, 0},
    // The same face listed the other way round: the same term.
    {"segment_renverse", 2, {{2, 2, 0}, {0, 0, 0}, {-1, 1, 0}}, {2, -2, 0}, 2, -1, 0},
    {"segment_pression_imposee", 2, {{0, 0, 0}, {2, 2, 0}, {-1, 1, 0}}, {2, -2, 0}, 1, -1, 0},
    {"segment_sans_pression", 2, {{0, 0, 0}, {2, 2, 0}, {-1, 1, 0}}, {2, -2, 0}, 0, -1, 0},
    {"segment_noeud_impose", 2, {{0, 0, 0}, {2, 2, 0}, {-1, 1, 0}}, {2, -2, 0}, 1, 1, 0},
    {"triangle", 3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2, 0.3, 1}}, {0, 0, -0.5}, 2, -1, 0},
    {"triangle_renverse", 3, {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0.2, 0.3, 1}}, {0, 0, -0.5}, 2, -1, 0},
    {"triangle_noeud_impose", 3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2, 0.3, 1}}, {0, 0, -0.5}, 2, 0, 2},
};

// The conditions of a face case: pressure p at every node (with its flag),
// one velocity component imposed at one node, an optional basis.
struct ConditionsFace {
  std::vector<std::unique_ptr<CLDirichlet>> cl;
  TabCL tab;
  ConditionsFace(const CasFace& c, double p, const double* base) : tab(c.d + 1)
  {
    const int d = c.d;
    for (int i = 0; i <= d; ++i) {
      int drapeaux[4] = {0, 0, 0, 0};
      double valeurs[4] = {7.0, 7.0, 7.0, 7.0};
      drapeaux[d] = c.drapeauPression;
      valeurs[d] = p;
      if (i == c.noeudImpose) drapeaux[c.composante] = 1;
      cl.push_back(std::make_unique<CLDirichlet>(d + 1, drapeaux, valeurs, base, base != nullptr));
      *tab.donneCL(i) = cl.back().get();
    }
  }
};

// An imposed pressure p acts as the traction -p n, n outward: a face node
// gets -p n_k / (n - 1) on each free velocity component, whatever the order
// of the face's nodes, and nothing else moves. Every mini element and every
// variant agrees.
TEST(TermeDeFace, TractionDeLaPressionImposee)
{
  enregistre();
  const double p = 3.0;
  // Each element with as many fields as it reads, every field wide enough for
  // any of them (d^4 components).
  const struct {
    const char* type;
    int nbChamps;
  } elements[] = {{"StokesMini", 1},         {"StokesMiniTest", 1},   {"StokesMiniTestBulle", 1},
                  {"StokesMiniBrinkman", 3}, {"StokesMiniEST", 3},    {"StokesMiniRigide", 4},
                  {"StokesMiniRigideExtraContrainte", 5},             {"StokesMiniExtraContrainte", 3},
                  {"NavierStokesEST", 6},    {"SolveurGeneralMixte", 12}, {"ElasticiteLineaireTest", 3}};
  for (const auto& element : elements)
    for (const CasFace& c : casFaces) {
      const int d = c.d, n = d + 1;
      const std::string nom = std::string(element.type) + " " + c.nom;
      auto s = depuisBloc(element.type, d, "{ NbChampParametre= " + std::to_string(element.nbChamps) + " }");
      auto e = simplexe(d, c.x);
      Champs champs;
      const std::vector<double> uns(static_cast<std::size_t>(d * d * d * d), 1.0);
      for (int k = 0; k < element.nbChamps; ++k) champs.constant(d, uns);
      ConditionsFace conditions(c, p, nullptr);
      s->set_parametres(e.get(), element.nbChamps, champs.valeurs.data(), &conditions.tab);
      EXPECT_EQ(s->calcul_b_loc_neumann(), 0);
      for (int i = 0; i < n - 1; ++i)
        for (int k = 0; k < d; ++k) {
          const bool libre = !(i == c.noeudImpose && k == c.composante);
          const double attendu = c.drapeauPression && libre ? -p * c.normale[k] / (n - 1) : 0.0;
          EXPECT_NEAR(second(*s, i, k), attendu, 1e-14) << nom << " noeud " << i << " composante " << k;
        }
      for (int r = 0; r <= d; ++r) EXPECT_EQ(second(*s, n - 1, r), 0.0) << nom;
      for (int i = 0; i < n; ++i) EXPECT_EQ(second(*s, i, d), 0.0) << nom;
      for (long k = 0; k < s->tailleA(); ++k) ASSERT_EQ(s->donneA_loc()[k], 0.0) << nom;
    }
}

// StokesMiniTest takes a node's local basis: the normal in local axes, the
// flags read there, the block back in global axes. Without an imposed
// component the basis changes nothing; imposing the local normal component
// leaves no term at that node.
TEST(TermeDeFace, BaseLocale)
{
  enregistre();
  const double p = 3.0;
  // 2D rotation: local axis 0 along the outward normal (1, -1)/sqrt 2.
  const double r = 1.0 / std::sqrt(2.0);
  const double base[9] = {r, -r, 0, r, r, 0, 0, 0, 1};
  for (int impose : {0, 1}) {
    CasFace c = casFaces[0];
    c.drapeauPression = 2;
    c.noeudImpose = impose ? 0 : -1;
    c.composante = 0;
    auto s = depuisBloc("StokesMiniTest", 2, "{ NbChampParametre= 1 }");
    auto e = simplexe(2, c.x);
    Champs champs;
    champs.constant(2, {1.0});
    ConditionsFace conditions(c, p, base);
    s->set_parametres(e.get(), 1, champs.valeurs.data(), &conditions.tab);
    s->calcul_b_loc_neumann();
    for (int i = 0; i < 2; ++i)
      for (int k = 0; k < 2; ++k) {
        const double attendu = impose && i == 0 ? 0.0 : -p * c.normale[k] / 2;
        EXPECT_NEAR(second(*s, i, k), attendu, 1e-14) << "impose " << impose << " noeud " << i << " composante " << k;
      }
    // A local tangential component imposed: the normal term stays whole.
    if (impose) {
      *conditions.cl[0]->set_est_cl(0) = 0;
      *conditions.cl[0]->set_est_cl(1) = 1;
      s->set_parametres(e.get(), 1, champs.valeurs.data(), &conditions.tab);
      s->calcul_b_loc_neumann();
      for (int k = 0; k < 2; ++k) EXPECT_NEAR(second(*s, 0, k), -p * c.normale[k] / 2, 1e-14) << k;
    }
  }
}

// The registry gives each class by name, with its name.
TEST(StokesMiniTestBlocs, Enregistrement)
{
  enregistre();
  for (const char* nom : {"StokesMiniTest", "StokesMiniTestBulle", "StokesMiniTestNavier"}) {
    std::unique_ptr<SolveurLocal> s(SolveurLocal::creeSolveurLocalParNom(nom));
    ASSERT_NE(s, nullptr) << nom;
    EXPECT_EQ(s->donneNom(), nom);
    std::unique_ptr<SolveurLocal> c(s->Clone());
    EXPECT_EQ(c->donneNom(), nom);
  }
}

}  // namespace
