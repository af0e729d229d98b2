#include "resolution/RenumerotationCuthillMcKee.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace NuvSystemeLineaire {

namespace {

// Neighbour lists of every node, with room for `limite` neighbours each.
struct Graphe {
  int n = 0;
  int limite = 0;
  std::vector<int> voisins; // node p's list at (p - 1) * limite
  std::vector<int> degres;  // by node, entry 0 unused

  const int* liste(int p) const { return voisins.data() + static_cast<std::size_t>(p - 1) * limite; }
};

// For every element and vertex p, the other vertices in cyclic order after
// p join p's list unless already there (the first element that reaches p
// adds them without looking).
int construitVoisins(int nbElements, int nv, const int* t, Graphe& g)
{
  if (nv > 9) return erreurSommetsParElement;
  g.voisins.assign(static_cast<std::size_t>(g.n) * g.limite, 0);
  g.degres.assign(static_cast<std::size_t>(g.n) + 1, 0);
  std::vector<int> visites(static_cast<std::size_t>(g.n) + 1, 0);
  for (int e = 0; e < nbElements; ++e) {
    const int* ligne = t + static_cast<std::ptrdiff_t>(e) * nv;
    for (int q = 0; q < nv; ++q) {
      const int p = ligne[q];
      int* liste = g.voisins.data() + static_cast<std::size_t>(p - 1) * g.limite;
      for (int r = (q + 1) % nv; r != q; r = (r + 1) % nv) {
        const int y = ligne[r];
        if (visites[p] > 0 && std::find(liste, liste + g.degres[p], y) != liste + g.degres[p]) continue;
        if (g.degres[p] + 1 > g.limite) return erreurDegre;
        liste[g.degres[p]++] = y;
      }
      ++visites[p];
    }
  }
  return 0;
}

// The numbering passes over the graph.
class Numerotation {
public:
  Numerotation(const Graphe& graphe, std::vector<int>& fixes) : g(graphe), fixe(fixes)
  {
    numero.assign(static_cast<std::size_t>(g.n) + 1, 0);
    inverse.assign(static_cast<std::size_t>(g.n) + 2, 0);
    long long aretes = 0;
    for (int p = 1; p <= g.n; ++p) aretes += g.degres[p];
    // Trying every start costs a run per boundary node. Runs stop early, but
    // not always: past this much work no further start is tried, which keeps
    // the renumbering linear in the mesh size. Small meshes never reach it.
    budget = std::max(16 * (g.n + aretes), 1LL << 22);
  }

  // The passes; returns the front width of the last pass's best run, or the
  // bound when some pass found no start within it.
  int numerote(int nbDeparts, const int* departs, int borne)
  {
    std::vector<char> pris(static_cast<std::size_t>(g.n) + 2, 0);
    int restants = g.n;
    for (int p = 1; p <= g.n; ++p)
      if (fixe[p] != 0) {
        pris[fixe[p]] = 1;
        --restants;
      }
    int premier = 1, largeur = borne;
    while (restants > 0) {
      while (premier <= g.n && pris[premier]) ++premier;
      int limite = borne, meilleur = 0;
      for (int i = 0; i < nbDeparts; ++i) {
        const int s = departs[i];
        if (fixe[s] != 0) continue;
        if (travail > budget) break;
        int w = 0;
        // A run whose width equals the bound completes too: later starts win ties.
        if (parcourt(s, premier, limite, w)) {
          meilleur = s;
          limite = w;
        }
      }
      if (meilleur == 0) return borne;
      parcourt(meilleur, premier, limite, largeur);
      for (int v : touches)
        if (numero[v] > 0) {
          if (fixe[v] != 0 || pris[numero[v]]) return borne; // a number given twice: no usable result
          fixe[v] = numero[v];
          pris[numero[v]] = 1;
          --restants;
        }
    }
    return largeur;
  }

private:
  // Cuthill-McKee from s, numbers from `premier`; false as soon as the front
  // exceeds the bound.
  bool parcourt(int s, int premier, int borne, int& largeur)
  {
    for (int v : touches) numero[v] = 0;
    touches.clear();
    numero[s] = premier;
    inverse[premier] = s;
    touches.push_back(s);
    int dernier = premier;
    for (int k = 0; k < g.degres[s]; ++k) {
      const int y = g.liste(s)[k];
      if (numero[y] == 0) {
        numero[y] = -1;
        touches.push_back(y);
      }
    }
    int front = g.degres[s];
    largeur = front;
    std::vector<int>& candidats = tampon;
    for (int l = premier; l <= dernier; ++l) {
      const int v = inverse[l];
      candidats.clear();
      for (int k = 0; k < g.degres[v]; ++k)
        if (numero[g.liste(v)[k]] <= 0) candidats.push_back(g.liste(v)[k]);
      travail += g.degres[v] + 1;
      // Increasing degree, then increasing node number.
      std::sort(candidats.begin(), candidats.end(),
                [&](int a, int b) { return g.degres[a] != g.degres[b] ? g.degres[a] < g.degres[b] : a < b; });
      for (int y : candidats) {
        if (numero[y] > 0) continue;
        if (numero[y] == 0) touches.push_back(y);
        numero[y] = ++dernier;
        inverse[dernier] = y;
        int nouveaux = 0;
        for (int k = 0; k < g.degres[y]; ++k) {
          const int z = g.liste(y)[k];
          if (numero[z] == 0) {
            numero[z] = -1;
            touches.push_back(z);
            ++nouveaux;
          }
        }
        travail += g.degres[y];
        front += nouveaux - 1;
        if (front > borne) return false;
        largeur = std::max(largeur, front);
      }
    }
    return true;
  }

