// The condition classes on small element systems (what each imposes, the
// local frame against a problem with a known solution, the whole-system
// replacements), their packed form, merging and start-up order; and the
// plane point tests.
#include "commun/DossierTemporaire.h"
#include "conditions/CLDefault.h"
#include "conditions/CLDirichlet.h"
#include "conditions/CLThermique.h"
#include "conditions/CLVecteurDirichlet.h"
#include "conditions/CLvitesse.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/Plan.h"
#include "solveurs/SolveurLocal.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A local solver whose matrix and right-hand side are filled by hand, so that a condition can be
// applied to known numbers. remplit scatters a dense system into the blocks, applique then
// modifies a_loc and b_loc in place, and dense and rhs gather the result for comparison.
class SystemeEssai : public SolveurLocal {
public:
  // The node count m goes in for both block rows and block columns, so the matrix is square with m
  // n unknowns. The symmetry flag matters to the tests: CLDirichlet eliminates the imposed column
  // when it is set.
  SystemeEssai(int n, int m, bool symetrique) : SolveurLocal(-1, -1, n, m, m)
  {
    setSymetrique(symetrique ? 1 : 0);
    for (long k = 0; k < tailleA(); ++k) a_loc[k] = 0.0;
    for (long k = 0; k < tailleB(); ++k) b_loc[k] = 0.0;
  }
  // The three overrides do nothing because remplit supplies the numbers that an assembly would
  // compute.
  int set_parametres(Simplex*, int, SimplexChamp**, TabCL*) override { return 0; }
  void calcul_a_loc() override {}
  void calcul_b_loc() override {}

  int n() const { return blockSize; }
  int m() const { return nbColonnes; }
  // Entry (row I*n + r, column J*n + c) of the element matrix.
  double& A(int I, int r, int J, int c) { return a_loc[(static_cast<long>(I) * m() + J) * n() * n() + r * n() + c]; }
  // One block of n values per node: with n = 2, B(1, 0) is b_loc[2].
  double& B(int I, int r) { return b_loc[I * n() + r]; }
  // Fills a dense matrix (row-major, size N = m n) into the blocks.
  void remplit(const std::vector<double>& dense, const std::vector<double>& rhs)
  {
    const int N = m() * n();
    for (int i = 0; i < N; ++i) {
      // Row i belongs to node i / n and component i % n; with n = 2, dense row 3 is component 1 of
      // node 1. The matrix is stored block by block, so with m = 3 the entry A(1, 0, 2, 1) sits at
      // (1 * 3 + 2) * 4 + 0 + 1 = 21, not at its dense index 2 * 6 + 5 = 17.
      for (int j = 0; j < N; ++j) A(i / n(), i % n(), j / n(), j % n()) = dense[i * N + j];
      B(i / n(), i % n()) = rhs[i];
    }
  }
  // The inverse of remplit, returned as a copy that a later applique does not change.
  std::vector<double> dense()
  {
    const int N = m() * n();
    std::vector<double> d(N * N);
    for (int i = 0; i < N; ++i)
      for (int j = 0; j < N; ++j) d[i * N + j] = A(i / n(), i % n(), j / n(), j % n());
    return d;
  }
  std::vector<double> rhs()
  {
    return std::vector<double>(b_loc, b_loc + tailleB());
  }
};

// Gaussian elimination with partial pivoting, independent of the solver under test. Both arguments
// are taken by value because the elimination overwrites them. The matrix must be non-singular, as
// the pivots are used as divisors.
std::vector<double> resous(std::vector<double> a, std::vector<double> b)
{
  const int N = static_cast<int>(b.size());
  for (int k = 0; k < N; ++k) {
    int p = k;
    for (int i = k + 1; i < N; ++i)
      if (std::fabs(a[i * N + k]) > std::fabs(a[p * N + k])) p = i;
    // The right-hand side has to follow the row exchange, otherwise equations and values no longer
    // match. When p == k the exchange changes nothing.
    for (int j = 0; j < N; ++j) std::swap(a[k * N + j], a[p * N + j]);
    std::swap(b[k], b[p]);
    for (int i = k + 1; i < N; ++i) {
      // The factor is saved before the inner loop, whose first step (j = k) overwrites the entry
      // it is computed from.
      const double f = a[i * N + k] / a[k * N + k];
      for (int j = k; j < N; ++j) a[i * N + j] -= f * a[k * N + j];
      b[i] -= f * b[k];
    }
  }
  std::vector<double> x(N);
  // Back substitution runs from the last unknown upwards, since x[i] needs the x[j] with j > i.
  for (int i = N - 1; i >= 0; --i) {
    double s = b[i];
    for (int j = i + 1; j < N; ++j) s -= a[i * N + j] * x[j];
    x[i] = s / a[i * N + i];
  }
  return x;
}

