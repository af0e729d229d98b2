#pragma once

// The torus "Tore" and the cone "Cone" in local coordinates (registered as
// "Tore1" to "Tore3" and "Cone1" to "Cone3").
//
// Tore: the tube of radius "Data.PetitRayon" around the circle of radius
// "Data.GrandRayon" (both times "Data.Dilatation") about the local axis
// "Data.Axe" through the origin; exact signed distance, the common inside
// test. In dimension 2, the two discs on either side of the axis.
//
// Cone: apex "Data.Sommet", axis direction "Data.Normale" (used as given: a
// unit vector keeps the height and the angle meaningful), height
// "Data.Hauteur", base radius "Data.RayonBase". Its distanceSignee is an
// indicator, 1 inside and 0 outside, where the base plane may be overshot by
// the tolerance of the last inside test (0 before any); estDedans records
// its tolerance and answers whether the indicator is 1. The cone therefore
// keeps state between calls: two evaluations on one cone must not overlap.
// A missing key is written by every process on its error stream, status 1.

#include "geometrie/formes/FormeAnalytique.h"

template <int d>
class FormeNewTore : public FormeAnalytique<FormeNewTore, d>
{
public:
  static constexpr const char* motType = "Tore";

  using FormeAnalytique<FormeNewTore, d>::FormeAnalytique;
  FormeNewTore() = default;
  explicit FormeNewTore(ManagerDeFichier* bloc);

  double distanceSignee(const double* x) override;

  double petitRayon = 0.0;
  double grandRayon = 0.0;
  int axe = 0;
};

template <int d>
class FormeCone : public FormeAnalytique<FormeCone, d>
{
public:
  static constexpr const char* motType = "Cone";

  using FormeAnalytique<FormeCone, d>::FormeAnalytique;
  FormeCone() = default;
  explicit FormeCone(ManagerDeFichier* bloc);

  bool estDedans(const double* x, double tolerance) override;
  double distanceSignee(const double* x) override;

  double normale[d] = {};
  double sommet[d] = {};
  double hauteur = 0.0;
  double rayonBase = 0.0;
  // cos(atan(rayonBase / hauteur)).
  double cosinus = 0.0;
  // Overwritten by every evaluation: x - sommet after it.
  mutable double ecart[d] = {};
  // The tolerance of the last inside test.
  mutable double toleranceCourante = 0.0;
};

extern template class FormeNewTore<1>;
extern template class FormeNewTore<2>;
extern template class FormeNewTore<3>;
extern template class FormeCone<1>;
extern template class FormeCone<2>;
extern template class FormeCone<3>;

void enregistreFormeNewTore();
void enregistreFormeCone();
