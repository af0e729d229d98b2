// Affinity variants that no code selects, on small meshes of segments; every
// expected value worked out by hand from the fixture drawn above it.

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "parallele/migration/Affinites.h"

#include <gtest/gtest.h>

#include <vector>

using namespace essai;
using namespace KvPartitionnement;

namespace {

int rang() { return rangEssai(); }
int nbProcs() { return nbProcsEssai(); }

MaillageGenere segments(int nbNoeuds, const std::vector<int>& lignes)
{
  MaillageGenere g;
  g.dimension = 1;
  g.nbSommets = 2;
  g.nbNoeuds = nbNoeuds;
  g.lignes = lignes;
  for (int n = 1; n <= nbNoeuds; ++n) g.coordonnees.push_back(n);
  return g;
}

// QualiteN by global node (1 where absent).
PartieEssai prepare(const MaillageGenere& g, const std::vector<int>& procs, const std::vector<int>& Q = {})
{
  PartieEssai partie = partieDe(g, procs, rang());
  MaillageT& m = *partie.maillage;
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
    const int x = partie.noeudsGlobaux[k];
    m.donneQualiteN()[k] = x < static_cast<int>(Q.size()) ? Q[x] : 1;
  }
  construitTopologieNoeuds(m, true);
  m.echangePoidsNoeudsExternes();
  return partie;
}

template <class T>
std::vector<T> prend(T*& tableau, std::size_t n)
{
  std::vector<T> v;
  if (tableau) v.assign(tableau, tableau + n);
  delete[] tableau;
  tableau = nullptr;
  return v;
}

// Fixture D: e0 (1,2) e1 (2,3) on rank 0; e2 (3,4) e3 (3,5) e4 (5,6) e5 (2,6)
// on rank 1. Rank 0: E = 2, N = 3, sharings with 1: node 2 (c = 1), node 3
// (c = 2); rank 1: E = 4, N = 3, vertex entries (3,0) twice, (2,0) once.
// QualiteN 3 at node 2, 2 at node 3.
TEST(AffinitesVariantes, chargeQualiteEtEcartElements)
{
  if (nbProcs() < 2) GTEST_SKIP() << "needs 2 processes";
  PartieEssai partie = prepare(segments(6, {1, 2, 2, 3, 3, 4, 3, 5, 5, 6, 2, 6}), {0, 0, 1, 1, 1, 1}, {0, 1, 3, 2});
  const MaillageT& m = *partie.maillage;
  std::vector<int> candidats;
  if (rang() < 2) candidats.push_back(1 - rang());
  const int n = static_cast<int>(candidats.size());
  int *elements = nullptr, *noeuds = nullptr;
  // a|dE| = 0.5 x 2; rank 0: b Q c = 2 x 3 x 1 + 2 x 2 x 2; rank 1: b Qg per
  // entry = 4 + 4 + 6.
  float* amities = amitieChargeQualite(0.5, 2.0, n, candidats.data(), elements, noeuds, m);
  const std::vector<float> a = prend(amities, n);
  const std::vector<int> E = prend(elements, n), N = prend(noeuds, n);
  int* ecarts = ecartElements(n, candidats.data(), elements, m);
  const std::vector<int> ec = prend(ecarts, n), E2 = prend(elements, n);
  if (rang() >= 2) {
    EXPECT_TRUE(a.empty() && ec.empty());
    return;
  }
  EXPECT_EQ(a, std::vector<float>{15.0f});
  EXPECT_EQ(E, std::vector<int>{rang() == 0 ? 4 : 2});
  EXPECT_EQ(N, std::vector<int>{3});
  EXPECT_EQ(ec, std::vector<int>{2});
  EXPECT_EQ(E2, E);
}

// Fixture C: e0 (1,2) e1 (2,3) on rank 0 (E 2, N 3), e2 (3,4) e3 (5,6) on
// rank 1 (E 2, N 3); rank 2, when there is one, holds nothing. Node 3 is rank
// 0's, shared with 1 (c = 1, e = 1). Every load is 5.
struct Capacites
{
  std::vector<float> amities;
  std::vector<int> E, N;
  std::vector<double> capacites, tables;
};

