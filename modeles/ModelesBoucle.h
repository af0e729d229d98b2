#pragma once

// The main loop of a run: the increment loop, the time step and the model
// that only holds fields.

#include "modeles/ModeleDeChamps.h"

#include <string>

class ModeleTerminaison;

// Runs the before model once, then, until the termination model says the
// run is finished (tested before every increment, the first included), adds 1
// to the counter and runs the increment model; then the after model once.
class ModeleIncremental : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleIncremental";

  explicit ModeleIncremental(Exemplaire e);
  // Counter name from "Data.NomCompteur" (default "Compteur").
  explicit ModeleIncremental(ManagerDeFichier* bloc);
  ModeleIncremental() = default;

  const char* getType() const override { return nomType; }
  // "Dependance.ModeleAvantDebut", "ModeleIncrement", "ModeleTerminaison",
  // "ModeleApresFin"; the increment and termination models are required.
  void MiseEnRelation() override;
  // The counter: an own, modifiable or inherited field, required.
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleIncremental(b); }
  Modele* Clone() const override { return new ModeleIncremental(); }

private:
  std::string nomCompteur = "Compteur";
  // The counter's holder, read at each increment: the increment model may
  // remesh or repartition, which replaces the field behind it.
  Champ_Par** slotCompteur = nullptr;
  Modele* increment = nullptr;
  ModeleTerminaison* terminaison = nullptr;
  Modele* avant = nullptr;
  Modele* apres = nullptr;
};

// Adds the time step to the time each time it runs.
class ModeleTemporel : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleTemporel";

  explicit ModeleTemporel(Exemplaire e);
  explicit ModeleTemporel(ManagerDeFichier* bloc) : ModeleDeChamps(bloc) {}
  ModeleTemporel() = default;

  const char* getType() const override { return nomType; }
  // Time ("Data.NomTemps", default "Temps"): own, modifiable or inherited;
  // step ("Data.NomPasDeTemps", default "PasDeTemps"): the same or a
  // parameter field.
  void MiseEnRelation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleTemporel(b); }
  Modele* Clone() const override { return new ModeleTemporel(); }

  // The time and step fields, null until the model is linked.
  Champ_Par* donneTemps() const { return slotTemps ? *slotTemps : nullptr; }
  Champ_Par* donnePasDeTemps() const { return slotPasDeTemps ? *slotPasDeTemps : nullptr; }

private:
  // Holders, read at each run (a remeshing replaces the fields behind them).
  Champ_Par** slotTemps = nullptr;
  Champ_Par** slotPasDeTemps = nullptr;
};

// Holds its own fields with their initial values; running it only shows the
// banner.
class ModeleConstant : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleConstant";

  explicit ModeleConstant(Exemplaire e);
  explicit ModeleConstant(ManagerDeFichier* bloc) : ModeleDeChamps(bloc) {}
  ModeleConstant() = default;

  const char* getType() const override { return nomType; }
  void Resoudre() override { Modele::Resoudre(); }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleConstant(b); }
  Modele* Clone() const override { return new ModeleConstant(); }
};

void enregistreModeleTemporel();
void enregistreModeleIncremental();
void enregistreModeleConstant();
