#pragma once

#include <cfloat>
#include <string>

// The check every element that divides by a time step makes on the value it
// was given: a step reaches an element either from a time model or straight
// from a constant field of the data file, so the element cannot trust it.

// True when an element may divide by `dt`: positive, finite and with a finite
// inverse; with `nulPermis`, 0 (the element's steady form) is also taken.
// Not a number is never taken. Only comparisons: it runs on every element.
inline bool pasDeTempsValide(double dt, bool nulPermis = false)
{
  if (dt > 0.0) return dt <= DBL_MAX && 1.0 / dt <= DBL_MAX;
  return nulPermis && dt == 0.0;
}

// Ends the job: "Erreur : <element> : le pas de temps (champ parametre <k>)
// vaut <v> : il doit etre positif et fini" (with "(ou nul)" after "positif"
// when the element takes 0).
[[noreturn]] void refusePasDeTemps(const char* element, int champ, double dt, bool nulPermis = false);

// The two above in one: returns when `dt` is taken, ends the job otherwise.
inline void verifiePasDeTemps(double dt, const char* element, int champ, bool nulPermis = false)
{
  if (!pasDeTempsValide(dt, nulPermis)) refusePasDeTemps(element, champ, dt, nulPermis);
}
inline void verifiePasDeTemps(double dt, const std::string& element, int champ, bool nulPermis = false)
{
  if (!pasDeTempsValide(dt, nulPermis)) refusePasDeTemps(element.c_str(), champ, dt, nulPermis);
}
