/*
 * Builds the two meshes a partitioning works with, the initial one and the partitioned one, then
 * numbers their entities globally and moves values between the processes and the master.
 * Constructors that read on the master end in termineDepuisMaitre, which gives the other processes
 * empty meshes of the same shape. metAJourTables must follow a change of the partitioned mesh: it
 * refills the count tables, and after a start from domain files also both directions of the global
 * numbering. Gathers and scatters go through prepareEchange, which checks those tables and lays
 * out the MPI blocks; the master's origin table then says where each global entity sits in them.
 * Most operations are collective, so the processes must call them together and in the same order.
 */
#include "parallele/partitionnement/Partitionnement.h"

#include <petscsys.h>

#include "donnees/ManagerDeFichier.h"
#include "maillage/Maillage.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Chaine.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using KvPartitionnement::ELEMENTS;
using KvPartitionnement::MaillageT;
using KvPartitionnement::NOEUDS;
using Paire = KvPartitionnement::PairOO<int, int>;

namespace {

// Rank 0 stands in when no parallel context exists, which lets the sequential constructor work
// without one.
int rangPropre() { return contexteParallele ? contexteParallele->donneRang() : 0; }

} // namespace

// ---------------------------------------------------------------------------
// Construction

Partitionnement::Partitionnement(ManagerDeFichier& bloc)
{
  // Two sources are possible: key M, a whole mesh read by the master alone, or key Mpar, one
  // domain file per process. M wins when both are present; with neither, the constructor returns
  // without creating a mesh.
  const ContexteParallele& c = contexteRequis("le partitionnement");
  const int rang = c.donneRang();
  const bool maitre = rang == c.donneMaitre();
  MPI_Comm communicateur = c.donneCommunicateur();

  if (bloc.existeCle(std::string("Interactif"))) bloc.lireCleFormatee(interactif, std::string("Interactif"));

  if (bloc.existeCle(std::string("M"))) {
    if (maitre) {
      const char* fichier = bloc.donneFichierCle(std::string("M"));
      maillage = new MaillageT(1, rang, fichier);
      maillageInitial = maillage->duplique();
    }
    // Reached by the master and the others alike, since it broadcasts; the early return keeps the
    // Mpar part from replacing these meshes.
    termineDepuisMaitre("M");
    return;
  }

  if (!bloc.existeCle(std::string("Mpar"))) return;
  numerotationConcatenee = 1;
  // Domain files are already a partition, so the default is not to partition again. The key can
  // ask for it, and a missing part forces it further down.
  aPartitionner = 0;
  if (bloc.existeCle(std::string("APartitionner"))) bloc.lireCleFormatee(aPartitionner, std::string("APartitionner"));
  std::string base;
  bloc.lireCleFormatee(base, std::string("Mpar"));
  const std::string nom = base + "_" + std::to_string(rang) + ".T";

  // A process without a file does not stop here: the others are heading for the broadcast below,
  // and a run on more processes than domain files is accepted.
  const bool ouvert = static_cast<bool>(std::ifstream(nom));
  // (dimension, vertices per element); the master's pair wins, and (-1, -1)
  // says that the master has no domain file. The third value: the master
  // found a domain file for the rank past the last process, a part that no
  // process would read.
  int paire[3] = {-1, -1, 0};
  int reorientes = 0;
  if (ouvert) {
    maillage = new MaillageT(1, nom.c_str(), &reorientes);
    paire[0] = maillage->donneDimension();
    paire[1] = maillage->donneNbSommets();
  }
  // Domain files are numbered by rank from 0, so with 4 processes the parts read are _0 to _3 and
  // the presence of _4 means that the mesh was cut into more parts than there are readers.
  const std::string suivant = base + "_" + std::to_string(c.donneNbProcesseurs()) + ".T";
  if (maitre) paire[2] = std::ifstream(suivant) ? 1 : 0;
  MPI_Bcast(paire, 3, MPI_INT, c.donneMaitre(), communicateur);
  // The test uses broadcast values, so the processes take the same branch and none is left waiting
  // in a later collective call. The same holds for the next test.
  if (paire[0] < 0)
    ErreurFatalePartagee(true, "Erreur : Mpar : le fichier de domaine du processus maitre %s_%d.T est absent\n",
                         base.c_str(), c.donneMaitre());
  if (paire[2])
    ErreurFatalePartagee(maitre,
                         "Erreur : Mpar : le maillage %s est coupe en plus de %d domaines (%s existe) : lancez-le "
                         "sur autant de processus que de fichiers de domaine, ou plus\n",
                         base.c_str(), c.donneNbProcesseurs(), suivant.c_str());
  int manquant = 0;
  if (!ouvert) {
    manquant = 1;
    // An empty mesh with the master's dimension and vertex count lets this process take part in
    // the collective steps that follow. Both meshes are made here, which is why the copy below is
    // limited to processes that opened a file.
    maillageInitial = new MaillageT(rang, paire[0], paire[1]);
    maillage = new MaillageT(rang, paire[0], paire[1]);
  }
  // The maximum turns one missing file into manquant = 1 everywhere, so that aPartitionner ends
  // with the same value on the processes.
  MPI_Allreduce(MPI_IN_PLACE, &manquant, 1, MPI_INT, MPI_MAX, communicateur);
  // The rows with a vertex of another process are turned round once every
  // part is read; the initial mesh is the checked one.
  maillage->orienteLignesDomaine(base, reorientes, manquant == 0);
  // Copied after orienteLignesDomaine and not before, so that the initial mesh has the same row
  // orientation as the partitioned one.
  if (ouvert) maillageInitial = maillage->duplique();
  // One missing part: the whole mesh is partitioned again.
  if (manquant) aPartitionner = 1;
}

