#include "resolution/VuePointsBloc.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace vue_points {
namespace {

struct Contexte {
  Mat blocs = nullptr;
  // Point copy of `blocs` for sub-matrices of other shapes, made on demand
  // and refreshed when new values were reported since.
  Mat copiePoints = nullptr;
  long generationCopie = -1;
  // Counts the reports of new values.
  long generation = 0;
  // The components whose row pieces are handed out as products through the
  // blocks rather than cut (0: every piece is cut).
  long long lignesParProduit = 0;
};

// A piece of the components `lignes` x `colonnes` of every block that
// multiplies through the block matrix instead of holding its entries.
struct Produit {
  Mat blocs = nullptr;
  std::vector<PetscInt> lignes, colonnes;
  // Point vectors of the block matrix, made on the first product.
  Vec entree = nullptr, sortie = nullptr;
};

// The components of a bit mask, in increasing order.
std::vector<PetscInt> composantes(long long masque, PetscInt bs)
{
  std::vector<PetscInt> liste;
  for (PetscInt k = 0; k < bs; ++k)
    if (masque >> k & 1) liste.push_back(k);
  return liste;
}

Contexte* contexteDe(Mat vue)
{
  void* c = nullptr;
  if (MatShellGetContext(vue, &c)) return nullptr;
  return static_cast<Contexte*>(c);
}

PetscErrorCode multiplie(Mat vue, Vec x, Vec y)
{
  PetscCall(MatMult(contexteDe(vue)->blocs, x, y));
  return 0;
}

PetscErrorCode multiplieTransposee(Mat vue, Vec x, Vec y)
{
  PetscCall(MatMultTranspose(contexteDe(vue)->blocs, x, y));
  return 0;
}

PetscErrorCode diagonale(Mat vue, Vec d)
{
  PetscCall(MatGetDiagonal(contexteDe(vue)->blocs, d));
  return 0;
}

PetscErrorCode detruit(Mat vue)
{
  Contexte* c = contexteDe(vue);
  if (!c) return 0;
  PetscCall(MatDestroy(&c->copiePoints));
  PetscCall(MatDestroy(&c->blocs));
  delete c;
  return 0;
}

// The components an index set takes in every owned block, as a bit mask,
// when it takes the same ones, in increasing order, in every owned block and
// nothing else: 0 when the process owns no block and the set is empty, -1
// when the set is of another shape.
PetscErrorCode masqueComposantes(IS is, PetscInt bs, PetscInt premierBloc, PetscInt nbBlocs, long long* masque)
{
  *masque = -1;
  PetscInt n;
  PetscCall(ISGetLocalSize(is, &n));
  if (nbBlocs == 0) {
    if (n == 0) *masque = 0;
    return 0;
  }
  if (n == 0 || n % nbBlocs != 0 || n / nbBlocs > bs) return 0;
  const PetscInt k = n / nbBlocs;
  const PetscInt* e;
  PetscCall(ISGetIndices(is, &e));
  long long bits = 0;
  bool forme = true;
  for (PetscInt m = 0; m < k && forme; ++m) {
    const PetscInt composante = e[m] - premierBloc * bs;
    forme = composante >= 0 && composante < bs && (m == 0 || e[m] > e[m - 1]);
    if (forme) bits |= 1LL << composante;
  }
  for (PetscInt i = 1; i < nbBlocs && forme; ++i)
    for (PetscInt m = 0; m < k && forme; ++m) forme = e[i * k + m] == e[m] + i * bs;
  PetscCall(ISRestoreIndices(is, &e));
  if (forme) *masque = bits;
  return 0;
}

// The mask every process agrees on for the pair of index sets, or -1 for
// both when any process found another shape or two processes found other
// components.
PetscErrorCode masquesCommuns(Mat vue, IS lignes, IS colonnes, long long* masqueLignes, long long* masqueColonnes)
{
  Contexte* c = contexteDe(vue);
  PetscInt bs, debut, fin;
  PetscCall(MatGetBlockSize(c->blocs, &bs));
  PetscCall(MatGetOwnershipRange(c->blocs, &debut, &fin));
  long long locaux[2] = {-1, -1};
  if (bs <= 62 && colonnes) {
    PetscCall(masqueComposantes(lignes, bs, debut / bs, (fin - debut) / bs, &locaux[0]));
    PetscCall(masqueComposantes(colonnes, bs, debut / bs, (fin - debut) / bs, &locaux[1]));
  }
  // For each set: the largest mask, the largest of the negated masks (the
  // smallest one, empty processes left out), and whether any is misshapen.
  long long envoi[6], recu[6];
  for (int s = 0; s < 2; ++s) {
    envoi[3 * s] = locaux[s];
    envoi[3 * s + 1] = locaux[s] > 0 ? -locaux[s] : LLONG_MIN;
    envoi[3 * s + 2] = locaux[s] < 0 ? 1 : 0;
  }
  PetscCallMPI(MPI_Allreduce(envoi, recu, 6, MPI_LONG_LONG, MPI_MAX, PetscObjectComm(reinterpret_cast<PetscObject>(vue))));
  const bool communs = recu[2] == 0 && recu[5] == 0 && recu[0] > 0 && recu[3] > 0 && recu[0] == -recu[1] &&
                       recu[3] == -recu[4];
  *masqueLignes = communs ? recu[0] : -1;
  *masqueColonnes = communs ? recu[3] : -1;
  return 0;
}

// The blocks of the owned block rows: the diagonal part (block columns
// local, from `premiereColonne`) and, in parallel, the off-diagonal part
// (block columns through `colonnesGlobales`). Each block holds bs x bs values
// column after column.
struct PartieBlocs {
  Mat m = nullptr;
  const PetscInt* debuts = nullptr;
  const PetscInt* colonnes = nullptr;
  const PetscScalar* valeurs = nullptr;
  const PetscInt* colonnesGlobales = nullptr;
  PetscInt premiereColonne = 0;

