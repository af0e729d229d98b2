#pragma once

// Degrees of conversion (cure of a thermoset or rubber, crystallinity of a
// polymer) stored per element, transported by the element-wise scheme of
// ConvectionPn and driven by a kinetic law of the temperature:
//
//   d alpha/dt + v.grad alpha = r(alpha_start, T_K),  T_K = T + 273.15,
//
// the rate taken at the start value and held over the step, so that the
// right-hand side is b_loc[i] = delta_i0 alpha_start + T[i] r with
// T[i] = dt^(i+1)/(i+1). The temperature field is in degrees Celsius; every
// activation energy is an activation temperature (E/R, kelvin) divided by T_K
// directly; every key whose name begins with un_sur_temps is a rate constant.
//
// Parameter fields: 0 velocity, 1 start value (P0), 2 time step, 3
// temperature (AvramiDirectP0Pn: the rate constant k).
//
// Laws (keys with their defaults):
//   IsayevP0Pn   un_sur_temps_relaxation K0 [0], exposant n [1],
//                module_temps_induction t_i [0], energie_activation E [0],
//                energie_activation_temps_induction E_i [0]:
//                alpha < 0 (induction): r = 1 / (t_i exp(E_i/T_K)), so that from
//                -1 the induction ends when the integral of dt/t_ind reaches 1;
//                alpha >= 0: r = (K0 exp(-E/T_K))^(1/n) alpha^((n-1)/n)
//                (1 - alpha)^((n+1)/n). With t_i = 0 the induction rate is
//                infinite: a data file starting in induction gives t_i.
//   KamalP0Pn    un_sur_temps_relaxation_k1 A1 [0], un_sur_temps_relaxation_k2
//                A2 [0] (replaced by vitesse_expansion when given), exposant_n
//                n [1], exposant_m m [1], energie_activation_k1 E1 [0],
//                energie_activation_k2 E2 [0]:
//                r = (A1 exp(-E1/T_K) + A2 exp(-E2/T_K) alpha^m) (1 - alpha)^n.
//   PiloyanP0Pn  un_sur_temps_relaxation A [0], energie_activation E [0],
//                exposant_n n [1], exposant_m m [1]:
//                r = A exp(-E/T_K) (alpha + 0.01)^m (1 - alpha)^n, the shift
//                starting the reaction from alpha = 0.
//   AvramiDirectP0Pn  d alpha/dt + v.grad alpha = k (1 - alpha) with the decay
//                implicit: the transport system times q = 1/k plus B on the
//                element block, b_loc[i] = q b_loc[i] + T[i] (k <= 1e-6 or not a
//                number counts as 1e-6).
//   CoranP0Pn    four quantities x0..x3 (ConvectionVecteurPn with 4
//                components), see CoranP0Pn below.
// Powers follow the standard real power function.

#include "solveurs/ConvectionPn.h"

#include <string>

// The explicit scalar laws: the transport of ConvectionPn with the source
// T[i] r(alpha_start, T_K) from the law's rate.
class CinetiqueP0Pn : public ConvectionPn {
public:
  explicit CinetiqueP0Pn(ManagerDeFichier* bloc) : ConvectionPn(bloc) {}
  CinetiqueP0Pn() = default;

  // The transport's "Ordre", the law's keys (lireLoi), four parameter fields.
  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  // The transport, then the temperature of field 3.
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_b_loc() override;

  // Rate of the law at alpha and the absolute temperature.
  virtual double vitesse(double alpha, double temperatureAbsolue) const = 0;
  double donneTemperatureAbsolue() const { return temperatureAbsolue; }

  static constexpr double zeroCelsius = 273.15;

protected:
  CinetiqueP0Pn(Exemplaire e, const std::string& nom) : ConvectionPn(e, nom) {}
  int nbChampsMinimum() const override { return 4; }
  virtual void lireLoi(ManagerDeFichier* bloc) = 0;

  double temperatureAbsolue = zeroCelsius;  // of the last element
};

class IsayevP0Pn : public CinetiqueP0Pn {
public:
  static const std::string nomType;

  explicit IsayevP0Pn(Exemplaire e);
  explicit IsayevP0Pn(ManagerDeFichier* bloc) : CinetiqueP0Pn(bloc) {}
  IsayevP0Pn() = default;

  double vitesse(double alpha, double temperatureAbsolue) const override;
  // The growth rate at a > 0 with the temperature of the last element, 0
  // otherwise; the second argument is not read.
  double vitesseReaction(double a, double) override;
  // New array [K0, n, t_i, E, E_i] (caller's).
  double* donneParametresCinetique() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new IsayevP0Pn(b); }
  SolveurLocal* Clone() override { return new IsayevP0Pn(); }

