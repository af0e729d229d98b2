#pragma once

// Branching in a data file: a test model stores comparisons between fields
// over the whole distributed domain as 1 or 0, and a conditional or switch
// model then chooses which models run from a condition field (typically the
// test's result). The choice is read from the master's value at entity 0 and
// broadcast, so every process runs the same models in the same order even
// when the condition field holds different values on different processes.

#include "modeles/ModeleDeModeles.h"

#include <string>
#include <vector>

// Runs the models of "Dependance.ModeleTrue[%d]" when the condition field
// ("Dependance.ChampCondition") is not 0 at entity 0, or when there is no
// condition field; those of "Dependance.ModeleFalse[%d]" when it is 0. A
// value that is not a number counts as not 0. The sub-models of
// "Dependance.Modele[%d]" are linked as in a sequence but run only when a
// list names them.
class ModeleConditionnel : public ModeleDeModeles {
public:
  static constexpr const char* nomType = "ModeleConditionnel";

  explicit ModeleConditionnel(Exemplaire e);
  explicit ModeleConditionnel(ManagerDeFichier* bloc) : ModeleDeModeles(bloc) {}
  ModeleConditionnel() = default;

  const char* getType() const override { return nomType; }
  // The sequence's links, the condition field and the two lists; a model
  // named twice in one list is run twice, after one warning.
  void MiseEnRelation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleConditionnel(b); }
  Modele* Clone() const override { return new ModeleConditionnel(); }

private:
  void lisListe(const char* cle, std::vector<Modele*>& liste);

  Champ_Par** condition = nullptr;
  std::vector<Modele*> modelesVrai;
  std::vector<Modele*> modelesFaux;
};

// Runs the k-th model of its list, k the condition field's value at entity 0
// truncated toward zero (1.9 runs the first). The list is read from the keys
// "Dependance.Modele1" .. "Dependance.Modele<N>", N = "Dependance.NombreModeles";
// a missing key adds nothing, so the models after it move up. A value with
// no model at its place, or no condition field, ends the run.
class ModeleSwitch : public ModeleDeModeles {
public:
  static constexpr const char* nomType = "ModeleSwitch";

  explicit ModeleSwitch(Exemplaire e);
  explicit ModeleSwitch(ManagerDeFichier* bloc) : ModeleDeModeles(bloc) {}
  ModeleSwitch() = default;

  const char* getType() const override { return nomType; }
  void MiseEnRelation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleSwitch(b); }
  Modele* Clone() const override { return new ModeleSwitch(); }

  const std::vector<Modele*>& donneModelesSwitch() const { return modelesSwitch; }
  // Position in the list of the model the last run chose, from 0; -1 before.
  int donneIndiceChoisi() const { return indiceChoisi; }

private:
  // Empty without "Dependance.ChampCondition"; the field is then a
  // parameter field of this name.
  std::string nomCondition;
  std::vector<Modele*> modelesSwitch;
  int indiceChoisi = -1;
};

// For k = 0 .. n - 1 (n the count of "Data.ChampSolution", default 1), stores
// into result field k the outcome of "Test[k]" ("A op B", A and B parameter
// fields): 1 when op holds for every own entry of A and the matching entry
// of B (one value or one component of B serves for all) on every process,
// else 0, the same on every process. Operators: == != < <= > >= && ||; a
// value that is not a number fails "==" and passes the others; an unknown
// operator warns and passes.
class ModeleTest : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleTest";

  explicit ModeleTest(Exemplaire e);
  explicit ModeleTest(ManagerDeFichier* bloc) : ModeleDeChamps(bloc) {}
  ModeleTest() = default;

  const char* getType() const override { return nomType; }
  // The field-model activation, then the result fields and the tests; more
  // result fields than tests ends the run.
  void Activation() override;
  // One collective per result field.
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleTest(b); }
  Modele* Clone() const override { return new ModeleTest(); }

private:
  struct Test {
    std::string premier;
    std::string operateur;
    std::string second;
  };
  std::vector<std::string> nomsResultats;
  std::vector<Test> tests;
};

void enregistreModeleConditionnel();
void enregistreModeleSwitch();
void enregistreModeleTest();
