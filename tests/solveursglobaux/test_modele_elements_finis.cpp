// The finite-element model driven through a recording global solver: what it
// hands the solver (parameter and solution fields in order, counts, mesh,
// conditions, settings), in single and multiple calculations over field
// families, and what it writes back (the result fields, the NaN residual
// rule, the cumulated times). The mesh is a rectangle in slices, one domain
// file per process; every check holds at 1, 2, 3 and 4 processes.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/ContexteEssai.h"
#include "conditions/ModeleConditionsLimites.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/ModeleDeChamps.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "solveurs/SolveurFrontiereLocal.h"
#include "solveurs/SolveurLocal.h"
#include "solveurs/SolveurMatriciel.h"
#include "solveursglobaux/ModeleElementsFinis.h"
#include "solveursglobaux/SolveurNonLineaire.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace essai;
namespace fs = std::filesystem;

namespace {

// --- A global solver that records what it is given --------------------------

struct Resolution {
  // Names are copied as text at the moment of the solve, so a later change of the solver's
  // parameter list leaves this record as it was.
  std::vector<std::string> parametres;
  // Addresses of the fields handed over, not owned. Tests compare them by identity, which shows a
  // replaced field even when its name is unchanged.
  std::vector<Champ_Par*> champs;
  int nbParametres = 0;
  std::vector<std::string> solutions;
  double precision = 0.0;
  int methode = 0, norme = 0;
  bool avecCL = false;
  // Kept beside avecCL so that a test can check which condition field was given, and not only that
  // there was one.
  ChampCL_Par* cl = nullptr;
  bool avecMaillage = false;
};

// Stands in the place of a real global solver. The setters keep the latest thing the model handed
// over, Resoudre freezes that state into one more entry of resolutions, and the getters answer
// fixed numbers that the tests then look for in the result fields. Nothing is assembled or solved,
// so the solution fields keep their values.
class SolveurEnregistreur : public SolveurMatriciel {
public:
  using MaillageT = KvPartitionnement::MaillageT;
  // The solver most recently built from a data block, which is how a test reaches the one its case
  // created. It belongs to the current case: read it inside the check passed to lanceCas, before
  // the models are destroyed.
  static inline SolveurEnregistreur* dernier = nullptr;
  // Static because a test must choose the value before the solver exists. It therefore survives
  // from one test to the next, and the fixtures set it again in SetUp.
  static inline double residuFinal = 0.125;

  // The registered prototype, known by the name written after "Type=". It leaves dernier alone,
  // since it is not the solver of any case.
  explicit SolveurEnregistreur(Exemplaire e) : SolveurMatriciel(e, "SolveurEnregistreur") {}
  explicit SolveurEnregistreur(ManagerDeFichier* b) : SolveurMatriciel(b) { dernier = this; }

  int setChampCL(ChampCL_Par* c) override { cl = c; return 0; }
  int setMaillageT(MaillageT* m) override { maillage = m; return 0; }
  int setSolveurLocal(SolveurLocal* s) override { local = s; return 0; }
  void setSolveursFrontiereLocaux(SolveurFrontiereLocal** s, int n) override
  {
    // Copies the n pointers, so the caller's array may go away after the call. The face solvers
    // themselves are not owned.
    frontiere.assign(s, s + n);
  }
  // Keeps the address and not the counts: a test checks that it is the data of the model's own
  // vector, so that vector must not be reallocated while this pointer is in use.
  void setNbChampsParSolveur(int* n) override { parSolveur = n; }
  int setChampsParametres(int n, Champ_Par** champs) override
  {
    // Each call replaces the whole list. Without the clear, a second run with V and Q would record
    // V, Q, V, Q.
    parametres.clear();
    pointeurs.assign(champs, champs + n);
    for (int i = 0; i < n; ++i) parametres.push_back(champs[i]->donneNom());
    nbParametres = n;
    return 0;
  }
  // Takes a snapshot of everything received since the solver was built, then reports success with
  // 0. The array temps must have room for two values.
  int Resoudre(double* temps, int n, Champ_Par** solutions, double precision, int methode, int norme) override
  {
    Resolution r;
    r.parametres = parametres;
    r.champs = pointeurs;
    r.nbParametres = nbParametres;
    for (int i = 0; i < n; ++i) r.solutions.push_back(solutions[i]->donneNom());
    r.precision = precision;
    r.methode = methode;
    r.norme = norme;
    r.avecCL = cl != nullptr;
    r.cl = cl;
    r.avecMaillage = maillage != nullptr;
    resolutions.push_back(r);
    // Assembly time, then solution time, as the model's accessors show. Both are exact binary
    // fractions, so sums over several runs can be compared with strict equality: two runs give 1.0
    // and 0.5.
    temps[0] = 0.5;
    temps[1] = 0.25;
    return 0;
  }
  // The five answers from here on differ from one another and from the -1 that the result fields
  // start with, so a value stored in the wrong field, or not stored, makes a check fail.
  int getNombreIterations() override { return 7; }
  double getNormeDuResiduInitial() override { return 3.0; }
  double getNormeDuResidu() override { return residuFinal; }
  int getCodeDeConvergence() override { return 2; }
  int getCodeDeConvergenceNL() override { return -4; }
  // Called on the prototype to build the solver of a data block; going through the block
  // constructor is what updates dernier.
  SolveurMatriciel* CloneMDF(ManagerDeFichier* b) override { return new SolveurEnregistreur(b); }

