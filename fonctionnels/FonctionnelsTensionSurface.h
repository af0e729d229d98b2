#pragma once

// Element functionals for surface tension on the interface phi = 0 of a
// level set (parameter 0, a one-component node set): the element's nodal
// force vectors, d components at each of its n = d + 1 nodes, into solution
// set 0 (a node vector set), which the driver combines at shared nodes with
// the field's operator.
//
// Two forms, by "Methode": "Tensorielle" (the default), the weak form of the
// divergence of sigma (I - n n^T), F_i = sigma w (n n^T - I) grad N_i, which
// needs no curvature (its forces add up to zero over the element); any other
// word, the curvature form F_i = -sigma sum w kappa N_i n, which reads the
// curvature kappa from one more parameter (a node or element set). n is the
// unit gradient of phi on the element, or 0 where |grad phi|^2 <= 1e-6.
//
//   SsfLaPlaceCSF  spreads the interface over |phi| < epsilon with the
//                  smoothed Dirac (1 + cos(pi phi / epsilon)) / (2 epsilon)
//                  integrated over the element ("DegreIntegration", default
//                  4). Parameters: phi, epsilon, sigma, then kappa. An
//                  element is active when a node has |phi| < epsilon or phi
//                  changes sign on it; others get zero forces.
//   SsfLaPlaceSLR  integrates on the interface itself, rebuilt in each cut
//                  element as a segment (2D) or one or two triangles (3D)
//                  ("DegreIntegration", default 2, on the interface).
//                  Parameters: phi, sigma, then kappa. An interface lying on
//                  a whole side or face counts half in each of the two
//                  elements sharing it. With "PDiscontinue" given (whatever
//                  its value) the weight of node j at an interface point is 1
//                  when the point's edge touches j, else 0, instead of the
//                  linear value. An element whose nodes are all at 0 gets
//                  zero forces.
//
// The quadrature rule must exist for the mesh: CSF's default degree has none
// in 3D (degree 3 at most there) and SLR none on a 1D mesh; the run stops on
// every process when the element loop starts.

#include "fonctionnels/SimplexSolveurFonctionnel.h"

#include <memory>
#include <vector>

class Intersection;
class Simplex;

namespace nuv {

class IntegSimplex;

// What both forms share: the keys, the rule, and per element the shape
// function gradients and the unit normal.
struct TensionSurface
{
  void lireCles(ManagerDeFichier* bloc, int degreDefaut);
  // The element's gradients of N_i (n x d) and the unit normal of phi.
  void calculeGradientsEtNormale(Simplex& s, const double* phi);
  // Component k of (n n^T - I) grad N_i.
  double projection(int i, int k) const;

  int degre = 0;
  int courbure = 0; // 0 tensorial form, 1 curvature form
  int d = 0, n = 0; // of the element the tables were made for
  std::unique_ptr<IntegSimplex> regle;
  std::vector<double> gradients; // n x d
  double normale[3] = {0.0, 0.0, 0.0};
};

class SsfLaPlaceCSF : public SimplexSolveurFonctionnelEnregistre<SsfLaPlaceCSF>
{
public:
  static constexpr const char* nomClasse = "SsfLaPlaceCSF";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfLaPlaceCSF();
  explicit SsfLaPlaceCSF(ManagerDeFichier* bloc);
  ~SsfLaPlaceCSF() override;
  void calcule() override;
  void debutBoucle(int dimension) override;

private:
  void prepare();

  TensionSurface t;
  std::vector<double> barycentriques; // N_i at the rule's points, n per point
};

class SsfLaPlaceSLR : public SimplexSolveurFonctionnelEnregistre<SsfLaPlaceSLR>
{
public:
  static constexpr const char* nomClasse = "SsfLaPlaceSLR";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfLaPlaceSLR();
  explicit SsfLaPlaceSLR(ManagerDeFichier* bloc);
  ~SsfLaPlaceSLR() override;
  void calcule() override;
  void debutBoucle(int dimension) override;

private:
  void prepare();

  TensionSurface t;
  std::unique_ptr<Intersection> intersection;
  char pDiscontinue = 0;
};

} // namespace nuv
