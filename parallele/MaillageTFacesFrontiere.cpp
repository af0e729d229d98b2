// Boundary faces of the distributed mesh as appended element rows, removal of
// flagged entities, and the rebuild of the whole parallel topology.
//
// Face states: none (count 0, no list); listed (count = faces in the list, E
// unchanged); appended (count = rows, no list, E includes them). The appended
// rows are the last rows and are recognised by their last vertex number, 0.
#include "parallele/MaillageT.h"

#include "maillage/Tri.h"
#include "utilitaires/Agrandissement.h"
#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <vector>

namespace KvPartitionnement {

namespace {

using Paire = PairOO<int, int>;

} // namespace

// Reads the boundary faces off the neighbour table: side j of element i lies on the boundary when
// its entry is -f, and its V - 1 vertices are then looked up through tableFaces. It leaves the
// listed state, with nbElements unchanged, ready for ajouteFacesFrontiere. Without a neighbour
// table or a face table the list is empty and the count 0.
void MaillageT::listeFacesFrontiere()
{
  const int V = nbSommets, f = premierIndice;
  if (!tableFaces) construireTableFaces();
  std::vector<Paire> liste;
  const Paire* t = SimpletB::connectivite.get();
  // Rows appended after the neighbour table was built have no entry in it, so the scan stops at
  // the shorter of the two.
  const int E = std::min(nbElements, nbLignesVoisinsElements);
  if (voisinsElements && tableFaces)
    for (int i = 0; i < E; ++i)
      for (int j = 0; j < V; ++j)
        if (voisinsElements[static_cast<std::ptrdiff_t>(i) * V + j] == -f)
          for (int k = 0; k < V - 1; ++k)
            liste.push_back(t[static_cast<std::ptrdiff_t>(i) * V + tableFaces[j * (V - 1) + k]]);
  facesFrontiere.reset();
  // The list holds vertices, not faces: with V = 4, 12 pairs make 4 faces. The V > 1 test keeps
  // the divisor from being zero.
  nbFacesFrontiere = V > 1 ? static_cast<int>(liste.size()) / (V - 1) : 0;
  if (!liste.empty()) {
    facesFrontiere.reset(new Paire[liste.size()]);
    std::copy(liste.begin(), liste.end(), facesFrontiere.get());
  }
}

// Finds the same kind of list as listeFacesFrontiere without the neighbour table. It turns the
// node-to-element chains into sorted element lists, then intersects the lists of a face's
// vertices: a face held by one element alone is on the boundary. The chains and Equi must match
// the current connectivity.
void MaillageT::construitFacesFrontiere()
{
  const int V = nbSommets, f = premierIndice, N = nbNoeuds, G = nbNoeudsExternes;
  facesFrontiere.reset();
  nbFacesFrontiere = 0;
  if (!tableFaces) construireTableFaces();
  if (!tableFaces || V < 2) return;
  const Paire* t = SimpletB::connectivite.get();
  // A chain entry k is a position in the connectivity table, so k / V is its row. Walks stop at
  // the first entry past the chained positions or past the current rows, which keeps k inside Tn
  // and t.
  const std::ptrdiff_t limite = std::min(nbEntreesChaines, static_cast<std::ptrdiff_t>(nbElements) * V);

  // Element lists of the own nodes f .. N + f - 1 and of the ghosts (index
  // N + f + g), ascending. The fictitious node 0 has none.
  const int T = N + f + G;
  auto tete = [&](int n) -> int {
    if (n < f) return -1;
    if (n < N + f) {
      const std::ptrdiff_t r = static_cast<std::ptrdiff_t>(n) + f - 1;
      return (BufTnLoc && r < nbLignesChaines) ? BufTnLoc[r] : -1;
    }
    return TnLocNext ? TnLocNext[n - N - f] : -1;
  };
  // Two passes over the chains: the first counts and accumulates, the second fills. Node n owns
  // elements[debuts[n]] up to elements[debuts[n + 1] - 1]; counts 0, 2, 3 give debuts 0, 0, 2, 5.
  std::vector<int> debuts(static_cast<std::size_t>(T) + 1, 0);
  for (int n = 0; n < T; ++n) {
    int compte = 0;
    if (Tn)
      for (int k = tete(n); k >= 0 && k < limite; k = Tn[k]) ++compte;
    debuts[n + 1] = debuts[n] + compte;
  }
  std::vector<int> elements(static_cast<std::size_t>(debuts[T]) + 1);
  for (int n = 0; n < T; ++n) {
    int i = debuts[n];
    if (debuts[n + 1] > debuts[n])
      for (int k = tete(n); k >= 0 && k < limite; k = Tn[k]) elements[i++] = k / V;
    std::sort(elements.begin() + debuts[n], elements.begin() + i);
  }
  // Index of a vertex in debuts, or -1 when it has no list there: an own number outside f .. N + f
  // - 1, such as the closing 0 of an appended face row when f is 1, or a ghost that Equi does not
  // hold. The binary search needs Equi sorted.
  auto indice = [&](Paire p) -> int {
    if (p.proc == rang) return (p.numero >= f && p.numero < N + f) ? p.numero : -1;
    const int g = rechercheDichotomiquePaire(p, G, Equi.get());
    return g < 0 ? -1 : N + f + g;
  };

  std::vector<Paire> liste;
  // Work arrays reused from face to face; the node indices of a row are
  // looked up once per element.
  std::vector<int> longueurs(V), ordre(V), indices(V), communs;
  for (int i = 0; i < nbElements; ++i) {
    const Paire* sommets = t + static_cast<std::ptrdiff_t>(i) * V;
    for (int v = 0; v < V; ++v) indices[v] = indice(sommets[v]);
    for (int j = 0; j < V; ++j) {
      bool absent = false;
      for (int k = 0; k < V - 1; ++k) {
        const int n = indices[tableFaces[j * (V - 1) + k]];
        if (n < 0) absent = true;
        ordre[k] = n;
        longueurs[k] = n < 0 ? 0 : debuts[n + 1] - debuts[n];
      }
      // A vertex without an element list says nothing about who shares the face, so the face is
      // left out rather than taken for boundary.
      if (absent) continue;
      // From the shortest list on, while something is left.
      triRapideEntiers(0, V - 2, longueurs.data(), ordre.data());
      communs.assign(elements.begin() + debuts[ordre[0]], elements.begin() + debuts[ordre[0] + 1]);
      for (int k = 1; k < V - 1 && !communs.empty(); ++k) {
        int nb = 0;
        std::unique_ptr<int[]> r = intersectionListes(static_cast<int>(communs.size()), communs.data(), longueurs[k],
                                                      elements.data() + debuts[ordre[k]], nb);
        communs.assign(r.get(), r.get() + nb);
      }
      // For a segment side with lists {5, 9} and {2, 5, 7} only 5 is left, so the side is
      // boundary. Two elements left mean an interior face.
      if (communs.size() != 1) continue;
      for (int k = 0; k < V - 1; ++k) liste.push_back(sommets[tableFaces[j * (V - 1) + k]]);
    }
  }
  nbFacesFrontiere = static_cast<int>(liste.size()) / (V - 1);
  if (!liste.empty()) {
    facesFrontiere.reset(new Paire[liste.size()]);
    std::copy(liste.begin(), liste.end(), facesFrontiere.get());
  }
}

// Moves from the listed to the appended state: each face becomes a row of its V - 1 vertices
// closed by number 0. nbFacesFrontiere keeps its value, which reprendFacesFrontiere relies on
// later.
MaillageT& MaillageT::ajouteFacesFrontiere()
{
  // Without a list (nothing listed, or already appended) there is nothing to
  // append and the count stays what it is.
  if (!facesFrontiere) return *this;
  const int V = nbSommets, E = nbElements, n = nbFacesFrontiere;
  // nbElementsTable is the row capacity shared by the connectivity and the optional per-row
  // arrays, so they grow together and the capacity is raised once.
  if (nbElementsTable < E + n) {
    const std::ptrdiff_t total = static_cast<std::ptrdiff_t>(E + n) * V;
    agrandit(SimpletB::connectivite, static_cast<std::ptrdiff_t>(E) * V, total, Paire(0, 0));
    if (origineElements) agrandit(origineElements, E, E + n, Paire(0, 0));
    // Element weights are read per row: a face row weighs 1.
    if (PoidE) agrandit(PoidE, E, E + n, 1);
    nbElementsTable = E + n;
  }
  Paire* t = SimpletB::connectivite.get();
  for (int i = 0; i < n; ++i) {
    Paire* ligne = t + static_cast<std::ptrdiff_t>(E + i) * V;
    std::copy(facesFrontiere.get() + static_cast<std::ptrdiff_t>(i) * (V - 1),
              facesFrontiere.get() + static_cast<std::ptrdiff_t>(i + 1) * (V - 1), ligne);
    // The number 0 in last place is the mark that compteFacesFrontiere and retireFacesFrontiere
    // look for.
    ligne[V - 1] = Paire(0, contexteParallele ? contexteParallele->donneRang() : rang);
  }
  nbElements = E + n;
  // Dropping the list makes a second call return at once, so the same faces are not appended
  // twice.
  facesFrontiere.reset();
  return *this;
}

// Counts n face rows in a mesh that has no connectivity table, where there are no vertices to
// write: only the optional per-row arrays and the counts change. A negative n, or a positive one
// on a mesh with a table, ends the run.
void MaillageT::ajouteLignesFacesFrontiere(int n)
{
  const int E = nbElements;
  if (n < 0 || (n > 0 && SimpletB::connectivite))
    ErreurFatale("Erreur : ajouteLignesFacesFrontiere : %d faces pour un maillage %s connectivite\n", n,
                 SimpletB::connectivite ? "avec" : "sans");
  if (nbElementsTable < E + n) {
    if (origineElements) agrandit(origineElements, E, E + n, Paire(0, 0));
    if (PoidE) agrandit(PoidE, E, E + n, 1);
    nbElementsTable = E + n;
  }
  nbElements = E + n;
  nbFacesFrontiere = n;
  facesFrontiere.reset();
}

// Recovers the number of appended faces from the rows themselves, by their closing 0. With V = 4
// the last vertex of row 2 is at position 3 * 4 - 1 = 11. Without connectivity the count becomes
// 0.
MaillageT& MaillageT::compteFacesFrontiere()
{
  const Paire* t = SimpletB::connectivite.get();
  int n = 0;
  for (int i = 0; t && i < nbElements; ++i)
    if (t[static_cast<std::ptrdiff_t>(i + 1) * nbSommets - 1].numero == 0) ++n;
  nbFacesFrontiere = n;
  return *this;
}

// Takes the appended face rows out of nbElements; the rows stay in the table and nbFacesFrontiere
// is not touched, so reprendFacesFrontiere can count them again. Level 1 also cuts them out of the
// node chains, and level 2 out of the neighbour table as well. It relies on the marked rows being
// the last ones.
void MaillageT::retireFacesFrontiere(int niveau)
{
  const int V = nbSommets, f = premierIndice;
  const Paire* t = SimpletB::connectivite.get();
  int n = 0;
  for (int i = 0; t && i < nbElements; ++i)
    if (t[static_cast<std::ptrdiff_t>(i + 1) * V - 1].numero == 0) ++n;
  const int ancien = nbElements;
  nbElements -= n;
  const std::ptrdiff_t limite = static_cast<std::ptrdiff_t>(nbElements) * V;

  if (niveau >= 1 && aInverse()) {
    // Relies on chain positions falling from head to tail. A tail at or past limite therefore
    // means that the whole chain lies in removed rows, and it is emptied. Otherwise the loop drops
    // entries from the head and must stop, because the tail itself is below limite.
    auto tronque = [&](int& tete, int& queue, int& compte) {
      if (queue < 0 || queue >= limite) {
        tete = queue = -f;
        compte = 0;
        return;
      }
      while (tete >= limite) {
        tete = Tn[tete];
        --compte;
      }
      // The new head has no predecessor any more; its back link would otherwise still name a
      // removed position.
      if (tete >= 0) TnR[tete] = -f;
    };
    const std::ptrdiff_t lignes = std::min(static_cast<std::ptrdiff_t>(nbNoeuds) + f, nbLignesChaines);
    for (std::ptrdiff_t r = 0; r < lignes; ++r) tronque(BufTnLoc[r], BufTnLocR[r], BufNbTn[r]);
    for (int g = 0; TnLocNext && g < nbNoeudsExternes; ++g) tronque(TnLocNext[g], TnLocNextR[g], NbTnNext[g]);
  }

  // Kept rows must not name a removed row as neighbour, since that index is now past nbElements.
  // With f = 1, if side 2 of element 5 named removed row 40, that entry becomes -1, the value
  // listeFacesFrontiere takes for boundary.
  if (niveau >= 2 && voisinsElements) {
    int* x = voisinsElements.get();
    const int E = std::min(nbElements, nbLignesVoisinsElements);
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(E) * V; ++i)
      if (x[i] < 0) x[i] = -f;
    for (int r = nbElements; r < std::min(ancien, nbLignesVoisinsElements); ++r)
      for (int j = 0; j < V; ++j) {
        int& v = x[static_cast<std::ptrdiff_t>(r) * V + j];
        if (v >= 0 && v < E)
          for (int k = 0; k < V; ++k)
            if (x[static_cast<std::ptrdiff_t>(v) * V + k] == r) x[static_cast<std::ptrdiff_t>(v) * V + k] = -f;
        v = -f;
      }
  }
}

