#pragma once

// Numbering of the distributed PETSc system: how the entities of each process
// (own nodes or elements, then ghost nodes or external elements) reach their
// PETSc block numbers, and how values travel between the master's whole-mesh
// numbering and the owners.
//
// PETSc numbering: process p owns the contiguous block rows
// off_p .. off_p + n_p - 1 (off_p the own counts of the lower ranks); own
// node k is off_p + k - 1, own element i is off_p + i.

#include <petscis.h>

#include <climits>
#include <memory>

namespace NuvSystemeLineaire {

class NumerotationPar {
public:
  explicit NumerotationPar(int modeInitial) : mode(modeInitial) {}
  NumerotationPar(const NumerotationPar&) = delete;
  NumerotationPar& operator=(const NumerotationPar&) = delete;
  // Destroys the index sets and the mapping.
  ~NumerotationPar();

  // 0: callers exchange values in the master's whole-mesh numbering; 1: in
  // the local numbering of each process.
  int mode;
  // Own entity count of every process, in rank order.
  std::unique_ptr<int[]> nbParProcessus;
  // PETSc block numbers of the local entities, own first, then ghosts.
  IS isGlobal = nullptr;
  // Local indices 0 .. (own + ghost) - 1.
  IS isLocal = nullptr;
  // Local block index -> PETSc block number (block size of the system).
  ISLocalToGlobalMapping correspondance = nullptr;
  // Per own block row, the blocks in other processes' columns.
  std::unique_ptr<int[]> nnzHorsDiagonal;
  // Set-ups on the master's whole mesh: whole-mesh entity count over the
  // flush period (the master's value on every process), and the period.
  int quotientAssemblage = 0;
  // Distributed set-ups never flush before the end of a loop.
  int pasAssemblage = INT_MAX;
};

} // namespace NuvSystemeLineaire
