// Iteration strategies 8, 10 and 11 of a migration step: the receiving side
// of a pair re-splits its own and the received entities between itself and
// its partner, one node or element at a time. Every entity has a key in a
// sorted gain table; each weight class keeps one candidate per side, so a
// turn looks at two slots per class, and a move re-keys only its neighbours.

#include "parallele/MaillageT.h"
#include "parallele/migration/TableGains.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

namespace KvPartitionnement {

namespace {

using Paire = PairOO<int, int>;

// INT_MAX works as the empty mark because element and node numbers index arrays and never reach
// it. Zero would not do, since element 0 is a real candidate.
constexpr int VIDE = INT_MAX; // empty candidate slot

// The variant decides which keys are used, how distances start, how ties are broken and how
// balance is measured. The turn loop itself is shared by all three.
enum class Variante { Gains, Croissance, Capacites };

// Ghost position of a vertex held by another process; ends the job when the
// ghost list lacks it.
int externe(const MaillageT& m, Paire s, const char* nom)
{
  // The search is binary, so the ghost list must be sorted in pair order; a negative result means
  // absent.
  const int g = rechercheDichotomiquePaire(s, m.nbNoeudsRecouvrement(), m.noeudsRecouvrement());
  if (g < 0) ErreurFatale("Erreur : %s : le sommet (%d, %d) n'est pas un noeud fantome\n", nom, s.numero, s.proc);
  return g;
}

// A mesh without node qualities counts every node as 1, so the gains then simply count nodes and
// elements.
int qualite(const MaillageT& m, int k)
{
  const int* q = m.donneQualiteN();
  return q ? q[k] : 1;
}

// The index is a ghost position, as returned by externe, not a node number.
int qualiteExterne(const MaillageT& m, int g)
{
  const int* q = m.donneQualiteNoeudsExternes();
  return q ? q[g] : 1;
}

// One kind of entity (nodes or elements): its table, distances, weight
// classes, slots, sides and loads.
struct Genre
{
  int debut = 0, fin = 0; // entities debut..fin-1 (node 0 is none)
  // The table must hold an entity's new key before that entity is offered to a slot, because
  // offers compare the keys stored here.
  TableGains table;
  std::vector<int> distance;
  std::vector<int> poidsClasses; // ascending distinct weights
  std::vector<int> classe;       // per entity
  // Slot 2c holds the candidate of class c on the own side and slot 2c + 1 the one on the
  // partner's side, or VIDE.
  std::vector<int> places;       // 2 per class
  // This points at the caller's owner array, which is changed in place: the sides left there when
  // the turns end are the result.
  int* cote = nullptr;
  // Null means that every entity weighs 1.
  const int* poids = nullptr;
  // The two loads follow the sides: classes computes them and bascule keeps them current, so a
  // side must not be changed elsewhere once classes has run.
  long long propre = 0, partenaire = 0;
  double cible = 0.0;

