// Writes and saves called from every process, as every model's code calls
// them: only the master touches the files, every process gets its outcome and
// the same offsets.
#include "commun/ContexteEssai.h"
#include "OutilsDonnees.h"
#include "donnees/ClesJamaisLues.h"
#include "donnees/ManagerDeFichier.h"

#include <mpi.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// One folder for all processes: made by rank 0, its name sent to the others.
class DonneesParTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char nom[4096] = {};
    if (rangEssai() == 0) {
      std::string modele = (std::filesystem::temp_directory_path() / "nuv_donnees_par_XXXXXX").string();
      ASSERT_NE(mkdtemp(modele.data()), nullptr);
      modele.copy(nom, sizeof nom - 1);
    }
    MPI_Bcast(nom, sizeof nom, MPI_CHAR, 0, MPI_COMM_WORLD);
    dossier = nom;
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
    ancien = std::filesystem::current_path();
    std::filesystem::current_path(dossier);
  }
  void TearDown() override
  {
    MPI_Barrier(MPI_COMM_WORLD);
    std::filesystem::current_path(ancien);
    if (rangEssai() == 0) std::filesystem::remove_all(dossier);
  }
  // Written by rank 0, seen by all.
  static void prepare(const std::map<std::string, std::string>& fichiers)
  {
    if (rangEssai() == 0)
      for (const auto& [nom, texte] : fichiers) TestDonnees::ecrit(nom, texte);
    MPI_Barrier(MPI_COMM_WORLD);
  }

  std::filesystem::path dossier;
  std::filesystem::path ancien;
};

