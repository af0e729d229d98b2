#pragma once

// The motion model: it owns a frame ("Data.Repere", see
// modeles/RepereDefaut.h) and the motions "Data.SolveurMouvement[0]",
// "[1]" ... that move it (geometrie/formes/SolveursMouvement.h), applied in
// key order at every run. Geometres that name the frame in their
// "Data.Repere" share it through their ModeleDeGeometres, so they follow.
// Registered as "ModeleDeMouvements".
//
// "Sauvegarde" and "Compteur" (no "Data." prefix) name parameter fields of
// the model: after the motions, when the first value of the first is not 0
// (NaN included), the master writes the frame as a "Repere" block into
// "<frame name>_<n>.kwd" in the working directory, n the first value of the
// second truncated toward zero (0 without it). The master's values decide
// for every process. A frame name holding '/' is refused with "Sauvegarde".
//
// At activation every motion gets its fields (by name, among all models)
// and the frame; a missing field, a motion given fewer fields than its kind
// reads, or one of another dimension than the frame ends the run.

#include "modeles/ModeleDeMouvements.h"

#include <memory>
#include <string>
#include <vector>

class SolveurMouvement;

class ModeleMouvementsRepere : public ModeleDeMouvements
{
public:
  static constexpr const char* nomType = "ModeleDeMouvements";

  explicit ModeleMouvementsRepere(Exemplaire e);
  explicit ModeleMouvementsRepere(ManagerDeFichier* bloc);
  ModeleMouvementsRepere();
  ~ModeleMouvementsRepere() override;

  const char* getType() const override { return nomType; }
  void Activation() override;
  void Resoudre() override;
  Geometre** donneGeometre(const char*) override { return nullptr; }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleMouvementsRepere(b); }
  Modele* Clone() const override { return new ModeleMouvementsRepere(); }

  // The file the frame is saved into for counter n.
  std::string nomFichierRepere(int n) const;

  std::vector<std::unique_ptr<SolveurMouvement>> solveursMouvement;
  std::string nomChampSauvegarde;
  std::string nomChampCompteur;

private:
  // The parameter field named by "Sauvegarde" or "Compteur"; ends the run
  // when it is not one.
  Champ_Par* champParametreExige(const std::string& nomChamp) const;
};

void enregistreModeleMouvementsRepere();