protected:
  void lireLoi(ManagerDeFichier* bloc) override;
  double croissance(double alpha, double temperatureAbsolue) const;

  double K0 = 0.0, n = 1.0, ti = 0.0, E = 0.0, Ei = 0.0;
  double nMoinsUnSurN = 0.0, nPlusUnSurN = 2.0, unSurN = 1.0;
};

class KamalP0Pn : public CinetiqueP0Pn {
public:
  static const std::string nomType;

  explicit KamalP0Pn(Exemplaire e);
  explicit KamalP0Pn(ManagerDeFichier* bloc) : CinetiqueP0Pn(bloc) {}
  KamalP0Pn() = default;

  double vitesse(double alpha, double temperatureAbsolue) const override;
  // The rate at a and the temperature T in degrees Celsius.
  double vitesseReaction(double a, double T) override;
  // New array [A1, A2, E1, E2, m, n] (caller's).
  double* donneParametresCinetique() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new KamalP0Pn(b); }
  SolveurLocal* Clone() override { return new KamalP0Pn(); }

protected:
  void lireLoi(ManagerDeFichier* bloc) override;

  double A1 = 0.0, A2 = 0.0, n = 1.0, m = 1.0, E1 = 0.0, E2 = 0.0;
};

class PiloyanP0Pn : public CinetiqueP0Pn {
public:
  static const std::string nomType;

  explicit PiloyanP0Pn(Exemplaire e);
  explicit PiloyanP0Pn(ManagerDeFichier* bloc) : CinetiqueP0Pn(bloc) {}
  PiloyanP0Pn() = default;

  double vitesse(double alpha, double temperatureAbsolue) const override;
  // A exp(-E/T_K) a^m (1 - a)^n at T_K = T + 273.15, without the shift.
  double vitesseReaction(double a, double T) override;
  // New array [A, E, m, n] (caller's).
  double* donneParametresCinetique() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new PiloyanP0Pn(b); }
  SolveurLocal* Clone() override { return new PiloyanP0Pn(); }

protected:
  void lireLoi(ManagerDeFichier* bloc) override;

  double A = 0.0, E = 0.0, n = 1.0, m = 1.0;
};

class AvramiDirectP0Pn : public ConvectionPn {
public:
  static const std::string nomType;

  explicit AvramiDirectP0Pn(Exemplaire e);
  explicit AvramiDirectP0Pn(ManagerDeFichier* bloc) : ConvectionPn(bloc) {}
  AvramiDirectP0Pn() = default;

  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new AvramiDirectP0Pn(b); }
  SolveurLocal* Clone() override { return new AvramiDirectP0Pn(); }

protected:
  int nbChampsMinimum() const override { return 4; }

  double q = 1e6;  // 1/k of the current element
};

// Coran's vulcanisation scheme with induction, on four transported
// quantities x0..x3. Keys (default 0 but kp, default 1):
// un_sur_temps_relaxation_k, _kp, _k1, _k2, _k6 (k, kp, k1, k2, k6),
// module_temps_induction t_i, energie_activation_k, _kp, _k1, _k2, _k6,
// energie_activation_temps_induction. At T_K: K = k exp(-E_k/T_K) and so on
// for K', K1, K2, K6, and the induction time tau_i = t_i exp(+E_ti/T_K).
// Rates from the start values x:
//   x1 < 0 (induction): r0 = K K2 (1 - x2)/x2, r1 = 1/tau_i,
//                       r2 = x2 (K2 - K1) - K2, r3 = 0;
//   otherwise:          r0 = (K2 - K6)(1 - x3)/K' - K6 x0, r1 = r2 = 0,
//                       r3 = K2 (1 - x3).
// With x2 = 0 in induction r0 is infinite: the data file keeps x2 > 0 there.
class CoranP0Pn : public ConvectionVecteurPn {
public:
  static const std::string nomType;

  explicit CoranP0Pn(Exemplaire e);
  explicit CoranP0Pn(ManagerDeFichier* bloc) : ConvectionVecteurPn(bloc) {}
  CoranP0Pn() = default;

  // "Ordre", four components whatever "Dimension" says, the law's keys, four
  // parameter fields.
  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_b_loc() override;
  // r0..r3 from the start values x and the absolute temperature.
  void vitesses(const double* x, double temperatureAbsolue, double* r) const;
  double vitesseReaction(double, double) override { return 0.0; }
  // New array of the twelve constants in key order (caller's).
  double* donneParametresCinetique() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new CoranP0Pn(b); }
  SolveurLocal* Clone() override { return new CoranP0Pn(); }

protected:
  int nbChampsMinimum() const override { return 4; }

  // k, kp, k1, k2, k6, t_i, E_k, E_kp, E_k1, E_k2, E_k6, E_ti.
  double constantes[12] = {0, 1.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  double temperatureAbsolue = 273.15;
};

void enregistreIsayevP0Pn();
void enregistreKamalP0Pn();
void enregistrePiloyanP0Pn();
void enregistreAvramiDirectP0Pn();
void enregistreCoranP0Pn();
