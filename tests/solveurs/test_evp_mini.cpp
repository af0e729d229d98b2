// The elasto-visco-plastic mini element on one tetrahedron: the symmetry and
// rigid-body modes of its velocity block in every state, the elastic branch
// and the plastic return with a linear test law, the mixture of the laws,
// air, a zero time step, the element factor, the hydrostatic balance of the
// condensed bubble, the scalar Newton's dead end and the refused data.
#include "UnElementEssai.h"

#include "enregistrement/Enregistrement.h"
#include "materiaux/LoiRheologique.h"
#include "solveurs/mecanique/SolveurEVPMini.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace unelement;

namespace {

// sigma = s0 + h eps + k rate; d sigma / d rate = k + pas h.
class LoiEssai : public LoiRheologique {
public:
  LoiEssai(double s0_, double h_, double k_, double E_, double nu_) : s0(s0_), h(h_), k(k_), E(E_), nu(nu_) {}
  void contrainte(double, double vitesse, double deformation, double& sigma, double& dsigma) override
  {
    sigma = s0 + h * deformation + k * vitesse;
    dsigma = k + pas * h;
  }
  void donneElasticite(double, double& mu, double& lambda, double& E_, double& nu_) override
  {
    mu = E / (2 * (1 + nu));
    lambda = E * nu / ((1 + nu) * (1 - 2 * nu));
    E_ = E;
    nu_ = nu;
  }
  double s0, h, k, E, nu, pas = 0.0;
};

// The data of one element; every position of the solver's list.
struct Donnees {
  double A[9] = {0.3, 0.1, -0.2, 0.05, -0.1, 0.15, 0.2, -0.05, 0.4};  // v(x) = A x
  double An[9] = {};                                                  // v_n(x) = An x
  double gradP[3] = {0, 0, 0};
  double p0 = 1.0;
  double sigmaDebut[9] = {};
  double T = 1000, Ts = 500, dt = 0.1;
  double rho = 2.0, g[3] = {0, 0, -9.81};
  double adim = 1.0;
  double K = 3.0, m = 0.3, kN = 0.1, e0 = 0.01, beta = 1.0;
  std::vector<double> fractions = {1.0};
  double phi = 1.0, muAir = 0.5, D = 0.0, omega = 0.0, chi = 0.01, epsDebut = 0.0;
};

const Sommets& tetra()
{
  static const Sommets x = quelconque(3);
  return x;
}

Valeurs valeurs(const Donnees& c)
{
  const Sommets& x = tetra();
  const auto lineaire = [&](const double* M) {
    return [&x, M](int j, int k) {
      double s = 0;
      for (int l = 0; l < 3; ++l) s += M[k * 3 + l] * x[static_cast<std::size_t>(j)][static_cast<std::size_t>(l)];
      return s;
    };
  };
  std::vector<double> pression(4), tenseurDebut(c.sigmaDebut, c.sigmaDebut + 9);
  for (int j = 0; j < 4; ++j) {
    pression[static_cast<std::size_t>(j)] = c.p0;
    for (int l = 0; l < 3; ++l) pression[static_cast<std::size_t>(j)] += c.gradP[l] * x[static_cast<std::size_t>(j)][static_cast<std::size_t>(l)];
  }
  const std::vector<double> zero9(9, 0.0);
  Valeurs v;
  v.p1(3, 4, lineaire(c.A));                         // 0 v
  v.p1(pression);                                    // 1 p
  v.p1(3, 4, lineaire(c.An));                        // 2 v_n
  v.p1(pression);                                    // 3 p_n
  v.p0(zero9).p0(zero9).p0(zero9);                   // 4 5 6
  v.p0({c.epsDebut}).p0({0.0}).p0({c.epsDebut});     // 7 8 9
  v.p0({c.T}).p0({c.Ts}).p0({c.dt}).p0(tenseurDebut);  // 10 11 12 13
  v.p1(3, 4, [&](int, int k) { return c.g[k]; });    // 14 g
  v.p1({c.rho, c.rho, c.rho, c.rho});                // 15 rho
  v.p0({0.0}).p1({1, 1, 1, 1}).p0({c.adim});         // 16 q, 17 theta, 18 Adim
  v.p1({c.chi, c.chi, c.chi, c.chi}).p1({1, 1, 1, 1});  // 19 chi, 20 theta_n
  v.p0({c.K}).p0({c.m}).p0({c.kN}).p0({c.e0}).p0({c.beta});  // 21..25
  v.p0({0.0}).p0(c.fractions).p0({c.phi}).p0({c.muAir});     // 26..29
  v.p0({c.D}).p0({c.omega}).p0({-1.0}).p0({0.0}).p0({0.0}).p0(zero9);  // 30..35
  return v;
}

const double* valeursDe(Valeurs& v, int i)
{
  return static_cast<SimplexChampDefaut*>(v.vues[static_cast<std::size_t>(i)])->getValeursNoeud(0);
}

class EVPMini : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
    enregistreExemplaires();
  }
  std::unique_ptr<SolveurLocal> cree(const std::string& cles = "")
  {
    return solveur("SolveurEVPMini", 3, "{ NbChampParametre= 36 } " + cles);
  }
  static SolveurEVPMini& evp(std::unique_ptr<SolveurLocal>& s) { return static_cast<SolveurEVPMini&>(*s); }
  void donneLois(SolveurLocal& s, std::vector<LoiEssai*> l)
  {
    std::vector<LoiRheologique*> p(l.begin(), l.end());
    s.setLoisRheologiques(p.data(), static_cast<int>(p.size()));
  }
  LoiEssai loi{50.0, 100.0, 20.0, 2.0e4, 0.3};
};

