#pragma once

// The PETSc objects, sizes and solver settings of one PETSc-bound linear
// system, with its small dictionary of named integer options.

#include "utilitaires/Chaine.h"

#include <petscao.h>
#include <petscksp.h>

#include <memory>
#include <vector>

namespace NuvSystemeLineaire {

// Named integer options, in insertion order. A name stored twice keeps both
// entries; lookups find the first.
class DictionnaireOptions {
public:
  void ajoute(const Chaine& nom, int valeur);
  // Index of the first entry of that exact name, or -1.
  int cherche(const Chaine& nom) const;
  int valeur(int indice) const { return valeurs_[indice]; }
  void vide();
  int nombre() const { return static_cast<int>(valeurs_.size()); }

private:
  std::vector<int> valeurs_;
  std::vector<Chaine> noms_;
};

class ContextePetsc {
public:
  ContextePetsc(int bs, int n);
  ContextePetsc(int bs, int n, int nnzUniforme);
  // Takes over the per-block-row counts (n entries).
  ContextePetsc(int bs, int n, std::unique_ptr<int[]> nnzDiagonal);
  ContextePetsc(const ContextePetsc&) = delete;
  ContextePetsc& operator=(const ContextePetsc&) = delete;
  // Destroys the PETSc objects and the ordering.
  ~ContextePetsc();

  bool sansPreallocation() const { return nnzUniforme == 0 && !nnzDiagonal; }
  bool preallocationUniforme() const { return nnzUniforme != 0 && !nnzDiagonal; }
  bool preallocationParLigne() const { return static_cast<bool>(nnzDiagonal); }
  void libereCompteursParLigne() { nnzDiagonal.reset(); }

  // Destroys the solver, the matrices and both vectors (handles left null);
  // sizes, settings, options and ordering stay. Returns the first PETSc error.
  PetscErrorCode detruitObjets();
  // The n*bs values, block after block, into the solution vector.
  PetscErrorCode fixeSolutionBloc(const double* valeurs);

  Vec x = nullptr;
  Vec b = nullptr;
  Mat A = nullptr;
  // A point view of a block matrix A, for preconditioners that take their
  // pieces by point rows (the field split); made at a solve that needs it,
  // else null.
  Mat Apoints = nullptr;
  KSP ksp = nullptr;
  int nbBlocs;
  int tailleBloc;
  // Entity of the unknowns: 0 nodes, 1 elements. The whole-mesh assemblers
  // read node numbers from 0 and find node g - 1's application number g.
  int entite = 0;
  int tailleLocale;
  int methode = 4;
  int preconditionneur = -1;
  DictionnaireOptions options;
  int testConvergence = 1;
  int residuPreconditionne = 0;
  bool moniteur = false;
  int nnzUniforme = 0;
  // Non-zero blocks of the diagonal part per block row, or none.
  std::unique_ptr<int[]> nnzDiagonal;
  AO ordre = nullptr;
};

// Context of the user block preconditioner: one handle, null when created.
struct ContextePrecondUser {
  Mat P = nullptr;
  ContextePrecondUser() = default;
  ContextePrecondUser(const ContextePrecondUser&) = delete;
  ContextePrecondUser& operator=(const ContextePrecondUser&) = delete;
  ~ContextePrecondUser();
};

} // namespace NuvSystemeLineaire
