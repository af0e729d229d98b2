/*
 * Builds small segments, triangles and tetrahedra through the factory, fills their nodes, and
 * compares measures, Jacobians, normals, distances, boxes and metric sizes with values worked out
 * by hand. Nodes are written directly through donneNoeud, so an element does not notice a change:
 * what it has stored, such as mesure, stays as it was until the matching calcul method runs again.
 * Tests therefore call the calcul methods first and read the stored results through the getters or
 * public fields afterwards. The same calls behave differently on an element whose dimension equals
 * its space and on one embedded in a larger space, and the embedded segment and triangle have
 * tests of their own for that reason.
 */
#include "maillage/Simplex.h"

#include "commun/EnregistrementEssai.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Serves both as the coordinate of a placeholder node and as the expected distance to a degenerate
// face.
const double grand = std::numeric_limits<double>::max();
const double r3 = std::sqrt(3.0);

// Copies the whole list from the address of node 0, which relies on the nodes lying one after the
// other in a single array. The list must hold no more than dimension * nbNoeuds values, because
// the copy does not check its length. A pair the factory refuses gives null, which the caller has
// to test before use.
std::unique_ptr<Simplex> cree(int dimension, int nbNoeuds, const std::vector<double>& coordonnees)
{
  std::unique_ptr<Simplex> s(Simplex::creeSimplex(dimension, nbNoeuds));
  if (s) std::copy(coordonnees.begin(), coordonnees.end(), s->donneNoeud(0));
  return s;
}

// The expected list sets how many values are compared, so obtenu must hold at least that many and
// an empty list checks nothing. A tolerance of 0 asks for exact equality.
void attendProche(const double* obtenu, const std::vector<double>& attendu, double tolerance, const char* quoi)
{
  for (std::size_t k = 0; k < attendu.size(); ++k) {
    EXPECT_NEAR(obtenu[k], attendu[k], tolerance) << quoi << "[" << k << "]";
  }
}

TEST(Simplex, RegistrationListsTheFiveClassesFirst)
{
  // Searching backwards from position 0 can only match at the very start, so this tests a prefix:
  // the five classes must come first, in this order, before any other registration.
  EXPECT_EQ(listingEnregistrement.rfind("Simplex 1\nSimplex 2\nSimplex 3\nSimplex 4\nSimplex 5\nIntegSimplex :1\n", 0), 0u)
      << listingEnregistrement.substr(0, 200);
  EXPECT_EQ(listingEnregistrement.find("Simplex 6\n"), std::string::npos);
}

TEST(Simplex, FactoryByCode)
{
  struct Cas {
    int dimension, nbNoeuds;
    const std::type_info* classe;  // null: no class accepts
  };
  // The pair decides the class: as many nodes as dimension + 1 gives a full-dimensional element,
  // as many nodes as the dimension (2 or 3) gives an embedded one. (3, 2), a segment in space, is
  // refused like the other unmatched pairs.
  const Cas cas[] = {
      {1, 2, &typeid(Simplex1D)}, {2, 2, &typeid(Simplex1D2d)}, {2, 3, &typeid(Simplex2D)},
      {3, 3, &typeid(Simplex2D3d)}, {3, 4, &typeid(Simplex3D)}, {3, 2, nullptr},
      {2, 4, nullptr},              {1, 3, nullptr},              {0, 0, nullptr},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE("(" + std::to_string(c.dimension) + ", " + std::to_string(c.nbNoeuds) + ")");
    std::unique_ptr<Simplex> s(Simplex::creeSimplex(c.dimension, c.nbNoeuds));
    if (c.classe == nullptr) {
      EXPECT_EQ(s, nullptr);
      continue;
    }
    ASSERT_NE(s, nullptr);
    // typeid on the dereferenced pointer gives the dynamic class, so a factory that returned a
    // neighbouring class with the same sizes would still be caught.
    EXPECT_EQ(typeid(*s), *c.classe);
    EXPECT_EQ(s->getDimension(), c.dimension);
    EXPECT_EQ(s->getNbNoeuds(), c.nbNoeuds);
    // -1 marks a measure not computed yet. calculQualite relies on this mark to decide whether it
    // must compute the measure itself.
    EXPECT_EQ(s->mesure, -1.0);
  }
}

// Checks that hold for every full-dimensional element, whatever its shape:
// the gradient rows agree with the barycentric coordinates, the face normals
// close up, and the barycentre has equal coordinates.
void verifieCoherence(Simplex& s)
{
  const int d = s.getDimension(), n = s.getNbNoeuds();
  s.calculJacobienInverse();
  std::vector<double> p(d);
  // The point is (0.3, 0.4, 0.5) cut to the dimension and need not lie inside. In the reference
  // tetrahedron its coordinate for node 0 is 1 - 1.2 = -0.2, yet the identities below still hold
  // because barycentric coordinates are affine in the point.
  for (int k = 0; k < d; ++k) p[k] = 0.3 + 0.1 * k;
  // With a null output the method allocates the array with new[] and the caller owns it; with a
  // buffer it fills and returns that buffer.
  std::unique_ptr<double[]> lambda(s.coordonneesBarycentriques(p.data(), nullptr));
  double somme = 0.0;
  for (int i = 0; i < n; ++i) somme += lambda[i];
  EXPECT_NEAR(somme, 1.0, 1e-14);
  // Row j is the gradient of the coordinate of node j + 1, and that coordinate is zero at node 0,
  // so the row times (p - node 0) must give it back. Node 0 has no row of its own; its coordinate
  // is covered by the sum above.
  for (int j = 0; j + 1 < n; ++j) {
    double l = 0.0;
    for (int k = 0; k < d; ++k) l += s.getLigneGradient(j)[k] * (p[k] - s.donneNoeud(0)[k]);
    EXPECT_NEAR(l, lambda[j + 1], 1e-14) << "gradient row " << j;
  }
  std::unique_ptr<double[]> g(s.barycentre(nullptr));
  std::unique_ptr<double[]> lg(s.coordonneesBarycentriques(g.get(), nullptr));
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(lg[i], 1.0 / n, 1e-14) << "barycentre";
  }
  if (d > 1) {
    // A null output still fills the element's own storage, which getNormaleFace reads below.
    s.calculNormales(nullptr);
    for (int k = 0; k < d; ++k) {
      double total = 0.0;
      // Each normal is as long as its face is large, so the normals of a closed element cancel.
      // For the reference triangle: (1, 1) + (-1, 0) + (0, -1) = (0, 0).
      for (int f = 0; f < n; ++f) total += s.getNormaleFace(f)[k];
      EXPECT_NEAR(total, 0.0, 1e-14) << "closed surface";
    }
  }
}

