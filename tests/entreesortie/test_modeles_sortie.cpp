// The output models at every process count, built from data files the way a
// run builds them, with a writer of the test that records the calls it gets
// (the same on every process) and leaves an empty file per output: which
// calls come, in which order, under which file name, and which files a
// restart-point run leaves behind.
#include <petscsys.h>

#include "GeometreEssai.h"
#include "ModeleGeometresEssai.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "entreesortie/EcritureVtu.h"
#include "entreesortie/ModeleSortie.h"
#include "entreesortie/Sortie.h"
#include "geometrie/Geometre.h"
#include "modeles/Modele.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;
namespace fs = std::filesystem;

namespace {

std::vector<std::string>& journal()
{
  static std::vector<std::string> lignes;
  return lignes;
}

// Records every call; the base writes the (empty) file "<base>.essai" on
// the master. It writes the geometres whose name starts with "G1".
class SortieEssai : public Sortie {
public:
  explicit SortieEssai(Exemplaire e) : Sortie(e) {}
  SortieEssai() = default;
  Sortie* creeSiNom(const std::string& nom) const override { return nom == type ? new SortieEssai : nullptr; }
  const std::string& donneExtension() const override { return extension; }
  const std::string& donneType() const override { return type; }
  int ouvrir(const std::string& base) override
  {
    note("ouvrir " + fs::path(base).filename().string());
    return Sortie::ouvrir(base);
  }
  int ecrireEntete() override { return note("entete"); }
  int ecrireCollection(const std::string& nom, double temps) override
  {
    std::ostringstream t;
    t << temps;
    return note("collection " + fs::path(nom).filename().string() + " " + t.str());
  }
  int ecrirePartition(Partitionnement* p, int partition, int numerotation) override
  {
    return note("partition " + std::to_string(partition) + " " + std::to_string(numerotation) +
                (p ? "" : " sans maillage"));
  }
  int ecrireChampPar(Champ_Par* champ) override { return note(std::string("champ ") + champ->donneNom()); }
  int ecrireGeometre(Geometre* g, int partie) override
  {
    note("geometre " + g->donneNom() + " " + std::to_string(partie));
    return g->donneNom().compare(0, 2, "G1") == 0 ? 1 : 0;
  }
  int ecrireGeometres(const std::vector<int>& parties) override
  {
    std::string texte = "parties";
    for (int p : parties) texte += " " + std::to_string(p);
    return note(texte);
  }
  int ecrireDonnees() override { return note("donnees"); }
  int fermer() override
  {
    note("fermer");
    return Sortie::fermer();
  }

