// The terminal answers of a mesher run: the master reads them and every
// process receives the same answers, end of input included.
#include "maillage/remailleur/SourceEntreeRemailleur.h"

#include "EssaiRemailleur.h"
#include "commun/DossierTemporaire.h"
#include "utilitaires/Processus.h"

#include <gtest/gtest.h>

#include <mpi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

TEST(SourceEntreeDiffusee, ToutLeMondeLitCeQueLeMaitreLit)
{
  int rang = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rang);
  declareProcessus(rang, 0, 0, MPI_COMM_WORLD, MPI_COMM_WORLD);
  // Only the master has a terminal; a line longer than the limit is cut.
  const std::string longue(250, 'x');
  std::unique_ptr<SourceEntreeChaine> terminal;
  if (rang == 0) terminal = std::make_unique<SourceEntreeChaine>("4\n\n  0.5,1,0.25 9\n" + longue + "\n7");
  SourceEntreeDiffusee source(terminal.get());

  std::vector<std::string> lus;
  std::string texte;
  ASSERT_TRUE(source.lisLigne(texte));
  lus.push_back(texte);
  ASSERT_TRUE(source.lisLigne(texte));
  lus.push_back(texte);
  ASSERT_TRUE(source.lisMot(texte));
  lus.push_back(texte);
  ASSERT_TRUE(source.lisMot(texte));
  lus.push_back(texte);
  // The rest of the line after the word, then the long line.
  ASSERT_TRUE(source.lisLigne(texte));
  lus.push_back(texte);
  ASSERT_TRUE(source.lisLigne(texte));
  lus.push_back(texte);
  ASSERT_TRUE(source.lisMot(texte));
  lus.push_back(texte);
  EXPECT_EQ(lus, (std::vector<std::string>{"4", "", "0.5,1,0.25", "9", "", std::string(200, 'x'), "7"}));
  // At the end every process gets the end, and an empty answer.
  texte = "reste";
  EXPECT_FALSE(source.lisLigne(texte));
  EXPECT_EQ(texte, "");
  EXPECT_FALSE(source.lisMot(texte));
  oublieProcessus();
}

TEST(SourceEntreeDiffusee, SansContexteLeProcessusLitSeul)
{
  SourceEntreeChaine terminal("1 2\n");
  SourceEntreeDiffusee source(&terminal);
  std::string texte;
  ASSERT_TRUE(source.lisLigne(texte));
  EXPECT_EQ(texte, "1 2");
  EXPECT_FALSE(source.lisMot(texte));
}

// A mesher run whose script asks the terminal (the zoner's sphere): as under
// mpirun, only the master has a terminal, and every process's mesher must
// take the master's answer rather than meet the end of an empty input.
TEST(SourceEntreeDiffusee, LeRemailleurPrendLeTerminalDuMaitre)
{
  int rang = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rang);
  declareProcessus(rang, 0, 0, MPI_COMM_WORLD, MPI_COMM_WORLD);
  DossierTemporaire dossier;
  const std::string terminal = dossier / "terminal";
  std::ofstream(terminal) << "0.5,0.5,0.3\n";
  ASSERT_NE(std::freopen(rang == 0 ? terminal.c_str() : "/dev/null", "r", stdin), nullptr);
  remailleurFixeNiveauAffichage(1);
  MaillageDonne donne = carreDeuxTriangles();
  const MaillageRemailleur source = donne.record();
  double* qualites = nullptr;
  testing::internal::CaptureStdout();
  // Parameters, the zoner's switch, end of parameters, end of the run.
  MaillageRemailleur* resultat = remailleurNormal(&source, "4\n15\n0\n0\n", 0, 1, &qualites);
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_NE(sortie.find("dim = 2"), std::string::npos) << "rank " << rang << " took no sphere:\n" << sortie;
  if (resultat) remailleurLibere(resultat);
  std::free(resultat);
  std::free(qualites);
  std::freopen("/dev/null", "r", stdin);
  oublieProcessus();
}
