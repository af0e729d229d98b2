#pragma once

#include <memory>
#include <utility>

// Sorts tableau[premier..dernier] (both ends included) ascending in place.
// Nothing happens when premier >= dernier.
void triRapide(int premier, int dernier, int* tableau);

// Sorts cles[premier..dernier] ascending in place, applying every swap to
// entiers too. Not stable: the ints carried with equal keys come out in the
// order the middle-pivot partition leaves them.
void triRapideEntiers(int premier, int dernier, int* cles, int* entiers);

namespace tri {

// Levels of middle-pivot partitioning allowed for n entries before the range
// is heap sorted: far above what any ordinary input needs (so the partition
// order is the one the callers expect), low enough that inputs which defeat
// the middle pivot (organ pipes) stay n log n and never recurse deeply.
inline int profondeurMax(int n)
{
  int niveaux = 0;
  while (n > 1) {
    n >>= 1;
    ++niveaux;
  }
  return 4 * niveaux + 8;
}

template <class Cle>
inline void echange(Cle* cles, int* entiers, int a, int b)
{
  std::swap(cles[a], cles[b]);
  if (entiers) std::swap(entiers[a], entiers[b]);
}

// Heap sort of cles[premier..dernier], entiers (when given) following.
template <class Cle>
void triTas(int premier, int dernier, Cle* cles, int* entiers)
{
  const long long n = static_cast<long long>(dernier) - premier + 1;
  auto descend = [&](long long racine, long long taille) {
    for (;;) {
      long long enfant = 2 * racine + 1;
      if (enfant >= taille) return;
      if (enfant + 1 < taille && cles[premier + enfant] < cles[premier + enfant + 1]) ++enfant;
      if (!(cles[premier + racine] < cles[premier + enfant])) return;
      echange(cles, entiers, static_cast<int>(premier + racine), static_cast<int>(premier + enfant));
      racine = enfant;
    }
  };
  for (long long i = n / 2 - 1; i >= 0; --i) descend(i, n);
  for (long long fin = n - 1; fin > 0; --fin) {
    echange(cles, entiers, premier, static_cast<int>(premier + fin));
    descend(0, fin);
  }
}

// Middle-pivot quicksort; past `profondeur` levels the range is heap sorted.
template <class Cle>
void triRapideBorne(int premier, int dernier, Cle* cles, int* entiers, int profondeur)
{
  if (premier >= dernier) return;
  if (profondeur <= 0) {
    triTas(premier, dernier, cles, entiers);
    return;
  }
  const Cle pivot = cles[premier + (dernier - premier) / 2];
  int i = premier, j = dernier;
  do {
    while (cles[i] < pivot) ++i;
    while (cles[j] > pivot) --j;
    if (i < j) echange(cles, entiers, i, j);
    if (j >= i) {
      ++i;
      --j;
    }
  } while (i < j);
  if (premier < j) triRapideBorne(premier, j, cles, entiers, profondeur - 1);
  if (i < dernier) triRapideBorne(i, dernier, cles, entiers, profondeur - 1);
}

} // namespace tri

// The same for any key type ordered by < and >. Middle pivot.
template <class Cle>
void triRapideAccompagne(int premier, int dernier, Cle* cles, int* entiers)
{
  if (premier >= dernier) return;
  tri::triRapideBorne(premier, dernier, cles, entiers, tri::profondeurMax(dernier - premier + 1));
}

// Values common to two ascending lists, ascending, in a new array owned by the
// caller; nbCommuns receives its length. No array and a count of 0 when either
// list is empty or nothing is common.
std::unique_ptr<int[]> intersectionListes(int taille1, const int* liste1, int taille2,
                                          const int* liste2, int& nbCommuns);

// Values common to two ascending lists, ascending, written to sortie (room for
// the shorter list; it may be liste1 itself); returns their number. The same
// values as intersectionListes without any allocation.
int intersectionListesDans(int taille1, const int* liste1, int taille2, const int* liste2, int* sortie);
