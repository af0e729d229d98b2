// The rotations' eigen-decomposition of small symmetric matrices against
// LAPACK's (the oracle): the same eigenvalues, unit eigenvectors with
// A v = lambda v, and the same spectral projections, on random matrices of
// order 1 to 3 and on the hard ones (repeated eigenvalues, diagonal, zero,
// wide spread); a value that is not a number is left to LAPACK.
#include "utilitaires/Lapack.h"
#include "utilitaires/ValeursPropresPetites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// sum_j f(lambda_j) v_j v_j^T with f(x) = x^2 + 1: one answer whatever the
// signs and the order of equal eigenvalues.
std::vector<double> fonctionSpectrale(int n, const double* vecteurs, const double* valeurs)
{
  std::vector<double> m(static_cast<std::size_t>(n * n), 0.0);
  for (int q = 0; q < n; ++q)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        m[i * n + j] += (valeurs[q] * valeurs[q] + 1) * vecteurs[q * n + i] * vecteurs[q * n + j];
  return m;
}

void compareAuxRotations(int n, const std::vector<double>& a, const std::string& nom)
{
  SCOPED_TRACE(nom);
  std::vector<double> rotations = a, lapack = a;
  double lr[3], ll[3];
  ASSERT_EQ(valeursPropresSymetriquesPetites(n, rotations.data(), lr), 0);
  ASSERT_EQ(valeursPropresSymetriques(n, lapack.data(), ll, true), 0);
  double echelle = 1.0;
  for (double x : a) echelle = std::max(echelle, std::fabs(x));
  for (int i = 0; i < n; ++i) EXPECT_NEAR(lr[i], ll[i], 1e-13 * echelle) << "eigenvalue " << i;
  for (int q = 0; q < n; ++q) {
    const double* v = rotations.data() + q * n;
    double norme = 0.0;
    for (int i = 0; i < n; ++i) norme += v[i] * v[i];
    EXPECT_NEAR(norme, 1.0, 1e-14) << "vector " << q;
    for (int i = 0; i < n; ++i) {
      double av = 0.0;
      for (int j = 0; j < n; ++j) av += a[i * n + j] * v[j];
      EXPECT_NEAR(av, lr[q] * v[i], 1e-13 * echelle) << "vector " << q << " row " << i;
    }
  }
  const std::vector<double> fr = fonctionSpectrale(n, rotations.data(), lr);
  const std::vector<double> fl = fonctionSpectrale(n, lapack.data(), ll);
  for (std::size_t k = 0; k < fr.size(); ++k) EXPECT_NEAR(fr[k], fl[k], 1e-12 * echelle * echelle) << "entry " << k;
}

} // namespace

TEST(ValeursPropresPetites, CommeLapack)
{
  std::mt19937 aleatoire(20261219);
  std::uniform_real_distribution<double> valeur(-5.0, 5.0);
  for (int n = 1; n <= 3; ++n)
    for (int essai = 0; essai < 200; ++essai) {
      std::vector<double> a(static_cast<std::size_t>(n * n));
      for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j) a[i * n + j] = a[j * n + i] = valeur(aleatoire);
      compareAuxRotations(n, a, "random order " + std::to_string(n) + " #" + std::to_string(essai));
    }
  const double c = std::cos(0.4), s = std::sin(0.4);
  // Q diag(l) Q^T about z, so that two eigenvalues may coincide.
  auto tourne = [&](double l0, double l1, double l2) {
    const double q[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
    const double l[3] = {l0, l1, l2};
    std::vector<double> a(9, 0.0);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) a[i * 3 + j] += q[i][k] * l[k] * q[j][k];
    return a;
  };
  compareAuxRotations(3, tourne(2, 2, 5), "double eigenvalue");
  compareAuxRotations(3, tourne(3, 3, 3), "triple eigenvalue");
  compareAuxRotations(3, tourne(1e-8, 1, 1e8), "wide spread");
  compareAuxRotations(3, {4, 0, 0, 0, -1, 0, 0, 0, 2}, "diagonal");
  compareAuxRotations(3, std::vector<double>(9, 0.0), "zero");
  compareAuxRotations(2, {1, 1e-300, 1e-300, 1}, "tiny off-diagonal");
}

TEST(ValeursPropresPetites, NombreInvalideOuOrdreHorsBornes)
{
  double a[9] = {1, NAN, 0, NAN, 1, 0, 0, 0, 1}, l[3] = {7, 7, 7};
  EXPECT_EQ(valeursPropresSymetriquesPetites(3, a, l), 1);
  EXPECT_EQ(l[0], 7.0);
  EXPECT_TRUE(std::isnan(a[1]));
  double b[16] = {};
  EXPECT_EQ(valeursPropresSymetriquesPetites(4, b, l), 1);
  EXPECT_EQ(valeursPropresSymetriquesPetites(0, b, l), 1);
}
