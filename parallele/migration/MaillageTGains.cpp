// Gain-driven choice strategies of a migration step: the hand-over band and
// the decision-stage re-assignment, both driven by two sorted gain tables.

#include "parallele/MaillageT.h"
#include "parallele/migration/GainsCommun.h"
#include "parallele/migration/TableGains.h"
#include "utilitaires/Messages.h"

#include <cstdint>
#include <vector>

namespace KvPartitionnement {

using Paire = PairOO<int, int>;

namespace {

// Adjacency weight of each strategy.
enum class Poids {
  Un,                   // every adjacency 1
  Qualite,              // the quality of the node involved
  QualiteCoteLocal,     // quality when the neighbour is on this process's side
  QualiteCotePartenaire // quality when the neighbour is on the partner's side
};

class MoteurGains : public DonneesGains
{
public:
  MoteurGains(const MaillageT& m, int partenaire, Poids poids, bool sigma, const int* coteE, const int* coteN)
      : DonneesGains(m, partenaire), poids(poids), sigma(sigma), coteE(coteE), coteN(coteN)
  {
  }

  // Quality weighting a vertex: sigma (strategy 18) keeps the quality of the
  // nodes the partner shares only.
  double qualiteSommet(Paire s) const
  {
    if (s.proc == me) return (sigma && !partageParP[s.numero]) ? 1.0 : qualiteNoeud(s.numero);
    return qualiteExterne(s);
  }
  double qualitePropre(int n) const { return (sigma && !partageParP[n]) ? 1.0 : qualiteNoeud(n); }

  double poidsAdjacence(double q, int coteVoisin) const
  {
    switch (poids) {
    case Poids::Un: return 1.0;
    case Poids::Qualite: return q;
    case Poids::QualiteCoteLocal: return coteVoisin != p ? q : 1.0;
    case Poids::QualiteCotePartenaire: return coteVoisin == p ? q : 1.0;
    }
    return 1.0;
  }
  double poidsElementsPartenaire(int n) const
  {
    switch (poids) {
    case Poids::Un: return 1.0;
    case Poids::QualiteCoteLocal: return 1.0;
    default: return qualitePropre(n);
    }
  }

  // cut(x) for element e on side s: + w for a neighbour on the same side,
  // - w for one on the other side. autreCote: a neighbour on the other side.
  double coupeElement(int e, int s, bool* autreCote = nullptr) const
  {
    double somme = 0.0;
    bool autre = false;
    for (int j = 0; j < V; ++j) {
      const Paire sommet = t[e * V + j];
      int cote;
      if (!coteSommet(sommet, cote)) continue;
      const double w = poidsAdjacence(qualiteSommet(sommet), cote);
      const bool meme = (cote == p) == (s == p);
      somme += meme ? w : -w;
      autre = autre || !meme;
    }
    if (autreCote) *autreCote = autre;
    return somme;
  }

  // Whether element e on side s has a neighbour on the other side: the
  // autreCote of coupeElement, without the weights.
  bool voisinAutreCote(int e, int s) const
  {
    for (int j = 0; j < V; ++j) {
      int cote;
      if (coteSommet(t[e * V + j], cote) && (cote == p) != (s == p)) return true;
    }
    return false;
  }

  // The side of a vertex: its node's side for a node of this process, the
  // partner for one of the partner's; false for a third process's node,
  // which has no side here.
  bool coteSommet(Paire sommet, int& cote) const
  {
    if (sommet.proc == me)
      cote = coteN[sommet.numero];
    else if (sommet.proc == p)
      cote = p;
    else
      return false;
    return true;
  }

  double coupeNoeud(int n, int s, bool* autreCote = nullptr) const
  {
    double somme = 0.0;
    bool autre = false;
    const double q = qualitePropre(n);
    for (int x = tete[n]; x >= 0; x = suivant[x]) {
      const int k = elementDeLEntree(x, V);
      if (k >= nE) continue;
      const int cote = coteE[k];
      const double w = poidsAdjacence(q, cote);
      const bool meme = (cote == p) == (s == p);
      somme += meme ? w : -w;
      autre = autre || !meme;
    }
    if (cp[n] > 0) somme += cp[n] * poidsElementsPartenaire(n) * (s == p ? 1.0 : -1.0);
    if (cp[n] > 0 && s != p) autre = true;
    return somme;
  }

