// Affinity strategies of a migration step on small distributed meshes of
// segments, every expected value worked out by hand from the fixture drawn
// above it. Processes beyond a fixture hold nothing and have no candidate.

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "parallele/migration/Affinites.h"
#include "parallele/migration/ParametresAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace essai;
using namespace KvPartitionnement;

namespace {

int rang() { return rangEssai(); }
int nbProcs() { return nbProcsEssai(); }

#define EXIGE_PROCESSUS(n)                                                                                          \
  if (nbProcs() < (n)) GTEST_SKIP() << "needs " << (n) << " processes"

// A graph of segments (1-based global nodes), nodes along x.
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

// Weights by global element and global node (entry 0 unused); 1 where absent.
struct Poids
{
  std::vector<int> E, N, Q;
};

int valeur(const std::vector<int>& v, int i) { return i < static_cast<int>(v.size()) ? v[i] : 1; }

// This process's part with the weights, node topology, sharing counts, the
// ghosts' weights and the ghosts' sharer lists: what the step builds before
// an affinity strategy.
PartieEssai prepare(const MaillageGenere& g, const std::vector<int>& procs, const Poids& p)
{
  PartieEssai partie = partieDe(g, procs, rang());
  MaillageT& m = *partie.maillage;
  for (int j = 0; j < m.nbElementsLocaux(); ++j) m.donnePoidE()[j] = valeur(p.E, partie.elementsGlobaux[j]);
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
    m.donnePoidN()[k] = valeur(p.N, partie.noeudsGlobaux[k]);
    m.donneQualiteN()[k] = valeur(p.Q, partie.noeudsGlobaux[k]);
  }
  construitTopologieNoeuds(m, true);
  m.echangePoidsNoeudsExternes();
  m.construitListesNoeudsExternes();
  return partie;
}

// ----- Fixture D (two processes) --------------------------------------------
//
//   global elements: e0 (1,2) e1 (2,3) on rank 0; e2 (3,4) e3 (3,5) e4 (5,6)
//   e5 (2,6) on rank 1. Rank 0 owns nodes 1, 2, 3 (E = 2, N = 3); rank 1 owns
//   4, 5, 6 (E = 4, N = 3) and holds 2 and 3 as ghosts.
//   Rank 0's sharings with 1: node 2 (c = 1, own count e = 2), node 3 (c = 2,
//   e = 1). Rank 1's vertex entries of 0: (3,0) twice, (2,0) once.
//   PoidE by element 2 3 1 1 1 5: PE = 5 and 8; PoidN by node 1 4 1 2 2 2:
//   PN = 6 and 6; QualiteN 3 at node 2, 2 at node 3, else 1.
const MaillageGenere maillageD = segments(6, {1, 2, 2, 3, 3, 4, 3, 5, 5, 6, 2, 6});
const std::vector<int> procsD = {0, 0, 1, 1, 1, 1};

Poids poidsD(int qualiteNoeud3 = 2) { return {{2, 3, 1, 1, 1, 5}, {0, 1, 4, 1, 2, 2, 2}, {0, 1, 3, qualiteNoeud3}}; }

std::vector<int> candidatsD()
{
  if (rang() == 0) return {1};
  if (rang() == 1) return {0};
  return {};
}

