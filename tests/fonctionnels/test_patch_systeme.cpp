// The patch families without a mesh: the registries and factories, the
// written form of a patch system read back, and the size checks of the
// system copies that the smoothing model's exchange uses.
#include "commun/EnregistrementEssai.h"
#include "fonctionnels/OperationSurPatch.h"
#include "fonctionnels/Patch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Both catalogues are registered under their class names, and the names
// the classes give are those.
TEST(Patch, CataloguesEnregistres)
{
  EXPECT_EQ(registrePatchs().taille(), 2u);
  ASSERT_NE(registrePatchs().trouve("PatchSPR"), nullptr);
  ASSERT_NE(registrePatchs().trouve("PatchREP2"), nullptr);
  EXPECT_EQ(registrePatchs().trouve("patchspr"), nullptr);
  EXPECT_EQ(registreOperationsSurPatch().taille(), 3u);
  for (const char* nom : {"OSP_SSF", "OSPBarycentrage", "OSPBarycentrageSurfacique"}) {
    std::unique_ptr<OperationSurPatch> o(OperationSurPatch::creeOperationSurPatchParNom(nom));
    ASSERT_TRUE(o) << nom;
    EXPECT_STREQ(o->donneNomClasse(), nom);
  }
  EXPECT_EQ(OperationSurPatch::creeOperationSurPatchParNom("OSPInconnue"), nullptr);
  for (const char* line : {"Patch : PatchREP2\n", "Patch : PatchSPR\n", "OperationSurPatch : OSP_SSF\n",
                           "OperationSurPatch : OSPBarycentrage\n", "OperationSurPatch : OSPBarycentrageSurfacique\n",
                           "Modele : ModeleOperationSurPatch\n", "Modele : ModeleLissageP0P1\n"})
    EXPECT_NE(listingEnregistrement.find(line), std::string::npos) << line;
  // The patch operations come between the main run of models and the local
  // solvers, patch operations first.
  EXPECT_LT(listingEnregistrement.find("Modele : ModeleAPTrouveMeilleur\n"),
            listingEnregistrement.find("OperationSurPatch : OSP_SSF\n"));
  EXPECT_LT(listingEnregistrement.find("OperationSurPatch : OSPBarycentrageSurfacique\n"),
            listingEnregistrement.find("Patch : PatchREP2\n"));
  EXPECT_LT(listingEnregistrement.find("Modele : ModeleTempsCPU\n"),
            listingEnregistrement.find("Modele : ModeleOperationSurPatch\n"));
  EXPECT_LT(listingEnregistrement.find("Modele : ModeleLissageP0P1\n"),
            listingEnregistrement.find("Modele : ModeleComposantesConnexes\n"));
}

// The reserved hooks of every operation say they are not there, once each
// call, and give 0.
TEST(OperationSurPatch, CrochetsReservesNonFournis)
{
  for (const char* nom : {"OSP_SSF", "OSPBarycentrage", "OSPBarycentrageSurfacique"}) {
    std::unique_ptr<OperationSurPatch> o(OperationSurPatch::creeOperationSurPatchParNom(nom));
    ASSERT_TRUE(o) << nom;
    for (int (OperationSurPatch::*crochet)() :
         {&OperationSurPatch::operationReservee1, &OperationSurPatch::operationReservee2,
          &OperationSurPatch::operationReservee3}) {
      testing::internal::CaptureStdout();
      const int r = ((*o).*crochet)();
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "Pas implemente dans la classe OperationSurPatch !!\n") << nom;
      EXPECT_EQ(r, 0) << nom;
    }
  }
}

