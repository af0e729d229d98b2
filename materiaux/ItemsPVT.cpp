/*
 * Computes the density of a polymer from pressure and temperature, then the derivative
 * coefficients that the model has outputs for. The two-domain laws first pick melt or solid by
 * comparing T with a transition temperature linear in p, and evaluate only that domain's formula.
 */
#include "materiaux/ItemsPVT.h"

#include <cmath>

namespace nuv {

void ISTait::calcule()
{
  const double p = lit(0), t = lit(1);
  const double b1 = lit(2), b2 = lit(3), b3 = lit(4), b4 = lit(5), b5 = lit(6);
  const double v0 = b1 + b2 * (t - b5);
  const double b = b3 * std::exp(-b4 * (t - b5));
  // At p = 0 the logarithm vanishes, f = 1 and the volume is V0.
  const double f = 1.0 - constanteTait * std::log(1.0 + p / b);
  ecrit(0, 1.0 / (v0 * f));
  // Differentiating ln(1 + p/B) gives (1/B) / (1 + p/B) = 1 / (p + B).
  if (nbSorties() > 1) ecrit(1, constanteTait * v0 / (p + b));
  // dV/dT = b2 F + V0 dF/dT, and B falling with T makes dF/dT negative.
  if (nbSorties() > 2) ecrit(2, b2 * f - constanteTait * b4 * p * v0 / (p + b));
}

void ISIKV::calcule()
{
  const double p = lit(0), t = lit(1) + decalageTemperature;
  double v, dvdt, moinsDvdp;
  // Only T is shifted, so the transition inputs must already be on the shifted scale. Equality
  // counts as solid.
  if (t > lit(13) + lit(14) * p) {
    const double a = lit(2) / (p + lit(5)), c = lit(3) / (p + lit(4));
    v = a + c * t;
    dvdt = c;
    // The derivative of P2 / (p + P5) in p is -a / (p + P5), so a and c are reused; the minus sign
    // is already absorbed.
    moinsDvdp = a / (p + lit(5)) + c * t / (p + lit(4));
  } else {
    const double x = std::exp(lit(11) * t - lit(12) * p);
    const double a = lit(6) / (p + lit(9)), c = lit(7) / (p + lit(8));
    v = a + c * t + lit(10) * x;
    dvdt = c + lit(10) * lit(11) * x;
    moinsDvdp = a / (p + lit(9)) + c * t / (p + lit(8)) + lit(10) * lit(12) * x;
  }
  ecrit(0, 1.0 / v);
  if (nbSorties() > 1) ecrit(1, dvdt / v);
  if (nbSorties() > 2) ecrit(2, moinsDvdp / v);
}

void ISTaitSemiCristallin::calcule()
{
  const double p = lit(0), t = lit(1) + decalageTemperature;
  const double b5 = lit(10), b6 = lit(11);
  const bool fondu = t > b5 + b6 * p;
  // b1 .. b4 of the domain: positions 2 .. 5 in the melt, 6 .. 9 in the solid.
  const std::size_t premier = fondu ? 2 : 6;
  const double b1 = lit(premier), b2 = lit(premier + 1), b3 = lit(premier + 2),
               b4 = lit(premier + 3);
  const double v0 = b1 + b2 * (t - b5);
  const double b = b3 * std::exp(-b4 * (t - b5));
  const double f = 1.0 - constanteTait * std::log(1.0 + p / b);
  const double vt = fondu ? 0.0 : lit(12) * std::exp(lit(13) * (t - b5) - lit(14) * p);
  ecrit(0, fondu ? 1.0 / (v0 * f) : 1.0 / (v0 * f + vt));
  // This is (b2 f + V0 df/dT) / (V0 f), so f cancels in the first term; vt enters neither this
  // output nor the next.
  if (nbSorties() > 1) ecrit(1, b2 / v0 - constanteTait * b4 * p / ((p + b) * f));
  if (nbSorties() > 2) ecrit(2, constanteTait / (f * (p + b)));
}

} // namespace nuv
