/*
 * Checks how pairs are ordered, printed, read and searched, and how the linked lists keep, count,
 * release and hand over their nodes. Two helpers turn a whole list into a string or a vector, so
 * one assertion compares content and order together. The pair order comes first because the
 * searches over sorted pairs rely on it. Hand-written blocks then follow one list through
 * successive calls, where each expectation depends on the steps above it, and table-driven tests
 * repeat the operations on fresh lists for each row.
 */
#include "parallele/ListeChainee.h"
#include "parallele/PairOO.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using Paire = PairOO<int, int>;

namespace {

// Needs only the head, so it serves the lists that have no owning object; a null head gives "( )".
std::string texte(const NoeudListe* tete)
{
  std::ostringstream flux;
  afficheListe(tete, flux);
  return flux.str();
}

// Keys and counts of a counting list, in list order.
std::vector<std::pair<int, int>> contenu(const ListeChainee& liste)
{
  std::vector<std::pair<int, int>> c;
  // Follows the links until null and ignores nombre, so comparing the result's size with nombre is
  // an independent check.
  for (const NoeudListe* n = liste.tete; n; n = n->suivant) c.emplace_back(n->valeur, n->compte);
  return c;
}

} // namespace

// The order groups the pairs of one process, then sorts by number: the ghost
// list and the binary searches depend on it.
TEST(PairOO, OrdreParProcessusPuisNumero)
{
  struct Cas { Paire a, b; bool inferieur, superieur, egal; };
  // Exactly one of the three flags is true in each row. Some rows come back with their operands
  // swapped, so < and > must agree: <5 1> is below <2 2>, hence <2 2> is above <5 1>.
  const Cas cas[] = {
      {{5, 1}, {2, 2}, true, false, false},  // process decides before number
      {{3, 2}, {4, 2}, true, false, false},  // same process: number decides
      {{4, 2}, {4, 2}, false, false, true},
      {{2, 2}, {5, 1}, false, true, false},
      {{4, 2}, {3, 2}, false, true, false},
      {{0, 0}, {0, 1}, true, false, false},
      {{7, 3}, {7, 0}, false, true, false},
  };
  for (const Cas& c : cas) {
    std::ostringstream nom;
    nom << c.a << " ? " << c.b;
    EXPECT_EQ(c.a < c.b, c.inferieur) << nom.str();
    EXPECT_EQ(c.a > c.b, c.superieur) << nom.str();
    EXPECT_EQ(c.a == c.b, c.egal) << nom.str();
  }
}

TEST(PairOO, FormeTexte)
{
  std::ostringstream sortie;
  sortie << Paire(12, 3) << Paire(0, 0);
  EXPECT_EQ(sortie.str(), "<12 3><0 0>");

  // Writing and reading use different forms: output is "<12 3>", while the input here is bare
  // numbers separated by blanks or line ends.
  std::istringstream entree("12 3\n  -4 7");
  Paire a, b;
  entree >> a >> b;
  // Reading the final 7 reaches the end of the text, which sets the end flag but not the failure
  // flag, so the stream still tests true.
  ASSERT_TRUE(entree);
  EXPECT_EQ(a, Paire(12, 3));
  EXPECT_EQ(b, Paire(-4, 7));
}

TEST(PairOO, RechercheDichotomique)
{
  // Sorted by the pair order: process first.
  const Paire equi[] = {{1, 0}, {2, 0}, {7, 0}, {1, 1}, {3, 1}, {2, 3}, {9, 3}};
  const int n = 7;
  for (int i = 0; i < n; ++i) EXPECT_EQ(rechercheDichotomiquePaire(equi[i], n, equi), i) << equi[i];
  // In turn: a gap inside process 0, before the first entry, a gap inside process 1, a process
  // with no entry, before the first pair of process 3, and two pairs past the end.
  const Paire absents[] = {{3, 0}, {0, 0}, {2, 1}, {1, 2}, {1, 3}, {10, 3}, {1, 4}};
  for (const Paire& p : absents) EXPECT_EQ(rechercheDichotomiquePaire(p, n, equi), -1) << p;
  // The pair stands at index 0, yet a length of 0 must hide it: the length bounds the search, not
  // the array.
  EXPECT_EQ(rechercheDichotomiquePaire(Paire(1, 0), 0, equi), -1);

  const Paire trois[] = {{1, 0}, {2, 0}, {1, 1}};
  EXPECT_EQ(rechercheDichotomiquePaire(Paire(1, 1), 3, trois), 2);
  // <3 0> has the largest number but sorts between <2 0> and <1 1>, since its process is 0.
  EXPECT_EQ(rechercheDichotomiquePaire(Paire(3, 0), 3, trois), -1);
}

