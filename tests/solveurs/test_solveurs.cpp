/*
 * Exercises the solver base classes and the default boundary condition through small test classes.
 * Blocks are read from a keyword file written to a temporary directory, while the registered
 * classes are looked up by name, by block or by index. The element system is tested through a
 * subclass with empty computations, so whatever its arrays contain was put there by the test or by
 * the base. Several checks compare captured standard output exactly, which makes the order of the
 * calls inside a capture part of the expectation. Refusals that end the process run as death
 * tests.
 */
#include "SolveursEssai.h"

#include "commun/DossierTemporaire.h"
#include "conditions/CLDefault.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/EcritureAtomique.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

// Local, face and global solver bases: registries and factories, the element
// system's layout, its text form, and the base answers.

namespace {

// A data file made of `texte`, and its block at `chemin`.
struct Donnees {
  // Declaration order matters: the directory exists before the file is written, and destruction
  // goes in reverse, block first, then root, then directory.
  DossierTemporaire dossier;
  std::unique_ptr<ManagerDeFichier> racine;
  std::unique_ptr<ManagerDeFichier> bloc;
  Donnees(const std::string& texte, const char* chemin)
  {
    const std::string fichier = dossier / "donnees.kwd";
    // A constructor cannot use the ASSERT macros, so a failure here is recorded and the
    // construction goes on; a test could then still meet a null bloc.
    EXPECT_TRUE(ecritFichierAtomique(fichier, texte));
    modeVerbeuxDonnees = 0;
    racine = std::make_unique<ManagerDeFichier>(fichier);
    bloc.reset(racine->creeManagerCle(std::string(chemin)));
    EXPECT_NE(bloc, nullptr);
  }
};

// Registers the test solvers once for the whole suite and keeps what that printed, because the
// listing appears at registration time and could not be obtained again by a later test.
class Solveurs : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    // Verbose mode has to be on, and the capture started, before the registration; it goes off
    // again so that the tests themselves stay quiet.
    modeVerbeux = true;
    ::testing::internal::CaptureStdout();
    enregistreSolveursEssai();
    listage = ::testing::internal::GetCapturedStdout();
    modeVerbeux = false;
  }
  static std::string listage;
};

std::string Solveurs::listage;

TEST_F(Solveurs, RegistrationPrintsOneLinePerFamilyAndKeepsTheFirstOfAName)
{
  EXPECT_EQ(listage,
            "SolveurLocal : SolveurLocalEssai\n"
            "SolveurFrontiereLocal : SolveurFrontiereEssai\n"
            "SolveurMatriciel : SolveurMatricielEssai\n");
  SolveurLocal* premier = registreSolveursLocaux().trouve("SolveurLocalEssai");
  ASSERT_NE(premier, nullptr);
  // A second prototype under a name already taken, told apart by its mark 7. The lookup must still
  // give the first one, and the clone below confirms it with mark 0. It is static, so its address
  // stays valid after the test ends.
  static SolveurLocalEssai second(exemplaire, 7);
  EXPECT_EQ(registreSolveursLocaux().trouve("SolveurLocalEssai"), premier);
  std::unique_ptr<SolveurLocal> clone(SolveurLocal::creeSolveurLocalParNom("SolveurLocalEssai"));
  EXPECT_EQ(static_cast<SolveurLocalEssai*>(clone.get())->marque, 0);
  // Lookup is case-sensitive.
  EXPECT_EQ(registreSolveursLocaux().trouve("solveurlocalessai"), nullptr);
}