  const Graphe& g;
  std::vector<int>& fixe;   // numbers kept by earlier passes (0: none), by node
  std::vector<int> numero;  // the current run: > 0 numbered, -1 seen, 0 untouched
  std::vector<int> inverse; // number -> node, for the numbers of the current run
  std::vector<int> touches; // the nodes the current run touched
  std::vector<int> tampon;
  long long travail = 0;
  long long budget = 0;
};

} // namespace

int largeurDeBandeCyclique(int nbElements, int nv, const int* elements)
{
  int largeur = -1;
  for (int e = 0; e < nbElements; ++e) {
    const int* x = elements + static_cast<std::ptrdiff_t>(e) * nv;
    for (int j = 0; j < nv; ++j) largeur = std::max(largeur, std::abs(x[(j + 1) % nv] - x[j]));
  }
  return largeur;
}

int largeurDeBande(int nbElements, int nv, const int* elements, const int* numeros)
{
  int largeur = -1;
  for (int e = 0; e < nbElements; ++e) {
    const int* x = elements + static_cast<std::ptrdiff_t>(e) * nv;
    for (int a = 0; a < nv; ++a)
      for (int b = a + 1; b < nv; ++b) {
        const int u = numeros ? numeros[x[a]] : x[a], v = numeros ? numeros[x[b]] : x[b];
        largeur = std::max(largeur, std::abs(u - v));
      }
  }
  return largeur;
}

void renumeroteCuthillMcKee(int n, int nv, int nbElements, const int* elements, int nbDeparts, const int* departs,
                            int& largeur, int& erreur, int* newnum)
{
  erreur = 0;
  if (nv > 9) {
    erreur = erreurSommetsParElement;
    return;
  }
  std::vector<int> nbElementsNoeud(static_cast<std::size_t>(n) + 1, 0);
  for (long long i = 0; i < static_cast<long long>(nbElements) * nv; ++i) {
    if (elements[i] < 1 || elements[i] > n) {
      erreur = erreurNoeud;
      return;
    }
    ++nbElementsNoeud[elements[i]];
  }
  for (int i = 0; i < nbDeparts; ++i)
    if (departs[i] < 1 || departs[i] > n) {
      erreur = erreurNoeud;
      return;
    }
  Graphe g;
  g.n = n;
  g.limite = std::max(8, *std::max_element(nbElementsNoeud.begin(), nbElementsNoeud.end())) + 1;
  if (largeur == 0) largeur = largeurDeBandeCyclique(nbElements, nv, elements);
  erreur = construitVoisins(nbElements, nv, elements, g);
  if (erreur != 0) return;

  // Trailing elements with all entries equal stand for nodes without
  // element: they leave the graph and take the last numbers.
  std::vector<int> fixe(static_cast<std::size_t>(n) + 1, 0);
  int dernierNumero = n;
  for (int e = nbElements - 1; e >= 0; --e) {
    const int* x = elements + static_cast<std::ptrdiff_t>(e) * nv;
    if (!std::all_of(x, x + nv, [&](int v) { return v == x[0]; })) break;
    g.degres[x[0]] = 0;
    if (fixe[x[0]] == 0) fixe[x[0]] = dernierNumero--;
  }

  Numerotation numerotation(g, fixe);
  const int borne = largeur;
  const int resultat = numerotation.numerote(nbDeparts, departs, borne);
  largeur = resultat;
  if (resultat == borne) return;
  for (int p = 1; p <= n; ++p) newnum[p] = fixe[p];
}

} // namespace NuvSystemeLineaire
