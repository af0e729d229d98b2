/*
 * Gives movable solids their axis-aligned boxes, motions and point tests. Rotations of solids end
 * in tournerPoint: tourner hands centres to tournePointSolide and directions to
 * tourneVecteurSolide, which fill in a third coordinate in dimension 2, then matriceRotation and
 * appliqueMatrice do the arithmetic. A motion changes only centres and directions, while radii and
 * half-lengths stay as they were set. Boxes and tests read that state at each call, so nothing has
 * to be refreshed after a move. A screen can take the box, narrow a line with intervalleLigne when
 * it answers true, and let contient decide point by point.
 */
#include "geometrie/ecrans/Forme.h"

#include "utilitaires/Aleatoire.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The trailing () sets the entries to 0, and at least one entry is allocated even for n = 0. The
// box functions rely on the zeros when they have nothing to add.
std::unique_ptr<double[]> nouveauTableau(int n) { return std::unique_ptr<double[]>(new double[std::max(n, 1)]()); }

// The first `d` values of x in three components, the others 0.
void versTrois(const double* x, int d, double* trois)
{
  for (int i = 0; i < 3; ++i) trois[i] = i < d ? x[i] : 0.0;
}

const double axeZ[3] = {0.0, 0.0, 1.0};

} // namespace

// ---------------------------------------------------------------------------
// Forme

void Forme::aImplementer() { std::printf("A implementer dans les classes filles \n"); }

// The defaults here print and carry on instead of stopping the run, so a caller holding a shape
// without its own box gets a null pointer and must test it before reading.
std::unique_ptr<double[]> Forme::boiteMin() const
{
  aImplementer();
  return nullptr;
}

std::unique_ptr<double[]> Forme::boiteMax() const
{
  aImplementer();
  return nullptr;
}

void Forme::translater(const double*) { aImplementer(); }

void Forme::tourner(const double*, const double*, double) { aImplementer(); }

double* Forme::position()
{
  aImplementer();
  return nullptr;
}

void Forme::reinitialiser() { aImplementer(); }

void Forme::tournerAutourAxe(int k, double angle, int d)
{
  // At least three entries: a three-dimensional shape reads a whole axis
  // whatever d says.
  const int n = std::max(d, 3);
  std::vector<double> centre(static_cast<std::size_t>(n), 0.0), axe(static_cast<std::size_t>(n), 0.0);
  // A k outside 0..n-1 leaves the axis at zero. matriceRotation then yields the identity, so a
  // three-dimensional solid stays where it is; a two-dimensional one ignores the axis and turns
  // anyway.
  if (k >= 0 && k < n) axe[static_cast<std::size_t>(k)] = 1.0;
  tourner(centre.data(), axe.data(), angle);
}

// Builds the quaternion (A sin(angle/2), cos(angle/2)) and expands it. For A = (0, 0, 1) and a
// quarter turn, z = w = 0.7071, the first row becomes (0, -1, 0, 0) and (1, 0, 0) goes to (0, 1,
// 0). The angle is exact only for a unit A: with A = (0, 0, 2) the same call turns by 2 atan(2),
// about 127 degrees.
std::unique_ptr<double[]> Forme::matriceRotation(const double*, const double* A, double angle) const
{
  const double s = std::sin(angle / 2.0);
  double x = A[0] * s, y = A[1] * s, z = A[2] * s, w = std::cos(angle / 2.0);
  const double norme = std::sqrt(x * x + y * y + z * z + w * w);
  x /= norme;
  y /= norme;
  z /= norme;
  w /= norme;
  std::unique_ptr<double[]> M(new double[16]);
  const double lignes[16] = {1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), 0,
                             2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w), 0,
                             2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y), 0,
                             0, 0, 0, 1};
  std::copy(lignes, lignes + 16, M.get());
  return M;
}

void Forme::appliqueMatrice(double* h, const double* M) const
{
  // The product is written over h, so the old values are copied first; otherwise the second row
  // would already read the new h[0].
  const double ancien[4] = {h[0], h[1], h[2], h[3]};
  for (int i = 0; i < 4; ++i) {
    double s = 0.0;
    for (int k = 0; k < 4; ++k) s += M[i * 4 + k] * ancien[k];
    h[i] = s;
  }
}

