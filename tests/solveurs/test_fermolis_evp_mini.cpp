// The welding element on one tetrahedron: its keys and refusals, the choice
// of the element state, the scalar Newton on stub laws with known answers,
// the properties of the element blocks, one element worked out by hand, the
// traced element's dumps against a stored copy, the update after
// convergence and the element's dead ends.
#include "UnElementEssai.h"

#include "enregistrement/Enregistrement.h"
#include "materiaux/LoiRheologique.h"
#include "solveurs/mecanique/SolveurFermolisEVPMini.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace unelement;

namespace {

// sigma_y = s0 + k x + hs s, derivative k (or `dFixe` when set); elastic
// constants from E and nu; viscous regime (K_vp, m_vp, e0).
class LoiEssai : public LoiRheologique {
public:
  LoiEssai(double s0_, double k_, double E_, double nu_) : s0(s0_), k(k_), E(E_), nu(nu_) {}
  void contrainte(double, double x, double s, double& sigma, double& dsigma) override
  {
    appels.push_back(x);
    sigma = (sauteApresZero && x > 0.0) ? sSaut : s0 + k * x + hs * s;
    dsigma = dFixe >= 0.0 ? dFixe : k;
  }
  void donneElasticiteCompressible(double, double& mu, double& lambda, double& E_, double& nu_, double& c) override
  {
    mu = E / (2 * (1 + nu));
    lambda = E * nu / ((1 + nu) * (1 - 2 * nu));
    E_ = E;
    nu_ = nu;
    c = 3 * (1 - 2 * nu) / E;
  }
  void donneParametresViscoplastiques(double, double& a, double& b, double& c, double& d, double& Kvp_,
                                      double& mvp_, double& e0_) override
  {
    a = b = c = d = 0.0;
    Kvp_ = Kvp;
    mvp_ = mvp;
    e0_ = e0;
  }
  double s0, k, E, nu, hs = 0.0;
  double Kvp = 2.0, mvp = 1.0, e0 = 0.01;
  double dFixe = -1.0;
  bool sauteApresZero = false;
  double sSaut = 0.0;
  std::vector<double> appels;
};

// The solver with its blocks in reach.
struct Sonde : SolveurFermolisEVPMini {
  const double* bloc(const BlocTravail& b) const { return b.donnees(); }
  const double* a11() const { return A11.donnees(); }
  const double* a12() const { return A12.donnees(); }
  const double* a22() const { return A22.donnees(); }
  const double* abb() const { return Abb.donnees(); }
  const double* ab2() const { return Ab2.donnees(); }
  const double* b1() const { return B1.donnees(); }
  const double* b2() const { return B2.donnees(); }
  const double* bb() const { return Bb.donnees(); }
};

std::unique_ptr<Sonde> sonde(const std::string& cles)
{
  DossierTemporaire dossier;
  const std::string fichier = dossier / "solveur.kwd";
  std::ofstream(fichier) << "{ SolveurLocal= { Type= SolveurFermolisEVPMini } " << cles << " }\n";
  ManagerDeFichier racine(fichier);
  std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle("SolveurLocal"));
  auto s = std::make_unique<Sonde>();
  s->lireParametres(3, 4, bloc.get());
  return s;
}

// The data of one element, by parameter position.
struct Donnees {
  double A[9] = {0.3, 0.1, -0.2, 0.05, -0.1, 0.15, 0.2, -0.05, 0.4};  // v(x) = A x
  double p = 2.0, pPrec = 1.0;
  double sigmaPrec[9] = {};
  double epsPrec = 0.0;
  double T = 20, TPrec = 20, Ts = 500, dt = 0.5;
  double g[3] = {0, 0, -10};
  double rho = 2.0, source = 0.0, omega = 1.0, adim = 1.0, etaAdd = 0.0;
  std::vector<double> fractions = {1.0};
  double phi = 1.0, muAir = 0.5, d = 0.0, dPrime = 0.0;
  bool trace = false;
};

