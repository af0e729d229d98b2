// The curvature-flow element (two unknowns per node) and the
// normal-derivative extension element on one segment, triangle and
// tetrahedron: every block against its closed form, computed here from the
// element's vertices apart from its own Jacobian (the degree-2 rule
// integrates the products of two basis functions exactly).
#include "ElementUniqueEssai.h"

#include "enregistrement/Enregistrement.h"
#include "solveurs/CurvatureFlow.h"
#include "solveurs/Prolongement_gradn.h"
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

class CourbureEssai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

const double axe[3] = {0.48, 0.64, 0.6};    // a unit vector in 3D
const double pente[3] = {-0.3, 0.5, 0.25};  // grad w-

double produit(const double* a, const double* b, int d)
{
  double s = 0.0;
  for (int c = 0; c < d; ++c) s += a[c] * b[c];
  return s;
}

// Exact P1 mass entry: |K| (1 + delta_ij) / ((d + 1)(d + 2)).
double masse(int d, double mesure, int i, int j) { return mesure * (i == j ? 2.0 : 1.0) / ((d + 1) * (d + 2)); }

// The degree-2 rule of the tetrahedron lists its points to seven digits.
double precision(int d) { return d == 3 ? 1e-8 : 1e-12; }

// --- CurvatureFlow ----------------------------------------------------------------

struct CasCourbure {
  double echellePsi;  // grad psi = echellePsi x axe
  double c2, c3;
  bool wAligne;       // w- = psi / c3: grad psi - c3 grad w- = 0
  const char* quoi;
};

// Rows and columns of each node block: kappa at 0, w at 1.
TEST_F(CourbureEssai, BlocsDeLaCourbure)
{
  const CasCourbure cas[] = {
      {2.0, 0.3, 0.7, false, "general"},
      {2.0, 0.0, 0.7, false, "c2 nul: masse seule"},
      {2.0, 0.3, 0.0, false, "c3 nul: N = L, bloc (kappa, w) nul"},
      {1.0, 0.3, 0.5, true, "N sous le seuil: N = 1"},
      {0.9e-4, 0.3, 0.0, false, "|grad psi|^2 sous 1e-8: L = 1"},
      {1.1e-4, 0.3, 0.0, false, "|grad psi|^2 au-dessus de 1e-8"},
  };
  for (const CasCourbure& k : cas)
    for (int d = 1; d <= 3; ++d) {
      ElementUnique e("CurvatureFlow", d, "{ NbChampParametre= 5 }");
      double gp[3], gw[3];
      for (int c = 0; c < 3; ++c) {
        gp[c] = k.echellePsi * axe[c];
        gw[c] = k.wAligne ? gp[c] / k.c3 : pente[c];
      }
      e.p1(1, [&](const Position& p, int) { return 0.2 + produit(gp, p.data(), d); });
      e.p1(1, [&](const Position& p, int) { return -0.1 + produit(gw, p.data(), d); });
      e.p0({k.c2});
      e.p0({k.c3});
      e.p1(1, [](const Position& p, int) { return 1.5 + p[0] - 0.5 * p[1]; });
      e.calcule();
      SolveurLocal& s = *e.solveur;
      auto* f = e.comme<CurvatureFlow>();
      const auto g = essai::geometrieSimplexe(d, e.x);
      const int n = d + 1;
      double mu = 0.0;  // at the centroid: the mean of the vertex values
      for (int j = 0; j < n; ++j) mu += (1.5 + e.x[j][0] - 0.5 * e.x[j][1]) / n;
      const double l2 = produit(gp, gp, d);
      const double L = l2 <= 1e-8 ? 1.0 : std::sqrt(l2);
      double dw[3], n2 = 0.0;
      for (int c = 0; c < d; ++c) {
        dw[c] = gp[c] - k.c3 * gw[c];
        n2 += dw[c] * dw[c];
      }
      const double N = n2 <= 1e-8 ? 1.0 : std::sqrt(n2);
      const std::string quoi = std::string(k.quoi) + " d=" + std::to_string(d);
      EXPECT_NEAR(f->donneL(), L, 1e-14) << quoi;
      EXPECT_NEAR(f->donneN(), N, 1e-14) << quoi;
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
          const double S = g.mesure * produit(g.grad[i], g.grad[j], d);
          const double M = masse(d, g.mesure, i, j);
          // P grad N_j with n = grad psi / L (not unit below the threshold).
          double tangent[3], nG = 0.0;
          for (int c = 0; c < d; ++c) nG += gp[c] / L * g.grad[j][c];
          for (int c = 0; c < d; ++c) tangent[c] = g.grad[j][c] - nG * gp[c] / L;
          const double attendus[2][2] = {{M + k.c2 * S, -k.c3 / N * S},
                                         {g.mesure * mu * L * produit(g.grad[i], tangent, d), L * M}};
          for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
              const double a = essai::entree(s, n, i, r, j, c);
              EXPECT_NEAR(a, attendus[r][c], precision(d) * std::max(1.0, std::fabs(attendus[r][c])))
                  << quoi << " noeuds " << i << j << " bloc " << r << c;
            }
        }
        EXPECT_NEAR(essai::second(s, i, 0), -g.mesure * produit(g.grad[i], gp, d) / N, 1e-12) << quoi;
        EXPECT_EQ(essai::second(s, i, 1), 0.0) << quoi;
      }
    }
}

