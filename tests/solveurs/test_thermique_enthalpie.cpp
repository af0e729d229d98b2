// The enthalpy-increment heat element and the thermal face laws on single
// elements: the element system against closed forms (conduction plus
// consistent mass), a uniform state, the weight theta, the conductivity
// split, skipped elements, the matrix against a finite difference of the
// residual, the test functions of every method, the refusals; the Fourier
// exchange and the imposed flux against their integrals.
#include "UnElementEssai.h"

#include "enregistrement/Enregistrement.h"

#include "solveurs/SFLThermique.h"
#include "solveurs/ThermiqueP1Enthalpique_Inc.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace unelement;

namespace {

const char* const type = "ThermiqueP1Enthalpique_Inc";
// The degree-2 rule of the tetrahedron is tabulated to about 1e-9.
const double precisionRegle = 1e-8;

// The state of one element: constants unless given per node.
struct Etat {
  double kappa = 2.0, rho = 3.0, cp = 1.5, Q = 0.0, dt = 0.25, dtdh = 0.4;
  std::vector<double> v;              // one velocity for the element, d values (zero when empty)
  std::vector<double> H, H0, T, T0;   // nodal (uniform 1 when empty)
  std::vector<double> kappaN, kstarN; // nodal k and k* (P0 constants when empty)
  double kstar = 2.0;
};

std::vector<double> ouUn(const std::vector<double>& x, int n) { return x.empty() ? std::vector<double>(n, 1.0) : x; }

Valeurs valeurs(int d, const Etat& e)
{
  const int n = d + 1;
  Valeurs v;
  if (e.kappaN.empty()) v.p0({e.kappa}); else v.p1(e.kappaN);
  v.p0({e.rho}).p0({e.cp}).p0({e.Q});
  std::vector<double> vit = e.v.empty() ? std::vector<double>(static_cast<std::size_t>(d), 0.0) : e.v;
  v.p1(d, n, [&](int, int c) { return vit[static_cast<std::size_t>(c)]; });
  v.p1(ouUn(e.H, n)).p1(ouUn(e.H0, n)).p1(ouUn(e.T, n)).p1(ouUn(e.T0, n));
  v.p0({e.dtdh}).p0({e.dt});
  if (e.kstarN.empty()) v.p0({e.kstar}); else v.p1(e.kstarN);
  return v;
}

std::string cles(const std::string& autres = "", int nb = 12)
{
  return "{ NbChampParametre= " + std::to_string(nb) + " } " + autres;
}

// The start-up registration, quiet (once per process).
void enregistre()
{
  const bool verbeux = modeVerbeux;
  modeVerbeux = false;
  enregistreExemplaires();
  modeVerbeux = verbeux;
}

std::unique_ptr<SolveurLocal> element(int d, const std::string& autres = "", int nb = 12)
{
  enregistre();
  const bool verbeux = modeVerbeux;
  modeVerbeux = false;
  auto s = solveur(type, d, cles(autres, nb));
  modeVerbeux = verbeux;
  return s;
}

// Conduction |K| k* D grad N_i . grad N_j plus the consistent mass
// |K| rho / dt (1 + delta_ij) / ((d + 1)(d + 2)), for constant fields.
std::vector<double> conductionEtMasse(int d, const Sommets& x, double kstarDtdh, double rhoSurDt)
{
  const int n = d + 1;
  const Geometrie g = geometrie(d, x);
  std::vector<double> A(static_cast<std::size_t>(n * n), 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double gg = 0.0;
      for (int k = 0; k < d; ++k) gg += g.grad[i][k] * g.grad[j][k];
      A[static_cast<std::size_t>(i * n + j)] =
          g.mesure * (kstarDtdh * gg + rhoSurDt * (i == j ? 2.0 : 1.0) / ((d + 1) * (d + 2)));
    }
  return A;
}

struct Forme {
  const char* nom;
  int d;
};
const Forme formes[] = {{"triangle", 2}, {"tetraedre", 3}};

}  // namespace

