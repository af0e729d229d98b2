/*
 * Checks how the zero level of a linear function, given by its vertex values, cuts a triangle or a
 * tetrahedron. The calls form a chain: pointsIntersection finds the points on the level and their
 * edges, then decoupe takes that count and those arrays to build the pieces of both sides. Pieces
 * name their corners by tags: a number below 10 is a vertex of the element, 10 + k is point k. One
 * test runs a table of sign patterns and compares measures, while the others pin exact tags,
 * coordinates and interpolated values on reference elements.
 */
#include "maillage/Intersection.h"
#include "maillage/Simplex.h"

#include "commun/EnregistrementEssai.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Elements in general position, so that a wrong vertex or a coordinate taken
// from the wrong array shows in the measures. Both positively oriented.
const std::vector<double> triangle = {0.2, 0.1, 1.3, 0.4, 0.5, 1.7};
const std::vector<double> tetraedre = {0.1, 0.2, 0.0, 1.4, 0.3, 0.1, 0.3, 1.2, 0.2, 0.4, 0.5, 1.3};

// The single copy through donneNoeud(0) relies on the nodes lying one after another, d coordinates
// each, so x must hold d * (d + 1) values.
std::unique_ptr<Simplex> element(int d, const std::vector<double>& x)
{
  std::unique_ptr<Simplex> s(Simplex::creeSimplex(d, d + 1));
  std::copy(x.begin(), x.end(), s->donneNoeud(0));
  return s;
}

// Volume fraction of {phi < 0} for a linear phi with distinct vertex values:
// sum over negative vertices of (-phi_i)^d / prod_{j != i} (phi_j - phi_i).
double fractionNegative(const std::vector<double>& phi)
{
  // For phi = {-1, 1, 2}, d is 2 and only vertex 0 counts: 1 / (2 * 3) = 1/6, the product of the
  // cut edge ratios 1/2 and 1/3. Equal values would divide by zero, which is why table rows with
  // ties carry their fraction explicitly.
  const int d = static_cast<int>(phi.size()) - 1;
  double f = 0.0;
  for (std::size_t i = 0; i < phi.size(); ++i) {
    if (!(phi[i] < 0.0)) continue;
    double terme = std::pow(-phi[i], d);
    for (std::size_t j = 0; j < phi.size(); ++j)
      if (j != i) terme /= phi[j] - phi[i];
    f += terme;
  }
  return f;
}

// Receives the results of one decoupe call and frees the arrays afterwards. The counts start at
// -7, which no real result can equal, so a call that leaves them untouched can be told from one
// that reports 0 pieces.
struct Sorties
{
  int nbNeg = -7, nbPos = -7;
  double* xNeg = nullptr;
  double* xPos = nullptr;
  int* tNeg = nullptr;
  int* tPos = nullptr;
  ~Sorties()
  {
    delete[] xNeg;
    delete[] xPos;
    delete[] tNeg;
    delete[] tPos;
  }
};

// Result of one pointsIntersection call: d coordinates per point in x, two vertex numbers per
// point in aretes. It must outlive the decoupe call that reads these arrays.
struct Points
{
  int nb = -7;
  double* x = nullptr;
  int* aretes = nullptr;
  ~Points()
  {
    delete[] x;
    delete[] aretes;
  }
};