TEST_F(CourbureEssai, SystemeDeLaCourbure)
{
  ElementUnique e("CurvatureFlow", 2, "{ NbChampParametre= 6 }");
  SolveurLocal& s = *e.solveur;
  EXPECT_EQ(s.nbInconnuesLocales(), 2);
  EXPECT_EQ(s.donneNbNoeudsLignes(), 3);
  EXPECT_EQ(s.donneNbNoeudsColonnes(), 3);
  EXPECT_EQ(s.getResolution(), 9);
  EXPECT_EQ(s.getPreconditionneur(), -1);
  EXPECT_EQ(s.estSymetrique(), 0);
  EXPECT_EQ(s.getNbOptionsChamps(), 6);
  EXPECT_EQ(s.tailleA(), 36);
  EXPECT_EQ(s.tailleB(), 6);
}

// --- Prolongement_gradn -----------------------------------------------------------

struct CasCote {
  double niveau;  // c: psi - c < 0 at every point (far above) or >= 0 everywhere
  double epsilon;
  bool negatif;
};

// An element wholly on one side. Negative: restricted mass M_ab +
// |K| tau t_a / n and b_a = |K| g_n (1/n + tau t_a), so u = g_n solves it
// when eps = 0. Transport side: |K| (1/n + tau t_a) t_b and no right-hand
// side; constants are in the kernel. t_a = n.grad N_a, tau = n / (1e-6 +
// sum |t_b|); eps adds |K| eps grad N_a . grad N_b on both.
TEST_F(CourbureEssai, ProlongementDUnSeulCote)
{
  for (const CasCote& k : {CasCote{50.0, 0.0, true}, CasCote{50.0, 0.4, true}, CasCote{-50.0, 0.0, false},
                           CasCote{-50.0, 0.4, false}})
    for (int d = 1; d <= 3; ++d) {
      ElementUnique e("Prolongement_gradn", d, "{ NbChampParametre= 4 }");
      const double gf[3] = {1.0, -2.0, 0.5};
      e.p1(1, [&](const Position& p, int) { return 3.0 + produit(gf, p.data(), d); });
      // |grad psi| = 3: n = axe (its first d components, renormalised).
      double nn[3] = {}, norme = std::sqrt(produit(axe, axe, d));
      for (int c = 0; c < d; ++c) nn[c] = axe[c] / norme;
      e.p1(1, [&](const Position& p, int) { return 0.1 + 3.0 * produit(nn, p.data(), d); });
      e.p0({k.niveau});
      e.p0({k.epsilon});
      const auto s = e.calcule();
      auto* pg = e.comme<Prolongement_gradn>();
      const auto g = essai::geometrieSimplexe(d, e.x);
      const int n = d + 1;
      const double gn = produit(gf, nn, d);
      EXPECT_NEAR(pg->donneDeriveeNormale(), gn, 1e-13);
      std::vector<double> t(static_cast<std::size_t>(n));
      double somme = 1e-6;
      for (int a = 0; a < n; ++a) {
        t[a] = produit(nn, g.grad[a], d);
        somme += std::fabs(t[a]);
      }
      const double tau = n / somme;
      const std::string quoi = std::string(k.negatif ? "negatif" : "transport") + " eps=" +
                               std::to_string(k.epsilon) + " d=" + std::to_string(d);
      for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b) {
          double attendu = k.epsilon * g.mesure * produit(g.grad[a], g.grad[b], d);
          attendu += k.negatif ? masse(d, g.mesure, a, b) + g.mesure * tau * t[a] / n
                               : g.mesure * (1.0 / n + tau * t[a]) * t[b];
          EXPECT_NEAR(s.first[static_cast<std::size_t>(a * n + b)], attendu, precision(d) * std::max(1.0, std::fabs(attendu)))
              << quoi << " " << a << b;
        }
        const double second = k.negatif ? g.mesure * gn * (1.0 / n + tau * t[a]) : 0.0;
        EXPECT_NEAR(s.second[static_cast<std::size_t>(a)], second, precision(d) * std::max(1.0, std::fabs(second)))
            << quoi;
      }
      const auto r = e.residu(std::vector<double>(static_cast<std::size_t>(n), k.negatif ? gn : 7.0));
      if (k.epsilon == 0.0 || !k.negatif) {
        EXPECT_LT(maximum(r), 1e-12 * std::max(1.0, maximum(s.first))) << quoi;
      }
    }
}

