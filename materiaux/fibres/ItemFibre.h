#pragma once

// What the fibre-orientation and micromechanics items share: the refusals of
// a missing key, of a dimension an item does not treat and of field lists or
// component counts that do not fit the item. Every process builds the item
// and prepares the sweep on fields of the same layout, so every process
// meets these refusals together and prints the message itself.

#include "champs/ItemChamp.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "utilitaires/Messages.h"

#include <cstddef>

class ManagerDeFichier;

namespace nuv::fibres {

// "Erreur : <item> sans cle <cle>", status 1.
[[noreturn]] void refuseCleAbsente(const char* item, const char* cle);
// "Erreur : l'item <item> : la dimension <d> n'est pas <admises>", status 1.
[[noreturn]] void refuseDimension(const char* item, int d, const char* admises);

// The required integer key `cle` of the item's block.
int lireEntierRequis(ManagerDeFichier& bloc, const char* item, const char* cle);
// The required "Dimension", refused outside [dMin, dMax].
int lireDimensionRequise(ManagerDeFichier& bloc, const char* item, int dMin, int dMax);

} // namespace nuv::fibres

namespace nuv {

template <class D>
class ItemFibre : public ItemSolveurEnregistre<D>
{
public:
  using ItemSolveurEnregistre<D>::ItemSolveurEnregistre;

protected:
  // At least nE input and nS output fields.
  void exigeListes(std::size_t nE, std::size_t nS) const;
  // Input (or output) view i holds exactly n components.
  void exigeEntree(std::size_t i, unsigned n) const { exigeExact(this->entree(i), n, "parametre", i); }
  void exigeSortie(std::size_t i, unsigned n) const { exigeExact(this->sortie(i), n, "solution", i); }
  // The first n inputs are scalar views (one component at least).
  void exigeEntreesScalaires(std::size_t n) const;
  void exigeSortiesScalaires(std::size_t n) const;

private:
  void exigeExact(const ItemChamp& vue, unsigned n, const char* genre, std::size_t position) const;
};

template <class D>
inline void ItemFibre<D>::exigeListes(std::size_t nE, std::size_t nS) const
{
  if (this->nbEntrees() < nE)
    ErreurFatalePartagee(true, "Erreur : l'item %s demande %zu champs parametre, il en a %zu\n", D::nomClasse, nE,
                         this->nbEntrees());
  if (this->nbSorties() < nS)
    ErreurFatalePartagee(true, "Erreur : l'item %s demande %zu champs solution, il en a %zu\n", D::nomClasse, nS,
                         this->nbSorties());
}

template <class D>
inline void ItemFibre<D>::exigeExact(const ItemChamp& vue, unsigned n, const char* genre, std::size_t position) const
{
  if (vue.getNbComposantes() != n)
    ErreurFatalePartagee(true, "Erreur : l'item %s : le champ %s %zu a %u composantes, il en faut %u\n", D::nomClasse,
                         genre, position, vue.getNbComposantes(), n);
}

template <class D>
inline void ItemFibre<D>::exigeEntreesScalaires(std::size_t n) const
{
  for (std::size_t i = 0; i < n; ++i)
    if (this->entree(i).getNbComposantes() < 1) exigeExact(this->entree(i), 1, "parametre", i);
}

template <class D>
inline void ItemFibre<D>::exigeSortiesScalaires(std::size_t n) const
{
  for (std::size_t i = 0; i < n; ++i)
    if (this->sortie(i).getNbComposantes() < 1) exigeExact(this->sortie(i), 1, "solution", i);
}

} // namespace nuv
