/*
 * Gives global solvers their default behaviour and creates them by name. A prototype registers
 * itself on construction; the two creation functions later find it and return what its clone
 * method builds, either from a parameter block or without one. Nearly all the other methods are
 * placeholders that print a notice and return a neutral value, so a derived class overrides those
 * it supports. The neutral 0 carries no error signal: only the printed notice tells a caller that
 * the operation did nothing.
 */
#include "solveurs/SolveurMatriciel.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <iostream>

namespace {

// The four notices differ in spacing, punctuation and output stream; the std::endl variants also
// flush.
void messageA()
{
  std::printf("Pas implemente dans SolveurMatriciel!!!\n");
}

void messageB()
{
  std::cout << "Pas implemente dans SolveurMatriciel " << std::endl;
}

void messageC()
{
  std::cout << "Pas implemente dans SolveurMatriciel" << std::endl;
}

void messageD()
{
  std::printf("Pas implemente dans SolveurMatriciel !!!\n");
}

}  // namespace

RegistreParNom<SolveurMatriciel>& registreSolveursMatriciels()
{
  // Created on first use, which lets prototypes in other source files register during static
  // initialisation in any order. It is never deleted, so lookups stay valid until the process
  // ends.
  static RegistreParNom<SolveurMatriciel>* registre = new RegistreParNom<SolveurMatriciel>;
  return *registre;
}

SolveurMatriciel::SolveurMatriciel(Exemplaire, const std::string& nomClasse)
{
  registreSolveursMatriciels().insere(nomClasse, this);
  // No line end is printed, so the next output continues on this line.
  if (modeVerbeux) std::printf("SolveurMatriciel : ");
}

// The limits are left to the subclasses that use them.
SolveurMatriciel::SolveurMatriciel(ManagerDeFichier* bloc_) : bloc(bloc_) {}

SolveurMatriciel::SolveurMatriciel() = default;

// Virtual, so deleting through a base pointer runs the derived destructor; the parameter block is
// not deleted here.
SolveurMatriciel::~SolveurMatriciel() = default;

const std::string& SolveurMatriciel::donneNom()
{
  static const std::string vide;
  messageA();
  return vide;
}

int SolveurMatriciel::Resoudre(double*, int, Champ_Par**, double, int, int)
{
  messageA();
  return 0;
}

int SolveurMatriciel::setChampCL(ChampCL_Par*)
{
  messageB();
  return 0;
}

int SolveurMatriciel::setChampsParametres(int, Champ_Par**)
{
  messageB();
  return 0;
}

int SolveurMatriciel::charge_ChampsFictifs(std::vector<Champ_Par*>)
{
  // Names the operation in its text, unlike the shared notices.
  std::cout << "charge_ChampsFictifs pas implemente dans SolveurMatriciel " << std::endl;
  return 0;
}

int SolveurMatriciel::setMaillageT(MaillageT*)
{
  messageB();
  return 0;
}

int SolveurMatriciel::setMaillageFictif(MaillageT*)
{
  messageB();
  return 0;
}

int SolveurMatriciel::setSolveurLocal(SolveurLocal*)
{
  messageC();
  return 0;
}

void SolveurMatriciel::setSolveursFrontiereLocaux(SolveurFrontiereLocal**, int)
{
  messageC();
}

void SolveurMatriciel::setNbChampsParSolveur(int*)
{
  messageC();
}

int SolveurMatriciel::getNombreIterations()
{
  messageC();
  return 0;
}

double SolveurMatriciel::getNormeDuResiduInitial()
{
  messageC();
  return 0.0;
}

// An unoverridden residual reads as 0.0, which a convergence test on this value alone could not
// tell from an exact solve.
double SolveurMatriciel::getNormeDuResidu()
{
  messageC();
  return 0.0;
}

int SolveurMatriciel::getCodeDeConvergence()
{
  messageC();
  return 0;
}

int SolveurMatriciel::getCodeDeConvergenceNL()
{
  messageC();
  return 0;
}

const std::string& SolveurMatriciel::donneMessageEchec() const
{
  // Prints nothing, unlike its neighbours, because an empty text is a valid answer here: no
  // failure to report.
  static const std::string aucun;
  return aucun;
}

void SolveurMatriciel::setChampsParametresModeleLocal(Champ_Par**)
{
  messageB();
}

void SolveurMatriciel::setChampsSolutionModeleLocal(Champ_Par**)
{
  messageB();
}

void SolveurMatriciel::setNbChampsModeleLocal(int, int)
{
  messageB();
}

void SolveurMatriciel::setModeleLocal(Modele*)
{
  messageB();
}

SolveurMatriciel* SolveurMatriciel::CloneMDF(ManagerDeFichier*)
{
  messageD();
  return nullptr;
}

SolveurMatriciel* SolveurMatriciel::Clone()
{
  messageD();
  return nullptr;
}

SolveurMatriciel* SolveurMatriciel::creeSolveurMatriciel(ManagerDeFichier* bloc)
{
  // Tested before the read, so a block without this key returns early and silently.
  if (!bloc->existeCle("Type")) return nullptr;
  std::string type;
  bloc->lireCleFormatee(type, "Type");
  SolveurMatriciel* prototype = registreSolveursMatriciels().trouve(type);
  if (prototype == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Attention : le solveur : %s n'existe pas!!!\n", type.c_str());
  return prototype->CloneMDF(bloc);
}

SolveurMatriciel* SolveurMatriciel::creeParNom(const std::string& nomClasse)
{
  SolveurMatriciel* prototype = registreSolveursMatriciels().trouve(nomClasse);
  if (prototype == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Attention : le solveur : %s n'existe pas!!!\n",
                         nomClasse.c_str());
  // Uses the clone that takes no parameter block, so the new solver gets only what the class sets
  // by itself. If the class does not override Clone, the result is null after a notice.
  return prototype->Clone();
}
