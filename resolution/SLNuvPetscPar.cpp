/*
 * Runs a linear system distributed over MPI processes on PETSc, from set-up to solve. A set-up
 * replaces the context and the numbering, then builds the ordering, the local-to-global mapping
 * and the row counts, and attaches the assembler last; allocation turns these into a matrix, two
 * vectors and a KSP. In numbering mode 0 rank 0 holds whole-mesh arrays, scattered before a solve
 * and gathered after it; otherwise each process passes its own part. Set-up, allocation and mode-0
 * transfers involve collective calls, so all processes must go through them in the same order.
 */
#include <petscsys.h>

#include "resolution/SLNuvPetscPar.h"

#include "resolution/AssemblageDeterministe.h"
#include "resolution/AssembleurLocal.h"
#include "resolution/ContextePetsc.h"
#include "resolution/NumerotationPar.h"
#include "resolution/SLNuvPetscParOutils.h"
#include "resolution/SLNuvPetscPreCondUser.h"
#include "resolution/TestsConvergence.h"
#include "resolution/VerificationPetsc.h"
#include "maillage/Maillage.h"
#include "parallele/MaillageT.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <petscksp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>
#include <string>
#include <vector>

namespace NuvSystemeLineaire {

using namespace systemePar;

namespace {

// Serves both as the verbose start-up line and as the prefix that creeSiNom compares, so changing
// it changes the name callers must ask for.
const char* const nomLibrairiePar = "SLNuvPetscPar";

} // namespace

NumerotationPar::~NumerotationPar()
{
  // A destructor cannot report: the handles go whatever PETSc says.
  if (correspondance) (void)ISLocalToGlobalMappingDestroy(&correspondance);
  if (isGlobal) (void)ISDestroy(&isGlobal);
  if (isLocal) (void)ISDestroy(&isLocal);
}

SLNuvPetscPar::SLNuvPetscPar(Exemplaire e) : SLNuvPetscDefault(e)
{
  if (modeVerbeux) std::printf("%s\n", nomLibrairiePar);
}

// A working instance, unlike the prototype built from an Exemplaire, starts with the ALPetscPar
// assembler; the master set-ups replace it with ALPetscParME.
SLNuvPetscPar::SLNuvPetscPar() { changeAssembleur("ALPetscPar"); }

// The qualified call names this class's own version, since virtual dispatch would not reach a
// derived override from a destructor anyway.
SLNuvPetscPar::~SLNuvPetscPar() { SLNuvPetscPar::libere(); }

SystemeLineaire* SLNuvPetscPar::creeSiNom(const char* nom)
{
  // The comparison stops at the length of the class name, so a longer name that begins with it
  // matches too. A null or different name gives nullptr.
  if (nom == nullptr || std::strncmp(nom, nomLibrairiePar, std::strlen(nomLibrairiePar)) != 0) return nullptr;
  // The caller receives a raw pointer and owns the new system.
  return new SLNuvPetscPar();
}

// Drops numbering and PETSc objects; a second call finds both pointers null and changes nothing.
// The matrix and vectors hold their own PETSc references on the mapping, so the numbering can go
// first. precondUser stays until the base members are destroyed, after the KSP that points to it.
int SLNuvPetscPar::libere()
{
  numerotation.reset();
  objetsPetsc.reset();
  return 0;
}

// Returns the mode asked for, 1, even before a set-up, when there is no numbering to change.
int SLNuvPetscPar::activeNumerotationLocale()
{
  if (numerotation) numerotation->mode = 1;
  return 1;
}

// Counterpart of activeNumerotationLocale: mode 0 makes Resoudre and get_second_membre exchange
// whole-mesh arrays with rank 0.
int SLNuvPetscPar::activeNumerotationMaitre()
{
  if (numerotation) numerotation->mode = 0;
  return 0;
}

int SLNuvPetscPar::donneQuotientAssemblage() { return numerotation ? numerotation->quotientAssemblage : 0; }

// Before a set-up the step is INT_MAX while the quotient is 0.
int SLNuvPetscPar::donnePasAssemblage() { return numerotation ? numerotation->pasAssemblage : INT_MAX; }

// --- Set-up -------------------------------------------------------------------

namespace {

// Checks of the arguments every process passes alike.
void verifieArguments(int bs, int entite, const void* T)
{
  arretUniforme(entite != 0 && entite != 1, "Le systeme lineaire repose soit sur les noeuds soit sur les elements\n");
  arretUniforme(bs < 1, "Erreur : SLNuvPetscPar : taille de bloc " + std::to_string(bs) + " (au moins 1)\n");
  // T is a local pointer that may be null on some processes and not on others, hence the common
  // check instead of the uniform one.
  arretCommun(T == nullptr, true, "Erreur : SLNuvPetscPar : pas de maillage distribue\n");
}

void verifieMaitre(Maillage* M, KvPartitionnement::MaillageT* P, int entite, int periode)
{
  // reglagesMaitre divides by the period, so zero has to be stopped here.
  arretUniforme(periode <= 0, "Erreur : SLNuvPetscPar : periode d'assemblage " + std::to_string(periode) +
                                  " (au moins 1)\n");
  const bool maitre = rang() == 0;
  // The condition can be true on rank 0 alone; the other processes pass false and still take part.
  // P is required for nodes, not for elements.
  arretCommun(maitre && (M == nullptr || (entite == 0 && P == nullptr)), true,
              "Erreur : SLNuvPetscPar : le maitre n'a pas le maillage entier\n");
}

int nbEntites(KvPartitionnement::MaillageT* T, int entite)
{
  return entite == 0 ? T->donneNbNoeuds() : T->donneNbEntites(KvPartitionnement::ELEMENTS);
}

} // namespace

// Assigning the new context and numbering destroys those of an earlier set-up, with their PETSc
// objects. n is the number of block rows this process owns. Everything that reads numerotation or
// objetsPetsc has to come after this call.
int SLNuvPetscPar::nouveauContexte(int bs, int entite, int n, int mode)
{
  objetsPetsc = std::make_unique<ContextePetsc>(bs, n);
  objetsPetsc->entite = entite;
  numerotation = std::make_unique<NumerotationPar>(mode);
  return 0;
}

// Builds the ordering first, then the mapping, for nodes (0) or elements (1). The preallocation
// counts are made by the callers afterwards, because they differ from one set-up to another.
void SLNuvPetscPar::ordreEtCorrespondance(MaillageT* T, int entite)
{
  if (entite == 0) {
    creeOrdreNoeuds(T);
    creeCorrespondanceNoeuds(T);
  } else {
    creeOrdreElements(T);
    creeCorrespondanceElements(T);
  }
}

void SLNuvPetscPar::reglagesMaitre(Maillage* M, int entite, int periode)
{
  numerotation->pasAssemblage = periode;
  int quotient = 0;
  // The whole mesh M is required on rank 0 alone, so the quotient is computed there and broadcast.
  // The division truncates: 1050 nodes with a period of 100 give 10, and a period above the count
  // gives 0.
  if (rang() == 0) quotient = (entite == 0 ? M->donneNbNoeuds() : M->donneNbElements()) / periode;
  MPI_Bcast(&quotient, 1, MPI_INT, 0, communicateur());
  numerotation->quotientAssemblage = quotient;
}

// Reads through the elementary systems of the local elements without storing them: a truncated or
// malformed stream stops the run, and a good one is left just after the last system. With no local
// element, the three header integers are all that is read.
void SLNuvPetscPar::litFluxElements(MaillageT* T, std::istream& flux)
{
  int entete[3];
  flux >> entete[0] >> entete[1] >> entete[2];
  if (!flux) ErreurFatale("Erreur : SLNuvPetscPar : l'entete du flux de systemes elementaires est illisible\n");
  // Order of one elementary matrix. In dimension 3 with 4 vertices it is (3 + 1) * 4 = 16, so 16 *
  // 16 + 16 = 272 reals are read per element. The long long type keeps the square from overflowing
  // an int.
  const long long ordre = static_cast<long long>(T->donneDimension() + 1) * T->donneNbSommets();
  const int nbElements = T->nbElementsLocaux();
  int entier;
  double reel;
  for (int e = 0; e < nbElements; ++e) {
    int k = 0;
    flux >> k >> entier;
    // k sets how many integers follow, two for each unit: k = 2 means 4 more. A negative k would
    // skip the loop and shift the rest of the reading, so it is refused.
    if (!flux || k < 0)
      ErreurFatale("Erreur : SLNuvPetscPar : flux de systemes elementaires illisible a l'element %d\n", e);
    for (long long i = 0; i < 2LL * k && flux; ++i) flux >> entier;
    for (long long i = 0; i < ordre * ordre + ordre && flux; ++i) flux >> reel;
    if (!flux) ErreurFatale("Erreur : SLNuvPetscPar : flux de systemes elementaires illisible a l'element %d\n", e);
  }
}

// Without an assembler this does nothing. It runs at the end of a set-up because the assembler is
// handed the whole system, whose context and numbering must be those just built.
void SLNuvPetscPar::associeAssembleur()
{
  if (assembleur) assembleur->associe(*this);
}

// Set-up in the master's numbering, without allocation. For nodes the row counts come from the
// whole mesh and its partition; for elements the distributed mesh is enough. The two group arrays
// are ignored.
int SLNuvPetscPar::initialiseMaitre(int bs, Maillage* M, MaillageT* P, MaillageT* T, int entite, int periode, int*,
                                    int*)
{
  verifieArguments(bs, entite, T);
  verifieMaitre(M, P, entite, periode);
  nouveauContexte(bs, entite, nbEntites(T, entite), 0);
  ordreEtCorrespondance(T, entite);
  if (entite == 0)
    comptePreallocationMaitre(M, P, T);
  else
    comptePreallocationElements(T);
  reglagesMaitre(M, entite, periode);
  // Whole-mesh numbers go through the application ordering.
  if (numerotation->mode == 0) changeAssembleur("ALPetscParME");
  // Has to follow changeAssembleur, otherwise the assembler being replaced would be the one
  // attached.
  associeAssembleur();
  return 0;
}

// Same steps as initialiseMaitre, plus a pass over the local process's stream once the counts and
// master settings are in place.
int SLNuvPetscPar::initialiseMaitreDepuisFlux(int bs, Maillage* M, MaillageT* P, MaillageT* T, int entite,
                                              std::istream& flux, int periode)
{
  verifieArguments(bs, entite, T);
  verifieMaitre(M, P, entite, periode);
  nouveauContexte(bs, entite, nbEntites(T, entite), 0);
  ordreEtCorrespondance(T, entite);
  if (entite == 0)
    comptePreallocationMaitre(M, P, T);
  else
    comptePreallocationElements(T);
  reglagesMaitre(M, entite, periode);
  litFluxElements(T, flux);
  if (numerotation->mode == 0) changeAssembleur("ALPetscParME");
  associeAssembleur();
  return 0;
}

// Set-up and allocation in one call; the system is ready for assembly on return, without
// allocate_systeme.
int SLNuvPetscPar::initialiseEtAlloue(int bs, Maillage* M, MaillageT* P, MaillageT* T, int entite, int periode)
{
  initialiseMaitre(bs, M, P, T, entite, periode, nullptr, nullptr);
  return alloueInitial();
}

int SLNuvPetscPar::initialiseDepuisFlux(int bs, MaillageT* T, int entite, std::istream& flux)
{
  verifieArguments(bs, entite, T);
  nouveauContexte(bs, entite, nbEntites(T, entite), 0);
  ordreEtCorrespondance(T, entite);
  if (entite == 0)
    comptePreallocationNoeuds(T, nullptr, nullptr);
  else
    comptePreallocationElements(T);
  // Switches the numbering created above in mode 0 to local. It must follow nouveauContexte:
  // without a numbering the call would change nothing.
  activeNumerotationLocale();
  litFluxElements(T, flux);
  associeAssembleur();
  return 0;
}

int SLNuvPetscPar::init_systeme(int bs, MaillageT* T, int entite, int mode, Maillage*, int* groupes,
                                int* debutsGroupes)
{
  verifieArguments(bs, entite, T);
  nouveauContexte(bs, entite, nbEntites(T, entite), mode);
  ordreEtCorrespondance(T, entite);
  if (entite == 0)
    comptePreallocationNoeuds(T, groupes, debutsGroupes);
  else
    comptePreallocationElements(T);
  activeNumerotationLocale();
  associeAssembleur();
  return 0;
}

// Builds one system over several distributed meshes. The first mesh alone gives the size and the
// node ordering; the mapping and the counts take the whole list. Elements are accepted with a
// single mesh.
int SLNuvPetscPar::initialiseMultiMaillages(int bs, const std::list<MaillageT*>& maillages, int entite)
{
  arretUniforme(entite != 0 && entite != 1, "Le systeme lineaire repose soit sur les noeuds soit sur les elements\n");
  arretUniforme(entite == 1 && maillages.size() > 1, " ASSEMBLAGES MULTI MAILLAGES NE MARCHE PAS POUR LES ELEMENTS \n");
  // An empty list counts as an error like a null entry, which lets front() be called below.
  bool nul = maillages.empty();
  for (MaillageT* m : maillages) nul = nul || m == nullptr;
  arretCommun(nul, true, "Erreur : SLNuvPetscPar : liste de maillages vide ou incomplete\n");
  MaillageT* T = maillages.front();
  verifieArguments(bs, entite, T);
  nouveauContexte(bs, entite, nbEntites(T, entite), 0);
  if (entite == 0) {
    creeOrdreNoeuds(T);
    creeCorrespondanceMultiMaillages(maillages);
    comptePreallocationMultiMaillages(maillages);
  } else {
    creeOrdreElements(T);
    creeCorrespondanceElements(T);
    comptePreallocationElements(T);
  }
  activeNumerotationLocale();
  associeAssembleur();
  return 0;
}

// --- Allocation -----------------------------------------------------------------

PetscErrorCode SLNuvPetscPar::creeMatrice(bool parBlocs)
{
  // Expects m = n * bs: the point branch fills row i * bs + k for each block row i, up to n * bs -
  // 1.
  ContextePetsc& c = *objetsPetsc;
  const int bs = c.tailleBloc, n = c.nbBlocs, m = c.tailleLocale;
  Mat& A = c.A;
  // A block of one value is a point: the point format holds the same matrix,
  // inserts and multiplies faster, and every PETSc preconditioner takes it
  // (this PETSc's algebraic multigrid refuses the block format).
  const bool blocs = parBlocs && bs > 1;
  if (c.nnzDiagonal) {
    // The counts bound the blocks of a row; they may exceed the columns a
    // small part has (a boundary face counts as a diagonal block), which PETSc
    // refuses: each is cut to the columns there are.
    long long total = 0;
    for (int q = 0, P = nbProcessus(); q < P; ++q) total += numerotation->nbParProcessus[q];
    // Block columns owned by the other processes, the ceiling for off-diagonal counts. On a single
    // process it is 0.
    const int autres = static_cast<int>(std::min<long long>(total - n, INT_MAX));
    std::vector<PetscInt> diagonal(static_cast<std::size_t>(n)), horsDiagonal(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      // With n = 3 owned blocks, a count of 4 becomes 3.
      diagonal[i] = std::clamp(c.nnzDiagonal[i], 0, n);
      // Missing off-diagonal counts reserve nothing there; later insertions allocate, as the
      // option set further down permits.
      horsDiagonal[i] = numerotation->nnzHorsDiagonal ? std::clamp(numerotation->nnzHorsDiagonal[i], 0, autres) : 0;
    }
    if (blocs) {
      // The block format takes its counts in blocks per block row, so they are passed without the
      // factor bs.
      NUV_PETSC(MatCreateBAIJ(PETSC_COMM_WORLD, bs, m, m, PETSC_DETERMINE, PETSC_DETERMINE, 0, diagonal.data(), 0,
                              horsDiagonal.data(), &A));
    } else {
      // Point rows: each of the bs rows of a block row holds bs times its
      // block count.
      std::vector<PetscInt> d(static_cast<std::size_t>(m)), o(static_cast<std::size_t>(m));
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < bs; ++k) {
          // With bs = 3, block row 2 covers point rows 6 to 8; a count of 5 blocks reserves 15
          // values in each.
          d[i * bs + k] = bs * diagonal[i];
          o[i * bs + k] = bs * horsDiagonal[i];
        }
      NUV_PETSC(MatCreate(PETSC_COMM_WORLD, &A));
      NUV_PETSC(MatSetSizes(A, m, m, PETSC_DETERMINE, PETSC_DETERMINE));
      // The block size lets the block mapping and the blocked calls serve the
      // point matrix too.
      NUV_PETSC(MatSetBlockSize(A, bs));
      NUV_PETSC(MatSetType(A, MATAIJ));
      // MATAIJ becomes sequential on one process and parallel on several. PETSc ignores the
      // preallocation call that does not fit the actual type, so both are made.
      NUV_PETSC(MatSeqAIJSetPreallocation(A, 0, d.data()));
      NUV_PETSC(MatMPIAIJSetPreallocation(A, 0, d.data(), 0, o.data()));
    }
  } else if (bs == 1) {
    NUV_PETSC(MatCreateAIJ(PETSC_COMM_WORLD, m, m, PETSC_DETERMINE, PETSC_DETERMINE, 0, nullptr, 0, nullptr, &A));
  } else {
    // No counts: nothing is reserved per row, and the format follows the block size alone.
    NUV_PETSC(MatCreateBAIJ(PETSC_COMM_WORLD, bs, m, m, PETSC_DETERMINE, PETSC_DETERMINE, 0, nullptr, 0, nullptr, &A));
  }
  // Blocks beyond the counts are allocated when they come, as they always
  // were: the counts size the matrix, they do not forbid.
  NUV_PETSC(MatSetOption(A, MAT_NEW_NONZERO_ALLOCATION_ERR, PETSC_FALSE));
  // Rows and columns share one mapping because the system is square over the same entities.
  NUV_PETSC(MatSetLocalToGlobalMapping(A, numerotation->correspondance, numerotation->correspondance));
  // Values for other processes' rows are added at their owners in an order
  // that does not depend on the order of arrival: a run gives the same bits
  // every time on the same processes.
  NUV_PETSC(installeAssemblageDeterministe(A));
  return 0;
}