// Makes no MPI call itself: the calling process reads the whole mesh of key M, and without that
// key no mesh is created.
Partitionnement::Partitionnement(ManagerDeFichier& bloc, int sequentielDonne)
{
  sequentiel = sequentielDonne;
  aPartitionner = 0;
  if (!bloc.existeCle(std::string("M"))) return;
  maillage = new MaillageT(1, rangPropre(), bloc.donneFichierCle(std::string("M")));
  maillageInitial = maillage->duplique();
}

Partitionnement::Partitionnement(int rang, int nbNoeuds, int dimension, int nbElements, int nbSommets,
                                 const double* coordonnees, const int* connectivite)
{
  const ContexteParallele& c = contexteRequis("le partitionnement");
  // Both the rank given by the caller and the rank of this process must be the master's. Elsewhere
  // the arrays are not read and may be absent; if the master is given another rank, no mesh is
  // built and termineDepuisMaitre stops the run.
  if (rang == c.donneMaitre() && c.donneRang() == c.donneMaitre()) {
    maillage = new MaillageT(1, rang, nbNoeuds, dimension, nbElements, nbSommets, coordonnees, connectivite);
    maillageInitial = maillage->duplique();
  }
  termineDepuisMaitre("maillage par tableaux");
}

Partitionnement::Partitionnement(const Maillage* m)
{
  const ContexteParallele& c = contexteRequis("le partitionnement");
  if (c.donneRang() == c.donneMaitre() && m) {
    // Sizes of the packed copies: e rows of v vertices and n rows of d coordinates, with elements
    // counted from 0 and nodes from 1.
    const int n = m->donneNbNoeuds(), d = m->donneDimension(), e = m->donneNbElementsVue(), v = m->donneNbSommets();
    // The sequential tables hold their rows nbColonnes apart; the arrays
    // constructor wants them packed.
    std::vector<int> connectivite(static_cast<std::size_t>(e) * v);
    for (int i = 0; i < e; ++i) std::copy(m->donneT(i), m->donneT(i) + v, connectivite.begin() + static_cast<std::ptrdiff_t>(i) * v);
    std::vector<double> coordonnees(static_cast<std::size_t>(n) * d);
    // Node k goes to row k - 1: in dimension 3, node 1 fills values 0 to 2 and node 2 values 3 to
    // 5.
    for (int k = 1; k <= n; ++k)
      std::copy(m->donneX(k), m->donneX(k) + d, coordonnees.begin() + static_cast<std::ptrdiff_t>(k - 1) * d);
    maillage = new MaillageT(1, c.donneRang(), n, d, e, v, coordonnees.data(), connectivite.data());
    maillageInitial = maillage->duplique();
  }
  termineDepuisMaitre("maillage sequentiel");
}

Partitionnement::Partitionnement(const KvPartitionnement::DescriptionMaillage* description)
{
  const ContexteParallele& c = contexteRequis("le partitionnement");
  // A null description on the master is not reported here but by termineDepuisMaitre, on finding
  // no initial mesh.
  if (c.donneRang() == c.donneMaitre() && description) {
    maillage = new MaillageT(*description);
    maillageInitial = maillage->duplique();
  }
  termineDepuisMaitre("description de maillage");
}

Partitionnement::Partitionnement(const std::string& base)
{
  // Called by each process with the same base. The row orientation comes before the copy, as for
  // Mpar, and aPartitionner = 1 asks for a new partitioning of what was read.
  int reorientes = 0;
  maillage = new MaillageT(base, &reorientes);
  maillage->orienteLignesDomaine(base, reorientes);
  maillageInitial = maillage->duplique();
  numerotationConcatenee = 1;
  aPartitionner = 1;
}

Partitionnement::Partitionnement(MaillageT* initial, int externe)
{
  // With externe at 0 this object becomes the owner and deletes the mesh; otherwise the caller
  // keeps it and must let it live as long as this object uses it.
  maillageInitial = initial;
  maillageInitialExterne = externe;
}

Partitionnement::Partitionnement(MaillageT* initial, MaillageT* partitionne, int externe)
{
  // One flag settles the ownership of both meshes. With externe at 0 each is deleted separately,
  // so the two pointers must not name the same mesh.
  maillageInitial = initial;
  maillage = partitionne;
  maillageInitialExterne = maillageExterne = externe;
}