  std::vector<Resolution> resolutions;
  std::vector<std::string> parametres;
  std::vector<Champ_Par*> pointeurs;
  int nbParametres = 0;
  ChampCL_Par* cl = nullptr;
  MaillageT* maillage = nullptr;
  SolveurLocal* local = nullptr;
  std::vector<SolveurFrontiereLocal*> frontiere;
  int* parSolveur = nullptr;
};

// A face solver that only records its set-up.
class FaceEssai : public SolveurFrontiereLocal {
public:
  explicit FaceEssai(Exemplaire e) : SolveurFrontiereLocal(e, "FaceEssai") {}
  explicit FaceEssai(ManagerDeFichier* b) : SolveurFrontiereLocal(b) {}
  // Records the dimension and the vertices per element. Both start at 0, so a face solver that was
  // never set up is told apart from one set up with 2 and 3.
  void initialise(int d, int n) override
  {
    dimension = d;
    sommets = n;
  }
  int set_parametres(Simplex*, int, SimplexChamp**, TabCL*) override { return 0; }
  void calcul_a_loc() override {}
  void calcul_b_loc() override {}
  const std::string& donneNom() const override
  {
    // Static because the name is returned by reference and must outlive the call.
    static const std::string nom = "FaceEssai";
    return nom;
  }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new FaceEssai(b); }
  SolveurFrontiereLocal* Clone() override { return new FaceEssai(nullptr); }
  // Opens the base's block size to the tests, which expect the number of unknowns of the local
  // solver there.
  int volume() const { return blockSizeVolumique; }
  int dimension = 0, sommets = 0;
};

// Registers the project's prototypes and the two test classes once per process. Every fixture
// calls it, and the guard turns the later calls into no-ops.
void enregistre()
{
  static bool fait = false;
  if (fait) return;
  fait = true;
  modeVerbeux = false;
  enregistreExemplaires();
  // The two prototypes must exist before a data file is read, because its blocks name
  // SolveurEnregistreur and FaceEssai as types.
  new SolveurEnregistreur(exemplaire);
  new FaceEssai(exemplaire);
}

// --- Cases from data files --------------------------------------------------

struct DossierPartage {
  // One temporary folder seen by all processes. Construction and destruction are both collective:
  // a process that skipped either would leave the others waiting in MPI.
  fs::path chemin;
  DossierPartage()
  {
    std::string texte;
    if (rangEssai() == 0) {
      std::string modele = (fs::path(::testing::TempDir()) / "nuv_ef_XXXXXX").string();
      // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, which is why the
      // pattern is held in a string of its own.
      texte = mkdtemp(modele.data());
    }
    // The length travels first: the other processes hold an empty string and must size it before
    // they receive the characters.
    int n = static_cast<int>(texte.size());
    MPI_Bcast(&n, 1, MPI_INT, 0, communicateur());
    texte.resize(n);
    MPI_Bcast(texte.data(), n, MPI_CHAR, 0, communicateur());
    chemin = texte;
  }
  ~DossierPartage()
  {
    // No process may still be using the folder when process 0 deletes it.
    MPI_Barrier(communicateur());
    // With an error code, remove_all reports a failure instead of throwing out of the destructor.
    std::error_code e;
    if (rangEssai() == 0) fs::remove_all(chemin, e);
  }
};

