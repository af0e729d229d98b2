// Main of the MPI test executables: MPI and PETSc are started once for all
// tests of the executable. Rank 0 reports to the console as usual, so that the
// outcome reads once whatever the process count; every other rank prints only
// its failures, each with its rank, so that a check failing on rank 2 alone
// still says what failed. The tests run are those of the sources a CTest
// test names (see SelectionEssais.h).
#include <petscsys.h>

#include "SelectionEssais.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Prints each failed check of a rank other than 0 (file, line, message,
// test), then the names of the failed tests at the end.
class RapportDeRang : public ::testing::EmptyTestEventListener
{
public:
  explicit RapportDeRang(int r) : rang(r) {}

  void OnTestStart(const ::testing::TestInfo& essai) override
  {
    nomEssai = std::string(essai.test_suite_name()) + "." + essai.name();
  }

  // Called under the framework's lock: reads nothing back from it.
  void OnTestPartResult(const ::testing::TestPartResult& resultat) override
  {
    if (!resultat.failed()) return;
    std::printf("[rang %d] %s:%d: Failure in %s\n%s\n", rang, resultat.file_name() ? resultat.file_name() : "?",
                resultat.line_number(), nomEssai.c_str(), resultat.message());
    std::fflush(stdout);
  }

  void OnTestEnd(const ::testing::TestInfo& essai) override
  {
    if (essai.result()->Failed()) {
      std::printf("[rang %d] [  FAILED  ] %s.%s\n", rang, essai.test_suite_name(), essai.name());
      std::fflush(stdout);
    }
  }

private:
  int rang;
  std::string nomEssai;
};

} // namespace

int main(int argc, char** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  // Every rank sees the same tests: a refusal is the same everywhere.
  if (!selectionneEssaisDesSources()) return 1;
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  int rang = 0;
  MPI_Comm_rank(PETSC_COMM_WORLD, &rang);
  if (rang != 0) {
    auto& auditeurs = ::testing::UnitTest::GetInstance()->listeners();
    delete auditeurs.Release(auditeurs.default_result_printer());
    auditeurs.Append(new RapportDeRang(rang));
  }
  int resultat = RUN_ALL_TESTS();
  // Every rank must pass: combine so that the exit status is the same
  // everywhere, and say on rank 0 how many ranks failed.
  int echecs = resultat != 0 ? 1 : 0;
  MPI_Allreduce(MPI_IN_PLACE, &echecs, 1, MPI_INT, MPI_SUM, PETSC_COMM_WORLD);
  if (rang == 0 && echecs > 0) {
    std::printf("%d rang(s) en echec (voir les lignes [rang r] ci-dessus pour les rangs autres que 0)\n", echecs);
    std::fflush(stdout);
  }
  PetscFinalize();
  return echecs == 0 ? 0 : 1;
}
