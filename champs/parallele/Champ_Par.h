#pragma once

// Parallel fields: the values of one quantity on the part of a distributed
// mesh that this process holds, through the Partitionnement that owns it.
//
// Layout: block i (the c components of entity i) starts at i * c. Own entities
// are getIndiceDebut() .. getIndiceFin() - 1, ghosts follow:
//   P0  one block per element row (appended boundary faces included), then
//       one per external element, in the mesh's order of them; first index 0;
//   P1  block 0 belongs to no node, own node k is block k, ghost p (position
//       in the mesh's ghost list) is block n + 1 + p; first index 1;
//   P0C one block for the whole domain.
// Storage mode: 0 the field owns its array, 1 no array, 2 the array registered
// under the field's name in the external-field registry (never freed here).
//
// Every operation that exchanges messages (ghost update, reverse combination,
// keyword writer and reader, the constructors that read) is collective: all
// processes run it on the same field at the same point.
//
// Class names: support (P0, P1, P0C), kind (Scalaire, Vecteur, Tenseur,
// Tenseur_Sym) and "_Par"; the class name is the type name by which the
// factories create a field.

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Chaine.h"
#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <iosfwd>
#include <string>

class ManagerDeFichier;
class Partitionnement;
class SimplexChampDefaut;
namespace KvPartitionnement {
class MaillageT;
}

class Champ;
class ChampDefaut;

namespace nuv {
template <class T>
class OperateurAffecteur;
class ItemChamp;
}

enum SupportChamp { SupportP0 = 0, SupportP1 = 1, SupportP0C = 2 };
enum GenreChamp { GenreScalaire = 0, GenreVecteur = 1, GenreTenseur = 2, GenreTenseurSym = 3 };

class Champ_Par;

// The abstract interface of every parallel field; Champ_Par is its one
// implementation base.
class VChamp
{
public:
  // Prototype constructor: appends this object to the prototype table and,
  // when verbose, prints "VChamp[<index>] : ".
  explicit VChamp(Exemplaire);
  VChamp() = default;
  virtual ~VChamp();
  VChamp(const VChamp&) = delete;
  VChamp& operator=(const VChamp&) = delete;

  virtual Champ_Par* Copie() const = 0;
  virtual Partitionnement* getPartitionnement() const = 0;
  virtual int dimensionne() = 0;
  virtual const char* getType() const = 0;
  Chaine getNom() const { return Chaine(nom); }
  Chaine getNomSecondaire() const { return Chaine(nomSecondaire); }
  virtual int setPartitionnement(Partitionnement* p);

  double* getValeurs() const { return valeurs; }
  double getValeurIndice(long long k) const { return valeurs[k]; }
  double* getAdresseIndice(long long k) const { return valeurs + k; }

  virtual int getNbTotal() const = 0;
  virtual int initialise(double x) = 0;
  // Boundary faces appended as elements take the value of the element they
  // bound; only element fields provide it.
  virtual int Prolonge();
  virtual void copieValeursVers(Champ_Par* cible) const = 0;
  virtual void ecrireKwd(std::ostream& flux) = 0;
  virtual void lire(std::istream& flux) = 0;

  // Construction entries answered by the prototypes (new field of the class
  // when the type name is its own, else null).
  virtual Champ_Par* virtual_construct1(Partitionnement*, const char*, ManagerDeFichier*, int) const;
  virtual Champ_Par* virtual_construct2(Partitionnement*, const char*, int) const;
  virtual Champ_Par* virtual_construct3(Partitionnement* p, const char* type, ManagerDeFichier& bloc) const;
  virtual Champ_Par* virtual_construct4(Partitionnement* p, const char* type, const char* nom, int nbComposantes) const;
  virtual Champ_Par* virtual_construct5(const char* type, ManagerDeFichier& bloc) const;

protected:
  int modeStockage = 0;
  double* valeurs = nullptr;
  int nbLocal = 0;
  int nbComposantes = 0;
  int indiceDebut = 0;
  int indiceFin = 0;
  int surfacique = 0;
  bool possedeValeurs = false; // the array is this field's (storage mode 0)
  std::string nom;
  std::string nomSecondaire;
};

class Champ_Par : public VChamp
{
public:
  // Prototype constructor: the VChamp part, then "(Champ_Par) : " when verbose.
  explicit Champ_Par(Exemplaire);
  // Storage mode 0, no values, no partitioning.
  Champ_Par() = default;
  // The default state, then "Champ_Externe" (non-zero: storage mode 2) and
  // "Champ_Surfacique" (non-zero: surface flag 1) of the block.
  explicit Champ_Par(ManagerDeFichier& bloc);
  ~Champ_Par() override;