// psi exactly at the level at the first point of the triangle's rule (the
// midpoint of vertices 1 and 2): that point goes to the transport side; the
// two others are on the negative side.
TEST_F(CourbureEssai, ProlongementPointSurLeNiveau)
{
  ElementUnique e("Prolongement_gradn", 2, "{ NbChampParametre= 4 }");
  const double psi[] = {-2.0, 1.0, -1.0};
  e.p1(1, [](const Position& p, int) { return p[0] + 2.0 * p[1]; });
  e.champs.ajoute(2, 1, [&psi](int j, int) { return psi[j]; });
  e.p0({0.0});
  e.p0({0.0});
  const auto s = e.calcule();
  auto* pg = e.comme<Prolongement_gradn>();
  const auto& regle = pg->donneRegle();
  ASSERT_EQ(regle.donneNbPoints(), 3);
  ASSERT_EQ(regle.donnePoint(0)[0], 0.0);
  EXPECT_EQ(pg->donneCote(0), 0.0);
  EXPECT_LT(pg->donneCote(1), 0.0);
  EXPECT_LT(pg->donneCote(2), 0.0);
  const auto g = essai::geometrieSimplexe(2, e.x);
  for (int a = 0; a < 3; ++a) {
    double negatif = 0.0, positif = 0.0;
    for (int q = 0; q < 3; ++q) (q == 0 ? positif : negatif) += regle.donnePoids(q) * pg->donnePoidsTest(a, q);
    EXPECT_NEAR(s.second[static_cast<std::size_t>(a)], g.mesure * pg->donneDeriveeNormale() * negatif, 1e-13) << a;
    for (int b = 0; b < 3; ++b) {
      double mass = 0.0;
      for (int q = 1; q < 3; ++q) mass += regle.donnePoids(q) * pg->donnePoidsTest(a, q) * pg->donneFonctionBase(b, q);
      double t = 0.0;
      for (int c = 0; c < 2; ++c) t += pg->donneNormale(c) * g.grad[b][c];
      EXPECT_NEAR(s.first[static_cast<std::size_t>(a * 3 + b)], g.mesure * (mass + positif * t), 1e-13) << a << b;
    }
  }
}

