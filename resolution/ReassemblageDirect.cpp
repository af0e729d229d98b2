/*
 * Adds element matrices straight into the value arrays of an AIJ or BAIJ matrix whose pattern is
 * already known, without a PETSc insertion for the own rows. One assembly on a known pattern notes
 * its calls and the place of each value; if the pattern is intact at its end, later assemblies
 * compare their calls with these notes and reuse the places. ajoute drives this and tells its
 * caller what is left for PETSc. The matrix arrays are borrowed at the first ajoute and returned
 * before PETSc inserts or assembles; a call that does not fit sends the rest of the assembly to
 * PETSc.
 */
#include <petscsys.h>

#include "resolution/ReassemblageDirect.h"

#include "resolution/ContextePetsc.h"
#include "resolution/NumerotationPar.h"
#include "resolution/VerificationPetsc.h"

#include <petscis.h>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace NuvSystemeLineaire {

namespace {

} // namespace

// Arrays still held are given back to the matrix here, so the matrix must still exist if an
// assembly was left open.
ReassemblageDirect::~ReassemblageDirect() { (void)rendTableaux(); }

// Forgets the pattern as well as the places: the next assembly goes wholly to PETSc, the one after
// it finds places, and only the third can reuse them.
PetscErrorCode ReassemblageDirect::oublie()
{
  NUV_PETSC(rendTableaux());
  etape = Etape::aucune;
  motif = Motif();
  enCours = horsCache = insertionsTerminees = false;
  appels.clear();
  places.clear();
  appels.shrink_to_fit();
  places.shrink_to_fit();
  globauxColonnes = {};
  placesHors = {};
  return 0;
}

// Returns whatever is held and does nothing otherwise, so every exit can call it. It relies on
// blocs, diagonale and horsDiagonale being those the arrays were taken with, hence it must run
// before commence sets them again.
PetscErrorCode ReassemblageDirect::rendTableaux()
{
  if (valeursD) NUV_PETSC(blocs ? MatSeqBAIJRestoreArray(diagonale, &valeursD) : MatSeqAIJRestoreArray(diagonale, &valeursD));
  if (valeursH)
    NUV_PETSC(blocs ? MatSeqBAIJRestoreArray(horsDiagonale, &valeursH) : MatSeqAIJRestoreArray(horsDiagonale, &valeursH));
  valeursD = valeursH = nullptr;
  if (structure) {
    PetscBool fait = PETSC_FALSE;
    NUV_PETSC(MatRestoreRowIJ(diagonale, 0, PETSC_FALSE, blocs ? PETSC_TRUE : PETSC_FALSE, &nD, &iaD, &jaD, &fait));
    if (horsDiagonale)
      NUV_PETSC(MatRestoreRowIJ(horsDiagonale, 0, PETSC_FALSE, blocs ? PETSC_TRUE : PETSC_FALSE, &nH, &iaH, &jaH, &fait));
    structure = false;
  }
  iaD = jaD = iaH = jaH = nullptr;
  return 0;
}

