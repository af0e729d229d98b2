/*
 * Models a rigid sphere or fibre: measures the gap between two particles, computes moves that
 * reduce an overlap, pushes spheres off walls, and saves and reloads a particle. Direction, length
 * and half length are derived from type and orientation by initialiseDirection, which must run
 * once those two are set and before a geometric query. Gap queries go from distance to
 * distanceAxes, which picks the routine for the pair of shapes. Free functions check item
 * parameters and reduce a periodic offset.
 */
#include "materiaux/particules/Particules.h"

#include "champs/ItemChamp.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

namespace nuv {

namespace {

// Clamps t to [-h, h], h not negative. With h = 0 it returns 0, which keeps a fibre without an
// axis at its centre.
double borne(double t, double h) { return std::min(std::max(t, -h), h); }

} // namespace

void refuseOrientationNulle(const char* item, int type, int position)
{
  ErreurFatale("Erreur : l'item %s : orientation nulle d'une particule de forme %d (champ parametre %d)\n", item, type,
               position);
}

void exigeRayonPositif(const char* item, double rayon, int position)
{
  // The negated form also refuses a NaN, which fails every ordered comparison; infinity passes it
  // and is caught by isfinite.
  if (!(rayon > 0.0) || !std::isfinite(rayon))
    ErreurFatale("Erreur : l'item %s : rayon %g d'une particule (champ parametre %d), il doit etre positif\n", item,
                 rayon, position);
}

void exigeDimensionParticules(const char* item, unsigned dimension, int position)
{
  if (dimension != 2 && dimension != 3)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : l'item %s : le champ parametre %d a %u composantes, il en faut 2 ou 3\n", item,
                         position, dimension);
}

// Clamped at 0 because a negative d would become a huge size in the cast.
Particules::Particules(int d)
    : dimension(d), centre(static_cast<std::size_t>(std::max(d, 0)), 0.0), orientation(centre.size(), 0.0),
      direction(centre.size(), 0.0)
{
}

Particules::Particules(const ItemChamp& typeVue, const ItemChamp& centreVue, const ItemChamp& rayonVue,
                       const ItemChamp& orientationVue, const char* demandeur, int positionOrientation)
    : Particules(static_cast<int>(centreVue.getNbComposantes()))
{
  const double code = typeVue.getValeurs()[0];
  // 2.7 becomes 2. A NaN or a magnitude of 1e9 or more becomes 0, since converting a double
  // outside the range of int is undefined.
  type = std::fabs(code) < 1e9 ? static_cast<int>(code) : 0;
  rayon = rayonVue.getValeurs()[0];
  std::copy(centreVue.getValeurs(), centreVue.getValeurs() + dimension, centre.begin());
  std::copy(orientationVue.getValeurs(), orientationVue.getValeurs() + dimension, orientation.begin());
  initialiseDirection();
  if (demandeur != nullptr && type == fibre && longueur == 0.0)
    refuseOrientationNulle(demandeur, type, positionOrientation);
}

Particules::Particules(int d, int t, const double* c, double r, const double* o) : Particules(d)
{
  type = t;
  rayon = r;
  std::copy(c, c + dimension, centre.begin());
  std::copy(o, o + dimension, orientation.begin());
  initialiseDirection();
}

Particules::Particules(const Particules& autre)
    : dimension(autre.dimension), type(autre.type), centre(autre.centre), rayon(autre.rayon),
      orientation(autre.orientation), direction(autre.direction)
{
  // The initialiser list leaves longueur and demiLongueur at 0; this call computes them for the
  // copy.
  initialiseDirection();
}

Particules& Particules::operator=(const Particules& autre)
{
  if (this == &autre) return *this;
  if (autre.dimension != dimension) ErreurFatale(" = entre particules impossible\n");
  type = autre.type;
  centre = autre.centre;
  rayon = autre.rayon;
  orientation = autre.orientation;
  direction = autre.direction;
  longueur = autre.longueur;
  demiLongueur = autre.demiLongueur;
  return *this;
}