// v = 0: the matrix is the conduction at the centroid plus the consistent
// mass, whatever the method (the test functions are the shape functions).
TEST(ThermiqueP1Enthalpique_Inc, SansVitesseConductionPlusMasse)
{
  for (const Forme& f : formes)
    for (const char* methode : {"SUPG", "SUPG_TC", "SUPG_PECLET", "DCS", "Autre"}) {
      auto s = element(f.d, std::string("{ Methode= ") + methode + " { Galerkin= 0.3 } }");
      const Sommets x = quelconque(f.d);
      auto e = simplexe(f.d, x);
      Etat etat;
      Valeurs v = valeurs(f.d, etat);
      const Systeme sys = calcule(*s, *e, v);
      compare(sys.a, conductionEtMasse(f.d, x, etat.kstar * etat.dtdh, etat.rho / etat.dt), precisionRegle,
              std::string(f.nom) + " " + methode);
      auto* t = dynamic_cast<ThermiqueP1Enthalpique_Inc*>(s.get());
      for (int i = 0; i <= f.d; ++i)
        for (int k = 0; k < t->donneNbPoints(); ++k)
          ASSERT_EQ(t->donneFonctionTest(i, k), t->donneFonctionForme(i, k)) << f.nom << " " << methode;
    }
}

// A uniform state with H = H0, no source and a flow: the residual is zero,
// for every method and with or without segregation.
TEST(ThermiqueP1Enthalpique_Inc, EtatUniformeResiduNul)
{
  for (const Forme& f : formes)
    for (const char* autres : {"", "{ Methode= SUPG_PECLET }", "{ Segregation= 1 } { Implicite= 0.4 }"}) {
      auto s = element(f.d, autres);
      auto e = simplexe(f.d, quelconque(f.d));
      Etat etat;
      etat.v = {0.7, -0.4, 0.2};
      etat.v.resize(static_cast<std::size_t>(f.d));
      etat.H = etat.H0 = std::vector<double>(static_cast<std::size_t>(f.d + 1), 12.0);
      etat.T = etat.T0 = std::vector<double>(static_cast<std::size_t>(f.d + 1), 5.0);
      Valeurs v = valeurs(f.d, etat);
      const Systeme sys = calcule(*s, *e, v);
      EXPECT_LT(maximum(sys.b), 1e-13) << f.nom << " " << autres;
      EXPECT_GT(maximum(sys.a), 0.0);
    }
}

// The explicit part of the convection, (1 - theta) v.grad H0, carries no
// density; the implicit one does. With theta = 0 the matrix has no
// convection: Galerkin test functions give the matrix of v = 0.
TEST(ThermiqueP1Enthalpique_Inc, PoidsImpliciteEtPartieExplicite)
{
  const int d = 2;
  const Sommets x = quelconque(d);
  auto e = simplexe(d, x);
  const auto residu = [&](double theta, double rho) {
    auto s = element(d, "{ Methode= Galerkin } { Implicite= " + std::to_string(theta) + " }");
    Etat etat;
    etat.rho = rho;
    etat.v = {1.0, 0.5};
    etat.H = etat.H0 = {1.0, 4.0, 2.0};
    Valeurs v = valeurs(d, etat);
    return calcule(*s, *e, v);
  };
  const Systeme a1 = residu(0.0, 1.0), a7 = residu(0.0, 7.0);
  EXPECT_GT(maximum(a1.b), 0.1);
  // Only the time term changes with rho (H = H0 there): none.
  compare(a1.b, a7.b, 1e-13, "theta = 0 : le second membre ne depend pas de rho");
  const Systeme b1 = residu(1.0, 1.0), b7 = residu(1.0, 7.0);
  for (std::size_t i = 0; i < b1.b.size(); ++i) EXPECT_NEAR(b7.b[i], 7.0 * b1.b[i], 1e-12);
  // Explicit and implicit parts of the same field: the two are equal at rho 1.
  compare(a1.b, b1.b, 1e-13, "theta 0 et 1 a rho = 1, H = H0");
  compare(residu(0.0, 1.0).a, conductionEtMasse(d, x, 2.0 * 0.4, 1.0 / 0.25), 1e-12, "theta = 0 : pas de convection");
}

