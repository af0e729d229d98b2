/*
 * Verifies degree-two value sets against fields whose values, derivatives and integrals are known
 * in closed form, then the operations that combine two sets. For the random tests,
 * elementAleatoire draws a geometry, Quadratique supplies the field and its derivatives, point
 * maps barycentric coordinates to space, and exactIntegral gives the reference integral. A set is
 * loaded by sampling the field at its own nodes, so the node table must be right before the later
 * checks mean anything. The pair tests go from the factory to pointwise products and on to
 * integrals, where the operations object must come from the factory to have an integration rule.
 */
#include "champs/simplex/OperationsSimplexChamp.h"
#include "champs/simplex/SimplexChampP0.h"
#include "champs/simplex/SimplexChampP1.h"
#include "champs/simplex/SimplexChampPn.h"
#include "maillage/IntegSimplex.h"

#include "champs/OutilsSimplexChamp.h"
#include "commun/EnregistrementEssai.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

// Degree-two value sets (node order, basis, calculus) and the operations on
// pairs of value sets.

namespace {

// Absolute tolerance for the random elements, where mapping derivatives back to space amplifies
// rounding; the hand-made cases use tighter ones.
const double tol = 1e-9;

TEST(SimplexChampPn, NodeOrderTables)
{
  struct Cas { int m; std::vector<int> indices; std::vector<int> parDimension; };
  // Indices are twice the barycentric coordinates, so each row of m numbers sums to 2. Vertices
  // and edge midpoints are interleaved: the triangle order is vertex 0, midpoint 0-1, midpoint
  // 0-2, vertex 1, midpoint 1-2, vertex 2. parDimension counts the nodes inside each sub-simplex
  // by dimension: one per vertex, one per edge, none on faces or in the volume.
  const Cas cas[] = {
      {2, {2, 0, 1, 1, 0, 2}, {1, 1}},
      {3, {2, 0, 0, 1, 1, 0, 1, 0, 1, 0, 2, 0, 0, 1, 1, 0, 0, 2}, {1, 1, 0}},
      {4, {2, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 2, 0, 0,
           0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 2, 0, 0, 0, 1, 1, 0, 0, 0, 2}, {1, 1, 0, 0}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.m);
    Ensemble s = cree(2, 1, c.m);
    ASSERT_NE(s, nullptr);
    // One node per vertex plus one per edge, m + m (m - 1) / 2: 3, 6 and 10 nodes for m = 2, 3 and
    // 4.
    const int n = c.m * (c.m + 1) / 2;
    EXPECT_EQ(s->getDegre(), 2);
    EXPECT_EQ(s->getNbNoeuds(), n);
    const double* coordonnees = s->getCoordonneesNoeuds();
    for (int k = 0; k < n * c.m; ++k) EXPECT_EQ(coordonnees[k], c.indices[k] / 2.0) << k;
    const int* parDimension = s->getNbNoeudsParDimension();
    EXPECT_EQ(std::vector<int>(parDimension, parDimension + c.m), c.parDimension);
  }
  // Every class of one element shares the contents, not the table.
  Ensemble a = cree(2, 3, 4), b = cree(2, 9, 4);
  EXPECT_EQ(std::vector<double>(a->getCoordonneesNoeuds(), a->getCoordonneesNoeuds() + 40),
            std::vector<double>(b->getCoordonneesNoeuds(), b->getCoordonneesNoeuds() + 40));
  // The 6 pairs out of 4 come in lexicographic order as 12 consecutive integers, in an array the
  // caller must delete.
  std::unique_ptr<int[]> paires(enumereSousEnsembles(4, 2));
  EXPECT_EQ(std::vector<int>(paires.get(), paires.get() + 12), (std::vector<int>{0, 1, 0, 2, 0, 3, 1, 2, 1, 3, 2, 3}));
}

// The basis is nodal and a partition of unity; its reference derivatives sum to 0.
TEST(SimplexChampPn, NodalBasis)
{
  std::mt19937 generateur(7);
  for (int m = 2; m <= 4; ++m) {
    SCOPED_TRACE(m);
    Ensemble s = cree(2, 1, m);
    const int n = s->getNbNoeuds();
    const double* coordonnees = s->getCoordonneesNoeuds();
    // Row b of the node table serves as the evaluation point, so this also ties the numbering of
    // the basis functions to the order of the nodes.
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b) EXPECT_NEAR(s->fonctionBase(a, coordonnees + b * m), a == b ? 1.0 : 0.0, 1e-15);
    for (int essai = 0; essai < 10; ++essai) {
      std::vector<double> lambda(m);
      double somme = 0.0;
      for (double& l : lambda) somme += (l = std::uniform_real_distribution<double>(0.0, 1.0)(generateur));
      // The sum must be 1 for the next checks to hold. The standard quadratic basis adds up to
      // 2S^2 - S for coordinates of sum S, which equals 1 at S = 1 but 0 at S = 0.5.
      for (double& l : lambda) l /= somme;
      double phi = 0.0;
      // There are m - 1 reference directions, one fewer than the barycentric coordinates, since
      // these are tied by their sum.
      std::vector<double> derivees(m - 1, 0.0);
      for (int a = 0; a < n; ++a) {
        phi += s->fonctionBase(a, lambda.data());
        for (int j = 0; j < m - 1; ++j) derivees[j] += s->deriveeFonctionBase(a, lambda.data(), j);
      }
      EXPECT_NEAR(phi, 1.0, 1e-14);
      for (double dj : derivees) EXPECT_NEAR(dj, 0.0, 1e-13);
    }
  }
}