void Partitionnement::termineDepuisMaitre(const char* origine)
{
  // Ends the constructors that fill the master only. Collective: a process that skipped it would
  // block the others in the barrier.
  const ContexteParallele& c = contexteRequis("le partitionnement");
  const bool maitre = c.donneRang() == c.donneMaitre();
  // The value -1 stays in place when the master has no mesh. Once broadcast it makes the processes
  // stop together instead of building meshes of unknown shape.
  int paire[2] = {-1, -1};
  if (maitre && maillageInitial) {
    paire[0] = maillageInitial->donneDimension();
    paire[1] = maillageInitial->donneNbSommets();
  }
  MPI_Barrier(c.donneCommunicateur());
  MPI_Bcast(paire, 2, MPI_INT, c.donneMaitre(), c.donneCommunicateur());
  if (paire[0] < 0)
    ErreurFatalePartagee(maitre, "Erreur : partitionnement (%s) : le processus maitre n'a pas de maillage\n", origine);
  if (!maitre) {
    // No nodes or elements, but the right dimension and vertex count, which later code reads from
    // either mesh on any process.
    maillageInitial = new MaillageT(c.donneRang(), paire[0], paire[1]);
    maillage = new MaillageT(c.donneRang(), paire[0], paire[1]);
  }
}

Partitionnement::~Partitionnement() { detruitMaillages(); }

void Partitionnement::detruitMaillages()
{
  // Meshes owned by the caller are left alone, yet both pointers are cleared in either case, so
  // that a second call deletes nothing.
  if (!maillageInitialExterne) delete maillageInitial;
  if (!maillageExterne) delete maillage;
  maillageInitial = nullptr;
  maillage = nullptr;
}

// Gives the count stored by the last compteEntites, not the current one of the mesh; -1 before the
// first count or for an unknown type.
int Partitionnement::donneNbEntitesLocales(int type) const
{
  if (!nbEntitesLocales || (type != NOEUDS && type != ELEMENTS)) return -1;
  return nbEntitesLocales[type];
}

// compteEntites fills these tables on the master alone, so the other processes must not count on a
// non-null result, even for a valid type.
const int* Partitionnement::donneNbEntitesParProcessus(int type) const
{
  if (type != NOEUDS && type != ELEMENTS) return nullptr;
  return nbEntitesParProcessus[type].get();
}

// ---------------------------------------------------------------------------
// Count tables and global numbering

int Partitionnement::recalculeTables()
{
  // Frees the bulk of the initial mesh before the count; the object itself stays, as its dimension
  // and origin tables are still used by the gathers. Code that needs its coordinates or
  // connectivity must run before this call.
  if (maillageInitial) {
    maillageInitial->libereConnectivite();
    maillageInitial->libereCoordonnees();
  }
  return metAJourTables();
}

// Returns 0 once the tables are rebuilt. Returns 1, with the tables untouched, on all the
// processes as soon as one of them lacks a mesh.
int Partitionnement::metAJourTables()
{
  // Every process must take the same branch: the tables are collective.
  int presents = (maillage && maillageInitial) ? 1 : 0;
  MPI_Allreduce(MPI_IN_PLACE, &presents, 1, MPI_INT, MPI_MIN, contexteRequis("le partitionnement").donneCommunicateur());
  if (!presents) return 1;
  // The counts come first: numeroteOrigines refuses to run when they differ from the mesh.
  compteEntites();
  if (numerotationConcatenee) numeroteOrigines();
  return 0;
}

// Collective. The master receives one (nodes, elements) pair per process and splits the pairs into
// one table per type; the other processes keep just their own two counts.
void Partitionnement::compteEntites()
{
  const ContexteParallele& c = contexteRequis("le partitionnement");
  const int P = c.donneNbProcesseurs();
  const bool maitre = c.donneRang() == c.donneMaitre();
  nbEntitesLocales.reset(new int[2]);
  nbEntitesLocales[NOEUDS] = maillage ? maillage->donneNbEntites(NOEUDS) : 0;
  nbEntitesLocales[ELEMENTS] = maillage ? maillage->donneNbEntites(ELEMENTS) : 0;
  // One unused slot off the master, where MPI ignores the receive buffer.
  std::vector<int> tous(maitre ? 2 * static_cast<std::size_t>(P) : 1);
  MPI_Gather(nbEntitesLocales.get(), 2, MPI_INT, tous.data(), 2, MPI_INT, c.donneMaitre(), c.donneCommunicateur());
  if (!maitre) return;
  for (int type : {NOEUDS, ELEMENTS}) {
    nbEntitesParProcessus[type].reset(new int[P]);
    // Pairs become columns: with two processes, {10, 4, 12, 5} gives nodes {10, 12} and elements
    // {4, 5}.
    for (int p = 0; p < P; ++p) nbEntitesParProcessus[type][p] = tous[2 * static_cast<std::size_t>(p) + type];
  }
}

