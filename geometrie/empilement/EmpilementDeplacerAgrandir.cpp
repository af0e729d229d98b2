// Moving and enlarging a finished packing: every sphere steps towards the
// barycentre of its neighbours in the weighted Delaunay triangulation (radii
// as weights) while it overlaps no neighbour and stays strictly inside the
// box; then, on the triangulation of the moved centres, every sphere grows
// until it touches its nearest neighbour. Counts, indices and shares are kept.
#include "geometrie/empilement/EmpilementSpheres.h"

#include "geometrie/ver/OutilsTessellation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace {

std::vector<std::vector<int>> voisinsPonderes(int d, int n, const double* longueurs, const double* centres,
                                              const double* rayons)
{
  OutilsTessellation outils;
  std::unique_ptr<int[]> triangulation(outils.triangulationPonderee(d, n, longueurs, centres, rayons));
  return outils.construitVoisins(d, n, triangulation.get()).listes;
}

} // namespace

void EmpilementSpheres::deplacerAgrandir()
{
  if (nbSpheres <= 0) return;
  deplacerVersVoisins(voisinsPonderes(dimension, nbSpheres, dimensions.data(), centres.data(), rayons.data()));
  agrandirJusquAuxVoisins(voisinsPonderes(dimension, nbSpheres, dimensions.data(), centres.data(), rayons.data()));
}

void EmpilementSpheres::deplacerVersVoisins(const std::vector<std::vector<int>>& voisins)
{
  const int d = dimension;
  double b[3], p[3];
  for (int j = 0; j < nbSpheres && j < static_cast<int>(voisins.size()); ++j) {
    const auto& liste = voisins[static_cast<std::size_t>(j)];
    // A sphere without neighbour has no barycentre: it stays.
    if (liste.empty()) continue;
    const double nombre = static_cast<double>(liste.size());
    for (int k = 0; k < d; ++k) b[k] = 0.0;
    for (int v : liste)
      for (int k = 0; k < d; ++k) b[k] += centres[static_cast<std::size_t>(v) * d + k] / nombre;
    double* c = &centres[static_cast<std::size_t>(j) * d];
    const double rj = rayons[static_cast<std::size_t>(j)];
    // Six damped steps, 0.3 down to 0.05; the first refused ends the moves.
    for (double e = 0.3; e >= 0.05; e -= 0.05) {
      bool accepte = true;
      for (int k = 0; k < d; ++k) {
        p[k] = (1 - e) * c[k] + e * b[k];
        if (!std::isfinite(p[k]) || !(p[k] - rj > 0) || !(p[k] + rj < dimensions[static_cast<std::size_t>(k)]))
          accepte = false;
      }
      for (std::size_t q = 0; accepte && q < liste.size(); ++q) {
        const int v = liste[q];
        double d2 = 0.0;
        for (int k = 0; k < d; ++k) {
          const double t = p[k] - centres[static_cast<std::size_t>(v) * d + k];
          d2 += t * t;
        }
        if (std::sqrt(d2) - rayons[static_cast<std::size_t>(v)] - rj < -tolerance) accepte = false;
      }
      if (!accepte) break;
      for (int k = 0; k < d; ++k) c[k] = p[k];
    }
  }
  // The grid no longer holds the centres.
  grillePrete = false;
}

void EmpilementSpheres::agrandirJusquAuxVoisins(const std::vector<std::vector<int>>& voisins)
{
  for (int k = 0; k < nbSpheres && k < static_cast<int>(voisins.size()); ++k) {
    const auto& liste = voisins[static_cast<std::size_t>(k)];
    // Without neighbour the gap would stay infinite: the radius is kept.
    if (liste.empty()) continue;
    double g = DBL_MAX;
    for (int h : liste)
      g = std::min(g, distanceCentres(centres.data(), k, h) - rayons[static_cast<std::size_t>(k)] -
                          rayons[static_cast<std::size_t>(h)]);
    if (g > 0 && std::isfinite(g)) rayons[static_cast<std::size_t>(k)] += g;
  }
}