// Plain coordinates kept beside the Simplex built from them, so that expected values are computed
// without going through the class under test.
struct Element {
  int d;
  std::vector<double> x;  // vertex k at k * d
};

// Draws vertices in a cube of side 4 until the element is thick enough. Nearly flat elements are
// rejected because the inverse of their geometry would magnify rounding beyond tol.
Element elementAleatoire(std::mt19937& generateur, int d)
{
  std::uniform_real_distribution<double> loi(-2.0, 2.0);
  for (;;) {
    Element e{d, std::vector<double>((d + 1) * d)};
    for (double& v : e.x) v = loi(generateur);
    std::unique_ptr<Simplex> s = element(d, d + 1, e.x);
    // The measure is signed, so its absolute value is tested and both orientations are kept.
    if (std::fabs(s->calculMesure(nullptr)) > 0.2) return e;
  }
}

// u_c(x) = b_c + A_c . x + x . Q_c x, with its gradient.
struct Quadratique {
  int n, d;
  std::vector<double> b, A, Q;  // A: n x d, Q: n x d x d
  // Evaluates component c at a point in space, not in reference coordinates; callers must pass
  // barycentric points through point first.
  double valeur(int c, const double* x) const
  {
    double v = b[c];
    for (int a = 0; a < d; ++a) {
      v += A[c * d + a] * x[a];
      for (int e = 0; e < d; ++e) v += x[a] * Q[(c * d + a) * d + e] * x[e];
    }
    return v;
  }
  // Q is not symmetric, so the derivative needs both Q[a][e] and Q[e][a]. With Q[0][1] = 3 and
  // Q[1][0] = 1 the field contains 4 x0 x1, whose derivative along x0 is 4 x1.
  double derivee(int c, int a, const double* x) const
  {
    double v = A[c * d + a];
    for (int e = 0; e < d; ++e) v += (Q[(c * d + a) * d + e] + Q[(c * d + e) * d + a]) * x[e];
    return v;
  }
};

// Maps d + 1 barycentric weights to space as the weighted sum of the vertices; weights of 0.5 and
// 0.5 on a segment give its midpoint.
std::vector<double> point(const Element& e, const double* lambda)
{
  std::vector<double> x(e.d, 0.0);
  for (int k = 0; k <= e.d; ++k)
    for (int a = 0; a < e.d; ++a) x[a] += lambda[k] * e.x[k * e.d + a];
  return x;
}

// From the moments of the barycentric coordinates over an element of M
// vertices: the integral of l_i l_j is |K| (1 + [i = j]) / (M (M + 1)).
double exactIntegral(const Element& e, const Quadratique& f, int c)
{
  std::unique_ptr<Simplex> s = element(e.d, e.d + 1, e.x);
  const double mesure = s->calculMesure(nullptr);
  const int M = e.d + 1, d = e.d;
  // Accumulates the mean of the field over the element; the measure is applied once at the end, so
  // the constant term enters as it is.
  double somme = f.b[c];
  for (int a = 0; a < d; ++a) {
    double moyenne = 0.0;
    for (int i = 0; i < M; ++i) moyenne += e.x[i * d + a] / M;
    somme += f.A[c * d + a] * moyenne;
    for (int bb = 0; bb < d; ++bb) {
      double carres = 0.0, sa = 0.0, sb = 0.0;
      for (int i = 0; i < M; ++i) {
        carres += e.x[i * d + a] * e.x[i * d + bb];
        sa += e.x[i * d + a];
        sb += e.x[i * d + bb];
      }
      // The mean of x_a x_b is (sum of vertex products + product of vertex sums) / (M (M + 1)).
      // For x^2 on [0, 1] that is (1 + 1 x 1) / (2 x 3) = 1/3.
      somme += f.Q[(c * d + a) * d + bb] * (carres + sa * sb) / (M * (M + 1));
    }
  }
  // The signed measure is kept, so an element of negative orientation yields the integral with its
  // sign reversed, as the set's own integral must.
  return mesure * somme;
}

