#pragma once

// The conversions from enthalpy to temperature that the thermal non-linear
// solvers ask of an alloy's item (an enthalpy-temperature law, a
// microsegregation description, a tabulated thermodynamic database), the
// records of the law's microsegregation models, and the factory slots
// through which the solvers build such items from the name of their
// description file (one slot per interface). A slot left empty means that
// the item cannot be built in this program.
//
// Phase arrays are indexed from 0 in phase order; "primary" phases come
// first, the secondary (solid-state transformation) phases after them.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nuv {

// Input record of the enthalpy-temperature item's models. The solvers fill
// it by position; the position of each value is given beside it.
struct EtatEnthalpie {
  double H = 0.0;                 // 0  enthalpy
  double W0 = 0.0;                // 1  mean composition
  double dHdT = 0.0;              // 2
  std::vector<double> gm;         // 3  per phase: coupling coefficients
  double dt = 0.0;                // 4  time step
  double Vl = 0.0;                // 5  liquid speed
  double Hmoins = 0.0;            // 6  values at the start of the increment
  double Tmoins = 0.0;            // 7
  double WFmoins = 0.0;           // 8
  double W0moins = 0.0;           // 9
  double WLmoins = 0.0;           // 10
  double WSmoins = 0.0;           // 11
  double GSmoins = 0.0;           // 12
  std::vector<double> g;          // 13 per phase: phase fractions
  double gmMoins = 0.0;           // 14
  double nonLu = 0.0;             // 15 written by the solvers, read by no model
  double Titeration = 0.0;        // 16 temperature of the previous iterate
};

// Output record of the enthalpy-temperature item's models.
struct ResultatEnthalpie {
  double T = 0.0;         // 0
  double dTdH = 0.0;      // 1
  double Wf = 0.0;        // 2
  double Ws = 0.0;        // 3
  double Wd = 0.0;        // 4
  double Wl = 0.0;        // 5
  double gs = 0.0;        // 6
  double gsm = 0.0;       // 7
  std::vector<double> g;  // then one fraction per phase
};

// The enthalpy-temperature law of an alloy and its microsegregation model.
class MateriauEnthalpieTemperature {
public:
  virtual ~MateriauEnthalpieTemperature() = default;
  virtual int donneNbPhasesPrimaires() const = 0;
  virtual int donneNbPhasesSecondaires() const = 0;
  // Primary and secondary phases together.
  virtual int donneNbPhases() const = 0;
  virtual int donneIndicePhaseLiquide() const = 0;
  // Inverts the tabulated law at the enthalpy h. fractions: 1 + the
  // secondary-phase count values, the first primary phase's fraction then
  // the secondary ones (a law of one primary phase takes that phase whole
  // and ignores the first value; one of two gives the second primary phase
  // the rest). Gives T, the solid fraction and dT/dH.
  virtual void calculeLevierTabule(double h, const double* fractions, double* T, double* fraction,
                                   double* dTdH) = 0;
  // The item's own records, which the solvers fill and read in place; their
  // phase arrays hold one entry per phase.
  virtual EtatEnthalpie* donneEntrees() = 0;
  virtual ResultatEnthalpie* donneSorties() = 0;
  // Runs the item's model on the records.
  virtual void calculeMicrosegregation(EtatEnthalpie* entrees, ResultatEnthalpie* sorties) = 0;
  // Code of the microsegregation model (4: Wang-Beckermann).
  virtual int donneModele() const = 0;
};

// A microsegregation description whose conversion solves for the temperature.
class MateriauMicrosegregation {
public:
  virtual ~MateriauMicrosegregation() = default;
  // Input values of a conversion: the enthalpy, the previous temperature,
  // then the parameters of its models.
  virtual int nbChampsParametresAttendus() const = 0;
  // The master prints the expected inputs.
  virtual void afficheAide() const = 0;
  // Number of values a conversion writes (the solvers ask for 1: T).
  virtual void fixeNbSorties(int n) = 0;
  // sorties[0] receives the temperature; returns the item's status.
  virtual int convertitH2T(const double* entrees, double* sorties) = 0;
};

// A tabulated thermodynamic database.
class MateriauTabulationScalaire {
public:
  virtual ~MateriauTabulationScalaire() = default;
  // Tabulated inputs besides the enthalpy.
  virtual int donneNbEntreesTabulees() const = 0;
  // Size of the result arrays of the two computations.
  virtual int donneNbSorties() const = 0;
  virtual int donneNbPhases() const = 0;
  virtual int donneIndicePhasePrincipale() const = 0;
  // Direct lookup: resultats[0] the temperature, resultats[3] dT/dH.
  virtual void calculeDirect(double h, const double* entrees, double* resultats) = 0;
  // Coupled solve with per-phase coefficients and fractions from T0:
  // resultats[0] the temperature.
  virtual void calculeCouple(double h, const double* entrees, double T0, const double* coefficients,
                             const double* fractions, double* resultats) = 0;
};

// The factory slot of one interface: given a description-file name, a new
// item, or null when it cannot be built.
template <class Materiau>
using FabriqueMateriau = std::function<std::unique_ptr<Materiau>(const std::string& nomFichier)>;

template <class Materiau>
FabriqueMateriau<Materiau>& fabriqueMateriau()
{
  static FabriqueMateriau<Materiau> fabrique;
  return fabrique;
}

// The item of the file, or null when no factory is set or it declines.
template <class Materiau>
std::unique_ptr<Materiau> creeMateriau(const std::string& nomFichier)
{
  const FabriqueMateriau<Materiau>& fabrique = fabriqueMateriau<Materiau>();
  return fabrique ? fabrique(nomFichier) : nullptr;
}

} // namespace nuv
