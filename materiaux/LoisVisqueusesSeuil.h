#pragma once

// Viscosity laws with a yield stress tau0. Bingham, Casson, HerschelBulkley
// and CarreauSeuil carry the yield term tau0 / (sqrt(2) g) (a square-root
// term for Casson) without regularisation, and expose their yield stress,
// an augmentation term (stored and printed, used by no formula) and a second
// viscosity, as a rule the one without the yield term. Papanastasiou and
// PapanastasiouNL regularise the yield term by 1 - exp(-m sqrt(2) g) and
// expose no yield stress. Nothing bounds g from below: g = 0 divides by 0.

#include "materiaux/LoisVisqueusesIsothermes.h"

// eta + tau0 / (sqrt(2) g).
class Bingham : public nuv::LoiVisqueuseEnregistree<Bingham, Newton>
{
public:
  static constexpr const char* nomClasse = "Bingham";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  Bingham() { nbParametres = 3; }

  double viscosite(const SimplexChampDefaut* cisaillement) const override;
  double deriveeViscosite(const SimplexChampDefaut* cisaillement) const override;
  double donneSeuil() const override { return seuil; }
  double donneTermeAugmentation() const override { return termeAugmentation; }
  // eta.
  double viscositeSansSeuil(const SimplexChampDefaut* cisaillement) const override;
  int afficheParametres() const override;
  // [eta, tau0, r]; prints nothing.
  void setParametres(const double* parametres) override;

  double termeAugmentation = 0.0;
  double seuil = 0.0;
};

// eta + sqrt(tau0 eta) / sqrt(sqrt(2) g), with its exact shear-rate
// derivative.
class Casson : public nuv::LoiVisqueuseEnregistree<Casson, Bingham>
{
public:
  static constexpr const char* nomClasse = "Casson";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  Casson() = default;

  double viscosite(const SimplexChampDefaut* cisaillement) const override;
  double deriveeViscosite(const SimplexChampDefaut* cisaillement) const override;
  // The Bingham viscosity of the same members.
  double viscositeSansSeuil(const SimplexChampDefaut* cisaillement) const override;
  int afficheParametres() const override;
};

// K (sqrt(2) g)^(m-1) + tau0 / (sqrt(2) g).
class HerschelBulkley : public nuv::LoiVisqueuseEnregistree<HerschelBulkley, Puissance>
{
public:
  static constexpr const char* nomClasse = "HerschelBulkley";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  HerschelBulkley() { nbParametres = 4; }

  double viscosite(const SimplexChampDefaut* cisaillement) const override;
  double deriveeViscosite(const SimplexChampDefaut* cisaillement) const override;
  double donneSeuil() const override { return seuil; }
  double donneTermeAugmentation() const override { return termeAugmentation; }
  // The regularised Puissance viscosity of the members; its count of 4 makes
  // the Puissance step store tau0 as RegReo and r^2 as EbpReg^2 too.
  double viscositeSansSeuil(const SimplexChampDefaut* cisaillement) const override;
  int afficheParametres() const override;
  // [K, m, tau0, r], then prints.
  void setParametres(const double* parametres) override;

  double termeAugmentation = 0.0;
  double seuil = 0.0;
};

// CarreauYasuda + tau0 / (sqrt(2) g).
class CarreauSeuil : public nuv::LoiVisqueuseEnregistree<CarreauSeuil, CarreauYasuda>
{
public:
  static constexpr const char* nomClasse = "CarreauSeuil";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  CarreauSeuil() { nbParametres = 7; }

  double viscosite(const SimplexChampDefaut* cisaillement) const override;
  double deriveeViscosite(const SimplexChampDefaut* cisaillement) const override;
  double donneSeuil() const override { return seuil; }
  double donneTermeAugmentation() const override { return termeAugmentation; }
  // The CarreauYasuda viscosity.
  double viscositeSansSeuil(const SimplexChampDefaut* cisaillement) const override;
  int afficheParametres() const override;
  // [eta0, m, etaInf, lambda, a, tau0, r], then prints.
  void setParametres(const double* parametres) override;

  double seuil = 0.0;
  double termeAugmentation = 0.0;
};

// eta + tau0 (1 - X) / (sqrt(2) g), X = exp(-m sqrt(2) g).
class Papanastasiou : public nuv::LoiVisqueuseEnregistree<Papanastasiou, Newton>
{
public:
  static constexpr const char* nomClasse = "Papanastasiou";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  Papanastasiou() { nbParametres = 3; }

  double viscosite(const SimplexChampDefaut* cisaillement) const override;
  double deriveeViscosite(const SimplexChampDefaut* cisaillement) const override;
  int afficheParametres() const override;
  // [eta, m, tau0]; prints nothing.
  void setParametres(const double* parametres) override;

  // The regularised yield term and its derivative.
  static double termeSeuil(double seuil, double m, double g);
  static double deriveeTermeSeuil(double seuil, double m, double g);

  double exposantM = 1000.0;
  double seuil = 0.0;
};

// K (sqrt(2) g)^(n-1) + the Papanastasiou yield term.
class PapanastasiouNL : public nuv::LoiVisqueuseEnregistree<PapanastasiouNL, Papanastasiou>
{
public:
  static constexpr const char* nomClasse = "PapanastasiouNL";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  PapanastasiouNL() { nbParametres = 4; }

  double viscosite(const SimplexChampDefaut* cisaillement) const override;
  double deriveeViscosite(const SimplexChampDefaut* cisaillement) const override;
  int afficheParametres() const override;
  // [K, m, tau0, n]; prints nothing.
  void setParametres(const double* parametres) override;

  double exposantN = 1.0;
};