// Writes this process's slice of the mesh as carre_<rank> in the case's folder and returns the
// data block that points to the common base name. Collective, because of the barrier.
std::string blocMaillage(const DossierPartage& dossier)
{
  // The mesh is generated once per process and reused, while the domain files are written again
  // for every case, since each test has its own folder.
  static const MaillageGenere g = generateur::rectangleTriangles(5, 4, false);
  PartieEssai partie = partieDe(g, tranches(g.nbLignes(), nbProcsEssai()), rangEssai());
  const std::string base = (dossier.chemin / "carre").string();
  // EXPECT and not ASSERT: an ASSERT returns without a value, which a function returning a string
  // does not allow.
  EXPECT_EQ(partie.maillage->ecrireDomaine(base + "_" + std::to_string(rangEssai())), 1);
  // Every domain file is complete before any process goes on to read the mesh.
  MPI_Barrier(communicateur());
  return "{ Maillage= { Type= ModeleMaillage } { Mpar= " + base + " } }\n";
}

// Text of one constant scalar field. With taille 0 the size key is left out and a single field
// results; scalaire("A", 1, 2) adds "{ Taille= 2 }" and gives the family A_0, A_1. Note that
// std::to_string writes six decimals, so a value such as 1e-9 would reach the file as zero.
std::string scalaire(const std::string& nom, double v, int taille = 0)
{
  return "{ Champ= { Type= P0C_Scalaire_Par } { Nom= " + nom + " }" +
         (taille ? " { Taille= " + std::to_string(taille) + " }" : std::string()) + " { Data= 1 1 " +
         std::to_string(v) + " } }\n";
}

// Runs one case from data text to destroyed models, with `verifie` called while the models are
// alive and active. All processes must call it together and in the same order. A failed ASSERT
// inside `verifie` returns from that function alone, so the models are still destroyed before the
// next case.
void lanceCas(const DossierPartage& dossier, const std::string& texte, const std::function<void()>& verifie)
{
  // Counted separately on each process; the numbers agree because every call is collective, and so
  // all processes open the same file.
  static int numero = 0;
  const std::string fichier = (dossier.chemin / ("cas_" + std::to_string(++numero) + ".kwd")).string();
  // Every process writes its own domain file.
  const std::string maillage = blocMaillage(dossier);
  // The temporary stream closes at the end of this statement, hence before the barrier that lets
  // the others read the file.
  if (rangEssai() == 0) std::ofstream(fichier) << maillage << texte;
  MPI_Barrier(communicateur());
  {
    ManagerDeFichier donnees(fichier);
    // Creation, then linking, then activation: the links between models can be made only once all
    // models exist, and the checks expect fields that activation has filled.
    creeModeles(&donnees);
    miseEnRelationDesModeles();
    activationDesModeles();
    verifie();
    detruitModeles();
  }
  MPI_Barrier(communicateur());
}

// First value of a field found by name. A missing field gives -12345, which matches no expected
// result and also differs from the -1 of a field that exists but was not written.
double valeur(const char* nomChamp)
{
  Champ_Par** champ = trouveChamp(nomChamp);
  return champ && *champ ? (*champ)->getValeur(0, 0) : -12345.0;
}

// Requires a case whose data holds an "EF" block, with its models still alive: the result of the
// cast is dereferenced directly.
ModeleElementsFinis& modeleEF() { return *dynamic_cast<ModeleElementsFinis*>(trouveModele("EF")); }

// The finite-element model: "Data" holds the keys the case adds; the local
// solver takes `parametres` and `solutions`.
std::string blocEF(const std::string& data, const std::string& parametres, int nbParametres,
                   const std::string& solutions, int nbSolutions, const std::string& dependances,
                   const std::string& champs = "")
{
  // The pieces keep a fixed spelling and spacing because two tests insert keys by searching this
  // text for "{ TypeDeNorme= 2 }" and "    { Solveur=". If a search finds nothing,
  // std::string::replace throws std::out_of_range.
  return "{ EF= { Type= ModeleElementsFinis }\n"
         "  { Dependance= { Maillage= Maillage } " + dependances + " }\n"
         "  { Data= " + data + champs +
         "    { SolveurLocal= { Type= ConvectionEST } { NbChampParametre= " + std::to_string(nbParametres) +
         " } { ChampParametre= " + parametres + " } { NbChampSolution= " + std::to_string(nbSolutions) +
         " } { ChampSolution= " + solutions + " } { Methode= { Type= Galerkin } { Galerkin= 1 } } }\n"
         "    { Solveur= { Type= SolveurEnregistreur } { Precision= 1e-9 } { MethodeDeConvergence= 3 }"
         " { TypeDeNorme= 2 } }\n"
         "  } }\n";
}

