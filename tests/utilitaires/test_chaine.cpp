/*
 * Pins down the behaviour of the Chaine text class, largely through tables whose rows run in a
 * loop under SCOPED_TRACE, so that a failure names its row. Word cutting is the part with state:
 * premierMot starts from the beginning of the text, motSuivant goes on from the read position kept
 * in the object, and donnePosition shows that position. The helper mots chains these calls and
 * gathers the words in a vector for comparison. Each test builds its own texts and depends on no
 * other.
 */
#include "utilitaires/Chaine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Chaine, ConstructionAccessAndComparison)
{
  Chaine vide;
  EXPECT_EQ(vide.longueur(), 0);
  EXPECT_EQ(vide.donnePosition(), 0);
  EXPECT_TRUE(vide.estVide());
  EXPECT_EQ(Chaine(std::string("hello")), Chaine("hello"));
  EXPECT_NE(Chaine("hello"), Chaine("Hello"));
  EXPECT_EQ(Chaine('x'), Chaine("x"));

  Chaine texte("bonjour les amis");
  const char* adresse = texte.getTexte();
  // EXPECT_EQ on two const char* compares addresses: a second getTexte on an unchanged text must
  // give the same pointer. The content is compared by EXPECT_STREQ.
  EXPECT_EQ(texte.getTexte(), adresse);
  EXPECT_STREQ(adresse, "bonjour les amis");
  // The index operator gives a pointer to the character, hence the star. "bonjour " fills indices
  // 0 to 7, so 8 is the first letter of "les".
  EXPECT_EQ(*texte[8], 'l');

  // The copy must own its characters: changing it to capitals may not reach the text it came from.
  Chaine copie = texte;
  copie.majuscules();
  EXPECT_EQ(copie, Chaine("BONJOUR LES AMIS"));
  EXPECT_EQ(texte, Chaine("bonjour les amis"));

  Chaine longue("12345678");
  EXPECT_EQ(longue.longueur(), 8);
  // Emptying a text that held eight characters must reset its length, or the appends below would
  // land after old digits instead of giving "abcd".
  longue = Chaine("");
  EXPECT_EQ(longue.longueur(), 0);
  longue += Chaine("ab");
  longue += Chaine("cd");
  EXPECT_EQ(longue, Chaine("abcd"));

  // Text that looks like a format is copied, never formatted.
  EXPECT_STREQ(Chaine("100%s %d").getTexte(), "100%s %d");
  // Majuscules only touch a to z.
  Chaine accents("\xc3\xa9t\xc3\xa9 z");
  accents.majuscules();
  EXPECT_EQ(accents, Chaine("\xc3\xa9T\xc3\xa9 Z"));
}

// One-character texts, as the framed console lines build their rules and
// separators, and the text read back byte by byte.
TEST(Chaine, UnCaractereEtAccesParIndice)
{
  const Chaine blanc(' ');
  EXPECT_EQ(blanc.longueur(), 1);
  EXPECT_EQ(blanc.donnePosition(), 0);
  EXPECT_EQ(*blanc[0], ' ');
  // Width 0 never enters the inner loop, so a default Chaine must equal one built from an empty
  // std::string.
  for (int largeur : {0, 1, 75}) {
    Chaine regle;
    for (int i = 0; i < largeur; ++i) regle += Chaine('-');
    EXPECT_EQ(regle, Chaine(std::string(largeur, '-'))) << largeur;
  }
  const Chaine texte("| ab\tc |");
  std::string relu;
  for (int i = 0; i < texte.longueur(); ++i) relu += *texte[i];
  EXPECT_EQ(relu, "| ab\tc |");
}

