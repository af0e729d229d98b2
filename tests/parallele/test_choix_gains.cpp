// Choice strategies 8, 10, 11/12 and the layered re-split of code 12 on small
// hand-built distributed meshes. Each case needs a given number of processes;
// the others hold nothing and take part in the collective set-up only.
//
// Expected turns, marks and sums were traced by hand from the rules, the
// longer ones checked against a separate model of the selection loops.

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "parallele/migration/ChoixGains.h"
#include "parallele/migration/TableGains.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace essai;
using KvPartitionnement::CLE_ABSENTE;
using KvPartitionnement::MaillageT;
using KvPartitionnement::ObservateurChoix;
using KvPartitionnement::TableGains;
using V = std::vector<int>;

namespace {

int rangLocal() { return contexteParallele->donneRang(); }
int nbProcessus() { return contexteParallele->donneNbProcesseurs(); }

#define EXIGE_PROCESSUS(n)                                                                                          \
  if (nbProcessus() < (n)) GTEST_SKIP() << "needs " << (n) << " processes"

MaillageGenere maillage(int dimension, int nbSommets, int nbNoeuds, const V& lignes)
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

MaillageGenere ligne(int nbNoeuds)
{
  V l;
  for (int i = 1; i < nbNoeuds; ++i) {
    l.push_back(i);
    l.push_back(i + 1);
  }
  return maillage(1, 2, nbNoeuds, l);
}

// A global mesh, the process of each element, the owner rule and the values
// that differ from 1: QualiteN and PoidN by global node, PoidE by global
// element.
struct Montage
{
  Montage() = default;
  Montage(MaillageGenere g, V p) : global(std::move(g)), procs(std::move(p)) {}

  MaillageGenere global;
  V procs;
  Proprietaires regle = Proprietaires::plusPetitRang;
  std::map<int, int> Q, PN, PE;
  int nbProcs = 2;
};

// This process's part with chains, ghosts, sharing lists and their counts,
// ghost qualities and the ghosts' holder lists, as the step leaves them.
PartieEssai prepare(const Montage& f)
{
  PartieEssai partie = partieDe(f.global, f.procs, rangLocal(), 1, false, f.regle);
  MaillageT& m = *partie.maillage;
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
    const int g = partie.noeudsGlobaux[k];
    if (f.Q.count(g)) m.donneQualiteN()[k] = f.Q.at(g);
    if (f.PN.count(g)) m.donnePoidN()[k] = f.PN.at(g);
  }
  for (int e = 0; e < m.nbElementsLocaux(); ++e)
    if (f.PE.count(partie.elementsGlobaux[e])) m.donnePoidE()[e] = f.PE.at(partie.elementsGlobaux[e]);
  construitTopologieNoeuds(m, true);
  m.echangePoidsNoeudsExternes();
  m.construitListesNoeudsExternes();
  return partie;
}

// Line 1..9, elements 0-3 on rank 0 and 4-7 on rank 1 (node 5 rank 0's); the
// only node rank 1 shares has key 0.
Montage montageLigne()
{
  Montage f{ligne(9), {0, 0, 0, 0, 1, 1, 1, 1}};
  f.PN = {{5, 7}};
  return f;
}

// Two lines that do not meet: 1..5 on rank 0, 6..9 on rank 1.
Montage montageSansInterface()
{
  return {maillage(1, 2, 9, {1, 2, 2, 3, 3, 4, 4, 5, 6, 7, 7, 8, 8, 9}), {0, 0, 0, 0, 1, 1, 1}};
}

// Rank 0: A = (1,3,2); rank 1: B = (2,3,5), C = (2,5,1). Odd nodes go to the
// highest rank holding them, so A's vertices 1 and 3 are rank 1's and node 2,
// shared with B and C, is rank 0's: A and node 2 both start at key -1.
Montage montageMixte()
{
  Montage f{maillage(2, 3, 5, {1, 3, 2, 2, 3, 5, 2, 5, 1}), {0, 1, 1}};
  f.regle = Proprietaires::mixtes;
  return f;
}

// Rectangle of 2 x 1 squares (triangles (1,2,5) (1,5,4) (2,3,6) (2,6,5)), the
// third on rank 0, the others on rank 1, with uneven qualities; odd nodes to
// the highest rank.
Montage montageRepetition()
{
  Montage f{generateur::rectangleTriangles(2, 1, false), {1, 1, 0, 1}};
  f.regle = Proprietaires::mixtes;
  f.Q = {{1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 3}, {6, 1}};
  f.PE = {{0, 2}, {1, 3}, {3, 5}};
  f.PN = {{1, 7}, {4, 11}, {5, 13}};
  return f;
}