// CondSplit 1 raises k* to k node by node, any other value replaces k* by k;
// k* - k acts on T0 in the residual.
TEST(ThermiqueP1Enthalpique_Inc, DecoupageConductivite)
{
  const int d = 2;
  const Sommets x = quelconque(d);
  const Geometrie g = geometrie(d, x);
  struct Cas {
    const char* cles;
    double kstarCentre, kappaCentre;
  };
  // k = (1, 2, 3), k* = (2, 1, 5): raised (2, 2, 5), replaced (1, 2, 3).
  const Cas cas[] = {{"{ CondSplit= 1 }", 3.0, 2.0}, {"{ CondSplit= 0 }", 2.0, 2.0}, {"", 2.0, 2.0}};
  for (const Cas& c : cas) {
    auto s = element(d, std::string("{ Methode= Galerkin } ") + c.cles);
    auto e = simplexe(d, x);
    Etat etat;
    etat.kappaN = {1.0, 2.0, 3.0};
    etat.kstarN = {2.0, 1.0, 5.0};
    etat.T = {1.0, 3.0, 2.0};
    etat.T0 = {0.0, 1.0, 4.0};
    Valeurs v = valeurs(d, etat);
    const Systeme sys = calcule(*s, *e, v);
    compare(sys.a, conductionEtMasse(d, x, c.kstarCentre * etat.dtdh, etat.rho / etat.dt), 1e-12, c.cles);
    for (int i = 0; i <= d; ++i) {
      double gT = 0.0, gT0 = 0.0;
      for (int k = 0; k < d; ++k)
        for (int j = 0; j <= d; ++j) {
          gT += g.grad[i][k] * g.grad[j][k] * etat.T[static_cast<std::size_t>(j)];
          gT0 += g.grad[i][k] * g.grad[j][k] * etat.T0[static_cast<std::size_t>(j)];
        }
      const double attendu = g.mesure * (-c.kstarCentre * gT + (c.kstarCentre - c.kappaCentre) * gT0);
      EXPECT_NEAR(sys.b[static_cast<std::size_t>(i)], attendu, 1e-12) << c.cles << " noeud " << i;
    }
  }
}

// A flat element and a boundary-face row (its last node the largest finite
// double) get a zero system, also after a regular element.
TEST(ThermiqueP1Enthalpique_Inc, ElementsSautes)
{
  for (const Forme& f : formes) {
    auto s = element(f.d);
    Sommets plat = quelconque(f.d);
    // The last vertex on the edge of the first two: zero measure.
    for (int k = 0; k < 3; ++k) plat[static_cast<std::size_t>(f.d)][k] = 0.5 * (plat[0][k] + plat[1][k]);
    struct Cas {
      const char* nom;
      std::unique_ptr<Simplex> e;
    };
    Cas cas[] = {{"mesure < 1e-16", simplexe(f.d, plat)}, {"ligne de face", faceSansSommet(f.d, quelconque(f.d))}};
    for (Cas& c : cas) {
      auto regulier = simplexe(f.d, quelconque(f.d));
      Etat etat;
      etat.Q = 3.0;
      Valeurs v = valeurs(f.d, etat), w = valeurs(f.d, etat);
      calcule(*s, *regulier, w);
      const Systeme sys = calcule(*s, *c.e, v);
      EXPECT_EQ(maximum(sys.a), 0.0) << f.nom << " " << c.nom;
      EXPECT_EQ(maximum(sys.b), 0.0) << f.nom << " " << c.nom;
      EXPECT_TRUE(dynamic_cast<ThermiqueP1Enthalpique_Inc*>(s.get())->estSaute());
    }
  }
}

// For a linear law T = H / c (dT/dH = 1/c) the residual b(H) is affine in H
// and the matrix is its exact derivative: b(H + e_j) - b(H) = -A e_j, with a
// flow, SUPG test functions, theta = 0.7, with and without segregation.
TEST(ThermiqueP1Enthalpique_Inc, MatriceDiffenceFinieDuResidu)
{
  const double c = 2.5;
  for (const Forme& f : formes)
    for (const char* autres : {"{ Implicite= 0.7 }", "{ Implicite= 0.7 } { Segregation= 1 }",
                               "{ Implicite= 0.7 } { Methode= SUPG_TC { Galerkin= 0.4 } }"}) {
      const int n = f.d + 1;
      auto s = element(f.d, autres);
      auto e = simplexe(f.d, quelconque(f.d));
      Etat etat;
      etat.v = {0.8, -0.3, 0.5};
      etat.v.resize(static_cast<std::size_t>(f.d));
      etat.cp = c;
      etat.dtdh = 1.0 / c;
      etat.Q = 1.7;
      etat.H0 = {2.0, 3.0, 1.0, 4.0};
      etat.H0.resize(static_cast<std::size_t>(n));
      etat.T0 = etat.H0;
      for (double& t : etat.T0) t /= c;
      const auto residu = [&](const std::vector<double>& H) {
        Etat a = etat;
        a.H = H;
        a.T = H;
        for (double& t : a.T) t /= c;
        Valeurs v = valeurs(f.d, a);
        return calcule(*s, *e, v);
      };
      std::vector<double> H = {5.0, 1.0, 2.0, 3.0};
      H.resize(static_cast<std::size_t>(n));
      const Systeme base = residu(H);
      for (int j = 0; j < n; ++j) {
        std::vector<double> Hj = H;
        Hj[static_cast<std::size_t>(j)] += 1.0;
        const Systeme autre = residu(Hj);
        for (int i = 0; i < n; ++i)
          EXPECT_NEAR(base.b[static_cast<std::size_t>(i)] - autre.b[static_cast<std::size_t>(i)],
                      base.a[static_cast<std::size_t>(i * n + j)], 1e-11)
              << f.nom << " " << autres << " (" << i << ", " << j << ")";
      }
    }
}

