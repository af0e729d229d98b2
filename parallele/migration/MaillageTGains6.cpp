// Choice strategy 6 of a migration step: around every node the elements
// should fall on one side of the interface with the partner as much as
// possible, weighted by the node quality. Both stages take, again and again,
// the element or node whose toggle has the most negative key; the decision
// stage adds a balance term that pushes both processes' counts together.

#include "parallele/MaillageT.h"
#include "parallele/migration/GainsCommun.h"
#include "parallele/migration/CycleChoix.h"
#include "parallele/migration/TableGains.h"
#include "utilitaires/Messages.h"

#include <cstdint>
#include <vector>

namespace KvPartitionnement {

using Paire = PairOO<int, int>;

namespace {

// What the keys read of the mesh around a vertex: q the local elements
// around it, r the partner's elements around it, w its quality, and its
// chain. Asked for one key it walks the sharing lists; a whole rule reads
// the partner's counts once (prepare).
class Sommets6
{
public:
  Sommets6(const MaillageT& m, int partenaire, const char* nom)
      : nom(nom), p(partenaire), me(m.donneRang()), V(m.donneNbSommets()), nE(m.nbElementsLocaux()),
        nN(m.donneNbNoeuds()), nG(m.nbNoeudsRecouvrement()), t(m.connectivite()), tete(m.donneTeteInverse()),
        suivant(m.donneSuivantInverse()), teteG(m.donneTeteInverseExterne()), nbN(m.donneNbElementsParNoeud()),
        nbG(m.donneNbElementsParNoeudExterne()), qN(m.donneQualiteN()), qG(m.donneQualiteNoeudsExternes()),
        equi(m.noeudsRecouvrement()), procs(m.donneProcsNoeuds()), comptes(m.donneCorrespondances()),
        listes(m.donneListesNoeudsExternes()), effectifs(m.donneListesNbElementsExternes())
  {
    if ((nN > 0 && (!tete || !nbN)) || (nE > 0 && !m.aInverse()) || (nG > 0 && (!teteG || !nbG)))
      ErreurFatale("Erreur : %s : les chaines noeud-elements manquent (prepareMigration)\n", nom);
    if (nN > 0 && procs && !comptes)
      ErreurFatale("Erreur : %s : les effectifs des noeuds partages manquent (calculeCorrespondances)\n", nom);
    if (nG > 0 && (!listes || !effectifs))
      ErreurFatale("Erreur : %s : les listes des processus tenant les noeuds fantomes manquent "
                   "(construitListesNoeudsExternes)\n",
                   nom);
  }

  void prepare()
  {
    rN.assign(static_cast<std::size_t>(nN) + 1, 0);
    rG.assign(static_cast<std::size_t>(nG), 0);
    for (int k = 1; k <= nN; ++k) rN[k] = litPropre(k);
    for (int g = 0; g < nG; ++g) rG[g] = litFantome(g);
  }

  // Facts of vertex s; its chain head in `chaine`, its row in the arrays
  // per vertex (own nodes by number, then the ghosts) in `indice`.
  void sommet(Paire s, int& q, int& r, int& w, int& chaine) const
  {
    int indice;
    sommet(s, q, r, w, chaine, indice);
  }
  void sommet(Paire s, int& q, int& r, int& w, int& chaine, int& indice) const
  {
    if (s.proc == me) {
      if (s.numero < 1 || s.numero > nN)
        ErreurFatale("Erreur : %s : sommet (%d, %d) hors des noeuds 1..%d\n", nom, s.numero, s.proc, nN);
      q = nbN[s.numero];
      r = rN.empty() ? litPropre(s.numero) : rN[s.numero];
      w = qN ? qN[s.numero] : 1;
      chaine = tete[s.numero];
      indice = s.numero;
      return;
    }
    const int g = rechercheDichotomiquePaire(s, nG, equi);
    if (g < 0) ErreurFatale("Erreur : %s : le sommet (%d, %d) n'est pas un noeud fantome\n", nom, s.numero, s.proc);
    q = nbG[g];
    r = rG.empty() ? litFantome(g) : rG[g];
    w = qG ? qG[g] : 1;
    chaine = teteG[g];
    indice = nN + 1 + g;
  }

