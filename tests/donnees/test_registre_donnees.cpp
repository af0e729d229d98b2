/*
 * Builds donnees objects on small .kwd files and checks two things: the slot each one takes in the
 * process-wide registry, and the typed reads that turn a key's text into a number, flag, word,
 * array or list. A test writes its file, opens a ManagerDeFichier on it and constructs the object
 * from that manager. Construction prints the registry count, so standard output is captured around
 * it. The reads report through their return value whether they found the key and hand the value
 * over through an argument.
 */
#include "donnees/Donnees.h"
#include "donnees/ManagerDeFichier.h"
#include "OutilsDonnees.h"

#include <memory>
#include <vector>

namespace {

class RegistreDonneesTest : public TestDonnees {};

// One test: the registry is process-wide and its order is what is checked.
TEST_F(RegistreDonneesTest, RegistrationLookupGrowthAndDestruction)
{
  // Slot 0 must be empty here and the counts below start at 1, so no object may have been
  // registered earlier in the process.
  EXPECT_EQ(donneDonnees(0), nullptr) << "nothing registered yet";
  ecrit("s.kwd", "{ n= 3 }");
  ManagerDeFichier source("s.kwd");

  ::testing::internal::CaptureStdout();
  donnees premier(source);
  donnees second(source);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "1 donnees enregistrees\n\n\n2 donnees enregistrees\n\n\n");
  EXPECT_EQ(donneDonnees(0), &premier);
  EXPECT_EQ(donneDonnees(1), &second);
  EXPECT_EQ(donneDonnees(2), nullptr);
  EXPECT_EQ(donneDonnees(-1), nullptr);

  // More than ten entries, and destroyed ones leave no dangling pointer.
  ::testing::internal::CaptureStdout();
  std::vector<std::unique_ptr<donnees>> autres;
  // With premier at 0 and second at 1, autres[i] lands at 2 + i, so autres[11] is at 13. The
  // vector holds pointers, so its own growth does not move the registered objects.
  for (int i = 0; i < 12; ++i) autres.push_back(std::make_unique<donnees>(source));
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(donneDonnees(13), autres[11].get());
  int n = 0;
  EXPECT_EQ(donneDonnees(13)->lireEntier("n", &n), 1);
  EXPECT_EQ(n, 3);
  autres.clear();
  EXPECT_EQ(donneDonnees(13), nullptr);
  EXPECT_EQ(donneDonnees(5), nullptr);
  EXPECT_EQ(donneDonnees(1), &second) << "indices of live objects stay";

  donnees vide;
  EXPECT_EQ(vide.lireEntier("n", &n), 0) << "a default object has no file";
}

TEST_F(RegistreDonneesTest, TypedReads)
{
  ecrit("d.kwd", "{ entier= 7 } { reel= 2.5e-3 } { vrai= 1 } { bas= 256 } { vide= } { mot= abc def } { colle=abc}"
                 " { long= abcdefghij } { tab= 1 2 3.5 } { bloc= { sous= 4 } } { fin=xyz}");
  ManagerDeFichier source("d.kwd");
  ::testing::internal::CaptureStdout();
  donnees d(source);
  ::testing::internal::GetCapturedStdout();

  int e = -1;
  EXPECT_EQ(d.lireEntier("absent", &e), 0);
  EXPECT_EQ(e, -1) << "missing key leaves the target";
  EXPECT_EQ(d.lireEntier("entier", &e), 1);
  EXPECT_EQ(e, 7);
  EXPECT_EQ(d.lireEntier("bloc.sous", &e), 1);
  EXPECT_EQ(e, 4);
  EXPECT_EQ(d.lireEntier("vide", &e), 1) << "present key answers 1 even when nothing reads";

  double x = 0;
  EXPECT_EQ(d.lireReel("reel", &x), 1);
  EXPECT_DOUBLE_EQ(x, 2.5e-3);

  bool b = false;
  EXPECT_EQ(d.lireBooleen("vrai", &b), 1);
  EXPECT_TRUE(b);
  // 256 is 0x100, whose low byte is 0. b is still true from the read before, so the false must
  // really be written.
  EXPECT_EQ(d.lireBooleen("bas", &b), 1);
  EXPECT_FALSE(b) << "the flag is the low byte";

  char tampon[5] = "zzzz";
  EXPECT_EQ(d.lireTexte("mot", tampon, sizeof tampon), 1);
  EXPECT_STREQ(tampon, "abc");
  // Five bytes hold four characters and the terminator, so "abcdefghij" gives "abcd".
  EXPECT_EQ(d.lireTexte("long", tampon, sizeof tampon), 1);
  EXPECT_STREQ(tampon, "abcd") << "cut to the capacity";

  Chaine c("x");
  c.premierMot();
  EXPECT_EQ(d.lireChaine("mot", c), 1);
  EXPECT_STREQ(c.getTexte(), "abc");
  EXPECT_EQ(c.donnePosition(), 0);
  EXPECT_EQ(d.lireChaine("colle", c), 1);
  EXPECT_STREQ(c.getTexte(), "abc") << "the closing mark is not part of the word";
  EXPECT_EQ(d.lireChaine("fin", c), 1);
  EXPECT_STREQ(c.getTexte(), "xyz") << "also at the end of the file";
  EXPECT_EQ(d.lireChaine("vide", c), 1);
  EXPECT_STREQ(c.getTexte(), "");

  double t[3] = {-1, -1, -1};
  // A length of zero answers 0 even though the key exists, and neither this read nor the next
  // touches t.
  EXPECT_EQ(d.lireTableau("tab", 0, t), 0);
  EXPECT_EQ(d.lireTableau("absent", 3, t), 0);
  EXPECT_EQ(t[0], -1);
  EXPECT_EQ(d.lireTableau("tab", 3, t), 1);
  EXPECT_EQ(t[0], 1);
  EXPECT_EQ(t[2], 3.5);
}

TEST_F(RegistreDonneesTest, ListReads)
{
  struct Cas {
    const char* valeur;
    std::vector<std::string> mots;
  };
  // Blanks around a word are dropped. An empty item ends the list, so " a,, b " gives just "a". A
  // leading separator puts the whole text first, then the words.
  const Cas cas[] = {
    {" a , b ,c ", {"a", "b", "c"}},
    {" a,, b ", {"a"}},
    {",a,b", {",a,b", "a", "b"}},
    {"", {}},
  };
  for (const Cas& c : cas) {
    ecrit("l.kwd", std::string("{ liste=") + c.valeur + "} { autre= x }");
    ManagerDeFichier source("l.kwd");
    ::testing::internal::CaptureStdout();
    donnees d(source);
    ::testing::internal::GetCapturedStdout();
    // The old entry must be gone after the read, even when the value is empty.
    std::vector<Chaine> liste = {Chaine("ancien")};
    EXPECT_EQ(d.lireListe("liste", liste, ','), 1);
    std::vector<std::string> lus;
    for (const Chaine& m : liste) lus.push_back(m.getTexte());
    EXPECT_EQ(lus, c.mots) << c.valeur;
    EXPECT_EQ(d.lireListe("absent", liste, ','), 0);
    EXPECT_EQ(liste.size(), c.mots.size()) << "missing key leaves the list";
  }
}

}  // namespace
