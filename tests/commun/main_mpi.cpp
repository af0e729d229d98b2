// Main of the MPI test executables: MPI and PETSc are started once for all
// tests of the executable, and only rank 0 reports to the console so that the
// outcome reads once whatever the process count.
#include <petscsys.h>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  int rang = 0;
  MPI_Comm_rank(PETSC_COMM_WORLD, &rang);
  if (rang != 0) {
    auto& auditeurs = ::testing::UnitTest::GetInstance()->listeners();
    delete auditeurs.Release(auditeurs.default_result_printer());
  }
  int resultat = RUN_ALL_TESTS();
  // Every rank must pass: combine so that the exit status is the same everywhere.
  int global = 0;
  MPI_Allreduce(&resultat, &global, 1, MPI_INT, MPI_MAX, PETSC_COMM_WORLD);
  PetscFinalize();
  return global == 0 ? 0 : 1;
}
