// The mesher's run state: the settings that outlive runs, the record with
// spare room, its capacities, the work buffers and the free chains.
#include "maillage/remailleur/Remailleur.h"

#include "maillage/Combinatoire.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

int typeMetrique = 0;
int niveauAffichage = 1;

// Capacity overflow and allocation failure end the job: the mesher cannot go
// on without its arrays.
[[noreturn]] void memoireInsuffisante(int64_t nT)
{
  ErreurFatale(" Pas assez de memoire -- not enough memory...\n augmenter la marge -- increase the margin size "
               "(nT= %lld)\n",
               static_cast<long long>(nT));
}

// The contents come back uninitialised: the caller fills them. It uses malloc because libereC
// gives the memory back with free.
template <class T>
T* alloueC(int64_t n, int64_t nT)
{
  // malloc(0) may return null, which the next test would take for a shortage, so an empty array
  // still gets one entry.
  if (n < 1) n = 1;
  void* p = std::malloc(static_cast<std::size_t>(n) * sizeof(T));
  if (!p) memoireInsuffisante(nT);
  return static_cast<T*>(p);
}

// The pointer is taken by reference and nulled, so releasing the same field twice is harmless.
template <class T>
void libereC(T*& p)
{
  std::free(p);
  p = nullptr;
}

}  // namespace

void remailleurFixeMetrique(int type) { typeMetrique = type; }
void remailleurFixeNiveauAffichage(int niveau) { niveauAffichage = niveau; }
int remailleurTypeMetrique() { return typeMetrique; }
int remailleurNiveauAffichage() { return niveauAffichage; }

MemoireProcessusRemailleur& memoireProcessusRemailleur()
{
  static MemoireProcessusRemailleur memoire;
  return memoire;
}

// Releases the arrays a record points at, not the record itself, which stays with the caller. The
// counts and capacities keep their values.
void remailleurLibere(MaillageRemailleur* m)
{
  if (!m) return;
  libereC(m->coordonnees);
  libereC(m->connectivite);
  libereC(m->reserve);
  libereC(m->premiereOccurrence);
  libereC(m->occurrenceSuivante);
  libereC(m->derniereOccurrence);
  libereC(m->occurrencePrecedente);
  libereC(m->voisins);
  libereC(m->etats);
  libereC(m->tailles);
  libereC(m->metriques);
}

// Defined here for the two element types the run uses.
template <class T>
void TableauRemailleur<T>::alloue(int64_t n)
{
  // Growing does not carry the old values over: the former array is freed before the new one is
  // obtained.
  libere();
  p = alloueC<T>(n, n);
}

template <class T>
void TableauRemailleur<T>::libere()
{
  libereC(p);
}

template class TableauRemailleur<int32_t>;
template class TableauRemailleur<double>;

ExecutionRemailleur::ExecutionRemailleur(std::FILE* sortie, SourceEntreeRemailleur* entree)
    : sortie(sortie), entree(entree)
{
}

void ExecutionRemailleur::ecrit(const char* format, ...) const
{
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(sortie, format, arguments);
  va_end(arguments);
}

// The run's output is flushed first, so that what it printed before the shortage is not lost when
// the job ends.
void ExecutionRemailleur::plusDeMemoire(int64_t nT) const
{
  std::fflush(sortie);
  memoireInsuffisante(nT);
}

