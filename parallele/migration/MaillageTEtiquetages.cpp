// Sweep labellings of the local mesh: far element, connected pieces,
// interface bands and common-sharer zones. Each is a relaxation: sweeps over
// the elements in alternating directions until one changes nothing.

#include "parallele/MaillageT.h"
#include "parallele/migration/GainsCommun.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace KvPartitionnement {

namespace {

constexpr int INACCESSIBLE = INT_MAX;

// Vertex slots of the elements: own node n at n, ghost g at nN + 1 + g; a
// vertex missing from the ghost list gets a spare slot nobody else reads.
struct SommetsEtiquetes
{
  explicit SommetsEtiquetes(const DonneesGains& g) : V(g.V), nE(g.nE), nN(g.nN), nG(g.nG)
  {
    poubelle = nN + 1 + nG;
    slots.resize(static_cast<std::size_t>(nE) * V);
    for (int e = 0; e < nE; ++e)
      for (int j = 0; j < V; ++j) {
        const PairOO<int, int> s = g.t[e * V + j];
        int k;
        if (s.proc == g.me)
          k = s.numero;
        else {
          const int pos = g.positionExterne(s);
          k = pos >= 0 ? nN + 1 + pos : poubelle;
        }
        slots[static_cast<std::size_t>(e) * V + j] = k;
      }
  }
  int slot(int e, int j) const { return slots[static_cast<std::size_t>(e) * V + j]; }
  bool propre(int k) const { return k >= 1 && k <= nN; }
  bool externe(int k) const { return k > nN && k < poubelle; }
  int taille() const { return poubelle + 1; }

  int V, nE, nN, nG, poubelle;
  std::vector<int> slots;
};

// Sweeps 0..nE-1, then nE-1..0, ... until a sweep changes nothing.
template <class Visite>
void relaxe(int nE, Visite visite)
{
  bool change = true;
  for (bool montant = true; change; montant = !montant) {
    change = false;
    if (montant)
      for (int e = 0; e < nE; ++e) change = visite(e) || change;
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

} // namespace

int MaillageT::elementEloigne() const
{
  const DonneesGains g(*this, -1);
  if (g.nN == 0 || g.nE == 0) return -1;
  const SommetsEtiquetes s(g);
  const int V = g.V;
  std::vector<int> dE(g.nE), dN(s.taille());
  int r = 0;
  for (int passe = 0; passe < 2; ++passe) {
    const int depart = r;
    std::fill(dE.begin(), dE.end(), INACCESSIBLE);
    std::fill(dN.begin(), dN.end(), INACCESSIBLE);
    dE[depart] = 0;
    for (int j = 0; j < V; ++j) dN[s.slot(depart, j)] = 1;
    int m = 0;
    relaxe(g.nE, [&](int e) {
      bool change = false;
      int t = dE[e];
      for (int j = 0; j < V; ++j) t = std::min(t, dN[s.slot(e, j)]);
      if (t < dE[e]) {
        dE[e] = t;
        change = true;
        if (t >= m) r = e;
        if (t > m) m = t;
      }
      if (t != INACCESSIBLE)
        for (int j = 0; j < V; ++j) {
          int& d = dN[s.slot(e, j)];
          if (d > t + 1) {
            d = t + 1;
            change = true;
          }
        }
      return change;
    });
  }
  return r;
}

int MaillageT::numeroteComposantes(int* elements, int* noeuds, int* externes) const
{
  const DonneesGains g(*this, -1);
  const SommetsEtiquetes s(g);
  std::vector<int> N(s.taille(), -1);
  for (int e = 0; e < g.nE; ++e) elements[e] = -1;
  int i = 0;
  if (g.nN > 0 && g.nE > 0) {
    const int V = g.V;
    int premier = 0;
    for (;;) {
      while (premier < g.nE && elements[premier] > 0) ++premier;
      if (premier == g.nE) break;
      ++i;
      elements[premier] = i;
      for (int j = 0; j < V; ++j) N[s.slot(premier, j)] = i;
      relaxe(g.nE, [&](int e) {
        bool plusGrand = false;
        for (int j = 0; j < V && !plusGrand; ++j) plusGrand = N[s.slot(e, j)] > elements[e];
        if (!plusGrand) return false;
        elements[e] = i;
        for (int j = 0; j < V; ++j) {
          int& x = N[s.slot(e, j)];
          if (x < i) x = i;
        }
        return true;
      });
    }
  }
  copieTables(s, N, noeuds, externes);
  return i;
}

// Bands towards every neighbour (p < 0) or the partner p, limited to a depth
// when profondeur >= 0.
int MaillageT::bandesInterface(int p, int* elements, int* noeuds, int* externes, int profondeur) const
{
  const DonneesGains g(*this, p);
  const SommetsEtiquetes s(g);
  const int V = g.V, nE = g.nE, nN = g.nN;
  std::vector<int> cible(s.taille(), -1);
  for (int e = 0; e < nE; ++e) elements[e] = -1;
  if (nN == 0 || nE == 0) {
    copieTables(s, cible, noeuds, externes);
    return 1;
  }
  NoeudListe** procs = donneProcsNoeuds();
  NoeudListe** comptes = donneCorrespondances();
  const bool tous = p < 0;
  const bool limite = profondeur >= 0;
  auto accepte = [&](int k) { return !limite || k < profondeur; };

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
    } else if (g.partageParP[n]) {
      d1N[n] = 0;
      cible[n] = p;
    }
  }
  for (int k = 0; k < g.nG; ++k) {
    if (tous)
      cible[nN + 1 + k] = g.equi[k].proc;
    else if (g.equi[k].proc == p) {
      d1N[nN + 1 + k] = 0;
      cible[nN + 1 + k] = p;
    }
  }