TEST_F(Solveurs, FactoriesFromABlock)
{
  // One sub-block has no Type key, to show that each factory then returns null. The local one has
  // an extra word after the class name, which must not disturb the lookup.
  Donnees d("{ Data= { SansType= { Cle= 1 } }"
            " { Local= { Type= SolveurLocalEssai autre } }"
            " { Face= { Type= SolveurFrontiereEssai } }"
            " { Global= { Type= SolveurMatricielEssai } } }",
            "Data");
  std::unique_ptr<ManagerDeFichier> sansType(d.bloc->creeManagerCle(std::string("SansType")));
  EXPECT_EQ(SolveurLocal::creeSolveurLocal(sansType.get()), nullptr);
  EXPECT_EQ(SolveurFrontiereLocal::creeSolveurFrontiereLocal(sansType.get()), nullptr);
  EXPECT_EQ(SolveurMatriciel::creeSolveurMatriciel(sansType.get()), nullptr);

  // The block is declared before its solver and so outlives it; the solver keeps the address it
  // was given, as the donneBloc comparison shows.
  std::unique_ptr<ManagerDeFichier> bl(d.bloc->creeManagerCle(std::string("Local")));
  std::unique_ptr<SolveurLocal> local(SolveurLocal::creeSolveurLocal(bl.get()));
  auto* l = dynamic_cast<SolveurLocalEssai*>(local.get());
  ASSERT_NE(l, nullptr);
  // origine tells which constructor was used: bloc when created from a data block, defaut when
  // created by name alone, as at the end of this test.
  EXPECT_EQ(l->origine, Origine::bloc);
  EXPECT_EQ(l->donneBloc(), bl.get());

  std::unique_ptr<ManagerDeFichier> bf(d.bloc->creeManagerCle(std::string("Face")));
  std::unique_ptr<SolveurFrontiereLocal> face(SolveurFrontiereLocal::creeSolveurFrontiereLocal(bf.get()));
  auto* f = dynamic_cast<SolveurFrontiereEssai*>(face.get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->origine, Origine::bloc);
  EXPECT_EQ(f->donneBloc(), bf.get());

  std::unique_ptr<ManagerDeFichier> bg(d.bloc->creeManagerCle(std::string("Global")));
  std::unique_ptr<SolveurMatriciel> global(SolveurMatriciel::creeSolveurMatriciel(bg.get()));
  auto* g = dynamic_cast<SolveurMatricielEssai*>(global.get());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->origine, Origine::bloc);
  EXPECT_EQ(g->donneBloc(), bg.get());

  std::unique_ptr<SolveurFrontiereLocal> parNom(SolveurFrontiereLocal::creeParNom("SolveurFrontiereEssai"));
  EXPECT_EQ(static_cast<SolveurFrontiereEssai*>(parNom.get())->origine, Origine::defaut);
  std::unique_ptr<SolveurMatriciel> gParNom(SolveurMatriciel::creeParNom("SolveurMatricielEssai"));
  EXPECT_EQ(static_cast<SolveurMatricielEssai*>(gParNom.get())->origine, Origine::defaut);
}

// A concrete local solver over the base alone, built from sizes.
class SolveurTailles : public SolveurLocal {
public:
  using SolveurLocal::SolveurLocal;
  // The empty overrides leave the arrays untouched, so the tests observe the storage of the base
  // and nothing else.
  int set_parametres(Simplex*, int, SimplexChamp**, TabCL*) override { return 0; }
  void calcul_a_loc() override {}
  void calcul_b_loc() override {}
};

// Sizes follow tailleB = bs * lignes and tailleA = bs² * lignes * colonnes, and block (i, j)
// starts at (i * colonnes + j) * bs². For bs = 2, 3 x 3 and block (1, 2) that is 5 * 4 = 20. The 2
// x 3 case separates rows from columns: block (1, 0) starts at 3 * 16 = 48, where a stride taken
// from the rows would give 32. The last case has no nodes at all.
TEST(SolveurLocalSysteme, SizesAndBlockOffsets)
{
  struct Cas {
    int bs, lignes, colonnes;
    long tailleB, tailleA;
    int i, j;
    long debutBloc;
  };
  const Cas cas[] = {
      {2, 3, 3, 6, 36, 1, 2, 20},  {1, 1, 1, 1, 1, 0, 0, 0},     {3, 4, 4, 12, 144, 3, 1, 117},
      {4, 2, 3, 8, 96, 1, 0, 48},  {3, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::Message() << c.bs << " " << c.lignes << "x" << c.colonnes);
    SolveurTailles s(4, 21, c.bs, c.lignes, c.colonnes);
    EXPECT_EQ(s.tailleB(), c.tailleB);
    EXPECT_EQ(s.tailleA(), c.tailleA);
    EXPECT_EQ(s.donneNbNoeudsLignes(), c.lignes);
    EXPECT_EQ(s.donneNbBlocsMatrice(), c.lignes * c.colonnes);
    EXPECT_EQ(s.getResolution(), 4);
    EXPECT_EQ(s.getPreconditionneur(), 21);
    // Every entry is reachable (the sanitizer watches) and zeroed.
    for (long k = 0; k < c.tailleA; ++k) s.donneA_loc()[k] = 1.0;
    // Filling with ones first makes the zeroing visible, whatever the arrays held at construction.
    for (long k = 0; k < c.tailleB; ++k) s.donneB_loc()[k] = 1.0;
    s.initialise_a_b_loc();
    for (long k = 0; k < c.tailleA; ++k) ASSERT_EQ(s.donneA_loc()[k], 0.0);
    for (long k = 0; k < c.tailleB; ++k) ASSERT_EQ(s.donneB_loc()[k], 0.0);
    // An empty system has no block to mark, so the text check is skipped.
    if (c.tailleA == 0) continue;
    // Block (i, j) is the (i*colonnes + j)-th block of the text form.
    s.donneA_loc()[c.debutBloc] = 5.0;
    std::ostringstream texte;
    s.affiche(texte);
    std::istringstream lu(texte.str());
    std::string ligne;
    // Five lines come before the blocks: the ggg header, block size, row count, right-hand side
    // and block count. Each block then takes one line, so block (1, 2) of a 3 x 3 system is
    // reached after skipping 5 + 5 = 10 lines.
    for (int k = 0; k < 5 + c.i * c.colonnes + c.j; ++k) std::getline(lu, ligne);
    std::getline(lu, ligne);
    EXPECT_EQ(ligne.substr(0, 2), "5 ");
  }
}

