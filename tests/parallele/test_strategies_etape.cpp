// The rules of a migration step that pick from a target table, the keys and
// the balance of choice 6, and the ring strategy 14, each on fixtures small
// enough to work out by hand.

#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "parallele/MaillageT.h"
#include "parallele/migration/Affinites.h"
#include "parallele/migration/Anneau.h"
#include "parallele/migration/TableGains.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

int rang() { return rangEssai(); }
int nbProcs() { return nbProcsEssai(); }

// A chain of segments 1-2, 2-3, ..., (n-1)-n on this process alone, with
// nbNoeuds >= n own nodes (those after n used by no element) and the given
// weights (entry 0 unused for the nodes).
std::unique_ptr<MaillageT> chaine(int n, int nbNoeuds, const std::vector<int>& poidsNoeuds = {},
                                  const std::vector<int>& poidsElements = {})
{
  std::vector<double> x(static_cast<std::size_t>(nbNoeuds) + 1, 0.0);
  for (int k = 1; k <= nbNoeuds; ++k) x[k] = k;
  std::vector<Paire> t;
  for (int e = 0; e + 1 < n; ++e) t.insert(t.end(), {Paire(e + 1, rang()), Paire(e + 2, rang())});
  auto m = std::make_unique<MaillageT>(1, rang(), nbNoeuds, 1, n - 1, 2, 0, x.data(), t.data(),
                                       poidsNoeuds.empty() ? nullptr : poidsNoeuds.data(),
                                       poidsElements.empty() ? nullptr : poidsElements.data());
  construitTopologieNoeuds(*m);
  return m;
}

// ----- Rules of choices 4, 5, 14, 18, 7, 9, 15, 13 and 17 -----------------------

// Five segments on nodes 1..6 and one more node, 7, used by none.
struct Regles : testing::Test
{
  void SetUp() override { m = chaine(6, 7); }
  std::unique_ptr<MaillageT> m;
  const int r = rang();
  const int p = rang() + 1; // the rules only compare with it
  int nE = -5, nN = -5;
  std::vector<int> marquesE = std::vector<int>(5, -1), marquesN = std::vector<int>(8, -1);
};

TEST_F(Regles, BandeVideNeMarqueRien)
{
  m->bandeVide(p, nE, nN, marquesE.data(), marquesN.data());
  EXPECT_EQ(nE, 0);
  EXPECT_EQ(nN, 0);
  EXPECT_EQ(marquesE, std::vector<int>(5, -1));
  EXPECT_EQ(marquesN, std::vector<int>(8, -1));
}

TEST_F(Regles, ParCible)
{
  // Targets: p goes, any other value stays.
  const std::vector<int> ciblesE = {p, -1, 9, p, -1}, ciblesN = {-1, -1, p, -1, 9, -1, -1, p};
  m->bandeParCible(p, nE, nN, marquesE.data(), marquesN.data(), 3, ciblesE.data(), ciblesN.data());
  EXPECT_EQ(nE, 2);
  EXPECT_EQ(nN, 2);
  EXPECT_EQ(marquesE, (std::vector<int>{p, -1, -1, p, -1}));
  EXPECT_EQ(marquesN, (std::vector<int>{-1, -1, p, -1, -1, -1, -1, p}));

  // All -1: nothing handed over, and every received entity is kept.
  const std::vector<int> aucuneE(5, -1), aucuneN(8, -1);
  m->bandeParCible(p, nE, nN, marquesE.data(), marquesN.data(), 0, aucuneE.data(), aucuneN.data());
  EXPECT_EQ(nE + nN, 0);
  std::vector<int> oE = {r, r, p, p, r}, oN = {r, r, r, p, r, r, r, p};
  EXPECT_EQ(m->reaffectationParCible(p, 0, 0, oE.data(), oN.data(), 0, aucuneE.data(), aucuneN.data()), 4);
  EXPECT_EQ(oE, std::vector<int>(5, r));
  EXPECT_EQ(oN, std::vector<int>(8, r));

  // Own entities whose target is p go; received ones stay whatever theirs.
  oE = {r, r, p, p, r};
  EXPECT_EQ(m->reaffectationParCible(p, 0, 0, oE.data(), oN.data(), 3, ciblesE.data(), ciblesN.data()), 5);
  EXPECT_EQ(oE, (std::vector<int>{p, r, r, r, r}));
  EXPECT_EQ(oN, (std::vector<int>{r, r, p, r, r, r, r, p}));
}