// A symmetric positive definite matrix of order N with distinct entries.
std::vector<double> spd(int N)
{
  std::vector<double> a(N * N);
  // Positive definite because the diagonal dominates: for N = 6 the off-diagonal entries of row 0
  // add up to 1/2 + 1/3 + 1/4 + 1/5 + 1/6 = 1.45 against a diagonal of 10.
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) a[i * N + j] = i == j ? 10.0 + i : 1.0 / (1.0 + i + j);
  return a;
}

class ClassesCL : public ::testing::Test {
protected:
  // Runs once before the first test of the suite, so the prototypes are registered before a test
  // creates a condition by index or by name.
  static void SetUpTestSuite()
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

TEST_F(ClassesCL, LesHuitClassesOntLeurRangDeDemarrage)
{
  const char* noms[] = {"CLDirichlet",      "CLVecteurDirichlet", "CLThermiqueDirichlet", "CLThermiqueNeummann",
                        "CLvitesseImposee", "CLvitesseDDL",       "CLStokesMini",         "CLDefault"};
  // At least 8, not exactly 8: other conditions may be registered, provided they come after these.
  // The order matters because a packed condition is rebuilt from its index.
  ASSERT_GE(prototypesConditions().nombre(), 8);
  for (int k = 0; k < 8; ++k) {
    std::unique_ptr<ConditionLimite> c(ConditionLimite::creeParIndice(k));
    EXPECT_STREQ(c->getType(), noms[k]);
    EXPECT_EQ(c->getIndiceType(), k);
  }
  std::unique_ptr<ConditionLimite> d(ConditionLimite::creeParNom("CLDirichlet", 3));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->nbComp(), 3);
  // An unknown name gives a null pointer, so a caller has to test the result.
  EXPECT_EQ(ConditionLimite::creeParNom("CLInconnue", 3), nullptr);
}

// A CLDirichlet on local node 1 of a 3-node element, block size 2, imposing
// component 0 with 5.
TEST_F(ClassesCL, DirichletEliminationSeulementSiSymetrique)
{
  for (bool sym : {true, false}) {
    SCOPED_TRACE(sym ? "symetrique" : "non symetrique");
    SystemeEssai s(2, 3, sym);
    std::vector<double> a0(36), b0(6);
    // The entries are non-zero and all different, so a zeroed or misplaced one shows up. The
    // matrix itself is not symmetric, which makes it visible that the elimination reads the column
    // of the imposed unknown and not its row.
    for (int k = 0; k < 36; ++k) a0[k] = 1.0 + k;
    for (int k = 0; k < 6; ++k) b0[k] = 100.0 + k;
    s.remplit(a0, b0);
    const int f[] = {1, 2};
    const double v[] = {5.0, 7.0};
    CLDirichlet cl(2, f, v, nullptr, false);
    cl.applique(&s, 1);
    for (int I = 0; I < 3; ++I)
      for (int r = 0; r < 2; ++r) {
        // Dense column 2 is component 0 of node 1, the imposed unknown. In the symmetric case its
        // entry moves to the right-hand side: for I = 0, r = 0 it is 3, and b goes from 100 to 100
        // - 5 * 3 = 85. In the other case both column and right-hand side stay as they were.
        const double attendu = sym ? a0[(I * 2 + r) * 6 + 2] : 0.0;
        if (I == 1 && r == 0) continue;
        EXPECT_DOUBLE_EQ(s.B(I, r), b0[I * 2 + r] - (sym ? 5.0 * attendu : 0.0));
        EXPECT_DOUBLE_EQ(s.A(I, r, 1, 0), sym ? 0.0 : a0[(I * 2 + r) * 6 + 2]);
      }
    // The imposed row becomes an identity row whether or not the system is symmetric.
    for (int J = 0; J < 3; ++J)
      for (int c = 0; c < 2; ++c) EXPECT_DOUBLE_EQ(s.A(1, 0, J, c), J == 1 && c == 0 ? 1.0 : 0.0);
    EXPECT_DOUBLE_EQ(s.B(1, 0), 5.0);
    // Component 1 (flag 2) is left alone: its row is as before.
    EXPECT_DOUBLE_EQ(s.A(1, 1, 0, 0), a0[3 * 6 + 0]);
  }
}

