#pragma once

// Fills the model's first own field, a node vector field, with a closed-form
// velocity or position ("Data.Fonction.Type"): a Poiseuille profile along one
// coordinate, a Couette profile, a rigid rotation in the plane about the
// origin, the node coordinates, or a rigid rotation about an axis in space
// (ω n × (x − p), the axis through p along n). Test cases and simple set-ups
// use it to impose a known flow. Every run fills the own nodes from their
// coordinates and then updates the ghost copies.

#include "maillage/Plan.h"
#include "modeles/ModeleDeChamps.h"

#include <string>
#include <vector>

class ModeleAnalytique : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleAnalytique";

  explicit ModeleAnalytique(Exemplaire e);
  explicit ModeleAnalytique(ManagerDeFichier* bloc) : ModeleDeChamps(bloc) {}
  ModeleAnalytique() = default;

  const char* getType() const override { return nomType; }
  // The own fields, then the function's keys. A kind that computes from data
  // without "Data.Fonction.Data", or a target missing or too small for it,
  // ends the run ("Erreur :").
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleAnalytique(b); }
  Modele* Clone() const override { return new ModeleAnalytique(); }

private:
  void remplitPoiseuille(Champ_Par& champ, int d) const;
  void remplitCouette(Champ_Par& champ, int d) const;
  void remplitRotation2D(Champ_Par& champ) const;
  void remplitCoordonnees(Champ_Par& champ, int d) const;
  // False, with the reason on the error stream, when nothing could be filled.
  bool remplitVitesseRotation(Champ_Par& champ) const;

  std::string type;
  // Poiseuille: a, b, c, component, coordinate; Couette: c0, c1; Rotation2D: ω.
  std::vector<double> donnees;
  double omega = 0.0;
  Plan plan;
};

void enregistreModeleAnalytique();
