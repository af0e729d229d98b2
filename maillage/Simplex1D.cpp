// Segments: Simplex1D on a line and Simplex1D2d in the plane.

#include "maillage/Simplex.h"

#include <cmath>

namespace {

double longueurSegment(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// Face i of a segment is node i itself.
const int facesSegment[2] = {0, 1};

}  // namespace

// ---------------------------------------------------------------- Simplex1D

Simplex1D::Simplex1D() : Simplex(1, 2) { pointe(); }

Simplex1D::Simplex1D(const Simplex1D& s)
    : Simplex(s), x_(s.x_), jac_(s.jac_), jacInv_(s.jacInv_), norm_(s.norm_)
{
  pointe();
}

void Simplex1D::pointe()
{
  coordonnees = x_.data();
  faces = facesSegment;
  normales = norm_.data();
  mesuresFaces = nullptr;
  jacobienInverse = jacInv_.data();
  jacobien = jac_.data();
}

double Simplex1D::calculMesure(double* sortie)
{
  mesure = std::fabs(x_[1] - x_[0]);
  if (sortie != nullptr) *sortie = mesure;
  return mesure;
}

void Simplex1D::calculJacobien() { jac_[0] = x_[1] - x_[0]; }

void Simplex1D::calculJacobienInverse() { jacInv_[0] = 1.0 / (x_[1] - x_[0]); }

// Normal i is the outward direction at the end opposite node i.
void Simplex1D::calculNormales(double* sortie)
{
  const double s = (x_[1] - x_[0]) / std::fabs(x_[1] - x_[0]);
  norm_[0] = s;
  norm_[1] = -s;
  if (sortie != nullptr) {
    sortie[0] = norm_[0];
    sortie[1] = norm_[1];
  }
}

double* Simplex1D::centreCirconscrit(double* rayon, double* centre)
{
  centre[0] = (x_[0] + x_[1]) / 2.0;
  *rayon = std::fabs(x_[1] - x_[0]) / 2.0;
  return rayon;
}

Simplex* Simplex1D::creeSiCode(int d, int n) const { return d + 10 * n == code ? new Simplex1D() : nullptr; }

// -------------------------------------------------------------- Simplex1D2d

Simplex1D2d::Simplex1D2d() : Simplex(2, 2) { pointe(); }

Simplex1D2d::Simplex1D2d(const Simplex1D2d& s)
    : Simplex(s), x_(s.x_), jac_(s.jac_), jacInv_(s.jacInv_), norm_(s.norm_)
{
  pointe();
}

void Simplex1D2d::pointe()
{
  coordonnees = x_.data();
  faces = facesSegment;
  normales = norm_.data();
  mesuresFaces = nullptr;
  jacobienInverse = jacInv_.data();
  jacobien = jac_.data();
}

double Simplex1D2d::calculMesure(double* sortie)
{
  mesure = longueurSegment(x_[2] - x_[0], x_[3] - x_[1]);
  if (sortie != nullptr) *sortie = mesure;
  return mesure;
}

void Simplex1D2d::calculJacobien()
{
  jac_[0] = x_[2] - x_[0];
  jac_[1] = x_[3] - x_[1];
}

void Simplex1D2d::calculJacobienInverse()
{
  const double l = calculMesure(nullptr);
  jacInv_[0] = (x_[2] - x_[0]) / l;
  jacInv_[1] = (x_[3] - x_[1]) / l;
}

void Simplex1D2d::calculNormales(double* sortie)
{
  norm_[0] = -1.0;
  norm_[1] = 1.0;
  if (sortie != nullptr) {
    sortie[0] = -1.0;
    sortie[1] = 1.0;
  }
}

// The direction from node 0 to node 1 turned a quarter turn counter-clockwise.
double* Simplex1D2d::normaleUnitaire(double* sortie)
{
  const double dx = x_[2] - x_[0], dy = x_[3] - x_[1];
  const double l = longueurSegment(dx, dy);
  if (sortie == nullptr) sortie = new double[2];
  sortie[0] = -dy / l;
  sortie[1] = dx / l;
  return sortie;
}

// A point off the segment is not projected: its first coordinate is its
// distance to node 1 over the length.
double* Simplex1D2d::coordonneesBarycentriques(const double* point, double* sortie)
{
  const double l = calculMesure(nullptr);
  double r = longueurSegment(point[0] - x_[2], point[1] - x_[3]);
  if (l > 1e-16) r /= l;
  sortie[0] = r;
  sortie[1] = 1.0 - r;
  return sortie;
}

Simplex* Simplex1D2d::creeSiCode(int d, int n) const { return d + 10 * n == code ? new Simplex1D2d() : nullptr; }
