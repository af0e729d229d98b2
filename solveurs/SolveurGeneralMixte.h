#pragma once

// SolveurGeneralMixte: the mini element of NavierStokesTest (time
// derivative, force rewrite, convection on the right-hand side only) with
// the isotropic viscous blocks replaced by fourth-order tensors on the
// symmetric gradient, a -eta (div u)(div v) term, a penalised pressure block
// -(alpha iota / K)(p, q) with its load (iota phi / K, q) where K > 0, and
// two more velocity loads: -(S, grad v) and the tensor block applied to a
// given field W.
//
// Fields: 0 eta, 1 f, 2 u*, 3 u0, 4 rho, 5 dt (as NavierStokesTest), 6 phi,
// 7 S (d x d), 8 C and 9 C_b (d^4 each, C_kalb at ((k d + a) d + l) d + b,
// read at the first node), 10 W (d), 11 K, 12 alpha (optional, default 1).
//
// The tensor part A_T of the velocity block is kept for the load A_T W: it
// belongs to the element of the last set_parametres, computed by calcul_A11
// or, on a right-hand-side-only pass, by calcul_B1.
//
// ElasticiteLineaireTest: StokesMiniTest read as displacement-pressure
// elasticity, the viscosity being the shear modulus mu (also the bubble's):
// 2 mu eps(u) : eps(v) - (2/3) mu (div u)(div v) - (p, div v) = (f, v) and
// -(q, div u) - (c p, q) = 0, c (field 2) an inverse bulk modulus.

#include "solveurs/NavierStokesTest.h"
#include "solveurs/StokesMiniTest.h"

#include <string>
#include <vector>

class SolveurGeneralMixte : public NavierStokesTest {
public:
  static const std::string nomType;

  explicit SolveurGeneralMixte(Exemplaire e);
  SolveurGeneralMixte() = default;
  // Reads "Newton" (0): the right-hand-side convection, the symmetric mark
  // and the method code of NavierStokesTest; the matrix has no convection.
  explicit SolveurGeneralMixte(ManagerDeFichier* bloc) : NavierStokesTest(bloc, 0) {}
  SolveurGeneralMixte(int d, int n, int m, int newton);

  // "NbChampParametre" (required, 12 at least), then initialise.
  int lireParametres(int d, int n, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;

  // A_T, -eta (div u)(div v), the mass.
  void calcul_A11() override;
  void calcul_A22() override;
  // The bubble mass and the bubble tensor block.
  void calcul_Abb() override;
  // The force, -(S, grad v), A_T W.
  void calcul_B1() override;
  void calcul_B2() override;
  // Adds K and phi at the load-rule points and the node-0 values.
  void calculGeometrieElement() override;

  // A_T[(i,k),(j,l)] = |K|/4 sum_ab dN_i/dx_a dN_j/dx_b (C_kalb + C_kabl +
  // C_aklb + C_akbl), upper triangle mirrored; marks A_T current.
  void calculA11Tenseur();
  // Abb_T[i][j] = n |K|/4 sum_kl (Cb_ikjl + Cb_iklj + Cb_kijl + Cb_kilj)
  // sum_v dN_v/dx_k dN_v/dx_l, upper triangle mirrored.
  void calculAbbTenseur();

  // NavierStokesTest's set-up (load rule of degree 2), then A_T, Abb_T and
  // the point tables.
  void initialise(int d, int n, int m);

  double donneAlpha() const { return alpha; }
  const std::vector<double>& donneA_T() const { return tenseurA11; }

protected:
  int nbChampsLus() const override { return 12; }

  SimplexChamp* sourcePhi = nullptr;      // phi
  SimplexChamp* contrainte = nullptr;     // S
  SimplexChamp* tenseurC = nullptr;       // C
  SimplexChamp* tenseurBulle = nullptr;   // C_b
  SimplexChamp* champW = nullptr;         // W
  SimplexChamp* compressibiliteK = nullptr;  // K
  SimplexChamp* champAlpha = nullptr;     // null with 12 fields
  double alpha = 1.0;
  std::vector<double> inverseK;      // 1/K at the load-rule points, 0 where K <= 0
  std::vector<double> phiK;          // phi / K there, 0 where K <= 0
  std::vector<double> valeursC, valeursCb, valeursS;  // node 0
  std::vector<double> valeursW;      // n d, vertex-major
  std::vector<double> tenseurA11;    // A_T, nv x nv
  std::vector<double> tenseurAbb;    // Abb_T, d x d
  bool tenseurA11AJour = false;      // A_T of the current element
};

class ElasticiteLineaireTest : public StokesMiniTest {
public:
  static const std::string nomType;

  explicit ElasticiteLineaireTest(Exemplaire e);
  ElasticiteLineaireTest() = default;
  explicit ElasticiteLineaireTest(ManagerDeFichier* bloc) : StokesMiniTest(bloc) {}
  ElasticiteLineaireTest(int d, int n, int m);

  // "NbChampParametre" (required, 3 at least), then initialise; neither
  // "LeDegreSecondMembre" (a load rule of degree 2) nor "LaViscositeBulle".
  int lireParametres(int d, int n, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;

  // StokesMiniTest's, minus (2/3) mu (div u)(div v).
  void calcul_A11() override;
  // -(c p, q).
  void calcul_A22() override;
  void calculGeometrieElement() override;

  void initialise(int d, int n, int m);

protected:
  int nbChampsLus() const override { return 3; }

  SimplexChamp* coefficientPression = nullptr;  // c
  std::vector<double> coefficientsPoints;       // c at the load-rule points
};

void enregistreSolveurGeneralMixte();
void enregistreElasticiteLineaireTest();
