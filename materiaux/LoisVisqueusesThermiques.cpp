/*
 * Makes the viscosity laws depend on temperature by means of one scalar factor computed from the n
 * temperatures given. NewtonT and PuissanceT use a fixed exponential, while the Arrhenius laws use
 * ParametresArrhenius::facteur, with an activation energy and a reference temperature. Each law
 * then applies its factor to the isothermal members: as a plain multiplier, on the viscosities and
 * the time constant together, or on the flowing part alone beside a yield term. Shear-rate
 * derivatives hold the temperature fixed, so they must apply the factor just as the matching
 * viscosity does.
 */
#include "materiaux/LoisVisqueusesThermiques.h"

#include <cmath>
#include <cstdio>

using nuv::imprimeParametre;
using nuv::tauxCisaillement;
using nuv::temperatureMoyenne;

namespace {

// The exponential temperature factor of NewtonT and PuissanceT, per unit of
// the temperatures given.
constexpr double coefficientTemperatureLoisT = 0.00564;

// The factor is 1 when the averaged temperature is 0 and falls as it rises: at 100 it is
// exp(-0.564), about 0.57.
double facteurExponentielLoisT(const double* temperatures, int n)
{
  return std::exp(-coefficientTemperatureLoisT * temperatureMoyenne(temperatures, n));
}

} // namespace

namespace nuv {

double ParametresArrhenius::facteur(const double* temperatures, int n) const
{
  // The temperatures are reduced to a single value first, so the exponential is taken once and not
  // averaged over the n values.
  const double t = temperatureMoyenne(temperatures, n);
  // Adding 273.15 turns degrees Celsius into kelvins, so both temperatures must be given in
  // Celsius. The factor is 1 at the reference and, for a positive energy, below 1 above it. With
  // an energy over gas constant of 5000 K, a reference of 200 and t = 220, the difference is about
  // -0.0000857 and the factor exp(-0.429), about 0.65. The energy must be in the units of the
  // constant.
  return std::exp(energieActivation / constanteGazLoisVisqueuses *
                  (1.0 / (t + 273.15) - 1.0 / (temperatureReference + 273.15)));
}

void ParametresArrhenius::imprimeThermique() const
{
  std::printf("Parametres utilises pour la thermique : \n");
  imprimeParametre("Energie d'activation = ", energieActivation);
  imprimeParametre("Temperature de reference = ", temperatureReference);
}

} // namespace nuv

// NewtonT

double NewtonT::viscositeThermique(const SimplexChampDefaut*, const double* temperatures, int n) const
{
  return eta * facteurExponentielLoisT(temperatures, n);
}

double NewtonT::deriveeViscositeTemperature(const SimplexChampDefaut*, const double* temperatures, int n) const
{
  // Derivative with respect to the averaged temperature, not to each of the n values.
  // Differentiating the exponential just multiplies the viscosity by minus the coefficient.
  return -coefficientTemperatureLoisT * eta * facteurExponentielLoisT(temperatures, n);
}

int NewtonT::afficheParametres() const
{
  std::printf("Parametres utilises pour la loi NewtonT\n");
  imprimeParametre("Viscosite ", eta);
  return 0;
}

void NewtonT::setParametres(const double* parametres) { eta = parametres[0]; }

// PuissanceT

double PuissanceT::viscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                      int n) const
{
  // puissanceSimple leaves out regReo and ebpReg2, so this law has no regularisation at low shear
  // when m < 1.
  return puissanceSimple(eta, exposantM, tauxCisaillement(cisaillement)) * facteurExponentielLoisT(temperatures, n);
}

double PuissanceT::deriveeViscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                             int n) const
{
  // The temperature factor does not depend on g and passes through the derivative unchanged.
  return deriveePuissanceSimple(eta, exposantM, tauxCisaillement(cisaillement)) *
         facteurExponentielLoisT(temperatures, n);
}

double PuissanceT::deriveeViscositeTemperature(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                               int n) const
{
  // The shear part is constant in temperature, so this is the value of viscositeThermique times
  // minus the coefficient. The coefficient must stay the one used in facteurExponentielLoisT.
  return -coefficientTemperatureLoisT * facteurExponentielLoisT(temperatures, n) *
         puissanceSimple(eta, exposantM, tauxCisaillement(cisaillement));
}