  int poidsDe(int i) const { return poids ? poids[i] : 1; }
  double cle(int i) const { return table.donneCle(i); }
};

// Holds the whole state of one re-split. The caller sets the targets (and the capacities, if
// used), then calls miseEnPlace once and tours once. It keeps a reference to the mesh and raw
// pointers to its chains and to the owner arrays, so all of these must outlive it and the chains
// must not be rebuilt meanwhile.
class Moteur
{
public:
  Moteur(const MaillageT& m, Variante v, const char* nom, double a, double b, int p, int* oE, int* oN,
         const int* poidsNoeuds)
      : m(m), v(v), nom(nom), a(a), b(b), r(m.donneRang()), p(p), V(m.donneNbSommets()), nE(m.nbElementsLocaux()),
        nN(m.donneNbNoeuds()), nG(m.nbNoeudsRecouvrement()), t(m.connectivite()), tete(m.donneTeteInverse()),
        suivant(m.donneSuivantInverse()), teteExterne(m.donneTeteInverseExterne()), equi(m.noeudsRecouvrement())
  {
    if ((nN > 0 && !tete) || (nE > 0 && !suivant) || (nG > 0 && !teteExterne))
      ErreurFatale("Erreur : %s : les chaines noeud-elements manquent (prepareMigration)\n", nom);
    if (nN > 0 && !m.aProcsNoeuds())
      ErreurFatale("Erreur : %s : les listes de partage des noeuds manquent (reconstruitProcsNoeuds)\n", nom);
    N.debut = 1;
    N.fin = nN + 1;
    N.cote = oN;
    N.poids = poidsNoeuds;
    E.debut = 0;
    E.fin = nE;
    E.cote = oE;
    E.poids = m.donnePoidE();
    // Node tables have one entry more than there are nodes, so that node numbers index them
    // directly. Entry 0 is therefore in the table too, and remplit has to skip it.
    N.table.initialise(nN + 1, CLE_ABSENTE);
    E.table.initialise(nE, CLE_ABSENTE);
    N.distance.assign(static_cast<std::size_t>(nN) + 1, LOIN);
    E.distance.assign(static_cast<std::size_t>(nE), LOIN);
    G.assign(static_cast<std::size_t>(nG), LOIN);
    // Vertex of each connectivity entry: own node k > 0, or -(ghost + 1).
    sommets.resize(static_cast<std::size_t>(nE) * V);
    // Ghost positions start at 0, hence the shift by one: ghost 0 is stored as -1 and ghost 4 as
    // -5, and -s - 1 gives the position back. Resolving the ghosts once here spares a search at
    // each distance update.
    for (std::size_t x = 0; x < sommets.size(); ++x)
      sommets[x] = t[x].proc == r ? t[x].numero : -(externe(m, t[x], nom) + 1);
  }

  // ----- set-up -----

  void classes(Genre& g, long long chargePartenaire)
  {
    // The partner's load starts from what it holds outside these arrays; entities already assigned
    // to it here are added on top.
    g.propre = 0;
    g.partenaire = chargePartenaire;
    std::vector<int> w;
    w.reserve(static_cast<std::size_t>(std::max(0, g.fin - g.debut)));
    for (int i = g.debut; i < g.fin; ++i) {
      w.push_back(g.poidsDe(i));
      (g.cote[i] == r ? g.propre : g.partenaire) += g.poidsDe(i);
    }
    // Weights 3, 1, 3 give the classes {1, 3} and four slots; an entity of weight 3 is in class 1
    // and uses slot 2 on the own side, 3 on the partner's.
    std::sort(w.begin(), w.end());
    w.erase(std::unique(w.begin(), w.end()), w.end());
    g.poidsClasses = w;
    g.classe.assign(static_cast<std::size_t>(g.fin), 0);
    for (int i = g.debut; i < g.fin; ++i)
      g.classe[i] = static_cast<int>(std::lower_bound(w.begin(), w.end(), g.poidsDe(i)) - w.begin());
    g.places.assign(2 * w.size(), VIDE);
  }

  // The side is the lowest bit, so s ^ 1 is the slot of the same weight on the other side.
  int place(const Genre& g, int i) const { return 2 * g.classe[i] + (g.cote[i] == p ? 1 : 0); }

  // An empty slot takes i; an occupied one when its occupant's key is
  // greater (or equal, when `egal`).
  static void offre(Genre& g, int s, int i, bool egal)
  {
    // On equal keys the occupant stays unless egal is set, so the order in which entities are
    // offered affects the result.
    const int o = g.places[s];
    if (o == VIDE || g.cle(o) > g.cle(i) || (egal && g.cle(o) == g.cle(i))) g.places[s] = i;
  }

  // Slot s takes the first entity in key order with weight w whose side is
  // (or, `autreCote`, is not) `c`; the variants other than 8 take no entity
  // without a key.
  void remplit(Genre& g, int s, int w, int c, bool autreCote)
  {
    // The slot is emptied first, so it stays VIDE when the scan finds no match. The scan may run
    // through the whole table, which is why it is used only when a slot has lost its candidate or
    // the candidate's key has changed.
    g.places[s] = VIDE;
    for (int k = 0; k < g.table.donneNbEntrees(); ++k) {
      const int i = g.table.donneEntree(k);
      if (i < g.debut) continue;
      // Returning rather than continuing relies on absent keys coming last in the table's order.
      if (v != Variante::Gains && g.cle(i) == CLE_ABSENTE) return;
      if (g.poidsDe(i) == w && ((g.cote[i] == c) != autreCote)) {
        g.places[s] = i;
        return;
      }
    }
  }