std::string champsResultats()
{
  // Each result field bears the name that the model looks for when the solver block gives none,
  // and starts at -1 so that an unwritten result is visible.
  return scalaire("NormeDuResiduInitial", -1) + scalaire("NormeDuResiduFinal", -1) +
         scalaire("NombreIterations", -1) + scalaire("CodeDeConvergence", -1) +
         scalaire("CodeDeConvergenceNL", -1);
}

class ModeleEF : public ::testing::Test {
protected:
  void SetUp() override
  {
    enregistre();
    // Undoes the value left by a test that changed it, such as the NaN of the Variantes cases.
    SolveurEnregistreur::residuFinal = 0.125;
  }
};

// --- Single calculation -------------------------------------------------------

TEST_F(ModeleEF, CalculSimpleDonneLesChampsEtStockeLesResultats)
{
  // Declared before the case runs, so the folder outlives the models that read from it.
  DossierPartage dossier;
  const std::string texte = "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
                            "  { Data= " + scalaire("V", 0) + scalaire("Q", 1) + " } }\n" +
                            blocEF("{ CalculMultiple= 0 }", "V Q", 2, "T", 1,
                                   "{ Champ= V } { Champ= Q }", scalaire("T", 0) + champsResultats());
  lanceCas(dossier, texte, [] {
    ModeleElementsFinis& ef = modeleEF();
    SolveurEnregistreur* s = SolveurEnregistreur::dernier;
    ASSERT_TRUE(s);
    EXPECT_EQ(s->local, ef.donneSolveurLocal());
    EXPECT_EQ(s->local->donneNom(), "ConvectionEST");
    // The mesh's dimension and vertices reached the local solver; the codes
    // of the block (defaults here) replace the solver's own.
    EXPECT_EQ(ef.donneDimension(), 2);
    EXPECT_EQ(ef.donneNbSommets(), 3);
    EXPECT_EQ(s->local->getResolution(), 4);
    EXPECT_EQ(s->local->getPreconditionneur(), 21);
    ASSERT_TRUE(s->parSolveur);
    // There is no face solver here, so the per-solver counts have one entry: the two parameters V
    // and Q of the local solver.
    EXPECT_EQ(s->parSolveur[0], 2);

    // Two runs, so that the checks below also cover what must repeat (the fields handed over) and
    // what must add up (the times).
    ef.ResoudreSiActif();
    ef.ResoudreSiActif();
    ASSERT_EQ(s->resolutions.size(), 2u);
    for (const Resolution& r : s->resolutions) {
      EXPECT_EQ(r.parametres, (std::vector<std::string>{"V", "Q"}));
      EXPECT_EQ(r.nbParametres, 2);
      EXPECT_EQ(r.solutions, std::vector<std::string>{"T"});
      EXPECT_EQ(r.precision, 1e-9);
      EXPECT_EQ(r.methode, 3);
      EXPECT_EQ(r.norme, 2);
      EXPECT_TRUE(r.avecMaillage);
      // No condition model named: none is handed over.
      EXPECT_FALSE(r.avecCL);
    }
    EXPECT_EQ(valeur("NormeDuResiduInitial"), 3.0);
    EXPECT_EQ(valeur("NormeDuResiduFinal"), 0.125);
    EXPECT_EQ(valeur("NombreIterations"), 7.0);
    EXPECT_EQ(valeur("CodeDeConvergence"), 2.0);
    EXPECT_EQ(valeur("CodeDeConvergenceNL"), -4.0);
    // Two runs of 0.5 s and 0.25 s: times are cumulated over runs, not replaced by the last one.
    EXPECT_EQ(ef.donneTempsAssemblage(), 1.0);
    EXPECT_EQ(ef.donneTempsResolution(), 0.5);
  });
}

