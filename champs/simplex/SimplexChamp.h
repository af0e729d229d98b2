#pragma once

// The values of one field on one simplex element (a "value set"): N
// components at each node of the element, the nodes following from the
// polynomial degree and the vertex count. Families (one template each, a
// fixed list of instances registered at start-up):
//   SimplexChampP0<N,1>            element-constant values       key 100N + 10
//   SimplexChampP1<N,M>            values at the M vertices      key 1 + 100N + 10M
//   SimplexChampPn<N,M,2>          degree two                    key 2 + 100N + 10M
//   SimplexChampInconnueP0<N,1>    unknowns, element-constant    key 100N + 1
//   SimplexChampInconnueP1<N,M>    unknowns at the vertices      key 100N + M
//   SimplexChampEtenduP0<N,M>      an element and its neighbours key 1000N + M
// Nobody names a concrete class: creeSimplexChamp, creeSimplexChampInconnue
// and creeSimplexChampKey1000 ask the prototypes in registration order, each
// factory being answered by its own families only.
//
// Ownership: every set or array an operation or a factory returns new
// belongs to the caller (delete / delete[]); a result the caller passes is
// filled in place and returned. A set owns its values alone and is never
// copied (copies go through copieValeurs or versP1).
//
// Other names callers may look for:
//   nouveauSimplexChamp, Champ_Par::creeSimplexChamp: the parallel field's
//     Champ_Par::creeSimplexChampVide, which calls creeSimplexChamp here;
//   produitTenseurVecteur, appliqueTenseur, produitParNoeud: produitMatriceVecteur;
//   divergenceDirecte: divergenceVecteur; divergenceLignes: divergence;
//   creeSiCode (operations on pairs of sets): OperationsSimplexChamp::creeSiCle.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <iosfwd>
#include <memory>
#include <vector>

class Simplex;
class SimplexChampDefaut;

// Which factory a family answers.
enum class FabriqueSimplexChamp { Connue, Inconnue, Etendu };

class SimplexChamp {
public:
  SimplexChamp() = default;
  // Registering constructor of the prototypes: appends to registreSimplexChamp.
  explicit SimplexChamp(Exemplaire);
  virtual ~SimplexChamp() = default;
  SimplexChamp(const SimplexChamp&) = delete;
  SimplexChamp& operator=(const SimplexChamp&) = delete;

  // Class constants.
  virtual int getDegre() const = 0;
  virtual int getNbNoeuds() const = 0;
  virtual int getNbComposantes() const = 0;
  // Kind word of the family ("connue", "inconnue", "etendu"), a new text.
  virtual std::unique_ptr<char[]> getGenre() const = 0;
  virtual double* copieValeurs(double* destination) const = 0;
  virtual double* copieValeursPlusUn(double* destination) const = 0;
  // A new set of n components at m vertices built from this one.
  virtual SimplexChampDefaut* versP1(int n, int m) const = 0;

  // Calculus on the element; a null result is created through the factories.
  virtual SimplexChampDefaut* derivee(Simplex* simplex, int axe, SimplexChampDefaut* resultat) const = 0;
  virtual SimplexChampDefaut* gradient(Simplex* simplex, SimplexChampDefaut* resultat,
                                       SimplexChampDefaut* travail) const = 0;
  virtual SimplexChampDefaut* divergence(Simplex* simplex, SimplexChampDefaut* resultat) const = 0;
  virtual SimplexChampDefaut* divergenceVecteur(Simplex* simplex, SimplexChampDefaut* resultat) const;
  virtual SimplexChampDefaut* epsilon(Simplex* simplex, SimplexChampDefaut* resultat) const;
  virtual SimplexChampDefaut* partieAntisymetrique(Simplex* simplex, SimplexChampDefaut* resultat) const;
  virtual SimplexChampDefaut* normeEpsilon(Simplex* simplex, SimplexChampDefaut* resultat,
                                           SimplexChampDefaut* gradient, SimplexChampDefaut* travail) const;
  virtual SimplexChampDefaut* normeNoeuds(const SimplexChampDefaut* source, SimplexChampDefaut* resultat) const;
  virtual SimplexChampDefaut* integrale(Simplex* simplex, SimplexChampDefaut* resultat) const;
  virtual double determinant() const;
  virtual SimplexChampDefaut* valeurAuPoint(Simplex* simplex, const double* point) const = 0;
  // "grad", "div" or "epsilon".
  virtual SimplexChampDefaut* operation(Simplex* simplex, const char* nom) const = 0;

  // Node tables of the class.
  virtual const int* getNbNoeudsParDimension() const = 0;
  virtual const double* getCoordonneesNoeuds() const = 0;
  virtual double fonctionBase(int noeud, const double* lambda) const = 0;
  virtual double deriveeFonctionBase(int noeud, const double* lambda, int axe) const = 0;
  // Weighted sums of the node values; a null output gets a new array of N.
  virtual double* combinaison(const double* poids, double* sortie) const = 0;
  virtual double* combinaisonPremiersNoeuds(const double* poids, double* sortie) const;

  // Algebra of the held matrix (element-constant sets).
  virtual SimplexChampDefaut* produitMatriceVecteur(const SimplexChampDefaut* vecteurs,
                                                    SimplexChampDefaut* resultat) const = 0;
  virtual SimplexChampDefaut* trace(SimplexChampDefaut* resultat) const = 0;
  virtual SimplexChampDefaut* secondInvariant(SimplexChampDefaut* resultat) const = 0;
  virtual SimplexChampDefaut* determinant(SimplexChampDefaut* resultat) const = 0;
  virtual SimplexChampDefaut* transpose(SimplexChampDefaut* resultat) const = 0;
  virtual SimplexChampDefaut* produitMatriciel(const SimplexChampDefaut* autre,
                                               SimplexChampDefaut* resultat) const = 0;
  virtual SimplexChampDefaut* produitMatricielBis(const SimplexChampDefaut* autre,
                                                  SimplexChampDefaut* resultat) const = 0;

  virtual void afficher(std::ostream& flux) const = 0;
  // Reads the stored values alone; a failed read ends the job ("Erreur :").
  virtual void lire(std::istream& flux) = 0;

  // A new set of the own class when the request matches the class key.
  virtual SimplexChampDefaut* creeSiCle(int a, int b, int c) const = 0;
  virtual FabriqueSimplexChamp getFabrique() const = 0;

protected:
  // The start-up copy of a prototype: not registered; the values (none in a
  // prototype) are copied by the class that knows their count.
  SimplexChamp(const SimplexChamp&, CopiePrototype);

  // N x node-count values, node by node; null for prototypes.
  std::unique_ptr<double[]> valeurs;
};

// The start-up copies of the prototypes, in the order they were made. Never
// used for a lookup: they are kept for the start-up listing's checks only.
const std::vector<const SimplexChamp*>& copiesPrototypesSimplexChamp();

// The prototypes in registration order (room 50, grown by 10).
TableauPrototypes<SimplexChamp>& registreSimplexChamp();

// P0, P1 and degree-two sets: key degre + 100 n + 10 m. Prints "BIG  DANGER"
// and returns null when no class answers.
SimplexChampDefaut* creeSimplexChamp(int degre, int n, int m);
// Unknown sets (m = 1 for element-constant ones); null when none answers.
SimplexChampDefaut* creeSimplexChampInconnue(int n, int m);
// Extended sets: m element positions (the element and its face neighbours).
SimplexChampDefaut* creeSimplexChampKey1000(int n, int m);