  // --- Class constants ------------------------------------------------------
  virtual SupportChamp getSupport() const = 0;
  virtual GenreChamp getGenre() const = 0;
  // 1 for element and constant fields, 0 for node fields (the partitioning's
  // entity kind).
  int getEntite() const { return getSupport() == SupportP1 ? 0 : 1; }
  bool estConstant() const { return getSupport() == SupportP0C; }

  // --- Accessors ------------------------------------------------------------
  int getIndiceDebut() const { return indiceDebut; }
  int getIndiceFin() const { return indiceFin; }
  int getNbLocal() const { return nbLocal; }
  int getNbComposantes() const { return nbComposantes; }
  // For a field the code makes before it knows its width: the count that
  // the next dimensionne() allocates.
  void fixeNbComposantes(int n) { nbComposantes = n; }
  int getNbAvecRecouvrement() const { return nbAvecRecouvrement; }
  int getNbTotal() const override { return nbTotal; }
  int getModeStockage() const { return modeStockage; }
  void setModeStockage(int mode) { modeStockage = mode; }
  int getSurfacique() const { return surfacique; }
  void setSurfacique(int s) { surfacique = s; }
  const char* donneNom() const { return nom.c_str(); }
  void setNom(const char* n) { nom = n ? n : ""; }
  double* getTableauValeurs() const { return valeurs; }

  // A constant field gives its single block whatever entity is asked, a
  // one-component field its value whatever component is asked.
  long long position(int i, int j) const
  {
    return (estConstant() ? 0LL : static_cast<long long>(i) * nbComposantes) + (nbComposantes == 1 ? 0 : j);
  }
  double getValeur(int i, int j) const { return valeurs[position(i, j)]; }
  double* getAdresseValeur(int i, int j) const { return valeurs + position(i, j); }
  double* donneValeurs(int i) const
  {
    return valeurs + (estConstant() ? 0LL : static_cast<long long>(i) * nbComposantes);
  }

  Partitionnement* getPartitionnement() const override { return partitionnement; }
  int setPartitionnement(Partitionnement* p) override;
  // Storage of the mode: mode 0 a new zero array of total x c values, mode 1
  // none, mode 2 the external array of the field's name (a name nobody
  // registered ends the run).
  int alloue();
  int initialise(double x) override;
  void copieValeursVers(Champ_Par* cible) const override;

  // The sizing rule of the class from the partitioned mesh, then alloue().
  int dimensionne() override;

  // --- Element-local values -------------------------------------------------
  virtual SimplexChampDefaut* creeSimplexChampVide() const;
  virtual SimplexChampDefaut* extraitSimplexChamp(int e, SimplexChampDefaut* v) const;
  // Entity i's values added to the first m components of every node of v
  // (element and constant fields; the vector and tensor ones print a
  // warning line first).
  virtual SimplexChampDefaut* add_SimplexChamp(int i, int m, SimplexChampDefaut* v) const;
  virtual SimplexChampDefaut* creeSimplexChampEtendu() const;
  // Element e and its face neighbours. Without v, the class makes its own
  // set; a vector or tensor field for which no set of that shape exists
  // returns null with an "Attention :" line and writes nothing.
  virtual SimplexChampDefaut* extraitSimplexChampEtendu(int e, SimplexChampDefaut* v) const;
  // Element e's values (extraitSimplexChamp) copied into `sortie`.
  void copieValeursEntite(int e, double* sortie) const;
  // An element loop that has its elements' local vertex numbers (those
  // MaillageT::numerosLocaux gives: own vertices, then ghosts) reads a node
  // field through them, without a second walk of the vertices and their
  // ghost searches. litParSommets: this is a node field of mesh m and v
  // holds its values at each vertex. litSommets: the values at the s
  // vertices whose local numbers are numeros[k] + decalage, into v, as
  // extraitSimplexChamp puts them; false, with v unchanged, when one of them
  // is not a node of the field (extraitSimplexChamp then says which).
  bool litParSommets(const KvPartitionnement::MaillageT* m, const SimplexChampDefaut* v) const;
  bool litSommets(int s, const int* numeros, int decalage, SimplexChampDefaut* v) const;