// ----- Fixture T (three processes) ------------------------------------------
//
//   e0 (1,2) e1 (2,3) on rank 0; e2 (3,4) e3 (4,5) e9 (4,10) on rank 1;
//   e4 (5,6) e5 (6,3) e6 (7,8) e7 (8,9) e8 (6,10) e10 (11,12) on rank 2.
//   Owners: 1 2 3 rank 0; 4 5 10 rank 1 (numbers 1 2 3); 6 7 8 9 11 12 rank 2
//   (numbers 1..6). E, N: 2, 3 / 3, 3 / 6, 6.
//   Rank 0: node 3 shared with 1 and 2, each c = 1, e = 1.
//   Rank 1: ghost (3,0) used once; nodes 5 and 10 shared with 2, c = e = 1.
//   Rank 2: ghosts (3,0), (2,1), (3,1), each used once; pieces {e4 e5 e8}
//   (own node 6), {e6 e7} (7 8 9), {e10} (11 12).
//   QualiteN 4 at node 3, 2 at node 5, 3 at node 10.
const MaillageGenere maillageT = segments(12, {1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 3, 7, 8, 8, 9, 6, 10, 4, 10, 11, 12});
const std::vector<int> procsT = {0, 0, 1, 1, 2, 2, 2, 2, 2, 1, 2};
const Poids poidsT = {{}, {}, {0, 1, 1, 4, 1, 2, 1, 1, 1, 1, 3}};

std::vector<int> candidatsT(bool doubles)
{
  switch (rang()) {
  case 0: return doubles ? std::vector<int>{1, 2, 2} : std::vector<int>{1, 2};
  case 1: return {0, 2};
  case 2: return doubles ? std::vector<int>{0, 0, 1} : std::vector<int>{0, 1};
  default: return {};
  }
}

// ----- Running one strategy -------------------------------------------------

template <class T>
std::vector<T> prend(T*& tableau, int n)
{
  std::vector<T> v;
  if (tableau) v.assign(tableau, tableau + n);
  delete[] tableau;
  tableau = nullptr;
  return v;
}

struct Appel
{
  Appel(int code, double a = 0.5, double b = 2.0, const ParametresAction* parametres = nullptr)
      : code(code), a(a), b(b), parametres(parametres)
  {
  }
  int code;
  double a, b;
  double capacite = 1.0;                        // 11, 12
  const ParametresAction* parametres; // 18
  int seuil = 0;                                // 7
  std::vector<int> destinations;                // 9, 13, 15 (per local element)
};

struct Sortie
{
  bool table = false;
  std::vector<float> amities;
  std::vector<int> elements, noeuds, propres, autres, poidsElements, poidsNoeuds, orphelins;
  std::vector<double> capacites;
  double moyenneE = -1, moyenneN = -1, moyenneC = -1;
  std::vector<int> etiquettesElements, etiquettesNoeuds, drapeaux;
};

Sortie lance(const Appel& x, MaillageT& m, const std::vector<int>& candidats)
{
  const int n = static_cast<int>(candidats.size());
  const int* c = candidats.data();
  Sortie s;
  int *E = nullptr, *N = nullptr, *u = nullptr, *v = nullptr;
  double* cap = nullptr;
  float* t = nullptr;
  switch (x.code) {
  case 0: t = amitieCharge(x.a, x.b, n, c, E, N, m); break;
  case 1: t = amitieInterfacePenalisee(x.a, x.b, n, c, E, N, m); break;
  case 2: t = amitieProduit(x.a, x.b, n, c, E, N, m); break;
  case 3: t = amitieQualite(x.a, x.b, n, c, E, N, u, v, m); break;
  case 5: t = amitieInterfaceDominante(x.a, x.b, n, c, E, N, m); break;
  case 6: t = amitieEquilibreNoeuds(x.a, x.b, n, c, E, N, m); break;
  case 7: {
    s.etiquettesElements.assign(m.nbElementsLocaux() + 1, -9);
    s.etiquettesNoeuds.assign(m.donneNbNoeuds() + 1, -9);
    std::vector<int> externes(m.nbNoeudsRecouvrement() + 1, -9);
    const int P = m.numeroteComposantes(s.etiquettesElements.data(), s.etiquettesNoeuds.data(), externes.data());
    t = amitieMorceaux(P, s.etiquettesElements.data(), s.etiquettesNoeuds.data(), externes.data(), x.seuil, n, c, E,
                       N, m);
    s.etiquettesElements.pop_back();
    break;
  }
  case 8:
  case 10:
    t = (x.code == 8 ? amitiePoids : amitiePoidsQualite)(x.a, x.b, n, c, E, N, u, v, s.moyenneE, s.moyenneN, m);
    break;
  case 9: t = amitieDestinations(x.destinations.data(), n, c, E, N, m); break;
  case 11:
    t = amitieCapacite(x.capacite, x.a, x.b, n, c, E, N, u, v, cap, s.moyenneE, s.moyenneN, s.moyenneC, m);
    break;
  case 14: t = amitieEcartBrut(x.a, x.b, n, c, E, N, m); break;
  case 17: {
    s.drapeaux.assign(m.donneNbNoeuds() + 1, -9);
    s.orphelins.assign(n + 1, -9);
    t = amitieNoeudsOrphelins(s.drapeaux.data(), n, c, E, N, s.orphelins.data(), m);
    s.orphelins.pop_back();
    break;
  }
  case 18: t = amitieQualiteUneSeuleFois(x.a, x.b, x.parametres, n, c, E, N, u, v, m); break;
  default: ADD_FAILURE() << "code " << x.code;
  }
  s.table = t != nullptr;
  s.amities = prend(t, n);
  s.elements = prend(E, n);
  s.noeuds = prend(N, n);
  if (x.code == 3 || x.code == 18) {
    s.propres = prend(u, n);
    s.autres = prend(v, n);
  } else {
    s.poidsElements = prend(u, n);
    s.poidsNoeuds = prend(v, n);
  }
  s.capacites = prend(cap, n);
  return s;
}

