#pragma once

// The automaton model's tables of grains and of waiting nuclei, which it
// owns and hands to the grid's nucleation-site reading, the seeding of new
// cells and the cell transfer.
//
//   tableGrains      grain number -> the grain's cell data (the grains of the
//                    predetermined zones, and the grains restored by the
//                    cell transfer)
//   germesEnAttente  cell number -> the nuclei waiting in that cell
//
// The model releases what the tables hold; a waiting nucleus made for a
// predetermined zone shares its grain with tableGrains, so releasing it must
// not release that grain.

#include <cstdint>
#include <list>
#include <map>
#include <utility>

class DonneesCellulaire;

using TableGrains = std::map<int, DonneesCellulaire*>;

// The nuclei waiting in one cell: the element they were drawn for, and the
// (threshold undercooling, nucleus) pairs; pairs of one structure are kept
// in increasing order of threshold.
struct GermesCellule {
  std::int32_t element = 0;
  std::list<std::pair<double, DonneesCellulaire*>> germes;
};

using GermesEnAttente = std::map<std::uint32_t, GermesCellule>;