  // The key depends on the node's current side and on the sides of the elements around it, so it
  // must be taken again after either changes. A low key favours a move.
  double cleNoeud(int k) const
  {
    return v == Variante::Croissance ? m.gainNoeudCroissance(p, k, E.cote, N.cote, N.distance.data(), E.distance.data())
                                     : m.gainNoeudDistance(p, k, E.cote, N.cote, N.distance.data());
  }
  // Reads the sides of the element and its vertices and the distances of own and ghost vertices;
  // all of them must be up to date before the call.
  double cleElement(int e) const
  {
    return v == Variante::Croissance
               ? m.gainElementCroissance(p, e, E.cote, N.cote, N.distance.data(), G.data(), qsomme)
               : m.gainElementDistance(p, e, E.cote, N.cote, N.distance.data(), G.data());
  }

  // The chains may also carry entries of elements beyond the local ones; these have no side here
  // and are passed over.
  template <class F> void elementsAutour(int debutChaine, F f) const
  {
    for (int x = debutChaine; x >= 0; x = suivant[x])
      if (x / V < nE) f(x / V);
  }

  bool partagePar(int k, int q) const
  {
    // positionDansListe gives a position above 0 when the value is in the list.
    NoeudListe** procs = m.donneProcsNoeuds();
    return procs && positionDansListe(procs[k], q) > 0;
  }

  // Elements around a chain: 0 none, 1 on one side, 2 on both.
  int cotesAutour(int debutChaine, bool* unChezMoi = nullptr) const
  {
    // The flag behind unChezMoi is only ever raised, never cleared, so the caller must set it to
    // false beforehand.
    int premier = -1;
    bool deux = false;
    elementsAutour(debutChaine, [&](int e) {
      if (unChezMoi && E.cote[e] == r) *unChezMoi = true;
      if (premier == -1) premier = E.cote[e];
      else if (E.cote[e] != premier) deux = true;
    });
    return premier == -1 ? 0 : deux ? 2 : 1;
  }

  // Node keys and slots; `tous` offers unreached nodes as well.
  void clesNoeuds(bool tous, bool trace)
  {
    // A node whose key stays absent is still offered to its slot. The weight classes and slots
    // must exist by now.
    for (int k = 1; k <= nN; ++k) {
      if (!tous && N.distance[k] == LOIN) continue;
      const double x = cleNoeud(k);
      if (x != CLE_ABSENTE) {
        if (trace) std::printf("%d %d nYYYY %lf\n", k, N.cote[k], x);
        N.table.changeCle(k, x);
      }
      offre(N, place(N, k), k, false);
    }
  }

  // One pass in element order: an element one layer beyond its nearest
  // vertex, its vertices no further than it.
  void balayageDistances()
  {
    // The pass uses distances set earlier in the same pass. If element 0 has a vertex at distance
    // 0 it gets 1 and its farther vertices drop to 1; element 1, sharing one of those, then gets
    // 2. An element reached only through a later one stays at LOIN for now, and the moves may
    // reach it afterwards.
    for (int e = 0; e < nE; ++e) {
      int d = E.distance[e];
      for (int j = 0; j < V; ++j) d = std::min(d, distanceSommet(e, j));
      if (d < E.distance[e]) {
        E.distance[e] = d + 1;
        for (int j = 0; j < V; ++j) rapproche(e, j);
        const double x = cleElement(e);
        if (x != CLE_ABSENTE) E.table.changeCle(e, x);
      }
      offre(E, place(E, e), e, false);
    }
  }

  // Own node numbers start at 1, so the sign alone tells an own node from a ghost.
  int distanceSommet(int e, int j) const
  {
    const int s = sommets[static_cast<std::size_t>(e) * V + j];
    return s > 0 ? N.distance[s] : G[-s - 1];
  }
  // Vertex j of e takes e's distance when that is smaller.
  void rapproche(int e, int j)
  {
    const int s = sommets[static_cast<std::size_t>(e) * V + j];
    int& d = s > 0 ? N.distance[s] : G[-s - 1];
    d = std::min(d, E.distance[e]);
  }

