// The Navier-Stokes elements on StokesMiniTest: the Newton matrix against
// finite differences of the element residual, the reductions to Stokes and
// to the incompressible element, each added term against hand values (mass,
// tensor, compressibility, extra stress with each class's sign, the
// rewritten loads), the symmetric mark and method codes, a P0 density, and
// the force of fewer nodes than the element.
#include "ElementsStokesEssai.h"

#include "enregistrement/Enregistrement.h"
#include "solveurs/NavierStokesTest.h"
#include "solveurs/StokesMiniTest.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace essai;

namespace {

void enregistre()
{
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  enregistreExemplaires();
}

// Against hand integrals of the load rule: the tetrahedron's degree-2 rule
// carries ten digits.
double toleranceRegle(int d) { return d == 2 ? 1e-13 : 1e-8; }

enum class Genre { test, miniCompressible, testCompressible, extraContrainte };

const char* nomGenre(Genre g)
{
  switch (g) {
    case Genre::test: return "NavierStokesTest";
    case Genre::miniCompressible: return "NavierStokesMiniCompressible";
    case Genre::testCompressible: return "NavierStokesTestCompressible";
    case Genre::extraContrainte: return "NavierStokesExtraContrainte";
  }
  return "";
}

// The data of one element, vertex by vertex (d components per vertex for
// vectors, d x d row-major for the tensor).
struct Etat {
  int d = 2;
  std::vector<double> eta, etaBulle, f, u0, uEtoile, rho, p0, chi, s, T;
  double dt = 0.0;
  bool densiteP0 = false;  // rho as one element value (its vertex 0 value)
};

Etat etatAleatoire(int d, unsigned graine)
{
  std::mt19937 g(graine);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const int n = d + 1;
  auto tire = [&](int nb, double base, double ampleur) {
    std::vector<double> v(static_cast<std::size_t>(nb));
    for (double& x : v) x = base + ampleur * u(g);
    return v;
  };
  Etat e;
  e.d = d;
  e.eta = tire(n, 1.5, 0.5);
  e.etaBulle = tire(n, 2.0, 0.5);
  e.f = tire(n * d, 0.0, 2.0);
  e.u0 = tire(n * d, 0.0, 1.0);
  e.uEtoile = tire(n * d, 0.0, 1.0);
  e.rho = std::vector<double>(static_cast<std::size_t>(n), 1.7);
  e.p0 = tire(n, 0.0, 1.0);
  e.chi = tire(n, 0.8, 0.3);
  e.s = tire(n, 0.0, 1.0);
  e.T = tire(n * d * d, 0.0, 1.0);
  e.dt = 0.25;
  return e;
}

void ajouteP0(Champs& c, double v)
{
  c.porteurs.emplace_back(creeSimplexChamp(0, 1, 1));
  c.porteurs.back()->getValeursNoeud(0)[0] = v;
  c.valeurs.push_back(c.porteurs.back().get());
}

// Field k of a vertex table of nb components per vertex.
void ajouteTable(Champs& c, int d, int nb, const std::vector<double>& v)
{
  c.ajoute(d, nb, [&v, nb](int j, int k) { return v[static_cast<std::size_t>(j * nb + k)]; });
}

// The parameter fields of a class in its order; `m` fields, the tensor of
// NavierStokesTest and NavierStokesExtraContrainte as field 6 when m > 6
// (an eighth field repeats the viscosity).
Champs champs(Genre genre, int m, bool bulle, const Etat& e)
{
  const int d = e.d;
  Champs c;
  ajouteTable(c, d, 1, e.eta);
  ajouteTable(c, d, d, e.f);
  if (genre == Genre::testCompressible && bulle) ajouteTable(c, d, 1, e.etaBulle);
  ajouteTable(c, d, d, e.uEtoile);
  ajouteTable(c, d, d, e.u0);
  if (e.densiteP0)
    ajouteP0(c, e.rho[0]);
  else
    ajouteTable(c, d, 1, e.rho);
  ajouteP0(c, e.dt);
  if (genre == Genre::miniCompressible || genre == Genre::testCompressible) {
    ajouteTable(c, d, 1, e.p0);
    ajouteTable(c, d, 1, e.chi);
    ajouteTable(c, d, 1, e.s);
    if (genre == Genre::testCompressible) ajouteTable(c, d, d * d, e.T);
  } else {
    if (m > 6) ajouteTable(c, d, d * d, e.T);
    while (c.nombre() < m) ajouteTable(c, d, 1, e.eta);
  }
  return c;
}

std::string cles(int m, int newton, int bulle)
{
  std::string s = "{ NbChampParametre= " + std::to_string(m) + " }";
  if (newton >= 0) s += " { Newton= " + std::to_string(newton) + " }";
  if (bulle >= 0) s += " { LaViscositeBulle= " + std::to_string(bulle) + " }";
  return s;
}

// Element vectors in the point layout: node i, rows 0..d-1 velocity, row d
// pressure.
std::vector<double> produit(const std::vector<double>& a, int n, int bs, const std::vector<double>& x)
{
  std::vector<double> y(static_cast<std::size_t>(n * bs), 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int r = 0; r < bs; ++r)
        for (int c = 0; c < bs; ++c) y[i * bs + r] += a[(i * n + j) * bs * bs + r * bs + c] * x[j * bs + c];
  return y;
}

// The velocity part of an element vector, d per vertex.
std::vector<double> vitesse(const std::vector<double>& x, int d)
{
  std::vector<double> u;
  for (int i = 0; i <= d; ++i)
    for (int k = 0; k < d; ++k) u.push_back(x[static_cast<std::size_t>(i * (d + 1) + k)]);
  return u;
}

double normeMax(const std::vector<double>& v)
{
  double m = 0.0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

std::vector<double> difference(const std::vector<double>& a, const std::vector<double>& b)
{
  std::vector<double> r(a.size());
  for (std::size_t k = 0; k < a.size(); ++k) r[k] = a[k] - b[k];
  return r;
}

// Entries of velocity rows (or pressure rows) of an element vector.
std::vector<double> lignes(const std::vector<double>& b, int d, bool pression)
{
  std::vector<double> r;
  for (std::size_t k = 0; k < b.size(); ++k)
    if ((static_cast<int>(k % (d + 1)) == d) == pression) r.push_back(b[k]);
  return r;
}

// --- Newton consistency ------------------------------------------------------

struct CasNewton {
  const char* nom;
  Genre genre;
  int d;
  int m;
  int newton;
  int bulle;  // "LaViscositeBulle", -1 absent
  bool densiteP0;
};

void PrintTo(const CasNewton& c, std::ostream* flux) { *flux << c.nom; }

class CoherenceNewton : public ::testing::TestWithParam<CasNewton> {
protected:
  void SetUp() override { enregistre(); }
};

// F(U) = A(U) U - b(U), the element residual at the state U whose velocity is
// also the iterate. With Newton, A(U) is F's Jacobian: F is quadratic in U,
// so the central difference equals A(U) V up to rounding. The explicit form
// does not depend on the iterate at all.
TEST_P(CoherenceNewton, MatriceEgaleDifferenceFinieDuResidu)
{
  const CasNewton& c = GetParam();
  const int d = c.d, n = d + 1, bs = d + 1;
  auto e = simplexe(d, sommets(d));
  auto s = depuisBloc(nomGenre(c.genre), d, cles(c.m, c.newton, c.bulle));
  std::mt19937 g(7u + static_cast<unsigned>(d));
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int essai = 0; essai < 3; ++essai) {
    Etat etat = etatAleatoire(d, 100u * static_cast<unsigned>(essai) + static_cast<unsigned>(d));
    etat.densiteP0 = c.densiteP0;
    std::vector<double> U(static_cast<std::size_t>(n * bs)), V(U.size());
    for (double& x : U) x = 2.0 * u(g);
    for (double& x : V) x = u(g);
    const auto residu = [&](const std::vector<double>& x) {
      etat.uEtoile = vitesse(x, d);
      Champs ch = champs(c.genre, c.m, c.bulle == 1, etat);
      const auto sys = systeme(*s, *e, ch);
      return difference(produit(sys.first, n, bs, x), sys.second);
    };
    const auto matrice = [&](const std::vector<double>& x) {
      etat.uEtoile = vitesse(x, d);
      Champs ch = champs(c.genre, c.m, c.bulle == 1, etat);
      return systeme(*s, *e, ch).first;
    };
    const std::vector<double> AU = matrice(U), A0 = matrice(std::vector<double>(U.size(), 0.0));
    const std::vector<double> JV = produit(AU, n, bs, V);
    const double h = 1e-2;
    std::vector<double> Up(U), Um(U);
    for (std::size_t k = 0; k < U.size(); ++k) {
      Up[k] += h * V[k];
      Um[k] -= h * V[k];
    }
    const auto Fp = residu(Up), Fm = residu(Um);
    std::vector<double> dF(Fp.size());
    for (std::size_t k = 0; k < dF.size(); ++k) dF[k] = (Fp[k] - Fm[k]) / (2.0 * h);
    compare(JV, dF, 1e-11, std::string(c.nom) + " essai " + std::to_string(essai));
    // The iterate changes the matrix with Newton only.
    const double ecart = normeMax(difference(AU, A0));
    if (c.newton)
      EXPECT_GT(ecart, 1e-2 * normeMax(AU)) << c.nom;
    else
      EXPECT_EQ(ecart, 0.0) << c.nom;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, CoherenceNewton,
    ::testing::Values(CasNewton{"test_triangle", Genre::test, 2, 6, 1, -1, false},
                      CasNewton{"test_tetraedre", Genre::test, 3, 6, 1, -1, false},
                      CasNewton{"test_tenseur_tetraedre", Genre::test, 3, 7, 1, -1, true},
                      CasNewton{"test_explicite_triangle", Genre::test, 2, 7, 0, -1, false},
                      CasNewton{"mini_compressible_triangle", Genre::miniCompressible, 2, 9, -1, -1, false},
                      CasNewton{"mini_compressible_tetraedre", Genre::miniCompressible, 3, 9, -1, -1, true},
                      CasNewton{"test_compressible_triangle", Genre::testCompressible, 2, 10, 1, 0, false},
                      CasNewton{"test_compressible_bulle_tetraedre", Genre::testCompressible, 3, 11, 1, 1, false},
                      CasNewton{"extra_contrainte_triangle", Genre::extraContrainte, 2, 7, 1, -1, false},
                      CasNewton{"extra_contrainte_tetraedre", Genre::extraContrainte, 3, 7, 1, -1, true}),
    [](const ::testing::TestParamInfo<CasNewton>& i) { return std::string(i.param.nom); });

// --- Reductions ------------------------------------------------------------------

struct CasReduction {
  const char* nom;
  Genre genre;
  int d;
  int m;
  int newton;
};

void PrintTo(const CasReduction& c, std::ostream* flux) { *flux << c.nom; }

class ReductionAStokes : public ::testing::TestWithParam<CasReduction> {
protected:
  void SetUp() override { enregistre(); }
};

// dt = 0, velocities at rest, density 1: the element of StokesMiniTest with
// the same viscosity and force, whatever the compressibility, the previous
// pressure and the tensor of NavierStokesExtraContrainte when they are zero.
TEST_P(ReductionAStokes, EgaleStokesMiniTest)
{
  const CasReduction& c = GetParam();
  const int d = c.d;
  auto e = simplexe(d, sommets(d));
  Etat etat = etatAleatoire(d, 3u);
  etat.dt = 0.0;
  std::fill(etat.u0.begin(), etat.u0.end(), 0.0);
  std::fill(etat.uEtoile.begin(), etat.uEtoile.end(), 0.0);
  std::fill(etat.rho.begin(), etat.rho.end(), 1.0);
  std::fill(etat.chi.begin(), etat.chi.end(), 0.0);
  std::fill(etat.s.begin(), etat.s.end(), 0.0);
  std::fill(etat.T.begin(), etat.T.end(), 0.0);
  auto s = depuisBloc(nomGenre(c.genre), d, cles(c.m, c.newton, -1));
  Champs ch = champs(c.genre, c.m, false, etat);
  StokesMiniTest reference(d, d + 1, 2, 1);
  const auto attendu = systeme(reference, *e, ch);
  const auto obtenu = systeme(*s, *e, ch);
  compare(obtenu.first, attendu.first, 1e-14, std::string(c.nom) + " a_loc");
  compare(obtenu.second, attendu.second, 1e-14, std::string(c.nom) + " b_loc");
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ReductionAStokes,
    ::testing::Values(CasReduction{"explicite_triangle", Genre::test, 2, 6, 0},
                      CasReduction{"newton_tetraedre", Genre::test, 3, 6, 1},
                      CasReduction{"extra_contrainte_nulle_triangle", Genre::extraContrainte, 2, 7, 1},
                      CasReduction{"mini_compressible_tetraedre", Genre::miniCompressible, 3, 9, 1}),
    [](const ::testing::TestParamInfo<CasReduction>& i) { return std::string(i.param.nom); });

// Zero compressibility and source: NavierStokesMiniCompressible is
// NavierStokesTest with Newton; NavierStokesTestCompressible (without extra
// stress) adds -(2/3) |K| eta dN_i/dx_l dN_j/dx_k at row (j, k), column
// (i, l), and nothing else, the bubble viscosity field being the viscosity.
// Random states, with convection and time derivative.
TEST(NavierStokesCompressible, SansCompressibiliteEgaleIncompressible)
{
  enregistre();
  for (int d : {2, 3}) {
    SCOPED_TRACE(d == 2 ? "triangle" : "tetraedre");
    const int n = d + 1, bs = d + 1;
    auto e = simplexe(d, sommets(d));
    Etat etat = etatAleatoire(d, 11u);
    std::fill(etat.chi.begin(), etat.chi.end(), 0.0);
    std::fill(etat.s.begin(), etat.s.end(), 0.0);
    std::fill(etat.T.begin(), etat.T.end(), 0.0);
    etat.etaBulle = etat.eta;
    NavierStokesTest incompressible(d, n, 6, 1);
    Champs ch = champs(Genre::test, 6, false, etat);
    const auto attendu = systeme(incompressible, *e, ch);

    auto mini = depuisBloc("NavierStokesMiniCompressible", d, cles(9, -1, -1));
    Champs chMini = champs(Genre::miniCompressible, 9, false, etat);
    const auto obtenuMini = systeme(*mini, *e, chMini);
    compare(obtenuMini.first, attendu.first, 1e-14, "mini a_loc");
    compare(obtenuMini.second, attendu.second, 1e-14, "mini b_loc");

    const Geometrie geo = geometrie(d, sommets(d));
    double eta = 0.0;
    for (double v : etat.eta) eta += v / n;
    std::vector<double> divergence = attendu.first;
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < d; ++k)
        for (int i = 0; i < n; ++i)
          for (int l = 0; l < d; ++l)
            divergence[(j * n + i) * bs * bs + k * bs + l] -= 2.0 / 3.0 * geo.mesure * eta * geo.grad[i][l] * geo.grad[j][k];
    for (int bulle : {0, 1}) {
      auto test = depuisBloc("NavierStokesTestCompressible", d, cles(10 + bulle, 1, bulle));
      Champs chTest = champs(Genre::testCompressible, 10 + bulle, bulle == 1, etat);
      const auto obtenu = systeme(*test, *e, chTest);
      compare(obtenu.first, divergence, 1e-13, "test compressible a_loc, bulle " + std::to_string(bulle));
      compare(obtenu.second, attendu.second, 1e-13, "test compressible b_loc, bulle " + std::to_string(bulle));
    }
  }
}

// --- Added terms by hand -------------------------------------------------------

// Constant chi, p0 and s: the pressure block loses |K| iota chi times the P1
// mass |K| (1 + delta_ij) / (n (n + 1)); the pressure rows lose |K| iota chi
// p0 / n and move by |K| s / n, away from the source in
// NavierStokesMiniCompressible and towards it in NavierStokesTestCompressible.
TEST(NavierStokesCompressible, CompressibiliteEtSourceALaMain)
{
  enregistre();
  const double chi = 0.6, p0 = 1.5, s = 2.5;
  const struct {
    Genre genre;
    int m;
    double signeSource;
  } cas[] = {{Genre::miniCompressible, 9, -1.0}, {Genre::testCompressible, 10, 1.0}};
  for (int d : {2, 3})
    for (const auto& c : cas) {
      SCOPED_TRACE(std::string(nomGenre(c.genre)) + (d == 2 ? " triangle" : " tetraedre"));
      const int n = d + 1, bs = d + 1;
      auto e = simplexe(d, sommets(d));
      Etat sans = etatAleatoire(d, 5u);
      std::fill(sans.chi.begin(), sans.chi.end(), 0.0);
      std::fill(sans.s.begin(), sans.s.end(), 0.0);
      std::fill(sans.p0.begin(), sans.p0.end(), p0);
      Etat avec = sans;
      std::fill(avec.chi.begin(), avec.chi.end(), chi);
      std::fill(avec.s.begin(), avec.s.end(), s);
      auto solveur = depuisBloc(nomGenre(c.genre), d, cles(c.m, 1, -1));
      Champs chSans = champs(c.genre, c.m, false, sans), chAvec = champs(c.genre, c.m, false, avec);
      const auto a = systeme(*solveur, *e, chSans), b = systeme(*solveur, *e, chAvec);
      const double K = geometrie(d, sommets(d)).mesure, iota = 1.0 / sans.dt;
      std::vector<double> A = a.first, B = a.second;
      for (int i = 0; i < n; ++i) {
        B[i * bs + d] += -K * iota * chi * p0 / n + c.signeSource * K * s / n;
        for (int j = 0; j < n; ++j) A[(i * n + j) * bs * bs + d * bs + d] -= K * iota * chi * (i == j ? 2.0 : 1.0) / (n * (n + 1));
      }
      compare(b.first, A, toleranceRegle(d), "a_loc");
      compare(b.second, B, toleranceRegle(d), "b_loc");
    }
}

// A constant, non-symmetric extra stress T moves the velocity rows by
// -|K| sum_k dN_i/dx_k T_jk in NavierStokesTestCompressible and by the
// opposite in NavierStokesExtraContrainte (seven fields against six);
// nothing else moves.
TEST(NavierStokesExtraContrainte, SigneDeChaqueClasse)
{
  enregistre();
  const double T[9] = {0.3, -1.2, 0.7, 2.0, 0.5, -0.4, 1.1, 0.9, -0.6};
  for (int d : {2, 3}) {
    const int n = d + 1, bs = d + 1;
    auto e = simplexe(d, sommets(d));
    const Geometrie geo = geometrie(d, sommets(d));
    Etat sans = etatAleatoire(d, 9u);
    std::fill(sans.T.begin(), sans.T.end(), 0.0);
    Etat avec = sans;
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < d * d; ++k) avec.T[static_cast<std::size_t>(i * d * d + k)] = T[(k / d) * 3 + k % d];
    const struct {
      Genre genre;
      int mSans, mAvec;
      double signe;
    } cas[] = {{Genre::testCompressible, 10, 10, -1.0}, {Genre::extraContrainte, 6, 7, 1.0}};
    for (const auto& c : cas) {
      SCOPED_TRACE(std::string(nomGenre(c.genre)) + (d == 2 ? " triangle" : " tetraedre"));
      auto solveur = depuisBloc(nomGenre(c.genre), d, cles(c.mSans, 1, -1));
      Champs chSans = champs(c.genre, c.mSans, false, sans), chAvec = champs(c.genre, c.mAvec, false, avec);
      const auto a = systeme(*solveur, *e, chSans), b = systeme(*solveur, *e, chAvec);
      std::vector<double> B = a.second;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < d; ++j) {
          double s = 0.0;
          for (int k = 0; k < d; ++k) s += geo.grad[i][k] * T[j * 3 + k];
          B[i * bs + j] += c.signe * geo.mesure * s;
        }
      compare(b.first, a.first, 0.0, "a_loc");
      compare(b.second, B, 1e-13, "b_loc");
    }
  }
}

