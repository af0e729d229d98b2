#pragma once

// Homogenised properties of short-fibre composites whose fibres are all
// aligned with the first axis: elastic constants (Halpin-Tsai, dilute
// Eshelby, Mori-Tanaka, Tandon-Weng), thermal expansion (Schapery, Levin),
// and the coefficient of the fibres' anisotropic contribution in a
// suspension. Every input and output is a scalar (its view's first value).
// The elastic-constant items share one order of inputs and of outputs, so
// that a data file can swap one for another:
//   inputs  alpha (aspect ratio, length over diameter), nu_m, E_m, nu_f,
//           E_f, phi (fibre volume fraction);
//   outputs longitudinal and transverse Young moduli, a longitudinal and the
//           transverse Poisson ratio, the longitudinal shear modulus.
// "Dimension" is required where it is read; a default-built item (Clone)
// has none and writes nothing. Phases with equal constants, or aspect
// ratios at or below 1 in the Eshelby-based schemes, give non-finite values.

#include "materiaux/fibres/ItemFibre.h"

namespace nuv {

// Outputs E11, E22, nu12 (rule of mixtures), nu23 = E22 / (2 G23) - 1, G12.
class ISHalpinTsai : public ItemFibre<ISHalpinTsai>
{
public:
  static constexpr const char* nomClasse = "ISHalpinTsai";
  using ItemFibre::ItemFibre;
  ISHalpinTsai() = default;
  void prepare() override;
  void calcule() override;
};

// The Eshelby-tensor schemes in matrix form (fourth-order tensors as 9 x 9
// matrices, pairs (i, j) at i N + j), N = 3: H = (I + dC S_m T^T)^-1 with
// dC = C_f - C_m and T the inclusion's Eshelby tensor; dilute
// C* = C_m + phi H dC, Mori-Tanaka C* = C_m + phi (phi H + (1 - phi) I)^-1 H dC.
// Outputs from S* = C*^-1: E1 = 1/S*_00,00, E3 = 1/S*_22,22,
// nu12 = -E1 S*_11,00, nu32 = -E3 S*_22,11, G12 = 1 / (2 S*_01,01).
template <class D>
class ItemEshelbyMatriciel : public ItemFibre<D>
{
public:
  using ItemFibre<D>::ItemFibre;
  ItemEshelbyMatriciel() = default;
  explicit ItemEshelbyMatriciel(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

protected:
  int dimension = 0;
};

class ISEshelby : public ItemEshelbyMatriciel<ISEshelby>
{
public:
  static constexpr const char* nomClasse = "ISEshelby";
  static constexpr bool moriTanaka = false;
  using ItemEshelbyMatriciel::ItemEshelbyMatriciel;
};

class ISMoriTanaka : public ItemEshelbyMatriciel<ISMoriTanaka>
{
public:
  static constexpr const char* nomClasse = "ISMoriTanaka";
  static constexpr bool moriTanaka = true;
  using ItemEshelbyMatriciel::ItemEshelbyMatriciel;
};

// The closed-form Tandon-Weng equations from the seven components of the
// Eshelby tensor ("Dimension" 2 or 3; the result does not depend on it).
// Outputs E11, E22, E11 nu12 / E22, E22 / (2 G23) - 1, G12.
class ISTendonEtWeng : public ItemFibre<ISTendonEtWeng>
{
public:
  static constexpr const char* nomClasse = "ISTendonEtWeng";
  using ItemFibre::ItemFibre;
  ISTendonEtWeng() = default;
  explicit ISTendonEtWeng(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

private:
  int dimension = 0;
};

// Schapery. Inputs nu12 (composite), nu_m, E_m, nu_f, E_f, phi, alpha_m,
// alpha_f; outputs alpha_L, alpha_T.
class ISScharpery : public ItemFibre<ISScharpery>
{
public:
  static constexpr const char* nomClasse = "ISScharpery";
  using ItemFibre::ItemFibre;
  ISScharpery() = default;
  void prepare() override;
  void calcule() override;
};

// Levin, "Dimension" 2 or 3. Inputs nu_A, E_A, nu_B, E_B, alpha_A,
// alpha_B, then E1, E2, nu12, nu23, G12 of the composite; outputs the
// expansion along axes 1 and 2:
//   alpha* = -(S_B - S*) P^T a_A + (S_A - S*) P^T a_B, P = (S_A - S_B)^-1,
// with S* the transversely isotropic compliance of the composite.
class ISLevin : public ItemFibre<ISLevin>
{
public:
  static constexpr const char* nomClasse = "ISLevin";
  using ItemFibre::ItemFibre;
  ISLevin() = default;
  explicit ISLevin(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

private:
  int dimension = 0;
};

// Inputs L, D, phi (and for MackaplowShaqfeh the orientation indicator s);
// output the coefficient. "Auteurs" (first word, exact): Batchelor (the
// default, with a line when the key is missing or unknown), DinhArmstrong,
// MackaplowShaqfeh, ShaqfehFredrickson.
class ISContributionAnisotropeFibres : public ItemFibre<ISContributionAnisotropeFibres>
{
public:
  static constexpr const char* nomClasse = "ISContributionAnisotropeFibres";
  using ItemFibre::ItemFibre;
  ISContributionAnisotropeFibres() = default;
  explicit ISContributionAnisotropeFibres(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;
  double coefficient(double L, double D, double phi, double s) const;
  int donneModele() const { return modele; }

private:
  int modele = 0;
};

} // namespace nuv
