#pragma once

// A geometre made of a volume-element generator ("Data.Forme", read by
// FormeNewVERDefaut::creeFormeVER) placed in a frame: the frame named by
// "Data.Repere", which the owning model (ModeleDeGeometres) attaches from one
// of its motion models. Every point is converted to the frame's local
// coordinates (the generator's box coordinates) before the generator is
// asked; until a frame is attached the local coordinates are the global
// ones. Both keys are required.
//
// Besides the whole region it answers per cell and per colour; its counts of
// cells, sites and colours are the generator's. A cell or colour number the
// generator does not have lies nowhere: it answers false and the lowest
// double as distance (so a container of generators of different sizes asks
// each member only about what it holds), and no colour (-1) for such a cell.

#include "geometrie/Geometre.h"
#include "geometrie/ver/FormeNewVERDefaut.h"

#include <memory>
#include <string>

class RepereDefaut;

class GeometreVER : public Geometre
{
public:
  static constexpr const char* type = "GeometreVER";

  explicit GeometreVER(Exemplaire e);
  GeometreVER();
  explicit GeometreVER(ManagerDeFichier* bloc);
  ~GeometreVER() override;

  const char* nomType() const override { return type; }
  bool estDedansCellule(unsigned indice, const double* point, double tolerance) override;
  bool estDedans(const double* point, double tolerance) override;
  double distanceSigneeRelative(const double* point, const double* reference, unsigned ajoute) override;
  double distanceSignee(const double* point) override;
  double distanceCellule(unsigned indice, const double* point) override;
  double distanceCouleur(unsigned indice, const double* point) override;
  bool estDedansCouleur(unsigned indice, const double* point, double tolerance) override;
  std::int32_t couleurCellule(unsigned indice) override;
  Geometre* nouveau(ManagerDeFichier* bloc) override { return new GeometreVER(bloc); }
  Geometre* nouveauDefaut() override { return new GeometreVER(); }

  // The generator, or null (a default object has none).
  FormeNewVERDefaut* donneFormeVER() const { return formeVER.get(); }
  // The name of "Data.Repere".
  const std::string& donneNomRepere() const { return nomRepere; }
  // Attaches the frame (not owned); a frame whose dimension is not the
  // generator's ends the run.
  void setRepere(RepereDefaut* r);
  RepereDefaut* donneRepere() const { return repere; }

private:
  // The point in local coordinates, written into `local` (3 reals).
  const double* versLocal(const double* point, double* local) const;

  std::unique_ptr<FormeNewVERDefaut> formeVER;
  RepereDefaut* repere = nullptr;
  std::string nomRepere;
};

void enregistreGeometreVER();
