#pragma once

// The linear system of one process: a sequential blocked PETSc matrix, its
// right-hand side and solution, and a Krylov solver, all on PETSC_COMM_SELF,
// set up on a sequential mesh. Callers pass node numbers of the mesh (from 0
// at the assembler, which adds 1) or element numbers from 0; the application
// ordering turns them into PETSc rows. Element matrices go in block-major
// through ajoute_a_loc (node block (i, j) of bs x bs values at
// bs^2 (nColonnes i + j)) and point row-major through the assembler's
// ajoute_a_loc_bloc.
//
// Only block assembly is provided: the point path needs a numbering that a
// sequential system does not have, so it is refused at set-up.

#include "resolution/SLNuvPetscDefault.h"

namespace NuvSystemeLineaire {

class SLNuvPetscSeq : public SLNuvPetscDefault {
public:
  // Prototype: registers the library "SLNuvPetscSeq".
  explicit SLNuvPetscSeq(Exemplaire e);
  // The start-up copy of the prototype (not registered).
  SLNuvPetscSeq(const SLNuvPetscSeq& prototype, CopiePrototype c) : SLNuvPetscDefault(prototype, c) {}
  // Not set up; assembler "ALPetscSeq".
  SLNuvPetscSeq();
  ~SLNuvPetscSeq() override;

  // Set-up on M, then matrix (preallocated from the counts, which are then
  // freed), vectors and solver with method 9 and preconditioner -1.
  int initialiseEtAlloueSurMaillage(int bs, Maillage* maillage, int entite) override;
  // Set-up only. groupes: G, then the members (node numbers of M) stored in
  // the same array; group g holds groupes[debutsGroupes[g]] ..
  // groupes[debutsGroupes[g + 1] - 1]. Null: no group.
  int init_systeme(int bs, MaillageT* T, int entite, int mode, Maillage* maillage, int* groupes,
                   int* debutsGroupes) override;
  // Matrix preallocated from the counts when present (" RAPIDE "), without
  // any preallocation otherwise (warning); vectors and solver.
  int allocate_systeme(int drapeau) override;
  // nombre 0: all n*bs values; otherwise at most nombre, never more than
  // n*bs (a larger request warns and copies n*bs).
  int get_second_membre(double* valeurs, int nombre) override;
  int donneQuotientAssemblage() override { return 0; }
  // No intermediate flush: an element loop assembles once at its end.
  int donnePasAssemblage() override { return 2147483647; }
  int donneTypeLibrairie() override { return 1; }
  SystemeLineaire* creeSiNom(const char* nom) override;
  int libere() override;

  // Set-up steps, each on the current context.
  int creeOrdreNoeuds(Maillage* M);
  int creeOrdreElements(Maillage* M);
  int comptePreallocationNoeuds(Maillage* M, int* groupes, int* debutsGroupes);
  int comptePreallocationElements(Maillage* M);

private:
  void miseEnPlace(int bs, Maillage* M, int entite, int* groupes, int* debutsGroupes);
  PetscErrorCode creeVecteurs();
  PetscErrorCode installePrecondUser(bool racineSeule);
};

// Builds the start-up prototype of the library.
void enregistreSLNuvPetscSeq();

} // namespace NuvSystemeLineaire