// The test functions of a flow: "SUPG" adds h a_i / |v|, "SUPG_TC" weighs
// by 2 - g or g, "SUPG_PECLET" with segregation adds tau a_i, without it
// max(tau, 0) a_i above Pe = 0.001 (a negative tau is not used).
TEST(ThermiqueP1Enthalpique_Inc, FonctionsTest)
{
  const int d = 2;
  const Sommets x = quelconque(d);
  const Geometrie g = geometrie(d, x);
  const double v[2] = {0.6, 0.8};  // |v| = 1
  double a[3];
  double somme = 0.0;
  for (int i = 0; i < 3; ++i) {
    a[i] = g.grad[i][0] * v[0] + g.grad[i][1] * v[1];
    somme += std::fabs(a[i]);
  }
  auto e = simplexe(d, x);
  const double h = e->tailleBoiteMax();
  const double r15 = std::sqrt(15.0);
  const auto tauSansSegregation = [&](double beta) {
    const double Pe = h * beta;
    if (Pe <= 0.001) return 0.0;
    const double coth = (1 + std::exp(-2 * Pe)) / (1 - std::exp(-2 * Pe));
    return std::max(h / r15 * (0.5 * coth - 2 / Pe), 0.0);
  };
  const auto tauSegregation = [&](double beta) {
    const double hp = 2.0 / somme, Pe = 0.5 * hp * beta;
    return hp * (1 / std::tanh(Pe) - 1 / Pe) / r15;
  };
  struct Cas {
    std::string cles;
    double kstar;
    std::function<double(int, double)> W;  // (node, N)
  };
  // beta = rho cp / k* = 4.5 / k*.
  const std::vector<Cas> cas = {
      {"{ Methode= SUPG }", 2.0, [&](int i, double N) { return N + h * a[i]; }},
      {"{ Methode= SUPG_TC { Galerkin= 0.3 } }", 2.0,
       [&](int i, double N) { return a[i] > 0 ? N * 1.7 : N * 0.3; }},
      {"{ Methode= SUPG_TC }", 2.0, [&](int, double N) { return N; }},
      // Pe well above 4: a positive tau.
      {"{ Methode= SUPG_PECLET }", 0.01, [&](int i, double N) { return N + tauSansSegregation(450.0) * a[i]; }},
      // 0.001 < Pe < 4: tau < 0, kept at 0.
      {"{ Methode= SUPG_PECLET }", 4.5, [&](int, double N) { return N; }},
      {"{ Methode= SUPG_PECLET }", 1e9, [&](int, double N) { return N; }},
      {"{ Methode= SUPG_PECLET } { Segregation= 1 }", 2.0,
       [&](int i, double N) { return N + tauSegregation(2.25) * a[i]; }},
      {"{ Methode= SUPG_PECLET } { Segregation= 1 }", 0.05,
       [&](int i, double N) { return N + tauSegregation(90.0) * a[i]; }},
      {"{ Methode= Galerkin }", 2.0, [&](int, double N) { return N; }},
  };
  ASSERT_GT(tauSansSegregation(450.0), 0.0);
  for (const Cas& c : cas) {
    auto s = element(d, c.cles);
    Etat etat;
    etat.v = {v[0], v[1]};
    etat.kstar = etat.kappa = c.kstar;
    Valeurs vals = valeurs(d, etat);
    calcule(*s, *e, vals);
    auto* t = dynamic_cast<ThermiqueP1Enthalpique_Inc*>(s.get());
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < t->donneNbPoints(); ++k)
        EXPECT_NEAR(t->donneFonctionTest(i, k), c.W(i, t->donneFonctionForme(i, k)), 1e-12)
            << c.cles << " k* " << c.kstar << " noeud " << i << " point " << k;
  }
}

