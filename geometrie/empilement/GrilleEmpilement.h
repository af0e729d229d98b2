#pragma once

// Uniform grid of sphere centres over a box, so that the packing's searches
// look only at the spheres near a point instead of every placed one. Centres
// outside the box go to the nearest border cell; a query box is clamped the
// same way, so it still reaches them. A search gathers candidates from the
// cells and then decides in its own scan order, which keeps its answers equal
// to a scan of every sphere.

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
  std::vector<std::vector<int>> cellules;
  std::vector<long> celluleDe; // by sphere index, -1 when absent
  long cellule(const double* c) const;
};