using Affinites = std::vector<float>;

// ----- One table of cases per code ------------------------------------------

struct Cas
{
  std::string nom;
  char fixture;  // 'D' or 'T'
  bool doubles;  // T: rank 0 and rank 2 list each other twice
  Appel appel;
  int qualiteNoeud3; // D only
  std::vector<Affinites> attendu; // per rank of the fixture
};

void verifie(const Cas& cas)
{
  SCOPED_TRACE(cas.nom);
  const bool d = cas.fixture == 'D';
  PartieEssai partie = d ? prepare(maillageD, procsD, poidsD(cas.qualiteNoeud3)) : prepare(maillageT, procsT, poidsT);
  const std::vector<int> candidats = d ? candidatsD() : candidatsT(cas.doubles);
  const Sortie s = lance(cas.appel, *partie.maillage, candidats);
  if (rang() < static_cast<int>(cas.attendu.size())) {
    ASSERT_TRUE(s.table);
    EXPECT_EQ(s.amities, cas.attendu[rang()]);
  } else {
    EXPECT_FALSE(s.table);
    EXPECT_TRUE(s.elements.empty());
  }
}

void verifieTous(const std::vector<Cas>& cas)
{
  for (const Cas& c : cas) {
    if (nbProcs() < (c.fixture == 'D' ? 2 : 3)) continue;
    verifie(c);
  }
}

TEST(Affinites, code0Charge)
{
  EXIGE_PROCESSUS(2);
  // D: a|dE| = 0.5 x 2 = 1, then b = 2 per entry: rank 0 has no entry of 1
  // but the sharings c = 1 and 2 (2 + 4); rank 1 has three entries of 0.
  // T with a rank listed twice: each listing gets the same sum.
  verifieTous({
      {"D", 'D', false, {0}, 2, {{7.0f}, {7.0f}}},
      {"D sans poids d'interface", 'D', false, {0, 0.5, 0.0}, 2, {{1.0f}, {1.0f}}},
      {"T listes doubles", 'T', true, {0}, 2, {{2.5f, 5.5f, 5.5f}, {2.5f, 7.0f}, {5.5f, 5.5f, 7.0f}}},
  });
}

TEST(Affinites, code14EcartBrut)
{
  EXIGE_PROCESSUS(2);
  // |dE| + |dN|, no weight at all.
  verifieTous({
      {"D", 'D', false, {14, 9.0, 9.0}, 2, {{2.0f}, {2.0f}}},
      {"T", 'T', false, {14, 9.0, 9.0}, 2, {{1.0f, 7.0f}, {1.0f, 6.0f}, {7.0f, 6.0f}}},
  });
}

