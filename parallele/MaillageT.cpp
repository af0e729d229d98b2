/*
 * Builds a process's part of a mesh from a file, from arrays or from a description, then answers
 * questions on node positions, ghost numbers and bounding boxes. The constructors store and check
 * the sizes first, because the allocations that follow are computed from them, and only then fill
 * the tables. Nodes are numbered from 1 and elements from 0; node 1 sits at row premierIndice of
 * the coordinates. Ghost nodes, which belong to other processes, have their own arrays and take
 * the local numbers after the last own node.
 */
#include "parallele/MaillageT.h"

#include "maillage/LectureMaillageTexte.h"
#include "maillage/Localisation.h"
#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/LectureFlux.h"
#include "utilitaires/Processus.h"

#include <petscsys.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>

namespace KvPartitionnement {

// ---------------------------------------------------------------------------
// Construction

MaillageT::MaillageT()
{
  // Common state of every constructor: counts 0, everything absent, and these
  // four at -1 until a constructor sets them.
  premierIndice = -1;
  rang = -1;
  dimension = -1;
  nbSommets = -1;
}

MaillageT::MaillageT(int rangProcessus, int dimensionMaillage, int sommets) : MaillageT()
{
  premierIndice = 1;
  rang = rangProcessus;
  dimension = dimensionMaillage;
  nbSommets = sommets;
  // The node and element counts are still 0, so only the dimension and the vertex count can be
  // refused here. The allocation below then makes a single row, for slot 0.
  verifieTailles("maillage vide");
  alloueCoordonnees();
  origineNoeuds.reset(new PairOO<int, int>[1]);
  origineNoeuds[0].fixe(0, rang);
  // The single slot is node 0, which is no node; 1 like every weight.
  PoidN.reset(new int[1]{1});
  QualiteN.reset(new int[1]{1});
}

MaillageT::MaillageT(int premier, int rangProcessus, const char* fichier) : MaillageT()
{
  // Building a std::string from a null pointer is undefined, hence the substitute; the null case
  // itself is tested again at the opening check.
  const std::string nom = fichier ? fichier : "";
  refuseFichierNonOrdinaire(nom);
  std::ifstream flux(nom);
  if (!fichier || !flux) ErreurFatale("Probleme, le fichier de maillage : %s n'existe pas\n", nom.c_str());

  LectureMaillageTexte lecture(flux, nom);
  lecture.litEnTete();
  // The header has to be read before this point: it gives the counts that size every table below.
  fixeTailles(premier, rangProcessus, lecture.nbNoeuds, lecture.dimension, lecture.nbLignes, lecture.nbColonnes,
              nom.c_str());

  alloueCoordonnees();
  lecture.litCoordonnees(coordonnees.get() + static_cast<std::ptrdiff_t>(premierIndice) * dimension);

  alloueConnectivite();
  PairOO<int, int>* t = SimpletB::connectivite.get();
  int ligne[4];
  for (int e = 0; e < nbElements; ++e) {
    lecture.litLigne(e, ligne);
    for (int v = 0; v < nbSommets; ++v) t[static_cast<std::ptrdiff_t>(e) * nbSommets + v].fixe(ligne[v], rang);
  }
  lecture.signaleReorientations();
  lecture.verifieNoeuds();
  creeOrigines();
  creePoidsUnitaires();
}

// Here x includes the premierIndice rows that precede node 1, and t already holds (number,
// process) pairs, so a row may name nodes of other processes. Each array may be null: coordinates
// then stay at DBL_MAX and weights at 1.
MaillageT::MaillageT(int premier, int rangProcessus, int noeuds, int dim, int elements, int sommets,
                     int faces, const double* x, const PairOO<int, int>* t, const int* poidsNoeuds,
                     const int* poidsElements)
  : MaillageT()
{
  fixeTailles(premier, rangProcessus, noeuds, dim, elements, sommets, "maillage construit par tableaux");
  nbFacesFrontiere = faces;
  // The faces are a share of the elements, not an addition to them, so their number cannot exceed
  // it.
  if (faces < 0 || faces > elements)
    ErreurFatale("Erreur : maillage construit par tableaux : %d faces frontiere pour %d lignes\n", faces, elements);

  alloueCoordonnees();
  if (x) std::copy(x, x + static_cast<std::ptrdiff_t>(premierIndice + nbNoeuds) * dimension, coordonnees.get());
  alloueConnectivite();
  if (t) std::copy(t, t + static_cast<std::ptrdiff_t>(nbElements) * nbSommets, SimpletB::connectivite.get());
  creeOrigines();
  creePoidsUnitaires();
  // Index 0 is no node, so poidsNoeuds[0] is never read.
  if (poidsNoeuds) std::copy(poidsNoeuds + 1, poidsNoeuds + 1 + nbNoeuds, PoidN.get() + 1);
  // Appended boundary faces keep weight 1.
  if (poidsElements) std::copy(poidsElements, poidsElements + nbElementsLocaux(), PoidE.get());
}

// coordonneesNoeuds starts directly at node 1, so it is copied to row premierIndice and the rows
// before it keep DBL_MAX. The values in numeros are all taken as nodes of this process.
MaillageT::MaillageT(int premier, int rangProcessus, int noeuds, int dim, int elements, int sommets,
                     const double* coordonneesNoeuds, const int* numeros)
  : MaillageT()
{
  fixeTailles(premier, rangProcessus, noeuds, dim, elements, sommets, "maillage construit par numeros");

  alloueCoordonnees();
  if (coordonneesNoeuds)
    std::copy(coordonneesNoeuds, coordonneesNoeuds + static_cast<std::ptrdiff_t>(nbNoeuds) * dimension,
              coordonnees.get() + static_cast<std::ptrdiff_t>(premierIndice) * dimension);
  alloueConnectivite();
  const std::ptrdiff_t nbEntrees = static_cast<std::ptrdiff_t>(nbElements) * nbSommets;
  PairOO<int, int>* t = SimpletB::connectivite.get();
  if (numeros)
    for (std::ptrdiff_t i = 0; i < nbEntrees; ++i) t[i].fixe(numeros[i], rang);
  // Orientation needs real positions and real rows, so it is skipped when either array was not
  // given.
  if (coordonneesNoeuds && numeros) orienteLignesPropres("maillage construit par numeros");
  creeOrigines();
  creePoidsUnitaires();
}

void MaillageT::orienteLignesPropres(const char* origine)
{
  // Rows naming a node outside 1..nbNoeuds (or of another process) are left
  // to the checks of whoever reads them.
  if (nbSommets < 2 || nbSommets > dimension + 1) return;
  PairOO<int, int>* t = SimpletB::connectivite.get();
  int reorientes = 0;
  for (int e = 0; e < nbElements; ++e) {
    PairOO<int, int>* ligne = t + static_cast<std::ptrdiff_t>(e) * nbSommets;
    // Four places are enough: the test at the top allows at most dimension + 1 vertices, and the
    // dimension is at most 3.
    const double* sommets[4];
    bool dedans = true;
    for (int v = 0; v < nbSommets && dedans; ++v) {
      // The bounds are checked before the address is taken; a single foreign or out-of-range
      // vertex makes the whole row be skipped.
      dedans = ligne[v].proc == rang && ligne[v].numero >= 1 && ligne[v].numero <= nbNoeuds;
      if (dedans) sommets[v] = donneCoordonneesNoeud(ligne[v].numero);
    }
    if (!dedans) continue;
    const int etat = orienteLigne(ligne, sommets, nbSommets, dimension);
    if (etat < 0) {
      std::string noeuds;
      for (int v = 0; v < nbSommets; ++v) noeuds += (v ? " " : "") + std::to_string(ligne[v].numero);
      ErreurFatale("Erreur : %s : l'element %d (%s) est de mesure nulle\n", origine, e, noeuds.c_str());
    }
    if (etat > 0) ++reorientes;
  }
  // The count covers this process's rows only, not a sum over the processes.
  if (estProcesseurMaitre()) signaleElementsReorientes(origine, reorientes);
}

MaillageT::MaillageT(int premier, int rangProcessus, int noeuds, int dim, int elements, int sommets,
                     const double* x, const std::vector<PairOO<int, int>>& liste)
  : MaillageT()
{
  // This path creates no weights: PoidN, QualiteN and PoidE are not allocated here, unlike in the
  // other constructors that take arrays.
  fixeTailles(premier, rangProcessus, noeuds, dim, elements, sommets, "maillage construit par liste");
  const std::size_t nbEntrees = static_cast<std::size_t>(nbElements) * nbSommets;
  // The list must fill the rows exactly: 10 rows of 4 vertices need 40 pairs. The copy below takes
  // the whole vector, so a longer one would run past the table.
  if (liste.size() != nbEntrees)
    ErreurFatale("Erreur : maillage construit par liste : %zu sommets donnes pour %d lignes de %d sommets\n",
                 liste.size(), nbElements, nbSommets);

  alloueCoordonnees();
  if (x) std::copy(x, x + static_cast<std::ptrdiff_t>(premierIndice + nbNoeuds) * dimension, coordonnees.get());
  alloueConnectivite();
  std::copy(liste.begin(), liste.end(), SimpletB::connectivite.get());
  // Filled by a migration before anyone reads them.
  origineNoeuds.reset(new PairOO<int, int>[premierIndice + nbNoeuds]());
  origineElements.reset(new PairOO<int, int>[nbElements]());
}

MaillageT::MaillageT(const DescriptionMaillage& d) : MaillageT()
{
  // These checks cannot wait for fixeTailles, because the loop over connectivite further down
  // already relies on the counts.
  if (d.nbSommets < 2 || d.nbSommets > 4)
    ErreurFatale("Erreur : description de maillage : %d sommets par element impossible (2, 3 ou 4)\n", d.nbSommets);
  if (d.dimension < 1 || d.dimension > 3)
    ErreurFatale("Erreur : description de maillage : dimension %d impossible (1, 2 ou 3)\n", d.dimension);
  if (d.nbNoeuds < 0 || d.nbElements < 0 || d.nbFaces < 0 || d.nbFaces > d.nbElements)
    ErreurFatale("Erreur : description de maillage : %d noeuds, %d elements dont %d faces frontiere impossibles\n",
                 d.nbNoeuds, d.nbElements, d.nbFaces);
  // The product is taken in long long: 600000000 elements of 4 vertices give 2400000000, above
  // INT_MAX. nbNoeuds must stay below INT_MAX because slot 0 adds one row.
  if (static_cast<long long>(d.nbElements) * d.nbSommets > INT_MAX || d.nbNoeuds == INT_MAX)
    ErreurFatale("Erreur : description de maillage : %d noeuds et %d elements, trop grand\n", d.nbNoeuds,
                 d.nbElements);
  // connectivite may be null when every element is a boundary face, since no row is then read.
  if (!d.coordonnees || (d.nbElements > d.nbFaces && !d.connectivite))
    ErreurFatale("Erreur : description de maillage : coordonnees ou connectivite absentes\n");
  // Boundary faces come last in the description and are dropped: with 12 elements of which 4 are
  // faces, only the first 8 rows are checked and kept.
  const int volumes = d.nbElements - d.nbFaces;
  const std::ptrdiff_t nbEntrees = static_cast<std::ptrdiff_t>(volumes) * d.nbSommets;
  // Entry i belongs to element i / nbSommets: with 4 vertices per element, entry 13 is in element
  // 3.
  for (std::ptrdiff_t i = 0; i < nbEntrees; ++i)
    if (d.connectivite[i] < 1 || d.connectivite[i] > d.nbNoeuds)
      ErreurFatale("Erreur : description de maillage : element %td, numero de noeud %d hors de 1..%d\n",
                   i / d.nbSommets, d.connectivite[i], d.nbNoeuds);

  // Without a parallel context the mesh is given rank 0.
  fixeTailles(1, contexteParallele ? contexteParallele->donneRang() : 0, d.nbNoeuds, d.dimension, volumes,
              d.nbSommets, "description de maillage");

  alloueCoordonnees();
  std::copy(d.coordonnees, d.coordonnees + static_cast<std::ptrdiff_t>(1 + nbNoeuds) * dimension, coordonnees.get());
  alloueConnectivite();
  PairOO<int, int>* t = SimpletB::connectivite.get();
  for (std::ptrdiff_t i = 0; i < nbEntrees; ++i) t[i].fixe(d.connectivite[i], rang);
  orienteLignesPropres("description de maillage");
  creeOrigines();
  creePoidsUnitaires();
}

MaillageT::~MaillageT()
{
  // The vectors hold bare heads, so destroying them alone would leak the nodes.
  libereListes(procsNoeuds);
  libereListes(correspondances);
  libereListes(listesNbElementsExternes);
  libereListes(listesNoeudsExternes);
  nbListesNoeudsExternes = 0;
}

long long MaillageT::nouvelleGeneration()
{
  // One counter serves all the callers in the process; the first value given is 1, so 0 can never
  // be a number it handed out.
  static long long derniere = 0;
  return ++derniere;
}

void MaillageT::libereListes(std::vector<NoeudListe*>& listes)
{
  // Most rows hold no list: they cost a test, not a call.
  for (NoeudListe*& tete : listes)
    if (tete) libereListe(tete);
  listes.clear();
}

void MaillageT::fixeTailles(int premier, int rangProcessus, int noeuds, int dim, int elements, int sommets,
                            const char* origine)
{
  premierIndice = premier;
  rang = rangProcessus;
  // The used count and the table size start equal; allocations of coordinates follow the table
  // size, loops over nodes the used count.
  nbNoeuds = nbNoeudsTable = noeuds;
  dimension = dim;
  nbElements = nbElementsTable = elements;
  nbSommets = sommets;
  // The check reads the members, so they must be set before it.
  verifieTailles(origine);
}

void MaillageT::verifieTailles(const char* origine) const
{
  if (premierIndice < 1 || nbNoeuds < 0 || nbElements < 0 || dimension < 1 || dimension > 3 || nbSommets < 2 ||
      nbSommets > 5)
    ErreurFatale("Erreur : %s : premier indice %d, %d noeuds, dimension %d, %d elements de %d sommets "
                 "impossibles\n", origine, premierIndice, nbNoeuds, dimension, nbElements, nbSommets);
  // The second sum is the number of node slots, which the allocations compute in int.
  if (static_cast<long long>(nbElements) * nbSommets > INT_MAX ||
      static_cast<long long>(premierIndice) + nbNoeuds > INT_MAX)
    ErreurFatale("Erreur : %s : %d noeuds et %d elements, trop grand\n", origine, nbNoeuds, nbElements);
}

void MaillageT::alloueCoordonnees()
{
  // The rows before node 1 are allocated too: premierIndice 1, 10 nodes and dimension 3 make 33
  // values.
  const std::ptrdiff_t taille = static_cast<std::ptrdiff_t>(premierIndice + nbNoeudsTable) * dimension;
  coordonnees.reset(new double[taille]);
  // A coordinate that is not filled later stays at DBL_MAX.
  std::fill(coordonnees.get(), coordonnees.get() + taille, DBL_MAX);
}

void MaillageT::alloueConnectivite()
{
  oublieLignesNoeuds();
  SimpletB::connectivite.reset(new PairOO<int, int>[static_cast<std::ptrdiff_t>(nbElementsTable) * nbSommets]());
}

void MaillageT::creeOrigines()
{
  const int nbSlots = premierIndice + nbNoeuds;
  origineNoeuds.reset(new PairOO<int, int>[nbSlots]);
  // Each slot starts as its own origin on this process, slot 0 included.
  for (int i = 0; i < nbSlots; ++i) origineNoeuds[i].fixe(i, rang);
  origineElements.reset(new PairOO<int, int>[nbElements]);
  for (int e = 0; e < nbElements; ++e) origineElements[e].fixe(e, rang);
}

void MaillageT::creePoidsUnitaires()
{
  const int nbSlots = premierIndice + nbNoeuds;
  PoidN.reset(new int[nbSlots]);
  QualiteN.reset(new int[nbSlots]);
  std::fill(PoidN.get(), PoidN.get() + nbSlots, 1);
  std::fill(QualiteN.get(), QualiteN.get() + nbSlots, 1);
  PoidE.reset(new int[nbElements]);
  std::fill(PoidE.get(), PoidE.get() + nbElements, 1);
}

// ---------------------------------------------------------------------------
// Accessors

int MaillageT::donneNbEntites(int type) const
{
  if (type == NOEUDS) return nbNoeuds;
  if (type == ELEMENTS) return nbElements;
  // An unknown type gives a message and -1 but does not end the run, so a caller must not use the
  // result as a size unchecked.
  std::cout << "soit NOEUDS soit ELEMENTS" << std::endl;
  return -1;
}

double* MaillageT::donneCoordonnees() const
{
  // Shifted so that node k starts at k * dimension whatever premierIndice is: with premierIndice 3
  // and dimension 2 the shift is 4, and node 1 is at 4 + 2 = 6, the start of row 3.
  return coordonnees ? coordonnees.get() + static_cast<std::ptrdiff_t>(premierIndice - 1) * dimension : nullptr;
}

double* MaillageT::donneCoordonneesNoeud(int k) const
{
  // k is not checked and must name an own node, 1..nbNoeuds; ghost positions are in
  // coordonneesExternes.
  return coordonnees.get() + static_cast<std::ptrdiff_t>(k + premierIndice - 1) * dimension;
}

NoeudListe** MaillageT::donneProcsNoeuds() const
{
  return procsNoeuds.empty() ? nullptr : decale(const_cast<NoeudListe**>(procsNoeuds.data()));
}

NoeudListe** MaillageT::donneCorrespondances() const
{
  return correspondances.empty() ? nullptr : decale(const_cast<NoeudListe**>(correspondances.data()));
}

int MaillageT::numeroLocalNoeud(int numero, int proc) const
{
  if (proc == rang) return numero;
  // The bisection relies on Equi being sorted in the pair order.
  const int position = rechercheDichotomiquePaire(PairOO<int, int>(numero, proc), nbNoeudsExternes, Equi.get());
  // Not a ghost of this mesh: no local number rather than a neighbour's.
  if (position < 0) return -1;
  // Ghosts follow the own nodes in the order of Equi: with premierIndice 1 and 10 nodes, position
  // 0 gives 11.
  return premierIndice + nbNoeuds + position;
}

// Takes ownership of nouvelles and releases the earlier array, so pointers into that one become
// invalid.
void MaillageT::remplaceCoordonneesExternes(double* nouvelles) { coordonneesExternes.reset(nouvelles); }

// ---------------------------------------------------------------------------
// Boxes

namespace {

void etend(double* min, double* max, const double* x, int dimension)
{
  for (int j = 0; j < dimension; ++j) {
    // Two independent tests, not an else: the first point put in an empty box must set both min
    // and max.
    if (x[j] < min[j]) min[j] = x[j];
    if (x[j] > max[j]) max[j] = x[j];
  }
}

} // namespace

void MaillageT::calculeBoiteLocale(double* min, double* max) const
{
  // Ghosts count here as well as own nodes. With no node at all the box stays inverted, min above
  // max.
  for (int j = 0; j < dimension; ++j) {
    min[j] = DBL_MAX;
    max[j] = -DBL_MAX;
  }
  for (int k = 1; k <= nbNoeuds; ++k) etend(min, max, donneCoordonneesNoeud(k), dimension);
  if (coordonneesExternes)
    for (int g = 0; g < nbNoeudsExternes; ++g)
      etend(min, max, coordonneesExternes.get() + static_cast<std::ptrdiff_t>(g) * dimension, dimension);
}

void MaillageT::calculeBoiteGlobale(double* min, double* max) const
{
  // Start from the empty box, not from node 1: a process may own no node, and
  // it must still take part in the reductions without spoiling them.
  for (int j = 0; j < dimension; ++j) {
    min[j] = DBL_MAX;
    max[j] = -DBL_MAX;
  }
  for (int k = 1; k <= nbNoeuds; ++k) etend(min, max, donneCoordonneesNoeud(k), dimension);
  if (!contexteParallele) ErreurFatale("Erreur : la boite globale demande le contexte parallele\n");
  MPI_Comm communicateur = contexteParallele->donneCommunicateur();
  // Both reductions are collective: each process of the communicator must reach them, in this
  // order and with the same dimension. Ghosts are left out, unlike in calculeBoiteLocale.
  MPI_Allreduce(MPI_IN_PLACE, min, dimension, MPI_DOUBLE, MPI_MIN, communicateur);
  MPI_Allreduce(MPI_IN_PLACE, max, dimension, MPI_DOUBLE, MPI_MAX, communicateur);
}

void MaillageT::calculeBoiteSelection(double* min, double* max, const int* drapeaux) const
{
  // When no node is flagged, min and max stay as the caller gave them. drapeaux is indexed by
  // local number, with ghosts from premierIndice + nbNoeuds on, as in numeroLocalNoeud.
  bool trouve = false;
  auto prend = [&](const double* x) {
    if (!trouve) {
      std::copy(x, x + dimension, min);
      std::copy(x, x + dimension, max);
      trouve = true;
    } else {
      etend(min, max, x, dimension);
    }
  };
  for (int k = 1; k <= nbNoeuds; ++k)
    if (drapeaux[k]) prend(donneCoordonneesNoeud(k));
  if (coordonneesExternes)
    for (int g = 0; g < nbNoeudsExternes; ++g)
      if (drapeaux[premierIndice + nbNoeuds + g])
        prend(coordonneesExternes.get() + static_cast<std::ptrdiff_t>(g) * dimension);
}

void MaillageT::calculeSphereEnglobante(double& rayon, double* centre) const
{
  std::vector<double> min(dimension), max(dimension);
  calculeBoiteLocale(min.data(), max.data());
  double cote = 0.0;
  for (int j = 0; j < dimension; ++j) {
    centre[j] = (min[j] + max[j]) / 2.0;
    cote = std::max(cote, max[j] - min[j]);
  }
  // Half the diagonal of a cube built on the longest side, so the sphere covers the box but can be
  // larger than needed: a 4 by 2 box in the plane gives sqrt(2 * 2 * 2), about 2.83, while its own
  // half diagonal is about 2.24. With no node the box is inverted, cote stays 0 and the radius is
  // 0.
  rayon = std::sqrt(dimension * (cote / 2.0) * (cote / 2.0));
}

} // namespace KvPartitionnement
