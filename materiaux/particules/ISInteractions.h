#pragma once

// Contact and lubrication forces on particles, one particle per entry.
//
// Pair mode ("TypeInteraction" given, not 0): the force (and on request the
// torque) on particle A from particle B, each a sphere (code 1, a disc in
// two dimensions) or a fibre (code 2). With k = "Periodicite" (0 none, 1
// periodic in x, 2 sheared periodic) the parameters are: 0 A's centre, 1
// B's centre, 2 (k >= 1) the periods Lx, Ly (, Lz), 3 (k = 2) the shear
// offset, then k + 2 and k + 3 the codes of A and B, k + 4 and k + 5 their
// radii, k + 6 and k + 7 their orientation vectors. The image of A nearest
// to B (strictly; the first of equal candidates stays) gives the force.
//
// Wall mode (no "TypeInteraction"): parameters 1 code, 2 radius r, 3
// orientation, 4 and 5 the signed distance s and the wall direction n at
// the centre, 6 and 7 at a fibre's first end, 8 and 9 at its second. Within
// "ToleranceParoi" tw of the wall (|s| - r < tw) a point takes
// FacteurForce (|s| - r - tw)^2 / tw^2 (-n); a fibre sums its centre and
// both ends, its torque that of its ends about its centre.
//
// Outputs: 0 the force (dimension components); 1 the torque (1 component in
// two dimensions, 3 in three), written when "Couple" is exactly 1.
//
// Keys: "Dimension" (2 or 3), "FacteurForce" (1), "Couple" (0),
// "TypeInteraction", then "Periodicite" (0) and "ToleranceParticules" in
// pair mode or "ToleranceParoi" in wall mode. The dimension and the
// tolerance of the mode have no default: a block without one ends the run.

#include "materiaux/particules/ItemParticule.h"

#include <cmath>

class ManagerDeFichier;

namespace nuv {

class ISInteractions : public ItemParticule<ISInteractions>
{
public:
  static constexpr const char* nomClasse = "ISInteractions";
  using ItemParticule::ItemParticule;
  ISInteractions() = default;
  explicit ISInteractions(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

  // Force (dimension values), then torque: three values in three
  // dimensions; in two, the scalar torque first and then 0.
  struct Effort {
    double v[6] = {0, 0, 0, 0, 0, 0};
  };

  // The sphere law between spheres centred at p and q (law 1 contact, 2
  // lubrication, any other none); force along the unit vector from p to q.
  Effort forceSpheres(const double* p, const double* q, double ra, double rb, int loi) const;
  // A sphere centred at p (radius rs) against a fibre centred at q (radius
  // rf, length L, unit axis u): the sphere's force, and its torque about the
  // fibre's centre, (c - q) x F with c the nearest point of the fibre's axis.
  Effort forceSphereFibre(const double* p, const double* q, double rs, double rf, double L, const double* u) const;
  // Fibres centred at p and q, the force between their closest axis points
  // and its torque about p.
  Effort forceFibres(const double* p, const double* q, double ra, double rb, double La, double Lb, const double* ua,
                     const double* ub) const;

private:
  Effort forceEntreParticules(const double* p, const double* q) const;
  Effort forceParoi() const;
  // Unit axis and length of the orientation vector at parameter `position`.
  double axe(int position, double* u) const;
  double distancePoints(const double* a, const double* b) const
  {
    double s = 0.0;
    for (int i = 0; i < dimension; ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(s);
  }
  double produitScalaire(const double* a, const double* b) const
  {
    double s = 0.0;
    for (int i = 0; i < dimension; ++i) s += a[i] * b[i];
    return s;
  }
  // Cross product: the 3-vector in three dimensions, the scalar in the first
  // value in two.
  void produitVectoriel(const double* a, const double* b, double* r) const;
  static double parametreApprocheMinimale(const double* w, const double* u, const double* v, int d);

  int dimension = 0;
  int periodicite = 0;
  int typeA = 0, typeB = 0;
  double toleranceParoi = 0.0;
  double toleranceParticules = 0.0;
  double facteurForce = 1.0;
  double couple = 0.0;
  double typeInteraction = 0.0;
};

} // namespace nuv