  // f(v) for every local element on the chain from `chaine`.
  template <class F>
  void autour(int chaine, F f) const
  {
    for (int x = chaine; x >= 0; x = suivant[x]) {
      const int v = elementDeLEntree(x, V);
      if (v < nE) f(v);
    }
  }

  double interface(int e) const
  {
    double cle = 0.0;
    bool partage = false;
    for (int j = 0; j < V; ++j) {
      int q, r, w, chaine;
      sommet(t[static_cast<std::ptrdiff_t>(e) * V + j], q, r, w, chaine);
      const long long d = static_cast<long long>(q) - r;
      cle += static_cast<double>(w * (d * d - (d - 2) * (d - 2))) / static_cast<double>(q + r);
      partage = partage || r != 0;
    }
    return partage ? cle : CLE_ABSENTE;
  }

  // The counts around each vertex of bascule while the element marks stay
  // as they are (the first keys of a rule): each vertex's chain is walked
  // once, however many elements around it are keyed.
  class Effectifs
  {
  public:
    explicit Effectifs(const Sommets6& S)
        : partent(static_cast<std::size_t>(S.nN) + 1 + S.nG, -1), restent(partent.size(), 0)
    {
    }
    bool connu(int indice) const { return partent[indice] >= 0; }
    std::vector<long long> partent, restent;
  };

  // An entity goes when its entry is p (marks or owners alike).
  double bascule(int e, const int* elements, const int* noeuds, Effectifs* fixes = nullptr) const
  {
    const bool part = elements[e] == p;
    bool eligible = false;
    for (int j = 0; j < V && !eligible; ++j) {
      const Paire s = t[static_cast<std::ptrdiff_t>(e) * V + j];
      if (part)
        eligible = s.proc == me && noeuds[s.numero] != p;
      else
        eligible = s.proc != me || noeuds[s.numero] == p;
    }
    if (!eligible) return CLE_ABSENTE;
    double cle = 0.0;
    bool autreCote = false;
    for (int j = 0; j < V; ++j) {
      int q, r, w, chaine, indice;
      sommet(t[static_cast<std::ptrdiff_t>(e) * V + j], q, r, w, chaine, indice);
      long long partent = r, restent = 0;
      if (fixes && fixes->connu(indice)) {
        partent = fixes->partent[indice];
        restent = fixes->restent[indice];
      } else {
        autour(chaine, [&](int v) { ++(elements[v] == p ? partent : restent); });
        if (fixes) {
          fixes->partent[indice] = partent;
          fixes->restent[indice] = restent;
        }
      }
      const long long c = restent - partent;
      const long long delta = part ? c * c - (c + 2) * (c + 2) : c * c - (c - 2) * (c - 2);
      cle += static_cast<double>(w * delta) / static_cast<double>(restent + partent);
      autreCote = autreCote || partent != 0;
    }
    return autreCote ? cle : CLE_ABSENTE;
  }

  const char* nom;
  const int p, me, V, nE, nN, nG;
  const Paire* t;
  const int* tete;
  const int* suivant;
  const int* teteG;
  const int* nbN;
  const int* nbG;
  const int* qN;
  const int* qG;
  const Paire* equi;

private:
  // The partner's entry in a list of processes and its parallel counts.
  int entree(const NoeudListe* l, const NoeudListe* c, int n, const char* quoi) const
  {
    for (; l; l = l->suivant, c = c->suivant) {
      if (!c) ErreurFatale("Erreur : %s : le %s %d a moins d'effectifs que de processus\n", nom, quoi, n);
      if (l->valeur == p) return c->valeur;
    }
    return 0;
  }
  int litPropre(int k) const { return procs ? entree(procs[k], comptes ? comptes[k] : nullptr, k, "noeud") : 0; }
  int litFantome(int g) const { return entree(listes[g], effectifs[g], g, "noeud fantome"); }