TEST(Affinites, code1InterfacePenalisee)
{
  EXIGE_PROCESSUS(2);
  // Rank 0's score toward 1: node 2 (c = 1 <= e = 2) 1 x 3, node 3 (c = 2 > 1)
  // 7500 x 2 x Q3. Rank 1's score is 0. Both add 1 + 2 x score.
  //   Q3 = 2: 3 + 30000 = 30003, affinity 60007.
  //   Q3 = 300000: 3 + 4 500 000 000 wraps to 205032707, sent as it is;
  //     2 x 205032707 = 410065414 rounds to the float 410065408, and adding 1
  //     leaves it there.
  //   Q3 = 200000: 3 000 000 003 wraps negative: 2147483647 is sent; the
  //     float of 2 x 2147483647 is 2^32.
  verifieTous({
      {"interface ordinaire", 'D', false, {1}, 2, {{60007.0f}, {60007.0f}}},
      {"score qui deborde en restant positif", 'D', false, {1}, 300000, {{410065408.0f}, {410065408.0f}}},
      {"score negatif remplace", 'D', false, {1}, 200000, {{4294967296.0f}, {4294967296.0f}}},
      // T: every count equals this process's (f = c): rank 0 sends 1 x 4 to
      // both, rank 1 sends 1 x 2 + 1 x 3 = 5 to rank 2.
      {"T effectifs egaux", 'T', false, {1}, 2, {{8.5f, 11.5f}, {8.5f, 13.0f}, {11.5f, 13.0f}}},
  });
}

TEST(Affinites, code2Produit)
{
  EXIGE_PROCESSUS(2);
  // Load term 1 times interface term 2 + 4 (rank 0) or 3 x 2 (rank 1); b = 0
  // leaves the load term, not 0.
  verifieTous({
      {"D", 'D', false, {2}, 2, {{6.0f}, {6.0f}}},
      {"D b nul", 'D', false, {2, 0.5, 0.0}, 2, {{1.0f}, {1.0f}}},
      {"T", 'T', false, {2, 1.0, 1.0}, 2, {{1.0f * 1.0f, 7.0f * 1.0f}, {1.0f * 1.0f, 6.0f * 2.0f}, {7.0f, 12.0f}}},
  });
}

TEST(Affinites, code3Qualite)
{
  EXIGE_PROCESSUS(2);
  // D: rank 0: 1 + b(3-1)1 + b(2-1)2 = 9; rank 1: 1 + b(2-1) twice + b(3-1).
  // T: rank 0 toward 1: 0.5 + b(4-1)1 = 6.5; toward 2: 2 + 1.5 + 6 = 9.5;
  //    rank 1 toward 0: 0.5 + b(4-1) for its entry (3,0); toward 2:
  //    1.5 + 1.5 + b(2-1) + b(3-1) = 9; rank 2 mirrors both.
  verifieTous({
      {"D", 'D', false, {3}, 2, {{9.0f}, {9.0f}}},
      {"T", 'T', false, {3}, 2, {{6.5f, 9.5f}, {6.5f, 9.0f}, {9.5f, 9.0f}}},
  });
}

TEST(Affinites, code5InterfaceDominante)
{
  EXIGE_PROCESSUS(2);
  // Only node 3 (c = 2 > e = 1) counts: c Q = 4 from rank 0; 1 + 2 x 4.
  // With Q3 = 300000 the score 600000 stays well inside 32 bits.
  verifieTous({
      {"D", 'D', false, {5}, 2, {{9.0f}, {9.0f}}},
      {"D grande qualite", 'D', false, {5}, 300000, {{1200001.0f}, {1200001.0f}}},
      // T: no count exceeds this process's, only the load terms remain.
      {"T effectifs egaux", 'T', false, {5}, 2, {{0.5f, 3.5f}, {0.5f, 3.0f}, {3.5f, 3.0f}}},
  });
}

