#pragma once

// The twin-screw shapes built on Booy's self-wiping profile (ProfilBooy.h),
// in local coordinates whose first axis is the screw axis and whose origin
// lies on it at the start of the element; distances are positive inside.
//
// "Booy" (registered as "Booy1" to "Booy3"): a conveying element, the
// section swept over 0 <= x <= "Data.Longueur" and twisted into a helix of
// pitch "Data.Pas" ("Data.Sens" "Positif", compared exactly, for a
// right-handed helix about +x, any other word for a left-handed one).
//
// "Malaxeur" ("Malaxeur1" to "Malaxeur3"): a kneading block of
// "Data.NbElements" discs of equal length over 0 <= x <= "Data.Longueur",
// disc k turned by k times "Data.Dephasage" (2π when absent, with a notice)
// about the axis, positively when "Data.Sens" is "Positif". Its distance is
// limited by the face shared with the nearer neighbouring disc and by the
// end faces.
//
// Both read "Data.RayonExterieur", "Data.Entraxe", "Data.NbFilets" (1, 2 or
// 3) and "Data.Jeu" (the clearance taken off the tips). A zero pitch, a
// non-positive length or disc count are refused when the shape is read; a
// flight count other than 1, 2 or 3 is refused at the first query. In
// dimension 1 every point lies on the axis, in dimension 2 the shape is its
// trace in the plane of the first two local axes.

#include "geometrie/formes/FormeAnalytique.h"
#include "geometrie/formes/ProfilBooy.h"

#include <string>

template <int d>
class FormeBooy : public FormeAnalytique<FormeBooy, d>
{
public:
  static constexpr const char* motType = "Booy";

  using FormeAnalytique<FormeBooy, d>::FormeAnalytique;
  FormeBooy() = default;
  explicit FormeBooy(ManagerDeFichier* bloc);

  double distanceSignee(const double* x) override;

  // The profile distance h (positive outside the section) of the section
  // point P = (axial, y, z) in the turning frame, of angle θ and radius r;
  // an angle in no sector gives 0 and a line on the master.
  double DistanceUnFilet(const double* P, double theta, double r) const;
  double DistanceDeuxFilets(const double* P, double theta, double r) const;
  double DistanceTroisFilets(const double* P, double theta, double r) const;

  double RayonExterieur = 0.0;
  double Entraxe = 0.0;
  double Longueur = 0.0;
  double Pas = 0.0;
  int NbFilets = 0;
  double Jeu = 0.0;
  std::string Sens;
  ProfilBooy profil;  // ψ, α, Ri, ε and the sectors
};

template <int d>
class FormeMalaxeur : public FormeAnalytique<FormeMalaxeur, d>
{
public:
  static constexpr const char* motType = "Malaxeur";

  using FormeAnalytique<FormeMalaxeur, d>::FormeAnalytique;
  FormeMalaxeur() = default;
  explicit FormeMalaxeur(ManagerDeFichier* bloc);

  double distanceSignee(const double* x) override;

  double DistanceUnFilet(const double* P, double theta, double r) const;
  double DistanceDeuxFilets(const double* P, double theta, double r) const;
  double DistanceTroisFilets(const double* P, double theta, double r) const;

  // Minus the profile distance (positive inside) of the section of the disc
  // holding the axial coordinate u[0], at the radius r.
  double distanceSection(const double* u, double r) const;

  double RayonExterieur = 0.0;
  double Entraxe = 0.0;
  double Longueur = 0.0;
  double Dephasage = 0.0;
  int NbFilets = 0;
  int NbElements = 0;
  double Jeu = 0.0;
  double longueurElement = 0.0;  // Le = L / N
  std::string Sens;
  ProfilBooy profil;
};

extern template class FormeBooy<1>;
extern template class FormeBooy<2>;
extern template class FormeBooy<3>;
extern template class FormeMalaxeur<1>;
extern template class FormeMalaxeur<2>;
extern template class FormeMalaxeur<3>;

void enregistreFormeBooy();
void enregistreFormeMalaxeur();
