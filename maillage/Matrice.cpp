/*
 * Numeric kernels for small dense row-major matrices, plus the fatal exit for dimension errors.
 * The determinant reduces a copy to triangular form and leaves its input intact, while the
 * Cholesky factorisation overwrites its input. Neither can check the array length, so the caller
 * must supply n * n entries.
 */
#include "maillage/Matrice.h"

#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <utility>
#include <vector>

double calculeDeterminantMatrice(const double* matrice, int n)
{
  if (n <= 0) return 1.0;  // empty product; callers never ask
  if (n == 1) return matrice[0];
  // Element matrices are small: their copy stays on the stack.
  double pile[16];
  std::vector<double> tas;
  double* a = pile;
  if (n > 4) {
    tas.assign(matrice, matrice + std::size_t(n) * n);
    a = tas.data();
  } else {
    std::copy(matrice, matrice + std::size_t(n) * n, pile);
  }
  auto m = [&](int i, int j) -> double& { return a[std::size_t(i) * n + j]; };
  double resultat = 1.0;
  for (int i = 0; i < n - 1; ++i) {
    int pivot = i;
    for (int j = i + 1; j < n; ++j)
      if (std::fabs(m(j, i)) > std::fabs(m(pivot, i))) pivot = j;
    if (std::fabs(m(pivot, i)) <= 1e-15) return 0.0;
    // Entries left of column i are not read again, so the swap starts there. Each swap flips the
    // sign: rows (0 2), (3 4) become (3 4), (0 2) and give -(3 * 2) = -6.
    if (pivot != i) {
      for (int k = i; k < n; ++k) std::swap(m(i, k), m(pivot, k));
      resultat = -resultat;
    }
    for (int j = i + 1; j < n; ++j) {
      const double facteur = m(j, i) / m(i, i);
      for (int k = i; k < n; ++k) m(j, k) -= facteur * m(i, k);
    }
    resultat *= m(i, i);
  }
  return resultat * m(n - 1, n - 1);
}

bool factoriseCholesky(double* a, int n)
{
  auto m = [&](int i, int j) -> double& { return a[std::size_t(i) * n + j]; };
  for (int j = 0; j < n; ++j) {
    double pivot = m(j, j);
    for (int k = 0; k < j; ++k) pivot -= m(j, k) * m(j, k);
    // The negated test also refuses a NaN pivot.
    if (!(pivot > 0.0) || !std::isfinite(pivot)) return false;
    const double l = std::sqrt(pivot);
    m(j, j) = l;
    for (int i = j + 1; i < n; ++i) {
      double s = m(i, j);
      for (int k = 0; k < j; ++k) s -= m(i, k) * m(j, k);
      m(i, j) = s / l;
      // Later steps read only the lower triangle, so the upper entry can be cleared now.
      m(j, i) = 0.0;
    }
  }
  return true;
}

void arretErreurDimension(const char* texte)
{
  std::fputs(texte, stderr);
  std::fflush(stderr);
  ErreurFatale("%s", "");
}