// Numbers entities by process rank: nodes from 1, then elements from 0 with the appended faces of
// all processes after all the other elements. Each process writes the global number in its own
// origin tables, and the master builds the reverse tables in the initial mesh. Both sides must
// follow the same order, or gathered values would land on the wrong entities.
void Partitionnement::numeroteOrigines()
{
  const ContexteParallele& c = contexteRequis("le partitionnement");
  const int P = c.donneNbProcesseurs(), rang = c.donneRang(), maitre = c.donneMaitre();
  MPI_Comm communicateur = c.donneCommunicateur();
  std::string erreur;
  if (!maillage || !maillageInitial || !nbEntitesLocales)
    erreur = "Erreur : numeroteOrigines : maillages ou tables de comptage absents\n";
  else if (!maillage->donneOrigineNoeuds() ||
           (maillage->donneNbEntites(ELEMENTS) > 0 && !maillage->donneOrigineElements()))
    erreur = "Erreur : numeroteOrigines : le maillage partitionne n'a pas de tables d'origine\n";
  else if (maillage->donneNbEntites(NOEUDS) != nbEntitesLocales[NOEUDS] ||
           maillage->donneNbEntites(ELEMENTS) != nbEntitesLocales[ELEMENTS])
    erreur = "Erreur : numeroteOrigines : les tables de comptage ne sont plus a jour (metAJourTables)\n";
  // Each process comes here with its text, empty or not. A return in the tests above would leave
  // the others waiting.
  ErreurFataleCollective(erreur);

  // Appended faces of every process.
  const int F = maillage->donneNbFacesFrontiere();
  // Appended faces are the last rows of a process, so their count is enough to separate them from
  // the volume elements.
  std::vector<int> faces(P);
  MPI_Allgather(&F, 1, MPI_INT, faces.data(), 1, MPI_INT, communicateur);
  // Nodes of every process, then rows of every process.
  std::vector<int> comptes(2 * static_cast<std::size_t>(P));
  if (rang == maitre)
    for (int type : {NOEUDS, ELEMENTS})
      std::copy(nbEntitesParProcessus[type].get(), nbEntitesParProcessus[type].get() + P,
                comptes.begin() + static_cast<std::ptrdiff_t>(type) * P);
  // The per-process counts exist on the master alone, but each process needs those of the lower
  // ranks for its offsets.
  MPI_Bcast(comptes.data(), 2 * P, MPI_INT, maitre, communicateur);
  const int* N = comptes.data();
  const int* E = comptes.data() + P;

  // Sums are kept in 64 bits so that the limit test below sees the true totals before any cast to
  // int.
  long long noeudsAvant = 0, volumesAvant = 0, volumesTotal = 0, facesAvant = 0, noeudsTotal = 0, facesTotal = 0;
  for (int q = 0; q < P; ++q) {
    if (q < rang) {
      noeudsAvant += N[q];
      volumesAvant += E[q] - faces[q];
      facesAvant += faces[q];
    }
    noeudsTotal += N[q];
    volumesTotal += E[q] - faces[q];
    facesTotal += faces[q];
  }
  // Nodes have the stricter limit because their table has one more slot, slot 0. The totals are
  // the same on each process, hence a shared decision.
  if (noeudsTotal >= INT_MAX || volumesTotal + facesTotal > INT_MAX)
    ErreurFatalePartagee(rang == maitre, "Erreur : numeroteOrigines : %lld noeuds et %lld elements, trop grand\n",
                         noeudsTotal, volumesTotal + facesTotal);

  Paire* origines = maillage->donneOrigineNoeuds();
  // With 10 nodes on rank 0 and 12 on rank 1, node 1 of rank 1 gets number 11. The process part is
  // the master, since an origin names an entity of the initial mesh held there.
  for (int n = 1; n <= N[rang]; ++n) origines[n].fixe(static_cast<int>(n + noeudsAvant), maitre);
  Paire* originesElements = maillage->donneOrigineElements();
  const int L = E[rang] - faces[rang];
  for (int k = 0; k < L; ++k) originesElements[k].fixe(static_cast<int>(k + volumesAvant), maitre);
  // For a face row k, k + faces - E is its rank among the local faces; the volumes of all
  // processes and the faces of lower ranks are then added. With E = {5, 4} and faces = {2, 1}, row
  // 3 of rank 1 gets 3 + (1 - 4) + 6 + 2 = 8, the last of the 9 elements.
  const long long decalage = (faces[rang] - E[rang]) + volumesTotal + facesAvant;
  for (int k = L; k < E[rang]; ++k) originesElements[k].fixe(static_cast<int>(k + decalage), maitre);

  // The master's inverse tables: global entity -> (local number, owner).
  if (rang != maitre) {
    // Off the master the initial mesh describes no entity: it keeps the unused slot 0 alone and no
    // element table.
    std::unique_ptr<Paire[]> noeuds(new Paire[1]);
    noeuds[0].fixe(0, maillageInitial->donneRang());
    maillageInitial->reduitAuxOrigines(0, 0, 0, std::move(noeuds), nullptr);
    return;
  }
  const int premier = 1;
  // Indexed directly by global node number, hence the extra slot 0. The elements table below has
  // none, as elements count from 0.
  std::unique_ptr<Paire[]> noeuds(new Paire[noeudsTotal + premier]);
  noeuds[0].fixe(0, maillageInitial->donneRang());
  std::size_t g = premier;
  for (int p = 0; p < P; ++p)
    for (int k = 0; k < N[p]; ++k) noeuds[g++].fixe(premier + k, p);
  const long long elementsTotal = volumesTotal + facesTotal;
  std::unique_ptr<Paire[]> elements(elementsTotal > 0 ? new Paire[elementsTotal] : nullptr);
  std::size_t e = 0;
  for (int p = 0; p < P; ++p)
    for (int k = 0; k < E[p] - faces[p]; ++k) elements[e++].fixe(k, p);
  // A second pass over the processes, because faces were numbered after the volumes of every
  // process. Merging it with the loop above would break the match with decalage.
  for (int p = 0; p < P; ++p)
    for (int k = E[p] - faces[p]; k < E[p]; ++k) elements[e++].fixe(k, p);
  maillageInitial->reduitAuxOrigines(static_cast<int>(noeudsTotal), static_cast<int>(elementsTotal),
                                     static_cast<int>(facesTotal), std::move(noeuds), std::move(elements));
}