// The source is only read. Node tables start at node 1, place 0 being kept for node 0, which is
// why the node copies below skip the first place; element rows start at 0.
MaillageRemailleur* ExecutionRemailleur::copieAvecMarge(const MaillageRemailleur& source)
{
  const int64_t d = source.d, dim = source.dim, nbn = source.nbn, nbt = source.nbt;
  // The pairs (d, dim) that have a volume: segments on a line or in the
  // plane, triangles in the plane or in space, tetrahedra, 4-simplices.
  const bool mesurable = (d == 2 && (dim == 1 || dim == 2)) || (d == 3 && (dim == 2 || dim == 3)) ||
                         (d == 4 && dim == 3) || (d == 5 && dim == 4);
  if (!mesurable || nbn < 0 || nbt < 0 || source.nbFaces < 0 || source.nbFaces > nbt ||
      (nbt > 0 && !source.connectivite) || !source.coordonnees)
    ErreurFatale("Erreur : remailleur : maillage de %d sommets par element en dimension %d, %d noeuds, %d elements "
                 "dont %d faces : impossible a remailler\n",
                 source.d, source.dim, source.nbn, source.nbt, source.nbFaces);
  // Entries serve as indices into the node tables, so a bad one must stop here. 0 is accepted
  // because boundary-face rows contain it.
  for (int64_t i = 0; i < d * nbt; ++i)
    if (source.connectivite[i] < 0 || source.connectivite[i] > nbn)
      ErreurFatale("Erreur : remailleur : element %lld : noeud %d hors de 0..%d\n", static_cast<long long>(i / d),
                   source.connectivite[i], source.nbn);

  // The capacity rule, in 64 bits: a mesh whose capacities do not fit the
  // record's 32-bit fields cannot be remeshed.
  const int64_t marge = source.marge;
  // For triangles (d = 3) with a margin of 2, 1000 nodes and 2000 elements: nbnMax = 2 * 1001 +
  // 20000 = 22002 and nbtMax = 2 * (2000 + 1000 + 2) + 100000 = 106004.
  const int64_t nbnMax = marge * (nbn + 1) + 20000;
  const int64_t nbtMax = marge * (nbt + nbn * factorielle(source.d - 2) + 2) + 100000;
  // The products are tested as well as the counts, since positions d * e + k are held in 32 bits.
  // nbnMax must strictly exceed nbn because node nbn uses place nbn, whereas the last element is
  // nbt - 1 and nbtMax may equal nbt.
  const int64_t tailleCoordonnees = nbnMax * dim, tailleConnectivite = nbtMax * d;
  // A margin of 0 leaves the fixed room alone, which a large mesh overflows.
  if (tailleCoordonnees > INT_MAX || tailleConnectivite > INT_MAX || nbtMax + nbnMax > INT_MAX || nbnMax <= nbn ||
      nbtMax < nbt)
    plusDeMemoire(nbtMax);

  // Zeroed memory leaves the pointers null, so those not allocated below (reserve, or metriques
  // without a metric) can still go through remailleurLibere.
  auto* m = static_cast<MaillageRemailleur*>(std::calloc(1, sizeof(MaillageRemailleur)));
  if (!m) plusDeMemoire(nbtMax);
  m->d = source.d;
  m->dim = source.dim;
  m->nbn = source.nbn;
  m->nbt = source.nbt;
  m->nbFaces = source.nbFaces;
  m->marge = source.marge;
  m->nbnMax = static_cast<int32_t>(nbnMax);
  m->nbtMax = static_cast<int32_t>(nbtMax);
  m->tailleCoordonnees = static_cast<int32_t>(tailleCoordonnees);
  m->tailleConnectivite = static_cast<int32_t>(tailleConnectivite);
  if (niveauAffichage > 1)
    ecrit(" \n dimensions %d %d %d %d \n", m->tailleCoordonnees, m->tailleConnectivite, m->nbnMax, m->nbtMax);

  m->connectivite = alloueC<int32_t>(tailleConnectivite, nbtMax);
  std::memcpy(m->connectivite, source.connectivite, static_cast<std::size_t>(d * nbt) * sizeof(int32_t));
  m->coordonnees = alloueC<double>(tailleCoordonnees, nbtMax);
  std::fill(m->coordonnees, m->coordonnees + tailleCoordonnees, 0.0);
  std::memcpy(m->coordonnees + dim, source.coordonnees + dim, static_cast<std::size_t>(dim * nbn) * sizeof(double));

  m->premiereOccurrence = alloueC<int32_t>(nbnMax, nbtMax);
  m->derniereOccurrence = alloueC<int32_t>(nbnMax, nbtMax);
  m->occurrenceSuivante = alloueC<int32_t>(tailleConnectivite, nbtMax);
  m->occurrencePrecedente = alloueC<int32_t>(tailleConnectivite, nbtMax);
  m->voisins = alloueC<int32_t>(tailleConnectivite, nbtMax);
  // The source's neighbours are not copied: the table starts at -1 throughout.
  std::fill(m->voisins, m->voisins + tailleConnectivite, -1);

  m->tailles = alloueC<double>(nbnMax, nbtMax);
  std::fill(m->tailles, m->tailles + nbnMax, 0.0);
  if (source.tailles) std::memcpy(m->tailles + 1, source.tailles + 1, static_cast<std::size_t>(nbn) * sizeof(double));
  // The states are also read at element numbers by the element passes.
  const int64_t nbEtats = std::max(nbtMax, nbnMax);
  m->etats = alloueC<int32_t>(nbEtats, nbtMax);
  std::fill(m->etats, m->etats + nbEtats, 0);
  if (source.etats) std::memcpy(m->etats + 1, source.etats + 1, static_cast<std::size_t>(nbn) * sizeof(int32_t));
  if (source.metriques) {
    // A metric takes dim * dim values per node, so in dimension 3 node 1 starts at entry 9.
    const int64_t bloc = dim * dim;
    m->metriques = alloueC<double>(bloc * nbnMax, nbtMax);
    std::fill(m->metriques, m->metriques + bloc * nbnMax, 0.0);
    std::memcpy(m->metriques + bloc, source.metriques + bloc, static_cast<std::size_t>(bloc * nbn) * sizeof(double));
  }

  // construitOccurrences takes no argument and works on the run's mesh, which must therefore be
  // set before the call.
  maillage = m;
  // The incidence lists are reused only when all four tables are given, and must then match the
  // rows. Their positions d * e + k stay valid in the larger copy, since d and the row order are
  // unchanged.
  if (source.premiereOccurrence && source.derniereOccurrence && source.occurrenceSuivante &&
      source.occurrencePrecedente) {
    std::fill(m->premiereOccurrence, m->premiereOccurrence + nbnMax, -1);
    std::fill(m->derniereOccurrence, m->derniereOccurrence + nbnMax, -1);
    const std::size_t noeuds = static_cast<std::size_t>(nbn) * sizeof(int32_t);
    const std::size_t positions = static_cast<std::size_t>(d * nbt) * sizeof(int32_t);
    std::memcpy(m->premiereOccurrence + 1, source.premiereOccurrence + 1, noeuds);
    std::memcpy(m->derniereOccurrence + 1, source.derniereOccurrence + 1, noeuds);
    std::memcpy(m->occurrenceSuivante, source.occurrenceSuivante, positions);
    std::memcpy(m->occurrencePrecedente, source.occurrencePrecedente, positions);
  } else {
    construitOccurrences();
  }
  return m;
}

