#pragma once

// Applies one pointwise item at every entry of its fields: the item comes
// from the block "Data.ItemSolveur" (its "Type", with the keys of the class),
// which also names the fields: "NbChampParametre" and "ChampParametre"
// (inputs), "NbChampSolution" and "ChampSolution" (outputs). A name with no
// field of its own stands for its family name_0, name_1 ...
//
// "Operations" (in the item block): "NbChampsATraiter" n (default 1),
// "Numero" (n solution numbers from 0; default the single number 0), then
// "Initialise" (n parameter-field names, "" for none: the solution starts
// the sweep from that field's values) and "Moyenner" (n flags: the solution
// is divided by the number of entries swept).
//
// Model keys: "Data.Boucle" ("Volume": entries up to the mesh's volume
// element count, element fields only; otherwise the fields' own ranges),
// "Data.Local" (non-zero: no combination across processes, averages by the
// process's own count), "Data.CalculMultiple" (one sweep per member r of the
// families) or "Data.ChoixMultiple" C (only the members r for which the
// field C_r is not 0 at entity 0 on some process).

#include "modeles/ModeleDeChamps.h"
#include "modeles/particulaire/ModeMultiple.h"

#include <memory>
#include <string>
#include <vector>

class SolveurParticulaire;
namespace nuv {
class ItemSolveur;
}

class ModeleParticulaire : public ModeleDeChamps
{
public:
  static constexpr const char* nomType = "ModeleParticulaire";

  explicit ModeleParticulaire(Exemplaire e);
  // Reads every key and builds the item; the item block is released once
  // the item has read it.
  explicit ModeleParticulaire(ManagerDeFichier* bloc);
  ModeleParticulaire();
  ~ModeleParticulaire() override;

  const char* getType() const override { return nomType; }
  // Every initialisation name must be a parameter field of the model.
  void MiseEnRelation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleParticulaire(b); }
  Modele* Clone() const override { return new ModeleParticulaire(); }

private:
  void lireOperations(ManagerDeFichier& blocItem);
  // Ends the run unless every node or element field (solutions first, then
  // parameters) has the entities of the first one; constant fields stand
  // beside any.
  void verifieTailles(const std::vector<Champ_Par*>& solutions, const std::vector<Champ_Par*>& parametres) const;
  // The entries swept, from the first parameter and first solution fields.
  void bornes(const Champ_Par* parametre, const Champ_Par* solution, int& premiere, int& fin) const;
  void lance(int premiere, int fin, std::vector<Champ_Par*>& parametres, std::vector<Champ_Par*>& solutions);

  int nbChampSolution = 0;
  int nbChampParametre = 0;
  ModeMultiple multiple;
  std::vector<std::string> nomsSolutions;
  std::vector<std::string> nomsParametres;
  std::vector<int> moyenner;
  std::vector<std::string> nomsInitialisation;
  // Rebuilt at every run from nomsInitialisation (null where "").
  std::vector<Champ_Par*> champsInitialisation;
  std::string boucle = "Tout";
  int local = 0;
  // Wall-clock time of the last sweep, in seconds.
  double tempsDernier = 0.0;
  std::unique_ptr<nuv::ItemSolveur> item;
  std::unique_ptr<SolveurParticulaire> balayage;
};

void enregistreModeleParticulaire();