// Entry (node i, component r) x (node j, component c) of the element matrix.
double entree(const std::vector<double>& a, int i, int r, int j, int c)
{
  return a[static_cast<std::size_t>((i * 4 + j) * 16 + r * 4 + c)];
}

// The velocity block is symmetric and kills the three translations and the
// three rotations; the pressure-velocity block is the transpose of the
// velocity-pressure one; in every state (no inertia, no transport, so that
// only the stress tangent is left).
TEST_F(EVPMini, ModesRigidesEtSymetrie)
{
  struct Cas {
    const char* nom;
    double T, facteur, phi;
    int etat;
  } cas[] = {{"liquide", 1000, 1.0, 1.0, 0},
             {"elastique", 20, 1e-4, 1.0, 2},
             {"plastique", 20, 10.0, 1.0, 1},
             {"air", 1000, 1.0, 0.0, 0}};
  for (const Cas& k : cas) {
    // A vanishing density leaves no inertia, with a penalty ratio of 1.
    auto s = cree("{ TransportDecouple= 1 } { Ppen= 1e-20 }");
    donneLois(*s, {&loi});
    Donnees d;
    d.rho = 1e-20;
    d.T = k.T;
    d.phi = k.phi;
    for (double& a : d.A) a *= k.facteur;
    Valeurs v = valeurs(d);
    auto e = simplexe(3, tetra());
    const Systeme sys = calcule(*s, *e, v);
    ASSERT_EQ(evp(s).donneEtat(), k.etat) << k.nom;
    double echelle = 0.0;
    for (double x : sys.a) echelle = std::max(echelle, std::fabs(x));
    ASSERT_GT(echelle, 0.0) << k.nom;
    for (int i = 0; i < 4; ++i)
      for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 4; ++j)
          for (int c = 0; c < 4; ++c)
            ASSERT_NEAR(entree(sys.a, i, r, j, c), entree(sys.a, j, c, i, r), 1e-12 * echelle)
                << k.nom << " : " << i << "," << r << " / " << j << "," << c;
    // Modes: translations e_m, rotations e_m x x.
    for (int mode = 0; mode < 6; ++mode) {
      double u[4][3] = {};
      for (int j = 0; j < 4; ++j) {
        const Point& x = tetra()[static_cast<std::size_t>(j)];
        if (mode < 3) {
          u[j][mode] = 1.0;
        } else {
          const int a = mode - 3, b = (a + 1) % 3, c = (a + 2) % 3;
          u[j][b] = -x[static_cast<std::size_t>(c)];
          u[j][c] = x[static_cast<std::size_t>(b)];
        }
      }
      for (int i = 0; i < 4; ++i)
        for (int r = 0; r < 3; ++r) {
          double s2 = 0.0;
          for (int j = 0; j < 4; ++j)
            for (int c = 0; c < 3; ++c) s2 += entree(sys.a, i, r, j, c) * u[j][c];
          ASSERT_NEAR(s2, 0.0, 1e-11 * echelle) << k.nom << " : mode " << mode << ", ligne " << i << "," << r;
        }
    }
  }
}