  void miseEnPlace(int PE0, int PN0)
  {
    if (v == Variante::Croissance) {
      miseEnPlaceCroissance(PE0, PN0);
      return;
    }
    if (v == Variante::Capacites) {
      // The front starts at distance 0: a ghost owned by the partner with an own-side element
      // around it, any other ghost with elements of both sides around it, and own nodes that lie
      // between both sides or are shared with the partner. Distances come before the node keys,
      // which are absent for unreached nodes.
      for (int g = 0; g < nG; ++g) {
        bool unChezMoi = false;
        const int c = cotesAutour(teteExterne[g], &unChezMoi);
        if (equi[g].proc == p ? unChezMoi : c == 2) G[g] = 0;
      }
      for (int k = 1; k <= nN; ++k)
        if (cotesAutour(tete[k]) == 2 || partagePar(k, p)) N.distance[k] = 0;
      classes(N, PN0);
      classes(E, PE0);
      clesNoeuds(false, false);
    } else {
      // Here the front is only what the partner shares or owns, whatever the current sides are,
      // and unreached nodes are offered too.
      classes(N, PN0);
      for (int k = 1; k <= nN; ++k)
        if (partagePar(k, p)) N.distance[k] = 0;
      clesNoeuds(true, false);
      for (int g = 0; g < nG; ++g)
        if (equi[g].proc == p) G[g] = 0;
      classes(E, PE0);
    }
    balayageDistances();
  }

  void miseEnPlaceCroissance(int PE0, int PN0)
  {
    // The sides received from the caller serve only to choose the seed: the node of highest
    // quality among those touching a partner element, the lowest number winning a tie. qsomme adds
    // up the quality of all these nodes and later scales the element keys.
    int graine = 0;
    for (int k = 1; k <= nN; ++k) {
      bool touche = false;
      for (int x = tete[k]; x >= 0 && !touche; x = suivant[x])
        touche = x / V < nE && E.cote[x / V] == p;
      if (!touche) continue;
      qsomme += qualite(m, k);
      if (qualite(m, k) > (graine ? qualite(m, graine) : 0)) graine = k;
    }
    // Everything returns to the own side before the loads are computed, so that the moves of the
    // seed and its elements below are counted once by bascule. Without a seed nothing is handed
    // over here.
    for (int k = 1; k <= nN; ++k) N.cote[k] = r;
    for (int e = 0; e < nE; ++e) E.cote[e] = r;
    classes(N, PN0);
    classes(E, PE0);
    if (graine) {
      N.distance[graine] = 0;
      bascule(N, graine);
      // The region starts with the seed and all local elements around it. The side test keeps an
      // element met twice from being switched back, and the limit of 1 leaves the seed itself at
      // 0.
      elementsAutour(tete[graine], [&](int e) {
        E.distance[e] = 0;
        if (E.cote[e] == r) bascule(E, e);
        for (int j = 0; j < V; ++j) {
          const int s = sommets[static_cast<std::size_t>(e) * V + j];
          int& d = s > 0 ? N.distance[s] : G[-s - 1];
          if (d > 1) d = 1;
        }
      });
    }
    // Only nodes are keyed and offered here. Elements have neither key nor candidate until a node
    // move re-keys those around it.
    clesNoeuds(false, true);
    std::printf("%d UUUUUUUU UUUUUUUUUUUU\n", r);
    for (int w : N.poidsClasses) std::printf("%d ", w);
    std::printf("\n");
    for (int w : E.poidsClasses) std::printf("%d ", w);
    std::printf("\n");
    std::fflush(stdout);
  }

  // ----- turns -----

  void bascule(Genre& g, int i)
  {
    // An entity is on one of two sides, r or p, so a second call undoes the first, loads included.
    const long long w = g.poidsDe(i);
    if (g.cote[i] == r) {
      g.cote[i] = p;
      g.propre -= w;
      g.partenaire += w;
    } else {
      g.cote[i] = r;
      g.propre += w;
      g.partenaire -= w;
    }
  }

  double equilibre(const Genre& g, int s) const
  {
    const long long w = g.poidsClasses[s / 2];
    // An even slot gives from the own side to the partner, an odd one takes back; donor, receiver
    // and their capacities swap together.
    const bool ici = s % 2 == 0;
    const long long donneur = ici ? g.propre : g.partenaire, receveur = ici ? g.partenaire : g.propre;
    if (v == Variante::Capacites)
      return MaillageT::variationEquilibreCapacites(w, donneur, receveur, ici ? capacitePropre : capacitePartenaire,
                                                    ici ? capacitePartenaire : capacitePropre, g.cible);
    return MaillageT::variationEquilibre(w, donneur, receveur, g.cible);
  }

