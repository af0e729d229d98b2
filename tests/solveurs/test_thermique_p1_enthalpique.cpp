// The enthalpy heat element of the enthalpy Newton solver on single
// elements: without flow the matrix is conduction plus consistent mass for
// every method; the weighting functions of every "Methode" word against
// their closed forms; the weight theta and the density-free explicit
// convection; the conductivity split and the explicit conduction terms; a
// linear law makes the right-hand side independent of the iterate; the
// right-hand side alone; the keys; the refusals.
#include "UnElementEssai.h"

#include "enregistrement/Enregistrement.h"
#include "solveurs/ThermiqueP1Enthalpique.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace unelement;

namespace {

const char* const type = "ThermiqueP1Enthalpique";
// The degree-2 rule of the tetrahedron is tabulated to about 1e-9.
const double precisionRegle = 1e-8;

struct Etat {
  double kappa = 2.0, rho = 3.0, cp = 1.5, Q = 0.0, dt = 0.25, D = 0.4, kstar = 2.0;
  std::vector<double> v;                  // a constant velocity (zero when empty)
  std::vector<double> Hi, Hn, Ti, Ts;     // nodal (uniform 1 when empty)
  std::vector<double> kappaN, kstarN;     // nodal k and k* (P0 constants when empty)
};

std::vector<double> ouUn(const std::vector<double>& x, int n) { return x.empty() ? std::vector<double>(n, 1.0) : x; }

Valeurs valeurs(int d, const Etat& e)
{
  const int n = d + 1;
  Valeurs v;
  if (e.kappaN.empty()) v.p0({e.kappa}); else v.p1(e.kappaN);
  v.p0({e.rho}).p0({e.cp}).p0({e.Q});
  const std::vector<double> vit = e.v.empty() ? std::vector<double>(static_cast<std::size_t>(d), 0.0) : e.v;
  v.p1(d, n, [&](int, int c) { return vit[static_cast<std::size_t>(c)]; });
  v.p1(ouUn(e.Hi, n)).p1(ouUn(e.Hn, n)).p1(ouUn(e.Ti, n)).p1(ouUn(e.Ts, n));
  v.p0({e.D}).p0({e.dt});
  if (e.kstarN.empty()) v.p0({e.kstar}); else v.p1(e.kstarN);
  return v;
}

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
  testing::internal::CaptureStdout();
  auto s = solveur(type, d, "{ NbChampParametre= " + std::to_string(nb) + " } " + autres);
  testing::internal::GetCapturedStdout();
  modeVerbeux = verbeux;
  return s;
}

ThermiqueP1Enthalpique& thermique(std::unique_ptr<SolveurLocal>& s)
{
  auto* t = dynamic_cast<ThermiqueP1Enthalpique*>(s.get());
  if (!t) throw std::runtime_error("pas un ThermiqueP1Enthalpique");
  return *t;
}

double produit(const Geometrie& g, int d, int i, int j)
{
  double s = 0.0;
  for (int k = 0; k < d; ++k) s += g.grad[i][k] * g.grad[j][k];
  return s;
}

// |K| (k* D grad N_i . grad N_j + rho / dt (1 + delta_ij) / ((d + 1)(d + 2))).
std::vector<double> conductionEtMasse(int d, const Sommets& x, double kstarD, double rhoSurDt)
{
  const int n = d + 1;
  const Geometrie g = geometrie(d, x);
  std::vector<double> A(static_cast<std::size_t>(n * n), 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      A[static_cast<std::size_t>(i * n + j)] =
          g.mesure * (kstarD * produit(g, d, i, j) + rhoSurDt * (i == j ? 2.0 : 1.0) / ((d + 1) * (d + 2)));
  return A;
}

const int dimensions[] = {2, 3};

}  // namespace

