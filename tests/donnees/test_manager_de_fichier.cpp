/*
 * Checks how ManagerDeFichier reads keyed data files: path lookup, typed and array reads, raw
 * value streams, child order, the memory cache, and the words and commas that stop a run. The
 * tests write small files under relative names, build a manager on them, and compare what comes
 * back with tables of cases. Reads that succeed run in the test process, and those expected to end
 * the program run inside EXPECT_EXIT. Many cases turn their result into text, so that one table
 * can mix integers, reals, words and yes/no answers. Reports of unread words and keys are asked
 * for after the reads, because they depend on what those reads took.
 */
#include "donnees/ManagerDeFichier.h"
#include "donnees/ClesJamaisLues.h"
#include "OutilsDonnees.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>

namespace {

class ManagerDeFichierTest : public TestDonnees {};

// Shared by the tests that need no special layout. Dep repeats Modele so that an index can pick
// one, L holds two children of its own name beside an M to check counting, and the % signs in X%sY
// and Z%dZ are literal characters of the key names. Changing a value here changes the expected
// column of several tests.
const char* const donneesLecture =
  "{ A= 1, 2 }\n"
  "{ Nom= Valeur }\n"
  "{ B= { C= 3.5 } }\n"
  "{ Dep= { Modele= m0 } { Modele= m1 } { Modele= m2 } { Modele= m3 } }\n"
  "{ D0= 0 } { D1= 1 }\n"
  "{ Car= xyz }\n"
  "{ Mot= unmotassezlong }\n"
  "{ Vide= }\n"
  "{ X%sY= 7 }\n"
  "{ Z%dZ= 8 }\n"
  "{ U= 4000000000 }\n"
  "{ T= 1.5 2.5 }\n"
  "{ L= { L= 1 } { L= 2 } { M= 3 } }\n";

// Reads an int and returns it as text. The start value -99 occurs nowhere in the data, so getting
// "-99" back means that the read left the variable alone.
std::string entier(ManagerDeFichier& m, const char* chemin)
{
  int v = -99;
  m.lireCleFormatee(v, chemin);
  return std::to_string(v);
}

// Same scheme for a word: "-" coming back means that nothing was stored.
std::string mot(ManagerDeFichier& m, const char* chemin)
{
  std::string v = "-";
  m.lireCleFormatee(v, chemin);
  return v;
}

// The caller chooses the start value. The cases pass the opposite of what the file holds, so a
// read that stores nothing cannot pass by luck.
std::string booleen(ManagerDeFichier& m, const char* chemin, bool depart)
{
  bool v = depart;
  m.lireCleFormatee(v, chemin);
  return v ? "1" : "0";
}

std::string oui(bool b) { return b ? "1" : "0"; }

TEST_F(ManagerDeFichierTest, PathsAndTypedReads)
{
  ecrit("lecture.kwd", donneesLecture);
  ManagerDeFichier m("lecture.kwd");

  struct Cas {
    const char* description;
    std::function<std::string()> lecture;
    const char* attendu;
  };
  // The lambdas hold m by reference and run only in the loop below, while m is still alive. They
  // all work on that one manager, one after the other.
  const Cas cas[] = {
    {"A is A[0]", [&] { return entier(m, "A"); }, "1"},
    {"A[0], explicit type", [&] {
       // Names the template argument instead of letting it be deduced from v; the result must be
       // the same as for the plain path A.
       int v = -99;
       m.lireCleFormatee<int>(v, "A[0]");
       return std::to_string(v);
     }, "1"},
    {"A[1]", [&] { return entier(m, "A[1]"); }, "2"},
    {"A[%d] with 1 exists", [&] { return oui(m.existeCle("A[%d]", 1)); }, "1"},
    {"A[2] does not exist", [&] { return oui(m.existeCle("A[2]")); }, "0"},
    {"A[%d] with -1 does not exist", [&] { return oui(m.existeCle("A[%d]", -1)); }, "0"},
    {"existeCleBis", [&] { return oui(m.existeCleBis("A[%d]", 1)); }, "1"},
    {"missing key keeps the default", [&] { return entier(m, "Absent"); }, "-99"},
    {"missing block component", [&] { return entier(m, "Absent.C"); }, "-99"},
    {"empty path finds nothing", [&] { return oui(m.existeCle("")); }, "0"},
    {"word", [&] { return mot(m, "Nom"); }, "Valeur"},
    {"names are case-sensitive", [&] { return oui(m.existeCle("nom")); }, "0"},
    {"double in a block", [&] {
       double v = 0;
       m.lireCleFormatee(v, "B.C");
       std::ostringstream s;
       s << v;
       return s.str();
     }, "3.5"},
    {"Dep.Modele[%d] with 3", [&] {
       std::string v;
       m.lireCleFormatee(v, "Dep.Modele[%d]", 3);
       return v;
     }, "m3"},
    {"Dep.Modele[%d] with 4 is missing", [&] {
       std::string v = "-";
       m.lireCleFormatee(v, "Dep.Modele[%d]", 4);
       return v;
     }, "-"},
    {"%s stays in the path", [&] { return entier(m, "X%sY"); }, "7"},
    {"expanded path is never expanded", [&] {
       // Given as a std::string, the path is taken literally, so %d is part of the key name and
       // needs no argument. The read gives 8 and the existence test 1, joined as "81".
       int v = -99;
       m.lireCleFormatee(v, std::string("Z%dZ"));
       return std::to_string(v) + oui(m.existeCle(std::string("Z%dZ")));
     }, "81"},
    {"bool 0", [&] { return booleen(m, "D0", true); }, "0"},
    {"bool 1", [&] { return booleen(m, "D1", false); }, "1"},
    {"char", [&] {
       char c = '?';
       m.lireCleFormatee(c, "Car");
       return std::string(1, c);
     }, "x"},
    {"word of an empty value is the closing brace", [&] { return mot(m, "Vide"); }, "}"},
    {"int of an empty value fails", [&] { return entier(m, "Vide"); }, "-99"},
    {"32-bit unsigned", [&] {
       // 4000000000 is above 2147483647, so a read passing through a signed 32-bit integer could
       // not return it.
       std::uint32_t v = 0;
       m.lireCleFormatee(v, "U");
       return std::to_string(v);
     }, "4000000000"},
    {"unsigned int", [&] {
       unsigned int v = 0;
       m.lireCleFormatee(v, "A[%d]", 1);
       return std::to_string(v);
     }, "2"},
    {"array: a value shorter than asked keeps the rest", [&] {
       // T holds two numbers and four are asked for. The 9s show which elements were left
       // untouched: the last two.
       double valeurs[4] = {9, 9, 9, 9};
       double* tableau = valeurs;
       // The call takes the address of a pointer, and the address of the array itself has another
       // type, hence this separate pointer.
       m.lireTableauxCleFormatee(&tableau, 4, "T");
       std::ostringstream s;
       s << valeurs[0] << ' ' << valeurs[1] << ' ' << valeurs[2] << ' ' << valeurs[3];
       return s.str();
     }, "1.5 2.5 9 9"},
    {"nombreCles counts children of the key's own name", [&] { return std::to_string(m.nombreCles("L")); }, "2"},
    {"nombreCles of a missing key", [&] { return std::to_string(m.nombreCles(std::string("Absent"))); }, "0"},
    {"sub-manager", [&] {
       // The caller owns the manager returned for a block. Paths given to it start inside B, so C
       // is enough, and it reports the same file name as its parent.
       std::unique_ptr<ManagerDeFichier> b(m.creeManagerCle("B"));
       std::string v = "-";
       b->lireCleFormatee(v, "C");
       return std::string(b->donneNomCle()) + " " + v + " " + b->getNomFichier();
     }, "B 3.5 lecture.kwd"},
    {"creeManagerCle of a missing key", [&] { return oui(m.creeManagerCle("Absent") != nullptr); }, "0"},
  };
  for (const Cas& c : cas) EXPECT_EQ(c.lecture(), c.attendu) << c.description;
}

TEST_F(ManagerDeFichierTest, CharBufferReadIsBoundedAndTerminated)
{
  ecrit("lecture.kwd", donneesLecture);
  ManagerDeFichier m("lecture.kwd");
  struct Cas {
    std::size_t capacite;
    const char* attendu;
  };
  // The capacity includes the terminating zero. The word has 14 letters, so 15 holds it whole, 8
  // keeps the first 7 letters, and 1 leaves room for the terminator alone.
  const Cas cas[] = {{8, "unmotas"}, {15, "unmotassezlong"}, {64, "unmotassezlong"}, {1, ""}};
  for (const Cas& c : cas) {
    // Larger than the biggest capacity tried, 64, so that the byte just after the capacity can be
    // inspected without leaving the array.
    char tampon[80];
    std::memset(tampon, 'Z', sizeof tampon);
    m.lireCleFormatee(tampon, c.capacite, "Mot");
    EXPECT_STREQ(tampon, c.attendu) << "capacity " << c.capacite;
    // The fill byte must survive at the first index beyond the capacity; a terminator written one
    // place too far would replace it.
    EXPECT_EQ(tampon[c.capacite], 'Z') << "nothing written past capacity " << c.capacite;
  }
  // For a missing key the buffer keeps its earlier text and is not emptied.
  char tampon[8] = "defaut";
  m.lireCleFormatee(tampon, sizeof tampon, "Absent");
  EXPECT_STREQ(tampon, "defaut");
}

TEST_F(ManagerDeFichierTest, MissingKeyStreamThrowsAndNoticesGoToStderr)
{
  ecrit("lecture.kwd", donneesLecture);
  ManagerDeFichier m("lecture.kwd");

  ::testing::internal::CaptureStderr();
  // Stays null if nothing is thrown, which the ASSERT_NE below turns into a failure before the
  // text is compared.
  const char* exception = nullptr;
  try {
    // The call is expected to throw, so the delete is reached only if a stream does come back.
    // What is thrown is a plain C string, not a std::exception, so the handler has to catch const
    // char*.
    delete m.ouvreFluxCle("Absent[%d]", 3);
  } catch (const char* texte) {
    exception = texte;
  }
  // The notice shows the path with its index already filled in: Absent[%d] with 3 becomes
  // Absent[3].
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Cle : (Absent[3]) introuvable : exception levee ...\n");
  ASSERT_NE(exception, nullptr);
  EXPECT_STREQ(exception, "Cle introuvable");

  ::testing::internal::CaptureStderr();
  // This call still returns a usable manager, owned by the caller; the notice comes in addition to
  // the result.
  std::unique_ptr<ManagerDeFichier> b(m.donneManagerCle("B"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "\n *************    Methode confuse : 'donneManagerCle(const char*,...)'\n"
            " * ATTENTION * -> Utiliser plutot : 'creeManagerCle (const char*,...)'\n"
            " *************    MERCI\n");
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->donneNomCle(), "B");
}

// fermeFluxCle measures how far the reader went past the value.
TEST_F(ManagerDeFichierTest, StreamOverrunResults)
{
  // The closing brace stands at offset 7. Reading it as a second word leaves the stream at 8, one
  // past the value, and reading "suite" as a third leaves it at 14, hence the results 1 and 7
  // below.
  ecrit("suite.kwd", "{ N= 3 } suite\n");
  // No newline follows the brace, so reading it as a word runs into the end of the file; the
  // result is then -1 and not a distance.
  ecrit("fin.kwd", "{ N= 3 }");
  struct Cas {
    const char* description;
    const char* fichier;
    std::function<void(std::istream&)> lecture;
    const char* cheminFermeture;
    int attendu;
  };
  const auto rien = [](std::istream&) {};
  const auto unNombre = [](std::istream& f) { int n; f >> n; };
  const auto deuxMots = [](std::istream& f) { std::string a, b; f >> a >> b; };
  const auto troisMots = [](std::istream& f) { std::string a, b, c; f >> a >> b >> c; };
  // The second extraction meets the closing brace and fails. The expected result is still 0, since
  // no character beyond the value was consumed.
  const auto deuxNombres = [](std::istream& f) { int a, b; f >> a >> b; };
  const Cas cas[] = {
    {"nothing read", "suite.kwd", rien, "N", 0},
    {"the number, inside the value", "suite.kwd", unNombre, "N", 0},
    {"two words: one byte past the value", "suite.kwd", deuxMots, "N", 1},
    {"three words", "suite.kwd", troisMots, "N", 7},
    {"failed second number", "suite.kwd", deuxNombres, "N", 0},
    {"end of input", "fin.kwd", deuxMots, "N", -1},
    {"missing key", "suite.kwd", unNombre, "Absent", -1},
  };
  for (const Cas& c : cas) {
    ManagerDeFichier m(c.fichier);
    // The stream is opened on N in each case; only the path given at closing varies. After
    // fermeFluxCle the test no longer uses the stream.
    std::istream* flux = m.ouvreFluxCle("N");
    c.lecture(*flux);
    EXPECT_EQ(m.fermeFluxCle(flux, c.cheminFermeture), c.attendu) << c.description;
  }
}

TEST_F(ManagerDeFichierTest, ChildrenSortByNameWithTiesInFileOrder)
{
  // B lists Modele, Autre, Modele: unsorted, and with a repeated name whose values 1 and 3 tell
  // the two entries apart.
  ecrit("tri.kwd", "{ Z= 0 } { B= { Modele= 1 } { Autre= 2 } { Modele= 3 } } { A= 4 }");
  ManagerDeFichier m("tri.kwd");
  const auto ordre = [](const NoeudCle* n) {
    std::string noms;
    for (int i = 0; i < n->nombreEnfants(); ++i) noms += n->donneEnfant(i)->donneNom() + " ";
    return noms;
  };
  // The root is sorted by the constructor.
  EXPECT_EQ(ordre(m.donneNoeudCle()), "A B Z ");

  // Finding B searches the children of the root, not those of B, so B must still be in file order.
  // The check has to come before the first path that goes inside B.
  std::unique_ptr<ManagerDeFichier> b(m.creeManagerCle("B"));
  EXPECT_EQ(ordre(b->donneNoeudCle()), "Modele Autre Modele ") << "file order before any lookup in B";
  int v = 0;
  // Looking inside B through m sorts its children, and b sees the new order too: both managers
  // work on the same nodes.
  m.lireCleFormatee(v, "B.Modele[%d]", 1);
  // The sort has to keep equal names in file order. If the two Modele entries were swapped, index
  // 1 would give 1 instead of 3.
  EXPECT_EQ(v, 3) << "index 1 is the second Modele of the file";
  EXPECT_EQ(ordre(b->donneNoeudCle()), "Autre Modele Modele ");
  int premier = 0;
  // A name without an index means the first entry, here still the one holding 1 after the sort.
  b->lireCleFormatee(premier, "Modele");
  EXPECT_EQ(premier, 1);
}

TEST_F(ManagerDeFichierTest, FileCacheServesValueStreams)
{
  ecrit("cache.kwd", "{ N= 3 }\n");
  chargeFichierEnMemoire("cache.kwd");
  // The new text has the same length, so the offsets of the value fit both the cached and the disk
  // text, and the digit read tells which one was used.
  ecrit("cache.kwd", "{ N= 4 }\n");  // same offsets, other text on disk
  chargeFichierEnMemoire("cache.kwd");  // an entry already present stays
  EXPECT_EQ(donneFichiersEnMemoire().at("cache.kwd"), "{ N= 3 }\n");

  ManagerDeFichier m("cache.kwd");
  // The value stream is served from memory and gives 3, whereas the typed read further down goes
  // to the disk and gives 4.
  std::istream* flux = m.ouvreFluxCle("N");
  int duCache = 0;
  *flux >> duCache;
  EXPECT_EQ(m.fermeFluxCle(flux, "N"), 0);
  EXPECT_EQ(duCache, 3);
  int duDisque = 0;
  m.lireCleFormatee(duDisque, "N");
  EXPECT_EQ(duDisque, 4);
  // The cache is reached through a free function and not through m, so the entry would outlive
  // this test and serve its old text to a later reader of the same file name.
  donneFichiersEnMemoire().erase("cache.kwd");
}

// An integer key takes a number that is exactly an integer of its type's
// range, however it is written; any other word stops the run naming the key,
// the file and the line, and the value is never the word's start.
TEST_F(ManagerDeFichierTest, IntegerKeysTakeExactIntegersOnly)
{
  struct Cas {
    const char* mot;
    // Selects the type of the variable read: unsigned int when true, int otherwise. The same word
    // can be valid for one and refused for the other, as 4000000000 is.
    bool nonSigne;
    long long attendu;     // the value read, when taken
    const char* refus;     // what the stop says is expected, else null
  };
  // Two kinds of refusal are told apart. 3.5, 1e4x and beaucoup are not integers at all, while
  // 1e10 is an exact integer outside the range of int, so its message gives the limits.
  const Cas cas[] = {
    {"1e4", false, 10000, nullptr},
    {"10000.0", false, 10000, nullptr},
    {"-3", false, -3, nullptr},
    {"2147483647", false, 2147483647LL, nullptr},
    {"4000000000", true, 4000000000LL, nullptr},
    {"3.5", false, 0, "un entier est attendu"},
    {"1e4x", false, 0, "un entier est attendu"},
    {"beaucoup", false, 0, "un entier est attendu"},
    {"1e10", false, 0, "un entier de -2147483648 a 2147483647 est attendu"},
    {"4000000000", false, 0, "un entier de -2147483648 a 2147483647 est attendu"},
    {"-1", true, 0, "un entier de 0 a 4294967295 est attendu"},
  };
  for (const Cas& c : cas) {
    ecrit("entiers.kwd", std::string("{ Autre= 1 }\n{ B= { N= ") + c.mot + " } }\n");
    ManagerDeFichier m("entiers.kwd");
    const auto lis = [&m, &c] {
      // Wide enough for both int and unsigned int values, so 4000000000 compares without wrapping.
      long long lu = 0;
      if (c.nonSigne) {
        unsigned int v = 7;
        m.lireCleFormatee(v, "B.N");
        lu = v;
      } else {
        int v = 7;
        m.lireCleFormatee(v, "B.N");
        lu = v;
      }
      return lu;
    };
    if (!c.refus) {
      EXPECT_EQ(lis(), c.attendu) << c.mot;
      continue;
    }
    // The message goes to standard output; the check reads standard error.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          lis();
        },
        ::testing::ExitedWithCode(1),
        std::string("^Erreur : la cle B.N \\(entiers.kwd, ligne 2\\) vaut '") + c.mot + "' : " + c.refus + "\n")
        << c.mot;
  }
}