TEST_F(DonneesParTest, EveryProcessWritesAndSavesOnceThroughTheMaster)
{
  prepare({{"d.kwd", "{ V= 3 }"}, {"cas.kwd", "{ A= 1 } { P: d.kwd } { B= { C= 2 } }"}});
  ::testing::internal::CaptureStdout();
  ManagerDeFichier m("cas.kwd");
  for (const char* cle : {"P.V", "B.N", "A"}) {
    std::ofstream* flux = m.ouvreEcritureCle(cle);
    ASSERT_TRUE(*flux) << cle;
    *flux << 100;
    EXPECT_TRUE(m.fermeEcritureCle(flux, cle));
  }
  EXPECT_TRUE(m.ecritLienCle("mesh.t", "M"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  MPI_Barrier(MPI_COMM_WORLD);
  EXPECT_EQ(TestDonnees::lit("cas.kwd.tmp"), "{B.N= 100}\n{A= 100}\n{M:mesh.t}\n") << "written once";
  EXPECT_EQ(TestDonnees::lit("d.kwd.tmp"), "{V= 100}\n");
  for (const char* cle : {"P.V", "B.N", "A"}) {
    int v = 0;
    m.lireCleFormatee(v, cle);
    EXPECT_EQ(v, 100) << cle << " on rank " << rangEssai();
  }

  EXPECT_TRUE(m.sauve());
  EXPECT_EQ(TestDonnees::lit("cas.kwd"),
            "{ A= 100 }\n{ P: d.kwd }\n{ B=\n   { C=  2  }\n   { N= 100 }\n}\n{ M: mesh.t }\n");
  EXPECT_EQ(TestDonnees::lit("d.kwd"), "{ V= 100 }\n");
  EXPECT_FALSE(TestDonnees::existe("cas.kwd.tmp"));
  EXPECT_FALSE(TestDonnees::existe("cas.kwd~"));
  ManagerDeFichier relu("cas.kwd");
  EXPECT_EQ(TestDonnees::contenuArbre(m), TestDonnees::contenuArbre(relu)) << "rank " << rangEssai();
  MPI_Barrier(MPI_COMM_WORLD);
}

TEST_F(DonneesParTest, RefusalsAreTheSameOnEveryProcessAndChangeNothing)
{
  prepare({{"d.kwd", "{ V= 3 }"}, {"cas.kwd", "{ P: d.kwd } { Q: d.kwd } { B= { C= 2 } }"}});
  ManagerDeFichier m("cas.kwd");
  std::ofstream* flux = m.ouvreEcritureCle("P.V");
  *flux << 8;
  EXPECT_TRUE(m.fermeEcritureCle(flux, "P.V"));
  MPI_Barrier(MPI_COMM_WORLD);
  const auto avant = TestDonnees::instantane();

  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(m.sauve());
  flux = m.ouvreEcritureCle("B");
  EXPECT_FALSE(*flux);
  EXPECT_FALSE(m.fermeEcritureCle(flux, "B"));
  const std::string sortie = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(sortie, rangEssai() == 0 ? "Erreur : le fichier 'd.kwd' est inclus plusieurs fois avec des contenus "
                                       "differents : la sauvegarde est refusee\n"
                                       "Erreur : la cle 'B' a des sous-cles : sa valeur ne peut pas etre ecrite "
                                       "d'un bloc\n"
                                     : "");
  MPI_Barrier(MPI_COMM_WORLD);
  EXPECT_EQ(TestDonnees::instantane(), avant);
  int v = 0;
  m.lireCleFormatee(v, "P.V");
  EXPECT_EQ(v, 8);
  m.lireCleFormatee(v, "Q.V");
  EXPECT_EQ(v, 3);
}

}  // namespace

namespace {

// The keys no model looked up, combined over the processes: a key read on
// one process only counts as read; what nobody read is named once, by its
// outermost unread key, with its file and line.
TEST_F(DonneesParTest, UnreadKeysAreThoseNoProcessLookedUp)
{
  prepare({{"sous.kwd", "{ K= 1 }\n{ Kk= 2 }\n"},
           {"cas.kwd", "{ A= 1 }\n{ B= { C= 2 } { Cc= 3 } }\n{ Seul= 4 }\n{ Oublie= { D= 5 } }\n"
                       "{ commentaire }\n{ L= 1 , 2 }\n{ I: sous.kwd }\n{ Flux= { E= 6 } }\n"
                       "{ Teste= 7 }\n"}});
  ManagerDeFichier m("cas.kwd");
  int v = 0;
  m.lireCleFormatee(v, "A");
  m.lireCleFormatee(v, "B.C");
  m.lireCleFormatee(v, "L[1]");
  m.lireCleFormatee(v, "I.K");
  EXPECT_TRUE(m.existeCle("Teste"));
  // Read whole by a reader of its own: its keys count as read.
  delete m.ouvreFluxCle("Flux");
  // Read on the last process only.
  if (rangEssai() == contexteParallele->donneNbProcesseurs() - 1) m.lireCleFormatee(v, "Seul");
  // Written by the program: not a key of the file.
  std::ofstream* ecriture = m.ouvreEcritureCle("Nouvelle");
  *ecriture << 8;
  m.fermeEcritureCle(ecriture, "Nouvelle");

  std::size_t nombre = 0;
  const std::vector<CleJamaisLue> cles = clesJamaisLues(m, 2, &nombre);
  const std::vector<CleJamaisLue> toutes = clesJamaisLues(m, 50, nullptr);
  if (rangEssai() != 0) {
    EXPECT_TRUE(cles.empty() && toutes.empty()) << "the list is the master's";
    return;
  }
  EXPECT_EQ(nombre, 4u);
  ASSERT_EQ(cles.size(), 2u) << "the list is bounded, the count is not";
  EXPECT_EQ(cles[0].chemin, "B.Cc");
  EXPECT_EQ(cles[0].fichier, "cas.kwd");
  EXPECT_EQ(cles[0].ligne, 2);
  EXPECT_EQ(cles[1].chemin, "Oublie");
  EXPECT_EQ(cles[1].ligne, 4);

  ASSERT_EQ(toutes.size(), 4u);
  EXPECT_EQ(toutes[2].chemin, "L[0]");
  EXPECT_EQ(toutes[2].ligne, 6);
  EXPECT_EQ(toutes[3].chemin, "I.Kk");
  EXPECT_EQ(toutes[3].fichier, "sous.kwd");
  EXPECT_EQ(toutes[3].ligne, 2);
}

// A key nobody read is told apart from the usual misspelling when its block
// shows why: written again after a first writing that alone is read (not a
// list's next value, nor a repeat whose later writings are read too), or
// named with other letter case than a key of the block that was read or
// asked for on the master.
TEST_F(DonneesParTest, UnreadKeysSayWhatTheyMayMean)
{
  prepare({{"cas.kwd", "{ S= { Precision= 1e-10 }\n{ Precision= 1e-1 } }\n"
                       "{ L= 1 , 2 }\n"
                       "{ R= { A= 1 } { A= 2 } { A= 3 } }\n"
                       "{ C= { precision= 1 } { Autre= 2 } }\n"
                       "{ D= { Data= 1 } { data= 2 } { DATA= 3 } }\n"
                       "{ T= { type= X } }\n"}});
  ManagerDeFichier m("cas.kwd");
  double v = 0;
  m.lireCleFormatee(v, "S.Precision");
  m.lireCleFormatee(v, "L");
  m.lireCleFormatee(v, "R.A[0]");
  m.lireCleFormatee(v, "R.A[1]");
  EXPECT_FALSE(m.existeCle("C.Precision"));
  m.lireCleFormatee(v, "D.Data");
  // Type asked for by another process only: no name to offer on the master.
  EXPECT_FALSE(m.existeCle(rangEssai() == 0 ? "T.Nom" : "T.Type"));
  const std::vector<CleJamaisLue> cles = clesJamaisLues(m, 50, nullptr);
  ::testing::internal::CaptureStdout();
  signaleClesJamaisLues(m);
  const std::string sortie = ::testing::internal::GetCapturedStdout();
  if (rangEssai() != 0) return;
  const std::string casse = " ? (les majuscules comptent)";
  const std::vector<std::pair<std::string, std::string>> attendues = {
    {"S.Precision[1]", "cle ecrite deux fois (lignes 1 et 2) : la premiere est lue"},
    {"L[1]", ""},
    {"R.A[2]", ""},
    {"C.precision", "voulez-vous dire Precision" + casse},
    {"C.Autre", ""},
    {"D.data", "voulez-vous dire Data" + casse},
    {"D.DATA", "voulez-vous dire Data" + casse},
    {"T.type", ""},
  };
  ASSERT_EQ(cles.size(), attendues.size());
  for (std::size_t i = 0; i < cles.size(); ++i) {
    EXPECT_EQ(cles[i].chemin, attendues[i].first);
    EXPECT_EQ(cles[i].remarque, attendues[i].second) << cles[i].chemin;
  }
  EXPECT_NE(sortie.find("Attention : cle jamais lue : S.Precision[1] (cas.kwd, ligne 2) : cle ecrite deux fois "
                        "(lignes 1 et 2) : la premiere est lue\n"),
            std::string::npos)
      << sortie;
  EXPECT_NE(sortie.find("Attention : cle jamais lue : L[1] (cas.kwd, ligne 3)\n"), std::string::npos) << sortie;
}

// Once the processes have shared their marks, one process alone (a run that
// stops on an error) names only the keys that none read: here a key read on
// the last process only before the sharing is not named, whichever process
// asks, and one read after it counts for the process that read it.
TEST_F(DonneesParTest, SharedMarksLetOneProcessNameTheKeysNoneRead)
{
  prepare({{"cas.kwd", "{ A= 1 }\n{ Seul= 2 }\n{ Oubli= 3 }\n{ Apres= 4 }\n"}});
  const int P = contexteParallele->donneNbProcesseurs();
  ManagerDeFichier m("cas.kwd");
  double v = 0;
  m.lireCleFormatee(v, "A");
  if (rangEssai() == P - 1) m.lireCleFormatee(v, "Seul");
  partageClesLues(m);
  m.lireCleFormatee(v, "Apres");
  std::size_t nombre = 0;
  const std::vector<CleJamaisLue> cles = clesJamaisLuesSansEchange(m, 50, &nombre);
  ASSERT_EQ(nombre, 1u);
  ASSERT_EQ(cles.size(), 1u);
  EXPECT_EQ(cles[0].chemin, "Oubli");
  EXPECT_EQ(cles[0].ligne, 3);
}

// Processes whose files differ hold different keys: their marks cannot be
// matched, so the master reports from its own and says so once; the slip
// it sees is still named, and a number key the others read wrong is said
// once, however many of them read it.
TEST_F(DonneesParTest, UnreadKeysOfProcessesWithOtherFilesAreTheMasters)
{
  if (contexteParallele->donneNbProcesseurs() < 2) GTEST_SKIP() << "one process sees one file";
  prepare({{"maitre.kwd", "{ A= 1 }\n{ Mal= 2 }\n"}, {"autre.kwd", "{ A= 1 }\n{ B= }\n{ C= 3 }\n"}});
  ManagerDeFichier m(rangEssai() == 0 ? "maitre.kwd" : "autre.kwd");
  double v = 0;
  m.lireCleFormatee(v, "A");
  if (rangEssai() != 0) m.lireCleFormatee(v, "B");
  ::testing::internal::CaptureStdout();
  signaleClesJamaisLues(m);
  const std::string sortie = ::testing::internal::GetCapturedStdout();
  if (rangEssai() != 0) {
    EXPECT_EQ(sortie, "");
    return;
  }
  EXPECT_EQ(sortie,
            "Attention : la cle B (autre.kwd, ligne 2) vaut '' : un nombre est attendu, la valeur 1 est gardee\n"
            "Attention : les processus ne voient pas les memes cles des fichiers de donnees : les cles jamais lues "
            "sont celles du maitre\n"
            "Attention : cle jamais lue : Mal (maitre.kwd, ligne 2)\n");
}

// A number key whose value is empty is said once by the master, whichever
// processes read it: at once when the master read it, at the report of the
// never-read keys when only other processes did.
TEST_F(DonneesParTest, NumberKeyWarningsReachTheMasterOnce)
{
  prepare({{"cas.kwd", "{ Tous= }\n{ Dernier= }\n{ Autres= }\n"}});
  const int P = contexteParallele->donneNbProcesseurs();
  ::testing::internal::CaptureStdout();
  ManagerDeFichier m("cas.kwd");
  double v = 0;
  m.lireCleFormatee(v, "Tous");
  m.lireCleFormatee(v, "Tous");
  if (rangEssai() == P - 1) m.lireCleFormatee(v, "Dernier");
  if (rangEssai() != 0) m.lireCleFormatee(v, "Autres");
  signaleClesJamaisLues(m);
  const std::string sortie = ::testing::internal::GetCapturedStdout();
  if (rangEssai() != 0) {
    EXPECT_EQ(sortie, "");
    return;
  }
  const auto gardee = [](const char* cle, int ligne) {
    return std::string("Attention : la cle ") + cle + " (cas.kwd, ligne " + std::to_string(ligne) +
           ") vaut '' : un nombre est attendu, la valeur 0 est gardee\n";
  };
  const std::string tous = gardee("Tous", 1);
  const std::string dernier = gardee("Dernier", 2);
  const std::string autres = gardee("Autres", 3);
  // The master read Tous twice and says it each time, as it reads it.
  std::string attendu = tous + tous;
  if (P == 1) attendu += dernier + "Attention : cle jamais lue : Autres (cas.kwd, ligne 3)\n";
  else attendu += dernier + autres;
  EXPECT_EQ(sortie, attendu);
}

}  // namespace
