/*
 * Checks the element-level condensation of Solveur2ChampsMixte against an independent dense
 * computation. tireBlocs draws random blocks, MixteEssai hands them to the base through its
 * calcul_ overrides, and condense eliminates the bubble from the same blocks to give the expected
 * a_loc and b_loc. A test fills blocs first, then calls set_parametres to start a new element,
 * then calcul_a_loc and calcul_b_loc in either order. The two share one prepared condensation,
 * which the call counts in appels make visible. The last tests cover block allocation, the base
 * builders and the static dense products.
 */
#include "solveurs/Solveur2ChampsMixte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

// The mixed velocity-pressure base: blocks placed into the element system,
// the bubble condensed inside the element, and the element factor. The
// oracle is the Schur complement of the full element system [u; p; b],
// computed directly.

namespace {

// The kind acts in three places that must agree: the flags and block requests in the MixteEssai
// constructor, the way tireBlocs builds Abb, and the way condense fills in the blocks that are not
// given.
enum class Genre {
  stokes,      // s1 = s2 = s3 = 1; A11, A12, A22, Abb, Ab2, B1, B2, Bb
  stokesAb1,   // the same with Ab1
  general,     // s1 = s2 = s3 = 0; A21, A1b, Ab1 and A2b given apart
};

const char* nomGenre(Genre g)
{
  return g == Genre::stokes ? "stokes" : g == Genre::stokesAb1 ? "stokes+Ab1" : "general";
}

// Row-major arrays, Axy having the rows of x and the columns of y, with 1 for velocity, 2 for
// pressure and b for the bubble. Velocity unknowns run node by node, so component k of node i is i
// * d + k. Blocks that a kind does not use are filled all the same, and condense has to ignore
// them.
struct Blocs {
  std::vector<double> A11, A12, A21, A22, B1, B2, A1b, Ab1, Abb, Ab2, A2b, Bb;
};

// Random blocks of one element. Under the symmetric kinds Abb is symmetric
// positive definite, the case the symmetric condensation is meant for.
Blocs tireBlocs(std::mt19937& aleas, int d, int p, Genre genre)
{
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const int nv = (d + 1) * d, np = (d + 1) * p;
  auto tire = [&](int n) {
    std::vector<double> v(n);
    for (double& x : v) x = u(aleas);
    return v;
  };
  // The braces evaluate left to right, so the draws come in a fixed order for a given seed. Abb
  // starts empty because it is built from m below.
  Blocs k{tire(nv * nv), tire(nv * np), tire(np * nv), tire(np * np), tire(nv), tire(np),
          tire(nv * d),  tire(d * nv),  {},            tire(d * np),  tire(np * d), tire(d)};
  const std::vector<double> m = tire(d * d);
  k.Abb.assign(d * d, 0.0);
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) {
      if (genre == Genre::general) {
        // Entries lie between -1 and 1, and d is added on the diagonal. For d = 3 the diagonal is
        // at least 2 while the two other entries of the row sum to at most 2 in magnitude, which
        // keeps Abb away from singular without making it symmetric.
        k.Abb[i * d + j] = m[i * d + j];
      } else {
        // m times its transpose is symmetric with no negative eigenvalue; the d added on the
        // diagonal lifts them all to at least d, so Abb is positive definite whatever was drawn.
        for (int l = 0; l < d; ++l) k.Abb[i * d + j] += m[i * d + l] * m[j * d + l];
      }
      if (i == j) k.Abb[i * d + j] += d;
    }
  return k;
}

// A solver whose element blocks come from the public member blocs instead of a mesh, which is why
// the tests can pass null pointers to set_parametres. It also exposes the protected arrays and
// counts the builder calls.
class MixteEssai : public Solveur2ChampsMixte {
public:
  // `fournitA21` false: A21, A1b and A2b keep the base builders.
  MixteEssai(int d, int p, Genre genre, double facteur_ = 1.0, bool allouer = true, bool fournitA21 = true)
      : facteur(facteur_), fournit(fournitA21)
  {
    // All three flags are 1 for the Stokes kinds, where A21, A1b and A2b are taken as transposes
    // of A12, Ab1 and Ab2, and 0 for the general kind, where they are requested below.
    const int symetries[3] = {genre == Genre::general ? 0 : 1, genre == Genre::general ? 0 : 1,
                              genre == Genre::general ? 0 : 1};
    initialise(d, p, 1, symetries);
    utiliseA11(1);
    utiliseA12(1);
    utiliseA22(1);
    utiliseAbb(1);
    utiliseAb2(1);
    utiliseB1(1);
    utiliseB2(1);
    utiliseBb(1);
    if (genre != Genre::stokes) utiliseAb1(1);
    if (genre == Genre::general) {
      A21.demande();
      A1b.demande();
      A2b.demande();
    }
    // Allocation comes after the requests because it gives storage to the blocks requested so far.
    // With allouer false the test can look at the requested state first.
    if (allouer) alloue_a_b_loc();
  }