// Sign of (normal of face f) . (node f - a node of face f): negative when the
// normal points away from the opposite node, i.e. out of the element.
double sensNormale(const Simplex& s, int f)
{
  // Needs calculNormales to have run. Face f is the one opposite node f, and since the normal is
  // perpendicular to the face, its first node serves as well as another. On the reference
  // triangle, face 0 has normal (1, 1) and (0, 0) - (1, 0) = (-1, 0), so the product is -1: the
  // normal points out.
  const int d = s.getDimension();
  const double* x = s.donneNoeud(f);
  const double* y = s.donneNoeud(s.donneFace(f)[0]);
  double p = 0.0;
  for (int k = 0; k < d; ++k) p += s.getNormaleFace(f)[k] * (x[k] - y[k]);
  return p;
}

// One element with its expected results. Matrices are listed row by row and normals face by face,
// d values each. An empty jacobienInverse or normales skips that comparison, as an empty centre
// does.
struct CasGeometrie {
  const char* nom;
  int dimension, nbNoeuds;
  std::vector<double> coordonnees;
  double mesure;
  std::vector<double> jacobien, jacobienInverse, normales;
  double qualite;
  // Applies to all faces together, since swapping two nodes turns every normal at once. It is not
  // read for segments on the line.
  bool normalesSortantes;
  std::vector<double> centre;  // empty: not checked
  double rayon;
};

TEST(Simplex, GeometryOfFullDimensionalElements)
{
  // Height of a regular tetrahedron with edges of length 1.
  const double h = std::sqrt(2.0 / 3.0);
  // Orientation does not act alike everywhere. Reversing a segment or a triangle keeps the measure
  // positive, while a reversed tetrahedron gets a negative measure and quality. For the clockwise
  // right triangle (0, 0), (0, 2), (4, 0), the hypotenuse is a diameter of the circumcircle, hence
  // centre (2, 1) and radius sqrt(5). A regular element scores about 1, and the tetrahedron
  // slightly more, so 1 is not a strict upper limit for the quality.
  const CasGeometrie cas[] = {
      {"segment 2 to 5", 1, 2, {2, 5}, 3, {3}, {1.0 / 3}, {1, -1}, 1.0, true, {3.5}, 1.5},
      {"segment 5 to 2", 1, 2, {5, 2}, 3, {-3}, {-1.0 / 3}, {-1, 1}, 1.0, true, {3.5}, 1.5},
      {"reference triangle", 2, 3, {0, 0, 1, 0, 0, 1}, 0.5, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, -1, 0, 0, -1},
       0.8915187817891342, true, {0.5, 0.5}, std::sqrt(0.5)},
      // Clockwise: the circumcentre is still the reference triangle's.
      {"triangle with nodes 1 and 2 swapped", 2, 3, {0, 0, 0, 1, 1, 0}, 0.5, {0, 1, 1, 0}, {0, 1, 1, 0},
       {-1, -1, 0, 1, 1, 0}, 0.8915187817891342, false, {0.5, 0.5}, std::sqrt(0.5)},
      {"clockwise right triangle", 2, 3, {0, 0, 0, 2, 4, 0}, 4, {}, {0, 0.5, 0.25, 0}, {}, 0.7581083963423462,
       false, {2, 1}, std::sqrt(5.0)},
      {"equilateral triangle", 2, 3, {0, 0, 1, 0, 0.5, r3 / 2}, r3 / 4, {1, 0.5, 0, r3 / 2},
       {1, -1 / r3, 0, 2 / r3}, {r3 / 2, 0.5, -r3 / 2, 0.5, 0, -1}, 0.9999999667626835, true, {0.5, r3 / 6},
       1 / r3},
      {"reference tetrahedron", 3, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, 1.0 / 6, {1, 0, 0, 0, 1, 0, 0, 0, 1},
       {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.5, 0.5, 0.5, -0.5, 0, 0, 0, -0.5, 0, 0, 0, -0.5}, 0.8040509470316429,
       true, {0.5, 0.5, 0.5}, std::sqrt(0.75)},
      // The measure and the quality keep their sign; the circumcentre does not
      // depend on the orientation.
      {"tetrahedron with nodes 1 and 2 swapped", 3, 4, {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1}, -1.0 / 6,
       {0, 1, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 0, 1, 0, 0, 0, 0, 1},
       {-0.5, -0.5, -0.5, 0, 0.5, 0, 0.5, 0, 0, 0, 0, 0.5}, -0.8040509470316429, false, {0.5, 0.5, 0.5},
       std::sqrt(0.75)},
      {"regular tetrahedron", 3, 4, {0, 0, 0, 1, 0, 0, 0.5, r3 / 2, 0, 0.5, r3 / 6, h}, 1 / (6 * std::sqrt(2.0)),
       {1, 0.5, 0.5, 0, r3 / 2, r3 / 6, 0, 0, h}, {}, {}, 1.0000129843271246, true, {0.5, r3 / 6, h / 4},
       std::sqrt(0.375)},
  };
  for (const CasGeometrie& c : cas) {
    SCOPED_TRACE(c.nom);
    std::unique_ptr<Simplex> s = cree(c.dimension, c.nbNoeuds, c.coordonnees);
    ASSERT_NE(s, nullptr);
    double ecrite = 0.0;
    // The measure leaves by three ways that must agree: the return value, the optional output and
    // the stored field. Storing it here also means calculQualite below works from this value.
    EXPECT_NEAR(s->calculMesure(&ecrite), c.mesure, 1e-15);
    EXPECT_EQ(ecrite, s->mesure);
    s->calculJacobien();
    s->calculJacobienInverse();
    const int d = c.dimension;
    for (int j = 0; j < d; ++j)
      if (!c.jacobienInverse.empty())
        attendProche(s->getLigneGradient(j), {c.jacobienInverse.begin() + j * d, c.jacobienInverse.begin() + (j + 1) * d},
                     1e-15, "inverse Jacobian");
    // Face f starts at f * d in the output. The stored copy is then compared without tolerance, as
    // both must hold the very same numbers.
    std::vector<double> normales(c.nbNoeuds * d, 0.0);
    s->calculNormales(normales.data());
    if (!c.normales.empty()) attendProche(normales.data(), c.normales, 1e-15, "normals");
    for (int f = 0; f < c.nbNoeuds; ++f) {
      for (int k = 0; k < d; ++k) {
        EXPECT_EQ(s->getNormaleFace(f)[k], normales[f * d + k]);
      }
      if (d > 1) {
        EXPECT_EQ(sensNormale(*s, f) < 0, c.normalesSortantes) << "face " << f;
      }
    }
    EXPECT_NEAR(s->calculQualite(), c.qualite, 1e-15);
    // An element that fills its space has no normal of its own, and null says so.
    EXPECT_EQ(s->normaleUnitaire(nullptr), nullptr);
    if (!c.centre.empty()) {
      double rayon = -1.0;
      std::vector<double> centre(d);
      // Returning the radius pointer signals success; classes without a circumcentre return null
      // instead.
      EXPECT_EQ(s->centreCirconscrit(&rayon, centre.data()), &rayon);
      attendProche(centre.data(), c.centre, 1e-15, "circumcentre");
      EXPECT_NEAR(rayon, c.rayon, 1e-15);
    }
    verifieCoherence(*s);
  }
}

