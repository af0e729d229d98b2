/*
 * Builds and applies a block-diagonal preconditioner for a PETSc matrix with 4x4 blocks. The
 * preparation step reads each process's own diagonal blocks from A, inverts them through cofactors
 * and stores the results in a second matrix P. The shell callback then only multiplies by P, so
 * preparation has to come first, and again whenever A's values change. P lives in the user context
 * between calls until the destroy function releases it.
 */
#include "resolution/SLNuvPetscPreCondUser.h"

#include "resolution/ContextePetsc.h"
#include "resolution/VerificationPetsc.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace NuvSystemeLineaire {

namespace {

// The 3x3 minor of a 4x4 row-major matrix without row i and column j.
double mineur(const double* M, int i, int j)
{
  double m[9];
  int k = 0;
  for (int r = 0; r < 4; ++r) {
    if (r == i) continue;
    for (int c = 0; c < 4; ++c)
      if (c != j) m[k++] = M[4 * r + c];
  }
  return determinant3x3(m);
}

double cofacteur(const double* M, int i, int j) { return ((i + j) % 2 == 0 ? 1.0 : -1.0) * mineur(M, i, j); }

} // namespace

double determinant3x3(const double* m)
{
  return m[0] * m[4] * m[8] + m[1] * m[5] * m[6] + m[2] * m[3] * m[7] - m[1] * m[3] * m[8] - m[0] * m[5] * m[7] -
         m[2] * m[4] * m[6];
}

// Expands the determinant along the first column. Returns 1 with `out` unwritten when it is
// exactly zero. `out` must not overlap M, which is still read while `out` is filled.
int inverse4x4(const double* M, double* out)
{
  double det = 0.0;
  for (int r = 0; r < 4; ++r) det += M[4 * r] * cofacteur(M, r, 0);
  if (det == 0.0) return 1;
  // The indices are swapped because the inverse is the transposed cofactor matrix over the
  // determinant: for diag(2, 4, 5, 10), entry 0 is 200 / 400 = 0.5.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out[4 * i + j] = cofacteur(M, j, i) / det;
  return 0;
}

int inverseBlocPrecondUser(ContextePrecondUser*, int bs, double* bloc, int* sansInverse)
{
  if (bs != 4) return 1;
  // The pressure is decoupled from the velocity.
  for (int r = 0; r < 3; ++r) {
    bloc[4 * r + 3] = 0.0;
    bloc[12 + r] = 0.0;
  }
  double inverse[16];
  bool fini = inverse4x4(bloc, inverse) == 0;
  // A tiny determinant passes the zero test but can overflow the quotients, so such a block also
  // takes the diagonal fallback.
  for (int k = 0; fini && k < 16; ++k) fini = std::isfinite(inverse[k]);
  if (fini) {
    std::copy(inverse, inverse + 16, bloc);
  } else {
    // Singular block: the reciprocal diagonal.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) bloc[4 * i + j] = i == j ? 1.0 / bloc[4 * i + j] : 0.0;
  }
  // A pressure diagonal of 4 thus ends as -0.25. The flip precedes the check below, so a replaced
  // entry stays +1.
  bloc[15] = -bloc[15];
  // An unknown without a finite, non-zero entry keeps its value unscaled.
  for (int i = 0; i < 4; ++i) {
    double& d = bloc[5 * i];
    // A zero on the diagonal of a true inverse is legitimate and kept; in the fallback it comes
    // from an infinite entry.
    if (!std::isfinite(d) || (!fini && d == 0.0)) {
      d = 1.0;
      if (sansInverse) ++*sansInverse;
    }
  }
  return 0;
}

PetscErrorCode preparePrecondUser(ContextePrecondUser* contexte, ContextePetsc* objets, void*)
{
  Mat A = objets->A;
  MPI_Comm communicateur = PetscObjectComm(reinterpret_cast<PetscObject>(A));
  PetscInt bs, lignesLocales, colonnesLocales, lignes, colonnes, premiere, derniere;
  NUV_PETSC(MatGetBlockSize(A, &bs));
  NUV_PETSC(MatGetLocalSize(A, &lignesLocales, &colonnesLocales));
  NUV_PETSC(MatGetSize(A, &lignes, &colonnes));
  NUV_PETSC(MatGetOwnershipRange(A, &premiere, &derniere));
  // Created once, then reused: later calls overwrite the same blocks.
  if (contexte->P == nullptr) {
    // P holds one diagonal block per block row, laid out as A.
    NUV_PETSC(MatCreateBAIJ(communicateur, bs, lignesLocales, colonnesLocales, lignes, colonnes, 1, nullptr, 0,
                            nullptr, &contexte->P));
  }
  const PetscInt nbBlocs = lignesLocales / bs;
  std::vector<double> bloc(static_cast<std::size_t>(bs * bs));
  std::vector<PetscInt> rangs(static_cast<std::size_t>(bs));
  int sansInverse = 0;
  for (PetscInt i = 0; i < nbBlocs; ++i) {
    // Global indices: with premiere = 8 and bs = 4, block 1 covers rows 12 to 15.
    for (PetscInt k = 0; k < bs; ++k) rangs[k] = premiere + i * bs + k;
    NUV_PETSC(MatGetValues(A, bs, rangs.data(), bs, rangs.data(), bloc.data()));
    if (inverseBlocPrecondUser(contexte, static_cast<int>(bs), bloc.data(), &sansInverse) == 1) {
      NUV_PETSC(PetscPrintf(PETSC_COMM_WORLD, "Preconditionneur non implemente pour des blocs %dx%d.\n",
                            static_cast<int>(bs), static_cast<int>(bs)));
      continue;
    }
    NUV_PETSC(MatSetValues(contexte->P, bs, rangs.data(), bs, rangs.data(), bloc.data(), INSERT_VALUES));
  }
  NUV_PETSC(MatAssemblyBegin(contexte->P, MAT_FINAL_ASSEMBLY));
  NUV_PETSC(MatAssemblyEnd(contexte->P, MAT_FINAL_ASSEMBLY));
  int total = 0;
  // Summed everywhere so that all processes take the same branch into the collective print.
  NUV_PETSC(MPI_Allreduce(&sansInverse, &total, 1, MPI_INT, MPI_SUM, communicateur));
  if (total > 0)
    NUV_PETSC(PetscPrintf(communicateur,
                          "Attention : PrecondUser : %d inconnue(s) sans inverse fini recoivent 1 dans le "
                          "preconditionneur\n",
                          total));
  return 0;
}

PetscErrorCode appliquePrecondUser(PC pc, Vec x, Vec y)
{
  ContextePrecondUser* contexte = nullptr;
  NUV_PETSC(PCShellGetContext(pc, &contexte));
  NUV_PETSC(MatMult(contexte->P, x, y));
  return 0;
}

PetscErrorCode detruitPrecondUser(ContextePrecondUser* contexte)
{
  // MatDestroy also nulls the pointer, so a repeated call does nothing.
  if (contexte->P) NUV_PETSC(MatDestroy(&contexte->P));
  return 0;
}

} // namespace NuvSystemeLineaire
