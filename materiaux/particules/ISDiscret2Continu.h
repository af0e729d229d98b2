#pragma once

// One particle seen from the points of a mesh: run over mesh entries, the
// item writes at the entry's point x a signed indicator, positive inside the
// particle, and on request the particle's force spread over its volume and
// the rotation field of its torque. Periodic and sheared-periodic images of
// x are tried, so that a particle across a periodic boundary is seen from
// both sides; the image with the largest indicator (strictly) wins.
//
// Parameters: 0 the particle's centre c (its component count is the
// dimension, 2 or 3), 1 the point x, 2 the shape code (0 none, 1 sphere or
// disc, 2 fibre with hemispherical ends, 3 cylinder with flat ends, 4
// spheroid of semi-axes L/2 along its axis and r across), 3 the radius r, 4
// the orientation vector (its norm the length L), 5 the periodicity mode
// (0, 1, 2), 6 the periods, 7 the shear offset, 8 the particle's force, 9
// its torque (1 component in two dimensions, 3 in three); 6 to 9 are read
// only as the mode and the options need them.
//
// Outputs: 0 the indicator; 1 the force density (key "Force" 1); 2 the
// rotation field (keys "Force" and "Couple" both 1).

#include "materiaux/particules/ItemParticule.h"

class ManagerDeFichier;

namespace nuv {

class ISDiscret2Continu : public ItemParticule<ISDiscret2Continu>
{
public:
  static constexpr const char* nomClasse = "ISDiscret2Continu";
  using ItemParticule::ItemParticule;
  ISDiscret2Continu() = default;
  explicit ISDiscret2Continu(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

  // Volume (area in two dimensions) of the shape of the current entry: the
  // constants 3.1415926 and 4.188790133333333 for codes 1 and 2, the cylinder
  // and spheroid of the mass item for codes 3 and 4, 0 for any other code.
  static double volume(int dimension, int code, double r, double L);

private:
  double indicatrice(const double* x) const;
  double indicatriceFibre(const double* x, double r, double L, const double* u) const;
  void densiteForce(const double* x, double* D) const;
  void champRotation(const double* x, double* W) const;

  int dimension = 0;
  int periodicite = 0;
  int typeForme = 0;
  int force = 0;
  int couple = 0;
  // The current entry's particle.
  const double* centre = nullptr;
  double rayon = 0.0;
  double longueur = 0.0;
  double axe[3] = {0.0, 0.0, 0.0};
};

} // namespace nuv