// The velocity block is minus the derivative of the momentum residual with
// respect to the node velocities (central differences), in the liquid
// power law and in the plastic return, inertia included.
TEST_F(EVPMini, TangenteCoherente)
{
  struct Cas {
    const char* nom;
    double T, facteur;
    int etat;
  } cas[] = {{"liquide", 1000, 1.0, 0}, {"plastique", 20, 10.0, 1}};
  const double delta[12] = {0.3, -0.2, 0.1, 0.05, 0.4, -0.3, -0.1, 0.2, 0.25, 0.15, -0.05, 0.35};
  for (const Cas& c : cas) {
    LoiEssai l(50.0, 100.0, 20.0, 2.0e4, 0.3);
    l.pas = 0.1;
    auto s = cree("{ TransportDecouple= 1 }");
    donneLois(*s, {&l});
    Donnees d;
    d.T = c.T;
    for (double& a : d.A) a *= c.facteur;
    auto e = simplexe(3, tetra());
    const auto systeme = [&](double h) {
      Valeurs v = valeurs(d);
      auto* vitesse = static_cast<SimplexChampDefaut*>(v.vues[0]);
      for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 3; ++k) vitesse->getValeursNoeud(j)[k] += h * delta[j * 3 + k];
      return calcule(*s, *e, v);
    };
    const Systeme centre = systeme(0.0);
    ASSERT_EQ(evp(s).donneEtat(), c.etat) << c.nom;
    const double h = 1e-6 * c.facteur;
    const Systeme plus = systeme(h), moins = systeme(-h);
    double echelle = 0.0;
    for (int i = 0; i < 4; ++i)
      for (int r = 0; r < 3; ++r) {
        double produit = 0.0;
        for (int j = 0; j < 4; ++j)
          for (int k = 0; k < 3; ++k) produit += entree(centre.a, i, r, j, k) * delta[j * 3 + k];
        echelle = std::max(echelle, std::fabs(produit));
      }
    for (int i = 0; i < 4; ++i)
      for (int r = 0; r < 3; ++r) {
        double produit = 0.0;
        for (int j = 0; j < 4; ++j)
          for (int k = 0; k < 3; ++k) produit += entree(centre.a, i, r, j, k) * delta[j * 3 + k];
        const std::size_t ligne = static_cast<std::size_t>(i * 4 + r);
        const double difference = -(plus.b[ligne] - moins.b[ligne]) / (2 * h);
        EXPECT_NEAR(produit, difference, 1e-5 * echelle) << c.nom << " : ligne " << i << "," << r;
      }
  }
}

// A Newtonian liquid (sensitivity 1): the velocity block is the weak form
// of 2 K dev(eps(u)) : eps(v), here from the gradients computed apart.
TEST_F(EVPMini, LiquideNewtonien)
{
  auto s = cree("{ TransportDecouple= 1 } { Ppen= 1e-20 }");
  Donnees d;
  d.m = 1.0;
  d.rho = 1e-20;
  Valeurs v = valeurs(d);
  auto e = simplexe(3, tetra());
  const Systeme sys = calcule(*s, *e, v);
  const Geometrie g = geometrie(3, tetra());
  const double eta = d.K * g.mesure;
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 4; ++j)
        for (int l = 0; l < 3; ++l) {
          double produit = 0.0;
          for (int m = 0; m < 3; ++m) produit += g.grad[i][m] * g.grad[j][m];
          const double attendu = eta * ((k == l ? produit : 0.0) + g.grad[i][l] * g.grad[j][k]) -
                                 2.0 / 3.0 * eta * g.grad[i][k] * g.grad[j][l];
          ASSERT_NEAR(entree(sys.a, i, k, j, l), attendu, 1e-12) << i << "," << k << " / " << j << "," << l;
        }
}