PetscErrorCode SLNuvPetscPar::creeVecteurs()
{
  ContextePetsc& c = *objetsPetsc;
  NUV_PETSC(VecCreateMPI(PETSC_COMM_WORLD, c.tailleLocale, PETSC_DETERMINE, &c.x));
  // The mapping is a block mapping: the vectors carry its block size.
  NUV_PETSC(VecSetBlockSize(c.x, c.tailleBloc));
  NUV_PETSC(VecSetLocalToGlobalMapping(c.x, numerotation->correspondance));
  // The assemblers pass row -1 for values to be dropped.
  NUV_PETSC(VecSetOption(c.x, VEC_IGNORE_NEGATIVE_INDICES, PETSC_TRUE));
  // b takes the layout, block size and mapping of x, so this has to come after they are set.
  NUV_PETSC(VecDuplicate(c.x, &c.b));
  NUV_PETSC(VecSetOption(c.b, VEC_IGNORE_NEGATIVE_INDICES, PETSC_TRUE));
  NUV_PETSC(installeAssemblageDeterministe(c.x));
  NUV_PETSC(installeAssemblageDeterministe(c.b));
  return 0;
}

PetscErrorCode SLNuvPetscPar::installePrecondUser()
{
  ContextePetsc& c = *objetsPetsc;
  PC pc;
  // The PC belongs to the KSP and must not be destroyed here.
  NUV_PETSC(KSPGetPC(c.ksp, &pc));
  PetscBool utilisateur = PETSC_FALSE;
  NUV_PETSC(PetscOptionsHasName(nullptr, nullptr, "-user_defined_pc", &utilisateur));
  if (utilisateur) {
    if (estProcesseurRacine()) std::printf("%d Avec Vip !!!!!!!!!!!!!!!!!!!!!!\n", rang());
    NUV_PETSC(PCSetType(pc, PCSHELL));
    // The shell PC keeps a plain pointer to this object, so it must outlive the KSP.
    precondUser = std::make_unique<ContextePrecondUser>();
    NUV_PETSC(PCShellSetContext(pc, precondUser.get()));
    NUV_PETSC(PCShellSetApply(pc, appliquePrecondUser));
    NUV_PETSC(PCShellSetName(pc, "PrecondUser"));
  }
  // Comes last so that run-time options win, including a -pc_type that would replace the shell
  // chosen above.
  NUV_PETSC(KSPSetFromOptions(c.ksp));
  return 0;
}

