#pragma once

// Element functionals on the boundary faces of the mesh and on the geometry
// of the current element. In the driver's "Frontiere" loop every entity is an
// appended boundary face stored like an element: its first n - 1 vertices are
// the face's, the last one a placeholder (node 0, no meaningful coordinates
// or values), and face n - 1 of the entity (opposite the last vertex) is the
// boundary face itself. P[k] and S[k] are parameter and solution value sets
// k; a value is "marked" when it is greater than 0.8 (a NaN is not).
//
//   SsfNormalesZEL      P[0] node normals, P[1] marker, P[2] threshold ->
//                       S[0] normals, S[1] alignment: at each marked face
//                       node the node normals blended at a point pulled
//                       towards it, its |cosine| with the node's normal, and
//                       the blend in place of the normal below the threshold.
//   SsfForceDeContact   P[0] contact indicator, P[1] stress (d x d), optional
//                       P[2] normal, P[3], P[4] tangents -> S[0] normal and
//                       S[1], S[2] tangential tractions on the face, times
//                       the face's measure and the mean indicator; the
//                       stress acts on the normal into the element (towards
//                       its last node when that node is a vertex, whatever
//                       the element's orientation).
//   SsfNombreSommetDsGeo adds to S[0] the count of face nodes where P[0] is 1.
//   SsfSommePond        copies P[0]'s element value to the face nodes where
//                       P[1] and P[2] agree (first components, exactly).
//   SsfP1P0Surface      S[k] = the mean of P[k] over the face nodes, for
//                       "NbChampSolution" pairs ("NbChampParametre" equal).
//   SsfBarycentrageSurfacique  per face node j: (sum of the marked face
//                       nodes' coordinates - X_j) / (c - 1) times a weight.
//   SsfBarycentrageArrete3D    on a marked triangle, each marked edge's
//                       weighted half point at both ends.
//   SsfCalculArreteOuverte     on a marked triangle, 0.5 at both ends of
//                       each marked edge.
//   SsfDiametre         largest side of the bounding box ("Min": smallest).
//   SsfDiametreMin      smallest side of the bounding box.
//   SsfNormale          unit normal of face d (nodes 0 to d - 1), pointing
//                       towards node d on a positively oriented element
//                       (away from it on an inverted one).
//   SsfSurfaceFaceFrontiere    measure of face d: a triangle's area (4
//                       nodes), a segment's length (3 nodes), else 0.
//
// What would read or write past a value set ends the run naming the class.

#include "fonctionnels/SimplexSolveurFonctionnel.h"

#include <vector>

namespace nuv {

class SsfNormalesZEL : public SimplexSolveurFonctionnelEnregistre<SsfNormalesZEL>
{
public:
  static constexpr const char* nomClasse = "SsfNormalesZEL";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;

private:
  std::vector<double> blend; // the blended normal, grown once
};

class SsfForceDeContact : public SimplexSolveurFonctionnelEnregistre<SsfForceDeContact>
{
public:
  static constexpr const char* nomClasse = "SsfForceDeContact";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;

  // Tangents of a normal m, not normalised further.
  static void tangentes3D(const double* m, double* tau1, double* tau2);
  static void tangente2D(const double* m, double* tau1);
};

class SsfNombreSommetDsGeo : public SimplexSolveurFonctionnelEnregistre<SsfNombreSommetDsGeo>
{
public:
  static constexpr const char* nomClasse = "SsfNombreSommetDsGeo";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfSommePond : public SimplexSolveurFonctionnelEnregistre<SsfSommePond>
{
public:
  static constexpr const char* nomClasse = "SsfSommePond";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfP1P0Surface : public SimplexSolveurFonctionnelEnregistre<SsfP1P0Surface>
{
public:
  static constexpr const char* nomClasse = "SsfP1P0Surface";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfP1P0Surface() = default;
  explicit SsfP1P0Surface(ManagerDeFichier* bloc);
  void calcule() override;

private:
  // 1 when a block does not say, 0 in a default object (nothing computed).
  int nbChampSolution = 0;
  int nbChampParametre = 0;
};

class SsfBarycentrageSurfacique : public SimplexSolveurFonctionnelEnregistre<SsfBarycentrageSurfacique>
{
public:
  static constexpr const char* nomClasse = "SsfBarycentrageSurfacique";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfBarycentrageArrete3D : public SimplexSolveurFonctionnelEnregistre<SsfBarycentrageArrete3D>
{
public:
  static constexpr const char* nomClasse = "SsfBarycentrageArrete3D";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfCalculArreteOuverte : public SimplexSolveurFonctionnelEnregistre<SsfCalculArreteOuverte>
{
public:
  static constexpr const char* nomClasse = "SsfCalculArreteOuverte";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfDiametre : public SimplexSolveurFonctionnelEnregistre<SsfDiametre>
{
public:
  static constexpr const char* nomClasse = "SsfDiametre";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfDiametre() = default;
  // The key "Min" selects the smallest side by its presence alone.
  explicit SsfDiametre(ManagerDeFichier* bloc);
  void calcule() override;

private:
  int minimum = 0;
};

class SsfDiametreMin : public SimplexSolveurFonctionnelEnregistre<SsfDiametreMin>
{
public:
  static constexpr const char* nomClasse = "SsfDiametreMin";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfNormale : public SimplexSolveurFonctionnelEnregistre<SsfNormale>
{
public:
  static constexpr const char* nomClasse = "SsfNormale";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  // An element without a face d (node count other than d + 1) or whose face
  // d has no measure ends the run.
  void calcule() override;
};

class SsfSurfaceFaceFrontiere : public SimplexSolveurFonctionnelEnregistre<SsfSurfaceFaceFrontiere>
{
public:
  static constexpr const char* nomClasse = "SsfSurfaceFaceFrontiere";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

} // namespace nuv
