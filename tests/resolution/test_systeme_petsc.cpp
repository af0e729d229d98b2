/*
 * Runs the linear system on small block matrices whose solution is known in advance, and compares
 * what comes back (solutions, codes, PETSc objects, printed text, files) with values worked out
 * beside each test. Most tests build a fresh fixture, set codes or options on it, run one action
 * under captured output, then look at the getters or at the KSP itself. The calls on
 * PETSC_COMM_WORLD are collective, so every process runs the same steps, while text printed by the
 * root alone is checked on rank 0. Verbosity, message language and the PETSc option database are
 * global: a test that changes them has to put them back for the next one.
 */
#include "SystemePetscEssai.h"
#include "commun/DossierTemporaire.h"

#include "resolution/ContextePetsc.h"
#include "resolution/SLNuvPetscDefault.h"
#include "resolution/SLNuvPetscPreCondUser.h"
#include "resolution/TestsConvergence.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Processus.h"

#include <petscksp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The PETSc-bound system core on hand-made systems: solves against a known
// solution, solver configuration by codes, the convergence tests, the user
// block preconditioner and the saved files.

using namespace NuvSystemeLineaire;

namespace {

// Needs PETSc initialised, since PETSC_COMM_WORLD has no usable value before that.
int rang()
{
  int r = 0;
  MPI_Comm_rank(PETSC_COMM_WORLD, &r);
  return r;
}

int nbProcessus()
{
  int n = 1;
  MPI_Comm_size(PETSC_COMM_WORLD, &n);
  return n;
}

// One folder for every process: the master's, removed with `dossier`.
std::string dossierDuMaitre(std::unique_ptr<DossierTemporaire>& dossier)
{
  std::string chemin;
  // The other processes leave `dossier` null, so the folder is created once and removed once, when
  // rank 0 lets go of it.
  if (rang() == 0) {
    dossier = std::make_unique<DossierTemporaire>();
    chemin = dossier->chemin.string();
  }
  // The length goes first: the receivers hold an empty string and must size it before the
  // characters arrive. On rank 0 the resize changes nothing.
  int taille = static_cast<int>(chemin.size());
  MPI_Bcast(&taille, 1, MPI_INT, 0, PETSC_COMM_WORLD);
  chemin.resize(static_cast<std::size_t>(taille));
  MPI_Bcast(chemin.data(), taille, MPI_CHAR, 0, PETSC_COMM_WORLD);
  return chemin;
}

// A final newline gives no extra entry, while blank lines inside the text are kept: "a\n\nb\n"
// gives three entries, the second one empty. The line counts checked below depend on this.
std::vector<std::string> lignes(const std::string& texte)
{
  std::vector<std::string> resultat;
  std::istringstream flux(texte);
  for (std::string ligne; std::getline(flux, ligne);) resultat.push_back(ligne);
  return resultat;
}

// Output of an action on this process.
template <class Action>
std::string sortieDe(Action action)
{
  ::testing::internal::CaptureStdout();
  // A failed ASSERT inside the action leaves the lambda and not the test: the capture still ends
  // properly and the caller goes on. Where the test itself must stop, the action stores its code
  // and the caller asserts on it.
  action();
  // Text written through printf may still sit in the stdio buffer; flushing it puts it in the
  // capture.
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

// A report line: the label padded to 36 characters, " : ", the value.
std::string ligneRapport(const std::string& libelle, const std::string& valeur)
{
  // The label must not exceed 36 characters: the subtraction is unsigned, and a longer label would
  // ask for a huge string. "*     Resolution method " has 24 characters, so 12 spaces follow it
  // before the separator.
  return libelle + std::string(36 - libelle.size(), ' ') + " : " + valeur;
}

// Keeps PETSc's own error reports off the console inside a scope.
struct ErreursPetscSilencieuses {
  ErreursPetscSilencieuses() { PetscPushErrorHandler(PetscReturnErrorHandler, nullptr); }
  // PETSc keeps its error handlers on a stack, so this pop has to match the push of the
  // constructor; scopes may nest but not overlap.
  ~ErreursPetscSilencieuses() { PetscPopErrorHandler(); }
};

} // namespace

// Solves from a zero guess with codes 2 and 0, which the report names cg and jacobi. Conjugate
// gradients need a symmetric positive definite matrix, and the fixture gives one: 6 on the
// diagonal outweighs at most 3 times 0.5 inside a block of 4 plus two neighbours at -1.
TEST(SystemePetsc, SolveMatchesTheKnownSolutionAndReportsInEnglish)
{
  for (int bs : {1, 4}) {
    essai::SystemePetsc s(bs, 5);
    s.setMethode(2);
    s.setPreconditionneur(0);
    std::vector<double> x(s.exacte.size(), 0.0);
    modeVerbeux = true;
    const std::string sortie = sortieDe([&] { ASSERT_EQ(s.Resoudre(x.data()), 0); });
    EXPECT_LT(s.ecart(x), 1e-7) << "bs " << bs;
    // PETSc's reason is 3; the system may add 5 when the recomputed residual
    // differs from the recurrence's, both far below the threshold.
    EXPECT_GT(s.getCodeDeConvergence(), 0);
    EXPECT_GT(s.getNombreIterations(), 0);
    EXPECT_GT(s.getNormeDuResiduInitial(), 1.0);
    EXPECT_LE(s.getNormeDuResidu(), 1e-8);
    // The solve and the getters were checked on every process; the report is read on rank 0 alone.
    if (rang() != 0) continue;
    const auto l = lignes(sortie);
    ASSERT_GE(l.size(), 9u) << sortie;
    EXPECT_EQ(l[0], ligneRapport("*     Resolution method ", "cg"));
    EXPECT_EQ(l[1], ligneRapport("*     Preconditionner ", "jacobi with "));
    EXPECT_EQ(l[2], "*");
    char valeur[64];
    // The report is compared as text, so the getter and the printed line must agree to 15
    // significant digits.
    std::snprintf(valeur, sizeof valeur, "%.14e", s.getNormeDuResiduInitial());
    EXPECT_EQ(l[3], ligneRapport("*     Initial Residual ", valeur));
    EXPECT_EQ(l[4], "*");
    EXPECT_EQ(l[5], ligneRapport("*     Number of iterations  ", std::to_string(s.getNombreIterations())));
    // The report shows PETSc's own reason, 3, even where the getter returns the raised value, 3 +
    // 5 = 8.
    EXPECT_EQ(l[6], ligneRapport("*     Convergency code      ", "3"));
    std::snprintf(valeur, sizeof valeur, "%.14e", s.getNormeDuResidu());
    EXPECT_EQ(l[7], ligneRapport("*     Final Residual Norm   ", valeur));
    // The elapsed time changes from run to run, so just the label and the unit at the end of the
    // line are compared.
    EXPECT_EQ(l[8].rfind(ligneRapport("*     PETSC : Resolution time ", ""), 0), 0u) << l[8];
    EXPECT_EQ(l[8].substr(l[8].size() - 8), " seconds");
  }
}

// Each row sets a preconditioner code and its options on a new system, configures the solver
// without solving, then asks PETSc which types and fill levels it really holds. The printed line
// is compared apart, so a report that disagrees with the PETSc objects is noticed.
TEST(SystemePetsc, PreconditionerCodesGiveTheirTypesAndReportLine)
{
  // Codes 5 and 2 depend on the process count: on one process ILU or SOR is the preconditioner
  // itself, on several it sits inside a block Jacobi. The option PCFactorSetLevels = 3 shows in
  // the nested case (3 levels), while a single process stays at 1.
  const bool plusieurs = nbProcessus() > 1;
  struct Cas {
    int code;
    const char* type;
    const char* sousType; // null: no sub-preconditioner queried
    int niveau;           // -1: not checked
    std::string ligne;    // the report line after the label
    std::vector<std::pair<const char*, int>> options;
  };
  // For several two-digit codes the last digit is the fill level: 21 gives ILU at level 1, 42 ICC
  // at level 2, 33 ILU at level 3. Codes 35 and 39 do not follow this and select SOR and ILU.
  // ILU_FILLIN = 2 brings code 33 down to level 2, while PCILUFill = 3 leaves code 20 at level 0.
  const std::vector<Cas> cas = {
    {0, "jacobi", nullptr, -1, "jacobi with ", {}},
    {11, "none", nullptr, -1, "none with ", {}},
    {21, "bjacobi", "ilu", 1, "bjacobi with ILU, Blocks of 1", {}},
    {20, "bjacobi", "ilu", 0, "bjacobi with ILU, Blocks of 0", {{"PCILUFill", 3}}},
    {42, "bjacobi", "icc", 2, "bjacobi with ICC, Blocks of 2", {}},
    {33, "asm", "ilu", 3, "asm with ILU, Blocks of 3", {}},
    {33, "asm", "ilu", 2, "asm with ILU, Blocks of 2", {{"ILU_FILLIN", 2}}},
    {35, "asm", "sor", -1, "asm with SOR", {}},
    {39, "asm", "ilu", -1, "asm with ILU", {}},
    {5, plusieurs ? "bjacobi" : "ilu", plusieurs ? "ilu" : nullptr, plusieurs ? 3 : 1,
     plusieurs ? "bjacobi with ILU" : "ilu with ", {{"PCFactorSetLevels", 3}}},
    {2, plusieurs ? "bjacobi" : "sor", plusieurs ? "sor" : nullptr, -1, plusieurs ? "bjacobi with SOR" : "sor with ", {}},
  };
  modeVerbeux = true;
  for (const Cas& c : cas) {
    // A new system for each row, so that the options and types of one code cannot carry over to
    // the next.
    essai::SystemePetsc s(1, 4);
    s.setPreconditionneur(c.code);
    // setOption takes the value first and the name second, the reverse of the pairs in the table.
    for (const auto& [nom, valeur] : c.options) s.setOption(valeur, nom);
    int erreur = -1;
    const std::string sortie = sortieDe([&] { erreur = s.configureSolveur(); });
    ASSERT_EQ(erreur, 0) << "code " << c.code;
    PC pc;
    ASSERT_EQ(KSPGetPC(s.contexte().ksp, &pc), 0);
    PCType type;
    ASSERT_EQ(PCGetType(pc, &type), 0);
    EXPECT_STREQ(type, c.type) << "code " << c.code;
    // Without a nested preconditioner the level is read from the outer one, as for code 5 on one
    // process.
    PC sous = pc;
    if (c.sousType) {
      KSP* sousKsp;
      PetscInt n, premier;
      // PETSc gives out the sub-solvers only once the preconditioner is set up, so this also
      // requires configureSolveur to have gone as far as the set-up. The array still belongs to
      // PETSc and is not freed here.
      if (std::string(c.type) == "asm") ASSERT_EQ(PCASMGetSubKSP(pc, &n, &premier, &sousKsp), 0);
      else ASSERT_EQ(PCBJacobiGetSubKSP(pc, &n, &premier, &sousKsp), 0);
      // Looks at the first local block; the others on this process are not examined.
      ASSERT_EQ(KSPGetPC(sousKsp[0], &sous), 0);
      PCType st;
      ASSERT_EQ(PCGetType(sous, &st), 0);
      EXPECT_STREQ(st, c.sousType) << "code " << c.code;
    }
    if (c.niveau >= 0) {
      PetscInt niveau = -1;
      ASSERT_EQ(PCFactorGetLevels(sous, &niveau), 0);
      EXPECT_EQ(niveau, c.niveau) << "code " << c.code;
    }
    if (rang() == 0) {
      const auto l = lignes(sortie);
      ASSERT_EQ(l.size(), 2u) << sortie;
      // No method code was set in this test, so the line shows the default one.
      EXPECT_EQ(l[0], ligneRapport("*     Resolution method ", "gmres")) << "code " << c.code;
      EXPECT_EQ(l[1], ligneRapport("*     Preconditionner ", c.ligne)) << "code " << c.code;
    }
  }
}

TEST(SystemePetsc, MethodCodesAndNamedOptions)
{
  modeVerbeux = true;
  {
    // GMRES keeps the restart length; a code outside the table keeps the type.
    essai::SystemePetsc s(1, 4);
    // PETSc's own default restart is 30, so reading 50 back proves that the value went through.
    s.setRedemarrage(50);
    sortieDe([&] { ASSERT_EQ(s.configureSolveur(), 0); });
    PetscInt redemarrage = 0;
    ASSERT_EQ(KSPGMRESGetRestart(s.contexte().ksp, &redemarrage), 0);
    EXPECT_EQ(redemarrage, 50);
    s.setMethode(17);
    sortieDe([&] { ASSERT_EQ(s.configureSolveur(), 0); });
    KSPType type;
    ASSERT_EQ(KSPGetType(s.contexte().ksp, &type), 0);
    EXPECT_STREQ(type, KSPGMRES);
    // A restart length given to FGMRES applies at once.
    s.setMethode(14);
    sortieDe([&] { ASSERT_EQ(s.configureSolveur(), 0); });
    ASSERT_EQ(KSPGMRESGetRestart(s.contexte().ksp, &redemarrage), 0);
    EXPECT_EQ(redemarrage, 50);
  }
  {
    essai::SystemePetsc s(1, 4);
    s.setMethode(9);
    s.setPreconditionneur(0);
    // The capture runs on each process because configuring is collective; the lines are then read
    // on rank 0.
    const auto l = lignes(sortieDe([&] { ASSERT_EQ(s.configureSolveur(), 0); }));
    if (rang() == 0) {
      ASSERT_FALSE(l.empty());
      EXPECT_EQ(l[0], ligneRapport("*     Resolution method ", "Preconditionned Conjugate Residual"));
    }
  }
  {
    // The first overlap set is the one applied, and every process says so.
    essai::SystemePetsc s(1, 4);
    s.setPreconditionneur(30);
    s.setOption(1, "ASM_OVERLAP");
    s.setOption(2, "ASM_OVERLAP");
    const std::string sortie = sortieDe([&] { ASSERT_EQ(s.configureSolveur(), 0); });
    // Read on every process, unlike the report. On rank 0 it must come ahead of any other line,
    // and with no output at all `at` throws instead of reading past the end.
    EXPECT_EQ(lignes(sortie).at(0), " ASM overlap extend to 1 ");
  }
  for (int code : {13, 15}) {
    // Packages this build lacks: the preconditioner keeps its type.
    essai::SystemePetsc s(1, 4);
    PC pc;
    ASSERT_EQ(KSPGetPC(s.contexte().ksp, &pc), 0);
    PCType avant;
    ASSERT_EQ(PCGetType(pc, &avant), 0);
    // PCGetType hands out a pointer into the PC, which a change of type may release, so the name
    // is copied before the solver is configured.
    const std::string nomAvant = avant;
    s.setPreconditionneur(code);
    const std::string sortie = sortieDe([&] { ASSERT_EQ(s.configureSolveur(), 0); });
    PCType apres;
    ASSERT_EQ(PCGetType(pc, &apres), 0);
    EXPECT_EQ(nomAvant, apres) << "code " << code;
    if (rang() == 0) {
      const auto l = lignes(sortie);
      // One warning line naming the refused code, then the usual two report lines. The
      // configuration itself still returns 0.
      ASSERT_EQ(l.size(), 3u) << sortie;
      EXPECT_EQ(l[0].rfind("Attention : ", 0), 0u);
      EXPECT_NE(l[0].find(std::to_string(code)), std::string::npos);
    }
  }
}

// Entries are kept in order of insertion, duplicates included: the second "val1" raises the count
// to 4, but the search stops at index 0 and finds 12, never 99. Names are case sensitive, and an
// unknown name gives -1.
TEST(SystemePetsc, OptionDictionaryFindsTheFirstEntry)
{
  DictionnaireOptions d;
  d.ajoute("val1", 12);
  d.ajoute("val2", 2);
  d.ajoute("val3", 8);
  d.ajoute("val1", 99);
  EXPECT_EQ(d.nombre(), 4);
  struct Cas { const char* nom; int indice; };
  for (Cas c : {Cas{"val1", 0}, Cas{"val2", 1}, Cas{"val3", 2}, Cas{"eajz", -1}, Cas{"VAL1", -1}})
    EXPECT_EQ(d.cherche(c.nom), c.indice) << c.nom;
  EXPECT_EQ(d.valeur(0), 12);
  EXPECT_EQ(d.valeur(2), 8);
  d.vide();
  EXPECT_EQ(d.nombre(), 0);
  EXPECT_EQ(d.cherche("val1"), -1);
}

// The steps build on one another: the factor 2 put on the matrix is still there after annule(1),
// and the zero matrix left by annule(0) is what makes the inserted block easy to recognise.
// Changing their order changes the expected numbers.
TEST(SystemePetsc, ZeroingScalingProductAndNorm)
{
  modeVerbeux = false;
  essai::SystemePetsc s(2, 3);
  auto& c = s.contexte();
  // Row sums: 6 + 0.5 on each unknown's diagonal block row, -1 per neighbour.
  double somme2 = 0.0;
  const int total = 3 * nbProcessus();
  // With one process there are three block rows of sums 5.5, 4.5 and 5.5, each counted for two
  // unknowns: 2 * (30.25 + 20.25 + 30.25) = 161.5, a norm of about 12.71. The comparisons count as
  // 0 or 1, one per existing neighbour.
  for (int I = 0; I < total; ++I) {
    const double ligne = 6.5 - (I > 0) - (I < total - 1);
    somme2 += 2 * ligne * ligne;
  }
  std::vector<double> resultat(6);
  // With -1 and a null vector the product is taken with a vector of ones. The return value is the
  // norm over all processes, while `resultat` has room for this process's 2 * 3 values.
  EXPECT_NEAR(s.produitParVecteurBloc(-1, 0, 0, 0, nullptr, resultat.data()), std::sqrt(somme2), 1e-12);

  const double avant = s.getNormeSecondMembre();
  double facteur = 2.0;
  // A first argument of 1 scales the right-hand side and leaves the matrix, as the unchanged
  // product shows two lines below; 0 scales the matrix.
  ASSERT_EQ(s.multiplie(1, &facteur), 0);
  EXPECT_NEAR(s.getNormeSecondMembre(), 2 * avant, 1e-12);
  EXPECT_NEAR(s.produitParVecteurBloc(-1, 0, 0, 0, nullptr, resultat.data()), std::sqrt(somme2), 1e-12);
  ASSERT_EQ(s.multiplie(0, &facteur), 0);
  EXPECT_NEAR(s.produitParVecteurBloc(-1, 0, 0, 0, nullptr, resultat.data()), 2 * std::sqrt(somme2), 1e-12);

  // annule(1) leaves the matrix alone and zeroes both vectors.
  ASSERT_EQ(VecSet(c.x, 3.0), 0);
  ASSERT_EQ(s.annule(1), 0);
  PetscReal nx;
  ASSERT_EQ(VecNorm(c.x, NORM_2, &nx), 0);
  EXPECT_EQ(nx, 0.0);
  EXPECT_EQ(s.getNormeSecondMembre(), 0.0);
  EXPECT_NEAR(s.produitParVecteurBloc(-1, 0, 0, 0, nullptr, resultat.data()), 2 * std::sqrt(somme2), 1e-12);
  ASSERT_EQ(s.annule(0), 0);
  // Compared exactly: sums of stored zeros involve no rounding.
  EXPECT_EQ(s.produitParVecteurBloc(-1, 0, 0, 0, nullptr, resultat.data()), 0.0);

  // After the final assembly the pattern stays open (a conversion or a new
  // pattern may follow): a value at a new location is kept. (Checked on one
  // process: this fixture's matrix, unlike the systems', is allowed new
  // blocks only after its first assembly, when PETSc no longer takes new
  // off-process blocks.)
  PetscInt I = 0, J = total - 1;
  // Block row 0 meets the last block column. These are not neighbours once there are more than two
  // blocks, so the location is outside the fixture's pattern.
  double bloc[4] = {1, 1, 1, 1};
  // Allocated beyond the counts, as the systems allow.
  ASSERT_EQ(MatSetOption(c.A, MAT_NEW_NONZERO_ALLOCATION_ERR, PETSC_FALSE), 0);
  if (rang() == 0) {
    ASSERT_EQ(MatSetValuesBlocked(c.A, 1, &I, 1, &J, bloc, ADD_VALUES), 0);
  }
  // Called on every process although only rank 0 added values, because the assembly is collective.
  ASSERT_EQ(s.assemble(0), 0);
  // With total = 3 the block column is 2, whose first scalar column is 2 * 2 = 4. The matrix was
  // zeroed just before, so the value read is exactly the 1 that was added.
  if (rang() == 0 && total > 2 && nbProcessus() == 1) {
    PetscInt ligne = 0, colonne = 2 * J;
    double valeur = -1;
    ASSERT_EQ(MatGetValues(c.A, 1, &ligne, 1, &colonne, &valeur), 0);
    EXPECT_EQ(valeur, 1.0);
  }
  modeVerbeux = true;
}

// Writes the same system in both formats, then loads the binary pair into new PETSc objects and
// compares those with the originals still in memory.
TEST(SystemePetsc, SavedFilesReadBackEqualTheSystem)
{
  modeVerbeux = false;
  std::unique_ptr<DossierTemporaire> dossier;
  const std::string chemin = dossierDuMaitre(dossier);

  essai::SystemePetsc s(4, 3);
  auto& c = s.contexte();
  for (const char* format : {"binaire", "ascii"}) {
    const std::string prefixe = chemin + "/systeme";
    sortieDe([&] { ASSERT_EQ(s.sauvegarde(prefixe, format), 0); });
    // The format is part of the file name, so the two rounds share a prefix without overwriting
    // each other.
    const std::string base = prefixe + "_" + format;
    if (std::string(format) == "ascii") {
      // PETSc's ASCII output is for reading by people: present, not empty.
      int present = 0;
      // Rank 0 looks at the disk for everyone and broadcasts the answer, so that all processes
      // reach the same verdict.
      if (rang() == 0) present = std::filesystem::file_size(base + ".ma") > 0 && std::filesystem::file_size(base + ".vb") > 0;
      MPI_Bcast(&present, 1, MPI_INT, 0, PETSC_COMM_WORLD);
      EXPECT_EQ(present, 1);
      continue;
    }
    PetscViewer vue;
    Mat lue;
    Vec lu;
    ASSERT_EQ(PetscViewerBinaryOpen(PETSC_COMM_WORLD, (base + ".ma").c_str(), FILE_MODE_READ, &vue), 0);
    ASSERT_EQ(MatCreate(PETSC_COMM_WORLD, &lue), 0);
    ASSERT_EQ(MatSetType(lue, MATAIJ), 0);
    // The local sizes are imposed instead of left to PETSc: the products and VecEqual below need
    // both objects to be split over the processes in the same way.
    ASSERT_EQ(MatSetSizes(lue, c.tailleLocale, c.tailleLocale, PETSC_DETERMINE, PETSC_DETERMINE), 0);
    ASSERT_EQ(MatLoad(lue, vue), 0);
    ASSERT_EQ(PetscViewerDestroy(&vue), 0);
    ASSERT_EQ(PetscViewerBinaryOpen(PETSC_COMM_WORLD, (base + ".vb").c_str(), FILE_MODE_READ, &vue), 0);
    ASSERT_EQ(VecDuplicate(c.b, &lu), 0);
    ASSERT_EQ(VecLoad(lu, vue), 0);
    ASSERT_EQ(PetscViewerDestroy(&vue), 0);
    PetscBool egaux = PETSC_FALSE;
    ASSERT_EQ(VecEqual(lu, c.b, &egaux), 0);
    EXPECT_TRUE(egaux);
    // The same operator (products with random vectors) and not empty.
    ASSERT_EQ(MatMultEqual(c.A, lue, 5, &egaux), 0);
    EXPECT_TRUE(egaux);
    // Two zero matrices would also pass the product comparison; a positive norm rules that out.
    PetscReal norme = 0;
    ASSERT_EQ(MatNorm(lue, NORM_FROBENIUS, &norme), 0);
    EXPECT_GT(norme, 0.0);
    MatDestroy(&lue);
    VecDestroy(&lu);
  }
  // Rank 0 deletes the folder when `dossier` goes out of scope, so it waits here until every
  // process has finished reading.
  MPI_Barrier(PETSC_COMM_WORLD);
  modeVerbeux = true;
}

TEST(SystemePetsc, MonitorKeepsTheBestIterateAndTheInitialGuess)
{
  modeVerbeux = false;
  {
    // The exact solution as initial guess: the absolute test stops at
    // iteration 0 and the guess comes back.
    essai::SystemePetsc s(1, 5);
    s.activeMoniteur();
    s.setTestConvergence(0);
    // The vector passed to Resoudre is both the initial guess and the result.
    std::vector<double> x = s.exacte;
    ASSERT_EQ(s.Resoudre(x.data()), 0);
    EXPECT_EQ(s.getNombreIterations(), 0);
    EXPECT_GT(s.getCodeDeConvergence(), 0);
    EXPECT_LT(s.ecart(x), 1e-12);
  }
  {
    essai::SystemePetsc s(4, 4);
    s.activeMoniteur();
    std::vector<double> x(s.exacte.size(), 0.0);
    ASSERT_EQ(s.Resoudre(x.data()), 0);
    EXPECT_GT(s.getCodeDeConvergence(), 0);
    EXPECT_LT(s.ecart(x), 1e-7);
  }
  {
    // Iteration limit: the best iterate, measured where it is.
    essai::SystemePetsc s(1, 8);
    s.activeMoniteur();
    s.setNbIterMax(2);
    std::vector<double> x(s.exacte.size(), 0.0);
    // The return value tells whether PETSc ran, not whether it converged: a solve stopped by the
    // iteration limit returns 0, and its outcome is read from the convergence code.
    ASSERT_EQ(s.Resoudre(x.data()), 0);
    EXPECT_EQ(s.getCodeDeConvergence(), KSP_DIVERGED_ITS);
    EXPECT_LT(s.getNormeDuResidu(), s.getNormeDuResiduInitial());
  }
  modeVerbeux = true;
}

// The relative tolerance stops a solve only when it was asked for, through
// the system or through -ksp_rtol; otherwise the default rtol the KSP is given
// plays no part and the absolute threshold decides, even far below it.
TEST(SystemePetsc, RelativeToleranceOnlyWhenAskedFor)
{
  modeVerbeux = false;
  struct Cas { const char* nom; double relative; const char* option; bool relativeAtteinte; };
  const std::vector<Cas> cas = {
    {"nothing asked", 0.0, nullptr, false},
    {"through the system", 0.5, nullptr, true},
    {"through -ksp_rtol", 0.0, "0.5", true},
  };
  for (const Cas& c : cas) {
    essai::SystemePetsc s(4, 6);
    s.setTestConvergence(0);
    std::vector<double> x(s.exacte.size(), 0.0);
    // The threshold is scaled by the residual of the zero guess, so the test does not depend on
    // the size of the right-hand side.
    const double r0 = s.GetResidu(x.data());
    // Far below the default rtol of 1e-10 times the initial residual.
    s.setToleranceAbsolue(1e-12 * r0);
    if (c.relative > 0.0) s.setToleranceRelative(c.relative);
    // The option database is shared by the whole program; the entry is set for this solve and
    // cleared right after it, so that later solves do not inherit the tolerance.
    if (c.option) PetscOptionsSetValue(nullptr, "-ksp_rtol", c.option);
    ASSERT_EQ(s.Resoudre(x.data()), 0) << c.nom;
    if (c.option) PetscOptionsClearValue(nullptr, "-ksp_rtol");
    if (c.relativeAtteinte) {
      EXPECT_EQ(s.getCodeDeConvergence(), KSP_CONVERGED_RTOL) << c.nom;
      // A margin of one part in a thousand, because the reported norm need not be, to the last
      // digit, the one the stopping test saw.
      EXPECT_LE(s.getNormeDuResidu(), 0.5 * s.getNormeDuResiduInitial() * 1.001) << c.nom;
      // Halving the residual leaves the solution far from exact, so a large error is the proof
      // that the solve stopped early.
      EXPECT_GT(s.ecart(x), 1e-8) << c.nom;
    } else {
      // The absolute threshold, or GMRES's exact end on so small a system.
      EXPECT_GT(s.getCodeDeConvergence(), 0) << c.nom;
      EXPECT_NE(s.getCodeDeConvergence(), KSP_CONVERGED_RTOL) << c.nom;
      EXPECT_LT(s.ecart(x), 1e-9) << c.nom;
    }
  }
  modeVerbeux = true;
}

// GMRES preconditioned on the right cannot give the preconditioned norm the
// system asks for: the fallback is said, unless -ksp_norm_type chooses the
// norm, and the solve then stops on the true residual.
TEST(SystemePetsc, NormFallbackSaidUnlessTheOptionsChooseTheNorm)
{
  modeVerbeux = false;
  for (bool optionNorme : {false, true}) {
    essai::SystemePetsc s(1, 6);
    s.setMethode(4);
    s.setResiduPreconditionne(1);
    // Set after the system is built and before its first solve; both options are cleared below
    // before anything else can read them.
    PetscOptionsSetValue(nullptr, "-ksp_pc_side", "right");
    if (optionNorme) PetscOptionsSetValue(nullptr, "-ksp_norm_type", "unpreconditioned");
    std::vector<double> x(s.exacte.size(), 0.0);
    // The side is the options' from the first configuration on: both solves
    // meet the pair the method refuses (said once, see below).
    const std::string sortie = sortieDe([&] {
      ASSERT_EQ(s.Resoudre(x.data()), 0);
      // Back to a zero guess: starting from the first answer, the second solve would have next to
      // nothing to do.
      std::fill(x.begin(), x.end(), 0.0);
      ASSERT_EQ(s.Resoudre(x.data()), 0);
    });
    PetscOptionsClearValue(nullptr, "-ksp_pc_side");
    PetscOptionsClearValue(nullptr, "-ksp_norm_type");
    KSPNormType norme;
    ASSERT_EQ(KSPGetNormType(s.contexte().ksp, &norme), 0);
    EXPECT_EQ(norme, KSP_NORM_UNPRECONDITIONED);
    EXPECT_LT(s.ecart(x), 1e-7);
    if (rang() == 0) {
      // Compares two truth values: the message is present exactly when no norm was chosen through
      // the options. This looks for presence, not for the number of times.
      EXPECT_EQ(sortie.find("ne mesure pas la norme demandee") != std::string::npos, !optionNorme) << sortie;
    }
  }
  modeVerbeux = true;
}

// A non-linear loop measures the residual of each state (GetResidu, true
// norm) and then solves. On GMRES the measurement puts PETSc on the right
// side, and the solves keep it with the true norm, so that the loop's
// residuals are of one norm: that fallback is the system's own and is not
// said, neither at the first solve nor at the later ones. A method that
// cannot measure the norm asked for (this PETSc's conjugate residual and the
// true norm) still says so, once.
TEST(SystemePetsc, NormFallbackSaidForTheMethodNeverForTheResidualMeasurement)
{
  modeVerbeux = false;
  // Counts the occurrences of the message, resuming one character after each hit. A count is
  // needed because the message must appear once over three solves, not merely appear.
  auto compte = [](const std::string& texte) {
    int n = 0;
    for (std::size_t p = texte.find("ne mesure pas la norme demandee"); p != std::string::npos;
         p = texte.find("ne mesure pas la norme demandee", p + 1))
      ++n;
    return n;
  };
  struct Cas { const char* nom; int methode; int preconditionne; int dits; KSPNormType norme; };
  // `dits` is the number of messages over the three steps of the loop, and `norme` the norm type
  // PETSc must hold afterwards. Both rows end on the other norm than the one requested, yet only
  // the conjugate residual row has to say so.
  const std::vector<Cas> cas = {
    {"gmres, preconditioned norm asked", 4, 1, 0, KSP_NORM_UNPRECONDITIONED},
    {"cr, true norm asked", 9, 0, 1, KSP_NORM_PRECONDITIONED},
  };
  for (const Cas& c : cas) {
    essai::SystemePetsc s(1, 6);
    s.setMethode(c.methode);
    s.setResiduPreconditionne(c.preconditionne);
    std::vector<double> x(s.exacte.size(), 0.0);
    // Captured apart from the loop: a measurement made before any solve must print no message for
    // either method.
    const std::string mesure = sortieDe([&] { EXPECT_TRUE(std::isfinite(s.GetResidu(x.data()))) << c.nom; });
    const std::string boucle = sortieDe([&] {
      for (int pas = 0; pas < 3; ++pas) {
        // Each step starts again from zero, so the measurement and the solve do the same work
        // three times and a repeated message would be counted.
        std::fill(x.begin(), x.end(), 0.0);
        EXPECT_TRUE(std::isfinite(s.GetResidu(x.data()))) << c.nom << ", step " << pas;
        ASSERT_EQ(s.Resoudre(x.data()), 0) << c.nom << ", step " << pas;
        EXPECT_LT(s.ecart(x), 1e-7) << c.nom << ", step " << pas;
      }
    });
    KSPNormType norme;
    ASSERT_EQ(KSPGetNormType(s.contexte().ksp, &norme), 0);
    EXPECT_EQ(norme, c.norme) << c.nom;
    if (rang() == 0) {
      EXPECT_EQ(compte(mesure), 0) << c.nom << "\n" << mesure;
      EXPECT_EQ(compte(boucle), c.dits) << c.nom << "\n" << boucle;
    }
  }
  {
    // Solve first, then measure: the measurement's request alone says nothing.
    essai::SystemePetsc s(1, 6);
    s.setMethode(4);
    s.setResiduPreconditionne(1);
    std::vector<double> x(s.exacte.size(), 0.0);
    const std::string sortie = sortieDe([&] {
      ASSERT_EQ(s.Resoudre(x.data()), 0);
      // The measurements come after a solve has already configured the solver, the reverse of the
      // order used in the loop above.
      for (int pas = 0; pas < 3; ++pas) EXPECT_TRUE(std::isfinite(s.GetResidu(x.data()))) << "step " << pas;
    });
    if (rang() == 0) {
      EXPECT_EQ(compte(sortie), 0) << sortie;
    }
  }
  modeVerbeux = true;
}

// A failure has to show through every channel a caller may read: a non-zero return, a negative
// convergence code and a NaN norm. NaN matters because any "below the threshold" comparison with
// it is false, so a stale or zero residual cannot pass for convergence.
TEST(SystemePetsc, PetscFailuresAreNeverSuccess)
{
  modeVerbeux = false;
  ErreursPetscSilencieuses silence;
  {
    essai::SystemePetsc s(1, 4);
    // A negative iteration limit is the way to make the solve fail on an otherwise sound system.
    s.setNbIterMax(-5);
    std::vector<double> x(s.exacte.size(), 0.0);
    EXPECT_NE(s.Resoudre(x.data()), 0);
    EXPECT_LT(s.getCodeDeConvergence(), 0);
    EXPECT_TRUE(std::isnan(s.getNormeDuResidu()));
  }
  {
    essai::SystemePetsc s(1, 4);
    ASSERT_EQ(s.libereSysteme(), 0);
    std::vector<double> x(s.exacte.size(), 0.0);
    // GetResidu returns a plain double and has no error code, so NaN is its only way to report
    // that the system is gone.
    EXPECT_TRUE(std::isnan(s.GetResidu(x.data())));
    EXPECT_NE(s.Resoudre(x.data()), 0);
    EXPECT_LT(s.getCodeDeConvergence(), 0);
  }
  modeVerbeux = true;
}

TEST(SystemePetsc, InitialResidualOfAGuess)
{
  modeVerbeux = false;
  essai::SystemePetsc s(4, 3);
  std::vector<double> x = s.exacte;
  EXPECT_LT(s.GetResidu(x.data()), 1e-12);
  std::fill(x.begin(), x.end(), 0.0);
  const double r0 = s.GetResidu(x.data());
  // With a zero guess the residual is the right-hand side itself, which gives an independent value
  // to compare with.
  EXPECT_NEAR(r0, s.getNormeSecondMembre(), 1e-12 * r0);
  // Measuring also records the value as the initial residual, so a call to GetResidu changes what
  // this getter returns.
  EXPECT_EQ(s.getNormeDuResiduInitial(), r0);
  // The point path reaches the same vector through the vector's numbering.
  s.setAssemblageBloc(0);
  EXPECT_NEAR(s.GetResidu(x.data()), r0, 1e-12 * r0);
  modeVerbeux = true;
}

namespace {

// One call of a convergence test: iteration number, residual norm and the reason expected in
// return.
struct Pas { PetscInt it; double r; KSPConvergedReason attendu; };

// Feeds a sequence of iterations to a test; returns the output of rank 0.
std::string deroule(decltype(&testConvergenceAbsolu) test, KSP ksp, int periode, const std::vector<Pas>& pas,
                    const std::string& cas)
{
  // The tests are called directly, with no solve behind them. They compare with the initial and
  // the smallest residual of earlier calls, so the steps must be fed in order and each sequence
  // opens with iteration 0. The period is handed over by address, as the callback's context.
  return sortieDe([&] {
    for (const Pas& p : pas) {
      // Reset at each step, so that a reason left by the previous call cannot be taken for this
      // one's.
      KSPConvergedReason raison = KSP_CONVERGED_ITERATING;
      ASSERT_EQ(test(ksp, p.it, p.r, &raison, &periode), 0);
      EXPECT_EQ(raison, p.attendu) << cas << ", iteration " << p.it << ", residual " << p.r;
    }
  });
}

} // namespace

TEST(TestsConvergence, ThresholdDivergenceStagnationAndNaN)
{
  KSP ksp;
  ASSERT_EQ(KSPCreate(PETSC_COMM_SELF, &ksp), 0);
  // In order: relative tolerance, absolute tolerance, divergence factor and iteration limit. The
  // expected reasons below follow from 1e-8 and the factor 1e6.
  ASSERT_EQ(KSPSetTolerances(ksp, 1e-10, 1e-8, 1e6, 100), 0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto C = KSP_CONVERGED_ATOL, I = KSP_CONVERGED_ITERATING, D = KSP_DIVERGED_DTOL;
  struct Cas { const char* nom; decltype(&testConvergenceAbsolu) test; std::vector<Pas> pas; };
  // The progressive threshold grows with the iteration, here as 1e-8 * it / 200: 5e-9 at 100,
  // which is reached, 4.95e-9 at 99, which is not, and 2e-8 at 400, which accepts 1.9e-8. At
  // iteration 0 it is 0, so just a zero residual passes. For the divergence, the smallest residual
  // 1e-3 times 1e6 gives 1e3: 999 goes on and 1e3 stops.
  const std::vector<Cas> cas = {
    {"progressive, threshold reached at 100", testConvergenceProgressif, {{0, 1.0, I}, {100, 5e-9, C}}},
    {"progressive, one iteration short", testConvergenceProgressif, {{0, 1.0, I}, {99, 5e-9, I}}},
    {"progressive, zero at 0", testConvergenceProgressif, {{0, 0.0, C}}},
    {"progressive, above abstol at 400", testConvergenceProgressif, {{0, 1.0, I}, {400, 1.9e-8, C}}},
    {"absolute, at abstol from 0", testConvergenceAbsolu, {{0, 1e-8, C}}},
    {"absolute, just above", testConvergenceAbsolu, {{0, 1.0, I}, {1, 1.0000001e-8 + 1e-16, I}}},
    // A million times the smallest residual, still below the initial one
    // times a million.
    {"divergence against the smallest", testConvergenceAbsolu, {{0, 1.0, I}, {1, 1e-3, I}, {2, 999.0, I}, {3, 1e3, D}}},
    {"NaN", testConvergenceAbsolu, {{0, 1.0, I}, {1, nan, D}}},
    {"NaN, progressive", testConvergenceProgressif, {{0, 1.0, I}, {1, nan, D}}},
  };
  modeVerbeux = false;
  for (const Cas& c : cas) deroule(c.test, ksp, 50, c.pas, c.nom);

  // Stagnation: residuals within (0.9, 2) of the reference end the solve when
  // more than 25000 follow one another; one drop below 0.9 restarts the run.
  for (auto test : {testConvergenceAbsolu, testConvergenceProgressif}) {
    std::vector<Pas> pas = {{0, 1.0, I}};
    // A hundred residuals at 1.5 times the reference 1.0 lie inside the band and start a run,
    // which the drop to 0.5 must forget.
    for (int it = 1; it <= 100; ++it) pas.push_back({it, 1.5, I});
    pas.push_back({101, 0.5, I});
    // 0.6 is 1.2 times the new reference 0.5, inside the band again. Iterations 102 to 25101 make
    // exactly 25000 similar residuals, still allowed; iteration 25102 is one too many and ends the
    // solve. Had the first hundred still counted, the end would have come earlier.
    for (int it = 102; it <= 25101; ++it) pas.push_back({it, 0.6, I});
    pas.push_back({25102, 0.6, D});
    deroule(test, ksp, 0, pas, "stagnation");
  }
  modeVerbeux = true;
  ASSERT_EQ(KSPDestroy(&ksp), 0);
}

// A relative tolerance given to the KSP stops a solve at rtol times the
// residual of iteration 0, besides the absolute threshold; rtol 0 never does.
TEST(TestsConvergence, RelativeDropAgainstIterationZero)
{
  KSP ksp;
  ASSERT_EQ(KSPCreate(PETSC_COMM_SELF, &ksp), 0);
  const auto A = KSP_CONVERGED_ATOL, R = KSP_CONVERGED_RTOL, I = KSP_CONVERGED_ITERATING;
  struct Cas { const char* nom; decltype(&testConvergenceAbsolu) test; double rtol; std::vector<Pas> pas; };
  // With rtol 1e-3 and an initial residual of 2.0 the limit is 2e-3, equality included, so
  // 2.0001e-3 goes on. In the fourth row the relative limit would be 1e-9, so 1e-8 stops on the
  // absolute threshold instead. With rtol 0 a residual of 1e-7 is still above 1e-8 and the solve
  // continues.
  const std::vector<Cas> cas = {
    {"absolute, drop reached", testConvergenceAbsolu, 1e-3, {{0, 2.0, I}, {1, 0.5, I}, {5, 2e-3, R}}},
    {"absolute, drop just missed", testConvergenceAbsolu, 1e-3, {{0, 2.0, I}, {5, 2.0001e-3, I}}},
    {"progressive, drop reached", testConvergenceProgressif, 1e-3, {{0, 2.0, I}, {5, 2e-3, R}}},
    {"absolute threshold first", testConvergenceAbsolu, 1e-3, {{0, 1e-6, I}, {1, 1e-8, A}}},
    {"rtol 0", testConvergenceAbsolu, 0.0, {{0, 2.0, I}, {5, 1e-7, I}}},
  };
  modeVerbeux = false;
  for (const Cas& c : cas) {
    // The tolerances belong to the KSP shared by the rows, so they are set again before each
    // sequence.
    ASSERT_EQ(KSPSetTolerances(ksp, c.rtol, 1e-8, 1e6, 100), 0);
    deroule(c.test, ksp, 0, c.pas, c.nom);
  }
  modeVerbeux = true;
  ASSERT_EQ(KSPDestroy(&ksp), 0);
}

TEST(TestsConvergence, ProgressLines)
{
  KSP ksp;
  ASSERT_EQ(KSPCreate(PETSC_COMM_SELF, &ksp), 0);
  ASSERT_EQ(KSPSetTolerances(ksp, 1e-10, 1e-8, 1e6, 100), 0);
  // A constant residual: iteration 0 already counts as similar to itself, so
  // the run is it + 1 long.
  std::vector<Pas> pas;
  for (int it = 0; it <= 100; ++it) pas.push_back({it, 1.0, KSP_CONVERGED_ITERATING});
  struct Cas {
    const char* nom;
    decltype(&testConvergenceAbsolu) test;
    bool verbeux;
    const char* langue;
    int periode;
    std::vector<std::string> attendues;
  };
  // A line appears at each non-zero multiple of the period, and its last number is the length of
  // the run of similar residuals. The progressive tolerance at 50 is 1e-8 * 50 / 200 = 2.5e-9.
  // When quiet, the progressive test prints nothing while the absolute one still does, with the
  // label "residu" under ENGLISH. A zero or negative period prints nothing and must not be used as
  // a divisor.
  const std::vector<Cas> cas = {
    {"progressive, English", testConvergenceProgressif, true, "ENGLISH", 50,
     {"Iteration= 50 \tresidual= 1.000000e+00 \ttolerance=  2.500000e-09 51",
      "Iteration= 100 \tresidual= 1.000000e+00 \ttolerance=  5.000000e-09 101"}},
    {"progressive, French", testConvergenceProgressif, true, "FRANCAIS", 50,
     {"Iteration= 50 \tresidu= 1.000000e+00 \ttolerance=  2.500000e-09 51",
      "Iteration= 100 \tresidu= 1.000000e+00 \ttolerance=  5.000000e-09 101"}},
    {"progressive, quiet", testConvergenceProgressif, false, "ENGLISH", 50, {}},
    {"absolute, quiet", testConvergenceAbsolu, false, "ENGLISH", 50,
     {"Iteration= 50 \tresidu= 1.000000e+00 \ttolerance=  1.000000e-08 51",
      "Iteration= 100 \tresidu= 1.000000e+00 \ttolerance=  1.000000e-08 101"}},
    {"absolute, period 0", testConvergenceAbsolu, true, "ENGLISH", 0, {}},
    {"absolute, negative period", testConvergenceAbsolu, true, "ENGLISH", -3, {}},
  };
  for (const Cas& c : cas) {
    modeVerbeux = c.verbeux;
    // The language is a global pointer: it is saved, pointed at the row's text for one sequence
    // and put back.
    const char* langue = langueMessages;
    langueMessages = c.langue;
    const std::string sortie = deroule(c.test, ksp, c.periode, pas, c.nom);
    langueMessages = langue;
    if (rang() == 0) {
      EXPECT_EQ(lignes(sortie), c.attendues) << c.nom;
    }
  }
  modeVerbeux = true;
  ASSERT_EQ(KSPDestroy(&ksp), 0);
}

TEST(PrecondUser, BlockInverses)
{
  struct Cas { const char* nom; std::vector<double> bloc; std::vector<double> attendu; int sansInverse; };
  // Blocks are stored row by row, with the pressure in row and column 3. The couplings 7 and 9 are
  // dropped, and the pressure entry becomes minus its reciprocal: -2 gives 0.5 and 4 gives -0.25.
  // In the last row the off-diagonal 1 of the velocity leaves no trace, because the fallback uses
  // the diagonal alone: 1/2, 1/4, 1/5.
  const std::vector<Cas> cas = {
    {"identity velocity, pressure -2",
     {1, 0, 0, 7, 0, 1, 0, 7, 0, 0, 1, 7, 9, 9, 9, -2},
     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5}, 0},
    {"diagonal velocity",
     {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 4},
     {0.5, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 0.125, 0, 0, 0, 0, -0.25}, 0},
    // Zero pressure: singular after decoupling; the reciprocal diagonal, and
    // the pressure unknown gets 1 instead of an infinity.
    {"zero pressure",
     {2, 1, 0, 3, 0, 4, 0, 3, 0, 0, 5, 3, 3, 3, 3, 0},
     {0.5, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 1}, 1},
  };
  for (const Cas& c : cas) {
    // The inversion works in place, so it gets a copy and the table stays as written.
    std::vector<double> bloc = c.bloc;
    int sansInverse = 0;
    ASSERT_EQ(inverseBlocPrecondUser(nullptr, 4, bloc.data(), &sansInverse), 0) << c.nom;
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(bloc[k], c.attendu[k], 1e-14) << c.nom << ", entry " << k;
    EXPECT_EQ(sansInverse, c.sansInverse) << c.nom;
  }
  // Non-symmetric velocity block: P times the decoupled block is the identity
  // (the pressure entry negated).
  const double M[16] = {4, 1, 2, 5, -1, 3, 0.5, 5, 2, -2, 6, 5, 7, 7, 7, 3};
  std::vector<double> P(M, M + 16);
  // The counter of blocks without inverse is optional and is left out here.
  ASSERT_EQ(inverseBlocPrecondUser(nullptr, 4, P.data()), 0);
  double D[16];
  std::copy(M, M + 16, D);
  // Clears row 3 and column 3 except the corner D[15] = 3. The corner of P is then -1/3, and the
  // product there is -1, as the check below expects.
  for (int r = 0; r < 3; ++r) D[4 * r + 3] = D[12 + r] = 0.0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += P[4 * i + k] * D[4 * k + j];
      EXPECT_NEAR(s, i == j ? (i == 3 ? -1.0 : 1.0) : 0.0, 1e-13) << i << "," << j;
    }
  // Other block sizes are left alone.
  std::vector<double> trois(9, 2.0);
  EXPECT_EQ(inverseBlocPrecondUser(nullptr, 3, trois.data()), 1);
  EXPECT_EQ(trois, std::vector<double>(9, 2.0));
  double singulier[16] = {};
  double sortie[16] = {42};
  // A singular matrix returns 1 and the output is not written, so the 42 placed there beforehand
  // is still found.
  EXPECT_EQ(inverse4x4(singulier, sortie), 1);
  EXPECT_EQ(sortie[0], 42);
  const double m3[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4};
  // Expansion along the first row: 2 * (3*4 - 0*1) = 24, nothing for the zero, and 1 * (1*1 - 3*0)
  // = 1, hence 25.
  EXPECT_DOUBLE_EQ(determinant3x3(m3), 2 * 12 - 0 + 1 * 1);
}