// Allocates after a set-up, and may be repeated: unlike alloueInitial, it does not release the row
// counts. A nonzero drapeau merely brings a warning.
int SLNuvPetscPar::allocate_systeme(int drapeau)
{
  if (!objetsPetsc || !numerotation)
    ErreurFatale("Erreur : SLNuvPetscPar::allocate_systeme : le systeme n'a pas ete mis en place\n");
  if (drapeau != 0)
    Avertissement("allocate_systeme pour PetsC alloue matrice et second membre, peu importe le parametre iCasse");
  ContextePetsc& c = *objetsPetsc;
  // A second allocation starts from new objects with the same counts.
  NUV_PETSC(c.detruitObjets());
  // The block format is used when assemblageBloc is 1 and blocks hold more than one value.
  NUV_PETSC(creeMatrice(assemblageBloc == 1));
  NUV_PETSC(creeVecteurs());
  NUV_PETSC(creeSolveur());
  return 0;
}

PetscErrorCode SLNuvPetscPar::creeSolveur()
{
  ContextePetsc& c = *objetsPetsc;
  NUV_PETSC(KSPCreate(PETSC_COMM_WORLD, &c.ksp));
  // Code 2 selects the absolute test, other codes the progressive one. The test receives the
  // address of the member periodeAffichage, so later changes to it are seen, and the KSP must not
  // outlive this system.
  NUV_PETSC(KSPSetConvergenceTest(c.ksp, c.testConvergence == 2 ? testConvergenceAbsolu : testConvergenceProgressif,
                                  &periodeAffichage, nullptr));
  NUV_PETSC(installePrecondUser());
  return 0;
}

