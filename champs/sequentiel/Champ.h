#pragma once

// Sequential fields: the values of one quantity on a whole sequential mesh
// (Maillage) held by one process. Node fields ("P1_") hold one block per node,
// nodes from 1 (block 0 belongs to no node); element fields ("P0_") one block
// per connectivity row, volume elements then boundary faces, from 0. The value
// of component c of entity k is at k * components + c.
//
// ChampDefaut is the storage and default body of every class; built from bare
// counts it holds the master's copy of a gathered parallel field.

#include "utilitaires/Chaine.h"
#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <iosfwd>
#include <string>

class Maillage;
class ManagerDeFichier;
class SimplexChampDefaut;

class Champ
{
public:
  Champ() = default;
  virtual ~Champ();
  Champ(const Champ&) = delete;
  Champ& operator=(const Champ&) = delete;

  // The virtual operations, in their fixed order. Results returned new belong
  // to the caller; a result field passed in is filled and returned.
  virtual const char* getType() const { return type.c_str(); }
  // The field's value at a point of the mesh written into `sortie`, which is
  // returned; null (nothing written) for a point in no element or a null
  // output.
  virtual double* valeurAuPoint(const double* point, double* sortie) = 0;
  virtual void setValeurs(const double* source) = 0;
  virtual int getNbValeurs() const = 0;
  // Element e's values into the given value set, or into a new one.
  virtual SimplexChampDefaut* extraitSimplexChamp(int e, SimplexChampDefaut* valeurs) = 0;
  // Element e's block and its face neighbours' (zeros across a missing one).
  virtual SimplexChampDefaut* extraitSimplexChampEtendu(int e, SimplexChampDefaut* valeurs) = 0;
  // Adds element e's values to the first n entries of the set's positions.
  virtual SimplexChampDefaut* ajouteAuSimplexChamp(int e, int n, SimplexChampDefaut* valeurs) = 0;
  virtual Champ* derivee(int axe) = 0;
  virtual Champ* convection(Champ* vitesse) = 0;
  virtual Champ* grad(Champ* resultat, Champ* poids) = 0;
  virtual Champ* div(Champ* resultat) = 0;
  virtual Champ* rot() = 0;
  virtual Champ* trace(Champ* resultat) = 0;
  virtual Champ* determinant() = 0;
  virtual Champ* changeSupport(Champ* resultat) = 0;
  virtual SimplexChampDefaut* nouveauSimplexChamp() = 0;
  virtual Champ* setTenseurNonSymetrique(Champ* resultat) = 0;
  virtual Champ* setTenseurSymetrique(Champ* resultat) = 0;
  // Eigenvectors (row k of each block: the k-th) and ascending eigenvalues of
  // each volume element's block, into the two fields the caller passes.
  virtual int calculDirectionPrincipal(Champ* vecteurs, Champ* valeurs) = 0;
  virtual int normalise() = 0;
  virtual Chaine getTypeChaine() const = 0;
  virtual double getMin() const;
  virtual double getMax() const;
  virtual Champ* getChamp() { return this; }
  // Count, blank, components, end of line, then one row per held entity (each
  // value followed by a blank), no end of line after the last row.
  virtual void ecrire(std::ostream& flux) const = 0;
  // Count and components (checked), then the values; the previous array is
  // replaced. A malformed text ends the run.
  virtual void lire(std::istream& flux) = 0;
  virtual Champ* creeVideSiType(Maillage* m, const char* type, const char* nom, bool sansStockage) const = 0;
  virtual Champ* creeSiType(Maillage* m, const char* type, ManagerDeFichier& bloc, const char* cle) const = 0;

  Maillage* getMaillage() const { return maillage; }
  int getNbEntites() const { return nbEntites; }
  int getNbEntitesMaillage() const { return nbEntitesMaillage; }
  int getNbComposantes() const { return nbComposantes; }
  int getTailleBloc() const { return nbComposantes; }
  const char* getNom() const { return nom.c_str(); }
  const std::string& getNomMajuscule() const { return nomMajuscule; }
  int getEntite() const { return entite; }
  int getPremierIndice() const { return premierIndice; }
  double* getTableauValeurs() const { return valeurs; }
  double getValeur(long long k) const { return valeurs[k]; }
  double* getAdresseValeur(long long k) const { return valeurs + k; }
  double* getValeursEntite(int k) const { return valeurs + static_cast<long long>(k) * nbComposantes; }
  long long getTailleValeurs() const { return static_cast<long long>(nbEntites) * nbComposantes; }
  int getExterne() const { return externe; }
  // The state flag (set from creation) and the hidden flag that result
  // writers record with the field.
  bool getEtat() const { return variableEtat; }
  bool getCache() const { return cache; }
  void setCache(bool c) { cache = c; }
  void setExterne(int e) { externe = e; }

  // Smallest / largest value, or norm of a block for non-scalar types, over
  // the mesh entities; +-largest double for an empty field (the out-parameter
  // then untouched).
  double getMinAvecIndice(int* indice = nullptr) const;
  double getMaxAvecIndice(int* indice = nullptr) const;
  double ecartMax(const Champ* autre) const;
  double ecartMin(const Champ* autre) const;
  double multiplieScalaire(double x);

protected:
  void fixeNom(const std::string& n);

