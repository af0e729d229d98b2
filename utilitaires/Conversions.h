#pragma once

// Numeric conversions that stay defined for every input.

#include <climits>
#include <cmath>

// A real truncated toward zero, held inside the int range; 0 for a value that
// is not a number.
inline int entierTronque(double valeur)
{
  if (std::isnan(valeur)) return 0;
  if (valeur >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (valeur <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(valeur);
}
