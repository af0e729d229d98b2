#include "maillage/GrilleElements.h"

#include "maillage/Maillage.h"
#include "maillage/Simplex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

GrilleElements::GrilleElements(const Maillage& m) : maillage(m)
{
  dimension = m.donneDimension();
  nbVolumes = std::max(m.donneNbElementsVolumiques(), 0);
  const int d = dimension;
  coinMin.assign(static_cast<std::size_t>(d), DBL_MAX);
  coinMax.assign(static_cast<std::size_t>(d), -DBL_MAX);
  nbCellules.assign(static_cast<std::size_t>(d), 1);
  inverseCote.assign(static_cast<std::size_t>(d), 0.0);
  debuts.assign(2, 0);
  if (d < 1 || d > 3 || nbVolumes == 0 || m.donneNbNoeuds() < 1) return;
  m.boiteEnglobante(coinMin.data(), coinMax.data());

  // Cubic cells of the mean volume per element, on the axes that have an
  // extent; every axis at most as many cells as there are elements.
  double volume = 1.0;
  int axesEtendus = 0;
  for (int l = 0; l < d; ++l) {
    const double e = coinMax[l] - coinMin[l];
    if (e > 0.0) {
      volume *= e;
      ++axesEtendus;
    }
  }
  const double cote = axesEtendus > 0 ? std::pow(volume / nbVolumes, 1.0 / axesEtendus) : 0.0;
  for (int l = 0; l < d; ++l) {
    const double e = coinMax[l] - coinMin[l];
    if (e > 0.0 && cote > 0.0)
      nbCellules[l] = static_cast<int>(std::clamp(std::floor(e / cote), 1.0, static_cast<double>(nbVolumes)));
  }
  // A flat box would give far more cells than elements: halve the longest
  // rows until the count is near the element count.
  const auto compte = [&]() {
    std::size_t n = 1;
    for (int l = 0; l < d; ++l) n *= static_cast<std::size_t>(nbCellules[l]);
    return n;
  };
  std::size_t total = compte();
  while (total > 2 * static_cast<std::size_t>(nbVolumes) + 8) {
    const auto plus = std::max_element(nbCellules.begin(), nbCellules.end());
    *plus = std::max(1, *plus / 2);
    total = compte();
  }
  for (int l = 0; l < d; ++l) {
    const double e = coinMax[l] - coinMin[l];
    inverseCote[l] = e > 0.0 ? nbCellules[l] / e : 0.0;
  }

  // Two passes over the element boxes: the counts, then the lists (filled
  // in element order, so each list is increasing).
  simplex.reset(m.creeSimplex());
  lambda.resize(static_cast<std::size_t>(m.donneNbSommets()));
  std::vector<int> bas(static_cast<std::size_t>(nbVolumes) * d), haut(bas.size());
  std::vector<double> emin(static_cast<std::size_t>(d)), emax(emin);
  debuts.assign(total + 1, 0);
  const auto parcourtCellules = [&](int e, auto&& visite) {
    const int* b = bas.data() + static_cast<std::size_t>(e) * d;
    const int* h = haut.data() + static_cast<std::size_t>(e) * d;
    int ijk[3] = {b[0], d > 1 ? b[1] : 0, d > 2 ? b[2] : 0};
    const int fin[3] = {h[0], d > 1 ? h[1] : 0, d > 2 ? h[2] : 0};
    for (ijk[2] = d > 2 ? b[2] : 0; ijk[2] <= fin[2]; ++ijk[2])
      for (ijk[1] = d > 1 ? b[1] : 0; ijk[1] <= fin[1]; ++ijk[1])
        for (ijk[0] = b[0]; ijk[0] <= fin[0]; ++ijk[0]) {
          std::size_t c = static_cast<std::size_t>(ijk[d - 1]);
          for (int l = d - 2; l >= 0; --l) c = c * static_cast<std::size_t>(nbCellules[l]) + static_cast<std::size_t>(ijk[l]);
          visite(c);
        }
  };
  for (int e = 0; e < nbVolumes; ++e) {
    m.donneSimplex(e, simplex.get())->boiteEnglobante(emin.data(), emax.data());
    for (int l = 0; l < d; ++l) {
      bas[static_cast<std::size_t>(e) * d + l] = cellule(emin[l], l);
      haut[static_cast<std::size_t>(e) * d + l] = cellule(emax[l], l);
    }
    parcourtCellules(e, [&](std::size_t c) { ++debuts[c + 1]; });
  }
  for (std::size_t c = 0; c < total; ++c) debuts[c + 1] += debuts[c];
  elements.resize(debuts[total]);
  std::vector<std::size_t> places(debuts.begin(), debuts.end() - 1);
  for (int e = 0; e < nbVolumes; ++e) parcourtCellules(e, [&](std::size_t c) { elements[places[c]++] = e; });
}

GrilleElements::~GrilleElements() = default;

int GrilleElements::cellule(double x, int l) const
{
  // Monotone in x: an element's box spans the cells of every point in it.
  const double u = std::floor((x - coinMin[l]) * inverseCote[l]);
  return static_cast<int>(std::clamp(u, 0.0, static_cast<double>(nbCellules[l] - 1)));
}

int GrilleElements::chercheElementStrict(const double* point) const
{
  if (!simplex) return -1;
  // No element holds strictly a point outside the nodes' box.
  for (int l = 0; l < dimension; ++l)
    if (!(point[l] >= coinMin[l] && point[l] <= coinMax[l])) return -1;
  std::size_t c = static_cast<std::size_t>(cellule(point[dimension - 1], dimension - 1));
  for (int l = dimension - 2; l >= 0; --l)
    c = c * static_cast<std::size_t>(nbCellules[l]) + static_cast<std::size_t>(cellule(point[l], l));
  for (std::size_t k = debuts[c]; k < debuts[c + 1]; ++k) {
    const int e = elements[k];
    maillage.donneSimplex(e, simplex.get())->coordonneesBarycentriques(point, lambda.data());
    if (std::all_of(lambda.begin(), lambda.end(), [](double x) { return x > 0.0; })) return e;
  }
  return -1;
}
