#pragma once

// The correction that removes the overlap of particle A (parameters 0 to 3:
// code, centre, radius, orientation) with particle B (4 to 7), or with the
// periodic image of B that asks for the largest one: outputs 0 the
// displacement of A's centre and 1 the change of A's orientation vector
// (Particules::correctionRecouvrement with the gap "DistanceMin", 0 by
// default). "Periodicite" (0 by default): 1 tries B shifted by +Lx, then
// -Lx; 2 tries the 15 positions of a sheared box (x + i Lx + j s, y + j Ly,
// i from -2 to 2, j from -1 to 1), in three dimensions each at z, z + Lz
// and z - Lz. Parameters 8 the periods and 9 the shear offset s (brought
// into one period: while s > Lx + 1e-5, s -= Lx), read as the mode needs.
// A candidate replaces the correction only when strictly larger (Euclidean
// norm of its 2 d values). Two identical particles get zeros.

#include "materiaux/particules/ItemParticule.h"

class ManagerDeFichier;

namespace nuv {

class ISRecouvrementEntreParticules : public ItemParticule<ISRecouvrementEntreParticules>
{
public:
  static constexpr const char* nomClasse = "ISRecouvrementEntreParticules";
  using ItemParticule::ItemParticule;
  ISRecouvrementEntreParticules() = default;
  explicit ISRecouvrementEntreParticules(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

private:
  int periodicite = 0;
  double distanceMin = 0.0;
};

} // namespace nuv
