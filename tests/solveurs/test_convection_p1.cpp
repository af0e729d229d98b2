// The P1 transport elements on one segment, triangle and tetrahedron. The
// strongest check is consistency: for a linear u0, a uniform velocity and a
// constant source, u = u0 + dt (f - v.grad u0) makes the residual of the
// theta scheme vanish at every point, so A u = b must hold for every test
// function and theta. The other checks are closed forms (mass block, weights)
// and the identities between the methods.
#include "ElementUniqueEssai.h"

#include "enregistrement/Enregistrement.h"
#include "solveurs/ConvectionP1.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using essai::ElementUnique;
using essai::maximum;
using Position = ElementUnique::Position;

class ConvectionP1Essai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

struct Methode {
  const char* nom;
  const char* cles;  // keys of the "Methode" block
};

// Every method, and a word the element does not know (plain Galerkin).
const Methode methodes[] = {
    {"Galerkin", "{ Type= Galerkin }"},          {"SUPG", "{ Type= SUPG }"},
    {"SUPG_TC", "{ Type= SUPG_TC } { Galerkin= 0.3 }"}, {"Multiscale", "{ Type= Multiscale }"},
    {"RFB", "{ Type= RFB }"},                    {"inconnue", "{ Type= supg }"},
};

std::string cles(int nbParametres, const Methode& m, double theta)
{
  return "{ NbChampParametre= " + std::to_string(nbParametres) + " } { Methode= " + m.cles +
         " { Implicite= " + std::to_string(theta) + " } }";
}

const double gradientU0[] = {2.0, -3.0, 0.5};
const double vitesseUniforme[] = {0.7, -0.4, 0.9};

double lineaire(const Position& p, int d)
{
  double u = 1.0;
  for (int c = 0; c < d; ++c) u += gradientU0[c] * p[static_cast<std::size_t>(c)];
  return u;
}

// Velocity, u0, dt and, when `source` is not NaN, a constant source.
void champsTransport(ElementUnique& e, double dt, double source)
{
  const int d = e.d;
  e.constante(std::vector<double>(vitesseUniforme, vitesseUniforme + d));
  e.p1(1, [d](const Position& p, int) { return lineaire(p, d); });
  e.p0({dt});
  if (!std::isnan(source)) e.constante({source});
}


TEST_F(ConvectionP1Essai, UnChampLineaireTransporteAnnuleLeResidu)
{
  for (const Methode& m : methodes) {
    // The multiscale mass weights are not those of the right-hand side: the
    // method is not consistent, by design.
    if (std::string(m.nom) == "Multiscale") continue;
    for (double theta : {1.0, 0.5, 0.0})
      for (int d = 1; d <= 3; ++d)
        for (double source : {std::nan(""), 0.7}) {
          const int nb = std::isnan(source) ? 3 : 4;
          ElementUnique e("ConvectionP1", d, cles(nb, m, theta));
          const double dt = 0.05, f = std::isnan(source) ? 0.0 : source;
          champsTransport(e, dt, source);
          double vg = 0.0;
          for (int c = 0; c < d; ++c) vg += vitesseUniforme[c] * gradientU0[c];
          std::vector<double> u;
          for (int j = 0; j <= d; ++j) u.push_back(lineaire(e.x[static_cast<std::size_t>(j)], d) + dt * (f - vg));
          const auto r = e.residu(u);
          const double echelle = maximum(e.calcule().first);
          EXPECT_LT(maximum(r), 1e-13 * echelle * 10)
              << m.nom << " theta=" << theta << " d=" << d << " champs=" << nb;
        }
  }
}

// With dt = 0 only the convection blocks remain: v.grad N_j sums to zero
// over j, so every row does too, even for a varying velocity.
TEST_F(ConvectionP1Essai, LignesDeConvectionDeSommeNulle)
{
  for (const Methode& m : methodes)
    for (double theta : {1.0, 0.5})
      for (int d = 1; d <= 3; ++d) {
        ElementUnique e("ConvectionP1", d, cles(3, m, theta));
        e.p1(d, [](const Position& p, int c) { return 0.3 + p[0] - 2.0 * c * p[1] + 0.5 * c; });
        e.p1(1, [d](const Position& p, int) { return lineaire(p, d); });
        e.p0({0.0});
        const auto s = e.calcule();
        const int n = d + 1;
        double echelle = maximum(s.first);
        ASSERT_GT(echelle, 0.0) << m.nom;
        for (int i = 0; i < n; ++i) {
          double somme = 0.0;
          for (int j = 0; j < n; ++j) somme += s.first[static_cast<std::size_t>(i * n + j)];
          EXPECT_NEAR(somme, 0.0, 1e-14 * echelle * n) << m.nom << " theta=" << theta << " d=" << d << " ligne " << i;
        }
      }
}

