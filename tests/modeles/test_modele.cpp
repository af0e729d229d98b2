/*
 * Small recording models are driven through creation, linking, activation, lookup and release, and
 * the traces they leave in a shared journal and on standard output are compared with exact
 * expected text. The prototypes are built once for the suite; the fixture then creates the models
 * of a data file before each test and destroys them after it. Tests reach the models by name
 * through global functions, so registry, journal and verbose flag are state that each test shares
 * with the next.
 */
#include "modeles/Modele.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Model lifecycle on one process (no parallel context: the master and root
// tests hold), with small models that record what the lifecycle does to them.

namespace {

// Global because models also write to it from their destructors, when no object is left to ask.
// Entries are "verb name", in call order.
std::vector<std::string> journal;

class EssaiUnite : public Modele {
public:
  // The derived classes pass their own tag through `type`, so the three prototypes carry different
  // tags.
  explicit EssaiUnite(Exemplaire e, const char* type = "EssaiUnite") : Modele(e, type) {}
  explicit EssaiUnite(ManagerDeFichier* b) : Modele(b)
  {
    // Without the key, nomChamp stays empty and the model answers no lookup for a real field name.
    if (bloc->existeCle("Champ")) bloc->lireCleFormatee(nomChamp, "Champ");
  }
  EssaiUnite() = default;
  // The base part is still alive here, so `nom` can be read; a model without a name logs "detruit
  // " with its trailing space.
  ~EssaiUnite() override { journal.push_back("detruit " + nom); }

  const char* getType() const override { return "EssaiUnite"; }
  void MiseEnRelation() override { journal.push_back("relie " + nom); }
  void Activation() override { journal.push_back("active " + nom); }
  void ResoudreSiActif() override { Resoudre(); }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new EssaiUnite(b); }
  Modele* Clone() const override { return new EssaiUnite(); }

  // One field, one geometre and one partitioning slot, all under nomChamp.
  Champ_Par** donneChamp(const char* n) override { return nomChamp == n ? &champ : nullptr; }
  Geometre** donneGeometre(const char* n) override { return nomChamp == n ? &geometre : nullptr; }
  Partitionnement** donneMaillage(const char* n, ModeleDeChamps* d) override
  {
    // Stored before the name is compared, so a model that answers nullptr records the requester
    // too.
    demandeur = d;
    return nomChamp == n ? &partitionnement : nullptr;
  }

  std::string nomChamp;
  // The lookups return the address of these slots, so a match gives a non-null result even while
  // the slot itself is null.
  Champ_Par* champ = nullptr;
  Geometre* geometre = nullptr;
  Partitionnement* partitionnement = nullptr;
  ModeleDeChamps* demandeur = nullptr;
  int donneAffichage() const { return affichage; }
};

class EssaiRepriseUnite : public EssaiUnite {
public:
  explicit EssaiRepriseUnite(Exemplaire e) : EssaiUnite(e, "EssaiRepriseUnite") {}
  using EssaiUnite::EssaiUnite;
  const char* getType() const override { return "ModeleReprise"; }
  // The inherited version would build a plain EssaiUnite, which reports the wrong type and loses
  // its place in the activation order.
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new EssaiRepriseUnite(b); }
};

class EssaiMaillageUnite : public EssaiUnite {
public:
  explicit EssaiMaillageUnite(Exemplaire e) : EssaiUnite(e, "EssaiMaillageUnite") {}
  using EssaiUnite::EssaiUnite;
  const char* getType() const override { return "ModeleMaillage"; }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new EssaiMaillageUnite(b); }
};