  // --- Entry views ---------------------------------------------------------
  // A new view of the kind (scalar, vector, tensor, symmetric tensor) with
  // the field's component count, bound (it never frees the field's values).
  virtual nuv::ItemChamp* creeItemChamp() const;
  // Points the view at entity i's block (the single block of a constant).
  virtual void pointeItemChamp(int i, nuv::ItemChamp* vue) const;
  virtual void pointeItemChampResultat(int i, nuv::ItemChamp* vue) const;

  // --- Arithmetic on the own entities (ghosts untouched, nothing exchanged) -
  // The other field's component k is j when the counts agree, else 0; its
  // entity index is passed unchanged (a constant or a scalar broadcasts).
  void ajoute(const Champ_Par* autre);
  void ajouteFois(double x, const Champ_Par* autre);
  void multiplieEtAjoute(double x, const Champ_Par* autre);
  void multiplie(const Champ_Par* autre);
  void multiplieScalaire(double x);
  // A zero divisor leaves the value unchanged.
  void divise(const Champ_Par* autre);
  void affecte(const Champ_Par* autre);
  // Component j of the other field: pow(v, o) where v is not 0, 0 where it is.
  void puissance(const Champ_Par* autre);
  void exponentielle(const Champ_Par* autre);
  void etLogique(const Champ_Par* autre);
  void ouLogique(const Champ_Par* autre);

  // --- Sequential copies ------------------------------------------------------
  // Collective in the partitioned case: a new sequential field on the master
  // (the caller's) in the whole mesh's numbering, null elsewhere.
  virtual ChampDefaut* versChampSequentiel();
  virtual ChampDefaut* versChampSequentielBis() { return versChampSequentiel(); }
  // Collective: fills the own entities from the master's sequential field
  // (ignored, and may be null, elsewhere); ghosts are left as they were.
  virtual void depuisChampSequentiel(Champ* sequentiel);

  // --- Derived quantities (the classes that compute them override) ---------
  // A null target makes a new field (the caller's) under the operation's
  // fixed name; a target given stays the caller's. Targets given must fit
  // the entities and components written, or the job ends ("Erreur :").
  virtual Champ_Par* derivee(int axe);
  virtual Champ_Par* grad(Champ_Par* cible = nullptr);
  virtual Champ_Par* div();
  virtual Champ_Par* rot();
  virtual Champ_Par* EpsilonBarre();
  virtual void operationReservee();
  virtual double normeMax(Champ_Par* autre);
  virtual Champ_Par* norme(Champ_Par* source, Champ_Par* cible);
  virtual Champ_Par* setTenseurSymetrique(Champ_Par* cible);
  virtual Champ_Par* setTenseurNonSymetrique(Champ_Par* cible);
  virtual Champ_Par* trace(Champ_Par* cible);
  // Eigenvectors (rows of `vecteurs`) and ascending eigenvalues
  // (`directions`) per true element; 1 with an "Erreur :" line and nothing
  // written when a target is missing or does not fit, else 0.
  virtual int calculDirectionPrincipal(Champ_Par* vecteurs, Champ_Par* directions);
  virtual int normalise();
  virtual Champ_Par* depuisChamp(Champ_Par* source, void* inutilise);

  // --- Exchanges ------------------------------------------------------------
  // Owners' values to the ghost copies (node or element fields); 0.
  virtual int miseAJourRecouvrement();
  // Ghost copies combined onto their owners with F (node fields), once per
  // copy in the order of each node's sharing list; the ghosts are unchanged.
  virtual void combineRecouvrement(const nuv::OperateurAffecteur<double>& f);
  virtual int updateMinMax(const std::string& operation);
  int Prolonge() override;

  // --- Keyword text ---------------------------------------------------------
  // Collective: the field gathered on the master, which alone writes
  // "{ Type= T }", "{ Nom= N }", "{ Data= N c", one row per entity, "}".
  void ecrireKwd(std::ostream& flux) override;
  // Collective: "ValeurItem m w0 .. w(m-1)" (every entity takes w) or the
  // list "N C" followed by N x C numbers in the whole mesh's numbering, read
  // by the master and scattered; then a ghost update. Bad counts or numbers
  // end the run on every process.
  void lire(std::istream& flux) override;