// Replaces the solver while keeping the matrix, the vectors and their values, so no new assembly
// is needed for them.
int SLNuvPetscPar::renouvelleSolveur()
{
  if (!objetsPetsc || !objetsPetsc->A)
    ErreurFatale("Erreur : SLNuvPetscPar::renouvelleSolveur : le systeme n'est pas alloue\n");
  ContextePetsc& c = *objetsPetsc;
  if (c.ksp) NUV_PETSC(KSPDestroy(&c.ksp));
  if (c.Apoints) NUV_PETSC(MatDestroy(&c.Apoints));
  // Released after the KSP, whose shell PC may point to it.
  precondUser.reset();
  NUV_PETSC(creeSolveur());
  return 0;
}

// First allocation, block format whenever bs > 1. The row counts are released as soon as the
// matrix exists, since PETSc has taken what it needs from them.
int SLNuvPetscPar::alloueInitial()
{
  ContextePetsc& c = *objetsPetsc;
  NUV_PETSC(creeMatrice(true));
  c.libereCompteursParLigne();
  numerotation->nnzHorsDiagonal.reset();
  NUV_PETSC(creeVecteurs());
  NUV_PETSC(KSPCreate(PETSC_COMM_WORLD, &c.ksp));
  // These settings come after the context has been created, and before the run-time options are
  // read.
  setMethode(9);
  setResiduPreconditionne(0);
  setPreconditionneur(-1);
  NUV_PETSC(installePrecondUser());
  return 0;
}

