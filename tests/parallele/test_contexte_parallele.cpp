#include "parallele/ContexteParallele.h"

#include <gtest/gtest.h>

TEST(ContexteParallele, MasterTestBeforeAndAfterTheContext)
{
  ASSERT_EQ(contexteParallele, nullptr);
  EXPECT_TRUE(estProcesseurMaitre());
  EXPECT_TRUE(estProcesseurRacine());
  ContexteParallele contexte(PETSC_COMM_WORLD);
  contexteParallele = &contexte;
  int rang = 0;
  MPI_Comm_rank(PETSC_COMM_WORLD, &rang);
  EXPECT_EQ(estProcesseurMaitre(), rang == 0);
  EXPECT_EQ(estProcesseurRacine(), rang == 0);
  contexteParallele = nullptr;
}
