#pragma once

// A sequential mesh that a raster screen can also handle as a Forme: its box,
// translation and rotation act on the coordinates of its nodes, and its
// position is the mean of its nodes. The screens draw its volume elements
// through the Maillage interface. Nodes are numbered from 1 to
// donneNbNoeuds(), `dimension` coordinates each (2 or 3).

#include "geometrie/ecrans/Forme.h"
#include "maillage/Maillage.h"

#include <vector>

class ModifMaillage : public Maillage, public Forme {
public:
  // Empty; filled by Maillage::recopie.
  ModifMaillage() = default;
  // A deep copy of the mesh (its centre is computed when first asked).
  explicit ModifMaillage(const Maillage& maillage) : Maillage(maillage) {}
  ModifMaillage(const ModifMaillage& autre) : Maillage(autre), Forme(autre), centre(autre.centre) {}
  ModifMaillage& operator=(const ModifMaillage&) = delete;
  ~ModifMaillage() override;

  // Per coordinate the smallest / largest value over the nodes (zeros for a
  // mesh without nodes).
  std::unique_ptr<double[]> boiteMin() const override;
  std::unique_ptr<double[]> boiteMax() const override;
  // v added to every node, then the centre recomputed.
  void translater(const double* v) override;
  // Every node turned about the line through C along A, then the centre
  // recomputed; in dimension 2 the nodes and C are taken with z = 0 and the
  // axis is (0, 0, 1).
  void tourner(const double* C, const double* A, double angle) override;
  // The centre (computed on first use when no move has computed it yet).
  double* position() override;
  // Moves the mesh by plus its centre (which does not bring it back to the
  // origin; nothing in the system calls it).
  void reinitialiser() override;

  // In-place transformations of the node coordinates; coordinate indices
  // count from 0. Each returns the node count.
  int decaleCoordonnee(double x, int k);
  int tourneXY(double angle);
  int tourneYZ(double angle);
  int tourneXZ(double angle);
  // Every coordinate (or coordinate k) := (1 / x) times itself.
  int divise(double x);
  int diviseCoordonnee(double x, int k);
  // Subtracts from each coordinate (or coordinate k) its mean over the nodes.
  int centreSurOrigine();
  int centreCoordonnee(int k);
  // Coordinates of absolute value strictly below x become 0; then an empty
  // line on standard output.
  int annulePetitesCoordonnees(double x);
  // centre := the mean of the nodes; returns the dimension.
  int calculeCentre();

private:
  // The rotation of coordinates (a, b) of every node.
  int tourneCoordonnees(int a, int b, double angle);

  std::vector<double> centre;  // empty until first computed
};
