// The process-wide table of partitionings and the release of the external
// fields. The first test sees the table as the program starts; the others
// start from four empty entries again.

#include "champs/parallele/Champ_Par.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "parallele/partitionnement/TablePartitionnements.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string ligne(int i, const void* p)
{
  char texte[64];
  std::snprintf(texte, sizeof texte, " _adresseP [%d] = %p\n", i, p);
  return texte;
}

TEST(TablePartitionnements, auDemarrageQuatreEntreesVides)
{
  EXPECT_EQ(comptePartitionnements(), 0);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(affichePartitionnements(), 4);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            ligne(0, nullptr) + ligne(1, nullptr) + ligne(2, nullptr) + ligne(3, nullptr));
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(donnePartitionnement(n), nullptr) << n;
}

class TableRemiseAZero : public ::testing::Test
{
protected:
  void SetUp() override { tablePartitionnements().assign(4, nullptr); }
  void TearDown() override { tablePartitionnements().assign(4, nullptr); }
};

TEST_F(TableRemiseAZero, numerosHorsDeLaTable)
{
  Partitionnement p(nullptr, 1);
  for (int n : {0, 5, -1, 1000}) {
    EXPECT_THROW(donnePartitionnement(n), std::out_of_range) << n;
    EXPECT_THROW(enregistrePartitionnement(&p, n), std::out_of_range) << n;
  }
  EXPECT_EQ(comptePartitionnements(), 0);
}

TEST_F(TableRemiseAZero, deuxNumerosPuisOubli)
{
  Partitionnement p(nullptr, 1), q(nullptr, 1);
  enregistrePartitionnement(&p, 1);
  enregistrePartitionnement(&p, 3);
  enregistrePartitionnement(&q, 4);
  EXPECT_EQ(comptePartitionnements(), 3);
  EXPECT_EQ(donnePartitionnement(3), &p);
  ::testing::internal::CaptureStdout();
  affichePartitionnements();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            ligne(0, &p) + ligne(1, nullptr) + ligne(2, &p) + ligne(3, &q));
  oubliePartitionnement(&p);
  EXPECT_EQ(donnePartitionnement(1), nullptr);
  EXPECT_EQ(donnePartitionnement(3), nullptr);
  EXPECT_EQ(donnePartitionnement(4), &q);
  EXPECT_EQ(comptePartitionnements(), 1);
  oubliePartitionnement(nullptr); // forgetting "none" changes nothing
  EXPECT_EQ(comptePartitionnements(), 1);
}

// A partitioning under two numbers is deleted once (the sanitizers catch a
// second delete); the table is then empty and every number out of range.
TEST_F(TableRemiseAZero, destructionUneFoisChacun)
{
  Partitionnement* p = new Partitionnement(nullptr, 1);
  enregistrePartitionnement(p, 1);
  enregistrePartitionnement(p, 2);
  enregistrePartitionnement(new Partitionnement(nullptr, 1), 4);
  detruitPartitionnements();
  EXPECT_EQ(tablePartitionnements().size(), 0u);
  EXPECT_EQ(comptePartitionnements(), 0);
  EXPECT_THROW(donnePartitionnement(1), std::out_of_range);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(affichePartitionnements(), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(TableRemiseAZero, videInterfaceVideTableEtChampsExternes)
{
  Partitionnement p(nullptr, 1);
  enregistrePartitionnement(&p, 2);
  std::vector<double> prete(3, 1.0);
  enregistreChampExterne("prete", prete.data());
  videInterface();
  EXPECT_EQ(tablePartitionnements().size(), 0u);
  EXPECT_THROW(donnePartitionnement(2), std::out_of_range);
  EXPECT_EQ(donneChampExterne("prete"), nullptr);
  EXPECT_EQ(enregistreChampExterne("autre", prete.data()), 1);
  videChampsExternes();
}

// Handed-over arrays are freed (the leak checker would see one kept), lent
// ones left to their owner; every name stays registered.
TEST(ChampsExternes, liberationGardeLesNoms)
{
  videChampsExternes();
  std::vector<double> prete(2, 1.0);
  auto* confiee = static_cast<double*>(std::malloc(4 * sizeof(double)));
  enregistreChampExterne("prete", prete.data());
  confieChampExterne("confiee", confiee);
  libereChampsExternes();
  EXPECT_EQ(donneChampExterne("prete"), nullptr);
  EXPECT_EQ(donneChampExterne("confiee"), nullptr);
  EXPECT_EQ(enregistreChampExterne("troisieme", nullptr), 3);
  EXPECT_EQ(prete[1], 1.0);
  videChampsExternes();
}

} // namespace