void Forme::tournerPoint(double* P, const double* C, const double* A, double angle) const
{
  const std::unique_ptr<double[]> M = matriceRotation(nullptr, A, angle);
  // The matrix turns about the origin, so the point is taken relative to C and moved back
  // afterwards. The fourth component stays 1 because the matrix carries no translation.
  double h[4] = {P[0] - C[0], P[1] - C[1], P[2] - C[2], 1.0};
  appliqueMatrice(h, M.get());
  for (int i = 0; i < 3; ++i) P[i] = h[i] + C[i];
}

void Forme::tournerVecteur(double* V, const double* A, double angle) const
{
  // A direction has no position: turning about the origin leaves its length and ignores where the
  // solid's centre lies.
  const double origine[3] = {0.0, 0.0, 0.0};
  tournerPoint(V, origine, A, angle);
}

// ---------------------------------------------------------------------------
// ZoneGeometrique

ZoneGeometrique* ZoneGeometrique::clone() const { return new ZoneGeometrique(*this); }

// These defaults describe a region that holds nothing. Ellipsoide, Parallelogramme and
// MultiSpheres keep the default intervalleLigne and rayon, so for them false means "no stretch
// known, test the points" and a radius of 0 says nothing about their size.
bool ZoneGeometrique::contient(const double*) const { return false; }

bool ZoneGeometrique::intervalleLigne(const double*, double&, double&) const { return false; }

double ZoneGeometrique::rayon() const { return 0.0; }

namespace {

// One point of a solid turned about (C, A): in dimension 2 about (0, 0, 1)
// through C's first two coordinates, the point taken with z = 0.
void tournePointSolide(const Forme& forme, double* p, int d, const double* C, const double* A, double angle)
{
  // In dimension 2 neither A nor a third value of C is read. The other branch reads and writes
  // three reals at p, so it needs d = 3.
  if (d == 2) {
    double point[3], centre[3];
    versTrois(p, 2, point);
    versTrois(C, 2, centre);
    forme.tournerPoint(point, centre, axeZ, angle);
    p[0] = point[0];
    p[1] = point[1];
  } else {
    forme.tournerPoint(p, C, A, angle);
  }
}

// A direction of a solid turned by (A, angle), as above.
void tourneVecteurSolide(const Forme& forme, double* v, int d, const double* A, double angle)
{
  if (d == 2) {
    double direction[3];
    versTrois(v, 2, direction);
    forme.tournerVecteur(direction, axeZ, angle);
    v[0] = direction[0];
    v[1] = direction[1];
  } else {
    forme.tournerVecteur(v, A, angle);
  }
}

} // namespace

// ---------------------------------------------------------------------------
// Sphere

Sphere::Sphere(int d, const double* c, double r) : centre(c, c + d), R(r)
{
  dimension = d;
  nom = "Sphere";
}

std::unique_ptr<double[]> Sphere::boiteMin() const
{
  std::unique_ptr<double[]> b = nouveauTableau(dimension);
  for (int i = 0; i < dimension; ++i) b[i] = centre[i] - R;
  return b;
}

std::unique_ptr<double[]> Sphere::boiteMax() const
{
  std::unique_ptr<double[]> b = nouveauTableau(dimension);
  for (int i = 0; i < dimension; ++i) b[i] = centre[i] + R;
  return b;
}

void Sphere::translater(const double* v)
{
  for (int i = 0; i < dimension; ++i) centre[i] += v[i];
}

void Sphere::tourner(const double* C, const double* A, double angle)
{
  tournePointSolide(*this, centre.data(), dimension, C, A, angle);
}

void Sphere::reinitialiser() { std::fill(centre.begin(), centre.end(), 0.0); }

bool Sphere::contient(const double* p) const
{
  double r2 = 0.0;
  for (int i = 0; i < dimension; ++i) r2 += (p[i] - centre[i]) * (p[i] - centre[i]);
  // Squares are compared, which spares a root; the strict sign leaves the surface itself outside.
  return r2 < R * R;
}

