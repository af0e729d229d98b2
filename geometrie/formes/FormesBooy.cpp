#include "geometrie/formes/FormesBooy.h"

#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/AnglePolaire.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// The required keys of a Booy-profile shape, read from its block while the
// constructor runs; a missing key ends the run with "Probleme : Forme <mot>
// sans cle "<cle>" !" on the master.
class LecteurForme
{
public:
  LecteurForme(ManagerDeFichier* bloc, const char* mot, const char* nom) : bloc(*bloc), mot(mot), nom(nom) {}

  void exige(const char* cle) const
  {
    if (!bloc.existeCle(std::string(cle)))
      ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : Forme %s sans cle \"%s\" !\n", mot, cle);
  }
  void reel(const char* cle, double& valeur) const
  {
    exige(cle);
    if (!lireValeursCompletes(bloc, cle, &valeur, 1))
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Forme %s : la cle \"%s\" attend 1 reel\n", nom, cle);
  }
  void entier(const char* cle, int& valeur) const
  {
    exige(cle);
    if (!lireValeursCompletes(bloc, cle, &valeur, 1))
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Forme %s : la cle \"%s\" attend 1 entier\n", nom, cle);
  }
  // The first word of the value.
  void premierMot(const char* cle, std::string& valeur) const
  {
    exige(cle);
    bloc.lireCleFormatee(valeur, std::string(cle));
  }

private:
  ManagerDeFichier& bloc;
  const char* mot;
  const char* nom;
};

// The profile distance for `nbFilets` flights; an angle in no sector gives 0
// and the operation's line on the master (the run goes on).
double distanceProfil(const ProfilBooy& profil, int nbFilets, const char* mot, const char* operation, const double* P,
                      double theta, double r)
{
  double h = 0.0;
  if (!profil.distance(nbFilets, P[1], P[2], theta, r, h)) {
    if (estProcesseurMaitre()) std::printf("Probleme : Forme %s %s Theta n'est pas valide !\n", mot, operation);
    return 0.0;
  }
  return h;
}

[[noreturn]] void refuseNbFilets(const char* mot)
{
  ErreurFataleRequete("Probleme : Forme %s le nombre de filets n'est pas valide !\n", mot);
}

// The section point (x, y, z) of a point of d local coordinates.
template <int d>
void pointSection(const double* x, double s[3])
{
  s[0] = x[0];
  s[1] = d >= 2 ? x[1] : 0.0;
  s[2] = d == 3 ? x[2] : 0.0;
}

} // namespace

// ---------------------------------------------------------------------------
// Conveying element

template <int d>
FormeBooy<d>::FormeBooy(ManagerDeFichier* bloc) : FormeAnalytique<FormeBooy, d>(bloc)
{
  const LecteurForme lecteur(bloc, "Booy", this->nomType());
  lecteur.reel("Data.RayonExterieur", RayonExterieur);
  lecteur.reel("Data.Entraxe", Entraxe);
  lecteur.reel("Data.Longueur", Longueur);
  lecteur.reel("Data.Pas", Pas);
  lecteur.entier("Data.NbFilets", NbFilets);
  lecteur.reel("Data.Jeu", Jeu);
  lecteur.premierMot("Data.Sens", Sens);
  // A zero pitch would make every helix angle a number of no meaning.
  if (Pas == 0.0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Forme %s : la cle \"Data.Pas\" vaut 0 : le pas doit etre non nul\n", this->nomType());
  profil = ProfilBooy(RayonExterieur, Entraxe, NbFilets, Jeu);
}

template <int d>
double FormeBooy<d>::DistanceUnFilet(const double* P, double theta, double r) const
{
  return distanceProfil(profil, 1, "Booy", "DistanceUnFilet", P, theta, r);
}

template <int d>
double FormeBooy<d>::DistanceDeuxFilets(const double* P, double theta, double r) const
{
  return distanceProfil(profil, 2, "Booy", "DistanceDeuxFilets", P, theta, r);
}

template <int d>
double FormeBooy<d>::DistanceTroisFilets(const double* P, double theta, double r) const
{
  return distanceProfil(profil, 3, "Booy", "DistanceTroisFilets", P, theta, r);
}

