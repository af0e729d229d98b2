// Tetrahedron (Simplex3D) and triangle in space (Simplex2D3d).

#include "maillage/Simplex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Face i is opposite node i, listed so that the normals point outward for a
// positive Jacobian determinant.
const int facesTetraedre[12] = {1, 2, 3, 0, 3, 2, 0, 1, 3, 0, 2, 1};
const int facesTriangleSurface[6] = {1, 2, 2, 0, 0, 1};

// Volume over cubed edge-length sum of the regular tetrahedron.
const double qualiteRegulier = 0.0005456;
// Area over squared perimeter of the equilateral triangle, single precision.
const double qualiteEquilateralSurface = 0.048112522810697556;

struct V3 {
  double x, y, z;
};
V3 operator-(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator+(const V3& a, const V3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(double s, const V3& a) { return {s * a.x, s * a.y, s * a.z}; }
double scal(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 vect(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double norme(const V3& a) { return std::sqrt(scal(a, a)); }
V3 lit(const double* p) { return {p[0], p[1], p[2]}; }
void ecrit(const V3& a, double* p)
{
  p[0] = a.x;
  p[1] = a.y;
  p[2] = a.z;
}

// Nearest point of the triangle B + s E0 + t E1 (s, t >= 0, s + t <= 1) to P,
// by regions of the (s, t) plane. `det` receives a c' - b^2 (0 for a
// degenerate triangle).
V3 plusProchePointTriangle(const V3& base, const V3& e0, const V3& e1, const V3& p, double& det)
{
  const V3 d = base - p;
  const double a = scal(e0, e0), b = scal(e0, e1), c = scal(e1, e1);
  const double dd = scal(e0, d), e = scal(e1, d);
  det = a * c - b * b;
  double s = b * e - c * dd;
  double t = b * dd - a * e;
  if (s + t <= det) {
    if (s < 0.0) {
      if (t < 0.0) {
        if (dd < 0.0) {
          t = 0.0;
          s = -dd >= a ? 1.0 : -dd / a;
        } else {
          s = 0.0;
          t = e >= 0.0 ? 0.0 : (-e >= c ? 1.0 : -e / c);
        }
      } else {
        s = 0.0;
        t = e >= 0.0 ? 0.0 : (-e >= c ? 1.0 : -e / c);
      }
    } else if (t < 0.0) {
      t = 0.0;
      s = dd >= 0.0 ? 0.0 : (-dd >= a ? 1.0 : -dd / a);
    } else {
      s /= det;
      t /= det;
    }
  } else {
    const double den = a - 2.0 * b + c;
    if (s < 0.0) {
      const double u0 = b + dd, u1 = c + e;
      if (u1 > u0) {
        s = u1 - u0 >= den ? 1.0 : (u1 - u0) / den;
        t = 1.0 - s;
      } else {
        s = 0.0;
        t = u1 <= 0.0 ? 1.0 : (e >= 0.0 ? 0.0 : -e / c);
      }
    } else if (t < 0.0) {
      const double u0 = b + e, u1 = a + dd;
      if (u1 > u0) {
        t = u1 - u0 >= den ? 1.0 : (u1 - u0) / den;
        s = 1.0 - t;
      } else {
        t = 0.0;
        s = u1 <= 0.0 ? 1.0 : (dd >= 0.0 ? 0.0 : -dd / a);
      }
    } else {
      const double num = c + e - b - dd;
      s = num <= 0.0 ? 0.0 : (num >= den ? 1.0 : num / den);
      t = 1.0 - s;
    }
  }
  return base + s * e0 + t * e1;
}

}  // namespace

// ---------------------------------------------------------------- Simplex3D

Simplex3D::Simplex3D() : Simplex(3, 4) { pointe(); }

Simplex3D::Simplex3D(const Simplex3D& s)
    : Simplex(s), x_(s.x_), jac_(s.jac_), jacInv_(s.jacInv_), norm_(s.norm_)
{
  pointe();
}

void Simplex3D::pointe()
{
  coordonnees = x_.data();
  faces = facesTetraedre;
  normales = norm_.data();
  mesuresFaces = nullptr;
  jacobienInverse = jacInv_.data();
  jacobien = jac_.data();
}

double Simplex3D::calculMesure(double* sortie)
{
  const V3 x0 = lit(donneNoeud(0));
  const V3 e1 = lit(donneNoeud(1)) - x0, e2 = lit(donneNoeud(2)) - x0, e3 = lit(donneNoeud(3)) - x0;
  mesure = scal(e1, vect(e2, e3)) / 6.0;
  if (sortie != nullptr) *sortie = mesure;
  return mesure;
}

// Entry (r, c) is coordinate r of the edge vector from node 0 to node c + 1.
void Simplex3D::calculJacobien()
{
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) jac_[3 * r + c] = x_[3 * (c + 1) + r] - x_[r];
}

// Cofactors over the determinant expanded along the first row.
void Simplex3D::calculJacobienInverse()
{
  double j[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) j[3 * r + c] = x_[3 * (c + 1) + r] - x_[r];
  const double c00 = j[4] * j[8] - j[5] * j[7];
  const double c01 = j[5] * j[6] - j[3] * j[8];
  const double c02 = j[3] * j[7] - j[4] * j[6];
  const double det = j[0] * c00 + j[1] * c01 + j[2] * c02;
  jacInv_[0] = c00 / det;
  jacInv_[1] = (j[2] * j[7] - j[1] * j[8]) / det;
  jacInv_[2] = (j[1] * j[5] - j[2] * j[4]) / det;
  jacInv_[3] = c01 / det;
  jacInv_[4] = (j[0] * j[8] - j[2] * j[6]) / det;
  jacInv_[5] = (j[2] * j[3] - j[0] * j[5]) / det;
  jacInv_[6] = c02 / det;
  jacInv_[7] = (j[1] * j[6] - j[0] * j[7]) / det;
  jacInv_[8] = (j[0] * j[4] - j[1] * j[3]) / det;
}

// Half the cross product of the face's edges: its length is the face area.
void Simplex3D::calculNormales(double* sortie)
{
  for (int i = 0; i < 4; ++i) {
    const int* f = facesTetraedre + 3 * i;
    const V3 a = lit(donneNoeud(f[0]));
    const V3 n = 0.5 * vect(lit(donneNoeud(f[1])) - a, lit(donneNoeud(f[2])) - a);
    ecrit(n, norm_.data() + 3 * i);
  }
  if (sortie != nullptr) std::copy(norm_.begin(), norm_.end(), sortie);
}

// Negative for an inverted tetrahedron; the stored measure is not touched.
double Simplex3D::calculQualite()
{
  double somme = 0.0;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) somme += norme(lit(donneNoeud(j)) - lit(donneNoeud(i)));
  const V3 x0 = lit(donneNoeud(0));
  const V3 e1 = lit(donneNoeud(1)) - x0, e2 = lit(donneNoeud(2)) - x0, e3 = lit(donneNoeud(3)) - x0;
  const double volume = scal(e1, vect(e2, e3)) / 6.0;
  return volume / (somme * somme * somme) / qualiteRegulier;
}

// Reads the stored (signed) measure, so either orientation gives the centre.
double* Simplex3D::centreCirconscrit(double* rayon, double* centre)
{
  const V3 x0 = lit(donneNoeud(0));
  const V3 e1 = lit(donneNoeud(1)) - x0, e2 = lit(donneNoeud(2)) - x0, e3 = lit(donneNoeud(3)) - x0;
  const V3 somme = scal(e1, e1) * vect(e2, e3) + scal(e2, e2) * vect(e3, e1) + scal(e3, e3) * vect(e1, e2);
  const V3 c = x0 + (1.0 / (12.0 * mesure)) * somme;
  ecrit(c, centre);
  *rayon = norme(c - x0);
  return rayon;
}

// Distance to the last face (nodes 0, 2, 1). A degenerate face gives the
// largest finite double.
double Simplex3D::distanceSigneeFace(const double* point, double* cosinus, double* pied)
{
  const V3 p = lit(point);
  const V3 base = lit(donneNoeud(0));
  const V3 e0 = lit(donneNoeud(2)) - base, e1 = lit(donneNoeud(1)) - base;
  const V3 n = vect(e0, e1);
  double det = 0.0;
  const V3 f = plusProchePointTriangle(base, e0, e1, p, det);
  if (det == 0.0) return std::numeric_limits<double>::max();
  if (pied != nullptr) ecrit(f, pied);
  double r = norme(f - p);
  if (cosinus != nullptr) {
    if (r < 1e-14) {
      // The foot is the point itself: no side can be told.
      *cosinus = 1.0;
      return -0.0;
    }
    const V3 u = (1.0 / r) * (f - p);
    const V3 nu = (1.0 / norme(n)) * n;
    *cosinus = std::fabs(scal(u, nu));
    return scal(u, nu) < 0.0 ? r : -r;
  }
  return scal(f - p, n) < 0.0 ? r : -r;
}

Simplex* Simplex3D::creeSiCode(int d, int n) const { return d + 10 * n == code ? new Simplex3D() : nullptr; }

// -------------------------------------------------------------- Simplex2D3d

Simplex2D3d::Simplex2D3d() : Simplex(3, 3) { pointe(); }

Simplex2D3d::Simplex2D3d(const Simplex2D3d& s)
    : Simplex(s),
      normaleUnitaireStockee(s.normaleUnitaireStockee),
      x_(s.x_),
      jac_(s.jac_),
      jacInv_(s.jacInv_),
      norm_(s.norm_),
      mesF_(s.mesF_)
{
  pointe();
}

void Simplex2D3d::pointe()
{
  coordonnees = x_.data();
  faces = facesTriangleSurface;
  normales = norm_.data();
  mesuresFaces = mesF_.data();
  jacobienInverse = jacInv_.data();
  jacobien = jac_.data();
}

double Simplex2D3d::calculMesure(double* sortie)
{
  const V3 x0 = lit(donneNoeud(0));
  mesure = 0.5 * norme(vect(lit(donneNoeud(1)) - x0, lit(donneNoeud(2)) - x0));
  if (sortie != nullptr) *sortie = mesure;
  return mesure;
}

double Simplex2D3d::calculQualite()
{
  const V3 x0 = lit(donneNoeud(0)), x1 = lit(donneNoeud(1)), x2 = lit(donneNoeud(2));
  const double perimetre = norme(x1 - x0) + norme(x2 - x0) + norme(x2 - x1);
  if (mesure < 0.0) calculMesure(nullptr);
  return mesure / (perimetre * perimetre) / qualiteEquilateralSurface;
}

double* Simplex2D3d::normaleUnitaire(double*)
{
  const V3 x0 = lit(donneNoeud(0));
  const V3 n = vect(lit(donneNoeud(1)) - x0, lit(donneNoeud(2)) - x0);
  ecrit((1.0 / norme(n)) * n, normaleUnitaireStockee.data());
  return normaleUnitaireStockee.data();
}

// Exact for a point in the triangle's plane; the out-of-plane part of a point
// enters the two cross products. A zero-area triangle leaves the output as it
// was.
double* Simplex2D3d::coordonneesBarycentriques(const double* point, double* sortie)
{
  if (sortie == nullptr) sortie = new double[3]();
  const V3 x0 = lit(donneNoeud(0));
  const V3 e1 = lit(donneNoeud(1)) - x0, e2 = lit(donneNoeud(2)) - x0;
  const V3 w = lit(point) - x0;
  const V3 a = vect(e1, e2), b = vect(e1, w), c = vect(w, e2);
  const double a2 = scal(a, a);
  if (a2 > 0.0) {
    double l2 = std::sqrt(scal(b, b) / a2);
    if (scal(a, b) < 0.0) l2 = -l2;
    double l1 = std::sqrt(scal(c, c) / a2);
    if (scal(a, c) < 0.0) l1 = -l1;
    sortie[0] = 1.0 - l1 - l2;
    sortie[1] = l1;
    sortie[2] = l2;
  }
  return sortie;
}

// Distance to the triangle itself, positive on the side of e1 x e2.
double Simplex2D3d::distanceSigneeFace(const double* point, double* cosinus, double* pied)
{
  const V3 p = lit(point);
  const V3 base = lit(donneNoeud(0));
  const V3 e0 = lit(donneNoeud(1)) - base, e1 = lit(donneNoeud(2)) - base;
  const V3 n = vect(e0, e1);
  double det = 0.0;
  const V3 f = plusProchePointTriangle(base, e0, e1, p, det);
  if (pied != nullptr) ecrit(f, pied);
  const double r = norme(f - p);
  if (cosinus != nullptr) {
    if (r < 1e-14) {
      *cosinus = 1.0;
      return -r;
    }
    const V3 u = (1.0 / r) * (f - p);
    const V3 nu = (1.0 / norme(n)) * n;
    *cosinus = std::fabs(scal(u, nu));
    return scal(u, nu) < 0.0 ? r : -r;
  }
  return scal(f - p, n) < 0.0 ? r : -r;
}

// Signed distance for the point locator, or a value that lets it discard the
// triangle: beyond the bound the plane distance alone; a nearly degenerate
// triangle always comes back positive and at least its squared size.
double Simplex2D3d::distancePoint(const double* point, double* pied, double tolerance, double borne)
{
  const V3 p = lit(point);
  const V3 x[3] = {lit(donneNoeud(0)), lit(donneNoeud(1)), lit(donneNoeud(2))};
  const V3 aretes[3] = {x[1] - x[0], x[2] - x[1], x[0] - x[2]};
  const V3 w0 = p - x[0];

  double m = scal(w0, w0);
  for (int i = 1; i < 3; ++i) m = std::min(m, scal(p - x[i], p - x[i]));
  if (m < 1e-14) {
    ecrit(p, pied);
    return std::sqrt(m);
  }

  double l = scal(aretes[0], aretes[0]);
  for (int k = 1; k < 3; ++k) l = std::max(l, scal(aretes[k], aretes[k]));
  l += 1e-12;

  const V3 n = vect(aretes[0], aretes[2]);
  double a = norme(n);
  const bool presqueDegenere = a < 1e-5 * l;
  if (presqueDegenere) {
    if (a < 1e-14) return scal(w0, w0) + tolerance;
    a += 1e-12;
  }
  const V3 nu = (-1.0 / a) * n;
  const double h = scal(w0, nu);
  V3 f = p - h * nu;

  double resultat;
  if (std::fabs(h) > 1.1 * borne + tolerance) {
    ecrit(f, pied);
    resultat = h;
  } else {
    const double signe = h >= 0.0 ? 1.0 : -1.0;
    bool trouve = false;
    double meilleur = 0.0;
    V3 candidatRetenu = f;
    for (int k = 0; k < 3; ++k) {
      const V3& e = aretes[k];
      const V3& depart = x[k];
      if (scal(vect(e, nu), f - depart) <= 0.0) continue;
      const double t = scal(e, f - depart) / scal(e, e);
      const V3 candidat = t < 0.0 ? depart : (t > 1.0 ? x[(k + 1) % 3] : depart + t * e);
      const double d2 = scal(candidat - p, candidat - p);
      if (!trouve || d2 < meilleur) {
        trouve = true;
        meilleur = d2;
        candidatRetenu = candidat;
      }
    }
    if (trouve) {
      ecrit(candidatRetenu, pied);
      resultat = signe * std::sqrt(meilleur);
    } else {
      ecrit(f, pied);
      resultat = signe * norme(f - p);
    }
  }
  if (presqueDegenere) resultat = std::max(l, 2.0 * std::fabs(resultat)) + tolerance;
  return resultat;
}

Simplex* Simplex2D3d::creeSiCode(int d, int n) const { return d + 10 * n == code ? new Simplex2D3d() : nullptr; }
