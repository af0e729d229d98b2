/*
 * Checks the three data syntaxes, kwd, kwdc and xml, through the trees they load and the files
 * they save. One part loads the same content in each syntax and expects the same values; another
 * pins the exact byte offsets that the kwdc and xml readers give each value. The save tests go
 * from one syntax to another and require either a file that reads back to the same tree or a
 * refusal that writes nothing. The rest calls the name coder, the XML writer and the syntax cache
 * directly.
 */
#include "donnees/BaliseKWDC.h"
#include "donnees/BaliseXML.h"
#include "donnees/Chargeur.h"
#include "donnees/ManagerDeFichier.h"
#include "OutilsDonnees.h"

#include <sstream>
#include <utility>
#include <vector>

namespace {

class SyntaxesTest : public TestDonnees {};

// Prints the file name in parentheses, then one line per key, indented by depth, as
// name[start,end]. The offsets count bytes in the file and the end is exclusive.
std::string dump(const ManagerDeFichier& m)
{
  std::ostringstream flux;
  afficheArbreCle(flux, m.donneNoeudCle());
  return flux.str();
}

// The names and values of a file, whatever its syntax: what the rest of the
// system sees of it.
std::string valeurs(ManagerDeFichier& m)
{
  // These starting values appear in no test file, so a number that was not read shows up in the
  // joined string.
  int a = -1;
  double x = -1;
  std::string t, c, l;
  m.lireCleFormatee(a, "A");
  m.lireCleFormatee(x, "Bloc.X");
  m.lireCleFormatee(t, "Bloc.Sous.Texte");
  // Extraction into a string stops at a blank, so "deux mots" comes back as "deux".
  m.lireCleFormatee(c, "C");
  // V is not in the loaded file; the path goes through the link into inclus.kwd.
  m.lireCleFormatee(l, "Lien.V");
  std::ostringstream s;
  s << a << '|' << x << '|' << t << '|' << c << '|' << l;
  return s.str();
}

std::string kwdc(const std::string& nom) { return mdf::BaliseKWDC::codeNom(nom); }

TEST_F(SyntaxesTest, SameContentInEverySyntaxReadsTheSameValues)
{
  ecrit("inclus.kwd", "{ V= 9 }");
  ecrit("f.kwd", "{ A= 12 }\n{ Bloc= { X= 2.5 } { Sous= { Texte= mot } } }\n{ C= deux mots }\n"
                 "{ Lien: inclus.kwd }\n");
  // Names alone are coded; values and the linked file name stay plain. No blank follows "{",
  // because the reader would decode it as part of the name.
  ecrit("f.kwdc", "{" + kwdc("A") + "= 12 }\n{" + kwdc("Bloc") + "= {" + kwdc("X") + "= 2.5 } {" + kwdc("Sous") +
                    "= {" + kwdc("Texte") + "= mot } } }\n{" + kwdc("C") + "= deux mots }\n{" + kwdc("Lien") +
                    ": inclus.kwd }\n");
  ecrit("f.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE kwd SYSTEM \"kwd.dtd\">\n<kwd>\n"
                 "<champs cle=\"A\"> 12 </champs>\n"
                 "<champs cle=\"Bloc\"><champs cle=\"X\">2.5</champs>\n"
                 "  <champs cle=\"Sous\"><champs cle=\"Texte\"> mot </champs></champs></champs>\n"
                 "<!-- comment --> <champs cle=\"C\">deux mots</champs>\n"
                 "<champs cle=\"Lien\" lien=\"auto\"> inclus.kwd </champs>\n</kwd>\n");
  const std::string attendu = "12|2.5|mot|deux|9";
  for (const char* nom : {"f.kwd", "f.kwdc", "f.xml"}) {
    ManagerDeFichier m(nom);
    EXPECT_EQ(valeurs(m), attendu) << nom;
  }
}

// A tree saved in another syntax reads back with the same names and values;
// kwdc names go out coded.
TEST_F(SyntaxesTest, SavedFilesReadBackInEverySyntax)
{
  ecrit("inclus.kwd", "{ V= 9 }");
  ecrit("f.kwd", "{ A= 12 }\n{ Bloc= { X= 2.5 } { Sous= { Texte= mot } } }\n{ C= deux mots }\n"
                 "{ Lien: inclus.kwd }\n");
  // Each save starts from the file written by the one before, since sauveSous makes its target the
  // manager's file. Starting from f.kwd, the two chains cover all six passages between two
  // different syntaxes: kwd to kwdc, kwdc to xml, xml to kwd, then kwd to xml, xml to kwdc and
  // kwdc to kwd.
  const char* suites[][3] = {{"g.kwdc", "h.xml", "i.kwd"}, {"g2.xml", "h2.kwdc", "i2.kwd"}};
  for (const auto& suite : suites) {
    ManagerDeFichier m("f.kwd");
    for (const char* cible : suite) {
      m.sauveSous(cible);
      ManagerDeFichier relu(cible);
      // The fresh load checks the file; the same check on m below shows that its offsets moved to
      // the new file and syntax.
      EXPECT_EQ(valeurs(relu), "12|2.5|mot|deux|9") << cible;
      EXPECT_EQ(valeurs(m), "12|2.5|mot|deux|9") << cible;
    }
  }
  const std::string texte = lit("g.kwdc");
  EXPECT_EQ(texte.find("Bloc"), std::string::npos) << texte;
  EXPECT_NE(texte.find("{" + kwdc("Bloc") + "="), std::string::npos) << texte;
  EXPECT_NE(lit("h.xml").find("<champs cle=\"Lien\" lien=\"auto\"> inclus.kwd </champs>"), std::string::npos);
}

TEST_F(SyntaxesTest, KwdcNameCode)
{
  // Every byte, including those above 127, at positions covering the shift cycle.
  std::string tous;
  // 7 is odd, so each run of 256 values of i yields every byte once. Adding i / 256 shifts the
  // next run by one: position 0 holds byte 0 and position 256 holds byte 1, so a byte meets
  // different positions across the three runs.
  for (int i = 0; i < 256 * 3; ++i) tous += static_cast<char>((i * 7 + i / 256) & 0xff);
  std::string code = mdf::BaliseKWDC::codeNom(tous);
  ASSERT_EQ(code.size(), 2 * tous.size());
  // A coded name must not contain a blank or a mark of the syntax, or the reader would end it too
  // early.
  EXPECT_EQ(code.find_first_of(" \t\r\n{}=:,"), std::string::npos);
  mdf::BaliseKWDC::decodeNom(code);
  EXPECT_EQ(code, tous);

  // Odd length: the last character pairs with a zero; the result keeps n / 2 bytes.
  std::string impair = kwdc("AB") + "x";
  // "AB" codes to 4 characters; with the extra one there are 5, and 5 / 2 keeps 2 bytes.
  mdf::BaliseKWDC::decodeNom(impair);
  EXPECT_EQ(impair, "AB");

  // Bytes that are not code characters (here above 127) decode without fault.
  std::string etranger = "\xff\x80\xc3\xa9";
  mdf::BaliseKWDC::decodeNom(etranger);
  // Just the length is checked, since such bytes have no defined meaning in the code.
  EXPECT_EQ(etranger.size(), 2u);
}

TEST_F(SyntaxesTest, KwdcReaderDecodesTheBytesBetweenBraceAndMark)
{
  struct Cas {
    std::string texte;
    std::string arbre;
  };
  // "Nom" codes to 6 characters. In the first case the brace, the code and '=' fill offsets 0 to
  // 7, so the value is [8,9]. In the last, the comma ends the first C value and opens another
  // under the same name: C at [9,12] and again at [15,18], both inside B at [4,18].
  const Cas cas[] = {
    {"{" + kwdc("Nom") + "=1}", "\tNom[8,9]\n"},
    {"{" + kwdc("Nom") + "\n = 1 }", "\tNom[10,13]\n"},
    // A blank after "{" is the first character of the first pair.
    {"{ " + kwdc("Nom") + "=1}", "\t" + [] {
       // The expected name is computed rather than typed. The blank shifts every pair by one
       // character, seven characters decode to three bytes, and the name is cut at the first blank
       // among them.
       std::string s = " " + kwdc("Nom");
       mdf::BaliseKWDC::decodeNom(s);
       return std::string(s.substr(0, s.find_first_of(" \t\r\n")));
     }() + "[9,10]\n"},
    {"{" + kwdc("B") + "= {" + kwdc("C") + "= 2 } , 3 }", "\tB[4,18]\n\t\tC[9,12]\n\t\tC[15,18]\n"},
  };
  for (const Cas& c : cas) {
    ecrit("f.kwdc", c.texte);
    ManagerDeFichier m("f.kwdc");
    EXPECT_EQ(dump(m), "(f.kwdc)\n" + c.arbre) << c.texte;
  }
  // Makes sure the computed expectation differs from the plain name; otherwise the blank case
  // would prove nothing.
  EXPECT_NE(cas[2].arbre, "\tNom[9,10]\n");
}

TEST_F(SyntaxesTest, XmlReaderFilesLoadIntoTheExpectedTree)
{
  struct Cas {
    const char* description;
    const char* texte;
    const char* arbre;
  };
  // The opening tag for a one-letter key takes 16 bytes, so the value 1 is at [16,17]. In the
  // block case the child's tag fills 16 to 31, its value is [32,33], and B ends at 42 where its
  // own closing tag starts. An empty element gets equal offsets just after its "/>", so A is
  // [17,17]. The literal is split after \xa9 because a hex escape would take the following A as
  // one more digit.
  const Cas cas[] = {
    {"value bytes between '>' and '<'", "<champs cle=\"A\">1</champs>", "\tA[16,17]\n"},
    {"blanks belong to the value", "<champs cle=\"A\"> 1 </champs>", "\tA[16,19]\n"},
    {"block", "<champs cle=\"B\"><champs cle=\"C\">2</champs></champs>", "\tB[16,42]\n\t\tC[32,33]\n"},
    {"root and other elements skipped", "<kwd><x/><champs cle=\"A\">1</champs></kwd>", "\tA[25,26]\n"},
    {"closing tag of another element ends nothing",
     "<champs cle=\"A\"><b>1</b></champs>", "\tA[16,24]\n"},
    {"blanks around '='", "<champs cle = \"A\">1</champs>", "\tA[18,19]\n"},
    {"single quotes", "<champs cle='A'>1</champs>", "\tA[16,17]\n"},
    {"an attribute value with a blank", "<champs cle=\"A B\">1</champs>", "\tA B[18,19]\n"},
    {"'>' inside a quoted attribute", "<champs cle=\"a>b\">1</champs>", "\ta>b[18,19]\n"},
    {"entities and character references decoded", "<champs cle=\"a&amp;&lt;&#233;&#x41;&bad;\">1</champs>",
     "\ta&<\xc3\xa9" "A&bad;[42,43]\n"},
    {"empty element: empty value, the next key a sibling",
     "<champs cle=\"A\"/><champs cle=\"B\" />2", "\tA[17,17]\n\tB[35,35]\n"},
    {"a comment holding '>' and a key is skipped whole",
     "<!-- a > b <champs cle=\"X\">1</champs> --><champs cle=\"A\">1</champs>", "\tA[57,58]\n"},
    {"no cle: empty name", "<champs>1</champs>", "\t[8,9]\n"},
    {"later attribute replaces earlier", "<champs cle=\"A\" cle=\"Z\">1</champs>", "\tZ[24,25]\n"},
    {"closing with a blank after '/'", "<champs cle=\"A\">1</ champs>", "\tA[16,17]\n"},
    {"no tag", "texte", ""},
  };
  for (const Cas& c : cas) {
    ecrit("f.xml", c.texte);
    ManagerDeFichier m("f.xml");
    EXPECT_EQ(dump(m), std::string("(f.xml)\n") + c.arbre) << c.description << ": " << c.texte;
  }
}

TEST_F(SyntaxesTest, XmlLinkTypeChoosesTheSyntax)
{
  ecrit("f.dat", "{ V= 4 }");
  ecrit("g.xml", "<champs cle=\"V\">5</champs>");
  ecrit("h.kwd", "{ V= 6 }");
  struct Cas {
    const char* lien;
    const char* fichier;
    int attendu;
  };
  // "kwd" forces the syntax whatever the extension, so f.dat is readable. "auto" goes by the
  // extension: g.xml loads, while f.dat has no syntax and gives no L.V. A type that names no
  // syntax, like "autre", also ends up using the extension.
  const Cas cas[] = {{"kwd", "f.dat", 4}, {"auto", "g.xml", 5}, {"autre", "h.kwd", 6}, {"auto", "f.dat", -1}};
  for (const Cas& c : cas) {
    ecrit("f.xml", std::string("<champs cle=\"L\" lien=\"") + c.lien + "\"> " + c.fichier + " </champs>");
    ManagerDeFichier m("f.xml");
    int v = -1;
    // v keeps -1 when the linked file was not parsed and has no keys, which is what the last case
    // expects.
    if (m.existeCle("L.V")) m.lireCleFormatee(v, "L.V");
    EXPECT_EQ(v, c.attendu) << c.lien << ' ' << c.fichier;
  }
}

// A save reads back to the same tree in the target syntax, or is refused
// with nothing written: XML escapes names and keeps each link's syntax;
// values and links that a syntax would read otherwise are refused.
TEST_F(SyntaxesTest, SavesReadBackToTheSameTreeOrAreRefused)
{
  const std::string lienKwdc = "<champs cle=\"L\" lien=\"kwdc\"> f.dat </champs>";
  struct Cas {
    const char* description;
    std::vector<std::pair<std::string, std::string>> fichiers;  // the first is loaded
    const char* cible;
    bool sauve;
    const char* dansCible;  // text the saved file holds
  };
  // Whether a save is accepted depends on the target. '<' and '&' in a value would be read as
  // markup in XML but are plain text in kwdc, while ',' would start another value in kwd and '}'
  // would close the key. Names can hold such characters in XML because they are escaped there. A
  // kwd link has no place for a syntax, so a link to f.dat typed "kwd" cannot go to g.kwd.
  const Cas cas[] = {
    {"a link name holding '<' cannot go to XML",
     {{"f.xml", "<kwd><champs cle=\"M\" lien=\"auto\">m.t<b a=\"x\"></champs><champs cle=\"A\">1</champs></kwd>"}},
     "g.xml", false, ""},
    {"the same tree goes to kwd",
     {{"f.xml", "<kwd><champs cle=\"M\" lien=\"auto\">m.t<b a=\"x\"></champs><champs cle=\"A\">1</champs></kwd>"}},
     "g.kwd", true, "{ M: m.t<b }"},
    {"a kwd link keeps its syntax",
     {{"f.xml", "<champs cle=\"L\" lien=\"kwd\"> f.dat </champs>"}, {"f.dat", "{ V= 4 }"}}, "g.xml", true,
     "<champs cle=\"L\" lien=\"kwd\"> f.dat </champs>"},
    {"a kwdc link keeps its syntax and its file's",
     {{"f.xml", lienKwdc}, {"f.dat", "{" + kwdc("V") + "= 5 }"}}, "g.xml", true, "lien=\"kwdc\""},
    {"kwd cannot name a link's syntax",
     {{"f.xml", "<champs cle=\"L\" lien=\"kwd\"> f.dat </champs>"}, {"f.dat", "{ V= 4 }"}}, "g.kwd", false, ""},
    {"names escaped in XML", {{"f.kwd", "{ a<b&\"c'>d= 1 }"}}, "g.xml", true,
     "cle=\"a&lt;b&amp;&quot;c&apos;&gt;d\""},
    {"a value holding '<' cannot go to XML", {{"f.kwd", "{ A= x<y }"}}, "g.xml", false, ""},
    {"a value holding '&' cannot go to XML", {{"f.kwd", "{ A= x&y }"}}, "g.xml", false, ""},
    {"the same value goes to kwdc", {{"f.kwd", "{ A= x<y&z }"}}, "g.kwdc", true, ""},
    {"an XML value holding ',' cannot go to kwd", {{"f.xml", "<champs cle=\"A\">1,2</champs>"}}, "g.kwd", false, ""},
    {"an XML value holding '}' cannot go to kwd", {{"f.xml", "<champs cle=\"A\">1}</champs>"}}, "g.kwd", false, ""},
    {"empty elements and quotes of every kind go to kwd",
     {{"f.xml", "<champs cle='A'/><champs cle = \"B\">2</champs>"}}, "g.kwd", true, "{ A=  }"},
  };
  for (const Cas& c : cas) {
    for (const auto& [nom, texte] : c.fichiers) ecrit(nom, texte);
    // Several cases share a target name; a file left by an earlier one would make a refused save
    // look as if it had written something.
    std::filesystem::remove(c.cible);
    ManagerDeFichier m(c.fichiers[0].first.c_str());
    // contenuArbre is compared rather than dump, because offsets and file names differ between the
    // source and the target.
    const std::string avant = essai::contenuArbre(m);
    EXPECT_EQ(m.sauveSous(c.cible), c.sauve) << c.description;
    EXPECT_EQ(essai::contenuArbre(m), avant) << c.description;
    if (c.sauve) {
      // The sources must still exist here, since the saved file links to f.dat; they are removed
      // at the end of the round.
      ManagerDeFichier relu(c.cible);
      EXPECT_EQ(essai::contenuArbre(relu), avant) << c.description;
      EXPECT_NE(lit(c.cible).find(c.dansCible), std::string::npos) << c.description << ": " << lit(c.cible);
    } else {
      EXPECT_FALSE(existe(c.cible)) << c.description;
    }
    for (const auto& [nom, texte] : c.fichiers) std::filesystem::remove(nom);
  }
}

TEST_F(SyntaxesTest, XmlWriterAndPrint)
{
  // A syntax object can write without any manager. Calls go in document order, entete first and
  // pied last, and each ouvre or ouvreLien is closed by ferme before the next.
  mdf::BaliseXML syntaxe;
  std::ostringstream flux;
  syntaxe.entete(flux);
  syntaxe.ouvre(flux, "A");
  syntaxe.ferme(flux);
  syntaxe.ouvreLien(flux, "M", "auto");
  syntaxe.ferme(flux);
  syntaxe.pied(flux);
  // The folder is joined directly to the file names, so it must come with its trailing separator.
  const std::string r = mdf::BaliseXML::repertoireXML();
  EXPECT_EQ(flux.str(), "<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"" + r +
                          "kwd.xsl\" ?>\n<!DOCTYPE kwd SYSTEM \"" + r + "kwd.dtd\">\n\n<kwd>\n"
                          "<champs cle=\"A\"></champs><champs cle=\"M\" lien=\"auto\"></champs></kwd>\n");
  EXPECT_TRUE(std::filesystem::exists(r + "kwd.xsl"));
  EXPECT_TRUE(std::filesystem::exists(r + "kwd.dtd"));

  // lit takes one tag per call and skips the text between tags. Printing normalizes what was read:
  // cle comes first whatever the source order, "</ champs>" loses its blank, single quotes become
  // double ones, and the decoded name a"< is escaped again.
  std::istringstream entree("<champs lien=\"x\" cle=\"K\"> </ champs><champs cle='a\"&lt;'/>");
  std::ostringstream print;
  while (syntaxe.lit(entree)) syntaxe.affiche(print) << '|';
  EXPECT_EQ(print.str(), "<champs cle=\"K\" lien=\"x\">|</champs>|<champs cle=\"a&quot;&lt;\"/>|");
}

TEST_F(SyntaxesTest, SyntaxCacheKnowsEveryType)
{
  for (const char* type : {"kwd", "kwdc", "xml"}) {
    EXPECT_NE(syntaxePour(type), nullptr) << type;
    // Two requests for one type must give the same object, not two equal ones.
    EXPECT_EQ(syntaxePour(type), syntaxePour(type)) << type;
  }
  EXPECT_TRUE(syntaxePour("kwdc")->nomsCodes());
  EXPECT_FALSE(syntaxePour("xml")->nomsCodes());
  // Type names are matched with their case.
  EXPECT_EQ(syntaxePour("XML"), nullptr);
  videSyntaxes();
}

}  // namespace
