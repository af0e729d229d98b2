/*
 * Releases the PETSc handles of one linear system, loads its solution vector, and keeps named
 * integer options in two parallel arrays. The constructors all pass through the one that sets the
 * sizes. The destructor passes through detruitObjets, which can also run earlier and repeatedly
 * because it leaves null handles; the ordering goes only with the object.
 */
#include "resolution/ContextePetsc.h"

#include "resolution/VerificationPetsc.h"

#include <numeric>

namespace NuvSystemeLineaire {

void DictionnaireOptions::ajoute(const Chaine& nom, int valeur)
{
  noms_.push_back(nom);
  valeurs_.push_back(valeur);
}

int DictionnaireOptions::cherche(const Chaine& nom) const
{
  for (std::size_t i = 0; i < noms_.size(); ++i)
    if (noms_[i] == nom) return static_cast<int>(i);
  return -1;
}

void DictionnaireOptions::vide()
{
  noms_.clear();
  valeurs_.clear();
}

ContextePetsc::ContextePetsc(int bs, int n) : nbBlocs(n), tailleBloc(bs), tailleLocale(n * bs) {}

ContextePetsc::ContextePetsc(int bs, int n, int uniforme) : ContextePetsc(bs, n) { nnzUniforme = uniforme; }

ContextePetsc::ContextePetsc(int bs, int n, std::unique_ptr<int[]> diagonal) : ContextePetsc(bs, n)
{
  nnzDiagonal = std::move(diagonal);
}

ContextePetsc::~ContextePetsc()
{
  // A destructor cannot report: the handles are released whatever PETSc says.
  (void)detruitObjets();
  if (ordre) (void)AODestroy(&ordre);
}

PetscErrorCode ContextePetsc::detruitObjets()
{
  PetscErrorCode premiere = 0;
  // Keeps the first error only; the handles after a failing one are still destroyed.
  auto note = [&](PetscErrorCode code) { if (premiere == 0) premiere = code; };
  if (ksp) note(KSPDestroy(&ksp));
  if (Apoints) note(MatDestroy(&Apoints));
  if (A) note(MatDestroy(&A));
  if (x) note(VecDestroy(&x));
  if (b) note(VecDestroy(&b));
  ksp = nullptr;
  Apoints = nullptr;
  A = nullptr;
  x = nullptr;
  b = nullptr;
  return premiere;
}

PetscErrorCode ContextePetsc::fixeSolutionBloc(const double* valeurs)
{
  // Own blocks are the local numbers 0 .. nbBlocs - 1, so with blocks of 4 valeurs[4..7] goes to
  // block 1. x needs its local mapping set beforehand.
  std::vector<PetscInt> numeros(static_cast<std::size_t>(nbBlocs));
  std::iota(numeros.begin(), numeros.end(), PetscInt{0});
  NUV_PETSC(VecSetValuesBlockedLocal(x, nbBlocs, numeros.data(), valeurs, INSERT_VALUES));
  NUV_PETSC(VecAssemblyBegin(x));
  NUV_PETSC(VecAssemblyEnd(x));
  return 0;
}

ContextePrecondUser::~ContextePrecondUser()
{
  if (P) (void)MatDestroy(&P);
}

} // namespace NuvSystemeLineaire
