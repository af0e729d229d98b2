/*
 * Checks the integration rules on segments, triangles and tetrahedra, obtained from a factory by
 * dimension, degree and kind. Points are given in barycentric coordinates and weights sum to 1, so
 * a weighted sum is a mean value over the element. Kind 3 rules in dimensions 2 and 3 are
 * composite: they repeat the same weights on the d + 1 sub-simplices around the centroid. The
 * tests cover the registration listing, the lookup, exactness on monomials and on the bubble
 * function, and selected stored constants.
 */
#include "maillage/Combinatoire.h"
#include "maillage/IntegSimplex.h"

#include "commun/EnregistrementEssai.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using nuv::IntegSimplex;

// The factory takes degree and kind by address and returns null when no rule matches. The
// unique_ptr takes ownership, so callers need only test for null.
std::unique_ptr<IntegSimplex> regle(int dimension, int degre, int genre)
{
  return std::unique_ptr<IntegSimplex>(IntegSimplex::creeIntegSimplex(dimension, &degre, &genre));
}

std::string nomCas(int d, int k, int g)
{
  return "(dimension " + std::to_string(d) + ", degree " + std::to_string(k) + ", kind " + std::to_string(g) + ")";
}

TEST(IntegSimplex, RegistrationListing)
{
  // The first 17 numbers must follow the heading without a gap, since they are searched for as one
  // block. The newline after each number keeps 1 from matching 17.
  std::string attendu = "Simplex 5\n";
  for (int n = 1; n <= 17; ++n) attendu += "IntegSimplex :" + std::to_string(n) + "\n";
  EXPECT_NE(listingEnregistrement.find(attendu), std::string::npos) << listingEnregistrement.substr(0, 400);
  // The three one-dimensional rules come later, still numbered on.
  std::size_t position = listingEnregistrement.find(attendu) + attendu.size();
  for (int n = 18; n <= 20; ++n) {
    // The search starts from the previous match, so 18, 19 and 20 must appear in that order,
    // though other output may stand between them.
    const std::size_t trouve = listingEnregistrement.find("IntegSimplex :" + std::to_string(n) + "\n", position);
    ASSERT_NE(trouve, std::string::npos) << n;
    position = trouve;
  }
  EXPECT_EQ(listingEnregistrement.find("IntegSimplex :21\n"), std::string::npos);
}

TEST(IntegSimplex, LookupByDimensionDegreeAndKind)
{
  using namespace nuv;
  struct Cas {
    int dimension, degre, genre;
    const std::type_info* classe;  // null: no rule
    int nbPoints;
  };
  // Degrees below 1 get the degree 1 rule in dimensions 1 and 2, and on the segment an even degree
  // moves up to the next odd rule, so 2 gives the rule of degree 3. Above the highest degree the
  // result is null.
  const Cas cas[] = {
      {2, 1, 1, &typeid(IntegSimplex2DP1), 1},       {2, 0, 1, &typeid(IntegSimplex2DP1), 1},
      {2, -3, 1, &typeid(IntegSimplex2DP1), 1},      {2, 2, 1, &typeid(IntegSimplex2DP2), 3},
      {2, 3, 1, &typeid(IntegSimplex2DP3), 4},       {2, 4, 1, &typeid(IntegSimplex2DP4), 6},
      {2, 5, 1, nullptr, 0},                         {2, 1, 3, &typeid(IntegSimplex2DBulleP1), 1},
      {2, 0, 3, &typeid(IntegSimplex2DBulleP1), 1},  {2, 2, 3, &typeid(IntegSimplex2DBulleP2), 3},
      {2, 3, 3, &typeid(IntegSimplex2DBulleP3), 4},  {2, 5, 3, nullptr, 0},
      {3, 1, 1, &typeid(IntegSimplex3DP1), 1},       {3, 2, 1, &typeid(IntegSimplex3DP2), 4},
      {3, 3, 1, &typeid(IntegSimplex3DP3), 5},       {3, 4, 1, nullptr, 0},
      {3, 0, 3, &typeid(IntegSimplex3DBulleP1), 1},  {3, 2, 3, &typeid(IntegSimplex3DBulleP2), 4},
      {3, 3, 3, &typeid(IntegSimplex3DBulleP3), 5},  {3, 4, 3, nullptr, 0},
      {0, 0, 3, &typeid(IntegSimplex3D3dP0), 4},     {0, 1, 3, &typeid(IntegSimplex3D3dP1), 4},
      {0, 2, 3, &typeid(IntegSimplex3D3dP2), 12},    {0, 3, 3, nullptr, 0},
      {0, 1, 1, nullptr, 0},                         {1, 0, 1, &typeid(IntegSimplex1DP1), 1},
      {1, 1, 1, &typeid(IntegSimplex1DP1), 1},       {1, 2, 1, &typeid(IntegSimplex1DP3), 2},
      {1, 3, 1, &typeid(IntegSimplex1DP3), 2},       {1, 4, 1, &typeid(IntegSimplex1DP5), 3},
      {1, 5, 1, &typeid(IntegSimplex1DP5), 3},       {1, 6, 1, nullptr, 0},
      {1, 1, 3, nullptr, 0},                         {2, 2, 2, nullptr, 0},
      {4, 1, 1, nullptr, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(nomCas(c.dimension, c.degre, c.genre));
    std::unique_ptr<IntegSimplex> r = regle(c.dimension, c.degre, c.genre);
    if (c.classe == nullptr) {
      EXPECT_EQ(r, nullptr);
      continue;
    }
    ASSERT_NE(r, nullptr);
    // typeid on the dereferenced pointer gives the class of the actual object, which tells apart
    // rules that have the same number of points.
    EXPECT_EQ(typeid(*r), *c.classe);
    EXPECT_EQ(r->donneNbPoints(), c.nbPoints);
  }
}

TEST(IntegSimplexDeathTest, CompositeDegreeFourOnTheTriangleEndsTheJob)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // This one combination neither returns a rule nor null: it ends the process with status 1. It
  // therefore runs in a child process, with stdout redirected because the message is matched on
  // stderr.
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        regle(2, 4, 3);
      },
      testing::ExitedWithCode(1), "IntegSimplex2DBulleP4  A FAIRE ");
}

