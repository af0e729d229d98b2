// Pointwise items on views of hand-made values: the registry and its two
// factories, then one table per item class over its cases, and the refusals
// that end the run ("Erreur :" or the item's "Probleme :", status 1).
#include "champs/ItemChamp.h"
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/ISDDL.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "modeles/particulaire/ItemsGeneraux.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace essai;

namespace {

const double grand = std::numeric_limits<double>::max();

// An item that registers under a name already taken.
class ItemDouble : public nuv::ItemSolveurEnregistre<ItemDouble>
{
public:
  static constexpr const char* nomClasse = "ISMin";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
};

// An item that provides none of the base's optional operations.
class ItemNu : public ItemSolveur
{
public:
  ItemNu() = default;
};

} // namespace

TEST(RegistreItems, PremierEnregistrementGardeEtLignes)
{
  // One line per item, in catalogue order.
  const char* noms[] = {"ISExtraire", "ISMin",   "ISComposanteMin",      "ISMinOf", "ISMax",
                        "ISMaxOf",    "ISModulo", "ISNorme", "ISTrace", "ISConstructionRepere",
                        "ISSomme",    "ISSigmoide", "ISSinusoide", "ISConcatenation", "ISDDL"};
  std::size_t position = 0;
  for (const char* nom : noms) {
    const std::size_t p = listingEnregistrement.find(std::string("ItemSolveur : ") + nom + "\n", position);
    ASSERT_NE(p, std::string::npos) << nom;
    position = p + 1;
  }

  // A second prototype of a name prints its line and is not the one used
  // (the registry keeps the first: the test keeps the second).
  static std::vector<std::unique_ptr<ItemDouble>> doubles;
  const bool verbeux = modeVerbeux;
  modeVerbeux = true;
  testing::internal::CaptureStdout();
  doubles.emplace_back(new ItemDouble(exemplaire));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ItemSolveur : ISMin\n");
  modeVerbeux = false;
  testing::internal::CaptureStdout();
  doubles.emplace_back(new ItemDouble(exemplaire));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  modeVerbeux = verbeux;
  std::unique_ptr<ItemSolveur> it(ItemSolveur::creeItemSolveurParNom("ISMin"));
  EXPECT_NE(dynamic_cast<nuv::ISMin*>(it.get()), nullptr);
  EXPECT_EQ(it->donneNomClasse(), "ISMin");
}

