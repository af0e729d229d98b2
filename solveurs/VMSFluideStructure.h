#pragma once

// Incompressible flow with a deformable solid on the same mesh: equal-order
// P1 velocity and P1 pressure on triangles and tetrahedra, stabilised in
// variational multiscale form. The momentum rows are tested with
// S_i = N_i + T_i, T_i = tau_M rho (u_n . grad N_i); the continuity rows
// carry pressure-stabilising terms with the directional parameter
// tau_ab = (t1 + t2 + (0.5 mu / G_ab)^2)^(-1/2) (0 where G_ab is 0), G the
// inverse of the element's metric tensor; a grad-div term tau_C. The solid
// enters through
//   P8, a coefficient that raises the viscosity of the viscous term to
//       mu + h P8 (h the stabilisation length);
//   P6, a d x d tensor in the velocity-velocity term mu (P6^T grad u +
//       grad u^T P6) : grad v ("GreenLagrange" 0) or mu (P6 grad u^T +
//       grad u P6^T) : grad v ("GreenLagrange" 1; other values: none);
//   P7, a d x d stress on the right-hand side as -integral P7 : grad v, its
//       divergence in the streamline and pressure-stabilising terms.
//
// Keys: "NbChampParametre" (required, at least 9), "LeDegreSecondMembre"
// (1: the right-hand-side rule has degree 2), "Newton" (0: explicit
// convection from u_n; 0.5 advection by u_n; 1 Newton about u_k; any other
// value no convection), "GreenLagrange" (0).
//
// Parameter fields: 0 mu, 1 source f (per unit mass, d), 2 latest velocity
// u_k, 3 previous velocity u_n, 4 rho, 5 time step (0: steady), 6 P6 (d x d),
// 7 P7 (d x d), 8 P8; tensors with entry (a, b) at component a d + b; P0 or
// P1 values. Unknowns per node u_1 .. u_d, p.
//
// A boundary-face entry turns an imposed pressure (any non-zero pressure
// flag) into the traction -p n on the velocity components its node leaves
// free.

#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

namespace nuv {
class IntegSimplex;
}

class VMSFluideStructure : public SolveurMultiChamp {
public:
  static const std::string nomType;
  explicit VMSFluideStructure(Exemplaire e);
  explicit VMSFluideStructure(ManagerDeFichier* bloc);
  VMSFluideStructure();
  ~VMSFluideStructure() override;

  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  int calcul_b_loc_neumann() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new VMSFluideStructure(b); }
  SolveurLocal* Clone() override { return new VMSFluideStructure(); }

  // The element blocks, rows and columns node-major: A11 (nd x nd), A12
  // (nd x n), A22 (n x n), A21 (n x nd), B1 (nd), B2 (n). The tensor forms
  // add into A11.
  virtual void calcul_A11();
  virtual void calcul_A11_Tenseur();
  virtual void calcul_A11_GreenLagrange();
  virtual void calcul_A12();
  virtual void calcul_A22();
  virtual void calcul_A21();
  virtual void calcul_B1();
  virtual void calcul_B2();
  virtual void calculGradients();
  // G = M^-1, M = (n/2) sum_i (grad N_i grad N_i^T + |grad N_i|^2 I).
  virtual void calculTenseurMetrique();
  // The right-hand-side rule becomes the plain rule of degree k + 1.
  virtual void initialiseSecondMembre(int k);

  int initialise(int dimension, int nbNoeuds, int nbParametres, int degre);
  void calculParametresStabilisation();

  double donneTauM() const { return tauM; }
  double donneTauC() const { return tauC; }
  double donneLongueur() const { return h; }
  // tau_ab of the current element.
  double tauDirectionnel(int a, int b) const;
  const std::vector<double>& donneA11() const { return A11; }
  const std::vector<double>& donneB1() const { return B1; }

private:
  void ajouteMasse();
  void ajouteGradDiv();
  void ajouteConvectionPicard();
  void ajouteConvectionNewton();
  void ajouteSUPGPression();
  void ajoutePSPGMasse();
  void ajoutePSPGConvectionPicard();
  void ajoutePSPGConvectionNewton();
  void ajouteContrainte();

  double dN(int i, int b) const { return grad[static_cast<std::size_t>(i * d + b)]; }
  double N1(int i, int q) const { return phi1[static_cast<std::size_t>(i * q1 + q)]; }
  double N2(int i, int q) const { return phi2[static_cast<std::size_t>(i * q2 + q)]; }
  double& a11(int i, int a, int j, int b) { return A11[static_cast<std::size_t>((i * d + a) * n * d + j * d + b)]; }

  int n = 0;
  int d = 0;
  int nbParametres = 0;
  int greenLagrange = 0;
  double newton = 0.0;
  Simplex* element = nullptr;
  double mesure = 0.0;
  TabCL* conditions = nullptr;
  bool actif = false;
  bool messageDegreDonne = false;
  double inverseDt = 0.0;
  double h = 0.0;
  double t1 = 0.0, t2 = 0.0, t3 = 0.0, tauM = 0.0, tauM2 = 0.0, tauC = 0.0;
  double rhoMoyen = 0.0, muMoyen = 0.0;

  std::unique_ptr<nuv::IntegSimplex> regle1, regle2, regleFace;
  int q1 = 0, q2 = 0;
  std::vector<double> w1, w2, phi1, phi2, phiFace;
  std::vector<double> gradReference, grad;  // one point: the element's at [i d + b]
  // Values at the Q1 points: mu, P8, rho, P6 [(a d + b) q1 + q].
  std::vector<double> mu1, p8_1, rho1, p6_1;
  // Values at the Q2 points: rho, u_n, u_k, f [q d + a]; P7 [(a d + b) q2 + q].
  std::vector<double> rho2, un2, uk2, f2, p7_2;
  // Vertex values: u_k, u_n, the updated source, rho, mu.
  std::vector<double> ukNoeuds, unNoeuds, fNoeuds, rhoNoeuds, muNoeuds;
  std::vector<double> gradU, convection;  // d u_a / d x_b at a d + b; c_i at [i d + a]
  std::vector<double> divP7;              // d values
  std::vector<double> S, T;               // [i q2 + q]
  std::vector<double> Gm;                 // size tensor G, d x d
  std::vector<double> tenseurParPoint, p7Noeuds;  // work: [q dd + e], [i dd + e]
  std::vector<double> A11, A12, A21, A22, B1, B2;
};

void enregistreVMSFluideStructure();
