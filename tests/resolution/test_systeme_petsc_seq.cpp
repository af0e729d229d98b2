// The sequential PETSc system: its tables (ordering, preallocation counts with
// and without coupling groups), its two allocations, the right-hand-side
// read-out and a solve, on node and element systems. Every process builds a
// system of its own on PETSC_COMM_SELF, so the results are the same at every
// process count.
#include <petscsys.h>

#include "MaillageSeqEssai.h"

#include "commun/ContexteEssai.h"
#include "maillage/GenerateurBoite.h"
#include "enregistrement/Enregistrement.h"
#include "resolution/AssembleurLocal.h"
#include "resolution/ContextePetsc.h"
#include "resolution/SLNuvPetscSeq.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace NuvSystemeLineaire;
using namespace essai;

namespace {

void enregistre()
{
  static bool fait = false;
  if (fait) return;
  fait = true;
  modeVerbeux = false;
  enregistreExemplaires();
}

std::unique_ptr<SLNuvPetscSeq> nouveau()
{
  enregistre();
  std::unique_ptr<SystemeLineaire> s(SystemeLineaire::creeSystemeLineaire("SLNuvPetscSeq"));
  auto* seq = dynamic_cast<SLNuvPetscSeq*>(s.get());
  EXPECT_NE(seq, nullptr);
  s.release();
  return std::unique_ptr<SLNuvPetscSeq>(seq);
}

std::vector<int> compteurs(SLNuvPetscSeq& s)
{
  ContextePetsc& c = *s.donneContextePetsc();
  if (!c.nnzDiagonal) return {};
  return std::vector<int>(c.nnzDiagonal.get(), c.nnzDiagonal.get() + c.nbBlocs);
}

TEST(SLNuvPetscSeq, RepondASesNoms)
{
  auto s = nouveau();
  std::unique_ptr<SystemeLineaire> suffixe(s->creeSiNom("SLNuvPetscSeqAutre"));
  EXPECT_NE(suffixe, nullptr);
  EXPECT_EQ(s->creeSiNom("SLNuvPetscPar"), nullptr);
}

TEST(SLNuvPetscSeq, OrdreEtComptesDesNoeuds)
{
  auto s = nouveau();
  auto m = triangleQuatre();
  ASSERT_EQ(s->init_systeme(1, nullptr, 0, 0, m.get(), nullptr, nullptr), 0);
  ContextePetsc& c = *s->donneContextePetsc();
  EXPECT_EQ(c.nbBlocs, 6);
  EXPECT_EQ(c.entite, 0);
  std::vector<PetscInt> numeros = {1, 2, 3, 4, 5, 6, 0};
  ASSERT_EQ(AOApplicationToPetsc(c.ordre, 7, numeros.data()), 0);
  EXPECT_EQ(numeros, (std::vector<PetscInt>{0, 1, 2, 3, 4, 5, 6}));
  // The node and its neighbours.
  EXPECT_EQ(compteurs(*s), (std::vector<int>{3, 3, 3, 5, 5, 5}));

  // Group {1, 2, 4}: 1 and 2 are not neighbours and gain one each; 4 already
  // touches both.
  int groupes[] = {1, 1, 2, 4};
  int debuts[] = {1, 4};
  s->init_systeme(2, nullptr, 0, 0, m.get(), groupes, debuts);
  EXPECT_EQ(compteurs(*s), (std::vector<int>{4, 4, 3, 5, 5, 5}));
  EXPECT_EQ(s->donneContextePetsc()->tailleLocale, 12);
}

TEST(SLNuvPetscSeq, OrdreEtComptesDesElements)
{
  auto s = nouveau();
  auto m = triangleQuatre();
  s->init_systeme(2, nullptr, 1, 0, m.get(), nullptr, nullptr);
  ContextePetsc& c = *s->donneContextePetsc();
  EXPECT_EQ(c.entite, 1);
  EXPECT_EQ(c.nbBlocs, 4);
  std::vector<PetscInt> numeros = {0, 1, 2, 3};
  AOApplicationToPetsc(c.ordre, 4, numeros.data());
  EXPECT_EQ(numeros, (std::vector<PetscInt>{0, 1, 2, 3}));
  EXPECT_EQ(compteurs(*s), (std::vector<int>{4, 2, 2, 2}));

  // Element numbers reach the rows as they are, without the node shift.
  ASSERT_EQ(s->allocate_systeme(0), 0);
  s->annule(0);
  int elements[] = {2, 0};
  double valeurs[] = {1, 2, 3, 4};
  s->ajoute_b_loc(2, elements, valeurs);
  s->assemble(0);
  std::vector<double> b(8, -1.0);
  s->get_second_membre(b.data(), 0);
  EXPECT_EQ(b, (std::vector<double>{3, 4, 0, 0, 1, 2, 0, 0}));
}

TEST(SLNuvPetscSeq, AllocationRapideOuLente)
{
  auto s = nouveau();
  auto m = triangleQuatre();
  s->init_systeme(1, nullptr, 0, 0, m.get(), nullptr, nullptr);
  testing::internal::CaptureStdout();
  EXPECT_EQ(s->allocate_systeme(0), 0);
  std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_NE(sortie.find(" RAPIDE \n"), std::string::npos) << sortie;

  // The set-up with allocation frees the counts: a later allocation has none.
  testing::internal::CaptureStdout();
  EXPECT_EQ(s->initialiseEtAlloueSurMaillage(1, m.get(), 0), 0);
  EXPECT_EQ(s->allocate_systeme(1), 0);
  sortie = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(compteurs(*s).empty());
  EXPECT_NE(sortie.find("ATTENTION : ASSEMBLAGE LENT \n"), std::string::npos) << sortie;
  EXPECT_NE(sortie.find("peu importe le parametre iCasse"), std::string::npos) << sortie;
  EXPECT_NE(s->donneContextePetsc()->A, nullptr);
}

// Mass-like element matrices [[2 1 1] [1 2 1] [1 1 2]] times a known x give
// the right-hand side; the solve must find x again, and the read-out copies
// what it is asked for and never more than the vector holds.
TEST(SLNuvPetscSeq, ResolutionEtSecondMembre)
{
  auto s = nouveau();
  auto m = triangleQuatre();
  ASSERT_EQ(s->initialiseEtAlloueSurMaillage(1, m.get(), 0), 0);
  s->annule(0);
  const std::vector<double> xe = {1.0, -2.0, 0.5, 3.0, 4.0, -1.0};
  for (int e = 0; e < 4; ++e) {
    int noeuds[3];
    double a[9], b[3];
    for (int i = 0; i < 3; ++i) noeuds[i] = m->donneT(e)[i] - 1;
    for (int i = 0; i < 3; ++i) {
      b[i] = 0.0;
      for (int j = 0; j < 3; ++j) {
        a[3 * i + j] = i == j ? 2.0 : 1.0;
        b[i] += a[3 * i + j] * xe[noeuds[j]];
      }
    }
    s->ajoute_a_loc(3, noeuds, 3, noeuds, a);
    s->ajoute_b_loc(3, noeuds, b);
  }
  // Row -1 is dropped.
  int absent[] = {-1};
  double ignore[] = {1e9};
  s->ajoute_b_loc(1, absent, ignore);
  s->assemble(0);

  std::vector<double> tout(6), trois(6, 7.0), trop(8, 7.0);
  s->get_second_membre(tout.data(), 0);
  s->get_second_membre(trois.data(), 3);
  EXPECT_EQ(std::vector<double>(trois.begin(), trois.begin() + 3), std::vector<double>(tout.begin(), tout.begin() + 3));
  EXPECT_EQ(trois[3], 7.0);
  testing::internal::CaptureStdout();
  s->get_second_membre(trop.data(), 8);
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_NE(sortie.find("SLNuvPetscSeq::get_second_membre isize too large 8"), std::string::npos) << sortie;
  EXPECT_EQ(std::vector<double>(trop.begin(), trop.begin() + 6), tout);
  EXPECT_EQ(trop[6], 7.0);
  EXPECT_EQ(trop[7], 7.0);
  // Node 1 (row 0) gets 2 x1 + x4 + x6 from its one element.
  EXPECT_DOUBLE_EQ(tout[0], 2.0 * xe[0] + xe[3] + xe[5]);

  s->setMethode(2);
  s->setPreconditionneur(0);
  s->setToleranceAbsolue(1e-14);
  // The codes' CG with Jacobi, then PETSc's algebraic multigrid chosen by an
  // option, which takes the point matrix of a block size of 1.
  for (const char* precond : {"", "gamg"}) {
    SCOPED_TRACE(precond);
    if (*precond) PetscOptionsSetValue(nullptr, "-pc_type", precond);
    std::vector<double> x(6, 0.0);
    EXPECT_EQ(s->Resoudre(x.data()), 0);
    if (*precond) PetscOptionsClearValue(nullptr, "-pc_type");
    EXPECT_GT(s->getCodeDeConvergence(), 0);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(x[i], xe[i], 1e-10) << i;
  }
}

// True residuals asked for (residual-norm code 0): without a preconditioner
// option the codes' preconditioner gives way to none, as the system does for
// its residuals; a preconditioner named by a PETSc option stays for the solve
// and the residuals are still the true ones, |b - A x|.
TEST(SLNuvPetscSeq, UnPreconditionneurDesOptionsResteAvecLesResidusVrais)
{
  auto m = triangleQuatre();
  struct Cas {
    const char* option;
    const char* attendu;
  };
  for (const Cas& c : {Cas{"", "none"}, Cas{"jacobi", "jacobi"}, Cas{"sor", "sor"}}) {
    SCOPED_TRACE(c.option);
    auto s = nouveau();
    ASSERT_EQ(s->initialiseEtAlloueSurMaillage(1, m.get(), 0), 0);
    s->annule(0);
    const std::vector<double> xe = {1.0, -2.0, 0.5, 3.0, 4.0, -1.0};
    for (int e = 0; e < 4; ++e) {
      int noeuds[3];
      double a[9], b[3];
      for (int i = 0; i < 3; ++i) noeuds[i] = m->donneT(e)[i] - 1;
      for (int i = 0; i < 3; ++i) {
        b[i] = 0.0;
        for (int j = 0; j < 3; ++j) {
          // Unequal diagonals, so that a preconditioned residual differs.
          a[3 * i + j] = i == j ? 2.0 + 3.0 * noeuds[i] : 1.0;
          b[i] += a[3 * i + j] * xe[noeuds[j]];
        }
      }
      s->ajoute_a_loc(3, noeuds, 3, noeuds, a);
      s->ajoute_b_loc(3, noeuds, b);
    }
    s->assemble(0);
    s->setMethode(2);
    s->setPreconditionneur(0);
    s->setResiduPreconditionne(0);
    s->setToleranceAbsolue(1e-13);
    if (*c.option) PetscOptionsSetValue(nullptr, "-pc_type", c.option);
    std::vector<double> x(6, 0.0);
    // |b| from x = 0: the true initial residual.
    std::vector<double> b(6);
    s->get_second_membre(b.data(), 0);
    double normeB = 0.0;
    for (double v : b) normeB += v * v;
    normeB = std::sqrt(normeB);
    EXPECT_NEAR(s->GetResidu(x.data()), normeB, 1e-12 * normeB);
    EXPECT_EQ(s->Resoudre(x.data()), 0);
    if (*c.option) PetscOptionsClearValue(nullptr, "-pc_type");
    PC pc = nullptr;
    KSPGetPC(s->donneContextePetsc()->ksp, &pc);
    PCType type = nullptr;
    PCGetType(pc, &type);
    EXPECT_STREQ(type, c.attendu);
    EXPECT_NEAR(s->getNormeDuResiduInitial(), normeB, 1e-12 * normeB);
    EXPECT_GT(s->getCodeDeConvergence(), 0);
    EXPECT_LT(s->getNormeDuResidu(), 1e-12);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(x[i], xe[i], 1e-10) << i;
  }
}

// Four unknowns per node on tetrahedra: element systems K_e (x) I + M_e (x) T
// (P1 stiffness, P1 mass, T = tridiag(1, 4, 1)), symmetric positive definite.
// ajoute_a_loc takes them block-major (node block (i, j) of 16 values after
// 16 (n i + j)) and ajoute_a_loc_bloc point row-major (entry (4 i + r, 4 j + c)
// at 16 n i + 4 n r + 4 j + c, with n = 4 nodes); either way the default
// solver finds x again in a few dozen iterations.
TEST(SLNuvPetscSeq, BlocsDeQuatreSurTetraedres)
{
  const MaillageGenere g = generateur::boiteTetraedres(3, 3, 3, false);
  std::vector<int> t(4, 0);
  t.insert(t.end(), g.lignes.begin(), g.lignes.end());
  auto m = std::make_unique<Maillage>(g.nbNoeuds, 3, g.nbLignes(), 4, 0, t.data(), g.coordonnees.data());
  m->construireTdeT();
  m->construitVoisinage();
  const int N = g.nbNoeuds;
  std::vector<double> xe(static_cast<std::size_t>(4 * N));
  for (std::size_t k = 0; k < xe.size(); ++k) xe[k] = std::sin(0.7 * static_cast<double>(k)) + 0.1 * (k % 4);
  const double T[4][4] = {{4, 1, 0, 0}, {1, 4, 1, 0}, {0, 1, 4, 1}, {0, 0, 1, 4}};
  for (bool parBlocs : {true, false}) {
    SCOPED_TRACE(parBlocs ? "ajoute_a_loc, block-major" : "ajoute_a_loc_bloc, point row-major");
    auto s = nouveau();
    ASSERT_EQ(s->initialiseEtAlloueSurMaillage(4, m.get(), 0), 0);
    std::unique_ptr<AssembleurLocal> assembleur(creeAssembleurLocal("ALPetscSeq"));
    assembleur->associe(*s);
    s->annule(0);
    for (int e = 0; e < g.nbLignes(); ++e) {
      int noeuds[4];
      double p[4][3];
      for (int i = 0; i < 4; ++i) {
        noeuds[i] = m->donneT(e)[i] - 1;
        for (int c = 0; c < 3; ++c) p[i][c] = g.coordonnees[static_cast<std::size_t>(noeuds[i]) * 3 + c];
      }
      // Gradients of the barycentric coordinates: rows of the inverse Jacobian.
      double J[3][3], inv[3][3];
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) J[r][c] = p[c + 1][r] - p[0][r];
      const double det = J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) -
                         J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
                         J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
          inv[c][r] = (J[(r + 1) % 3][(c + 1) % 3] * J[(r + 2) % 3][(c + 2) % 3] -
                       J[(r + 1) % 3][(c + 2) % 3] * J[(r + 2) % 3][(c + 1) % 3]) / det;
      double grad[4][3];
      for (int c = 0; c < 3; ++c) {
        grad[0][c] = 0.0;
        for (int i = 1; i < 4; ++i) {
          grad[i][c] = inv[i - 1][c];
          grad[0][c] -= inv[i - 1][c];
        }
      }
      const double volume = std::fabs(det) / 6.0;
      double a[256], b[16] = {};
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
          double k = 0.0;
          for (int c = 0; c < 3; ++c) k += volume * grad[i][c] * grad[j][c];
          const double masse = volume * (i == j ? 2.0 : 1.0) / 20.0;
          for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
              const double v = (r == c ? k : 0.0) + masse * T[r][c];
              a[parBlocs ? 16 * (4 * i + j) + 4 * r + c : 64 * i + 16 * r + 4 * j + c] = v;
              b[4 * i + r] += v * xe[static_cast<std::size_t>(4 * noeuds[j] + c)];
            }
        }
      if (parBlocs)
        s->ajoute_a_loc(4, noeuds, 4, noeuds, a);
      else
        assembleur->ajoute_a_loc_bloc(4, noeuds, noeuds, a);
      s->ajoute_b_loc(4, noeuds, b);
    }
    s->assemble(0);
    s->setToleranceAbsolue(1e-12);
    std::vector<double> x(xe.size(), 0.0);
    EXPECT_EQ(s->Resoudre(x.data()), 0);
    EXPECT_GT(s->getCodeDeConvergence(), 0);
    EXPECT_LT(s->getNombreIterations(), 200);
    for (std::size_t k = 0; k < x.size(); ++k) ASSERT_NEAR(x[k], xe[k], 1e-8) << "unknown " << k;
  }
}

// One value per node is stored as a point matrix, as the distributed system
// does; larger blocks as a block matrix. Both allocations agree.
TEST(SLNuvPetscSeq, StockageParPointsPourUneValeurParNoeud)
{
  struct Cas {
    int bs;
    MatType type;
  };
  const Cas table[] = {{1, MATSEQAIJ}, {2, MATSEQBAIJ}};
  auto m = triangleQuatre();
  for (const Cas& c : table)
    for (bool allocationSeparee : {true, false}) {
      SCOPED_TRACE(std::to_string(c.bs) + (allocationSeparee ? ", allocate_systeme" : ", a la mise en place"));
      auto s = nouveau();
      testing::internal::CaptureStdout();
      if (allocationSeparee) {
        s->init_systeme(c.bs, nullptr, 0, 0, m.get(), nullptr, nullptr);
        ASSERT_EQ(s->allocate_systeme(0), 0);
      } else {
        ASSERT_EQ(s->initialiseEtAlloueSurMaillage(c.bs, m.get(), 0), 0);
      }
      testing::internal::GetCapturedStdout();
      MatType type = nullptr;
      MatGetType(s->donneContextePetsc()->A, &type);
      EXPECT_STREQ(type, c.type);
    }
}

} // namespace
