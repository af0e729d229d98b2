#pragma once

// Convergence tests installed in the Krylov solvers of the PETSc-bound
// systems (KSPSetConvergenceTest). Absolute thresholds, and the KSP's rtol
// times the residual of iteration 0 when rtol is not 0 (the systems set it to
// 0 unless a relative tolerance was asked for); divergence is
// measured against the smallest residual of the solve, and a long run of
// similar residuals counts as stagnation. The context is the address of an
// int: the number of iterations between two progress lines (none when <= 0).

#include <petscksp.h>

namespace NuvSystemeLineaire {

// Threshold abstol * it / 200, growing with the iteration; progress lines
// only when verbose, in the language of langueMessages.
PetscErrorCode testConvergenceProgressif(KSP ksp, PetscInt it, PetscReal r, KSPConvergedReason* raison,
                                         void* contexte);
// Fixed threshold abstol; progress lines always, in French.
PetscErrorCode testConvergenceAbsolu(KSP ksp, PetscInt it, PetscReal r, KSPConvergedReason* raison,
                                     void* contexte);

} // namespace NuvSystemeLineaire
