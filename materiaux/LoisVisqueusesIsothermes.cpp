/*
 * Evaluates viscosities that depend on the shear rate alone, with their exact derivatives with
 * respect to that rate. From Cross on, viscosite and deriveeViscosite hand the members and the
 * rate from tauxCisaillement to a pair of static formulas, so a change to one formula must be
 * mirrored in the other. Parameters enter through setParametres: the store steps call one another
 * down the chain, each adding its own positions, and printing follows the last of them. The array
 * must hold every position the law reads, since its length is not passed.
 */
#include "materiaux/LoisVisqueusesIsothermes.h"

#include <cmath>
#include <cstdio>

using nuv::imprimeParametre;
using nuv::tauxCisaillement;

// Newton

double Newton::viscosite(const SimplexChampDefaut*) const { return eta; }
double Newton::deriveeViscosite(const SimplexChampDefaut*) const { return 0.0; }

int Newton::afficheParametres() const
{
  std::printf("Parametres utilises pour la loi Newton\n");
  imprimeParametre("Viscosite ", eta);
  return 0;
}

void Newton::setParametres(const double* parametres) { eta = parametres[0]; }

// Puissance

double Puissance::puissanceSimple(double k, double m, double g)
{
  // Equal to k (sqrt(2) g)^(m-1) with the power of 2 taken out: k = 1, m = 3, g = 2 gives 2 * 1 *
  // 4 = 8.
  return std::pow(2.0, 0.5 * (m - 1.0)) * k * std::pow(g, m - 1.0);
}

double Puissance::deriveePuissanceSimple(double k, double m, double g)
{
  return std::pow(2.0, 0.5 * (m - 1.0)) * k * (m - 1.0) * std::pow(g, m - 2.0);
}

double Puissance::viscosite(const SimplexChampDefaut* cisaillement) const
{
  const double g = tauxCisaillement(cisaillement);
  // regReo sits inside the product with eta, so it acts as a share of K. A positive ebpReg2 keeps
  // the base of the power above 0, so m < 1 stays finite at g = 0. With both at 0 the result is
  // that of puissanceSimple.
  return eta * (std::pow(2.0, 0.5 * (exposantM - 1.0)) * std::pow(g * g + ebpReg2, 0.5 * (exposantM - 1.0)) +
                0.5 * regReo);
}

double Puissance::deriveeViscosite(const SimplexChampDefaut* cisaillement) const
{
  const double g = tauxCisaillement(cisaillement);
  // Chain rule on g^2 + ebpReg2: its derivative 2 g cancels the 0.5 brought down from the
  // exponent, which drops by one to (m-3)/2. The regReo part is constant in g and vanishes.
  return eta * std::pow(2.0, 0.5 * (exposantM - 1.0)) * (exposantM - 1.0) * g *
         std::pow(g * g + ebpReg2, 0.5 * (exposantM - 3.0));
}

int Puissance::afficheParametres() const
{
  std::printf("Parametres utilises pour la loi Puissance\n");
  imprimeParametre("Consistance ", eta);
  imprimeParametre("Exposant m ", exposantM);
  imprimeParametre("Regularisation RegReo = ", regReo);
  imprimeParametre("Regularisation EbpReg**2 = ", ebpReg2);
  return 0;
}

void Puissance::stockePuissance(const double* parametres)
{
  // The qualified call bypasses virtual dispatch. A plain setParametres would land in the override
  // of the object's own class, which leads back to this step.
  Newton::setParametres(parametres);
  exposantM = parametres[1];
  if (nbParametres == 4) {
    regReo = parametres[2];
    ebpReg2 = parametres[3] * parametres[3];
  }
}

void Puissance::setParametres(const double* parametres)
{
  // Storing is kept apart from printing, so a derived law can reuse the step and print once its
  // own fields are set.
  stockePuissance(parametres);
  afficheParametres();
}

// Cross

double Cross::formule(double eta0, double etaInf, double lambda, double m, double g)
{
  // With m > 0, g = 0 gives eta0 and a large g tends to etaInf. The midpoint lies at lambda
  // sqrt(2) g = 1: eta0 = 100 and etaInf = 0 give 50 there, whatever m is.
  return etaInf + (eta0 - etaInf) / (1.0 + std::pow(lambda * std::sqrt(2.0) * g, m));
}

double Cross::derivee(double eta0, double etaInf, double lambda, double m, double g)
{
  const double x = 1.0 + std::pow(lambda * std::sqrt(2.0) * g, m);
  // Quotient rule: the factors 2^(m/2), lambda^m, m and g^(m-1) together are the derivative of x.
  return -std::pow(2.0, 0.5 * m) * (eta0 - etaInf) * std::pow(lambda, m) * m * std::pow(g, m - 1.0) / (x * x);
}

