#pragma once

// The LAPACK routines the code calls, each behind one function that checks
// INFO: a negative INFO (an argument refused, a programming error) ends the
// job; a positive INFO (no convergence) is reported to the caller.

// Eigenvalues (ascending) of the symmetric n x n matrix `a` (column-major,
// upper triangle read, n * n values, overwritten); with `vecteurs` the
// eigenvectors replace `a`, column by column. Returns DSYEV's INFO (0 or
// positive: that many off-diagonal elements did not converge).
int valeursPropresSymetriques(int n, double* a, double* valeurs, bool vecteurs);

// The same with the caller's work array of `nbTravail` doubles (at least
// 3n - 1, and 1 at least): nothing is allocated, for callers that decompose
// one small matrix per entry of a field.
int valeursPropresSymetriques(int n, double* a, double* valeurs, bool vecteurs, double* travail, int nbTravail);