// Mean value of x_1^a_1 ... x_d^a_d over the reference d-simplex:
// d! a_1! ... a_d! / (|a| + d)!.
double moyenneExacte(const std::vector<int>& a)
{
  // For x squared on the triangle, a = {2, 0} gives 2! * 2! * 0! / 4! = 4 / 24 = 1/6. The product
  // is a double, so the division is not an integer one.
  int total = 0;
  double produit = 1.0;
  for (int e : a) {
    total += e;
    produit *= factorielle(e);
  }
  const int d = static_cast<int>(a.size());
  return factorielle(d) * produit / factorielle(total + d);
}

// Every exponent vector of d entries with total at most k.
void exposants(int d, int k, std::vector<int>& courant, const std::function<void(const std::vector<int>&)>& visite)
{
  if (static_cast<int>(courant.size()) == d) {
    visite(courant);
    return;
  }
  // Passes down what remains of the total. For d = 2 and k = 1 the vectors visited are {0, 0}, {0,
  // 1} and {1, 0}.
  for (int e = 0; e <= k; ++e) {
    courant.push_back(e);
    exposants(d, k - e, courant, visite);
    // Restores the vector before the next exponent, so the caller gets it back as it was. It must
    // be empty on the first call, because its length measures the depth.
    courant.pop_back();
  }
}

