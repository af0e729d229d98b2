// The sensor, probe, analytic-field and banner models at every process
// count, built from data files the way a run builds them. The owners of the
// points are checked against a brute-force search of the whole mesh; the
// recorded values against the closed forms of linear fields, which the
// interpolation reproduces whatever process reports a point.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "entreesortie/ModeleCapteur.h"
#include "entreesortie/ModeleEnTete.h"
#include "modeles/ModeleAnalytique.h"
#include "modeles/ModeleMaillage.h"
#include "parallele/MaillageT.h"
#include "parallele/ContexteParallele.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace essai;

namespace {

Champ_Par* champ(const char* nom)
{
  Champ_Par** c = trouveChamp(nom);
  return c ? *c : nullptr;
}

void fixe(const char* nom, double v) { *champ(nom)->getAdresseValeur(0, 0) = v; }

template <class M>
M* modele(const char* nom)
{
  return dynamic_cast<M*>(trouveModele(nom));
}

std::string lis(const std::filesystem::path& chemin)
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

// The tab-terminated values of a data line, "nan" as NaN.
std::vector<double> valeurs(const std::string& ligne)
{
  std::vector<double> v;
  std::size_t debut = 0;
  for (std::size_t tab = ligne.find('\t'); tab != std::string::npos; tab = ligne.find('\t', debut)) {
    v.push_back(std::strtod(ligne.substr(debut, tab - debut).c_str(), nullptr));
    debut = tab + 1;
  }
  return v;
}

// Runs the model with the counter and time given, on every process.
void enregistre(const char* nomModele, int compteur, double temps)
{
  fixe("Compteur", compteur);
  fixe("Temps", temps);
  trouveModele(nomModele)->ResoudreSiActif();
}

// The fields of the sensor cases: time, counter, frequency, restart flag, a
// constant, and X, the node coordinates, filled by the analytic model. A
// sensor model reads the counter and the frequency only among its own and
// recorded fields: without them it records at every run.
std::string blocChamps()
{
  return "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
         "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= Temps } { Data= 1 1 0 } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Compteur } { Data= 1 1 0 } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= FrequenceStockageCapteur } { Data= 1 1 1 } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Reprise } { Data= 1 1 0 } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Sept } { Data= 1 1 7 } }\n"
         "          { Champ= { Type= P1_Vecteur_Par } { Nom= Deplace } { Data= ValeurItem 2 0 0 } } } }\n"
         "{ Position= { Type= ModeleAnalytique } { Dependance= { Maillage= Maillage } }\n"
         "  { Data= { Champ= { Type= P1_Vecteur_Par } { Nom= X } { Data= ValeurItem 2 0 0 } }\n"
         "          { Fonction= { Type= Coordonnees } } } }\n";
}

std::string blocCapteur(const std::string& nom, const std::string& champs, const std::vector<std::pair<double, double>>& points,
                        const std::string& autres = "")
{
  std::string texte = "{ " + nom + "= { Type= ModeleCapteur } { Dependance= { Maillage= Maillage } { Champ= " + champs +
                      " } }\n  { Data= { NbCapteurs= " + std::to_string(points.size()) +
                      " } { Dimension= 2 } { NomFichier= " + nom + " } " + autres + "\n    { Coordonnees=";
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::ostringstream p;
    p.precision(17);
    p << " { Point" << i + 1 << "= " << points[i].first << " " << points[i].second << " }";
    texte += p.str();
  }
  return texte + " } } }\n";
}

// Element e of the rectangle holds the point: every barycentric coordinate
// at least -0.01, the test of the mesh search.
bool contient(const MaillageGenere& g, int e, double x, double y)
{
  double p[3][2];
  for (int v = 0; v < 3; ++v) {
    const int n = g.lignes[e * 3 + v];
    p[v][0] = g.coordonnees[(n - 1) * 2];
    p[v][1] = g.coordonnees[(n - 1) * 2 + 1];
  }
  const double det = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]);
  const double l1 = ((x - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (y - p[0][1])) / det;
  const double l2 = ((p[1][0] - p[0][0]) * (y - p[0][1]) - (x - p[0][0]) * (p[1][1] - p[0][1])) / det;
  return l1 >= -0.01 && l2 >= -0.01 && 1.0 - l1 - l2 >= -0.01;
}

