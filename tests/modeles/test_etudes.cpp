// The parameter-study models, the steering model and the utility models at
// every process count, built from data files the way a run builds them. The
// case folders live in the test's shared temporary folder; case scripts
// sleep fractions of a second, so that every run stays short.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "modeles/ModeleInteracteur.h"
#include "modeles/etudes/ModeleAPPreparationCas.h"
#include "modeles/etudes/ModeleFonctionCout.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;
namespace fs = std::filesystem;

namespace {

double valeur(const std::string& nom, int j = 0) { return champ(nom)->getValeur(0, j); }

void fixe(const std::string& nom, double v) { *champ(nom)->getAdresseValeur(0, 0) = v; }

void resous(const char* modele) { trouveModele(modele)->Resoudre(); }

// One-value fields, name and value.
std::string champsConstants(const std::vector<std::pair<std::string, double>>& champs)
{
  std::ostringstream texte;
  texte << "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data=";
  for (const auto& [nom, v] : champs)
    texte << " { Champ= { Type= P0C_Scalaire_Par } { Nom= " << nom << " } { Data= 1 1 " << v << " } }\n";
  texte << " } }\n";
  return texte.str();
}

std::string lireFichier(const fs::path& chemin)
{
  std::ifstream f(chemin, std::ios::binary);
  std::ostringstream texte;
  texte << f.rdbuf();
  return texte.str();
}

std::vector<std::string> lignes(const std::string& texte)
{
  std::vector<std::string> resultat;
  std::istringstream flux(texte);
  for (std::string l; std::getline(flux, l);) resultat.push_back(l);
  return resultat;
}

// Written by the master once every process is done with the file's old
// text; every process then waits for the new one.
void ecrit(const fs::path& chemin, const std::string& texte)
{
  MPI_Barrier(communicateur());
  if (rangEssai() == 0) {
    fs::create_directories(chemin.parent_path());
    std::ofstream(chemin, std::ios::binary) << texte;
  }
  MPI_Barrier(communicateur());
}

// The keys of a study model of the family, its folder D in the test folder.
std::string clesEtude(const DossierPartage& d, const std::string& parametres, int nbParametres,
                      const std::string& plus = "")
{
  return "{ Data= { NbChampParametre= " + std::to_string(nbParametres) + " } { ChampParametre= " + parametres +
         " }\n  { DossierSimu= " + (d.chemin / "modele").string() +
         " } { FichierALancer= lance.sh } { FichierDonnee= donnees.kwd } { FichierResultat= resultat.kwd }" + plus +
         " }";
}

// The family P_0 .. P_<n-1> of values 10 + i, and Debut, Fin.
std::vector<std::pair<std::string, double>> famille(int n, double debut, double fin)
{
  std::vector<std::pair<std::string, double>> champs;
  for (int i = 0; i < n; ++i) champs.push_back({"P_" + std::to_string(i), 10 + i});
  champs.push_back({"Debut", debut});
  champs.push_back({"Fin", fin});
  return champs;
}

}  // namespace

