#pragma once

// P1 elements for a symmetric second-order tensor a carried by a velocity u,
// stored node by node as its b = d(d+1)/2 upper-triangle components
// (a11, a12, a22) in 2D, (a11, a12, a13, a22, a23, a33) in 3D, a11 in 1D.
// The element system has block size b: entry (node i, component k; node j,
// component l) at (i n + j) b^2 + k b + l, right-hand side (i, c) at i b + c.
//
// Three solvers share one element (ElementTenseurP1, on the scalar P1
// transport element, whose tables, geometry and test functions it reuses):
//   ConvectionTenseurP1  every component carried alone by the theta scheme
//       (a - a0)/dt + theta u.grad a = f - (1 - theta) u.grad a0;
//   OrientationP1  the same with a coupling G.a - a.H^T, a closure
//       2 (P : a0) a and a relaxation (a - I/d)/tau_r, in 2D and 3D;
//   MaxwellP1  the relaxation tau + lambda ((tau - tau0)/dt + u.grad tau
//       + A.tau + tau.B) = f, fully implicit, in 2D and 3D.
// The convection is weighted by theta in the matrix as in the scalar
// element, so that theta = 0.5 carries the tensor once per step, not 1.5
// times.

#include "solveurs/ConvectionP1.h"

#include <string>
#include <vector>

// The part of the three tensor solvers that is the same: sizes, values at
// the product points, and an element system whose matrix is, per point q,
//   W_i [ N_j (delta_kl masse(q) + couplage(q) C_kl) + delta_kl convection(q) u.grad N_j ]
// plus, with the bubble, tau_b u.grad N_i (N_j / dt + theta u.grad N_j)
// delta_kl; and whose right-hand side is W_i crochet_c(q), plus with the
// bubble tau_b u.grad N_i crochetBulle_c(q). Each solver fills the per-point
// factors, C and the brackets in its set_parametres.
class ElementTenseurP1 : public ConvectionP1 {
public:
  int initialise(int dimension, int nbNoeuds, int nbParametres) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;

  int donneNbComposantesTenseur() const { return nb; }
  // Of the current element: the streamline weight tau_S of the methods
  // that use it, and the coupling matrix C (b x b).
  double donneTauS() const { return tauS; }
  const std::vector<double>& donneCouplage() const { return couplage; }

protected:
  ElementTenseurP1(Exemplaire e, const std::string& nom) : ConvectionP1(e, nom) {}
  explicit ElementTenseurP1(ManagerDeFichier* bloc) : ConvectionP1(bloc) {}
  ElementTenseurP1() = default;

  // The class needs the index tables (coupled components): 2D and 3D only,
  // said by the master before any element, every process ending with status 1.
  virtual bool avecTables() const { return true; }
  // Zeroes the element system; a face simplex leaves it zero. Then the scalar
  // element's set-up (geometry, 1/dt, u at the points, streamline
  // derivatives, weights of its own method, tau_b) with the fields velocity,
  // previous tensor and time step found at those positions, and the previous
  // tensor (its b components at the points, u.grad a0 when theta < 1) and
  // the source (when a field position is given; zero otherwise).
  bool preparePoints(Simplex* element, int nbChamps, SimplexChamp** valeurs, int champVitesse, int champTenseur,
                     int champPas, int champSource, TabCL* conditions);
  // W_i = N_i + tau u.grad N_i at every point.
  void poidsDecentres(double tau);
  // tau_S = 1 / sqrt((2/dt)^2 + (2 v/h)^2) with the element's 1/dt; 0 when
  // the root is 0 (steady, still element), where the weight has no meaning
  // and the formula would make 0 times infinity of it.
  double tauStreamline(double vitesse, double h) const;
  // The first value set of a full d x d tensor field (d*d components, checked).
  const double* tenseurPlein(SimplexChamp* champ, const char* quoi) const;
  // C = facteurGauche L(X) + facteurDroit R(Y) from the first value sets of
  // two full-tensor fields, Y transposed when asked.
  void couplageDeux(SimplexChamp* X, double facteurGauche, SimplexChamp* Y, double facteurDroit, bool transposeY,
                    const char* quoiX, const char* quoiY);