int PuissanceT::afficheParametres() const
{
  std::printf("Parametres utilises pour la loi PuissanceT\n");
  imprimeParametre("Consistance ", eta);
  imprimeParametre("Exposant m ", exposantM);
  return 0;
}

void PuissanceT::setParametres(const double* parametres)
{
  // Writes the two fields directly, which leaves the regularisation members untouched and prints
  // nothing.
  eta = parametres[0];
  exposantM = parametres[1];
}

// NewtonArrhenius

double NewtonArrhenius::viscositeThermique(const SimplexChampDefaut*, const double* temperatures, int n) const
{
  return facteur(temperatures, n) * eta;
}

double NewtonArrhenius::deriveeViscositeThermique(const SimplexChampDefaut*, const double*, int) const
{
  // The factor scales eta but brings in no shear rate, so the result is 0 at every temperature.
  return 0.0;
}

int NewtonArrhenius::afficheParametres() const
{
  // The qualified name is needed: a plain afficheParametres would call this method again.
  Newton::afficheParametres();
  imprimeThermique();
  return 0;
}

void NewtonArrhenius::setParametres(const double* parametres)
{
  eta = parametres[0];
  energieActivation = parametres[1];
  temperatureReference = parametres[2];
}

// PuissanceArrhenius

double PuissanceArrhenius::viscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                              int n) const
{
  return facteur(temperatures, n) * puissanceSimple(eta, exposantM, tauxCisaillement(cisaillement));
}

double PuissanceArrhenius::deriveeViscositeThermique(const SimplexChampDefaut* cisaillement,
                                                     const double* temperatures, int n) const
{
  // Same factor and same unregularised power as in viscositeThermique, which keeps the two
  // consistent.
  return facteur(temperatures, n) * deriveePuissanceSimple(eta, exposantM, tauxCisaillement(cisaillement));
}

int PuissanceArrhenius::afficheParametres() const
{
  Puissance::afficheParametres();
  imprimeThermique();
  return 0;
}

void PuissanceArrhenius::setParametres(const double* parametres)
{
  // Thermal values follow the K and m of the power law directly, at positions 2 and 3, so they
  // must not go through a store step that may read those positions as regularisations.
  eta = parametres[0];
  exposantM = parametres[1];
  energieActivation = parametres[2];
  temperatureReference = parametres[3];
}

// CrossArrhenius

double CrossArrhenius::viscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                          int n) const
{
  // a multiplies both viscosities and the time constant, so the curve is scaled in height and
  // shifted along g: the result is a times the isothermal viscosity at rate a g. With a = 0.5, eta
  // = 1000, etaInfini = 0, lambda = 2, m = 1 and sqrt(2) g = 1 it is 500 / (1 + 1) = 250, against
  // 333 unscaled.
  const double a = facteur(temperatures, n);
  return Cross::formule(a * eta, a * etaInfini, a * lambda, exposantM, tauxCisaillement(cisaillement));
}

double CrossArrhenius::deriveeViscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                                 int n) const
{
  const double a = facteur(temperatures, n);
  // Multiplying the isothermal derivative by a would not do, since a also scales lambda inside the
  // power.
  return Cross::derivee(a * eta, a * etaInfini, a * lambda, exposantM, tauxCisaillement(cisaillement));
}

int CrossArrhenius::afficheParametres() const
{
  Cross::afficheParametres();
  imprimeThermique();
  return 0;
}

void CrossArrhenius::setParametres(const double* parametres)
{
  // The Cross step takes positions 0 to 3. Printing waits until the thermal values are in, because
  // afficheParametres shows them too.
  stockeCross(parametres);
  energieActivation = parametres[4];
  temperatureReference = parametres[5];
  afficheParametres();
}

// CarreauArrhenius

double CarreauArrhenius::viscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                            int n) const
{
  const double a = facteur(temperatures, n);
  // The qualified name selects the Carreau curve; CrossArrhenius, a base of this class, brings the
  // Cross one.
  return Carreau::formule(a * eta, a * etaInfini, a * lambda, exposantM, tauxCisaillement(cisaillement));
}

double CarreauArrhenius::deriveeViscositeThermique(const SimplexChampDefaut* cisaillement,
                                                   const double* temperatures, int n) const
{
  const double a = facteur(temperatures, n);
  return Carreau::derivee(a * eta, a * etaInfini, a * lambda, exposantM, tauxCisaillement(cisaillement));
}