// Elastic: the trial stress stays, the equivalent stress is its von Mises
// value, the elastic rate is the whole strain rate, and the elastic
// constants are written.
TEST_F(EVPMini, BrancheElastique)
{
  auto s = cree();
  donneLois(*s, {&loi});
  Donnees d;
  d.T = 20;
  for (double& a : d.A) a *= 1e-4;
  const double debut[9] = {1, 2, 0, 2, -3, 1, 0, 1, 2};
  std::copy_n(debut, 9, d.sigmaDebut);
  d.beta = 0.5;
  d.D = 0.1;
  Valeurs v = valeurs(d);
  auto e = simplexe(3, tetra());
  calcule(*s, *e, v);
  ASSERT_EQ(evp(s).donneEtat(), 2);
  const double G = loi.E / (2 * (1 + loi.nu));
  double eps[9], trace = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) eps[i * 3 + j] = 0.5 * (d.A[i * 3 + j] + d.A[j * 3 + i]);
  trace = (eps[0] + eps[4] + eps[8]) / 3;
  double attendu[9], I = 0;
  for (int i = 0; i < 9; ++i) {
    const double dev = eps[i] - (i % 4 == 0 ? trace : 0.0);
    attendu[i] = d.beta * debut[i] + 2 * G * (1 - d.D) * d.dt * dev;
    EXPECT_NEAR(valeursDe(v, 4)[i], attendu[i], 1e-12) << "contrainte " << i;
    EXPECT_NEAR(valeursDe(v, 6)[i], eps[i], 1e-12) << "vitesse elastique " << i;
  }
  I = SolveurEVPMini::produitScalaire(attendu);
  EXPECT_NEAR(valeursDe(v, 8)[0], std::sqrt(1.5 * I), 1e-12);
  EXPECT_NEAR(valeursDe(v, 26)[0], G, 1e-9);
  EXPECT_EQ(valeursDe(v, 33)[0], loi.E);
  EXPECT_EQ(valeursDe(v, 34)[0], loi.nu);
  EXPECT_NEAR(valeursDe(v, 19)[0], 3 * (1 - 2 * loi.nu) / loi.E, 1e-15);
}

// Plastic: the Newton's rate solves the return equation, the new stress lies
// on the yield surface (no damage), the plastic rate is parallel to it, and
// the cumulated strain grows by Ebp dt.
TEST_F(EVPMini, RetourPlastiqueSurLaSurface)
{
  struct Cas {
    double eps0, k;
  } cas[] = {{0.0, 20.0}, {0.05, 0.0}, {0.2, 5.0}};
  for (const Cas& c : cas) {
    LoiEssai l(50.0, 100.0, c.k, 2.0e4, 0.3);
    l.pas = 0.1;
    auto s = cree();
    donneLois(*s, {&l});
    Donnees d;
    d.T = 20;
    d.epsDebut = c.eps0;
    for (double& a : d.A) a *= 10.0;
    Valeurs v = valeurs(d);
    auto e = simplexe(3, tetra());
    const std::string quoi = "eps0 " + std::to_string(c.eps0) + ", k " + std::to_string(c.k);
    testing::internal::CaptureStdout();
    calcule(*s, *e, v);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << quoi;
    ASSERT_EQ(evp(s).donneEtat(), 1) << quoi;
    const double* sigma = valeursDe(v, 4);
    const double seq = valeursDe(v, 8)[0];
    const double Ebp = (valeursDe(v, 7)[0] - c.eps0) / d.dt;
    ASSERT_GT(Ebp, 0.0) << quoi;
    EXPECT_NEAR(std::sqrt(1.5 * SolveurEVPMini::produitScalaire(sigma)), seq, 1e-9 * seq) << quoi;
    double sy = 0, dsy = 0;
    l.contrainte(0, Ebp, c.eps0 + Ebp * d.dt, sy, dsy);
    EXPECT_NEAR(seq, sy, 1e-8 * sy) << quoi;
    const double Lambda = 1.5 * Ebp / seq;
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(valeursDe(v, 5)[i], Lambda * sigma[i], 1e-10) << quoi << " " << i;
  }
}