// The template holds a subfolder and a stale result; the preparation runs
// twice, the second time onto the case folders it made. Each case of the
// range gets the template's content (no template folder nested inside), its
// data file with the case's value under the first name, no result file, and
// the 36-line command file.
TEST(ModeleAPPreparationCas, DossiersDesCas)
{
  struct Cas {
    const char* description;
    const char* parametres;
    int nbParametres;
    double debut, fin;
    std::vector<int> attendus;
  };
  const Cas table[] = {
      {"one family", "P", 1, 0, 0, {0, 1, 2, 3, 4}},
      {"family and range", "P Debut Fin", 3, 2.7, 4.2, {2, 3, 4}},
      {"empty range", "P Debut Fin", 3, 3, 1, {}},
  };
  for (const Cas& cas : table) {
    DossierPartage d;
    std::string modele;
    for (int k = 1; k <= 40; ++k) modele += "ligne " + std::to_string(k) + "\n";
    ecrit(d.chemin / "modele" / "lance.sh", modele);
    ecrit(d.chemin / "modele" / "sous" / "f.txt", "contenu\n");
    ecrit(d.chemin / "modele" / "resultat.kwd", "{ Data= 1 1 99 }\n");
    const std::string texte =
        blocMaillage(d) + champsConstants(famille(5, cas.debut, cas.fin)) +
        "{ Preparation= { Type= ModeleAPPreparationCas } { Dependance= { Maillage= Maillage } { Champ= P , Debut , "
        "Fin } }\n  " +
        clesEtude(d, cas.parametres, cas.nbParametres) + " }\n";
    lanceCas(d, texte, [&]() {
      resous("Preparation");
      // A stale result again, and a file the template does not have: the
      // second run copies over the folder and removes the result.
      if (rangEssai() == 0 && !cas.attendus.empty()) {
        std::ofstream(d.chemin / ("modele_" + std::to_string(cas.attendus[0])) / "resultat.kwd") << "vieux\n";
      }
      MPI_Barrier(communicateur());
      resous("Preparation");
    });
    if (rangEssai() != 0) continue;
    for (int i = 0; i < 6; ++i) {
      const fs::path c = d.chemin / ("modele_" + std::to_string(i));
      const bool attendu = std::count(cas.attendus.begin(), cas.attendus.end(), i) > 0;
      ASSERT_EQ(fs::exists(c), attendu) << cas.description << " case " << i;
      if (!attendu) continue;
      EXPECT_EQ(lireFichier(c / "sous" / "f.txt"), "contenu\n") << cas.description;
      EXPECT_FALSE(fs::exists(c / "modele")) << cas.description << ": template nested in case " << i;
      EXPECT_FALSE(fs::exists(c / "resultat.kwd")) << cas.description << " case " << i;
      EXPECT_EQ(lireFichier(c / "donnees.kwd"),
                "{ Type= P0C_Scalaire_Par }\n{ Nom= P }\n{ Data= 1 1\n" + std::to_string(10 + i) + "\n}\n\n")
          << cas.description << " case " << i;
      const std::vector<std::string> commandes = lignes(lireFichier(c / "lance.sh"));
      ASSERT_EQ(commandes.size(), 36u) << cas.description;
      for (int k = 0; k < 15; ++k) EXPECT_EQ(commandes[k], "ligne " + std::to_string(k + 1));
      EXPECT_EQ(commandes[15], "cd " + c.string() + "/");
      for (int k = 16; k < 36; ++k) EXPECT_EQ(commandes[k], "ligne " + std::to_string(k));
    }
    // The template itself keeps its stale result.
    EXPECT_TRUE(fs::exists(d.chemin / "modele" / "resultat.kwd"));
  }
}

// A case's data file gives its parameter back to the last bit: the case runs
// with the value of the study, not a rounded one.
TEST(ModeleAPPreparationCas, ValeursDesCasSansArrondi)
{
  DossierPartage d;
  ecrit(d.chemin / "modele" / "lance.sh", "ligne\n");
  const double valeurs[] = {0.1 + 1.0 / 3.0, -1234.5678901234567, 6.02214076e23};
  std::string texte = blocMaillage(d) + "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data=";
  for (int i = 0; i < 3; ++i) {
    char v[40];
    std::snprintf(v, sizeof v, "%.17g", valeurs[i]);
    texte += std::string(" { Champ= { Type= P0C_Scalaire_Par } { Nom= P_") + std::to_string(i) + " } { Data= 1 1 " + v +
             " } }\n";
  }
  texte += " } }\n{ Preparation= { Type= ModeleAPPreparationCas } { Dependance= { Maillage= Maillage } { Champ= P } }\n  " +
           clesEtude(d, "P", 1) + " }\n";
  lanceCas(d, texte, [&]() { resous("Preparation"); });
  if (rangEssai() != 0) return;
  for (int i = 0; i < 3; ++i) {
    const std::vector<std::string> donnees =
        lignes(lireFichier(d.chemin / ("modele_" + std::to_string(i)) / "donnees.kwd"));
    ASSERT_GE(donnees.size(), 4u) << "case " << i;
    EXPECT_EQ(std::strtod(donnees[3].c_str(), nullptr), valeurs[i]) << "case " << i << ": " << donnees[3];
  }
}

