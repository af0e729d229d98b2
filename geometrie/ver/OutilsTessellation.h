#pragma once

// The tessellation toolbox of the volume-element generators: triangulation of
// weighted sites, neighbour graph, colouring, cell measures, regular lattices
// and voxel images. No data: each operation depends on its arguments only
// (the image writers also draw colours from the process's pseudo-random
// sequence).

#include <vector>

// Neighbours of each site, as site indices from 0, in the order found.
struct TableVoisins
{
  std::vector<std::vector<int>> listes;
  std::vector<int> nombres() const;
};

class OutilsTessellation
{
public:
  // The regular (weighted Delaunay) triangulation of n sites in the box
  // [0, L1] x .. x [0, Ld], d = 2 or 3, the weights read as radii (all 0: the
  // Delaunay triangulation). A new array, released by the caller with
  // delete[]: the simplex count m, then m groups of d+1 site indices.
  // Sites are inserted in index order; a site in conflict with no simplex is
  // left out. The result, in its order, is that of the plain incremental
  // insertion that scans the whole simplex list for each site; the conflict
  // region is found here by a walk from the last new simplex.
  int* triangulationPonderee(int d, int n, const double* L, const double* coordonnees, const double* poids);
  // Point 0 (weight poids[0]) against the simplex of points 1 .. d+1: true
  // when it lies inside or on the simplex's weighted circumsphere; a flat
  // simplex never conflicts.
  static bool estDansSpherePonderee(int d, const double* const* points, const double* poids);

  // Two sites are neighbours when they share a simplex; with no simplex at
  // all, every site is a neighbour of every other.
  TableVoisins construitVoisins(int d, int n, const int* triangulation);
  // For each site: its A list, then the B lists of those, without repeats.
  TableVoisins composeVoisinages(int n, const TableVoisins& a, const TableVoisins& b);
  TableVoisins voisinsSecondOrdre(int n, const TableVoisins& a);
  // Greedy colouring: [colour count, colour of site 0, ..].
  std::vector<int> coloreGraphe(int n, const TableVoisins& h);
  // Colouring in which sites within `ordre` steps get different colours
  // (an order of 1 or less colours the neighbour graph itself).
  std::vector<int> coloration(int n, const TableVoisins& voisins, int ordre);
  // Per site: total edge length, area (2-D) or surface (3-D), volume (3-D).
  std::vector<std::vector<double>> caracteristiquesCellules(int d, int n, const double* coordonnees,
                                                            const int* triangulation, const double* rayons);

  // Regular lattices of equal spheres of radius r in the box L, every sphere
  // inside it, nearest neighbours touching. A new array (delete[]): the site
  // count N, then N x d coordinates, layer by layer along the last axis.
  // Code 0 square / simple cubic, 1 centred / body-centred, 2 face-centred
  // cubic (always 3-D), 3 hexagonal; null for any other code. With a cap
  // (plafond >= 0) the lattice stops at plafond + 1 sites: a box far too
  // large for its spheres costs no more than the cap.
  double* genereEmpilement(int d, int code, double r, const double* L, long long plafond = -1);
  double* empilementCubique(int d, double r, const double* L, long long plafond = -1);
  double* empilementCubiqueCentre(int d, double r, const double* L, long long plafond = -1);
  double* empilementCubiqueFaceCentree(double r, const double* L, long long plafond = -1);
  double* empilementHexagonal(int d, double r, const double* L, long long plafond = -1);

  // Raw 8-bit images of the box on voxels of edge h (n_k = ceil(L_k / h) per
  // axis, first axis fastest). Each site claims voxels by growing from the
  // voxel holding it through voxels not yet claimed.
  // "GrainsInitiaux.raw": 0 outside every sphere, 1 + the sphere's random
  // colour inside it.
  int ecritImageGrains(int d, const double* L, int N, const double* x, const double* r, double h);
  // "StructureInitiale.raw" (colour of the claiming cell, 255 for a voxel no
  // cell claims) unless choix is 1, "JoinsStructureInitiale.raw" (0 on cell
  // boundaries, 255 elsewhere) unless choix is 0; w are the power weights.
  int ecritImageStructure(int d, const double* L, int N, const double* x, const int* m,
                          const std::vector<std::vector<int>>& V, const double* w, double h, int choix);
  // How many numbers of the sequence the writer above draws (one colour per
  // cell, none for the boundaries alone), or ecritImageGrains with
  // grains: a process that writes no image draws as many to stay in step.
  static int tiragesImage(bool grains, int N, int choix);
};

