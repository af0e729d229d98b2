#include <petscsys.h>

#include "resolution/TamponAssemblage.h"

#include "resolution/ContextePetsc.h"
#include "resolution/NumerotationPar.h"
#include "resolution/VerificationPetsc.h"

#include <petscis.h>

#include <algorithm>
#include <cstdint>

namespace NuvSystemeLineaire {

namespace {

// Each row's places are found through a small table of its own: an open
// addressing of its columns (0: free, else the place + 1), at least four
// times as large as the row can grow, so that a column is mostly found at the
// first slot it hashes to, without a search of the row (at twice, the
// collisions cost 3 % of a first assembly). A row longer than a byte
// numbers is searched instead.
constexpr std::size_t plusLongueIndexee = 127;

std::size_t tailleIndex(std::size_t place)
{
  if (place == 0 || place > plusLongueIndexee) return 0;
  std::size_t t = 4;
  while (t < 4 * place) t <<= 1;
  return t;
}

// The slot a column hashes to (Knuth's multiplicative hash: the columns of a
// row are neighbours, often at a regular stride).
inline unsigned caseDe(PetscInt colonne, unsigned masque)
{
  return (static_cast<unsigned>(colonne) * 2654435761u >> 16) & masque;
}

} // namespace

TamponAssemblage::~TamponAssemblage() { (void)finAttente(false); }

void TamponAssemblage::libere()
{
  actif = false;
  A = nullptr;
  correspondance = nullptr;
  debut = {};
  nb = {};
  colonnes = {};
  valeurs.reset();
  debutIndex = {};
  index.reset();
}

PetscErrorCode TamponAssemblage::oublie()
{
  const PetscErrorCode code = finAttente(false);
  libere();
  essaye = 0;
  return code;
}

PetscErrorCode TamponAssemblage::annule()
{
  // Rows waiting for an assembly belong to a matrix that is now zero.
  PetscErrorCode code = 0;
  if (attente) {
    code = finAttente(false);
    libere();
  }
  if (actif) {
    std::fill(nb.begin(), nb.end(), 0);
    std::fill(index.get(), index.get() + debutIndex.back(), std::uint8_t{0});
  }
  return code;
}

PetscErrorCode TamponAssemblage::finAttente(bool rendre)
{
  if (!attente) return 0;
  attente = false;
  bool pris = false;
  PetscErrorCode code = confieLignesRecues(retenue, nullptr, pris);
  if (rendre && code == 0) code = rendLignes();
  PetscErrorCode fin = MatDestroy(&retenue);
  return code != 0 ? code : fin;
}

// The buffer serves the first assembly of a matrix with per-row counts, once
// per matrix: a matrix already assembled has its pattern, and the direct
// reassembly serves it.
PetscErrorCode TamponAssemblage::commence(ContextePetsc& c, const NumerotationPar& num)
{
  PetscObjectId identite = 0;
  NUV_PETSC(PetscObjectGetId(reinterpret_cast<PetscObject>(c.A), &identite));
  if (identite == essaye) return 0;
  essaye = identite;
  PetscBool assemblee = PETSC_TRUE, type = PETSC_FALSE;
  NUV_PETSC(MatAssembled(c.A, &assemblee));
  NUV_PETSC(PetscObjectTypeCompareAny(reinterpret_cast<PetscObject>(c.A), &type, MATSEQAIJ, MATMPIAIJ, MATSEQBAIJ,
                                      MATMPIBAIJ, ""));
  // Point rows only: a block row receives whole blocks already, and the
  // buffer's blocks of values, as large as the matrix's, would double the
  // memory the first assembly of a block system holds at its peak.
  if (assemblee || !type || !c.nnzDiagonal || !num.correspondance || c.nbBlocs <= 0 || c.tailleBloc != 1) return 0;
  PetscInt taille = 0, bsCorrespondance = 1, premier = 0, dernier = 0;
  NUV_PETSC(ISLocalToGlobalMappingGetSize(num.correspondance, &taille));
  NUV_PETSC(ISLocalToGlobalMappingGetBlockSize(num.correspondance, &bsCorrespondance));
  NUV_PETSC(MatGetOwnershipRange(c.A, &premier, &dernier));
  A = c.A;
  correspondance = num.correspondance;
  nbPropres = c.nbBlocs;
  nbLocaux = taille / std::max<PetscInt>(bsCorrespondance, 1);
  debutLignes = premier;
  // A row holds at most its counted blocks, and never more than the local
  // blocks there are.
  debut.assign(static_cast<std::size_t>(nbPropres) + 1, 0);
  for (int i = 0; i < nbPropres; ++i) {
    const long long compte = std::max(c.nnzDiagonal[i], 0) +
                             (num.nnzHorsDiagonal ? std::max(num.nnzHorsDiagonal[i], 0) : 0);
    debut[i + 1] = debut[i] + static_cast<std::size_t>(std::min<long long>(compte, nbLocaux));
  }
  nb.assign(static_cast<std::size_t>(nbPropres), 0);
  // Unused places hold block 0, which the mapping knows: the whole array is
  // mapped at once at the end.
  colonnes.assign(debut.back(), 0);
  // Each value is written when its place is taken, before it is read.
  valeurs.reset(new double[debut.back()]);
  debutIndex.assign(static_cast<std::size_t>(nbPropres) + 1, 0);
  for (int i = 0; i < nbPropres; ++i) debutIndex[i + 1] = debutIndex[i] + tailleIndex(debut[i + 1] - debut[i]);
  index.reset(new std::uint8_t[debutIndex.back()]());
  actif = true;
  return 0;
}

PetscErrorCode TamponAssemblage::ajoute(ContextePetsc& c, const NumerotationPar& num, int nLignes, const int* lignes,
                                        int nColonnes, const int* colonnes_, const double* valeurs_, bool& pris,
                                        bool& externes)
{
  pris = externes = false;
  if (attente) NUV_PETSC(finAttente(true));
  if (!actif) NUV_PETSC(commence(c, num));
  if (!actif) return 0;
  if (c.A != A) return vide();
  // Numbers the mapping does not know are left to PETSc, which reports them.
  for (int i = 0; i < nLignes; ++i)
    if (lignes[i] >= nbLocaux) return 0;
  for (int j = 0; j < nColonnes; ++j)
    if (colonnes_[j] >= nbLocaux) return 0;
  for (int i = 0; i < nLignes; ++i) {
    const int L = lignes[i];
    if (L < 0) continue;
    if (L >= nbPropres) {
      externes = true;
      continue;
    }
    const std::size_t d = debut[L];
    const int place = static_cast<int>(debut[L + 1] - d);
    int n = nb[L];
    PetscInt* cols = colonnes.data() + d;
    double* vals = valeurs.get() + d;
    const std::size_t di = debutIndex[L];
    const std::size_t taille = debutIndex[L + 1] - di;
    std::uint8_t* cases = index.get() + di;
    const auto masque = static_cast<unsigned>(taille - 1);
    const double* ligneElement = valeurs_ + static_cast<std::size_t>(nColonnes) * i;
    for (int j = 0; j < nColonnes; ++j) {
      const PetscInt C = colonnes_[j];
      if (C < 0) continue;
      // k: the column's place, n when it has none yet; h: its free slot.
      int k = n;
      unsigned h = 0;
      if (taille > 0) {
        for (h = caseDe(C, masque); cases[h] != 0; h = (h + 1) & masque)
          if (cols[cases[h] - 1] == C) {
            k = cases[h] - 1;
            break;
          }
      } else {
        for (int t = 0; t < n; ++t) k = cols[t] == C ? t : k;
      }
      if (k < n) {
        vals[k] += ligneElement[j];
        continue;
      }
      if (n == place) {
        // Beyond the row's count: this entry goes to PETSc now.
        const PetscInt ligneLocale = L;
        NUV_PETSC(MatSetValuesBlockedLocal(A, 1, &ligneLocale, 1, &C, ligneElement + j, ADD_VALUES));
        continue;
      }
      cols[n] = C;
      vals[n] = ligneElement[j];
      if (taille > 0) cases[h] = static_cast<std::uint8_t>(n + 1);
      ++n;
    }
    nb[L] = n;
  }
  pris = true;
  return 0;
}

PetscErrorCode TamponAssemblage::vide()
{
  NUV_PETSC(finAttente(true));
  if (!actif) return 0;
  NUV_PETSC(rangeLignes());
  return rendLignes();
}

PetscErrorCode TamponAssemblage::videAvantAssemblage()
{
  NUV_PETSC(finAttente(true));
  if (!actif) return 0;
  NUV_PETSC(rangeLignes());
  bool pose = false;
  NUV_PETSC(poseMotif(pose));
  if (pose) {
    libere();
    return 0;
  }
  bool pris = false;
  NUV_PETSC(confieLignesRecues(A, this, pris));
  if (!pris) return rendLignes(true);
  NUV_PETSC(PetscObjectReference(reinterpret_cast<PetscObject>(A)));
  retenue = A;
  attente = true;
  return 0;
}

PetscErrorCode TamponAssemblage::rangeLignes()
{
  actif = false;
  ++nbAssemblagesTamponnes;
  // The slots serve the element calls only.
  debutIndex = {};
  index.reset();
  const PetscInt total = static_cast<PetscInt>(colonnes.size());
  if (total > 0) NUV_PETSC(ISLocalToGlobalMappingApplyBlock(correspondance, total, colonnes.data(), colonnes.data()));
  for (int i = 0; i < nbPropres; ++i) {
    const int n = nb[i];
    PetscInt* cols = colonnes.data() + debut[i];
    double* vals = valeurs.get() + debut[i];
    // Ascending columns, sorted in place.
    for (int k = 1; k < n; ++k) {
      const PetscInt c = cols[k];
      const double v = vals[k];
      int p = k;
      for (; p > 0 && cols[p - 1] > c; --p) {
        cols[p] = cols[p - 1];
        vals[p] = vals[p - 1];
      }
      cols[p] = c;
      vals[p] = v;
    }
  }
  return 0;
}

PetscErrorCode TamponAssemblage::rendLignes(bool poseEssayee)
{
  bool pose = false;
  if (!poseEssayee) NUV_PETSC(poseMotif(pose));
  if (!pose) {
    // PETSc appends each entry to the row it fills.
    for (int i = 0; i < nbPropres; ++i) {
      if (nb[i] == 0) continue;
      const PetscInt G = debutLignes + i;
      NUV_PETSC(MatSetValues(A, 1, &G, nb[i], colonnes.data() + debut[i], valeurs.get() + debut[i], ADD_VALUES));
    }
  }
  libere();
  return 0;
}

// A delivered row joins its own row when it adds point values and the row
// has room for its new columns; its values are added after the row's own,
// in the order delivered, as PETSc would add them. Any other row ends the
// wait: the rows held go to PETSc first, so that PETSc adds the delivered
// ones after them as before.
PetscErrorCode TamponAssemblage::recoit(InsertMode mode, bool bloc, PetscInt ligne, PetscInt nbColonnes,
                                        const PetscInt colonnes_[], PetscInt nbValeurs, const PetscScalar valeurs_[],
                                        bool& pris)
{
  pris = false;
  if (!attente) return 0;
  // A block row of this point matrix (one value per block) is a point row.
  (void)bloc;
  const PetscInt i = ligne - debutLignes;
  bool recevable = mode == ADD_VALUES && i >= 0 && i < nbPropres && nbValeurs == nbColonnes;
  PetscInt* cols = recevable ? colonnes.data() + debut[i] : nullptr;
  double* vals = recevable ? valeurs.get() + debut[i] : nullptr;
  int n = recevable ? nb[i] : 0;
  if (recevable) {
    const std::size_t place = debut[i + 1] - debut[i];
    // A column repeated in the delivered row is new once (counted again in
    // a long row, which then may be refused).
    constexpr PetscInt courte = 32;
    std::size_t nouvelles = 0;
    for (PetscInt j = 0; j < nbColonnes; ++j) {
      const PetscInt c = colonnes_[j];
      if (c < 0) continue;
      const PetscInt* k = std::lower_bound(cols, cols + n, c);
      if (k != cols + n && *k == c) continue;
      if (nbColonnes <= courte && std::find(colonnes_, colonnes_ + j, c) != colonnes_ + j) continue;
      ++nouvelles;
    }
    recevable = static_cast<std::size_t>(n) + nouvelles <= place;
  }
  if (!recevable) return finAttente(true);
  for (PetscInt j = 0; j < nbColonnes; ++j) {
    const PetscInt c = colonnes_[j];
    if (c < 0) continue;
    const int k = static_cast<int>(std::lower_bound(cols, cols + n, c) - cols);
    if (k < n && cols[k] == c) {
      vals[k] += valeurs_[j];
      continue;
    }
    for (int t = n; t > k; --t) {
      cols[t] = cols[t - 1];
      vals[t] = vals[t - 1];
    }
    cols[k] = c;
    vals[k] = valeurs_[j];
    ++n;
  }
  nb[i] = n;
  pris = true;
  return 0;
}

PetscErrorCode TamponAssemblage::termine() { return finAttente(true); }

namespace {

// The diagonal and off-diagonal blocks of a point matrix of PETSc's plain
// compressed-row kind (a parallel matrix has both, a sequential one is its
// own diagonal block); none for any other kind.
PetscErrorCode blocsCompresses(Mat A, Mat& diagonale, Mat& horsDiagonale, bool& compresses)
{
  compresses = false;
  diagonale = horsDiagonale = nullptr;
  PetscBool seq = PETSC_FALSE, mpi = PETSC_FALSE;
  NUV_PETSC(PetscObjectTypeCompare(reinterpret_cast<PetscObject>(A), MATSEQAIJ, &seq));
  NUV_PETSC(PetscObjectTypeCompare(reinterpret_cast<PetscObject>(A), MATMPIAIJ, &mpi));
  if (seq) {
    diagonale = A;
  } else if (mpi) {
    const PetscInt* colonnesHors = nullptr;
    NUV_PETSC(MatMPIAIJGetSeqAIJ(A, &diagonale, &horsDiagonale, &colonnesHors));
    PetscBool d = PETSC_FALSE, h = PETSC_FALSE;
    NUV_PETSC(PetscObjectTypeCompare(reinterpret_cast<PetscObject>(diagonale), MATSEQAIJ, &d));
    NUV_PETSC(PetscObjectTypeCompare(reinterpret_cast<PetscObject>(horsDiagonale), MATSEQAIJ, &h));
    if (!d || !h) return 0;
  } else {
    return 0;
  }
  compresses = true;
  return 0;
}

// The places PETSc set aside for each row of a block that holds no entry
// yet: debuts[i] .. debuts[i + 1] - 1 for row i. Empty when the block
// holds entries already or does not give its rows.
PetscErrorCode placesReservees(Mat bloc, PetscInt nbLignes, std::vector<PetscInt>& debuts)
{
  debuts.clear();
  MatInfo info;
  NUV_PETSC(MatGetInfo(bloc, MAT_LOCAL, &info));
  if (info.nz_used != 0) return 0;
  PetscInt n = 0;
  const PetscInt *ia = nullptr, *ja = nullptr;
  PetscBool fait = PETSC_FALSE;
  NUV_PETSC(MatGetRowIJ(bloc, 0, PETSC_FALSE, PETSC_FALSE, &n, &ia, &ja, &fait));
  if (!fait) return 0;
  if (n == nbLignes && static_cast<double>(ia[n]) == info.nz_allocated) debuts.assign(ia, ia + n + 1);
  NUV_PETSC(MatRestoreRowIJ(bloc, 0, PETSC_FALSE, PETSC_FALSE, &n, &ia, &ja, &fait));
  return 0;
}

} // namespace

// When every own row holds exactly the entries its preallocation set aside,
// in the diagonal block and out of it, and PETSc holds none of them yet, the
// rows are PETSc's whole pattern: the columns are given to each block at
// once and the values written in their places, without PETSc's search and
// shift of every entry. The entries are the ones PETSc's insertion would
// have made, with the same values. Each pattern posed is counted.
PetscErrorCode TamponAssemblage::poseMotif(bool& pose)
{
  pose = false;
  Mat diagonale = nullptr, horsDiagonale = nullptr;
  bool compresses = false;
  NUV_PETSC(blocsCompresses(A, diagonale, horsDiagonale, compresses));
  if (!compresses) return 0;
  PetscInt premiere = 0, derniere = 0;
  NUV_PETSC(MatGetOwnershipRangeColumn(A, &premiere, &derniere));
  std::vector<PetscInt> debutsD, debutsH;
  NUV_PETSC(placesReservees(diagonale, nbPropres, debutsD));
  if (debutsD.empty()) return 0;
  if (horsDiagonale) {
    NUV_PETSC(placesReservees(horsDiagonale, nbPropres, debutsH));
    if (debutsH.empty()) return 0;
  }
  // A sorted row holds its diagonal-block columns in one run.
  std::vector<int> debutDiagonale(static_cast<std::size_t>(nbPropres)), finDiagonale(static_cast<std::size_t>(nbPropres));
  for (int i = 0; i < nbPropres; ++i) {
    const PetscInt* cols = colonnes.data() + debut[i];
    const int n = nb[i];
    const int a = static_cast<int>(std::lower_bound(cols, cols + n, premiere) - cols);
    const int b = static_cast<int>(std::lower_bound(cols + a, cols + n, derniere) - cols);
    const PetscInt horsDuBloc = n - (b - a);
    if (debutsD[i + 1] - debutsD[i] != b - a) return 0;
    if (horsDiagonale ? debutsH[i + 1] - debutsH[i] != horsDuBloc : horsDuBloc != 0) return 0;
    debutDiagonale[i] = a;
    finDiagonale[i] = b;
  }
  // The diagonal block numbers its columns from its first; the other block
  // keeps the matrix's numbers until the assembly.
  auto posePartie = [&](Mat bloc, const std::vector<PetscInt>& debuts, bool dansLeBloc) -> PetscErrorCode {
    std::vector<PetscInt> indices(static_cast<std::size_t>(debuts.back()));
    PetscScalar* places = nullptr;
    NUV_PETSC(MatSeqAIJGetArrayWrite(bloc, &places));
    for (int i = 0; i < nbPropres; ++i) {
      const PetscInt* cols = colonnes.data() + debut[i];
      const double* vals = valeurs.get() + debut[i];
      PetscInt k = debuts[i];
      const PetscInt decalage = dansLeBloc ? premiere : 0;
      auto copie = [&](int a, int b) {
        for (int t = a; t < b; ++t, ++k) {
          indices[k] = cols[t] - decalage;
          places[k] = vals[t];
        }
      };
      if (dansLeBloc) {
        copie(debutDiagonale[i], finDiagonale[i]);
      } else {
        copie(0, debutDiagonale[i]);
        copie(finDiagonale[i], nb[i]);
      }
    }
    NUV_PETSC(MatSeqAIJRestoreArrayWrite(bloc, &places));
    if (!indices.empty()) NUV_PETSC(MatSeqAIJSetColumnIndices(bloc, indices.data()));
    return 0;
  };
  NUV_PETSC(posePartie(diagonale, debutsD, true));
  if (horsDiagonale) NUV_PETSC(posePartie(horsDiagonale, debutsH, false));
  pose = true;
  ++nbMotifsPoses;
  return 0;
}

} // namespace NuvSystemeLineaire
