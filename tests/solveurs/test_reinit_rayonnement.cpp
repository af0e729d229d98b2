// The saturated-profile reinitialisation element and the M1 radiation
// element on one triangle or tetrahedron, their blocks taken against closed
// forms computed here from the vertices: the mass matrix of P1 functions
// |K| (1 + delta_ij) / ((d + 1)(d + 2)), the constant gradients, and the
// stabilisation parameters from their definitions.
#include "UnElementEssai.h"

#include "enregistrement/Enregistrement.h"
#include "solveurs/ReinitLevellerT.h"
#include "solveurs/SolveurRayonnementM1.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace unelement;

class ReinitRayonnement : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

double masse(int d, double mesure, int i, int j) { return mesure * (i == j ? 2.0 : 1.0) / ((d + 1) * (d + 2)); }

double gradScal(const Geometrie& g, int d, int i, int j)
{
  double s = 0.0;
  for (int k = 0; k < d; ++k) s += g.grad[i][k] * g.grad[j][k];
  return s;
}

// --- ReinitLevellerT ------------------------------------------------------------

std::unique_ptr<SolveurLocal> reinit(int d, int nbChamps)
{
  return solveur("ReinitLevellerT", d, "{ NbChampParametre= " + std::to_string(nbChamps) + " }");
}

// phi0, phi_n, psi as vertex values, then dt, beta and (optionally) nu.
Valeurs valeursReinit(const std::vector<double>& phi0, const std::vector<double>& phin, const std::vector<double>& psi,
                      double dt, double beta, const std::vector<double>& nu = {})
{
  Valeurs v;
  v.p1(phi0).p1(phin).p1(psi).p0({dt}).p0({beta});
  if (!nu.empty()) v.p0(nu);
  return v;
}

// psi = 0 on the element: S = 0, so U, F and D vanish and the test functions
// are the basis functions: the system is the time mass and the diffusion
// alone, with five fields (nu = 0) or six.
TEST_F(ReinitRayonnement, ReinitSansSigneGardeTempsEtDiffusion)
{
  struct Cas {
    int d, nbChamps;
    double dt, nu;
  };
  for (const Cas& c : {Cas{2, 5, 0.25, 0.0}, Cas{2, 6, 0.25, 0.3}, Cas{3, 6, 0.5, 0.7}, Cas{3, 6, 0.0, 0.7}}) {
    SCOPED_TRACE("d " + std::to_string(c.d) + " champs " + std::to_string(c.nbChamps) + " dt " + std::to_string(c.dt));
    const int n = c.d + 1;
    auto s = reinit(c.d, c.nbChamps);
    const Sommets x = quelconque(c.d);
    auto e = simplexe(c.d, x);
    const Geometrie g = geometrie(c.d, x);
    std::vector<double> phi0, phin, psi(static_cast<std::size_t>(n), 0.0);
    for (int j = 0; j < n; ++j) {
      phi0.push_back(0.4 * x[j][0] - 0.3 * x[j][1] + 0.1);
      phin.push_back(1.0 + 0.5 * j);
    }
    Valeurs v = valeursReinit(phi0, phin, psi, c.dt, 2.0, c.nbChamps > 5 ? std::vector<double>{c.nu} : std::vector<double>{});
    const Systeme sys = calcule(*s, *e, v, nullptr);
    auto* r = dynamic_cast<ReinitLevellerT*>(s.get());
    ASSERT_TRUE(r);
    const double inv = c.dt == 0.0 ? 0.0 : 1.0 / c.dt;
    const double nu = c.nbChamps > 5 ? c.nu : 0.0;
    EXPECT_EQ(r->donneDiffusion(), nu);
    for (int i = 0; i < n; ++i) {
      double bi = 0.0;
      for (int j = 0; j < n; ++j) {
        const double attendu = inv * masse(c.d, g.mesure, i, j) + nu * g.mesure * gradScal(g, c.d, i, j);
        // The rules' points are tabulated to ten digits.
        EXPECT_NEAR(sys.a[static_cast<std::size_t>(i * n + j)], attendu, 1e-9) << i << " " << j;
        bi += inv * masse(c.d, g.mesure, i, j) * phin[static_cast<std::size_t>(j)];
      }
      EXPECT_NEAR(sys.b[static_cast<std::size_t>(i)], bi, 1e-9) << i;
    }
  }
}

