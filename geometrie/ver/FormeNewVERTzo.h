#pragma once

// Spheres along the cell boundaries of another volume element ("Tzo2",
// "Tzo3"): a population packed as for "PopulationSpherique" (same keys and
// messages), of which only the spheres whose centre lies in a band around
// the boundaries of the cells "Data.Cells" are kept: those where the cells'
// distanceSignee is at most the threshold "Data.Seuil" (default 1e-6).
// "Data.Cells" is a whole generator block of any registered kind. With
// "Data.DensiteVoulue" t the threshold widens by Vbox (t - f0) / B, f0 the
// fraction the band of "Data.Seuil" keeps and B the cells' boundary measure,
// each cell taken as the sphere of its radius (the cells must then have
// radii). The process's pseudo-random sequence is seeded with 0 before the
// cells are built and again at the end, so every process builds the same
// cells and spheres and leaves the sequence in the same state. The cells'
// own output files are written first and may be overwritten by the spheres'.

#include "geometrie/ver/FormeNewVERPopulationSpherique.h"

#include <memory>
#include <vector>

template <int d>
class FormeNewVERTzo : public FormeNewVERSpheres
{
  static_assert(d == 2 || d == 3, "volume elements have 2 or 3 dimensions");

public:
  static constexpr const char* motType = "Tzo";

  explicit FormeNewVERTzo(Exemplaire e);
  FormeNewVERTzo() = default;
  explicit FormeNewVERTzo(ManagerDeFichier* bloc);

  const char* nomType() const override { return nomFormeVER<FormeNewVERTzo, d>().c_str(); }
  double distanceCellule(int cellule, const double* point) override;
  double distanceSignee(const double* point) override { return plusGrandeDistance(point, nullptr); }
  double distanceCouleur(int couleur, const double* point) override
  {
    return plusGrandeDistance(point, &cellulesCouleur[couleur]);
  }
  FormeNewVERDefaut* nouveau(ManagerDeFichier* bloc) override { return new FormeNewVERTzo(bloc); }
  FormeNewVERDefaut* nouveauDefaut() override { return new FormeNewVERTzo(); }

  // Flags the spheres whose centre has a boundary distance (the cells'
  // distanceSignee) of `seuil` or less; every sphere is tested once.
  static std::vector<char> filtreBande(FormeNewVERDefaut& cellules, double seuil, const SpheresVER& spheres);
  // The cells' boundary measure: the sum over them of 2 pi R_k (2-D) or
  // 4 pi R_k^2 (3-D), R_k their radii (0 when they have none).
  static double mesureFrontieres(const FormeNewVERDefaut& cellules);

  std::unique_ptr<FormeNewVERDefaut> formeCellules;
};

extern template class FormeNewVERTzo<2>;
extern template class FormeNewVERTzo<3>;

void enregistreFormeNewVERTzo();
