#pragma once

#include <memory>
#include <utility>

// Sorts tableau[premier..dernier] (both ends included) ascending in place.
// Nothing happens when premier >= dernier.
void triRapide(int premier, int dernier, int* tableau);

// Sorts cles[premier..dernier] ascending in place, applying every swap to
// entiers too. Not stable: the ints carried with equal keys may come out in
// any order.
void triRapideEntiers(int premier, int dernier, int* cles, int* entiers);

// The same for any key type ordered by < and >. Middle pivot.
template <class Cle>
void triRapideAccompagne(int premier, int dernier, Cle* cles, int* entiers)
{
  if (premier >= dernier) return;
  const Cle pivot = cles[(premier + dernier) / 2];
  int i = premier, j = dernier;
  do {
    while (cles[i] < pivot) ++i;
    while (cles[j] > pivot) --j;
    if (i < j) {
      std::swap(cles[i], cles[j]);
      std::swap(entiers[i], entiers[j]);
    }
    if (j >= i) {
      ++i;
      --j;
    }
  } while (i < j);
  if (premier < j) triRapideAccompagne(premier, j, cles, entiers);
  if (i < dernier) triRapideAccompagne(i, dernier, cles, entiers);
}

// Values common to two ascending lists, ascending, in a new array owned by the
// caller; nbCommuns receives its length. No array and a count of 0 when either
// list is empty or nothing is common.
std::unique_ptr<int[]> intersectionListes(int taille1, const int* liste1, int taille2,
                                          const int* liste2, int& nbCommuns);