// "TransportDecouple" 1 removes the flow: W = N and no convection term.
TEST(ThermiqueP1Enthalpique_Inc, TransportDecouple)
{
  const int d = 3;
  const Sommets x = quelconque(d);
  auto s = element(d, "{ TransportDecouple= 1 }");
  auto e = simplexe(d, x);
  Etat etat;
  etat.v = {3.0, 1.0, -2.0};
  Valeurs v = valeurs(d, etat);
  const Systeme sys = calcule(*s, *e, v);
  const std::vector<double> attendu = conductionEtMasse(d, x, etat.kstar * etat.dtdh, etat.rho / etat.dt);
  compare(sys.a, attendu, precisionRegle, "TransportDecouple");
}

// The right-hand side alone is the full sequence's, also after another
// element (k* is changed in place: fresh sets for every call).
TEST(ThermiqueP1Enthalpique_Inc, SecondMembreSeul)
{
  for (const Forme& f : formes) {
    auto s = element(f.d, "{ CondSplit= 1 } { Segregation= 1 }");
    auto e = simplexe(f.d, quelconque(f.d));
    auto autre = simplexe(f.d, reference(f.d));
    const auto etat = [&](double q) {
      return [=] {
        Etat a;
        a.Q = q;
        a.v = {0.5, 0.25, 0.1};
        a.v.resize(static_cast<std::size_t>(f.d));
        a.H = {1.0, 2.0, 0.5, 3.0};
        a.H.resize(static_cast<std::size_t>(f.d + 1));
        a.kappaN = a.kstarN = std::vector<double>(static_cast<std::size_t>(f.d + 1), 1.0);
        a.kappaN[0] = 3.0;
        return valeurs(f.d, a);
      };
    };
    verifieSecondMembreSeul(*s, *e, etat(2.0), *autre, etat(-1.0), f.nom);
  }
}

// The keys and their echoes: a block with only "NbChampParametre" keeps the
// defaults and says so (CondSplit even when not verbose).
TEST(ThermiqueP1Enthalpique_Inc, ClesParDefaut)
{
  enregistre();
  const bool verbeux = modeVerbeux;
  modeVerbeux = true;
  testing::internal::CaptureStdout();
  auto s = solveur(type, 2, cles());
  const std::string sortie = testing::internal::GetCapturedStdout();
  modeVerbeux = false;
  testing::internal::CaptureStdout();
  solveur(type, 2, cles());
  const std::string muet = testing::internal::GetCapturedStdout();
  modeVerbeux = verbeux;
  auto* t = dynamic_cast<ThermiqueP1Enthalpique_Inc*>(s.get());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->donneMethode(), "SUPG");
  EXPECT_EQ(t->donneImplicite(), 1.0);
  EXPECT_EQ(t->donneGalerkin(), 1.0);
  EXPECT_EQ(t->donneCondSplit(), 0.0);
  EXPECT_EQ(t->donneSegregation(), 0);
  EXPECT_NE(sortie.find(" \nImplicite Garde sa valeur a : 1\n Galerkin Garde sa valeur a : 1\n Upwind garde sa valeur "
                        "a : 0.5\n Type de Methode : SUPG\n CondSplit Garde sa valeur a : 0\n"),
            std::string::npos)
      << sortie;
  EXPECT_NE(muet.find(" CondSplit Garde sa valeur a : 0\n"), std::string::npos) << muet;
  EXPECT_EQ(muet.find("Implicite"), std::string::npos) << muet;
  EXPECT_EQ(t->estSymetrique(), 0);
  EXPECT_EQ(t->nbInconnuesLocales(), 1);
}