// The owner by brute force: on each process the first of its elements (in
// its local order, the global order) that holds the point; the smallest local
// number wins, then the lowest rank.
int proprietaireAttendu(const std::vector<int>& procs, double x, double y)
{
  const MaillageGenere& g = rectangle();
  std::pair<int, int> meilleur(INT_MAX, -1);
  for (int r = 0; r < nbProcsEssai(); ++r) {
    int local = 0;
    for (int e = 0; e < static_cast<int>(procs.size()); ++e) {
      if (procs[e] != r) continue;
      if (contient(g, e, x, y)) {
        meilleur = std::min(meilleur, std::make_pair(local, r));
        break;
      }
      ++local;
    }
  }
  return meilleur.second;
}

// Triangles 24 and 25 share the diagonal of square (2, 2); triangle 14 is
// alone on the last process with 24, so that process holds 24 as its first
// element while the first process holds 25 far down its list; the others
// are in slices over the processes before the last.
std::vector<int> repartition()
{
  const int p = nbProcsEssai(), n = rectangle().nbLignes();
  std::vector<int> procs(n, 0);
  for (int e = 0, r = 0; e < n; ++e)
    procs[e] = p == 1 ? 0 : (e == 14 || e == 24) ? p - 1 : static_cast<int>(static_cast<long long>(r++) * (p - 1) / (n - 2));
  return procs;
}

long long messagesEnvoyesPartout()
{
  long long n = statistiquesEchanges().messagesEnvoyes;
  MPI_Allreduce(MPI_IN_PLACE, &n, 1, MPI_LONG_LONG, MPI_SUM, communicateur());
  return n;
}

}  // namespace

// Owners against the brute-force search, one line per sensor and recording
// on the master with the interpolated coordinates (to round-off) and the
// master's constant, "nan" where no process holds the point, one warning
// per location for it, and one message per value that another process than
// the master reports.
TEST(ModeleCapteur, ProprietairesEtValeurs)
{
  DossierPartage dossier;
  const std::vector<std::pair<double, double>> points = {
      {2.5, 2.5},                    // on the edge of triangles 24 and 25
      {8.0 / 3.0, 4.0 / 3.0},        // inside triangle 14 only
      {7.0, 1.0},                    // outside the mesh
      {1.0, 1.0},                    // a vertex of six triangles
      {0.2, 3.9},                    // inside one triangle
      {5.0, 0.0}};                   // a corner
  const std::vector<int> procs = repartition();
  const std::string texte = blocMaillage(dossier, procs) + blocChamps() +
                            blocCapteur("Mesure", "Temps , X , Sept", points);
  lanceCas(dossier, texte, [&] {
    trouveModele("Position")->ResoudreSiActif();
    auto* mesure = modele<ModeleCapteur>("Mesure");
    ASSERT_NE(mesure, nullptr);
    for (std::size_t i = 0; i < points.size(); ++i)
      EXPECT_EQ(mesure->donnePoints().proprietaire(static_cast<int>(i)),
                proprietaireAttendu(procs, points[i].first, points[i].second))
          << "point " << i + 1 << " at " << nbProcsEssai() << " processes, rank " << rangEssai();

    ::testing::internal::CaptureStdout();
    mesure->localiseCapteurs();
    const std::string avertissements = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(avertissements,
              rangEssai() == 0 ? "Attention : le capteur 3 n'est dans aucun element du maillage\n" : "")
        << "rank " << rangEssai();

    int distants = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
      if (mesure->donnePoints().proprietaire(static_cast<int>(i)) > 0) ++distants;
    const long long avant = messagesEnvoyesPartout();
    const std::filesystem::path base = std::filesystem::current_path();
    std::filesystem::current_path(dossier.chemin);
    enregistre("Mesure", 1, 0.5);
    enregistre("Mesure", 2, 1.0);
    std::filesystem::current_path(base);
    // One message per recording for X at each point held away from the master.
    EXPECT_EQ(messagesEnvoyesPartout() - avant, 2 * distants);
    if (rangEssai() != 0) return;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const auto contenu = lignes(lis(dossier.chemin / ("Mesure" + std::to_string(i + 1) + ".txt")));
      ASSERT_EQ(contenu.size(), 3u) << "sensor " << i + 1;
      EXPECT_EQ(contenu[0], "Temps\tX(1)\tX(2)\tSept\t");
      for (int k = 1; k <= 2; ++k) {
        const std::vector<double> v = valeurs(contenu[static_cast<std::size_t>(k)]);
        ASSERT_EQ(v.size(), 4u) << "sensor " << i + 1;
        EXPECT_EQ(v[0], 0.5 * k);
        EXPECT_EQ(v[3], 7.0);
        if (i == 2) {
          EXPECT_TRUE(std::isnan(v[1]) && std::isnan(v[2])) << contenu[static_cast<std::size_t>(k)];
          continue;
        }
        EXPECT_NEAR(v[1], points[i].first, 1e-12) << "sensor " << i + 1;
        EXPECT_NEAR(v[2], points[i].second, 1e-12) << "sensor " << i + 1;
      }
    }
  });
}

