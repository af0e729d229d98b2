// Systems, integrals and transfers assembled element by element, on one
// element with hand-computed answers: the rigid-motion and ellipse systems,
// the patch assembly, drag and lift, component gather and scatter, the
// element minimum and the quadrature-point samples.
#include "FonctionnelsEssai.h"
#include "champs/OutilsSimplexChamp.h"
#include "commun/EnregistrementEssai.h"
#include "fonctionnels/FonctionnelsSystemes.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"
#include "maillage/IntegSimplex.h"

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

const std::vector<double> triangle = {0, 0, 1, 0, 0, 1};
// Volume 1.
const std::vector<double> tetraedre = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 6};

// Runs `f` in a child that must end with status 1 and print `message`.
template <class F>
void refuse(F&& f, const char* message)
{
  EXPECT_EXIT(
    {
      dup2(2, 1);
      f();
    },
    testing::ExitedWithCode(1), message);
}

} // namespace

// In 3D, one point's worth (weight 1) at x = (1, 0, 0), f = (0, 1, 0): the
// listed entries and nothing else; a second call adds it again; an
// indicator of 0 adds nothing, nor does a segment.
TEST(FonctionnelsSystemes, MouvementRigide3D)
{
  auto f = fonctionnel("{ Type= SsfSystemeMvtRigide }");
  ASSERT_TRUE(f);
  std::unique_ptr<Simplex> s = element(3, 4, tetraedre);
  Ensemble phi = creeRempli(0, 1, 1, {0.5}), x = creeRempli(0, 3, 1, {1, 0, 0}), v = creeRempli(0, 3, 1, {0, 1, 0});
  Ensemble M = creeRempli(0, 36, 1, std::vector<double>(36, 0.0)), b = creeRempli(0, 6, 1, std::vector<double>(6, 0.0));
  std::vector<double> attendu(36, 0.0);
  auto a = [&](int i, int j) -> double& { return attendu[6 * i + j]; };
  a(0, 0) = a(1, 1) = a(2, 2) = 1, a(1, 5) = 1, a(2, 4) = -1, a(4, 2) = 1, a(4, 4) = -1, a(5, 1) = -1, a(5, 5) = -1;
  const std::vector<double> attenduB = {0, 1, 0, 0, 0, -1};
  for (int appel = 1; appel <= 2; ++appel) {
    calcule(*f, *s, {phi.get(), x.get(), v.get()}, {M.get(), b.get()});
    for (int k = 0; k < 36; ++k) EXPECT_NEAR(M->getValeursNoeud(0)[k], appel * attendu[k], 1e-12) << "call " << appel << " M" << k;
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(b->getValeursNoeud(0)[k], appel * attenduB[k], 1e-12) << "call " << appel << " b" << k;
  }
  // Not symmetric as assembled.
  EXPECT_NE(M->getValeursNoeud(0)[6 * 2 + 4], M->getValeursNoeud(0)[6 * 4 + 2]);

  const std::vector<double> avant = valeursDe(*M, 36);
  for (double p : {0.0, -1.0}) {
    Ensemble zero = creeRempli(0, 1, 1, {p});
    calcule(*f, *s, {zero.get(), x.get(), v.get()}, {M.get(), b.get()});
    EXPECT_EQ(valeursDe(*M, 36), avant);
  }
  std::unique_ptr<Simplex> segment = element(1, 2, {0, 1});
  calcule(*f, *segment, {phi.get(), x.get(), v.get()}, {M.get(), b.get()});
  EXPECT_EQ(valeursDe(*M, 36), avant);
}

// In 2D with the position field the coordinates: the 3 x 3 system is
// symmetric, its translation block the area, its rotation entry the polar
// moment (exact for the degree-2 rule).
TEST(FonctionnelsSystemes, MouvementRigide2D)
{
  auto f = fonctionnel("{ Type= SsfSystemeMvtRigide }");
  std::unique_ptr<Simplex> s = element(2, 3, triangle);
  Ensemble phi = creeRempli(1, 1, 3, {1, 1, 1}), x = creeRempli(1, 2, 3, triangle), v = creeRempli(0, 2, 1, {2, 3});
  Ensemble M = cree(0, 9, 1), b = cree(0, 3, 1);
  std::fill(M->getValeursNoeud(0), M->getValeursNoeud(0) + 9, 0.0);
  std::fill(b->getValeursNoeud(0), b->getValeursNoeud(0) + 3, 0.0);
  calcule(*f, *s, {phi.get(), x.get(), v.get()}, {M.get(), b.get()});
  const double* m = M->getValeursNoeud(0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[3 * i + j], m[3 * j + i], 1e-14) << i << j;
  // Area 1/2, int x = int y = 1/6, int x^2 + y^2 = 1/6.
  EXPECT_NEAR(m[0], 0.5, 1e-14);
  EXPECT_EQ(m[1], 0.0);
  EXPECT_NEAR(m[2], -1.0 / 6, 1e-14);
  EXPECT_NEAR(m[5], 1.0 / 6, 1e-14);
  EXPECT_NEAR(m[8], 1.0 / 6, 1e-14);
  EXPECT_NEAR(b->getValeursNoeud(0)[2], 3.0 / 6 - 2.0 / 6, 1e-14);
}

