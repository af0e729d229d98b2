/*
 * Holds tables of quadrature points and weights on segments, triangles and tetrahedra, and picks
 * one by dimension, degree and kind. Each enregistre function builds one static prototype, whose
 * base constructor puts it in a shared table. creeIntegSimplex walks that table and asks the
 * prototypes, through creeSiCode, for a new filled rule; the first to accept wins, so registration
 * must come before any request. Apart from the 3D3d rules, points are full sets of barycentric
 * coordinates, and rules with several groups carry one set of points per sub-simplex around the
 * element's centre.
 */
#include "maillage/IntegSimplex.h"

#include "utilitaires/Registres.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Drapeaux.h"

#include <cmath>
#include <cstdio>

namespace nuv {

namespace {

// Rules in registration order (room 10, grown by 10).
TableauPrototypes<IntegSimplex>& prototypesIntegSimplex()
{
  // Built on first use, so the table exists before the first prototype adds itself, whichever
  // enregistre function runs first.
  static TableauPrototypes<IntegSimplex> tableau(10);
  return tableau;
}

}  // namespace

// Prototype constructor: it sets no points or weights, since a prototype only answers requests.
// Just the address is stored here, because the derived part is not built yet and a virtual call
// would not reach its creeSiCode.
IntegSimplex::IntegSimplex(Exemplaire)
{
  TableauPrototypes<IntegSimplex>& tableau = prototypesIntegSimplex();
  tableau.ajoute(this);
  if (modeVerbeux) std::printf("IntegSimplex :%d\n", tableau.nombre());
}

// Points run group by group, then point by point, with dimension + 1 coordinates each: coordinate
// c of point p in group g is at (g * nbPoints + p) * (dimension + 1) + c. In
// IntegSimplex2DBulleP2, g = 1, p = 2, c = 1 gives (3 + 2) * 3 + 1 = 16, the 0.0 of the point
// (0.5, 0.0, 0.5).
IntegSimplex::IntegSimplex(int dimension, int degre, int nbPoints, int nbGroupes,
                           std::initializer_list<double> lesPoints, std::initializer_list<double> lesPoids)
    : dimension(dimension), degre(degre), nbPoints(nbPoints), points(lesPoints), poids(lesPoids)
{
  // Room for every group's points; values not listed stay 0.
  points.resize(static_cast<std::size_t>(nbGroupes) * nbPoints * (dimension + 1), 0.0);
  // One weight per point of a single group: all groups share the same weights.
  poids.resize(nbPoints, 0.0);
}

// Returns a new rule that the caller must delete, or null when no registered prototype accepts. If
// two prototypes accept the same request, the one registered earlier answers. Both pointers are
// dereferenced by the prototypes and must not be null.
IntegSimplex* IntegSimplex::creeIntegSimplex(int dimension, const int* degre, const int* genre)
{
  for (IntegSimplex* prototype : prototypesIntegSimplex()) {
    IntegSimplex* regle = prototype->creeSiCode(dimension, degre, genre);
    if (regle != nullptr) return regle;
  }
  return nullptr;
}

// The code reads as three digits: kind, dimension, degree. A last digit of 1 also takes degree 0
// and below, and the segment codes 113 and 115 also take the even degree just under their own;
// other codes need the exact degree. So dimension 1, kind 1, degree 2 is refused by 111, whose
// limit is 2, and accepted by 113.
bool IntegSimplex::accepteStandard(int code, int dimension, int degre, int genre)
{
  if (dimension + 10 * genre != code / 10) return false;
  const int dernier = code % 10;
  if (dernier == 1) return degre < 2;
  if (code == 113) return degre > 1 && degre < 4;
  if (code == 115) return degre > 3 && degre < 6;
  return degre == dernier;
}

// Same digits as accepteStandard but with no range of degrees, so degrees 0 and 1 select different
// rules.
bool IntegSimplex::accepte3D3d(int code, int dimension, int degre, int genre)
{
  return 100 * genre + 10 * dimension + degre == code;
}

namespace {

const double tiers = 1.0 / 3.0;
const double sixieme = 1.0 / 6.0;

}  // namespace

// ---------------------------------------------------------------- triangle

IntegSimplex2DP1::IntegSimplex2DP1() : IntegSimplex(2, 1, 1, 1, {tiers, tiers, tiers}, {1.0}) {}

// The three edge midpoints with equal weights, which integrate polynomials of degree 2 exactly.
IntegSimplex2DP2::IntegSimplex2DP2()
    : IntegSimplex(2, 2, 3, 1, {0.0, 0.5, 0.5, 0.5, 0.0, 0.5, 0.5, 0.5, 0.0}, {tiers, tiers, tiers})
{
}

// The centroid has a negative weight: -0.5625 is -27/48, and with three times 25/48 the sum is 1.
// A sum of positive values can therefore lose digits by cancellation.
IntegSimplex2DP3::IntegSimplex2DP3()
    : IntegSimplex(2, 3, 4, 1, {tiers, tiers, tiers, 0.6, 0.2, 0.2, 0.2, 0.6, 0.2, 0.2, 0.2, 0.6},
                   {-0.5625, 25.0 / 48.0, 25.0 / 48.0, 25.0 / 48.0})
{
}

namespace {
// Two orbits of three points: (a, b, b) and (c, e, e) with their rotations, each triple adding up
// to 1 within rounding. w1P4 goes with the first orbit, w2P4 with the second, and three of each
// add up to 1.
const double a2P4 = 0.816847572980459, b2P4 = 0.091576213509771;
const double c2P4 = 0.10810301816807, e2P4 = 0.445948490915965;
const double w1P4 = 0.109951743655322, w2P4 = 0.223381589678011;
}  // namespace

IntegSimplex2DP4::IntegSimplex2DP4()
    : IntegSimplex(2, 4, 6, 1,
                   {a2P4, b2P4, b2P4, b2P4, a2P4, b2P4, b2P4, b2P4, a2P4,
                    c2P4, e2P4, e2P4, e2P4, c2P4, e2P4, e2P4, e2P4, c2P4},
                   {w1P4, w1P4, w1P4, w2P4, w2P4, w2P4})
{
}

namespace {
// Centroid of the sub-triangle made of the centre and two vertices: the vertex left out gets (1/3)
// / 3 = 1/9, the two others (1 + 1/3) / 3 = 4/9. Group k is the sub-triangle without vertex k, so
// its small coordinate is at position k.
const double u9 = 1.0 / 9.0, q9 = 4.0 / 9.0;
}  // namespace

IntegSimplex2DBulleP1::IntegSimplex2DBulleP1()
    : IntegSimplex(2, 1, 1, 3, {u9, q9, q9, q9, u9, q9, q9, q9, u9}, {1.0})
{
}

// The edge midpoints of each sub-triangle. An edge from the centre to a vertex has its midpoint at
// (1/3 + 1) / 2 = 2/3 for that vertex and 1/6 for the two others. The order of the points differs
// from group to group.
IntegSimplex2DBulleP2::IntegSimplex2DBulleP2()
    : IntegSimplex(2, 2, 3, 3,
                   {0.0, 0.5, 0.5, sixieme, sixieme, 2.0 / 3.0, sixieme, 2.0 / 3.0, sixieme,
                    2.0 / 3.0, sixieme, sixieme, sixieme, sixieme, 2.0 / 3.0, 0.5, 0.0, 0.5,
                    0.5, 0.5, 0.0, sixieme, 2.0 / 3.0, sixieme, 2.0 / 3.0, sixieme, sixieme},
                   {tiers, tiers, tiers})
{
}

namespace {
// Images of the points (0.6, 0.2, 0.2) in a sub-triangle. With 0.6 on a vertex, that vertex gets
// 0.6 + 0.2 / 3 = 2/3, the other kept vertex 4/15 and the one left out 1/15; with 0.6 on the
// centre, the result is (0.2, 0.4, 0.4).
const double u15 = 1.0 / 15.0, q15 = 4.0 / 15.0, d3 = 2.0 / 3.0, u5 = 0.2, d5 = 0.4;
}  // namespace

IntegSimplex2DBulleP3::IntegSimplex2DBulleP3()
    : IntegSimplex(2, 3, 4, 3,
                   {u9, q9, q9, u15, d3, q15, u15, q15, d3, u5, d5, d5,
                    q9, u9, q9, d3, u15, q15, d5, u5, d5, q15, u15, d3,
                    q9, q9, u9, d3, q15, u15, q15, d3, u15, d5, d5, u5},
                   {-0.5625, 25.0 / 48.0, 25.0 / 48.0, 25.0 / 48.0})
{
}

IntegSimplex2DBulleP4::IntegSimplex2DBulleP4() { ErreurFatale("IntegSimplex2DBulleP4  A FAIRE "); }

// ------------------------------------------------------------- tetrahedron

IntegSimplex3DP1::IntegSimplex3DP1() : IntegSimplex(3, 1, 1, 1, {0.25, 0.25, 0.25, 0.25}, {1.0}) {}

namespace {
// One large coordinate and three small ones: alpha3P2 + 3 * beta3P2 = 1, to the seven decimals
// given.
const double alpha3P2 = 0.5854102, beta3P2 = 0.1381966;
}  // namespace

IntegSimplex3DP2::IntegSimplex3DP2()
    : IntegSimplex(3, 2, 4, 1,
                   {alpha3P2, beta3P2, beta3P2, beta3P2, beta3P2, alpha3P2, beta3P2, beta3P2,
                    beta3P2, beta3P2, alpha3P2, beta3P2, beta3P2, beta3P2, beta3P2, alpha3P2},
                   {0.25, 0.25, 0.25, 0.25})
{
}

// The centroid's weight is negative here too: -0.8 + 4 * 0.45 = 1.
IntegSimplex3DP3::IntegSimplex3DP3()
    : IntegSimplex(3, 3, 5, 1,
                   {0.25, 0.25, 0.25, 0.25, 0.5, sixieme, sixieme, sixieme, sixieme, 0.5, sixieme, sixieme,
                    sixieme, sixieme, 0.5, sixieme, sixieme, sixieme, sixieme, 0.5},
                   {-0.8, 0.45, 0.45, 0.45, 0.45})
{
}

namespace {
const double t8 = 0.33333333;
}  // namespace

// The four weights add up to 4, not to 1 as in the volume rules, so a caller cannot scale both
// kinds of sum alike.
IntegSimplex3D3dP0::IntegSimplex3D3dP0()
    : IntegSimplex(3, 0, 4, 1, {t8, t8, t8, t8, t8, t8, t8, t8, t8, t8, t8, t8, t8, t8, t8, t8},
                   {1.0, 1.0, 1.0, 1.0})
{
}

IntegSimplex3D3dP1::IntegSimplex3D3dP1()
    : IntegSimplex(3, 1, 4, 1, {t8, t8, t8, t8, t8, t8, t8, t8, t8, t8, t8, t8, t8, t8, t8, t8},
                   {1.0, 1.0, 1.0, 1.0})
{
}

// Twelve triples (the fourth coordinate implicit): the edge midpoints of face
// 3, then of faces 0, 1 and 2. The 12 values after them stay 0.
IntegSimplex3D3dP2::IntegSimplex3D3dP2()
    : IntegSimplex(3, 2, 12, 1,
                   {0.5, 0.5, 0.0, 0.0, 0.5, 0.5, 0.5, 0.0, 0.5,
                    0.0, 0.5, 0.5, 0.0, 0.0, 0.5, 0.0, 0.5, 0.0,
                    0.5, 0.0, 0.5, 0.0, 0.0, 0.5, 0.5, 0.0, 0.0,
                    0.5, 0.5, 0.0, 0.0, 0.5, 0.0, 0.5, 0.0, 0.0},
                   {t8, t8, t8, t8, t8, t8, t8, t8, t8, t8, t8, t8})
{
}

namespace {
// Centroid of a sub-tetrahedron: (1/4) / 4 = 1/16 for the vertex left out, (1 + 1/4) / 4 = 5/16
// for the three kept.
const double u16 = 1.0 / 16.0, c16 = 5.0 / 16.0;
}  // namespace

IntegSimplex3DBulleP1::IntegSimplex3DBulleP1()
    : IntegSimplex(3, 1, 1, 4, {u16, c16, c16, c16, c16, u16, c16, c16, c16, c16, u16, c16, c16, c16, c16, u16},
                   {1.0})
{
}

namespace {
// The points of IntegSimplex3DP2 carried into a sub-tetrahedron. With alpha3P2 on the centre, the
// vertex left out gets A = alpha3P2 / 4 and the others B = beta3P2 + A. With alpha3P2 on a vertex,
// these become C = beta3P2 / 4, D = beta3P2 + C, and E = alpha3P2 + C for that vertex.
const double A = 0.1463525491, B = 0.2845491503, C = 0.0345491503, D = 0.1727457515, E = 0.6199593469;
}  // namespace

IntegSimplex3DBulleP2::IntegSimplex3DBulleP2()
    : IntegSimplex(3, 2, 4, 4,
                   {A, B, B, B, C, D, D, E, C, D, E, D, C, E, D, D,
                    E, C, D, D, D, C, D, E, D, C, E, D, B, A, B, B,
                    E, D, C, D, D, D, C, E, B, B, A, B, D, E, C, D,
                    E, D, D, C, B, B, B, A, D, D, E, C, D, E, D, C},
                   {0.25, 0.25, 0.25, 0.25})
{
}

namespace {
// The same mapping for the points (1/2, 1/6, 1/6, 1/6): 1/2 on the centre gives 1/8 and 1/6 + 1/8
// = 7/24; 1/2 on a vertex gives 1/24, 5/24 and 13/24.
const double h8 = 1.0 / 8.0, s24 = 7.0 / 24.0, u24 = 1.0 / 24.0, t24 = 13.0 / 24.0, c24 = 5.0 / 24.0;
}  // namespace

IntegSimplex3DBulleP3::IntegSimplex3DBulleP3()
    : IntegSimplex(3, 3, 5, 4,
                   {u16, c16, c16, c16, h8, s24, s24, s24, u24, c24, c24, t24, u24, t24, c24, c24, u24, c24, t24, c24,
                    c16, u16, c16, c16, t24, u24, c24, c24, c24, u24, c24, t24, c24, u24, t24, c24, s24, h8, s24, s24,
                    c16, c16, u16, c16, t24, c24, u24, c24, c24, c24, u24, t24, s24, s24, h8, s24, c24, t24, u24, c24,
                    c16, c16, c16, u16, t24, c24, c24, u24, s24, s24, s24, h8, c24, c24, t24, u24, c24, t24, c24, u24},
                   {-0.8, 0.45, 0.45, 0.45, 0.45})
{
}

// ----------------------------------------------------------------- segment

IntegSimplex1DP1::IntegSimplex1DP1() : IntegSimplex(1, 1, 1, 1, {0.5, 0.5}, {1.0}) {}

// The square roots are taken when the rule is built.
IntegSimplex1DP3::IntegSimplex1DP3() : IntegSimplex(1, 3, 2, 1, {}, {0.5, 0.5})
{
  // The two Gauss-Legendre nodes ±r of [-1, 1], moved to [0, 1]: a is about 0.7887 and b about
  // 0.2113, and a + b = 1.
  const double r = std::sqrt(1.0 / 3.0);
  const double a = 0.5 * (1.0 + r), b = 0.5 * (1.0 - r);
  points = {a, b, b, a};
}

IntegSimplex1DP5::IntegSimplex1DP5() : IntegSimplex(1, 5, 3, 1, {}, {5.0 / 18.0, 5.0 / 18.0, 4.0 / 9.0})
{
  // Three Gauss-Legendre nodes moved to [0, 1], about 0.8873, 0.1127 and 0.5. The midpoint comes
  // last because its weight, 4/9, is last in the list above.
  const double r = std::sqrt(0.6);
  const double c = 0.5 * (1.0 + r), e = 0.5 * (1.0 - r);
  points = {c, e, e, c, 0.5, 0.5};
}

// ------------------------------------------------------------ acceptance

IntegSimplex* IntegSimplex2DP1::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepteStandard(code, dimension, *degre, *genre) ? new IntegSimplex2DP1() : nullptr;
}