// Line 1..6 over three ranks: (1,2) on 0, (2,3) (3,4) (4,5) on 1, (5,6) on 2.
// Every quality 2: rank 1 hands its elements over one by one towards rank 2,
// whose node 5 it shares.
Montage montageProfondeur()
{
  Montage f{ligne(6), {0, 1, 1, 1, 2}};
  for (int g = 1; g <= 6; ++g) f.Q[g] = 2;
  f.PE = {{1, 3}, {2, 5}, {3, 7}};
  f.PN = {{3, 11}, {4, 13}, {5, 17}};
  f.nbProcs = 3;
  return f;
}

// Rectangle of 2 x 2 squares over three ranks, uneven qualities, odd nodes to
// the highest rank: rank 1's elements touch rank 2 through vertices of rank 2
// and nodes it shares with rank 2.
Montage montageTroisieme()
{
  Montage f{generateur::rectangleTriangles(2, 2, false), {1, 0, 1, 2, 1, 1, 0, 1}};
  f.regle = Proprietaires::mixtes;
  f.Q = {{1, 3}, {2, 3}, {3, 3}, {4, 1}, {5, 2}, {6, 2}, {7, 3}, {8, 1}, {9, 3}};
  f.nbProcs = 3;
  return f;
}

struct Resultat
{
  V E, N; // destinations; N without slot 0
  int nbE = -1, nbN = -1, sE = -1, sN = -1;
  std::string tours;
};

enum class Code { gains, profondeur, ponderes };

// One strategy through its watched form, which records the turns; the member
// must give the same marks.
Resultat choisit(const MaillageT& m, Code code, int p, double argument, const ObservateurChoix* suivi = nullptr)
{
  const int nE = m.nbElementsLocaux(), nN = m.donneNbNoeuds();
  Resultat r;
  r.E.assign(nE, -1);
  V N(nN + 1, -1);
  ObservateurChoix o = suivi ? *suivi : ObservateurChoix();
  o.tour = [&](char genre, int i) {
    r.tours += (r.tours.empty() ? "" : " ") + std::string(1, genre) + std::to_string(i);
    if (suivi && suivi->tour) suivi->tour(genre, i);
  };
  Resultat membre;
  membre.E.assign(nE, -1);
  V NM(nN + 1, -1);
  switch (code) {
  case Code::gains:
    KvPartitionnement::choixParGainsObserve(m, p, r.nbE, r.nbN, r.E.data(), N.data(), o);
    m.choixParGains(p, membre.nbE, membre.nbN, membre.E.data(), NM.data());
    r.sE = r.sN = membre.sE = membre.sN = 0;
    break;
  case Code::profondeur:
    KvPartitionnement::choixParGainsProfondeurObserve(m, p, r.nbE, r.nbN, r.E.data(), N.data(), r.sE, r.sN,
                                                      static_cast<int>(argument), o);
    m.choixParGainsProfondeur(p, membre.nbE, membre.nbN, membre.E.data(), NM.data(), membre.sE, membre.sN,
                              static_cast<int>(argument));
    break;
  case Code::ponderes:
    KvPartitionnement::choixParGainsPonderesObserve(m, p, argument, r.nbE, r.nbN, r.E.data(), N.data(), r.sE, r.sN, o);
    m.choixParGainsPonderes(p, argument, membre.nbE, membre.nbN, membre.E.data(), NM.data(), membre.sE, membre.sN);
    break;
  }
  EXPECT_EQ(N[0], -1) << "slot 0 is no node";
  r.N.assign(N.begin() + 1, N.end());
  EXPECT_EQ(membre.E, r.E);
  EXPECT_EQ(V(NM.begin() + 1, NM.end()), r.N);
  EXPECT_EQ((V{membre.nbE, membre.nbN, membre.sE, membre.sN}), (V{r.nbE, r.nbN, r.sE, r.sN}));
  return r;
}

struct CasChoix
{
  const char* nom;
  Montage (*montage)();
  int rang, partenaire;
  double argument; // depth limit (code 10) or weight w (codes 11, 12)
  V E, N;
  V comptes; // chosen elements, chosen nodes, PoidE sum, PoidN sum
  const char* tours;
};