  PetscErrorCode ouvre(Mat partie, PetscInt nbBlocs, PetscBool* bon)
  {
    m = partie;
    PetscInt n;
    // For a block matrix, "compressed" gives the block rows.
    PetscCall(MatGetRowIJ(m, 0, PETSC_FALSE, PETSC_TRUE, &n, &debuts, &colonnes, bon));
    if (*bon && n != nbBlocs) *bon = PETSC_FALSE;
    PetscScalar* v;
    PetscCall(MatSeqBAIJGetArray(m, &v));
    valeurs = v;
    return 0;
  }
  PetscErrorCode ferme()
  {
    if (!m) return 0;
    PetscInt n;
    PetscBool bon;
    PetscScalar* v = const_cast<PetscScalar*>(valeurs);
    PetscCall(MatSeqBAIJRestoreArray(m, &v));
    PetscCall(MatRestoreRowIJ(m, 0, PETSC_FALSE, PETSC_TRUE, &n, &debuts, &colonnes, &bon));
    return 0;
  }
  PetscInt blocColonne(PetscInt k) const
  {
    return colonnesGlobales ? colonnesGlobales[colonnes[k]] : premiereColonne + colonnes[k];
  }
};

// Compressed rows a one-process piece is made on and keeps, composed on it
// under `nomTableaux` and freed with it.
struct TableauxLignes {
  std::vector<PetscInt> debuts, colonnes;
  std::vector<PetscScalar> valeurs;
};

constexpr const char* nomTableaux = "vue_points_lignes";

PetscErrorCode detruitTableaux(void* t)
{
  delete static_cast<TableauxLignes*>(t);
  return 0;
}

// Whether `sous` holds exactly the pattern of the compressed rows given,
// on every process.
PetscErrorCode memeStructure(Mat sous, PetscInt premiereLigne, const std::vector<PetscInt>& debuts,
                             const std::vector<PetscInt>& colonnes, bool* meme)
{
  int differe = 0;
  const PetscInt nbLignes = static_cast<PetscInt>(debuts.size()) - 1;
  for (PetscInt l = 0; l < nbLignes && !differe; ++l) {
    PetscInt n;
    const PetscInt* presentes;
    PetscCall(MatGetRow(sous, premiereLigne + l, &n, &presentes, nullptr));
    differe = n != debuts[l + 1] - debuts[l] || !std::equal(presentes, presentes + n, colonnes.begin() + debuts[l]);
    PetscCall(MatRestoreRow(sous, premiereLigne + l, &n, &presentes, nullptr));
  }
  int partout;
  PetscCallMPI(MPI_Allreduce(&differe, &partout, 1, MPI_INT, MPI_MAX, PetscObjectComm(reinterpret_cast<PetscObject>(sous))));
  *meme = partout == 0;
  return 0;
}

// Cuts the sub-matrix of the components in `masqueLignes` x `masqueColonnes`
// of every block pair straight from the blocks, in one pass. Its rows and
// columns are numbered block after block, the chosen components within a
// block in increasing order, which is how the field split numbers them.
// Zeros inside the blocks are left out (the diagonal kept): a block matrix
// stores whole blocks, and the velocity components of a viscous term, say,
// do not couple, so the split's pieces would carry twice their entries and
// an algebraic multigrid would build its levels from couplings that are
// not there. A pattern that changed since the matrix was cut is cut anew.
PetscErrorCode extrait(const Contexte& c, long long masqueLignes, long long masqueColonnes, MatReuse reutilise,
                       Mat* sous)
{
  PetscInt bs, debut, fin;
  PetscCall(MatGetBlockSize(c.blocs, &bs));
  PetscCall(MatGetOwnershipRange(c.blocs, &debut, &fin));
  const PetscInt premierBloc = debut / bs, nbBlocs = (fin - debut) / bs, bs2 = bs * bs;
  const std::vector<PetscInt> lignes = composantes(masqueLignes, bs), colonnes = composantes(masqueColonnes, bs);
  const PetscInt kL = static_cast<PetscInt>(lignes.size()), kC = static_cast<PetscInt>(colonnes.size());

  PetscBool parallele = PETSC_FALSE;
  PetscCall(PetscObjectTypeCompare(reinterpret_cast<PetscObject>(c.blocs), MATMPIBAIJ, &parallele));
  PartieBlocs parties[2];
  PetscBool bon = PETSC_TRUE, bonHors = PETSC_TRUE;
  if (parallele) {
    Mat diagonale, horsDiagonale;
    const PetscInt* globales;
    PetscCall(MatMPIBAIJGetSeqBAIJ(c.blocs, &diagonale, &horsDiagonale, &globales));
    parties[0].premiereColonne = premierBloc;
    PetscCall(parties[0].ouvre(diagonale, nbBlocs, &bon));
    PetscCall(parties[1].ouvre(horsDiagonale, nbBlocs, &bonHors));
    parties[1].colonnesGlobales = globales;
  } else {
    PetscCall(parties[0].ouvre(c.blocs, nbBlocs, &bon));
  }
  if (!bon || !bonHors) {
    for (auto& p : parties) PetscCall(p.ferme());
    SETERRQ(PETSC_COMM_SELF, PETSC_ERR_SUP, "block rows of the block matrix not available");
  }

  // The rows in compressed form: starts, global columns, values.
  std::vector<PetscInt> debuts(nbBlocs * kL + 1, 0), colonnesSous;
  std::vector<PetscScalar> valeursSous;
  PetscInt nnz = 0;
  for (PetscInt i = 0; i < nbBlocs; ++i)
    for (const auto& p : parties)
      if (p.m) nnz += (p.debuts[i + 1] - p.debuts[i]) * kL * kC;
  colonnesSous.reserve(nnz);
  valeursSous.reserve(nnz);
  for (PetscInt i = 0; i < nbBlocs; ++i)
    for (PetscInt r = 0; r < kL; ++r) {
      const PetscInt ligne = (premierBloc + i) * kL + r;
      auto ajoute = [&](const PartieBlocs& p, PetscInt k) {
        const PetscScalar* bloc = p.valeurs + k * bs2;
        const PetscInt J = p.blocColonne(k);
        for (PetscInt s = 0; s < kC; ++s) {
          const PetscScalar v = bloc[colonnes[s] * bs + lignes[r]];
          const PetscInt j = J * kC + s;
          if (v == 0.0 && j != ligne) continue;
          colonnesSous.push_back(j);
          valeursSous.push_back(v);
        }
      };
      // Columns in increasing order: the off-diagonal blocks left of the
      // owned ones, the owned ones, then those right of them.
      const PartieBlocs& d = parties[0];
      const PartieBlocs& h = parties[1];
      PetscInt kh = h.m ? h.debuts[i] : 0;
      const PetscInt finh = h.m ? h.debuts[i + 1] : 0;
      for (; kh < finh && h.blocColonne(kh) < premierBloc; ++kh) ajoute(h, kh);
      for (PetscInt k = d.debuts[i]; k < d.debuts[i + 1]; ++k) ajoute(d, k);
      for (; kh < finh; ++kh) ajoute(h, kh);
      debuts[i * kL + r + 1] = static_cast<PetscInt>(colonnesSous.size());
    }
  for (auto& p : parties) PetscCall(p.ferme());

  bool meme = false;
  if (reutilise == MAT_INITIAL_MATRIX && !parallele) {
    // One process: the matrix takes the rows as they are, without the
    // row-by-row insertion of a preallocation from them; it holds them
    // until it is destroyed, without the room kept for the zeros cut away.
    colonnesSous.shrink_to_fit();
    valeursSous.shrink_to_fit();
    auto* t = new TableauxLignes{std::move(debuts), std::move(colonnesSous), std::move(valeursSous)};
    PetscCall(MatCreateSeqAIJWithArrays(PetscObjectComm(reinterpret_cast<PetscObject>(c.blocs)), nbBlocs * kL,
                                        nbBlocs * kC, t->debuts.data(), t->colonnes.data(), t->valeurs.data(), sous));
    PetscContainer porteur;
    PetscCall(PetscContainerCreate(PETSC_COMM_SELF, &porteur));
    PetscCall(PetscContainerSetPointer(porteur, t));
    PetscCall(PetscContainerSetUserDestroy(porteur, detruitTableaux));
    PetscCall(PetscObjectCompose(reinterpret_cast<PetscObject>(*sous), nomTableaux, reinterpret_cast<PetscObject>(porteur)));
    PetscCall(PetscContainerDestroy(&porteur));
    PetscCall(MatSetBlockSizes(*sous, kL, kC));
    return 0;
  }
  if (reutilise == MAT_INITIAL_MATRIX) {
    PetscCall(MatCreate(PetscObjectComm(reinterpret_cast<PetscObject>(c.blocs)), sous));
    PetscCall(MatSetSizes(*sous, nbBlocs * kL, nbBlocs * kC, PETSC_DETERMINE, PETSC_DETERMINE));
    PetscCall(MatSetBlockSizes(*sous, kL, kC));
    PetscCall(MatSetType(*sous, MATAIJ));
  } else {
    PetscCall(memeStructure(*sous, premierBloc * kL, debuts, colonnesSous, &meme));
  }
  if (!meme) {
    // Sets the pattern and the values at once (again, on a matrix cut before).
    PetscCall(MatSeqAIJSetPreallocationCSR(*sous, debuts.data(), colonnesSous.data(), valeursSous.data()));
    PetscCall(MatMPIAIJSetPreallocationCSR(*sous, debuts.data(), colonnesSous.data(), valeursSous.data()));
    // Rows taken over at the first cut are no longer the matrix's own.
    PetscCall(PetscObjectCompose(reinterpret_cast<PetscObject>(*sous), nomTableaux, nullptr));
    return 0;
  }
  for (PetscInt l = 0; l < nbBlocs * kL; ++l) {
    const PetscInt ligne = premierBloc * kL + l;
    PetscCall(MatSetValues(*sous, 1, &ligne, debuts[l + 1] - debuts[l], colonnesSous.data() + debuts[l],
                           valeursSous.data() + debuts[l], INSERT_VALUES));
  }
  PetscCall(MatAssemblyBegin(*sous, MAT_FINAL_ASSEMBLY));
  PetscCall(MatAssemblyEnd(*sous, MAT_FINAL_ASSEMBLY));
  return 0;
}

// y = the rows `lignes` of A times x spread over the components `colonnes`
// of every block (zero elsewhere).
PetscErrorCode multipliePiece(Mat piece, Vec x, Vec y)
{
  void* contexte = nullptr;
  PetscCall(MatShellGetContext(piece, &contexte));
  Produit& p = *static_cast<Produit*>(contexte);
  // The components outside the columns stay zero from the creation on.
  if (!p.entree) {
    PetscCall(MatCreateVecs(p.blocs, &p.entree, &p.sortie));
    PetscCall(VecSet(p.entree, 0.0));
  }
  PetscInt bs, n;
  PetscCall(MatGetBlockSize(p.blocs, &bs));
  PetscCall(VecGetLocalSize(p.entree, &n));
  const PetscInt nbBlocs = n / bs, kL = static_cast<PetscInt>(p.lignes.size()),
                 kC = static_cast<PetscInt>(p.colonnes.size());
  {
    const PetscScalar* a;
    PetscScalar* e;
    PetscCall(VecGetArrayRead(x, &a));
    PetscCall(VecGetArray(p.entree, &e));
    for (PetscInt i = 0; i < nbBlocs; ++i)
      for (PetscInt s = 0; s < kC; ++s) e[i * bs + p.colonnes[s]] = a[i * kC + s];
    PetscCall(VecRestoreArray(p.entree, &e));
    PetscCall(VecRestoreArrayRead(x, &a));
  }
  PetscCall(MatMult(p.blocs, p.entree, p.sortie));
  const PetscScalar* r;
  PetscScalar* b;
  PetscCall(VecGetArrayRead(p.sortie, &r));
  PetscCall(VecGetArray(y, &b));
  for (PetscInt i = 0; i < nbBlocs; ++i)
    for (PetscInt s = 0; s < kL; ++s) b[i * kL + s] = r[i * bs + p.lignes[s]];
  PetscCall(VecRestoreArray(y, &b));
  PetscCall(VecRestoreArrayRead(p.sortie, &r));
  return 0;
}

PetscErrorCode detruitPiece(Mat piece)
{
  void* contexte = nullptr;
  PetscCall(MatShellGetContext(piece, &contexte));
  auto* p = static_cast<Produit*>(contexte);
  PetscCall(VecDestroy(&p->entree));
  PetscCall(VecDestroy(&p->sortie));
  PetscCall(MatDestroy(&p->blocs));
  delete p;
  return 0;
}

// The piece `masqueLignes` x `masqueColonnes` as a product through the
// blocks: the block matrix's values are read at every product, so a new set-up
// has nothing to refill.
PetscErrorCode creePiece(const Contexte& c, long long masqueLignes, long long masqueColonnes, Mat* piece)
{
  PetscInt bs, debut, fin;
  PetscCall(MatGetBlockSize(c.blocs, &bs));
  PetscCall(MatGetOwnershipRange(c.blocs, &debut, &fin));
  const PetscInt nbBlocs = (fin - debut) / bs;
  auto* p = new Produit;
  p->blocs = c.blocs;
  PetscCall(PetscObjectReference(reinterpret_cast<PetscObject>(c.blocs)));
  p->lignes = composantes(masqueLignes, bs);
  p->colonnes = composantes(masqueColonnes, bs);
  const PetscInt kL = static_cast<PetscInt>(p->lignes.size()), kC = static_cast<PetscInt>(p->colonnes.size());
  PetscCall(MatCreateShell(PetscObjectComm(reinterpret_cast<PetscObject>(c.blocs)), nbBlocs * kL, nbBlocs * kC,
                           PETSC_DETERMINE, PETSC_DETERMINE, p, piece));
  PetscCall(MatSetBlockSizes(*piece, kL, kC));
  PetscCall(MatShellSetOperation(*piece, MATOP_MULT, reinterpret_cast<void (*)(void)>(multipliePiece)));
  PetscCall(MatShellSetOperation(*piece, MATOP_DESTROY, reinterpret_cast<void (*)(void)>(detruitPiece)));
  return 0;
}

PetscErrorCode sousMatrice(Mat vue, IS lignes, IS colonnes, MatReuse reutilise, Mat* sous)
{
  Contexte* c = contexteDe(vue);
  long long masqueLignes, masqueColonnes;
  PetscCall(masquesCommuns(vue, lignes, colonnes, &masqueLignes, &masqueColonnes));
  if (masqueLignes > 0) {
    PetscBool produit = PETSC_FALSE;
    if (reutilise == MAT_REUSE_MATRIX)
      PetscCall(PetscObjectTypeCompare(reinterpret_cast<PetscObject>(*sous), MATSHELL, &produit));
    // A product handed out before stays one: it reads the current values.
    if (produit) return 0;
    if (reutilise == MAT_INITIAL_MATRIX && masqueLignes == c->lignesParProduit)
      return creePiece(*c, masqueLignes, masqueColonnes, sous);
    return extrait(*c, masqueLignes, masqueColonnes, reutilise, sous);
  }

  if (!c->copiePoints) PetscCall(MatConvert(c->blocs, MATAIJ, MAT_INITIAL_MATRIX, &c->copiePoints));
  else if (c->generation != c->generationCopie)
    PetscCall(MatConvert(c->blocs, MATAIJ, MAT_REUSE_MATRIX, &c->copiePoints));
  c->generationCopie = c->generation;
  PetscCall(MatCreateSubMatrix(c->copiePoints, lignes, colonnes, reutilise, sous));
  return 0;
}

} // namespace

