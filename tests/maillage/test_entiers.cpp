/*
 * Exercises the integer list, the intersection of sorted arrays, the quicksort variants and the
 * growing array. Most tests run a table of cases or generated inputs and compare whole contents
 * with an expected vector. The sorts take inclusive first and last indices and can carry a second
 * array along with the keys. Their order among equal keys is compared with a simple reference
 * sort, and a key type that counts comparisons bounds their cost.
 */
#include "maillage/ListeEntiers.h"
#include "maillage/Tableau.h"
#include "maillage/Tri.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Copies the used entries, not the whole capacity, so spare room never enters a comparison.
std::vector<int> contenu(const ListeEntiers& l) { return std::vector<int>(l.begin(), l.end()); }

ListeEntiers liste(std::initializer_list<int> valeurs)
{
  ListeEntiers l;
  for (int v : valeurs) l.push_back(v);
  return l;
}

} // namespace

TEST(ListeEntiers, DimensionsEtCapacite)
{
  ListeEntiers l;
  EXPECT_EQ(l.size(), 0);
  // The flag decides the size: true makes the 5 entries count at once, while false, used further
  // down, reserves room for 8 and leaves the list empty.
  l.dimensionne(5, true);
  EXPECT_EQ(l.size(), 5);
  l.remplit(7);
  EXPECT_EQ(contenu(l), std::vector<int>(5, 7));
  l.push_back(44);
  EXPECT_EQ(l.size(), 6);
  EXPECT_EQ(l[5], 44);
  l.dimensionne(8, false);
  EXPECT_EQ(l.size(), 0);
  EXPECT_EQ(l.capacity(), 8);
  l.vide();
  EXPECT_EQ(l.size(), 0);
  EXPECT_EQ(l.capacity(), 0);
  // Unlike dimensionne, this sets size and capacity together. Entries gained are zero, and
  // shrinking to 4 gives up the capacity as well.
  l.redimensionne(10);
  EXPECT_EQ(l.size(), 10);
  EXPECT_EQ(l.capacity(), 10);
  EXPECT_EQ(contenu(l), std::vector<int>(10, 0));
  l.redimensionne(4);
  EXPECT_EQ(l.size(), 4);
  EXPECT_EQ(l.capacity(), 4);
}

TEST(ListeEntiers, MinMaxNeEcritQueLesSortiesDonnees)
{
  const ListeEntiers l = liste({-1, -7, 12, 3, 6});
  int mini = 0, maxi = 0;
  l.minMax(&mini, &maxi);
  EXPECT_EQ(mini, -7);
  EXPECT_EQ(maxi, 12);
  // 99 occurs nowhere in the list, so it shows that the output passed as null was left out and the
  // other variable untouched.
  mini = maxi = 99;
  l.minMax(&mini, nullptr);
  EXPECT_EQ(mini, -7);
  EXPECT_EQ(maxi, 99);
  l.minMax(nullptr, &maxi);
  EXPECT_EQ(maxi, 12);
}