  NoeudListe** procs;
  NoeudListe** comptes;
  NoeudListe** listes;
  NoeudListe** effectifs;
  std::vector<int> rN, rG;
};

// A loop back in a state it has been in would pick the same entities for
// ever: it stops there, saying so (CycleChoix). Nothing else stops it but
// the rule's own two ends.
void arretCycle(const CycleChoix& cycle, const char* nom)
{
  Avertissement("Attention : %s : arret apres %lld choix : les choix reviennent a un etat deja atteint et se "
                "repeteraient sans fin\n",
                nom, cycle.donneTours());
}

// A table's entries in position order with their keys, for a copy of the
// whole state.
void copieTable(const TableGains& t, std::vector<std::uint64_t>& v)
{
  for (int k = 0; k < t.donneNbEntrees(); ++k) {
    const int i = t.donneEntree(k);
    v.push_back(static_cast<std::uint64_t>(i));
    v.push_back(bits(t.donneCle(i)));
  }
}

template <class Table>
double plusPetite(const Table& table, int n)
{
  return n >= 1 ? table.donneClePremier() : CLE_ABSENTE;
}

// The smallest key of a TableGainsCotes of n >= 1 entries once the first
// keys `premieres` are given (every other entry absent), entry i on side
// cote(i), the balance terms of the own side and of the partner's set: what
// its donneClePremier reads then. A side's table holds every entry, stores a
// key less the side's term and adds the term back when read.
template <class Cote>
double premiereCle(const PremieresCles& premieres, int n, Cote cote, double termePropre, double termePartenaire)
{
  const double terme[2] = {termePropre, termePartenaire};
  double plusPetite[2] = {0.0, 0.0};
  int presentes[2] = {0, 0};
  for (std::size_t k = 0; k < premieres.entrees.size(); ++k) {
    const int c = cote(premieres.entrees[k]) ? 1 : 0;
    const double x = premieres.cles[k];
    if (x == CLE_ABSENTE) continue;
    const double y = x - terme[c];
    if (y == CLE_ABSENTE) continue;
    if (presentes[c] == 0 || y < plusPetite[c]) plusPetite[c] = y;
    ++presentes[c];
  }
  double lue[2];
  for (int c = 0; c < 2; ++c) {
    const bool absente = presentes[c] == 0 || (presentes[c] < n && !(plusPetite[c] < CLE_ABSENTE));
    lue[c] = absente ? CLE_ABSENTE : plusPetite[c] + terme[c];
  }
  return lue[1] < lue[0] ? lue[1] : lue[0];
}

// The biases of each side, by balance state (etatEquilibre of B - A).
constexpr double BIAIS_PROPRE[6] = {0, -1, 0, 1, 1, 1};
constexpr double BIAIS_PARTENAIRE[6] = {0, 1, 1, 1, 0, -1};

} // namespace

double MaillageT::gainElementInterface(int p, int e) const
{
  return Sommets6(*this, p, "gainElementInterface").interface(e);
}

double MaillageT::gainBasculeElement(int p, int e, const int* elements, const int* noeuds) const
{
  return Sommets6(*this, p, "gainBasculeElement").bascule(e, elements, noeuds);
}

void MaillageT::bandeGains6(int p, int& nbElementsMarques, int& nbNoeudsMarques, int* marquesElements,
                            int* marquesNoeuds)
{
  const char* nom = "bandeGains6";
  Sommets6 S(*this, p, nom);
  S.prepare();
  const int nE = S.nE, nN = S.nN, V = S.V;
  int* const mE = marquesElements;
  int* const mN = marquesNoeuds;
  nbElementsMarques = nbNoeudsMarques = 0;

  TableGains TE, TN;
  TE.initialise(nE, CLE_ABSENTE);
  TN.initialise(nN + 1, CLE_ABSENTE);
  // The elements with a node of another process, ascending: those on the
  // ghosts' chains.
  ElementsVoisins voisins(nE, V, S.suivant);
  for (int g = 0; g < S.nG; ++g) voisins.ajouteChaine(S.teteG[g]);
  PremieresCles premieres;
  voisins.parcourt([&](int e) {
    bool autre = false;
    for (int j = 0; j < V; ++j) autre = autre || S.t[static_cast<std::ptrdiff_t>(e) * V + j].proc != rang;
    if (autre) premieres.ajoute(e, S.interface(e));
  });
  premieres.donne(TE);
  for (int k = 1; k <= nN; ++k) {
    const double g = gainNoeudInitial(p, k);
    if (g != CLE_ABSENTE) premieres.ajoute(k, g);
  }
  premieres.donne(TN);

  // The loop's state: the marks, the two tables and the last picks. Its
  // digest is taken from the whole state at the pick where the guard first
  // reads it, and from there (`suivi`) follows every change of a mark or a
  // key: a loop that ends before costs nothing.
  std::uint64_t empreinte = 0;
  bool suivi = false;
  auto termeE = [&](int e) { return terme(0, e, bits(TE.donneCle(e))) ^ terme(1, e, static_cast<unsigned>(mE[e])); };
  auto termeN = [&](int k) {
    return terme(2, k, bits(TN.donneCle(k))) ^ (k >= 1 ? terme(3, k, static_cast<unsigned>(mN[k])) : 0);
  };
  auto commenceSuivi = [&] {
    empreinte = 0;
    for (int e = 0; e < nE; ++e) empreinte ^= termeE(e);
    for (int k = 0; k <= nN; ++k) empreinte ^= termeN(k);
    suivi = true;
  };
  auto cleE = [&](int e, double x) {
    if (suivi) empreinte ^= termeE(e);
    TE.changeCle(e, x);
    if (suivi) empreinte ^= termeE(e);
  };
  auto cleN = [&](int k, double x) {
    if (suivi) empreinte ^= termeN(k);
    TN.changeCle(k, x);
    if (suivi) empreinte ^= termeN(k);
  };
  auto bascule = [p](int& marque, int& compte) {
    if (marque == p) {
      marque = -1;
      --compte;
    } else {
      marque = p;
      ++compte;
    }
  };
  int precedentElement = -1, precedentNoeud = -1;
  auto copie = [&](std::vector<std::uint64_t>& v) {
    v.insert(v.end(), mE, mE + nE);
    v.insert(v.end(), mN + 1, mN + nN + 1);
    copieTable(TE, v);
    copieTable(TN, v);
    v.push_back(static_cast<std::uint64_t>(precedentElement));
    v.push_back(static_cast<std::uint64_t>(precedentNoeud));
  };
  for (CycleChoix cycle(static_cast<long long>(nE) + nN + 1);;) {
    const double kN = plusPetite(TN, nN), kE = plusPetite(TE, nE);
    if (kE > kN) {
      if (kN >= 0.0) break;
      const int i = TN.donnePremier();
      if (suivi) empreinte ^= termeN(i);
      bascule(mN[i], nbNoeudsMarques);
      TN.changeCle(i, -kN);
      if (suivi) empreinte ^= termeN(i);
      if (i == precedentNoeud) break;
      precedentNoeud = i;
    } else {
      if (kE >= 0.0) break;
      const int e = TE.donnePremier();
      if (suivi) empreinte ^= termeE(e);
      bascule(mE[e], nbElementsMarques);
      TE.changeCle(e, S.bascule(e, mE, mN));
      if (suivi) empreinte ^= termeE(e);
      for (int j = 0; j < V; ++j) {
        const Paire s = S.t[static_cast<std::ptrdiff_t>(e) * V + j];
        if (s.proc == rang) cleN(s.numero, gainNoeud(p, s.numero, mE, mN));
        int q, r, w, chaine;
        S.sommet(s, q, r, w, chaine);
        S.autour(chaine, [&](int v) {
          if (v == e) return;
          const double cle = TE.donneCle(v);
          if ((mE[v] == mE[e] && cle <= 0.0) || (mE[v] != mE[e] && cle >= 0.0)) cleE(v, S.bascule(v, mE, mN));
        });
      }
      if (e == precedentElement) break;
      precedentElement = e;
    }
    if (!suivi && cycle.lira()) commenceSuivi();
    if (cycle.revenu(empreinte ^ terme(4, static_cast<unsigned>(precedentElement), static_cast<unsigned>(precedentNoeud)),
                     copie)) {
      arretCycle(cycle, nom);
      break;
    }
  }
}

int MaillageT::reaffectationGains6(double a, double b, int p, int Ep, int Np, int* proprietairesElements,
                                   int* proprietairesNoeuds)
{
  const char* nom = "reaffectationGains6";
  Sommets6 S(*this, p, nom);
  S.prepare();
  const int nE = S.nE, nN = S.nN, V = S.V, me = rang;
  int* const oE = proprietairesElements;
  int* const oN = proprietairesNoeuds;
  // The node keys read marks (-1 or p): kept beside the owners. One pass over
  // the owners gives the marks, the counts of each kind ([0] elements, [1]
  // nodes; B this side, A the partner's), the elements of the partner's side
  // and the nodes they touch (both for the first keys below).
  std::vector<int> mE(static_cast<std::size_t>(nE) + 1, -1), mN(static_cast<std::size_t>(nN) + 1, -1);
  long long B[2] = {0, 0}, A[2] = {Ep, Np};
  ElementsVoisins voisins(nE, V, S.suivant);
  std::vector<char> touchePartenaire(static_cast<std::size_t>(nN) + 1, 0);
  long long aParcourir = 0; // entries of the partner's elements and of the chains below
  for (int e = 0; e < nE; ++e) {
    if (oE[e] != p) {
      ++B[0];
      continue;
    }
    mE[e] = p;
    ++A[0];
    ++aParcourir;
    voisins.ajoute(e);
    for (int j = 0; j < V; ++j) {
      const Paire s = S.t[static_cast<std::ptrdiff_t>(e) * V + j];
      if (s.proc == me && s.numero >= 1 && s.numero <= nN) touchePartenaire[s.numero] = 1;
    }
  }
  for (int k = 1; k <= nN; ++k) {
    if (oN[k] != p) {
      ++B[1];
      continue;
    }
    mN[k] = p;
    ++A[1];
    aParcourir += S.nbN[k];
  }
  int etat[2] = {etatEquilibre(B[0] - A[0]), etatEquilibre(B[1] - A[1])};
  auto biais = [&](int genre, int proprietaire) {
    return proprietaire == p ? BIAIS_PARTENAIRE[etat[genre]] : BIAIS_PROPRE[etat[genre]];
  };
  auto cleElement = [&](int e) { return a * biais(0, oE[e]) + b * S.bascule(e, mE.data(), mN.data()); };
  auto cleNoeud = [&](int k, double gain) { return b * gain + a * biais(1, oN[k]); };

  // An element of this side enters with a node of another process or of the
  // partner's side, one of the partner's side with a node of this side: the
  // first are on those nodes' chains, the others are all looked at. When
  // those chains hold fewer entries than there are elements, they are walked
  // instead of the whole connectivity. The marks stay as they are until the
  // loop: each vertex's counts are read once.
  Sommets6::Effectifs fixes(S);
  PremieresCles elementsPremiers, noeudsPremiers;
  auto entreElement = [&](int e) {
    bool entre = false;
    for (int j = 0; j < V && !entre; ++j) {
      const Paire s = S.t[static_cast<std::ptrdiff_t>(e) * V + j];
      if (oE[e] != p)
        entre = s.proc != me || oN[s.numero] == p;
      else
        entre = s.proc == me && oN[s.numero] != p;
    }
    if (entre) elementsPremiers.ajoute(e, b * S.bascule(e, mE.data(), mN.data(), &fixes) + a * biais(0, oE[e]));
  };
  for (int g = 0; g < S.nG; ++g) aParcourir += S.nbG[g];
  if (aParcourir < nE) {
    for (int k = 1; k <= nN; ++k)
      if (oN[k] == p) voisins.ajouteChaine(S.tete[k]);
    for (int g = 0; g < S.nG; ++g) voisins.ajouteChaine(S.teteG[g]);
    voisins.parcourt(entreElement);
  } else {
    for (int e = 0; e < nE; ++e) entreElement(e);
  }
  // A node has a key only when the partner shares it or one of its elements
  // is on the partner's side (gainNoeud has none for the others): those come
  // from the pass over the owners above, the sharing lists of the others.
  NoeudListe** procs = donneProcsNoeuds();
  for (int k = 1; k <= nN; ++k) {
    if (!touchePartenaire[k] && !(procs && positionDansListe(procs[k], p) > 0)) continue;
    const double g = gainNoeud(p, k, mE.data(), mN.data());
    if (g != CLE_ABSENTE) noeudsPremiers.ajoute(k, cleNoeud(k, g));
  }

  // Most calls end at the first test: no key is negative. That test reads
  // the two smallest keys only, which come from the first keys as the
  // tables would show them; the tables are built only for a loop that picks.
  auto premiere = [&](const PremieresCles& premieres, int genre, int n, auto cote) {
    return premiereCle(premieres, n, cote, a * BIAIS_PROPRE[etat[genre]], a * BIAIS_PARTENAIRE[etat[genre]]);
  };
  const double kN0 = nN >= 1 ? premiere(noeudsPremiers, 1, nN + 1, [&](int k) { return k >= 1 && oN[k] == p; })
                             : CLE_ABSENTE;
  const double kE0 = nE >= 1 ? premiere(elementsPremiers, 0, nE, [&](int e) { return oE[e] == p; }) : CLE_ABSENTE;
  if (kE0 > kN0 ? kN0 >= 0.0 : kE0 >= 0.0) return 0;
  TableGainsCotes T[2];
  T[0].initialise(nE, [&](int e) { return oE[e] == p; });
  T[1].initialise(nN + 1, [&](int k) { return k >= 1 && oN[k] == p; });
  auto fixeEtat = [&](int genre) {
    T[genre].fixeBiais(a * BIAIS_PROPRE[etat[genre]], a * BIAIS_PARTENAIRE[etat[genre]]);
  };
  fixeEtat(0);
  fixeEtat(1);
  elementsPremiers.donne(T[0]);
  noeudsPremiers.donne(T[1]);

  // A changed state changes the balance terms of its kind only: the stored
  // keys leave them out.
  auto changeEtat = [&](int genre, int nouvel) {
    if (nouvel == etat[genre]) return;
    etat[genre] = nouvel;
    fixeEtat(genre);
  };
  auto bascule = [&](int genre, int& proprietaire, int& marque) {
    if (proprietaire == p) {
      proprietaire = me;
      marque = -1;
      ++B[genre];
      --A[genre];
    } else {
      proprietaire = p;
      marque = p;
      --B[genre];
      ++A[genre];
    }
  };

  // The loop's state: the owners, the tables (keys and order, the entry
  // moved last), the balance states and the last picks. Its digest follows
  // every change of an owner or a stored key from the pick where the guard
  // first reads it (`suivi`), taken there from the whole state; the balance
  // terms follow the states.
  std::uint64_t empreinte = 0;
  bool suivi = false;
  auto termeE = [&](int e) {
    return terme(0, e, bits(T[0].table(T[0].cote(e)).donneCle(e))) ^ terme(1, e, static_cast<unsigned>(oE[e]));
  };
  auto termeN = [&](int k) {
    return terme(2, k, bits(T[1].table(T[1].cote(k)).donneCle(k))) ^
           (k >= 1 ? terme(3, k, static_cast<unsigned>(oN[k])) : 0);
  };
  auto commenceSuivi = [&] {
    empreinte = 0;
    for (int e = 0; e < nE; ++e) empreinte ^= termeE(e);
    for (int k = 0; k <= nN; ++k) empreinte ^= termeN(k);
    suivi = true;
  };
  auto cleE = [&](int e, double x) {
    if (suivi) empreinte ^= termeE(e);
    T[0].changeCle(e, x);
    if (suivi) empreinte ^= termeE(e);
  };
  auto cleN = [&](int k, double x) {
    if (suivi) empreinte ^= termeN(k);
    T[1].changeCle(k, x);
    if (suivi) empreinte ^= termeN(k);
  };

  int bascules = 0;
  int precedentElement = -1, precedentNoeud = -1;
  auto copie = [&](std::vector<std::uint64_t>& v) {
    v.insert(v.end(), oE, oE + nE);
    v.insert(v.end(), oN + 1, oN + nN + 1);
    for (const TableGainsCotes& table : T) {
      copieTable(table.table(0), v);
      copieTable(table.table(1), v);
      v.push_back(static_cast<std::uint64_t>(table.donneDernier()));
    }
    v.push_back(static_cast<std::uint64_t>(etat[0]));
    v.push_back(static_cast<std::uint64_t>(etat[1]));
    v.push_back(static_cast<std::uint64_t>(precedentElement));
    v.push_back(static_cast<std::uint64_t>(precedentNoeud));
  };
  for (CycleChoix cycle(static_cast<long long>(nE) + nN + 1);;) {
    const double kN = plusPetite(T[1], nN), kE = plusPetite(T[0], nE);
    if (kE > kN) {
      if (kN >= 0.0) break;
      const int i = T[1].donnePremier();
      if (suivi) empreinte ^= termeN(i);
      bascule(1, oN[i], mN[i]);
      T[1].changeCote(i);
      if (suivi) empreinte ^= termeN(i);
      ++bascules;
      cleN(i, -kN);
      changeEtat(1, etatEquilibre(B[1] - A[1]));
      if (i == precedentNoeud) {
        bascules -= 2;
        break;
      }
      precedentNoeud = i;
    } else {
      if (kE >= 0.0) break;
      const int e = T[0].donnePremier();
      if (suivi) empreinte ^= termeE(e);
      bascule(0, oE[e], mE[e]);
      T[0].changeCote(e);
      if (suivi) empreinte ^= termeE(e);
      ++bascules;
      const int nouvel = etatEquilibre(B[0] - A[0]);
      cleE(e, cleElement(e));
      for (int j = 0; j < V; ++j) {
        const Paire s = S.t[static_cast<std::ptrdiff_t>(e) * V + j];
        if (s.proc == me) cleN(s.numero, cleNoeud(s.numero, gainNoeud(p, s.numero, mE.data(), mN.data())));
        int q, r, w, chaine;
        S.sommet(s, q, r, w, chaine);
        S.autour(chaine, [&](int v) {
          if (v == e) return;
          const double cle = T[0].donneCle(v);
          if ((oE[v] == oE[e] && cle <= 0.0) || (oE[v] != oE[e] && cle >= 0.0)) cleE(v, cleElement(v));
        });
      }
      changeEtat(0, nouvel);
      if (e == precedentElement) {
        bascules -= 2;
        break;
      }
      precedentElement = e;
    }
    if (!suivi && cycle.lira()) commenceSuivi();
    const std::uint64_t tout = empreinte ^
                               terme(4, static_cast<unsigned>(precedentElement), static_cast<unsigned>(precedentNoeud)) ^
                               terme(5, static_cast<unsigned>(T[0].donneDernier()), static_cast<unsigned>(T[1].donneDernier())) ^
                               terme(6, static_cast<unsigned>(etat[0]), static_cast<unsigned>(etat[1]));
    if (cycle.revenu(tout, copie)) {
      arretCycle(cycle, nom);
      break;
    }
  }
  return bascules;
}

} // namespace KvPartitionnement
