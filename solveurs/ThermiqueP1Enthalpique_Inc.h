#pragma once

// P1 element of heat transfer with phase change written in enthalpy, driven
// by the enthalpy-increment Newton solver: the unknown is the nodal
// increment dH of the current iterate's enthalpy, the right-hand side the
// residual of the iterate (H, T) against the start of the step (H0, T0):
//
//   rho dH/dt + theta rho v.grad dH - div(k* dT/dH grad dH)
//     = Q - rho (H - H0)/dt - [theta rho v.grad H + (1 - theta) v.grad H0]
//       + div(k* grad T) - div((k* - k) grad T0),
//
// tested with Petrov-Galerkin functions W_i ("Methode": "SUPG", "SUPG_TC",
// "SUPG_PECLET", "DCS"; any other word is Galerkin). The explicit part of
// the convection carries no density factor. The solver never converts
// between H and T: the global solver writes T and dT/dH into the parameter
// fields after every update.
//
// Parameter fields (positions from 0): 0 k (P0 or P1, the node count of
// 11), 1 rho, 2 Cp, 3 Q, 4 v (d components), 5 H, 6 H0, 7 T, 8 T0, 9 dT/dH,
// 10 dt (first value), 11 k* (overwritten per element: raised to k node by
// node with "CondSplit" 1, replaced by k otherwise). With
// "SolideDeformable" 1 (needs "Segregation" != 0) also 14 fs, 16 rho_l, 17
// rho_s, 18 v_s, 20 L, and the terms of a solid phase moving with its own
// velocity: at least 12 fields, 21 with it.
//
// Rules: R2 of degree 2 for the element integrals (points x_k, weights w_k
// summing to 1), R1 the centroid for conduction and dT/dH. An element of
// measure below 1e-16, or whose last node carries the largest finite double
// as first coordinate (a boundary-face row), adds nothing. The element
// system is n x n, row i the test function of node i, column j the unknown
// at node j; it is not symmetric.

#include "solveurs/EnthalpieP1.h"
#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

namespace nuv {
class IntegSimplex;
}
class SimplexChampDefaut;

class ThermiqueP1Enthalpique_Inc : public SolveurMultiChamp {
public:
  static const std::string nomType;

  explicit ThermiqueP1Enthalpique_Inc(Exemplaire e);
  explicit ThermiqueP1Enthalpique_Inc(ManagerDeFichier* bloc) : SolveurMultiChamp(bloc) {}
  ThermiqueP1Enthalpique_Inc() = default;
  ThermiqueP1Enthalpique_Inc(int dimension, int nbNoeuds, int nbParametres);
  ~ThermiqueP1Enthalpique_Inc() override;

  // The keys (echoed by the master when verbose), then initialise.
  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  // Conduction, then convection, then mass.
  void calcul_a_loc() override;
  // Source, then time, then the convection and conduction residual.
  void calcul_b_loc() override;
  // No boundary term.
  int calcul_b_loc_neumann() override { return 0; }
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new ThermiqueP1Enthalpique_Inc(b); }
  SolveurLocal* Clone() override { return new ThermiqueP1Enthalpique_Inc(); }

  // Sizes the element system (one unknown per node) and builds the rules
  // and the reference tables.
  virtual int initialise(int dimension, int nbNoeuds, int nbParametres);
  // The element rule R2 becomes the rule of degree o + 1.
  virtual void setOrdreIntegration(int ordre);

  // Settings, as read.
  const std::string& donneMethode() const { return methode; }
  double donneImplicite() const { return theta; }
  double donneGalerkin() const { return galerkin; }
  double donneCondSplit() const { return condSplit; }
  int donneSegregation() const { return segregation; }
  int donneSolideDeformable() const { return solideDeformable; }
  // Of the current element.
  bool estSaute() const { return saute; }
  int donneNbPoints() const { return q2; }
  double donneFonctionTest(int i, int k) const { return W[static_cast<std::size_t>(i * q2 + k)]; }
  double donneFonctionForme(int i, int k) const { return N[static_cast<std::size_t>(i * q2 + k)]; }

  // Settings for a solver built from sizes (tests, benchmarks).
  void fixeMethode(const std::string& m);
  void fixeImplicite(double t) { theta = t; }
  void fixeGalerkin(double g) { galerkin = g; }
  void fixeCondSplit(double c) { condSplit = c; }
  void fixeTransportDecouple(double t) { transportDecouple = t; }
  void fixeSegregation(int s) { segregation = s; }
  void fixeSolideDeformable(int s) { solideDeformable = s; }