// At rest, only the mass block is left: r |K| (1 + delta_ij) / ((d+1)(d+2))
// for the Galerkin weights (exact with the degree-2 rule), times G for
// SUPG_TC (every node upstream), and the multiscale weights otherwise.
TEST_F(ConvectionP1Essai, BlocDeMasseAuRepos)
{
  const double dt = 0.25;
  for (const Methode& m : methodes)
    for (int d = 1; d <= 3; ++d) {
      ElementUnique e("ConvectionP1", d, cles(3, m, 1.0));
      e.constante(std::vector<double>(static_cast<std::size_t>(d), 0.0));
      e.p1(1, [d](const Position& p, int) { return lineaire(p, d); });
      e.p0({dt});
      const auto s = e.calcule();
      const auto g = essai::geometrieSimplexe(d, e.x);
      const int n = d + 1;
      const std::string nom = m.nom;
      const double facteur = nom == "SUPG_TC" ? 0.3 : 1.0;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          const double a = s.first[static_cast<std::size_t>(i * n + j)];
          double attendu = facteur * g.mesure / dt * (i == j ? 2.0 : 1.0) / ((d + 1) * (d + 2));
          if (nom == "Multiscale") {
            ASSERT_TRUE(std::isfinite(a)) << "d=" << d << " " << i << j;
            if (d != 2) {
              EXPECT_LT(std::fabs(a), 1e-12 * g.mesure / dt) << "d=" << d;
              continue;
            }
            // The triangle's rule: the three edge midpoints, weights 1/3;
            // N_i is 1/2 at the two next to node i and 0 at the third,
            // where the weight takes its limit 1/31.6 / sinh(31.6).
            const double m0 = 1.0 / 31.6 / std::sinh(31.6);
            const double mDemi = 0.5 / std::sinh(15.8) / std::sinh(31.6);
            attendu = g.mesure / dt / 3.0 * (i == j ? mDemi : (mDemi + m0) / 2.0);
          }
          // The tetrahedron's degree-2 rule lists its points to seven digits.
          const double precision = d == 3 ? 1e-8 : 1e-13;
          EXPECT_NEAR(a, attendu, precision * std::fabs(attendu)) << nom << " d=" << d << " " << i << j;
        }
    }
}

// Galerkin, dt = 0, uniform velocity: int N_i = |K| / n, so
// a_ij = theta |K| / n v.grad N_j; SUPG adds theta |K| (v.grad N_i)(v.grad N_j) / P.
TEST_F(ConvectionP1Essai, BlocDeConvectionAVitesseUniforme)
{
  for (const char* nom : {"Galerkin", "SUPG"})
    for (int d = 1; d <= 3; ++d) {
      const Methode m{nom, std::string(nom) == "SUPG" ? "{ Type= SUPG }" : "{ Type= Galerkin }"};
      ElementUnique e("ConvectionP1", d, cles(3, m, 0.5));
      champsTransport(e, 0.0, std::nan(""));
      const auto s = e.calcule();
      const auto g = essai::geometrieSimplexe(d, e.x);
      const int n = d + 1;
      double V = 0.0, Gamma = 0.0;
      for (int c = 0; c < d; ++c) {
        V += std::fabs(vitesseUniforme[c]);
        for (int j = 0; j < n; ++j) Gamma += std::fabs(g.grad[j][c]);
      }
      Gamma /= n;
      auto derivee = [&](int i) {
        double a = 0.0;
        for (int c = 0; c < d; ++c) a += vitesseUniforme[c] * g.grad[i][c];
        return a;
      };
      EXPECT_NEAR(e.comme<ConvectionP1>()->donneProduit(), V * Gamma, 1e-12) << nom;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          double w = 1.0 / n;
          double attendu = 0.5 * g.mesure * w * derivee(j);
          if (std::string(nom) == "SUPG") attendu += 0.5 * g.mesure * derivee(i) * derivee(j) / (V * Gamma);
          EXPECT_NEAR(s.first[static_cast<std::size_t>(i * n + j)], attendu, 1e-12) << nom << " d=" << d << " " << i << j;
        }
    }
}