  struct Candidat
  {
    int place = -1, entite = -1;
    double critere = CLE_ABSENTE;
  };

  Candidat cherche(const Genre& g) const
  {
    Candidat c;
    for (int s = 0; s < static_cast<int>(g.places.size()); ++s) {
      const int i = g.places[s];
      if (i == VIDE) continue;
      // Within one slot the weight and the direction are the same, so the balance term is too;
      // with b positive, the smallest key is then the best of the slot. That is why one candidate
      // per slot is enough. The negated test also rejects a NaN.
      const double x = a * equilibre(g, s) + b * g.cle(i);
      if (!(x < 0.0)) continue;
      // Among the moves that pay, the smallest key wins, not the smallest criterion. On equal keys
      // the Gains variant takes the later slot, the others the earlier one.
      if (c.place < 0 || g.cle(i) < g.cle(g.places[c.place]) ||
          (v == Variante::Gains && g.cle(i) == g.cle(g.places[c.place]))) {
        c.place = s;
        c.entite = i;
        c.critere = x;
      }
    }
    return c;
  }

  // Moves entity i of g out of slot s, which is refilled.
  void deplace(Genre& g, int s, int i)
  {
    ++coups;
    // The side changes first because the new key depends on it. From then on g.cote[i] is the new
    // side, so the refill asks for entities not on it, that is, those left on the side i came
    // from. The entity is then offered to the opposite slot, where it can be a candidate for the
    // way back.
    bascule(g, i);
    g.table.changeCle(i, &g == &N ? cleNoeud(i) : cleElement(i));
    remplit(g, s, g.poidsClasses[s / 2], g.cote[i], true);
    offre(g, s ^ 1, i, false);
  }

  // Neighbour i of g re-keyed: it keeps or takes its slot.
  void reclasse(Genre& g, int i)
  {
    const int s = place(g, i);
    // If i was the candidate its key may have risen, and another entity may now be ahead, so the
    // slot is searched again. If it was not, the offer alone is enough.
    if (g.places[s] == i) remplit(g, s, g.poidsDe(i), g.cote[i], false);
    offre(g, s, i, v == Variante::Gains);
  }

  bool deplaceNoeud(int s, int k)
  {
    deplace(N, s, k);
    elementsAutour(tete[k], [&](int e) {
      // The moved node may bring the front closer: a node at distance 2 lowers an element at 5 to
      // 3. Distances are settled before the element's key is taken, since the key reads them.
      if (N.distance[k] != LOIN && N.distance[k] + 1 < E.distance[e]) E.distance[e] = N.distance[k] + 1;
      if (v != Variante::Gains)
        for (int j = 0; j < V; ++j) rapproche(e, j);
      E.table.changeCle(e, cleElement(e));
      reclasse(E, e);
    });
    // Nodes are remembered as negative numbers and elements as e + 1, so the two never clash and 0
    // means no move yet: node 5 gives -5, element 5 gives 6.
    return repete(-k);
  }

  bool deplaceElement(int s, int e)
  {
    deplace(E, s, e);
    for (int j = 0; j < V; ++j) {
      // Ghost vertices get the shorter distance as well, but have no key or slot here, so only own
      // nodes are re-keyed.
      rapproche(e, j);
      const int k = sommets[static_cast<std::size_t>(e) * V + j];
      if (k <= 0) continue;
      N.table.changeCle(k, cleNoeud(k));
      reclasse(N, k);
    }
    return repete(e + 1);
  }

  // The same entity moved at once again ends the turns (code 8 remembers
  // the last move, codes 10 and 11 the last node and the last element).
  bool repete(int memoire)
  {
    int& derniere = v == Variante::Gains ? this->derniere : (memoire < 0 ? derniereNoeud : derniereElement);
    const bool fin = derniere == memoire;
    derniere = memoire;
    // The second move has put the entity back on its former side, so neither counts: a node moved
    // away and straight back takes the count from 2 to 0.
    if (fin) coups -= 2;
    return fin;
  }

