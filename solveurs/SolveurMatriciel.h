#pragma once

// Base of the global (matrix) solvers through which a finite-element model
// drives any global solve, and the registry of global-solver classes by name.
// Operations a class does not provide print their base message and answer 0,
// 0.0 or null.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <string>
#include <vector>

class ManagerDeFichier;
class Champ_Par;
class ChampCL_Par;
namespace KvPartitionnement {
class MaillageT;
}
class Modele;
class SolveurLocal;
class SolveurFrontiereLocal;

class SolveurMatriciel {
public:
  using MaillageT = KvPartitionnement::MaillageT;

  // Prototype constructor: registers this object under `nom` (the first
  // registration stays) and prints "SolveurMatriciel : " when verbose.
  SolveurMatriciel(Exemplaire, const std::string& nom);
  explicit SolveurMatriciel(ManagerDeFichier* bloc);
  SolveurMatriciel();
  SolveurMatriciel(const SolveurMatriciel&) = delete;
  SolveurMatriciel& operator=(const SolveurMatriciel&) = delete;

  virtual ~SolveurMatriciel();
  virtual const std::string& donneNom();
  // temps receives the assembly and the solve times.
  virtual int Resoudre(double* temps, int nbChamps, Champ_Par** solutions, double tolerance,
                       int testConvergence, int normeResidu);
  virtual int setChampCL(ChampCL_Par* champCL);
  virtual int setChampsParametres(int nbChamps, Champ_Par** champs);
  virtual int charge_ChampsFictifs(std::vector<Champ_Par*> champs);
  virtual int setMaillageT(MaillageT* maillage);
  virtual int setMaillageFictif(MaillageT* maillage);
  virtual int setSolveurLocal(SolveurLocal* solveur);
  virtual void setSolveursFrontiereLocaux(SolveurFrontiereLocal** solveurs, int nombre);
  virtual void setNbChampsParSolveur(int* nombres);
  virtual int getNombreIterations();
  virtual double getNormeDuResiduInitial();
  virtual double getNormeDuResidu();
  virtual int getCodeDeConvergence();
  virtual int getCodeDeConvergenceNL();
  // Why the last solve failed (the library's message), empty when it did not.
  virtual const std::string& donneMessageEchec() const;
  virtual void setChampsParametresModeleLocal(Champ_Par** champs);
  virtual void setChampsSolutionModeleLocal(Champ_Par** champs);
  virtual void setNbChampsModeleLocal(int transmis, int recuperes);
  virtual void setModeleLocal(Modele* modele);
  virtual SolveurMatriciel* CloneMDF(ManagerDeFichier* bloc);
  virtual SolveurMatriciel* Clone();

  // A solver from a block's "Type"; null when the block has none. An
  // unregistered name ends the run on every process.
  static SolveurMatriciel* creeSolveurMatriciel(ManagerDeFichier* bloc);
  static SolveurMatriciel* creeParNom(const std::string& nom);

  int donneNbIterMaxLineaire() const { return nbIterMaxLineaire; }
  int donneNbIterMaxNonLineaire() const { return nbIterMaxNonLineaire; }

protected:
  std::string nom;
  ManagerDeFichier* bloc = nullptr;
  int nbIterMaxLineaire = 3000;
  int nbIterMaxNonLineaire = 10;
};

RegistreParNom<SolveurMatriciel>& registreSolveursMatriciels();
