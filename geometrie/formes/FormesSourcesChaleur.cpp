/*
 * Evaluates two heat source shapes whose distanceSignee returns a power density, not a distance:
 * positive within the source, 0 where it is cut off. The constructors read and check the sizes,
 * then derive the peak q0 and the other factors that each evaluation reuses. Inside tests ask
 * whether the density is positive. FormeGaussienne also keeps the tolerance of its last inside
 * test as a depth limit, so evaluations on one object must not overlap.
 */
#include "geometrie/formes/FormesSourcesChaleur.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

const double piSources = 3.141592653589793;

// A required real; a missing one is named by every process on its error
// stream ("La cle aElips n'existe pas !"), then all stop.
double exigeSource(ManagerDeFichier* bloc, const char* cle, const char* mot)
{
  if (!bloc->existeCle(std::string(cle))) {
    std::fprintf(stderr, "La cle %s n'existe pas !\n", mot);
    ErreurFatalePartagee(false, "%s", "");
  }
  double x = 0.0;
  bloc->lireCleFormatee(x, std::string(cle));
  return x;
}

[[noreturn]] void refuseNonPositif(const char* nom, const char* quoi)
{
  ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Forme %s : %s doit etre positif\n", nom, quoi);
}

} // namespace

template <int d>
FormeGoldakSource<d>::FormeGoldakSource(ManagerDeFichier* bloc) : FormeAnalytique<FormeGoldakSource, d>(bloc)
{
  const char* nom = this->nomType();
  // -1 marks a value as not given. In dimension 2 b becomes 0 instead, so that it does not trigger
  // the fallback below.
  a = b = cf = cr = -1.0;
  modeGaussien = false;
  a = exigeSource(bloc, "Data.aElips", "aElips");
  if (d == 3)
    b = exigeSource(bloc, "Data.bElips", "bElips");
  else if (d == 2)
    b = 0.0;
  cf = exigeSource(bloc, "Data.cfElips", "cfElips");
  cr = exigeSource(bloc, "Data.crElips", "crElips");
  // The keys read above are required, so in dimensions 2 and 3 this branch is reached by writing
  // -1 for one of these values. It must come before the positivity checks, which would refuse the
  // -1.
  if (b == -1.0 || cf == -1.0 || cr == -1.0) {
    b = a;
    cf = 1.0;
    cr = 1.0;
    modeGaussien = true;
  }
  puissance = exigeSource(bloc, "Data.PuissanceNet", "PuissanceNet");
  if (d == 1) ErreurFatalePartagee(estProcesseurMaitre(), "La dimension est incorrecte !\nd = %d\n", d);
  if (!(a > 0.0)) refuseNonPositif(nom, "aElips");
  if (d == 3 && !(b > 0.0)) refuseNonPositif(nom, "bElips");
  if (!(cf > 0.0)) refuseNonPositif(nom, "cfElips");
  if (!(cr > 0.0)) refuseNonPositif(nom, "crElips");
  // These factors sum to 2 and make ff / cf equal to fr / cr, so the density does not jump between
  // front and rear. With cf = 1 and cr = 3, ff is 0.5 and fr 1.5, and both ratios are 0.5.
  ff = 2.0 / (1.0 + cr / cf);
  fr = 2.0 - ff;
  coef = modeGaussien ? 0.954929658551372 : 6.0 * std::sqrt(3.0) / (piSources * std::sqrt(piSources));
  // b is 0 in dimension 2 outside the Gaussian mode, so it must stay out of the divisor there.
  q0 = d == 2 ? coef * puissance / a : coef * puissance / (a * b);
}

