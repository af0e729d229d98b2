/*
 * Checks the kwd syntax from three sides: the key tree a whole file loads into, the tags read one
 * at a time from a stream, and the text written back. The first goes through ManagerDeFichier on a
 * real file, while the other two drive BaliseKWD directly on string streams.
 */
#include "donnees/BaliseKWD.h"
#include "donnees/ManagerDeFichier.h"
#include "OutilsDonnees.h"

#include <sstream>

namespace {

class BaliseKWDTest : public TestDonnees {};

// What the kwd reader and the loader make of a file: the tree dump gives the
// structure, the names and the value offsets [debut, fin).
TEST_F(BaliseKWDTest, FilesLoadIntoTheExpectedTree)
{
  struct Cas {
    const char* description;
    const char* texte;
    const char* arbre;  // dump without the root line
  };
  // A value runs from just after '=' to the brace or comma that ends it: in "{ A= 1 }" that is
  // bytes 4 to 7, blanks included.
  const Cas cas[] = {
    {"value offsets", "{ A= 1 }", "\tA[4,7]\n"},
    {"no blanks", "{A=1}", "\tA[3,4]\n"},
    {"blanks belong to the values", "{ A= 1 , 2 }", "\tA[4,7]\n\tA[8,11]\n"},
    {"list of three", "{ A= 1, 2, 3 }", "\tA[4,6]\n\tA[7,9]\n\tA[10,13]\n"},
    {"empty value", "{ A= }", "\tA[4,5]\n"},
    {"empty braces in a value", "{ A= {} }", "\tA[4,8]\n"},
    {"block", "{ B= { C= 2 } }", "\tB[4,14]\n\t\tC[9,12]\n"},
    {"'=' and ':' inside a value", "{ A= x=y:z }", "\tA[4,11]\n"},
    {"comment and free text, first token as name", "libre { commentaire } { Nom Long= 5 }", "\tNom[33,36]\n"},
    {"tabs and line ends around the name", "{\tA\r\n=1}", "\tA[6,7]\n"},
    {"',' right after a closing tag continues it", "{ X= 1 } , { Y= 2 }",
     "\tX[4,7]\n\tX[10,18]\n\t\tY[15,18]\n"},
    {"',' after skipped text is ignored", "{ X= 1 } text, { Y= 2 }", "\tX[4,7]\n\tY[19,22]\n"},
  };
  for (const Cas& c : cas) {
    // Written in binary, so "\r\n" counts as two bytes in the offsets.
    ecrit("f.kwd", c.texte);
    ManagerDeFichier manager("f.kwd");
    std::ostringstream dump;
    afficheArbreCle(dump, manager.donneNoeudCle());
    EXPECT_EQ(dump.str(), std::string("(f.kwd)\n") + c.arbre) << c.description << ": " << c.texte;
  }
}

// The tags themselves, as the debug print shows them, one `lit` at a time.
TEST_F(BaliseKWDTest, ReaderGivesTagOffsetsAndFlags)
{
  struct Cas {
    const char* texte;
    const char* balises;
  };
  // A comma yields two tags at its own offset, 7 here: one closing A, one opening it again.
  const Cas cas[] = {
    {"{ A= 1 , 2 }", "[ 0, 3 ] <{ A =|[ 7, 7 ] <}|[ 7, 7 ] <{ A =|[ 11, 11 ] <}|"},
    {"{ M: f.t }", "[ 0, 3 ] <{ M :|[ 9, 9 ] <}|"},
    {"{ c } {A=1}", "[ 6, 8 ] <{ A =|[ 10, 10 ] <}|"},
    {"texte sans balise", ""},
  };
  for (const Cas& c : cas) {
    // The reader recalls the name A across calls to reopen it, so each case gets a new one.
    mdf::BaliseKWD syntaxe;
    std::istringstream flux(c.texte);
    std::ostringstream balises;
    while (syntaxe.lit(flux)) syntaxe.affiche(balises) << '|';
    EXPECT_EQ(balises.str(), c.balises) << c.texte;
  }
}

TEST_F(BaliseKWDTest, WriterWritesKwdTags)
{
  mdf::BaliseKWD syntaxe;
  std::ostringstream flux;
  syntaxe.entete(flux);
  syntaxe.ouvre(flux, "A");
  syntaxe.ferme(flux);
  syntaxe.ouvreLien(flux, "M", "auto");
  syntaxe.ferme(flux);
  syntaxe.pied(flux);
  // The header, the footer and the "auto" argument leave no trace in the text.
  EXPECT_EQ(flux.str(), "{ A=}{ M:}");
}

}  // namespace
