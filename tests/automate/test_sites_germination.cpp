// Reading of the nucleation-site lists into the grid's tables: record
// lengths per code in 2-D and 3-D, fixed sites inside and outside the grid
// box, normalisation of plane zones, predetermined grains per structure, the
// log lines, and the refusal of unknown codes, cut-short lists and unknown
// germ types.
#include "automate/DCGrain.h"
#include "automate/GestionCellulesProfile.h"
#include "parallele/MaillageT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A grid over [0, 1]^d with h = 0.125 on one simplex of the unit corner.
struct GrilleSites {
  explicit GrilleSites(int d, double h = 0.125) : h(h)
  {
    std::vector<double> noeuds(static_cast<std::size_t>(d + 1) * d, 0.0);
    for (int i = 0; i < d; ++i) noeuds[(i + 1) * d + i] = 1.0;
    std::vector<int> numeros(d + 1);
    for (int k = 0; k <= d; ++k) numeros[k] = k + 1;
    maillage = std::make_unique<KvPartitionnement::MaillageT>(1, 0, d + 1, d, 1, d + 1, noeuds.data(), numeros.data());
    grille = std::make_unique<GestionCellulesProfile>(true, true);
    grille->setMaillage(maillage.get());
    std::vector<double> boite(2 * d, 0.0);
    for (int i = 0; i < d; ++i) boite[d + i] = 1.0;
    testing::internal::CaptureStdout();
    grille->initialise(h, 1.3, boite.data());
    testing::internal::GetCapturedStdout();
  }
  // Reads the lists; returns the log and keeps standard output.
  std::string lit(std::vector<std::vector<double>>& sites, TableGrains& grains)
  {
    std::ostringstream journal;
    testing::internal::CaptureStdout();
    grille->lireSitesGermination(sites, grains, journal, false, false);
    sortie = testing::internal::GetCapturedStdout();
    return journal.str();
  }

  double h;
  std::string sortie;
  std::unique_ptr<KvPartitionnement::MaillageT> maillage;
  std::unique_ptr<GestionCellulesProfile> grille;
};

void libereGrains(TableGrains& t)
{
  for (auto& [n, g] : t) delete g;
  t.clear();
}

// One record per code, with its values after the code; 0 fills the rest.
std::vector<double> enregistrementSite(int code, int longueur, std::vector<double> debut = {})
{
  std::vector<double> r(longueur, 0.0);
  r[0] = code;
  for (std::size_t i = 0; i < debut.size(); ++i) r[1 + i] = debut[i];
  return r;
}

} // namespace

TEST(SitesGermination, LongueursParCodeEtTables)
{
  struct Cas {
    int d, code, longueur;
    bool zone, fixe;
  };
  const Cas table[] = {
      {2, 0, 10, true, false}, {2, 1, 5, false, true}, {2, 4, 5, false, true}, {2, 3, 4, false, true},
      {2, 5, 10, true, false}, {2, 6, 7, true, false}, {2, 7, 10, true, false}, {3, 0, 14, true, false},
      {3, 1, 8, false, true},  {3, 3, 5, false, true}, {3, 6, 11, true, false},
  };
  for (const Cas& c : table) {
    SCOPED_TRACE(testing::Message() << c.d << "D code " << c.code);
    GrilleSites g(c.d);
    // The record twice, then nothing: the second starts at its length. The
    // fixed sites lie at 0.3 on every axis; zones have germ type 1 and
    // density 1 (position 2d + 1 and 2d + 2; a plane zone's normal is 1s).
    std::vector<double> r = enregistrementSite(c.code, c.longueur);
    if (c.fixe)
      for (int i = 1; i <= c.d; ++i) r[i] = 0.3;
    if (c.zone) {
      r[2 * c.d + 1] = 1;
      if (c.code != 6) r[2 * c.d + 2] = 1;
      if (c.code == 5)
        for (int i = c.d + 1; i <= 2 * c.d; ++i) r[i] = 1;
    }
    std::vector<std::vector<double>> sites{r, {}};
    sites[0].insert(sites[0].end(), r.begin(), r.end());
    TableGrains grains;
    g.lit(sites, grains);
    ASSERT_EQ(g.grille->zonesSites.size(), 2u);
    const std::vector<int> positions{0, c.longueur};
    EXPECT_EQ(g.grille->zonesSites[0], c.zone ? positions : std::vector<int>{});
    EXPECT_EQ(g.grille->sitesFixes[0], c.fixe ? positions : std::vector<int>{});
    EXPECT_EQ(g.grille->compteursZones[0], (c.zone ? std::vector<double>{0, 0} : std::vector<double>{}));
    EXPECT_TRUE(g.grille->zonesSites[1].empty());
    EXPECT_TRUE(g.grille->compteursZones[1].empty());
    EXPECT_EQ(g.grille->zoneSurfaciqueMaillage, c.code == 7);
    if (c.fixe) {
      std::vector<double> x(c.d, 0.3);
      const std::uint32_t k = g.grille->numeroCellule(x.data());
      EXPECT_EQ(g.grille->cellulesFixes[0], (std::vector<std::uint32_t>{k, k}));
    }
    EXPECT_EQ(grains.size(), c.code == 6 ? 2u : 0u);
    libereGrains(grains);
  }
}