Valeurs valeurs(const Donnees& c, const Sommets& x)
{
  const std::vector<double> zero9(9, 0.0);
  Valeurs v;
  v.p1(3, 4, [&](int j, int k) {
    double s = 0;
    for (int l = 0; l < 3; ++l) s += c.A[k * 3 + l] * x[static_cast<std::size_t>(j)][static_cast<std::size_t>(l)];
    return s;
  });                                                      // 0 velocity
  v.p1({c.p, c.p, c.p, c.p});                              // 1 pressure
  v.p1(3, 4, [](int, int) { return 0.0; });                // 2
  v.p1({c.pPrec, c.pPrec, c.pPrec, c.pPrec});              // 3
  v.p0(zero9).p0(zero9).p0(zero9);                         // 4 5 6
  v.p0({0.0}).p0({0.0}).p0({c.epsPrec});                   // 7 8 9
  v.p0({c.T}).p0({c.TPrec}).p0({c.Ts}).p0({c.dt});         // 10 11 12 13
  v.p0(std::vector<double>(c.sigmaPrec, c.sigmaPrec + 9));  // 14
  v.p1(3, 4, [&](int, int k) { return c.g[k]; });          // 15
  v.p0({c.rho}).p0({c.source});                            // 16 17
  v.p1({c.omega, c.omega, c.omega, c.omega});              // 18
  v.p0({c.adim}).p0({c.etaAdd}).p0(c.fractions);           // 19 20 21
  v.p0({c.phi}).p0({c.muAir}).p0({c.d}).p0({c.dPrime});    // 22..25
  v.p0({0.0});                                             // 26
  if (c.trace) v.p0({4201.0});                             // 27
  return v;
}

const double* valeursDe(Valeurs& v, int i)
{
  return static_cast<SimplexChampDefaut*>(v.vues[static_cast<std::size_t>(i)])->getValeursNoeud(0);
}

const Sommets& tetra()
{
  static const Sommets x = quelconque(3);
  return x;
}

class FermolisEVPMini : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
    enregistreExemplaires();
  }
  std::unique_ptr<Sonde> cree(const std::string& cles = "", int nb = 27)
  {
    auto s = sonde("{ NbChampParametre= " + std::to_string(nb) + " } " + cles);
    donneLois(*s, {&loi});
    return s;
  }
  static void donneLois(SolveurLocal& s, std::vector<LoiEssai*> l)
  {
    std::vector<LoiRheologique*> p(l.begin(), l.end());
    s.setLoisRheologiques(p.data(), static_cast<int>(p.size()));
  }
  // E 3, nu 0.25: G 1.2, 1/K 0.5.
  LoiEssai loi{50.0, 20.0, 3.0, 0.25};
};

double entree(const std::vector<double>& a, int i, int r, int j, int c)
{
  return a[static_cast<std::size_t>((i * 4 + j) * 16 + r * 4 + c)];
}

}  // namespace

TEST_F(FermolisEVPMini, Registre)
{
  auto s = solveur("SolveurFermolisEVPMini", 3, "{ NbChampParametre= 27 }");
  EXPECT_EQ(s->donneNom(), "SolveurFermolisEVPMini");
}

// The density given to air and the penalty of its pressure coupling: their
// defaults and the keys that change them, read off the element.
TEST_F(FermolisEVPMini, ClesDeLAir)
{
  struct Cas {
    std::string cles;
    double rho, ppen;
  } cas[] = {{"", 1.3, 1e-12}, {"{ RhoAir= 2.5 } { Ppen= 0.01 }", 2.5, 0.01}};
  for (const Cas& c : cas) {
    auto s = cree(c.cles);
    Donnees d;
    d.phi = 0.0;
    d.A[0] = 0;
    Valeurs v = valeurs(d, reference(3));
    auto e = simplexe(3, reference(3));
    s->set_parametres(e.get(), v.nombre(), v.donnees(), nullptr);
    EXPECT_DOUBLE_EQ(valeursDe(v, 16)[0], c.rho) << c.cles;
    s->calcul_A12();
    // -chi omega V dN1/dx N_j(centroid) with chi = Ppen / rho in air.
    EXPECT_NEAR(s->a12()[(1 * 3 + 0) * 4 + 2], -(c.ppen / c.rho) / 24.0, 1e-15) << c.cles;
  }
}

