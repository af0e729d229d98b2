#include "parallele/migration/TableGains.h"

#include "TableGainsTableaux.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  for (int k = 0; k < 101; ++k) {
    t.changeCle(k, -k);
    m.changeCle(k, -k);
  }
  EXPECT_EQ(t.donneNbNiveaux(), 102);
  t.changeCle(101, 0.5); // the 103rd distinct key
  m.changeCle(101, 0.5);
  EXPECT_EQ(t.donneNbNiveaux(), 103);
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
    int plusDeNiveaux = 0;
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
      plusDeNiveaux = std::max(plusDeNiveaux, t.donneNbNiveaux());
    }
    EXPECT_GT(plusDeNiveaux, 102) << "graine " << graine;
  }
}

// The first keys given at once leave the table as the same keys given one by
// one, on the ways that rebuild the levels and on those that fall back to
// single changes; the table then goes on as the model.
TEST(TableGains, premieresClesEnUneFois)
{
  struct Cas
  {
    const char* nom;
    int n, valeurs;      // entries; distinct keys drawn (few: many ties)
    bool deranges;       // entries not ascending
    bool dejaChangee;    // a key changed before
    double cleSpeciale;  // drawn now and then: -0.0, the starting key or one above it
    double depart = CLE_ABSENTE; // the starting key
    bool reprise = false;        // the table held other entries and keys before
  };
  const Cas cas[] = {
      {"egalites", 200, 3, false, false, -0.0},        {"niveaux nombreux", 400, 300, false, false, 0.0},
      {"cle de depart", 150, 5, false, false, CLE_ABSENTE}, {"cle au-dessus", 150, 5, false, false, 3.0e9},
      {"entrees derangees", 150, 5, true, false, 0.0}, {"table deja changee", 150, 5, false, true, 0.0},
      {"une entree", 1, 1, false, false, 0.0},
      {"depart a zero", 150, 5, false, false, -0.0, 0.0},
      {"table reprise", 150, 5, false, true, 0.0, 1.5, true},
  };
  for (const Cas& c : cas) {
    std::uint64_t etat = 99;
    auto tirage = [&etat](int borne) {
      etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
      return static_cast<int>((etat >> 33) % static_cast<std::uint64_t>(borne));
    };
    TableGains t;
    if (c.reprise) {
      t.initialise(c.n + 37, CLE_ABSENTE);
      for (int i = 0; i < c.n + 37; i += 3) t.changeCle(i, tirage(5) - 2.0);
    }
    t.initialise(c.n, c.depart);
    ModeleTable m(c.n, c.depart);
    if (c.dejaChangee) {
      t.changeCle(c.n - 1, -7.0);
      m.changeCle(c.n - 1, -7.0);
    }
    std::vector<int> entrees;
    std::vector<double> cles;
    for (int i = 0; i < c.n; ++i)
      if (c.n == 1 || tirage(3) != 0) {
        entrees.push_back(i);
        cles.push_back(tirage(8) == 0 ? c.cleSpeciale : (tirage(c.valeurs) - c.valeurs / 2) * 0.5);
      }
    if (c.deranges) std::swap(entrees.front(), entrees.back());
    t.changeCles(entrees, cles);
    for (std::size_t k = 0; k < entrees.size(); ++k) m.changeCle(entrees[k], cles[k]);
    ASSERT_NO_FATAL_FAILURE(verifie(t, m)) << c.nom;
    for (int pas = 0; pas < 200; ++pas) {
      const int i = tirage(c.n);
      const double x = tirage(4) == 0 ? CLE_ABSENTE : (tirage(c.valeurs) - c.valeurs / 2) * 0.5;
      t.changeCle(i, x);
      m.changeCle(i, x);
    }
    ASSERT_NO_FATAL_FAILURE(verifie(t, m)) << c.nom << ", apres les changements suivants";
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

namespace {

// 64-bit linear congruential draws in 0..borne-1.
struct Tirage
{
  std::uint64_t etat;
  int operator()(int borne)
  {
    etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((etat >> 33) % static_cast<std::uint64_t>(borne));
  }
};

// A decision loop on a random graph, as the choice strategies drive a table:
// the cheapest entry toggles side, its key is negated, its neighbours move by
// +-2, and a change of balance state shifts the keys of one side. The
// whole-table shifts are what the level arrays were slow at.
struct Bascules
{
  int n;
  std::vector<std::vector<int>> voisins;
  std::vector<int> cote; // 0 or 1

  Bascules(int n, Tirage& tirage) : n(n), voisins(n), cote(n)
  {
    for (int i = 0; i < n; ++i) cote[i] = tirage(2);
    for (int k = 0; k < 3 * n; ++k) {
      const int i = tirage(n), j = tirage(n);
      if (i == j) continue;
      voisins[i].push_back(j);
      voisins[j].push_back(i);
    }
  }
  double coupe(int i) const
  {
    double c = 0.0;
    for (int j : voisins[i]) c += cote[j] == cote[i] ? 1.0 : -1.0;
    return c;
  }
  int ecart() const
  {
    int d = 0;
    for (int c : cote) d += c == 0 ? 1 : -1;
    return d;
  }
};

int etatEquilibre(int d) { return d >= 2 ? 1 : d == 1 ? 2 : d == 0 ? 3 : d == -1 ? 4 : 5; }
constexpr double KAPPA[2][6] = {{0, -1, 0, 1, 1, 1}, {0, 1, 1, 1, 0, -1}};

TEST(TableGains, memesChoixQueLesTableauxDeNiveaux)
{
  for (unsigned graine : {3u, 11u, 97u, 1234u}) {
    Tirage tirage{graine};
    Bascules g(200 + tirage(100), tirage);
    const double a = 1 + tirage(3);
    TableGains t;
    essai::TableGainsTableaux oracle;
    t.initialise(g.n, CLE_ABSENTE);
    oracle.initialise(g.n, CLE_ABSENTE);
    int etat = etatEquilibre(g.ecart());
    for (int i = 0; i < g.n; ++i)
      if (tirage(4) != 0) {
        const double cle = g.coupe(i) + a * KAPPA[g.cote[i]][etat];
        t.changeCle(i, cle);
        oracle.changeCle(i, cle);
      }
    for (int pas = 0; pas < 3000; ++pas) {
      ASSERT_EQ(t.donnePremier(), oracle.donnePremier()) << "graine " << graine << " pas " << pas;
      ASSERT_EQ(t.donneClePremier(), oracle.donneClePremier()) << "graine " << graine << " pas " << pas;
      const int x = t.donnePremier();
      const double kmin = t.donneClePremier();
      g.cote[x] = 1 - g.cote[x];
      // Keys above zero move as well, so that the walk goes on past the
      // point where a real decision would stop.
      const double nouvelle = kmin <= 0.0 ? -kmin : kmin + tirage(5);
      t.changeCle(x, nouvelle);
      oracle.changeCle(x, nouvelle);
      for (int j : g.voisins[x])
        if (t.donneCle(j) != CLE_ABSENTE) {
          const double d = g.cote[j] == g.cote[x] ? 2.0 : -2.0;
          t.ajouteACle(j, d);
          oracle.ajouteACle(j, d);
        }
      const int nouvelEtat = etatEquilibre(g.ecart());
      if (nouvelEtat != etat)
        for (int i = 0; i < g.n; ++i) {
          if (t.donneCle(i) == CLE_ABSENTE) continue;
          const double d = a * (KAPPA[g.cote[i]][nouvelEtat] - KAPPA[g.cote[i]][etat]);
          if (d != 0.0) {
            t.ajouteACle(i, d);
            oracle.ajouteACle(i, d);
          }
        }
      etat = nouvelEtat;
    }
    for (int k = 0; k < g.n; ++k) ASSERT_EQ(t.donneEntree(k), oracle.donneEntree(k)) << "graine " << graine;
    ASSERT_EQ(t.donneNbNiveaux(), oracle.donneNbNiveaux()) << "graine " << graine;
  }
}

// The side tables against one table whose keys carry the balance term and
// are all shifted when the state changes: at every step the same smallest
// key, the entry taken is one of the single table's smallest, and it is the
// entry moved last when its key is the smallest, else the first of its
// side's own table of the same keys, lower entry first between the sides.
TEST(TableGainsCotes, memesClesQueLeDecalageDeTouteLaTable)
{
  for (unsigned graine : {5u, 42u, 777u}) {
    Tirage tirage{graine};
    Bascules g(150 + tirage(100), tirage);
    const double a = 1 + tirage(3);
    KvPartitionnement::TableGainsCotes cotes;
    essai::TableGainsTableaux entiere, parCote[2];
    cotes.initialise(g.n, [&](int i) { return g.cote[i] == 1; });
    entiere.initialise(g.n, CLE_ABSENTE);
    for (auto& t : parCote) t.initialise(g.n, CLE_ABSENTE);
    int etat = etatEquilibre(g.ecart());
    cotes.fixeBiais(a * KAPPA[0][etat], a * KAPPA[1][etat]);
    auto fixe = [&](int i, double cle) {
      cotes.changeCle(i, cle);
      entiere.changeCle(i, cle);
      parCote[g.cote[i]].changeCle(i, cle == CLE_ABSENTE ? cle : cle - a * KAPPA[g.cote[i]][etat]);
    };
    for (int i = 0; i < g.n; ++i)
      if (tirage(4) != 0) fixe(i, g.coupe(i) + a * KAPPA[g.cote[i]][etat]);
    int dernier = -1;
    for (int pas = 0; pas < 2000; ++pas) {
      const double kmin = cotes.donneClePremier();
      const int x = cotes.donnePremier();
      ASSERT_EQ(kmin, entiere.donneClePremier()) << "graine " << graine << " pas " << pas;
      ASSERT_EQ(entiere.donneCle(x), kmin) << "graine " << graine << " pas " << pas;
      // the side tables' own choice
      double k[2];
      for (int c = 0; c < 2; ++c) {
        const double brute = parCote[c].donneClePremier();
        k[c] = brute == CLE_ABSENTE ? brute : brute + a * KAPPA[c][etat];
      }
      int attendu = k[0] != k[1] ? parCote[k[1] < k[0] ? 1 : 0].donnePremier()
                                 : std::min(parCote[0].donnePremier(), parCote[1].donnePremier());
      if (dernier >= 0 && entiere.donneCle(dernier) == kmin) attendu = dernier;
      ASSERT_EQ(x, attendu) << "graine " << graine << " pas " << pas;
      dernier = x;

      parCote[g.cote[x]].changeCle(x, CLE_ABSENTE);
      g.cote[x] = 1 - g.cote[x];
      cotes.changeCote(x);
      fixe(x, kmin <= 0.0 ? -kmin : kmin + tirage(5));
      for (int j : g.voisins[x])
        if (cotes.donneCle(j) != CLE_ABSENTE) fixe(j, cotes.donneCle(j) + (g.cote[j] == g.cote[x] ? 2.0 : -2.0));
      const int nouvelEtat = etatEquilibre(g.ecart());
      if (nouvelEtat != etat) {
        for (int i = 0; i < g.n; ++i) {
          if (entiere.donneCle(i) == CLE_ABSENTE) continue;
          const double d = a * (KAPPA[g.cote[i]][nouvelEtat] - KAPPA[g.cote[i]][etat]);
          if (d != 0.0) entiere.ajouteACle(i, d);
        }
        etat = nouvelEtat;
        cotes.fixeBiais(a * KAPPA[0][etat], a * KAPPA[1][etat]);
      }
    }
  }
}

// A table whose keys start absent takes the arrays an ended table left:
// whatever that one wrote (few keys or most, at once or one by one, keys
// above the starting one, a smaller or larger table), it starts as a new
// table and goes on as the model.
TEST(TableGains, tableSurLesTableauxDUneAutre)
{
  struct Cas
  {
    const char* nom;
    int nAvant, changements; // the earlier table and its random key changes
    bool enUneFois;          // its first keys given at once, one entry in `ecart` or so
    bool auDessus;           // some of its keys above the starting one
    int nApres;
    int ecart = 4;
    int simultanees = 1;     // earlier tables alive together
  };
  const Cas cas[] = {
      {"quelques cles", 2000, 30, false, false, 2000},
      {"la plupart des cles", 500, 3000, false, false, 500},
      {"premieres cles en une fois", 800, 40, true, false, 800},
      {"premieres cles seules", 2000, 0, true, false, 2000, 30},
      {"cles au-dessus", 600, 200, false, true, 600},
      {"table plus petite", 1000, 100, true, false, 300},
      {"table plus grande", 300, 100, false, false, 1000},
      {"plus de tables que de reserves", 400, 60, true, true, 400, 4, 11},
  };
  for (const Cas& c : cas) {
    KvPartitionnement::libereReservesTablesGains();
    Tirage tirage{17};
    auto cle = [&] { return c.auDessus && tirage(5) == 0 ? 3.0e9 + tirage(3) : (tirage(9) - 4) * 0.5; };
    {
      std::vector<TableGains> avant(static_cast<std::size_t>(c.simultanees));
      for (TableGains& t : avant) {
        t.initialise(c.nAvant, CLE_ABSENTE);
        if (c.enUneFois) {
          std::vector<int> entrees;
          std::vector<double> cles;
          for (int i = 0; i < c.nAvant; i += 1 + tirage(c.ecart)) {
            entrees.push_back(i);
            cles.push_back(cle());
          }
          t.changeCles(entrees, cles);
        }
        for (int k = 0; k < c.changements; ++k) t.changeCle(tirage(c.nAvant), tirage(6) == 0 ? CLE_ABSENTE : cle());
      }
    }
    for (int fois = 0; fois < 2; ++fois) {
      TableGains t;
      t.initialise(c.nApres, CLE_ABSENTE);
      ModeleTable m(c.nApres, CLE_ABSENTE);
      ASSERT_NO_FATAL_FAILURE(verifie(t, m)) << c.nom << ", table " << fois;
      for (int pas = 0; pas < 300; ++pas) {
        const int i = tirage(c.nApres);
        const double x = tirage(6) == 0 ? CLE_ABSENTE : cle();
        t.changeCle(i, x);
        m.changeCle(i, x);
      }
      ASSERT_NO_FATAL_FAILURE(verifie(t, m)) << c.nom << ", table " << fois << " apres ses changements";
    }
  }
  KvPartitionnement::libereReservesTablesGains();
}

} // namespace
