/*
 * Checks three containers: a growing array of pointers, a lookup from names to pointers and a
 * registry of factory functions. The array must give back the addresses it received, in order. The
 * two keyed by name must keep the first entry when a name is inserted again.
 */
#include "utilitaires/Registres.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The array keeps its entries in place and in order across every growth step.
TEST(TableauPrototypes, GrowsByTenKeepingOrder)
{
  struct Cas { int placeInitiale; int insertions; int placeAttendue; };
  // Room grows by 10 when full: 21 insertions from 10 go through 20 to 30, and 6 insertions from 5
  // give 15.
  const Cas cas[] = {{10, 10, 10}, {10, 11, 20}, {10, 21, 30}, {50, 50, 50}, {50, 51, 60}, {5, 6, 15}};
  for (const Cas& c : cas) {
    // Sized up front so that the addresses handed to the array stay valid.
    std::vector<int> valeurs(c.insertions);
    TableauPrototypes<int> tableau(c.placeInitiale);
    for (int i = 0; i < c.insertions; ++i) {
      valeurs[i] = i;
      tableau.ajoute(&valeurs[i]);
    }
    SCOPED_TRACE("room " + std::to_string(c.placeInitiale) + ", " + std::to_string(c.insertions) + " insertions");
    EXPECT_EQ(tableau.nombre(), c.insertions);
    EXPECT_EQ(tableau.place(), c.placeAttendue);
    for (int i = 0; i < c.insertions; ++i) EXPECT_EQ(tableau[i], &valeurs[i]);
  }
}

TEST(RegistreParNom, FirstEntryWinsAndKeysAreCaseSensitive)
{
  int premier = 1, second = 2, autre = 3;
  RegistreParNom<int> registre;
  EXPECT_TRUE(registre.insere("Modele", &premier));
  EXPECT_FALSE(registre.insere("Modele", &second));
  EXPECT_TRUE(registre.insere("modele", &autre));
  EXPECT_EQ(registre.trouve("Modele"), &premier);
  EXPECT_EQ(registre.trouve("modele"), &autre);
  EXPECT_EQ(registre.trouve("MODELE"), nullptr);
  // Byte-wise order: upper case sorts before lower case.
  std::vector<std::string> noms;
  for (const auto& [nom, p] : registre) noms.push_back(nom);
  EXPECT_EQ(noms, (std::vector<std::string>{"Modele", "modele"}));
}

int fabriqueUn() { return 1; }
int fabriqueDeux() { return 2; }

TEST(RegistreFabriques, CountsEntriesAfterInsertion)
{
  RegistreFabriques<int (*)()> registre;
  EXPECT_EQ(registre.enregistre("A", fabriqueUn), 1);
  EXPECT_EQ(registre.enregistre("B", fabriqueDeux), 2);
  // A repeated name leaves the count at 2 and the first function in place, so the call below gives
  // 1.
  EXPECT_EQ(registre.enregistre("A", fabriqueDeux), 2);
  EXPECT_EQ(registre.trouve("A")(), 1);
  EXPECT_EQ(registre.trouve("C"), nullptr);
}

}  // namespace
