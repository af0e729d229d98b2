#pragma once

// User block preconditioner for velocity-pressure systems of block size 4,
// installed as a PETSc shell: P holds, on the process's own diagonal blocks of
// A, the inverse of the velocity block beside minus the reciprocal of the
// pressure entry; applying it is y = P x.

#include <petscksp.h>

namespace NuvSystemeLineaire {

class ContextePetsc;
struct ContextePrecondUser;

// Builds P with A's layout at the first call, then refills it from A.
PetscErrorCode preparePrecondUser(ContextePrecondUser* contexte, ContextePetsc* objets, void* numerotation);
// Shell apply: y = P x (the context comes from PCShellGetContext).
PetscErrorCode appliquePrecondUser(PC pc, Vec x, Vec y);
PetscErrorCode detruitPrecondUser(ContextePrecondUser* contexte);
// Replaces a bs x bs row-major block by its modified inverse: 0, or 1 when bs
// is not 4 (block unchanged). `sansInverse` counts the unknowns whose entry
// would be zero or not finite; they get 1.
int inverseBlocPrecondUser(ContextePrecondUser* contexte, int bs, double* bloc, int* sansInverse = nullptr);
// 1 when the determinant is exactly 0 (out untouched), else 0 and out = M^-1.
int inverse4x4(const double* M, double* out);
double determinant3x3(const double* m);

} // namespace NuvSystemeLineaire
