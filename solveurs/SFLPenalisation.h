#pragma once

// The penalty face solver, on the mesh's boundary faces (face kind 0): the
// face mass matrix weighted by a penalty coefficient kappa (parameter 0, P0
// or P1, first component) and a weight rho (parameter 1, P1), on each of the
// first d components that the row's conditions leave free at both nodes:
//
//   a((i, l), (k, l)) = |F| sum_q w_q kappa(x_q) rho(x_q) phi_i(x_q) phi_k(x_q),
//
// kappa taken as its single value when the set has one node. Components never
// couple, the matrix is symmetric, the right-hand side is zero: large kappa
// rho pulls those components toward zero. The block needs
// "NbChampParametre" of at least 2.

#include "solveurs/SolveurFrontiereLocal.h"

#include <string>
#include <vector>

class SFLPenalisation : public SolveurFrontiereLocal {
public:
  static const std::string nomType;

  explicit SFLPenalisation(Exemplaire e);
  explicit SFLPenalisation(ManagerDeFichier* b) : SolveurFrontiereLocal(b) {}
  SFLPenalisation() = default;
  SFLPenalisation(int dimension, int nbSommets);

  void initialise(int dimension, int nbSommets) override;
  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override {}
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SFLPenalisation(b); }
  SolveurFrontiereLocal* Clone() override { return new SFLPenalisation(); }

private:
  SimplexChamp* champPenalite = nullptr;
  SimplexChamp* champPoids = nullptr;
  double mesure = 0.0;
  int nbNoeudsPenalite = 0;
  std::vector<double> kappa, rho, travail;  // at the face points
};

void enregistreSFLPenalisation();
