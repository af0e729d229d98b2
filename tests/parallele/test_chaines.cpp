// Node-to-element chains, the ghost list, the exchange buffer layout and the
// pair sort and search, on one process without a parallel context.
#include "MaillageDistribueTest.h"
#include "commun/DossierTemporaire.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"
#include "parallele/TamponEchange.h"
#include "parallele/Vois.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace KvPartitionnement;

namespace {

// A null pointer gives an empty vector, whatever n is.
std::vector<int> tableau(const int* t, int n) { return t ? std::vector<int>(t, t + n) : std::vector<int>{}; }

// Entries of a chain, from its head along Tn.
std::vector<int> chaine(const MaillageT& m, int tete)
{
  std::vector<int> entrees;
  // Stops at any negative value, not just -1, because the end mark depends on the first index: it
  // is -3 when that index is 3. A negative head gives an empty chain.
  for (int e = tete; e >= 0; e = m.donneSuivantInverse()[e]) entrees.push_back(e);
  return entrees;
}

std::unique_ptr<MaillageTEssai> maillage(int rang, int nbNoeuds, int nbSommets, const std::vector<Paire>& t,
                                         int nbFaces = 0)
{
  // One unused slot comes before the nodes, in dimension 2. The coordinates are all zero, since
  // these tests look at connectivity alone.
  const std::vector<double> x(static_cast<std::size_t>(nbNoeuds + 1) * 2, 0.0);
  // The row count comes from the length of t and so includes the appended face rows. nbFaces tells
  // how many of those rows are faces.
  return std::make_unique<MaillageTEssai>(1, rang, nbNoeuds, 2, static_cast<int>(t.size()) / nbSommets, nbSommets,
                                          nbFaces, x.data(), t.data(), nullptr, nullptr);
}

// A mesh that can grow by one element after its chains were built.
class MaillageExtensible : public MaillageTEssai
{
public:
  using MaillageTEssai::MaillageTEssai;
  // Expects exactly nbSommets pairs. Only the connectivity and the element counts change: the
  // chain tables keep their former content until ecrireMiseAJour extends them.
  void ajouteElement(const std::vector<Paire>& sommets)
  {
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(nbElements) * nbSommets;
    std::unique_ptr<Paire[]> t(new Paire[n + nbSommets]);
    std::copy(SimpletB::connectivite.get(), SimpletB::connectivite.get() + n, t.get());
    std::copy(sommets.begin(), sommets.end(), t.get() + n);
    // Releases the former table, so a pointer obtained earlier from connectivite() is no longer
    // valid.
    SimpletB::connectivite = std::move(t);
    // The element count and the table's capacity advance together, leaving no spare row after the
    // new element.
    nbElementsTable = ++nbElements;
  }
};

// Every slot of the chain tables, beside those a plain build gives: all of
// them unlinked first, own entries pushed at their node's head, each ghost's
// entries linked from the highest down, ghosts in pair order.
class MaillageChaines : public MaillageTEssai
{
public:
  using MaillageTEssai::MaillageTEssai;

  // Plain copies of the chain tables, so that built and expected ones can be compared as vectors.
  // compareTables tells which vector belongs to which array.
  struct Tables
  {
    std::vector<int> suivant, precedent, tetes, queues, comptes;
    std::vector<Paire> equi;
    std::vector<int> tetesExternes, queuesExternes, comptesExternes;
  };

  Tables tables() const
  {
    Tables x;
    x.suivant.assign(Tn.get(), Tn.get() + nbEntreesChaines + 1);
    x.precedent.assign(TnR.get(), TnR.get() + nbEntreesChaines + 1);
    x.tetes.assign(BufTnLoc.get(), BufTnLoc.get() + nbLignesChaines);
    x.queues.assign(BufTnLocR.get(), BufTnLocR.get() + nbLignesChaines);
    x.comptes.assign(BufNbTn.get(), BufNbTn.get() + nbLignesChaines);
    // The ghost tables are read only if there are ghosts, because their pointers are null
    // otherwise.
    const int G = nbNoeudsExternes;
    if (G > 0) {
      x.equi.assign(Equi.get(), Equi.get() + G);
      x.tetesExternes.assign(TnLocNext.get(), TnLocNext.get() + G);
      x.queuesExternes.assign(TnLocNextR.get(), TnLocNextR.get() + G);
      x.comptesExternes.assign(NbTnNext.get(), NbTnNext.get() + G);
    }
    return x;
  }

