#pragma once

// Eigen-decomposition of a small symmetric matrix (order 1 to 3) by cyclic
// Jacobi rotations, for loops that decompose one matrix per element or per
// entry: a few hundred operations, nothing allocated, where LAPACK's DSYEV
// costs several times that on a 3 x 3. Same layout as valeursPropresSymetriques:
// `a` holds the n x n matrix (n * n values, overwritten; symmetric, so its
// row and column orders agree), the eigenvalues come in increasing order and
// eigenvector i (unit) occupies values i n .. i n + n - 1 of `a`.
//
// Returns 0, or 1 when the rotations do not bring the off-diagonal part
// down within the sweep limit (a matrix holding a value that is not a
// number), in which case `a` and `valeurs` hold no decomposition: the caller
// then takes valeursPropresSymetriques, which reports the failure as LAPACK
// sees it. An order outside 1 to 3 returns 1 with nothing done.
int valeursPropresSymetriquesPetites(int n, double* a, double* valeurs);
