#pragma once

// The gain-ordered selection loop of choice 8, shared by every set of keys
// that drives it (QualiteN costs, per-process factors): the lowest negative
// key changes side, the keys of its neighbours are recomputed, and the loop
// ends when no negative key is left or one entity comes up twice running.

#include "parallele/MaillageT.h"
#include "parallele/migration/ChoixGains.h"
#include "parallele/migration/TableGains.h"
#include "utilitaires/Messages.h"

namespace KvPartitionnement {
namespace choix {

// Every gain loop stops after 20 x (elements + nodes + 1) turns, saying so.
class Plafond
{
public:
  Plafond(const char* nom, int nE, int nN) : nom(nom), limite(20LL * (static_cast<long long>(nE) + nN + 1)) {}
  bool atteint()
  {
    if (tours < limite) {
      ++tours;
      return false;
    }
    Avertissement("Attention : %s : arret apres %lld choix\n", nom, tours);
    return true;
  }

private:
  const char* nom;
  long long limite;
  long long tours = 0;
};

inline bool choisi(int destination) { return destination != -1; }

// Toggles one entity between staying (-1) and going to p, with its count and
// weight sum.
inline void bascule(int& destination, int p, int& compte, int& somme, int poids)
{
  if (choisi(destination)) {
    destination = -1;
    --compte;
    somme -= poids;
  } else {
    destination = p;
    ++compte;
    somme += poids;
  }
}

// A selection reads the chains, the sharing lists and their counts: without
// them every key would be silently wrong.
inline void verifieEntrees(const MaillageT& m, const char* nom)
{
  if ((m.donneNbNoeuds() > 0 && !m.donneTeteInverse()) || (m.nbElementsLocaux() > 0 && !m.aInverse()))
    ErreurFatale("Erreur : %s : les chaines noeud-elements manquent (prepareMigration)\n", nom);
  if (m.donneNbNoeuds() > 0 && (!m.aProcsNoeuds() || !m.donneCorrespondances()))
    ErreurFatale("Erreur : %s : les listes de partage des noeuds ou leurs effectifs manquent "
                 "(reconstruitProcsNoeuds, calculeCorrespondances)\n",
                 nom);
}

inline double plusPetite(const TableGains& table, int n) { return n >= 1 ? table.donneClePremier() : CLE_ABSENTE; }

// `cles` gives elementInitial(e), noeudInitial(k), element(e, dE, dN) and
// noeud(k, dE, dN), CLE_ABSENTE for no candidate. Destinations start at -1.
template <class Cles>
void boucleGains(const MaillageT& m, int p, const char* nom, const Cles& cles, int& nbElementsChoisis,
                 int& nbNoeudsChoisis, int* dE, int* dN, const ObservateurChoix& observateur)
{
  const int nE = m.nbElementsLocaux(), nN = m.donneNbNoeuds(), V = m.donneNbSommets(), me = m.donneRang();
  const PairOO<int, int>* t = m.connectivite();
  const int* tete = m.donneTeteInverse();
  const int* suivant = m.donneSuivantInverse();
  nbElementsChoisis = nbNoeudsChoisis = 0;
  int sansPoids = 0;

  TableGains TE, TN;
  TE.initialise(nE, CLE_ABSENTE);
  TN.initialise(nN + 1, CLE_ABSENTE);
  for (int e = 0; e < nE; ++e) TE.changeCle(e, cles.elementInitial(e));
  for (int k = 1; k <= nN; ++k) {
    const double g = cles.noeudInitial(k);
    if (g != CLE_ABSENTE) TN.changeCle(k, g);
  }

  // One memory per kind: a node turn between two turns on one element does
  // not prevent the stop.
  int dernierElement = -1, dernierNoeud = -1;
  for (Plafond plafond(nom, nE, nN); !plafond.atteint();) {
    const double tN = plusPetite(TN, nN);
    const double tE = plusPetite(TE, nE);
    if (tE <= tN) {
      if (tE >= 0.0) break;
      const int e = TE.donnePremier();
      bascule(dE[e], p, nbElementsChoisis, sansPoids, 0);
      TE.changeCle(e, cles.element(e, dE, dN));
      for (int j = 0; j < V; ++j) {
        const PairOO<int, int> s = t[static_cast<std::size_t>(e) * V + j];
        if (s.proc == me) TN.changeCle(s.numero, cles.noeud(s.numero, dE, dN));
      }
      if (observateur.tour) observateur.tour('E', e);
      if (e == dernierElement) break;
      dernierElement = e;
    } else {
      if (tN >= 0.0) break;
      const int k = TN.donnePremier();
      bascule(dN[k], p, nbNoeudsChoisis, sansPoids, 0);
      TN.changeCle(k, -tN);
      for (int x = tete[k]; x >= 0; x = suivant[x])
        if (x / V < nE) TE.changeCle(x / V, cles.element(x / V, dE, dN));
      if (observateur.tour) observateur.tour('N', k);
      if (k == dernierNoeud) break;
      dernierNoeud = k;
    }
  }
}

} // namespace choix
} // namespace KvPartitionnement
