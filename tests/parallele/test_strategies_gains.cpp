// Gain-driven strategies and sweep labellings on small distributed meshes.
// Every case needs a given number of processes; the other processes hold
// nothing and take part in the collective set-up only.

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace essai;
using KvPartitionnement::MaillageT;

namespace {

int rangLocal() { return contexteParallele->donneRang(); }
int nbProcessus() { return contexteParallele->donneNbProcesseurs(); }

// A global mesh from its rows (1-based node numbers); coordinates along x.
MaillageGenere maillage(int dimension, int nbSommets, int nbNoeuds, const std::vector<int>& lignes)
{
  MaillageGenere g;
  g.dimension = dimension;
  g.nbSommets = nbSommets;
  g.nbNoeuds = nbNoeuds;
  g.lignes = lignes;
  for (int n = 1; n <= nbNoeuds; ++n)
    for (int j = 0; j < dimension; ++j) g.coordonnees.push_back(j == 0 ? n : (n % 3));
  return g;
}

// The line 1-2-...-n as segments (i, i+1), in order.
MaillageGenere ligne(int nbNoeuds)
{
  std::vector<int> l;
  for (int i = 1; i < nbNoeuds; ++i) {
    l.push_back(i);
    l.push_back(i + 1);
  }
  return maillage(1, 2, nbNoeuds, l);
}

// This process's part with chains, ghosts, sharing lists and counts, ghost
// qualities and the ghosts' sharer lists.
PartieEssai prepare(const MaillageGenere& g, const std::vector<int>& procs)
{
  PartieEssai partie = partieDe(g, procs, rangLocal());
  construitTopologieNoeuds(*partie.maillage, true);
  partie.maillage->echangePoidsNoeudsExternes();
  partie.maillage->construitListesNoeudsExternes();
  return partie;
}

#define EXIGE_PROCESSUS(n)                                                                                          \
  if (nbProcessus() < (n)) GTEST_SKIP() << "needs " << (n) << " processes"

// ----- labellings ------------------------------------------------------------

TEST(Etiquetages, elementEloigneSuitLaChaineEtDepartageLesEgalites)
{
  // Element 0 in the middle of the line: the first sweep ends on (1,2), the
  // last of the two ends reached at the largest distance; the second on the
  // other end (5,6).
  const MaillageGenere g = maillage(1, 2, 6, {3, 4, 1, 2, 2, 3, 4, 5, 5, 6});
  PartieEssai partie = prepare(g, std::vector<int>(5, 0));
  if (rangLocal() == 0) {
    EXPECT_EQ(partie.maillage->elementEloigne(), 4);
  } else {
    EXPECT_EQ(partie.maillage->elementEloigne(), -1);
  }
}

TEST(Etiquetages, morceauxReliesParUnFantomeNeFontQuUn)
{
  EXIGE_PROCESSUS(2);
  // Rank 1 holds A = (1,2,3) and B = (3,4,5), which meet only at node 3, owned
  // by rank 0 (its C = (3,6,7)), and D = (8,9,10) apart.
  const MaillageGenere g = maillage(2, 3, 10, {1, 2, 3, 3, 4, 5, 3, 6, 7, 8, 9, 10});
  PartieEssai partie = prepare(g, {1, 1, 0, 1});
  MaillageT& m = *partie.maillage;
  const int nE = m.nbElementsLocaux();
  std::vector<int> E(nE + 1), N(m.donneNbNoeuds() + 1), G(m.nbNoeudsRecouvrement() + 1);
  const int pieces = m.numeroteComposantes(E.data(), N.data(), G.data());
  if (rangLocal() == 0) {
    EXPECT_EQ(pieces, 1);
    EXPECT_EQ(E[0], 1);
  } else if (rangLocal() == 1) {
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ((std::vector<int>{E[0], E[1], E[2]}), (std::vector<int>{1, 1, 2}));
    ASSERT_EQ(m.nbNoeudsRecouvrement(), 1);
    EXPECT_EQ(G[0], 1);
    for (int n = 1; n <= m.donneNbNoeuds(); ++n) EXPECT_GE(N[n], 1) << n;
  } else {
    EXPECT_EQ(pieces, 0);
  }
}

// Band targets of one process: elements, own nodes 1.., ghosts.
struct Bandes
{
  std::vector<int> E, N, G;
};

template <class F>
Bandes bandes(const MaillageT& m, F f)
{
  Bandes b{std::vector<int>(m.nbElementsLocaux() + 1, 7), std::vector<int>(m.donneNbNoeuds() + 1, 7),
           std::vector<int>(m.nbNoeudsRecouvrement() + 1, 7)};
  EXPECT_EQ(f(b.E.data(), b.N.data(), b.G.data()), 1);
  b.E.pop_back();
  b.G.pop_back();
  b.N.erase(b.N.begin());
  return b;
}

TEST(Etiquetages, fantomeLoinDuDebutDeLaConnectivite)
{
  EXIGE_PROCESSUS(2);
  // The line 1-2-...-301; rank 0 holds (1,2), so that node 2 is a ghost of
  // rank 1, whose elements come in the order (250,251), (3,4) ... (249,250),
  // (2,3), (251,252) ... (300,301): its only ghost vertex lies several
  // blocks of elements into the connectivity. From its element 0 the far
  // end is (2,3), element 248, and from there (300,301), element 298.
  std::vector<int> l = {1, 2, 250, 251};
  auto segment = [&](int i) {
    l.push_back(i);
    l.push_back(i + 1);
  };
  for (int i = 3; i <= 249; ++i) segment(i);
  segment(2);
  for (int i = 251; i <= 300; ++i) segment(i);
  std::vector<int> procs(l.size() / 2, 1);
  procs[0] = 0;
  PartieEssai partie = prepare(maillage(1, 2, 301, l), procs);
  MaillageT& m = *partie.maillage;
  const int r = rangLocal();
  if (r > 1) return;
  ASSERT_EQ(m.nbElementsLocaux(), r == 0 ? 1 : 299);
  ASSERT_EQ(m.nbNoeudsRecouvrement(), r);
  EXPECT_EQ(m.elementEloigne(), r == 0 ? 0 : 298) << "rank " << r;
  // One piece: every element labelled 1 over whatever the table held.
  const Bandes c = bandes(m, [&](int* E, int* N, int* G) { return m.numeroteComposantes(E, N, G) == 1 ? 1 : 0; });
  EXPECT_EQ(c.E, std::vector<int>(m.nbElementsLocaux(), 1)) << "rank " << r;
  EXPECT_EQ(c.N, std::vector<int>(m.donneNbNoeuds(), 1)) << "rank " << r;
  EXPECT_EQ(c.G, std::vector<int>(m.nbNoeudsRecouvrement(), 1)) << "rank " << r;
}

TEST(Etiquetages, bandesDInterface)
{
  EXIGE_PROCESSUS(2);
  // Line of 9 nodes, elements 0-3 on rank 0 and 4-7 on rank 1: node 5 is
  // rank 0's and rank 1 holds it as a ghost.
  PartieEssai partie = prepare(ligne(9), {0, 0, 0, 0, 1, 1, 1, 1});
  MaillageT& m = *partie.maillage;
  using V = std::vector<int>;
  const int r = rangLocal();
  if (r > 1) return;
  const int autre = 1 - r;
  auto tous = [&](int* E, int* N, int* G) { return m.zonesInterfaces(E, N, G); };
  auto profondeur1 = [&](int* E, int* N, int* G) { return m.zonesInterfacesProfondeur(E, N, G, 1); };
  auto partenaire1 = [&](int* E, int* N, int* G) { return m.zoneInterfacePartenaireProfondeur(autre, E, N, G, 1); };
  // Unlimited: the middle of a 4-element line is never that far from the
  // interface, nothing keeps a target but the ghosts.
  const Bandes t = bandes(m, tous);
  EXPECT_EQ(t.E, V(4, -1));
  EXPECT_EQ(t.N, V(m.donneNbNoeuds(), -1));
  EXPECT_EQ(t.G, r == 1 ? V{0} : V{});
  // Depth 1 reaches only the elements on the interface; the far nodes stay
  // unreached, so what was reached keeps its target.
  const Bandes p = bandes(m, profondeur1);
  const Bandes q = bandes(m, partenaire1);
  if (r == 0) {
    EXPECT_EQ(p.E, (V{-1, -1, -1, 1}));
    EXPECT_EQ(p.N, (V{-1, -1, -1, 1, 1}));
    EXPECT_EQ(q.E, p.E);
    EXPECT_EQ(q.N, p.N);
  } else {
    EXPECT_EQ(p.E, (V{0, -1, -1, -1}));
    EXPECT_EQ(p.N, (V{0, -1, -1, -1}));
    EXPECT_EQ(p.G, V{0});
    EXPECT_EQ(q.E, p.E);
    EXPECT_EQ(q.N, p.N);
    EXPECT_EQ(q.G, V{0});
  }
}

TEST(Etiquetages, toutNoeudPropreSurLInterface)
{
  EXIGE_PROCESSUS(3);
  // Line 1-2-3-4, one element per rank: rank 1 holds (2,3), node 2 a ghost of
  // rank 0 and node 3 its own, held by rank 2: M = 0, no middle layer.
  PartieEssai partie = prepare(ligne(4), {0, 1, 2});
  MaillageT& m = *partie.maillage;
  if (rangLocal() != 1) return;
  using V = std::vector<int>;
  const Bandes t = bandes(m, [&](int* E, int* N, int* G) { return m.zonesInterfaces(E, N, G); });
  EXPECT_EQ(t.E, V{0});
  EXPECT_EQ(t.N, V{2});
  EXPECT_EQ(t.G, V{0});
  const Bandes p = bandes(m, [&](int* E, int* N, int* G) { return m.zoneInterfacePartenaire(2, E, N, G); });
  EXPECT_EQ(p.E, V{2});
  EXPECT_EQ(p.N, V{2});
  EXPECT_EQ(p.G, V{2});
}

TEST(Etiquetages, partageursCommuns)
{
  EXIGE_PROCESSUS(3);
  // Rank 0: T = (1,2,3) and U = (3,4,9), 9 inner. Rank 1 touches node 1 only,
  // rank 2 holds elements on 1, 2 and 3 and on 4.
  const MaillageGenere g = maillage(2, 3, 12,
                                    {1, 2, 3, 3, 4, 9,      // rank 0
                                     1, 10, 11,             // rank 1
                                     1, 2, 5, 2, 3, 6, 3, 4, 7, 4, 12, 8}); // rank 2
  PartieEssai partie = prepare(g, {0, 0, 1, 2, 2, 2, 2});
  MaillageT& m = *partie.maillage;
  using V = std::vector<int>;
  const Bandes t = bandes(m, [&](int* E, int* N, int* G) { return m.zonesSommetsPartages(E, N, G); });
  const Bandes p = bandes(m, [&](int* E, int* N, int* G) { return m.zoneSommetsPartagesPartenaire(2, E, N, G); });
  for (const Bandes* b : {&t, &p}) {
    EXPECT_EQ(b->N, V(m.donneNbNoeuds(), -1));
    EXPECT_EQ(b->G, V(m.nbNoeudsRecouvrement(), -1));
  }
  if (rangLocal() == 0) {
    // node 1 is shared with {1, 2}, nodes 2 and 3 with {2}: the common sharer 2
    EXPECT_EQ(t.E, (V{2, -1}));
    EXPECT_EQ(p.E, (V{2, -1}));
  } else if (rangLocal() == 2) {
    // (1,2,5): 5 inner; (3,4,7) and (4,12,8) too; (2,3,6) likewise
    EXPECT_EQ(t.E, V(4, -1));
  }
}

// ----- strategies ------------------------------------------------------------

// Line of 9 nodes split 4 / 4 between ranks 0 and 1 (node 5 rank 0's): the
// decision on rank 0 with partner 1 and nothing received.
struct CasDecision
{
  const char* nom;
  int strategie;
  double a;
  int resultat;
  std::vector<int> noeudsPartis; // own nodes that end on the partner
};

int decide(MaillageT& m, int strategie, double a, double b, int p, int Ep, int Np, std::vector<int>& oE,
           std::vector<int>& oN, int graine = 0)
{
  switch (strategie) {
  case 1: return m.reaffectationGains1(a, b, p, Ep, Np, oE.data(), oN.data());
  case 2: return m.reaffectationGains2(a, b, p, Ep, Np, oE.data(), oN.data());
  case 3: return m.reaffectationGains3(a, b, p, Ep, Np, oE.data(), oN.data());
  case 4: return m.reaffectationGains4(a, b, p, Ep, Np, oE.data(), oN.data());
  case 5: return m.reaffectationGains5(a, b, p, Ep, Np, oE.data(), oN.data(), graine);
  default: return m.reaffectationGains18(a, b, p, Ep, Np, oE.data(), oN.data());
  }
}

TEST(StrategiesGains, decisionSurLaLigne)
{
  EXIGE_PROCESSUS(2);
  PartieEssai partie = prepare(ligne(9), {0, 0, 0, 0, 1, 1, 1, 1});
  MaillageT& m = *partie.maillage;
  if (rangLocal() != 0) return;
  // Node 5 starts at key 0 (one own element, one of the partner's around it).
  // Strategy 1 stops there; the others move it, then the element (4,5) at
  // equal key 0 (elements first), which comes straight back: the loop ends and
  // the result counts neither of the last two moves. With a = 1 the node
  // balance turns against the moved node, which comes back at once.
  const CasDecision cas[] = {
      {"cle nulle, strategie 1", 1, 0.0, 0, {}},
      {"cle nulle, strategie 2", 2, 0.0, 1, {5}},
      {"cle nulle, strategie 3", 3, 0.0, 1, {5}},
      {"cle nulle, strategie 18", 18, 0.0, 1, {5}},
      {"equilibre, strategie 2", 2, 1.0, 0, {}},
  };
  for (const CasDecision& c : cas) {
    std::vector<int> oE(4, 0), oN(6, 0);
    const int resultat = decide(m, c.strategie, c.a, 1.0, 1, 4, 4, oE, oN);
    EXPECT_EQ(resultat, c.resultat) << c.nom;
    EXPECT_EQ(oE, std::vector<int>(4, 0)) << c.nom;
    std::vector<int> partis;
    for (int n = 1; n <= 5; ++n)
      if (oN[n] == 1) partis.push_back(n);
    EXPECT_EQ(partis, c.noeudsPartis) << c.nom;
  }
}

TEST(StrategiesGains, paireSansFrontiere)
{
  EXIGE_PROCESSUS(2);
  // Two separate lines: rank 0 holds 1-2-3-4-5, rank 1 holds 6-7-8-9.
  const MaillageGenere g = maillage(1, 2, 9, {1, 2, 2, 3, 3, 4, 4, 5, 6, 7, 7, 8, 8, 9});
  PartieEssai partie = prepare(g, {0, 0, 0, 0, 1, 1, 1});
  MaillageT& m = *partie.maillage;
  if (rangLocal() > 1) return;
  const int moi = rangLocal(), p = 1 - moi;
  const int nE = m.nbElementsLocaux(), nN = m.donneNbNoeuds();
  for (int s : {1, 2, 3, 4, 5, 18}) {
    std::vector<int> oE(nE, moi), oN(nN + 1, moi);
    oN[0] = -5;
    EXPECT_EQ(decide(m, s, 1.0, 1.0, p, nE, nN, oE, oN), 0) << s;
    EXPECT_EQ(oE, std::vector<int>(nE, moi)) << s;
    EXPECT_EQ(std::vector<int>(oN.begin() + 1, oN.end()), std::vector<int>(nN, moi)) << s;
  }
  int mE = -1, mN = -1;
  std::vector<int> marquesE(nE, -1), marquesN(nN + 1, -1);
  m.bandeGains1(p, mE, mN, marquesE.data(), marquesN.data());
  EXPECT_EQ(mE + mN, 0);
  EXPECT_EQ(marquesE, std::vector<int>(nE, -1));

  // Strategy 5: the seed flag gives the far element of the line (element 0)
  // the key v b + a kappa = 2 - 3 < 0. It moves, its node 1 follows, then the
  // balance stops the loop.
  if (moi == 0) {
    std::vector<int> oE(nE, 0), oN(nN + 1, 0);
    EXPECT_EQ(decide(m, 5, 3.0, 1.0, 1, 2, 2, oE, oN, 0), 0);
    EXPECT_EQ(decide(m, 5, 3.0, 1.0, 1, 2, 2, oE, oN, 1), 2);
    EXPECT_EQ(oE, (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(oN, (std::vector<int>{0, 1, 0, 0, 0, 0}));
  }
}

TEST(StrategiesGains, bandeSurLaLigne)
{
  EXIGE_PROCESSUS(2);
  PartieEssai partie = prepare(ligne(9), {0, 0, 0, 0, 1, 1, 1, 1});
  MaillageT& m = *partie.maillage;
  if (rangLocal() > 1) return;
  const int p = 1 - rangLocal();
  const int nE = m.nbElementsLocaux(), nN = m.donneNbNoeuds();
  for (int s : {1, 2, 3}) {
    int mE = -1, mN = -1;
    std::vector<int> E(nE, -1), N(nN + 1, -1);
    if (s == 1) m.bandeGains1(p, mE, mN, E.data(), N.data());
    if (s == 2) m.bandeGains2(p, mE, mN, E.data(), N.data());
    if (s == 3) m.bandeGains3(p, mE, mN, E.data(), N.data());
    if (rangLocal() == 0) {
      // node 5 (key 0) goes, then (4,5) at key 0 goes and comes back
      EXPECT_EQ(mE, 0) << s;
      EXPECT_EQ(mN, 1) << s;
      EXPECT_EQ(N, (std::vector<int>{-1, -1, -1, -1, -1, 1})) << s;
    } else {
      // (5,6) at key 0 goes and comes back at once
      EXPECT_EQ(mE + mN, 0) << s;
      EXPECT_EQ(E, std::vector<int>(nE, -1)) << s;
    }
  }
}

TEST(StrategiesGains, strategie4PartenaireVideGrainePuisFront)
{
  EXIGE_PROCESSUS(2);
  const MaillageGenere g = maillage(1, 2, 9, {1, 2, 2, 3, 3, 4, 4, 5, 6, 7, 7, 8, 8, 9});
  PartieEssai partie = prepare(g, {0, 0, 0, 0, 1, 1, 1});
  MaillageT& m = *partie.maillage;
  if (rangLocal() != 0) return;
  // The partner holds nothing: the far element (0) is the seed, at key
  // 2 b - a. The front then takes node 1, node 2 and element 1 (levels 1 and
  // 2), node 3 goes and comes back once the node balance has turned.
  std::vector<int> oE(4, 0), oN(6, 0);
  EXPECT_EQ(decide(m, 4, 3.0, 1.0, 1, 0, 0, oE, oN), 4);
  EXPECT_EQ(oE, (std::vector<int>{1, 1, 0, 0}));
  EXPECT_EQ(oN, (std::vector<int>{0, 1, 1, 0, 0, 0}));
}

// Every strategy on a split rectangle with uneven qualities, each process
// paired with its neighbour in rank: marks and owners name only the two sides,
// the counts match the marks.
TEST(StrategiesGains, rectangleAvecQualites)
{
  const MaillageGenere g = generateur::rectangleTriangles(6, 4, false);
  PartieEssai partie = partieDe(g, tranches(g.nbLignes(), nbProcessus()), rangLocal());
  MaillageT& m = *partie.maillage;
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) m.donneQualiteN()[k] = 1 + partie.noeudsGlobaux[k] % 3;
  construitTopologieNoeuds(m, true);
  m.echangePoidsNoeudsExternes();
  m.construitListesNoeudsExternes();
  const int moi = rangLocal(), p = moi ^ 1;
  if (p >= nbProcessus()) return;
  const int nE = m.nbElementsLocaux(), nN = m.donneNbNoeuds();
  for (int s : {1, 2, 3}) {
    int mE = -1, mN = -1;
    std::vector<int> E(nE, -1), N(nN + 1, -1);
    if (s == 1) m.bandeGains1(p, mE, mN, E.data(), N.data());
    if (s == 2) m.bandeGains2(p, mE, mN, E.data(), N.data());
    if (s == 3) m.bandeGains3(p, mE, mN, E.data(), N.data());
    EXPECT_EQ(mE, static_cast<int>(std::count(E.begin(), E.end(), p))) << s;
    EXPECT_EQ(mE + static_cast<int>(std::count(E.begin(), E.end(), -1)), nE) << s;
    EXPECT_EQ(mN, static_cast<int>(std::count(N.begin() + 1, N.end(), p))) << s;
    EXPECT_EQ(mN + static_cast<int>(std::count(N.begin() + 1, N.end(), -1)), nN) << s;
  }
  for (int s : {1, 2, 3, 4, 5, 18})
    for (double a : {0.0, 1.0}) {
      std::vector<int> oE(nE, moi), oN(nN + 1, moi);
      // the last quarter of the elements as if received from the partner
      for (int e = nE - nE / 4; e < nE; ++e) oE[e] = p;
      const int resultat = decide(m, s, a, 1.0, p, nE / 2, nN / 2, oE, oN, 1);
      EXPECT_GE(resultat, 0) << s;
      for (int e = 0; e < nE; ++e) EXPECT_TRUE(oE[e] == moi || oE[e] == p) << s;
      for (int n = 1; n <= nN; ++n) EXPECT_TRUE(oN[n] == moi || oN[n] == p) << s;
    }
}

} // namespace
