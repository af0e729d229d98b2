// Choice strategies 8, 10, 11 and 12 of a migration step: the sending side of
// a pair picks what it hands over to its partner one entity at a time, always
// the one whose change of side lowers the weighted interface cost most, and
// re-keys only the neighbours of what it took.

#include "parallele/MaillageT.h"
#include "parallele/migration/BoucleChoix.h"
#include "parallele/migration/ChoixGains.h"
#include "parallele/migration/TableGains.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace KvPartitionnement {

namespace {

using Paire = PairOO<int, int>;


using choix::bascule;
using choix::choisi;
using choix::Plafond;
using choix::plusPetite;
using choix::verifieEntrees;

// What the keys read of the mesh, relative to partner p. Asked for one key,
// it walks the node's sharing list; a whole selection reads the per-node facts
// once (prepare).
class Lectures
{
public:
  Lectures(const MaillageT& m, int partenaire)
      : me(m.donneRang()), p(partenaire), V(m.donneNbSommets()), nE(m.nbElementsLocaux()), nN(m.donneNbNoeuds()),
        nG(m.nbNoeudsRecouvrement()), t(m.connectivite()), tete(m.donneTeteInverse()),
        suivant(m.donneSuivantInverse()), equi(m.noeudsRecouvrement()), qG(m.donneQualiteNoeudsExternes()),
        procs(m.donneProcsNoeuds()), comptes(m.donneCorrespondances()), pE(m.donnePoidE())
  {
    const int decalage = m.donnePremierIndice() - 1;
    if (const int* q = m.donneQualiteN()) qN = q + decalage;
    if (const int* w = m.donnePoidN()) pN = w + decalage;
  }

  // The partner's element count around each own node, whether p shares it,
  // whether another process does.
  void prepare()
  {
    cp.assign(static_cast<std::size_t>(nN) + 1, 0);
    parP.assign(static_cast<std::size_t>(nN) + 1, 0);
    parAutre.assign(static_cast<std::size_t>(nN) + 1, 0);
    for (int k = 1; k <= nN; ++k) {
      bool partage = false, autre = false;
      cp[k] = litPartage(k, partage, autre);
      parP[k] = partage;
      parAutre[k] = autre;
    }
  }

  // The same for the ghosts: whether a process other than p holds each one.
  void prepareFantomes(NoeudListe* const* listes)
  {
    fantomeAutre.assign(static_cast<std::size_t>(nG), 0);
    for (int g = 0; g < nG; ++g)
      for (const NoeudListe* l = listes[g]; l; l = l->suivant)
        if (l->valeur != p) fantomeAutre[g] = 1;
  }

  double q(int k) const { return qN ? qN[k] : 1.0; }
  int position(Paire s) const { return rechercheDichotomiquePaire(s, nG, equi); }
  double qExterne(Paire s) const
  {
    const int g = qG ? position(s) : -1;
    return g >= 0 ? qG[g] : 1.0;
  }
  int c(int k) const
  {
    bool partage, autre;
    return cp.empty() ? litPartage(k, partage, autre) : cp[k];
  }
  bool partageP(int k) const
  {
    bool partage = false, autre;
    if (!parP.empty()) return parP[k];
    litPartage(k, partage, autre);
    return partage;
  }
  int poidsElement(int e) const { return pE ? pE[e] : 1; }
  int poidsNoeud(int k) const { return pN ? pN[k] : 1; }

  // Local elements around own node k, in chain order.
  template <class F>
  void autour(int k, F f) const
  {
    for (int x = tete[k]; x >= 0; x = suivant[x]) {
      const int e = x / V;
      if (e < nE) f(e);
    }
  }
  int nbAutour(int k) const
  {
    int n = 0;
    autour(k, [&](int) { ++n; });
    return n;
  }

