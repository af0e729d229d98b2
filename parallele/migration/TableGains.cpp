#include "parallele/migration/TableGains.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <utility>

namespace KvPartitionnement {

namespace {

// Arrays of an ended table whose keys all started absent, and what that
// table wrote of them: the next table over them puts back that state first
// (entry i at position i, key absent), so that the table that was the last
// to use them pays nothing for it.
struct Reserve
{
  int capacite = 0;
  std::unique_ptr<int[]> positionEntree, entreePosition;
  std::unique_ptr<double[]> cles;
  int etendue = 0, haut = -1; // the last table's entry count and its haut
  bool suivi = true;
  std::vector<int> ecrites;
};

// A few, as many as tables live at once in a strategy; per thread, so that
// tables of different threads never share one.
constexpr std::size_t nbReservesMax = 8;
std::vector<Reserve>& reserves()
{
  thread_local std::vector<Reserve> r;
  return r;
}

} // namespace

void libereReservesTablesGains() { std::vector<Reserve>().swap(reserves()); }

void TableGains::prendReserve()
{
  std::vector<Reserve>& r = reserves();
  std::size_t choisie = r.size();
  for (std::size_t k = 0; k < r.size(); ++k)
    if (r[k].capacite >= nbEntrees && (choisie == r.size() || r[k].capacite < r[choisie].capacite)) choisie = k;
  if (choisie == r.size()) {
    Reserve neuve;
    neuve.capacite = nbEntrees;
    neuve.positionEntree.reset(new int[nbEntrees]);
    neuve.entreePosition.reset(new int[nbEntrees]);
    neuve.cles.reset(new double[nbEntrees]);
    for (int i = 0; i < nbEntrees; ++i) {
      neuve.positionEntree[i] = neuve.entreePosition[i] = i;
      neuve.cles[i] = CLE_ABSENTE;
    }
    r.push_back(std::move(neuve));
  }
  Reserve& R = r[choisie];
  capacite = R.capacite;
  positionEntree = std::move(R.positionEntree);
  entreePosition = std::move(R.entreePosition);
  clesPositions = std::move(R.cles);
  ecrites = std::move(R.ecrites);
  const std::size_t aRemettre = static_cast<std::size_t>(R.haut + 1) + ecrites.size();
  if (!R.suivi || 4 * aRemettre > static_cast<std::size_t>(R.etendue)) {
    // Most of the positions: in order, as a new table would be.
    for (int i = 0; i < R.etendue; ++i) {
      positionEntree[i] = entreePosition[i] = i;
      clesPositions[i] = CLE_ABSENTE;
    }
  } else {
    // Every entry away from its own position sits at a position away from
    // its own, written by the last table: the entries go back first, then
    // the positions.
    auto pourChaque = [&](auto f) {
      for (int k = 0; k <= R.haut; ++k) f(k);
      for (int k : ecrites) f(k);
    };
    pourChaque([&](int k) { positionEntree[entreePosition[k]] = entreePosition[k]; });
    pourChaque([&](int k) {
      entreePosition[k] = k;
      clesPositions[k] = CLE_ABSENTE;
    });
  }
  r.erase(r.begin() + static_cast<std::ptrdiff_t>(choisie));
  deReserve = suivi = true;
  haut = -1;
  ecrites.clear();
}

void TableGains::rendReserve()
{
  if (!deReserve) return;
  std::vector<Reserve>& r = reserves();
  Reserve R;
  R.capacite = capacite;
  R.positionEntree = std::move(positionEntree);
  R.entreePosition = std::move(entreePosition);
  R.cles = std::move(clesPositions);
  R.etendue = nbEntrees;
  R.haut = haut;
  R.suivi = suivi;
  R.ecrites = std::move(ecrites);
  r.push_back(std::move(R));
  if (r.size() > nbReservesMax) {
    std::size_t petite = 0;
    for (std::size_t k = 1; k < r.size(); ++k)
      if (r[k].capacite < r[petite].capacite) petite = k;
    r.erase(r.begin() + static_cast<std::ptrdiff_t>(petite));
  }
  deReserve = suivi = false;
  capacite = 0;
  haut = -1;
  ecrites.clear();
}

void TableGains::initialise(int n, double v)
{
  rendReserve();
  nbEntrees = n > 0 ? n : 0;
  if (v == CLE_ABSENTE && nbEntrees > 0) {
    prendReserve();
  } else {
    positionEntree.reset(new int[nbEntrees]);
    entreePosition.reset(new int[nbEntrees]);
    clesPositions.reset(new double[nbEntrees]);
    for (int i = 0; i < nbEntrees; ++i) {
      positionEntree[i] = entreePosition[i] = i;
      clesPositions[i] = v;
    }
  }
  niveaux.clear();
  if (nbEntrees > 0) niveaux.emplace(v, 0);
  intacte = true;
}

void TableGains::libere()
{
  rendReserve();
  Niveaux().swap(niveaux);
  intacte = false;
  positionEntree.reset();
  entreePosition.reset();
  clesPositions.reset();
  std::vector<int>().swap(ecrites);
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
  intacte = false;
  ecrit(a);
  clesPositions[a] = x;
  const Niveaux::iterator ancien = niveaux.find(b);
  if (x < b) {
    // Down through the old level and every level above x: i swaps with the
    // first member of each, which becomes that level's last (its start moves
    // up by one) and i ends at the first position of the lowest one crossed.
    Niveaux::iterator k = ancien;
    for (;;) {
      echange(positionEntree[i], debutEcrit(k->second));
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
      echange(positionEntree[i], debutEcrit(k->second - 1));
      --k->second;
      ++k;
    }
    echange(positionEntree[i], debutEcrit((k == niveaux.end() ? nbEntrees : k->second) - 1));
    if (k != niveaux.end() && k->first == x)
      --k->second;
    else
      niveaux.emplace_hint(k, x, positionEntree[i]);
  }
  if (ancien->second == fin(ancien)) niveaux.erase(ancien);
}

void TableGains::changeCles(const std::vector<int>& entrees, const std::vector<double>& cles)
{
  const std::size_t n = entrees.size();
  bool direct = intacte && nbEntrees > 0;
  const double v = direct ? clesPositions[0] : 0.0;
  for (std::size_t k = 0; k < n && direct; ++k)
    direct = entrees[k] >= 0 && entrees[k] < nbEntrees && (k == 0 || entrees[k] > entrees[k - 1]) &&
             (cles[k] < v || cles[k] == v);
  if (!direct) {
    for (std::size_t k = 0; k < n; ++k) changeCle(entrees[k], cles[k]);
    return;
  }

  // One at a time, an entry leaves the starting level (the top one) for the
  // first position of the lowest level it passes: the first member of the
  // starting level takes its position, and each level passed moves its first
  // member to its end. The starting level is followed entry by entry; each
  // other level only counts the entries that passed it between the ones that
  // joined it (at its end), and its order is rebuilt at the end.
  std::vector<double> distinctes;
  distinctes.reserve(n);
  for (std::size_t k = 0; k < n; ++k)
    if (cles[k] != v) distinctes.push_back(cles[k]);
  std::sort(distinctes.begin(), distinctes.end());
  distinctes.erase(std::unique(distinctes.begin(), distinctes.end(), [](double a, double b) { return a == b; }),
                   distinctes.end());
  const int R = static_cast<int>(distinctes.size());
  // Entries passed so far by rank of their key: dessous(r) counts the keys
  // below rank r.
  std::vector<int> arbre(static_cast<std::size_t>(R) + 1, 0);
  auto ajoute = [&](int r) {
    for (++r; r <= R; r += r & -r) ++arbre[r];
  };
  auto dessous = [&](int r) {
    int c = 0;
    for (; r > 0; r -= r & -r) c += arbre[r];
    return c;
  };
  struct Niveau
  {
    double cle = 0.0;
    int taille = 0, tete = 0, vus = 0;
    std::vector<int> membres, rangs; // in joining order, each with its insertion index
  };
  std::vector<Niveau> parRang(static_cast<std::size_t>(R));
  int debut = 0; // first position of the starting level
  for (std::size_t k = 0; k < n; ++k) {
    const double x = cles[k];
    if (x == v) continue;
    const int i = entrees[k];
    const int r = static_cast<int>(std::lower_bound(distinctes.begin(), distinctes.end(), x) - distinctes.begin());
    // The starting level: its first member takes the position of i.
    const int a = positionEntree[i], f = entreePosition[debut];
    ecrit(a);
    entreePosition[a] = f;
    positionEntree[f] = a;
    ++debut;
    // Level r: the turns it took since its last member joined, then i joins
    // at its end (before its head in the circular order).
    Niveau& L = parRang[r];
    const int passes = dessous(r);
    if (L.taille == 0) {
      L.cle = x;
    } else {
      L.tete = static_cast<int>((L.tete + static_cast<long long>(passes - L.vus)) % L.taille);
    }
    L.membres.push_back(i);
    L.rangs.push_back(L.tete);
    ++L.taille;
    L.tete = (L.tete + 1) % L.taille;
    L.vus = passes;
    ajoute(r);
    clesPositions[a] = v;
  }

  // Each level in key order: the circular order rebuilt from the insertion
  // indices (the last joined first, each at its index among the slots still
  // free), read from its head after the last turns.
  niveaux.clear();
  int position = 0;
  std::vector<int> libres, ordre;
  for (int r = 0; r < R; ++r) {
    Niveau& L = parRang[r];
    const int m = L.taille;
    const int tete = static_cast<int>((L.tete + static_cast<long long>(dessous(r) - L.vus)) % m);
    libres.assign(static_cast<std::size_t>(m) + 1, 0);
    for (int j = 1; j <= m; ++j) {
      ++libres[j];
      if (j + (j & -j) <= m) libres[j + (j & -j)] += libres[j];
    }
    int pas = 1;
    while (pas * 2 <= m) pas *= 2;
    ordre.assign(static_cast<std::size_t>(m), -1);
    for (int j = m - 1; j >= 0; --j) {
      // The slot with L.rangs[j] free slots before it.
      int place = 0, reste = L.rangs[j];
      for (int d = pas; d > 0; d /= 2)
        if (place + d <= m && libres[place + d] <= reste) {
          place += d;
          reste -= libres[place];
        }
      ordre[place] = L.membres[j];
      for (int q = place + 1; q <= m; q += q & -q) --libres[q];
    }
    niveaux.emplace_hint(niveaux.end(), L.cle, position);
    for (int j = 0; j < m; ++j) {
      const int e = ordre[(tete + j) % m];
      entreePosition[position] = e;
      positionEntree[e] = position;
      ++position;
    }
    std::vector<int>().swap(L.membres);
    std::vector<int>().swap(L.rangs);
  }
  // Positions [0, position) were rewritten above.
  haut = std::max(haut, position - 1);
  // The keys follow their entries; the starting level keeps its own.
  for (std::size_t k = 0; k < n; ++k)
    if (cles[k] != v) clesPositions[positionEntree[entrees[k]]] = cles[k];
  if (debut < nbEntrees) niveaux.emplace_hint(niveaux.end(), v, debut);
  intacte = debut == 0;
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
