// Candidate partners of a migration step and the pairing by mutual proposal.

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "maillage/GenerateurBoite.h"
#include "parallele/Vois.h"
#include "parallele/migration/Partenaires.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace essai;
using namespace KvPartitionnement;

namespace {

int rang() { return rangEssai(); }
int nbProcs() { return nbProcsEssai(); }

std::vector<int> prendListe(int* liste, int longueur)
{
  std::unique_ptr<int[]> garde(liste);
  EXPECT_EQ(liste == nullptr, longueur == 0);
  return liste ? std::vector<int>(liste, liste + longueur) : std::vector<int>{};
}

// Every process's list, gathered: listes[p] is process p's.
std::vector<std::vector<int>> rassemble(const std::vector<int>& liste)
{
  const int P = nbProcs();
  int n = static_cast<int>(liste.size());
  std::vector<int> longueurs(P), debuts(P + 1, 0);
  MPI_Allgather(&n, 1, MPI_INT, longueurs.data(), 1, MPI_INT, communicateur());
  for (int p = 0; p < P; ++p) debuts[p + 1] = debuts[p] + longueurs[p];
  std::vector<int> tout(std::max(debuts[P], 1));
  MPI_Allgatherv(liste.data(), n, MPI_INT, tout.data(), longueurs.data(), debuts.data(), MPI_INT, communicateur());
  std::vector<std::vector<int>> listes(P);
  for (int p = 0; p < P; ++p) listes[p].assign(tout.begin() + debuts[p], tout.begin() + debuts[p + 1]);
  return listes;
}

// The line 1-2-...-(n+1) as n segments, in order.
MaillageGenere ligne(int n)
{
  MaillageGenere g;
  g.dimension = 1;
  g.nbSommets = 2;
  g.nbNoeuds = n + 1;
  for (int i = 1; i <= n; ++i) g.lignes.insert(g.lignes.end(), {i, i + 1});
  for (int i = 1; i <= n + 1; ++i) g.coordonnees.push_back(i);
  return g;
}

std::vector<int> autres(int r, int P)
{
  std::vector<int> v;
  for (int q = 0; q < P; ++q)
    if (q != r) v.push_back(q);
  return v;
}

// ----- Candidate lists ----------------------------------------------------------

// The join itself on hand-made sets N and R; F from a mesh where no process is
// empty: nobody with the flag down, every other process with it up.
TEST(ListePartenairesCandidats, Jointure)
{
  const int P = nbProcs();
  PartieEssai partie = partieDe(ligne(2 * P), tranches(2 * P, P), rang());
  const VoisF sansDrapeau(*partie.maillage, 0), avecDrapeau(*partie.maillage, 1);
  struct Cas
  {
    std::string nom;
    std::vector<int> N, R;
    bool drapeau;
    std::vector<int> attendu;
  };
  const std::vector<Cas> cas = {
      {"rien", {}, {}, false, {}},
      {"R apres N, sans ce qui est dans N", {1, 3}, {0, 1, 2}, false, {1, 3, 0, 2}},
      {"dans N et dans R: une fois", {2}, {2}, false, {2}},
      {"R seul", {}, {0, 5}, false, {0, 5}},
  };
  auto vois = [](const std::vector<int>& rangs) {
    const std::vector<int> uns(rangs.size(), 1);
    return std::make_unique<Vois>(static_cast<int>(rangs.size()), rangs.data(), uns.data());
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    int n = -1;
    const auto N = vois(c.N), R = vois(c.R);
    int* liste = listePartenairesCandidats(n, *N, *R, sansDrapeau);
    EXPECT_EQ(prendListe(liste, n), c.attendu);
    // The flag appends every other process, whatever is already there.
    std::vector<int> attendu = c.attendu;
    for (int q : autres(rang(), P)) attendu.push_back(q);
    liste = listePartenairesCandidats(n, *N, *R, avecDrapeau);
    EXPECT_EQ(prendListe(liste, n), attendu);
  }
}

// On real partitions: what each process lists, and that A lists B exactly as
// many times as B lists A.
TEST(ListePartenairesCandidats, PartitionsReelles)
{
  const int P = nbProcs();
  const int r = rang();
  struct Cas
  {
    std::string nom;
    MaillageGenere global;
    std::vector<int> procs;
    Proprietaires regle;
    int drapeau;
    // Expected list of process r, or empty for "not checked" when verifie is
    // false.
    std::vector<int> (*attendu)(int r, int P);
  };
  // A line cut in slices: the node between slices r-1 and r is owned by r-1,
  // so r holds a ghost of r - 1 (N) and r + 1 holds one of r (R).
  auto tranchesLigne = [](int r, int P) {
    std::vector<int> v;
    if (r > 0) v.push_back(r - 1);
    if (r + 1 < P) v.push_back(r + 1);
    return v;
  };
  auto tranchesDrapeau = [](int r, int P) {
    std::vector<int> v;
    if (r > 0) v.push_back(r - 1);
    if (r + 1 < P) v.push_back(r + 1);
    for (int q = 0; q < P; ++q)
      if (q != r) v.push_back(q);
    return v;
  };
  // The last process holds nothing: it lists everyone, and everyone lists it
  // once, after its own neighbours.
  auto dernierVide = [](int r, int P) {
    std::vector<int> v;
    if (r == P - 1) {
      for (int q = 0; q < P - 1; ++q) v.push_back(q);
      return v;
    }
    if (r > 0) v.push_back(r - 1);
    if (r + 2 < P) v.push_back(r + 1);
    v.push_back(P - 1);
    return v;
  };
  auto aucun = [](int, int) { return std::vector<int>{}; };
  // Mixed owners on a strip of triangles: neighbours own nodes on both sides,
  // each is in N and in R, and is listed once.
  auto bande = [](int r, int P) {
    std::vector<int> v;
    if (r > 0) v.push_back(r - 1);
    if (r + 1 < P) v.push_back(r + 1);
    return v;
  };
  std::vector<int> disjoints;
  std::vector<int> procsDisjoints;
  for (int q = 0; q < P; ++q) {
    disjoints.insert(disjoints.end(), {2 * q + 1, 2 * q + 2});
    procsDisjoints.push_back(q);
  }
  MaillageGenere segmentsDisjoints;
  segmentsDisjoints.dimension = 1;
  segmentsDisjoints.nbSommets = 2;
  segmentsDisjoints.nbNoeuds = 2 * P;
  segmentsDisjoints.lignes = disjoints;
  for (int n = 1; n <= 2 * P; ++n) segmentsDisjoints.coordonnees.push_back(n);
  // Strip of 2P x 1 squares cut in columns of two squares (four triangles).
  const MaillageGenere triangles = generateur::rectangleTriangles(2 * P, 1, false);
  std::vector<int> colonnes(triangles.nbLignes());
  for (int e = 0; e < triangles.nbLignes(); ++e) colonnes[e] = e / 4 < P ? e / 4 : P - 1;

  std::vector<Cas> cas = {
      {"ligne", ligne(2 * P), tranches(2 * P, P), Proprietaires::plusPetitRang, 0, tranchesLigne},
      {"ligne, drapeau", ligne(2 * P), tranches(2 * P, P), Proprietaires::plusPetitRang, 1,
       tranchesDrapeau},
      {"sans voisin", segmentsDisjoints, procsDisjoints, Proprietaires::plusPetitRang, 0, aucun},
  };
  if (P >= 2)
    cas.push_back({"dernier vide", ligne(2 * (P - 1)), tranches(2 * (P - 1), P - 1),
                   Proprietaires::plusPetitRang, 0, dernierVide});
  cas.push_back({"bande, proprietaires mixtes", triangles, colonnes, Proprietaires::mixtes, 0, nullptr});

  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    PartieEssai partie = partieDe(c.global, c.procs, r, 1, false, c.regle);
    MaillageT& m = *partie.maillage;
    m.prepareMigration(0, nullptr);
    m.construitVoisNoeuds();
    const VoisF F(m, c.drapeau);
    int n = -1;
    int* brute = listePartenairesCandidats(n, *m.voisEnvoi(), *m.voisReception(), F);
    const std::vector<int> liste = prendListe(brute, n);
    if (c.attendu) {
      EXPECT_EQ(liste, c.attendu(r, P));
    } else {
      std::vector<int> trie = liste;
      std::sort(trie.begin(), trie.end());
      EXPECT_EQ(trie, bande(r, P));
      if (P >= 2) {
        EXPECT_GT(m.voisEnvoi()->donneNbVois(), 0);
      }
    }
    const auto listes = rassemble(liste);
    for (int p = 0; p < P; ++p)
      for (int q = 0; q < P; ++q)
        EXPECT_EQ(std::count(listes[p].begin(), listes[p].end(), q), std::count(listes[q].begin(), listes[q].end(), p))
            << p << " et " << q;
  }
}

