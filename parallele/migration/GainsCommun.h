#pragma once

// Mesh data the gain-driven strategies read, gathered once per call.

#include "parallele/ListeChainee.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"

#include <vector>

namespace KvPartitionnement {

// The element of a chain entry (element * V + vertex, never negative). The
// walks along the chains take it for every entry: for the usual vertex counts
// the divisor is a constant, which the compiler turns into a multiplication
// or a shift instead of a division.
inline int elementDeLEntree(int x, int V)
{
  switch (V) {
  case 4: return x / 4;
  case 3: return x / 3;
  case 2: return x / 2;
  default: return x / V;
  }
}

struct DonneesGains
{
  using Paire = PairOO<int, int>;

  DonneesGains(const MaillageT& m, int partenaire)
      : me(m.donneRang()), p(partenaire), V(m.donneNbSommets()), nE(m.nbElementsLocaux()), nN(m.donneNbNoeuds()),
        nG(m.nbNoeudsRecouvrement()), t(m.connectivite()), tete(m.donneTeteInverse()),
        suivant(m.donneSuivantInverse()), teteExterne(m.donneTeteInverseExterne()), equi(m.noeudsRecouvrement()),
        qG(m.donneQualiteNoeudsExternes()), cp(static_cast<std::size_t>(nN) + 1, 0),
        partageParP(static_cast<std::size_t>(nN) + 1, 0)
  {
    q = m.donneQualiteN();
    NoeudListe** procs = m.donneProcsNoeuds();
    NoeudListe** comptes = m.donneCorrespondances();
    for (int n = 1; procs && n <= nN; ++n) {
      const NoeudListe* c = comptes ? comptes[n] : nullptr;
      for (const NoeudListe* l = procs[n]; l; l = l->suivant, c = c ? c->suivant : nullptr)
        if (l->valeur == p) {
          partageParP[n] = 1;
          cp[n] = c ? c->valeur : 0;
          break;
        }
    }
  }

  double qualiteNoeud(int n) const { return q ? q[n] : 1.0; }
  // Ghost position of a vertex of another process (-1 when absent).
  int positionExterne(Paire s) const { return rechercheDichotomiquePaire(s, nG, equi); }
  // The owner's quality of a ghost vertex.
  double qualiteExterne(Paire s) const
  {
    const int g = qG ? positionExterne(s) : -1;
    return g >= 0 ? qG[g] : 1.0;
  }

  int me, p, V, nE, nN, nG;
  const Paire* t;
  const int* tete;
  const int* suivant;
  const int* teteExterne;
  const Paire* equi;
  const int* q = nullptr;
  const int* qG;
  std::vector<int> cp;          // the partner's element count around each own node
  std::vector<char> partageParP; // the partner holds the own node
};

} // namespace KvPartitionnement
