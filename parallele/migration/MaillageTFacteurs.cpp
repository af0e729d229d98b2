// Factor-weighted variants of the choice and refinement strategies: an
// incidence concerning process q costs 1/R1[q] on this side and 1/R2[q] on
// the partner's, so a vertex of a third process counts in every key (its
// owner's two factors), unlike the QualiteN-costed keys.

#include "parallele/ContexteParallele.h"
#include "parallele/ListeChainee.h"
#include "parallele/MaillageT.h"
#include "parallele/migration/BoucleChoix.h"
#include "parallele/migration/ChoixGains.h"
#include "parallele/migration/TableGains.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace KvPartitionnement {

namespace {

using Paire = PairOO<int, int>;


// Rounding noise of the factor sums is no gain.
double arrondi(double x) { return std::fabs(x) < 1e-10 ? 0.0 : x; }

// Without a parallel context the run counts as one process, so only factor entry 0 is required.
int nbProcessus() { return contexteParallele ? contexteParallele->donneNbProcesseurs() : 1; }

// Every factor divides a cost: each of the P entries of both tables must be
// positive.
void verifieFacteurs(const char* nom, const double* R1, const double* R2)
{
  // Both pointers are tested before the loop reads them. The negated comparison below also rejects
  // a NaN factor, which `R1[q] <= 0.0` would let through.
  if (!R1 || !R2) ErreurFatale("Erreur : %s : une table de facteurs manque\n", nom);
  const int P = nbProcessus();
  for (int q = 0; q < P; ++q) {
    if (!(R1[q] > 0.0))
      ErreurFatale("Erreur : %s : facteur %g du processus %d dans la table propre, il doit etre positif\n", nom, R1[q],
                   q);
    if (!(R2[q] > 0.0))
      ErreurFatale("Erreur : %s : facteur %g du processus %d dans la table du partenaire, il doit etre positif\n", nom,
                   R2[q], q);
  }
}

// The vertices of the local elements: own node k (> 0) or ghost g, given as
// -(g + 1). A whole strategy reads them from a table built once; a single
// key looks the ghost up.
class Sommets
{
public:
  Sommets(const MaillageT& m, const char* nom)
      : m(m), nom(nom), me(m.donneRang()), V(m.donneNbSommets()), nE(m.nbElementsLocaux()), nN(m.donneNbNoeuds()),
        nG(m.nbNoeudsRecouvrement()), t(m.connectivite()), equi(m.noeudsRecouvrement())
  {
  }

  // Resolves every ghost lookup once, so a vertex missing from the ghost list stops the run here
  // rather than in the middle of a strategy. With no local element the table stays empty, and no
  // vertex is then asked for.
  void prepare()
  {
    table.resize(static_cast<std::size_t>(nE) * V);
    for (int e = 0; e < nE; ++e)
      for (int j = 0; j < V; ++j) table[static_cast<std::size_t>(e) * V + j] = cherche(e, j);
  }

  int sommet(int e, int j) const { return table.empty() ? cherche(e, j) : table[static_cast<std::size_t>(e) * V + j]; }
  Paire reference(int e, int j) const { return t[static_cast<std::size_t>(e) * V + j]; }

  // Distance slot of vertex j of e.
  static int& distance(int s, int* dN, int* dG) { return s > 0 ? dN[s] : dG[-s - 1]; }

  // Local elements around own node k, in chain order.
  template <class F>
  void autour(int k, F f) const
  {
    // The chain links connectivity positions, not elements: position x is vertex x % V of element
    // x / V. With V = 4, position 10 is vertex 2 of element 2. Positions of elements from nE on
    // are passed over.
    const int* tete = m.donneTeteInverse();
    const int* suivant = m.donneSuivantInverse();
    for (int x = tete[k]; x >= 0; x = suivant[x])
      if (x / V < nE) f(x / V);
  }

  const MaillageT& m;
  const char* nom;
  const int me, V, nE, nN, nG;
  const Paire* t;
  const Paire* equi;

private:
  // Unlike the labellings, which send an unknown vertex to a spare slot, this lookup ends in a
  // fatal error: a distance read or written for it would have no place.
  int cherche(int e, int j) const
  {
    const Paire s = reference(e, j);
    if (s.proc == me) return s.numero;
    const int g = rechercheDichotomiquePaire(s, nG, equi);
    if (g < 0) ErreurFatale("Erreur : %s : le sommet (%d, %d) n'est pas un noeud fantome\n", nom, s.numero, s.proc);
    return -(g + 1);
  }