// Imposing a value in a rotated frame on a symmetric system: the solution of
// the modified system is the known one, and the matrix stays symmetric.
TEST_F(ClassesCL, BaseLocaleDonneLaSolutionConnue)
{
  const int n = 2, m = 3, N = n * m;
  const double t = 0.5235987755982988;  // 30 degrees
  // The rows are the local axes: the normal (cos t, sin t), then the tangent (-sin t, cos t).
  const double base[] = {std::cos(t), std::sin(t), -std::sin(t), std::cos(t)};
  const std::vector<double> u = {1.0, -2.0, 3.0, 0.5, -1.5, 2.5};
  const std::vector<double> a = spd(N);
  std::vector<double> b(N, 0.0);
  // b = A u makes u the exact solution. Imposing a component of u itself must then leave the
  // solution unchanged, so an error in the rotation, the elimination or the return to the global
  // frame appears in x.
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) b[i] += a[i * N + j] * u[j];
  for (int noeud = 0; noeud < m; ++noeud) {
    SCOPED_TRACE(noeud);
    SystemeEssai s(n, m, true);
    s.remplit(a, b);
    // Normal component of node `noeud` imposed with its exact value.
    const double wn = base[0] * u[noeud * n] + base[1] * u[noeud * n + 1];
    const int f[] = {1, 0};
    const double v[] = {wn, 0.0};
    CLDirichlet cl(2, f, v, base, true);
    cl.applique(&s, noeud);
    const std::vector<double> x = resous(s.dense(), s.rhs());
    for (int i = 0; i < N; ++i) EXPECT_NEAR(x[i], u[i], 1e-12);
    const std::vector<double> d = s.dense();
    // Symmetry is checked apart from the solution: replacing the row without eliminating the
    // column would still give u, but not a symmetric matrix.
    for (int i = 0; i < N; ++i)
      for (int j = 0; j < N; ++j) EXPECT_NEAR(d[i * N + j], d[j * N + i], 1e-12);
  }
  // Nothing imposed, orthonormal basis: the system comes back as it was.
  SystemeEssai s(n, m, true);
  s.remplit(a, b);
  const int f0[] = {0, 0};
  // The values 9 belong to components with flag 0 and must not reach the system.
  const double v0[] = {9.0, 9.0};
  CLDirichlet(2, f0, v0, base, true).applique(&s, 1);
  const std::vector<double> d = s.dense();
  for (int k = 0; k < N * N; ++k) EXPECT_NEAR(d[k], a[k], 1e-12);
  for (int k = 0; k < N; ++k) EXPECT_NEAR(s.rhs()[k], b[k], 1e-12);
}

// One row of the table below. cree returns a new condition that the caller owns; a component
// missing from imposees is expected to keep its diagonal entry.
struct CasImposition
{
  const char* nom;
  std::function<ConditionLimite*()> cree;
  int n;
  std::vector<int> imposees;      // components of node 0 replaced
  std::vector<double> valeurs;    // their right-hand sides
  bool avertit;
};

