/*
 * Drives degree-zero and degree-one value sets through one common interface, so a case can switch
 * family by changing only the degree passed to cree or creeRempli. Values lie node after node,
 * with the components of a node side by side, which is why tests index past node 0 to reach the
 * whole block. Most operations take an optional result: given null they allocate one that the test
 * must own, otherwise they fill the caller's object and return that same pointer. Requests that
 * cannot be met are checked through both the null result and the exact text that sortieDe
 * captures.
 */
#include "champs/simplex/SimplexChampP0.h"
#include "champs/simplex/SimplexChampP1.h"

#include "champs/OutilsSimplexChamp.h"
#include "commun/EnregistrementEssai.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

// Vertex and element-constant value sets: copies, conversions, node norms,
// combinations, node tables, and the element-constant calculus.

namespace {

TEST(SimplexChampP1, CopiesAndNodeTable)
{
  // All values are multiples of one half, so adding 1 is exact (-1.5 gives -0.5) and the copies
  // can be compared without a tolerance. The last check reads the set again, to show that neither
  // copy altered it.
  Ensemble s = creeRempli(1, 2, 3, {0, -1.5, 2, 3, 4, 5});
  double copie[6], plusUn[6];
  EXPECT_EQ(s->copieValeurs(copie), copie);
  EXPECT_EQ(s->copieValeursPlusUn(plusUn), plusUn);
  EXPECT_EQ(std::vector<double>(copie, copie + 6), (std::vector<double>{0, -1.5, 2, 3, 4, 5}));
  EXPECT_EQ(std::vector<double>(plusUn, plusUn + 6), (std::vector<double>{1, -0.5, 3, 4, 5, 6}));
  EXPECT_EQ(valeursDe(*s, 6), (std::vector<double>{0, -1.5, 2, 3, 4, 5}));

  // The nodes of a degree-one set are its vertices, so row j of the m x m table holds the
  // barycentric coordinates of vertex j: 1 at position j and 0 elsewhere.
  for (int m = 2; m <= 4; ++m) {
    Ensemble e = cree(1, 1, m);
    const double* t = e->getCoordonneesNoeuds();
    for (int j = 0; j < m; ++j)
      for (int k = 0; k < m; ++k) EXPECT_EQ(t[j * m + k], j == k ? 1.0 : 0.0) << m << " " << j << " " << k;
  }
  // One table per class, shared by its objects.
  Ensemble a = cree(1, 3, 4), b = cree(1, 3, 4), c = cree(1, 4, 4);
  // These two checks compare addresses, not contents: a and b have the same class and must return
  // one pointer, while c, with 4 components, has a table of its own holding the same 16 numbers.
  EXPECT_EQ(a->getCoordonneesNoeuds(), b->getCoordonneesNoeuds());
  EXPECT_NE(a->getCoordonneesNoeuds(), c->getCoordonneesNoeuds());
  EXPECT_EQ(std::vector<double>(a->getCoordonneesNoeuds(), a->getCoordonneesNoeuds() + 16),
            std::vector<double>(c->getCoordonneesNoeuds(), c->getCoordonneesNoeuds() + 16));
}

// versP1 of both families: a scalar is spread, otherwise components are
// copied; the result is independent of its source.
TEST(SimplexChamp, VersP1)
{
  // valeurs holds n * m numbers and attendu versN * versM, both node by node.
  struct Cas {
    int degre, n, m;
    std::vector<double> valeurs;
    int versN, versM;
    std::vector<double> attendu;
  };
  // The third row shrinks both sizes: from 3 components on 4 vertices to 2 on 3, it keeps 1 2, 4 5
  // and 7 8, dropping the third component of each vertex and the whole last vertex. An
  // element-constant set has a single node, whose values are repeated on each requested vertex.
  const Cas cas[] = {
      {1, 1, 4, {1, 2, 3, 4}, 3, 4, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}},
      {1, 3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {1, 3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 2, 3, {1, 2, 4, 5, 7, 8}},
      {0, 1, 1, {7}, 3, 4, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
      {0, 3, 1, {1, 2, 3}, 3, 4, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}},
      {0, 1, 1, {5}, 1, 3, {5, 5, 5}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::to_string(c.degre) + " " + std::to_string(c.n) + " " + std::to_string(c.m) + " to " +
                 std::to_string(c.versN) + " " + std::to_string(c.versM));
    Ensemble s = creeRempli(c.degre, c.n, c.m, c.valeurs);
    Ensemble r(s->versP1(c.versN, c.versM));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getDegre(), 1);
    EXPECT_EQ(r->getNbComposantes(), c.versN);
    EXPECT_EQ(r->getNbNoeuds(), c.versM);
    EXPECT_EQ(valeursDe(*r, static_cast<int>(c.attendu.size())), c.attendu);
    s->getValeursNoeud(0)[0] = -100;  // the copy owns its values
    EXPECT_EQ(r->getValeursNoeud(0)[0], c.attendu[0]);
  }
}

