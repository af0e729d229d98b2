#include "donnees/BaliseKWDC.h"
#include "donnees/Chargeur.h"
#include "donnees/ManagerDeFichier.h"
#include "OutilsDonnees.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

namespace {

class ChargementTest : public TestDonnees {};

TEST_F(ChargementTest, LinksLoadKwdFilesAndOnlyNameOtherFiles)
{
  ecrit("mesh.t", "3 2 1 3\n0 0\n1 0\n0 1\n1 2 3\n");
  ecrit("sous.kwd", "{ K= 9 } { L= { P= 5 } }");
  ecrit("cas.kwd",
        "{ Maillage= { M: mesh.t } { Inclus: sous.kwd } { Apres= 6 } }\n"
        "{ Absent: manque.kwd }\n");
  ManagerDeFichier m("cas.kwd");

  // A file that no syntax reads is only named.
  EXPECT_STREQ(m.donneFichierCle("Maillage.M"), "mesh.t");
  std::unique_ptr<ManagerDeFichier> maille(m.creeManagerCle("Maillage.M"));
  ASSERT_NE(maille, nullptr);
  EXPECT_EQ(maille->donneNoeudCle()->nombreEnfants(), 0);
  EXPECT_EQ(maille->debutValeur(), 0);
  int premier = 0;
  m.lireCleFormatee(premier, "Maillage.M");
  EXPECT_EQ(premier, 3) << "reading the link gives the first word of the linked file";
  std::istream* flux = m.ouvreFluxCle("Maillage.M");
  EXPECT_EQ(m.fermeFluxCle(flux, "Maillage.M"), 0) << "a link's value is its whole file";

  // A kwd file's keys become the link's children, with offsets in that file.
  int k = 0, p = 0, apres = 0;
  m.lireCleFormatee(k, "Maillage.Inclus.K");
  m.lireCleFormatee(p, "Maillage.Inclus.L.P");
  m.lireCleFormatee(apres, "Maillage.Apres");
  EXPECT_EQ(k, 9);
  EXPECT_EQ(p, 5);
  EXPECT_EQ(apres, 6) << "the enclosing file goes on after the link";
  EXPECT_STREQ(m.donneFichierCle("Maillage.Inclus.L.P"), "sous.kwd");
  EXPECT_STREQ(m.donneFichierCle("Maillage.Apres"), "cas.kwd");
  EXPECT_STREQ(m.donneFichierCle("Maillage.Inclus.Manque.X"), "sous.kwd") << "file gathered so far";

  // A missing linked file: the key exists, without children.
  EXPECT_TRUE(m.existeCle("Absent"));
  EXPECT_STREQ(m.donneFichierCle("Absent"), "manque.kwd");
  std::unique_ptr<ManagerDeFichier> absent(m.creeManagerCle("Absent"));
  EXPECT_EQ(absent->donneNoeudCle()->nombreEnfants(), 0);
}

TEST_F(ChargementTest, IncludeCyclesAreRefused)
{
  ecrit("a.kwd", "{ X= 1 } { B: b.kwd }");
  ecrit("b.kwd", "{ Y= 2 }\n{ A: ./a.kwd }\n\n{ S: b.kwd }");
  ecrit("d.kwd", "{ V= 3 }");
  ecrit("diamant.kwd", "{ P: d.kwd } { Q: d.kwd }");

  ::testing::internal::CaptureStdout();
  {
    ManagerDeFichier m("a.kwd");
    int x = 0, y = 0;
    m.lireCleFormatee(x, "X");
    m.lireCleFormatee(y, "B.Y");
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    for (const char* cle : {"B.A", "B.S"}) {
      std::unique_ptr<ManagerDeFichier> lien(m.creeManagerCle(cle));
      ASSERT_NE(lien, nullptr) << cle;
      EXPECT_EQ(lien->donneNoeudCle()->nombreEnfants(), 0) << cle;
    }
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Erreur : inclusion circulaire du fichier './a.kwd', inclus par la cle A du fichier 'b.kwd', ligne 2 : "
            "le lien est ignore\n"
            "Erreur : inclusion circulaire du fichier 'b.kwd', inclus par la cle S du fichier 'b.kwd', ligne 4 : le "
            "lien est ignore\n");

  // The same file linked twice side by side is no cycle.
  ::testing::internal::CaptureStdout();
  ManagerDeFichier diamant("diamant.kwd");
  int p = 0, q = 0;
  diamant.lireCleFormatee(p, "P.V");
  diamant.lireCleFormatee(q, "Q.V");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(p, 3);
  EXPECT_EQ(q, 3);
}

TEST_F(ChargementTest, VerboseLoaderMessagesAndTreeDump)
{
  ecrit("case.kwd", "{ A= 1 } { M: mesh.t } { L: case2.kwd } { I: inc.kwd }");
  ecrit("mesh.t", "1 1 0 0\n");
  ecrit("inc.kwd", "{ B= 2 }");
  modeVerbeux = true;  // a syntax created by the load sets modeVerbeuxDonnees from it
  modeVerbeuxDonnees = 1;
  ASSERT_EQ(verbeuxDonnees(), 1);

  ::testing::internal::CaptureStdout();
  { ManagerDeFichier m("case.kwd"); }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Chargement de 'case.kwd' ... type kwd\n"
            "Chargement de 'mesh.t' ... aucun type correspondant\n"
            "Chargement de 'case2.kwd' ... type kwd\n"
            "fichier 'case2.kwd' introuvable\n"
            "Chargement de 'inc.kwd' ... type kwd\n"
            "(case.kwd)\n"
            "\tA[4,7]\n"
            "\tI(inc.kwd)\n"
            "\t\tB[4,7]\n"
            "\tL(case2.kwd)\n"
            "\tM(mesh.t)\n");

