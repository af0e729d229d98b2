#pragma once

// P1 element of a stationary mixed system in two unknowns per node, the
// curvature kappa and w, on the level sets of a given field psi (block size
// 2, kappa first):
//
//   kappa - c2 div grad kappa = div(grad(psi - c3 w) / N),
//   L w = div(mu L P grad kappa),
//
// L = |grad psi|, n = grad psi / L, P = I - n n^T (tangential projector),
// N = |grad psi - c3 grad w-| with the previous w-: kappa is the (c2-
// smoothed) curvature of the level sets of psi - c3 w, w is mu times the
// surface Laplacian of kappa. Element blocks (M the exact mass matrix with
// the degree-2 rule, S the stiffness matrix, gradients and mu at the
// centroid, all gradients constant on the element):
//   (kappa, kappa) M + c2 S          (kappa, w) -(c3 / N) S
//   (w, kappa)     |K| mu L grad N_a . P grad N_b      (w, w) L M
// right-hand side of kappa -|K| grad N_a . grad psi / N, of w zero. L and N
// are taken as 1 where their squares are not above 1e-8 (n is then the small
// grad psi itself): no division by zero.
//
// Parameter fields: 0 psi (P1), 1 w- (P1), 2 c2 and 3 c3 (first values),
// 4 mu (at the centroid). "NbChampParametre" is required, at least 5; a face
// simplex gets a zero system.

#include "solveurs/ConvectionP1.h"

#include <string>
#include <vector>

class CurvatureFlow : public ConvectionP1 {
public:
  static const std::string nomType;

  explicit CurvatureFlow(Exemplaire e);
  CurvatureFlow() = default;
  CurvatureFlow(int dimension, int nbNoeuds, int nbParametres);

  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  // Blocks (0,0), (1,1), (0,1), (1,0), in that order.
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  // The keyword block is not kept: lireParametres reads what it needs.
  SolveurLocal* CloneMDF(ManagerDeFichier*) override { return new CurvatureFlow(); }
  SolveurLocal* Clone() override { return new CurvatureFlow(); }
  int initialise(int dimension, int nbNoeuds, int nbParametres) override;

  // Of the current element.
  double donneL() const { return L; }
  double donneN() const { return normeDeplacee; }

protected:
  // The blocks, each into A (n x n, row a the test function of node a).
  void calcul_bloc_00();
  void calcul_bloc_10();
  void calcul_bloc_01();
  void calcul_bloc_11();
  void calcul_second_membre_0();

  double c2 = 0.0;
  double c3 = 0.0;
  double mu = 0.0;
  double L = 1.0;
  double normeDeplacee = 1.0;    // N
  std::vector<double> gradPsi;   // d values
  std::vector<double> gradW;     // d values
  std::vector<double> tangents;  // P grad N_a at [a * d + c]
  std::vector<double> masse;     // M, n x n
  std::vector<double> masseReference;  // M on the reference element
  std::vector<double> raideur;   // S, n x n
};

void enregistreCurvatureFlow();
