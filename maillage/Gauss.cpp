/*
 * Solves small dense linear systems by LU factorisation with row pivoting, on arrays it owns or is
 * lent. A constructor or an attach method sets the order, the pointers and the identity
 * permutation; factorise then overwrites the matrix with its factors, and substitue combines them
 * with the right-hand side to write the solution. The resout methods chain these steps. Since
 * matrix and factors share one array, the matrix must be refilled before it is factorised again.
 */
#include "maillage/Gauss.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

Gauss::Gauss(const double* matrice, int n)
{
  alloueProprietaire(n);
  std::copy(matrice, matrice + std::size_t(n) * n, matrice_);
}

Gauss::Gauss(int n) { alloueProprietaire(n); }

void Gauss::alloueProprietaire(int n)
{
  ordre_ = n;
  possedeTableaux_ = 1;
  stockageMatrice_.assign(std::size_t(n) * n, 0.0);
  stockageSecondMembre_.assign(n, 0.0);
  stockageSolution_.assign(n, 0.0);
  // The pointers are taken once the vectors have their final size, since a reallocation would
  // leave them dangling.
  matrice_ = stockageMatrice_.data();
  secondMembre_ = stockageSecondMembre_.data();
  solution_ = stockageSolution_.data();
  initialisePermutation(n);
}

// The table grows when a later attachment has a larger order, so a reused
// solver never reads or writes past it.
void Gauss::initialisePermutation(int n)
{
  if (static_cast<int>(permutation_.size()) < n) permutation_.resize(n);
  for (int i = 0; i < n; ++i) permutation_[i] = i;
}

void Gauss::associe(double* matrice, double* secondMembre, double* solution, int n)
{
  // A new attachment releases whatever the solver held before.
  possedeTableaux_ = 0;
  stockageMatrice_.clear();
  stockageSecondMembre_.clear();
  stockageSolution_.clear();
  ordre_ = n;
  matrice_ = matrice;
  secondMembre_ = secondMembre;
  solution_ = solution;
  secondsMembres_ = nullptr;
  solutions_ = nullptr;
  initialisePermutation(n);
}

void Gauss::associePlusieurs(double* matrice, double* secondsMembres, double* solutions, int n)
{
  possedeTableaux_ = 0;
  stockageMatrice_.clear();
  ordre_ = n;
  matrice_ = matrice;
  secondsMembres_ = secondsMembres;
  solutions_ = solutions;
  // Work vectors of order n, owned.
  stockageSecondMembre_.assign(n, 0.0);
  stockageSolution_.assign(n, 0.0);
  secondMembre_ = stockageSecondMembre_.data();
  solution_ = stockageSolution_.data();
  initialisePermutation(n);
}

namespace {

// Partial-pivoting LU in place, rows through the permutation; N is the
// order when known at compile time (0: take n). The small fixed orders
// (element blocks of 2 or 3) run for every element: unrolled loops there.
template <int N>
void factoriseOrdre(int n_, double* a, int* perm)
{
  const int n = N > 0 ? N : n_;
  for (int i = 0; i < n - 1; ++i) {
    int pivot = i;
    double meilleur = std::fabs(a[std::size_t(perm[i]) * n + i]);
    for (int j = i + 1; j < n; ++j) {
      const double v = std::fabs(a[std::size_t(perm[j]) * n + i]);
      if (v > meilleur) {  // ties keep the earlier row
        meilleur = v;
        pivot = j;
      }
    }
    // Only table entries swap. The multipliers already stored left of column i stay with their
    // physical row, so L follows the same permutation as U.
    std::swap(perm[i], perm[pivot]);
    const double* ligneI = a + std::size_t(perm[i]) * n;
    const double inverse = 1.0 / ligneI[i];
    for (int j = i + 1; j < n; ++j) {
      double* ligneJ = a + std::size_t(perm[j]) * n;
      const double m = inverse * ligneJ[i];
      // The multiplier takes the place of the entry that elimination turns to zero, so L needs no
      // storage of its own.
      ligneJ[i] = m;
      for (int k = i + 1; k < n; ++k) ligneJ[k] -= m * ligneI[k];
    }
  }
}

// Forward then backward substitution on the factors of factoriseOrdre.
template <int N>
void substitueOrdre(int n_, const double* a, const int* perm, const double* secondMembre, double* solution)
{
  const int n = N > 0 ? N : n_;
  for (int j = 0; j < n; ++j) {
    const double* ligne = a + std::size_t(perm[j]) * n;
    // The right-hand side is read by physical row, the solution written by logical row. With rows
    // (0, 2) and (4, 1) and right-hand side (2, 9), the table becomes {1, 0}: this pass gives (9,
    // 2), and the backward pass 2 / 2 = 1, then (9 - 1) / 4 = 2.
    double s = secondMembre[perm[j]];
    for (int k = 0; k < j; ++k) s -= ligne[k] * solution[k];
    solution[j] = s;
  }
  for (int i = n - 1; i >= 0; --i) {
    const double* ligne = a + std::size_t(perm[i]) * n;
    double s = solution[i];
    for (int k = i + 1; k < n; ++k) s -= ligne[k] * solution[k];
    solution[i] = s / ligne[i];
  }
}

}  // namespace

// The table is not reset here: the order left by an earlier factorisation is still a permutation,
// so pivoting can start from it.
void Gauss::factorise()
{
  if (ordre_ == 3)
    factoriseOrdre<3>(ordre_, matrice_, permutation_.data());
  else if (ordre_ == 2)
    factoriseOrdre<2>(ordre_, matrice_, permutation_.data());
  else
    factoriseOrdre<0>(ordre_, matrice_, permutation_.data());
}

void Gauss::substitue()
{
  if (ordre_ == 3)
    substitueOrdre<3>(ordre_, matrice_, permutation_.data(), secondMembre_, solution_);
  else if (ordre_ == 2)
    substitueOrdre<2>(ordre_, matrice_, permutation_.data(), secondMembre_, solution_);
  else
    substitueOrdre<0>(ordre_, matrice_, permutation_.data(), secondMembre_, solution_);
}

void Gauss::resout(int factoriseDabord)
{
  if (factoriseDabord != 0) factorise();
  substitue();
}

void Gauss::resoutCopie(double* x, const double* b, int dejaFactorise)
{
  const int n = ordre_;
  // After associe this overwrites the caller's right-hand side. b is read before x is written, so
  // both may be the same array.
  std::copy(b, b + n, secondMembre_);
  std::fill(solution_, solution_ + n, 0.0);
  if (dejaFactorise == 0) factorise();
  substitue();
  std::copy(solution_, solution_ + n, x);
}

// Needs associePlusieurs first, which sets the two blocks used here.
void Gauss::resoutPlusieurs(double* sortie, int nombre)
{
  const int n = ordre_;
  factorise();
  for (int k = 0; k < nombre; ++k) {
    std::copy(secondsMembres_ + std::size_t(k) * n, secondsMembres_ + std::size_t(k + 1) * n, secondMembre_);
    std::fill(solution_, solution_ + n, 0.0);
    substitue();
    std::copy(solution_, solution_ + n, solutions_ + std::size_t(k) * n);
    std::copy(solution_, solution_ + n, sortie + std::size_t(k) * n);
  }
}