  // Element key as strategies 8 and 11/12 count it (QualiteN units): the gain
  // of sending e while it stays, of taking it back once chosen. `marque`: a
  // partner vertex while e stays, or an own vertex on the other side of e.
  double gainElementBrut(int e, const int* dE, const int* dN, bool& marque) const
  {
    const bool pris = choisi(dE[e]);
    double G = 0.0;
    marque = false;
    for (int j = 0; j < V; ++j) {
      const Paire s = t[static_cast<std::size_t>(e) * V + j];
      if (s.proc == p) {
        const double qv = qExterne(s);
        G += pris ? qv : -qv;
        marque = marque || !pris;
      } else if (s.proc == me) {
        const double qv = q(s.numero);
        const bool meme = choisi(dN[s.numero]) == pris;
        G += meme ? qv : -qv;
        marque = marque || !meme;
      }
    }
    return G;
  }

  // Node key as strategies 8 and 11/12 count it. `marque`: p shares k or one
  // of its elements is chosen.
  double gainNoeudBrut(int k, const int* dE, const int* dN, bool& marque) const
  {
    const double qk = q(k);
    double G = -c(k) * qk;
    marque = partageP(k);
    autour(k, [&](int e) {
      if (choisi(dE[e])) {
        G -= qk;
        marque = true;
      } else {
        G += qk;
      }
    });
    return choisi(dN[k]) ? -G : G;
  }

  double gainElementInitial(int e) const
  {
    double G = 0.0;
    bool partenaire = false;
    for (int j = 0; j < V; ++j) {
      const Paire s = t[static_cast<std::size_t>(e) * V + j];
      if (s.proc == p) {
        G -= qExterne(s);
        partenaire = true;
      } else if (s.proc == me) {
        G += q(s.numero);
      }
    }
    return partenaire ? G : CLE_ABSENTE;
  }

  double gainNoeudInitial(int k) const
  {
    if (!partageP(k)) return CLE_ABSENTE;
    return q(k) * (nbAutour(k) - c(k));
  }

  const int me, p, V, nE, nN, nG;
  const Paire* t;
  const int* tete;
  const int* suivant;
  const Paire* equi;
  const int* qG;
  NoeudListe* const* procs;
  NoeudListe* const* comptes;
  const int* pE;
  const int* qN = nullptr;
  const int* pN = nullptr;
  std::vector<int> cp;
  std::vector<char> parP, parAutre, fantomeAutre;

private:
  // Walks k's sharing list and its counts: c(k), whether p and whether
  // another process is in it.
  int litPartage(int k, bool& partage, bool& autre) const
  {
    int compte = 0;
    partage = autre = false;
    const NoeudListe* n = comptes ? comptes[k] : nullptr;
    for (const NoeudListe* l = procs ? procs[k] : nullptr; l; l = l->suivant, n = n ? n->suivant : nullptr) {
      if (l->valeur == p) {
        partage = true;
        compte += n ? n->valeur : 0;
      } else {
        autre = true;
      }
    }
    return compte;
  }
};

// The keys of strategy 8 as the shared loop asks for them.
struct ClesQualite
{
  const Lectures& L;
  double elementInitial(int e) const { return L.gainElementInitial(e); }
  double noeudInitial(int k) const { return L.gainNoeudInitial(k); }
  double element(int e, const int* dE, const int* dN) const
  {
    bool marque;
    const double G = L.gainElementBrut(e, dE, dN, marque);
    return marque ? G : CLE_ABSENTE;
  }
  double noeud(int k, const int* dE, const int* dN) const
  {
    bool marque;
    const double G = L.gainNoeudBrut(k, dE, dN, marque);
    return marque ? G : CLE_ABSENTE;
  }
};

} // namespace

// ----- Keys of strategy 8 -------------------------------------------------------

double MaillageT::gainElementInitial(int p, int e) const { return Lectures(*this, p).gainElementInitial(e); }

