/*
 * Turns a box and a pixel count into a regular grid, sizes its byte array and marks the points
 * covered by elements or solids. definitBoite sets the extents, calculeGrille derives resolution
 * and steps from them, and the array is sized last from the resolution; the drawing methods rely
 * on all three. Elements are drawn by sampling their inside and rounding each sample to a pixel,
 * solids by asking them about each candidate grid point.
 */
#include "geometrie/ecrans/EcranVirtuel.h"

#include "geometrie/ecrans/Forme.h"
#include "maillage/Maillage.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <new>

unsigned GrilleEcran::getPixel(unsigned i, unsigned j, unsigned k) const
{
  // Each axis is tested by itself because the flat index would wrap: with 4 steps along x, (5, 0,
  // 0) has the same position as (0, 1, 0).
  if (i > resolution[0] || j > resolution[1] || k > resolution[2]) return 0;
  const std::uint64_t p = indice(i, j, k);
  return p < pixels.size() ? pixels[p] : 0;
}

void GrilleEcran::definitBoite(const double* coinInferieur, const double* coinSuperieur, unsigned d, unsigned sommets)
{
  dimension = d;
  nbSommets = sommets;
  coinMin.assign(coinInferieur, coinInferieur + d);
  coinMax.assign(coinSuperieur, coinSuperieur + d);
  etendue.resize(d);
  for (unsigned l = 0; l < d; ++l) etendue[l] = coinMax[l] - coinMin[l];
  etendueMax = d > 0 ? etendue[0] : 0.0;
  for (unsigned l = 1; l < d; ++l) etendueMax = std::max(etendueMax, etendue[l]);
  // Also a box of no node (its corners inverted) or of coordinates that are
  // not numbers.
  if (!(etendueMax > 0.0) || !std::isfinite(etendueMax)) ErreurFatale("Erreur : Ecran : boite de taille nulle\n");
  pas.assign(d, 0.0);
  origine.assign(d, 0.0);
  inversePas.assign(d, 0.0);
  decalage.assign(d, 0.0);
  nbPixelsMax = 0;
  pixelsParUnite = 0.0;
  resolution[0] = resolution[1] = resolution[2] = 0;
}

void GrilleEcran::efface() { std::fill(pixels.begin(), pixels.end(), std::uint8_t(0)); }

std::uint64_t GrilleEcran::nombrePixels() const
{
  // A product past 64 bits is reported as the largest count, which no
  // table can hold.
  std::uint64_t n = 1;
  for (unsigned l = 0; l < 3; ++l)
    if (__builtin_mul_overflow(n, std::uint64_t(resolution[l]) + 1, &n)) return UINT64_MAX;
  return n;
}

void GrilleEcran::calculeGrille(unsigned n)
{
  nbPixelsMax = n;
  pixelsParUnite = n / etendueMax;
  for (unsigned l = 0; l < 3; ++l) {
    if (l < dimension) {
      // On a box of 2 by 1 with n = 100 there are 50 pixels per unit, hence 100 and 50 steps. The
      // negated test below also stops on a value that is not a number.
      const double r = pixelsSurAxe(n, l);
      // Every axis keeps its grid points countable in an unsigned.
      if (!(r < 4294967295.0))
        ErreurFatale("Erreur : Ecran : resolution %u : %g pixels sur l'axe %u\n", n, r, l);
      resolution[l] = r < 1.0 ? 1u : static_cast<unsigned>(r);
    } else {
      resolution[l] = 0;
    }
  }
  // A thin axis keeps two grid points, its two faces.
  for (unsigned l = 0; l < dimension; ++l) {
    // Extents 10 and 0.5 with n = 200 first give 200 and 10 steps; the ratio 0.05 then brings the
    // second axis down to 1. This must precede the step computation, which divides by the final
    // resolution.
    if (etendue[l] / etendueMax < 0.1) {
      std::cout << "Gestion maillage 3d-2d " << std::endl;
      resolution[l] = 1;
    }
  }
  std::cout << "Pour info : " << std::endl;
  for (unsigned l = 0; l < dimension; ++l)
    std::cout << "            " << "resolution[" << l << "] = " << resolution[l] << std::endl;
  std::cout << std::endl;
  // Dividing the extent by the rounded-up resolution puts the last grid point on the upper face.
  // inversePas x + decalage is then (x - coinMin) / pas: with coinMin 2, extent 4 and 8 steps, x =
  // 3 gives 2 * 3 - 4 = 2.
  for (unsigned l = 0; l < dimension; ++l) {
    pas[l] = etendue[l] / resolution[l];
    origine[l] = coinMin[l];
    inversePas[l] = 1.0 / pas[l];
    decalage[l] = -coinMin[l] / pas[l];
  }
}

