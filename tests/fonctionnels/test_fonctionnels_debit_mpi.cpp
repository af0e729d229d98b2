// The flow-rate functional's reduction: solution 0's first value set summed
// over every process, the same at every process count.
#include <petscsys.h>

#include "FonctionnelsEssai.h"
#include "champs/OutilsSimplexChamp.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "fonctionnels/FonctionnelsGeometres.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(FonctionnelsDebitMpi, ReduitSommeLesProcessus)
{
  std::unique_ptr<nuv::SimplexSolveurFonctionnel> f = essai::fonctionnel("{ Type= SsfDebit } { Dimension= 2 } { Geometre= G }");
  auto* debit = dynamic_cast<nuv::SsfDebit*>(f.get());
  ASSERT_TRUE(debit);
  const double r = rangEssai() + 1.0, N = nbProcsEssai();
  Ensemble q = creeRempli(0, 2, 1, {r, -2 * r});
  Ensemble autre = creeRempli(0, 1, 1, {r});
  std::vector<SimplexChampDefaut*> solutions = {q.get(), autre.get()};
  debit->solutions = &solutions;
  debit->reduit();
  debit->solutions = nullptr;
  const double somme = N * (N + 1) / 2;
  EXPECT_EQ(q->getValeursNoeud(0)[0], somme) << "rank " << rangEssai();
  EXPECT_EQ(q->getValeursNoeud(0)[1], -2 * somme) << "rank " << rangEssai();
  // Only solution 0 is reduced.
  EXPECT_EQ(autre->getValeursNoeud(0)[0], r) << "rank " << rangEssai();
}