  int tours()
  {
    // With no load on the own side there is nothing to hand over, and no turn is made.
    if (E.propre == 0 && N.propre == 0) return coups;
    // The bound stops longer cycles that repete does not see. With 100 elements and 60 nodes it is
    // 20 * 161 = 3220 turns; the sides reached so far are kept.
    const long long limite = 20LL * (static_cast<long long>(nE) + nN + 1);
    int graine = -2; // not looked for yet
    for (long long tour = 0;; ++tour) {
      if (tour == limite) {
        Avertissement("Attention : %s : arret apres %lld tours\n", nom, tour);
        break;
      }
      const Candidat n = cherche(N);
      Candidat e = cherche(E);
      // A partner with no load offers no front to grow from, so a distant element is proposed
      // instead. It is looked up once and kept in graine; a negative answer means none. The
      // criterion of -1 makes the proposal count as paying, and distance 0 is what its vertices
      // inherit once it moves.
      if (v == Variante::Gains && E.partenaire == 0 && N.partenaire == 0) {
        if (graine == -2) graine = m.elementEloigne();
        if (graine >= 0) {
          e.place = 2 * E.classe[graine];
          e.entite = graine;
          e.critere = -1.0;
          E.distance[graine] = 0;
        }
      }
      const bool strict = v == Variante::Capacites;
      auto paie = [&](const Candidat& c) { return c.place >= 0 && (strict ? c.critere < 0.0 : c.critere <= 0.0); };
      bool fin;
      // The smaller key moves, and an element goes first on equal keys. A node is also taken when
      // there is no element candidate; the loop ends when the chosen kind has nothing that pays.
      if (e.place < 0 || (paie(n) && E.cle(e.entite) > N.cle(n.entite))) {
        if (!paie(n)) break;
        fin = deplaceNoeud(n.place, n.entite);
      } else {
        if (!paie(e)) break;
        fin = deplaceElement(e.place, e.entite);
      }
      if (fin) break;
    }
    return coups;
  }

