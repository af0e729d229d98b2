#pragma once

// The mini element of StokesMiniTest with every space derivative along axis
// k multiplied by s_k, the k-th diagonal entry of a tensor field (field 2,
// d x d components, read at the element's first node); the bubble viscosity
// is the viscosity. With all s_k = 1 the element system is StokesMiniTest's
// with "LaViscositeBulle" 0; with s_k = c every derivative block scales by
// c^2.
//
// NavierStokesEST puts the steady convection of NavierStokesTest (explicit
// or Newton, density, the optional tensor of a seventh field) on this
// element: fields 0 viscosity, 1 force, 2 the scaling tensor, 3 the iterate
// u*, 4 the convecting velocity u0, 5 the density, 6 the optional tensor.
// The convection terms use the unscaled gradients. Its symmetric mark is 1
// whatever "Newton".
//
// The face term is the imposed pressure of StokesMiniTestBulle, with no
// local basis. The pressure load is not used (no B2).

#include "solveurs/NavierStokesTest.h"
#include "solveurs/StokesMiniTest.h"

#include <string>

// The scaled blocks on top of a StokesMiniTest element (StokesMiniTest
// itself, or NavierStokesTest for the convection).
template <class Base>
class ElementEchelle : public Base {
public:
  using Base::Base;

  // The base's, then keeps the scaling tensor (field 2).
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  // The base's preparation, then s_k from the tensor's first node.
  void calculGeometrieElement() override;
  int calcul_b_loc_neumann() override;
  // -s_k^2 |K| / n dN_i/dx_k on velocity row (i, k).
  void calcul_A12() override;
  // s_j^2 times StokesMiniTest's, bubble row j.
  void calcul_Ab2() override;
  // cb |K| n sum_i (delta_jl sum_r s_r^2 (dN_i/dx_r)^2 + s_j s_l dN_i/dx_j dN_i/dx_l).
  void calcul_Abb() override;

  double donneEchelle(int k) const { return echelles[k]; }

protected:
  // A11, B1 and Bb: the pressure load is not used.
  void marqueBlocs(int m) override;
  // A11 = |K| eta (s_k s_l dN_i/dx_l dN_j/dx_k + delta_kl s_k sum_r s_r
  // dN_i/dx_r dN_j/dx_r): s_k s_r in the diagonal term, not s_r^2.
  void calculVisqueuxEchelle();

  SimplexChamp* tenseurEchelles = nullptr;
  double echelles[3] = {1.0, 1.0, 1.0};
};

class StokesMiniEST : public ElementEchelle<StokesMiniTest> {
public:
  static const std::string nomType;

  explicit StokesMiniEST(Exemplaire e);
  StokesMiniEST() = default;
  explicit StokesMiniEST(ManagerDeFichier* bloc) : ElementEchelle<StokesMiniTest>(bloc) {}
  // d, n nodes, m parameter fields (3 at least), "LeDegreSecondMembre" g.
  StokesMiniEST(int d, int n, int m, int g);

  // "NbChampParametre" (required, 3 at least), "LeDegreSecondMembre" (1: a
  // load rule of degree 2), then initialise.
  int lireParametres(int d, int n, ManagerDeFichier* bloc) override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;
  void calcul_A11() override;

  void initialise(int d, int n, int m, int g);

protected:
  int nbChampsLus() const override { return 3; }
};

class NavierStokesEST : public ElementEchelle<NavierStokesTest> {
public:
  static const std::string nomType;

  explicit NavierStokesEST(Exemplaire e);
  NavierStokesEST() = default;
  // Reads "Newton" (0).
  explicit NavierStokesEST(ManagerDeFichier* bloc) : ElementEchelle<NavierStokesTest>(bloc, 0) {}
  NavierStokesEST(int d, int n, int m, int newton);

  // "NbChampParametre" (required, 6 at least), then the set-up.
  int lireParametres(int d, int n, ManagerDeFichier* bloc) override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;
  // The scaled viscous block, the Newton terms, the tensor.
  void calcul_A11() override;

  void initialise(int d, int n, int m);

protected:
  // The iterate is field 3, and no time step.
  int decalage() const override { return 2; }
  int positionPas() const override { return -1; }
  const std::string& nomMessage() const override { return nomType; }
};

void enregistreStokesMiniEST();
void enregistreNavierStokesEST();
