/*
 * Checks valeursPropresSymetriques on a 3 by 3 matrix built from a chosen spectrum, then on a 2 by
 * 2 one with the vector flag off, and on order 0.
 */
#include "utilitaires/Lapack.h"

#include <gtest/gtest.h>

#include <cmath>

// A symmetric matrix with known spectrum: Q diag(1, 2, 4) Q^T, Q a rotation.
TEST(Lapack, ValeursPropresCroissantesEtVecteursUnitaires)
{
  const double c = std::cos(0.3), s = std::sin(0.3);
  const double q[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
  // Given out of order, so the ascending 1, 2, 4 expected below must come from sorting.
  const double lambda[3] = {4, 1, 2};
  double a[9] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) a[i + 3 * j] += q[i][k] * lambda[k] * q[j][k];

  // The call overwrites a with the eigenvectors, column by column, so checking A v = lambda v
  // needs this copy.
  double original[9];
  for (int i = 0; i < 9; ++i) original[i] = a[i];
  double valeurs[3];
  ASSERT_EQ(valeursPropresSymetriques(3, a, valeurs, true), 0);
  EXPECT_NEAR(valeurs[0], 1.0, 1e-12);
  EXPECT_NEAR(valeurs[1], 2.0, 1e-12);
  EXPECT_NEAR(valeurs[2], 4.0, 1e-12);
  for (int col = 0; col < 3; ++col) {
    const double* v = a + 3 * col;
    EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0, 1e-12);
    for (int i = 0; i < 3; ++i) {  // A v = lambda v
      double av = 0;
      for (int j = 0; j < 3; ++j) av += original[i + 3 * j] * v[j];
      EXPECT_NEAR(av, valeurs[col] * v[i], 1e-12);
    }
  }
}

TEST(Lapack, ValeursSeulesLaissentLaMatriceSansVecteurs)
{
  // The eigenvalues are 2 - 1 = 1 and 2 + 1 = 3.
  double a[4] = {2, 1, 1, 2};
  double valeurs[2];
  ASSERT_EQ(valeursPropresSymetriques(2, a, valeurs, false), 0);
  EXPECT_NEAR(valeurs[0], 1.0, 1e-14);
  EXPECT_NEAR(valeurs[1], 3.0, 1e-14);
  EXPECT_EQ(valeursPropresSymetriques(0, a, valeurs, false), 0);
}
