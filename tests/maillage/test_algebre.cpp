/*
 * Checks the dense linear algebra on systems small enough to solve by hand: elimination with row
 * pivoting, determinants, inverses, products, rotations and a Cholesky factor. Small helpers turn
 * flat lists into matrices and vectors and read a matrix back as a flat list, row after row, so
 * that whole results compare with one equality. A matrix carries a stored determinant that starts
 * at 1.0, and several expectations depend on whether it was computed, assigned or inverted
 * beforehand. Messages are checked by capturing a stream around the call, and exits by running the
 * call in a child process.
 */
#include "maillage/Gauss.h"
#include "maillage/Matrice.h"
#include "maillage/Vecteur.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Entries are filled by flat index, row by row: for order 2, valeurs[2] is the first entry of the
// second row. The list may hold at most n * n values, because the loop follows the list and not
// the order.
Matrice<double> matrice(std::uint32_t n, std::vector<double> valeurs)
{
  Matrice<double> m(n);
  for (std::size_t k = 0; k < valeurs.size(); ++k) *m.element(k) = valeurs[k];
  return m;
}

// The size comes from the list, so a wrong-sized operand is made simply by giving more or fewer
// values.
Vecteur<double> vecteur(std::vector<double> valeurs)
{
  Vecteur<double> v(static_cast<std::uint32_t>(valeurs.size()));
  for (std::size_t k = 0; k < valeurs.size(); ++k) *v.element(static_cast<std::uint32_t>(k)) = valeurs[k];
  return v;
}

// Relies on the n * n entries lying contiguously from element(0). The result is a copy, so it
// stays valid when the matrix changes later.
std::vector<double> entrees(const Matrice<double>& m)
{
  return std::vector<double>(m.element(0), m.element(0) + m.ordre() * m.ordre());
}

// The factorisation keeps physical rows in place: the caller's array shows
// which row was the pivot (multiplier stored in the non-pivot row).
TEST(Gauss, PivotChoiceShowsInTheFactorisedRows)
{
  struct Cas {
    const char* nom;
    std::vector<double> a;
    std::vector<double> b;
    // Expected content of the caller's matrix after the solve: a pivot row keeps its reduced
    // entries, and an eliminated row holds its multiplier where the zero would be. For {2, 1, 4,
    // 3} the multiplier is 2 / 4 = 0.5 and the remaining entry is 1 - 0.5 * 3 = -0.5.
    std::vector<double> factorisee;
    std::vector<double> solution;
  };
  // In the 3x3 case the third row (2, 1, 0) is the first pivot and leaves (0.5, 1) in the second
  // row with multiplier 0.5. The first row, with 2 against 0.5, is the next pivot; its multiplier
  // is 0.5 / 2 = 0.25 and the last entry becomes 1 - 0.25 * 1 = 0.75.
  const Cas cas[] = {
      // |4| > |2|: the second row is the first pivot.
      {"larger second row", {2, 1, 4, 3}, {3, 7}, {0.5, -0.5, 4, 3}, {1, 1}},
      // Equal magnitudes: the earlier row stays the pivot.
      {"tie keeps first row", {1, 2, 1, 3}, {3, 4}, {1, 2, 1, 1}, {1, 1}},
      {"negative larger", {1, 1, -3, 1}, {2, -2}, {-1.0 / 3, 4.0 / 3, -3, 1}, {1, 1}},
      {"3x3 with row change",
       {0, 2, 1, 1, 1, 1, 2, 1, 0},
       {3, 3, 3},
       {0, 2, 1, 0.5, 0.25, 0.75, 2, 1, 0},
       {1, 1, 1}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const int n = static_cast<int>(c.b.size());
    // The solver writes into the attached matrix, so it gets copies and the table stays constant.
    // Starting x at -1 makes a component that was never written fail against the expected 1.
    std::vector<double> a = c.a, b = c.b, x(n, -1.0);
    Gauss gauss;
    // The arrays are attached by address and must outlive the solve; x and the factorisation are
    // then read straight from them.
    gauss.associe(a.data(), b.data(), x.data(), n);
    gauss.resout(1);
    for (int i = 0; i < n * n; ++i) EXPECT_NEAR(a[i], c.factorisee[i], 1e-15) << "entry " << i;
    for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], c.solution[i], 1e-14) << "component " << i;
  }
}