private:
  int nbRequis() const { return solideDeformable == 1 ? 21 : 12; }
  // Values of a set at the R2 points (first nb components: sortie[k * nb + c]).
  void auxPoints(SimplexChamp* champ, int nb, const char* quoi, double* sortie);
  // The first component at barycentric point lambda.
  double auPoint(SimplexChamp* champ, const double* lambda, const char* quoi);
  // Element gradient (d values) of the first component of a P1 set; zero for
  // a set of one node.
  void gradientElement(SimplexChamp* champ, double* g) const;
  void fonctionsTest();
  // The convection mixture of the deformable-solid terms at point k: the
  // density rho_k and the velocity u(x_k) (into u); `second` selects the
  // right-hand side's densities at a pure phase. False when no case applies.
  bool melange(int k, bool second, double& rho, double* u);

  using Methode = EnthalpieP1::Methode;

  // Settings.
  std::string methode = "SUPG";
  Methode choix = Methode::SUPG;
  double galerkin = 1.0;
  double theta = 1.0;
  double upwind = 0.5;
  double condSplit = 0.0;
  double transportDecouple = 0.0;
  int segregation = 0;
  int solideDeformable = 0;

  // Sizes and reference tables.
  int d = 0;
  int n = 0;
  std::unique_ptr<nuv::IntegSimplex> R2;
  std::unique_ptr<nuv::IntegSimplex> R1;
  int q2 = 0;
  std::vector<double> N;        // N_i(x_k) at [i * q2 + k]
  std::vector<double> gradRef;  // reference gradients at [i * d + k]

  // Current element.
  bool saute = false;
  Simplex* simplex = nullptr;
  TabCL* conditions = nullptr;
  SimplexChamp** V = nullptr;   // the loop's parameter value sets
  double mesure = 0.0;
  double unSurDt = 0.0;
  std::vector<double> grad;     // grad N_i at [i * d + k]
  std::vector<double> W;        // W_i(x_k) at [i * q2 + k]
  std::vector<double> rho, cp, dtdh, kstar, fs, fl, rhoStocke;  // at the R2 points
  std::vector<double> vPoints;  // v(x_k) at [k * d + c]
  std::vector<double> vGradH, vGradH0, vGradT;  // at the R2 points
  std::vector<double> vNoeuds;  // v at the nodes (the liquid copy vl), [i * d + c]
  std::vector<double> vsNoeuds; // v_s at the nodes, [i * d + c]
  // The element's convecting velocity at the nodes: v, replaced point by
  // point by the mixture velocity in the deformable-solid terms.
  std::vector<double> uNoeuds;
  std::vector<double> qPts, hPts, h0Pts;  // Q, H, H0 at the R2 points
  std::vector<double> gradV;    // dv_q/dx_r at [q * d + r]
  std::vector<double> gH, gH0, gT, gT0;  // element gradients
  std::vector<double> phi;      // (1 - Cp_j dT/dH_j) / L at the nodes
  std::vector<double> dtdhNoeuds;
  double dtdhCentre = 0.0, kstarCentre = 0.0, kappaCentre = 0.0;
  double L = 0.0, rhoL = 0.0, rhoS = 0.0;
  double fsMoyen = 0.0, flMoyen = 1.0, kappaMoyen = 0.0, dtdhMoyen = 0.0, rhoMoyen = 0.0;
  double divL = 0.0, divS = 0.0;
  std::vector<double> blocA;    // n x n work block
  std::vector<double> vecteur;  // n work vector
  std::vector<double> tampon;   // one value of a set
  std::vector<double> u;        // one velocity
};

void enregistreThermiqueP1Enthalpique_Inc();
