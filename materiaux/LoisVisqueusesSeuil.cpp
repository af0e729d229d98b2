/*
 * Adds a yield contribution to the viscosity of a simpler law and differentiates the sum term by
 * term with respect to the shear rate. The unregularised laws share the two local Bingham helpers,
 * Casson apart, while the Papanastasiou pair shares the static termeSeuil and its derivative. The
 * flowing part comes from the members or formulas of the base laws, so a change there shows up
 * here as well. HerschelBulkley and CarreauSeuil print from setParametres, whereas Bingham,
 * Papanastasiou and PapanastasiouNL only store.
 */
#include "materiaux/LoisVisqueusesSeuil.h"

#include <cmath>
#include <cstdio>

using nuv::imprimeParametre;
using nuv::tauxCisaillement;

namespace {

// tau0 / (sqrt(2) g) and its derivative.
double termeBingham(double seuil, double g) { return seuil / (std::sqrt(2.0) * g); }
// The yield term falls as 1 / g, hence the minus sign and the square: seuil = 10 and g = 2 give
// -10 / (1.414 * 4), about -1.77.
double deriveeTermeBingham(double seuil, double g) { return -seuil / (std::sqrt(2.0) * g * g); }

} // namespace

// Bingham

double Bingham::viscosite(const SimplexChampDefaut* cisaillement) const
{
  return eta + termeBingham(seuil, tauxCisaillement(cisaillement));
}

double Bingham::deriveeViscosite(const SimplexChampDefaut* cisaillement) const
{
  // eta is constant in g, so the yield term alone contributes.
  return deriveeTermeBingham(seuil, tauxCisaillement(cisaillement));
}

double Bingham::viscositeSansSeuil(const SimplexChampDefaut*) const { return eta; }

int Bingham::afficheParametres() const
{
  std::printf("Parametres utilises pour la loi de Bingham\n");
  imprimeParametre("Viscosite ", eta);
  imprimeParametre("Seuil ", seuil);
  imprimeParametre("Terme d'augmentation ", termeAugmentation);
  return 0;
}

void Bingham::setParametres(const double* parametres)
{
  // Casson declares no setParametres and takes its values through this one, so the order of the
  // positions binds both laws.
  eta = parametres[0];
  seuil = parametres[1];
  termeAugmentation = parametres[2];
}

// Casson

double Casson::viscosite(const SimplexChampDefaut* cisaillement) const
{
  const double g = tauxCisaillement(cisaillement);
  // The product seuil * eta must not be negative, or the square root yields NaN. With seuil = 4,
  // eta = 1 and sqrt(2) g = 4 the result is 1 + 2 / 2 = 2.
  return eta + std::sqrt(seuil * eta) / std::sqrt(std::sqrt(2.0) * g);
}

double Casson::deriveeViscosite(const SimplexChampDefaut* cisaillement) const
{
  const double g = tauxCisaillement(cisaillement);
  // The term is sqrt(seuil eta) 2^(-1/4) g^(-1/2). Differentiating brings down -1/2, which merges
  // with the power of 2 to give 2^(-1.25).
  return -std::sqrt(seuil * eta) * std::pow(2.0, -1.25) * std::pow(g, -1.5);
}

double Casson::viscositeSansSeuil(const SimplexChampDefaut* cisaillement) const
{
  return Bingham::viscosite(cisaillement);
}

int Casson::afficheParametres() const
{
  std::printf("Parametres utilises pour la loi de Casson\n");
  imprimeParametre("Consistance ", eta);
  imprimeParametre("Seuil ", seuil);
  imprimeParametre("Terme d'augmentation ", termeAugmentation);
  return 0;
}

// HerschelBulkley

double HerschelBulkley::viscosite(const SimplexChampDefaut* cisaillement) const
{
  const double g = tauxCisaillement(cisaillement);
  // The power part has the same value as puissanceSimple, so regReo and ebpReg2 have no effect
  // here.
  return eta * std::pow(std::sqrt(2.0) * g, exposantM - 1.0) + termeBingham(seuil, g);
}

double HerschelBulkley::deriveeViscosite(const SimplexChampDefaut* cisaillement) const
{
  const double g = tauxCisaillement(cisaillement);
  // Fits the viscosity above because deriveePuissanceSimple differentiates that same unregularised
  // power; the derivative of Puissance would bring ebpReg2 in.
  return deriveePuissanceSimple(eta, exposantM, g) + deriveeTermeBingham(seuil, g);
}

double HerschelBulkley::viscositeSansSeuil(const SimplexChampDefaut* cisaillement) const
{
  return Puissance::viscosite(cisaillement);
}

int HerschelBulkley::afficheParametres() const
{
  std::printf("Parametres utilises pour la loi de Herchel Bulkley\n");
  imprimeParametre("Consistance ", eta);
  imprimeParametre("Exposant m ", exposantM);
  imprimeParametre("Seuil ", seuil);
  imprimeParametre("Terme d'augmentation ", termeAugmentation);
  return 0;
}