// On the reference triangle with v = (0, 1): v.grad N_0 = -1, v.grad N_1 = 0
// exactly, v.grad N_2 = 1. With Galerkin = 0 the weights are 2 N_i
// downstream and 0 upstream, and a node with zero derivative is upstream;
// with Galerkin = 1 they are N_i and the system is Galerkin's.
TEST_F(ConvectionP1Essai, PoidsSUPG_TC)
{
  const essai::Points reference = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (double G : {0.0, 1.0}) {
    ElementUnique e("ConvectionP1", 2, "{ NbChampParametre= 3 } { Methode= { Type= SUPG_TC } { Galerkin= " +
                                           std::to_string(G) + " } }",
                    reference);
    e.constante({0.0, 1.0});
    e.p1(1, [](const Position& p, int) { return lineaire(p, 2); });
    e.p0({0.1});
    const auto s = e.calcule();
    auto* c = e.comme<ConvectionP1>();
    const double facteur[] = {0.0, 0.0, 2.0};  // upstream, zero derivative, downstream
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < c->donneNbPoints(); ++k)
        EXPECT_DOUBLE_EQ(c->donnePoidsTest(i, k), (G == 1.0 ? 1.0 : facteur[i]) * c->donneFonctionBase(i, k))
            << "G=" << G << " noeud " << i << " point " << k;
    if (G == 1.0) {
      ElementUnique galerkin("ConvectionP1", 2, "{ NbChampParametre= 3 } { Methode= { Type= Galerkin } }", reference);
      galerkin.constante({0.0, 1.0});
      galerkin.p1(1, [](const Position& p, int) { return lineaire(p, 2); });
      galerkin.p0({0.1});
      const auto r = galerkin.calcule();
      EXPECT_EQ(s.first, r.first);
      EXPECT_EQ(s.second, r.second);
    }
  }
}

// The same element system as Galerkin's, from the same fields.
void compareAGalerkin(const char* quoi, const std::string& clesMethode,
                      const std::function<void(ElementUnique&)>& champs, double tauBulle)
{
  for (int d = 1; d <= 3; ++d) {
    ElementUnique e("ConvectionP1", d, "{ NbChampParametre= 3 } { Methode= " + clesMethode + " }");
    ElementUnique g("ConvectionP1", d, "{ NbChampParametre= 3 } { Methode= { Type= Galerkin } }");
    champs(e);
    champs(g);
    const auto s = e.calcule();
    const auto r = g.calcule();
    EXPECT_EQ(s.first, r.first) << quoi << " d=" << d;
    EXPECT_EQ(s.second, r.second) << quoi << " d=" << d;
    if (!std::isnan(tauBulle)) {
      EXPECT_EQ(e.comme<ConvectionP1>()->donneTauBulle(), tauBulle) << quoi;
    }
  }
}

// P = 0 when the nodal velocities sum to zero in every component, even where
// the velocity at a point is not zero: SUPG falls back to Galerkin.
TEST_F(ConvectionP1Essai, ProduitNulDonneGalerkin)
{
  compareAGalerkin("SUPG", "{ Type= SUPG }",
                   [](ElementUnique& e) {
                     const int d = e.d;
                     e.champs.ajoute(d, d, [d](int j, int c) { return j < d ? (j == c ? 1.0 : 0.5) : -(d - 1) * 0.5 - 1.0; });
                     e.p1(1, [d](const Position& p, int) { return lineaire(p, d); });
                     e.p0({0.1});
                   },
                   std::nan(""));
}

// RFB at rest: tau_b = 1 and the bubble terms, all streamline derivatives,
// vanish.
TEST_F(ConvectionP1Essai, RFBAuRepos)
{
  compareAGalerkin("RFB", "{ Type= RFB }",
                   [](ElementUnique& e) {
                     e.constante(std::vector<double>(static_cast<std::size_t>(e.d), 0.0));
                     e.p1(1, [d = e.d](const Position& p, int) { return lineaire(p, d); });
                     e.p0({0.1});
                   },
                   1.0);
}

