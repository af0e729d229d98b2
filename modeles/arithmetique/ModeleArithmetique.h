#pragma once

// Changes fields in place by a list of operations written in the model's own
// block as "Operation[0]", "Operation[1]" ... (up to the first missing index):
// "<target> <operator> <operand>", or "<target> =expr <expression> }" where
// the expression runs up to the first "}" (the key's closing brace).
//
// A target is one of the model's local fields (own, modifiable, inherited),
// an operand one of its parameter fields; an operand holding one value (a
// P0C field) applies to every entity and component. A name that is no field
// stands for its family name_0, name_1 ...: a family operand applies to the
// target once per member, a family target takes the operand in every member,
// and two families go pair by pair. Two names that are mesh models make a
// mesh operation: "=" copies the operand's mesh into the target model.
//
// Every run does the mesh operations first, then the field operations in
// their order, each followed by a ghost update of its target. Only names are
// kept: every run looks the fields up again, so fields replaced by their
// owners are found.

#include "modeles/ModeleDeChamps.h"

#include <string>
#include <vector>

class ModeleArithmetique : public ModeleDeChamps
{
public:
  static constexpr const char* nomType = "ModeleArithmetique";

  explicit ModeleArithmetique(Exemplaire e);
  explicit ModeleArithmetique(ManagerDeFichier* bloc);
  ModeleArithmetique();

  const char* getType() const override { return nomType; }
  // The base activation, then the operations are read and their names
  // resolved; a name that resolves to nothing ends the run.
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleArithmetique(b); }
  Modele* Clone() const override { return new ModeleArithmetique(); }

  struct Operation {
    std::string cible;
    std::string operateur;
    std::string operande; // the expression's text for "=expr"
  };
  const std::vector<Operation>& donneOperationsChamps() const { return operationsChamps; }
  const std::vector<Operation>& donneOperationsMaillages() const { return operationsMaillages; }

private:
  // Entry n: its words, then its field or mesh operations. Returns the last
  // entry it read (an expression may take in the values after its own).
  int lireOperation(int n);
  // Where the key's value of entry n ends, with the values that continue it;
  // `dernier` receives the last of them.
  int finValeurCle(int n, int& dernier) const;
  void resoutNoms(int n, const Operation& lue);
  void executeOperationChamp(const Operation& operation);
  void evalueExpression(const Operation& operation);
  void executeOperationMaillage(const Operation& operation);

  std::vector<Operation> operationsChamps;
  std::vector<Operation> operationsMaillages;
};

void enregistreModeleArithmetique();