// Quadratic fields with N = 1, d, d x d components on random elements of each
// dimension: interpolation, derivatives at the vertices and at every node,
// gradient, divergence, strain parts and norm, integral.
TEST(SimplexChampPn, QuadraticFieldsOnRandomElements)
{
  std::mt19937 generateur(99);
  std::uniform_real_distribution<double> loi(-2.0, 2.0);
  for (int d = 1; d <= 3; ++d)
    for (int n : {1, d, d * d}) {
      if (d == 1 && n > 1) continue;
      for (int essai = 0; essai < 4; ++essai) {
        SCOPED_TRACE("d " + std::to_string(d) + ", N " + std::to_string(n) + ", draw " + std::to_string(essai));
        const int m = d + 1;
        const Element e = elementAleatoire(generateur, d);
        std::unique_ptr<Simplex> simplex = element(d, m, e.x);
        Quadratique f{n, d, std::vector<double>(n), std::vector<double>(n * d), std::vector<double>(n * d * d)};
        for (double& v : f.b) v = loi(generateur);
        for (double& v : f.A) v = loi(generateur);
        for (double& v : f.Q) v = loi(generateur);
        Ensemble u = cree(2, n, m);
        ASSERT_NE(u, nullptr);
        const double* noeuds = u->getCoordonneesNoeuds();
        // A degree-two set reproduces a quadratic exactly once its nodal values are right, so
        // every later difference is rounding and not interpolation error.
        for (int k = 0; k < u->getNbNoeuds(); ++k)
          for (int c = 0; c < n; ++c) u->getValeursNoeud(k)[c] = f.valeur(c, point(e, noeuds + k * m).data());

        // Interpolation at a random point.
        std::vector<double> lambda(m);
        double somme = 0.0;
        // Starting from at least 0.1 keeps each coordinate positive after the division, so the
        // point lies strictly inside the element.
        for (double& l : lambda) somme += (l = std::uniform_real_distribution<double>(0.1, 1.0)(generateur));
        for (double& l : lambda) l /= somme;
        Ensemble v(u->valeurAuPoint(nullptr, lambda.data()));
        ASSERT_NE(v, nullptr);
        for (int c = 0; c < n; ++c) EXPECT_NEAR(v->getValeursNoeud(0)[c], f.valeur(c, point(e, lambda.data()).data()), tol);

        // Derivatives at the vertices, then at every node of a degree-two result.
        for (int a = 0; a < d; ++a) {
          // The derivative of a quadratic is linear, so its vertex values determine it completely
          // and the allocated degree-one result loses nothing.
          Ensemble da(u->derivee(simplex.get(), a, nullptr));
          ASSERT_NE(da, nullptr);
          EXPECT_EQ(typeid(*da), typeid(*cree(1, n, m)));
          for (int k = 0; k < m; ++k)
            for (int c = 0; c < n; ++c) EXPECT_NEAR(da->getValeursNoeud(k)[c], f.derivee(c, a, &e.x[k * d]), tol);
          // The caller's result decides where the derivative is evaluated: a degree-two set
          // receives it at the edge midpoints as well as at the vertices.
          Ensemble tous = cree(2, n, m);
          EXPECT_EQ(u->derivee(simplex.get(), a, tous.get()), tous.get());
          for (int k = 0; k < tous->getNbNoeuds(); ++k)
            for (int c = 0; c < n; ++c)
              EXPECT_NEAR(tous->getValeursNoeud(k)[c], f.derivee(c, a, point(e, noeuds + k * m).data()), tol);
        }

        // Gradient: a 27-component result has no class, so the caller gives one.
        Ensemble grand = cree(1, 28, 4);
        SimplexChampDefaut* g = n * d == 27 ? u->gradient(simplex.get(), grand.get(), nullptr)
                                            : u->gradient(simplex.get(), nullptr, nullptr);
        // Owns g only when gradient allocated it. When g is grand, the object already has an owner
        // and a second one would delete it twice.
        Ensemble possede(g != grand.get() ? g : nullptr);
        ASSERT_NE(g, nullptr);
        for (int k = 0; k < m; ++k)
          for (int c = 0; c < n; ++c)
            for (int a = 0; a < d; ++a)
              EXPECT_NEAR(g->getValeursNoeud(k)[c * d + a], f.derivee(c, a, &e.x[k * d]), tol);

        if (n == d || n == d * d) {
          // Number of components of the divergence, and also the stride between rows in the cases
          // admitted here. For d = 2 and N = 4, q is 2 and row 1 sums the derivative of component
          // 2 along x and that of component 3 along y.
          const int q = n / d;
          Ensemble div(u->divergence(simplex.get(), nullptr));
          ASSERT_NE(div, nullptr);
          for (int k = 0; k < m; ++k)
            for (int j = 0; j < q; ++j) {
              double attendu = 0.0;
              for (int a = 0; a < d; ++a) attendu += f.derivee(j * q + a, a, &e.x[k * d]);
              EXPECT_NEAR(div->getValeursNoeud(k)[j], attendu, tol);
            }
        }

        // N is 1 or d at this point. For a scalar, gac and gca are the same derivative, so the
        // symmetric part is the gradient itself, the antisymmetric part is zero and the norm is
        // the length of the gradient.
        if (n <= d) {
          Ensemble sym(u->epsilon(simplex.get(), nullptr)), anti(u->partieAntisymetrique(simplex.get(), nullptr));
          Ensemble norme(u->normeEpsilon(simplex.get(), nullptr, nullptr, nullptr));
          ASSERT_TRUE(sym && anti && norme);
          for (int k = 0; k < m; ++k) {
            double carre = 0.0;
            for (int a = 0; a < d; ++a)
              for (int c = 0; c < n; ++c) {
                // G[a N + c] = du_a/dx_c for N = d, du_0/dx_a for N = 1.
                const double gac = n == 1 ? f.derivee(0, a, &e.x[k * d]) : f.derivee(a, c, &e.x[k * d]);
                const double gca = n == 1 ? f.derivee(0, a, &e.x[k * d]) : f.derivee(c, a, &e.x[k * d]);
                EXPECT_NEAR(sym->getValeursNoeud(k)[a * n + c], 0.5 * (gac + gca), tol);
                EXPECT_NEAR(anti->getValeursNoeud(k)[a * n + c], 0.5 * (gac - gca), tol);
                // Adds the square of the strain entry 0.5 (gac + gca). Off-diagonal entries are
                // counted twice, once for each order, and the sum takes no factor 0.5, unlike the
                // one in normeNoeuds.
                carre += 0.25 * (gac + gca) * (gac + gca);
              }
            EXPECT_NEAR(norme->getValeursNoeud(k)[0], std::sqrt(carre), tol);
          }
        }

        Ensemble integrale(u->integrale(simplex.get(), nullptr));
        EXPECT_EQ(integrale->getNbComposantes(), 1);
        // An allocated result holds the first component only, hence the comparison with component
        // 0 whatever N is.
        EXPECT_NEAR(integrale->getValeursNoeud(0)[0], exactIntegral(e, f, 0), tol);
      }
    }
}

