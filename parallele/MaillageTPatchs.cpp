// Element patches around a node of the distributed mesh, layer by layer.
#include "parallele/MaillageT.h"

#include "maillage/ListeEntiers.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <set>
#include <vector>

namespace KvPartitionnement {

void MaillageT::construirePatchs(int noeud, int profondeur, ListeEntiers* elements, ListeEntiers* noeuds) const
{
  construitPatchs(noeud, profondeur, elements, noeuds, false);
}

void MaillageT::construirePatchsPar(int noeud, int profondeur, ListeEntiers* elements, ListeEntiers* noeuds) const
{
  construitPatchs(noeud, profondeur, elements, noeuds, true);
}

void MaillageT::construitPatchs(int noeud, int profondeur, ListeEntiers* elements, ListeEntiers* noeuds,
                                bool parRecouvrement) const
{
  if (profondeur <= 0) return;
  if (!elements) ErreurFatale("Erreur : construirePatchs : pas de listes d'elements\n");
  if (!Tn) ErreurFatale("Erreur : construirePatchs : les chaines noeuds-elements n'existent pas (prepareMigration)\n");
  const int premierFantome = premierIndice + nbNoeuds;
  if (noeud < premierIndice || noeud >= premierFantome + nbNoeudsExternes)
    ErreurFatale("Erreur : construirePatchs : noeud %d hors de %d..%d\n", noeud, premierIndice,
                 premierFantome + nbNoeudsExternes - 1);
  const int nLoc = nbElementsLocaux();
  const std::ptrdiff_t nbEntrees = static_cast<std::ptrdiff_t>(nbElements) * nbSommets;
  const int* teteLocale = donneTeteInverse();

  // Node layers 0..profondeur; layer 0 is the start node alone.
  std::vector<std::set<int>> couches(static_cast<std::size_t>(profondeur) + 1);
  couches[0].insert(noeud);
  for (int i = 0; i < profondeur; ++i) {
    ListeEntiers& liste = elements[i];
    for (const int n : couches[i]) {
      const int tete = n >= premierFantome ? TnLocNext[n - premierFantome] : teteLocale[n];
      for (int e = tete; e >= 0; e = Tn[e]) {
        if (e >= nbEntrees)
          ErreurFatale("Erreur : construirePatchs : entree %d des chaines hors de la connectivite\n", e);
        const int el = e / nbSommets;
        if (el >= nLoc) continue; // appended boundary face
        // An element of the previous list stays out of this one, but its
        // vertices are still candidates for the next node layer. That list
        // is sorted: a binary search, not a scan, per visit.
        if (i == 0 || !std::binary_search(elements[i - 1].begin(), elements[i - 1].end(), el)) liste.push_back(el);
        for (int v = 0; v < nbSommets; ++v) {
          const PairOO<int, int> s = SimpletB::connectivite[static_cast<std::ptrdiff_t>(el) * nbSommets + v];
          int m = s.numero;
          if (s.proc != rang) {
            if (!parRecouvrement) continue;
            m = numeroLocalNoeud(s.numero, s.proc);
            if (m < 0)
              ErreurFatale("Erreur : construirePatchs : le sommet <%d %d> n'est pas un noeud fantome\n", s.numero,
                           s.proc);
          }
          if (couches[i].count(m) || (i > 0 && couches[i - 1].count(m))) continue;
          couches[i + 1].insert(m);
        }
      }
    }
    // Sorted once per layer, not once per node of the layer.
    if (!couches[i].empty()) liste.trieUnique();
  }
  if (noeuds)
    for (int l = 1; l <= profondeur; ++l) {
      for (const int n : couches[l]) noeuds[l - 1].push_back(n);
      noeuds[l - 1].trieUnique();
    }
}

} // namespace KvPartitionnement