TEST_F(ClassesCL, ComposantesImposeesParClasse)
{
  // CLDirichlet imposes min(d, n) components and warns when d and n differ. CLStokesMini leaves
  // out its last component, imposes min(d - 1, n) without a warning, and takes flag 2 as imposed,
  // unlike CLDirichlet. The basis of the wrong size swaps axes 0 and 1: were it used, component 1
  // would be imposed instead of 0. The arrays die with each lambda, so a condition must hold its
  // own copies.
  const std::vector<CasImposition> cas = {
      {"Dirichlet d < n", [] { const int f[] = {1, 1}; const double v[] = {2, 3}; return new CLDirichlet(2, f, v, nullptr, false); }, 3, {0, 1}, {2, 3}, true},
      {"Dirichlet d > n", [] { const int f[] = {1, 1, 1}; const double v[] = {2, 3, 4}; return new CLDirichlet(3, f, v, nullptr, false); }, 2, {0, 1}, {2, 3}, true},
      {"Dirichlet base de taille fausse", [] { const int f[] = {1, 0, 0}; const double v[] = {2, 3, 4}; const double b[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1}; return new CLDirichlet(3, f, v, b, true); }, 2, {0}, {2}, true},
      {"StokesMini sans pression", [] { const int f[] = {1, 1, 1}; const double v[] = {2, 3, 4}; return new CLStokesMini(3, f, v); }, 3, {0, 1}, {2, 3}, false},
      {"StokesMini drapeau 2", [] { const int f[] = {2, 0, 1}; const double v[] = {2, 3, 4}; return new CLStokesMini(3, f, v); }, 3, {0}, {2}, false},
      {"StokesMini d - 1 > n", [] { const int f[] = {1, 1, 1, 1}; const double v[] = {2, 3, 4, 5}; return new CLStokesMini(4, f, v); }, 2, {0, 1}, {2, 3}, false},
      {"vitesseImposee", [] { Vecteur<double> w(2); *w.element(0) = 1.0; return new CLvitesseImposee(w); }, 3, {0, 1}, {1, 0}, false},
  };
  for (const CasImposition& c : cas) {
    SCOPED_TRACE(c.nom);
    SystemeEssai s(c.n, 2, true);
    const int N = 2 * c.n;
    std::vector<double> a = spd(N), b(N, 1.0);
    s.remplit(a, b);
    std::unique_ptr<ConditionLimite> cl(c.cree());
    testing::internal::CaptureStdout();
    cl->applique(&s, 0);
    const std::string sortie = testing::internal::GetCapturedStdout();
    EXPECT_EQ(sortie.find("Attention!!!") != std::string::npos, c.avertit) << sortie;
    for (int r = 0; r < c.n; ++r) {
      bool imposee = false;
      for (std::size_t k = 0; k < c.imposees.size(); ++k)
        if (c.imposees[k] == r) {
          imposee = true;
          EXPECT_DOUBLE_EQ(s.B(0, r), c.valeurs[k]);
          EXPECT_DOUBLE_EQ(s.A(0, r, 0, r), 1.0);
          EXPECT_DOUBLE_EQ(s.A(1, 0, 0, r), 0.0);
        }
      // Elimination touches the rows and columns of imposed unknowns, so the diagonal entry of a
      // free component is unchanged: for n = 3, r = 2 it stays 12.
      if (!imposee) {
        EXPECT_DOUBLE_EQ(s.A(0, r, 0, r), a[r * N + r]);
      }
    }
  }
  Vecteur<double> w(2);
  CLvitesseImposee vi(w);
  // Components inside the velocity's length count as imposed, those beyond it as free.
  EXPECT_EQ(vi.get_est_cl(1), 1);
  EXPECT_EQ(vi.get_est_cl(2), 0);
}