TEST(PrecondUser, SetUpBuildsTheOwnDiagonalBlocks)
{
  essai::SystemePetsc s(4, 3);
  s.installePrecondUser();
  auto* contexte = s.contextePrecondUser();
  // The second pass runs with P already built: preparing again must refresh it and give the same
  // blocks.
  for (int passage = 0; passage < 2; ++passage) {
    ASSERT_EQ(preparePrecondUser(contexte, &s.contexte(), nullptr), 0);
    ASSERT_NE(contexte->P, nullptr);
    PetscInt premiere, derniere;
    ASSERT_EQ(MatGetOwnershipRange(s.contexte().A, &premiere, &derniere), 0);
    // The block size is 4, so the range of own rows starts on a block boundary and is walked block
    // by block. MatGetValues reads own rows only, which is why each process keeps to its range.
    for (PetscInt debut = premiere; debut < derniere; debut += 4) {
      PetscInt rangs[4] = {debut, debut + 1, debut + 2, debut + 3};
      double a[16], p[16];
      ASSERT_EQ(MatGetValues(s.contexte().A, 4, rangs, 4, rangs, a), 0);
      ASSERT_EQ(MatGetValues(contexte->P, 4, rangs, 4, rangs, p), 0);
      // The same decoupling as for a single block: the velocity-pressure couplings are cleared
      // before comparing with the inverse.
      for (int r = 0; r < 3; ++r) a[4 * r + 3] = a[12 + r] = 0.0;
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
          double somme = 0;
          for (int k = 0; k < 4; ++k) somme += p[4 * i + k] * a[4 * k + j];
          EXPECT_NEAR(somme, i == j ? (i == 3 ? -1.0 : 1.0) : 0.0, 1e-13);
        }
    }
  }
  // The apply callback is y = P x.
  PC pc;
  // A bare shell preconditioner is enough to call the callback by hand: all it has to provide is
  // the context pointer.
  ASSERT_EQ(PCCreate(PETSC_COMM_WORLD, &pc), 0);
  ASSERT_EQ(PCSetType(pc, PCSHELL), 0);
  ASSERT_EQ(PCShellSetContext(pc, contexte), 0);
  Vec y, z;
  ASSERT_EQ(VecDuplicate(s.contexte().b, &y), 0);
  ASSERT_EQ(VecDuplicate(s.contexte().b, &z), 0);
  ASSERT_EQ(appliquePrecondUser(pc, s.contexte().b, y), 0);
  ASSERT_EQ(MatMult(contexte->P, s.contexte().b, z), 0);
  PetscBool egaux;
  // Equality without tolerance: applying the preconditioner has to be the very same matrix
  // product.
  ASSERT_EQ(VecEqual(y, z, &egaux), 0);
  EXPECT_TRUE(egaux);
  VecDestroy(&y);
  VecDestroy(&z);
  PCDestroy(&pc);
  // Releases the matrix and resets the pointer, while the context object itself stays valid and is
  // read just after.
  ASSERT_EQ(detruitPrecondUser(contexte), 0);
  EXPECT_EQ(contexte->P, nullptr);
}

