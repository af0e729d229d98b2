// Element-by-face neighbour table of the distributed mesh.
#include "parallele/MaillageT.h"

#include "parallele/ListesTriees.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace KvPartitionnement {

namespace {

// The faces of the rows 0..E-1 of V vertices matched by key: indices holds
// the node index of every entry (-1 for none; an element names each index
// once), faces the face table, T the index count. Faces are bucketed by
// their smallest index (a counting sort; places is work space of T ints),
// then grouped within a bucket by their other indices, so that the rows
// holding one face come together, ascending; each takes the smallest other
// one in x. A face held by more than two rows asks tropPortee(row, face),
// and true ends the matching: returns false.
template <int V, class TropPortee>
bool apparieParCles(const int* indices, const int* faces, int E, int T, int* x, int* places, TropPortee&& tropPortee)
{
  constexpr int F = V - 1;
  static_assert(F >= 1 && F <= 4, "faces of 1 to 4 vertices");
  // Smallest index of face j of the row, -1 when a vertex has none.
  auto plusPetit = [&](const int* ligne, int j) {
    const int* face = faces + j * F;
    int m = ligne[face[0]];
    for (int q = 1; q < F; ++q) m = std::min(m, ligne[face[q]]);
    return m;
  };
  std::vector<int> debuts(static_cast<std::size_t>(T) + 1, 0);
  for (int e = 0; e < E; ++e) {
    const int* ligne = indices + static_cast<std::ptrdiff_t>(e) * V;
    for (int j = 0; j < V; ++j) {
      const int m = plusPetit(ligne, j);
      if (m >= 0) ++debuts[static_cast<std::size_t>(m) + 1];
    }
  }
  for (int i = 0; i < T; ++i) debuts[i + 1] += debuts[i];
  std::vector<int> ordre(static_cast<std::size_t>(debuts[T]));
  std::copy(debuts.begin(), debuts.end() - 1, places);
  for (int e = 0; e < E; ++e) {
    const int* ligne = indices + static_cast<std::ptrdiff_t>(e) * V;
    for (int j = 0; j < V; ++j) {
      const int m = plusPetit(ligne, j);
      if (m >= 0) ordre[static_cast<std::size_t>(places[m]++)] = e * V + j;
    }
  }

  // The other indices of a face ascending (the first two packed), then its
  // entry.
  struct Cle
  {
    std::uint64_t deux;
    int troisieme;
    int entree;
    bool operator<(const Cle& c) const
    {
      return deux != c.deux ? deux < c.deux : troisieme != c.troisieme ? troisieme < c.troisieme : entree < c.entree;
    }
    bool memeFace(const Cle& c) const { return deux == c.deux && troisieme == c.troisieme; }
  };
  // The entries of one face, ascending: each row takes the smallest other
  // one.
  auto prend = [&](const int* entrees, int nb) {
    if (nb < 2) return true;
    if (nb > 2 && tropPortee(entrees[0] / V, entrees[0] % V)) return false;
    const int r0 = entrees[0] / V, r1 = entrees[1] / V;
    for (int u = 0; u < nb; ++u) x[entrees[u]] = entrees[u] / V == r0 ? r1 : r0;
    return true;
  };
  std::vector<Cle> seau;
  std::vector<int> groupe, suivants, tetes;
  int premiers[128], derniers[128];
  for (int m = 0; m < T; ++m) {
    const int d = debuts[m], taille = debuts[m + 1] - d;
    if (taille < 2) continue;
    seau.resize(static_cast<std::size_t>(taille));
    for (int r = 0; r < taille; ++r) {
      const int k = ordre[static_cast<std::size_t>(d + r)];
      const int* ligne = indices + static_cast<std::ptrdiff_t>(k / V) * V;
      const int* face = faces + (k % V) * F;
      // m is one vertex of the face only.
      int autres[3] = {0, 0, 0};
      int nb = 0;
      for (int q = 0; q < F; ++q)
        if (ligne[face[q]] != m) autres[nb++] = ligne[face[q]];
      if (F > 2 && autres[0] > autres[1]) std::swap(autres[0], autres[1]);
      if (F > 3) {
        if (autres[1] > autres[2]) std::swap(autres[1], autres[2]);
        if (autres[0] > autres[1]) std::swap(autres[0], autres[1]);
      }
      Cle& cle = seau[static_cast<std::size_t>(r)];
      cle.deux = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(autres[0])) << 32) |
                 static_cast<std::uint32_t>(autres[1]);
      cle.troisieme = autres[2];
      cle.entree = k;
    }
    // The faces came in ascending entry order. A small bucket groups them
    // through a hash table of its own, chaining each face behind the last
    // one of its group, which keeps that order; a large one is sorted.
    if (taille <= 64) {
      std::fill(std::begin(premiers), std::end(premiers), -1);
      suivants.assign(static_cast<std::size_t>(taille), -1);
      tetes.clear();
      for (int r = 0; r < taille; ++r) {
        const Cle& c = seau[static_cast<std::size_t>(r)];
        std::uint64_t h = (c.deux ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.troisieme)) << 17)) *
                          0x9E3779B97F4A7C15ull;
        int place = static_cast<int>(h >> 57); // 0..127
        while (premiers[place] >= 0 && !seau[static_cast<std::size_t>(premiers[place])].memeFace(c))
          place = (place + 1) & 127;
        if (premiers[place] < 0) {
          premiers[place] = r;
          tetes.push_back(r);
        } else {
          suivants[static_cast<std::size_t>(derniers[place])] = r;
        }
        derniers[place] = r;
      }
      for (const int tete : tetes) {
        groupe.clear();
        for (int r = tete; r >= 0; r = suivants[static_cast<std::size_t>(r)])
          groupe.push_back(seau[static_cast<std::size_t>(r)].entree);
        if (!prend(groupe.data(), static_cast<int>(groupe.size()))) return false;
      }
      continue;
    }
    std::sort(seau.begin(), seau.end());
    for (int g = 0; g < taille;) {
      groupe.assign(1, seau[g].entree);
      int h = g + 1;
      for (; h < taille && seau[h].memeFace(seau[g]); ++h) groupe.push_back(seau[h].entree);
      if (!prend(groupe.data(), static_cast<int>(groupe.size()))) return false;
      g = h;
    }
  }
  return true;
}

} // namespace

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

  // Candidates.
  std::vector<char> candidat(static_cast<std::size_t>(T) + 1, 0);
  for (int i = a; i < T; ++i) candidat[i] = 1;
  candidat[0] = 1;
  if (avecFaces)
    for (int e = L; e < E; ++e)
      for (int k = 0; k < V - 1; ++k) {
        const int n = indiceSommet(t[static_cast<std::ptrdiff_t>(e) * V + k]);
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
  const std::ptrdiff_t limiteChaine = std::min(nbEntreesChaines, static_cast<std::ptrdiff_t>(E) * V);
  if (parCles && b == 0 && voisinsParCles(candidat)) return true;
  std::vector<int> debuts(static_cast<std::size_t>(T) + 1, 0);
  for (int n = 0; n < T; ++n) {
    int compte = 0;
    if (candidat[n] && Tn)
      for (int k = teteChaine(n); k >= 0 && k < limiteChaine; k = Tn[k]) ++compte;
    debuts[n + 1] = debuts[n] + compte;
  }
  std::vector<int> elements(static_cast<std::size_t>(debuts[T]) + 1);
  // Whether every list is strictly ascending: no element names a node twice.
  bool strictes = true;
  for (int n = 0; n < T; ++n) {
    int* ligne = elements.data() + debuts[n];
    int i = 0;
    if (debuts[n + 1] > debuts[n])
      for (int k = teteChaine(n); k >= 0 && k < limiteChaine; k = Tn[k]) ligne[i++] = k / V;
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
      for (int v = 0; v < V; ++v) indicesLigne[v] = indiceSommet(t[static_cast<std::ptrdiff_t>(e) * V + v]);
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
      const int n = indiceSommet(t[static_cast<std::ptrdiff_t>(k) * V + v]);
      bool dansFace = false;
      for (int q = 0; q < V - 1; ++q) dansFace = dansFace || indicesLigne[face[q]] == n;
      if (dansFace) {
        ++dedans;
        for (int w = 0; w < v; ++w)
          if (indiceSommet(t[static_cast<std::ptrdiff_t>(k) * V + w]) == n) return;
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
// (a counting sort) and grouped within each bucket, so that the rows holding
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
  const int N = nbNoeuds;
  const int T = N + f + nbNoeudsExternes;
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(nbElements) * V;
  if (!Tn || nbEntreesChaines < n || n > std::numeric_limits<int>::max() || F < 1 || F > 4) return false;
  const PairOO<int, int>* t = SimpletB::connectivite.get();
  const int* faces = tableFaces.get();
  int* x = voisinsElements.get();
  auto finChaine = [&](std::ptrdiff_t k) { return k < 0 || k >= n; };

  // Node index of every entry, -1 for a node that is no candidate (its list
  // is empty: a face through it keeps -premierIndice); each candidate chain
  // checked against the entries that name its node: the head is the
  // highest, each link goes to the next lower one in another element, the
  // lowest ends the walk.
  std::vector<int> indices(static_cast<std::size_t>(n));
  std::vector<int> derniere(static_cast<std::size_t>(T), -1);
  for (std::ptrdiff_t ligne = 0, k = 0; k < n; ligne += V)
    for (int v = 0; v < V; ++v, ++k) {
      const PairOO<int, int> p = t[k];
      const int i = indiceSommet(p);
      if (i < 0 || !candidat[i]) {
        indices[static_cast<std::size_t>(k)] = -1;
        continue;
      }
      indices[static_cast<std::size_t>(k)] = i;
      const int precedente = derniere[static_cast<std::size_t>(i)];
      if (precedente >= 0 ? (Tn[k] != precedente || precedente >= ligne) : !finChaine(Tn[k])) return false;
      derniere[static_cast<std::size_t>(i)] = static_cast<int>(k);
    }
  for (int i = 0; i < T; ++i)
    if (candidat[i]) {
      const int h = teteChaine(i), d = derniere[static_cast<std::size_t>(i)];
      if (d >= 0 ? h != d : !finChaine(h)) return false;
    }

  // The vertex count as a constant: the loops unroll and entries split
  // into row and vertex without a division.
  std::string noeuds;
  auto tropPortee = [&](int e, int j) { return texteFace(e, j, noeuds); };
  bool fait = false;
  switch (V) {
  case 2: fait = apparieParCles<2>(indices.data(), faces, nbElements, T, x, derniere.data(), tropPortee); break;
  case 3: fait = apparieParCles<3>(indices.data(), faces, nbElements, T, x, derniere.data(), tropPortee); break;
  case 4: fait = apparieParCles<4>(indices.data(), faces, nbElements, T, x, derniere.data(), tropPortee); break;
  case 5: fait = apparieParCles<5>(indices.data(), faces, nbElements, T, x, derniere.data(), tropPortee); break;
  default: break;
  }
  if (!fait) std::fill(x, x + n, -f);
  return fait;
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

bool MaillageT::proprietairesFacesFrontiere(std::vector<std::pair<int, int>>& proprietaires) const
{
  const int V = nbElementsLocaux(), E = nbElements, s = nbSommets;
  proprietaires.assign(static_cast<std::size_t>(std::max(E - V, 0)), {-1, -1});
  if (E <= V) return true;
  if (!voisinsElements || nbLignesVoisinsElements < V || s < 2) return false;
  // A neighbour entry at or above V is a local row (external neighbours are
  // coded below -premierIndice): here, a face row.
  const int* voisins = voisinsElements.get();
  for (int e = 0; e < V; ++e)
    for (int j = 0; j < s; ++j) {
      const int x = voisins[static_cast<std::ptrdiff_t>(e) * s + j];
      if (x < V || x >= E) continue;
      std::pair<int, int>& p = proprietaires[static_cast<std::size_t>(x - V)];
      if (p.first >= 0) return false;
      p.first = e;
    }
  // A face row holds the face's s - 1 vertices, then a marker.
  const PairOO<int, int>* t = connectivite();
  for (int n = V; n < E; ++n) {
    std::pair<int, int>& p = proprietaires[static_cast<std::size_t>(n - V)];
    if (p.first < 0) return false;
    const PairOO<int, int>* face = t + static_cast<std::ptrdiff_t>(n) * s;
    const PairOO<int, int>* element = t + static_cast<std::ptrdiff_t>(p.first) * s;
    int hors = -1, nbHors = 0;
    for (int k = 0; k < s; ++k)
      if (std::find(face, face + s - 1, element[k]) == face + s - 1) {
        hors = k;
        ++nbHors;
      }
    if (nbHors != 1) return false;
    p.second = hors;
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
