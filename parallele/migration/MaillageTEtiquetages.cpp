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
// alloue makes room for the table and remplit fills it a block of elements
// at a time, each block just ahead of the first sweep's visits to it: that
// sweep reads the slots it has just written instead of the whole table again.
struct SommetsEtiquetes
{
  static constexpr int BLOC = 64; // elements

  explicit SommetsEtiquetes(const MaillageT& m)
      : V(m.donneNbSommets()), nE(m.nbElementsLocaux()), nN(m.donneNbNoeuds()), nG(m.nbNoeudsRecouvrement()),
        me(m.donneRang()), t(m.connectivite()), equi(m.noeudsRecouvrement())
  {
    poubelle = nN + 1 + nG;
  }
  void alloue() { slots.reset(new int[static_cast<std::size_t>(nE) * V]); }
  // Whether elements e0..e1-1 have another process's vertex.
  bool autre(int e0, int e1) const
  {
    int a = 0;
    for (std::size_t i = static_cast<std::size_t>(e0) * V; i < static_cast<std::size_t>(e1) * V; ++i)
      a |= t[i].proc ^ me;
    return a != 0;
  }
  // The slot of connectivity entry i.
  int calcule(std::size_t i) const
  {
    if (t[i].proc == me) return t[i].numero;
    const int pos = rechercheDichotomiquePaire(t[i], nG, equi);
    return pos >= 0 ? nN + 1 + pos : poubelle;
  }
  // Sets the slots of elements e0..e1-1. Own vertices are the rule: a block
  // is copied as it stands, and only a block holding another process's
  // vertex looks its ghosts up.
  void remplitBloc(int e0, int e1)
  {
    const std::size_t debut = static_cast<std::size_t>(e0) * V, fin = static_cast<std::size_t>(e1) * V;
    int a = 0;
    for (std::size_t i = debut; i < fin; ++i) {
      slots[i] = t[i].numero;
      a |= t[i].proc ^ me;
    }
    if (a)
      for (std::size_t i = debut; i < fin; ++i)
        if (t[i].proc != me) slots[i] = calcule(i);
  }
  // Fills the allocated table, calling apres(e0, e1) once the slots of
  // e0..e1-1 are set.
  template <class Apres>
  void remplit(Apres apres)
  {
    for (int e0 = 0; e0 < nE; e0 += BLOC) {
      const int e1 = std::min(nE, e0 + BLOC);
      remplitBloc(e0, e1);
      apres(e0, e1);
    }
  }
  int slot(int e, int j) const { return slots[static_cast<std::size_t>(e) * V + j]; }
  bool propre(int k) const { return k >= 1 && k <= nN; }
  bool externe(int k) const { return k > nN && k < poubelle; }
  int taille() const { return poubelle + 1; }

  int V, nE, nN, nG, poubelle;
  int me;
  const PairOO<int, int>* t;
  const PairOO<int, int>* equi;
  std::unique_ptr<int[]> slots; // V entries per element
};

// Vertex j of the element whose vertices start at x, as a slot: the table's
// entry, or the connectivity's number where every vertex is an own node.
inline int sommet(const int* x, int j) { return x[j]; }
inline int sommet(const PairOO<int, int>* x, int j) { return x[j].numero; }

// Sweeps nE-1..0, then 0..nE-1, ... while the sweep before changed
// something: the rest of a relaxation whose first sweep, upwards, is done.
template <class Visite>
void poursuit(int nE, bool change, Visite visite)
{
  for (bool montant = false; change; montant = !montant) {
    change = false;
    if (montant)
      for (int e = 0; e < nE; ++e) change = visite(e) || change;
    else
      for (int e = nE - 1; e >= 0; --e) change = visite(e) || change;
  }
}

// Sweeps 0..nE-1, then nE-1..0, ... until a sweep changes nothing.
template <class Visite>
void relaxe(int nE, Visite visite)
{
  bool change = false;
  for (int e = 0; e < nE; ++e) change = visite(e) || change;
  poursuit(nE, change, visite);
}

void copieTables(const SommetsEtiquetes& s, const std::vector<int>& N, int* noeuds, int* externes)
{
  if (noeuds)
    for (int n = 0; n <= s.nN; ++n) noeuds[n] = N[n];
  if (externes)
    for (int g = 0; g < s.nG; ++g) externes[g] = N[s.nN + 1 + g];
}

