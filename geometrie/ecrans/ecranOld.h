#pragma once

// The raster screen over a background mesh, the sequential mesh on which a
// characteristic function is wanted: an object mesh is drawn on its pixels,
// and every element of the background mesh then gets the fraction of it that
// the object covers ("fncar", a real in [0, 1]), either from samples about
// every half pixel (setFncar) or from the grid points that lie inside the
// element (Compute_Fncar, three-dimensional meshes). Beside the pixels the
// screen keeps the background mask, an array of the same index that is 1
// where a grid point lies in the background mesh; only the placement checks
// read it.
//
// The screen is the process's own, never exchanged; its console lines are
// written by every process that runs the operation.
//
// Order of use, for the characteristic function of an object mesh:
//   ecranOld ecran(fond);
//   ecran.setResolution(r, fond, 0);  // the grid; the background into the mask
//   ecran.setTolerance(t);            // the plane tolerance of Compute_Fncar
//   ecran.imprimer(objet, false);     // refused (0) when it leaves the box
//   ecran.setFncar(fncar);            // a P0 scalar field on `fond`
// Every drawing, the placement checks and both characteristic functions end
// the run when no resolution was given.

#include "geometrie/ecrans/EcranVirtuel.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class Champ;
class Maillage;
class Simplex;
class ZoneGeometrique;

namespace KvPartitionnement {
class MaillageT;
}

class ecranOld : public GrilleEcran {
public:
  // The box of the background mesh; no pixels until setResolution.
  explicit ecranOld(const Maillage& fond);
  // The same, then setResolution(n, fond, mode).
  ecranOld(unsigned n, const Maillage& fond, int mode);

  // The box of the nodes, the vertex count and the number of volume
  // elements of the mesh; prints nothing.
  void definitBoiteMaillage(const Maillage& fond);
  // The box of the process's own and ghost nodes and the number of element
  // rows of the distributed mesh, with the lines "Min : (...)" and
  // "Max : (...)".
  void definitBoiteMaillage(const KvPartitionnement::MaillageT& maillage);

  // The grid of n pixels along the largest extent, as for Ecran; both arrays
  // resized to it (old entries kept; new pixels 0, new mask entries 1 for
  // mode 1, else 0), then for a mode other than 1 the background mesh drawn
  // into the mask. Returns 1.
  int setResolution(unsigned n, const Maillage& fond, int mode);
  // The same with a mesh that is not drawn: mode 1 gives a full mask, any
  // other an empty one.
  int setResolution(unsigned n, const KvPartitionnement::MaillageT& maillage, int mode);
  // For a caller that must not stop (the boundary-condition zones):
  // whether a screen can be built on the mesh (a box of positive, finite
  // extent and elements that an element class draws), and
  // setResolution(n, fond, 0) on a screen built on `fond` that answers
  // false, the screen left without pixels, where setResolution would end
  // the run (an axis of 2^32 - 1 steps or more, a grid that the memory
  // cannot hold).
  static bool dessinableSur(const Maillage& fond);
  bool essaieResolution(unsigned n, const Maillage& fond);
  // The cosine tolerance of the on-plane test while Compute_Fncar counts.
  void setTolerance(double t) { tolerance = t; }
  double getTolerance() const { return tolerance; }

  // Every volume element of the mesh drawn into the mask. Returns 1.
  int imprimeFond(const Maillage& fond);
  // Every volume element of the object drawn into the pixels; unclipped, an
  // object whose box leaves the screen's is refused (0, two pieces of a line
  // on the error stream, nothing drawn). An element with a vertex outside
  // the box is skipped.
  int imprimer(const Maillage& objet, bool clip);
  // The grid points of the solid's index box that it contains; unclipped, an
  // index box beyond resolution + 1 or below 0, or a contained point already
  // set, is refused (0, nothing drawn).
  int imprimer(const ZoneGeometrique& forme, bool clip);
  // Marks the half-pixel samples of one element in `cible` (an array of the
  // grid's size); 0, nothing marked, when a vertex lies outside the box.
  int imprimeSimplex(const Simplex& element, std::vector<std::uint8_t>& cible) const;

  // Every volume element of the field's mesh gets fractionSimplex. Returns 1.
  // The field's mesh must lie in the screen's box (within a pixel step):
  // the run ends otherwise, since its elements could hold any number of
  // samples off the grid.
  int setFncar(Champ& fncar) const;
  // The share of the element's half-pixel samples on the grid that fall on
  // set pixels; 0 when none falls on the grid.
  double fractionSimplex(const Simplex& element) const;

  // 1 when every sample of every volume element of the object lies on the
  // grid, inside the background mask and on a clear pixel; the first sample
  // that fails says why on standard output and gives 0.
  int verifiePlacement(const Maillage& objet) const;
  int verifiePlacementSimplex(const Simplex& element) const;

  // The object drawn with its samples wrapped once into the box on every
  // axis but `a`. Returns 1.
  int imprimePeriodique(const Maillage& objet, unsigned a);
  int imprimeSimplexPeriodique(const Simplex& element, unsigned a, std::vector<std::uint8_t>& cible) const;

  // An advised resolution for drawing the object on the background mesh, k
  // pixels across the object's thickness (at least 100), with the element
  // sizes and the thickness on standard output and a warning when the
  // object is less than four of the background's largest elements thick.
  unsigned resolutionOptimale(const Maillage& fond, const Maillage& objet, unsigned k) const;
  // sqrt(sum over the volume elements of f (1 - f) |e|) of a P0 field: 0 for
  // a field of 0 and 1, larger the more elements the interface cuts.
  double mesureInterface(const Champ& f) const;

  // Every volume element of the field's mesh gets the share of the grid
  // points inside it whose pixels are set, with progress lines; elements
  // holding fewer than two grid points are listed in "INFO_ecranOld.txt"
  // ("INFO_ecranOld_<rank>.txt" in a parallel run, one file per process)
  // (ComptageEcran.cpp).
  void Compute_Fncar(Champ& fncar) const;
  // The share for one element, with the number of grid points inside it and
  // of those set; 0 (counts 0) for an element that leaves the box. The
  // process-wide plane tolerance is the screen's while it counts.
  double Compute_Fncar_S(Simplex& element, std::uint64_t& dedans, std::uint64_t& allumes) const;

  // Plane after plane the pixels in storage order, "#" set and "0" clear, a
  // line every ny + 1 pixels. Returns nz + 1.
  unsigned afficheCoupes(std::ostream& flux) const;

  const std::vector<std::uint8_t>& donneMasqueFond() const { return masqueFond; }

private:
  // The walk's weights by division counts, shared by the elements of one
  // setFncar (ecranOld.cpp).
  struct PoidsDemiPixels;
  // fractionSimplex of the element's copied vertices, its weights from
  // `poids` when given.
  double fractionSommets(const double* sommets, PoidsDemiPixels* poids) const;
  // The grid of setResolution and both arrays sized to it.
  void dimensionneGrille(unsigned n, int mode);
  // The run ends unless the field is an element field on a mesh of the
  // screen's elements, one value per element, nbElements volume elements.
  void verifieChampFond(const Champ& fncar, const char* operation) const;
  // The working element of a mesh's loops; the run ends when no element
  // class has the mesh's shape.
  static std::unique_ptr<Simplex> simplexDuMaillage(const Maillage& maillage);
  // A stored characteristic value outside [0, 1] brought back, with the two
  // lines of `operation` on the error stream.
  static void corrigeFncar(double& valeur, int e, const char* operation);

  std::vector<std::uint8_t> masqueFond;  // same size and index as the pixels
  double tolerance = 0.0;
};
