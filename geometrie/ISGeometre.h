#pragma once

// Membership of the entry's position in a named geometre, its signed
// distance, or the geometre's colour or palette values there. Input 0 holds
// the point (its first three components; a shorter point lies in the plane
// z = 0, and so does a shorter centre), input 1 the tolerance t. The geometre is looked up by name among the registered
// models at every entry, so one made after the item is found; the item
// never owns it.
//
// The first mode that applies is run:
//  - "Palette" non-zero: output 0 takes the first five palette indicators
//    (1 for the palette colour nearest to the point's colour, 0 elsewhere);
//  - output 0 of three components or more: the red, green and blue levels,
//    in [0, 1];
//  - three inputs or more: D, the signed distance about the centre of input
//    2 with the selector of input 3 (truncated), into output 1, and into
//    output 0 the membership 1 when D > -t, else 0;
//  - otherwise by the flags: "Distance" writes D, the signed distance
//    (positive inside), into output 1 with "Appartient", into output 0
//    without it; "Appartient" writes the membership into output 0: D > -t
//    with "Distance", the geometre's own test at tolerance t without it.
// A geometre that gives no colour (or palette) in the first two modes stops
// the run with "Erreur :".

#include "modeles/particulaire/ItemSolveur.h"

#include <string>

class Geometre;

namespace nuv {

class ISGeometre : public ItemSolveurEnregistre<ISGeometre>
{
public:
  static constexpr const char* nomClasse = "ISGeometre";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISGeometre() = default;
  explicit ISGeometre(ManagerDeFichier* bloc);
  void calcule() override;

private:
  // A colour array of the geometre (caller's), or the run stops naming it.
  double* exigeCouleurs(double* valeurs, const char* quoi) const;

  std::string nomGeometre;
  Geometre* geometre = nullptr;
  int appartient = 0;
  int distance = 0;
  int palette = 0;
};

void enregistreISGeometre();

} // namespace nuv
