#pragma once

// The model that solves one finite-element problem at each run. It assembles
// nothing itself: from its block it builds a local (element) solver, optional
// boundary-face solvers and a global solver, links them with the boundary
// conditions of another model, and at every run hands the global solver the
// current mesh, parameter and solution fields (taken afresh by name, so that
// fields or meshes replaced between runs are seen), solves, and writes the
// solver's figures into result fields.
//
// Field families: a name X that no field bears stands for X_0, X_1 ...;
// "Data.CalculMultiple" runs the problem once per member (variant v takes
// member v of every family and the plain fields as they are);
// "Data.ChoixMultiple" C runs variant v only when C_v is not 0 at entity 0.

#include "modeles/ModeleDeChamps.h"

#include <memory>
#include <string>
#include <vector>

class ChampCL_Par;
class LoiRheologique;
class ModeleElementsFictifs;
class SolveurFrontiereLocal;
class SolveurLocal;
class SolveurMatriciel;

class ModeleElementsFinis : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleElementsFinis";

  explicit ModeleElementsFinis(Exemplaire e);
  // Reads the multiple-calculation keys and creates the solvers from
  // "Data.SolveurLocal", "Data.SolveurFrontiereLocal[k]" and "Data.Solveur".
  explicit ModeleElementsFinis(ManagerDeFichier* bloc);
  ModeleElementsFinis();
  // Deletes the solvers; the models it links to are not touched.
  ~ModeleElementsFinis() override;

  const char* getType() const override { return nomType; }
  void MiseEnRelation() override;
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleElementsFinis(b); }
  Modele* Clone() const override { return new ModeleElementsFinis(); }

  SolveurLocal* donneSolveurLocal() const { return solveurLocal.get(); }
  SolveurMatriciel* donneSolveurGlobal() const { return solveurGlobal.get(); }
  int donneNbSolveursFrontiere() const { return static_cast<int>(solveursFrontiere.size()); }
  int donneNbChampsParametres() const { return nbChampsParametres; }
  int donneNbChampsSolutions() const { return nbChampsSolutions; }
  const std::vector<std::string>& donneNomsParametres() const { return nomsParametres; }
  const std::vector<std::string>& donneNomsSolutions() const { return nomsSolutions; }
  const std::vector<int>& donneNbChampsParSolveur() const { return nbChampsParSolveur; }
  double donnePrecision() const { return precision; }
  int donneMethodeDeConvergence() const { return methodeConvergence; }
  int donneTypeDeNorme() const { return typeNorme; }
  int donneDimension() const { return dimension; }
  int donneNbSommets() const { return nbSommets; }
  double donneTempsAssemblage() const { return tempsAssemblage; }
  double donneTempsResolution() const { return tempsResolution; }

private:
  void lireSolveurLocal();
  void lireSolveursFrontiere();
  void lireModeleLocal();
  void lireSolveurGlobal();
  // The condition field of the linked condition model, or null.
  ChampCL_Par* donneChampCL() const;
  // Steps 4 to 6 of a run: the local model's arrays, then the parameter and
  // solution lists expanded over the families.
  void prepareChampsModeleLocal();
  void developpeParametres();
  void developpeSolutions();
  // One solve of the given lists, then the results (NaN residual stored as
  // 1e10 when `multiple`).
  void resout(std::vector<Champ_Par*>& parametres, std::vector<Champ_Par*>& solutions, bool multiple);
  void stockeResultats(bool multiple);
  // Whether variant v runs under "Data.ChoixMultiple" (collective).
  bool varianteChoisie(int v) const;

  int methode = 4;
  int preconditionneur = 21;
  double precision = 1e-7;
  int methodeConvergence = 1;
  int typeNorme = 1;
  int dimension = 0;
  int nbSommets = 0;
  int nbChampsSolutions = 0;
  int nbChampsParametres = 0;
  int calculMultiple = 0;
  int choixMultiple = 0;
  std::vector<std::string> nomsSolutions;
  std::vector<std::string> nomsParametres;
  double tempsAssemblage = 0.0;
  double tempsResolution = 0.0;
  // CodeDeConvergence, CodeDeConvergenceNL, NombreIterations,
  // NormeDuResiduInitial, NormeDuResiduFinal.
  Champ_Par* champsResultats[5] = {};
  std::string nomsResultats[5];
  std::string nomChoix;
  // The model named by "Dependance.ModeleCL"; only a condition model
  // (ModeleConditionsLimites) gives conditions.
  Modele* modeleCL = nullptr;
  // The laws of the models "Dependance.ModeleRheologique[k]", in k order
  // (owned by those models); the local solver receives them at every run.
  std::vector<LoiRheologique*> loisRheologiques;
  // The model named by "Dependance.ModeleElementsFictifs" when it is a
  // fictitious-element model: its mesh and fields go to the global solver
  // before each solve.
  ModeleElementsFictifs* modeleFictifs = nullptr;

  // Sub-blocks stay alive as long as the solvers made from them.
  std::unique_ptr<ManagerDeFichier> blocSolveurLocal;
  std::vector<std::unique_ptr<ManagerDeFichier>> blocsFrontiere;
  std::unique_ptr<ManagerDeFichier> blocSolveurGlobal;
  std::unique_ptr<SolveurLocal> solveurLocal;
  std::vector<std::unique_ptr<SolveurFrontiereLocal>> solveursFrontiere;
  // The raw array the global solver keeps.
  std::vector<SolveurFrontiereLocal*> tableauFrontiere;
  // Local solver first, then each face solver; the global solver keeps it.
  std::vector<int> nbChampsParSolveur;

  std::string nomModeleLocal;
  Modele* modeleLocal = nullptr;
  int nbChampsTransmis = 0;
  int nbChampsRecuperes = 0;
  std::vector<std::string> nomsSolutionsModeleLocal;
  std::vector<std::string> nomsParametresModeleLocal;
  // Refilled at every run; the global solver reads them during the run.
  std::vector<Champ_Par*> champsParametresModeleLocal;
  std::vector<Champ_Par*> champsSolutionsModeleLocal;

  std::unique_ptr<SolveurMatriciel> solveurGlobal;

  // The last run's expansion: every field in name order, and the size of
  // each name's family.
  std::vector<Champ_Par*> parametresDeveloppes;
  std::vector<int> taillesParametres;
  std::vector<Champ_Par*> solutionsDeveloppees;
  std::vector<int> taillesSolutions;
  // Size of the last parameter family expanded (0: none).
  int nbVariantes = 0;
};

void enregistreModeleElementsFinis();
