#pragma once

// Stokes on triangles and tetrahedra with equal-order P1 velocity and P1
// pressure, made stable by the pressure block -tau (grad p, grad q) and its
// consistent load -tau (f, grad q): for a linear velocity the momentum
// residual is grad p - f, and the pressure rows weight it by tau grad q.
// tau = h^2 / (4 m), h the shortest edge, m the element mean of field 2 when
// a third parameter field is given, else of the viscosity; tau never falls
// below 1e-7 (a negative mean gives that floor too).
//
// Parameter fields, in the element loop's order: 0 the viscosity mu, 1 the
// body force f (d components), 2 the field whose mean sets tau (optional);
// the variants read fields 3 and 4 (see below).
// Element system: block size d + 1 (velocity, then pressure), n x n
// vertices; blocks vertex-major, velocity row (i, k) at i * d + k.
//
// On a boundary entry, an imposed pressure p0 at a face vertex (its
// condition constrains the pressure) acts as the traction -p0 n, n the
// outward normal, on the free velocity components of that vertex, lumped:
// the vertex's own value weights its share of the face.
//
// Variants, each adding one term to the velocity load of row (i, j):
// StokesStabTensionSurface (3: g, d components; 4: sigma)
//   |K| sum_q w_q sum_k d_k phi_i S_jk, S = (g g^T - |g|^2 I) sigma / |g|,
//   without the factor sigma / |g| where |g| <= 1e-6;
// StokesStabExtraContrainte (3: T, d x d row-major)
//   |K| sum_q w_q sum_k d_k phi_i T_jk;
// StokesStabRigide (3: chi; 4: T, d x d row-major)
//   |K| sum_q w_q chi mu sum_k d_k phi_i T_jk.

#include "maillage/IntegSimplex.h"
#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

class StokesStab : public SolveurMultiChamp {
public:
  static const std::string nomType;

  // Prototype: registers "StokesStab" and prints the name when verbose.
  explicit StokesStab(Exemplaire e);
  explicit StokesStab(ManagerDeFichier* bloc) : SolveurMultiChamp(bloc) {}
  StokesStab() = default;
  // Set up for dimension d, n vertices, that many parameter fields and the
  // load rule's degree, without reading keys.
  StokesStab(int dimension, int nbSommets, int nbParametres, int degre);
  ~StokesStab() override;

  // "NbChampParametre" (required, at least nbChampsMinimum()) and
  // "LeDegreSecondMembre" (2), then initialise.
  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  int calcul_b_loc_neumann() override;
  const std::string& donneNom() const override { return nomType; }
  void initialise_a_b_loc() override;
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new StokesStab(b); }
  SolveurLocal* Clone() override { return new StokesStab(); }

  virtual void calcul_A11();
  virtual void calcul_A12();
  virtual void calcul_A22();
  virtual void calcul_B1();
  virtual void calcul_B2();
  // Geometry, parameter values and tau of the element set_parametres keeps.
  virtual void calcul_donnees_element();
  // The load rule R_B of that degree and the basis values at its points.
  virtual void set_degre_second_membre(int degre);
  // Sizes the system, builds the rules and reference tables.
  virtual void initialise(int dimension, int nbSommets, int nbParametres, int degre);

  // What the element tests read.
  double donneTau() const { return tau; }
  double donneMesure() const { return mesure; }
  int donneDegreSecondMembre() const { return regleB ? regleB->donneDegre() : 0; }