  const std::string& donneNom() const override
  {
    static const std::string nom = "MixteEssai";
    return nom;
  }
  int set_parametres(Simplex* e, int n, SimplexChamp** v, TabCL* c) override
  {
    Solveur2ChampsMixte::set_parametres(e, n, v, c);
    initialise_a_b_loc();
    return 0;
  }
  void initialise_a_b_loc() override
  {
    Solveur2ChampsMixte::initialise_a_b_loc();
    // While this flag is set the prepared bubble is reused, so it must be down before the blocks
    // of another element are read.
    condensationPrete = 0;
  }

  void calcul_A11() override { copie("A11", A11, blocs.A11); }
  void calcul_A12() override { copie("A12", A12, blocs.A12); }
  // When fournit is false the call goes to the base and bypasses copie, so appels has no count for
  // it.
  void calcul_A21() override { fournit ? copie("A21", A21, blocs.A21) : Solveur2ChampsMixte::calcul_A21(); }
  void calcul_A22() override { copie("A22", A22, blocs.A22); }
  void calcul_A1b() override { fournit ? copie("A1b", A1b, blocs.A1b) : Solveur2ChampsMixte::calcul_A1b(); }
  void calcul_Ab1() override { copie("Ab1", Ab1, blocs.Ab1); }
  void calcul_Abb() override { copie("Abb", Abb, blocs.Abb); }
  void calcul_Ab2() override { copie("Ab2", Ab2, blocs.Ab2); }
  void calcul_A2b() override { fournit ? copie("A2b", A2b, blocs.A2b) : Solveur2ChampsMixte::calcul_A2b(); }
  void calcul_B1() override { copie("B1", B1, blocs.B1); }
  void calcul_B2() override { copie("B2", B2, blocs.B2); }
  void calcul_Bb() override { copie("Bb", Bb, blocs.Bb); }
  double facteur_a_b_loc() override { return facteur; }

  // Returns a copy, so the values stay valid once the solver moves on to another element.
  std::vector<double> a() const { return std::vector<double>(a_loc, a_loc + tailleA()); }
  std::vector<double> b() const { return std::vector<double>(b_loc, b_loc + tailleB()); }
  const BlocTravail& bloc(const std::string& nom) const
  {
    // The table holds the addresses of this object's members, so the returned reference lives as
    // long as the solver. An unknown name makes at() throw.
    const std::map<std::string, const BlocTravail*> blocs_ = {
        {"A11", &A11}, {"A12", &A12}, {"A21", &A21}, {"A22", &A22}, {"B1", &B1},   {"B2", &B2},
        {"A1b", &A1b}, {"Ab1", &Ab1}, {"Abb", &Abb}, {"Ab2", &Ab2}, {"A2b", &A2b}, {"Bb", &Bb},
        {"W1", &W1},   {"W2", &W2},   {"invAbb", &invAbb}, {"Q1", &Q1}, {"Q2", &Q2}};
    return *blocs_.at(nom);
  }

  Blocs blocs;
  double facteur;
  bool fournit;
  std::map<std::string, int> appels;

private:
  void copie(const char* nom, BlocTravail& cible, const std::vector<double>& source)
  {
    // Counted before the existence test, so a count of 0 means that the builder was not called at
    // all, not that its block was absent.
    ++appels[nom];
    if (!cible.existe()) return;
    // Stops the copy from running past the target. A failed ASSERT leaves copie alone; the test
    // that triggered it carries on.
    ASSERT_EQ(cible.taille(), source.size()) << nom;
    std::copy(source.begin(), source.end(), cible.donnees());
  }
};

