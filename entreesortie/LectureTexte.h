#pragma once

// Reading the values of a text result file into a sequential field, shared
// by the text readers whose arrays list entity after entity.

#include <istream>
#include <vector>

class Champ;

namespace lecture {

// Reads `nombre` entities from `premier`, `parEntite` values each, with
// stream extraction (line breaks do not matter); value k of an entity goes
// to component `composantes[k]` of its block, or is dropped when that is -1.
// False when the stream runs short or holds something else than numbers.
bool litValeurs(std::istream& flux, Champ& champ, int premier, int nombre, int parEntite, const int* composantes);

// For `parEntite` values per entity, the first c go to components 0 .. c-1
// and the others are dropped (-1).
std::vector<int> composantesPremieres(int c, int parEntite);

}  // namespace lecture