TEST(Gauss, OwnedCopyAndRepeatedSolves)
{
  const double a[4] = {2, 1, 4, 3};
  // Built from a const array, the solver works on its own copy, which is why the last checks of a
  // still find 2 and 4.
  Gauss gauss(a, 2);
  double x[2];
  const double b1[2] = {3, 7};
  // With flag 0 the matrix is factorised first, so this call has to come before the one with flag
  // 1.
  gauss.resoutCopie(x, b1, 0);
  EXPECT_DOUBLE_EQ(x[0], 1.0);
  EXPECT_DOUBLE_EQ(x[1], 1.0);
  // Flag set: the factorisation is reused as it is.
  const double b2[2] = {1, 2};
  // 2x + y = 1 and 4x + 3y = 2 give x = 0.5 and y = 0, a result that differs from the first solve
  // in both components.
  gauss.resoutCopie(x, b2, 1);
  EXPECT_DOUBLE_EQ(x[0], 0.5);
  EXPECT_DOUBLE_EQ(x[1], 0.0);
  // The given matrix is never touched.
  EXPECT_EQ(a[0], 2.0);
  EXPECT_EQ(a[2], 4.0);

  // The order-only constructor leaves the matrix to the caller.
  Gauss vide(2);
  // The storage handed out must be filled before the first solve, which factorises what it finds
  // there.
  std::copy(a, a + 4, vide.donneMatrice());
  vide.resoutCopie(x, b1, 0);
  EXPECT_DOUBLE_EQ(x[0], 1.0);
  EXPECT_DOUBLE_EQ(x[1], 1.0);
}

