/*
 * Evaluates closed-form functions of temperature, one entry at a time. Each calcule reads its
 * inputs by position, writes the function to output 0, and adds the analytic derivative as output
 * 1 only when the model has a second output.
 */
#include "materiaux/ItemsFonctionsTemperature.h"

#include <cmath>

namespace nuv {

void ISArrhenius::calcule()
{
  const double a = lit(0), b = lit(1), tref = litTemperature(2), t = litTemperature(3);
  const double f = a * std::exp(b * (1.0 / t - 1.0 / tref));
  ecrit(0, f);
  if (nbSorties() > 1) ecrit(1, -f * b / (t * t));
}

void ISWLF::calcule()
{
  // The shift would cancel in T - Tref, so both are read raw.
  const double a = lit(0), c1 = lit(1), c2 = lit(2), x = lit(4) - lit(3);
  const double f = a * std::exp(-c1 * x / (c2 + x));
  ecrit(0, f);
  // x / (c2 + x) has the derivative (1 - x / (c2 + x)) / (c2 + x), which the chain rule multiplies
  // by -c1 f.
  if (nbSorties() > 1) ecrit(1, -f * (c1 / (c2 + x)) * (1.0 - x / (c2 + x)));
}

void ISExpPuissance::calcule()
{
  const double alpha = lit(0), t0 = litTemperature(1), t = litTemperature(2);
  const double f = std::exp(-std::pow(t / t0, alpha));
  ecrit(0, f);
  if (nbSorties() > 1) ecrit(1, -(alpha / t0) * std::pow(t / t0, alpha - 1.0) * f);
}

void ISLn::calcule()
{
  const double u = litTemperature(1), v = litTemperature(2);
  const double d = nbEntrees() > 3 ? lit(3) : 0.0;
  ecrit(0, std::log((u + d) / v));
  // v enters the logarithm as -ln(v), so it drops out of the derivative in u.
  if (nbSorties() > 1) ecrit(1, 1.0 / (u + d));
}

void ISQuotientPuissance::calcule()
{
  const double t1 = litTemperature(0), t2 = litTemperature(1), c = lit(2), t = litTemperature(3);
  const double x = (t - t1) / (t2 - t1);
  ecrit(0, std::pow(x, c));
  if (nbSorties() > 1) ecrit(1, c / (t2 - t1) * std::pow(x, c - 1.0));
}

void ISExpBetaT::calcule()
{
  const double beta = lit(0), t = litTemperature(1);
  const double f = std::exp(-beta * t);
  ecrit(0, f);
  if (nbSorties() > 1) ecrit(1, -beta * f);
}

} // namespace nuv
