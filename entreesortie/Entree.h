#pragma once

// Result readers: they read back the files of the result writers into the
// mesh and the fields of a running computation. One prototype per format is
// registered at start-up; Entree::creeEntree makes a reader from its type
// name. Calling order, on every process:
//
//   creeEntree; setNomFichier; Parse; Lire(Partitionnement**) when the mesh
//   is read; Lire(VChamp*) per field; delete.
//
// The file readers do their file work on the master. A fault found there
// (file missing, array missing, a count the file cannot hold, a short block)
// is recorded, shared with every process at the next collective step
// (Lire(Partitionnement**) or Lire(VChamp*)), and ends the job on every
// process with the message and status 1, before anyone acts on it.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <fstream>
#include <ios>
#include <string>
#include <vector>

class Champ;
class Maillage;
class Partitionnement;
class VChamp;

class Entree
{
public:
  // Prototype: appended to the registry; prints "Entree[<index>] : " when
  // verbose (the class then prints its type name and a line end).
  explicit Entree(Exemplaire);
  // A working reader, not registered.
  Entree();
  Entree(const Entree&) = delete;
  Entree& operator=(const Entree&) = delete;

  // --- Virtual operations, in their fixed order ------------------------------
  // A new reader of the class when `nom` is its type name exactly, else null.
  virtual Entree* creeSiNom(const std::string& nom) const = 0;
  // Typed reads into the master's sequential copy of a field. The base
  // prints "ATT: La lecture du <type> n'est pas implemente pour cette
  // Entree" and returns 0; a reader that implements one returns 1.
  virtual int lireChampP0Binaire(Champ* champ);
  virtual int lireChampP0Scalaire(Champ* champ);
  virtual int lireChampP0Vecteur(Champ* champ);
  virtual int lireChampP0Tenseur(Champ* champ);
  virtual int lireChampP0TenseurSym(Champ* champ);
  virtual int lireChampP1Binaire(Champ* champ);
  virtual int lireChampP1Scalaire(Champ* champ);
  virtual int lireChampP1Vecteur(Champ* champ);
  virtual int lireChampP1Tenseur(Champ* champ);
  virtual int lireChampP1TenseurSym(Champ* champ);
  virtual int lireChampP0CScalaire(Champ* champ);
  virtual int lireChampP0CVecteur(Champ* champ);
  virtual ~Entree();
  virtual const std::string& donneExtension() const = 0;
  virtual const std::string& donneType() const = 0;
  // Scans the file (master) for the mesh counts and the arrays' names and
  // positions. The base prints "ATT: La fonction Parse n'est pas implemente
  // pour cette Entree".
  virtual void Parse(int avecMaillage);
  // Collective: the master's copy of the field filled by Lire(Champ*), then
  // scattered (or broadcast) to the owners. 1.
  virtual int Lire(VChamp* champ);
  // Dispatch on the field's type name to the typed reads (prefix order:
  // symmetric tensors before tensors); null ignored; 0.
  virtual int Lire(Champ* champ);
  // Collective: the master reads the mesh (Lire(Maillage*)); the old
  // partitioning is deleted and a new one, built from the master's mesh
  // (held whole by the master until a repartitioning spreads it), is stored
  // through the argument. 1.
  virtual int Lire(Partitionnement** partitionnement);
  // Fills the sequential mesh (master). The base prints "ATT: La lecture du
  // maillage n'est pas implemente pour cette Entree" and returns 0.
  virtual int Lire(Maillage* maillage);

  // --- Non-virtual operations ------------------------------------------------
  // A new reader (the caller's) from the first prototype, in registration
  // order, that accepts the name; null when none does.
  static Entree* creeEntree(const std::string& type);
  void setNomFichier(const std::string& nom) { nomFichier = nom; }
  const std::string& donneNomFichier() const { return nomFichier; }
  // base name + extension.
  std::string donneFichier() const { return nomFichier + donneExtension(); }

  // What Parse found (master).
  int donneNbNoeuds() const { return nbNoeuds; }
  int donneNbElements() const { return nbElements; }
  int donneDimension() const { return dimension; }
  int donneNbComposantesPoints() const { return nbComposantesPoints; }
  int donneNbSommets() const { return nbSommets; }
  const std::vector<std::string>& donneNomsTableaux() const { return nomsTableaux; }
  const std::vector<std::streamoff>& donnePositionsTableaux() const { return positionsTableaux; }
  // The fault recorded on the master, empty when none.
  const std::string& donneErreur() const { return erreur; }
  // Collective: ends the job on every process with the master's recorded
  // fault, when there is one.
  void partageErreur() const;

protected:
  // Master: records the first fault (later ones are consequences of it).
  void signaleErreur(const std::string& message);
  bool enErreur() const { return !erreur.empty(); }
  // Opens the file in binary mode (recorded positions are byte offsets);
  // false, the fault recorded, when it does not open or a fault is pending.
  bool ouvreFichier(std::ifstream& flux);
  // Position of the array of the field's name (exact comparison), or -1
  // with the fault "Le champ (<nom>) n'existe pas dans le fichier <base>".
  int chercheTableau(const Champ& champ);

  std::string nomFichier;
  std::string nomMaillage;
  std::vector<std::string> nomsTableaux;
  // Byte offset of the line each array starts at; entry i belongs to name i.
  std::vector<std::streamoff> positionsTableaux;
  int nbNoeuds = 0;
  int nbElements = 0;
  int dimension = 0;
  int nbComposantesPoints = 0;
  int nbSommets = 0;
  std::streamoff positionMaillage = 0;

private:
  std::string erreur;
};

// The prototypes, in registration order.
SequencePrototypes<Entree>& registreEntrees();
