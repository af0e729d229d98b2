/*
 * Builds the linear system of a single process in PETSc: one matrix, two vectors and a Krylov
 * solver, all reached through the context objetsPetsc. Set-up creates that context, then fills it
 * with an application ordering and the number of blocks expected per row. Allocation reads those
 * counts to size the matrix before it makes the vectors and the solver, so it has to come after
 * set-up. init_systeme followed by allocate_systeme takes the two stages apart, while
 * initialiseEtAlloueSurMaillage runs both. The option -user_defined_pc replaces PETSc's own
 * preconditioner by the shell appliquePrecondUser.
 */
#include <petscsys.h>

#include "resolution/SLNuvPetscSeq.h"

#include "maillage/Maillage.h"
#include "resolution/AssembleurLocal.h"
#include "resolution/ContextePetsc.h"
#include "resolution/SLNuvPetscPreCondUser.h"
#include "resolution/TestsConvergence.h"
#include "resolution/VerificationPetsc.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <petscao.h>
#include <petscksp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace NuvSystemeLineaire {

namespace {

const char* const nomLibrairieSeq = "SLNuvPetscSeq";

// Rank used for messages only; PETSC_COMM_WORLD stands in while the process communicator is still
// MPI_COMM_NULL.
int rangMonde()
{
  int r = 0;
  MPI_Comm c = communicateurProcessus();
  MPI_Comm_rank(c == MPI_COMM_NULL ? PETSC_COMM_WORLD : c, &r);
  return r;
}

// A block of one value is a point: the point format holds the same matrix and
// every PETSc preconditioner takes it (this PETSc's algebraic multigrid
// refuses the block format), as in the distributed system.
PetscErrorCode creeMatrice(int bs, int m, PetscInt nz, const PetscInt* nnz, Mat* A)
{
  // m counts scalar rows, whereas nz and nnz count blocks per block row: with bs = 4 and 10 nodes,
  // m is 40 and nnz has 10 entries. PETSc ignores nz as soon as nnz is not null, so callers may
  // pass both.
  if (bs == 1)
    NUV_PETSC(MatCreateSeqAIJ(PETSC_COMM_SELF, m, m, nz, nnz, A));
  else
    NUV_PETSC(MatCreateSeqBAIJ(PETSC_COMM_SELF, bs, m, m, nz, nnz, A));
  return 0;
}

} // namespace

SLNuvPetscSeq::SLNuvPetscSeq(Exemplaire e) : SLNuvPetscDefault(e)
{
  if (modeVerbeux) std::printf("%s\n", nomLibrairieSeq);
}

SLNuvPetscSeq::SLNuvPetscSeq() { changeAssembleur("ALPetscSeq"); }

// Runs before the inherited members are destroyed, so the context is released while precondUser,
// whose raw pointer the shell preconditioner holds, still exists.
SLNuvPetscSeq::~SLNuvPetscSeq() { SLNuvPetscSeq::libere(); }

SystemeLineaire* SLNuvPetscSeq::creeSiNom(const char* nom)
{
  // Only the length of the library name is compared, so a longer name that begins with it is
  // accepted too. The caller receives ownership of a new object that is not set up.
  if (nom == nullptr || std::strncmp(nom, nomLibrairieSeq, std::strlen(nomLibrairieSeq)) != 0) return nullptr;
  return new SLNuvPetscSeq();
}

int SLNuvPetscSeq::libere()
{
  objetsPetsc.reset();
  return 0;
}

// --- Set-up -------------------------------------------------------------------

void SLNuvPetscSeq::miseEnPlace(int bs, Maillage* M, int entite, int* groupes, int* debutsGroupes)
{
  if (entite != 0 && entite != 1) ErreurFatale("Le systeme lineaire repose soit sur les noeuds soit sur les elements\n");
  if (bs < 1) ErreurFatale("Erreur : SLNuvPetscSeq : taille de bloc %d (au moins 1)\n", bs);
  if (M == nullptr) ErreurFatale("Erreur : SLNuvPetscSeq : pas de maillage\n");
  // Point insertion needs the local numbering of a distributed system.
  if (assemblageBloc != 1)
    ErreurFatale("Erreur : SLNuvPetscSeq : l'assemblage par points n'existe pas pour le systeme sequentiel "
                 "(AssemblageBloc 1 seulement)\n");
  const int n = entite == 0 ? M->donneNbNoeuds() : M->donneNbElementsVue();
  // Replaces any earlier context. It must exist before the ordering and the counts, since both are
  // stored in it.
  objetsPetsc = std::make_unique<ContextePetsc>(bs, n);
  objetsPetsc->entite = entite;
  if (entite == 0) {
    creeOrdreNoeuds(M);
    comptePreallocationNoeuds(M, groupes, debutsGroupes);
  } else {
    creeOrdreElements(M);
    // Coupling groups apply to nodes only; for a system on elements the two group arrays are not
    // read.
    comptePreallocationElements(M);
  }
  // The assembler reads the context of this set-up.
  if (assembleur) assembleur->associe(*this);
}