  // Recomputes the tables from the connectivity alone, without looking at the chains that were
  // built.
  Tables attendues() const
  {
    // The empty mark is the opposite of the first index: -1 for 1, -3 for 3.
    const int f = premierIndice, vide = -premierIndice;
    // The links are sized by the table's capacity plus one slot, not by the current entries. Slots
    // past the last entry must therefore be present and hold the empty mark.
    const int entrees = nbSommets * nbElements, place = nbSommets * nbElementsTable + 1, lignes = f + nbNoeudsTable;
    Tables a;
    a.suivant.assign(place, vide);
    a.precedent.assign(place, vide);
    a.tetes.assign(lignes, vide);
    a.queues.assign(lignes, vide);
    a.comptes.assign(lignes, 0);
    // The map's order gives the ghosts sorted by pair. A Paire compares by process first, then by
    // number, so (5, 0) comes before (1, 1).
    std::map<Paire, std::vector<int>> externes;
    const Paire* t = connectivite();
    for (int k = 0; k < entrees; ++k) {
      if (t[k].proc != rang) {
        externes[t[k]].push_back(k);
        continue;
      }
      // Row of an own node. With first index 1 it is the node number itself. With 3, node 1 is in
      // row 3 and the face marker 0 in row 2.
      const int r = t[k].numero + f - 1;
      // Insertion at the head. The former head, if any, gets k as its predecessor. Otherwise k is
      // also the tail, which later insertions leave in place. Entries 0 then 3 of one node give
      // head 3, tail 0, and 3 followed by 0.
      if (a.tetes[r] >= 0)
        a.precedent[a.tetes[r]] = k;
      else
        a.queues[r] = k;
      // Must come before the head is overwritten, since it saves the former head as the successor
      // of k.
      a.suivant[k] = a.tetes[r];
      a.tetes[r] = k;
      ++a.comptes[r];
    }
    for (const auto& [paire, liste] : externes) {
      // The entries were collected in increasing order, so the head is the last of the list and
      // the tail the first. For entries 2 and 6 the head is 6, its successor 2, and 2 has 6 as
      // predecessor.
      const int n = static_cast<int>(liste.size());
      a.equi.push_back(paire);
      a.tetesExternes.push_back(liste.back());
      a.queuesExternes.push_back(liste.front());
      a.comptesExternes.push_back(n);
      for (int i = 0; i < n; ++i) {
        a.suivant[liste[i]] = i > 0 ? liste[i - 1] : vide;
        a.precedent[liste[i]] = i + 1 < n ? liste[i + 1] : vide;
      }
    }
    return a;
  }
};

// Takes the built tables first, the expected ones second. The labels are the names of the mesh's
// own arrays, so a failure says which one differs.
void compareTables(const MaillageChaines::Tables& x, const MaillageChaines::Tables& a)
{
  EXPECT_EQ(x.suivant, a.suivant) << "Tn";
  EXPECT_EQ(x.precedent, a.precedent) << "TnR";
  EXPECT_EQ(x.tetes, a.tetes) << "BufTnLoc";
  EXPECT_EQ(x.queues, a.queues) << "BufTnLocR";
  EXPECT_EQ(x.comptes, a.comptes) << "BufNbTn";
  EXPECT_EQ(x.equi, a.equi) << "Equi";
  EXPECT_EQ(x.tetesExternes, a.tetesExternes) << "TnLocNext";
  EXPECT_EQ(x.queuesExternes, a.queuesExternes) << "TnLocNextR";
  EXPECT_EQ(x.comptesExternes, a.comptesExternes) << "NbTnNext";
}

} // namespace

