#include "parallele/migration/TableGains.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace KvPartitionnement {

namespace {
constexpr int CAPACITE_INITIALE = 102;
}

void TableGains::initialise(int n, double v)
{
  nbEntrees = n > 0 ? n : 0;
  capaciteNiveaux = CAPACITE_INITIALE;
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

void TableGains::libere()
{
  std::vector<int>().swap(debutsNiveaux);
  std::vector<double>().swap(clesNiveaux);
  std::vector<int>().swap(positionEntree);
  std::vector<int>().swap(entreePosition);
  std::vector<double>().swap(clesPositions);
  std::vector<int>().swap(traverses);
  nbNiveaux = capaciteNiveaux = nbEntrees = 0;
}

int TableGains::chercheNiveau(double y) const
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

void TableGains::niveauxTraverses(int c, double x)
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

void TableGains::echange(int k, int l)
{
  if (k == l) return;
  std::swap(clesPositions[k], clesPositions[l]);
  std::swap(entreePosition[k], entreePosition[l]);
  positionEntree[entreePosition[k]] = k;
  positionEntree[entreePosition[l]] = l;
}

void TableGains::insereNiveau(int k, double x)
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

void TableGains::retireNiveau(int k)
{
  for (int j = k; j < nbNiveaux - 1; ++j) clesNiveaux[j] = clesNiveaux[j + 1];
  for (int j = k; j < nbNiveaux; ++j) debutsNiveaux[j] = debutsNiveaux[j + 1];
  --nbNiveaux;
}

void TableGains::ajusteNiveaux(int c, double x, bool descend)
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

void TableGains::changeCle(int i, double x)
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
