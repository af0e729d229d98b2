/*
 * Builds a small linear system with a known answer, so that a test can solve it and measure the
 * error. The constructor creates the PETSc objects in the context inherited from
 * SLNuvPetscDefault, fills the matrix, derives the right-hand side from exacte and prepares the
 * solver; ecart then compares a result with exacte. Both are collective: every process of
 * PETSC_COMM_WORLD has to take part, with the same bs and nbBlocs.
 */
#pragma once

// A PETSc-bound system whose objects the test builds by hand: an SPD block
// tridiagonal BAIJ matrix over PETSC_COMM_WORLD (nbBlocs own block rows per
// process), a right-hand side b = A * xe for a known xe, and a KSP with
// PETSc's defaults.

#include "resolution/ContextePetsc.h"
#include "resolution/SLNuvPetscDefault.h"

#include <petscksp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace essai {

class SystemePetsc : public NuvSystemeLineaire::SLNuvPetscDefault {
public:
  // The work sits in a void method because a failing ASSERT_EQ executes a return that a
  // constructor does not allow. After such a failure the object exists but is only partly built.
  SystemePetsc(int bs, int nbBlocs, bool assemblee = true) { construit(bs, nbBlocs, assemblee); }

  int allocate_systeme(int) override { return 0; }
  int donneQuotientAssemblage() override { return 0; }
  int donnePasAssemblage() override { return 0; }
  int donneTypeLibrairie() override { return 0; }
  SystemeLineaire* creeSiNom(const char*) override { return nullptr; }

  NuvSystemeLineaire::ContextePetsc& contexte() { return *objetsPetsc; }
  void installePrecondUser() { precondUser = std::make_unique<NuvSystemeLineaire::ContextePrecondUser>(); }
  NuvSystemeLineaire::ContextePrecondUser* contextePrecondUser() { return precondUser.get(); }

  // The known solution, local values.
  std::vector<double> exacte;
  PetscInt premierBloc = 0;

  // Largest difference from the known solution over every process.
  double ecart(const std::vector<double>& x) const
  {
    double local = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double d = std::fabs(x[i] - exacte[i]);
      // std::max(local, d) would keep local when d is NaN and so hide it; infinity survives both
      // this loop and MPI_MAX.
      local = std::isnan(d) ? INFINITY : std::max(local, d);
    }
    double global = 0.0;
    MPI_Allreduce(&local, &global, 1, MPI_DOUBLE, MPI_MAX, PETSC_COMM_WORLD);
    return global;
  }

private:
  void construit(int bs, int n, bool assemblee)
  {
    objetsPetsc = std::make_unique<NuvSystemeLineaire::ContextePetsc>(bs, n);
    auto& c = *objetsPetsc;
    int nbProcessus = 1;
    MPI_Comm_size(PETSC_COMM_WORLD, &nbProcessus);
    PetscInt debut = 0, local = n;
    MPI_Exscan(&local, &debut, 1, MPIU_INT, MPI_SUM, PETSC_COMM_WORLD);
    int rang = 0;
    MPI_Comm_rank(PETSC_COMM_WORLD, &rang);
    // MPI_Exscan leaves the result on rank 0 undefined. With n = 3 on three processes, debut is 0,
    // 3 and 6.
    if (rang == 0) debut = 0;
    premierBloc = debut;
    const PetscInt total = n * nbProcessus;

    std::vector<PetscInt> globaux(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) globaux[i] = debut + i;
    ISLocalToGlobalMapping correspondance;
    ASSERT_EQ(ISLocalToGlobalMappingCreate(PETSC_COMM_WORLD, bs, n, globaux.data(), PETSC_COPY_VALUES, &correspondance), 0);
    // A row needs at most three blocks in the process's own columns (I - 1, I, I + 1) and two
    // outside them, the latter when n = 1 and both neighbours belong to other processes.
    ASSERT_EQ(MatCreateBAIJ(PETSC_COMM_WORLD, bs, n * bs, n * bs, PETSC_DETERMINE, PETSC_DETERMINE, 3, nullptr, 2,
                            nullptr, &c.A),
              0);
    ASSERT_EQ(MatSetLocalToGlobalMapping(c.A, correspondance, correspondance), 0);
    ASSERT_EQ(MatCreateVecs(c.A, &c.x, &c.b), 0);
    ASSERT_EQ(VecSetLocalToGlobalMapping(c.x, correspondance), 0);
    ASSERT_EQ(VecSetLocalToGlobalMapping(c.b, correspondance), 0);
    // Drops only this reference; the matrix and the vectors keep theirs.
    ASSERT_EQ(ISLocalToGlobalMappingDestroy(&correspondance), 0);

    // Diagonal block: 6 on the diagonal, 0.5 between the unknowns of a node;
    // neighbour blocks: -1 on their diagonal.
    std::vector<double> diagonal(static_cast<std::size_t>(bs * bs)), voisin(static_cast<std::size_t>(bs * bs), 0.0);
    // Keeps the matrix positive definite for any bs: the smallest eigenvalue of this block is at
    // least 5.5, and the two neighbours take away less than 2.
    for (int r = 0; r < bs; ++r)
      for (int k = 0; k < bs; ++k) diagonal[r * bs + k] = r == k ? 6.0 : 0.5;
    for (int r = 0; r < bs; ++r) voisin[r * bs + r] = -1.0;
    for (PetscInt I = debut; I < debut + n; ++I) {
      ASSERT_EQ(MatSetValuesBlocked(c.A, 1, &I, 1, &I, diagonal.data(), INSERT_VALUES), 0);
      // The first and last rows of the whole matrix have one neighbour: J = -1 and J = total are
      // skipped.
      for (PetscInt J : {I - 1, I + 1})
        if (J >= 0 && J < total) {
          ASSERT_EQ(MatSetValuesBlocked(c.A, 1, &I, 1, &J, voisin.data(), INSERT_VALUES), 0);
        }
    }
    exacte.resize(static_cast<std::size_t>(n * bs));
    // Numbered by global unknown, so the values differ across processes: bs = 2, debut = 3, i = 1
    // gives 1.07.
    for (int i = 0; i < n * bs; ++i) exacte[i] = 1.0 + 0.01 * static_cast<double>(debut * bs + i);
    // In this case b is not computed and no KSP is created, but exacte is already filled.
    if (!assemblee) return;
    // MatMult below needs an assembled matrix.
    ASSERT_EQ(assemble(0), 0);
    Vec xe;
    ASSERT_EQ(VecDuplicate(c.x, &xe), 0);
    PetscScalar* valeurs;
    ASSERT_EQ(VecGetArray(xe, &valeurs), 0);
    std::copy(exacte.begin(), exacte.end(), valeurs);
    ASSERT_EQ(VecRestoreArray(xe, &valeurs), 0);
    ASSERT_EQ(MatMult(c.A, xe, c.b), 0);
    ASSERT_EQ(VecDestroy(&xe), 0);

    ASSERT_EQ(KSPCreate(PETSC_COMM_WORLD, &c.ksp), 0);
    ASSERT_EQ(KSPSetOperators(c.ksp, c.A, c.A), 0);
    ASSERT_EQ(KSPSetFromOptions(c.ksp), 0);
    setPeriodeAffichage(50);
  }
};

} // namespace essai
