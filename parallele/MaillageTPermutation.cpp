// In-place renumbering of a process's part by two involutions, one over the
// own nodes and one over the element rows. The tables are rewritten where
// they stand (coordinates, connectivity, chains, ghost list and its tables,
// sharing lists, weights, origins, neighbour table), so the cost is linear in
// the part and a handful of integer arrays.
#include <petscsys.h>

#include "parallele/MaillageT.h"

#include "utilitaires/Messages.h"

#include <algorithm>
#include <numeric>
#include <type_traits>
#include <utility>
#include <vector>

namespace KvPartitionnement {

namespace {

// perm[perm[i]] == i over 0 .. n - 1, every value in range.
void verifieInvolution(const int* perm, int n, const char* quoi, int rang)
{
  for (int i = 0; i < n; ++i)
    if (perm[i] < 0 || perm[i] >= n || perm[perm[i]] != i)
      ErreurFatale("Erreur : permuteNumerotation : la permutation des %s du processus %d n'est pas une involution "
                   "(entree %d -> %d, sur 0..%d)\n", quoi, rang, i, perm[i], n - 1);
}

// Applies the transpositions of `perm` to an array of `n` rows of `largeur`.
template <class T>
void echangeLignes(T* tableau, const int* perm, int n, std::size_t largeur)
{
  if (!tableau) return;
  for (int i = 0; i < n; ++i) {
    const int j = perm[i];
    if (j <= i) continue;
    std::swap_ranges(tableau + static_cast<std::size_t>(i) * largeur, tableau + static_cast<std::size_t>(i + 1) * largeur,
                     tableau + static_cast<std::size_t>(j) * largeur);
  }
}

template <class T>
void echangeLignes(std::vector<T>& tableau, const int* perm, int n)
{
  if (static_cast<int>(tableau.size()) >= n) echangeLignes(tableau.data(), perm, n, 1);
}

} // namespace

void MaillageT::permuteNumerotation(const int* permNoeuds, const int* permElements)
{
  const char* operation = "permuteNumerotation";
  if (premierIndice != 1 || !coordonnees || (nbElements > 0 && !SimpletB::connectivite))
    ErreurFatale("Erreur : %s : le maillage du processus %d n'a pas de noeuds numerotes depuis 1 avec coordonnees "
                 "et connectivite\n", operation, rang);
  if (!aInverse() || nbLignesChaines < static_cast<std::ptrdiff_t>(nbNoeuds) + 1)
    ErreurFatale("Erreur : %s : les chaines noeud-element du processus %d n'existent pas (prepareMigration)\n",
                 operation, rang);
  verifieTopologieNoeuds(operation, false);
  const int N = nbNoeuds, E = nbElements, V = nbSommets, d = dimension, G = nbNoeudsExternes;
  verifieInvolution(permNoeuds, N + 1, "noeuds", rang);
  verifieInvolution(permElements, E, "elements", rang);
  if (permNoeuds[0] != 0)
    ErreurFatale("Erreur : %s : le noeud 0 du processus %d ne peut changer de numero\n", operation, rang);
  PairOO<int, int>* t = SimpletB::connectivite.get();
  oublieLignesNoeuds(); // rows past the elements keep the old numbers
  const std::ptrdiff_t nbEntrees = std::min(nbEntreesChaines, static_cast<std::ptrdiff_t>(V) * E);
  auto chaine = [&](int tete, auto&& action) {
    for (int x = tete; x >= 0; x = Tn[x]) {
      if (x >= nbEntrees)
        ErreurFatale("Erreur : %s : entree %d d'une chaine hors de la connectivite (%td entrees)\n", operation, x,
                     nbEntrees);
      action(t[x]);
    }
  };

  // Own nodes: coordinates and the entries naming them. Only the numbers
  // change; the pairs keep their process.
  for (int p = 1; p <= N; ++p) {
    const int q = permNoeuds[p];
    if (q <= p) continue;
    std::swap_ranges(coordonnees.get() + static_cast<std::ptrdiff_t>(p) * d,
                     coordonnees.get() + static_cast<std::ptrdiff_t>(p + 1) * d,
                     coordonnees.get() + static_cast<std::ptrdiff_t>(q) * d);
    chaine(BufTnLoc[p], [q](PairOO<int, int>& e) { e.fixeNumero(q); });
    chaine(BufTnLoc[q], [p](PairOO<int, int>& e) { e.fixeNumero(p); });
  }

  // The holders of this process's nodes learn their new numbers: the halo
  // update of the permutation itself lands in the ghost rows.
  std::vector<int> nouveaux(static_cast<std::size_t>(N) + 1 + static_cast<std::size_t>(G), 0);
  std::copy(permNoeuds, permNoeuds + N + 1, nouveaux.begin());
  ExporteVersMaillage(nouveaux.data(), 1, MPI_INT);

  // Ghost nodes: new keys on their entries, then the ghost list sorted again
  // and every table indexed by ghost gathered in the same order.
  std::vector<PairOO<int, int>> cles(static_cast<std::size_t>(G));
  for (int j = 0; j < G; ++j) {
    const int numero = nouveaux[static_cast<std::size_t>(N) + 1 + static_cast<std::size_t>(j)];
    if (numero < 1)
      ErreurFatale("Erreur : %s : le processus %d donne le numero %d au noeud fantome %d\n", operation, Equi[j].proc,
                   numero, j);
    cles[static_cast<std::size_t>(j)].fixe(numero, Equi[j].proc);
    chaine(TnLocNext[j], [&](PairOO<int, int>& e) { e = cles[static_cast<std::size_t>(j)]; });
  }
  // Old ghost position -> new key, for the tables that name ghosts by pair.
  const std::vector<PairOO<int, int>> clesParAncien = cles;
  std::unique_ptr<PairOO<int, int>[]> ancienEqui = std::move(Equi);
  std::vector<int> ordre(static_cast<std::size_t>(G));
  std::iota(ordre.begin(), ordre.end(), 0);
  if (G > 1) triRapidePaires(0, G - 1, cles.data(), ordre.data());
  Equi.reset(new PairOO<int, int>[static_cast<std::size_t>(G) + 1]);
  std::copy(cles.begin(), cles.end(), Equi.get());
  for (int j = 1; j < G; ++j)
    if (!(Equi[j - 1] < Equi[j]))
      ErreurFatale("Erreur : %s : deux noeuds fantomes recoivent la cle <%d %d>\n", operation, Equi[j].numero,
                   Equi[j].proc);
  auto rassemble = [&](auto* tableau, std::size_t largeur) {
    if (!tableau || G == 0) return;
    using T = std::remove_pointer_t<decltype(tableau)>;
    std::vector<T> copie(tableau, tableau + static_cast<std::size_t>(G) * largeur);
    for (int j = 0; j < G; ++j)
      std::copy(copie.begin() + static_cast<std::ptrdiff_t>(ordre[static_cast<std::size_t>(j)] * largeur),
                copie.begin() + static_cast<std::ptrdiff_t>((ordre[static_cast<std::size_t>(j)] + 1) * largeur),
                tableau + static_cast<std::size_t>(j) * largeur);
  };
  rassemble(coordonneesExternes.get(), static_cast<std::size_t>(d));
  rassemble(TnLocNext.get(), 1);
  rassemble(TnLocNextR.get(), 1);
  rassemble(NbTnNext.get(), 1);
  rassemble(poidsNoeudsExternes.get(), 1);
  rassemble(qualiteNoeudsExternes.get(), 1);
  // The per-ghost sharer lists follow the old order: built again on demand.
  libereListesNoeudsExternes();
  // The listed boundary faces name nodes too.
  if (facesFrontiere && V > 1)
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(nbFacesFrontiere) * (V - 1); ++i) {
      PairOO<int, int>& p = facesFrontiere[i];
      if (p.proc == rang) {
        if (p.numero >= 0 && p.numero <= N) p.fixeNumero(permNoeuds[p.numero]);
        continue;
      }
      const int g = rechercheDichotomiquePaire(p, G, ancienEqui.get());
      if (g >= 0) p = clesParAncien[static_cast<std::size_t>(g)];
    }