void verifieTable(Code code, const std::vector<CasChoix>& cas)
{
  for (const CasChoix& c : cas) {
    const Montage f = c.montage();
    if (nbProcessus() < f.nbProcs) continue;
    PartieEssai partie = prepare(f);
    if (rangLocal() != c.rang) continue;
    const Resultat r = choisit(*partie.maillage, code, c.partenaire, c.argument);
    EXPECT_EQ(r.E, c.E) << c.nom;
    EXPECT_EQ(r.N, c.N) << c.nom;
    EXPECT_EQ((V{r.nbE, r.nbN, r.sE, r.sN}), c.comptes) << c.nom;
    EXPECT_EQ(r.tours, c.tours) << c.nom;
  }
}

// ----- keys of strategy 8 ---------------------------------------------------------

TEST(ChoixGains, clesDeLaStrategie8)
{
  EXIGE_PROCESSUS(2);
  PartieEssai partie = prepare(montageMixte());
  const MaillageT& m = *partie.maillage;
  if (rangLocal() == 1) {
    // B = (2 of rank 0, 3, 5): -1 + 1 + 1; nodes 1 and 3 face one element of
    // rank 0 and hold one here; node 5 is shared with nobody.
    EXPECT_EQ(m.gainElementInitial(0, 0), 1.0);
    EXPECT_EQ(m.gainNoeudInitial(0, 1), 0.0);
    EXPECT_EQ(m.gainNoeudInitial(0, 2), 0.0);
    EXPECT_EQ(m.gainNoeudInitial(0, 3), CLE_ABSENTE);
  }
  if (rangLocal() != 0) return;
  ASSERT_EQ(m.donneNbNoeuds(), 1);
  // A's two partner vertices against its own node 2; node 2 holds A here and
  // B and C on rank 1.
  EXPECT_EQ(m.gainElementInitial(1, 0), -1.0);
  EXPECT_EQ(m.gainNoeudInitial(1, 1), -1.0);
  // Towards a process that shares nothing, nothing is a candidate.
  EXPECT_EQ(m.gainElementInitial(2, 0), CLE_ABSENTE);
  EXPECT_EQ(m.gainNoeudInitial(2, 1), CLE_ABSENTE);
  struct Etat
  {
    int a, noeud2;
    double cleA, cleNoeud2;
  };
  // A chosen alone: taking it back gains 1 + 1 - 1; node 2 would then join
  // A and B and C: -(2 + 1). Both chosen: A cannot come back while node 2
  // stays chosen; node 2's key is the negation of its sending key.
  const Etat etats[] = {
      {-1, -1, -1.0, -1.0},
      {1, -1, 1.0, -3.0},
      {-1, 1, -3.0, 1.0},
      {1, 1, CLE_ABSENTE, 3.0},
  };
  for (const Etat& e : etats) {
    const int dE[] = {e.a};
    const int dN[] = {-1, e.noeud2};
    EXPECT_EQ(m.gainElement(1, 0, dE, dN), e.cleA) << e.a << " " << e.noeud2;
    EXPECT_EQ(m.gainNoeud(1, 1, dE, dN), e.cleNoeud2) << e.a << " " << e.noeud2;
  }
}

// ----- selections --------------------------------------------------------------------

const V AUCUN4(4, -1), AUCUN5(5, -1);

TEST(ChoixGains, strategie8)
{
  verifieTable(Code::gains,
               {
                   {"sans interface, rang 0", montageSansInterface, 0, 1, 0, AUCUN4, AUCUN5, {0, 0, 0, 0}, ""},
                   {"sans interface, rang 1", montageSansInterface, 1, 0, 0, V(3, -1), AUCUN4, {0, 0, 0, 0}, ""},
                   // node 5 at key 0 stops the loop
                   {"cle nulle", montageLigne, 0, 1, 0, AUCUN4, AUCUN5, {0, 0, 0, 0}, ""},
                   // A and node 2 both at -1: the element first
                   {"egalite", montageMixte, 0, 1, 0, {1}, {1}, {1, 1, 0, 0}, "E0 N1"},
                   {"mixte, rang 1", montageMixte, 1, 0, 0, V(2, -1), V(3, -1), {0, 0, 0, 0}, ""},
                   {"cles positives", montageRepetition, 1, 0, 0, V(3, -1), V(3, -1), {0, 0, 0, 0}, ""},
               });
}