double Cross::viscosite(const SimplexChampDefaut* cisaillement) const
{
  return formule(eta, etaInfini, lambda, exposantM, tauxCisaillement(cisaillement));
}

double Cross::deriveeViscosite(const SimplexChampDefaut* cisaillement) const
{
  return derivee(eta, etaInfini, lambda, exposantM, tauxCisaillement(cisaillement));
}

void Cross::imprimeLignesCross() const
{
  imprimeParametre("Viscosite initiale ", eta);
  imprimeParametre("Viscosite infinie ", etaInfini);
  imprimeParametre("Lambda ", lambda);
  imprimeParametre("Exposant m ", exposantM);
}

int Cross::afficheParametres() const
{
  std::printf("Parametres utilises pour la loi de Cross\n");
  imprimeLignesCross();
  return 0;
}

void Cross::stockeCross(const double* parametres)
{
  stockePuissance(parametres);
  etaInfini = parametres[2];
  lambda = parametres[3];
}

void Cross::setParametres(const double* parametres)
{
  stockeCross(parametres);
  // This virtual call lets Carreau, which declares no setParametres, print under its own heading.
  afficheParametres();
}

// Carreau

double Carreau::formule(double eta0, double etaInf, double lambda, double m, double g)
{
  const double x = lambda * std::sqrt(2.0) * g;
  // With x * x = 3 and m = 0 the power is 4^(-0.5) = 0.5, so eta0 = 100 and etaInf = 0 give 50.
  return etaInf + (eta0 - etaInf) * std::pow(1.0 + x * x, 0.5 * (m - 1.0));
}

double Carreau::derivee(double eta0, double etaInf, double lambda, double m, double g)
{
  const double x = lambda * std::sqrt(2.0) * g;
  // The derivative of x * x is 4 lambda^2 g, and the 0.5 of the exponent leaves the leading 2.
  return 2.0 * (eta0 - etaInf) * g * (m - 1.0) * lambda * lambda * std::pow(1.0 + x * x, 0.5 * (m - 3.0));
}

double Carreau::viscosite(const SimplexChampDefaut* cisaillement) const
{
  // The static formule of this class hides the one of Cross. Statics are not virtual, so this
  // override is needed to reach it.
  return formule(eta, etaInfini, lambda, exposantM, tauxCisaillement(cisaillement));
}

double Carreau::deriveeViscosite(const SimplexChampDefaut* cisaillement) const
{
  return derivee(eta, etaInfini, lambda, exposantM, tauxCisaillement(cisaillement));
}

int Carreau::afficheParametres() const
{
  std::printf("Parametres utilises pour la loi de Carreau\n");
  imprimeLignesCross();
  return 0;
}

// CarreauYasuda

double CarreauYasuda::formule(double eta0, double etaInf, double lambda, double m, double a, double g)
{
  // a = 2 gives back the Carreau curve. a divides the exponent, so it must not be 0.
  return etaInf + (eta0 - etaInf) * std::pow(1.0 + std::pow(lambda * std::sqrt(2.0) * g, a), (m - 1.0) / a);
}

double CarreauYasuda::derivee(double eta0, double etaInf, double lambda, double m, double a, double g)
{
  // The outer exponent is (m-1)/a less one, written over a. The a of the inner derivative cancels
  // the a below (m-1), which is why neither appears as a factor.
  return std::pow(2.0, 0.5 * a) * (eta0 - etaInf) * (m - 1.0) * std::pow(lambda, a) * std::pow(g, a - 1.0) *
         std::pow(1.0 + std::pow(lambda * std::sqrt(2.0) * g, a), (m - 1.0 - a) / a);
}

double CarreauYasuda::viscosite(const SimplexChampDefaut* cisaillement) const
{
  return formule(eta, etaInfini, lambda, exposantM, exposantA, tauxCisaillement(cisaillement));
}

double CarreauYasuda::deriveeViscosite(const SimplexChampDefaut* cisaillement) const
{
  return derivee(eta, etaInfini, lambda, exposantM, exposantA, tauxCisaillement(cisaillement));
}

void CarreauYasuda::imprimeLignesCarreauYasuda() const
{
  imprimeParametre("Viscosite ", eta);
  imprimeParametre("Viscosite infinie ", etaInfini);
  imprimeParametre("Lambda ", lambda);
  imprimeParametre("Exposant a ", exposantA);
  imprimeParametre("Exposant m ", exposantM);
}

int CarreauYasuda::afficheParametres() const
{
  std::printf("Parametres utilises pour la loi de Carreau Yasuda\n");
  imprimeLignesCarreauYasuda();
  return 0;
}

void CarreauYasuda::stockeCarreauYasuda(const double* parametres)
{
  stockeCross(parametres);
  exposantA = parametres[4];
}

void CarreauYasuda::setParametres(const double* parametres)
{
  stockeCarreauYasuda(parametres);
  afficheParametres();
}