// Needs the capacities set by copieAvecMarge. If one of them has grown, all the buffers are
// reallocated and their contents lost. Capacities never shrink here: 300 and 900 held against 240
// and 1200 asked give 300 and 1200.
void ExecutionRemailleur::agranditTampons()
{
  const MaillageRemailleur& m = *maillage;
  const int64_t demandees[4] = {m.tailleCoordonnees, m.tailleConnectivite, m.nbnMax, m.nbtMax};
  bool plusGrand = false;
  for (int i = 0; i < 4; ++i)
    if (demandees[i] > capacites[i]) plusGrand = true;
  if (!plusGrand) return;
  if (niveauAffichage > 1) ecrit(" BUFFERERIE\n");
  if (capacites[0] > 0 && niveauAffichage > 1) ecrit(" \t REFAIT LA BUFFERERIE\n");
  for (int i = 0; i < 4; ++i) capacites[i] = std::max(capacites[i], demandees[i]);
  const int64_t coordonnees = capacites[0], connectivite = capacites[1], nbnMax = capacites[2],
                nbtMax = capacites[3];
  listeElements.alloue(connectivite);
  listeElementsPleins.alloue(connectivite);
  listeFaces.alloue(connectivite);
  listeNoeuds.alloue(coordonnees);
  voisinsNoeud.alloue(nbtMax + nbnMax);
  estampillesNoeuds.alloue(nbnMax);
  estampillesElements.alloue(nbtMax);
  coefficientsFaces.alloue(nbtMax);
  degres.alloue(nbnMax);
  // Indexed by node in degreMaxApres although sized by elements: with a margin of 0 or more,
  // nbtMax is larger than nbnMax by the capacity rule.
  degresEssai.alloue(nbtMax);
  volumes.alloue(nbtMax);
  sommesAretes.alloue(nbtMax);
}