// --- Solve and transfers -----------------------------------------------------------

void SLNuvPetscPar::refuseTransfertElements(const char* operation) const
{
  arretUniforme(objetsPetsc && objetsPetsc->entite == 1,
                std::string("Erreur : SLNuvPetscPar::") + operation +
                    " : un systeme sur les elements n'echange pas ses valeurs dans la numerotation du maitre "
                    "(numerotation locale seulement)\n");
}

// Outside mode 0, x is already the local part and goes straight to the base solve. In mode 0, x is
// a whole-mesh array on rank 0, read as the initial guess and overwritten with the solution;
// elsewhere it is not touched.
int SLNuvPetscPar::Resoudre(double* x)
{
  if (!numerotation || numerotation->mode != 0) return SLNuvPetscDefault::Resoudre(x);
  refuseTransfertElements("Resoudre");
  // The extra value keeps the buffer non-empty on a process that owns nothing.
  std::vector<double> local(static_cast<std::size_t>(objetsPetsc->tailleLocale) + 1);
  distribueDepuisMaitre(x, local.data());
  // Rank 0's settings replace those of the other processes before the solve: different methods or
  // limits from one process to another would break the collective PETSc calls.
  diffuseCodesSolveur();
  diffuseTolerances();
  const int code = SLNuvPetscDefault::Resoudre(local.data());
  // Gathered whatever the solve gave: every process takes part.
  rassembleSurMaitre(x, local.data());
  return code;
}

