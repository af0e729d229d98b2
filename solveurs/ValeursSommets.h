#pragma once

// Values of an element's parameter value set at the element's vertices, the
// way the coupled solvers read them: a P1 set gives its vertex values, a P0
// set its element value at every vertex.

#include <string>

class SimplexChamp;

namespace ValeursSommets {

// Component 0 at vertex 0: a field's "first value".
double premiere(const SimplexChamp& champ, const std::string& nom, const char* quoi);

// The first `nb` components at each of the n vertices: sortie[i * nb + c].
// A set with fewer components (or more than 16) ends the run, naming the
// solver `nom` and the field.
void auxSommets(const SimplexChamp& champ, int n, int nb, const std::string& nom, const char* quoi, double* sortie);

}  // namespace ValeursSommets