  // P1 fields.
  int getPremierIndice() const { return indiceDebut; }
  int getIndiceFinLocal() const { return indiceFin; }
  int getNbEntitesTotal() const { return nbAvecRecouvrement; }
  long long getNbValeursTotal() const { return static_cast<long long>(nbAvecRecouvrement) * nbComposantes; }
  // P0C fields: the first n x c values of the source.
  void affecteValeursDepuis(const Champ_Par* source);
  int operationNulle() const { return 0; }

protected:
  // Sizing with the counts of the support and the component rule of the
  // kind, from the component count held now.
  int dimensionneSelonClasse();
  // Steps shared by the keyword constructors: name from "Nom" or the key,
  // component count from the second word of "Data" (not for scalars).
  void litNomEtComposantes(ManagerDeFichier& bloc);
  void verifieDimensionne(const char* operation) const;

  Partitionnement* partitionnement = nullptr;
  int nbAvecRecouvrement = 0;
  int nbTotal = 0;
  // The component count came from a data file ("Data"): the sizing then
  // refuses more than the class holds in the mesh's dimension (a vector d, a
  // tensor d x d) instead of allocating what the file says.
  bool composantesLues = false;

private:
  void lireConstant(std::istream& flux);
  void ecrireKwdConstant(std::ostream& flux) const;
};

std::istream& operator>>(std::istream& flux, Champ_Par& champ);
// Collective, as ecrireKwd: the field's keyword text on the master's stream.
std::ostream& operator<<(std::ostream& flux, Champ_Par& champ);

// The prototypes in registration order (room 10, grown by 10).
TableauPrototypes<VChamp>& registreChamp_Par();

// From a block: its "Type" word asks every prototype (form without
// partitioning). Unknown type: prints "\n\nErreur : le champ de type T n'a pas
// pu etre cree!!!\n" and a line end, returns null.
Champ_Par* creeChamp_ParSeul(ManagerDeFichier& bloc);
// A zero field of the type on the partitioning, with the surface flag; null
// without message when the type is unknown.
Champ_Par* creeChamp_ParVide(Partitionnement* p, const char* type, const char* nom, int nbComposantes,
                             int surfacique);
// A field of the type built from the block on the partitioning; null without
// message when the type is unknown.
Champ_Par* creeChamp_Par(Partitionnement* p, const char* type, ManagerDeFichier& bloc);
// "Type" and "Nom" (default: the block's key name) from the block; the
// message of creeChamp_ParSeul when the type is unknown.
Champ_Par* creeChamp_Par(Partitionnement* p, ManagerDeFichier& bloc);

// Register the twelve parallel field classes, in their fixed order: the
// first eleven, then P0C_Scalaire_Par.
void enregistreChampsPar();
void enregistreChampP0CScalairePar();

// Reads the field from the value of the key (format with "%d" expanded from
// the ints) when the key exists; nothing otherwise.
void lireChampCle(ManagerDeFichier& manager, Champ_Par** champ, const std::string& chemin);
template <class... A>
void lireChampCleFormatee(ManagerDeFichier& manager, Champ_Par** champ, const char* format, const A&... arguments)
{
  lireChampCle(manager, champ, cheminFormate(format, arguments...));
}

// The external-field registry `champsExternes`: arrays of doubles that the
// embedding program shares with the system under a name (cut before its first
// blank unless it starts with one, then upper-cased). Registering a name again
// replaces its entry; the registering calls return the number of entries.
//
// enregistreChampExterne lends an array: the caller keeps it and frees it.
// confieChampExterne hands over an array obtained with malloc: the registry
// frees it on libereChampExterne or when the registry is emptied.
int enregistreChampExterne(const std::string& nom, double* valeurs);
int confieChampExterne(const std::string& nom, double* valeurs);
void retireChampExterne(const std::string& nom);
// Null when no array is registered under the name (with a message on the
// verbose master when the name is not registered at all).
double* donneChampExterne(const std::string& nom);
// Copies entries 0 .. n-1, or *premier .. *dernier-1 at the same positions,
// of the registered array into `destination`; nothing when none is registered.
void copieChampExterne(const std::string& nom, double* destination, long n);
void copieChampExterneIntervalle(const std::string& nom, double* destination, const long* premier,
                                 const long* dernier);
// Frees the array when it was handed over (never a lent one), then leaves the
// name registered with no array; returns the number of entries.
int libereChampExterne(const std::string& nom);
// Empties the registry, freeing the handed-over arrays.
void videChampsExternes();
// Frees every handed-over array; every name stays registered, with no array
// (a lent array stays its owner's).
void libereChampsExternes();
// Empties the registry (as videChampsExternes) and the table of
// partitionings (size 0; the partitionings are not deleted).
void videInterface();
