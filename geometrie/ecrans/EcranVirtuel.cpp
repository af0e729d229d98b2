#include "geometrie/ecrans/EcranVirtuel.h"

#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <iostream>
#include <new>

unsigned GrilleEcran::getPixel(unsigned i, unsigned j, unsigned k) const
{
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
  return (std::uint64_t(resolution[0]) + 1) * (std::uint64_t(resolution[1]) + 1) * (std::uint64_t(resolution[2]) + 1);
}

bool GrilleEcran::pixelDuPoint(const double* point, std::uint64_t& position) const
{
  unsigned ijk[3] = {0, 0, 0};
  for (unsigned l = 0; l < dimension; ++l)
    if (!indicePixel(point[l], inversePas[l], decalage[l], resolution[l], ijk[l])) return false;
  position = indice(ijk[0], ijk[1], ijk[2]);
  return true;
}

void GrilleEcran::calculeGrille(unsigned n)
{
  nbPixelsMax = n;
  pixelsParUnite = n / etendueMax;
  for (unsigned l = 0; l < 3; ++l) {
    if (l < dimension) {
      const double r = std::ceil(pixelsParUnite * etendue[l]);
      resolution[l] = r < 1.0 ? 1u : static_cast<unsigned>(r);
    } else {
      resolution[l] = 0;
    }
  }
  // A thin axis keeps two grid points, its two faces.
  for (unsigned l = 0; l < dimension; ++l) {
    if (etendue[l] / etendueMax < 0.1) {
      std::cout << "Gestion maillage 3d-2d " << std::endl;
      resolution[l] = 1;
    }
  }
  std::cout << "Pour info : " << std::endl;
  for (unsigned l = 0; l < dimension; ++l)
    std::cout << "            " << "resolution[" << l << "] = " << resolution[l] << std::endl;
  std::cout << std::endl;
  for (unsigned l = 0; l < dimension; ++l) {
    pas[l] = etendue[l] / resolution[l];
    origine[l] = coinMin[l];
    inversePas[l] = 1.0 / pas[l];
    decalage[l] = -coinMin[l] / pas[l];
  }
}

void GrilleEcran::dimensionnePixels()
{
  const std::uint64_t n = nombrePixels();
  try {
    if (n > pixels.max_size()) throw std::bad_alloc();
    pixels.resize(static_cast<std::size_t>(n), std::uint8_t(0));
  } catch (const std::bad_alloc&) {
    ErreurFatale("Erreur : Ecran : %llu pixels ne tiennent pas en memoire (resolution %u)\n",
                 static_cast<unsigned long long>(n), nbPixelsMax);
  }
}

void GrilleEcran::marqueSimplex(const Simplex& element, std::vector<std::uint8_t>& cible) const
{
  const int d = static_cast<int>(dimension);
  const int m = static_cast<int>(nbSommets);
  // An element of another shape than the screen's meshes marks nothing.
  if (element.getDimension() != d || element.getNbNoeuds() < m) return;
  std::vector<double> sommets(static_cast<std::size_t>(m) * d);
  for (int v = 0; v < m; ++v) std::copy(element.donneNoeud(v), element.donneNoeud(v) + d, sommets.data() + v * d);
  parcourtEchantillons(sommets.data(), m, d, pas.data(), 0.5, [&](const double* P) {
    std::uint64_t p = 0;
    if (pixelDuPoint(P, p)) cible[p] = 1;
  });
}