// The command file from templates of every shape: short ones end in empty
// lines, a line past 999 bytes is cut and empties the lines after it, a
// missing template gives empty lines, and a folder the shell would split is
// quoted.
TEST(ModeleAPPreparationCas, FichierCommandes)
{
  DossierPartage d;
  const std::string longue(1500, 'x');
  struct Cas {
    const char* description;
    const char* modele;  // null: no template file
    const char* dossier;
    std::map<int, std::string> attendues;  // line index -> text; the others empty
  };
  const Cas table[] = {
      {"short", "a\nb\n", "etude_0", {{0, "a"}, {1, "b"}, {15, "cd etude_0/"}}},
      {"missing", nullptr, "etude_3", {{15, "cd etude_3/"}}},
      {"long line", "a\nLONGUE\nc\n", "e_1", {{0, "a"}, {1, std::string(999, 'x')}, {15, "cd e_1/"}}},
      {"blank in folder", "a\n", "mon etude_2", {{0, "a"}, {15, "cd 'mon etude_2/'"}}},
      {"quote in folder", "a\n", "l'etude;rm_2", {{0, "a"}, {15, "cd 'l'\\''etude;rm_2/'"}}},
  };
  int numero = 0;
  for (const Cas& cas : table) {
    const fs::path modele = d.chemin / ("modele_" + std::to_string(numero++));
    if (cas.modele != nullptr && rangEssai() == 0) {
      std::string texte = cas.modele;
      const std::size_t p = texte.find("LONGUE");
      if (p != std::string::npos) texte.replace(p, 6, longue);
      std::ofstream(modele) << texte;
    }
    MPI_Barrier(communicateur());
    const std::vector<std::string> l =
        lignes(ModeleAPPreparationCas::fichierCommandes(modele.string(), cas.dossier));
    ASSERT_EQ(l.size(), 36u) << cas.description;
    for (int k = 0; k < 36; ++k) {
      const auto a = cas.attendues.find(k);
      EXPECT_EQ(l[k], a == cas.attendues.end() ? std::string() : a->second) << cas.description << " line " << k;
    }
  }
}

namespace {

// Case folders made by hand: case i runs `script` (lines 16 on of its
// command file run inside the folder, after the line that enters it).
void dossierCas(const DossierPartage& d, int i, const std::string& script)
{
  const fs::path c = d.chemin / ("modele_" + std::to_string(i));
  std::string texte;
  for (int k = 0; k < 15; ++k) texte += "\n";
  texte += "cd " + c.string() + "/\n" + script;
  ecrit(c / "lance.sh", texte);
}

// Writes the result through a temporary, as a computation should. A case
// is a job of its own: it must not see the MPI job's variables, or an MPI
// program it starts would join the study's job.
const char* resultatLent(const char* attente)
{
  static std::string texte;
  texte = std::string("env | grep -q '^OMPI_COMM_WORLD_RANK=\\|^PMIX_RANK=' && echo membre >> ../journal\n"
                      "echo debut >> ../journal\nsleep ") + attente +
          "\necho fin >> ../journal\necho '{ Data= 1 1 7 }' > resultat.tmp\nmv resultat.tmp resultat.kwd\n";
  return texte.c_str();
}

}  // namespace

