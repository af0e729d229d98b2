#include "parallele/migration/TableGains.h"

#include <climits>
#include <iterator>
#include <utility>

namespace KvPartitionnement {

void TableGains::initialise(int n, double v)
{
  nbEntrees = n > 0 ? n : 0;
  positionEntree.resize(nbEntrees);
  entreePosition.resize(nbEntrees);
  clesPositions.assign(nbEntrees, v);
  for (int i = 0; i < nbEntrees; ++i) positionEntree[i] = entreePosition[i] = i;
  niveaux.clear();
  if (nbEntrees > 0) niveaux.emplace(v, 0);
}

void TableGains::libere()
{
  Niveaux().swap(niveaux);
  std::vector<int>().swap(positionEntree);
  std::vector<int>().swap(entreePosition);
  std::vector<double>().swap(clesPositions);
  nbEntrees = 0;
}

int TableGains::donneDebutNiveau(int k) const
{
  if (k >= donneNbNiveaux()) return nbEntrees;
  return std::next(niveaux.begin(), k)->second;
}

double TableGains::donneCleNiveau(int k) const { return std::next(niveaux.begin(), k)->first; }

int TableGains::fin(Niveaux::const_iterator it) const
{
  ++it;
  return it == niveaux.end() ? nbEntrees : it->second;
}

void TableGains::echange(int k, int l)
{
  if (k == l) return;
  std::swap(clesPositions[k], clesPositions[l]);
  std::swap(entreePosition[k], entreePosition[l]);
  positionEntree[entreePosition[k]] = k;
  positionEntree[entreePosition[l]] = l;
}

void TableGains::changeCle(int i, double x)
{
  const int a = positionEntree[i];
  const double b = clesPositions[a];
  if (x == b) return;
  clesPositions[a] = x;
  const Niveaux::iterator ancien = niveaux.find(b);
  if (x < b) {
    // Down through the old level and every level above x: i swaps with the
    // first member of each, which becomes that level's last (its start moves
    // up by one) and i ends at the first position of the lowest one crossed.
    Niveaux::iterator k = ancien;
    for (;;) {
      echange(positionEntree[i], k->second);
      ++k->second;
      if (k == niveaux.begin()) break;
      Niveaux::iterator dessous = std::prev(k);
      if (!(x < dessous->first)) break;
      k = dessous;
    }
    // i now ends the level below (same key) or starts a level of its own.
    if (k == niveaux.begin() || std::prev(k)->first != x) niveaux.emplace_hint(k, x, positionEntree[i]);
  } else {
    // Up through every level below x: i swaps with the last member of the
    // level under each, and ends at the last position under the first level
    // that is not below x (or at the very end).
    Niveaux::iterator k = std::next(ancien);
    while (k != niveaux.end() && x > k->first) {
      echange(positionEntree[i], k->second - 1);
      --k->second;
      ++k;
    }
    echange(positionEntree[i], (k == niveaux.end() ? nbEntrees : k->second) - 1);
    if (k != niveaux.end() && k->first == x)
      --k->second;
    else
      niveaux.emplace_hint(k, x, positionEntree[i]);
  }
  if (ancien->second == fin(ancien)) niveaux.erase(ancien);
}

void meilleursParCote(const TableGains& table, int debut, const int* proprietaires, int rang, int& propre,
                      int& autre, long long nbPropres, long long nbAutres)
{
  propre = autre = INT_MAX;
  bool chercheIci = nbPropres != 0, chercheLa = nbAutres != 0;
  for (int k = 0; k < table.donneNbEntrees() && (chercheIci || chercheLa); ++k) {
    const int i = table.donneEntree(k);
    if (i < debut) continue;
    if (proprietaires[i] == rang) {
      if (chercheIci) propre = i;
      chercheIci = false;
    } else {
      if (chercheLa) autre = i;
      chercheLa = false;
    }
  }
}

} // namespace KvPartitionnement
