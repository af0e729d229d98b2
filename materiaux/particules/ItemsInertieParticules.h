#pragma once

// Mass and inertia of one particle per entry. Parameters: 0 centre (only its
// component count, the dimension d: 2 or 3), 1 shape code, 2 radius r, 3
// orientation vector (its norm L), 4 density rho. Shapes: 1 sphere or disc,
// 2 fibre (cylinder with hemispherical caps), 3 cylinder or rectangle, 4
// spheroid or ellipse of semi-axes r and L/2.

#include "materiaux/particules/ItemParticule.h"

#include <vector>

namespace nuv {

// Volume in three dimensions, area in two; any code outside 1 to 4 ends the
// run with "erreur sur la geometrie " (without the blank in three
// dimensions when `sansBlanc`).
double volumeParticule(int dimension, int code, double r, double L, bool sansBlanc = false);

// Output 0: rho * volume.
class ISMasseParticule : public ItemParticule<ISMasseParticule>
{
public:
  static constexpr const char* nomClasse = "ISMasseParticule";
  using ItemParticule::ItemParticule;
  void prepare() override;
  void calcule() override;
};

// Output 0: in two dimensions the moment about the normal to the plane; in
// three the inertia tensor in global axes, row i and column j at i + 3 j.
// Codes 1, 2 and 4; others end the run with "erreur sur la geometrie ".
class ISMatriceInertie : public ItemParticule<ISMatriceInertie>
{
public:
  static constexpr const char* nomClasse = "ISMatriceInertie";
  using ItemParticule::ItemParticule;
  void prepare() override;
  void calcule() override;

  // The tensor in the particle's frame (its axis first), diagonal.
  static std::vector<double> matriceInertie3D(int code, double r, double L, double rho);
  static double momentInertie2D(int code, double r, double L, double rho);
  // Columns e1 (the unit axis), e2, e3 of the particle's frame, column j at
  // values 3 j to 3 j + 2.
  static std::vector<double> repereParticule(const double* orientation);
};

} // namespace nuv