TEST(Gauss, SeveralRightHandSidesWithOneFactorisation)
{
  std::vector<double> a = {4, 1, 0, 1, 3, 1, 0, 1, 2};
  // Columns of the identity: the solutions are the columns of the inverse.
  std::vector<double> seconds = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<double> solutions(9, 0.0), sortie(9, 0.0);
  Gauss gauss;
  // The right-hand sides lie one after another in a single array, three values apiece, and so do
  // the solutions. This matrix and its inverse are symmetric, so the expected list reads the same
  // by rows and by columns.
  gauss.associePlusieurs(a.data(), seconds.data(), solutions.data(), 3);
  gauss.resoutPlusieurs(sortie.data(), 3);
  const double det = 4 * (3 * 2 - 1) - 1 * (1 * 2 - 0);  // 18
  const std::vector<double> inverse = {5 / det, -2 / det, 1 / det, -2 / det, 8 / det, -4 / det,
                                       1 / det, -4 / det, 11 / det};
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(solutions[i], inverse[i], 1e-15) << i;
    // The solutions come out twice, in the attached array and in the argument of resoutPlusieurs,
    // and must agree to the last bit.
    EXPECT_EQ(sortie[i], solutions[i]) << i;
  }
  // The right-hand sides are input and keep their values, unlike the matrix, which is declared
  // non-const for the factorisation.
  EXPECT_EQ(seconds, (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

// A solver first attached at order 2, then at order 4: the permutation table
// must follow (the sanitizers catch an overrun).
TEST(Gauss, ReattachedToALargerMatrix)
{
  // One object serves both systems on purpose: a fresh solver for the second would not exercise
  // the change of order.
  Gauss gauss;
  std::vector<double> a2 = {2, 1, 4, 3}, b2 = {3, 7}, x2(2);
  gauss.associe(a2.data(), b2.data(), x2.data(), 2);
  gauss.resout(1);
  EXPECT_NEAR(x2[0], 1.0, 1e-15);

  // Row k of a 4x4 system with a large entry below the diagonal, so the
  // pivot search moves rows beyond the old table size.
  std::vector<double> a4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 8, 1};
  std::vector<double> x4(4), b4 = {1, 2, 3, 4};
  // At the third column the fourth row offers 8 against 1 and becomes the pivot, which gives x3 =
  // 3. The last unknown follows from 8 * 3 + x4 = 4, so x4 = -20.
  gauss.associe(a4.data(), b4.data(), x4.data(), 4);
  gauss.resout(1);
  EXPECT_NEAR(x4[0], 1.0, 1e-14);
  EXPECT_NEAR(x4[1], 2.0, 1e-14);
  EXPECT_NEAR(x4[2], 3.0, 1e-14);
  EXPECT_NEAR(x4[3], 4.0 - 24.0, 1e-13);
}

TEST(Matrice, DeterminantThresholdsAndSwaps)
{
  struct Cas {
    const char* nom;
    std::uint32_t n;
    std::vector<double> a;
    double attendu;
  };
  // The 3x3 case expands to 2 * (3 * 2 - 2 * 1) + 1 * (1 * 1 - 3 * 1) = 8 - 2 = 6. In the swap
  // case one exchange of rows turns the matrix into the identity, so the sign alone makes the
  // result -1.
  const Cas cas[] = {
      {"order 1 has no threshold", 1, {5e-16}, 5e-16},
      {"first column at most 1e-15", 2, {1e-15, 1, -1e-15, 1}, 0.0},
      {"first column just above", 2, {2e-15, 1, 0, 1}, 2e-15},
      {"one swap", 2, {0, 1, 1, 0}, -1.0},
      {"zero first column", 3, {0, 1, 2, 0, 3, 4, 0, 5, 6}, 0.0},
      {"last pivot not tested", 2, {1, 0, 0, 1e-20}, 1e-20},
      {"3x3", 3, {2, 0, 1, 1, 3, 2, 1, 1, 2}, 6.0},
      {"4x4 diagonal times 2", 4, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2}, 16.0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Matrice<double> m = matrice(c.n, c.a);
    // Reading the determinant does not compute it: a new matrix answers 1.0 whatever its entries
    // are.
    EXPECT_EQ(m.getDeterminant(), 1.0);
    m.calculeDeterminant();
    // The tolerance is absolute, 1e-14, up to an expected magnitude of 1 and relative above it;
    // for 16 it is 1.6e-13.
    EXPECT_NEAR(m.getDeterminant(), c.attendu, 1e-14 * std::max(1.0, std::fabs(c.attendu)));
    // The free function works on the bare array and must return exactly the value the member
    // stored, hence the equality without tolerance.
    EXPECT_EQ(calculeDeterminantMatrice(c.a.data(), static_cast<int>(c.n)), m.getDeterminant());
    // The entries are left alone.
    EXPECT_EQ(entrees(m), c.a);
  }
}

TEST(Matrice, StoredDeterminantIsACache)
{
  Matrice<double> a = matrice(2, {2, 0, 0, 4});
  EXPECT_EQ(a.getDeterminant(), 1.0);
  a.calculeDeterminant();
  EXPECT_EQ(a.getDeterminant(), 8.0);

  Matrice<double> copie(a);
  EXPECT_EQ(copie.getDeterminant(), 1.0);  // copy construction starts afresh
  // Assignment goes into an empty matrix, so it has to take over the order as well as the entries
  // and the determinant.
  Matrice<double> affectee;
  affectee = a;
  EXPECT_EQ(affectee.getDeterminant(), 8.0);  // assignment copies it
  EXPECT_EQ(entrees(affectee), entrees(a));

  // The inverse replaces the matrix in place, and the stored 8 becomes its reciprocal 1 / 8 =
  // 0.125. The copies made above keep the original entries.
  MatriceInverse(a);
  EXPECT_EQ(entrees(a), (std::vector<double>{0.5, 0, 0, 0.25}));
  EXPECT_EQ(a.getDeterminant(), 0.125);

  // Products and transposes start with 1.0; PMMD leaves its result's alone.
  EXPECT_EQ((affectee * affectee).getDeterminant(), 1.0);
  EXPECT_EQ(affectee.Transposee().getDeterminant(), 1.0);
  Matrice<double> c(2);
  // Computing the determinant of the new matrix stores 0, a value distinct from the initial 1.0,
  // so a product that reset it would show.
  c.calculeDeterminant();
  EXPECT_EQ(c.getDeterminant(), 0.0);
  // The destination is the second argument. Its entries become 2 * 2 = 4 and 4 * 4 = 16, while the
  // stored determinant remains 0 although the new entries have determinant 64; it must be
  // recomputed before it is used.
  PMMD(affectee, c, affectee);
  EXPECT_EQ(c.getDeterminant(), 0.0);
  EXPECT_EQ(entrees(c), (std::vector<double>{4, 0, 0, 16}));
}

TEST(Matrice, InverseOfAGeneralMatrix)
{
  Matrice<double> a = matrice(3, {4, 1, 0, 1, 3, 1, 0, 1, 2});
  // Keeps the original, since the inversion overwrites a and the product needs both.
  const Matrice<double> origine(a);
  MatriceInverse(a);
  const Matrice<double> produit = origine * a;
  const Matrice<double> identite = Matrice<double>::Identite(3);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(*produit.element(k), *identite.element(k), 1e-15) << k;
  EXPECT_EQ(a.getDeterminant(), 1.0);  // reciprocal of the never-computed 1.0
}

TEST(Matrice, SingularityIsTestedOnlyOnTheStoredDeterminant)
{
  // The second row is twice the first, so the elimination ends on a zero pivot.
  const Matrice<double> singuliere = matrice(2, {1, 2, 2, 4});
  Vecteur<double> b = vecteur({1, 1}), x = vecteur({7, 7});

  // Never computed: the elimination runs and gives non-finite values, silently.
  testing::internal::CaptureStdout();
  // The stored determinant is still 1.0 here, so nothing marks the matrix as singular before the
  // elimination.
  MatriceSysteme(singuliere, x, b);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // True as soon as one component is infinite or NaN; which one it is does not matter.
  EXPECT_FALSE(std::isfinite(x[0]) && std::isfinite(x[1]));

  // Computed: refused with the message, x unchanged.
  Matrice<double> testee(singuliere);
  testee.calculeDeterminant();
  // The previous solve left non-finite values in x. NaN is unequal to itself, so the check for an
  // unchanged x needs known values.
  x = vecteur({7, 7});
  testing::internal::CaptureStdout();
  MatriceSysteme(testee, x, b);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "PROBLEME dans MatriceSysteme...\n");
  EXPECT_EQ(x, vecteur({7, 7}));

  // Right-hand side of the wrong size: refused too.
  const Vecteur<double> b3 = vecteur({1, 1, 1});
  testing::internal::CaptureStdout();
  // This matrix still has the stored determinant 1.0, so the refusal can come only from the three
  // components of b3 against order 2.
  MatriceSysteme(singuliere, x, b3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "PROBLEME dans MatriceSysteme...\n");
  EXPECT_EQ(x, vecteur({7, 7}));

  testing::internal::CaptureStdout();
  // The determinant computed earlier is 0, so the inversion stops before it writes and the entries
  // stay as they were.
  MatriceInverse(testee);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "PROBLEME dans MatriceInverse : le determinant est nul \n");
  EXPECT_EQ(entrees(testee), (std::vector<double>{1, 2, 2, 4}));

  // A regular system.
  const Matrice<double> a = matrice(2, {2, 1, 4, 3});
  Vecteur<double> y(2);
  MatriceSysteme(a, y, vecteur({3, 7}));
  EXPECT_NEAR(y[0], 1.0, 1e-15);
  EXPECT_NEAR(y[1], 1.0, 1e-15);
}

