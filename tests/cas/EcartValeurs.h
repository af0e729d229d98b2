#pragma once
// The gap between the values of one field read back from two result files,
// entity by entity (see CompareResultats.cpp).

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace nuv::essais {

// Entity key (coordinates) to the entity's values.
using Valeurs = std::map<std::vector<double>, std::vector<double>>;

struct Ecart {
  double maximal = 0.0;     // largest relative gap over the finite pairs
  int nonFinies = 0;        // pairs where either side is NaN or infinite
  bool memesEntites = true; // both files hold the same entities
  bool egal(double tolerance) const { return memesEntites && nonFinies == 0 && maximal <= tolerance; }
};

// A value of `second` differs when it is more than the tolerance times
// max(1, |value of premier|) away. A value that is not a finite number, on
// either side or on both, always differs: a result that is not a number is
// a fault, whatever the other run gave.
inline Ecart ecartValeurs(const Valeurs& premier, const Valeurs& second)
{
  Ecart ecart;
  ecart.memesEntites = premier.size() == second.size();
  for (const auto& [position, valeurs] : premier) {
    const auto autre = second.find(position);
    if (autre == second.end() || autre->second.size() != valeurs.size()) {
      ecart.memesEntites = false;
      continue;
    }
    for (std::size_t j = 0; j < valeurs.size(); ++j) {
      const double a = valeurs[j], b = autre->second[j];
      if (!std::isfinite(a) || !std::isfinite(b)) {
        ++ecart.nonFinies;
        continue;
      }
      ecart.maximal = std::max(ecart.maximal, std::fabs(b - a) / std::max(1.0, std::fabs(a)));
    }
  }
  return ecart;
}

} // namespace nuv::essais