class ModeleLifecycle : public ::testing::Test {
protected:
  // Runs before the first SetUp, because creeModeles needs the three types to be known by then.
  static void SetUpTestSuite()
  {
    modeVerbeux = false;
    new EssaiUnite(exemplaire);
    new EssaiRepriseUnite(exemplaire);
    new EssaiMaillageUnite(exemplaire);
  }
  void SetUp() override
  {
    // Drops the "detruit" entries that the previous test's TearDown added after its last check.
    journal.clear();
    donnees = std::make_unique<ManagerDeFichier>("data/modeles.kwd");
    creeModeles(donnees.get());
  }
  void TearDown() override
  {
    detruitModeles();
    // SetUp does not touch the flag, so leaving it on would make the next test's creation print.
    modeVerbeux = false;
  }
  // Kept for the whole test, since some tests destroy the models and create them again from it.
  std::unique_ptr<ManagerDeFichier> donnees;
};

TEST_F(ModeleLifecycle, CreatesNestedModelsAndLinksInNameOrder)
{
  // Groupe has no "Type": its block Sous is a model, named A by its "Nom".
  for (const char* nom : {"A", "B", "F1", "M1", "R1", "a"}) EXPECT_TRUE(existeModele(nom)) << nom;
  EXPECT_FALSE(existeModele("Groupe"));
  EXPECT_FALSE(existeModele("Sous"));
  EXPECT_FALSE(existeModele("Commentaire"));
  // B exists and b does not: names are case-sensitive.
  EXPECT_FALSE(existeModele("b"));
  EXPECT_STREQ(trouveModele("M1")->getType(), "ModeleMaillage");
  EXPECT_EQ(static_cast<EssaiUnite*>(trouveModele("a"))->donneAffichage(), 0);
  EXPECT_EQ(static_cast<EssaiUnite*>(trouveModele("B"))->donneAffichage(), 1);

  miseEnRelationDesModeles();
  // Byte order, not creation order (B, F1, A, M1, R1, a): capitals sort before small letters, so a
  // comes last.
  EXPECT_EQ(journal, (std::vector<std::string>{"relie A", "relie B", "relie F1", "relie M1", "relie R1", "relie a"}));
}

TEST_F(ModeleLifecycle, ActivatesRestartThenMeshThenOthers)
{
  modeVerbeux = true;
  ::testing::internal::CaptureStdout();
  activationDesModeles();
  const std::string sortie = ::testing::internal::GetCapturedStdout();
  // R1 and M1 go ahead of names that sort before them; the other four keep byte order.
  EXPECT_EQ(journal, (std::vector<std::string>{"active R1", "active M1", "active A", "active B", "active F1",
                                               "active a"}));
  // Restart and mesh models get their line in the third pass, but no "effectue".
  EXPECT_EQ(sortie,
            "\n"
            "Activation du modele : A ... effectue ! \n"
            "Activation du modele : B ... effectue ! \n"
            "Activation du modele : F1 ... effectue ! \n"
            "Activation du modele : M1 ... Activation du modele : R1 ... Activation du modele : a ... effectue ! \n");
}

TEST_F(ModeleLifecycle, LookupsTakeTheFirstModelInNameOrder)
{
  // B and a both hold T; B sorts first. A holds U.
  auto* b = static_cast<EssaiUnite*>(trouveModele("B"));
  auto* a = static_cast<EssaiUnite*>(trouveModele("A"));
  EXPECT_EQ(trouveChamp("T"), &b->champ);
  EXPECT_EQ(trouveChamp("U"), &a->champ);
  EXPECT_EQ(trouveChamp("V"), nullptr);
  EXPECT_TRUE(existeChamp("U"));
  EXPECT_FALSE(existeChamp("t"));
  EXPECT_EQ(trouveGeometre("T"), &b->geometre);
  // A is not a ModeleDeChamps: the cast pointer serves only as a token to store and compare, and
  // must not be dereferenced.
  auto* demandeur = reinterpret_cast<ModeleDeChamps*>(a);
  EXPECT_EQ(trouveMaillage("T", demandeur), &b->partitionnement);
  EXPECT_EQ(b->demandeur, demandeur);

  // The address stays valid when the holder replaces its object.
  Champ_Par** emplacement = trouveChamp("T");
  // A made-up address, only compared; ~EssaiUnite does not delete the slot, so B can still be
  // destroyed with it.
  b->champ = reinterpret_cast<Champ_Par*>(0x10);
  EXPECT_EQ(*emplacement, b->champ);
}

