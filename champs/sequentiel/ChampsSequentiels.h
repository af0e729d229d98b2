#pragma once

// The six sequential field classes on a whole Maillage (d: its dimension,
// M: vertices per element):
//   P1_Scalaire, P1_Vecteur     one block per node (1 or d components)
//   P0_Scalaire, P0_Vecteur     one block per connectivity row (1 or d)
//   P0_Tenseur, P0_Tenseur_Sym  one block per row: d x d row-major, or the
//                               d(d + 1)/2 upper-triangle entries row by row
// Element fields hold every row (volume elements, then boundary faces); the
// operators compute on the volume elements and leave face rows at 0 in the
// fields they create.
//
// Constructors: from a keyword block's key (name = the key; the count read
// must be the mesh's), empty on a mesh (zero unless sansStockage), and the
// prototype one. Every operation that reads values needs the mesh and the
// value array; a field passed to an operation must have the shape the
// operation writes, else the run ends with "Erreur :".

#include "champs/sequentiel/Champ.h"

class P1_Scalaire : public ChampDefaut
{
public:
  static const Chaine nomType;
  explicit P1_Scalaire(Exemplaire e);
  P1_Scalaire(Maillage* m, ManagerDeFichier& bloc, const char* cle);
  P1_Scalaire(Maillage* m, const char* nom, bool sansStockage);

  // Interpolated at the point (barycentric coordinates >= 0).
  double* valeurAuPoint(const double* point, double* sortie) override;
  void setValeurs(const double* source) override;
  SimplexChampDefaut* extraitSimplexChamp(int e, SimplexChampDefaut* valeurs) override;
  SimplexChampDefaut* ajouteAuSimplexChamp(int e, int n, SimplexChampDefaut* valeurs) override;
  // New P0_Scalaire "": the element-constant derivative; null for axe >= d.
  Champ* derivee(int axe) override;
  // P0_Vecteur (given or new ""); the weight field is not read.
  Champ* grad(Champ* resultat, Champ* poids) override;
  // P0_Scalaire of the element means (given or new "new_Champ").
  Champ* changeSupport(Champ* resultat) override;
  SimplexChampDefaut* nouveauSimplexChamp() override;
  Chaine getTypeChaine() const override { return nomType; }
  Champ* creeVideSiType(Maillage* m, const char* type, const char* nom, bool sansStockage) const override;
  Champ* creeSiType(Maillage* m, const char* type, ManagerDeFichier& bloc, const char* cle) const override;
  virtual int getNbEntitesSupport() const;
};

class P1_Vecteur : public ChampDefaut
{
public:
  static const Chaine nomType;
  explicit P1_Vecteur(Exemplaire e);
  P1_Vecteur(Maillage* m, ManagerDeFichier& bloc, const char* cle);
  P1_Vecteur(Maillage* m, const char* nom, bool sansStockage);

  // A null output prints " LaValeur doit etre allouee !! ".
  double* valeurAuPoint(const double* point, double* sortie) override;
  void setValeurs(const double* source) override;
  SimplexChampDefaut* extraitSimplexChamp(int e, SimplexChampDefaut* valeurs) override;
  SimplexChampDefaut* ajouteAuSimplexChamp(int e, int n, SimplexChampDefaut* valeurs) override;
  // New P0_Vecteur "" of the derivatives of each component.
  Champ* derivee(int axe) override;
  // P0_Tenseur (given or new ""): row j, column i = d v_j / d x_i.
  Champ* grad(Champ* resultat, Champ* poids) override;
  // P0_Scalaire (given or new "").
  Champ* div(Champ* resultat) override;
  // Null, no message.
  Champ* rot() override;
  // P0_Vecteur of the element means (given or new "new_Champ").
  Champ* changeSupport(Champ* resultat) override;
  SimplexChampDefaut* nouveauSimplexChamp() override;
  Chaine getTypeChaine() const override { return nomType; }
  Champ* creeVideSiType(Maillage* m, const char* type, const char* nom, bool sansStockage) const override;
  Champ* creeSiType(Maillage* m, const char* type, ManagerDeFichier& bloc, const char* cle) const override;
  virtual int getNbEntitesSupport() const;
};

class P0_Scalaire : public ChampDefaut
{
public:
  static const Chaine nomType;
  explicit P0_Scalaire(Exemplaire e);
  P0_Scalaire(Maillage* m, ManagerDeFichier& bloc, const char* cle);
  P0_Scalaire(Maillage* m, const char* nom, bool sansStockage);

  // The value of the element holding the point (barycentric coordinates > 0).
  double* valeurAuPoint(const double* point, double* sortie) override;
  void setValeurs(const double* source) override;
  SimplexChampDefaut* extraitSimplexChamp(int e, SimplexChampDefaut* valeurs) override;
  SimplexChampDefaut* extraitSimplexChampEtendu(int e, SimplexChampDefaut* valeurs) override;
  SimplexChampDefaut* ajouteAuSimplexChamp(int e, int n, SimplexChampDefaut* valeurs) override;
  // Null: an element-constant field has no element derivative.
  Champ* derivee(int axe) override;
  // New P0_Scalaire "": minus the upwind flux of u . grad over inflow faces
  // shared with another volume element.
  Champ* convection(Champ* vitesse) override;
  // Finite-volume gradient, P0_Vecteur (given or new ""): face values
  // weighted by the given weight field or the element measures; the weight
  // field's face rows become 1e308.
  Champ* grad(Champ* resultat, Champ* poids) override;
  // P1_Scalaire of the node means over the volume elements (given or new
  // "new_Champ"); a node in no element stays 0.
  Champ* changeSupport(Champ* resultat) override;
  SimplexChampDefaut* nouveauSimplexChamp() override;
  Chaine getTypeChaine() const override { return nomType; }
  Champ* creeVideSiType(Maillage* m, const char* type, const char* nom, bool sansStockage) const override;
  Champ* creeSiType(Maillage* m, const char* type, ManagerDeFichier& bloc, const char* cle) const override;
  virtual int getNbEntitesSupport() const;
};