// Result names from the keys; a missing result field only means that result
// is not stored. (A final residual that is not a number stops the run: the
// end-to-end case residu_nan shows it.)
TEST_F(ModeleEF, NomsDesResultats)
{
  DossierPartage dossier;
  // Must come after SetUp, which sets 0.125, and before the solve. A value other than the usual
  // one shows that the field holds this run's residual.
  SolveurEnregistreur::residuFinal = 0.25;
  std::string texte = "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
                      "  { Data= " + scalaire("V", 0) + " } }\n" +
                      blocEF("", "V", 1, "T", 1, "{ Champ= V }",
                             scalaire("T", 0) + scalaire("Iter", -1) + scalaire("Final", -1) +
                                 scalaire("NombreIterations", -1));
  // The 18 characters are exactly the searched key, which is written back with the two naming keys
  // after it, inside the solver's block.
  texte.replace(texte.find("{ TypeDeNorme= 2 }"), 18,
                "{ TypeDeNorme= 2 } { NombreIterations= Iter } { NormeDuResiduFinal= Final }");
  lanceCas(dossier, texte, [] {
    modeleEF().ResoudreSiActif();
    EXPECT_EQ(valeur("Iter"), 7.0);
    EXPECT_EQ(valeur("Final"), 0.25);
    // The field with the default name exists but stays at -1: naming "Iter" redirects the result
    // and does not duplicate it.
    EXPECT_EQ(valeur("NombreIterations"), -1.0);
  });
}

// --- Multiple calculations ----------------------------------------------------

struct CasVariantes {
  const char* nom;
  const char* data;          // keys of "Data"
  std::vector<double> choix; // values of C_0, C_1 (none: no choice fields)
  // One entry per expected solve, in order; `solutions` is read with the same index and must have
  // the same length.
  std::vector<std::vector<std::string>> parametres;
  std::vector<std::string> solutions;
};

class Variantes : public ::testing::TestWithParam<CasVariantes> {
protected:
  void SetUp() override
  {
    enregistre();
    // All variants end with a residual that is not a number, so each of them also goes through the
    // rule that stores 1e10.
    SolveurEnregistreur::residuFinal = std::numeric_limits<double>::quiet_NaN();
  }
};

// Parameters A (family A_0, A_1) and B (one field), solution S (S_0, S_1).
TEST_P(Variantes, ResolutionsParVariante)
{
  const CasVariantes& cas = GetParam();
  DossierPartage dossier;
  std::string champs = scalaire("A", 1, 2) + scalaire("B", 2);
  std::string dependances = "{ Champ= A } { Champ= B }";
  for (std::size_t v = 0; v < cas.choix.size(); ++v) {
    // A value that is not a number is put in after the activation.
    champs += scalaire("C_" + std::to_string(v), std::isnan(cas.choix[v]) ? 5.0 : cas.choix[v]);
    // The choice fields must be listed as dependences like the parameters, so that the model can
    // find them by name.
    dependances += " { Champ= C_" + std::to_string(v) + " }";
  }
  const std::string texte = "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
                            "  { Data= " + champs + " } }\n" +
                            blocEF(cas.data, "A B", 2, "S", 1, dependances,
                                   scalaire("S", 0, 2) + scalaire("NormeDuResiduFinal", -1));
  lanceCas(dossier, texte, [&cas] {
    // NaN goes directly into the active field, before the run reads it; the data file only carried
    // 5.0 in its place.
    for (std::size_t v = 0; v < cas.choix.size(); ++v)
      if (std::isnan(cas.choix[v])) *(*trouveChamp(("C_" + std::to_string(v)).c_str()))->getAdresseValeur(0, 0) = cas.choix[v];
    ::testing::internal::CaptureStdout();
    modeleEF().ResoudreSiActif();
    const std::string sortie = ::testing::internal::GetCapturedStdout();
    SolveurEnregistreur* s = SolveurEnregistreur::dernier;
    // ASSERT, because the loop below indexes the recorded solves by the expected ones and would
    // run past the end if there were fewer.
    ASSERT_EQ(s->resolutions.size(), cas.parametres.size()) << cas.nom;
    for (std::size_t i = 0; i < cas.parametres.size(); ++i) {
      EXPECT_EQ(s->resolutions[i].parametres, cas.parametres[i]) << cas.nom << " " << i;
      EXPECT_EQ(s->resolutions[i].nbParametres, 2);
      EXPECT_EQ(s->resolutions[i].solutions, std::vector<std::string>{cas.solutions[i]}) << cas.nom << " " << i;
    }
    // The residual that is not a number is stored as 1e10.
    if (!cas.parametres.empty()) {
      EXPECT_EQ(valeur("NormeDuResiduFinal"), 1e10) << cas.nom;
    }
    if (rangEssai() == 0) {
      // The announced mode follows from the key in the case's data: "ChoixMultiple" contains
      // "Choix", "CalculMultiple" does not.
      const char* actif = std::string(cas.data).find("Choix") != std::string::npos ? "\t\t\tChoixMultiple actif\n"
                                                                                  : "\t\t\tCalculMultiple actif\n";
      EXPECT_NE(sortie.find(actif), std::string::npos) << cas.nom;
      for (std::size_t i = 0; i < cas.parametres.size(); ++i) {
        // The number printed is the variant's rank in the family, not a count of solves made:
        // "choix_seconde" solves once and prints "Resolution 2 sur 2".
        const std::string ligne = "\tResolution " + std::string(cas.solutions[i] == "S_0" ? "1" : "2") + " sur 2\n";
        EXPECT_NE(sortie.find(ligne), std::string::npos) << cas.nom << sortie;
      }
    } else {
      // Only process 0 reports progress.
      EXPECT_EQ(sortie.find("Resolution "), std::string::npos);
    }
  });
}

