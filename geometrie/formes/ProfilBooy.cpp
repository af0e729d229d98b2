#include "geometrie/formes/ProfilBooy.h"

#include <cmath>

namespace {

// |P - Q| in the section plane (Q has P's axial coordinate).
double distanceCentre(double y, double z, const ProfilBooy::Secteur& s)
{
  const double dy = y - s.qy, dz = z - s.qz;
  return std::sqrt(dy * dy + dz * dz);
}

} // namespace

ProfilBooy::ProfilBooy(double Re, double C, double n, double j) : rayonExterieur(Re), jeu(j)
{
  angleInterpenetration = std::acos(C / (2.0 * Re));
  angleLargeurHelice = pi / n - 2.0 * angleInterpenetration;
  rayonInterne = C - Re;
  // ε: the angle, from the nominal tip corner, at which a flank arc meets the
  // reduced tip circle; the arccos gives it with its sign reversed.
  const double a = rayonInterne / Re, b = (Re - j) / Re;
  angleUsure = std::fabs(std::acos(((1.0 + a) * (1.0 + a) - 1.0 - b * b) / (2.0 * b)) - 2.0 * angleInterpenetration);
  disposeSecteurs();
}

void ProfilBooy::disposeSecteurs()
{
  const double Re = rayonExterieur, psi2 = 2.0 * angleInterpenetration, eps = angleUsure;
  const double a2 = angleLargeurHelice / 2.0;
  const Genre P = Genre::pointe, F = Genre::fond, L = Genre::flanc;
  // The bounds are written as each flight count evaluates them: one flight
  // from π, two from π/n, 2π/n and 3π/n, three from π/n and 2π/n, then π,
  // 4π/3 and 5π/3. Flank centres lie on the outer circle, diametrically
  // opposite the root corner the flank ends at or starts from.
  const double s = std::sin(a2), c = std::cos(a2);
  {
    const Secteur t[] = {{a2 + eps, P, 0.0, 0.0},
                         {a2 + psi2, L, Re * c, -Re * s},
                         {a2 + pi, F, 0.0, 0.0},
                         {a2 + pi + psi2 - eps, L, Re * c, Re * s},
                         {2.0 * pi, P, 0.0, 0.0}};
    nbSecteurs[0] = 5;
    for (int i = 0; i < 5; ++i) secteurs[0][i] = t[i];
  }
  {
    const double n = 2.0, p1 = pi / n, p2 = 2.0 * pi / n, p3 = 3.0 * pi / n;
    const Secteur t[] = {{a2 + eps, P, 0.0, 0.0},
                         {a2 + psi2, L, -Re * s, -Re * c},
                         {a2 + p1, F, 0.0, 0.0},
                         {a2 + p1 + psi2 - eps, L, Re * s, -Re * c},
                         {a2 + p2 + eps, P, 0.0, 0.0},
                         {a2 + p2 + psi2, L, Re * s, Re * c},
                         {a2 + p3, F, 0.0, 0.0},
                         {a2 + p3 + psi2 - eps, L, -Re * s, Re * c},
                         {2.0 * pi, P, 0.0, 0.0}};
    nbSecteurs[1] = 9;
    for (int i = 0; i < 9; ++i) secteurs[1][i] = t[i];
  }
  {
    const double n = 3.0, p1 = pi / n, p2 = 2.0 * pi / n, p4 = 4.0 * pi / 3.0, p5 = 5.0 * pi / 3.0;
    const double deuxTiers = 2.0 * pi / 3.0;
    const Secteur t[] = {{a2 + eps, P, 0.0, 0.0},
                         {a2 + psi2, L, -Re * std::cos(a2 + psi2), -Re * std::sin(a2 + psi2)},
                         {a2 + p1, F, 0.0, 0.0},
                         {a2 + p1 + psi2 - eps, L, Re * std::cos(deuxTiers - a2), -Re * std::sin(deuxTiers - a2)},
                         {a2 + p2 + eps, P, 0.0, 0.0},
                         {a2 + p2 + psi2, L, Re * c, -Re * s},
                         {a2 + pi, F, 0.0, 0.0},
                         {a2 + pi + psi2 - eps, L, Re * c, Re * s},
                         {a2 + p4 + eps, P, 0.0, 0.0},
                         {a2 + p4 + psi2, L, Re * std::cos(deuxTiers - a2), Re * std::sin(deuxTiers - a2)},
                         {a2 + p5, F, 0.0, 0.0},
                         {a2 + p5 + psi2 - eps, L, Re * std::cos(deuxTiers + a2), Re * std::sin(deuxTiers + a2)},
                         {2.0 * pi, P, 0.0, 0.0}};
    nbSecteurs[2] = 13;
    for (int i = 0; i < 13; ++i) secteurs[2][i] = t[i];
  }
}

double ProfilBooy::angleDansTour(double angle)
{
  const double tour = 2.0 * pi;
  // A long time at a given speed can make many turns.
  if (angle >= 8.0 * tour || angle < -8.0 * tour) angle = std::fmod(angle, tour);
  while (angle >= tour) angle -= tour;
  while (angle < 0.0) angle += tour;
  return angle;
}

const ProfilBooy::Secteur* ProfilBooy::secteur(int nbFilets, double theta) const
{
  if (nbFilets < 1 || nbFilets > 3) return nullptr;
  const auto& t = secteurs[nbFilets - 1];
  const int n = nbSecteurs[nbFilets - 1];
  // Written so that a bound or an angle that is not a number tests false.
  if (0.0 <= theta && theta <= t[0].haut) return &t[0];
  for (int i = 1; i < n; ++i)
    if (t[i - 1].haut < theta && theta <= t[i].haut) return &t[i];
  return nullptr;
}

bool ProfilBooy::distance(int nbFilets, double y, double z, double theta, double r, double& h) const
{
  const Secteur* sec = secteur(nbFilets, theta);
  if (!sec) return false;
  const double pointe = rayonExterieur - jeu;
  switch (sec->genre) {
  case Genre::pointe: h = r - pointe; break;
  case Genre::fond: h = r - rayonInterne; break;
  case Genre::flanc:
    h = distanceCentre(y, z, *sec) - (rayonExterieur + rayonInterne);
    // Next to the root and tip circles the flank circle has the wrong sign.
    if (r < rayonInterne && h > 0.0) h = r - rayonInterne;
    if (r > pointe && h < 0.0) h = r - pointe;
    break;
  }
  return true;
}

bool ProfilBooy::contient(int nbFilets, double y, double z, double theta, double r, bool& dedans) const
{
  const Secteur* sec = secteur(nbFilets, theta);
  if (!sec) return false;
  switch (sec->genre) {
  case Genre::pointe: dedans = r <= rayonExterieur - jeu; break;
  case Genre::fond: dedans = r <= rayonInterne; break;
  case Genre::flanc: dedans = distanceCentre(y, z, *sec) <= rayonExterieur + rayonInterne; break;
  }
  return true;
}