TEST(Affinites, code6EquilibreNoeuds)
{
  EXIGE_PROCESSUS(2);
  // D: rank 0: 1, then node 2: 2 x 3 x (1-2)^2 / 3 = 2, node 3:
  //    2 x 2 x (2-1)^2 / 3 = 4/3; rank 1 reaches the same terms through its
  //    ghosts (owner's counts 2 and 1 against its own 1 and 2).
  // T: every count equals its partner's: only the load terms remain.
  const float quatreTiers = static_cast<float>(4.0 / 3.0);
  const float d = 1.0f + 0.0f + 2.0f + quatreTiers;
  verifieTous({
      {"D", 'D', false, {6}, 2, {{d}, {d}}},
      {"T effectifs egaux", 'T', false, {6}, 2, {{0.5f, 3.5f}, {0.5f, 3.0f}, {3.5f, 3.0f}}},
  });
}

TEST(Affinites, code8Poids)
{
  EXIGE_PROCESSUS(2);
  // a|PE - PE'| = 0.5 x 3, |PN - PN'| = 0; rank 0: b Q c = 2x3x1 + 2x2x2;
  // rank 1: b Qg per entry = 4 + 4 + 6.
  verifieTous({{"D", 'D', false, {8}, 2, {{15.5f}, {15.5f}}}});
}

TEST(Affinites, code10PoidsQualite)
{
  EXIGE_PROCESSUS(2);
  // As code 8 with qualities less one: 1.5 + 4 + 4 and 1.5 + 2 + 2 + 4.
  verifieTous({{"D", 'D', false, {10}, 2, {{9.5f}, {9.5f}}}});
}

TEST(Affinites, code11Capacite)
{
  EXIGE_PROCESSUS(2);
  // Loads L = 5 + 6 = 11 and 14. Capacity 1 everywhere: D = +-3, first term
  // 9 x (1 + 1) = 18, then code 8's interface terms (6 + 8 or 4 + 4 + 6).
  verifieTous({{"capacites 1", 'D', false, {11}, 2, {{32.0f}, {32.0f}}}});
  // Rank 1 at capacity 2 (h = 2): rank 0 sees D = 14 div 4 - 11 = -8, rank 1
  // D = 11 - 14 div 4 = 8; 64 x (1 + 1/4) = 80.
  PartieEssai partie = prepare(maillageD, procsD, poidsD());
  Appel x{11};
  x.capacite = rang() == 1 ? 2.0 : 1.0;
  const Sortie s = lance(x, *partie.maillage, candidatsD());
  const int P = nbProcs();
  if (rang() == 0) {
    EXPECT_EQ(s.amities, Affinites{94.0f});
    EXPECT_EQ(s.capacites, std::vector<double>{2.0});
  } else if (rang() == 1) {
    EXPECT_EQ(s.amities, Affinites{94.0f});
    EXPECT_EQ(s.capacites, std::vector<double>{1.0});
  }
  // Every process in the means, those without candidates too.
  EXPECT_EQ(s.moyenneE, static_cast<double>(13.0f / static_cast<float>(P)));
  EXPECT_EQ(s.moyenneN, static_cast<double>(12.0f / static_cast<float>(P)));
  EXPECT_EQ(s.moyenneC, static_cast<double>(static_cast<float>(100 * P + 100) / static_cast<float>(100 * P)));
}