TEST(Chaine, Search)
{
  // Going backward, debut is the last index where a match may begin, and -1 means the end of the
  // text: "o" from 3 gives 1, not 4, while "amis" from 12 is still found at 12. Going forward, -1
  // finds nothing. An empty motif matches at debut up to the length, 16; beyond it, forward gives
  // -1 and backward falls back to 16.
  struct Cas { const char* motif; int debut; bool versAvant; int attendu; };
  const Cas cas[] = {
      {"les", 0, true, 8},  {"o", 0, true, 1},    {"o", 2, true, 4},    {"x", 0, true, -1},
      {"x", -1, false, -1}, {"o", -1, false, 4},  {"o", 3, false, 1},   {"o", -1, true, -1},
      {"s", 100, true, -1}, {"", 3, true, 3},     {"", 16, true, 16},   {"", 17, true, -1},
      {"", 5, false, 5},    {"", 100, false, 16}, {"", -1, false, 16},  {"amis", 12, false, 12},
  };
  const Chaine texte("bonjour les amis");
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string("motif '") + c.motif + "' depuis " + std::to_string(c.debut) +
                 (c.versAvant ? " en avant" : " en arriere"));
    EXPECT_EQ(texte.cherche(Chaine(c.motif), c.debut, c.versAvant), c.attendu);
  }
}

TEST(Chaine, SubText)
{
  // Both bounds are included, so 8..10 gives the three letters "tro", and a dernier of -1 means up
  // to the end. A bound outside the 13 characters gives an empty text rather than a shortened one:
  // 0..13 is empty because the last index is 12.
  struct Cas { int premier; int dernier; const char* attendu; };
  const Cas cas[] = {{0, 6, "un deux"}, {8, 10, "tro"}, {3, -1, "deux trois"}, {5, 4, ""},
                     {0, 13, ""},      {-1, 2, ""},    {12, 12, "s"},         {13, -1, ""}};
  const Chaine texte("un deux trois");
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::to_string(c.premier) + ".." + std::to_string(c.dernier));
    const Chaine sous = texte.sousChaine(c.premier, c.dernier);
    EXPECT_STREQ(sous.getTexte(), c.attendu);
    EXPECT_EQ(sous.donnePosition(), 0);
  }
}

// All the calls go to one Chaine, since the place where the next word starts is kept in it; a
// fresh copy of the original text per call would start over.
std::vector<std::string> mots(const char* texte, char separateur)
{
  Chaine chaine(texte);
  std::vector<std::string> resultat;
  // Callers stop at the first empty word; the cap only guards the test.
  for (Chaine mot = chaine.premierMot(separateur); !mot.estVide() && resultat.size() < 10;
       mot = chaine.motSuivant(separateur))
    resultat.push_back(mot.getTexte());
  return resultat;
}

