#include "resolution/SLNuvPetscDefault.h"

#include "resolution/AssembleurLocalPetsc.h"
#include "resolution/ContextePetsc.h"
#include "resolution/PreconditionneurComposantes.h"
#include "resolution/SLNuvPetscPreCondUser.h"
#include "resolution/TestsConvergence.h"
#include "resolution/VerificationPetsc.h"
#include "resolution/VueFichierPetsc.h"
#include "resolution/VuePointsBloc.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Processus.h"

#include <petscao.h>
#include <petscksp.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

namespace NuvSystemeLineaire {

namespace {

bool enAnglais() { return std::strcmp(langueMessages, "ENGLISH") == 0; }

bool rapporte() { return modeVerbeux && estProcesseurRacine(); }

int pasImplemente()
{
  std::printf("Pas Implemente\n");
  std::fflush(stdout);
  return -1;
}

// Processes of the run (of PETSc's world before the parallel context exists).
int nombreProcessus()
{
  MPI_Comm communicateur = communicateurProcessus();
  if (communicateur == MPI_COMM_NULL) communicateur = PETSC_COMM_WORLD;
  int taille = 1;
  MPI_Comm_size(communicateur, &taille);
  return taille;
}

// Krylov types by method code; null: the KSP keeps its type.
const char* typeMethode(int code)
{
  static const char* const types[] = {KSPRICHARDSON, KSPCHEBYSHEV, KSPCG,      KSPBICG,  KSPGMRES, KSPBCGS,
                                      KSPCGS,        KSPTFQMR,     KSPTCQMR,   KSPCR,    KSPLSQR,  KSPPREONLY,
                                      KSPBCGSL,      KSPMINRES,    KSPFGMRES,  KSPLGMRES, KSPSYMMLQ};
  return code >= 0 && code <= 16 ? types[code] : nullptr;
}

// Preconditioner codes 0 to 15: the type, and whether on several processes
// it becomes the sub-preconditioner of block Jacobi.
struct FormePrecond {
  const char* type;
  bool parBlocsSurPlusieurs;
};

const FormePrecond formesPrecond[16] = {
  {PCJACOBI, false},    {PCBJACOBI, false}, {PCSOR, true},  {PCEISENSTAT, true},
  {PCICC, true},        {PCILU, true},      {PCASM, false}, {PCKSP, false},
  {PCCOMPOSITE, false}, {PCLU, true},       {PCCHOLESKY, true}, {PCNONE, false},
  {PCSHELL, false},     {"prometheus", false}, {PCHYPRE, false}, {"spai", true},
};

// Codes reserved for packages this PETSc build does not have.
bool precondAbsent(int code) { return code == 13 || code == 15; }

// The "PCILUFill" fill, when set: its value over "PCILUFillRatio" (1 when
// absent), in double precision.
bool remplissage(const DictionnaireOptions& options, double& fill)
{
  const int i = options.cherche("PCILUFill");
  if (i < 0) return false;
  const int j = options.cherche("PCILUFillRatio");
  const int ratio = j < 0 ? 1 : options.valeur(j);
  fill = static_cast<double>(options.valeur(i)) / static_cast<double>(ratio);
  return true;
}

void ligneRapport(const char* libelle, const std::string& valeur)
{
  std::printf("%-36s : %s\n", libelle, valeur.c_str());
}

} // namespace

SLNuvPetscDefault::~SLNuvPetscDefault()
{
  precondUser.reset();
  objetsPetsc.reset();
}

int SLNuvPetscDefault::initialiseEtAlloue(int, Maillage*, MaillageT*, MaillageT*, int, int) { return pasImplemente(); }
int SLNuvPetscDefault::initialiseReserveA(int, MaillageT*, int) { return pasImplemente(); }
int SLNuvPetscDefault::initialiseEtAlloueSurMaillage(int, Maillage*, int) { return pasImplemente(); }
int SLNuvPetscDefault::initialiseMaitre(int, Maillage*, MaillageT*, MaillageT*, int, int, int*, int*)
{
  return pasImplemente();
}
int SLNuvPetscDefault::initialiseDepuisFlux(int, MaillageT*, int, std::istream&) { return pasImplemente(); }
int SLNuvPetscDefault::init_systeme(int, MaillageT*, int, int, Maillage*, int*, int*) { return pasImplemente(); }
int SLNuvPetscDefault::initialiseSurMaillage(int, Maillage*, int, int*, int*) { return pasImplemente(); }

int SLNuvPetscDefault::operationReservee(int, int, int)
{
  std::printf("Pas Implemente\n");
  std::fflush(stdout);
  return -1;
}

int SLNuvPetscDefault::setMethode(int code) { objetsPetsc->methode = code; return 0; }
int SLNuvPetscDefault::setPreconditionneur(int code) { objetsPetsc->preconditionneur = code; return 0; }
int SLNuvPetscDefault::setTestConvergence(int choix) { objetsPetsc->testConvergence = choix; return 0; }
int SLNuvPetscDefault::setResiduPreconditionne(int drapeau) { objetsPetsc->residuPreconditionne = drapeau; return 0; }
void SLNuvPetscDefault::setOption(int valeur, Chaine nom) { objetsPetsc->options.ajoute(nom, valeur); }
int SLNuvPetscDefault::activeMoniteur() { objetsPetsc->moniteur = true; return 0; }

// The convergence tests stop on PETSc's rtol as well as on their absolute
// threshold when a relative tolerance was asked for (setToleranceRelative or
// -ksp_rtol, which the configuration has applied); otherwise rtol is 0 and
// the absolute threshold decides alone, as the system's callers expect.
PetscErrorCode SLNuvPetscDefault::choisitToleranceRelative()
{
  KSP ksp = objetsPetsc->ksp;
  const char* prefixe = nullptr;
  NUV_PETSC(KSPGetOptionsPrefix(ksp, &prefixe));
  PetscBool option = PETSC_FALSE;
  NUV_PETSC(PetscOptionsHasName(nullptr, prefixe, "-ksp_rtol", &option));
  if (option) return 0;
  PetscReal rtol, atol, dtol;
  PetscInt maxits;
  NUV_PETSC(KSPGetTolerances(ksp, &rtol, &atol, &dtol, &maxits));
  NUV_PETSC(KSPSetTolerances(ksp, toleranceRelativeDemandee ? toleranceRelative : 0.0, atol, dtol, maxits));
  return 0;
}

namespace {

// Whether a fresh Krylov method of this type, on no side chosen, measures the
// norm: then a refusal of it comes from the side in force, not the method.
bool normeAdmiseSansCote(KSPType type, KSPNormType norme)
{
  // Asked quietly: a refusal here is an answer, not an error to report.
  if (PetscPushErrorHandler(PetscReturnErrorHandler, nullptr) != 0) return false;
  KSP essai = nullptr;
  PetscErrorCode e = KSPCreate(PETSC_COMM_SELF, &essai);
  if (e == 0) e = KSPSetType(essai, type);
  if (e == 0) e = KSPSetNormType(essai, norme);
  KSPNormType retenue;
  if (e == 0) e = KSPGetNormType(essai, &retenue);
  if (essai) KSPDestroy(&essai);
  PetscPopErrorHandler();
  return e == 0;
}

} // namespace

// A method that cannot measure the requested norm runs with one it supports.
// PETSc checks the pair when asked for the norm type: asked quietly first.
// When -ksp_norm_type is given, the options choose the norm at the end of the
// configuration: the change in between is said nothing about.
// PETSc fixes the preconditioning side at the first set-up that meets a norm
// request: the true norm of a residual measurement (GetResidu) puts GMRES on
// the right, and the solves that follow keep that side and its true norm, so
// that a non-linear loop compares residuals of one norm. That fallback is the
// system's own, not a method's limit nor the user's side (-ksp_pc_side): it is
// not said.
PetscErrorCode SLNuvPetscDefault::ajusteNorme()
{
  KSP ksp = objetsPetsc->ksp;
  KSPNormType retenue;
  NUV_PETSC(PetscPushErrorHandler(PetscReturnErrorHandler, nullptr));
  const PetscErrorCode essai = KSPGetNormType(ksp, &retenue);
  NUV_PETSC(PetscPopErrorHandler());
  KSPType type;
  NUV_PETSC(KSPGetType(ksp, &type));
  // This PETSc's conjugate residual updates its unpreconditioned residual
  // with the wrong sign: the norm it tests tends to twice |b| while the
  // iterates converge, so the solve never stops on it. Taken as unsupported.
  PetscBool cr = PETSC_FALSE;
  NUV_PETSC(PetscStrcmp(type, KSPCR, &cr));
  if (essai == 0 && !(cr && retenue == KSP_NORM_UNPRECONDITIONED)) return 0;
  NUV_PETSC(KSPSetNormType(ksp, KSP_NORM_DEFAULT));
  NUV_PETSC(KSPGetNormType(ksp, &retenue));
  const char* prefixe = nullptr;
  NUV_PETSC(KSPGetOptionsPrefix(ksp, &prefixe));
  PetscBool option = PETSC_FALSE;
  NUV_PETSC(PetscOptionsHasName(nullptr, prefixe, "-ksp_norm_type", &option));
  if (option || mesureResidu || replieAnnonce) return 0;
  PetscBool cote = PETSC_FALSE;
  NUV_PETSC(PetscOptionsHasName(nullptr, prefixe, "-ksp_pc_side", &cote));
  const KSPNormType demandee = objetsPetsc->residuPreconditionne ? KSP_NORM_PRECONDITIONED : KSP_NORM_UNPRECONDITIONED;
  if (!cote && !cr && normeAdmiseSansCote(type, demandee)) return 0;
  replieAnnonce = true;
  if (estProcesseurRacine())
    std::printf("Attention : la methode %s ne mesure pas la norme demandee : elle utilise la norme %s\n", type,
                KSPNormTypes[retenue]);
  return 0;
}

namespace {

// The option `nom` under the solver's prefix, or "" when it is not set.
std::string option(const char* prefixe, const char* nom)
{
  char valeur[256] = "";
  PetscBool present = PETSC_FALSE;
  if (PetscOptionsGetString(nullptr, prefixe, nom, valeur, sizeof valeur, &present) || !present) return "";
  return valeur;
}

// The components of a field list "0,1,2" as a bit mask, or -1; the split
// numbers a field's components in the order listed, so only increasing
// lists match the numbering of the pieces cut from the blocks.
long long masqueChamps(const std::string& liste, PetscInt bs)
{
  long long masque = 0;
  std::size_t debut = 0;
  while (debut <= liste.size()) {
    const std::size_t fin = std::min(liste.find(',', debut), liste.size());
    const std::string mot = liste.substr(debut, fin - debut);
    if (mot.empty() || mot.size() > 2 || !std::all_of(mot.begin(), mot.end(), ::isdigit)) return -1;
    const int k = std::stoi(mot);
    if (k >= bs || masque >> k != 0) return -1;
    masque |= 1LL << k;
    debut = fin + 1;
  }
  return masque;
}

// Whether the options ask for a Schur split of fields "0" and "1" whose
// Schur preconditioner is the "selfp" approximation seen through point
// Jacobi: Jacobi reads only the approximation's diagonal, which then is all
// that needs forming. The masks of the two fields when so.
bool schurParDiagonale(KSP ksp, PetscInt bs, long long* v, long long* q)
{
  const char* prefixe = nullptr;
  if (KSPGetOptionsPrefix(ksp, &prefixe) || bs > 62) return false;
  const std::string taille = option(prefixe, "-pc_fieldsplit_block_size");
  if (option(prefixe, "-pc_fieldsplit_type") != "schur" ||
      option(prefixe, "-pc_fieldsplit_schur_precondition") != "selfp" ||
      option(prefixe, "-fieldsplit_1_pc_type") != "jacobi" || (!taille.empty() && taille != std::to_string(bs)))
    return false;
  const std::string jacobi = option(prefixe, "-fieldsplit_1_pc_jacobi_type");
  const std::string inverse = option(prefixe, "-fieldsplit_1_mat_schur_complement_ainv_type");
  PetscBool absolu = PETSC_FALSE, inverseSansPrefixe = PETSC_FALSE;
  PetscOptionsHasName(nullptr, prefixe, "-fieldsplit_1_pc_jacobi_abs", &absolu);
  PetscOptionsHasName(nullptr, prefixe, "-mat_schur_complement_ainv_type", &inverseSansPrefixe);
  if ((!jacobi.empty() && jacobi != "diagonal") || (!inverse.empty() && inverse != "diag") || absolu ||
      inverseSansPrefixe)
    return false;
  *v = masqueChamps(option(prefixe, "-pc_fieldsplit_0_fields"), bs);
  *q = masqueChamps(option(prefixe, "-pc_fieldsplit_1_fields"), bs);
  return *v > 0 && *q > 0 && (*v & *q) == 0 && (*v | *q) == (1LL << bs) - 1;
}

// Whether the Schur split, its Schur preconditioner reading no entry, never
// multiplies the pieces of the second field's rows either: the factorisation
// leaves out the lower block (upper or diagonal) and the Schur complement is
// only preconditioned, never multiplied: its solver is preonly, which must be
// asked (the split's default Schur solver is a Krylov method).
bool lignesSchurJamaisMultipliees(KSP ksp)
{
  const char* prefixe = nullptr;
  if (KSPGetOptionsPrefix(ksp, &prefixe)) return false;
  const std::string factorisation = option(prefixe, "-pc_fieldsplit_schur_fact_type");
  const std::string methodeSchur = option(prefixe, "-fieldsplit_1_ksp_type");
  return (factorisation == "upper" || factorisation == "diag") && methodeSchur == "preonly";
}

} // namespace

// The field split takes its fields by point rows, which a block matrix
// cannot give: the KSP then works on a point view of the block matrix, which
// cuts the split's pieces straight from the blocks. The view is kept while
// the block matrix is, so that a later set-up refills the pieces in place.
PetscErrorCode SLNuvPetscDefault::choisitOperateur()
{
  ContextePetsc& c = *objetsPetsc;
  PC pc;
  NUV_PETSC(KSPGetPC(c.ksp, &pc));
  PetscBool champs = PETSC_FALSE, blocs = PETSC_FALSE;
  NUV_PETSC(PetscObjectTypeCompare(reinterpret_cast<PetscObject>(pc), PCFIELDSPLIT, &champs));
  NUV_PETSC(PetscObjectTypeCompareAny(reinterpret_cast<PetscObject>(c.A), &blocs, MATSEQBAIJ, MATMPIBAIJ, ""));
  if (!champs || !blocs) {
    if (c.Apoints) NUV_PETSC(MatDestroy(&c.Apoints));
    return 0;
  }
  if (c.Apoints && vue_points::blocsDe(c.Apoints) == c.A) {
    NUV_PETSC(vue_points::signaleNouvellesValeurs(c.Apoints));
  } else {
    if (c.Apoints) NUV_PETSC(MatDestroy(&c.Apoints));
    NUV_PETSC(vue_points::cree(c.A, &c.Apoints));
  }
  NUV_PETSC(KSPSetOperators(c.ksp, c.Apoints, c.Apoints));

  // The Schur preconditioner's diagonal alone, when that is all it reads:
  // forming the whole approximation costs a sparse product and a matrix of
  // the pressure's two-ring pattern. When the factorisation never multiplies
  // the pieces of the pressure rows either, they stay products through the
  // blocks instead of cut copies.
  PetscInt bs;
  long long v, q;
  NUV_PETSC(MatGetBlockSize(c.A, &bs));
  const bool parDiagonale = schurParDiagonale(c.ksp, bs, &v, &q);
  NUV_PETSC(vue_points::piecesParProduit(c.Apoints, parDiagonale && lignesSchurJamaisMultipliees(c.ksp) ? q : 0));
  if (parDiagonale) {
    Mat diagonale;
    NUV_PETSC(vue_points::diagonaleSchur(c.Apoints, v, q, &diagonale));
    NUV_PETSC(PCFieldSplitSetSchurPre(pc, PC_FIELDSPLIT_SCHUR_PRE_USER, diagonale));
    NUV_PETSC(MatDestroy(&diagonale));
  }
  return 0;
}

// Solves and residuals need the objects of an allocated system.
PetscErrorCode SLNuvPetscDefault::verifieObjets()
{
  if (objetsPetsc && objetsPetsc->A && objetsPetsc->b && objetsPetsc->x && objetsPetsc->ksp) return 0;
  std::printf("Erreur : le systeme lineaire n'a pas ses objets PETSc (systeme non alloue ou libere)\n");
  std::fflush(stdout);
  return PetscError(PETSC_COMM_SELF, __LINE__, "User provided function", __FILE_NAME__, PETSC_ERR_ORDER,
                    PETSC_ERROR_INITIAL, " ");
}

int SLNuvPetscDefault::configureSolveur()
{
  ContextePetsc& c = *objetsPetsc;
  KSP ksp = c.ksp;
  // The system's own preconditioner types, which options may name at any
  // level (-fieldsplit_0_pc_type composantes).
  NUV_PETSC(preconditionneur_composantes::enregistre());

  // 1. Method. The restart length is set once the type is in place, so that it
  // applies from this solve on.
  if (const char* type = typeMethode(c.methode)) {
    NUV_PETSC(KSPSetType(ksp, type));
    if (c.methode == 4 || c.methode == 14 || c.methode == 15) NUV_PETSC(KSPGMRESSetRestart(ksp, redemarrage));
  }
  NUV_PETSC(ajusteNorme());

  // 2.
  PC pc;
  NUV_PETSC(KSPGetPC(ksp, &pc));

  KSP sousKsp = nullptr;
  PC subPc = nullptr;
  int niveau = -1;
  const int code = c.preconditionneur;
  const bool plusieurs = nombreProcessus() > 1;

  // Block Jacobi and its first local block's preconditioner.
  auto blocsJacobi = [&]() -> PetscErrorCode {
    PetscInt nLocal, premier;
    KSP* subKsp;
    NUV_PETSC(PCSetType(pc, PCBJACOBI));
    // A KSP set up before keeps its stage: the new preconditioner is set up
    // explicitly so that its blocks exist.
    NUV_PETSC(KSPSetUp(ksp));
    NUV_PETSC(PCSetUp(pc));
    NUV_PETSC(PCBJacobiGetSubKSP(pc, &nLocal, &premier, &subKsp));
    sousKsp = subKsp[0];
    NUV_PETSC(KSPGetPC(sousKsp, &subPc));
    return 0;
  };

  // 3. Codes 0 to 15.
  if (code >= 0 && code <= 15) {
    const FormePrecond& forme = formesPrecond[code];
    if (precondAbsent(code)) {
      if (estProcesseurRacine())
        std::printf("Attention : le preconditionneur de code %d n'existe pas dans cette installation de PETSc : "
                    "le preconditionneur reste inchange\n",
                    code);
    } else if (plusieurs && forme.parBlocsSurPlusieurs) {
      NUV_PETSC(blocsJacobi());
      NUV_PETSC(PCSetType(subPc, forme.type));
      if (code == 4 || code == 5) {
        const int i = c.options.cherche("PCFactorSetLevels");
        if (i >= 0) NUV_PETSC(PCFactorSetLevels(subPc, c.options.valeur(i)));
        double fill;
        if (remplissage(c.options, fill)) NUV_PETSC(PCFactorSetFill(subPc, fill));
      }
    } else {
      NUV_PETSC(PCSetType(pc, forme.type));
      if (code == 5) NUV_PETSC(PCFactorSetLevels(pc, 1));
    }
  }

  // 4. Code ranges.
  const int L = code % 10;
  if ((code >= 20 && code <= 29) || (code >= 40 && code <= 49)) {
    NUV_PETSC(blocsJacobi());
    NUV_PETSC(PCSetType(subPc, code < 30 ? PCILU : PCICC));
    NUV_PETSC(PCFactorSetLevels(subPc, L));
    double fill;
    if (remplissage(c.options, fill)) NUV_PETSC(PCFactorSetFill(subPc, fill));
    niveau = L;
  } else if (code >= 30 && code <= 39) {
    NUV_PETSC(PCSetType(pc, PCASM));
    NUV_PETSC(PCASMSetType(pc, PC_ASM_BASIC));
    const int recouvrement = c.options.cherche("ASM_OVERLAP");
    if (recouvrement >= 0) {
      NUV_PETSC(PCASMSetOverlap(pc, c.options.valeur(recouvrement)));
      std::printf(" ASM overlap extend to %d \n", c.options.valeur(recouvrement));
    }
    NUV_PETSC(KSPSetUp(ksp));
    NUV_PETSC(PCSetUp(pc));
    PetscInt nLocal, premier;
    KSP* subKsp;
    NUV_PETSC(PCASMGetSubKSP(pc, &nLocal, &premier, &subKsp));
    sousKsp = subKsp[0];
    NUV_PETSC(KSPGetPC(sousKsp, &subPc));
    if (code <= 34) {
      const int i = c.options.cherche("ILU_FILLIN");
      niveau = i >= 0 ? c.options.valeur(i) : L;
      NUV_PETSC(PCSetType(subPc, PCILU));
      NUV_PETSC(PCFactorSetLevels(subPc, niveau));
    } else if (code <= 38) {
      static const char* const types[] = {PCSOR, PCEISENSTAT, PCICC, PCLU};
      NUV_PETSC(PCSetType(subPc, types[code - 35]));
    }
  }

  // 5. The codes are the system's defaults: PETSc options (command line,
  // PETSC_OPTIONS) win over them, as in any PETSc program. A preconditioner
  // type changed by the options takes the codes' sub-solver with it.
  PCType typeCodes = nullptr;
  NUV_PETSC(PCGetType(pc, &typeCodes));
  const std::string typeAvant = typeCodes ? typeCodes : "";
  NUV_PETSC(KSPSetFromOptions(ksp));
  PCType typeFinal = nullptr;
  NUV_PETSC(PCGetType(pc, &typeFinal));
  if (typeAvant != (typeFinal ? typeFinal : "")) {
    sousKsp = nullptr;
    subPc = nullptr;
    niveau = -1;
  }
  if (sousKsp) NUV_PETSC(KSPSetFromOptions(sousKsp));
  NUV_PETSC(ajusteNorme());
  NUV_PETSC(choisitOperateur());

  // 6. Report.
  if (rapporte()) {
    const bool anglais = enAnglais();
    KSPType methode;
    PCType precond;
    NUV_PETSC(KSPGetType(ksp, &methode));
    NUV_PETSC(PCGetType(pc, &precond));
    std::string nomMethode = methode ? methode : "";
    if (nomMethode == "CR" || nomMethode == "cr")
      nomMethode = anglais ? "Preconditionned Conjugate Residual" : "Residu Conjugue Preconditionne";
    std::string ligne = std::string(precond ? precond : "") + (anglais ? " with " : " avec ");
    if (subPc) {
      PCType sousType;
      NUV_PETSC(PCGetType(subPc, &sousType));
      for (const char* p = sousType ? sousType : ""; *p; ++p) ligne += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
      if (niveau >= 0) ligne += (anglais ? ", Blocks of " : ", Blocs de ") + std::to_string(niveau);
    }
    ligneRapport(anglais ? "*     Resolution method " : "*     Methode de resolution ", nomMethode);
    ligneRapport(anglais ? "*     Preconditionner " : "*     Preconditionneur ", ligne);
    std::fflush(stdout);
  }
  return 0;
}

double SLNuvPetscDefault::getNormeSecondMembre()
{
  PetscReal norme;
  NUV_PETSC_NORME(VecNorm(objetsPetsc->b, NORM_2, &norme));
  return norme;
}

int SLNuvPetscDefault::multiplie(int secondMembreSeul, double* facteur)
{
  NUV_PETSC(VecScale(objetsPetsc->b, *facteur));
  if (!secondMembreSeul) NUV_PETSC(avantAssemblageMatrice());
  if (!secondMembreSeul) NUV_PETSC(MatScale(objetsPetsc->A, *facteur));
  return 0;
}

int SLNuvPetscDefault::annule(int secondMembreSeul)
{
  NUV_PETSC(VecSet(objetsPetsc->b, 0.0));
  NUV_PETSC(VecSet(objetsPetsc->x, 0.0));
  if (!secondMembreSeul) NUV_PETSC(apresAnnulationMatrice());
  if (!secondMembreSeul) NUV_PETSC(MatZeroEntries(objetsPetsc->A));
  return 0;
}

int SLNuvPetscDefault::annuleMatrice()
{
  NUV_PETSC(apresAnnulationMatrice());
  NUV_PETSC(MatZeroEntries(objetsPetsc->A));
  return 0;
}

int SLNuvPetscDefault::annuleSecondMembre()
{
  NUV_PETSC(VecSet(objetsPetsc->b, 0.0));
  return 0;
}

double SLNuvPetscDefault::produitParVecteurBloc(int selection, int premier, int dernier, int, double* bloc,
                                                double* resultat)
{
  ContextePetsc& c = *objetsPetsc;
  Vec q = nullptr, r = nullptr;
  // The work vectors go whatever happens.
  struct Liberation {
    Vec& q;
    Vec& r;
    ~Liberation()
    {
      if (q) (void)VecDestroy(&q);
      if (r) (void)VecDestroy(&r);
    }
  } liberation{q, r};
  NUV_PETSC_NORME(VecDuplicate(c.b, &q));
  NUV_PETSC_NORME(VecDuplicate(c.b, &r));
  if (selection == -1) {
    NUV_PETSC_NORME(VecSet(q, 1.0));
  } else {
    NUV_PETSC_NORME(VecSet(q, 0.0));
    const bool plusieurs = nombreProcessus() > 1;
    for (int i = premier; i < dernier; ++i) {
      PetscInt numero = i;
      if (c.ordre) NUV_PETSC_NORME(AOApplicationToPetsc(c.ordre, 1, &numero));
      if (plusieurs)
        NUV_PETSC_NORME(VecSetValuesBlockedLocal(q, 1, &numero, bloc, INSERT_VALUES));
      else
        NUV_PETSC_NORME(VecSetValuesBlocked(q, 1, &numero, bloc, INSERT_VALUES));
    }
  }
  NUV_PETSC_NORME(VecAssemblyBegin(q));
  NUV_PETSC_NORME(VecAssemblyEnd(q));
  NUV_PETSC_NORME(MatMult(c.A, q, r));
  PetscReal norme;
  NUV_PETSC_NORME(VecNorm(r, NORM_2, &norme));
  const PetscScalar* valeurs;
  NUV_PETSC_NORME(VecGetArrayRead(r, &valeurs));
  std::copy(valeurs, valeurs + c.tailleLocale, resultat);
  NUV_PETSC_NORME(VecRestoreArrayRead(r, &valeurs));
  return norme;
}

int SLNuvPetscDefault::assemble(int secondMembreSeul)
{
  ContextePetsc& c = *objetsPetsc;
  if (!secondMembreSeul) {
    NUV_PETSC(avantAssemblageMatrice());
    NUV_PETSC(MatAssemblyBegin(c.A, MAT_FINAL_ASSEMBLY));
  }
  NUV_PETSC(VecAssemblyBegin(c.b));
  NUV_PETSC(VecAssemblyEnd(c.b));
  if (!secondMembreSeul) {
    NUV_PETSC(MatAssemblyEnd(c.A, MAT_FINAL_ASSEMBLY));
    NUV_PETSC(apresAssemblageMatrice());
  }
  return 0;
}

const ReassemblageDirect* SLNuvPetscDefault::donneReassemblage() const
{
  const auto* petsc = dynamic_cast<const AssembleurLocalPetsc*>(assembleur);
  return petsc ? &petsc->donneReassemblage() : nullptr;
}

const TamponAssemblage* SLNuvPetscDefault::donneTampon() const
{
  const auto* petsc = dynamic_cast<const AssembleurLocalPetsc*>(assembleur);
  return petsc ? &petsc->donneTampon() : nullptr;
}

// The assembler may hold the matrix's arrays: it gives them back before
// PETSc works on the matrix, and learns the pattern after a final assembly.
PetscErrorCode SLNuvPetscDefault::avantAssemblageMatrice()
{
  if (assembleur) NUV_PETSC(assembleur->avantAssemblageMatrice());
  return 0;
}

PetscErrorCode SLNuvPetscDefault::apresAssemblageMatrice()
{
  if (assembleur) NUV_PETSC(assembleur->apresAssemblageMatrice());
  return 0;
}

PetscErrorCode SLNuvPetscDefault::apresAnnulationMatrice()
{
  if (assembleur) NUV_PETSC(assembleur->apresAnnulationMatrice());
  return 0;
}

// The pattern stays open after an assembly (MAT_NEW_NONZERO_LOCATIONS is
// never turned off): PETSc's block-to-point conversion re-inserts the
// off-process part of the matrix, and with new locations forbidden it drops
// entries and damages the source.
int SLNuvPetscDefault::assembleMatrice()
{
  NUV_PETSC(avantAssemblageMatrice());
  NUV_PETSC(MatAssemblyBegin(objetsPetsc->A, MAT_FINAL_ASSEMBLY));
  NUV_PETSC(MatAssemblyEnd(objetsPetsc->A, MAT_FINAL_ASSEMBLY));
  NUV_PETSC(apresAssemblageMatrice());
  return 0;
}

int SLNuvPetscDefault::assembleSecondMembre()
{
  NUV_PETSC(VecAssemblyBegin(objetsPetsc->b));
  NUV_PETSC(VecAssemblyEnd(objetsPetsc->b));
  return 0;
}

int SLNuvPetscDefault::assembleIntermediaireMatrice(int secondMembreSeul)
{
  if (secondMembreSeul) return 0;
  return assembleIntermediaireMatriceSeule();
}

int SLNuvPetscDefault::assembleIntermediaire(int secondMembreSeul)
{
  ContextePetsc& c = *objetsPetsc;
  if (!secondMembreSeul) NUV_PETSC(avantAssemblageMatrice());
  if (!secondMembreSeul) NUV_PETSC(MatAssemblyBegin(c.A, MAT_FLUSH_ASSEMBLY));
  NUV_PETSC(VecAssemblyBegin(c.b));
  NUV_PETSC(VecAssemblyEnd(c.b));
  if (!secondMembreSeul) NUV_PETSC(MatAssemblyEnd(c.A, MAT_FLUSH_ASSEMBLY));
  return 0;
}

int SLNuvPetscDefault::assembleIntermediaireMatriceSeule()
{
  NUV_PETSC(avantAssemblageMatrice());
  NUV_PETSC(MatAssemblyBegin(objetsPetsc->A, MAT_FLUSH_ASSEMBLY));
  NUV_PETSC(MatAssemblyEnd(objetsPetsc->A, MAT_FLUSH_ASSEMBLY));
  return 0;
}

int SLNuvPetscDefault::assembleIntermediaireSecondMembre() { return assembleSecondMembre(); }

int SLNuvPetscDefault::libere()
{
  precondUser.reset();
  objetsPetsc.reset();
  return 0;
}

int SLNuvPetscDefault::libereSysteme()
{
  if (objetsPetsc) NUV_PETSC(objetsPetsc->detruitObjets());
  return 0;
}

int SLNuvPetscDefault::sauvegarde(const std::string& prefixe, const std::string& format)
{
  NUV_PETSC(verifieObjets());
  MPI_Comm communicateur = PetscObjectComm(reinterpret_cast<PetscObject>(objetsPetsc->A));
  const auto type = format == "ascii" ? VueFichierPetsc::Format::ascii : VueFichierPetsc::Format::binaire;

  const std::string nomVecteur = prefixe + "_" + format + ".vb";
  if (estProcesseurRacine()) {
    std::printf("Sauvegarde du vecteur second membre dans le fichier : %s ... ", nomVecteur.c_str());
    std::fflush(stdout);
  }
  {
    VueFichierPetsc fichier;
    NUV_PETSC(fichier.ouvre(communicateur, nomVecteur, type));
    const PetscErrorCode erreur = VecView(objetsPetsc->b, fichier.vue());
    NUV_PETSC(fichier.ferme(erreur == 0));
    NUV_PETSC(erreur);
  }
  if (estProcesseurRacine()) std::printf("\n");

  const std::string nomMatrice = prefixe + "_" + format + ".ma";
  if (estProcesseurRacine()) {
    std::printf("Sauvegarde de la matrice globale dans le fichier : %s ... ", nomMatrice.c_str());
    std::fflush(stdout);
  }
  {
    VueFichierPetsc fichier;
    NUV_PETSC(fichier.ouvre(communicateur, nomMatrice, type));
    const PetscErrorCode erreur = MatView(objetsPetsc->A, fichier.vue());
    NUV_PETSC(fichier.ferme(erreur == 0));
    NUV_PETSC(erreur);
  }
  if (estProcesseurRacine()) {
    std::printf("terminee\n");
    std::fflush(stdout);
  }
  return 0;
}

PetscErrorCode SLNuvPetscDefault::fixeSolutionInitiale(const double* x)
{
  ContextePetsc& c = *objetsPetsc;
  if (assemblageBloc == 1) {
    NUV_PETSC(c.fixeSolutionBloc(x));
    return 0;
  }
  // Point path: global scalar indices through the block mapping that the
  // set-up gives the solution vector; a vector without one cannot take it.
  ISLocalToGlobalMapping correspondance = nullptr;
  NUV_PETSC(VecGetLocalToGlobalMapping(c.x, &correspondance));
  if (correspondance == nullptr)
    return PetscError(PETSC_COMM_SELF, __LINE__, "User provided function", __FILE_NAME__, PETSC_ERR_ARG_WRONGSTATE,
                      PETSC_ERROR_INITIAL, "Erreur : le vecteur solution n'a pas de numerotation globale");
  std::vector<PetscInt> blocs(static_cast<std::size_t>(c.nbBlocs));
  std::iota(blocs.begin(), blocs.end(), PetscInt{0});
  NUV_PETSC(ISLocalToGlobalMappingApplyBlock(correspondance, c.nbBlocs, blocs.data(), blocs.data()));
  std::vector<PetscInt> indices(static_cast<std::size_t>(c.tailleLocale));
  for (int i = 0; i < c.nbBlocs; ++i)
    for (int k = 0; k < c.tailleBloc; ++k) indices[static_cast<std::size_t>(i * c.tailleBloc + k)] = blocs[i] * c.tailleBloc + k;
  NUV_PETSC(VecSetValues(c.x, c.tailleLocale, indices.data(), x, INSERT_VALUES));
  NUV_PETSC(VecAssemblyBegin(c.x));
  NUV_PETSC(VecAssemblyEnd(c.x));
  return 0;
}

// Residual b - A*solution, through the preconditioner left in place (none
// when true residuals are asked for, unless the options name one), and its
// 2-norm.
PetscErrorCode SLNuvPetscDefault::residuInitial(Vec solution, double& norme)
{
  ContextePetsc& c = *objetsPetsc;
  Vec w[3] = {nullptr, nullptr, nullptr};
  struct Liberation {
    Vec* w;
    ~Liberation()
    {
      for (int i = 0; i < 3; ++i)
        if (w[i]) (void)VecDestroy(&w[i]);
    }
  } liberation{w};
  for (Vec& v : w) NUV_PETSC(VecDuplicate(c.b, &v));
  if (c.residuPreconditionne == 0) {
    // A preconditioner named by the PETSc options wins over the codes (and
    // over the "none" that true residuals put in their place): it stays for
    // the solve, and the true residual is measured without it.
    const char* prefixe = nullptr;
    NUV_PETSC(KSPGetOptionsPrefix(c.ksp, &prefixe));
    PetscBool type = PETSC_FALSE, utilisateur = PETSC_FALSE;
    NUV_PETSC(PetscOptionsHasName(nullptr, prefixe, "-pc_type", &type));
    NUV_PETSC(PetscOptionsHasName(nullptr, nullptr, "-user_defined_pc", &utilisateur));
    if (type || utilisateur) {
      NUV_PETSC(KSPSetInitialGuessNonzero(c.ksp, PETSC_TRUE));
      NUV_PETSC(MatMult(c.A, solution, w[2]));
      NUV_PETSC(VecAYPX(w[2], -1.0, c.b));
      PetscReal r;
      NUV_PETSC(VecNorm(w[2], NORM_2, &r));
      norme = r;
      return 0;
    }
    PC pc;
    NUV_PETSC(KSPGetPC(c.ksp, &pc));
    NUV_PETSC(PCSetType(pc, PCNONE));
  }
  NUV_PETSC(KSPSetInitialGuessNonzero(c.ksp, PETSC_TRUE));
  NUV_PETSC(KSPInitialResidual(c.ksp, solution, w[0], w[1], w[2], c.b));
  PetscReal r;
  NUV_PETSC(VecNorm(w[2], NORM_2, &r));
  norme = r;
  return 0;
}

double SLNuvPetscDefault::GetResidu(double* x)
{
  NUV_PETSC_NORME(verifieObjets());
  ContextePetsc& c = *objetsPetsc;
  NUV_PETSC_NORME(fixeSolutionInitiale(x));
  PetscBool utilisateur = PETSC_FALSE;
  NUV_PETSC_NORME(PetscOptionsHasName(nullptr, nullptr, "-user_defined_pc", &utilisateur));
  NUV_PETSC_NORME(KSPSetOperators(c.ksp, c.A, c.A));
  if (utilisateur && precondUser) NUV_PETSC_NORME(preparePrecondUser(precondUser.get(), &c, nullptr));
  NUV_PETSC_NORME(KSPSetNormType(c.ksp, KSP_NORM_UNPRECONDITIONED));
  mesureResidu = true;
  const int configuration = configureSolveur();
  mesureResidu = false;
  NUV_PETSC_NORME(configuration);
  double r0;
  NUV_PETSC_NORME(residuInitial(c.x, r0));
  normeResiduInitial = r0;
  return r0;
}

namespace {

// Best iterate of a solve: starts as the initial guess, so that a solve that
// stops at iteration 0 returns it.
struct MeilleureSolution {
  double meilleure = 1e60;
  Vec w = nullptr;
  int tailleLocale = 0;
};

PetscErrorCode moniteurMeilleureSolution(KSP ksp, PetscInt iteration, PetscReal norme, void* contexte)
{
  auto* m = static_cast<MeilleureSolution*>(contexte);
  if (iteration == 0) {
    m->meilleure = 1e60;
  } else if (norme < m->meilleure) {
    m->meilleure = norme;
    NUV_PETSC(KSPBuildSolution(ksp, m->w, nullptr));
  }
  return 0;
}

} // namespace

int SLNuvPetscDefault::Resoudre(double* x)
{
  const PetscErrorCode erreur = resout(x);
  if (erreur != 0) {
    // The results say failure, whatever state the solve stopped in.
    codeConvergence = codeEchecResolution;
    normeResiduFinal = std::numeric_limits<double>::quiet_NaN();
  }
  return erreur;
}

PetscErrorCode SLNuvPetscDefault::resout(double* x)
{
  NUV_PETSC(verifieObjets());
  ContextePetsc& c = *objetsPetsc;
  KSP ksp = c.ksp;
  NUV_PETSC(fixeSolutionInitiale(x));
  const int maxits = nbIterMax;
  const double rtol = toleranceRelative, atol = toleranceAbsolue, dtol = facteurDivergence;

  PetscBool utilisateur = PETSC_FALSE;
  NUV_PETSC(PetscOptionsHasName(nullptr, nullptr, "-user_defined_pc", &utilisateur));
  NUV_PETSC(KSPSetOperators(ksp, c.A, c.A));
  if (utilisateur && precondUser) NUV_PETSC(preparePrecondUser(precondUser.get(), &c, nullptr));
  NUV_PETSC(KSPSetNormType(ksp, c.residuPreconditionne ? KSP_NORM_PRECONDITIONED : KSP_NORM_UNPRECONDITIONED));
  // Before the configuration, so that tolerances given as PETSc options win.
  NUV_PETSC(KSPSetTolerances(ksp, rtol, atol, dtol, maxits));
  PetscLogDouble t0, t1;
  NUV_PETSC(PetscTime(&t0));
  NUV_PETSC(configureSolveur());
  NUV_PETSC(choisitToleranceRelative());

  double r0;
  NUV_PETSC(residuInitial(c.x, r0));
  normeResiduInitial = r0;
  const bool anglais = enAnglais();
  if (rapporte()) {
    std::printf("*\n");
    std::printf("%-36s : %.14e\n", anglais ? "*     Initial Residual " : "*     Residu Initial ", r0);
  }

  MeilleureSolution meilleure;
  struct Liberation {
    Vec& w;
    ~Liberation()
    {
      if (w) (void)VecDestroy(&w);
    }
  } liberation{meilleure.w};
  if (c.moniteur) {
    NUV_PETSC(VecDuplicate(c.x, &meilleure.w));
    NUV_PETSC(VecCopy(c.x, meilleure.w));
    meilleure.tailleLocale = c.tailleLocale;
  }

  int total = 0;
  KSPConvergedReason raison = KSP_CONVERGED_ITERATING;
  double recalcule = 0.0, rapporteNorme = 0.0;
  // Read by the convergence test during the solve.
  int periode = periodeAffichage;
  for (;;) {
    NUV_PETSC(KSPSetConvergenceTest(ksp, c.testConvergence == 0 ? testConvergenceAbsolu : testConvergenceProgressif,
                                    &periode, nullptr));
    if (c.moniteur) {
      NUV_PETSC(KSPMonitorCancel(ksp));
      NUV_PETSC(KSPMonitorSet(ksp, moniteurMeilleureSolution, &meilleure, nullptr));
    }
    NUV_PETSC(KSPSetInitialGuessNonzero(ksp, PETSC_TRUE));
    // A solve that stops on an error (a preconditioner that refuses the
    // matrix, -ksp_error_if_not_converged) fails the operation; one that
    // runs and does not converge is judged by its reason below.
    NUV_PETSC(KSPSolve(ksp, c.b, c.x));
    PetscInt its = 0;
    NUV_PETSC(KSPGetConvergedReason(ksp, &raison));
    NUV_PETSC(KSPGetIterationNumber(ksp, &its));
    total += static_cast<int>(its);

    if (c.moniteur) {
      rapporteNorme = meilleure.meilleure < 1e60 ? meilleure.meilleure : r0;
      NUV_PETSC(residuInitial(meilleure.w, recalcule));
    } else {
      PetscReal norme;
      NUV_PETSC(KSPGetResidualNorm(ksp, &norme));
      rapporteNorme = norme;
      NUV_PETSC(residuInitial(c.x, recalcule));
    }
    if (rapporte() && recalcule / rapporteNorme > 1.01 && recalcule > atol)
      std::printf("ATTENTION !!!!! convergence à  %e au lieu de %e\n", recalcule, atol);

    // No reason from PETSc: the solve failed before the method ran; never
    // repeated, never taken for a success.
    if (raison == KSP_CONVERGED_ITERATING) {
      raison = static_cast<KSPConvergedReason>(codeEchecResolution);
      if (rapporte()) std::printf("non convergence !!! %d\n", static_cast<int>(raison));
      break;
    }
    if (raison == KSP_DIVERGED_ITS && rapporte())
      std::printf("*     %-24s : %le \n", "Norme du residu =  ", rapporteNorme);
    if (raison == KSP_DIVERGED_DTOL) {
      if (rapporte()) std::printf("restart interne\n");
      break;
    }
    if (raison < 0) {
      if (rapporte()) std::printf("non convergence !!! %d\n", static_cast<int>(raison));
      break;
    }
    if (raison > 0 || total >= maxits) break;
  }
  NUV_PETSC(PetscTime(&t1));

  if (rapporte()) {
    std::printf("*\n");
    std::printf("%-36s : %d\n", anglais ? "*     Number of iterations  " : "*     Nombre d'iterations ", total);
    std::printf("%-36s : %d\n", anglais ? "*     Convergency code      " : "*     Code de convergence ",
                static_cast<int>(raison));
    std::printf("%-36s : %.14e\n", anglais ? "*     Final Residual Norm   " : "*     Norme du residu Final ",
                recalcule);
    std::printf("%-36s : %f seconds\n", anglais ? "*     PETSC : Resolution time " : "*     PETSC : Temps de resolution ",
                static_cast<double>(t1 - t0));
    std::printf("*\n");
    std::fflush(stdout);
  }

  nbIterations = total;
  normeResiduFinal = recalcule;
  codeConvergence = raison;
  if (codeConvergence > 0 && std::fabs(recalcule / rapporteNorme) > 1.001) codeConvergence = codeResiduRecalculeTropGrand;

  const PetscScalar* valeurs;
  Vec source = c.moniteur ? meilleure.w : c.x;
  NUV_PETSC(VecGetArrayRead(source, &valeurs));
  std::copy(valeurs, valeurs + c.tailleLocale, x);
  NUV_PETSC(VecRestoreArrayRead(source, &valeurs));
  return 0;
}

int SLNuvPetscDefault::sortie_PetscMaint(const std::string& nomFichier)
{
  NUV_PETSC(verifieObjets());
  ContextePetsc& c = *objetsPetsc;
  MPI_Comm communicateur = PetscObjectComm(reinterpret_cast<PetscObject>(c.A));
  if (estProcesseurRacine()) {
    std::printf("sortie_PetscMaint  Sauvegarde de la matrice globale dans le fichier : %s ... ", nomFichier.c_str());
    std::fflush(stdout);
  }
  VueFichierPetsc fichier;
  NUV_PETSC(fichier.ouvre(communicateur, nomFichier, VueFichierPetsc::Format::binaire));
  PetscErrorCode erreur = MatView(c.A, fichier.vue());
  if (erreur == 0) {
    if (estProcesseurRacine()) {
      std::printf("sortie_PetscMaint Sauvegarde du vecteur second membre dans le fichier : %s ... ",
                  nomFichier.c_str());
      std::fflush(stdout);
    }
    erreur = VecView(c.b, fichier.vue());
  }
  NUV_PETSC(fichier.ferme(erreur == 0));
  NUV_PETSC(erreur);
  if (estProcesseurRacine()) {
    std::printf("terminee\n");
    std::fflush(stdout);
  }
  return 0;
}

int SLNuvPetscDefault::afficheInfosMatrice()
{
  NUV_PETSC(verifieObjets());
  MatInfo info;
  NUV_PETSC(MatGetInfo(objetsPetsc->A, MAT_LOCAL, &info));
  int r = 0;
  MPI_Comm_rank(PetscObjectComm(reinterpret_cast<PetscObject>(objetsPetsc->A)), &r);
  // An empty local part has no ratio: 0 rather than a division by zero.
  const double rapport = info.nz_used > 0 ? info.nz_unneeded / info.nz_used : 0.0;
  std::printf("\n\n *************  MAT INFO  *************************\n");
  std::printf("%d  block size                                    %lf\n", r, info.block_size);
  std::printf("%d  number of nonzeros: allocated/used/unneeded:  %lf   : %lf    %lf\n", r, info.nz_allocated,
              info.nz_used, info.nz_unneeded);
  std::printf("%d  memory allocated                              %lf             \n", r, info.memory);
  std::printf("%d  number of matrix assemblies called            %lf       \n", r, info.assemblies);
  std::printf("%d  number of mallocs during MatSetValues()       %lf       \n", r, info.mallocs);
  std::printf("%d  fill ratio for LU/ILU                         %lf  %lf  \n", r, info.fill_ratio_given,
              info.fill_ratio_needed);
  std::printf("%d  number of mallocs during factorization        %lf       \n", r, info.factor_mallocs);
  std::printf("%d  non Zero Ratio unneeded/used                  %lf       \n", r, rapport);
  std::fflush(stdout);
  return 0;
}

namespace {

// The two work vectors of the unit-vector products, released on every path.
struct PaireVecteurs {
  Vec e = nullptr, produit = nullptr;
  ~PaireVecteurs()
  {
    if (e) (void)VecDestroy(&e);
    if (produit) (void)VecDestroy(&produit);
  }
};

} // namespace

double SLNuvPetscDefault::testProduitVecteursUnites()
{
  NUV_PETSC_NORME(verifieObjets());
  ContextePetsc& c = *objetsPetsc;
  int r = 0;
  MPI_Comm_rank(PetscObjectComm(reinterpret_cast<PetscObject>(c.b)), &r);
  PaireVecteurs v;
  NUV_PETSC_NORME(VecDuplicate(c.b, &v.e));
  NUV_PETSC_NORME(VecDuplicate(c.b, &v.produit));
  PetscInt taille = 0, debut = 0, fin = 0;
  NUV_PETSC_NORME(VecGetSize(v.e, &taille));
  NUV_PETSC_NORME(VecGetOwnershipRange(v.e, &debut, &fin));
  PetscReal norme = 0.0;
  // The first 121 unit vectors, or all of them on a smaller system.
  const PetscInt nombre = std::min<PetscInt>(121, taille);
  for (PetscInt j = 0; j < nombre; ++j) {
    NUV_PETSC_NORME(VecSet(v.e, 0.0));
    if (j >= debut && j < fin) NUV_PETSC_NORME(VecSetValue(v.e, j, 1.0, INSERT_VALUES));
    NUV_PETSC_NORME(VecAssemblyBegin(v.e));
    NUV_PETSC_NORME(VecAssemblyEnd(v.e));
    NUV_PETSC_NORME(MatMult(c.A, v.e, v.produit));
    NUV_PETSC_NORME(VecNorm(v.produit, NORM_2, &norme));
    if (r == 0) {
      std::printf(" lgn %d  Norme %le \n", static_cast<int>(j), static_cast<double>(norme));
      if (j % 4 == 3) std::printf("\n");
    }
  }
  NUV_PETSC_NORME(VecSet(v.e, 1.0));
  NUV_PETSC_NORME(MatMult(c.A, v.e, v.produit));
  NUV_PETSC_NORME(VecNorm(v.produit, NORM_2, &norme));
  if (r == 0) std::printf(" PRODUIT AVEC VECTEUR UNITE  Norme %le \n", static_cast<double>(norme));
  std::fflush(stdout);
  return norme;
}

int SLNuvPetscDefault::resoudreSimple(double* x)
{
  NUV_PETSC(verifieObjets());
  ContextePetsc& c = *objetsPetsc;
  KSP ksp = c.ksp;
  MPI_Comm communicateur = PetscObjectComm(reinterpret_cast<PetscObject>(ksp));
  NUV_PETSC(KSPSetOperators(ksp, c.A, c.A));
  PetscLogDouble t0, t1;
  NUV_PETSC(PetscTime(&t0));
  NUV_PETSC(KSPSolve(ksp, c.b, c.x));
  KSPConvergedReason raison;
  PetscInt its = 0;
  PetscReal norme = 0.0;
  NUV_PETSC(KSPGetConvergedReason(ksp, &raison));
  NUV_PETSC(KSPGetIterationNumber(ksp, &its));
  NUV_PETSC(KSPGetResidualNorm(ksp, &norme));
  const bool anglais = enAnglais();
  if (modeVerbeux) {
    NUV_PETSC(PetscPrintf(communicateur, "* \n"));
    NUV_PETSC(PetscPrintf(communicateur,
                          anglais ? "*     Number of iterations= %d , convergence code= %d\n"
                                  : "*     Nombre d'iterations= %d , code de convergence= %d\n",
                          static_cast<int>(its), static_cast<int>(raison)));
    NUV_PETSC(PetscPrintf(communicateur, anglais ? "*     Final residual norm= %e\n" : "*     Norme du residu Final= %e\n",
                          static_cast<double>(norme)));
  }
  NUV_PETSC(PetscTime(&t1));
  if (modeVerbeux) {
    NUV_PETSC(PetscPrintf(communicateur,
                          anglais ? "*     PETSC : Resolution time = %5.2f seconds\n"
                                  : "*     PETSC : Temps de resolution = %5.2f secondes\n",
                          static_cast<double>(t1 - t0)));
    NUV_PETSC(PetscPrintf(communicateur, "* \n"));
  }
  const PetscScalar* valeurs;
  NUV_PETSC(VecGetArrayRead(c.x, &valeurs));
  std::copy(valeurs, valeurs + c.tailleLocale, x);
  NUV_PETSC(VecRestoreArrayRead(c.x, &valeurs));
  return 0;
}

} // namespace NuvSystemeLineaire
