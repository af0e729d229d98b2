/*
 * Exercises two process-wide tables, the list of linear-system libraries and the factory of local
 * assemblers, with small fake libraries and a recording assembler. The tests share those tables,
 * the verbosity flag and the static counters of the recording assembler, so what one test
 * registers is still there for the next. The first test must find the library list empty and then
 * extends it; the later ones call the registration helper again, which does nothing once it has
 * run. Output is checked by capturing stdout around a single action.
 */
#include "SystemeEssai.h"

#include "resolution/AssembleurLocal.h"
#include "resolution/SystemeLineaire.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Linear-system libraries by name prefix, their settings and base answers, and
// the assembler factory by exact name with its installation in a system.

using namespace NuvSystemeLineaire;

namespace {

// An assembler that records what reaches it and how many of its kind live.
class AssembleurTemoin : public AssembleurLocal {
public:
  // Raised by the constructor and lowered by the destructor, so it is right only if reset while no
  // assembler is alive.
  static inline int vivants = 0;
  // Assemblers alive when the last one was created.
  static inline int vivantsALaCreation = -1;
  static inline std::vector<std::string> journal;

  // The post-increment stores the count before this object is added. Replacing an assembler
  // records 0 if the old one was deleted first, and 1 if both lived together for a moment.
  AssembleurTemoin() { vivantsALaCreation = vivants++; }
  ~AssembleurTemoin() override { --vivants; }
  int associe(SystemeLineaire&) override { return 0; }
  // Keeps the caller's pointers, not copies, so a test can compare addresses; they are valid only
  // as long as the caller's arrays. The 7 here and the 9 in ajoute_b_loc are distinct non-zero
  // answers that show the result came back from this object.
  int ajoute_a_loc(int nbLignes, int* lignes, int nbColonnes, int* colonnes, double* valeurs) override
  {
    lignesRecues = lignes;
    colonnesRecues = colonnes;
    valeursRecues = valeurs;
    journal.push_back("a " + std::to_string(nbLignes) + " " + std::to_string(nbColonnes));
    return 7;
  }
  int ajoute_a_loc_bloc(int, int*, int*, double*) override { return 0; }
  int ajoute_b_loc(int n, int* noeuds, double* valeurs) override
  {
    lignesRecues = noeuds;
    valeursRecues = valeurs;
    journal.push_back("b " + std::to_string(n));
    return 9;
  }
  // Tells which factory built an object: 'T' for this class, 'A' for the derived one.
  virtual char sorte() const { return 'T'; }

  int* lignesRecues = nullptr;
  int* colonnesRecues = nullptr;
  double* valeursRecues = nullptr;
};

class AssembleurAutre : public AssembleurTemoin {
public:
  char sorte() const override { return 'A'; }
};

AssembleurLocal* fabriqueTemoin() { return new AssembleurTemoin(); }
AssembleurLocal* fabriqueAutre() { return new AssembleurAutre(); }

// Named arrays with static storage because they serve as template arguments, which a string
// literal cannot do.
char nomPar[] = "SLEssaiPar";
char nomSeq[] = "SLEssaiSeq";
char nomSupplementaire[] = "SLEssaiPlus";
char nomAssembleur[] = "ALEssaiTemoin";
// Never given to the factory here, so a system of LibrairieSeq starts without an assembler.
char nomAbsent[] = "ALEssaiAbsent";

using LibrairiePar = essai::Librairie<nomPar, 2, nomAssembleur>;
using LibrairieSeq = essai::Librairie<nomSeq, 1, nomAbsent>;
using LibrairieSupplementaire = essai::Librairie<nomSupplementaire, 9, nomAssembleur>;

// Returns exactly what the action writes to stdout. GoogleTest allows one stdout capture at a
// time, so an action must not call sortieDe itself.
std::string sortieDe(const std::function<void()>& action)
{
  ::testing::internal::CaptureStdout();
  action();
  return ::testing::internal::GetCapturedStdout();
}

// Registered once for the whole binary, in this order.
void enregistreEssais()
{
  // Each library object adds itself to the shared list, so a second pass would append duplicates
  // and upset the counts.
  static bool fait = false;
  if (fait) return;
  fait = true;
  enregistreAssembleurLocal(nomAssembleur, fabriqueTemoin);
  // The list holds the address of this object, so it is not deleted here.
  new LibrairiePar(exemplaire);
  new LibrairieSeq(exemplaire);
}

} // namespace