// Four cases of 1.2 s at most two at once: the cases start in order, each
// finishes after it starts, never more than two run together (the journal
// the scripts keep), and the closing line comes last.
TEST(ModeleAPExecute, DeuxALaFois)
{
  DossierPartage d;
  for (int i = 0; i < 4; ++i) dossierCas(d, i, resultatLent("1.2"));
  const std::string texte =
      blocMaillage(d) + champsConstants(famille(4, 0, 0)) +
      "{ Execution= { Type= ModeleAPExecute } { Dependance= { Maillage= Maillage } { Champ= P } }\n  " +
      clesEtude(d, "P", 1, " { NbCalculSimultane= 2 }") + " }\n";
  std::string sortie;
  lanceCas(d, texte, [&]() {
    testing::internal::CaptureStdout();
    resous("Execution");
    sortie = testing::internal::GetCapturedStdout();
  });
  std::vector<std::string> jobs;
  for (const std::string& l : lignes(sortie))
    if (l.rfind("Job ", 0) == 0 || l.rfind("***", 0) == 0) jobs.push_back(l);
  std::vector<int> lances;
  std::map<int, std::size_t> debut, fin;
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    int i = -1;
    char etat[8] = {};
    if (std::sscanf(jobs[k].c_str(), "Job %d %7s", &i, etat) != 2) continue;
    if (std::string(etat) == "lance") {
      lances.push_back(i);
      debut[i] = k;
    } else {
      fin[i] = k;
    }
  }
  EXPECT_EQ(lances, (std::vector<int>{0, 1, 2, 3})) << sortie;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(fin.count(i)) << "case " << i << "\n" << sortie;
    EXPECT_LT(debut[i], fin[i]) << sortie;
  }
  ASSERT_FALSE(jobs.empty());
  EXPECT_EQ(jobs.back(), "***Tout les calculs sont finis***");
  if (rangEssai() == 0) {
    int enCours = 0, maximum = 0;
    for (const std::string& l : lignes(lireFichier(d.chemin / "journal"))) {
      EXPECT_NE(l, "membre") << "a case sees the MPI job's variables";
      enCours += l == "debut" ? 1 : l == "fin" ? -1 : 0;
      maximum = std::max(maximum, enCours);
    }
    EXPECT_EQ(maximum, 2);
  }
}

// Cases 1 to 3 of a family of five: case 1 fails without its result, case 2
// still holds an old result (finished in the cycle it starts), case 3 runs
// normally. Cases 0 and 4 are never started; the solve ends with a warning
// for case 1 instead of waiting for it.
TEST(ModeleAPExecute, EchecsEtAncienResultat)
{
  DossierPartage d;
  dossierCas(d, 1, "exit 3\n");
  dossierCas(d, 2, "sleep 0.5\n");
  ecrit(d.chemin / "modele_2" / "resultat.kwd", "{ Data= 1 1 1 }\n");
  dossierCas(d, 3, resultatLent("0.2"));
  const std::string texte =
      blocMaillage(d) + champsConstants(famille(5, 1, 3)) +
      "{ Execution= { Type= ModeleAPExecute } { Dependance= { Maillage= Maillage } { Champ= P , Debut , Fin } }\n  " +
      clesEtude(d, "P Debut Fin", 3, " { NbCalculSimultane= 3 }") + " }\n";
  std::string sortie;
  lanceCas(d, texte, [&]() {
    testing::internal::CaptureStdout();
    resous("Execution");
    sortie = testing::internal::GetCapturedStdout();
  });
  std::vector<std::string> jobs;
  for (const std::string& l : lignes(sortie))
    if (l.rfind("Job ", 0) == 0 || l.rfind("***", 0) == 0) jobs.push_back(l);
  // Case 2 starts and finishes in the same cycle: its two lines follow each other.
  const auto lance2 = std::find(jobs.begin(), jobs.end(), "Job 2 lance");
  ASSERT_NE(lance2, jobs.end()) << sortie;
  ASSERT_NE(lance2 + 1, jobs.end());
  EXPECT_EQ(*(lance2 + 1), "Job 2 Fini") << sortie;
  EXPECT_NE(std::find(jobs.begin(), jobs.end(), "Job 3 Fini"), jobs.end()) << sortie;
  EXPECT_EQ(std::find(jobs.begin(), jobs.end(), "Job 1 Fini"), jobs.end()) << sortie;
  for (const char* jamais : {"Job 0 lance", "Job 4 lance"})
    EXPECT_EQ(std::find(jobs.begin(), jobs.end(), jamais), jobs.end()) << sortie;
  EXPECT_EQ(jobs.back(), "***Tout les calculs sont finis***");
  const bool attention = sortie.find("Attention : le cas 1 s'est termine (statut 3)") != std::string::npos;
  EXPECT_EQ(attention, rangEssai() == 0) << sortie;
}

