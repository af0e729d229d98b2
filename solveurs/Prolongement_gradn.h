#pragma once

// P1 element that computes the derivative of a field f along the unit
// normal n of a level-set field psi on one side of a level c and extends it,
// constant along n, into the other side, with an optional diffusion eps. One
// scalar unknown u, stationary:
//
//   where psi < c   u = grad f . n          (restricted mass, right-hand side)
//   where psi >= c  n . grad u = 0          (transport along n)
//   everywhere      - eps div grad u
//
// Each degree-2 rule point of an element goes to one side by the sign of
// s_q = psi(x_q) - c (s_q = 0: the transport side). Test functions are
// upwinded along n: T_a = N_a + tau n.grad N_a, tau = (d + 1) / (1e-6 +
// sum_b |n.grad N_b|). With |grad psi|^2 not above 0.001, n = 0: the
// element's normal derivative, upwinding and transport vanish.
//
// Parameter fields: 0 f (P1), 1 psi (P1), 2 c and 3 eps (first values).
// "NbChampParametre" is required, at least 4; a face simplex gets a zero
// system.

#include "solveurs/ConvectionP1.h"

#include <string>
#include <vector>

class Prolongement_gradn : public ConvectionP1 {
public:
  static const std::string nomType;

  explicit Prolongement_gradn(Exemplaire e);
  explicit Prolongement_gradn(ManagerDeFichier* bloc) : ConvectionP1(bloc) {}
  Prolongement_gradn() = default;
  Prolongement_gradn(int dimension, int nbNoeuds, int nbParametres);

  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  // Restricted mass, diffusion, normal transport: three blocks, in that order.
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new Prolongement_gradn(b); }
  SolveurLocal* Clone() override { return new Prolongement_gradn(); }
  int initialise(int dimension, int nbNoeuds, int nbParametres) override;

  // Of the current element.
  double donneNormale(int c) const { return normale[c]; }
  double donneDeriveeNormale() const { return gn; }
  double donneCote(int q) const { return cotes[q]; }

protected:
  void calcul_masse_loc();
  void calcul_diffusion_loc();
  void calcul_transport_loc();
  void calcul_second_membre_loc();
  // sum over the points of one side of w_q T_a(x_q), for every node a.
  void sommeTests(bool cotePositif, double* somme) const;

  double gn = 0.0;
  double niveau = 0.0;
  double epsilon = 0.0;
  std::vector<double> normale;   // d values
  std::vector<double> gradF;     // d values
  std::vector<double> cotes;     // s_q
  std::vector<double> derivees;  // n . grad N_a
  // T_a(x_q) is W.
};

void enregistreProlongement_gradn();
