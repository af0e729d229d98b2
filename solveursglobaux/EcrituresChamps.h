#pragma once

// Small writes into a field that the global solvers share.

#include "champs/parallele/Champ_Par.h"

// Zero on every own entity and component, ghost copies refreshed
// (collective).
inline void annuleChamp(Champ_Par* f)
{
  for (int n = f->getIndiceDebut(); n < f->getIndiceFin(); ++n)
    for (int c = 0; c < f->getNbComposantes(); ++c) *f->getAdresseValeur(n, c) = 0.0;
  f->miseAJourRecouvrement();
}

// The first component of entity 0; a process that holds no entity of the
// field has nothing to write.
inline void ecritEntite0(Champ_Par* champ, double valeur)
{
  if (champ && champ->getValeurs() && champ->getNbTotal() > 0) *champ->getAdresseValeur(0, 0) = valeur;
}