TEST(Vecteur, OperationsAndSizeMessages)
{
  const Vecteur<double> u = vecteur({1, 2}), w = vecteur({1, 2, 3});
  // The operation is stored as a function and not as a result, so that it runs while stderr is
  // being captured.
  struct Cas {
    const char* nom;
    std::function<Vecteur<double>()> operation;
    std::string message;
    // Size expected afterwards. On a mismatch + and - and the cross product return an empty
    // vector, while += and -= leave the left operand with its 2 components.
    std::uint32_t taille;
  };
  const Cas cas[] = {
      {"+", [&] { return u + w; },
       "Vecteur<T> & Vecteur<T>::operator+ ( const Vecteur<T> & v ) const, erreur de dimension\n", 0},
      {"-", [&] { return u - w; },
       "Vecteur<T> & Vecteur<T>::operator- ( const Vecteur<T> & v ) const, erreur de dimension\n", 0},
      {"cross", [&] { return u.ProduitVectoriel(u); },
       "Vecteur<T> Vecteur<T>::ProduitVectoriel ( const Vecteur<T> & v ) const, erreur de dimension\n", 0},
      {"+=", [&] { Vecteur<double> r(u); r += w; return r; },
       "Vecteur<T> & operator+= ( const Vecteur<T> & v ), erreur de dimension\n", 2},
      {"-=", [&] { Vecteur<double> r(u); r -= w; return r; },
       "Vecteur<T> & operator-= ( const Vecteur<T> & v ), erreur de dimension\n", 2},
      {"+ same size", [&] { return u + u; }, "", 2},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    testing::internal::CaptureStderr();
    const Vecteur<double> r = c.operation();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_EQ(r.taille(), c.taille);
  }
  // The scalar product returns a number and not a vector, so it cannot join the table; on a size
  // mismatch it gives 0.
  testing::internal::CaptureStderr();
  EXPECT_EQ(u * w, 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "T Vecteur<T>::operator* ( const Vecteur<T> & v ) const, erreur de dimension\n");

  EXPECT_EQ(u + u, vecteur({2, 4}));
  EXPECT_EQ(w - w, vecteur({0, 0, 0}));
  EXPECT_EQ(2.0 * u, vecteur({2, 4}));
  EXPECT_EQ(w * w, 14.0);
  EXPECT_DOUBLE_EQ(vecteur({3, 4}).norme(), 5.0);
  EXPECT_EQ(vecteur({1, 0, 0}).ProduitVectoriel(vecteur({0, 1, 0})), vecteur({0, 0, 1}));
  // Worked out: (3 * 7 - 4 * 6, 4 * 5 - 2 * 7, 2 * 6 - 3 * 5) = (-3, 6, -3).
  EXPECT_EQ(vecteur({2, 3, 4}).ProduitVectoriel(vecteur({5, 6, 7})), vecteur({-3, 6, -3}));
  // Equality follows floating-point rules, so a vector holding NaN differs even from one built the
  // same way.
  EXPECT_NE(vecteur({NAN}), vecteur({NAN}));
  EXPECT_NE(u, w);

  Vecteur<double> r(u);
  // Resizing discards the old contents: the 1 and 2 do not survive and the three components are
  // zero.
  r.redimensionne(3);
  EXPECT_EQ(r, vecteur({0, 0, 0}));
  // Self-assignment must not release the storage before copying from it.
  r = r;
  EXPECT_EQ(r.taille(), 3u);
  r.libere();
  EXPECT_EQ(r.taille(), 0u);
}