  // Weight of a node in the key shifts of strategies 1 and 2.
  double poidsDecalage(int n) const { return poids == Poids::Un ? 1.0 : qualiteNoeud(n); }

  Poids poids;
  bool sigma;
  const int* coteE;
  const int* coteN;
};

Poids poidsBande(int strategie)
{
  return strategie == 1 ? Poids::Un : strategie == 2 ? Poids::Qualite : Poids::QualiteCotePartenaire;
}

// Cost signs by balance state (etatEquilibre): this process's entity, the
// partner's.
constexpr double KAPPA_LOCAL[6] = {0, -1, 0, 1, 1, 1};
constexpr double KAPPA_PARTENAIRE[6] = {0, 1, 1, 1, 0, -1};

// Whether the chains that ElementsVoisins walks are there.
bool chainesPresentes(const MoteurGains& g) { return g.tete && g.suivant && (g.nG == 0 || g.teteExterne); }

// The local elements around the ghosts of process `proc`.
void ajouteFantomes(ElementsVoisins& voisins, const MoteurGains& g, int proc)
{
  for (int k = 0; k < g.nG; ++k)
    if (g.equi[k].proc == proc) voisins.ajouteChaine(g.teteExterne[k]);
}

// The elements and nodes on the partner's side (owner p), ascending.
struct CotePartenaire
{
  std::vector<int> elements, noeuds;

