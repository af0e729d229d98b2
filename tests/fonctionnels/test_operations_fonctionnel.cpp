// The assignment operators and what a functional reads of its block: the
// "OperationsP1" settings that tell the element loop how element results
// reach node fields, and the factory.
#include "FonctionnelsEssai.h"
#include "champs/OperateurAffecteur.h"
#include "commun/DossierTemporaire.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using nuv::SimplexSolveurFonctionnel;

using essai::fonctionnel;

// Each word gives its operator, compared exactly; the operators combine in
// place, ordered comparisons leaving the target on a NaN.
TEST(OperateurAffecteur, MotsEtEffets)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Cas {
    const char* mot;
    double cible, valeur, attendu; // NaN: a NaN is expected
  };
  const Cas cas[] = {
    {"+=", 2, 3, 5},        {"-=", 2, 3, -1},       {"*=", 2, 3, 6},          {"/=", 3, 2, 1.5},
    {"/=", 1, 0, INFINITY}, {"min=", 2, 3, 2},      {"min=", 3, 2, 2},        {"min=", 3, nan, 3},
    {"max=", 2, 3, 3},      {"max=", 3, 2, 3},      {"max=", 3, nan, 3},      {"max=", nan, 3, nan},
    {"nonnul=", 2, 0, 2},   {"nonnul=", 2, -0.0, 2}, {"nonnul=", 2, 5, 5},    {"nonnul=", 2, nan, nan},
  };
  for (const Cas& c : cas) {
    std::unique_ptr<nuv::OperateurAffecteur<double>> f(creeOperateurAffecteur(c.mot));
    ASSERT_TRUE(f) << c.mot;
    double t = c.cible;
    f->affecte(&t, &c.valeur);
    if (std::isnan(c.attendu))
      EXPECT_TRUE(std::isnan(t)) << c.mot << " " << c.cible << " " << c.valeur;
    else
      EXPECT_EQ(t, c.attendu) << c.mot << " " << c.cible << " " << c.valeur;
  }
  for (const char* mot : {"+", "Max=", "max =", "min", "", "ISSomme"}) EXPECT_EQ(creeOperateurAffecteur(mot), nullptr) << mot;
}

// A value started at the operator's neutral value and given some of the
// contributions, then joined to a value given the others, makes what one
// value given them all would: how ghost copies carry their share to the
// node's owner without counting the owner's start again.
TEST(OperateurAffecteur, PartsCombinees)
{
  const std::vector<double> proprietaire = {0.5, 3}, copie = {2, 0.25, 4};
  for (const char* mot : {"+=", "-=", "*=", "/=", "min=", "max=", "nonnul="}) {
    std::unique_ptr<nuv::OperateurAffecteur<double>> f(creeOperateurAffecteur(mot));
    ASSERT_TRUE(f) << mot;
    double tout = 1.5, part = 1.5, partielle = f->neutre();
    for (double v : proprietaire) {
      f->affecte(&tout, &v);
      f->affecte(&part, &v);
    }
    for (double v : copie) {
      f->affecte(&tout, &v);
      f->affecte(&partielle, &v);
    }
    f->combinaisonPartielle().affecte(&part, &partielle);
    EXPECT_DOUBLE_EQ(part, tout) << mot;
    // A copy that took nothing changes nothing.
    double seul = 1.5;
    const double neutre = f->neutre();
    f->combinaisonPartielle().affecte(&seul, &neutre);
    EXPECT_EQ(seul, 1.5) << mot;
  }
}

