#include "geometrie/formes/FormesElementaires.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <limits>

template <int d>
FormeBoule<d>::FormeBoule(ManagerDeFichier* bloc) : FormeAnalytique<FormeBoule, d>(bloc)
{
  this->exigeReel("Data.Rayon", rayon, "Probleme : Forme boule sans rayon !");
  if (this->lisDilatation()) rayon *= this->dilatation;
}

template <int d>
double FormeBoule<d>::distanceSignee(const double* x)
{
  double s = 0.0;
  for (int i = 0; i < d; ++i) s += x[i] * x[i];
  return rayon - std::sqrt(s);
}

template <int d>
FormeBrique<d>::FormeBrique(ManagerDeFichier* bloc) : FormeAnalytique<FormeBrique, d>(bloc)
{
  this->exigeReels("Data.Dimension", longueurs, d, "Probleme : Forme brique sans cle \"Data.Dimension\" !");
  if (this->lisDilatation())
    for (double& l : longueurs) l *= this->dilatation;
}

template <int d>
double FormeBrique<d>::distanceSignee(const double* x)
{
  // y < 0 on an axis is the overshoot beyond one of its faces.
  double dehors = 0.0, dedans = std::numeric_limits<double>::max();
  for (int i = 0; i < d; ++i) {
    const double l = longueurs[i];
    const double y = x[i] <= l ? x[i] : l - x[i];
    if (y < 0.0)
      dehors += y * y;
    else {
      const double face = 0.5 * l - std::fabs(y - 0.5 * l);
      if (face < dedans) dedans = face;
    }
  }
  return dehors != 0.0 ? -std::sqrt(dehors) : dedans;
}

template <int d>
FormeNewEllipse<d>::FormeNewEllipse(ManagerDeFichier* bloc) : FormeAnalytique<FormeNewEllipse, d>(bloc)
{
  axes.reset(new double[d]());
  // Without its semi-axes the shape would compute on unset values.
  this->exigeReels("Data.Axes", axes.get(), d, "Erreur : Forme Ellipse sans cle \"Data.Axes\" !");
}

template <int d>
double FormeNewEllipse<d>::distanceSignee(const double*)
{
  // The replacement characters (U+FFFD, bytes EF BF BD) are the message's own.
  std::printf("Non impl\xEF\xBF\xBDment\xEF\xBF\xBD en dimension %d\n", d);
  return 0.0;
}

template <>
double FormeNewEllipse<2>::distanceSignee(const double* x)
{
  // a >= b; u along the major axis, v along the minor one, first quadrant.
  double a = axes[0], b = axes[1], u = std::fabs(x[0]), v = std::fabs(x[1]);
  if (a < b) {
    a = axes[1];
    b = axes[0];
    u = std::fabs(x[1]);
    v = std::fabs(x[0]);
  }
  const double a2 = a * a, b2 = b * b;
  if (v == 0.0) {
    if (u < a - b2 / a) {
      // Inside, near the centre: the nearest point is off the axis.
      const double p = a2 * u / (a2 - b2), q = b * std::sqrt(1.0 - (p / a) * (p / a));
      return std::sqrt((p - u) * (p - u) + q * q);
    }
    return a - u;
  }
  if (u == 0.0) return b - v;
  // The root of F(t) = (a u / (t + a^2))^2 + (b v / (t + b^2))^2 - 1 by
  // bisection; t < 0 inside.
  double t0 = -b2 + b * v, t1 = -b2 + std::sqrt(a * u * a * u + b * v * b * v), t = t0;
  for (int k = 0; k < 2048; ++k) {
    t = 0.5 * (t0 + t1);
    if (t == t0 || t == t1) break;
    const double f1 = a * u / (t + a2), f2 = b * v / (t + b2);
    const double f = f1 * f1 + f2 * f2 - 1.0;
    if (f > 0.0)
      t0 = t;
    else if (f < 0.0)
      t1 = t;
    else
      break;
  }
  const double p = a2 * u / (t + a2), q = b2 * v / (t + b2);
  const double distance = std::sqrt((p - u) * (p - u) + (q - v) * (q - v));
  return t < 0.0 ? distance : -distance;
}

template class FormeBoule<1>;
template class FormeBoule<2>;
template class FormeBoule<3>;
template class FormeBrique<1>;
template class FormeBrique<2>;
template class FormeBrique<3>;
template class FormeNewEllipse<1>;
template class FormeNewEllipse<2>;
template class FormeNewEllipse<3>;

void enregistreFormeBoule() { enregistreFormeAnalytique<FormeBoule>(); }
void enregistreFormeBrique() { enregistreFormeAnalytique<FormeBrique>(); }
void enregistreFormeNewEllipse() { enregistreFormeAnalytique<FormeNewEllipse>(); }