// Counts again the rows that retireFacesFrontiere took out, which must still lie just after the
// elements. Chains and neighbour entries cut at level 1 or 2 are not restored.
int MaillageT::reprendFacesFrontiere()
{
  nbElements += nbFacesFrontiere;
  return nbElements;
}

// Forgets the faces without touching nbElements, so a caller whose faces are appended has to take
// their rows out of the count itself.
MaillageT& MaillageT::libereFacesFrontiere()
{
  nbFacesFrontiere = 0;
  facesFrontiere.reset();
  return *this;
}

// Removes the rows and nodes whose flag is exactly 1.0, keeps the others in order, then renumbers
// the vertices. A null flag array removes nothing and a null map leaves numbers as they are. The
// maps go from old node number, or old ghost index, to the new number, and must agree with the
// compaction done here.
void MaillageT::supprimeMarques(const double* drapeauxElements, const double* drapeauxNoeuds,
                                const int* nouveauxNoeuds, const int* nouveauxExternes)
{
  const int V = nbSommets, d = dimension, f = premierIndice;
  // Rows.
  const int E = nbElements;
  std::unique_ptr<Paire[]> t(new Paire[static_cast<std::size_t>(E) * V + 1]);
  int gardes = 0;
  for (int i = 0; i < E; ++i) {
    if (drapeauxElements && drapeauxElements[i] == 1.0) continue;
    std::copy(SimpletB::connectivite.get() + static_cast<std::ptrdiff_t>(i) * V,
              SimpletB::connectivite.get() + static_cast<std::ptrdiff_t>(i + 1) * V,
              t.get() + static_cast<std::ptrdiff_t>(gardes) * V);
    ++gardes;
  }
  SimpletB::connectivite = std::move(t);
  nbElements = gardes;
  // The new table was allocated for the old row count, so that count remains the capacity: 10 rows
  // with 3 flagged leave 7 used out of 10.
  nbElementsTable = E;

  // Node slots 0 .. N + f - 1.
  const int N = nbNoeuds;
  const std::ptrdiff_t slots = static_cast<std::ptrdiff_t>(N) + f;
  std::unique_ptr<double[]> x(new double[slots * d]);
  // Slots freed at the end keep DBL_MAX. With nodes 1 to 4 and node 2 flagged, node 3 moves to
  // slot 2, node 4 to slot 3, and slot 4 holds DBL_MAX.
  std::fill(x.get(), x.get() + slots * d, DBL_MAX);
  int retires = 0;
  for (std::ptrdiff_t j = 0; j < slots; ++j) {
    if (drapeauxNoeuds && drapeauxNoeuds[j] == 1.0) {
      ++retires;
      continue;
    }
    std::copy(coordonnees.get() + j * d, coordonnees.get() + (j + 1) * d, x.get() + (j - retires) * d);
  }
  coordonnees = std::move(x);
  nbNoeuds = N - retires;
  nbNoeudsTable = N;

  // Vertices renumbered; a number outside the tables is a broken caller. The
  // ghost list, node sets and sharing lists name the old numbers: the
  // exchanges refuse them until the topology is built again.
  generationRecouvrement = nouvelleGeneration();
  Paire* c = SimpletB::connectivite.get();
  for (std::ptrdiff_t k = 0; k < static_cast<std::ptrdiff_t>(nbElements) * V; ++k) {
    Paire& p = c[k];
    if (p.proc == rang) {
      if (p.numero < 0 || p.numero >= N + f)
        ErreurFatale("Erreur : supprimeMarques : noeud %d hors de 0..%d\n", p.numero, N + f - 1);
      if (nouveauxNoeuds) p.numero = nouveauxNoeuds[p.numero];
    } else {
      const int g = rechercheDichotomiquePaire(p, nbNoeudsExternes, Equi.get());
      if (g < 0) ErreurFatale("Erreur : supprimeMarques : noeud <%d %d> absent des noeuds fantomes\n", p.numero, p.proc);
      if (nouveauxExternes) p.numero = nouveauxExternes[g];
    }
  }
}