// No flow (or TransportDecouple 1 over a flow): W = N for every method, and
// the matrix is conduction at the centroid plus the consistent mass.
TEST(ThermiqueP1Enthalpique, SansVitesseConductionPlusMasse)
{
  for (int d : dimensions)
    for (const char* methode : {"SUPG", "SUPG_TC { Galerkin= 0.3 }", "SUPG_PECLET", "DCS", "Autre"})
      for (bool decouple : {false, true}) {
        const std::string quoi = std::to_string(d) + "D " + methode + (decouple ? " TransportDecouple" : "");
        auto s = element(d, std::string("{ Methode= ") + methode + " }" + (decouple ? " { TransportDecouple= 1 }" : ""));
        const Sommets x = quelconque(d);
        auto e = simplexe(d, x);
        Etat etat;
        if (decouple) etat.v = std::vector<double>(static_cast<std::size_t>(d), 1.5);
        Valeurs v = valeurs(d, etat);
        testing::internal::CaptureStdout();
        const Systeme sys = calcule(*s, *e, v);
        const std::string trace = testing::internal::GetCapturedStdout();
        EXPECT_EQ(trace, "") << quoi;
        compare(sys.a, conductionEtMasse(d, x, etat.kstar * etat.D, etat.rho / etat.dt), precisionRegle, quoi);
        ThermiqueP1Enthalpique& t = thermique(s);
        for (int i = 0; i <= d; ++i)
          for (int k = 0; k < t.donneNbPoints(); ++k)
            ASSERT_EQ(t.donneFonctionTest(i, k), t.donneFonctionForme(i, k)) << quoi;
      }
}

// The weighting functions under a constant flow v: a_j = v.grad N_j,
// U = sum |v_l|, h the largest side of the bounding box. "SUPG" adds
// h a_j / U; "SUPG_TC" weighs by 2 - G or G; "SUPG_PECLET" adds tau a_j,
// tau = h / (sqrt 15 U) (0.5 coth P - 2/P), P = U h rho c / k*, negative
// tau included, nothing at P <= 0.001; "DCS" and unknown words keep N.
TEST(ThermiqueP1Enthalpique, FonctionsDePonderation)
{
  const int d = 2;
  const Sommets x = quelconque(d);
  const Geometrie g = geometrie(d, x);
  const double v[2] = {0.6, -0.8};
  const double U = 1.4;
  double a[3];
  for (int i = 0; i < 3; ++i) a[i] = g.grad[i][0] * v[0] + g.grad[i][1] * v[1];
  auto e = simplexe(d, x);
  const double h = e->tailleBoiteMax();
  // rho c = 4.5.
  const auto tau = [&](double kstar) {
    const double P = U * h * 4.5 / kstar;
    if (P <= 0.001) return 0.0;
    return h / (std::sqrt(15.0) * U) * (0.5 / std::tanh(P) - 2.0 / P);
  };
  struct Cas {
    std::string cles;
    double kstar;
    std::function<double(int, double)> W;  // (node, N)
  };
  const std::vector<Cas> cas = {
      {"{ Methode= SUPG }", 2.0, [&](int i, double N) { return N + h * a[i] / U; }},
      {"", 2.0, [&](int i, double N) { return N + h * a[i] / U; }},
      {"{ Methode= SUPG_TC { Galerkin= 0.5 } }", 2.0, [&](int i, double N) { return a[i] > 0 ? 1.5 * N : 0.5 * N; }},
      {"{ Methode= SUPG_TC }", 2.0, [&](int, double N) { return N; }},
      // P of about 1000: tau > 0.
      {"{ Methode= SUPG_PECLET }", 0.01, [&](int i, double N) { return N + tau(0.01) * a[i]; }},
      // P of about 1: the bracket, and tau, are negative and kept.
      {"{ Methode= SUPG_PECLET }", 5.0, [&](int i, double N) { return N + tau(5.0) * a[i]; }},
      // P below 0.001: Galerkin.
      {"{ Methode= SUPG_PECLET }", 1e5, [&](int, double N) { return N; }},
      {"{ Methode= DCS }", 2.0, [&](int, double N) { return N; }},
      {"{ Methode= supg }", 2.0, [&](int, double N) { return N; }},
  };
  ASSERT_GT(tau(0.01), 0.0);
  ASSERT_LT(tau(5.0), 0.0);
  ASSERT_EQ(tau(1e5), 0.0);
  for (const Cas& c : cas) {
    auto s = element(d, c.cles);
    Etat etat;
    etat.v = {v[0], v[1]};
    etat.kstar = etat.kappa = c.kstar;
    Valeurs vals = valeurs(d, etat);
    testing::internal::CaptureStdout();
    calcule(*s, *e, vals);
    const std::string trace = testing::internal::GetCapturedStdout();
    ThermiqueP1Enthalpique& t = thermique(s);
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < t.donneNbPoints(); ++k)
        EXPECT_NEAR(t.donneFonctionTest(i, k), c.W(i, t.donneFonctionForme(i, k)), 1e-12)
            << c.cles << " k* " << c.kstar << " noeud " << i << " point " << k;
    // DCS traces 1/gamma once per node and point (a constant flow: gamma 0).
    std::size_t lignes = 0;
    for (std::size_t p = trace.find("UnSurGamma= "); p != std::string::npos; p = trace.find("UnSurGamma= ", p + 1))
      ++lignes;
    EXPECT_EQ(lignes, c.cles == "{ Methode= DCS }" ? static_cast<std::size_t>(3 * t.donneNbPoints()) : 0u) << c.cles;
  }
}

