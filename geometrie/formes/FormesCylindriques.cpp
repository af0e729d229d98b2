/*
 * Computes signed distances to a finite cylinder and a finite tube from two numbers, the distance
 * r to the axis and the coordinate z along it. The constructors read the sizes from the data
 * block; distanceSignee reduces the point to (r, z), treats points within the material's radial
 * range itself and passes the others to distanceBord. The templates are instantiated here for
 * dimensions 1 to 3, matching the extern declarations of the header.
 */
#include "geometrie/formes/FormesCylindriques.h"

#include "donnees/ManagerDeFichier.h"

#include <algorithm>
#include <cmath>

namespace {

// The distance to the axis of index `axe` of a point of d coordinates.
template <int d>
double distanceAxe(const double* x, int axe)
{
  double s = 0.0;
  for (int i = 0; i < d; ++i)
    if (i != axe) s += x[i] * x[i];
  return std::sqrt(s);
}

// Outside the radius `rayon` (or inside the bore): the distance to the side
// within the length, to the rim circle beyond either end.
double distanceBord(double z, double longueur, double radial)
{
  // The sign of radial is lost in the square, so callers may measure it from either side of a
  // wall. With z = -4 and radial = -3 the result is -sqrt(16 + 9) = -5.
  if (z < 0.0) return -std::sqrt(z * z + radial * radial);
  if (z > longueur) return -std::sqrt((longueur - z) * (longueur - z) + radial * radial);
  return -std::fabs(radial);
}

} // namespace

template <int d>
FormeCylindre<d>::FormeCylindre(ManagerDeFichier* bloc) : FormeAnalytique<FormeCylindre, d>(bloc)
{
  this->exigeReel("Data.Rayon", rayon, "Probleme : Forme Cylindre sans cle \"Data.Rayon\" !");
  this->exigeReel("Data.Longueur", longueur, "Probleme : Forme Cylindre sans cle \"Data.Longueur\" !");
  axe = this->lisAxe(d);
  if (this->lisDilatation()) longueur *= this->dilatation;
}

template <int d>
double FormeCylindre<d>::distanceSignee(const double* x)
{
  const double r = distanceAxe<d>(x, axe), z = x[axe];
  if (r < rayon) {
    if (z < 0.0) return z;
    if (z > longueur) return longueur - z;
    // The nearer end competes with the side: with rayon 2, longueur 10, r = 0.5 and z = 7, bout is
    // 3 and the side is 1.5 away, so 1.5 is returned.
    const double bout = z <= 0.5 * longueur ? z : longueur - z;
    return std::min(bout, rayon - r);
  }
  return distanceBord(z, longueur, rayon - r);
}

template <int d>
FormeCylindreCreux<d>::FormeCylindreCreux(ManagerDeFichier* bloc) : FormeAnalytique<FormeCylindreCreux, d>(bloc)
{
  this->exigeReel("Data.Rayon", rayon, "Probleme : Forme Cylindre sans cle \"Data.Rayon\" !");
  this->exigeReel("Data.RayonInterieur", rayonInterieur,
                  "Probleme : Forme Cylindre sans cle \"Data.RayonInterieur\" !");
  this->exigeReel("Data.Longueur", longueur, "Probleme : Forme Cylindre sans cle \"Data.Longueur\" !");
  axe = this->lisAxe(d);
  if (this->lisDilatation()) longueur *= this->dilatation;
}

template <int d>
double FormeCylindreCreux<d>::distanceSignee(const double* x)
{
  const double r = distanceAxe<d>(x, axe), z = x[axe];
  if (rayonInterieur < r && r < rayon) {
    if (z < 0.0) return z;
    if (z > longueur) return longueur - z;
    const double bout = z <= 0.5 * longueur ? z : longueur - z;
    return std::min({bout, rayon - r, r - rayonInterieur});
  }
  // Points in the bore, its wall included, are measured from the bore. Whatever remains after this
  // test has r >= rayon and is measured from the outer side.
  if (r <= rayonInterieur) return distanceBord(z, longueur, rayonInterieur - r);
  return distanceBord(z, longueur, rayon - r);
}

template class FormeCylindre<1>;
template class FormeCylindre<2>;
template class FormeCylindre<3>;
template class FormeCylindreCreux<1>;
template class FormeCylindreCreux<2>;
template class FormeCylindreCreux<3>;

void enregistreFormeCylindre() { enregistreFormeAnalytique<FormeCylindre>(); }
void enregistreFormeCylindreCreux() { enregistreFormeAnalytique<FormeCylindreCreux>(); }