class P0_Vecteur : public ChampDefaut
{
public:
  static const Chaine nomType;
  explicit P0_Vecteur(Exemplaire e);
  P0_Vecteur(Maillage* m, ManagerDeFichier& bloc, const char* cle);
  P0_Vecteur(Maillage* m, const char* nom, bool sansStockage);
  // An element field of the given component count, allocated and zero.
  P0_Vecteur(Maillage* m, const char* nom, int nbComposantes);

  double* valeurAuPoint(const double* point, double* sortie) override;
  void setValeurs(const double* source) override;
  SimplexChampDefaut* extraitSimplexChamp(int e, SimplexChampDefaut* valeurs) override;
  SimplexChampDefaut* extraitSimplexChampEtendu(int e, SimplexChampDefaut* valeurs) override;
  // At the set's first position only.
  SimplexChampDefaut* ajouteAuSimplexChamp(int e, int n, SimplexChampDefaut* valeurs) override;
  Champ* derivee(int axe) override;
  // P1_Vecteur of the node means (given or new "new_Champ").
  Champ* changeSupport(Champ* resultat) override;
  SimplexChampDefaut* nouveauSimplexChamp() override;
  Chaine getTypeChaine() const override { return nomType; }
  Champ* creeVideSiType(Maillage* m, const char* type, const char* nom, bool sansStockage) const override;
  Champ* creeSiType(Maillage* m, const char* type, ManagerDeFichier& bloc, const char* cle) const override;
  virtual int getNbEntitesSupport() const;
};

class P0_Tenseur : public ChampDefaut
{
public:
  static const Chaine nomType;
  explicit P0_Tenseur(Exemplaire e);
  P0_Tenseur(Maillage* m, ManagerDeFichier& bloc, const char* cle);
  P0_Tenseur(Maillage* m, const char* nom, bool sansStockage);

  double* valeurAuPoint(const double* point, double* sortie) override;
  void setValeurs(const double* source) override;
  SimplexChampDefaut* extraitSimplexChamp(int e, SimplexChampDefaut* valeurs) override;
  SimplexChampDefaut* extraitSimplexChampEtendu(int e, SimplexChampDefaut* valeurs) override;
  SimplexChampDefaut* ajouteAuSimplexChamp(int e, int n, SimplexChampDefaut* valeurs) override;
  Champ* derivee(int axe) override;
  // New P0_Tenseur "": the upwind term of P0_Scalaire per component, face
  // rows counting as neighbours with the values they hold.
  Champ* convection(Champ* vitesse) override;
  // P0_Scalaire (given or new "Trace") over every row.
  Champ* trace(Champ* resultat) override;
  SimplexChampDefaut* nouveauSimplexChamp() override;
  // P0_Tenseur_Sym (given or new "TensSym") of the upper triangle.
  Champ* setTenseurSymetrique(Champ* resultat) override;
  // Both fields required (else an "Erreur :" line and 1). An element whose
  // eigenproblem does not converge gets NaN, with one "Attention :" line.
  int calculDirectionPrincipal(Champ* vecteurs, Champ* valeurs) override;
  // Every row with a non-zero trace divided by it.
  int normalise() override;
  Chaine getTypeChaine() const override { return nomType; }
  Champ* creeVideSiType(Maillage* m, const char* type, const char* nom, bool sansStockage) const override;
  Champ* creeSiType(Maillage* m, const char* type, ManagerDeFichier& bloc, const char* cle) const override;
  virtual int getNbEntitesSupport() const;
};

class P0_Tenseur_Sym : public ChampDefaut
{
public:
  static const Chaine nomType;
  explicit P0_Tenseur_Sym(Exemplaire e);
  P0_Tenseur_Sym(Maillage* m, ManagerDeFichier& bloc, const char* cle);
  // Always allocated and zero, whatever sansStockage says.
  P0_Tenseur_Sym(Maillage* m, const char* nom, bool sansStockage);

  // The first component of the element holding the point.
  double* valeurAuPoint(const double* point, double* sortie) override;
  void setValeurs(const double* source) override;
  SimplexChampDefaut* extraitSimplexChamp(int e, SimplexChampDefaut* valeurs) override;
  SimplexChampDefaut* extraitSimplexChampEtendu(int e, SimplexChampDefaut* valeurs) override;
  SimplexChampDefaut* ajouteAuSimplexChamp(int e, int n, SimplexChampDefaut* valeurs) override;
  Champ* derivee(int axe) override;
  Champ* trace(Champ* resultat) override;
  SimplexChampDefaut* nouveauSimplexChamp() override;
  // P0_Tenseur (given or new, named this name + "NonSym"), after a banner
  // line written on every call.
  Champ* setTenseurNonSymetrique(Champ* resultat) override;
  int normalise() override;
  Chaine getTypeChaine() const override { return nomType; }
  Champ* creeVideSiType(Maillage* m, const char* type, const char* nom, bool sansStockage) const override;
  Champ* creeSiType(Maillage* m, const char* type, ManagerDeFichier& bloc, const char* cle) const override;
};

// Position of the symmetric entry (i, j), i <= j, in the upper-triangle
// storage of order d.
inline int positionSymetrique(int d, int i, int j) { return i * d - i * (i - 1) / 2 + (j - i); }