IntegSimplex* IntegSimplex2DP2::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepteStandard(code, dimension, *degre, *genre) ? new IntegSimplex2DP2() : nullptr;
}

IntegSimplex* IntegSimplex2DP3::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepteStandard(code, dimension, *degre, *genre) ? new IntegSimplex2DP3() : nullptr;
}

IntegSimplex* IntegSimplex2DP4::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepteStandard(code, dimension, *degre, *genre) ? new IntegSimplex2DP4() : nullptr;
}

IntegSimplex* IntegSimplex2DBulleP1::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepteStandard(code, dimension, *degre, *genre) ? new IntegSimplex2DBulleP1() : nullptr;
}

IntegSimplex* IntegSimplex2DBulleP2::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepteStandard(code, dimension, *degre, *genre) ? new IntegSimplex2DBulleP2() : nullptr;
}

IntegSimplex* IntegSimplex2DBulleP3::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepteStandard(code, dimension, *degre, *genre) ? new IntegSimplex2DBulleP3() : nullptr;
}

IntegSimplex* IntegSimplex2DBulleP4::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepteStandard(code, dimension, *degre, *genre) ? new IntegSimplex2DBulleP4() : nullptr;
}

IntegSimplex* IntegSimplex3DP1::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepteStandard(code, dimension, *degre, *genre) ? new IntegSimplex3DP1() : nullptr;
}

