#pragma once

// A bounding grid over the volume elements of a sequential mesh, for point
// location without scanning every element: the box of the nodes is cut into
// about as many cells as there are elements, and each cell lists, in
// increasing order, the elements whose box meets it. A point is then tested
// only against the elements of its cell, with the same barycentric test as
// Maillage::chercheElementStrict, so it finds the same element (the first in
// order that holds the point strictly).
//
// The grid describes the mesh as it was when built: after the nodes move,
// build it again.

#include <memory>
#include <vector>

class Maillage;
class Simplex;

class GrilleElements {
public:
  explicit GrilleElements(const Maillage& maillage);
  ~GrilleElements();
  GrilleElements(const GrilleElements&) = delete;
  GrilleElements& operator=(const GrilleElements&) = delete;

  // The first volume element (from 0) whose barycentric coordinates of the
  // point are all strictly positive, or -1.
  int chercheElementStrict(const double* point) const;

  // Cells per axis and entries of the cell lists (for the benchmark).
  const std::vector<int>& donneNbCellules() const { return nbCellules; }
  std::size_t donneNbEntrees() const { return elements.size(); }

private:
  // Cell index of coordinate x on axis l, clamped to the grid.
  int cellule(double x, int l) const;

  const Maillage& maillage;
  int dimension = 0;
  int nbVolumes = 0;
  std::vector<double> coinMin;
  std::vector<double> coinMax;
  std::vector<double> inverseCote;  // cells per unit length, per axis
  std::vector<int> nbCellules;
  // Cell c lists elements[debuts[c] .. debuts[c + 1] - 1].
  std::vector<std::size_t> debuts;
  std::vector<int> elements;
  std::unique_ptr<Simplex> simplex;
  mutable std::vector<double> lambda;
};