  if (tous)
    relaxe(nE, [&](int e) {
      int k = d1E[e], t = -1;
      for (int j = 0; j < V; ++j) {
        const int x = s.slot(e, j);
        if (s.propre(x)) {
          if (d1N[x] < k) {
            k = d1N[x];
            t = cible[x];
          }
        } else if (s.externe(x)) {
          k = 0;
          t = cible[x];
        }
      }
      if (!(k < d1E[e] && accepte(k))) return false;
      d1E[e] = k;
      elements[e] = t;
      for (int j = 0; j < V; ++j) {
        const int x = s.slot(e, j);
        if (s.propre(x) && d1N[x] > k + 1) {
          d1N[x] = k + 1;
          cible[x] = t;
        }
      }
      return true;
    });
  else
    relaxe(nE, [&](int e) {
      int k = d1E[e];
      for (int j = 0; j < V; ++j) k = std::min(k, d1N[s.slot(e, j)]);
      if (!(k < d1E[e] && accepte(k))) return false;
      d1E[e] = k;
      elements[e] = p;
      for (int j = 0; j < V; ++j) {
        const int x = s.slot(e, j);
        if (x != s.poubelle && d1N[x] > k + 1) {
          d1N[x] = k + 1;
          cible[x] = p;
        }
      }
      return true;
    });

  int M = 0;
  for (int n = 1; n <= nN; ++n) M = std::max(M, d1N[n]);
  const int milieu = M / 2 + 1;
  std::vector<int> d2E(nE, INACCESSIBLE), d2N(s.taille(), INACCESSIBLE);
  for (int n = 1; n <= nN; ++n)
    if (d1N[n] == milieu) d2N[n] = 0;
  // In the depth-limited forms only what the first relaxation reached.
  auto abaisse = [&](int x) {
    if (!limite) return true;
    if (s.propre(x)) return d1N[x] != INACCESSIBLE;
    return tous || d1N[x] != INACCESSIBLE;
  };
  relaxe(nE, [&](int e) {
    int k = d2E[e];
    for (int j = 0; j < V; ++j) k = std::min(k, d2N[s.slot(e, j)]);
    if (!(k < d2E[e]) || (limite && d1E[e] == INACCESSIBLE)) return false;
    d2E[e] = k;
    for (int j = 0; j < V; ++j) {
      const int x = s.slot(e, j);
      if (x != s.poubelle && d2N[x] > k + 1 && abaisse(x)) d2N[x] = k + 1;
    }
    return true;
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

// The processes sharing a vertex: the sharing list of an own node, the other
// sharers of a ghost.
const NoeudListe* partageurs(const MaillageT& m, const DonneesGains& g, PairOO<int, int> s, NoeudListe** procs,
                             NoeudListe** externes, const char* operation)
{
  if (s.proc == g.me) return procs ? procs[s.numero] : nullptr;
  const int pos = g.positionExterne(s);
  if (pos < 0) return nullptr;
  if (!externes) ErreurFatale("Erreur : %s : listes des noeuds externes absentes\n", operation);
  (void)m;
  return externes[pos];
}

void marqueAucune(const DonneesGains& g, int* elements, int* noeuds, int* externes)
{
  for (int e = 0; e < g.nE; ++e) elements[e] = -1;
  if (noeuds)
    for (int n = 0; n <= g.nN; ++n) noeuds[n] = -1;
  if (externes)
    for (int k = 0; k < g.nG; ++k) externes[k] = -1;
}

} // namespace

int MaillageT::zonesSommetsPartages(int* elements, int* noeuds, int* externes) const
{
  const DonneesGains g(*this, -1);
  marqueAucune(g, elements, noeuds, externes);
  NoeudListe** procs = donneProcsNoeuds();
  NoeudListe** listes = g.nG > 0 ? donneListesNoeudsExternes() : nullptr;
  std::vector<int> S, T, R;
  auto copie = [](const NoeudListe* l, std::vector<int>& v) {
    v.clear();
    for (; l; l = l->suivant) v.push_back(l->valeur);
    std::sort(v.begin(), v.end());
  };
  for (int e = 0; e < g.nE; ++e) {
    copie(partageurs(*this, g, g.t[e * g.V], procs, listes, "zonesSommetsPartages"), S);
    for (int j = 1; j < g.V && !S.empty(); ++j) {
      copie(partageurs(*this, g, g.t[e * g.V + j], procs, listes, "zonesSommetsPartages"), T);
      R.clear();
      std::set_intersection(S.begin(), S.end(), T.begin(), T.end(), std::back_inserter(R));
      S.swap(R);
    }
    if (!S.empty()) elements[e] = S.front();
  }
  return 1;
}

int MaillageT::zoneSommetsPartagesPartenaire(int p, int* elements, int* noeuds, int* externes) const
{
  const DonneesGains g(*this, p);
  marqueAucune(g, elements, noeuds, externes);
  NoeudListe** procs = donneProcsNoeuds();
  NoeudListe** listes = g.nG > 0 ? donneListesNoeudsExternes() : nullptr;
  for (int e = 0; e < g.nE; ++e) {
    bool tous = true;
    for (int j = 0; j < g.V && tous; ++j)
      tous = positionDansListe(partageurs(*this, g, g.t[e * g.V + j], procs, listes, "zoneSommetsPartagesPartenaire"),
                               p) > 0;
    if (tous) elements[e] = p;
  }
  return 1;
}

} // namespace KvPartitionnement
