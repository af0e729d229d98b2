#pragma once

// SsfMaTC: edge-based moments, indicators and metrics. For every ordered
// pair of distinct vertices (i, j) of the element, dx = x_j - x_i and
// L2 = |dx|^2; node differences along dx give the per-node sums that the
// driver adds up over the elements around a node (node solution fields) or
// single element values (read and written at node 0). A gradient set holds
// d m values per node, entry d k + l the derivative of component k along
// axis l. "Passe" chooses what one object computes ("p", 2, is the exponent
// of passes 2 and 3):
//
//   1   P[0] u (n per node) -> S[0] B_i = sum (u_j - u_i) dx^T (d n),
//       S[1] A_i = sum dx dx^T (d^2): the two sides of a least-squares
//       gradient at the node.
//   11  B alone.
//   0   as 1 with w = u |u|^(q - 1) (regularised at 0), q = P[1].
//   2   P[0] G, P[1] floor beta -> per edge c = |dG . dx| (at least
//       beta L2) and f = c^(p / (p + 2)): S[0] E += sum of f, S[1] I_i = sum
//       of f at i, S[2] W += (sum of c) / 16 times the element's measure.
//   3   P[0] G, P[1] F, P[2] N, P[3] beta, P[4] divisor a, P[5] bound D ->
//       S[0] H_i = sum s^2 dx dx^T with s from the edge's jump, S[1] K_i
//       the edges counted.
//   4   P[0] g (d per node at least), P[1] F, P[2] N, P[3] eps -> H_i =
//       sum w dx dx^T, w = F / (6 N) / sqrt(|dg . dx| + eps) / L, K_i.
//   5   P[0] G, P[1] m -> S[0] J, the largest edge jump of G.
//
// Any other pass computes nothing. No pass allocates once its buffers have
// grown (pass 0 keeps the element's transformed values in one).

#include "fonctionnels/SimplexSolveurFonctionnel.h"

#include <vector>

namespace nuv {

class SsfMaTC : public SimplexSolveurFonctionnelEnregistre<SsfMaTC>
{
public:
  static constexpr const char* nomClasse = "SsfMaTC";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfMaTC() = default;
  explicit SsfMaTC(ManagerDeFichier* bloc);
  void calcule() override;

  // One operation per pass.
  virtual void momentsGradient();  // 1
  virtual void momentsValeurs();   // 11
  virtual void momentsPuissance(); // 0
  virtual void indicateurAretes(); // 2
  virtual void metriqueAretes();   // 3
  virtual void metriqueCourbure(); // 4
  virtual void sautMaximal();      // 5

  int passe = 1;
  double cumul = 0.0;
  double p = 2.0;

private:
  // B (and A unless `sansA`) of the node values u (n each, node j at j pas).
  void moments(const double* u, int pas, int n, bool sansA);
  // sqrt(sum over k < m of (dG_k . dx)^2) between vertices i and j.
  double saut(const SimplexChampDefaut& G, int m, int i, int j, const double* dx) const;
  // The edge vectors of the current element, made once per element: dx[i][j]
  // from vertex i to j and its squared length.
  struct Aretes {
    double dx[4][4][3];
    double L2[4][4];
  };
  // Fills `aretes`; an element of more than 4 vertices or 3 coordinates
  // ends the run.
  void prepareAretes();
  Aretes aretes;

  std::vector<double> valeursPuissance; // pass 0: M n values, grown once
};

} // namespace nuv