PetscErrorCode cree(Mat blocs, Mat* vue)
{
  PetscInt m, n, M, N, bs;
  PetscCall(MatGetLocalSize(blocs, &m, &n));
  PetscCall(MatGetSize(blocs, &M, &N));
  PetscCall(MatGetBlockSize(blocs, &bs));
  auto* c = new Contexte;
  c->blocs = blocs;
  PetscCall(PetscObjectReference(reinterpret_cast<PetscObject>(blocs)));
  PetscCall(MatCreateShell(PetscObjectComm(reinterpret_cast<PetscObject>(blocs)), m, n, M, N, c, vue));
  PetscCall(MatSetBlockSize(*vue, bs));
  PetscCall(MatShellSetOperation(*vue, MATOP_MULT, reinterpret_cast<void (*)(void)>(multiplie)));
  PetscCall(MatShellSetOperation(*vue, MATOP_MULT_TRANSPOSE, reinterpret_cast<void (*)(void)>(multiplieTransposee)));
  PetscCall(MatShellSetOperation(*vue, MATOP_GET_DIAGONAL, reinterpret_cast<void (*)(void)>(diagonale)));
  PetscCall(MatShellSetOperation(*vue, MATOP_CREATE_SUBMATRIX, reinterpret_cast<void (*)(void)>(sousMatrice)));
  PetscCall(MatShellSetOperation(*vue, MATOP_DESTROY, reinterpret_cast<void (*)(void)>(detruit)));
  return 0;
}