// Runs first: the registry starts empty in this binary.
TEST(SystemeLineaire, LibrariesRegisterInOrderAndGrowByTen)
{
  // Fatal on purpose: the counts below are absolute. Had another test registered the two libraries
  // first, this would read 2 and enregistreEssais would print nothing.
  ASSERT_EQ(SystemeLineaire::librairies().nombre(), 0);
  modeVerbeux = true;
  EXPECT_EQ(sortieDe([] { enregistreEssais(); }),
            "Librairie de systeme lineaire : SLEssaiPar\nLibrairie de systeme lineaire : SLEssaiSeq\n");
  EXPECT_EQ(SystemeLineaire::librairies().place(), 5);

  // Quiet registration writes nothing; the array grows 5 -> 15 -> 25 in order.
  modeVerbeux = false;
  // Starts from the two entries already present, so the final comparison covers the whole list in
  // order.
  std::vector<SystemeLineaire*> attendus(SystemeLineaire::librairies().begin(),
                                         SystemeLineaire::librairies().end());
  struct Cas { int nombre, place; };
  // Each limit is checked from both sides: entries 3 to 5 fit in the first 5 places, the 6th
  // raises them to 15, the 15th still fits and the 16th raises them to 25.
  for (Cas cas : {Cas{5, 5}, Cas{6, 15}, Cas{15, 15}, Cas{16, 25}}) {
    std::string sortie = sortieDe([&] {
      while (SystemeLineaire::librairies().nombre() < cas.nombre)
        attendus.push_back(new LibrairieSupplementaire(exemplaire));
    });
    EXPECT_EQ(sortie, "");
    EXPECT_EQ(SystemeLineaire::librairies().place(), cas.place) << cas.nombre << " libraries";
  }
  ASSERT_EQ(SystemeLineaire::librairies().nombre(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(SystemeLineaire::librairies()[i], attendus[i]) << "entry " << i;
  modeVerbeux = true;
}

// The "SLEssaiPlus" row needs the first test to have run in the same process, since
// enregistreEssais does not register that library.
TEST(SystemeLineaire, LibraryIsChosenByItsNameAsPrefix)
{
  enregistreEssais();
  // A type of 0 means that no library may match. "SLEssaiParDistribue" starts with "SLEssaiPar"
  // and gives 2, while "SLEssaiPa" is too short and "XSLEssaiPar" has the name but not at its
  // start.
  struct Cas { const char* nom; int type; };
  const Cas cas[] = {
    {"SLEssaiPar", 2}, {"SLEssaiParDistribue", 2}, {"SLEssaiSeq", 1}, {"SLEssaiPlus", 9},
    {"SLEssai", 0},    {"SLEssaiPa", 0},           {"", 0},           {"slessaipar", 0},
    {"XSLEssaiPar", 0},
  };
  for (const Cas& c : cas) {
    std::unique_ptr<SystemeLineaire> systeme;
    // Captured because creating "SLEssaiSeq" reports its unregistered assembler; the text is not
    // checked here.
    sortieDe([&] { systeme.reset(SystemeLineaire::creeSystemeLineaire(c.nom)); });
    if (c.type == 0) {
      EXPECT_EQ(systeme, nullptr) << "'" << c.nom << "'";
    } else {
      ASSERT_NE(systeme, nullptr) << "'" << c.nom << "'";
      EXPECT_EQ(systeme->donneTypeLibrairie(), c.type) << "'" << c.nom << "'";
    }
  }
}

TEST(SystemeLineaire, NewSystemHasTheDefaultSettingsAndSettersStore)
{
  enregistreEssais();
  // The downcast is unchecked, so it holds only while this library creates objects derived from
  // SystemeMinimal.
  std::unique_ptr<essai::SystemeMinimal> s(
      static_cast<essai::SystemeMinimal*>(SystemeLineaire::creeSystemeLineaire("SLEssaiPar")));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->lireNbIterMax(), 5000);
  EXPECT_EQ(s->lireToleranceRelative(), 1e-10);
  EXPECT_EQ(s->lireToleranceAbsolue(), 1e-8);
  EXPECT_EQ(s->lireFacteurDivergence(), 1e6);
  EXPECT_EQ(s->lireAssemblageBloc(), 1);
  EXPECT_EQ(s->lireRedemarrage(), 30);
  EXPECT_EQ(s->lirePeriodeAffichage(), 50);

  EXPECT_EQ(s->setNbIterMax(12), 0);
  EXPECT_EQ(s->setToleranceAbsolue(3e-5), 0);
  EXPECT_EQ(s->setFacteurDivergence(1e3), 0);
  EXPECT_EQ(s->setAssemblageBloc(0), 0);
  EXPECT_EQ(s->setRedemarrage(7), 0);
  s->setPeriodeAffichage(4);
  EXPECT_EQ(s->lireNbIterMax(), 12);
  EXPECT_EQ(s->lireToleranceAbsolue(), 3e-5);
  EXPECT_EQ(s->lireFacteurDivergence(), 1e3);
  EXPECT_EQ(s->lireAssemblageBloc(), 0);
  EXPECT_EQ(s->lireRedemarrage(), 7);
  EXPECT_EQ(s->lirePeriodeAffichage(), 4);
  // Not set above, so it must keep its default even though the absolute tolerance was changed.
  EXPECT_EQ(s->lireToleranceRelative(), 1e-10);
}

TEST(SystemeLineaire, OperationsNotProvidedAnswerWithTheirMessageAndGoOn)
{
  enregistreEssais();
  std::unique_ptr<SystemeLineaire> s(SystemeLineaire::creeSystemeLineaire("SLEssaiPar"));
  ASSERT_NE(s, nullptr);
  double x[2] = {0, 0};
  std::istringstream flux;
  // One signature serves int, double and void operations: integers are converted, and the void
  // call returns 0.0 itself. The lambdas capture by reference, so the system, x and flux must
  // outlive the table.
  struct Cas { const char* message; std::function<double()> appel; };
  const Cas cas[] = {
    {"getNormeDuResidu pas implementee dans SystemeLineaire\n", [&] { return s->getNormeDuResidu(); }},
    {"getNormeDuResiduInitial pas implementee dans SystemeLineaire\n",
     [&] { return s->getNormeDuResiduInitial(); }},
    {"getCodeDeConvergence pas implementee dans SystemeLineaire\n",
     [&] { return double(s->getCodeDeConvergence()); }},
    {"getNombreIterations pas implementee dans SystemeLineaire\n",
     [&] { return double(s->getNombreIterations()); }},
    {"Pas implementee\n", [&] { return s->getNormeSecondMembre(); }},
    {"Pas implementee\n", [&] { return double(s->get_second_membre(x, 2)); }},
    {"NUVint get_matrice(NUVdouble* pHess) Pas implementee\n", [&] { return double(s->get_matrice(x)); }},
    {" NON IMPLEMENTE 555\n", [&] { return s->produitParVecteurBloc(0, 0, 1, 0, x, x); }},
    {"Pas implemente\n", [&] { return double(s->initialiseReserveB()); }},
    {"Pas implementee\n", [&] { return double(s->initialiseMultiMaillages(1, {}, 0)); }},
    {"Pas implementee\n",
     [&] { return double(s->initialiseMaitreDepuisFlux(1, nullptr, nullptr, nullptr, 0, flux, 1)); }},
    {"Pas implementee\n", [&] { s->setOption(3, "nom"); return 0.0; }},
    {"", [&] { return double(s->activeMoniteur() + s->activeNumerotationLocale() + s->activeNumerotationMaitre()); }},
  };
  for (const Cas& c : cas) {
    // Starts at -1 so that an answer that was never stored cannot pass for the expected 0.
    double valeur = -1;
    EXPECT_EQ(sortieDe([&] { valeur = c.appel(); }), c.message);
    EXPECT_EQ(valeur, 0.0) << c.message;
  }
}

TEST(AssembleurLocal, FactoryLooksNamesUpExactly)
{
  enregistreEssais();
  // Measured, not fixed, because the factory is shared. With 1 name before, the new name gives 2
  // and both repeats still give 2.
  const int avant = static_cast<int>(fournisseurAssembleurLocal().taille());
  EXPECT_EQ(enregistreAssembleurLocal("ALEssaiAutre", fabriqueAutre), avant + 1);
  // A second registration keeps the first factory.
  EXPECT_EQ(enregistreAssembleurLocal("ALEssaiAutre", fabriqueTemoin), avant + 1);
  // The 'T' expected below for this name proves that the refused factory did not replace the first
  // one.
  EXPECT_EQ(enregistreAssembleurLocal(nomAssembleur, fabriqueAutre), avant + 1);

  // A sorte of 0 marks an unknown name. "ALEssaiTemoinX" is refused here, although the prefix rule
  // used for libraries would accept such a longer name.
  struct Cas { const char* nom; char sorte; };
  const Cas cas[] = {
    {"ALEssaiTemoin", 'T'}, {"ALEssaiAutre", 'A'}, {"ALEssai", 0}, {"aLEssaiTemoin", 0},
    {"ALEssaiTemoinX", 0},  {"", 0},
  };
  for (const Cas& c : cas) {
    std::unique_ptr<AssembleurLocal> a;
    const std::string sortie = sortieDe([&] { a.reset(creeAssembleurLocal(c.nom)); });
    if (c.sorte == 0) {
      EXPECT_EQ(a, nullptr) << c.nom;
      EXPECT_EQ(sortie, std::string("La classe ") + c.nom +
                            " n'est pas enregistree dans le fournisseur de classes de type AssembleurLocal\n");
    } else {
      ASSERT_NE(a, nullptr) << c.nom;
      EXPECT_EQ(sortie, "");
      // The cast is valid because both factories build an AssembleurTemoin or a class derived from
      // it.
      EXPECT_EQ(static_cast<AssembleurTemoin*>(a.get())->sorte(), c.sorte) << c.nom;
    }
  }
  // Both objects are alive at once, so different addresses prove two creations and not reused
  // memory.
  std::unique_ptr<AssembleurLocal> un(creeAssembleurLocal("ALEssaiTemoin"));
  std::unique_ptr<AssembleurLocal> deux(creeAssembleurLocal("ALEssaiTemoin"));
  EXPECT_NE(un.get(), deux.get());
}

TEST(AssembleurLocal, ChangeAssembleurReplacesAndForwardsUnchanged)
{
  enregistreEssais();
  AssembleurTemoin::vivants = 0;
  {
    std::unique_ptr<essai::SystemeMinimal> s(
        static_cast<essai::SystemeMinimal*>(SystemeLineaire::creeSystemeLineaire("SLEssaiPar")));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(AssembleurTemoin::vivants, 1);
    // The old assembler is gone before the new one is made.
    s->changeAssembleur(nomAssembleur);
    EXPECT_EQ(AssembleurTemoin::vivantsALaCreation, 0);
    EXPECT_EQ(AssembleurTemoin::vivants, 1);

    // Borrowed from the system; it dangles once changeAssembleur runs again below.
    auto* a = static_cast<AssembleurTemoin*>(s->lireAssembleur());
    int lignes[2] = {0, -1}, colonnes[3] = {4, 5, 6};
    double valeurs[6] = {1, 2, 3, 4, 5, 6};
    AssembleurTemoin::journal.clear();
    EXPECT_EQ(s->ajoute_a_loc(2, lignes, 3, colonnes, valeurs), 7);
    EXPECT_EQ(a->lignesRecues, lignes);
    EXPECT_EQ(a->colonnesRecues, colonnes);
    EXPECT_EQ(a->valeursRecues, valeurs);
    // The shifted address differs from the one of the previous call, so a pointer left over from
    // it cannot satisfy the next check.
    EXPECT_EQ(s->ajoute_b_loc(2, lignes, valeurs + 1), 9);
    EXPECT_EQ(a->valeursRecues, valeurs + 1);
    EXPECT_EQ(AssembleurTemoin::journal, (std::vector<std::string>{"a 2 3", "b 2"}));

    // An unknown name: the old one is deleted and none is left.
    EXPECT_EQ(sortieDe([&] { s->changeAssembleur("ALInconnu"); }),
              "La classe ALInconnu n'est pas enregistree dans le fournisseur de classes de type AssembleurLocal\n");
    EXPECT_EQ(s->lireAssembleur(), nullptr);
    EXPECT_EQ(AssembleurTemoin::vivants, 0);
    // Gives the system an assembler again, so the count goes from 0 to 1 and returns to 0 only if
    // the system's destructor deletes it.
    s->changeAssembleur(nomAssembleur);
  }
  // The system deletes its assembler.
  EXPECT_EQ(AssembleurTemoin::vivants, 0);

  // A library whose default assembler is not registered holds none.
  std::unique_ptr<essai::SystemeMinimal> sans;
  sortieDe([&] { sans.reset(static_cast<essai::SystemeMinimal*>(SystemeLineaire::creeSystemeLineaire("SLEssaiSeq"))); });
  ASSERT_NE(sans, nullptr);
  EXPECT_EQ(sans->lireAssembleur(), nullptr);
}

TEST(AssembleurLocal, SlotsNotProvidedPrintTheirMessageAndReturnZero)
{
  // AssembleurTemoin overrides ajoute_a_loc, so that row names the base class explicitly to reach
  // its version; the other slots called here are inherited as they are.
  AssembleurTemoin a;
  int n = 0, noeuds[1] = {0}, *liste = nullptr;
  double valeurs[1] = {0};
  std::istringstream flux;
  struct Cas { const char* message; std::function<int()> appel; };
  const Cas cas[] = {
    {"Pas implemente\n", [&] { return a.ajoute_a_loc_flux(n, liste, 1, flux); }},
    {"Pas implementee\n", [&] { return a.ajoute_a_loc_reserve(); }},
    {"Pas implementee\n", [&] { return a.AssembleurLocal::ajoute_a_loc(1, noeuds, 1, noeuds, valeurs); }},
    {"Pas implemente\n", [&] { return a.ajoute_b_loc_flux(1, noeuds, flux); }},
    {"Pas implemente\n", [&] { return a.ajoute_b_loc_reserve(); }},
    {"Systeme lineaire::set_matrice_diagonal_values Pas implemente\n",
     [&] { return a.set_matrice_diagonal_values(1, noeuds, 1, noeuds, valeurs); }},
    {"Systeme lineaire::get_matrice_diagonal_values Pas implemente\n",
     [&] { return a.get_matrice_diagonal_values(1, noeuds, 1, noeuds, valeurs, noeuds); }},
  };
  for (const Cas& c : cas) {
    int resultat = -1;
    EXPECT_EQ(sortieDe([&] { resultat = c.appel(); }), c.message);
    EXPECT_EQ(resultat, 0) << c.message;
  }
}