TEST_F(ModeleLifecycle, ReleaseAndLeakReport)
{
  modeVerbeux = true;
  // A model removed on its own leaves the registry.
  detruitModele(trouveModele("F1"));
  EXPECT_FALSE(existeModele("F1"));
  EXPECT_EQ(journal.back(), "detruit F1");

  ::testing::internal::CaptureStdout();
  verifieLiberationModeles();
  // Six models were created and F1 is gone, which leaves five, listed in name order.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Probleme de liberation memoire !!! : 5 Modele(s) non libere(s) !!!\n"
            "\t -A\n\t -B\n\t -M1\n\t -R1\n\t -a\n");

  // Removes "detruit F1", so that the next comparison sees only what detruitModeles does.
  journal.clear();
  detruitModeles();
  EXPECT_EQ(journal, (std::vector<std::string>{"detruit A", "detruit B", "detruit M1", "detruit R1", "detruit a"}));
  EXPECT_EQ(trouveModele("A"), nullptr);
  EXPECT_EQ(trouveChamp("T"), nullptr);
  ::testing::internal::CaptureStdout();
  verifieLiberationModeles();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Bravo tu as bien libere la memoire. 1 bon point. \n");

  // Quiet when not verbose; the registry comes back with the next creation.
  modeVerbeux = false;
  ::testing::internal::CaptureStdout();
  verifieLiberationModeles();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  creeModeles(donnees.get());
  EXPECT_TRUE(existeModele("F1"));
}

TEST_F(ModeleLifecycle, CreationLinesAndDefaultModels)
{
  detruitModeles();
  modeVerbeux = true;
  ::testing::internal::CaptureStdout();
  creeModeles(donnees.get());
  // Numbering starts again at 1 although SetUp had already created six models, and the lines
  // follow creation order, not name order.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Modele 1 cree : B...  \tEssaiUnite done !\n"
            "Modele 2 cree : F1...  \tEssaiUnite done !\n"
            "Modele 3 cree : A...  \tEssaiUnite done !\n"
            "Modele 4 cree : M1...  \tModeleMaillage done !\n"
            "Modele 5 cree : R1...  \tModeleReprise done !\n"
            "Modele 6 cree : a...  \tEssaiUnite done !\n");

  // The name line of the block constructor does not depend on the verbose flag.
  modeVerbeux = false;
  detruitModeles();
  ::testing::internal::CaptureStdout();
  creeModeles(donnees.get());
  // Each model writes " B... " with its own name; in the verbose text above, the same piece sits
  // between "Modele 1 cree :" and " \tEssaiUnite done !".
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), " B...  F1...  A...  M1...  R1...  a... ");

  Modele* defaut = creeModeleParDefaut("EssaiUnite");
  EXPECT_STREQ(defaut->donneNom(), "");
  EXPECT_STREQ(defaut->getType(), "EssaiUnite");
  EXPECT_EQ(defaut->donneTempsCumule(), 0.0);
  EXPECT_FALSE(existeModele(""));
  // A model outside the registry is deleted without touching the registered one.
  detruitModele(defaut);
  // The name is empty, so nothing follows the space.
  EXPECT_EQ(journal.back(), "detruit ");
}

TEST_F(ModeleLifecycle, BannerOfResoudre)
{
  modeVerbeux = true;
  ::testing::internal::CaptureStdout();
  trouveModele("B")->ResoudreSiActif();
  trouveModele("a")->ResoudreSiActif();  // "Affichage" 0: no banner
  // One capture spans both calls, so a single banner also proves that the second printed nothing.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\nResolution du modele : \n               Nom= B\n               Type= EssaiUnite\n");
}

}  // namespace
