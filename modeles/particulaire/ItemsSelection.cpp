/*
 * Pointwise items that pick, advance or blend values, each reading its input views and writing its
 * output views at the entry the sweep has set. Nothing is kept from one entry to the next, so a
 * result depends on the current views alone.
 */
#include "modeles/particulaire/ItemsSelection.h"

#include "champs/ItemChamp.h"
#include "utilitaires/Messages.h"

#include <cmath>

namespace nuv {

void ISVariationParametre::calcule()
{
  const ItemChamp& table = entree(0);
  const double indice = entree(1).getValeurs()[0];
  const int k = entierTronque(indice, -1);
  // The negative test comes first, so the cast to unsigned sees only k >= 0. An index of 2.7 gives
  // component 2.
  if (k < 0 || static_cast<unsigned>(k) >= table.getNbComposantes())
    ErreurFatale("Erreur : l'item ISVariationParametre : l'indice %g est hors du champ parametre 0 de %u composantes\n",
                 indice, table.getNbComposantes());
  sortie(0).getValeurs()[0] = table.getValeurs()[k];
}

void ISDeplacerParticule::calcule()
{
  const ItemChamp& position = entree(2);
  const unsigned n = position.getNbComposantes();
  exigeComposantes(entree(1), n, "parametre", 1);
  exigeComposantes(sortie(0), n, "solution", 0);
  const double dt = entree(0).getValeurs()[0];
  const double* x = position.getValeurs();
  const double* v = entree(1).getValeurs();
  double* s = sortie(0).getValeurs();
  for (unsigned i = 0; i < n; ++i) s[i] = x[i] + dt * v[i];
}

void ISMelangeCorpsSolides::calcule()
{
  // With S = 2 the inputs run phi, b0, a0, b1, a1, r: 2S + 2 = 6 views, the last at 2S + 1 = 5.
  const std::size_t S = nbSorties();
  // Every pair's views, and the reference fraction after them.
  (void)entree(2 * S + 1);
  const double phi = entree(0).getValeurs()[0];
  const double r = entree(nbEntrees() - 1).getValeurs()[0];
  double f;
  // A tiny r would blow up the quotient. With phi = 0.3 and r = 0.6, f = 0.5, so a = 2 and b = 4
  // blend to 3.
  if (std::fabs(r) > 1e-5) {
    f = phi / r;
    if (f > 1.0) f = 1.0;
  } else
    f = phi > 0.0 ? 1.0 : phi;
  if (f <= 0.0) f = 0.0;
  for (std::size_t i = 0; i < S; ++i) {
    ItemChamp& s = sortie(i);
    const unsigned c = s.getNbComposantes();
    exigeComposantes(entree(2 * i + 1), c, "parametre", 2 * i + 1);
    exigeComposantes(entree(2 * i + 2), c, "parametre", 2 * i + 2);
    const double* b = entree(2 * i + 1).getValeurs();
    const double* a = entree(2 * i + 2).getValeurs();
    for (unsigned k = 0; k < c; ++k) {
      const double ak = a[k], bk = b[k];
      s.getValeurs()[k] = ak + f * (bk - ak);
    }
  }
}

} // namespace nuv