// ---------------------------------------------------------------------------
// Gathers and scatters

void Partitionnement::prepareEchange(const char* operation, int type, int B, int f, long long aPlacer,
                                     bool valeursPresentes, bool tableauMaitrePresent, std::vector<int>& comptes,
                                     std::vector<int>& debuts)
{
  // Collective check before a gather or a scatter. On the master it also fills comptes and debuts,
  // in values and not in entities; elsewhere both stay empty. f is the first index of the
  // entities, used for global and local numbers alike, and a negative aPlacer means all the
  // entities.
  const ContexteParallele& c = contexteRequis("le partitionnement");
  const int P = c.donneNbProcesseurs();
  const bool maitre = c.donneRang() == c.donneMaitre();
  std::string erreur;
  // The order of these tests matters: type is validated before it serves as an index, and the
  // tables before they are read.
  if (type != NOEUDS && type != ELEMENTS)
    erreur = texteFormate("Erreur : %s : genre d'entite %d inconnu (soit NOEUDS soit ELEMENTS)\n", operation, type);
  else if (B < 1)
    erreur = texteFormate("Erreur : %s : %d valeurs par entite\n", operation, B);
  else if (!maillage || !nbEntitesLocales)
    erreur = texteFormate("Erreur : %s : pas de maillage partitionne ou tables de comptage absentes (metAJourTables)\n",
                   operation);
  else if (maillage->donneNbEntites(type) != nbEntitesLocales[type])
    erreur = texteFormate("Erreur : %s : %d entites locales mais %d dans les tables de comptage (metAJourTables)\n",
                   operation, maillage->donneNbEntites(type), nbEntitesLocales[type]);
  else if (static_cast<long long>(B) * nbEntitesLocales[type] > INT_MAX)
    erreur = texteFormate("Erreur : %s : %d entites de %d valeurs, trop grand\n", operation, nbEntitesLocales[type], B);
  else if (!valeursPresentes && nbEntitesLocales[type] > 0)
    erreur = texteFormate("Erreur : %s : tableau de valeurs absent\n", operation);

  // Skipped when the master's own tests failed, since the tables read here may then be absent.
  if (maitre && erreur.empty()) {
    const int* parProcessus = nbEntitesParProcessus[type].get();
    const Paire* origines = maillageInitial ? maillageInitial->donneOrigine(type) : nullptr;
    if (!parProcessus) erreur = texteFormate("Erreur : %s : tables de comptage absentes (metAJourTables)\n", operation);
    comptes.assign(P, 0);
    // One entry more than processes, the last being the total: with B = 3 and counts {10, 12},
    // comptes is {30, 36} and debuts {0, 30, 66}.
    debuts.assign(static_cast<std::size_t>(P) + 1, 0);
    long long total = 0;
    for (int p = 0; erreur.empty() && p < P; ++p) {
      const long long bloc = static_cast<long long>(B) * parProcessus[p];
      if (total + bloc > INT_MAX) erreur = texteFormate("Erreur : %s : plus de %d valeurs a rassembler\n", operation, INT_MAX);
      comptes[p] = static_cast<int>(bloc);
      total += bloc;
      debuts[p + 1] = static_cast<int>(total);
    }
    const long long n = aPlacer < 0 ? total / B : aPlacer;
    // Rows of the master's inverse table: node slots 0..count, element rows.
    const long long lignes = !maillageInitial ? 0
                             : type == NOEUDS ? maillageInitial->donnePremierIndice() + static_cast<long long>(maillageInitial->donneNbNoeuds())
                                              : maillageInitial->donneNbEntites(ELEMENTS);
    // The empty branch keeps the first error found, which the following tests would otherwise
    // replace.
    if (!erreur.empty()) {
    } else if (n > 0 && !tableauMaitrePresent) {
      erreur = texteFormate("Erreur : %s : tableau global absent sur le processus maitre\n", operation);
    } else if (n > 0 && (!origines || f < 0 || f + n > lignes)) {
      erreur = texteFormate("Erreur : %s : la table d'origine du maillage initial ne couvre pas les entites %d a %lld\n",
                     operation, f, f + n - 1);
    } else {
      for (long long i = 0; i < n; ++i) {
        const Paire o = origines[f + i];
        // Each origin must name an existing process and a local number in f..f + count - 1, for
        // instance 1..10 for 10 nodes with f = 1. The copies in rassemble, distribue and
        // rassembleMaillage compute their addresses from these pairs without testing them again.
        if (o.proc < 0 || o.proc >= P || o.numero < f || o.numero - f >= parProcessus[o.proc]) {
          erreur = texteFormate("Erreur : %s : l'entite globale %lld a pour origine <%d %d>, hors des entites des "
                         "processus\n", operation, f + i, o.numero, o.proc);
          break;
        }
      }
    }
  }
  // Past this call no process holds an error, so callers can use the mesh and the count tables
  // without testing them.
  ErreurFataleCollective(erreur);
}

