#pragma once

// Reassembly of an unchanged pattern without searching rows. In a time loop a
// system is assembled again and again from the same element calls; after the
// first assembly its matrix holds the final nonzero pattern. The second
// assembly finds, once, where each value of each element call lands in the
// compressed rows of the process's own part of the matrix (diagonal and
// off-diagonal parts), and adds its values there itself; from the third on,
// the values go straight to those places.
//
// Nothing is trusted: every call of a reassembly is compared with the call
// recorded at the same place (counts, rows, columns), and the matrix's identity
// and nonzero state with those of the assembly the places were found in. On
// any difference the rest of the assembly takes the plain road and the places
// are found again at a later assembly; the sums are the same either way.
//
// Rows owned by other processes are never written here: a call that has some
// gives them back to the plain road, its own rows masked out.

#include <petscmat.h>

#include <vector>

namespace NuvSystemeLineaire {

class ContextePetsc;
class NumerotationPar;

class ReassemblageDirect {
public:
  // What the caller still has to do with an element call.
  enum class Suite {
    tout,           // the whole call, by the plain road
    rien,           // every value is added
    lignesExternes, // the rows owned by other processes, by the plain road
  };
  // Stages of the places: none known, found during this assembly, ready.
  enum class Etape { aucune, construction, directe };

  ReassemblageDirect() = default;
  ReassemblageDirect(const ReassemblageDirect&) = delete;
  ReassemblageDirect& operator=(const ReassemblageDirect&) = delete;
  ~ReassemblageDirect();

  // One block-major element matrix in the local numbering (block (i, j) of
  // bs x bs values at bs*bs*(nColonnes*i + j), row by row inside the block).
  PetscErrorCode ajoute(ContextePetsc& c, const NumerotationPar& num, int nLignes, const int* lignes, int nColonnes,
                        const int* colonnes, const double* valeurs, Suite& suite);
  // Another PETSc insertion is coming: the arrays go back to PETSc and the
  // rest of the assembly takes the plain road.
  PetscErrorCode abandonne();
  // Before the matrix is assembled or flushed: the arrays go back to PETSc.
  PetscErrorCode termineInsertions();
  // The matrix was zeroed: an assembly begins again from its first call.
  PetscErrorCode recommence();
  // After a final assembly: remembers the pattern the places belong to.
  PetscErrorCode apresAssemblage(ContextePetsc& c);
  // Forgets everything (a new matrix or a new numbering).
  PetscErrorCode oublie();

  Etape donneEtape() const { return etape; }
  // Assemblies whose every call went straight to its places.
  long long donneNbAssemblagesDirects() const { return nbAssemblagesDirects; }

private:
  struct Motif {
    PetscObjectId identite = 0;
    PetscObjectState etat = 0;
    bool connu = false;
  };
  PetscErrorCode commence(ContextePetsc& c, const NumerotationPar& num);
  PetscErrorCode prendTableaux();
  PetscErrorCode prepareColonnes();
  PetscErrorCode rendTableaux();
  // The places of one call; false when an entry is not in the pattern.
  bool trouvePlaces(int nLignes, const int* lignes, int nColonnes, const int* colonnes);
  bool trouvePlacesPoints(int nLignes, const int* lignes, int nColonnes, const int* colonnes, PetscInt* place) const;
  PetscInt cherche(const PetscInt* ia, const PetscInt* ja, PetscInt ligne, PetscInt colonne) const;
  bool memeAppel(int nLignes, const int* lignes, int nColonnes, const int* colonnes) const;
  template <int BS>
  void ajouteBlocs(const PetscInt* place, std::size_t nbBlocs, const double* valeurs);
  // A block matrix keeps one place per block, a point one per value.
  std::size_t placesParBloc() const { return blocs ? 1 : static_cast<std::size_t>(bs) * bs; }

  Etape etape = Etape::aucune;
  Motif motif;
  bool enCours = false;
  bool horsCache = false;
  // The arrays went back to PETSc before the assembly's end (a flush).
  bool insertionsTerminees = false;
  long long nbAssemblagesDirects = 0;

  // The matrix as this assembly sees it.
  Mat A = nullptr;
  Mat diagonale = nullptr;
  Mat horsDiagonale = nullptr;
  const PetscInt* colonnesHors = nullptr; // global column of each off-diagonal column (blocks for BAIJ)
  PetscInt nbColonnesHors = 0;
  bool blocs = false;
  int bs = 1;
  int nbPropres = 0;       // own block rows
  PetscInt debutBlocs = 0; // first own block row, PETSc numbering
  PetscInt finBlocs = 0;
  ISLocalToGlobalMapping correspondance = nullptr;
  // Compressed rows of both parts (block rows for BAIJ) while places are found.
  const PetscInt* iaD = nullptr;
  const PetscInt* jaD = nullptr;
  const PetscInt* iaH = nullptr;
  const PetscInt* jaH = nullptr;
  PetscInt nD = 0, nH = 0;
  bool structure = false;
  PetscScalar* valeursD = nullptr;
  PetscScalar* valeursH = nullptr;
  PetscInt tailleD = 0; // values of the diagonal part: places beyond are off-diagonal

  // Recorded calls: per call nLignes, nColonnes, the rows, the columns.
  std::vector<int> appels;
  // Per block (block matrix) or per value (point matrix) of every call: its
  // place (-1: left out or another process's row).
  std::vector<PetscInt> places;
  std::size_t curseurAppels = 0;
  std::size_t curseurPlaces = 0;
  // Per local block column while places are found: its PETSc block, and
  // off the diagonal part its first off-diagonal column (-1: none).
  PetscInt nbLocaux = 0;
  std::vector<PetscInt> globauxColonnes;
  std::vector<PetscInt> placesHors;
};

} // namespace NuvSystemeLineaire
