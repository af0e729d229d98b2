#pragma once

// Quadratic value sets: N components at the C(M + 1, 2) Lagrange nodes of a
// simplex of M vertices (3, 6, 10 nodes). Nodes are the multi-indices of sum
// 2 in decreasing lexicographic order, so each vertex is followed by the
// midpoints of its edges to higher vertices:
//   segment     0 v0, 1 m01, 2 v1
//   triangle    0 v0, 1 m01, 2 m02, 3 v1, 4 m12, 5 v2
//   tetrahedron 0 v0, 1 m01, 2 m02, 3 m03, 4 v1, 5 m12, 6 m13, 7 v2, 8 m23, 9 v3
// The basis of a vertex node is l(2l - 1), of an edge midpoint 4 l_m l_n.
// Derivatives are vertex sets (SimplexChampP1) holding the linear derivative
// at the vertices; point values are element-constant sets. Points are given
// by their M barycentric coordinates.
//
// Members (registration order, N,M): 1,2 1,3 1,4 2,3 3,3 3,4 4,3 4,4 5,4 6,4
// 9,4 36,4 81,4 24,4 576,4; key 2 + 100 N + 10 M.

#include "champs/simplex/SimplexChampDefaut.h"

#include <array>

template <int N, int M, int K>
class SimplexChampPn : public SimplexChampDefaut {
public:
  static constexpr int nbNoeudsClasse = M * (M + 1) / 2;  // K = 2
  static constexpr int cle = K + 100 * N + 10 * M;

  SimplexChampPn() { initialise(K, N, M); }
  // The prototype also builds the class's node tables.
  explicit SimplexChampPn(Exemplaire e) : SimplexChampDefaut(e) { tables(); }

  int getDegre() const override { return K; }
  int getNbNoeuds() const override { return nbNoeudsClasse; }
  int getNbComposantes() const override { return N; }
  std::unique_ptr<char[]> getGenre() const override { return texteGenre("connue"); }
  double* copieValeurs(double* destination) const override;
  double* copieValeursPlusUn(double* destination) const override;
  // A degree-two set of n components on the same element (m = M).
  SimplexChampDefaut* versP1(int n, int m) const override;
  // Vertex sets of the derivatives; a caller's result may also be a
  // degree-two set of the same element (then every node is filled). Strain
  // and its norm serve N <= d. A request outside these ranges, or whose
  // result no class holds, gives null.
  SimplexChampDefaut* derivee(Simplex* simplex, int axe, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* gradient(Simplex* simplex, SimplexChampDefaut* resultat,
                               SimplexChampDefaut* travail) const override;
  SimplexChampDefaut* divergence(Simplex* simplex, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* epsilon(Simplex* simplex, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* partieAntisymetrique(Simplex* simplex, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* normeEpsilon(Simplex* simplex, SimplexChampDefaut* resultat, SimplexChampDefaut* gradient,
                                   SimplexChampDefaut* travail) const override;
  SimplexChampDefaut* normeNoeuds(const SimplexChampDefaut* source, SimplexChampDefaut* resultat) const override;
  // Measure times the exact integral of the interpolant over the reference
  // element; a new result has one component.
  SimplexChampDefaut* integrale(Simplex* simplex, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* valeurAuPoint(Simplex* simplex, const double* lambda) const override;
  SimplexChampDefaut* operation(Simplex* simplex, const char* nom) const override;
  const int* getNbNoeudsParDimension() const override { return tables().parDimension.data(); }
  const double* getCoordonneesNoeuds() const override { return tables().coordonnees.data(); }
  double fonctionBase(int noeud, const double* lambda) const override;
  // Along the reference axis xi_axe = l_(axe + 1).
  double deriveeFonctionBase(int noeud, const double* lambda, int axe) const override;
  double* combinaison(const double* lambda, double* sortie) const override;
  void afficher(std::ostream& flux) const override;
  void lire(std::istream& flux) override;
  SimplexChampDefaut* creeSiCle(int a, int b, int c) const override;
  FabriqueSimplexChamp getFabrique() const override { return FabriqueSimplexChamp::Connue; }

  // Row j: the multi-index of node j (M entries summing to K).
  static const int* getIndicesNoeuds() { return tables().indices.data(); }

private:
  struct Tables {
    std::array<int, M> parDimension;
    std::array<int, nbNoeudsClasse * M> indices;
    std::array<double, nbNoeudsClasse * M> coordonnees;
  };
  static const Tables& tables();
  bool surElement(const Simplex* simplex) const;
  // A caller's result: at least N components, at M vertices or at every node.
  bool resultatAccepte(const SimplexChampDefaut* resultat, int composantes) const;
  SimplexChampDefaut* partieGradient(Simplex* simplex, SimplexChampDefaut* resultat, double signe) const;
};

// The k-element subsets of {0, ..., n - 1}, rows in increasing order and in
// lexicographic order; a new array of C(n, k) x k ints (the caller's).
int* enumereSousEnsembles(int n, int k);

// Builds the prototypes in registration order; called from the start-up table.
void enregistreSimplexChampPn();