template <int d>
double FormeBooy<d>::distanceSignee(const double* p)
{
  double s[3];
  pointSection<d>(p, s);
  const double x = s[0], L = Longueur;
  const double r = std::sqrt(s[1] * s[1] + s[2] * s[2]);
  // Beyond an end the section is the one at that end.
  const double xc = x <= 0.0 ? 0.0 : (x >= L ? L : x);
  const double xr = xc - std::floor(xc / Pas) * Pas;
  double phi = xr * 2.0 * ProfilBooy::pi / Pas;
  if (Sens == "Positif") phi = -phi;
  phi = ProfilBooy::angleDansTour(phi);
  const double c = std::cos(phi), sn = std::sin(phi);
  const double P[3] = {xr, s[1] * c - s[2] * sn, s[1] * sn + s[2] * c};
  double theta = 0.0;
  if (!anglePolaire(P[1], P[2], theta) && estProcesseurMaitre()) ecritAttentionAnglePolaire(std::cout, P[1], P[2]);
  double h = 0.0;
  switch (NbFilets) {
  case 1: h = DistanceUnFilet(P, theta, r); break;
  case 2: h = DistanceDeuxFilets(P, theta, r); break;
  case 3: h = DistanceTroisFilets(P, theta, r); break;
  default: refuseNbFilets("Booy");
  }
  // The smaller of the distances to the nearer end face and to the section
  // inside; beyond an end, the axial excess alone (inside the section) or
  // combined with the section's.
  if (x <= 0.0 && h <= 0.0) return x;
  if (x <= 0.0 && h >= 0.0) return -std::sqrt(x * x + h * h);
  if (x > L && h <= 0.0) return L - x;
  if (x > L && h >= 0.0) return -std::sqrt((L - x) * (L - x) + h * h);
  if (x < L / 2.0 && h <= 0.0) return -h >= x ? x : -h;
  if (L - x <= L / 2.0 && h <= 0.0) return -h >= L - x ? L - x : -h;
  return -h;
}

// ---------------------------------------------------------------------------
// Kneading block

template <int d>
FormeMalaxeur<d>::FormeMalaxeur(ManagerDeFichier* bloc) : FormeAnalytique<FormeMalaxeur, d>(bloc)
{
  const LecteurForme lecteur(bloc, "Malaxeur", this->nomType());
  lecteur.reel("Data.RayonExterieur", RayonExterieur);
  lecteur.reel("Data.Entraxe", Entraxe);
  lecteur.reel("Data.Longueur", Longueur);
  lecteur.entier("Data.NbFilets", NbFilets);
  lecteur.reel("Data.Jeu", Jeu);
  if (bloc->existeCle(std::string("Data.Dephasage"))) {
    lecteur.reel("Data.Dephasage", Dephasage);
  } else {
    Dephasage = 2.0 * ProfilBooy::pi;
    if (estProcesseurMaitre())
      std::printf("Probleme : Forme Malaxeur sans cle \"Data.Dephasage\" !\n"
                  "par defaut l'angle entre deux elements de malaxeur sera de 2 Pi\n");
  }
  lecteur.entier("Data.NbElements", NbElements);
  lecteur.premierMot("Data.Sens", Sens);
  // Without discs or length there is no block to measure.
  if (NbElements <= 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Forme %s : la cle \"Data.NbElements\" vaut %d : il faut au moins un disque\n",
                         this->nomType(), NbElements);
  if (!(Longueur > 0.0))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Forme %s : la cle \"Data.Longueur\" vaut %g : la longueur doit etre positive\n",
                         this->nomType(), Longueur);
  profil = ProfilBooy(RayonExterieur, Entraxe, NbFilets, Jeu);
  longueurElement = Longueur / NbElements;
}

template <int d>
double FormeMalaxeur<d>::DistanceUnFilet(const double* P, double theta, double r) const
{
  return distanceProfil(profil, 1, "Malaxeur", "DistanceUnFilet", P, theta, r);
}

template <int d>
double FormeMalaxeur<d>::DistanceDeuxFilets(const double* P, double theta, double r) const
{
  return distanceProfil(profil, 2, "Malaxeur", "DistanceDeuxFilets", P, theta, r);
}

