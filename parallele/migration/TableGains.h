#pragma once

#include <vector>

namespace KvPartitionnement {

// Key of an entry that is not in a gain table: every table starts there.
constexpr double CLE_ABSENTE = 2147483647.0;

// Entries 0..n-1 kept sorted by a floating-point key (a cost: the strategies
// act on the smallest). Equal keys form a level; keys are compared exactly.
// Order of equal keys: after initialise, index order; an entry whose key
// falls into an existing level becomes its last member, one whose key rises
// into it becomes its first member, a new key value makes a level of its own.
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

  // Read access to the levels, for checks.
  int donneNbNiveaux() const { return nbNiveaux; }
  int donneCapaciteNiveaux() const { return capaciteNiveaux; }
  int donneDebutNiveau(int k) const { return debutsNiveaux[k]; }
  double donneCleNiveau(int k) const { return clesNiveaux[k]; }
  int donnePosition(int i) const { return positionEntree[i]; }
  int donneNbEntrees() const { return nbEntrees; }

private:
  int chercheNiveau(double y) const;
  // Levels crossed by a key going from level c to x, in crossing order.
  void niveauxTraverses(int c, double x);
  void echange(int k, int l);
  // Inserts a level of key x at index k (starts from k upward move up).
  void insereNiveau(int k, double x);
  void retireNiveau(int k);
  void ajusteNiveaux(int c, double x, bool descend);

  int nbNiveaux = 0;
  int capaciteNiveaux = 0;
  std::vector<int> debutsNiveaux;   // capaciteNiveaux + 1
  std::vector<double> clesNiveaux;  // capaciteNiveaux
  int nbEntrees = 0;
  std::vector<int> positionEntree;  // nbEntrees
  std::vector<int> entreePosition;  // nbEntrees
  std::vector<double> clesPositions; // nbEntrees
  std::vector<int> traverses;       // scratch: crossed levels of one change
};

// Walking the table from its smallest key: the first entry i >= debut whose
// owner is `rang` (propre) and the first whose owner is another process
// (autre); INT_MAX for a side without any. A side whose entry count is known
// to be 0 is not looked for, so that the walk never crosses the whole table
// for nothing.
void meilleursParCote(const TableGains& table, int debut, const int* proprietaires, int rang, int& propre,
                      int& autre, long long nbPropres = -1, long long nbAutres = -1);

} // namespace KvPartitionnement