// Copies the right-hand side into valeurs, at most nombre values, or all of them when nombre is 0.
// In mode 0 only rank 0 receives values, but all processes must call.
int SLNuvPetscPar::get_second_membre(double* valeurs, int nombre)
{
  if (!objetsPetsc || !numerotation || !objetsPetsc->b)
    ErreurFatale("Erreur : SLNuvPetscPar::get_second_membre : le systeme n'est pas alloue\n");
  if (nombre < 0) ErreurFatale("Erreur : SLNuvPetscPar::get_second_membre : capacite %d negative\n", nombre);
  const bool maitre = numerotation->mode == 0;
  if (maitre) refuseTransfertElements("get_second_membre");
  ContextePetsc& c = *objetsPetsc;
  const std::size_t m = static_cast<std::size_t>(c.tailleLocale);
  std::vector<double> local;
  const PetscScalar* b;
  NUV_PETSC(VecGetArrayRead(c.b, &b));
  if (!maitre) {
    const std::size_t k = nombre > 0 ? std::min(m, static_cast<std::size_t>(nombre)) : m;
    std::copy(b, b + k, valeurs);
  } else {
    // Copied out so that PETSc's array is given back before the gather.
    local.assign(b, b + m);
    local.push_back(0.0);
  }
  NUV_PETSC(VecRestoreArrayRead(c.b, &b));
  if (!maitre) return 0;

  // Node i lands at (i - 1) * bs of the caller's array.
  std::vector<double> tout;
  const std::size_t bs = static_cast<std::size_t>(c.tailleBloc);
  std::size_t total = 0;
  if (rang() == 0) {
    for (int q = 0, P = nbProcessus(); q < P; ++q) total += static_cast<std::size_t>(numerotation->nbParProcessus[q]);
    // One extra block at the front, because rassembleSurMaitre writes node i at i * bs, starting
    // from i = 1.
    tout.assign((total + 1) * bs, 0.0);
  }
  rassembleSurMaitre(tout.data(), local.data());
  if (rang() == 0) {
    // With 4 nodes, bs = 2 and nombre = 5, k = min(8, 5) = 5, and values 2 to 6 of tout are
    // copied.
    const std::size_t k = nombre > 0 ? std::min(total * bs, static_cast<std::size_t>(nombre)) : total * bs;
    std::copy(tout.begin() + static_cast<std::ptrdiff_t>(bs), tout.begin() + static_cast<std::ptrdiff_t>(bs + k), valeurs);
  }
  return 0;
}

