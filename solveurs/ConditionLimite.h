#pragma once

// Boundary condition of one node (or one element), the process-wide array of
// condition prototypes through which conditions are created (from a block, by
// name, by two-letter code, by index), and TabCL, the conditions of one
// element applied in order to a local solver's element system.
//
// A class's index in the prototype array travels between processes in place
// of the class: every process registers the same classes in the same order.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <iosfwd>

class ManagerDeFichier;
class SolveurLocal;

// Marks a condition without a local basis: getBase then returns its address.
extern const double baseAbsente;

class ConditionLimite {
public:
  // Prototype constructor: appends this object to the prototype array and
  // prints "ConditionLimite[<index>] : " when verbose; the class then prints
  // its name and keeps the index (prototypesConditions().nombre() - 1).
  explicit ConditionLimite(Exemplaire);
  ConditionLimite() = default;
  explicit ConditionLimite(ManagerDeFichier* bloc_) : bloc(bloc_) {}

  virtual ~ConditionLimite();
  // Changes the element system of the local solver for entry i of its table.
  virtual int applique(SolveurLocal* solveur, int i) const = 0;
  // True only for a class whose applique changes no element system at all,
  // whatever the system: an assembly may then leave out both the call and
  // the element matrix that it would have read. False unless a class says so.
  virtual bool laisseSystemeInchange() const { return false; }
  virtual ConditionLimite* Clone() const = 0;
  virtual int nbComp() = 0;
  virtual int get_est_cl(int c) = 0;
  // Writable address of the imposed flag of component c, or null when the
  // class has no flags.
  virtual int* set_est_cl(int c) = 0;
  virtual const double* get_valeurs() = 0;
  virtual double* set_valeurs() = 0;
  // A d x d row-major basis, or &baseAbsente.
  virtual const double* getBase() = 0;
  virtual const char* getType() const = 0;
  virtual int getIndiceType() const = 0;
  virtual int pack(char* adresse) const = 0;
  virtual int unpack(const char* adresse) = 0;
  virtual int size_pack() const = 0;
  // Sizes the condition for unpacking a form of `taille` bytes.
  virtual int alloue(int taille);
  virtual ConditionLimite* Copie() const = 0;
  virtual void fusionne(ConditionLimite* autre);
  virtual ConditionLimite* AlloueEtInitialise(int d, const double* drapeaux, const double* valeurs,
                                              const double* base, bool avecBase);
  virtual void affiche(std::ostream& flux) const = 0;
  virtual void lire(std::istream& flux) = 0;
  virtual ConditionLimite* creeSiNom(const char* nom, int taille) const = 0;
  virtual ConditionLimite* creeSiType(ManagerDeFichier* bloc) const;

  // From a block's "Type": the first prototype that answers; none ends the
  // run on every process.
  static ConditionLimite* creeConditionLimite(ManagerDeFichier* bloc);
  // The first prototype that answers the name, or null.
  static ConditionLimite* creeParNom(const char* nom, int taille);
  // From the keys "type" and "cl" of a block: a name of one or two letters
  // (one when "type" starts with 'd'), the size after a 'v'; null when no
  // class answers or a key is missing.
  static ConditionLimite* creeParCode(ManagerDeFichier* bloc);
  // A new condition of the class at that index; an index outside the array
  // ends the run.
  static ConditionLimite* creeParIndice(int indice);

protected:
  ManagerDeFichier* bloc = nullptr;
};

std::ostream& operator<<(std::ostream& flux, const ConditionLimite& condition);

TableauPrototypes<ConditionLimite>& prototypesConditions();

// The conditions of one element: one per element node in local node order,
// or one for an element unknown. The table owns its pointer array, not the
// conditions.
class TabCL {
public:
  explicit TabCL(int nombre);
  TabCL(const TabCL&) = delete;
  TabCL& operator=(const TabCL&) = delete;
  ~TabCL();

  int donneNombre() const { return nombre; }
  ConditionLimite** donneCL(int i) { return conditions + i; }
  // Applies entry 0, 1, ... in order; each sees the system as the previous
  // one left it.
  int applique(SolveurLocal* solveur);
  // True when every entry is a condition that leaves the system unchanged
  // (an empty entry is not).
  bool laisseSystemeInchange() const;

private:
  int nombre;
  ConditionLimite** conditions;
};
