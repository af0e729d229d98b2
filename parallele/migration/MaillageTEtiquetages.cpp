// Sweep labellings of the local mesh: far element, connected pieces,
// interface bands and common-sharer zones. Each is a relaxation: sweeps over
// the elements in alternating directions until one changes nothing.

#include "parallele/ListeChainee.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace KvPartitionnement {

namespace {

constexpr int INACCESSIBLE = INT_MAX;

// Vertex slots of the elements: own node n at n, ghost g at nN + 1 + g; a
// vertex missing from the ghost list gets a spare slot nobody else reads.
struct SommetsEtiquetes
{
  explicit SommetsEtiquetes(const MaillageT& m)
      : V(m.donneNbSommets()), nE(m.nbElementsLocaux()), nN(m.donneNbNoeuds()), nG(m.nbNoeudsRecouvrement())
  {
    poubelle = nN + 1 + nG;
    const int me = m.donneRang();
    const PairOO<int, int>* t = m.connectivite();
    const PairOO<int, int>* equi = m.noeudsRecouvrement();
    const std::size_t n = static_cast<std::size_t>(nE) * V;
    slots.reset(new int[n]);
    // Own vertices are the rule: a block is copied as it stands, and only a
    // block holding another process's vertex looks its ghosts up.
    constexpr std::size_t BLOC = 256;
    for (std::size_t debut = 0; debut < n; debut += BLOC) {
      const std::size_t fin = std::min(n, debut + BLOC);
      int autre = 0;
      for (std::size_t i = debut; i < fin; ++i) {
        slots[i] = t[i].numero;
        autre |= t[i].proc ^ me;
      }
      if (autre)
        for (std::size_t i = debut; i < fin; ++i)
          if (t[i].proc != me) {
            const int pos = rechercheDichotomiquePaire(t[i], nG, equi);
            slots[i] = pos >= 0 ? nN + 1 + pos : poubelle;
          }
    }
  }
  int slot(int e, int j) const { return slots[static_cast<std::size_t>(e) * V + j]; }
  bool propre(int k) const { return k >= 1 && k <= nN; }
  bool externe(int k) const { return k > nN && k < poubelle; }
  int taille() const { return poubelle + 1; }

  int V, nE, nN, nG, poubelle;
  std::unique_ptr<int[]> slots; // V entries per element
};

// Sweeps 0..nE-1, then nE-1..0, ... until a sweep changes nothing. The first
// sweep may start at `debut` when the visits before it would change nothing.
template <class Visite>
void relaxe(int nE, Visite visite, int debut = 0)
{
  bool change = true;
  for (bool montant = true; change; montant = !montant, debut = 0) {
    change = false;
    if (montant)
      for (int e = debut; e < nE; ++e) change = visite(e) || change;
    else
      for (int e = nE - 1; e >= 0; --e) change = visite(e) || change;
  }
}

void copieTables(const SommetsEtiquetes& s, const std::vector<int>& N, int* noeuds, int* externes)
{
  if (noeuds)
    for (int n = 0; n <= s.nN; ++n) noeuds[n] = N[n];
  if (externes)
    for (int g = 0; g < s.nG; ++g) externes[g] = N[s.nN + 1 + g];
}

// The first element with a vertex slot of element e (e itself at the latest)
// for a constant vertex count V, 0 for any other. The slots are compared a
// block at a time, without reading any label.
template <int V>
int premierVoisin(const SommetsEtiquetes& s, int e)
{
  if constexpr (V == 0)
    return 0;
  else {
    int cles[V];
    for (int j = 0; j < V; ++j) cles[j] = s.slot(e, j);
    constexpr int BLOC = 64;
    for (int b = 0;; b += BLOC) {
      const int* const x = s.slots.get() + static_cast<std::size_t>(b) * V;
      const int n = std::min(BLOC, e + 1 - b) * V;
      int touche = 0;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < V; ++j) touche |= x[i] == cles[j];
      if (touche)
        for (int i = 0;; ++i)
          for (int j = 0; j < V; ++j)
            if (x[i] == cles[j]) return b + i / V;
    }
  }
}