TEST(Intersection, EveryCutConfigurationSplitsTheMeasure)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Cas {
    std::vector<double> phi;
    // An element touching the level from one side counts as cut only when a whole face lies on it:
    // {0, 0, 1} is cut, {0, 0, 1, 2} is not, though it still has two points. For an uncut element
    // zeros is 0 even if a vertex value is 0. A piece count of -7 means decoupe must leave the
    // counters alone.
    int coupe, zeros, nbPoints, nbNeg, nbPos;
    double fraction; // negative volume over element volume; < 0: the formula for distinct values
  };
  const Cas cas[] = {
      // Triangles.
      {{-1, 1, 2}, 1, 0, 2, 1, 2, -1},
      {{1, -2, 0.5}, 1, 0, 2, 1, 2, -1},
      {{2, -1, -3}, 1, 0, 2, 2, 1, -1},
      {{-1, 1, 1}, 1, 0, 2, 1, 2, 0.25},
      {{0, -1, 2}, 1, 1, 2, 1, 1, -1},
      {{3, 0, -1}, 1, 1, 2, 1, 1, -1},
      {{0, 1, 2}, 0, 0, 1, 0, 1, 0},
      {{0, 0, 1}, 1, 2, 2, 0, 1, 0},
      {{0, -1, 0}, 1, 2, 2, 1, 0, 1},
      {{0, 0, 0}, 1, 3, 3, -7, -7, 0},
      {{1, 2, 3}, 0, 0, 0, 0, 0, 0},
      {{nan, 1, 1}, 1, 0, 0, 0, 0, 0},
      // Tetrahedra.
      {{-1, 1, 2, 3}, 1, 0, 3, 1, 3, -1},
      {{2, 3, -1, 1}, 1, 0, 3, 1, 3, -1},
      {{1, 2, 3, -0.5}, 1, 0, 3, 1, 3, -1},
      {{-1, 1, 1, 1}, 1, 0, 3, 1, 3, 0.125},
      {{1, -1, -2, -3}, 1, 0, 3, 3, 1, -1},
      {{-1, -2, 1, 3}, 1, 0, 4, 3, 3, -1},
      {{1, -1, 2, -3}, 1, 0, 4, 3, 3, -1},
      {{1, -2, -1, 3}, 1, 0, 4, 3, 3, -1},
      {{-1, -1, 1, 1}, 1, 0, 4, 3, 3, 0.5},
      {{0, -1, 1, 2}, 1, 1, 3, 1, 2, -1},
      {{2, 1, 0, -3}, 1, 1, 3, 1, 2, -1},
      {{1, -2, -1, 0}, 1, 1, 3, 2, 1, -1},
      {{0, 0, -1, 2}, 1, 2, 3, 1, 1, 1.0 / 3.0},
      {{1, 0, -3, 0}, 1, 2, 3, 1, 1, 0.75},
      {{0, 0, 0, 1}, 1, 3, 3, 0, 1, 0},
      {{0, -2, 0, 0}, 1, 3, 3, 1, 0, 1},
      {{0, 0, 0, 0}, 1, 4, 4, -7, -7, 0},
      {{0, 0, 1, 2}, 0, 0, 2, 0, 1, 0},
      {{0, 1, 2, 3}, 0, 0, 1, 0, 1, 0},
      {{-1, -2, -3, -4}, 0, 0, 0, 0, 0, 0},
  };
  for (const Cas& c : cas) {
    const int N = static_cast<int>(c.phi.size());
    const int d = N - 1;
    std::ostringstream nom;
    for (double v : c.phi) nom << v << ' ';
    SCOPED_TRACE("phi = " + nom.str());
    std::unique_ptr<Simplex> s = element(d, d == 2 ? triangle : tetraedre);
    const double volume = std::fabs(s->calculMesure(nullptr));
    Intersection inter(d, N);

    int coupe = -1, zeros = -1;
    inter.estCoupe(c.phi.data(), coupe, zeros);
    EXPECT_EQ(coupe, c.coupe);
    EXPECT_EQ(zeros, c.zeros);

    Points p;
    inter.pointsIntersection(*s, c.phi.data(), p.nb, p.x, p.aretes);
    EXPECT_EQ(p.nb, c.nbPoints);
    if (p.nb == 0) {
      EXPECT_EQ(p.x, nullptr);
      EXPECT_EQ(p.aretes, nullptr);
    }
    // Every point lies on its edge and on the zero level.
    std::vector<double> lambda(static_cast<std::size_t>(N));
    for (int k = 0; k < p.nb; ++k) {
      // Both numbers are equal when the point is a vertex lying on the level, hence LE and not LT.
      const int i = p.aretes[2 * k], j = p.aretes[2 * k + 1];
      ASSERT_LE(i, j);
      s->coordonneesBarycentriques(p.x + k * d, lambda.data());
      double phiPoint = 0.0;
      for (int v = 0; v < N; ++v) {
        phiPoint += lambda[v] * c.phi[v];
        if (v != i && v != j) {
          EXPECT_NEAR(lambda[v], 0.0, 1e-12) << "point " << k;
        }
      }
      EXPECT_NEAR(phiPoint, 0.0, 1e-12) << "point " << k;
    }
    // The row with a NaN is reported as cut yet has no points, so both conditions are needed
    // before decoupe.
    if (!c.coupe || p.nb == 0) continue;

    Sorties o;
    inter.decoupe(*s, c.phi.data(), p.nb, p.x, p.aretes, o.nbNeg, o.xNeg, o.nbPos, o.xPos, o.tNeg, o.tPos);
    EXPECT_EQ(o.nbNeg, c.nbNeg);
    EXPECT_EQ(o.nbPos, c.nbPos);
    if (c.nbNeg == -7) {
      // Nothing produced: the outputs stay as the caller set them.
      EXPECT_EQ(o.xNeg, nullptr);
      EXPECT_EQ(o.tPos, nullptr);
      continue;
    }
    double mesures[2] = {0.0, 0.0};
    for (int cote = 0; cote < 2; ++cote) {
      const int nb = cote == 0 ? o.nbNeg : o.nbPos;
      const double* x = cote == 0 ? o.xNeg : o.xPos;
      const int* t = cote == 0 ? o.tNeg : o.tPos;
      if (nb == 0) {
        EXPECT_EQ(x, nullptr);
        EXPECT_EQ(t, nullptr);
        continue;
      }
      for (int b = 0; b < nb; ++b) {
        const double* xs = x + b * N * d;
        const int* ts = t + b * N;
        double phiCentre = 0.0;
        for (int v = 0; v < N; ++v) {
          // Coordinates are those the tag names.
          const double* attendu = ts[v] < 10 ? s->donneNoeud(ts[v]) : p.x + (ts[v] - 10) * d;
          ASSERT_TRUE(ts[v] < N || (ts[v] >= 10 && ts[v] < 10 + p.nb)) << "tag " << ts[v];
          for (int k = 0; k < d; ++k) EXPECT_EQ(xs[v * d + k], attendu[k]) << "piece " << b << " vertex " << v;
          // Points lie on the level and add 0, so the sum is phi at the centroid of the piece.
          // With phi = {-1, 1, 1} and tags 10, 11, 0 it gives -1/3.
          phiCentre += (ts[v] < 10 ? c.phi[ts[v]] : 0.0) / N;
        }
        // Each piece lies on its own side of the level.
        if (cote == 0) {
          EXPECT_LT(phiCentre, 0.0) << "negative piece " << b;
        } else {
          EXPECT_GT(phiCentre, 0.0) << "positive piece " << b;
        }
        const double m = inter.mesureInterface(xs);
        // A flat piece would leave the sums below unchanged, so it has to be caught here.
        EXPECT_GT(m, 1e-6 * volume) << "piece " << b;
        mesures[cote] += m;
      }
    }
    // The total reveals gaps or overlaps; the negative share then shows that the cut is in the
    // right place.
    EXPECT_NEAR(mesures[0] + mesures[1], volume, 1e-12);
    const double fraction = c.fraction < 0 ? fractionNegative(c.phi) : c.fraction;
    EXPECT_NEAR(mesures[0], fraction * volume, 1e-12);
  }
}