// A template folder whose name starts with a dash, relative to the working
// folder: its case's command file is run as a file, not read as options of
// the shell.
TEST(ModeleAPExecute, DossierCommencantParUnTiret)
{
  DossierPartage d;
  ecrit(d.chemin / "-essai_0" / "lance.sh", "echo '{ Data= 1 1 7 }' > ./-essai_0/resultat.kwd\n");
  const std::string texte =
      blocMaillage(d) + champsConstants({{"P_0", 10}}) +
      "{ Execution= { Type= ModeleAPExecute } { Dependance= { Maillage= Maillage } { Champ= P } }\n"
      "  { Data= { NbChampParametre= 1 } { ChampParametre= P } { DossierSimu= -essai } { FichierALancer= lance.sh }\n"
      "    { FichierDonnee= donnees.kwd } { FichierResultat= resultat.kwd } } }\n";
  std::string sortie;
  lanceCas(d, texte, [&]() {
    const fs::path avant = fs::current_path();
    fs::current_path(d.chemin);
    testing::internal::CaptureStdout();
    resous("Execution");
    sortie = testing::internal::GetCapturedStdout();
    fs::current_path(avant);
  });
  EXPECT_NE(sortie.find("Job 0 Fini\n"), std::string::npos) << sortie;
  EXPECT_EQ(sortie.find("Attention"), std::string::npos) << sortie;
}

// Cases 0 to 2: case 0 as a list of values, case 2 in the uniform form, case
// 1 without a result file, whose field keeps its value (with a warning).
TEST(ModeleAPRecupResultat, ResultatsDesCas)
{
  DossierPartage d;
  ecrit(d.chemin / "modele_0" / "resultat.kwd", "{ Data= 1 1 5 }\n");
  ecrit(d.chemin / "modele_2" / "resultat.kwd", "{ Data= ValeurItem 1 7 }\n");
  const std::string texte =
      blocMaillage(d) + champsConstants(famille(3, 0, 0)) +
      "{ Collecte= { Type= ModeleAPRecupResultat } { Dependance= { Maillage= Maillage } { Champ= P } }\n  " +
      clesEtude(d, "P", 1,
                " { NbChampSolution= 1 } { ChampSolution= S }\n"
                "  { Champ= { Type= P0C_Scalaire_Par } { Nom= S } { Taille= 3 } { Data= 1 1 -1 } }") +
      " }\n";
  lanceCas(d, texte, [&]() {
    testing::internal::CaptureStdout();
    resous("Collecte");
    const std::string sortie = testing::internal::GetCapturedStdout();
    EXPECT_EQ(valeur("S_0"), 5);
    EXPECT_EQ(valeur("S_1"), -1);
    EXPECT_EQ(valeur("S_2"), 7);
    EXPECT_EQ(sortie.find("Attention : le resultat du cas 1") != std::string::npos, rangEssai() == 0) << sortie;
  });
}