TEST(ChoixGains, strategie10)
{
  verifieTable(
      Code::profondeur,
      {
          {"sans interface", montageSansInterface, 0, 1, 2, AUCUN4, AUCUN5, {0, 0, 0, 0}, ""},
          // node 5 taken at key 0; then (4,5) at 0 ties with node 5 and goes,
          // and comes straight back: the loop ends, node 5 stays chosen
          {"cle nulle prise", montageLigne, 0, 1, 2, AUCUN4, {-1, -1, -1, -1, 1}, {0, 1, 0, 7}, "N5 E3 E3"},
          // the element on the partner's node at key 0 goes and comes back
          {"repetition", montageLigne, 1, 0, 2, AUCUN4, AUCUN4, {0, 0, 0, 0}, "E0 E0"},
          {"egalite", montageMixte, 0, 1, 2, {1}, {1}, {1, 1, 1, 1}, "E0 N1"},
          // an element and then a node of the same number do not stop it
          {"mixte, rang 1", montageMixte, 1, 0, 2, {0, 0}, {0, 0, 0}, {2, 3, 2, 3}, "N1 E1 N3 E0 N2"},
          {"poids", montageRepetition, 1, 0, 2, {0, 0, 0}, {0, 0, 0}, {3, 3, 10, 31}, "E2 N3 E0 E1 N2 N1"},
          // (4,5) and node 5 touch rank 2 at distance 3: blocked by the limit
          // 2, taken with the limit 3
          {"profondeur 2", montageProfondeur, 1, 0, 2, {0, 0, -1}, {0, 0, -1}, {2, 2, 8, 24}, "E0 N1 E1 N2"},
          {"profondeur 3", montageProfondeur, 1, 0, 3, {0, 0, 0}, {0, 0, 0}, {3, 3, 15, 41}, "E0 N1 E1 N2 E2 N3"},
          // Limit 0: a vertex of rank 2 blocks an element re-keyed from a node
          // turn, not one re-keyed in its own element turn.
          {"sommet d'un troisieme", montageTroisieme, 1, 0, 0, {-1, 0, -1, -1, -1}, {0, -1, 0, -1, -1, 0},
           {1, 3, 1, 3}, "N1 N6 E1 N3 E2 E2"},
      });
}

TEST(ChoixGains, strategies11Et12)
{
  verifieTable(Code::ponderes,
               {
                   {"sans interface", montageSansInterface, 1, 0, 1.0, V(3, -1), AUCUN4, {0, 0, 0, 0}, ""},
                   {"cle nulle", montageLigne, 0, 1, 1.0, AUCUN4, AUCUN5, {0, 0, 0, 0}, ""},
                   // node 2 follows A by the in-place step -1 - 2
                   {"egalite", montageMixte, 0, 1, 1.0, {1}, {1}, {1, 1, 1, 1}, "E0 N1"},
                   {"w nul", montageMixte, 0, 1, 0.0, {-1}, {-1}, {0, 0, 0, 0}, ""},
                   {"w negatif, rang 0", montageMixte, 0, 1, -1.0, {-1}, {-1}, {0, 0, 0, 0}, ""},
                   {"w positif, rang 1", montageMixte, 1, 0, 1.0, V(2, -1), V(3, -1), {0, 0, 0, 0}, ""},
                   // the preferences reversed: both elements go
                   {"w negatif, rang 1", montageMixte, 1, 0, -1.0, {0, 0}, V(3, -1), {2, 0, 2, 0}, "E0 E1"},
                   // element 0 goes, node 3 follows, element 0 comes back: the
                   // node turn between does not prevent the stop
                   {"repetition", montageRepetition, 1, 0, -1.0, V(3, -1), {-1, -1, 0}, {0, 1, 0, 13}, "E0 N3 E0"},
                   {"repetition, w positif", montageRepetition, 1, 0, 1.0, V(3, -1), V(3, -1), {0, 0, 0, 0}, ""},
               });
}

// ----- whole parts: counts, sums and the in-place node keys ----------------------

// Split rectangle with uneven qualities and weights, each process paired with
// its neighbour in rank; under the mixed owner rule both sides of a pair hold
// nodes of the other.
struct Rectangle
{
  Montage f;
  PartieEssai partie;
  explicit Rectangle(Proprietaires regle)
  {
    f.regle = regle;
    f.global = generateur::rectangleTriangles(6, 4, false);
    f.procs = tranches(f.global.nbLignes(), nbProcessus());
    for (int g = 1; g <= f.global.nbNoeuds; ++g) {
      f.Q[g] = 1 + g % 3;
      f.PN[g] = 1 + g % 5;
    }
    for (int e = 0; e < f.global.nbLignes(); ++e) f.PE[e] = 2 + e % 4;
    partie = prepare(f);
  }
};

