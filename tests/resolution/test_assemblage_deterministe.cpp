// The deterministic assembly of the parallel matrix and vectors: values that
// every process adds to one entry of process 0 arrive in rank order, each
// process's in the order given, after the owner's own, whatever the order
// of their messages. The values are chosen so that another order rounds
// differently (1e16 and -1e16 swallow a unit that comes between them).
#include "resolution/AssemblageDeterministe.h"

#include <gtest/gtest.h>
#include <petscmat.h>
#include <petscvec.h>

#include <vector>

namespace {

int rangCourant()
{
  int r;
  MPI_Comm_rank(PETSC_COMM_WORLD, &r);
  return r;
}

int nbProcessus()
{
  int t;
  MPI_Comm_size(PETSC_COMM_WORLD, &t);
  return t;
}

// The two values process r adds, in this order.
double premiere(int r)
{
  static const double v[] = {1.0, 1e16, -1e16, 3.0};
  return v[r % 4];
}
double seconde(int r) { return r % 2 == 0 ? 0.5 : -2.0; }

// The sum in the order the deterministic assembly gives.
double sommeAttendue()
{
  double s = 0.0;
  for (int r = 0; r < nbProcessus(); ++r) {
    s += premiere(r);
    s += seconde(r);
  }
  return s;
}

} // namespace

TEST(AssemblageDeterministe, MatricePointsEtBlocsEnOrdreDesRangs)
{
  for (PetscInt bs : {1, 2}) {
    Mat A;
    const PetscInt m = 2 * bs;
    if (bs == 1)
      ASSERT_EQ(MatCreateAIJ(PETSC_COMM_WORLD, m, m, PETSC_DETERMINE, PETSC_DETERMINE, 4, nullptr, 4, nullptr, &A), 0);
    else
      ASSERT_EQ(MatCreateBAIJ(PETSC_COMM_WORLD, bs, m, m, PETSC_DETERMINE, PETSC_DETERMINE, 4, nullptr, 4, nullptr, &A),
                0);
    ASSERT_EQ(MatSetOption(A, MAT_NEW_NONZERO_ALLOCATION_ERR, PETSC_FALSE), 0);
    ASSERT_EQ(NuvSystemeLineaire::installeAssemblageDeterministe(A), 0);
    // Installing again changes nothing.
    ASSERT_EQ(NuvSystemeLineaire::installeAssemblageDeterministe(A), 0);
    const int r = rangCourant();
    for (int assemblage = 0; assemblage < 3; ++assemblage) {
      ASSERT_EQ(MatZeroEntries(A), 0);
      // Row 0 (process 0's) by a point call and by a blocked call; a row of
      // this process's own and a dropped row beside it.
      const PetscInt lignes[2] = {0, r * m + 1};
      const PetscInt colonnes[1] = {0};
      const double v1[2] = {premiere(r), 1.0};
      ASSERT_EQ(MatSetValues(A, 2, lignes, 1, colonnes, v1, ADD_VALUES), 0);
      const PetscInt rien[1] = {-1};
      ASSERT_EQ(MatSetValues(A, 1, rien, 1, colonnes, v1, ADD_VALUES), 0);
      std::vector<double> bloc(static_cast<std::size_t>(bs * bs), 0.0);
      bloc[0] = seconde(r);
      const PetscInt blocZero = 0;
      ASSERT_EQ(MatSetValuesBlocked(A, 1, &blocZero, 1, &blocZero, bloc.data(), ADD_VALUES), 0);
      ASSERT_EQ(MatAssemblyBegin(A, MAT_FINAL_ASSEMBLY), 0);
      ASSERT_EQ(MatAssemblyEnd(A, MAT_FINAL_ASSEMBLY), 0);
      if (r == 0) {
        double a00 = 0.0;
        const PetscInt zero = 0;
        ASSERT_EQ(MatGetValues(A, 1, &zero, 1, &zero, &a00), 0);
        EXPECT_EQ(a00, sommeAttendue()) << "bs " << bs;
      }
      double propre = 0.0;
      const PetscInt ligne = r * m + 1;
      ASSERT_EQ(MatGetValues(A, 1, &ligne, 1, colonnes, &propre), 0);
      EXPECT_EQ(propre, 1.0);
    }
    ASSERT_EQ(MatDestroy(&A), 0);
  }
}

