/*
 * Evaluates algebraic source terms for reacting materials, each calcule turning one entry's inputs
 * straight into its outputs.
 */
#include "materiaux/ItemsTermesSources.h"

#include <cmath>

namespace nuv {

void ISTermeSourcePolymereGas::calcule()
{
  const double p0 = lit(0), p2 = lit(2), p4 = lit(4), p6 = lit(6);
  // 3/(4 pi) to 17 digits; the exponent is 0.3333 as the law was fitted.
  const double r = std::pow(0.23873945567404106 * (p0 + lit(1)) / lit(10), 0.3333);
  const double ecart = lit(3) * p0 - lit(5) * p4;
  const double r3 = r * r * r - p6 * p6 * p6;
  // The divisor equals 3 times the integral of (x - p6) x^2 from p6 to r. It is positive for r >
  // p6 and zero at r = p6, so the cell must be larger than the bubble. q feeds both outputs.
  const double q = ecart * r3 / (0.75 * (r * r * r * r - p6 * p6 * p6 * p6) - p6 * r3);
  ecrit(0, 3.0 / p6 * p0 * p2 * q);
  const double h = ((p4 - lit(9)) * p6 - 2.0 * lit(7)) / (4.0 * lit(8));
  ecrit(1, -lit(12) * (3.0 / p6 * h - lit(11)) + 3.0 * p2 / p6 * q);
}

void ISTermeSourcePolymerisation::calcule()
{
  const double p0 = lit(0), p1 = lit(1), p2 = lit(2);
  ecrit(0, -p2 * lit(3) * p0 / 1000.0);
  ecrit(1, -p2 * lit(4) * p1 / 1000.0);
  ecrit(2, -p2 * lit(5) * (p0 + 2.0 * p1) / 1000.0);
  ecrit(3, p2 * lit(6) * p0 / 1000.0);
  ecrit(4, p2 * lit(7) * p1 / 1000.0 - lit(8));
}

void ISTermeSourceReaction::calcule()
{
  // Shared by both exponentials, so it must not be zero.
  const double rt = lit(7) * lit(11);
  ecrit(0, lit(0) * std::exp(-lit(1) / rt) * lit(10) * 1000.0 / lit(6) * lit(8) * 1000.0 / lit(2));
  ecrit(1, lit(3) * std::exp(-lit(4) / rt) * lit(9) * 1000.0 / lit(5));
}

} // namespace nuv
