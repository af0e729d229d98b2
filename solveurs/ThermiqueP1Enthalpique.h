#pragma once

// P1 element of heat transfer with phase change written in enthalpy, the
// element of the enthalpy Newton solver SolveurNonLineaireThermique: the
// unknown is the nodal enthalpy H of the new iterate, the conduction
// div(k* grad T(H)) is linearised at the current iterate H_i through dT/dH,
// and the part of the conductivity above the physical one is carried
// explicitly on T_s ("CondSplit"):
//
//   rho H/dt + theta rho v.grad H - div(k* D grad H)
//     = Q + rho H_n/dt - (1 - theta) v.grad H_n
//       + div(k* grad T_i) - div((k* - k) grad T_s) - div(k* D grad H_i),
//
// tested with Petrov-Galerkin functions W_j ("Methode": "SUPG", "SUPG_TC",
// "SUPG_PECLET", "DCS"; any other word is Galerkin, as is every method on
// an element without flow). The explicit convection carries no density.
//
// Parameter fields (positions from 0; P0 or P1, read at the vertices): 0 k,
// 1 rho, 2 Cp, 3 Q, 4 v (d components), 5 H_i, 6 H_n, 7 T_i, 8 T_s, 9 dT/dH
// (D), 10 dt (first value, positive), 11 k* (the element's copy raised to
// k node by node with "CondSplit" 1, replaced by k otherwise). Fields past
// the twelfth are the conversion inputs of the global solver.
//
// Rules: R2 of degree 2 for mass, convection and source (points x_k,
// weights w_k summing to 1), R1 the centroid for conduction. The element
// system is n x n, row i the test function of node i, column j the unknown
// at node j; it is not symmetric. A boundary-face row (its last node
// carrying the largest finite double as first coordinate) adds nothing.

#include "solveurs/EnthalpieP1.h"
#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

namespace nuv {
class IntegSimplex;
}

class ThermiqueP1Enthalpique : public SolveurMultiChamp {
public:
  static const std::string nomType;

  explicit ThermiqueP1Enthalpique(Exemplaire e);
  explicit ThermiqueP1Enthalpique(ManagerDeFichier* bloc) : SolveurMultiChamp(bloc) { cles.methode.clear(); }
  ThermiqueP1Enthalpique() { cles.methode.clear(); }
  ThermiqueP1Enthalpique(int dimension, int nbNoeuds, int nbParametres);
  ~ThermiqueP1Enthalpique() override;

  // The keys (echoed by the master), then initialise.
  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  // Conduction, then convection, then mass.
  void calcul_a_loc() override;
  // Source, then mass, then the explicit terms.
  void calcul_b_loc() override;
  // No boundary term.
  int calcul_b_loc_neumann() override { return 0; }
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new ThermiqueP1Enthalpique(b); }
  SolveurLocal* Clone() override { return new ThermiqueP1Enthalpique(); }

  // Sizes the element system (one unknown per node) and builds the rules
  // and the reference tables.
  virtual int initialise(int dimension, int nbNoeuds, int nbParametres);
  // The rule R2 becomes the rule of degree k + 1.
  virtual void changeOrdreIntegration(int k);

  const EnthalpieP1::Cles& donneCles() const { return cles; }
  // Settings of a solver built from sizes (tests, benchmarks).
  void fixeCles(const EnthalpieP1::Cles& c) { cles = c; }
  // Of the current element.
  bool estSaute() const { return saute; }
  int donneNbPoints() const { return q2; }
  double donneFonctionTest(int i, int k) const { return W[static_cast<std::size_t>(i * q2 + k)]; }
  double donneFonctionForme(int i, int k) const { return N[static_cast<std::size_t>(i * q2 + k)]; }

private:
  // First component of a P0 or P1 set at the vertices, checked.
  void auxSommets(const SimplexChamp& champ, const char* quoi, double* sommets) const;
  // The same at the R2 points (from the vertex values).
  void auxPoints(const double* sommets, double* points) const;
  // Gradient (d values) of vertex values.
  void gradient(const double* sommets, double* g) const;
  void fonctionsPonderation();

  EnthalpieP1::Cles cles;

  // Sizes and reference tables.
  int d = 0;
  int n = 0;
  std::unique_ptr<nuv::IntegSimplex> R2;
  std::unique_ptr<nuv::IntegSimplex> R1;
  int q2 = 0;
  std::vector<double> N;        // N_j(x_k) at [j * q2 + k]
  std::vector<double> gradRef;  // reference gradients at [j * d + l]

  // Current element.
  bool saute = false;
  Simplex* simplex = nullptr;
  TabCL* conditions = nullptr;
  double mesure = 0.0;
  double unSurDt = 0.0;
  std::vector<double> grad;     // grad N_j at [j * d + l]
  std::vector<double> W;        // W_j(x_k) at [j * q2 + k]
  std::vector<double> vNoeuds;  // v at [j * d + l]
  std::vector<double> vPoints;  // v(x_k) at [k * d + l]
  std::vector<double> a;        // v(x_k).grad N_j at [j * q2 + k]
  std::vector<double> gradV;    // d v_l / d x_q at [l * d + q]
  std::vector<double> sommets;  // one set at the vertices
  std::vector<double> rho, cp, kstar, Q, Hn, vGradHn;  // at the R2 points
  std::vector<double> gHi, gHn, gTi, gTs;               // element gradients
  double D = 0.0, kstarC = 0.0, kappaC = 0.0;          // at the centroid
  std::vector<double> blocA;    // n x n work block
  std::vector<double> vecteur;  // n work vector
};

void enregistreThermiqueP1Enthalpique();
