#pragma once

// Fills solution fields entity by entity from a multi-parameter table: the
// values of the parameter fields at an entity are the query, the table's
// multilinear interpolation gives one value per value column.
//
// The table is the multi-column tabulated function (CourbeTabuleeMulti, P
// inputs and V values per row) held by the key "Data.NomCleSecondaire"
// ("Solide" by default) of the block "Data.NomClePrimaire" (by default the
// last solution field's name) of the keyword file that holds "Data.Fichier"
// (an included file, or the data file itself). Parameter field j < P - 1
// gives table parameter j, parameter field P - 1 the variable of the rows;
// solution field k receives value column k. "Data.Operation" takes "Min",
// "Max" or "StepMode" and changes nothing yet.
//
// Every process reads the table and fills its own and ghost entities itself:
// no exchange, and ghosts equal their owners as long as the parameter
// fields' ghosts do.

#include "modeles/ModeleDeChamps.h"

#include <memory>
#include <string>
#include <vector>

class Fonction;
class Tabulation;
struct ClesTable;
struct EspaceTravailTabulation;

class ModeleZoneTableMulti : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleZoneTableMulti";

  explicit ModeleZoneTableMulti(Exemplaire e);
  explicit ModeleZoneTableMulti(ManagerDeFichier* bloc);
  ModeleZoneTableMulti();
  ~ModeleZoneTableMulti() override;

  const char* getType() const override { return nomType; }
  // The own fields, then the field names and the table; a missing field,
  // file, block or function, or a table the fields cannot query, ends the
  // run with status 1.
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleZoneTableMulti(b); }
  Modele* Clone() const override { return new ModeleZoneTableMulti(); }

private:
  void lireTable(const ClesTable& cles);
  // Ends the run unless every solution field, and every parameter field
  // that is not constant, has the entities of the first solution field.
  void verifieEntites(const std::vector<Champ_Par*>& parametres, const std::vector<Champ_Par*>& solutions) const;

  std::vector<std::string> nomsParametres;
  std::vector<std::string> nomsSolutions;
  std::string clePrimaire;
  std::string cleSecondaire = "Solide";
  std::string operation = "Neant";
  std::unique_ptr<Fonction> fonction;
  std::unique_ptr<Tabulation> table;
  std::unique_ptr<EspaceTravailTabulation> travail;
};

void enregistreModeleZoneTableMulti();