TEST(Intersection, ReferenceTriangleTagsAndInterface)
{
  std::unique_ptr<Simplex> s = element(2, {0, 0, 1, 0, 0, 1});
  Intersection inter(2, 3);
  const double phi[] = {-1, 1, 1};
  Points p;
  inter.pointsIntersection(*s, phi, p.nb, p.x, p.aretes);
  ASSERT_EQ(p.nb, 2);
  EXPECT_EQ(std::vector<double>(p.x, p.x + 4), (std::vector<double>{0.5, 0, 0, 0.5}));
  EXPECT_EQ(std::vector<int>(p.aretes, p.aretes + 4), (std::vector<int>{0, 1, 0, 2}));
  EXPECT_DOUBLE_EQ(inter.longueurSegment(p.x, p.x + 2), std::sqrt(0.5));
  Sorties o;
  o.nbNeg = o.nbPos = 0;
  inter.decoupe(*s, phi, p.nb, p.x, p.aretes, o.nbNeg, o.xNeg, o.nbPos, o.xPos, o.tNeg, o.tPos);
  ASSERT_EQ(o.nbNeg, 1);
  ASSERT_EQ(o.nbPos, 2);
  EXPECT_EQ(std::vector<int>(o.tNeg, o.tNeg + 3), (std::vector<int>{10, 11, 0}));
  // The quadrilateral 10, 1, 2, 11 is split along the diagonal from point 0 to vertex 2.
  EXPECT_EQ(std::vector<int>(o.tPos, o.tPos + 6), (std::vector<int>{10, 1, 2, 10, 2, 11}));
  // Half of 0.5 * 0.5, a quarter of the element's area 0.5.
  EXPECT_DOUBLE_EQ(inter.mesureInterface(o.xNeg), 0.125);

  // One vertex on the level: the vertex is the first point.
  const double phi2[] = {0, -1, 1};
  Points q;
  inter.pointsIntersection(*s, phi2, q.nb, q.x, q.aretes);
  ASSERT_EQ(q.nb, 2);
  EXPECT_EQ(std::vector<int>(q.aretes, q.aretes + 4), (std::vector<int>{0, 0, 1, 2}));
  Sorties o2;
  inter.decoupe(*s, phi2, q.nb, q.x, q.aretes, o2.nbNeg, o2.xNeg, o2.nbPos, o2.xPos, o2.tNeg, o2.tPos);
  ASSERT_EQ(o2.nbNeg, 1);
  ASSERT_EQ(o2.nbPos, 1);
  // A vertex on the level keeps its own tag 0 instead of 10, while the crossing on edge (1, 2)
  // stays 11 because it is the second point. This list runs clockwise and the positive one
  // counterclockwise, so pieces do not all keep the element's orientation.
  EXPECT_EQ(std::vector<int>(o2.tNeg, o2.tNeg + 3), (std::vector<int>{1, 0, 11}));
  EXPECT_EQ(std::vector<int>(o2.tPos, o2.tPos + 3), (std::vector<int>{2, 0, 11}));
}