TEST(Chaine, WordCutter)
{
  using V = std::vector<std::string>;
  struct Cas { const char* texte; char separateur; V attendus; };
  const Cas cas[] = {
      {"bonjour les amis", ' ', V{"bonjour", "les", "amis"}},
      {"bonjour/les/amis", '/', V{"bonjour", "les", "amis"}},
      // A text that begins with the separator gives itself whole first.
      {"/a/b", '/', V{"/a/b", "a", "b"}},
      {" 1.0 2.0", ' ', V{" 1.0 2.0", "1.0", "2.0"}},
      // Two separators in a row end the cutting.
      {"a//b", '/', V{"a"}},
      {"a  b", ' ', V{"a"}},
      // Blanks next to a separator stay in the word.
      {"a , b", ',', V{"a ", " b"}},
      {"", ' ', V{}},
      {"mot", ' ', V{"mot"}},
      {"fin/", '/', V{"fin"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string("'") + c.texte + "'");
    EXPECT_EQ(mots(c.texte, c.separateur), c.attendus);
  }

  Chaine chaine("bonjour les amis");
  EXPECT_EQ(chaine.premierMot(), Chaine("bonjour"));
  // "bonjour" ends at index 6 and its separator is at 7, so the next word is read from 8.
  EXPECT_EQ(chaine.donnePosition(), 8);
  EXPECT_EQ(chaine.motSuivant(), Chaine("les"));
  EXPECT_EQ(chaine.motSuivant(), Chaine("amis"));
  // The last word leaves the position at 17, one past the length of 16, as if a separator followed
  // it. A further motSuivant gives an empty text and does not move it.
  EXPECT_EQ(chaine.donnePosition(), 17);
  const Chaine fin = chaine.motSuivant();
  EXPECT_TRUE(fin.estVide());
  EXPECT_TRUE(fin.longueurNulle());
  EXPECT_EQ(chaine.donnePosition(), 17);
  // A copy keeps the read position; premierMot starts again.
  Chaine copie = chaine;
  EXPECT_EQ(copie.donnePosition(), 17);
  EXPECT_EQ(copie.premierMot(), Chaine("bonjour"));
}

TEST(Chaine, TrimmingAndBlankTest)
{
  // With controles false a control character stops the trimming, so "\b" stays along with the
  // blank behind it; with true it is removed from the ends too. A text of blanks alone is left
  // whole, not emptied.
  struct Cas { const char* texte; bool controles; const char* attendu; };
  const Cas cas[] = {
      {" trim1", false, "trim1"},          {" trim1  ", false, "trim1"},
      {" \b trim1", false, "\b trim1"},    {" \b trim1\b\b  ", false, "\b trim1\b\b"},
      {" \b trim1", true, "trim1"},        {" \b trim1\b\b  ", true, "trim1"},
      {"   ", false, "   "},               {"", false, ""},
      {"\t\n x \r\n", false, "x"},         {"\x7f a \x01", true, "a"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string("'") + c.texte + "'" + (c.controles ? " avec controles" : ""));
    Chaine chaine(c.texte);
    chaine.supprimeBlancs(c.controles);
    EXPECT_STREQ(chaine.getTexte(), c.attendu);
  }

  struct Blanc { const char* texte; bool vide; bool blanche; };
  // An empty text counts as blank too. Space, tab, carriage return and line feed are blanks here,
  // but "\v" and "\f" are not.
  const Blanc blancs[] = {{"bb", false, false}, {"", true, true},     {" ", false, true},
                          {" \t", false, true}, {"   \t", false, true}, {"   r\t", false, false},
                          {"\r\n", false, true}, {"\v", false, false},  {"\f ", false, false}};
  for (const Blanc& b : blancs) {
    SCOPED_TRACE(std::string("'") + b.texte + "'");
    const Chaine chaine(b.texte);
    EXPECT_EQ(chaine.estVide(), b.vide);
    EXPECT_EQ(chaine.longueurNulle(), b.vide);
    EXPECT_EQ(chaine.estBlanche(), b.blanche);
  }
}

TEST(Chaine, IntegerConversionAndNumberTest)
{
  struct Cas { const char* texte; int defaut; int attendu; };
  // The default comes back only when no number can be read at the start: "j1" gives 666, whereas
  // "42abc" gives 42 and the rest is ignored.
  const Cas cas[] = {{"j1", 666, 666}, {"12", 0, 12},  {"-25", 0, -25},  {"", 7, 7},
                     {"  +3", 0, 3},   {"42abc", 0, 42}, {"   ", 9, 9}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string("'") + c.texte + "'");
    EXPECT_EQ(Chaine(c.texte).versEntier(c.defaut), c.attendu);
  }

  struct Nombre { const char* texte; bool attendu; };
  // A number at the start is enough, after optional blanks: "1e-3 reste" passes although text
  // follows it.
  const Nombre nombres[] = {{"3.5", true},  {"  -2", true}, {"1e-3 reste", true}, {"abc", false},
                            {"", false},    {"  ", false},  {".5", true},         {"Temps", false}};
  for (const Nombre& n : nombres) {
    SCOPED_TRACE(std::string("'") + n.texte + "'");
    EXPECT_EQ(estNombre(n.texte), n.attendu);
  }
}

TEST(Chaine, Formatting)
{
  // A width is a minimum: 13.4 with three decimals takes six characters, more than the 5 asked
  // for, so no padding appears.
  EXPECT_STREQ(Chaine("%s%d_%5.3lf\n", "test", 12, 13.4).getTexte(), "test12_13.400\n");
  Chaine chaine;
  chaine.formate("%s %d %5.5lf", "chaine", 1, 12.99);
  EXPECT_STREQ(chaine.getTexte(), "chaine 1 12.99000");

  // formate keeps the read position; texts longer than any fixed buffer are whole.
  Chaine mots("a b c");
  // Reading "a" moves the position past the separator at index 1, to 2, the value that must
  // survive formate.
  mots.premierMot();
  const std::string long_(10000, 'x');
  mots.formate("%s|%d", long_.c_str(), 5);
  EXPECT_EQ(mots.donnePosition(), 2);
  EXPECT_EQ(mots.longueur(), 10002);
  EXPECT_EQ(std::string(mots.getTexte()), long_ + "|5");
}

}  // namespace