// The cost over a sequence of calls on the curve (0, 0), (10, 10): inside
// the window, past it (nothing added), at both bounds (counted); and the
// interpolation of a three-point curve and of a one-point curve.
TEST(ModeleFonctionCout, CoutEtInterpolation)
{
  DossierPartage d;
  // A cost model named `nom` with its own result field J<nom>.
  const auto modeleCout = [](const std::string& nom, const std::string& courbe) {
    return "{ " + nom +
           "= { Type= ModeleFonctionCout } { Dependance= { Maillage= Maillage } { Champ= T , Y , Tmin , Tmax , Tprec } }\n"
           "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= J" + nom + " } { Data= 1 1 -1 } } }\n"
           "  { NbChampParametre= 5 } { ChampParametre= T Y Tmin Tmax Tprec } { NbChampSolution= 1 }"
           " { ChampSolution= J" + nom + " } { Exp= " + courbe + " } }\n";
  };
  const std::string texte = blocMaillage(d) +
                            champsConstants({{"T", 0}, {"Y", 0}, {"Tmin", 0}, {"Tmax", 10}, {"Tprec", 0}}) +
                            modeleCout("Cout", "2 0 0 10 10") + modeleCout("Courbe3", "3 0 0 10 10 20 0") +
                            modeleCout("Courbe1", "1 4 2.5");
  lanceCas(d, texte, [&]() {
    auto* modele = dynamic_cast<ModeleFonctionCout*>(trouveModele("Cout"));
    ASSERT_TRUE(modele);
    struct Appel {
      double t, y, tPrecedent;
      double numerateur, denominateur, j;
    };
    const Appel appels[] = {
        {5, 7, 4, 4, 25, 0.16},     // E = 5: 1 x 4 and 1 x 25
        {12, 3, 5, 4, 25, 0.16},    // past the window
        {0, 1, -1, 5, 25, 0.2},     // at t_min, E = 0
        {10, 10, 9, 5, 125, 0.04},  // at t_max, E = 10
    };
    for (const Appel& a : appels) {
      fixe("T", a.t);
      fixe("Y", a.y);
      fixe("Tprec", a.tPrecedent);
      testing::internal::CaptureStdout();
      modele->Resoudre();
      const std::string sortie = testing::internal::GetCapturedStdout();
      EXPECT_DOUBLE_EQ(modele->donneNumerateur(), a.numerateur) << "t = " << a.t;
      EXPECT_DOUBLE_EQ(modele->donneDenominateur(), a.denominateur) << "t = " << a.t;
      EXPECT_DOUBLE_EQ(valeur("JCout"), a.j) << "t = " << a.t;
      std::ostringstream sommes;
      sommes << a.numerateur << "\n" << a.denominateur << "\n";
      EXPECT_NE(sortie.find(sommes.str()), std::string::npos) << "every process prints both sums\n" << sortie;
    }
    const auto* trois = dynamic_cast<ModeleFonctionCout*>(trouveModele("Courbe3"));
    const auto* un = dynamic_cast<ModeleFonctionCout*>(trouveModele("Courbe1"));
    const std::pair<double, double> points[] = {{-1, 0}, {0, 0}, {5, 5}, {10, 10}, {15, 5}, {19, 1}, {20, 0}, {25, 0}};
    for (const auto& [x, attendu] : points) {
      EXPECT_DOUBLE_EQ(trois->interpoleExp(x), attendu) << "x = " << x;
      EXPECT_DOUBLE_EQ(un->interpoleExp(x), 2.5) << "x = " << x;
    }
  });
}

