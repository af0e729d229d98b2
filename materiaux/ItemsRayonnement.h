#pragma once

// Pointwise items of a radiation computation. Input i and output i are the
// first values of the driver's i-th parameter and solution fields at the
// current entry; the Stefan-Boltzmann constant is 5.6696e-8.

#include "modeles/particulaire/ItemSolveur.h"

namespace nuv {

// Absorption of a two-phase medium split by a level set. Inputs: 0 phi
// (phase 1 where phi > 0), 1 and 2 the absorptances a1, a2 of the phases
// over the thickness e, 3 e, 4 the half-width eps of the transition (0: e).
// With H the sinusoidal Heaviside of phi over eps, k_p = -ln(1 - a_p) / e:
// output 1 = H / (3 k1) + (1 - H) / (3 k2) (written first), output 0 =
// 1 / (H / k1 + (1 - H) / k2).
class ISCoefficientAbsorption : public ItemSolveurEnregistre<ISCoefficientAbsorption>
{
public:
  static constexpr const char* nomClasse = "ISCoefficientAbsorption";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Inputs 0 T, 1 T_b, 2 emissivity eps, 3 absorption k (4 read, unused):
// output 0 = 4 sigma T^4 k, 1 = 4 sigma T_b^4, 2 = eps / (4 - 2 eps).
class ISTermesRadiatifs : public ItemSolveurEnregistre<ISTermesRadiatifs>
{
public:
  static constexpr const char* nomClasse = "ISTermesRadiatifs";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Inputs 0 T, 1 k, 2 incident radiation G, 3 length l: output 0 =
// f (k G - 4 k sigma T^4), f = 0.12 + 0.1 (1 - exp(-k l)).
class ISSourceRadiative : public ItemSolveurEnregistre<ISSourceRadiative>
{
public:
  static constexpr const char* nomClasse = "ISSourceRadiative";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// The three prototypes, each at its place of the item catalogue.
void enregistreISCoefficientAbsorption();
void enregistreISSourceRadiative();
void enregistreISTermesRadiatifs();

} // namespace nuv
