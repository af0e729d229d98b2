// The input model at every process count, built from data files the way a
// run builds them: which file each run reads (the counter, "Data.Numero",
// "Data.NomCompteur", the increment format), the fields it reads (families
// included), the stored mesh replacing the mesh model's partitioning (the
// constant fields of the dependent models kept, the others recreated on
// it), and "Data.Actif" 0.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "champs/sequentiel/Champ.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "entreesortie/ModeleEntree.h"
#include "entreesortie/Sortie.h"
#include "modeles/Modele.h"
#include "modeles/ModeleMaillage.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Processus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace essai;

namespace {

// The fields the input models read: a counter, a node field T, an element
// vector V and the family Phase_0 .. Phase_1, and a constant g.
const char* const champs =
    "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
    "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= Compteur } { Data= 1 1 0 } }\n"
    "          { Champ= { Type= P0C_Scalaire_Par } { Nom= g } { Data= 1 1 9.5 } }\n"
    "          { Champ= { Type= P1_Scalaire_Par } { Nom= T } }\n"
    "          { Champ= { Type= P0_Vecteur_Par } { Nom= V } { Data= ValeurItem 2 0 0 } }\n"
    "          { Champ= { Type= P0_Scalaire_Par } { Nom= Phase } { Taille= 2 } } } }\n";

std::string entree(const std::string& nom, const DossierPartage& dossier, const std::string& cles,
                   const std::string& aLire, const std::string& dependance = "{ Maillage= Maillage }")
{
  return "{ " + nom + "= { Type= ModeleEntree }\n  { Data= { NomFichier= " + (dossier.chemin / "Input").string() +
         " } { TypeFichier= EntreeVtf } " + cles + " }\n  { DependanceALire= " + aLire + " }\n" +
         (dependance.empty() ? "" : "  { Dependance= " + dependance + " }\n") + "}\n";
}

Champ_Par* champ(const char* nom) { return *trouveChamp(nom); }

// Entity i of a field, component j, as written: distinct per process.
double valeur(int i, int j, double decalage) { return decalage + 1000.0 * rangEssai() + i + (j + 1) / 8.0; }

// Fills the fields read with values shifted by `decalage`, writes them and
// the mesh to "<dossier>/<base>.vtf", then sets them to -1. Returns T as
// written, gathered on the master (null elsewhere).
std::unique_ptr<Champ> ecritFichier(const DossierPartage& dossier, const std::string& base, double decalage)
{
  const std::vector<const char*> noms = {"T", "V", "Phase_0", "Phase_1"};
  for (const char* n : noms) {
    Champ_Par* c = champ(n);
    for (int i = c->getIndiceDebut(); i < c->getIndiceFin(); ++i)
      for (int j = 0; j < c->getNbComposantes(); ++j) *c->getAdresseValeur(i, j) = valeur(i, j, decalage);
  }
  std::unique_ptr<Sortie> sortie(Sortie::creeSortie("SortieVtf"));
  sortie->ouvrir((dossier.chemin / base).string());
  sortie->ecrireEntete();
  sortie->ecrirePartition(*trouveMaillage("Maillage", nullptr), 0, 0);
  for (const char* n : noms) sortie->ecrireChampPar(champ(n));
  sortie->ecrireGeometres({1});
  sortie->ecrireDonnees();
  sortie->fermer();
  std::unique_ptr<Champ> t(champ("T")->versChampSequentiel());
  for (const char* n : noms) champ(n)->initialise(-1.0);
  return t;
}

void lance(const char* modele, double compteur)
{
  *champ("Compteur")->getAdresseValeur(0, 0) = compteur;
  ::testing::internal::CaptureStdout();
  trouveModele(modele)->ResoudreSiActif();
  ::testing::internal::GetCapturedStdout();
}

// The own entities of the field hold what ecritFichier wrote (the true
// elements, not the appended faces, for an element field).
void verifieLu(const char* nom, double decalage)
{
  SCOPED_TRACE(nom);
  const Champ_Par* c = champ(nom);
  int fin = c->getIndiceFin();
  if (c->getSupport() == SupportP0) fin = c->getPartitionnement()->donneMaillage()->nbElementsLocaux();
  int differents = 0;
  for (int i = c->getIndiceDebut(); i < fin; ++i)
    for (int j = 0; j < c->getNbComposantes(); ++j) differents += c->getValeur(i, j) != valeur(i, j, decalage);
  EXPECT_EQ(differents, 0);
}

const std::string& nomLu(const char* modele)
{
  return static_cast<ModeleEntree*>(trouveModele(modele))->donneNomLu();
}

TEST(ModeleEntree, LeCompteurChoisitLeFichierDeChaqueLecture)
{
  DossierPartage dossier;
  const std::string texte =
      blocMaillage(dossier) + champs +
      entree("Entree", dossier, "", "{ Champ= T , V , Phase }", "{ Maillage= Maillage } { Champ= Compteur }") +
      entree("Sept", dossier, "{ Numero= 7 } { FormatNumIncr= %03d }", "{ Champ= T }") +
      entree("SansCompteur", dossier, "{ Numero= 7 } { NomCompteur= Absent }", "{ Champ= T }") +
      entree("Inactif", dossier, "{ Actif= 0 } { TypeFichier= EntreeInconnue }", "{ Champ= T }");
  lanceCas(dossier, texte, [&dossier] {
    const std::string base = (dossier.chemin / "Input").string();
    ecritFichier(dossier, "Input_00012", 0.0);
    ecritFichier(dossier, "Input_00013", 0.5);
    // The counter, truncated, picks the file at every run; the family
    // Phase is read member by member.
    lance("Entree", 12.9);
    EXPECT_EQ(nomLu("Entree"), base + "_00012");
    for (const char* n : {"T", "V", "Phase_0", "Phase_1"}) verifieLu(n, 0.0);
    lance("Entree", 13);
    EXPECT_EQ(nomLu("Entree"), base + "_00013");
    verifieLu("T", 0.5);
    EXPECT_EQ((static_cast<ModeleEntree*>(trouveModele("Entree"))->donneNomsALire()),
              (std::vector<std::string>{"T", "V", "Phase_0", "Phase_1"}));
    // Without a counter field among its fields, "Data.Numero"; a counter
    // named by "Data.NomCompteur" drops it.
    ecritFichier(dossier, "Input_007", 0.25);
    lance("Sept", 0);
    EXPECT_EQ(nomLu("Sept"), base + "_007");
    verifieLu("T", 0.25);
    ecritFichier(dossier, "Input", 0.75);
    lance("SansCompteur", 0);
    EXPECT_EQ(nomLu("SansCompteur"), base);
    verifieLu("T", 0.75);
    // Off: no reader (its unknown type is not even looked at), nothing read.
    champ("T")->initialise(-1.0);
    lance("Inactif", 0);
    EXPECT_EQ(static_cast<ModeleEntree*>(trouveModele("Inactif"))->donneEntree(), nullptr);
    EXPECT_EQ(champ("T")->getValeur(1, 0), -1.0);
  });
}

TEST(ModeleEntree, LeMaillageLuRemplaceCeluiDuModeleDeMaillage)
{
  DossierPartage dossier;
  const std::string texte = blocMaillage(dossier) + champs +
                            entree("Entree", dossier, "{ Numero= 3 }", "{ Maillage= Maillage } { Champ= T , V }", "");
  lanceCas(dossier, texte, [&dossier] {
    // T as written, in the whole mesh's numbering: the file holds the
    // gathered mesh, which the master reads back whole.
    std::unique_ptr<Champ> tAvant;
    Partitionnement* ancien = *trouveMaillage("Maillage", nullptr);
    Champ_Par* g = champ("g");
    Champ_Par* phase = champ("Phase_0");
    *g->getAdresseValeur(0, 0) = 4.25;
    for (int fois = 0; fois < 2; ++fois) {
      SCOPED_TRACE(fois);
      tAvant = ecritFichier(dossier, "Input_00003", 0.0);
      lance("Entree", 0);
      Partitionnement* nouveau = *trouveMaillage("Maillage", nullptr);
      EXPECT_NE(nouveau, ancien);
      // The dependent model's fields: the constant kept with its value, the
      // others new, on the new partitioning.
      EXPECT_EQ(champ("g"), g);
      EXPECT_EQ(champ("g")->getValeur(0, 0), 4.25);
      EXPECT_NE(champ("Phase_0"), phase);
      for (const char* n : {"T", "V", "Phase_0", "Coord"}) EXPECT_EQ(champ(n)->getPartitionnement(), nouveau) << n;
      // T read back on the mesh spread again: the same values in the whole
      // mesh's numbering; the mesh model's published coordinates follow.
      std::unique_ptr<Champ> tApres(champ("T")->versChampSequentiel());
      const KvPartitionnement::MaillageT* m = nouveau->donneMaillage();
      EXPECT_EQ(m->donneNbNoeuds() > 0, true) << "every process holds a part";
      if (estProcesseurMaitre()) {
        EXPECT_EQ(tApres->getNbEntites(), rectangle().nbNoeuds);
        int differents = 0;
        for (int k = 1; k <= rectangle().nbNoeuds; ++k)
          differents += tApres->getValeursEntite(k)[0] != tAvant->getValeursEntite(k)[0];
        EXPECT_EQ(differents, 0);
      }
      int differents = 0;
      for (int k = 1; k <= m->donneNbNoeuds(); ++k)
        differents += champ("Coord")->getValeur(k, 1) != m->donneCoordonneesNoeud(k)[1];
      EXPECT_EQ(differents, 0);
      ancien = nouveau;
      phase = champ("Phase_0");
    }
  });
}

}  // namespace