// p[0] is never read, since the line runs along the first axis. With the centre at the origin, R =
// 5 and p[1] = 3 in dimension 2, reste is 25 - 9 = 16 and the stretch is [-4, 4].
bool Sphere::intervalleLigne(const double* p, double& debut, double& fin) const
{
  if (dimension < 2) return false;
  double r2 = 0.0;
  for (int i = 1; i < dimension; ++i) r2 += (p[i] - centre[i]) * (p[i] - centre[i]);
  const double reste = R * R - r2;
  // Clearly outside: the line misses the ball; near the rim the whole chord
  // of zero width is kept.
  if (reste < -1e-9 * R * R) {
    // A miss is still an answer: true with debut > fin tells the caller to skip the line, whereas
    // false would make it test the points.
    debut = 1.0;
    fin = 0.0;
    return true;
  }
  // A slightly negative reste from rounding passes the test above; the clamp keeps the root from
  // giving NaN.
  const double demiCorde = std::sqrt(std::max(reste, 0.0));
  debut = centre[0] - demiCorde;
  fin = centre[0] + demiCorde;
  return true;
}

// ---------------------------------------------------------------------------
// Cylindre

namespace {

double norme3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

} // namespace

Cylindre::Cylindre(const double* c, const double* A, double r) : R(r)
{
  dimension = 3;
  nom = "Cylindre";
  std::copy(A, A + 3, axe);
  std::copy(c, c + 3, centre);
  // Kept apart from axe so that reinitialiser can rebuild the axis at its full height. Rotations
  // preserve the length, so the value stays valid.
  demiHauteur = norme3(axe) / 2.0;
}

std::unique_ptr<double[]> Cylindre::boiteMin() const
{
  // No point of the cylinder is farther than h + R from the centre, so this box holds whatever the
  // direction of the axis, but it is loose. For height 4 and R = 1 it reaches 3 each way, even
  // across the axis, where 1 would do.
  const double h = norme3(axe) / 2.0;
  std::unique_ptr<double[]> b = nouveauTableau(3);
  for (int i = 0; i < 3; ++i) b[i] = centre[i] - (h + R);
  return b;
}

std::unique_ptr<double[]> Cylindre::boiteMax() const
{
  const double h = norme3(axe) / 2.0;
  std::unique_ptr<double[]> b = nouveauTableau(3);
  for (int i = 0; i < 3; ++i) b[i] = centre[i] + (h + R);
  return b;
}

void Cylindre::translater(const double* v)
{
  for (int i = 0; i < 3; ++i) centre[i] += v[i];
}

void Cylindre::tourner(const double* C, const double* A, double angle)
{
  // The centre turns about the line through C, the axis vector only about the direction A; using C
  // for the axis as well would change its length.
  tournerPoint(centre, C, A, angle);
  tournerVecteur(axe, A, angle);
}

void Cylindre::reinitialiser()
{
  std::fill(centre, centre + 3, 0.0);
  // The cylinder comes back lying along the first axis, whatever direction it was built with.
  axe[0] = 2.0 * demiHauteur;
  axe[1] = axe[2] = 0.0;
}