// Copies the other mesh's rows behind this one's, vertex pairs unchanged, so both must already use
// the same numbering. Chains and neighbour table are not updated here. An empty mesh returns
// before anything changes, the face state included.
void MaillageT::ajouteElements(const MaillageT& autre)
{
  const int n = autre.nbElements;
  if (n == 0) return;
  if (autre.nbSommets != nbSommets)
    ErreurFatale("Erreur : ajouteElements : elements de %d sommets ajoutes a des elements de %d sommets\n",
                 autre.nbSommets, nbSommets);
  const int V = nbSommets;
  nbElements -= nbFacesFrontiere;
  libereFacesFrontiere();
  const int E = nbElements;
  std::unique_ptr<Paire[]> t(new Paire[static_cast<std::size_t>(E + n) * V]);
  std::copy(SimpletB::connectivite.get(), SimpletB::connectivite.get() + static_cast<std::ptrdiff_t>(E) * V, t.get());
  std::copy(autre.SimpletB::connectivite.get(), autre.SimpletB::connectivite.get() + static_cast<std::ptrdiff_t>(n) * V,
            t.get() + static_cast<std::ptrdiff_t>(E) * V);
  SimpletB::connectivite = std::move(t);
  if (origineElements) agrandit(origineElements, E, E + n, Paire(0, 0));
  if (PoidE) agrandit(PoidE, E, E + n, 1);
  nbElements = nbElementsTable = E + n;
}