void GrilleEcran::dimensionne(std::vector<std::uint8_t>& tableau, std::uint8_t valeur)
{
  if (!essaieDimensionner(tableau, valeur))
    ErreurFatale("Erreur : Ecran : %llu pixels ne tiennent pas en memoire (resolution %u)\n",
                 static_cast<unsigned long long>(nombrePixels()), nbPixelsMax);
}

bool GrilleEcran::essaieDimensionner(std::vector<std::uint8_t>& tableau, std::uint8_t valeur)
{
  const std::uint64_t n = nombrePixels();
  try {
    // A grid over the limit takes the same exit as a failed allocation, before the array is
    // touched; a resize that throws leaves it unchanged too.
    if (n > nbPixelsMaxTable || n > tableau.max_size()) throw std::bad_alloc();
    tableau.resize(static_cast<std::size_t>(n), valeur);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void GrilleEcran::verifieResolution() const
{
  if (pixels.empty()) ErreurFatale(" il faut donner une resolution -> setResolution \n");
}

void GrilleEcran::verifieElements(int dimensionMaillage, int sommetsMaillage, const char* ecran) const
{
  if (dimensionMaillage != static_cast<int>(dimension) || sommetsMaillage != static_cast<int>(nbSommets))
    ErreurFatale("Erreur : %s : un maillage de dimension %d a %d sommets par element ne se dessine pas sur un "
                 "ecran de dimension %u a %u sommets\n",
                 ecran, dimensionMaillage, sommetsMaillage, dimension, nbSommets);
}

bool GrilleEcran::sortDeLaBoite(const double* L, const double* U) const
{
  // The comparisons are strict, so an object touching a face of the box is still inside.
  for (unsigned l = 0; l < dimension; ++l)
    if (L[l] < coinMin[l] || U[l] > coinMax[l]) return true;
  return false;
}

bool GrilleEcran::copieSommets(const Simplex& element, double (&sommets)[maxCoordonnees]) const
{
  const int d = static_cast<int>(dimension);
  const int m = static_cast<int>(nbSommets);
  // Extra nodes are accepted and only the first nbSommets are copied; the product test keeps the
  // copy within the fixed array.
  if (element.getDimension() != d || element.getNbNoeuds() < m || m * d > maxCoordonnees) return false;
  for (int v = 0; v < m; ++v) std::copy(element.donneNoeud(v), element.donneNoeud(v) + d, sommets + v * d);
  return true;
}

void GrilleEcran::marqueSimplex(const Simplex& element, std::vector<std::uint8_t>& cible) const
{
  // An element of another shape than the screen's meshes marks nothing.
  double sommets[maxCoordonnees];
  if (!copieSommets(element, sommets)) return;
  parcourtDemiPixels(sommets, [&](const double* P) {
    std::uint64_t p = 0;
    if (pixelDuPoint(P, p)) cible[p] = 1;
  });
}

namespace {

// An index computed in reals, brought into 64 bits (a value that is not a
// number becomes `siRien`).
std::int64_t versIndice(double x, std::int64_t siRien)
{
  if (std::isnan(x)) return siRien;
  // Clamping comes before the conversion, which is undefined for a real outside the integer's
  // range. Truncation goes toward zero, so -0.4 becomes 0 and does not count as leaving the grid.
  return static_cast<std::int64_t>(std::clamp(std::trunc(x), -1.0e18, 1.0e18));
}

} // namespace

int GrilleEcran::dessineForme(const ZoneGeometrique& forme, bool clip, unsigned debord)
{
  verifieResolution();
  if (forme.donneDimension() < static_cast<int>(dimension))
    ErreurFatale("Erreur : Ecran : une forme %s de dimension %d ne se dessine pas sur un ecran de dimension %u\n",
                 forme.donneNom().c_str(), forme.donneDimension(), dimension);
  const std::unique_ptr<double[]> L = forme.boiteMin(), U = forme.boiteMax();
  std::int64_t lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  for (unsigned l = 0; l < dimension; ++l) {
    // The fallback values lie just outside the accepted range, so a bound that is not a number
    // counts as leaving the grid: refused unclipped, replaced by the end of the axis when clipped.
    lo[l] = versIndice((L[l] - coinMin[l]) / pas[l], -1);
    hi[l] = versIndice((U[l] - coinMin[l]) / pas[l], std::int64_t(resolution[l]) + 1 + debord);
    if (lo[l] < 0) {
      if (!clip) return 0;
      lo[l] = 0;
    }
    // The upper index is exclusive. With resolution 10 and no debord, 10 is accepted and points up
    // to 9 are tested, while 11 is refused, or when clipped stays 11 so that the last point, 10,
    // is tested.
    if (hi[l] > std::int64_t(resolution[l]) + debord) {
      if (!clip) return 0;
      hi[l] = std::int64_t(resolution[l]) + 1;
    }
  }
  // The point handed to the solid: three coordinates, those beyond the
  // screen's 0 (a three-dimensional solid reads them all).
  double point[3] = {0.0, 0.0, 0.0};
  // Along each row of pixels the solid may say which stretch can hold it;
  // only that stretch, widened by a pixel on either side, is tested, so the
  // pixels drawn are those of the test on every pixel of the box.
  const auto parcourt = [&](auto&& visite) {
    for (std::int64_t k = lo[2]; k < hi[2]; ++k)
      for (std::int64_t j = lo[1]; j < hi[1]; ++j) {
        const std::int64_t jk[2] = {j, k};
        for (unsigned l = 1; l < dimension; ++l) point[l] = coinMin[l] + static_cast<double>(jk[l - 1]) * pas[l];
        std::int64_t debut = lo[0], fin = hi[0];
        double a = 0.0, b = 0.0;
        if (forme.intervalleLigne(point, a, b)) {
          if (a > b) continue;
          // With coinMin 0, step 1 and a stretch from 2.3 to 4.6, ia is 1 and ib is 6, so points 1
          // to 5 are tested. An infinite bound leaves the whole row to test.
          const double ia = std::floor((a - coinMin[0]) / pas[0]) - 1.0, ib = std::floor((b - coinMin[0]) / pas[0]) + 2.0;
          if (std::isfinite(ia) && std::isfinite(ib)) {
            debut = std::max(debut, static_cast<std::int64_t>(std::max(ia, static_cast<double>(lo[0]))));
            fin = std::min(fin, static_cast<std::int64_t>(std::min(ib, static_cast<double>(hi[0]))));
          }
        }
        for (std::int64_t i = debut; i < fin; ++i) {
          point[0] = coinMin[0] + static_cast<double>(i) * pas[0];
          if (forme.contient(point) && !visite(indice(std::uint64_t(i), std::uint64_t(j), std::uint64_t(k))))
            return false;
        }
      }
    return true;
  };
  // Two objects may not overlap: the check draws nothing.
  if (!clip && !parcourt([&](std::uint64_t p) { return pixels[p] == 0; })) return 0;
  // Marking is a second walk, since a refusal found midway in a single one would leave part of the
  // solid drawn. The result is 1 even if the solid contains no grid point.
  parcourt([&](std::uint64_t p) {
    pixels[p] = 1;
    return true;
  });
  return 1;
}

int GrilleEcran::tientDans(const Maillage& A, const Maillage& B)
{
  const std::unique_ptr<double[]> cotesA(A.dimensionsBoite()), cotesB(B.dimensionsBoite());
  double plusGrandB = 0.0;
  for (int l = 0; l < B.donneDimension(); ++l) plusGrandB = std::max(plusGrandB, cotesB[l]);
  // If A's sides are 10, 4 and 5, a largest side of 4 in B fits and 4.5 does not.
  for (int l = 1; l < A.donneDimension(); ++l)
    if (plusGrandB > cotesA[l]) return 0;
  return 1;
}
