#pragma once

// Functions of temperature entry by entry: output 0 the function, output 1
// (when the model gives two outputs) its derivative with respect to the last
// temperature of the inputs. Temperatures marked * below are shifted by
// decalageTemperature when read (273.15, or 0 with "LoiGenerique");
// nothing is guarded.

#include "materiaux/ItemMateriau.h"

namespace nuv {

// The shift every item of this file but ISWLF holds.
template <class D>
class ItemFonctionTemperature : public ItemMateriau<D>
{
public:
  using ItemMateriau<D>::ItemMateriau;
  ItemFonctionTemperature() = default;
  explicit ItemFonctionTemperature(ManagerDeFichier* bloc) : decalageTemperature(decalageTemperatureDuBloc(bloc)) {}

  double decalageTemperature = decalageCelsiusKelvin;

protected:
  double litTemperature(std::size_t j) const { return this->lit(j) + decalageTemperature; }
};

// Inputs A, b, Tref*, T*: A exp(b (1/T - 1/Tref)); b is an activation
// energy over the gas constant.
class ISArrhenius : public ItemFonctionTemperature<ISArrhenius>
{
public:
  static constexpr const char* nomClasse = "ISArrhenius";
  static constexpr std::size_t nbParametresRequis = 4, nbSolutionsRequises = 1;
  using ItemFonctionTemperature::ItemFonctionTemperature;
  void calcule() override;
};

// Inputs A, C1, C2, Tref, T (never shifted): A exp(-C1 x / (C2 + x)),
// x = T - Tref.
class ISWLF : public ItemMateriau<ISWLF>
{
public:
  static constexpr const char* nomClasse = "ISWLF";
  static constexpr std::size_t nbParametresRequis = 5, nbSolutionsRequises = 1;
  using ItemMateriau::ItemMateriau;
  void calcule() override;
};

// Inputs alpha, T0*, T*: exp(-(T/T0)^alpha).
class ISExpPuissance : public ItemFonctionTemperature<ISExpPuissance>
{
public:
  static constexpr const char* nomClasse = "ISExpPuissance";
  static constexpr std::size_t nbParametresRequis = 3, nbSolutionsRequises = 1;
  using ItemFonctionTemperature::ItemFonctionTemperature;
  void calcule() override;
};

// Inputs (input 0 not read), u*, v*, and d (0 without a fourth input, never
// shifted): ln((u + d)/v); output 1 is the derivative in u.
class ISLn : public ItemFonctionTemperature<ISLn>
{
public:
  static constexpr const char* nomClasse = "ISLn";
  static constexpr std::size_t nbParametresRequis = 3, nbSolutionsRequises = 1;
  using ItemFonctionTemperature::ItemFonctionTemperature;
  void calcule() override;
};

// Inputs T1*, T2*, c, T*: x^c, x = (T - T1)/(T2 - T1).
class ISQuotientPuissance : public ItemFonctionTemperature<ISQuotientPuissance>
{
public:
  static constexpr const char* nomClasse = "ISQuotientPuissance";
  static constexpr std::size_t nbParametresRequis = 4, nbSolutionsRequises = 1;
  using ItemFonctionTemperature::ItemFonctionTemperature;
  void calcule() override;
};

// Inputs beta, T*: exp(-beta T).
class ISExpBetaT : public ItemFonctionTemperature<ISExpBetaT>
{
public:
  static constexpr const char* nomClasse = "ISExpBetaT";
  static constexpr std::size_t nbParametresRequis = 2, nbSolutionsRequises = 1;
  using ItemFonctionTemperature::ItemFonctionTemperature;
  void calcule() override;
};

} // namespace nuv
