#pragma once

// Element functionals that write a geometric measure of the current element
// into solution 0 (entry 0: component 0 of node 0 and on; "node i": the
// values of node i of a node set). d is the element's dimension, X_i its
// vertices.
//
//   SsfArete  the smallest, mean or largest edge length ("TypeDArete": "min",
//       "moy", any other word the largest, the default). "AuxNoeuds"
//       non-zero: node i of the solution combines the same reduction over
//       the edges at vertex i with the value it holds, by minimum for "min"
//       and by maximum otherwise, so that an element loop leaves the
//       reduction over every edge at the node.
//   SsfCoordBarycentre  the d coordinates of the centroid.
//   SsfCalculDistancePaires  (|X_0 - X_1| + |X_2 - X_3|) / 2, the mean of
//       two opposite edges of a tetrahedron (tetrahedra only).
//   SsfVariationVolume  parameters 0 and 1: the vertex coordinates of the
//       element in two states (P1, 2 or 3 components); the measure of the
//       element at parameter 1 over its measure at parameter 0, as an
//       absolute value. One-component sets print " ERROR : SsfVariationVolume
//       is not imlemented for 1D elements !!!!!!!!!!! " and write nothing; a
//       flat element at parameter 0 gives the quotient by 0 as it comes.
//
// A value set too small for what a class reads or writes ends the run.

#include "fonctionnels/SimplexSolveurFonctionnel.h"

namespace nuv {

class SsfArete : public SimplexSolveurFonctionnelEnregistre<SsfArete>
{
public:
  static constexpr const char* nomClasse = "SsfArete";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfArete() = default;
  explicit SsfArete(ManagerDeFichier* bloc);
  void calcule() override;

private:
  int typeDArete = 2; // 0 minimum, 1 mean, 2 maximum
  int auxNoeuds = 0;  // non-zero: one value per node
};

class SsfCoordBarycentre : public SimplexSolveurFonctionnelEnregistre<SsfCoordBarycentre>
{
public:
  static constexpr const char* nomClasse = "SsfCoordBarycentre";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfCalculDistancePaires : public SimplexSolveurFonctionnelEnregistre<SsfCalculDistancePaires>
{
public:
  static constexpr const char* nomClasse = "SsfCalculDistancePaires";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfVariationVolume : public SimplexSolveurFonctionnelEnregistre<SsfVariationVolume>
{
public:
  static constexpr const char* nomClasse = "SsfVariationVolume";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

} // namespace nuv