TEST(ContextePetsc, PreallocationPredicates)
{
  struct Cas {
    const char* nom;
    // A function instead of an object, because the per-row counts are moved into the context: each
    // call makes its own array.
    std::function<std::unique_ptr<ContextePetsc>()> cree;
    bool sans, uniforme, parLigne;
  };
  auto compteurs = [] {
    std::unique_ptr<int[]> c(new int[3]{3, 2, 3});
    return c;
  };
  // Exactly one of the three predicates holds in each row. A uniform count of 0 and a null array
  // both amount to no preallocation, so callers need no special case for them.
  const Cas cas[] = {
      {"sizes only", [] { return std::make_unique<ContextePetsc>(2, 3); }, true, false, false},
      {"uniform count", [] { return std::make_unique<ContextePetsc>(2, 3, 5); }, false, true, false},
      {"uniform count 0", [] { return std::make_unique<ContextePetsc>(2, 3, 0); }, true, false, false},
      {"per-row counts", [&] { return std::make_unique<ContextePetsc>(2, 3, compteurs()); }, false, false, true},
      {"null per-row counts", [] { return std::make_unique<ContextePetsc>(2, 3, std::unique_ptr<int[]>()); }, true,
       false, false},
  };
  for (const Cas& c : cas) {
    auto contexte = c.cree();
    EXPECT_EQ(contexte->sansPreallocation(), c.sans) << c.nom;
    EXPECT_EQ(contexte->preallocationUniforme(), c.uniforme) << c.nom;
    EXPECT_EQ(contexte->preallocationParLigne(), c.parLigne) << c.nom;
    // Block size times number of blocks, 2 * 3.
    EXPECT_EQ(contexte->tailleLocale, 6) << c.nom;
    EXPECT_EQ(contexte->methode, 4) << c.nom;
    EXPECT_EQ(contexte->preconditionneur, -1) << c.nom;
  }
  // The per-row counts are taken over as given, and freed on request.
  ContextePetsc contexte(2, 3, compteurs());
  EXPECT_EQ(contexte.nnzDiagonal[1], 2);
  // Giving the counts back returns the context to the state without preallocation, so the
  // predicates must not be read after this to learn how the matrix was allocated.
  contexte.libereCompteursParLigne();
  EXPECT_TRUE(contexte.sansPreallocation());
}