// Every rule that integrates (all but the 3D3d ones), with the number of
// groups and the tolerance its stored constants allow.
TEST(IntegSimplex, EveryRuleIntegratesMonomialsUpToItsDegree)
{
  struct Cas {
    // 1 for a plain rule and d + 1 for a composite one, which has a group of points on each
    // sub-simplex.
    int dimension, degre, genre, nbGroupes;
    double tolerance;
  };
  const Cas cas[] = {
      {1, 1, 1, 1, 1e-15}, {1, 3, 1, 1, 1e-15}, {1, 5, 1, 1, 1e-15},
      {2, 1, 1, 1, 1e-15}, {2, 2, 1, 1, 1e-15}, {2, 3, 1, 1, 1e-15},
      // Constants with 15 decimals.
      {2, 4, 1, 1, 1e-14},
      {2, 1, 3, 3, 1e-15}, {2, 2, 3, 3, 1e-15}, {2, 3, 3, 3, 1e-15},
      {3, 1, 1, 1, 1e-15},
      // Constants rounded to seven decimals.
      {3, 2, 1, 1, 1e-7},
      {3, 3, 1, 1, 1e-15},
      {3, 1, 3, 4, 1e-15},
      // Constants with ten decimals.
      {3, 2, 3, 4, 1e-9},
      {3, 3, 3, 4, 1e-15},
  };
  for (const Cas& c : cas) {
    const std::string nom = nomCas(c.dimension, c.degre, c.genre);
    SCOPED_TRACE(nom);
    std::unique_ptr<IntegSimplex> r = regle(c.dimension, c.degre, c.genre);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->donneDimension(), c.dimension);
    EXPECT_EQ(r->donneDegre(), c.degre);
    // Number of points in one group, not in the whole composite rule, which has n * nbGroupes of
    // them.
    const int n = r->donneNbPoints();
    const int d = c.dimension;
    double sommePoids = 0.0;
    for (int j = 0; j < n; ++j) sommePoids += r->donnePoids(j);
    EXPECT_NEAR(sommePoids, 1.0, 1e-14);
    for (int s = 0; s < c.nbGroupes; ++s)
      for (int j = 0; j < n; ++j) {
        const double* p = r->donnePointSousSimplexe(s, j);
        // The groups are stored one after another: in a rule of 4 points, point 1 of group 2 is
        // point 2 * 4 + 1 = 9.
        EXPECT_EQ(p, r->donnePoint(s * n + j));
        double somme = 0.0;
        // A point has d + 1 barycentric coordinates, hence the bound k <= d.
        for (int k = 0; k <= d; ++k) somme += p[k];
        EXPECT_NEAR(somme, 1.0, c.tolerance) << "point " << j << " of group " << s;
      }
    // Each sub-simplex holds 1 / (d + 1) of the measure.
    std::vector<int> courant;
    exposants(d, c.degre, courant, [&](const std::vector<int>& a) {
      double integrale = 0.0;
      for (int s = 0; s < c.nbGroupes; ++s)
        for (int j = 0; j < n; ++j) {
          const double* p = r->donnePointSousSimplexe(s, j);
          double f = 1.0;
          // Coordinate 0 is skipped: x_1 to x_d are the barycentric coordinates 1 to d, and the
          // first one is 1 minus their sum.
          for (int k = 0; k < d; ++k) f *= std::pow(p[k + 1], a[k]);
          integrale += r->donnePoids(j) * f;
        }
      // The weights sum to 1 within each group, so the total over the groups is divided by their
      // number.
      integrale /= c.nbGroupes;
      std::string monome;
      for (int e : a) monome += std::to_string(e) + " ";
      EXPECT_NEAR(integrale, moyenneExacte(a), c.tolerance) << "exponents " << monome;
    });
  }
}