// One component of fractions: law 0 alone, whatever the fraction; more:
// the laws weighted by the fractions; fewer laws than phases are refused.
TEST_F(EVPMini, MelangeDesLois)
{
  LoiEssai a(50.0, 100.0, 20.0, 2.0e4, 0.3), b(80.0, 0.0, 10.0, 1.0e4, 0.25);
  struct Cas {
    std::vector<double> f;
    double wa, wb;
  } cas[] = {{{0.3}, 1.0, 0.0}, {{0.25, 0.75}, 0.25, 0.75}, {{1.0, 0.0}, 1.0, 0.0}};
  for (const Cas& c : cas) {
    auto s = cree();
    donneLois(*s, {&a, &b});
    Donnees d;
    d.T = 20;
    d.fractions = c.f;
    for (double& x : d.A) x *= 1e-4;
    Valeurs v = valeurs(d);
    auto e = simplexe(3, tetra());
    calcule(*s, *e, v);
    const double Ga = a.E / (2 * 1.3), Gb = b.E / (2 * 1.25);
    EXPECT_NEAR(valeursDe(v, 26)[0], c.wa * Ga + c.wb * Gb, 1e-9) << c.f.size();
    EXPECT_NEAR(valeursDe(v, 33)[0], c.wa * a.E + c.wb * b.E, 1e-9) << c.f.size();
    double sy = 0, dsy = 0;
    evp(s).contrainteEcoulement(2.0, 0.1, sy, dsy, 20, *v.vues[27]);
    EXPECT_NEAR(sy, c.wa * (50 + 10 + 40) + c.wb * (80 + 20), 1e-12) << c.f.size();
    EXPECT_NEAR(dsy, c.wa * 20 + c.wb * 10, 1e-12) << c.f.size();
  }
  EXPECT_EXIT(sortieSurErreur([&] {
                auto s = cree();
                donneLois(*s, {&a});
                Donnees d;
                d.T = 20;
                d.fractions = {0.5, 0.5};
                Valeurs v = valeurs(d);
                auto e = simplexe(3, tetra());
                calcule(*s, *e, v);
              }),
              ::testing::ExitedWithCode(1), "Erreur : SolveurEVPMini : 1 lois rheologiques pour 2 composantes");
}

// Air (phi below 1e-6 in the element system): Newtonian stress, the pressure
// coupling scaled by the penalty ratio. The update treats only phi = 0 as
// air.
TEST_F(EVPMini, Air)
{
  auto s = cree("{ Ppen= 0.25 }");
  Donnees metal, air;
  air.phi = 5e-7;
  Valeurs vm = valeurs(metal), va = valeurs(air);
  auto e = simplexe(3, tetra());
  const Systeme sm = calcule(*s, *e, vm);
  const Systeme sa = calcule(*s, *e, va);
  EXPECT_TRUE(evp(s).estAir());
  const double r = 0.25 / air.rho;
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(entree(sa.a, i, k, j, 3), r * entree(sm.a, i, k, j, 3), 1e-14) << i << k << j;
  double eps[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) eps[i * 3 + j] = 0.5 * (air.A[i * 3 + j] + air.A[j * 3 + i]);
  const double t = (eps[0] + eps[4] + eps[8]) / 3;
  for (int i = 0; i < 9; ++i)
    EXPECT_NEAR(valeursDe(va, 4)[i], 2 * air.muAir * (eps[i] - (i % 4 == 0 ? t : 0.0)), 1e-13) << i;

  struct Cas {
    double phi;
    double etat;
  } cas[] = {{5e-7, 0.0}, {0.0, 3.0}};
  for (const Cas& c : cas) {
    Donnees d;
    d.phi = c.phi;
    Valeurs v = valeurs(d);
    s->miseAJourLocale(v.donnees(), v.nombre(), e.get());
    EXPECT_EQ(valeursDe(v, 32)[0], c.etat) << c.phi;
  }
}