namespace {

// Counts and offsets, in values, of every process's part in PETSc order.
struct Repartition {
  // deplacements has one entry more than there are processes; the last equals total.
  std::vector<int> comptes, deplacements;
  int total = 0;
};

// Parts of 3 and 2 entities with bs = 2 give counts {6, 4}, offsets {0, 6, 10} and total 10.
Repartition repartition(const int* nbParProcessus, int bs)
{
  Repartition r;
  const int P = nbProcessus();
  r.comptes.resize(static_cast<std::size_t>(P));
  r.deplacements.resize(static_cast<std::size_t>(P) + 1, 0);
  long long cumul = 0;
  for (int q = 0; q < P; ++q) {
    const long long compte = static_cast<long long>(nbParProcessus[q]) * bs;
    // MPI takes counts and offsets as int, so the running sum is kept in long long and checked
    // before it is narrowed.
    if (compte < 0 || cumul + compte > INT_MAX)
      ErreurFatale("Erreur : SLNuvPetscPar : le systeme depasse la taille d'un message (%lld valeurs)\n", cumul + compte);
    r.comptes[q] = static_cast<int>(compte);
    r.deplacements[q] = static_cast<int>(cumul);
    cumul += compte;
  }
  r.deplacements[P] = static_cast<int>(cumul);
  r.total = static_cast<int>(cumul);
  return r;
}

} // namespace

