#pragma once

// The thermal property laws of the explicit steps (conductivity, specific
// heat): a law vector whose first component is a code stored as a double,
// and whose linear form goes through two (temperature, value) points.

#include <cmath>

namespace nuv::loisThermiques {

// The code rounded to the nearest integer; -1 for one no int holds.
inline int codeArrondi(double code)
{
  const double arrondi = code + 0.5;
  return std::fabs(arrondi) < 1e9 ? static_cast<int>(arrondi) : -1;
}

// The value at T of the law through (T0, v0) and (T1, v1), extrapolated
// beyond them.
inline double lineaire(double T, double T0, double v0, double T1, double v1)
{
  return v0 + (T - T0) / (T1 - T0) * (v1 - v0);
}

} // namespace nuv::loisThermiques