void HerschelBulkley::setParametres(const double* parametres)
{
  // Calling the store step and not Puissance::setParametres avoids printing before seuil and
  // termeAugmentation hold their new values.
  stockePuissance(parametres);
  seuil = parametres[2];
  termeAugmentation = parametres[3];
  afficheParametres();
}

// CarreauSeuil

double CarreauSeuil::viscosite(const SimplexChampDefaut* cisaillement) const
{
  return CarreauYasuda::viscosite(cisaillement) + termeBingham(seuil, tauxCisaillement(cisaillement));
}

double CarreauSeuil::deriveeViscosite(const SimplexChampDefaut* cisaillement) const
{
  // Both parts are derivatives in g at the same shear field, so they add up without a cross term.
  return CarreauYasuda::deriveeViscosite(cisaillement) + deriveeTermeBingham(seuil, tauxCisaillement(cisaillement));
}

double CarreauSeuil::viscositeSansSeuil(const SimplexChampDefaut* cisaillement) const
{
  return CarreauYasuda::viscosite(cisaillement);
}

int CarreauSeuil::afficheParametres() const
{
  std::printf("Parametres utilises pour la loi de Carreau a seuil\n");
  imprimeLignesCarreauYasuda();
  imprimeParametre("Seuil ", seuil);
  return 0;
}

void CarreauSeuil::setParametres(const double* parametres)
{
  // Fills positions 0 to 4, which is why the yield values start at 5. A parameter added to
  // CarreauYasuda would shift them.
  stockeCarreauYasuda(parametres);
  seuil = parametres[5];
  termeAugmentation = parametres[6];
  afficheParametres();
}

// Papanastasiou

double Papanastasiou::termeSeuil(double seuil, double m, double g)
{
  // Here m sets how sharply the yield term is smoothed and is no power-law exponent. For m = 1000
  // and sqrt(2) g = 0.001, x is exp(-1) = 0.368 and the term is about 632 seuil, against 1000
  // seuil for Bingham. As g nears 0 it tends to m seuil; at large g, x vanishes and the Bingham
  // term remains.
  const double x = std::exp(-m * std::sqrt(2.0) * g);
  return seuil * (1.0 - x) / (std::sqrt(2.0) * g);
}

double Papanastasiou::deriveeTermeSeuil(double seuil, double m, double g)
{
  const double x = std::exp(-m * std::sqrt(2.0) * g);
  // Product rule: m x / g comes from the derivative of the exponential, where sqrt(2) cancels, and
  // the rest from that of 1 / g. The two nearly cancel at small g.
  return seuil * (m * x / g - (1.0 - x) / (std::sqrt(2.0) * g * g));
}

double Papanastasiou::viscosite(const SimplexChampDefaut* cisaillement) const
{
  return eta + termeSeuil(seuil, exposantM, tauxCisaillement(cisaillement));
}

double Papanastasiou::deriveeViscosite(const SimplexChampDefaut* cisaillement) const
{
  return deriveeTermeSeuil(seuil, exposantM, tauxCisaillement(cisaillement));
}

int Papanastasiou::afficheParametres() const
{
  std::printf("Parametres utilises pour la loi de Papanastasiou\n");
  imprimeParametre("Viscosite ", eta);
  imprimeParametre("Exposant m ", exposantM);
  imprimeParametre("Seuil ", seuil);
  return 0;
}

void Papanastasiou::setParametres(const double* parametres)
{
  eta = parametres[0];
  exposantM = parametres[1];
  seuil = parametres[2];
}

// PapanastasiouNL

double PapanastasiouNL::viscosite(const SimplexChampDefaut* cisaillement) const
{
  const double g = tauxCisaillement(cisaillement);
  // Two exponents are in play: exposantN shapes the power part and exposantM the smoothing. With n
  // = 1 the power is 1 and the Papanastasiou viscosity returns.
  return eta * std::pow(std::sqrt(2.0) * g, exposantN - 1.0) + termeSeuil(seuil, exposantM, g);
}

double PapanastasiouNL::deriveeViscosite(const SimplexChampDefaut* cisaillement) const
{
  const double g = tauxCisaillement(cisaillement);
  // The name is qualified because this class does not derive from Puissance; the static form needs
  // no object.
  return Puissance::deriveePuissanceSimple(eta, exposantN, g) + deriveeTermeSeuil(seuil, exposantM, g);
}

int PapanastasiouNL::afficheParametres() const
{
  std::printf("Parametres utilises pour la loi de Papanastasiou non lineaire\n");
  imprimeParametre("Consistance ", eta);
  imprimeParametre("Exposant n ", exposantN);
  imprimeParametre("Exposant m ", exposantM);
  imprimeParametre("Seuil ", seuil);
  return 0;
}

void PapanastasiouNL::setParametres(const double* parametres)
{
  // The base fills positions 0 to 2 in its own order, so n comes last.
  Papanastasiou::setParametres(parametres);
  exposantN = parametres[3];
}
