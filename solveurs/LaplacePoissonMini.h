#pragma once

// P1 Poisson element -div(kappa grad u) = f with m unknowns per node
// ("DimensionSolution", default the space dimension d, with a warning):
// m = 1 the scalar problem, m = d the vector one with the symmetric-gradient
// operator, the weak form of div(kappa (grad u + grad u^T)):
//
//   m = 1:  A_ij = |K| kappa(centroid) grad N_i . grad N_j,
//   m = d:  A_(i,a),(j,b) = |K| kappa (d_b N_i d_a N_j + delta_ab grad N_i . grad N_j),
//   b_(i,a) = |K| sum_q w_q N_i(x_q) f_a(x_q) (degree-2 rule).
//
// P1 functions only: no bubble. Parameter fields: 0 not read, 1 kappa, 2 f
// (m components), P0 or P1. "NbChampParametre" is required, at least 3; any
// other m than 1 or d is refused. Block size m; a boundary-face row gets a
// zero system.

#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

namespace nuv {
class IntegSimplex;
}

class LaplacePoissonMini : public SolveurMultiChamp {
public:
  static const std::string nomType;

  explicit LaplacePoissonMini(Exemplaire e);
  explicit LaplacePoissonMini(ManagerDeFichier* bloc) : SolveurMultiChamp(bloc) {}
  LaplacePoissonMini() = default;
  ~LaplacePoissonMini() override;

  // "NbChampParametre", "DimensionSolution", then initialise.
  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  int calcul_b_loc_neumann() override { return 0; }
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new LaplacePoissonMini(b); }
  SolveurLocal* Clone() override { return new LaplacePoissonMini(); }

  // The stiffness block, (m n) x (m n), node by node.
  virtual void calcul_A11(double* bloc);
  // The right-hand-side rule becomes the plain rule of degree k + 1.
  virtual void initialiseSecondMembre(int k);
  int initialise(int dimension, int nbNoeuds, int nbParametres);

  int donneDimensionSolution() const { return m; }

private:
  int n = 0;
  int d = 0;
  int m = 0;
  Simplex* simplex = nullptr;
  double mesure = 0.0;
  TabCL* conditions = nullptr;
  SimplexChamp* champSource = nullptr;
  SimplexChamp* champCoefficient = nullptr;
  bool surFace = false;
  std::unique_ptr<nuv::IntegSimplex> regleSecondMembre;
  std::unique_ptr<nuv::IntegSimplex> regle;
  int q1 = 0, q2 = 0;
  std::vector<double> phiSecondMembre;  // N_i(x_q) at [i * q2 + q]
  std::vector<double> gradReference;    // [(i * d + b) * q1 + q]
  std::vector<double> grad;             // the element's, same layout
  std::vector<double> kappa;            // q1 values
  std::vector<double> source;           // f at [q * m + a], q2 points
  std::vector<double> bloc;             // (m n) x (m n)
};

void enregistreLaplacePoissonMini();