// Every number a reader takes from a value is the whole word: a word that
// only starts like a number stops the run with the key, the file, the line
// and the word, whether a stream, a typed read or an array read takes it;
// an exact integer is an integer. Words no reader took are said once, at
// the report.
TEST_F(ManagerDeFichierTest, ValueNumbersAreReadWhole)
{
  using Lecture = std::function<std::string(ManagerDeFichier&)>;
  // Each number is followed by a space, including the last one, which is why the expected texts
  // end with a blank. Default stream precision is enough for the values used.
  const auto nombres = [](std::initializer_list<double> v) {
    std::ostringstream s;
    for (double x : v) s << x << " ";
    return s.str();
  };
  // A plane's reader: three reals from the stream.
  const Lecture trois = [&](ManagerDeFichier& m) {
    // The start values are zeros, so a third word that is not a number shows up as 0 in the
    // result.
    std::istream* f = m.ouvreFluxCle("A");
    double x = 0, y = 0, z = 0;
    *f >> x >> y >> z;
    m.fermeFlux("A", f);
    return nombres({x, y, z});
  };
  // A flag and its value.
  const Lecture drapeau = [&](ManagerDeFichier& m) {
    std::istream* f = m.ouvreFluxCle("A");
    // The flag is read into an int. Ordinary integer extraction would take only the 1 of 1e4 and
    // leave e4 behind; here the whole word has to give 10000.
    int d = -1;
    double v = 0;
    *f >> d >> v;
    m.fermeFlux("A", f);
    return nombres({static_cast<double>(d), v});
  };
  const Lecture reel = [&](ManagerDeFichier& m) {
    double v = -1;
    m.lireCleFormatee(v, "A");
    return nombres({v});
  };
  const Lecture booleen = [&](ManagerDeFichier& m) {
    bool v = false;
    m.lireCleFormatee(v, "A");
    return nombres({v ? 1.0 : 0.0});
  };
  // Three values are asked for, so a bad third word is reached by the read itself and stops it,
  // unlike extra words after the last one wanted.
  const Lecture tableau = [&](ManagerDeFichier& m) {
    double v[3] = {9, 9, 9};
    double* t = v;
    m.lireTableauxCleFormatee(&t, 3, "A");
    return nombres({v[0], v[1], v[2]});
  };
  // A row describes one of two outcomes: attendu and rapport when the run goes on, or arret when
  // it stops; the fields of the other outcome are null.
  struct Cas {
    const char* valeur;
    const Lecture* lecture;
    const char* attendu;  // the values taken, when the run goes on
    const char* rapport;  // then what the report prints
    const char* arret;    // else the stop's message
  };
  const std::string reste = "Attention : la cle A (flux.kwd, ligne 1) : mots jamais lus a partir de ";
  // The reader decides what happens to a word such as abc. From a stream the extraction fails, the
  // run goes on and the report names the word; a typed read stops at once. A word that begins like
  // a number, such as 2.5x or 10O, stops the run in both. Only the first unread word is named, so
  // "4 5" gives '4', and a block in braces after the numbers is not counted as unread.
  const Cas cas[] = {
    {"1 2 3", &trois, "1 2 3 ", "", nullptr},
    {"1.0  100", &drapeau, "1 100 ", "", nullptr},
    {"1e4 -5", &drapeau, "10000 -5 ", "", nullptr},
    {"1e-310", &reel, "1e-310 ", "", nullptr},
    {"1.0", &booleen, "1 ", "", nullptr},
    {"1 2 3 { a comment } ", &trois, "1 2 3 ", "", nullptr},
    {"1 2 3  4 5", &trois, "1 2 3 ", "'4'\n", nullptr},
    {"1 2 abc", &trois, "1 2 0 ", "'abc'\n", nullptr},
    {"1  10O", &drapeau, nullptr, nullptr, "'10O' : un nombre est attendu"},
    {"1.5  100", &drapeau, nullptr, nullptr, "'1.5' : un entier est attendu"},
    {"1 2.5x 3", &trois, nullptr, nullptr, "'2.5x' : un nombre est attendu"},
    {"2.5x", &reel, nullptr, nullptr, "'2.5x' : un nombre est attendu"},
    {"abc", &reel, nullptr, nullptr, "'abc' : un nombre est attendu"},
    {"1e400", &reel, nullptr, nullptr, "'1e400' : un nombre fini est attendu"},
    {"2", &booleen, nullptr, nullptr, "'2' : 0 ou 1 est attendu"},
    {"1 2 x", &tableau, nullptr, nullptr, "'x' : un nombre est attendu"},
    {"1 2 3x", &tableau, nullptr, nullptr, "'3x' : un nombre est attendu"},
  };
  for (const Cas& c : cas) {
    ecrit("flux.kwd", std::string("{ A= ") + c.valeur + " }\n");
    if (!c.arret) {
      ManagerDeFichier m("flux.kwd");
      EXPECT_EQ((*c.lecture)(m), c.attendu) << c.valeur;
      ::testing::internal::CaptureStdout();
      // Has to follow the read on the same manager, since the report lists what that read left
      // over.
      signaleClesJamaisLues(m);
      // An empty rapport means that nothing at all may be printed; otherwise the common beginning
      // is completed with the unread word.
      EXPECT_EQ(::testing::internal::GetCapturedStdout(), *c.rapport ? reste + c.rapport : "") << c.valeur;
      continue;
    }
    EXPECT_EXIT(
        {
          dup2(2, 1);
          ManagerDeFichier m("flux.kwd");
          (*c.lecture)(m);
        },
        ::testing::ExitedWithCode(1),
        std::string("^Erreur : la cle A \\(flux.kwd, ligne 1\\) vaut ") + c.arret + "\n")
        << c.valeur;
  }
}

