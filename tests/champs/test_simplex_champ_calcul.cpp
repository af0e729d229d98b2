/*
 * Compares the derivatives, integrals, products and conversions of value sets with results worked
 * out in the tests themselves. The random tests build an affine field on a drawn element: vertex
 * values represent such a field exactly, so the coefficients that made it are also the expected
 * derivatives, up to tol. Passing a null result makes an operation create the set, which an
 * Ensemble then owns; a result supplied by the caller comes back as the same pointer and stays
 * with its owner. Refused requests are checked by message and null result, and those that end the
 * process by exit status.
 */
#include "champs/simplex/SimplexChampP0.h"
#include "champs/simplex/SimplexChampP1.h"
#include "champs/simplex/SimplexChampInconnueP0.h"
#include "champs/simplex/SimplexChampInconnueP1.h"
#include "champs/simplex/SimplexChampEtenduP0.h"

#include "champs/OutilsSimplexChamp.h"
#include "commun/EnregistrementEssai.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

// Element calculus: derivatives of vertex sets against affine fields,
// element-constant tensor algebra, unknown (coefficient) sets, extended sets,
// and the requests that have no defined result.

namespace {

// Absolute tolerance for values that went through rounding. It suits numbers of moderate size,
// which the ranges of the draws and the lower bound on the element measure provide.
const double tol = 1e-9;

// A random element of dimension d (d + 1 vertices) whose measure is not small.
struct Element {
  // The dimension fixes the layout: x holds (d + 1) * d coordinates, so a tetrahedron has 12 and
  // its vertex 2 starts at x[6].
  int d;
  std::vector<double> x;  // vertex k at k * d
  double mesure;          // signed for tetrahedra, as the Simplex gives it
};

// Length, area or volume from the edges that leave vertex 0. The triangle (0,0), (2,0), (1,3)
// gives |2 * 3 - 0 * 1| / 2 = 3. The first two are absolute, but the volume keeps its sign, which
// changes when two vertices are swapped.
double mesureDe(int d, const std::vector<double>& x)
{
  if (d == 1) return std::fabs(x[1] - x[0]);
  if (d == 2) return std::fabs((x[2] - x[0]) * (x[5] - x[1]) - (x[3] - x[1]) * (x[4] - x[0])) / 2;
  double e[3][3];
  // Row k - 1 holds the edge from vertex 0 to vertex k. The volume is a sixth of the determinant
  // of these rows, so the unit tetrahedron gives 1/6.
  for (int k = 1; k <= 3; ++k)
    for (int a = 0; a < 3; ++a) e[k - 1][a] = x[k * 3 + a] - x[a];
  return (e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
          e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0])) /
         6;
}

// Draws whole elements until one is large enough. The derivatives divide by the size of the
// element, so a nearly flat one would magnify rounding beyond tol. Rejected draws use up random
// numbers too, so a change of the bound shifts every later draw of the test.
Element elementAleatoire(std::mt19937& generateur, int d)
{
  std::uniform_real_distribution<double> loi(-2.0, 2.0);
  for (;;) {
    Element e{d, std::vector<double>((d + 1) * d), 0.0};
    for (double& v : e.x) v = loi(generateur);
    e.mesure = mesureDe(d, e.x);
    // The absolute value lets tetrahedra of both orientations through, so negative volumes are
    // tested as well.
    if (std::fabs(e.mesure) > 0.2) return e;
  }
}

// u_c(x) = b_c + sum_a A[c d + a] x_a at the vertices.
Ensemble champAffine(const Element& e, int n, const std::vector<double>& A, const std::vector<double>& b)
{
  Ensemble s = cree(1, n, e.d + 1);
  for (int k = 0; k <= e.d; ++k)
    for (int c = 0; c < n; ++c) {
      double v = b[c];
      for (int a = 0; a < e.d; ++a) v += A[c * e.d + a] * e.x[k * e.d + a];
      s->getValeursNoeud(k)[c] = v;
    }
  return s;
}

// Compares as many values as attendu holds, read in a row from node 0, so a set larger than the
// expectation passes on its leading values. The ASSERT leaves this helper alone on null; the
// calling test goes on.
void attendProches(const SimplexChampDefaut* s, const std::vector<double>& attendu, const std::string& quoi)
{
  ASSERT_NE(s, nullptr) << quoi;
  for (std::size_t i = 0; i < attendu.size(); ++i)
    EXPECT_NEAR(s->getValeursNoeud(0)[i], attendu[i], tol) << quoi << " [" << i << "]";
}