// A flat phi0 gives delta = alpha, U = 0 and n = 0: W = N and W' = N,
// whatever psi; the guard of the upwind weights keeps them finite.
TEST_F(ReinitRayonnement, ReinitPhi0PlatDonneLesFonctionsDeBase)
{
  for (int d : {2, 3}) {
    const int n = d + 1;
    auto s = reinit(d, 5);
    auto e = simplexe(d, quelconque(d));
    std::vector<double> plat(static_cast<std::size_t>(n), 0.05), psi;
    for (int j = 0; j < n; ++j) psi.push_back(0.2 + 0.1 * j);
    Valeurs v = valeursReinit(plat, plat, psi, 0.1, 3.0);
    calcule(*s, *e, v);
    auto* r = dynamic_cast<ReinitLevellerT*>(s.get());
    ASSERT_FALSE(r->estSaute());
    for (int g = 0; g < r->donneNbPoints(); ++g) {
      for (int k = 0; k < d; ++k) EXPECT_EQ(r->donneVitesse(g, k), 0.0);
      for (int i = 0; i < n; ++i) EXPECT_NEAR(r->donnePoidsTest(i, g), r->donneFonctionBase(i, g), 1e-15);
    }
    for (int q = 0; q < r->donneNbPointsSource(); ++q)
      for (int i = 0; i < n; ++i) EXPECT_NEAR(r->donnePoidsTestSource(i, q), r->donneFonctionBaseSource(i, q), 1e-15);
  }
}

// Beyond saturation (|beta phi0| > 1) the source F = S |B| keeps the sign
// of S while D changes sign with B.
TEST_F(ReinitRayonnement, ReinitAuDelaDeLaSaturation)
{
  const int d = 2, n = 3;
  const double beta = 2.0;
  for (double signe : {1.0, -1.0}) {
    auto s = reinit(d, 5);
    auto e = simplexe(d, quelconque(d));
    // phi0 = 0.8: beta phi0 = 1.6, B < 0; phi0 = 0.2: B > 0.
    for (double phi : {0.8, 0.2}) {
      std::vector<double> phi0(static_cast<std::size_t>(n), phi), psi(static_cast<std::size_t>(n), signe * 0.3);
      Valeurs v = valeursReinit(phi0, phi0, psi, 0.1, beta);
      calcule(*s, *e, v);
      auto* r = dynamic_cast<ReinitLevellerT*>(s.get());
      const double B = 1.0 - beta * beta * phi * phi;
      const double h = r->donneTaille();
      const double S = signe * 0.3 / std::sqrt(h * h + 0.09);
      for (int q = 0; q < r->donneNbPointsSource(); ++q) {
        EXPECT_NEAR(r->donneSource(q), S * std::fabs(B), 1e-14);
        EXPECT_GT(r->donneSource(q) * signe, 0.0);
        EXPECT_NEAR(r->donneReaction(q), 2.0 * S * beta * beta * phi * B / std::sqrt(h * h + B * B), 1e-13);
        EXPECT_GT(r->donneReaction(q) * signe * B, 0.0);
      }
    }
  }
}