// The Jacobian itself, entry (r, c) = coordinate r of the edge to node c + 1.
TEST(Simplex, JacobianColumnsAreTheEdges)
{
  // The edges from node 0 are (1, 0, 0), (0, 2, 0) and (0, 0, 4). Powers of two divide exactly,
  // which is why the rows can be compared with tolerance 0.
  std::unique_ptr<Simplex> t = cree(3, 4, {1, 2, 3, 2, 2, 3, 1, 4, 3, 1, 2, 7});
  t->calculJacobien();
  t->calculJacobienInverse();
  // J = diag(1, 2, 4): the inverse is diag(1, 0.5, 0.25).
  attendProche(t->getLigneGradient(0), {1, 0, 0}, 0, "row 0");
  attendProche(t->getLigneGradient(1), {0, 0.5, 0}, 0, "row 1");
  attendProche(t->getLigneGradient(2), {0, 0, 0.25}, 0, "row 2");
  // The volume is the determinant over 6: 1 * 2 * 4 / 6.
  EXPECT_DOUBLE_EQ(t->calculMesure(nullptr), 8.0 / 6);
  // The edges (2, 1) and (-1, 3) are the columns of J, which is not symmetric, so a transposed
  // inverse would show up: row 0 would start (3, -1) / 7 instead of (3, 1) / 7. The inverse is
  // also asked for without calling calculJacobien first.
  std::unique_ptr<Simplex> u = cree(2, 3, {1, 1, 3, 2, 0, 4});
  u->calculJacobienInverse();
  // J = (2, -1; 1, 3), det 7.
  attendProche(u->getLigneGradient(0), {3.0 / 7, 1.0 / 7}, 1e-16, "row 0");
  attendProche(u->getLigneGradient(1), {-1.0 / 7, 2.0 / 7}, 1e-16, "row 1");
  EXPECT_DOUBLE_EQ(u->calculMesure(nullptr), 3.5);
}

