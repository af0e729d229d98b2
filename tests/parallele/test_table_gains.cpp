#include "parallele/migration/TableGains.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <vector>

using KvPartitionnement::CLE_ABSENTE;
using KvPartitionnement::TableGains;

namespace {

// Plain model of the order of a table: each key value holds its entries in
// order; the rules are stated on the groups, not on the swaps.
class ModeleTable
{
public:
  ModeleTable(int n, double v) : cles(n, v)
  {
    for (int i = 0; i < n; ++i) groupes[v].push_back(i);
  }

  void changeCle(int i, double x)
  {
    const double b = cles[i];
    if (x == b) return;
    std::vector<int>& ancien = groupes[b];
    std::size_t j = 0;
    while (ancien[j] != i) ++j;
    if (x < b) {
      // the first member takes i's place; crossed groups send their first to their end
      ancien[j] = ancien.front();
      ancien.erase(ancien.begin());
      for (auto it = groupes.upper_bound(x); it != groupes.end() && it->first < b; ++it) {
        std::vector<int>& g = it->second;
        g.push_back(g.front());
        g.erase(g.begin());
      }
      groupes[x].push_back(i);
    } else {
      ancien[j] = ancien.back();
      ancien.pop_back();
      for (auto it = groupes.upper_bound(b); it != groupes.end() && it->first < x; ++it) {
        std::vector<int>& g = it->second;
        g.insert(g.begin(), g.back());
        g.pop_back();
      }
      std::vector<int>& g = groupes[x];
      g.insert(g.begin(), i);
    }
    if (groupes[b].empty()) groupes.erase(b);
    cles[i] = x;
  }

  std::vector<double> cles;
  std::map<double, std::vector<int>> groupes;
};

// The table against the model, and every invariant of the level arrays.
void verifie(const TableGains& t, const ModeleTable& m)
{
  const int n = static_cast<int>(m.cles.size());
  ASSERT_EQ(t.donneNbNiveaux(), static_cast<int>(m.groupes.size()));
  int position = 0, niveau = 0;
  for (const auto& [cle, membres] : m.groupes) {
    ASSERT_EQ(t.donneCleNiveau(niveau), cle);
    ASSERT_EQ(t.donneDebutNiveau(niveau), position);
    for (int e : membres) {
      ASSERT_EQ(t.donneEntree(position), e) << "position " << position;
      ASSERT_EQ(t.donnePosition(e), position);
      ASSERT_EQ(t.donneCle(e), cle);
      ++position;
    }
    ++niveau;
  }
  ASSERT_EQ(position, n);
  ASSERT_EQ(t.donneDebutNiveau(t.donneNbNiveaux()), n);
  ASSERT_GE(t.donneCapaciteNiveaux(), t.donneNbNiveaux());
  for (int k = 1; k < t.donneNbNiveaux(); ++k) ASSERT_LT(t.donneCleNiveau(k - 1), t.donneCleNiveau(k));
  ASSERT_EQ(t.donnePremier(), m.groupes.begin()->second.front());
  ASSERT_EQ(t.donneClePremier(), m.groupes.begin()->first);
}

TEST(TableGains, premiersChangementsEtOrdreDesEgaux)
{
  TableGains t;
  t.initialise(10, CLE_ABSENTE);
  EXPECT_EQ(t.donneNbNiveaux(), 1);
  EXPECT_EQ(t.donnePremier(), 0);
  EXPECT_EQ(t.donneClePremier(), 2147483647.0);

  t.changeCle(3, 5.0);
  EXPECT_EQ(t.donneEntree(0), 3);
  EXPECT_EQ(t.donneEntree(3), 0);
  ASSERT_EQ(t.donneNbNiveaux(), 2);
  EXPECT_EQ(t.donneCleNiveau(0), 5.0);
  EXPECT_EQ(t.donneDebutNiveau(1), 1);
  EXPECT_EQ(t.donneDebutNiveau(2), 10);

  t.changeCle(7, 5.0);
  EXPECT_EQ(t.donneEntree(1), 7);
  EXPECT_EQ(t.donnePremier(), 3);

  // same key: nothing moves
  t.changeCle(7, 5.0);
  EXPECT_EQ(t.donneEntree(1), 7);

  // lowering the only member of a level removes it; raising above all appends one
  t.changeCle(3, 1.0);
  t.changeCle(3, 0.0);
  EXPECT_EQ(t.donneNbNiveaux(), 3);
  EXPECT_EQ(t.donneCleNiveau(0), 0.0);
  t.changeCle(7, 3.0e9);
  EXPECT_EQ(t.donneCleNiveau(t.donneNbNiveaux() - 1), 3.0e9);
  EXPECT_EQ(t.donneEntree(9), 7);
  t.ajouteACle(7, -3.0e9);
  EXPECT_EQ(t.donneCle(7), 0.0);
  EXPECT_EQ(t.donneEntree(1), 7); // fell into level 0.0: its last member
}

TEST(TableGains, croissanceDesNiveaux)
{
  TableGains t;
  const int n = 300;
  t.initialise(n, CLE_ABSENTE);
  ModeleTable m(n, CLE_ABSENTE);
  EXPECT_EQ(t.donneCapaciteNiveaux(), 102);
  for (int k = 0; k < 101; ++k) {
    t.changeCle(k, -k);
    m.changeCle(k, -k);
  }
  EXPECT_EQ(t.donneNbNiveaux(), 102);
  EXPECT_EQ(t.donneCapaciteNiveaux(), 102);
  t.changeCle(101, 0.5); // the 103rd distinct key
  m.changeCle(101, 0.5);
  EXPECT_EQ(t.donneCapaciteNiveaux(), 204);
  verifie(t, m);
}

TEST(TableGains, suiteAleatoireContreModele)
{
  // Small key set so that ties abound; enough distinct values to pass the
  // first level capacity.
  for (unsigned graine : {1u, 7u, 2024u}) {
    std::uint64_t etat = graine;
    auto tirage = [&etat](int borne) {
      etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
      return static_cast<int>((etat >> 33) % static_cast<std::uint64_t>(borne));
    };
    const int n = 300 + tirage(100);
    TableGains t;
    t.initialise(n, CLE_ABSENTE);
    ModeleTable m(n, CLE_ABSENTE);
    for (int pas = 0; pas < 4000; ++pas) {
      const int i = tirage(n);
      const int choix = tirage(10);
      double x;
      if (choix < 3)
        x = tirage(7) - 3; // few values: ties
      else if (choix < 4)
        x = tirage(1600) * 0.25 - 200.0; // many values: growth past 102 levels
      else if (choix < 6)
        x = m.cles[i] + (tirage(2) ? 2.0 : -2.0);
      else if (choix < 7)
        x = CLE_ABSENTE;
      else if (choix < 8)
        x = m.cles[i];
      else
        x = tirage(1600) * 0.25 - 200.0;
      if (choix >= 4 && choix < 6)
        t.ajouteACle(i, x - m.cles[i]);
      else
        t.changeCle(i, x);
      m.changeCle(i, x);
      ASSERT_NO_FATAL_FAILURE(verifie(t, m)) << "graine " << graine << " pas " << pas;
    }
    EXPECT_GT(t.donneCapaciteNiveaux(), 102) << "graine " << graine;
  }
}

} // namespace

