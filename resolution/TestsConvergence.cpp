/*
 * Decides at each Krylov iteration whether a PETSc solve goes on, has converged or is given up.
 * Both tests first pass the residual to suit, which updates a file-level state, then let decide
 * compare it with their own threshold. The state is reloaded only at iteration 0, so a solve has
 * to start there, and two interleaved solves using the same test would mix their histories.
 */
#include "resolution/TestsConvergence.h"

#include "resolution/VerificationPetsc.h"
#include "utilitaires/Drapeaux.h"

#include <cmath>
#include <cstring>

namespace NuvSystemeLineaire {

namespace {

// One solve's state of a test, restarted at its iteration 0. Solves follow
// one another on a process, so one state per test is enough.
struct EtatTest {
  double rtol = 0.0;
  double initial = 0.0;
  double abstol = 0.0;
  double dtol = 0.0;
  double plusPetit = 0.0;
  double reference = 0.0;
  int compte = 0;
};

EtatTest etatProgressif;
EtatTest etatAbsolu;

constexpr int diviseurSeuil = 200;
constexpr int stagnationMax = 25000;

// Steps shared by both tests: tolerances at iteration 0, smallest residual,
// run of similar residuals.
PetscErrorCode suit(EtatTest& etat, KSP ksp, PetscInt it, PetscReal r)
{
  if (it == 0) {
    PetscReal rtol, abstol, dtol;
    PetscInt maxits;
    NUV_PETSC(KSPGetTolerances(ksp, &rtol, &abstol, &dtol, &maxits));
    etat.rtol = rtol;
    etat.initial = r;
    etat.abstol = abstol;
    etat.dtol = dtol;
    etat.plusPetit = r;
    etat.reference = r;
    etat.compte = 0;
  }
  if (r < etat.plusPetit) etat.plusPetit = r;
  // The band is set around the residual that opened the run, not the previous one, so a slow
  // steady decrease still leaves it: from 1.0, 0.95 counts but 0.9 opens a new run. A NaN fails
  // both comparisons and becomes the reference.
  if (0.9 * etat.reference < r && r < 2.0 * etat.reference) {
    ++etat.compte;
  } else {
    etat.reference = r;
    etat.compte = 0;
  }
  return 0;
}

bool ligneDue(PetscInt it, void* contexte)
{
  // The period is checked before the modulo, so 0 never divides.
  const int periode = *static_cast<int*>(contexte);
  return it > 0 && periode > 0 && it % periode == 0;
}

void decide(EtatTest& etat, PetscReal r, double seuil, KSPConvergedReason* raison)
{
  // Convergence is tested first: a zero residual meets a zero threshold here, before 0 >= dtol * 0
  // could call it divergence. When no case applies, the reason stays as the caller set it.
  if (r <= seuil) {
    *raison = KSP_CONVERGED_ATOL;
  } else if (etat.rtol > 0.0 && r <= etat.rtol * etat.initial) {
    *raison = KSP_CONVERGED_RTOL;
  } else if (etat.compte > stagnationMax || std::isnan(r) || r >= etat.dtol * etat.plusPetit) {
    etat.reference = r;
    etat.compte = 0;
    *raison = KSP_DIVERGED_DTOL;
  }
}

} // namespace

PetscErrorCode testConvergenceProgressif(KSP ksp, PetscInt it, PetscReal r, KSPConvergedReason* raison,
                                         void* contexte)
{
  *raison = KSP_CONVERGED_ITERATING;
  NUV_PETSC(suit(etatProgressif, ksp, it, r));
  // With abstol 1e-6 this gives 0 at iteration 0, 5e-7 at 100 and 2e-6 at 400.
  const double seuil = etatProgressif.abstol * static_cast<double>(it) / diviseurSeuil;
  if (modeVerbeux && ligneDue(it, contexte)) {
    const char* format = std::strcmp(langueMessages, "ENGLISH") == 0
                             ? "Iteration= %d \tresidual= %le \ttolerance=  %le %d\n"
                             : "Iteration= %d \tresidu= %le \ttolerance=  %le %d\n";
    (void)PetscPrintf(PETSC_COMM_WORLD, format, static_cast<int>(it), static_cast<double>(r), seuil,
                      etatProgressif.compte);
  }
  decide(etatProgressif, r, seuil, raison);
  return 0;
}

PetscErrorCode testConvergenceAbsolu(KSP ksp, PetscInt it, PetscReal r, KSPConvergedReason* raison, void* contexte)
{
  *raison = KSP_CONVERGED_ITERATING;
  NUV_PETSC(suit(etatAbsolu, ksp, it, r));
  if (ligneDue(it, contexte))
    (void)PetscPrintf(PETSC_COMM_WORLD, "Iteration= %d \tresidu= %le \ttolerance=  %le %d\n", static_cast<int>(it),
                      static_cast<double>(r), etatAbsolu.abstol, etatAbsolu.compte);
  decide(etatAbsolu, r, etatAbsolu.abstol, raison);
  return 0;
}

} // namespace NuvSystemeLineaire
