#include "enregistrement/Enregistrement.h"
#include "champs/simplex/OperationsSimplexChamp.h"
#include "champs/simplex/SimplexChamp.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"
#include "materiaux/microsegregation/Microsegregation.h"
#include "materiaux/microsegregation/PhaseThermo.h"
#include "materiaux/microsegregation/Zone.h"
#include "modeles/Modele.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "resolution/AssembleurLocal.h"
#include "resolution/SystemeLineaire.h"
#include "solveurs/ConditionLimite.h"
#include "solveurs/SolveurFrontiereLocal.h"
#include "solveurs/SolveurLocal.h"
#include "solveurs/SolveurMatriciel.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Exemplaire.h"

#include <petscsys.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

// Start-up registration: the sequence runs before MPI, prints its listing only
// while verbose, and a name registers once.

namespace {

// A model class that registers under the name it is given.
class ModeleNomme : public Modele {
public:
  ModeleNomme(Exemplaire e, const char* type) : Modele(e, type), type_(type)
  {
    if (modeVerbeux) std::printf("%s\n", type);
  }
  const char* getType() const override { return type_; }
  void MiseEnRelation() override {}
  void Activation() override {}
  void ResoudreSiActif() override {}
  Modele* CloneMDF(ManagerDeFichier*) const override { return nullptr; }
  Modele* Clone() const override { return nullptr; }

private:
  const char* type_;
};

std::vector<std::string> lignes(const std::string& texte)
{
  std::vector<std::string> resultat;
  std::istringstream flux(texte);
  for (std::string ligne; std::getline(flux, ligne);) resultat.push_back(ligne);
  return resultat;
}

// Standard output and exit status of a program run without a shell.
std::string executeProgramme(const std::vector<std::string>& arguments, int& statut)
{
  int tube[2];
  if (pipe(tube) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(tube[1], STDOUT_FILENO);
    close(tube[0]);
    close(tube[1]);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(tube[1]);
  std::string sortie;
  char tampon[4096];
  for (ssize_t n; (n = read(tube[0], tampon, sizeof tampon)) > 0;) sortie.append(tampon, static_cast<std::size_t>(n));
  close(tube[0]);
  int etat = 0;
  waitpid(pid, &etat, 0);
  statut = WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
  return sortie;
}

// Runs first (and alone in this executable before any other registration):
// neither MPI nor PETSc may be touched, and the listing of nuvlib is exactly
// what this sequence prints, its model lines being the model registry.
TEST(Enregistrement, SequenceBeforeMpiAndListingOfNuvlib)
{
  ASSERT_TRUE(modeVerbeux) << "the listing depends on the initial value of the verbose flag";
  ::testing::internal::CaptureStdout();
  enregistreExemplaires();
  const std::string listage = ::testing::internal::GetCapturedStdout();

  int initialise = 1;
  MPI_Initialized(&initialise);
  EXPECT_EQ(initialise, 0);
  EXPECT_FALSE(PetscInitializeCalled);

  // A second call registers nothing more.
  ::testing::internal::CaptureStdout();
  enregistreExemplaires();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

  // Every model line names one registered type, and every type has its line.
  std::vector<std::string> listes, enregistres;
  for (const std::string& ligne : lignes(listage))
    if (ligne.rfind("Modele : ", 0) == 0) listes.push_back(ligne.substr(9));
  for (const auto& [nom, prototype] : registreTypesModeles()) {
    enregistres.push_back(nom);
    EXPECT_STREQ(prototype->getType(), nom.c_str());
  }
  std::sort(listes.begin(), listes.end());
  EXPECT_EQ(listes, enregistres);

  // Condition lines carry the position of their class in the prototype array.
  std::vector<std::string> conditionsListees, conditionsEnregistrees;
  for (const std::string& ligne : lignes(listage))
    if (ligne.rfind("ConditionLimite[", 0) == 0) conditionsListees.push_back(ligne);
  for (int i = 0; i < prototypesConditions().nombre(); ++i) {
    conditionsEnregistrees.push_back("ConditionLimite[" + std::to_string(i) + "] : " +
                                     prototypesConditions()[i]->getType());
    EXPECT_EQ(prototypesConditions()[i]->getIndiceType(), i);
  }
  EXPECT_EQ(conditionsListees, conditionsEnregistrees);

  // Solver lines name the registered solvers of their family.
  const auto nomsListes = [&](const std::string& famille) {
    std::vector<std::string> noms;
    for (const std::string& ligne : lignes(listage))
      if (ligne.rfind(famille, 0) == 0) noms.push_back(ligne.substr(famille.size()));
    std::sort(noms.begin(), noms.end());
    return noms;
  };
  const auto nomsEnregistres = [](const auto& registre) {
    std::vector<std::string> noms;
    for (const auto& entree : registre) noms.push_back(entree.first);
    return noms;
  };
  EXPECT_EQ(nomsListes("SolveurLocal : "), nomsEnregistres(registreSolveursLocaux()));
  EXPECT_EQ(nomsListes("SolveurFrontiereLocal : "), nomsEnregistres(registreSolveursFrontiereLocaux()));
  EXPECT_EQ(nomsListes("SolveurMatriciel : "), nomsEnregistres(registreSolveursMatriciels()));
  EXPECT_EQ(nomsListes("ItemSolveur : "), nomsEnregistres(nuv::registreItemsSolveur()));
  EXPECT_EQ(nomsListes("SimplexSolveurFonctionnel : "), nomsEnregistres(nuv::registreSimplexSolveursFonctionnels()));

  // Element functionals keep their catalogue order among themselves.
  std::vector<std::string> fonctionnels;
  for (const std::string& ligne : lignes(listage))
    if (ligne.rfind("SimplexSolveurFonctionnel : ", 0) == 0) fonctionnels.push_back(ligne.substr(28));
  const std::vector<std::string> catalogue = {"SsfEpsilon", "SsfVorticite", "SsfVolume",     "SsfTest",
                                              "SsfIntegre", "SsfGradient",  "SsfDivergence", "SsfP1P0"};
  std::vector<std::string> presents;
  for (const std::string& nom : fonctionnels)
    if (std::find(catalogue.begin(), catalogue.end(), nom) != catalogue.end()) presents.push_back(nom);
  EXPECT_EQ(presents, catalogue);

  // Linear-system libraries in registration order, which is the order a
  // name is looked up in; every assembler a library asks for is there.
  std::vector<std::string> librairies;
  for (const std::string& ligne : lignes(listage))
    if (ligne.rfind("Librairie de systeme lineaire : ", 0) == 0) librairies.push_back(ligne.substr(32));
  EXPECT_EQ(librairies, (std::vector<std::string>{"SLNuvPetscPar", "SLNuvPetscSeq", "SLNuvRenumeroteMaison"}));
  for (const char* nom : {"ALRenumeroteMaison", "ALRenumeroteMaisonV", "ALRenumeroteMaisonVP", "ALPetscPar",
                          "ALPetscParME", "ALPetscSeq"})
    EXPECT_NE(NuvSystemeLineaire::fournisseurAssembleurLocal().trouve(nom), nullptr) << nom;
  std::unique_ptr<NuvSystemeLineaire::SystemeLineaire> maison(
      NuvSystemeLineaire::SystemeLineaire::creeSystemeLineaire("SLNuvRenumeroteMaison"));
  ASSERT_NE(maison, nullptr);
  EXPECT_EQ(maison->donneTypeLibrairie(), 4);

  int statut = -1;
  const std::string sortie = executeProgramme({NUVLIB_CHEMIN, "--version"}, statut);
  EXPECT_EQ(statut, 0);
  EXPECT_EQ(sortie, listage + "No information to display\n");
}

// One line of the registration catalogue.
struct LigneCatalogue {
  enum Sorte { Listee, Silencieuse, Absente } sorte;
  std::string texte;  // the listing line; for a silent one, "<registry> <name>"
  int numero;         // line number in the file
};

std::vector<LigneCatalogue> litCatalogue(const std::string& chemin)
{
  std::vector<LigneCatalogue> catalogue;
  std::ifstream fichier(chemin);
  int numero = 0;
  for (std::string ligne; std::getline(fichier, ligne);) {
    ++numero;
    if (ligne.empty() || ligne[0] == '#') continue;
    if (ligne.rfind("= ", 0) == 0)
      catalogue.push_back({LigneCatalogue::Silencieuse, ligne.substr(2), numero});
    else if (ligne.rfind("- ", 0) == 0)
      catalogue.push_back({LigneCatalogue::Absente, ligne.substr(2), numero});
    else
      catalogue.push_back({LigneCatalogue::Listee, ligne, numero});
  }
  return catalogue;
}

// Whether a registration that prints nothing is in its registry.
bool enregistreSansLigne(const std::string& registre, const std::string& nom)
{
  if (registre == "AssembleurLocal") return NuvSystemeLineaire::fournisseurAssembleurLocal().trouve(nom) != nullptr;
  if (registre == "Microsegregation::Zone") return Microsegregation::registreZones().trouve(nom) != nullptr;
  if (registre == "Microsegregation::PhaseThermo") return Microsegregation::registrePhasesThermo().trouve(nom) != nullptr;
  if (registre == "Microsegregation::Diagramme") return Microsegregation::registreDiagrammes().trouve(nom) != nullptr;
  if (registre == "Microsegregation::Modele") return Microsegregation::registreModeles().trouve(nom) != nullptr;
  ADD_FAILURE() << "unknown silent registry " << registre;
  return false;
}

// The program's start-up listing is the registration catalogue, line for
// line: every family in its place, every class at its position and count.
TEST(Enregistrement, ListingOfNuvlibIsTheCatalogue)
{
  const std::vector<LigneCatalogue> catalogue = litCatalogue(NUV_CATALOGUE);
  ASSERT_FALSE(catalogue.empty()) << "cannot read " << NUV_CATALOGUE;

  int statut = -1;
  const std::vector<std::string> listage = lignes(executeProgramme({NUVLIB_CHEMIN, "--version"}, statut));
  ASSERT_EQ(statut, 0);
  // The silent registrations are looked up in this process's registries.
  ::testing::internal::CaptureStdout();
  enregistreExemplaires();
  ::testing::internal::GetCapturedStdout();

  std::size_t i = 0;
  for (const LigneCatalogue& attendue : catalogue) {
    const std::string lue = i < listage.size() ? listage[i] : "<end of listing>";
    const std::string ou = "catalogue.txt:" + std::to_string(attendue.numero) + ", listing line " +
                           std::to_string(i + 1) + ": ";
    switch (attendue.sorte) {
    case LigneCatalogue::Listee:
      ASSERT_EQ(lue, attendue.texte) << ou << "first difference";
      ++i;
      break;
    case LigneCatalogue::Absente:
      ASSERT_NE(lue, attendue.texte) << ou << "now registered: drop the leading \"- \" of its line";
      break;
    case LigneCatalogue::Silencieuse: {
      const std::size_t blanc = attendue.texte.find(' ');
      EXPECT_TRUE(enregistreSansLigne(attendue.texte.substr(0, blanc), attendue.texte.substr(blanc + 1)))
          << ou << attendue.texte << " is not registered";
      break;
    }
    }
  }
  // Nothing is listed beyond the catalogue: the next line is the program's own.
  ASSERT_LT(i, listage.size()) << "the program printed nothing after the listing";
  EXPECT_EQ(listage[i], "No information to display") << "listing line " << i + 1 << " is not in the catalogue";
  EXPECT_EQ(listage.size(), i + 1);
}

TEST(Enregistrement, DuplicateNameKeepsTheFirstPrototype)
{
  modeVerbeux = true;
  ::testing::internal::CaptureStdout();
  auto* premier = new ModeleNomme(exemplaire, "ModeleDouble");
  auto* second = new ModeleNomme(exemplaire, "ModeleDouble");
  // Both registrations print; the registry keeps the first.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Modele : ModeleDouble\nModele : ModeleDouble\n");
  EXPECT_EQ(registreTypesModeles().trouve("ModeleDouble"), premier);
  EXPECT_EQ(registreTypesModeles().trouve("modeledouble"), nullptr);
  delete second;
}

// The start-up copies of the value-set, operations and linear-system
// prototypes: each of the class of the prototype it copies, none of them in
// a registry, which hold the prototypes alone.
TEST(Enregistrement, StaticCopiesOfPrototypesStayOutOfTheRegistries)
{
  ::testing::internal::CaptureStdout();
  enregistreExemplaires();
  ::testing::internal::GetCapturedStdout();

  const auto dans = [](const auto& registre, const void* objet) {
    for (int i = 0; i < registre.nombre(); ++i)
      if (static_cast<const void*>(registre[i]) == objet) return true;
    return false;
  };

  // Value sets: the first 86 of the 103 prototypes, in their order.
  const std::vector<const SimplexChamp*>& jeux = copiesPrototypesSimplexChamp();
  ASSERT_EQ(registreSimplexChamp().nombre(), 103);
  ASSERT_EQ(jeux.size(), 86u);
  for (std::size_t i = 0; i < jeux.size(); ++i) {
    const SimplexChamp* prototype = registreSimplexChamp()[static_cast<int>(i)];
    EXPECT_EQ(typeid(*jeux[i]), typeid(*prototype)) << "copy " << i;
    EXPECT_EQ(jeux[i]->getNbComposantes(), prototype->getNbComposantes()) << "copy " << i;
    EXPECT_FALSE(dans(registreSimplexChamp(), jeux[i])) << "copy " << i;
  }

  const std::vector<const OperationsSimplexChamp*>& operations = copiesPrototypesOperationsSimplexChamp();
  ASSERT_EQ(registreOperationsSimplexChamp().nombre(), 2);
  ASSERT_EQ(operations.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(typeid(*operations[i]), typeid(*registreOperationsSimplexChamp()[i])) << "copy " << i;
    EXPECT_FALSE(dans(registreOperationsSimplexChamp(), operations[i])) << "copy " << i;
  }

  // Linear systems: one copy each of the sequential PETSc system and of the
  // in-house system; the lookups by name still find the prototypes' classes.
  const std::vector<const NuvSystemeLineaire::SystemeLineaire*>& systemes =
      NuvSystemeLineaire::SystemeLineaire::copiesPrototypes();
  ASSERT_EQ(systemes.size(), 2u);
  for (const auto* copie : systemes) {
    EXPECT_FALSE(dans(NuvSystemeLineaire::SystemeLineaire::librairies(), copie));
    bool classeEnregistree = false;
    for (int i = 0; i < NuvSystemeLineaire::SystemeLineaire::librairies().nombre(); ++i)
      classeEnregistree |= typeid(*NuvSystemeLineaire::SystemeLineaire::librairies()[i]) == typeid(*copie);
    EXPECT_TRUE(classeEnregistree) << typeid(*copie).name();
  }
  EXPECT_NE(typeid(*systemes[0]), typeid(*systemes[1]));
  for (const char* nom : {"SLNuvPetscSeq", "SLNuvRenumeroteMaison"}) {
    std::unique_ptr<NuvSystemeLineaire::SystemeLineaire> s(
        NuvSystemeLineaire::SystemeLineaire::creeSystemeLineaire(nom));
    EXPECT_TRUE(s) << nom;
  }
}

TEST(Enregistrement, NothingPrintedWhenNotVerbose)
{
  modeVerbeux = false;
  ::testing::internal::CaptureStdout();
  auto* prototype = new ModeleNomme(exemplaire, "ModeleSilencieux");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(registreTypesModeles().trouve("ModeleSilencieux"), prototype);
  modeVerbeux = true;
}

}  // namespace
