#pragma once

// Operations on the patch of one node of the distributed mesh: the layers of
// elements and nodes around it (element layers 0 .. p - 1, node layers 1 .. p;
// node layer 0 is the node itself and is in no list). Elements and nodes are
// local indices: own nodes 1 .. N, ghost nodes N + 1 .. N + G.
//
// An operation writes sums and counts, never means, into the node's entries
// of its solution fields, so that the patch model can add, at each owner,
// the partial results other processes formed at their ghost copies.
//
//   OSP_SSF                    the sum over the patch elements of an element
//                              functional's results (solution field i grows
//                              by the functional's element result i);
//   OSPBarycentrage            the sum of the patch nodes' coordinates
//                              (solution field 0) and their count (field 1);
//   OSPBarycentrageSurfacique  the same over the vertices of the patch
//                              elements that parameter field 0 marks, at the
//                              nodes both parameter fields 0 and 1 mark.
//
// Calling order of the patch model: initialise at activation; per
// resolution definitChamps...Fonctionnel (with a functional), fixeProfondeur,
// alloueCouches, then per node fixeCoordonneesNoeud, compteCouches,
// concatenePatch, calcule (or fixeCoordonneesNoeud, calculeSansPatch), and
// libereCouches last.

#include "champs/simplex/SimplexChampDefaut.h"
#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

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
class SimplexSolveurFonctionnel;
}

class OperationSurPatch
{
public:
  // Prototype constructor: registers this object under `nomClasse` and, when
  // verbose, prints "OperationSurPatch : " (the class then prints its name
  // and a line end).
  OperationSurPatch(Exemplaire, const char* nomClasse);
  OperationSurPatch() = default;
  // Keeps the block (the caller's).
  explicit OperationSurPatch(ManagerDeFichier* bloc) : donnees(bloc) {}
  OperationSurPatch(const OperationSurPatch&) = delete;
  OperationSurPatch& operator=(const OperationSurPatch&) = delete;
  virtual ~OperationSurPatch();

  // The block must hold "NbChampParametre" (else every process stops after
  // the master's "Probleme : la cle NbChampParametre n'existe pas!!!").
  virtual void initialise(int dimension, int nbSommets, ManagerDeFichier* bloc, nuv::SimplexSolveurFonctionnel* f);
  virtual void associeSimplex(Simplex* simplex);
  // The current patch of node k into the solution fields at entry k. The
  // base prints "Pas implemente dans la classe OperationSurPatch !!".
  virtual int calcule(Partitionnement* partitionnement, Simplex* simplex, int nP, Champ_Par** parametres,
                      SimplexChampDefaut** valeursParametres, int nS, Champ_Par** solutions,
                      SimplexChampDefaut** valeursSolutions, int k);
  // Hooks reserved for operations to come: no operation provides them, the
  // patch model calls none. The base prints "Pas implemente dans la classe
  // OperationSurPatch !!" and returns 0.
  virtual int operationReservee1();
  virtual int definitChampsSolutionFonctionnel(int nombre, Champ_Par** champs);
  virtual int definitChampsParametreFonctionnel(int nombre, Champ_Par** champs);
  virtual int operationReservee2();
  virtual int operationReservee3();
  // The value of a node that gets no patch; the base prints "Pas implemente
  // dans OperationSurPatch !!!" and ends the job (status 1).
  virtual int calculeSansPatch(int nS, Champ_Par** solutions, int k);
  virtual OperationSurPatch* CloneMDF(ManagerDeFichier* bloc) const;
  virtual OperationSurPatch* Clone() const;
  virtual const char* donneNomClasse() const;

  // The operation of the class the block's "Type" names (the caller's), or
  // null when it has none or names no registered class.
  static OperationSurPatch* creeOperationSurPatch(ManagerDeFichier* bloc);
  static OperationSurPatch* creeOperationSurPatchParNom(const std::string& nom);

  void fixeProfondeur(int p) { profondeur = p; }
  void alloueCouches();
  void libereCouches();
  void fixeCoordonneesNoeud(const double* coordonnees, int nombre);
  // Per layer i < p, the lengths of element list i and node list i.
  void compteCouches(const ListeEntiers* elements, const ListeEntiers* noeuds);
  // The patch arrays, layer after layer in list order.
  void concatenePatch(const ListeEntiers* elements, const ListeEntiers* noeuds);
  // Every component of every one of the n fields at entity k, field after
  // field, into the array; and the array added back in the same order.
  static void copieValeursNoeud(int n, Champ_Par** champs, double* tableau, int k);
  static void ajouteValeursNoeud(int n, Champ_Par** champs, const double* tableau, int k);

  int donneProfondeur() const { return profondeur; }
  int donneNbElementsPatch() const { return nbElementsPatch; }
  int donneNbNoeudsPatch() const { return nbNoeudsPatch; }

protected:
  // The patch arrays of the node done with.
  void liberePatch();

