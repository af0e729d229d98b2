#pragma once

// Node-count minimisation for a nodal size field v (one unknown per node,
// block size 1): a diagonal element system, node by node the Newton step
// around the previous values v0 of
//   F_i(v) = lambda (v - w_i) + K_i v^-(d+1),  K_i = -d u_i^d sigma^2 / N,
// divided by m_i. No term is multiplied by the element measure: each element
// adds 1/m_i of the nodal terms for each of its nodes.
//
// Parameter fields: 0 u, 1 v0, 2 w, 3 m (first component at the nodes),
// 4 lambda, 5 sigma, 6 N (at node 0, N truncated toward zero).
// "NbChampParametre" is required (at least 7). A zero m, v0 or N ends the
// run naming the field when the element system is computed. A boundary-face row gets a zero system.
//
// MinimisationNbNoeudsLisse adds, before the base's terms: the relaxation
// toward v0 and the ratio limiter (TermesMinimisation::Limiteur: 10 P at node
// 0, 11 rho at the centroid, 13 tau at node 0, C' = rho tau^2, the band set by
// "LimiteLissageTemps", 1.25 by default), not multiplied by the measure; and,
// on an element where some node has |G_i| >= |H_i|, the Galerkin fit of
// grad v to G (field 8, d components), integral of kappa' (grad v - t) .
// grad N_i, kappa' = sigma beta / theta (5 sigma, 9 beta, 12 theta at the
// centroid), where t is G except on nodes whose |G_i| exceeds |H_i|: there
// each component of G larger than H's (field 7) in magnitude becomes +-H's.
// At least 14 fields; a zero theta ends the run.

#include "solveurs/SolveurLocal.h"
#include "solveurs/TermesMinimisation.h"

#include <string>
#include <vector>

class MinimisationNbNoeuds : public SolveurLocal {
public:
  static const std::string nomType;

  explicit MinimisationNbNoeuds(Exemplaire e);
  // Hands a derived class's name on to the registry, printing nothing.
  MinimisationNbNoeuds(Exemplaire e, const std::string& nom) : SolveurLocal(e, nom) {}
  explicit MinimisationNbNoeuds(ManagerDeFichier* bloc) : SolveurLocal(bloc) {}
  MinimisationNbNoeuds() = default;
  ~MinimisationNbNoeuds() override;

  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  int calcul_b_loc_neumann() override { return 0; }
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new MinimisationNbNoeuds(b); }
  SolveurLocal* Clone() override { return new MinimisationNbNoeuds(); }

  virtual int initialise(int dimension, int nbNoeuds, int nbParametres);

protected:
  virtual int nbParametresMinimum() const { return 7; }
  // Run by calcul_a_loc and calcul_b_loc rather than set_parametres: the
  // boundary-face rows, whose value sets may hold zeros in their last slot,
  // compute neither.
  virtual void verifieDiviseurs() const;

  int n = 0;
  int d = 0;
  Simplex* simplex = nullptr;
  TabCL* conditions = nullptr;
  bool surFace = false;
  std::vector<double> u, v0, w, K, m, inverseM;  // at the nodes
  double lambda = 0.0, sigma = 0.0;
  int N = 0;
};

class MinimisationNbNoeudsLisse : public MinimisationNbNoeuds {
public:
  static const std::string nomType;

  explicit MinimisationNbNoeudsLisse(Exemplaire e);
  explicit MinimisationNbNoeudsLisse(ManagerDeFichier* bloc) : MinimisationNbNoeuds(bloc) {}
  MinimisationNbNoeudsLisse() = default;
  ~MinimisationNbNoeudsLisse() override;

  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int initialise(int dimension, int nbNoeuds, int nbParametres) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new MinimisationNbNoeudsLisse(b); }
  SolveurLocal* Clone() override { return new MinimisationNbNoeudsLisse(); }

  const TermesMinimisation::Limiteur& donneLimiteur() const { return limiteur; }
  bool lissageActif() const { return actif; }

protected:
  int nbParametresMinimum() const override { return 14; }
  void verifieDiviseurs() const override;

  double mesure = 0.0;
  TermesMinimisation::RegleCentre centre;
  std::vector<double> H, G;          // at the rule points, [q * d + k]
  std::vector<double> normeH, normeG;  // at the nodes
  std::vector<double> kappa;         // sigma beta / theta at the rule points
  std::vector<double> beta, theta, sigmaQ;  // fields 9, 12 and 5 at the rule points (work)
  TermesMinimisation::Limiteur limiteur;
  bool actif = false;  // the smoothing term acts on this element
  bool thetaNul = false;
};

void enregistreMinimisationNbNoeuds();
void enregistreMinimisationNbNoeudsLisse();