PetscErrorCode ReassemblageDirect::commence(ContextePetsc& c, const NumerotationPar& num)
{
  enCours = true;
  horsCache = insertionsTerminees = false;
  curseurAppels = curseurPlaces = 0;
  A = c.A;
  PetscObjectId identite = 0;
  PetscObjectState etat = 0;
  // The id tells apart a new matrix created at an old address, and the nonzero state changes when
  // entries are added to the pattern. Both must match for a place to mean anything.
  NUV_PETSC(PetscObjectGetId(reinterpret_cast<PetscObject>(A), &identite));
  NUV_PETSC(MatGetNonzeroState(A, &etat));
  PetscBool aij = PETSC_FALSE, baij = PETSC_FALSE, mpi = PETSC_FALSE;
  NUV_PETSC(PetscObjectTypeCompareAny(reinterpret_cast<PetscObject>(A), &aij, MATSEQAIJ, MATMPIAIJ, ""));
  NUV_PETSC(PetscObjectTypeCompareAny(reinterpret_cast<PetscObject>(A), &baij, MATSEQBAIJ, MATMPIBAIJ, ""));
  NUV_PETSC(PetscObjectTypeCompareAny(reinterpret_cast<PetscObject>(A), &mpi, MATMPIAIJ, MATMPIBAIJ, ""));
  // Places belong to one matrix and one pattern: the first assembly of a
  // pattern, or a matrix of another kind, takes the plain road.
  const bool memeMotif = motif.connu && motif.identite == identite && motif.etat == etat;
  if ((!aij && !baij) || !memeMotif || !num.correspondance) {
    etape = Etape::aucune;
    appels.clear();
    places.clear();
    horsCache = true;
    return 0;
  }
  blocs = baij;
  bs = c.tailleBloc;
  nbPropres = c.nbBlocs;
  correspondance = num.correspondance;
  PetscInt debut = 0, fin = 0;
  NUV_PETSC(MatGetOwnershipRange(A, &debut, &fin));
  debutBlocs = debut / bs;
  finBlocs = fin / bs;
  horsDiagonale = nullptr;
  colonnesHors = nullptr;
  nbColonnesHors = 0;
  if (mpi) {
    if (blocs)
      NUV_PETSC(MatMPIBAIJGetSeqBAIJ(A, &diagonale, &horsDiagonale, &colonnesHors));
    else
      NUV_PETSC(MatMPIAIJGetSeqAIJ(A, &diagonale, &horsDiagonale, &colonnesHors));
    PetscInt colonnes = 0;
    // The off-diagonal part numbers its columns compactly, and colonnesHors gives their global
    // numbers, by block for BAIJ and by point for AIJ. With bs = 4 and 40 columns, it holds 10
    // entries for BAIJ and 40 for AIJ.
    NUV_PETSC(MatGetSize(horsDiagonale, nullptr, &colonnes));
    nbColonnesHors = blocs ? colonnes / bs : colonnes;
  } else {
    diagonale = A;
  }
  // In the stage directe the notes are kept and replayed from the start, the cursors being back at
  // 0.
  if (etape == Etape::aucune) {
    etape = Etape::construction;
    appels.clear();
    places.clear();
  }
  return prendTableaux();
}

PetscErrorCode ReassemblageDirect::prendTableaux()
{
  const PetscBool compresse = blocs ? PETSC_TRUE : PETSC_FALSE;
  // The row structure is needed only to search for places. A replay borrows the values alone, and
  // tailleD still holds from the assembly that found the places, the pattern being the same.
  if (etape == Etape::construction) {
    PetscBool fait = PETSC_FALSE;
    NUV_PETSC(MatGetRowIJ(diagonale, 0, PETSC_FALSE, compresse, &nD, &iaD, &jaD, &fait));
    bool complet = fait == PETSC_TRUE;
    if (complet && horsDiagonale) {
      NUV_PETSC(MatGetRowIJ(horsDiagonale, 0, PETSC_FALSE, compresse, &nH, &iaH, &jaH, &fait));
      complet = fait == PETSC_TRUE;
    }
    structure = true;
    if (!complet || nD != nbPropres * (blocs ? 1 : bs)) return abandonne();
    // Both parts share one range of places: below tailleD in the diagonal values, from tailleD on
    // in the off-diagonal ones. With 10 diagonal blocks of 4 x 4, tailleD is 160 and place 176 is
    // valeursH[16], the start of its second block.
    tailleD = iaD[nD] * (blocs ? static_cast<PetscInt>(bs) * bs : 1);
    NUV_PETSC(prepareColonnes());
  }
  NUV_PETSC(blocs ? MatSeqBAIJGetArray(diagonale, &valeursD) : MatSeqAIJGetArray(diagonale, &valeursD));
  if (horsDiagonale)
    NUV_PETSC(blocs ? MatSeqBAIJGetArray(horsDiagonale, &valeursH) : MatSeqAIJGetArray(horsDiagonale, &valeursH));
  return 0;
}