TEST_F(FermolisEVPMini, ClesRefusees)
{
  struct Cas {
    std::string cles, message;
  } cas[] = {{"", "Probleme : la cle NbChampParametre n'existe pas!!!"},
             {"{ NbChampParametre= 26 }", "Erreur : SolveurFermolisEVPMini : NbChampParametre vaut 26"},
             {"{ NbChampParametre= 29 }", "Erreur : SolveurFermolisEVPMini : NbChampParametre vaut 29"},
             {"{ NbChampParametre= 27 } { Implicite= 0.7 }",
              "Erreur : SolveurFermolisEVPMini : Implicite doit valoir 1, 0.5 ou 0, pas 0.7"}};
  for (const Cas& c : cas)
    EXPECT_EXIT(sortieSurErreur([&] { sonde(c.cles); }), ::testing::ExitedWithCode(1), c.message) << c.cles;
  for (const char* v : {"1", "0.5", "0"}) sonde(std::string("{ NbChampParametre= 27 } { Implicite= ") + v + " }");
}

// The state of the element: air for phi <= 0, viscous strictly above the
// threshold temperature (constant viscosity above a sensitivity of 0.999),
// elastic up to the yield stress included, plastic beyond.
TEST_F(FermolisEVPMini, Etats)
{
  // The trial stress of v = A x with A a pure shear a in xy: the
  // deviatoric rate has xy = yx = a / 2, S = 2 G dt D, sigma = sqrt(3) G dt a.
  const double G = 1.2, dt = 0.5, seuil = 50.0;
  const double aSeuil = seuil / (std::sqrt(3.0) * G * dt);
  struct Cas {
    const char* nom;
    double phi, T, mvp, a;
    int etat;
  } cas[] = {{"air", 0.0, 20, 1.0, 0.1, -3},
             {"air phi negatif", -0.5, 20, 1.0, 0.1, -3},
             {"visqueux constant", 1.0, 600, 1.0, 0.1, -2},
             {"visqueux puissance", 1.0, 600, 0.999, 0.1, -1},
             {"T egale au seuil : solide", 1.0, 500, 1.0, 0.1, 2},
             {"elastique", 1.0, 20, 1.0, 0.5 * aSeuil, 2},
             {"plastique", 1.0, 20, 1.0, 2.0 * aSeuil, 1}};
  for (const Cas& c : cas) {
    loi.mvp = c.mvp;
    auto s = cree();
    Donnees d;
    for (double& x : d.A) x = 0.0;
    d.A[1] = c.a;
    d.phi = c.phi;
    d.T = d.TPrec = c.T;
    d.epsPrec = 0.25;
    Valeurs v = valeurs(d, reference(3));
    auto e = simplexe(3, reference(3));
    s->set_parametres(e.get(), v.nombre(), v.donnees(), nullptr);
    EXPECT_EQ(s->donneEtat(), c.etat) << c.nom;
    EXPECT_EQ(valeursDe(v, 26)[0], c.etat) << c.nom;
    EXPECT_EQ(s->estAir(), c.etat == -3) << c.nom;
    EXPECT_EQ(s->estEVP(), c.etat > 0) << c.nom;
    if (c.etat < 0) {
      // Neither air nor viscous metal keeps a cumulated plastic strain.
      EXPECT_EQ(valeursDe(v, 7)[0], 0.0) << c.nom;
      EXPECT_EQ(valeursDe(v, 9)[0], 0.0) << c.nom;
    }
    if (c.etat == -3) {
      EXPECT_DOUBLE_EQ(valeursDe(v, 16)[0], 1.3) << c.nom;
    }
    if (c.etat == -2) {
      EXPECT_EQ(s->donneCoefficient(0), 0.0) << c.nom;
    }
    if (c.etat == -1) {
      EXPECT_LT(s->donneCoefficient(0), 0.0) << c.nom;
    }
    if (c.etat == 2) {
      EXPECT_EQ(valeursDe(v, 7)[0], 0.25) << c.nom;
    }
    if (c.etat == 1) {
      EXPECT_GT(valeursDe(v, 7)[0], 0.25) << c.nom;
    }
  }
  loi.mvp = 1.0;
  // A trial stress exactly at the yield stress is elastic: with v = 0 the
  // trial stress is the previous one, (2, -1, -1) on the diagonal, whose
  // sigma is 3 exactly.
  {
    loi.s0 = 3.0;
    auto s = cree();
    Donnees d;
    for (double& x : d.A) x = 0.0;
    d.sigmaPrec[0] = 2.0;
    d.sigmaPrec[4] = d.sigmaPrec[8] = -1.0;
    Valeurs v = valeurs(d, reference(3));
    auto e = simplexe(3, reference(3));
    s->set_parametres(e.get(), v.nombre(), v.donnees(), nullptr);
    EXPECT_EQ(s->donneEtat(), 2);
    EXPECT_EQ(valeursDe(v, 8)[0], 3.0);
    loi.s0 = 50.0;
  }
}

