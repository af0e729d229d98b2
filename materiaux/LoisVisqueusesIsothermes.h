#pragma once

// The main chain of viscosity laws, each deriving from the one before it:
// Newton (constant viscosity), Puissance (power law with two
// regularisations), Cross, Carreau and CarreauYasuda (shear-thinning between
// a zero-shear and an infinite-shear viscosity). The yield-stress and the
// temperature-dependent laws derive from them and reuse their members, their
// parameter steps and their formulas (the static forms below take the
// viscosities and the time constant as arguments, so that a law can scale
// them first). g is the shear rate; most formulas use sqrt(2) g.

#include "materiaux/LoisVisqueuses.h"

// eta = eta.
class Newton : public nuv::LoiVisqueuseEnregistree<Newton, LoisVisqueuses>
{
public:
  static constexpr const char* nomClasse = "Newton";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  Newton() { nbParametres = 1; }

  double viscosite(const SimplexChampDefaut* cisaillement) const override;
  double deriveeViscosite(const SimplexChampDefaut* cisaillement) const override;
  int afficheParametres() const override;
  // [eta]; prints nothing.
  void setParametres(const double* parametres) override;

  double eta = 1.0; // viscosity; consistency K of the power laws; zero-shear viscosity of Cross and after
};

// K (2^((m-1)/2) (g^2 + EbpReg^2)^((m-1)/2) + RegReo / 2).
class Puissance : public nuv::LoiVisqueuseEnregistree<Puissance, Newton>
{
public:
  static constexpr const char* nomClasse = "Puissance";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  Puissance() { nbParametres = 2; }

  double viscosite(const SimplexChampDefaut* cisaillement) const override;
  double deriveeViscosite(const SimplexChampDefaut* cisaillement) const override;
  int afficheParametres() const override;
  // [K, m], then prints.
  void setParametres(const double* parametres) override;

  // 2^((m-1)/2) K g^(m-1): the power law without its regularisations.
  static double puissanceSimple(double k, double m, double g);
  static double deriveePuissanceSimple(double k, double m, double g);

  double exposantM = 1.0;
  double regReo = 0.0;  // viscosity regularisation
  double ebpReg2 = 0.0; // square of the shear-rate regularisation

protected:
  // K and m; with a count of 4 (Cross, Carreau, HerschelBulkley) also
  // RegReo from position 2 and the square of position 3 as EbpReg^2, what
  // else those laws make of the two positions.
  void stockePuissance(const double* parametres);
};

// etaInf + (eta0 - etaInf) / (1 + (lambda sqrt(2) g)^m).
class Cross : public nuv::LoiVisqueuseEnregistree<Cross, Puissance>
{
public:
  static constexpr const char* nomClasse = "Cross";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  Cross()
  {
    nbParametres = 4;
    exposantM = 0.0;
  }

  double viscosite(const SimplexChampDefaut* cisaillement) const override;
  double deriveeViscosite(const SimplexChampDefaut* cisaillement) const override;
  int afficheParametres() const override;
  // [eta0, m, etaInf, lambda], then prints.
  void setParametres(const double* parametres) override;

  static double formule(double eta0, double etaInf, double lambda, double m, double g);
  static double derivee(double eta0, double etaInf, double lambda, double m, double g);

  double etaInfini = 0.0;
  double lambda = 0.5;

protected:
  // The Puissance step, then etaInf from position 2 and lambda from 3.
  void stockeCross(const double* parametres);
  // The four lines of Cross and Carreau after their heading.
  void imprimeLignesCross() const;
};

// etaInf + (eta0 - etaInf) (1 + (lambda sqrt(2) g)^2)^((m-1)/2).
class Carreau : public nuv::LoiVisqueuseEnregistree<Carreau, Cross>
{
public:
  static constexpr const char* nomClasse = "Carreau";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  Carreau() { exposantM = 1.0; }

  double viscosite(const SimplexChampDefaut* cisaillement) const override;
  double deriveeViscosite(const SimplexChampDefaut* cisaillement) const override;
  int afficheParametres() const override;

  static double formule(double eta0, double etaInf, double lambda, double m, double g);
  static double derivee(double eta0, double etaInf, double lambda, double m, double g);
};

// etaInf + (eta0 - etaInf) (1 + (lambda sqrt(2) g)^a)^((m-1)/a).
class CarreauYasuda : public nuv::LoiVisqueuseEnregistree<CarreauYasuda, Carreau>
{
public:
  static constexpr const char* nomClasse = "CarreauYasuda";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  CarreauYasuda() { nbParametres = 5; }

  double viscosite(const SimplexChampDefaut* cisaillement) const override;
  double deriveeViscosite(const SimplexChampDefaut* cisaillement) const override;
  int afficheParametres() const override;
  // [eta0, m, etaInf, lambda, a], then prints (its count leaves RegReo and
  // EbpReg^2 as they are).
  void setParametres(const double* parametres) override;

  static double formule(double eta0, double etaInf, double lambda, double m, double a, double g);
  static double derivee(double eta0, double etaInf, double lambda, double m, double a, double g);

  double exposantA = 2.0;

protected:
  // The Carreau step, then a from position 4.
  void stockeCarreauYasuda(const double* parametres);
  void imprimeLignesCarreauYasuda() const;
};