// Every local block column once: its PETSc block and, off the diagonal
// part, its first place among the off-diagonal columns, so that finding a
// call's places maps and searches nothing per column.
PetscErrorCode ReassemblageDirect::prepareColonnes()
{
  PetscInt taille = 0, bsCorrespondance = 1;
  NUV_PETSC(ISLocalToGlobalMappingGetSize(correspondance, &taille));
  NUV_PETSC(ISLocalToGlobalMappingGetBlockSize(correspondance, &bsCorrespondance));
  nbLocaux = taille / std::max<PetscInt>(bsCorrespondance, 1);
  globauxColonnes.resize(static_cast<std::size_t>(nbLocaux));
  for (PetscInt l = 0; l < nbLocaux; ++l) globauxColonnes[l] = l;
  if (nbLocaux > 0)
    NUV_PETSC(ISLocalToGlobalMappingApplyBlock(correspondance, nbLocaux, globauxColonnes.data(), globauxColonnes.data()));
  placesHors.assign(static_cast<std::size_t>(nbLocaux), -1);
  for (PetscInt l = 0; l < nbLocaux; ++l) {
    const PetscInt G = globauxColonnes[l];
    if (G < 0 || (G >= debutBlocs && G < finBlocs) || !horsDiagonale) continue;
    // Only a lower bound, so users of placesHors compare the column again. This matters for AIJ,
    // where the first point column of a block may be absent: with bs = 2, G = 5 and columns 8, 11,
    // 14, the search for 10 gives index 1, from which 11 is still found.
    const PetscInt* p = std::lower_bound(colonnesHors, colonnesHors + nbColonnesHors, blocs ? G : G * bs);
    if (p != colonnesHors + nbColonnesHors) placesHors[l] = static_cast<PetscInt>(p - colonnesHors);
  }
  return 0;
}

// Leaves the rest of the current assembly to PETSc. Values already added stay in the matrix and
// must not be given again; the arrays go back first, since a PETSc insertion may move them.
PetscErrorCode ReassemblageDirect::abandonne()
{
  NUV_PETSC(rendTableaux());
  if (!enCours) return 0;
  horsCache = true;
  // Places found for calls that no longer come are of no use: they are
  // found again from the calls of a later assembly.
  etape = Etape::aucune;
  appels.clear();
  places.clear();
  return 0;
}

// Ends the direct additions of this assembly but not the assembly itself: an ajoute that still
// comes before apresAssemblage is turned over to PETSc.
PetscErrorCode ReassemblageDirect::termineInsertions()
{
  NUV_PETSC(rendTableaux());
  if (enCours) insertionsTerminees = true;
  return 0;
}

// Drops the assembly in progress so that the next ajoute begins a new one. Complete places
// survive, as they depend on the pattern and not on the values.
PetscErrorCode ReassemblageDirect::recommence()
{
  NUV_PETSC(rendTableaux());
  // Places half found describe no whole assembly.
  if (enCours && etape == Etape::construction) {
    etape = Etape::aucune;
    appels.clear();
    places.clear();
  }
  enCours = horsCache = insertionsTerminees = false;
  return 0;
}

PetscErrorCode ReassemblageDirect::apresAssemblage(ContextePetsc& c)
{
  NUV_PETSC(rendTableaux());
  PetscObjectId identite = 0;
  PetscObjectState etat = 0;
  NUV_PETSC(PetscObjectGetId(reinterpret_cast<PetscObject>(c.A), &identite));
  NUV_PETSC(MatGetNonzeroState(c.A, &etat));
  // Values from other processes may have opened new entries: the pattern
  // the places were found in is then gone.
  const bool inchange = motif.connu && motif.identite == identite && motif.etat == etat;
  // Otherwise places found during a whole assembly become reusable, and a completed replay is
  // counted. An abandoned assembly changes nothing here, its notes being already cleared.
  if (!inchange) {
    etape = Etape::aucune;
    appels.clear();
    places.clear();
  } else if (enCours && !horsCache) {
    if (etape == Etape::construction)
      etape = Etape::directe;
    else if (etape == Etape::directe)
      ++nbAssemblagesDirects;
  }
  // Recorded even when PETSc did all the work, which is what lets the next assembly start looking
  // for places.
  motif = {identite, etat, true};
  enCours = horsCache = insertionsTerminees = false;
  return 0;
}