// Recording every n-th increment: n from the frequency field, every
// increment when it holds 0 or less.
TEST(ModeleCapteur, FrequenceDEnregistrement)
{
  DossierPartage dossier;
  const std::string texte = blocMaillage(dossier) + blocChamps() + blocCapteur("Freq", "Temps , X , Compteur , FrequenceStockageCapteur", {{1.5, 1.5}});
  struct Cas {
    double frequence;
    std::vector<double> temps;  // recorded times (1 + counter)
  };
  const Cas table[] = {{3, {1, 4, 7}}, {1, {1, 2, 3, 4, 5, 6, 7, 8}}, {0, {1, 2, 3, 4, 5, 6, 7, 8}},
                       {-2, {1, 2, 3, 4, 5, 6, 7, 8}}, {5, {1, 6}}};
  lanceCas(dossier, texte, [&] {
    trouveModele("Position")->ResoudreSiActif();
    const std::filesystem::path fichier = dossier.chemin / "Freq1.txt";
    const std::filesystem::path base = std::filesystem::current_path();
    std::filesystem::current_path(dossier.chemin);
    for (const Cas& c : table) {
      if (rangEssai() == 0) std::filesystem::remove(fichier);
      fixe("FrequenceStockageCapteur", c.frequence);
      for (int n = 0; n < 8; ++n) enregistre("Freq", n, 1.0 + n);
      if (rangEssai() == 0) {
        const auto contenu = lignes(lis(fichier));
        std::vector<double> temps;
        for (std::size_t k = 1; k < contenu.size(); ++k) temps.push_back(valeurs(contenu[k]).at(0));
        EXPECT_EQ(temps, c.temps) << "frequency " << c.frequence;
      }
    }
    std::filesystem::current_path(base);
  });
}

// The headers: titles per component for fields of two or more, the VTF plot
// header with its line ends, and the single file of a model that records
// one-value fields only, whatever the extension key says.
TEST(ModeleCapteur, EntetesEtFichierGlobal)
{
  DossierPartage dossier;
  const std::string texte = blocMaillage(dossier) + blocChamps() +
                            blocCapteur("Texte", "Temps , X , Sept", {{1, 1}}, "{ FormatFichier= dat }") +
                            blocCapteur("Plot", "Temps , X , Sept", {{1, 1}}, "{ TypeVtf= 1 }") +
                            blocCapteur("Global", "Temps , Sept", {{1, 1}, {2, 2}}, "{ FormatFichier= dat }") +
                            blocCapteur("GlobalVtf", "Temps , Compteur", {}, "{ TypeVtf= 1 }");
  lanceCas(dossier, texte, [&] {
    trouveModele("Position")->ResoudreSiActif();
    const std::filesystem::path base = std::filesystem::current_path();
    std::filesystem::current_path(dossier.chemin);
    for (const char* nom : {"Texte", "Plot", "Global", "GlobalVtf"}) enregistre(nom, 4, 0.0);
    std::filesystem::current_path(base);
    EXPECT_TRUE(modele<ModeleCapteur>("Global")->estGlobal());
    EXPECT_FALSE(modele<ModeleCapteur>("Texte")->estGlobal());
    if (rangEssai() != 0) return;
    // Data lines end with a line feed alone, in both formats.
    const auto enTete = [&](const std::string& fichier, const std::string& attendu) {
      const std::string texte = lis(dossier.chemin / fichier);
      EXPECT_EQ(texte.substr(0, attendu.size()), attendu) << fichier;
      const std::string donnees = texte.substr(std::min(attendu.size(), texte.size()));
      ASSERT_EQ(lignes(donnees).size(), 1u) << fichier;
      EXPECT_EQ(donnees.back(), '\n');
      EXPECT_EQ(donnees.find('\r'), std::string::npos);
      const std::vector<double> v = valeurs(lignes(donnees)[0]);
      ASSERT_EQ(v.size(), 4u) << fichier;
      EXPECT_EQ(v[0], 0.0);
      EXPECT_NEAR(v[1], 1.0, 1e-12);
      EXPECT_NEAR(v[2], 1.0, 1e-12);
      EXPECT_EQ(v[3], 7.0);
    };
    enTete("Texte1.dat", "Temps\tX(1)\tX(2)\tSept\t\n");
    enTete("Plot1.vtf", "*VTF-1.00\r\n*2DPLOTDATA 1\r\n%NAME \"Pilgo\"\r\n%SEPARATOR TAB\r\n%VARIABLE_NAMES\r\n"
                        "\"Temps\"\t\"X(1)\"\t\"X(2)\"\t\"Sept\"\t\r\n%DATA\r\n");
    EXPECT_EQ(lis(dossier.chemin / "Global.txt"), "Temps\tSept\t\n0\t7\t\n");
    EXPECT_FALSE(std::filesystem::exists(dossier.chemin / "Global1.dat"));
    EXPECT_FALSE(std::filesystem::exists(dossier.chemin / "Global2.dat"));
    EXPECT_EQ(lis(dossier.chemin / "GlobalVtf.vtf"),
              "*VTF-1.00\r\n*2DPLOTDATA 1\r\n%NAME \"Pilgo\"\r\n%SEPARATOR TAB\r\n%VARIABLE_NAMES\r\n"
              "\"Temps\"\t\"Compteur\"\t\r\n%DATA\r\n0\t4\t\n");
  });
}

