#pragma once

// The model base class and the two process-wide model registries.
//
// Every model class registers one heap prototype at start-up under its type
// name: its function enregistreModeleX() does `new ModeleX(exemplaire)`, called
// from the table of enregistrement/SequenceEnregistrement.cpp in catalogue
// order; the class's prototype constructor hands the tag and its type-name
// constant to the one below, then prints that name and a line end while
// verbose. The data file then declares models
// by blocks with a "Type" key; the lifecycle functions create them from the
// prototypes, link them, activate them, and release them at the end of the
// run. Walks over the created models always go in byte-wise name order.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <map>
#include <memory>
#include <string>

class ManagerDeFichier;
class Partitionnement;
class ModeleDeChamps;
class Champ_Par;
class Geometre;

class Modele {
public:
  // Prototype constructor: registers this object under `type` (the first
  // registration of a name stays) and, when verbose, prints "Modele : "; the
  // registering class then prints its type name and a line end.
  Modele(Exemplaire, const char* type);
  // Block constructor: takes the block over; the name is the value of "Nom",
  // else the block's key name. Prints " <name>... " on every process.
  explicit Modele(ManagerDeFichier* bloc);
  // Default model: empty name, no block.
  Modele();
  Modele(const Modele&) = delete;
  Modele& operator=(const Modele&) = delete;

  // The type name, the same text the class registers under.
  virtual const char* getType() const = 0;
  // Resolves the "Dependance." references to other models, fields, meshes.
  virtual void MiseEnRelation() = 0;
  // Creates and initialises the model's own objects.
  virtual void Activation() = 0;
  // Runs the model unless it is switched off.
  virtual void ResoudreSiActif() = 0;
  // Prints the banner (master, verbose, "Affichage" 1).
  virtual void Resoudre();
  // Address of the holder's pointer to the field, geometre or partitioning of
  // that name, or null; callers keep the address and read through it.
  virtual Champ_Par** donneChamp(const char* nom);
  virtual Geometre** donneGeometre(const char* nom);
  virtual Partitionnement** donneMaillage(const char* nom, ModeleDeChamps* demandeur);
  virtual ~Modele();
  // A new model of the same class from a block (taken over) or by default.
  virtual Modele* CloneMDF(ManagerDeFichier* bloc) const = 0;
  virtual Modele* Clone() const = 0;

  const char* donneNom() const { return nom.c_str(); }
  double donneTempsCumule() const { return tempsCumule; }

protected:
  std::string nom;
  std::unique_ptr<ManagerDeFichier> bloc;
  // Cumulated wall-clock time of the model's runs, in seconds.
  double tempsCumule = 0.0;
  // "Affichage": 1 shows the banner of Resoudre.
  int affichage = 1;
};

// Type name -> prototype; created by the first registration, never emptied.
RegistreParNom<Modele>& registreTypesModeles();

// A model from a block with "Type", or null when the block has none (the
// block then stays the caller's). An unknown type or a name already taken
// ends the run.
Modele* creeModele(ManagerDeFichier* bloc);
// Creates a model of every block below `bloc` that has a "Type"; blocks
// without one are searched in turn, at any depth.
void creeModeles(ManagerDeFichier* bloc);
// A new default model of a registered type.
Modele* creeModeleParDefaut(const char* type);
void miseEnRelationDesModeles();
// Restart models first, then mesh models, then the others.
void activationDesModeles();

Modele* trouveModele(const char* nom);
bool existeModele(const char* nom);
// Removes the model from the registry (when it is registered there) and
// deletes it.
void detruitModele(Modele* modele);
// Deletes every model in name order and the registry itself.
void detruitModeles();
// Reports the models left in the registry, or the success line.
void verifieLiberationModeles();

// Lookups over every model in name order; the first non-null answer wins.
Champ_Par** trouveChamp(const char* nom);
bool existeChamp(const char* nom);
Geometre** trouveGeometre(const char* nom);
Partitionnement** trouveMaillage(const char* nom, ModeleDeChamps* demandeur);
