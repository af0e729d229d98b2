#pragma once

// Runs one element functional over the elements of its mesh and writes the
// results into its solution fields: element fields directly, node fields
// through the functional's element-to-node operator or item (see
// SimplexSolveurFonctionnel for "OperationsP1").
//
// The block "Data.SimplexSolveurFonctionnel" (required) names the functional
// ("Type", with the class's own keys) and the fields: "NbChampParametre" and
// "ChampParametre" (inputs, taken from the model's Dependance.Champ),
// "NbChampSolution" and "ChampSolution" (outputs, own or modifiable fields).
// A name with no field of its own stands for its family name_0, name_1 ...
//
// Model keys: "Data.Boucle" ("Frontiere": the boundary faces appended after
// the volume elements, none before they are built; "Total": volume elements
// and boundary faces; any other word, "Volume" by default: the volume
// elements), "Data.CalculMultiple" or "Data.ChoixMultiple" (one loop per
// member of the families, see ModeMultiple).

#include "modeles/ModeleDeChamps.h"
#include "modeles/particulaire/ModeMultiple.h"

#include <memory>
#include <string>
#include <vector>

class SolveurFonctionnel;
namespace nuv {
class SimplexSolveurFonctionnel;
}

class ModeleFonctionnel : public ModeleDeChamps
{
public:
  static constexpr const char* nomType = "ModeleFonctionnel";

  explicit ModeleFonctionnel(Exemplaire e);
  // Reads every key and builds the functional; its block is released once
  // the functional has read it.
  explicit ModeleFonctionnel(ManagerDeFichier* bloc);
  ModeleFonctionnel();
  ~ModeleFonctionnel() override;

  const char* getType() const override { return nomType; }
  // Fields are resolved by name at every run.
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleFonctionnel(b); }
  Modele* Clone() const override { return new ModeleFonctionnel(); }

private:
  void lance(std::vector<Champ_Par*>& parametres, std::vector<Champ_Par*>& solutions);

  int nbChampSolution = 0;
  int nbChampParametre = 0;
  ModeMultiple multiple;
  std::vector<std::string> nomsSolutions;
  std::vector<std::string> nomsParametres;
  int optionResoudre = 0;
  std::string boucle = "Volume";
  // Wall-clock time of the last loop, in seconds.
  double tempsDernier = 0.0;
  // The loop refers to the functional: it goes first.
  std::unique_ptr<nuv::SimplexSolveurFonctionnel> fonctionnel;
  std::unique_ptr<SolveurFonctionnel> boucleElements;
};

// The functional of a model block's "Data.SimplexSolveurFonctionnel" and its
// field-name lists, for the models that run one: the block is required, and
// so are its "NbChampSolution" and a registered "Type" (every process stops
// with status 1 otherwise, after the master's message).
struct BlocFonctionnel
{
  std::unique_ptr<nuv::SimplexSolveurFonctionnel> fonctionnel;
  ListesNomsChamps listes;
  int optionResoudre = 0;
};
BlocFonctionnel lireBlocFonctionnel(ManagerDeFichier& blocModele, const char* nomModele);

void enregistreModeleFonctionnel();