// Reads premiereOccurrence to find the nodes without elements, so the incidence lists must be up
// to date.
void ExecutionRemailleur::construitChaines()
{
  MaillageRemailleur& m = *maillage;
  // Element chain: the second entry of every never-used slot links to the
  // second entry of the next; the last link points past the capacity.
  m.positionLibre = m.d * m.nbt + 1;
  // With d = 3 and nbt = 10, positionLibre is 31 and entry 31 links to 34, slot 11. The last link,
  // 3 * nbtMax + 1, divides back to slot nbtMax, which prendElement refuses.
  for (int32_t e = m.nbt; e < m.nbtMax; ++e) m.connectivite[m.d * e + 1] = codeLibre(m.d * (e + 1) + 1);
  // Node chain, in increasing order: every node without elements that is not
  // frozen; it ends with the code of the capacity.
  int32_t precedent = 0;
  // A head equal to nbnMax means an empty chain; prendNoeud then returns 0.
  m.noeudLibre = m.nbnMax;
  for (int32_t n = 1; n < m.nbnMax; ++n) {
    // Unused nodes below nbn are chained as well as the spare ones. With nbn = 5 and node 3
    // without elements, the chain runs 3, 6, 7 and so on.
    if (m.premiereOccurrence[n] >= 0 || m.etats[n] < 0) continue;
    if (precedent == 0)
      m.noeudLibre = n;
    else
      m.premiereOccurrence[precedent] = codeLibre(n);
    precedent = n;
  }
  if (precedent != 0) m.premiereOccurrence[precedent] = codeLibre(m.nbnMax);
  noeudPris = 0;
  if (niveauAffichage > 2) ecrit(" CODEUR : %d \n\n", codeLibre(0));
}

// Lends the head of the chain for a trial, or returns 0 when there is none. noeudLibre does not
// move until bilanNoeud settles the loan, so bilanNoeud must run before another node is taken.
int32_t ExecutionRemailleur::prendNoeud()
{
  MaillageRemailleur& m = *maillage;
  noeudPris = 0;
  if (m.noeudLibre <= 0) {
    if (niveauAffichage != 0) ecrit(" NEGATIF !!! n = %d, M->L.sx= %d", m.noeudLibre, m.nbnMax);
    return 0;
  }
  if (m.noeudLibre >= m.nbnMax) return 0;
  // While the change is tried the node is an ordinary node without elements;
  // its link is kept aside.
  noeudPris = m.noeudLibre;
  // codeLibre undoes itself: the same call encodes a link and decodes it.
  suivantPris = codeLibre(m.premiereOccurrence[noeudPris]);
  m.premiereOccurrence[noeudPris] = -1;
  m.derniereOccurrence[noeudPris] = -1;
  return noeudPris;
}

// Ends a trial: settles the node lent by prendNoeud, then chains node n if the change left it
// without elements.
void ExecutionRemailleur::bilanNoeud(int32_t n)
{
  MaillageRemailleur& m = *maillage;
  if (noeudPris > 0) {
    // Still without elements, the node was not used. Putting its link back is enough, as
    // noeudLibre still designates it.
    if (m.premiereOccurrence[noeudPris] < 0) {
      m.premiereOccurrence[noeudPris] = codeLibre(suivantPris);
    } else {
      m.noeudLibre = suivantPris;
      // nbn grows only when the node just past it is used; a recycled lower number is already
      // counted.
      if (noeudPris == m.nbn + 1) ++m.nbn;
    }
    noeudPris = 0;
  }
  // The test is for exactly -1, not for any negative value: a node already chained holds a coded
  // link, and chaining it twice would corrupt the chain. Frozen nodes stay out.
  if (n > 0 && m.premiereOccurrence[n] == -1 && m.etats[n] >= 0) {
    m.premiereOccurrence[n] = codeLibre(m.noeudLibre);
    m.noeudLibre = n;
  }
}

int32_t ExecutionRemailleur::prendElement()
{
  MaillageRemailleur& m = *maillage;
  const int32_t e = m.positionLibre / m.d;
  if (e >= m.nbtMax) plusDeMemoire(static_cast<int64_t>(m.nbt) + 1);
  if (e == m.nbt) ++m.nbt;
  // The link sits in the row itself, so it is read here, before the caller writes the new element
  // over it.
  m.positionLibre = codeLibre(m.connectivite[m.positionLibre]);
  return e;
}

// Only the second entry is overwritten and nbt is not lowered, so free slots can lie below nbt.
// The last slot freed is the first reused: with d = 3, freeing 7 sets positionLibre to 22, and 22
// / 3 gives 7 again. The element's occurrences must have left their lists beforehand, as
// appliqueChangement does.
void ExecutionRemailleur::libereElement(int32_t e)
{
  MaillageRemailleur& m = *maillage;
  m.connectivite[m.d * e + 1] = codeLibre(m.positionLibre);
  m.positionLibre = m.d * e + 1;
}