  Maillage* maillage = nullptr;
  double* valeurs = nullptr;
  int nbEntites = 0;
  int nbEntitesMaillage = 0;
  int nbComposantes = 0;
  std::string nom;
  std::string nomMajuscule;
  int support = 0;
  int premierIndice = 0;
  int entite = 0;
  bool sansStockage = false;
  bool variableEtat = true;
  bool cache = false;
  int externe = 0;
  std::string type;
};

class ChampDefaut : public Champ
{
public:
  ChampDefaut() = default;
  explicit ChampDefaut(bool sansStockage);
  // Prototype: appended to the registry; prints "Champ :<count>" when verbose.
  explicit ChampDefaut(Exemplaire);
  // A field without a mesh: (count + 1) x components values, zero.
  ChampDefaut(int nbEntites, int nbEntitesMaillage, int nbComposantes, int premierIndice, const char* nom,
              int entite, const char* type);

  // Defaults: the operations a class does not give print their message and
  // return null or 0.
  double* valeurAuPoint(const double* point, double* sortie) override;
  void setValeurs(const double* source) override;
  // (count + first index) x components: every double of the array.
  int getNbValeurs() const override;
  SimplexChampDefaut* extraitSimplexChamp(int e, SimplexChampDefaut* valeurs) override;
  SimplexChampDefaut* extraitSimplexChampEtendu(int e, SimplexChampDefaut* valeurs) override;
  SimplexChampDefaut* ajouteAuSimplexChamp(int e, int n, SimplexChampDefaut* valeurs) override;
  Champ* derivee(int axe) override;
  Champ* convection(Champ* vitesse) override;
  Champ* grad(Champ* resultat, Champ* poids) override;
  Champ* div(Champ* resultat) override;
  Champ* rot() override;
  Champ* trace(Champ* resultat) override;
  Champ* determinant() override;
  Champ* changeSupport(Champ* resultat) override;
  SimplexChampDefaut* nouveauSimplexChamp() override;
  Champ* setTenseurNonSymetrique(Champ* resultat) override;
  Champ* setTenseurSymetrique(Champ* resultat) override;
  int calculDirectionPrincipal(Champ* vecteurs, Champ* valeurs) override;
  int normalise() override;
  Chaine getTypeChaine() const override { return Chaine(type); }
  void ecrire(std::ostream& flux) const override;
  void lire(std::istream& flux) override;
  Champ* creeVideSiType(Maillage*, const char*, const char*, bool) const override;
  Champ* creeSiType(Maillage*, const char*, ManagerDeFichier&, const char*) const override;
  void initialise(double x);

protected:
  // (count + first index) x components zero values, the old array freed.
  void alloue();

  // Shared by the concrete classes (ChampsSequentiels.cpp).
  // A field of the type on the mesh: node support (blocks 1..node count) or
  // element support (rows 0..row count - 1); zero values unless sansStockage.
  void placeSurMaillage(Maillage* m, const char* nomChamp, const char* typeChamp, bool noeuds, int composantes,
                        bool sansStockage);
  // The values of the block's key: the count must be the mesh's (nodes; for
  // element fields the rows, or the volume elements, the face rows then
  // zero) and the component count the class's, else the run ends naming the
  // key. The array always holds every entity of the mesh.
  void litSurMaillage(ManagerDeFichier& bloc, const char* cle);
  // The mesh of an operation that needs it, in a view that numbers rows from
  // the start of the table; the values must exist. Ends the run otherwise.
  Maillage& maillagePour(const char* operation) const;
  // The run ends unless the field `c` (passed to an operation of this one)
  // has values, the support entity given (0 nodes, 1 elements), blocks up to
  // at least nbBlocs - 1 and between composantesMin and composantesMax
  // components.
  void verifieChamp(const Champ* c, const char* role, const char* operation, int support, int nbBlocs,
                    int composantesMin, int composantesMax) const;

  // Element-local value sets of the element classes: block e alone, with its
  // face neighbours, and its addition to a set (at every position, or at the
  // first only).
  SimplexChampDefaut* extraitBlocElement(int e, SimplexChampDefaut* valeurs);
  SimplexChampDefaut* extraitBlocEtendu(int e, SimplexChampDefaut* valeurs);
  // Node classes: the blocks of element e's M vertices into the set's M nodes.
  SimplexChampDefaut* extraitBlocsNoeuds(int e, SimplexChampDefaut* valeurs);
  // Entry j of position i += component j / b of the block of that position
  // (b = max(1, n / components)); blocs[i] is the block number of position i.
  SimplexChampDefaut* ajouteBlocs(const int* blocs, int nbPositions, int n, SimplexChampDefaut* valeurs) const;
};

TableauPrototypes<Champ>& registreChamp();

// A new field of the type on the mesh (zero values unless sansStockage);
// null without message for an unknown type.
Champ* creeChampVide(Maillage* m, const char* type, const char* nom, bool sansStockage);
// A new field of the type read from the block's key; null for an unknown
// type, a message and null for a missing key.
Champ* creeChamp(Maillage* m, const char* type, ManagerDeFichier& bloc, const char* cle);

// Register the six sequential field classes in their fixed order: the first
// four, then P0_Scalaire, then P0_Tenseur_Sym.
void enregistreChampsSequentiels();
void enregistreChampP0Scalaire();
void enregistreChampP0TenseurSym();