TEST(ThermiqueP1Enthalpique_Inc, Refus)
{
  enregistre();
  verifieRefusNbChamps(type, 2, 12);
  verifieRefusNbChamps(type, 3, 21, "{ Segregation= 1 } { SolideDeformable= 1 }");
  EXPECT_EXIT(sortieSurErreur([] { solveur(type, 2, cles("{ SolideDeformable= 1 }")); }), testing::ExitedWithCode(1),
              "On ne peut faire SolideDeformable = 1 que si SegregationTPE = 1");
  // A P0 conductivity with a P1 split one: status 1, not 0.
  EXPECT_EXIT(sortieSurErreur([] {
                auto s = element(2);
                auto e = simplexe(2, quelconque(2));
                Etat etat;
                etat.kstarN = {1.0, 1.0, 1.0};
                Valeurs v = valeurs(2, etat);
                calcule(*s, *e, v);
              }),
              testing::ExitedWithCode(1), "Kappa et Kstar ne sont pas du même type !");
  // With the deformable solid every set it reads must be P1: a P0 density
  // on a tetrahedron gives the sum 13.
  EXPECT_EXIT(sortieSurErreur([] {
                auto s = element(3, "{ Segregation= 1 } { SolideDeformable= 1 }", 21);
                auto e = simplexe(3, quelconque(3));
                Valeurs v = valeurs(3, Etat{});
                while (v.nombre() < 21) v.p1(3, 4, [](int, int) { return 0.5; });
                calcule(*s, *e, v);
              }),
              testing::ExitedWithCode(1), "ils doivent etre P1 \ntest= 13\n");
  // Sets the element would read past, and a step that would make the mass
  // term infinite: refused before any use.
  struct Cas {
    const char* nom;
    int position;
    std::vector<double> valeurs;  // a one-component set of that many nodes (one: P0)
    const char* message;
  };
  const std::vector<Cas> cas = {
      {"pas de temps nul", 10, {0.0}, "le pas de temps \\(champ parametre 10, Dt\\) vaut 0"},
      {"DtDh sur 2 noeuds", 9, {0.4, 0.4}, "le champ DtDh a 2 noeuds"},
      {"vitesse a 1 composante", 4, {0.0, 0.0, 0.0}, "le champ V a 3 noeuds et 1 composantes"},
  };
  for (const Cas& c : cas)
    EXPECT_EXIT(sortieSurErreur([&] {
                  auto s = element(2);
                  auto e = simplexe(2, quelconque(2));
                  Valeurs v = valeurs(2, Etat{});
                  Valeurs p;
                  if (c.valeurs.size() == 1)
                    p.p0(c.valeurs);
                  else
                    p.p1(c.valeurs);
                  v.vues[static_cast<std::size_t>(c.position)] = p.vues[0];
                  calcule(*s, *e, v);
                }),
                testing::ExitedWithCode(1), c.message)
        << c.nom;
}

// The deformable solid on an element where liquid and solid move alike and
// every point is mushy: the deformable terms vanish (Dl = Ds) and the
// convection is the mixture's, rho_k u.grad N_j with u = v.
TEST(ThermiqueP1Enthalpique_Inc, SolideDeformableVitessesEgales)
{
  const int d = 2, n = 3;
  const Sommets x = quelconque(d);
  auto s = element(d, "{ Segregation= 1 } { SolideDeformable= 1 } { Methode= Galerkin }", 21);
  auto e = simplexe(d, x);
  const double rl = 2.0, rs = 4.0, fs = 0.25, L = 10.0;
  const double vit[2] = {0.3, 0.1};
  Valeurs v;
  v.p0({2.0});
  v.p1({3.0, 3.0, 3.0});  // rho
  v.p1({1.0, 1.0, 1.0});  // cp
  v.p0({0.0});
  v.p1(d, n, [&](int, int c) { return vit[c]; });
  v.p1({1.0, 2.0, 3.0}).p1({1.0, 2.0, 3.0}).p1({1.0, 1.0, 1.0}).p1({1.0, 1.0, 1.0});
  v.p1({0.4, 0.4, 0.4}).p0({0.25}).p0({2.0}).p0({0}).p0({0});
  v.p1({fs, fs, fs});     // 14
  v.p0({0}).p0({rl}).p0({rs});
  v.p1(d, n, [&](int, int c) { return vit[c]; });  // 18 the solid velocity
  v.p0({0}).p0({L});
  const Systeme sys = calcule(*s, *e, v);
  const Geometrie g = geometrie(d, x);
  const double rk = (1 - fs) * rl + fs * rs;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double gg = 0.0, vg = 0.0;
      for (int k = 0; k < d; ++k) {
        gg += g.grad[i][k] * g.grad[j][k];
        vg += vit[k] * g.grad[j][k];
      }
      const double attendu = g.mesure * (2.0 * gg * 0.4 + rk * vg / 3.0 + rk / 0.25 * (i == j ? 2.0 : 1.0) / 12.0);
      EXPECT_NEAR(sys.a[static_cast<std::size_t>(i * n + j)], attendu, 1e-12) << i << " " << j;
    }
}