TEST(Simplex, TriangleFaceMeasuresAndQualityUsesStoredMeasure)
{
  std::unique_ptr<Simplex> s = cree(2, 3, {0, 0, 1, 0, 0, 1});
  s->calculNormales(nullptr);
  Simplex2D* t = dynamic_cast<Simplex2D*>(s.get());
  ASSERT_NE(t, nullptr);
  // The normals' lengths are the face measures.
  for (int f = 0; f < 3; ++f) {
    const double* n = s->getNormaleFace(f);
    // Face 0, opposite node 0, is the hypotenuse; the two others are the legs of length 1.
    EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1]), f == 0 ? std::sqrt(2.0) : 1.0, 1e-15);
  }
  // Quality computes the measure only when none is stored yet.
  EXPECT_EQ(s->mesure, -1.0);
  // The call has a side effect: it finds -1 in mesure, computes the area and leaves 0.5 stored.
  EXPECT_NEAR(s->calculQualite(), 0.8915187817891342, 1e-15);
  EXPECT_EQ(s->mesure, 0.5);
  s->donneNoeud(1)[0] = 2.0;  // refilled: nothing is recomputed
  EXPECT_EQ(s->mesure, 0.5);
  // An explicit call is what refreshes the value: with node 1 at (2, 0) the area becomes 2 * 1 / 2
  // = 1. Until then a quality would mix new nodes with the old measure.
  s->calculMesure(nullptr);
  EXPECT_EQ(s->mesure, 1.0);
}

TEST(Simplex, EmbeddedSegmentInThePlane)
{
  std::unique_ptr<Simplex> s = cree(2, 2, {0, 0, 3, 4});
  EXPECT_EQ(s->calculMesure(nullptr), 5.0);
  s->calculJacobien();
  s->calculJacobienInverse();
  // The single row is the edge over its length, (3 / 5, 4 / 5), not over its squared length.
  // Multiplied by the edge it gives 5 and not 1, so unlike the rows of a full-dimensional element
  // it yields a length along the segment, not a barycentric coordinate.
  attendProche(s->getLigneGradient(0), {0.6, 0.8}, 1e-16, "inverse row");
  // Here the output holds one signed value per end, two in all, and not d values per face.
  double normales[2] = {0, 0};
  s->calculNormales(normales);
  EXPECT_EQ(normales[0], -1.0);
  EXPECT_EQ(normales[1], 1.0);
  // Face normal addresses stay inside the element's own storage.
  EXPECT_EQ(s->getNormaleFace(0)[0], -1.0);
  EXPECT_EQ(s->getNormaleFace(0)[1], 1.0);
  EXPECT_EQ(s->getNormaleFace(1)[0], 0.0);
  EXPECT_EQ(s->getNormaleFace(1)[1], 0.0);
  // The edge (3, 4) turned a quarter turn counterclockwise and divided by its length 5 gives
  // (-0.8, 0.6). A null output returns a new array that the caller must free, whereas the triangle
  // in space returns its own storage.
  std::unique_ptr<double[]> unitaire(s->normaleUnitaire(nullptr));
  attendProche(unitaire.get(), {-0.8, 0.6}, 1e-16, "unit normal");
  double donnee[2] = {0, 0};
  EXPECT_EQ(s->normaleUnitaire(donnee), donnee);
  attendProche(donnee, {-0.8, 0.6}, 1e-16, "unit normal");
  EXPECT_EQ(s->calculQualite(), 1.0);
  struct Cas {
    std::vector<double> point, lambda;
  };
  const Cas cas[] = {{{0, 0}, {1, 0}}, {{3, 4}, {0, 1}}, {{1.5, 2}, {0.5, 0.5}},
                     // Off the segment: distance to node 1 over the length, not projected.
                     {{3, 0}, {0.8, 0.2}}};
  // For (3, 0) the distance to (3, 4) is 4, so the first value is 4 / 5 = 0.8. The second
  // completes the sum to 1 and is 0.2, although the distance to node 0 over the length would be
  // 0.6.
  for (const Cas& c : cas) {
    double lambda[2];
    EXPECT_EQ(s->coordonneesBarycentriques(c.point.data(), lambda), lambda);
    attendProche(lambda, c.lambda, 1e-15, "barycentric");
  }
}

TEST(Simplex, EmbeddedTriangleInSpace)
{
  struct Cas {
    const char* nom;
    std::vector<double> coordonnees;
    double mesure;
    std::vector<double> normale;
    double qualite;
  };
  const Cas cas[] = {
      {"reference", {0, 0, 0, 1, 0, 0, 0, 1, 0}, 0.5, {0, 0, 1}, 0.8915188044122975},
      {"reference reversed", {0, 0, 0, 0, 1, 0, 1, 0, 0}, 0.5, {0, 0, -1}, 0.8915188044122975},
      {"equilateral, tilted", {1, 0, 0, 0, 1, 0, 0, 0, 1}, r3 / 2, {1 / r3, 1 / r3, 1 / r3}, 0.9999999921386632},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::unique_ptr<Simplex> s = cree(3, 3, c.coordonnees);
    EXPECT_NEAR(s->calculMesure(nullptr), c.mesure, 1e-15);
    // The buffer is ignored: the method returns a pointer into the element's
    // normaleUnitaireStockee, so the caller must read the returned pointer, must not free it and
    // must not outlive the element with it.
    double ignore[3] = {7, 7, 7};
    const double* n = s->normaleUnitaire(ignore);
    EXPECT_NE(n, ignore);
    EXPECT_EQ(n, dynamic_cast<Simplex2D3d&>(*s).normaleUnitaireStockee.data());
    EXPECT_EQ(ignore[0], 7.0);
    attendProche(n, c.normale, 1e-15, "unit normal");
    EXPECT_NEAR(s->calculQualite(), c.qualite, 1e-15);
    // Points of the plane get their barycentric coordinates.
    const double* x = s->donneNoeud(0);
    const double l[3] = {0.5, 0.2, 0.3};
    double p[3];
    // Building the point from known weights keeps it in the plane, where the method must give the
    // same weights back.
    for (int k = 0; k < 3; ++k) p[k] = l[0] * x[k] + l[1] * x[3 + k] + l[2] * x[6 + k];
    std::unique_ptr<double[]> lambda(s->coordonneesBarycentriques(p, nullptr));
    attendProche(lambda.get(), {0.5, 0.2, 0.3}, 1e-15, "barycentric");
  }

  std::unique_ptr<Simplex> s = cree(3, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0});
  // Off the plane, the out-of-plane part enters the coordinates.
  const double dehors[3] = {0.2, 0.3, 1};
  double lambda[3];
  s->coordonneesBarycentriques(dehors, lambda);
  // A projection onto the plane would give 0.2 and 0.3 here. Callers wanting those must project
  // the point themselves first.
  EXPECT_GT(std::fabs(lambda[1] - 0.2) + std::fabs(lambda[2] - 0.3), 0.1);
  // Jacobians and normals are never computed.
  s->calculJacobien();
  s->calculJacobienInverse();
  s->calculNormales(nullptr);
  // The calls are accepted and leave zeros, so gradients or face normals read from this class look
  // valid but carry no information.
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(s->getLigneGradient(0)[k], 0.0);
  }
  for (int k = 0; k < 9; ++k) EXPECT_EQ(s->getNormaleFace(0)[k], 0.0);
  // Three aligned nodes: the output is left alone.
  std::unique_ptr<Simplex> plat = cree(3, 3, {0, 0, 0, 1, 0, 0, 2, 0, 0});
  // A flat triangle gives neither a result nor a return value checked here, so a caller that needs
  // to notice it can preset the output as done with 9.
  double garde[3] = {9, 9, 9};
  plat->coordonneesBarycentriques(dehors, garde);
  attendProche(garde, {9, 9, 9}, 0, "untouched");
}