  std::vector<int> table;
};

// Element e's distance: one more than its nearest vertex's when that is
// smaller; then its vertices no further than it.
void propage(const Sommets& S, int e, int* dE, int* dN, int* dG)
{
  // With vertices at 0, LOIN, LOIN and the element at LOIN, the element gets 1 and the vertices
  // become 0, 1, 1; a neighbour touching only the latter then gets 2. LOIN is tested first so that
  // the sentinel is not incremented. Distances only ever go down, so repeating a call does no
  // harm.
  int d = LOIN;
  for (int j = 0; j < S.V; ++j) d = std::min(d, Sommets::distance(S.sommet(e, j), dN, dG));
  if (d != LOIN && d + 1 < dE[e]) dE[e] = d + 1;
  for (int j = 0; j < S.V; ++j) {
    int& x = Sommets::distance(S.sommet(e, j), dN, dG);
    x = std::min(x, dE[e]);
  }
}

// Sources at distance 0 are the own nodes whose sharing list holds p and the ghosts p owns. A
// ghost of a third process starts at LOIN even if p shares it. The single upward sweep carries
// distances from lower to higher elements; an element met before its neighbours were reached keeps
// what it had then.
void initialise(const Sommets& S, int p, int* dE, int* dN, int* dG)
{
  std::fill(dE, dE + S.nE, LOIN);
  std::fill(dN, dN + S.nN + 1, LOIN);
  std::fill(dG, dG + S.nG, LOIN);
  NoeudListe** procs = S.m.donneProcsNoeuds();
  for (int k = 1; procs && k <= S.nN; ++k)
    if (positionDansListe(procs[k], p) > 0) dN[k] = 0;
  for (int g = 0; g < S.nG; ++g)
    if (S.equi[g].proc == p) dG[g] = 0;
  for (int e = 0; e < S.nE; ++e) propage(S, e, dE, dN, dG);
}

// The factor-weighted keys toward partner p. "On p's side" is a destination
// or owner equal to p.
class Facteurs : public Sommets
{
public:
  Facteurs(const MaillageT& m, int partenaire, const double* R1, const double* R2, const char* nom)
      : Sommets(m, nom), p(partenaire), R1(R1), R2(R2), P(nbProcessus()), procs(m.donneProcsNoeuds()),
        comptes(m.donneCorrespondances())
  {
    // Needed here because the single-key methods do not go through verifieFacteurs; they rely on
    // this test and on the check made at each factor read.
    if (!R1 || !R2) ErreurFatale("Erreur : %s : une table de facteurs manque\n", nom);
  }

  // The key before anything has moved, with every own vertex on this side. A negative key is a
  // gain: with R1[p] = 2, two vertices of p and one own vertex give -0.5 - 0.5 + 0.5 = -0.5. An
  // element with no vertex owned by p gets CLE_ABSENTE, whatever its sum.
  double elementInitial(int e) const
  {
    double G = 0.0;
    bool partenaire = false;
    for (int j = 0; j < V; ++j) {
      const int o = reference(e, j).proc;
      if (o == p) {
        G += -1.0 / un(p);
        partenaire = true;
      } else if (o == me) {
        G += 1.0 / un(p);
      } else {
        G += -1.0 / un(o) + 1.0 / deux(o);
      }
    }
    return partenaire ? arrondi(G) : CLE_ABSENTE;
  }

  // Sending key while e is on this side, taking-back key on p's side;
  // finite when marked.
  double element(int e, const int* cE, const int* cN) const
  {
    // Marked means that some vertex lies on the side opposite to e: for an element on this side, a
    // vertex of p or an own node gone to p; for one on p's side, an own node still here. Null
    // distance arrays switch the distance terms off.
    bool marque = false, atteint = false;
    const double G = sommeElement(e, cE, cN, nullptr, nullptr, marque, atteint);
    return marque ? arrondi(G) : CLE_ABSENTE;
  }

