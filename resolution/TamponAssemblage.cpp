#include <petscsys.h>

#include "resolution/TamponAssemblage.h"

#include "resolution/ContextePetsc.h"
#include "resolution/NumerotationPar.h"
#include "resolution/VerificationPetsc.h"

#include <petscis.h>

#include <algorithm>

#if defined(__SSE2__) && !defined(PETSC_USE_64BIT_INDICES)
#include <emmintrin.h>
#endif

namespace NuvSystemeLineaire {

namespace {

// Columns of one call looked for in one pass over a row: a tetrahedron's
// four, a hexahedron's eight.
constexpr int maxColonnesEnsemble = 8;

// trouve[j]: the place of column j among the row's n, or n; without a
// branch per place. NC is nColonnes when known at compile time (0: take it).
template <int NC>
void chercheEnsemble(const PetscInt* cols, int n, int nColonnes, const int* colonnes, int* trouve)
{
  const int m = NC > 0 ? NC : nColonnes;
  for (int j = 0; j < m; ++j) trouve[j] = n;
  for (int t = 0; t < n; ++t) {
    const PetscInt c = cols[t];
    for (int j = 0; j < m; ++j) trouve[j] = c == colonnes[j] ? t : trouve[j];
  }
}

#if defined(__SSE2__) && !defined(PETSC_USE_64BIT_INDICES)
// The same for a tetrahedron's four columns, four places of the row at a
// time: each place is compared with the four columns in one instruction per
// column. The columns of a row are all different, so that the first match is
// the only one.
void chercheQuatre(const PetscInt* cols, int n, const int* colonnes, int* trouve)
{
  const __m128i c0 = _mm_set1_epi32(colonnes[0]), c1 = _mm_set1_epi32(colonnes[1]);
  const __m128i c2 = _mm_set1_epi32(colonnes[2]), c3 = _mm_set1_epi32(colonnes[3]);
  for (int j = 0; j < 4; ++j) trouve[j] = n;
  int t = 0;
  auto masque = [](__m128i a, __m128i b) { return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, b))); };
  for (; t + 4 <= n; t += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols + t));
    const int m0 = masque(v, c0), m1 = masque(v, c1), m2 = masque(v, c2), m3 = masque(v, c3);
    if ((m0 | m1 | m2 | m3) == 0) continue;
    if (m0) trouve[0] = t + __builtin_ctz(static_cast<unsigned>(m0));
    if (m1) trouve[1] = t + __builtin_ctz(static_cast<unsigned>(m1));
    if (m2) trouve[2] = t + __builtin_ctz(static_cast<unsigned>(m2));
    if (m3) trouve[3] = t + __builtin_ctz(static_cast<unsigned>(m3));
  }
  for (; t < n; ++t) {
    const PetscInt c = cols[t];
    for (int j = 0; j < 4; ++j) trouve[j] = c == colonnes[j] ? t : trouve[j];
  }
}
#else
void chercheQuatre(const PetscInt* cols, int n, const int* colonnes, int* trouve)
{
  chercheEnsemble<4>(cols, n, 4, colonnes, trouve);
}
#endif

} // namespace

void TamponAssemblage::libere()
{
  actif = false;
  A = nullptr;
  correspondance = nullptr;
  debut = {};
  nb = {};
  colonnes = {};
  valeurs.reset();
}

void TamponAssemblage::oublie()
{
  libere();
  essaye = 0;
}

void TamponAssemblage::annule()
{
  if (actif) std::fill(nb.begin(), nb.end(), 0);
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
  actif = true;
  return 0;
}

PetscErrorCode TamponAssemblage::ajoute(ContextePetsc& c, const NumerotationPar& num, int nLignes, const int* lignes,
                                        int nColonnes, const int* colonnes_, const double* valeurs_, bool& pris,
                                        bool& externes)
{
  pris = externes = false;
  if (!actif) NUV_PETSC(commence(c, num));
  if (!actif) return 0;
  if (c.A != A) return vide();
  // Numbers the mapping does not know are left to PETSc, which reports them.
  for (int i = 0; i < nLignes; ++i)
    if (lignes[i] >= nbLocaux) return 0;
  for (int j = 0; j < nColonnes; ++j)
    if (colonnes_[j] >= nbLocaux) return 0;
  // An element's few columns are looked for together, in one pass over the
  // short row.
  const bool ensemble = nColonnes <= maxColonnesEnsemble;
  for (int i = 0; i < nLignes; ++i) {
    const int L = lignes[i];
    if (L < 0) continue;
    if (L >= nbPropres) {
      externes = true;
      continue;
    }
    const std::size_t d = debut[L];
    const int place = static_cast<int>(debut[L + 1] - d);
    int& n = nb[L];
    PetscInt* cols = colonnes.data() + d;
    double* vals = valeurs.get() + d;
    const double* ligneElement = valeurs_ + static_cast<std::size_t>(nColonnes) * i;
    // dejaLa: the entries there before this call.
    const int dejaLa = n;
    int trouve[maxColonnesEnsemble];
    if (nColonnes == 4) {
      chercheQuatre(cols, n, colonnes_, trouve);
      // Once a row has met its element's columns, every one is there.
      if (trouve[0] < dejaLa && trouve[1] < dejaLa && trouve[2] < dejaLa && trouve[3] < dejaLa) {
        for (int j = 0; j < 4; ++j) vals[trouve[j]] += ligneElement[j];
        continue;
      }
    } else if (ensemble) {
      chercheEnsemble<0>(cols, n, nColonnes, colonnes_, trouve);
    }
    for (int j = 0; j < nColonnes; ++j) {
      const PetscInt C = colonnes_[j];
      if (C < 0) continue;
      int k = n;
      if (ensemble) {
        // A column the pass did not find may have been placed by an
        // earlier column of this call (a repeated node).
        if (trouve[j] < dejaLa)
          k = trouve[j];
        else
          for (int t = dejaLa; t < n; ++t) k = cols[t] == C ? t : k;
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
      ++n;
    }
  }
  pris = true;
  return 0;
}

PetscErrorCode TamponAssemblage::vide()
{
  if (!actif) return 0;
  actif = false;
  ++nbAssemblagesTamponnes;
  const PetscInt total = static_cast<PetscInt>(colonnes.size());
  if (total > 0) NUV_PETSC(ISLocalToGlobalMappingApplyBlock(correspondance, total, colonnes.data(), colonnes.data()));
  for (int i = 0; i < nbPropres; ++i) {
    const int n = nb[i];
    if (n == 0) continue;
    PetscInt* cols = colonnes.data() + debut[i];
    double* vals = valeurs.get() + debut[i];
    // Ascending columns, sorted in place: PETSc appends each entry to the
    // row it fills.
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
    const PetscInt G = debutLignes + i;
    NUV_PETSC(MatSetValues(A, 1, &G, n, cols, vals, ADD_VALUES));
  }
  libere();
  return 0;
}

} // namespace NuvSystemeLineaire
