#pragma once

// A random population of spheres (discs in 2-D) in the box "Data.Dimensions"
// ("PopulationSpherique2", "PopulationSpherique3"). Each sphere draws a
// radius from "Data.DistributionVol" (volumes) or "Data.DistributionRay"
// (radii) and a safety distance from "Data.DistributionDistSec"; the packing
// places the spheres enlarged by their safety distance, and the population
// keeps each with its radius alone. "Data.DensiteVoulue" t thins the
// population at random down to a volume fraction of at most t (a fraction
// below t stops the run). The spheres are the cells; their Delaunay
// triangulation gives the neighbours and the colouring. Other keys:
// "Data.NbSitesMax" (required, >= 2), "Data.Algo", "Data.Optimisation",
// "Data.ChoixColoration", the output flags "Data.SortieCoorSites",
// "Data.SortieDistSec" ("DistSecPopulationSpherique.txt"),
// "Data.SortieVolumes", "Data.SortieRayons", "Data.SortieTriangulation",
// "Data.SortieDistInterparticulaire" (the gaps to the neighbours,
// "DistInterparticulairePopulationSpherique.txt") and "Data.SortiePreQuorvel".
// Every draw comes from the process's pseudo-random sequence, which is not
// seeded here: a caller that builds on several processes gives them one
// state first.
//
// The packing, the thinning and the gaps are shared with the spheres along
// cell boundaries ("Tzo"), whose messages name "PopulationSpherique" too.

#include "geometrie/ver/FormeNewVERDefaut.h"

#include <vector>

class ManagerDeFichier;

// The spheres of a population, in the order of their centres.
struct SpheresVER
{
  int d = 2;
  std::vector<double> centres;            // d per sphere
  std::vector<double> rayons;             // without the safety distance
  std::vector<double> distancesSecurite;
  std::vector<double> volumes;            // of the ball of each radius (area in 2-D)

  int nombre() const { return static_cast<int>(rayons.size()); }
  double volumeTotal() const;
  // Keeps the spheres whose flag is set, in their order.
  void garde(const std::vector<char>& gardees);
};

// Reads "Data.NbSitesMax", "Data.Dimensions", the two laws, "Data.Algo" and
// "Data.Optimisation" in this order, packs the spheres and returns them; the
// missing keys stop the run with the population's messages. `nomForme`
// names the generator in the message about a short list.
SpheresVER tireSpheresVER(int d, ManagerDeFichier* bloc, const char* nomForme, int& nombreSitesMax,
                          std::vector<double>& dimensions);

// Removes random spheres until their volume is at most `fraction` of the box
// volume: each removal draws q from the process's sequence and removes the
// sphere of rank q mod N among the N left.
// Returns the volume left, by those subtractions.
double eclaircitSpheresVER(SpheresVER& spheres, double fraction, double volumeBoite);

// For each sphere, the smallest and the mean surface-to-surface gap to its
// neighbours (the largest real and 0 without neighbours).
void distancesInterparticulairesVER(int d, int n, const double* centres, const double* rayons,
                                    const std::vector<std::vector<int>>& voisins, std::vector<double>& minimales,
                                    std::vector<double>& moyennes);

// "DistInterparticulairePopulationSpherique.txt" (master only): one line per
// sphere, its smallest gap, a blank, its mean gap.
void ecritDistancesInterparticulairesVER(int n, const double* minimales, const double* moyennes);

// What a population and the spheres along cell boundaries ("Tzo") share:
// their spheres become the sites, with the files and the gaps their blocks
// ask for.
class FormeNewVERSpheres : public FormeNewVERDefaut
{
public:
  using FormeNewVERDefaut::FormeNewVERDefaut;

  std::vector<double> volumes;
  std::vector<double> distancesSecurite;
  std::vector<double> distancesMinimales;  // 0 unless the gaps are asked for
  std::vector<double> distancesMoyennes;
  int sortieDistSec = 0;
  int sortieDistInterparticulaire = 0;
  // Volume fraction of the spheres kept: the printed one.
  double densite = 0.0;

protected:
  // The spheres become the sites (their radii into `rayons`); the master
  // writes the files of "Data.SortieCoorSites", "Data.SortieDistSec",
  // "Data.SortieVolumes", "Data.SortieRayons" and "Data.SortieTriangulation";
  // the plain Delaunay triangulation of the centres (every weight 0) gives
  // the neighbours and the colouring; "Data.SortieDistInterparticulaire"
  // asks for the gaps to the neighbours. Every process reads the keys.
  void adopteSpheres(int d, SpheresVER& spheres, std::vector<double>& rayons);
};

template <int d>
class FormeNewVERPopulationSpherique : public FormeNewVERSpheres
{
  static_assert(d == 2 || d == 3, "volume elements have 2 or 3 dimensions");

public:
  static constexpr const char* motType = "PopulationSpherique";

  explicit FormeNewVERPopulationSpherique(Exemplaire e);
  FormeNewVERPopulationSpherique() = default;
  explicit FormeNewVERPopulationSpherique(ManagerDeFichier* bloc);

  const char* nomType() const override { return nomFormeVER<FormeNewVERPopulationSpherique, d>().c_str(); }
  double distanceCellule(int cellule, const double* point) override;
  double distanceSignee(const double* point) override { return plusGrandeDistance(point, nullptr); }
  double distanceCouleur(int couleur, const double* point) override
  {
    return plusGrandeDistance(point, &cellulesCouleur[couleur]);
  }
  FormeNewVERDefaut* nouveau(ManagerDeFichier* bloc) override { return new FormeNewVERPopulationSpherique(bloc); }
  FormeNewVERDefaut* nouveauDefaut() override { return new FormeNewVERPopulationSpherique(); }

  std::vector<double> rayons;
};

extern template class FormeNewVERPopulationSpherique<2>;
extern template class FormeNewVERPopulationSpherique<3>;

void enregistreFormeNewVERPopulationSpherique();
