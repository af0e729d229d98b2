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

// A spherulite is its own grain: its cell owns it and the table only names
// it. Whoever frees a cell's data (or one of its structures) first takes its
// spherulites out of the table, so that no entry outlives its object.
// Structure `l` of `donnees` (nothing for another type or another object of
// the same number):
void oublieSpherolite(TableGrains& table, DonneesCellulaire* donnees, int l);
// Every structure of `donnees` (the members of a multiple too):
void oublieSpherolites(TableGrains& table, DonneesCellulaire* donnees);

// The nuclei waiting in one cell: the element they were drawn for, and the
// (threshold undercooling, nucleus) pairs; pairs of one structure are kept
// in increasing order of threshold.
struct GermesCellule {
  std::int32_t element = 0;
  std::list<std::pair<double, DonneesCellulaire*>> germes;
};

using GermesEnAttente = std::map<std::uint32_t, GermesCellule>;
