#pragma once

// Direct solver for a small dense system: LU factorisation with partial
// pivoting, in place, through a row-permutation table (physical rows never
// move: logical row r is physical row permutation[r]). After factorise the
// matrix array holds L (unit diagonal, below) and U (diagonal and above) of the
// permuted matrix. A zero pivot is not tested.
//
// The arrays are either owned (constructors with an order) or the caller's
// (associe, associePlusieurs); the several-right-hand-side blocks are never
// owned. The permutation table is always owned.

#include <vector>

class Gauss {
public:
  Gauss() = default;
  // Owns copies: the n x n entries are copied from `matrice`.
  Gauss(const double* matrice, int n);
  // Owns its arrays; the matrix is left for the caller to fill (donneMatrice).
  explicit Gauss(int n);
  virtual ~Gauss() = default;

  Gauss(const Gauss&) = delete;
  Gauss& operator=(const Gauss&) = delete;

  // Works on the caller's three arrays of order n.
  void associe(double* matrice, double* secondMembre, double* solution, int n);
  // Works on the caller's matrix and on count x n blocks of right-hand sides
  // and solutions, with two work vectors of its own.
  void associePlusieurs(double* matrice, double* secondsMembres, double* solutions, int n);

  void factorise();
  // Forward then backward substitution: reads the right-hand side, writes the
  // solution.
  void substitue();
  // Factorises when the flag is set (1), then substitutes.
  void resout(int factoriseDabord);
  // Copies b in, factorises unless the flag is set, substitutes and copies the
  // solution into x. Note the flag's sense is opposite to resout's.
  void resoutCopie(double* x, const double* b, int dejaFactorise);
  // Factorises once, then solves each of the `nombre` right-hand-side blocks;
  // each solution goes into its block of the attached solutions and of `sortie`.
  void resoutPlusieurs(double* sortie, int nombre);

  int donneOrdre() const { return ordre_; }
  double* donneMatrice() { return matrice_; }
  double* donneSecondMembre() { return secondMembre_; }
  double* donneSolution() { return solution_; }

private:
  void alloueProprietaire(int n);
  void initialisePermutation(int n);

  int ordre_ = 0;
  int possedeTableaux_ = 0;  // 1 when matrix, right-hand side and solution are the owned ones
  double* matrice_ = nullptr;
  double* secondMembre_ = nullptr;
  double* secondsMembres_ = nullptr;  // never owned
  double* solution_ = nullptr;
  double* solutions_ = nullptr;  // never owned
  std::vector<int> permutation_;

  // Owned storage behind the pointers above, when they are owned.
  std::vector<double> stockageMatrice_;
  std::vector<double> stockageSecondMembre_;
  std::vector<double> stockageSolution_;
};
