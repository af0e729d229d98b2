// Field-owning, loop, termination, adaptive time-step and mesh models at every
// process count, built from data files the way a run builds them: a mesh model
// reads the domain files of a rectangle cut in slices (one per process), and
// the models are created, linked, activated and run. Every result is checked
// the same way at 1, 2, 3 and 4 processes.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/Bavard.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/ModeleDeChamps.h"
#include "modeles/ModeleMaillage.h"
#include "modeles/ModeleTemporelAdaptatif.h"
#include "modeles/ModeleTerminaison.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace essai;
namespace fs = std::filesystem;

namespace {

// A test model: when its parameter field "Compteur" reaches 3, the master
// writes "stop_run" into its working folder.
class EssaiArret : public ModeleDeChamps {
public:
  explicit EssaiArret(Exemplaire e) : ModeleDeChamps(e, "EssaiArret") {}
  explicit EssaiArret(ManagerDeFichier* b) : ModeleDeChamps(b) {}
  EssaiArret() = default;
  const char* getType() const override { return "EssaiArret"; }
  void Resoudre() override
  {
    Modele::Resoudre();
    const Champ_Par* compteur = donneChampParametre("Compteur");
    if (estProcesseurMaitre() && compteur && compteur->getValeur(0, 0) == 3.0) std::ofstream("stop_run") << "\n";
  }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new EssaiArret(b); }
  Modele* Clone() const override { return new EssaiArret(); }
};

// A test model: when its parameter field "Compteur" reaches 3, every process
// but the master writes "fin" into its working folder; at 5, the master does.
class EssaiFinDecalee : public ModeleDeChamps {
public:
  explicit EssaiFinDecalee(Exemplaire e) : ModeleDeChamps(e, "EssaiFinDecalee") {}
  explicit EssaiFinDecalee(ManagerDeFichier* b) : ModeleDeChamps(b) {}
  EssaiFinDecalee() = default;
  const char* getType() const override { return "EssaiFinDecalee"; }
  void Resoudre() override
  {
    Modele::Resoudre();
    const Champ_Par* compteur = donneChampParametre("Compteur");
    const double n = compteur ? compteur->getValeur(0, 0) : 0.0;
    if (n == (estProcesseurMaitre() ? 5.0 : 3.0)) std::ofstream("fin") << "\n";
  }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new EssaiFinDecalee(b); }
  Modele* Clone() const override { return new EssaiFinDecalee(); }
};

double valeur(const char* nomChamp)
{
  Champ_Par** champ = trouveChamp(nomChamp);
  return champ && *champ ? (*champ)->getValeur(0, 0) : std::nan("");
}

int compte(const std::string& texte, const std::string& motif)
{
  int n = 0;
  for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) ++n;
  return n;
}

}  // namespace

// Time 0, step 0.1, end time 1.0: ten increments (the tenth leaves the time a
// rounding below 1.0, within the test's tolerance), then the after model once.
TEST(ModelesBoucle, DixIncrementsPuisModeleApres)
{
  DossierPartage dossier;
  Bavard bavard(true);
  const std::string texte = blocMaillage(dossier) + blocTemps(0.1, 1.0) +
                            "{ Pas= { Type= ModeleDeModeles } { Dependance= { Modele= Avance } } }\n";
  lanceCas(dossier, texte, [] {
    ::testing::internal::CaptureStdout();
    trouveModele("Calcul")->ResoudreSiActif();
    const std::string sortie = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(valeur("Compteur"), 10.0);
    EXPECT_NEAR(valeur("Temps"), 1.0, 1e-12);
    if (rangEssai() == 0) {
      EXPECT_EQ(compte(sortie, "   Increment de Compteur : "), 10);
      const std::size_t dernier = sortie.rfind("   Increment de Compteur : ");
      EXPECT_EQ(sortie.substr(dernier, 30), "   Increment de Compteur : 10\n");
      EXPECT_EQ(compte(sortie, "Nom= Bilan"), 1);
      EXPECT_GT(sortie.find("Nom= Bilan"), dernier);
    } else {
      EXPECT_EQ(compte(sortie, "Increment de"), 0) << "the banner is the master's";
    }
    // Every process runs the gate of every model it runs.
    EXPECT_EQ(compte(sortie, "EstActif=1, Avance\n"), 10);
    // The models that named the mesh, in the order they were linked.
    std::vector<std::string> dependants;
    for (const ModeleDeChamps* m : dynamic_cast<ModeleMaillage*>(trouveModele("Maillage"))->donneDependants())
      dependants.push_back(m->donneNom());
    EXPECT_EQ(dependants, (std::vector<std::string>{"Avance", "Bilan", "Calcul", "Champs", "Fin"}));
  });
}

