#pragma once

// The gain table as level arrays: level keys and starts in sorted arrays that
// shift on every new or emptied level. The library's table keeps its levels
// in a map instead; this form stays as the tests' oracle for the order of
// equal keys.

#include "parallele/migration/TableGains.h"

#include <utility>
#include <vector>

namespace essai {

using KvPartitionnement::CLE_ABSENTE;

class TableGainsTableaux
{
public:
  TableGainsTableaux() = default;
  TableGainsTableaux(const TableGainsTableaux&) = delete;
  TableGainsTableaux& operator=(const TableGainsTableaux&) = delete;
  ~TableGainsTableaux() { libere(); }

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

constexpr int CAPACITE_INITIALE_TABLEAUX = 102;

inline void TableGainsTableaux::initialise(int n, double v)
{
  nbEntrees = n > 0 ? n : 0;
  capaciteNiveaux = CAPACITE_INITIALE_TABLEAUX;
  debutsNiveaux.assign(capaciteNiveaux + 1, 0);
  clesNiveaux.assign(capaciteNiveaux, 0.0);
  positionEntree.resize(nbEntrees);
  entreePosition.resize(nbEntrees);
  clesPositions.assign(nbEntrees, v);
  for (int i = 0; i < nbEntrees; ++i) positionEntree[i] = entreePosition[i] = i;
  nbNiveaux = nbEntrees > 0 ? 1 : 0;
  clesNiveaux[0] = v;
  debutsNiveaux[0] = 0;
  debutsNiveaux[nbNiveaux] = nbEntrees;
  traverses.clear();
  traverses.reserve(16);
}

inline void TableGainsTableaux::libere()
{
  std::vector<int>().swap(debutsNiveaux);
  std::vector<double>().swap(clesNiveaux);
  std::vector<int>().swap(positionEntree);
  std::vector<int>().swap(entreePosition);
  std::vector<double>().swap(clesPositions);
  std::vector<int>().swap(traverses);
  nbNiveaux = capaciteNiveaux = nbEntrees = 0;
}

inline int TableGainsTableaux::chercheNiveau(double y) const
{
  if (nbNiveaux == 0) return -1;
  if (clesNiveaux[0] == y) return 0;
  if (clesNiveaux[nbNiveaux - 1] == y) return nbNiveaux - 1;
  int lo = 0, hi = nbNiveaux - 1;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (clesNiveaux[mid] == y) return mid;
    if (y < clesNiveaux[mid])
      hi = mid;
    else
      lo = mid;
  }
  return -1;
}

inline void TableGainsTableaux::niveauxTraverses(int c, double x)
{
  traverses.clear();
  if (x < clesNiveaux[c]) {
    for (int k = c; k >= 0 && x < clesNiveaux[k]; --k) traverses.push_back(k);
  } else if (x > clesNiveaux[c]) {
    int k = c + 1;
    while (k < nbNiveaux && x > clesNiveaux[k]) traverses.push_back(k++);
    traverses.push_back(k);
  }
}

inline void TableGainsTableaux::echange(int k, int l)
{
  if (k == l) return;
  std::swap(clesPositions[k], clesPositions[l]);
  std::swap(entreePosition[k], entreePosition[l]);
  positionEntree[entreePosition[k]] = k;
  positionEntree[entreePosition[l]] = l;
}

inline void TableGainsTableaux::insereNiveau(int k, double x)
{
  if (nbNiveaux == capaciteNiveaux) {
    capaciteNiveaux *= 2;
    clesNiveaux.resize(capaciteNiveaux);
    debutsNiveaux.resize(capaciteNiveaux + 1);
  }
  for (int j = nbNiveaux; j > k; --j) clesNiveaux[j] = clesNiveaux[j - 1];
  for (int j = nbNiveaux + 1; j > k; --j) debutsNiveaux[j] = debutsNiveaux[j - 1];
  clesNiveaux[k] = x;
  ++nbNiveaux;
  debutsNiveaux[nbNiveaux] = nbEntrees;
}

inline void TableGainsTableaux::retireNiveau(int k)
{
  for (int j = k; j < nbNiveaux - 1; ++j) clesNiveaux[j] = clesNiveaux[j + 1];
  for (int j = k; j < nbNiveaux; ++j) debutsNiveaux[j] = debutsNiveaux[j + 1];
  --nbNiveaux;
}

inline void TableGainsTableaux::ajusteNiveaux(int c, double x, bool descend)
{
  if (descend) {
    const int d = traverses.back();
    for (int k : traverses) ++debutsNiveaux[k];
    if (d > 0 && clesNiveaux[d - 1] == x) {
      // i is now the last member of level d - 1
    } else {
      insereNiveau(d, x);
      --debutsNiveaux[d];
      ++c;
    }
  } else {
    const int u = traverses.back();
    for (int k : traverses)
      if (k != u) --debutsNiveaux[k];
    if (u < nbNiveaux && clesNiveaux[u] == x) {
      --debutsNiveaux[u];
    } else {
      insereNiveau(u, x);
      --debutsNiveaux[u];
    }
  }
  if (debutsNiveaux[c] == debutsNiveaux[c + 1]) retireNiveau(c);
}

inline void TableGainsTableaux::changeCle(int i, double x)
{
  const int a = positionEntree[i];
  const double b = clesPositions[a];
  if (x == b) return;
  clesPositions[a] = x;
  const int c = chercheNiveau(b);
  niveauxTraverses(c, x);
  const bool descend = x < b;
  for (int k : traverses) {
    const int cible = descend ? debutsNiveaux[k] : debutsNiveaux[k] - 1;
    echange(positionEntree[i], cible);
  }
  ajusteNiveaux(c, x, descend);
}

} // namespace essai