  CotePartenaire(int nE, int nN, const int* oE, const int* oN, int p)
  {
    for (int e = 0; e < nE; ++e)
      if (oE[e] == p) elements.push_back(e);
    for (int n = 1; n <= nN; ++n)
      if (oN[n] == p) noeuds.push_back(n);
  }
  // Own and partner counts of the element (0) and node (1) tables, the
  // partner's own entities (Ep, Np) added to its side.
  void compte(int nE, int nN, int Ep, int Np, long long propres[2], long long partenaire[2]) const
  {
    const long long nbE = static_cast<long long>(elements.size()), nbN = static_cast<long long>(noeuds.size());
    propres[0] = nE - nbE;
    propres[1] = nN - nbN;
    partenaire[0] = Ep + nbE;
    partenaire[1] = Np + nbN;
  }
};

// The nodes that enter the node table, ascending: those the partner shares
// (own side) and those with one of their elements on the other side. A node
// of this side has one when a partner-side element names it, a node of the
// partner's side when its chain holds a local element of this side; without
// the chains, the sides around each node come from one pass over the
// connectivity.
std::vector<int> noeudsEntrants(const MoteurGains& g, const int* oE, const int* oN, int p, const CotePartenaire& c)
{
  // Bit 1: an element of this side around the node, bit 2: one of the partner's.
  std::vector<unsigned char> cotesAutour(static_cast<std::size_t>(g.nN) + 1, 0);
  auto marque = [&](int e, unsigned char bit) {
    for (int j = 0; j < g.V; ++j) {
      const Paire s = g.t[e * g.V + j];
      if (s.proc == g.me && s.numero >= 1 && s.numero <= g.nN) cotesAutour[s.numero] |= bit;
    }
  };
  if (chainesPresentes(g)) {
    for (int e : c.elements) marque(e, 2);
    for (int n : c.noeuds) {
      for (int x = g.tete[n]; x >= 0; x = g.suivant[x]) {
        const int k = elementDeLEntree(x, g.V);
        if (k < g.nE && oE[k] != p) {
          cotesAutour[n] |= 1;
          break;
        }
      }
    }
  } else {
    for (int e = 0; e < g.nE; ++e) marque(e, oE[e] == p ? 2 : 1);
  }
  std::vector<int> entrants;
  for (int n = 1; n <= g.nN; ++n) {
    const bool local = oN[n] != p;
    if ((local && g.partageParP[n]) || (cotesAutour[n] & (local ? 2 : 1)) != 0) entrants.push_back(n);
  }
  return entrants;
}

// The table holding the lowest key (elements on a tie) and that key.
int choisitTable(const TableGainsCotes T[2], int nE, int nN, double& kmin)
{
  const double noeudMin = nN >= 1 ? T[1].donneClePremier() : CLE_ABSENTE;
  const double elemMin = nE >= 1 ? T[0].donneClePremier() : CLE_ABSENTE;
  const int table = elemMin > noeudMin ? 1 : 0;
  kmin = table == 1 ? noeudMin : elemMin;
  return table;
}

// Moves one entity to the other side and updates its table's counts.
void bascule(int* cote, int p, int me, long long& propres, long long& partenaire)
{
  if (*cote == p) {
    *cote = me;
    ++propres;
    --partenaire;
  } else {
    *cote = p;
    --propres;
    ++partenaire;
  }
}

// Tables of a decision: entries on the partner's side in side 1.
void initialiseTables(TableGainsCotes T[2], int nE, int nN, const CotePartenaire& c)
{
  T[0].initialise(nE, c.elements);
  T[1].initialise(nN + 1, c.noeuds);
}

// The balance terms of a table in state `etat`: a x the cost signs.
void fixeEtat(TableGainsCotes& tab, int etat, double a)
{
  tab.fixeBiais(a * KAPPA_LOCAL[etat], a * KAPPA_PARTENAIRE[etat]);
}

// A changed balance state changes the balance terms of its table only: the
// stored keys leave them out.
void changeEtat(TableGainsCotes& tab, int& etat, int nouvelEtat, double a)
{
  if (nouvelEtat == etat) return;
  etat = nouvelEtat;
  fixeEtat(tab, etat, a);
}

// The same entity chosen twice in a row undoes itself: both choices are dropped.
bool repete(int table, int x, int& precedent, int& compteur)
{
  const int identite = table == 1 ? -x : x + 1;
  if (identite == precedent) {
    compteur -= 2;
    return true;
  }
  precedent = identite;
  return false;
}

} // namespace

int MaillageT::bandeGains(int strategie, int p, int& nbElementsMarques, int& nbNoeudsMarques, int* marquesElements,
                          int* marquesNoeuds)
{
  const char* nom = strategie == 1 ? "bandeGains1" : strategie == 2 ? "bandeGains2" : "bandeGains3";
  MoteurGains g(*this, p, poidsBande(strategie), false, marquesElements, marquesNoeuds);
  const int nE = g.nE, nN = g.nN;
  nbElementsMarques = nbNoeudsMarques = 0;
  TableGains TE, TN;
  TE.initialise(nE, CLE_ABSENTE);
  TN.initialise(nN + 1, CLE_ABSENTE);
  // The elements with a node of the partner's, ascending.
  PremieresCles premieres;
  auto entreElement = [&](int e) {
    bool partenaire = false;
    for (int j = 0; j < g.V; ++j) partenaire = partenaire || g.t[e * g.V + j].proc == p;
    if (partenaire) premieres.ajoute(e, g.coupeElement(e, -1));
  };
  if (chainesPresentes(g)) {
    ElementsVoisins voisins(g.nE, g.V, g.suivant);
    ajouteFantomes(voisins, g, p);
    voisins.parcourt(entreElement);
  } else {
    for (int e = 0; e < nE; ++e) entreElement(e);
  }
  premieres.donne(TE);
  for (int n = 1; n <= nN; ++n)
    if (g.partageParP[n]) premieres.ajoute(n, g.coupeNoeud(n, -1));
  premieres.donne(TN);

  const long long limite = 20LL * (nE + nN + 1);
  int precedent = 0;
  for (long long choix = 0;; ++choix) {
    if (choix >= limite) {
      Avertissement("Attention : %s : arret apres %lld choix\n", nom, choix);
      break;
    }
    const double noeudMin = nN >= 1 ? TN.donneClePremier() : CLE_ABSENTE;
    const double elemMin = nE >= 1 ? TE.donneClePremier() : CLE_ABSENTE;
    const bool noeud = elemMin > noeudMin;
    const double kmin = noeud ? noeudMin : elemMin;
    if (!(kmin <= 0.0)) break;
    int identite;
    if (noeud) {
      const int n = TN.donnePremier();
      if (marquesNoeuds[n] == p) {
        marquesNoeuds[n] = -1;
        --nbNoeudsMarques;
      } else {
        marquesNoeuds[n] = p;
        ++nbNoeudsMarques;
      }
      TN.changeCle(n, strategie == 3 ? g.coupeNoeud(n, marquesNoeuds[n]) : -kmin);
      for (int x = g.tete[n]; x >= 0; x = g.suivant[x]) {
        const int k = x / g.V;
        if (k < nE) TE.changeCle(k, g.coupeElement(k, marquesElements[k]));
      }
      identite = -n;
    } else {
      const int e = TE.donnePremier();
      if (marquesElements[e] == p) {
        marquesElements[e] = -1;
        --nbElementsMarques;
      } else {
        marquesElements[e] = p;
        ++nbElementsMarques;
      }
      TE.changeCle(e, strategie == 3 ? g.coupeElement(e, marquesElements[e]) : -kmin);
      for (int j = 0; j < g.V; ++j) {
        const Paire s = g.t[e * g.V + j];
        if (s.proc != rang) continue;
        const int n = s.numero;
        if (strategie != 3 && TN.donneCle(n) != CLE_ABSENTE) {
          const double w = g.poidsDecalage(n);
          TN.ajouteACle(n, marquesNoeuds[n] == marquesElements[e] ? w : -w);
        } else {
          TN.changeCle(n, g.coupeNoeud(n, marquesNoeuds[n]));
        }
      }
      identite = e + 1;
    }
    if (identite == precedent) break;
    precedent = identite;
  }
  return 0;
}

void MaillageT::bandeGains1(int p, int& nE, int& nN, int* mE, int* mN) { bandeGains(1, p, nE, nN, mE, mN); }
void MaillageT::bandeGains2(int p, int& nE, int& nN, int* mE, int* mN) { bandeGains(2, p, nE, nN, mE, mN); }
void MaillageT::bandeGains3(int p, int& nE, int& nN, int* mE, int* mN) { bandeGains(3, p, nE, nN, mE, mN); }

int MaillageT::reaffectationGains(int strategie, double a, double b, int p, int Ep, int Np, int* proprietairesElements,
                                  int* proprietairesNoeuds)
{
  const char* nom = strategie == 1   ? "reaffectationGains1"
                    : strategie == 2 ? "reaffectationGains2"
                    : strategie == 3 ? "reaffectationGains3"
                                     : "reaffectationGains18";
  const Poids poids = strategie == 1   ? Poids::Un
                      : strategie == 2 ? Poids::Qualite
                      : strategie == 3 ? Poids::QualiteCoteLocal
                                       : Poids::QualiteCotePartenaire;
  int* const oE = proprietairesElements;
  int* const oN = proprietairesNoeuds;
  MoteurGains g(*this, p, poids, strategie == 18, oE, oN);
  const int nE = g.nE, nN = g.nN, me = rang;

  // The partner's side as the rule starts, in one pass over the owners: the
  // counts, the entering entities and the tables' sides read it.
  const CotePartenaire cotePartenaire(nE, nN, oE, oN, p);
  // counts[0]: elements (own, partner), counts[1]: nodes
  long long propres[2], partenaire[2];
  cotePartenaire.compte(nE, nN, Ep, Np, propres, partenaire);
  int etat[2] = {etatEquilibre(propres[0] - partenaire[0]), etatEquilibre(propres[1] - partenaire[1])};
  auto kappa = [&](int table, int cote) { return cote == p ? KAPPA_PARTENAIRE[etat[table]] : KAPPA_LOCAL[etat[table]]; };
  auto cleElement = [&](int e, bool* autre = nullptr) { return b * g.coupeElement(e, oE[e], autre) + a * kappa(0, oE[e]); };
  auto cleNoeud = [&](int n, bool* autre = nullptr) { return b * g.coupeNoeud(n, oN[n], autre) + a * kappa(1, oN[n]); };

  // Only elements with a neighbour across enter: the others' keys are not
  // computed. With nothing to enter, the loop below would stop at its first
  // test: the tables are not built. An element of this side has one when one
  // of its nodes is the partner's or on the partner's side: it is on that
  // node's chain.
  std::vector<int> elementsEntrants;
  if (chainesPresentes(g)) {
    ElementsVoisins voisins(g.nE, g.V, g.suivant);
    for (int e : cotePartenaire.elements) voisins.ajoute(e);
    for (int n : cotePartenaire.noeuds) voisins.ajouteChaine(g.tete[n]);
    ajouteFantomes(voisins, g, p);
    voisins.parcourt([&](int e) {
      if (g.voisinAutreCote(e, oE[e])) elementsEntrants.push_back(e);
    });
  } else {
    for (int e = 0; e < nE; ++e)
      if (g.voisinAutreCote(e, oE[e])) elementsEntrants.push_back(e);
  }
  const std::vector<int> entrants = noeudsEntrants(g, oE, oN, p, cotePartenaire);
  if (elementsEntrants.empty() && entrants.empty()) return 0;
  TableGainsCotes T[2];
  initialiseTables(T, nE, nN, cotePartenaire);
  for (int t = 0; t < 2; ++t) fixeEtat(T[t], etat[t], a);
  PremieresCles premieres;
  for (int e : elementsEntrants) premieres.ajoute(e, cleElement(e));
  premieres.donne(T[0]);
  for (int n : entrants) premieres.ajoute(n, cleNoeud(n));
  premieres.donne(T[1]);

  const long long limite = 20LL * (nE + nN + 1);
  int compteur = 0, precedent = 0;
  for (long long choix = 0;; ++choix) {
    if (choix >= limite) {
      Avertissement("Attention : %s : arret apres %lld choix\n", nom, choix);
      break;
    }
    double kmin;
    const int table = choisitTable(T, nE, nN, kmin);
    if (strategie == 1 ? !(kmin < 0.0) : !(kmin <= 0.0)) break;
    ++compteur;
    TableGainsCotes& tab = T[table];
    const int x = tab.donnePremier();
    bascule(table == 0 ? &oE[x] : &oN[x], p, me, propres[table], partenaire[table]);
    tab.changeCote(x);
    const int nouvelEtat = etatEquilibre(propres[table] - partenaire[table]);
    if (strategie == 1 || strategie == 2)
      tab.changeCle(x, -kmin);
    else
      tab.changeCle(x, table == 0 ? cleElement(x) : cleNoeud(x));

    if (table == 1) {
      for (int c = g.tete[x]; c >= 0; c = g.suivant[c]) {
        const int k = c / g.V;
        if (k < nE) T[0].changeCle(k, cleElement(k));
      }
    } else {
      for (int j = 0; j < g.V; ++j) {
        const Paire s = g.t[x * g.V + j];
        if (s.proc != me) continue;
        const int n = s.numero;
        if ((strategie == 1 || strategie == 2) && T[1].donneCle(n) != CLE_ABSENTE) {
          const double w = 2.0 * b * g.poidsDecalage(n);
          T[1].ajouteACle(n, (oN[n] == p) == (oE[x] == p) ? w : -w);
        } else {
          T[1].changeCle(n, cleNoeud(n));
        }
      }
    }

    changeEtat(tab, etat[table], nouvelEtat, a);
    if (repete(table, x, precedent, compteur)) break;
  }
  return compteur;
}

int MaillageT::reaffectationGains1(double a, double b, int p, int Ep, int Np, int* oE, int* oN)
{
  return reaffectationGains(1, a, b, p, Ep, Np, oE, oN);
}
int MaillageT::reaffectationGains2(double a, double b, int p, int Ep, int Np, int* oE, int* oN)
{
  return reaffectationGains(2, a, b, p, Ep, Np, oE, oN);
}
int MaillageT::reaffectationGains3(double a, double b, int p, int Ep, int Np, int* oE, int* oN)
{
  return reaffectationGains(3, a, b, p, Ep, Np, oE, oN);
}
int MaillageT::reaffectationGains18(double a, double b, int p, int Ep, int Np, int* oE, int* oN)
{
  return reaffectationGains(18, a, b, p, Ep, Np, oE, oN);
}

namespace {

// Marks of indices 0..n-1 that a new generation clears all at once: one bit
// per index, and the list of those set since, so that the clearing costs
// what the setting did rather than a pass over all of them.
class MarquesGeneration
{
public:
  explicit MarquesGeneration(int n) : mots((static_cast<std::size_t>(n > 0 ? n : 0) + 63) / 64, 0) {}

