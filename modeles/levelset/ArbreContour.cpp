#include "modeles/levelset/ArbreContour.h"

#include <cfloat>
#include <cmath>

namespace {

// Side of a piece relative to the plane coordinate `axe` = -decalage: left
// when one of its points is on or before the plane, right when one is on or
// after it (a piece touching or crossing the plane is both).
struct Cote {
  bool gauche = false;
  bool droite = false;
};

Cote cotePiece(const double* piece, int axe, double decalage, int dimension)
{
  Cote c;
  for (int i = 0; i < dimension; ++i) {
    const double a = piece[i * dimension + axe] + decalage;
    if (a <= 0) c.gauche = true;
    if (a >= 0) c.droite = true;
  }
  return c;
}

// Minus the middle of the pieces' extent along the axis.
double decalageMilieu(const std::vector<const double*>& pieces, int axe, int dimension)
{
  double m = DBL_MAX, M = -DBL_MAX;
  for (const double* piece : pieces)
    for (int i = 0; i < dimension; ++i) {
      const double c = piece[i * dimension + axe];
      if (c < m) m = c;
      if (c > M) M = c;
    }
  return -(m + M) / 2;
}

// The nearest point of the box along each axis, then the Euclidean distance.
double distancePointBoite(const double* point, const double* boite, int dimension)
{
  bool vide = true;
  for (int i = 0; i < 2 * dimension; ++i) vide = vide && boite[i] == 0.0;
  if (vide) return DBL_MAX;
  double somme = 0.0;
  for (int i = 0; i < dimension; ++i) {
    const double c = point[i];
    const double ecart = c < boite[i] ? boite[i] - c : (c > boite[dimension + i] ? c - boite[dimension + i] : 0.0);
    somme += ecart * ecart;
  }
  return std::sqrt(somme);
}

} // namespace

ArbreContour::ArbreContour(std::vector<const double*>& liste, int profondeur, int dimension)
{
  if (liste.empty()) return;
  // A plane that leaves a piece strictly on each side splits; otherwise the
  // next axis is tried, so that a contour flat along one axis (a straight
  // line or a plane perpendicular to it) still spreads over the tree instead
  // of filling one leaf that every query would scan.
  for (int essai = 0; essai < dimension; ++essai) {
    const int a = (profondeur + essai) % dimension;
    const double d = decalageMilieu(liste, a, dimension);
    bool seulementGauche = false, seulementDroite = false;
    for (const double* piece : liste) {
      const Cote c = cotePiece(piece, a, d, dimension);
      seulementGauche = seulementGauche || (c.gauche && !c.droite);
      seulementDroite = seulementDroite || (c.droite && !c.gauche);
    }
    if (!seulementGauche || !seulementDroite) continue;
    axe = a;
    decalage = d;
    std::vector<const double*> listeGauche, listeDroite;
    while (!liste.empty()) {
      const double* piece = liste.back();
      liste.pop_back();
      const Cote c = cotePiece(piece, axe, decalage, dimension);
      if (c.gauche) listeGauche.push_back(piece);
      if (c.droite) listeDroite.push_back(piece);
    }
    // Each side lacks a piece that lies strictly on the other: the recursion
    // ends.
    gauche = std::make_unique<ArbreContour>(listeGauche, profondeur + 1, dimension);
    droite = std::make_unique<ArbreContour>(listeDroite, profondeur + 1, dimension);
    return;
  }
  // No plane separates the pieces: a leaf, its pieces taken from the back.
  pieces = std::make_unique<std::vector<const double*>>(liste.rbegin(), liste.rend());
  liste.clear();
}

ArbreContour::~ArbreContour() = default;

double ArbreContour::distance(const double* point, DistancePiece f, double borne) const
{
  double meilleure = DBL_MAX;
  auto garde = [&meilleure](double v) {
    if (v < meilleure) meilleure = v;
  };
  if (pieces) {
    for (const double* piece : *pieces) garde(f(point, piece));
  } else if (gauche) {
    // Signed distance of the point from the plane, negative on the left.
    const double a = point[axe] + decalage;
    const ArbreContour& proche = a <= 0 ? *gauche : *droite;
    const ArbreContour& loin = a <= 0 ? *droite : *gauche;
    const double ecart = std::fabs(a);
    garde(proche.distance(point, f, borne));
    // The far side only matters below what the near side found: bounding
    // its search by that prunes more and changes no result.
    if (meilleure >= ecart && borne >= ecart) garde(loin.distance(point, f, meilleure < borne ? meilleure : borne));
  }
  return meilleure < borne ? meilleure : borne;
}