double MaillageT::gainElement(int p, int e, const int* destinationsElements, const int* destinationsNoeuds) const
{
  bool marque;
  const double G = Lectures(*this, p).gainElementBrut(e, destinationsElements, destinationsNoeuds, marque);
  return marque ? G : CLE_ABSENTE;
}

double MaillageT::gainNoeudInitial(int p, int k) const { return Lectures(*this, p).gainNoeudInitial(k); }

double MaillageT::gainNoeud(int p, int k, const int* destinationsElements, const int* destinationsNoeuds) const
{
  bool marque;
  const double G = Lectures(*this, p).gainNoeudBrut(k, destinationsElements, destinationsNoeuds, marque);
  return marque ? G : CLE_ABSENTE;
}

// ----- Strategy 8 ---------------------------------------------------------------

void choixParGainsObserve(const MaillageT& m, int p, int& nbElementsChoisis, int& nbNoeudsChoisis,
                          int* destinationsElements, int* destinationsNoeuds, const ObservateurChoix& observateur)
{
  const char* nom = "choixParGains";
  verifieEntrees(m, nom);
  Lectures L(m, p);
  L.prepare();
  choix::boucleGains(m, p, nom, ClesQualite{L}, nbElementsChoisis, nbNoeudsChoisis, destinationsElements,
                     destinationsNoeuds, observateur);
}

void MaillageT::choixParGains(int p, int& nbElementsChoisis, int& nbNoeudsChoisis, int* destinationsElements,
                              int* destinationsNoeuds) const
{
  choixParGainsObserve(*this, p, nbElementsChoisis, nbNoeudsChoisis, destinationsElements, destinationsNoeuds,
                       ObservateurChoix());
}

// ----- Strategy 10 --------------------------------------------------------------

