#pragma once

// The input model: reads stored results into a running computation each time
// it runs, with a new reader of the type "Data.TypeFichier" (default
// "EntreeVtf"), so it can sit in an increment loop and read, at every
// increment, the file that a counter field chooses: "<NomFichier>" when the
// increment number is -1, else "<NomFichier>_<n>" with the increment format.
// The increment number is "Data.Numero", replaced at every run by the value
// of the counter field "Data.NomCompteur" (default "Compteur") when the
// model sees such a field.
//
// With "DependanceALire.Maillage" the stored mesh replaces the partitioning
// of that mesh model at every run, spread over the processes as the mesh
// model spreads its own at activation: the fields of the mesh model and of its
// dependent models are recreated empty on the new partitioning, except the
// constant (P0C) ones, which keep their values; the mesh model then refreshes
// its published mesh fields. The fields named by "DependanceALire.Champ" (a
// name X standing for X_0, X_1 ... when no field is X) are then read, and
// their ghost copies updated. With "Data.Actif" 0 the model reads nothing.

#include "modeles/ModeleDeChamps.h"
#include "utilitaires/NumeroIncrement.h"

#include <memory>
#include <string>
#include <vector>

class Entree;
class ModeleMaillage;

class ModeleEntree : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleEntree";

  explicit ModeleEntree(Exemplaire e);
  // Reads the settings; a "Data.FormatNumIncr" other than %d or %0Nd ends
  // the run.
  explicit ModeleEntree(ManagerDeFichier* bloc);
  ModeleEntree();
  ~ModeleEntree() override;

  const char* getType() const override { return nomType; }
  // Resolves the mesh and the fields to read; an unknown reader type, or a
  // "DependanceALire.Maillage" that names no mesh model, ends the run.
  void MiseEnRelation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleEntree(b); }
  Modele* Clone() const override { return new ModeleEntree(); }

  // "Maillage" first when the mesh is read, then the fields' names.
  const std::vector<std::string>& donneNomsALire() const { return nomsALire; }
  // The reader of the latest run, null before the first.
  Entree* donneEntree() const { return entree.get(); }
  // The base name the latest run read.
  const std::string& donneNomLu() const { return nomLu; }

private:
  std::string nomFichier = "Input";
  std::string typeFichier = "EntreeVtf";
  int numero = -1;
  std::string nomCompteur = "Compteur";
  int actif = 1;
  FormatNumeroIncrement formatNumero;
  std::unique_ptr<Entree> entree;
  std::vector<std::string> nomsALire;
  std::string nomModeleMaillage;
  // That mesh model, which takes the mesh read.
  ModeleMaillage* modeleMaillageALire = nullptr;
  bool avecMaillage = false;
  std::string nomLu;
};

void enregistreModeleEntree();