// The order matters. Old face rows go first so that they are not taken for elements; the inverse
// chains and the neighbour table are built only if absent; the face list is read from the
// neighbour table, and appending needs that list.
MaillageT& MaillageT::reconstruitTopologie()
{
  retireFacesFrontiere(2);
  if (!aInverse()) prepareMigration(0, nullptr);
  construitVoisNoeuds();
  reconstruitProcsNoeuds();
  if (!aVoisinsElements()) construireVoisinsElements(1, 0, 0, 0);
  recollerInterfaces();
  construitVoisFaces();
  listeFacesFrontiere();
  ajouteFacesFrontiere();
  return *this;
}

// Adds one row past the elements for each node whose entry is not negative: the first V - 1
// vertices of the element it names, then the node itself. Node 7 with entry 3 and element 3 = (1,
// 2, 5, 9) gives (1, 2, 5, 7). nbElements does not count these rows.
int MaillageT::construitLignesNoeuds(const double* elements)
{
  const char* operation = "construitLignesNoeuds";
  const int V = nbSommets, E = nbElements;
  if (!elements) ErreurFatale("Erreur : %s : pas de tableau par noeud\n", operation);
  if (E > 0 && !SimpletB::connectivite) ErreurFatale("Erreur : %s : pas de connectivite\n", operation);
  // The entries are checked before anything is replaced.
  std::vector<std::pair<int, int>> lignes; // (node, element)
  for (int k = premierIndice; k < premierIndice + nbNoeuds; ++k) {
    const double x = elements[k];
    if (x < 0.0) continue;
    // Written as a negated comparison so that NaN is refused too. The cast to int is reached only
    // below E, where it cannot overflow; 2.5 fails because it casts to 2.
    if (!(x < static_cast<double>(E)) || x != static_cast<double>(static_cast<int>(x)))
      ErreurFatale("Erreur : %s : le noeud %d donne l'element %g, hors des elements 0..%d\n", operation, k, x, E - 1);
    lignes.emplace_back(k, static_cast<int>(x));
  }
  const long long nbLignes = static_cast<long long>(E) + static_cast<long long>(lignes.size());
  if (nbLignes * V > INT_MAX) ErreurFatale("Erreur : %s : %lld lignes, trop grand\n", operation, nbLignes);

  // The capacity is kept: the new table holds at least as many rows.
  const std::ptrdiff_t rangees = std::max<std::ptrdiff_t>(nbElementsTable, static_cast<std::ptrdiff_t>(nbLignes));
  std::unique_ptr<PairOO<int, int>[]> t(new PairOO<int, int>[rangees * V]());
  const PairOO<int, int>* ancienne = SimpletB::connectivite.get();
  if (ancienne) std::copy(ancienne, ancienne + static_cast<std::ptrdiff_t>(E) * V, t.get());
  PairOO<int, int>* ligne = t.get() + static_cast<std::ptrdiff_t>(E) * V;
  for (const auto& [k, e] : lignes) {
    ligne = std::copy(t.get() + static_cast<std::ptrdiff_t>(e) * V, t.get() + static_cast<std::ptrdiff_t>(e) * V + V - 1,
                      ligne);
    (ligne++)->fixe(k, rang);
  }
  SimpletB::connectivite = std::move(t);
  nbLignesNoeuds = static_cast<int>(lignes.size());
  // The table's address and the element count are kept as a stamp, which donneNbLignesNoeuds
  // compares with the current ones.
  connectiviteLignesNoeuds = SimpletB::connectivite.get();
  elementsLignesNoeuds = E;
  return nbLignesNoeuds;
}

// Both tests are needed: with spare capacity ajouteFacesFrontiere writes over these rows in the
// same table, and only the element count then shows it.
int MaillageT::donneNbLignesNoeuds() const
{
  // The rows sit past the element rows of the table they were built in; once
  // the table or its row count changes they are gone.
  const bool valides = connectiviteLignesNoeuds && connectiviteLignesNoeuds == SimpletB::connectivite.get() &&
                       elementsLignesNoeuds == nbElements;
  return valides ? nbLignesNoeuds : 0;
}

// Null when there are no such rows or they are out of date. The pointer goes into the connectivity
// table and dies with it.
const PairOO<int, int>* MaillageT::donneLignesNoeuds() const
{
  return donneNbLignesNoeuds() > 0 ? SimpletB::connectivite.get() + static_cast<std::ptrdiff_t>(nbElements) * nbSommets
                                   : nullptr;
}

} // namespace KvPartitionnement
