#pragma once

// The raster screen over one process's part of the computation mesh: meshes
// (ModifMaillage), solids (ZoneGeometrique) and zones are drawn on it, with
// periodic copies when asked, and the projection reads it back per element.
// A screen is the process's own: built over the box of its own and ghost
// nodes, never exchanged. Its console lines are written by every process.
//
// Order of use: construct (which sets the resolution), efface before each
// picture (drawing only sets pixels to 1), draw, read.

#include "geometrie/ecrans/EcranVirtuel.h"

class Maillage;
class ModifMaillage;
class ZoneGeometrique;
class Zone;

namespace KvPartitionnement {
class MaillageT;
}

class Ecran : public GrilleEcran {
public:
  // The box of the mesh's own and ghost nodes, then setResolution(n).
  Ecran(unsigned n, const KvPartitionnement::MaillageT& maillage);
  // The model's box and n, every pixel 0.
  explicit Ecran(const Ecran& modele);
  Ecran& operator=(const Ecran&) = delete;

  // The box of the mesh with its line " Maillage fond       Min : (...".
  void definitBoiteMaillage(const KvPartitionnement::MaillageT& maillage);
  void definitBoiteMaillage(const Maillage& maillage);
  // n pixels along the largest extent (at least 1 per axis; 1 on a thin
  // axis); pixels that stay in the array keep their values. Returns 1.
  int setResolution(unsigned n);

  // Drawing: 1 when drawn, 0 when refused (then nothing is drawn).
  // Every volume element of the mesh; unclipped, a mesh leaving the box is
  // refused with two lines on the error stream. Without a resolution the
  // run ends.
  int imprimer(const ModifMaillage& objet, bool clip);
  // The grid points of the solid's index box (upper bound excluded) that it
  // contains; unclipped, an index box leaving the grid or a contained point
  // already set is refused.
  int imprimer(const ZoneGeometrique& forme, bool clip);
  // Every grid point that the zone contains (asked with three coordinates,
  // the missing ones 0); the clip flag changes nothing.
  int imprimer(const Zone& zone, bool clip);
  // Marks the samples of one element in `cible` (an array of the grid's
  // size).
  void imprimeSimplex(const Simplex& element, std::vector<std::uint8_t>& cible) const { marqueSimplex(element, cible); }

  // Periodic copies on `ecran` of an object crossing the faces of the
  // periodic box [P, Q] (every axis but `a`): one copy per crossed axis,
  // shifted by a period back into the box, and in 3-D the corner copy. The
  // solid's period is shortened by twice the margin.
  static void imprimePeriodique(const double* P, const double* Q, const ModifMaillage& objet, unsigned a,
                                Ecran& ecran);
  static void imprimePeriodique(const double* P, const double* Q, const ZoneGeometrique& forme, unsigned a,
                                Ecran& ecran, double marge);
  // A translated copy of the object drawn with clipping, then deleted.
  static void imprimeCopieTranslatee(const ModifMaillage& objet, const double* vecteur, Ecran& ecran);
  static void imprimeCopieTranslatee(const ZoneGeometrique& forme, const double* vecteur, Ecran& ecran);

  // True when the object, drawn with clipping on a new screen built like
  // the model, sets no pixel already set on the model.
  static bool estSansRecouvrement(const ModifMaillage& objet, const Ecran& modele);
  static bool estSansRecouvrement(const ZoneGeometrique& forme, const Ecran& modele);

private:
  // True when `autre`'s set pixels are all free on this screen.
  bool aucunCommun(const Ecran& autre) const;
};