// Signed distance to the last face: positive on the side its normal points to.
TEST(Simplex, SignedFaceDistance)
{
  struct Cas {
    const char* nom;
    int dimension, nbNoeuds;
    std::vector<double> coordonnees, point;
    double distance;
    std::vector<double> pied;  // empty: not checked
    double cosinus;            // negative: not checked
  };
  const std::vector<double> triangle = {0, 0, 1, 0, 0, 1};
  const std::vector<double> tetraedre = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  const std::vector<double> facePlate = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // The last face is the one opposite the last node, made of the nodes before it. The foot is the
  // nearest point of the face itself, and the cosine compares the distance to the face's plane or
  // line with the full distance. For (4, -4) the foot is (1, 0), the offset (3, -4), the distance
  // 5 and the cosine 4 / 5 = 0.8. At distance zero the cosine is 1. Reference elements have
  // outward normals, so inside is negative; the swapped tetrahedron has inward ones and inside is
  // positive.
  const Cas cas[] = {
      {"triangle, below the face", 2, 3, triangle, {0.5, -2}, 2, {0.5, 0}, 1},
      {"triangle, inside", 2, 3, triangle, {0.25, 0.5}, -0.5, {0.25, 0}, 1},
      // On the face's line beyond node 0: sigma = 0 counts as outside.
      {"triangle, on the line before node 0", 2, 3, triangle, {-1, 0}, 1, {0, 0}, 0},
      {"triangle, beyond node 1", 2, 3, triangle, {4, -4}, 5, {1, 0}, 0.8},
      {"triangle, on node 0", 2, 3, triangle, {0, 0}, 0, {0, 0}, 1},
      // A face of zero length: the largest distance, as for a tetrahedron.
      {"triangle, zero-length face", 2, 3, {0, 0, 0, 0, 0, 1}, {0.3, 0.3}, grand, {0, 0}, 1},
      {"tetrahedron, below the face", 3, 4, tetraedre, {0.2, 0.2, -1}, 1, {0.2, 0.2, 0}, 1},
      {"tetrahedron, inside", 3, 4, tetraedre, {0.2, 0.2, 0.5}, -0.5, {0.2, 0.2, 0}, 1},
      // In the face's plane but outside the face: sigma = 0 counts as inside.
      {"tetrahedron, in the plane outside the face", 3, 4, tetraedre, {2, 2, 0}, -std::sqrt(4.5), {0.5, 0.5, 0}, 0},
      {"tetrahedron, past node 1", 3, 4, tetraedre, {3, -1, -1}, std::sqrt(6.0), {1, 0, 0}, 1 / std::sqrt(6.0)},
      {"tetrahedron, past node 2", 3, 4, tetraedre, {-1, 3, 0}, -std::sqrt(5.0), {0, 1, 0}, 0},
      {"tetrahedron, on the face", 3, 4, tetraedre, {0.1, 0.1, 0}, -0.0, {0.1, 0.1, 0}, 1},
      {"tetrahedron, degenerate face", 3, 4, {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 1}, {0.3, 0.3, 0.3}, grand, {}, -1},
      {"tetrahedron swapped, inside", 3, 4, {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1}, {0.2, 0.2, 0.5}, 0.5, {0.2, 0.2, 0},
       1},
      // The embedded triangle measures to itself, positive along e1 x e2.
      {"triangle in space, above", 3, 3, facePlate, {0.2, 0.2, 0.5}, 0.5, {0.2, 0.2, 0}, 1},
      {"triangle in space, below", 3, 3, facePlate, {0.2, 0.2, -0.5}, -0.5, {0.2, 0.2, 0}, 1},
      {"triangle in space, past the hypotenuse", 3, 3, facePlate, {1, 1, 1}, std::sqrt(1.5), {0.5, 0.5, 0},
       1 / std::sqrt(1.5)},
      {"triangle in space, on it", 3, 3, facePlate, {0.1, 0.1, 0}, -0.0, {0.1, 0.1, 0}, 1},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::unique_ptr<Simplex> s = cree(c.dimension, c.nbNoeuds, c.coordonnees);
    // Neither preset is an expected value, so an output that the method fails to write makes the
    // comparisons below fail.
    double cosinus = -1.0;
    std::vector<double> pied(c.dimension, -7.0);
    // Called straight after the nodes are filled: no measure or normals have to be computed
    // beforehand.
    const double d = s->distanceSigneeFace(c.point.data(), &cosinus, pied.data());
    EXPECT_NEAR(d, c.distance, 1e-15);
    if (!c.pied.empty()) attendProche(pied.data(), c.pied, 1e-15, "foot");
    if (c.cosinus >= 0) {
      EXPECT_NEAR(cosinus, c.cosinus, 1e-15);
    }
    // The sign does not depend on the optional outputs (3D classes).
    if (c.dimension == 3 && d != 0) {
      EXPECT_EQ(s->distanceSigneeFace(c.point.data(), nullptr, nullptr), d);
    }
  }
}

