/*
 * Computes the radiative properties, the emission terms and the heat source of a radiation model
 * at one entry. Each calcule reads scalar inputs by position and keeps no state between entries.
 * The items do not call one another; they share only the registration scheme and, for two of them,
 * the Stefan-Boltzmann constant.
 */
#include "materiaux/ItemsRayonnement.h"

#include "champs/ItemChamp.h"

#include <cmath>

namespace nuv {

namespace {

// In W/(m2 K4): the temperatures raised to the fourth power must be absolute, as no shift is added
// here.
constexpr double stefanBoltzmann = 5.6696e-8;

} // namespace

void ISCoefficientAbsorption::calcule()
{
  (void)entree(4);
  const double phi = entree(0).getValeurs()[0];
  const double a1 = entree(1).getValeurs()[0];
  const double a2 = entree(2).getValeurs()[0];
  const double e = entree(3).getValeurs()[0];
  double eps = entree(4).getValeurs()[0];
  (void)sortie(1);
  // Replaced before phi / eps is formed, so a zero width never reaches that division.
  if (eps == 0.0) eps = e;
  const double pi = 4.0 * std::atan(1.0);
  double H;
  if (phi <= -eps)
    H = 0.0;
  else if (phi >= eps)
    H = 1.0;
  else
    H = 0.5 * (1.0 + phi / eps + std::sin(pi * phi / eps) / pi);
  // Inverts a = 1 - exp(-k e): a = 0.5 over e = 0.01 gives k = 69.3. Each a must lie strictly
  // between 0 and 1 for k to be positive and finite.
  const double k1 = -std::log(1.0 - a1) / e, k2 = -std::log(1.0 - a2) / e;
  const double D1 = 1.0 / (3.0 * k1), D2 = 1.0 / (3.0 * k2);
  sortie(1).getValeurs()[0] = H * D1 + (1.0 - H) * D2;
  // Both outputs weight 1/k by the same H, so output 0 equals 1 / (3 output 1).
  sortie(0).getValeurs()[0] = 1.0 / (H / k1 + (1.0 - H) / k2);
}

void ISTermesRadiatifs::calcule()
{
  (void)entree(4);
  (void)sortie(2);
  const double T = entree(0).getValeurs()[0];
  const double Tb = entree(1).getValeurs()[0];
  const double eps = entree(2).getValeurs()[0];
  const double k = entree(3).getValeurs()[0];
  const double quatreSigma = 4.0 * stefanBoltzmann;
  sortie(0).getValeurs()[0] = quatreSigma * T * T * T * T * k;
  sortie(1).getValeurs()[0] = quatreSigma * Tb * Tb * Tb * Tb;
  // Rises from 0 at eps = 0 to 0.5 at eps = 1.
  sortie(2).getValeurs()[0] = eps / (4.0 - 2.0 * eps);
}

void ISSourceRadiative::calcule()
{
  (void)entree(3);
  const double T = entree(0).getValeurs()[0];
  const double k = entree(1).getValeurs()[0];
  const double G = entree(2).getValeurs()[0];
  const double l = entree(3).getValeurs()[0];
  // f runs from 0.12 at k l = 0 towards 0.22 for a thick layer.
  const double f = 0.12 + 0.1 * (1.0 - std::exp(-k * l));
  // Absorption less emission: the source vanishes when G = 4 sigma T^4.
  sortie(0).getValeurs()[0] = f * (k * G - 4.0 * k * stefanBoltzmann * T * T * T * T);
}

void enregistreISCoefficientAbsorption() { enregistreItem<ISCoefficientAbsorption>(); }
void enregistreISSourceRadiative() { enregistreItem<ISSourceRadiative>(); }
void enregistreISTermesRadiatifs() { enregistreItem<ISTermesRadiatifs>(); }

} // namespace nuv
