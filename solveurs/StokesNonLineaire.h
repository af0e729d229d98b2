#pragma once

// Mini-element Stokes with a viscosity that depends on the strain rate:
// StokesNonLineaire adds the Newton terms of that dependence to StokesMini's
// element system, SolveurPlastique the same with its fields one place
// further. The key "PointFixe" of the solver block switches the terms off,
// which leaves a fixed-point iteration on the viscosity.
//
// Parameter fields by position (StokesNonLineaire / SolveurPlastique):
// 0 the viscosity, 1 the body force, 2 the velocity iterate (its strain rate
// is formed), then a the equivalent strain rate and b the derivative of the
// viscosity with respect to a, both taken at node 0: at 3 and 4, or at 4 and
// 5 (field 3 is then present but unused). At least 5 or 6 fields.
//
// With g_i[j] = sum_k dN_i/dx_k eps_jk (the iterate's strain rate), K = 2 a b
// and s = 1/a: the velocity rows receive K |K| g and the velocity block
// K |K| s^2 g g^T. Both vanish with a = 0 or "PointFixe".

#include "solveurs/StokesMini.h"

#include <vector>

// The plastic law of a SolveurPlastique: kept for the callers, read by no
// element term.
class LoiPlastique;

class StokesNonLineaire : public StokesMini {
public:
  static const std::string nomType;

  explicit StokesNonLineaire(Exemplaire e);
  StokesNonLineaire(Exemplaire e, const std::string& nom);
  StokesNonLineaire();
  // Reads "PointFixe" when the block has it.
  explicit StokesNonLineaire(ManagerDeFichier* bloc);
  StokesNonLineaire(int dimension, int nbSommets, int nbParametres);
  ~StokesNonLineaire() override;

  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;

  void initialise(int dimension, int nbSommets, int nbParametres);

  void setPointFixe(int p) { pointFixe = p; }
  int donnePointFixe() const { return pointFixe; }
  double donneCoefficientNewton() const { return coefficientNewton; }
  // g_i[j], j from 0 to d (the pressure entry is 0).
  const double* donneVecteurNewton() const { return vecteurNewton.data(); }

protected:
  // Positions of a and b in the parameter list.
  virtual int positionTaux() const { return 3; }
  int nbChampsLus() const { return positionTaux() + 2; }

  int pointFixe = 0;
  double coefficientNewton = 0.0;  // K
  double echelle = 0.0;            // s = 1/a, 0 when a = 0
  std::vector<double> vecteurNewton;  // g, n x (d + 1)
  std::vector<double> blocNewton;     // (n d) x (n d)
};

class SolveurPlastique : public StokesNonLineaire {
public:
  static const std::string nomType;

  explicit SolveurPlastique(Exemplaire e);
  SolveurPlastique();
  explicit SolveurPlastique(ManagerDeFichier* bloc);
  SolveurPlastique(int dimension, int nbSommets, int nbParametres);
  ~SolveurPlastique() override;

  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;

  virtual void setLoi(LoiPlastique* l) { loi = l; }
  LoiPlastique* donneLoi() const { return loi; }

protected:
  int positionTaux() const override { return 4; }

  LoiPlastique* loi = nullptr;  // borrowed
};

void enregistreStokesNonLineaire();
void enregistreSolveurPlastique();
