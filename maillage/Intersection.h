#pragma once

// Cuts one simplex element (triangle or tetrahedron) by the zero level of a
// P1 scalar phi given at its vertices: is the element cut, where does the
// level cross it, which sub-simplices of full dimension make up its negative
// (phi < 0) and positive (phi > 0) parts, and how large they are.
//
// Values at the vertices are plain arrays of N = d + 1 scalars, vertex i at i.
//
// Interface points come out of one fixed scan that every later step relies
// on: for each vertex i in increasing order, a vertex with phi exactly 0 is
// the next point (edge (i, i)); otherwise, for each j > i with
// phi_i * phi_j < 0, the crossing point of edge (i, j) is the next point.
//
// Arrays handed out (points, edges, sub-simplex coordinates and tags) are
// made with new[] and belong to the caller at once (delete[]). Sub-simplex s
// of a side has its vertex v at (s * N + v) * d; its tags, one per vertex,
// are an element vertex index (< 10) or 10 + k for interface point k.
//
// One object per caller, reused element after element: the work arrays make
// it non-reentrant.

#include <memory>

class Simplex;

class Intersection
{
public:
  // d is 2 or 3 for cutting (1 is accepted); nbNoeuds is d + 1.
  Intersection(int dimension, int nbNoeuds);
  virtual ~Intersection();
  Intersection(const Intersection&) = delete;
  Intersection& operator=(const Intersection&) = delete;

  // Triangle or tetrahedron piece measure: area (d = 2) or volume (d = 3) of
  // the sub-simplex whose N vertices are given one after the other; 0 for any
  // other dimension.
  virtual double mesureInterface(const double* coordonnees);
  // Unsigned volume of the tetrahedron (p0, p1, p2, p3); keeps the unit
  // normal of the triangle (p0, p1, p2), or zero when it is degenerate.
  virtual double aireEtNormale(const double* p0, const double* p1, const double* p2, const double* p3);
  // Area of a triangle of d-coordinate points (Heron's formula).
  virtual double aireTriangle(const double* p0, const double* p1, const double* p2);
  virtual double longueurSegment(const double* p0, const double* p1);
  // Cuts the prism with the triangles (P0, P1, P2) and (P3, P4, P5) and the
  // lateral edges P0-P3, P1-P4, P2-P5 into three tetrahedra: (P3, P1, P0, P2),
  // (P3, P4, P1, P2), (P3, P5, P4, P2). Writes 12 vertices of 3 coordinates
  // and their 12 tags.
  virtual void assembleSousSimplexes(const double* const points[6], const int tags[6], double* coordonnees,
                                     int* etiquettes);
  // coupe: 1 when the zero level cuts the element, else 0. nbZeros: the
  // number of vertices exactly on the level when cut, else 0. NaN counts as
  // negative.
  virtual void estCoupe(const double* phi, int& coupe, int& nbZeros);

  // The interface points (P x d coordinates) and their edges (P pairs). When
  // P is 0 nothing is allocated and the two arrays are left as they were.
  void pointsIntersection(const Simplex& element, const double* phi, int& nbPoints, double*& points,
                          int*& aretes);
  // f at the interface points, interpolated along the crossing edges.
  void interpoleValeurs(const double* f, const double* phi, double* sortie);
  // Per point: f at the point's vertex when it is a vertex; for a crossing
  // point, f at vertex c when c is an end of its edge, else 0.
  void valeursNoeud(const double* f, const double* phi, double* sortie, int c);
  // The pieces on each side, from the points pointsIntersection gave. A side
  // that receives nothing gets count 0 and null arrays; a configuration that
  // produces nothing (every vertex on the level, a cut segment, an
  // unsupported point count) leaves every output as the caller set it.
  void decoupe(const Simplex& element, const double* phi, int nbPoints, const double* points, const int* aretes,
               int& nbNegatifs, double*& coordonneesNegatives, int& nbPositifs, double*& coordonneesPositives,
               int*& etiquettesNegatives, int*& etiquettesPositives);

  // Unit normal kept by the last aireEtNormale (3 values), null unless d is 3.
  const double* donneNormale() const { return normale.get(); }
  int donneDimension() const { return dimension; }
  int donneNbNoeuds() const { return nbNoeuds; }

private:
  int dimension;
  int nbNoeuds;
  // Work vectors of aireEtNormale, d = 3 only.
  std::unique_ptr<double[]> arete1;
  std::unique_ptr<double[]> arete2;
  std::unique_ptr<double[]> normale;
  // Side lengths of aireTriangle.
  std::unique_ptr<double[]> cotes;
};