TEST_F(Regles, Zones)
{
  // Any target other than -1 is in the zone.
  const std::vector<int> ciblesE = {p, -1, 9, -1, -1}, ciblesN = {-1, 9, -1, -1, -1, -1, -1, p};
  m->bandeZone(p, nE, nN, marquesE.data(), marquesN.data(), 0, ciblesE.data(), ciblesN.data());
  EXPECT_EQ(nE, 2);
  EXPECT_EQ(nN, 2);
  EXPECT_EQ(marquesE, (std::vector<int>{p, -1, p, -1, -1}));
  EXPECT_EQ(marquesN, (std::vector<int>{-1, p, -1, -1, -1, -1, -1, p}));

  // A received element inside the zone goes back; one outside it stays.
  std::vector<int> oE = {r, r, p, p, r}, oN = {r, r, r, p, r, r, r, p};
  EXPECT_EQ(m->reaffectationZone(p, 0, 0, oE.data(), oN.data(), 0, ciblesE.data(), ciblesN.data()), 4);
  EXPECT_EQ(oE, (std::vector<int>{p, r, p, r, r}));
  EXPECT_EQ(oN, (std::vector<int>{r, p, r, r, r, r, r, p}));

  // Strategy 13 leaves the nodes alone in both stages.
  std::vector<int> mN(8, -1);
  m->bandeZoneElements(p, nE, nN, marquesE.data(), mN.data(), 0, ciblesE.data());
  EXPECT_EQ(nN, 0);
  EXPECT_EQ(mN, std::vector<int>(8, -1));
  oE = {r, r, p, p, r};
  oN = {r, r, r, p, r, r, r, p};
  EXPECT_EQ(m->reaffectationZoneElements(p, 0, 0, oE.data(), oN.data(), 0, ciblesE.data()), 2);
  EXPECT_EQ(oE, (std::vector<int>{p, r, p, r, r}));
  EXPECT_EQ(oN, (std::vector<int>{r, r, r, p, r, r, r, p}));
}

TEST_F(Regles, NoeudsOrphelins)
{
  // Every node used: nothing marked (and stale marks cleared).
  std::vector<int> drapeaux = {0, 1, 1, 1, 1, 1, 1, 1};
  marquesN[3] = p;
  m->bandeNoeudsOrphelins(p, nN, marquesN.data(), drapeaux.data());
  EXPECT_EQ(nN, 0);
  EXPECT_EQ(marquesN, std::vector<int>(8, -1));
  drapeaux[7] = 0;
  m->bandeNoeudsOrphelins(p, nN, marquesN.data(), drapeaux.data());
  EXPECT_EQ(nN, 1);
  EXPECT_EQ(marquesN[7], p);

  // The flags are rebuilt from the mesh: node 7 goes, every used node stays,
  // received or not.
  std::vector<int> oN = {r, r, p, r, r, r, p, r}, neufs(8, 5);
  EXPECT_EQ(m->reaffectationNoeudsOrphelins(p, neufs.data(), oN.data()), 3);
  EXPECT_EQ(oN, (std::vector<int>{r, r, r, r, r, r, r, p}));
  EXPECT_EQ(neufs, (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 0}));
}