// One phase component: law 0 alone whatever its value; two: the mixture.
TEST_F(FermolisEVPMini, MelangeDesPhases)
{
  LoiEssai autre{80.0, 10.0, 6.0, 0.25};
  struct Cas {
    std::vector<double> f;
    double attendu;
  } cas[] = {{{0.3}, 50.0}, {{0.25, 0.75}, 0.25 * 50.0 + 0.75 * 80.0}};
  for (const Cas& c : cas) {
    auto s = cree();
    donneLois(*s, {&loi, &autre});
    Donnees d;
    d.fractions = c.f;
    Valeurs v = valeurs(d, reference(3));
    auto e = simplexe(3, reference(3));
    s->set_parametres(e.get(), v.nombre(), v.donnees(), nullptr);
    EXPECT_DOUBLE_EQ(s->contrainteEcoulement(0.0, 0.0, 20)[0], c.attendu) << c.f.size();
  }
  EXPECT_EXIT(sortieSurErreur([&] {
                auto s = cree();
                Donnees d;
                d.fractions = {0.5, 0.5};
                Valeurs v = valeurs(d, reference(3));
                auto e = simplexe(3, reference(3));
                s->set_parametres(e.get(), v.nombre(), v.donnees(), nullptr);
              }),
              ::testing::ExitedWithCode(1), "Erreur : SolveurFermolisEVPMini : 1 lois rheologiques pour 2 composantes");
  EXPECT_EXIT(sortieSurErreur([&] {
                auto s = cree();
                s->setLoisRheologiques(nullptr, 0);
                Donnees d;
                Valeurs v = valeurs(d, reference(3));
                auto e = simplexe(3, reference(3));
                s->set_parametres(e.get(), v.nombre(), v.donnees(), nullptr);
              }),
              ::testing::ExitedWithCode(1), "Erreur : SolveurFermolisEVPMini : 0 lois rheologiques pour 1 composantes");
}

