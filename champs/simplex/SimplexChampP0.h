#pragma once

// Element-constant value sets: N values for the whole element (degree 0, one
// node). Every derivative is zero, the value at any point is a copy, the
// integral is the measure times the values. A d x d tensor held in N = d x d
// values is stored row by row.
//
// Members (registration order): N = 1 to 12, 16, 18, 20, 28, 32, 36, 40, 44,
// 48, 81, 24, 576; key 100 N + 10.

#include "champs/simplex/SimplexChampDefaut.h"

#include <cmath>

template <int N, int M>
class SimplexChampP0;

template <int N>
class SimplexChampP0<N, 1> : public SimplexChampDefaut {
public:
  static constexpr int cle = 100 * N + 10;

  SimplexChampP0() { initialise(0, N, 1); }
  explicit SimplexChampP0(Exemplaire e) : SimplexChampDefaut(e) {}
  // The start-up copy of the prototype.
  SimplexChampP0(const SimplexChampP0& prototype, CopiePrototype c) : SimplexChampDefaut(prototype, c) {}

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

  // Tensor algebra on the leading d x d block, d = integer part of sqrt(N),
  // read row by row. The result is another set than the operand and the other
  // matrix. Trace, second invariant and determinant need d = 2 or 3 and a
  // result set (value 0 written); otherwise the job ends.
  // The held c x c matrix applied to the vector at every node of `vecteurs`
  // (c its component count); a new result has its shape.
  SimplexChampDefaut* produitMatriceVecteur(const SimplexChampDefaut* vecteurs,
                                            SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* trace(SimplexChampDefaut* resultat) const override;
  // ((tr A)^2 - tr(A^2)) / 2.
  SimplexChampDefaut* secondInvariant(SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* determinant(SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* transpose(SimplexChampDefaut* resultat) const override;
  // Both give A B, A this set and B node 0 of the other.
  SimplexChampDefaut* produitMatriciel(const SimplexChampDefaut* autre, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* produitMatricielBis(const SimplexChampDefaut* autre,
                                          SimplexChampDefaut* resultat) const override;

  void afficher(std::ostream& flux) const override;
  void lire(std::istream& flux) override;
  SimplexChampDefaut* creeSiCle(int a, int b, int c) const override;
  FabriqueSimplexChamp getFabrique() const override { return FabriqueSimplexChamp::Connue; }

private:
  static int taille() { return static_cast<int>(std::sqrt(static_cast<double>(N))); }
  // Ends the job unless the block is 2 x 2 or 3 x 3; false without a result set.
  static bool carree(const SimplexChampDefaut* resultat);
  // A result for a d x d block: the caller's (checked) or a new set of the class.
  SimplexChampDefaut* resultatMatrice(SimplexChampDefaut* resultat, const SimplexChampDefaut* autre) const;
  SimplexChampDefaut* produit(const SimplexChampDefaut* autre, SimplexChampDefaut* resultat, bool bis) const;
};

// Builds the prototypes in registration order; called from the start-up table.
void enregistreSimplexChampP0();