// A variant is solved when its choice value is not zero. {1, 0} keeps A_0 and S_0; {0, -2} keeps
// A_1 and S_1, so a negative value counts as chosen; {NaN, 0} keeps the first, as NaN compares
// unequal to zero. B has no family and is handed over unchanged to every variant.
INSTANTIATE_TEST_SUITE_P(
    Familles, Variantes,
    ::testing::Values(
        CasVariantes{"toutes", "{ CalculMultiple= 1 }", {}, {{"A_0", "B"}, {"A_1", "B"}}, {"S_0", "S_1"}},
        CasVariantes{"choix_premiere", "{ ChoixMultiple= C }", {1, 0}, {{"A_0", "B"}}, {"S_0"}},
        CasVariantes{"choix_seconde", "{ ChoixMultiple= C }", {0, -2}, {{"A_1", "B"}}, {"S_1"}},
        CasVariantes{"choix_nan", "{ ChoixMultiple= C }", {std::nan(""), 0}, {{"A_0", "B"}}, {"S_0"}}),
    [](const ::testing::TestParamInfo<CasVariantes>& i) { return std::string(i.param.nom); });

// No parameter name resolved as a family: N = 0, nothing is solved.
TEST_F(ModeleEF, SansFamilleRienNEstResolu)
{
  DossierPartage dossier;
  const std::string texte = "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
                            "  { Data= " + scalaire("V", 0) + " } }\n" +
                            blocEF("{ CalculMultiple= 1 }", "V", 1, "T", 1, "{ Champ= V }", scalaire("T", 0));
  lanceCas(dossier, texte, [] {
    ::testing::internal::CaptureStdout();
    modeleEF().ResoudreSiActif();
    const std::string sortie = ::testing::internal::GetCapturedStdout();
    // V is a single field, so there is no family to take the number of variants from and the
    // solver is never called.
    EXPECT_TRUE(SolveurEnregistreur::dernier->resolutions.empty());
    if (rangEssai() == 0) {
      // The mode is still announced, which shows that the run did take place and went through the
      // multiple calculation.
      EXPECT_NE(sortie.find("\t\t\tCalculMultiple actif\n"), std::string::npos);
    }
  });
}

// --- Face solvers and fields taken by name --------------------------------------

