/*
 * Evaluates closed-form cure laws, one value per point, with no state kept between calls. Each
 * calcule shifts its temperatures and scales its energies through the ItemCuisson helpers, then
 * combines Arrhenius factors with powers of the degree of cure. The diffusion-limited rates add
 * the inverses of a chemical and a diffusion term, so the slower one governs.
 */
#include "materiaux/ItemsCuisson.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nuv {

namespace {

// The diffusion term above the glass transition, common to ISHalleyMackay
// and ISVitrification.
double termeDiffusionCaoutchoutique(double c1, double c2, double ecart)
{
  // Equals 1 at a zero gap and falls as the temperature rises above the transition: c1 = 17, c2 =
  // 50 and a gap of 10 give about 0.059.
  return std::exp(-c1 * ecart / (c2 + ecart));
}

} // namespace

void ISIsayev::calcule()
{
  const double t = litTemperature(0), alpha = lit(1);
  // A negative alpha marks a point still in induction, so the rate returned is the one that brings
  // it up to zero.
  if (alpha < 0.0) {
    ecrit(0, 1.0 / (lit(5) * std::exp(litEnergie(6) / t)));
    return;
  }
  const double n = lit(4);
  const double k = lit(2) * std::exp(-litEnergie(3) / t);
  ecrit(0, n * std::pow(k, 1.0 / n) * std::pow(alpha, (n - 1.0) / n) * std::pow(1.0 - alpha, (n + 1.0) / n));
}

void ISKamal::calcule()
{
  // Clamped because pow of a negative base with a fractional exponent is NaN.
  const double t = litTemperature(0), alpha = std::max(lit(1), 0.0);
  const double k1 = lit(2) * std::exp(-litEnergie(3) / t), k2 = lit(4) * std::exp(-litEnergie(5) / t);
  ecrit(0, (k1 + k2 * std::pow(alpha, lit(6))) * std::pow(1.0 - alpha, lit(7)));
}

void ISPiloyan::calcule()
{
  const double t = litTemperature(0);
  double alpha = lit(1);
  if (alpha <= 0.0) {
    std::printf("Le degre de cure est negatif ou nul ce qui n est pas possible! On force a 1e-16 ...\n");
    // With a positive exponent lit(4), an alpha of exactly 0 would give a zero rate and the cure
    // could never start.
    alpha = 1e-16;
  }
  ecrit(0, lit(2) * std::exp(-litEnergie(3) / t) * std::pow(alpha, lit(4)) * std::pow(1.0 - alpha, lit(5)));
}

void ISHalleyMackay::calcule()
{
  const double t = litTemperature(0), tg = litTemperature(1);
  const double k = lit(2) * std::exp(-litEnergie(3) / t);
  const double d = lit(7), g = lit(8);
  const double i =
    tg > t ? std::exp(d * std::log(1.0 - g * (t - tg))) : termeDiffusionCaoutchoutique(lit(5), lit(6), t - tg);
  ecrit(0, 1.0 / (1.0 / k + lit(4) * i));
}

void ISSimonGilham::calcule()
{
  const double t = litTemperature(0), tg = litTemperature(1);
  const double kc = lit(2) * std::exp(-litEnergie(3) / t);
  const double kd = lit(4) * std::exp(-litEnergie(5) / t) * std::exp(-lit(6) / (0.00048 * (t - tg) + 0.025));
  ecrit(0, 1.0 / (1.0 / kc + 1.0 / kd));
}

void ISVitrification::calcule()
{
  const double t = litTemperature(0), tg = litTemperature(1);
  const double k = lit(2) * std::exp(-litEnergie(3) / t);
  const double d = lit(7), g = lit(8), j = lit(9);
  const double i =
    tg > t ? std::exp(d * (1.0 - 1.0 / (g + j * (t - tg)))) : termeDiffusionCaoutchoutique(lit(5), lit(6), t - tg);
  ecrit(0, 1.0 / (1.0 / k + lit(4) * i));
}

void ISDiBendetto::calcule()
{
  const double tg0 = litTemperature(0), tgInfini = litTemperature(1), alpha = lit(2), lambda = lit(3);
  // Goes from tg0 at alpha = 0 to tgInfini at alpha = 1; lambda = 0.5 and alpha = 0.5 give a third
  // of the way. The shift is removed at the end because it was added on reading.
  ecrit(0, tg0 + (tgInfini - tg0) * lambda * alpha / (1.0 - (1.0 - lambda) * alpha) - decalageTemperature);
}

void ISMeuwissen::calcule()
{
  const double tg0 = litTemperature(0), alpha = lit(1), a = lit(2), b = lit(3), alphaG = lit(4);
  const double r = (alpha * alpha - alphaG * alphaG) / (1.0 - alphaG * alphaG);
  // The odd power keeps the sign, so x is negative below the gel value alphaG and 0 at it.
  const double x = r * r * r;
  ecrit(0, tg0 / ((1.0 - a * alpha) * (1.0 - b * x)) - decalageTemperature);
}

void ISPercolation::calcule()
{
  double alpha = lit(0);
  const double alphaC = lit(1), a = lit(2), b = lit(3), delta = lit(4);
  // Keeps the base finite for a positive delta: alphaC = 0.6, delta = 0.01 and alpha = 0.595 give
  // alpha = 0.59 and a base of 60.
  if (alpha + delta > alphaC) alpha = alphaC - delta;
  ecrit(0, std::pow(alphaC / (alphaC - alpha), a + b * alpha));
}

void ISFulcher::calcule()
{
  const double a = lit(0), b = lit(1), t0 = litTemperature(2), t = litTemperature(3);
  // The fifth view is optional, which is why only four are required.
  const double tMin = nbEntrees() >= 5 ? litTemperature(4) : 0.0;
  const double tEffective = tMin > t ? tMin : t;
  ecrit(0, std::pow(10.0, a + b / (tEffective - t0)));
}

} // namespace nuv
