#pragma once

// Items that keep a particle against or within walls by rewriting its
// centre in output 0; a component an item does not write keeps the value
// the output field holds. Only spheres (code 1) are moved, but by
// ISCLCouetteTaylor, which also slides fibres along their axis. Where the
// geometry gives no answer (a root of a negative number, a centre on an
// axis) the particle is left where it is.

#include "materiaux/particules/ItemParticule.h"

class ManagerDeFichier;

namespace nuv {

// Parameters 0 to 3 the particle (code, centre, radius, orientation), 4 a
// point P of the wall, 5 its direction V (two dimensions) or first in-plane
// direction V1, 6 the second V2 (three dimensions): a sphere is put one
// radius on the normal's side of the wall (Particules::repousseParoi...).
class ISCLPlan : public ItemParticule<ISCLPlan>
{
public:
  static constexpr const char* nomClasse = "ISCLPlan";
  using ItemParticule::ItemParticule;
  void prepare() override;
  void calcule() override;
};

// Parameters 0 centre c, 1 code, 2 ball centre C, 3 ball radius R, 4
// tolerance t. When t > |(|c - C|^2 - R^2)| the sphere's y is put on the
// ball's surface below or above it (only y is written).
class ISCLBoule : public ItemParticule<ISCLBoule>
{
public:
  static constexpr const char* nomClasse = "ISCLBoule";
  using ItemParticule::ItemParticule;
  void prepare() override;
  void calcule() override;
};

// Parameters 0 centre c, 1 code, 2 a point C of the axis (parallel to z), 3
// radius R, 4 tolerance t. Within t of the surface the centre moves
// radially onto it (x, y written; z copied in three dimensions).
class ISCLCylindre : public ItemParticule<ISCLCylindre>
{
public:
  static constexpr const char* nomClasse = "ISCLCylindre";
  using ItemParticule::ItemParticule;
  void prepare() override;
  void calcule() override;
};

// A channel whose upper wall y = profil(x) falls from 1 (x <= 2) to 0.5
// (x >= 8). Parameters 0 centre, 1 code, 2 tolerance t: within t of the wall
// a sphere's y becomes profil(x).
template <class D>
class ItemCouchemince : public ItemParticule<D>
{
public:
  using ItemParticule<D>::ItemParticule;
  void prepare() override;
  void calcule() override;
};

// The cosine profile, 0.75 + 0.25 cos(pi (x/6 - 1/3)) between 2 and 8.
class ISCLThinLayer : public ItemCouchemince<ISCLThinLayer>
{
public:
  static constexpr const char* nomClasse = "ISCLThinLayer";
  using ItemCouchemince::ItemCouchemince;
  static double profil(double x);
};

// The quintic profile 1 - S((x - 2)/6) / 2, S(u) = 10u^3 - 15u^4 + 6u^5.
class ISCLThinLayer1 : public ItemCouchemince<ISCLThinLayer1>
{
public:
  static constexpr const char* nomClasse = "ISCLThinLayer1";
  using ItemCouchemince::ItemCouchemince;
  static double profil(double x);
};

// The annular gap between coaxial cylinders of radii Ri < Ro about the z
// axis: spheres and fibres are kept the clearance delta away from both
// walls (only x and y change). Keys "RayonInterieur", "RayonExterieur",
// "Decalage", all required. Parameters 0 centre, 1 code, 2 radius, 3
// orientation.
class ISCLCouetteTaylor : public ItemParticule<ISCLCouetteTaylor>
{
public:
  static constexpr const char* nomClasse = "ISCLCouetteTaylor";
  using ItemParticule::ItemParticule;
  ISCLCouetteTaylor() = default;
  explicit ISCLCouetteTaylor(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

private:
  double rayonInterieur = 0.0;
  double rayonExterieur = 0.0;
  double decalage = 0.0;
};

} // namespace nuv
