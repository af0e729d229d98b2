#pragma once

// Variants of the sub-simplex mini element (StokesMiniTestBulle) whose own
// fields start after the bubble viscosity, at premierChampPropre(): 3 when
// "LaViscositeBulle" is 1, else 2.
//
// StokesMiniBrinkman adds the Darcy resistance (eta / K) u to the momentum
// equation, on the P1 velocity, on the bubble and on their coupling (Ab1),
// and an optional source s in the pressure rows: fields K, then s (read
// only when "NbChampParametre" goes past K).
//
// The tensor-load classes add a stress to the velocity load only (matrix,
// bubble load and condensation are the base's), with a plus sign:
// StokesMiniRigide adds (r eta D, grad v) from a weight r and a tensor D;
// StokesMiniRigideExtraContrainte adds (tau, grad v) to it, tau taken at the
// centroid; StokesMiniExtraContrainte adds (tau, grad v) alone, over the
// load rule. Tensors have d x d components, row-major.

#include "solveurs/StokesMiniTestBulle.h"

#include <string>
#include <vector>

class StokesMiniBrinkman : public StokesMiniTestBulle {
public:
  static const std::string nomType;

  explicit StokesMiniBrinkman(Exemplaire e);
  StokesMiniBrinkman() = default;
  explicit StokesMiniBrinkman(ManagerDeFichier* bloc) : StokesMiniTestBulle(bloc) {}
  StokesMiniBrinkman(int d, int n, int m, int g);

  // "NbChampParametre" (required), "LeDegreSecondMembre" (2),
  // "LaViscositeBulle" (0), then initialise.
  int lireParametres(int d, int n, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;

  void calcul_A11() override;
  void calcul_Ab1() override;
  void calcul_Abb() override;
  void calcul_B2() override;
  // Adds eta / K at the load-rule points and at every sub-simplex point,
  // and the source at the load-rule points.
  void calculGeometrieElement() override;

  void initialise(int d, int n, int m, int g);

protected:
  void marqueBlocs(int m) override;
  int nbChampsLus() const override { return premierChampPropre() + 1; }
  // eta / K at the first nbPoints points of `regle`; a zero, a non-finite
  // permeability or ratio ends the run.
  void evalueResistance(const nuv::IntegSimplex& regle, int nbPoints, double* sortie);

  SimplexChamp* permeabilite = nullptr;  // K
  SimplexChamp* source = nullptr;        // s, null when not given
  std::vector<double> resistanceSecondMembre;   // eta / K at the load-rule points
  std::vector<double> resistanceSousSimplexes;  // eta / K, [k * points + q]
  std::vector<double> sourcePoints;             // s at the load-rule points
  std::vector<double> permeabilitesPoints, viscositesPoints;
};

class StokesMiniRigide : public StokesMiniTestBulle {
public:
  static const std::string nomType;

  explicit StokesMiniRigide(Exemplaire e);
  StokesMiniRigide(Exemplaire e, const std::string& nom) : StokesMiniTestBulle(e, nom) {}
  StokesMiniRigide() = default;
  explicit StokesMiniRigide(ManagerDeFichier* bloc) : StokesMiniTestBulle(bloc) {}
  StokesMiniRigide(int d, int n, int m, int g);

  // "NbChampParametre" (required), "LeDegreSecondMembre" (2),
  // "LaViscositeBulle" (0), then initialise.
  int lireParametres(int d, int n, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;

  void calcul_B1() override;
  // Adds r eta D at the load-rule points.
  void calculGeometrieElement() override;

  void initialise(int d, int n, int m, int g);

protected:
  int nbChampsLus() const override { return premierChampPropre() + 2; }

  SimplexChamp* poids = nullptr;          // r
  SimplexChamp* tenseurRigide = nullptr;  // D
  std::vector<double> viscositesPoints, poidsPoints;  // eta, r at the load-rule points
  std::vector<double> chargeRigide;  // r eta D, d x d per load-rule point
};

class StokesMiniRigideExtraContrainte : public StokesMiniRigide {
public:
  static const std::string nomType;

  explicit StokesMiniRigideExtraContrainte(Exemplaire e);
  StokesMiniRigideExtraContrainte() = default;
  explicit StokesMiniRigideExtraContrainte(ManagerDeFichier* bloc) : StokesMiniRigide(bloc) {}
  StokesMiniRigideExtraContrainte(int d, int n, int m, int g);

  // As StokesMiniRigide, "LeDegreSecondMembre" defaulting to 1.
  int lireParametres(int d, int n, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;

  void calcul_B1() override;
  // Adds tau at the element-rule point, whatever the load rule: the stress
  // load is integrated with that rule.
  void calculGeometrieElement() override;

  void initialise(int d, int n, int m, int g);

protected:
  int nbChampsLus() const override { return premierChampPropre() + 3; }

  SimplexChamp* extraContrainte = nullptr;  // tau
  std::vector<double> extraContrainteCentre;  // d x d per element-rule point
};

class StokesMiniExtraContrainte : public StokesMiniTestBulle {
public:
  static const std::string nomType;

  explicit StokesMiniExtraContrainte(Exemplaire e);
  StokesMiniExtraContrainte() = default;
  explicit StokesMiniExtraContrainte(ManagerDeFichier* bloc) : StokesMiniTestBulle(bloc) {}
  StokesMiniExtraContrainte(int d, int n, int m, int g);

  // "NbChampParametre" (required), "LeDegreSecondMembre" (2),
  // "LaViscositeBulle" (0), then initialise.
  int lireParametres(int d, int n, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;

  void calcul_B1() override;
  // Adds tau at the load-rule points.
  void calculGeometrieElement() override;

  void initialise(int d, int n, int m, int g);

protected:
  int nbChampsLus() const override { return premierChampPropre() + 1; }

  SimplexChamp* extraContrainte = nullptr;  // tau
  std::vector<double> extraContraintePoints;  // d x d per load-rule point
};

void enregistreStokesMiniBrinkman();
void enregistreStokesMiniRigide();
void enregistreStokesMiniRigideExtraContrainte();
void enregistreStokesMiniExtraContrainte();
