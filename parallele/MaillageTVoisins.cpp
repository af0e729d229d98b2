// Element-by-face neighbour table of the distributed mesh.
#include "parallele/MaillageT.h"

#include "parallele/ListesTriees.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace KvPartitionnement {

void MaillageT::construireVoisinsElements(int a, int b, int c, int avecFaces)
{
  construitVoisins(a, b, c, avecFaces, true);
}

int MaillageT::indiceSommet(PairOO<int, int> p) const
{
  const int N = nbNoeuds, f = premierIndice;
  if (p.proc == rang) return (p.numero >= 0 && p.numero < N + f) ? p.numero : -1;
  const int g = rechercheDichotomiquePaire(p, nbNoeudsExternes, Equi.get());
  return g < 0 ? -1 : N + f + g;
}

int MaillageT::teteChaine(int n) const
{
  const int N = nbNoeuds, f = premierIndice;
  if (n < N + f) {
    const std::ptrdiff_t r = static_cast<std::ptrdiff_t>(n) + f - 1; // chain row of node n
    return (BufTnLoc && r >= 0 && r < nbLignesChaines) ? BufTnLoc[r] : -1;
  }
  return TnLocNext ? TnLocNext[n - N - f] : -1;
}

bool MaillageT::construitVoisins(int a, int b, int c, int avecFaces, bool parCles)
{
  const int f = premierIndice;
  const int V = nbSommets;
  const int E = nbElements;
  const int L = nbElementsLocaux();
  const int N = nbNoeuds;
  const int G = nbNoeudsExternes;
  if (c == 0) c = L;
  // Callers pass 1 <= a <= N + 1 so that every ghost is a candidate; a value
  // outside only widens or narrows the candidates, never leaves the arrays.
  a = std::max(1, std::min(a, N + f));
  b = std::max(0, std::min(b, std::min(E, nbLignesVoisinsElements)));
  const int T = N + f + G; // node indices: own by number, ghost g at N + f + g
  const PairOO<int, int>* t = SimpletB::connectivite.get();

  auto indiceNoeud = [&](PairOO<int, int> p) -> int { return indiceSommet(p); };

  // Candidates.
  std::vector<char> candidat(static_cast<std::size_t>(T) + 1, 0);
  for (int i = a; i < T; ++i) candidat[i] = 1;
  candidat[0] = 1;
  if (avecFaces)
    for (int e = L; e < E; ++e)
      for (int k = 0; k < V - 1; ++k) {
        const int n = indiceNoeud(t[static_cast<std::ptrdiff_t>(e) * V + k]);
        if (n >= 0) candidat[n] = 1;
      }

  // New table: the first b rows carried over, the rest unknown.
  std::unique_ptr<int[]> table(new int[static_cast<std::size_t>(E) * V + 1]);
  std::fill(table.get(), table.get() + static_cast<std::ptrdiff_t>(E) * V, -f);
  if (b > 0) std::copy(voisinsElements.get(), voisinsElements.get() + static_cast<std::ptrdiff_t>(b) * V, table.get());
  voisinsElements = std::move(table);
  nbLignesVoisinsElements = E;
  int* x = voisinsElements.get();
  if (V - 1 <= 0) return false;
  if (!tableFaces) construireTableFaces();
  if (!tableFaces) return false;
  const int* faces = tableFaces.get();

  // Element lists of the candidate nodes, ascending, in compressed rows. The
  // chains are walked to their end rather than trusting the counts, so a
  // count out of step with its chain cannot overrun the rows.
  auto tete = [&](int n) -> int { return teteChaine(n); };
  const std::ptrdiff_t limiteChaine = std::min(nbEntreesChaines, static_cast<std::ptrdiff_t>(E) * V);
  if (parCles && b == 0 && voisinsParCles(candidat)) return true;
  std::vector<int> debuts(static_cast<std::size_t>(T) + 1, 0);
  for (int n = 0; n < T; ++n) {
    int compte = 0;
    if (candidat[n] && Tn)
      for (int k = tete(n); k >= 0 && k < limiteChaine; k = Tn[k]) ++compte;
    debuts[n + 1] = debuts[n] + compte;
  }
  std::vector<int> elements(static_cast<std::size_t>(debuts[T]) + 1);
  // Whether every list is strictly ascending: no element names a node twice.
  bool strictes = true;
  for (int n = 0; n < T; ++n) {
    int* ligne = elements.data() + debuts[n];
    int i = 0;
    if (debuts[n + 1] > debuts[n])
      for (int k = tete(n); k >= 0 && k < limiteChaine; k = Tn[k]) ligne[i++] = k / V;
    std::sort(ligne, ligne + i);
    if (std::adjacent_find(ligne, ligne + i) != ligne + i) strictes = false;
  }

  // On a full build, a face shared by exactly two rows e < k gives k's entry
  // at once: the same vertex lists in another order, whose intersection is
  // the same when the lists are strictly ascending and short enough to be
  // scanned (see intersectionListesMultiples), so that k's row skips it.
  const bool parPaires = b == 0 && strictes && V - 1 > 1;
  std::vector<char> trouve(parPaires ? static_cast<std::size_t>(E) * V : 0, 0);
  std::vector<int> longueurs(V), positions(V);
  std::vector<const int*> listes(V);
  // Node indices of the row last visited: each vertex is looked up once per
  // element, not once per face holding it.
  std::vector<int> indicesLigne(V);
  int ligneIndices = -1;
  auto recalcule = [&](int e, int j) {
    if (ligneIndices != e) {
      for (int v = 0; v < V; ++v) indicesLigne[v] = indiceNoeud(t[static_cast<std::ptrdiff_t>(e) * V + v]);
      ligneIndices = e;
    }
    for (int k = 0; k < V - 1; ++k) {
      const int n = indicesLigne[faces[j * (V - 1) + k]];
      longueurs[k] = n < 0 ? 0 : debuts[n + 1] - debuts[n];
      listes[k] = n < 0 ? elements.data() : elements.data() + debuts[n];
    }
    // A third common element is looked for too: a face held by more than
    // two rows has no single neighbour.
    int resultat[3] = {-1, -1, -1};
    int nb = 0;
    if (V - 1 == 1) {
      nb = std::min(longueurs[0], 3);
      for (int i = 0; i < nb; ++i) resultat[i] = listes[0][i];
    } else {
      intersectionListesMultiples(V - 1, positions.data(), longueurs.data(), listes.data(), nb, resultat, 3);
    }
    if (nb > 2) faceTropPortee(e, j, resultat);
    int& entree = x[static_cast<std::ptrdiff_t>(e) * V + j];
    if (nb < 2)
      entree = -f;
    else
      entree = (resultat[0] == e) ? resultat[1] : resultat[0];
    if (!parPaires || nb != 2 || resultat[0] != e || resultat[1] <= e) return;
    for (int k = 0; k < V - 1; ++k)
      if (longueurs[k] >= 100) return;
    // The face of k opposite its one vertex outside this face must hold this
    // face's distinct vertices, each once.
    const int k = resultat[1];
    const int* face = faces + j * (V - 1);
    for (int q = 0; q < V - 1; ++q)
      for (int r = 0; r < q; ++r)
        if (indicesLigne[face[q]] == indicesLigne[face[r]]) return;
    int oppose = -1, dedans = 0;
    for (int v = 0; v < V; ++v) {
      const int n = indiceNoeud(t[static_cast<std::ptrdiff_t>(k) * V + v]);
      bool dansFace = false;
      for (int q = 0; q < V - 1; ++q) dansFace = dansFace || indicesLigne[face[q]] == n;
      if (dansFace) {
        ++dedans;
        for (int w = 0; w < v; ++w)
          if (indiceNoeud(t[static_cast<std::ptrdiff_t>(k) * V + w]) == n) return;
      } else if (oppose >= 0) {
        return;
      } else {
        oppose = v;
      }
    }
    if (oppose < 0 || dedans != V - 1) return;
    x[static_cast<std::ptrdiff_t>(k) * V + oppose] = e;
    trouve[static_cast<std::size_t>(k) * V + oppose] = 1;
  };

  for (int e = 0; e < b; ++e)
    for (int j = 0; j < V; ++j) {
      const int v = x[static_cast<std::ptrdiff_t>(e) * V + j];
      if (avecFaces) {
        if (v >= b || v == -f) recalcule(e, j);
      } else if (v >= c || v == -f) {
        x[static_cast<std::ptrdiff_t>(e) * V + j] = -f;
      } else if (v >= b) {
        recalcule(e, j);
      }
    }
  for (int e = b; e < E; ++e)
    for (int j = 0; j < V; ++j)
      if (!parPaires || !trouve[static_cast<std::size_t>(e) * V + j]) recalcule(e, j);
  return false;
}