TEST(Affinites, code9Destinations)
{
  EXIGE_PROCESSUS(2);
  // D: rank 0 proposes e1 to 1, rank 1 proposes e2, e3, e5 to 0: 1 + 3.
  // T, listed twice: a destination counts toward its last listing only.
  //   rank 0: e0, e1 to 2 (M = 0 0 2); rank 1: e2 to 0, e9 to 2 (M = 1 1);
  //   rank 2: e4 to 1, e5 to 0 (M = 0 1 1). The listings pair in order.
  auto destinations = [](char f) -> std::vector<int> {
    if (f == 'D') {
      if (rang() == 0) return {-1, 1};
      if (rang() == 1) return {0, 0, -1, 0};
      return {};
    }
    switch (rang()) {
    case 0: return {2, 2};
    case 1: return {0, -1, 2};
    case 2: return {1, 0, -1, -1, -1, -1};
    default: return {};
    }
  };
  std::vector<Cas> cas = {
      {"D", 'D', false, {9}, 2, {{4.0f}, {4.0f}}},
      {"T listes doubles", 'T', true, {9}, 2, {{1.0f, 0.0f, 3.0f}, {1.0f, 2.0f}, {0.0f, 3.0f, 2.0f}}},
  };
  for (Cas& c : cas) c.appel.destinations = destinations(c.fixture);
  verifieTous(cas);
}

TEST(Affinites, code18QualiteUneSeuleFois)
{
  EXIGE_PROCESSUS(2);
  // Count sent: sum of (Q - 1) c = 2 x 1 + 1 x 2 = 4 from rank 0; affinity as
  // code 3. Once rank 0 has played strategy 18 with 1 its affinity for 1 is
  // 0; rank 1's own flags still allow 0.
  const int P = nbProcs();
  ParametresAction18 neuf(18, P), joue(18, P);
  if (rang() == 0) joue.interdit(1);
  const ParametresAction15 autre(15, 2);
  verifieTous({
      {"drapeaux neufs", 'D', false, {18, 0.5, 2.0, &neuf}, 2, {{9.0f}, {9.0f}}},
      {"deja joue avec 1", 'D', false, {18, 0.5, 2.0, &joue}, 2, {{0.0f}, {9.0f}}},
      {"sans ParametresAction18", 'D', false, {18, 0.5, 2.0, &autre}, 2, {{9.0f}, {9.0f}}},
      {"sans parametres", 'D', false, {18}, 2, {{9.0f}, {9.0f}}},
  });
}

// ----- Further outputs ------------------------------------------------------

TEST(Affinites, effectifsEtComptesDeQualite)
{
  EXIGE_PROCESSUS(3);
  PartieEssai partie = prepare(maillageT, procsT, poidsT);
  for (int code : {3, 18}) {
    SCOPED_TRACE("code " + std::to_string(code));
    const Sortie s = lance(Appel{code}, *partie.maillage, candidatsT(false));
    // Code 3 counts the sharings with a quality above 1; code 18 sums
    // (Q - 1) c over them: node 3 gives 3, nodes 5 and 10 give 1 and 2.
    const bool somme = code == 18;
    switch (rang()) {
    case 0:
      EXPECT_EQ(s.elements, (std::vector<int>{3, 6}));
      EXPECT_EQ(s.noeuds, (std::vector<int>{3, 6}));
      EXPECT_EQ(s.propres, (std::vector<int>{somme ? 3 : 1, somme ? 3 : 1}));
      EXPECT_EQ(s.autres, (std::vector<int>{0, 0}));
      break;
    case 1:
      EXPECT_EQ(s.elements, (std::vector<int>{2, 6}));
      EXPECT_EQ(s.propres, (std::vector<int>{0, somme ? 3 : 2}));
      EXPECT_EQ(s.autres, (std::vector<int>{somme ? 3 : 1, 0}));
      break;
    case 2:
      EXPECT_EQ(s.elements, (std::vector<int>{2, 3}));
      EXPECT_EQ(s.propres, (std::vector<int>{0, 0}));
      EXPECT_EQ(s.autres, (std::vector<int>{somme ? 3 : 1, somme ? 3 : 2}));
      break;
    default: EXPECT_FALSE(s.table);
    }
  }
}

