// Iteration strategy 12 of a migration step: the receiving side of a pair
// forgets every side, takes everything, then hands its partner one layer of
// nodes and elements at a time from their interface, while the squared load
// imbalance of the two keeps falling.

#include "parallele/MaillageT.h"
#include "parallele/migration/GainsCommun.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <vector>

namespace KvPartitionnement {

namespace {

// A layer's frontier: the flagged entities, listed once each, walked in
// increasing order.
class Frontiere
{
public:
  explicit Frontiere(int n) : drapeaux(static_cast<std::size_t>(n), 0) {}
  void marque(int i)
  {
    if (drapeaux[i]) return;
    drapeaux[i] = 1;
    liste.push_back(i);
  }
  // The marked entities that `garde` keeps, in increasing order, into
  // `couche`, whose room serves again; every flag is cleared, so that the
  // next layer can mark them again.
  template <class Garde>
  void prend(std::vector<int>& couche, Garde garde)
  {
    couche.clear();
    for (int i : liste) {
      drapeaux[i] = 0;
      if (garde(i)) couche.push_back(i);
    }
    liste.clear();
    std::sort(couche.begin(), couche.end());
  }

private:
  std::vector<char> drapeaux;
  std::vector<int> liste;
};

// Steps shared by both re-splits: everything back to this side, a seed for
// a partner without weight, then layers from the interface while
// critere(own load, partner load) falls by more than `tolerance`.
template <class Critere>
int croitParCouches(const MaillageT& m, const char* nom, int p, int* proprietairesElements, int* proprietairesNoeuds,
                    int poidEPartenaire, int poidNPartenaire, double tolerance, Critere critere)
{
  const int r = m.donneRang(), V = m.donneNbSommets(), nE = m.nbElementsLocaux(), nN = m.donneNbNoeuds(),
            nG = m.nbNoeudsRecouvrement();
  const int* tete = m.donneTeteInverse();
  const int* teteExterne = m.donneTeteInverseExterne();
  const int* suivant = m.donneSuivantInverse();
  if ((nN > 0 && !tete) || (nE > 0 && !suivant) || (nG > 0 && !teteExterne))
    ErreurFatale("Erreur : %s : les chaines noeud-elements manquent (prepareMigration)\n", nom);
  if (nN > 0 && !m.aProcsNoeuds())
    ErreurFatale("Erreur : %s : les listes de partage des noeuds manquent (reconstruitProcsNoeuds)\n", nom);
  NoeudListe* const* procs = m.donneProcsNoeuds();
  const PairOO<int, int>* t = m.connectivite();
  const PairOO<int, int>* equi = m.noeudsRecouvrement();
  const int* pE = m.donnePoidE();
  const int* pN = m.donnePoidN() ? m.donnePoidN() + (m.donnePremierIndice() - 1) : nullptr;
  auto poidsElement = [&](int e) -> long long { return pE ? pE[e] : 1; };
  auto poidsNoeud = [&](int k) -> long long { return pN ? pN[k] : 1; };
  int* const oE = proprietairesElements;
  int* const oN = proprietairesNoeuds;

  // Local elements around a chain, in chain order.
  auto autour = [&](int debut, auto f) {
    for (int x = debut; x >= 0; x = suivant[x]) {
      const int e = elementDeLEntree(x, V);
      if (e < nE) f(e);
    }
  };
  auto unAutourChezMoi = [&](int debut) {
    for (int x = debut; x >= 0; x = suivant[x]) {
      const int e = elementDeLEntree(x, V);
      if (e < nE && oE[e] == r) return true;
    }
    return false;
  };

  // 1. Everything to this side.
  long long propreN = 0, propreE = 0, partenaireN = poidNPartenaire, partenaireE = poidEPartenaire;
  for (int k = 1; k <= nN; ++k) {
    oN[k] = r;
    propreN += poidsNoeud(k);
  }
  for (int e = 0; e < nE; ++e) {
    oE[e] = r;
    propreE += poidsElement(e);
  }

  // 2. A partner without any weight grows from a seed as well.
  int graine = -1;
  if ((propreN != 0 || propreE != 0) && poidEPartenaire == 0 && poidNPartenaire == 0) {
    graine = m.elementEloigne();
    if (graine != -1) {
      oE[graine] = p;
      propreE -= poidsElement(graine);
      partenaireE += poidsElement(graine);
    }
  }

  // 3. First node frontier: nodes shared with p, and the seed's vertices,
  // that still touch an element of this side.
  Frontiere noeuds(nN + 1), fantomes(nG);
  std::vector<char> candidat(static_cast<std::size_t>(nN) + 1, 0);
  for (int k = 1; k <= nN; ++k) candidat[k] = positionDansListe(procs[k], p) > 0;
  for (int j = 0; graine >= 0 && j < V; ++j) {
    const PairOO<int, int> s = t[static_cast<std::size_t>(graine) * V + j];
    if (s.proc == r && s.numero >= 1 && s.numero <= nN) candidat[s.numero] = 1;
  }
  for (int k = 1; k <= nN; ++k)
    if (candidat[k] && unAutourChezMoi(tete[k])) noeuds.marque(k);

  // 4. Ghost sides, fixed for the whole call, and the first ghost frontier.
  std::vector<int> cote(static_cast<std::size_t>(nG), r);
  for (int g = 0; g < nG; ++g) {
    if (equi[g].proc == p) {
      if (unAutourChezMoi(teteExterne[g]))
        fantomes.marque(g);
      else
        cote[g] = p;
      continue;
    }
    int premier = -1;
    bool melange = false;
    autour(teteExterne[g], [&](int e) {
      if (premier < 0)
        premier = oE[e];
      else if (oE[e] != premier)
        melange = true;
    });
    if (premier >= 0) cote[g] = premier;
    if (melange) fantomes.marque(g);
  }

  // 5. and 6. Layers while the criterion falls by more than the tolerance;
  // the layer that fails to lower it stays applied, and the first one is
  // always grown.
  auto mesure = [&]() { return critere(propreN + propreE, partenaireN + partenaireE); };
  int compteur = 0;
  auto donneElement = [&](int e) {
    for (int j = 0; j < V; ++j) {
      const PairOO<int, int> s = t[static_cast<std::size_t>(e) * V + j];
      if (s.proc == r) {
        if (s.numero >= 1 && s.numero <= nN && oN[s.numero] == r) noeuds.marque(s.numero);
      } else {
        const int g = rechercheDichotomiquePaire(s, nG, equi);
        if (g >= 0 && cote[g] == r) fantomes.marque(g);
      }
    }
    oE[e] = p;
    ++compteur;
    propreE -= poidsElement(e);
    partenaireE += poidsElement(e);
  };
  // A node handed over gives at once every element around it still on this
  // side, and no element comes back. An element that a node before it in its
  // layer handed over marks it for the next layer all the same; there its
  // walk would hand over nothing, and it is skipped.
  const bool partenaireDistinct = p != r;
  auto aParcourir = [&](int k) { return !(partenaireDistinct && oN[k] == p); };
  auto tous = [](int) { return true; };
  std::vector<int> couche, coucheFantomes;
  double phi = mesure();
  double precedent = phi;
  for (bool premiere = true; premiere || phi < precedent - tolerance; premiere = false) {
    precedent = phi;
    noeuds.prend(couche, aParcourir);
    fantomes.prend(coucheFantomes, tous);
    for (int k : couche) {
      if (oN[k] != p) {
        oN[k] = p;
        ++compteur;
        propreN -= poidsNoeud(k);
        partenaireN += poidsNoeud(k);
      }
      autour(tete[k], [&](int e) {
        if (oE[e] == r) donneElement(e);
      });
    }
    for (int g : coucheFantomes)
      autour(teteExterne[g], [&](int e) {
        if (oE[e] == r) donneElement(e);
      });
    phi = mesure();
  }
  return compteur;
}

} // namespace

int MaillageT::redecoupeParCouches(int p, int* proprietairesElements, int* proprietairesNoeuds, double moyennePoidE,
                                   double moyennePoidN, double moyenneCapacite, int poidEPartenaire,
                                   int poidNPartenaire, double capacitePropre, double capacitePartenaire) const
{
  const double D = (moyennePoidN + moyennePoidE) / moyenneCapacite;
  auto desequilibre = [&](long long propre, long long partenaire) {
    const double a = static_cast<double>(propre) / capacitePropre - D;
    const double b = static_cast<double>(partenaire) / capacitePartenaire - D;
    return a * a + b * b;
  };
  return croitParCouches(*this, "redecoupeParCouches", p, proprietairesElements, proprietairesNoeuds,
                         poidEPartenaire, poidNPartenaire, 1e-4, desequilibre);
}

int MaillageT::redecoupeParCouchesMax(int p, int* proprietairesElements, int* proprietairesNoeuds,
                                      int poidEPartenaire, int poidNPartenaire, double capacitePropre,
                                      double capacitePartenaire) const
{
  const char* nom = "redecoupeParCouchesMax";
  if (!(capacitePropre > 0.0) || !(capacitePartenaire > 0.0))
    ErreurFatale("Erreur : %s : capacites %g (propre) et %g (partenaire), toutes deux doivent etre positives\n", nom,
                 capacitePropre, capacitePartenaire);
  // The larger of the two capacity-relative loads, strictly falling.
  auto plusChargee = [&](long long propre, long long partenaire) {
    return std::max(static_cast<double>(propre) / capacitePropre,
                    static_cast<double>(partenaire) / capacitePartenaire);
  };
  return croitParCouches(*this, nom, p, proprietairesElements, proprietairesNoeuds, poidEPartenaire,
                         poidNPartenaire, 0.0, plusChargee);
}

} // namespace KvPartitionnement