TEST(SolveurLocalSysteme, TextFormAndReadBack)
{
  SolveurTailles un(-1, -1, 1, 1, 1);
  un.donneB_loc()[0] = 2.5;
  un.donneA_loc()[0] = -3.0;
  std::ostringstream texte;
  un.affiche(texte);
  EXPECT_EQ(texte.str(), "ggg\n1\n1\n2.5 \n1\n-3 \n");

  SolveurTailles s(-1, -1, 2, 3, 3);
  // Distinct values reveal any swapped entry. They have few enough digits (up to 35.5 and 105.25)
  // to survive the default stream precision, which allows exact comparison after reading back.
  std::iota(s.donneA_loc(), s.donneA_loc() + s.tailleA(), 0.5);
  std::iota(s.donneB_loc(), s.donneB_loc() + s.tailleB(), 100.25);
  std::ostringstream ecrit;
  s.affiche(ecrit);
  // Reading starts at the block size, so the four characters of the ggg line are removed first.
  std::istringstream relu(ecrit.str().substr(4));
  SolveurTailles t(-1, -1, 2, 3, 3);
  // The target starts from zeros, so equality can come only from what lire stored.
  t.initialise_a_b_loc();
  t.lire(relu);
  EXPECT_EQ(std::vector<double>(t.donneA_loc(), t.donneA_loc() + 36),
            std::vector<double>(s.donneA_loc(), s.donneA_loc() + 36));
  EXPECT_EQ(std::vector<double>(t.donneB_loc(), t.donneB_loc() + 6),
            std::vector<double>(s.donneB_loc(), s.donneB_loc() + 6));
}