int SLNuvPetscSeq::creeOrdreNoeuds(Maillage* M)
{
  const int n = M->donneNbNoeuds();
  // Node k (from 1) is row k - 1; number 0 goes last, out of the way.
  std::vector<PetscInt> app(static_cast<std::size_t>(n) + 1), petsc(static_cast<std::size_t>(n) + 1);
  // With n = 3 the application numbers 1, 2, 3, 0 go to rows 0, 1, 2, 3. Number 0 thus lands on n,
  // one past the last block row, instead of being unknown to the ordering.
  for (int k = 0; k < n; ++k) app[k] = k + 1;
  app[n] = 0;
  for (int k = 0; k <= n; ++k) petsc[k] = k;
  (void)AOCreateBasic(PETSC_COMM_SELF, n + 1, app.data(), petsc.data(), &objetsPetsc->ordre);
  return 0;
}

int SLNuvPetscSeq::creeOrdreElements(Maillage* M)
{
  const int n = M->donneNbElementsVue();
  // Elements are already numbered from 0, so the ordering is the identity. The extra slot keeps
  // the array non-empty when there is no element.
  std::vector<PetscInt> ident(static_cast<std::size_t>(n) + 1);
  for (int k = 0; k < n; ++k) ident[k] = k;
  (void)AOCreateBasic(PETSC_COMM_SELF, n, ident.data(), ident.data(), &objetsPetsc->ordre);
  return 0;
}

// Starts from the mesh neighbour counts and adds what the groups couple beyond the mesh. The
// result may exceed the true row length, since a pair present in two groups is counted twice; a
// surplus costs memory but changes no value.
int SLNuvPetscSeq::comptePreallocationNoeuds(Maillage* M, int* groupes, int* debutsGroupes)
{
  const int n = M->donneNbNoeuds();
  std::unique_ptr<int[]> voisins = M->nbVoisinsNoeuds();
  std::unique_ptr<int[]> comptes(new int[std::max(n, 1)]);
  // The mesh counts are indexed by node number from 1, the PETSc counts by row from 0.
  for (int k = 1; k <= n; ++k) comptes[k - 1] = voisins[k];
  if (groupes != nullptr) {
    if (debutsGroupes == nullptr) ErreurFatale("Erreur : SLNuvPetscSeq : groupes sans leurs debuts\n");
    const Voisinage* v = M->donneVoisinage();
    const int G = groupes[0];
    if (G < 0) ErreurFatale("Erreur : SLNuvPetscSeq : %d groupes\n", G);
    for (int g = 0; g < G; ++g) {
      const int debut = debutsGroupes[g], fin = debutsGroupes[g + 1];
      // Offsets index groupes directly and slot 0 holds G, so the smallest valid start is 1. With
      // groupes = {1, 3, 8, 9} and debutsGroupes = {1, 4}, the single group is nodes 3, 8 and 9,
      // which gives the pairs (3,8), (3,9) and (8,9).
      if (debut < 1 || fin < debut)
        ErreurFatale("Erreur : SLNuvPetscSeq : groupe %d de %d a %d\n", g, debut, fin);
      for (int i = debut; i < fin; ++i) {
        const int a = groupes[i];
        if (a < 1 || a > n) ErreurFatale("Erreur : SLNuvPetscSeq : noeud %d du groupe %d hors de 1..%d\n", a, g, n);
        for (int j = i + 1; j < fin; ++j) {
          const int b = groupes[j];
          if (b < 1 || b > n)
            ErreurFatale("Erreur : SLNuvPetscSeq : noeud %d du groupe %d hors de 1..%d\n", b, g, n);
          const int* liste = v->donneVoisins(a);
          // The binary search relies on each neighbour list being sorted in ascending order. A
          // pair that is already a mesh edge is in the counts and must not be added again.
          if (!std::binary_search(liste, liste + v->donneNbVoisins(a), b)) {
            // A coupling fills block (a, b) and block (b, a), hence one more in both rows.
            ++comptes[a - 1];
            ++comptes[b - 1];
          }
        }
      }
    }
    // A row never holds more blocks than there are columns.
    for (int k = 0; k < n; ++k) comptes[k] = std::min(comptes[k], n);
  }
  objetsPetsc->nnzDiagonal = std::move(comptes);
  return 0;
}

