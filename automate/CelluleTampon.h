#pragma once

// An entry of the automaton's list of cells to write out: the cell's data,
// its number in the cell grid, the local mesh element it was made for, and
// two flags the automaton may set while it examines the neighbourhood.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <type_traits>
#include <vector>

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

// The nodes of the lists of entries, taken one after another from blocks of
// the reserve, so that a list filled at the back lies in memory in its own
// order whatever else the process allocates meanwhile (a walk of the list
// then reads memory forward). A node given back is reused first; once every
// node is back (the lists are emptied after each output), the reserve starts
// again from its first block. The blocks are kept until the reserve goes.
// Nodes of one size only: the size of the first request.
class ReserveNoeuds {
public:
  ReserveNoeuds() = default;
  ReserveNoeuds(const ReserveNoeuds&) = delete;
  ReserveNoeuds& operator=(const ReserveNoeuds&) = delete;

  // Whether the reserve serves nodes of this size and alignment: those of
  // its first request, when the alignment is not beyond that of the heap.
  bool sert(std::size_t taille, std::size_t alignement) const
  {
    return taille == tailleNoeud && alignement == alignementNoeud;
  }
  // A node of `taille` bytes aligned for `alignement`, or null when the
  // reserve does not serve them (see sert; the first request sets them).
  void* prend(std::size_t taille, std::size_t alignement);
  // Gives back a node that prend returned.
  void rend(void* noeud);

private:
  static constexpr std::size_t noeudsParBloc = 4096;
  struct Libre {
    Libre* suivant;
  };
  std::size_t tailleNoeud = 0;
  std::size_t alignementNoeud = 0;
  std::vector<std::unique_ptr<unsigned char[]>> blocs;
  std::size_t blocCourant = 0;
  std::size_t suivantDansBloc = 0;
  Libre* libres = nullptr;
  std::size_t enService = 0;
};

// The reserve of the process's lists of entries.
std::shared_ptr<ReserveNoeuds> reserveCommune();

// The allocator of the lists of entries: all of them share the process's
// reserve (so lists may pass nodes to each other, as with the standard
// allocator); a request for more than one object goes to the heap.
template <class T>
class AllocateurTampon {
public:
  using value_type = T;
  using propagate_on_container_copy_assignment = std::true_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;

  AllocateurTampon() : reserve(reserveCommune()) {}
  template <class U>
  AllocateurTampon(const AllocateurTampon<U>& autre) noexcept : reserve(autre.reserve)
  {
  }

  T* allocate(std::size_t n)
  {
    if (n == 1)
      if (void* p = reserve->prend(sizeof(T), alignof(T))) return static_cast<T*>(p);
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept
  {
    if (n == 1 && reserve->sert(sizeof(T), alignof(T)))
      reserve->rend(p);
    else
      ::operator delete(p);
  }

  template <class U>
  bool operator==(const AllocateurTampon<U>& autre) const noexcept
  {
    return reserve == autre.reserve;
  }
  template <class U>
  bool operator!=(const AllocateurTampon<U>& autre) const noexcept
  {
    return reserve != autre.reserve;
  }

private:
  template <class U>
  friend class AllocateurTampon;
  std::shared_ptr<ReserveNoeuds> reserve;
};

using ListeCellulesTampon = std::list<CelluleTampon, AllocateurTampon<CelluleTampon>>;

// Empties the list: every entry is released, in list order, then all are
// removed.
void videCellulesTampon(ListeCellulesTampon& liste);