Mat blocsDe(Mat vue)
{
  PetscBool coquille = PETSC_FALSE;
  if (!vue || PetscObjectTypeCompare(reinterpret_cast<PetscObject>(vue), MATSHELL, &coquille) || !coquille)
    return nullptr;
  MatOperation op = MATOP_CREATE_SUBMATRIX;
  void (*f)(void) = nullptr;
  if (MatShellGetOperation(vue, op, &f) || f != reinterpret_cast<void (*)(void)>(sousMatrice)) return nullptr;
  const Contexte* c = contexteDe(vue);
  return c ? c->blocs : nullptr;
}

namespace {

// The sums of the Schur diagonal, sum over the velocity points j of the
// row l of A_qv of A_qv[l, j] (diag(A_vv)^-1 A_vq)[j, l], into `termes` as
// d_l - sum, through cut copies of the two pieces and a transpose, which
// bring the rows of A_vq held by other processes.
PetscErrorCode sommesParTransposee(const Contexte& c, long long v, long long q, PetscInt nbBlocs,
                                   const std::vector<PetscInt>& composantesV,
                                   const std::vector<PetscInt>& composantesQ, Vec points, Vec termes)
{
  PetscInt bs;
  PetscCall(MatGetBlockSize(c.blocs, &bs));
  // W = diag(A_vv)^-1 A_vq, turned over to the layout of A_qv: the row i of
  // both then holds the two factors of each term of the sum at i.
  Mat Avq, Aqv, W;
  PetscCall(extrait(c, v, q, MAT_INITIAL_MATRIX, &Avq));
  PetscCall(extrait(c, q, v, MAT_INITIAL_MATRIX, &Aqv));
  Vec inverses;
  PetscCall(MatCreateVecs(Avq, nullptr, &inverses));
  {
    const PetscScalar* d;
    PetscScalar* inv;
    PetscCall(VecGetArrayRead(points, &d));
    PetscCall(VecGetArray(inverses, &inv));
    for (PetscInt i = 0; i < nbBlocs; ++i)
      for (size_t k = 0; k < composantesV.size(); ++k) {
        const PetscScalar a = d[i * bs + composantesV[k]];
        inv[i * composantesV.size() + k] = a != 0.0 ? 1.0 / a : 0.0; // as PETSc takes a zero pivot
      }
    PetscCall(VecRestoreArray(inverses, &inv));
    PetscCall(VecRestoreArrayRead(points, &d));
  }
  PetscCall(MatDiagonalScale(Avq, inverses, nullptr));
  PetscCall(VecDestroy(&inverses));
  PetscCall(MatTranspose(Avq, MAT_INITIAL_MATRIX, &W));
  PetscCall(MatDestroy(&Avq));

  // The sums, row by row: both rows list their columns in increasing order.
  PetscInt premiereLigne, finLignes;
  PetscCall(MatGetOwnershipRange(Aqv, &premiereLigne, &finLignes));
  const PetscScalar* d;
  PetscScalar* t;
  PetscCall(VecGetArrayRead(points, &d));
  PetscCall(VecGetArray(termes, &t));
  for (PetscInt l = 0; l < finLignes - premiereLigne; ++l) {
    const PetscInt ligne = premiereLigne + l;
    PetscInt na, nw;
    const PetscInt *ca, *cw;
    const PetscScalar *va, *vw;
    PetscCall(MatGetRow(Aqv, ligne, &na, &ca, &va));
    PetscCall(MatGetRow(W, ligne, &nw, &cw, &vw));
    PetscScalar somme = 0.0;
    for (PetscInt a = 0, w = 0; a < na && w < nw;) {
      if (ca[a] < cw[w]) ++a;
      else if (cw[w] < ca[a]) ++w;
      else somme += va[a++] * vw[w++];
    }
    PetscCall(MatRestoreRow(W, ligne, &nw, &cw, &vw));
    PetscCall(MatRestoreRow(Aqv, ligne, &na, &ca, &va));
    const PetscInt bloc = l / static_cast<PetscInt>(composantesQ.size());
    const PetscInt k = l % static_cast<PetscInt>(composantesQ.size());
    t[l] = d[bloc * bs + composantesQ[k]] - somme;
  }
  PetscCall(VecRestoreArray(termes, &t));
  PetscCall(VecRestoreArrayRead(points, &d));
  PetscCall(MatDestroy(&W));
  PetscCall(MatDestroy(&Aqv));
  return 0;
}

// The same sums on one process, read straight from the blocks: the factor
// A_vq[j, l] of a term sits in the block (J, i) of the row of block J, found
// by a search in that row's sorted block columns. The terms are those the
// cut copies hold (an entry cut away as zero drops its term, the point
// diagonal is never cut), taken in the same increasing order of j and
// formed the same way, so the sums are the same bits as by the transpose,
// without its three copies.
PetscErrorCode sommesEnUnePasse(const Contexte& c, PetscInt nbBlocs, const std::vector<PetscInt>& composantesV,
                                const std::vector<PetscInt>& composantesQ, Vec points, Vec termes)
{
  PetscInt bs;
  PetscCall(MatGetBlockSize(c.blocs, &bs));
  const PetscInt bs2 = bs * bs;
  const PetscInt kV = static_cast<PetscInt>(composantesV.size()), kQ = static_cast<PetscInt>(composantesQ.size());
  PartieBlocs p;
  PetscBool bon = PETSC_TRUE;
  PetscCall(p.ouvre(c.blocs, nbBlocs, &bon));
  if (!bon) {
    PetscCall(p.ferme());
    SETERRQ(PETSC_COMM_SELF, PETSC_ERR_SUP, "block rows of the block matrix not available");
  }
  const PetscScalar* d;
  PetscScalar* t;
  PetscCall(VecGetArrayRead(points, &d));
  PetscCall(VecGetArray(termes, &t));
  std::vector<PetscScalar> inverses(static_cast<std::size_t>(nbBlocs * kV));
  for (PetscInt J = 0; J < nbBlocs; ++J)
    for (PetscInt s = 0; s < kV; ++s) {
      const PetscScalar a = d[J * bs + composantesV[s]];
      inverses[J * kV + s] = a != 0.0 ? 1.0 / a : 0.0; // as PETSc takes a zero pivot
    }
  for (PetscInt i = 0; i < nbBlocs; ++i)
    for (PetscInt r = 0; r < kQ; ++r) {
      const PetscInt l = i * kQ + r, cq = composantesQ[r];
      PetscScalar somme = 0.0;
      for (PetscInt k = p.debuts[i]; k < p.debuts[i + 1]; ++k) {
        const PetscInt J = p.colonnes[k];
        const PetscInt* premier = p.colonnes + p.debuts[J];
        const PetscInt* dernier = p.colonnes + p.debuts[J + 1];
        const PetscInt* place = std::lower_bound(premier, dernier, i);
        if (place == dernier || *place != i) continue;
        const PetscScalar* blocIJ = p.valeurs + k * bs2;
        const PetscScalar* blocJI = p.valeurs + (place - p.colonnes) * bs2;
        for (PetscInt s = 0; s < kV; ++s) {
          const PetscInt cv = composantesV[s];
          const PetscScalar a = blocIJ[cv * bs + cq], w = blocJI[cq * bs + cv];
          const bool diagonale = J * kV + s == l;
          if ((a == 0.0 || w == 0.0) && !diagonale) continue;
          somme += a * (w * inverses[J * kV + s]);
        }
      }
      t[l] = d[i * bs + cq] - somme;
    }
  PetscCall(VecRestoreArray(termes, &t));
  PetscCall(VecRestoreArrayRead(points, &d));
  PetscCall(p.ferme());
  return 0;
}

} // namespace