namespace {

TEST(TableGains, meilleursParCote)
{
  // Entries 0..5 (0 is skipped) by ascending key: 3, 5, 1, 4, then 0 and 2
  // without a key; owners 7 (this process) or 9.
  TableGains t;
  t.initialise(6, CLE_ABSENTE);
  const double cles[] = {CLE_ABSENTE, 0.5, CLE_ABSENTE, -2.0, 1.0, -1.0};
  for (int i = 0; i < 6; ++i) t.changeCle(i, cles[i]);
  struct Cas
  {
    const char* nom;
    std::vector<int> proprietaires;
    long long nbPropres, nbAutres;
    int propre, autre;
  };
  const Cas cas[] = {
      {"les deux cotes", {9, 7, 7, 9, 7, 9}, -1, -1, 1, 3},
      {"premier a soi", {9, 9, 9, 7, 9, 7}, -1, -1, 3, 1},
      // Node slot 0 is no entity, whatever its owner says.
      {"sans l'entree 0", {7, 9, 9, 9, 9, 9}, -1, -1, INT_MAX, 3},
      // Entries without a key count as well, last in key order.
      {"seule sans cle", {9, 9, 7, 9, 9, 9}, -1, -1, 2, 3},
      // A side known to be empty is not looked for.
      {"cote vide", {9, 9, 7, 9, 9, 9}, 0, -1, INT_MAX, 3},
  };
  for (const Cas& c : cas) {
    int propre = -1, autre = -1;
    KvPartitionnement::meilleursParCote(t, 1, c.proprietaires.data(), 7, propre, autre, c.nbPropres, c.nbAutres);
    EXPECT_EQ(propre, c.propre) << c.nom;
    EXPECT_EQ(autre, c.autre) << c.nom;
  }
}

} // namespace
