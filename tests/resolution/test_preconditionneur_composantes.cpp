// The "composantes" preconditioner against the plain construction of its
// operator: the mean of the component blocks cut one by one
// (MatCreateSubMatrix), added and scaled. With an exact inner solve, every
// component of the result must solve that mean, on a matrix whose
// components differ in values and in pattern and couple to each other (the
// mean leaves the couplings out), and again after new values.
#include "resolution/PreconditionneurComposantes.h"

#include <gtest/gtest.h>
#include <petscksp.h>

#include <cmath>
#include <vector>

namespace {

constexpr PetscInt bs = 3;
constexpr PetscInt noeudsParProcessus = 4;

int rang()
{
  int r;
  MPI_Comm_rank(PETSC_COMM_WORLD, &r);
  return r;
}

int taille()
{
  int t;
  MPI_Comm_size(PETSC_COMM_WORLD, &t);
  return t;
}

// Entry (I r, J c) of the point matrix, nodes I, J, components r, c: a
// chain I-1, I, I+1 and a coupling to the node half the matrix away (on
// another process from two on). Each component has its own values; the
// component 2 lacks the entry to the next node (patterns differ); the
// couplings between components are not zero.
bool present(PetscInt I, PetscInt J, PetscInt r, PetscInt c) { return !(r == 2 && c == 2 && J == I + 1); }

double valeur(PetscInt I, PetscInt J, PetscInt r, PetscInt c, double facteur)
{
  if (r != c) return facteur * (0.3 + 0.01 * (I + 2 * J) + 0.1 * r - 0.07 * c);
  const double v = I == J ? 12.0 + 0.1 * I + r : -1.0 - 0.2 * r - 0.01 * (3 * I + J);
  return facteur * v;
}

void remplit(Mat A, double facteur)
{
  const PetscInt N = noeudsParProcessus * taille();
  const PetscInt premier = noeudsParProcessus * rang();
  for (PetscInt I = premier; I < premier + noeudsParProcessus; ++I) {
    std::vector<PetscInt> voisins = {I};
    if (I > 0) voisins.push_back(I - 1);
    if (I + 1 < N) voisins.push_back(I + 1);
    const PetscInt loin = (I + N / 2) % N;
    if (loin != I && loin != I - 1 && loin != I + 1) voisins.push_back(loin);
    for (PetscInt J : voisins)
      for (PetscInt r = 0; r < bs; ++r)
        for (PetscInt c = 0; c < bs; ++c) {
          if (!present(I, J, r, c)) continue;
          const PetscInt ligne = I * bs + r, colonne = J * bs + c;
          const PetscScalar v = valeur(I, J, r, c, facteur);
          ASSERT_EQ(MatSetValues(A, 1, &ligne, 1, &colonne, &v, INSERT_VALUES), 0);
        }
  }
  ASSERT_EQ(MatAssemblyBegin(A, MAT_FINAL_ASSEMBLY), 0);
  ASSERT_EQ(MatAssemblyEnd(A, MAT_FINAL_ASSEMBLY), 0);
}

// The oracle: (A_00 + A_11 + A_22) / 3 from the blocks cut apart.
Mat moyenneParBlocs(Mat A)
{
  PetscInt debut, fin;
  MatGetOwnershipRange(A, &debut, &fin);
  Mat somme = nullptr;
  for (PetscInt k = 0; k < bs; ++k) {
    IS is;
    ISCreateStride(PETSC_COMM_WORLD, (fin - debut) / bs, debut + k, bs, &is);
    Mat bloc;
    MatCreateSubMatrix(A, is, is, MAT_INITIAL_MATRIX, &bloc);
    ISDestroy(&is);
    if (!somme) {
      somme = bloc;
      continue;
    }
    MatAXPY(somme, 1.0, bloc, DIFFERENT_NONZERO_PATTERN);
    MatDestroy(&bloc);
  }
  MatScale(somme, 1.0 / bs);
  return somme;
}

TEST(PreconditionneurComposantes, ChaqueComposanteResoutLaMoyenneDesBlocs)
{
  ASSERT_EQ(preconditionneur_composantes::enregistre(), 0);
  const PetscInt n = noeudsParProcessus * bs;
  Mat A;
  ASSERT_EQ(MatCreate(PETSC_COMM_WORLD, &A), 0);
  ASSERT_EQ(MatSetSizes(A, n, n, PETSC_DETERMINE, PETSC_DETERMINE), 0);
  ASSERT_EQ(MatSetBlockSize(A, bs), 0);
  ASSERT_EQ(MatSetType(A, MATAIJ), 0);
  ASSERT_EQ(MatSetUp(A), 0);
  ASSERT_EQ(MatSetOption(A, MAT_NEW_NONZERO_ALLOCATION_ERR, PETSC_FALSE), 0);
  remplit(A, 1.0);

  // An exact inner solve on every process count: LU of the whole mean.
  PetscOptionsSetValue(nullptr, "-essai_composantes_pc_type", "redundant");
  PC pc;
  ASSERT_EQ(PCCreate(PETSC_COMM_WORLD, &pc), 0);
  ASSERT_EQ(PCSetOptionsPrefix(pc, "essai_"), 0);
  ASSERT_EQ(PCSetType(pc, preconditionneur_composantes::nomType), 0);
  ASSERT_EQ(PCSetOperators(pc, A, A), 0);

  Vec x, y;
  ASSERT_EQ(MatCreateVecs(A, &x, &y), 0);
  PetscInt debut, fin;
  ASSERT_EQ(VecGetOwnershipRange(x, &debut, &fin), 0);
  for (PetscInt i = debut; i < fin; ++i) VecSetValue(x, i, std::sin(1.0 + i), INSERT_VALUES);
  ASSERT_EQ(VecAssemblyBegin(x), 0);
  ASSERT_EQ(VecAssemblyEnd(x), 0);

  // Then new values: the set-up must follow them.
  for (double facteur : {1.0, 2.5}) {
    SCOPED_TRACE(facteur);
    if (facteur != 1.0) remplit(A, facteur);
    ASSERT_EQ(PCSetUp(pc), 0);
    ASSERT_EQ(PCApply(pc, x, y), 0);
    Mat S = moyenneParBlocs(A);
    Vec xk, yk, r;
    ASSERT_EQ(MatCreateVecs(S, &xk, &yk), 0);
    ASSERT_EQ(VecDuplicate(xk, &r), 0);
    for (PetscInt k = 0; k < bs; ++k) {
      ASSERT_EQ(VecStrideGather(x, k, xk, INSERT_VALUES), 0);
      ASSERT_EQ(VecStrideGather(y, k, yk, INSERT_VALUES), 0);
      ASSERT_EQ(MatMult(S, yk, r), 0);
      ASSERT_EQ(VecAXPY(r, -1.0, xk), 0);
      PetscReal ecart, norme;
      VecNorm(r, NORM_INFINITY, &ecart);
      VecNorm(xk, NORM_INFINITY, &norme);
      EXPECT_LT(ecart, 1e-12 * norme) << "composante " << k << " sur le rang " << rang();
    }
    VecDestroy(&xk);
    VecDestroy(&yk);
    VecDestroy(&r);
    MatDestroy(&S);
  }
  PetscOptionsClearValue(nullptr, "-essai_composantes_pc_type");
  VecDestroy(&x);
  VecDestroy(&y);
  PCDestroy(&pc);
  MatDestroy(&A);
}

} // namespace