// Every derivative operation of a vertex set is exact on affine fields with
// N = 1, d and d x d components, on random elements of each dimension.
TEST(SimplexChampP1, AffineFieldsOnRandomElements)
{
  // The fixed seed repeats the same draws from run to run, and the trace names the failing case by
  // dimension, component count and draw.
  std::mt19937 generateur(20261217);
  std::uniform_real_distribution<double> loi(-3.0, 3.0);
  for (int d = 1; d <= 3; ++d)
    for (int n : {1, d, d * d}) {
      if (d == 1 && n > 1) continue;
      for (int essai = 0; essai < 5; ++essai) {
        const std::string cas = "d " + std::to_string(d) + ", N " + std::to_string(n) + ", draw " + std::to_string(essai);
        SCOPED_TRACE(cas);
        const Element e = elementAleatoire(generateur, d);
        std::unique_ptr<Simplex> simplex = element(d, d + 1, e.x);
        std::vector<double> A(n * d), b(n);
        for (double& v : A) v = loi(generateur);
        for (double& v : b) v = loi(generateur);
        Ensemble u = champAffine(e, n, A, b);
        Ensemble r;

        for (int a = 0; a < d; ++a) {
          std::vector<double> attendu(n);
          // The slope of an affine field is the same over the whole element, so the derivative
          // along axis a is one value per component, read straight from A.
          for (int c = 0; c < n; ++c) attendu[c] = A[c * d + a];
          r.reset(u->derivee(simplex.get(), a, nullptr));
          attendProches(r.get(), attendu, "derivee");
        }

        // Gradient: entry c d + a; a 27-value gradient has no class, so the
        // caller gives a larger result there.
        Ensemble grand = cree(0, 28, 1);
        // n * d is 27 for nine components in 3D. The supplied set has 28 places, and attendProches
        // compares the first 27.
        SimplexChampDefaut* g = n * d == 27 ? u->gradient(simplex.get(), grand.get(), nullptr)
                                            : u->gradient(simplex.get(), nullptr, nullptr);
        // When g is grand itself, grand already owns it; handing it to r as well would delete it
        // twice.
        if (g != grand.get()) r.reset(g);
        attendProches(g, A, "gradient");

        // Divergence: the trace for a vector, the row divergences for a tensor.
        if (n == d || n == d * d) {
          // A vector gives q = 1 and a d x d tensor gives q = d. For d = 2 and j = 1 the sum takes
          // A[4] and A[7], the slope of component 2 along axis 0 and of component 3 along axis 1.
          const int q = n / d;
          std::vector<double> attendu(q, 0.0);
          for (int j = 0; j < q; ++j)
            for (int a = 0; a < d; ++a) attendu[j] += A[(a + q * j) * d + a];
          r.reset(u->divergence(simplex.get(), nullptr));
          attendProches(r.get(), attendu, "divergence");
          if (n == d) {
            r.reset(u->divergenceVecteur(simplex.get(), nullptr));
            attendProches(r.get(), attendu, "divergenceVecteur");
          }
        }

        // Symmetric and antisymmetric parts and the norm (N <= d).
        if (n <= d) {
          // For N = 1 both indices below come down to a, so the symmetric part is the gradient,
          // the antisymmetric part is zero and the norm is the length of the gradient. For N = d
          // the two entries are mirror images across the diagonal.
          std::vector<double> sym(n * d), anti(n * d);
          double norme = 0.0;
          for (int a = 0; a < d; ++a)
            for (int c = 0; c < n; ++c) {
              // G[a N + c] with the gradient's layout G[c d + a]: equal for N = d
              // and for N = 1.
              const double gac = A[a * n + c], gca = A[c * n + a];
              sym[a * n + c] = 0.5 * (gac + gca);
              anti[a * n + c] = 0.5 * (gac - gca);
              norme += sym[a * n + c] * sym[a * n + c];
            }
          r.reset(u->epsilon(simplex.get(), nullptr));
          attendProches(r.get(), sym, "epsilon");
          r.reset(u->partieAntisymetrique(simplex.get(), nullptr));
          attendProches(r.get(), anti, "partieAntisymetrique");
          r.reset(u->normeEpsilon(simplex.get(), nullptr, nullptr, nullptr));
          attendProches(r.get(), {std::sqrt(norme)}, "normeEpsilon");
          // With the caller's buffers: the same value, the buffer holds the gradient.
          Ensemble tampon = cree(0, n * d, 1), travail = cree(0, n, 1), resultat = cree(0, 1, 1);
          EXPECT_EQ(u->normeEpsilon(simplex.get(), resultat.get(), tampon.get(), travail.get()), resultat.get());
          attendProches(resultat.get(), {std::sqrt(norme)}, "normeEpsilon with buffers");
          attendProches(tampon.get(), A, "gradient buffer");
        }

        // Integral: measure times the vertex mean (the value at the centroid).
        std::vector<double> centre(n);
        for (int c = 0; c < n; ++c) {
          double m = 0.0;
          for (int k = 0; k <= d; ++k) m += u->getValeursNoeud(k)[c];
          centre[c] = m / (d + 1);
        }
        // Without a caller's result the integral covers component 0 alone, in a set of one
        // component. To get them all, the caller passes a set with n components, as is done next.
        r.reset(u->integrale(simplex.get(), nullptr));
        EXPECT_EQ(r->getNbComposantes(), 1);
        attendProches(r.get(), {e.mesure * centre[0]}, "integrale");
        Ensemble complet = cree(0, n, 1);
        u->integrale(simplex.get(), complet.get());
        std::vector<double> integrales(n);
        for (int c = 0; c < n; ++c) integrales[c] = e.mesure * centre[c];
        attendProches(complet.get(), integrales, "integrale of every component");

        // Value at a reference point: the field at x_0 + sum xi_k (x_k - x_0).
        std::vector<double> xi(d);
        for (double& v : xi) v = std::uniform_real_distribution<double>(0.0, 1.0 / d)(generateur);
        std::vector<double> attendu(n);
        for (int c = 0; c < n; ++c) {
          double v = b[c];
          for (int a = 0; a < d; ++a) {
            double x = e.x[a];
            for (int k = 1; k <= d; ++k) x += xi[k - 1] * (e.x[k * d + a] - e.x[a]);
            v += A[c * d + a] * x;
          }
          attendu[c] = v;
        }
        // The element argument is null because the weights depend on the reference coordinates
        // alone. The expected value was found the other way, by mapping the point to x and
        // evaluating the affine formula there.
        r.reset(u->valeurAuPoint(nullptr, xi.data()));
        attendProches(r.get(), attendu, "valeurAuPoint");

        // The named operations give the same as the direct ones.
        if (n * d != 27) {
          // The named form takes no result argument, so the 27-value gradient, which needs a set
          // from the caller, is left out.
          r.reset(u->operation(simplex.get(), "grad"));
          attendProches(r.get(), A, "operation grad");
        }
      }
    }
}

