#pragma once

// Result writers. Every output format derives from Sortie; one prototype of
// each is registered at start-up and the output models make a fresh writer
// per output through Sortie::creeSortie, then drive it through one fixed
// sequence, identical on every process (the gathers it contains are
// collective):
//
//   ouvrir; setPrecision / setFormat; ecrireEntete; ecrireCollection (when
//   the output has a time); ecrirePartition (when the mesh is written);
//   ecrireChampPar per field; ecrireGeometre per geometre; ecrireGeometres;
//   ecrireDonnees; fermer; delete.
//
// In the base behaviour only the master holds the file: it is written into a
// temporary beside the target and renamed over it by fermer, so a failed
// write keeps the previous file ("Attention : impossible d'ecrire le fichier
// <f>" on the master, the run goes on).

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class Champ;
class Champ_Par;
class FichierAtomique;
class Geometre;
class Maillage;
class Partitionnement;

class Sortie
{
public:
  // Prototype: appended to the registry; prints "Sortie[<index>] : " when
  // verbose (the class then prints its type name and a line end).
  explicit Sortie(Exemplaire);
  // A working writer: the same initial state, not registered.
  Sortie();
  Sortie(const Sortie&) = delete;
  Sortie& operator=(const Sortie&) = delete;

  // --- Virtual operations, in their fixed order ------------------------------
  // A new writer of the class when `nom` is its type name exactly, else null.
  virtual Sortie* creeSiNom(const std::string& nom) const = 0;
  // Per-type writers of a sequential field held by the master (the gathered
  // copy of a parallel field). The base prints "ATT: L'ecriture du <type>
  // n'est pas implemente pour cette sortie" on the master and returns 0.
  virtual int ecrireP0Scalaire(Champ* champ);
  virtual int ecrireP0Vecteur(Champ* champ);
  virtual int ecrireP0Tenseur(Champ* champ);
  virtual int ecrireP0TenseurSym(Champ* champ);
  virtual int ecrireP1Scalaire(Champ* champ);
  virtual int ecrireP1Vecteur(Champ* champ);
  virtual int ecrireP1Tenseur(Champ* champ);
  virtual int ecrireP1TenseurSym(Champ* champ);
  virtual int ecrireP0CScalaire(Champ* champ);
  virtual int ecrireP0CVecteur(Champ* champ);
  // Does not close the file: fermer must run first (an unclosed file is
  // dropped, the previous one kept).
  virtual ~Sortie();
  virtual const std::string& donneExtension() const = 0;
  virtual const std::string& donneType() const = 0;
  // Master: records the base name and opens base + extension; 0.
  virtual int ouvrir(const std::string& base);
  // Master: completes the file (rename over the target); 0.
  virtual int fermer();
  virtual int ecrireEntete();
  virtual int ecrireCollection(const std::string& nom, double temps);
  virtual int ecrireDonnees();
  // Collective: the field gathered on the master and written there through
  // ecrireChamp; a P0 symmetric tensor is expanded to a full tensor under
  // its own name first (estTenseurSymetrique is 1 during that write). 1.
  virtual int ecrireChampPar(Champ_Par* champ);
  // Dispatch of a sequential field on its type name to the per-type writers
  // (prefix order: symmetric tensors before tensors); null ignored; 0.
  virtual int ecrireChamp(Champ* champ);
  // Collective: the mesh (gathered, or built from the local one when every
  // process holds it whole) written by ecrireMaillage on the master, then,
  // for flags equal to 1, "PartitionE"/"PartitionN" (the owner rank) and
  // "NumeroE"/"NumeroN" (local numbers) through ecrireChampPar. 1.
  virtual int ecrirePartition(Partitionnement* partitionnement, int partition, int numerotation);
  virtual int ecrireGeometre(Geometre* geometre, int partie);
  virtual int ecrireMaillage(Maillage* maillage);
  virtual int ecrireGeometres(const std::vector<int>& parties);
  // Master: removes the files of the output written under `base` (a restart
  // point that gives way to the next one) and first its entries in the
  // collection "<nomCollection>.pvd" of the formats that keep one, so that
  // the set left behind stays readable. The base removes base + extension.
  // False when the collection could not be rewritten (nothing is removed).
  virtual bool retireSortie(const std::string& base, const std::string& nomCollection);