// Solves the n x n system M X = R for the m columns of R in place (partial
// pivoting); M is destroyed.
void resout(std::vector<double> M, int n, std::vector<double>& R, int m)
{
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int i = c + 1; i < n; ++i)
      if (std::fabs(M[i * n + c]) > std::fabs(M[pivot * n + c])) pivot = i;
    for (int j = 0; j < n; ++j) std::swap(M[c * n + j], M[pivot * n + j]);
    for (int j = 0; j < m; ++j) std::swap(R[c * m + j], R[pivot * m + j]);
    // Column c is cleared above the pivot as well as below it, so M ends up diagonal and the final
    // division replaces a back substitution.
    for (int i = 0; i < n; ++i) {
      if (i == c) continue;
      const double f = M[i * n + c] / M[c * n + c];
      for (int j = 0; j < n; ++j) M[i * n + j] -= f * M[c * n + j];
      for (int j = 0; j < m; ++j) R[i * m + j] -= f * R[c * m + j];
    }
  }
  for (int c = 0; c < n; ++c)
    for (int j = 0; j < m; ++j) R[c * m + j] /= M[c * n + c];
}

// Blocks of (d + p) x (d + p) values, one per pair of nodes. For d = 2, p = 1, a has 9 * 9 = 81
// entries and b has 9.
struct Systeme {
  std::vector<double> a, b;
};

// The condensed element system, laid out like a_loc and b_loc, times f.
Systeme condense(const Blocs& k, int d, int p, Genre genre, double f)
{
  const int nv = (d + 1) * d, np = (d + 1) * p, nc = nv + np, bs = d + p, nn = d + 1;
  const bool symetrique = genre != Genre::general;
  // The general kind has Ab1 too. For plain stokes the drawn Ab1 is replaced by zeros, so the
  // bubble does not touch the velocity rows.
  const bool avecAb1 = genre != Genre::stokes;
  // Full blocks of [u; p] rows and columns: Kcc, Kcb (nc x d), Kbc (d x nc).
  std::vector<double> kcc(nc * nc), kcb(nc * d), kbc(d * nc), bc(nc);
  for (int i = 0; i < nv; ++i) {
    for (int j = 0; j < nv; ++j) kcc[i * nc + j] = k.A11[i * nv + j];
    for (int j = 0; j < np; ++j) {
      kcc[i * nc + nv + j] = k.A12[i * np + j];
      kcc[(nv + j) * nc + i] = symetrique ? k.A12[i * np + j] : k.A21[j * nv + i];
    }
    bc[i] = k.B1[i];
  }
  for (int i = 0; i < np; ++i) {
    for (int j = 0; j < np; ++j) kcc[(nv + i) * nc + nv + j] = k.A22[i * np + j];
    bc[nv + i] = k.B2[i];
  }
  for (int l = 0; l < d; ++l) {
    for (int j = 0; j < nv; ++j) {
      kbc[l * nc + j] = avecAb1 ? k.Ab1[l * nv + j] : 0.0;
      // The transpose is taken from kbc and not from k.Ab1, so the zeros of plain stokes carry
      // over to the column side.
      kcb[j * d + l] = symetrique ? kbc[l * nc + j] : k.A1b[j * d + l];
    }
    for (int j = 0; j < np; ++j) {
      kbc[l * nc + nv + j] = k.Ab2[l * np + j];
      kcb[(nv + j) * d + l] = symetrique ? k.Ab2[l * np + j] : k.A2b[j * d + l];
    }
  }
  // X = Kbb^-1 [Kbc | Bb]
  std::vector<double> x(d * (nc + 1));
  for (int l = 0; l < d; ++l) {
    for (int j = 0; j < nc; ++j) x[l * (nc + 1) + j] = kbc[l * nc + j];
    // The load is the last column of the right-hand side, so one elimination serves both the
    // matrix and the load.
    x[l * (nc + 1) + nc] = k.Bb[l];
  }
  resout(k.Abb, d, x, nc + 1);
  // Place of unknown u of the [u; p] numbering: (node, row in the node block).
  auto place = [&](int u) {
    // For d = 2, p = 1, nv is 6: unknown 5 is component 1 of node 2, giving (2, 1), and unknown 7
    // is the pressure of node 1, giving (1, 2).
    return u < nv ? std::make_pair(u / d, u % d) : std::make_pair((u - nv) / p, d + (u - nv) % p);
  };
  Systeme s{std::vector<double>(nn * nn * bs * bs), std::vector<double>(nn * bs)};
  for (int i = 0; i < nc; ++i) {
    const auto [ni, ri] = place(i);
    double bi = bc[i];
    for (int l = 0; l < d; ++l) bi -= kcb[i * d + l] * x[l * (nc + 1) + nc];
    s.b[ni * bs + ri] = f * bi;
    for (int j = 0; j < nc; ++j) {
      const auto [nj, rj] = place(j);
      double v = kcc[i * nc + j];
      for (int l = 0; l < d; ++l) v -= kcb[i * d + l] * x[l * (nc + 1) + j];
      // Rows inside a node block are contiguous. With d = 2, p = 1, velocity unknown 5 against
      // pressure unknown 6 is (2, 1) against (0, 2), so the index is ((2 * 3 + 0) * 3 + 1) * 3 + 2
      // = 59.
      s.a[((ni * nn + nj) * bs + ri) * bs + rj] = f * v;
    }
  }
  return s;
}