int Partitionnement::rassemble(const double* valeurs, double* destination, double** aAllouer, int f, long long n,
                               int B, int type, bool depuisZero, const char* operation)
{
  // Gathers the blocks in rank order, then has the master reorder them by global number. Entity f
  // + i is written at row f + i of the destination, or at row i with depuisZero. Returns the
  // number of entities gathered on the master and 0 elsewhere.
  const ContexteParallele& c = contexteRequis("le partitionnement");
  const int P = c.donneNbProcesseurs();
  const bool maitre = c.donneRang() == c.donneMaitre();
  std::vector<int> comptes, debuts;
  prepareEchange(operation, type, B, f, n, valeurs != nullptr, destination != nullptr || aAllouer != nullptr, comptes,
                 debuts);

  std::vector<double> recus(maitre ? static_cast<std::size_t>(debuts[P]) : 0);
  // Gives MPI a valid address on a process without values, whose count is then 0.
  double vide = 0.0;
  MPI_Gatherv(valeurs ? valeurs : &vide, B * nbEntitesLocales[type], MPI_DOUBLE, recus.data(), comptes.data(),
              debuts.data(), MPI_DOUBLE, c.donneMaitre(), c.donneCommunicateur());
  if (!maitre) return 0;

  const int total = debuts[P] / B;
  if (aAllouer) {
    // The f leading rows are kept, and zeroed by the (), so that the array is indexed by global
    // number: 22 nodes with f = 1 and B = 3 take 69 values, node 1 starting at value 3. The caller
    // releases it with delete[].
    const std::size_t taille = (static_cast<std::size_t>(total) + f) * B;
    destination = new double[taille > 0 ? taille : 1]();
    *aAllouer = destination;
  }
  if (n < 0) n = total;
  const Paire* origines = maillageInitial->donneOrigine(type);
  for (long long i = 0; i < n; ++i) {
    const Paire o = origines[f + i];
    // Start of the owner's block, then the entity's place inside it: for origin (4, 1) with
    // debuts[1] = 30, f = 1 and B = 3, the values start at 30 + 3 * 3 = 39.
    const double* bloc = recus.data() + debuts[o.proc] + static_cast<std::ptrdiff_t>(o.numero - f) * B;
    std::copy(bloc, bloc + B, destination + (depuisZero ? i : f + i) * B);
  }
  return total;
}

int Partitionnement::rassembleValeurs(const double* valeurs, double* destination, int f, int B, int type)
{
  return rassemble(valeurs, destination, nullptr, f, -1, B, type, false, "rassembleValeurs");
}

// The array is created on the master, sized from the gathered total; on the other processes
// *destination is left as it was.
int Partitionnement::rassembleValeursAlloue(const double* valeurs, double** destination, int f, int B, int type)
{
  double* inutilise = nullptr;
  return rassemble(valeurs, nullptr, destination ? destination : &inutilise, f, -1, B, type, false,
                   "rassembleValeursAlloue");
}

int Partitionnement::rassembleValeursN(const double* valeurs, double* destination, int f, int n, int B, int type)
{
  // A negative n would mean every entity to rassemble, so it is raised to 0 and places nothing.
  // Only the master's n counts.
  return rassemble(valeurs, destination, nullptr, f, std::max(n, 0), B, type, false, "rassembleValeursN");
}

int Partitionnement::rassembleTableau(const double* source, double* destination, int B, int n, int type)
{
  // Chooses the first index from the type, 1 for nodes and 0 for elements, and writes from row 0:
  // node 1 lands in the first row of destination.
  const int f = type == NOEUDS ? 1 : 0;
  return rassemble(source, destination, nullptr, f, std::max(n, 0), B, type, true, "rassembleTableau");
}

