#pragma once

// P1 elements for the transport of one scalar u by a given velocity v, on
// segments, triangles or tetrahedra, by a theta scheme in time:
//
//   (u - u0)/dt + theta v.grad u + (1 - theta) v.grad u0 = f,
//
// weighted by a test function W_i of node i and integrated with the degree-2
// rule (no integration by parts, hence no boundary term). Methods
// ("Methode.Type", compared exactly; any other word is plain Galerkin):
//   "Galerkin"   W_i = N_i;
//   "SUPG"       W_i = N_i + v.grad N_i / P, P = V Gamma (V the 1-norm of the
//                element's mean velocity, Gamma the mean 1-norm of the basis
//                gradients); Galerkin when P = 0;
//   "SUPG_TC"    W_i = (1 + g) N_i where v.grad N_i > 0, else (1 - g) N_i,
//                g = 1 - "Methode.Galerkin";
//   "Multiscale" Galerkin, except the mass block, weighted by
//                N_i / (sinh(31.6 N_i) sinh(31.6)): below 1e-19, so the
//                matrix is that of the steady transport (as for dt = 0)
//                and needs the inflow sides imposed; its diagonal vanishes
//                inside, where an incomplete factorisation fails;
//   "RFB"        Galerkin plus the residual-free-bubble terms, the residual
//                weighted by tau_b v.grad N_i, tau_b = h / (2V) (1 when V = 0).
//
// Parameter fields, in the element loop's order: 0 the velocity (d
// components, P1 or P0), 1 u0 (P1), 2 the time step (first component of
// node 0; 0 means a steady transport: no mass term), 3 the source f (only
// when more than three fields are given). The element matrix is n x n, row i
// the test function of node i, column j the unknown at node j; it is not
// symmetric.
//
// ReinitLevelSet rewrites the velocity and source of an element so that the
// same system advances a level set by one pseudo-time step of
// d phi/d tau + S grad phi/|grad phi| . grad phi = S; ConvectionReactionP1
// and ConvectionDiffusionP1 add an implicit reaction rho u or diffusion
// -div(kappa grad u) (parameter field 4).

#include "maillage/IntegSimplex.h"
#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

class ConvectionP1 : public SolveurMultiChamp {
public:
  static const std::string nomType;

  // Prototype: registers under "ConvectionP1", prints the name when verbose.
  explicit ConvectionP1(Exemplaire e);
  explicit ConvectionP1(ManagerDeFichier* bloc) : SolveurMultiChamp(bloc) {}
  ConvectionP1() = default;
  // Set up for dimension d, n nodes and that many parameter fields, without
  // reading keys (Galerkin, theta = 1).
  ConvectionP1(int dimension, int nbNoeuds, int nbParametres);
  ~ConvectionP1() override;

  // "NbChampParametre" (required, at least nbParametresMinimum()),
  // "Methode.Implicite", "Methode.Galerkin", "Methode.Type", then initialise.
  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  // Zeroes the element system; a face simplex (not d + 1 nodes) leaves it
  // zero and computes nothing.
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  // No boundary term: the system is left as it is.
  int calcul_b_loc_neumann() override { return 0; }
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new ConvectionP1(b); }
  SolveurLocal* Clone() override { return new ConvectionP1(); }

  // Sizes the element system and builds every table that does not depend on
  // the element.
  virtual int initialise(int dimension, int nbNoeuds, int nbParametres);
  // The product rule of degree k + 1 and the basis values at its points.
  virtual void initialiseIntegration(int k);

  const std::string& donneMethode() const { return nomMethode; }
  double donneTheta() const { return theta; }
  double donneGalerkin() const { return galerkin; }
  // Of the current element: P = V Gamma, the bubble scale, 1/dt.
  double donneProduit() const { return produit; }
  double donneTauBulle() const { return tauBulle; }
  double donneInverseDt() const { return inverseDt; }
  int donneNbPoints() const { return m; }
  // Test-function and mass weights of node i at product point k.
  double donnePoidsTest(int i, int k) const { return W[i * m + k]; }
  double donnePoidsMasse(int i, int k) const { return (methode == Methode::multiscale ? M : W)[i * m + k]; }
  double donneFonctionBase(int i, int k) const { return N[i * m + k]; }
  const nuv::IntegSimplex& donneRegle() const { return *regle; }

  // Upwind function xi(Pe) = coth Pe - 1/Pe of the streamline methods: odd,
  // 0 at Pe = 0, tending to 1 at large Pe. Near 0 its series Pe/3 - Pe^3/45,
  // where the difference of the two large terms would cancel.
  static double fonctionAmont(double peclet);

