// Triangle in the plane.

#include "maillage/Simplex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double longueur(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// Face i is the edge opposite node i, counter-clockwise.
const int facesTriangle[6] = {1, 2, 2, 0, 0, 1};

// Area over squared perimeter of the equilateral triangle.
const double qualiteEquilateral = 0.0481125240316;

}  // namespace

Simplex2D::Simplex2D() : Simplex(2, 3) { pointe(); }

Simplex2D::Simplex2D(const Simplex2D& s)
    : Simplex(s), x_(s.x_), jac_(s.jac_), jacInv_(s.jacInv_), norm_(s.norm_), mesF_(s.mesF_)
{
  pointe();
}

void Simplex2D::pointe()
{
  coordonnees = x_.data();
  faces = facesTriangle;
  normales = norm_.data();
  mesuresFaces = mesF_.data();
  jacobienInverse = jacInv_.data();
  jacobien = jac_.data();
}

double Simplex2D::calculMesure(double* sortie)
{
  const double ax = x_[2] - x_[0], ay = x_[3] - x_[1];
  const double bx = x_[4] - x_[0], by = x_[5] - x_[1];
  mesure = std::fabs(ax * by - ay * bx) / 2.0;
  if (sortie != nullptr) *sortie = mesure;
  return mesure;
}

// Column c is the edge vector from node 0 to node c + 1.
void Simplex2D::calculJacobien()
{
  jac_[0] = x_[2] - x_[0];
  jac_[1] = x_[4] - x_[0];
  jac_[2] = x_[3] - x_[1];
  jac_[3] = x_[5] - x_[1];
}

void Simplex2D::calculJacobienInverse()
{
  const double ax = x_[2] - x_[0], ay = x_[3] - x_[1];
  const double bx = x_[4] - x_[0], by = x_[5] - x_[1];
  const double det = ax * by - ay * bx;
  jacInv_[0] = by / det;
  jacInv_[1] = -bx / det;
  jacInv_[2] = -ay / det;
  jacInv_[3] = ax / det;
}

// Not normalised: the length of normal i is the length of edge i.
void Simplex2D::calculNormales(double* sortie)
{
  for (int i = 0; i < 3; ++i) {
    const double* p = donneNoeud(facesTriangle[2 * i]);
    const double* q = donneNoeud(facesTriangle[2 * i + 1]);
    norm_[2 * i] = q[1] - p[1];
    norm_[2 * i + 1] = -(q[0] - p[0]);
    mesF_[i] = longueur(norm_[2 * i], norm_[2 * i + 1]);
  }
  if (sortie != nullptr) std::copy(norm_.begin(), norm_.end(), sortie);
}

double Simplex2D::calculQualite()
{
  const double perimetre = longueur(x_[2] - x_[0], x_[3] - x_[1]) + longueur(x_[4] - x_[0], x_[5] - x_[1]) +
                           longueur(x_[4] - x_[2], x_[5] - x_[3]);
  if (mesure < 0.0) calculMesure(nullptr);
  return mesure / (perimetre * perimetre) / qualiteEquilateral;
}

// The signed area (positive counter-clockwise) puts the centre on the right
// side for either orientation; the stored measure is not needed.
double* Simplex2D::centreCirconscrit(double* rayon, double* centre)
{
  const double ax = x_[2] - x_[0], ay = x_[3] - x_[1];
  const double bx = x_[4] - x_[0], by = x_[5] - x_[1];
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
  const double deuxFoisAire = ax * by - ay * bx;
  centre[0] = x_[0] + (by * a2 - ay * b2) / (2.0 * deuxFoisAire);
  centre[1] = x_[1] + (ax * b2 - bx * a2) / (2.0 * deuxFoisAire);
  *rayon = longueur(centre[0] - x_[0], centre[1] - x_[1]);
  return rayon;
}

// Distance to the last face, the edge from node 0 to node 1. The sign is
// measured from node 0, so a point on the edge's line counts as outside.
double Simplex2D::distanceSigneeFace(const double* point, double* cosinus, double* pied)
{
  const double ax = x_[2] - x_[0], ay = x_[3] - x_[1];
  const double nx = ay, ny = -ax;
  const double wx = point[0] - x_[0], wy = point[1] - x_[1];
  const double longueur2 = ax * ax + ay * ay;
  if (longueur2 == 0.0) {
    // A face of zero length has no side: the largest distance, as for a
    // degenerate face of a tetrahedron.
    if (pied != nullptr) {
      pied[0] = x_[0];
      pied[1] = x_[1];
    }
    *cosinus = 1.0;
    return std::numeric_limits<double>::max();
  }
  const double lambda = (ax * wx + ay * wy) / longueur2;
  double fx, fy;
  if (lambda < 0.0) {
    fx = x_[0];
    fy = x_[1];
  } else if (lambda > 1.0) {
    fx = x_[2];
    fy = x_[3];
  } else {
    fx = x_[0] + lambda * ax;
    fy = x_[1] + lambda * ay;
  }
  if (pied != nullptr) {
    pied[0] = fx;
    pied[1] = fy;
  }
  const double r = longueur(point[0] - fx, point[1] - fy);
  const double sigma = nx * wx + ny * wy;
  double d = sigma < 0.0 ? -r : r;
  if (std::fabs(d) < 1e-14) {
    *cosinus = 1.0;
    if (lambda < 0.0) d = 0.0;
  } else {
    *cosinus = std::fabs(sigma / (longueur(nx, ny) * d));
  }
  return d;
}

Simplex* Simplex2D::creeSiCode(int d, int n) const { return d + 10 * n == code ? new Simplex2D() : nullptr; }