TEST(Simplex, PointDistanceToATriangleInSpace)
{
  struct Cas {
    const char* nom;
    std::vector<double> coordonnees, point;
    double borne, distance;
    std::vector<double> pied;  // empty: not checked
  };
  const std::vector<double> t = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // The bound is tested against the distance to the plane. For (2, 0, 0.5) that distance is 0.5:
  // with bound 1 the search goes on to node 1 and gives sqrt(1 + 0.25), but with bound 0.1 it
  // stops and returns 0.5 with a foot outside the triangle. A result above the bound is thus only
  // a lower estimate of the true distance. The sign follows the side of the plane, and a point in
  // the plane counts as positive.
  const Cas cas[] = {
      {"above the inside", t, {0.2, 0.2, 0.5}, 1, 0.5, {0.2, 0.2, 0}},
      {"below the inside", t, {0.2, 0.2, -0.5}, 1, -0.5, {0.2, 0.2, 0}},
      {"nearest a node", t, {2, 0, 0.5}, 1, std::sqrt(1.25), {1, 0, 0}},
      {"beyond the bound: plane distance", t, {2, 0, 0.5}, 0.1, 0.5, {2, 0, 0}},
      {"on a node", t, {1, 0, 0}, 1, 0, {1, 0, 0}},
      {"below, nearest an edge", t, {0.5, -1, -1}, 2, -std::sqrt(2.0), {0.5, 0, 0}},
      // Beyond two edges at once: the nearer candidate wins, not the corner.
      {"beyond two edges", {0, 0, 0, 10, 0, 0, 5, 1, 0}, {2, 2, 0}, 1, 1.5689290811054721, {30.0 / 13, 6.0 / 13, 0}},
      {"aligned nodes", {0, 0, 0, 1, 0, 0, 2, 0, 0}, {0, 1, 0}, 1, 1 + 1e-12, {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::unique_ptr<Simplex> s = cree(3, 3, c.coordonnees);
    double pied[3] = {-7, -7, -7};
    // The comparison is finer than the 1e-12 in the aligned case, so that small offset is part of
    // the expected result.
    EXPECT_NEAR(s->distancePoint(c.point.data(), pied, 1e-12 * c.borne, c.borne), c.distance, 1e-15);
    if (!c.pied.empty()) attendProche(pied, c.pied, 1e-15, "foot");
  }
  // A nearly degenerate triangle comes back positive and at least its squared size.
  std::unique_ptr<Simplex> s = cree(3, 3, {0, 0, 0, 1, 0, 0, 2, 1e-7, 0});
  double pied[3];
  const double point[3] = {1, 0.5, -0.1};
  // The point lies below the plane, so a regular triangle would give a negative distance near
  // -0.1. The longest edge is about 2, and its square gives the 4 that makes this element look far
  // away.
  EXPECT_GE(s->distancePoint(point, pied, 1e-12, 1), 4.0);
}

TEST(Simplex, EdgesBoxesAndReferenceElement)
{
  std::unique_ptr<Simplex> tri = cree(2, 3, {0, 0, 1, 0, 0, 1});
  // The first argument chooses 0 for the shortest, 1 for the mean and 2 for the longest edge. The
  // AuxNoeuds variant looks only at edges meeting at the node given second: at node 2 they measure
  // 1 and sqrt(2).
  EXPECT_EQ(tri->calcul_arete(0), 1.0);
  EXPECT_NEAR(tri->calcul_arete(1), (2 + std::sqrt(2.0)) / 3, 1e-15);
  EXPECT_EQ(tri->calcul_arete(2), std::sqrt(2.0));
  EXPECT_EQ(tri->calcul_arete_AuxNoeuds(0, 0), 1.0);
  EXPECT_EQ(tri->calcul_arete_AuxNoeuds(2, 1), std::sqrt(2.0));
  EXPECT_NEAR(tri->calcul_arete_AuxNoeuds(1, 2), (1 + std::sqrt(2.0)) / 2, 1e-15);

  // A boundary face held in an element-sized simplex: the last node is a
  // placeholder with the largest double.
  std::unique_ptr<Simplex> tet = cree(3, 4, {1, 2, 3, 4, -1, 3, 2, 5, 0, grand, grand, grand});
  double min[3], max[3];
  // The placeholder is left out, so the box covers just the three real nodes. boiteEnglobante
  // counts all four and its maximum jumps to the largest double.
  tet->boiteEnglobanteSommets(min, max);
  attendProche(min, {1, -1, 0}, 0, "min");
  attendProche(max, {4, 5, 3}, 0, "max");
  tet->boiteEnglobante(min, max);
  attendProche(max, {grand, grand, grand}, 0, "max");
  // With node 3 at (2, 2, 9) the box sides are 4 - 1 = 3, 5 + 1 = 6 and 9 - 0 = 9; the two sizes
  // are the longest and the shortest of them.
  tet->donneNoeud(3)[0] = 2;
  tet->donneNoeud(3)[1] = 2;
  tet->donneNoeud(3)[2] = 9;
  EXPECT_EQ(tet->tailleBoiteMax(), 9.0);
  EXPECT_EQ(tet->tailleBoiteMin(), 3.0);

  struct Cas {
    int dimension, nbNoeuds;
    std::vector<double> reference;
  };
  const Cas cas[] = {{1, 2, {0, 1}},
                     {2, 2, {0, 0, 1, 0}},
                     {2, 3, {0, 0, 1, 0, 0, 1}},
                     {3, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}},
                     {3, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}}};
  for (const Cas& c : cas) {
    // Starting from 3.0 everywhere shows that the zeros are really written and not left over from
    // construction.
    std::unique_ptr<Simplex> s = cree(c.dimension, c.nbNoeuds, std::vector<double>(c.reference.size(), 3.0));
    s->simplexDeReference();
    attendProche(s->donneNoeud(0), c.reference, 0, "reference element");
  }
}

