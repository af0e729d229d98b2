// The edge-based moments, indicators and metrics of SsfMaTC on the triangle
// (0,0), (1,0), (0,1), pass by pass, against hand-computed edge sums.
#include "FonctionnelsEssai.h"
#include "champs/OutilsSimplexChamp.h"
#include "commun/EnregistrementEssai.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using essai::calcule;
using essai::fonctionnel;
using nuv::SimplexSolveurFonctionnel;

namespace {

std::unique_ptr<SimplexSolveurFonctionnel> passe(int p)
{
  return fonctionnel("{ Type= SsfMaTC } { Passe= " + std::to_string(p) + " }");
}

std::vector<double> noeud(const SimplexChampDefaut& s, int i, int n)
{
  return std::vector<double>(s.getValeursNoeud(i), s.getValeursNoeud(i) + n);
}

void proches(const std::vector<double>& a, const std::vector<double>& b, const std::string& quoi)
{
  ASSERT_EQ(a.size(), b.size()) << quoi;
  for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 1e-12) << quoi << " entry " << k;
}

const std::vector<double> triangle = {0, 0, 1, 0, 0, 1};

Ensemble un(double x) { return creeRempli(0, 1, 1, {x}); }

} // namespace

// The moments of u = x: A^-1 B is the exact gradient at vertex 0; pass 11
// leaves A alone; pass 0 with q = 1 is pass 1, with q = 0 it uses u / |u|.
TEST(FonctionnelsMaTC, Moments)
{
  std::unique_ptr<Simplex> s = element(2, 3, triangle);
  Ensemble u = creeRempli(1, 1, 3, {0, 1, 0});
  Ensemble B = cree(1, 2, 3), A = creeRempli(1, 4, 3, std::vector<double>(12, 9.0));
  calcule(*passe(1), *s, {u.get()}, {B.get(), A.get()});
  proches(noeud(*A, 0, 4), {1, 0, 0, 1}, "A0");
  proches(noeud(*B, 0, 2), {1, 0}, "B0");
  proches(noeud(*A, 1, 4), {2, -1, -1, 1}, "A1");
  proches(noeud(*B, 1, 2), {2, -1}, "B1");
  const std::vector<double> B1 = valeursDe(*B, 6);

  Ensemble B11 = cree(1, 2, 3), A11 = creeRempli(1, 4, 3, std::vector<double>(12, 9.0));
  calcule(*passe(11), *s, {u.get()}, {B11.get(), A11.get()});
  EXPECT_EQ(valeursDe(*B11, 6), B1);
  EXPECT_EQ(valeursDe(*A11, 12), std::vector<double>(12, 9.0));

  Ensemble B0 = cree(1, 2, 3), A0 = cree(1, 4, 3);
  calcule(*passe(0), *s, {u.get(), un(1).get()}, {B0.get(), A0.get()});
  EXPECT_EQ(valeursDe(*B0, 6), B1);
  EXPECT_EQ(valeursDe(*A0, 12), valeursDe(*A, 12));
  calcule(*passe(0), *s, {u.get(), un(0).get()}, {B0.get(), A0.get()});
  const double w1 = 1 / std::sqrt(1 + 1e-10);
  proches(noeud(*B0, 0, 2), {w1, 0}, "B0 q = 0");
  proches(noeud(*B0, 2, 2), {w1, -w1}, "B2 q = 0");

  // A tetrahedron with four components: 16 transformed values, more than a
  // fixed buffer of 12 would hold.
  std::unique_ptr<Simplex> t = element(3, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  std::vector<double> valeurs;
  for (int v = 0; v < 4; ++v)
    for (int c = 0; c < 4; ++c) valeurs.push_back(v == c + 1 || (c == 3 && v == 1) ? 1.0 : 0.0);
  Ensemble u4 = creeRempli(1, 4, 4, valeurs);
  Ensemble B4 = cree(1, 12, 4), A4 = cree(1, 9, 4), B4u = cree(1, 12, 4), A4u = cree(1, 9, 4);
  calcule(*passe(0), *t, {u4.get(), un(1).get()}, {B4.get(), A4.get()});
  calcule(*passe(1), *t, {u4.get()}, {B4u.get(), A4u.get()});
  EXPECT_EQ(valeursDe(*B4, 48), valeursDe(*B4u, 48));
  // Component 0 is x: B of vertex 0 along x is 1, along y and z 0.
  proches(noeud(*B4, 0, 3), {1, 0, 0}, "B0 component 0");
}

// Edge indicators: a gradient equal at every vertex makes every edge take
// the floor beta L2 (f = L for p = 2); beta 0 gives nothing.
TEST(FonctionnelsMaTC, Indicateurs)
{
  std::unique_ptr<Simplex> s = element(2, 3, triangle);
  Ensemble G = creeRempli(1, 2, 3, {3, 4, 3, 4, 3, 4});
  const double r2 = std::sqrt(2.0);
  struct Cas {
    double beta;
    double E;
    std::vector<double> I;
    double W;
  };
  const Cas cas[] = {{0, 10, {0, 0, 0}, 20}, {1, 10 + 2 * (2 + r2), {2, 1 + r2, 1 + r2}, 20 + 0.25}};
  for (const Cas& c : cas) {
    SCOPED_TRACE("beta " + std::to_string(c.beta));
    Ensemble E = un(10), W = un(20), I = creeRempli(1, 1, 3, {9, 9, 9});
    calcule(*passe(2), *s, {G.get(), un(c.beta).get()}, {E.get(), I.get(), W.get()});
    EXPECT_NEAR(E->getValeursNoeud(0)[0], c.E, 1e-12);
    proches(valeursDe(*I, 3), c.I, "I");
    EXPECT_NEAR(W->getValeursNoeud(0)[0], c.W, 1e-12);
  }

  // The largest jump: edge (1, 2) with dG = (-1, 2), dx = (-1, 1): sqrt(5 / 2).
  Ensemble saut = creeRempli(1, 2, 3, {0, 0, 1, 0, 0, 2});
  Ensemble J = un(-4);
  calcule(*passe(5), *s, {saut.get(), un(1.9).get()}, {J.get()});
  EXPECT_NEAR(J->getValeursNoeud(0)[0], std::sqrt(2.5), 1e-12);
  // A count read from a field beyond what the gradient holds, even one no
  // int can hold, is refused rather than truncated to nothing.
  for (double m : {2.0, 1e10, 1e300})
    EXPECT_EXIT(
      {
        dup2(2, 1);
        calcule(*passe(5), *s, {saut.get(), un(m).get()}, {J.get()});
      },
      testing::ExitedWithCode(1), "Erreur : le fonctionnel SsfMaTC lit .* composantes d'un gradient de 2 valeurs")
      << m;
}

// Edge metrics: the bound D = 1 makes every edge weigh 1 (H_i the sum of dx
// dx^T at i); with the floor alone each edge weighs 1 / L; pass 4 with no
// jump gives cumul / sqrt(eps) / L. Every edge is counted once per end.
TEST(FonctionnelsMaTC, Metriques)
{
  std::unique_ptr<Simplex> s = element(2, 3, triangle);
  Ensemble G = creeRempli(1, 2, 3, {3, 4, 3, 4, 3, 4});
  const double r2 = std::sqrt(2.0);
  struct Cas {
    int passe;
    std::vector<double> parametres; // the single values after the gradient
    std::vector<double> H0, H1;
  };
  // Pass 3 reads F, N, beta, a, D; pass 4 F, N, eps.
  const Cas cas[] = {
    {3, {6, 1, 1, 1e9, 1}, {1, 0, 0, 1}, {2, -1, -1, 1}},
    // F 6, N 1 on three vertices: cumul 1, lambda = sqrt(L) (a and D far
    // off), s^2 = 1 / L.
    {3, {6, 1, 1, 1e-9, 1e9}, {1, 0, 0, 1}, {1 + 1 / r2, -1 / r2, -1 / r2, 1 / r2}},
    // cumul = 6 / 6 = 1, eps 1/4: w = 2 / L.
    {4, {6, 1, 0.25}, {2, 0, 0, 2}, {2 + r2, -r2, -r2, r2}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE("pass " + std::to_string(c.passe) + " " + testing::PrintToString(c.parametres));
    std::vector<Ensemble> valeurs;
    std::vector<SimplexChampDefaut*> parametres = {G.get()};
    for (double x : c.parametres) {
      valeurs.push_back(un(x));
      parametres.push_back(valeurs.back().get());
    }
    Ensemble H = creeRempli(1, 4, 3, std::vector<double>(12, 9.0)), K = creeRempli(1, 1, 3, {9, 9, 9});
    calcule(*passe(c.passe), *s, parametres, {H.get(), K.get()});
    proches(noeud(*H, 0, 4), c.H0, "H0");
    proches(noeud(*H, 1, 4), c.H1, "H1");
    proches(valeursDe(*K, 3), {2, 2, 2}, "K");
  }

  // Any other pass leaves every solution as it was.
  Ensemble H = creeRempli(1, 4, 3, std::vector<double>(12, 9.0)), K = creeRempli(1, 1, 3, {9, 9, 9});
  calcule(*passe(6), *s, {G.get(), un(1).get()}, {H.get(), K.get()});
  EXPECT_EQ(valeursDe(*H, 12), std::vector<double>(12, 9.0));
  EXPECT_EQ(valeursDe(*K, 3), (std::vector<double>{9, 9, 9}));
}
