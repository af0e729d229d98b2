#pragma once

// The set of balls "MultiBoule" in local coordinates (registered as
// "MultiBoule1" to "MultiBoule3"): "Data.Nombre" balls, listed in
// "Data.Centres" (the d coordinates of each ball in turn) and "Data.Rayons",
// or, with "Data.Aleatoire", drawn at random without overlap inside the box
// [0.1, 1.3] x [0.1, 0.9] x [0, 1] (its first d sides), radii in
// [0.08, 0.20]. The draw seeds the process's generator with the master's
// clock, so every process draws the same balls; building a drawn set is
// therefore collective.
//
// The value at x is r_k - |x - c_k| for the ball k whose surface is nearest
// to x (the first of equals): positive inside that ball, negative outside it,
// whether or not x lies in another ball; -1000000 without balls, or farther
// than that from every surface. The common inside test.

#include "geometrie/formes/FormeAnalytique.h"

#include <cstdint>
#include <vector>

template <int d>
class FormeMultiBoule : public FormeAnalytique<FormeMultiBoule, d>
{
public:
  static constexpr const char* motType = "MultiBoule";

  using FormeAnalytique<FormeMultiBoule, d>::FormeAnalytique;
  FormeMultiBoule() = default;
  // A missing "Data.Nombre" ("Probleme : manque le nombre de boules !"), a
  // negative count, centres or radii missing or short without
  // "Data.Aleatoire", or balls that cannot all be drawn into the box end the
  // run (master message, status 1).
  explicit FormeMultiBoule(ManagerDeFichier* bloc);

  double distanceSignee(const double* x) override;

  // Draws the n balls anew, the process's generator seeded with `graine`
  // (the block constructor gives it the master's clock): ball after ball,
  // one draw for the radius, then one per coordinate of the centre, the
  // centre drawn again while the ball overlaps an earlier one. A count the
  // box cannot hold, or a ball still without room after essaisParBoule
  // centres, ends the run (master message, status 1).
  void tireBoules(std::uint32_t graine);

  // n radii; the n x d centres, ball after ball.
  std::vector<double> rayons;
  std::vector<double> centres;
  int n = 0;

  // Attempts at a centre for one drawn ball before the draw is given up.
  static constexpr long essaisParBoule = 1000000;
};

extern template class FormeMultiBoule<1>;
extern template class FormeMultiBoule<2>;
extern template class FormeMultiBoule<3>;

void enregistreFormeMultiBoule();