double distanceEuclidienne(const double* a, const double* b, int n)
{
  double somme = 0.0;
  for (int i = 0; i < n; ++i) somme += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(somme);
}

double produitScalaire3D(const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

double distancePointBoite2D(const double* point, const double* boite) { return distancePointBoite(point, boite, 2); }

double distancePointBoite3D(const double* point, const double* boite) { return distancePointBoite(point, boite, 3); }

double distancePointSegment2D(const double* p, const double* segment)
{
  const double* A = segment;
  const double* B = segment + 2;
  const double ab[2] = {B[0] - A[0], B[1] - A[1]};
  const double c = ((p[0] - A[0]) * ab[0] + (p[1] - A[1]) * ab[1]) / (ab[0] * ab[0] + ab[1] * ab[1]);
  if (c <= 0) return distanceEuclidienne(p, A, 2);
  if (c >= 1) return distanceEuclidienne(p, B, 2);
  const double pied[2] = {A[0] * (1 - c) + B[0] * c, A[1] * (1 - c) + B[1] * c};
  return distanceEuclidienne(pied, p, 2);
}

double distancePointTriangle3D(const double* p, const double* triangle)
{
  const double* P0 = triangle;
  const double E0[3] = {triangle[3] - P0[0], triangle[4] - P0[1], triangle[5] - P0[2]};
  const double E1[3] = {triangle[6] - P0[0], triangle[7] - P0[1], triangle[8] - P0[2]};
  const double D[3] = {P0[0] - p[0], P0[1] - p[1], P0[2] - p[2]};
  const double a = produitScalaire3D(E0, E0), b = produitScalaire3D(E0, E1), c = produitScalaire3D(E1, E1);
  const double d = produitScalaire3D(E0, D), e = produitScalaire3D(E1, D), f = produitScalaire3D(D, D);
  const double det = std::fabs(a * c - b * b);
  double s = b * e - c * d;
  double t = b * d - a * e;
  // Squared distance at the parameters (s, t) of the triangle's plane.
  auto Q = [&](double u, double v) { return u * (a * u + b * v + 2 * d) + v * (b * u + c * v + 2 * e) + f; };
  // Nearest point on the edge s = 0 (P0 to P2) or t = 0 (P0 to P1), from P0.
  auto bordS0 = [&] { return e >= 0 ? f : (-e >= c ? c + 2 * e + f : e * (-e / c) + f); };
  auto bordT0 = [&] { return d >= 0 ? f : (-d >= a ? a + 2 * d + f : d * (-d / a) + f); };
  double q;
  if (s + t <= det) {
    if (s < 0) {
      if (t < 0 && d < 0) // region 4, nearest on the edge t = 0
        q = -d >= a ? a + 2 * d + f : d * (-d / a) + f;
      else // region 3 (or 4 with d >= 0): the edge s = 0
        q = bordS0();
    } else if (t < 0) { // region 5
      q = bordT0();
    } else { // region 0: inside
      q = Q(s / det, t / det);
    }
  } else {
    const double denom = a - 2 * b + c;
    if (s < 0) { // region 2
      const double u = b + d, w = c + e;
      if (w > u) {
        const double numer = w - u;
        q = numer >= denom ? a + 2 * d + f : Q(numer / denom, 1 - numer / denom);
      } else {
        q = w <= 0 ? c + 2 * e + f : bordS0();
      }
    } else if (t < 0) { // region 6
      const double u = b + e, w = a + d;
      if (w > u) {
        const double numer = w - u;
        q = numer >= denom ? c + 2 * e + f : Q(1 - numer / denom, numer / denom);
      } else {
        q = w <= 0 ? a + 2 * d + f : bordT0();
      }
    } else { // region 1: the edge P1 to P2
      const double numer = c + e - b - d;
      if (numer <= 0)
        q = c + 2 * e + f;
      else
        q = numer >= denom ? a + 2 * d + f : Q(numer / denom, 1 - numer / denom);
    }
  }
  return std::sqrt(q < 0 ? 0.0 : q); // a value that is not a number stays one
}
