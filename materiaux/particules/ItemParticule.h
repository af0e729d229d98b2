#pragma once

// What the particle items share on top of a registered item: reading the
// current entry's views by position, and the checks of the views' sizes
// that `prepare` makes once per sweep (the component counts of a sweep's
// views do not change from one entry to the next).

#include "champs/ItemChamp.h"
#include "materiaux/particules/Particules.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <initializer_list>

namespace nuv {

template <class D>
class ItemParticule : public ItemSolveurEnregistre<D>
{
public:
  using ItemSolveurEnregistre<D>::ItemSolveurEnregistre;

protected:
  using ItemSolveur::entree;
  using ItemSolveur::sortie;

  // The values of parameter p and of solution p at the current entry,
  // without a check of the position: only for positions that `prepare` (or
  // an exigeParametres call before the read) has checked, the lists staying
  // the same for the whole sweep. These are read at every entry.
  double valeur(int p) const { return (*this->parametres)[static_cast<std::size_t>(p)]->getValeurs()[0]; }
  const double* valeurs(int p) const { return (*this->parametres)[static_cast<std::size_t>(p)]->getValeurs(); }
  double* resultat(int p) const { return (*this->solutions)[static_cast<std::size_t>(p)]->getValeurs(); }
  // A shape code or a mode, truncated toward zero (0 when no int holds it).
  int code(int p) const { return ItemSolveur::entierTronque(valeur(p), 0); }
  // The space dimension: the component count of parameter p, 2 or 3.
  unsigned dimensionDe(int p) const
  {
    const unsigned d = entree(static_cast<std::size_t>(p)).getNbComposantes();
    exigeDimensionParticules(D::nomClasse, d, p);
    return d;
  }
  void exigeParametres(std::initializer_list<int> positions, unsigned n) const
  {
    for (int p : positions) this->exigeComposantes(entree(static_cast<std::size_t>(p)), n, "parametre", p);
  }
  void exigeSolution(int p, unsigned n) const
  {
    this->exigeComposantes(sortie(static_cast<std::size_t>(p)), n, "solution", p);
  }
  // The four parameters from `premier` on describe a particle (code,
  // centre, radius, orientation) of dimension d: its centre has exactly d
  // components, its orientation at least d.
  void verifieParticule(int premier, unsigned d) const
  {
    exigeParametres({premier, premier + 2}, 1);
    exigeParametres({premier + 3}, d);
    const unsigned c = entree(static_cast<std::size_t>(premier + 1)).getNbComposantes();
    if (c != d)
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : l'item %s : le champ parametre %d a %u composantes, il en faut %u\n", D::nomClasse,
                           premier + 1, c, d);
  }
  // The particle of the current entry (checked by verifieParticule).
  Particules particule(int premier) const
  {
    return Particules(entree(premier), entree(premier + 1), entree(premier + 2), entree(premier + 3), D::nomClasse,
                      premier + 3);
  }
};

} // namespace nuv
