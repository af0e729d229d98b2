/*
 * Decides from plain values whether an output is due, keeping no state between calls. The
 * increment decision turns its doubles into ints first, while the time decision stays in floating
 * point.
 */
#include "entreesortie/DecisionSortie.h"

#include <cmath>
#include <limits>

int tronqueEntier(double valeur)
{
  if (std::isnan(valeur)) return 0;
  constexpr double plusPetit = std::numeric_limits<int>::min();
  constexpr double plusGrand = std::numeric_limits<int>::max();
  // The bounds are tested before the cast because converting an out-of-range double to int is
  // undefined.
  if (valeur <= plusPetit) return std::numeric_limits<int>::min();
  if (valeur >= plusGrand) return std::numeric_limits<int>::max();
  return static_cast<int>(valeur);
}

DecisionIncrement decideSurIncrement(std::optional<double> compteur, std::optional<double> frequence,
                                     bool redemarrage)
{
  DecisionIncrement d;
  int stockage = frequence ? tronqueEntier(*frequence) : 1;
  if (stockage < 1) stockage = 1;
  const int periode = redemarrage ? 1 : stockage;
  d.compteur = compteur ? tronqueEntier(*compteur) : 0;
  d.ecrire = d.compteur % periode == 0;
  // With a frequency of 10, counter 12 drops 11, but counter 11 keeps 10.
  if (redemarrage && d.compteur > 0 && (d.compteur - 1) % stockage != 0) d.aSupprimer = d.compteur - 1;
  return d;
}

bool decideSurTemps(std::optional<double> temps, std::optional<double> periode, bool redemarrage)
{
  double p = periode ? *periode : 1.0;
  if (p < 0 || redemarrage) p = 1.0;
  if (p == 0) return false;
  const double r = (temps ? *temps : 0.0) / p;
  if (!std::isfinite(r)) return false;
  return std::fabs(r - std::nearbyint(r)) < 1e-12;
}