// ecrire, then lire on another patch of the same shape, restores n, ncomp,
// A and B; the written values keep every digit.
TEST(Patch, EcritPuisLit)
{
  PatchSPR source;
  source.initialise(2, 3, 3);
  std::ostringstream texte;
  // A system of chosen values, through the reader.
  {
    std::ostringstream valeurs;
    valeurs.precision(17);
    valeurs << "3\n1\n";
    for (int i = 0; i < 3; ++i) valeurs << 0.1 * (i + 1) + 1.0 / 3.0 << " ";
    valeurs << "\n1\n";
    for (int i = 0; i < 9; ++i) valeurs << (i - 4) / 7.0 << " ";
    std::istringstream flux(valeurs.str());
    source.lire(flux);
  }
  source.ecrire(texte);
  EXPECT_EQ(texte.str().rfind("ggg\n3\n1\n", 0), 0u) << texte.str();
  PatchSPR copie;
  copie.initialise(2, 3, 3);
  std::istringstream flux(texte.str());
  copie.lire(flux);
  EXPECT_EQ(copie.donneTailleBase(), 3);
  EXPECT_EQ(copie.donneNbComposantes(), 1);
  EXPECT_EQ(std::vector<double>(copie.donneMatrice(), copie.donneMatrice() + 9),
            std::vector<double>(source.donneMatrice(), source.donneMatrice() + 9));
  EXPECT_EQ(std::vector<double>(copie.donneSecondMembre(), copie.donneSecondMembre() + 3),
            std::vector<double>(source.donneSecondMembre(), source.donneSecondMembre() + 3));
  EXPECT_EQ(copie.donneMatrice()[8], 4 / 7.0);
}

// A written system of another shape, a short one, or a block count that
// does not match is refused before anything is sized from it.
TEST(Patch, LectureRefusee)
{
  struct Cas {
    const char* texte;
    const char* message;
  };
  const Cas cas[] = {
    {"ggg\n4\n1\n", "Erreur : Patch::lire : systeme de taille de base 4 a 1 composantes, le patch attend 3 et 1"},
    {"ggg\n3\n100000000\n", "Erreur : Patch::lire : systeme de taille de base 3 a 100000000 composantes"},
    {"ggg\n3\n1\n1 2\n", "Erreur : Patch::lire : second membre incomplet"},
    {"ggg\n3\n1\n1 2 3\n2\n", "Erreur : Patch::lire : 2 blocs annonces, 1 attendus"},
    {"ggg\n3\n1\n1 2 3\n1\n1 2 3 4\n", "Erreur : Patch::lire : matrice incomplete"},
    {"x\n", "Erreur : Patch::lire : taille de base illisible"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.texte);
    EXPECT_EXIT(
      {
        dup2(2, 1);
        PatchSPR p;
        p.initialise(2, 3, 3);
        std::istringstream flux(c.texte);
        p.lire(flux);
      },
      testing::ExitedWithCode(1), c.message);
  }
}

// The system copies of the exchange refuse a count that is not the size of
// the system part they copy.
TEST(Patch, TaillesDesCopiesVerifiees)
{
  PatchSPR p;
  p.initialise(3, 4, 3);
  EXPECT_EQ(p.tailleMatrice(), 16);
  EXPECT_EQ(p.tailleSecondMembre(), 4);
  double tampon[32] = {};
  EXPECT_EXIT((dup2(2, 1), p.RenvoieALoc(nullptr, tampon, 4, 1)), testing::ExitedWithCode(1),
              "Probleme de dimension dans RenvoieALoc!!!");
  EXPECT_EXIT((dup2(2, 1), p.RenvoieBLoc(nullptr, tampon, 16, 1)), testing::ExitedWithCode(1),
              "Probleme de dimension dans Renvoie BLoc!!!");
  EXPECT_EXIT((dup2(2, 1), p.AjouteAloc(nullptr, tampon, 17, 1)), testing::ExitedWithCode(1),
              "Probleme de dimension dans AjouteAloc!!!");
  EXPECT_EXIT((dup2(2, 1), p.AjouteBloc(nullptr, tampon, 5, 1)), testing::ExitedWithCode(1),
              "Probleme de dimension dans AjouteBloc !!!");
}
