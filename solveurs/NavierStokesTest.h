#pragma once

// Navier-Stokes on the mini element of StokesMiniTest: the same P1 velocity,
// condensed bubble, P1 pressure, viscous and pressure blocks and face term,
// plus a density-weighted time derivative, the convection and, depending on
// the class, a tensor or extra-stress term and a compressibility term in the
// pressure equation.
//
// Convection: explicit ("Newton" 0), (u0.grad)u0 of the previous step moved
// to the right-hand side, or linearised around the current iterate u*
// ("Newton" non-zero): the velocity block carries rho[(u*.grad)u +
// (u.grad)u*] and the right-hand side rho (u*.grad)u*, so that the element
// system is the Newton step written for the new state (its matrix is the
// Jacobian of A(u)u - b(u)).
//
// The force is rewritten node by node into the load rho f + rho iota u0
// (+ or - rho (w.grad)w), kept in a value set of the solver's own (the
// element loop's force values are left as they were); the bubble load Fb is
// rho f, minus rho (u0.grad)u0 in the explicit form. iota is 1/dt, 0 when
// dt is 0 (a steady problem).
//
// Parameter fields (b = 1, or 2 for NavierStokesTestCompressible with
// "LaViscositeBulle" 1, field 2 then being the bubble viscosity):
//   0 viscosity, 1 force (d components, 1 or n nodes), b + 1 iterate u*,
//   b + 2 previous velocity u0, b + 3 density (P1, or P0), b + 4 time step
//   (its value at node 0), then the fields of each class.

#include "solveurs/StokesMiniTest.h"

#include <memory>
#include <string>
#include <vector>

class SimplexChampDefaut;

// The terms the Navier-Stokes classes share; not registered.
class NavierStokesTestBase : public StokesMiniTest {
public:
  NavierStokesTestBase(Exemplaire e, const std::string& nom) : StokesMiniTest(e, nom) {}
  NavierStokesTestBase() = default;
  // Reads "Newton" (default `newtonParDefaut`).
  NavierStokesTestBase(ManagerDeFichier* bloc, int newtonParDefaut);
  ~NavierStokesTestBase() override;

  // "NbChampParametre" (required; fewer than the class reads ends the run),
  // "LaViscositeBulle" where the class reads it, then the set-up.
  int lireParametres(int d, int n, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;

  // Viscous block, mass, and the Newton terms when asked for.
  void calcul_A11() override;
  // Bubble block and bubble mass.
  void calcul_Abb() override;
  // From Fb.
  void calcul_Bb() override;
  // Adds the density, the iterate, the convection and the rewritten loads.
  void calculGeometrieElement() override;

  // A11[(i,k),(j,k)] += |K| iota integral of rho N_i N_j.
  void ajouteMasseA11();
  // Abb[k][k] += |K| iota (mean vertex density).
  void ajouteMasseAbb();
  // rho (u*.grad)u + rho (u.grad)u* on A11.
  void ajouteNewtonA11();

  // The set-up shared by the constructors and lireParametres: checks the
  // field count, builds StokesMiniTest's rules and blocks (load rule of
  // degree 2), the symmetric mark and default method from "Newton", and the
  // work sets.
  void initialise(int d, int n, int m);

  int donneNewton() const { return newton; }
  double donneInverseDuPas() const { return inversePas; }

protected:
  // b: the iterate is field b + 1.
  virtual int decalage() const { return 1; }
  // The time-step field; -1 for a steady element (iota = 0).
  virtual int positionPas() const { return decalage() + 4; }
  // Whether "LaViscositeBulle" is read (otherwise the bubble viscosity is
  // the viscosity).
  virtual bool litViscositeBulle() const { return false; }
  // The message of a force and an iterate of different node counts.
  virtual const std::string& nomMessage() const { return donneNom(); }

  // A tensor field (d x d, row-major) at the element-rule points, into
  // tenseurElement, point by point.
  void evalueTenseurElement(const SimplexChamp& c);
  // B1[(i, j)] += signe |K| sum_k integral of dN_i/dx_k T_jk (tenseurElement).
  void ajouteExtraContrainteB1(double signe);
  // A22[i][j] = -|K| iota integral of chi N_i N_j.
  void ajouteCompressibiliteA22();
  // B2[i] = -|K| iota integral of N_i chi p0, + signeSource |K| integral of N_i s.
  void ajouteCompressibiliteB2(double signeSource);

  int newton = 0;
  double inversePas = 0.0;  // iota
  SimplexChamp* forceDonnee = nullptr;
  SimplexChamp* iteree = nullptr;             // u*
  SimplexChamp* vitessePrecedente = nullptr;  // u0
  SimplexChamp* densite = nullptr;
  // The compressible classes' fields (null otherwise).
  SimplexChamp* pressionPrecedente = nullptr;  // p0
  SimplexChamp* compressibilite = nullptr;     // chi
  SimplexChamp* sourcePression = nullptr;      // s

  std::vector<double> densitesB;  // rho at the load-rule points
  std::vector<double> itereeB;    // u* at the load-rule points, d per point
  std::vector<double> convectante;  // w at the vertices, d per vertex
  std::vector<double> gradientW;    // G_lk = dw_l/dx_k at l * d + k
  std::vector<double> convection;   // C_i = G w_i, d per vertex
  std::vector<double> scalaire1, scalaire2;  // scalars at the load-rule points
  std::vector<double> tenseurElement;  // d x d per element-rule point
  // The rewritten force (P1 on the vertices, or P0 for a one-node force)
  // and the bubble load Fb.
  std::unique_ptr<SimplexChampDefaut> forceP1, forceP0, chargeBulle;
};

class NavierStokesTest : public NavierStokesTestBase {
public:
  static const std::string nomType;

