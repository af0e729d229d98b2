#pragma once

// The Voronoi cells of n sites in the box ("Voronoi2", "Voronoi3"): the cell
// of a site holds the points nearer to it than to any other site, shrunk by
// the site's offset. Keys: "Data.NbSites" (n >= 2, required);
// "Data.Dimensions" (d reals) with "Data.CoorSites" (n x d reals) or sites
// drawn uniformly in the box, or else "Data.DistributionCoor" (a law of d
// components bounded by [0, Lj]); "Data.Epsilons" (n reals) or
// "Data.DistributionEpsilon", else zero offsets; the output flags
// "Data.SortieCoorSites", "Data.SortieEpsilons", "Data.SortieTriangulation",
// "Data.SortieCaracCellules"; "Data.ChoixColoration" (default 1);
// "Data.SortiePreQuorvel" (voxel edge, image choice) for the voxel images.
// Drawn sites come from the process's pseudo-random sequence: a caller that
// builds on several processes gives them one state first.

#include "geometrie/ver/FormeNewVERDefaut.h"

template <int d>
class FormeNewVERVoronoi : public FormeNewVERDefaut
{
  static_assert(d == 2 || d == 3, "volume elements have 2 or 3 dimensions");

public:
  static constexpr const char* motType = "Voronoi";

  explicit FormeNewVERVoronoi(Exemplaire e);
  FormeNewVERVoronoi() = default;
  explicit FormeNewVERVoronoi(ManagerDeFichier* bloc);

  const char* nomType() const override { return nomFormeVER<FormeNewVERVoronoi, d>().c_str(); }
  double distanceCellule(int cellule, const double* point) override { return distancePuissance(cellule, point, d, nullptr); }
  double distanceSignee(const double* point) override { return plusGrandeDistance(point, nullptr); }
  double distanceCouleur(int couleur, const double* point) override
  {
    return plusGrandeDistance(point, &cellulesCouleur[couleur]);
  }
  FormeNewVERDefaut* nouveau(ManagerDeFichier* bloc) override { return new FormeNewVERVoronoi(bloc); }
  FormeNewVERDefaut* nouveauDefaut() override { return new FormeNewVERVoronoi(); }
};

extern template class FormeNewVERVoronoi<2>;
extern template class FormeNewVERVoronoi<3>;

void enregistreFormeNewVERVoronoi();
