#pragma once

// Pointwise items on the second-order orientation tensor of a fibre
// population: its principal values and directions, its correction into an
// admissible orientation tensor, and the orientation-averaged stiffness of a
// transversely isotropic fibre material. Tensor layouts: IndicesTenseurs.h.
// "Dimension" (1 to 3) is required; a default-built item (Clone) has
// dimension 0 and writes nothing. The field lists and component counts are
// checked once per sweep, in prepare.

#include "materiaux/fibres/ItemFibre.h"

#include <vector>

namespace nuv {

// Input: a full d x d tensor T, diagonalised through its symmetric part.
// One output: the largest eigenvalue. Two outputs: the d eigenvalues in
// descending order, and the d x d matrix whose row r is the unit
// eigenvector of the r-th largest (equal eigenvalues keep the solver's
// order, lower index first). "Normalisation" (presence) divides each
// column of that matrix by its norm.
class ISDiagonalisation : public ItemFibre<ISDiagonalisation>
{
public:
  static constexpr const char* nomClasse = "ISDiagonalisation";
  using ItemFibre::ItemFibre;
  ISDiagonalisation() = default;
  explicit ISDiagonalisation(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

private:
  int d = 0;
  int normalisation = 0;
  std::vector<double> valeurs, matrice, symetrique, propres, travail;
  std::vector<int> rangs;
};

// Input: a symmetric tensor a (compact). Its eigenvalues are clamped into
// [0, 1] and scaled to sum 1 (a sum of 0 counts as 1). Outputs: the
// corrected tensor (compact), the sum s of the clamped values, the largest
// scaled eigenvalue m and the distance to isotropy |a' - I/d|.
class ISCorrectionOrientation : public ItemFibre<ISCorrectionOrientation>
{
public:
  static constexpr const char* nomClasse = "ISCorrectionOrientation";
  using ItemFibre::ItemFibre;
  ISCorrectionOrientation() = default;
  explicit ISCorrectionOrientation(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

private:
  int d = 0;
  std::vector<int> compact;  // compact place of (i, j) at i d + j
  std::vector<double> valeurs, vecteurs, corrige, travail;
};

// Inputs: the orientation tensor a (compact), then E1, E2, nu12, nu23, G12
// of the transversely isotropic material. Output: the stiffness
//   C_ijkl = B1 a_ij a_kl + B2 (a_ij d_kl + d_ij a_kl)
//          + B3 (a_ik d_jl + a_il d_jk + a_jk d_il + a_jl d_ik)
//          + B4 d_ij d_kl + B5 (d_ik d_jl + d_il d_jk)
// with G = E2 / (2 (1 + nu23)), K = E2 / (2 (1 - nu23 - 2 nu12^2)),
// B1 = E1 + 4 nu12^2 K + G + K - 4 nu12 K - 4 G12, B2 = 2 nu12 K - (K - G),
// B3 = G12 - G, B4 = K - G, B5 = G. "Symetrique" (required) 0 writes the d^4
// values at i + d j + d^2 k + d^3 l; 1 writes the N x N compact form
// (N = d (d + 1) / 2), entry N c(k,l) + c(i,j), whose off-diagonal compact
// rows are doubled.
class ISRaideurAnisotrope : public ItemFibre<ISRaideurAnisotrope>
{
public:
  static constexpr const char* nomClasse = "ISRaideurAnisotrope";
  using ItemFibre::ItemFibre;
  ISRaideurAnisotrope() = default;
  explicit ISRaideurAnisotrope(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

private:
  int d = 0;
  int symetrique = 0;
  std::vector<int> compact;
  std::vector<double> a, plein, reduit;
};

} // namespace nuv
