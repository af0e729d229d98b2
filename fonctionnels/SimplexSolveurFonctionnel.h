#pragma once

// Element functionals: objects that, for one element of the distributed mesh
// at a time, read the element-local values of a list of parameter fields and
// write element-local values of a list of solution fields. The element loop
// belongs to the driver (SolveurFonctionnel); a functional only computes on
// the element it is given.
//
// The base also carries the keys of the sub-block "OperationsP1", which tell
// the driver how element results reach node (P1) solution fields, one entry
// per solution field:
//   "OptionResoudre" (default 0): 0 one operator or item per field; non-zero
//     one item (the single "Operateur" word) that takes every field at once;
//   "NbChampsP1" n (default 1) and "Numero" (n solution positions from 0;
//     required when n > 1, else position 0);
//   "Initialise" n reals: the node field's start value (default 0);
//   "Moyenner" n words: "1" divides the node value by its element count; a
//     registered item name makes an averaging item;
//   "Operateur" n words: an assignment-operator word ("+=", "min=", "max=",
//     "*=", "-=", "/=", "nonnul=") or a registered item name.
// Without "OperationsP1" every list is empty: the functional suits element
// (P0) solution fields only.
//
// Every class registers one prototype under its name (the first registration
// of a name stays); the factory clones it from the functional's block, whose
// "Type" names the class.

#include "champs/OperateurAffecteur.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class ManagerDeFichier;
class Simplex;
class SimplexChampDefaut;

namespace nuv {

class SimplexSolveurFonctionnel
{
public:
  // Prototype constructor: registers this object under `nomClasse` and, when
  // verbose, prints "SimplexSolveurFonctionnel : " without a line end (the
  // class then prints its name and the line end).
  SimplexSolveurFonctionnel(Exemplaire, const char* nomClasse);
  SimplexSolveurFonctionnel() = default;
  // Reads the base keys; the block stays the caller's and is kept in
  // `donnees` for the subclass constructors only. A "Numero" entry outside
  // the solution list ends the run on every process.
  explicit SimplexSolveurFonctionnel(ManagerDeFichier* bloc);
  SimplexSolveurFonctionnel(const SimplexSolveurFonctionnel&) = delete;
  SimplexSolveurFonctionnel& operator=(const SimplexSolveurFonctionnel&) = delete;
  // Deletes the operators and items, never the element or the value sets.
  virtual ~SimplexSolveurFonctionnel();

  // The registered name; the base prints "Pas implemente dans
  // SolveurLocal!!!" and returns an empty text.
  virtual const std::string& donneNomClasse() const;
  // The solution value sets of the current element from its parameter sets
  // and its geometry.
  virtual void calcule() = 0;
  virtual void ecrire(std::ostream& flux) const;
  virtual void lire(std::istream& flux);
  // A new functional of the class from a block (the caller's) or by default;
  // the base prints "Pas implemente dans SolveurLocal!!!" and returns null.
  virtual SimplexSolveurFonctionnel* CloneMDF(ManagerDeFichier* bloc) const;
  virtual SimplexSolveurFonctionnel* Clone() const;
  // Called by the element-loop driver on every process before its first
  // element, with the mesh's dimension, even where the process has no
  // element: a class refuses there, on every process at once, what it
  // cannot compute on that mesh. The base accepts everything.
  virtual void debutBoucle(int dimension);

  // A functional (the caller's) of the class the block's "Type" names, or
  // null when the block has none or names no registered class (nothing
  // printed).
  static SimplexSolveurFonctionnel* creeSimplexSolveurFonctionnel(ManagerDeFichier* bloc);

  // Set by the driver before every calcule (not owned).
  Simplex* simplex = nullptr;
  std::vector<SimplexChampDefaut*>* solutions = nullptr;
  std::vector<SimplexChampDefaut*>* parametres = nullptr;

  // One entry per solution field when "OperationsP1" was given, else empty.
  std::vector<int> moyenner;
  std::vector<double> valeursInitiales;
  std::vector<std::unique_ptr<OperateurAffecteur<double>>> operateurs;
  std::vector<std::unique_ptr<ItemSolveur>> itemsOperateur;
  std::vector<std::unique_ptr<ItemSolveur>> itemsMoyenne;

  // The "OperationsP1" settings of a block, as the functional model reads
  // them to choose the driver's path.
  static int lireOptionResoudre(ManagerDeFichier& bloc);

protected:
  // Value set k of the current element's parameter or solution list. A list
  // shorter than what the class reads or writes ends the run with a message
  // naming the class, as does a solution set with fewer than `composantes`
  // values per node (the class would write past it).
  SimplexChampDefaut& parametre(int k) const;
  SimplexChampDefaut& solution(int k, int composantes = 1) const;

  // The block the object was built from (the caller's); null for default
  // objects and prototypes. Read by the constructors only.
  ManagerDeFichier* donnees = nullptr;

private:
  void lireOperationsP1(ManagerDeFichier& bloc, int nbChampSolution);
};

// Name -> prototype, created by the first registration, never emptied.
RegistreParNom<SimplexSolveurFonctionnel>& registreSimplexSolveursFonctionnels();

// Prints the name line of a registering functional class when verbose.
void imprimeNomFonctionnel(const char* nomClasse);

// What every registered functional class shares: the prototype constructor
// that registers the class under D::nomClasse and prints its name line, the
// class's name and the two factories.
template <class D>
class SimplexSolveurFonctionnelEnregistre : public SimplexSolveurFonctionnel
{
public:
  explicit SimplexSolveurFonctionnelEnregistre(Exemplaire e) : SimplexSolveurFonctionnel(e, D::nomClasse)
  {
    imprimeNomFonctionnel(D::nomClasse);
  }
  SimplexSolveurFonctionnelEnregistre() = default;
  explicit SimplexSolveurFonctionnelEnregistre(ManagerDeFichier* bloc) : SimplexSolveurFonctionnel(bloc) {}

  const std::string& donneNomClasse() const override
  {
    static const std::string nom(D::nomClasse);
    return nom;
  }
  SimplexSolveurFonctionnel* CloneMDF(ManagerDeFichier* bloc) const override { return new D(bloc); }
  SimplexSolveurFonctionnel* Clone() const override { return new D(); }
};

// The prototype of a functional class, on the heap and never deleted.
template <class D>
void enregistreFonctionnel()
{
  new D(exemplaire);
}

} // namespace nuv