  // The same plus 1e-4 / V x each vertex's distance; finite when a partner
  // or own vertex is reached.
  double elementDistance(int e, const int* cE, const int* cN, const int* dN, const int* dG) const
  {
    // Here the distances decide whether the key exists, not the sides, so marque is computed and
    // dropped. A third process's vertex adds its distance but cannot make the key finite by
    // itself.
    bool marque = false, atteint = false;
    const double G = sommeElement(e, cE, cN, dN, dG, marque, atteint);
    return atteint ? arrondi(G) : CLE_ABSENTE;
  }

  // Weighs the elements of the sharers against the local ones. If p's entry counts 5 elements, 3
  // are local, R1[p] = 1 and no other process shares k, the key is -5 + 3 = -2. A node that p does
  // not share has no key.
  double noeudInitial(int k) const
  {
    bool partage = false;
    double G = termesListe(k, partage);
    if (!partage) return CLE_ABSENTE;
    int n = 0;
    autour(k, [&](int) { ++n; });
    G += n / un(p);
    return arrondi(G);
  }

  // Local elements already sent to p count for p. One such element is enough to give k a key, even
  // when p is not in its sharing list. The sum is the cost of sending k, so its sign is turned
  // round when k is already on p's side.
  double noeud(int k, const int* cE, const int* cN) const
  {
    bool marque = false;
    double G = termesListe(k, marque);
    autour(k, [&](int e) {
      if (cE[e] == p) {
        G += -1.0 / un(p);
        marque = true;
      } else {
        G += 1.0 / un(p);
      }
    });
    if (!marque) return CLE_ABSENTE;
    return arrondi(cN[k] == p ? -G : G);
  }

  double noeudDistance(int k, const int* cE, const int* cN, const int* dN) const
  {
    // An unreached node leaves before any list or factor is read. Past this point the distance
    // alone has decided, and partage is not consulted.
    if (dN[k] == LOIN) return CLE_ABSENTE;
    bool partage = false;
    double G = termesListe(k, partage);
    autour(k, [&](int e) { G += (cE[e] == p ? -1.0 : 1.0) / un(p); });
    // The distance term is added after the sign change, so it raises the key in both directions
    // and favours nodes near p among otherwise equal ones.
    const double d = 1e-4 * dN[k];
    return arrondi(cN[k] == p ? d - G : G + d);
  }

  const int p;

private:
  const double* R1;
  const double* R2;
  const int P;
  NoeudListe** procs;
  NoeudListe** comptes;

  // Checks each entry at the moment it divides, range included, since q comes from the
  // connectivity or a sharing list and a single key has had no full table check.
  double facteur(const double* R, int q, const char* table) const
  {
    if (q < 0 || q >= P || !(R[q] > 0.0))
      ErreurFatale("Erreur : %s : facteur du processus %d dans la table %s absent ou non positif\n", nom, q, table);
    return R[q];
  }
  double un(int q) const { return facteur(R1, q, "propre"); }
  double deux(int q) const { return facteur(R2, q, "du partenaire"); }

  double sommeElement(int e, const int* cE, const int* cN, const int* dN, const int* dG, bool& marque,
                      bool& atteint) const
  {
    // One loop serves both directions: each term for e on this side is the opposite of its term on
    // p's side. The flags are only ever raised, so the callers must pass them in as false.
    const bool chezP = cE[e] == p;
    double G = 0.0;
    for (int j = 0; j < V; ++j) {
      const int o = reference(e, j).proc;
      // The slot is looked up only when distances are wanted. Without them the owner and the
      // number suffice, and no ghost search is made.
      const int s = dN ? sommet(e, j) : 0;
      int d = LOIN;
      if (o == p) {
        G += (chezP ? 1.0 : -1.0) / un(p);
        marque = marque || !chezP;
        if (dN) d = dG[-s - 1];
        atteint = atteint || d != LOIN;
      } else if (o == me) {
        const int k = reference(e, j).numero;
        const bool kChezP = cN[k] == p;
        G += (kChezP == chezP ? 1.0 : -1.0) / un(p);
        marque = marque || kChezP != chezP;
        if (dN) d = dN[k];
        atteint = atteint || d != LOIN;
      } else {
        // With R1[o] = 2 and R2[o] = 4, x is -0.5 + 0.25 = -0.25: sending e gains 0.25 and taking
        // it back costs 0.25. Equal factors cancel out.
        const double x = -1.0 / un(o) + 1.0 / deux(o);
        G += chezP ? -x : x;
        if (dN) d = dG[-s - 1];
      }
      // For V = 4 and d = 2 this adds 0.00005, enough to separate keys that are otherwise equal.
      if (dN) G += 0.0001 / V * d;
    }
    return G;
  }

