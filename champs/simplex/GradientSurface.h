#pragma once

// Derivatives of element values along a surface: the face x0 ... x(d-1)
// formed by the first d nodes of a simplex in d dimensions, either a face
// simplex itself (d nodes: a segment in 2D, a triangle in 3D) or a volume
// element (d + 1 nodes), whose last node then takes no part.
//
// W is the d x d face matrix (row-major), chosen by (node count N, d):
//   (2, 2) and (3, 2): W[i][0] = 1 / e_i (e = x1 - x0; 0 where e_i = 0),
//     every other entry 0: the derivative along the first axis alone, whose
//     component along e / |e| is the tangential derivative;
//   (3, 3) and (4, 3): W = M^-1, M's columns e1 = x1 - x0, e2 = x2 - x0 and
//     n = e1 x e2: row 0 is the tangential gradient of the barycentric
//     coordinate of x1, row 1 that of x2. A flat face (n = 0) gives W = 0.
// Any other shape ends the run ("Erreur :", status 1), naming `nomClasse`.
//
// The surface gradient of component c along axis a lands at c d + a of node
// 0 of a P0 result of C d values (C the value set's component count):
//   D_a[c] = sum_{k=1..K} (v_k[c] - v_0[c]) W[k-1][a],
// K = N - 1 on a face simplex, N - 2 on a volume element (its face nodes).
//
// This kernel sits under both the surface functionals and the surface-
// tension face solver, which builds one with a fixed dimension and calls
// calculeMatriceFace and ligneMatrice for every face.

#include <string>
#include <vector>

class Simplex;
class SimplexChampDefaut;

namespace nuv {

class GradientSurface {
public:
  // d = 0: the dimension comes with the first simplex.
  explicit GradientSurface(const char* nomClasse, int dimension = 0);

  int dimension() const { return d; }
  // Fixes d (the matrix is sized on it); a dimension other than 2 or 3 ends
  // the run.
  void fixeDimension(int dimension);

  // The matrix of the simplex's shape (see above).
  void calculeMatrice(const Simplex& s);
  // The matrix of a face simplex: its first d nodes, whatever its node count.
  void calculeMatriceFace(const Simplex& face);
  // Row j of W (d values).
  const double* ligneMatrice(int j) const { return W.data() + j * d; }

  // D_a of every component of `valeurs` on the simplex (matrix computed
  // first), into `resultat` (null: a new P0 set of C d values, the
  // caller's), which it returns. A result with fewer than C d values ends
  // the run.
  SimplexChampDefaut* gradientSurface(const Simplex& s, const SimplexChampDefaut& valeurs,
                                      SimplexChampDefaut* resultat);

  // The run stops on a shape this kernel cannot differentiate.
  [[noreturn]] void refuseForme(const Simplex& s) const;

private:
  void calculeMatriceTriangle(const Simplex& s);
  void calculeMatriceTetraedre(const Simplex& s);
  // D_a[c] for every c, into `sortie` at c d + a.
  void deriveeSurface(const Simplex& s, const SimplexChampDefaut& valeurs, int a, double* sortie) const;

  std::string nom;
  int d = 0;
  std::vector<double> W;
};

}  // namespace nuv
