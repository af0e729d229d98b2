/*
 * Sorts sphere centres into equal cells of one flat array, so that a box query reads just the
 * cells it overlaps. prepare sizes the arrays and must come first; ajoute and deplace then keep
 * the cell contents, the cell of each sphere and the occupancy bits in step. Queries clamp their
 * box with the same indice that placed the centres.
 */
#include "geometrie/empilement/GrilleEmpilement.h"

#include <algorithm>
#include <cmath>

void GrilleEmpilement::prepare(int dimension, const double* longueurs, double cote, long nbCellulesMax)
{
  dim = dimension;
  h = cote > 0.0 && std::isfinite(cote) ? cote : 1.0;
  nbCellulesMax = std::max(1L, nbCellulesMax);
  // Widen the cells until their number stays linear in the capacity.
  for (;;) {
    // Counted in double so that a huge product cannot overflow before the comparison. With lengths
    // 10 and 10, h = 1 and a limit of 30, 100 cells are too many; h = 2 gives 25 and the loop
    // ends.
    double total = 1.0;
    for (int k = 0; k < dim; ++k) total *= std::max(1.0, std::ceil(longueurs[k] / h));
    if (total <= static_cast<double>(nbCellulesMax)) break;
    h *= 2.0;
  }
  long total = 1;
  for (int k = 0; k < 3; ++k) {
    // An axis beyond dim gets one cell, so the three-axis loops also serve in 2-D.
    n[k] = k < dim ? std::max(1, static_cast<int>(std::ceil(longueurs[k] / h))) : 1;
    total *= n[k];
  }
  cellules.assign(static_cast<std::size_t>(total), {});
  celluleDe.clear();
  const int couches = n[dim - 1];
  motsParColonne = (couches + 63) / 64;
  occupation.assign(static_cast<std::size_t>(total / couches) * static_cast<std::size_t>(motsParColonne), 0);
  rayonMax = 0.0;
}

void GrilleEmpilement::vide()
{
  for (auto& c : cellules) c.clear();
  celluleDe.clear();
  std::fill(occupation.begin(), occupation.end(), 0);
  rayonMax = 0.0;
}

void GrilleEmpilement::marqueOccupation(long k, bool occupee)
{
  // The last axis varies slowest, so each layer is one contiguous run. With n = {4, 3, 70}, cell
  // 800 is layer 66 of column 8: at two words a column, bit 2 of word 17.
  const long parCouche = static_cast<long>(cellules.size()) / n[dim - 1];
  const long couche = k / parCouche;
  std::uint64_t& mot = occupation[static_cast<std::size_t>(k % parCouche) * static_cast<std::size_t>(motsParColonne) +
                                  static_cast<std::size_t>(couche / 64)];
  const std::uint64_t bit = std::uint64_t{1} << (couche % 64);
  mot = occupee ? mot | bit : mot & ~bit;
}

void GrilleEmpilement::couchesOccupees(const double* bas, const double* haut, std::vector<std::uint64_t>& masque) const
{
  int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bornesCellules(bas, haut, lo, hi);
  masque.assign(static_cast<std::size_t>(motsParColonne), 0);
  // The box's extent along the last axis plays no part: whole columns are merged.
  const int dernier = dim - 1;
  // Columns are numbered over the axes before the last, the first fastest.
  for (int y = dernier > 1 ? lo[1] : 0; y <= (dernier > 1 ? hi[1] : 0); ++y)
    for (int x = lo[0]; x <= hi[0]; ++x) {
      const std::size_t colonne = static_cast<std::size_t>(dernier > 1 ? y * n[0] + x : x);
      for (int m = 0; m < motsParColonne; ++m)
        masque[static_cast<std::size_t>(m)] |= occupation[colonne * static_cast<std::size_t>(motsParColonne) + m];
    }
}

int GrilleEmpilement::indice(int axe, double x) const
{
  // A non-finite coordinate goes to the first cell; its searches fail anyway.
  if (!(x > 0.0)) return 0;
  const double q = x / h;
  // Compared as a double, so a quotient too large for int never reaches the cast.
  if (q >= n[axe] - 1) return n[axe] - 1;
  return static_cast<int>(q);
}