TEST(SolveurLocalSysteme, BadStreamsAreRefused)
{
  // The expected order is block size, rows, right-hand side, block count, matrix; for this
  // one-entry solver a valid stream would be "1 1 4 1 2".
  const char* textes[] = {
      "",                                 // nothing
      "2 3 1 2 3 4 5",                    // b_loc short
      "1 1 4 x",                          // block count unreadable
      "-1 1 4 1 2",                       // negative block size
      "1 2 4 5 4 1 2 3 4",                // rows other than the solver's
      "1 1 4 5 1 2",                      // blocks other than rows x columns
      "1 1 4 1",                          // matrix short
      "100000 1 1",                       // huge count on a short stream
      "2000000000 1 1",                   // count whose product overflows nothing, stream short
  };
  for (const char* texte : textes) {
    SCOPED_TRACE(texte);
    // The statement runs in a child process. A stream that lire accepts reaches exit(0) and fails
    // the test, since code 1 is expected; the empty pattern leaves the message free.
    EXPECT_EXIT(
        {
          SolveurTailles s(-1, -1, 1, 1, 1);
          std::istringstream flux(texte);
          s.lire(flux);
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
  }
}

TEST(SolveurLocalSysteme, OptionsAndBaseAnswers)
{
  SolveurTailles s;
  EXPECT_EQ(s.getNbOptionsChamps(), 0);
  const int premieres[] = {1, 0, 1};
  const int secondes[] = {0, 7};
  s.setOptionsChamps(3, premieres);
  // The second call replaces the first list entirely: the count drops from 3 to 2 and no earlier
  // value remains.
  s.setOptionsChamps(2, secondes);
  EXPECT_EQ(s.getNbOptionsChamps(), 2);
  EXPECT_EQ(s.getOptionChamp(0), 0);
  EXPECT_EQ(s.getOptionChamp(1), 7);
  EXPECT_EQ(s.getEntite(), 0);
  EXPECT_EQ(s.estSymetrique(), 1);
  EXPECT_EQ(s.getResolution(), -1);

  ::testing::internal::CaptureStdout();
  // The base versions return neutral values, and most also print a notice. These nine calls
  // produce seven lines, so two of them are silent; adding or moving a call here changes the
  // expected text.
  EXPECT_EQ(s.lireParametres(2, 3, nullptr), 0);
  EXPECT_EQ(s.donneNbComposantes(), 0);
  EXPECT_EQ(s.vitesseReaction(1.0, 2.0), 0.0);
  EXPECT_EQ(s.donneParametresCinetique(), nullptr);
  EXPECT_EQ(s.donneNom(), "");
  EXPECT_EQ(s.CloneMDF(nullptr), nullptr);
  EXPECT_EQ(s.Clone(), nullptr);
  EXPECT_EQ(s.calcul_b_loc_neumann(), 0);
  EXPECT_EQ(s.miseAJourLocale(nullptr, 0, nullptr), 0);
  const std::string pas = "Pas implemente dans SolveurLocal!!!\n";
  const std::string fonction = "Cette fonction de solveur local n'est pas implemente\n";
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), pas + fonction + fonction + fonction + pas + pas + pas);
}

TEST(SolveurFrontiere, SystemWithoutColumnsHasNoMatrix)
{
  // Block size 3, two rows and no columns: the right-hand side has 6 values, and the matrix
  // pointer is null instead of pointing to an empty array. Zeroing, printing and reading must all
  // cope with that null.
  SolveurFrontiereEssai f(3, 2, 0);
  EXPECT_EQ(f.donneA_loc(), nullptr);
  ASSERT_NE(f.donneB_loc(), nullptr);
  EXPECT_EQ(f.tailleB(), 6);
  f.initialise_a_b_loc();
  f.donneB_loc()[5] = 1.5;
  std::ostringstream texte;
  EXPECT_EQ(f.affiche(texte), 0);
  // The block count is 0 and no matrix line follows it.
  EXPECT_EQ(texte.str(), "ggg\n3\n2\n0 0 0 0 0 1.5 \n0\n");
  SolveurFrontiereEssai g(3, 2, 0);
  std::istringstream relu(texte.str().substr(4));
  g.lire(relu);
  EXPECT_EQ(g.donneA_loc(), nullptr);
  EXPECT_EQ(g.donneB_loc()[5], 1.5);

  // With two columns the matrix exists, with 2 * 2 blocks of 2 * 2 values, hence 16.
  SolveurFrontiereEssai avec(2, 2, 2);
  ASSERT_NE(avec.donneA_loc(), nullptr);
  EXPECT_EQ(avec.tailleA(), 16);
  EXPECT_EQ(avec.donneType(), 0);
}

TEST(SolveurMatricielBase, MessagesAndNeutralValues)
{
  SolveurMatricielEssai s;
  EXPECT_EQ(s.donneNbIterMaxLineaire(), 3000);
  EXPECT_EQ(s.donneNbIterMaxNonLineaire(), 10);
  ::testing::internal::CaptureStdout();
  // From here to the end of the capture, nine calls print one line each, in order. The messages
  // differ in trailing spaces and exclamation marks, so the three strings below are not
  // interchangeable.
  EXPECT_EQ(s.donneNom(), "");
  EXPECT_EQ(s.Resoudre(nullptr, 0, nullptr, 1e-7, 1, 1), 0);
  EXPECT_EQ(s.setChampCL(nullptr), 0);
  EXPECT_EQ(s.charge_ChampsFictifs({}), 0);
  EXPECT_EQ(s.setSolveurLocal(nullptr), 0);
  EXPECT_EQ(s.getNormeDuResidu(), 0.0);
  EXPECT_EQ(s.getCodeDeConvergenceNL(), 0);
  s.setModeleLocal(nullptr);
  // The qualified name bypasses any override in the test class and reaches the base version.
  EXPECT_EQ(s.SolveurMatriciel::Clone(), nullptr);
  const std::string a = "Pas implemente dans SolveurMatriciel!!!\n";
  const std::string b = "Pas implemente dans SolveurMatriciel \n";
  const std::string c = "Pas implemente dans SolveurMatriciel\n";
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            a + a + b + "charge_ChampsFictifs pas implemente dans SolveurMatriciel \n" + c + c + c + b +
                "Pas implemente dans SolveurMatriciel !!!\n");
}