// --- Face laws --------------------------------------------------------------------

namespace {

std::unique_ptr<SolveurFrontiereLocal> face(const std::string& typeFace, int d, const std::string& autres,
                                            int inconnuesVolumiques = 1)
{
  enregistre();
  DossierTemporaire dossier;
  const std::string fichier = dossier / "frontiere.kwd";
  std::ofstream(fichier) << "{ SolveurFrontiereLocal= { Type= " << typeFace << " } " << autres << " }\n";
  ManagerDeFichier racine(fichier);
  std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle("SolveurFrontiereLocal"));
  std::unique_ptr<SolveurFrontiereLocal> s(SolveurFrontiereLocal::creeSolveurFrontiereLocal(bloc.get()));
  s->setBlockSizeVolumique(inconnuesVolumiques);
  s->initialise(d, d + 1);
  return s;
}

// Integrals of the face shape functions over a face of measure m with d
// nodes: int l_i = m / d, int l_i l_j = m (1 + delta_ij) / (d (d + 1)).
double integrale(int d, double m) { return m / d; }
double integraleProduit(int d, double m, int i, int j) { return m * (i == j ? 2.0 : 1.0) / (d * (d + 1)); }

double mesureFace(int d, const Sommets& x) { return simplexeFace(d, x)->calculMesure(nullptr); }

}  // namespace

// A scalar face law under a volume solver of several unknowns per node
// would leave them out of its face system: refused.
TEST(SFLFourier, SolveurVolumiqueScalaireSeulement)
{
  for (const char* type : {"SFLFourier", "SFLFluxThermique"})
    EXPECT_EXIT(sortieSurErreur([&] { face(type, 2, "", 3); }), testing::ExitedWithCode(1),
                std::string("Erreur : ") + type + " : le solveur volumique a 3 inconnues par noeud, 1 attendue")
        << type;
}

// Constant values on a segment in the plane and a triangle in space.
TEST(SFLFourier, EchangeEtRayonnement)
{
  const double sigma = 5.6696e-8;
  struct Cas {
    const char* nom;
    std::string cles;
    std::vector<double> p;  // Te, h, g, T, then eps or a placeholder and the switch
    double H;               // effective coefficient, 0: no contribution
    int E;
  };
  const double Te = 300, T = 1000, h = 20, gF = 0.5;
  const double Hr = h + 0.5 * sigma * (T + Te) * (T * T + Te * Te);
  const std::vector<Cas> cas = {
      {"4 parametres", "", {Te, h, gF, T}, h, 1},
      {"5 parametres : rayonnement", "", {Te, h, gF, T, 0.5}, Hr, 1},
      {"6 parametres : pas de rayonnement, interrupteur 1", "", {Te, h, gF, T, 0.5, 1.0}, h, 1},
      {"interrupteur 0", "", {Te, h, gF, T, 0.5, 0.0}, 0.0, 1},
      {"interrupteur 2", "", {Te, h, gF, T, 0.5, 2.0}, 0.0, 1},
      {"h = 0 sans rayonnement", "", {Te, 0.0, gF, T}, 0.0, 1},
      {"h = 0 avec rayonnement", "", {Te, 0.0, gF, T, 0.5}, Hr - h, 1},
      {"Enthalpie 0", "{ Enthalpie= 0 }", {Te, h, gF, T}, h, 0},
      {"Enthalpie 0 et T = Te", "{ Enthalpie= 0 }", {Te, h, gF, Te}, h, 0},
  };
  for (const Forme& f : formes)
    for (const Cas& c : cas) {
      const Sommets x = quelconque(f.d);
      auto s = face("SFLFourier", f.d, c.cles);
      auto fa = simplexeFace(f.d, x);
      Valeurs v;
      for (double p : c.p) v.p0({p});
      ConditionsLibres libres(f.d + 1);
      const Systeme sys = calculeFace(*s, *fa, v, &libres.table);
      const int nn = f.d + 1;
      const double m = mesureFace(f.d, x);
      const double Tc = c.p[3];
      for (int i = 0; i < nn; ++i) {
        const double b = i < f.d ? -c.H * (c.E * Tc - Te) * integrale(f.d, m) : 0.0;
        EXPECT_NEAR(sys.b[static_cast<std::size_t>(i)], b, 1e-9 * std::max(1.0, std::fabs(b))) << f.nom << " " << c.nom;
        for (int j = 0; j < nn; ++j) {
          const double a = i < f.d && j < f.d ? c.H * gF * integraleProduit(f.d, m, i, j) : 0.0;
          EXPECT_NEAR(sys.a[static_cast<std::size_t>(i * nn + j)], a, 1e-12 * std::max(1.0, std::fabs(a)))
              << f.nom << " " << c.nom << " (" << i << ", " << j << ")";
        }
      }
    }
}

