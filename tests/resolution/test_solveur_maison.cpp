// The in-house system's solve on one process: the packed block inverse, the
// preconditioners, the incomplete factorisation, the Krylov solvers and their
// strategy, the matrix queries and the dump file.
#include "SystemeMaisonEssai.h"

#include "commun/DossierTemporaire.h"
#include "resolution/ALRenumeroteMaison.h"
#include "resolution/SLNuvRenumeroteMaison.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace NuvSystemeLineaire;
using essai::maillage;
using essai::systemeSur;

namespace {

// The constructor does its work during static initialisation, before the first test body runs. The
// assemblers are thus registered by the time `systemeSur` builds a system, and verbose output is
// off for the whole run. Tests that check printed text therefore see what is printed with
// `modeVerbeux` false.
struct Silence {
  Silence()
  {
    modeVerbeux = false;
    enregistreAssembleursMaison();
  }
};
const Silence silence;

using Paquet = std::array<double, 10>;

// The full symmetric block of a packed one.
std::array<std::array<double, 4>, 4> deplie(const Paquet& p)
{
  // The two tables define the packed order used throughout these tests: the four diagonal entries,
  // then (0,1), (1,2), (2,3), then (0,2), (1,3), and last (0,3). Position 5, for example, fills
  // both (1,2) and (2,1). `blocPreconditionneur` must pack in the same order, or the comparisons
  // would mix up entries.
  static const int ligne[10] = {0, 1, 2, 3, 0, 1, 2, 0, 1, 0};
  static const int colonne[10] = {0, 1, 2, 3, 1, 2, 3, 2, 3, 3};
  std::array<std::array<double, 4>, 4> P{};
  for (int k = 0; k < 10; ++k) P[ligne[k]][colonne[k]] = P[colonne[k]][ligne[k]] = p[k];
  return P;
}

// Largest |P Q - I| of two packed blocks.
double ecartIdentite(const Paquet& p, const Paquet& q)
{
  // Both blocks are unfolded to full 4x4 form first, so the product is an ordinary matrix product.
  // The result is an absolute error, which suits the test blocks because their entries are of the
  // order of one.
  const auto P = deplie(p), Q = deplie(q);
  double e = 0.0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += P[i][k] * Q[k][j];
      e = std::max(e, std::fabs(s - (i == j ? 1.0 : 0.0)));
    }
  return e;
}

// Dense solve by Gaussian elimination with partial pivoting.
std::vector<double> resoutDense(std::vector<double> A, std::vector<double> b)
{
  // A is N x N by rows, with N taken from b. Both arguments are copies, so the elimination works
  // in place while the callers keep their matrix and right-hand side. The matrix must be regular:
  // the pivot is divided by without a test for zero.
  const std::size_t N = b.size();
  for (std::size_t p = 0; p < N; ++p) {
    // The largest remaining entry of column p becomes the pivot, which keeps the factors f at
    // magnitude 1 or less and makes the result accurate enough to serve as a reference.
    std::size_t piv = p;
    for (std::size_t r = p + 1; r < N; ++r)
      if (std::fabs(A[r * N + p]) > std::fabs(A[piv * N + p])) piv = r;
    for (std::size_t k = 0; k < N; ++k) std::swap(A[p * N + k], A[piv * N + k]);
    std::swap(b[p], b[piv]);
    for (std::size_t r = p + 1; r < N; ++r) {
      const double f = A[r * N + p] / A[p * N + p];
      for (std::size_t k = p; k < N; ++k) A[r * N + k] -= f * A[p * N + k];
      b[r] -= f * b[p];
    }
  }
  std::vector<double> x(N);
  // The index is unsigned: testing p before the decrement visits N-1 down to 0 and then stops,
  // where a `p >= 0` condition would never be false.
  for (std::size_t p = N; p-- > 0;) {
    double s = b[p];
    for (std::size_t k = p + 1; k < N; ++k) s -= A[p * N + k] * x[k];
    x[p] = s / A[p * N + p];
  }
  return x;
}

// Diagonal block of local node k (from 1).
double* blocDiagonal(SLNuvRenumeroteMaison& s, int k)
{
  // `donneNewnum()` maps a node counted from 1 to its row, also counted from 1, hence the -1.
  // `donnePosDiag()` gives the position of that row's diagonal block, and each block holds 16
  // values by rows. The pointer leads into the live matrix, so writing through it changes the
  // system.
  return s.donneHess().data() + 16 * static_cast<std::ptrdiff_t>(s.donnePosDiag()[s.donneNewnum()[k] - 1]);
}

// One tetrahedron: every node pair coupled, the full lower block triangle;
// A and b dense in node order.
struct Tetraedre {
  // The declaration order matters: members are built from top to bottom, and the system is made
  // from *M, so the mesh must come first. It is also destroyed after the system.
  std::unique_ptr<Maillage> M = maillage(4, {1, 2, 3, 4});
  std::unique_ptr<SLNuvRenumeroteMaison> s = systemeSur(*M);
  std::vector<double> A, b;
  Tetraedre() { essai::assemble(*s, *M, A, b); }
};

// The operator M of the current code, read column by column at node k:
// M e_j for the four unit vectors of that node.
Paquet blocPreconditionneur(SLNuvRenumeroteMaison& s, int k)
{
  // Vectors given to the preconditioner are in the new numbering, four unknowns per row, so node k
  // occupies positions 4r to 4r+3.
  const std::size_t N = 4 * static_cast<std::size_t>(s.donneNumNoeuds());
  const int r = s.donneNewnum()[k] - 1;
  double P[4][4];
  // Each pass fills column j: a 1 at one unknown of the node, and the node's four results are read
  // back. What M gives at other nodes is ignored.
  for (int j = 0; j < 4; ++j) {
    std::vector<double> e(N, 0.0), z(N, 0.0);
    e[4 * r + j] = 1.0;
    s.appliquePreconditionneur(e.data(), z.data());
    for (int i = 0; i < 4; ++i) P[i][j] = z[4 * r + i];
  }
  // Packs the upper triangle in the order `deplie` expects. The lower triangle is dropped, so a
  // lack of symmetry in M would not show here.
  return {P[0][0], P[1][1], P[2][2], P[3][3], P[0][1], P[1][2], P[2][3], P[0][2], P[1][3], P[0][3]};
}

} // namespace

// --- Packed inverse and preconditioners ----------------------------------------------

