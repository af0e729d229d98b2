// Local numbering and element geometry of the distributed mesh, and the small
// per-mesh services beside them.
#include "parallele/MaillageT.h"

#include "maillage/ListeIndices.h"
#include "maillage/Localisation.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"

#include <cstdio>
#include <memory>
#include <type_traits>
#include <vector>

namespace KvPartitionnement {

namespace {

// Only prints and returns, so each caller goes on to its own fallback: a null pointer, -1, 0 or,
// in donnePosition, an untouched sortie.
void typeInconnu() { std::printf("soit NOEUDS soit ELEMENTS\n"); }

// A list handed in by the caller must hold what is written into it.
ListeIndices* listePour(ListeIndices* liste, int n, const char* operation)
{
  // With no list given, a new one of exactly n entries goes back through the return value, and the
  // caller then has to free it.
  if (!liste) return new ListeIndices(n);
  // A longer list is accepted as it is. Its entries past n keep their old values, so a reader must
  // go by the expected count and not by the list's length.
  if (liste->donneNombre() < n)
    ErreurFatale("Erreur : %s : liste de %d entrees, %d attendues\n", operation, liste->donneNombre(), n);
  return liste;
}

} // namespace

ListeIndices* MaillageT::creeNumerosLocaux(int type) const
{
  if (type == NOEUDS) return new ListeIndices(nbSommets);
  // One slot more than the vertices, because numerosLocaux puts the element itself in slot 0 and
  // its neighbours after it: 5 entries for a tetrahedron.
  if (type == ELEMENTS) return new ListeIndices(nbSommets + 1);
  typeInconnu();
  return nullptr;
}

ListeIndices* MaillageT::numerosLocaux(int type, int i, ListeIndices* liste) const
{
  if (type != NOEUDS && type != ELEMENTS) {
    typeInconnu();
    return nullptr;
  }
  const PairOO<int, int>* ligne = donneSommetsElement(i);
  if (type == NOEUDS) {
    liste = listePour(liste, nbSommets, "numerosLocaux");
    // An own vertex is its number; a ghost is searched for.
    for (int j = 0; j < nbSommets; ++j)
      (*liste)[j] = ligne[j].proc == rang ? ligne[j].numero : numeroLocalNoeud(ligne[j].numero, ligne[j].proc);
    return liste;
  }
  if (!voisinsElements)
    ErreurFatale("Erreur : numerosLocaux : la table des voisins des elements n'existe pas "
                 "(construireVoisinsElements)\n");
  liste = listePour(liste, nbSommets + 1, "numerosLocaux");
  (*liste)[0] = i;
  for (int j = 0; j < nbSommets; ++j) (*liste)[1 + j] = donneVoisin(i, j);
  return liste;
}

// Numbers the vertices of element i of autre so that autre's ghosts come after every node of this
// mesh. Vertices owned by autre keep their number, and a ghost gets its position in autre's ghost
// list plus an offset. Without autre the result is null and liste is left alone.
ListeIndices* MaillageT::numerosLocauxFrontiere(int type, int i, ListeIndices* liste, const MaillageT* autre) const
{
  if (!autre) return nullptr;
  if (type == ELEMENTS) ErreurFatale("Not implemented  yet!\n");
  if (type != NOEUDS) {
    typeInconnu();
    return nullptr;
  }
  const int v = autre->nbSommets;
  liste = listePour(liste, v, "numerosLocauxFrontiere");
  const PairOO<int, int>* ligne = autre->donneSommetsElement(i);
  // First number past this mesh's own nodes and ghosts. With premierIndice 1, 10 own nodes and 3
  // ghosts it is 14, so the ghost at position 2 of autre becomes 16.
  const int decalage = premierIndice + nbNoeuds + nbNoeudsExternes;
  for (int j = 0; j < v; ++j) {
    const PairOO<int, int> s = ligne[j];
    if (s.proc == autre->rang) {
      (*liste)[j] = s.numero;
      continue;
    }
    const int p = rechercheDichotomiquePaire(s, autre->nbNoeudsExternes, autre->Equi.get());
    if (p < 0) {
      // No position to offset: the entry names no node.
      std::printf("Erreur : element %d\n", i);
      (*liste)[j] = -1;
    } else {
      (*liste)[j] = p + decalage;
    }
  }
  return liste;
}

Simplex* MaillageT::creeSimplex() const { return Simplex::creeSimplex(dimension, nbSommets); }

// A face has one vertex fewer than the element but lives in the same space: for a tetrahedron, 3
// nodes of 3 coordinates each.
Simplex* MaillageT::creeSimplexFace() const { return Simplex::creeSimplex(dimension, nbSommets - 1); }

const double* MaillageT::coordonneesSommet(PairOO<int, int> sommet) const
{
  if (sommet.proc == rang) return donneCoordonneesNoeud(sommet.numero);
  const int p = rechercheDichotomiquePaire(sommet, nbNoeudsExternes, Equi.get());
  if (p < 0 || !coordonneesExternes)
    ErreurFatale("Erreur : le sommet <%d %d> n'a pas de coordonnees sur le processus %d (noeud fantome %s)\n",
                 sommet.numero, sommet.proc, rang, p < 0 ? "absent" : "sans coordonnees");
  // Ghost rows count from 0 in the order of Equi, so the position found by the search is the row:
  // position 2 in dimension 3 starts at double 6. The cast comes before the product so that it
  // cannot overflow an int.
  return coordonneesExternes.get() + static_cast<std::ptrdiff_t>(p) * dimension;
}

Simplex* MaillageT::remplitSimplex(int i, Simplex* simplex) const
{
  if (!simplex) simplex = creeSimplex();
  if (!simplex) return nullptr;
  const PairOO<int, int>* ligne = donneSommetsElement(i);
  // An own vertex's row read in place (donneCoordonneesNoeud's), a ghost's
  // through its search. Read once: after a ghost's search the compiler would
  // read them again.
  const int d = dimension, r = rang, n = simplex->getNbNoeuds();
  // Shifted once so that a node number can index it directly: with premierIndice 1 and d 3, node 5
  // starts at double 15.
  const double* propres = coordonnees.get() + static_cast<std::ptrdiff_t>(premierIndice - 1) * d;
  double* cible = simplex->donneNoeud(0);
  // The gap between the first two nodes serves as the step to all the others, so the simplex must
  // store its nodes evenly spaced.
  const std::ptrdiff_t pas = simplex->donneNoeud(1) - cible;
  for (int j = 0; j < n; ++j, cible += pas) {
    const PairOO<int, int> sommet = ligne[j];
    const double* x =
        sommet.proc == r ? propres + static_cast<std::ptrdiff_t>(sommet.numero) * d : coordonneesSommet(sommet);
    // The usual dimension with its count known: no switch per vertex.
    if (d == 3)
      copiePosition(3, x, cible);
    else
      copiePosition(d, x, cible);
  }
  return simplex;
}

// Works from local numbers, where ghosts directly follow the own nodes, so no ghost search is
// needed, unlike remplitSimplex. Returns false if a shifted number falls outside the mesh.
bool MaillageT::remplitSimplexLocaux(const int* numeros, int decalage, Simplex* simplex) const
{
  const int d = dimension, n = simplex->getNbNoeuds();
  const int premierFantome = premierIndice + nbNoeuds;
  // Without ghost coordinates the range ends at the last own node, so a ghost number is refused
  // instead of being read through a null pointer.
  const int fin = premierFantome + (coordonneesExternes ? nbNoeudsExternes : 0);
  const double* propres = coordonnees.get() + static_cast<std::ptrdiff_t>(premierIndice - 1) * d;
  const double* fantomes = coordonneesExternes.get();
  double* cible = simplex->donneNoeud(0);
  const std::ptrdiff_t pas = n > 1 ? simplex->donneNoeud(1) - cible : 0;
  // nb and dim: a tetrahedron's counts as compile-time constants (its checks
  // and twelve copies unrolled), or any others.
  auto copie = [&](auto nb, auto dim) {
    // All the numbers are checked before the first copy, so a refusal leaves the simplex as it
    // was.
    bool dedans = true;
    for (int j = 0; j < nb; ++j) {
      const int L = numeros[j] + decalage;
      dedans &= L >= premierIndice && L < fin;
    }
    if (!dedans) return false;
    for (int j = 0; j < nb; ++j) {
      const int L = numeros[j] + decalage;
      // With premierIndice 1 and 10 own nodes, L = 10 is the last own row and L = 12 is ghost row
      // 1.
      const double* x = L < premierFantome ? propres + static_cast<std::ptrdiff_t>(L) * dim
                                           : fantomes + static_cast<std::ptrdiff_t>(L - premierFantome) * dim;
      copiePosition(dim, x, cible + j * pas);
    }
    return true;
  };
  // integral_constant converts to int implicitly, which lets one lambda body serve both the fixed
  // and the run-time counts.
  if (n == 4 && d == 3) return copie(std::integral_constant<int, 4>(), std::integral_constant<int, 3>());
  return copie(n, d);
}

Simplex* MaillageT::remplitSimplexFace(int i, int j, Simplex* simplex) const
{
  if (!simplex) simplex = creeSimplexFace();
  if (!simplex) return nullptr;
  if (!tableFaces) ErreurFatale("Erreur : remplitSimplexFace : la table des faces n'existe pas\n");
  const PairOO<int, int>* ligne = donneSommetsElement(i);
  for (int t = 0; t < nbSommets - 1; ++t) {
    // Row j of tableFaces holds the positions of the face's vertices within the element: for a
    // tetrahedron, face 2 reads entries 6 to 8.
    copiePosition(dimension, coordonneesSommet(ligne[tableFaces[j * (nbSommets - 1) + t]]), simplex->donneNoeud(t));
  }
  return simplex;
}

void MaillageT::donnePosition(int indice, int type, double* sortie) const
{
  if (type == NOEUDS) {
    const double* x = donneCoordonneesNoeud(indice);
    std::copy(x, x + dimension, sortie);
  } else if (type == ELEMENTS) {
    // Rows from nbElementsLocaux() on are boundary faces. Their last column is left out of the
    // mean, so a tetrahedral mesh averages 4 vertices for an element and 3 for a face.
    const int n = indice < nbElementsLocaux() ? nbSommets : nbSommets - 1;
    const PairOO<int, int>* ligne = donneSommetsElement(indice);
    for (int c = 0; c < dimension; ++c) sortie[c] = 0.0;
    for (int j = 0; j < n; ++j) {
      const double* x = coordonneesSommet(ligne[j]);
      for (int c = 0; c < dimension; ++c) sortie[c] += x[c];
    }
    for (int c = 0; c < dimension; ++c) sortie[c] /= n;
  } else {
    typeInconnu();
  }
}

// Scans the elements in order and returns the first that accepts the point, or -1. A given lambda
// needs nbSommets entries; after a failure it holds values from the last element tried, not a
// result.
int MaillageT::chercheElement(const double* point, double* lambda) const
{
  std::unique_ptr<Simplex> simplex(creeSimplex());
  if (!simplex) return -1;
  std::vector<double> travail;
  if (!lambda) {
    travail.resize(static_cast<std::size_t>(nbSommets));
    lambda = travail.data();
  }
  const int L = nbElementsLocaux();
  for (int i = 0; i < L; ++i) {
    remplitSimplex(i, simplex.get());
    simplex->coordonneesBarycentriques(point, lambda);
    int dedans = 0;
    // A NaN coordinate fails the comparison and does not count.
    for (int j = 0; j < nbSommets; ++j)
      if (lambda[j] >= -0.01) ++dedans;
    // The tolerance also accepts points slightly outside: (-0.005, 0.3, 0.3, 0.405) passes. Near a
    // shared face several elements may qualify, and the lowest number wins.
    if (dedans == nbSommets) return i;
  }
  return -1;
}

void MaillageT::multiplieCoordonnees(double facteur)
{
  for (int k = premierIndice; k < premierIndice + nbNoeuds; ++k) {
    double* x = donneCoordonneesNoeud(k);
    for (int c = 0; c < dimension; ++c) x[c] *= facteur;
  }
}

// Every row is nbSommets pairs wide, boundary faces included, so row 5 of a tetrahedral mesh
// starts at pair 20. The index is not checked, and writing through the pointer changes the mesh.
PairOO<int, int>* MaillageT::donneSommetsElement(int i) const
{
  return SimpletB::connectivite.get() + static_cast<std::ptrdiff_t>(i) * nbSommets;
}

PairOO<int, int>* MaillageT::donneOrigine(int type) const
{
  if (type == NOEUDS) return decale(origineNoeuds.get());
  if (type == ELEMENTS) return origineElements.get();
  typeInconnu();
  return nullptr;
}

int MaillageT::donnePremierIndice(int type) const
{
  if (type == NOEUDS) return premierIndice;
  if (type == ELEMENTS) return 0;
  typeInconnu();
  return -1;
}

// One past the last index, to pair with donnePremierIndice in a half-open loop. For nodes this is
// also the first ghost's number. An unknown type gives -1 from both, hence an empty loop.
int MaillageT::donneIndiceFin(int type) const
{
  if (type == NOEUDS) return premierIndice + nbNoeuds;
  if (type == ELEMENTS) return nbElements;
  typeInconnu();
  return -1;
}

int MaillageT::donneNbExternes(int type) const
{
  if (type == NOEUDS) return nbNoeudsExternes;
  if (type == ELEMENTS) return nbElementsExternes;
  typeInconnu();
  return 0;
}

// Weighs each element by 1 / (1 + c), where c counts its vertices that are ghosts or have a
// sharing list: 1 with none, 1/3 with two. If there are no sharing lists, only ghosts count. The
// caller releases the array with delete[].
double* MaillageT::poidsElements() const
{
  NoeudListe** procs = donneProcsNoeuds();
  double* poids = new double[static_cast<std::size_t>(nbElements) + 1];
  for (int i = 0; i < nbElements; ++i) {
    const PairOO<int, int>* ligne = donneSommetsElement(i);
    int c = 0;
    for (int j = 0; j < nbSommets; ++j)
      if (ligne[j].proc != rang || (procs && ligne[j].numero >= premierIndice && procs[ligne[j].numero])) ++c;
    poids[i] = 1.0 / (1.0 + c);
  }
  return poids;
}

void MaillageT::contraintInterfaces()
{
  // Without sharing lists every node would pass for an interior one and lose
  // its mark: a mesh with node neighbours must have built them.
  if (procsNoeuds.empty() && voisinsReception && voisinsReception->donneNbVois() > 0)
    ErreurFatale("Erreur : contraintInterfaces : les listes de partage des noeuds n'existent pas "
                 "(reconstruitProcsNoeuds)\n");
  // Every node slot, the sentinel rows included.
  int* marques = QualiteN.get();
  // Without a mark table there is nothing to do. Otherwise nodes with no sharing list are set to
  // 1, and shared ones keep the mark they had.
  if (!marques) return;
  for (std::size_t k = 0; k < static_cast<std::size_t>(premierIndice) + nbNoeuds; ++k)
    if (procsNoeuds.empty() || !procsNoeuds[k]) marques[k] = 1;
}

// permuteNumerotation calls this after renumbering, because what was built on the old numbers no
// longer holds.
void MaillageT::detruitLocalisation() { localisation.reset(); }

} // namespace KvPartitionnement
