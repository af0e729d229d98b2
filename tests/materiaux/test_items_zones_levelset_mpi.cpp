// The level-set zone items across processes: the per-zone tables drawn
// alike on every process although their sequences had drifted apart, and
// the contact counts of a sweep cut between the processes (a contact seen
// on one process only, one seen on two) equal at every process count, their
// combination counted among the collectives.
#include <petscsys.h>

#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "materiaux/particules/ItemsZonesLevelSet.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace essai;

namespace {

TEST(ZonesLevelSetParallele, tablesEqualOnEveryProcess)
{
  modeVerbeux = false;
  // Each process has drawn a different number of values before.
  for (int k = 0; k <= rangEssai(); ++k) tirageAleatoire();
  auto it = item("{ Type= ISChampConstantParZone } { Distribution= { Type= Uniforme } { Data= { Bornes= 0 1 } } } "
                 "{ Taille= 50 }");
  auto* z = dynamic_cast<nuv::ISChampConstantParZone*>(it.get());
  ASSERT_NE(z, nullptr);
  std::vector<double> valeurs = z->valeursZones;
  valeurs.insert(valeurs.end(), z->valeursChamps.begin(), z->valeursChamps.end());
  std::vector<double> mini(valeurs), maxi(valeurs);
  MPI_Allreduce(MPI_IN_PLACE, mini.data(), static_cast<int>(mini.size()), MPI_DOUBLE, MPI_MIN, PETSC_COMM_WORLD);
  MPI_Allreduce(MPI_IN_PLACE, maxi.data(), static_cast<int>(maxi.size()), MPI_DOUBLE, MPI_MAX, PETSC_COMM_WORLD);
  EXPECT_EQ(mini, maxi) << "rank " << rangEssai();
}

TEST(ZonesLevelSetParallele, contactsCombinedOverTheProcesses)
{
  modeVerbeux = false;
  auto it = item("{ Type= ISCoordinence } { Precision= 0.1 } { NbCells= 4 }");
  ASSERT_TRUE(it);
  // Eight points of four level sets: 0-1 touch at point 0, 0-3 at points 2
  // and 7, 1-2 at point 5; the others touch nothing.
  const double loin = -1.0;
  const std::vector<std::vector<double>> points = {
      {0.05, -0.05, loin, loin}, {0.5, loin, loin, loin}, {0.0, loin, loin, 0.02}, {loin, 0.5, loin, loin},
      {loin, loin, 0.5, loin},   {loin, 0.01, 0.0, loin}, {loin, loin, loin, 0.3}, {0.09, loin, loin, -0.09}};
  std::vector<Vue> entrees(4, S(0)), sorties(4, S(-9));
  Vues e(entrees), s(sorties);
  it->setItemsParametre(&e.liste);
  it->setItemsSolution(&s.liste);
  it->prepare();
  // Point p on process p mod P: at 4 processes the contact 0-3 is seen by
  // two of them, at 3 and more 0-1 by one alone.
  for (std::size_t p = 0; p < points.size(); ++p) {
    if (static_cast<int>(p % nbProcsEssai()) != rangEssai()) continue;
    for (int k = 0; k < 4; ++k) entrees[k].v[0] = points[p][k];
    it->calcule();
  }
  it->termine();
  const long long collectives = statistiquesEchanges().collectives;
  it->reduit();
  EXPECT_EQ(valeurs(sorties), (std::vector<double>{2, 2, 1, 1})) << "rank " << rangEssai();
  // The combination is one collective, counted like the others.
  EXPECT_EQ(statistiquesEchanges().collectives, collectives + 1);
}

} // namespace