// NavierStokesTest's tensor term comes with exactly seven fields: |K| T_kl
// times the P1 mass on every velocity pair, weighted by neither the density
// nor 1/dt; six or eight fields leave the element as it is.
TEST(NavierStokesTest, TenseurAvecSeptChampsSeulement)
{
  enregistre();
  for (int d : {2, 3}) {
    SCOPED_TRACE(d == 2 ? "triangle" : "tetraedre");
    const int n = d + 1, bs = d + 1;
    auto e = simplexe(d, sommets(d));
    Etat etat = etatAleatoire(d, 13u);
    std::fill(etat.rho.begin(), etat.rho.end(), 3.0);
    etat.dt = 0.5;
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < d * d; ++k) etat.T[static_cast<std::size_t>(i * d * d + k)] = 0.5 + k;
    std::vector<std::pair<std::vector<double>, std::vector<double>>> r;
    for (int m : {6, 7, 8}) {
      NavierStokesTest s(d, n, m, 0);
      Champs ch = champs(Genre::test, m, false, etat);
      r.push_back(systeme(s, *e, ch));
    }
    const double K = geometrie(d, sommets(d)).mesure;
    std::vector<double> A = r[0].first;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < d; ++k)
          for (int l = 0; l < d; ++l)
            A[(i * n + j) * bs * bs + k * bs + l] += K * (0.5 + k * d + l) * (i == j ? 2.0 : 1.0) / (n * (n + 1));
    compare(r[1].first, A, toleranceRegle(d), "sept champs");
    compare(r[2].first, r[0].first, 0.0, "huit champs");
    compare(r[1].second, r[0].second, 0.0, "second membre, sept champs");
  }
}

