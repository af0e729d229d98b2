// Iteration strategies 8, 10 and 11 (the receiving side of a pair re-splits
// its entities) on a line of 8 elements split between ranks 0 and 1; rank 0
// plays the receiving side with partner 1, the other ranks only take part in
// the collective set-up.
//
// Keys, traces and move counts were traced by hand from the rules.

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "parallele/KwdObj.h"
#include "parallele/migration/PoidsQualite.h"
#include "parallele/ListeChainee.h"
#include "parallele/migration/TableGains.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::CLE_ABSENTE;
using KvPartitionnement::MaillageT;
using V = std::vector<int>;

namespace {

constexpr int LOIN = INT_MAX;

int rangLocal() { return contexteParallele->donneRang(); }
int nbProcessus() { return contexteParallele->donneNbProcesseurs(); }

// Line 1..9: elements (1,2) .. (4,5) on rank 0, (5,6) .. (8,9) on rank 1;
// node 5 is rank 0's. Own nodes are numbered in global order, so rank 0's
// node k is global node k and its element e global element e.
PartieEssai ligne(const std::map<int, int>& Q = {})
{
  MaillageGenere g;
  g.dimension = 1;
  g.nbSommets = 2;
  g.nbNoeuds = 9;
  for (int n = 1; n <= 9; ++n) g.coordonnees.push_back(n);
  for (int i = 1; i < 9; ++i) {
    g.lignes.push_back(i);
    g.lignes.push_back(i + 1);
  }
  PartieEssai partie = partieDe(g, {0, 0, 0, 0, 1, 1, 1, 1}, rangLocal());
  MaillageT& m = *partie.maillage;
  for (int k = 1; k <= m.donneNbNoeuds(); ++k)
    if (Q.count(partie.noeudsGlobaux[k])) m.donneQualiteN()[k] = Q.at(partie.noeudsGlobaux[k]);
  construitTopologieNoeuds(m, true);
  m.echangePoidsNoeudsExternes();
  return partie;
}

#define EXIGE_DEUX_PROCESSUS()                                                                                       \
  if (nbProcessus() < 2) GTEST_SKIP() << "needs 2 processes"

TEST(ListesEntiers, valeurEnPositionEtRetireTete)
{
  KvPartitionnement::NoeudListe* l = nullptr;
  for (int v : {30, 20, 10}) KvPartitionnement::ajouteEnTete(l, v);
  const int attendu[][2] = {{-1, 10}, {0, 10}, {1, 10}, {2, 20}, {3, 30}};
  for (const auto& c : attendu) EXPECT_EQ(KvPartitionnement::valeurEnPosition(l, c[0]), c[1]) << c[0];
  KvPartitionnement::retireTete(l);
  EXPECT_EQ(KvPartitionnement::longueurListe(l), 2);
  EXPECT_EQ(KvPartitionnement::valeurEnPosition(l, 1), 20);
  KvPartitionnement::retireTete(l);
  KvPartitionnement::retireTete(l);
  EXPECT_EQ(l, nullptr);
  KvPartitionnement::retireTete(l); // an empty list stays empty
  EXPECT_EQ(l, nullptr);
}

TEST(AffinageGains, termesEquilibre)
{
  const double r2 = std::sqrt(2.0);
  struct Cas
  {
    long long w, donneur, receveur;
    double cible, attendu;
  };
  const Cas cas[] = {
      {1, 10, 0, 5.0, -18.0 / (5.0 * r2)}, // 16 + 16 - 25 - 25
      {2, 3, 3, 3.0, 8.0 / (3.0 * r2)},    // balanced loads: any move costs
      {1, 10, 0, 0.0, 0.0},                // no target: no balance term
      {1, 10, 0, -2.0, 0.0},
  };
  for (const Cas& c : cas) {
    EXPECT_NEAR(MaillageT::variationEquilibre(c.w, c.donneur, c.receveur, c.cible), c.attendu, 1e-12) << c.cible;
    // Unit capacities: the same change over 2 K instead of sqrt(2) T.
    EXPECT_NEAR(MaillageT::variationEquilibreCapacites(c.w, c.donneur, c.receveur, 1.0, 1.0, c.cible),
                c.attendu * r2 / 2.0, 1e-12)
        << c.cible;
  }
  // Loads 10 and 0 on capacities 2 and 1, relative target 2.5: deviations
  // 2.5 and -2.5 become 2 and -1.5.
  EXPECT_NEAR(MaillageT::variationEquilibreCapacites(1, 10, 0, 2.0, 1.0, 2.5), -6.25 / 5.0, 1e-12);
}

TEST(AffinageGains, clesDistance)
{
  EXIGE_DEUX_PROCESSUS();
  PartieEssai partie = ligne({{5, 3}});
  const MaillageT& m = *partie.maillage;
  if (rangLocal() == 0) {
    // Elements (3,4) (4,5) and nodes 4, 5 on the partner's side.
    const V E{0, 0, 1, 1}, N{0, 0, 0, 0, 1, 1};
    const V dN{LOIN, 5, 4, 2, 0, 0};
    // Node 5 (Q 3): its partner element (5,6) and its own (4,5) on the
    // partner's side, s = -3 - 3, taken back costs 6.
    const double noeuds[] = {0, 1.0 + 0.0005, 2.0 + 0.0004, 0.0002, 2.0, 6.0};
    for (int k = 1; k <= 5; ++k) EXPECT_DOUBLE_EQ(m.gainNoeudDistance(1, k, E.data(), N.data(), dN.data()), noeuds[k]) << k;
    const V loin(6, LOIN);
    EXPECT_EQ(m.gainNoeudDistance(1, 3, E.data(), N.data(), loin.data()), CLE_ABSENTE);
    const double elements[] = {2.0 + 0.00005 * 9, 2.0 + 0.00005 * 6, 0.0001, 4.0};
    for (int e = 0; e < 4; ++e)
      EXPECT_NEAR(m.gainElementDistance(1, e, E.data(), N.data(), dN.data(), nullptr), elements[e], 1e-12) << e;
    EXPECT_EQ(m.gainElementDistance(1, 1, E.data(), N.data(), loin.data(), nullptr), CLE_ABSENTE);
    // Node 1 alone reached: the unreached vertex still counts its distance.
    const V un{LOIN, 1, LOIN, LOIN, LOIN, LOIN};
    EXPECT_NEAR(m.gainElementDistance(1, 0, E.data(), N.data(), un.data(), nullptr), 2.0 + 0.00005 * (1.0 + LOIN),
                1e-6);
  } else if (rangLocal() == 1) {
    // Element (5,6): ghost 5 (its owner's Q 3) counts on the partner's side.
    const V E{1, 1, 1, 1}, N{1, 1, 1, 1, 1}, dN{LOIN, 3, LOIN, LOIN, LOIN}, dG{0};
    EXPECT_DOUBLE_EQ(m.gainElementDistance(0, 0, E.data(), N.data(), dN.data(), dG.data()), -3.0 + 1.0 + 0.00015);
  }
}

enum class Code { huit, dix, onze };

int lance(const MaillageT& m, Code c, double a, double b, V& E, V& N, int PE0, int PN0, double TE, double TN)
{
  switch (c) {
  case Code::huit: return m.affineParGains(a, b, 1, PE0, PN0, E.data(), N.data(), TE, TN);
  case Code::dix: return m.recroitDepuisGraine(a, b, 1, 4, 4, E.data(), N.data(), TE, TN, PE0, PN0);
  case Code::onze:
    return m.affineParGainsCapacites(a, b, 1, 4, 4, E.data(), N.data(), TE, TN, 1.0, PE0, PN0, 1.0, 1.0);
  }
  return -1;
}

TEST(AffinageGains, moteur)
{
  EXIGE_DEUX_PROCESSUS();
  PartieEssai partie = ligne();
  if (rangLocal() != 0) return;
  const MaillageT& m = *partie.maillage;
  const int graine = m.elementEloigne();
  ASSERT_GE(graine, 0);
  V Egraine{0, 0, 0, 0};
  Egraine[graine] = 1;
  struct Cas
  {
    const char* nom;
    Code code;
    double a, b;
    V E, N; // on entry
    int PE0, PN0;
    double TE, TN;
    int coups;
    V Efin, Nfin;      // the split on return, or
    int partisE, partisN; // what went to the partner
  };
  const V ici4{0, 0, 0, 0}, ici6{0, 0, 0, 0, 0, 0}, loin4{1, 1, 1, 1}, loin6{0, 1, 1, 1, 1, 1};
  const V E2{0, 0, 1, 1}, N2{0, 0, 0, 0, 1, 1};
  const Cas cas[] = {
      // Everything already on the partner's side: no turn at all.
      {"charge propre nulle 8", Code::huit, 1, 1, loin4, loin6, 4, 4, 4, 4.5, 0, loin4, loin6, 0, 0},
      {"charge propre nulle 11", Code::onze, 1, 1, loin4, loin6, 4, 4, 4, 4.5, 0, loin4, loin6, 0, 0},
      // a = b = 0: every criterion is exactly 0, never taken.
      {"critere nul 8", Code::huit, 0, 0, E2, N2, 4, 4, 4, 4.5, 0, E2, N2, 0, 0},
      {"critere nul 11", Code::onze, 0, 0, E2, N2, 4, 4, 4, 4.5, 0, E2, N2, 0, 0},
      // Targets of 0: no balance term, and with b = 0 nothing pays.
      {"cibles nulles", Code::huit, 1, 0, ici4, ici6, 1, 1, 0, 0, 0, ici4, ici6, 0, 0},
      // An empty partner: code 8 hands it the far element (criterion -1),
      // then nothing pays; 11 has no seed, 10 no seed node.
      {"partenaire vide 8", Code::huit, 0, 0, ici4, ici6, 0, 0, 2, 2.5, 1, Egraine, ici6, 1, 0},
      {"partenaire vide 11", Code::onze, 0, 0, ici4, ici6, 0, 0, 2, 2.5, 0, ici4, ici6, 0, 0},
      {"partenaire vide 10", Code::dix, 1, 1, ici4, ici6, 0, 0, 2, 2.5, 0, ici4, ici6, 0, 0},
      // b = 0: loads alone. Elements 4 | 1 against 2.5 give one, nodes 5 | 1
      // against 3 give two; whichever entities, no key decides.
      {"b nul", Code::huit, 1, 0, ici4, ici6, 1, 1, 2.5, 3, 3, {}, {}, 1, 2},
  };
  for (const Cas& c : cas) {
    V E = c.E, N = c.N;
    ::testing::internal::CaptureStdout();
    const int coups = lance(m, c.code, c.a, c.b, E, N, c.PE0, c.PN0, c.TE, c.TN);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(coups, c.coups) << c.nom;
    if (!c.Efin.empty()) {
      EXPECT_EQ(E, c.Efin) << c.nom;
      EXPECT_EQ(N, c.Nfin) << c.nom;
      continue;
    }
    int partisE = 0, partisN = 0;
    for (int x : E) partisE += x == 1;
    for (std::size_t k = 1; k < N.size(); ++k) partisN += N[k] == 1;
    EXPECT_EQ(partisE, c.partisE) << c.nom;
    EXPECT_EQ(partisN, c.partisN) << c.nom;
  }
}

TEST(AffinageGains, egaliteDeClesAuDernierCreneau)
{
  // Rank 0 against rank 2, which shares nothing: every key is absent. Node 3
  // weighs 2, the others 1: with b = 0 both classes pay (own load 6, none on
  // the partner, target 3) on equal keys, and code 8 takes the later slot,
  // node 3, then node 1 (loads 3 and 3). Elements: no target, no term.
  if (nbProcessus() < 3) GTEST_SKIP() << "needs 3 processes";
  PartieEssai partie = ligne();
  if (rangLocal() != 0) return;
  const MaillageT& m = *partie.maillage;
  m.donnePoidN()[3] = 2;
  V E{0, 0, 0, 0}, N{0, 0, 0, 0, 0, 0};
  const int coups = m.affineParGains(1.0, 0.0, 2, 1, 0, E.data(), N.data(), 0.0, 3.0);
  m.donnePoidN()[3] = 1;
  EXPECT_EQ(coups, 2);
  EXPECT_EQ(E, (V{0, 0, 0, 0}));
  EXPECT_EQ(N, (V{0, 2, 0, 2, 0, 0}));
}

TEST(AffinageGains, creneauxEtRepetition)
{
  // Rank 0's line with uneven node weights 1 1 2 3 4 (classes of nodes 1 and
  // 2, 3, 4, 5), elements (2,3) and (4,5) on the partner's side, b = 0 and
  // no element target: only node moves pay, by balance alone (a move pays
  // when its giving side outweighs the other by more than its weight).
  EXIGE_DEUX_PROCESSUS();
  struct Cas
  {
    const char* nom;
    Code code;
    double a, b;
    V E, N;
    V PN, PE; // by node 1..5 and element
    int PE0, PN0;
    double TE, TN;
    int coups;
    V Efin, Nfin;
  };
  const V PN{1, 1, 2, 3, 4}, unN{1, 1, 1, 1, 1}, unE{1, 1, 1, 1};
  const V alterne{0, 1, 0, 1}, ici6{0, 0, 0, 0, 0, 0};
  const Cas cas[] = {
      // Loads 11 | 8: classes 1 and 2 pay equally, and the slots of both hold
      // nodes without a key (code 8 keys only node 5 at set-up): the later
      // slot, node 3, wins.
      {"egalite, 8", Code::huit, 1, 0, alterne, ici6, PN, unE, 4, 8, 0, 9.5, 1, alterne, {0, 0, 0, 1, 0, 0}},
      // Code 11 keys nodes 2, 3, 4 at 0 (their elements lie on both sides):
      // the first slot, node 2, keeps the tie.
      {"egalite, 11", Code::onze, 1, 0, alterne, ici6, PN, unE, 4, 8, 0, 9.5, 1, alterne, {0, 0, 1, 0, 0, 0}},
      // Code 10: seed node 2 with (1,2) (2,3); nodes 1 and 3 are both at
      // -1000 and, loads 10 | 7, both pay: the first slot, node 1, keeps it.
      {"egalite, 10", Code::dix, 1, 0, alterne, ici6, PN, unE, 4, 6, 0, 9.5, 1, {1, 1, 0, 0}, {0, 1, 1, 0, 0, 0}},
      // Loads 11 | 7: node 2 goes; its slot would next take node 1, which has
      // no key and would pay (10 | 8), but code 11 leaves the slot empty.
      {"creneau sans cle, 11", Code::onze, 1, 0, alterne, ici6, PN, unE, 4, 7, 0, 9.5, 1, alterne,
       {0, 0, 1, 0, 0, 0}},
      // Code 8 fills its slots whatever the key: classes 1, 2, 3 pay on equal
      // keys and the last of them, node 4, goes.
      {"creneau sans cle, 8", Code::huit, 1, 0, alterne, ici6, PN, unE, 4, 7, 0, 9.5, 1, alterne,
       {0, 0, 0, 0, 1, 0}},
      // An empty partner and a seed element of no weight: the seed goes, the
      // partner is still empty, the seed comes straight back: 2 moves - 2.
      {"repetition, graine sans poids, 8", Code::huit, 0, 0, {0, 0, 0, 0}, ici6, unN, {}, 0, 0, 2, 2.5, 0,
       {0, 0, 0, 0}, ici6},
      // b < 0 prefers positive keys: (3,4) comes back here at key 5e-5, its
      // key after the move is the same, and it goes again: 2 moves - 2.
      {"repetition, b negatif, 11", Code::onze, 0, -1, {0, 0, 1, 1}, {0, 0, 0, 0, 1, 1}, unN, unE, 4, 4, 4, 4.5, 0,
       {0, 0, 1, 1}, {0, 0, 0, 0, 1, 1}},
  };
  for (const Cas& c : cas) {
    PartieEssai partie = ligne();
    if (rangLocal() != 0) continue;
    const MaillageT& m = *partie.maillage;
    for (int k = 1; k <= 5; ++k) m.donnePoidN()[k] = c.PN[k - 1];
    for (int e = 0; e < 4; ++e) m.donnePoidE()[e] = c.PE.empty() ? 1 : c.PE[e];
    if (c.PE.empty()) m.donnePoidE()[m.elementEloigne()] = 0; // the seed weighs nothing
    V E = c.E, N = c.N;
    ::testing::internal::CaptureStdout();
    const int coups = lance(m, c.code, c.a, c.b, E, N, c.PE0, c.PN0, c.TE, c.TN);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(coups, c.coups) << c.nom;
    EXPECT_EQ(E, c.Efin) << c.nom;
    EXPECT_EQ(N, c.Nfin) << c.nom;
  }
}

TEST(RecroitDepuisGraine, graineEtTrace)
{
  EXIGE_DEUX_PROCESSUS();
  struct Cas
  {
    const char* nom;
    std::map<int, int> Q;
    V E;
    std::string trace;
    V Efin, Nfin;
  };
  const std::string entete = "0 UUUUUUUU UUUUUUUUUUUU\n1 \n1 \n";
  const Cas cas[] = {
      // Nodes 3, 4, 5 touch the received elements: node 3, the first, is the
      // seed and goes with (2,3) (3,4); 2 and 4 are next to them.
      {"premier noeud", {}, {0, 0, 1, 1},
       "2 0 nYYYY -1000.000000\n3 1 nYYYY 1000.000000\n4 0 nYYYY -1000.000000\n" + entete, {0, 1, 1, 0},
       {0, 0, 0, 1, 0, 0}},
      // Node 4 has the best quality.
      {"meilleure qualite", {{4, 5}}, {0, 0, 1, 1},
       "3 0 nYYYY -1000.000000\n4 1 nYYYY 1000.000000\n5 0 nYYYY -1000.000000\n" + entete, {0, 0, 1, 1},
       {0, 0, 0, 0, 1, 0}},
      // The partner sent nothing: no seed, nothing moves.
      {"sans graine", {}, {0, 0, 0, 0}, entete, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
  };
  for (const Cas& c : cas) {
    PartieEssai partie = ligne(c.Q);
    if (rangLocal() != 0) continue;
    const MaillageT& m = *partie.maillage;
    V E = c.E, N{0, 1, 1, 1, 1, 1}; // the split on entry plays no part
    // a = b = 0: no turn pays, the set-up alone shows.
    ::testing::internal::CaptureStdout();
    const int coups = m.recroitDepuisGraine(0, 0, 1, 4, 4, E.data(), N.data(), 2, 2.5, 4, 4);
    const std::string trace = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(coups, 0) << c.nom;
    EXPECT_EQ(trace, c.trace) << c.nom;
    EXPECT_EQ(E, c.Efin) << c.nom;
    EXPECT_EQ(N, c.Nfin) << c.nom;
  }
}

TEST(EquilibreParPoidsElements, moyenneAutourDesNoeuds)
{
  // Weights by global element 1 1 1 3 | 5 1 1 1. Node 5 (rank 0's) averages
  // its (4,5) and rank 1's (5,6): 8 / 2 = 4; node 4: 2; global node 6 (rank
  // 1's first): 3. Class trunc(1 + a trunc(b (m - 1))).
  EXIGE_DEUX_PROCESSUS();
  const double poidsGlobaux[] = {1, 1, 1, 3, 5, 1, 1, 1};
  struct Cas
  {
    double a, b;
    V rang0, rang1; // QualiteN of the own nodes 1.., by local number
  };
  const Cas cas[] = {
      {1.0, 1.0, {1, 1, 1, 2, 4}, {3, 1, 1, 1}},
      {2.0, 0.5, {1, 1, 1, 1, 3}, {3, 1, 1, 1}},
  };
  for (const Cas& c : cas) {
    PartieEssai partie = ligne();
    MaillageT& m = *partie.maillage;
    std::vector<double> w;
    for (int e = 0; e < m.nbElementsLocaux(); ++e) w.push_back(poidsGlobaux[partie.elementsGlobaux[e]]);
    m.equilibreParPoidsElements(w.data(), c.a, c.b);
    const V obtenu(m.donneQualiteN() + 1, m.donneQualiteN() + 1 + m.donneNbNoeuds());
    if (rangLocal() == 0) {
      EXPECT_EQ(obtenu, c.rang0) << c.a;
    } else if (rangLocal() == 1) {
      EXPECT_EQ(obtenu, c.rang1) << c.a;
    }
  }
}

TEST(EquilibreParPoidsElements, poidsParQualiteE)
{
  // Qualities 1 1 1 0.5 | 0.25 1 1 1: weights 1 1 1 2 | 4 1 1 1. PoidE
  // trunc(w - 1), then 1 where positive; node 5: (2 + 4) / 2 = 3, node 4:
  // 1.5 gives 1, global node 6: 2.5 gives 2; every PoidN 0.
  EXIGE_DEUX_PROCESSUS();
  PartieEssai partie = ligne();
  MaillageT& m = *partie.maillage;
  const double qualites[] = {1, 1, 1, 0.5, 0.25, 1, 1, 1};
  DossierTemporaire dossier;
  {
    std::ofstream f(dossier / "q.kwd");
    f << "{ QualiteE= " << m.nbElementsLocaux();
    for (int e = 0; e < m.nbElementsLocaux(); ++e) f << " " << qualites[partie.elementsGlobaux[e]];
    f << " }\n";
  }
  KvPartitionnement::KwdObj objet("KWD:", dossier / "q.kwd");
  ::testing::internal::CaptureStdout();
  KvPartitionnement::poidsElementsParQualiteE(m, objet, 1.0, 1.0);
  const std::string sortie = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(sortie, rangLocal() == 0 ? " fin " : "");
  const V Q(m.donneQualiteN() + 1, m.donneQualiteN() + 1 + m.donneNbNoeuds());
  const V PE(m.donnePoidE(), m.donnePoidE() + m.nbElementsLocaux());
  const int* pN = m.donnePoidN() + m.donnePremierIndice() - 1;
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) EXPECT_EQ(pN[k], 0) << k;
  if (rangLocal() == 0) {
    EXPECT_EQ(Q, (V{1, 1, 1, 1, 3}));
    EXPECT_EQ(PE, (V{0, 0, 0, 1}));
  } else if (rangLocal() == 1) {
    EXPECT_EQ(Q, (V{2, 1, 1, 1}));
    EXPECT_EQ(PE, (V{1, 0, 0, 0}));
  }
}

} // namespace
