#pragma once

// Particle contact by Uzawa iterations. The own nodes of the model's mesh
// part are particles (particle i is node entity i + 1 of the nodal fields);
// every couple i < j is a pair k, numbered i ascending then j ascending. Over
// one time step dt the gap of a pair is linearised,
//   g_k = delta_k + dt e_k . (v_j - v_i),
// and Lagrange multipliers split in two parts L+ and L- act on the momenta:
//   W = M V0 + B^T L+ + B'^T L-,   (B V)_k = e_k . (v_j - v_i),   B' = -B,
//   V = M^-1 W (each particle's momentum over its own mass),
//   L+ <- L+ - rho g,   L- <- L- + rho g,
// and for a contact pair (gamma_k >= 0) L+ is kept non-negative and L- at 0,
// so that g_k >= 0; a bonded pair (gamma_k < 0) keeps both parts free and
// ends at g_k = 0. The iterations stop when the velocity change falls to the
// precision or at the iteration count.
//
// Each process solves its own particles alone with sequential PETSc objects:
// pairs held by different processes are not coupled. The pair data are dense
// (N or d N components per particle, of which partners j > i are read).
//
// Keys (all optional): "Data.Rho" (1), "Data.LambdaInit" (0.01),
// "Data.Precision" (1e-9), "Data.NbIteration" (10000), and the field names
// "Data.NomPasDeTemps" ... "Data.NomNbreIteration" (see the .cpp). Written:
// velocities, multipliers (over dt), the final error and the iteration count.

#include "modeles/ModeleDeChamps.h"

#include <string>

class ModeleContactUzawa : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleContactUzawa";

  explicit ModeleContactUzawa(Exemplaire e);
  explicit ModeleContactUzawa(ManagerDeFichier* bloc) : ModeleDeChamps(bloc) {}
  ModeleContactUzawa() = default;
  ~ModeleContactUzawa() override;

  const char* getType() const override { return nomType; }
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleContactUzawa(b); }
  Modele* Clone() const override { return new ModeleContactUzawa(); }

private:
  double rho = 1.0;
  double lambdaInit = 0.01;
  double precision = 1e-9;
  int nbIterationsMax = 10000;
  std::string nomPasDeTemps = "PasDeTemps";
  std::string nomDiagonale = "Diagonale";
  std::string nomDistance = "DistanceIJ";
  std::string nomGamma = "GammaIJ";
  std::string nomE = "Eij";
  std::string nomVitesse = "VitesseParticules";
  std::string nomLambda = "LambdaIJ";
  std::string nomErreur = "Erreur";
  std::string nomNbreIteration = "NbreIteration";
};

void enregistreModeleContactUzawa();
