/*
 * Searches and intersects ascending sequences by moving a position in each list forward, never
 * back. intersectionListesMultiples takes the largest current head as target and brings the other
 * lists up to it, calling rechercheBorneInferieure for long ones; intersectionPaires advances the
 * smaller of two heads. Unsorted input could make them skip common values.
 */
#include "parallele/ListesTriees.h"

#include "maillage/Tri.h"

#include <algorithm>

namespace KvPartitionnement {

int rechercheBorneInferieure(int x, int n, const int* liste)
{
  if (n <= 0) return -1;
  int bas = 0, haut = n - 1, milieu = 0;
  // The interval shrinks only while x lies strictly inside one half; any
  // equality or an x outside [liste[bas], liste[haut]] ends the search.
  while (haut - bas > 1) {
    milieu = (bas + haut) / 2;
    if (liste[bas] < x && x < liste[milieu])
      haut = milieu;
    else if (liste[milieu] < x && x < liste[haut])
      bas = milieu;
    else
      break;
  }
  // The lowest candidate is tested first. With {2, 5, 9} and x = 6, bas ends at 1 and haut at 2,
  // so the answer is 2.
  if (liste[bas] >= x) return bas;
  if (liste[milieu] >= x) return milieu;
  if (liste[haut] >= x) return haut;
  return n;
}

int intersectionListesMultiples(int n, int* positions, const int* longueurs, const int* const* listes,
                                int& nbCommuns, int* resultat, int nbMax)
{
  nbCommuns = 0;
  for (int l = 0; l < n; ++l) {
    if (longueurs[l] <= 0) return 0;
    positions[l] = 0;
  }
  if (n <= 0) return 0;
  for (;;) {
    // Largest current head; the first list wins ties.
    int plusGrand = 0;
    for (int l = 1; l < n; ++l)
      if (listes[l][positions[l]] > listes[plusGrand][positions[plusGrand]]) plusGrand = l;
    // No smaller value can still be common, since this list has passed them. With {1, 4, 7} and
    // {4, 7, 9}, the first target is 4 and the first list skips 1.
    const int tete = listes[plusGrand][positions[plusGrand]];
    bool egales = true;
    for (int l = 0; l < n; ++l) {
      if (l == plusGrand) continue;
      int& p = positions[l];
      if (listes[l][p] < tete) {
        if (p >= 100 || longueurs[l] >= 100) {
          const int q = rechercheBorneInferieure(tete, longueurs[l] - p, listes[l] + p);
          // q counts from p; when all remaining values are smaller, p reaches longueurs[l] and the
          // search ends.
          p = (q < 0) ? longueurs[l] : p + q;
        } else {
          while (p < longueurs[l] && listes[l][p] < tete) ++p;
        }
        if (p >= longueurs[l]) return nbCommuns;
      }
      // A list that overshot tete supplies a larger target on the next turn.
      if (listes[l][p] != tete) egales = false;
    }
    if (!egales) continue;
    resultat[nbCommuns++] = tete;
    if (nbCommuns >= nbMax) return nbCommuns;
    for (int l = 0; l < n; ++l)
      if (++positions[l] >= longueurs[l]) return nbCommuns;
  }
}

std::unique_ptr<PairOO<int, int>[]> intersectionPaires(int nbA, const PairOO<int, int>* a, int nbB,
                                                      const PairOO<int, int>* b, int& nbCommuns)
{
  nbCommuns = 0;
  if (nbA <= 0 || nbB <= 0) return nullptr;
  // The common pairs cannot outnumber the shorter list.
  std::unique_ptr<PairOO<int, int>[]> communs(new PairOO<int, int>[std::min(nbA, nbB)]);
  int i = 0, j = 0;
  while (i < nbA && j < nbB) {
    if (a[i] < b[j])
      ++i;
    else if (b[j] < a[i])
      ++j;
    else {
      communs[nbCommuns++] = a[i];
      ++i;
      ++j;
    }
  }
  if (nbCommuns == 0) communs.reset();
  return communs;
}

void triPaires(int premier, int dernier, PairOO<int, int>* tableau)
{
  triRapideAccompagne<PairOO<int, int>>(premier, dernier, tableau, nullptr);
}

} // namespace KvPartitionnement