// The scalar Newton: a linear law has its root in closed form; a step that
// would leave the positive rates is halved; a law that never lets the
// residual vanish stops after 50 iterations on the last iterate.
TEST_F(FermolisEVPMini, NewtonVitessePlastique)
{
  auto s = cree();
  Donnees d;
  Valeurs v = valeurs(d, reference(3));
  auto e = simplexe(3, reference(3));
  s->set_parametres(e.get(), v.nombre(), v.donnees(), nullptr);
  const double G = 1.2, dt = 0.5, sigma = 200.0, dd = 0.1, dp = 0.2, p = 0.3;
  {
    loi.hs = 0.0;
    const auto n = s->newtonVitessePlastique(p, sigma, dt, 20, G, dd, dp);
    // The slope of the iteration carries a factor 1 - d on the law's
    // derivative that the residual has not: the root is met to the
    // tolerance, not in one step.
    const double x = (sigma - (1 - dp) * 50.0) / (3 * G * (1 - dd) * dt + (1 - dp) * 20.0);
    EXPECT_NEAR(n.x, x, 1e-5 * x);
    EXPECT_GT(n.iterations, 1);
    EXPECT_LE(std::fabs(3 * G * (1 - dd) * dt * n.x + (1 - dp) * n.sigmaY - sigma), 1e-6 * n.sigmaY);
    EXPECT_NEAR(n.sigmaY, 50.0 + 20.0 * n.x, 1e-9);
    EXPECT_EQ(n.h, 20.0);
  }
  {
    // A derivative reported far too small: the first step overshoots, the
    // second would go below zero and is halved.
    loi.appels.clear();
    loi.dFixe = 1e-3;
    const auto n = s->newtonVitessePlastique(p, sigma, dt, 20, G, dd, dp);
    ASSERT_GE(loi.appels.size(), 3u);
    for (std::size_t i = 1; i < loi.appels.size(); ++i) EXPECT_GT(loi.appels[i], 0.0) << i;
    const double r = 3 * G * (1 - dd) * dt * n.x + (1 - dp) * n.sigmaY - sigma;
    EXPECT_TRUE(std::fabs(r) <= 1e-6 * n.sigmaY || loi.appels.size() == 51u);
    loi.dFixe = -1.0;
  }
  {
    loi.appels.clear();
    loi.sauteApresZero = true;
    loi.sSaut = 1000.0;
    const auto n = s->newtonVitessePlastique(p, sigma, dt, 20, G, dd, dp);
    EXPECT_EQ(n.iterations, 50);
    ASSERT_EQ(loi.appels.size(), 51u);
    EXPECT_EQ(n.x, loi.appels.back());
    EXPECT_GT(n.x, 0.0);
    EXPECT_EQ(n.sigmaY, 1000.0);
    loi.sauteApresZero = false;
  }
}

// The blocks in every state: the element matrix is symmetric and the rigid
// translations are in the null space of its velocity block; the pressure
// block is 0 in the viscous states before the bubble's condensation; with
// no gravity in the bubble its residual is -Ab2 p.
TEST_F(FermolisEVPMini, ProprietesDesBlocs)
{
  struct Cas {
    const char* nom;
    double phi, T, facteur, mvp;
    int etat;
  } cas[] = {{"visqueux", 1.0, 600, 1.0, 0.5, -1},  {"visqueux constant", 1.0, 600, 1.0, 1.0, -2},
             {"elastique", 1.0, 20, 0.01, 1.0, 2}, {"plastique", 1.0, 20, 400.0, 1.0, 1},
             {"air", 0.0, 20, 1.0, 1.0, -3}};
  for (const Cas& c : cas) {
    loi.mvp = c.mvp;
    auto s = cree("{ GraviteDansBulle= 0 } { Ppen= 0.5 }");
    Donnees d;
    d.phi = c.phi;
    d.T = d.TPrec = c.T;
    for (double& x : d.A) x *= c.facteur;
    Valeurs v = valeurs(d, tetra());
    auto e = simplexe(3, tetra());
    const Systeme sys = calcule(*s, *e, v);
    ASSERT_EQ(s->donneEtat(), c.etat) << c.nom;
    const double echelle = maximum(sys.a);
    ASSERT_GT(echelle, 0.0) << c.nom;
    for (int i = 0; i < 4; ++i)
      for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 4; ++j)
          for (int k = 0; k < 4; ++k)
            ASSERT_NEAR(entree(sys.a, i, r, j, k), entree(sys.a, j, k, i, r), 1e-12 * echelle)
                << c.nom << " : " << i << "," << r << " / " << j << "," << k;
    for (int m = 0; m < 3; ++m)
      for (int i = 0; i < 4; ++i)
        for (int r = 0; r < 3; ++r) {
          double t = 0.0;
          for (int j = 0; j < 4; ++j) t += entree(sys.a, i, r, j, m);
          ASSERT_NEAR(t, 0.0, 1e-12 * echelle) << c.nom << " : translation " << m << ", ligne " << i << "," << r;
        }
    s->calcul_A22();
    if (c.etat == -1 || c.etat == -2)
      for (int k = 0; k < 16; ++k) EXPECT_EQ(s->a22()[k], 0.0) << c.nom;
    else
      EXPECT_LT(s->a22()[0], 0.0) << c.nom;
    s->calcul_Ab2();
    // A uniform pressure has no gradient: it puts nothing on the bubble.
    for (int a = 0; a < 3; ++a) {
      double somme = 0.0;
      for (int i = 0; i < 4; ++i) somme += s->ab2()[a * 4 + i];
      EXPECT_NEAR(somme, 0.0, 1e-14) << c.nom;
    }
  }
  loi.mvp = 1.0;
}