// With Galerkin weighting and a constant flow: the convection
// theta rho |K| / (d + 1) v.grad N_j in the matrix, and in the right-hand
// side -(1 - theta) |K| / (d + 1) v.grad H_n, with no density, beside the
// source |K| Q / (d + 1) and the mass rho / dt int N_i H_n.
TEST(ThermiqueP1Enthalpique, ConvectionImpliciteEtExplicite)
{
  for (int d : dimensions) {
    const int n = d + 1;
    const Sommets x = quelconque(d);
    const Geometrie g = geometrie(d, x);
    const double theta = 0.3;
    auto s = element(d, "{ Methode= Galerkin } { Implicite= 0.3 }");
    auto e = simplexe(d, x);
    Etat etat;
    etat.rho = 7.0;
    etat.Q = 1.25;
    etat.v = {0.5, -0.25, 0.75};
    etat.v.resize(static_cast<std::size_t>(d));
    etat.Hn = {1.0, 4.0, 2.0, 3.0};
    etat.Hn.resize(static_cast<std::size_t>(n));
    Valeurs v = valeurs(d, etat);
    const Systeme sys = calcule(*s, *e, v);
    std::vector<double> A = conductionEtMasse(d, x, etat.kstar * etat.D, etat.rho / etat.dt);
    double vGradHn = 0.0;
    std::vector<double> vGradN(static_cast<std::size_t>(n), 0.0);
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < d; ++k) {
        vGradN[static_cast<std::size_t>(j)] += etat.v[static_cast<std::size_t>(k)] * g.grad[j][k];
        vGradHn += etat.v[static_cast<std::size_t>(k)] * g.grad[j][k] * etat.Hn[static_cast<std::size_t>(j)];
      }
    double somme = 0.0;
    for (double h : etat.Hn) somme += h;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j)
        A[static_cast<std::size_t>(i * n + j)] += theta * etat.rho * g.mesure / n * vGradN[static_cast<std::size_t>(j)];
      // int N_i H_n = |K| (H_n,i + sum H_n) / ((d + 1)(d + 2)).
      const double masse = etat.rho / etat.dt * g.mesure * (etat.Hn[static_cast<std::size_t>(i)] + somme) / (n * (n + 1));
      const double attendu = g.mesure * etat.Q / n + masse - (1.0 - theta) * g.mesure / n * vGradHn;
      EXPECT_NEAR(sys.b[static_cast<std::size_t>(i)], attendu, precisionRegle) << d << "D noeud " << i;
    }
    compare(sys.a, A, precisionRegle, std::to_string(d) + "D convection");
  }
}

