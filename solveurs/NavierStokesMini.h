#pragma once

// Time-dependent incompressible Navier-Stokes with density on the mini
// element, and its variant with a transported phase indicator.
//
// NavierStokesMini adds to StokesMini a density-weighted mass term over the
// time step and the convection, either explicit in the right-hand side
// (fixed point, the default) or linearised by Newton (key "Newton" of the
// solver block). Parameter fields by position: 0 the viscosity, 1 the body
// force (its element values are rewritten in place into the total force of
// the element), 2 the velocity iterate (P1, Newton's linearisation point),
// 3 the previous velocity (P1), 4 the density, 5 the time step (value at
// node 0; 0 gives the steady problem). At least 6 fields.
//
// NavierStokesPhase adds a third unknown, a scalar transported by the
// previous velocity with an upwind-weighted test function, and a pressure
// mass term. Further parameter fields: 6 the phase (not read, it keeps its
// place), 7 the previous phase, 8 the pressure coefficient, 9 (optional)
// an extra bubble viscosity (value at node 0). At least 9 fields.
//
// The face pressure term of both acts only where the pressure flag of a
// node's condition is 2 (a pressure given as a traction); a flag of 1 is a
// Dirichlet pressure and adds no traction.

#include "solveurs/StokesMini.h"

#include <memory>
#include <vector>

class SimplexChampDefaut;

class NavierStokesMini : public StokesMini {
public:
  static const std::string nomType;

  explicit NavierStokesMini(Exemplaire e);
  NavierStokesMini(Exemplaire e, const std::string& nom);
  NavierStokesMini();
  // Reads "Newton" when the block has it.
  explicit NavierStokesMini(ManagerDeFichier* bloc);
  NavierStokesMini(int dimension, int nbSommets, int nbParametres, int newton);
  ~NavierStokesMini() override;

  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  int calcul_b_loc_neumann() override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;

  void initialise(int dimension, int nbSommets, int nbParametres);

  int donneNewton() const { return newton; }
  double donneInverseDt() const { return inverseDt; }

protected:
  // Minimum count of parameter fields.
  virtual int nbChampsLus() const { return 6; }

  int newton = 0;
  double inverseDt = 0.0;
  std::vector<double> densites;         // rho at the points of R2
  std::vector<double> gradientVitesse;  // du_a/dx_b at [a * d + b], P0
  std::vector<double> convection;       // C_i[a] at [i * d + a]
  std::vector<double> iterePoints;      // u_k at the points of R2, [q * d + a]
  std::unique_ptr<SimplexChampDefaut> forceBulleChamp;  // B~, P1 vector
  std::vector<double> blocMasse;        // (n d) x (n d) work block
};

class NavierStokesPhase : public NavierStokesMini {
public:
  static const std::string nomType;

  explicit NavierStokesPhase(Exemplaire e);
  NavierStokesPhase();
  explicit NavierStokesPhase(ManagerDeFichier* bloc);
  NavierStokesPhase(int dimension, int nbSommets, int nbParametres, int newton);
  ~NavierStokesPhase() override;

  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;

  void initialise(int dimension, int nbSommets, int nbParametres);

  // The extra bubble viscosity mu0 handed to the Stokes part.
  void setViscositeBulle(double mu0) { viscositeSupplementaire = mu0; }
  double donneViscositeSupplementaire() const { return viscositeSupplementaire; }
  // Weighted test function of node i at point q of R2.
  double donnePoidsAmont(int i, int q) const { return W[static_cast<std::size_t>(i) * nbPointsR2 + q]; }
  int donneNbPointsSecondMembre() const { return nbPointsR2; }

protected:
  int nbChampsLus() const override { return 9; }

  std::vector<double> vitesseAncienne;  // u_old at the points of R2, [q * d + k]
  std::vector<double> phaseAncienne;    // phi_old at the points of R2
  std::vector<double> coefficientPression;
  std::vector<double> W;                // [i * nbPointsR2 + q]
  std::vector<double> blocPhase;        // n x n work block
};

void enregistreNavierStokesMini();
void enregistreNavierStokesPhase();
