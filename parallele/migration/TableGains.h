#pragma once

#include <climits>
#include <map>
#include <memory>
#include <vector>

namespace KvPartitionnement {

// Key of an entry that is not in a gain table: every table starts there.
constexpr double CLE_ABSENTE = 2147483647.0;

// Distance of an entity that no front has reached yet.
constexpr int LOIN = INT_MAX;

// Balance state of a table from d = own count - partner count: 1 for d >= 2,
// 2, 3, 4 for d = 1, 0, -1, and 5 below.
inline int etatEquilibre(long long d) { return d >= 2 ? 1 : d == 1 ? 2 : d == 0 ? 3 : d == -1 ? 4 : 5; }

// Entries 0..n-1 kept sorted by a floating-point key (a cost: the strategies
// act on the smallest). Equal keys form a level; keys are compared exactly.
// Order of equal keys: after initialise, index order; an entry whose key
// falls into an existing level becomes its last member, one whose key rises
// into it becomes its first member, a new key value makes a level of its own.
// On its way, an entry swaps with the first (going down) or last (going up)
// member of every level it crosses, which fixes the order of the others.
//
// The levels live in an ordered map from key to first position, so that a
// key change costs a search and an insertion or removal in the map (log of
// the level count) plus one swap per level crossed; the positions stay in
// plain arrays, read in constant time.
//
// A table whose keys all start absent takes its arrays from the ones that
// ended tables of this thread left, and puts back the starting state (entry
// i at position i, key absent) over the positions the last of them wrote
// only: a table over a whole part that changes a few thousand keys neither
// writes nor faults in its whole arrays at each use.
class TableGains
{
public:
  TableGains() = default;
  TableGains(const TableGains&) = delete;
  TableGains& operator=(const TableGains&) = delete;
  ~TableGains() { libere(); }

  // n entries, entry i at position i, every key v, one level.
  void initialise(int n, double v);
  void libere();

  double donneCle(int i) const { return clesPositions[positionEntree[i]]; }
  // Entry and key at position 0; -1 and CLE_ABSENTE for an empty table.
  int donnePremier() const { return nbEntrees > 0 ? entreePosition[0] : -1; }
  double donneClePremier() const { return nbEntrees > 0 ? clesPositions[0] : CLE_ABSENTE; }
  int donneEntree(int k) const { return entreePosition[k]; }
  void changeCle(int i, double x);
  void ajouteACle(int i, double dx) { changeCle(i, donneCle(i) + dx); }
  // changeCle(entrees[k], cles[k]) for k = 0, 1, ..., in that order: the
  // first keys of a table. On a table just initialised, with entries
  // ascending and keys below the starting one, the same state is reached
  // without moving an entry across each level it passes.
  void changeCles(const std::vector<int>& entrees, const std::vector<double>& cles);

  // Read access to the levels, for checks (a level by index walks the map).
  int donneNbNiveaux() const { return static_cast<int>(niveaux.size()); }
  int donneDebutNiveau(int k) const;
  double donneCleNiveau(int k) const;
  int donnePosition(int i) const { return positionEntree[i]; }
  int donneNbEntrees() const { return nbEntrees; }

private:
  using Niveaux = std::map<double, int>; // key -> first position
  // Position k leaves (or may leave) the starting state; those up to `haut`
  // are restored without a list.
  void ecrit(int k)
  {
    if (k <= haut || !suivi) return;
    if (ecrites.size() < static_cast<std::size_t>(nbEntrees))
      ecrites.push_back(k);
    else
      suivi = false; // so many writes: all nbEntrees positions are restored
  }
  // A level boundary k that a key change swaps through.
  int debutEcrit(int k)
  {
    if (k > haut) haut = k;
    return k;
  }
  void prendReserve();
  void rendReserve();
  void echange(int k, int l);
  // First position of the level after `it` (n past the top level).
  int fin(Niveaux::const_iterator it) const;

  Niveaux niveaux;
  int nbEntrees = 0;
  bool intacte = false; // initialised, no key changed since
  // nbEntrees each at least, written whole by initialise unless they come
  // from the reserve (never zeroed first)
  std::unique_ptr<int[]> positionEntree;
  std::unique_ptr<int[]> entreePosition;
  std::unique_ptr<double[]> clesPositions;
  // For arrays from the reserve: their size, the positions written since
  // (0..haut, and the list, with repeats), and whether that list is still
  // kept. The positions a key change swaps through are level starts, all
  // under the top level's start but for the entry's own: with absent keys at
  // the top, haut stays at the number of entries that held a key, and the
  // list holds the positions entries left that level from.
  int capacite = 0;
  bool deReserve = false, suivi = false;
  int haut = -1;
  std::vector<int> ecrites;
};

// Gives back the arrays that ended tables of this thread keep for the next
// ones (the end of a migration).
void libereReservesTablesGains();

// Two gain tables over the same entries, one per side (0: this process, 1:
// the partner), whose keys hold everything but a balance term that is the
// same for every entry of a side. The term is added when the two sides' best
// entries are compared, so that a new balance state changes two numbers
// instead of every key. Keys given and read are whole keys, balance term
// included; within a side, equal keys keep the order of TableGains. Between
// the sides, the entry moved last goes first while its key is the smallest,
// as it would stay first in one table (its new key, never lower than the
// smallest it had, keeps it in front of its equals); otherwise equal keys go
// to the lower entry, as in a table filled in index order.
class TableGainsCotes
{
public:
  // n entries, entry i on side cote(i), every key absent, no balance term.
  template <class Cote>
  void initialise(int n, Cote cote)
  {
    cotes.resize(n > 0 ? n : 0);
    for (int i = 0; i < n; ++i) cotes[i] = cote(i) ? 1 : 0;
    for (TableGains& t : tables) t.initialise(n, CLE_ABSENTE);
    biais[0] = biais[1] = 0.0;
    dernier = -1;
  }