Particules::~Particules() = default;

void Particules::initialiseDirection()
{
  // Cleared first so that nothing of an earlier fibre survives a change of type or orientation. A
  // fibre of orientation (3, 4) then gets length 5, direction (0.6, 0.8) and half length 2.5.
  longueur = demiLongueur = 0.0;
  std::fill(direction.begin(), direction.end(), 0.0);
  if (type != fibre) return;
  longueur = norme(orientation.data());
  // A zero orientation leaves a fibre without an axis: its direction stays
  // zero rather than 0/0.
  if (longueur == 0.0) return;
  for (int i = 0; i < dimension; ++i) direction[i] = orientation[i] / longueur;
  demiLongueur = 0.5 * longueur;
}

std::vector<double> Particules::produitVectoriel(const double* a, const double* b)
{
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

void Particules::pointAxeLePlusProche(const double* x, double* q) const
{
  // t is the signed position of x's projection along the axis, from the centre. With centre (0,
  // 0), direction (1, 0) and half length 2, x = (5, 1) gives t = 5, clamped to 2, so q = (2, 0).
  double t = 0.0;
  for (int i = 0; i < dimension; ++i) t += (x[i] - centre[i]) * direction[i];
  t = borne(t, demiLongueur);
  for (int i = 0; i < dimension; ++i) q[i] = centre[i] + t * direction[i];
}

double Particules::distanceAxeSphere(const Particules& f, const Particules& s)
{
  // Fits both dimensions that distanceAxes lets through; in two, the third value is neither set
  // nor read.
  double q[3];
  f.pointAxeLePlusProche(s.centre.data(), q);
  return s.distancePoints(s.centre.data(), q);
}

double Particules::distance(const Particules& b) const { return distanceAxes(b) - (rayon + b.rayon); }

double Particules::distanceAxes(const Particules& b) const
{
  if (dimension != 2 && dimension != 3) return 0.0;
  if (type == sphere && b.type == sphere) return distancePoints(centre.data(), b.centre.data());
  if (type == sphere && b.type == fibre) return distanceAxeSphere(b, *this);
  if (type == fibre && b.type == sphere) return distanceAxeSphere(*this, b);
  if (type != fibre || b.type != fibre) return 0.0;
  return dimension == 2 ? distanceAxes2D(b) : distanceAxes3D(b);
}

double Particules::distanceAxes2D(const Particules& b) const
{
  // Two fibres (the sphere cases are settled by distanceAxes).

  const double* eA = direction.data();
  const double* eB = b.direction.data();
  const double D[2] = {b.centre[0] - centre[0], b.centre[1] - centre[1]};
  const double nA[2] = {-eA[1], eA[0]};
  const double hA = demiLongueur, hB = b.demiLongueur;
  // For unit directions, the sine and cosine of the angle from A to B. DeA and DnA are the offsets
  // of B's centre along and across A.
  const double eBnA = produitScalaire(eB, nA), eBeA = produitScalaire(eB, eA);
  const double DeA = produitScalaire(D, eA), DnA = produitScalaire(D, nA);
  // Parallel axes whose projections overlap: the distance between the lines.
  if (std::fabs(eBnA) < 1e-5 && std::fabs(DeA) < hA + hB) return std::fabs(DnA);
  // Otherwise the nearest pair of end points, in A's frame.
  double meilleure = 1e10;
  // x and y lead from A's end sA to B's end sB. For collinear fibres of half length 1 with centres
  // 5 apart, sA = 1 and sB = -1 give the minimum, x = 5 - 1 - 1 = 3 and y = 0.
  for (double sA : {-1.0, 1.0})
    for (double sB : {-1.0, 1.0}) {
      const double x = DeA - sA * hA + sB * hB * eBeA;
      const double y = DnA + sB * hB * eBnA;
      const double d = std::sqrt(x * x + y * y);
      if (d < meilleure) meilleure = d;
    }
  return meilleure;
}

double Particules::distanceAxes3D(const Particules& b) const
{
  // Two fibres (the sphere cases are settled by distanceAxes).

  const double* eA = direction.data();
  const double* eB = b.direction.data();
  const double D[3] = {b.centre[0] - centre[0], b.centre[1] - centre[1], b.centre[2] - centre[2]};
  const double c = produitScalaire(eA, eB), dA = produitScalaire(D, eA), dB = produitScalaire(D, eB);
  // Keeps the divisor 1 - c * c away from zero. A zero direction gives c = 0 and comes here too,
  // clamped to its centre.
  if (std::fabs(std::fabs(c) - 1.0) > 1e-4) {
    // Closest points of the two axis lines, each clamped on its own segment.
    const double tA = borne((dA - c * dB) / (1.0 - c * c), demiLongueur);
    const double tB = borne(-(dB - c * dA) / (1.0 - c * c), b.demiLongueur);
    double s = 0.0;
    for (int i = 0; i < 3; ++i) {
      const double e = (centre[i] + tA * eA[i]) - (b.centre[i] + tB * eB[i]);
      s += e * e;
    }
    return std::sqrt(s);
  }
  // Parallel axes: the distance between the two lines.
  double s = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double e = D[i] - dA * eA[i];
    s += e * e;
  }
  return std::sqrt(s);
}