TEST(Diagnostics, MatrixInformationFromEveryProcess)
{
  for (int bs : {1, 3}) {
    essai::SystemePetsc s(bs, 4);
    const std::string sortie = sortieDe([&] { ASSERT_EQ(s.afficheInfosMatrice(), 0); });
    const auto l = lignes(sortie);
    // Two blank lines, a title and eight lines of values. Each process prints its own set, so this
    // is checked on all of them.
    ASSERT_EQ(l.size(), 11u) << sortie;
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], "");
    EXPECT_EQ(l[2], " *************  MAT INFO  *************************");
    const std::string r = std::to_string(rang());
    // Each value line opens with the rank, which tells the processes apart when their outputs are
    // mixed.
    for (std::size_t i = 3; i < l.size(); ++i) EXPECT_EQ(l[i].rfind(r + "  ", 0), 0u) << l[i];
    char attendu[160];
    // PETSc gives the values per block.
    std::snprintf(attendu, sizeof attendu, "%d  block size                                    %lf", rang(),
                  static_cast<double>(bs * bs));
    EXPECT_EQ(l[3], attendu);
    // Own block rows: a diagonal block and one or two neighbours.
    const int total = 4 * nbProcessus();
    int blocs = 0;
    // On one process the four block rows hold 2, 3, 3 and 2 blocks, 10 in all; with blocks of 3
    // this makes 90 stored values.
    for (PetscInt I = s.premierBloc; I < s.premierBloc + 4; ++I) blocs += 1 + (I > 0) + (I < total - 1);
    const double utilises = blocs * bs * bs;
    double alloues = 0, utilisesLus = -1, inutiles = 0;
    // The rank is skipped by its number of digits, so the pattern also fits ranks of 10 and above.
    // The result 3 means that all three numbers were read.
    ASSERT_EQ(std::sscanf(l[4].c_str() + r.size(), "  number of nonzeros: allocated/used/unneeded:  %lf   : %lf    %lf",
                          &alloues, &utilisesLus, &inutiles),
              3)
        << l[4];
    EXPECT_EQ(utilisesLus, utilises) << l[4];
    EXPECT_EQ(inutiles, alloues - utilises) << l[4];
    double rapport = -1;
    ASSERT_EQ(std::sscanf(l[10].c_str() + r.size(), "  non Zero Ratio unneeded/used                  %lf", &rapport), 1);
    // The ratio is printed with six decimals, hence the tolerance.
    EXPECT_NEAR(rapport, inutiles / utilises, 1e-6) << l[10];
  }
}