TEST(Algebre, Printing)
{
  // Empty objects print a bare word without a line end, while filled ones end each component or
  // row with a newline.
  std::ostringstream flot;
  flot << Vecteur<double>() << "|" << Matrice<double>();
  EXPECT_EQ(flot.str(), "vecteur_vide|matrice_vide");
  std::ostringstream plein;
  plein << vecteur({1.5, -2}) << matrice(2, {1, 2, 3, 4});
  EXPECT_EQ(plein.str(), "( 1.5 )\n( -2 )\n( 1 2 )\n( 3 4 )\n");
}

TEST(Algebre, ProductsOfMatricesAndVectors)
{
  const Matrice<double> a = matrice(2, {1, 2, 3, 4});
  const Matrice<double> b = matrice(2, {0, 1, 1, 0});
  EXPECT_EQ(entrees(a * b), (std::vector<double>{2, 1, 4, 3}));
  EXPECT_EQ(a * vecteur({1, 1}), vecteur({3, 7}));
  EXPECT_EQ(entrees(a.Transposee()), (std::vector<double>{1, 3, 2, 4}));
  // Results go through a temporary, so the destination may be an operand.
  Vecteur<double> x = vecteur({1, 1});
  // Written directly into x, the first component would become 3 and the second 3 * 3 + 4 * 1 = 13
  // instead of 7.
  PMV(a, x, x);
  EXPECT_EQ(x, vecteur({3, 7}));
  Matrice<double> c(a);
  // Here too the left operand is the destination: without the temporary, the second entry would
  // use the new 2 and give 2 instead of 1.
  PMMD(c, c, b);
  EXPECT_EQ(entrees(c), (std::vector<double>{2, 1, 4, 3}));
}

