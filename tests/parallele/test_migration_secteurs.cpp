// The angular-sector driver on a square of triangles around its centre,
// starting with the whole mesh on the master: on one process it runs one step and one
// pass; on several, every process ends holding one angular sector (its nodes'
// angles in one range of the circle that the other processes' nodes hardly
// enter), the mesh stays whole and consistent, and the nodes that moved have
// their coordinates.

#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "VerificationMaillage.h"
#include "commun/ContexteEssai.h"
#include "parallele/migration/MigrationParSecteurs.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::MaillageT;

namespace {

int rangLocal() { return contexteParallele->donneRang(); }
int nbProcessus() { return contexteParallele->donneNbProcesseurs(); }

int occurrences(const std::string& texte, const std::string& motif)
{
  int n = 0;
  for (std::size_t i = texte.find(motif); i != std::string::npos; i = texte.find(motif, i + 1)) ++n;
  return n;
}

const double centre[3] = {4.05, 3.95, 0.0};

// The square, all on the master as it read it, this process's part and the
// copy the driver is given (the same part, as it was).
struct Depart
{
  MaillageGenere global = generateur::rectangleTriangles(8, 8, false);
  // The master read the whole mesh; the others start empty.
  std::vector<int> procs = std::vector<int>(global.nbLignes(), 0);
  PartieEssai partie = partieDe(global, procs, rangLocal());
  PartieEssai copie = partieDe(global, procs, rangLocal());

  Depart() { construitTopologieNoeuds(*copie.maillage); }
  MaillageT& m() { return *partie.maillage; }
  // Runs the driver in verbose mode; returns this process's output.
  std::string lance(const std::vector<double>* qualites)
  {
    const bool avant = modeVerbeux;
    modeVerbeux = true;
    ::testing::internal::CaptureStdout();
    KvPartitionnement::migrationParSecteurs(qualites ? qualites->data() : nullptr, 1.05, 1.0, 1.0, m(),
                                            *copie.maillage, centre);
    const std::string sortie = ::testing::internal::GetCapturedStdout();
    modeVerbeux = avant;
    return sortie;
  }
};

// Every process's own node angles (degrees from 0 to 360), per process.
std::vector<std::vector<double>> anglesParProcessus(const MaillageT& m)
{
  std::vector<double> miens;
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
    const double* x = m.donneCoordonneesNoeud(k);
    miens.push_back(KvPartitionnement::angleSecteur(x[0] - centre[0], x[1] - centre[1]) * 180.0 / M_PI);
  }
  const int P = nbProcessus();
  int n = static_cast<int>(miens.size());
  std::vector<int> comptes(P), debuts(P + 1, 0);
  MPI_Allgather(&n, 1, MPI_INT, comptes.data(), 1, MPI_INT, communicateur());
  for (int p = 0; p < P; ++p) debuts[p + 1] = debuts[p] + comptes[p];
  std::vector<double> tous(debuts[P] + 1);
  MPI_Allgatherv(miens.data(), n, MPI_DOUBLE, tous.data(), comptes.data(), debuts.data(), MPI_DOUBLE,
                 communicateur());
  std::vector<std::vector<double>> parProcessus(P);
  for (int p = 0; p < P; ++p) parProcessus[p].assign(tous.begin() + debuts[p], tous.begin() + debuts[p + 1]);
  return parProcessus;
}

// Every node around the circle, in angle order (ties by process), labelled
// by its process: a process holding a sector owns one run of labels. Gives
// the number of runs and the number of nodes outside the longest run of
// their process.
std::pair<int, int> plagesAngulaires(const std::vector<std::vector<double>>& angles)
{
  std::vector<std::pair<double, int>> points;
  for (std::size_t p = 0; p < angles.size(); ++p)
    for (double a : angles[p]) points.emplace_back(a, static_cast<int>(p));
  std::sort(points.begin(), points.end());
  const std::size_t n = points.size();
  // Start at a change of process, so that no run is cut in two.
  std::size_t debut = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (points[i].second != points[(i + n - 1) % n].second) {
      debut = i;
      break;
    }
  std::vector<std::pair<int, int>> plages; // (process, length)
  for (std::size_t k = 0; k < n; ++k) {
    const int p = points[(debut + k) % n].second;
    if (!plages.empty() && plages.back().first == p)
      ++plages.back().second;
    else
      plages.emplace_back(p, 1);
  }
  std::vector<int> total(angles.size(), 0), plusLongue(angles.size(), 0);
  for (const auto& [p, longueur] : plages) {
    total[p] += longueur;
    plusLongue[p] = std::max(plusLongue[p], longueur);
  }
  int dehors = 0;
  for (std::size_t p = 0; p < angles.size(); ++p) dehors += total[p] - plusLongue[p];
  return {static_cast<int>(plages.size()), dehors};
}

