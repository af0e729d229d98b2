#pragma once

// The region where a field lies between two thresholds: "Data.Champ" names
// a one-component node field of any model, "Data.ValeurSeuilMin" and
// "Data.ValeurSeuilMax" the optional bounds. A value equal to a bound is
// inside, and so is a value that is not a number; without bounds every
// node is inside. The field is found by name when the geometre is linked
// (activation) and read through its owner's slot, so a field its model
// replaces is seen at once.
//
// Only the node questions have an answer: the field's value at own node i
// (the indicator writes 1.0 or 0.0, the distance writes the value itself,
// at the same entry of the output field). A field has no value at an
// arbitrary point: distanceSignee answers NaN there, and estDedans, the
// in-range test of that NaN, answers true. The tolerances are not used.

#include "geometrie/Geometre.h"

#include <string>

class GeometreChamp : public Geometre
{
public:
  static constexpr const char* type = "GeometreChamp";

  explicit GeometreChamp(Exemplaire e);
  GeometreChamp() = default;
  explicit GeometreChamp(ManagerDeFichier* bloc);

  const char* nomType() const override { return type; }
  bool estDedans(const double* point, double tolerance) override;
  double distanceSigneeRelative(const double*, const double*, unsigned) override { return 0.0; }
  double distanceSignee(const double* point) override;
  int remplitIndicatrice(KvPartitionnement::MaillageT* maillage, Champ_Par* resultat, Champ_Par* tolerances) override;
  bool estDedansNoeud(KvPartitionnement::MaillageT* maillage, int noeud, double tolerance) override;
  int remplitDistance(KvPartitionnement::MaillageT* maillage, Champ_Par* resultat) override;
  double distanceNoeud(KvPartitionnement::MaillageT* maillage, int noeud) override;
  // Finds the field; a name that no model holds ends the run.
  void activation() override;
  Geometre* nouveau(ManagerDeFichier* bloc) override { return new GeometreChamp(bloc); }
  Geometre* nouveauDefaut() override { return new GeometreChamp(); }

  // Whether the value lies between the bounds (NaN included).
  bool dansIntervalle(double v) const;

  Champ_Par** champ = nullptr;
  std::string nomChamp;
  double valeurSeuilMin = 0.0;
  double valeurSeuilMax = 0.0;
  bool avecSeuilMin = false;
  bool avecSeuilMax = false;

private:
  // The field's value at node `noeud` of the mesh (own or ghost entry).
  double valeurNoeud(KvPartitionnement::MaillageT* maillage, int noeud) const;
};

void enregistreGeometreChamp();