// One table of list operations: each case starts from a list, applies an
// operation and gives the list (and the result) expected.
TEST(ListeEntiers, TableDesOperations)
{
  struct Cas
  {
    std::string nom;
    std::vector<int> depart;
    // Returns the operation's own result, or 0 where it has none, so that one signature fits the
    // whole table.
    std::function<int(ListeEntiers&)> operation;
    std::vector<int> attendu;
    int resultat;
  };
  // Intersection accepts unsorted lists, returns a sorted one and keeps the smaller number of
  // repeats: three 2s against two give two, and one 1 against two gives one. Removal by value
  // takes the first match only, and removal by index ignores -1 and an index equal to the size.
  const std::vector<Cas> cas = {
    {"retire present", {-3, 3, 13, 64}, [](ListeEntiers& l) { return int(l.retire(3)); }, {-3, 13, 64}, 1},
    {"retire absent", {-3, 13, 64}, [](ListeEntiers& l) { return int(l.retire(88)); }, {-3, 13, 64}, 0},
    {"retire le premier seul", {5, 1, 5}, [](ListeEntiers& l) { return int(l.retire(5)); }, {1, 5}, 1},
    {"cherche absent", {-3, 13, 64}, [](ListeEntiers& l) { return l.cherche(33); }, {-3, 13, 64}, -1},
    {"cherche present", {-3, 13, 64}, [](ListeEntiers& l) { return l.cherche(64); }, {-3, 13, 64}, 2},
    {"trie", {67, 8, 3, 67, -44}, [](ListeEntiers& l) { l.trie(); return 0; }, {-44, 3, 8, 67, 67}, 0},
    {"trieUnique", {67, 8, 3, 67, -44}, [](ListeEntiers& l) { l.trieUnique(); return 0; }, {-44, 3, 8, 67}, 0},
    {"trieUnique vide", {}, [](ListeEntiers& l) { l.trieUnique(); return 0; }, {}, 0},
    {"intersecte non trie", {-44, 3, 8, 67},
     [](ListeEntiers& l) { l.intersecte(liste({8, 721, 56, -44})); return 0; }, {-44, 8}, 0},
    {"intersecte multiplicites", {2, 1, 2, 2},
     [](ListeEntiers& l) { l.intersecte(liste({2, 2, 3, 1, 1})); return 0; }, {1, 2, 2}, 0},
    {"intersecte puis retireIndice", {-44, 3, 8, 67},
     [](ListeEntiers& l) { l.intersecte(liste({8, 721, 56, -44})); l.retireIndice(1); return 0; }, {-44}, 0},
    {"retireIndice hors bornes", {1, 2}, [](ListeEntiers& l) { l.retireIndice(2); l.retireIndice(-1); return 0; },
     {1, 2}, 0},
  };
  for (const Cas& c : cas) {
    ListeEntiers l;
    for (int v : c.depart) l.push_back(v);
    const int resultat = c.operation(l);
    EXPECT_EQ(contenu(l), c.attendu) << c.nom;
    EXPECT_EQ(resultat, c.resultat) << c.nom;
  }
}

