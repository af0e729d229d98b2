/*
 * Turns a point of the (y, z) plane into an angle by quadrant, and writes the warning line for
 * points that have none.
 */
#include "maillage/AnglePolaire.h"

#include <cmath>
#include <ostream>

bool anglePolaire(double y, double z, double& theta)
{
  constexpr double pi = 3.14159265358979323846;
  theta = 0.0;
  if (std::isnan(y) || std::isnan(z)) return false;
  if (y != 0.0 && z != 0.0) {
    // atan stays within (-π/2, π/2): (-1, 1) gives -π/4, which adding π moves to 3π/4.
    const double a = std::atan(z / y);
    if (y > 0.0 && z > 0.0) theta = a;
    else if (y < 0.0) theta = a + pi;
    else theta = a + 2.0 * pi;
  } else if (y != 0.0) {
    theta = y > 0.0 ? 0.0 : pi;
  } else if (z > 0.0) {
    theta = pi / 2.0;
  } else if (z < 0.0) {
    theta = 3.0 * pi / 2.0;
  }
  return true;
}

void ecritAttentionAnglePolaire(std::ostream& sortie, double y, double z)
{
  sortie << "attention : " << y << " , " << z << std::endl;
}
