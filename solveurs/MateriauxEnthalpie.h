#pragma once

// What the thermal non-linear solvers ask of the material items that turn an
// enthalpy into a temperature. The three narrow interfaces (enthalpy-
// temperature law, microsegregation description, tabulated database), the
// records of their models and the factory slots through which the solvers
// build the items from the name of their description file all live in
// materiaux/ConversionEnthalpie.h, below the items that implement them; the
// solver families include them through this header. A slot left empty means
// that the item cannot be built in this program; the solver then stops with
// "Erreur :".

#include "materiaux/ConversionEnthalpie.h"