// Full build by face keys. Each face whose vertices are all candidates is
// keyed by its node indices; the keys are bucketed by their smallest index
// (a counting sort) and sorted within each bucket, so that the rows holding
// one face come together, ascending. This is the table of the list
// intersection whenever every candidate node's chain links exactly the
// entries that name it, from the highest down, one entry per element: a
// node's element list is then the set of rows naming it, and the rows
// holding a face are those that key it. Otherwise, or when a face away from
// the fictitious node is held by more than two rows, returns false with the
// table as it was given (every entry -premierIndice), and the list path
// builds the table or stops with its message.
bool MaillageT::voisinsParCles(const std::vector<char>& candidat)
{
  const int f = premierIndice;
  const int V = nbSommets;
  const int F = V - 1; // vertices per face
  const int T = nbNoeuds + f + nbNoeudsExternes;
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(nbElements) * V;
  if (!Tn || nbEntreesChaines < n || n > std::numeric_limits<int>::max() || F < 1 || F > 4) return false;
  const PairOO<int, int>* t = SimpletB::connectivite.get();
  const int* faces = tableFaces.get();
  int* x = voisinsElements.get();
  auto finChaine = [&](std::ptrdiff_t k) { return k < 0 || k >= n; };

  // Node index of every entry, and each candidate chain checked against the
  // entries that name its node: the head is the highest, each link goes to
  // the next lower one in another element, the lowest ends the walk.
  std::vector<int> indices(static_cast<std::size_t>(n));
  std::vector<int> derniere(static_cast<std::size_t>(T), -1);
  for (std::ptrdiff_t k = 0; k < n; ++k) {
    const int i = indiceSommet(t[k]);
    indices[static_cast<std::size_t>(k)] = i;
    if (i < 0 || !candidat[i]) continue;
    const int precedente = derniere[static_cast<std::size_t>(i)];
    if (precedente >= 0 ? (Tn[k] != precedente || precedente / V == k / V) : !finChaine(Tn[k])) return false;
    derniere[static_cast<std::size_t>(i)] = static_cast<int>(k);
  }
  for (int i = 0; i < T; ++i)
    if (candidat[i]) {
      const int h = teteChaine(i), d = derniere[static_cast<std::size_t>(i)];
      if (d >= 0 ? h != d : !finChaine(h)) return false;
    }

  // Smallest index of face j of row e; -1 when a vertex is no candidate
  // (its list is empty: the entry stays -premierIndice).
  auto plusPetit = [&](std::ptrdiff_t e, int j) -> int {
    const int* ligne = indices.data() + e * V;
    const int* face = faces + j * F;
    int m = T;
    for (int q = 0; q < F; ++q) {
      const int i = ligne[face[q]];
      if (i < 0 || !candidat[i]) return -1;
      m = std::min(m, i);
    }
    return m;
  };
  std::vector<int> debuts(static_cast<std::size_t>(T) + 1, 0);
  for (std::ptrdiff_t e = 0; e < nbElements; ++e)
    for (int j = 0; j < V; ++j) {
      const int m = plusPetit(e, j);
      if (m >= 0) ++debuts[static_cast<std::size_t>(m) + 1];
    }
  for (int i = 0; i < T; ++i) debuts[i + 1] += debuts[i];
  std::vector<int> ordre(static_cast<std::size_t>(debuts[T]));
  std::copy(debuts.begin(), debuts.end() - 1, derniere.begin()); // next free place of each bucket
  for (std::ptrdiff_t e = 0; e < nbElements; ++e)
    for (int j = 0; j < V; ++j) {
      const int m = plusPetit(e, j);
      if (m >= 0) ordre[static_cast<std::size_t>(derniere[m]++)] = static_cast<int>(e * V + j);
    }

  // Within a bucket: the other indices of the face ascending, then the
  // face's entry, so that equal faces follow one another by ascending row.
  struct Cle
  {
    int autres[3];
    int entree;
    bool operator<(const Cle& c) const
    {
      return std::tie(autres[0], autres[1], autres[2], entree) <
             std::tie(c.autres[0], c.autres[1], c.autres[2], c.entree);
    }
  };
  std::vector<Cle> seau;
  std::string noeuds;
  for (int m = 0; m < T; ++m) {
    if (debuts[m + 1] - debuts[m] < 2) continue;
    seau.clear();
    for (int r = debuts[m]; r < debuts[m + 1]; ++r) {
      const int k = ordre[static_cast<std::size_t>(r)];
      const int* ligne = indices.data() + static_cast<std::ptrdiff_t>(k / V) * V;
      const int* face = faces + (k % V) * F;
      // An element names each candidate node once: m is one vertex only.
      Cle c{{0, 0, 0}, k};
      int nb = 0;
      for (int q = 0; q < F; ++q)
        if (ligne[face[q]] != m) c.autres[nb++] = ligne[face[q]];
      std::sort(c.autres, c.autres + nb);
      seau.push_back(c);
    }
    std::sort(seau.begin(), seau.end());
    for (std::size_t g = 0; g < seau.size();) {
      std::size_t h = g + 1;
      while (h < seau.size() && std::equal(seau[h].autres, seau[h].autres + 3, seau[g].autres)) ++h;
      if (h - g >= 2) {
        if (h - g > 2 && texteFace(seau[g].entree / V, seau[g].entree % V, noeuds)) {
          std::fill(x, x + n, -f);
          return false;
        }
        // Each row holding the face takes the smallest other one.
        const int r0 = seau[g].entree / V, r1 = seau[g + 1].entree / V;
        for (std::size_t u = g; u < h; ++u) x[seau[u].entree] = seau[u].entree / V == r0 ? r1 : r0;
      }
      g = h;
    }
  }
  return true;
}

