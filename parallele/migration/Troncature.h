#pragma once

#include <climits>
#include <cmath>

namespace KvPartitionnement {

// Truncation toward zero of a weight or an angle, held inside the int range
// (NaN gives 0), so that no weight overflows an int.
inline int tronque(double x)
{
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

} // namespace KvPartitionnement