template <int d>
double FormeMalaxeur<d>::DistanceTroisFilets(const double* P, double theta, double r) const
{
  return distanceProfil(profil, 3, "Malaxeur", "DistanceTroisFilets", P, theta, r);
}

template <int d>
double FormeMalaxeur<d>::distanceSection(const double* u, double r) const
{
  const double Le = longueurElement;
  // The disc holding the point, and its stagger angle.
  const double u0 = std::floor(u[0] / Le) * Le;
  double angle = std::floor(u0 / Le) * Dephasage;
  if (Sens == "Positif") angle = -angle;
  angle = ProfilBooy::angleDansTour(angle);
  const double c = std::cos(angle), s = std::sin(angle);
  const double P[3] = {u0, u[1] * c - u[2] * s, u[1] * s + u[2] * c};
  double theta = 0.0;
  if (!anglePolaire(P[1], P[2], theta)) {
    std::ostringstream ligne;
    ecritAttentionAnglePolaire(ligne, P[1], P[2]);
    ErreurFataleRequete("%s", ligne.str().c_str());
  }
  double h = 0.0;
  switch (NbFilets) {
  case 1: h = DistanceUnFilet(P, theta, r); break;
  case 2: h = DistanceDeuxFilets(P, theta, r); break;
  case 3: h = DistanceTroisFilets(P, theta, r); break;
  default: refuseNbFilets("Malaxeur");
  }
  return -h;
}

template <int d>
double FormeMalaxeur<d>::distanceSignee(const double* x)
{
  const double L = Longueur, Le = longueurElement;
  double p[3];
  pointSection<d>(x, p);
  const double x0 = p[0];
  const double r = std::sqrt(p[1] * p[1] + p[2] * p[2]);
  // Beyond an end the point is referred to the first or the last disc.
  if (p[0] <= 0.0)
    p[0] = 1e-9 * L;
  else if (p[0] >= L)
    p[0] = 0.999999999 * L;
  // The position in the disc, in (0, Le]: whole discs taken off at once, so
  // that a block of many discs costs no more per point.
  double zl = std::fabs(p[0]);
  if (zl > Le) zl -= (std::ceil(zl / Le) - 1.0) * Le;
  while (zl > Le) zl -= Le;
  while (zl <= 0.0) zl += Le;
  const double a = distanceSection(p, r);
  if (x0 <= 0.0) return a >= 0.0 ? x0 : -std::sqrt(x0 * x0 + a * a);
  if (x0 > L) return a >= 0.0 ? L - x0 : -std::sqrt((L - x0) * (L - x0) + a * a);
  // The neighbouring disc across the nearer face, and the axial distance to
  // that face.
  double w[3] = {0.0, p[1], p[2]};
  if (x0 <= Le) {
    w[0] = x0 + Le;
    zl = Le - zl;
  } else if (zl <= Le / 2.0 || L - x0 <= Le) {
    w[0] = x0 - Le;
  } else {
    w[0] = x0 + Le;
    zl = Le - zl;
  }
  const double h = distanceSection(w, r);
  const double l = a;
  double resultat = l;
  if (l <= 0.0 && h <= 0.0) {
    const double o = std::sqrt(h * h + zl * zl);
    resultat = o > -l ? l : -o;
  } else if (l <= 0.0 && h >= 0.0) {
    resultat = zl > -l ? l : -zl;
  } else if (l >= 0.0 && h >= 0.0) {
    const double o = std::sqrt(h * h + zl * zl);
    resultat = o > l ? l : o;
  } else if (l >= 0.0 && h <= 0.0) {
    resultat = l < zl ? l : zl;
  }
  // The end faces of the block.
  if (Le > x0 && resultat >= 0.0) return x0 < resultat ? x0 : resultat;
  if (Le > L - x0 && resultat >= 0.0) return L - x0 < resultat ? L - x0 : resultat;
  return resultat;
}

template class FormeBooy<1>;
template class FormeBooy<2>;
template class FormeBooy<3>;
template class FormeMalaxeur<1>;
template class FormeMalaxeur<2>;
template class FormeMalaxeur<3>;

void enregistreFormeBooy() { enregistreFormeAnalytique<FormeBooy>(); }
void enregistreFormeMalaxeur() { enregistreFormeAnalytique<FormeMalaxeur>(); }