  // Types are case-sensitive: no syntax reads .KWD, and the tree is empty.
  ecrit("case.KWD", "{ A= 1 }");
  ::testing::internal::CaptureStdout();
  {
    ManagerDeFichier m("case.KWD");
    EXPECT_FALSE(m.existeCle("A"));
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Chargement de 'case.KWD' ... aucun type correspondant\n(case.KWD)\n");

  // Creating a syntax while modeVerbeux is off turns the messages off.
  modeVerbeux = false;
  ::testing::internal::CaptureStdout();
  { ManagerDeFichier m("inc.kwd"); }
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(modeVerbeuxDonnees, 0);
  ::testing::internal::CaptureStdout();
  { ManagerDeFichier m("case.kwd"); }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(ChargementTest, SyntaxCacheKnowsKwdOnly)
{
  EXPECT_NE(syntaxePour("kwd"), nullptr);
  EXPECT_EQ(syntaxePour("kwd"), syntaxePour("kwd")) << "one object per type";
  EXPECT_EQ(syntaxePour("KWD"), nullptr);
  EXPECT_EQ(syntaxePour("t"), nullptr);
  videSyntaxes();
}

// Names that do not lead to a regular file are refused at once: the reader
// used to wait forever for the end of a folder's input.
TEST_F(ChargementTest, LinksThatAreNoRegularFileAreRefusedWithoutHanging)
{
  std::filesystem::create_directory("dossier.kwd");
  const char texte[] = "{ D: dossier.kwd } { N: ./\0x.kwd } { A= 1 }";
  ecrit("cas.kwd", std::string(texte, sizeof texte - 1));
  ::testing::internal::CaptureStdout();
  ManagerDeFichier m("cas.kwd");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Erreur : 'dossier.kwd' n'est pas un fichier ordinaire, inclus par la cle D du fichier 'cas.kwd', ligne 1 "
            ": le lien est ignore\n"
            "Erreur : le nom de fichier './...' contient un octet nul, inclus par la cle N du fichier 'cas.kwd', ligne "
            "1 : le lien est ignore\n");
  int a = 0;
  m.lireCleFormatee(a, "A");
  EXPECT_EQ(a, 1) << "the reading goes on after a refused link";
  std::unique_ptr<ManagerDeFichier> d(m.creeManagerCle("D"));
  EXPECT_EQ(d->donneNoeudCle()->nombreEnfants(), 0);

  // The data file itself a folder: an empty tree, never a hang, and no link
  // to name.
  ::testing::internal::CaptureStdout();
  ManagerDeFichier dossier("dossier.kwd");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Erreur : 'dossier.kwd' n'est pas un fichier ordinaire : le lien est ignore\n");
  EXPECT_EQ(dossier.donneNoeudCle()->nombreEnfants(), 0);

  // Keys inside a link's value lie in the enclosing file while the link reads
  // from the linked one: they are dropped, with a message.
  ecrit("m.t", "1 2");
  ecrit("imbrique.kwd", "{ M: m.t { Z= 9 } } { A= 1 }");
  ::testing::internal::CaptureStdout();
  ManagerDeFichier imbrique("imbrique.kwd");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Erreur : le lien 'M' du fichier 'imbrique.kwd' contient des cles : elles sont ignorees\n");
  EXPECT_FALSE(imbrique.existeCle("M.Z"));
  EXPECT_STREQ(imbrique.donneFichierCle("M"), "m.t");
  imbrique.lireCleFormatee(a, "A");
  EXPECT_EQ(a, 1);

  // A stream that fails mid-way ends the reading too.
  std::istringstream flux("{ A= 1 } { B= 2 }");
  flux.setstate(std::ios::badbit);
  NoeudCle racine;
  lireEnfants(syntaxePour("kwd"), &racine, flux);
  EXPECT_EQ(racine.nombreEnfants(), 0);
}

// Past the documented depth a data file is refused (the run ends with
// status 1), whether the nesting is in one file or across includes.
TEST_F(ChargementTest, NestingPastTheLimitIsRefused)
{
  const int n = 20000;
  std::string profond;
  for (int i = 0; i < n; ++i) profond += "{ A= ";
  profond += "1";
  for (int i = 0; i < n; ++i) profond += " }";
  ecrit("profond.kwd", profond);
  // The message goes to standard output; the check reads standard error.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        ManagerDeFichier m("profond.kwd");
      },
      ::testing::ExitedWithCode(1),
              "Erreur : le fichier de donnees 'profond.kwd' imbrique les cles sur plus de 200 niveaux");

  std::string juste;
  for (int i = 0; i < profondeurMaximaleDonnees; ++i) juste += "{ A= ";
  juste += "7";
  for (int i = 0; i < profondeurMaximaleDonnees; ++i) juste += " }";
  ecrit("juste.kwd", juste);
  ManagerDeFichier m("juste.kwd");
  std::string chemin = "A";
  for (int i = 1; i < profondeurMaximaleDonnees; ++i) chemin += ".A";
  int v = 0;
  m.lireCleFormatee(v, chemin);
  EXPECT_EQ(v, 7);

  // Across includes: each file one level deeper than the one linking it.
  for (int i = 0; i <= profondeurMaximaleDonnees; ++i)
    ecrit("i" + std::to_string(i) + ".kwd", "{ L: i" + std::to_string(i + 1) + ".kwd }");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        ManagerDeFichier i("i0.kwd");
      },
      ::testing::ExitedWithCode(1), "plus de 200 niveaux");
}