// The best of the first N cases: the lowest cost wins, the lowest case
// number among equal costs; N = 1 compares case 0 only; N = 0 and costs all
// above 1e7 take case 0. Solution 1 gets the first component of the best
// case's two-component vector.
TEST(ModeleAPTrouveMeilleur, MeilleurCas)
{
  DossierPartage d;
  std::string texte = blocMaillage(d) + champsConstants({{"N", 0}, {"Meilleur", 0}, {"MeilleurV", 0}}) +
                      "{ Vecteurs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data=";
  for (int i = 0; i < 4; ++i)
    texte += " { Champ= { Type= P0C_Vecteur_Par } { Nom= V_" + std::to_string(i) + " } { Data= 1 2 " +
             std::to_string(100 + i) + " " + std::to_string(200 + i) + " } }\n";
  texte += " } }\n" + champsConstants({{"C_0", 0}, {"C_1", 0}, {"C_2", 0}, {"C_3", 0}}).replace(2, 6, "Couts") +
           "{ Choix= { Type= ModeleAPTrouveMeilleur } { Dependance= { Maillage= Maillage } { Champ= C , V , N } }\n"
           "  { DependanceModifiable= { Champ= Meilleur , MeilleurV } }\n"
           "  { Data= { NbChampParametre= 3 } { ChampParametre= C V N } { NbChampSolution= 2 }"
           " { ChampSolution= Meilleur MeilleurV } } }\n";
  struct Cas {
    std::vector<double> couts;
    int n;
    int meilleur;
  };
  const Cas table[] = {
      {{3.0, 1.5, 1.5, 2.0}, 4, 1},
      {{3.0, 1.5, 1.5, 2.0}, 1, 0},
      {{3.0, 1.5, 1.5, 0.5}, 0, 0},
      {{2e7, 3e7, 1e8, 5e7}, 4, 0},
      {{4.0, 3.0, 2.0, 1.0}, 4, 3},
  };
  lanceCas(d, texte, [&]() {
    for (const Cas& cas : table) {
      for (int i = 0; i < 4; ++i) fixe("C_" + std::to_string(i), cas.couts[i]);
      fixe("N", cas.n);
      resous("Choix");
      EXPECT_EQ(valeur("Meilleur"), cas.couts[cas.meilleur]) << "N = " << cas.n << " best " << cas.meilleur;
      EXPECT_EQ(valeur("MeilleurV"), 100 + cas.meilleur) << "N = " << cas.n << " best " << cas.meilleur;
    }
  });
}

// The steering file sets a vector field's components and a scalar, skips a
// name that is no field, and is read again at every run: an edit takes
// effect at the next run, a value no longer mentioned stays.
TEST(ModeleInteracteur, FichierDePilotage)
{
  DossierPartage d;
  const fs::path ihm = d.chemin / "pilotage.kwd";
  ecrit(ihm, "{ Target= V 4 5 }\n{ Target= Inconnu 1 2 3 }\n{ Target= S 9 }\n");
  const std::string texte =
      blocMaillage(d) +
      "{ Pilote= { Type= ModeleInteracteur } { Dependance= { Maillage= Maillage } } { IHM= " + ihm.string() +
      " }\n  { Data= { Champ= { Type= P0C_Vecteur_Par } { Nom= V } { Data= 1 2 0 0 } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= S } { Data= 1 1 0 } } } }\n";
  lanceCas(d, texte, [&]() {
    resous("Pilote");
    EXPECT_EQ(valeur("V", 0), 4);
    EXPECT_EQ(valeur("V", 1), 5);
    EXPECT_EQ(valeur("S"), 9);
    fixe("S", 1);
    ecrit(ihm, "{ Target= V 6 7 }\n");
    resous("Pilote");
    EXPECT_EQ(valeur("V", 0), 6);
    EXPECT_EQ(valeur("V", 1), 7);
    EXPECT_EQ(valeur("S"), 1);
    ecrit(ihm, "{ Autre= 1 }\n");
    resous("Pilote");
    EXPECT_EQ(valeur("V", 0), 6);
  });
}

