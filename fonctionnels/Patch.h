#pragma once

// Patch least squares: for one node at a time, the local system that fits a
// linear polynomial P(x) = (1, x, y[, z]) (basis size n = d + 1) to element
// (P0) values on the two element layers around the node. For every component
// c the patch forms the normal-equation block A_c (n x n), the right-hand
// side B_c (n values) and the evaluation vector E_c = (1, node coordinates);
// it does not solve: stockeSysteme writes A (full matrix, row-major), B and E
// into three node fields, where a later solve (a dense solve item) and the
// product E . a give the smoothed value.
//
// Two kinds:
//   PatchSPR   samples each element's value at its centre and fits it
//              directly (one component; layer 1 weighs sqrt(0.1));
//   PatchREP2  fits in the weak sense: for every node of the patch and each
//              of the six components of a symmetric 3D tensor, the basis
//              integrated against the node's shape-function gradients must
//              match the element values integrated the same way (layer 1
//              only when layer 0 holds fewer than twelve distinct nodes).
//
// Parameter value sets by position: 0 the element centres (a P0 field whose
// first d components give the sampling point), 1 unread, 2 the P0 field to
// fit. A patch is made from its block ("Type" names the kind) when its model
// is built, sized by lireDonnees at activation, and reused for every node.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class Champ_Par;
class ListeEntiers;
class ManagerDeFichier;
class Partitionnement;
class Simplex;
class SimplexChampDefaut;
namespace nuv {
class IntegSimplex;
}

class Patch
{
public:
  enum Mode { Echantillonnage = 0, Equilibre = 1 };

  // Prototype constructor: registers this object under `nomClasse` and, when
  // verbose, prints "Patch : " (the class then prints its name and a line end).
  Patch(Exemplaire, const char* nomClasse);
  Patch();
  // Keeps the block (the caller's); the keys are read by lireDonnees.
  explicit Patch(ManagerDeFichier* bloc);
  Patch(const Patch&) = delete;
  Patch& operator=(const Patch&) = delete;
  virtual ~Patch();

  // Sizes every array of the patch for dimension d and nv vertices per
  // element; the component count is the one lireDonnees read.
  virtual void initialise(int dimension, int nbSommets, int nbChampParametre);
  virtual void alloueSysteme();
  virtual void remetAZero();
  // "ggg", n, ncomp, the n.ncomp values of B, the block count ncomp^2, then
  // each block's n^2 values, every value followed by a blank (17 digits).
  virtual void ecrire(std::ostream& flux) const;
  // Reads back what ecrire wrote ("ggg" first, or straight from n). The sizes
  // must be those of the patch once it is initialised; a bad size or a short
  // stream ends the job.
  virtual void lire(std::istream& flux);
  // Element contributions, by patch element index; the kinds provide their
  // own pair (the base prints "Pas implemente dans Patch" and returns 0).
  virtual int ajouteMatriceElement(int e, double poids);
  virtual int ajouteSecondMembreElement(int e, double poids);
  virtual int ajouteLignesElement(int e, double poids);
  virtual int ajouteValeursElement(int e, double poids);
  // The block storage of A replaced by the full (n.ncomp)^2 matrix, row-major.
  virtual void reordonneMatrice();
  // Reads "NbChampParametre" (required), "NbComposantes" and, for the base,
  // "DegreeInterpolation", then initialise.
  virtual void lireDonnees(int dimension, int nbSommets, ManagerDeFichier* bloc);
  // The current element: its geometry, measure and centre (value set 0).
  virtual void chargeElement(Simplex* simplex, int nbParametres, SimplexChampDefaut** valeurs, int element);
  // Element layers of a patch (the base prints "Pas implemente dans Patch !!").
  virtual int donneProfondeur() const;
  virtual Patch* CloneMDF(ManagerDeFichier* bloc) const;
  virtual Patch* Clone() const;

  // The patch of the kind the block's "Type" names (the caller's), or null
  // when the block has no "Type" or names no registered kind.
  static Patch* creePatch(ManagerDeFichier* bloc);

  void fixeCoordonneesNoeud(const double* coordonnees, int nombre);
  // Per layer, the element and node counts of the lists (donneProfondeur lists each).
  void compteCouches(const ListeEntiers* elements, const ListeEntiers* noeuds);
  void concateneElements(const ListeEntiers* elements, const ListeEntiers* noeuds);
  // A and B of the current patch, from the elements of the mesh of the
  // partitioning and the values of the parameter fields on them.
  void assemblePatch(Partitionnement* partitionnement, Simplex* simplex, int nbParametres, Champ_Par** parametres,
                     SimplexChampDefaut** valeurs);
  // A into result field 0, B into 1, the evaluation vectors into 2, at the
  // node; the fields must have exactly the sizes below.
  void stockeSysteme(int nbResultats, Champ_Par** resultats, int noeud);
  int tailleMatrice() const { return (n * nbComposantes) * (n * nbComposantes); }
  int tailleSecondMembre() const { return n * nbComposantes; }

  // Copies of entity's values of result field 0 (A) or 1 (B) into the buffer,
  // and the buffer added back; `nombre` must be the size of the system part
  // and the field's component count ("Probleme de dimension dans ..." and
  // status 1 otherwise).
  void RenvoieALoc(Champ_Par** resultats, double* tampon, int nombre, int entite) const;
  void RenvoieBLoc(Champ_Par** resultats, double* tampon, int nombre, int entite) const;
  void AjouteAloc(Champ_Par** resultats, const double* tampon, int nombre, int entite) const;
  void AjouteBloc(Champ_Par** resultats, const double* tampon, int nombre, int entite) const;