// A "stop_run" file written by the master alone, in a working folder that only
// the master sees, during increment 3: every process stops after 3 increments
// and still runs the after model.
TEST(ModelesBoucle, FichierArretVuParLeMaitreSeul)
{
  static const bool enregistre = (new EssaiArret(exemplaire), true);
  (void)enregistre;
  DossierPartage dossier;
  const fs::path travail = dossier.chemin / ("rang_" + std::to_string(rangEssai()));
  fs::create_directories(travail);
  const fs::path precedent = fs::current_path();
  fs::current_path(travail);
  Bavard bavard(true);
  const std::string texte = blocMaillage(dossier) + blocTemps(0.1, 1.0) +
                            "{ Pas= { Type= ModeleDeModeles } { Dependance= { Modele= Avance , Arret } } }\n"
                            "{ Arret= { Type= EssaiArret } { Dependance= { Maillage= Maillage } { Champ= Compteur } } }\n";
  lanceCas(dossier, texte, [] {
    ::testing::internal::CaptureStdout();
    trouveModele("Calcul")->ResoudreSiActif();
    const std::string sortie = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(valeur("Compteur"), 3.0);
    EXPECT_NEAR(valeur("Temps"), 0.3, 1e-12);
    EXPECT_EQ(fs::exists("stop_run"), rangEssai() == 0);
    if (rangEssai() == 0) {
      EXPECT_EQ(compte(sortie, "Nom= Bilan"), 1);
    }
  });
  fs::current_path(precedent);
}

// ModeleFinSurFichier, each process in a working folder of its own: the
// file appears in the other processes' folders during increment 3 and in the
// master's during increment 5. The master's view decides for all: every
// process stops after increment 5, none waits for the others at a collective.
TEST(ModelesBoucle, FichierFinVuParLeMaitre)
{
  static const bool enregistre = (new EssaiFinDecalee(exemplaire), true);
  (void)enregistre;
  DossierPartage dossier;
  const fs::path travail = dossier.chemin / ("fin_" + std::to_string(rangEssai()));
  fs::create_directories(travail);
  const fs::path precedent = fs::current_path();
  fs::current_path(travail);
  Bavard bavard(false);
  // The loop of blocTemps, ended by the stop-file test instead of the time.
  std::string boucle = blocTemps(0.1, 1.0);
  const std::string terminaison = "{ ModeleTerminaison= Fin }";
  boucle.replace(boucle.find(terminaison), terminaison.size(), "{ ModeleTerminaison= FinFichier }");
  const std::string texte = blocMaillage(dossier) + boucle +
                            "{ Pas= { Type= ModeleDeModeles } { Dependance= { Modele= Avance , Arret } } }\n"
                            "{ Arret= { Type= EssaiFinDecalee } { Dependance= { Maillage= Maillage } { Champ= Compteur } } }\n"
                            "{ FinFichier= { Type= ModeleFinSurFichier } { Data= { NomFichierFin= fin } } }\n";
  lanceCas(dossier, texte, [] {
    auto* fin = dynamic_cast<ModeleFinSurFichier*>(trouveModele("FinFichier"));
    ASSERT_NE(fin, nullptr);
    EXPECT_EQ(fin->donneNomFichierFin(), "fin");
    trouveModele("Calcul")->ResoudreSiActif();
    EXPECT_EQ(valeur("Compteur"), 5.0);
    EXPECT_NEAR(valeur("Temps"), 0.5, 1e-12);
    // Looked for, never removed.
    EXPECT_TRUE(fs::exists("fin"));
  });
  fs::current_path(precedent);
}