TEST(SitesGermination, SitesFixesHorsBoiteEtJournal)
{
  GrilleSites g(2);
  // A fixed envelope inside, one outside (skipped silently), a spherulite.
  std::vector<std::vector<double>> sites{{1, 0.3, 0.3, 2.5, 30.0, 1, 5.0, 0.3, 2.5, 30.0, 3, 0.3, 0.3, 1.5}};
  TableGrains grains;
  const std::string journal = g.lit(sites, grains);
  const std::uint32_t k = g.grille->numeroCellule(sites[0].data() + 1);
  EXPECT_EQ(g.grille->sitesFixes[0], (std::vector<int>{0, 10}));
  EXPECT_EQ(g.grille->cellulesFixes[0], (std::vector<std::uint32_t>{k, k}));
  const std::string c = std::to_string(k);
  EXPECT_EQ(journal, "\nSites de germination :\n"
                     "\tOctaedre fixe (cellule " + c + ", structure 0)\n\t\tPosition = 0.3 0.3 \n\t\tEuler = 30 \n"
                     "\t\tdT = 2.5\n"
                     "\tSpherolite fixe (cellule " + c + ", structure0)\n\t\tPosition = 0.3 0.3 \n\t\tdT = 1.5\n");
  EXPECT_EQ(g.sortie, "0> site fixe sur " + c + "\n0> site fixe sur " + c + "\n");
}

// The grid's box reaches past its last cell when the cell count is rounded
// down (h = 0.3 over [-0.3, 1.3]: five cells up to 1.2): a fixed site in
// that strip is skipped, not numbered into a cell of the opposite face.
TEST(SitesGermination, SiteFixeAuDelaDeLaDerniereCellule)
{
  GrilleSites g(2, 0.3);
  std::vector<std::vector<double>> sites{{1, 1.25, 0.3, 2.5, 30.0, 1, 1.15, 0.3, 2.5, 30.0}};
  TableGrains grains;
  g.lit(sites, grains);
  const std::uint32_t k = g.grille->numeroCellule(sites[0].data() + 6);
  EXPECT_EQ(g.grille->sitesFixes[0], (std::vector<int>{5}));
  EXPECT_EQ(g.grille->cellulesFixes[0], (std::vector<std::uint32_t>{k}));
}

TEST(SitesGermination, ZonePlaneNormaliseeEtPredeterminees)
{
  GrilleSites g(2, 2.0);
  // Plane zone: point (0, 0), normal (0, 3), type 1, density 6, dTm 4, dTs
  // 0.5, angle 45; a second with density -1; then a predetermined zone in
  // each structure, angle 10 and 20.
  std::vector<double> plan{5, 0, 0, 0, 3, 1, 6, 4, 0.5, 45};
  std::vector<double> planToutes{5, 0, 0, 4, 0, 1, -1, 4, 0.5, 45};
  std::vector<double> pred0{6, 0, 0, 1, 1, 1, 10};
  std::vector<double> pred1{6, 0, 0, 1, 1, 3, 20};
  std::vector<std::vector<double>> sites{plan, pred1};
  sites[0].insert(sites[0].end(), planToutes.begin(), planToutes.end());
  sites[0].insert(sites[0].end(), pred0.begin(), pred0.end());
  TableGrains grains;
  // A grain number the table already holds keeps its grain.
  DCGrain* ancien = new DCGrain(1, 5, 2, false, false);
  grains[1] = ancien;
  const std::string journal = g.lit(sites, grains);
  const std::vector<double>& L = sites[0];
  EXPECT_DOUBLE_EQ(L[3], 0.0);
  EXPECT_DOUBLE_EQ(L[4], 1.0);
  EXPECT_DOUBLE_EQ(L[6], 3.0); // 6 / h
  EXPECT_DOUBLE_EQ(L[13], 1.0);
  EXPECT_DOUBLE_EQ(L[16], -1.0);
  EXPECT_EQ(g.grille->zonesSites[0], (std::vector<int>{0, 10, 20}));
  EXPECT_EQ(g.grille->zonesSites[1], (std::vector<int>{0}));
  // Keyed by structure and position: both records start at 0 of their list
  // in the structure-1 case and keep their own numbers.
  EXPECT_EQ(g.grille->grainsPredetermines.at({0, 20}), 0);
  EXPECT_EQ(g.grille->grainsPredetermines.at({1, 0}), 1);
  ASSERT_EQ(grains.size(), 2u);
  EXPECT_EQ(*grains.at(0)->donneNumeroGrain(0), 0);
  EXPECT_EQ(grains.at(0)->donneStructureId(0), 0);
  EXPECT_FLOAT_EQ(grains.at(0)->donneOrientation(0)[0], 10.0f);
  EXPECT_EQ(grains.at(1), ancien);
  EXPECT_NE(journal.find("\tZone surfacique plane (structure 0)\n\t\tNormale = 0 3 \n\t\tDensite = 6\n\t\tdTm = 4\n"
                         "\t\tdTs = 0.5\n\t\tType = 1\n\t\tEuler = 45 \n"),
            std::string::npos);
  EXPECT_NE(journal.find("\tZone predeterminee (structure 1)\n\t\tType = 3\n\t\tN\xB0 du grain = 1\n"), std::string::npos);

  // A second reading replaces the tables.
  std::vector<std::vector<double>> vide{{}};
  TableGrains autres;
  g.lit(vide, autres);
  EXPECT_EQ(g.grille->zonesSites.size(), 1u);
  EXPECT_TRUE(g.grille->grainsPredetermines.empty());
  libereGrains(grains);
}

