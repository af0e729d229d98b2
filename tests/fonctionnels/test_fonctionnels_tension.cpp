// The surface-tension functionals on one element: the interface forces in
// the tensorial and curvature forms, by a smoothed Dirac over the element
// (SsfLaPlaceCSF) and on the rebuilt interface (SsfLaPlaceSLR), and their
// refusals when the quadrature rule or a parameter field is missing.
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

using essai::fonctionnel;
using nuv::SimplexSolveurFonctionnel;

namespace {

const std::vector<double> triangle = {0, 0, 1, 0, 0, 1};

// The d x n forces of one call, node by node.
std::vector<double> forces(SimplexSolveurFonctionnel& f, int d, const std::vector<double>& x,
                           std::vector<SimplexChampDefaut*> parametres)
{
  std::unique_ptr<Simplex> s = element(d, d + 1, x);
  Ensemble r = creeRempli(1, d, d + 1, std::vector<double>(static_cast<std::size_t>(d * (d + 1)), 99.0));
  std::vector<SimplexChampDefaut*> solutions = {r.get()};
  f.simplex = s.get();
  f.parametres = &parametres;
  f.solutions = &solutions;
  f.calcule();
  f.parametres = f.solutions = nullptr;
  return valeursDe(*r, d * (d + 1));
}

void egaux(const std::vector<double>& obtenu, const std::vector<double>& attendu, double tolerance)
{
  ASSERT_EQ(obtenu.size(), attendu.size());
  for (std::size_t i = 0; i < obtenu.size(); ++i) EXPECT_NEAR(obtenu[i], attendu[i], tolerance) << "value " << i;
}

Ensemble constante(double v) { return creeRempli(0, 1, 1, {v}); }

} // namespace

// SLR: the given example, and an interface along a whole side, which counts
// half in each of its two elements.
TEST(FonctionnelsTension, SLRTensorielle)
{
  auto f = fonctionnel("{ Type= SsfLaPlaceSLR }");
  ASSERT_TRUE(f);
  Ensemble sigma = constante(1);
  const double a = 0.5 * std::sqrt(0.5);
  Ensemble phi = creeRempli(1, 1, 3, {1, -1, -1});
  egaux(forces(*f, 2, triangle, {phi.get(), sigma.get()}), {0, 0, -a, a, a, -a}, 1e-12);
  // phi = y: the side of nodes 0 and 1, normal (0, 1), weight 0.5.
  Ensemble cote = creeRempli(1, 1, 3, {0, 0, 1});
  egaux(forces(*f, 2, triangle, {cote.get(), sigma.get()}), {0.5, 0, -0.5, 0, 0, 0}, 1e-12);
  // A single zero node with the others on one side: not cut, no force.
  Ensemble coin = creeRempli(1, 1, 3, {0, 1, 1});
  egaux(forces(*f, 2, triangle, {coin.get(), sigma.get()}), std::vector<double>(6, 0.0), 0);
  // The element lying in the interface: no force either.
  Ensemble nul = creeRempli(1, 1, 3, {0, 0, 0});
  egaux(forces(*f, 2, triangle, {nul.get(), sigma.get()}), std::vector<double>(6, 0.0), 0);
}

// The tensorial forms add up to zero over the element's nodes, on
// triangles and tetrahedra cut in every way.
TEST(FonctionnelsTension, TensoriellesDeSommeNulle)
{
  struct Cas {
    int d;
    std::vector<double> x, phi;
  };
  const Cas cas[] = {
    {2, {0.1, 0.2, 1.3, 0.4, 0.5, 1.7}, {0.3, -0.4, 0.2}},
    {2, {0.1, 0.2, 1.3, 0.4, 0.5, 1.7}, {0, 0.5, -0.2}},
    {3, {0, 0, 0, 1.2, 0.1, 0.2, 0.3, 1.1, 0.1, 0.2, 0.4, 1.3}, {0.3, -0.2, 0.5, -0.4}},
    {3, {0, 0, 0, 1.2, 0.1, 0.2, 0.3, 1.1, 0.1, 0.2, 0.4, 1.3}, {-0.3, -0.2, 0.5, -0.4}},
    {3, {0, 0, 0, 1.2, 0.1, 0.2, 0.3, 1.1, 0.1, 0.2, 0.4, 1.3}, {0, 0, 0.5, 0}},
  };
  auto slr = fonctionnel("{ Type= SsfLaPlaceSLR }");
  auto csf = fonctionnel("{ Type= SsfLaPlaceCSF } { DegreIntegration= 3 }");
  ASSERT_TRUE(slr && csf);
  Ensemble sigma = constante(0.7), epsilon = constante(0.5);
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::PrintToString(c.phi));
    Ensemble phi = creeRempli(1, 1, c.d + 1, c.phi);
    for (const auto& F : {forces(*slr, c.d, c.x, {phi.get(), sigma.get()}),
                          forces(*csf, c.d, c.x, {phi.get(), epsilon.get(), sigma.get()})}) {
      double norme = 0;
      for (double v : F) norme += std::fabs(v);
      EXPECT_GT(norme, 1e-3);
      for (int k = 0; k < c.d; ++k) {
        double somme = 0;
        for (int i = 0; i <= c.d; ++i) somme += F[i * c.d + k];
        EXPECT_NEAR(somme, 0, 1e-13) << "component " << k;
      }
    }
  }
}