  // Elements: rows exchanged, then every stored entry position renamed.
  for (int e = 0; e < E; ++e) {
    const int f = permElements[e];
    if (f <= e) continue;
    std::swap_ranges(t + static_cast<std::ptrdiff_t>(e) * V, t + static_cast<std::ptrdiff_t>(e + 1) * V,
                     t + static_cast<std::ptrdiff_t>(f) * V);
    if (static_cast<std::ptrdiff_t>(f + 1) * V <= nbEntreesChaines) {
      std::swap_ranges(Tn.get() + static_cast<std::ptrdiff_t>(e) * V, Tn.get() + static_cast<std::ptrdiff_t>(e + 1) * V,
                       Tn.get() + static_cast<std::ptrdiff_t>(f) * V);
      std::swap_ranges(TnR.get() + static_cast<std::ptrdiff_t>(e) * V,
                       TnR.get() + static_cast<std::ptrdiff_t>(e + 1) * V, TnR.get() + static_cast<std::ptrdiff_t>(f) * V);
    }
  }
  auto position = [&](int& x) {
    if (x < 0) return;
    if (x >= nbEntrees)
      ErreurFatale("Erreur : %s : position %d hors de la connectivite (%td entrees)\n", operation, x, nbEntrees);
    x = permElements[x / V] * V + x % V;
  };
  for (int k = 0; k <= N; ++k) {
    position(BufTnLoc[k]);
    position(BufTnLocR[k]);
  }
  for (int j = 0; j < G; ++j) {
    position(TnLocNext[j]);
    if (TnLocNextR) position(TnLocNextR[j]);
  }
  for (std::ptrdiff_t x = 0; x < nbEntrees; ++x) {
    position(Tn[x]);
    position(TnR[x]);
  }