// Exposes the bubble block, which the condensation leaves in place.
template <class S>
struct AvecBulle : S {
  using S::S;
  std::vector<double> blocAbb() const { return {this->Abb.donnees(), this->Abb.donnees() + this->Abb.taille()}; }
};

// The time derivative: A11 gains |K| iota rho times the P1 mass (rho
// constant) on each component; Abb gains |K| iota times the mean vertex
// density, for a P1 density that varies and for a P0 one.
TEST(NavierStokesTest, MasseALaMain)
{
  enregistre();
  for (int d : {2, 3})
    for (bool p0 : {false, true}) {
      SCOPED_TRACE(std::string(d == 2 ? "triangle" : "tetraedre") + (p0 ? " densite P0" : " densite P1"));
      const int n = d + 1, bs = d + 1;
      auto e = simplexe(d, sommets(d));
      Etat etat = etatAleatoire(d, 17u);
      etat.densiteP0 = p0;
      for (int i = 0; i < n; ++i) etat.rho[static_cast<std::size_t>(i)] = 1.0 + 0.5 * i;
      Etat stationnaire = etat;
      stationnaire.dt = 0.0;
      AvecBulle<NavierStokesTest> s(d, n, 6, 0);
      Champs ch0 = champs(Genre::test, 6, false, stationnaire), ch = champs(Genre::test, 6, false, etat);
      const auto a0 = systeme(s, *e, ch0);
      const auto abb0 = s.blocAbb();
      const auto a = systeme(s, *e, ch);
      const auto abb = s.blocAbb();
      const double K = geometrie(d, sommets(d)).mesure, iota = 1.0 / etat.dt;
      double moyenne = 0.0;
      for (int i = 0; i < n; ++i) moyenne += (p0 ? etat.rho[0] : etat.rho[static_cast<std::size_t>(i)]) / n;
      std::vector<double> Abb = abb0;
      for (int k = 0; k < d; ++k) Abb[static_cast<std::size_t>(k * d + k)] += K * iota * moyenne;
      compare(abb, Abb, 1e-14, "Abb");
      if (!p0) continue;
      // A11 with a constant density.
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          for (int k = 0; k < d; ++k)
            for (int l = 0; l < d; ++l) {
              const std::size_t x = static_cast<std::size_t>((i * n + j) * bs * bs + k * bs + l);
              const double masse = k == l ? K * iota * etat.rho[0] * (i == j ? 2.0 : 1.0) / (n * (n + 1)) : 0.0;
              ASSERT_NEAR(a.first[x], a0.first[x] + masse, toleranceRegle(d)) << i << " " << j << " " << k << " " << l;
            }
    }
}