// Size mismatches in the products end the job with status 1.
TEST(AlgebreDeathTest, ProductSizeMismatchEndsWithStatusOne)
{
  // The threadsafe style runs the test binary again for the child process. EXPECT_EXIT matches its
  // pattern against stderr, so the blocks whose message goes to stdout first redirect that
  // descriptor.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Matrice<double> a = matrice(2, {1, 2, 3, 4});
  const Matrice<double> b3(3);
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        Vecteur<double> y(2);
        PMV(a, y, vecteur({1, 2, 3}));
      },
      testing::ExitedWithCode(1), "PROBLEME dans PMV : incompatibilite de dimension\\.\\.\\.");
  // The operand fits this time and the destination is too long, so the product checks both sizes.
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        Vecteur<double> y(3);
        PMV(a, y, vecteur({1, 2}));
      },
      testing::ExitedWithCode(1), "PROBLEME dans PMV");
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        Matrice<double> c(2);
        PMMD(a, c, b3);
      },
      testing::ExitedWithCode(1), "PROBLEME dans PMMD : incompatibilite de dimension\\.\\.\\.");
  // These messages already go to stderr, so no redirection is needed.
  EXPECT_EXIT(PassCart2Sph(vecteur({1, 2})), testing::ExitedWithCode(1), "PassCart2Sph, erreur de dimension");
  EXPECT_EXIT(PassSph2Cart(vecteur({1})), testing::ExitedWithCode(1), "PassSph2Cart, erreur de dimension");
  EXPECT_EXIT(Matrice<double>::Rotation_R3(vecteur({1, 2}), 1.0), testing::ExitedWithCode(1),
              "Matrice<T>::Rotation_R3, erreur de dimension");
}