// Blocks given row by row, added to blocks stored column by column (BAIJ's
// order). BS is bs when known at compile time (0: take bs).
template <int BS>
void ReassemblageDirect::ajouteBlocs(const PetscInt* place, std::size_t nbBlocs, const double* valeurs)
{
  const int n = BS > 0 ? BS : bs;
  const std::size_t n2 = static_cast<std::size_t>(n) * n;
  // valeurs moves on for skipped blocks too, so it stays in step with place. For n = 4, the value
  // of row 1, column 2 is read at valeurs[6] and added at cible[9].
  for (std::size_t b = 0; b < nbBlocs; ++b, valeurs += n2) {
    const PetscInt p = place[b];
    if (p < 0) continue;
    PetscScalar* cible = p < tailleD ? valeursD + p : valeursH + (p - tailleD);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) cible[c * n + r] += valeurs[r * n + c];
  }
}

// Binary search, which needs the columns of a row in ascending order. The result counts from the
// start of ja, not of the row, so it also indexes the stored values (or blocks); -1 means the
// pattern has no such entry.
PetscInt ReassemblageDirect::cherche(const PetscInt* ia, const PetscInt* ja, PetscInt ligne, PetscInt colonne) const
{
  const PetscInt* debut = ja + ia[ligne];
  const PetscInt* fin = ja + ia[ligne + 1];
  const PetscInt* p = std::lower_bound(debut, fin, colonne);
  return p != fin && *p == colonne ? static_cast<PetscInt>(p - ja) : -1;
}

bool ReassemblageDirect::trouvePlaces(int nLignes, const int* lignes, int nColonnes, const int* colonnes)
{
  // Numbers beyond the mapping have no entry in the prepared tables; the call is refused before
  // anything is read from them.
  for (int j = 0; j < nColonnes; ++j)
    if (colonnes[j] >= nbLocaux) return false;
  for (int i = 0; i < nLignes; ++i)
    if (lignes[i] >= nbLocaux) return false;
  const std::size_t bs2 = static_cast<std::size_t>(bs) * bs;
  const std::size_t debut = places.size();
  // Places start at -1, which the additions skip, so left-out rows and columns need no further
  // work. The pointer is taken after the resize because the storage may move.
  places.resize(debut + static_cast<std::size_t>(nLignes) * nColonnes * placesParBloc(), -1);
  PetscInt* place = places.data() + debut;
  // With one value per block, block and point columns coincide, so the shorter search serves AIJ
  // and BAIJ alike.
  if (bs == 1) return trouvePlacesPoints(nLignes, lignes, nColonnes, colonnes, place);
  for (int i = 0; i < nLignes; ++i) {
    const int L = lignes[i];
    for (int j = 0; j < nColonnes; ++j, place += placesParBloc()) {
      const int C = colonnes[j];
      // Left out (-1) or another process's row: no place here.
      if (L < 0 || L >= nbPropres || C < 0) continue;
      const PetscInt G = globauxColonnes[C];
      if (G < 0) continue;
      const bool diag = G >= debutBlocs && G < finBlocs;
      PetscInt q = -1; // block column among the off-diagonal ones
      if (!diag) {
        q = placesHors[C];
        if (q < 0) return false;
      }
      if (blocs) {
        const PetscInt k = diag ? cherche(iaD, jaD, L, G - debutBlocs) : (colonnesHors[q] == G ? cherche(iaH, jaH, L, q) : -1);
        if (k < 0) return false;
        // One place per block: its first value.
        *place = (diag ? 0 : tailleD) + k * static_cast<PetscInt>(bs2);
      } else {
        for (int r = 0; r < bs; ++r)
          for (int s = 0; s < bs; ++s) {
            // Each of the bs x bs values gets its own place, in the row order of the element
            // matrix. In the diagonal part columns count from the first own one: G = 12,
            // debutBlocs = 10, bs = 3 and s = 1 give column 7.
            const PetscInt ligne = static_cast<PetscInt>(L) * bs + r;
            PetscInt k = -1;
            if (diag) {
              k = cherche(iaD, jaD, ligne, (G - debutBlocs) * bs + s);
            } else {
              const PetscInt* p =
                  std::lower_bound(colonnesHors + q, colonnesHors + nbColonnesHors, G * bs + s);
              if (p != colonnesHors + nbColonnesHors && *p == G * bs + s) k = cherche(iaH, jaH, ligne, p - colonnesHors);
              if (k >= 0) k += tailleD;
            }
            if (k < 0) return false;
            place[r * bs + s] = k;
          }
      }
    }
  }
  return true;
}