// A P0 density is the uniform P1 density of its value, in both forms.
TEST(NavierStokesTest, DensiteP0)
{
  enregistre();
  for (int d : {2, 3})
    for (int newton : {0, 1}) {
      SCOPED_TRACE(std::string(d == 2 ? "triangle" : "tetraedre") + " Newton " + std::to_string(newton));
      auto e = simplexe(d, sommets(d));
      Etat etat = etatAleatoire(d, 19u);
      NavierStokesTest s(d, d + 1, 6, newton);
      Champs p1 = champs(Genre::test, 6, false, etat);
      const auto attendu = systeme(s, *e, p1);
      etat.densiteP0 = true;
      Champs p0 = champs(Genre::test, 6, false, etat);
      const auto obtenu = systeme(s, *e, p0);
      compare(obtenu.first, attendu.first, 1e-14, "a_loc");
      compare(obtenu.second, attendu.second, 1e-14, "b_loc");
    }
}

// The loads node by node, with a density that varies: B1 integrates
// rho f + rho iota u0 - rho C (explicit) or + rho C (Newton), C_i the
// convection (w.grad)w at vertex i, w = u0 or u*; Bb integrates rho f - rho C
// (explicit) or rho f. StokesMiniTest given those loads as its force is the
// oracle: its velocity rows are B1 alone, and with dt = 0 (the same bubble
// block) its pressure rows carry Bb alone.
TEST(NavierStokesTest, ChargesReecritesALaMain)
{
  enregistre();
  for (int d : {2, 3})
    for (int newton : {0, 1})
      for (double dt : {0.0, 0.25}) {
        SCOPED_TRACE(std::string(d == 2 ? "triangle" : "tetraedre") + " Newton " + std::to_string(newton) + " dt " +
                     std::to_string(dt));
        const int n = d + 1;
        auto e = simplexe(d, sommets(d));
        const Geometrie geo = geometrie(d, sommets(d));
        Etat etat = etatAleatoire(d, 23u);
        etat.dt = dt;
        for (int i = 0; i < n; ++i) etat.rho[static_cast<std::size_t>(i)] = 1.0 + 0.4 * i;
        const std::vector<double>& w = newton ? etat.uEtoile : etat.u0;
        std::vector<double> B1(static_cast<std::size_t>(n * d)), Bb(B1.size());
        for (int i = 0; i < n; ++i)
          for (int l = 0; l < d; ++l) {
            double C = 0.0;
            for (int k = 0; k < d; ++k) {
              double G = 0.0;
              for (int j = 0; j < n; ++j) G += w[static_cast<std::size_t>(j * d + l)] * geo.grad[j][k];
              C += G * w[static_cast<std::size_t>(i * d + k)];
            }
            const std::size_t x = static_cast<std::size_t>(i * d + l);
            const double rho = etat.rho[static_cast<std::size_t>(i)];
            const double inertie = dt == 0.0 ? 0.0 : rho / dt * etat.u0[x];
            B1[x] = rho * etat.f[x] + inertie + (newton ? rho * C : -rho * C);
            Bb[x] = rho * etat.f[x] - (newton ? 0.0 : rho * C);
          }
        NavierStokesTest s(d, n, 6, newton);
        Champs ch = champs(Genre::test, 6, false, etat);
        const auto obtenu = systeme(s, *e, ch);
        StokesMiniTest reference(d, n, 2, 1);
        Champs refB1, refBb;
        ajouteTable(refB1, d, 1, etat.eta);
        ajouteTable(refB1, d, d, B1);
        ajouteTable(refBb, d, 1, etat.eta);
        ajouteTable(refBb, d, d, Bb);
        const auto attenduB1 = systeme(reference, *e, refB1).second;
        compare(lignes(obtenu.second, d, false), lignes(attenduB1, d, false), 1e-13, "B1");
        if (dt != 0.0) continue;
        const auto attenduBb = systeme(reference, *e, refBb).second;
        compare(lignes(obtenu.second, d, true), lignes(attenduBb, d, true), 1e-13, "Bb");
      }
}