// A restart at t = 2.5 on a file holding lines at 1, 2, 3 and 4 keeps the
// header and the lines at 1 and 2, then the new line; later recordings of
// the run only append. Without the time among the recorded fields the file
// is appended to as it is, after one line on the master. A recording at
// time 0 starts the file again.
TEST(ModeleCapteur, CoupeALaReprise)
{
  DossierPartage dossier;
  const std::string texte = blocMaillage(dossier) + blocChamps() +
                            blocCapteur("Coupe", "Sept , Temps , X", {{1, 1}}) +
                            blocCapteur("SansTemps", "Sept , X", {{1, 1}});
  const std::string ancien = "Sept\tTemps\tX(1)\tX(2)\t\n7\t1\t1\t1\t\n7\t2\t1\t1\t\n7\t3\t1\t1\t\n7\t4\t1\t1\t\n";
  lanceCas(dossier, texte, [&] {
    trouveModele("Position")->ResoudreSiActif();
    if (rangEssai() == 0) {
      std::ofstream(dossier.chemin / "Coupe1.txt") << ancien;
      std::ofstream(dossier.chemin / "SansTemps1.txt") << ancien;
    }
    MPI_Barrier(communicateur());
    fixe("Reprise", 1);
    const std::filesystem::path base = std::filesystem::current_path();
    std::filesystem::current_path(dossier.chemin);
    enregistre("Coupe", 5, 2.5);
    enregistre("Coupe", 6, 3.0);
    ::testing::internal::CaptureStdout();
    enregistre("SansTemps", 5, 2.5);
    const std::string sortie = ::testing::internal::GetCapturedStdout();
    std::filesystem::current_path(base);
    const std::string att = "ATT : Pour g\xc3\xa9rer le reprise des capteurs il faut stocker le TEMPS\n";
    EXPECT_EQ(sortie.find(att) != std::string::npos, rangEssai() == 0) << "rank " << rangEssai();
    if (rangEssai() == 0) {
      // The new lines' values are the interpolated X at (1, 1), to round-off.
      const auto coupe = lignes(lis(dossier.chemin / "Coupe1.txt"));
      ASSERT_EQ(coupe.size(), 5u);
      EXPECT_EQ(coupe[0] + "\n" + coupe[1] + "\n" + coupe[2] + "\n", ancien.substr(0, ancien.find("7\t3")));
      EXPECT_EQ(valeurs(coupe[3]).at(1), 2.5);
      EXPECT_EQ(valeurs(coupe[4]).at(1), 3.0);
      EXPECT_NEAR(valeurs(coupe[4]).at(3), 1.0, 1e-12);
      const std::string sansTemps = lis(dossier.chemin / "SansTemps1.txt");
      EXPECT_EQ(sansTemps.substr(0, ancien.size()), ancien);
      EXPECT_EQ(lignes(sansTemps).size(), lignes(ancien).size() + 1);
      for (const auto& entree : std::filesystem::directory_iterator(dossier.chemin))
        EXPECT_EQ(entree.path().filename().string().find(".tmp"), std::string::npos) << entree.path();
    }
    std::filesystem::current_path(dossier.chemin);
    enregistre("Coupe", 0, 0.0);
    std::filesystem::current_path(base);
    if (rangEssai() == 0) {
      const auto nouveau = lignes(lis(dossier.chemin / "Coupe1.txt"));
      ASSERT_EQ(nouveau.size(), 2u);
      EXPECT_EQ(nouveau[0], "Sept\tTemps\tX(1)\tX(2)\t");
      EXPECT_EQ(valeurs(nouveau[1]).at(1), 0.0);
    }
  });
}