TEST(SimplexChampPn, HandCases)
{
  // u = x^2 on [0, 1]: 0 at vertex 0, 2 at vertex 1.
  std::unique_ptr<Simplex> segment = element(1, 2, {0, 1});
  // Values in node order: x^2 at 0, at the midpoint 0.5 and at 1.
  Ensemble s = creeRempli(2, 1, 2, {0, 0.25, 1});
  Ensemble ds(s->derivee(segment.get(), 0, nullptr));
  EXPECT_NEAR(ds->getValeursNoeud(0)[0], 0.0, 1e-14);
  EXPECT_NEAR(ds->getValeursNoeud(1)[0], 2.0, 1e-14);
  // u = x^2 + 3y on the reference triangle.
  std::unique_ptr<Simplex> triangle = element(2, 3, {0, 0, 1, 0, 0, 1});
  // The node order puts midpoints between vertices: (0, 0), (0.5, 0), (0, 0.5), (1, 0), (0.5,
  // 0.5), (0, 1). The fifth value is 0.25 + 1.5 = 1.75.
  Ensemble t = creeRempli(2, 1, 3, {0, 0.25, 1.5, 1, 1.75, 3});
  Ensemble g(t->gradient(triangle.get(), nullptr, nullptr));
  EXPECT_EQ(typeid(*g), typeid(SimplexChampP1<2, 3>));
  // The gradient is (2x, 3) at the vertices, stored as pairs: only vertex 1, where x = 1, has a
  // first component of 2.
  const std::vector<double> attendu{0, 3, 2, 3, 0, 3};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(g->getValeursNoeud(0)[k], attendu[k], 1e-14);
  // The centroid: -1/9 of the vertex values plus 4/9 of the midpoint values.
  const double tiers[3] = {1.0 / 3, 1.0 / 3, 1.0 / 3};
  // A vertex function l (2l - 1) is -1/9 at l = 1/3 and a midpoint function 4 l l' is 4/9. The sum
  // is -4/9 + 14/9 = 10/9, which is x^2 + 3y at the centroid.
  std::unique_ptr<double[]> centre(t->combinaison(tiers, nullptr));
  EXPECT_NEAR(centre[0], -(0 + 1 + 3) / 9.0 + 4 * (0.25 + 1.5 + 1.75) / 9.0, 1e-14);
}