TEST(Diagnostics, UnitVectorProducts)
{
  // Columns of the fixture: the diagonal block column (6 and bs-1 times 0.5)
  // and -1 per neighbour block; at most the first 121 unknowns.
  struct Cas { int bs, nbBlocs; };
  // The second case has at least 130 unknowns, so the limit of 121 lines is reached; the first
  // stays below it on few processes.
  for (Cas cas : {Cas{2, 3}, Cas{1, 130}}) {
    essai::SystemePetsc s(cas.bs, cas.nbBlocs);
    double retour = 0;
    const std::string sortie = sortieDe([&] { retour = s.testProduitVecteursUnites(); });
    const int total = cas.nbBlocs * nbProcessus();
    double somme2 = 0.0;
    for (int I = 0; I < total; ++I) {
      const double ligne = 6.0 + 0.5 * (cas.bs - 1) - (I > 0) - (I < total - 1);
      somme2 += cas.bs * ligne * ligne;
    }
    EXPECT_NEAR(retour, std::sqrt(somme2), 1e-10) << cas.bs;
    if (rang() != 0) {
      EXPECT_EQ(sortie, "");
      continue;
    }
    const int nombre = std::min(121, total * cas.bs);
    std::string attendu;
    char ligne[128];
    for (int j = 0; j < nombre; ++j) {
      const int I = j / cas.bs;
      // Column j belongs to block j / bs. For blocks of 2 the first column holds 6, one 0.5 and
      // one neighbour at -1: the square root of 36 + 0.25 + 1 = 37.25.
      const double norme = std::sqrt(36.0 + 0.25 * (cas.bs - 1) + (I > 0) + (I < total - 1));
      std::snprintf(ligne, sizeof ligne, " lgn %d  Norme %le \n", j, norme);
      attendu += ligne;
      // A blank line closes each group of four: after columns 3, 7, 11 and so on.
      if (j % 4 == 3) attendu += "\n";
    }
    std::snprintf(ligne, sizeof ligne, " PRODUIT AVEC VECTEUR UNITE  Norme %le \n", std::sqrt(somme2));
    attendu += ligne;
    EXPECT_EQ(sortie, attendu) << cas.bs;
  }
}

