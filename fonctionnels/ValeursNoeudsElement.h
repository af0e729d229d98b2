#pragma once

// Reading a scalar node field on the current element, for the functionals
// that cut elements by a level set or mix by it.

#include "champs/simplex/SimplexChampDefaut.h"
#include "utilitaires/Messages.h"

namespace nuv {

// Component 0 of nodes 0 to n - 1 of the value set into `sortie`; a one-slot
// (element) set gives its single value at every node. A node set with fewer
// than n nodes ends the run naming the functional: it would be read past.
inline void composanteZeroAuxNoeuds(const SimplexChampDefaut& jeu, int n, double* sortie, const char* classe)
{
  const int stockes = jeu.donneNbNoeudsStockes();
  if (jeu.donneTailleBloc() < 1)
    ErreurFatale("Erreur : le fonctionnel %s lit un champ parametre sans composante\n", classe);
  if (stockes != 1 && stockes < n)
    ErreurFatale("Erreur : le fonctionnel %s lit %d noeuds d'un champ parametre qui en a %d\n", classe, n, stockes);
  for (int i = 0; i < n; ++i) sortie[i] = jeu.getValeursNoeud(i)[0];
}

} // namespace nuv