// A face simplex (d nodes) leaves the element system zero, for every class,
// after an element has filled it.
TEST_F(ConvectionP1Essai, UneFaceDonneUnSystemeNul)
{
  for (const char* type : {"ConvectionP1", "ReinitLevelSet", "ConvectionReactionP1", "ConvectionDiffusionP1"})
    for (int d = 2; d <= 3; ++d) {
      ElementUnique e(type, d, "{ NbChampParametre= 5 } { Methode= { Type= RFB } }");
      e.constante(std::vector<double>(static_cast<std::size_t>(d), 0.4));
      e.p1(1, [d](const Position& p, int) { return lineaire(p, d); });
      e.p0({0.1});
      e.constante({0.5});
      e.constante({0.2});
      const auto plein = e.calcule();
      ASSERT_GT(maximum(plein.first), 0.0) << type;
      std::unique_ptr<Simplex> face(Simplex::creeSimplex(d, d));
      ASSERT_TRUE(face) << d;
      for (int i = 0; i < d; ++i)
        for (int c = 0; c < d; ++c) face->donneNoeud(i)[c] = e.x[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
      SolveurLocal& s = *e.solveur;
      EXPECT_EQ(s.set_parametres(face.get(), e.champs.nombre(), e.champs.valeurs.data(), nullptr), 0);
      EXPECT_EQ(s.calcul_b_loc_neumann(), 0);
      s.calcul_a_loc();
      s.calcul_b_loc();
      EXPECT_EQ(maximum(std::vector<double>(s.donneA_loc(), s.donneA_loc() + s.tailleA())), 0.0) << type << d;
      EXPECT_EQ(maximum(std::vector<double>(s.donneB_loc(), s.donneB_loc() + s.tailleB())), 0.0) << type << d;
    }
}

TEST_F(ConvectionP1Essai, ClesParDefautEtMethodes)
{
  ElementUnique e("ConvectionP1", 2, "{ NbChampParametre= 3 }");
  auto* c = e.comme<ConvectionP1>();
  EXPECT_EQ(c->donneMethode(), "Galerkin");
  EXPECT_EQ(c->donneTheta(), 1.0);
  EXPECT_EQ(c->donneGalerkin(), 1.0);
  EXPECT_EQ(c->donneNbPoints(), 3);
  EXPECT_EQ(c->nbInconnuesLocales(), 1);
  EXPECT_EQ(c->estSymetrique(), 0);
  EXPECT_EQ(c->donneNbNoeudsLignes(), 3);
  EXPECT_EQ(c->getNbOptionsChamps(), 3);
  // One, two and three dimensions: two Gauss points, the edge midpoints, four points.
  for (int d = 1; d <= 3; ++d) {
    ElementUnique f("ConvectionP1", d, "{ NbChampParametre= 4 } { Methode= { Type= SUPG } { Implicite= 0.5 } }");
    EXPECT_EQ(f.comme<ConvectionP1>()->donneNbPoints(), d == 1 ? 2 : d == 2 ? 3 : 4);
    EXPECT_EQ(f.comme<ConvectionP1>()->donneTheta(), 0.5);
    EXPECT_EQ(f.solveur->getNbOptionsChamps(), 4);
  }
}

// Fewer parameter fields than a class reads on every element are refused
// when its block is read.
TEST_F(ConvectionP1Essai, TropPeuDeChampsParametres)
{
  struct Court {
    const char* type;
    int nombre;
  };
  for (const Court& c : {Court{"ConvectionP1", 2}, Court{"ReinitLevelSet", 3}, Court{"ConvectionReactionP1", 4},
                         Court{"ConvectionDiffusionP1", 4}})
    EXPECT_EXIT(essai::sortieSurErreur([&] {
                  ElementUnique e(c.type, 2, "{ NbChampParametre= " + std::to_string(c.nombre) + " }");
                }),
                ::testing::ExitedWithCode(1),
                "Erreur : " + std::string(c.type) + " : NbChampParametre vaut " + std::to_string(c.nombre))
        << c.type;
}

// --- ReinitLevelSet -------------------------------------------------------------

struct CasReinit {
  const char* nom;
  std::function<double(const Position&)> phi;
  std::function<double(const Position&)> psi;  // null: four fields, the sign from phi
};

TEST_F(ConvectionP1Essai, ReinitReecritVitesseEtSigne)
{
  const CasReinit cas[] = {
      {"phi constant", [](const Position&) { return 0.3; }, nullptr},
      {"phi negatif", [](const Position&) { return -0.2; }, nullptr},
      {"quatre champs", [](const Position& p) { return 0.4 * p[0] - 1.1 * p[1] + 0.3 * p[2] - 0.2; }, nullptr},
      {"cinq champs", [](const Position& p) { return 0.4 * p[0] - 1.1 * p[1] + 0.3 * p[2] - 0.2; },
       [](const Position& p) { return 2.0 * p[0] + 0.5 * p[1] - 0.7 * p[2] - 0.6; }},
      // psi = 0 exactly at node 0 (the same subtraction at that node).
      {"psi nul au noeud 0", [](const Position& p) { return p[0] + p[1]; },
       [](const Position& p) {
         const auto& x0 = essai::sommetsSimplexe(2)[0];
         return 1.5 * (p[0] - x0[0]) - 0.5 * (p[1] - x0[1]);
       }},
      {"psi nul partout", [](const Position& p) { return p[0] - 0.5; }, [](const Position&) { return 0.0; }},
  };
  for (const CasReinit& c : cas)
    for (int d = 1; d <= 3; ++d) {
      if (std::string(c.nom) == "psi nul au noeud 0" && d != 2) continue;
      const int nb = c.psi ? 5 : 4;
      ElementUnique e("ReinitLevelSet", d, "{ NbChampParametre= " + std::to_string(nb) + " }");
      e.constante(std::vector<double>(static_cast<std::size_t>(d), 7.0));  // rewritten
      e.p1(1, [&](const Position& p, int) { return c.phi(p); });
      e.p0({0.1});
      e.constante({9.0});  // rewritten
      if (c.psi) e.p1(1, [&](const Position& p, int) { return c.psi(p); });
      e.calcule();

      // The expected values, from the formulas and a geometry of our own.
      const auto g = essai::geometrieSimplexe(d, e.x);
      const double h = essai::tailleBoite(d, e.x);
      auto gradient = [&](const std::function<double(const Position&)>& f, double* gr) {
        double norme = 0.0;
        for (int k = 0; k < d; ++k) {
          gr[k] = 0.0;
          for (int j = 0; j <= d; ++j) gr[k] += f(e.x[static_cast<std::size_t>(j)]) * g.grad[j][k];
          norme += gr[k] * gr[k];
        }
        return std::sqrt(norme);
      };
      double gradPhi[3], gradPsi[3];
      const double L = gradient(c.phi, gradPhi);
      const auto& psi = c.psi ? c.psi : c.phi;
      const double delta = gradient(psi, gradPsi);
      for (int i = 0; i <= d; ++i) {
        const double p = psi(e.x[static_cast<std::size_t>(i)]);
        const double rayon = std::sqrt(p * p + delta * delta * h * h);
        const double S = rayon == 0.0 ? 0.0 : p / rayon;
        EXPECT_NEAR(e.valeur(3, i, 0), S, 1e-14) << c.nom << " d=" << d << " noeud " << i;
        for (int k = 0; k < d; ++k) {
          const double v = L > 1e-14 ? S * gradPhi[k] / L : S;
          EXPECT_NEAR(e.valeur(0, i, k), v, 1e-13) << c.nom << " d=" << d << " noeud " << i << " composante " << k;
        }
      }
      if (std::string(c.nom) == "psi nul au noeud 0") {
        EXPECT_EQ(e.valeur(3, 0, 0), 0.0);
        EXPECT_EQ(e.valeur(0, 0, 0), 0.0);
      }
    }
}

// A signed distance (|grad phi| = 1) solves its own reinitialisation step:
// v.grad phi = S = f at every point.
TEST_F(ConvectionP1Essai, ReinitGardeUneDistanceSignee)
{
  const double normale[3][3] = {{1.0, 0, 0}, {0.6, 0.8, 0}, {2.0 / 3, -1.0 / 3, 2.0 / 3}};
  for (const Methode& m : methodes) {
    if (std::string(m.nom) == "Multiscale") continue;
    for (double theta : {1.0, 0.5})
      for (int d = 1; d <= 3; ++d) {
        auto distance = [&](const Position& p) {
          double s = -0.4;
          for (int k = 0; k < d; ++k) s += normale[d - 1][k] * p[static_cast<std::size_t>(k)];
          return s;
        };
        ElementUnique e("ReinitLevelSet", d, cles(4, m, theta));
        e.constante(std::vector<double>(static_cast<std::size_t>(d), 0.0));
        e.p1(1, [&](const Position& p, int) { return distance(p); });
        e.p0({0.05});
        e.constante({0.0});
        std::vector<double> phi;
        for (int j = 0; j <= d; ++j) phi.push_back(distance(e.x[static_cast<std::size_t>(j)]));
        const auto r = e.residu(phi);
        EXPECT_LT(maximum(r), 1e-13 * maximum(e.calcule().first) * 10) << m.nom << " theta=" << theta << " d=" << d;
      }
  }
}

// --- Reaction and diffusion -------------------------------------------------------

void champsCoefficient(ElementUnique& e, double dt, double coefficient)
{
  const int d = e.d;
  e.p1(d, [](const Position& p, int c) { return 0.3 + p[0] - 0.7 * c * p[1]; });
  e.p1(1, [d](const Position& p, int) { return lineaire(p, d); });
  e.p0({dt});
  e.constante({0.6});
  e.p1(1, [coefficient](const Position& p, int) { return coefficient * (1.0 + p[0]); });
}

TEST_F(ConvectionP1Essai, CoefficientNulEgaleConvectionP1)
{
  for (const char* type : {"ConvectionReactionP1", "ConvectionDiffusionP1"})
    for (const Methode& m : methodes)
      for (int d = 1; d <= 3; ++d) {
        ElementUnique e(type, d, cles(5, m, 0.5));
        ElementUnique c("ConvectionP1", d, cles(4, m, 0.5));
        champsCoefficient(e, 0.1, 0.0);
        champsCoefficient(c, 0.1, 0.0);
        c.champs.porteurs.pop_back();
        c.champs.valeurs.pop_back();
        const auto s = e.calcule();
        const auto r = c.calcule();
        EXPECT_EQ(s.first, r.first) << type << " " << m.nom << " d=" << d;
        EXPECT_EQ(s.second, r.second) << type << " " << m.nom << " d=" << d;
      }
}

// D = |K| kappa(centroid) grad N_i . grad N_j: symmetric, rows summing to
// zero, added whatever theta (here 0: explicit convection).
TEST_F(ConvectionP1Essai, BlocDeDiffusion)
{
  for (const Methode& m : methodes)
    for (int d = 1; d <= 3; ++d) {
      ElementUnique e("ConvectionDiffusionP1", d, cles(5, m, 0.0));
      ElementUnique z("ConvectionDiffusionP1", d, cles(5, m, 0.0));
      champsCoefficient(e, 0.1, 2.0);
      champsCoefficient(z, 0.1, 0.0);
      const auto s = e.calcule();
      const auto r = z.calcule();
      EXPECT_EQ(s.second, r.second);
      const auto g = essai::geometrieSimplexe(d, e.x);
      double centre = 0.0;
      for (int j = 0; j <= d; ++j) centre += e.x[static_cast<std::size_t>(j)][0] / (d + 1);
      const double kappa = 2.0 * (1.0 + centre);
      EXPECT_NEAR(e.comme<ConvectionDiffusionP1>()->donneDiffusivite(), kappa, 1e-14);
      const int n = d + 1;
      auto D = [&](int i, int j) {
        return s.first[static_cast<std::size_t>(i * n + j)] - r.first[static_cast<std::size_t>(i * n + j)];
      };
      for (int i = 0; i < n; ++i) {
        double somme = 0.0;
        for (int j = 0; j < n; ++j) {
          double gg = 0.0;
          for (int k = 0; k < d; ++k) gg += g.grad[i][k] * g.grad[j][k];
          EXPECT_NEAR(D(i, j), g.mesure * kappa * gg, 1e-12) << m.nom << " d=" << d << " " << i << j;
          EXPECT_NEAR(D(i, j), D(j, i), 1e-14);
          somme += D(i, j);
        }
        EXPECT_NEAR(somme, 0.0, 1e-12) << m.nom << " d=" << d << " ligne " << i;
      }
    }
}

// The reaction block is weighted like the mass block: with a constant rho
// and dt = 0 it adds what a time step 1/rho adds to ConvectionP1, SUPG
// weights included (RFB's bubble takes the mass, not the reaction).
TEST_F(ConvectionP1Essai, BlocDeReactionPondereCommeLaMasse)
{
  const double rho = 4.0;
  auto champs = [](ElementUnique& e, double dt) {
    const int d = e.d;
    e.constante(std::vector<double>(vitesseUniforme, vitesseUniforme + d));
    e.p1(1, [d](const Position& p, int) { return lineaire(p, d); });
    e.p0({dt});
    e.constante({0.6});
  };
  for (const Methode& m : methodes) {
    const std::string nom = m.nom;
    if (nom == "Multiscale" || nom == "RFB") continue;
    for (int d = 1; d <= 3; ++d) {
      ElementUnique e("ConvectionReactionP1", d, cles(5, m, 0.5));
      champs(e, 0.0);
      e.constante({rho});
      ElementUnique c("ConvectionP1", d, cles(4, m, 0.5));
      champs(c, 1.0 / rho);
      essai::compare(e.calcule().first, c.calcule().first, 1e-14, nom + " d=" + std::to_string(d));
    }
  }
}

}  // namespace