void choixParGainsProfondeurObserve(const MaillageT& m, int p, int& nbElementsChoisis, int& nbNoeudsChoisis,
                                    int* destinationsElements, int* destinationsNoeuds, int& poidsElements,
                                    int& poidsNoeuds, int profondeur, const ObservateurChoix& observateur)
{
  const char* nom = "choixParGainsProfondeur";
  verifieEntrees(m, nom);
  // The step builds the ghosts' holder lists before this choice; never read
  // lists that are not there.
  if (m.nbNoeudsRecouvrement() > 0 && !m.donneListesNoeudsExternes())
    ErreurFatale("Erreur : %s : les listes des processus tenant les noeuds fantomes manquent "
                 "(construitListesNoeudsExternes)\n",
                 nom);
  Lectures L(m, p);
  L.prepare();
  L.prepareFantomes(m.donneListesNoeudsExternes());
  const int nE = L.nE, nN = L.nN, V = L.V, b = profondeur, me = L.me;
  int* const dE = destinationsElements;
  int* const dN = destinationsNoeuds;
  nbElementsChoisis = nbNoeudsChoisis = poidsElements = poidsNoeuds = 0;

  TableGains TE, TN;
  TE.initialise(nE, CLE_ABSENTE);
  TN.initialise(nN + 1, CLE_ABSENTE);
  std::vector<int> distE(static_cast<std::size_t>(nE), LOIN), distN(static_cast<std::size_t>(nN) + 1, LOIN);

  // Own-side costs count one unit per incidence here.
  for (int k = 1; k <= nN; ++k)
    if (L.parP[k]) distN[k] = 0;
  for (int e = 0; e < nE; ++e) {
    double G = 0.0;
    for (int j = 0; j < V; ++j) {
      const Paire s = L.t[static_cast<std::size_t>(e) * V + j];
      if (s.proc == p) {
        distE[e] = 1;
        G -= L.qExterne(s);
      } else if (s.proc == me) {
        G += 1.0;
        if (L.parP[s.numero]) distE[e] = 1;
      }
    }
    if (distE[e] == 1) TE.changeCle(e, G);
  }
  for (int k = 1; k <= nN; ++k)
    if (distN[k] == 0) TN.changeCle(k, L.nbAutour(k) - L.c(k) * L.q(k));

  // Sending key while the entity stays, taking-back key once chosen; an
  // entity that touches a third process is no candidate beyond depth b.
  auto cleElement = [&](int e, bool troisiemeMarque) {
    const bool pris = choisi(dE[e]);
    double G = 0.0;
    bool marque = false;
    for (int j = 0; j < V; ++j) {
      const Paire s = L.t[static_cast<std::size_t>(e) * V + j];
      if (s.proc == p) {
        const int g = L.position(s);
        const double qv = (g >= 0 && L.qG) ? L.qG[g] : 1.0;
        G += pris ? qv : -qv;
        marque = marque || (g >= 0 && L.fantomeAutre[g]);
      } else if (s.proc == me) {
        const int k = s.numero;
        if (choisi(dN[k]))
          G += pris ? L.q(k) : -L.q(k);
        else
          G += pris ? -1.0 : 1.0;
        marque = marque || L.parAutre[k];
      } else {
        marque = marque || troisiemeMarque;
      }
    }
    return (marque && distE[e] > b) ? CLE_ABSENTE : G;
  };
  auto cleNoeud = [&](int k) {
    const bool pris = choisi(dN[k]);
    const double qk = L.q(k);
    double G = pris ? L.c(k) * qk : -L.c(k) * qk;
    L.autour(k, [&](int e) {
      if (choisi(dE[e]))
        G += pris ? qk : -qk;
      else
        G += pris ? -1.0 : 1.0;
    });
    return (L.parAutre[k] && distN[k] > b) ? CLE_ABSENTE : G;
  };

  // One memory for both kinds: e + 1 after an element turn, -k after a node
  // turn.
  int memoire = 0;
  for (Plafond plafond(nom, nE, nN); !plafond.atteint();) {
    const double tN = plusPetite(TN, nN);
    const double tE = plusPetite(TE, nE);
    int identite;
    if (tE <= tN) {
      if (tE > 0.0) break;
      const int e = TE.donnePremier();
      bascule(dE[e], p, nbElementsChoisis, poidsElements, L.poidsElement(e));
      TE.changeCle(e, cleElement(e, false));
      for (int j = 0; j < V; ++j) {
        const Paire s = L.t[static_cast<std::size_t>(e) * V + j];
        if (s.proc != me) continue;
        const int k = s.numero;
        distN[k] = std::min(distN[k], distE[e]);
        TN.changeCle(k, cleNoeud(k));
      }
      if (observateur.tour) observateur.tour('E', e);
      identite = e + 1;
    } else {
      if (tN > 0.0) break;
      const int k = TN.donnePremier();
      bascule(dN[k], p, nbNoeudsChoisis, poidsNoeuds, L.poidsNoeud(k));
      TN.changeCle(k, cleNoeud(k));
      const int suivante = distN[k] == LOIN ? LOIN : distN[k] + 1;
      L.autour(k, [&](int e) {
        distE[e] = std::min(distE[e], suivante);
        TE.changeCle(e, cleElement(e, true));
      });
      if (observateur.tour) observateur.tour('N', k);
      identite = -k;
    }
    if (identite == memoire) break;
    memoire = identite;
  }
}

void MaillageT::choixParGainsProfondeur(int p, int& nbElementsChoisis, int& nbNoeudsChoisis, int* destinationsElements,
                                        int* destinationsNoeuds, int& poidsElements, int& poidsNoeuds,
                                        int profondeur) const
{
  // Lists left from an earlier ghost list would be read past their end.
  if (nbNoeudsExternes > 0 && nbListesNoeudsExternes != nbNoeudsExternes)
    ErreurFatale("Erreur : choixParGainsProfondeur : les listes des processus tenant les noeuds fantomes manquent "
                 "(construitListesNoeudsExternes)\n");
  choixParGainsProfondeurObserve(*this, p, nbElementsChoisis, nbNoeudsChoisis, destinationsElements,
                                 destinationsNoeuds, poidsElements, poidsNoeuds, profondeur, ObservateurChoix());
}