// Without "Data.NomFichierFin" the stop file is "stop_run".
TEST(ModelesTerminaison, NomFichierFinParDefaut)
{
  DossierPartage dossier;
  Bavard bavard(false);
  lanceCas(dossier, blocMaillage(dossier) + "{ Fin= { Type= ModeleFinSurFichier } }\n", [] {
    auto* fin = dynamic_cast<ModeleFinSurFichier*>(trouveModele("Fin"));
    ASSERT_NE(fin, nullptr);
    EXPECT_EQ(fin->donneNomFichierFin(), "stop_run");
  });
}

// ModeleFinSurChamp ends the loop once its flag reaches 1 in magnitude: a
// flag advanced by 0.4 per increment (a time model on other names) stops the
// loop after 3 increments.
TEST(ModelesBoucle, FinSurDrapeau)
{
  DossierPartage dossier;
  Bavard bavard(false);
  const std::string texte =
      blocMaillage(dossier) +
      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
      "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= Drapeau } { Data= 1 1 0.0 } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Increment } { Data= 1 1 0.4 } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= N } { Data= 1 1 0 } } } }\n"
      "{ Calcul= { Type= ModeleIncremental } { Data= { NomCompteur= N } }\n"
      "  { Dependance= { Maillage= Maillage } { ModeleIncrement= Avance } { ModeleTerminaison= Fin } }\n"
      "  { DependanceModifiable= { Champ= N } } }\n"
      "{ Avance= { Type= ModeleTemporel } { Data= { NomTemps= Drapeau } { NomPasDeTemps= Increment } }\n"
      "  { Dependance= { Maillage= Maillage } { Champ= Increment } } { DependanceModifiable= { Champ= Drapeau } } }\n"
      "{ Fin= { Type= ModeleFinSurChamp } { Data= { Booleen= Drapeau } }\n"
      "  { Dependance= { Maillage= Maillage } { Champ= Drapeau } } }\n";
  lanceCas(dossier, texte, [] {
    trouveModele("Calcul")->ResoudreSiActif();
    EXPECT_EQ(valeur("N"), 3.0);
    EXPECT_NEAR(valeur("Drapeau"), 1.2, 1e-12);
  });
}

// A sequence hands its own fields down to the models it runs (here linked
// before them, its name sorting first), and a model listed twice runs twice
// per pass: two steps of 0.1 per increment, five increments.
TEST(ModelesBoucle, SequenceHeritageEtDoublon)
{
  DossierPartage dossier;
  Bavard bavard(false);
  const std::string texte =
      blocMaillage(dossier) +
      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
      "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= TempsFin } { Data= 1 1 1.0 } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Compteur } { Data= 1 1 0 } } } }\n"
      "{ Aa= { Type= ModeleDeModeles } { Dependance= { Maillage= Maillage } { Modele= Avance , Avance } }\n"
      "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= Temps } { Data= 1 1 0.0 } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= PasDeTemps } { Data= 1 1 0.1 } } } }\n"
      "{ Calcul= { Type= ModeleIncremental }\n"
      "  { Dependance= { Maillage= Maillage } { ModeleIncrement= Aa } { ModeleTerminaison= Fin } }\n"
      "  { DependanceModifiable= { Champ= Compteur } } }\n"
      "{ Avance= { Type= ModeleTemporel } { Dependance= { Maillage= Maillage } } }\n"
      "{ Fin= { Type= ModeleFinSurTemps } { Dependance= { Maillage= Maillage } { Champ= Temps } { Champ= TempsFin } } }\n";
  ::testing::internal::CaptureStdout();
  lanceCas(dossier, texte, [] {
    trouveModele("Calcul")->ResoudreSiActif();
    EXPECT_EQ(valeur("Compteur"), 5.0);
    EXPECT_NEAR(valeur("Temps"), 1.0, 1e-12);
    auto* avance = dynamic_cast<ModeleDeChamps*>(trouveModele("Avance"));
    EXPECT_EQ(avance->nbChampsHerites(), 2);
    EXPECT_EQ(avance->nbChampsParametres(), 0);
  });
  const std::string sortie = ::testing::internal::GetCapturedStdout();
  const int attendu = rangEssai() == 0 ? 1 : 0;
  EXPECT_EQ(compte(sortie, "Attention : le modele parametre Avance existe deja!!!Saperlipopete\n"), attendu);
  EXPECT_EQ(compte(sortie, "Attention : le champ herite Temps existe deja!!!\n"), attendu);
}

