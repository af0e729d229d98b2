#pragma once

// Pointwise items of turbulence models: the terms of a k-epsilon model with
// wall laws, an effective viscosity from k and epsilon, and the terms of the
// Spalart-Allmaras model. Input i and output i are the views of the
// driver's i-th parameter and solution fields at the current entry, read
// and written through their first value unless said otherwise.

#include "modeles/particulaire/ItemSolveur.h"

namespace nuv {

// k-epsilon terms (kappa 0.41, C_mu 0.09, C1 1.44, C2 1.92, sigma_eps 1.3).
// Inputs: 0 velocity (every value: U its norm), 1 k, 2 eps, 3 mu, 4 the
// strain invariant G, 5 a value copied to output 8, 6 rho, 7 the wall
// distance y, 8 the low-Reynolds wall distance (absolute value), 9 the wall
// shear stress (variant "Smith"). Outputs: 0 and 1 the wall values of k and
// eps, 2 and 3 the productions, 4 and 5 the sink coefficients, 6 and 7 the
// diffusion coefficients, 8 the copy, 9 the wall traction, 10 the friction
// coefficient, 11 f_mu ("Chien"), 12 kappa u_tau / 1.44 ("Menter"), 13
// 1.42 rho u_tau / y+ (the variants with a y+: "Medic", "Chien").
// "TypeDeLoi": "Launder" (1, the default), "Smith" (2), "Medic" (3),
// "Menter" (4), "Chien" (5), compared case included; another word gives 0,
// which runs no wall law. The friction velocity u_tau of each variant is
// known before the near-wall factors use it: "Menter" and "Chien" take
// theirs (max(c, U / 11.06) and c = 0.09^0.25 sqrt(max(k, 0))) first, and an
// unlisted variant 0. Outputs a variant does not name keep their values.
class ISTermeskepsilon : public ItemSolveurEnregistre<ISTermeskepsilon>
{
public:
  static constexpr const char* nomClasse = "ISTermeskepsilon";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISTermeskepsilon() = default;
  explicit ISTermeskepsilon(ManagerDeFichier* bloc);
  void calcule() override;
  int donneTypeDeLoi() const { return typeDeLoi; }

private:
  int typeDeLoi = 1;
};

// Inputs 0 mu, 1 rho, 2 k, 3 eps, 4 a reference value R, 5 a factor F.
// k' = 0.01 R when k < 1e-4, else k; eps' = rho 0.09 k'^2 0.01 / mu when
// eps < 1e-4 (mu_t = 100 mu), else eps. Output 0 = F (mu + rho 0.09 k'^2 /
// eps'), raised to mu, then capped at 10 sqrt(R) (the cap last); outputs 1
// and 2 = k', eps'.
class ISViscositeTurbulente : public ItemSolveurEnregistre<ISViscositeTurbulente>
{
public:
  static constexpr const char* nomClasse = "ISViscositeTurbulente";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Spalart-Allmaras terms. Inputs: 0 velocity (d values), 1 the vorticity
// tensor (d x d values), 2 nu~, 3 grad nu~ (d values), 4 a signed distance
// delta, 5 mu, 6 rho, 7 a distance added to the wall distance max(-delta, 0).
// Outputs: 0 the convection velocity u - (cb2 / sigma) grad nu~ (d values),
// 1 the diffusion coefficient, 2 the reaction coefficient (-S[2] nu~ is the
// production minus the destruction), 3 fv1. "TypeDeLoi": "Standard" (1, the
// default), "SALA" (2, with the ft2 terms), "SAneg" (3); another word gives
// 0. The branch for nu~ < 0 applies to every variant.
class ISSpalartAllmaras : public ItemSolveurEnregistre<ISSpalartAllmaras>
{
public:
  static constexpr const char* nomClasse = "ISSpalartAllmaras";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISSpalartAllmaras() = default;
  explicit ISSpalartAllmaras(ManagerDeFichier* bloc);
  void calcule() override;
  int donneTypeDeLoi() const { return typeDeLoi; }

private:
  int typeDeLoi = 1;
};

// The prototypes, each at its place of the item catalogue.
void enregistreISTermeskepsilon();
void enregistreISViscositeTurbulente();
void enregistreISSpalartAllmaras();

} // namespace nuv