template <int d>
double FormeGoldakSource<d>::distanceSignee(const double* x)
{
  if (d == 1) return 0.0;
  if (modeGaussien) {
    const double s = d == 3 ? x[d - 1] : 0.0;
    const double v = q0 * std::exp(-3.0 * (x[0] * x[0] + s * s) / (a * a));
    // Cut at 5 % of the peak: exp(-3 r^2 / a^2) falls to 0.05 at about r = 0.999 a, so the source
    // ends close to radius a.
    return v >= 0.05 * q0 ? v : 0.0;
  }
  if (d == 2) {
    const bool avant = x[0] > 0.0;
    const double f = avant ? ff : fr, c = avant ? cf : cr;
    if (std::fabs(x[0]) > c || std::fabs(x[d - 1]) > a) return 0.0;
    return q0 * f / c * std::exp(-3.0 * (x[0] * x[0] / (c * c) + x[d - 1] * x[d - 1] / (a * a))) / 1.89889;
  }
  // The front-rear axis is the second one here, but the first in dimension 2. The conditional
  // index stays in range when this code is instantiated for d = 1, although that case has already
  // returned.
  const double y = x[d > 1 ? 1 : 0], z = x[d - 1];
  const bool avant = y > 0.0;
  const double f = avant ? ff : fr, c = avant ? cf : cr;
  if (std::fabs(x[0]) > a || std::fabs(y) > c || z < -b || z > 1e-6) return 0.0;
  return q0 * f / c * std::exp(-3.0 * (x[0] * x[0] / (a * a) + y * y / (c * c) + z * z / (b * b))) / 0.957693;
}

template <int d>
bool FormeGoldakSource<d>::estDedans(const double* x, double)
{
  // The tolerance plays no part: the cut-offs of distanceSignee alone bound the source.
  return distanceSignee(x) > 0.0;
}

template <int d>
FormeGaussienne<d>::FormeGaussienne(ManagerDeFichier* bloc) : FormeAnalytique<FormeGaussienne, d>(bloc)
{
  const char* nom = this->nomType();
  modeleType.clear();
  rayon = exigeSource(bloc, "Data.Rayon", "Rayon");
  puissance = exigeSource(bloc, "Data.PuissanceNet", "PuissanceNet");
  if (bloc->existeCle(std::string("Data.ModeleType"))) bloc->lireCleFormatee(modeleType, std::string("Data.ModeleType"));
  if (!(rayon > 0.0)) refuseNonPositif(nom, "Rayon");
  pavelic = modeleType == "Pavelic";
  // In the Pavelic case the integral of exp(-3 r^2 / rayon^2) over the plane is pi * rayon^2 / 3,
  // so this peak makes the total equal to puissance. Any other modeleType takes the second form.
  q0 = pavelic ? 3.0 * puissance / (piSources * rayon * rayon) : puissance / (6.283185307179586 * rayon * rayon);
  limiteProfondeur = 0.0;
}

template <int d>
double FormeGaussienne<d>::distanceSignee(const double* x)
{
  const double r2 = d == 3 ? x[0] * x[0] + x[d - 1] * x[d - 1] : x[0] * x[0];
  const double g = pavelic ? std::exp(-3.0 * r2 / (rayon * rayon)) : std::exp(-r2 / (2.0 * rayon * rayon));
  const double v = q0 * g;
  const double h = d == 3 ? x[d == 3 ? 1 : 0] : 0.0;
  // The 5 % cut falls near 0.999 rayon for Pavelic and near 2.45 rayon otherwise. The depth
  // comparison is strict: after an inside test with tolerance 0.5, h must be above -0.5.
  return v > 0.05 * q0 && h > -limiteProfondeur ? v : 0.0;
}

template <int d>
bool FormeGaussienne<d>::estDedans(const double* x, double tolerance)
{
  // Stored before the call, which reads it, and kept for later direct calls of distanceSignee.
  limiteProfondeur = tolerance;
  return distanceSignee(x) > 0.0;
}

template class FormeGoldakSource<1>;
template class FormeGoldakSource<2>;
template class FormeGoldakSource<3>;
template class FormeGaussienne<1>;
template class FormeGaussienne<2>;
template class FormeGaussienne<3>;

void enregistreFormeGoldakSource() { enregistreFormeAnalytique<FormeGoldakSource>(); }
void enregistreFormeGaussienne() { enregistreFormeAnalytique<FormeGaussienne>(); }