std::vector<double> Particules::correctionRecouvrement(const Particules& b, double dmin) const
{
  // Zeros from the start, so a pair that needs no move can return r as it is.
  std::vector<double> r = tableauNul(2 * dimension);
  const int d = dimension;
  if (type == sphere && b.type == sphere) {
    const double a = distancePoints(b.centre.data(), centre.data());
    if (a == 0.0) return r;
    // With centres 3 apart, both radii 1 and dmin = 1.4, g = 1 and this sphere moves 0.2 away from
    // b; the same call made on b gives the other 0.2.
    const double g = a - (rayon + b.rayon);
    if (dmin > g)
      for (int i = 0; i < d; ++i) r[i] = -(0.5 * (dmin - g) / a) * (b.centre[i] - centre[i]);
  } else if (type == sphere && b.type == fibre) {
    std::vector<double> q(static_cast<std::size_t>(d));
    b.pointAxeLePlusProche(centre.data(), q.data());
    const double w = distancePoints(centre.data(), q.data());
    const double g = w - (rayon + b.rayon);
    // A centre on the fibre's axis gives no side to move to.
    if (dmin > g && w > 0.0)
      for (int i = 0; i < d; ++i) r[i] = (0.5 * (dmin - g) / w) * (centre[i] - q[i]);
  } else if (type == fibre && b.type == sphere) {
    double t = 0.0;
    for (int i = 0; i < d; ++i) t += (b.centre[i] - centre[i]) * direction[i];
    t = borne(t, demiLongueur);
    std::vector<double> W(static_cast<std::size_t>(d));
    for (int i = 0; i < d; ++i) W[i] = b.centre[i] - (centre[i] + t * direction[i]);
    const double w = norme(W.data());
    const double g = w - (rayon + b.rayon);
    if (dmin > g && w > 0.0) {
      // The fibre turns about its centre, its axis aimed at the contact
      // point pulled away from the sphere; its length is kept.
      const double k = 1.2 * 0.5 * (dmin - g) / w;
      std::vector<double> U(static_cast<std::size_t>(d));
      for (int i = 0; i < d; ++i) U[i] = t * direction[i] - k * W[i];
      const double u = norme(U.data());
      // U scaled to longueur is the new orientation; subtracting the current one leaves the change
      // to add.
      if (u > 0.0)
        for (int i = 0; i < d; ++i) r[d + i] = U[i] * (longueur / u) - orientation[i];
    }
  }
  return r;
}

// Type and radius take no part in the comparison.
bool Particules::estIdentique(const Particules& b) const
{
  return distancePoints(centre.data(), b.centre.data()) < 1e-5 &&
         distancePoints(orientation.data(), b.orientation.data()) < 1e-5;
}

