#include "maillage/Tri.h"

#include <algorithm>
#include <utility>

void triRapide(int premier, int dernier, int* tableau)
{
  triRapideAccompagne<int>(premier, dernier, tableau, nullptr);
}

void triRapideEntiers(int premier, int dernier, int* cles, int* entiers)
{
  triRapideAccompagne(premier, dernier, cles, entiers);
}

int intersectionListesDans(int taille1, const int* liste1, int taille2, const int* liste2, int* sortie)
{
  if (taille1 <= 0 || taille2 <= 0) return 0;
  // Merge walk: the current cursor advances while its value is below the
  // other's; equal values are kept and both cursors advance. The write
  // position never passes either read position, so sortie may be liste1.
  int nb = 0, i = 0, j = 0;
  while (i < taille1 && j < taille2) {
    if (liste1[i] < liste2[j]) {
      ++i;
    } else if (liste2[j] < liste1[i]) {
      ++j;
    } else {
      sortie[nb++] = liste1[i];
      ++i;
      ++j;
    }
  }
  return nb;
}

std::unique_ptr<int[]> intersectionListes(int taille1, const int* liste1, int taille2,
                                          const int* liste2, int& nbCommuns)
{
  nbCommuns = 0;
  if (taille1 <= 0 || taille2 <= 0) return nullptr;
  std::unique_ptr<int[]> tampon(new int[std::min(taille1, taille2)]);
  nbCommuns = intersectionListesDans(taille1, liste1, taille2, liste2, tampon.get());
  if (nbCommuns == 0) return nullptr;
  std::unique_ptr<int[]> resultat(new int[nbCommuns]);
  std::copy(tampon.get(), tampon.get() + nbCommuns, resultat.get());
  return resultat;
}
