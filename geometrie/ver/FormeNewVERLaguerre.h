#pragma once

// The Laguerre (power) cells of a sphere packing ("Laguerre2", "Laguerre3"):
// every packed sphere is a site weighted by its radius, and the cell of site
// i holds the points x whose power |x - s_i|^2 - r_i^2 is the smallest. The
// sizes follow the law "Data.DistributionVol" (sphere volumes, areas in 2-D)
// or "Data.DistributionRay" (radii). The packing runs twice: the first run
// measures the density phi the law reaches in the box "Data.Dimensions", the
// second scales every drawn volume by phi, so that the cells, which fill the
// box, have on average the volumes the law draws. Other keys:
// "Data.NbSitesMax" (required, >= 2), "Data.Algo", "Data.Optimisation",
// "Data.Epsilons" or "Data.DistributionEpsilon", "Data.ChoixColoration" and
// the output flags (Voronoi's, plus "Data.SortieVolumes" and
// "Data.SortieRayons"). "CaracteristiquesCellules.txt" lists only the cells
// whose sphere lies inside the box. Every draw comes from the process's
// pseudo-random sequence: a caller that builds on several processes gives
// them one state first.

#include "geometrie/ver/FormeNewVERDefaut.h"

#include <vector>

template <int d>
class FormeNewVERLaguerre : public FormeNewVERDefaut
{
  static_assert(d == 2 || d == 3, "volume elements have 2 or 3 dimensions");

public:
  static constexpr const char* motType = "Laguerre";

  explicit FormeNewVERLaguerre(Exemplaire e);
  FormeNewVERLaguerre() = default;
  explicit FormeNewVERLaguerre(ManagerDeFichier* bloc);

  const char* nomType() const override { return nomFormeVER<FormeNewVERLaguerre, d>().c_str(); }
  double distanceCellule(int cellule, const double* point) override;
  double distanceSignee(const double* point) override { return plusGrandeDistance(point, nullptr); }
  double distanceCouleur(int couleur, const double* point) override
  {
    return plusGrandeDistance(point, &cellulesCouleur[couleur]);
  }
  FormeNewVERDefaut* nouveau(ManagerDeFichier* bloc) override { return new FormeNewVERLaguerre(bloc); }
  FormeNewVERDefaut* nouveauDefaut() override { return new FormeNewVERLaguerre(); }

  // The sites whose sphere lies inside the box, within a tolerance of the
  // box diagonal / 10^6, in increasing order.
  std::vector<int> sitesDansBoite() const;

  std::vector<double> volumes;  // of each site's sphere (area in 2-D)
};

extern template class FormeNewVERLaguerre<2>;
extern template class FormeNewVERLaguerre<3>;

void enregistreFormeNewVERLaguerre();