void compare(const std::vector<double>& obtenu, const std::vector<double>& attendu, const std::string& cas)
{
  ASSERT_EQ(obtenu.size(), attendu.size()) << cas;
  // The tolerance is absolute near zero and relative for large values: 1e-12 for an expected 0,
  // about 1e-10 for 100.
  for (std::size_t k = 0; k < obtenu.size(); ++k)
    ASSERT_NEAR(obtenu[k], attendu[k], 1e-12 * (1.0 + std::fabs(attendu[k]))) << cas << ", entry " << k;
}

TEST(Solveur2ChampsMixte, CondensedSystemMatchesTheSchurComplement)
{
  std::mt19937 aleas(20261217);
  for (int d : {2, 3})
    for (Genre genre : {Genre::stokes, Genre::stokesAb1, Genre::general})
      for (double f : {1.0, 2.0}) {
        const std::string cas =
            "d = " + std::to_string(d) + ", " + nomGenre(genre) + ", factor " + std::to_string(f);
        MixteEssai s(d, 1, genre, f);
        EXPECT_EQ(s.nbInconnuesLocales(), d + 1) << cas;
        EXPECT_EQ(s.donneNbNoeudsLignes(), d + 1) << cas;
        // Two elements: the second must not reuse the first one's bubble.
        for (int element = 0; element < 2; ++element) {
          s.blocs = tireBlocs(aleas, d, 1, genre);
          s.set_parametres(nullptr, 0, nullptr, nullptr);
          s.calcul_a_loc();
          s.calcul_b_loc();
          const Systeme attendu = condense(s.blocs, d, 1, genre, f);
          compare(s.a(), attendu.a, cas + ", a_loc of element " + std::to_string(element));
          compare(s.b(), attendu.b, cas + ", b_loc of element " + std::to_string(element));
        }
        // Two elements, each with a matrix and a load, give 2 and not 4: the second of the two
        // calls reuses the bubble prepared by the first.
        EXPECT_EQ(s.appels["Abb"], 2) << cas;
        EXPECT_EQ(s.appels["Ab1"], genre == Genre::stokes ? 0 : 2) << cas;
        EXPECT_EQ(s.appels["A21"], genre == Genre::general ? 2 : 0) << cas;
      }
}

// The Stokes element system: the velocity block and the velocity-pressure
// blocks are the given ones, only the pressure block and the pressure load
// carry the bubble.
TEST(Solveur2ChampsMixte, StokesKeepsTheVelocityRowsAsGiven)
{
  std::mt19937 aleas(7);
  const int d = 2, bs = 3, nn = 3;
  MixteEssai s(d, 1, Genre::stokes);
  s.blocs = tireBlocs(aleas, d, 1, Genre::stokes);
  s.set_parametres(nullptr, 0, nullptr, nullptr);
  s.calcul_a_loc();
  s.calcul_b_loc();
  const std::vector<double> a = s.a(), b = s.b();
  for (int i = 0; i < nn; ++i)
    for (int j = 0; j < nn; ++j)
      for (int k = 0; k < d; ++k) {
        // The comparison is exact because these entries are passed through with factor 1 and no
        // bubble term. The literals 6 and 3 are nv and np.
        for (int l = 0; l < d; ++l)
          EXPECT_EQ(a[((i * nn + j) * bs + k) * bs + l], s.blocs.A11[(i * d + k) * 6 + j * d + l]);
        EXPECT_EQ(a[((i * nn + j) * bs + k) * bs + d], s.blocs.A12[(i * d + k) * 3 + j]);
        // The pressure row holds the transpose. For i = 1, j = 2, k = 0, both a[47] and a[69] must
        // equal A12[8].
        EXPECT_EQ(a[((j * nn + i) * bs + d) * bs + k], s.blocs.A12[(i * d + k) * 3 + j]);
      }
  for (int i = 0; i < nn; ++i)
    for (int k = 0; k < d; ++k) EXPECT_EQ(b[i * bs + k], s.blocs.B1[i * d + k]);
}

