#pragma once

// The ball "Boule", the box "Brique" and the ellipse "Ellipse", in local
// coordinates (registered with the dimension digit: "Boule1" to "Ellipse3").
// Exact signed distances, positive inside, with the common inside test.
//
// Boule: radius "Data.Rayon" (times "Data.Dilatation") about the origin.
// Brique: [0, L0] x ... x [0, L(d-1)], L from "Data.Dimension" (times
// "Data.Dilatation"), one corner on the origin.
// Ellipse: semi-axes "Data.Axes" along the local axes, about the origin; its
// distance exists in dimension 2 only: in dimensions 1 and 3 every call says
// so on standard output (every process) and answers 0, so that the shape
// then holds every point.

#include "geometrie/formes/FormeAnalytique.h"

#include <memory>

template <int d>
class FormeBoule : public FormeAnalytique<FormeBoule, d>
{
public:
  static constexpr const char* motType = "Boule";

  using FormeAnalytique<FormeBoule, d>::FormeAnalytique;
  FormeBoule() = default;
  explicit FormeBoule(ManagerDeFichier* bloc);

  double distanceSignee(const double* x) override;

  double rayon = 0.0;
};

template <int d>
class FormeBrique : public FormeAnalytique<FormeBrique, d>
{
public:
  static constexpr const char* motType = "Brique";

  using FormeAnalytique<FormeBrique, d>::FormeAnalytique;
  FormeBrique() = default;
  explicit FormeBrique(ManagerDeFichier* bloc);

  double distanceSignee(const double* x) override;

  // Edge lengths, L[i] along local axis i.
  double longueurs[d] = {};
};

template <int d>
class FormeNewEllipse : public FormeAnalytique<FormeNewEllipse, d>
{
public:
  static constexpr const char* motType = "Ellipse";

  using FormeAnalytique<FormeNewEllipse, d>::FormeAnalytique;
  FormeNewEllipse() = default;
  explicit FormeNewEllipse(ManagerDeFichier* bloc);

  double distanceSignee(const double* x) override;

  // d semi-axes, along the local axes; null for a default object.
  std::unique_ptr<double[]> axes;
};

// The distance of dimension 2 (the others only say they have none).
template <>
double FormeNewEllipse<2>::distanceSignee(const double* x);

extern template class FormeBoule<1>;
extern template class FormeBoule<2>;
extern template class FormeBoule<3>;
extern template class FormeBrique<1>;
extern template class FormeBrique<2>;
extern template class FormeBrique<3>;
extern template class FormeNewEllipse<1>;
extern template class FormeNewEllipse<2>;
extern template class FormeNewEllipse<3>;

void enregistreFormeBoule();
void enregistreFormeBrique();
void enregistreFormeNewEllipse();