// No class for the request, or a request beyond the set: null, nothing written.
TEST(SimplexChamp, VersP1WithoutResult)
{
  struct Cas { int degre, n, m, versN, versM; const char* message; };
  // The two texts separate two refusals. The first appears when the source could supply the values
  // but no class has the requested shape, the second when the source has too few components or
  // vertices. For an element-constant set the vertex count is no limit, so the last row fails only
  // because 2 components are neither a scalar to spread nor enough for 3.
  const Cas cas[] = {
      {0, 5, 1, 5, 1, "BIG  DANGER\n"},     // no vertex set has one vertex
      {0, 11, 1, 11, 4, "BIG  DANGER\n"},   // no P1 member of 11 components
      {1, 1, 3, 1, 4, "Cette fonction de SimplexChamp n'est pas implemente\n"},  // more vertices than the set
      {1, 2, 3, 3, 3, "Cette fonction de SimplexChamp n'est pas implemente\n"},  // more components
      {0, 2, 1, 3, 3, "Cette fonction de SimplexChamp n'est pas implemente\n"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.m) + " to " + std::to_string(c.versN) + " " +
                 std::to_string(c.versM));
    Ensemble s = cree(c.degre, c.n, c.m);
    for (int k = 0; k < c.n * c.m; ++k) s->getValeursNoeud(0)[k] = k;
    // A non-null start value, never dereferenced, so that the null found afterwards can only come
    // from the call.
    SimplexChampDefaut* r = reinterpret_cast<SimplexChampDefaut*>(1);
    EXPECT_EQ(sortieDe([&] { r = s->versP1(c.versN, c.versM); }), c.message);
    EXPECT_EQ(r, nullptr);
  }
}

TEST(SimplexChamp, NodeNorms)
{
  // sqrt(0.5 x (9 + 16)), the norm of the pair (3, 4), used for vertex 0 of the triangle and again
  // for the element-constant set.
  const double r125 = std::sqrt(12.5);
  // P1: one scalar per vertex, sqrt(0.5 x sum of squares), source = the set.
  Ensemble p1 = creeRempli(1, 2, 3, {3, 4, 0, 0, -2, 0});
  Ensemble n1(p1->normeNoeuds(p1.get(), nullptr));
  ASSERT_NE(n1, nullptr);
  EXPECT_EQ(typeid(*n1), typeid(SimplexChampP1<1, 3>));
  EXPECT_NEAR(n1->getValeursNoeud(0)[0], r125, 1e-14);
  EXPECT_EQ(n1->getValeursNoeud(1)[0], 0.0);
  EXPECT_NEAR(n1->getValeursNoeud(2)[0], std::sqrt(2.0), 1e-14);
  // The factor 0.5 applies to scalars too, so the norm of a single component is not its absolute
  // value: 4 gives sqrt(0.5 x 16) = sqrt(8).
  Ensemble scalaire = creeRempli(1, 1, 4, {-2, 0, 1, 4});
  Ensemble passe = cree(1, 1, 4);
  // The returned pointer is only compared, not wrapped in a second Ensemble, because passe already
  // owns the object and it would be deleted twice.
  EXPECT_EQ(scalaire->normeNoeuds(scalaire.get(), passe.get()), passe.get());
  EXPECT_NEAR(passe->getValeursNoeud(3)[0], std::sqrt(8.0), 1e-14);
  // P0: one value.
  Ensemble p0 = creeRempli(0, 2, 1, {3, 4});
  Ensemble n0(p0->normeNoeuds(p0.get(), nullptr));
  EXPECT_EQ(n0->getNbComposantes(), 1);
  EXPECT_NEAR(n0->getValeursNoeud(0)[0], r125, 1e-14);
}

