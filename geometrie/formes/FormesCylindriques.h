#pragma once

// The finite solid cylinder "Cylindre" and the finite tube "CylindreCreux"
// in local coordinates (registered as "Cylindre1" to "CylindreCreux3"): along
// the local axis "Data.Axe" through the origin, from the plane through the
// origin over the length "Data.Longueur" (times "Data.Dilatation", the radii
// are not scaled) in the positive direction; radius "Data.Rayon", and for
// the tube the bore "Data.RayonInterieur". Exact signed distances, positive
// inside, with the common inside test. In dimension 2 the cylinder is the
// rectangle [0, L] x [-R, R] and the tube its two strips between the radii.

#include "geometrie/formes/FormeAnalytique.h"

template <int d>
class FormeCylindre : public FormeAnalytique<FormeCylindre, d>
{
public:
  static constexpr const char* motType = "Cylindre";

  using FormeAnalytique<FormeCylindre, d>::FormeAnalytique;
  FormeCylindre() = default;
  explicit FormeCylindre(ManagerDeFichier* bloc);

  double distanceSignee(const double* x) override;

  double rayon = 0.0;
  double longueur = 0.0;
  int axe = 0;
};

template <int d>
class FormeCylindreCreux : public FormeAnalytique<FormeCylindreCreux, d>
{
public:
  static constexpr const char* motType = "CylindreCreux";

  using FormeAnalytique<FormeCylindreCreux, d>::FormeAnalytique;
  FormeCylindreCreux() = default;
  explicit FormeCylindreCreux(ManagerDeFichier* bloc);

  double distanceSignee(const double* x) override;

  double rayon = 0.0;
  double rayonInterieur = 0.0;
  double longueur = 0.0;
  int axe = 0;
};

extern template class FormeCylindre<1>;
extern template class FormeCylindre<2>;
extern template class FormeCylindre<3>;
extern template class FormeCylindreCreux<1>;
extern template class FormeCylindreCreux<2>;
extern template class FormeCylindreCreux<3>;

void enregistreFormeCylindre();
void enregistreFormeCylindreCreux();
