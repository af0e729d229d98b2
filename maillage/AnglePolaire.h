#pragma once

// The polar angle of a point (y, z) of a cross-section plane, in [0, 2π),
// as the screw zones and the twin-screw shapes measure it: the one-argument
// arctangent of z / y with quadrant corrections, the axes taken apart.
//
//   y > 0, z > 0: atan(z / y)          y < 0, z ≠ 0: atan(z / y) + π
//   y > 0, z < 0: atan(z / y) + 2π     z = 0: 0 when y > 0, π when y < 0
//   y = 0: π/2 when z > 0, 3π/2 when z < 0, 0 at the origin
//
// A coordinate that is not a number fits none of these: the angle is 0 and
// the caller decides who writes the warning (`ecritAttentionAnglePolaire`).

#include <iosfwd>

// Sets `theta` to the polar angle of (y, z); false, with theta = 0, when y or
// z is not a number.
bool anglePolaire(double y, double z, double& theta);

// The warning for a point without an angle: "attention : y , z" and an end
// of line.
void ecritAttentionAnglePolaire(std::ostream& sortie, double y, double z);
