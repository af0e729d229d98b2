#include "donnees/Chargeur.h"
#include "donnees/ManagerDeFichier.h"
#include "OutilsDonnees.h"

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
  ecrit("b.kwd", "{ Y= 2 } { A: ./a.kwd } { S: b.kwd }");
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
            "Erreur : inclusion circulaire du fichier './a.kwd' : le lien est ignoré\n"
            "Erreur : inclusion circulaire du fichier 'b.kwd' : le lien est ignoré\n");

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

}  // namespace