// An element whose smallest bounding-box side is below 1e-16 adds a zero
// system even though its measure (2.5e-15) is not small.
TEST_F(ReinitRayonnement, ReinitBoiteMinusculeSautee)
{
  const Sommets x = {{0, 0, 0}, {100, 0, 0}, {50, 5e-17, 0}};
  auto s = reinit(2, 5);
  auto e = simplexe(2, x);
  Valeurs v = valeursReinit({0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, 0.1, 2.0);
  const Systeme sys = calcule(*s, *e, v);
  EXPECT_TRUE(dynamic_cast<ReinitLevellerT*>(s.get())->estSaute());
  EXPECT_EQ(maximum(sys.a), 0.0);
  EXPECT_EQ(maximum(sys.b), 0.0);
}

TEST_F(ReinitRayonnement, ReinitRefus)
{
  verifieRefusNbChamps("ReinitLevellerT", 2, 5);
  for (double beta : {0.0, -1.0}) {
    EXPECT_EXIT(sortieSurErreur([&] {
                  auto s = reinit(2, 5);
                  auto e = simplexe(2, quelconque(2));
                  Valeurs v = valeursReinit({0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, 0.1, beta);
                  calcule(*s, *e, v);
                }),
                ::testing::ExitedWithCode(1), "Erreur : ReinitLevellerT : le parametre beta")
        << beta;
  }
}

// A value set of neither one node nor one per vertex, in place of set
// `rang` of `v` (kept alive by `porteur`): its nodes would be read past or
// stand for the wrong vertices.
void remplaceParNoeuds(Valeurs& v, Valeurs& porteur, int rang, int nbNoeuds, int nbComposantes)
{
  porteur.p1(nbComposantes, nbNoeuds, [](int j, int c) { return 0.1 * (j + 1) + c; });
  v.vues[static_cast<std::size_t>(rang)] = porteur.vues.back();
}

TEST_F(ReinitRayonnement, ReinitRefuseLesJeuxNiP0NiP1)
{
  struct Cas {
    int rang, nbNoeuds;
    const char* quoi;
  };
  for (const Cas& c : {Cas{0, 2, "phi0"}, Cas{2, 4, "psi"}, Cas{3, 2, "dt"}}) {
    EXPECT_EXIT(sortieSurErreur([&] {
                  auto s = reinit(2, 5);
                  auto e = simplexe(2, quelconque(2));
                  Valeurs v = valeursReinit({0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, 0.1, 2.0);
                  Valeurs porteur;
                  remplaceParNoeuds(v, porteur, c.rang, c.nbNoeuds, 1);
                  calcule(*s, *e, v);
                }),
                ::testing::ExitedWithCode(1),
                std::string("Erreur : ReinitLevellerT : le champ ") + c.quoi + " a " + std::to_string(c.nbNoeuds) +
                    " noeuds et 1 composantes, il faut 1 ou 3 noeuds")
        << c.quoi;
  }
}

// --- SolveurRayonnementM1 -------------------------------------------------------

std::unique_ptr<SolveurLocal> m1(int d) { return solveur("SolveurRayonnementM1", d, "{ NbChampParametre= 9 }"); }

struct ParametresM1 {
  double dt = 0.0, sa = 0.0, ss = 0.0, c = 1.0, En0 = 1.0;
  double D = 1.0 / 3.0;                // D = D I
  std::vector<double> Fn = {0, 0, 0};  // uniform F_n
  double SF = 0.0, SE = 0.0;           // uniform sources (every flux component SF)
};

Valeurs valeursM1(int d, const ParametresM1& p)
{
  const int n = d + 1;
  Valeurs v;
  v.p0({p.dt}).p1(1, n, [&](int, int) { return p.sa; });
  v.p1(d * d, n, [&](int, int c) { return c / d == c % d ? p.D : 0.0; });
  v.p1(d, n, [&](int, int) { return p.SF; });
  v.p1(d, n, [&](int, int c) { return p.Fn[static_cast<std::size_t>(c)]; });
  v.p1(1, n, [&](int, int) { return p.En0; });
  v.p1(1, n, [&](int, int) { return p.SE; });
  v.p1(1, n, [&](int, int) { return p.ss; });
  v.p0({p.c});
  return v;
}

// Entry (node i, unknown r; node j, unknown t) of the element matrix.
double entreeM1(const Systeme& s, int d, int i, int r, int j, int t)
{
  const int n = d + 1, bs = d + 1;
  return s.a[static_cast<std::size_t>(((i * n + j) * bs + r) * bs + t)];
}

// Every block against its closed form: with F_n = 0 and E_n = 0 at node 0,
// tau = 0 and W = N. The energy rows carry the energy equation times -1;
// dt = 0 removes every time term and the previous values from the sources.
TEST_F(ReinitRayonnement, M1BlocsDeReference)
{
  struct Cas {
    int d;
    double dt, D;
  };
  for (const Cas& c : {Cas{2, 0.5, 1.0 / 3.0}, Cas{2, 0.0, 1.0 / 3.0}, Cas{3, 0.25, 0.2}, Cas{3, 0.0, 0.0}}) {
    SCOPED_TRACE("d " + std::to_string(c.d) + " dt " + std::to_string(c.dt) + " D " + std::to_string(c.D));
    const int d = c.d, n = d + 1;
    auto s = m1(d);
    const Sommets x = quelconque(d);
    auto e = simplexe(d, x);
    const Geometrie g = geometrie(d, x);
    ParametresM1 p;
    p.dt = c.dt;
    p.sa = 0.7;
    p.ss = 2.5;
    p.c = 3.0;
    p.D = c.D;
    p.En0 = 0.0;
    p.SF = 0.4;
    p.SE = 1.5;
    Valeurs v = valeursM1(d, p);
    const Systeme sys = calcule(*s, *e, v);
    auto* r = dynamic_cast<SolveurRayonnementM1*>(s.get());
    EXPECT_EQ(r->donneTau(), 0.0);
    const double inv = c.dt == 0.0 ? 0.0 : 1.0 / c.dt;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        const double M = masse(d, g.mesure, i, j);
        for (int k = 0; k < d; ++k) {
          for (int l = 0; l < d; ++l)
            EXPECT_NEAR(entreeM1(sys, d, i, k, j, l), k == l ? (p.sa + p.ss + inv) * M : 0.0, 1e-13);
          // Flux-energy coupling c^2 int W_i D d_k N_j, W = N.
          EXPECT_NEAR(entreeM1(sys, d, i, k, j, d), g.mesure * p.c * p.c * c.D * g.grad[j][k] / n, 1e-13);
          // Divergence rows.
          EXPECT_NEAR(entreeM1(sys, d, i, d, j, k), -g.mesure * g.grad[j][k] / n, 1e-13);
        }
        EXPECT_NEAR(entreeM1(sys, d, i, d, j, d), -(p.sa + inv) * M, 1e-13);
      }
      // F_n = 0 and E_n = 0: the sources alone, the energy row negated.
      for (int k = 0; k < d; ++k) EXPECT_NEAR(sys.b[static_cast<std::size_t>(i * (d + 1) + k)], g.mesure * p.SF / n, 1e-13);
      EXPECT_NEAR(sys.b[static_cast<std::size_t>(i * (d + 1) + d)], -g.mesure * p.SE / n, 1e-13);
    }
    if (c.D == 0.0) {
      EXPECT_EQ(maximum(r->donneA12()), 0.0);
    }
  }
}

// F_n/dt and E_n/dt join the sources; dt = 0 leaves them out.
TEST_F(ReinitRayonnement, M1ValeursPrecedentes)
{
  const int d = 2, n = 3;
  const Sommets x = quelconque(d);
  const Geometrie g = geometrie(d, x);
  for (double dt : {0.5, 0.0}) {
    auto s = m1(d);
    auto e = simplexe(d, x);
    ParametresM1 p;
    p.dt = dt;
    p.sa = 0.0;
    p.En0 = 2.0;
    Valeurs v = valeursM1(d, p);
    const Systeme sys = calcule(*s, *e, v);
    const double inv = dt == 0.0 ? 0.0 : 1.0 / dt;
    for (int i = 0; i < n; ++i) EXPECT_NEAR(sys.b[static_cast<std::size_t>(i * 3 + 2)], -g.mesure * inv * 2.0 / n, 1e-13);
  }
}

// tau from its definition: E0 = 0 with sa != 0 makes it 0; F_n = 0 takes the
// shortest edge for h; a uniform F_n gives h = 2|a| / sum |a.grad N_i|; all
// three terms zero give 0.
TEST_F(ReinitRayonnement, M1Stabilisation)
{
  const int d = 2, n = 3;
  const Sommets x = quelconque(d);
  const Geometrie g = geometrie(d, x);
  const std::vector<double> a = {0.6, -0.3, 0.0};
  double somme = 0.0;
  for (int i = 0; i < n; ++i) somme += std::fabs(a[0] * g.grad[i][0] + a[1] * g.grad[i][1]);
  const double ha = 2.0 * std::hypot(a[0], a[1]) / somme;
  struct Cas {
    const char* nom;
    double sa, E0;
    std::vector<double> Fn;
    double tau;
  };
  const std::vector<Cas> cas = {
      {"E0 nul", 0.7, 0.0, a, 0.0},
      {"Fn nul", 0.7, 2.0, {0, 0, 0}, 1.0 / std::sqrt(std::pow(2 * 0.7 / 2.0, 2))},
      {"Fn uniforme",
       0.7,
       2.0,
       a,
       1.0 / std::sqrt(std::pow(2 * 0.7 / 2.0, 2) + std::pow(2 * 0.7 * std::hypot(a[0], a[1]) / ha, 2) +
                       std::pow(4 * a[0] / (ha * ha), 2))},
      {"trois termes nuls", 0.0, 2.0, {0, 0, 0}, 0.0},
      {"sa et E0 nuls", 0.0, 0.0, {0, 0, 0}, 0.0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    auto s = m1(d);
    auto e = simplexe(d, x);
    ParametresM1 p;
    p.sa = c.sa;
    p.En0 = c.E0;
    p.Fn = c.Fn;
    Valeurs v = valeursM1(d, p);
    calcule(*s, *e, v);
    auto* r = dynamic_cast<SolveurRayonnementM1*>(s.get());
    EXPECT_NEAR(r->donneTau(), c.tau, 1e-14 * std::max(1.0, c.tau));
    for (int l = 0; l < r->donneNbPoints(); ++l)
      for (int i = 0; i < n; ++i) {
        const double attendu = r->donneFonctionBase(i, l) + c.tau * (c.Fn[0] * g.grad[i][0] + c.Fn[1] * g.grad[i][1]);
        EXPECT_NEAR(r->donnePoidsTest(i, l), attendu, 1e-13);
      }
  }
}

// The boundary term on a boundary entry (the face's nodes, then the opposite
// vertex): a face node whose condition imposes E adds E nu_k |F| / d to each
// flux component its condition leaves free; nu the outward unit normal,
// whichever order the entry lists the face's nodes in.
TEST_F(ReinitRayonnement, M1TermeDeBord)
{
  struct Cas {
    int d;
    Sommets x;
    std::vector<double> normale;  // outward, of length the face measure
  };
  const std::vector<Cas> cas = {
      {2, {{0, 0, 0}, {1, 0, 0}, {0.3, 0.8, 0}}, {0, -1, 0}},
      {2, {{1, 0, 0}, {0, 0, 0}, {0.3, 0.8, 0}}, {0, -1, 0}},
      {3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2, 0.3, 1}}, {0, 0, -0.5}},
  };
  for (const Cas& c : cas) {
    const int d = c.d, n = d + 1, bs = d + 1;
    SCOPED_TRACE("d " + std::to_string(d));
    auto s = m1(d);
    auto e = simplexe(d, c.x);
    // Node 0: E imposed (2.0) alone; node 1: E (3.0) and flux component 0;
    // node 2 (3D): E and every flux component; the last node: E, never read.
    std::vector<std::unique_ptr<CLVecteurDirichlet>> cl;
    TabCL tab(n);
    const double E[] = {2.0, 3.0, 5.0, 7.0};
    for (int i = 0; i < n; ++i) {
      std::vector<int> drapeaux(static_cast<std::size_t>(bs), 0);
      drapeaux[static_cast<std::size_t>(d)] = 1;
      if (i >= 1) drapeaux[0] = 1;
      if (i >= 2)
        for (int k = 0; k < d; ++k) drapeaux[static_cast<std::size_t>(k)] = 1;
      std::vector<double> valeurs(static_cast<std::size_t>(bs), 0.0);
      valeurs[static_cast<std::size_t>(d)] = E[i];
      cl.push_back(std::make_unique<CLVecteurDirichlet>(bs, drapeaux.data(), valeurs.data()));
      *tab.donneCL(i) = cl.back().get();
    }
    ParametresM1 p;
    Valeurs v = valeursM1(d, p);
    const Systeme sys = neumann(*s, *e, v, &tab);
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < bs; ++k) {
        const bool libre = k < d && i < d && !(i >= 1 && k == 0) && i < 2;
        const double attendu = libre ? E[i] * c.normale[static_cast<std::size_t>(k)] / d : 0.0;
        EXPECT_NEAR(sys.b[static_cast<std::size_t>(i * bs + k)], attendu, 1e-14) << i << " " << k;
      }
    EXPECT_EQ(maximum(sys.a), 0.0);
  }
}