TEST(SimplexChamp, Combinations)
{
  // Triangle, two components per vertex.
  Ensemble t = creeRempli(1, 2, 3, {1, 10, 2, 20, 6, 60});
  struct Cas { std::vector<double> poids; std::vector<double> attendu; };
  // Each component is combined separately with the same weights: a third of each vertex gives (1 +
  // 2 + 6) / 3 = 3 and (10 + 20 + 60) / 3 = 30.
  const Cas cas[] = {{{0, 1, 0}, {2, 20}}, {{1.0 / 3, 1.0 / 3, 1.0 / 3}, {3, 30}}, {{0.5, 0.5, 0}, {1.5, 15}}};
  for (const Cas& c : cas) {
    double sortie[2] = {-1, -1};
    EXPECT_EQ(t->combinaison(c.poids.data(), sortie), sortie);
    EXPECT_NEAR(sortie[0], c.attendu[0], 1e-14);
    EXPECT_NEAR(sortie[1], c.attendu[1], 1e-13);
  }
  // With a null output the values come back in a new array that the caller must release with
  // delete[], hence the array form of unique_ptr.
  std::unique_ptr<double[]> nouveau(t->combinaison(cas[0].poids.data(), nullptr));
  EXPECT_EQ(nouveau[1], 20);

  // First vertices only: the last vertex takes no part and its weight is not read.
  Ensemble tetra = creeRempli(1, 1, 4, {1, 2, 4, 1000});
  // Three weights for four vertices: 0.2 x 1 + 0.3 x 2 + 0.5 x 4 = 2.8. The 1000 stored at the
  // last vertex would swamp this sum if it took part.
  const double poids[3] = {0.2, 0.3, 0.5};
  std::unique_ptr<double[]> premiers(tetra->combinaisonPremiersNoeuds(poids, nullptr));
  EXPECT_NEAR(premiers[0], 0.2 + 0.6 + 2.0, 1e-14);
  Ensemble segment = creeRempli(1, 1, 2, {3, 1000});
  const double w0 = 0.25;
  double sortie = 0;
  segment->combinaisonPremiersNoeuds(&w0, &sortie);
  EXPECT_EQ(sortie, 0.75);

  // Element-constant: the values, weights unread (null accepted).
  Ensemble p0 = creeRempli(0, 3, 1, {1, 2, 3});
  std::unique_ptr<double[]> constant(p0->combinaison(nullptr, nullptr));
  EXPECT_EQ(std::vector<double>(constant.get(), constant.get() + 3), (std::vector<double>{1, 2, 3}));
}