  int donneNbComposantes() const { return nbComposantes; }
  int donneTailleBase() const { return n; }
  int donneNbChampParametre() const { return nbChampParametre; }
  Mode donneMode() const { return mode; }
  // Distinct patch nodes of the last equilibrium assembly.
  int donneNbNoeudsPatch() const { return nbNoeudsDistincts; }
  const double* donneMatrice() const { return A.data(); }
  const double* donneSecondMembre() const { return B.data(); }

protected:
  // The equilibrium path's distinct-node table: a patch element's vertex i
  // gets (patch element index, local vertex index, i, patch node index).
  void enregistreSommets(Partitionnement* partitionnement, int e, int element);
  // The element values of the current element read by a kind: set 2 must
  // hold at least `composantes` values and set 0 the d centre coordinates.
  void verifieValeurs(int nbParametres, SimplexChampDefaut** valeurs, int composantes) const;

  ManagerDeFichier* donnees = nullptr; // the caller's
  int d = 0;
  int nv = 0;
  int n = 0; // basis size d + 1
  int nbComposantes = 1;
  int degreInterpolation = 1;
  int nbChampParametre = 0;
  // ncomp x ncomp blocks of n x n values; block (c, c') at (c.ncomp + c').n^2,
  // row-major (only the diagonal blocks are filled); full matrix after
  // reordonneMatrice.
  std::vector<double> A;
  std::vector<double> travailA;
  std::vector<double> B; // entry c.n + l
  std::unique_ptr<nuv::IntegSimplex> regle;
  int npts = 0;
  Simplex* simplex = nullptr;
  double mesure = 0.0;
  std::vector<double> centre;
  std::vector<double> P;
  std::vector<double> echantillons; // npts x ncomp
  SimplexChampDefaut* valeursElement = nullptr;
  std::vector<double> coordonneesNoeud;
  int elementsParCouche[2] = {0, 0};
  int noeudsParCouche[2] = {0, 0};
  std::vector<int> elementsPatch; // layer 0, then layer 1
  // Equilibrium rows: row (k, c) holds n values from (k.ncomp + c).nv; value
  // (k, c) at k.ncomp + c. Grown with the distinct-node count.
  std::vector<double> R;
  std::vector<double> b;
  std::vector<int> tableNoeuds;     // 4 ints per (patch element, vertex)
  std::vector<int> indexLocal;      // local node index -> patch node index, -1 elsewhere
  int nbNoeudsDistincts = 0;
  Mode mode = Echantillonnage;
  int profondeur = 2;
  int nbVoisinsOptimal = 0;
};

class PatchSPR : public Patch
{
public:
  static constexpr const char* nomClasse = "PatchSPR";
  explicit PatchSPR(Exemplaire e);
  PatchSPR() = default;
  explicit PatchSPR(ManagerDeFichier* bloc) : Patch(bloc) {}

  int ajouteMatriceElement(int e, double poids) override;
  int ajouteSecondMembreElement(int e, double poids) override;
  void lireDonnees(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  void chargeElement(Simplex* simplex, int nbParametres, SimplexChampDefaut** valeurs, int element) override;
  int donneProfondeur() const override { return 2; }
  Patch* CloneMDF(ManagerDeFichier* bloc) const override { return new PatchSPR(bloc); }
  Patch* Clone() const override { return new PatchSPR(); }
  virtual const char* donneNomClasse() const { return nomClasse; }

private:
  std::vector<double> valeurPoint; // the element's values at one rule point
};

// Defined for 3D tetrahedra with six components (a symmetric tensor); other
// shapes are refused when the patch is sized.
class PatchREP2 : public Patch
{
public:
  static constexpr const char* nomClasse = "PatchREP2";
  explicit PatchREP2(Exemplaire e);
  PatchREP2() = default;
  explicit PatchREP2(ManagerDeFichier* bloc) : Patch(bloc) {}

  // The base's, then the reference shape functions and their gradients at
  // the rule's points.
  void initialise(int dimension, int nbSommets, int nbChampParametre) override;
  int ajouteLignesElement(int e, double poids) override;
  int ajouteValeursElement(int e, double poids) override;
  void lireDonnees(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  void chargeElement(Simplex* simplex, int nbParametres, SimplexChampDefaut** valeurs, int element) override;
  int donneProfondeur() const override { return 2; }
  Patch* CloneMDF(ManagerDeFichier* bloc) const override { return new PatchREP2(bloc); }
  Patch* Clone() const override { return new PatchREP2(); }
  virtual const char* donneNomClasse() const { return nomClasse; }

private:
  // t_c of vertex i: the gradient components, then their half sums.
  double poidsComposante(int i, int c) const;

  std::vector<double> fonctionsReference;  // N_i(q) at i.npts + q
  std::vector<double> gradientsReference;  // dN_i/dxi_j(q) at (i.d + j).npts + q
  std::vector<double> gradients;           // dN_i/dx_k(q) at (i.d + k).npts + q
  std::vector<double> sigma;               // the element's ncomp values
};

// Name -> prototype, created by the first registration, never emptied.
RegistreParNom<Patch>& registrePatchs();

// The prototypes, on the heap and never deleted, in catalogue order.
void enregistrePatchREP2();
void enregistrePatchSPR();