TEST(SimplexChampP1, ConstantFieldAndSegment)
{
  std::unique_ptr<Simplex> tetra = element(3, 4, {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3});
  Ensemble constant = creeRempli(1, 3, 4, std::vector<double>(12, 4.5));
  Ensemble g(constant->gradient(tetra.get(), nullptr, nullptr));
  attendProches(g.get(), std::vector<double>(9, 0.0), "gradient");
  Ensemble n(constant->normeEpsilon(tetra.get(), nullptr, nullptr, nullptr));
  attendProches(n.get(), {0.0}, "normeEpsilon");
  // Segment: (v_1 - v_0) times the one inverse-Jacobian entry.
  std::unique_ptr<Simplex> segment = element(1, 2, {1.0, 5.0});
  // The values rise from 2 to 10 over a length of 5 - 1 = 4, so the slope is 8 / 4 = 2.
  Ensemble s = creeRempli(1, 1, 2, {2, 10});
  Ensemble dx(s->derivee(segment.get(), 0, nullptr));
  attendProches(dx.get(), {2.0}, "segment derivee");
}

// Requests with no defined result: null after the message, nothing written,
// nothing left allocated.
TEST(SimplexChamp, RequestsWithoutResult)
{
  std::unique_ptr<Simplex> triangle = element(2, 3, {0, 0, 1, 0, 0, 1});
  std::unique_ptr<Simplex> tetra = element(3, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  const std::string danger = "BIG  DANGER\n";
  const std::string defaut = "Cette fonction de SimplexChamp n'est pas implemente\n";
  const std::string operation = "Operation sur SimplexChamp non implemente \n";
  // Sizes chosen to miss a rule: five components in 3D would need a gradient of 15 values, which
  // has no class; 81 components exceed the dimension; and 12 / 3 = 4 divergence rows are more than
  // 3.
  Ensemble p1x5 = cree(1, 5, 4), scalaire3 = cree(1, 1, 3), p1x81 = cree(1, 81, 4), p1x3 = cree(1, 3, 4);
  Ensemble tetraScalaire = cree(1, 1, 4), p1x12 = cree(1, 12, 4);
  Ensemble inconnueTetra(creeSimplexChampInconnue(1, 4)), inconnueP0(creeSimplexChampInconnue(4, 1));
  Ensemble etendu(creeSimplexChampKey1000(3, 5));
  Ensemble p0x16 = cree(0, 16, 1), p0x4 = cree(0, 4, 1);
  // The known sets are filled with ones, so the operations have defined input and a stray write
  // into p0x16 would show at the end.
  for (SimplexChampDefaut* s : {p1x5.get(), scalaire3.get(), p1x81.get(), p1x3.get(), tetraScalaire.get(), p1x12.get()})
    std::fill(s->getValeursNoeud(0), s->getValeursNoeud(0) + s->getNbComposantes() * s->getNbNoeuds(), 1.0);
  std::fill(p0x16->getValeursNoeud(0), p0x16->getValeursNoeud(0) + 16, 1.0);
  std::fill(p0x4->getValeursNoeud(0), p0x4->getValeursNoeud(0) + 4, 1.0);
  struct Cas {
    const char* quoi;
    std::function<SimplexChampDefaut*()> appel;
    const std::string& message;
  };
  // A scalar on a triangle asks for 1 / 2 = 0 divergence components, a size without a class. Four
  // unknown components on a triangle would need 4 * 2 = 8, which has no unknown class either, but
  // that factory is quiet and so the expected message is empty.
  const Cas cas[] = {
      {"gradient of 5 components in 3D", [&] { return p1x5->gradient(tetra.get(), nullptr, nullptr); }, danger},
      {"divergence of a scalar", [&] { return scalaire3->divergence(triangle.get(), nullptr); }, danger},
      {"divergenceVecteur of a scalar", [&] { return scalaire3->divergenceVecteur(triangle.get(), nullptr); }, danger},
      {"epsilon for N > d", [&] { return p1x81->epsilon(tetra.get(), nullptr); }, defaut},
      {"normeEpsilon for N > d", [&] { return p1x81->normeEpsilon(tetra.get(), nullptr, nullptr, nullptr); }, defaut},
      {"divergence for N / d > d", [&] { return p1x12->divergence(tetra.get(), nullptr); }, defaut},
      {"tetrahedron values on a triangle", [&] { return tetraScalaire->derivee(triangle.get(), 0, nullptr); }, defaut},
      {"axis beyond the dimension", [&] { return p1x3->derivee(tetra.get(), 3, nullptr); }, defaut},
      {"unknown operation name", [&] { return p1x3->operation(tetra.get(), "rot"); }, operation},
      {"operation name case", [&] { return p1x3->operation(tetra.get(), "Grad"); }, operation},
      {"unknown P1 operation name", [&] { return inconnueTetra->operation(tetra.get(), "rot"); }, operation},
      {"unknown gradient on a smaller element", [&] { return inconnueTetra->gradientInconnue(triangle.get(), nullptr); }, defaut},
      {"unknown P0 gradient with no class", [&] { return inconnueP0->gradientInconnue(triangle.get(), nullptr); }, ""},
      {"unknown P0 operation", [&] { return inconnueP0->operation(tetra.get(), "grad"); }, defaut},
      {"extended derivative", [&] { return etendu->derivee(tetra.get(), 0, nullptr); }, defaut},
      {"extended divergence", [&] { return etendu->divergence(tetra.get(), nullptr); }, defaut},
      {"trace without result", [&] { return p0x4->trace(nullptr); }, defaut},
      {"matrix times too long vectors", [&] { return p0x4->produitMatriceVecteur(p1x3.get(), nullptr); }, defaut},
      {"transpose into itself", [&] { return p0x16->transpose(p0x16.get()); }, defaut},
      {"product with a too small matrix", [&] { return p0x16->produitMatriciel(p0x4.get(), nullptr); }, defaut},
      {"known set asked for unknown gradient", [&] { return p1x3->gradientInconnue(tetra.get(), nullptr); }, defaut},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    // The pointer starts from a non-null marker that is never dereferenced, so the null checked
    // below must come from the call itself.
    SimplexChampDefaut* r = reinterpret_cast<SimplexChampDefaut*>(1);
    EXPECT_EQ(sortieDe([&] { r = c.appel(); }), c.message);
    EXPECT_EQ(r, nullptr);
  }
  // Transposing a set into itself would overwrite entries still to be read. It is refused, and the
  // ones must still be there.
  EXPECT_EQ(valeursDe(*p0x16, 16), std::vector<double>(16, 1.0));
}

TEST(SimplexChampP0, TensorAlgebra)
{
  struct Cas {
    std::vector<double> A;
    // The second invariant is the sum of the principal 2 x 2 minors. For 1 to 9 it is (5 - 8) + (9
    // - 21) + (45 - 48) = -18; for a 2 x 2 block it equals the determinant.
    double trace, invariant, determinant;
    std::vector<double> transposee, carre;  // A^T and A A on the d x d block
  };
  // The tensor is the largest square block that fits, stored by rows: 5 values use the first 4 as
  // 2 x 2, and 12 values use the first 9 as 3 x 3. All entries are small whole numbers, so
  // products and sums are exact.
  const Cas cas[] = {
      {{1, 2, 3, 4}, 5, -2, -2, {1, 3, 2, 4}, {7, 10, 15, 22}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 15, -18, 0, {1, 4, 7, 2, 5, 8, 3, 6, 9}, {30, 36, 42, 66, 81, 96, 102, 126, 150}},
      {{1, 0, 0, 0, 1, 0, 0, 0, 1}, 3, 3, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {{2, -1, 0, 1, 3, 1, 0, 2, 1}, 6, 10, 3, {2, 1, 0, -1, 3, 2, 0, 1, 1}, {3, -5, -1, 5, 10, 4, 2, 8, 3}},
      {{1, 2, 3, 4, 5}, 5, -2, -2, {1, 3, 2, 4}, {7, 10, 15, 22}},  // the fifth value plays no part
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 15, -18, 0, {1, 4, 7, 2, 5, 8, 3, 6, 9}, {30, 36, 42, 66, 81, 96, 102, 126, 150}},
  };
  for (const Cas& c : cas) {
    const int n = static_cast<int>(c.A.size());
    const int bloc = static_cast<int>(c.transposee.size());
    SCOPED_TRACE(n);
    Ensemble a = creeRempli(0, n, 1, c.A), copie = creeRempli(0, n, 1, c.A);
    // The same scalar receives three results in turn. It starts at -7, which is none of the
    // expected traces, so a trace that writes nothing is noticed.
    Ensemble scalaire = creeRempli(0, 1, 1, {-7});
    EXPECT_EQ(a->trace(scalaire.get()), scalaire.get());
    EXPECT_DOUBLE_EQ(scalaire->getValeursNoeud(0)[0], c.trace);
    a->secondInvariant(scalaire.get());
    EXPECT_DOUBLE_EQ(scalaire->getValeursNoeud(0)[0], c.invariant);
    a->determinant(scalaire.get());
    EXPECT_DOUBLE_EQ(scalaire->getValeursNoeud(0)[0], c.determinant);
    Ensemble t(a->transpose(nullptr));
    // The transpose keeps the class of its source and not that of the block: five values give a
    // set of five values.
    EXPECT_EQ(typeid(*t), typeid(*a));
    EXPECT_EQ(valeursDe(*t, bloc), c.transposee);
    Ensemble p(a->produitMatriciel(copie.get(), nullptr)), q(a->produitMatricielBis(copie.get(), nullptr));
    EXPECT_EQ(valeursDe(*p, bloc), c.carre);
    EXPECT_EQ(valeursDe(*q, bloc), c.carre);
    // Values beyond the block are never written.
    Ensemble passe = creeRempli(0, n, 1, std::vector<double>(n, -1.0));
    a->transpose(passe.get());
    for (int i = bloc; i < n; ++i) EXPECT_EQ(passe->getValeursNoeud(0)[i], -1.0);
    EXPECT_EQ(valeursDe(*a, n), c.A);
  }

  // Any block size for the transpose and the products: 1 x 1, 4 x 4, 24 x 24.
  Ensemble un = creeRempli(0, 1, 1, {3}), deux = creeRempli(0, 2, 1, {5, 9});
  Ensemble t1(un->transpose(nullptr)), p1(un->produitMatriciel(un.get(), nullptr)), t2(deux->transpose(nullptr));
  EXPECT_EQ(t1->getValeursNoeud(0)[0], 3);
  EXPECT_EQ(p1->getValeursNoeud(0)[0], 9);
  EXPECT_EQ(t2->getValeursNoeud(0)[0], 5);
  std::vector<double> grand(576), identite(576, 0.0);
  for (int i = 0; i < 576; ++i) grand[i] = i;
  // The diagonal of a 24 x 24 matrix stored by rows lies at i * 24 + i = 25 i.
  for (int i = 0; i < 24; ++i) identite[i * 25] = 1.0;
  Ensemble g = creeRempli(0, 576, 1, grand), id = creeRempli(0, 576, 1, identite);
  Ensemble gt(g->transpose(nullptr)), gi(g->produitMatriciel(id.get(), nullptr)), ig(id->produitMatricielBis(g.get(), nullptr));
  EXPECT_EQ(gt->getValeursNoeud(0)[1], 24);
  // Each entry holds its own index, so row 3, column 5 of the transpose must show the index of row
  // 5, column 3: 5 * 24 + 3 = 123.
  EXPECT_EQ(gt->getValeursNoeud(0)[24 * 3 + 5], 5 * 24 + 3);
  EXPECT_EQ(valeursDe(*gi, 576), grand);
  EXPECT_EQ(valeursDe(*ig, 576), grand);
}

TEST(SimplexChampP0, MatrixTimesVectors)
{
  Ensemble A = creeRempli(0, 4, 1, {1, 2, 3, 4});
  // The vertices carry (1,0), (0,1) and (1,1), so the products are the two columns of A, (1,3) and
  // (2,4), and their sum (3,7).
  Ensemble x = creeRempli(1, 2, 3, {1, 0, 0, 1, 1, 1});
  Ensemble r(A->produitMatriceVecteur(x.get(), nullptr));
  // The result takes its class from the vectors: one product per vertex for a vertex set, and a
  // single one for an element-constant set further down.
  EXPECT_EQ(typeid(*r), typeid(SimplexChampP1<2, 3>));
  EXPECT_EQ(valeursDe(*r, 6), (std::vector<double>{1, 3, 2, 4, 3, 7}));
  Ensemble passe = cree(1, 2, 3);
  EXPECT_EQ(A->produitMatriceVecteur(x.get(), passe.get()), passe.get());
  EXPECT_EQ(valeursDe(*passe, 6), (std::vector<double>{1, 3, 2, 4, 3, 7}));
  Ensemble v = creeRempli(0, 2, 1, {1, 1});
  Ensemble rv(A->produitMatriceVecteur(v.get(), nullptr));
  EXPECT_EQ(typeid(*rv), typeid(SimplexChampP0<2, 1>));
  EXPECT_EQ(valeursDe(*rv, 2), (std::vector<double>{3, 7}));
  Ensemble B = creeRempli(0, 9, 1, {1, 0, 0, 0, 2, 0, 0, 0, 3});
  Ensemble w = creeRempli(1, 3, 4, std::vector<double>(12, 1.0));
  Ensemble rw(B->produitMatriceVecteur(w.get(), nullptr));
  EXPECT_EQ(typeid(*rw), typeid(SimplexChampP1<3, 4>));
  EXPECT_EQ(valeursDe(*rw, 12), (std::vector<double>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
}

// Scalar tensor operations on a block that is not 2 x 2 or 3 x 3 end the job.
TEST(SimplexChampP0, ScalarTensorOperationsNeedTwoOrThree)
{
  // 16 and 36 values form blocks of 4 and 6, while 1 and 3 values form a block of 1. Sizes such as
  // 5 and 12, whose block is 2 or 3, are accepted above.
  for (int n : {16, 1, 3, 36}) {
    Ensemble a = creeRempli(0, n, 1, std::vector<double>(n, 1.0));
    Ensemble r = cree(0, 1, 1);
    // Standard output is sent to standard error in the child, where the pattern is looked for, and
    // exit status 0 marks a call that wrongly returned.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          a->trace(r.get());
          std::exit(0);
        },
        testing::ExitedWithCode(1), "La matrice n'est pas carree ! ")
        << n;
    EXPECT_EXIT(
        {
          dup2(2, 1);
          a->secondInvariant(r.get());
          std::exit(0);
        },
        testing::ExitedWithCode(1), "La matrice n'est pas carree ! ")
        << n;
  }
}

TEST(SimplexChampEtenduP0, GroupsCopiesAndConversion)
{
  Ensemble e(creeSimplexChampKey1000(3, 5));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->getDegre(), 0);
  EXPECT_EQ(e->getNbNoeuds(), 1);
  // A group number addresses its own values, although the set reports one node: group 4 starts 4 *
  // 3 = 12 places on.
  EXPECT_EQ(e->getValeursNoeud(4) - e->getValeursNoeud(0), 12);
  for (int k = 0; k < 5; ++k)
    for (int c = 0; c < 3; ++c) e->getValeursNoeud(k)[c] = 10 * k + c + 1;
  double copie[15], plusUn[15];
  e->copieValeurs(copie);
  e->copieValeursPlusUn(plusUn);
  for (int i = 0; i < 15; ++i) {
    // The groups are copied one after the other. For i = 7 this is group 2, component 1, so the
    // value is 10 * 2 + 1 + 1 = 22, and 23 in the copy with one added.
    EXPECT_EQ(copie[i], 10 * (i / 3) + i % 3 + 1);
    EXPECT_EQ(plusUn[i], copie[i] + 1);
  }
  // The element's own values spread over the vertices.
  Ensemble p1(e->versP1(3, 4));
  EXPECT_EQ(typeid(*p1), typeid(SimplexChampP1<3, 4>));
  EXPECT_EQ(valeursDe(*p1, 12), (std::vector<double>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
  Ensemble scalaire(creeSimplexChampKey1000(1, 5));
  // Group 0 differs from the others, so the four threes expected below show that the conversion
  // reads that group and no other.
  std::vector<double> v{3, 7, 7, 7, 7};
  std::copy(v.begin(), v.end(), scalaire->getValeursNoeud(0));
  Ensemble s1(scalaire->versP1(1, 4));
  EXPECT_EQ(valeursDe(*s1, 4), std::vector<double>(4, 3.0));
  // A point value is a copy of every group.
  Ensemble point(e->valeurAuPoint(nullptr, nullptr));
  EXPECT_EQ(typeid(*point), typeid(*e));
  EXPECT_EQ(valeursDe(*point, 15), valeursDe(*e, 15));
}

// Coefficient sets of the unknowns.
TEST(SimplexChampInconnue, ReferenceTetrahedron)
{
  std::unique_ptr<Simplex> tetra = element(3, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  for (auto [n, m] : {std::pair{1, 4}, {3, 4}, {9, 4}}) {
    SCOPED_TRACE(n);
    Ensemble u(creeSimplexChampInconnue(n, m));
    ASSERT_NE(u, nullptr);
    Ensemble d0(u->deriveeInconnue(tetra.get(), 0));
    EXPECT_EQ(typeid(*d0), typeid(SimplexChampInconnueP0<4, 1>));
    // The weight of vertex 0 is 1 - x - y - z and those of the others are x, y and z, so the
    // slopes along x are -1, 1, 0 and 0. There is one value per vertex, whatever the number of
    // components.
    EXPECT_EQ(valeursDe(*d0, 4), (std::vector<double>{-1, 1, 0, 0}));
    Ensemble g(u->gradientInconnue(tetra.get(), nullptr));
    // The table holds the d slopes of vertex 0, then those of vertex 1 and so on: axis a of vertex
    // k is at a + 3 k.
    EXPECT_EQ(valeursDe(*g, 12), (std::vector<double>{-1, -1, -1, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
  }
  // Basis weights at a point, the same for every component of a node.
  Ensemble u(creeSimplexChampInconnue(3, 4));
  // At the first point the weight of vertex 0 is 1 - 3 * 0.25 = 0.25, equal to the others. The
  // second point is vertex 1 itself, so the three components of node 1 get 1 and the rest 0.
  const double quart[3] = {0.25, 0.25, 0.25}, un[3] = {1, 0, 0};
  Ensemble v(u->valeurAuPoint(nullptr, quart));
  EXPECT_EQ(typeid(*v), typeid(*u));
  EXPECT_EQ(valeursDe(*v, 12), std::vector<double>(12, 0.25));
  v.reset(u->valeurAuPoint(nullptr, un));
  EXPECT_EQ(valeursDe(*v, 12), (std::vector<double>{0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
  Ensemble segment(creeSimplexChampInconnue(1, 2));
  const double xi = 0.25;
  v.reset(segment->valeurAuPoint(nullptr, &xi));
  EXPECT_EQ(valeursDe(*v, 2), (std::vector<double>{0.75, 0.25}));
}

// The unknown gradient combined with the vertex values gives the known
// gradient; each derivative sums to zero; a caller's result is filled.
TEST(SimplexChampInconnue, GradientAgainstKnownGradient)
{
  std::mt19937 generateur(42);
  std::uniform_real_distribution<double> loi(-3.0, 3.0);
  for (int d = 1; d <= 3; ++d)
    for (int essai = 0; essai < 5; ++essai) {
      SCOPED_TRACE("d " + std::to_string(d) + " draw " + std::to_string(essai));
      const int m = d + 1;
      const Element e = elementAleatoire(generateur, d);
      std::unique_ptr<Simplex> simplex = element(d, m, e.x);
      Ensemble connu = cree(1, 1, m);
      for (int k = 0; k < m; ++k) connu->getValeursNoeud(k)[0] = loi(generateur);
      // The reference gradient comes from the known family, computed on the same element with the
      // same vertex values, so the two families are checked against each other.
      Ensemble G(connu->gradient(simplex.get(), nullptr, nullptr));
      Ensemble inconnue(creeSimplexChampInconnue(1, m));
      // The table needs d * m values, 2, 6 or 12 for the three dimensions, and the unknown family
      // has a class for each.
      Ensemble passe(creeSimplexChampInconnue(d * m, 1));
      ASSERT_NE(passe, nullptr);
      EXPECT_EQ(inconnue->gradientInconnue(simplex.get(), passe.get()), passe.get());
      for (int a = 0; a < d; ++a) {
        double s = 0.0;
        // The slope along axis a is the sum over the vertices of weight slope times vertex value,
        // which is how a coefficient table is meant to be applied.
        for (int k = 0; k < m; ++k) s += passe->getValeursNoeud(0)[a + d * k] * connu->getValeursNoeud(k)[0];
        EXPECT_NEAR(s, G->getValeursNoeud(0)[a], tol);
        Ensemble D(inconnue->deriveeInconnue(simplex.get(), a));
        double somme = 0.0;
        for (int k = 0; k < m; ++k) somme += D->getValeursNoeud(0)[k];
        // The weights add up to 1 everywhere in the element, so their slopes along an axis must
        // cancel.
        EXPECT_NEAR(somme, 0.0, tol);
      }
    }
  // "grad", "div" and "epsilon" give the same table.
  std::unique_ptr<Simplex> triangle = element(2, 3, {0, 0, 2, 0, 1, 3});
  Ensemble u(creeSimplexChampInconnue(1, 3));
  Ensemble grad(u->operation(triangle.get(), "grad")), div(u->operation(triangle.get(), "div")),
      eps(u->operation(triangle.get(), "epsilon"));
  ASSERT_TRUE(grad && div && eps);
  // Two axes times three vertices make 6 entries. All three names are compared on a scalar
  // unknown.
  EXPECT_EQ(grad->getNbComposantes(), 6);
  EXPECT_EQ(valeursDe(*div, 6), valeursDe(*grad, 6));
  EXPECT_EQ(valeursDe(*eps, 6), valeursDe(*grad, 6));
}

TEST(SimplexChampInconnue, ElementConstantUnknowns)
{
  std::unique_ptr<Simplex> triangle = element(2, 3, {0, 0, 1, 0, 0, 1});
  std::unique_ptr<Simplex> tetra = element(3, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  Ensemble u2(creeSimplexChampInconnue(2, 1));
  u2->getValeursNoeud(0)[0] = 1;
  u2->getValeursNoeud(0)[1] = 2;
  // The values are constant over the element, so the gradient is zero: 2 components times 2 axes
  // give four zeros.
  Ensemble g(u2->gradientInconnue(triangle.get(), nullptr));
  EXPECT_EQ(typeid(*g), typeid(SimplexChampInconnueP0<4, 1>));
  EXPECT_EQ(valeursDe(*g, 4), std::vector<double>(4, 0.0));
  Ensemble d(u2->deriveeInconnue(tetra.get(), 2));
  EXPECT_EQ(valeursDe(*d, 2), std::vector<double>(2, 0.0));
  Ensemble eps(u2->epsilonInconnue(triangle.get()));
  EXPECT_EQ(eps->getNbComposantes(), 4);
  Ensemble copie(u2->valeurAuPoint(nullptr, nullptr));
  EXPECT_NE(copie.get(), u2.get());
  EXPECT_EQ(valeursDe(*copie, 2), (std::vector<double>{1, 2}));
  Ensemble p1(u2->versP1(2, 3));
  EXPECT_EQ(typeid(*p1), typeid(SimplexChampInconnueP1<2, 3>));
  // Each vertex receives the element's pair of values, and the result stays in the unknown family.
  EXPECT_EQ(valeursDe(*p1, 6), (std::vector<double>{1, 2, 1, 2, 1, 2}));
  Ensemble u1(creeSimplexChampInconnue(1, 1));
  u1->getValeursNoeud(0)[0] = 7;
  Ensemble s(u1->versP1(1, 4));
  EXPECT_EQ(typeid(*s), typeid(SimplexChampInconnueP1<1, 4>));
  EXPECT_EQ(valeursDe(*s, 4), std::vector<double>(4, 7.0));
  // Divergence: N / d zeros, or the argument back when N < d.
  Ensemble u3(creeSimplexChampInconnue(3, 1));
  Ensemble div(u3->divergence(tetra.get(), nullptr));
  EXPECT_EQ(div->getNbComposantes(), 1);
  EXPECT_EQ(div->getValeursNoeud(0)[0], 0.0);
  // One component on a triangle gives 1 / 2 = 0 rows, so nothing is computed and the second
  // argument comes back, null or not. The returned pointer still belongs to u3 and must not get a
  // second owner.
  EXPECT_EQ(u1->divergence(triangle.get(), nullptr), nullptr);
  EXPECT_EQ(u1->divergence(triangle.get(), u3.get()), u3.get());
}

}  // namespace