TEST(IntersectionListes, TableDeCas)
{
  struct Cas
  {
    std::vector<int> a, b, attendu;
  };
  // Both inputs are in ascending order. Repeats pair off one to one, so {1, 1, 2} and {1, 2, 2}
  // share a single 1 and a single 2.
  const std::vector<Cas> cas = {
    {{1, 1, 2}, {1, 2, 2}, {1, 2}},
    {{1, 3}, {2, 4}, {}},
    {{}, {1, 2}, {}},
    {{1, 2}, {}, {}},
    {{5}, {5}, {5}},
    {{-4, 0, 3, 9, 12}, {0, 1, 9, 12, 40}, {0, 9, 12}},
    {{7, 8, 9}, {1, 2, 3, 7}, {7}},
    {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Cas& c : cas) {
    // Starts at -1 so that an empty intersection must set the count to 0 explicitly.
    int nb = -1;
    const std::unique_ptr<int[]> r =
      intersectionListes(int(c.a.size()), c.a.data(), int(c.b.size()), c.b.data(), nb);
    ASSERT_EQ(nb, int(c.attendu.size())) << ::testing::PrintToString(c.a) << " & " << ::testing::PrintToString(c.b);
    // An empty result is a null pointer, not an empty array, so callers must test the count before
    // they read.
    if (nb == 0) {
      EXPECT_EQ(r, nullptr);
      continue;
    }
    EXPECT_EQ(std::vector<int>(r.get(), r.get() + nb), c.attendu);
  }
}

TEST(TriRapide, TrieToutesLesFormes)
{
  // The fixed seed gives the same inputs on each run, so a failure can be repeated.
  std::mt19937 alea(12345);
  for (int n : {0, 1, 2, 3, 7, 64, 1000}) {
    for (int forme = 0; forme < 4; ++forme) {
      std::vector<int> v(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        switch (forme) {
        case 0: v[i] = int(alea() % 50) - 25; break; // repeats
        case 1: v[i] = i; break;                     // ascending
        case 2: v[i] = n - i; break;                 // descending
        default: v[i] = 3; break;                    // constant
        }
      }
      std::vector<int> attendu = v;
      std::sort(attendu.begin(), attendu.end());
      // Both bounds are inclusive: n = 0 passes the range 0 to -1, which must do nothing.
      triRapide(0, n - 1, v.data());
      EXPECT_EQ(v, attendu) << "n=" << n << " forme=" << forme;
    }
  }
  // A sub-range only, and empty or inverted ranges.
  std::vector<int> v = {9, 5, 4, 3, 0};
  // Sorts positions 1 to 3 and must leave the 9 and the 0 outside them alone.
  triRapide(1, 3, v.data());
  EXPECT_EQ(v, (std::vector<int>{9, 3, 4, 5, 0}));
  triRapide(2, 2, v.data());
  triRapide(3, 1, v.data());
  EXPECT_EQ(v, (std::vector<int>{9, 3, 4, 5, 0}));
}

TEST(TriRapideEntiers, LesEntiersSuiventLeursCles)
{
  std::mt19937 alea(7);
  std::vector<int> cles(200), entiers(200);
  for (int i = 0; i < 200; ++i) {
    cles[i] = int(alea() % 1000); // distinct enough; the pairs are checked as a multiset
    // The carried value is computed from its key, so after the sort each pair can be checked on
    // its own, even when keys repeat.
    entiers[i] = cles[i] * 10 + 1;
  }
  triRapideEntiers(0, 199, cles.data(), entiers.data());
  EXPECT_TRUE(std::is_sorted(cles.begin(), cles.end()));
  for (int i = 0; i < 200; ++i) EXPECT_EQ(entiers[i], cles[i] * 10 + 1) << i;

  std::vector<int> c = {3, 1, 2}, e = {30, 10, 20};
  // The carried array goes through the same exchanges as the keys: 3, 1, 2 becomes 1, 3, 2 and
  // then 1, 2, 3, while 30, 10, 20 ends as 10, 20, 30.
  triRapideEntiers(0, 2, c.data(), e.data());
  EXPECT_EQ(c, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(e, (std::vector<int>{10, 20, 30}));
}

namespace {

// The plain middle-pivot quicksort, kept as the oracle of the order in which
// the carried ints come out.
void triOracle(int premier, int dernier, int* cles, int* entiers)
{
  if (premier >= dernier) return;
  // The pivot is kept by value, because the exchanges may move the element it came from.
  const int pivot = cles[(premier + dernier) / 2];
  int i = premier, j = dernier;
  do {
    while (cles[i] < pivot) ++i;
    while (cles[j] > pivot) --j;
    // Both scans stop on keys equal to the pivot, so equal keys are exchanged too. That fixes the
    // order of the carried ints, which a different partition would change.
    if (i < j) {
      std::swap(cles[i], cles[j]);
      std::swap(entiers[i], entiers[j]);
    }
    // Both indices must also move when they meet. For keys {1, 2} they meet at 0; without this
    // step the second call would get the range 0 to 1 again and never end.
    if (j >= i) {
      ++i;
      --j;
    }
  } while (i < j);
  if (premier < j) triOracle(premier, j, cles, entiers);
  if (i < dernier) triOracle(i, dernier, cles, entiers);
}

// A key that counts its comparisons.
struct CleComptee
{
  int v;
  // Shared by all keys, so it must be reset before each measured sort.
  static long long comparaisons;
  // The comma operator counts first and then gives the comparison, which leaves the result
  // unchanged.
  bool operator<(const CleComptee& o) const { return ++comparaisons, v < o.v; }
  bool operator>(const CleComptee& o) const { return ++comparaisons, v > o.v; }
};
long long CleComptee::comparaisons = 0;

// An unknown name falls through to random keys below 40. The generator is passed by reference, so
// its state advances from one call to the next.
std::vector<int> formeDeTri(const std::string& forme, int n, std::mt19937& alea)
{
  std::vector<int> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Organ pipes rise and then fall: for n = 6 the values are 0, 1, 2, 2, 1, 0.
    if (forme == "tuyaux d'orgue") v[i] = i < n / 2 ? i : n - 1 - i;
    else if (forme == "dents de scie") v[i] = i % 97;
    else if (forme == "deux blocs montants") v[i] = i < n / 2 ? 2 * i : 2 * (i - n / 2) + 1;
    else if (forme == "montante") v[i] = i;
    else if (forme == "constante") v[i] = 5;
    else v[i] = int(alea() % 40); // many ties
  }
  return v;
}

} // namespace

// Inputs that defeat the middle pivot stay n log n; ordinary inputs come out
// exactly as the plain quicksort leaves them, carried ints included.
TEST(TriRapide, ResteNLogNEtGardeLOrdreDuTriSimple)
{
  std::mt19937 alea(2024);
  const int n = 20000;
  long long log2n = 0;
  while ((1 << log2n) < n) ++log2n;
  for (const std::string forme :
       {"tuyaux d'orgue", "dents de scie", "deux blocs montants", "montante", "constante", "aleatoire"}) {
    const std::vector<int> v = formeDeTri(forme, n, alea);
    std::vector<CleComptee> cles;
    for (int x : v) cles.push_back({x});
    std::vector<int> entiers(v.size());
    // Each carried int is the starting position of its key, which lets the check below look up
    // where the key came from.
    for (int i = 0; i < n; ++i) entiers[i] = i;
    CleComptee::comparaisons = 0;
    triRapideAccompagne(0, n - 1, cles.data(), entiers.data());
    // For n = 20000 the rounded-up logarithm is 15, so the limit is 16 * 20000 * 15 = 4.8 million
    // comparisons. A quadratic sort would need on the order of n * n / 2 = 200 million.
    EXPECT_LT(CleComptee::comparaisons, 16 * n * log2n) << forme;
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(cles[i].v, v[entiers[i]]) << forme << " " << i;
      if (i > 0) {
        ASSERT_LE(cles[i - 1].v, cles[i].v) << forme << " " << i;
      }
    }

    std::vector<int> plain = v;
    triRapide(0, n - 1, plain.data());
    EXPECT_TRUE(std::is_sorted(plain.begin(), plain.end())) << forme;
  }
  // Small and ordinary inputs: the very order of the plain quicksort.
  for (int essai = 0; essai < 200; ++essai) {
    // With 25 possible keys and up to 300 entries ties are frequent, and the carried positions
    // reveal any difference in how they are ordered.
    const int taille = 1 + int(alea() % 300);
    std::vector<int> cles(static_cast<std::size_t>(taille)), entiers(cles.size());
    for (int i = 0; i < taille; ++i) {
      cles[i] = int(alea() % 25);
      entiers[i] = i;
    }
    std::vector<int> clesOracle = cles, entiersOracle = entiers;
    triOracle(0, taille - 1, clesOracle.data(), entiersOracle.data());
    triRapideEntiers(0, taille - 1, cles.data(), entiers.data());
    ASSERT_EQ(cles, clesOracle) << essai;
    ASSERT_EQ(entiers, entiersOracle) << essai;
  }
}