  const MaillageT& m;
  const Variante v;
  const char* nom;
  const double a, b;
  const int r, p, V, nE, nN, nG;
  const Paire* t;
  const int* tete;
  const int* suivant;
  const int* teteExterne;
  const Paire* equi;
  Genre N, E;
  // Indexed by ghost position, with LOIN for a ghost not reached.
  std::vector<int> G;       // ghost distances
  std::vector<int> sommets; // per connectivity entry
  long long qsomme = 0;
  double capacitePropre = 1.0, capacitePartenaire = 1.0;
  int coups = 0, derniere = 0, derniereNoeud = 0, derniereElement = 0;
};

} // namespace

// Change in the summed squared distance of both loads from the target when weight w moves;
// negative means better balance. With w = 2, loads 10 and 6 and target 8, the squares fall from 4
// + 4 to 0, giving -8 / (1.414 * 8), about -0.71. Without a positive target the result is 0 and
// only the gains decide.
double MaillageT::variationEquilibre(long long w, long long donneur, long long receveur, double cible)
{
  if (!(cible > 0.0)) return 0.0;
  const double d1 = static_cast<double>(donneur) - cible, d2 = static_cast<double>(receveur) - cible;
  const double x = static_cast<double>(w);
  return ((d1 - x) * (d1 - x) + (d2 + x) * (d2 + x) - d1 * d1 - d2 * d2) / (std::sqrt(2.0) * cible);
}

// Same idea with loads divided by capacity, so the target is a load per unit of capacity. Loads 12
// and 12 with capacities 1 and 2, target 8 and w = 2: the deviations go from 4 and -2 to 2 and -1,
// giving (4 + 1 - 16 - 4) / 16 = -0.94, so the move helps although the loads were equal.
double MaillageT::variationEquilibreCapacites(long long w, long long donneur, long long receveur,
                                              double capaciteDonneur, double capaciteReceveur, double cible)
{
  if (!(capaciteDonneur > 0.0) || !(capaciteReceveur > 0.0))
    ErreurFatale("Erreur : variationEquilibreCapacites : capacites %g et %g, toutes deux doivent etre positives\n",
                 capaciteDonneur, capaciteReceveur);
  if (!(cible > 0.0)) return 0.0;
  const double g = static_cast<double>(donneur) / capaciteDonneur - cible;
  const double h = static_cast<double>(receveur) / capaciteReceveur - cible;
  const double g2 = g - static_cast<double>(w) / capaciteDonneur, h2 = h + static_cast<double>(w) / capaciteReceveur;
  return (g2 * g2 + h2 * h2 - g * g - h * h) / (2.0 * cible);
}

// Each element around k adds its quality Q when on the own side and subtracts it when on the
// partner's; the partner's own elements come from the counts that run parallel to the sharing
// list. The sign turns when the partner holds k. With Q = 1, one own element, two given and three
// counted by the partner, an own node gets 1 - 2 - 3 = -4. The small distance term separates equal
// sums, nearer nodes first.
double MaillageT::gainNoeudDistance(int p, int k, const int* oE, const int* oN, const int* distancesNoeuds) const
{
  const long long Q = qualite(*this, k);
  long long s = 0;
  NoeudListe** procs = donneProcsNoeuds();
  NoeudListe** comptes = donneCorrespondances();
  if (procs) {
    const NoeudListe* c = comptes ? comptes[k] : nullptr;
    for (const NoeudListe* l = procs[k]; l; l = l->suivant, c = c ? c->suivant : nullptr)
      if (l->valeur == p) s -= (c ? c->valeur : 0) * Q;
  }
  const int V = nbSommets, nE = nbElementsLocaux();
  for (int x = donneTeteInverse()[k]; x >= 0; x = donneSuivantInverse()[x])
    if (x / V < nE) s += oE[x / V] == p ? -Q : Q;
  const int d = distancesNoeuds[k];
  if (d == LOIN) return CLE_ABSENTE;
  return (oN[k] == p ? -static_cast<double>(s) : static_cast<double>(s)) + 0.0001 * d;
}

// Vertices on the element's side add their quality, the others subtract it. Ghosts count as the
// partner's side whichever process owns them. The distances enter as a small mean over the V
// vertices, and the key is absent only when none of them is reached.
double MaillageT::gainElementDistance(int p, int e, const int* oE, const int* oN, const int* distancesNoeuds,
                                      const int* distancesExternes) const
{
  const int V = nbSommets;
  const PairOO<int, int>* t = connectivite() + static_cast<std::size_t>(e) * V;
  const bool chezP = oE[e] == p;
  double s = 0.0;
  bool marque = false;
  for (int j = 0; j < V; ++j) {
    int d;
    if (t[j].proc == rang) {
      const int k = t[j].numero;
      d = distancesNoeuds[k];
      const double Q = qualite(*this, k);
      s += (oN[k] == p) == chezP ? Q : -Q;
    } else {
      const int g = externe(*this, t[j], "gainElementDistance");
      d = distancesExternes[g];
      const double Q = qualiteExterne(*this, g);
      s += chezP ? Q : -Q;
    }
    marque = marque || d != LOIN;
    s += 0.0001 / V * d;
  }
  return marque ? s : CLE_ABSENTE;
}

// The node follows its nearest local element, the first on the chain when distances tie: -1000
// when that element is on the other side, so that the node moves soon, and 1000 when both are
// already together.
double MaillageT::gainNoeudCroissance(int, int k, const int* oE, const int* oN, const int*,
                                      const int* distancesElements) const
{
  const int V = nbSommets, nE = nbElementsLocaux();
  int proche = -1;
  for (int x = donneTeteInverse()[k]; x >= 0; x = donneSuivantInverse()[x]) {
    const int e = x / V;
    if (e < nE && (proche < 0 || distancesElements[e] < distancesElements[proche])) proche = e;
  }
  if (proche < 0) return CLE_ABSENTE; // no element around k
  return oE[proche] == oN[k] ? 1000.0 : -1000.0;
}

// Compares the quality of the nearest vertex on e's side with that of the nearest one on the other
// side, as a share of qsomme. Qualities 2 and 5 with qsomme 30 give -0.1, which favours the move.
// On equal distances the first vertex in element order counts.
double MaillageT::gainElementCroissance(int p, int e, const int* oE, const int* oN, const int* distancesNoeuds,
                                        const int* distancesExternes, long long qsomme) const
{
  const int V = nbSommets;
  const PairOO<int, int>* t = connectivite() + static_cast<std::size_t>(e) * V;
  const bool chezP = oE[e] == p;
  NoeudListe** procs = donneProcsNoeuds();
  // Nearest reached vertex of each group: e's own side (0), the other (1).
  int distance[2] = {LOIN, LOIN}, Q[2] = {0, 0};
  bool touche = false;
  auto range = [&](int groupe, int d, int q) {
    if (d < distance[groupe]) {
      distance[groupe] = d;
      Q[groupe] = q;
    }
  };
  for (int j = 0; j < V; ++j) {
    if (t[j].proc == rang) {
      const int k = t[j].numero;
      const int d = distancesNoeuds[k], q = qualite(*this, k);
      if (oN[k] == p) range(chezP ? 0 : 1, d, q);
      else if (chezP) range(1, d, q);
      else {
        if (procs && positionDansListe(procs[k], p) > 0) touche = true;
        if (!touche) range(0, d, q);
      }
    } else {
      const int g = externe(*this, t[j], "gainElementCroissance");
      const int d = distancesExternes[g], q = qualiteExterne(*this, g);
      if (t[j].proc == p) {
        if (!chezP) touche = true;
        range(chezP ? 0 : 1, d, q);
      } else range(1, d, q);
    }
  }
  if (distance[0] == LOIN && distance[1] == LOIN) return CLE_ABSENTE;
  if (qsomme <= 0) return CLE_ABSENTE; // no seed: nothing to compare with
  return static_cast<double>(Q[0] - Q[1]) / static_cast<double>(qsomme);
}

// Returns the number of moves, less those undone at once; the new sides are in the two owner
// arrays. The targets have to be set before the turns, which read them for the balance.
int MaillageT::affineParGains(double a, double b, int p, int PE0, int PN0, int* proprietairesElements,
                              int* proprietairesNoeuds, double TE, double TN) const
{
  Moteur moteur(*this, Variante::Gains, "affineParGains", a, b, p, proprietairesElements, proprietairesNoeuds,
                decale(PoidN.get()));
  moteur.N.cible = TN;
  moteur.E.cible = TE;
  moteur.miseEnPlace(PE0, PN0);
  return moteur.tours();
}

int MaillageT::recroitDepuisGraine(double a, double b, int p, int, int, int* proprietairesElements,
                                   int* proprietairesNoeuds, double TE, double TN, int PE0, int PN0) const
{
  Moteur moteur(*this, Variante::Croissance, "recroitDepuisGraine", a, b, p, proprietairesElements,
                proprietairesNoeuds, decale(PoidN.get()));
  moteur.N.cible = TN;
  moteur.E.cible = TE;
  moteur.miseEnPlace(PE0, PN0);
  return moteur.tours();
}

int MaillageT::affineParGainsCapacites(double a, double b, int p, int, int, int* proprietairesElements,
                                       int* proprietairesNoeuds, double TE, double TN, double capaciteMoyenne,
                                       int PE0, int PN0, double capacitePropre, double capacitePartenaire) const
{
  const char* nom = "affineParGainsCapacites";
  // Written as negated comparisons so that a NaN is refused too, before any division by a
  // capacity.
  if (!(capaciteMoyenne > 0.0) || !(capacitePropre > 0.0) || !(capacitePartenaire > 0.0))
    ErreurFatale("Erreur : %s : capacites %g (moyenne), %g (propre) et %g (partenaire), toutes doivent etre "
                 "positives\n",
                 nom, capaciteMoyenne, capacitePropre, capacitePartenaire);
  Moteur moteur(*this, Variante::Capacites, nom, a, b, p, proprietairesElements, proprietairesNoeuds,
                decale(PoidN.get()));
  // Turns the target load into load per unit of capacity: TE = 100 with a mean capacity of 2 gives
  // 50, which a side of capacity 3 meets at a load of 150.
  moteur.N.cible = TN / capaciteMoyenne;
  moteur.E.cible = TE / capaciteMoyenne;
  moteur.capacitePropre = capacitePropre;
  moteur.capacitePartenaire = capacitePartenaire;
  moteur.miseEnPlace(PE0, PN0);
  return moteur.tours();
}

} // namespace KvPartitionnement