// A Lagrangian sensor follows the third recorded field (the position one
// unit up), across the processes' bands of elements, until it leaves the
// mesh: every process agrees on its point after every move, and the file
// records where it was.
TEST(ModeleCapteur, CapteurLagrangien)
{
  DossierPartage dossier;
  const std::string texte = blocMaillage(dossier) + blocChamps() +
                            blocCapteur("Suivi", "Temps , X , Deplace , Compteur", {{2.1, 0.3}},
                                        "{ CapteurLagrangien= 1 } { HAdaptation= 1 }");
  lanceCas(dossier, texte, [&] {
    trouveModele("Position")->ResoudreSiActif();
    Champ_Par* deplace = champ("Deplace");
    const KvPartitionnement::MaillageT* m = deplace->getPartitionnement()->donneMaillage();
    for (int k = deplace->getIndiceDebut(); k < deplace->getIndiceFin(); ++k) {
      *deplace->getAdresseValeur(k, 0) = m->donneCoordonneesNoeud(k)[0];
      *deplace->getAdresseValeur(k, 1) = m->donneCoordonneesNoeud(k)[1] + 1.0;
    }
    deplace->miseAJourRecouvrement();
    auto* suivi = modele<ModeleCapteur>("Suivi");
    const std::filesystem::path base = std::filesystem::current_path();
    std::filesystem::current_path(dossier.chemin);
    for (int n = 1; n <= 5; ++n) {
      ::testing::internal::CaptureStdout();
      enregistre("Suivi", n, n);
      ::testing::internal::GetCapturedStdout();
      // Every process holds the same point: the owner's.
      const double* p = suivi->donnePoints().donnePoint(0);
      double extremes[4] = {p[0], p[1], -p[0], -p[1]};
      MPI_Allreduce(MPI_IN_PLACE, extremes, 4, MPI_DOUBLE, MPI_MAX, communicateur());
      EXPECT_EQ(extremes[0], -extremes[2]) << "after run " << n;
      EXPECT_EQ(extremes[1], -extremes[3]) << "after run " << n;
      EXPECT_NEAR(p[0], 2.1, 1e-12) << "after run " << n;
      EXPECT_NEAR(p[1], 0.3 + std::min(n, 4), 1e-12) << "after run " << n;
    }
    std::filesystem::current_path(base);
    if (rangEssai() != 0) return;
    const auto contenu = lignes(lis(dossier.chemin / "Suivi1.txt"));
    ASSERT_EQ(contenu.size(), 6u);
    for (int n = 1; n <= 4; ++n) {
      const std::vector<double> v = valeurs(contenu[static_cast<std::size_t>(n)]);
      EXPECT_NEAR(v.at(2), 0.3 + n - 1, 1e-12) << contenu[static_cast<std::size_t>(n)];
    }
    EXPECT_TRUE(std::isnan(valeurs(contenu[5]).at(1))) << contenu[5];
  });
}

// The probe: a vector field at a point only the last process holds goes to
// entity 0 of the target on the master, in one message, and from there to
// every process's copy of the one-value target. A point outside the mesh is
// reported once and leaves the target as it was.
TEST(ModeleGetChamp, SondeDiffuseeDuMaitre)
{
  DossierPartage dossier;
  const std::string texte =
      blocMaillage(dossier, repartition()) + blocChamps() +
      "{ Sonde= { Type= ModeleGetChamp } { Dependance= { Maillage= Maillage } { Champ= X } }\n"
      "  { Data= { Champ= { Type= P0C_Vecteur_Par } { Nom= XP } { Data= 1 2 -1 -1 } } { Dimension= 2 }\n"
      "          { Point= 2.6666666666666667 1.3333333333333333 } { GetChamp= XP } } }\n"
      "{ Dehors= { Type= ModeleGetChamp } { Dependance= { Maillage= Maillage } { Champ= X } }\n"
      "  { Data= { Champ= { Type= P0C_Vecteur_Par } { Nom= XD } { Data= 1 2 -1 -1 } } { Dimension= 2 }\n"
      "          { Point= 9 9 } { GetChamp= XD } } }\n";
  lanceCas(dossier, texte, [&] {
    trouveModele("Position")->ResoudreSiActif();
    const int dernier = nbProcsEssai() - 1;
    EXPECT_EQ(modele<ModeleGetChamp>("Sonde")->donnePoints().proprietaire(0), dernier);
    const StatistiquesEchanges avant = statistiquesEchanges();
    trouveModele("Sonde")->ResoudreSiActif();
    const StatistiquesEchanges& apres = statistiquesEchanges();
    const bool distant = dernier != 0;
    EXPECT_EQ(apres.messagesEnvoyes - avant.messagesEnvoyes, distant && rangEssai() == dernier ? 1 : 0);
    EXPECT_EQ(apres.messagesRecus - avant.messagesRecus, distant && rangEssai() == 0 ? 1 : 0);
    const Champ_Par* xp = champ("XP");
    EXPECT_NEAR(xp->getValeur(0, 0), 8.0 / 3.0, 1e-12) << "process " << rangEssai();
    EXPECT_NEAR(xp->getValeur(0, 1), 4.0 / 3.0, 1e-12) << "process " << rangEssai();
    // The same bits everywhere: a value that decides (a test, a time step)
    // decides alike on every process.
    double maitre[2] = {xp->getValeur(0, 0), xp->getValeur(0, 1)};
    MPI_Bcast(maitre, 2, MPI_DOUBLE, 0, communicateur());
    EXPECT_EQ(xp->getValeur(0, 0), maitre[0]) << "process " << rangEssai();
    EXPECT_EQ(xp->getValeur(0, 1), maitre[1]) << "process " << rangEssai();

    ::testing::internal::CaptureStdout();
    modele<ModeleGetChamp>("Dehors")->localisePoint();
    trouveModele("Dehors")->ResoudreSiActif();
    const std::string sortie = ::testing::internal::GetCapturedStdout();
    const std::string attention =
        "Attention : le point du modele Dehors n'est dans aucun element du maillage : le champ XD garde sa valeur\n";
    EXPECT_EQ(sortie.find(attention) != std::string::npos, rangEssai() == 0);
    EXPECT_EQ(champ("XD")->getValeur(0, 0), -1.0);
    EXPECT_EQ(champ("XD")->getValeur(0, 1), -1.0);
  });
}

