#pragma once

// The half-space "DemiPlan" and the hyperplane "Hyperplan", in local
// coordinates (registered as "DemiPlan1" to "DemiPlan3", "Hyperplan1" to
// "Hyperplan3").
//
// DemiPlan: the half-space x0 <= 0, or with "Data.Rayon" R (times
// "Data.Dilatation") the solid rod of radius R around the first axis on its
// negative side, closed by the plane x0 = 0; exact signed distance.
//
// Hyperplan: the plane through "Data.Centre" c (times "Data.Dilatation")
// orthogonal to "Data.NormaleSortante" n (the first unit vector by default),
// limited to the disc of radius "Data.Rayon" when given. Its distance is
// minus the distance to the plane (never positive, radius ignored); a point
// is inside when |(x - c).n| is at most the tolerance and it lies within the
// radius of c. The inside test uses |(x - c).n| as it is: a distance only for
// a unit normal.

#include "geometrie/formes/FormeAnalytique.h"

template <int d>
class FormeNewDemiPlan : public FormeAnalytique<FormeNewDemiPlan, d>
{
public:
  static constexpr const char* motType = "DemiPlan";

  using FormeAnalytique<FormeNewDemiPlan, d>::FormeAnalytique;
  FormeNewDemiPlan() = default;
  explicit FormeNewDemiPlan(ManagerDeFichier* bloc);

  double distanceSignee(const double* x) override;

  // 0: the plain half-space.
  double rayon = 0.0;
};

template <int d>
class FormeNewHyperplan : public FormeAnalytique<FormeNewHyperplan, d>
{
public:
  static constexpr const char* motType = "Hyperplan";

  using FormeAnalytique<FormeNewHyperplan, d>::FormeAnalytique;
  FormeNewHyperplan();
  explicit FormeNewHyperplan(ManagerDeFichier* bloc);

  bool estDedans(const double* x, double tolerance) override;
  double distanceSignee(const double* x) override;

  double centre[d] = {};
  // As read, not normalised.
  double normale[d] = {};
  double inverseNorme = 1.0;
  // The largest finite double when no radius is given.
  double rayonCarre;
};

extern template class FormeNewDemiPlan<1>;
extern template class FormeNewDemiPlan<2>;
extern template class FormeNewDemiPlan<3>;
extern template class FormeNewHyperplan<1>;
extern template class FormeNewHyperplan<2>;
extern template class FormeNewHyperplan<3>;

void enregistreFormeNewDemiPlan();
void enregistreFormeNewHyperplan();