  // Over k's sharing list: -c / R1[p] for the entry of p, -c / R1[o] +
  // c / R2[o] for any other process o, c the entry's element count.
  double termesListe(int k, bool& partage) const
  {
    double G = 0.0;
    const NoeudListe* c = comptes ? comptes[k] : nullptr;
    // The sharing list and the count list run in step, entry for entry. A count list that is
    // absent or shorter is fatal before c is read. An empty sharing list gives 0 and leaves
    // partage as it was.
    for (const NoeudListe* l = procs ? procs[k] : nullptr; l; l = l->suivant, c = c->suivant) {
      if (!c)
        ErreurFatale("Erreur : %s : le noeud %d a moins d'effectifs que de processus partageurs "
                     "(calculeCorrespondances)\n",
                     nom, k);
      const double x = c->valeur;
      if (l->valeur == p) {
        G += -x / un(p);
        partage = true;
      } else {
        G += -x / un(l->valeur) + x / deux(l->valeur);
      }
    }
    return G;
  }
};

// The key set handed to boucleGains. It holds only a reference, so the Facteurs object must
// outlive the loop; the arrays named dE and dN here are passed on as the sides of elements and
// nodes, not as distances.
struct ClesFacteurs
{
  const Facteurs& F;
  double elementInitial(int e) const { return F.elementInitial(e); }
  double noeudInitial(int k) const { return F.noeudInitial(k); }
  double element(int e, const int* dE, const int* dN) const { return F.element(e, dE, dN); }
  double noeud(int k, const int* dE, const int* dN) const { return F.noeud(k, dE, dN); }
};

} // namespace

// ----- keys -----------------------------------------------------------------------

double MaillageT::gainElementInitialFacteurs(int p, int e, const double* R1, const double* R2) const
{
  return Facteurs(*this, p, R1, R2, "gainElementInitialFacteurs").elementInitial(e);
}

double MaillageT::gainElementFacteurs(int p, int e, const int* elements, const int* noeuds, const double* R1,
                                      const double* R2) const
{
  return Facteurs(*this, p, R1, R2, "gainElementFacteurs").element(e, elements, noeuds);
}

double MaillageT::gainElementFacteursDistance(int p, int e, const int* elements, const int* noeuds,
                                              const int* distancesNoeuds, const int* distancesExternes,
                                              const double* R1, const double* R2) const
{
  return Facteurs(*this, p, R1, R2, "gainElementFacteursDistance")
      .elementDistance(e, elements, noeuds, distancesNoeuds, distancesExternes);
}

double MaillageT::gainNoeudInitialFacteurs(int p, int k, const double* R1, const double* R2) const
{
  return Facteurs(*this, p, R1, R2, "gainNoeudInitialFacteurs").noeudInitial(k);
}

double MaillageT::gainNoeudFacteurs(int p, int k, const int* elements, const int* noeuds, const double* R1,
                                    const double* R2) const
{
  return Facteurs(*this, p, R1, R2, "gainNoeudFacteurs").noeud(k, elements, noeuds);
}

double MaillageT::gainNoeudFacteursDistance(int p, int k, const int* elements, const int* noeuds,
                                            const int* distancesNoeuds, const double* R1, const double* R2) const
{
  return Facteurs(*this, p, R1, R2, "gainNoeudFacteursDistance").noeudDistance(k, elements, noeuds, distancesNoeuds);
}

// ----- distances --------------------------------------------------------------------

void MaillageT::initialiseDistances(int p, int* distancesElements, int* distancesNoeuds,
                                    int* distancesExternes) const
{
  initialise(Sommets(*this, "initialiseDistances"), p, distancesElements, distancesNoeuds, distancesExternes);
}

void MaillageT::propageDistance(int e, int* distancesElements, int* distancesNoeuds, int* distancesExternes) const
{
  propage(Sommets(*this, "propageDistance"), e, distancesElements, distancesNoeuds, distancesExternes);
}

