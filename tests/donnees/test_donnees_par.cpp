// Writes and saves called from every process, as every model's code calls
// them: only the master touches the files, every process gets its outcome and
// the same offsets.
#include "commun/ContexteEssai.h"
#include "OutilsDonnees.h"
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