// --- Codes, symmetry, names ----------------------------------------------------

struct CasCodes {
  Genre genre;
  int m;
  int newton;  // -1: the key is absent
  int newtonAttendu;
};

// Explicit: symmetric mark and method 9; Newton: 0 and 4. The key's default
// is 1 for NavierStokesMiniCompressible only; Clone gives the explicit form.
// The explicit element with a symmetric tensor is a symmetric matrix, the
// Newton one is not.
TEST(NavierStokesTest, MarqueSymetriqueEtCodes)
{
  enregistre();
  const CasCodes cas[] = {{Genre::test, 6, -1, 0},           {Genre::test, 7, 1, 1},
                          {Genre::miniCompressible, 9, -1, 1}, {Genre::miniCompressible, 9, 0, 0},
                          {Genre::testCompressible, 10, -1, 0}, {Genre::testCompressible, 10, 1, 1},
                          {Genre::extraContrainte, 6, -1, 0},   {Genre::extraContrainte, 7, 2, 1}};
  for (int d : {2, 3})
    for (const CasCodes& c : cas) {
      const std::string nom = std::string(nomGenre(c.genre)) + " Newton " + std::to_string(c.newton);
      auto s = depuisBloc(nomGenre(c.genre), d, cles(c.m, c.newton, -1));
      EXPECT_EQ(s->donneNom(), nomGenre(c.genre));
      EXPECT_EQ(s->estSymetrique(), c.newtonAttendu ? 0 : 1) << nom;
      EXPECT_EQ(s->getResolution(), c.newtonAttendu ? 4 : 9) << nom;
      EXPECT_EQ(s->getPreconditionneur(), -1) << nom;
      std::unique_ptr<SolveurLocal> clone(s->Clone());
      auto* base = dynamic_cast<NavierStokesTestBase*>(clone.get());
      ASSERT_NE(base, nullptr) << nom;
      EXPECT_EQ(base->donneNewton(), 0) << nom;
      EXPECT_EQ(clone->donneNom(), nomGenre(c.genre)) << nom;

      Etat etat = etatAleatoire(d, 29u);
      const int n = d + 1, bs = d + 1;
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < d; ++k)
          for (int l = 0; l < k; ++l)
            etat.T[static_cast<std::size_t>(i * d * d + k * d + l)] = etat.T[static_cast<std::size_t>(i * d * d + l * d + k)];
      auto e = simplexe(d, sommets(d));
      Champs ch = champs(c.genre, c.m, false, etat);
      const auto a = systeme(*s, *e, ch).first;
      double asymetrie = 0.0;
      for (int i = 0; i < n * bs; ++i)
        for (int j = 0; j < n * bs; ++j) {
          const auto x = [&](int r, int cc) { return a[((r / bs) * n + cc / bs) * bs * bs + (r % bs) * bs + cc % bs]; };
          asymetrie = std::max(asymetrie, std::fabs(x(i, j) - x(j, i)));
        }
      if (c.newtonAttendu)
        EXPECT_GT(asymetrie, 1e-3) << nom;
      else
        EXPECT_LT(asymetrie, 1e-13) << nom;
    }
}