// ----- Choice 6 -----------------------------------------------------------------
//
//   global elements: e0 (1,2) e1 (2,3) on rank 0; e2 (3,4) e3 (3,5) e4 (5,6)
//   e5 (2,6) on rank 1 (locals 0..3). Rank 0 owns 1, 2, 3; QualiteN 3 at node
//   2, 2 at node 3.
//   Rank 0, partner 1: e0: node 2 (q 2, r 1, w 3) adds 3 (4 - 4) / 3 = 0 -> 0;
//   e1: node 3 (q 1, r 2, w 2) adds 2 (-4 - 4) / 3 -> -16/3.
//   Rank 1, partner 0: local 0 (3,4): ghost 3 (q 2, r 1) adds 0 -> 0; local 3
//   (2,6): ghost 2 (q 1, r 2, w 3) adds -8, node 6 (q 2, r 0) adds 4 / 2 -> -6;
//   local 2 (5,6): no vertex rank 0 has around it -> absent.

const MaillageGenere maillageD = [] {
  MaillageGenere g;
  g.dimension = 1;
  g.nbSommets = 2;
  g.nbNoeuds = 6;
  g.lignes = {1, 2, 2, 3, 3, 4, 3, 5, 5, 6, 2, 6};
  for (int n = 1; n <= 6; ++n) g.coordonnees.push_back(n);
  return g;
}();

PartieEssai partieD()
{
  PartieEssai partie = partieDe(maillageD, {0, 0, 1, 1, 1, 1}, rang());
  MaillageT& m = *partie.maillage;
  const std::vector<int> qualite = {0, 1, 3, 2, 1, 1, 1};
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) m.donneQualiteN()[k] = qualite[partie.noeudsGlobaux[k]];
  construitTopologieNoeuds(m, true);
  m.echangePoidsNoeudsExternes();
  m.construitListesNoeudsExternes();
  return partie;
}