TEST(Diagnostics, MatrixAndRightHandSideInOneFile)
{
  std::unique_ptr<DossierTemporaire> dossier;
  const std::string chemin = dossierDuMaitre(dossier);

  essai::SystemePetsc s(2, 3);
  auto& c = s.contexte();
  const std::string nom = chemin + "/maintenance.bin";
  const std::string sortie = sortieDe([&] { ASSERT_EQ(s.sortie_PetscMaint(nom), 0); });
  // The message is built in two halves around the two writes, and both name the same file.
  if (estProcesseurRacine())
    EXPECT_EQ(sortie, "sortie_PetscMaint  Sauvegarde de la matrice globale dans le fichier : " + nom +
                          " ... sortie_PetscMaint Sauvegarde du vecteur second membre dans le fichier : " + nom +
                          " ... terminee\n");
  else
    EXPECT_EQ(sortie, "");

  PetscViewer vue;
  Mat lue;
  Vec lu;
  ASSERT_EQ(PetscViewerBinaryOpen(PETSC_COMM_WORLD, nom.c_str(), FILE_MODE_READ, &vue), 0);
  ASSERT_EQ(MatCreate(PETSC_COMM_WORLD, &lue), 0);
  ASSERT_EQ(MatSetType(lue, MATAIJ), 0);
  ASSERT_EQ(MatSetSizes(lue, c.tailleLocale, c.tailleLocale, PETSC_DETERMINE, PETSC_DETERMINE), 0);
  // The viewer stays open between the two loads: the vector is stored after the matrix in the same
  // file, so it has to be read second, from where the matrix ended.
  ASSERT_EQ(MatLoad(lue, vue), 0);
  ASSERT_EQ(VecDuplicate(c.b, &lu), 0);
  ASSERT_EQ(VecLoad(lu, vue), 0);
  ASSERT_EQ(PetscViewerDestroy(&vue), 0);
  PetscBool egaux = PETSC_FALSE;
  ASSERT_EQ(VecEqual(lu, c.b, &egaux), 0);
  EXPECT_TRUE(egaux);
  ASSERT_EQ(MatMultEqual(c.A, lue, 5, &egaux), 0);
  EXPECT_TRUE(egaux);
  MatDestroy(&lue);
  VecDestroy(&lu);

  // Keeps rank 0 from removing the folder while another process is still reading.
  MPI_Barrier(PETSC_COMM_WORLD);
}