// The small containers of the partitioner, one case per behaviour.
TEST(Conteneurs, Cas)
{
  {
    SCOPED_TRACE("ajouteCompteTrie garde les cles croissantes et compte");
    ListeChainee l;
    EXPECT_TRUE(l.estVide());
    l.ajouteCompteTrie(3, 1);
    l.ajouteCompteTrie(1, 1);
    l.ajouteCompteTrie(3, 1);
    l.ajouteCompteTrie(5, 4);
    l.ajouteCompteTrie(2, 1);
    // Five calls leave four nodes: the second 3 raises the count of its node to 2, and nombre
    // counts distinct keys.
    EXPECT_EQ(l.nombre, 4);
    EXPECT_EQ(contenu(l), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 2}, {5, 4}}));
    l.retireTete();
    EXPECT_EQ(l.nombre, 3);
    EXPECT_EQ(contenu(l).front(), std::make_pair(2, 1));
    ListeChainee m;
    // The source is left empty with a null head, so its former content must be read through m from
    // here on.
    m.affecte(l);
    EXPECT_TRUE(l.estVide());
    EXPECT_EQ(l.tete, nullptr);
    EXPECT_EQ(m.nombre, 3);
    m.vide();
    EXPECT_TRUE(m.estVide());
    EXPECT_EQ(m.tete, nullptr);
  }
  {
    SCOPED_TRACE("ListeAssociative cumule le numero et garde le dernier processus");
    ListeAssociative a;
    EXPECT_TRUE(a.estVide());
    a.insere(7, Paire(1, 40));
    a.insere(7, Paire(1, 52));
    EXPECT_EQ(a.nombre, 1);
    // A missing key gives null, so the test has to stop here rather than dereference it below.
    ASSERT_NE(a.cherche(7), nullptr);
    // 1 + 1 gives 2, while 52 replaces 40.
    EXPECT_EQ(*a.cherche(7), Paire(2, 52));
    a.insere(3, Paire(1, 8));
    a.insere(9, Paire(1, 9));
    EXPECT_EQ(a.nombre, 3);
    EXPECT_EQ(a.cherche(5), nullptr);
    EXPECT_EQ(a.cherche(10), nullptr);
    EXPECT_EQ(a.cherche(1), nullptr);
    std::vector<int> cles;
    for (const NoeudListeAssociative* n = a.tete; n; n = n->suivant) cles.push_back(n->cle);
    EXPECT_EQ(cles, (std::vector<int>{3, 7, 9}));
    a.vide();
    EXPECT_TRUE(a.estVide());
  }
  {
    SCOPED_TRACE("listes donnees par leur tete");
    // Address 1 is not a node. It shows that initialiseListe overwrites the head without following
    // it, so calling it on a list in use would lose the nodes.
    NoeudListe* tete = reinterpret_cast<NoeudListe*>(1);
    initialiseListe(tete);
    EXPECT_EQ(tete, nullptr);
    EXPECT_EQ(texte(tete), "( )");
    EXPECT_EQ(longueurListe(tete), 0);
    // On an empty list, adding at the tail has to change the caller's head itself.
    ajouteEnQueue(tete, 5);
    ajouteEnTete(tete, 2);
    ajouteEnQueue(tete, 9);
    EXPECT_EQ(texte(tete), "( 2 5 9 )");
    EXPECT_EQ(longueurListe(tete), 3);
    // Positions count from 1 so that 0 can mean absent, unlike the binary searches, which count
    // from 0 and return -1.
    EXPECT_EQ(positionDansListe(tete, 2), 1);
    EXPECT_EQ(positionDansListe(tete, 9), 3);
    EXPECT_EQ(positionDansListe(tete, 4), 0);
    // Removal is tried in the middle, then at the head, then with an absent value, which changes
    // nothing.
    retireDeListe(tete, 5);
    EXPECT_EQ(texte(tete), "( 2 9 )");
    retireDeListe(tete, 2);
    retireDeListe(tete, 4);
    EXPECT_EQ(texte(tete), "( 9 )");
    libereListe(tete);
    EXPECT_EQ(tete, nullptr);
  }
  {
    SCOPED_TRACE("listes de paires");
    NoeudPaire* tete = nullptr;
    EXPECT_EQ(positionPaireDansListe(tete, Paire(1, 1)), 0);
    ajoutePaireEnTete(tete, Paire(4, 1));
    ajoutePaireEnTete(tete, Paire(1, 4));
    EXPECT_EQ(positionPaireDansListe(tete, Paire(1, 4)), 1);
    EXPECT_EQ(positionPaireDansListe(tete, Paire(4, 1)), 2);
    // Both members must match: <4 4> shares one with each stored pair and is still absent.
    EXPECT_EQ(positionPaireDansListe(tete, Paire(4, 4)), 0);
    liberePaires(tete);
    EXPECT_EQ(tete, nullptr);
  }
}

