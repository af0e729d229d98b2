#pragma once

// Element-constant unknowns of N components (degree 0, one node, kind
// "inconnue"). Their coefficient sets are all zero: an element-constant
// unknown has no derivative. Made by creeSimplexChampInconnue (N, 1).
//
// Members (registration order): N = 1, 2, 3, 4, 6, 9, 12; key 100 N + 1.

#include "champs/simplex/SimplexChampDefaut.h"

template <int N, int M>
class SimplexChampInconnueP0;

template <int N>
class SimplexChampInconnueP0<N, 1> : public SimplexChampDefaut {
public:
  static constexpr int cle = 100 * N + 1;

  SimplexChampInconnueP0() { initialise(0, N, 1); }
  explicit SimplexChampInconnueP0(Exemplaire e) : SimplexChampDefaut(e) {}
  // The start-up copy of the prototype.
  SimplexChampInconnueP0(const SimplexChampInconnueP0& prototype, CopiePrototype c)
      : SimplexChampDefaut(prototype, c)
  {
  }

  int getDegre() const override { return 0; }
  int getNbNoeuds() const override { return 1; }
  int getNbComposantes() const override { return N; }
  std::unique_ptr<char[]> getGenre() const override { return texteGenre("inconnue"); }
  double* copieValeurs(double* destination) const override;
  double* copieValeursPlusUn(double* destination) const override;
  // An unknown set of n components at m nodes, every node the set's values.
  SimplexChampDefaut* versP1(int n, int m) const override;
  // N / d zeros; the argument back unchanged when N < d.
  SimplexChampDefaut* divergence(Simplex* simplex, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* valeurAuPoint(Simplex* simplex, const double* point) const override;
  void afficher(std::ostream& flux) const override;
  void lire(std::istream& flux) override;
  SimplexChampDefaut* creeSiCle(int a, int b, int c) const override;
  FabriqueSimplexChamp getFabrique() const override { return FabriqueSimplexChamp::Inconnue; }
  // d N zeros.
  SimplexChampDefaut* epsilonInconnue(Simplex* simplex) const override;
  SimplexChampDefaut* creeGradientInconnue(Simplex* simplex) const override;
  // N zeros whatever the axis.
  SimplexChampDefaut* deriveeInconnue(Simplex* simplex, int axe) const override;
  SimplexChampDefaut* gradientInconnue(Simplex* simplex, SimplexChampDefaut* resultat) const override;
};

// Builds the prototypes in registration order; called from the start-up table.
void enregistreSimplexChampInconnueP0();
