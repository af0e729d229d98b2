// The index tables of symmetric tensors against dense algebra: for random
// full tensors A, C and a random symmetric a, L(A) and R(C) applied to the
// stored components of a give the upper triangle of A.a and a.C.
#include "solveurs/IndicesTenseursSymetriques.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

namespace I = IndicesTenseursSymetriques;

// One generator with a fixed seed serves every draw, so each run sees the same tensors. The values
// depend on the order of calls: an extra draw shifts all later ones.
struct Aleatoire {
  std::mt19937 generateur{12345};
  std::uniform_real_distribution<double> loi{-2.0, 2.0};
  std::vector<double> tenseur(int d)
  {
    std::vector<double> T(static_cast<std::size_t>(d * d));
    for (double& v : T) v = loi(generateur);
    return T;
  }
  std::vector<double> symetrique(int d)
  {
    std::vector<double> T = tenseur(d);
    // Copies the upper triangle onto the lower one, so the draws below the diagonal are discarded.
    // For d = 2, entry 2 (1, 0) takes the value of entry 1 (0, 1).
    for (int p = 0; p < d; ++p)
      for (int q = 0; q < p; ++q) T[static_cast<std::size_t>(p * d + q)] = T[static_cast<std::size_t>(q * d + p)];
    return T;
  }
};

// Reference product on full d x d tensors stored row by row. It uses none of the index tables, so
// an error in them cannot cancel out in the comparison.
std::vector<double> produit(int d, const std::vector<double>& X, const std::vector<double>& Y)
{
  std::vector<double> Z(static_cast<std::size_t>(d * d), 0.0);
  for (int p = 0; p < d; ++p)
    for (int q = 0; q < d; ++q)
      for (int k = 0; k < d; ++k)
        Z[static_cast<std::size_t>(p * d + q)] += X[static_cast<std::size_t>(p * d + k)] * Y[static_cast<std::size_t>(k * d + q)];
  return Z;
}

// Upper triangle in storage order, row by row.
std::vector<double> triangleSuperieur(int d, const std::vector<double>& T)
{
  std::vector<double> s;
  for (int p = 0; p < d; ++p)
    for (int q = p; q < d; ++q) s.push_back(T[static_cast<std::size_t>(p * d + q)]);
  return s;
}

// Product of a b x b matrix, stored row by row, with a vector of b stored components.
std::vector<double> applique(int b, const std::vector<double>& M, const std::vector<double>& a)
{
  std::vector<double> r(static_cast<std::size_t>(b), 0.0);
  for (int i = 0; i < b; ++i)
    for (int j = 0; j < b; ++j) r[static_cast<std::size_t>(i)] += M[static_cast<std::size_t>(i * b + j)] * a[static_cast<std::size_t>(j)];
  return r;
}

TEST(IndicesTenseursSymetriques, ProduitsGaucheEtDroiteCommeEnAlgebreDense)
{
  Aleatoire hasard;
  for (int d : {2, 3}) {
    const int b = I::nbComposantes(d);
    ASSERT_TRUE(I::estDisponible(d));
    for (int essai = 0; essai < 20; ++essai) {
      const std::vector<double> A = hasard.tenseur(d), C = hasard.tenseur(d), a = hasard.symetrique(d);
      const std::vector<double> as = triangleSuperieur(d, a);
      // Drawn after the three tensors from the same generator; it scales both operators.
      const double f = hasard.loi(hasard.generateur);
      // Accumulated on a start value: the operators add, never overwrite.
      std::vector<double> L(static_cast<std::size_t>(b * b), 1.0), R = L;
      I::ajouteOperateurGauche(d, f, A.data(), L.data());
      I::ajouteOperateurDroit(d, f, C.data(), R.data());
      const std::vector<double> un(static_cast<std::size_t>(b * b), 1.0);
      // The start value 1 in every entry adds the sum of the stored components to each row.
      // Subtracting this base leaves the operator's own contribution.
      const std::vector<double> base = applique(b, un, as);
      const std::vector<double> gauche = applique(b, L, as), droite = applique(b, R, as);
      // A.a is generally not symmetric even though a is, so only its upper triangle is compared.
      const std::vector<double> Aa = triangleSuperieur(d, produit(d, A, a));
      const std::vector<double> aC = triangleSuperieur(d, produit(d, a, C));
      for (int r = 0; r < b; ++r) {
        const auto k = static_cast<std::size_t>(r);
        EXPECT_NEAR(gauche[k] - base[k], f * Aa[k], 1e-12) << "d=" << d << " essai " << essai << " A.a, composante " << r;
        EXPECT_NEAR(droite[k] - base[k], f * aC[k], 1e-12) << "d=" << d << " essai " << essai << " a.C, composante " << r;
      }
    }
  }
}

TEST(IndicesTenseursSymetriques, IndiceCompletVersComposanteSymetrique)
{
  for (int d : {2, 3}) {
    const int* t3 = I::t3(d);
    // A fatal check, since the loops below dereference the table.
    ASSERT_NE(t3, nullptr);
    // Storage order walks the upper triangle row by row; (q, p) shares (p, q)'s slot.
    int composante = 0;
    for (int p = 0; p < d; ++p)
      for (int q = p; q < d; ++q, ++composante) {
        // For d = 3, (1, 2) and (2, 1) are entries 5 and 7 of the table, and both must hold 4.
        EXPECT_EQ(t3[p * d + q], composante) << "d=" << d << " (" << p << "," << q << ")";
        EXPECT_EQ(t3[q * d + p], composante) << "d=" << d << " (" << q << "," << p << ")";
      }
    // The walk ends at 3 for d = 2 and 6 for d = 3.
    EXPECT_EQ(composante, I::nbComposantes(d));
  }
}

TEST(IndicesTenseursSymetriques, AucuneTableHorsDeuxEtTroisDimensions)
{
  for (int d : {0, 1, 4}) {
    EXPECT_FALSE(I::estDisponible(d)) << d;
    EXPECT_EQ(I::t1(d), nullptr) << d;
    EXPECT_EQ(I::t2(d), nullptr) << d;
    EXPECT_EQ(I::t3(d), nullptr) << d;
    double M = 7.0;
    // Sixteen entries hold a full tensor even for d = 4.
    const double A[16] = {1.0};
    I::ajouteOperateurGauche(d, 1.0, A, &M);
    EXPECT_EQ(M, 7.0) << d;
  }
}

}  // namespace