// The sorted counting list as the neighbour sets and the migration use it:
// keys in any order, repeated, with any amount (a count may fall to 0 or
// below and its key stays); walked in key order, then drained from the head
// in key order down to an empty list that a further removal leaves alone.
TEST(ListesTriees, CompteParCle)
{
  using Cles = std::vector<std::pair<int, int>>;
  struct Cas { const char* nom; Cles ajouts; Cles attendu; };
  // In the row of negative amounts, key 6 gets 2 - 2 = 0 and key 2 gets -1 - 1 = -2; both nodes
  // remain and count in nombre.
  const Cas cas[] = {
      {"cles repetees dans le desordre", {{5, 1}, {3, 1}, {5, 1}, {9, 1}, {3, 1}}, {{3, 2}, {5, 2}, {9, 1}}},
      {"plus petite en tete, plus grande en fin", {{4, 1}, {7, 1}, {2, 1}, {1, 1}, {8, 3}},
       {{1, 1}, {2, 1}, {4, 1}, {7, 1}, {8, 3}}},
      {"montants negatifs", {{6, 2}, {2, -1}, {6, -2}, {2, -1}}, {{2, -2}, {6, 0}}},
      {"cles negatives et nulle", {{0, 1}, {-3, 1}, {-7, 2}, {0, 1}}, {{-7, 2}, {-3, 1}, {0, 2}}},
      {"une seule cle", {{11, 4}}, {{11, 4}}},
      {"aucun ajout", {}, {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    ListeChainee l;
    for (const auto& [cle, montant] : c.ajouts) l.ajouteCompteTrie(cle, montant);
    EXPECT_EQ(contenu(l), c.attendu);
    EXPECT_EQ(l.nombre, static_cast<int>(c.attendu.size()));
    EXPECT_EQ(l.estVide(), c.attendu.empty());

    std::vector<int> vidange;
    // The number of turns is fixed before the first removal. If nombre exceeded the real nodes,
    // the null check would stop the test; if it fell short, the final check on the head would
    // fail.
    for (int n = l.nombre; n > 0; --n) {
      ASSERT_NE(l.tete, nullptr);
      // The key is read before retireTete takes its node off the list.
      vidange.push_back(l.tete->valeur);
      l.retireTete();
    }
    std::vector<int> cles;
    for (const auto& noeud : c.attendu) cles.push_back(noeud.first);
    EXPECT_EQ(vidange, cles);
    EXPECT_TRUE(l.estVide());
    EXPECT_EQ(l.tete, nullptr);
    l.retireTete();
    EXPECT_EQ(l.nombre, 0);
    EXPECT_EQ(l.tete, nullptr);

    // Emptied, the list takes keys again.
    l.ajouteCompteTrie(2, 1);
    EXPECT_EQ(contenu(l), (Cles{{2, 1}}));
    l.vide();
    EXPECT_TRUE(l.estVide());
  }
}

// The keyed list of pairs as the migration uses it: under one key the first
// members add up and the second is the last one given; a key never added,
// below, between or above the others, gives null.
TEST(ListesTriees, PairesParCle)
{
  struct Ajout { int cle; Paire paire; };
  struct Cas { const char* nom; std::vector<Ajout> ajouts; std::vector<std::pair<int, Paire>> attendu; std::vector<int> absentes; };
  // In the unordered row, key 4 gets 1 + 2 = 3 and its second member goes from 3 to 8; key 2 adds
  // 0, so it stays at <1 5>.
  const Cas cas[] = {
      {"deux fois la meme cle", {{7, {1, 10}}, {7, {1, 25}}}, {{7, {2, 25}}}, {8, 6, 0}},
      {"cles dans le desordre",
       {{4, {1, 3}}, {2, {1, 5}}, {4, {2, 8}}, {9, {-1, 1}}, {2, {0, 5}}},
       {{2, {1, 5}}, {4, {3, 8}}, {9, {-1, 1}}},
       {1, 3, 5, 10}},
      {"aucun ajout", {}, {}, {0, 7}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    ListeAssociative a;
    for (const Ajout& ajout : c.ajouts) a.insere(ajout.cle, ajout.paire);
    std::vector<std::pair<int, Paire>> parcours;
    for (const NoeudListeAssociative* n = a.tete; n; n = n->suivant) parcours.emplace_back(n->cle, n->valeur);
    EXPECT_EQ(parcours, c.attendu);
    EXPECT_EQ(a.nombre, static_cast<int>(c.attendu.size()));
    EXPECT_EQ(a.estVide(), c.attendu.empty());
    for (const auto& [cle, paire] : c.attendu) {
      const Paire* trouvee = a.cherche(cle);
      ASSERT_NE(trouvee, nullptr) << "cle " << cle;
      EXPECT_EQ(*trouvee, paire) << "cle " << cle;
    }
    for (int cle : c.absentes) EXPECT_EQ(a.cherche(cle), nullptr) << "cle " << cle;
    a.vide();
    EXPECT_TRUE(a.estVide());
    EXPECT_EQ(a.tete, nullptr);
  }
}

TEST(Conteneurs, RechercheDichotomiqueEntiers)
{
  struct Cas { int x; std::vector<int> tableau; int attendu; };
  const Cas cas[] = {
      {4, {}, -1},
      {4, {4}, 0},
      {3, {4}, -1},
      {9, {1, 3, 5, 7, 9}, 4},
      {1, {1, 3, 5, 7, 9}, 0},
      {5, {1, 3, 5, 7, 9}, 2},
      {7, {1, 3, 5, 7, 9}, 3},
      {6, {1, 3, 5, 7, 9}, -1},
      {0, {1, 3, 5, 7, 9}, -1},
      {10, {1, 3, 5, 7, 9}, -1},
      {8, {2, 8}, 1},
  };
  // The empty row passes length 0 with a data pointer that may be null, so the search must answer
  // -1 without reading the array.
  for (const Cas& c : cas)
    EXPECT_EQ(rechercheDichotomique(c.x, static_cast<int>(c.tableau.size()), c.tableau.data()), c.attendu)
        << "x = " << c.x << ", " << c.tableau.size() << " entrees";
  // Every entry of a longer array is found.
  std::vector<int> t;
  // Values run from -50 to 247 in steps of 3, so an entry plus 1 is never an entry; the last
  // probe, 248, lies past the end.
  for (int i = 0; i < 100; ++i) t.push_back(3 * i - 50);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(rechercheDichotomique(t[i], 100, t.data()), i);
    EXPECT_EQ(rechercheDichotomique(t[i] + 1, 100, t.data()), -1);
  }
}