// The lists have one entry per solution field, set at the "Numero" positions
// (position 0 without "Numero"); only the word "1" sets averaging, an item
// name makes an averaging item; an operator word gives an operator, an item
// name an item; with the single-item path the one item lands in entry 0.
TEST(SimplexSolveurFonctionnel, OperationsP1)
{
  struct Cas {
    const char* operations;
    std::vector<double> initiales;
    std::vector<int> moyenner, operateurs, items, itemsMoyenne; // 1 where an entry is set
  };
  const Cas cas[] = {
    {"{ Operateur= += }", {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"{ NbChampsP1= 2 } { Numero= 2 1 } { Initialise= 5 -1 } { Moyenner= 1 ISSomme } { Operateur= max= ISMax }",
     {0, -1, 5}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}},
    {"{ NbChampsP1= 3 } { Numero= 0 1 2 } { Moyenner= 0 oui 1.0 }", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
     {0, 0, 0}},
    {"{ OptionResoudre= 1 } { Numero= 2 } { Operateur= ISSomme }", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0},
     {0, 0, 0}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.operations);
    auto f = fonctionnel(std::string("{ Type= SsfEssaiMesure } { NbChampSolution= 3 } { OperationsP1= ") +
                         c.operations + " }");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->valeursInitiales, c.initiales);
    EXPECT_EQ(f->moyenner, c.moyenner);
    ASSERT_EQ(f->operateurs.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(f->operateurs[i] != nullptr, c.operateurs[i] != 0) << "operator " << i;
      EXPECT_EQ(f->itemsOperateur[i] != nullptr, c.items[i] != 0) << "item " << i;
      EXPECT_EQ(f->itemsMoyenne[i] != nullptr, c.itemsMoyenne[i] != 0) << "averaging item " << i;
    }
  }
  // Without "OperationsP1" every list is empty.
  auto f = fonctionnel("{ Type= SsfEssaiMesure } { NbChampSolution= 2 }");
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->moyenner.empty() && f->valeursInitiales.empty() && f->operateurs.empty() &&
              f->itemsOperateur.empty() && f->itemsMoyenne.empty());
  EXPECT_EQ(f->donneNomClasse(), "SsfEssaiMesure");
  // No "Type", or one nobody registered: no functional, nothing printed.
  testing::internal::CaptureStdout();
  EXPECT_EQ(fonctionnel("{ NbChampSolution= 1 }"), nullptr);
  EXPECT_EQ(fonctionnel("{ Type= SsfInconnu } { NbChampSolution= 1 }"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The lists of "OperationsP1" hold one entry per solution field: a count
// that no data file means ends the run before it sizes them.
TEST(SimplexSolveurFonctionnel, NombreDeChampsSolutionBorne)
{
  for (const char* nombre : {"-1", "65537", "2000000000"}) {
    SCOPED_TRACE(nombre);
    EXPECT_EXIT(
      {
        dup2(2, 1);
        fonctionnel(std::string("{ Type= SsfEssaiMesure } { NbChampSolution= ") + nombre +
                    " } { OperationsP1= { Operateur= += } }");
      },
      testing::ExitedWithCode(1), std::string("Erreur : la cle NbChampSolution du fonctionnel vaut ") + nombre);
  }
}

// A "Numero" outside the solution list, or several entries without saying
// which fields they are for, end the run.
TEST(SimplexSolveurFonctionnel, NumerosRefuses)
{
  struct Cas {
    const char* operations;
    const char* message;
  };
  const Cas cas[] = {
    {"{ Numero= 2 } { Operateur= += }", "Erreur : le numero 2 de la cle OperationsP1.Numero du fonctionnel SsfEssaiMesure"},
    {"{ Numero= -1 }", "Erreur : le numero -1 de la cle OperationsP1.Numero"},
    {"{ NbChampsP1= 2 } { Operateur= += += }", "Erreur : le fonctionnel SsfEssaiMesure regle 2 champs"},
    {"{ NbChampsP1= 2 } { Numero= 0 }", "Erreur : la cle OperationsP1.Numero du modele SsfEssaiMesure ne contient pas"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.operations);
    EXPECT_EXIT(
      {
        dup2(2, 1);
        fonctionnel(std::string("{ Type= SsfEssaiMesure } { NbChampSolution= 2 } { OperationsP1= ") + c.operations +
                    " }");
      },
      testing::ExitedWithCode(1), c.message);
  }
}