int SLNuvPetscSeq::comptePreallocationElements(Maillage* M)
{
  objetsPetsc->nnzDiagonal = M->nbVoisinsElements();
  return 0;
}

int SLNuvPetscSeq::init_systeme(int bs, MaillageT*, int entite, int, Maillage* maillage, int* groupes,
                                int* debutsGroupes)
{
  if (maillage == nullptr) ErreurFatale("M = NULL dans SLNuvPetscSeq :: init_systeme");
  miseEnPlace(bs, maillage, entite, groupes, debutsGroupes);
  return 0;
}

// --- Allocation ----------------------------------------------------------------

PetscErrorCode SLNuvPetscSeq::creeVecteurs()
{
  ContextePetsc& c = *objetsPetsc;
  NUV_PETSC(VecCreateSeq(PETSC_COMM_SELF, c.tailleLocale, &c.x));
  (void)VecSetBlockSize(c.x, c.tailleBloc);
  // The identity over the blocks, on this process alone: the vector owns it
  // once attached.
  std::vector<PetscInt> ident(static_cast<std::size_t>(c.nbBlocs) + 1);
  // Both sides of the mapping are block numbers, not scalar rows, because the mapping is created
  // with the block size.
  for (int k = 0; k < c.nbBlocs; ++k) ident[k] = k;
  ISLocalToGlobalMapping correspondance = nullptr;
  (void)ISLocalToGlobalMappingCreate(PETSC_COMM_SELF, c.tailleBloc, c.nbBlocs, ident.data(), PETSC_COPY_VALUES,
                                     &correspondance);
  (void)VecSetLocalToGlobalMapping(c.x, correspondance);
  (void)ISLocalToGlobalMappingDestroy(&correspondance);
  // The assemblers pass row -1 for values to be dropped.
  NUV_PETSC(VecSetOption(c.x, VEC_IGNORE_NEGATIVE_INDICES, PETSC_TRUE));
  // The duplicate shares the layout of x, including block size and mapping, which is why these are
  // set on x first. Values are not copied.
  NUV_PETSC(VecDuplicate(c.x, &c.b));
  NUV_PETSC(VecSetOption(c.b, VEC_IGNORE_NEGATIVE_INDICES, PETSC_TRUE));
  return 0;
}

// Needs c.ksp to exist. racineSeule limits the message to the root process and has no effect on
// the solver.
PetscErrorCode SLNuvPetscSeq::installePrecondUser(bool racineSeule)
{
  ContextePetsc& c = *objetsPetsc;
  PC pc;
  NUV_PETSC(KSPGetPC(c.ksp, &pc));
  PetscBool utilisateur = PETSC_FALSE;
  NUV_PETSC(PetscOptionsHasName(nullptr, nullptr, "-user_defined_pc", &utilisateur));
  if (utilisateur) {
    if (!racineSeule || estProcesseurRacine()) std::printf("%d Avec Vip !!!!!!!!!!!!!!!!!!!!!!\n", rangMonde());
    NUV_PETSC(PCSetType(pc, PCSHELL));
    // The shell keeps only the raw pointer, so precondUser must outlive its use by the solver.
    precondUser = std::make_unique<ContextePrecondUser>();
    NUV_PETSC(PCShellSetContext(pc, precondUser.get()));
    NUV_PETSC(PCShellSetApply(pc, appliquePrecondUser));
    NUV_PETSC(PCShellSetName(pc, "PrecondUser"));
  }
  // Called last so that solver and preconditioner options given on the command line override what
  // was set before.
  NUV_PETSC(KSPSetFromOptions(c.ksp));
  return 0;
}