TEST(AssemblageDeterministe, VecteurEtSaCopie)
{
  Vec b, copie;
  ASSERT_EQ(VecCreateMPI(PETSC_COMM_WORLD, 2, PETSC_DETERMINE, &b), 0);
  ASSERT_EQ(VecSetOption(b, VEC_IGNORE_NEGATIVE_INDICES, PETSC_TRUE), 0);
  ASSERT_EQ(NuvSystemeLineaire::installeAssemblageDeterministe(b), 0);
  // A copy takes the installed operations along: it assembles by PETSc's
  // road, to the same sums where the order cannot matter.
  ASSERT_EQ(VecDuplicate(b, &copie), 0);
  const int r = rangCourant();
  const PetscInt indices[3] = {0, -1, 2 * r + 1};
  const double v1[3] = {premiere(r), 5.0, 2.0};
  const double v2[1] = {seconde(r)};
  for (int assemblage = 0; assemblage < 3; ++assemblage) {
    ASSERT_EQ(VecSet(b, 0.0), 0);
    ASSERT_EQ(VecSetValues(b, 3, indices, v1, ADD_VALUES), 0);
    ASSERT_EQ(VecSetValuesBlocked(b, 1, indices, v2, ADD_VALUES), 0);
    ASSERT_EQ(VecAssemblyBegin(b), 0);
    ASSERT_EQ(VecAssemblyEnd(b), 0);
    const double* valeurs = nullptr;
    ASSERT_EQ(VecGetArrayRead(b, &valeurs), 0);
    if (r == 0) {
      EXPECT_EQ(valeurs[0], sommeAttendue());
    }
    EXPECT_EQ(valeurs[1], 2.0);
    ASSERT_EQ(VecRestoreArrayRead(b, &valeurs), 0);
  }
  ASSERT_EQ(VecSet(copie, 0.0), 0);
  const double un[1] = {1.0};
  const PetscInt zero = 0;
  ASSERT_EQ(VecSetValues(copie, 1, &zero, un, ADD_VALUES), 0);
  ASSERT_EQ(VecAssemblyBegin(copie), 0);
  ASSERT_EQ(VecAssemblyEnd(copie), 0);
  const double* valeurs = nullptr;
  ASSERT_EQ(VecGetArrayRead(copie, &valeurs), 0);
  if (r == 0) {
    EXPECT_EQ(valeurs[0], static_cast<double>(nbProcessus()));
  }
  ASSERT_EQ(VecRestoreArrayRead(copie, &valeurs), 0);
  ASSERT_EQ(VecDestroy(&copie), 0);
  ASSERT_EQ(VecDestroy(&b), 0);
}

namespace {

// Process 0's holder of its own value of entry (0, 0): it sums the rows
// delivered to it until the row of process `refuseDe`, which it leaves to
// PETSc after giving PETSc its sum; what it still holds at the end goes to
// PETSc then.
class ReceveurEssai : public NuvSystemeLineaire::ReceveurLignes {
public:
  ReceveurEssai(Mat A, int refuseDe) : A(A), refuseDe(refuseDe) {}

  PetscErrorCode recoit(InsertMode mode, bool, PetscInt ligne, PetscInt nbColonnes, const PetscInt colonnes[],
                        PetscInt nbValeurs, const PetscScalar valeurs[], bool& pris) override
  {
    pris = false;
    EXPECT_EQ(mode, ADD_VALUES);
    EXPECT_EQ(ligne, 0);
    EXPECT_EQ(nbColonnes, 1);
    EXPECT_EQ(nbValeurs, 1);
    EXPECT_EQ(colonnes[0], 0);
    ++offertes;
    // Process q's two rows are offered as the (2q - 1)th and (2q)th.
    if (!tient) return 0;
    if (offertes == 2 * refuseDe - 1) {
      PetscCall(rend());
      return 0;
    }
    somme += valeurs[0];
    pris = true;
    return 0;
  }

  PetscErrorCode termine() override
  {
    ++terminees;
    return tient ? rend() : 0;
  }

  double somme = premiere(0);
  int offertes = 0, terminees = 0;

private:
  PetscErrorCode rend()
  {
    tient = false;
    const PetscInt zero = 0;
    return MatSetValues(A, 1, &zero, 1, &zero, &somme, ADD_VALUES);
  }

  Mat A;
  int refuseDe;
  bool tient = true;
};

} // namespace

// A receiver on process 0 takes the rows the others deliver to it, or gives
// its own value to PETSc before the first row it refuses: either way the
// entry holds the owner's value, then every process's in rank order.
TEST(AssemblageDeterministe, ReceveurDesLignesLivrees)
{
  const int r = rangCourant(), P = nbProcessus();
  for (int refuseDe : {P, 1, P - 1}) {
    if (refuseDe < 1) continue;
    Mat A;
    ASSERT_EQ(MatCreateAIJ(PETSC_COMM_WORLD, 1, 1, PETSC_DETERMINE, PETSC_DETERMINE, 2, nullptr, 2, nullptr, &A), 0);
    ASSERT_EQ(NuvSystemeLineaire::installeAssemblageDeterministe(A), 0);
    ReceveurEssai receveur(A, refuseDe);
    bool pris = false;
    if (r == 0) {
      ASSERT_EQ(NuvSystemeLineaire::confieLignesRecues(A, &receveur, pris), 0);
    }
    const PetscInt zero = 0;
    if (r > 0) {
      const double v[2] = {premiere(r), seconde(r)};
      ASSERT_EQ(MatSetValues(A, 1, &zero, 1, &zero, v, ADD_VALUES), 0);
      ASSERT_EQ(MatSetValues(A, 1, &zero, 1, &zero, v + 1, ADD_VALUES), 0);
    }
    ASSERT_EQ(MatAssemblyBegin(A, MAT_FINAL_ASSEMBLY), 0);
    ASSERT_EQ(MatAssemblyEnd(A, MAT_FINAL_ASSEMBLY), 0);
    if (r == 0) {
      SCOPED_TRACE("refus du processus " + std::to_string(refuseDe));
      EXPECT_EQ(pris, P > 1);
      if (P > 1) {
        EXPECT_EQ(receveur.offertes, 2 * (P - 1));
        EXPECT_EQ(receveur.terminees, 1);
        double a00 = 0.0;
        ASSERT_EQ(MatGetValues(A, 1, &zero, 1, &zero, &a00), 0);
        double attendue = premiere(0);
        for (int q = 1; q < P; ++q) {
          attendue += premiere(q);
          attendue += seconde(q);
        }
        EXPECT_EQ(a00, attendue);
      }
    }
    ASSERT_EQ(MatDestroy(&A), 0);
  }
}
