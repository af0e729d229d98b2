#pragma once

// Transient P1 diffusion rho c dT/dt - div(k grad T) = f on the LaplacienP1
// element (its stiffness K and source term F), the new T the unknown.
//
// DiffusionP1, a theta scheme from the previous value T0:
//   (M + theta K) T = (M - (1 - theta) K) T0 + F,
// M the mass of the one-point rule divided by dt (every entry
// |K| rho c / ((d + 1)^2 dt)); no mass term when dt = 0. Parameter fields:
// 0 T0 (node values), 1 k, 2 f, 3 dt, 4 rho, 5 c, 6 theta, 7 the lumping
// switch (8 fields).
//
// DiffusionP1_F3, the three-level backward scheme from T^n and T^(n-1):
//   K T + M [1.5 (T - T^n) / dt - 0.5 (T^n - T^(n-1)) / dt'] = F,
// M not divided by a step; with dt' = dt it is the second-order backward
// difference. Parameter fields: 0 T^n, 1 k, 2 f, 3 dt, 4 rho, 5 c, 6 not
// used, 7 the lumping switch, 8 T^(n-1), 9 dt' (10 fields). A zero dt' with
// a non-zero dt has no finite right-hand side and is refused.
//
// Fields read at a point take their value at the centroid (the one-point
// stiffness rule); T0, T^n and T^(n-1) their node values (a P0 field its
// element value at every node). The mass is lumped (row sums on the
// diagonal) when the switch is exactly 1.0 and the step is at most the
// element's critical one, h >= 2 sqrt(dt k / (rho c)), h the mean of the
// largest and smallest sides of the element's bounding box (measured only
// when the switch is 1.0 or h is asked for).
//
// The stiffness is computed once per element by set_parametres: the
// right-hand side of an assembly that computes no matrix uses the element's
// own (1 - theta) K. For a right-hand side alone (setSecondMembreSeul) with
// theta exactly 1, kept by the loop and read by an earlier element, K does
// not enter b: set_parametres then computes neither K nor the gradients it
// is made of; handed the measure and the mass the assembly kept of the
// element (setEtatSecondMembre), it reads no vertex either, and h is not
// known.

#include "solveurs/LaplacienP1.h"

#include <string>
#include <vector>

class DiffusionP1 : public LaplacienP1 {
public:
  static const std::string nomType;

  explicit DiffusionP1(Exemplaire e);
  explicit DiffusionP1(ManagerDeFichier* bloc) : LaplacienP1(bloc) {}
  DiffusionP1() = default;
  DiffusionP1(int dimension, int nbNoeuds, int nbParametres);

  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new DiffusionP1(b); }
  SolveurLocal* Clone() override { return new DiffusionP1(); }
  int initialise(int dimension, int nbNoeuds, int nbParametres) override;
  // k, dt, rho, c, theta and the switch (T0 and f reach the right-hand side
  // only); a derived class says nothing unless it says it again.
  bool champsLusParMatrice(std::vector<int>& positions) const override;
  // Its b_loc reads no a_loc; a derived class says nothing unless it says
  // it again.
  bool calculeSecondMembreSeul() const override;
  // The measure and the one value of a mass matrix whose entries are all
  // equal (none otherwise, and none from a derived class): with theta 1
  // they are all its right-hand side alone takes from the geometry, k, dt,
  // rho, c and the switch.
  int tailleEtatSecondMembre() const override;
  void donneEtatSecondMembre(double* etat) const override;
  bool litSommets() const override { return !etatGarde(luFixes); }

  // Row sums of the mass matrix to its diagonal.
  virtual void condenseMasse();
  // The element's mass matrix, lumped when the switch and the criterion say so.
  virtual void calculMasse();
  // 1 when h >= 2 sqrt(dt alpha) (the step at most the critical step
  // h^2 / (4 alpha)), else 0 (also for a value that is not a number).
  virtual int critereCondensation();
  // The element's step and its critical step h^2 / (4 alpha).
  virtual int pasDeTempsCritique(double* pas, double* critique);

  // Of the current element (h while the element last handed to
  // set_parametres lives).
  const std::vector<double>& donneMasse() const { return masse; }
  double donneTailleElement() const { return tailleElement(); }
  double donneDiffusivite() const { return alpha; }

protected:
  int nbParametresMinimum() const override { return 8; }

  std::vector<double> capacite;   // c(x_q), Q values
  std::vector<double> densite;    // rho(x_q), Q values
  std::vector<double> masse;      // M, n x n
  std::vector<double> raideur;    // K, n x n
  std::vector<double> precedent;  // T0 at the nodes
  double dt = 0.0;
  double theta = 1.0;
  double alpha = 0.0;
  double bascule = 0.0;
  bool baseUniforme = false;      // one stiffness point, every phi_i equal there
  bool masseUniforme = false;     // every entry of M is the same value

private:
  // The kept measure and mass that the next set_parametres takes (with the
  // loop's sets read already: dejaLus), or null.
  const double* etatGarde(bool dejaLus) const
  {
    return secondMembreSansRaideur(dejaLus) && etatSecondMembre && tailleEtatRecu == 2 ? etatSecondMembre : nullptr;
  }
  // A right-hand side alone with theta exactly 1, kept by the loop and read
  // already: K does not enter it (mesureSeule, this element's K not
  // computed).
  bool secondMembreSansRaideur(bool dejaLus) const { return secondMembreSeul && !aLire(6, dejaLus) && theta == 1.0; }
  // h of the element last handed to set_parametres, from its bounding box
  // the first time it is asked for that element.
  double tailleElement() const;
  const Simplex* elementTaille = nullptr;
  mutable double h = 0.0;
  mutable bool hConnu = false;
};

class DiffusionP1_F3 : public LaplacienP1 {
public:
  static const std::string nomType;

  explicit DiffusionP1_F3(Exemplaire e);
  explicit DiffusionP1_F3(ManagerDeFichier* bloc) : LaplacienP1(bloc) {}
  DiffusionP1_F3() = default;
  DiffusionP1_F3(int dimension, int nbNoeuds, int nbParametres);

  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new DiffusionP1_F3(b); }
  SolveurLocal* Clone() override { return new DiffusionP1_F3(); }
  int initialise(int dimension, int nbNoeuds, int nbParametres) override;

  virtual void condenseMasse();
  // The mass matrix, not divided by a step; lumped as in DiffusionP1.
  virtual void calculMasse();
  virtual int critereCondensation();
  virtual int pasDeTempsCritique(double* pas, double* critique);

  const std::vector<double>& donneMasse() const { return masse; }

protected:
  int nbParametresMinimum() const override { return 10; }

  std::vector<double> capacite;
  std::vector<double> densite;
  std::vector<double> masse;
  std::vector<double> avant;      // T^(n-1) at the nodes
  std::vector<double> dernier;    // T^n at the nodes
  double dt = 0.0;
  double dtPrecedent = 0.0;
  double position6 = 0.0;
  double alpha = 0.0;
  double bascule = 0.0;

private:
  double tailleElement() const;
  const Simplex* elementTaille = nullptr;
  mutable double h = 0.0;
  mutable bool hConnu = false;
};

void enregistreDiffusionP1();
void enregistreDiffusionP1_F3();
