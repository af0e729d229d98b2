#pragma once

// Element functionals that add an element's share to a small dense system or
// to an integral over the domain. P[k] and S[k] are parameter and solution
// value sets k; d is the element's dimension.
//
//   SsfSystemeMvtRigide  the normal equations of the rigid motion (a
//                        translation and a rotation about the origin of the
//                        position field) that best matches a vector field
//                        where an indicator is positive: P[0] indicator,
//                        P[1] position x, P[2] target f, all at the points
//                        of a degree-2 rule; added to S[0] (d' x d' row by
//                        row, d' = 3 in 2D and 6 in 3D) and S[1] (d'
//                        values). As assembled, the 3D matrix is not
//                        symmetric; the 2D one is.
//   SsfSystemeEllipse    in 2D, the normal equations of the ellipse
//                        A (X - 0.5)^2 + B (Y - 0.5)^2 = 1 fitting the zero
//                        level of P[0], weighted by a cosine band of
//                        half-width P[2] around it (P[1] the coordinates at
//                        the points of a degree-4 rule); added to S[0] (2 x
//                        2) and S[1] (2 values). A 3D element ends the run.
//   SsfSprAssemblage     at each vertex, the weighted least-squares system
//                        of the linear polynomial (1, (x - x_i) / h) from the
//                        element's centre values and the known polynomials
//                        of the other vertices (see the class).
//   SsfDragLift          the element's share of the momentum residual tested
//                        against a weight velocity w: (u - u0) / dt . w +
//                        ((u . grad) u) . w + eta grad u : grad w - p div w.
//
// The two systems only add: the caller resets them. What would read or
// write past a value set ends the run naming the class.

#include "fonctionnels/SimplexSolveurFonctionnel.h"
#include "maillage/IntegSimplex.h"

#include <memory>
#include <vector>

namespace nuv {

class SsfSystemeMvtRigide : public SimplexSolveurFonctionnelEnregistre<SsfSystemeMvtRigide>
{
public:
  static constexpr const char* nomClasse = "SsfSystemeMvtRigide";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;

private:
  void assemble2D();
  void assemble3D();
  // For each point of the rule where the indicator is positive: the
  // position, the target and the weight |K| omega_q.
  template <class Ajoute>
  void parcourt(int d, Ajoute&& ajoute);

  // Degree 2, plain; built by the first call, kept for the functional's life.
  std::unique_ptr<IntegSimplex> integration;
  std::vector<double> phi, x, f; // values at a point, grown once
};

class SsfSystemeEllipse : public SimplexSolveurFonctionnelEnregistre<SsfSystemeEllipse>
{
public:
  static constexpr const char* nomClasse = "SsfSystemeEllipse";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;

private:
  void assemble2D();

  // Degree 4, plain; built by the first call, kept for the functional's life.
  std::unique_ptr<IntegSimplex> integration;
  std::vector<double> xy; // the coordinates at a point, grown once
};

// Parameters: 0 node coordinates (d per node); 1 the fitted component count
// m (element, truncated); 2 the global iteration l (element, truncated); 3
// the known-polynomial flag of each node (truncated, non-zero: known); 4
// each node's polynomial coefficients (n = d + 1 per component, component k
// from entry k n); 5 the length scale h (element); 6 .. 6 + m - 1 the
// element values C_k. Solutions: 0 the n x n matrix of each vertex (row by
// row), 1 its m right-hand sides of n values. A flagged vertex gets the
// identity and zero. The regularisation Etha (0 below iteration 4, then
// 0.001, 0.01, 0.1, 1, 10, 10) is added, times the sum of the absolute
// diagonal, to every diagonal entry but the first; an unflagged vertex met
// at iteration 10 or more ends the run. "NbChampParametre" - 6 must equal
// m, and "Regularization" (0.1) scales the neighbours' contributions.
class SsfSprAssemblage : public SimplexSolveurFonctionnelEnregistre<SsfSprAssemblage>
{
public:
  static constexpr const char* nomClasse = "SsfSprAssemblage";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfSprAssemblage() = default;
  explicit SsfSprAssemblage(ManagerDeFichier* bloc);
  void calcule() override;

  static constexpr int limit_Glob_itr = 10;
  // Etha of iteration l; l at the limit or above ends the run.
  static double etha(int l);

private:
  // P = w v v^T (n x n), R_k = c_k w v (rows k < lignes), then the diagonal
  // regularisation.
  void produitPondere(double w, const double* v, const double* c, double Etha, double* P, double* R) const;

  int nbChampParametre = 7;
  double regularisation = 0.1;
  int n = 0, lignes = 0;
  // Work arrays, grown once: A, B, H, I, v, g, the centre values and the
  // neighbour's constants.
  std::vector<double> A, B, H, I, v, g, C, L;
};

class SsfDragLift : public SimplexSolveurFonctionnelEnregistre<SsfDragLift>
{
public:
  static constexpr const char* nomClasse = "SsfDragLift";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;

private:
  // Degree 2, plain, for the dimension of the last element.
  std::unique_ptr<IntegSimplex> integration;
};

} // namespace nuv