  inline static const std::string type = "SortieEssai";
  inline static const std::string extension = ".essai";

private:
  static int note(const std::string& ligne)
  {
    journal().push_back(ligne);
    return 1;
  }
};

void enregistreSortieEssai()
{
  static SortieEssai prototype(exemplaire);
  enregistreModeleGeometresEssai();
}

// The fields of the output models: counter, frequency, time and period
// scalars, a node field T and the family Phase_0 .. Phase_2.
const char* const champs =
    "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
    "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= Compteur } { Data= 1 1 0 } }\n"
    "          { Champ= { Type= P0C_Scalaire_Par } { Nom= FrequenceStockage } { Data= 1 1 5 } }\n"
    "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Temps } { Data= 1 1 0 } }\n"
    "          { Champ= { Type= P0C_Scalaire_Par } { Nom= PeriodeDeSortie } { Data= 1 1 0.5 } }\n"
    "          { Champ= { Type= P1_Scalaire_Par } { Nom= T } }\n"
    "          { Champ= { Type= P0_Scalaire_Par } { Nom= Phase } { Taille= 3 } } } }\n";

// An increment-scheduled model writing "<dossier>/<base>..." with the test
// writer; `cles` go to its Data block, `aEcrire` to DependanceAEcrire. (Two
// models of one run may not share a base.)
std::string sortie(const std::string& nom, const DossierPartage& dossier, const std::string& cles,
                   const std::string& aEcrire = "", const std::string& base = "Output")
{
  return "{ " + nom + "= { Type= ModeleSortie }\n  { Data= { NomFichier= " + (dossier.chemin / base).string() +
         " } { TypeFichier= SortieEssai } " + cles + " }\n" +
         (aEcrire.empty() ? "" : "  { DependanceAEcrire= " + aEcrire + " }\n") +
         "  { Dependance= { Maillage= Maillage } { Champ= Compteur } { Champ= FrequenceStockage } { Champ= Temps } } "
         "}\n";
}

void fixe(const char* nomChamp, double valeur) { *(*trouveChamp(nomChamp))->getAdresseValeur(0, 0) = valeur; }

// Runs the model with the counter at c and returns its calls.
std::vector<std::string> lance(const char* modele, double compteur, double temps = 0)
{
  fixe("Compteur", compteur);
  fixe("Temps", temps);
  journal().clear();
  ::testing::internal::CaptureStdout();
  trouveModele(modele)->ResoudreSiActif();
  ::testing::internal::GetCapturedStdout();
  return journal();
}

using Lignes = std::vector<std::string>;

TEST(ModeleSortie, WritesEveryNthIncrementUnderTheCounterNumber)
{
  enregistreSortieEssai();
  DossierPartage dossier;
  const std::string texte =
      blocMaillage(dossier) + champs +
      sortie("Sortie", dossier, "", "{ Maillage= Maillage } { Champ= T } { Champ= Phase }") +
      sortie("Trois", dossier, "{ FormatNumIncr= %03d } { EcrirePartition= 1 } { EcrireNumerotation= 2 }", "",
             "Trois") +
      sortie("SansCompteur", dossier, "{ NomCompteur= Absent } { NomTemps= Absent }", "", "Sans");
  lanceCas(dossier, texte, [] {
    EXPECT_EQ(lance("Sortie", 12), Lignes{}) << "12 is no multiple of 5";
    EXPECT_EQ(lance("Sortie", 15, 1.5),
              (Lignes{"ouvrir Output_00015", "entete", "collection Output 1.5", "partition 0 0", "champ T",
                      "champ Phase_0", "champ Phase_1", "champ Phase_2", "parties 1", "donnees", "fermer"}));
    // No mesh to write: no partition call, no part 1.
    EXPECT_EQ(lance("Trois", 5, 2),
              (Lignes{"ouvrir Trois_005", "entete", "collection Trois 2", "parties", "donnees", "fermer"}));
    EXPECT_EQ(lance("SansCompteur", 7).at(0), "ouvrir Sans") << "no counter: every call, no number";
    EXPECT_EQ(journal().at(1), "entete") << "no time: no collection entry";
  });
}

// The names of the family Phase are what the writer is handed; a field named
// twice is written once.
TEST(ModeleSortie, FamiliesAndGeometresInTheirOrder)
{
  enregistreSortieEssai();
  DossierPartage dossier;
  auto boite = [](const char* nom) {
    return std::string("{ Geometre= { Type= BoiteEssai } { Nom= ") + nom +
           " } { Data= { Dimension= 2 } { Min= 0 0 0 } { Max= 1 1 0 } } }\n";
  };
  const std::string texte =
      blocMaillage(dossier) + champs + "{ Geos= { Type= ModeleGeometresEssai } { Data=\n" + boite("G1") +
      boite("G2") + "} }\n" +
      sortie("Sortie", dossier, "", "{ Maillage= Maillage } { Champ= Phase , Phase_1 } { Geometre= G1 , G2 }");
  lanceCas(dossier, texte, [] {
    EXPECT_EQ(lance("Sortie", 0), (Lignes{"ouvrir Output_00000", "entete", "collection Output 0", "partition 0 0",
                                          "champ Phase_0", "champ Phase_1", "champ Phase_2", "geometre G1 2",
                                          "geometre G2 3", "parties 2 1", "donnees", "fermer"}));
  });
}

// "Data.EcrireTout" (any value, 0 included): every own field of the models
// that use the written mesh, in their order, once, the named fields ignored.
TEST(ModeleSortie, EcrireToutWritesTheFieldsOfTheMeshUsers)
{
  enregistreSortieEssai();
  DossierPartage dossier;
  const std::string texte = blocMaillage(dossier) + champs +
                            sortie("Sortie", dossier, "{ EcrireTout= 0 }", "{ Maillage= Maillage } { Champ= T }");
  lanceCas(dossier, texte, [] {
    Lignes champsEcrits;
    for (const std::string& l : lance("Sortie", 0))
      if (l.compare(0, 6, "champ ") == 0) champsEcrits.push_back(l.substr(6));
    // The mesh model's own fields are not those of a user of its mesh.
    EXPECT_EQ(champsEcrits, (Lignes{"Compteur", "FrequenceStockage", "Temps", "PeriodeDeSortie", "T", "Phase_0",
                                    "Phase_1", "Phase_2"}));
  });
}

// Restart points with storage frequency 5: every increment writes, the
// previous file goes unless its number is a multiple of 5.
TEST(ModeleSortie, RestartPointsKeepStorageIncrementsAndTheLatest)
{
  enregistreSortieEssai();
  DossierPartage dossier;
  const std::string texte = blocMaillage(dossier) + champs + sortie("Sortie", dossier, "{ Restarting= 1 }");
  lanceCas(dossier, texte, [&dossier] {
    for (int c = 0; c <= 7; ++c) EXPECT_FALSE(lance("Sortie", c).empty()) << "increment " << c;
    MPI_Barrier(communicateur());
    std::vector<std::string> fichiers;
    for (const auto& f : fs::directory_iterator(dossier.chemin))
      if (f.path().extension() == ".essai") fichiers.push_back(f.path().filename().string());
    std::sort(fichiers.begin(), fichiers.end());
    EXPECT_EQ(fichiers, (Lignes{"Output_00000.essai", "Output_00005.essai", "Output_00007.essai"}));
  });
}

// Copies of the counter that differ between the processes (a model that
// counts on the master only): every process takes the master's decision and
// its number, so that all run the same writer calls, collectives included.
TEST(ModeleSortie, LeMaitreDecidePourTous)
{
  enregistreSortieEssai();
  DossierPartage dossier;
  const std::string texte = blocMaillage(dossier) + champs + sortie("Sortie", dossier, "") +
                            "{ SurTemps= { Type= ModeleSortieSurTemps }\n  { Data= { NomFichier= " +
                            (dossier.chemin / "T").string() +
                            " } { TypeFichier= SortieEssai } }\n"
                            "  { Dependance= { Maillage= Maillage } { Champ= Temps } { Champ= PeriodeDeSortie } } }\n";
  lanceCas(dossier, texte, [] {
    const bool maitre = rangEssai() == 0;
    EXPECT_EQ(lance("SurTemps", 0, maitre ? 1.5 : 1.4).size(), 5u) << "process " << rangEssai();
    EXPECT_EQ(lance("SurTemps", 0, maitre ? 1.4 : 1.5), Lignes{}) << "process " << rangEssai();
    EXPECT_EQ(lance("Sortie", maitre ? 15 : 12, 1.5),
              (Lignes{"ouvrir Output_00015", "entete", "collection Output 1.5", "parties", "donnees", "fermer"}))
        << "process " << rangEssai();
    EXPECT_EQ(lance("Sortie", maitre ? 12 : 15), Lignes{}) << "process " << rangEssai();
  });
}

// A restart point gives way to the next one only once that one is written.
// (A write that fails ends the run, the previous point kept: the end-to-end
// case reprise_impossible shows it.)
TEST(ModeleSortie, AWrittenRestartPointReplacesThePreviousOne)
{
  enregistreSortieEssai();
  DossierPartage dossier;
  const std::string texte = blocMaillage(dossier) + champs + sortie("Sortie", dossier, "{ Restarting= 1 }");
  lanceCas(dossier, texte, [&dossier] {
    for (int c = 5; c <= 7; ++c) lance("Sortie", c);
    MPI_Barrier(communicateur());
    EXPECT_TRUE(fs::is_regular_file(dossier.chemin / "Output_00007.essai"));
    lance("Sortie", 8);
    MPI_Barrier(communicateur());
    EXPECT_TRUE(fs::is_regular_file(dossier.chemin / "Output_00008.essai"));
    EXPECT_FALSE(fs::exists(dossier.chemin / "Output_00007.essai")) << "a written point replaces the previous one";
  });
}

// The files in the folder whose names start with "Output", sorted.
std::vector<std::string> sorties(const fs::path& dossier)
{
  std::vector<std::string> fichiers;
  for (const auto& f : fs::directory_iterator(dossier))
    if (f.path().filename().string().compare(0, 6, "Output") == 0) fichiers.push_back(f.path().filename().string());
  std::sort(fichiers.begin(), fichiers.end());
  return fichiers;
}

// The values of attribute `nom` ("file", "Source") in a text file.
std::vector<std::string> attributs(const fs::path& fichier, const std::string& nom)
{
  std::vector<std::string> valeurs;
  std::ifstream flux(fichier);
  const std::string cle = nom + "=\"";
  for (std::string ligne; std::getline(flux, ligne);) {
    const std::size_t debut = ligne.find(cle);
    if (debut == std::string::npos) continue;
    const std::size_t fin = ligne.find('"', debut + cle.size());
    valeurs.push_back(ligne.substr(debut + cle.size(), fin - debut - cle.size()));
  }
  return valeurs;
}

// Restart points with the real writers: the output that gives way loses the
// file of the writer's extension (and its collection entry with it), the
// parallel writer's index and pieces stay (also those a run at more
// processes left before a restart) and so does the mesh a keyword text
// links to; the collection lists only what is there, every index naming
// only pieces that are there.
TEST(ModeleSortie, RestartPointsLeaveAConsistentSetOfFiles)
{
  struct Cas {
    std::string type;
    // The files of output <base>: "#" stands for each process number.
    Lignes suffixes;
    std::string entree;  // what the collection lists, "" without collection
    Lignes restent;      // the files of an output that gave way that stay
  };
  const std::vector<Cas> cas = {
      {"SortieVtu", {".vtu"}, ".vtu", {}},
      {"SortiePvtu", {".pvtu", "_#.vtu"}, ".pvtu", {".pvtu", "_#.vtu"}},
      {"SortieKwd", {".kwd", ".t"}, "", {".t"}},
  };
  const int P = nbProcsEssai();
  // The files of output n as a run at `processus` processes leaves them.
  auto fichiers = [](const Cas& c, const std::string& n, int processus, bool restes = false) {
    Lignes f;
    for (const std::string& s : restes ? c.restent : c.suffixes) {
      if (s.find('#') == std::string::npos) {
        f.push_back(n + s);
        continue;
      }
      for (int p = 0; p < processus; ++p) f.push_back(n + "_" + std::to_string(p) + s.substr(s.find('#') + 1));
    }
    return f;
  };
  for (const Cas& c : cas) {
    DossierPartage dossier;
    const std::string texte =
        blocMaillage(dossier) + champs +
        "{ Sortie= { Type= ModeleSortie }\n  { Data= { NomFichier= " + (dossier.chemin / "Output").string() +
        " } { TypeFichier= " + c.type + " } { Restarting= 1 } }\n" +
        "  { DependanceAEcrire= { Maillage= Maillage } { Champ= T } }\n"
        "  { Dependance= { Maillage= Maillage } { Champ= Compteur } { Champ= FrequenceStockage } { Champ= Temps } } "
        "}\n";
    // Increment 4 as a run at P + 2 processes wrote it before this one
    // restarted from it.
    if (rangEssai() == 0) {
      for (const std::string& f : fichiers(c, "Output_00004", P + 2)) std::ofstream(dossier.chemin / f) << "x";
      if (!c.entree.empty()) {
        EXPECT_TRUE(vtu::ajouteACollection((dossier.chemin / "Output").string(), 4, "Output_00004" + c.entree));
      }
    }
    lanceCas(dossier, texte, [&] {
      for (int n = 5; n <= 7; ++n) lance("Sortie", n, n);
      MPI_Barrier(communicateur());
      if (rangEssai() != 0) return;
      Lignes attendus = fichiers(c, "Output_00005", P);
      for (const std::string& f : fichiers(c, "Output_00007", P)) attendus.push_back(f);
      for (const std::string& f : fichiers(c, "Output_00004", P + 2, true)) attendus.push_back(f);
      for (const std::string& f : fichiers(c, "Output_00006", P, true)) attendus.push_back(f);
      if (!c.entree.empty()) attendus.push_back("Output.pvd");
      std::sort(attendus.begin(), attendus.end());
      EXPECT_EQ(sorties(dossier.chemin), attendus) << c.type << " at " << P << " processes";
      if (c.entree.empty()) return;
      const Lignes listes = attributs(dossier.chemin / "Output.pvd", "file");
      Lignes listesAttendues;
      for (const char* n : {"00004", "00005", "00006", "00007"}) {
        const bool reste = std::string(n) == "00005" || std::string(n) == "00007" || !c.restent.empty();
        if (reste) listesAttendues.push_back("Output_" + std::string(n) + c.entree);
      }
      EXPECT_EQ(listes, listesAttendues) << c.type;
      for (const std::string& f : listes) {
        EXPECT_TRUE(fs::is_regular_file(dossier.chemin / f)) << c.type << ": the collection lists " << f;
        for (const std::string& piece : attributs(dossier.chemin / f, "Source"))
          EXPECT_TRUE(fs::is_regular_file(dossier.chemin / piece)) << f << " names " << piece;
      }
    });
  }
}

// Two time-scheduled models share one numbering; each writes at multiples
// of the period only.
TEST(ModeleSortieSurTemps, TwoModelsShareOneNumbering)
{
  enregistreSortieEssai();
  DossierPartage dossier;
  auto surTemps = [&dossier](const char* nom) {
    return std::string("{ ") + nom + "= { Type= ModeleSortieSurTemps }\n  { Data= { NomFichier= " +
           (dossier.chemin / nom).string() +
           " } { TypeFichier= SortieEssai } }\n"
           "  { Dependance= { Maillage= Maillage } { Champ= Temps } { Champ= PeriodeDeSortie } } }\n";
  };
  const std::string texte = blocMaillage(dossier) + champs + surTemps("A") + surTemps("B");
  lanceCas(dossier, texte, [] {
    const int n = ModeleSortieSurTemps::compteurFichiersSurTemps();
    auto nom = [n](const char* base, int k) {
      return std::string("ouvrir ") + base + "_0000" + std::to_string(n + k);
    };
    EXPECT_EQ(lance("A", 0, 0.0).at(0), nom("A", 0));
    EXPECT_EQ(lance("B", 0, 0.0).at(0), nom("B", 1));
    EXPECT_EQ(lance("A", 0, 0.4999999), Lignes{});
    const Lignes a = lance("A", 0, 0.5);
    EXPECT_EQ(a, (Lignes{nom("A", 2), "entete", "parties", "donnees", "fermer"})) << "no collection entry";
    EXPECT_EQ(ModeleSortieSurTemps::compteurFichiersSurTemps(), n + 3);
  });
}

}  // namespace
