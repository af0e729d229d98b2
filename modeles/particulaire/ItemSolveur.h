#pragma once

// Pointwise items: operators applied entry by entry over a set of fields (a
// node of node fields, an element of element fields, the single value of a
// constant field). At every entry an item reads its input views ("parametre"
// fields) and writes its output views ("solution" fields); the views point
// into the fields' own storage, so writing an output writes the field.
//
// The driver (SolveurParticulaire) calls, once per sweep: prepare, calcule
// at every entry, termine, then reduit unless the sweep is local. A view on a
// constant field stays on its single value whatever the entry, so an item
// that accumulates into such an output folds every entry of the sweep.
//
// Every item class registers one prototype under its class name (the first
// registration of a name stays). An item built from a keyword block reads all
// its keys in its block constructor: the block is deleted by its owner as
// soon as CloneMDF returns.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class Champ_Par;
class ManagerDeFichier;

namespace nuv {

class ItemChamp;

class ItemSolveur
{
public:
  // Prototype constructor: registers this object under `nomClasse` and, when
  // verbose, prints "ItemSolveur : " without a line end (the class then
  // prints its name and the line end).
  ItemSolveur(Exemplaire, const char* nomClasse);
  ItemSolveur() = default;
  ItemSolveur(const ItemSolveur&) = delete;
  ItemSolveur& operator=(const ItemSolveur&) = delete;
  virtual ~ItemSolveur();

  // The registered name; the base prints "Pas implemente dans ItemSolveur"
  // and returns an empty text.
  virtual const std::string& donneNomClasse() const;
  // The outputs of the current entry from its inputs.
  virtual void calcule() {}
  // Collective: combines the outputs across processes after the sweep.
  virtual void reduit() {}
  // Once before the first entry of a sweep, and once after its last one.
  virtual void prepare() {}
  virtual void termine() {}
  // Once, when the model that holds the item links its models: an item that
  // names another model finds it here, so that a wrong name stops the run
  // before any sweep.
  virtual void MiseEnRelation() {}
  virtual void ecrire(std::ostream& flux) const;
  virtual void lire(std::istream& flux);
  // A new item of the class from a block (the caller's), or by default; the
  // base prints "Pas implemente dans ItemSolveur" and returns null.
  virtual ItemSolveur* CloneMDF(ManagerDeFichier* bloc) const;
  virtual ItemSolveur* Clone() const;

  // The view lists of the current entry (the driver's, not owned).
  void setItemsSolution(std::vector<ItemChamp*>* vues) { solutions = vues; }
  void setItemsParametre(std::vector<ItemChamp*>* vues) { parametres = vues; }

  // A default item of a registered class, or null (nothing printed).
  static ItemSolveur* creeItemSolveurParNom(const char* nom);
  // An item of the class the block's "Type" names, or null when the block
  // has no "Type" or names no registered class (nothing printed).
  static ItemSolveur* creeItemSolveur(ManagerDeFichier* bloc);

protected:
  // Output and input view i of the current entry. A position that the
  // driver's lists do not hold ends the job: the item's keys asked for more
  // fields than the model gave it.
  ItemChamp& sortie(std::size_t i) const;
  ItemChamp& entree(std::size_t i) const;
  // Ends the job when the view holds fewer than n components ("solution"
  // or "parametre" view at that position): an item never reads or writes
  // past a field's block.
  void exigeComposantes(const ItemChamp& vue, unsigned n, const char* genre, std::size_t position) const;
  std::size_t nbSorties() const { return solutions ? solutions->size() : 0; }
  std::size_t nbEntrees() const { return parametres ? parametres->size() : 0; }
  enum class Reduction { Minimum, Maximum, Somme };
  // Collective: for each of the first n outputs, one all-reduction in place
  // of its components over the run's communicator. A process whose view
  // points at no value (it swept no entry of a node or element field) takes
  // part with the operation's neutral value and keeps nothing.
  void reduitSorties(int n, Reduction reduction) const;

  // Keys of the item block: the value, or the default when the key is absent.
  static int lireEntier(ManagerDeFichier& bloc, const char* cle, int defaut);
  static double lireReel(ManagerDeFichier& bloc, const char* cle, double defaut);
  static std::string lireMot(ManagerDeFichier& bloc, const char* cle, const char* defaut);
  // A field value read as an integer (a count, a mode, a flag), truncated
  // toward zero; one that no int holds, or not a number, gives `horsBornes`.
  static int entierTronque(double x, int horsBornes);

  std::vector<ItemChamp*>* solutions = nullptr;
  std::vector<ItemChamp*>* parametres = nullptr;
};

// Name -> prototype, created by the first registration, never emptied.
RegistreParNom<ItemSolveur>& registreItemsSolveur();

// What every registered item class shares: the prototype constructor that
// registers the class under D::nomClasse and prints its name line, the
// class's name, and the two factories (the block constructor when the class
// has one, else the default one).
template <class D>
class ItemSolveurEnregistre : public ItemSolveur
{
public:
  explicit ItemSolveurEnregistre(Exemplaire e);
  ItemSolveurEnregistre() = default;

  const std::string& donneNomClasse() const override
  {
    static const std::string nom(D::nomClasse);
    return nom;
  }
  ItemSolveur* CloneMDF(ManagerDeFichier* bloc) const override
  {
    if constexpr (std::is_constructible_v<D, ManagerDeFichier*>)
      return new D(bloc);
    else
      return new D();
  }
  ItemSolveur* Clone() const override { return new D(); }
};

// One new view per field (creeItemChamp), owned by the result, whose
// addresses are appended to `adresses` in field order: the lists a driver
// hands to an item.
std::vector<std::unique_ptr<ItemChamp>> creeVuesChamps(const std::vector<Champ_Par*>& champs,
                                                       std::vector<ItemChamp*>& adresses);

// Prints the name line of a registering item class when verbose.
void imprimeNomItem(const char* nomClasse);

template <class D>
ItemSolveurEnregistre<D>::ItemSolveurEnregistre(Exemplaire e) : ItemSolveur(e, D::nomClasse)
{
  imprimeNomItem(D::nomClasse);
}

// The prototype of an item class, on the heap and never deleted.
template <class D>
void enregistreItem()
{
  new D(exemplaire);
}

} // namespace nuv