// The rotation u = (-y, x): no strain, a constant antisymmetric part.
TEST(SimplexChampPn, Rotation)
{
  const std::vector<double> x{0.5, -0.2, 2.0, 0.3, 0.7, 1.9};
  std::unique_ptr<Simplex> triangle = element(2, 3, x);
  Ensemble u = cree(2, 2, 3);
  const double* noeuds = u->getCoordonneesNoeuds();
  for (int k = 0; k < 6; ++k) {
    // The field must be sampled at the node's position in space, so the vertices are first
    // combined with the node's barycentric coordinates.
    double p[2] = {0, 0};
    for (int v = 0; v < 3; ++v)
      for (int a = 0; a < 2; ++a) p[a] += noeuds[k * 3 + v] * x[v * 2 + a];
    u->getValeursNoeud(k)[0] = -p[1];
    u->getValeursNoeud(k)[1] = p[0];
  }
  Ensemble anti(u->partieAntisymetrique(triangle.get(), nullptr)), sym(u->epsilon(triangle.get(), nullptr));
  Ensemble norme(u->normeEpsilon(triangle.get(), nullptr, nullptr, nullptr));
  for (int k = 0; k < 3; ++k) {
    // Entry a N + c is half of du_a/dx_c - du_c/dx_a: entry 1 is (-1 - 1) / 2 = -1 and entry 2 its
    // opposite. A transposed layout would swap the two signs.
    const std::vector<double> w{0, -1, 1, 0};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(anti->getValeursNoeud(k)[i], w[i], 1e-13) << k << " " << i;
      EXPECT_NEAR(sym->getValeursNoeud(k)[i], 0.0, 1e-13) << k << " " << i;
    }
    EXPECT_NEAR(norme->getValeursNoeud(k)[0], 0.0, 1e-13);
  }
}