// ----- Pairing -------------------------------------------------------------

// Each process's candidates and affinities; the result expected of each.
struct Appariement
{
  std::string nom;
  int nbProcessus;
  std::vector<std::vector<int>> candidats;
  std::vector<std::vector<float>> amities;
  std::vector<int> attendu;
};

// Processes beyond the scenario have no candidate and get -2 without a
// message.
void verifie(const Appariement& a)
{
  if (nbProcs() < a.nbProcessus) return;
  SCOPED_TRACE(a.nom);
  const int r = rang();
  std::vector<int> processus = r < a.nbProcessus ? a.candidats[r] : std::vector<int>{};
  const std::vector<float> amities = r < a.nbProcessus ? a.amities[r] : std::vector<float>{};
  const int n = static_cast<int>(processus.size());
  EXPECT_EQ(choisitPartenaire(n, processus.data(), amities.data()), r < a.nbProcessus ? a.attendu[r] : -2);
}

TEST(ChoisitPartenaire, Scenarios)
{
  const std::vector<Appariement> cas = {
      {"aucun candidat", 1, {{}}, {{}}, {-2}},
      // Each the other's only candidate: both propose in the first turn and
      // pair in the second.
      {"deux", 2, {{1}, {0}}, {{3.0f}, {1.0f}}, {1, 0}},
      {"moins un exactement: encore choisi", 2, {{1}, {0}}, {{-1.0f}, {-1.0f}}, {1, 0}},
      // Process 0 never proposes to a candidate below -1.0; 1 proposes to 0
      // until the processes give up.
      {"sous moins un: jamais choisi", 2, {{1}, {0}}, {{-1.5f}, {5.0f}}, {-2, -2}},
      // All equal: 0 and 1 propose to 2, 2 to 1 (the higher rank); then 0
      // withdraws and 1, 2 pair; 0 finds nobody left.
      {"trois egaux", 3, {{1, 2}, {0, 2}, {0, 1}}, {{1, 1}, {1, 1}, {1, 1}}, {-2, 2, 1}},
      // A chain 0-1-2-3: 0 and 3 want their only neighbours, 1 and 2 prefer
      // each other; the middle pair forms and the ends sit out.
      {"chaine", 4, {{1}, {0, 2}, {1, 3}, {2}}, {{5}, {1, 3}, {3, 1}, {5}}, {-2, 2, 1, -2}},
      // All equal among four: 2 and 3 pair in the second turn, 0 and 1 in the
      // fourth.
      {"quatre egaux", 4, {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
       {1, 0, 3, 2}},
      // Listed twice (flag): each listing is a candidate of its own.
      {"liste deux fois", 2, {{1, 1}, {0, 0}}, {{2, 4}, {1, 1}}, {1, 0}},
  };
  for (const Appariement& a : cas) verifie(a);
}

// The caller's process array comes back sorted by (affinity, process).
TEST(ChoisitPartenaire, TableauTrie)
{
  if (nbProcs() < 4) GTEST_SKIP() << "needs 4 processes";
  const int r = rang();
  std::vector<int> processus;
  std::vector<float> amities;
  if (r == 0) {
    processus = {1, 2, 3};
    amities = {2.0f, -3.0f, 2.0f};
  } else if (r < 4) {
    processus = {0};
    amities = {1.0f};
  }
  const int n = static_cast<int>(processus.size());
  const int partenaire = choisitPartenaire(n, processus.data(), amities.data());
  if (r == 0) {
    EXPECT_EQ(processus, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(partenaire, 3); // equal affinities: the higher rank
  } else if (r < 4) {
    EXPECT_EQ(partenaire, r == 3 ? 0 : -2);
  }
}

// Seeded random candidate relations (some pairs listed twice) and affinities,
// some below -1.0, some equal, the two sides unrelated: every process ends,
// pairs are mutual, and no process pairs with a candidate it rated below -1.
TEST(ChoisitPartenaire, HasardGraine)
{
  const int P = nbProcs();
  if (P < 3) GTEST_SKIP() << "needs 3 processes";
  const int r = rang();
  for (unsigned graine = 1; graine <= 40; ++graine) {
    SCOPED_TRACE("graine " + std::to_string(graine));
    // The same draws on every process.
    std::mt19937 generateur(graine);
    std::uniform_int_distribution<int> multiplicite(0, 3), valeur(-4, 4);
    std::vector<int> processus;
    std::vector<float> amities;
    for (int p = 0; p < P; ++p)
      for (int q = p + 1; q < P; ++q) {
        const int fois = std::min(multiplicite(generateur), 2);
        for (int k = 0; k < fois; ++k) {
          const float ap = static_cast<float>(valeur(generateur)) / 2.0f;
          const float aq = static_cast<float>(valeur(generateur)) / 2.0f;
          if (r == p) {
            processus.push_back(q);
            amities.push_back(ap);
          } else if (r == q) {
            processus.push_back(p);
            amities.push_back(aq);
          }
        }
      }
    const std::vector<int> entree = processus;
    const std::vector<float> entreeAmities = amities;
    const int n = static_cast<int>(processus.size());
    const int partenaire = choisitPartenaire(n, processus.data(), amities.data());

    std::vector<int> partenaires(P);
    MPI_Allgather(&partenaire, 1, MPI_INT, partenaires.data(), 1, MPI_INT, communicateur());
    for (int p = 0; p < P; ++p) {
      const int q = partenaires[p];
      ASSERT_TRUE(q == -2 || (q >= 0 && q < P)) << p;
      if (q >= 0) {
        EXPECT_EQ(partenaires[q], p) << p << " et " << q;
      }
    }
    if (partenaire >= 0) {
      float meilleure = -1e30f;
      for (std::size_t k = 0; k < entree.size(); ++k)
        if (entree[k] == partenaire) meilleure = std::max(meilleure, entreeAmities[k]);
      EXPECT_GE(meilleure, -1.0f) << "partenaire " << partenaire;
    }
    // Sorted by (affinity, process), the same multiset.
    std::vector<std::pair<float, int>> attendu;
    for (std::size_t k = 0; k < entree.size(); ++k) attendu.emplace_back(entreeAmities[k], entree[k]);
    std::sort(attendu.begin(), attendu.end());
    std::vector<int> ordre;
    for (const auto& x : attendu) ordre.push_back(x.second);
    EXPECT_EQ(processus, ordre);
  }
}

} // namespace