// Without a time step no inertia enters (the density changes nothing, a
// zero one included) and nothing is divided by zero.
TEST_F(EVPMini, PasDeTempsNul)
{
  auto s = cree("{ TransportDecouple= 1 }");
  Donnees d;
  d.dt = 0.0;
  d.g[2] = 0.0;
  d.An[0] = 1.0;
  Valeurs v1 = valeurs(d);
  auto e = simplexe(3, tetra());
  const Systeme a = calcule(*s, *e, v1);
  EXPECT_TRUE(std::isfinite(maximum(a.a)) && std::isfinite(maximum(a.b)));
  for (double rho : {7.0, 0.0}) {
    d.rho = rho;
    Valeurs v2 = valeurs(d);
    const Systeme b = calcule(*s, *e, v2);
    compare(b.a, a.a, 1e-13, "matrice, densite " + std::to_string(rho));
    compare(b.b, a.b, 1e-13, "second membre, densite " + std::to_string(rho));
  }
  // Air needs the density for its penalty ratio.
  EXPECT_EXIT(sortieSurErreur([&] {
                d.phi = 0.0;
                Valeurs v = valeurs(d);
                calcule(*s, *e, v);
              }),
              ::testing::ExitedWithCode(1), "Erreur : SolveurEVPMini : densite moyenne nulle");
  // A solid element (below the threshold temperature) needs a step.
  EXPECT_EXIT(sortieSurErreur([&] {
                donneLois(*s, {&loi});
                d.phi = 1.0;
                d.rho = 2.0;
                d.T = 20;
                Valeurs v = valeurs(d);
                calcule(*s, *e, v);
              }),
              ::testing::ExitedWithCode(1),
              "Erreur : SolveurEVPMini : pas de temps nul sur un element solide "
              "\\(temperature 20 sous le seuil 500\\)");
}

// A body force given per element acts like the same force at every node:
// the inertia of each node still takes that node's velocity change.
TEST_F(EVPMini, ForceParElement)
{
  auto s = cree();
  Donnees d;
  d.An[0] = 0.5;
  d.An[4] = -0.25;
  Valeurs nodale = valeurs(d), element = valeurs(d);
  std::unique_ptr<SimplexChampDefaut> g(creeSimplexChamp(0, 3, 1));
  std::copy_n(d.g, 3, g->getValeursNoeud(0));
  element.vues[14] = g.get();
  auto e = simplexe(3, tetra());
  const Systeme a = calcule(*s, *e, nodale), b = calcule(*s, *e, element);
  compare(b.a, a.a, 1e-13, "matrice");
  compare(b.b, a.b, 1e-13, "second membre");
}

// Adim scales the whole condensed system; 0 is refused.
TEST_F(EVPMini, Adim)
{
  auto s = cree();
  Donnees d;
  Valeurs v1 = valeurs(d);
  d.adim = 2.0;
  Valeurs v2 = valeurs(d);
  auto e = simplexe(3, tetra());
  const Systeme a = calcule(*s, *e, v1), b = calcule(*s, *e, v2);
  std::vector<double> a2 = a.a, b2 = a.b;
  for (double& x : a2) x *= 2;
  for (double& x : b2) x *= 2;
  compare(b.a, a2, 1e-14, "matrice");
  compare(b.b, b2, 1e-14, "second membre");
  EXPECT_EXIT(sortieSurErreur([&] {
                Donnees z;
                z.adim = 0.0;
                Valeurs v = valeurs(z);
                calcule(*s, *e, v);
              }),
              ::testing::ExitedWithCode(1), "Adim est NUL !");
}

// A liquid at rest under its hydrostatic pressure (grad p = rho g): the
// mass rows of the condensed residual vanish, the bubble included.
TEST_F(EVPMini, BulleEnEquilibreHydrostatique)
{
  for (const char* cles : {"", "{ LeDegreSecondMembre= 0 }", "{ LeDegreSecondMembre= 2 }"}) {
    auto s = cree(cles);
    Donnees d;
    for (double& a : d.A) a = 0.0;
    for (int k = 0; k < 3; ++k) d.gradP[k] = d.rho * d.g[k];
    Valeurs v = valeurs(d);
    auto e = simplexe(3, tetra());
    const Systeme sys = calcule(*s, *e, v);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(sys.b[static_cast<std::size_t>(i * 4 + 3)], 0.0, 1e-13) << cles << " " << i;
  }
}

