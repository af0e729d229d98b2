#pragma once

// Mini-element Stokes with a compressible pressure equation: in weak form
// div u + chi (p - p_old) / c + rho' / rho = 0, c the time step. Parameter
// fields by position: 0 the viscosity, 1 the body force, 2 the density rho,
// 3 its rate rho', 4 the previous pressure p_old, 5 the compressibility chi,
// 6 the time step c (value at node 0). At least 7 fields. With chi = 0 and
// rho' = 0 the element system is StokesMini's.
//
// A zero or non-finite density, or a time step that is not positive and
// finite, which the terms divide by, ends the run with "Erreur :" naming the
// element.

#include "solveurs/StokesMini.h"

#include <vector>

class StokesMiniCompressibleP0 : public StokesMini {
public:
  static const std::string nomType;

  explicit StokesMiniCompressibleP0(Exemplaire e);
  StokesMiniCompressibleP0();
  explicit StokesMiniCompressibleP0(ManagerDeFichier* bloc);
  StokesMiniCompressibleP0(int dimension, int nbSommets, int nbParametres);
  ~StokesMiniCompressibleP0() override;

  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;

  void initialise(int dimension, int nbSommets, int nbParametres);

private:
  double pasDeTemps = 0.0;  // c
  // At the points of R2: chi / c and rho'/rho - chi p_old / c.
  std::vector<double> compressibilite, chargePression;
  std::vector<double> blocPression;  // n x n
};

void enregistreStokesMiniCompressibleP0();
