/*
 * Formats the refusal of a time step and hands it to ErreurFatale, which never returns.
 */
#include "utilitaires/PasDeTemps.h"

#include "utilitaires/Messages.h"

void refusePasDeTemps(const char* element, int champ, double dt, bool nulPermis)
{
  ErreurFatale("Erreur : %s : le pas de temps (champ parametre %d) vaut %g : il doit etre positif%s et fini\n",
               element, champ, dt, nulPermis ? " (ou nul)" : "");
}
