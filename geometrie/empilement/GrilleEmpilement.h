#pragma once

// Uniform grid of sphere centres over a box, so that the packing's searches
// look only at the spheres near a point instead of every placed one. Centres
// outside the box go to the nearest border cell; a query box is clamped the
// same way, so it still reaches them. A search gathers candidates from the
// cells and then decides in its own scan order, which keeps its answers equal
// to a scan of every sphere.

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

class GrilleEmpilement {
public:
  // `dimension` lengths; cells of side at least `cote`, no more than about
  // `nbCellulesMax` of them.
  void prepare(int dimension, const double* longueurs, double cote, long nbCellulesMax);
  void vide();
  // Sphere i at centre c (dimension values), radius r.
  void ajoute(int i, const double* c, double r);
  // Spheres 0 to n - 1 (centres one after the other, dimension values
  // each), as ajoute would in index order, the cells' storage laid out in
  // cell order so that neighbouring cells sit close in memory.
  void ajouteTous(int n, const double* centres, const double* rayons);
  // Moves sphere i (already in the grid) to centre c.
  void deplace(int i, const double* c);
  // Appends the spheres of every cell that meets the box [bas, haut].
  void collecte(const double* bas, const double* haut, std::vector<int>& liste) const;
  // Calls f(i, c, r) for the same spheres in the same order, without the
  // list; c and r are the centre and radius the grid holds for sphere i
  // (as last given to ajoute or deplace), read from the cell itself. An f
  // that returns a bool stops the walk by returning false; parcourt then
  // returns false.
  template <class F>
  bool parcourt(const double* bas, const double* haut, F&& f) const;
  // The same over the cells that meet the ball of radius `rayon` around
  // `centre` (border cells reaching out to the centres clamped into them):
  // every sphere whose centre lies in the ball is visited, and some others.
  template <class F>
  bool parcourtBoule(const double* centre, double rayon, F&& f) const;
  // Largest radius in the grid so far.
  double rayonMaximal() const { return rayonMax; }
  double cote() const { return h; }
  int nombre(int axe) const { return n[axe]; }
  // Appends the spheres of the cells (ix, iy) for ix0 <= ix <= ix1 (2-D only).
  void collecteLigne(int iy, int ix0, int ix1, std::vector<int>& liste) const;
  int indice(int axe, double x) const;
  // The layers (last axis) in which some cell of the columns that meet the
  // box [bas, haut] along the other axes holds a sphere: bit k of word k / 64
  // for layer k.
  void couchesOccupees(const double* bas, const double* haut, std::vector<std::uint64_t>& masque) const;

private:
  int dim = 2;
  int n[3] = {1, 1, 1};
  double h = 1.0;
  double rayonMax = 0.0;
  // A sphere in its cell, with its centre and radius beside it so that a
  // search reads each cell in one sweep.
  struct Entree {
    double c[3];
    double r;
    int i;
  };
  std::vector<std::vector<Entree>> cellules;
  std::vector<long> celluleDe; // by sphere index, -1 when absent
  // By column (the cells that differ in the last axis alone), the layers
  // whose cell is not empty, motsParColonne words each.
  std::vector<std::uint64_t> occupation;
  int motsParColonne = 1;
  void marqueOccupation(long k, bool occupee);
  // Distance along `axe` from x to the cell of index i, the border cells
  // open outwards, every cell widened by a margin for the rounding of
  // indice().
  double ecartCellule(int axe, int i, double x) const
  {
    const double marge = 1e-9 * h;
    if (i > 0 && x < i * h - marge) return i * h - marge - x;
    if (i < n[axe] - 1 && x > (i + 1) * h + marge) return x - (i + 1) * h - marge;
    return 0.0;
  }
  long cellule(const double* c) const;
  // The cell ranges, by axis, of a query box.
  void bornesCellules(const double* bas, const double* haut, int* lo, int* hi) const;
};

template <class F>
bool GrilleEmpilement::parcourt(const double* bas, const double* haut, F&& f) const
{
  int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bornesCellules(bas, haut, lo, hi);
  for (int z = lo[2]; z <= hi[2]; ++z)
    for (int y = lo[1]; y <= hi[1]; ++y)
      for (int x = lo[0]; x <= hi[0]; ++x)
        for (const Entree& s : cellules[(static_cast<std::size_t>(z) * n[1] + y) * n[0] + x]) {
          if constexpr (std::is_same_v<std::invoke_result_t<F&, int, const double*, double>, bool>) {
            if (!f(s.i, s.c, s.r)) return false;
          } else {
            f(s.i, s.c, s.r);
          }
        }
  return true;
}

template <class F>
bool GrilleEmpilement::parcourtBoule(const double* centre, double rayon, F&& f) const
{
  double bas[3] = {0.0, 0.0, 0.0}, haut[3] = {0.0, 0.0, 0.0};
  bool fini = std::isfinite(rayon);
  for (int a = 0; a < dim; ++a) {
    bas[a] = centre[a] - rayon;
    haut[a] = centre[a] + rayon;
    fini = fini && std::isfinite(centre[a]);
  }
  if (!fini) return parcourt(bas, haut, f);
  int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bornesCellules(bas, haut, lo, hi);
  const double limite = rayon * (1 + 1e-9);
  const double limite2 = limite * limite;
  for (int z = lo[2]; z <= hi[2]; ++z) {
    const double ez = dim > 2 ? ecartCellule(2, z, centre[2]) : 0.0;
    for (int y = lo[1]; y <= hi[1]; ++y) {
      const double ey = ecartCellule(1, y, centre[1]);
      const double eyz = ey * ey + ez * ez;
      if (eyz > limite2) continue;
      for (int x = lo[0]; x <= hi[0]; ++x) {
        const double ex = ecartCellule(0, x, centre[0]);
        if (ex * ex + eyz > limite2) continue;
        for (const Entree& s : cellules[(static_cast<std::size_t>(z) * n[1] + y) * n[0] + x]) {
          if constexpr (std::is_same_v<std::invoke_result_t<F&, int, const double*, double>, bool>) {
            if (!f(s.i, s.c, s.r)) return false;
          } else {
            f(s.i, s.c, s.r);
          }
        }
      }
    }
  }
  return true;
}