bool Cylindre::contient(const double* p) const
{
  // w = q x A, so |w|^2 / |A|^2 is the squared distance to the axis line, and t below is the
  // signed distance along it from the centre. A zero axis gives 0/0, whose comparisons are false,
  // and the result is false.
  const double q[3] = {p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
  const double w[3] = {q[1] * axe[2] - q[2] * axe[1], q[2] * axe[0] - q[0] * axe[2], q[0] * axe[1] - q[1] * axe[0]};
  const double A2 = axe[0] * axe[0] + axe[1] * axe[1] + axe[2] * axe[2];
  // At distance exactly R from the axis line: inside.
  if ((w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) / A2 > R * R) return false;
  const double longueur = std::sqrt(A2);
  const double t = (axe[0] * q[0] + axe[1] * q[1] + axe[2] * q[2]) / longueur;
  return -longueur / 2.0 < t && t < longueur / 2.0;
}

// The line p + x e_x against |q x A|^2 <= R^2 |A|^2 (a quadratic in x) and
// -|A|^2 / 2 < A.q < |A|^2 / 2 (linear), q the point less the centre.
bool Cylindre::intervalleLigne(const double* p, double& debut, double& fin) const
{
  const double A2 = axe[0] * axe[0] + axe[1] * axe[1] + axe[2] * axe[2];
  if (!(A2 > 0.0)) return false;
  // The first component is 0 because x is the unknown: the point is q + x e_x, with x counted from
  // centre[0], which is added back at the end.
  const double q[3] = {0.0, p[1] - centre[1], p[2] - centre[2]};
  const double u[3] = {q[1] * axe[2] - q[2] * axe[1], q[2] * axe[0] - q[0] * axe[2], q[0] * axe[1] - q[1] * axe[0]};
  const double v[3] = {0.0, -axe[2], axe[1]};  // e_x x A
  const double a = v[1] * v[1] + v[2] * v[2];
  // An axis (nearly) along x: every point of the line is tested.
  if (a <= 1e-12 * A2) return false;
  // The condition is a x^2 + 2 b x + c <= 0, hence roots without the usual factors 2 and 4. For A
  // = (0, 0, 4), R = 1, centre 0 and p = (., 0.6, 0): a = 16, b = 0, c = 5.76 - 16 = -10.24, the
  // root of the discriminant is 12.8 and x runs from -0.8 to 0.8.
  const double b = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
  const double c = u[0] * u[0] + u[1] * u[1] + u[2] * u[2] - R * R * A2;
  double discriminant = b * b - a * c;
  const auto vide = [&] {
    debut = 1.0;
    fin = 0.0;
    return true;
  };
  // The tolerance is relative to the terms subtracted, so a line grazing the mantle is kept at any
  // scale.
  if (discriminant < -1e-9 * (b * b + std::fabs(a * c))) return vide();
  discriminant = std::sqrt(std::max(discriminant, 0.0));
  double x0 = (-b - discriminant) / a, x1 = (-b + discriminant) / a;
  // The end discs.
  const double projection = axe[1] * q[1] + axe[2] * q[2], demi = A2 / 2.0;
  // When the axis leans along x, the two end planes cut the line at t0 and t1, and the stretch is
  // the overlap of that range with the mantle's.
  if (std::fabs(axe[0]) > 1e-12 * std::sqrt(A2)) {
    double t0 = (-demi - projection) / axe[0], t1 = (demi - projection) / axe[0];
    // A negative axe[0] reverses the order of the two planes.
    if (t0 > t1) std::swap(t0, t1);
    // The bounds are widened a little, as a point lost here would never reach contient, while an
    // extra one is rejected there.
    const double marge = 1e-9 * (std::fabs(t0) + std::fabs(t1));
    x0 = std::max(x0, t0 - marge);
    x1 = std::min(x1, t1 + marge);
  } else if (std::fabs(projection) > demi * (1.0 + 1e-9)) {
    // With the axis square to x the whole line lies at one height along the axis, so the end discs
    // keep all of it or nothing.
    return vide();
  }
  // The line crosses the infinite mantle, but only beyond an end disc.
  if (x0 > x1) return vide();
  debut = centre[0] + x0;
  fin = centre[0] + x1;
  return true;
}

// ---------------------------------------------------------------------------
// Ellipsoide

Ellipsoide::Ellipsoide(int d, const double* c, const double* u, double demiA, double demiB)
  : axe(u, u + d), a(demiA), b(demiB), centre(c, c + d)
{
  // The given axis may have any length except 0, since it is divided by its norm; contient and
  // coin both count on a unit axis.
  dimension = d;
  nom = "Ellipsoide";
  double n = 0.0;
  for (double x : axe) n += x * x;
  n = std::sqrt(n);
  for (double& x : axe) x /= n;
}

// signe is -1 for the lower corner and 1 for the upper. The box encloses the block spanned by the
// semi-axes, so it is wider than the tightest one: for a = 2, b = 1 at 45 degrees in the plane it
// reaches 3 x 0.7071 = 2.12 from the centre, where the ellipse reaches 1.58.
std::unique_ptr<double[]> Ellipsoide::coin(double signe) const
{
  const int d = dimension;
  // Principal rows E (d x d, row by row) and their semi-axes.
  std::vector<double> E(static_cast<std::size_t>(d) * d, 0.0);
  std::vector<double> s(static_cast<std::size_t>(d), b);
  s[0] = a;
  const double u1 = axe[0], u2 = d > 1 ? axe[1] : 0.0;
  // The second row is built from the axis's first two components and divides by their length L, so
  // an axis too close to z takes the fixed rows below instead.
  if (std::fabs(u1) > 1e-5 || std::fabs(u2) > 1e-5) {
    const double L = std::sqrt(u1 * u1 + u2 * u2);
    for (int i = 0; i < d; ++i) E[i] = axe[i];
    if (d > 1) {
      E[d + 0] = -u2 / L;
      E[d + 1] = u1 / L;
    }
    if (d == 3) {
      const double u3 = axe[2];
      // Orthogonal to both rows above: it is the axis crossed with (-u2, u1, 0).
      double r[3] = {-u3 * u1, -u3 * u2, u1 * u1 + u2 * u2};
      const double n = norme3(r);
      for (int i = 0; i < 3; ++i) E[6 + i] = r[i] / n;
    }
  } else if (d == 2) {
    E = {0.0, 1.0, 1.0, 0.0};
  } else if (d == 3) {
    // An axis along z: the axis first, then x and y, semi-axes (a, b, b).
    E = {0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0};
  }
  std::unique_ptr<double[]> r = nouveauTableau(d);
  for (int i = 0; i < d; ++i) {
    double somme = 0.0;
    for (int k = 0; k < d; ++k) somme += s[k] * std::fabs(E[static_cast<std::size_t>(k) * d + i]);
    r[i] = centre[i] + signe * somme;
  }
  return r;
}

std::unique_ptr<double[]> Ellipsoide::boiteMin() const { return coin(-1.0); }

std::unique_ptr<double[]> Ellipsoide::boiteMax() const { return coin(1.0); }

void Ellipsoide::translater(const double* v)
{
  for (int i = 0; i < dimension; ++i) centre[i] += v[i];
}

void Ellipsoide::tourner(const double* C, const double* A, double angle)
{
  // The axis turns with the centre; moving the centre alone would leave the ellipsoid's tilt
  // unchanged.
  tournePointSolide(*this, centre.data(), dimension, C, A, angle);
  tourneVecteurSolide(*this, axe.data(), dimension, A, angle);
}

// Splits p - c into s along the axis and a squared distance t2 across it, then tests s^2/a^2 +
// t2/b^2 <= 1. With a = 2, b = 1, the axis along x and p - c = (1, 0.8), 0.64 <= 1 - 0.25 holds:
// inside.
bool Ellipsoide::contient(const double* p) const
{
  double s = 0.0, t2 = 0.0;
  if (dimension == 2) {
    const double q0 = p[0] - centre[0], q1 = p[1] - centre[1];
    s = q0 * axe[0] + q1 * axe[1];
    const double t = q1 * axe[0] - q0 * axe[1];
    t2 = t * t;
  } else {
    double q[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < dimension && i < 3; ++i) q[i] = p[i] - centre[i];
    double u[3];
    versTrois(axe.data(), dimension, u);
    s = q[0] * u[0] + q[1] * u[1] + q[2] * u[2];
    const double w[3] = {q[1] * u[2] - q[2] * u[1], q[2] * u[0] - q[0] * u[2], q[0] * u[1] - q[1] * u[0]};
    t2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
  }
  return t2 / (b * b) <= 1.0 - s * s / (a * a);
}

// ---------------------------------------------------------------------------
// Parallelogramme

Parallelogramme::Parallelogramme(int n, const double* c, const double* v1, const double* v2, const double* v3)
  : centre(c, c + n)
{
  dimension = n;
  nom = "Parallelogramme";
  // Only the first n pointers are followed, so v3 may be null when n = 2.
  const double* v[3] = {v1, v2, v3};
  for (int j = 0; j < n; ++j) {
    double longueur = 0.0;
    for (int i = 0; i < n; ++i) longueur += v[j][i] * v[j][i];
    longueur = std::sqrt(longueur);
    // Each edge is split into a unit direction and half its length, so it must not be zero. An
    // edge (3, 4) becomes (0.6, 0.8) and 2.5.
    for (int i = 0; i < n; ++i) aretes.push_back(v[j][i] / longueur);
    demiLongueurs.push_back(longueur / 2.0);
  }
}

std::unique_ptr<double[]> Parallelogramme::coin(double signe) const
{
  std::unique_ptr<double[]> r = nouveauTableau(dimension);
  for (int i = 0; i < dimension; ++i) {
    // The farthest vertex along coordinate i takes each half-edge with the sign that pushes
    // outwards, hence the absolute values.
    double somme = 0.0;
    for (int j = 0; j < dimension; ++j) somme += demiLongueurs[j] * std::fabs(arete(j)[i]);
    r[i] = centre[i] + signe * somme;
  }
  return r;
}

std::unique_ptr<double[]> Parallelogramme::boiteMin() const { return coin(-1.0); }

std::unique_ptr<double[]> Parallelogramme::boiteMax() const { return coin(1.0); }

void Parallelogramme::translater(const double* v)
{
  for (int i = 0; i < dimension; ++i) centre[i] += v[i];
}

// Turns directions only, leaving centre and half-lengths alone, so reinitialiser can use it once
// the centre is already at the origin.
void Parallelogramme::tournerAretes(const double* A, double angle)
{
  for (int j = 0; j < dimension; ++j) tourneVecteurSolide(*this, arete(j), dimension, A, angle);
}

void Parallelogramme::tourner(const double* C, const double* A, double angle)
{
  tournePointSolide(*this, centre.data(), dimension, C, A, angle);
  tournerAretes(A, angle);
}

void Parallelogramme::reinitialiser()
{
  std::fill(centre.begin(), centre.end(), 0.0);
  // Among edges of equal length the first is taken.
  const int k = static_cast<int>(std::max_element(demiLongueurs.begin(), demiLongueurs.end()) - demiLongueurs.begin());
  const double* e = arete(k);
  // An edge already along the first axis, in either sense, needs no turn. The test also keeps acos
  // away from a value that rounding has pushed just past 1.
  if (std::fabs(std::fabs(e[0]) - 1.0) <= 1e-5) return;
  const double theta = std::acos(e[0]);
  // In dimension 3 the axis is the longest edge crossed with its own
  // coordinate axis, not normalised; in dimension 2 the directions turn
  // about (0, 0, 1).
  double B[3] = {0.0, 0.0, 1.0};
  if (dimension == 3) {
    if (k == 0) {
      B[0] = 0.0;
      B[1] = e[2];
      B[2] = -e[1];
    } else if (k == 1) {
      B[0] = -e[2];
      B[1] = 0.0;
      B[2] = e[0];
    } else {
      B[0] = e[1];
      B[1] = -e[0];
      B[2] = 0.0;
    }
  }
  tournerAretes(B, theta);
}

bool Parallelogramme::contient(const double* p) const
{
  for (int j = 0; j < dimension; ++j) {
    double s = 0.0;
    for (int i = 0; i < dimension; ++i) s += (p[i] - centre[i]) * arete(j)[i];
    // Compares the projection of p - c on each unit edge with the half-length; equality passes, so
    // the boundary is inside.
    if (std::fabs(s) > demiLongueurs[j]) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// MultiSpheres

MultiSpheres::MultiSpheres(int d, int m, const double* c, const double* r)
  : nombre(m), centres(c, c + static_cast<std::size_t>(m) * d), rayons(r, r + m)
{
  dimension = d;
  nom = "MultiSpheres";
}

MultiSpheres::MultiSpheres(int d, int m)
  : nombre(m), centres(static_cast<std::size_t>(m) * d, 0.0), rayons(static_cast<std::size_t>(m), 0.0)
{
  dimension = d;
  nom = "MultiSpheres";
}

std::unique_ptr<double[]> MultiSpheres::boiteMin() const
{
  std::unique_ptr<double[]> b = nouveauTableau(dimension);
  for (int i = 0; i < dimension; ++i) {
    for (int k = 0; k < nombre; ++k) {
      const double x = donneCentre(k)[i] - rayons[k];
      // The first sphere starts the minimum, as the array's initial 0 is not a valid bound. With
      // no spheres the box stays at 0.
      if (k == 0 || x < b[i]) b[i] = x;
    }
  }
  return b;
}

std::unique_ptr<double[]> MultiSpheres::boiteMax() const
{
  std::unique_ptr<double[]> b = nouveauTableau(dimension);
  for (int i = 0; i < dimension; ++i) {
    for (int k = 0; k < nombre; ++k) {
      const double x = donneCentre(k)[i] + rayons[k];
      if (k == 0 || x > b[i]) b[i] = x;
    }
  }
  return b;
}

void MultiSpheres::translater(const double* v)
{
  for (int k = 0; k < nombre; ++k)
    for (int i = 0; i < dimension; ++i) centreDe(k)[i] += v[i];
}

void MultiSpheres::tourner(const double* C, const double* A, double angle)
{
  // Every centre turns about the same line, so the distances between spheres are kept.
  for (int k = 0; k < nombre; ++k) tournePointSolide(*this, centreDe(k), dimension, C, A, angle);
}

void MultiSpheres::reinitialiser() { std::fill(centres.begin(), centres.end(), 0.0); }

bool MultiSpheres::contient(const double* p) const
{
  for (int k = 0; k < nombre; ++k) {
    const double* c = donneCentre(k);
    double r2 = 0.0;
    for (int i = 0; i < dimension; ++i) r2 += (p[i] - c[i]) * (p[i] - c[i]);
    // One ball is enough, and the search stops at the first that holds the point.
    if (r2 < rayons[k] * rayons[k]) return true;
  }
  return false;
}

void MultiSpheres::placeAleatoirement(const double* coinMax, const double* coinMin)
{
  // The seeding must come before any draw; calling placeSelonTirages alone continues the current
  // sequence. Note that both functions take the upper corner first: swapped corners would still
  // compile.
  graineAleatoire(graineHorlogeCommune());
  placeSelonTirages(coinMax, coinMin);
}

void MultiSpheres::placeSelonTirages(const double* coinMax, const double* coinMin)
{
  for (int k = 0; k < nombre; ++k) {
    // The radius lies between 0.08 and 0.20 and is drawn once per sphere, before its position. The
    // order of draws matters: processes starting from the same seed agree only if they make the
    // same draws in the same order.
    const double r = 0.12 * uniformeAleatoire() + 0.08;
    rayons[k] = r;
    double* c = centreDe(k);
    for (long essai = 0;; ++essai) {
      // The count starts at 0, so exactly nbEssaisMaximum positions are tried before this stops
      // the run.
      if (essai == nbEssaisMaximum)
        ErreurFatalePartagee(estProcesseurMaitre(),
                             "Erreur : MultiSpheres : la sphere %d de rayon %g ne trouve pas de place sans "
                             "recouvrement apres %ld tirages\n",
                             k + 1, r, nbEssaisMaximum);
      // The centre is drawn between coinMin + r and coinMax - r. For a side from 0 to 1 and r =
      // 0.1, a draw of 0.5 gives 0.5 x 0.8 + 0.1 = 0.5 and a draw of 1 gives 0.9. Each side must
      // measure at least 2r, thus 0.4 for the largest radius.
      for (int i = 0; i < dimension; ++i)
        c[i] = uniformeAleatoire() * (coinMax[i] - coinMin[i] - 2.0 * r) + coinMin[i] + r;
      bool recouvre = false;
      // Only spheres already placed are compared; the later ones still hold values that mean
      // nothing here.
      for (int j = 0; j < k && !recouvre; ++j) {
        const double* cj = donneCentre(j);
        double d2 = 0.0;
        for (int i = 0; i < dimension; ++i) d2 += (c[i] - cj[i]) * (c[i] - cj[i]);
        // For radii 0.1 and 0.15 the limit is 0.0625: centres 0.2 apart (0.04) overlap, centres
        // 0.3 apart (0.09) do not.
        recouvre = (r + rayons[j]) * (r + rayons[j]) > d2;
      }
      // c points into centres, so the accepted position is already stored.
      if (!recouvre) break;
    }
  }
}