// One elastic element worked out by hand on the reference tetrahedron
// (V = 1/6, gradients (-1,-1,-1), e_x, e_y, e_z), at rest: G = 1.2,
// dt = 0.5, a = 2 G dt = 1.2, 1/K = 0.5, p = 2, p' = 1, rho g = (0, 0, -20).
TEST_F(FermolisEVPMini, UnElementALaMain)
{
  auto s = cree();
  Donnees d;
  for (double& x : d.A) x = 0.0;
  d.source = 0.3;
  Valeurs v = valeurs(d, reference(3));
  auto e = simplexe(3, reference(3));
  s->set_parametres(e.get(), v.nombre(), v.donnees(), nullptr);
  ASSERT_EQ(s->donneEtat(), 2);
  EXPECT_NEAR(s->donneMesure(), 1.0 / 6.0, 1e-15);
  EXPECT_NEAR(s->donneCoefficient(0), 1.2, 1e-14);
  // The body force is scaled by the density in place.
  EXPECT_DOUBLE_EQ(valeursDe(v, 15)[2], -20.0);
  s->calcul_A11();
  const auto a11 = [&](int i, int r, int j, int c) { return s->a11()[(i * 3 + r) * 12 + j * 3 + c]; };
  EXPECT_NEAR(a11(1, 0, 1, 0), 1.2 * (2.0 / 3.0) / 6.0, 1e-14);  // xx of M_EVP
  EXPECT_NEAR(a11(1, 1, 1, 1), 1.2 * 0.5 / 6.0, 1e-14);          // xy shear
  EXPECT_NEAR(a11(1, 0, 2, 1), 1.2 * (-1.0 / 3.0) / 6.0 + 0.0, 1e-14);
  s->calcul_A12();
  EXPECT_NEAR(s->a12()[(1 * 3 + 0) * 4 + 3], -1.0 / 24.0, 1e-15);
  EXPECT_NEAR(s->a12()[(0 * 3 + 2) * 4 + 1], 1.0 / 24.0, 1e-15);
  s->calcul_A22();
  // The mass matrix of the degree-2 rule, whose weights hold nine digits.
  EXPECT_NEAR(s->a22()[0], -1.0 / 60.0, 1e-9);
  EXPECT_NEAR(s->a22()[1], -1.0 / 120.0, 1e-9);
  s->calcul_Ab2();
  // (V/4) chi omega dN_i/dx_a.
  EXPECT_NEAR(s->ab2()[0 * 4 + 1], 1.0 / 24.0, 1e-15);
  EXPECT_NEAR(s->ab2()[2 * 4 + 0], -1.0 / 24.0, 1e-15);
  s->calcul_B1();
  EXPECT_NEAR(s->b1()[3 * 3 + 2], -5.0 / 6.0 + 1.0 / 3.0, 1e-13);
  EXPECT_NEAR(s->b1()[0 * 3 + 2], -5.0 / 6.0 - 1.0 / 3.0, 1e-13);
  EXPECT_NEAR(s->b1()[1 * 3 + 0], 1.0 / 3.0, 1e-13);
  s->calcul_B2();
  // (1/6)(1/4)((2 - 1) 0.5 / 0.5 - 0.3), no divergence.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(s->b2()[i], 0.7 / 24.0, 1e-9) << i;
  s->calcul_Bb();
  EXPECT_NEAR(s->bb()[0], 0.0, 1e-14);
  EXPECT_NEAR(s->bb()[2], -20.0 / 24.0, 1e-13);
}

