#pragma once

#include "maillage/Tri.h"

#include <istream>
#include <ostream>

namespace KvPartitionnement {

// A node or element named by its owner: (number on the owning process, rank of
// that process). Nodes are numbered from 1, elements from 0. Used with two ints
// only.
//
// The order is by process first, then by number: the ghost list of a
// distributed mesh and the binary searches over it rely on it, since it groups
// the pairs of one owner together.
template <class N, class P>
class PairOO
{
public:
  // Both members unset (zero when value-initialised).
  PairOO() = default;
  PairOO(N numero, P proc) : numero(numero), proc(proc) {}

  void fixe(N n, P p)
  {
    numero = n;
    proc = p;
  }
  void fixeNumero(N n) { numero = n; }
  P donneProc() const { return proc; }

  bool operator==(PairOO autre) const { return numero == autre.numero && proc == autre.proc; }
  bool operator!=(PairOO autre) const { return !(*this == autre); }
  bool operator<(PairOO autre) const
  {
    return proc < autre.proc || (proc == autre.proc && numero < autre.numero);
  }
  bool operator>(PairOO autre) const
  {
    return proc > autre.proc || (proc == autre.proc && numero > autre.numero);
  }

  N numero; // number on the owner process
  P proc;   // rank of the owner process
};

// Written as <numero proc>, for example <12 3>.
template <class N, class P>
std::ostream& operator<<(std::ostream& flux, const PairOO<N, P>& paire)
{
  return flux << "<" << paire.numero << " " << paire.proc << ">";
}

// Read as two whitespace-separated values, numero then proc.
template <class N, class P>
std::istream& operator>>(std::istream& flux, PairOO<N, P>& paire)
{
  return flux >> paire.numero >> paire.proc;
}

// Index of the entry equal to `cle` in the n pairs of `tableau`, sorted
// ascending by the pair order and without duplicates; -1 when absent.
inline int rechercheDichotomiquePaire(PairOO<int, int> cle, int n, const PairOO<int, int>* tableau)
{
  int haut = n - 1;
  if (haut < 0) return -1;
  int bas = 0, milieu = 0, ecart = haut;
  while (ecart > 1) {
    milieu = (bas + haut) / 2;
    if (cle > tableau[bas] && cle < tableau[milieu])
      haut = milieu;
    else if (cle < tableau[haut] && cle > tableau[milieu])
      bas = milieu;
    else
      break;
    ecart = haut - bas;
  }
  if (tableau[milieu] == cle) return milieu;
  if (tableau[bas] == cle) return bas;
  if (tableau[haut] == cle) return haut;
  return -1;
}

// Sorts paires[premier..dernier] (both ends included) ascending by the pair
// order, applying every swap to entiers too. Middle pivot; not stable: the
// ints carried with equal pairs may come out in any order.
inline void triRapidePaires(int premier, int dernier, PairOO<int, int>* paires, int* entiers)
{
  triRapideAccompagne(premier, dernier, paires, entiers);
}

} // namespace KvPartitionnement
