#pragma once

// Linear unknowns of N components at the M vertices (degree 1, kind
// "inconnue"). Their operations give coefficient sets: how a quantity depends
// on the element's nodal unknowns. deriveeInconnue along axis a holds
// dl_k/dx_a at position k (they sum to zero); gradientInconnue holds
// dl_k/dx_a at a + d k (vertex-major), d M values whatever N is, and serves
// "grad", "div" and "epsilon" alike. Made by creeSimplexChampInconnue (N, M).
//
// Members (registration order, N,M): 1,2 1,3 1,4 2,3 3,4 4,3 9,4; key 100 N + M.

#include "champs/simplex/SimplexChampDefaut.h"

template <int N, int M>
class SimplexChampInconnueP1 : public SimplexChampDefaut {
public:
  static constexpr int cle = 100 * N + M;

  SimplexChampInconnueP1() { initialise(1, N, M); }
  explicit SimplexChampInconnueP1(Exemplaire e) : SimplexChampDefaut(e) {}
  // The start-up copy of the prototype.
  SimplexChampInconnueP1(const SimplexChampInconnueP1& prototype, CopiePrototype c)
      : SimplexChampDefaut(prototype, c)
  {
  }

  int getDegre() const override { return 1; }
  int getNbNoeuds() const override { return M; }
  int getNbComposantes() const override { return N; }
  std::unique_ptr<char[]> getGenre() const override { return texteGenre("inconnue"); }
  double* copieValeurs(double* destination) const override;
  double* copieValeursPlusUn(double* destination) const override;
  SimplexChampDefaut* versP1(int n, int m) const override;
  SimplexChampDefaut* divergence(Simplex* simplex, SimplexChampDefaut* resultat) const override;
  // The basis-function weights at the point (reference coordinates, the
  // first M - 1 read), the same for every component of a node.
  SimplexChampDefaut* valeurAuPoint(Simplex* simplex, const double* point) const override;
  SimplexChampDefaut* operation(Simplex* simplex, const char* nom) const override;
  void afficher(std::ostream& flux) const override;
  void lire(std::istream& flux) override;
  SimplexChampDefaut* creeSiCle(int a, int b, int c) const override;
  FabriqueSimplexChamp getFabrique() const override { return FabriqueSimplexChamp::Inconnue; }
  SimplexChampDefaut* epsilonInconnue(Simplex* simplex) const override;
  SimplexChampDefaut* creeGradientInconnue(Simplex* simplex) const override;
  SimplexChampDefaut* deriveeInconnue(Simplex* simplex, int axe) const override;
  SimplexChampDefaut* gradientInconnue(Simplex* simplex, SimplexChampDefaut* resultat) const override;
};

// Builds the prototypes in registration order; called from the start-up table.
void enregistreSimplexChampInconnueP1();
