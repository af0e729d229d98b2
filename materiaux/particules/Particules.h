#pragma once

// One rigid particle as the particle items see it at one entry of their
// fields: a shape code, a centre, a radius and an orientation vector whose
// norm is a fibre's length. Built from the entry's views, asked its
// questions and dropped before the next entry; nothing of it outlives one
// item evaluation.
//
// Shape codes (stored as doubles in a scalar field, truncated toward zero):
// 1 sphere (a disc in two dimensions), 2 fibre (the axis segment
// centre +- demiLongueur * direction swept by a sphere of radius rayon),
// 3 cylinder, 4 spheroid. The geometric queries know codes 1 and 2; the
// other codes only matter to the mass and inertia items.

#include <cmath>
#include <iosfwd>
#include <vector>

namespace nuv {

class ItemChamp;

class Particules
{
public:
  static constexpr int sphere = 1;
  static constexpr int fibre = 2;

  // Code 0, radius 0, arrays of `dimension` zeros.
  explicit Particules(int dimension);
  // From the views of the current entry: the dimension is the centre view's
  // component count. A fibre whose orientation vector is zero has no axis:
  // when `demandeur` names an item, the run ends with "Erreur :" naming it
  // and `positionOrientation`, its parameter; without one, the fibre keeps a
  // zero direction.
  Particules(const ItemChamp& typeVue, const ItemChamp& centreVue, const ItemChamp& rayonVue,
             const ItemChamp& orientationVue, const char* demandeur = nullptr, int positionOrientation = -1);
  Particules(int dimension, int type, const double* centre, double rayon, const double* orientation);
  Particules(const Particules& autre);
  // Between particles of one dimension; another dimension ends the run.
  Particules& operator=(const Particules& autre);
  virtual ~Particules();

  int donneDimension() const { return dimension; }
  int donneType() const { return type; }
  // Writable: a pair item moves a particle to a periodic image through it.
  double* donneCentre() { return centre.data(); }
  const double* donneCentre() const { return centre.data(); }
  double donneRayon() const { return rayon; }
  const double* donneOrientation() const { return orientation.data(); }
  const double* donneDirection() const { return direction.data(); }
  double donneLongueur() const { return longueur; }

  // Gap between the two surfaces, negative when they overlap.
  double distance(const Particules& b) const;
  // Distance between the skeletons: a sphere's centre, a fibre's axis
  // segment. Two fibres use the rules below (end points in two dimensions
  // unless parallel and overlapping, independently clamped line parameters in
  // three), not an exact segment distance. 0 for other codes or dimensions.
  double distanceAxes(const Particules& b) const;
  // 2 * dimension values: a displacement of this particle's centre, then a
  // change of its orientation vector, that take this particle's half of the
  // amount by which the gap falls short of dmin. Zero when nothing is short,
  // for pairs other than sphere-sphere, sphere-fibre and fibre-sphere, and
  // where the pair gives no direction to move in (coincident centres, a
  // sphere centre on the fibre's axis).
  std::vector<double> correctionRecouvrement(const Particules& b, double dmin) const;
  // Centres and orientation vectors each within 1e-5.
  bool estIdentique(const Particules& b) const;
  // Unit vector from this centre to b's; zero when the centres coincide.
  std::vector<double> directionVers(const Particules& b) const;
  // The centre at which a sphere clears a wall line through p along v (two
  // dimensions) or a wall plane through p spanned by v1, v2 (three), on the
  // side of the wall's normal; empty for anything but a sphere.
  std::vector<double> repousseParoiDroite(const double* p, const double* v) const;
  std::vector<double> repousseParoiPlan(const double* p, const double* v1, const double* v2) const;

  // Line by line: dimension, type, centre, radius, orientation, direction.
  virtual void ecrire(std::ostream& flux) const;
  // Reads dimension, type, centre, radius and orientation (not the direction
  // line) and derives the direction and length again. A dimension other than
  // 2 or 3, or a failed read, ends the run.
  virtual void lire(std::istream& flux);

  // Vector helpers over `dimension` components.
  double distancePoints(const double* a, const double* b) const
  {
    double s = 0.0;
    for (int i = 0; i < dimension; ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(s);
  }
  double norme(const double* a) const { return std::sqrt(produitScalaire(a, a)); }
  double produitScalaire(const double* a, const double* b) const
  {
    double s = 0.0;
    for (int i = 0; i < dimension; ++i) s += a[i] * b[i];
    return s;
  }
  static std::vector<double> produitVectoriel(const double* a, const double* b);
  static double produitVectoriel2D(const double* a, const double* b) { return a[0] * b[1] - a[1] * b[0]; }
  static std::vector<double> tableauNul(int n) { return std::vector<double>(static_cast<std::size_t>(n), 0.0); }

private:
  void initialiseDirection();
  // Point q of this fibre's axis nearest to x (the parameter clamped to the
  // half length).
  void pointAxeLePlusProche(const double* x, double* q) const;
  // Between the axis of fibre f and the centre of sphere s, in two or three
  // dimensions.
  static double distanceAxeSphere(const Particules& f, const Particules& s);
  double distanceAxes2D(const Particules& b) const;
  double distanceAxes3D(const Particules& b) const;

  int dimension = 0;
  int type = 0;
  std::vector<double> centre;
  double rayon = 0.0;
  std::vector<double> orientation;
  std::vector<double> direction; // unit axis of a fibre, zeros otherwise
  double longueur = 0.0;
  double demiLongueur = 0.0;
};

// Ends the run with "Erreur :" naming the item and the parameter position of
// an orientation vector that is zero where the particle needs its axis.
[[noreturn]] void refuseOrientationNulle(const char* item, int type, int position);
// A particle radius that is not a positive number (the coefficients and
// shapes divide by it): "Erreur :" naming the item and the parameter.
void exigeRayonPositif(const char* item, double rayon, int position);
// Ends the run (every process alike) when the space dimension given by the
// item's parameter `position` is not 2 or 3.
void exigeDimensionParticules(const char* item, unsigned dimension, int position);
// The shear offset of a sheared periodic box brought back to at most one
// period past 0 (offset minus whole periods while it exceeds the period by
// more than 1e-5). A period that is not positive, or a non-finite offset,
// ends the run with "Erreur :" naming the item: the reduction would never end.
double reduitDecalage(const char* item, double decalage, double periode);

} // namespace nuv
