#pragma once

// Mesh data the gain-driven strategies read, gathered once per call.

#include "parallele/ListeChainee.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"

#include <cstddef>
#include <cstdint>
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

// The local elements next to some nodes, found from the nodes' chains rather
// than from a pass over the whole connectivity: every entry naming a node is
// on that node's chain, so the elements gathered hold every one that has such
// a node, and come out ascending, in the order the whole pass visits them.
class ElementsVoisins
{
public:
  ElementsVoisins(int nE, int V, const int* suivant)
      : nE(nE), V(V), suivant(suivant), mots((static_cast<std::size_t>(nE > 0 ? nE : 0) + 63) / 64, 0)
  {
  }

  void ajoute(int e) { mots[static_cast<std::size_t>(e) >> 6] |= std::uint64_t{1} << (e & 63); }
  // The local elements on chain c.
  void ajouteChaine(int c)
  {
    for (; c >= 0; c = suivant[c]) {
      const int k = elementDeLEntree(c, V);
      if (k < nE) ajoute(k);
    }
  }
  template <class F>
  void parcourt(F f) const
  {
    for (std::size_t m = 0; m < mots.size(); ++m)
      for (std::uint64_t b = mots[m]; b != 0; b &= b - 1) f(static_cast<int>(m * 64 + __builtin_ctzll(b)));
  }

private:
  int nE, V;
  const int* suivant;
  std::vector<std::uint64_t> mots; // one bit per local element
};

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
    clesExternes.resize(static_cast<std::size_t>(nG > 0 ? nG : 0));
    for (int k = 0; k < nG; ++k) clesExternes[static_cast<std::size_t>(k)] = clePaire(equi[k]);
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
  // Ghost position of a vertex of another process (-1 when absent). The
  // ghosts are ascending without repeat: the position is the one ghost equal
  // to s, found here without branches over the ghosts' keys.
  int positionExterne(Paire s) const
  {
    if (nG <= 0) return -1;
    const std::uint64_t cle = clePaire(s);
    const std::uint64_t* c = clesExternes.data();
    int bas = 0;
    for (int longueur = nG; longueur > 1;) {
      const int moitie = longueur / 2;
      bas = c[bas + moitie] <= cle ? bas + moitie : bas;
      longueur -= moitie;
    }
    return c[bas] == cle ? bas : -1;
  }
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
  // A pair as one unsigned key in the pair order (process, then number).
  static std::uint64_t clePaire(Paire s)
  {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(s.proc) ^ 0x80000000u) << 32) |
           (static_cast<std::uint32_t>(s.numero) ^ 0x80000000u);
  }

  std::vector<std::uint64_t> clesExternes; // the ghosts' keys, in Equi order
  std::vector<int> cp;          // the partner's element count around each own node
  std::vector<char> partageParP; // the partner holds the own node
};

} // namespace KvPartitionnement
