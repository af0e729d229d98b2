#pragma once

// P1 element for the transport of a solute concentration u in a
// liquid/solid mixture: one backward Euler step of convection and diffusion
// with streamline-upwind test functions T_a = phi_a + tau v.grad phi_a, the
// gradient G of u- - c (u- the previous value, c a correction field) taken
// explicitly on the right-hand side. It shares the tables and element
// geometry of the P1 transport element (degree-2 product rule, one-point
// rule, gradients), not its methods.
//
// Two modes ("SolideDeformable"):
//   0  u carried by v, diffused by D g (g the liquid fraction);
//   1  the solid moves with its own velocity: every term is weighted by the
//      mixture density, the convecting velocity is the mass-weighted mixture
//      velocity, and a segregation term (1 - k) f (1 - f) drives u along the
//      liquid-solid relative velocity (f the liquid mass fraction).
//
// Parameter fields: 0 v (the liquid velocity in mode 1), 1 u-, 2 c, 3 dt
// (first value; 0 means steady), 4 D (its first value D0 in the Peclet
// number and the explicit correction), 5 g; mode 1 only: 6 k, 7 the solid
// velocity, 8 the solid density, 9 the liquid density. Then, in this order
// and only for the options on: the multiplier of tau
// ("Methode.CoefficientSUPGModifie"), the multiplier of the explicit
// diffusion correction of mode 0 ("Methode.DiffBModifie"), and a marker of
// blocked nodes ("Methode.NoeudsBloques"; non-zero or not a number blocks):
// a blocked element keeps the previous value, |K| u_a = |K| u-_a.
//
// An element whose measure is below 1e-16, or whose last node carries the
// unset-coordinate marker (the largest finite double) as first coordinate,
// adds nothing.

#include "solveurs/ConvectionP1.h"

#include <string>
#include <vector>

class SegregationP1 : public ConvectionP1 {
public:
  static const std::string nomType;

  explicit SegregationP1(Exemplaire e);
  explicit SegregationP1(ManagerDeFichier* bloc) : ConvectionP1(bloc) {}
  SegregationP1() = default;
  SegregationP1(int dimension, int nbNoeuds, int nbParametres);

  // "NbChampParametre" (at least the fields the mode and options need), the
  // three option keys and "SolideDeformable" (0 or 1), all 0 when missing;
  // then initialise.
  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new SegregationP1(b); }
  SolveurLocal* Clone() override { return new SegregationP1(); }
  int initialise(int dimension, int nbNoeuds, int nbParametres) override;

  // Of the current element.
  double donneTau() const { return tau; }
  double donneXi() const { return xi; }
  bool estBloque() const { return bloque; }
  bool estSaute() const { return saute; }

protected:
  int nbParametresMinimum() const override { return nbRequis; }

  int coefficientSUPGModifie = 0;
  int diffBModifie = 0;
  int noeudsBloques = 0;
  int solideDeformable = 0;
  int nbRequis = 6;

  // Current element.
  bool saute = false;
  bool bloque = false;
  double tau = 0.0, xi = 1.0;
  double D0 = 0.0, coefficientTau = 1.0, betaCorrection = 1.0;
  double k = 0.0, rhoS = 0.0, rhoL = 0.0;
  double diffusionCentre = 0.0;  // D g at the centroid
  double divergenceRelative = 0.0;  // sum_a grad phi_a . (v_l,a - v_s,a)
  std::vector<double> G;           // grad(u- - c), d values
  std::vector<double> gradC;       // d values
  std::vector<double> vMoyenne;    // d values
  std::vector<double> axe;         // v-bar / |v-bar|, d values
  std::vector<double> correction;  // c(x_q)
  std::vector<double> fraction;    // g(x_q)
  std::vector<double> vitesseSolide;  // v_s(x_q) at [q * d + c]
  std::vector<double> densite;     // rho_q
  std::vector<double> melange;     // mixture velocity m_q at [q * d + c]
  std::vector<double> poidsSegregation;  // S_q
  std::vector<double> uNoeuds;     // u- at the nodes, for a blocked element
};

void enregistreSegregationP1();