Capacites lanceCapacites(double gamma, const std::vector<double>& table, double b, double c,
                         const std::vector<int>& candidats)
{
  PartieEssai partie = prepare(segments(6, {1, 2, 2, 3, 3, 4, 5, 6}), {0, 0, 1, 1});
  int *elements = nullptr, *noeuds = nullptr;
  double *capacites = nullptr, *tables = nullptr;
  const int n = static_cast<int>(candidats.size());
  float* amities = amitieCapacites(gamma, table.data(), b, c, n, candidats.data(), elements, noeuds, capacites,
                                   tables, *partie.maillage);
  Capacites r;
  r.amities = prend(amities, n);
  r.E = prend(elements, n);
  r.N = prend(noeuds, n);
  r.capacites = prend(capacites, n);
  r.tables = prend(tables, static_cast<std::size_t>(n) * nbProcs());
  return r;
}

TEST(AffinitesVariantes, capacitesChargesEgales)
{
  if (nbProcs() < 2) GTEST_SKIP() << "needs 2 processes";
  std::vector<int> candidats;
  if (rang() < 2) candidats.push_back(1 - rang());
  // Equal capacities: J = 0, and every key toward the partner is 0 (node 3:
  // -1 + e = 1; element (3,4): -1 + 1), so nothing at all.
  const Capacites egales = lanceCapacites(1.0, std::vector<double>(nbProcs(), 1.0), 2.0, 3.0, candidats);
  // Capacities 2 (rank 0) and 1 (rank 1): J = (5 G - 5 I) / 3 is 5/3 on rank
  // 0, over I = 1, and -5/3 on rank 1, over G = 1; the keys stay 0 (rank 1's
  // element: -1/2 + 1/2).
  std::vector<double> table(nbProcs(), 1.0);
  table[0] = 2.0;
  const Capacites inegales = lanceCapacites(rang() == 0 ? 2.0 : 1.0, table, 2.0, 3.0, candidats);
  if (rang() >= 2) return;
  EXPECT_EQ(egales.amities, std::vector<float>{0.0f});
  EXPECT_EQ(egales.E, std::vector<int>{2});
  EXPECT_EQ(egales.N, std::vector<int>{3});
  EXPECT_EQ(inegales.amities, std::vector<float>{static_cast<float>(2.0 * 5.0 / 3.0)});
  EXPECT_EQ(inegales.capacites, std::vector<double>{rang() == 0 ? 1.0 : 2.0});
  ASSERT_EQ(inegales.tables.size(), static_cast<std::size_t>(nbProcs()));
  EXPECT_EQ(inegales.tables[0], 2.0);
}

TEST(AffinitesVariantes, capacitesPartenaireVide)
{
  if (nbProcs() < 3) GTEST_SKIP() << "needs 3 processes";
  // Ranks 0 and 2 rate each other; rank 2 holds nothing (F = 0 seen from 0,
  // H = 0 on 2) and its table says Γ[0] = 2. Rank 0: J = -5/2, b 5/2 = 5,
  // correction c H Γk[0] = 3 x 5 x 2; rank 2: J = 5/2, b 5/2 = 5, correction
  // c F Γ[0] = 30. Each adds the other's correction: 5 + 30 + 30.
  std::vector<int> candidats;
  if (rang() == 0) candidats = {1, 2};
  else if (rang() == 1) candidats = {0};
  else if (rang() == 2) candidats = {0};
  std::vector<double> table(nbProcs(), 1.0);
  if (rang() == 2) table[0] = 2.0;
  const Capacites r = lanceCapacites(1.0, table, 2.0, 3.0, candidats);
  if (rang() == 0) {
    EXPECT_EQ(r.amities, (std::vector<float>{0.0f, 65.0f}));
    EXPECT_EQ(r.E, (std::vector<int>{2, 0}));
    EXPECT_EQ(r.tables[static_cast<std::size_t>(nbProcs())], 2.0); // rank 2's row, entry 0
  } else if (rang() == 1) {
    EXPECT_EQ(r.amities, std::vector<float>{0.0f});
  } else if (rang() == 2) {
    EXPECT_EQ(r.amities, std::vector<float>{65.0f});
    EXPECT_EQ(r.N, std::vector<int>{3});
  }
}

} // namespace