TEST(TriRapidePaires, Tables)
{
  struct Cas
  {
    const char* nom;
    std::vector<Paire> paires;
    std::vector<int> entiers;
    // Both bounds are inclusive, so first 1 and last 0 is an empty range, and the two pairs stay
    // as they are although they are out of order.
    int premier, dernier;
    std::vector<Paire> paresAttendues;
    std::vector<int> entiersAttendus;
  };
  const Cas cas[] = {
      {"exemple", {{2, 1}, {5, 0}, {1, 1}}, {10, 20, 30}, 0, 2, {{5, 0}, {1, 1}, {2, 1}}, {20, 30, 10}},
      {"vide", {{2, 1}, {1, 0}}, {1, 2}, 1, 0, {{2, 1}, {1, 0}}, {1, 2}},
      {"un seul", {{2, 1}, {1, 0}}, {1, 2}, 1, 1, {{2, 1}, {1, 0}}, {1, 2}},
      {"sous-intervalle", {{9, 9}, {3, 2}, {1, 2}, {4, 0}, {0, 0}}, {0, 1, 2, 3, 4}, 1, 3,
       {{9, 9}, {4, 0}, {1, 2}, {3, 2}, {0, 0}}, {0, 3, 2, 1, 4}},
      {"decroissant", {{4, 3}, {3, 3}, {2, 2}, {1, 1}, {9, 0}}, {0, 1, 2, 3, 4}, 0, 4,
       {{9, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3}}, {4, 3, 2, 1, 0}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::vector<Paire> p = c.paires;
    std::vector<int> e = c.entiers;
    triRapidePaires(c.premier, c.dernier, p.data(), e.data());
    EXPECT_EQ(p, c.paresAttendues);
    EXPECT_EQ(e, c.entiersAttendus);
  }

  // A larger shuffle with repeats: sorted, and every int still travels with
  // its pair.
  std::vector<Paire> p;
  std::vector<int> e;
  for (int i = 0; i < 300; ++i) {
    // The pairs repeat with period 23 * 5 = 115, so over 300 entries each one occurs two or three
    // times. Entries 0 and 115, for instance, are both (0, 0).
    p.emplace_back((i * 37) % 23, (i * 11) % 5);
    e.push_back(i);
  }
  const std::vector<Paire> origine = p;
  triRapidePaires(0, 299, p.data(), e.data());
  for (int i = 0; i < 300; ++i) {
    // The int holds the original position of its pair, so this proves that the two arrays were
    // moved together.
    EXPECT_EQ(p[i], origine[e[i]]) << i;
    // Asks only that no pair be smaller than the one before it, which allows equal neighbours.
    if (i > 0) {
      EXPECT_FALSE(p[i] < p[i - 1]) << i;
    }
  }
}

TEST(RechercheDichotomiquePaire, Tables)
{
  // The search needs an array sorted by process, then by number. This one and the long one are
  // written in that order.
  const std::vector<Paire> trois = {{1, 0}, {2, 0}, {1, 1}};
  std::vector<Paire> longue;
  // 13 odd numbers for each of 4 processes, 52 pairs. (n, p) is at index 13 * p + (n - 1) / 2, so
  // (7, 2) is at 26 + 3 = 29, while (8, 2) falls in the gap between 7 and 9.
  for (int p = 0; p < 4; ++p)
    for (int n = 1; n <= 25; n += 2) longue.emplace_back(n, p);
  struct Cas
  {
    const char* nom;
    const std::vector<Paire>* tableau;
    // Number of pairs to search, which can be smaller than the array: with n = 1, (2, 0) is
    // reported absent although it sits at index 1.
    int n;
    Paire cle;
    int attendu;
  };
  const std::vector<Paire> vide;
  const Cas cas[] = {
      {"vide", &vide, 0, {1, 0}, -1},
      {"n negatif", &trois, -2, {1, 0}, -1},
      {"dernier", &trois, 3, {1, 1}, 2},
      {"absent apres", &trois, 3, {3, 0}, -1},
      {"premier", &trois, 3, {1, 0}, 0},
      {"milieu", &trois, 3, {2, 0}, 1},
      {"avant tout", &trois, 3, {0, 0}, -1},
      {"un seul present", &trois, 1, {1, 0}, 0},
      {"un seul absent", &trois, 1, {2, 0}, -1},
      {"longue debut", &longue, 52, {1, 0}, 0},
      {"longue fin", &longue, 52, {25, 3}, 51},
      {"longue interieur", &longue, 52, {7, 2}, 29},
      {"longue trou", &longue, 52, {8, 2}, -1},
      {"longue processus absent", &longue, 52, {7, 4}, -1},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(rechercheDichotomiquePaire(c.cle, c.n, c.tableau->data()), c.attendu) << c.nom;
  // Every entry of the long array is found where it is.
  for (int i = 0; i < static_cast<int>(longue.size()); ++i)
    EXPECT_EQ(rechercheDichotomiquePaire(longue[i], 52, longue.data()), i) << i;
}

TEST(TamponEchange, Disposition)
{
  {
    SCOPED_TRACE("sans voisin");
    // With no neighbour there is no storage and no request. Receiving, sending and waiting must
    // still be callable, without a parallel context.
    Vois vide(0, nullptr, nullptr);
    TamponEchange<int> t(3, vide);
    EXPECT_EQ(t.donneNbVoisins(), 0);
    EXPECT_EQ(t.debutBloc(0), 0);
    EXPECT_EQ(t.donneValeurs(), nullptr);
    RequetesEchange r = t.recevoir();
    EXPECT_TRUE(r.empty());
    RequetesEchange s = t.envoyer();
    EXPECT_TRUE(s.empty());
    t.attendre(r);
    t.attendre(s);
    TamponEchange<Paire> p(2, vide);
    EXPECT_EQ(p.donneValeurs(), nullptr);
  }
  {
    SCOPED_TRACE("voisins 1 et 4");
    // Three entities for process 1 and two for process 4, with two values per entity in the
    // buffers built below.
    const int rangs[] = {1, 4}, nombres[] = {3, 2};
    Vois v(2, rangs, nombres);
    TamponEchange<double> t(2, v);
    // Block starts are counted in entities, not in values, and take the neighbour's position in
    // the list, not its process number. One more start, 5, closes the last block.
    EXPECT_EQ(t.debutBloc(0), 0);
    EXPECT_EQ(t.debutBloc(1), 3);
    EXPECT_EQ(t.debutBloc(2), 5);
    EXPECT_EQ(t.nbEntites(1), 2);
    // The block of process 4 starts at value 6 and holds 4 values.
    EXPECT_EQ(t.entite(1, 0) - t.donneValeurs(), 6);
    // With a single argument, entite counts across all the blocks. Entity 4 starts at value 8 and
    // is the second one of the last block, hence 2 values after its first.
    EXPECT_EQ(t.entite(4) - t.entite(1, 0), 2);
    TamponEchange<Paire> p(2, v);
    // Second entity of the second block: (3 + 1) * 2 = 8. The offset is counted in Paire objects.
    EXPECT_EQ(p.entite(1, 1) - p.donneValeurs(), 8);
  }
}

// Two triangles on process 0, the second using node 4 of process 1.
TEST(PrepareMigration, DeuxTriangles)
{
  // The six vertices are entries 0 to 5. Node 1 is named by 0 and 3, node 2 by 1, node 3 by 2 and
  // 4, and the ghost (4, 1) by 5.
  auto m = maillage(0, 3, 3, {{1, 0}, {2, 0}, {3, 0}, {1, 0}, {3, 0}, {4, 1}});
  std::ostringstream avant;
  m->afficheTampons(avant);
  EXPECT_EQ(avant.str(), "") << "nothing printed before the chains exist";
  EXPECT_FALSE(m->aInverse());

  // Returns the number of entries, 2 elements of 3 vertices.
  EXPECT_EQ(m->prepareMigration(0, nullptr), 6);
  EXPECT_TRUE(m->aInverse());
  const int* tete = m->donneTeteInverse();
  const int* queue = m->donneQueueInverse();
  // The highest entry is the head, so the chain of node 1 reads 3, then 0. The backward links read
  // the other way, from the tail 0 to 3.
  EXPECT_EQ(tete[1], 3);
  EXPECT_EQ(m->donneSuivantInverse()[3], 0);
  EXPECT_EQ(m->donneSuivantInverse()[0], -1);
  EXPECT_EQ(queue[1], 0);
  EXPECT_EQ(m->donnePrecedentInverse()[0], 3);
  EXPECT_EQ(m->donnePrecedentInverse()[3], -1);
  EXPECT_EQ(m->donneNbElementsParNoeud()[1], 2);
  EXPECT_EQ(chaine(*m, tete[3]), (std::vector<int>{4, 2}));
  EXPECT_EQ(chaine(*m, tete[2]), (std::vector<int>{1}));
  EXPECT_EQ(tete[0], -1) << "no face marker";
  EXPECT_EQ(m->nbNoeudsRecouvrement(), 1);
  EXPECT_EQ(m->noeudsRecouvrement()[0], Paire(4, 1));
  // Entry 5 is the ghost's only one, so it is both head and tail.
  EXPECT_EQ(m->donneTeteInverseExterne()[0], 5);
  EXPECT_EQ(m->donneQueueInverseExterne()[0], 5);
  EXPECT_EQ(m->donneNbElementsParNoeudExterne()[0], 1);
  EXPECT_EQ(m->numeroLocalNoeud(4, 1), 4);

  std::ostringstream tampons;
  m->afficheTampons(tampons);
  // The two link lines hold 7 values for 6 entries, the last being the extra slot, which stays at
  // -1. In the lines by node, the first value is slot 0, reserved for the face marker.
  EXPECT_EQ(tampons.str(), "0Tn -1 -1 -1 0 2 -1 \n"
                           "0TnR 3 -1 4 -1 -1 -1 \n"
                           "0BufTnLoc -1 3 1 4 \n"
                           "0BufTnLocR -1 0 1 2 \n"
                           "0BufNbTn 0 2 1 2 \n"
                           "0TnLocNext 5 \n"
                           "0TnLocNextR 5 \n"
                           "0NbTnNext 1 \n"
                           "0Equi <4 1> \n");
  std::ostringstream inverse;
  m->afficheInverse(inverse);
  // Entries are shown as (element, vertex position): for node 3, entries 4 and 2 give (1 1) and (0
  // 2). The ghost has no line here.
  EXPECT_EQ(inverse.str(), "InverseLoc : \ni= 0 \ni= 1 ( 1 0 ) ( 0 0 ) \ni= 2 ( 0 1 ) \ni= 3 ( 1 1 ) ( 0 2 ) \n");

  // Built again from scratch: the same tables.
  EXPECT_EQ(m->prepareMigration(), 6);
  // A second build starts over and does not add to the first: there is still one ghost, and node 3
  // still has two entries.
  EXPECT_EQ(m->nbNoeudsRecouvrement(), 1);
  EXPECT_EQ(m->donneNbElementsParNoeud()[3], 2);
}

TEST(PrepareMigration, CasLimites)
{
  {
    SCOPED_TRACE("sans element");
    // The node tables exist even without elements, filled with empty marks and zero counts,
    // whereas the ghost pointers stay null.
    auto m = maillage(0, 3, 3, {});
    EXPECT_EQ(m->prepareMigration(), 0);
    EXPECT_EQ(tableau(m->donneTeteInverse(), 4), (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_EQ(tableau(m->donneNbElementsParNoeud(), 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(m->nbNoeudsRecouvrement(), 0);
    EXPECT_EQ(m->noeudsRecouvrement(), nullptr);
    EXPECT_EQ(m->donneTeteInverseExterne(), nullptr);
  }
  {
    SCOPED_TRACE("fantomes dans le desordre et repetes");
    // One own node, named by the odd entries. The even entries name (7, 2), (3, 1), (5, 2), then
    // (3, 1) again.
    auto m = maillage(0, 1, 2, {{7, 2}, {1, 0}, {3, 1}, {1, 0}, {5, 2}, {1, 0}, {3, 1}, {1, 0}});
    m->prepareMigration();
    ASSERT_EQ(m->nbNoeudsRecouvrement(), 3);
    const Paire* equi = m->noeudsRecouvrement();
    // Sorted by process first: (3, 1), then the two ghosts of process 2 by number. The repeated
    // pair is listed once and its count is 2.
    EXPECT_EQ(std::vector<Paire>(equi, equi + 3), (std::vector<Paire>{{3, 1}, {5, 2}, {7, 2}}));
    EXPECT_EQ(tableau(m->donneNbElementsParNoeudExterne(), 3), (std::vector<int>{2, 1, 1}));
    // (3, 1) is named by entries 2 and 6: head 6, tail 2.
    EXPECT_EQ(m->donneTeteInverseExterne()[0], 6);
    EXPECT_EQ(m->donneQueueInverseExterne()[0], 2);
    EXPECT_EQ(chaine(*m, 6), (std::vector<int>{6, 2}));
    EXPECT_EQ(m->donnePrecedentInverse()[2], 6);
    EXPECT_EQ(m->donneNbElementsParNoeud()[1], 4);
  }
  {
    SCOPED_TRACE("face frontiere ajoutee");
    // The second row is a face: vertices 5 and 6, then (0, 3). That pair carries this process's
    // own rank, so it is chained in slot 0 and is not taken for a ghost.
    auto m = maillage(3, 6, 3, {{4, 3}, {5, 3}, {6, 3}, {5, 3}, {6, 3}, {0, 3}}, 1);
    m->prepareMigration();
    EXPECT_EQ(chaine(*m, m->donneTeteInverse()[0]), (std::vector<int>{5}));
    EXPECT_EQ(chaine(*m, m->donneTeteInverse()[6]), (std::vector<int>{4, 2}));
    EXPECT_EQ(m->donneNbElementsParNoeud()[0], 1);
    EXPECT_EQ(m->nbNoeudsRecouvrement(), 0);
  }
}

TEST(PrepareMigration, CommeLaConstructionSimple)
{
  struct Cas
  {
    const char* nom;
    int premier, rang, nbNoeuds, nbSommets;
    std::vector<Paire> t;
    // Where this is not 0, the first index is 3 as well, so the case also covers empty marks of -3
    // and shifted node rows.
    int faces; // appended face rows, dropped before the build: room past the elements
  };
  const Cas cas[] = {
      {"fantomes entre des entrees propres", 1, 0, 3, 3,
       {{1, 0}, {2, 0}, {3, 0}, {2, 0}, {5, 1}, {3, 0}, {4, 2}, {5, 1}, {1, 0}, {3, 0}, {2, 0}, {1, 0}}, 0},
      {"sans fantome", 1, 1, 4, 2, {{1, 1}, {2, 1}, {2, 1}, {3, 1}, {3, 1}, {4, 1}, {4, 1}, {1, 1}}, 0},
      {"place apres les elements", 3, 3, 6, 3,
       {{4, 3}, {5, 3}, {6, 3}, {2, 0}, {6, 3}, {5, 3}, {1, 3}, {2, 0}, {4, 3}, {5, 3}, {6, 3}, {0, 3}}, 1},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Sized by the first index plus the node count, as the slots before the first node depend on
    // that index.
    const std::vector<double> x(static_cast<std::size_t>(c.premier + c.nbNoeuds) * 2, 0.0);
    MaillageChaines m(c.premier, c.rang, c.nbNoeuds, 2, static_cast<int>(c.t.size()) / c.nbSommets, c.nbSommets,
                      c.faces, x.data(), c.t.data(), nullptr, nullptr);
    // Takes the face row out of the mesh before the chains are built. The last case then has 3
    // elements, and its build returns 3 * 3 = 9 entries.
    if (c.faces > 0) m.retireFacesFrontiere(0);
    // Built three times: the later builds may land on memory the earlier ones
    // filled.
    for (int fois = 0; fois < 3; ++fois) {
      EXPECT_EQ(m.prepareMigration(), c.nbSommets * m.donneNbEntites(ELEMENTS));
      compareTables(m.tables(), m.attendues());
    }
  }
}

TEST(AjouteNoeudsExternes, AjoutSansTri)
{
  auto m = maillage(0, 3, 3, {{1, 0}, {2, 0}, {3, 0}, {1, 0}, {3, 0}, {4, 1}});
  m->prepareMigration();
  // (1, 1) comes before (4, 1) in pair order, so the test can tell appending from sorting.
  const Paire nouveaux[] = {{9, 2}, {1, 1}};
  m->ajouteNoeudsExternes(2, nouveaux);
  ASSERT_EQ(m->nbNoeudsRecouvrement(), 3);
  const Paire* equi = m->noeudsRecouvrement();
  // The new ghosts keep the order they were given in, after the existing one. The list is then no
  // longer sorted by pair.
  EXPECT_EQ(std::vector<Paire>(equi, equi + 3), (std::vector<Paire>{{4, 1}, {9, 2}, {1, 1}}));
  // No entry names the added ghosts yet, so their heads and tails are -1 and their counts 0. The
  // values of the first ghost must be kept.
  EXPECT_EQ(tableau(m->donneTeteInverseExterne(), 3), (std::vector<int>{5, -1, -1}));
  EXPECT_EQ(tableau(m->donneQueueInverseExterne(), 3), (std::vector<int>{5, -1, -1}));
  EXPECT_EQ(tableau(m->donneNbElementsParNoeudExterne(), 3), (std::vector<int>{1, 0, 0}));
  // Nothing to add: the null pointer is accepted and the list stays as it is.
  m->ajouteNoeudsExternes(0, nullptr);
  EXPECT_EQ(m->nbNoeudsRecouvrement(), 3);
}

// The appended element's entries join the chains and the trace file is
// written as "update_<rank>.txt" in the working directory (a temporary one).
TEST(EcrireMiseAJour, ExtensionEtTrace)
{
  DossierDeTravailTemporaire ici;

  // Two triangles, then a third one appended using nodes 3, 4 and the ghost
  // (7, 1).
  const std::vector<Paire> t = {{1, 0}, {2, 0}, {3, 0}, {1, 0}, {3, 0}, {4, 1}};
  const std::vector<double> x(10, 0.0);
  // Node 4 belongs to this process but is not used by the first two elements, so its chain is
  // empty until the third is appended.
  auto m = std::make_unique<MaillageExtensible>(1, 0, 4, 2, 2, 3, 0, x.data(), t.data(), nullptr, nullptr);
  m->prepareMigration();
  // The new vertices become entries 6, 7 and 8.
  m->ajouteElement({{3, 0}, {4, 0}, {7, 1}});
  m->ecrireMiseAJour(5, 2, 1);

  // Entry 6 is put in front of the existing chain 4, 2, and the former head 4 gets it as
  // predecessor.
  EXPECT_EQ(chaine(*m, m->donneTeteInverse()[3]), (std::vector<int>{6, 4, 2}));
  EXPECT_EQ(m->donneNbElementsParNoeud()[3], 3);
  EXPECT_EQ(m->donnePrecedentInverse()[4], 6);
  // The first entry of a node is both head and tail of its chain.
  EXPECT_EQ(chaine(*m, m->donneTeteInverse()[4]), (std::vector<int>{7}));
  EXPECT_EQ(m->donneQueueInverse()[4], 7);
  // Only the ghosts of the appended element are listed.
  ASSERT_EQ(m->nbNoeudsRecouvrement(), 1);
  // The ghost (4, 1) listed by prepareMigration has been replaced, not completed.
  EXPECT_EQ(m->noeudsRecouvrement()[0], Paire(7, 1));
  EXPECT_EQ(m->donneTeteInverseExterne()[0], 8);
  // The ghost has a head but its tail is expected to stay at the empty mark, unlike after
  // prepareMigration, which sets both.
  EXPECT_EQ(m->donneQueueInverseExterne()[0], -1);

  std::ifstream trace("update_0.txt");
  ASSERT_TRUE(trace.good());
  std::string texte((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
  EXPECT_EQ(texte.rfind("1\n0Tn ", 0), 0u) << texte;
  // The second pair matches the elements before and after, 2 and 3, and the third their entries, 2
  // * 3 = 6 and 3 * 3 = 9.
  EXPECT_NE(texte.find("\n5 4\n2 3\n6 9\n"), std::string::npos) << texte;
  EXPECT_NE(texte.find("InverseLoc : \n"), std::string::npos);
  EXPECT_NE(texte.find("zzzzzz\n"), std::string::npos);
}

// A trace that cannot be written (a folder holds its name) ends the run with
// the file and the system's reason.
TEST(EcrireMiseAJourDeathTest, TraceImpossible)
{
  DossierDeTravailTemporaire ici;
  // A folder with the trace's name makes the write fail whatever the user's rights.
  std::filesystem::create_directory("update_0.txt");
  const std::vector<Paire> t = {{1, 0}, {2, 0}, {3, 0}, {1, 0}, {3, 0}, {4, 1}};
  const std::vector<double> x(10, 0.0);
  // The statement runs in a child process, whose standard error alone is matched. The dup2 call
  // sends standard output there too, so both messages are seen in the order they were written. The
  // mesh is built inside, so the parent never reaches the exit.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        auto m = std::make_unique<MaillageExtensible>(1, 0, 4, 2, 2, 3, 0, x.data(), t.data(), nullptr, nullptr);
        m->prepareMigration();
        m->ajouteElement({{3, 0}, {4, 0}, {7, 1}});
        m->ecrireMiseAJour(5, 2, 1);
      },
      testing::ExitedWithCode(1),
      "Attention : ecrireMiseAJour : impossible d'ecrire le fichier update_0.txt\n"
      "Erreur : impossible d'ecrire le fichier update_0.txt : Is a directory");
  // The failed write must leave the folder that was in its way untouched.
  EXPECT_TRUE(std::filesystem::is_directory("update_0.txt"));
  // No temporary left, whichever process made it.
  for (const auto& f : std::filesystem::directory_iterator("."))
    EXPECT_EQ(f.path().filename().string().find(".tmp~"), std::string::npos) << f.path();
}