// The band weight 0.5 |K| (1 + cos(3.14159 phibar / eps)): |K| at phibar 0,
// a tiny positive weight at |phibar| = eps, nothing beyond; 3D ends the run.
TEST(FonctionnelsSystemes, Ellipse)
{
  auto f = fonctionnel("{ Type= SsfSystemeEllipse }");
  ASSERT_TRUE(f);
  std::unique_ptr<Simplex> s = element(2, 3, triangle);
  // p = (X - 0.5)^2 = 1, s = 0 at every point.
  Ensemble xy = creeRempli(0, 2, 1, {1.5, 0.5}), eps = creeRempli(0, 1, 1, {0.25});
  struct Cas {
    std::vector<double> phi;
    double poids; // the weight g, -1 when nothing is added
  };
  const Cas cas[] = {
    {{0.1, -0.2, 0.1}, 0.5},
    {{0.25, 0.25, 0.25}, 0.25 * (1 + std::cos(3.14159))},
    {{-0.25, -0.25, -0.25}, 0.25 * (1 + std::cos(-3.14159))},
    {{0.25, 0.25, 0.25 + 3e-9}, -1},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::PrintToString(c.phi));
    Ensemble phi = creeRempli(1, 1, 3, c.phi);
    Ensemble M = creeRempli(0, 4, 1, {0, 0, 0, 0}), b = creeRempli(0, 2, 1, {0, 0});
    calcule(*f, *s, {phi.get(), xy.get(), eps.get()}, {M.get(), b.get()});
    const double g = c.poids < 0 ? 0.0 : c.poids;
    EXPECT_NEAR(M->getValeursNoeud(0)[0], g, 1e-14);
    EXPECT_NEAR(b->getValeursNoeud(0)[0], g, 1e-14);
    EXPECT_EQ(M->getValeursNoeud(0)[3], 0.0);
    if (c.poids >= 0) {
      EXPECT_GT(M->getValeursNoeud(0)[0], 0.0);
    }
  }
  std::unique_ptr<Simplex> t = element(3, 4, tetraedre);
  Ensemble phi = creeRempli(1, 1, 4, {0, 0, 0, 0});
  Ensemble M = cree(0, 4, 1), b = cree(0, 2, 1);
  refuse([&] { calcule(*f, *t, {phi.get(), xy.get(), eps.get()}, {M.get(), b.get()}); }, "Non implemente en 3D");
}

namespace {

// The patch assembly's parameters on the triangle with h = 1, one
// component C = 2, node constants 0, 5, 7.
struct Patch {
  Ensemble x = creeRempli(1, 2, 3, triangle), m = creeRempli(0, 1, 1, {1}), l, drapeaux;
  Ensemble coefficients = creeRempli(1, 3, 3, {0, 0, 0, 5, 0, 0, 7, 0, 0});
  Ensemble h = creeRempli(0, 1, 1, {1}), C = creeRempli(0, 1, 1, {2});
  Ensemble A = cree(1, 9, 3), B = cree(1, 3, 3);
  Patch(double iteration, std::vector<double> d) : l(creeRempli(0, 1, 1, {iteration})), drapeaux(creeRempli(1, 1, 3, d)) {}
  std::vector<SimplexChampDefaut*> parametres()
  {
    return {x.get(), m.get(), l.get(), drapeaux.get(), coefficients.get(), h.get(), C.get()};
  }
  std::vector<double> a(int i) { return std::vector<double>(A->getValeursNoeud(i), A->getValeursNoeud(i) + 9); }
  std::vector<double> b(int i) { return std::vector<double>(B->getValeursNoeud(i), B->getValeursNoeud(i) + 3); }
};

void attenduProche(const std::vector<double>& a, const std::vector<double>& b, const char* quoi)
{
  ASSERT_EQ(a.size(), b.size()) << quoi;
  for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 1e-12) << quoi << " " << k;
}

} // namespace

