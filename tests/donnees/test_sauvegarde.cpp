/*
 * Checks what ManagerDeFichier leaves on disk and in memory when a data file is saved. New values
 * go to a ".tmp" file beside the data file through ouvreEcritureCle and fermeEcritureCle, and
 * sauve merges them into the data file and its parsed includes. The tree holds offsets into those
 * files, so after a save the tests read again through the same manager and also compare it with a
 * fresh load. Refused saves must leave the files and the readable values as they were.
 */
#include "donnees/ManagerDeFichier.h"
#include "OutilsDonnees.h"

#include <filesystem>
#include <memory>
#include <sstream>

namespace {

class SauvegardeTest : public TestDonnees {};

// The text holds the file name and each key with the start and end offsets of its value, so two
// equal dumps mean equal positions as well as equal names.
std::string dump(const ManagerDeFichier& m)
{
  std::ostringstream flux;
  afficheArbreCle(flux, m.donneNoeudCle());
  return flux.str();
}

int entier(ManagerDeFichier& m, const char* chemin)
{
  // No file here holds -99, so a read that leaves v untouched cannot pass for a success.
  int v = -99;
  m.lireCleFormatee(v, chemin);
  return v;
}

TEST_F(SauvegardeTest, EachSaveAddsBlanksAndOffsetsFollowTheSavedFile)
{
  ecrit("s.kwd", "{ A= 1 }\n{ B= { C= 2 } }\n");
  ManagerDeFichier m("s.kwd");
  // A value runs from just after '=' to the closing brace, blanks included, and the writer puts
  // one more blank on each side. " 1 " takes 3 bytes, then 5, then 7; after the first save A spans
  // offsets 4 to 9.
  const char* attendus[] = {
    "{ A=  1  }\n{ B=\n   { C=  2  }\n}\n",
    "{ A=   1   }\n{ B=\n   { C=   2   }\n}\n",
  };
  // The second round reads its values through the offsets set by the first save, so stale offsets
  // would show up as wrong text.
  for (const char* attendu : attendus) {
    m.sauve();
    EXPECT_EQ(lit("s.kwd"), attendu);
    EXPECT_FALSE(existe("s.kwd~"));
    ManagerDeFichier relu("s.kwd");
    EXPECT_EQ(dump(m), dump(relu)) << "offsets in memory are those of the saved file";
    EXPECT_EQ(entier(m, "A"), 1);
    EXPECT_EQ(entier(m, "B.C"), 2);
  }
}

TEST_F(SauvegardeTest, WrittenValuesLiveInTheTemporaryFileUntilSaved)
{
  ecrit("s.kwd", "{ A= 1 }\n{ B= { C= 2 } }\n");
  ManagerDeFichier m("s.kwd");

  // The stream writes into the temporary file; fermeEcritureCle must get the same stream and path
  // to end the entry and attach it to the tree. Data.X does not exist yet, so this write also
  // creates its path.
  std::ofstream* flux = m.ouvreEcritureCle("Data.X");
  *flux << 5;
  m.fermeEcritureCle(flux, "Data.X");
  flux = m.ouvreEcritureCle("A");
  *flux << 7;
  m.fermeEcritureCle(flux, "A");

  // One line per write, in writing order, each with its full dotted path.
  EXPECT_EQ(lit("s.kwd.tmp"), "{Data.X= 5}\n{A= 7}\n");
  EXPECT_EQ(entier(m, "Data.X"), 5);
  EXPECT_EQ(entier(m, "A"), 7);
  EXPECT_EQ(entier(m, "B.C"), 2);
  // A manager on a single key names the file that holds its value, here the temporary one until
  // the save.
  std::unique_ptr<ManagerDeFichier> x(m.creeManagerCle("Data.X"));
  EXPECT_EQ(x->donneNomFichier(), "s.kwd.tmp");

  {
    // Another manager on the file takes the written values back.
    ManagerDeFichier autre("s.kwd");
    // Loading reads the data file alone; the waiting values come in with relitTemporaire.
    EXPECT_FALSE(autre.existeCle("Data.X"));
    EXPECT_EQ(entier(autre, "A"), 1);
    autre.relitTemporaire();
    EXPECT_EQ(entier(autre, "Data.X"), 5);
    EXPECT_EQ(entier(autre, "A"), 7);
  }

  m.sauve();
  EXPECT_FALSE(existe("s.kwd.tmp"));
  EXPECT_EQ(entier(m, "Data.X"), 5);
  ManagerDeFichier relu("s.kwd");
  EXPECT_EQ(entier(relu, "Data.X"), 5);
  EXPECT_EQ(entier(relu, "A"), 7);
  EXPECT_EQ(entier(relu, "B.C"), 2);
}

TEST_F(SauvegardeTest, FailedSaveLeavesFilesAndTreeAsTheyWere)
{
  const std::string texte = "{ A= 1 }\n{ B= { C= 2 } }\n";
  ecrit("s.kwd", texte);
  ManagerDeFichier m("s.kwd");
  std::ofstream* flux = m.ouvreEcritureCle("Data.X");
  *flux << 5;
  m.fermeEcritureCle(flux, "Data.X");

  std::filesystem::create_directory("s.kwd~");  // the backup cannot be written
  ::testing::internal::CaptureStdout();
  m.sauve();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Erreur : le fichier 's.kwd' n'a pas pu etre sauve\n");
  EXPECT_EQ(lit("s.kwd"), texte);
  // The value 5 exists nowhere else yet, so deleting the temporary file after a failed save would
  // lose it.
  EXPECT_TRUE(existe("s.kwd.tmp"));
  EXPECT_EQ(entier(m, "Data.X"), 5);
  EXPECT_EQ(entier(m, "B.C"), 2);

  // A block alone is not a file: saving it would replace the whole file.
  std::unique_ptr<ManagerDeFichier> b(m.creeManagerCle("B"));
  ::testing::internal::CaptureStdout();
  b->sauve();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Erreur : la cle 'B' n'est pas un fichier et ne peut pas etre sauvee seule\n");
  EXPECT_EQ(lit("s.kwd"), texte);

  // A data file that no syntax parsed is never replaced by its empty tree.
  ecrit("donnees.KWD", "{ A= 1 }");
  // The extension is matched with its case, so "KWD" selects no syntax and the tree stays empty.
  ManagerDeFichier nonLu("donnees.KWD");
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(nonLu.sauve());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Erreur : le fichier 'donnees.KWD' n'a pas ete lu comme fichier de donnees : il n'est pas remplace\n");
  EXPECT_EQ(lit("donnees.KWD"), "{ A= 1 }");

  std::filesystem::remove("s.kwd~");
  // The same manager can retry once the obstacle is gone; the failed attempt has not used up the
  // waiting value.
  m.sauve();
  ManagerDeFichier relu("s.kwd");
  EXPECT_EQ(entier(relu, "Data.X"), 5);
  EXPECT_EQ(entier(relu, "B.C"), 2);
}

TEST_F(SauvegardeTest, SaveRewritesParsedIncludesOnlyAndSaveAsMovesTheFile)
{
  const std::string maillage = "3 2 1 3\n0 0\n1 0\n0 1\n1 2 3\n";
  const std::string autre = "autre maillage\n";
  ecrit("mesh.t", maillage);
  ecrit("autre.t", autre);
  ecrit("sous.kwd", "{ K= 9 }");
  ecrit("boucle.kwd", "{ R: cas.kwd }");
  // One link of each kind: a mesh, a data file, a name with no file behind it, and a file that
  // links back to this one. The backward link is not followed but stays in the tree, which is why
  // boucle.kwd is still written with its R line.
  ecrit("cas.kwd", "{ M: mesh.t } { S: sous.kwd } { Manque: manque.kwd } { Cycle: boucle.kwd }");
  ::testing::internal::CaptureStdout();
  ManagerDeFichier m("cas.kwd");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Erreur : inclusion circulaire du fichier 'cas.kwd', inclus par la cle R du fichier 'boucle.kwd', ligne 1 "
            ": le lien est ignore\n");
  m.ecritLienCle("autre.t", "N");
  EXPECT_STREQ(m.donneFichierCle("N"), "autre.t");