protected:
  StokesStab(Exemplaire e, const std::string& nom) : SolveurMultiChamp(e, nom) {}
  // Parameter fields that the class reads.
  virtual int nbChampsMinimum() const { return 2; }
  // Keeps the fields beyond the first three (the variants).
  virtual void gardeChamps(SimplexChamp** valeurs) { (void)valeurs; }
  // d_k phi_i, constant on the element.
  double gradient(int i, int k) const { return grad[static_cast<std::size_t>(i) * d + k]; }
  // Adds |K| sum_q w_q poids_q sum_k d_k phi_i T_jk(y_q) to B1 row (i, j), T
  // given row-major at the points of R_B (d x d per point), poids null for 1.
  void ajouteDivergenceTenseur(const double* T, const double* poids);

  int d = 0;
  int n = 0;
  int nbParametres = 0;
  std::unique_ptr<nuv::IntegSimplex> regleA, regleB, regleF;
  std::vector<double> phiA, phiB, phiF;  // [i * points + q]
  std::vector<double> gradRef;           // [(i * d + k) * points of R_A + m]
  // Current element.
  Simplex* element = nullptr;
  TabCL* conditions = nullptr;
  SimplexChamp* viscosite = nullptr;
  SimplexChamp* force = nullptr;
  SimplexChamp* champTau = nullptr;  // field 2, or null
  double mesure = 0.0;
  double tau = 0.0;
  std::vector<double> grad;   // real gradients, layout of gradRef (one point)
  std::vector<double> muA;    // mu at the points of R_A
  std::vector<double> cA;     // field 2 at the points of R_A
  std::vector<double> fB;     // f at the points of R_B: [q * d + k]
  std::vector<double> A11, A12, A22, B1, B2;
};

class StokesStabTensionSurface : public StokesStab {
public:
  static const std::string nomType;
  explicit StokesStabTensionSurface(Exemplaire e);
  explicit StokesStabTensionSurface(ManagerDeFichier* bloc) : StokesStab(bloc) {}
  StokesStabTensionSurface() = default;
  StokesStabTensionSurface(int dimension, int nbSommets, int nbParametres, int degre);

  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new StokesStabTensionSurface(b); }
  SolveurLocal* Clone() override { return new StokesStabTensionSurface(); }
  void calcul_B1() override;
  void calcul_donnees_element() override;

protected:
  int nbChampsMinimum() const override { return 5; }
  void gardeChamps(SimplexChamp** valeurs) override;

  SimplexChamp* direction = nullptr;
  SimplexChamp* coefficient = nullptr;
  std::vector<double> S;  // the stress at the points of R_B, d x d per point
};

class StokesStabExtraContrainte : public StokesStab {
public:
  static const std::string nomType;
  explicit StokesStabExtraContrainte(Exemplaire e);
  explicit StokesStabExtraContrainte(ManagerDeFichier* bloc) : StokesStab(bloc) {}
  StokesStabExtraContrainte() = default;
  StokesStabExtraContrainte(int dimension, int nbSommets, int nbParametres, int degre);

  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new StokesStabExtraContrainte(b); }
  SolveurLocal* Clone() override { return new StokesStabExtraContrainte(); }
  void calcul_B1() override;
  void calcul_donnees_element() override;

protected:
  int nbChampsMinimum() const override { return 4; }
  void gardeChamps(SimplexChamp** valeurs) override;

  SimplexChamp* contrainte = nullptr;
  std::vector<double> T;  // at the points of R_B, d x d per point
};

class StokesStabRigide : public StokesStab {
public:
  static const std::string nomType;
  explicit StokesStabRigide(Exemplaire e);
  explicit StokesStabRigide(ManagerDeFichier* bloc) : StokesStab(bloc) {}
  StokesStabRigide() = default;
  StokesStabRigide(int dimension, int nbSommets, int nbParametres, int degre);

  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new StokesStabRigide(b); }
  SolveurLocal* Clone() override { return new StokesStabRigide(); }
  void calcul_B1() override;
  void calcul_donnees_element() override;

protected:
  int nbChampsMinimum() const override { return 5; }
  void gardeChamps(SimplexChamp** valeurs) override;

  SimplexChamp* poids = nullptr;
  SimplexChamp* contrainte = nullptr;
  std::vector<double> poidsB;  // chi mu at the points of R_B
  std::vector<double> T;       // at the points of R_B, d x d per point
};

void enregistreStokesStab();
void enregistreStokesStabTensionSurface();
void enregistreStokesStabExtraContrainte();
void enregistreStokesStabRigide();
