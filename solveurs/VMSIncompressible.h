#pragma once

// Incompressible Navier-Stokes with equal-order P1 velocity and P1 pressure
// on triangles and tetrahedra, stabilised in variational multiscale form with
// a directional pressure stabilisation: the momentum rows are tested with
// Nt_i = N_i + tau_M rho (u_n . grad N_i), the continuity rows carry
// -sum_ab tau_ab d_b q (momentum residual)_a with tau_ab built from the
// element's size tensor G (one value per entry), and a grad-div term tau_C
// is added. Unknowns per node u_1 .. u_d, p.
//
// Keys: "NbChampParametre" (required: 6, or 8 and more with the extra force
// and its factor), "LeDegreSecondMembre" (1: the right-hand-side rule has
// degree 2), "Newton" (0.0: explicit convection from u_n; 0.5 advection by
// u_n; 1 Newton linearisation about u_k; any other value no convection).
//
// Parameter fields: 0 viscosity mu, 1 source f (per unit mass, d), 2
// advection velocity u_k (the linearisation state), 3 previous time-step
// velocity u_n, 4 density rho, 5 time step (0: steady), 6 extra force g (per
// unit volume, d) and 7 its factor (first value). P0 or P1 values.
//
// The source carries the time term rho u_n / dt and, by the convection
// mode, -rho (grad u_n) u_n (explicit) or +rho (grad u_k) u_k (Newton);
// Newton's matrix is the derivative of the element residual, the
// stabilisation (built from the mean of u_k) held fixed.
//
// A boundary-face entry (calcul_b_loc_neumann) turns an imposed pressure
// into the traction -p n on the velocity components its node leaves free,
// through the node's local basis when it has one.

#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

namespace nuv {
class IntegSimplex;
}

class VMSIncompressible : public SolveurMultiChamp {
public:
  static const std::string nomType;

  explicit VMSIncompressible(Exemplaire e);
  explicit VMSIncompressible(ManagerDeFichier* bloc) : SolveurMultiChamp(bloc) {}
  VMSIncompressible() = default;
  ~VMSIncompressible() override;

  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  int calcul_b_loc_neumann() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new VMSIncompressible(b); }
  SolveurLocal* Clone() override { return new VMSIncompressible(); }

  // The element blocks: A11 (nd x nd), A12 (nd x n), A22 (n x n), A21
  // (n x nd), B1 (nd), B2 (n), rows and columns node-major.
  virtual void calcul_A11(double* A);
  virtual void calcul_A12(double* A);
  virtual void calcul_A22(double* A);
  virtual void calcul_A21(double* A);
  virtual void calcul_B1(double* B);
  virtual void calcul_B2(double* B);
  // The element's shape-function gradients, from its inverse Jacobian.
  virtual void calculGradients();
  // The size tensor G of the current element.
  virtual void calculTenseurMetrique();
  // The right-hand-side rule becomes the plain rule of degree k + 1.
  virtual void initialiseSecondMembre(int k);

  // Sizes everything for d, n vertices, m parameter fields and the degree k
  // of the right-hand side.
  int initialise(int dimension, int nbNoeuds, int nbParametres, int degre);

  // Stabilisation of the current element from u_k (nodal mean), the nodal
  // means of mu and rho, the time step and the size tensor.
  void calculParametresStabilisation();

  // Stabilisation of the current element, for the tests.
  double donneTauM() const { return tauM; }
  double donneTauC() const { return tauC; }
  double donneLongueur() const { return h; }
  double donneTauDirectionnel(int a, int b) const { return tau[static_cast<std::size_t>(a * d + b)]; }
  double donneTenseurMetrique(int a, int b) const { return metrique[static_cast<std::size_t>(a * d + b)]; }
  double donneNewton() const { return newton; }

protected:
  void ajouteMasse(double* A) const;
  void ajouteConvectionPicard(double* A) const;
  void ajouteConvectionNewton(double* A) const;
  void ajouteGradDiv(double* A) const;
  void ajouteSUPGPression(double* A) const;
  void ajoutePSPGMasse(double* A) const;
  void ajoutePSPGConvectionPicard(double* A) const;
  void ajoutePSPGConvectionNewton(double* A) const;

  // Gradient of N_i along axis b; shape values at the rules' points.
  double dN(int i, int b) const { return grad[static_cast<std::size_t>(i * d + b)]; }
  double N2(int i, int q) const { return phi2[static_cast<std::size_t>(i * q2 + q)]; }
  double N1(int i, int q) const { return phi1[static_cast<std::size_t>(i * q1 + q)]; }
  double tauAB(int a, int b) const { return tau[static_cast<std::size_t>(a * d + b)]; }

  int n = 0;
  int d = 0;
  int nbParametres = 0;
  Simplex* element = nullptr;
  double mesure = 0.0;
  TabCL* conditions = nullptr;
  // Set by set_parametres when the entry is a volume element whose terms
  // are to be built (not a boundary face, not a flat element).
  bool actif = false;
  double newton = 0.0;
  double inverseDt = 0.0;
  double h = 0.0;
  double t1 = 0.0, t2 = 0.0, t3 = 0.0;
  double tauM = 0.0, tauC = 0.0;
  double rhoMoyen = 0.0, muMoyen = 0.0;
  bool messageDegreDonne = false;
  bool avecForce = false;

  std::unique_ptr<nuv::IntegSimplex> regle1, regle2, regleFace;
  int q1 = 0, q2 = 0, qf = 0;
  std::vector<double> w1, w2;
  std::vector<double> phi1, phi2, phiFace;
  std::vector<double> gradReference;  // [(i d + b) q1 + q]
  std::vector<double> grad;           // the element's, [i d + b] (one point)

  // Values at the points: mu, rho at Q1; rho at Q2; u_n, u_k and the right
  // hand side per unit volume rho f + g at Q2 ([q d + a]).
  std::vector<double> mu1, rho1, rho2;
  std::vector<double> un2, uk2, charge2, force2;
  // Node values: u_k, u_n, the updated source ([i d + a]).
  std::vector<double> ukNoeuds, unNoeuds, sourceNoeuds;
  // G_ab = d u_a / d x_b at a d + b, and the nodal convection c_i = G u(i).
  std::vector<double> G, convection;
  // The size tensor and the directional parameters, [a d + b].
  std::vector<double> metrique, tau;
  std::vector<double> psi;  // SUPG test functions at Q2, [i q2 + q]
  // u_k . grad N_j and u_n . grad N_j at Q2, [j q2 + q].
  std::vector<double> advectionK, advectionN;

  std::vector<double> A11, A12, A21, A22, B1, B2;
};

void enregistreVMSIncompressible();
