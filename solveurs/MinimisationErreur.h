#pragma once

// Error minimisation for a nodal size field v (one unknown per node, block
// size 1): the Newton step around the previous values v0 of the nodal
// equation
//   F_i(v) = v - w_i + K_i v^-(2d+1) + L_i v^-(d+1),
//   K_i = -C d u_i^(2d), L_i = C d u_i^d N, C = alpha gamma0^2 / E^2,
// divided by m_i, F'(v0) v = F'(v0) v0 - F(v0), plus the Galerkin fit of
// grad v to g, integral over the element of kappa (grad v - g) . grad N_i,
// kappa = gamma eta / c, by the one-point rule. The nodal terms are not
// multiplied by the element measure: each element adds 1/m_i of them for
// each of its nodes.
//
// Parameter fields: 0 u, 1 v0, 2 w, 5 m (first component at the nodes),
// 3 N and 9 E (at node 0, truncated toward zero), 6 alpha, 8 gamma0 (at node
// 0), 4 g (d components), 7 eta, 8 gamma, 10 c (at the centroid).
// "NbChampParametre" is required (at least 11). A zero m, v0, E or c ends
// the run naming the field when the element system is computed. A boundary-face row gets a zero system.
//
// MinimisationErreurLisse adds the relaxation toward v0 and the ratio limiter
// of the smoothed node-count element (TermesMinimisation::Limiteur) on fields
// 14 P (node 0), 15 rho (centroid), 17 tau (node 0), C' = rho tau^2, the band
// set by "LimiteLissageTemps" (1.25 by default). Those terms come before the
// base's, so the element measure multiplies them. Fields 11, 12, 13 and 16 are
// not read: they belong to a gradient-smoothing term that has no coefficient
// field in this element. At least 18 fields.

#include "solveurs/SolveurLocal.h"
#include "solveurs/TermesMinimisation.h"

#include <string>
#include <vector>

class MinimisationErreur : public SolveurLocal {
public:
  static const std::string nomType;

  explicit MinimisationErreur(Exemplaire e);
  // Hands a derived class's name on to the registry, printing nothing.
  MinimisationErreur(Exemplaire e, const std::string& nom) : SolveurLocal(e, nom) {}
  explicit MinimisationErreur(ManagerDeFichier* bloc) : SolveurLocal(bloc) {}
  MinimisationErreur() = default;
  ~MinimisationErreur() override;

  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  int calcul_b_loc_neumann() override { return 0; }
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new MinimisationErreur(b); }
  SolveurLocal* Clone() override { return new MinimisationErreur(); }

  virtual int initialise(int dimension, int nbNoeuds, int nbParametres);

protected:
  virtual int nbParametresMinimum() const { return 11; }
  // Run by calcul_a_loc and calcul_b_loc rather than set_parametres: the
  // boundary-face rows, whose value sets may hold zeros in their last slot,
  // compute neither.
  virtual void verifieDiviseurs() const;

  int n = 0;
  int d = 0;
  Simplex* simplex = nullptr;
  TabCL* conditions = nullptr;
  double mesure = 0.0;
  bool surFace = false;
  TermesMinimisation::RegleCentre centre;
  std::vector<double> u, v0, w, m, inverseM, K, L;  // at the nodes
  std::vector<double> gamma, eta, c, g;             // at the rule points, g [q * d + k]
  std::vector<double> kappa;                        // gamma eta / c at the rule points (work)
  double alpha = 0.0, gamma0 = 0.0, C = 0.0;
  int N = 0, E = 0;
};

class MinimisationErreurLisse : public MinimisationErreur {
public:
  static const std::string nomType;

  explicit MinimisationErreurLisse(Exemplaire e);
  explicit MinimisationErreurLisse(ManagerDeFichier* bloc) : MinimisationErreur(bloc) {}
  MinimisationErreurLisse() = default;

  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new MinimisationErreurLisse(b); }
  SolveurLocal* Clone() override { return new MinimisationErreurLisse(); }

  const TermesMinimisation::Limiteur& donneLimiteur() const { return limiteur; }

protected:
  int nbParametresMinimum() const override { return 18; }
  void verifieDiviseurs() const override;

  TermesMinimisation::Limiteur limiteur;
};

void enregistreMinimisationErreur();
void enregistreMinimisationErreurLisse();
