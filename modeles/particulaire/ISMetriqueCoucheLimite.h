#pragma once

// The mesh of a boundary layer along a wall given by a signed distance y
// (the layers lie on its negative side): N layers whose thicknesses grow
// geometrically from e1 by q, an aspect ratio going from rho0 at the wall to
// 5 across the stack, tangential sizes from the wall's curvature, and smooth
// blends into the sizes of the outer region. Metrics are d x d row by row
// with eigenvalues 1/h (not 1/h^2). One pass per "Passe" (default 1):
//
//   0  an isotropic metric 1/t from two distances and three sizes.
//        inputs h0, d1, h1, d2, hmax; output the metric.
//   1  the stack parameters from flow data: the first-layer thickness of
//      Schlichting's friction law, the layer count, a ramp of the first
//      thickness over the first iterations, the band the stack occupies
//      about y0, and the check that it fits the outer box (a stack that
//      does not fit stops the run, unless the check is switched off).
//        inputs Re, regime (1 turbulent), y+, q, L, y0, e_start, B, E, J,
//        N_given, O, noCheck; outputs the band's upper and lower ends, N,
//        the ramped thickness, B and E ramped, the target thickness, the
//        check value.
//   2  size, aspect ratio and metric at the entry.
//        inputs e1, N (at least 2), q, hB, LB, y, the distance's gradient
//        n (2 or 3 components), its Hessian (d x d), LT, hT, s (distance
//        to the outer box, positive inside), LG, hmax, k (elements per
//        turn of the wall's curvature circle), rho0, iso; outputs the
//        metric, the size, the aspect ratio.
//      Across the layers the eigenvalue is 1/h along -n/|n|; along the wall
//      the curvature of the distance's level surface (the principal
//      curvatures and directions in 3D), scaled by k/(2 pi), then clipped
//      by the aspect ratio, the outer growth and 1/h. Components below
//      0.001/h are dropped and a metric of Frobenius norm above 10^6 is
//      scaled down to it. With iso, or outside the box, 1/h I.
//
// Field counts and component counts are checked in prepare ("Erreur :"
// naming the item, status 1); N < 2 at an entry of pass 2, or more than
// 10000 layers in either pass, stops the run.
// Nothing is allocated per entry.

#include "modeles/particulaire/ItemSolveur.h"

namespace nuv {

class ISMetriqueCoucheLimite : public ItemSolveurEnregistre<ISMetriqueCoucheLimite>
{
public:
  static constexpr const char* nomClasse = "ISMetriqueCoucheLimite";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISMetriqueCoucheLimite() = default;
  explicit ISMetriqueCoucheLimite(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

private:
  void metriqueIsotrope();
  void parametresCouche();
  void metriqueCouche();
  // In 3D: the principal curvatures (signed, before scaling) of the shape
  // matrix b into lambda[1], lambda[2] and their unit directions into rows 1
  // and 2 of `v` (row 0 holds the direction across the layers).
  void directionsPrincipales(const double (*b)[3], double* lambda, double (*v)[3]) const;

  double valeur(std::size_t k) const;

  int passe = 1;
};

void enregistreISMetriqueCoucheLimite();

} // namespace nuv