  // Node-indexed tables, then element-indexed ones. Weights, qualities and
  // origins follow their entity, so the part stays one consistent mesh.
  echangeLignes(BufTnLoc.get(), permNoeuds, N + 1, 1);
  echangeLignes(BufTnLocR.get(), permNoeuds, N + 1, 1);
  echangeLignes(BufNbTn.get(), permNoeuds, N + 1, 1);
  echangeLignes(procsNoeuds, permNoeuds, N + 1);
  echangeLignes(correspondances, permNoeuds, N + 1);
  echangeLignes(PoidN.get(), permNoeuds, N + 1, 1);
  echangeLignes(QualiteN.get(), permNoeuds, N + 1, 1);
  echangeLignes(origineNoeuds.get(), permNoeuds, N + 1, 1);
  echangeLignes(nbElementsNoeudsTotal.get(), permNoeuds, N + 1, 1);
  echangeLignes(nbElementsVolumeNoeudsTotal.get(), permNoeuds, N + 1, 1);
  echangeLignes(PoidE.get(), permElements, E, 1);
  echangeLignes(origineElements.get(), permElements, E, 1);

  // Neighbour table: local neighbours renamed, the others forgotten until
  // recollerInterfaces matches them again (the neighbours renumbered too).
  if (voisinsElements) {
    const int lignes = std::min(E, nbLignesVoisinsElements);
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(lignes) * V; ++i) {
      int& w = voisinsElements[i];
      if (w >= 0 && w < E)
        w = permElements[w];
      else if (w < 0)
        w = -premierIndice;
    }
    echangeLignes(voisinsElements.get(), permElements, lignes, static_cast<std::size_t>(V));
    elementsExternes.reset();
    nbElementsExternes = 0;
  }

  // Everything derived from the old numbering goes.
  libereOrdreEnvoi();
  detruitLocalisation();
  voisinagePar.reset();
}

} // namespace KvPartitionnement