TEST(SimplexDeathTest, BadEdgeChoiceEndsWithStatusOne)
{
  // The threadsafe style runs the test again from the start in a new process, so the statement
  // does not depend on threads or state inherited from this one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::unique_ptr<Simplex> tri = cree(2, 3, {0, 0, 1, 0, 0, 1});
  // EXPECT_EXIT matches only what the child writes to stderr. The dup2 sends stdout there too, and
  // since it runs in the child, the output of the test process itself is not redirected.
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        tri->calcul_arete(3);
      },
      testing::ExitedWithCode(1), "Les choix possible dans calcul_arete sont 0 1 ou 2");
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        tri->calcul_arete_AuxNoeuds(-1, 0);
      },
      testing::ExitedWithCode(1), "Les choix possible dans calcul_arete_AuxNoeuds sont 0 1 ou 2");
}

TEST(Simplex, OperationsAClassDoesNotProvide)
{
  struct Cas {
    const char* nom;
    int dimension, nbNoeuds;
    int operation;  // 0 circumcentre, 1 face distance, 2 point distance
    const char* message;
  };
  // An unsupported operation does not stop the program: it prints a message on stderr and returns
  // null or 0.0. For the two distances that 0.0 cannot be told from a point lying on the element,
  // so the caller must know which class it holds.
  const Cas cas[] = {
      {"circumcentre of a triangle in space", 3, 3, 0, "Pas implementer dans Simplex\n"},
      {"circumcentre of a segment in the plane", 2, 2, 0, "Pas implementer dans Simplex\n"},
      {"face distance of a segment", 1, 2, 1, "Pas implementer dans Simplex\n"},
      {"face distance of a segment in the plane", 2, 2, 1, "Pas implementer dans Simplex\n"},
      {"point distance of a tetrahedron", 3, 4, 2, "NON implementE dans Simplex\n"},
      {"point distance of a triangle", 2, 3, 2, "NON implementE dans Simplex\n"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::unique_ptr<Simplex> s = cree(c.dimension, c.nbNoeuds, std::vector<double>(c.dimension * c.nbNoeuds, 1.0));
    double point[3] = {0, 0, 0}, sortie[3], r = 0;
    // The capture has to start before the call and is ended by GetCapturedStderr. Exact equality
    // also rules out any further output on stderr.
    testing::internal::CaptureStderr();
    if (c.operation == 0) {
      EXPECT_EQ(s->centreCirconscrit(&r, sortie), nullptr);
    }
    if (c.operation == 1) {
      EXPECT_EQ(s->distanceSigneeFace(point, &r, sortie), 0.0);
    }
    if (c.operation == 2) {
      EXPECT_EQ(s->distancePoint(point, sortie, 0, 1), 0.0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }
}

// An element-local value set as the metric functions see it.
struct MetriqueEssai {
  // One component is a size that divides lengths; several form a square matrix, listed row by row.
  std::vector<double> valeurs;
  // Entered by hand, so it must agree with valeurs. For tenseurPlein it is (2 * 3 - 1 * 1) * 5 =
  // 25.
  double det;
  // Ignores the node, which makes the metric uniform over the element.
  const double* getValeursNoeud(int) const { return valeurs.data(); }
  int getNbComposantes() const { return static_cast<int>(valeurs.size()); }
  double determinant() const { return det; }
};

// Sizes and measures in a metric count with the element's own dimension: an
// embedded segment or triangle measures as the same element would in its own
// line or plane.
TEST(Simplex, MetricSizeAndMeasure)
{
  struct Cas {
    const char* nom;
    int dimension, nbNoeuds;
    std::vector<double> coordonnees;
    const MetriqueEssai* metrique;
    // Tells how a matrix is read: 1 as a tensor M, with squared length e.M.e, and 0 as a linear
    // map applied to the edge.
    int estTenseur;
    double taille, mesure, mesureSansMetrique;
  };
  const std::vector<double> triangle = {0, 0, 1, 0, 0, 1};
  const std::vector<double> segment = {0, 0, 3, 4};
  const std::vector<double> triangleEspace = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const MetriqueEssai h2{{2.0}, 2.0};
  const MetriqueEssai tenseur{{4, 0, 0, 1}, 4.0};
  const MetriqueEssai application{{2, 0, 0, 1}, 2.0};
  const MetriqueEssai negative{{-2, 0, 0, 1}, -2.0};
  const MetriqueEssai tenseur3{{4, 0, 0, 0, 1, 0, 0, 0, 100}, 400.0};
  const MetriqueEssai application3{{2, 0, 0, 0, 1, 0, 0, 0, 7}, 14.0};
  const MetriqueEssai tenseurPlein{{2, 1, 0, 1, 3, 0, 0, 0, 5}, 25.0};
  // A triangle's size is the root of the mean squared edge. Without a metric that is (1 + 1 + 2) /
  // 3 = 4 / 3; with the tensor diag(4, 1) the squares become 4, 1 and 5, giving 10 / 3, and the
  // area is 0.5 * sqrt(4) = 1. The map diag(2, 1) gives the same, and a negative determinant
  // counts by its absolute value. In space the full determinant must not be used: sqrt(400) would
  // turn the area 1 into 10.
  const Cas cas[] = {
      {"no metric", 2, 3, triangle, nullptr, 0, std::sqrt(4.0 / 3), 0.5, 0.5},
      {"size 2", 2, 3, triangle, &h2, 0, std::sqrt(1.0 / 3), 0.125, 0.5},
      {"metric tensor", 2, 3, triangle, &tenseur, 1, std::sqrt(10.0 / 3), 1.0, 0.5},
      {"linear map", 2, 3, triangle, &application, 0, std::sqrt(10.0 / 3), 1.0, 0.5},
      {"linear map, negative determinant", 2, 3, triangle, &negative, 0, std::sqrt(10.0 / 3), 1.0, 0.5},
      {"segment in the plane, no metric", 2, 2, segment, nullptr, 0, 5, 5, 5},
      {"segment in the plane, size 2", 2, 2, segment, &h2, 0, 2.5, 2.5, 5},
      {"segment in the plane, metric tensor", 2, 2, segment, &tenseur, 1, std::sqrt(52.0), std::sqrt(52.0), 5},
      {"segment in the plane, linear map", 2, 2, segment, &application, 0, std::sqrt(52.0), std::sqrt(52.0), 5},
      {"triangle in space, no metric", 3, 3, triangleEspace, nullptr, 0, std::sqrt(4.0 / 3), 0.5, 0.5},
      {"triangle in space, size 2", 3, 3, triangleEspace, &h2, 0, std::sqrt(1.0 / 3), 0.125, 0.5},
      // The metric across the triangle's plane does not change its area.
      {"triangle in space, metric tensor", 3, 3, triangleEspace, &tenseur3, 1, std::sqrt(10.0 / 3), 1.0, 0.5},
      {"triangle in space, linear map", 3, 3, triangleEspace, &application3, 0, std::sqrt(10.0 / 3), 1.0, 0.5},
      // Edges (1,0,0), (0,1,0): Gram (2 1; 1 3), det 5; squared edges 2, 3, 3.
      {"triangle in space, full tensor", 3, 3, triangleEspace, &tenseurPlein, 1, std::sqrt(8.0 / 3),
       std::sqrt(5.0) / 2, 0.5},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::unique_ptr<Simplex> s = cree(c.dimension, c.nbNoeuds, c.coordonnees);
    ASSERT_NE(s, nullptr);
    s->calculTailleMetrique(c.metrique, c.estTenseur);
    s->calculMesureMetrique(c.metrique, c.estTenseur);
    EXPECT_NEAR(s->tailleMetrique, c.taille, 1e-14);
    EXPECT_NEAR(s->mesureMetrique, c.mesure, 1e-14);
    // No test step calls calculMesure, so the metric functions also have to leave the ordinary
    // measure in mesure.
    EXPECT_NEAR(s->mesure, c.mesureSansMetrique, 1e-15);
  }
  // Tetrahedron, no metric: sqrt(2 * (3 + 3 * 2) / 12).
  std::unique_ptr<Simplex> t = cree(3, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  // The cast gives the null pointer a metric type, which a bare nullptr would not supply.
  t->calculTailleMetrique(static_cast<MetriqueEssai*>(nullptr), 0);
  EXPECT_NEAR(t->tailleMetrique, std::sqrt(1.5), 1e-15);
}

TEST(Simplex, CopiesHoldTheirOwnArrays)
{
  Simplex3D original;
  const std::vector<double> x = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::copy(x.begin(), x.end(), original.donneNoeud(0));
  original.calculNormales(nullptr);
  Simplex3D copie(original);
  // Distinct addresses prove that the arrays were duplicated; sharing them would let a change to
  // one element alter the other.
  EXPECT_NE(copie.donneNoeud(0), original.donneNoeud(0));
  EXPECT_NE(copie.getNormaleFace(0), original.getNormaleFace(0));
  EXPECT_EQ(copie.donneFace(1), original.donneFace(1));  // the constant face table is shared
  original.donneNoeud(1)[0] = 5;
  EXPECT_EQ(copie.donneNoeud(1)[0], 1.0);
  // The normals came over with the copy, since calculNormales was only called on the original.
  EXPECT_EQ(copie.getNormaleFace(0)[0], 0.5);
  Simplex2D3d plonge;
  std::copy(x.begin(), x.begin() + 9, plonge.donneNoeud(0));
  Simplex2D3d copiePlonge(plonge);
  // The returned address must lie in the copy. A pointer still aimed at the original's storage
  // would dangle once the original is destroyed.
  EXPECT_EQ(copiePlonge.normaleUnitaire(nullptr), copiePlonge.normaleUnitaireStockee.data());
}

}  // namespace
