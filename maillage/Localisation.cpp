#include "maillage/Localisation.h"

#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <vector>

namespace lot {

namespace {

// The 16 low bits of x moved to the even bits of the result.
std::uint64_t etale2(std::uint32_t x)
{
  std::uint64_t v = x & 0xffffu;
  v = (v | (v << 8)) & 0x00ff00ffu;
  v = (v | (v << 4)) & 0x0f0f0f0fu;
  v = (v | (v << 2)) & 0x33333333u;
  return (v | (v << 1)) & 0x55555555u;
}

// The 10 low bits of x moved to every third bit of the result.
std::uint64_t etale3(std::uint32_t x)
{
  std::uint64_t v = x & 0x3ffu;
  v = (v | (v << 16)) & 0x030000ffu;
  v = (v | (v << 8)) & 0x0300f00fu;
  v = (v | (v << 4)) & 0x030c30c3u;
  return (v | (v << 2)) & 0x09249249u;
}

// The points' indices along the Morton curve of their bounding box: each
// coordinate is cut into 32 / dimension bits over the box's side on its axis,
// the bits interleaved into a key, and the keys sorted by a radix sort (four
// passes of eight bits, linear in the number of points). Every point gets
// a place: an infinite coordinate takes the side it points to, a NaN the
// lower side.
std::vector<int> ordreMorton(const double* points, int nbPoints, int dimension)
{
  const int bits = 32 / dimension;
  const double cellules = std::ldexp(1.0, bits);
  std::vector<double> bas(dimension, std::numeric_limits<double>::infinity());
  std::vector<double> haut(dimension, -std::numeric_limits<double>::infinity());
  for (int i = 0; i < nbPoints; ++i)
    for (int k = 0; k < dimension; ++k) {
      const double x = points[static_cast<std::size_t>(i) * dimension + k];
      if (!std::isfinite(x)) continue;
      bas[k] = std::min(bas[k], x);
      haut[k] = std::max(haut[k], x);
    }
  std::vector<double> echelle(dimension);
  for (int k = 0; k < dimension; ++k) echelle[k] = cellules / (haut[k] - bas[k]);
  // (key, index) pairs, the key in the upper half.
  std::vector<std::uint64_t> cles(nbPoints), travail(nbPoints);
  std::uint32_t tranche[3] = {0, 0, 0};
  for (int i = 0; i < nbPoints; ++i) {
    for (int k = 0; k < dimension; ++k) {
      const double t = (points[static_cast<std::size_t>(i) * dimension + k] - bas[k]) * echelle[k];
      // Also 0 for NaN, a flat axis (0 times infinity) and an axis with no
      // finite coordinate.
      tranche[k] = t > 0.0 ? static_cast<std::uint32_t>(std::min(t, cellules - 1.0)) : 0u;
    }
    // The bits interleaved, axis 0 the most significant of each group.
    std::uint64_t cle = tranche[0];
    if (dimension == 2) cle = (etale2(tranche[0]) << 1) | etale2(tranche[1]);
    if (dimension == 3) cle = (etale3(tranche[0]) << 2) | (etale3(tranche[1]) << 1) | etale3(tranche[2]);
    cles[i] = (cle << 32) | static_cast<std::uint32_t>(i);
  }
  for (int passe = 0; passe < 4; ++passe) {
    const int decalage = 32 + 8 * passe;
    std::size_t debuts[257] = {};
    for (std::uint64_t c : cles) ++debuts[((c >> decalage) & 255u) + 1];
    for (int b = 0; b < 256; ++b) debuts[b + 1] += debuts[b];
    for (std::uint64_t c : cles) travail[debuts[(c >> decalage) & 255u]++] = c;
    cles.swap(travail);
  }
  std::vector<int> ordre(nbPoints);
  for (int i = 0; i < nbPoints; ++i) ordre[i] = static_cast<int>(cles[i] & 0xffffffffu);
  return ordre;
}

} // namespace

void Localisation::LocaliseLot(const double* points, int nbPoints, int dimension, int mode, int* lignes,
                               double* criteres, double* coordonnees, int pas)
{
  if (dimension < 1 || dimension > 3)
    ErreurFatale("Erreur : une localisation par lot demande des points de dimension 1, 2 ou 3\n");
  if (nbPoints <= 0) return;
  const std::vector<int> ordre = ordreMorton(points, nbPoints, dimension);
  // The points copied in the curve's order first: in the caller's array the
  // next point is anywhere, and each search would begin by waiting for it.
  std::vector<double> suite(static_cast<std::size_t>(nbPoints) * dimension);
  for (int j = 0; j < nbPoints; ++j)
    std::copy_n(points + static_cast<std::size_t>(ordre[j]) * dimension, dimension,
                &suite[static_cast<std::size_t>(j) * dimension]);
  for (int j = 0; j < nbPoints; ++j) {
    const int i = ordre[j];
    lignes[i] = Localise(&suite[static_cast<std::size_t>(j) * dimension], &criteres[i],
                         coordonnees + static_cast<std::size_t>(i) * pas, mode);
  }
}

// A locator that has no such search says so on every call and answers the
// neutral value; the caller goes on.
std::size_t Localisation::LocaliseTous(const double*, double, double, double, const void*, const double*,
                                       const double*, ListeFacesProches& liste)
{
  std::cout << "Pas implemente" << std::endl;
  return liste.size();
}

double Localisation::Distance(const double*, int)
{
  std::cout << "Pas implemente" << std::endl;
  return 0.0;
}

} // namespace lot