// Vertex 0 (centre at (1/3, 1/3): w = 81/4, v = (1, 1/3, 1/3)) from the
// centre alone or with its flagged neighbours 1 and 2 at one tenth; flagged
// vertices get the identity; the regularisation at iteration 7.
TEST(FonctionnelsSystemes, SprAssemblage)
{
  auto f = fonctionnel("{ Type= SsfSprAssemblage }");
  ASSERT_TRUE(f);
  std::unique_ptr<Simplex> s = element(2, 3, triangle);
  const std::vector<double> identite = {1, 0, 0, 0, 1, 0, 0, 0, 1}, zero = {0, 0, 0};
  const double w = 81.0 / 4, t = w / 3, n = w / 9;
  const std::vector<double> centre = {w, t, t, t, n, n, t, n, n};

  {
    // Past the iteration limit: l is not looked at.
    Patch p(12, {1, 1, 1});
    calcule(*f, *s, p.parametres(), {p.A.get(), p.B.get()});
    for (int i = 0; i < 3; ++i) {
      attenduProche(p.a(i), identite, "identity");
      attenduProche(p.b(i), zero, "zero");
    }
  }
  {
    // Neighbours 1 (u = (1, 0), g = (1, 1, 0)) and 2 (g = (1, 0, 1)), weight 1.
    Patch p(0, {0, 1, 1});
    calcule(*f, *s, p.parametres(), {p.A.get(), p.B.get()});
    std::vector<double> a = centre;
    const double g1[3] = {1, 1, 0}, g2[3] = {1, 0, 1};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a[3 * i + j] += 0.1 * (g1[i] * g1[j] + g2[i] * g2[j]);
    attenduProche(p.a(0), a, "A0");
    attenduProche(p.b(0), {2 * w + 0.1 * (5 + 7), 2 * t + 0.1 * 5, 2 * t + 0.1 * 7}, "B0");
    attenduProche(p.a(1), identite, "A1");
  }
  {
    // Without regularisation factor: the centre's rank-one part alone.
    auto sans = fonctionnel("{ Type= SsfSprAssemblage } { Regularization= 0 }");
    Patch p(3, {0, 1, 1});
    calcule(*sans, *s, p.parametres(), {p.A.get(), p.B.get()});
    attenduProche(p.a(0), centre, "A0");
    attenduProche(p.b(0), {2 * w, 2 * t, 2 * t}, "B0");
  }
  {
    // Iteration 7: Etha 1, sigma = w (1 + 1/9 + 1/9) added to the last two
    // diagonal entries.
    auto sans = fonctionnel("{ Type= SsfSprAssemblage } { Regularization= 0 }");
    Patch p(7, {0, 1, 1});
    calcule(*sans, *s, p.parametres(), {p.A.get(), p.B.get()});
    std::vector<double> a = centre;
    a[4] += w * 11 / 9, a[8] += w * 11 / 9;
    attenduProche(p.a(0), a, "A0");
  }
  EXPECT_EQ(nuv::SsfSprAssemblage::etha(3), 0.0);
  EXPECT_EQ(nuv::SsfSprAssemblage::etha(4), 0.001);
  EXPECT_EQ(nuv::SsfSprAssemblage::etha(9), 10.0);

  Patch fin(10, {0, 1, 1});
  refuse([&] { calcule(*f, *s, fin.parametres(), {fin.A.get(), fin.B.get()}); },
         "Maximum no of Global iteration is over, Iteration No = .10\nTry changing limit_Glob_itr in SssfAssemblage "
         "or \nIncrease the value of Etha from 0 in SssfAssemblage\n");
  // An iteration number no int holds is past the limit too, rather than
  // converted to nothing.
  for (double l : {1e10, 1e300}) {
    Patch loin(l, {0, 1, 1});
    refuse([&] { calcule(*f, *s, loin.parametres(), {loin.A.get(), loin.B.get()}); },
           "Maximum no of Global iteration is over, Iteration No = .2147483647\n");
  }
  // Two right-hand sides declared for one fitted component.
  auto deux = fonctionnel("{ Type= SsfSprAssemblage } { NbChampParametre= 8 }");
  Patch p(0, {0, 1, 1});
  std::vector<SimplexChampDefaut*> parametres = p.parametres();
  parametres.push_back(p.C.get());
  refuse([&] { calcule(*deux, *s, parametres, {p.A.get(), p.B.get()}); },
         "Erreur : le fonctionnel SsfSprAssemblage ajuste 1 composantes \\(parametre 1\\) pour 2 seconds membres");
}