TEST(Choix6, ClesDInterfaceEtDeBascule)
{
  if (nbProcs() < 2) GTEST_SKIP() << "needs two processes";
  PartieEssai partie = partieD();
  MaillageT& m = *partie.maillage;
  if (rang() == 0) {
    EXPECT_DOUBLE_EQ(m.gainElementInterface(1, 0), 0.0);
    EXPECT_DOUBLE_EQ(m.gainElementInterface(1, 1), -16.0 / 3.0);
  }
  if (rang() == 1) {
    EXPECT_DOUBLE_EQ(m.gainElementInterface(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(m.gainElementInterface(0, 3), -6.0);
    EXPECT_EQ(m.gainElementInterface(0, 2), CLE_ABSENTE);
    // Before any mark the toggle key of an element with a ghost vertex is its
    // interface key.
    std::vector<int> marquesE(4, -1), marquesN(4, -1);
    EXPECT_DOUBLE_EQ(m.gainBasculeElement(0, 0, marquesE.data(), marquesN.data()), 0.0);
    EXPECT_DOUBLE_EQ(m.gainBasculeElement(0, 3, marquesE.data(), marquesN.data()), -6.0);
    // Once (2,6) goes, taking it back gains what going cost: ghost 2 has 3
    // elements on 0's side and none here (3 x 8 / 3), node 6 one on each side
    // (-4 / 2).
    marquesE[3] = 0;
    EXPECT_DOUBLE_EQ(m.gainBasculeElement(0, 3, marquesE.data(), marquesN.data()), 6.0);
    // An element that stays with no ghost vertex and no node going has
    // nothing on the other side.
    EXPECT_EQ(m.gainBasculeElement(0, 2, marquesE.data(), marquesN.data()), CLE_ABSENTE);
  }
}

// The hand-over takes the most negative keys: rank 1 hands (2,6) to rank 0 at
// least, and its counts are those of its marks.
TEST(Choix6, BandeCompteSesMarques)
{
  if (nbProcs() < 2) GTEST_SKIP() << "needs two processes";
  PartieEssai partie = partieD();
  MaillageT& m = *partie.maillage;
  if (rang() > 1) return;
  const int p = 1 - rang();
  std::vector<int> marquesE(m.nbElementsLocaux(), -1), marquesN(m.donneNbNoeuds() + 1, -1);
  int nE = -1, nN = -1;
  m.bandeGains6(p, nE, nN, marquesE.data(), marquesN.data());
  int comptesE = 0, comptesN = 0;
  for (int x : marquesE) {
    EXPECT_TRUE(x == -1 || x == p);
    comptesE += x == p;
  }
  for (int x : marquesN) {
    EXPECT_TRUE(x == -1 || x == p);
    comptesN += x == p;
  }
  EXPECT_EQ(nE, comptesE);
  EXPECT_EQ(nN, comptesN);
  if (rang() == 1) {
    EXPECT_EQ(marquesE[3], 0);
  }
}

// With b = 0 only the balance biases move entities: the heavier side gives
// elements until the counts are equal or one apart.
TEST(Choix6, SansPoidsDeCommunicationSeulLEquilibreDeplace)
{
  if (nbProcs() != 2) GTEST_SKIP() << "two processes";
  const MaillageGenere g = generateur::rectangleTriangles(6, 3, false);
  std::vector<int> procs(g.nbLignes(), 1);
  for (int e = 0; e < 14; ++e) procs[e] = 0; // rank 1 holds 22 of the 36
  PartieEssai partie = partieDe(g, procs, rang());
  MaillageT& m = *partie.maillage;
  construitTopologieNoeuds(m, true);
  m.echangePoidsNoeudsExternes();
  m.construitListesNoeudsExternes();
  int E[2], N[2];
  const int e = m.nbElementsLocaux(), n = m.donneNbNoeuds();
  MPI_Allgather(&e, 1, MPI_INT, E, 1, MPI_INT, communicateur());
  MPI_Allgather(&n, 1, MPI_INT, N, 1, MPI_INT, communicateur());
  if (rang() != 1) return;
  std::vector<int> oE(e, 1), oN(n + 1, 1);
  m.reaffectationGains6(1.0, 0.0, 0, E[0], N[0], oE.data(), oN.data());
  int donnes = 0;
  for (int x : oE) donnes += x == 0;
  const int B = 22 - donnes, A = 14 + donnes;
  EXPECT_TRUE(B - A == 0 || B - A == 1) << B << " here, " << A << " there";
}

// Still with b = 0, on the first keys: this side's elements take the key a
// times the own balance term, negative from two elements more than the
// partner, zero at one more (a key that does not move), positive below. The
// partner's count sets the difference d = 22 - Ep.
TEST(Choix6, LeTermeDEquilibreDecideDesPremiersChoix)
{
  if (nbProcs() != 2) GTEST_SKIP() << "two processes";
  const MaillageGenere g = generateur::rectangleTriangles(6, 3, false);
  std::vector<int> procs(g.nbLignes(), 1);
  for (int e = 0; e < 14; ++e) procs[e] = 0;
  PartieEssai partie = partieDe(g, procs, rang());
  MaillageT& m = *partie.maillage;
  construitTopologieNoeuds(m, true);
  m.echangePoidsNoeudsExternes();
  m.construitListesNoeudsExternes();
  const int n = m.donneNbNoeuds();
  if (rang() != 1) return;
  ASSERT_EQ(m.nbElementsLocaux(), 22);
  struct Cas
  {
    int Ep, donnes;
  };
  const Cas cas[] = {{23, 0}, {22, 0}, {21, 0}, {20, 1}, {18, 2}};
  for (const Cas& c : cas) {
    std::vector<int> oE(22, 1), oN(n + 1, 1);
    m.reaffectationGains6(1.0, 0.0, 0, c.Ep, n, oE.data(), oN.data());
    int donnes = 0;
    for (int x : oE) donnes += x == 0;
    EXPECT_EQ(donnes, c.donnes) << "Ep = " << c.Ep;
  }
}

// ----- Ring strategy 14 ---------------------------------------------------------
// Last in the file: once set, the ring neighbours stay for the process.

TEST(Anneau, VoisinsEtAmities)
{
  const int P = nbProcs(), r = rang();
  int gauche = 0, droit = 0;
  donneVoisinsAnneau(gauche, droit);
  EXPECT_EQ(gauche, -1);
  EXPECT_EQ(droit, -1);

  // Every process a candidate of every other; the ring keeps two (one at two
  // processes).
  const MaillageGenere g = generateur::rectangleTriangles(6, 3, false);
  PartieEssai partie = partieDe(g, tranches(g.nbLignes(), P), r);
  MaillageT& m = *partie.maillage;
  construitTopologieNoeuds(m, true);
  std::vector<int> candidats;
  for (int q = 0; q < P; ++q)
    if (q != r) candidats.push_back(q);
  const int n = static_cast<int>(candidats.size());
  int *E = nullptr, *N = nullptr, *E0 = nullptr, *N0 = nullptr;
  std::unique_ptr<float[]> avant(amitieAnneau(1.0, 1.0, n, candidats.data(), E, N, m));
  delete[] E;
  delete[] N;
  for (int k = 0; k < n; ++k) EXPECT_EQ(avant[k], 0.0f) << "no ring yet";

  fixeVoisinsAnneau();
  donneVoisinsAnneau(gauche, droit);
  EXPECT_EQ(gauche, (r + P - 1) % P);
  EXPECT_EQ(droit, (r + 1) % P);
  std::unique_ptr<float[]> apres(amitieAnneau(1.0, 1.0, n, candidats.data(), E, N, m));
  std::unique_ptr<float[]> charge(amitieCharge(1.0, 1.0, n, candidats.data(), E0, N0, m));
  for (int k = 0; k < n; ++k) {
    const bool anneau = candidats[k] == gauche || candidats[k] == droit;
    EXPECT_EQ(apres[k], anneau ? charge[k] : 0.0f) << "candidate " << candidats[k];
    EXPECT_EQ(E[k], E0[k]);
  }
  delete[] E;
  delete[] N;
  delete[] E0;
  delete[] N0;
}

// Three elements (weights 5 1 9) and four nodes (weights 2 8 4 6), a partner
// with nothing: three entities go, merged in weight order.
TEST(Anneau, ReaffectationParPoids)
{
  const int P = nbProcs(), r = rang();
  if (P < 2) GTEST_SKIP() << "the partner must be another process";
  fixeVoisinsAnneau();
  int gauche, droit;
  donneVoisinsAnneau(gauche, droit);
  auto m = chaine(4, 4, {0, 2, 8, 4, 6}, {5, 1, 9});
  struct Cas
  {
    int partenaire;
    int poidsPartenaire;
    std::vector<int> elements, noeuds; // owners: 1 for the partner
    int donnes;
  };
  std::vector<Cas> cas = {
      // Towards the left neighbour the lightest first: element 1 (1), node 1
      // (2), node 3 (4).
      {gauche, 0, {0, 1, 0}, {0, 1, 0, 1, 0}, 3},
      // A partner this far ahead takes everything: both lists run out.
      {gauche, -10, {1, 1, 1}, {0, 1, 1, 1, 1}, 7},
  };
  // Towards any other the heaviest: element 2 (9), node 2 (8), node 4 (6).
  if (P >= 3) cas.push_back({droit, 0, {0, 0, 1}, {0, 0, 1, 0, 1}, 3});
  for (const Cas& c : cas) {
    std::vector<int> oE(3, -7), oN(5, -7);
    EXPECT_EQ(m->reaffectationAnneau(c.partenaire, oE.data(), oN.data(), c.poidsPartenaire, 0), c.donnes);
    for (int e = 0; e < 3; ++e) EXPECT_EQ(oE[e], c.elements[e] ? c.partenaire : r) << "element " << e;
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(oN[k], c.noeuds[k] ? c.partenaire : r) << "node " << k;
  }
}

} // namespace
