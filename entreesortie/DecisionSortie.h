#pragma once

// When the output models write, as pure functions of the values of their
// scheduling fields, so that every process, holding the same values, takes
// the same decision. A field the model does not find is an empty optional.

#include <optional>

// Every n-th increment (ModeleSortie).
struct DecisionIncrement {
  bool ecrire = false;
  // The counter, truncated toward zero; 0 without counter field.
  int compteur = 0;
  // In restart mode, the increment whose file this output replaces: the
  // previous one, unless it was a storage increment.
  std::optional<int> aSupprimer;
};

// `compteur` and `frequence` are the field values: the frequency is truncated
// toward zero and taken as 1 below 1; without counter every call writes. With
// `redemarrage` every increment writes and the previous one's file goes,
// unless its number is a multiple of the storage frequency.
DecisionIncrement decideSurIncrement(std::optional<double> compteur, std::optional<double> frequence,
                                     bool redemarrage);

// At multiples of a period (ModeleSortieSurTemps). A negative period counts
// as 1, a period of 0 never writes, `redemarrage` writes at whole times;
// without time field every call writes. A time within 1e-12 periods of a
// multiple, on either side, is on it: times built by adding steps fall a
// rounding error below their multiple as often as above it.
bool decideSurTemps(std::optional<double> temps, std::optional<double> periode, bool redemarrage);

// A field value truncated toward zero into an int (saturated at the int
// range, 0 for NaN), as counters and frequencies are read.
int tronqueEntier(double valeur);