// A brace (kwd, kwdc) or an element (XML) left open, and a closing one that
// closes nothing, would move or drop the keys after it: the file is refused,
// naming the file and the line of the tag at fault.
TEST_F(ChargementTest, UnbalancedTagsAreRefusedWithFileAndLine)
{
  const auto code = [](const char* nom) { return mdf::BaliseKWDC::codeNom(nom); };
  struct Cas {
    const char* description;
    std::string fichier;
    std::string texte;
    std::string message;
  };
  const Cas cas[] = {
    {"kwd: last brace left open", "f.kwd", "{ A= 1 }\n{ B= 2\n",
     "Erreur : accolade jamais fermee \\(cle 'B'\\) dans le fichier 'f.kwd', ligne 2"},
    {"kwd: a brace left open swallows the keys after it", "f.kwd", "{ A= 1\n{ B= 2 }\n{ C= 3 }\n",
     "accolade jamais fermee \\(cle 'A'\\) dans le fichier 'f.kwd', ligne 1"},
    {"kwd: block left open", "f.kwd", "{ A=\n  { B= 1 }\n", "\\(cle 'A'\\) dans le fichier 'f.kwd', ligne 1"},
    {"kwd: input ends inside an opening tag", "f.kwd", "{ A= 1 }\n\n{ B", "accolade jamais fermee dans le fichier 'f.kwd', ligne 3"},
    {"kwd: stray closing brace", "f.kwd", "{ A= 1 }\n}\n{ B= 2 }",
     "Erreur : accolade fermante sans ouverture dans le fichier 'f.kwd', ligne 2"},
    {"kwd: in an included file", "f.kwd", "{ A= 1 }\n{ I: sous.kwd }\n",
     "\\(cle 'K'\\) dans le fichier 'sous.kwd', ligne 2"},
    {"kwdc: brace left open", "f.kwdc", "{" + code("A") + "= 1 }\n{" + code("B") + "= 2",
     "\\(cle 'B'\\) dans le fichier 'f.kwdc', ligne 2"},
    {"kwdc: stray closing brace", "f.kwdc", "{" + code("A") + "= 1 }}",
     "accolade fermante sans ouverture dans le fichier 'f.kwdc', ligne 1"},
    {"xml: element left open", "f.xml", "<kwd>\n<champs cle=\"A\">1</champs>\n<champs cle=\"B\">2\n</kwd>\n",
     "Erreur : element 'B' jamais ferme dans le fichier 'f.xml', ligne 3"},
    {"xml: input ends inside an opening tag", "f.xml", "<kwd>\n<champs cle=\"A\">1</champs>\n<champs cle=\"B\"",
     "Erreur : element 'B' jamais ferme dans le fichier 'f.xml', ligne 3"},
    {"xml: input ends inside an opening tag before its key", "f.xml", "<kwd>\n\n<champs cle=\"",
     "Erreur : element jamais ferme dans le fichier 'f.xml', ligne 3"},
    {"xml: stray closing element", "f.xml", "<kwd>\n<champs cle=\"A\">1</champs>\n</champs>\n</kwd>\n",
     "Erreur : balise fermante sans ouverture dans le fichier 'f.xml', ligne 3"},
  };
  ecrit("sous.kwd", "{ J= 1 }\n{ K= 2\n");
  for (const Cas& c : cas) {
    ecrit(c.fichier, c.texte);
    // The message goes to standard output; the check reads standard error.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          ManagerDeFichier m(c.fichier);
        },
        ::testing::ExitedWithCode(1), c.message)
        << c.description;
  }
}

// A tree built deep by code (no file limits it) is printed and freed without
// recursion.
TEST_F(ChargementTest, DeepTreesArePrintedAndFreedWithoutRecursion)
{
  ecrit("cas.kwd", "{ A= 1 }");
  for (const int profondeur : {20000, 200000}) {
    std::string chemin = "B";
    for (int i = 1; i < profondeur; ++i) chemin += ".B";
    ManagerDeFichier m("cas.kwd");
    std::unique_ptr<ManagerDeFichier> feuille(m.trouveOuCreeCle(chemin.c_str()));
    ASSERT_NE(feuille, nullptr);
    if (profondeur > 20000) continue;  // the dump of a level holds one tab per level above it
    std::ostringstream dump;
    afficheArbreCle(dump, m.donneNoeudCle());
    const std::string texte = dump.str();
    EXPECT_EQ(std::count(texte.begin(), texte.end(), '\n'), profondeur + 2);
    EXPECT_EQ(texte.substr(0, 35), "(cas.kwd)\n\tA[4,7]\n\tB[0,0]\n\t\tB[0,0]\n");
  }
}

}  // namespace
