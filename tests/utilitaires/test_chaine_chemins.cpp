#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Chaine.h"

#include <gtest/gtest.h>

#include <istream>
#include <memory>

namespace {

// Key paths and file names given as a Chaine are used as they are: a "%d" in
// them is part of the name, never a conversion.
TEST(CheminsChaine, ManagerLookupAndValueStreams)
{
  for (int forme = 0; forme < 2; ++forme) {
    SCOPED_TRACE(forme == 0 ? "Chaine" : "Chaine et entier");
    auto donnees = forme == 0 ? std::make_unique<ManagerDeFichier>(Chaine("data/chemins.kwd"))
                              : std::make_unique<ManagerDeFichier>(Chaine("data/chemins.kwd"), 12);
    ASSERT_TRUE(donnees->existeCle("Bloc.X"));

    std::unique_ptr<ManagerDeFichier> bloc(donnees->creeManagerCle(Chaine("Bloc")));
    ASSERT_NE(bloc, nullptr);
    EXPECT_STREQ(bloc->donneNomCle(), "Bloc");
    EXPECT_EQ(std::unique_ptr<ManagerDeFichier>(donnees->creeManagerCle(Chaine("Absent"))), nullptr);

    std::istream* flux = donnees->ouvreFluxCle(Chaine("Bloc.X"));
    int valeur = 0;
    *flux >> valeur;
    EXPECT_EQ(valeur, 3);
    EXPECT_EQ(donnees->fermeFluxCle(flux, Chaine("Bloc.X")), 0);

    flux = donnees->ouvreFluxCle(Chaine("Bloc.N%d"));
    *flux >> valeur;
    EXPECT_EQ(valeur, 7);
    EXPECT_EQ(donnees->fermeFlux(Chaine("Bloc.N%d"), flux), 0);

    EXPECT_THROW(donnees->ouvreFluxCle(Chaine("Bloc.Y")), const char*);
  }
}

}  // namespace