TEST(Intersection, ReferenceTetrahedronPrismAndMirror)
{
  std::unique_ptr<Simplex> s = element(3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  Intersection inter(3, 4);
  const double phi[] = {-1, 1, 1, 1};
  Points p;
  inter.pointsIntersection(*s, phi, p.nb, p.x, p.aretes);
  ASSERT_EQ(p.nb, 3);
  Sorties o;
  inter.decoupe(*s, phi, p.nb, p.x, p.aretes, o.nbNeg, o.xNeg, o.nbPos, o.xPos, o.tNeg, o.tPos);
  ASSERT_EQ(o.nbNeg, 1);
  ASSERT_EQ(o.nbPos, 3);
  EXPECT_EQ(std::vector<int>(o.tNeg, o.tNeg + 4), (std::vector<int>{10, 11, 12, 0}));
  // The prism (1, 2, 3 | X0, X1, X2) in its three tetrahedra.
  EXPECT_EQ(std::vector<int>(o.tPos, o.tPos + 12), (std::vector<int>{10, 2, 1, 3, 10, 11, 2, 3, 10, 12, 11, 3}));
  // Interface: the triangle of the three points, area sqrt(3)/8; its normal.
  EXPECT_NEAR(inter.aireTriangle(p.x, p.x + 3, p.x + 6), std::sqrt(3.0) / 8, 1e-15);
  // The expected 1/6 is the volume of the tetrahedron, not the area 1/2 of its first three nodes.
  EXPECT_NEAR(inter.aireEtNormale(s->donneNoeud(0), s->donneNoeud(1), s->donneNoeud(2), s->donneNoeud(3)),
              1.0 / 6.0, 1e-15);
  // Unit normal of the plane of the first three nodes, z = 0, pointing towards the fourth.
  EXPECT_EQ(std::vector<double>(inter.donneNormale(), inter.donneNormale() + 3), (std::vector<double>{0, 0, 1}));

  // One vertex on the level: the tags of the mirrored values are the same
  // lists with the sides exchanged.
  const double phiA[] = {0, -1, 1, 1}, phiB[] = {0, 1, -1, -1};
  Points a, b;
  inter.pointsIntersection(*s, phiA, a.nb, a.x, a.aretes);
  inter.pointsIntersection(*s, phiB, b.nb, b.x, b.aretes);
  ASSERT_EQ(a.nb, 3);
  ASSERT_EQ(b.nb, 3);
  Sorties oa, ob;
  inter.decoupe(*s, phiA, a.nb, a.x, a.aretes, oa.nbNeg, oa.xNeg, oa.nbPos, oa.xPos, oa.tNeg, oa.tPos);
  inter.decoupe(*s, phiB, b.nb, b.x, b.aretes, ob.nbNeg, ob.xNeg, ob.nbPos, ob.xPos, ob.tNeg, ob.tPos);
  ASSERT_EQ(oa.nbNeg, 1);
  // Vertices 2 and 3 with the two crossings form the base of a pyramid whose apex is vertex 0,
  // hence two tetrahedra against one on the other side.
  ASSERT_EQ(oa.nbPos, 2);
  ASSERT_EQ(ob.nbPos, 1);
  ASSERT_EQ(ob.nbNeg, 2);
  EXPECT_EQ(std::vector<int>(oa.tNeg, oa.tNeg + 4), (std::vector<int>{0, 11, 12, 1}));
  EXPECT_EQ(std::vector<int>(oa.tNeg, oa.tNeg + 4), std::vector<int>(ob.tPos, ob.tPos + 4));
  EXPECT_EQ(std::vector<int>(oa.tPos, oa.tPos + 8), std::vector<int>(ob.tNeg, ob.tNeg + 8));
}

TEST(Intersection, ValuesAtThePoints)
{
  Intersection inter(3, 4);
  // Vertex 0 on the level, crossings on edges (1, 2) and (1, 3).
  const double phi[] = {0, -1, 3, 1};
  const double f[] = {10, 20, 60, 40};
  double v[3];
  // Results follow the order of the points. On edge (1, 2) phi goes from -1 to 3, so the zero is
  // at 1/4 of the way and f is 30 there; on edge (1, 3) it is halfway, again 30.
  inter.interpoleValeurs(f, phi, v);
  EXPECT_DOUBLE_EQ(v[0], 10);
  EXPECT_DOUBLE_EQ(v[1], 20 + 0.25 * 40);
  EXPECT_DOUBLE_EQ(v[2], 20 + 0.5 * 20);
  struct Cas {
    int c;
    std::vector<double> attendu;
  };
  // The value of the chosen vertex is expected whole at the points whose edge contains it, and 0
  // elsewhere. Vertex 1 gives 1 at both crossings, where interpolation would give 0.75 and 0.5.
  const Cas cas[] = {{0, {1, 0, 0}}, {1, {0, 1, 1}}, {2, {0, 1, 0}}, {3, {0, 0, 1}}};
  for (const Cas& k : cas) {
    double unite[4] = {0, 0, 0, 0};
    unite[k.c] = 1;
    inter.valeursNoeud(unite, phi, v, k.c);
    EXPECT_EQ(std::vector<double>(v, v + 3), k.attendu) << "vertex " << k.c;
  }
}

} // namespace