// Two face blocks of 1 and 2 parameters after a local solver of 3: 3 + 1 + 2
// names in that order, count 6, per-solver counts 3, 1, 2; each face solver
// is set up with the local solver's unknowns and the mesh.
TEST_F(ModeleEF, ParametresDesSolveursFrontiere)
{
  DossierPartage dossier;
  std::string champs, dependances;
  for (const char* n : {"L1", "L2", "L3", "F1", "G1", "G2"}) {
    champs += scalaire(n, 0);
    dependances += std::string(" { Champ= ") + n + " }";
  }
  std::string texte = "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
                      "  { Data= " + champs + " } }\n" +
                      blocEF("", "L1 L2 L3", 3, "T", 1, dependances, scalaire("T", 0));
  // A replaced length of 0 makes this an insertion. The "=" in the searched text matters: it keeps
  // the search from stopping at "{ SolveurLocal=".
  texte.replace(texte.find("    { Solveur="), 0,
                "    { SolveurFrontiereLocal= { Type= FaceEssai } { NbChampParametre= 1 } { ChampParametre= F1 } }\n"
                "    { SolveurFrontiereLocal= { Type= FaceEssai } { NbChampParametre= 2 } { ChampParametre= G1 G2 } }\n");
  lanceCas(dossier, texte, [] {
    ModeleElementsFinis& ef = modeleEF();
    EXPECT_EQ(ef.donneNomsParametres(), (std::vector<std::string>{"L1", "L2", "L3", "F1", "G1", "G2"}));
    EXPECT_EQ(ef.donneNbChampsParametres(), 6);
    EXPECT_EQ(ef.donneNbChampsParSolveur(), (std::vector<int>{3, 1, 2}));
    SolveurEnregistreur* s = SolveurEnregistreur::dernier;
    ASSERT_EQ(s->frontiere.size(), 2u);
    // The solver receives the address of the model's own vector, not of a copy.
    EXPECT_EQ(s->parSolveur, ef.donneNbChampsParSolveur().data());
    for (SolveurFrontiereLocal* f : s->frontiere) {
      auto* face = dynamic_cast<FaceEssai*>(f);
      ASSERT_TRUE(face);
      // The only solution field is the scalar T, hence a block size of 1.
      EXPECT_EQ(face->volume(), 1);
      EXPECT_EQ(face->dimension, 2);
      EXPECT_EQ(face->sommets, 3);
    }
    ef.ResoudreSiActif();
    ASSERT_EQ(s->resolutions.size(), 1u);
    EXPECT_EQ(s->resolutions[0].parametres, (std::vector<std::string>{"L1", "L2", "L3", "F1", "G1", "G2"}));
    EXPECT_EQ(s->resolutions[0].nbParametres, 6);
  });
}

// A field its owner replaces between two runs is the one the second run
// hands over: fields are taken by name at every run.
TEST_F(ModeleEF, DeuxResolutionsPrennentLesChampsANeuf)
{
  DossierPartage dossier;
  const std::string texte = "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
                            "  { Data= " + scalaire("V", 0) + " } }\n" +
                            blocEF("", "V", 1, "T", 1, "{ Champ= V }", scalaire("T", 0));
  lanceCas(dossier, texte, [] {
    ModeleElementsFinis& ef = modeleEF();
    SolveurEnregistreur* s = SolveurEnregistreur::dernier;
    ef.ResoudreSiActif();
    // The address of the owner's pointer: writing through it changes what every later search for
    // "V" yields.
    Champ_Par** slot = trouveChamp("V");
    ASSERT_TRUE(slot && *slot);
    Champ_Par* ancien = *slot;
    // The owner replaces its field by a new one of the same name.
    Champ_Par* nouveau = creeChamp_ParVide(ancien->getPartitionnement(), "P0C_Scalaire_Par", "V", 0, 0);
    ASSERT_TRUE(nouveau);
    *slot = nouveau;
    ef.ResoudreSiActif();
    ASSERT_EQ(s->resolutions.size(), 2u);
    // Compared by address, since both fields are called "V" and their names could not tell the
    // runs apart.
    EXPECT_EQ(s->resolutions[0].champs, std::vector<Champ_Par*>{ancien});
    EXPECT_EQ(s->resolutions[1].champs, std::vector<Champ_Par*>{nouveau});
    *slot = ancien;
    // Deleted only after the slot points to the first field again, so the owner destroys its own
    // field and this one is freed once.
    delete nouveau;
  });
}

