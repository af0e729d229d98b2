#pragma once

// Incompressible Navier-Stokes with equal-order P1 velocity and P1 pressure
// on triangles and tetrahedra, stabilised in variational multiscale form:
// SUPG test functions Psi_i = N_i + tau_M (u_n . grad N_i) on the inertia,
// convection and source of the momentum rows, pressure-stabilising terms
// -tau_M grad q . (momentum residual per unit mass) in the continuity rows,
// and a grad-div term tau_C. Unknowns per node u_1 .. u_d, p.
//
// Keys: "NbChampParametre" (required: 6, 8 with "Darcy", 9 with
// "SolideDeformable" or a continuity source), "LeDegreSecondMembre" (1: the
// right-hand-side rule has degree 2), "Darcy" (0), "Newton" (0.0: explicit
// convection from u_n; 0.5 advection by u_n; 1 Newton linearisation about
// u_k; any other value no convection), "SolideDeformable" (0).
//
// Parameter fields: 0 viscosity mu, 1 source f (per unit mass, d), 2 latest
// velocity iterate u_k, 3 previous time-step velocity u_n, 4 density rho,
// 5 time step (0: steady), 6 Darcy length lambda, 7 fluid fraction eps,
// 8 solid velocity (moving solid) or scalar continuity source g (more than
// 8 fields without the moving solid). P0 or P1 values.
//
// In Darcy mode the inertia and convection are divided by eps and eps^2
// (eps raised to 0.005 at least) and the drag mu / K(eps), with the
// Carman-Kozeny permeability K = lambda^2 eps^3 / (180 (1 - eps)^2), is
// added; the moving solid drags the fluid towards its velocity.
//
// A boundary-face entry (calcul_b_loc_neumann) turns an imposed pressure
// into the traction -p n on the velocity components its node leaves free,
// through the node's local basis when it has one.
//
// The tensor variants add the weak divergence of a given stress tensor T
// (parameter field 6, d x d components, T_ab at a d + b) to the momentum
// right-hand side: b_(i,a) += |K| sum_b integral d_b N_i T_ab.

#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

namespace nuv {
class IntegSimplex;
}

class NavierStokesVMS : public SolveurMultiChamp {
public:
  static const std::string nomType;

  explicit NavierStokesVMS(Exemplaire e);
  // The prototype constructor of a derived class: registers its name only.
  NavierStokesVMS(Exemplaire e, const std::string& nom) : SolveurMultiChamp(e, nom) {}
  explicit NavierStokesVMS(ManagerDeFichier* bloc) : SolveurMultiChamp(bloc) {}
  NavierStokesVMS() = default;
  ~NavierStokesVMS() override;

  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  int calcul_b_loc_neumann() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new NavierStokesVMS(b); }
  SolveurLocal* Clone() override { return new NavierStokesVMS(); }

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
  // The right-hand-side rule becomes the plain rule of degree k + 1.
  virtual void initialiseSecondMembre(int k);

  // Sizes everything for d, n vertices, m parameter fields and the degree k
  // of the right-hand side.
  int initialise(int dimension, int nbNoeuds, int nbParametres, int degre);

  // Stabilisation of the current element from u_k (element mean), mu, rho,
  // the time step and, in Darcy mode, the mean fraction.
  void calculParametresStabilisation();

  // Inverse Carman-Kozeny permeability of fraction eps with length lambda.
  static double permeabiliteInverse(double eps, double lambda);

  // Stabilisation of the current element, for the tests and the variants.
  double donneTauM() const { return tauM; }
  double donneTauC() const { return tauC; }
  double donneLongueur() const { return h; }
  int donneDarcy() const { return darcy; }
  double donneNewton() const { return newton; }
  int donneSourceContinuite() const { return sourceContinuite; }