// Faces that hold the fictitious node 0 (sides of appended boundary faces)
// are edges of the boundary surface, which a domain touching itself along an
// edge shares between four face rows: they keep the smallest other row.
void MaillageT::faceTropPortee(int e, int j, const int* lignes) const
{
  std::string noeuds;
  if (!texteFace(e, j, noeuds)) return;
  ErreurFatale("Erreur : maillage du processus %d : la face (%s) est portee par plus de deux elements (%d, %d, "
               "%d) : maillage non conforme ou element repete\n", rang, noeuds.c_str(), lignes[0], lignes[1],
               lignes[2]);
}

bool MaillageT::texteFace(int e, int j, std::string& noeuds) const
{
  const int V = nbSommets;
  const PairOO<int, int>* t = SimpletB::connectivite.get() + static_cast<std::ptrdiff_t>(e) * V;
  noeuds.clear();
  for (int k = 0; k < V - 1; ++k) {
    const PairOO<int, int>& p = t[tableFaces[j * (V - 1) + k]];
    if (p.numero == 0 && p.proc == rang) return false;
    noeuds += (k ? " " : "") + std::string("<") + std::to_string(p.numero) + " " + std::to_string(p.proc) + ">";
  }
  return true;
}

int* MaillageT::donneVoisinsElement(int i) const
{
  return voisinsElements.get() + static_cast<std::ptrdiff_t>(i) * nbSommets;
}

int MaillageT::donneVoisin(int i, int j) const
{
  const int x = voisinsElements[static_cast<std::ptrdiff_t>(i) * nbSommets + j];
  if (x >= -premierIndice) return x;
  return nbElements + (-(premierIndice + 1) - x);
}

PairOO<int, int> MaillageT::donneVoisinPaire(int i, int j) const
{
  const int x = voisinsElements[static_cast<std::ptrdiff_t>(i) * nbSommets + j];
  if (x >= -premierIndice) return PairOO<int, int>(x, rang);
  return elementsExternes[-(premierIndice + 1) - x];
}

int MaillageT::donneIndiceVoisinExterne(int i, int j) const
{
  const int x = voisinsElements[static_cast<std::ptrdiff_t>(i) * nbSommets + j];
  return x < -premierIndice ? -(premierIndice + 1) - x : -1;
}

} // namespace KvPartitionnement