IntegSimplex* IntegSimplex3DP2::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepteStandard(code, dimension, *degre, *genre) ? new IntegSimplex3DP2() : nullptr;
}

IntegSimplex* IntegSimplex3DP3::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepteStandard(code, dimension, *degre, *genre) ? new IntegSimplex3DP3() : nullptr;
}

// The 3D3d rules go through the exact test, so a degree 0 request is not taken by the degree 1
// rule.
IntegSimplex* IntegSimplex3D3dP0::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepte3D3d(code, dimension, *degre, *genre) ? new IntegSimplex3D3dP0() : nullptr;
}

IntegSimplex* IntegSimplex3D3dP1::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepte3D3d(code, dimension, *degre, *genre) ? new IntegSimplex3D3dP1() : nullptr;
}

IntegSimplex* IntegSimplex3D3dP2::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepte3D3d(code, dimension, *degre, *genre) ? new IntegSimplex3D3dP2() : nullptr;
}

IntegSimplex* IntegSimplex3DBulleP1::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepteStandard(code, dimension, *degre, *genre) ? new IntegSimplex3DBulleP1() : nullptr;
}

IntegSimplex* IntegSimplex3DBulleP2::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepteStandard(code, dimension, *degre, *genre) ? new IntegSimplex3DBulleP2() : nullptr;
}