int Partitionnement::distribue(const double* source, double* valeurs, int f, int n, int B, int type)
{
  // The reverse of rassemble: the master packs global rows f..f + n - 1 into blocks by owner, then
  // scatters them. n and source matter on the master alone, while each process receives values for
  // its whole local count, packed from the start of valeurs.
  const ContexteParallele& c = contexteRequis("le partitionnement");
  const int P = c.donneNbProcesseurs();
  const bool maitre = c.donneRang() == c.donneMaitre();
  std::vector<int> comptes, debuts;
  prepareEchange("distribue", type, B, f, std::max(n, 0), valeurs != nullptr, source != nullptr, comptes, debuts);

  // Entities that no global entity names keep 0.
  std::vector<double> envoi(maitre ? static_cast<std::size_t>(debuts[P]) : 0, 0.0);
  if (maitre) {
    const Paire* origines = maillageInitial->donneOrigine(type);
    for (long long i = 0; i < n; ++i) {
      const Paire o = origines[f + i];
      // The source is indexed by global number, so its first f rows are skipped, while the block
      // of the owner starts at its first entity.
      const double* x = source + (f + i) * B;
      std::copy(x, x + B, envoi.data() + debuts[o.proc] + static_cast<std::ptrdiff_t>(o.numero - f) * B);
    }
  }
  double vide = 0.0;
  MPI_Scatterv(envoi.data(), comptes.data(), debuts.data(), MPI_DOUBLE, valeurs ? valeurs : &vide,
               B * nbEntitesLocales[type], MPI_DOUBLE, c.donneMaitre(), c.donneCommunicateur());
  return 0;
}

// ---------------------------------------------------------------------------
// The whole mesh on the master

