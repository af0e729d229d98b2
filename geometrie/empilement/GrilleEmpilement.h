#pragma once

// Uniform grid of sphere centres over a box, so that the packing's searches
// look only at the spheres near a point instead of every placed one. Centres
// outside the box go to the nearest border cell; a query box is clamped the
// same way, so it still reaches them. A search gathers candidates from the
// cells and then decides in its own scan order, which keeps its answers equal
// to a scan of every sphere.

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
  // Largest radius in the grid so far.
  double rayonMaximal() const { return rayonMax; }
  double cote() const { return h; }
  int nombre(int axe) const { return n[axe]; }
  // Appends the spheres of the cells (ix, iy) for ix0 <= ix <= ix1 (2-D only).
  void collecteLigne(int iy, int ix0, int ix1, std::vector<int>& liste) const;
  int indice(int axe, double x) const;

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

