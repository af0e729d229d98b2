/*
 * Gives a torus its signed distance and a cone a plain inside indicator. The torus reduces a point
 * to its offset from the central circle. The cone's constructor prepares the cosine of the
 * half-angle, and estDedans passes its tolerance to distanceSignee through a member, so the two
 * calls share state.
 */
#include "geometrie/formes/FormesRevolution.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"

#include <cmath>
#include <cstdio>
#include <string>

template <int d>
FormeNewTore<d>::FormeNewTore(ManagerDeFichier* bloc) : FormeAnalytique<FormeNewTore, d>(bloc)
{
  this->exigeReel("Data.GrandRayon", grandRayon, "Probleme : Forme Tore sans cle \"Data.GrandRayon\" !");
  this->exigeReel("Data.PetitRayon", petitRayon, "Probleme : Forme Tore sans cle \"Data.PetitRayon\" !");
  axe = this->lisAxe(d);
  if (this->lisDilatation()) {
    petitRayon *= this->dilatation;
    grandRayon *= this->dilatation;
  }
}

template <int d>
double FormeNewTore<d>::distanceSignee(const double* x)
{
  double s = 0.0;
  for (int i = 0; i < d; ++i)
    if (i != axe) s += x[i] * x[i];
  // e and z are the two legs from the point to the nearest point of the central circle. With
  // grandRayon 5, petitRayon 1, a point 8 from the axis and z = 4, they are -3 and 4, and the
  // result is 1 - 5 = -4.
  const double e = grandRayon - std::sqrt(s), z = x[axe];
  return petitRayon - std::sqrt(e * e + z * z);
}

namespace {

// Every process says which key is missing on its error stream; all stop.
[[noreturn]] void refuseCone(const char* message)
{
  std::fprintf(stderr, "%s\n", message);
  ErreurFatalePartagee(false, "%s", "");
}

} // namespace

template <int d>
FormeCone<d>::FormeCone(ManagerDeFichier* bloc) : FormeAnalytique<FormeCone, d>(bloc)
{
  if (!this->lisReel("Data.RayonBase", rayonBase)) refuseCone("La cle RayonBase n'existe pas !");
  if (!this->lisReel("Data.Hauteur", hauteur)) refuseCone("La cle Hauteur n'existe pas !");
  if (!this->lisReels("Data.Normale", normale, d)) refuseCone("La cle Normale n'existe pas !");
  if (!this->lisReels("Data.Sommet", sommet, d)) refuseCone("La cle Sommet n'existe pas !");
  // For rayonBase 3 and hauteur 4 this is 0.8. With a unit normal, a point 2 along the axis and 1
  // off it has p * p = 4 against 0.64 * 5 = 3.2 and is inside; 2 off it, 0.64 * 8 = 5.12 puts it
  // outside.
  cosinus = std::cos(std::atan(rayonBase / hauteur));
}

template <int d>
bool FormeCone<d>::estDedans(const double* x, double tolerance)
{
  // Must be stored before the call, which reads it. It moves the base plane only; the slanted side
  // gets no tolerance.
  toleranceCourante = tolerance;
  return distanceSignee(x) > 0.0;
}

template <int d>
double FormeCone<d>::distanceSignee(const double* x)
{
  // p is the height below the apex along the normal. The angle test squares it and loses its sign,
  // so without the separate test p >= 0 the mirror cone behind the apex would pass as well.
  double p = 0.0, s = 0.0;
  for (int i = 0; i < d; ++i) {
    ecart[i] = x[i] - sommet[i];
    p += normale[i] * ecart[i];
    s += ecart[i] * ecart[i];
  }
  // On the base side of the apex, within the half-angle, not beyond the
  // base plane by more than the tolerance (NaN compares false).
  const bool dedans = p >= 0.0 && p * p - cosinus * cosinus * s >= 0.0 && hauteur - p >= -toleranceCourante;
  return dedans ? 1.0 : 0.0;
}

template class FormeNewTore<1>;
template class FormeNewTore<2>;
template class FormeNewTore<3>;
template class FormeCone<1>;
template class FormeCone<2>;
template class FormeCone<3>;

void enregistreFormeNewTore() { enregistreFormeAnalytique<FormeNewTore>(); }
void enregistreFormeCone() { enregistreFormeAnalytique<FormeCone>(); }