// A repartitioning between two runs moves the elements: probes and sensors
// locate their points again, and each probe reads the coordinates field at
// its point on the new mesh, whichever process now holds it.
TEST(ModeleGetChamp, SondeApresRepartitionnement)
{
  DossierPartage dossier;
  const std::vector<std::pair<double, double>> points = {{2.625, 1.375}, {0.25, 0.5}, {3.75, 2.5}};
  std::string texte = blocMaillage(dossier, repartition()) + blocChamps() +
                      blocCapteur("Capteurs", "Temps , X", points);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::string n = std::to_string(i);
    texte += "{ Sonde" + n + "= { Type= ModeleGetChamp } { Dependance= { Maillage= Maillage } { Champ= X } }\n"
             "  { Data= { Champ= { Type= P0C_Vecteur_Par } { Nom= XP" + n + " } { Data= 1 2 -1 -1 } } { Dimension= 2 }\n"
             "          { Point= " + std::to_string(points[i].first) + " " + std::to_string(points[i].second) +
             " } { GetChamp= XP" + n + " } } }\n";
  }
  lanceCas(dossier, texte, [&] {
    trouveModele("Position")->ResoudreSiActif();
    auto* maillage = modele<ModeleMaillage>("Maillage");
    ASSERT_NE(maillage, nullptr);
    const int elementsAvant = maillage->donnePartitionnementPropre()->donneMaillage()->nbElementsLocaux();
    std::istringstream reponses(rangEssai() == 0 ? "1 0.001\n0 5 30\n0 0\n" : "");
    ::testing::internal::CaptureStdout();
    for (std::size_t i = 0; i < points.size(); ++i) trouveModele(("Sonde" + std::to_string(i)).c_str())->ResoudreSiActif();
    maillage->repartitionne(reponses);
    for (std::size_t i = 0; i < points.size(); ++i) trouveModele(("Sonde" + std::to_string(i)).c_str())->ResoudreSiActif();
    enregistre("Capteurs", 0, 1.0);
    ::testing::internal::GetCapturedStdout();
    const KvPartitionnement::MaillageT& m = *maillage->donnePartitionnementPropre()->donneMaillage();
    if (nbProcsEssai() > 1) {
      EXPECT_GT(somme(m.nbElementsLocaux() != elementsAvant), 0) << "the repartitioning moved nothing";
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
      const Champ_Par* xp = champ(("XP" + std::to_string(i)).c_str());
      EXPECT_NEAR(xp->getValeur(0, 0), points[i].first, 1e-12) << "point " << i << ", process " << rangEssai();
      EXPECT_NEAR(xp->getValeur(0, 1), points[i].second, 1e-12) << "point " << i << ", process " << rangEssai();
    }
    // Every sensor's owner holds its point on the new mesh.
    const PointsDeMesure& capteurs = modele<ModeleCapteur>("Capteurs")->donnePoints();
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (capteurs.proprietaire(static_cast<int>(i)) != rangEssai()) continue;
      double x[2] = {points[i].first, points[i].second}, lambda[3] = {0, 0, 0};
      EXPECT_GE(m.chercheElement(x, lambda), 0) << "sensor " << i << ", process " << rangEssai();
    }
  });
}