// Runs corps with the vertex count as a constant for the usual elements, so
// that the loops over an element's vertices unroll; 0 stands for any other.
template <class Corps>
auto selonSommets(int V, Corps corps)
{
  switch (V) {
  case 4: return corps(std::integral_constant<int, 4>());
  case 3: return corps(std::integral_constant<int, 3>());
  default: return corps(std::integral_constant<int, 0>());
  }
}

} // namespace

int MaillageT::elementEloigne() const
{
  if (donneNbNoeuds() == 0 || nbElementsLocaux() == 0) return -1;
  const SommetsEtiquetes s(*this);
  std::vector<int> dE(s.nE), dN(s.taille());
  int r = 0;
  selonSommets(s.V, [&](auto c) {
    const int V = decltype(c)::value ? decltype(c)::value : s.V;
    const int* const slots = s.slots.get();
    for (int passe = 0; passe < 2; ++passe) {
      const int depart = r;
      std::fill(dE.begin(), dE.end(), INACCESSIBLE);
      std::fill(dN.begin(), dN.end(), INACCESSIBLE);
      dE[depart] = 0;
      for (int j = 0; j < V; ++j) dN[s.slot(depart, j)] = 1;
      // The elements before the first one around the start see no distance
      // on the first sweep.
      const int debut = premierVoisin<decltype(c)::value>(s, depart);
      int m = 0;
      relaxe(s.nE, [&](int e) {
        const int* const x = slots + static_cast<std::size_t>(e) * V;
        bool change = false;
        int t = dE[e];
        for (int j = 0; j < V; ++j) t = std::min(t, dN[x[j]]);
        if (t < dE[e]) {
          dE[e] = t;
          change = true;
          if (t >= m) r = e;
          if (t > m) m = t;
        }
        if (t != INACCESSIBLE)
          for (int j = 0; j < V; ++j) {
            int& d = dN[x[j]];
            if (d > t + 1) {
              d = t + 1;
              change = true;
            }
          }
        return change;
      }, debut);
    }
    return 0;
  });
  return r;
}

int MaillageT::numeroteComposantes(int* elements, int* noeuds, int* externes) const
{
  const SommetsEtiquetes s(*this);
  std::vector<int> N(s.taille(), -1);
  std::fill(elements, elements + s.nE, -1);
  int i = 0;
  if (s.nN > 0 && s.nE > 0)
    selonSommets(s.V, [&](auto c) {
      const int V = decltype(c)::value ? decltype(c)::value : s.V;
      const int* const slots = s.slots.get();
      int premier = 0;
      for (;;) {
        while (premier < s.nE && elements[premier] > 0) ++premier;
        if (premier == s.nE) break;
        ++i;
        elements[premier] = i;
        for (int j = 0; j < V; ++j) N[s.slot(premier, j)] = i;
        relaxe(s.nE, [&](int e) {
          const int* const x = slots + static_cast<std::size_t>(e) * V;
          // Some slot above the element's label, that is the largest.
          int plus = INT_MIN;
          for (int j = 0; j < V; ++j) plus = std::max(plus, N[x[j]]);
          if (!(plus > elements[e])) return false;
          elements[e] = i;
          for (int j = 0; j < V; ++j) N[x[j]] = std::max(N[x[j]], i);
          return true;
        });
      }
      return 0;
    });
  copieTables(s, N, noeuds, externes);
  return i;
}

