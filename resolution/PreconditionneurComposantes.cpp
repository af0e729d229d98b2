/*
 * Gives PETSc a preconditioner that replaces a block matrix by one scalar matrix, the mean of its
 * diagonal component blocks, and applies a single inner preconditioner to the components one after
 * the other. PETSc reaches the functions through the table filled in by cree. Set-up must come
 * before apply, since it builds the mean, the two work vectors and the inner preconditioner. This
 * state sits in pc->data from cree to detruit; the mean and the vectors are replaced at each
 * set-up, while the inner preconditioner is kept.
 */
#include <petscsys.h>

#include "resolution/PreconditionneurComposantes.h"

#include <petsc/private/pcimpl.h>
#include <petscmat.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace preconditionneur_composantes {

namespace {

struct Donnees
{
  PC interne = nullptr;
  Mat moyenne = nullptr;             // the scalar mean of the component blocks
  Vec entree = nullptr, sortie = nullptr; // one component, numbered by node
  PetscInt bs = 1;
};

Donnees& donneesDe(PC pc) { return *static_cast<Donnees*>(pc->data); }

// (A_00 + ... + A_bb) / b: node row i gathers, from the row of each
// component k of node i, the entries of the columns of the same component,
// the column node being the column over b. The pattern is the union of the
// components' (the cut piece leaves out zeros, which may differ from one
// component to the next); the matrix is laid out as A's nodes.
PetscErrorCode formeMoyenne(Mat A, PetscInt bs, Mat* moyenne)
{
  PetscInt r0, r1, c0, c1;
  PetscCall(MatGetOwnershipRange(A, &r0, &r1));
  PetscCall(MatGetOwnershipRangeColumn(A, &c0, &c1));
  // MatGetRow reads only this process's rows, so a node split between two processes could not be
  // averaged here.
  PetscCheck(r0 % bs == 0 && r1 % bs == 0 && c0 % bs == 0 && c1 % bs == 0, PetscObjectComm((PetscObject)A),
             PETSC_ERR_ARG_SIZ, "composantes : les lignes de ce processus ne sont pas des noeuds entiers (taille de bloc %d)",
             static_cast<int>(bs));
  const PetscInt nbNoeuds = (r1 - r0) / bs, premiereColonne = c0 / bs, finColonnes = c1 / bs;
  std::vector<PetscInt> debuts(static_cast<std::size_t>(nbNoeuds) + 1, 0), colonnes, dansBloc(nbNoeuds, 0),
    horsBloc(nbNoeuds, 0);
  std::vector<PetscScalar> valeurs;
  std::vector<std::pair<PetscInt, PetscScalar>> ligne;
  const PetscScalar poids = 1.0 / static_cast<PetscScalar>(bs);
  for (PetscInt i = 0; i < nbNoeuds; ++i) {
    ligne.clear();
    for (PetscInt k = 0; k < bs; ++k) {
      // With bs = 3 and r0 = 0, node 2 and component 1 give row 7. Its column 10 (10 % 3 = 1) is
      // kept as node column 3, while column 11 belongs to component 2 and is dropped as coupling.
      const PetscInt rangee = r0 + i * bs + k;
      PetscInt nb;
      const PetscInt* cols;
      const PetscScalar* vals;
      PetscCall(MatGetRow(A, rangee, &nb, &cols, &vals));
      for (PetscInt j = 0; j < nb; ++j)
        if (cols[j] % bs == k) ligne.emplace_back(cols[j] / bs, poids * vals[j]);
      // PETSc lends one row at a time: the entries are already copied into ligne, and the row must
      // go back before the next MatGetRow.
      PetscCall(MatRestoreRow(A, rangee, &nb, &cols, &vals));
    }
    // Brings the entries of one node column side by side, up to one from each component, so that
    // the next loop can merge them by looking only at the last column stored.
    std::sort(ligne.begin(), ligne.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t j = 0; j < ligne.size(); ++j) {
      // The test j > 0 keeps the first entry of a row from merging into the previous row's last
      // column, which colonnes.back() still is at that moment.
      if (j > 0 && ligne[j].first == colonnes.back()) {
        valeurs.back() += ligne[j].second;
        continue;
      }
      colonnes.push_back(ligne[j].first);
      valeurs.push_back(ligne[j].second);
      // Counts each distinct column once, in the diagonal or the off-diagonal part, which makes
      // the preallocation below exact.
      ++(ligne[j].first >= premiereColonne && ligne[j].first < finColonnes ? dansBloc[i] : horsBloc[i]);
    }
    debuts[i + 1] = static_cast<PetscInt>(colonnes.size());
  }

  PetscCall(MatCreate(PetscObjectComm((PetscObject)A), moyenne));
  PetscCall(MatSetSizes(*moyenne, nbNoeuds, finColonnes - premiereColonne, PETSC_DETERMINE, PETSC_DETERMINE));
  PetscCall(MatSetType(*moyenne, MATAIJ));
  // MATAIJ becomes a sequential or a distributed matrix depending on the communicator; PETSc
  // ignores the preallocation call that does not match.
  PetscCall(MatSeqAIJSetPreallocation(*moyenne, 0, dansBloc.data()));
  PetscCall(MatMPIAIJSetPreallocation(*moyenne, 0, dansBloc.data(), 0, horsBloc.data()));
  const PetscInt premierNoeud = r0 / bs;
  for (PetscInt i = 0; i < nbNoeuds; ++i) {
    const PetscInt rangee = premierNoeud + i;
    PetscCall(MatSetValues(*moyenne, 1, &rangee, debuts[i + 1] - debuts[i], colonnes.data() + debuts[i],
                           valeurs.data() + debuts[i], INSERT_VALUES));
  }
  PetscCall(MatAssemblyBegin(*moyenne, MAT_FINAL_ASSEMBLY));
  PetscCall(MatAssemblyEnd(*moyenne, MAT_FINAL_ASSEMBLY));
  return 0;
}

// The destroy calls accept null handles and leave null ones, so this works before the first set-up
// and any number of times after.
PetscErrorCode libere(Donnees& d)
{
  PetscCall(MatDestroy(&d.moyenne));
  PetscCall(VecDestroy(&d.entree));
  PetscCall(VecDestroy(&d.sortie));
  return 0;
}

// Every set-up forms the mean again from the current values: the inner
// preconditioner then sets up on it as on a new matrix.
PetscErrorCode miseEnPlace(PC pc)
{
  Donnees& d = donneesDe(pc);
  PetscCall(MatGetBlockSize(pc->pmat, &d.bs));
  // Made once and kept by later set-ups. GAMG is chosen before PCSetFromOptions runs, so an option
  // under the composantes_ prefix can still replace it.
  if (!d.interne) {
    PetscCall(PCCreate(PetscObjectComm((PetscObject)pc), &d.interne));
    PetscCall(PetscObjectIncrementTabLevel((PetscObject)d.interne, (PetscObject)pc, 1));
    const char* prefixe = nullptr;
    PetscCall(PCGetOptionsPrefix(pc, &prefixe));
    PetscCall(PCSetOptionsPrefix(d.interne, prefixe));
    PetscCall(PCAppendOptionsPrefix(d.interne, "composantes_"));
    PetscCall(PCSetType(d.interne, PCGAMG));
  }
  PetscCall(PCSetFromOptions(d.interne));
  // The inner preconditioner holds its own reference to the previous mean until PCSetOperators
  // below gives it the new one.
  PetscCall(libere(d));
  PetscCall(formeMoyenne(pc->pmat, d.bs, &d.moyenne));
  PetscCall(MatCreateVecs(d.moyenne, &d.entree, &d.sortie));
  PetscCall(PCSetOperators(d.interne, d.moyenne, d.moyenne));
  PetscCall(PCSetUp(d.interne));
  return 0;
}

// y_k = M^-1 x_k for every component k, M the inner preconditioner.
PetscErrorCode applique(PC pc, Vec x, Vec y)
{
  Donnees& d = donneesDe(pc);
  const PetscScalar* vx;
  PetscScalar* vy;
  PetscInt n;
  PetscCall(VecGetLocalSize(d.entree, &n));
  PetscCall(VecGetArrayRead(x, &vx));
  PetscCall(VecGetArray(y, &vy));
  // Component k of node i is entry i * bs + k: for bs = 3, component 1 is read from entries 1, 4,
  // 7 and written back to the same entries of y. The inner preconditioner is the same for each k,
  // so only its input changes.
  for (PetscInt k = 0; k < d.bs; ++k) {
    PetscScalar* e;
    PetscCall(VecGetArrayWrite(d.entree, &e));
    for (PetscInt i = 0; i < n; ++i) e[i] = vx[i * d.bs + k];
    PetscCall(VecRestoreArrayWrite(d.entree, &e));
    PetscCall(PCApply(d.interne, d.entree, d.sortie));
    const PetscScalar* s;
    PetscCall(VecGetArrayRead(d.sortie, &s));
    for (PetscInt i = 0; i < n; ++i) vy[i * d.bs + k] = s[i];
    PetscCall(VecRestoreArrayRead(d.sortie, &s));
  }
  PetscCall(VecRestoreArrayRead(x, &vx));
  PetscCall(VecRestoreArray(y, &vy));
  return 0;
}

// Drops the mean and the vectors but keeps the inner preconditioner with its type and prefix; the
// next set-up fills it again.
PetscErrorCode remet(PC pc)
{
  Donnees& d = donneesDe(pc);
  PetscCall(libere(d));
  if (d.interne) PetscCall(PCReset(d.interne));
  return 0;
}

// The inner preconditioner may never have been made if no set-up took place; PCDestroy accepts the
// null handle.
PetscErrorCode detruit(PC pc)
{
  Donnees* d = static_cast<Donnees*>(pc->data);
  PetscCall(libere(*d));
  PetscCall(PCDestroy(&d->interne));
  delete d;
  pc->data = nullptr;
  return 0;
}

PetscErrorCode affiche(PC pc, PetscViewer viewer)
{
  Donnees& d = donneesDe(pc);
  PetscBool texte = PETSC_FALSE;
  PetscCall(PetscObjectTypeCompare((PetscObject)viewer, PETSCVIEWERASCII, &texte));
  if (!texte) return 0;
  PetscCall(PetscViewerASCIIPrintf(viewer, "  one preconditioner on the mean of the %d component blocks\n",
                                   static_cast<int>(d.bs)));
  if (d.interne) {
    PetscCall(PetscViewerASCIIPushTab(viewer));
    PetscCall(PCView(d.interne, viewer));
    PetscCall(PetscViewerASCIIPopTab(viewer));
  }
  return 0;
}

// Only an empty state is made here: block size, options prefix and matrix are read at set-up.
PetscErrorCode cree(PC pc)
{
  pc->data = new Donnees;
  pc->ops->setup = miseEnPlace;
  pc->ops->apply = applique;
  pc->ops->reset = remet;
  pc->ops->destroy = detruit;
  pc->ops->view = affiche;
  return 0;
}

} // namespace

PetscErrorCode enregistre()
{
  PetscCall(PCRegister(nomType, cree));
  return 0;
}

} // namespace preconditionneur_composantes