// Gathers the local parts in PETSc order on rank 0, then reorders them into the master's
// numbering. Collective: the other processes return once their part is sent, and their maitre is
// not used.
int SLNuvPetscPar::rassembleSurMaitre(double* maitre, const double* local)
{
  ContextePetsc& c = *objetsPetsc;
  const int bs = c.tailleBloc;
  // The own count was gathered with the others by the same set-up.
  if (numerotation->nbParProcessus[rang()] != c.nbBlocs)
    ErreurFatale("Erreur : SLNuvPetscPar : %d entites propres pour %d annoncees\n", c.nbBlocs,
                 numerotation->nbParProcessus[rang()]);
  const bool racine = rang() == 0;
  Repartition r;
  std::vector<double> tampon;
  if (racine) {
    r = repartition(numerotation->nbParProcessus.get(), bs);
    tampon.resize(static_cast<std::size_t>(r.total) + 1);
  }
  MPI_Gatherv(local, c.tailleLocale, MPI_DOUBLE, tampon.data(), r.comptes.data(), r.deplacements.data(), MPI_DOUBLE, 0,
              communicateur());
  if (!racine) return 0;
  const int N = r.total / bs;
  // indices[i] starts as i and becomes the PETSc position of entity i. Entities are numbered from
  // 1, so entry 0 is never read back and the first block of maitre stays as it was.
  std::vector<PetscInt> indices(static_cast<std::size_t>(N) + 1);
  for (int i = 0; i <= N; ++i) indices[i] = i;
  (void)AOApplicationToPetsc(c.ordre, N + 1, indices.data());
  // With bs = 3, if entity 2 has PETSc position 0, tampon[0..2] goes to maitre[6..8].
  for (int i = 1; i <= N; ++i)
    for (int k = 0; k < bs; ++k)
      maitre[static_cast<std::size_t>(i) * bs + k] = tampon[static_cast<std::size_t>(indices[i]) * bs + k];
  return 0;
}

// Inverse of rassembleSurMaitre: rank 0 puts the values in PETSc order first, then scatters
// consecutive slices. Both must use the same ordering and offsets, or a solution would come back
// permuted.
int SLNuvPetscPar::distribueDepuisMaitre(const double* maitre, double* local)
{
  ContextePetsc& c = *objetsPetsc;
  const int bs = c.tailleBloc;
  if (numerotation->nbParProcessus[rang()] != c.nbBlocs)
    ErreurFatale("Erreur : SLNuvPetscPar : %d entites propres pour %d annoncees\n", c.nbBlocs,
                 numerotation->nbParProcessus[rang()]);
  const bool racine = rang() == 0;
  Repartition r;
  std::vector<double> tampon;
  if (racine) {
    r = repartition(numerotation->nbParProcessus.get(), bs);
    tampon.resize(static_cast<std::size_t>(r.total) + 1);
    const int N = r.total / bs;
    std::vector<PetscInt> indices(static_cast<std::size_t>(N) + 1);
    for (int i = 0; i <= N; ++i) indices[i] = i;
    (void)AOApplicationToPetsc(c.ordre, N + 1, indices.data());
    for (int i = 1; i <= N; ++i)
      for (int k = 0; k < bs; ++k)
        tampon[static_cast<std::size_t>(indices[i]) * bs + k] = maitre[static_cast<std::size_t>(i) * bs + k];
  }
  MPI_Scatterv(tampon.data(), r.comptes.data(), r.deplacements.data(), MPI_DOUBLE, local, c.tailleLocale, MPI_DOUBLE, 0,
               communicateur());
  return 0;
}

// Collective; values set on other processes are overwritten by those of rank 0.
int SLNuvPetscPar::diffuseCodesSolveur()
{
  ContextePetsc& c = *objetsPetsc;
  int codes[4] = {c.methode, c.preconditionneur, c.testConvergence, c.residuPreconditionne};
  MPI_Bcast(codes, 4, MPI_INT, 0, communicateur());
  c.methode = codes[0];
  c.preconditionneur = codes[1];
  c.testConvergence = codes[2];
  c.residuPreconditionne = codes[3];
  return 0;
}

// Same rule for the iteration limit and the three tolerances, which live in the system itself and
// not in the PETSc context.
int SLNuvPetscPar::diffuseTolerances()
{
  MPI_Bcast(&nbIterMax, 1, MPI_INT, 0, communicateur());
  double tolerances[3] = {toleranceRelative, toleranceAbsolue, facteurDivergence};
  MPI_Bcast(tolerances, 3, MPI_DOUBLE, 0, communicateur());
  toleranceRelative = tolerances[0];
  toleranceAbsolue = tolerances[1];
  facteurDivergence = tolerances[2];
  return 0;
}

// The static prototype is built on the first call; later calls do nothing.
void enregistreSLNuvPetscPar() { static SLNuvPetscPar prototype(exemplaire); }

} // namespace NuvSystemeLineaire
