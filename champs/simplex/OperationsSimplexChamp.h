#pragma once

// Operations on a pair of value sets of one element: node-wise products,
// nodal (outer) products, and their integrals over the element with a
// quadrature rule. Classes are found by creeOperationsSimplexChamp (kind,
// pair): kind 1 and the key 10 x degree of the first set + degree of the
// second; 11 OperationsSimplexChampP1P1 (four-point rule), 10
// OperationsSimplexChampP1P0 (one-point rule).
//
// Other names callers may look for: creeSiCode is creeSiCle here,
// produitTensoriel is produitNodal, integreProduitTensoriel is
// integreProduitNodal.
//
// Every operation writing into `sortie` (the caller's array) returns what it
// left in sortie[0]; a pair outside an operation's range leaves `sortie` as it
// was and gives 0.0 after the not-implemented message.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <memory>
#include <vector>

class Simplex;
class SimplexChampDefaut;
namespace nuv {
class IntegSimplex;
}

struct PaireSimplexChamp {
  const SimplexChampDefaut* premier;
  const SimplexChampDefaut* second;
};

class OperationsSimplexChamp {
public:
  OperationsSimplexChamp() = default;
  // Registering constructor of the prototypes.
  explicit OperationsSimplexChamp(Exemplaire);
  virtual ~OperationsSimplexChamp();
  OperationsSimplexChamp(const OperationsSimplexChamp&) = delete;
  OperationsSimplexChamp& operator=(const OperationsSimplexChamp&) = delete;
  // The start-up copy of a prototype: not registered (the class holds no
  // field to copy).
  OperationsSimplexChamp(const OperationsSimplexChamp&, CopiePrototype);

  // Integral of produitNodal of the two sets' point values: n x n entries,
  // n = components x nodes of the first set.
  virtual double integreProduitNodal(int genre, const PaireSimplexChamp& paire, Simplex* simplex,
                                     double* sortie) const = 0;
  // Integral of the component-wise product of the two fields: entry c for
  // the components c of the product, zeros up to n entries.
  virtual double integreProduit(int genre, const PaireSimplexChamp& paire, Simplex* simplex,
                                double* sortie) const = 0;
  // Node by node, component by component, both sets widened to the larger
  // component and node counts (a scalar spread): entry i x n + j.
  virtual double produit(const PaireSimplexChamp& paire, double* sortie) const = 0;
  virtual double produitNodal(const PaireSimplexChamp& paire, double* sortie) const = 0;
  virtual OperationsSimplexChamp* creeSiCle(int genre, const PaireSimplexChamp& paire) const = 0;

protected:
  // The shared node-wise product; false when the pair cannot be widened.
  static bool produitParNoeud(const PaireSimplexChamp& paire, double* sortie);
  // The quadrature loop of both integrals: `nbSortie` entries of the sum over
  // the rule's points of the (nodal) product of the point values x weight x
  // measure; entries the product does not reach stay 0.
  double integre(const PaireSimplexChamp& paire, Simplex* simplex, double* sortie, int nbSortie, bool nodal) const;
  // Entries that produitNodal writes for the pair, or -1 when the pair is
  // outside its range.
  virtual int tailleNodal(const PaireSimplexChamp& paire) const = 0;

  std::unique_ptr<nuv::IntegSimplex> regle;  // null for prototypes
};

// The prototypes in registration order (room 10, grown by 10).
TableauPrototypes<OperationsSimplexChamp>& registreOperationsSimplexChamp();
// The start-up copies of the prototypes, in the order they were made; never
// used for a lookup.
const std::vector<const OperationsSimplexChamp*>& copiesPrototypesOperationsSimplexChamp();

// The first registered class that accepts, or null (no message); the caller owns it.
OperationsSimplexChamp* creeOperationsSimplexChamp(int genre, const PaireSimplexChamp& paire);

// Two vertex sets; produitNodal puts u_i[0] v_j[0] on the rows and columns of
// every component k (row N i + k, column N j + k of an (N M) x (N M) matrix);
// the two sets have the same component count.
class OperationsSimplexChampP1P1 : public OperationsSimplexChamp {
public:
  static constexpr int cle = 11;
  OperationsSimplexChampP1P1();
  explicit OperationsSimplexChampP1P1(Exemplaire e) : OperationsSimplexChamp(e) {}
  OperationsSimplexChampP1P1(const OperationsSimplexChampP1P1& prototype, CopiePrototype c)
      : OperationsSimplexChamp(prototype, c)
  {
  }

  double integreProduitNodal(int genre, const PaireSimplexChamp& paire, Simplex* simplex,
                             double* sortie) const override;
  double integreProduit(int genre, const PaireSimplexChamp& paire, Simplex* simplex, double* sortie) const override;
  double produit(const PaireSimplexChamp& paire, double* sortie) const override;
  double produitNodal(const PaireSimplexChamp& paire, double* sortie) const override;
  OperationsSimplexChamp* creeSiCle(int genre, const PaireSimplexChamp& paire) const override;

protected:
  int tailleNodal(const PaireSimplexChamp& paire) const override;
};

// A vertex set with an element-constant set; produitNodal gives every product
// u_j[i] v[k] at entry (j a + i) b + k (a, b the component counts).
class OperationsSimplexChampP1P0 : public OperationsSimplexChamp {
public:
  static constexpr int cle = 10;
  OperationsSimplexChampP1P0();
  explicit OperationsSimplexChampP1P0(Exemplaire e) : OperationsSimplexChamp(e) {}
  OperationsSimplexChampP1P0(const OperationsSimplexChampP1P0& prototype, CopiePrototype c)
      : OperationsSimplexChamp(prototype, c)
  {
  }

  double integreProduitNodal(int genre, const PaireSimplexChamp& paire, Simplex* simplex,
                             double* sortie) const override;
  double integreProduit(int genre, const PaireSimplexChamp& paire, Simplex* simplex, double* sortie) const override;
  double produit(const PaireSimplexChamp& paire, double* sortie) const override;
  double produitNodal(const PaireSimplexChamp& paire, double* sortie) const override;
  OperationsSimplexChamp* creeSiCle(int genre, const PaireSimplexChamp& paire) const override;

protected:
  int tailleNodal(const PaireSimplexChamp& paire) const override;
};

// Build the prototypes; called from the start-up table.
void enregistreOperationsSimplexChampP1P1();
void enregistreOperationsSimplexChampP1P0();