  std::vector<Champ_Par*> solutionsFonctionnel;  // not owned
  std::vector<Champ_Par*> parametresFonctionnel; // not owned
  int nv = 0;
  int d = 0;
  Simplex* simplexAssocie = nullptr; // not owned
  std::vector<int> elementsParCouche; // p entries
  std::vector<int> noeudsParCouche;   // p entries
  std::vector<int> elementsPatch;     // layer 0's elements, then layer 1's ...
  std::vector<int> noeudsPatch;       // layer 1's nodes, then layer 2's ...
  int nbElementsPatch = 0;
  int nbNoeudsPatch = 0;
  std::vector<double> coordonneesNoeud; // d values
  nuv::SimplexSolveurFonctionnel* fonctionnel = nullptr; // not owned
  ManagerDeFichier* donnees = nullptr;                   // not owned
  int profondeur = 1;
};

class OSP_SSF : public OperationSurPatch
{
public:
  static constexpr const char* nomClasse = "OSP_SSF";
  explicit OSP_SSF(Exemplaire e);
  OSP_SSF() = default;
  explicit OSP_SSF(ManagerDeFichier* bloc) : OperationSurPatch(bloc) {}

  int calcule(Partitionnement* partitionnement, Simplex* simplex, int nP, Champ_Par** parametres,
              SimplexChampDefaut** valeursParametres, int nS, Champ_Par** solutions,
              SimplexChampDefaut** valeursSolutions, int k) override;
  int definitChampsSolutionFonctionnel(int nombre, Champ_Par** champs) override;
  int definitChampsParametreFonctionnel(int nombre, Champ_Par** champs) override;
  OperationSurPatch* CloneMDF(ManagerDeFichier* bloc) const override { return new OSP_SSF(bloc); }
  OperationSurPatch* Clone() const override { return new OSP_SSF(); }
  const char* donneNomClasse() const override { return nomClasse; }

private:
  // The functional's value sets, made at the first patch after its fields
  // are given and kept for every later patch.
  void preparesJeux();
  std::vector<std::unique_ptr<SimplexChampDefaut>> jeuxSolutions, jeuxParametres;
  std::vector<SimplexChampDefaut*> valeursSolutionsFonctionnel, valeursParametresFonctionnel;
};

class OSPBarycentrage : public OperationSurPatch
{
public:
  static constexpr const char* nomClasse = "OSPBarycentrage";
  explicit OSPBarycentrage(Exemplaire e);
  OSPBarycentrage() = default;
  explicit OSPBarycentrage(ManagerDeFichier* bloc) : OperationSurPatch(bloc) {}

  void initialise(int dimension, int nbSommets, ManagerDeFichier* bloc, nuv::SimplexSolveurFonctionnel* f) override;
  int calcule(Partitionnement* partitionnement, Simplex* simplex, int nP, Champ_Par** parametres,
              SimplexChampDefaut** valeursParametres, int nS, Champ_Par** solutions,
              SimplexChampDefaut** valeursSolutions, int k) override;
  // The node's own coordinates and the count 1.
  int calculeSansPatch(int nS, Champ_Par** solutions, int k) override;
  OperationSurPatch* CloneMDF(ManagerDeFichier* bloc) const override { return new OSPBarycentrage(bloc); }
  OperationSurPatch* Clone() const override { return new OSPBarycentrage(); }
  const char* donneNomClasse() const override { return nomClasse; }

private:
  std::vector<double> somme;   // d values
  std::vector<double> travail; // a ghost node's coordinates
};

class OSPBarycentrageSurfacique : public OperationSurPatch
{
public:
  static constexpr const char* nomClasse = "OSPBarycentrageSurfacique";
  explicit OSPBarycentrageSurfacique(Exemplaire e);
  OSPBarycentrageSurfacique() = default;
  explicit OSPBarycentrageSurfacique(ManagerDeFichier* bloc) : OperationSurPatch(bloc) {}

  void initialise(int dimension, int nbSommets, ManagerDeFichier* bloc, nuv::SimplexSolveurFonctionnel* f) override;
  int calcule(Partitionnement* partitionnement, Simplex* simplex, int nP, Champ_Par** parametres,
              SimplexChampDefaut** valeursParametres, int nS, Champ_Par** solutions,
              SimplexChampDefaut** valeursSolutions, int k) override;
  // As OSPBarycentrage's: the node's own coordinates and the count 1.
  int calculeSansPatch(int nS, Champ_Par** solutions, int k) override;
  OperationSurPatch* CloneMDF(ManagerDeFichier* bloc) const override { return new OSPBarycentrageSurfacique(bloc); }
  OperationSurPatch* Clone() const override { return new OSPBarycentrageSurfacique(); }
  const char* donneNomClasse() const override { return nomClasse; }

private:
  std::vector<double> somme; // d values
};

// Name -> prototype, created by the first registration, never emptied.
RegistreParNom<OperationSurPatch>& registreOperationsSurPatch();

// The prototypes, on the heap and never deleted, in catalogue order.
void enregistreOSP_SSF();
void enregistreOSPBarycentrage();
void enregistreOSPBarycentrageSurfacique();