TEST(Affinites, sommesDePoidsEtMoyennes)
{
  EXIGE_PROCESSUS(2);
  PartieEssai partie = prepare(maillageD, procsD, poidsD());
  const int P = nbProcs();
  for (int code : {8, 10, 11}) {
    SCOPED_TRACE("code " + std::to_string(code));
    const Sortie s = lance(Appel{code}, *partie.maillage, candidatsD());
    if (rang() == 0) {
      EXPECT_EQ(s.poidsElements, std::vector<int>{8});
      EXPECT_EQ(s.poidsNoeuds, std::vector<int>{6});
      EXPECT_EQ(s.elements, std::vector<int>{4});
    } else if (rang() == 1) {
      EXPECT_EQ(s.poidsElements, std::vector<int>{5});
      EXPECT_EQ(s.poidsNoeuds, std::vector<int>{6});
      EXPECT_EQ(s.noeuds, std::vector<int>{3});
    } else {
      EXPECT_TRUE(s.poidsElements.empty());
    }
    EXPECT_EQ(s.moyenneE, static_cast<double>(13.0f / static_cast<float>(P)));
    EXPECT_EQ(s.moyenneN, static_cast<double>(12.0f / static_cast<float>(P)));
    if (code == 11) {
      EXPECT_EQ(s.moyenneC, 1.0);
    }
  }
}

// No candidate anywhere: no table, no outputs, and the means still gather
// every process. Process r holds the lone segment (2r+1, 2r+2) with element
// weight r + 1 and node weights 2 and 3; capacity 1 + r.
TEST(Affinites, sansCandidat)
{
  const int P = nbProcs();
  std::vector<int> lignes, procs;
  Poids poids;
  poids.N.push_back(0);
  for (int r = 0; r < P; ++r) {
    lignes.insert(lignes.end(), {2 * r + 1, 2 * r + 2});
    procs.push_back(r);
    poids.E.push_back(r + 1);
    poids.N.insert(poids.N.end(), {2, 3});
  }
  PartieEssai partie = prepare(segments(2 * P, lignes), procs, poids);
  const float sommeE = static_cast<float>(P * (P + 1) / 2);
  for (int code : {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 14, 17, 18}) {
    SCOPED_TRACE("code " + std::to_string(code));
    Appel x{code};
    x.capacite = 1.0 + rang();
    x.destinations = {-1};
    const Sortie s = lance(x, *partie.maillage, {});
    EXPECT_FALSE(s.table);
    EXPECT_TRUE(s.elements.empty() && s.noeuds.empty() && s.poidsElements.empty() && s.capacites.empty());
    if (code == 8 || code == 10 || code == 11) {
      EXPECT_EQ(s.moyenneE, static_cast<double>(sommeE / static_cast<float>(P)));
      EXPECT_EQ(s.moyenneN, static_cast<double>(static_cast<float>(5 * P) / static_cast<float>(P)));
    }
    if (code == 11) {
      EXPECT_EQ(s.moyenneC, static_cast<double>(100.0f * sommeE / static_cast<float>(100 * P)));
    }
  }
}

// ----- Pieces (code 7) ------------------------------------------------------