// Dumps are collective: a root that cannot open the file must not leave the
// other processes waiting in a view, and a dump never leaves a partial file
// or a temporary behind.
TEST(Diagnostics, DumpsIntoAMissingFolderFailOnEveryProcess)
{
  modeVerbeux = false;
  ErreursPetscSilencieuses silence;
  std::unique_ptr<DossierTemporaire> dossier;
  const std::string chemin = dossierDuMaitre(dossier);

  essai::SystemePetsc s(2, 3);
  const std::string absent = chemin + "/absent/systeme";
  const std::vector<std::pair<std::string, std::function<int()>>> cas = {
      {"sortie_PetscMaint", [&] { return s.sortie_PetscMaint(absent + ".bin"); }},
      {"sauvegarde binaire", [&] { return s.sauvegarde(absent, "binaire"); }},
      {"sauvegarde ascii", [&] { return s.sauvegarde(absent, "ascii"); }},
  };
  for (const auto& [nom, action] : cas) {
    int code = 0;
    // The code is checked on each process, not just on the one that opens the file: a failure of
    // the root has to reach all of them. The lambda stores the code, since sortieDe returns the
    // text.
    sortieDe([&] { code = action(); });
    EXPECT_NE(code, 0) << nom;
  }

  // A successful dump replaces an older file and leaves only its files.
  const std::string cible = chemin + "/maintenance.bin";
  // The stream closes at the end of this block, so the older file is complete before the dump
  // starts.
  if (rang() == 0) {
    std::ofstream ancien(cible);
    ancien << "ancien";
  }
  int code = -1;
  sortieDe([&] { code = s.sortie_PetscMaint(cible); });
  EXPECT_EQ(code, 0);
  if (rang() == 0) {
    std::vector<std::string> presents;
    for (const auto& entree : std::filesystem::directory_iterator(chemin))
      presents.push_back(entree.path().filename().string());
    std::sort(presents.begin(), presents.end());
    // The listing is sorted because a directory is read in no fixed order. The ".info" file is the
    // companion PETSc writes next to a binary file.
    EXPECT_EQ(presents, (std::vector<std::string>{"maintenance.bin", "maintenance.bin.info"}));
    // The older content "ancien" was 6 bytes long, so a larger file shows that it was replaced.
    EXPECT_GT(std::filesystem::file_size(cible), 6u);
  }
  MPI_Barrier(PETSC_COMM_WORLD);
  modeVerbeux = true;
}

