#pragma once

// The restart model: continues a run from stored results, read through a
// result reader chosen by type name ("Data.TypeFichier").
//
// At link time it picks the stored file: "<NomFichier>" alone, or
// "<NomFichier>_<Numero>" with the increment format; with "Data.AutoRestart"
// 1 the last stored increment found in the folder, which also switches the
// restart on ("Data.Actif"), so one data file serves a first run and its
// continuation. It then parses the file and resolves the fields to read
// ("DependanceALire.Champ", a name X standing for X_0, X_1 ... when no field
// is X). Restart models are activated before the mesh models: with
// "DependanceALire.Maillage" the stored mesh replaces the partitioning of that
// mesh model, so every field created afterwards lives on it. When it runs
// (normally first in the launcher's sequence) it reads the fields' values.

#include "modeles/ModeleDeChamps.h"
#include "utilitaires/NumeroIncrement.h"

#include <memory>
#include <string>
#include <vector>

class Entree;
class ModeleMaillage;

class ModeleReprise : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleReprise";

  explicit ModeleReprise(Exemplaire e);
  // Reads the settings; a "Data.FormatNumIncr" other than %d or %0Nd ends
  // the run.
  explicit ModeleReprise(ManagerDeFichier* bloc);
  ModeleReprise();
  ~ModeleReprise() override;

  const char* getType() const override { return nomType; }
  void MiseEnRelation() override;
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleReprise(b); }
  Modele* Clone() const override { return new ModeleReprise(); }

  bool estActif() const { return actif != 0; }
  // The increment the folder scan found, -1 when none (or no scan).
  int donneIncrementTrouve() const { return incrementTrouve; }
  // "Maillage" first when the mesh is read, then the fields' names.
  const std::vector<std::string>& donneNomsALire() const { return nomsALire; }
  // The reader (the model's), null before the link.
  Entree* donneEntree() const { return entree.get(); }

private:
  std::string nomFichier = "Input";
  // No reader is named "RepriseVtf": the default is the input model's.
  std::string typeFichier = "EntreeVtf";
  int numero = -1;
  int actif = 0;
  int autoRestart = 0;
  FormatNumeroIncrement formatNumero;
  std::unique_ptr<Entree> entree;
  std::vector<std::string> nomsALire;
  int incrementTrouve = -1;
  bool avecMaillage = false;
  // The mesh model whose partitioning the mesh read replaces (null when this
  // model lives on another mesh: that one is replaced in place).
  ModeleMaillage* modeleMaillageALire = nullptr;
};

void enregistreModeleReprise();