namespace {

// The analytic model of the given function block filling a P1 vector field
// F, checked at every node held (ghosts included) against `attendu`.
// With `erreur`, every process writes that line on its error stream.
void verifieAnalytique(const DossierPartage& dossier, const MaillageGenere& g, const std::string& fonction,
                       const std::function<std::vector<double>(const double*)>& attendu,
                       const std::string& erreur = "")
{
  const std::string zeros = g.dimension == 2 ? "2 0 0" : "3 0 0 0";
  const std::string texte = blocMaillage(dossier, g) +
                            "{ Analytique= { Type= ModeleAnalytique } { Dependance= { Maillage= Maillage } }\n"
                            "  { Data= { Champ= { Type= P1_Vecteur_Par } { Nom= F } { Data= ValeurItem " + zeros +
                            " } }\n          { Fonction= " + fonction + " } } }\n";
  lanceCas(dossier, texte, [&] {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    trouveModele("Analytique")->ResoudreSiActif();
    const std::string erreurs = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    if (!erreur.empty()) {
      EXPECT_NE(erreurs.find(erreur), std::string::npos) << erreurs << ", rank " << rangEssai();
    }
    Champ_Par* f = champ("F");
    const KvPartitionnement::MaillageT* m = f->getPartitionnement()->donneMaillage();
    // The run updated the ghosts' copies: a fresh update changes none.
    const int nc = f->getNbComposantes();
    const std::vector<double> fantomes(f->getValeurs() + f->getIndiceFin() * nc, f->getValeurs() + f->getNbTotal() * nc);
    f->miseAJourRecouvrement();
    EXPECT_EQ(fantomes, std::vector<double>(f->getValeurs() + f->getIndiceFin() * nc, f->getValeurs() + f->getNbTotal() * nc))
        << fonction << ", rank " << rangEssai();
    for (int k = f->getIndiceDebut(); k < f->getIndiceFin(); ++k) {
      const double* x = m->donneCoordonneesNoeud(k);
      const std::vector<double> v = attendu(x);
      for (int j = 0; j < g.dimension; ++j)
        EXPECT_NEAR(f->getValeur(k, j), v[static_cast<std::size_t>(j)], 1e-12)
            << fonction << " at node " << k << " (" << x[0] << ", " << x[1] << "), component " << j << ", rank "
            << rangEssai();
    }
  });
}

}  // namespace

TEST(ModeleAnalytique, FormesFermees)
{
  DossierPartage dossier;
  // Poiseuille over y in [0, 2) of c (b - a) / 2 = 1 at its middle, into
  // the x component: closed at 0, open at 2, nothing beyond.
  verifieAnalytique(dossier, rectangle(), "{ Type= Poiseuille } { Data= 0 2 1 1 2 }", [](const double* x) {
    const double e = x[1] - 1.0;
    return std::vector<double>{x[1] >= 0.0 && x[1] < 2.0 ? 1.0 - e * e : 0.0, 0.0};
  });
  verifieAnalytique(dossier, rectangle(), "{ Type= Poiseuille } { Data= 1 3 2 2 1 }", [](const double* x) {
    const double e = x[0] - 2.0;
    return std::vector<double>{0.0, x[0] >= 1.0 && x[0] < 3.0 ? 2.0 * (1.0 - e * e) : 0.0};
  });
  verifieAnalytique(dossier, rectangle(), "{ Type= Couette } { Data= 2 1 }",
                    [](const double* x) { return std::vector<double>{2.0 * x[1] + 1.0, 0.0}; });
  // A rigid rotation about the origin, which is a node of the mesh.
  verifieAnalytique(dossier, rectangle(), "{ Type= Rotation2D } { Data= 1.5 }",
                    [](const double* x) { return std::vector<double>{-1.5 * x[1], 1.5 * x[0]}; });
  verifieAnalytique(dossier, rectangle(), "{ Type= Coordonnees }",
                    [](const double* x) { return std::vector<double>{x[0], x[1]}; });
  // No known kind: nothing filled.
  verifieAnalytique(dossier, rectangle(), "{ Type= Inconnu } { Data= 1 }",
                    [](const double*) { return std::vector<double>{0.0, 0.0}; });
}