// Bands towards every neighbour (p < 0) or the partner p, limited to a depth
// when profondeur >= 0.
int MaillageT::bandesInterface(int p, int* elements, int* noeuds, int* externes, int profondeur) const
{
  const SommetsEtiquetes s(*this);
  const int nE = s.nE, nN = s.nN;
  std::vector<int> cible(s.taille(), -1);
  std::fill(elements, elements + nE, -1);
  if (nN == 0 || nE == 0) {
    copieTables(s, cible, noeuds, externes);
    return 1;
  }
  NoeudListe** procs = donneProcsNoeuds();
  NoeudListe** comptes = donneCorrespondances();
  const PairOO<int, int>* equi = noeudsRecouvrement();
  const bool tous = p < 0;
  // By value: the visits' stores could otherwise alias what they read.
  const int poubelle = s.poubelle;
  auto propre = [nN](int k) { return k >= 1 && k <= nN; };
  auto externe = [nN, poubelle](int k) { return k > nN && k < poubelle; };

  std::vector<int> d1E(nE, INACCESSIBLE), d1N(s.taille(), INACCESSIBLE);
  for (int n = 1; n <= nN; ++n) {
    const NoeudListe* l = procs ? procs[n] : nullptr;
    if (!l) continue;
    if (tous) {
      d1N[n] = 0;
      int meilleur = 0;
      const NoeudListe* c = comptes ? comptes[n] : nullptr;
      for (; l; l = l->suivant, c = c ? c->suivant : nullptr) {
        const int nombre = c ? c->valeur : 0;
        if (nombre > meilleur) {
          meilleur = nombre;
          cible[n] = l->valeur;
        }
      }
    } else if (positionDansListe(l, p) > 0) {
      d1N[n] = 0;
      cible[n] = p;
    }
  }
  for (int k = 0; k < s.nG; ++k) {
    if (tous)
      cible[nN + 1 + k] = equi[k].proc;
    else if (equi[k].proc == p) {
      d1N[nN + 1 + k] = 0;
      cible[nN + 1 + k] = p;
    }
  }

  std::vector<int> d2E(nE, INACCESSIBLE), d2N(s.taille(), INACCESSIBLE);
  int M = 0;
  // The depth limit is a constant of the visits, as the vertex count is.
  auto releve = [&](auto l, auto c) {
    constexpr bool limite = decltype(l)::value;
    auto accepte = [profondeur](int k) { return !limite || k < profondeur; };
    const int V = decltype(c)::value ? decltype(c)::value : s.V;
    const int* const slots = s.slots.get();
    if (tous)
      relaxe(nE, [&](int e) {
        const int* const x = slots + static_cast<std::size_t>(e) * V;
        int k = d1E[e], t = -1;
        for (int j = 0; j < V; ++j) {
          if (propre(x[j])) {
            if (d1N[x[j]] < k) {
              k = d1N[x[j]];
              t = cible[x[j]];
            }
          } else if (externe(x[j])) {
            k = 0;
            t = cible[x[j]];
          }
        }
        if (!(k < d1E[e] && accepte(k))) return false;
        d1E[e] = k;
        elements[e] = t;
        for (int j = 0; j < V; ++j)
          if (propre(x[j]) && d1N[x[j]] > k + 1) {
            d1N[x[j]] = k + 1;
            cible[x[j]] = t;
          }
        return true;
      });
    else
      relaxe(nE, [&, p](int e) {
        const int* const x = slots + static_cast<std::size_t>(e) * V;
        int k = d1E[e];
        for (int j = 0; j < V; ++j) k = std::min(k, d1N[x[j]]);
        if (!(k < d1E[e] && accepte(k))) return false;
        d1E[e] = k;
        elements[e] = p;
        for (int j = 0; j < V; ++j)
          if (x[j] != poubelle && d1N[x[j]] > k + 1) {
            d1N[x[j]] = k + 1;
            cible[x[j]] = p;
          }
        return true;
      });

    for (int n = 1; n <= nN; ++n) M = std::max(M, d1N[n]);
    const int milieu = M / 2 + 1;
    for (int n = 1; n <= nN; ++n)
      if (d1N[n] == milieu) d2N[n] = 0;
    // In the depth-limited forms only what the first relaxation reached.
    auto abaisse = [&](int x) {
      if constexpr (!limite) return true;
      if (propre(x)) return d1N[x] != INACCESSIBLE;
      return tous || d1N[x] != INACCESSIBLE;
    };
    relaxe(nE, [&](int e) {
      const int* const x = slots + static_cast<std::size_t>(e) * V;
      int k = d2E[e];
      for (int j = 0; j < V; ++j) k = std::min(k, d2N[x[j]]);
      if (!(k < d2E[e]) || (limite && d1E[e] == INACCESSIBLE)) return false;
      d2E[e] = k;
      for (int j = 0; j < V; ++j)
        if (x[j] != poubelle && d2N[x[j]] > k + 1 && abaisse(x[j])) d2N[x[j]] = k + 1;
      return true;
    });
    return 0;
  };
  selonSommets(s.V, [&](auto c) {
    return profondeur >= 0 ? releve(std::true_type(), c) : releve(std::false_type(), c);
  });

  // s = d1 + (M/2 - d2) in 32-bit arithmetic: unreached distances wrap as
  // the two's complement sum does.
  auto somme = [](int d1, int d2, int M, int plus) {
    const std::int64_t x = static_cast<std::int64_t>(d1) + (static_cast<std::int64_t>(M / 2) - d2 + plus);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x));
  };
  for (int e = 0; e < nE; ++e)
    if (somme(d1E[e], d2E[e], M, 0) >= 0) elements[e] = -1;
  for (int n = 1; n <= nN; ++n)
    if (somme(d1N[n], d2N[n], M, 1) >= 0) cible[n] = -1;
  copieTables(s, cible, noeuds, externes);
  return 1;
}