// ----- choice ----------------------------------------------------------------------

void choixParGainsFacteursObserve(const MaillageT& m, int p, int& nbElementsChoisis, int& nbNoeudsChoisis,
                                  int* destinationsElements, int* destinationsNoeuds, const double* R1,
                                  const double* R2, const ObservateurChoix& observateur)
{
  const char* nom = "choixParGainsFacteurs";
  choix::verifieEntrees(m, nom);
  verifieFacteurs(nom, R1, R2);
  // No prepare() here: the four keys this loop uses read the connectivity directly and never ask
  // for a vertex slot.
  const Facteurs F(m, p, R1, R2, nom);
  choix::boucleGains(m, p, nom, ClesFacteurs{F}, nbElementsChoisis, nbNoeudsChoisis, destinationsElements,
                     destinationsNoeuds, observateur);
}

void MaillageT::choixParGainsFacteurs(int p, int& nbElementsChoisis, int& nbNoeudsChoisis, int* destinationsElements,
                                      int* destinationsNoeuds, const double* R1, const double* R2) const
{
  choixParGainsFacteursObserve(*this, p, nbElementsChoisis, nbNoeudsChoisis, destinationsElements,
                               destinationsNoeuds, R1, R2, ObservateurChoix());
}

// ----- two-sided refinement ----------------------------------------------------------