// Each process sees its own version of the steering file (a file being
// edited, read at different moments; the third process finds none): every
// process steers by the master's.
TEST(ModeleInteracteur, UneSeuleVersionDuFichier)
{
  DossierPartage d;
  for (int r = 0; r < nbProcsEssai(); ++r)
    if (r != 2)
      ecrit(d.chemin / ("rang" + std::to_string(r)) / "pilotage.kwd",
            r == 0 ? "{ Target= V 4 5 }\n{ Target= S 9 }\n" : "{ Target= S " + std::to_string(r) + " }\n");
  if (rangEssai() == 0) fs::create_directories(d.chemin / "rang2");
  MPI_Barrier(communicateur());
  const std::string texte =
      blocMaillage(d) +
      "{ Pilote= { Type= ModeleInteracteur } { Dependance= { Maillage= Maillage } } { IHM= pilotage.kwd }\n"
      "  { Data= { Champ= { Type= P0C_Vecteur_Par } { Nom= V } { Data= 1 2 0 0 } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= S } { Data= 1 1 0 } } } }\n";
  lanceCas(d, texte, [&]() {
    const fs::path avant = fs::current_path();
    fs::current_path(d.chemin / ("rang" + std::to_string(rangEssai())));
    resous("Pilote");
    fs::current_path(avant);
    EXPECT_EQ(valeur("V", 0), 4) << "process " << rangEssai();
    EXPECT_EQ(valeur("V", 1), 5) << "process " << rangEssai();
    EXPECT_EQ(valeur("S"), 9) << "process " << rangEssai();
  });
}

// The pause rule: Prompt not 0, or Prompteur equal to CompteurTemps, each
// truncated toward zero.
TEST(ModeleInteracteur, RegleDePause)
{
  struct Cas {
    double prompt, prompteur, compteur;
    bool pause;
  };
  const Cas table[] = {
      {0, 5, 4.9, false}, {0, 5, 5.0, true}, {0.7, 5, 4, false}, {1, 5, 4, true},
      {-1.5, 5, 4, true}, {0, 5, 5.9, true}, {0, -0.5, 0.5, true}, {0, 1e300, 4, false},
  };
  for (const Cas& c : table)
    EXPECT_EQ(ModeleInteracteur::doitPauser(c.prompt, c.prompteur, c.compteur), c.pause)
        << c.prompt << " " << c.prompteur << " " << c.compteur;
}

// An external program ending with status 3, one that does not exist and one
// that succeeds: the master warns for the first two, the run goes on; the
// other models of the file print their name and store the elapsed time.
TEST(ModeleExecute, ProgrammeExterne)
{
  DossierPartage d;
  const fs::path trois = d.chemin / "trois.sh", zero = d.chemin / "zero.sh";
  ecrit(trois, "#!/bin/sh\nexit 3\n");
  ecrit(zero, "#!/bin/sh\nexit 0\n");
  if (rangEssai() == 0)
    for (const fs::path& p : {trois, zero}) chmod(p.c_str(), 0755);
  MPI_Barrier(communicateur());
  struct Cas {
    std::string programme;
    bool avertit;
  };
  const Cas table[] = {{trois.string(), true}, {(d.chemin / "absent").string(), true}, {zero.string(), false}};
  for (const Cas& cas : table) {
    const std::string texte =
        blocMaillage(d) + champsConstants({{"Duree", -1}}) +
        "{ Externe= { Type= ModeleExecute } { Data= { NomFichier= " + cas.programme + " } } }\n"
        "{ Marque= { Type= ModeleAfficheNom } }\n"
        "{ Chrono= { Type= ModeleTempsCPU } { Dependance= { Maillage= Maillage } }\n"
        "  { DependanceModifiable= { Champ= Duree } } { NbChampSolution= 1 } { ChampSolution= Duree } }\n";
    lanceCas(d, texte, [&]() {
      testing::internal::CaptureStdout();
      resous("Externe");
      resous("Marque");
      resous("Chrono");
      const std::string sortie = testing::internal::GetCapturedStdout();
      const std::string avertissement =
          "Attention : L'excution sous windows du fichier " + cas.programme + " ne s'est pas faite correctement\n";
      EXPECT_EQ(sortie.find(avertissement) != std::string::npos, cas.avertit && rangEssai() == 0)
          << cas.programme << "\n" << sortie;
      EXPECT_NE(sortie.find("Marque\n"), std::string::npos) << sortie;
      EXPECT_GE(valeur("Duree"), 0.0);
      EXPECT_LT(valeur("Duree"), 600.0);
    });
  }
}