TEST(SitesGermination, ListesRefusees)
{
  struct Cas {
    const char* quoi;
    std::vector<double> liste;
    const char* message;
  };
  const Cas table[] = {
      {"code 2", {2, 0, 0, 0, 0}, "Erreur dans le fichier de sites de germination de la structure 0 : type de sites \\(2\\) inconnu\\."},
      {"code 8", {8}, "type de sites \\(8\\) inconnu"},
      {"code -1", {-1, 0, 0}, "type de sites \\(-1\\) inconnu"},
      {"zone coupee", {0, 0, 0, 1, 1, 1, 1, 0, 0}, "Erreur dans le fichier de sites de germinations!!!"},
      {"fixe coupe apres un bon", {3, 0.3, 0.3, 1, 1, 0.3}, "Erreur dans le fichier de sites de germinations!!!"},
      {"germe inconnu", {6, 0, 0, 1, 1, 2, 0}, "Erreur: type de germes \\(2\\) inconnu pour la structure 0 \\(zone predeterminee\\)"},
      // A plane zone of normal 0 would store NaN normals.
      {"normale nulle", {5, 0, 0, 0, 0, 1, 6, 4, 0.5, 45},
       "Erreur : la zone plane de germination de la structure 0 a une normale nulle"},
      // A density sets the count of nuclei drawn in the cells a zone
      // claims: h = 0.125, so 6400 per unit area is 100 per cell.
      {"densite sans borne", {0, 0, 0, 1, 1, 1, 1e42, 0, 0.5, -1},
       "Erreur : une zone de germination de la structure 0 a une densite de 1e\\+42, soit 1\\.5625e\\+40 germes par "
       "cellule \\(au plus 100\\)"},
      {"densite juste trop grande", {0, 0, 0, 1, 1, 1, 6401, 0, 0.5, -1}, "soit 100\\.016 germes par cellule"},
      {"densite infinie", {0, 0, 0, 1, 1, 1, std::numeric_limits<double>::infinity(), 0, 0.5, -1}, "une densite de inf"},
      {"densite indefinie", {0, 0, 0, 1, 1, 1, std::nan(""), 0, 0.5, -1}, "une densite de -?nan"},
      // Plane and mesh-surface zones give theirs per unit length here.
      {"zone plane trop dense", {5, 0.5, 0.5, 1, 0, 1, 801, 1, 0.5, 30}, "une densite de 6408, soit 100\\.125 germes"},
      {"surface trop dense", {7, 0, 0, 1, 1, 1, 801, 1, 0.5, -1}, "une densite de 6408, soit 100\\.125 germes"},
      {"zone apres un site fixe", {3, 0.3, 0.3, 1, 0, 0, 0, 1, 1, 1, 1e9, 0, 0.5, -1}, "une densite de 1e\\+09"},
  };
  for (const Cas& c : table) {
    SCOPED_TRACE(c.quoi);
    EXPECT_EXIT(
        {
          dup2(STDERR_FILENO, STDOUT_FILENO);
          GrilleSites g(2);
          std::vector<std::vector<double>> sites{c.liste};
          TableGrains grains;
          std::ostringstream journal;
          g.grille->lireSitesGermination(sites, grains, journal, false, false);
        },
        testing::ExitedWithCode(1), c.message);
  }
}