// Point values: reference coordinates, only the set's own vertices and
// coordinates read (the point arrays below are exactly as long as needed).
TEST(SimplexChamp, ValueAtPoint)
{
  Ensemble tetra = creeRempli(1, 2, 4, {1, -1, 2, -2, 3, -3, 5, -5});
  struct Cas { std::vector<double> point; std::vector<double> attendu; };
  // Coordinate i is the weight of vertex i + 1, and vertex 0 gets what is left of 1, so the origin
  // returns the values of vertex 0. The last case weights all four vertices by 0.25: (1 + 2 + 3 +
  // 5) / 4 = 2.75.
  const Cas cas[] = {{{0, 0, 0}, {1, -1}}, {{1, 0, 0}, {2, -2}}, {{0, 0, 1}, {5, -5}}, {{0.25, 0.25, 0.25, 0.25}, {2.75, -2.75}}};
  for (const Cas& c : cas) {
    Ensemble v(tetra->valeurAuPoint(nullptr, c.point.data()));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(typeid(*v), typeid(SimplexChampP0<2, 1>));
    EXPECT_NEAR(v->getValeursNoeud(0)[0], c.attendu[0], 1e-14);
    EXPECT_NEAR(v->getValeursNoeud(0)[1], c.attendu[1], 1e-14);
  }
  Ensemble triangle = creeRempli(1, 1, 3, {1, 2, 4});
  // Vertex 0 gets 1 - 0.5 - 0.25 = 0.25, so the value is 0.25 x 1 + 0.5 x 2 + 0.25 x 4 = 2.25.
  std::vector<double> point2{0.5, 0.25};
  Ensemble v3(triangle->valeurAuPoint(nullptr, point2.data()));
  EXPECT_NEAR(v3->getValeursNoeud(0)[0], 0.25 + 1.0 + 1.0, 1e-14);
  Ensemble segment = creeRempli(1, 1, 2, {2, 6});
  std::vector<double> point1{0.25};
  Ensemble v2(segment->valeurAuPoint(nullptr, point1.data()));
  EXPECT_NEAR(v2->getValeursNoeud(0)[0], 3.0, 1e-14);

  // Element-constant: a new copy, the operand untouched.
  Ensemble p0 = creeRempli(0, 3, 1, {1, 2, 3});
  Ensemble copie(p0->valeurAuPoint(nullptr, nullptr));
  EXPECT_NE(copie.get(), p0.get());
  EXPECT_EQ(valeursDe(*copie, 3), valeursDe(*p0, 3));
  // Destroying the copy before reading the operand again shows that the two share no storage.
  copie.reset();
  EXPECT_EQ(p0->getValeursNoeud(0)[2], 3);
}

TEST(SimplexChampP0, Determinant)
{
  struct Cas { std::vector<double> valeurs; double attendu; };
  // Only 1, 4 and 9 values are treated as a square matrix. The third case expands to 1 x (-24) - 2
  // x (-20) + 3 x (-5) = 1. A matrix and its transpose have equal determinants, so these cases do
  // not depend on row or column order.
  const Cas cas[] = {
      {{-2.5}, -2.5},
      {{1, 2, 3, 4}, -2},
      {{1, 2, 3, 0, 1, 4, 5, 6, 0}, 1},
      {{2, 0, 0, 0, 3, 0, 0, 0, 4}, 24},
      {{0, 1, 0, 1, 0, 0, 0, 0, 1}, -1},
      {{1, 2, 3, 4, 5}, 0},                                     // not a square count
      {std::vector<double>(16, 1.5), 0},                         // 4 x 4 is not computed
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0},
  };
  for (const Cas& c : cas) {
    const int n = static_cast<int>(c.valeurs.size());
    SCOPED_TRACE(n);
    Ensemble s = creeRempli(0, n, 1, c.valeurs);
    EXPECT_DOUBLE_EQ(s->determinant(), c.attendu);
  }
}