// Counts and sums returned equal those of the marks left.
void verifieSommes(Proprietaires regle)
{
  Rectangle r(regle);
  const MaillageT& m = *r.partie.maillage;
  const int moi = rangLocal(), p = moi ^ 1;
  if (p >= nbProcessus()) return;
  struct Essai
  {
    Code code;
    double argument;
  };
  const Essai essais[] = {{Code::gains, 0},      {Code::profondeur, 2}, {Code::profondeur, 0},
                          {Code::ponderes, 0.5}, {Code::ponderes, 1},   {Code::ponderes, -0.75}};
  for (const Essai& e : essais) {
    const std::string nom = std::to_string(static_cast<int>(e.code)) + " " + std::to_string(e.argument);
    const Resultat res = choisit(m, e.code, p, e.argument);
    int nbE = 0, nbN = 0, sE = 0, sN = 0;
    for (int i = 0; i < m.nbElementsLocaux(); ++i) {
      ASSERT_TRUE(res.E[i] == -1 || res.E[i] == p) << nom;
      if (res.E[i] == p) {
        ++nbE;
        sE += m.donnePoidE()[i];
      }
    }
    for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
      ASSERT_TRUE(res.N[k - 1] == -1 || res.N[k - 1] == p) << nom;
      if (res.N[k - 1] == p) {
        ++nbN;
        sN += m.donnePoidN()[k];
      }
    }
    EXPECT_EQ(res.nbE, nbE) << nom;
    EXPECT_EQ(res.nbN, nbN) << nom;
    if (e.code != Code::gains) {
      EXPECT_EQ(res.sE, sE) << nom;
      EXPECT_EQ(res.sN, sN) << nom;
    }
  }
}

// After every element turn of codes 11 and 12, every finite node key equals w
// times the cost change of that node alone changing side, counted afresh.
void verifieClesNoeuds(const Rectangle& r, const MaillageT& m, int moi, int p, int& tours)
{
  const MaillageGenere& g = r.f.global;
  const int nN = m.donneNbNoeuds();
  // Per own node, from the global mesh: its local elements and the partner's
  // element count around it.
  std::vector<V> autour(nN + 1);
  V c(nN + 1, 0), local(g.nbLignes(), -1);
  for (int e = 0; e < m.nbElementsLocaux(); ++e) local[r.partie.elementsGlobaux[e]] = e;
  for (int k = 1; k <= nN; ++k)
    for (int e = 0; e < g.nbLignes(); ++e)
      for (int j = 0; j < 3; ++j)
        if (g.lignes[e * 3 + j] == r.partie.noeudsGlobaux[k]) {
          if (r.f.procs[e] == moi) autour[k].push_back(local[e]);
          if (r.f.procs[e] == p) ++c[k];
        }
  for (double w : {0.5, 1.0, -0.75, 0.3}) {
    ObservateurChoix suivi;
    suivi.tourElement = [&](const TableGains& T, const int* dE, const int* dN) {
      ++tours;
      for (int k = 1; k <= nN; ++k) {
        if (T.donneCle(k) == CLE_ABSENTE) continue;
        // The cost change if k alone changed side.
        const double q = m.donneQualiteN()[k];
        const bool pris = dN[k] != -1;
        double G = (pris ? 1 : -1) * c[k] * q;
        for (int e : autour[k]) G += ((dE[e] != -1) == pris ? q : -q);
        EXPECT_NEAR(T.donneCle(k), w * G, 1e-9 * (1 + std::fabs(w * G))) << "w " << w << " node " << k;
      }
    };
    choisit(m, Code::ponderes, p, w, &suivi);
  }
}

TEST(ChoixGains, sommesEtComptesDuChoix)
{
  for (Proprietaires regle : {Proprietaires::plusPetitRang, Proprietaires::mixtes})
    verifieSommes(regle);
}

TEST(ChoixGains, clesDesNoeudsAjusteesEgalesAuRecalcul)
{
  Rectangle r(Proprietaires::mixtes);
  const MaillageT& m = *r.partie.maillage;
  const int moi = rangLocal(), p = moi ^ 1;
  int tours = 0;
  if (p < nbProcessus()) verifieClesNoeuds(r, m, moi, p, tours);
  const int total = somme(tours);
  if (nbProcessus() >= 2) {
    EXPECT_GT(total, 0) << "no element turn was watched";
  }
}

// ----- layered re-split -----------------------------------------------------------

struct CasCouches
{
  const char* nom;
  Montage (*montage)();
  int rang, partenaire;
  double moyennePoidE, moyennePoidN, moyenneCapacite;
  int poidEPartenaire, poidNPartenaire;
  V E, N; // owners
  int resultat;
};