// From Ebp = 0 a first correction that is not positive cannot be halved into
// a positive one: the Newton stops with its line and Ebp = 0.
TEST_F(EVPMini, NewtonSansCorrectionPositive)
{
  struct Cas {
    const char* nom;
    double b0, k;
  } cas[] = {{"residu positif", 40.0, 20.0}, {"tangente negative", 60.0, -1e6}};
  for (const Cas& c : cas) {
    LoiEssai l(50.0, 0.0, c.k, 2.0e4, 0.3);
    auto s = cree();
    donneLois(*s, {&l});
    Donnees d;
    Valeurs v = valeurs(d);
    testing::internal::CaptureStdout();
    const SolveurEVPMini::ResultatNewton r = evp(s).resoutNewtonEbp(0.0, c.b0, 0.1, 20, *v.vues[27], 1e3, 0, 0);
    const std::string sortie = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(r.echec) << c.nom;
    EXPECT_EQ(r.Ebp, 0.0) << c.nom;
    EXPECT_EQ(r.sigmaEq, 50.0) << c.nom;
    EXPECT_EQ(sortie.rfind("Iter= 1 res = ", 0), 0u) << c.nom << " : " << sortie;
  }
}

// Dead ends and refused data: status 1 with the message.
TEST_F(EVPMini, Refus)
{
  auto e = simplexe(3, tetra());
  // Perfect plasticity: the flow stress has no derivative.
  EXPECT_EXIT(sortieSurErreur([&] {
                LoiEssai l(50.0, 0.0, 0.0, 2.0e4, 0.3);
                auto s = cree();
                donneLois(*s, {&l});
                Donnees d;
                d.T = 20;
                for (double& a : d.A) a *= 10.0;
                Valeurs v = valeurs(d);
                calcule(*s, *e, v);
              }),
              ::testing::ExitedWithCode(1), "dSigEqu est nul! ");
  // A negative yield stress with no trial stress: plastic with b0 = 0.
  EXPECT_EXIT(sortieSurErreur([&] {
                LoiEssai l(-1.0, 0.0, 1.0, 2.0e4, 0.3);
                auto s = cree();
                donneLois(*s, {&l});
                Donnees d;
                d.T = 20;
                for (double& a : d.A) a = 0.0;
                Valeurs v = valeurs(d);
                calcule(*s, *e, v);
              }),
              ::testing::ExitedWithCode(1), "b0 est nul");
  struct Cas {
    const char* cles;
    int d;
    const char* message;
  } cas[] = {{"{ Implicite= 0.7 }", 3, "Erreur : Implicite doit valoir 1, 0.5 ou 0"},
             {"{ LeDegreSecondMembre= 3 }", 3, "Erreur : SolveurEVPMini : LeDegreSecondMembre vaut 3, au plus 2"},
             {"", 2, "Erreur : SolveurEVPMini : tetraedres seulement"}};
  for (const Cas& c : cas)
    EXPECT_EXIT(sortieSurErreur([&] { solveur("SolveurEVPMini", c.d, std::string("{ NbChampParametre= 36 } ") + c.cles); }),
                ::testing::ExitedWithCode(1), c.message)
        << c.cles;
  verifieRefusNbChamps("SolveurEVPMini", 3, 36);
}

// The right-hand side alone equals the full assembly's.
TEST_F(EVPMini, SecondMembreSeul)
{
  auto s = cree();
  donneLois(*s, {&loi});
  Donnees liquide, solide;
  solide.T = 20;
  auto e = simplexe(3, tetra());
  auto autre = simplexe(3, retourne(tetra()));
  verifieSecondMembreSeul(
      *s, *e, [&] { return valeurs(liquide); }, *autre, [&] { return valeurs(solide); }, "SolveurEVPMini");
}

}  // namespace