  // The same, the entries of side 1 given ascending.
  void initialise(int n, const std::vector<int>& cote1)
  {
    cotes.assign(n > 0 ? n : 0, 0);
    for (int i : cote1) cotes[i] = 1;
    for (TableGains& t : tables) t.initialise(n, CLE_ABSENTE);
    biais[0] = biais[1] = 0.0;
    dernier = -1;
  }

  // The balance term of every entry of side 0 and of side 1.
  void fixeBiais(double propre, double partenaire)
  {
    biais[0] = propre;
    biais[1] = partenaire;
  }

  double donneCle(int i) const { return complete(cotes[i], tables[cotes[i]].donneCle(i)); }
  void changeCle(int i, double x) { tables[cotes[i]].changeCle(i, x == CLE_ABSENTE ? x : x - biais[cotes[i]]); }
  void ajouteACle(int i, double dx) { tables[cotes[i]].ajouteACle(i, dx); }
  // changeCle(entrees[k], cles[k]) for k = 0, 1, ..., in that order.
  void changeCles(const std::vector<int>& entrees, const std::vector<double>& cles)
  {
    std::vector<int> e[2];
    std::vector<double> x[2];
    for (std::size_t k = 0; k < entrees.size(); ++k) {
      const int i = entrees[k], c = cotes[i];
      e[c].push_back(i);
      x[c].push_back(cles[k] == CLE_ABSENTE ? cles[k] : cles[k] - biais[c]);
    }
    for (int c = 0; c < 2; ++c) tables[c].changeCles(e[c], x[c]);
  }
  // Moves entry i to the other side, without a key there; it is the entry
  // moved last.
  void changeCote(int i)
  {
    tables[cotes[i]].changeCle(i, CLE_ABSENTE);
    cotes[i] = cotes[i] ? 0 : 1;
    dernier = i;
  }

  int donnePremier() const
  {
    const int c = meilleurCote();
    const double cle = complete(c, tables[c].donneClePremier());
    if (dernier >= 0 && cle != CLE_ABSENTE && donneCle(dernier) == cle) return dernier;
    return tables[c].donnePremier();
  }
  double donneClePremier() const
  {
    const int c = meilleurCote();
    return complete(c, tables[c].donneClePremier());
  }

  // What the keys are made of, for a copy of the whole table: the side of
  // entry i, each side's table (keys without their term) and the entry
  // moved last.
  int cote(int i) const { return cotes[i]; }
  const TableGains& table(int c) const { return tables[c]; }
  int donneDernier() const { return dernier; }

private:
  double complete(int cote, double cle) const { return cle == CLE_ABSENTE ? cle : cle + biais[cote]; }
  int meilleurCote() const
  {
    const double k0 = complete(0, tables[0].donneClePremier()), k1 = complete(1, tables[1].donneClePremier());
    if (k0 != k1) return k1 < k0 ? 1 : 0;
    return tables[1].donnePremier() < tables[0].donnePremier() ? 1 : 0;
  }

  TableGains tables[2];
  std::vector<unsigned char> cotes; // 0 or 1 per entry
  double biais[2] = {0.0, 0.0};
  int dernier = -1; // the entry moved last, -1 before any move
};

// The first keys of a table, gathered in the order they are computed and
// given at once (changeCles).
struct PremieresCles
{
  std::vector<int> entrees;
  std::vector<double> cles;
  void ajoute(int i, double x)
  {
    entrees.push_back(i);
    cles.push_back(x);
  }
  template <class Table>
  void donne(Table& table)
  {
    table.changeCles(entrees, cles);
    entrees.clear();
    cles.clear();
  }
};

// Walking the table from its smallest key: the first entry i >= debut whose
// owner is `rang` (propre) and the first whose owner is another process
// (autre); INT_MAX for a side without any. A side whose entry count is known
// to be 0 is not looked for, so that the walk never crosses the whole table
// for nothing.
void meilleursParCote(const TableGains& table, int debut, const int* proprietaires, int rang, int& propre,
                      int& autre, long long nbPropres = -1, long long nbAutres = -1);

} // namespace KvPartitionnement
