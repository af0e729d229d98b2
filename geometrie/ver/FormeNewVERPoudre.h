#pragma once

// A powder ("Poudre2", "Poudre3"): balls (discs in 2-D) in the box
// "Data.Dimensions"; particle i, of centre s_i, radius r_i and epsilon e_i,
// occupies the ball of radius r_i - e_i. The particles are either given
// ("Data.NbSites" n >= 2, "Data.CoorSites", and "Data.Rayons", "Data.Volumes",
// "Data.Rayon" or "Data.Volume", the first present winning; every epsilon 0)
// or packed (with the keys of the Laguerre cells: "Data.NbSitesMax", the
// size law "Data.DistributionVol" or "Data.DistributionRay", "Data.Algo",
// "Data.Optimisation", "Data.Epsilons" or "Data.DistributionEpsilon").
// "Data.DensiteVoulue" scales every ball by one factor so that the balls fill
// that fraction of the box. The weighted triangulation of the centres gives
// the neighbours and the colouring; outputs as the Laguerre cells but no
// "CaracteristiquesCellules.txt", and "Data.SortiePreQuorvel" writes the
// particle image.

#include "geometrie/ver/FormeNewVERDefaut.h"

#include <vector>

template <int d>
class FormeNewVERPoudre : public FormeNewVERDefaut
{
  static_assert(d == 2 || d == 3, "volume elements have 2 or 3 dimensions");

public:
  static constexpr const char* motType = "Poudre";

  explicit FormeNewVERPoudre(Exemplaire e);
  FormeNewVERPoudre() = default;
  explicit FormeNewVERPoudre(ManagerDeFichier* bloc);

  const char* nomType() const override { return nomFormeVER<FormeNewVERPoudre, d>().c_str(); }
  double distanceCellule(int cellule, const double* point) override;
  double distanceSignee(const double* point) override { return plusGrandeDistance(point, nullptr); }
  double distanceCouleur(int couleur, const double* point) override
  {
    return plusGrandeDistance(point, &cellulesCouleur[couleur]);
  }
  FormeNewVERDefaut* nouveau(ManagerDeFichier* bloc) override { return new FormeNewVERPoudre(bloc); }
  FormeNewVERDefaut* nouveauDefaut() override { return new FormeNewVERPoudre(); }

  std::vector<double> volumes;  // of each particle's full ball, radius r_i (area in 2-D)
  std::vector<double> rayons;   // r_i
  // Fraction of the box the balls of radius r_i - e_i fill: the printed one.
  double densite = 0.0;

private:
  void lisParticules();
  void empileParticules();
};

extern template class FormeNewVERPoudre<2>;
extern template class FormeNewVERPoudre<3>;

void enregistreFormeNewVERPoudre();