// A degenerate element and one whose last node carries the unset marker add
// nothing.
TEST_F(ReinitRayonnement, M1ElementsSautes)
{
  const Sommets plat = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  Sommets marque = quelconque(2);
  marque[2][0] = DBL_MAX;
  for (const Sommets& x : {plat, marque}) {
    auto s = m1(2);
    auto e = simplexe(2, x);
    ParametresM1 p;
    p.sa = 1.0;
    p.SF = 1.0;
    p.SE = 1.0;
    Valeurs v = valeursM1(2, p);
    const Systeme sys = calcule(*s, *e, v);
    EXPECT_TRUE(dynamic_cast<SolveurRayonnementM1*>(s.get())->estSaute());
    EXPECT_EQ(maximum(sys.a), 0.0);
    EXPECT_EQ(maximum(sys.b), 0.0);
  }
}

TEST_F(ReinitRayonnement, M1RefuseLesJeuxNiP0NiP1)
{
  struct Cas {
    int rang, nbNoeuds, nbComposantes;
    const char* quoi;
  };
  for (const Cas& c : {Cas{1, 2, 1, "sigma_a"}, Cas{2, 4, 4, "D"}, Cas{4, 4, 2, "F_n"}, Cas{8, 2, 1, "c"}}) {
    EXPECT_EXIT(sortieSurErreur([&] {
                  auto s = m1(2);
                  auto e = simplexe(2, quelconque(2));
                  ParametresM1 p;
                  p.dt = 0.5;
                  Valeurs v = valeursM1(2, p);
                  Valeurs porteur;
                  remplaceParNoeuds(v, porteur, c.rang, c.nbNoeuds, c.nbComposantes);
                  calcule(*s, *e, v);
                }),
                ::testing::ExitedWithCode(1),
                std::string("Erreur : SolveurRayonnementM1 : le champ ") + c.quoi + " a " +
                    std::to_string(c.nbNoeuds) + " noeuds")
        << c.quoi;
  }
}