// One value per node: one place per entry. The members are read once into
// locals, as the places written could otherwise be taken for them.
bool ReassemblageDirect::trouvePlacesPoints(int nLignes, const int* lignes, int nColonnes, const int* colonnes,
                                            PetscInt* place) const
{
  const PetscInt* const globaux = globauxColonnes.data();
  const PetscInt* const hors = placesHors.data();
  const PetscInt* const ia = iaD;
  const PetscInt* const ja = jaD;
  const PetscInt* const iah = iaH;
  const PetscInt* const jah = jaH;
  const PetscInt* const garray = colonnesHors;
  const PetscInt premier = debutBlocs, dernier = finBlocs, decalage = tailleD;
  const int propres = nbPropres;
  auto dans = [](const PetscInt* ligneDebut, const PetscInt* ligneFin, PetscInt colonne, const PetscInt* base) {
    const PetscInt* p = std::lower_bound(ligneDebut, ligneFin, colonne);
    return p != ligneFin && *p == colonne ? static_cast<PetscInt>(p - base) : PetscInt(-1);
  };
  for (int i = 0; i < nLignes; ++i, place += nColonnes) {
    const int L = lignes[i];
    // Left out (-1) or another process's row: no place here.
    if (L < 0 || L >= propres) continue;
    for (int j = 0; j < nColonnes; ++j) {
      const int C = colonnes[j];
      if (C < 0) continue;
      const PetscInt G = globaux[C];
      if (G < 0) continue;
      PetscInt k;
      if (G >= premier && G < dernier) {
        k = dans(ja + ia[L], ja + ia[L + 1], G - premier, ja);
      } else {
        const PetscInt q = hors[C];
        // placesHors is a lower bound, so the column found must be compared with G; a mismatch
        // means the matrix has no such column.
        if (q < 0 || garray[q] != G) return false;
        k = dans(jah + iah[L], jah + iah[L + 1], q, jah);
        if (k >= 0) k += decalage;
      }
      if (k < 0) return false;
      place[j] = k;
    }
  }
  return true;
}

bool ReassemblageDirect::memeAppel(int nLignes, const int* lignes, int nColonnes, const int* colonnes) const
{
  // A noted call is its two counts, then its rows, then its columns: a 4 x 4 call takes 10
  // integers, rows from a + 2 and columns from a + 6. Order counts too, because the places follow
  // it.
  const std::size_t n = 2 + static_cast<std::size_t>(nLignes) + nColonnes;
  if (curseurAppels + n > appels.size()) return false;
  const int* a = appels.data() + curseurAppels;
  if (a[0] != nLignes || a[1] != nColonnes) return false;
#if defined(__SSE2__)
  // A tetrahedron's call: its rows and its columns, four numbers each, in
  // two comparisons.
  if (nLignes == 4 && nColonnes == 4) {
    auto charge = [](const int* x) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(x)); };
    const __m128i egaux = _mm_and_si128(_mm_cmpeq_epi32(charge(lignes), charge(a + 2)),
                                        _mm_cmpeq_epi32(charge(colonnes), charge(a + 6)));
    // One bit per byte of the 16: all set only if the eight numbers agree.
    return _mm_movemask_epi8(egaux) == 0xffff;
  }
