#pragma once

// A motion of a local frame: each resoudre moves the frame it was given by
// one step, from the values of its parameter fields. The kinds register one
// prototype each under their type name; creeSolveurMouvement makes a motion
// from a block's "Type". Every motion reads "Dimension", then
// "Data.NbChampParametre" n and the n names of "Data.ChampParametre" (the
// key is required even for n = 0; further words are ignored); the owning
// model finds the fields by name and adds them in that order, then gives the
// frame. The motion owns neither the fields nor the frame.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <list>
#include <memory>
#include <string>

class Champ_Par;
class ManagerDeFichier;
class RepereDefaut;

class SolveurMouvement
{
public:
  // Prototype constructor: registers this object under `nomType` (the first
  // registration stays) and prints "SolveurMouvement : " when verbose; the
  // kind then prints its type name and a line end.
  SolveurMouvement(Exemplaire, const char* nomType);
  SolveurMouvement() = default;
  // Keeps the block (not owned) and reads the keys every motion shares; a
  // missing or short one ends the run (master message, status 1).
  explicit SolveurMouvement(ManagerDeFichier* bloc);
  SolveurMouvement(const SolveurMouvement&) = delete;
  SolveurMouvement& operator=(const SolveurMouvement&) = delete;

  virtual const char* nomType() const = 0;
  // One step of the motion applied to the frame.
  virtual void resoudre() = 0;
  virtual ~SolveurMouvement();
  virtual SolveurMouvement* nouveau(ManagerDeFichier* bloc) = 0;
  virtual SolveurMouvement* nouveauDefaut() = 0;
  // The number of parameter fields the kind reads at every step (the owning
  // model refuses a motion given fewer); optional fields are not counted.
  virtual int nbChampsLus() const { return 0; }

  // From the block's "Type" (caller's); a block without "Type" gives null
  // and prints nothing; a type no kind registered ends the run.
  static SolveurMouvement* creeSolveurMouvement(ManagerDeFichier* bloc);
  // The default object of the kind, or null for an unknown name.
  static SolveurMouvement* creeSolveurMouvementParDefaut(const char* nomType);

  // Appends a parameter field (not owned), in the order of the names.
  void ajouteChampParametre(Champ_Par* champ);
  void setRepere(RepereDefaut* r) { repere = r; }

  // The parameter fields, created by the first ajouteChampParametre.
  std::unique_ptr<std::list<Champ_Par*>> champsParametres;
  std::unique_ptr<std::list<std::string>> nomsChampsParametres;
  // Given by the owning model; not owned.
  RepereDefaut* repere = nullptr;
  int nbChampParametre = 0;
  int dimension = 0;

protected:
  ManagerDeFichier* blocDonnees = nullptr;
};

RegistreParNom<SolveurMouvement>& registreSolveursMouvement();
