#pragma once

// Element functionals that measure the two sides of a level set and the cut
// between them on the current element (a triangle or a tetrahedron), so that
// summing the element results over the mesh gives the volume of a phase and
// the area of an interface. The level set phi is parameter 0, a one-component
// node (P1) set; its linear interpolant is what is measured, so the results
// are exact for that interpolant. The results go to component 0 of solution
// set 0 (and of the next ones for SsfIsoVolume), element (P0) scalars.
//
//   SsfVolumeLevelSet   the measure of {phi > c}, c being the first value of
//                       parameter 1, by sign cases (a node at c counts as
//                       not above it); 0 on a segment.
//   SsfSurfaceLevelSet  the measure of {phi = c}: the cut segment (2D) or
//                       polygon (3D); a node at c counts as above it here,
//                       so a cut through a vertex alone measures 0.
//   SsfVolumeLevelSetRy the element's measure times the share of the nodal
//                       mass |phi_i| on one side: "Positif" (default 1) or
//                       "Negatif" 1 for the negative side.
//   SsfIsoVolume        cuts the element into sub-simplices at phi = c (c is
//                       parameter 1 when there are two parameters, else 0)
//                       and writes, in that order and each to the next
//                       solution set, the measure of the negative side
//                       ("Negative", default 1), of the positive side
//                       ("Positif", default 0) and of the cut ("Surface",
//                       default 0). A zero level along a whole side or face
//                       is the cut of both elements that share it. An
//                       element whose nodes all equal c measures 0 on both
//                       sides and 0 of cut.
//
// Cut points and sign cases: a node is on one side or the other by the sign
// of phi_i - c, with no tolerance; the cut point of an edge whose ends are in
// different classes is where the linear interpolant equals c.

#include "fonctionnels/SimplexSolveurFonctionnel.h"

#include <memory>

class Intersection;

namespace nuv {

class SsfVolumeLevelSet : public SimplexSolveurFonctionnelEnregistre<SsfVolumeLevelSet>
{
public:
  static constexpr const char* nomClasse = "SsfVolumeLevelSet";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfSurfaceLevelSet : public SimplexSolveurFonctionnelEnregistre<SsfSurfaceLevelSet>
{
public:
  static constexpr const char* nomClasse = "SsfSurfaceLevelSet";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfVolumeLevelSetRy : public SimplexSolveurFonctionnelEnregistre<SsfVolumeLevelSetRy>
{
public:
  static constexpr const char* nomClasse = "SsfVolumeLevelSetRy";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfVolumeLevelSetRy() = default;
  explicit SsfVolumeLevelSetRy(ManagerDeFichier* bloc);
  void calcule() override;

private:
  // 1 measures the positive side, 0 the negative side.
  unsigned char positif = 1;
};

class SsfIsoVolume : public SimplexSolveurFonctionnelEnregistre<SsfIsoVolume>
{
public:
  static constexpr const char* nomClasse = "SsfIsoVolume";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfIsoVolume();
  explicit SsfIsoVolume(ManagerDeFichier* bloc);
  ~SsfIsoVolume() override;
  void calcule() override;

private:
  double iso = 0.0;
  int negative = 1;
  int positif = 0;
  int surface = 0;
  // Made on the first call, for the first element's kind.
  std::unique_ptr<double[]> ecarts;  // phi_i - c, one per node
  std::unique_ptr<Intersection> intersection;
  int nbNoeudsTravail = 0;
};

} // namespace nuv