  explicit NavierStokesTest(Exemplaire e);
  NavierStokesTest(Exemplaire e, const std::string& nom) : NavierStokesTestBase(e, nom) {}
  NavierStokesTest() = default;
  explicit NavierStokesTest(ManagerDeFichier* bloc, int newtonParDefaut = 0)
      : NavierStokesTestBase(bloc, newtonParDefaut)
  {
  }
  NavierStokesTest(int d, int n, int m, int newton);

  // The base's, then the tensor (field 6) when exactly seven fields come.
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;
  // The base's, plus |K| integral of N_i N_j T_kl with the tensor.
  void calcul_A11() override;
  void calculGeometrieElement() override;

  // A11[(i,k),(j,l)] += |K| integral of N_i N_j T_kl (neither rho nor iota).
  void ajouteTenseurA11();

protected:
  int nbChampsLus() const override { return 6; }
  // NavierStokesMiniCompressible keeps this class's message.
  const std::string& nomMessage() const override { return nomType; }

  SimplexChamp* tenseur = nullptr;  // set when exactly seven fields come
  std::vector<double> tenseurB;     // T at the load-rule points, d x d each
};

// Adds (chi iota (p - p0), q) and the source to the pressure rows:
// (q, div u) + (chi iota (p - p0), q) = (s, q). Fields 6 p0, 7 chi, 8 s;
// "Newton" defaults to 1; never a tensor term.
class NavierStokesMiniCompressible : public NavierStokesTest {
public:
  static const std::string nomType;

  explicit NavierStokesMiniCompressible(Exemplaire e);
  NavierStokesMiniCompressible() = default;
  explicit NavierStokesMiniCompressible(ManagerDeFichier* bloc) : NavierStokesTest(bloc, 1) {}
  NavierStokesMiniCompressible(int d, int n, int m);

  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;
  void calcul_A22() override;
  void calcul_B2() override;

protected:
  int nbChampsLus() const override { return 9; }
};

// Compressible flow: the base's terms, -(2/3) eta (div u)(div v) on A11,
// the compressibility with the source on the other side,
// (q, div u) + (chi iota (p - p0), q) = -(s, q), and the extra stress on the
// right-hand side, -(T, grad v). Fields after the time step: b + 5 p0,
// b + 6 chi, b + 7 s, b + 8 T (d x d).
class NavierStokesTestCompressible : public NavierStokesTestBase {
public:
  static const std::string nomType;

  explicit NavierStokesTestCompressible(Exemplaire e);
  NavierStokesTestCompressible() = default;
  explicit NavierStokesTestCompressible(ManagerDeFichier* bloc) : NavierStokesTestBase(bloc, 0) {}
  // "LaViscositeBulle" 0.
  NavierStokesTestCompressible(int d, int n, int m, int newton);

  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;
  void calcul_A11() override;
  void calcul_A22() override;
  void calcul_B1() override;
  void calcul_B2() override;
  void calculGeometrieElement() override;

protected:
  int decalage() const override { return viscositeBulleChamp == 1 ? 2 : 1; }
  bool litViscositeBulle() const override { return true; }
  int nbChampsLus() const override { return decalage() + 9; }

  SimplexChamp* extraContrainte = nullptr;
};

// The Navier-Stokes terms of NavierStokesTest with, when exactly seven fields
// come, field 6 as an extra stress on the right-hand side, +(T, grad v)
// (no tensor term on A11).
class NavierStokesExtraContrainte : public NavierStokesTestBase {
public:
  static const std::string nomType;

  explicit NavierStokesExtraContrainte(Exemplaire e);
  NavierStokesExtraContrainte() = default;
  explicit NavierStokesExtraContrainte(ManagerDeFichier* bloc) : NavierStokesTestBase(bloc, 0) {}
  NavierStokesExtraContrainte(int d, int n, int m, int newton);

  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;
  void calcul_B1() override;
  void calculGeometrieElement() override;

protected:
  int nbChampsLus() const override { return 6; }

  SimplexChamp* extraContrainte = nullptr;  // set when exactly seven fields come
};

void enregistreNavierStokesTest();
void enregistreNavierStokesMiniCompressible();
void enregistreNavierStokesTestCompressible();
void enregistreNavierStokesExtraContrainte();