// A "," starts another value of the key, which a list reads; glued between
// two digits with the value after it read by nobody, it is a decimal comma:
// the run stops at the read of a key read as one number, else at the report
// of the never-read keys. Other commas stay list and expression separators.
TEST_F(ManagerDeFichierTest, DecimalCommasStopListsStayLists)
{
  struct Cas {
    const char* description;
    const char* texte;
    std::function<std::string(ManagerDeFichier&)> lecture;
    const char* attendu;  // what the reads give
    const char* rapport;  // what the report of the never-read keys prints
    const char* arret;    // the stop's message, else null
  };
  // Goes on until an index is missing, so each value between the commas is read and none is left
  // to be taken for decimals.
  const auto liste = [](ManagerDeFichier& m) {
    std::string lu;
    for (int i = 0; m.existeCle("A[%d]", i); ++i) {
      int v = -1;
      m.lireCleFormatee(v, "A[%d]", i);
      lu += std::to_string(v) + " ";
    }
    return lu;
  };
  const auto seul = [](ManagerDeFichier& m) {
    double v = -1;
    m.lireCleFormatee(v, "A");
    std::ostringstream s;
    s << v;
    return s.str();
  };
  // Builds a reader for n numbers, at most the 3 that the array holds. The inner lambda copies n
  // because the parameter no longer exists when the case runs.
  const auto tableau = [](int n) {
    return [n](ManagerDeFichier& m) {
      double valeurs[3] = {0, 0, 0};
      double* t = valeurs;
      m.lireTableauxCleFormatee(&t, n, "A");
      std::ostringstream s;
      s << valeurs[0] << " " << valeurs[1] << " " << valeurs[2];
      return s.str();
    };
  };
  const auto flux = [](ManagerDeFichier& m) {
    std::istream* f = m.ouvreFluxCle("A");
    double x = 0, y = 0;
    *f >> x >> y;
    m.fermeFlux("A", f);
    std::ostringstream s;
    s << x << " " << y;
    return s.str();
  };
  // As the expression reader does: the first value as a stream up to its
  // end offset, the values after it by their offsets.
  const auto expression = [](ManagerDeFichier& m) {
    // The stream is released by deleting it, without a call to fermeFlux, so the comma check made
    // for a key read as a number is not wanted here.
    std::unique_ptr<std::istream> flux(m.ouvreFluxCle("A"));
    std::unique_ptr<ManagerDeFichier>(m.creeManagerCle("A"))->finValeur();
    int suites = 0;
    for (int i = 1; m.existeCle("A[%d]", i); ++i) {
      std::unique_ptr<ManagerDeFichier> suite(m.creeManagerCle("A[%d]", i));
      // Adds 1 for each later value with a positive start offset. The two commas of the expression
      // give A[1] and A[2], hence "2". Although 0.5,0 has digits on both sides, the report must
      // stay silent because the value after the comma was visited.
      suites += suite->debutValeur() > 0;
    }
    return std::to_string(suites);
  };
  const Cas cas[] = {
    {"a list read as a list", "{ A= 1,2,3 }\n", liste, "1 2 3 ", "", nullptr},
    {"an expression's commas", "{ A= x min(Y - 0.5,0) + max(Y,0) }\n", expression, "2", "", nullptr},
    {"a comment", "{ 48,000 tetrahedra }\n{ A= 2 }\n", seul, "2", "", nullptr},
    {"a blank after the comma", "{ A= 1, 5 }\n", seul, "1",
     "Attention : cle jamais lue : A[1] (virgules.kwd, ligne 1)\n", nullptr},
    {"one number, at the read", "{ Z= 1 }\n{ A= 0,5 }\n", seul, "", "",
     "^Erreur : virgules.kwd, ligne 2 : '0,5' : virgule decimale \\? ecrivez 0.5\n"},
    {"numbers read up to the comma", "{ A= 1 0\n -100,5e3 }\n", tableau(3), "", "",
     "^Erreur : virgules.kwd, ligne 2 : '-100,5e3' : virgule decimale \\? ecrivez -100.5e3\n"},
    {"a stream read up to the comma", "{ A= 1 2,5 }\n", flux, "", "",
     "^Erreur : virgules.kwd, ligne 1 : '2,5' : virgule decimale \\? ecrivez 2.5\n"},
    {"numbers read short of the comma, at the report", "{ A= 1 0 100,5 }\n", tableau(2), "1 0 0", "",
     "^Erreur : virgules.kwd, ligne 1 : '100,5' : virgule decimale \\? ecrivez 100.5\n"},
  };
  for (const Cas& c : cas) {
    ecrit("virgules.kwd", c.texte);
    if (!c.arret) {
      ManagerDeFichier m("virgules.kwd");
      EXPECT_EQ(c.lecture(m), c.attendu) << c.description;
      ::testing::internal::CaptureStdout();
      signaleClesJamaisLues(m);
      EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.rapport) << c.description;
      continue;
    }
    // A read returning something other than attendu exits with 3, which fails the expected code 1.
    // For the cases that must stop during the read, attendu is empty, a text none of the readers
    // returns, so a read that went on would be caught instead of passing thanks to a later stop in
    // the report.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          ManagerDeFichier m("virgules.kwd");
          if (c.lecture(m) != c.attendu) std::exit(3);
          signaleClesJamaisLues(m);
        },
        ::testing::ExitedWithCode(1), c.arret)
        << c.description;
  }
}

}  // namespace