long GrilleEmpilement::cellule(const double* c) const
{
  long k = 0;
  // With n = {4, 3, 2}, cell (1, 2, 1) gets (1 * 3 + 2) * 4 + 1 = 21; the query loops must use
  // this same numbering.
  for (int a = dim - 1; a >= 0; --a) k = k * n[a] + indice(a, c[a]);
  return k;
}

void GrilleEmpilement::ajoute(int i, const double* c, double r)
{
  // Indices may come in any order; skipped ones stay at -1.
  if (static_cast<std::size_t>(i) >= celluleDe.size()) celluleDe.resize(static_cast<std::size_t>(i) + 1, -1);
  const long k = cellule(c);
  Entree s{{0.0, 0.0, 0.0}, r, i};
  std::copy(c, c + dim, s.c);
  cellules[static_cast<std::size_t>(k)].push_back(s);
  celluleDe[static_cast<std::size_t>(i)] = k;
  marqueOccupation(k, true);
  rayonMax = std::max(rayonMax, r);
}

void GrilleEmpilement::ajouteTous(int n, const double* centres, const double* rayons)
{
  std::vector<int> comptes(cellules.size(), 0);
  // Counting first lets each cell reserve once, in cell order, before ajoute fills it. The
  // parameter n hides the member n here.
  for (int i = 0; i < n; ++i) ++comptes[static_cast<std::size_t>(cellule(centres + static_cast<std::size_t>(i) * dim))];
  // Room for a few more, as spheres move between cells.
  for (std::size_t k = 0; k < cellules.size(); ++k)
    if (comptes[k] > 0) cellules[k].reserve(static_cast<std::size_t>(comptes[k]) + 2);
  for (int i = 0; i < n; ++i) ajoute(i, centres + static_cast<std::size_t>(i) * dim, rayons[i]);
}

void GrilleEmpilement::deplace(int i, const double* c)
{
  const long avant = celluleDe[static_cast<std::size_t>(i)];
  const long apres = cellule(c);
  auto& ancienne = cellules[static_cast<std::size_t>(avant)];
  const auto place = std::find_if(ancienne.begin(), ancienne.end(), [i](const Entree& s) { return s.i == i; });
  // Copied by value, radius and index included, because the erase below invalidates place.
  Entree s = *place;
  std::copy(c, c + dim, s.c);
  if (avant == apres) {
    *place = s;
    return;
  }
  ancienne.erase(place);
  // Other spheres may remain in the cell, so its bit goes only with the last one.
  if (ancienne.empty()) marqueOccupation(avant, false);
  cellules[static_cast<std::size_t>(apres)].push_back(s);
  celluleDe[static_cast<std::size_t>(i)] = apres;
  marqueOccupation(apres, true);
}

void GrilleEmpilement::bornesCellules(const double* bas, const double* haut, int* lo, int* hi) const
{
  for (int a = 0; a < dim; ++a) {
    lo[a] = indice(a, bas[a]);
    // A NaN upper bound opens the range to the last cell, as indice alone would give 0 and cut the
    // query short.
    hi[a] = std::isnan(haut[a]) ? n[a] - 1 : indice(a, haut[a]);
  }
}

void GrilleEmpilement::collecte(const double* bas, const double* haut, std::vector<int>& liste) const
{
  int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bornesCellules(bas, haut, lo, hi);
  for (int z = lo[2]; z <= hi[2]; ++z)
    for (int y = lo[1]; y <= hi[1]; ++y)
      for (int x = lo[0]; x <= hi[0]; ++x) {
        for (const Entree& s : cellules[(static_cast<std::size_t>(z) * n[1] + y) * n[0] + x]) liste.push_back(s.i);
      }
}

void GrilleEmpilement::collecteLigne(int iy, int ix0, int ix1, std::vector<int>& liste) const
{
  // The indices are not clamped, so they must lie within the grid; ix0 > ix1 adds nothing.
  for (int x = ix0; x <= ix1; ++x) {
    for (const Entree& s : cellules[static_cast<std::size_t>(iy) * n[0] + x]) liste.push_back(s.i);
  }
}
