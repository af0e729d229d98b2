#pragma once

// Small checks and reads shared by the element functionals: a value set's
// storage against what a class reads or writes in it, an integer key with
// its default, and a value set's values at a point.

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"

#include <string>
#include <vector>

namespace nuv {

// Ends the run, naming the class, unless the set stores at least `noeuds`
// node slots (1 for an element set, whose nodes all share one) of at least
// `composantes` values: the class would read or write past it. An element
// set answers for any node count.
inline void exigeNoeuds(const SimplexChampDefaut& jeu, int noeuds, int composantes, const char* classe,
                        const char* liste, int k)
{
  const bool assez = jeu.donneNbNoeudsStockes() == 1 || jeu.donneNbNoeudsStockes() >= noeuds;
  if (!assez || jeu.donneTailleBloc() < composantes)
    ErreurFatale("Erreur : le fonctionnel %s utilise %d noeuds de %d composantes du champ %s %d, qui en a %d de %d\n",
                 classe, noeuds, composantes, liste, k, jeu.donneNbNoeudsStockes(), jeu.donneTailleBloc());
}

// The integer of the key, or the default when the block lacks it.
inline int lireEntierCle(ManagerDeFichier& bloc, const char* cle, int defaut)
{
  if (bloc.existeCle(std::string(cle))) bloc.lireCleFormatee(defaut, std::string(cle));
  return defaut;
}

// The set's values at the barycentric weights, in a buffer grown to the
// set's component count (so that a loop allocates once).
inline const double* valeursAuPoint(const SimplexChampDefaut& jeu, const double* lambda, std::vector<double>& tampon)
{
  if (tampon.size() < static_cast<std::size_t>(jeu.donneTailleBloc()))
    tampon.resize(static_cast<std::size_t>(jeu.donneTailleBloc()));
  return jeu.combinaison(lambda, tampon.data());
}

} // namespace nuv