TEST(Algebre, SphericalBasis)
{
  struct Cas {
    const char* nom;
    std::vector<double> v;
    // The expected rows are the unit vector along v, then the directions of increasing polar angle
    // and of increasing azimuth. On the z axis the azimuth is undefined, and the expected rows are
    // those of a quarter turn: (0, 1, 0) and (-1, 0, 0).
    std::vector<double> lignes;
  };
  const double r2 = std::sqrt(0.5);
  const Cas cas[] = {
      {"along z", {0, 0, 2}, {0, 0, 1, 0, 1, 0, -1, 0, 0}},
      {"along -x", {-1, 0, 0}, {-1, 0, 0, 0, 0, -1, 0, -1, 0}},
      {"along -y", {0, -3, 0}, {0, -1, 0, 0, 0, -1, 1, 0, 0}},
      {"x + y", {1, 1, 0}, {r2, r2, 0, 0, 0, -1, -r2, r2, 0}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const Matrice<double> p = PassCart2Sph(vecteur(c.v));
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(*p.element(k), c.lignes[k], 1e-15) << k;
    const Matrice<double> q = PassSph2Cart(vecteur(c.v));
    // The reverse change of basis is the transpose, compared exactly because the same numbers are
    // expected in swapped places.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_EQ(*q.element(3 * i + j), *p.element(3 * j + i));
  }
  testing::internal::CaptureStderr();
  // A null vector has no direction: it gives a message and a zero matrix and the program goes on,
  // whereas a wrong size ends it.
  const Matrice<double> nulle = PassCart2Sph(vecteur({0, 0, 0}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "PassCart2Sph, erreur le vecteur est nul\n");
  EXPECT_EQ(entrees(nulle), std::vector<double>(9, 0.0));
}

TEST(Algebre, RotationAboutAnAxis)
{
  struct Cas {
    const char* nom;
    std::vector<double> axe;
    double angle;
    std::vector<double> v;
    std::vector<double> attendu;
  };
  // Turns follow the right-hand rule. With axis 2z the effective angle is 2 * pi / 4, a quarter
  // turn, and a third of a turn about the diagonal sends x to y.
  const Cas cas[] = {
      {"z, quarter turn", {0, 0, 1}, M_PI / 2, {1, 0, 0}, {0, 1, 0}},
      {"x, quarter turn", {1, 0, 0}, M_PI / 2, {0, 1, 0}, {0, 0, 1}},
      {"y, half turn", {0, 1, 0}, M_PI, {1, 0, 0}, {-1, 0, 0}},
      // The angle is scaled by the axis length.
      {"2z, eighth turn", {0, 0, 2}, M_PI / 4, {1, 0, 0}, {0, 1, 0}},
      {"diagonal, third turn", {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}, 2 * M_PI / 3, {1, 0, 0},
       {0, 1, 0}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const Matrice<double> r = Matrice<double>::Rotation_R3(vecteur(c.axe), c.angle);
    const Vecteur<double> image = r * vecteur(c.v);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(image[k], c.attendu[k], 1e-15) << k;
    // A rotation keeps lengths: R^T R = I.
    const Matrice<double> rtr = r.Transposee() * r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(*rtr.element(3 * i + j), i == j ? 1.0 : 0.0, 1e-15);
  }
}

// The factor of an SPD matrix (only its lower triangle read) gives it back as
// L L^T with zeros above the diagonal; a matrix with a zero, negative or NaN
// pivot is refused.
TEST(Matrice, FacteurDeCholesky)
{
  struct Cas {
    const char* nom;
    int n;
    std::vector<double> a;
    bool accepte;
  };
  const double nan = std::nan("");
  // The 99s sit above the diagonal, where a factorisation that read them would go wrong. In the
  // semi-definite case the second pivot is 1 - 1 * 1 = 0, which is already refused.
  const Cas cas[] = {
      {"order 1", 1, {4}, true},
      {"3x3, upper triangle ignored", 3, {4, 99, 99, 2, 5, 99, 1, 3, 6}, true},
      {"semi-definite", 2, {1, 1, 1, 1}, false},
      {"indefinite", 2, {1, 0, 0, -1}, false},
      {"NaN pivot", 2, {nan, 0, 0, 1}, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // The factor replaces the matrix in place, so the table's copy is kept for the comparison.
    std::vector<double> l = c.a;
    ASSERT_EQ(factoriseCholesky(l.data(), c.n), c.accepte);
    // After a refusal the contents of l are not examined; nothing here promises what they are.
    if (!c.accepte) continue;
    for (int i = 0; i < c.n; ++i)
      for (int j = 0; j < c.n; ++j) {
        if (j > i) {
          EXPECT_EQ(l[i * c.n + j], 0.0);
        }
        double s = 0.0;
        for (int k = 0; k < c.n; ++k) s += l[i * c.n + k] * l[j * c.n + k];
        // Mirrors the lower triangle, so the ignored entries above the diagonal never serve as
        // expected values.
        const double symetrique = i >= j ? c.a[i * c.n + j] : c.a[j * c.n + i];
        EXPECT_NEAR(s, symetrique, 1e-14) << i << " " << j;
      }
  }
}

}  // namespace