  m.sauve();
  EXPECT_EQ(lit("mesh.t"), maillage) << "a mesh file is never rewritten";
  EXPECT_EQ(lit("autre.t"), autre) << "a link written by ecritLienCle names a file it never parsed";
  EXPECT_FALSE(existe("manque.kwd")) << "a missing linked file is not created";
  EXPECT_EQ(lit("sous.kwd"), "{ K=  9  }\n");
  EXPECT_EQ(lit("boucle.kwd"), "{ R: cas.kwd }\n");
  EXPECT_EQ(lit("cas.kwd"),
            "{ M: mesh.t }\n{ S: sous.kwd }\n{ Manque: manque.kwd }\n{ Cycle: boucle.kwd }\n{ N: autre.t }\n");
  for (const char* f : {"cas.kwd~", "sous.kwd~", "mesh.t~", "cas.kwd.tmp"}) EXPECT_FALSE(existe(f)) << f;

  ::testing::internal::CaptureStdout();
  {
    // This load meets the same cycle and prints the same message, hence the capture around it.
    ManagerDeFichier relu("cas.kwd");
    EXPECT_EQ(entier(relu, "S.K"), 9);
    EXPECT_STREQ(relu.donneFichierCle("M"), "mesh.t");
    std::string mot;
    relu.lireCleFormatee(mot, "N");
    // Reading a link key reads the text of the linked file, so N gives the first word of autre.t.
    EXPECT_EQ(mot, "autre");
  }
  ::testing::internal::GetCapturedStdout();

  // One include linked twice is read from its old text both times and
  // replaced once.
  ecrit("d.kwd", "{ V= 3 } { W= 4 }");
  ecrit("diamant.kwd", "{ P: d.kwd } { Q: d.kwd }");
  {
    ManagerDeFichier diamant("diamant.kwd");
    diamant.sauve();
    // One blank more on each side, not two, although both P and Q lead here.
    EXPECT_EQ(lit("d.kwd"), "{ V=  3  }\n{ W=  4  }\n");
    EXPECT_EQ(entier(diamant, "P.W"), 4);
    EXPECT_EQ(entier(diamant, "Q.W"), 4);
  }

  // Save as: the new file becomes the manager's file; the old one stays.
  const std::string avant = lit("cas.kwd");
  ecrit("v.kwd", "{ A= 1 }");
  ManagerDeFichier v("v.kwd");
  v.sauveSous("copie.kwd");
  EXPECT_STREQ(v.getNomFichier(), "copie.kwd");
  EXPECT_EQ(lit("copie.kwd"), "{ A=  1  }\n");
  EXPECT_EQ(lit("v.kwd"), "{ A= 1 }");
  // The value moved one byte with the added blank, so this read works because the offsets now
  // follow copie.kwd.
  EXPECT_EQ(entier(v, "A"), 1);
  EXPECT_EQ(lit("cas.kwd"), avant);
}

}  // namespace