protected:
  // Reads the keys this class shares with its variants.
  int lireCommun(ManagerDeFichier* bloc, int degreDefaut, bool avecOptions, int& nbParametres, int& degre);
  void ajouteMasse(double* A) const;
  void ajouteMasseDarcy(double* A) const;
  void ajouteConvectionPicard(double* A) const;
  void ajouteConvectionNewton(double* A) const;
  void ajouteGradDiv(double* A) const;
  // The three above in one pass (Newton, outside Darcy mode).
  void ajouteMasseNewtonGradDiv(double* A) const;
  void ajouteSUPGPression(double* A) const;
  void ajoutePSPGMasse(double* A) const;
  void ajoutePSPGMasseDarcy(double* A) const;
  void ajoutePSPGConvectionPicard(double* A) const;
  void ajoutePSPGConvectionNewton(double* A) const;
  void ajouteSourceContinuite(double* B) const;
  // The shapes several terms share: facteur sum_q poids_q psi_i v_j on the
  // velocity diagonal of A11 (v [j q2 + q]); -facteur s_j d_b N_i in A21.
  void ajouteDiagonaleA11(double* A, const double* poids, const double* v, double facteur) const;
  void ajouteColonnesA21(double* A, const double* s, double facteur) const;
  // The momentum load per unit volume at Q2 ([q d + a]).
  const double* chargeAuxPoints() const;

  // Gradient of N_i along axis b; shape values at the rules' points.
  double dN(int i, int b) const { return grad[static_cast<std::size_t>(i * d + b)]; }
  double N2(int i, int q) const { return phi2[static_cast<std::size_t>(i * q2 + q)]; }
  double N1(int i, int q) const { return phi1[static_cast<std::size_t>(i * q1 + q)]; }

  int n = 0;
  int d = 0;
  int nbParametres = 0;
  Simplex* element = nullptr;
  double mesure = 0.0;
  TabCL* conditions = nullptr;
  // Set by set_parametres when the entry is a volume element whose terms
  // are to be built (not a boundary face, not a flat element).
  bool actif = false;
  int sourceContinuite = 0;
  int darcy = 0;
  int solideDeformable = 0;
  double newton = 0.0;
  double inverseDt = 0.0;
  double dt = 0.0;
  double lambda = 0.0;
  double h = 0.0;
  double tauM = 0.0;
  double tauC = 0.0;
  double rhoPremier = 0.0, muPremier = 0.0;
  bool messageDegreDonne = false;

  std::unique_ptr<nuv::IntegSimplex> regle1, regle2, regleFace;
  int q1 = 0, q2 = 0, qf = 0;
  std::vector<double> w1, w2;
  std::vector<double> phi1, phi2, phiFace;
  std::vector<double> gradReference;  // [(i d + b) q1 + q]
  std::vector<double> grad;           // the element's, [i d + b] (one point)

  // Values at the points: mu, rho, eps at Q1; mu, rho, eps, 1/K at Q2;
  // u_n, u_k, v_s, the updated source at Q2 ([q d + a]); g at Q2.
  std::vector<double> mu1, rho1, eps1;
  std::vector<double> mu2, rho2, eps2, invK2;
  std::vector<double> un2, uk2, vs2, source2, g2;
  // Node values: u_k, u_n, eps, rho, the updated source ([i d + a]).
  std::vector<double> ukNoeuds, unNoeuds, epsNoeuds, sourceNoeuds;
  int nbNoeudsSource = 0;
  // G_ab = d u_a / d x_b at a d + b, and the nodal convection c_i = G u(i).
  std::vector<double> G, convection;
  std::vector<double> psi;  // SUPG test functions at Q2, [i q2 + q]
  // Weights of the Q2 sums: w rho, w rho / eps^2, w / eps^2; scratch
  // (the Darcy mass weights, the products of weights and psi_i, the load).
  std::vector<double> poidsRho2, poidsConvection2, poidsPSPGConvection2;
  mutable std::vector<double> poidsMasse2, poidsTravail2, charge2;
  // u_k . grad N_j and u_n . grad N_j at Q2, [j q2 + q].
  std::vector<double> advectionK, advectionN;
  bool avecSource = false;
  bool avecSolide = false;
  bool avecG = false;

  std::vector<double> A11, A12, A21, A22, B1, B2, travail12, travail21;

private:
  void valeursNoeuds(const SimplexChamp& champ, int nb, const char* quoi, double* sortie) const;
};

// The variants with a given stress tensor T, parameter field 6 (d x d).
class NavierStokesVMSTenseur : public NavierStokesVMS {
public:
  NavierStokesVMSTenseur(Exemplaire e, const std::string& nom) : NavierStokesVMS(e, nom) {}
  explicit NavierStokesVMSTenseur(ManagerDeFichier* bloc) : NavierStokesVMS(bloc) {}
  NavierStokesVMSTenseur() = default;

  // "NbChampParametre" (at least 7), "LeDegreSecondMembre" (2), "Newton";
  // neither Darcy mode nor the moving solid nor the continuity source.
  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_B1(double* B) override;

private:
  std::vector<double> tenseur;  // T_ab at Q2, [(a d + b) q2 + q]
};

class NavierStokesVMSSurfaceTension : public NavierStokesVMSTenseur {
public:
  static const std::string nomType;
  explicit NavierStokesVMSSurfaceTension(Exemplaire e);
  explicit NavierStokesVMSSurfaceTension(ManagerDeFichier* bloc) : NavierStokesVMSTenseur(bloc) {}
  NavierStokesVMSSurfaceTension() = default;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new NavierStokesVMSSurfaceTension(b); }
  SolveurLocal* Clone() override { return new NavierStokesVMSSurfaceTension(); }
};

class NavierStokesVMSExtraContrainte : public NavierStokesVMSTenseur {
public:
  static const std::string nomType;
  explicit NavierStokesVMSExtraContrainte(Exemplaire e);
  explicit NavierStokesVMSExtraContrainte(ManagerDeFichier* bloc) : NavierStokesVMSTenseur(bloc) {}
  NavierStokesVMSExtraContrainte() = default;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new NavierStokesVMSExtraContrainte(b); }
  SolveurLocal* Clone() override { return new NavierStokesVMSExtraContrainte(); }
};

void enregistreNavierStokesVMS();
void enregistreNavierStokesVMSSurfaceTension();
void enregistreNavierStokesVMSExtraContrainte();
