#pragma once

// An entry of the automaton's list of cells to write out: the cell's data,
// its number in the cell grid, the local mesh element it was made for, and
// two flags the automaton may set while it examines the neighbourhood.

#include <cstdint>
#include <list>

class DonneesCellulaire;

struct CelluleTampon {
  CelluleTampon() = default;
  CelluleTampon(DonneesCellulaire* d, std::uint32_t cellule, std::int32_t element)
    : donnees(d), numeroCellule(cellule), numeroElement(element)
  {
  }

  // Hands the cell data to its own release operation (which may destroy it:
  // the entry does not touch it afterwards), then clears the entry. The
  // entry must hold cell data.
  void libere();

  DonneesCellulaire* donnees = nullptr;
  std::uint32_t numeroCellule = 0;
  std::int32_t numeroElement = 0;
  bool drapeau1 = false;
  bool drapeau2 = false;
};

// Empties the list: every entry is released, in list order, then all are
// removed.
void videCellulesTampon(std::list<CelluleTampon>& liste);