// The condition field of the linked condition model, taken anew before
// every solve: the model rebuilds it at each of its runs.
TEST_F(ModeleEF, ConditionsDuModeleCLAChaqueResolution)
{
  DossierPartage dossier;
  const std::string texte =
      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
      "  { Data= " + scalaire("V", 0) +
      "    { Champ= { Type= P1_Scalaire_Par } { Nom= D } { Data= ValeurItem 1 1 } }\n"
      "    { Champ= { Type= P1_Scalaire_Par } { Nom= W } { Data= ValeurItem 1 3 } } } }\n"
      "{ CL= { Type= ModeleCLSurChamps } { Dependance= { Maillage= Maillage } { Champ= D } { Champ= W } }\n"
      "  { Data= { Dimension= 1 } { ChampsParametres= D W } } }\n" +
      blocEF("", "V", 1, "T", 1, "{ Champ= V } { ModeleCL= CL }", scalaire("T", 0));
  lanceCas(dossier, texte, [] {
    auto* cl = dynamic_cast<ModeleConditionsLimites*>(trouveModele("CL"));
    ASSERT_TRUE(cl);
    SolveurEnregistreur* s = SolveurEnregistreur::dernier;
    std::vector<ChampCL_Par*> attendus;
    for (int run = 0; run < 2; ++run) {
      // The condition model runs before the finite-element model in each turn, and its field is
      // noted between the two, because that is the one the solve must receive.
      cl->ResoudreSiActif();
      attendus.push_back(cl->donneChampCL());
      modeleEF().ResoudreSiActif();
    }
    ASSERT_EQ(s->resolutions.size(), 2u);
    for (int run = 0; run < 2; ++run) {
      EXPECT_TRUE(attendus[run]);
      // The addresses are compared without being followed, so it does not matter whether the first
      // run's field still exists.
      EXPECT_EQ(s->resolutions[run].cl, attendus[run]) << run;
    }
  });
}

// A non-linear global solver receives the models of "Dependance.Modele" in
// their order, solves, and its converged flag reaches the result field. Every
// node is imposed at 3: the loop converges at once.
TEST_F(ModeleEF, SolveurNonLineaireRecoitLesModelesEtDonneSonCode)
{
  DossierPartage dossier;
  const std::string texte =
      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
      "  { Data= { Champ= { Type= P0C_Vecteur_Par } { Nom= Vitesse } { Data= 1 2 0 0 } }\n" +
      scalaire("Source", 0) + scalaire("Conductivite", 1) +
      "    { Champ= { Type= P1_Scalaire_Par } { Nom= D } { Data= ValeurItem 1 1 } }\n"
      "    { Champ= { Type= P1_Scalaire_Par } { Nom= W } { Data= ValeurItem 1 3 } } } }\n"
      "{ Autres= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } } { Data= " + scalaire("X", 0) +
      " } }\n"
      "{ CL= { Type= ModeleCLSurChamps } { Dependance= { Maillage= Maillage } { Champ= D } { Champ= W } }\n"
      "  { Data= { Dimension= 1 } { ChampsParametres= D W } } }\n"
      "{ EF= { Type= ModeleElementsFinis }\n"
      "  { Dependance= { Maillage= Maillage } { ModeleCL= CL } { Champ= Vitesse } { Champ= Source }"
      " { Champ= Conductivite } { Modele= Autres , Champs } }\n"
      "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= T } } " + scalaire("CodeDeConvergenceNL", -1) +
      "    { SolveurLocal= { Type= ConvectionDiffusionEST } { NbChampParametre= 3 }"
      " { ChampParametre= Vitesse Source Conductivite } { NbChampSolution= 1 } { ChampSolution= T } }\n"
      "    { Solveur= { Type= SolveurNonLineaire } { Precision= 1e-10 } }\n"
      "  } }\n";
  // Capture surrounds the whole case, so it also holds what is printed while the models are
  // created and linked, before the check begins.
  testing::internal::CaptureStdout();
  lanceCas(dossier, texte, [] {
    auto* solveur = dynamic_cast<SolveurNonLineaire*>(modeleEF().donneSolveurGlobal());
    ASSERT_TRUE(solveur);
    // The order is that of the "Modele=" key, Autres then Champs, although the file declares
    // Champs first.
    EXPECT_EQ(solveur->donneModeles(), (std::vector<Modele*>{trouveModele("Autres"), trouveModele("Champs")}));
    // Must precede the solve: this run builds the condition field from D = 1 and W = 3 that
    // imposes the value 3 at every node.
    trouveModele("CL")->ResoudreSiActif();
    modeleEF().ResoudreSiActif();
    EXPECT_EQ(valeur("CodeDeConvergenceNL"), 1.0);
    Champ_Par** t = trouveChamp("T");
    ASSERT_TRUE(t && *t);
    // Own nodes only; each process checks its part, and together they cover the mesh.
    for (int k = (*t)->getIndiceDebut(); k < (*t)->getIndiceFin(); ++k) EXPECT_NEAR((*t)->getValeur(k, 0), 3.0, 1e-9);
  });
  const std::string sortie = testing::internal::GetCapturedStdout();
  // Each model handed over is counted on every process.
  EXPECT_NE(sortie.find("size=2\n"), std::string::npos) << sortie;
}

}  // namespace