TEST(MigrationParSecteurs, unProcessusUnPasUnePasse)
{
  if (nbProcessus() != 1) GTEST_SKIP() << "one process";
  Depart d;
  const std::string sortie = d.lance(nullptr);
  EXPECT_EQ(sortie.rfind("We are in migrationParSecteurs ...\n", 0), 0u) << sortie;
  EXPECT_NE(sortie.find("Calculateur->moi() 0  Ma charge : 209.000000 \n"), std::string::npos) << sortie;
  EXPECT_EQ(occurrences(sortie, "(14 14)"), 1) << sortie;
  EXPECT_EQ(occurrences(sortie, "(7 7)"), 1) << sortie;
  EXPECT_EQ(occurrences(sortie, "(13 13)"), 1) << sortie;
  EXPECT_NE(sortie.find("\nPartition finale :  max-min=0.000000 pour 219.450000  en 1 iterations\n"),
            std::string::npos)
      << sortie;
  EXPECT_NE(sortie.find("old-new ...\nrecuperation coordonnes ...\nwe are leaving migrationParSecteurs ...\n"),
            std::string::npos)
      << sortie;
  EXPECT_EQ(d.m().donneNbNoeuds(), 81);
  EXPECT_EQ(d.m().nbElementsLocaux(), 128);
}

// With qualities the ring steps use choice 5 and the pass loop stops after
// its first pass, whatever the process count. The processes that start empty
// have no quality to give: they follow the others.
TEST(MigrationParSecteurs, qualitesUnePasse)
{
  Depart d;
  std::vector<double> q;
  for (int e : d.partie.elementsGlobaux) q.push_back(0.2 + (e % 5) / 5.0);
  const std::string sortie = d.lance(&q);
  EXPECT_NE(sortie.find(" Il y a une cleQ \n"), std::string::npos) << sortie;
  if (rangLocal() == 0) {
    EXPECT_GE(occurrences(sortie, "(14 5)"), 1) << sortie;
    EXPECT_EQ(occurrences(sortie, "(7 7)"), 0) << sortie;
    EXPECT_NE(sortie.find("  en 1 iterations\n"), std::string::npos) << sortie;
  }
  EXPECT_EQ(somme(d.m().donneNbNoeuds()), 81);
  EXPECT_EQ(somme(d.m().nbElementsLocaux()), 128);
}

TEST(MigrationParSecteurs, secteursAngulaires)
{
  if (nbProcessus() < 3) GTEST_SKIP() << "needs 3 processes";
  Depart d;
  const std::string sortie = d.lance(nullptr);
  MaillageT& m = d.m();
  // Whole, consistent, every process with a share.
  EXPECT_EQ(somme(m.donneNbNoeuds()), 81);
  EXPECT_EQ(somme(m.nbElementsLocaux()), 128);
  EXPECT_GT(m.nbElementsLocaux(), 0);
  EXPECT_EQ(verification::verifieTout(m), "");
  // The moved nodes have their coordinates: every own node sits on the grid.
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
    const double* x = m.donneCoordonneesNoeud(k);
    EXPECT_TRUE(x[0] == std::floor(x[0]) && x[1] == std::floor(x[1]) && x[0] >= 0 && x[0] <= 8 && x[1] >= 0 &&
                x[1] <= 8)
        << "noeud " << k << " (" << x[0] << ", " << x[1] << ")";
  }
  // Sectors: each process's nodes in one range of angles, but for a few
  // near the angle where the weights wrap (4 processes give exact sectors
  // here, 3 a few nodes across that angle).
  const auto [plages, dehors] = plagesAngulaires(anglesParProcessus(m));
  EXPECT_LE(plages, 2 * nbProcessus()) << sortie;
  EXPECT_LE(dehors, 81 / 5) << sortie;
  if (rangLocal() == 0) {
    EXPECT_EQ(sortie.rfind("We are in migrationParSecteurs ...\n", 0), 0u);
  }
  EXPECT_NE(sortie.find("Calculateur->moi() " + std::to_string(rangLocal()) + "  Ma charge : "), std::string::npos);
}

} // namespace
