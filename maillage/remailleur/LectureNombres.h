#pragma once

// The number reads of the mesher's dialogue, as scanf's conversions read
// them: blanks skipped, then the longest number; *p moves past it. Nothing
// is stored and *p stays when there is no number.

#include <climits>
#include <cstdlib>

namespace remailleur {

// "%d" at *p: blanks skipped, an optional sign, digits. A number too large
// for an int is clipped rather than left to scanf's undefined behaviour.
inline bool lisEntier(const char*& p, int& valeur)
{
  char* fin = nullptr;
  const long v = std::strtol(p, &fin, 10);
  if (fin == p) return false;
  valeur = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
  p = fin;
  return true;
}

inline bool lisReel(const char*& p, double& valeur)
{
  char* fin = nullptr;
  const double v = std::strtod(p, &fin);
  if (fin == p) return false;
  valeur = v;
  p = fin;
  return true;
}

// "%f": read as a float, kept as a double.
inline bool lisFlottant(const char*& p, double& valeur)
{
  char* fin = nullptr;
  const float v = std::strtof(p, &fin);
  if (fin == p) return false;
  valeur = v;
  p = fin;
  return true;
}

}  // namespace remailleur