// The activity gate: 0.0 and -0.0 skip the model, any other value runs it.
TEST(ModelesBoucle, PorteEstActif)
{
  struct Cas {
    const char* valeur;
    bool actif;
  };
  const Cas cas[] = {{"0.0", false}, {"-0.0", false}, {"1e-300", true}, {"-2.5", true}};
  DossierPartage dossier;
  Bavard bavard(true);
  std::string texte = blocMaillage(dossier) + "{ Porte= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data=";
  for (int i = 0; i < 4; ++i)
    texte += " { Champ= { Type= P0C_Scalaire_Par } { Nom= A" + std::to_string(i) + " } { Data= 1 1 " + cas[i].valeur +
             " } }";
  texte += " } }\n";
  for (int i = 0; i < 4; ++i)
    texte += "{ M" + std::to_string(i) + "= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } { EstActif= A" +
             std::to_string(i) + " } } }\n";
  texte += "{ Libre= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } } }\n";
  lanceCas(dossier, texte, [&] {
    for (int i = 0; i < 4; ++i) {
      const std::string nomModele = "M" + std::to_string(i);
      ::testing::internal::CaptureStdout();
      trouveModele(nomModele.c_str())->ResoudreSiActif();
      const std::string sortie = ::testing::internal::GetCapturedStdout();
      EXPECT_EQ(compte(sortie, "EstActif=1, " + nomModele + "\n"), cas[i].actif ? 1 : 0) << cas[i].valeur;
      // The banner of a model run, or the notice of a model skipped: the master's.
      EXPECT_EQ(compte(sortie, "Nom= " + nomModele), rangEssai() == 0 ? 1 : 0) << cas[i].valeur;
      EXPECT_EQ(compte(sortie, "EST NON ACTIF"), !cas[i].actif && rangEssai() == 0 ? 1 : 0) << cas[i].valeur;
    }
    ::testing::internal::CaptureStdout();
    trouveModele("Libre")->ResoudreSiActif();
    EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("EstActif=1, Libre\n", 0), 0u);
  });
}