TEST(RegistreItems, FabriquesSansMessage)
{
  testing::internal::CaptureStdout();
  EXPECT_EQ(item("{ NbChampParametre= 1 }"), nullptr);
  EXPECT_EQ(item("{ Type= ISmin }"), nullptr);
  EXPECT_EQ(ItemSolveur::creeItemSolveurParNom("ISInconnu"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  std::unique_ptr<ItemSolveur> it = item("{ Type= ISNorme } { TypeDeNorme= NORME_MAX }");
  EXPECT_NE(dynamic_cast<nuv::ISNorme*>(it.get()), nullptr);

  ItemNu nu;
  testing::internal::CaptureStdout();
  EXPECT_EQ(nu.Clone(), nullptr);
  EXPECT_EQ(nu.CloneMDF(nullptr), nullptr);
  EXPECT_EQ(nu.donneNomClasse(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Pas implemente dans ItemSolveur\n"
                                                    "Pas implemente dans ItemSolveur\n"
                                                    "Pas implemente dans ItemSolveur\n");
}

TEST(ItemsComposantes, Extraire)
{
  verifieTable({
    {"{ Type= ISExtraire } { Composante= 2 }", {V({1, 2, 3})}, {S(0)}, {3}},
    // The component that input 1 holds, truncated toward zero.
    {"{ Type= ISExtraire } { ComposanteChampP0C= 1 } { NbChampParametre= 2 }", {V({1, 2, 3}), S(1.9)}, {S(0)}, {2}},
    // Without its second input the component case is skipped: the split runs.
    {"{ Type= ISExtraire } { ComposanteChampP0C= 1 } { NbChampParametre= 1 } { Demultiplexage= 1 } "
     "{ NbChampSolution= 3 }",
     {V({4, 5, 6})}, {S(0), S(0), S(0)}, {4, 5, 6}},
    {"{ Type= ISExtraire } { Equivalent= VonMises }", {T({2, 0, 0, 0, 0, 0, 0, 0, 0})}, {S(0)}, {2}},
    {"{ Type= ISExtraire } { ChampMultiple= 1 }", {V({1, 2}), V({3, 4})}, {V({0, 0}), V({0, 0})}, {1, 2, 3, 4}},
    // No case applies: nothing is written.
    {"{ Type= ISExtraire }", {V({1, 2})}, {S(7)}, {7}},
  });
  // A default item extracts component 0.
  std::unique_ptr<ItemSolveur> defaut(ItemSolveur::creeItemSolveurParNom("ISExtraire"));
  EXPECT_EQ(valeurs(calcule(*defaut, {V({8, 9})}, {S(0)})), std::vector<double>{8});
}

TEST(ItemsComposantes, MesuresEtRepere)
{
  const double r = 1.0 / std::sqrt(2.0);
  verifieTable({
    {"{ Type= ISComposanteMin }", {V({3, -1, 2})}, {S(0)}, {-1}},
    {"{ Type= ISNorme }", {V({3, -4})}, {S(0)}, {5}},
    {"{ Type= ISNorme } { TypeDeNorme= NORME_MAX }", {V({3, -4})}, {S(0)}, {4}},
    {"{ Type= ISNorme } { TypeDeNorme= NORME_MAX }", {S(-2)}, {S(0)}, {2}},
    {"{ Type= ISTrace }", {T({1, 9, 9, 9, 2, 9, 9, 9, 3})}, {S(0)}, {6}},
    {"{ Type= ISTrace }", {S(4)}, {S(0)}, {4}},
    {"{ Type= ISConcatenation } { NbChampParametre= 2 }", {S(1), V({2, 3, 4})}, {V({0, 0, 0, 0})}, {1, 2, 3, 4}},
    {"{ Type= ISConstructionRepere }", {V({0, 0, -2})}, {V(std::vector<double>(16, 5))},
     {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
    {"{ Type= ISConstructionRepere }", {V({0, 0, 0})}, {V(std::vector<double>(16, 5))},
     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    // The first axis along (1, 1, 0): the second one turned a quarter in the
    // plane, the third one the z axis.
    {"{ Type= ISConstructionRepere }", {V({3, 3, 0})}, {V(std::vector<double>(16, 5))},
     {r, r, 0, 0, -r, r, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    // A direction without 3 components writes nothing.
    {"{ Type= ISConstructionRepere }", {V({1, 0})}, {V({5, 5})}, {5, 5}},
  });
}

TEST(ItemsArithmetiques, CumulsEtExtremums)
{
  verifieTable({
    // Folds into the value the output holds.
    {"{ Type= ISMin }", {V({3, -2})}, {V({1, 1})}, {1, -2}},
    {"{ Type= ISMax } { NbChampParametre= 2 }", {S(3), S(-5)}, {S(1), S(-7)}, {3, -5}},
    {"{ Type= ISSomme }", {V({3, -2})}, {V({1, 1})}, {4, -1}},
    {"{ Type= ISMinOf }", {S(4), S(2), S(7)}, {S(0)}, {2}},
    {"{ Type= ISMinOf }", {}, {S(0)}, {grand}},
    {"{ Type= ISMaxOf }", {V({1, 8}), V({5, 2})}, {V({0, 0})}, {5, 8}},
    // Values 5 and 9 with witnesses 1 and 0: only 5 takes part.
    {"{ Type= ISMaxOf } { ChampTemoin= 1 }", {S(5), S(9), S(1), S(0)}, {S(0)}, {5}},
    // An odd last input takes no part; no value at all leaves -max.
    {"{ Type= ISMaxOf } { ChampTemoin= 1 }", {S(5), S(0.5), S(9)}, {S(0)}, {-grand}},
  });
}

TEST(ItemsArithmetiques, FonctionsPonctuelles)
{
  verifieTable({
    // A value 1e-11 below the modulus gives 0; a huge value takes no more
    // steps than a small one.
    {"{ Type= ISModulo }", {V({7.5, -0.5, 2 - 1e-11, 1e17 + 16}), V({2, 2, 2, 32})}, {V({9, 9, 9, 9})},
     {1.5, 1.5, 0, 16}},
    {"{ Type= ISModulo }", {S(6), S(3)}, {S(9)}, {0}},
    {"{ Type= ISSigmoide }", {V({0, -1}), V({1, 50})}, {V({9, 9})}, {0.5, 0}},
    {"{ Type= ISSinusoide }", {V({0, 1, -2, 0.5, -0.5}), S(1)}, {V({9, 9, 9, 9, 9})},
     {0.5, 1, 0, 0.75 + 0.5 / (4 * std::atan(1.0)), 0.25 - 0.5 / (4 * std::atan(1.0))}},
  });
}

TEST(ItemsRefus, ValeursHorsDomaine)
{
  verifieRefus({
    {"{ Type= ISExtraire } { Composante= 3 }", {V({1, 2, 3})}, {S(0)},
     "Erreur : ISExtraire : la composante 3 n'existe pas dans un champ de 3 composantes"},
    {"{ Type= ISExtraire } { ComposanteChampP0C= 1 } { NbChampParametre= 2 }", {V({1, 2}), S(-1)}, {S(0)},
     "Erreur : ISExtraire : la composante -1"},
    {"{ Type= ISExtraire } { Demultiplexage= 1 } { NbChampSolution= 3 }", {V({1, 2})}, {S(0), S(0), S(0)},
     "Erreur : l'item ISExtraire : le champ parametre 0 a 2 composantes, il en faut 3"},
    {"{ Type= ISExtraire } { ChampMultiple= 1 }", {V({1, 2, 3})}, {V({0, 0})},
     "Probleme : le nombre de composantes des champs resultats est : 2 au lieu de : 3"},
    {"{ Type= ISExtraire } { ChampMultiple= 1 }", {V({1, 2}), V({1, 2})}, {V({0, 0})},
     "Probleme : l'ensemble du nombre de champ des champs resultats est : 1 au lieu de : 2"},
    {"{ Type= ISConcatenation } { NbChampParametre= 2 }", {S(1), V({2, 3})}, {V({0, 0})},
     "Probleme : le nombre de composantes du champ resultat est : 2 au lieu de : 3"},
    {"{ Type= ISModulo }", {S(1), S(0)}, {S(0)}, "Erreur : ISModulo : le module 0 n'est pas positif"},
    {"{ Type= ISModulo }", {S(1), S(-2)}, {S(0)}, "Erreur : ISModulo : le module -2 n'est pas positif"},
    {"{ Type= ISSinusoide }", {S(1), S(0)}, {S(0)}, "Erreur : ISSinusoide : la demi-largeur 0 n'est pas positive"},
    // More pairs than the model gave fields.
    {"{ Type= ISSomme } { NbChampParametre= 2 }", {S(1), S(2)}, {S(0)},
     "Erreur : l'item ISSomme attend au moins 2 champs solutions, il en a 1"},
    {"{ Type= ISMin }", {V({1, 2})}, {S(0)}, "Erreur : l'item ISMin : le champ solution 0 a 1 composantes, il en faut 2"},
  });
}

// The priority rule of the imposed degrees of freedom on field rules: the
// outputs (codes, values, priority) merge into what they hold.
TEST(ItemDDL, ReglesDePriorite)
{
  const std::string deux = "{ Type= ISDDL } { Dimension= 2 }\n";
  verifieTable({
    // Two rules of one priority above the start: component 0 keeps the first
    // code and takes the larger value, component 1 takes the second rule's.
    {(deux + "{ ObjetChamp= { Priorite= 1 } { Degres= 1 0 } { Valeurs= 3 0 } { Champ= 1 } }\n"
             "{ ObjetChamp= { Priorite= 1 } { Degres= 2 2 } { Valeurs= 5 1 } { Champ= 2 } }")
       .c_str(),
     {S(1), S(1)}, {V({0, 0}), V({0, 0}), S(0)}, {1, 2, 5, 1, 1}},
    // A higher priority overrides, a code of 0 included; a lower one then
    // changes nothing.
    {(deux + "{ ObjetChamp= { Priorite= 3 } { Degres= 0 4 } { Valeurs= -1 -2 } { Champ= 1 } }\n"
             "{ ObjetChamp= { Priorite= 2 } { Degres= 7 7 } { Valeurs= 9 9 } { Champ= 2 } }")
       .c_str(),
     {S(1), S(1)}, {V({1, 1}), V({8, 8}), S(2)}, {0, 4, -1, -2, 3}},
    // Default bounds: the rule applies where the field is exactly 1; given
    // bounds are inclusive.
    {(deux + "{ ObjetChamp= { Priorite= 1 } { Degres= 1 1 } { Valeurs= 3 3 } { Champ= 1 } }\n"
             "{ ObjetChamp= { Priorite= 2 } { Min= 2 } { Max= 4 } { Degres= 5 5 } { Valeurs= 6 6 } { Champ= 2 } }")
       .c_str(),
     {S(1.0000001), S(4)}, {V({0, 0}), V({0, 0}), S(0)}, {5, 5, 6, 6, 2}},
    // Field numbers count from 1: 3 tests input 2.
    {(deux + "{ ObjetChamp= { Priorite= 1 } { Degres= 1 1 } { Valeurs= 3 3 } { Champ= 3 } }").c_str(),
     {S(0), S(0), S(1)}, {V({0, 0}), V({0, 0}), S(0)}, {1, 1, 3, 3, 1}},
  });
}

TEST(ItemDDL, Refus)
{
  struct Refus {
    std::string cles;
    const char* message;
  };
  const std::string g = "{ ObjetGeometre= { Degres= 1 } { Valeurs= 1 } { Geometre= a } { Geometre= ";
  const Refus refus[] = {
    {"{ ObjetChamp= { Degres= 1 } { Valeurs= 1 } { Champ= 1 } }", "Probleme : IS DDL sans mot-clef Dimension"},
    {"{ Dimension= 1 } { ObjetChamp= { Valeurs= 1 } { Champ= 1 } }", "Probleme : IS DDL sans mot-clef Degres"},
    {"{ Dimension= 1 } { ObjetGeometre= { Degres= 1 } { Geometre= a } }", "Probleme : IS DDL sans mot-clef Valeurs"},
    {"{ Dimension= 2 } { ObjetChamp= { Degres= 1 } { Valeurs= 1 1 } { Champ= 1 } }",
     "Erreur : la cle Degres du modele ISDDL ne contient pas les 2 valeurs annoncees"},
    {"{ Dimension= 1 } " + g + "a } }", "Probleme : deux CL différentes sont affectées au geometre a"},
    {"{ Dimension= 1 } " + g + "b } } { ObjetGeometre= { Degres= 1 } { Valeurs= 1 } { Geometre= b } }",
     "Probleme : deux CL différentes sont affectées au geometre b"},
    {"{ Dimension= 1 } { ObjetChamp= { Degres= 1 } { Valeurs= 1 } { Champ= 2 } { Champ= 2 } }",
     "Probleme : deux CL différentes sont affectées au 2 champ parametre"},
  };
  for (const Refus& r : refus) {
    SCOPED_TRACE(r.cles);
    EXPECT_EXIT(
      {
        dup2(2, 1);
        item("{ Type= ISDDL } " + r.cles);
      },
      testing::ExitedWithCode(1), r.message);
  }
  // A geometre that no model holds stops the sweep before its first entry;
  // a field rule past the fields given stops at the entry.
  std::unique_ptr<ItemSolveur> geometre = item("{ Type= ISDDL } { Dimension= 1 } " + g + "b } }");
  EXPECT_EXIT(
    {
      dup2(2, 1);
      calcule(*geometre, {V({0, 0})}, {S(0), S(0), S(0)});
    },
    testing::ExitedWithCode(1), "Probleme : le geometre a n'existe pas");
  std::unique_ptr<ItemSolveur> champ =
    item("{ Type= ISDDL } { Dimension= 1 } { ObjetChamp= { Degres= 1 } { Valeurs= 1 } { Champ= 2 } }");
  EXPECT_EXIT(
    {
      dup2(2, 1);
      calcule(*champ, {S(1)}, {S(0), S(0), S(0)});
    },
    testing::ExitedWithCode(1), "Erreur : l'item ISDDL attend au moins 2 champs parametres, il en a 1");
}
