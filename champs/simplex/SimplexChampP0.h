#pragma once

// Element-constant value sets: N values for the whole element (degree 0, one
// node). Every derivative is zero, the value at any point is a copy, the
// integral is the measure times the values. A d x d tensor held in N = d x d
// values is stored row by row.
//
// Members (registration order): N = 1 to 12, 16, 18, 20, 28, 32, 36, 40, 44,
// 48, 81, 24, 576; key 100 N + 10.

#include "champs/simplex/SimplexChampDefaut.h"

template <int N, int M>
class SimplexChampP0;

template <int N>
class SimplexChampP0<N, 1> : public SimplexChampDefaut {
public:
  static constexpr int cle = 100 * N + 10;

  SimplexChampP0() { initialise(0, N, 1); }
  explicit SimplexChampP0(Exemplaire e) : SimplexChampDefaut(e) {}

  int getDegre() const override { return 0; }
  int getNbNoeuds() const override { return 1; }
  int getNbComposantes() const override { return N; }
  std::unique_ptr<char[]> getGenre() const override { return texteGenre("connue"); }
  double* copieValeurs(double* destination) const override;
  double* copieValeursPlusUn(double* destination) const override;
  SimplexChampDefaut* versP1(int n, int m) const override;
  SimplexChampDefaut* derivee(Simplex* simplex, int axe, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* gradient(Simplex* simplex, SimplexChampDefaut* resultat,
                               SimplexChampDefaut* travail) const override;
  SimplexChampDefaut* divergence(Simplex* simplex, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* epsilon(Simplex* simplex, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* partieAntisymetrique(Simplex* simplex, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* normeNoeuds(const SimplexChampDefaut* source, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* integrale(Simplex* simplex, SimplexChampDefaut* resultat) const override;
  // The block's determinant when N is 1, 4 or 9 exactly, else 0.0.
  double determinant() const override;
  SimplexChampDefaut* valeurAuPoint(Simplex* simplex, const double* point) const override;
  double* combinaison(const double* poids, double* sortie) const override;
  void afficher(std::ostream& flux) const override;
  void lire(std::istream& flux) override;
  SimplexChampDefaut* creeSiCle(int a, int b, int c) const override;
  FabriqueSimplexChamp getFabrique() const override { return FabriqueSimplexChamp::Connue; }

  using SimplexChampDefaut::determinant;
};

// Builds the prototypes in registration order; called from the start-up table.
void enregistreSimplexChampP0();