// CSF: a band much wider than the element makes the Dirac nearly 1 / eps
// everywhere, so the forces are close to the closed forms; an element far
// from the interface gets none and reads no sigma.
TEST(FonctionnelsTension, CSF)
{
  const double eps = 1.0e4;
  Ensemble epsilon = constante(eps), sigma = constante(2), kappa = constante(3);
  // phi = (x + y) / sqrt(2): the normal (1, 1) / sqrt(2).
  const double r = 1 / std::sqrt(2.0);
  Ensemble phi = creeRempli(1, 1, 3, {0, r, r});
  auto tensorielle = fonctionnel("{ Type= SsfLaPlaceCSF }");
  ASSERT_TRUE(tensorielle);
  // F_i = sigma |K| / eps (n n^T - I) grad N_i; grad N = (-1, -1), (1, 0), (0, 1).
  const double k = 2 * 0.5 / eps;
  egaux(forces(*tensorielle, 2, triangle, {phi.get(), epsilon.get(), sigma.get()}),
        {0, 0, -0.5 * k, 0.5 * k, 0.5 * k, -0.5 * k}, 1e-10);
  // F_i = -sigma kappa |K| / eps / 3 n.
  auto courbure = fonctionnel("{ Type= SsfLaPlaceCSF } { Methode= Courbure }");
  const double c = -2 * 3 * 0.5 / eps / 3 * r;
  egaux(forces(*courbure, 2, triangle, {phi.get(), epsilon.get(), sigma.get(), kappa.get()}), {c, c, c, c, c, c},
        1e-10);
  // phi = (0, 1, 1) is active (|phi_0| < eps), though its nodes are all on
  // one side of the interface.
  Ensemble coin = creeRempli(1, 1, 3, {0, 1, 1});
  Ensemble petit = constante(0.5);
  double norme = 0;
  for (double v : forces(*tensorielle, 2, triangle, {coin.get(), petit.get(), sigma.get()})) norme += std::fabs(v);
  EXPECT_GT(norme, 0);
  // Far from the interface on one side: zero forces, sigma not read.
  for (const std::vector<double>& loin : {std::vector<double>{1, 2, 3}, std::vector<double>{-1, -2, -3}}) {
    Ensemble p = creeRempli(1, 1, 3, loin);
    egaux(forces(*tensorielle, 2, triangle, {p.get(), constante(0.5).get()}), std::vector<double>(6, 0.0), 0);
  }
  // A nearly constant phi: no normal, the tensorial form is -sigma w grad N_i
  // and the curvature form nothing.
  Ensemble plat = creeRempli(1, 1, 3, {1e-4, 2e-4, 1e-4});
  const double w = 2 * 0.5 / eps;
  egaux(forces(*tensorielle, 2, triangle, {plat.get(), epsilon.get(), sigma.get()}), {w, w, -w, 0, 0, -w}, 1e-10);
  egaux(forces(*courbure, 2, triangle, {plat.get(), epsilon.get(), sigma.get(), kappa.get()}),
        std::vector<double>(6, 0.0), 0);
}