// A reference to X resolves to X itself, else to the family X_0, X_1 ... in
// order; a "Taille" block makes the family and no field X.
TEST(ModelesChamps, ResolutionDesFamilles)
{
  struct Cas {
    const char* champs;    // "Data" content of the owner
    const char* reference; // the name asked for
    std::vector<std::string> attendus;
  };
  const Cas cas[] = {
      {"{ Champ= { Type= P0C_Scalaire_Par } { Nom= V } { Taille= 3 } }", "V", {"V_0", "V_1", "V_2"}},
      {"{ Champ= { Type= P0C_Scalaire_Par } { Nom= X } } { Champ= { Type= P0C_Scalaire_Par } { Nom= X } { Taille= 2 } }",
       "X", {"X"}},
      {"{ Champ= { Type= P0C_Scalaire_Par } { Nom= X } { Taille= 2 } }", "X_1", {"X_1"}},
      {"{ Champ= { Type= P0C_Scalaire_Par } { Taille= 2 } }", "Champ", {"Champ_0", "Champ_1"}},
  };
  DossierPartage dossier;
  Bavard bavard(false);
  for (const Cas& c : cas) {
    const std::string texte = blocMaillage(dossier) +
                              "{ Proprietaire= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } } { Data= " +
                              c.champs +
                              " } }\n"
                              "{ Utilisateur= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } { Champ= " +
                              c.reference + " } } { DependanceModifiable= { Champ= " + c.reference + " } } }\n";
    lanceCas(dossier, texte, [&] {
      auto* utilisateur = dynamic_cast<ModeleDeChamps*>(trouveModele("Utilisateur"));
      ASSERT_NE(utilisateur, nullptr);
      std::vector<std::string> trouves;
      for (int i = 0; i < utilisateur->nbChampsParametres(); ++i)
        trouves.push_back(utilisateur->donneChampParametre(i)->donneNom());
      EXPECT_EQ(trouves, c.attendus) << c.champs;
      EXPECT_EQ(utilisateur->nbChampsModifiables(), static_cast<int>(c.attendus.size())) << c.champs;
      // A modifiable field is both a parameter and a local field.
      for (const std::string& n : c.attendus) {
        EXPECT_NE(utilisateur->donneChampParametre(n.c_str()), nullptr) << n;
        EXPECT_EQ(utilisateur->donneChampParametre(n.c_str()), utilisateur->donneChampLocal(n.c_str())) << n;
      }
    });
  }
}

// A model exposing the first value it takes from a parameter field.
class EssaiPremiereValeur : public ModeleDeChamps {
public:
  const char* getType() const override { return "EssaiPremiereValeur"; }
  Modele* CloneMDF(ManagerDeFichier*) const override { return new EssaiPremiereValeur(); }
  Modele* Clone() const override { return new EssaiPremiereValeur(); }
  double premiere(const Champ_Par& champ) const { return premiereValeurDuMaitre(champ, champ.donneNom()); }
};

// An element field on two triangles that the last process holds alone: the
// master has no value of it, and every process still takes the same first
// value, the holder's.
TEST(ModelesChamps, PremiereValeurSansEntiteSurLeMaitre)
{
  MaillageGenere g;
  g.nbNoeuds = 4;
  g.dimension = 2;
  g.nbSommets = 3;
  g.coordonnees = {0, 0, 1, 0, 1, 1, 0, 1};
  g.lignes = {1, 2, 3, 1, 3, 4};
  const int dernier = nbProcsEssai() - 1;
  PartieEssai p = partieDe(g, {dernier, dernier}, rangEssai());
  KvPartitionnement::MaillageT* m = p.maillage.release();
  construitTopologieComplete(*m);
  m->echangeCoordonneesExternes();
  Partitionnement partitionnement(m->duplique(), m, 0);
  partitionnement.setNumerotationConcatenee(1);
  ASSERT_EQ(partitionnement.metAJourTables(), 0);
  std::unique_ptr<Champ_Par> pas(creeChamp_ParVide(&partitionnement, "P0_Scalaire_Par", "Pas", 0, 0));
  ASSERT_NE(pas, nullptr);
  for (int e = pas->getIndiceDebut(); e < pas->getIndiceFin(); ++e) *pas->getAdresseValeur(e, 0) = 0.25 + e;
  EXPECT_EQ(rangEssai() == dernier, pas->getNbTotal() > 0) << "rang " << rangEssai();
  EssaiPremiereValeur modele;
  EXPECT_EQ(modele.premiere(*pas), 0.25) << "rang " << rangEssai();
}