TEST_F(ClassesCL, RemplacementsDuSystemeEntier)
{
  {
    SystemeEssai s(2, 2, true);
    s.remplit(spd(4), {1, 2, 3, 4});
    const int f[] = {0, 0};
    const double v[] = {7, 8};
    // Neither the zero flags nor the node number 1 has an effect: the first diagonal block becomes
    // the identity, the rest of the matrix becomes zero and the values go to the first block of
    // the right-hand side. The entries 3 and 4 survive.
    CLVecteurDirichlet(2, f, v).applique(&s, 1);
    EXPECT_EQ(s.dense(), (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.rhs(), (std::vector<double>{7, 8, 3, 4}));
  }
  {
    SystemeEssai s(2, 1, true);
    s.remplit({5, 6, 7, 8}, {1, 2});
    // The value goes to the first component and the others get 0, hence {4, 0} from {1, 2}.
    CLThermiqueDirichlet(4.0).applique(&s, 0);
    EXPECT_EQ(s.dense(), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(s.rhs(), (std::vector<double>{4, 0}));
  }
  {
    // One block: the -1 overwrites the 1, so -x = -value.
    SystemeEssai s(1, 1, true);
    s.remplit({5}, {1});
    CLThermiqueNeummann n;
    *n.set_valeurs() = 3.0;
    n.applique(&s, 0);
    EXPECT_EQ(s.dense(), (std::vector<double>{-1}));
    EXPECT_EQ(s.rhs(), (std::vector<double>{-3}));
  }
}

// Every class packs, travels as (index, size) + bytes and comes back equal.
TEST_F(ClassesCL, EmballageAllerRetour)
{
  const int f[] = {1, 0, 2};
  const double v[] = {1.5, -2.0, 3.25};
  const double b[] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
  Vecteur<double> w(3);
  *w.element(0) = 4.0;
  *w.element(2) = -1.0;
  CLThermiqueNeummann neu;
  *neu.set_valeurs() = 2.5;
  std::vector<std::unique_ptr<ConditionLimite>> cas;
  cas.emplace_back(new CLDirichlet(3, f, v, b, true));
  cas.emplace_back(new CLDirichlet(0, f, v, nullptr, false));
  cas.emplace_back(new CLVecteurDirichlet(3, f, v));
  cas.emplace_back(new CLThermiqueDirichlet(6.0));
  cas.emplace_back(neu.Copie());
  cas.emplace_back(new CLvitesseImposee(w));
  cas.emplace_back(new CLStokesMini(3, f, v));
  cas.emplace_back(new CLDefault());
  for (const auto& c : cas) {
    SCOPED_TRACE(c->getType());
    const int taille = c->size_pack();
    // The extra byte keeps the buffers non-empty when the packed size is 0.
    std::vector<char> octets(taille + 1, 0), retour(taille + 1, 0);
    EXPECT_EQ(c->pack(octets.data()), taille);
    std::unique_ptr<ConditionLimite> r(ConditionLimite::creeParIndice(c->getIndiceType()));
    // The receiver knows just the index and the size, so alloue must recover the dimensions from
    // the size before unpack can fill them.
    r->alloue(taille);
    r->unpack(octets.data());
    EXPECT_EQ(r->size_pack(), taille);
    r->pack(retour.data());
    EXPECT_EQ(octets, retour);
    std::ostringstream a, z;
    c->affiche(a);
    r->affiche(z);
    EXPECT_EQ(a.str(), z.str());
    std::unique_ptr<ConditionLimite> copie(c->Copie());
    std::ostringstream y;
    copie->affiche(y);
    // The copy of a CLThermiqueDirichlet holds 0 instead of the original value, as
    // AffichagesEtMessages checks, so its printout differs.
    if (std::string(c->getType()) != "CLThermiqueDirichlet") {
      EXPECT_EQ(a.str(), y.str());
    }
  }
}

TEST_F(ClassesCL, DirichletAlloueRetrouveLaDimension)
{
  // The sizes follow 5 + 12 d + 8 d * d: 25 for d = 1, 61 for d = 2, 113 for d = 3. A size of 5 or
  // less gives dimension 0.
  const std::pair<int, int> cas[] = {{5, 0}, {1, 0}, {4, 0}, {25, 1}, {61, 2}, {113, 3}};
  for (auto [taille, d] : cas) {
    CLDirichlet c;
    c.alloue(taille);
    EXPECT_EQ(c.nbComp(), d) << taille;
  }
  const int f[] = {1, 1};
  const double v[] = {0, 0};
  CLDirichlet deux(2, f, v, nullptr, false);
  // Size 0 leaves an existing condition as it is. The packed size is 61 even though this one has
  // no basis: the room for it is counted anyway.
  deux.alloue(0);
  EXPECT_EQ(deux.nbComp(), 2);
  EXPECT_EQ(deux.size_pack(), 61);
}

TEST_F(ClassesCL, FusionneEtAlloueEtInitialise)
{
  const int fa[] = {1, 1}, fb[] = {1, 0};
  const double va[] = {2, 4}, vb[] = {-3, 0};
  CLDirichlet a(2, fa, va, nullptr, false), b(2, fb, vb, nullptr, false);
  // Where both impose a component, the larger magnitude wins: -3 replaces 2. Component 1 is free
  // in b, so a keeps its 4.
  a.fusionne(&b);
  EXPECT_EQ(a.get_est_cl(0), 1);
  EXPECT_EQ(a.get_est_cl(1), 1);
  EXPECT_EQ(a.get_valeurs()[0], -3.0);
  EXPECT_EQ(a.get_valeurs()[1], 4.0);
  // A free component takes the other's value; a tie keeps ours.
  const int fc[] = {0, 1};
  const double vc[] = {0, -4};
  CLDirichlet c(2, fc, vb, nullptr, false), e(2, fc, vc, nullptr, false);
  c.fusionne(&a);
  EXPECT_EQ(c.get_valeurs()[0], -3.0);
  EXPECT_EQ(c.get_valeurs()[1], 4.0);
  e.fusionne(&c);
  EXPECT_EQ(e.get_valeurs()[1], -4.0);
  // Another class: a message, nothing changes.
  CLThermiqueDirichlet t(9.0);
  testing::internal::CaptureStdout();
  a.fusionne(&t);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("impossible de mélanger"), std::string::npos);
  EXPECT_EQ(a.get_valeurs()[0], -3.0);

  // Real flags are turned into integers with the limit at 0.5, which itself counts as imposed.
  const double drapeaux[] = {0.49, 0.5, 1.2};
  const double valeurs[] = {1, 2, 3};
  CLDirichlet r;
  EXPECT_EQ(r.AlloueEtInitialise(3, drapeaux, valeurs, nullptr, false), &r);
  EXPECT_EQ(r.get_est_cl(0), 0);
  EXPECT_EQ(r.get_est_cl(1), 1);
  EXPECT_EQ(r.get_est_cl(2), 1);
  // Without a basis, getBase returns the shared baseAbsente, recognised by its address.
  EXPECT_EQ(r.getBase(), &baseAbsente);
}

TEST_F(ClassesCL, DirichletLuDansUnBloc)
{
  DossierTemporaire dossier;
  const std::string fichier = dossier / "cl.kwd";
  std::ofstream(fichier) << "{ CL= { Type= CLDirichlet } { Data= { Dimension= 3 } { Degres= 1 2 1 } "
                            "{ Valeurs= 2.0 0.0 -1.0 } { Facteur= 3.5 } } }\n"
                            "{ Autre= { Type= CLDirichlet } }\n";
  ManagerDeFichier donnees(fichier);
  std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("CL"));
  std::unique_ptr<ConditionLimite> c(ConditionLimite::creeConditionLimite(bloc.get()));
  ASSERT_STREQ(c->getType(), "CLDirichlet");
  EXPECT_EQ(static_cast<CLDirichlet*>(c.get())->donneFacteur(), 3.5);
  SystemeEssai s(3, 1, false);
  s.remplit(spd(3), {1, 1, 1});
  c->applique(&s, 0);
  // Component 1 has flag 2 and keeps its 1; the factor 3.5 is stored but does not scale the
  // values. The system is declared non-symmetric, otherwise elimination would change that 1 into 1
  // - 2 * 0.5 + 1 * 0.25 = 0.25.
  EXPECT_EQ(s.rhs(), (std::vector<double>{2.0, 1.0, -1.0}));
  std::unique_ptr<ManagerDeFichier> autre(donnees.creeManagerCle("Autre"));
  std::unique_ptr<ConditionLimite> vide(ConditionLimite::creeConditionLimite(autre.get()));
  // A block without Data still gives a condition, of dimension 0.
  EXPECT_EQ(vide->nbComp(), 0);
}