// Rectangle of 3 x 1 squares: the first two on rank 0, the last on rank 1
// (nodes 3 and 7 rank 0's, held by rank 1).
Montage montageCouches()
{
  return {generateur::rectangleTriangles(3, 1, false), {0, 0, 0, 0, 1, 1}};
}

// Line 1..6 all on rank 0: the partner has nothing.
Montage montageSeul()
{
  Montage f{ligne(6), {0, 0, 0, 0, 0}};
  f.nbProcs = 1;
  return f;
}

TEST(RedecoupeParCouches, couches)
{
  const int r0 = 0, r1 = 1;
  const CasCouches cas[] = {
      // The seed (element 0, the far end of the line) goes; node 1 stays,
      // nobody else holding it. Then node 2 and (2,3), node 3 and (3,4), and
      // node 4 and (4,5), the layer after which the imbalance rises again.
      {"graine", montageSeul, 0, 1, 2.5, 3.0, 1.0, 0, 0, {r1, r1, r1, r1, r0}, {r0, r1, r1, r1, r0, r0}, 6},
      // Node 5 (PoidN 7) and (4,5) go in the first layer, which already
      // raises the imbalance: it stays applied and the loop ends.
      {"premiere couche", montageLigne, 0, 1, 4.0, 7.5, 1.0, 4, 4, {r0, r0, r0, r1}, {r0, r0, r0, r0, r1}, 2},
      // Layer 1: nodes 3 and 7 with their elements (2,3,7) (2,7,6); layer 2:
      // nodes 2 and 6 with (1,2,6) (1,6,5), after which the loop ends. Nodes
      // 1 and 5 lost all their elements in that layer and stay.
      {"noeuds gardes", montageCouches, 0, 1, 3.5, 3.5, 1.0, 2, 2, {r1, r1, r1, r1}, {r0, r1, r1, r0, r1, r1}, 8},
      // Rank 1 grows rank 0's side from the ghosts 3 and 7: both elements go
      // in the first layer, nodes 4 and 8 keep this side.
      {"fantomes", montageCouches, 1, 0, 3.5, 3.5, 1.0, 4, 6, {r0, r0}, {r1, r1}, 2},
  };
  for (const CasCouches& c : cas) {
    const Montage f = c.montage();
    if (nbProcessus() < f.nbProcs) continue;
    PartieEssai partie = prepare(f);
    if (rangLocal() != c.rang) continue;
    const MaillageT& m = *partie.maillage;
    // Owners as the step passes them, here anything: all are reset.
    V E(m.nbElementsLocaux(), c.partenaire), N(m.donneNbNoeuds() + 1, c.partenaire);
    N[0] = c.rang;
    const int resultat = m.redecoupeParCouches(c.partenaire, E.data(), N.data(), c.moyennePoidE, c.moyennePoidN,
                                               c.moyenneCapacite, c.poidEPartenaire, c.poidNPartenaire, 1.0, 1.0);
    EXPECT_EQ(resultat, c.resultat) << c.nom;
    EXPECT_EQ(E, c.E) << c.nom;
    EXPECT_EQ(V(N.begin() + 1, N.end()), c.N) << c.nom;
  }
}

TEST(RedecoupeParCouches, rectangleEntreDeuxCotes)
{
  // Every owner ends on one of the two sides, the count matches what went to
  // the partner, and an imbalance that never lowers still grows one layer.
  Rectangle r(Proprietaires::plusPetitRang);
  const MaillageT& m = *r.partie.maillage;
  const int moi = rangLocal(), p = moi ^ 1;
  if (p >= nbProcessus()) return;
  for (double moyenne : {1e9, 10.0, 0.0}) {
    V E(m.nbElementsLocaux(), moi), N(m.donneNbNoeuds() + 1, moi);
    const int resultat = m.redecoupeParCouches(p, E.data(), N.data(), moyenne, moyenne, 1.0, 5, 5, 1.0, 2.0);
    int partis = 0;
    for (int e : E) {
      ASSERT_TRUE(e == moi || e == p);
      partis += e == p;
    }
    for (std::size_t k = 1; k < N.size(); ++k) {
      ASSERT_TRUE(N[k] == moi || N[k] == p);
      partis += N[k] == p;
    }
    EXPECT_EQ(resultat, partis) << moyenne;
    EXPECT_GT(resultat, 0) << moyenne;
  }
}

} // namespace