// SLR's curvature form: F_j = -sigma kappa n times the integral of N_j on
// the interface, N_j being linear, or 1 on the points of the cut edges that
// touch node j with "PDiscontinue" (any value, 0 included).
TEST(FonctionnelsTension, SLRCourbure)
{
  Ensemble sigma = constante(1), kappa = constante(2);
  Ensemble phi = creeRempli(1, 1, 3, {1, -1, -1});
  // n = (-1, -1) / sqrt(2), |Gamma| = sqrt(0.5): sigma kappa |Gamma| n = (-1, -1).
  auto lineaire = fonctionnel("{ Type= SsfLaPlaceSLR } { Methode= Courbure }");
  ASSERT_TRUE(lineaire);
  egaux(forces(*lineaire, 2, triangle, {phi.get(), sigma.get(), kappa.get()}), {0.5, 0.5, 0.25, 0.25, 0.25, 0.25},
        1e-12);
  auto discontinue = fonctionnel("{ Type= SsfLaPlaceSLR } { Methode= Courbure } { PDiscontinue= 0 }");
  egaux(forces(*discontinue, 2, triangle, {phi.get(), sigma.get(), kappa.get()}), {1, 1, 0.5, 0.5, 0.5, 0.5}, 1e-12);
  // A node curvature field, linear along the interface: kappa = 1 + 2 x.
  Ensemble kappaNoeuds = creeRempli(1, 1, 3, {1, 3, 1});
  // On the segment from (0.5, 0) to (0, 0.5) kappa goes from 2 to 1; the
  // integral of kappa N_j is that of a product of two linear functions.
  const double G = std::sqrt(0.5), r = 1 / std::sqrt(2.0);
  auto integrale = [&](double k0, double k1, double n0, double n1) {
    return G * (k0 * n0 / 3 + (k0 * n1 + k1 * n0) / 6 + k1 * n1 / 3);
  };
  const double i0 = integrale(2, 1, 0.5, 0.5), i1 = integrale(2, 1, 0.5, 0), i2 = integrale(2, 1, 0, 0.5);
  egaux(forces(*lineaire, 2, triangle, {phi.get(), sigma.get(), kappaNoeuds.get()}),
        {i0 * r, i0 * r, i1 * r, i1 * r, i2 * r, i2 * r}, 1e-12);
}

// The curvature form needs one parameter more in CSF (four) than in SLR
// (three); a missing rule stops the run when the loop starts.
TEST(FonctionnelsTension, Refus)
{
  Ensemble phi = creeRempli(1, 1, 3, {1, -1, -1});
  Ensemble un = constante(1);
  auto csf = fonctionnel("{ Type= SsfLaPlaceCSF } { Methode= Courbure }");
  auto slr = fonctionnel("{ Type= SsfLaPlaceSLR } { Methode= Courbure }");
  ASSERT_TRUE(csf && slr);
  EXPECT_EXIT(
    {
      dup2(2, 1);
      forces(*csf, 2, triangle, {phi.get(), un.get(), un.get()});
    },
    testing::ExitedWithCode(1), "Probleme dans SsfLaPlaceCSF : Verifiez le nombre de champs parametres !!!");
  EXPECT_EQ(forces(*slr, 2, triangle, {phi.get(), un.get(), un.get()}).size(), 6u);
  EXPECT_EXIT(
    {
      dup2(2, 1);
      forces(*slr, 2, triangle, {phi.get(), un.get()});
    },
    testing::ExitedWithCode(1), "Probleme dans SsfLaPlaceSLR : Verifiez le nombre de champs parametres !!!");

  struct Cas {
    const char* cles;
    int dimension;
    const char* message; // null: accepted
  };
  const Cas cas[] = {
    {"{ Type= SsfLaPlaceCSF }", 3, "Erreur : SsfLaPlaceCSF : pas de regle d'integration de degre 4 en dimension 3"},
    {"{ Type= SsfLaPlaceCSF }", 2, nullptr},
    {"{ Type= SsfLaPlaceCSF } { DegreIntegration= 3 }", 3, nullptr},
    {"{ Type= SsfLaPlaceCSF } { DegreIntegration= 9 }", 2, "Erreur : SsfLaPlaceCSF : pas de regle d'integration de degre 9 en dimension 2"},
    {"{ Type= SsfLaPlaceSLR }", 1, "Erreur : SsfLaPlaceSLR : pas de regle d'integration de degre 2 en dimension 0"},
    {"{ Type= SsfLaPlaceSLR }", 3, nullptr},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.cles) + " in dimension " + std::to_string(c.dimension));
    auto f = fonctionnel(c.cles);
    ASSERT_TRUE(f);
    if (c.message)
      EXPECT_EXIT(
        {
          dup2(2, 1);
          f->debutBoucle(c.dimension);
        },
        testing::ExitedWithCode(1), c.message);
    else
      f->debutBoucle(c.dimension);
  }
  // Met at an element too, never with a null rule.
  auto defaut = fonctionnel("{ Type= SsfLaPlaceCSF }");
  Ensemble phi3 = creeRempli(1, 1, 4, {1, -1, -1, -1});
  EXPECT_EXIT(
    {
      dup2(2, 1);
      forces(*defaut, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {phi3.get(), un.get(), un.get()});
    },
    testing::ExitedWithCode(1), "Erreur : SsfLaPlaceCSF : pas de regle d'integration de degre 4 en dimension 3");
}