// CondSplit exactly 1 raises k* to k node by node, any other value
// (0.5, absent) replaces k* by k; the right-hand side carries
// |K| (-k*_c grad N_i.grad T_i + (k*_c - k_c) grad N_i.grad T_s + k*_c D grad N_i.grad H_i).
TEST(ThermiqueP1Enthalpique, CondSplit)
{
  const int d = 2;
  const Sommets x = quelconque(d);
  const Geometrie g = geometrie(d, x);
  struct Cas {
    const char* cles;
    double kstarCentre;
  };
  // k = (1, 2, 3), k* = (2, 1, 5): raised (2, 2, 5), replaced (1, 2, 3).
  const Cas cas[] = {{"{ CondSplit= 1 }", 3.0}, {"{ CondSplit= 0.5 }", 2.0}, {"", 2.0}};
  for (const Cas& c : cas) {
    auto s = element(d, std::string("{ Methode= Galerkin } ") + c.cles);
    auto e = simplexe(d, x);
    Etat etat;
    etat.kappaN = {1.0, 2.0, 3.0};
    etat.kstarN = {2.0, 1.0, 5.0};
    etat.Ti = {1.0, 3.0, 2.0};
    etat.Ts = {0.0, 1.0, 4.0};
    etat.Hi = {2.0, -1.0, 0.5};
    Valeurs v = valeurs(d, etat);
    const Systeme sys = calcule(*s, *e, v);
    compare(sys.a, conductionEtMasse(d, x, c.kstarCentre * etat.D, etat.rho / etat.dt), 1e-12, c.cles);
    for (int i = 0; i <= d; ++i) {
      double gT = 0.0, gTs = 0.0, gH = 0.0;
      for (int j = 0; j <= d; ++j) {
        const double p = produit(g, d, i, j);
        gT += p * etat.Ti[static_cast<std::size_t>(j)];
        gTs += p * etat.Ts[static_cast<std::size_t>(j)];
        gH += p * etat.Hi[static_cast<std::size_t>(j)];
      }
      const double masse = etat.rho / etat.dt * g.mesure / 3.0;  // H_n = 1
      const double attendu =
          masse + g.mesure * (-c.kstarCentre * gT + (c.kstarCentre - 2.0) * gTs + c.kstarCentre * etat.D * gH);
      EXPECT_NEAR(sys.b[static_cast<std::size_t>(i)], attendu, 1e-12) << c.cles << " noeud " << i;
    }
  }
}

// For a linear law T = D H the conduction terms of the iterate cancel:
// the right-hand side does not depend on H_i, so one Newton step solves
// the step.
TEST(ThermiqueP1Enthalpique, LoiLineaireUnPasDeNewton)
{
  for (int d : dimensions) {
    const int n = d + 1;
    auto s = element(d, "{ CondSplit= 1 }");
    auto e = simplexe(d, quelconque(d));
    const auto systeme = [&](std::vector<double> H) {
      Etat etat;
      etat.Q = 0.5;
      etat.Hi = etat.Hn = H;
      etat.Ti = etat.Ts = H;
      for (double& t : etat.Ti) t *= etat.D;
      for (double& t : etat.Ts) t *= etat.D;
      Valeurs v = valeurs(d, etat);
      return calcule(*s, *e, v);
    };
    std::vector<double> H = {5.0, 1.0, 2.0, 3.0}, autre = {-2.0, 7.0, 0.5, 1.0};
    H.resize(static_cast<std::size_t>(n));
    autre.resize(static_cast<std::size_t>(n));
    const Systeme base = systeme(H);
    Etat etat;
    etat.Q = 0.5;
    etat.Hn = H;
    etat.Ti = etat.Ts = autre;
    for (double& t : etat.Ti) t *= etat.D;
    for (double& t : etat.Ts) t *= etat.D;
    etat.Hi = autre;
    Valeurs v = valeurs(d, etat);
    compare(calcule(*s, *e, v).b, base.b, 1e-12, std::to_string(d) + "D : second membre independant de H_i");
  }
}

// The right-hand side alone is the full sequence's, also after another
// element (k* is changed in place: fresh sets for every call).
TEST(ThermiqueP1Enthalpique, SecondMembreSeul)
{
  for (int d : dimensions) {
    auto s = element(d, "{ CondSplit= 1 } { Implicite= 0.5 }");
    auto e = simplexe(d, quelconque(d));
    auto autre = simplexe(d, reference(d));
    const auto etat = [&](double q) {
      return [=] {
        Etat a;
        a.Q = q;
        a.v = {0.5, 0.25, 0.1};
        a.v.resize(static_cast<std::size_t>(d));
        a.Hn = {1.0, 2.0, 0.5, 3.0};
        a.Hn.resize(static_cast<std::size_t>(d + 1));
        a.kappaN = a.kstarN = std::vector<double>(static_cast<std::size_t>(d + 1), 1.0);
        a.kappaN[0] = 3.0;
        return valeurs(d, a);
      };
    };
    verifieSecondMembreSeul(*s, *e, etat(2.0), *autre, etat(-1.0), std::to_string(d) + "D");
  }
}