Maillage* Partitionnement::rassembleMaillage()
{
  // Collective. Vertices, which are (number, process) pairs, are first turned into global node
  // numbers on each process; coordinates and rows are then gathered and put in global order. The
  // master gets a new mesh that the caller must delete, the others a null pointer.
  const ContexteParallele& c = contexteRequis("le partitionnement");
  const int P = c.donneNbProcesseurs(), rang = c.donneRang();
  const bool maitre = rang == c.donneMaitre();
  MPI_Comm communicateur = c.donneCommunicateur();
  const char* operation = "rassembleMaillage";

  // Both layouts, checked together (and with them every table this reads).
  std::vector<int> comptesX, debutsX, comptesT, debutsT;
  // Without a mesh, 1 is a valid number of values per entity, so that prepareEchange reports the
  // missing mesh itself. The mesh is dereferenced only after that check.
  const int d = maillage ? maillage->donneDimension() : 1;
  const int v = maillage ? maillage->donneNbSommets() : 1;
  // Both presence flags are true because the arrays come from the mesh, tested below, and the
  // destination is allocated here.
  prepareEchange(operation, NOEUDS, d, 1, -1, true, true, comptesX, debutsX);
  prepareEchange(operation, ELEMENTS, v, 0, -1, true, true, comptesT, debutsT);

  const int N = maillage->donneNbNoeuds(), E = maillage->donneNbEntites(ELEMENTS);
  const int G = maillage->nbNoeudsRecouvrement();
  const int premier = maillage->donnePremierIndice();
  const Paire* t = maillage->connectivite();
  const Paire* origines = maillage->donneOrigineNoeuds();
  const double* x = maillage->donneCoordonnees();

  // Local index of every vertex (own by number, ghost after the own nodes),
  // 0 for the closing vertex of an appended face.
  long long totalNoeuds = N;
  MPI_Allreduce(MPI_IN_PLACE, &totalNoeuds, 1, MPI_LONG_LONG, MPI_SUM, communicateur);
  std::string erreur;
  if ((N > 0 && (!x || !origines)) || (E > 0 && !t))
    erreur = texteFormate("Erreur : %s : coordonnees, connectivite ou origines absentes\n", operation);
  // The sequential mesh trusts its node numbers: each process checks the
  // global numbers of its own nodes, and the ghosts carry their owners'.
  for (int k = 1; k <= N && erreur.empty(); ++k)
    if (origines[k].numero < 1 || origines[k].numero > totalNoeuds)
      erreur = texteFormate("Erreur : %s : le noeud %d du processus %d a le numero global %d, hors de 1..%lld "
                     "(numerotation globale absente ?)\n", operation, k, rang, origines[k].numero, totalNoeuds);
  std::vector<int> locaux(erreur.empty() ? static_cast<std::size_t>(E) * v : 0);
  int fantomes = 0;
  for (std::size_t i = 0; i < locaux.size() && erreur.empty(); ++i) {
    const Paire s = t[i];
    if (s.numero == 0 && s.proc == rang) {
      // The -1 becomes vertex 0 when connectivite is filled; the other local indices start at 1.
      locaux[i] = -1;
    } else if (s.proc == rang) {
      if (s.numero < 1 || s.numero > N)
        erreur = texteFormate("Erreur : %s : element %zu, noeud <%d %d> hors des noeuds du processus %d\n", operation,
                       i / v, s.numero, s.proc, rang);
      locaux[i] = s.numero;
    } else {
      // Ghosts are found by their (number, owner) pair. The one at position j takes the index
      // after the own nodes: with 10 nodes and j = 2, index 13.
      const int j = KvPartitionnement::rechercheDichotomiquePaire(s, G, maillage->noeudsRecouvrement());
      if (j < 0)
        erreur = texteFormate("Erreur : %s : element %zu, noeud <%d %d> absent des noeuds fantomes du processus %d\n",
                       operation, i / v, s.numero, s.proc, rang);
      locaux[i] = premier + N + j;
      fantomes = 1;
    }
  }
  // Global numbers of the own nodes come from this mesh's origins; the ghosts
  // take their owners' through the node sets, which must then exist.
  int etat[2] = {fantomes, maillage->voisEnvoi() && maillage->voisReception() ? 0 : 1};
  MPI_Allreduce(MPI_IN_PLACE, etat, 2, MPI_INT, MPI_MAX, communicateur);
  if (erreur.empty() && etat[0] && etat[1] && !(maillage->voisEnvoi() && maillage->voisReception()))
    erreur = texteFormate("Erreur : %s : les ensembles de voisins des noeuds n'existent pas sur le processus %d "
                   "(construitVoisNoeuds)\n", operation, rang);
  ErreurFataleCollective(erreur);

  std::vector<int> numeros(static_cast<std::size_t>(premier) + N + G + 1, 0);
  for (int k = 1; k <= N; ++k) numeros[k] = origines[k].numero;
  // The condition is the reduced value, so the processes enter the exchange together, even those
  // without a ghost of their own. It must come after the own numbers are written, as these are
  // what the ghost copies receive.
  if (etat[0]) maillage->ExporteVersMaillage(numeros.data(), 1, MPI_INT);
  std::vector<int> connectivite(locaux.size());
  for (std::size_t i = 0; i < locaux.size(); ++i) connectivite[i] = locaux[i] < 0 ? 0 : numeros[locaux[i]];

  std::vector<double> recusX(maitre ? static_cast<std::size_t>(debutsX[P]) : 0);
  std::vector<int> recusT(maitre ? static_cast<std::size_t>(debutsT[P]) : 0);
  double videX = 0.0;
  int videT = 0;
  // Skips the rows before the first own node, which belong to no entity; debutsX was computed for
  // d * N values per process.
  MPI_Gatherv(N > 0 ? x + static_cast<std::ptrdiff_t>(premier) * d : &videX, d * N, MPI_DOUBLE, recusX.data(),
              comptesX.data(), debutsX.data(), MPI_DOUBLE, c.donneMaitre(), communicateur);
  MPI_Gatherv(E > 0 ? connectivite.data() : &videT, v * E, MPI_INT, recusT.data(), comptesT.data(), debutsT.data(),
              MPI_INT, c.donneMaitre(), communicateur);
  if (!maitre) return nullptr;

  const int n = debutsX[P] / d, m = debutsT[P] / v;
  std::vector<double> coordonnees(static_cast<std::size_t>(n) * d + 1);
  // Row 0 stays zero and element e goes to row e + 1, while the coordinates are packed from node 1
  // in row 0.
  std::vector<int> lignes((static_cast<std::size_t>(m) + 1) * v, 0);
  const Paire* noeudsGlobaux = maillageInitial->donneOrigine(NOEUDS);
  const Paire* elementsGlobaux = maillageInitial->donneOrigine(ELEMENTS);
  for (int g = 0; g < n; ++g) {
    // The node table counts from 1 on both sides, hence g + 1 and numero - 1; the element table
    // counts from 0. Node g + 1 has to land in row g, since the gathered rows name nodes by global
    // number.
    const Paire o = noeudsGlobaux[g + 1];
    const double* bloc = recusX.data() + debutsX[o.proc] + static_cast<std::ptrdiff_t>(o.numero - 1) * d;
    std::copy(bloc, bloc + d, coordonnees.begin() + static_cast<std::ptrdiff_t>(g) * d);
  }
  for (int e = 0; e < m; ++e) {
    const Paire o = elementsGlobaux[e];
    const int* bloc = recusT.data() + debutsT[o.proc] + static_cast<std::ptrdiff_t>(o.numero) * v;
    std::copy(bloc, bloc + v, lignes.begin() + static_cast<std::ptrdiff_t>(e + 1) * v);
  }
  return new Maillage(n, d, m, v, 0, lignes.data(), coordonnees.data());
}

void Partitionnement::boiteEnglobanteGlobale(double* min, double* max)
{
  // Collective. The whole mesh is assembled on the master just for its box, at a memory cost that
  // follows the global size. min and max must have room for one value per dimension on each
  // process, as they are filled by broadcast.
  const ContexteParallele& c = contexteRequis("le partitionnement");
  int d = maillage ? maillage->donneDimension() : 0;
  MPI_Barrier(c.donneCommunicateur());
  Maillage* global = rassembleMaillage();
  if (global) global->boiteEnglobante(min, max);
  MPI_Bcast(min, d, MPI_DOUBLE, c.donneMaitre(), c.donneCommunicateur());
  MPI_Bcast(max, d, MPI_DOUBLE, c.donneMaitre(), c.donneCommunicateur());
  delete global;
}