// A fluid at rest under gravity: the pressure p = p0 + rho g . x balances
// the body force, so the bubble's residual (V/4) rho g - Ab2 p vanishes.
// This fixes the sign of the pressure coupling from the physics alone: with
// Ab2 of the other sign the residual is twice the body force, and the
// traced dumps below, copied from the code, would not see it.
TEST_F(FermolisEVPMini, PressionHydrostatiqueSansResiduDeBulle)
{
  for (const Sommets& x : {reference(3), tetra()}) {
    auto s = cree();
    Donnees d;
    for (double& a : d.A) a = 0.0;
    Valeurs v = valeurs(d, x);
    double* p = const_cast<double*>(valeursDe(v, 1));
    for (int j = 0; j < 4; ++j) {
      p[j] = d.p;
      for (int k = 0; k < 3; ++k) p[j] += d.rho * d.g[k] * x[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
    }
    auto e = simplexe(3, x);
    s->set_parametres(e.get(), v.nombre(), v.donnees(), nullptr);
    s->calcul_Ab2();
    s->calcul_Bb();
    const double echelle = std::fabs(s->donneMesure()) / 4.0 * d.rho * 10.0;
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(s->bb()[a], 0.0, 1e-12 * echelle) << "composante " << a;
    // The same element with p uniform: the whole body force is left (new
    // values: the element scales the body force by the density in place).
    Valeurs uniforme = valeurs(d, x);
    auto t = cree();
    t->set_parametres(e.get(), uniforme.nombre(), uniforme.donnees(), nullptr);
    t->calcul_Ab2();
    t->calcul_Bb();
    EXPECT_NEAR(t->bb()[2], -echelle, 1e-12 * echelle);
  }
}

// The traced element prints its velocities and every block, in scientific
// notation with five digits, and gives the stream its format back. The
// stored dumps are the code's own output: a regression guard only, which
// says nothing of whether the values are right (the element's values are
// checked against independent answers above).
TEST_F(FermolisEVPMini, DumpDeLElementSuivi)
{
  const std::string attendu = "data/fermolis_trace";
  for (int etat : {1, -1}) {
    auto s = cree("", 28);
    loi.mvp = etat == -1 ? 0.5 : 1.0;
    Donnees d;
    d.trace = true;
    d.T = d.TPrec = etat == -1 ? 600 : 20;
    for (double& x : d.A) x *= 400.0;
    Valeurs v = valeurs(d, tetra());
    auto e = simplexe(3, tetra());
    std::cout.precision(3);
    const auto drapeaux = std::cout.flags();
    ::testing::internal::CaptureStdout();
    calcule(*s, *e, v);
    const std::string sortie = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::cout.flags(), drapeaux);
    EXPECT_EQ(std::cout.precision(), 3);
    std::cout.precision(6);
    const std::string fichier = attendu + (etat == 1 ? "_evp.txt" : "_vp.txt");
    std::ifstream f(fichier);
    ASSERT_TRUE(f.good()) << fichier;
    std::stringstream ref;
    ref << f.rdbuf();
    EXPECT_EQ(sortie, ref.str()) << fichier;
  }
  loi.mvp = 1.0;
  // With 27 fields nothing is printed.
  auto s = cree();
  Donnees d;
  Valeurs v = valeurs(d, tetra());
  auto e = simplexe(3, tetra());
  ::testing::internal::CaptureStdout();
  calcule(*s, *e, v);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// After convergence: the return on the previous stress, written to both
// stress fields; phi <= 0 is air there too.
TEST_F(FermolisEVPMini, MiseAJourApresConvergence)
{
  struct Cas {
    double phi, facteur;
    int etat;
  } cas[] = {{1.0, 0.01, 2}, {1.0, 400.0, 1}, {0.0, 1.0, -3}, {-0.5, 1.0, -3}};
  for (const Cas& c : cas) {
    auto s = cree();
    Donnees d;
    d.phi = c.phi;
    d.epsPrec = 0.1;
    for (double& x : d.A) x *= c.facteur;
    Valeurs v = valeurs(d, tetra());
    auto e = simplexe(3, tetra());
    EXPECT_EQ(s->miseAJourLocale(v.donnees(), v.nombre(), e.get()), 0);
    EXPECT_EQ(valeursDe(v, 26)[0], c.etat) << c.phi;
    for (int k = 0; k < 9; ++k) EXPECT_EQ(valeursDe(v, 4)[k], valeursDe(v, 14)[k]) << c.phi << " " << k;
    EXPECT_GT(std::fabs(valeursDe(v, 14)[1]), 0.0) << c.phi;
    EXPECT_EQ(valeursDe(v, 9)[0], 0.1) << c.phi;
    if (c.etat == 1) {
      EXPECT_GT(valeursDe(v, 7)[0], 0.1);
    }
    if (c.etat == -3) {
      // Air: 2 mu D, its equivalent stress.
      const double* t = valeursDe(v, 14);
      const double tt = t[0] * t[0] + t[4] * t[4] + t[8] * t[8] + 2 * (t[1] * t[1] + t[2] * t[2] + t[5] * t[5]);
      EXPECT_NEAR(valeursDe(v, 8)[0], std::sqrt(1.5 * tt), 1e-12);
      EXPECT_NEAR(valeursDe(v, 5)[1], t[1] / (2 * 0.5), 1e-14);
    }
  }
}

// The element's dead ends stop the whole job with status 1, their message
// on the error stream.
TEST_F(FermolisEVPMini, ArretsDeLElement)
{
  struct Cas {
    const char* message;
    double adim, s0, k, facteur;
  } cas[] = {{"Adim est NUL !", 0.0, 50.0, 20.0, 0.01},
             {"dSigEqu est nul! ", 1.0, 50.0, 0.0, 400.0},
             {"b0 est nul", 1.0, -1.0, 20.0, 0.0}};
  for (const Cas& c : cas)
    EXPECT_EXIT(sortieSurErreur([&] {
                  loi.s0 = c.s0;
                  loi.k = c.k;
                  auto s = cree();
                  Donnees d;
                  d.adim = c.adim;
                  for (double& x : d.A) x *= c.facteur;
                  Valeurs v = valeurs(d, tetra());
                  auto e = simplexe(3, tetra());
                  calcule(*s, *e, v);
                }),
                ::testing::ExitedWithCode(1), c.message)
        << c.message;
}

// Metal couples velocity and pressure with a factor 1 whatever its density,
// also a zero one (no body force), where Ppen over the density is infinite.
TEST_F(FermolisEVPMini, MetalSansDensite)
{
  auto s = cree();
  Donnees d;
  d.rho = 0.0;
  Valeurs v = valeurs(d, reference(3));
  auto e = simplexe(3, reference(3));
  s->set_parametres(e.get(), v.nombre(), v.donnees(), nullptr);
  s->calcul_A12();
  s->calcul_Ab2();
  EXPECT_NEAR(s->a12()[(1 * 3 + 0) * 4 + 3], -1.0 / 24.0, 1e-15);
  EXPECT_NEAR(s->ab2()[0 * 4 + 1], 1.0 / 24.0, 1e-15);
}

// A law without elastic constants (G = 0, E = 0) cannot serve: the run stops
// at the first element instead of dividing by them.
TEST_F(FermolisEVPMini, LoiSansConstantesElastiques)
{
  EXPECT_EXIT(sortieSurErreur([&] {
                loi.E = 0.0;
                auto s = cree();
                Donnees d;
                Valeurs v = valeurs(d, tetra());
                auto e = simplexe(3, tetra());
                calcule(*s, *e, v);
              }),
              ::testing::ExitedWithCode(1),
              "Erreur : SolveurFermolisEVPMini : les lois rheologiques donnent G = 0 et E = 0");
}