TEST(Solveur2ChampsMixte, RightHandSideFirstPreparesTheBubbleOnce)
{
  std::mt19937 aleas(3);
  MixteEssai s(3, 1, Genre::stokesAb1);
  s.blocs = tireBlocs(aleas, 3, 1, Genre::stokesAb1);
  s.set_parametres(nullptr, 0, nullptr, nullptr);
  EXPECT_FALSE(s.estCondensationPrete());
  // The load needs the condensed bubble as well, so this call has to build Abb, Ab1, Ab2 and Bb by
  // itself; the matrix call that follows must not build them again.
  s.calcul_b_loc();
  EXPECT_TRUE(s.estCondensationPrete());
  EXPECT_EQ(s.appels["Abb"], 1);
  s.calcul_a_loc();
  EXPECT_EQ(s.appels["Abb"], 1);
  EXPECT_EQ(s.appels["Ab1"], 1);
  EXPECT_EQ(s.appels["Ab2"], 1);
  EXPECT_EQ(s.appels["Bb"], 1);
  const Systeme attendu = condense(s.blocs, 3, 1, Genre::stokesAb1, 1.0);
  compare(s.a(), attendu.a, "b then a, a_loc");
  compare(s.b(), attendu.b, "b then a, b_loc");

  // The next element clears the flag, so the bubble is prepared again.
  s.set_parametres(nullptr, 0, nullptr, nullptr);
  EXPECT_FALSE(s.estCondensationPrete());
  s.calcul_b_loc();
  EXPECT_EQ(s.appels["Abb"], 2);
}

TEST(Solveur2ChampsMixte, RequestedArraysAreAllocatedOnceAndQFollowsItsBlocks)
{
  MixteEssai s(2, 1, Genre::stokes, 1.0, false);
  // invAbb, W1 and W2 are listed although the constructor does not name them: they come along with
  // the other requests. Q1 and Q2 wait for the allocation, Q2 following Ab2 and Q1 following Ab1.
  const std::vector<std::string> demandes = {"A11", "A12", "A22", "B1", "B2", "Ab2", "Abb", "invAbb", "Bb", "W1", "W2"};
  for (const std::string& nom : demandes) EXPECT_EQ(s.bloc(nom).etat(), EtatBloc::demande) << nom;
  for (const char* nom : {"A21", "A1b", "Ab1", "A2b", "Q1", "Q2"})
    EXPECT_EQ(s.bloc(nom).etat(), EtatBloc::absent) << nom;

  s.alloue_a_b_loc();
  // d = 2, p = 1: NV = 6, NP = 3.
  const std::map<std::string, std::size_t> tailles = {{"A11", 36}, {"A12", 18}, {"A22", 9}, {"B1", 6},
                                                      {"B2", 3},   {"Ab2", 6},  {"Abb", 4}, {"invAbb", 4},
                                                      {"Bb", 2},   {"W1", 6},   {"W2", 3},  {"Q2", 6}};
  for (const auto& [nom, taille] : tailles) {
    EXPECT_EQ(s.bloc(nom).etat(), EtatBloc::alloue) << nom;
    EXPECT_EQ(s.bloc(nom).taille(), taille) << nom;
  }
  for (const char* nom : {"A21", "A1b", "Ab1", "A2b", "Q1"}) EXPECT_EQ(s.bloc(nom).etat(), EtatBloc::absent) << nom;

  // A second allocation leaves the allocated blocks where they are.
  const double* a11 = s.bloc("A11").donnees();
  // Asking again for an allocated block must not put it back to the requested state, or the next
  // allocation could move it.
  s.utiliseA11(1);
  EXPECT_EQ(s.bloc("A11").etat(), EtatBloc::alloue);
  s.alloue_a_b_loc();
  EXPECT_EQ(s.bloc("A11").donnees(), a11);

  // Ab1 requested afterwards: the next allocation adds it and Q1.
  s.utiliseAb1(1);
  s.alloue_a_b_loc();
  EXPECT_EQ(s.bloc("Ab1").taille(), 12u);
  EXPECT_EQ(s.bloc("Q1").taille(), 12u);
}