// A field block without "Data" gives the class's components at zero, for
// every class alike (2D: a vector has 2, a tensor 4, a symmetric tensor 3).
TEST(ModelesChamps, SansDataZeroPourChaqueClasse)
{
  const char* const supports[] = {"P0", "P1", "P0C"};
  const std::pair<const char*, int> genres[] = {{"Scalaire", 1}, {"Vecteur", 2}, {"Tenseur", 4}, {"Tenseur_Sym", 3}};
  std::string blocs;
  for (const char* s : supports)
    for (const auto& [g, c] : genres)
      blocs += std::string(" { Champ= { Type= ") + s + "_" + g + "_Par } { Nom= " + s + g + " } }\n";
  DossierPartage dossier;
  lanceCas(dossier,
           blocMaillage(dossier) + "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
                                   "  { Data=\n" + blocs + " } }\n",
           [&] {
             for (const char* s : supports)
               for (const auto& [g, c] : genres) {
                 const std::string nom = std::string(s) + g;
                 const Champ_Par* f = champ(nom);
                 ASSERT_NE(f, nullptr) << nom;
                 ASSERT_NE(f->getValeurs(), nullptr) << nom;
                 EXPECT_EQ(f->getNbComposantes(), c) << nom;
                 for (int i = f->getIndiceDebut(); i < f->getNbTotal(); ++i)
                   for (int k = 0; k < c; ++k) ASSERT_EQ(f->getValeur(i, k), 0.0) << nom << " entity " << i;
               }
           });
}

// A time model adds its step field to any field, entity by entity: a
// constant step advances every own node of a node field and every own
// element of an element field alike, at every process count.
TEST(ModelesBoucle, PasConstantAjouteAChaqueEntite)
{
  DossierPartage dossier;
  Bavard bavard(false);
  std::string texte = blocMaillage(dossier) +
                      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
                      "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= AgeNoeuds } { Data= ValeurItem 1 1.0 } }\n"
                      "          { Champ= { Type= P0_Scalaire_Par } { Nom= AgeElements } { Data= ValeurItem 1 1.0 } }\n"
                      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Pas } { Data= 1 1 0.25 } } } }\n";
  for (const char* f : {"AgeNoeuds", "AgeElements"})
    texte += std::string("{ Avance") + f + "= { Type= ModeleTemporel } { Data= { NomTemps= " + f +
             " } { NomPasDeTemps= Pas } }\n  { Dependance= { Maillage= Maillage } { Champ= Pas } }"
             " { DependanceModifiable= { Champ= " + f + " } } }\n";
  lanceCas(dossier, texte, [] {
    for (const char* f : {"AgeNoeuds", "AgeElements"}) {
      Modele* avance = trouveModele((std::string("Avance") + f).c_str());
      ASSERT_NE(avance, nullptr) << f;
      avance->ResoudreSiActif();
      avance->ResoudreSiActif();
      const Champ_Par* age = champ(f);
      ASSERT_NE(age, nullptr) << f;
      ASSERT_GT(age->getNbLocal(), 0) << f;
      for (int i = age->getIndiceDebut(); i < age->getIndiceDebut() + age->getNbLocal(); ++i)
        ASSERT_EQ(age->getValeur(i, 0), 1.5) << f << " entity " << i;
    }
  });
}

// Adding a field or a slot twice changes nothing and warns on the master.
TEST(ModelesChamps, AjoutsEnDouble)
{
  DossierPartage dossier;
  Bavard bavard(false);
  const std::string texte = blocMaillage(dossier) +
                            "{ A= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
                            "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= F } } } }\n";
  lanceCas(dossier, texte, [] {
    auto* a = dynamic_cast<ModeleDeChamps*>(trouveModele("A"));
    Champ_Par** f = trouveChamp("F");
    ::testing::internal::CaptureStdout();
    a->ajouteChampVariable(*f);
    a->ajouteChampParametre(f);
    a->ajouteChampParametre(f);
    a->ajouteChampHerite(f);
    a->ajouteChampHerite(f);
    const std::string sortie = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(a->nbChampsPropres(), 1);
    EXPECT_EQ(a->nbChampsParametres(), 1);
    EXPECT_EQ(a->nbChampsHerites(), 1);
    const int attendu = rangEssai() == 0 ? 1 : 0;
    EXPECT_EQ(compte(sortie, "Attention : le champ variable F existe deja!!!\n"), attendu);
    EXPECT_EQ(compte(sortie, "Attention : le champ parametre F existe deja!!!\n"), attendu);
    EXPECT_EQ(compte(sortie, "Attention : le champ herite F existe deja!!!\n"), attendu);
  });
}