TEST_F(ClassesCL, AffichagesEtMessages)
{
  std::ostringstream o;
  CLvitesseImposee().affiche(o);
  EXPECT_EQ(o.str(), "vitesse : \nvecteur_vide");
  testing::internal::CaptureStderr();
  std::unique_ptr<ConditionLimite> t(CLThermiqueDirichlet(5.0).Copie());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("CLThermiqueDirichlet::Copie(), A FAIRE ..."),
            std::string::npos);
  EXPECT_EQ(t->get_valeurs()[0], 0.0);
  testing::internal::CaptureStdout();
  CLvitesseDDL ddl;
  EXPECT_EQ(ddl.size_pack(), 0);
  // There are no values behind this class, so a caller must expect a null pointer.
  EXPECT_EQ(ddl.get_valeurs(), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("a faire : NUVint CLvitesseDDL :: size_pack() const"),
            std::string::npos);
}

Vecteur<double> vec(std::initializer_list<double> l)
{
  Vecteur<double> v(static_cast<std::uint32_t>(l.size()));
  std::uint32_t i = 0;
  for (double x : l) *v.element(i++) = x;
  return v;
}

TEST(Plan, TestsDePointAvecTolerance)
{
  // The tolerance is static and shared by all planes, so it is put back before the test ends.
  const double precedente = Plan::tolerance;
  Plan p(vec({0, 0, 0}), vec({0, 0, 1}));
  EXPECT_TRUE(p.Sur_le_plan(vec({1, 1, 0})));
  EXPECT_TRUE(p.Sur_le_plan(vec({0, 0, 0})));
  EXPECT_FALSE(p.Sur_le_plan(vec({1, 1, 1e-12})));
  // The opposite half-space is the side the normal points to; Dans_demi_espace is the other side
  // and includes the plane itself. With tolerance 0, a height of 1e-12 is already off the plane.
  EXPECT_TRUE(p.Dans_demi_espace_oppose_strict(vec({1, 1, 1e-12})));
  EXPECT_FALSE(p.Dans_demi_espace_strict(vec({1, 1, 0})));
  EXPECT_TRUE(p.Dans_demi_espace(vec({1, 1, 0})));
  EXPECT_TRUE(p.Dans_demi_espace_strict(vec({0, 3, -2})));
  Plan::tolerance = 1e-6;
  EXPECT_TRUE(p.Sur_le_plan(vec({1, 1, 1e-12})));
  EXPECT_FALSE(p.Dans_demi_espace_oppose_strict(vec({1, 1, 1e-12})));
  // Equality ignores the length and sign of the normal and the choice of point in the plane; a
  // parallel plane at another height is different.
  EXPECT_TRUE(p == Plan(vec({0, 0, 0}), vec({0, 0, -3})));
  EXPECT_TRUE(p == Plan(vec({5, 2, 0}), vec({0, 0, 2})));
  Plan::tolerance = precedente;
  EXPECT_EQ(Plan::tolerance, 0.0);
  // With a zero normal the product with any offset is 0, so the point counts as on the plane.
  EXPECT_TRUE(Plan(vec({1, 2, 3}), vec({0, 0, 0})).Sur_le_plan(vec({7, 8, 9})));
  // The first two coordinates alone would satisfy the equation; the answer is false because the
  // sizes differ.
  EXPECT_FALSE(Plan(vec({0, 0}), vec({0, 1})).Sur_le_plan(vec({1, 0, 0})));
  EXPECT_TRUE(p != Plan(vec({0, 0, 1}), vec({0, 0, 1})));
  std::ostringstream o;
  o << Plan();
  EXPECT_EQ(o.str(), "plan_vide\n");
}

TEST(Plan, LuDansUnBloc)
{
  DossierTemporaire dossier;
  const std::string fichier = dossier / "plan.kwd";
  std::ofstream(fichier) << "{ P= { dimension= 2 } { point= 1 2 } { normale= 0 1 } } { Q= { point= 1 2 } }\n";
  ManagerDeFichier donnees(fichier);
  Plan p;
  std::unique_ptr<ManagerDeFichier> bp(donnees.creeManagerCle("P")), bq(donnees.creeManagerCle("Q"));
  p.Lire_MDF(bp.get());
  // The plane is the line y = 2: (5 - 1) * 0 + (2 - 2) * 1 = 0.
  EXPECT_TRUE(p.Sur_le_plan(vec({5, 2})));
  testing::internal::CaptureStderr();
  // Both missing keys are reported in one reading: the first does not stop the search for the
  // second.
  p.Lire_MDF(bq.get());
  const std::string e = testing::internal::GetCapturedStderr();
  EXPECT_NE(e.find("la cle dimension du plan n'a pas ete detectee"), std::string::npos);
  EXPECT_NE(e.find("la cle normale du plan n'a pas ete detectee"), std::string::npos);
  EXPECT_EQ(p.donnePoint()[1], 2.0);
}

} // namespace
