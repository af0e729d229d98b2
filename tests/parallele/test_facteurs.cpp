// Factor-weighted variants of the choice and re-split strategies on small
// hand-built distributed meshes. Keys, moves and layers were traced by hand
// from the rules; the choice is also checked against strategy 8, which it
// must match when every factor is the same.

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "parallele/migration/ChoixGains.h"
#include "parallele/migration/TableGains.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::CLE_ABSENTE;
using KvPartitionnement::MaillageT;
using KvPartitionnement::ObservateurChoix;
using V = std::vector<int>;
using D = std::vector<double>;

namespace {

constexpr int LOIN = INT_MAX;

int rangLocal() { return contexteParallele->donneRang(); }
int nbProcessus() { return contexteParallele->donneNbProcesseurs(); }

#define EXIGE_PROCESSUS(n)                                                                                          \
  if (nbProcessus() < (n)) GTEST_SKIP() << "needs " << (n) << " processes"

MaillageGenere segments(int nbNoeuds, const V& lignes)
{
  MaillageGenere g;
  g.dimension = 1;
  g.nbSommets = 2;
  g.nbNoeuds = nbNoeuds;
  g.lignes = lignes;
  for (int n = 1; n <= nbNoeuds; ++n) g.coordonnees.push_back(n);
  return g;
}

// This process's part with chains, ghosts, sharing lists and their counts.
PartieEssai prepare(const MaillageGenere& g, const V& procs, Proprietaires regle = Proprietaires::plusPetitRang)
{
  PartieEssai partie = partieDe(g, procs, rangLocal(), 1, false, regle);
  construitTopologieNoeuds(*partie.maillage, true);
  partie.maillage->echangePoidsNoeudsExternes();
  return partie;
}

// Line 1..9: (1,2) .. (4,5) on rank 0, the rest on rank 1; rank 0 owns nodes
// 1..5 (its local numbers) and shares node 5 with one element of rank 1.
PartieEssai ligne()
{
  V l;
  for (int i = 1; i < 9; ++i) {
    l.push_back(i);
    l.push_back(i + 1);
  }
  return prepare(segments(9, l), {0, 0, 0, 0, 1, 1, 1, 1});
}

// Ghost position of vertex j of element e.
int fantome(const MaillageT& m, int e, int j)
{
  return KvPartitionnement::rechercheDichotomiquePaire(m.connectivite()[e * m.donneNbSommets() + j],
                                                       m.nbNoeudsRecouvrement(), m.noeudsRecouvrement());
}

// ----- keys --------------------------------------------------------------------------

// Star around node 1: (1,2) on rank 0, (1,3) on 1, (1,4) and (2,3) on 2; each
// node owned by the lowest rank holding it. Factors by rank: R1 1 2 4, R2
// 4 4 8, so a vertex of a third process o adds -1/R1[o] + 1/R2[o] to a
// sending key: -0.75 for rank 0, -0.125 for rank 2.
TEST(ClesFacteurs, sommetsEtPartagesDUnTroisieme)
{
  EXIGE_PROCESSUS(3);
  PartieEssai partie = prepare(segments(4, {1, 2, 1, 3, 1, 4, 2, 3}), {0, 1, 2, 2});
  const MaillageT& m = *partie.maillage;
  D R1(nbProcessus(), 1.0), R2(nbProcessus(), 1.0);
  R1[0] = 1, R1[1] = 2, R1[2] = 4;
  R2[0] = 4, R2[1] = 4, R2[2] = 8;
  const double* r1 = R1.data();
  const double* r2 = R2.data();
  if (rangLocal() == 0) {
    // Node 1: p = 1 holds one element there (-1/2), rank 2 one (-0.125), and
    // one local element (+1/2). Strategy 8 would give m - c = 0.
    EXPECT_EQ(m.gainNoeudInitialFacteurs(1, 1, r1, r2), -0.125);
    EXPECT_EQ(m.gainNoeudInitialFacteurs(1, 2, r1, r2), CLE_ABSENTE);
    EXPECT_EQ(m.gainElementInitialFacteurs(1, 0, r1, r2), CLE_ABSENTE); // no partner vertex
    struct Etat
    {
      int e, n1, n2;
      double cle1, cle2;
    };
    // Node 2 shares with rank 2 only: no key until (1,2) goes to p.
    const Etat etats[] = {
        {-1, -1, -1, -0.125, CLE_ABSENTE},
        {1, -1, -1, -1.125, -0.625},
        {1, -1, 1, -1.125, 0.625},
    };
    for (const Etat& x : etats) {
      const int dE[] = {x.e};
      const int dN[] = {-1, x.n1, x.n2};
      EXPECT_EQ(m.gainNoeudFacteurs(1, 1, dE, dN, r1, r2), x.cle1) << x.e << x.n2;
      EXPECT_EQ(m.gainNoeudFacteurs(1, 2, dE, dN, r1, r2), x.cle2) << x.e << x.n2;
    }
    // Distances toward 1: node 1 shared (0), (1,2) one layer, node 2 with it.
    V dE(1), dN(3), dG;
    m.initialiseDistances(1, dE.data(), dN.data(), dG.data());
    EXPECT_EQ(dE, V{1});
    EXPECT_EQ(dN, (V{LOIN, 0, 1}));
    const V oE{0}, ici{0, 0, 0}, parti{0, 0, 1};
    EXPECT_DOUBLE_EQ(m.gainNoeudFacteursDistance(1, 2, oE.data(), ici.data(), dN.data(), r1, r2), 0.375 + 1e-4);
    EXPECT_DOUBLE_EQ(m.gainNoeudFacteursDistance(1, 2, oE.data(), parti.data(), dN.data(), r1, r2), 1e-4 - 0.375);
    dN[2] = LOIN;
    EXPECT_EQ(m.gainNoeudFacteursDistance(1, 2, oE.data(), ici.data(), dN.data(), r1, r2), CLE_ABSENTE);
  } else if (rangLocal() == 1) {
    EXPECT_EQ(m.gainElementInitialFacteurs(0, 0, r1, r2), 0.0);
    const int dE[] = {0}, dN[] = {-1, -1};
    // Node 3: rank 2's element (-0.125), its element on p's side (-1).
    EXPECT_EQ(m.gainNoeudFacteurs(0, 1, dE, dN, r1, r2), -1.125);
  } else if (rangLocal() == 2) {
    // (2,3) toward 1: node 2 of rank 0 (-0.75), node 3 of the partner
    // (-0.5). Strategy 8 would count the partner vertex alone.
    EXPECT_EQ(m.gainElementInitialFacteurs(1, 1, r1, r2), -1.25);
    EXPECT_EQ(m.gainElementInitialFacteurs(1, 0, r1, r2), CLE_ABSENTE);
    const int reste[] = {-1, -1}, parti[] = {-1, 1}, noeudReste[] = {-1, -1}, noeudParti[] = {-1, 1};
    EXPECT_EQ(m.gainElementFacteurs(1, 1, reste, noeudReste, r1, r2), -1.25);
    // Sent, it has no own vertex to mark a taking back.
    EXPECT_EQ(m.gainElementFacteurs(1, 1, parti, noeudReste, r1, r2), CLE_ABSENTE);
    // (1,4): node 1 of rank 0, own node 4 sent.
    EXPECT_EQ(m.gainElementFacteurs(1, 0, reste, noeudParti, r1, r2), -1.25);

    V dE(2), dN(2), dG(m.nbNoeudsRecouvrement());
    m.initialiseDistances(1, dE.data(), dN.data(), dG.data());
    // Ghost 3 (rank 1's) at 0; (2,3) one layer, ghost 2 with it; (1,4) and
    // its vertices unreached, its turn coming before (2,3)'s.
    EXPECT_EQ(dE, (V{LOIN, 1}));
    EXPECT_EQ(dN, (V{LOIN, LOIN}));
    EXPECT_EQ(dG[fantome(m, 1, 1)], 0);
    EXPECT_EQ(dG[fantome(m, 1, 0)], 1);
    EXPECT_EQ(dG[fantome(m, 0, 0)], LOIN);
    const V oE{2, 2}, oN{2, 2};
    EXPECT_NEAR(m.gainElementFacteursDistance(1, 1, oE.data(), oN.data(), dN.data(), dG.data(), r1, r2),
                -1.25 + 0.5e-4, 1e-12);
    EXPECT_EQ(m.gainElementFacteursDistance(1, 0, oE.data(), oN.data(), dN.data(), dG.data(), r1, r2), CLE_ABSENTE);
    // Node 4 reached at 3: (1,4) one layer further, ghost 1 with it.
    dN[1] = 3;
    m.propageDistance(0, dE.data(), dN.data(), dG.data());
    EXPECT_EQ(dE[0], 4);
    EXPECT_EQ(dG[fantome(m, 0, 0)], 4);
    EXPECT_EQ(dN[1], 3);
  }
}

// ----- choice ----------------------------------------------------------------------

struct Choix
{
  V E, N;
  int nbE = -1, nbN = -1;
  std::string tours;
};

ObservateurChoix suivi(std::string& tours)
{
  ObservateurChoix o;
  o.tour = [&tours](char genre, int i) { tours += " " + std::string(1, genre) + std::to_string(i); };
  return o;
}

// With the same factor for every process in both tables the third-process
// terms cancel and every key is strategy 8's (QualiteN all 1) over that
// factor: the same turns, the same choice. A table whose factors differ by
// process but that is the same on both sides gives the same again.
TEST(ChoixFacteurs, facteursEgauxCommeLaStrategie8)
{
  const MaillageGenere g = generateur::rectangleTriangles(6, 4, false);
  const int P = nbProcessus(), moi = rangLocal();
  PartieEssai partie = prepare(g, tranches(g.nbLignes(), P), Proprietaires::mixtes);
  const MaillageT& m = *partie.maillage;
  const int nE = m.nbElementsLocaux(), nN = m.donneNbNoeuds();
  D parRang(P);
  for (int q = 0; q < P; ++q) parRang[q] = 1 << (q % 3);
  const std::vector<D> tables = {D(P, 1.0), D(P, 2.0), D(P, 0.5), parRang};
  int tours = 0;
  for (int p = 0; p < P; ++p) {
    if (p == moi) continue;
    Choix huit;
    huit.E.assign(nE, -1);
    huit.N.assign(nN + 1, -1);
    KvPartitionnement::choixParGainsObserve(m, p, huit.nbE, huit.nbN, huit.E.data(), huit.N.data(),
                                            suivi(huit.tours));
    for (const char c : huit.tours) tours += c == ' ';
    for (std::size_t t = 0; t < tables.size(); ++t) {
      Choix f;
      f.E.assign(nE, -1);
      f.N.assign(nN + 1, -1);
      KvPartitionnement::choixParGainsFacteursObserve(m, p, f.nbE, f.nbN, f.E.data(), f.N.data(), tables[t].data(),
                                                      tables[t].data(), suivi(f.tours));
      const std::string cas = "partner " + std::to_string(p) + ", table " + std::to_string(t);
      EXPECT_EQ(f.tours, huit.tours) << cas;
      EXPECT_EQ(f.E, huit.E) << cas;
      EXPECT_EQ(f.N, huit.N) << cas;
      EXPECT_EQ(f.nbE, huit.nbE) << cas;
      EXPECT_EQ(f.nbN, huit.nbN) << cas;
      // The member gives what the watched form gives.
      V E(nE, -1), N(nN + 1, -1);
      int nbE = -1, nbN = -1;
      m.choixParGainsFacteurs(p, nbE, nbN, E.data(), N.data(), tables[t].data(), tables[t].data());
      EXPECT_EQ(E, f.E) << cas;
      EXPECT_EQ(N, f.N) << cas;
      EXPECT_EQ((V{nbE, nbN}), (V{f.nbE, f.nbN})) << cas;
    }
  }
  // The comparison means something only if strategy 8 took something.
  const int total = somme(tours);
  if (P >= 2) {
    EXPECT_GT(total, 0);
  }
}

// ----- two-sided refinement -----------------------------------------------------------

TEST(RaffinementFacteurs, mouvements)
{
  EXIGE_PROCESSUS(2);
  struct Cas
  {
    const char* nom;
    double a, b;
    int nbE, nbN; // the partner's own entities
    V E, N;       // owners on entry
    int coups;
    V Efin, Nfin;
  };
  const V ici4(4, 0), ici6(6, 0), la4(4, 1), la6{0, 1, 1, 1, 1, 1};
  const Cas cas[] = {
      // 9 entities here, 2 there. Node 5 (key 0) goes first, then (4,5)
      // (its key 5e-5 against a balance gain of 1), then node 4; after that
      // the balance no longer pays for any key: 6 | 5.
      {"equilibre", 1, 1, 1, 1, ici4, ici6, 3, {0, 0, 0, 1}, {0, 0, 0, 0, 1, 1}},
      // An empty partner: the far element (1,2) seeds it at key 2; with b = 0
      // the balance alone decides and an element wins every tie with a node,
      // so (1,2) (4,5) (3,4) (2,3) go, up to 5 | 4.
      {"graine, b nul", 1, 0, 0, 0, ici4, ici6, 4, la4, ici6},
      // Nothing on this side: no move.
      {"rien ici", 1, 1, 4, 4, la4, la6, 0, la4, la6},
  };
  for (const Cas& c : cas) {
    PartieEssai partie = ligne();
    if (rangLocal() != 0) continue;
    const MaillageT& m = *partie.maillage;
    EXPECT_EQ(m.elementEloigne(), 0); // the seed of an empty partner
    const D R(nbProcessus(), 1.0);
    V E = c.E, N = c.N;
    const int coups = m.raffinementFacteurs(c.a, c.b, 1, c.nbE, c.nbN, 1.0, R.data(), 1.0, R.data(), E.data(), N.data());
    EXPECT_EQ(coups, c.coups) << c.nom;
    EXPECT_EQ(E, c.Efin) << c.nom;
    EXPECT_EQ(V(N.begin() + 1, N.end()), V(c.Nfin.begin() + 1, c.Nfin.end())) << c.nom;
  }
}

// ----- layered re-split, max-load criterion -------------------------------------------

TEST(RedecoupeParCouchesMax, couches)
{
  EXIGE_PROCESSUS(2);
  struct Cas
  {
    const char* nom;
    int PE, PN; // the partner's loads
    double C1, C2;
    bool sansPoids; // node 5 and (4,5) weigh nothing
    int resultat;
    V E, N; // N from node 1
  };
  const Cas cas[] = {
      // Loads 9 | 8: the first layer (node 5, (4,5)) raises the larger load
      // to 10; it stays applied.
      {"premiere couche", 4, 4, 1.0, 1.0, false, 2, {0, 0, 0, 1}, {0, 0, 0, 0, 1}},
      // Capacity 2 on the other side: max 9, 7, 6, then 7: three layers.
      {"capacite 2", 4, 4, 1.0, 2.0, false, 6, {0, 1, 1, 1}, {0, 0, 1, 1, 1}},
      // The first layer weighs nothing: the criterion stays at 8 and the
      // loop ends there (it grows only while the criterion strictly falls).
      {"critere inchange", 4, 4, 1.0, 1.0, true, 2, {0, 0, 0, 1}, {0, 0, 0, 0, 1}},
      // An empty partner gets the far element (1,2), then grows from node 2
      // and from the interface node 5: max 8, 5, then 8.
      {"graine", 0, 0, 1.0, 1.0, false, 7, {1, 1, 1, 1}, {0, 1, 1, 1, 1}},
  };
  for (const Cas& c : cas) {
    PartieEssai partie = ligne();
    if (rangLocal() != 0) continue;
    const MaillageT& m = *partie.maillage;
    EXPECT_EQ(m.elementEloigne(), 0); // the seed of an empty partner
    if (c.sansPoids) {
      m.donnePoidN()[5] = 0;
      m.donnePoidE()[3] = 0;
    }
    // Owners as the step passes them, here anything: all are reset.
    V E(4, 1), N(6, 1);
    const int resultat = m.redecoupeParCouchesMax(1, E.data(), N.data(), c.PE, c.PN, c.C1, c.C2);
    EXPECT_EQ(resultat, c.resultat) << c.nom;
    EXPECT_EQ(E, c.E) << c.nom;
    EXPECT_EQ(V(N.begin() + 1, N.end()), c.N) << c.nom;
  }
}

} // namespace