  int nb = 0;  // b
  bool avecBulle = false;
  bool degenere = false;  // the element contributes nothing
  double tauS = 0.0;
  std::vector<double> couplage;     // C, b x b
  std::vector<double> pleinY;       // d x d work copy
  std::vector<double> tenseur0;     // a0(x_q) at [q * b + c]
  std::vector<double> sourceT;      // f(x_q), same layout
  std::vector<double> convectionT;  // u(x_q).grad a0_c, same layout
  std::vector<double> gradT;        // grad a0_c at [c * d + x]
  std::vector<double> masse, facteurCouplage, facteurConvection;  // per point
  std::vector<double> crochet, crochetBulle;  // m x b
  std::vector<double> Ad, Ac;       // n x n scalar blocks: diagonal, coupled
};

class ConvectionTenseurP1 : public ElementTenseurP1 {
public:
  static const std::string nomType;

  explicit ConvectionTenseurP1(Exemplaire e);
  explicit ConvectionTenseurP1(ManagerDeFichier* bloc) : ElementTenseurP1(bloc) {}
  ConvectionTenseurP1() = default;
  ConvectionTenseurP1(int dimension, int nbNoeuds, int nbParametres);

  // The scalar element's keys ("NbChampParametre", "Methode.Implicite",
  // "Methode.Galerkin", "Methode.Type"); "Galerkin", "SUPG" and "SUPG_TC"
  // are known, any other word is Galerkin.
  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  // Fields: 0 u (d), 1 a0 (b), 2 dt (first value), 3 f (b, when more than
  // three fields are given).
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new ConvectionTenseurP1(b); }
  SolveurLocal* Clone() override { return new ConvectionTenseurP1(); }

protected:
  bool avecTables() const override { return false; }
};

class OrientationP1 : public ElementTenseurP1 {
public:
  static const std::string nomType;

  explicit OrientationP1(Exemplaire e);
  explicit OrientationP1(ManagerDeFichier* bloc) : ElementTenseurP1(bloc) {}
  OrientationP1() = default;
  OrientationP1(int dimension, int nbNoeuds, int nbParametres);

  // The keys of ConvectionTenseurP1; the words "Galerkin", "SUPG" (with
  // tau_S, h the largest side of the bounding box), "SUPG_TC", "SGS"
  // (W_i = N_i + dt/2 u.grad N_i) and "RFB" (Galerkin with the bubble) are
  // known, any other word is Galerkin.
  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  // Fields: 0 u, 1 a0, 2 dt, 3 f, 4 G, 5 H (d x d, row-major, first value
  // set), 6 tau_r (first value, never 0), 7 P (d x d).
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new OrientationP1(b); }
  SolveurLocal* Clone() override { return new OrientationP1(); }

  // The isotropic tensor the relaxation aims at, in storage order; 0.33333
  // on the diagonal in 3D, as the orientation data are written.
  static const double* isotrope(int d);

protected:
  enum class Test { galerkin, supg, supgTC, sgs, rfb };
  int nbParametresMinimum() const override { return 8; }

  Test test = Test::galerkin;
};

class MaxwellP1 : public ElementTenseurP1 {
public:
  static const std::string nomType;

  explicit MaxwellP1(Exemplaire e);
  explicit MaxwellP1(ManagerDeFichier* bloc) : ElementTenseurP1(bloc) {}
  MaxwellP1() = default;
  MaxwellP1(int dimension, int nbNoeuds, int nbParametres);

  // "NbChampParametre" (at least 8) and "Methode.Type" (default "SUPG", the
  // only method: any other word stops every process with status 1).
  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  // Fields: 0 unused, 1 tau0 (b), 2 u (d), 3 dt, 4 f (b), 5 A, 6 B (d x d,
  // first value set), 7 lambda. An element whose measure or smallest
  // bounding-box side is below 1e-16 leaves its system zero.
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new MaxwellP1(b); }
  SolveurLocal* Clone() override { return new MaxwellP1(); }
  int initialise(int dimension, int nbNoeuds, int nbParametres) override;

protected:
  int nbParametresMinimum() const override { return 8; }

  std::vector<double> lambda;    // at the product points
  std::vector<double> vMoyenne;  // mean nodal velocity (d values)
};

void enregistreConvectionTenseurP1();
void enregistreOrientationP1();
void enregistreMaxwellP1();
