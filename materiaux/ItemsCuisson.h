#pragma once

// Laws of curing materials entry by entry, one output each: rates of the
// degree of cure alpha (ISIsayev, ISKamal, ISPiloyan, and the rates limited
// by diffusion near the glass transition ISHalleyMackay, ISSimonGilham,
// ISVitrification), the glass-transition temperature against alpha
// (ISDiBendetto, ISMeuwissen), a percolation factor (ISPercolation) and the
// Fulcher viscosity (ISFulcher). Temperatures read are shifted by
// decalageTemperature, activation energies divided by constanteGaz (see
// ItemMateriau.h); E^ below is an energy so divided, every rate uses the
// Arrhenius factor exp(-E^/T). Nothing is guarded.

#include "materiaux/ItemMateriau.h"

namespace nuv {

// The temperature shift and the gas constant of a cure item, from its block.
template <class D>
class ItemCuisson : public ItemMateriau<D>
{
public:
  using ItemMateriau<D>::ItemMateriau;
  ItemCuisson() = default;
  explicit ItemCuisson(ManagerDeFichier* bloc)
    : decalageTemperature(decalageTemperatureDuBloc(bloc)), constanteGaz(constanteGazDuBloc(bloc))
  {
  }

  double decalageTemperature = decalageCelsiusKelvin;
  double constanteGaz = constanteGazCinetique; // used by the rate laws only

protected:
  double litTemperature(std::size_t j) const { return this->lit(j) + decalageTemperature; }
  double litEnergie(std::size_t j) const { return this->lit(j) / constanteGaz; }
};

// Inputs T, alpha, K0, E, n, t0, Ei. For alpha < 0 the inverse of the
// induction time, 1 / (t0 exp(Ei^/T)); otherwise, K = K0 exp(-E^/T),
// n K^(1/n) alpha^((n-1)/n) (1 - alpha)^((n+1)/n).
class ISIsayev : public ItemCuisson<ISIsayev>
{
public:
  static constexpr const char* nomClasse = "ISIsayev";
  static constexpr std::size_t nbParametresRequis = 7, nbSolutionsRequises = 1;
  using ItemCuisson::ItemCuisson;
  void calcule() override;
};

// Inputs T, alpha, K1, E1, K2, E2, m, n; alpha' = max(alpha, 0):
// (K1 exp(-E1^/T) + K2 exp(-E2^/T) alpha'^m) (1 - alpha')^n.
class ISKamal : public ItemCuisson<ISKamal>
{
public:
  static constexpr const char* nomClasse = "ISKamal";
  static constexpr std::size_t nbParametresRequis = 8, nbSolutionsRequises = 1;
  using ItemCuisson::ItemCuisson;
  void calcule() override;
};

// Inputs T, alpha, K, E, m, n: K exp(-E^/T) alpha^m (1 - alpha)^n. An
// alpha <= 0 is reported at every entry (on every process) and replaced by
// 1e-16.
class ISPiloyan : public ItemCuisson<ISPiloyan>
{
public:
  static constexpr const char* nomClasse = "ISPiloyan";
  static constexpr std::size_t nbParametresRequis = 6, nbSolutionsRequises = 1;
  using ItemCuisson::ItemCuisson;
  void calcule() override;
};

// Inputs T, Tg, k0, E, a, C1, C2, D, G: 1 / (1/(k0 exp(-E^/T)) + a I), the
// diffusion term I = (1 - G (T - Tg))^D below the glass transition (Tg > T)
// and exp(-C1 (T - Tg)/(C2 + T - Tg)) above it.
class ISHalleyMackay : public ItemCuisson<ISHalleyMackay>
{
public:
  static constexpr const char* nomClasse = "ISHalleyMackay";
  static constexpr std::size_t nbParametresRequis = 9, nbSolutionsRequises = 1;
  using ItemCuisson::ItemCuisson;
  void calcule() override;
};

// Inputs T, Tg, kc0, Ec, kd0, Ed, b: 1 / (1/kc + 1/kd), kc = kc0 exp(-Ec^/T),
// kd = kd0 exp(-Ed^/T) exp(-b / (0.00048 (T - Tg) + 0.025)).
class ISSimonGilham : public ItemCuisson<ISSimonGilham>
{
public:
  static constexpr const char* nomClasse = "ISSimonGilham";
  static constexpr std::size_t nbParametresRequis = 7, nbSolutionsRequises = 1;
  using ItemCuisson::ItemCuisson;
  void calcule() override;
};

// Inputs T, Tg, k0, E, a, C1, C2, D, G, J: as ISHalleyMackay, with
// I = exp(D (1 - 1/(G + J (T - Tg)))) below the glass transition.
class ISVitrification : public ItemCuisson<ISVitrification>
{
public:
  static constexpr const char* nomClasse = "ISVitrification";
  static constexpr std::size_t nbParametresRequis = 10, nbSolutionsRequises = 1;
  using ItemCuisson::ItemCuisson;
  void calcule() override;
};

// Inputs Tg0, Tginf, alpha, lambda:
// Tg0 + (Tginf - Tg0) lambda alpha / (1 - (1 - lambda) alpha), computed in
// kelvin and given back in the scale of the inputs.
class ISDiBendetto : public ItemCuisson<ISDiBendetto>
{
public:
  static constexpr const char* nomClasse = "ISDiBendetto";
  static constexpr std::size_t nbParametresRequis = 4, nbSolutionsRequises = 1;
  using ItemCuisson::ItemCuisson;
  void calcule() override;
};

// Inputs Tg0, alpha, A, B, alphag: Tg0 / ((1 - A alpha)(1 - B x)),
// x = ((alpha^2 - alphag^2)/(1 - alphag^2))^3, computed in kelvin and given
// back in the scale of the inputs.
class ISMeuwissen : public ItemCuisson<ISMeuwissen>
{
public:
  static constexpr const char* nomClasse = "ISMeuwissen";
  static constexpr std::size_t nbParametresRequis = 5, nbSolutionsRequises = 1;
  using ItemCuisson::ItemCuisson;
  void calcule() override;
};

// Inputs alpha, alphac, A, B, delta: (alphac / (alphac - alpha))^(A + B alpha),
// alpha first brought down to alphac - delta when alpha + delta > alphac.
class ISPercolation : public ItemMateriau<ISPercolation>
{
public:
  static constexpr const char* nomClasse = "ISPercolation";
  static constexpr std::size_t nbParametresRequis = 5, nbSolutionsRequises = 1;
  using ItemMateriau::ItemMateriau;
  void calcule() override;
};

// Inputs A, B, T0*, T*, and Tmin* when there is a fifth (else 0, unshifted):
// 10^(A + B/(Teff - T0)), Teff = max(T, Tmin) (Tmin when strictly above T).
class ISFulcher : public ItemCuisson<ISFulcher>
{
public:
  static constexpr const char* nomClasse = "ISFulcher";
  static constexpr std::size_t nbParametresRequis = 4, nbSolutionsRequises = 1;
  using ItemCuisson::ItemCuisson;
  void calcule() override;
};

} // namespace nuv