TEST_F(ReinitRayonnement, M1Refus)
{
  verifieRefusNbChamps("SolveurRayonnementM1", 2, 9);
  EXPECT_EXIT(sortieSurErreur([] { m1(1); }), ::testing::ExitedWithCode(1),
              "Erreur : SolveurRayonnementM1 : elements P1 en dimension 2 ou 3 seulement");
}

}  // namespace

namespace {

// The rows of an interior node of a structured patch (six right triangles
// around (h, h)) vanish at the diffusion-limit solution E = 1 - x, F =
// (1 / (3 ss), 0) with dt > 0 and the previous values at that solution: the
// time terms cancel and the stabilised test functions sum to the plain ones
// over the patch.
TEST_F(ReinitRayonnement, M1PatchInterieurExact)
{
  const double h = 0.125, ss = 10.0, flux = 1.0 / (3.0 * ss);
  const int d = 2, n = 3, bs = 3;
  // Squares (i, j) of the 2 x 2 block, each cut along its diagonal as the
  // test meshes are: (a, b, c) and (a, c, d).
  std::vector<Sommets> triangles;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const Point a{i * h, j * h, 0}, b{(i + 1) * h, j * h, 0}, c{(i + 1) * h, (j + 1) * h, 0},
          dd{i * h, (j + 1) * h, 0};
      triangles.push_back({a, b, c});
      triangles.push_back({a, c, dd});
    }
  double residu[3] = {0, 0, 0};
  auto s = m1(d);
  for (const Sommets& x : triangles) {
    int centre = -1;
    for (int k = 0; k < n; ++k)
      if (std::fabs(x[k][0] - h) < 1e-12 && std::fabs(x[k][1] - h) < 1e-12) centre = k;
    if (centre < 0) continue;
    auto e = simplexe(d, x);
    Valeurs v;
    v.p0({0.5}).p0({0.0});
    v.p0({1.0 / 3.0, 0.0, 0.0, 1.0 / 3.0});
    v.p0({0.0, 0.0}).p0({flux, 0.0});
    v.p1(1, n, [&](int j, int) { return 1.0 - x[j][0]; });
    v.p0({0.0}).p0({ss}).p0({1.0});
    const Systeme sys = calcule(*s, *e, v);
    for (int r = 0; r < bs; ++r) {
      double somme = -sys.b[static_cast<std::size_t>(centre * bs + r)];
      for (int j = 0; j < n; ++j) {
        const double u[3] = {flux, 0.0, 1.0 - x[j][0]};
        for (int t = 0; t < bs; ++t) somme += entreeM1(sys, d, centre, r, j, t) * u[t];
      }
      residu[r] += somme;
    }
  }
  for (int r = 0; r < bs; ++r) EXPECT_NEAR(residu[r], 0.0, 1e-14) << r;
}

}  // namespace