TEST(Solveur2ChampsMixte, BaseBuildersSayTheyAreMissingAndLeaveTheirArrays)
{
  std::mt19937 aleas(11);
  MixteEssai s(2, 1, Genre::general, 1.0, true, false);
  s.blocs = tireBlocs(aleas, 2, 1, Genre::general);
  s.set_parametres(nullptr, 0, nullptr, nullptr);
  ::testing::internal::CaptureStdout();
  s.calcul_a_loc();
  const std::string sortie = ::testing::internal::GetCapturedStdout();
  // Compared character for character, including the space before the line break.
  const std::string ligne = "Pas implemente dans Solveur2ChampsMixte !! \n";
  EXPECT_EQ(sortie, ligne + ligne + ligne);  // A21, A1b, A2b
  // A21, A1b and A2b stay at zero: the system is the one of zero blocks.
  Blocs zero = s.blocs;
  // With A1b and A2b at zero the correction Kcb Kbb^-1 Kbc vanishes, so the expected matrix is
  // A11, A12 and A22 as given, with zeros for A21.
  std::fill(zero.A1b.begin(), zero.A1b.end(), 0.0);
  std::fill(zero.A2b.begin(), zero.A2b.end(), 0.0);
  std::fill(zero.A21.begin(), zero.A21.end(), 0.0);
  compare(s.a(), condense(zero, 2, 1, Genre::general, 1.0).a, "base builders");
}

TEST(Solveur2ChampsMixte, DenseProducts)
{
  // A is 2 x 3; B is read with a stride of 4 columns.
  const std::vector<double> A = {1, 2, 3, 4, 5, 6};
  const std::vector<double> B = {1, 0, 2, -1, 0, 1, 1, 3, 2, 1, 0, 1};  // 3 x 4
  const std::vector<double> Bt = {1, 0, 2, -1, 0, 1, 1, 3};             // 2 x 4
  // The next double after 1. The expected products differ from the unscaled ones in their last
  // bits, so the exact comparison fails if x is taken for 1 within a tolerance.
  const double presqueUn = std::nextafter(1.0, 2.0);
  // a and b are the rows and columns of A, c the row stride of B. With alt set, the first nAlt
  // columns are computed and C is packed to that width: "2 of 4 columns" gives {7, 5, 16, 11}, the
  // start of each row of the full product. With transpose, B has a rows and C has b.
  struct Cas {
    const char* nom;
    double x;
    int a, b, nAlt, c;
    const std::vector<double>* B;
    int transpose, alt;
    std::vector<double> attendu;
  };
  const std::vector<Cas> cas = {
      {"A B", 1.0, 2, 3, 0, 4, &B, 0, 0, {7, 5, 4, 8, 16, 11, 13, 17}},
      {"-A B", -1.0, 2, 3, 0, 4, &B, 0, 0, {-7, -5, -4, -8, -16, -11, -13, -17}},
      {"A^T B", 1.0, 2, 3, 0, 4, &Bt, 1, 0, {1, 4, 6, 11, 2, 5, 9, 13, 3, 6, 12, 15}},
      {"A B, 2 of 4 columns", 1.0, 2, 3, 2, 4, &B, 0, 1, {7, 5, 16, 11}},
      {"2 A^T B, 3 of 4 columns", 2.0, 2, 3, 3, 4, &Bt, 1, 1, {2, 8, 12, 4, 10, 18, 6, 12, 24}},
      {"x just above 1 scales", presqueUn, 2, 3, 0, 4, &B, 0, 0,
       {7 * presqueUn, 5 * presqueUn, 4 * presqueUn, 8 * presqueUn, 16 * presqueUn, 11 * presqueUn,
        13 * presqueUn, 17 * presqueUn}},
  };
  for (const Cas& c : cas) {
    std::vector<double> C(c.attendu.size(), 99.0);  // cleared by the product
    Solveur2ChampsMixte::produitAB(c.x, c.a, c.b, c.nAlt, c.c, A.data(), c.B->data(), C.data(), c.transpose, c.alt);
    EXPECT_EQ(C, c.attendu) << c.nom;
  }

  struct CasAx {
    const char* nom;
    double x;
    std::vector<double> attendu;
  };
  const std::vector<double> v = {1, -1, 2};
  for (const CasAx& c : std::vector<CasAx>{{"A v", 1.0, {5, 11}},
                                           {"-A v", -1.0, {-5, -11}},
                                           {"x just above 1", presqueUn, {5 * presqueUn, 11 * presqueUn}}}) {
    // The 99s show that produitAx overwrites its output: adding to it would give 104 in place of
    // 5.
    std::vector<double> out = {99, 99};
    Solveur2ChampsMixte::produitAx(c.x, 2, 3, A.data(), v.data(), out.data());
    EXPECT_EQ(out, c.attendu) << c.nom;
  }
}

}  // namespace
