#pragma once

// The zone covered by the elements of a three-dimensional mesh read from a
// text mesh file: a point is inside when an element holds it strictly (a
// point on a face shared by two elements, or on the mesh's boundary, is
// outside). The mesh is written in its own coordinates and attached at
// "point_attach", the position of its origin in the space of the
// computation; its nodes are held relative to that point. The zone's motion
// moves the mesh (at the reading, then at every setTemps from where it
// stands), and with a rotation motion "rot_init" turns it once more by that
// angle at the reading. It has no distance.
//
// Queries look among the elements of the point's cell in a bounding grid,
// built on the first query after the mesh moved.

#include "geometrie/zones/Zone.h"
#include "maillage/Vecteur.h"

#include <memory>
#include <string>

class Maillage;
class GrilleElements;

class ZoneMaillage : public ZoneClasse<ZoneMaillage> {
public:
  static const std::string nomClasse;
  static const char* const messageEgalite;

  explicit ZoneMaillage(Exemplaire e);
  ZoneMaillage();
  ZoneMaillage(const ZoneMaillage& autre);
  ZoneMaillage& operator=(const ZoneMaillage& autre);
  ~ZoneMaillage() override;

  void imprimer(std::ostream& flux) const override;
  // The motion lines on standard output, then the mesh moved by the motion
  // at t.
  void setTemps(double t) override;
  // "nom_fich_maillage" (required; read whole), "point_attach" (required:
  // "dimension", "point"; of the mesh's dimension, else the run ends),
  // "resolution" and "rot_init". A missing required key is named on the
  // error stream and leaves the zone without its mesh or point.
  void Lire_MDF(ManagerDeFichier* bloc) override;
  // Three coordinates only; every refusal is a line on the error stream.
  bool Contiens_tu(const Vecteur<double>& x) const override;
  bool Contiens_tu(const double* x, unsigned n) const override;

  // The mesh, in coordinates relative to the attachment point (null before
  // the reading), and the resolution read.
  const Maillage* donneMaillage() const { return le_maillage.get(); }
  unsigned donneResolution() const { return resolution; }
  const Vecteur<double>& donnePointAttache() const { return point_attach; }
  const std::string& donneNomFichierMaillage() const { return nom_fich_maillage; }

private:
  void copieMembres(const ZoneMaillage& autre);
  void libere();
  // Every node p := T(p + a) - a for the transformation of the motion.
  void deplaceNoeuds(const MvtCorpsRigide& mouvement);
  // The element test shared by both query forms, after the checks.
  bool contientRelatif(const double* x) const;

  std::string nom_fich_maillage;
  std::unique_ptr<Maillage> le_maillage;
  Vecteur<double> point_attach;
  double rot_init = 0.0;
  unsigned resolution = 0;
  mutable std::unique_ptr<GrilleElements> grille;  // null until a query needs it
};
