#pragma once

// Equal spheres (discs in 2-D) on a regular stacking in the box
// ("EmpilementRegulier2", "EmpilementRegulier3"): the sites are the centres
// of the lattice "Data.Empilement" ("Cubique", "CubiqueCentre",
// "CubiqueFaceCentree" in 3-D only, "Hexagonal") for the radius "Data.Rayon"
// or the volume "Data.Volume", at most "Data.NbSitesMax" of them. The cells
// are the spheres themselves ("Data.Cellule" "Sphere", the default) or the
// Voronoi cells of their centres ("Voronoi"), each shrunk by its epsilon;
// "Data.DensiteVoulue" rescales the radii to a target density. Nothing is
// drawn but the epsilons of "Data.DistributionEpsilon" (and the image
// colours on the master).

#include "geometrie/ver/FormeNewVERDefaut.h"

#include <vector>

template <int d>
class FormeNewVEREmpilementRegulier : public FormeNewVERDefaut
{
  static_assert(d == 2 || d == 3, "volume elements have 2 or 3 dimensions");

public:
  static constexpr const char* motType = "EmpilementRegulier";

  explicit FormeNewVEREmpilementRegulier(Exemplaire e);
  FormeNewVEREmpilementRegulier() = default;
  explicit FormeNewVEREmpilementRegulier(ManagerDeFichier* bloc);

  const char* nomType() const override { return nomFormeVER<FormeNewVEREmpilementRegulier, d>().c_str(); }
  double distanceCellule(int cellule, const double* point) override;
  double distanceSignee(const double* point) override { return plusGrandeDistance(point, nullptr); }
  double distanceCouleur(int couleur, const double* point) override
  {
    return plusGrandeDistance(point, &cellulesCouleur[couleur]);
  }
  FormeNewVERDefaut* nouveau(ManagerDeFichier* bloc) override { return new FormeNewVEREmpilementRegulier(bloc); }
  FormeNewVERDefaut* nouveauDefaut() override { return new FormeNewVEREmpilementRegulier(); }

  std::vector<double> volumes;  // of each sphere (area in 2-D)
  int empilement = 0;   // 0 Cubique, 1 CubiqueCentre, 2 CubiqueFaceCentree, 3 Hexagonal
  int typeCellule = 0;  // 0 Sphere, 1 Voronoi
  // Covered fraction of the box by the spheres shrunk by their epsilons.
  double densite = 0.0;
};

extern template class FormeNewVEREmpilementRegulier<2>;
extern template class FormeNewVEREmpilementRegulier<3>;

void enregistreFormeNewVEREmpilementRegulier();