// |grad psi|^2 not above 0.001: n = 0, so g_n = 0, W = N, no transport and
// no right-hand side; just above, n is the unit normal.
TEST_F(CourbureEssai, ProlongementSansNormale)
{
  for (double g2 : {0.0009, 0.0011})
    for (int d = 1; d <= 3; ++d) {
      ElementUnique e("Prolongement_gradn", d, "{ NbChampParametre= 4 }");
      e.p1(1, [d](const Position& p, int) { return 1.0 + produit(pente, p.data(), d); });
      double gp[3] = {};
      const double norme = std::sqrt(produit(axe, axe, d));
      for (int c = 0; c < d; ++c) gp[c] = std::sqrt(g2) * axe[c] / norme;
      e.p1(1, [&](const Position& p, int) { return -0.05 + produit(gp, p.data(), d); });
      e.p0({0.0});
      e.p0({0.0});
      const auto s = e.calcule();
      auto* pg = e.comme<Prolongement_gradn>();
      const auto geo = essai::geometrieSimplexe(d, e.x);
      const int n = d + 1;
      const bool normale = g2 > 0.001;
      for (int c = 0; c < d; ++c)
        EXPECT_NEAR(pg->donneNormale(c), normale ? axe[c] / norme : 0.0, 1e-9) << "g2=" << g2 << " d=" << d;
      if (normale) continue;
      EXPECT_EQ(pg->donneDeriveeNormale(), 0.0);
      EXPECT_EQ(maximum(s.second), 0.0) << d;
      for (int a = 0; a < n; ++a)
        for (int q = 0; q < pg->donneNbPoints(); ++q) EXPECT_EQ(pg->donnePoidsTest(a, q), pg->donneFonctionBase(a, q));
      // What is left is the mass of the negative-side points.
      for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
          double m = 0.0;
          for (int q = 0; q < pg->donneNbPoints(); ++q)
            if (pg->donneCote(q) < 0.0)
              m += pg->donneRegle().donnePoids(q) * pg->donneFonctionBase(a, q) * pg->donneFonctionBase(b, q);
          EXPECT_NEAR(s.first[static_cast<std::size_t>(a * n + b)], geo.mesure * m, 1e-14) << d;
        }
    }
}

// --- Both -------------------------------------------------------------------------

// Fewer parameter fields than the element reads are refused when its block
// is read; a face simplex leaves the system zero after an element filled it.
TEST_F(CourbureEssai, TropPeuDeChampsEtFaces)
{
  struct Cas {
    const char* type;
    int minimum;
  };
  for (const Cas& k : {Cas{"CurvatureFlow", 5}, Cas{"Prolongement_gradn", 4}}) {
    EXPECT_EXIT(essai::sortieSurErreur([&] {
                  ElementUnique e(k.type, 2, "{ NbChampParametre= " + std::to_string(k.minimum - 1) + " }");
                }),
                ::testing::ExitedWithCode(1),
                "Erreur : " + std::string(k.type) + " : NbChampParametre vaut " + std::to_string(k.minimum - 1) +
                    ", il faut au moins " + std::to_string(k.minimum))
        << k.type;
    for (int d = 2; d <= 3; ++d) {
      ElementUnique e(k.type, d, "{ NbChampParametre= 5 }");
      e.p1(1, [](const Position& p, int) { return 1.0 + p[0] - 2.0 * p[1]; });
      e.p1(1, [](const Position& p, int) { return -0.3 + 0.6 * p[0] + 0.8 * p[1]; });
      e.p0({0.3});
      e.p0({0.2});
      e.p0({1.0});
      const auto plein = e.calcule();
      ASSERT_GT(maximum(plein.first), 0.0) << k.type;
      std::unique_ptr<Simplex> face(Simplex::creeSimplex(d, d));
      for (int i = 0; i < d; ++i)
        for (int c = 0; c < d; ++c) face->donneNoeud(i)[c] = e.x[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
      const auto vide = essai::systeme(*e.solveur, *face, e.champs);
      EXPECT_EQ(maximum(vide.first), 0.0) << k.type << d;
      EXPECT_EQ(maximum(vide.second), 0.0) << k.type << d;
      EXPECT_EQ(e.calcule(), plein) << k.type << d;
    }
  }
}

}  // namespace