namespace {

// a and b of the tetrahedron with vertices 0 and 1 exchanged equal those of
// the tetrahedron itself, rows and columns exchanged alike.
void compareEchange(const Systeme& direct, const Systeme& inverse, int n, int bs, const std::string& quoi)
{
  ASSERT_EQ(direct.a.size(), inverse.a.size()) << quoi;
  ASSERT_EQ(direct.b.size(), inverse.b.size()) << quoi;
  const double echelle = std::max(maximum(direct.a), 1e-300);
  ASSERT_GT(maximum(direct.a), 0.0) << quoi;
  auto sigma = [](int i) { return i == 0 ? 1 : i == 1 ? 0 : i; };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int r = 0; r < bs; ++r)
        for (int c = 0; c < bs; ++c) {
          auto k = [&](int p, int q) { return static_cast<std::size_t>(((p * n + q) * bs + r) * bs + c); };
          EXPECT_NEAR(inverse.a[k(sigma(i), sigma(j))], direct.a[k(i, j)], 1e-12 * echelle)
              << quoi << " A(" << i << "," << j << ")";
        }
  const double echelleB = std::max(maximum(direct.b), 1.0);
  for (int i = 0; i < n; ++i)
    for (int r = 0; r < bs; ++r)
      EXPECT_NEAR(inverse.b[static_cast<std::size_t>(sigma(i) * bs + r)], direct.b[static_cast<std::size_t>(i * bs + r)],
                  1e-12 * echelleB)
          << quoi << " b(" << i << ")";
}

}  // namespace

