#pragma once

// Assembly of a parallel matrix or vector whose sums do not depend on the
// order messages arrive in. PETSc adds the values a process gives for rows
// another process owns at the owner, in the order their messages arrive
// (MPI_Waitsome): where three or more processes add to one entry, two runs on
// the same processes may round the sum differently, and a restarted run does
// not find the bits of the uninterrupted one.
//
// Once installed on an object (after its type is set), the object's value
// insertions keep the values of other processes' rows aside, in the order
// they were given, and each assembly (final or flush) first delivers them:
// every process sends its owners their rows, and each owner adds the rows it
// receives process by process in rank order, each process's rows in the
// order given. The owner's own values were added before, as they came. The
// values reach the same entries as by PETSc's road; only their order is
// fixed. Negative rows go to PETSc as they came (dropped or refused as the
// object's options say). Installing twice changes nothing; a sequential
// object is left alone.

#include <petscmat.h>
#include <petscvec.h>

namespace NuvSystemeLineaire {

PetscErrorCode installeAssemblageDeterministe(Mat A);
PetscErrorCode installeAssemblageDeterministe(Vec v);

// A holder of this process's rows that still has them when the matrix's
// assembly begins: it is offered the rows other processes deliver here
// before PETSc adds them, in the order PETSc would, and gives PETSc its own
// values before PETSc's assembly proper.
class ReceveurLignes {
public:
  virtual ~ReceveurLignes() = default;
  // One delivered row, in the matrix's global numbers (negative columns are
  // to be left out). `pris` false: PETSc adds the row, and the receiver has
  // given PETSc every value it held before returning.
  virtual PetscErrorCode recoit(InsertMode mode, bool bloc, PetscInt ligne, PetscInt nbColonnes,
                                const PetscInt colonnes[], PetscInt nbValeurs, const PetscScalar valeurs[],
                                bool& pris) = 0;
  // After the last delivered row, before PETSc's assembly proper.
  virtual PetscErrorCode termine() = 0;
};

// Makes `receveur` the receiver of A's next assembly (null: none). `pris`:
// A has the deterministic assembly, which will call the receiver; otherwise
// nothing is recorded.
PetscErrorCode confieLignesRecues(Mat A, ReceveurLignes* receveur, bool& pris);

} // namespace NuvSystemeLineaire