int SLNuvPetscSeq::allocate_systeme(int drapeau)
{
  if (!objetsPetsc) ErreurFatale("Erreur : SLNuvPetscSeq::allocate_systeme : le systeme n'a pas ete mis en place\n");
  if (drapeau != 0)
    Avertissement("allocate_systeme pour PetsC alloue matrice et second membre, peu importe le parametre iCasse");
  ContextePetsc& c = *objetsPetsc;
  // A second allocation starts from new objects.
  NUV_PETSC(c.detruitObjets());
  const int bs = c.tailleBloc, m = c.tailleLocale;
  // The counts are kept after use here, so the same set-up can be allocated again;
  // initialiseEtAlloueSurMaillage frees them instead.
  if (c.preallocationParLigne()) {
    std::printf(" RAPIDE \n");
    NUV_PETSC(creeMatrice(bs, m, c.nnzUniforme, c.nnzDiagonal.get(), &c.A));
  } else {
    Avertissement("ATTENTION : ASSEMBLAGE LENT \n");
    NUV_PETSC(creeMatrice(bs, m, 0, nullptr, &c.A));
  }
  // The counts size the matrix, they do not forbid further blocks.
  NUV_PETSC(MatSetOption(c.A, MAT_NEW_NONZERO_ALLOCATION_ERR, PETSC_FALSE));
  NUV_PETSC(creeVecteurs());
  NUV_PETSC(KSPCreate(PETSC_COMM_SELF, &c.ksp));
  (void)KSPSetConvergenceTest(c.ksp, testConvergenceProgressif, &periodeAffichage, nullptr);
  NUV_PETSC(installePrecondUser(true));
  return 0;
}

int SLNuvPetscSeq::initialiseEtAlloueSurMaillage(int bs, Maillage* maillage, int entite)
{
  miseEnPlace(bs, maillage, entite, nullptr, nullptr);
  ContextePetsc& c = *objetsPetsc;
  const int m = c.tailleLocale;
  if (c.preallocationParLigne()) {
    NUV_PETSC(creeMatrice(bs, m, 0, c.nnzDiagonal.get(), &c.A));
    // PETSc has read the counts during creation and does not refer to the array afterwards.
    c.libereCompteursParLigne();
  } else if (c.nnzUniforme != 0) {
    NUV_PETSC(creeMatrice(bs, m, c.nnzUniforme, nullptr, &c.A));
  } else {
    std::printf(" LENT \n");
    NUV_PETSC(creeMatrice(bs, m, 0, nullptr, &c.A));
  }
  NUV_PETSC(MatSetOption(c.A, MAT_NEW_NONZERO_ALLOCATION_ERR, PETSC_FALSE));
  NUV_PETSC(creeVecteurs());
  NUV_PETSC(KSPCreate(PETSC_COMM_SELF, &c.ksp));
  // The default method and preconditioner are chosen once the solver exists and before
  // installePrecondUser, whose reading of the options comes last.
  setMethode(9);
  (void)KSPSetConvergenceTest(c.ksp, testConvergenceProgressif, &periodeAffichage, nullptr);
  setPreconditionneur(-1);
  NUV_PETSC(installePrecondUser(false));
  return 0;
}

// --- Read-out --------------------------------------------------------------------

int SLNuvPetscSeq::get_second_membre(double* valeurs, int nombre)
{
  if (!objetsPetsc || !objetsPetsc->b)
    ErreurFatale("Erreur : SLNuvPetscSeq::get_second_membre : le systeme n'est pas alloue\n");
  // Checked before the conversions below, where a negative count would become a huge unsigned
  // size.
  if (nombre < 0) ErreurFatale("Erreur : SLNuvPetscSeq::get_second_membre : capacite %d negative\n", nombre);
  const std::size_t m = static_cast<std::size_t>(objetsPetsc->tailleLocale);
  if (static_cast<std::size_t>(nombre) > m) Avertissement("SLNuvPetscSeq::get_second_membre isize too large %d", nombre);
  // With 40 values in the system, a request for 0 copies 40, for 10 copies 10, and for 50 warns
  // and copies 40. A caller passing 0 must therefore provide room for the whole vector.
  const std::size_t k = nombre == 0 ? m : std::min(m, static_cast<std::size_t>(nombre));
  const PetscScalar* b;
  NUV_PETSC(VecGetArrayRead(objetsPetsc->b, &b));
  std::copy(b, b + k, valeurs);
  NUV_PETSC(VecRestoreArrayRead(objetsPetsc->b, &b));
  return 0;
}

void enregistreSLNuvPetscSeq()
{
  // Function statics are built once, at the first call, and live until the program ends. The
  // prototype comes first because the copy is made from it.
  static SLNuvPetscSeq prototype(exemplaire);
  static SLNuvPetscSeq copie(prototype, CopiePrototype{});
}

} // namespace NuvSystemeLineaire
