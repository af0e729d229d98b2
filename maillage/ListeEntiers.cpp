/*
 * Carries out the list operations directly on one vector of int. Searches and removals take the
 * entries in whatever order they stand, while duplicate removal and intersection sort first and
 * leave the list ascending. Positions noted before a sort or a removal may therefore name other
 * entries afterwards.
 */
#include "maillage/ListeEntiers.h"

#include "maillage/Tri.h"

#include <algorithm>
#include <iterator>

void ListeEntiers::dimensionne(int n, bool conserve)
{
  if (n < 0) n = 0;
  if (conserve) {
    valeurs.resize(static_cast<std::size_t>(n), 0);
  } else {
    // Swapping with a temporary frees the old block, which clear() would not; the size is then 0,
    // so entries must be pushed, not indexed.
    std::vector<int>().swap(valeurs);
    valeurs.reserve(static_cast<std::size_t>(n));
  }
}

void ListeEntiers::remplit(int v)
{
  std::fill(valeurs.begin(), valeurs.end(), v);
}

void ListeEntiers::minMax(int* min, int* max) const
{
  // On an empty list both outputs keep their previous values.
  if (valeurs.empty()) return;
  const auto extremes = std::minmax_element(valeurs.begin(), valeurs.end());
  if (min) *min = *extremes.first;
  if (max) *max = *extremes.second;
}

int ListeEntiers::cherche(int v) const
{
  const auto it = std::find(valeurs.begin(), valeurs.end(), v);
  return it == valeurs.end() ? -1 : static_cast<int>(it - valeurs.begin());
}

bool ListeEntiers::retire(int v)
{
  const auto it = std::find(valeurs.begin(), valeurs.end(), v);
  if (it == valeurs.end()) return false;
  valeurs.erase(it);
  return true;
}

void ListeEntiers::retireIndice(int i)
{
  if (i < 0 || i >= size()) return;
  valeurs.erase(valeurs.begin() + i);
}

void ListeEntiers::trie()
{
  bool croissante = true;
  for (std::size_t i = 1; i < valeurs.size(); ++i) {
    if (valeurs[i - 1] > valeurs[i]) {
      croissante = false;
      break;
    }
  }
  // The last bound is inclusive; lists of 0 or 1 entry never get here.
  if (!croissante) triRapide(0, size() - 1, valeurs.data());
}

void ListeEntiers::trieUnique()
{
  trie();
  // unique drops only adjacent repeats, hence the sort: 3 1 3 becomes 1 3.
  valeurs.erase(std::unique(valeurs.begin(), valeurs.end()), valeurs.end());
}

void ListeEntiers::intersecte(const ListeEntiers& autre)
{
  trie();
  // Sorting a copy leaves the order of `autre` untouched.
  ListeEntiers copie(autre);
  copie.trie();
  std::vector<int> communs;
  std::set_intersection(valeurs.begin(), valeurs.end(), copie.valeurs.begin(),
                        copie.valeurs.end(), std::back_inserter(communs));
  valeurs.swap(communs);
}

void ListeEntiers::vide()
{
  std::vector<int>().swap(valeurs);
}

void ListeEntiers::redimensionne(int n)
{
  vide();
  if (n > 0) valeurs.resize(static_cast<std::size_t>(n), 0);
}