// The adaptive step on node fields: the smallest bound over every node of
// every process, the same on every process; with a period and a time it
// lands on the next multiple of the period.
TEST(ModelesTemporelAdaptatif, MinimumGlobalEtAtterrissage)
{
  DossierPartage dossier;
  Bavard bavard(false);
  const MaillageGenere& g = rectangle();
  // Numerator 1 + G at node G of the whole mesh's numbering: the smallest is 2.
  std::string numerateur = std::to_string(g.nbNoeuds) + " 1";
  for (int k = 1; k <= g.nbNoeuds; ++k) numerateur += " " + std::to_string(1 + k);
  auto texte = [&](bool avecPeriode, const char* u0 = "1.0", const char* k = "4.0") {
    return blocMaillage(dossier) +
           "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } } { Data=\n"
           "  { Champ= { Type= P1_Scalaire_Par } { Nom= N } { Data= " + numerateur + " } }\n"
           "  { Champ= { Type= P1_Scalaire_Par } { Nom= U } { Data= ValeurItem 1 3.0 } }\n"
           "  { Champ= { Type= P1_Scalaire_Par } { Nom= U0 } { Data= ValeurItem 1 " + std::string(u0) + " } }\n"
           "  { Champ= { Type= P0C_Scalaire_Par } { Nom= C } { Data= 1 1 1 } }\n"
           "  { Champ= { Type= P0C_Scalaire_Par } { Nom= S } { Data= 1 1 0.5 } }\n"
           "  { Champ= { Type= P0C_Scalaire_Par } { Nom= K } { Data= 1 1 " + std::string(k) + " } }\n"
           "  { Champ= { Type= P0C_Scalaire_Par } { Nom= Periode } { Data= 1 1 0.5 } }\n"
           "  { Champ= { Type= P0C_Scalaire_Par } { Nom= T } { Data= 1 1 0.3 } }\n"
           "  { Champ= { Type= P0C_Scalaire_Par } { Nom= Pas } { Data= 1 1 0 } } } }\n"
           "{ Adaptatif= { Type= ModeleTemporelAdaptatif }\n"
           "  { Dependance= { Maillage= Maillage } { Champ= N , U , U0 , C , S , K , Periode , T } }\n"
           "  { DependanceModifiable= { Champ= Pas } }\n"
           "  { Data= { NbChampParametre= " + std::string(avecPeriode ? "8" : "6") +
           " } { ChampParametre= N U U0 C S K Periode T } { NbChampSolution= 1 } { ChampSolution= Pas } } }\n";
  };
  // m = ((3 - 1) x 0.5)^2 = 1; d = 1 + 4 x 0.25 = 2; h = sqrt(2 / 2) x 0.5.
  const double attendu = 0.5;
  lanceCas(dossier, texte(false), [&] {
    trouveModele("Adaptatif")->ResoudreSiActif();
    EXPECT_DOUBLE_EQ(valeur("Pas"), attendu);
  });
  // Period 0.5 at time 0.3: 0.3 + 0.5 >= 0.5, the step becomes 0.2.
  ModeleTemporelAdaptatif::fixeAtterrissage(1.0, 1.0);
  lanceCas(dossier, texte(true), [&] {
    trouveModele("Adaptatif")->ResoudreSiActif();
    EXPECT_NEAR(valeur("Pas"), 0.2, 1e-15);
    double k = 0.0, periode = 0.0;
    ModeleTemporelAdaptatif::donneAtterrissage(k, periode);
    EXPECT_EQ(k, 2.0);
  });
  // Nothing bounds the step (U at its reference, no second term): h is
  // +infinity at every entity, and the landing gives the step, 0.2 again.
  ModeleTemporelAdaptatif::fixeAtterrissage(1.0, 1.0);
  lanceCas(dossier, texte(true, "3.0", "0"), [&] {
    trouveModele("Adaptatif")->ResoudreSiActif();
    EXPECT_NEAR(valeur("Pas"), 0.2, 1e-15);
  });
  ModeleTemporelAdaptatif::fixeAtterrissage(1.0, 1.0);
}

