#pragma once

// An element's constant values with those of its face neighbours: M groups
// of N values, group 0 the element itself, group k the neighbour across face
// k - 1 (M = vertices + 1). The set presents itself as element-constant
// (degree 0, one node, kind "etendu"); getValeursNoeud(k) gives group k.
// It computes nothing from the geometry.
//
// Members (registration order, N,M): 1,3 1,4 1,5 3,5 9,5 4,5 4,4; key 1000 N + M.

#include "champs/simplex/SimplexChampDefaut.h"

template <int N, int M>
class SimplexChampEtenduP0 : public SimplexChampDefaut {
public:
  static constexpr int cle = 1000 * N + M;

  // One node, but room for all M groups.
  SimplexChampEtenduP0()
  {
    initialise(0, N, M);
    valeurs.reset(new double[N * M]);
  }
  explicit SimplexChampEtenduP0(Exemplaire e) : SimplexChampDefaut(e) {}
  // The start-up copy of the prototype.
  SimplexChampEtenduP0(const SimplexChampEtenduP0& prototype, CopiePrototype c) : SimplexChampDefaut(prototype, c) {}

  int getDegre() const override { return 0; }
  int getNbNoeuds() const override { return 1; }
  int getNbComposantes() const override { return N; }
  std::unique_ptr<char[]> getGenre() const override { return texteGenre("etendu"); }
  // Every group, in storage order.
  double* copieValeurs(double* destination) const override;
  double* copieValeursPlusUn(double* destination) const override;
  // The element's own values spread over the vertices.
  SimplexChampDefaut* versP1(int n, int m) const override;
  SimplexChampDefaut* valeurAuPoint(Simplex* simplex, const double* point) const override;
  // Group 0 only.
  void afficher(std::ostream& flux) const override;
  void lire(std::istream& flux) override;
  SimplexChampDefaut* creeSiCle(int a, int b, int c) const override;
  FabriqueSimplexChamp getFabrique() const override { return FabriqueSimplexChamp::Etendu; }
};

// Builds the prototypes in registration order; called from the start-up table.
void enregistreSimplexChampEtenduP0();