// A rotation about a tilted axis through p along n: ω n/|n| × (x − p).
TEST(ModeleAnalytique, VitesseRotationAxeIncline)
{
  DossierPartage dossier;
  const MaillageGenere boite = generateur::boiteTetraedres(2, 2, 2, false);
  const double p[3] = {1.0, 0.5, 0.2}, n[3] = {1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0}, w = 1.5;
  verifieAnalytique(dossier, boite,
                    "{ Type= VitesseRotation } { Data= { vitesse_rotation= 1.5 }\n"
                    "  { plan_rotation= { dimension= 3 } { point= 1 0.5 0.2 } { normale= 1 2 2 } } }",
                    [&](const double* x) {
                      const double r[3] = {x[0] - p[0], x[1] - p[1], x[2] - p[2]};
                      return std::vector<double>{w * (n[1] * r[2] - n[2] * r[1]), w * (n[2] * r[0] - n[0] * r[2]),
                                                 w * (n[0] * r[1] - n[1] * r[0])};
                    });
  // The same with the axis along z through the origin: (1, 0, 0) turns to (0, 1.5, 0).
  verifieAnalytique(dossier, boite,
                    "{ Type= VitesseRotation } { Data= { vitesse_rotation= 1.5 }\n"
                    "  { plan_rotation= { dimension= 3 } { point= 0 0 0 } { normale= 0 0 1 } } }",
                    [&](const double* x) { return std::vector<double>{-w * x[1], w * x[0], 0.0}; });
  // Without its plane it fills nothing and says why on the error stream.
  verifieAnalytique(dossier, boite, "{ Type= VitesseRotation } { Data= { vitesse_rotation= 1.5 } }",
                    [](const double*) { return std::vector<double>{0.0, 0.0, 0.0}; },
                    "ModeleAnalytique :: Resoudre , pour le moment on ne sait pas faire une autre dimension que 3");
}

// The banner prints on the master only, and only when verbose; a product
// name it does not know leaves the four star lines. Drawings keep their sizes.
TEST(ModeleEnTete, Banniere)
{
  DossierPartage dossier;
  const std::string texte = blocMaillage(dossier) +
                            "{ Nuv= { Type= ModeleEnTete } }\n"
                            "{ Pilgo= { Type= ModeleEnTete } { Data= { Soft= Pilgo } { Module= Solide } } }\n"
                            "{ Fluide= { Type= ModeleEnTete } { Data= { Module= Fluide } } }\n"
                            "{ Autre= { Type= ModeleEnTete } { Data= { Soft= Autre } { Module= Autre } } }\n";
  struct Cas {
    const char* modele;
    std::vector<std::pair<int, int>> largeurs;  // per drawn line between the stars: smallest, largest width
  };
  const std::pair<int, int> nuv{55, 60}, pilgo{52, 57}, vide{0, 0};
  const Cas table[] = {
      {"Nuv", std::vector<std::pair<int, int>>(9, nuv)},
      {"Pilgo", {pilgo, pilgo, pilgo, pilgo, pilgo, pilgo, pilgo, pilgo, pilgo, vide, {55, 55}, {55, 55}, {55, 55},
                 {55, 55}, {55, 55}, {55, 55}}},
      {"Fluide", {nuv, nuv, nuv, nuv, nuv, nuv, nuv, nuv, nuv, vide, {54, 54}, {50, 50}, {50, 50}, {50, 50},
                  {50, 50}, {54, 54}}},
      {"Autre", {}},
  };
  lanceCas(dossier, texte, [&] {
    const bool verbeux = modeVerbeux;
    for (const Cas& c : table) {
      for (bool v : {false, true}) {
        modeVerbeux = v;
        ::testing::internal::CaptureStdout();
        trouveModele(c.modele)->Resoudre();
        const auto sortie = lignes(::testing::internal::GetCapturedStdout());
        if (!v || rangEssai() != 0) {
          EXPECT_TRUE(sortie.empty()) << c.modele << " verbose " << v << " rank " << rangEssai();
          continue;
        }
        ASSERT_EQ(sortie.size(), c.largeurs.size() + 4) << c.modele;
        const std::string etoiles(66, '*');
        for (std::size_t k : {std::size_t(0), std::size_t(1), sortie.size() - 2, sortie.size() - 1})
          EXPECT_EQ(sortie[k], etoiles) << c.modele;
        for (std::size_t k = 0; k < c.largeurs.size(); ++k) {
          const std::string& l = sortie[k + 2];
          EXPECT_GE(static_cast<int>(l.size()), c.largeurs[k].first) << c.modele << " line " << k << ": " << l;
          EXPECT_LE(static_cast<int>(l.size()), c.largeurs[k].second) << c.modele << " line " << k << ": " << l;
          const bool dessin = k < 9;
          EXPECT_EQ(l.find_first_not_of(dessin ? "# " : "#- "), std::string::npos) << c.modele << ": " << l;
        }
      }
    }
    modeVerbeux = verbeux;
  });
}