// Every derivative of an element-constant set is zero.
TEST(SimplexChampP0, ZeroDerivatives)
{
  std::unique_ptr<Simplex> tetra = element(3, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  Ensemble s = creeRempli(0, 3, 1, {1, 2, 3});
  using Operation = std::function<SimplexChampDefaut*(SimplexChampDefaut*)>;
  const std::pair<const char*, Operation> operations[] = {
      {"derivee", [&](SimplexChampDefaut* r) { return s->derivee(tetra.get(), 1, r); }},
      {"gradient", [&](SimplexChampDefaut* r) { return s->gradient(tetra.get(), r, nullptr); }},
      {"epsilon", [&](SimplexChampDefaut* r) { return s->epsilon(tetra.get(), r); }},
      {"partieAntisymetrique", [&](SimplexChampDefaut* r) { return s->partieAntisymetrique(tetra.get(), r); }},
  };
  for (const auto& [nom, f] : operations) {
    SCOPED_TRACE(nom);
    Ensemble nouveau(f(nullptr));
    ASSERT_NE(nouveau, nullptr);
    // Each of the four keeps the operand's class when it allocates, even gradient, whose result
    // has 3 components here and not 3 x 3.
    EXPECT_EQ(typeid(*nouveau), typeid(SimplexChampP0<3, 1>));
    EXPECT_EQ(valeursDe(*nouveau, 3), std::vector<double>(3, 0.0));
  }
  // A caller's result: gradient clears all of its components, derivee N.
  Ensemble six = creeRempli(0, 6, 1, std::vector<double>(6, 9.0));
  EXPECT_EQ(s->gradient(tetra.get(), six.get(), nullptr), six.get());
  EXPECT_EQ(valeursDe(*six, 6), std::vector<double>(6, 0.0));
  // The 9s must be put back because gradient has just cleared them; they show that derivee stops
  // after the operand's 3 components.
  std::fill(six->getValeursNoeud(0), six->getValeursNoeud(0) + 6, 9.0);
  EXPECT_EQ(s->derivee(tetra.get(), 0, six.get()), six.get());
  EXPECT_EQ(valeursDe(*six, 6), (std::vector<double>{0, 0, 0, 9, 9, 9}));
}

TEST(SimplexChampP0, Divergence)
{
  std::unique_ptr<Simplex> tetra = element(3, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  std::unique_ptr<Simplex> triangle = element(2, 3, {0, 0, 1, 0, 0, 1});
  struct Cas { int n; Simplex* simplex; int composantes; const char* message; };
  // The result has N / d components: 9 values on a tetrahedron give 3, 4 on a triangle give 2. A
  // zero in composantes means that null is expected, either silently or with the message.
  const Cas cas[] = {
      {3, tetra.get(), 1, ""}, {9, tetra.get(), 3, ""}, {4, triangle.get(), 2, ""},
      {1, triangle.get(), 0, ""},                // N < d: nothing made
      {576, tetra.get(), 0, "BIG  DANGER\n"},    // no member of 192 components
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.n);
    Ensemble s = creeRempli(0, c.n, 1, std::vector<double>(c.n, 1.0));
    Ensemble r;
    EXPECT_EQ(sortieDe([&] { r.reset(s->divergence(c.simplex, nullptr)); }), c.message);
    if (c.composantes == 0) {
      EXPECT_EQ(r, nullptr);
      continue;
    }
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getNbComposantes(), c.composantes);
    EXPECT_EQ(valeursDe(*r, c.composantes), std::vector<double>(c.composantes, 0.0));
  }
  // With N < d the caller's result comes back untouched.
  Ensemble scalaire = creeRempli(0, 1, 1, {4});
  Ensemble passe = creeRempli(0, 1, 1, {8});
  EXPECT_EQ(scalaire->divergence(triangle.get(), passe.get()), passe.get());
  EXPECT_EQ(passe->getValeursNoeud(0)[0], 8);
}

TEST(SimplexChampP0, Integral)
{
  // Triangle of measure 0.5, then a tetrahedron of negative orientation.
  std::unique_ptr<Simplex> triangle = element(2, 3, {0, 0, 1, 0, 0, 1});
  Ensemble s = creeRempli(0, 3, 1, {2, 4, 6});
  // Without a caller's result only the first component is integrated, 0.5 x 2 = 1; the
  // three-component result below receives all of them.
  Ensemble nouveau(s->integrale(triangle.get(), nullptr));
  EXPECT_EQ(typeid(*nouveau), typeid(SimplexChampP0<1, 1>));
  EXPECT_DOUBLE_EQ(nouveau->getValeursNoeud(0)[0], 1.0);
  Ensemble trois = cree(0, 3, 1);
  EXPECT_EQ(s->integrale(triangle.get(), trois.get()), trois.get());
  EXPECT_EQ(valeursDe(*trois, 3), (std::vector<double>{1, 2, 3}));
  // Vertices 1 and 2 are swapped relative to the reference tetrahedron, which turns its measure
  // into -1/6.
  std::unique_ptr<Simplex> inverse = element(3, 4, {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1});
  Ensemble u(s->integrale(inverse.get(), nullptr));
  EXPECT_DOUBLE_EQ(u->getValeursNoeud(0)[0], -2.0 / 6.0);  // the signed measure, as it comes
}

}  // namespace