TEST(Conditions, CLDefaultChangesNothingAndPacksIntoNothing)
{
  enregistreCLDefault();
  ConditionLimite* parNom = ConditionLimite::creeParNom("CLDefault", 3);
  ASSERT_NE(parNom, nullptr);
  std::unique_ptr<ConditionLimite> cl(parNom);
  // An unknown name gives null, unlike an index out of range, which ends the process at the bottom
  // of this test.
  EXPECT_EQ(ConditionLimite::creeParNom("CLDefaut", 0), nullptr);
  EXPECT_STREQ(cl->getType(), "CLDefault");
  EXPECT_EQ(cl->size_pack(), 0);
  // A sentinel byte: since the packed size is 0, pack must leave it as it was.
  char octet = 'x';
  EXPECT_EQ(cl->pack(&octet), 0);
  EXPECT_EQ(octet, 'x');
  EXPECT_EQ(cl->unpack(&octet), 0);
  EXPECT_EQ(cl->alloue(0), 0);
  std::ostringstream texte;
  texte << *cl;
  EXPECT_EQ(texte.str(), "");

  // The class's index names it in the prototype array.
  const int indice = cl->getIndiceType();
  // The index is checked before it is used, because a negative one would end the process in
  // creeParIndice.
  ASSERT_GE(indice, 0);
  std::unique_ptr<ConditionLimite> parIndice(ConditionLimite::creeParIndice(indice));
  EXPECT_STREQ(parIndice->getType(), "CLDefault");
  std::unique_ptr<ConditionLimite> copie(cl->Copie());
  EXPECT_EQ(copie->getIndiceType(), indice);

  // A table of free conditions leaves the element system as it was.
  SolveurTailles s(-1, -1, 2, 3, 3);
  // Every matrix entry is distinct and nonzero, so a row or column cleared or altered by the
  // conditions would show in the comparison.
  std::iota(s.donneA_loc(), s.donneA_loc() + 36, 1.0);
  std::iota(s.donneB_loc(), s.donneB_loc() + 6, -2.0);
  TabCL table(3);
  // This vector owns the clones while the table receives their raw addresses. Growing the vector
  // moves the smart pointers but not the objects, so addresses stored earlier remain valid.
  std::vector<std::unique_ptr<ConditionLimite>> libres;
  for (int i = 0; i < 3; ++i) {
    libres.emplace_back(cl->Clone());
    *table.donneCL(i) = libres.back().get();
  }
  EXPECT_EQ(table.applique(&s), 0);
  std::vector<double> a(36), b(6);
  std::iota(a.begin(), a.end(), 1.0);
  std::iota(b.begin(), b.end(), -2.0);
  EXPECT_EQ(std::vector<double>(s.donneA_loc(), s.donneA_loc() + 36), a);
  EXPECT_EQ(std::vector<double>(s.donneB_loc(), s.donneB_loc() + 6), b);

  // The two values just outside the valid range, which runs from 0 to nombre() - 1.
  for (int mauvais : {-1, prototypesConditions().nombre()})
    EXPECT_EXIT(ConditionLimite::creeParIndice(mauvais), ::testing::ExitedWithCode(1), "");
}

TEST(Conditions, CreationByCode)
{
  // Registered here as well, so this test does not depend on another having run before it.
  enregistreCLDefault();
  // Three shapes of block: a type alone, a type with a value next to a cl key, and a cl key
  // without a type.
  Donnees d("{ Data= { Code= { type= d } } { Libre= { type= v 3 } { cl= xyz } } { Vide= { cl= a } } }", "Data");
  // No class answers these names: null, and the caller decides.
  for (const char* chemin : {"Code", "Libre", "Vide"}) {
    std::unique_ptr<ManagerDeFichier> bloc(d.bloc->creeManagerCle(std::string(chemin)));
    EXPECT_EQ(ConditionLimite::creeParCode(bloc.get()), nullptr) << chemin;
  }
}

}  // namespace