int MaillageT::zonesInterfaces(int* E, int* N, int* G) const { return bandesInterface(-1, E, N, G, -1); }
int MaillageT::zonesInterfacesProfondeur(int* E, int* N, int* G, int profondeur) const
{
  return bandesInterface(-1, E, N, G, profondeur);
}
int MaillageT::zoneInterfacePartenaire(int p, int* E, int* N, int* G) const { return bandesInterface(p, E, N, G, -1); }
int MaillageT::zoneInterfacePartenaireProfondeur(int p, int* E, int* N, int* G, int profondeur) const
{
  return bandesInterface(p, E, N, G, profondeur);
}

namespace {

// What the common-sharer zones read of the mesh.
struct Partages
{
  Partages(const MaillageT& m, const char* operation)
      : me(m.donneRang()), V(m.donneNbSommets()), nE(m.nbElementsLocaux()), nN(m.donneNbNoeuds()),
        nG(m.nbNoeudsRecouvrement()), t(m.connectivite()), equi(m.noeudsRecouvrement()), procs(m.donneProcsNoeuds()),
        externes(nG > 0 ? m.donneListesNoeudsExternes() : nullptr), operation(operation)
  {
  }

  // The processes sharing a vertex: the sharing list of an own node, the
  // other sharers of a ghost.
  const NoeudListe* partageurs(PairOO<int, int> s) const
  {
    if (s.proc == me) return procs ? procs[s.numero] : nullptr;
    const int pos = rechercheDichotomiquePaire(s, nG, equi);
    if (pos < 0) return nullptr;
    if (!externes) ErreurFatale("Erreur : %s : listes des noeuds externes absentes\n", operation);
    return externes[pos];
  }

  void marqueAucune(int* elements, int* noeuds, int* externesMarques) const
  {
    std::fill(elements, elements + nE, -1);
    if (noeuds) std::fill(noeuds, noeuds + nN + 1, -1);
    if (externesMarques) std::fill(externesMarques, externesMarques + nG, -1);
  }

  int me, V, nE, nN, nG;
  const PairOO<int, int>* t;
  const PairOO<int, int>* equi;
  NoeudListe** procs;
  NoeudListe** externes;
  const char* operation;
};

} // namespace

int MaillageT::zonesSommetsPartages(int* elements, int* noeuds, int* externes) const
{
  const Partages g(*this, "zonesSommetsPartages");
  g.marqueAucune(elements, noeuds, externes);
  // The sharers of the first vertex that every later one shares too, the
  // lists read in vertex order until none is left.
  std::vector<int> S;
  for (int e = 0; e < g.nE; ++e) {
    const PairOO<int, int>* x = g.t + static_cast<std::size_t>(e) * g.V;
    const NoeudListe* l = g.partageurs(x[0]);
    if (!l) continue;
    S.clear();
    for (; l; l = l->suivant) S.push_back(l->valeur);
    for (int j = 1; j < g.V && !S.empty(); ++j) {
      const NoeudListe* lj = g.partageurs(x[j]);
      S.erase(std::remove_if(S.begin(), S.end(), [&](int q) { return positionDansListe(lj, q) == 0; }), S.end());
    }
    if (!S.empty()) elements[e] = *std::min_element(S.begin(), S.end());
  }
  return 1;
}

int MaillageT::zoneSommetsPartagesPartenaire(int p, int* elements, int* noeuds, int* externes) const
{
  const Partages g(*this, "zoneSommetsPartagesPartenaire");
  g.marqueAucune(elements, noeuds, externes);
  for (int e = 0; e < g.nE; ++e) {
    bool tous = true;
    for (int j = 0; j < g.V && tous; ++j) tous = positionDansListe(g.partageurs(g.t[e * g.V + j]), p) > 0;
    if (tous) elements[e] = p;
  }
  return 1;
}

} // namespace KvPartitionnement