  // --- Non-virtual operations ------------------------------------------------
  // A new writer (the caller's) from the first prototype, in registration
  // order, that accepts the name; null when none does.
  static Sortie* creeSortie(const std::string& type);
  void setNomFichier(const std::string& nom) { nomFichier = nom; }
  const std::string& donneNomFichier() const { return nomFichier; }
  // Significant digits (general notation) or digits after the point (fixed,
  // scientific); applied to the open stream at once.
  void setPrecision(int p);
  // "fixed" or "scientific" switch the open stream's notation; any other
  // word changes nothing.
  void setFormat(const std::string& mot);
  int donnePrecision() const { return precision; }
  const std::string& donneFormat() const { return format; }
  int donneEstTenseurSymetrique() const { return estTenseurSymetrique; }
  // After fermer: false on the master when the file (or a file it needs)
  // could not be put in place, the previous one being kept; true elsewhere.
  bool fichierEcrit() const { return !echecEcriture; }
  // The first file that could not be written, and the system's reason
  // (errno, 0 when unknown).
  const std::string& donneFichierEchoue() const { return fichierEchoue; }
  int donneErreurEchec() const { return erreurEchec; }
  // Writes the fields of a keyword data file (its mesh under the key "M")
  // through this writer: ouvrir, ecrireEntete, ecrireMaillage, ecrireChamp
  // per top-level key, ecrireDonnees. Closing is left to the caller. 1.
  int convertitFichier(const std::string& fichierDonnees, const std::string& base);

protected:
  // The stream of the open file on the master, null elsewhere and when the
  // file could not be created (what is written then is lost; fermer says so).
  std::ostream* donneFlux() const { return flux; }
  bool fichierOuvert() const { return flux != nullptr; }
  // Opens nomFichier + extension on the calling process (the base opening
  // does it on the master only).
  void ouvreFichier();
  // Completes the open file (rename over the target); false, with the
  // warning of fermer, when it could not be written. True without a file.
  bool termineFichier();
  // The two steps of termineFichier, for a file that is one of a set that
  // must change together: the file made complete beside its target (false,
  // with the warning, when it could not be written; the file is then
  // dropped), then put in place or dropped. True without a file.
  bool prepareFichier();
  bool installeFichier();
  void abandonneFichier();
  // The file being written (master), for formats that write side files.
  FichierAtomique* donneFichier() const { return fichier.get(); }
  // The output is not complete on this process: fichierEcrit says so. The
  // first file that failed and the system's reason (errno) are kept for the
  // message that ends the run.
  void signaleEchecEcriture(const std::string& fichier, int erreur)
  {
    if (!echecEcriture) {
      fichierEchoue = fichier;
      erreurEchec = erreur;
    }
    echecEcriture = true;
  }
  // Master: "ATT: <texte>" followed by a line end.
  static void attention(const std::string& texte);
  // The sequential mesh of the partitioning on the master (the caller's),
  // null elsewhere. Collective unless every process holds the whole mesh.
  static Maillage* maillageSequentiel(Partitionnement* partitionnement);
  // The partition and numbering fields asked for (flags equal to 1), in
  // their order: "PartitionE", "PartitionN" (the owner's rank), "NumeroE",
  // "NumeroN" (the local number). The caller owns them.
  static std::vector<std::unique_ptr<Champ_Par>> creeChampsPartition(Partitionnement* partitionnement,
                                                                     int partition, int numerotation);
  // Collective: the mesh of the partitioning written by ecrireMaillage on
  // the master, which holds the sequential mesh only until then.
  void ecrireMaillageDe(Partitionnement* partitionnement);
  // The gathered sequential copy of the field on the master (the caller's),
  // null elsewhere; P0 symmetric tensors expanded to full tensors under
  // their name (estTenseurSymetrique set to 1 on the master). Collective.
  Champ* rassembleChamp(Champ_Par* champ);

  int precision = 0;
  std::string format;
  std::string nomFichier;
  int estTenseurSymetrique = 0;

private:
  std::unique_ptr<FichierAtomique> fichier;
  std::ostream* flux = nullptr;
  bool echecEcriture = false;
  std::string fichierEchoue;
  int erreurEchec = 0;
};

// The prototypes, in registration order.
SequencePrototypes<Sortie>& registreSorties();
