#pragma once

#include <petscpc.h>

// The PETSc preconditioner type "composantes": for a matrix of block size b
// whose rows and columns interleave b components per node (a velocity
// block), one preconditioner set up on the scalar mean of the b diagonal
// component blocks, (A_00 + ... + A_bb) / b, applied to each component in
// turn. Where the components share one operator up to a coupling (the
// viscous term of a velocity), this costs one set-up on a b-th of the rows
// instead of one on the coupled block or one per component.
//
// The inner preconditioner takes its options under the prefix
// "<prefix>composantes_" (algebraic multigrid, "gamg", unless told).
// Components with different conditions on one node (one held, another free)
// mix an identity row with an operator row in the mean: the preconditioner
// stays valid but weaker there.
namespace preconditionneur_composantes {

// The type's name, for PCSetType and -pc_type.
inline constexpr const char* nomType = "composantes";

// Adds the type to PETSc's list; after PetscInitialize, any number of times.
PetscErrorCode enregistre();

} // namespace preconditionneur_composantes
