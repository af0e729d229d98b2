#pragma once

// Heat sources in the local frame that travels with them, whose
// distanceSignee is a power density (per volume in 3-D, per area in 2-D),
// positive in the source's support and 0 outside; estDedans answers whether
// it is strictly positive. A missing key is named by every process on its
// error stream ("La cle aElips n'existe pas !"), and the run ends (status 1).
//
// GoldakSource ("GoldakSource1" to "GoldakSource3"): the double ellipsoid of
// half-width "Data.aElips", depth "Data.bElips" (3-D), lengths in front
// "Data.cfElips" and behind "Data.crElips", power "Data.PuissanceNet". In
// 2-D x runs along the travel (front x > 0), y across; in 3-D x across, y
// along the travel (front y > 0), z the depth (material below z = 0). A
// depth (3-D) or a length of exactly -1 switches to a gaussian of radius a
// cut below 5 % of its peak. A source of one coordinate is refused.
//
// Gaussienne ("Gaussienne1" to "Gaussienne3"): the gaussian surface source
// of radius "Data.Rayon" and power "Data.PuissanceNet" (the model
// "Data.ModeleType" "Pavelic" changes the law), cut below 5 % of its peak
// and, in 3-D, below the depth y = -limit. Every inside test stores its
// tolerance as that depth limit, kept for the later evaluations (0 before
// the first): two evaluations on one source must not overlap. x and z span
// the heated plane (x alone in 1-D and 2-D, where the height is 0, so the
// source is on only while the last limit is positive).
//
// Lengths or a radius that are not positive would divide by zero: they end
// the run (master message, status 1).

#include "geometrie/formes/FormeAnalytique.h"

#include <string>

template <int d>
class FormeGoldakSource : public FormeAnalytique<FormeGoldakSource, d>
{
public:
  static constexpr const char* motType = "GoldakSource";

  using FormeAnalytique<FormeGoldakSource, d>::FormeAnalytique;
  FormeGoldakSource() = default;
  explicit FormeGoldakSource(ManagerDeFichier* bloc);

  bool estDedans(const double* x, double tolerance) override;
  double distanceSignee(const double* x) override;

  double a = 0.0, b = 0.0, cf = 0.0, cr = 0.0;
  // The front and rear fractions, ff + fr = 2.
  double ff = 0.0, fr = 0.0;
  double puissance = 0.0;
  double q0 = 0.0;
  double coef = 0.0;
  bool modeGaussien = false;
};

template <int d>
class FormeGaussienne : public FormeAnalytique<FormeGaussienne, d>
{
public:
  static constexpr const char* motType = "Gaussienne";

  using FormeAnalytique<FormeGaussienne, d>::FormeAnalytique;
  FormeGaussienne() = default;
  explicit FormeGaussienne(ManagerDeFichier* bloc);

  bool estDedans(const double* x, double tolerance) override;
  double distanceSignee(const double* x) override;

  double rayon = 0.0;
  double q0 = 0.0;
  double limiteProfondeur = 0.0;
  double puissance = 0.0;
  std::string modeleType;
  // The model type is exactly "Pavelic".
  bool pavelic = false;
};

extern template class FormeGoldakSource<1>;
extern template class FormeGoldakSource<2>;
extern template class FormeGoldakSource<3>;
extern template class FormeGaussienne<1>;
extern template class FormeGaussienne<2>;
extern template class FormeGaussienne<3>;

void enregistreFormeGoldakSource();
void enregistreFormeGaussienne();
