#include "utilitaires/ValeursPropresPetites.h"

#include <cmath>
#include <utility>

namespace {

// The order as a constant, so that every loop below unrolls.
template <int n>
int jacobiSymetrique(double* a, double* valeurs)
{
  double m[3][3], v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double carre = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      m[i][j] = a[i * n + j];
      carre += m[i][j] * m[i][j];
    }
  // Converged when the off-diagonal part is below 1e-15 of the whole (in
  // Frobenius norm): the eigenvalues are then exact to rounding.
  const double seuil = carre * 1e-30;
  bool converge = false;
  for (int balayage = 0; balayage < 50 && !converge; ++balayage) {
    double horsDiagonale = 0.0;
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) horsDiagonale += m[p][q] * m[p][q];
    if (horsDiagonale <= seuil) {
      converge = true;
      break;
    }
    if (!(horsDiagonale == horsDiagonale)) return 1;
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) {
        const double apq = m[p][q];
        if (apq == 0.0) continue;
        // The rotation that zeroes m[p][q], the smaller angle of the two.
        const double theta = (m[q][q] - m[p][p]) / (2.0 * apq);
        const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (int k = 0; k < n; ++k) {
          const double mkp = m[k][p], mkq = m[k][q];
          m[k][p] = c * mkp - s * mkq;
          m[k][q] = s * mkp + c * mkq;
        }
        for (int k = 0; k < n; ++k) {
          const double mpk = m[p][k], mqk = m[q][k];
          m[p][k] = c * mpk - s * mqk;
          m[q][k] = s * mpk + c * mqk;
        }
        for (int k = 0; k < n; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
  }
  if (!converge) return 1;
  // Increasing order; eigenvector i is column i of v.
  int ordre[3] = {0, 1, 2};
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (m[ordre[j]][ordre[j]] < m[ordre[i]][ordre[i]]) std::swap(ordre[i], ordre[j]);
  for (int i = 0; i < n; ++i) {
    valeurs[i] = m[ordre[i]][ordre[i]];
    for (int k = 0; k < n; ++k) a[i * n + k] = v[k][ordre[i]];
  }
  return 0;
}

} // namespace

int valeursPropresSymetriquesPetites(int n, double* a, double* valeurs)
{
  switch (n) {
  case 1: return jacobiSymetrique<1>(a, valeurs);
  case 2: return jacobiSymetrique<2>(a, valeurs);
  case 3: return jacobiSymetrique<3>(a, valeurs);
  default: return 1;
  }
}