protected:
  enum class Methode { galerkin, supg, supgTC, multiscale, rfb };

  ConvectionP1(Exemplaire e, const std::string& nom) : SolveurMultiChamp(e, nom) {}
  // Fewest parameter fields the class reads on every element.
  virtual int nbParametresMinimum() const { return 3; }
  // "Methode.Implicite" into theta (default 1, said by the master when missing).
  void lireImplicite(ManagerDeFichier* bloc);
  // Node j of an element value set; a P0 set has one slot for every node.
  static const double* noeud(SimplexChamp* champ, int j);
  // Zeroes the element system; false on a face simplex (not d + 1 nodes),
  // whose system stays zero. Fewer than `minimum` value sets end the run.
  bool debutElement(Simplex* element, int nbChamps, SimplexChamp** valeurs, int minimum);
  // Element geometry: measure, inverse Jacobian, basis gradients.
  void prepareGeometrie(Simplex* element);
  // Gradient of one component (the first by default) of a P1 (or P0: zero)
  // value set on the element of the last prepareGeometrie, into g (d values).
  void gradientScalaire(SimplexChamp* champ, const char* quoi, double* g, int composante = 0) const;
  double gradient(int i, int c) const { return grad[i * d + c]; }
  // Element length 2 / sum_j |e . grad N_j| along the unit vector e (|.| of
  // the whole dot product), or of each term (`parTerme`); `repli` when the
  // sum is not above 1e-10 (a direction the element does not resolve).
  double longueur(const double* e, bool parTerme, double repli) const;

  int d = 0;
  int n = 0;
  int m = 0;  // points of the product rule
  int ordreProduit = 1;  // the product rule has degree ordreProduit + 1
  Methode methode = Methode::galerkin;
  std::string nomMethode = "Galerkin";
  double theta = 1.0;
  double galerkin = 1.0;
  std::unique_ptr<nuv::IntegSimplex> regle;        // product rule, degree 2
  std::unique_ptr<nuv::IntegSimplex> regleCentre;  // one point, the centroid
  // Tables of the reference element.
  std::vector<double> N;        // N_i(x_k) at [i * m + k]
  std::vector<double> M;        // multiscale mass weights, same layout
  std::vector<double> gradRef;  // reference gradients [i * d + c]
  // Current element.
  bool surFace = false;
  Simplex* simplex = nullptr;
  double mesure = 0.0;
  double inverseDt = 0.0;
  bool avecSource = false;
  double normeVitesse = 0.0;  // V
  double produit = 0.0;
  double tauBulle = 1.0;
  std::vector<double> grad;         // basis gradients [i * d + c]
  std::vector<double> gradU0;       // d values
  std::vector<double> vitesse;      // v(x_k) at [k * d + c]
  std::vector<double> u0;           // u0(x_k)
  std::vector<double> source;       // f(x_k)
  std::vector<double> convectionU0; // v(x_k).grad u0
  std::vector<double> S;            // streamline derivatives v(x_k).grad N_i at [i * m + k]
  std::vector<double> W;            // test-function weights [i * m + k]
  std::vector<double> A;            // n x n work block
  std::vector<double> b;            // n
};

class ReinitLevelSet : public ConvectionP1 {
public:
  static const std::string nomType;

  explicit ReinitLevelSet(Exemplaire e);
  explicit ReinitLevelSet(ManagerDeFichier* bloc) : ConvectionP1(bloc) {}
  ReinitLevelSet() = default;
  ReinitLevelSet(int dimension, int nbNoeuds, int nbParametres);

  // Rewrites the node values of value sets 0 (velocity S grad phi/|grad phi|,
  // or S in every component where grad phi = 0) and 3 (the sign S), then sets
  // up the convection element with value set 3 as its source. Field 1 is phi,
  // field 4 (optional) the reference level set psi of the sign.
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new ReinitLevelSet(b); }
  SolveurLocal* Clone() override { return new ReinitLevelSet(); }
  int initialise(int dimension, int nbNoeuds, int nbParametres) override;

protected:
  int nbParametresMinimum() const override { return 4; }

  std::vector<double> gradPhi;  // d values
  std::vector<double> gradPsi;  // d values
  bool degreSignale = false;
};

class ConvectionReactionP1 : public ConvectionP1 {
public:
  static const std::string nomType;

  explicit ConvectionReactionP1(Exemplaire e);
  explicit ConvectionReactionP1(ManagerDeFichier* bloc) : ConvectionP1(bloc) {}
  ConvectionReactionP1() = default;
  ConvectionReactionP1(int dimension, int nbNoeuds, int nbParametres);

  // The convection element with fields 0 to 3 (the source always given),
  // then rho (field 4) at the product points.
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new ConvectionReactionP1(b); }
  SolveurLocal* Clone() override { return new ConvectionReactionP1(); }
  int initialise(int dimension, int nbNoeuds, int nbParametres) override;
  // R_ij = |K| sum_k w_k rho(x_k) W_i(x_k) N_j(x_k): weighted like the
  // convection, fully implicit.
  virtual int calculMatriceReaction();

protected:
  int nbParametresMinimum() const override { return 5; }

  std::vector<double> rho;  // at the product points
  std::vector<double> R;    // n x n
};

class ConvectionDiffusionP1 : public ConvectionP1 {
public:
  static const std::string nomType;

  explicit ConvectionDiffusionP1(Exemplaire e);
  explicit ConvectionDiffusionP1(ManagerDeFichier* bloc) : ConvectionP1(bloc) {}
  ConvectionDiffusionP1() = default;
  ConvectionDiffusionP1(int dimension, int nbNoeuds, int nbParametres);

  // The convection element with fields 0 to 3, then kappa (field 4) at the
  // centroid.
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new ConvectionDiffusionP1(b); }
  SolveurLocal* Clone() override { return new ConvectionDiffusionP1(); }
  int initialise(int dimension, int nbNoeuds, int nbParametres) override;
  // D_ij = |K| kappa(centroid) grad N_i . grad N_j: symmetric, fully
  // implicit, rows summing to zero.
  virtual int calculMatriceDiffusion();

  double donneDiffusivite() const { return kappa; }

protected:
  int nbParametresMinimum() const override { return 5; }

  double kappa = 0.0;
  std::vector<double> D;  // n x n
};

void enregistreConvectionP1();
void enregistreReinitLevelSet();
void enregistreConvectionReactionP1();
void enregistreConvectionDiffusionP1();