TEST(Affinites, code7Morceaux)
{
  EXIGE_PROCESSUS(2);
  // D: one piece on each side, the largest, which stays: nothing goes.
  {
    PartieEssai partie = prepare(maillageD, procsD, poidsD());
    Appel x{7};
    x.seuil = 100;
    const Sortie s = lance(x, *partie.maillage, candidatsD());
    if (rang() < 2) {
      EXPECT_EQ(s.amities, Affinites{0.0f});
      EXPECT_EQ(s.etiquettesElements, std::vector<int>(rang() == 0 ? 2 : 4, -1));
    }
  }
  if (nbProcs() < 3) return;
  // T, rank 2: piece 1 {e4 e5 e8} (size 3 + 1) touches rank 0 once (ghost
  // (3,0)) and rank 1 twice (ghosts (2,1), (3,1)): it goes to 1. Piece 2
  // (size 5) is the largest and stays. Piece 3 (size 3) touches nobody: first
  // candidate, rank 0. Ranks 0 and 1 are one piece each.
  struct CasMorceaux
  {
    int seuil;
    std::vector<Affinites> attendu;
    std::vector<int> elements2, noeuds2; // rank 2's rewritten labels (nodes 1..6)
  };
  const std::vector<CasMorceaux> cas = {
      {4, {{0.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}}, {1, 1, -1, -1, 1, 0}, {1, -1, -1, -1, 0, 0}},
      // Piece 1 is now above the threshold and stays too.
      {3, {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}}, {-1, -1, -1, -1, -1, 0}, {-1, -1, -1, -1, 0, 0}},
  };
  for (const CasMorceaux& c : cas) {
    SCOPED_TRACE("seuil " + std::to_string(c.seuil));
    PartieEssai partie = prepare(maillageT, procsT, poidsT);
    Appel x{7};
    x.seuil = c.seuil;
    const Sortie s = lance(x, *partie.maillage, candidatsT(false));
    if (rang() > 2) continue;
    EXPECT_EQ(s.amities, c.attendu[rang()]);
    if (rang() == 2) {
      EXPECT_EQ(s.etiquettesElements, c.elements2);
      EXPECT_EQ(std::vector<int>(s.etiquettesNoeuds.begin() + 1, s.etiquettesNoeuds.end()), c.noeuds2);
    } else {
      EXPECT_EQ(s.etiquettesElements, std::vector<int>(rang() == 0 ? 2 : 3, -1));
    }
  }
}

// ----- Orphan nodes (code 17) -----------------------------------------------

// Rank 0 owns nodes 1 2 3 and holds elements (1,2) and (2, <2 of rank 1>);
// rank 1 owns nodes 1 2 and holds (<3 of rank 0>, 1). Node 3 of rank 0 and
// node 2 of rank 1 are used only by the other process: one orphan each, each
// held by the other.
TEST(Affinites, code17NoeudsOrphelins)
{
  EXIGE_PROCESSUS(2);
  const int r = rang();
  std::vector<Paire> t;
  int nbNoeuds = 0;
  if (r == 0) {
    t = {{1, 0}, {2, 0}, {2, 0}, {2, 1}};
    nbNoeuds = 3;
  } else if (r == 1) {
    t = {{3, 0}, {1, 1}};
    nbNoeuds = 2;
  }
  const std::vector<double> x(static_cast<std::size_t>(nbNoeuds) + 1, 0.0);
  MaillageTEssai m(1, r, nbNoeuds, 1, static_cast<int>(t.size()) / 2, 2, 0, x.data(), t.data(), nullptr, nullptr);
  construitTopologieNoeuds(m, true);
  const std::vector<int> candidats = r < 2 ? std::vector<int>{1 - r} : std::vector<int>{};
  const Sortie s = lance(Appel{17}, m, candidats);
  if (r == 0) {
    EXPECT_EQ(s.amities, Affinites{20.0f});
    EXPECT_EQ(s.orphelins, std::vector<int>{1});
    EXPECT_EQ(s.drapeaux, (std::vector<int>{1, 1, 1, 0}));
  } else if (r == 1) {
    EXPECT_EQ(s.amities, Affinites{20.0f});
    EXPECT_EQ(s.drapeaux, (std::vector<int>{1, 1, 0}));
  }
  // Fixture D has no orphan: every affinity 0, slot 0 holds 0.
  PartieEssai partie = prepare(maillageD, procsD, poidsD());
  const Sortie d = lance(Appel{17}, *partie.maillage, candidatsD());
  if (r < 2) {
    EXPECT_EQ(d.amities, Affinites{0.0f});
    EXPECT_EQ(d.orphelins, std::vector<int>{0});
    EXPECT_EQ(d.drapeaux, (std::vector<int>{0, 1, 1, 1}));
  }
}

} // namespace