// --- A force of one node --------------------------------------------------------

// A force given as one element value while the iterate has a value per
// vertex: the master names the class once per element and the element is
// computed, its loads from node 0. The bubble load of the other vertices is
// cleared: a solver that computed an element with a P1 force before gives
// the same system as a new one.
TEST(NavierStokesTest, ForceDUnNoeud)
{
  enregistre();
  const struct {
    Genre genre;
    int m;
    const char* nomMessage;
  } cas[] = {{Genre::test, 6, "NavierStokesTest"},
             {Genre::miniCompressible, 9, "NavierStokesTest"},
             {Genre::testCompressible, 10, "NavierStokesTestCompressible"},
             {Genre::extraContrainte, 6, "NavierStokesExtraContrainte"}};
  for (int d : {2, 3})
    for (const auto& c : cas) {
      const std::string nom = std::string(nomGenre(c.genre)) + (d == 2 ? " triangle" : " tetraedre");
      auto e = simplexe(d, sommets(d));
      Etat etat = etatAleatoire(d, 31u);
      Champs p1 = champs(c.genre, c.m, false, etat);
      Champs p0 = champs(c.genre, c.m, false, etat);
      p0.porteurs[1].reset(creeSimplexChamp(0, d, 1));
      for (int k = 0; k < d; ++k) p0.porteurs[1]->getValeursNoeud(0)[k] = 1.0 + k;
      p0.valeurs[1] = p0.porteurs[1].get();

      auto neuf = depuisBloc(nomGenre(c.genre), d, cles(c.m, 0, -1));
      ::testing::internal::CaptureStdout();
      const auto attendu = systeme(*neuf, *e, p0);
      const std::string sortie = ::testing::internal::GetCapturedStdout();
      EXPECT_EQ(sortie, std::string("Erreur dans le degre d'interpolation des champs parametres de ") + c.nomMessage +
                            "!!!\n")
          << nom;

      auto reutilise = depuisBloc(nomGenre(c.genre), d, cles(c.m, 0, -1));
      ::testing::internal::CaptureStdout();
      systeme(*reutilise, *e, p1);
      const std::string silence = ::testing::internal::GetCapturedStdout();
      EXPECT_EQ(silence, "") << nom;
      ::testing::internal::CaptureStdout();
      const auto obtenu = systeme(*reutilise, *e, p0);
      ::testing::internal::GetCapturedStdout();
      compare(obtenu.first, attendu.first, 0.0, nom + " a_loc");
      compare(obtenu.second, attendu.second, 0.0, nom + " b_loc");
    }
}

}  // namespace