int MaillageT::raffinementFacteurs(double a, double b, int p, int nbElementsPartenaire, int nbNoeudsPartenaire,
                                   double C1, const double* R1, double C2, const double* R2,
                                   int* proprietairesElements, int* proprietairesNoeuds) const
{
  // Moves one entity at a time, node or element, to p or back, as long as the best score is
  // negative. The owner arrays are both input and result, and the return value is the number of
  // moves made.
  const char* nom = "raffinementFacteurs";
  if (!(C1 > 0.0) || !(C2 > 0.0))
    ErreurFatale("Erreur : %s : capacites %g (propre) et %g (partenaire), toutes deux doivent etre positives\n", nom,
                 C1, C2);
  choix::verifieEntrees(*this, nom);
  verifieFacteurs(nom, R1, R2);
  Facteurs F(*this, p, R1, R2, nom);
  F.prepare();
  const int r = rang, V = nbSommets, nE = F.nE, nN = F.nN;
  int* const oE = proprietairesElements;
  int* const oN = proprietairesNoeuds;

  // M: the entities on this side; P: those on the partner's, its own
  // included.
  long long M = 0, P = static_cast<long long>(nbElementsPartenaire) + nbNoeudsPartenaire;
  // Anything not owned by this process counts for the partner. Each move later shifts one unit, so
  // M + P stays constant.
  for (int e = 0; e < nE; ++e) ++(oE[e] == r ? M : P);
  for (int k = 1; k <= nN; ++k) ++(oN[k] == r ? M : P);

  std::vector<int> dE(static_cast<std::size_t>(nE)), dN(static_cast<std::size_t>(nN) + 1),
      dG(static_cast<std::size_t>(F.nG));
  // Must come before the first keys, which read these distances.
  initialise(F, p, dE.data(), dN.data(), dG.data());
  TableGains TE, TN;
  TE.initialise(nE, CLE_ABSENTE);
  TN.initialise(nN + 1, CLE_ABSENTE);
  for (int e = 0; e < nE; ++e) TE.changeCle(e, F.elementDistance(e, oE, oN, dN.data(), dG.data()));
  for (int k = 1; k <= nN; ++k) {
    const double x = F.noeudDistance(k, oE, oN, dN.data());
    if (x != CLE_ABSENTE) TN.changeCle(k, x);
  }
  // A partner without anything grows from a far element.
  if (P == 0) {
    // elementEloigne gives -1 for a mesh without nodes or elements, and no seed is then set. The
    // seed's zero distance pulls its vertices to 0, so its own nodes can receive finite keys once
    // an element around them moves.
    const int graine = elementEloigne();
    if (graine >= 0) {
      TE.changeCle(graine, static_cast<double>(V));
      dE[graine] = 0;
      propage(F, graine, dE.data(), dN.data(), dG.data());
      for (int j = 0; j < V; ++j) Sommets::distance(F.sommet(graine, j), dN.data(), dG.data()) = 0;
    }
  }

  struct Candidat
  {
    int entite = -1;
    double score = CLE_ABSENTE;
  };
  // The better of the two sides' first entities in key order: a move to the
  // partner against a move back, each scored by the change of the larger
  // capacity-relative load and its key; a tie goes to the move back.
  auto meilleur = [&](const TableGains& T, int debut, const int* cotes, long long compteIci, long long compteLa) {
    int ici, la;
    meilleursParCote(T, debut, cotes, r, ici, la, compteIci, compteLa);
    const double m = static_cast<double>(M), q = static_cast<double>(P);
    Candidat c;
    // Example with a = 1, b = 0, C1 = C2 = 1, M = 10 and P = 4: sending one entity scores max(5,
    // 9) - max(4, 10) = -1, a gain; taking one back scores max(11, 3) - max(10, 4) = +1. INT_MAX
    // means that side has no candidate.
    if (ici != INT_MAX)
      c = {ici, a * (std::max((q + 1) / C2, (m - 1) / C1) - std::max(q / C2, m / C1)) + b * T.donneCle(ici)};
    if (la != INT_MAX) {
      const double x = a * (std::max((m + 1) / C1, (q - 1) / C2) - std::max(m / C1, q / C2)) + b * T.donneCle(la);
      if (!(c.score < x)) c = {la, x};
    }
    return c;
  };

  int coups = 0;
  // With nothing on this side the refinement ends before any move, including moves back.
  if (M == 0) return coups;
  // Own entities of each kind, for the side walks.
  long long elementsIci = 0, noeudsIci = 0;
  for (int e = 0; e < nE; ++e) elementsIci += oE[e] == r;
  for (int k = 1; k <= nN; ++k) noeudsIci += oN[k] == r;
  // Takes the owner entry and the count of its kind by reference, so that both kinds share it. M,
  // P and the per-kind count must change together: the scores read the first two, the side walks
  // the third.
  auto bascule = [&](int& cote, long long& ici) {
    if (cote == r) {
      cote = p;
      --M;
      ++P;
      --ici;
    } else {
      cote = r;
      ++M;
      --P;
      ++ici;
    }
    ++coups;
  };
  int dernierNoeud = -1, dernierElement = -1;
  // The ceiling ends the loop even if scores stay negative.
  for (choix::Plafond plafond(nom, nE, nN); !plafond.atteint();) {
    const Candidat n = meilleur(TN, 1, oN, noeudsIci, nN - noeudsIci);
    const Candidat e = meilleur(TE, 0, oE, elementsIci, nE - elementsIci);
    // On equal scores the element moves. The negated test just below stops at zero as well as
    // above it, and on NaN.
    if (n.score < e.score) {
      if (!(n.score < 0.0)) break;
      const int k = n.entite;
      bascule(oN[k], noeudsIci);
      // The key becomes the opposite of the whole score, load term and weights included: a score
      // of -0.5 leaves +0.5. It is replaced by a computed key only when an element around k moves.
      TN.changeCle(k, -n.score);
      F.autour(k, [&](int x) {
        // The distances go first because the key computed next reads them.
        propage(F, x, dE.data(), dN.data(), dG.data());
        TE.changeCle(x, F.elementDistance(x, oE, oN, dN.data(), dG.data()));
      });
      // Stops when two successive node moves concern the same node, even with element moves in
      // between. The repeated move has already been applied and counted.
      if (k == dernierNoeud) break;
      dernierNoeud = k;
    } else {
      if (!(e.score < 0.0)) break;
      const int x = e.entite;
      bascule(oE[x], elementsIci);
      // The moved element is keyed without the distance term, until a move of one of its nodes
      // brings the distance key back.
      TE.changeCle(x, F.element(x, oE, oN));
      for (int j = 0; j < V; ++j) {
        const int k = F.sommet(x, j);
        // Ghosts have no entry in TN, hence the sign test. Distances do not change in this branch,
        // so a node still at LOIN stays without a key.
        if (k > 0) TN.changeCle(k, F.noeudDistance(k, oE, oN, dN.data()));
      }
      if (x == dernierElement) break;
      dernierElement = x;
    }
  }
  return coups;
}

} // namespace KvPartitionnement