TEST_F(ReinitRayonnement, OrdreDesSommetsSansEffet)
{
  const int d = 3, n = d + 1;
  const Sommets x = quelconque(d);
  Sommets y = x;
  std::swap(y[0], y[1]);
  // Vertex values follow their vertices.
  auto aux = [](const Sommets& s, double a, double b, double c) {
    std::vector<double> v;
    for (const auto& p : s) v.push_back(a * p[0] + b * p[1] + c * p[2] + 0.1);
    return v;
  };
  {
    auto s = reinit(d, 6);
    auto ex = simplexe(d, x), ey = simplexe(d, y);
    Valeurs vx = valeursReinit(aux(x, 0.4, -0.3, 0.2), aux(x, 1.0, 0.5, -0.2), aux(x, 0.3, 0.3, 0.6), 0.25, 2.0, {0.7});
    Valeurs vy = valeursReinit(aux(y, 0.4, -0.3, 0.2), aux(y, 1.0, 0.5, -0.2), aux(y, 0.3, 0.3, 0.6), 0.25, 2.0, {0.7});
    const Systeme a = calcule(*s, *ex, vx, nullptr);
    const Systeme b = calcule(*s, *ey, vy, nullptr);
    compareEchange(a, b, n, 1, "ReinitLevellerT");
  }
  {
    auto s = m1(d);
    auto ex = simplexe(d, x), ey = simplexe(d, y);
    ParametresM1 p;
    p.dt = 0.25;
    p.sa = 0.7;
    p.ss = 2.5;
    p.c = 3.0;
    p.D = 0.2;
    p.SF = 0.4;
    p.SE = 1.5;
    Valeurs vx = valeursM1(d, p), vy = valeursM1(d, p);
    const Systeme a = calcule(*s, *ex, vx);
    const Systeme b = calcule(*s, *ey, vy);
    compareEchange(a, b, n, d + 1, "SolveurRayonnementM1");
  }
}
