#pragma once

// A geometre made of a shape ("Data.Forme", read by FormeNewDefaut::creeForme)
// placed in a frame: the frame named by "Data.Repere", which the owning
// model (ModeleDeGeometres) attaches from one of its motion models, so that
// the geometre follows every motion of that frame. Every point is converted
// to the frame's local coordinates before the shape is asked; until a frame
// is attached (and for the geometres the program builds) the local
// coordinates are the global ones. Both keys are required.

#include "geometrie/FormeNewDefaut.h"
#include "geometrie/Geometre.h"

#include <memory>

class RepereDefaut;
#include <string>

class GeometreAnalytique : public Geometre
{
public:
  static constexpr const char* type = "GeometreAnalytique";

  explicit GeometreAnalytique(Exemplaire e);
  GeometreAnalytique();
  explicit GeometreAnalytique(ManagerDeFichier* bloc);
  // A named geometre on a shape of `dimension` coordinates built by the
  // program (it takes the shape).
  GeometreAnalytique(const std::string& nom, int dimension, std::unique_ptr<FormeNewDefaut> forme);
  ~GeometreAnalytique() override;

  const char* nomType() const override { return type; }
  bool estDedans(const double* point, double tolerance) override;
  double distanceSigneeRelative(const double* point, const double* reference, unsigned ajoute) override;
  double distanceSignee(const double* point) override;
  double* couleur(const double* point) override;
  double* DistanceE(const double* point) override;
  Geometre* nouveau(ManagerDeFichier* bloc) override;
  Geometre* nouveauDefaut() override;

  // The shape, or null (a default object has none).
  FormeNewDefaut* donneForme() const { return forme.get(); }
  // The nodes of the shape's own mesh in global coordinates, node i in row i
  // of `dimension` entries (row 0 not filled), written into `tableau` or,
  // when it is null, into a new array (the caller's). Without a shape mesh
  // `tableau` comes back unchanged.
  double* coordonneesNoeudsTransformees(double* tableau) const;

  // The name of "Data.Repere" ("" for a geometre built by the program).
  const std::string& donneNomRepere() const { return nomRepere; }
  // Attaches the frame (not owned); a frame whose dimension is not the
  // shape's ends the run.
  void setRepere(RepereDefaut* r);
  RepereDefaut* donneRepere() const { return repere; }

private:
  std::unique_ptr<FormeNewDefaut> forme;
  RepereDefaut* repere = nullptr;
  std::string nomRepere;
  // Coordinates per point: the shape block's "Dimension", 3 without it.
  int dimension = 3;
};

void enregistreGeometreAnalytique();
