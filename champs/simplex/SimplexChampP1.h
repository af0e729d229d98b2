#pragma once

// Vertex value sets for linear interpolation: N components at each of the M
// vertices (segment 2, triangle 3, tetrahedron 4), node j being vertex j of
// the element; the interpolant at barycentric coordinates l is
// sum_j l_j x (values of node j). Derivatives, integrals and point values are
// element-constant sets (SimplexChampP0).
//
// Members (registration order, N,M): 1,2 1,3 1,4 2,3 3,3 3,4 4,3 4,4 5,4 2,4
// 5,3 6,3 7,3 7,4 8,3 8,4 9,3 10,3 10,4 12,3 12,4 16,3 20,3 20,4 24,3 28,3
// 28,4 32,3 32,4 36,3 40,3 40,4 44,3 44,4 48,3 48,4 6,4 9,4 16,4 36,4 81,4
// 24,4 576,4; key 1 + 100 N + 10 M.

#include "champs/simplex/SimplexChampDefaut.h"

template <int N, int M>
class SimplexChampP1 : public SimplexChampDefaut {
public:
  static constexpr int cle = 1 + 100 * N + 10 * M;

  SimplexChampP1() { initialise(1, N, M); }
  // The prototype also builds the class's node table.
  explicit SimplexChampP1(Exemplaire e) : SimplexChampDefaut(e) { tableCoordonnees(); }
  // The start-up copy of the prototype.
  SimplexChampP1(const SimplexChampP1& prototype, CopiePrototype c) : SimplexChampDefaut(prototype, c) {}

  int getDegre() const override { return 1; }
  int getNbNoeuds() const override { return M; }
  int getNbComposantes() const override { return N; }
  std::unique_ptr<char[]> getGenre() const override { return texteGenre("connue"); }
  double* copieValeurs(double* destination) const override;
  double* copieValeursPlusUn(double* destination) const override;
  SimplexChampDefaut* versP1(int n, int m) const override;
  // Calculus of the linear field on a full-dimensional element (M = d + 1);
  // the derivatives recompute the Simplex's inverse Jacobian. Gradient entry
  // c d + a = du_c/dx_a; epsilon and the antisymmetric part have entry a N + c
  // and serve N = d or N = 1. A request outside these ranges, or whose result
  // no class holds, gives null.
  SimplexChampDefaut* derivee(Simplex* simplex, int axe, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* gradient(Simplex* simplex, SimplexChampDefaut* resultat,
                               SimplexChampDefaut* travail) const override;
  // N / d values: value j sums du_(a + q j)/dx_a (vector or tensor rows).
  SimplexChampDefaut* divergence(Simplex* simplex, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* divergenceVecteur(Simplex* simplex, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* epsilon(Simplex* simplex, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* partieAntisymetrique(Simplex* simplex, SimplexChampDefaut* resultat) const override;
  // Frobenius norm of the symmetric gradient.
  SimplexChampDefaut* normeEpsilon(Simplex* simplex, SimplexChampDefaut* resultat, SimplexChampDefaut* gradient,
                                   SimplexChampDefaut* travail) const override;
  SimplexChampDefaut* normeNoeuds(const SimplexChampDefaut* source, SimplexChampDefaut* resultat) const override;
  // Measure times the vertex mean; a new result has one component.
  SimplexChampDefaut* integrale(Simplex* simplex, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* operation(Simplex* simplex, const char* nom) const override;
  // Reference coordinates (xi, eta, zeta), the first M - 1 of them read.
  SimplexChampDefaut* valeurAuPoint(Simplex* simplex, const double* point) const override;
  // Row j: the barycentric coordinates of node j (the identity).
  const double* getCoordonneesNoeuds() const override { return tableCoordonnees(); }
  double* combinaison(const double* poids, double* sortie) const override;
  double* combinaisonPremiersNoeuds(const double* poids, double* sortie) const override;
  void afficher(std::ostream& flux) const override;
  void lire(std::istream& flux) override;
  SimplexChampDefaut* creeSiCle(int a, int b, int c) const override;
  FabriqueSimplexChamp getFabrique() const override { return FabriqueSimplexChamp::Connue; }

private:
  static const double* tableCoordonnees();
  // The element's inverse Jacobian has a row for every vertex but the first.
  static bool surElement(const Simplex* simplex);
  // Epsilon (signe +1) or the antisymmetric part (-1).
  SimplexChampDefaut* partieGradient(Simplex* simplex, SimplexChampDefaut* resultat, double signe) const;
};

// Builds the prototypes in registration order; called from the start-up table.
void enregistreSimplexChampP1();
