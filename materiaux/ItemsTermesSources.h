#pragma once

// Source terms of reacting materials entry by entry, for transport or
// kinetics equations solved elsewhere. Inputs p0, p1, ... and outputs S0,
// S1, ... are the first values of the model's views in list order; the
// items keep no state and read no key. Nothing is guarded.

#include "materiaux/ItemMateriau.h"

namespace nuv {

// A gas bubble of radius p6 in a polymer shell: the gas-exchange term S0
// and the growth term S1, from 13 inputs, the cell radius being
// R = (3/(4 pi) (p0 + p1)/p10)^0.3333.
class ISTermeSourcePolymereGas : public ItemMateriau<ISTermeSourcePolymereGas>
{
public:
  static constexpr const char* nomClasse = "ISTermeSourcePolymereGas";
  static constexpr std::size_t nbParametresRequis = 13, nbSolutionsRequises = 2;
  using ItemMateriau::ItemMateriau;
  void calcule() override;
};

// Five consumption and production terms of a polymerisation, from 9 inputs.
class ISTermeSourcePolymerisation : public ItemMateriau<ISTermeSourcePolymerisation>
{
public:
  static constexpr const char* nomClasse = "ISTermeSourcePolymerisation";
  static constexpr std::size_t nbParametresRequis = 9, nbSolutionsRequises = 5;
  using ItemMateriau::ItemMateriau;
  void calcule() override;
};

// Two Arrhenius reaction terms from 12 inputs; p7 p11 stands for the gas
// constant times the temperature.
class ISTermeSourceReaction : public ItemMateriau<ISTermeSourceReaction>
{
public:
  static constexpr const char* nomClasse = "ISTermeSourceReaction";
  static constexpr std::size_t nbParametresRequis = 12, nbSolutionsRequises = 2;
  using ItemMateriau::ItemMateriau;
  void calcule() override;
};

} // namespace nuv