TEST(SimplexChampPn, CopiesConversionsAndText)
{
  Ensemble scalaire = creeRempli(2, 1, 3, {1, 2, 3, 4, 5, -6});
  Ensemble trois(scalaire->versP1(3, 3));
  // Despite the name of the method, a degree-two source yields a degree-two result, with all six
  // nodes converted and not just the vertices.
  EXPECT_EQ(typeid(*trois), typeid(SimplexChampPn<3, 3, 2>));
  for (int k = 0; k < 6; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(trois->getValeursNoeud(k)[c], scalaire->getValeursNoeud(k)[0]);
  Ensemble copie(trois->versP1(3, 3));
  // Changing the source after the conversion shows that the copy holds its own values.
  trois->getValeursNoeud(0)[0] = 100;
  EXPECT_EQ(copie->getValeursNoeud(0)[0], 1);
  // Node norms: one scalar per node.
  Ensemble norme(scalaire->normeNoeuds(scalaire.get(), nullptr));
  EXPECT_EQ(typeid(*norme), typeid(SimplexChampPn<1, 3, 2>));
  EXPECT_NEAR(norme->getValeursNoeud(5)[0], std::sqrt(18.0), 1e-14);
  double plusUn[6];
  scalaire->copieValeursPlusUn(plusUn);
  EXPECT_EQ(plusUn[5], -5);
  // Text form and reading exactly its values.
  Ensemble segment = creeRempli(2, 1, 2, {1, 2.5, 3});
  std::ostringstream texte;
  segment->afficher(texte);
  EXPECT_EQ(texte.str(), "SimplexChampPn<1,2,2>: \n1 2.5 3 \n");
  Ensemble six = cree(2, 6, 4);
  std::string nombres;
  for (int k = 0; k < 61; ++k) nombres += std::to_string(k) + " ";
  std::istringstream entree(nombres);
  // The set takes 6 components x 10 nodes = 60 numbers, so its last entry is 59 and the
  // sixty-first number, 60, must still be in the stream.
  six->lire(entree);
  EXPECT_EQ(six->getValeursNoeud(9)[5], 59);
  double reste = 0;
  entree >> reste;
  EXPECT_EQ(reste, 60);
  // The key compares the sum only.
  Ensemble cle = cree(12, 3, 3);
  // Degree 12 with 3 vertices resolves to the class of degree 2 with 4 vertices: ten extra degrees
  // make up for one vertex fewer in the sum. A degree out of range therefore does not guarantee a
  // null result.
  EXPECT_EQ(typeid(*cle), typeid(SimplexChampPn<3, 4, 2>));
}

TEST(SimplexChampPn, RequestsWithoutResult)
{
  std::unique_ptr<Simplex> triangle = element(2, 3, {0, 0, 1, 0, 0, 1});
  std::unique_ptr<Simplex> tetra = element(3, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  const std::string danger = "BIG  DANGER\n";
  const std::string defaut = "Cette fonction de SimplexChamp n'est pas implemente\n";
  Ensemble p3 = cree(2, 3, 3), p9 = cree(2, 9, 4), p1 = cree(2, 1, 3), p81 = cree(2, 81, 4), p4 = cree(2, 4, 4);
  Ensemble p0 = cree(0, 3, 1);
  for (SimplexChampDefaut* s : {p3.get(), p9.get(), p1.get(), p81.get(), p4.get()})
    std::fill(s->getValeursNoeud(0), s->getValeursNoeud(0) + s->getNbComposantes() * s->getNbNoeuds(), 1.0);
  struct Cas {
    const char* quoi;
    std::function<SimplexChampDefaut*()> appel;
    // Refers to danger or defaut, or to a temporary string made from a literal. Brace
    // initialisation of this aggregate extends the temporary's life to that of cas; a constructor
    // taking the string by reference would leave the member dangling.
    const std::string& message;
  };
  // The choice of text depends on the operation, not only on the cause: gradient and divergence
  // both lack a class of 27 components (9 x 3 and 81 / 3), yet they report it differently. The
  // table therefore fixes the message case by case.
  const Cas cas[] = {
      {"strain for N > d", [&] { return p3->epsilon(triangle.get(), nullptr); }, defaut},
      {"antisymmetric part for N > d", [&] { return p3->partieAntisymetrique(triangle.get(), nullptr); }, defaut},
      {"strain norm for N > d", [&] { return p4->normeEpsilon(tetra.get(), nullptr, nullptr, nullptr); }, defaut},
      {"gradient of 27 components", [&] { return p9->gradient(tetra.get(), nullptr, nullptr); }, danger},
      {"divergence of a scalar", [&] { return p1->divergence(triangle.get(), nullptr); }, danger},
      {"divergence of 81 components", [&] { return p81->divergence(tetra.get(), nullptr); }, defaut},
      {"element-constant result of a derivative", [&] { return p3->derivee(triangle.get(), 0, p0.get()); }, defaut},
      {"tetrahedron values on a triangle", [&] { return p4->derivee(triangle.get(), 0, nullptr); }, defaut},
      {"versP1 to another element", [&] { return p1->versP1(1, 4); }, defaut},
      {"no degree-two class", [&] { return p1->versP1(5, 3); }, danger},
      {"unknown name", [&] { return p3->operation(triangle.get(), "Grad"); }, "Operation sur SimplexChamp non implemente \n"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    SimplexChampDefaut* r = reinterpret_cast<SimplexChampDefaut*>(1);
    // The lambda assigns r inside the capture, so the message and the returned pointer come from
    // the same call.
    EXPECT_EQ(sortieDe([&] { r = c.appel(); }), c.message);
    EXPECT_EQ(r, nullptr);
  }
}

// Operations on pairs of value sets.
TEST(OperationsSimplexChamp, RegistrationAndFactory)
{
  // Each searched string spans two lines, so it checks adjacency as well as presence: an entry of
  // the pair operations must directly follow the given integration entry. The third search fixes
  // their number at two.
  EXPECT_NE(listingEnregistrement.find("IntegSimplex :17\nOperationsSimplexChamp :1\n"), std::string::npos);
  EXPECT_NE(listingEnregistrement.find("IntegSimplex :20\nOperationsSimplexChamp :2\n"), std::string::npos);
  EXPECT_EQ(listingEnregistrement.find("OperationsSimplexChamp :3\n"), std::string::npos);
  Ensemble p1 = cree(1, 1, 3), p0 = cree(0, 1, 1), pn = cree(2, 1, 3);
  struct Cas { int genre; const SimplexChampDefaut* u; const SimplexChampDefaut* v; const std::type_info* classe; };
  // The order of the pair matters: P1 with P0 is accepted, P0 with P1 is not. Unknown kinds, a
  // degree-two first set and an absent second set are expected to yield null, marked here by a
  // null class.
  const Cas cas[] = {
      {1, p1.get(), p1.get(), &typeid(OperationsSimplexChampP1P1)},
      {1, p1.get(), p0.get(), &typeid(OperationsSimplexChampP1P0)},
      {0, p1.get(), p0.get(), nullptr},
      {2, p1.get(), p1.get(), nullptr},
      {1, p0.get(), p1.get(), nullptr},
      {1, pn.get(), p1.get(), nullptr},
      {1, p1.get(), nullptr, nullptr},
  };
  for (const Cas& c : cas) {
    std::unique_ptr<OperationsSimplexChamp> o(creeOperationsSimplexChamp(c.genre, {c.u, c.v}));
    if (c.classe == nullptr) {
      EXPECT_EQ(o, nullptr) << c.genre;
    } else {
      ASSERT_NE(o, nullptr) << c.genre;
      EXPECT_EQ(typeid(*o), *c.classe);
    }
  }
}

TEST(OperationsSimplexChamp, Products)
{
  Ensemble u = creeRempli(1, 1, 3, {1, 2, 3}), v = creeRempli(1, 1, 3, {4, 5, 6});
  Ensemble u2 = creeRempli(1, 2, 3, {1, 2, 3, 4, 5, 6});
  Ensemble c = creeRempli(0, 1, 1, {2}), c2 = creeRempli(0, 2, 1, {10, 100});
  OperationsSimplexChampP1P1 p11;
  OperationsSimplexChampP1P0 p10;
  struct Cas {
    const char* quoi;
    const OperationsSimplexChamp* operations;
    PaireSimplexChamp paire;
    bool nodal;
    std::vector<double> attendu;
  };
  // In the plain product a scalar multiplies each component of its vertex: (3, 4) x 5 gives 15,
  // 20. Two vectors multiply component by component: (3, 4) and (10, 100) give 30, 400. The nodal
  // P1 x P1 form pairs each vertex of u with each vertex of v, so its second row is 2 x (4, 5, 6).
  const Cas cas[] = {
      {"P1 x P1", &p11, {u.get(), v.get()}, false, {4, 10, 18}},
      {"P1 vector x P1 scalar", &p11, {u2.get(), v.get()}, false, {4, 8, 15, 20, 30, 36}},
      {"P1 x P0", &p10, {u.get(), c.get()}, false, {2, 4, 6}},
      {"P1 vector x P0 vector", &p10, {u2.get(), c2.get()}, false, {10, 200, 30, 400, 50, 600}},
      {"outer P1 x P1", &p11, {u.get(), v.get()}, true, {4, 5, 6, 8, 10, 12, 12, 15, 18}},
      {"nodal P1 x P0", &p10, {u.get(), c2.get()}, true, {10, 100, 20, 200, 30, 300}},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.quoi);
    // The size is exactly that of the expected result, and the -1 fill reveals any entry that was
    // left unwritten.
    std::vector<double> sortie(k.attendu.size(), -1.0);
    const double premier =
        k.nodal ? k.operations->produitNodal(k.paire, sortie.data()) : k.operations->produit(k.paire, sortie.data());
    EXPECT_EQ(sortie, k.attendu);
    EXPECT_EQ(premier, k.attendu[0]);
  }
  // Two components: u_i v_j on the rows and columns of each component.
  Ensemble w = creeRempli(1, 2, 3, {1, 7, 2, 7, 3, 7}), z = creeRempli(1, 2, 3, {4, 9, 5, 9, 6, 9});
  // The matrix has 3 vertices x 2 components on each side, hence 36 entries. The 7s and 9s of the
  // second components must not appear: the product of the first components is repeated on the
  // diagonal of each 2 x 2 block. For i = 1 and j = 2, 2 x 6 = 12 stands at (2, 4) and (3, 5),
  // with zeros at (2, 5) and (3, 4).
  std::vector<double> grand(36, -1.0);
  p11.produitNodal({w.get(), z.get()}, grand.data());
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 2; ++k)
        for (int l = 0; l < 2; ++l)
          EXPECT_EQ(grand[(2 * i + k) * 6 + 2 * j + l], k == l ? (i + 1.0) * (j + 4.0) : 0.0) << i << j << k << l;
}

// Integrals: the four-point rule is exact for the product of two linear
// fields on a tetrahedron (to the precision of its point coordinates), the
// one-point rule takes the centroid.
TEST(OperationsSimplexChamp, Integrals)
{
  std::unique_ptr<Simplex> tetra = element(3, 4, {0.1, 0, 0, 2, 0.2, 0, 0, 1.5, 0.3, 0.2, 0.1, 1});
  const double mesure = tetra->calculMesure(nullptr);
  Ensemble u = creeRempli(1, 1, 4, {1, -2, 3, 0.5}), v = creeRempli(1, 1, 4, {4, 1, -1, 2});
  double produits = 0, su = 0, sv = 0;
  for (int i = 0; i < 4; ++i) {
    produits += u->getValeursNoeud(i)[0] * v->getValeursNoeud(i)[0];
    su += u->getValeursNoeud(i)[0];
    sv += v->getValeursNoeud(i)[0];
  }
  // The moment formula with M = 4 divides by 4 x 5 = 20. Here the vertex products sum to 0 and the
  // vertex sums are 2.5 and 6, so the integral is 0.75 times the measure.
  const double exact = mesure / 20 * (produits + su * sv);
  std::unique_ptr<OperationsSimplexChamp> p11(creeOperationsSimplexChamp(1, {u.get(), v.get()}));
  std::vector<double> sortie(4, -1.0);
  EXPECT_NEAR(p11->integreProduit(0, {u.get(), v.get()}, tetra.get(), sortie.data()), exact, 1e-7);
  // The integral comes back as the return value; the entries after the first must have been
  // cleared, not left at -1.
  EXPECT_EQ(std::vector<double>(sortie.begin() + 1, sortie.end()), std::vector<double>(3, 0.0));
  std::vector<double> nodal(16, -1.0);
  EXPECT_NEAR(p11->integreProduitNodal(0, {u.get(), v.get()}, tetra.get(), nodal.data()), exact, 1e-7);
  EXPECT_EQ(std::vector<double>(nodal.begin() + 1, nodal.end()), std::vector<double>(15, 0.0));

  Ensemble c = creeRempli(0, 1, 1, {3});
  std::unique_ptr<OperationsSimplexChamp> p10(creeOperationsSimplexChamp(1, {u.get(), c.get()}));
  // The centroid value of u is 2.5 / 4 = 0.625, times the constant 3. A linear field times a
  // constant is still linear, so one point is exact and the tolerance can be tight.
  EXPECT_NEAR(p10->integreProduit(0, {u.get(), c.get()}, tetra.get(), sortie.data()), mesure * su / 4 * 3, 1e-12);
  EXPECT_NEAR(p10->integreProduitNodal(0, {u.get(), c.get()}, tetra.get(), nodal.data()), mesure * su / 4 * 3, 1e-12);

  // Outside the range: the message, 0.0, the output as it was.
  Ensemble deux = creeRempli(1, 2, 4, std::vector<double>(8, 1.0));
  const OperationsSimplexChamp* prototype = registreOperationsSimplexChamp()[0];  // holds no rule
  // Room for the 8 x 8 outer product of two sets with 2 components on 4 vertices, so a write made
  // before the refusal would land inside the array and be seen.
  std::vector<double> garde(64, -1.0);
  struct Cas { const char* quoi; std::function<double()> appel; };
  // The first case differs from the others in needing no integration: it is refused for pairing 2
  // components with 1.
  const Cas cas[] = {
      {"outer product of different component counts", [&] { return p11->produitNodal({deux.get(), u.get()}, garde.data()); }},
      {"integral with an absent set", [&] { return p11->integreProduit(0, {u.get(), nullptr}, tetra.get(), garde.data()); }},
      {"integral without geometry", [&] { return p10->integreProduit(0, {u.get(), c.get()}, nullptr, garde.data()); }},
      {"integral by a prototype", [&] { return prototype->integreProduit(0, {u.get(), v.get()}, tetra.get(), garde.data()); }},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.quoi);
    // Starts away from zero so that the 0.0 checked below must come from the call.
    double r = -1.0;
    EXPECT_EQ(sortieDe([&] { r = k.appel(); }), "Cette fonction de SimplexChamp n'est pas implemente\n");
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(garde, std::vector<double>(64, -1.0));
  }
}

}  // namespace