// Densities up to 100 nuclei per cell are kept as given (h = 0.125: 6400
// per unit area, 800 per unit length for the plane and mesh-surface zones);
// -1 (one draw per cell), 0 and negative densities draw nothing more.
TEST(SitesGermination, DensitesAuPlafond)
{
  struct Cas {
    const char* quoi;
    std::vector<double> liste;
    double densiteGardee;
  };
  const Cas table[] = {
      {"volume", {0, 0, 0, 1, 1, 1, 6400, 0, 0.5, -1}, 6400},
      {"plane", {5, 0.5, 0.5, 1, 0, 1, 800, 1, 0.5, 30}, 6400},
      {"surface", {7, 0, 0, 1, 1, 1, 800, 1, 0.5, -1}, 6400},
      {"une par cellule", {0, 0, 0, 1, 1, 1, -1, 0, 0.5, -1}, -1},
      {"plane, une par cellule", {5, 0.5, 0.5, 1, 0, 1, -1, 1, 0.5, 30}, -1},
      {"nulle", {0, 0, 0, 1, 1, 1, 0, 0, 0.5, -1}, 0},
      {"negative", {0, 0, 0, 1, 1, 1, -3, 0, 0.5, -1}, -3},
  };
  for (const Cas& c : table) {
    SCOPED_TRACE(c.quoi);
    GrilleSites g(2);
    std::vector<std::vector<double>> sites{c.liste};
    TableGrains grains;
    g.lit(sites, grains);
    ASSERT_EQ(g.grille->zonesSites[0].size(), 1u);
    EXPECT_DOUBLE_EQ(sites[0][6], c.densiteGardee);
  }
}

// A mesh-surface zone prints its density as given, then keeps it per cell
// edge, and marks the grid.
TEST(SitesGermination, ZoneSurfaciqueMaillage)
{
  GrilleSites g(2, 2.0);
  std::vector<std::vector<double>> sites{{7, 0, 0, 1, 1, 1, 6, 4, 0.5, -1}};
  TableGrains grains;
  const std::string journal = g.lit(sites, grains);
  EXPECT_EQ(journal, "\nSites de germination :\n\tZone surfacique (maillage) (structure 0)\n\t\tDensite = 6\n"
                     "\t\tdTm = 4\n\t\tdTs = 0.5\n\t\tType = 1\n\t\tEuler = -1 \n");
  EXPECT_DOUBLE_EQ(sites[0][6], 3.0);
  EXPECT_TRUE(g.grille->zoneSurfaciqueMaillage);
}

// Nuclei waiting in one cell: a new one goes before the first pair of its
// own structure with a greater threshold, else last; the other structures'
// pairs keep their places.
TEST(SitesGermination, OrdreDesGermesEnAttente)
{
  struct Cas {
    const char* nom;
    int structure;
    double seuil;
    std::vector<std::pair<int, double>> attendu;
  };
  const std::vector<std::pair<int, double>> depart = {{0, 2.0}, {1, 1.0}, {0, 5.0}};
  const std::vector<Cas> cas = {
      {"between its structure's 2 and 5", 0, 3.0, {{0, 2.0}, {1, 1.0}, {0, 3.0}, {0, 5.0}}},
      {"no greater threshold of its structure: last", 1, 3.0, {{0, 2.0}, {1, 1.0}, {0, 5.0}, {1, 3.0}}},
      {"below every threshold of its structure: first", 0, 1.5, {{0, 1.5}, {0, 2.0}, {1, 1.0}, {0, 5.0}}},
      {"an equal threshold goes after", 0, 2.0, {{0, 2.0}, {1, 1.0}, {0, 2.0}, {0, 5.0}}},
      {"a structure with no pair: last", 2, 0.5, {{0, 2.0}, {1, 1.0}, {0, 5.0}, {2, 0.5}}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::vector<std::unique_ptr<DCGrain>> germes;
    GermesEnAttente attente;
    for (const auto& [s, seuil] : depart) {
      germes.push_back(std::make_unique<DCGrain>(-1, s, false, false));
      GestionCellules::metEnAttente(attente, 7, 3, seuil, germes.back().get());
    }
    germes.push_back(std::make_unique<DCGrain>(-1, c.structure, false, false));
    GestionCellules::metEnAttente(attente, 7, 11, c.seuil, germes.back().get());
    ASSERT_EQ(attente.size(), 1u);
    EXPECT_EQ(attente[7].element, 11);
    std::vector<std::pair<int, double>> obtenu;
    for (const auto& [seuil, D] : attente[7].germes) obtenu.emplace_back(D->donneStructureId(0), seuil);
    EXPECT_EQ(obtenu, c.attendu);
  }
}