// The first element with a vertex slot of element e (e itself at the latest)
// for a constant vertex count V, 0 for any other; the slots are read from
// base as sommet reads them. They are compared a block at a time, without
// reading any label.
template <int V, class Sommets>
int premierVoisin(const Sommets* base, int e)
{
  if constexpr (V == 0)
    return 0;
  else {
    int cles[V];
    for (int j = 0; j < V; ++j) cles[j] = sommet(base + static_cast<std::size_t>(e) * V, j);
    constexpr int BLOC = 64;
    for (int b = 0;; b += BLOC) {
      const Sommets* const x = base + static_cast<std::size_t>(b) * V;
      const int n = std::min(BLOC, e + 1 - b) * V;
      int touche = 0;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < V; ++j) touche |= sommet(x, i) == cles[j];
      if (touche)
        for (int i = 0;; ++i)
          for (int j = 0; j < V; ++j)
            if (sommet(x, i) == cles[j]) return b + i / V;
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
  SommetsEtiquetes s(*this);
  const int nE = s.nE;
  // A pass's first sweep writes the distance of every element it visits,
  // from the start's 0 and the others' INACCESSIBLE: only the elements
  // before it need a fill.
  std::unique_ptr<int[]> dE(new int[nE]);
  std::vector<int> dN(s.taille(), INACCESSIBLE);
  int r = 0;
  selonSommets(s.V, [&](auto c) {
    const int V = decltype(c)::value ? decltype(c)::value : s.V;
    int m = 0;
    // The visit of element e, whose distance is d, its vertices read from
    // base.
    auto visite = [&](auto base, int e, int& d) {
      const auto* const x = base + static_cast<std::size_t>(e) * V;
      bool change = false;
      int t = d;
      for (int j = 0; j < V; ++j) t = std::min(t, dN[sommet(x, j)]);
      if (t < d) {
        d = t;
        change = true;
        if (t >= m) r = e;
        if (t > m) m = t;
      }
      if (t != INACCESSIBLE)
        for (int j = 0; j < V; ++j) {
          int& dj = dN[sommet(x, j)];
          if (dj > t + 1) {
            dj = t + 1;
            change = true;
          }
        }
      return change;
    };
    auto premierBalayage = [&](auto base, int depart, int e0, int e1) {
      bool change = false;
      for (int e = e0; e < e1; ++e) {
        int d = e == depart ? 0 : INACCESSIBLE;
        change = visite(base, e, d) || change;
        dE[e] = d;
      }
      return change;
    };
    // The rest of the first pass, then the second one from its far element.
    auto suite = [&](auto base, bool change) {
      poursuit(nE, change, [&](int e) { return visite(base, e, dE[e]); });
      const int depart = r;
      m = 0;
      std::fill(dN.begin(), dN.end(), INACCESSIBLE);
      for (int j = 0; j < V; ++j) dN[sommet(base + static_cast<std::size_t>(depart) * V, j)] = 1;
      // The elements before the first one around the start see no distance
      // on the first sweep.
      const int debut = premierVoisin<decltype(c)::value>(base, depart);
      std::fill(dE.get(), dE.get() + debut, INACCESSIBLE);
      change = premierBalayage(base, depart, debut, nE);
      poursuit(nE, change, [&](int e) { return visite(base, e, dE[e]); });
      return 0;
    };
    // The first pass starts at element 0. Where every vertex is an own node,
    // as on the master's whole mesh, the slots are the connectivity's
    // numbers and the sweeps read them there: no table is written, nor its
    // fresh pages touched. From the first block with another process's
    // vertex on, the table is filled along with the first sweep, the blocks
    // before it copied first.
    for (int j = 0; j < V; ++j) dN[s.calcule(static_cast<std::size_t>(j))] = 1;
    bool change = false, table = false;
    for (int e0 = 0; e0 < nE; e0 += SommetsEtiquetes::BLOC) {
      const int e1 = std::min(nE, e0 + SommetsEtiquetes::BLOC);
      if (!table && s.autre(e0, e1)) {
        s.alloue();
        for (int b = 0; b < e0; b += SommetsEtiquetes::BLOC) s.remplitBloc(b, b + SommetsEtiquetes::BLOC);
        table = true;
      }
      if (table) {
        s.remplitBloc(e0, e1);
        change = premierBalayage(static_cast<const int*>(s.slots.get()), 0, e0, e1) || change;
      } else
        change = premierBalayage(s.t, 0, e0, e1) || change;
    }
    return table ? suite(static_cast<const int*>(s.slots.get()), change) : suite(s.t, change);
  });
  return r;
}

int MaillageT::numeroteComposantes(int* elements, int* noeuds, int* externes) const
{
  SommetsEtiquetes s(*this);
  std::vector<int> N(s.taille(), -1);
  int i = 0;
  if (s.nN > 0 && s.nE > 0)
    selonSommets(s.V, [&](auto c) {
      const int V = decltype(c)::value ? decltype(c)::value : s.V;
      s.alloue();
      const int* const slots = s.slots.get();
      auto visite = [&](int e) {
        const int* const x = slots + static_cast<std::size_t>(e) * V;
        // Some slot above the element's label, that is the largest.
        int plus = INT_MIN;
        for (int j = 0; j < V; ++j) plus = std::max(plus, N[x[j]]);
        if (!(plus > elements[e])) return false;
        elements[e] = i;
        for (int j = 0; j < V; ++j) N[x[j]] = std::max(N[x[j]], i);
        return true;
      };
      // The first piece starts at element 0; its first sweep goes along with
      // the slots' fill and sets the unlabelled -1 of every element it visits.
      i = 1;
      bool change = false;
      s.remplit([&](int e0, int e1) {
        std::fill(elements + e0, elements + e1, -1);
        if (e0 == 0) {
          elements[0] = i;
          for (int j = 0; j < V; ++j) N[s.slot(0, j)] = i;
        }
        for (int e = e0; e < e1; ++e) change = visite(e) || change;
      });
      poursuit(s.nE, change, visite);
      for (int premier = 0;;) {
        while (premier < s.nE && elements[premier] > 0) ++premier;
        if (premier == s.nE) break;
        ++i;
        elements[premier] = i;
        for (int j = 0; j < V; ++j) N[s.slot(premier, j)] = i;
        relaxe(s.nE, visite);
      }
      return 0;
    });
  else
    std::fill(elements, elements + s.nE, -1);
  copieTables(s, N, noeuds, externes);
  return i;
}

// Bands towards every neighbour (p < 0) or the partner p, limited to a depth
// when profondeur >= 0.
int MaillageT::bandesInterface(int p, int* elements, int* noeuds, int* externes, int profondeur) const
{
  SommetsEtiquetes s(*this);
  const int nE = s.nE, nN = s.nN;
  std::vector<int> cible(s.taille(), -1);
  if (nN == 0 || nE == 0) {
    std::fill(elements, elements + nE, -1);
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

  // Each relaxation's first sweep writes the distance of every element,
  // from INACCESSIBLE, and the first one every element's label, from -1.
  std::unique_ptr<int[]> d1E(new int[nE]), d2E(new int[nE]);
  std::vector<int> d1N(s.taille(), INACCESSIBLE);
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

  std::vector<int> d2N(s.taille(), INACCESSIBLE);
  int M = 0;
  // The depth limit is a constant of the visits, as the vertex count is.
  auto releve = [&](auto l, auto c) {
    constexpr bool limite = decltype(l)::value;
    auto accepte = [profondeur](int k) { return !limite || k < profondeur; };
    const int V = decltype(c)::value ? decltype(c)::value : s.V;
    s.alloue();
    const int* const slots = s.slots.get();
    // The first relaxation's visits of element e, whose distance is d and
    // label et; its first sweep goes along with the slots' fill.
    auto premiere = [&](auto visite) {
      bool change = false;
      s.remplit([&](int e0, int e1) {
        for (int e = e0; e < e1; ++e) {
          int d = INACCESSIBLE, et = -1;
          change = visite(e, d, et) || change;
          d1E[e] = d;
          elements[e] = et;
        }
      });
      poursuit(nE, change, [&](int e) { return visite(e, d1E[e], elements[e]); });
    };
    if (tous)
      premiere([&](int e, int& d, int& et) {
        const int* const x = slots + static_cast<std::size_t>(e) * V;
        int k = d, t = -1;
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
        if (!(k < d && accepte(k))) return false;
        d = k;
        et = t;
        for (int j = 0; j < V; ++j)
          if (propre(x[j]) && d1N[x[j]] > k + 1) {
            d1N[x[j]] = k + 1;
            cible[x[j]] = t;
          }
        return true;
      });
    else
      premiere([&, p](int e, int& d, int& et) {
        const int* const x = slots + static_cast<std::size_t>(e) * V;
        int k = d;
        for (int j = 0; j < V; ++j) k = std::min(k, d1N[x[j]]);
        if (!(k < d && accepte(k))) return false;
        d = k;
        et = p;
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
    auto visite2 = [&](int e, int& d) {
      const int* const x = slots + static_cast<std::size_t>(e) * V;
      int k = d;
      for (int j = 0; j < V; ++j) k = std::min(k, d2N[x[j]]);
      if (!(k < d) || (limite && d1E[e] == INACCESSIBLE)) return false;
      d = k;
      for (int j = 0; j < V; ++j)
        if (x[j] != poubelle && d2N[x[j]] > k + 1 && abaisse(x[j])) d2N[x[j]] = k + 1;
      return true;
    };
    bool change = false;
    for (int e = 0; e < nE; ++e) {
      int d = INACCESSIBLE;
      change = visite2(e, d) || change;
      d2E[e] = d;
    }
    poursuit(nE, change, [&](int e) { return visite2(e, d2E[e]); });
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
