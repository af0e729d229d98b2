#pragma once

// Temperature-dependent viscosity laws: NewtonT and PuissanceT multiply the
// Newton and Puissance viscosities by f(T) = exp(-0.00564 T) (T in the unit
// of the temperatures given); the seven Arrhenius laws scale the
// viscosities and the time constant of their base law by
//   aT = exp((Ea / 8.314) (1 / (T + 273.15) - 1 / (Tref + 273.15))),
// temperatures in degrees Celsius, Ea in J/mol (aT = 1 at T = Tref). T is
// the mean of the element's temperatures. Without temperatures each law
// behaves as its base law; the Papanastasiou yield term is never scaled.

#include "materiaux/LoisVisqueusesSeuil.h"

namespace nuv {

// The gas constant of the Arrhenius viscosity laws, J/(mol K).
constexpr double constanteGazLoisVisqueuses = 8.314;

// The two members every Arrhenius law adds after those of its base.
struct ParametresArrhenius
{
  double energieActivation = 0.0;
  double temperatureReference = 1.0;

  // aT at the mean of the n temperatures.
  double facteur(const double* temperatures, int n) const;
  // "Parametres utilises pour la thermique : " and the two values.
  void imprimeThermique() const;
};

} // namespace nuv

// eta f(T).
class NewtonT : public nuv::LoiVisqueuseEnregistree<NewtonT, Newton>
{
public:
  static constexpr const char* nomClasse = "NewtonT";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  NewtonT() = default;

  double viscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                            int n) const override;
  double deriveeViscositeTemperature(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                     int n) const override;
  int afficheParametres() const override;
  // [eta]; prints nothing.
  void setParametres(const double* parametres) override;
};

// 2^((m-1)/2) K g^(m-1) f(T), without the Puissance regularisations.
class PuissanceT : public nuv::LoiVisqueuseEnregistree<PuissanceT, Puissance>
{
public:
  static constexpr const char* nomClasse = "PuissanceT";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  PuissanceT() = default;

  double viscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                            int n) const override;
  double deriveeViscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                   int n) const override;
  double deriveeViscositeTemperature(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                     int n) const override;
  int afficheParametres() const override;
  // [K, m]; prints nothing.
  void setParametres(const double* parametres) override;
};

// aT eta.
class NewtonArrhenius : public nuv::LoiVisqueuseEnregistree<NewtonArrhenius, Newton>, public nuv::ParametresArrhenius
{
public:
  static constexpr const char* nomClasse = "NewtonArrhenius";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  NewtonArrhenius() { nbParametres = 3; }

  double viscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                            int n) const override;
  double deriveeViscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                   int n) const override;
  int afficheParametres() const override;
  // [eta, Ea, Tref]; prints nothing.
  void setParametres(const double* parametres) override;
};

// aT 2^((m-1)/2) K g^(m-1), without the Puissance regularisations.
class PuissanceArrhenius : public nuv::LoiVisqueuseEnregistree<PuissanceArrhenius, Puissance>,
                           public nuv::ParametresArrhenius
{
public:
  static constexpr const char* nomClasse = "PuissanceArrhenius";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  PuissanceArrhenius() { nbParametres = 4; }

  double viscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                            int n) const override;
  double deriveeViscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                   int n) const override;
  int afficheParametres() const override;
  // [K, m, Ea, Tref] (RegReo and EbpReg^2 stay as they are); prints nothing.
  void setParametres(const double* parametres) override;
};

// The Cross law with aT eta0, aT etaInf and aT lambda.
class CrossArrhenius : public nuv::LoiVisqueuseEnregistree<CrossArrhenius, Cross>, public nuv::ParametresArrhenius
{
public:
  static constexpr const char* nomClasse = "CrossArrhenius";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  CrossArrhenius() { nbParametres = 6; }

  double viscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                            int n) const override;
  double deriveeViscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                   int n) const override;
  int afficheParametres() const override;
  // [eta0, m, etaInf, lambda, Ea, Tref], then prints.
  void setParametres(const double* parametres) override;
};

// The Carreau law with aT eta0, aT etaInf and aT lambda; without
// temperatures it keeps the Cross operations of its base.
class CarreauArrhenius : public nuv::LoiVisqueuseEnregistree<CarreauArrhenius, CrossArrhenius>
{
public:
  static constexpr const char* nomClasse = "CarreauArrhenius";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  CarreauArrhenius() { exposantM = 1.0; }

  double viscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                            int n) const override;
  double deriveeViscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                   int n) const override;
  // "Les parametres utilises pour la loi de Carreau sont bases sur les : ",
  // then what CrossArrhenius prints.
  int afficheParametres() const override;
};

// The CarreauYasuda law with aT eta0, aT etaInf and aT lambda.
class CarreauYasudaArrhenius : public nuv::LoiVisqueuseEnregistree<CarreauYasudaArrhenius, CarreauYasuda>,
                               public nuv::ParametresArrhenius
{
public:
  static constexpr const char* nomClasse = "CarreauYasudaArrhenius";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  CarreauYasudaArrhenius() { nbParametres = 7; }

  double viscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                            int n) const override;
  double deriveeViscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                   int n) const override;
  int afficheParametres() const override;
  // [eta0, m, etaInf, lambda, a, Ea, Tref], then prints.
  void setParametres(const double* parametres) override;
};

// aT eta + the Papanastasiou yield term; its shear-rate derivative is the
// Papanastasiou one (the temperatures are not read).
class PapanastasiouArrhenius : public nuv::LoiVisqueuseEnregistree<PapanastasiouArrhenius, Papanastasiou>,
                               public nuv::ParametresArrhenius
{
public:
  static constexpr const char* nomClasse = "PapanastasiouArrhenius";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  PapanastasiouArrhenius() { nbParametres = 5; }

  double viscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                            int n) const override;
  double deriveeViscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                   int n) const override;
  int afficheParametres() const override;
  // [eta, m, tau0, Ea, Tref]; prints nothing.
  void setParametres(const double* parametres) override;
};

// aT K (sqrt(2) g)^(n-1) + the Papanastasiou yield term.
class PapanastasiouNLArrhenius : public nuv::LoiVisqueuseEnregistree<PapanastasiouNLArrhenius, PapanastasiouNL>,
                                 public nuv::ParametresArrhenius
{
public:
  static constexpr const char* nomClasse = "PapanastasiouNLArrhenius";
  using LoiVisqueuseEnregistree::LoiVisqueuseEnregistree;
  PapanastasiouNLArrhenius() { nbParametres = 6; }

  double viscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                            int n) const override;
  double deriveeViscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                   int n) const override;
  int afficheParametres() const override;
  // [K, m, tau0, n, Ea, Tref]; prints nothing.
  void setParametres(const double* parametres) override;
};