std::vector<double> Particules::directionVers(const Particules& b) const
{
  std::vector<double> r = tableauNul(dimension);
  const double a = distancePoints(b.centre.data(), centre.data());
  if (a == 0.0) return r;
  for (int i = 0; i < dimension; ++i) r[i] = (b.centre[i] - centre[i]) / a;
  return r;
}

std::vector<double> Particules::repousseParoiDroite(const double* p, const double* v) const
{
  if (type != sphere || dimension != 2) return {};
  const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  const double u[2] = {v[0] / lv, v[1] / lv};
  const double n[2] = {-u[1], u[0]};
  // Signed distance from the wall to the centre, along v turned a quarter turn anticlockwise. For
  // p = (0, 0), v = (2, 0), radius 1 and centre (4, 0.3), s = 0.3 and the centre moves to (4, 1).
  // A centre behind the wall, with s negative, ends at the same height.
  const double s = n[0] * (centre[0] - p[0]) + n[1] * (centre[1] - p[1]);
  std::vector<double> r(centre);
  if (s - rayon < 0.0)
    for (int i = 0; i < 2; ++i) r[i] -= (s - rayon) * n[i];
  return r;
}

std::vector<double> Particules::repousseParoiPlan(const double* p, const double* v1, const double* v2) const
{
  if (type != sphere || dimension != 3) return {};
  double u1[3], u2[3];
  const double l1 = norme(v1), l2 = norme(v2);
  for (int i = 0; i < 3; ++i) {
    u1[i] = v1[i] / l1;
    u2[i] = v2[i] / l2;
  }
  // The order u2, u1 sets the side the sphere is pushed to: v1 along x and v2 along y give a
  // normal along -z.
  const std::vector<double> n = produitVectoriel(u2, u1);
  double s = 0.0;
  for (int i = 0; i < 3; ++i) s += n[i] * (centre[i] - p[i]);
  std::vector<double> r(centre);
  if (s - rayon < 0.0)
    for (int i = 0; i < 3; ++i) r[i] -= (s - rayon) * n[i];
  return r;
}

void Particules::ecrire(std::ostream& flux) const
{
  flux << dimension << std::endl;
  flux << type << std::endl;
  for (double x : centre) flux << x << ' ';
  flux << std::endl;
  flux << rayon << std::endl;
  for (double x : orientation) flux << x << ' ';
  flux << std::endl;
  for (double x : direction) flux << x << ' ';
  flux << std::endl;
}

void Particules::lire(std::istream& flux)
{
  int d = 0;
  if (!(flux >> d) || (d != 2 && d != 3))
    ErreurFatale("Erreur : lecture d'une particule : dimension absente ou autre que 2 ou 3\n");
  // The arrays follow the dimension read.
  dimension = d;
  centre.assign(static_cast<std::size_t>(d), 0.0);
  orientation.assign(centre.size(), 0.0);
  direction.assign(centre.size(), 0.0);
  flux >> type;
  for (double& x : centre) flux >> x;
  flux >> rayon;
  for (double& x : orientation) flux >> x;
  // One test covers all the reads above, because a stream that has failed stays failed.
  if (!flux) ErreurFatale("Erreur : lecture d'une particule de dimension %d incomplete\n", d);
  initialiseDirection();
}

double reduitDecalage(const char* item, double o, double L)
{
  if (!(L > 0.0) || !std::isfinite(L))
    ErreurFatale("Erreur : l'item %s : la periode %g du decalage doit etre positive\n", item, L);
  if (!std::isfinite(o)) ErreurFatale("Erreur : l'item %s : le decalage %g n'est pas un nombre fini\n", item, o);
  if (o > L + 1e-5) {
    // Whole periods at once, then the last steps one by one as before.
    const double sauts = std::floor((o - L - 1e-5) / L);
    if (sauts > 0.0) o -= sauts * L;
    while (o > L + 1e-5) o -= L;
  }
  return o;
}

} // namespace nuv
