#pragma once

// Equations of state of polymers: the specific volume V(p, T) entry by
// entry, written as the density 1/V (output 0) and, when the model gives
// more outputs, two coefficients of its derivatives (outputs 1 and 2).
// C = 0.0894 is the Tait constant. Nothing is guarded: a logarithm of a
// non-positive value or a zero volume is stored as computed.

#include "materiaux/ItemMateriau.h"

namespace nuv {

// The universal constant of the Tait equation.
constexpr double constanteTait = 0.0894;

// Tait equation; inputs p, T (used as given), b1, b2, b3, b4, b5:
// V0 = b1 + b2 (T - b5), B = b3 exp(-b4 (T - b5)), V = V0 (1 - C ln(1 + p/B)).
// Outputs 1/V, then -dV/dp = C V0 / (p + B), then dV/dT.
class ISTait : public ItemMateriau<ISTait>
{
public:
  static constexpr const char* nomClasse = "ISTait";
  static constexpr std::size_t nbParametresRequis = 7, nbSolutionsRequises = 1;
  using ItemMateriau::ItemMateriau;
  void calcule() override;
};

// Two-domain law; inputs p, T (shifted), P2 .. P14. Melt where
// T > P13 + P14 p: V = P2/(p + P5) + P3 T/(p + P4); solid otherwise:
// V = P6/(p + P9) + P7 T/(p + P8) + P10 exp(P11 T - P12 p).
// Outputs 1/V, (dV/dT)/V, -(dV/dp)/V.
class ISIKV : public ItemMateriau<ISIKV>
{
public:
  static constexpr const char* nomClasse = "ISIKV";
  static constexpr std::size_t nbParametresRequis = 15, nbSolutionsRequises = 1;
  using ItemMateriau::ItemMateriau;
  ISIKV() = default;
  explicit ISIKV(ManagerDeFichier* bloc) : decalageTemperature(decalageTemperatureDuBloc(bloc)) {}
  void calcule() override;

  double decalageTemperature = decalageCelsiusKelvin; // added to T only
};

// Two-domain Tait equation; inputs p, T (shifted), b1m .. b4m (melt),
// b1s .. b4s (solid), b5 .. b9. Melt where T > b5 + b6 p; in the solid the
// volume gains Vt = b7 exp(b8 (T - b5) - b9 p). Outputs 1/V, then the
// relative coefficients (dV/dT)/V and -(dV/dp)/V of the Tait part alone.
class ISTaitSemiCristallin : public ItemMateriau<ISTaitSemiCristallin>
{
public:
  static constexpr const char* nomClasse = "ISTaitSemiCristallin";
  static constexpr std::size_t nbParametresRequis = 15, nbSolutionsRequises = 1;
  using ItemMateriau::ItemMateriau;
  ISTaitSemiCristallin() = default;
  explicit ISTaitSemiCristallin(ManagerDeFichier* bloc) : decalageTemperature(decalageTemperatureDuBloc(bloc)) {}
  void calcule() override;

  double decalageTemperature = decalageCelsiusKelvin; // added to T only
};

} // namespace nuv
