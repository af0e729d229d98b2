#pragma once

// What the thermal non-linear solvers ask of the material items that turn an
// enthalpy into a temperature: three narrow interfaces (the first two, the
// records of its models and the factory slots live in
// materiaux/ConversionEnthalpie.h, below the items that implement them), and
// one factory slot per interface through which those items are built from the
// name of their description file. A slot left empty means that the item
// cannot be built in this program; the solver then stops with "Erreur :".
//
// Phase arrays are indexed from 0 in phase order; "primary" phases come
// first, the secondary (solid-state transformation) phases after them.

#include "materiaux/ConversionEnthalpie.h"

#include <memory>
#include <string>

namespace nuv {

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

} // namespace nuv
