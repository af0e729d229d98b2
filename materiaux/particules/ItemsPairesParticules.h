#pragma once

// Items on a pair of particles A (parameters 0 to 3: code, centre, radius,
// orientation) and B (4 to 7) at the current entry.

#include "materiaux/particules/ItemParticule.h"

namespace nuv {

// Gap between A and the nearest periodic image of B. Parameters 8 the
// periodicity mode (0 none, 1 periodic, 2 sheared periodic), 9 the periods
// Px, Py (, Pz), 10 the shear offset s (first value), read as the mode needs
// them. Outputs: 0 the gap; 1, when given, the unit vector from A to that
// image; 2, when given and the mode is above 1, the image's row (-1, 0, 1).
// A pair that is one particle gives the gap 1e10 (rA + rB), that value in
// every component of output 1 and row 0.
class ISDistanceEntreParticules : public ItemParticule<ISDistanceEntreParticules>
{
public:
  static constexpr const char* nomClasse = "ISDistanceEntreParticules";
  using ItemParticule::ItemParticule;
  void prepare() override;
  void calcule() override;

  // The images of B are tried in a fixed order, B itself first; one replaces
  // the best only when strictly nearer, so the first of equal gaps stays. B
  // is left at its nearest image; `ligne` receives its row in mode 2.
  double distancePeriodique2D(const Particules& a, Particules& b, int& ligne) const;
  double distancePeriodique3D(const Particules& a, Particules& b, int& ligne) const;

private:
  // Periods and the offset brought into one period (while s > Px + 1e-5,
  // s -= Px; a negative offset stays), read for the current entry.
  void lirePeriodes(unsigned d);

  int periodicite = 0;
  double periodes[3] = {0.0, 0.0, 0.0};
  double decalage = 0.0;
};

// Parameters 0 point A (its component count is the dimension d), 1 a list of
// directions of d values each, 2 point B, 3 the index k of the direction v,
// 4 (only when the model gives exactly five parameters) one integer m per
// direction. Output 0: -(B - A).v / 2 + m v_x / 2.
class ISCorrectionDistanceAB : public ItemParticule<ISCorrectionDistanceAB>
{
public:
  static constexpr const char* nomClasse = "ISCorrectionDistanceAB";
  using ItemParticule::ItemParticule;
  void prepare() override;
  void calcule() override;
};

// Output 0 from the radii alone, d the component count of A's orientation:
// -(rA + rB)^(-3/2) in two dimensions, -((rA + rB) / (rA rB))^2 in three.
class ISCoefficientInteraction : public ItemParticule<ISCoefficientInteraction>
{
public:
  static constexpr const char* nomClasse = "ISCoefficientInteraction";
  using ItemParticule::ItemParticule;
  void prepare() override;
  void calcule() override;
};

} // namespace nuv