// Values that vary along the face are interpolated at the points: a linear
// T_ext on a segment gives int (h (T_ext - E T)) l_i exactly.
TEST(SFLFourier, ValeursInterpolees)
{
  const int d = 2;
  const Sommets x = quelconque(d);
  auto s = face("SFLFourier", d, "");
  auto fa = simplexeFace(d, x);
  Valeurs v;
  v.p1({100.0, 200.0, 0.0}).p0({3.0}).p0({1.0}).p0({0.0});
  const Systeme sys = calculeFace(*s, *fa, v, nullptr);
  const double m = mesureFace(d, x);
  // int Te l_0 = m (2 Te_0 + Te_1) / 6.
  EXPECT_NEAR(sys.b[0], 3.0 * m * (200.0 + 200.0) / 6.0, 1e-10);
  EXPECT_NEAR(sys.b[1], 3.0 * m * (100.0 + 400.0) / 6.0, 1e-10);
}

TEST(SFLFluxThermique, FluxImpose)
{
  struct Cas {
    const char* nom;
    std::vector<std::vector<double>> p;  // P0 sets
    std::vector<std::vector<int>> imposes;
    double q;  // constant flux that acts, 0: none
  };
  const std::vector<Cas> cas = {
      {"flux constant", {{7.0}}, {}, 7.0},
      {"interrupteur 1", {{7.0}, {1.0}}, {}, 7.0},
      {"interrupteur 0", {{7.0}, {0.0}}, {}, 0.0},
      {"interrupteur 2", {{7.0}, {2.0}}, {}, 0.0},
      {"flux nul", {{0.0}}, {}, 0.0},
      {"noeud 0 impose", {{7.0}}, {{0}}, 7.0},
  };
  for (const Forme& f : formes)
    for (const Cas& c : cas) {
      const Sommets x = quelconque(f.d);
      auto s = face("SFLFluxThermique", f.d, "");
      auto fa = simplexeFace(f.d, x);
      Valeurs v;
      for (const auto& p : c.p) v.p0(p);
      ConditionsImposees tab(f.d + 1, 1, c.imposes);
      const Systeme sys = calculeFace(*s, *fa, v, &tab.table);
      const double m = mesureFace(f.d, x);
      for (int i = 0; i <= f.d; ++i) {
        const bool impose = !c.imposes.empty() && i == 0;
        const double attendu = i < f.d && !impose ? c.q * integrale(f.d, m) : 0.0;
        EXPECT_NEAR(sys.b[static_cast<std::size_t>(i)], attendu, 1e-12) << f.nom << " " << c.nom << " noeud " << i;
      }
      EXPECT_TRUE(sys.a.empty() || maximum(sys.a) == 0.0);
    }
}

// A flux given point by point (two components on a segment's two points)
// is used as given, not interpolated; a constant flux q on a segment of
// length L gives q L / 2 to each end.
TEST(SFLFluxThermique, ValeursParPoint)
{
  const int d = 2;
  const Sommets x = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}};
  auto s = face("SFLFluxThermique", d, "");
  auto fa = simplexeFace(d, x);
  Valeurs constant;
  constant.p0({3.0});
  const Systeme a = calculeFace(*s, *fa, constant, nullptr);
  EXPECT_NEAR(a.b[0], 3.0, 1e-14);
  EXPECT_NEAR(a.b[1], 3.0, 1e-14);
  Valeurs parPoint;
  parPoint.p0({1.0, 5.0});
  const Systeme b = calculeFace(*s, *fa, parPoint, nullptr);
  // Gauss points at (1 -+ 1/sqrt 3)/2 along the face, weights 1/2: the sum
  // of the two ends is L (1 + 5) / 2 whatever the order of the points.
  EXPECT_NEAR(b.b[0] + b.b[1], 6.0, 1e-13);
  EXPECT_GT(std::fabs(b.b[0] - b.b[1]), 1.0);
  EXPECT_EQ(b.b[2], 0.0);
}