PetscErrorCode diagonaleSchur(Mat vue, long long v, long long q, Mat* diagonale)
{
  const Contexte& c = *contexteDe(vue);
  PetscInt bs, debut, fin;
  PetscCall(MatGetBlockSize(c.blocs, &bs));
  PetscCall(MatGetOwnershipRange(c.blocs, &debut, &fin));
  const PetscInt nbBlocs = (fin - debut) / bs;
  const std::vector<PetscInt> composantesV = composantes(v, bs), composantesQ = composantes(q, bs);

  Vec points;
  PetscCall(MatCreateVecs(c.blocs, nullptr, &points));
  PetscCall(MatGetDiagonal(c.blocs, points));
  const PetscInt n = nbBlocs * static_cast<PetscInt>(composantesQ.size());
  PetscCall(MatCreateAIJ(PetscObjectComm(reinterpret_cast<PetscObject>(vue)), n, n, PETSC_DETERMINE,
                         PETSC_DETERMINE, 1, nullptr, 0, nullptr, diagonale));
  Vec termes;
  PetscCall(MatCreateVecs(*diagonale, nullptr, &termes));
  PetscBool sequentielle = PETSC_FALSE;
  PetscCall(PetscObjectTypeCompare(reinterpret_cast<PetscObject>(c.blocs), MATSEQBAIJ, &sequentielle));
  if (sequentielle)
    PetscCall(sommesEnUnePasse(c, nbBlocs, composantesV, composantesQ, points, termes));
  else
    PetscCall(sommesParTransposee(c, v, q, nbBlocs, composantesV, composantesQ, points, termes));
  PetscCall(MatDiagonalSet(*diagonale, termes, INSERT_VALUES));
  PetscCall(VecDestroy(&termes));
  PetscCall(VecDestroy(&points));
  return 0;
}

PetscErrorCode piecesParProduit(Mat vue, long long lignes)
{
  contexteDe(vue)->lignesParProduit = lignes;
  return 0;
}

PetscErrorCode signaleNouvellesValeurs(Mat vue)
{
  // Assembling a shell changes nothing in it but its state, which is what a
  // preconditioner set up on it compares.
  ++contexteDe(vue)->generation;
  PetscCall(MatAssemblyBegin(vue, MAT_FINAL_ASSEMBLY));
  PetscCall(MatAssemblyEnd(vue, MAT_FINAL_ASSEMBLY));
  return 0;
}

} // namespace vue_points