// The landing rule in sequence (the index and the last period carry over from
// one step to the next, as between runs).
TEST(ModelesTemporelAdaptatif, Atterrissages)
{
  struct Etape {
    double pas, periode, temps;
    double pasAttendu, indiceAttendu;
  };
  struct Cas {
    const char* nom;
    double indice, periode;
    std::vector<Etape> etapes;
  };
  const Cas cas[] = {
      {"landing then kept", 1.0, 1.0, {{0.4, 0.5, 0.3, 0.2, 2.0}, {0.4, 0.5, 0.5, 0.4, 2.0}}},
      {"exact landing", 1.0, 1.0, {{0.2, 0.5, 0.3, 0.2, 2.0}}},
      // Target 3 x 0.5 = 1.5 stays when the period becomes 0.25: index 6.
      {"period halved", 3.0, 0.5, {{0.1, 0.25, 1.0, 0.1, 6.0}, {0.6, 0.25, 1.1, 0.4, 7.0}}},
  };
  for (const Cas& c : cas) {
    ModeleTemporelAdaptatif::fixeAtterrissage(c.indice, c.periode);
    for (const Etape& e : c.etapes) {
      EXPECT_NEAR(ModeleTemporelAdaptatif::atterrit(e.pas, e.periode, e.temps), e.pasAttendu, 1e-15) << c.nom;
      double k = 0.0, p = 0.0;
      ModeleTemporelAdaptatif::donneAtterrissage(k, p);
      EXPECT_EQ(k, e.indiceAttendu) << c.nom;
      EXPECT_EQ(p, e.periode) << c.nom;
    }
  }
  ModeleTemporelAdaptatif::fixeAtterrissage(1.0, 1.0);
}

// The flag of ModeleFinSurChamp: truncated toward zero, clamped to the int
// range, and a value that is not finite is not finished.
TEST(ModelesTerminaison, ValeurDuDrapeau)
{
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double valeur;
    int attendu;
  } cas[] = {{0.9, 0}, {-1.0, -1}, {2.7, 2}, {-0.5, 0}, {std::nan(""), 0}, {inf, 0}, {-inf, 0},
             {1e300, INT_MAX}, {-1e300, INT_MIN}};
  for (const auto& c : cas) EXPECT_EQ(ModeleFinSurChamp::valeurDrapeau(c.valeur), c.attendu) << c.valeur;
}

// The model types of this family register in catalogue order (other families'
// types come between them), each under the name its class reports.
TEST(ModelesEnregistrement, OrdreDuCatalogue)
{
  const std::vector<std::string> catalogue = {"ModeleTemporel",    "ModeleDeModeles",   "ModeleMaillage",
                                              "ModeleTemporelAdaptatif", "ModeleFinSurTemps", "ModeleFinSurChamp",
                                              "ModeleIncremental", "ModeleConstant",    "ModeleFinSurFichier"};
  std::vector<std::string> listes;
  std::size_t debut = 0;
  while (debut < listingEnregistrement.size()) {
    std::size_t fin = listingEnregistrement.find('\n', debut);
    if (fin == std::string::npos) fin = listingEnregistrement.size();
    const std::string ligne = listingEnregistrement.substr(debut, fin - debut);
    if (ligne.rfind("Modele : ", 0) == 0) listes.push_back(ligne.substr(9));
    debut = fin + 1;
  }
  std::size_t position = 0;
  for (const std::string& type : catalogue) {
    while (position < listes.size() && listes[position] != type) ++position;
    EXPECT_LT(position, listes.size()) << type << " missing or out of order";
    Modele* prototype = registreTypesModeles().trouve(type);
    ASSERT_NE(prototype, nullptr) << type;
    EXPECT_EQ(prototype->getType(), type);
  }
}
