#pragma once

// Pointwise items of an explicit dynamic computation (nodal and
// material-point steps; the element steps are the explicit functionals).
// Same conventions as ItemsMecanique.h. A law vector is an input whose first
// component is a code and whose next ones are the law's coefficients.
//
//   ISAmortissementNumerique     rho, elastic law (code 1: shear modulus and
//       Lame coefficient; code 2: Young's modulus), element length l, strain
//       rate (full n x n: 3 x 3, 2 x 2 or a scalar), stress, c1, c2: O0's
//       diagonal = the stress's + q, q = tr/3 c1 sqrt(rho M) l, plus
//       rho (c2 l tr/3)^2 when tr/3 > 0 and c2 > 0. The
//       off-diagonal components of O0 are not written.
//   ISContactExplicitePCFrottant  predicted position x, normal, penetration
//       phi, normal scale G, time factor tau, target y, volume V, area A,
//       density, friction law (code 0 Coulomb mu_f; 1 Coulomb capped by
//       Tresca m), flow stress, bound of the normal push: O0 the corrected
//       position, O1 the status (0 free, 1 sliding, 2 sticking), O2 the
//       normal force, O3 the tangential force, O4 the friction work.
//       Vectors have at most 3 components; in contact, a stiffness
//       rho V / tau of 0 or not finite is refused.
//   ISImpositionCLExplicite      vector, flag, index, value: with the flag
//       exactly 1, O0 = the vector with component index (truncated) set to
//       the value; otherwise O0 is not written.
//   ISResolutionExplicite        u, mass m, force f, dt: O0 = u + f dt / m
//       (a zero mass is refused).
//   ISCalculInertieThermique     two factors, specific-heat law (code 0
//       constant; 1 linear through (I2[2], I2[1]) and (I2[4], I2[3]), the
//       code rounded to the nearest integer), T: O0 = c I0 I1.
//
// A law code no formula exists for, a vector of more than 3 components in
// the contact item, an imposed index outside O0 and views too small for what
// an item reads or writes end the run with "Erreur :" naming the item.

#include "solveurs/mecanique/ItemsMecanique.h"

namespace nuv {

class ISAmortissementNumerique : public ItemMecanique<ISAmortissementNumerique>
{
public:
  static constexpr const char* nomClasse = "ISAmortissementNumerique";
  using ItemMecanique::ItemMecanique;
  void calcule() override;
};

class ISContactExplicitePCFrottant : public ItemMecanique<ISContactExplicitePCFrottant>
{
public:
  static constexpr const char* nomClasse = "ISContactExplicitePCFrottant";
  using ItemMecanique::ItemMecanique;
  void calcule() override;
};

class ISImpositionCLExplicite : public ItemMecanique<ISImpositionCLExplicite>
{
public:
  static constexpr const char* nomClasse = "ISImpositionCLExplicite";
  using ItemMecanique::ItemMecanique;
  void calcule() override;
};

class ISResolutionExplicite : public ItemMecanique<ISResolutionExplicite>
{
public:
  static constexpr const char* nomClasse = "ISResolutionExplicite";
  using ItemMecanique::ItemMecanique;
  void calcule() override;
};

class ISCalculInertieThermique : public ItemMecanique<ISCalculInertieThermique>
{
public:
  static constexpr const char* nomClasse = "ISCalculInertieThermique";
  using ItemMecanique::ItemMecanique;
  void calcule() override;
};

// The five items in catalogue order (after the homogenisation items).
void enregistreItemsDynamiqueExplicite();

} // namespace nuv
