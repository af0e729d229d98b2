#pragma once

// First assembly of a point matrix (one value per node) that PETSc has
// never assembled, without PETSc's insertion of every element value. An
// element loop adds each value of a row many times (a P1 tetrahedral row
// receives about six times its entries);
// PETSc searches the row and shifts it open for each new entry. Here the
// values of the process's own rows are summed in rows of their own, sized by
// the preallocation counts, each entry found through a small hash table of
// its row, and each row reaches PETSc once, its columns in
// ascending order, when the insertions end (before PETSc works on the matrix,
// or before another kind of insertion); when the rows hold exactly the
// entries the preallocation set aside, they are PETSc's whole pattern and
// are given to the matrix at once, without a search. Rows owned by other
// processes, and the entries of a row beyond its count, still go to PETSc as
// they come; the sums are the same, added in another order. The rows other
// processes deliver at the assembly join their owner's held rows first
// (videAvantAssemblage).

#include <petscmat.h>

#include "resolution/AssemblageDeterministe.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace NuvSystemeLineaire {

class ContextePetsc;
class NumerotationPar;

class TamponAssemblage : private ReceveurLignes {
public:
  TamponAssemblage() = default;
  TamponAssemblage(const TamponAssemblage&) = delete;
  TamponAssemblage& operator=(const TamponAssemblage&) = delete;
  ~TamponAssemblage() override;

  // One element matrix in the local numbering, row after row (entry (i, j)
  // at nColonnes * i + j).
  // `pris`: the own rows are taken (else the caller adds the whole call);
  // `externes`: the call has rows of other processes, left to the caller.
  PetscErrorCode ajoute(ContextePetsc& c, const NumerotationPar& num, int nLignes, const int* lignes, int nColonnes,
                        const int* colonnes, const double* valeurs, bool& pris, bool& externes);
  // Every value held goes to PETSc, and the buffer is released.
  PetscErrorCode vide();
  // The same, right before the matrix's assembly begins. On several
  // processes, rows short of their counts wait for the rows the other
  // processes deliver at that assembly: those are summed into them, in the
  // order PETSc would add them, and the whole pattern may then be given at
  // once; the values reach PETSc before its assembly proper.
  PetscErrorCode videAvantAssemblage();
  // The matrix was zeroed: the values held are dropped.
  PetscErrorCode annule();
  // A new system or numbering: nothing is held or remembered.
  PetscErrorCode oublie();

  bool enCours() const { return actif; }
  // Assemblies whose own rows went through the buffer.
  long long donneNbAssemblagesTamponnes() const { return nbAssemblagesTamponnes; }
  // Of those, the assemblies whose rows were PETSc's whole pattern, given at
  // once.
  long long donneNbMotifsPoses() const { return nbMotifsPoses; }

private:
  PetscErrorCode commence(ContextePetsc& c, const NumerotationPar& num);
  // The held rows in the matrix's numbers, each in ascending columns.
  PetscErrorCode rangeLignes();
  // The ranged rows to PETSc, as the whole pattern (unless that was just
  // tried) or row by row; the buffer is then released.
  PetscErrorCode rendLignes(bool poseEssayee = false);
  PetscErrorCode poseMotif(bool& pose);
  // Ends the wait for delivered rows: the rows held go to PETSc first when
  // `rendre`, else they are dropped.
  PetscErrorCode finAttente(bool rendre);
  void libere();

  PetscErrorCode recoit(InsertMode mode, bool bloc, PetscInt ligne, PetscInt nbColonnes, const PetscInt colonnes[],
                        PetscInt nbValeurs, const PetscScalar valeurs[], bool& pris) override;
  PetscErrorCode termine() override;

  bool actif = false;
  // Ranged rows waiting for the assembly of `retenue` (a reference of ours).
  bool attente = false;
  Mat retenue = nullptr;
  long long nbAssemblagesTamponnes = 0;
  long long nbMotifsPoses = 0;
  // The last matrix the buffer was offered: each matrix is offered once.
  PetscObjectId essaye = 0;
  Mat A = nullptr;
  ISLocalToGlobalMapping correspondance = nullptr;
  int nbPropres = 0;        // own rows
  PetscInt nbLocaux = 0;    // local numbers the mapping knows (own, then ghosts)
  PetscInt debutLignes = 0; // first own row, PETSc numbering
  // Row i holds nb[i] entries at debut[i] .. debut[i] + nb[i] - 1, at most
  // debut[i + 1] - debut[i]: their local columns and their values; the
  // columns become global, in ascending order, when the rows go to PETSc.
  std::vector<std::size_t> debut;
  std::vector<int> nb;
  std::vector<PetscInt> colonnes;
  std::unique_ptr<double[]> valeurs;
  // Row i's slots, debutIndex[i] .. debutIndex[i + 1] - 1 (a power of two,
  // or none): each holds 0 or the place + 1 of the column that hashes there.
  std::vector<std::size_t> debutIndex;
  std::unique_ptr<std::uint8_t[]> index;
};

} // namespace NuvSystemeLineaire
