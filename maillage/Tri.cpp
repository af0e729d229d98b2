#include "maillage/Tri.h"

#include <algorithm>
#include <utility>

void triRapide(int premier, int dernier, int* tableau)
{
  if (premier >= dernier) return;
  const int pivot = tableau[(premier + dernier) / 2];
  int i = premier, j = dernier;
  do {
    while (tableau[i] < pivot) ++i;
    while (j >= 0 && tableau[j] > pivot) --j;
    if (i < j) std::swap(tableau[i], tableau[j]);
    if (i <= j) {
      ++i;
      --j;
    }
  } while (i < j);
  if (premier < j) triRapide(premier, j, tableau);
  if (i < dernier) triRapide(i, dernier, tableau);
}

void triRapideEntiers(int premier, int dernier, int* cles, int* entiers)
{
  triRapideAccompagne(premier, dernier, cles, entiers);
}

std::unique_ptr<int[]> intersectionListes(int taille1, const int* liste1, int taille2,
                                          const int* liste2, int& nbCommuns)
{
  nbCommuns = 0;
  if (taille1 <= 0 || taille2 <= 0) return nullptr;

  // Merge walk: the current cursor advances while its value is below the
  // other's; equal values are kept and both cursors advance.
  std::unique_ptr<int[]> tampon(new int[std::min(taille1, taille2)]);
  int i = 0, j = 0;
  while (i < taille1 && j < taille2) {
    if (liste1[i] < liste2[j]) {
      ++i;
    } else if (liste2[j] < liste1[i]) {
      ++j;
    } else {
      tampon[nbCommuns++] = liste1[i];
      ++i;
      ++j;
    }
  }
  if (nbCommuns == 0) return nullptr;
  std::unique_ptr<int[]> resultat(new int[nbCommuns]);
  std::copy(tampon.get(), tampon.get() + nbCommuns, resultat.get());
  return resultat;
}
