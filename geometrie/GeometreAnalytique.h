#pragma once

// A geometre made of a shape ("Data.Forme", read by FormeNewDefaut::creeForme)
// placed in a frame. Every point is converted to the frame's local
// coordinates before the shape is asked. Only the global frame exists so
// far: local coordinates are the global ones, and a block that names a
// frame ("Data.Repere") is refused rather than placed wrongly.

#include "geometrie/FormeNewDefaut.h"
#include "geometrie/Geometre.h"

#include <memory>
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

private:
  std::unique_ptr<FormeNewDefaut> forme;
  // Coordinates per point: the shape block's "Dimension", 3 without it.
  int dimension = 3;
};

void enregistreGeometreAnalytique();
