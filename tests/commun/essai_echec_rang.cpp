// A check that fails on rank 1 only, run by CTest to show that the shared MPI
// main reports such a failure with its rank and ends with status 1.
#include <petscsys.h>

#include <gtest/gtest.h>

TEST(EchecSurUnRang, Rang1)
{
  int rang = 0;
  MPI_Comm_rank(PETSC_COMM_WORLD, &rang);
  EXPECT_NE(rang, 1) << "echec voulu sur le rang 1";
}