IntegSimplex* IntegSimplex3DBulleP3::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepteStandard(code, dimension, *degre, *genre) ? new IntegSimplex3DBulleP3() : nullptr;
}

IntegSimplex* IntegSimplex1DP1::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepteStandard(code, dimension, *degre, *genre) ? new IntegSimplex1DP1() : nullptr;
}

IntegSimplex* IntegSimplex1DP3::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepteStandard(code, dimension, *degre, *genre) ? new IntegSimplex1DP3() : nullptr;
}

IntegSimplex* IntegSimplex1DP5::creeSiCode(int dimension, const int* degre, const int* genre) const
{
  return accepteStandard(code, dimension, *degre, *genre) ? new IntegSimplex1DP5() : nullptr;
}


}  // namespace nuv

// One prototype per rule, built on the first call and kept for the process.
void enregistreIntegSimplex2DP1() { static nuv::IntegSimplex2DP1 prototype(exemplaire); }
// A repeated call adds nothing to the table, as the static is built once. The order of the first
// calls sets the order of the search in creeIntegSimplex.
void enregistreIntegSimplex2DP2() { static nuv::IntegSimplex2DP2 prototype(exemplaire); }
void enregistreIntegSimplex2DP3() { static nuv::IntegSimplex2DP3 prototype(exemplaire); }
void enregistreIntegSimplex2DP4() { static nuv::IntegSimplex2DP4 prototype(exemplaire); }
void enregistreIntegSimplex2DBulleP1() { static nuv::IntegSimplex2DBulleP1 prototype(exemplaire); }
void enregistreIntegSimplex2DBulleP2() { static nuv::IntegSimplex2DBulleP2 prototype(exemplaire); }
void enregistreIntegSimplex2DBulleP3() { static nuv::IntegSimplex2DBulleP3 prototype(exemplaire); }
void enregistreIntegSimplex2DBulleP4() { static nuv::IntegSimplex2DBulleP4 prototype(exemplaire); }
void enregistreIntegSimplex3DP1() { static nuv::IntegSimplex3DP1 prototype(exemplaire); }
void enregistreIntegSimplex3DP2() { static nuv::IntegSimplex3DP2 prototype(exemplaire); }
void enregistreIntegSimplex3DP3() { static nuv::IntegSimplex3DP3 prototype(exemplaire); }
void enregistreIntegSimplex3D3dP0() { static nuv::IntegSimplex3D3dP0 prototype(exemplaire); }
void enregistreIntegSimplex3D3dP1() { static nuv::IntegSimplex3D3dP1 prototype(exemplaire); }
void enregistreIntegSimplex3D3dP2() { static nuv::IntegSimplex3D3dP2 prototype(exemplaire); }
void enregistreIntegSimplex3DBulleP1() { static nuv::IntegSimplex3DBulleP1 prototype(exemplaire); }
void enregistreIntegSimplex3DBulleP2() { static nuv::IntegSimplex3DBulleP2 prototype(exemplaire); }
void enregistreIntegSimplex3DBulleP3() { static nuv::IntegSimplex3DBulleP3 prototype(exemplaire); }
void enregistreIntegSimplex1DP1() { static nuv::IntegSimplex1DP1 prototype(exemplaire); }
void enregistreIntegSimplex1DP3() { static nuv::IntegSimplex1DP3 prototype(exemplaire); }
void enregistreIntegSimplex1DP5() { static nuv::IntegSimplex1DP5 prototype(exemplaire); }
