#pragma once

// Transformation kinetics entry by entry.
//
// ISAvrami2D: a two-dimensional nucleation-and-growth model integrated over
// the time step from zero at every entry, in ceil(m) sub-increments of
// dt / m (m = "NbSousIncrementations", required, > 0). Inputs: 0 unused,
// 1 dt, 2 T, 3 dT/dt, 4 unused; outputs the nucleus density Ns, the
// transformed fraction X, the nucleated count S, the radius R and the first
// moment M. With u = T - T0: N = N00 exp(-N01 u), q = q0 exp(-q1 u),
// G = G0 exp(-G1 u). Keys "N00", "N01", "q0", "q1", "G0", "G1", "T0", and
// "A", "a" (kept, unused), each 0 by default.
//
// ISAlpha: a fraction linear between two temperatures. Inputs T, previous
// T, dt, Tl, Tu; outputs f = (Tu - T) / (Tu - Tl) on [Tl, Tu] (0 above, 1
// below), 1 - f, and its rate (0 outside the interval). Every entry prints
// "PasDeTemps" and dt.
//
// ISCinetiqueRx: the dominant one of n competing entries and the weighted
// sum of the others' vectors (recrystallisation). With p inputs,
// n = (p - 1) / 5: a_j, b_j, vector V_j, flag F_j, weight w_j (j < n), then
// the length h. Outputs n scalars (k at the selected entry k, else 0), b_k,
// 0 or 1 (b_k > 0 or not), and the vector
//   U = sum over flagged j != k of exp(-|a_j| / h) w_j (b_k - b_j) V_j,
// made of unit length when "Normalisation" is non-zero and its norm exceeds
// "Precision" (1e-6 by default), else zero.

#include "materiaux/ItemMateriau.h"

#include <vector>

namespace nuv {

class ISAvrami2D : public ItemMateriau<ISAvrami2D>
{
public:
  static constexpr const char* nomClasse = "ISAvrami2D";
  static constexpr std::size_t nbParametresRequis = 5, nbSolutionsRequises = 5;
  using ItemMateriau::ItemMateriau;
  ISAvrami2D() = default;
  explicit ISAvrami2D(ManagerDeFichier* bloc);
  void calcule() override;

  double N00 = 0.0, N01 = 0.0, q0 = 0.0, q1 = 0.0, G0 = 0.0, G1 = 0.0, A = 0.0, a = 0.0, T0 = 0.0;
  double nbSousIncrementations = 0.0;
};

class ISAlpha : public ItemMateriau<ISAlpha>
{
public:
  static constexpr const char* nomClasse = "ISAlpha";
  static constexpr std::size_t nbParametresRequis = 5, nbSolutionsRequises = 3;
  using ItemMateriau::ItemMateriau;
  void calcule() override;
};

class ISCinetiqueRx : public ItemSolveurEnregistre<ISCinetiqueRx>
{
public:
  static constexpr const char* nomClasse = "ISCinetiqueRx";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISCinetiqueRx() = default;
  explicit ISCinetiqueRx(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

  int normalisation = 0;
  double precision = 1e-6;

private:
  std::vector<double> somme; // U, sized once per sweep
};

void enregistreISAvrami2D();
void enregistreISAlpha();
void enregistreISCinetiqueRx();

} // namespace nuv
