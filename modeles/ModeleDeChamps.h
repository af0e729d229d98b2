#pragma once

// The base of every model that owns or uses fields.
//
// Own fields come from the block's "Data.Champ[%d]" sub-blocks (a "Taille" T
// makes the T copies N_0 .. N_{T-1} of a field N) and live on the partitioning
// of the mesh model named by "Dependance.Maillage". Fields of other models are
// held as slots: the address of the owner's list element that holds the field
// pointer, so that a field replaced by its owner is seen at once by its users.
// A reference to a name X that no model holds resolves to the family X_0,
// X_1 ... found in a row from 0.

#include "modeles/Modele.h"

#include <list>
#include <string>
#include <vector>

namespace KvPartitionnement {
class MaillageT;
}

class ModeleDeChamps : public Modele {
public:
  // Prototype constructor of a derived class: hands the tag and the class's
  // type name on, printing nothing.
  ModeleDeChamps(Exemplaire e, const char* type) : Modele(e, type) {}
  // The block constructor of Modele, then the own fields (not yet attached
  // to a mesh). A duplicate field name or a field type the factory does not
  // know ends the run.
  explicit ModeleDeChamps(ManagerDeFichier* bloc);
  ModeleDeChamps() = default;
  // Deletes the own fields; referenced fields and the mesh are not touched.
  ~ModeleDeChamps() override;

  // Mesh, activity, parameter and modifiable references, by name.
  void MiseEnRelation() override;
  // Attaches the own fields to the mesh, sizes them and reads their "Data".
  void Activation() override;
  // Skips the model when its activity field holds 0 at entity 0.
  void ResoudreSiActif() override;
  // Own, then inherited, then modifiable fields.
  Champ_Par** donneChamp(const char* nom) override;

  // Called by the mesh model on its dependents after it remeshed or
  // repartitioned, with the mesh before and the mesh after.
  virtual void ApresRemaillage(KvPartitionnement::MaillageT* avant, KvPartitionnement::MaillageT* apres) {}
  virtual void ApresRepartitionnement(KvPartitionnement::MaillageT* avant, KvPartitionnement::MaillageT* apres) {}

  // The first parameter field of that name, or null.
  Champ_Par* donneChampParametre(const char* nom) const;
  // Own, then modifiable, then inherited fields; null when absent.
  Champ_Par* donneChampLocal(const char* nom) const;
  // The holders of the same fields, in the same search order, null when
  // absent. A repartitioning or a remeshing replaces a field behind its
  // holder: a model keeping a field from one solve to the next keeps the
  // holder and reads it at each use.
  Champ_Par** donneSlotChampParametre(const char* nom) const;
  Champ_Par** donneSlotChampLocal(const char* nom);

  // Appends a field to the own fields unless that very field is there (then
  // the master warns and nothing changes).
  void ajouteChampVariable(Champ_Par* champ);
  // Append a slot unless that slot is already in the list (warning).
  void ajouteChampParametre(Champ_Par** champ);
  void ajouteChampHerite(Champ_Par** champ);
  void ajouteChampModifiable(Champ_Par** champ);

  // The partitioning the own fields live on, null without mesh reference.
  Partitionnement* donnePartitionnement() const { return maillage ? *maillage : nullptr; }
  int nbChampsPropres() const { return static_cast<int>(champsPropres.size()); }
  int nbChampsParametres() const { return static_cast<int>(champsParametres.size()); }
  int nbChampsHerites() const { return static_cast<int>(champsHerites.size()); }
  int nbChampsModifiables() const { return static_cast<int>(champsModifiables.size()); }
  Champ_Par* donneChampParametre(int i) const { return *champsParametres[i]; }
  // Addresses of the own list's entries, in order, as other models hold them.
  std::vector<Champ_Par**> donneSlotsChampsPropres();

  // Fields named by a list of names: each name gives the field itself (a
  // family of one), else the fields name_0, name_1 ... up to the first
  // missing one. `parametres`: looked up among the parameter fields, else
  // among the local ones (donneChampLocal).
  struct Familles {
    std::vector<Champ_Par*> champs; // every family's members, family after family
    std::vector<int> tailles;       // one per name
    int nbInstances = 0;            // the size of the last family that had to be expanded
    int absent = -1;                // the first name that gives no field, or -1
  };
  Familles developpeFamilles(const std::vector<std::string>& noms, bool parametres) const;

protected:
  // The master's first value of `champ`, broadcast: every process takes the
  // same one whatever the partition (a switch read this way keeps the
  // collectives together). A master whose part holds no value of the field
  // takes that of the lowest rank that holds one; a field without a value
  // on any process stops the job ("Erreur : <type> <nom> : le champ
  // <nomChamp> n'a pas de valeur"). Collective.
  double premiereValeurDuMaitre(const Champ_Par& champ, const std::string& nomChamp) const;
  // The "Dependance.Champ[%d]" (and modifiable) name X: X itself, else its
  // copies X_0, X_1 ...; none of them ends the run.
  std::vector<Champ_Par**> resoutFamille(const std::string& nomChamp) const;
  // Ends the run with "Probleme : <texte> dans le modele <nom>!!!".
  [[noreturn]] void probleme(const std::string& texte) const;
  // Ends the job ("Erreur :") unless both fields have values and `autre` can
  // be read entry by entry beside `champ`'s own entries, as the field
  // arithmetic and comparisons read it: one value for the whole domain, or
  // the same support and own entities; one component, or as many as `champ`.
  // Without it a read would run past the other field's values.
  void verifieOperande(const Champ_Par* champ, const Champ_Par* autre) const;
  // The model named by the key's value; a name that no model bears ends the
  // run ("Probleme : le modele <nom> n'existe pas!!!").
  Modele* modeleNomme(const std::string& cle) const;

  // Address of the mesh model's partitioning member, null when none.
  Partitionnement** maillage = nullptr;
  Champ_Par** estActif = nullptr;
  // Owned; a list so that the element addresses handed out stay valid.
  std::list<Champ_Par*> champsPropres;
  std::vector<Champ_Par**> champsParametres;
  std::vector<Champ_Par**> champsHerites;
  std::vector<Champ_Par**> champsModifiables;

  friend class ModeleDeModeles;
};

// The field-name lists that some models keep beside their fields:
// "Data.NbChampParametre" and "Data.NbChampSolution" (counts, default 0), then
// as many blank-separated words from "Data.ChampParametre" and
// "Data.ChampSolution". Each missing key draws "Attention : la cle <name>
// n'existe pas!!!" on the master (only when verbose, with `siVerbeux`). A
// negative count or a value holding fewer words than announced ends the run.
struct ListesNomsChamps {
  int nbParametres = 0;
  int nbSolutions = 0;
  std::vector<std::string> parametres;
  std::vector<std::string> solutions;
};
// `prefixe` is the path of the block holding the keys ("" for the block itself).
ListesNomsChamps lireListesNomsChamps(ManagerDeFichier& bloc, const char* nomModele, bool siVerbeux,
                                      const std::string& prefixe = "Data.");

// `nombre` blank-separated values (std::string, int or double) of the key,
// no more, no fewer: a negative count, a value holding fewer, or one that
// does not parse ends the run on every process, naming the key and model.
template <class T>
std::vector<T> lireValeursCle(ManagerDeFichier& bloc, const std::string& cle, int nombre, const char* nomModele);