#endif
  // A few numbers per call: compared in place rather than by a library call.
  bool egal = true;
  for (int i = 0; i < nLignes; ++i) egal &= lignes[i] == a[2 + i];
  for (int j = 0; j < nColonnes; ++j) egal &= colonnes[j] == a[2 + nLignes + j];
  return egal;
}

// Whatever the outcome, suite tells the caller what was not added here: the whole call, the rows
// of other processes, or nothing. The call is checked or its places found before its first value
// is added, so a refused call can go to PETSc entire without counting twice.
PetscErrorCode ReassemblageDirect::ajoute(ContextePetsc& c, const NumerotationPar& num, int nLignes, const int* lignes,
                                          int nColonnes, const int* colonnes, const double* valeurs, Suite& suite)
{
  suite = Suite::tout;
  if (!enCours) NUV_PETSC(commence(c, num));
  if (insertionsTerminees && !horsCache) NUV_PETSC(abandonne());
  // Also reached when commence has just declined the matrix, or when the context now holds another
  // matrix than the one whose arrays are borrowed.
  if (horsCache || c.A != A) return 0;
  const std::size_t nbValeurs = static_cast<std::size_t>(nLignes) * nColonnes * bs * bs;
  if (etape == Etape::directe) {
    if (!memeAppel(nLignes, lignes, nColonnes, colonnes)) return abandonne();
  } else {
    const std::size_t avant = places.size();
    if (!trouvePlaces(nLignes, lignes, nColonnes, colonnes)) {
      places.resize(avant);
      return abandonne();
    }
    appels.push_back(nLignes);
    appels.push_back(nColonnes);
    appels.insert(appels.end(), lignes, lignes + nLignes);
    appels.insert(appels.end(), colonnes, colonnes + nColonnes);
  }
  curseurAppels += 2 + static_cast<std::size_t>(nLignes) + nColonnes;
  // Taken only now, since trouvePlaces may have moved the storage. While places are being found,
  // the cursor stands where this call's places were just appended.
  const PetscInt* place = places.data() + curseurPlaces;
  if (blocs) {
    const std::size_t nbBlocs = static_cast<std::size_t>(nLignes) * nColonnes;
    // BAIJ has one place per block, AIJ one per value: a 4 x 4 call with bs = 4 moves the cursor
    // by 16 or by 256.
    curseurPlaces += nbBlocs;
    if (bs == 4)
      ajouteBlocs<4>(place, nbBlocs, valeurs);
    else
      ajouteBlocs<0>(place, nbBlocs, valeurs);
  } else {
    curseurPlaces += nbValeurs;
    // Read once: through the members the loop reads them again at every sum.
    PetscScalar* const D = valeursD;
    PetscScalar* const H = valeursH;
    const PetscInt taille = tailleD;
    for (std::size_t e = 0; e < nbValeurs; ++e) {
      const PetscInt p = place[e];
      if (p < 0) continue;
      if (p < taille)
        D[p] += valeurs[e];
      else
        H[p - taille] += valeurs[e];
    }
  }
  bool externes = false;
  // Own blocks come first in the local numbering, so a row from nbPropres on belongs to another
  // process; -1 is below it and asks for nothing.
  for (int i = 0; i < nLignes; ++i) externes |= lignes[i] >= nbPropres;
  suite = externes ? Suite::lignesExternes : Suite::rien;
  return 0;
}

} // namespace NuvSystemeLineaire
