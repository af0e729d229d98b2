#pragma once

// Checks of PETSc calls in the PETSc-bound systems: on a non-zero result the
// error goes through PETSc's error routine with the caller's source file, and
// the operation returns at once with the error (never a success). The call
// that failed already reported the error itself, so this one is a repeat: the
// program's handler prints its line once per error.

#include <petscsys.h>

#include <limits>

#define NUV_PETSC(appel)                                                                                     \
  do {                                                                                                       \
    const PetscErrorCode ierrNuv_ = (appel);                                                                 \
    if (PetscUnlikely(ierrNuv_ != 0))                                                                        \
      return PetscError(PETSC_COMM_SELF, __LINE__, "User provided function", __FILE_NAME__, ierrNuv_,        \
                        PETSC_ERROR_REPEAT, " ");                                                            \
  } while (0)

// The same for an operation that returns a norm: NaN on failure, never a value
// that could pass for a residual.
#define NUV_PETSC_NORME(appel)                                                                               \
  do {                                                                                                       \
    const PetscErrorCode ierrNuv_ = (appel);                                                                 \
    if (PetscUnlikely(ierrNuv_ != 0)) {                                                                      \
      (void)PetscError(PETSC_COMM_SELF, __LINE__, "User provided function", __FILE_NAME__, ierrNuv_,         \
                       PETSC_ERROR_REPEAT, " ");                                                             \
      return std::numeric_limits<double>::quiet_NaN();                                                       \
    }                                                                                                        \
  } while (0)