TEST(Diagnostics, BareSolveReportsAndKeepsNoResult)
{
  struct Cas { const char* langue; const char* iterations; const char* residu; const char* temps; };
  // These strings serve as printf formats below: `iterations` must take two integers and `residu`
  // one floating value, in that order.
  const Cas cas[] = {
      {"ENGLISH", "*     Number of iterations= %d , convergence code= %d", "*     Final residual norm= %e",
       "*     PETSC : Resolution time = "},
      {"FRANCAIS", "*     Nombre d'iterations= %d , code de convergence= %d", "*     Norme du residu Final= %e",
       "*     PETSC : Temps de resolution = "},
  };
  for (const Cas& k : cas) {
    essai::SystemePetsc s(2, 4);
    auto& c = s.contexte();
    // The tolerances are put directly on the KSP. The absolute one is too small to be met in
    // practice, so the relative one decides.
    ASSERT_EQ(KSPSetTolerances(c.ksp, 1e-12, 1e-50, PETSC_DEFAULT, 500), 0);
    // Filled with 7 so that a result that was never written would show as a large error.
    std::vector<double> x(s.exacte.size(), 7.0);
    const char* langue = langueMessages;
    langueMessages = k.langue;
    modeVerbeux = true;
    const std::string sortie = sortieDe([&] { ASSERT_EQ(s.resoudreSimple(x.data()), 0); });
    langueMessages = langue;
    EXPECT_LT(s.ecart(x), 1e-8) << k.langue;
    // The bare solve leaves the system's own counters at 0, so what it printed is compared with
    // values asked from the KSP below.
    EXPECT_EQ(s.getNombreIterations(), 0);
    EXPECT_EQ(s.getCodeDeConvergence(), 0);
    if (rang() != 0) {
      EXPECT_EQ(sortie, "");
      continue;
    }
    PetscInt its;
    KSPConvergedReason raison;
    PetscReal norme;
    ASSERT_EQ(KSPGetIterationNumber(c.ksp, &its), 0);
    ASSERT_EQ(KSPGetConvergedReason(c.ksp, &raison), 0);
    ASSERT_EQ(KSPGetResidualNorm(c.ksp, &norme), 0);
    EXPECT_GT(raison, 0);
    const auto l = lignes(sortie);
    ASSERT_EQ(l.size(), 5u) << sortie;
    char attendu[160];
    EXPECT_EQ(l[0], "* ");
    std::snprintf(attendu, sizeof attendu, k.iterations, static_cast<int>(its), static_cast<int>(raison));
    EXPECT_EQ(l[1], attendu);
    std::snprintf(attendu, sizeof attendu, k.residu, static_cast<double>(norme));
    EXPECT_EQ(l[2], attendu);
    EXPECT_EQ(l[3].rfind(k.temps, 0), 0u) << l[3];
    EXPECT_EQ(l[4], "* ");
  }
  // Quiet when not verbose.
  essai::SystemePetsc s(1, 3);
  std::vector<double> x(s.exacte.size(), 0.0);
  modeVerbeux = false;
  EXPECT_EQ(sortieDe([&] { ASSERT_EQ(s.resoudreSimple(x.data()), 0); }), "");
  modeVerbeux = true;
}