// The composite rules split the element so that the piecewise-linear bubble
// of the mini element is integrated exactly.
TEST(IntegSimplex, CompositeRulesIntegrateTheBubble)
{
  struct Cas {
    int dimension, degre;
  };
  const Cas cas[] = {{2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(nomCas(c.dimension, c.degre, 3));
    std::unique_ptr<IntegSimplex> r = regle(c.dimension, c.degre, 3);
    const int d = c.dimension, n = r->donneNbPoints();
    // The bubble is 1 at the centroid and 0 on the boundary, linear on each
    // sub-simplex: on sub-simplex s it equals (d + 1) lambda_s. Its mean is
    // 1 / (d + 1).
    double integrale = 0.0;
    // For the one-point rule on the triangle, lambda_s at the centre of sub-triangle s is (1/3) /
    // 3 = 1/9. Times 3 this gives 1/3 per group, and the average over the three groups is the
    // expected 1/3.
    for (int s = 0; s <= d; ++s)
      for (int j = 0; j < n; ++j) integrale += r->donnePoids(j) * (d + 1) * r->donnePointSousSimplexe(s, j)[s];
    integrale /= d + 1;
    // The looser tolerance goes to the degree 2 rule on the tetrahedron, whose constants have ten
    // decimals.
    EXPECT_NEAR(integrale, 1.0 / (d + 1), c.degre == 2 && d == 3 ? 1e-9 : 1e-15);
  }
}

TEST(IntegSimplex, StoredPointsAndWeights)
{
  std::unique_ptr<IntegSimplex> r = regle(3, 3, 3);
  // First point of sub-tetrahedron 2, its centre: the centroid replaces vertex 2, so that
  // coordinate is (1/4) / 4 = 1/16 and the others are (1 + 1/4) / 4 = 5/16.
  const double* p = r->donnePointSousSimplexe(2, 0);
  EXPECT_EQ(p[0], 5.0 / 16);
  EXPECT_EQ(p[1], 5.0 / 16);
  EXPECT_EQ(p[2], 1.0 / 16);
  EXPECT_EQ(p[3], 5.0 / 16);
  // The weight at the centre is negative, and the sum is still 1: -0.8 + 4 * 0.45.
  EXPECT_EQ(r->donnePoids(0), -0.8);
  EXPECT_EQ(r->donnePoids(4), 0.45);

  std::unique_ptr<IntegSimplex> un = regle(1, 0, 1);
  EXPECT_EQ(un->donnePoint(0)[0], 0.5);
  EXPECT_EQ(un->donnePoint(0)[1], 0.5);
  EXPECT_EQ(un->donnePoids(0), 1.0);

  std::unique_ptr<IntegSimplex> deux = regle(1, 3, 1);
  EXPECT_EQ(deux->donnePoint(0)[0], 0.7886751345948129);
  EXPECT_EQ(deux->donnePoint(0)[1], 0.21132486540518713);
  EXPECT_EQ(deux->donnePoint(1)[0], 0.21132486540518713);
  EXPECT_EQ(deux->donnePoids(1), 0.5);

  std::unique_ptr<IntegSimplex> trois = regle(1, 5, 1);
  EXPECT_EQ(trois->donnePoint(0)[0], 0.8872983346207417);
  EXPECT_EQ(trois->donnePoint(0)[1], 0.1127016653792583);
  // The middle point is stored last, after the two outer ones, so points are not in order along
  // the segment.
  EXPECT_EQ(trois->donnePoint(2)[0], 0.5);
  EXPECT_EQ(trois->donnePoint(2)[1], 0.5);
  EXPECT_EQ(trois->donnePoids(0), 0.2777777777777778);
  EXPECT_EQ(trois->donnePoids(2), 0.4444444444444444);

  std::unique_ptr<IntegSimplex> p3 = regle(2, 3, 1);
  EXPECT_EQ(p3->donnePoids(0), -0.5625);
  EXPECT_EQ(p3->donnePoint(1)[0], 0.6);
  std::unique_ptr<IntegSimplex> p4 = regle(2, 4, 1);
  EXPECT_EQ(p4->donnePoint(0)[0], 0.816847572980459);
  EXPECT_EQ(p4->donnePoint(5)[2], 0.10810301816807);
  EXPECT_EQ(p4->donnePoids(3), 0.223381589678011);
}

TEST(IntegSimplex, RulesReachedOnlyWithDimensionZero)
{
  // These rules have four coordinates of 0.33333333 and weights of 1.0, so neither sums to 1, and
  // only the stored values are compared.
  for (int degre = 0; degre <= 1; ++degre) {
    SCOPED_TRACE(degre);
    std::unique_ptr<IntegSimplex> r = regle(0, degre, 3);
    EXPECT_EQ(r->donneDegre(), degre);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(r->donnePoids(i), 1.0);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(r->donnePoint(i)[k], 0.33333333);
    }
  }
  std::unique_ptr<IntegSimplex> r = regle(0, 2, 3);
  EXPECT_EQ(r->donneDegre(), 2);
  const double attendu[36] = {0.5, 0.5, 0, 0, 0.5, 0.5, 0.5, 0, 0.5, 0, 0.5, 0.5, 0, 0, 0.5, 0, 0.5, 0,
                              0.5, 0, 0.5, 0, 0, 0.5, 0.5, 0, 0,   0.5, 0.5, 0, 0, 0.5, 0, 0.5, 0, 0};
  // Reads on through the points from the first address, which relies on contiguous storage. The 36
  // values are twelve triples, and the remaining 12 make up twelve times four.
  const double* points = r->donnePoint(0);
  for (int k = 0; k < 36; ++k) EXPECT_EQ(points[k], attendu[k]) << k;
  // The values after the twelve triples are set (to 0), never left unset.
  for (int k = 36; k < 48; ++k) EXPECT_EQ(points[k], 0.0) << k;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(r->donnePoids(i), 0.33333333);
}

TEST(Combinatoire, BinomialAndFactorial)
{
  struct Cas {
    int n, k, binomial;
  };
  // When k exceeds n, as in (2, 5), the expected value is 1 and not the mathematical 0.
  const Cas cas[] = {{4, 2, 6}, {5, 3, 10}, {3, 3, 1}, {2, 5, 1}, {4, 3, 4}, {3, 2, 3}, {2, 1, 2}, {6, 0, 1}};
  for (const Cas& c : cas) EXPECT_EQ(coefBinomial(c.n, c.k), c.binomial) << c.n << " " << c.k;
  const int factorielles[] = {1, 1, 2, 6, 24, 120, 720};
  for (int n = 0; n <= 6; ++n) EXPECT_EQ(factorielle(n), factorielles[n]) << n;
  // A negative argument gives 1, the same as 0.
  EXPECT_EQ(factorielle(-2), 1);
}

}  // namespace