int CarreauArrhenius::afficheParametres() const
{
  std::printf("Les parametres utilises pour la loi de Carreau sont bases sur les : \n");
  // Prints the whole Cross block, its own heading included, below the Carreau line.
  CrossArrhenius::afficheParametres();
  return 0;
}

// CarreauYasudaArrhenius

double CarreauYasudaArrhenius::viscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                                  int n) const
{
  const double a = facteur(temperatures, n);
  // exposantM and exposantA are passed unscaled: temperature moves the curve without changing its
  // shape.
  return CarreauYasuda::formule(a * eta, a * etaInfini, a * lambda, exposantM, exposantA,
                                tauxCisaillement(cisaillement));
}

double CarreauYasudaArrhenius::deriveeViscositeThermique(const SimplexChampDefaut* cisaillement,
                                                         const double* temperatures, int n) const
{
  const double a = facteur(temperatures, n);
  return CarreauYasuda::derivee(a * eta, a * etaInfini, a * lambda, exposantM, exposantA,
                                tauxCisaillement(cisaillement));
}

int CarreauYasudaArrhenius::afficheParametres() const
{
  CarreauYasuda::afficheParametres();
  imprimeThermique();
  return 0;
}

void CarreauYasudaArrhenius::setParametres(const double* parametres)
{
  // Positions 0 to 4 go to the isothermal law, so the energy and the reference temperature come at
  // 5 and 6.
  stockeCarreauYasuda(parametres);
  energieActivation = parametres[5];
  temperatureReference = parametres[6];
  afficheParametres();
}

// PapanastasiouArrhenius

double PapanastasiouArrhenius::viscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                                  int n) const
{
  // The factor applies to eta alone, so the yield term is the same at all temperatures. With a
  // factor of 0.5 and eta = 100, the result is 50 plus that term.
  return facteur(temperatures, n) * eta + termeSeuil(seuil, exposantM, tauxCisaillement(cisaillement));
}

double PapanastasiouArrhenius::deriveeViscositeThermique(const SimplexChampDefaut* cisaillement, const double*,
                                                         int) const
{
  // The heated part is constant in g and drops out, which leaves the isothermal derivative and
  // makes the temperatures unnecessary.
  return Papanastasiou::deriveeViscosite(cisaillement);
}

int PapanastasiouArrhenius::afficheParametres() const
{
  Papanastasiou::afficheParametres();
  imprimeThermique();
  return 0;
}

void PapanastasiouArrhenius::setParametres(const double* parametres)
{
  // The base step stores three values and prints nothing, and this method does not print either.
  Papanastasiou::setParametres(parametres);
  energieActivation = parametres[3];
  temperatureReference = parametres[4];
}

// PapanastasiouNLArrhenius

double PapanastasiouNLArrhenius::viscositeThermique(const SimplexChampDefaut* cisaillement,
                                                    const double* temperatures, int n) const
{
  const double g = tauxCisaillement(cisaillement);
  // By precedence the factor multiplies the power part only. With a factor of 0.5, eta = 100, n =
  // 0.5 and sqrt(2) g = 4 that part is 0.5 * 100 * 0.5 = 25, and the yield term is added unscaled.
  return facteur(temperatures, n) * eta * std::pow(std::sqrt(2.0) * g, exposantN - 1.0) +
         termeSeuil(seuil, exposantM, g);
}

double PapanastasiouNLArrhenius::deriveeViscositeThermique(const SimplexChampDefaut* cisaillement,
                                                           const double* temperatures, int n) const
{
  const double g = tauxCisaillement(cisaillement);
  // Unlike in PapanastasiouArrhenius, the factor stays in the derivative, because the heated part
  // varies with g unless n = 1.
  return facteur(temperatures, n) * Puissance::deriveePuissanceSimple(eta, exposantN, g) +
         deriveeTermeSeuil(seuil, exposantM, g);
}

int PapanastasiouNLArrhenius::afficheParametres() const
{
  PapanastasiouNL::afficheParametres();
  imprimeThermique();
  return 0;
}

void PapanastasiouNLArrhenius::setParametres(const double* parametres)
{
  // The chain of base steps takes positions 0 to 3, n being the last, before the thermal pair.
  PapanastasiouNL::setParametres(parametres);
  energieActivation = parametres[4];
  temperatureReference = parametres[5];
}