// The residual tested against w on the triangle (area 1/2).
TEST(FonctionnelsSystemes, DragLift)
{
  auto f = fonctionnel("{ Type= SsfDragLift }");
  ASSERT_TRUE(f);
  std::unique_ptr<Simplex> s = element(2, 3, triangle);
  const std::vector<double> nul = {0, 0, 0, 0, 0, 0}, uniforme = {1, 2, 1, 2, 1, 2}, enX = {0, 0, 1, 0, 0, 0};
  struct Cas {
    const char* quoi;
    double p, eta;
    std::vector<double> u, u0, w;
    double dt, F;
  };
  const Cas cas[] = {
    {"pressure against div w = 1", 1, 0, nul, nul, enX, 1, -0.5},
    {"uniform u, no time term", 0, 0, uniforme, uniforme, enX, 1, 0},
    {"time term, w = u", 0, 0, uniforme, nul, uniforme, 0.5, 5},
    // u = w = (x, 0): convection x^2 (1/12 over the triangle) and eta 1.
    {"convection and viscosity", 0, 1, enX, enX, enX, 1, 1.0 / 12 + 0.5},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    Ensemble p = creeRempli(0, 1, 1, {c.p}), eta = creeRempli(1, 1, 3, {c.eta, c.eta, c.eta});
    Ensemble u = creeRempli(1, 2, 3, c.u), u0 = creeRempli(1, 2, 3, c.u0), w = creeRempli(1, 2, 3, c.w);
    Ensemble dt = creeRempli(0, 1, 1, {c.dt}), F = creeRempli(0, 1, 1, {-9});
    calcule(*f, *s, {p.get(), eta.get(), u.get(), u0.get(), w.get(), dt.get()}, {F.get()});
    EXPECT_NEAR(F->getValeursNoeud(0)[0], c.F, 1e-13);
  }
}

// Three scalar fields gathered into a vector and spread back; an element
// value reaches every node; a count that differs ends the run.
TEST(FonctionnelsSystemes, AffecteComposantes)
{
  auto rassemble = fonctionnel("{ Type= SsfAffecteComposante } { NbChampParametre= 3 }");
  auto disperse = fonctionnel("{ Type= SsfAffecteComposanteInverse } { NbChampSolution= 3 }");
  ASSERT_TRUE(rassemble && disperse);
  std::unique_ptr<Simplex> s = element(2, 3, triangle);
  Ensemble a = creeRempli(1, 1, 3, {1, 2, 3}), b = creeRempli(1, 1, 3, {4, 5, 6}), c = creeRempli(0, 1, 1, {7});
  Ensemble v = cree(1, 3, 3);
  calcule(*rassemble, *s, {a.get(), b.get(), c.get()}, {v.get()});
  EXPECT_EQ(valeursDe(*v, 9), (std::vector<double>{1, 4, 7, 2, 5, 7, 3, 6, 7}));
  Ensemble a2 = cree(1, 1, 3), b2 = cree(1, 1, 3), c2 = cree(1, 1, 3);
  calcule(*disperse, *s, {v.get()}, {a2.get(), b2.get(), c2.get()});
  EXPECT_EQ(valeursDe(*a2, 3), valeursDe(*a, 3));
  EXPECT_EQ(valeursDe(*b2, 3), valeursDe(*b, 3));
  EXPECT_EQ(valeursDe(*c2, 3), (std::vector<double>{7, 7, 7}));

  // Without the keys: one component each way.
  auto seul = fonctionnel("{ Type= SsfAffecteComposanteInverse }");
  Ensemble un = cree(1, 1, 3);
  calcule(*seul, *s, {a.get()}, {un.get()});
  EXPECT_EQ(valeursDe(*un, 3), valeursDe(*a, 3));

  auto deux = fonctionnel("{ Type= SsfAffecteComposante } { NbChampParametre= 2 }");
  refuse([&] { calcule(*deux, *s, {a.get(), b.get()}, {v.get()}); }, "Probleme dans le nombre de champs parametres");
  refuse([&] { calcule(*seul, *s, {v.get()}, {un.get()}); }, "Probleme dans le nombre de champs parametres");
}

