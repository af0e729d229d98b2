#pragma once

// The characteristic function of a filled screen on the computation mesh:
// every element of the process's part gets, in a per-element scalar field,
// the fraction of its samples (about one per 0.9 pixel) that fall on set
// pixels, a real in [0, 1]. Everything about the grid is read through the
// screen's interface. The appended boundary-face rows get the fraction of
// their face.
//
// The screen, the partitioning and the field stay the caller's, also a
// field that remplitFncar creates.

#include "champs/parallele/ChampsPar.h"

class EcranVirtuel;
class Partitionnement;
class Simplex;

class ProjectionEcran {
public:
  ProjectionEcran(const EcranVirtuel* ecran, Partitionnement* partitionnement, P0_Scalaire_Par* champ)
    : ecran(ecran), partitionnement(partitionnement), champ(champ)
  {
  }

  // Null when the screen or the partitioning is missing. Without a field,
  // a new one named "Fncar" on the partitioning (the caller's). Fills every
  // element row of the partitioned mesh, then the ghost copies.
  P0_Scalaire_Par* remplitFncar();
  // The covered fraction of an element of the screen's vertex count; -1
  // without a screen or an element, 0 when no sample falls on the grid.
  double fractionElement(const Simplex* element) const;
  // The same for m vertices of the screen's dimension (d values each).
  double fractionSommets(const double* sommets, int m) const;

private:
  const EcranVirtuel* ecran;
  Partitionnement* partitionnement;
  P0_Scalaire_Par* champ;
};
