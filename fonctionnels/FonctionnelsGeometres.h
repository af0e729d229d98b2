#pragma once

// Element functionals that relate the element to a named geometre (a region
// held by some model, found by name at every element, so that a geometre
// made after the functional is found) or to a modelled object.
//
//   SsfDebit            flow rate of the velocity (parameter 1, a node vector
//                       field of d components) through a surface, into the
//                       first value of solution 0 (an element scalar):
//                       - face mode ("Volume" absent or 0): through the face
//                         of nodes 0 to d - 1 when each of them lies in the
//                         geometre "Geometre" at the precision given by the
//                         first value of parameter 0: -(mean face velocity .
//                         normal) x face measure, the normal being
//                         "NormaleSortante" (unit length) or, without it, the
//                         face's own normal (2D (-(y1 - y0), x1 - x0), 3D
//                         (x1 - x0) x (x2 - x0), normalised);
//                       - cut mode ("Volume" non-zero, "NormaleSortante"
//                         required): through the surface along which the
//                         geometre's boundary cuts the element: the nodes at a
//                         signed distance of at most 0 are listed; each
//                         crossing point lies on an edge from a listed node a
//                         to an unlisted node u, at the distance of its base
//                         node along the edge measured along the normal; the
//                         velocity there is the linear interpolation
//                         (1 - t) v_a + t v_u, t = |P - x_a| / |x_u - x_a|;
//                         the result is -(mean crossing velocity . normal) x
//                         the cut's measure (a segment, a triangle, or a
//                         quadrilateral as two triangles).
//                       "Dimension" (1 to 3, the size of the normal) and
//                       "Geometre" are required. A positive result is a flow
//                       against the normal. reduit() sums solution 0's first
//                       value set over every process (no driver calls it).
//   SsfGeometreParFace  1.0 into the first value of solution 0 when the face
//                       of nodes 0 to d - 1 and its centre lie in the geometre
//                       "Geometre" at the precision of parameter 0's first
//                       value, else 0.0.
//   SsfInitLevelSet     the distance from each node to an object read by a
//                       sector modeller (GeoModeleur) from the sub-block
//                       "Modeleur", built once with the functional, into the
//                       first value of each node of solution 0 (a P1
//                       scalar); without "Modeleur" the functional writes
//                       nothing.
//
// A geometre that no model holds stops the run, checked on every process when
// the element loop starts.

#include "fonctionnels/SimplexSolveurFonctionnel.h"
#include "geometrie/GeoModeleur.h"

#include <memory>
#include <string>
#include <vector>

class Geometre;

namespace nuv {

class SsfDebit : public SimplexSolveurFonctionnelEnregistre<SsfDebit>
{
public:
  static constexpr const char* nomClasse = "SsfDebit";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfDebit() = default;
  explicit SsfDebit(ManagerDeFichier* bloc);
  void calcule() override;
  void debutBoucle(int dimension) override;
  // Collective: solution 0's first value set summed over every process.
  virtual void reduit();

private:
  double fluxFace(int d);
  double fluxCoupe(int d, int n);

  std::vector<double> normale;  // "Dimension" values; empty in a default object
  std::string nomGeometre;
  Geometre* geometre = nullptr;  // found again at every element, not owned
  int volume = 0;
  int normaleParFace = 1;
};

class SsfGeometreParFace : public SimplexSolveurFonctionnelEnregistre<SsfGeometreParFace>
{
public:
  static constexpr const char* nomClasse = "SsfGeometreParFace";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfGeometreParFace() = default;
  explicit SsfGeometreParFace(ManagerDeFichier* bloc);
  void calcule() override;
  void debutBoucle(int dimension) override;

private:
  std::string nomGeometre;
  Geometre* geometre = nullptr;  // not owned
};

class SsfInitLevelSet : public SimplexSolveurFonctionnelEnregistre<SsfInitLevelSet>
{
public:
  static constexpr const char* nomClasse = "SsfInitLevelSet";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfInitLevelSet() = default;
  explicit SsfInitLevelSet(ManagerDeFichier* bloc);
  ~SsfInitLevelSet() override;
  // Prints "VirtualConstruct" and an empty line on the calling process first.
  SimplexSolveurFonctionnel* CloneMDF(ManagerDeFichier* bloc) const override;
  void calcule() override;

private:
  // Null without "Modeleur" (and in a default object).
  std::unique_ptr<GeoModeleur> modeleur;
};

} // namespace nuv