// ----- Strategies 11 and 12 -----------------------------------------------------

void choixParGainsPonderesObserve(const MaillageT& m, int p, double w, int& nbElementsChoisis, int& nbNoeudsChoisis,
                                  int* destinationsElements, int* destinationsNoeuds, int& poidsElements,
                                  int& poidsNoeuds, const ObservateurChoix& observateur)
{
  const char* nom = "choixParGainsPonderes";
  verifieEntrees(m, nom);
  Lectures L(m, p);
  L.prepare();
  const int nE = L.nE, nN = L.nN, V = L.V, me = L.me;
  int* const dE = destinationsElements;
  int* const dN = destinationsNoeuds;
  nbElementsChoisis = nbNoeudsChoisis = poidsElements = poidsNoeuds = 0;

  TableGains TE, TN;
  TE.initialise(nE, CLE_ABSENTE);
  TN.initialise(nN + 1, CLE_ABSENTE);
  for (int e = 0; e < nE; ++e) {
    const double g = L.gainElementInitial(e);
    if (g != CLE_ABSENTE) TE.changeCle(e, w * g);
  }
  for (int k = 1; k <= nN; ++k)
    if (L.parP[k]) TN.changeCle(k, w * L.q(k) * (L.nbAutour(k) - L.c(k)));

  // Keys recomputed during the loop are never absent: an entity becomes a
  // candidate as soon as a neighbour changes side.
  bool inutile;
  int memoireElement = -1, memoireNoeud = -1;
  for (Plafond plafond(nom, nE, nN); !plafond.atteint();) {
    const double tN = plusPetite(TN, nN);
    const double tE = plusPetite(TE, nE);
    if (tE <= tN) {
      if (tE >= 0.0) break;
      const int e = TE.donnePremier();
      bascule(dE[e], p, nbElementsChoisis, poidsElements, L.poidsElement(e));
      TE.changeCle(e, -tE);
      for (int j = 0; j < V; ++j) {
        const Paire s = L.t[static_cast<std::size_t>(e) * V + j];
        if (s.proc != me) continue;
        const int k = s.numero;
        if (TN.donneCle(k) != CLE_ABSENTE) {
          // One element changing side moves k's gain by 2 Q(k): up when it
          // joins k's side, down when it leaves it.
          const double d = 2.0 * w * L.q(k);
          TN.ajouteACle(k, choisi(dE[e]) == choisi(dN[k]) ? d : -d);
        } else {
          TN.changeCle(k, w * L.gainNoeudBrut(k, dE, dN, inutile));
        }
      }
      if (observateur.tour) observateur.tour('E', e);
      if (observateur.tourElement) observateur.tourElement(TN, dE, dN);
      if (memoireElement == e + 1) break;
      memoireElement = e + 1;
    } else {
      if (tN >= 0.0) break;
      const int k = TN.donnePremier();
      bascule(dN[k], p, nbNoeudsChoisis, poidsNoeuds, L.poidsNoeud(k));
      TN.changeCle(k, -tN);
      L.autour(k, [&](int e) { TE.changeCle(e, w * L.gainElementBrut(e, dE, dN, inutile)); });
      if (observateur.tour) observateur.tour('N', k);
      if (memoireNoeud == k) break;
      memoireNoeud = k;
    }
  }
}

void MaillageT::choixParGainsPonderes(int p, double w, int& nbElementsChoisis, int& nbNoeudsChoisis,
                                      int* destinationsElements, int* destinationsNoeuds, int& poidsElements,
                                      int& poidsNoeuds) const
{
  choixParGainsPonderesObserve(*this, p, w, nbElementsChoisis, nbNoeudsChoisis, destinationsElements,
                               destinationsNoeuds, poidsElements, poidsNoeuds, ObservateurChoix());
}

} // namespace KvPartitionnement