TEST(Tableau, CroissanceParPasEtElementHorsBornes)
{
  // Starts with room for 2 entries and grows by 5 at a time.
  tableau<int> t(2, 5);
  *t.ajoute() = 11;
  *t.ajoute() = 22;
  EXPECT_EQ(t.donneCapacite(), 2);
  // element(7) with two entries appends and returns the new entry 2.
  int* nouveau = t.element(7);
  *nouveau = 33;
  // The requested index does not decide the size: one entry is added, at position 2, and the
  // capacity goes from 2 to 7 because the third entry did not fit.
  EXPECT_EQ(t.donneNb(), 3);
  EXPECT_EQ(t.donneCapacite(), 7);
  EXPECT_EQ(t.donne(2), 33);
  // An existing entry: its own address, nothing appended.
  *t.element(1) = 44;
  EXPECT_EQ(t.donne(1), 44);
  // Entries are contiguous, so neighbouring indices differ by one address. Growth may move them,
  // so pointers are fetched again after appending.
  EXPECT_EQ(t.element(1), t.element(0) + 1);
  *t.element(1) = 22;
  EXPECT_EQ(*t.element(0), 11);
  EXPECT_EQ(t.donneNb(), 3);
  for (int i = 0; i < 20; ++i) *t.ajoute() = i;
  EXPECT_EQ(t.donneNb(), 23);
  // 23 entries need four more steps of 5: 7, 12, 17, 22, 27. The earlier entries keep their values
  // through each of them.
  EXPECT_EQ(t.donneCapacite(), 27);
  EXPECT_EQ(t.donne(1), 22);
  EXPECT_EQ(t.donne(22), 19);
}