// The keys: the defaults, and every key read.
TEST(ThermiqueP1Enthalpique, Cles)
{
  struct Cas {
    const char* cles;
    const char* methode;
    double theta, galerkin, condSplit, decouple;
  };
  const Cas cas[] = {
      {"", "SUPG", 1.0, 1.0, 0.0, 0.0},
      {"{ Methode= SUPG_TC { Galerkin= 0.25 } } { Implicite= 0.5 } { CondSplit= 1 } { TransportDecouple= 1 }",
       "SUPG_TC", 0.5, 0.25, 1.0, 1.0},
  };
  for (const Cas& c : cas) {
    auto s = element(2, c.cles);
    const EnthalpieP1::Cles& k = thermique(s).donneCles();
    EXPECT_EQ(k.methode, c.methode) << c.cles;
    EXPECT_EQ(k.theta, c.theta) << c.cles;
    EXPECT_EQ(k.galerkin, c.galerkin) << c.cles;
    EXPECT_EQ(k.condSplit, c.condSplit) << c.cles;
    EXPECT_EQ(k.transportDecouple, c.decouple) << c.cles;
    EXPECT_EQ(s->estSymetrique(), 0);
    EXPECT_EQ(s->nbInconnuesLocales(), 1);
  }
}

// Bad counts, a zero step, sets of the wrong shape: "Erreur :" (or the
// kept texts) and status 1, before any value is used.
TEST(ThermiqueP1Enthalpique, Refus)
{
  enregistre();
  verifieRefusNbChamps(type, 2, 12);
  EXPECT_EXIT(sortieSurErreur([] { solveur(type, 2, "{ Methode= SUPG }"); }), testing::ExitedWithCode(1),
              "Probleme : la cle NbChampParametre n'existe pas!!!");
  struct Cas {
    const char* nom;
    std::function<void(Valeurs&)> change;  // on the sets of a triangle
    const char* message;
  };
  const auto remplace = [](Valeurs& v, int p, std::unique_ptr<SimplexChampDefaut> s) {
    v.vues[static_cast<std::size_t>(p)] = s.get();
    v.porteurs.push_back(std::move(s));
  };
  const std::vector<Cas> cas = {
      {"pas de temps nul", [&](Valeurs& v) {
         Valeurs p;
         p.p0({0.0});
         remplace(v, 10, std::move(p.porteurs[0]));
       },
       "Erreur : ThermiqueP1Enthalpique : le pas de temps \\(champ parametre 10, Dt\\) vaut 0"},
      {"Kappa P0, Kstar P1", [&](Valeurs& v) {
         Valeurs p;
         p.p1({1.0, 1.0, 1.0});
         remplace(v, 11, std::move(p.porteurs[0]));
       },
       "Kappa et Kstar ne sont pas du même type !"},
      {"Rho sur 2 noeuds", [&](Valeurs& v) {
         Valeurs p;
         p.p1({1.0, 1.0});
         remplace(v, 1, std::move(p.porteurs[0]));
       },
       "Erreur : ThermiqueP1Enthalpique : le champ Rho a 2 noeuds"},
      {"vitesse a 1 composante", [&](Valeurs& v) {
         Valeurs p;
         p.p1({1.0, 1.0, 1.0});
         remplace(v, 4, std::move(p.porteurs[0]));
       },
       "Erreur : ThermiqueP1Enthalpique : le champ V a 3 noeuds et 1 composantes"},
  };
  for (const Cas& c : cas)
    EXPECT_EXIT(sortieSurErreur([&] {
                  auto s = element(2);
                  auto e = simplexe(2, quelconque(2));
                  Valeurs v = valeurs(2, Etat{});
                  c.change(v);
                  calcule(*s, *e, v);
                }),
                testing::ExitedWithCode(1), c.message)
        << c.nom;
  // Fewer sets handed to the element than the block declares.
  EXPECT_EXIT(sortieSurErreur([] {
                auto s = element(2);
                auto e = simplexe(2, quelconque(2));
                Valeurs v = valeurs(2, Etat{});
                s->set_parametres(e.get(), 11, v.donnees(), nullptr);
              }),
              testing::ExitedWithCode(1), "Erreur : ThermiqueP1Enthalpique : 11 champs parametres");
}
