#pragma once

// A space-partition tree over the pieces of a zero contour (segments in 2D,
// triangles in 3D) answering bounded nearest-piece distance queries, and the
// point-to-piece and point-to-box distances the level-set models use.
//
// A piece is an array of d x d doubles: its d points, each by its d
// coordinates, point after point. A box is 2d doubles, the d minima then the
// d maxima; a box whose values are all 0 stands for an empty set of pieces.
// The tree refers to the caller's pieces and never copies them: a piece that
// straddles a split plane is referred to from both sides.

#include <memory>
#include <vector>

// Distance from a point to one piece.
using DistancePiece = double (*)(const double* point, const double* piece);

class ArbreContour {
public:
  // Builds the subtree of `pieces` at depth `profondeur` in dimension 2 or 3;
  // the list is consumed (empty afterwards). A node splits its pieces at the
  // middle of their extent along the axis of its depth (x, y, z cycling);
  // when that plane leaves no piece strictly on one side, the next axes are
  // tried, and the node is a leaf only when none of them separates the
  // pieces. An empty list gives an empty node.
  ArbreContour(std::vector<const double*>& pieces, int profondeur, int dimension);
  ~ArbreContour();
  ArbreContour(const ArbreContour&) = delete;
  ArbreContour& operator=(const ArbreContour&) = delete;

  // min(borne, distance by f from the point to the nearest piece). The far
  // side of a split is searched only when its plane is no farther than both
  // the best distance found so far and the bound (and then bounded by the
  // smaller of the two), so the answer is exact whenever the nearest piece
  // is nearer than the bound. A distance that is not a number never wins.
  double distance(const double* point, DistancePiece f, double borne) const;

  bool estVide() const { return !pieces && !gauche; }
  bool estFeuille() const { return static_cast<bool>(pieces); }
  // Leaf pieces (null unless a leaf); children (null unless internal).
  const std::vector<const double*>* donnePieces() const { return pieces.get(); }
  const ArbreContour* donneGauche() const { return gauche.get(); }
  const ArbreContour* donneDroite() const { return droite.get(); }
  int donneAxe() const { return axe; }
  // Minus the split coordinate: c is on the left when c + decalage <= 0.
  double donneDecalage() const { return decalage; }

private:
  int axe = 0;
  double decalage = 0.0;
  std::unique_ptr<std::vector<const double*>> pieces; // leaf only
  std::unique_ptr<ArbreContour> gauche, droite;       // internal node only
};

// sqrt(sum (a_i - b_i)^2) over n coordinates.
double distanceEuclidienne(const double* a, const double* b, int n);
double produitScalaire3D(const double* u, const double* v);
// Distance to the nearest point of the box (0 inside or on it); the largest
// finite double for the all-zero box.
double distancePointBoite2D(const double* point, const double* boite);
double distancePointBoite3D(const double* point, const double* boite);
// Segment (x0, y0, x1, y1). A segment of zero length gives a value that is
// not a number.
double distancePointSegment2D(const double* point, const double* segment);
// Triangle (x0, y0, z0, x1, y1, z1, x2, y2, z2), by the seven regions of the
// triangle's parameter plane.
double distancePointTriangle3D(const double* point, const double* triangle);