  bool marquee(int i) const { return (mots[static_cast<std::size_t>(i) >> 6] >> (i & 63)) & 1; }
  void pose(int i)
  {
    std::uint64_t& mot = mots[static_cast<std::size_t>(i) >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (i & 63);
    if (mot & bit) return;
    mot |= bit;
    posees.push_back(i);
  }
  void retire(int i) { mots[static_cast<std::size_t>(i) >> 6] &= ~(std::uint64_t{1} << (i & 63)); }
  void nouvelleGeneration()
  {
    for (int i : posees) retire(i);
    posees.clear();
  }

private:
  std::vector<std::uint64_t> mots;
  std::vector<int> posees; // set since the last generation, some maybe cleared since
};

// Strategies 4 and 5: the frame of the re-assignment above, an own vertex
// judged by its depth level from the interface with p rather than by its
// owner mark, the moving region followed as a front. Strategy 4 weighs by
// the qualities, strategy 5 counts: each has its own copy of the rule, the
// weights and the tests on them fixed at compile time.
template <bool qualites>
int regleProfondeur(const MaillageT& m, double a, double b, int p, int Ep, int Np, int* proprietairesElements,
                    int* proprietairesNoeuds, int graine)
{
  const char* nom = qualites ? "reaffectationGains4" : "reaffectationGains5";
  int* const oE = proprietairesElements;
  int* const oN = proprietairesNoeuds;
  MoteurGains g(m, p, qualites ? Poids::Qualite : Poids::Un, false, oE, oN);
  const int nE = g.nE, nN = g.nN, me = m.donneRang(), V = g.V;
  auto w = [&](Paire s) { return qualites ? g.qualiteSommet(s) : 1.0; };
  auto wN = [&](int n) { return qualites ? g.qualiteNoeud(n) : 1.0; };
  const bool termeProfondeur = qualites || m.donneDimension() > 1;

  std::vector<int> lambdaN(static_cast<std::size_t>(nN) + 1, 0), lambdaE(nE, 0), lambdaG(g.nG, 0);

  // The partner's side as the rule starts: the counts, the entering nodes
  // and the tables' sides read it.
  const CotePartenaire cotePartenaire(nE, nN, oE, oN, p);
  long long propres[2], partenaire[2];
  cotePartenaire.compte(nE, nN, Ep, Np, propres, partenaire);
  int etat[2] = {etatEquilibre(propres[0] - partenaire[0]), etatEquilibre(propres[1] - partenaire[1])};
  auto kappa = [&](int table, int cote) { return cote == p ? KAPPA_PARTENAIRE[etat[table]] : KAPPA_LOCAL[etat[table]]; };
  auto cleNoeud = [&](int n) { return b * g.coupeNoeud(n, oN[n]) + a * kappa(1, oN[n]); };
  const bool partenaireVide = partenaire[0] == 0 && partenaire[1] == 0;

  TableGainsCotes T[2];
  initialiseTables(T, nE, nN, cotePartenaire);
  for (int t = 0; t < 2; ++t) fixeEtat(T[t], etat[t], a);
  const double ecart = qualites ? 0.0001 : 0.0;
  PremieresCles premieres;
  auto entreElement = [&](int e) {
    const bool local = oE[e] != p;
    double s = 0.0;
    bool entre = false;
    for (int j = 0; j < V; ++j) {
      const Paire v = g.t[e * V + j];
      if (v.proc == p) {
        s += local ? -w(v) : w(v);
        if (local) {
          lambdaE[e] = 1;
          entre = true;
        }
      } else if (v.proc == me) {
        const int n = v.numero;
        if (g.partageParP[n]) {
          if (qualites)
            s += local ? -(w(v) - ecart) : (w(v) + ecart);
          else
            s += local ? -0.9999 : 1.0001;
          lambdaN[n] = 1;
          entre = true;
        } else {
          s += local ? w(v) : -w(v);
        }
      } else if (!qualites) {
        const int k = g.positionExterne(v);
        if (k >= 0) lambdaG[k] = 1;
      }
    }
    if (entre) premieres.ajoute(e, b * s + a * kappa(0, oE[e]));
  };
  // Only the elements next to the partner's nodes or to the nodes it shares
  // get a key or a level; a third process's ghost takes its level from any
  // local element around it.
  if (chainesPresentes(g)) {
    ElementsVoisins voisins(g.nE, g.V, g.suivant);
    ajouteFantomes(voisins, g, p);
    for (int n = 1; n <= nN; ++n)
      if (g.partageParP[n]) voisins.ajouteChaine(g.tete[n]);
    voisins.parcourt(entreElement);
    for (int k = 0; k < g.nG && !qualites; ++k) {
      if (g.equi[k].proc == p) continue;
      for (int c = g.teteExterne[k]; c >= 0; c = g.suivant[c])
        if (elementDeLEntree(c, V) < nE) {
          lambdaG[k] = 1;
          break;
        }
    }
  } else {
    for (int e = 0; e < nE; ++e) entreElement(e);
  }
  premieres.donne(T[0]);
  if (!(qualites && partenaireVide))
    for (int n : noeudsEntrants(g, oE, oN, p, cotePartenaire)) premieres.ajoute(n, cleNoeud(n));
  premieres.donne(T[1]);
  // Seed of an empty partner (and of strategy 5 on request): a far element.
  if (partenaireVide || (!qualites && graine != 0)) {
    const int e0 = m.elementEloigne();
    if (e0 >= 0) T[0].changeCle(e0, V * b + a * KAPPA_LOCAL[etat[0]]);
  }

  // Key of element k from the levels of its own vertices.
  auto recalculeElement = [&](int k) {
    const bool local = oE[k] != p;
    double s = 0.0;
    bool bord = false;
    for (int j = 0; j < V; ++j) {
      const Paire v = g.t[k * V + j];
      if (v.proc == p) {
        s += local ? -w(v) : w(v);
        bord = true;
      } else if (v.proc == me) {
        const int n = v.numero;
        if (lambdaN[n] != 0) {
          if (local) {
            s += -w(v) + (termeProfondeur ? 0.0001 * lambdaN[n] : 0.0);
            bord = true;
          } else {
            s += w(v);
          }
        } else if (local) {
          s += w(v);
        } else {
          bord = true;
        }
      }
    }
    if (bord) T[0].changeCle(k, b * s + a * kappa(0, oE[k]));
  };
  // An element's key reads its own owner, the levels of its own vertices and
  // the balance state of the elements. A generation lasts while the state
  // stays. Element k is marked in `calcules` once recalculated in this
  // generation: while neither its owner, nor one of those levels (each set
  // once, its chain walked at once), nor the state has changed since,
  // recalculating it would give the key it holds.
  MarquesGeneration calcules(nE);
  // The chain of a vertex (own node n at n, ghost k at nN + 1 + k) is marked
  // in `parcourues` once walked whole in this generation, the moved element
  // on it: every element on it then had a level and its key. Until the state
  // changes, the element moved since is the only one there whose key can be
  // out of date (a new level walks its chain whole): it is recalculated alone.
  MarquesGeneration parcourues(nN + 1 + g.nG);

  int compteur = 0, precedent = 0;
  if (!qualites && propres[0] == 0 && propres[1] == 0) return 0;
  const long long limite = 20LL * (nE + nN + 1);
  for (long long choix = 0;; ++choix) {
    if (choix >= limite) {
      Avertissement("Attention : %s : arret apres %lld choix\n", nom, choix);
      break;
    }
    double kmin;
    const int table = choisitTable(T, nE, nN, kmin);
    if (qualites ? !(kmin <= 0.0) : !(kmin < 0.0)) break;
    ++compteur;
    TableGainsCotes& tab = T[table];
    const int x = tab.donnePremier();
    bascule(table == 0 ? &oE[x] : &oN[x], p, me, propres[table], partenaire[table]);
    tab.changeCote(x);
    const int nouvelEtat = etatEquilibre(propres[table] - partenaire[table]);
    tab.changeCle(x, -kmin);

    if (table == 0) {
      calcules.retire(x);
      for (int j = 0; j < V; ++j) {
        const Paire v = g.t[x * V + j];
        int niveau, teteMarche, indice;
        bool nouveauNiveau = false;
        if (v.proc == me) {
          const int n = v.numero;
          indice = n;
          if (lambdaN[n] == 0) {
            lambdaN[n] = lambdaE[x] + 1;
            nouveauNiveau = true;
          }
          niveau = lambdaN[n];
          teteMarche = g.tete[n];
          if (T[1].donneCle(n) != CLE_ABSENTE) {
            const double d = 2.0 * b * wN(n);
            T[1].ajouteACle(n, oN[n] == oE[x] ? d : -d);
          } else {
            T[1].changeCle(n, cleNoeud(n));
          }
        } else {
          const int k = g.positionExterne(v);
          if (k < 0) continue;
          indice = nN + 1 + k;
          teteMarche = g.teteExterne ? g.teteExterne[k] : -1;
          if (qualites) {
            niveau = lambdaE[x] + 1;
          } else {
            if (lambdaG[k] == 0) lambdaG[k] = lambdaE[x] + 1;
            niveau = lambdaG[k];
          }
        }
        if (!nouveauNiveau && parcourues.marquee(indice)) {
          if (!calcules.marquee(x)) {
            recalculeElement(x);
            calcules.pose(x);
          }
          continue;
        }
        bool vu = false;
        for (int c = teteMarche; c >= 0; c = g.suivant[c]) {
          const int k = elementDeLEntree(c, V);
          if (k >= nE) continue;
          if (lambdaE[k] == 0) lambdaE[k] = niveau;
          if (nouveauNiveau || !calcules.marquee(k)) {
            recalculeElement(k);
            calcules.pose(k);
          }
          vu = vu || k == x;
        }
        if (vu)
          parcourues.pose(indice);
        else
          parcourues.retire(indice);
      }
    }

    if (table == 0 && nouvelEtat != etat[0]) {
      calcules.nouvelleGeneration();
      parcourues.nouvelleGeneration();
    }
    changeEtat(tab, etat[table], nouvelEtat, a);
    if (repete(table, x, precedent, compteur)) break;
  }
  return compteur;
}

} // namespace

int MaillageT::reaffectationProfondeur(int strategie, double a, double b, int p, int Ep, int Np,
                                       int* proprietairesElements, int* proprietairesNoeuds, int graine)
{
  if (strategie == 4)
    return regleProfondeur<true>(*this, a, b, p, Ep, Np, proprietairesElements, proprietairesNoeuds, graine);
  return regleProfondeur<false>(*this, a, b, p, Ep, Np, proprietairesElements, proprietairesNoeuds, graine);
}

int MaillageT::reaffectationGains4(double a, double b, int p, int Ep, int Np, int* oE, int* oN)
{
  return reaffectationProfondeur(4, a, b, p, Ep, Np, oE, oN, 0);
}
int MaillageT::reaffectationGains5(double a, double b, int p, int Ep, int Np, int* oE, int* oN, int graine)
{
  return reaffectationProfondeur(5, a, b, p, Ep, Np, oE, oN, graine);
}

} // namespace KvPartitionnement
