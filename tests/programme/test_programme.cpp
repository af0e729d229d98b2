#include "programme/Programme.h"

#include <petscsys.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// An error met by PETSc is reported and its code comes back to the caller
// unchanged: never a success.
TEST(Programme, PetscErrorHandlerReturnsTheErrorCode)
{
  ASSERT_EQ(PetscPushErrorHandler(gestionnaireErreurPetsc, nullptr), 0);
  for (PetscErrorCode code : {PETSC_ERR_ARG_OUTOFRANGE, PETSC_ERR_MEM, PETSC_ERR_ARG_WRONG}) {
    ::testing::internal::CaptureStdout();
    const PetscErrorCode resultat =
        PetscError(PETSC_COMM_SELF, __LINE__, PETSC_FUNCTION_NAME, __FILE__, code, PETSC_ERROR_INITIAL, "essai");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "une erreur est survenue\n");
    EXPECT_EQ(resultat, code);
  }
  // The same error passed on by a caller prints nothing more.
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(PetscError(PETSC_COMM_SELF, __LINE__, PETSC_FUNCTION_NAME, __FILE__, PETSC_ERR_MEM, PETSC_ERROR_REPEAT, " "),
            PETSC_ERR_MEM);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(PetscPopErrorHandler(), 0);
}

}  // namespace
