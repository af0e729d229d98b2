#pragma once

#include <petscmat.h>

// A block matrix (BAIJ) seen by point rows, for preconditioners that take
// their pieces by point rows (the field split). The view multiplies through
// the block matrix itself and hands out the sub-matrices that select, in
// every block, a set of components (velocity and pressure, say) straight
// from the blocks, in one pass and without a point copy of the whole matrix.
// Any other sub-matrix is cut from a point copy made on first demand.
//
// The view follows the block matrix's values: after new values are assembled
// into it, `signaleNouvellesValeurs` tells the preconditioner to set up again,
// and the sub-matrices it asks for are refilled in place.
namespace vue_points {

// Creates the view of `blocs` (it holds a reference to it).
PetscErrorCode cree(Mat blocs, Mat* vue);

// The block matrix the view stands for (no new reference), or null when
// `vue` is not a view.
Mat blocsDe(Mat vue);

// Reports new values in the block matrix: a preconditioner set up on the view
// sets up again, with the same pattern.
PetscErrorCode signaleNouvellesValeurs(Mat vue);

// Hands out the pieces whose rows are the components `lignes` (a bit mask;
// 0 for none) as products through the block matrix, from the next first
// set-up on: for a preconditioner that never reads their entries (a Schur
// split whose Schur preconditioner is `diagonaleSchur` and whose
// factorisation never multiplies them), what their cut copies would cost in
// memory and set-up time is saved. A product is exact, but costs a product by
// the whole block matrix.
PetscErrorCode piecesParProduit(Mat vue, long long lignes);

// The diagonal of the "selfp" approximation of the Schur complement of the
// components `v` (a bit mask) onto the components `q` of every block,
// A_qq - A_qv diag(A_vv)^-1 A_vq, as a diagonal matrix numbered as the field
// split numbers the q pieces: what a point Jacobi preconditioner takes of
// that approximation, without forming its off-diagonal entries.
PetscErrorCode diagonaleSchur(Mat vue, long long v, long long q, Mat* diagonale);

} // namespace vue_points