TEST(SLNuvRenumeroteMaisonSolveur, PackedInverse)
{
  // `singulier` selects which of two contracts is checked: return 0 with an accurate inverse, or
  // return 1 with the output left as it was.
  struct Cas {
    const char* nom;
    Paquet p;
    bool singulier;
  };
  const Cas cas[] = {
    {"2 I", {2, 2, 2, 2, 0, 0, 0, 0, 0, 0}, false},
    {"symetrique defini positif", {4, 5, 6, 7, 1, -0.5, 0.25, 0.3, -0.2, 0.1}, false},
    {"indefini", {1, 2, 3, -4, 0.5, 0.1, 1, 0.2, 1, 1}, false},
    {"deux lignes egales", {1, 1, 2, 3, 1, 0, 0, 0, 0, 0}, true},
    {"nul", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Paquet inverse;
    // The marker value shows whether a refused inversion wrote anything: for a singular block all
    // ten values must still be -7.
    inverse.fill(-7.0);
    const int resultat = SLNuvRenumeroteMaison::inverseBlocSymetrique(c.p.data(), inverse.data());
    EXPECT_EQ(resultat, c.singulier ? 1 : 0);
    if (c.singulier) {
      for (double v : inverse) EXPECT_EQ(v, -7.0);
    } else {
      EXPECT_LT(ecartIdentite(c.p, inverse), 1e-14);
    }
  }
  Paquet demi;
  SLNuvRenumeroteMaison::inverseBlocSymetrique(cas[0].p.data(), demi.data());
  EXPECT_EQ(demi, (Paquet{0.5, 0.5, 0.5, 0.5, 0, 0, 0, 0, 0, 0}));
  // Expanding along the first row gives 2 * (3*4 - 0*1) - 0 + 1 * (1*1 - 3*0) = 24 + 1 = 25.
  const double m[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4};
  EXPECT_DOUBLE_EQ(SLNuvRenumeroteMaison::determinant3(m), 25.0);
}

TEST(SLNuvRenumeroteMaisonSolveur, NodeBlockPreconditioners)
{
  struct Cas {
    const char* nom;
    int code;
    Paquet bloc;   // node 1's diagonal block, packed
    Paquet attendu; // M at node 1; empty: the inverse of the block
    const char* banniere;
  };
  // Serves as a marker compared by value, so a case whose expected M really were all zeros could
  // not be written in this table.
  const Paquet vide{};
  // Code 0 ignores the couplings: 2, 4, 5, 10 give 0.5, 0.25, 0.2, 0.1. Code 2 treats the leading
  // 3x3 part and the fourth unknown apart, and the fourth takes a positive value: -2 gives 0.5.
  // Code 4 inverts the whole block when it can. With the fourth row coupled by three ones to the
  // identity, the pivot left is 3 - (1+1+1) = 0, so the expected M falls back to the 3x3 inverse
  // and 1/3. In the last case rows 0 and 1 are equal, so the 3x3 part is singular too.
  const Cas cas[] = {
    {"diagonal", 0, {2, 4, 5, 10, 1, 1, 1, 1, 1, 1}, {0.5, 0.25, 0.2, 0.1, 0, 0, 0, 0, 0, 0}, "Diagonal Preconditioner"},
    {"IVP", 2, {1, 1, 1, -2, 0, 0, 1, 0, 1, 1}, {1, 1, 1, 0.5, 0, 0, 0, 0, 0, 0}, "Preconditionneur IVP"},
    {"TOT inversible", 4, {4, 5, 6, 7, 1, -0.5, 0.25, 0.3, -0.2, 0.1}, vide, "TOT Preconditioner"},
    {"TOT singulier par la quatrieme", 4, {1, 1, 1, 3, 0, 0, 1, 0, 1, 1}, {1, 1, 1, 1.0 / 3, 0, 0, 0, 0, 0, 0},
     "TOT Preconditioner"},
    {"TOT singulier sans elle", 4, {1, 1, 2, 4, 1, 0, 1, 0, 1, 1}, {1, 1, 0.5, 0.25, 1, 0, 0, 0, 0, 0},
     "TOT Preconditioner"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // A new system for each case, because the next lines overwrite part of its matrix.
    Tetraedre t;
    SLNuvRenumeroteMaison* s = t.s.get();
    const auto P = deplie(c.bloc);
    // The block must be replaced after the assembly done by `Tetraedre` and before
    // `initialisePreconditionneur`, which prepares the preconditioner from the matrix as it stands
    // at that moment.
    double* D = blocDiagonal(*s, 1);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) D[4 * i + j] = P[i][j];
    s->setPreconditionneur(c.code);
    testing::internal::CaptureStdout();
    s->initialisePreconditionneur();
    EXPECT_NE(testing::internal::GetCapturedStdout().find(c.banniere), std::string::npos);
    const Paquet M = blocPreconditionneur(*s, 1);
    // A full inverse is judged by its product with the block, since its entries have no simple
    // closed form. The other results are reciprocals and ones, so they are compared entry by
    // entry.
    if (c.attendu == vide) {
      EXPECT_LT(ecartIdentite(c.bloc, M), 1e-14);
    } else {
      for (int k = 0; k < 10; ++k) EXPECT_DOUBLE_EQ(M[k], c.attendu[k]) << "position " << k;
    }
  }
}

TEST(SLNuvRenumeroteMaisonSolveur, IncompleteCholeskyIsExactOnAFullPattern)
{
  // With every node pair coupled, the factorisation has no fill to drop, so the incomplete factor
  // is the complete one and applying it once solves the system. On a mesh with uncoupled pairs
  // this equality would not hold.
  Tetraedre t;
  SLNuvRenumeroteMaison* s = t.s.get();
  const std::vector<double>& A = t.A;
  const std::vector<double>& b = t.b;
  s->setPreconditionneur(-1);
  testing::internal::CaptureStdout();
  s->initialisePreconditionneur();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Incomplete Choleski Preconditioner"), std::string::npos);
  const std::size_t N = b.size();
  std::vector<double> rNouveau(N), z(N), local(N);
  // b is in node order while the preconditioner works in the new numbering, so the right-hand side
  // is moved there and the result is moved back below. Leaving out either step would compare
  // different unknowns.
  for (int k = 1; k <= 4; ++k)
    for (int u = 0; u < 4; ++u) rNouveau[4 * (s->donneNewnum()[k] - 1) + u] = b[4 * (k - 1) + u];
  s->appliquePreconditionneur(rNouveau.data(), z.data());
  for (int k = 1; k <= 4; ++k)
    for (int u = 0; u < 4; ++u) local[4 * (k - 1) + u] = z[4 * (s->donneNewnum()[k] - 1) + u];
  const std::vector<double> exacte = resoutDense(A, b);
  // The bound is relative for large values and absolute for small ones, through the added 1.
  for (std::size_t i = 0; i < N; ++i) EXPECT_NEAR(local[i], exacte[i], 1e-12 * (1 + std::fabs(exacte[i]))) << i;
}

TEST(SLNuvRenumeroteMaisonSolveur, UnknownCodesEndTheRun)
{
  // `message` is a regular expression matched against what the action prints before the process
  // ends.
  struct Cas {
    const char* nom;
    std::function<void(SLNuvRenumeroteMaison&)> action;
    const char* message;
  };
  // The refusals are reached by different roads: through `Resoudre`, through
  // `appliquePreconditionneur` with no set-up before it, and through the set-up itself, where a
  // zeroed diagonal block leaves nothing to invert. The vectors of 100 values are larger than the
  // 16 unknowns of the tetrahedron.
  const Cas cas[] = {
    {"resolution, code 3", [](SLNuvRenumeroteMaison& s) { s.setPreconditionneur(3); std::vector<double> x(100); s.Resoudre(x.data()); },
     "Preconditionneur 3 non implemente"},
    {"resolution, code 1", [](SLNuvRenumeroteMaison& s) { s.setPreconditionneur(1); std::vector<double> x(100); s.Resoudre(x.data()); },
     "Preconditionneur 1 non implemente"},
    {"application, code 5",
     [](SLNuvRenumeroteMaison& s) {
       std::vector<double> r(100), z(100);
       s.setPreconditionneur(5);
       s.appliquePreconditionneur(r.data(), z.data());
     },
     "Preconditionneur 5 non connu"},
    {"IVP singulier",
     [](SLNuvRenumeroteMaison& s) {
       double* D = blocDiagonal(s, 2);
       std::fill(D, D + 16, 0.0);
       s.setPreconditionneur(2);
       s.initialisePreconditionneur();
     },
     "Inversion de matrice impossible, preconditionneur IVP"},
    {"systeme libere",
     [](SLNuvRenumeroteMaison& s) {
       s.libereSysteme();
       std::vector<double> x(100);
       s.Resoudre(x.data());
     },
     "Erreur : .*resolution d'un systeme qui n'est pas alloue"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Tetraedre t;
    SLNuvRenumeroteMaison* s = t.s.get();
    // The statement runs in a child process, so its exit with status 1 does not end the test
    // program. Death tests match the error stream, and `dup2(2, 1)` sends standard output there so
    // that messages printed on either stream are found.
    EXPECT_EXIT(
      {
        dup2(2, 1);
        c.action(*s);
      },
      testing::ExitedWithCode(1), c.message);
  }
}

// --- Solvers ----------------------------------------------------------------------------

TEST(SLNuvRenumeroteMaisonSolveur, EveryCodeSolvesASymmetricSystem)
{
  // The mesh is small enough for the dense reference, and unlike the single tetrahedron it is
  // solved through `Resoudre`, with the whole strategy of attempts.
  const MaillageGenere g = generateur::boiteTetraedres(2, 2, 1, true);
  for (int code : {-1, 0, 2, 4}) {
    SCOPED_TRACE("code " + std::to_string(code));
    auto M = maillage(g);
    auto s = systemeSur(*M);
    std::vector<double> A, b;
    essai::assemble(*s, *M, A, b);
    s->setPreconditionneur(code);
    std::vector<double> x(b.size(), 0.0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(s->Resoudre(x.data()), 0);
    const std::string sortie = testing::internal::GetCapturedStdout();
    const std::vector<double> exacte = resoutDense(A, b);
    double e = 0.0;
    // The largest error over all unknowns, in absolute value; x and the dense solution are both in
    // node order.
    for (std::size_t i = 0; i < x.size(); ++i) e = std::max(e, std::fabs(x[i] - exacte[i]));
    EXPECT_LT(e, 1e-8) << sortie;
    // 3 is the code these tests expect of a converged solve, and -3 that of one which did not
    // converge.
    EXPECT_EQ(s->getCodeDeConvergence(), 3) << sortie;
    EXPECT_GT(s->getNombreIterations(), 0);
    EXPECT_GT(s->getNormeDuResiduInitial(), s->getNormeDuResidu());
    EXPECT_NE(sortie.find("----> " + std::to_string(s->getNombreIterations()) + " iterations"), std::string::npos)
      << sortie;
    // The code and the limit are the caller's again.
    EXPECT_EQ(s->donnePreconditionneur(), code);
    EXPECT_EQ(s->donneNbIterMax(), 5000);
  }
}

TEST(SLNuvRenumeroteMaisonSolveur, SlidingTolerance)
{
  // No mesh or matrix is needed: the tolerance depends on the iteration and on the settings, here
  // the defaults, whose limit is 5000. The two calls take the first iteration and the last one
  // below that limit, and show the tolerance growing from 1.2e-11 to 3e-8.
  SLNuvRenumeroteMaison s;
  EXPECT_DOUBLE_EQ(s.toleranceGlissante(1), 1.2e-11);
  EXPECT_DOUBLE_EQ(s.toleranceGlissante(4999), 3e-8);
}

// An iteration limit of a few iterations, or none, that the attempts shrink
// further (to 0 by integer division): no attempt takes a limit of 0 for an
// infinite tolerance, and the solve that stops far from the solution says
// it did not converge.
TEST(SLNuvRenumeroteMaisonSolveur, TinyIterationLimitsNeverConvergeByDivision)
{
  const MaillageGenere g = generateur::boiteTetraedres(2, 2, 1, true);
  // Later attempts run on a fraction of the limit: `StrategyOfAttempts` shows 5000 becoming 2500
  // or 1250. With a limit of 3, a half is 1 and a quarter is 0, so these small values reach the
  // zero case in different attempts.
  for (int code : {0, 4, -1})
    for (int limite : {0, 1, 2, 3}) {
      SCOPED_TRACE("code " + std::to_string(code) + " limite " + std::to_string(limite));
      auto M = maillage(g);
      auto s = systemeSur(*M);
      std::vector<double> A, b;
      essai::assemble(*s, *M, A, b);
      s->setPreconditionneur(code);
      s->setNbIterMax(limite);
      std::vector<double> x(b.size(), 0.0);
      testing::internal::CaptureStdout();
      EXPECT_EQ(s->Resoudre(x.data()), 0);
      const std::string sortie = testing::internal::GetCapturedStdout();
      const std::vector<double> exacte = resoutDense(A, b);
      double e = 0.0;
      for (std::size_t i = 0; i < x.size(); ++i) e = std::max(e, std::fabs(x[i] - exacte[i]));
      // The code is checked only when the answer is far off. A few iterations may already be
      // enough for some codes, and such a solve may rightly report convergence.
      if (e > 1e-6) {
        EXPECT_EQ(s->getCodeDeConvergence(), -3) << "ecart " << e << "\n" << sortie;
      }
      // A division by a zero limit would show up as an infinite or undefined value; the reported
      // norm must stay an ordinary number.
      EXPECT_TRUE(std::isfinite(s->getNormeDuResidu())) << sortie;
      // The reduced limits of the attempts must not leak out, even when the caller's own limit is
      // 0.
      EXPECT_EQ(s->donneNbIterMax(), limite);
    }
}

// A right-hand side or a matrix entry that is not a number: every attempt
// ends at its first iteration instead of running its whole limit on it, and
// the solve says it did not converge.
TEST(SLNuvRenumeroteMaisonSolveur, NotANumberEndsEveryAttemptAtOnce)
{
  const MaillageGenere g = generateur::boiteTetraedres(2, 2, 1, true);
  for (bool dansMatrice : {false, true})
    for (int code : {-1, 0, 2, 4}) {
      SCOPED_TRACE(std::string(dansMatrice ? "matrice" : "second membre") + " code " + std::to_string(code));
      auto M = maillage(g);
      auto s = systemeSur(*M);
      std::vector<double> A, b;
      essai::assemble(*s, *M, A, b);
      // The value is planted after the assembly, which would otherwise add to it: at the first
      // entry of the second stored block for the matrix, or at the second unknown for the
      // right-hand side.
      s->setPreconditionneur(code);
      (dansMatrice ? s->donneHess() : s->donneGrad())[dansMatrice ? 16 : 1] = std::nan("");
      std::vector<double> x(b.size(), 0.0);
      testing::internal::CaptureStdout();
      EXPECT_EQ(s->Resoudre(x.data()), 0);
      const std::string sortie = testing::internal::GetCapturedStdout();
      // `StrategyOfAttempts` shows up to four attempts in one solve, so 8 leaves two iterations
      // for each. Running even one attempt to its limit would exceed it by far.
      EXPECT_LE(s->getNombreIterations(), 8) << sortie;
      EXPECT_EQ(s->getCodeDeConvergence(), -3) << sortie;
      EXPECT_EQ(s->donneNbIterMax(), 5000);
    }
}

// On a diagonal matrix, code 0 is the exact inverse: the trial start M b is
// the solution, and the solve ends before its first iteration.
TEST(SLNuvRenumeroteMaisonSolveur, ExactPreconditionerConvergesAtOnce)
{
  auto M = maillage(4, {1, 2, 3, 4});
  auto s = systemeSur(*M);
  std::fill(s->donneHess().begin(), s->donneHess().end(), 0.0);
  for (int k = 1; k <= 4; ++k)
    for (int u = 0; u < 4; ++u) {
      // Position 5u is the diagonal entry (u, u) of a 4x4 block. Powers of two make every quotient
      // exact: for k = 3 and u = 1 the matrix holds 16, the right-hand side 32 and the solution is
      // 2, which is 2^(k - 2u). This is what allows the comparison without tolerance below.
      blocDiagonal(*s, k)[5 * u] = std::ldexp(1.0, k + u);
      s->donneGrad()[4 * (s->donneNewnum()[k] - 1) + u] = std::ldexp(1.0, 2 * k - u);
    }
  s->setPreconditionneur(0);
  // The solution comes back in node order, although the right-hand side was written in the new
  // numbering.
  std::vector<double> x(16, 0.0);
  bool converge = false;
  int n = 0;
  testing::internal::CaptureStdout();
  // Calls the solver directly, without the attempts of `Resoudre`. The count n is passed in and
  // added to, so it must start at 0; the last argument 1 asks for the trial start.
  s->resoutMinres(x.data(), &converge, &n, 1);
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(converge);
  EXPECT_EQ(n, 0);
  for (int k = 1; k <= 4; ++k)
    for (int u = 0; u < 4; ++u) EXPECT_EQ(x[4 * (k - 1) + u], std::ldexp(1.0, k - 2 * u)) << k << " " << u;
  EXPECT_NE(sortie.find("CPU Resolution : "), std::string::npos);
  // These two searches confirm that no iteration line was printed, which the count alone would not
  // show.
  EXPECT_EQ(sortie.find("    -     "), std::string::npos) << sortie;
  EXPECT_EQ(sortie.find("iterations"), std::string::npos) << sortie;
}

// A breakdown (no direction left) ends the solve on the best iterate, not
// on zeros: here the trial start M b solves every reachable unknown exactly,
// and the part of b out of the range leaves no direction.
TEST(SLNuvRenumeroteMaisonSolveur, BreakdownKeepsTheBestIterate)
{
  auto M = maillage(4, {1, 2, 3, 4});
  auto s = systemeSur(*M);
  std::fill(s->donneHess().begin(), s->donneHess().end(), 0.0);
  for (int k = 1; k <= 4; ++k)
    for (int u = 0; u < 4; ++u) {
      // Away from node 1 the system is diagonal with a right-hand side of ones, so the solution is
      // 2^(-k-u), again exact in binary.
      blocDiagonal(*s, k)[5 * u] = std::ldexp(1.0, k + u);
      s->donneGrad()[4 * (s->donneNewnum()[k] - 1) + u] = 1.0;
    }
  // Node 1's unknowns 0 and 1: the singular pair [[2, 2], [2, 2]], and
  // (1, -1) on the right.
  double* D = blocDiagonal(*s, 1);
  // Positions 0, 1, 4 and 5 are the leading 2x2 corner of the block. This pair maps (1, -1) to
  // zero and can only produce equal components, so no x reduces that part of the residual. Code 0
  // divides by the diagonal 2, so the trial start there is (0.5, -0.5), the values expected at the
  // end.
  D[0] = D[1] = D[4] = D[5] = 2.0;
  const int r = s->donneNewnum()[1] - 1;
  s->donneGrad()[4 * r + 1] = -1.0;
  s->setPreconditionneur(0);
  std::vector<double> x(16, 0.0);
  // Starts at true so that the solver has to clear it; a flag left untouched would fail the test.
  bool converge = true;
  int n = 0;
  testing::internal::CaptureStdout();
  s->resoutMinres(x.data(), &converge, &n, 1);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(converge);
  EXPECT_EQ(n, 1);
  // Node 1 is left out of this loop because its first two unknowns have no solution; they are
  // checked apart.
  for (int k = 2; k <= 4; ++k)
    for (int u = 0; u < 4; ++u) EXPECT_EQ(x[4 * (k - 1) + u], std::ldexp(1.0, -k - u)) << k << " " << u;
  EXPECT_EQ(x[0], 0.5);
  EXPECT_EQ(x[1], -0.5);
}

// A right-hand side with a part the matrix cannot reach: once the rest is
// solved the residual stops improving, and after 400 more iterations without
// a new best the solve stops on the best iterate.
TEST(SLNuvRenumeroteMaisonSolveur, StagnationStopsOnTheBestIterate)
{
  Tetraedre t;
  SLNuvRenumeroteMaison* s = t.s.get();
  // Unknowns 0 and 1 of node 1 (row r) are cut from everything else and
  // form the singular pair [[c, c], [c, c]]; the right-hand side holds
  // (1, -1) there, out of the range.
  const int r = s->donneNewnum()[1] - 1;
  // Row i holds its blocks left of the diagonal at positions `posDiag[i-1] + 1` to `posDiag[i] -
  // 1`. For i = 0 the entry at index -1 is read, so the array must be valid there; it gives row 0
  // an empty range.
  const int* posDiag = s->donnePosDiag();
  double* H = s->donneHess().data();
  // Only the lower triangle is stored, so the couplings of row r lie in two places: in its own
  // blocks, where the first two lines are cleared, and in the blocks of later rows whose column is
  // r, where the first two columns are. Clearing one kind alone would leave the pair coupled.
  for (int i = 0; i < s->donneNumNoeuds(); ++i)
    for (int k = posDiag[i - 1] + 1; k < posDiag[i]; ++k)
      for (int a = 0; a < 4; ++a)
        for (int c = 0; c < 4; ++c)
          if ((i == r && a < 2) || (s->donnePc()[k] == r && c < 2)) H[16 * k + 4 * a + c] = 0.0;
  double* D = H + 16 * posDiag[r];
  const double c = D[0];
  // Inside the diagonal block, entries linking the pair to unknowns 2 and 3 are cleared, and the
  // four entries of the pair all take c. The corner where both indices are 2 or more keeps its
  // assembled values, so the rest of the system still needs real iterations.
  for (int a = 0; a < 4; ++a)
    for (int e = 0; e < 4; ++e)
      if ((a < 2) != (e < 2)) D[4 * a + e] = 0.0;
      else if (a < 2) D[4 * a + e] = c;
  s->donneGrad()[4 * r] = 1.0;
  s->donneGrad()[4 * r + 1] = -1.0;
  s->setPreconditionneur(0);
  std::vector<double> x(16, 0.0);
  bool converge = true;
  int n = 0;
  testing::internal::CaptureStdout();
  s->resoutMinres(x.data(), &converge, &n, 1);
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(converge);
  EXPECT_NE(sortie.find("restart: 1"), std::string::npos) << sortie.substr(0, 3000);
  // The 400 iterations without progress come after at least one that improved, hence more than
  // 401. Staying under 1000, far from the default limit of 5000, shows that stagnation ended the
  // solve and not the limit.
  EXPECT_GT(n, 401);
  EXPECT_LT(n, 1000);
  // The best iterate leaves only the unreachable part, |(1, -1)|.
  std::vector<double> xn(16), Ax(16), residu(16);
  for (int k = 1; k <= 4; ++k)
    for (int u = 0; u < 4; ++u) xn[4 * (s->donneNewnum()[k] - 1) + u] = x[4 * (k - 1) + u];
  s->produitHess(xn.data(), Ax.data());
  for (int i = 0; i < 16; ++i) residu[i] = s->donneGrad()[i] - Ax[i];
  // Everything else being solved, what remains is (1, -1), of norm sqrt(1 + 1). A larger norm
  // would mean that a later, worse iterate had been returned.
  EXPECT_NEAR(s->norme(residu.data()), std::sqrt(2.0), 1e-9);
}

// The strategy, with the solvers replaced by scripted outcomes.
class SystemeScripte : public SLNuvRenumeroteMaison {
public:
  // What one scripted attempt reports: the ratio that the strategy compares with its thresholds,
  // and whether it converged.
  struct Issue {
    double ratio;
    bool converge;
  };
  std::vector<Issue> issues;
  // One line per attempt: solver, preconditioner code, iteration limit and start flag, as in force
  // at the time of the call. "MC 4 1250 0" is the ill-conditioned solver with code 4, 1250
  // iterations and no trial start.
  std::vector<std::string> appels;

  double resoutMinres(double*, bool* converge, int* n, int depart) override { return joue("M", converge, n, depart); }
  double resoutMinresMalConditionne(double*, bool* converge, int* n, int depart) override
  {
    return joue("MC", converge, n, depart);
  }
  // This solver takes its starting count by value and returns the new one, so the scripted ratio
  // has no way back to the strategy; only the convergence flag counts.
  int resoutMinresDirectionsOrthogonales(double*, bool* converge, int nDepart, int depart) override
  {
    int n = nDepart;
    joue("O", converge, &n, depart);
    return n;
  }

private:
  // Stands in for the three solvers: it records the call, takes the next scripted outcome and adds
  // 10 iterations to the count, so that the total reveals how many attempts were made.
  double joue(const char* solveur, bool* converge, int* n, int depart)
  {
    appels.push_back(std::string(solveur) + " " + std::to_string(donnePreconditionneur()) + " " +
                     std::to_string(donneNbIterMax()) + " " + std::to_string(depart));
    // The call is already recorded, so its outcome is at size - 1. Beyond the script the answer is
    // a large ratio without convergence, which invites the strategy to go on: an attempt too many
    // then appears in `appels` instead of reading past the end.
    const Issue issue = appels.size() <= issues.size() ? issues[appels.size() - 1] : Issue{1e3, false};
    *n += 10;
    *converge = issue.converge;
    return issue.ratio;
  }
};

TEST(SLNuvRenumeroteMaisonSolveur, StrategyOfAttempts)
{
  struct Cas {
    const char* nom;
    int code;
    std::vector<SystemeScripte::Issue> issues;
    std::vector<std::string> appels;
    bool converge;
  };
  // Read each row as outcomes in, calls out. A ratio of 15 ends the solve at once. A ratio of 30
  // or 60 gives the next attempts a quarter of the limit, 5000 / 4 = 1250, and 150 gives them
  // half, 2500. Codes 0 and -1 next try code 4, then the ill-conditioned solver with their own
  // code, then for code 0 that solver with code 4 and 1000 iterations. Code 4 skips the second
  // step, which would repeat the first, and has no fourth.
  const Cas cas[] = {
    {"converge d'emblee", 4, {{0.5, true}}, {"M 4 5000 1"}, true},
    {"rapport sous 20", 0, {{15, false}}, {"M 0 5000 1"}, false},
    {"code 4, rapport 30: quart, pas de deuxieme", 4, {{30, false}, {150, false}},
     {"M 4 5000 1", "MC 4 1250 0"}, false},
    {"code 0, rapport 150: moitie, deuxieme en code 4", 0, {{150, false}, {1, true}},
     {"M 0 5000 1", "M 4 2500 0"}, true},
    {"code 0, deuxieme sous 50", 0, {{150, false}, {40, false}}, {"M 0 5000 1", "M 4 2500 0"}, false},
    {"code -1, troisieme sous 100", -1, {{60, false}, {60, false}, {90, false}},
     {"M -1 5000 1", "M 4 1250 0", "MC -1 1250 0"}, false},
    {"code 0, quatre tentatives", 0, {{150, false}, {60, false}, {200, false}, {500, true}},
     {"M 0 5000 1", "M 4 2500 0", "MC 0 2500 0", "MC 4 1000 0"}, true},
    {"code 4, pas de quatrieme", 4, {{150, false}, {200, false}}, {"M 4 5000 1", "MC 4 2500 0"}, false},
    {"code 2: directions orthogonales seules", 2, {{1e3, false}}, {"O 2 5000 1"}, false},
    {"code 1: directions orthogonales seules", 1, {{1, true}}, {"O 1 5000 1"}, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    SystemeScripte s;
    s.issues = c.issues;
    s.setPreconditionneur(c.code);
    // The scripted solvers never touch the vector, so neither its size nor a mesh matters here.
    std::vector<double> x(4, 0.0);
    // Three solves in a row take the same path: nothing of one solve's
    // attempts stays for the next.
    for (int fois = 0; fois < 3; ++fois) {
      s.appels.clear();
      EXPECT_EQ(s.Resoudre(x.data()), 0);
      EXPECT_EQ(s.appels, c.appels) << "solve " << fois;
      // Checks that the count runs on from one attempt to the next within a solve and starts again
      // at zero for each solve: four attempts give 40, also the third time.
      EXPECT_EQ(s.getNombreIterations(), 10 * static_cast<int>(c.appels.size()));
      EXPECT_EQ(s.getCodeDeConvergence(), c.converge ? 3 : -3);
      EXPECT_EQ(s.donnePreconditionneur(), c.code);
      EXPECT_EQ(s.donneNbIterMax(), 5000);
    }
  }
}

TEST(SLNuvRenumeroteMaisonSolveur, OtherSolversSolveTheSameSystem)
{
  const MaillageGenere g = generateur::boiteTetraedres(2, 1, 1, true);
  auto M = maillage(g);
  // The mesh is shared, but each solver gets a newly assembled system, so no state of one solve
  // can help the next.
  for (int solveur = 0; solveur < 3; ++solveur) {
    SCOPED_TRACE("solveur " + std::to_string(solveur));
    auto s = systemeSur(*M);
    std::vector<double> A, b;
    essai::assemble(*s, *M, A, b);
    s->setPreconditionneur(4);
    std::vector<double> x(b.size(), 0.0);
    bool converge = false;
    int n = 0;
    testing::internal::CaptureStdout();
    // The calling conventions differ: the first solver updates n through its pointer, the other
    // two take the starting count by value and return the new one.
    if (solveur == 0) s->resoutMinresMalConditionne(x.data(), &converge, &n, 1);
    if (solveur == 1) n = s->resoutMinresDirectionsOrthogonales(x.data(), &converge, 0, 1);
    if (solveur == 2) n = s->resoutResidusConjugues(x.data(), &converge, 0, 1);
    const std::string sortie = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(converge) << sortie;
    EXPECT_GT(n, 0);
    const std::vector<double> exacte = resoutDense(A, b);
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], exacte[i], 1e-8) << i;
  }
}

// --- Queries ------------------------------------------------------------------------

TEST(SLNuvRenumeroteMaisonRequetes, ProductsAndMagnitudes)
{
  const MaillageGenere g = generateur::boiteTetraedres(2, 1, 1, true);
  auto M = maillage(g);
  auto s = systemeSur(*M);
  std::vector<double> A, b;
  essai::assemble(*s, *M, A, b);
  const std::size_t N = b.size();
  const int n = s->donneNumNoeuds();

  // Product with ones: the row sums of the symmetric matrix.
  std::vector<double> v(N, 0.0);
  // With -1 as first argument the vector is all ones and no block is needed, hence the null
  // pointer. The return value is the norm of the product, checked against the dense row sums.
  const double normeUns = s->produitParVecteurBloc(-1, 0, 0, 0, nullptr, v.data());
  double carres = 0.0;
  for (std::size_t i = 0; i < N; ++i) {
    double somme = 0.0;
    for (std::size_t j = 0; j < N; ++j) somme += A[i * N + j];
    EXPECT_NEAR(v[i], somme, 1e-12 * std::fabs(somme)) << i;
    carres += somme * somme;
  }
  EXPECT_NEAR(normeUns, std::sqrt(carres), 1e-12 * normeUns);
  // A block at nodes 2 and 3 (indices 1 and 2); an empty range gives 0.
  double bloc[4] = {1, -2, 0.5, 3};
  // The arguments 1 and 3 are a half-open range of node indices: nodes 1 and 2 each receive the
  // four values of `bloc`, and the others count as zero.
  EXPECT_GT(s->produitParVecteurBloc(0, 1, 3, 0, bloc, v.data()), 0.0);
  for (std::size_t i = 0; i < N; ++i) {
    double attendu = 0.0;
    for (int k = 1; k < 3; ++k)
      for (int m = 0; m < 4; ++m) attendu += A[i * N + 4 * k + m] * bloc[m];
    EXPECT_NEAR(v[i], attendu, 1e-12 * (1 + std::fabs(attendu))) << i;
  }
  // v still holds the previous product, so the zeros checked next show that an empty range clears
  // the output and does not merely skip the work.
  EXPECT_EQ(s->produitParVecteurBloc(0, 2, 2, 0, bloc, v.data()), 0.0);
  for (double x : v) EXPECT_EQ(x, 0.0);

  // Copy and single entries.
  std::vector<double> copie(s->donneHess().size());
  testing::internal::CaptureStdout();
  EXPECT_EQ(s->get_matrice(copie.data()), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("0 Nombre de noeuds : " + std::to_string(n)), std::string::npos);
  EXPECT_EQ(copie, s->donneHess());
  // The index is a flat position in the block storage, not a row and column: 17 is entry (0, 1) of
  // the second block.
  EXPECT_EQ(s->donneCoefficient(17), s->donneHess()[17]);

  // Largest magnitude at one node and two components, against the dense
  // matrix (absent blocks are zeros there).
  const int composantes[2] = {1, 3};
  for (int noeud = 0; noeud < n; ++noeud) {
    double attendu = 0.0;
    for (int a : composantes)
      for (int c : composantes)
        for (int j = 0; j < n; ++j)
          attendu = std::max(attendu, std::fabs(A[(4 * noeud + a - 1) * N + 4 * j + c - 1]));
    // Starts at a value no magnitude can have, so a call that wrote nothing would be noticed.
    // Equality is exact because taking a maximum involves no rounding.
    double lu = -1.0;
    s->maxAbsCoefficients(&lu, noeud, 2, composantes);
    EXPECT_EQ(lu, attendu) << "node " << noeud;
  }
  double plusGrand = 0.0;
  for (double x : A) plusGrand = std::max(plusGrand, std::fabs(x));
  double lu = 0.0;
  // Node -1 selects the whole matrix, and the component list is then not needed.
  s->maxAbsCoefficients(&lu, -1, 0, nullptr);
  EXPECT_EQ(lu, plusGrand);

  // Only negative entries: the largest magnitude, positive.
  for (std::size_t k = 0; k < s->donneHess().size(); ++k) s->donneHess()[k] = -1.0 - static_cast<double>(k % 7);
  s->maxAbsCoefficients(&lu, -1, 0, nullptr);
  EXPECT_EQ(lu, 7.0);
  // As many -1 as 1: mean 0; then one node's selection.
  for (std::size_t k = 0; k < s->donneHess().size(); ++k) s->donneHess()[k] = k % 2 ? 1.0 : -1.0;
  s->moyenneCoefficients(&lu, -1, 0, nullptr);
  EXPECT_EQ(lu, 0.0);
  const int diagonale[1] = {1};
  s->moyenneCoefficients(&lu, 0, 1, diagonale);
  EXPECT_EQ(lu, -1.0); // entries (0, 0) of blocks: even positions
  // Diagonal ratio: values 1 to 4 on every diagonal, one node at 0.5.
  for (int r = 0; r < n; ++r)
    for (int m = 0; m < 4; ++m) s->donneHess()[16 * s->donnePosDiag()[r] + 5 * m] = m + 1.0;
  // Position 10 is entry (2, 2) of the last diagonal block. The largest magnitude on the diagonal
  // is 4 and the smallest is now 0.5, so the ratio is 4 / 0.5 = 8; the negative sign checks that
  // magnitudes are compared.
  s->donneHess()[16 * s->donnePosDiag()[n - 1] + 10] = -0.5;
  EXPECT_DOUBLE_EQ(s->rapportDiagonale(), 8.0);
}

// --- Dump file --------------------------------------------------------------------------

namespace {

// The number of values on each line of a block of a dump (a line end just
// before the closing brace leaves an empty last line).
std::vector<int> valeursParLigne(const std::string& texte, const std::string& cle)
{
  // The added length skips the opening brace, the space, the key and the equals sign: for "pc"
  // that is 2 + 3 = 5 characters.
  const std::size_t debut = texte.find("{ " + cle + "=") + cle.size() + 3;
  const std::string bloc = texte.substr(debut, texte.find('}', debut) - debut);
  std::vector<int> comptes;
  std::size_t d = 0;
  // The exit test comes after the count, so the piece following the last line end is counted too,
  // even when empty. The caller relies on that final 0.
  for (;;) {
    const std::size_t f = bloc.find('\n', d);
    std::istringstream mots(bloc.substr(d, f == std::string::npos ? std::string::npos : f - d));
    std::string mot;
    int k = 0;
    while (mots >> mot) ++k;
    comptes.push_back(k);
    if (f == std::string::npos) break;
    d = f + 1;
  }
  return comptes;
}

// A file that cannot be opened gives an empty text, which then fails the comparison in the caller.
std::string lit(const std::string& nom)
{
  std::ifstream f(nom);
  std::stringstream t;
  t << f.rdbuf();
  return t.str();
}

// The stream closes on return, so the content is on disk before the reader is started.
void ecrit(const std::string& nom, const std::string& texte)
{
  std::ofstream f(nom);
  f << texte;
}

} // namespace

TEST(SLNuvRenumeroteMaisonFichier, RoundTripBitForBit)
{
  DossierTemporaire dossier;
  const MaillageGenere g = generateur::boiteTetraedres(2, 2, 1, true);
  auto M = maillage(g);
  auto s = systemeSur(*M);
  std::vector<double> A, b;
  essai::assemble(*s, *M, A, b);
  // Values that need every digit.
  for (double& v : s->donneHess()) v = v / 3.0 + 1e-17;
  s->setPreconditionneur(-1);
  // A third has no finite binary or decimal form, so the tolerance, like the matrix, only survives
  // if it is written with enough digits. 77 differs from the default limit, so a limit that was
  // not read would show.
  s->setToleranceAbsolue(1.0 / 3.0);
  s->setNbIterMax(77);
  const std::string nom = dossier / "systeme.kwd";
  s->ecritSysteme(nom);

  // A system built without a mesh: all its sizes and arrays must come from the file.
  SLNuvRenumeroteMaison lu;
  testing::internal::CaptureStdout();
  lu.litSysteme(nom);
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_NE(sortie.find("Lecture du systeme lineaire a resoudre"), std::string::npos);
  EXPECT_NE(sortie.find("Max B value : "), std::string::npos);
  EXPECT_EQ(lu.donneNumNoeuds(), s->donneNumNoeuds());
  EXPECT_EQ(lu.donneNbNoeudsPropres(), s->donneNumNoeuds());
  EXPECT_EQ(lu.donneNumBlocsTotal(), s->donneNumBlocsTotal());
  EXPECT_EQ(lu.donnePreconditionneur(), -1);
  EXPECT_EQ(lu.donneNbIterMax(), 77);
  // The tolerance is compared through the value derived from it, and exactly, so a lost last digit
  // would show.
  EXPECT_EQ(lu.toleranceGlissante(0), s->toleranceGlissante(0));
  EXPECT_EQ(lu.donneHess(), s->donneHess());
  EXPECT_EQ(lu.donneGrad(), s->donneGrad());
  EXPECT_EQ(lu.donnePletendu(), s->donnePletendu());
  EXPECT_EQ(lu.donnePc(), s->donnePc());
  EXPECT_EQ(lu.donneNewnum(), s->donneNewnum());
  EXPECT_EQ(lu.donneWeight(), s->donneWeight());

  // 17 values per line, the last line with what is left.
  const std::string texte = lit(nom);
  const int n = s->donneNumNoeuds(), nb = s->donneNumBlocsTotal();
  // The expected lengths follow from n nodes and nb blocks: four unknowns per node, 16 values per
  // block, two extra entries in `pletendu`, and one in `newnum`, whose nodes are counted from 1.
  const std::pair<const char*, int> blocs[] = {{"grad", 4 * n},   {"hess", 16 * nb},  {"pletendu", n + 2},
                                               {"pc", nb},        {"newnum", n + 1},  {"weight", n}};
  for (const auto& [cle, nombre] : blocs) {
    const std::vector<int> comptes = valeursParLigne(texte, cle);
    // When the count is a multiple of 17, the text ends with a line end and an empty last line: 34
    // values give lines of 17, 17 and 0, which is 34 / 17 + 1 = 3 lines with 34 % 17 = 0 on the
    // last.
    ASSERT_EQ(static_cast<int>(comptes.size()), nombre / 17 + 1) << cle;
    for (std::size_t l = 0; l + 1 < comptes.size(); ++l) EXPECT_EQ(comptes[l], 17) << cle << " line " << l;
    EXPECT_EQ(comptes.back(), nombre % 17) << cle;
  }
  // Searching backwards from position 0 can only match at the start, so this tests the beginning
  // of the file.
  EXPECT_EQ(texte.rfind("{ numnoeuds= " + std::to_string(n) + " }\n\n{ numblocstotal= ", 0), 0u);

  // The read system solves like the written one.
  std::vector<double> x1(4 * n), x2(4 * n);
  // The tolerance of 1/3 and the limit of 77 served the round trip; both systems now get the same
  // usual settings. Equal data and equal settings must give equal results to the last bit, hence
  // the comparison without tolerance.
  s->setToleranceAbsolue(1e-8);
  s->setNbIterMax(5000);
  lu.setToleranceAbsolue(1e-8);
  lu.setNbIterMax(5000);
  testing::internal::CaptureStdout();
  s->Resoudre(x1.data());
  lu.Resoudre(x2.data());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(x1, x2);
}

TEST(SLNuvRenumeroteMaisonFichier, DamagedDumpsAreRefused)
{
  DossierTemporaire dossier;
  // Two nodes in one row pair: rows 0 and 1, blocks (0,0), (1,0), (1,1).
  struct Contenu {
    // The defaults describe a sound dump, and each case below spoils one thing. In `pletendu`, -1
    // 0 2 3 puts the diagonal of row 0 at block 0 and that of row 1 at block 2; `pc` gives the
    // column of each block; `newnum` has an unused first entry, then sends node 1 to row 2 and
    // node 2 to row 1.
    std::string numnoeuds = "2", numblocs = "3", pletendu = "-1 0 2 3", pc = "0 0 1", newnum = "0 2 1",
                weight = "1 1", grad = "1 2 3 4 5 6 7 8", hess;
    bool sansPc = false;
    std::string texte() const
    {
      // An empty `hess` stands for 48 generated values, 16 for each of the three blocks, so a case
      // need not spell them out.
      std::string h = hess;
      if (h.empty())
        for (int k = 0; k < 48; ++k) h += " " + std::to_string(k % 5 == 0 ? 4 : 0);
      return "{ numnoeuds= " + numnoeuds + " }\n{ numblocstotal= " + numblocs +
             " }\n{ preconditionneur= 4 }\n{ epsilon_absolu= 1e-8 }\n{ epsilon_relatif= 1e-10 }\n"
             "{ nb_iterations_max= 100 }\n{ grad= " + grad + " }\n{ hess=" + h + " }\n{ pletendu= " + pletendu +
             " }\n" + (sansPc ? "" : "{ pc= " + pc + " }\n") + "{ newnum= " + newnum + " }\n{ weight= " + weight +
             " }\n";
    }
  };
  // The sound file reads.
  {
    // Without this check, the refusals below could come from a fault common to all the generated
    // files instead of the change under test.
    const std::string nom = dossier / "sain.kwd";
    ecrit(nom, Contenu().texte());
    SLNuvRenumeroteMaison s;
    testing::internal::CaptureStdout();
    s.litSysteme(nom);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(s.donnePc(), (std::vector<int>{0, 0, 1}));
  }
  struct Cas {
    const char* nom;
    std::function<void(Contenu&)> change;
    const char* message;
  };
  // The messages must name the key at fault. With two rows and three blocks, the diagonal
  // positions must rise strictly and end at 2, so -1 2 2 3 and -1 0 1 3 both fail. Row 1 must end
  // on its own diagonal, so columns 0 1 0 fail, and column 3 lies outside the triangle. The node
  // map must use 1 and 2 once each. The huge block count is refused because a file of this size
  // cannot hold it.
  const Cas cas[] = {
    {"cle manquante", [](Contenu& c) { c.sansPc = true; }, "Erreur : .*la cle pc manque"},
    {"tableau court", [](Contenu& c) { c.grad = "1 2 3 4 5 6 7"; }, "Erreur : .*la cle grad .* 8 valeurs"},
    {"dernier tableau court", [](Contenu& c) { c.weight = "1"; }, "Erreur : .*la cle weight"},
    {"valeur illisible", [](Contenu& c) { c.pc = "0 x 1"; }, "Erreur : .*la cle pc"},
    {"entier non entier", [](Contenu& c) { c.newnum = "0 2 1.5"; }, "Erreur : .*la cle newnum"},
    {"pletendu ne croit pas", [](Contenu& c) { c.pletendu = "-1 2 2 3"; }, "Erreur : .*pletendu .* ne croit pas"},
    {"pletendu ne finit pas au dernier bloc", [](Contenu& c) { c.pletendu = "-1 0 1 3"; },
     "Erreur : .*pletendu .* de -1 a 2"},
    {"pc hors du triangle", [](Contenu& c) { c.pc = "0 3 1"; }, "Erreur : .*pc .* colonne 3"},
    {"pc sans diagonale", [](Contenu& c) { c.pc = "0 1 0"; }, "Erreur : .*pc .* sa diagonale"},
    {"newnum pas une permutation", [](Contenu& c) { c.newnum = "0 1 1"; }, "Erreur : .*newnum .* permutation"},
    {"newnum hors de 1..n", [](Contenu& c) { c.newnum = "0 3 1"; }, "Erreur : .*newnum .* permutation"},
    {"weight ni 0 ni 1", [](Contenu& c) { c.weight = "1 2"; }, "Erreur : .*weight"},
    {"plus de blocs que le fichier", [](Contenu& c) { c.numblocs = "100000000"; }, "Erreur : .*ne peuvent pas tenir"},
    {"aucun noeud", [](Contenu& c) { c.numnoeuds = "0"; }, "Erreur : .*0 noeuds"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Contenu contenu;
    c.change(contenu);
    const std::string nom = dossier / "abime.kwd";
    // Each case overwrites the same file, in full, before the child process reads it.
    ecrit(nom, contenu.texte());
    EXPECT_EXIT(
      {
        dup2(2, 1);
        SLNuvRenumeroteMaison s;
        s.litSysteme(nom);
      },
      testing::ExitedWithCode(1), c.message);
  }
  // A missing file has its own message, different from those for a damaged one.
  EXPECT_EXIT(
    {
      dup2(2, 1);
      SLNuvRenumeroteMaison s;
      s.litSysteme(dossier / "absent.kwd");
    },
    testing::ExitedWithCode(1), "Le fichier .*absent.kwd a lire est introuvable");
}

TEST(SLNuvRenumeroteMaisonFichier, AFailedWriteKeepsThePreviousFile)
{
  DossierTemporaire dossier;
  auto M = maillage(4, {1, 2, 3, 4});
  auto s = systemeSur(*M);
  // The parent folder does not exist, so no file can be created at that path.
  EXPECT_EXIT(
    {
      dup2(2, 1);
      s->ecritSysteme(dossier / "absent/systeme.kwd");
    },
    testing::ExitedWithCode(1), "Erreur : .*systeme.kwd n'a pas pu etre ecrit");
  // A target that is a folder cannot be replaced: it stays as it was.
  const std::string cible = dossier / "dossier.kwd";
  // The file inside serves as a witness: if the failed write had removed or emptied the folder,
  // the last check would read something other than "x".
  std::filesystem::create_directory(cible);
  ecrit(cible + "/temoin", "x");
  EXPECT_EXIT(
    {
      dup2(2, 1);
      s->ecritSysteme(cible);
    },
    testing::ExitedWithCode(1), "Erreur : .*n'a pas pu etre ecrit");
  EXPECT_EQ(lit(cible + "/temoin"), "x");
}