// The minimum over every node but the last, written there only.
TEST(FonctionnelsSystemes, MinEltP1)
{
  auto f = fonctionnel("{ Type= SsfMinEltP1 }");
  ASSERT_TRUE(f);
  std::unique_ptr<Simplex> s = element(2, 3, triangle);
  struct Cas {
    std::vector<double> valeurs, attendu;
  };
  const Cas cas[] = {{{5, 3, 1}, {3, 3, -1}}, {{2, 4, -8}, {2, 2, -1}}, {{9, 9, 9}, {9, 9, -1}}};
  for (const Cas& c : cas) {
    Ensemble p = creeRempli(1, 1, 3, c.valeurs), r = creeRempli(1, 1, 3, {-1, -1, -1});
    calcule(*f, *s, {p.get()}, {r.get()});
    EXPECT_EQ(valeursDe(*r, 3), c.attendu) << testing::PrintToString(c.valeurs);
  }
}

// Values at the points of the rule, point after point: the linear field at
// the points' positions; mismatched counts and a bad degree write nothing.
TEST(FonctionnelsSystemes, PointIntegration)
{
  std::unique_ptr<Simplex> s = element(2, 3, {0, 0, 2, 0, 0, 4});
  // u = (x, y, x + y + 1) at the vertices.
  Ensemble u = creeRempli(1, 3, 3, {0, 0, 1, 2, 0, 3, 0, 4, 5});
  for (int ordre : {0, 1, 2}) {
    SCOPED_TRACE("Ordre " + std::to_string(ordre));
    auto f = fonctionnel("{ Type= SsfPointIntegration } { Ordre= " + std::to_string(ordre) + " }");
    ASSERT_TRUE(f);
    const int genre = nuv::genreStandard;
    std::unique_ptr<nuv::IntegSimplex> regle(nuv::IntegSimplex::creeIntegSimplex(2, &ordre, &genre));
    const int Q = regle->donneNbPoints();
    EXPECT_EQ(Q, ordre < 2 ? 1 : 3);
    Ensemble r = cree(0, 3 * Q, 1);
    calcule(*f, *s, {u.get()}, {r.get()});
    for (int q = 0; q < Q; ++q) {
      const double* l = regle->donnePoint(q);
      const double x = 2 * l[1], y = 4 * l[2];
      EXPECT_NEAR(r->getValeursNoeud(0)[3 * q], x, 1e-14) << q;
      EXPECT_NEAR(r->getValeursNoeud(0)[3 * q + 1], y, 1e-14) << q;
      EXPECT_NEAR(r->getValeursNoeud(0)[3 * q + 2], x + y + 1, 1e-14) << q;
    }
  }
  // Degree 2 needs 3 values for a scalar; with 2, the message and nothing
  // written, also for a first pair that fits.
  auto f = fonctionnel("{ Type= SsfPointIntegration } { NbChampSolution= 2 } { NbChampParametre= 2 }");
  Ensemble scalaire = creeRempli(1, 1, 3, {1, 2, 3});
  Ensemble bon = creeRempli(0, 3, 1, {-1, -1, -1}), court = creeRempli(0, 2, 1, {-1, -1});
  const std::string sortie = sortieDe([&] { calcule(*f, *s, {scalaire.get(), scalaire.get()}, {bon.get(), court.get()}); });
  EXPECT_EQ(sortie, " Probleme le nombre de composantes du champ parametre ne correspond pas a celui du champ solution \n");
  EXPECT_EQ(valeursDe(*bon, 3), (std::vector<double>{-1, -1, -1}));
  auto cinq = fonctionnel("{ Type= SsfPointIntegration } { Ordre= 5 }");
  const std::string message = sortieDe([&] { calcule(*cinq, *s, {scalaire.get()}, {bon.get()}); });
  EXPECT_EQ(message, "Erreur : ordre doit être compris entre 0 et 4 \n");
  EXPECT_EQ(valeursDe(*bon, 3), (std::vector<double>{-1, -1, -1}));

  // No degree-4 rule on the tetrahedron.
  auto quatre = fonctionnel("{ Type= SsfPointIntegration } { Ordre= 4 }");
  std::unique_ptr<Simplex> t = element(3, 4, tetraedre);
  Ensemble p3 = creeRempli(1, 1, 4, {1, 2, 3, 4}), r3 = cree(0, 4, 1);
  refuse([&] { calcule(*quatre, *t, {p3.get()}, {r3.get()}); },
         "Erreur : SsfPointIntegration : pas de regle d'integration d'ordre 4 en dimension 3");
}
