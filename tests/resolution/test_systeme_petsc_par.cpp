// The distributed PETSc system on the partitioned fixture meshes: numbering
// and preallocation counts against the whole mesh, assembly through every
// numbering and both matrix kinds against a dense assembly of the whole mesh,
// the transfers through the master, streams of element systems and the
// velocity-pressure assemblers.
#include <petscsys.h>

#include "SystemeParEssai.h"

#include "maillage/Voisinage.h"
#include "parallele/VoisinagePar.h"
#include "resolution/AssembleurLocalPetsc.h"
#include "resolution/ContextePetsc.h"
#include "resolution/NumerotationPar.h"
#include "resolution/SLNuvPetscPar.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Exemplaire.h"

#include <petscksp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

using namespace NuvSystemeLineaire;
using essai::PartieSysteme;

namespace {

// Before MPI, as at start-up: the assemblers the systems ask for by name.
struct Silence {
  Silence()
  {
    // The flag is set before the registration, so it is already off while
    // enregistreAssembleursPetsc runs. The order of the two lines matters if the registration
    // prints anything according to it.
    modeVerbeux = false;
    enregistreAssembleursPetsc();
  }
};
// A namespace-scope object: its constructor runs during static initialisation, before main can
// start MPI or PETSc. Nothing in that constructor may therefore need an initialised PETSc, and
// every test below finds the assemblers already registered.
const Silence silence;

// Whole-mesh node adjacency, per node (1..N).
std::vector<std::set<int>> adjacence(const PartieSysteme& s)
{
  const MaillageGenere& g = s.cas.global;
  // One slot more than there are nodes, because whole-mesh node numbers start at 1; slot 0 stays
  // empty. Sets are needed because an edge shared by two elements is met twice: triangles (1, 2,
  // 3) and (2, 3, 4) give node 2 the set {1, 3, 4}, with 3 inserted twice and counted once. The
  // node itself is left out, so callers add the diagonal themselves.
  std::vector<std::set<int>> a(static_cast<std::size_t>(s.N) + 1);
  for (int e = 0; e < s.NE; ++e)
    for (int i = 0; i < g.nbSommets; ++i)
      for (int j = 0; j < g.nbSommets; ++j)
        if (i != j) a[g.lignes[e * g.nbSommets + i]].insert(g.lignes[e * g.nbSommets + j]);
  return a;
}

// Whole-mesh element adjacency across faces (elements sharing all but one
// vertex).
std::vector<std::vector<int>> voisinsFaces(const PartieSysteme& s)
{
  const MaillageGenere& g = s.cas.global;
  const int v = g.nbSommets;
  // Faces are keyed by their vertex numbers. A face is the element with one vertex left out, which
  // is right for triangles and tetrahedra: triangle (4, 7, 9) gives {7, 9}, {4, 9} and {4, 7}.
  std::map<std::vector<int>, std::vector<int>> faces;
  for (int e = 0; e < s.NE; ++e)
    for (int f = 0; f < v; ++f) {
      std::vector<int> face;
      for (int i = 0; i < v; ++i)
        if (i != f) face.push_back(g.lignes[e * v + i]);
      // Two neighbours list their common face in different orders. Without the sort they would
      // produce two different keys and would not be recognised as neighbours.
      std::sort(face.begin(), face.end());
      faces[face].push_back(e);
    }
  // Boundary faces hold a single element and add nothing below. An interior face is recorded in
  // both directions, so an element's list holds one entry for each of its interior faces.
  std::vector<std::vector<int>> voisins(static_cast<std::size_t>(s.NE));
  for (const auto& [face, elements] : faces)
    if (elements.size() == 2) {
      voisins[elements[0]].push_back(elements[1]);
      voisins[elements[1]].push_back(elements[0]);
    }
  return voisins;
}

// A null array gives an empty vector. It then equals the expected counts only when those are empty
// too, which is the situation of a process without own nodes; anywhere else a missing count array
// makes the comparison fail.
std::vector<int> tableau(const int* t, int n) { return t ? std::vector<int>(t, t + n) : std::vector<int>(); }

std::vector<int> indicesGlobaux(const NumerotationPar& num)
{
  PetscInt n = 0;
  // The local size covers this process's share of the index set, own entries and ghosts together.
  // Their order is kept in the copy because the tests compare position by position. The copy is
  // made before ISRestoreIndices, after which the borrowed pointer may no longer be read.
  ISGetLocalSize(num.isGlobal, &n);
  const PetscInt* i = nullptr;
  ISGetIndices(num.isGlobal, &i);
  std::vector<int> v(i, i + n);
  ISRestoreIndices(num.isGlobal, &i);
  return v;
}

// Expected per-row counts of the own nodes of a part.
void comptesAttendus(const PartieSysteme& s, std::vector<int>& diagonal, std::vector<int>& hors)
{
  const std::vector<std::set<int>> a = adjacence(s);
  const int r = s.partie.maillage->donneRang();
  diagonal.clear();
  hors.clear();
  for (int k = 1; k <= s.partie.maillage->donneNbNoeuds(); ++k) {
    // The count starts at 1 for the diagonal block, since a node is absent from its own adjacency
    // set. Each neighbour then goes to the diagonal part if this process owns it and to the
    // off-diagonal part otherwise. A node with six neighbours, two of them owned elsewhere, gives
    // d = 1 + 4 = 5 and o = 2. The counts are in blocks, whatever the number of unknowns per node.
    int d = 1, o = 0;
    for (int h : a[s.partie.noeudsGlobaux[k]]) (s.partie.numerotation[h].proc == r ? d : o) += 1;
    diagonal.push_back(d);
    hors.push_back(o);
  }
}

} // namespace

TEST(SLNuvPetscPar, GhostNodesMapToTheirOwnersPetscNumbers)
{
  for (const CasMaillage& cas : essai::casSystemePar()) {
    SCOPED_TRACE(cas.nom);
    PartieSysteme s = essai::prepareSysteme(cas);
    // The case is recognised by its exact name, so renaming it in the fixture would drop this
    // precondition without any failure. With one process there is no partition to leave empty, and
    // the check does not apply.
    if (cas.nom == "carre, un processus sans noeud" && nbProcsEssai() > 1 && rangEssai() == nbProcsEssai() - 1) {
      ASSERT_EQ(s.T().donneNbNoeuds(), 0) << "the fixture must leave the last process without own node";
    }
    SLNuvPetscPar systeme;
    systeme.init_systeme(2, &s.T(), 0, 0, nullptr, nullptr, nullptr);
    const NumerotationPar& num = *systeme.donneNumerotation();
    EXPECT_EQ(num.mode, 1);

    // These are counts of nodes, not of unknowns: the system has two unknowns per node, yet the
    // expected values are plain differences of the node offsets.
    for (int q = 0; q < nbProcsEssai(); ++q)
      EXPECT_EQ(num.nbParProcessus[q], s.offsetsNoeuds[q + 1] - s.offsetsNoeuds[q]) << "process " << q;
    // The order is part of what is checked: own nodes first, by local number from 1, then the
    // ghosts in the order of the partition's overlap list. Local block k of the mapping must be
    // entry k of this list, or a local insertion would land in another row.
    std::vector<int> attendus;
    for (int k = 1; k <= s.T().donneNbNoeuds(); ++k) attendus.push_back(s.petscNoeud[s.partie.noeudsGlobaux[k]]);
    for (int g : s.partie.recouvrementGlobaux) attendus.push_back(s.petscNoeud[g]);
    EXPECT_EQ(indicesGlobaux(num), attendus);
    PetscInt bs = 0, taille = 0;
    ISLocalToGlobalMappingGetBlockSize(num.correspondance, &bs);
    ISLocalToGlobalMappingGetSize(num.correspondance, &taille);
    EXPECT_EQ(bs, 2);
    // PETSc reports the size of a blocked mapping in single unknowns, hence the factor 2 over the
    // number of blocks: seven own and ghost nodes give 14.
    EXPECT_EQ(taille, 2 * static_cast<PetscInt>(attendus.size()));

    // The ordering maps whole-mesh numbers 1..N to PETSc numbers, 0 to N.
    std::vector<PetscInt> app(static_cast<std::size_t>(s.N) + 1);
    // AOApplicationToPetsc overwrites the array it is given, so app holds whole-mesh numbers
    // before the call and PETSc numbers after it. The nodes take PETSc numbers 0 to N - 1, which
    // leaves N for the application number 0: with N = 5, nodes 1 to 5 fill 0 to 4 and 0 goes to 5.
    for (int g = 0; g <= s.N; ++g) app[g] = g;
    AOApplicationToPetsc(systeme.donneContextePetsc()->ordre, s.N + 1, app.data());
    EXPECT_EQ(app[0], s.N);
    for (int g = 1; g <= s.N; ++g) EXPECT_EQ(app[g], s.petscNoeud[g]) << "node " << g;

    std::vector<int> diagonal, hors;
    comptesAttendus(s, diagonal, hors);
    const int n = s.T().donneNbNoeuds();
    // The two halves of the preallocation are kept in different objects, the diagonal counts in
    // the PETSc context and the off-diagonal ones in the numbering. Both hold one entry per own
    // node.
    EXPECT_EQ(tableau(systeme.donneContextePetsc()->nnzDiagonal.get(), n), diagonal);
    EXPECT_EQ(tableau(num.nnzHorsDiagonal.get(), n), hors);
  }
}

TEST(SLNuvPetscPar, MasterCountsEqualTheDistributedOnes)
{
  for (const CasMaillage& cas : essai::casSystemePar()) {
    SCOPED_TRACE(cas.nom);
    PartieSysteme s = essai::prepareSysteme(cas);
    essai::MaillageEntier entier = essai::maillageEntier(s);
    SLNuvPetscPar systeme;
    const bool maitre = rangEssai() == 0;
    // The whole mesh and its partition exist for the caller on process 0 only; the others pass
    // null but must still make the call. The expected counts are the same function as in the local
    // set-up, so both set-ups have to agree row by row.
    systeme.initialiseMaitre(1, maitre ? entier.M.get() : nullptr, maitre ? entier.P.get() : nullptr, &s.T(), 0, 7,
                             nullptr, nullptr);
    const NumerotationPar& num = *systeme.donneNumerotation();
    EXPECT_EQ(num.mode, 0);
    EXPECT_EQ(systeme.donnePasAssemblage(), 7);
    // Integer division by the step of 7 given above: a mesh of 25 nodes gives 3. Processes that
    // passed a null mesh must report this value as well, so it cannot be derived from their own
    // arguments.
    EXPECT_EQ(systeme.donneQuotientAssemblage(), s.N / 7) << "the master's quotient on every process";
    std::vector<int> diagonal, hors;
    comptesAttendus(s, diagonal, hors);
    const int n = s.T().donneNbNoeuds();
    EXPECT_EQ(tableau(systeme.donneContextePetsc()->nnzDiagonal.get(), n), diagonal);
    EXPECT_EQ(tableau(num.nnzHorsDiagonal.get(), n), hors);
  }
}

TEST(SLNuvPetscPar, ElementNumberingAndCounts)
{
  int deuxFacesSurUnVoisin = 0;
  for (const CasMaillage& cas : essai::casSystemePar()) {
    SCOPED_TRACE(cas.nom);
    PartieSysteme s = essai::prepareSysteme(cas);
    SLNuvPetscPar systeme;
    // Set up with one unknown per element rather than per node. The rows counted below are
    // therefore elements, and their couplings are those across faces.
    systeme.init_systeme(1, &s.T(), 1, 1, nullptr, nullptr, nullptr);
    EXPECT_EQ(systeme.donnePasAssemblage(), INT_MAX);
    const NumerotationPar& num = *systeme.donneNumerotation();
    const int n = s.T().nbElementsLocaux();
    std::vector<int> attendus;
    for (int e = 0; e < n; ++e) attendus.push_back(s.petscElement[s.partie.elementsGlobaux[e]]);
    for (int k = 0; k < s.T().donneNbElementsExternes(); ++k) {
      // An external element is a pair of owner and number within that owner, counted from 0, so
      // its PETSc number is the owner's offset plus that number: offset 12 and number 3 give 15.
      // The order of the pairs is the order of the ghost part of the mapping.
      const Paire externe = *s.T().donneElementExterne(k);
      attendus.push_back(s.offsetsElements[externe.proc] + externe.numero);
    }
    EXPECT_EQ(indicesGlobaux(num), attendus);

    const std::vector<std::vector<int>> voisins = voisinsFaces(s);
    std::vector<int> diagonal, hors;
    for (int e = 0; e < n; ++e) {
      // Neighbours across faces are counted per owning process, leaving out this one. The
      // per-process count is needed only to spot an element with two faces on the same process;
      // the row counts use the sum.
      std::map<int, int> parProcessus;
      for (int w : voisins[s.partie.elementsGlobaux[e]])
        if (cas.procs[w] != rangEssai()) ++parProcessus[cas.procs[w]];
      int externes = 0;
      for (const auto& [q, nombre] : parProcessus) {
        externes += nombre;
        if (nombre >= 2) ++deuxFacesSurUnVoisin;
      }
      // The diagonal count takes one block for the element and one per face, minus the faces
      // leading to another process. Faces on the mesh boundary are not subtracted, so it is an
      // upper bound: a triangle with one external neighbour expects 3 and 1, and one with a
      // boundary face and no external neighbour still expects 4 and 0.
      diagonal.push_back(1 + s.T().donneNbSommets() - externes);
      hors.push_back(externes);
    }
    EXPECT_EQ(tableau(systeme.donneContextePetsc()->nnzDiagonal.get(), n), diagonal);
    EXPECT_EQ(tableau(num.nnzHorsDiagonal.get(), n), hors);
  }
  // An element with two faces on one neighbour is sent once to it: the
  // mapping above holds only if that case passed.
  const int total = essai::somme(deuxFacesSurUnVoisin);
  // With a single process no element has an external neighbour and the total is zero by
  // construction. With several, a zero would mean that the fixtures no longer contain the case
  // this test is there for.
  if (nbProcsEssai() > 1) {
    EXPECT_GT(total, 0);
  }
}

TEST(SLNuvPetscPar, TwoMeshesShareTheOwnNodesAndStackTheirGhostLayers)
{
  const CasMaillage cas = essai::casSystemePar()[2];
  PartieSysteme s = essai::prepareSysteme(cas);
  PartieSysteme s2 = essai::prepareSysteme(cas);
  SLNuvPetscPar seul, deux;
  // The single-mesh system serves as the reference. The second mesh is the same case prepared
  // again, so it brings no new own node and no new coupling, and the counts per own row must stay
  // those of one mesh.
  seul.init_systeme(3, &s.T(), 0, 0, nullptr, nullptr, nullptr);
  deux.initialiseMultiMaillages(3, {&s.T(), &s2.T()}, 0);
  EXPECT_EQ(deux.donneNumerotation()->mode, 1);
  std::vector<int> attendus = indicesGlobaux(*seul.donneNumerotation());
  const int n = s.T().donneNbNoeuds();
  attendus.insert(attendus.end(), attendus.begin() + n, attendus.end());
  EXPECT_EQ(indicesGlobaux(*deux.donneNumerotation()), attendus);
  EXPECT_EQ(tableau(deux.donneContextePetsc()->nnzDiagonal.get(), n),
            tableau(seul.donneContextePetsc()->nnzDiagonal.get(), n));
  EXPECT_EQ(tableau(deux.donneNumerotation()->nnzHorsDiagonal.get(), n),
            tableau(seul.donneNumerotation()->nnzHorsDiagonal.get(), n));
}

TEST(SLNuvPetscPar, CouplingGroupsAcrossProcesses)
{
  const CasMaillage cas = essai::casSystemePar()[0];
  PartieSysteme s = essai::prepareSysteme(cas);
  const int P = nbProcsEssai(), r = rangEssai();
  const std::vector<std::set<int>> a = adjacence(s);
  // Whole-mesh node of (number, process).
  std::map<std::pair<int, int>, int> globalDe;
  // Inverts the partition's numbering: the coupling groups name a node by its number within its
  // owner, while the adjacency is indexed by whole-mesh number.
  for (int g = 1; g <= s.N; ++g) globalDe[{s.partie.numerotation[g].numero, s.partie.numerotation[g].proc}] = g;
  const int n0 = s.offsetsNoeuds[1] - s.offsetsNoeuds[0];
  const int nDernier = s.offsetsNoeuds[P] - s.offsetsNoeuds[P - 1];
  // Group 0 spans the first and the last process (first and last own node of
  // the first, first of the last); group 1 lies on the first process alone.
  std::vector<Paire> membres = {{1, 0}, {n0, 0}, {nDernier, P - 1}, {2, 0}, {n0 - 1, 0}};
  // The members are flattened after the leading 2 as number, process, number, process. The starts
  // in debuts count members, not integers: group 0 is members 0 to 2 and group 1 is members 3 and
  // 4, the last start being the total.
  std::vector<int> groupes = {2};
  for (const Paire& m : membres) {
    groupes.push_back(m.numero);
    groupes.push_back(m.proc);
  }
  std::vector<int> debuts = {0, 3, 5};

  std::vector<int> diagonal, hors;
  comptesAttendus(s, diagonal, hors);
  for (int g = 0; g < 2; ++g)
    for (int j = debuts[g]; j < debuts[g + 1]; ++j)
      for (int jj = j + 1; jj < debuts[g + 1]; ++jj) {
        const Paire x = membres[j], y = membres[jj];
        const bool voisins = a[globalDe[{x.numero, x.proc}]].count(globalDe[{y.numero, y.proc}]) > 0;
        // Neighbours already have their entry from the mesh. Counting the pair again would expect
        // a larger preallocation than the matrix pattern needs.
        if (voisins) continue;
        // The coupling is symmetric in pattern, so each end gains one block in its own row. Where
        // one process owns both ends, both diagonal counts grow; where the ends lie on two
        // processes, each process sees only its own end and adds one to that row's off-diagonal
        // count.
        if (x.proc == r && y.proc == r) {
          ++diagonal[x.numero - 1];
          ++diagonal[y.numero - 1];
        } else if (x.proc == r) {
          ++hors[x.numero - 1];
        } else if (y.proc == r) {
          ++hors[y.numero - 1];
        }
      }
  SLNuvPetscPar systeme;
  systeme.init_systeme(1, &s.T(), 0, 0, nullptr, groupes.data(), debuts.data());
  const int n = s.T().donneNbNoeuds();
  EXPECT_EQ(tableau(systeme.donneContextePetsc()->nnzDiagonal.get(), n), diagonal);
  EXPECT_EQ(tableau(systeme.donneNumerotation()->nnzHorsDiagonal.get(), n), hors);
  // The groups couple nodes that are not neighbours, so the counts grew.
  std::vector<int> sansGroupes, horsSansGroupes;
  comptesAttendus(s, sansGroupes, horsSansGroupes);
  // The growth is combined before it is tested, because a process that owns no member of a group
  // gains nothing by itself. The counts without groups are recomputed rather than saved, as
  // diagonal and hors were modified in place.
  const int croissance = essai::somme(static_cast<int>(
      std::accumulate(diagonal.begin(), diagonal.end(), 0) + std::accumulate(hors.begin(), hors.end(), 0) -
      std::accumulate(sansGroupes.begin(), sansGroupes.end(), 0) -
      std::accumulate(horsSansGroupes.begin(), horsSansGroupes.end(), 0)));
  EXPECT_GT(croissance, 0);
}

// --- Assembly ---------------------------------------------------------------------

namespace {

// Two unknowns per node is the smallest block in which a swap of rows and columns inside a block
// can be seen at all.
constexpr int bsEssai = 2;

// Entry (r, c) of the block coupling test node gi with unknown node gj:
// non-symmetric, diagonally dominant.
double valeurElement(int gi, int gj, int r, int c)
{
  // On the diagonal block of node 3 the entries are 10.03 where r = c, 0.2 at (0, 1) and 0.6 at
  // (1, 0). Off the diagonal, nodes (1, 2) start from -1 + 0.009 = -0.991 and nodes (2, 1) from -1
  // + 0.015 = -0.985. A transposition of nodes or of unknowns therefore changes the matrix and is
  // caught by the comparison.
  if (gi == gj) return r == c ? 10.0 + 0.01 * gi : 0.3 * (r + 1) - 0.1 * c;
  return -1.0 + 0.001 * (7 * gi + gj) + 0.1 * r - 0.05 * c;
}

double valeurSecondMembre(int g, int c) { return 1.0 + 0.5 * g - 0.25 * c; }

// Whole-mesh vertices of element e, the last one dropped (-1) in every third
// element when `retire`.
std::vector<int> sommets(const PartieSysteme& s, int e, bool retire)
{
  const MaillageGenere& g = s.cas.global;
  std::vector<int> v(g.lignes.begin() + e * g.nbSommets, g.lignes.begin() + (e + 1) * g.nbSommets);
  // The choice depends on the whole-mesh element number, so the oracle, the local assembly and the
  // master's assembly drop the same vertices whatever the partition. Callers that number elements
  // locally must translate before they call.
  if (retire && e % 3 == 0) v.back() = -1;
  return v;
}

// Block-major element matrix and block vector of an element.
void systemeElementaire(const std::vector<int>& v, std::vector<double>& a, std::vector<double>& b)
{
  const int n = static_cast<int>(v.size()), bs = bsEssai;
  a.assign(static_cast<std::size_t>(n * n * bs * bs), 0.0);
  b.assign(static_cast<std::size_t>(n * bs), 0.0);
  for (int i = 0; i < n; ++i) {
    // Rows and columns of a dropped vertex hold 99 instead of zero. A road that failed to leave
    // them out would add a large value somewhere, where zeros would have hidden the mistake.
    for (int c = 0; c < bs; ++c) b[i * bs + c] = v[i] < 0 ? 99.0 : valeurSecondMembre(v[i], c);
    for (int j = 0; j < n; ++j)
      for (int r = 0; r < bs; ++r)
        for (int c = 0; c < bs; ++c)
          a[bs * bs * (n * i + j) + r * bs + c] = v[i] < 0 || v[j] < 0 ? 99.0 : valeurElement(v[i], v[j], r, c);
  }
}

// The whole system assembled densely in PETSc numbering.
struct Oracle {
  // Number of unknowns of the whole system, also the row length of A, which is stored row by row.
  // Every process builds the full matrix, so the memory grows with the square of the node count;
  // this suits small fixture meshes only.
  int taille = 0;
  std::vector<double> A, b;
};

Oracle oracle(const PartieSysteme& s, bool retire)
{
  Oracle o;
  o.taille = s.N * bsEssai;
  o.A.assign(static_cast<std::size_t>(o.taille) * o.taille, 0.0);
  o.b.assign(static_cast<std::size_t>(o.taille), 0.0);
  for (int e = 0; e < s.NE; ++e) {
    const std::vector<int> v = sommets(s, e, retire);
    for (int gi : v) {
      if (gi < 0) continue;
      // Contributions are summed over the elements around a node: a node met by six elements
      // receives its right-hand side six times. The assembled system must show the same
      // multiplicity, so an element added twice or left out is seen.
      for (int c = 0; c < bsEssai; ++c) o.b[s.petscNoeud[gi] * bsEssai + c] += valeurSecondMembre(gi, c);
      for (int gj : v) {
        if (gj < 0) continue;
        for (int r = 0; r < bsEssai; ++r)
          for (int c = 0; c < bsEssai; ++c)
            o.A[static_cast<std::size_t>(s.petscNoeud[gi] * bsEssai + r) * o.taille + s.petscNoeud[gj] * bsEssai + c] +=
                valeurElement(gi, gj, r, c);
      }
    }
  }
  return o;
}

// Every element of this process in its local numbering (from 0); with
// `renverse`, each element lists its vertices in the opposite order.
void assembleLocal(SystemeLineaire& systeme, PartieSysteme& s, bool retire, bool renverse = false)
{
  const int nv = s.T().donneNbSommets();
  std::vector<double> a, b;
  for (int e = 0; e < s.T().nbElementsLocaux(); ++e) {
    // Values are computed from whole-mesh numbers and inserted by local ones. The two lists must
    // stay parallel: entry i of v and entry i of locaux name the same vertex, and both are -1 for
    // a dropped one.
    const int ge = s.partie.elementsGlobaux[e];
    std::vector<int> v = sommets(s, ge, retire);
    std::vector<int> locaux(nv);
    for (int i = 0; i < nv; ++i) {
      const Paire p = s.T().connectivite()[e * nv + i];
      // The local number of a node counts from 1, ghosts included, while the insertion counts from
      // 0. A vertex owned by another process is a ghost here, and its contribution reaches the
      // owner only through the final assembly.
      locaux[i] = v[i] < 0 ? -1 : s.T().numeroLocalNoeud(p.numero, p.proc) - 1;
    }
    if (renverse) {
      // Both lists are turned round before the element system is computed, so values and numbers
      // still match and the assembled matrix must be unchanged. In an element with a dropped
      // vertex the -1 now comes first instead of last.
      std::reverse(v.begin(), v.end());
      std::reverse(locaux.begin(), locaux.end());
    }
    systemeElementaire(v, a, b);
    EXPECT_EQ(systeme.ajoute_a_loc(nv, locaux.data(), nv, locaux.data(), a.data()), 0);
    EXPECT_EQ(systeme.ajoute_b_loc(nv, locaux.data(), b.data()), 0);
  }
  // Called once after the loop, also by a process that had no element to add: PETSc's assembly is
  // collective and would otherwise wait for the missing process.
  EXPECT_EQ(systeme.assemble(0), 0);
}

// Every element of the whole mesh on the master, in whole-mesh numbers from 0.
void assembleMaitre(SystemeLineaire& systeme, PartieSysteme& s, bool retire)
{
  std::vector<double> a, b;
  if (rangEssai() == 0)
    for (int e = 0; e < s.NE; ++e) {
      const std::vector<int> v = sommets(s, e, retire);
      std::vector<int> numeros;
      for (int g : v) numeros.push_back(g < 0 ? -1 : g - 1);
      systemeElementaire(v, a, b);
      const int nv = static_cast<int>(v.size());
      // The vector first: the caller's list must come out unchanged.
      EXPECT_EQ(systeme.ajoute_b_loc(nv, numeros.data(), b.data()), 0);
      EXPECT_EQ(systeme.ajoute_a_loc(nv, numeros.data(), nv, numeros.data(), a.data()), 0);
    }
  // Outside the test on the rank, because every process takes part in the assembly even though
  // only process 0 contributed. Most rows may belong to processes that added nothing.
  EXPECT_EQ(systeme.assemble(0), 0);
}

// Largest difference between the own rows of the system and the oracle.
double ecart(SLNuvPetscPar& systeme, const Oracle& o)
{
  ContextePetsc& c = *systeme.donneContextePetsc();
  PetscInt debut = 0, fin = 0;
  // The range is in single unknowns, not blocks, and MatGetValues serves only rows of this range.
  // Together the processes cover every row once, and the final maximum gives all of them the same
  // verdict.
  MatGetOwnershipRange(c.A, &debut, &fin);
  std::vector<PetscInt> colonnes(static_cast<std::size_t>(o.taille));
  for (int j = 0; j < o.taille; ++j) colonnes[j] = j;
  std::vector<double> ligne(static_cast<std::size_t>(o.taille));
  double e = 0.0;
  for (PetscInt i = debut; i < fin; ++i) {
    // Whole rows are read, including positions without a stored entry, which PETSc returns as
    // zero. The comparison thus finds missing entries as well as entries in places where the
    // oracle has none.
    MatGetValues(c.A, 1, &i, o.taille, colonnes.data(), ligne.data());
    for (int j = 0; j < o.taille; ++j) e = std::max(e, std::fabs(ligne[j] - o.A[static_cast<std::size_t>(i) * o.taille + j]));
  }
  const PetscScalar* b;
  VecGetArrayRead(c.b, &b);
  for (PetscInt i = debut; i < fin; ++i) e = std::max(e, std::fabs(b[i - debut] - o.b[i]));
  VecRestoreArrayRead(c.b, &b);
  MPI_Allreduce(MPI_IN_PLACE, &e, 1, MPI_DOUBLE, MPI_MAX, PETSC_COMM_WORLD);
  return e;
}

double mallocs(SLNuvPetscPar& systeme)
{
  MatInfo info;
  MatGetInfo(systeme.donneContextePetsc()->A, MAT_LOCAL, &info);
  // PETSc counts here the allocations it had to make while values were inserted. Zero means the
  // preallocation sufficed. The local figure is reduced by maximum, so one row too short on a
  // single process fails the test everywhere.
  double m = info.mallocs;
  MPI_Allreduce(MPI_IN_PLACE, &m, 1, MPI_DOUBLE, MPI_MAX, PETSC_COMM_WORLD);
  return m;
}

} // namespace

// Rows are test functions and columns unknowns whatever the road: local
// block calls, local point calls on a point matrix, the list of meshes, and
// the whole mesh on the master, through the ordering, with and without the
// allocation of the set-up itself.
TEST(SLNuvPetscPar, EveryAssemblyRoadGivesTheWholeMeshMatrixWithoutMalloc)
{
  enum MiseEnPlace { locale, liste, maitre, alloueeAuMaitre };
  struct Chemin {
    const char* nom;
    int assemblageBloc;
    MiseEnPlace miseEnPlace;
    // Assembler installed before a set-up that keeps it; null: the system's.
    const char* assembleur;
    bool numerosEntiers; // whole-mesh numbers on the master
    // Vertices of each element in the opposite order: the point road sorts
    // them, and must meet both orders.
    bool renverse = false;
  };
  // The roads differ in set-up, matrix kind and numbering but share one oracle per mesh. The last
  // row combines a local set-up with whole-mesh numbers on the master; it works because the
  // ordering from whole-mesh to PETSc numbers exists after that set-up too, as the first test
  // checks.
  const Chemin chemins[] = {{"local par blocs", 1, locale, nullptr, false},
                            {"local par points", 0, locale, nullptr, false},
                            {"local par points, sommets renverses", 0, locale, nullptr, false, true},
                            {"liste de maillages", 1, liste, nullptr, false},
                            {"maillage entier du maitre", 1, maitre, nullptr, true},
                            {"maillage entier, allocation a la mise en place", 1, alloueeAuMaitre, nullptr, true},
                            {"ordre de l'assembleur sequentiel", 1, locale, "ALPetscSeq", true}};
  // Every third element drops its last vertex (-1): those rows and columns
  // are left out, the others added in full.
  const bool retire = true;
  for (const CasMaillage& cas : essai::casSystemePar()) {
    PartieSysteme s = essai::prepareSysteme(cas);
    essai::MaillageEntier entier = essai::maillageEntier(s);
    const Oracle attendu = oracle(s, retire);
    const bool racine = rangEssai() == 0;
    Maillage* M = racine ? entier.M.get() : nullptr;
    KvPartitionnement::MaillageT* P = racine ? entier.P.get() : nullptr;
    for (const Chemin& chemin : chemins) {
      SCOPED_TRACE(cas.nom + ", " + chemin.nom);
      SLNuvPetscPar systeme;
      systeme.setAssemblageBloc(chemin.assemblageBloc);
      // Must come before the set-up: the assembler named here is the one a set-up that keeps it
      // will use. The matrix kind on the line above is likewise chosen before anything is
      // allocated.
      if (chemin.assembleur) systeme.changeAssembleur(chemin.assembleur);
      switch (chemin.miseEnPlace) {
      case locale: systeme.init_systeme(bsEssai, &s.T(), 0, 0, nullptr, nullptr, nullptr); break;
      case liste: systeme.initialiseMultiMaillages(bsEssai, {&s.T()}, 0); break;
      case maitre: systeme.initialiseMaitre(bsEssai, M, P, &s.T(), 0, 5, nullptr, nullptr); break;
      case alloueeAuMaitre: ASSERT_EQ(systeme.initialiseEtAlloue(bsEssai, M, P, &s.T(), 0, 5), 0); break;
      }
      // The set-up with allocation has already created the matrix and vectors, and this road is
      // meant to work without a further allocate_systeme. All the others need it before the first
      // insertion.
      if (chemin.miseEnPlace != alloueeAuMaitre) {
        ASSERT_EQ(systeme.allocate_systeme(0), 0);
      }
      ASSERT_EQ(systeme.annule(0), 0);
      if (chemin.numerosEntiers)
        assembleMaitre(systeme, s, retire);
      else
        assembleLocal(systeme, s, retire, chemin.renverse);
      EXPECT_LT(ecart(systeme, attendu), 1e-12);
      // The counts come from the complete mesh adjacency, while this assembly drops some vertices.
      // They are then an upper bound, and no insertion may need more room.
      EXPECT_EQ(mallocs(systeme), 0.0);
    }
  }
}

namespace {

// y = A x for the vector x_i = sin(i + 1) in PETSc numbering.
std::vector<double> produitParVecteur(Mat A, Vec modele)
{
  Vec x = nullptr, y = nullptr;
  // VecDuplicate copies the layout and not the values, so the model is left as it is and both
  // vectors match the matrix's row distribution. Since x depends on the global index alone, two
  // matrices with the same entries give the same product whatever their storage.
  VecDuplicate(modele, &x);
  VecDuplicate(modele, &y);
  PetscInt debut = 0, fin = 0;
  VecGetOwnershipRange(x, &debut, &fin);
  for (PetscInt i = debut; i < fin; ++i) VecSetValue(x, i, std::sin(static_cast<double>(i + 1)), INSERT_VALUES);
  VecAssemblyBegin(x);
  VecAssemblyEnd(x);
  EXPECT_EQ(MatMult(A, x, y), 0);
  const PetscScalar* v;
  VecGetArrayRead(y, &v);
  // Copies this process's own rows only, and does so before the array is given back and the
  // vectors destroyed.
  std::vector<double> resultat(v, v + (fin - debut));
  VecRestoreArrayRead(y, &v);
  VecDestroy(&x);
  VecDestroy(&y);
  return resultat;
}

double ecartMaximal(const std::vector<double>& a, const std::vector<double>& b)
{
  double e = 0.0;
  // Meant for two products with the same row distribution, whose local lengths are equal. The
  // maximum over the processes makes the result identical on all of them.
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) e = std::max(e, std::fabs(a[i] - b[i]));
  MPI_Allreduce(MPI_IN_PLACE, &e, 1, MPI_DOUBLE, MPI_MAX, PETSC_COMM_WORLD);
  return e;
}

} // namespace

// The field split takes point matrices only: an assembled block matrix is
// converted for it. The conversion must keep every entry, and leave the
// block matrix as it was, however often the system was assembled before
// (nothing the assembly leaves set may forbid the entries the conversion
// moves).
TEST(SLNuvPetscPar, AssembledBlockMatrixConvertsToPointsUnchanged)
{
  for (const CasMaillage& cas : essai::casSystemePar()) {
    SCOPED_TRACE(cas.nom);
    PartieSysteme s = essai::prepareSysteme(cas);
    const Oracle attendu = oracle(s, false);
    SLNuvPetscPar systeme;
    systeme.setAssemblageBloc(1);
    systeme.init_systeme(bsEssai, &s.T(), 0, 0, nullptr, nullptr, nullptr);
    ASSERT_EQ(systeme.allocate_systeme(0), 0);
    // Two assemblies, as two solves of one system make.
    for (int passe = 0; passe < 2; ++passe) {
      // Zeroing before each pass keeps the result that of one assembly, so the same oracle serves
      // for both. The second pass matters because options left on the matrix after the first
      // assembly would only act from then on.
      ASSERT_EQ(systeme.annule(0), 0);
      assembleLocal(systeme, s, false);
    }
    ContextePetsc& c = *systeme.donneContextePetsc();
    PetscBool blocs = PETSC_FALSE;
    PetscObjectTypeCompareAny(reinterpret_cast<PetscObject>(c.A), &blocs, MATSEQBAIJ, MATMPIBAIJ, "");
    // Without a block matrix at this point the conversion would be from points to points and the
    // rest of the test would prove nothing.
    ASSERT_TRUE(blocs);
    const std::vector<double> avant = produitParVecteur(c.A, c.b);
    Mat points = nullptr;
    // MAT_INITIAL_MATRIX creates a new matrix, which belongs to this test and is destroyed at the
    // end of the loop. The block matrix is then multiplied a second time and compared with the
    // product taken before the conversion, to show that it was not altered.
    ASSERT_EQ(MatConvert(c.A, MATAIJ, MAT_INITIAL_MATRIX, &points), 0);
    EXPECT_LT(ecartMaximal(produitParVecteur(points, c.b), avant), 1e-10);
    EXPECT_LT(ecartMaximal(produitParVecteur(c.A, c.b), avant), 1e-10);
    EXPECT_LT(ecart(systeme, attendu), 1e-12);
    MatInfo infoBlocs, infoPoints;
    MatGetInfo(c.A, MAT_GLOBAL_SUM, &infoBlocs);
    MatGetInfo(points, MAT_GLOBAL_SUM, &infoPoints);
    // Both figures count single entries, a block matrix counting each 2 by 2 block as four.
    // Equality shows that stored zeros were carried over too, which the products alone could not
    // tell.
    EXPECT_EQ(infoPoints.nz_used, infoBlocs.nz_used);
    MatDestroy(&points);
  }
}

namespace {

// The dense point matrix of a block-major element matrix, row by row.
std::vector<double> pointsParLignes(const std::vector<double>& a, int n)
{
  const int bs = bsEssai, largeur = n * bs;
  std::vector<double> p(static_cast<std::size_t>(largeur * largeur));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int r = 0; r < bs; ++r)
        for (int c = 0; c < bs; ++c) p[(i * bs + r) * largeur + j * bs + c] = a[bs * bs * (n * i + j) + r * bs + c];
  return p;
}

} // namespace

// Square element matrices given as dense point matrices, one blocked call:
// in local numbers and in whole-mesh numbers through the ordering.
TEST(SLNuvPetscPar, PointRowMajorElementMatrices)
{
  for (const CasMaillage& cas : {essai::casSystemePar()[1], essai::casSystemePar()[3]}) {
    PartieSysteme s = essai::prepareSysteme(cas);
    essai::MaillageEntier entier = essai::maillageEntier(s);
    const Oracle attendu = oracle(s, true);
    const bool racine = rangEssai() == 0;
    for (bool entiers : {false, true}) {
      SCOPED_TRACE(cas.nom + (entiers ? ", ALPetscParME" : ", ALPetscPar"));
      SLNuvPetscPar systeme;
      if (entiers)
        systeme.initialiseMaitre(bsEssai, racine ? entier.M.get() : nullptr, racine ? entier.P.get() : nullptr, &s.T(),
                                 0, 5, nullptr, nullptr);
      else
        systeme.init_systeme(bsEssai, &s.T(), 0, 0, nullptr, nullptr, nullptr);
      ASSERT_EQ(systeme.allocate_systeme(0), 0);
      systeme.annule(0);
      // A second assembler, created by name and tied to the system already set up, is used instead
      // of the system's own. It is declared after the system, so it is destroyed first and never
      // outlives what it refers to.
      std::unique_ptr<AssembleurLocal> assembleur(creeAssembleurLocal(entiers ? "ALPetscParME" : "ALPetscPar"));
      assembleur->associe(systeme);
      std::vector<double> a, b;
      const int nv = s.T().donneNbSommets();
      // The numbers are taken by value, so each call works on its own copy. The element number is
      // always the whole-mesh one, since values and dropped vertices depend on it; only the node
      // numbers change between the two cases.
      const auto ajoute = [&](int ge, std::vector<int> numeros) {
        const std::vector<int> v = sommets(s, ge, true);
        systemeElementaire(v, a, b);
        std::vector<double> p = pointsParLignes(a, nv);
        EXPECT_EQ(assembleur->ajoute_a_loc_bloc(nv, numeros.data(), numeros.data(), p.data()), 0);
        EXPECT_EQ(assembleur->ajoute_b_loc(nv, numeros.data(), b.data()), 0);
      };
      // In whole-mesh numbers process 0 adds the complete mesh; in local numbers each process adds
      // its own elements. In the first case the other processes add nothing but still join the
      // assembly below.
      if (entiers && racine) {
        for (int e = 0; e < s.NE; ++e) {
          std::vector<int> numeros;
          for (int g : sommets(s, e, true)) numeros.push_back(g < 0 ? -1 : g - 1);
          ajoute(e, numeros);
        }
      } else if (!entiers) {
        for (int e = 0; e < s.T().nbElementsLocaux(); ++e) {
          const std::vector<int> v = sommets(s, s.partie.elementsGlobaux[e], true);
          std::vector<int> numeros(nv);
          for (int i = 0; i < nv; ++i) {
            const Paire p = s.T().connectivite()[e * nv + i];
            numeros[i] = v[i] < 0 ? -1 : s.T().numeroLocalNoeud(p.numero, p.proc) - 1;
          }
          ajoute(s.partie.elementsGlobaux[e], numeros);
        }
      }
      EXPECT_EQ(systeme.assemble(0), 0);
      EXPECT_LT(ecart(systeme, attendu), 1e-12);
      EXPECT_EQ(mallocs(systeme), 0.0);
    }
  }
}

// Between debutAjoutsSecondMembre and finAjoutsSecondMembre the element
// vectors may go straight into b's own entries: b must end with the bits of
// PETSc's own local insertion, own and ghost rows and dropped (-1) entries
// alike, for one unknown per node and for blocks, at a second assembly of
// the same system too. The values' sums round, so that a sum taken in
// another order shows in the bits.
TEST(SLNuvPetscPar, RightHandSideHeldOpenGivesPetscsBits)
{
  struct Chemin {
    const char* nom;
    int bs, assemblageBloc;
  };
  const Chemin chemins[] = {{"un par noeud", 1, 1}, {"blocs de 2", 2, 1}, {"blocs de 3", 3, 1}, {"par points", 2, 0}};
  for (const CasMaillage& cas : essai::casSystemePar()) {
    PartieSysteme s = essai::prepareSysteme(cas);
    const int nv = s.T().donneNbSommets();
    for (const Chemin& chemin : chemins) {
      SCOPED_TRACE(cas.nom + ", " + chemin.nom);
      const int bs = chemin.bs;
      // Both systems receive identical calls, except that the first is bracketed by the opening
      // and closing of the additions. The second is the reference with PETSc's ordinary insertion.
      SLNuvPetscPar ouvert, petsc;
      for (SLNuvPetscPar* systeme : {&ouvert, &petsc}) {
        systeme->setAssemblageBloc(chemin.assemblageBloc);
        systeme->init_systeme(bs, &s.T(), 0, 0, nullptr, nullptr, nullptr);
        ASSERT_EQ(systeme->allocate_systeme(0), 0);
      }
      for (int passe = 0; passe < 2; ++passe) {
        ASSERT_EQ(ouvert.annule(0), 0);
        ASSERT_EQ(petsc.annule(0), 0);
        EXPECT_EQ(ouvert.debutAjoutsSecondMembre(), 0);
        std::vector<int> numeros(static_cast<std::size_t>(nv));
        std::vector<double> b(static_cast<std::size_t>(nv * bs));
        for (int e = 0; e < s.T().nbElementsLocaux(); ++e) {
          const int ge = s.partie.elementsGlobaux[e];
          const std::vector<int> v = sommets(s, ge, true);
          for (int i = 0; i < nv; ++i) {
            const Paire p = s.T().connectivite()[e * nv + i];
            numeros[i] = v[i] < 0 ? -1 : s.T().numeroLocalNoeud(p.numero, p.proc) - 1;
            // The values depend on the element as well as on the vertex and unknown, so
            // contributions to one node differ and their rounded sum depends on the order. Adding
            // passe changes them at the second assembly, so values left over from the first pass
            // would show.
            for (int k = 0; k < bs; ++k)
              b[i * bs + k] = std::sin(1.0 + 0.37 * ge + 1.3 * i + 0.7 * k + passe) * (1.0 + 1e-3 * ge);
          }
          EXPECT_EQ(ouvert.ajoute_b_loc(nv, numeros.data(), b.data()), 0);
          EXPECT_EQ(petsc.ajoute_b_loc(nv, numeros.data(), b.data()), 0);
        }
        // The bracket is closed before the vector is assembled: additions written straight into
        // b's entries must be finished before PETSc exchanges the ghost contributions.
        EXPECT_EQ(ouvert.finAjoutsSecondMembre(), 0);
        EXPECT_EQ(ouvert.assembleSecondMembre(), 0);
        EXPECT_EQ(petsc.assembleSecondMembre(), 0);
        const PetscScalar *x = nullptr, *y = nullptr;
        PetscInt n = 0;
        VecGetLocalSize(ouvert.donneContextePetsc()->b, &n);
        VecGetArrayRead(ouvert.donneContextePetsc()->b, &x);
        VecGetArrayRead(petsc.donneContextePetsc()->b, &y);
        long long differents = 0;
        double norme = 0.0;
        for (PetscInt i = 0; i < n; ++i) {
          // Compares representations, not values: two results one rounding apart differ here, and
          // so do 0.0 and -0.0. No tolerance would express that the order of the sums was kept.
          differents += std::memcmp(x + i, y + i, sizeof(PetscScalar)) != 0;
          // Guards against an empty success: two vectors left at zero would also agree bit for
          // bit, and the norm check below excludes that.
          norme += y[i] * y[i];
        }
        VecRestoreArrayRead(ouvert.donneContextePetsc()->b, &x);
        VecRestoreArrayRead(petsc.donneContextePetsc()->b, &y);
        MPI_Allreduce(MPI_IN_PLACE, &differents, 1, MPI_LONG_LONG, MPI_SUM, PETSC_COMM_WORLD);
        MPI_Allreduce(MPI_IN_PLACE, &norme, 1, MPI_DOUBLE, MPI_SUM, PETSC_COMM_WORLD);
        EXPECT_EQ(differents, 0) << "passe " << passe;
        EXPECT_GT(norme, 1.0) << "passe " << passe;
      }
    }
  }
}

TEST(SLNuvPetscPar, AllocationChoosesMatrixKindAndPreallocation)
{
  const CasMaillage cas = essai::casSystemePar()[0];
  struct Cas {
    int assemblageBloc;
    bool avecComptes;
    MatType type;
  };
  const bool seul = nbProcsEssai() == 1;
  // The third row asks for points but removes the counts, and expects a block matrix all the same:
  // without counts the requested kind is not followed. PETSc's sequential and parallel types have
  // different names, so the expected type also depends on the number of processes.
  const Cas table[] = {{1, true, seul ? MATSEQBAIJ : MATMPIBAIJ},
                       {0, true, seul ? MATSEQAIJ : MATMPIAIJ},
                       {0, false, seul ? MATSEQBAIJ : MATMPIBAIJ}};
  for (const Cas& c : table) {
    SCOPED_TRACE(std::string(c.type) + (c.avecComptes ? "" : ", sans comptes"));
    PartieSysteme s = essai::prepareSysteme(cas);
    SLNuvPetscPar systeme;
    systeme.setAssemblageBloc(c.assemblageBloc);
    systeme.init_systeme(3, &s.T(), 0, 0, nullptr, nullptr, nullptr);
    // Done after the set-up, which computes the counts, and before the allocation, which reads
    // them.
    if (!c.avecComptes) systeme.donneContextePetsc()->libereCompteursParLigne();
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(systeme.allocate_systeme(1), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "allocate_systeme pour PetsC alloue matrice et second membre, peu importe le parametre iCasse");
    ContextePetsc& objets = *systeme.donneContextePetsc();
    MatType type;
    MatGetType(objets.A, &type);
    EXPECT_STREQ(type, c.type);
    PetscInt bs = 0;
    MatGetBlockSize(objets.A, &bs);
    EXPECT_EQ(bs, 3);
    // A point matrix preallocates three times the blocks of each block row
    // on each of its rows.
    MatInfo info;
    MatGetInfo(objets.A, MAT_LOCAL, &info);
    std::vector<int> diagonal, hors;
    comptesAttendus(s, diagonal, hors);
    double blocs = 0;
    // Sums blocks over the own rows. On one process only the diagonal part exists, and all
    // off-diagonal counts are zero anyway.
    for (std::size_t k = 0; k < diagonal.size(); ++k) blocs += diagonal[k] + (seul ? 0 : hors[k]);
    if (c.avecComptes) {
      // PETSc counts single entries, nine for each 3 by 3 block. The figure is the same for a
      // point matrix: a node with 7 blocks has three rows of 21 entries, 63 = 9 * 7. Without
      // counts there is no exact figure to expect, hence the condition.
      EXPECT_EQ(info.nz_allocated, 9.0 * blocs);
    }
    // Negative rows are dropped by both vectors.
    PetscInt moinsUn = -1;
    double valeurs[3] = {1, 2, 3};
    EXPECT_EQ(VecSetValuesBlockedLocal(objets.b, 1, &moinsUn, valeurs, ADD_VALUES), 0);
    EXPECT_EQ(VecSetValuesBlockedLocal(objets.x, 1, &moinsUn, valeurs, ADD_VALUES), 0);
    // A second allocation starts again from the same counts.
    ASSERT_EQ(systeme.allocate_systeme(0), 0);
    EXPECT_NE(systeme.donneContextePetsc()->A, nullptr);
  }
}

// --- Transfers and solve --------------------------------------------------------------

namespace {

// Distinct for the nodes and unknowns of the small meshes, and nowhere zero, so that a value left
// at the initial guess cannot pass for a solution: node 3, unknown 1 is 1.31.
double solutionExacte(int g, int c) { return 1.0 + 0.1 * g + 0.01 * c; }

// b := A x for the known solution, in PETSc order.
void secondMembreExact(SLNuvPetscPar& systeme, const PartieSysteme& s)
{
  ContextePetsc& c = *systeme.donneContextePetsc();
  Vec xe;
  VecDuplicate(c.x, &xe);
  PetscScalar* v;
  VecGetArray(xe, &v);
  // Own node k occupies block k - 1 of this process's part, because PETSc numbers follow the local
  // order of the own nodes. The matrix must already be assembled, and the right-hand side
  // assembled before is overwritten.
  for (int k = 1; k <= s.partie.maillage->donneNbNoeuds(); ++k)
    for (int j = 0; j < bsEssai; ++j) v[(k - 1) * bsEssai + j] = solutionExacte(s.partie.noeudsGlobaux[k], j);
  // The array is returned before the product, since PETSc must have the vector back before it is
  // used in another operation.
  VecRestoreArray(xe, &v);
  MatMult(c.A, xe, c.b);
  VecDestroy(&xe);
}

} // namespace

TEST(SLNuvPetscPar, MasterRoundTripSolvesWithTheMastersSettings)
{
  for (const CasMaillage& cas : essai::casSystemePar()) {
    SCOPED_TRACE(cas.nom);
    PartieSysteme s = essai::prepareSysteme(cas);
    essai::MaillageEntier entier = essai::maillageEntier(s);
    const bool maitre = rangEssai() == 0;
    SLNuvPetscPar systeme;
    systeme.setPeriodeAffichage(1000000);
    systeme.initialiseMaitre(bsEssai, maitre ? entier.M.get() : nullptr, maitre ? entier.P.get() : nullptr, &s.T(),
                             0, 5, nullptr, nullptr);
    ASSERT_EQ(systeme.allocate_systeme(0), 0);
    systeme.annule(0);
    assembleMaitre(systeme, s, false);
    secondMembreExact(systeme, s);

    // The assembled right-hand side, read back in the master's numbering:
    // node g at (g - 1) * bs; other processes' arrays untouched.
    std::vector<double> b(static_cast<std::size_t>(s.N * bsEssai), -7.0);
    ASSERT_EQ(systeme.get_second_membre(b.data(), 0), 0);
    if (maitre) {
      const Oracle o = oracle(s, false);
      double e = 0.0;
      for (int g = 1; g <= s.N; ++g)
        for (int r = 0; r < bsEssai; ++r) {
          // The expected value is computed again from the dense matrix instead of being read from
          // the distributed vector, so an error in the renumbering on the way to the master cannot
          // cancel out. PETSc numbers select row and column; the result is compared at the
          // whole-mesh position.
          const std::size_t ligne = static_cast<std::size_t>(s.petscNoeud[g] * bsEssai + r);
          double attendu = 0.0;
          for (int h = 1; h <= s.N; ++h)
            for (int c = 0; c < bsEssai; ++c)
              attendu += o.A[ligne * o.taille + s.petscNoeud[h] * bsEssai + c] * solutionExacte(h, c);
          e = std::max(e, std::fabs(b[(g - 1) * bsEssai + r] - attendu));
        }
      EXPECT_LT(e, 1e-10);
      // A capacity below the whole: that many values, no more.
      std::vector<double> debut(4, -7.0);
      // The fourth value is a guard just behind the capacity of 3. The other processes make the
      // same call in the branch below, with the same capacity, so that the calls stay matched.
      ASSERT_EQ(systeme.get_second_membre(debut.data(), 3), 0);
      EXPECT_EQ(std::vector<double>(debut.begin(), debut.begin() + 3), std::vector<double>(b.begin(), b.begin() + 3));
      EXPECT_EQ(debut[3], -7.0);
    } else {
      for (double v : b) ASSERT_EQ(v, -7.0);
      std::vector<double> debut(4, -7.0);
      ASSERT_EQ(systeme.get_second_membre(debut.data(), 3), 0);
    }

    // Reference solve, then a solve after a process other than the root
    // changed its codes: the root's codes and tolerances are used.
    const int taille = (s.N + 1) * bsEssai;
    const double sentinelle = -123.0;
    std::vector<double> x(static_cast<std::size_t>(taille), maitre ? 0.0 : sentinelle);
    if (maitre) std::fill(x.begin(), x.begin() + bsEssai, sentinelle);
    ASSERT_EQ(systeme.Resoudre(x.data()), 0);
    const int iterations = systeme.getNombreIterations();
    EXPECT_GT(systeme.getCodeDeConvergence(), 0);
    // Used after both solves. An ASSERT inside the lambda leaves only the lambda, not the test, so
    // the second solve still runs after a failure in the first check.
    auto verifie = [&]() {
      if (maitre) {
        for (int c = 0; c < bsEssai; ++c) EXPECT_EQ(x[c], sentinelle) << "block 0 is not written";
        double e = 0.0;
        for (int g = 1; g <= s.N; ++g)
          for (int c = 0; c < bsEssai; ++c) e = std::max(e, std::fabs(x[g * bsEssai + c] - solutionExacte(g, c)));
        EXPECT_LT(e, 1e-7);
      } else {
        for (double v : x) ASSERT_EQ(v, sentinelle) << "the other processes' arrays are not touched";
      }
    };
    verifie();

    if (!maitre) {
      // Values that would visibly change the solve if any process used its own: another method and
      // preconditioner, a single iteration and a very loose tolerance. The same iteration count
      // and accuracy as before then show that the root's settings were the ones in force.
      systeme.setMethode(11);
      systeme.setPreconditionneur(11);
      systeme.setNbIterMax(1);
      systeme.setToleranceAbsolue(1e10);
    }
    // The array still holds the solution of the first solve. It is put back to its first state so
    // that both solves start alike and their iteration counts can be compared.
    std::fill(x.begin(), x.end(), maitre ? 0.0 : sentinelle);
    if (maitre) std::fill(x.begin(), x.begin() + bsEssai, sentinelle);
    ASSERT_EQ(systeme.Resoudre(x.data()), 0);
    EXPECT_EQ(systeme.getNombreIterations(), iterations);
    verifie();
    // The root never changes its method here, so this is the code it started with. The other
    // processes had set 11 and must hold the root's code in their context after the solve.
    EXPECT_EQ(systeme.donneContextePetsc()->methode, 4);
  }
}

TEST(SLNuvPetscPar, LocalRoundTripAndRightHandSideCapacity)
{
  const CasMaillage cas = essai::casSystemePar()[2];
  PartieSysteme s = essai::prepareSysteme(cas);
  SLNuvPetscPar systeme;
  systeme.setPeriodeAffichage(1000000);
  systeme.initialiseMultiMaillages(bsEssai, {&s.T()}, 0);
  ASSERT_EQ(systeme.allocate_systeme(0), 0);
  systeme.annule(0);
  assembleLocal(systeme, s, false);
  secondMembreExact(systeme, s);
  const int m = s.T().donneNbNoeuds() * bsEssai;

  // Local numbering: own values only; 0 asks for all, a positive count is
  // the caller's capacity.
  std::vector<double> tout(static_cast<std::size_t>(m) + 1, -7.0), cinq(6, -7.0);
  ASSERT_EQ(systeme.get_second_membre(tout.data(), 0), 0);
  ASSERT_EQ(systeme.get_second_membre(cinq.data(), 5), 0);
  EXPECT_EQ(tout[m], -7.0);
  for (int i = 0; i < std::min(5, m); ++i) EXPECT_EQ(cinq[i], tout[i]);
  EXPECT_EQ(cinq[std::min(5, m)], -7.0);

  // In local numbering own node k is at (k - 1) * bs, with no unused first block, unlike the
  // master's array. Zero is the initial guess.
  std::vector<double> x(static_cast<std::size_t>(m) + 1, 0.0);
  ASSERT_EQ(systeme.Resoudre(x.data()), 0);
  EXPECT_GT(systeme.getCodeDeConvergence(), 0);
  double e = 0.0;
  for (int k = 1; k <= s.T().donneNbNoeuds(); ++k)
    for (int c = 0; c < bsEssai; ++c)
      e = std::max(e, std::fabs(x[(k - 1) * bsEssai + c] - solutionExacte(s.partie.noeudsGlobaux[k], c)));
  // Each process turns its error into a flag, 0 for good and 1 for bad, and the test needs the
  // combined value to stay below 1. A process without own nodes keeps e = 0 and counts as good.
  EXPECT_LT(essai::maximum(e < 1e-7 ? 0 : 1), 1);
}

// True residuals asked for, and a preconditioner named by a PETSc option:
// the distributed solve keeps it, and its residuals are the true ones.
TEST(SLNuvPetscPar, PreconditionerOptionStaysWithTrueResiduals)
{
  const CasMaillage cas = essai::casSystemePar()[2];
  for (const char* option : {"", "jacobi"}) {
    SCOPED_TRACE(option);
    PartieSysteme s = essai::prepareSysteme(cas);
    SLNuvPetscPar systeme;
    systeme.setPeriodeAffichage(1000000);
    systeme.initialiseMultiMaillages(bsEssai, {&s.T()}, 0);
    ASSERT_EQ(systeme.allocate_systeme(0), 0);
    systeme.annule(0);
    assembleLocal(systeme, s, false);
    secondMembreExact(systeme, s);
    // Asks for the norm of b - A x itself instead of the preconditioned one. This is set before
    // the solve and must hold whichever preconditioner is in place.
    systeme.setResiduPreconditionne(0);
    if (*option) PetscOptionsSetValue(nullptr, "-pc_type", option);
    const int m = s.T().donneNbNoeuds() * bsEssai;
    std::vector<double> x(static_cast<std::size_t>(m) + 1, 0.0);
    ASSERT_EQ(systeme.Resoudre(x.data()), 0);
    // PETSc's options belong to the whole program, not to one solver. Left in place, this one
    // would decide the preconditioner of every later solve that reads the options.
    if (*option) PetscOptionsClearValue(nullptr, "-pc_type");
    PC pc = nullptr;
    KSPGetPC(systeme.donneContextePetsc()->ksp, &pc);
    PCType type = nullptr;
    PCGetType(pc, &type);
    EXPECT_STREQ(type, *option ? option : "none");
    PetscReal normeB = 0.0;
    VecNorm(systeme.donneContextePetsc()->b, NORM_2, &normeB);
    // The initial guess is zero, so the first true residual is b - A * 0 = b and its norm is that
    // of b. A preconditioned residual would in general have another norm, which makes this a test
    // of the kind of norm used.
    EXPECT_NEAR(systeme.getNormeDuResiduInitial(), normeB, 1e-12 * normeB);
    EXPECT_GT(systeme.getCodeDeConvergence(), 0);
    double e = 0.0;
    for (int k = 1; k <= s.T().donneNbNoeuds(); ++k)
      for (int c = 0; c < bsEssai; ++c)
        e = std::max(e, std::fabs(x[(k - 1) * bsEssai + c] - solutionExacte(s.partie.noeudsGlobaux[k], c)));
    EXPECT_LT(essai::maximum(e < 1e-7 ? 0 : 1), 1);
  }
}

// A solve whose PETSc objects are gone fails, and the failure comes back from
// both numberings.
TEST(SLNuvPetscPar, FailedSolveIsPassedOn)
{
  const CasMaillage cas = essai::casSystemePar()[0];
  PartieSysteme s = essai::prepareSysteme(cas);
  essai::MaillageEntier entier = essai::maillageEntier(s);
  const bool maitre = rangEssai() == 0;
  for (bool modeMaitre : {false, true}) {
    SLNuvPetscPar systeme;
    // allocate_systeme is deliberately absent from this sequence: the numbering exists, but no
    // matrix or vector was created for the solve to work on.
    systeme.initialiseMaitre(1, maitre ? entier.M.get() : nullptr, maitre ? entier.P.get() : nullptr, &s.T(), 0, 3,
                             nullptr, nullptr);
    // Switches a system set up for the master's numbering to the local one, so that one set-up
    // covers both ways a solve can return its failure.
    if (!modeMaitre) systeme.activeNumerotationLocale();
    std::vector<double> x(static_cast<std::size_t>(s.N) + 1, 0.0);
    ::testing::internal::CaptureStdout();
    // With this handler PETSc hands the error code back to the caller without printing a trace or
    // aborting. It is removed straight after the solve, so that the other tests keep the usual
    // handler.
    PetscPushErrorHandler(PetscReturnErrorHandler, nullptr);
    const int code = systeme.Resoudre(x.data());
    PetscPopErrorHandler();
    ::testing::internal::GetCapturedStdout();
    EXPECT_NE(code, 0) << (modeMaitre ? "mode 0" : "mode 1");
    EXPECT_LT(systeme.getCodeDeConvergence(), 0);
  }
}

// --- Streams of element systems ------------------------------------------------------

TEST(SLNuvPetscPar, SetUpReadsPastAStreamOfElementSystems)
{
  const CasMaillage cas = essai::casSystemePar()[0];
  PartieSysteme s = essai::prepareSysteme(cas);
  // Order of the element matrices written below: triangles in two dimensions give (2 + 1) * 3 = 9,
  // hence 81 matrix values and 9 vector values per record.
  const int ordre = (s.T().donneDimension() + 1) * s.T().donneNbSommets();
  std::ostringstream texte;
  texte << "1 2 3\n";
  for (int e = 0; e < s.T().nbElementsLocaux(); ++e) {
    // The count changes from record to record, 0, 1, 2, 0 and so on, and is followed by one
    // integer and 2k more. A reader that assumed a fixed length would lose its place by the second
    // record.
    const int k = e % 3;
    texte << k << " 0";
    for (int i = 0; i < 2 * k; ++i) texte << " " << i;
    for (int i = 0; i < ordre * ordre + ordre; ++i) texte << " " << 0.5 * i;
    texte << "\n";
  }
  // The word marks the exact end of the records. It is the next token only if the set-up consumed
  // everything before it and nothing after, so a caller can go on reading the same stream.
  texte << "SUITE\n";
  for (bool maitre : {false, true}) {
    // Each set-up gets a fresh stream over the same text, since the previous one has been read to
    // its end.
    std::istringstream flux(texte.str());
    SLNuvPetscPar systeme;
    if (maitre) {
      essai::MaillageEntier entier = essai::maillageEntier(s);
      const bool racine = rangEssai() == 0;
      systeme.initialiseMaitreDepuisFlux(1, racine ? entier.M.get() : nullptr, racine ? entier.P.get() : nullptr,
                                         &s.T(), 0, flux, 4);
      EXPECT_EQ(systeme.donneNumerotation()->mode, 0);
    } else {
      systeme.initialiseDepuisFlux(1, &s.T(), 0, flux);
      EXPECT_EQ(systeme.donneNumerotation()->mode, 1);
    }
    std::string suite;
    flux >> suite;
    EXPECT_EQ(suite, "SUITE");
  }
}

TEST(SLNuvPetscPar, StreamRecordsAddAtTheirPetscNumbers)
{
  const CasMaillage cas = essai::casSystemePar()[0];
  PartieSysteme s = essai::prepareSysteme(cas);
  essai::MaillageEntier entier = essai::maillageEntier(s);
  const bool racine = rangEssai() == 0;
  SLNuvPetscPar systeme;
  systeme.initialiseMaitre(bsEssai, racine ? entier.M.get() : nullptr, racine ? entier.P.get() : nullptr, &s.T(), 0,
                           4, nullptr, nullptr);
  ASSERT_EQ(systeme.allocate_systeme(0), 0);
  systeme.annule(0);
  ContextePetsc& c = *systeme.donneContextePetsc();
  // Created as a raw pointer that this test owns and deletes at its end. The derived type is
  // needed for the stream calls made below.
  auto* assembleur = dynamic_cast<ALPetscParME*>(creeAssembleurLocal("ALPetscParME"));
  ASSERT_NE(assembleur, nullptr);
  assembleur->associe(systeme);
  if (racine) {
    // Nodes 1 and 3 of the record are PETSc blocks 0 and 2; then an empty
    // record, which reads its count and one integer.
    std::ostringstream texte;
    // The record holds its count, one integer, the two node numbers and two further integers, then
    // 4 * 4 matrix values and 4 vector values, two unknowns for each of two nodes.
    texte << "2 0 1 3 9 9";
    for (int i = 0; i < 16; ++i) texte << " " << i + 1;
    texte << " 0.5 1.5 2.5 3.5";
    texte << " 0 8 FIN";
    std::istringstream flux(texte.str());
    int n = -1, noeuds[4] = {};
    int* liste = noeuds;
    // This call sets n, reads the numbers and matrix, and leaves the nodes as PETSc blocks counted
    // from 0. The stream then stands at the vector values, so the vector call must follow directly
    // and takes n and the converted numbers as its input.
    EXPECT_EQ(assembleur->ajoute_a_loc_flux(n, liste, 4, flux), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(noeuds[0], 0);
    EXPECT_EQ(noeuds[1], 2);
    EXPECT_EQ(assembleur->ajoute_b_loc_flux(n, noeuds, flux), 0);
    // For a count of 0 no vector call follows: the empty record has no values, and the next token
    // is already the end word.
    EXPECT_EQ(assembleur->ajoute_a_loc_flux(n, liste, 4, flux), 0);
    EXPECT_EQ(n, 0);
    std::string fin;
    flux >> fin;
    EXPECT_EQ(fin, "FIN");
  }
  systeme.assemble(0);
  // Point row-major: unknown c of record node i is row and column 2i + c.
  const PetscInt points[4] = {0, 1, 4, 5};
  PetscInt debut = 0, fin = 0;
  MatGetOwnershipRange(c.A, &debut, &fin);
  for (int i = 0; i < 4; ++i)
    if (points[i] >= debut && points[i] < fin)
      for (int j = 0; j < 4; ++j) {
        double v = 0;
        MatGetValues(c.A, 1, &points[i], 1, &points[j], &v);
        // The sixteen values were written as 1 to 16, so row by row entry (2, 1) must be 4 * 2 + 1
        // + 1 = 10. Read by columns it would be 7.
        EXPECT_EQ(v, 4 * i + j + 1) << "row " << points[i] << ", column " << points[j];
      }
  const PetscScalar* b;
  VecGetArrayRead(c.b, &b);
  for (int i = 0; i < 4; ++i)
    if (points[i] >= debut && points[i] < fin) {
      EXPECT_EQ(b[points[i] - debut], 0.5 + i);
    }
  VecRestoreArrayRead(c.b, &b);
  delete assembleur;
}

// --- Velocity and velocity-pressure assemblers -------------------------------------------

namespace {

// Entry (ligne, colonne) of the dense test matrix, stored column by column.
double entreeVitesse(int ligne, int colonne) { return 100.0 * ligne + colonne + 1; }

// Block (i, j) of this process's matrix at PETSc blocks (I, J).
std::vector<double> bloc(Mat A, PetscInt I, PetscInt J)
{
  PetscInt lignes[4], colonnes[4];
  for (int k = 0; k < 4; ++k) {
    lignes[k] = 4 * I + k;
    colonnes[k] = 4 * J + k;
  }
  std::vector<double> v(16);
  MatGetValues(A, 4, lignes, 4, colonnes, v.data());
  return v;
}

} // namespace

TEST(SLNuvPetscPar, VelocityPressureRegrouping)
{
  struct Cas {
    const char* assembleur;
    bool pression;
    bool maitre; // whole-mesh numbers through the ordering
  };
  const Cas table[] = {{"ALPetscParVP", true, false},
                       {"ALPetscParV", false, false},
                       {"ALPetscSeqVP", true, true},
                       {"ALPetscSeqV", false, true}};
  const CasMaillage cas = essai::casSystemePar()[0];
  for (const Cas& c : table) {
    SCOPED_TRACE(c.assembleur);
    PartieSysteme s = essai::prepareSysteme(cas);
    essai::MaillageEntier entier = essai::maillageEntier(s);
    const bool racine = rangEssai() == 0;
    SLNuvPetscPar systeme;
    if (c.maitre)
      systeme.initialiseMaitre(4, racine ? entier.M.get() : nullptr, racine ? entier.P.get() : nullptr, &s.T(), 0, 4,
                               nullptr, nullptr);
    else
      systeme.init_systeme(4, &s.T(), 0, 0, nullptr, nullptr, nullptr);
    ASSERT_EQ(systeme.allocate_systeme(0), 0);
    systeme.annule(0);
    AssembleurLocal* assembleur = creeAssembleurLocal(c.assembleur);
    assembleur->associe(systeme);

    // The element: local own nodes 0, 1, 2 of every process with three own
    // nodes, or whole-mesh nodes 1, 2, 3 (numbers 0, 1, 2) on the master.
    const bool ajoute = c.maitre ? racine : s.T().donneNbNoeuds() >= 3;
    int noeuds[3] = {0, 1, 2};
    std::vector<PetscInt> blocs(3);
    for (int i = 0; i < 3; ++i)
      blocs[i] = c.maitre ? s.petscNoeud[i + 1] : s.offsetsNoeuds[rangEssai()] + i;
    const int ordre = c.pression ? 12 : 9;
    std::vector<double> a(static_cast<std::size_t>(ordre * ordre)), b(static_cast<std::size_t>(ordre));
    for (int l = 0; l < ordre; ++l) {
      b[l] = l + 1;
      // Stored column by column, unlike the matrices of the earlier tests, so a wrong storage
      // order appears as row and column exchanged in the value.
      for (int k = 0; k < ordre; ++k) a[l + ordre * k] = entreeVitesse(l, k);
    }
    if (ajoute) {
      EXPECT_EQ(assembleur->ajoute_a_loc_bloc(3, noeuds, noeuds, a.data()), 0);
      EXPECT_EQ(assembleur->ajoute_b_loc(3, noeuds, b.data()), 0);
    }
    // The assembly ends the additions. PETSc does not allow added and inserted values to be mixed
    // without an assembly between them, and the diagonal values set further down replace entries.
    systeme.assemble(0);

    ContextePetsc& objets = *systeme.donneContextePetsc();
    PetscInt debut = 0, fin = 0;
    MatGetOwnershipRange(objets.A, &debut, &fin);
    const PetscScalar* vb;
    VecGetArrayRead(objets.b, &vb);
    // Position of a node's unknown in the element system, where all velocities come first and the
    // pressures after them. Node 1 has its velocities at 3, 4 and 5 and its pressure at 9 + 1 =
    // 10, while PETSc keeps these four together in one block.
    const auto u = [](int i, int r) { return r < 3 ? 3 * i + r : 9 + i; };
    // Whole-mesh elements land on whichever process owns their rows.
    const bool verifie = c.maitre || ajoute;
    for (int i = 0; verifie && i < 3; ++i) {
      if (4 * blocs[i] < debut || 4 * blocs[i] >= fin) continue;
      for (int j = 0; j < 3; ++j) {
        const std::vector<double> v = bloc(objets.A, blocs[i], blocs[j]);
        for (int r = 0; r < 4; ++r)
          for (int k = 0; k < 4; ++k) {
            // Without pressure the element has 9 unknowns but the system still has four per node.
            // The fourth row and column of each block must then stay zero, in the matrix and in
            // the right-hand side below.
            const double attendu = c.pression ? entreeVitesse(u(i, r), u(j, k))
                                              : (r < 3 && k < 3 ? entreeVitesse(3 * i + r, 3 * j + k) : 0.0);
            EXPECT_EQ(v[4 * r + k], attendu) << "block " << i << " " << j << " entry " << r << " " << k;
          }
      }
      for (int r = 0; r < 4; ++r)
        EXPECT_EQ(vb[4 * blocs[i] + r - debut], r < 3 ? b[3 * i + r] : (c.pression ? b[9 + i] : 0.0));
    }
    VecRestoreArrayRead(objets.b, &vb);

    if (c.pression) {
      // Diagonal values by component: the node's diagonal block is replaced.
      int tous[4] = {0, 1, 2, 3}, deux[1] = {2};
      double valeurs[4] = {5, 6, 7, 8}, neuf[1] = {9};
      if (ajoute) {
        EXPECT_EQ(assembleur->set_matrice_diagonal_values(1, &noeuds[0], 4, tous, valeurs), 0);
        // Only component 2 is named, but the whole diagonal block is replaced: everything except
        // entry (2, 2) becomes zero. Components count from 0 in this call. Node 0, given all four,
        // must end as the diagonal 5, 6, 7, 8.
        EXPECT_EQ(assembleur->set_matrice_diagonal_values(1, &noeuds[1], 1, deux, neuf), 0);
        // A single value goes to all four unknowns of the node, pressure included.
        EXPECT_EQ(assembleur->set_second_membre_value(3.5, 1, &noeuds[2]), 0);
      }
      systeme.assemble(0);
      VecGetArrayRead(objets.b, &vb);
      for (int i = 0; verifie && i < 3; ++i) {
        if (4 * blocs[i] < debut || 4 * blocs[i] >= fin) continue;
        const std::vector<double> v = bloc(objets.A, blocs[i], blocs[i]);
        for (int r = 0; r < 4; ++r)
          for (int k = 0; k < 4; ++k) {
            // Node 2 keeps its assembled diagonal block, since only its right-hand side was set;
            // nodes 0 and 1 have theirs overwritten by the two cases that follow.
            double attendu = entreeVitesse(u(i, r), u(i, k));
            if (i == 0) attendu = r == k ? valeurs[r] : 0.0;
            if (i == 1) attendu = r == 2 && k == 2 ? 9.0 : 0.0;
            EXPECT_EQ(v[4 * r + k], attendu) << "diagonal block " << i << " entry " << r << " " << k;
          }
        if (i == 2) {
          for (int r = 0; r < 4; ++r) EXPECT_EQ(vb[4 * blocs[i] + r - debut], 3.5);
        }
      }
      VecRestoreArrayRead(objets.b, &vb);
      // Read back by own block and component counted from 1.
      if (c.maitre && racine && s.T().donneNbNoeuds() >= 2) {
        // Here components count from 1, unlike in the setting call above, and blocks are this
        // process's own, counted from 0. Component 4 of block 1 is thus the point debut + 4 + 4 -
        // 1 = debut + 7, and the results are stored node by node, two per node.
        int locaux[2] = {0, 1}, composantes[2] = {1, 4};
        double lus[4] = {};
        EXPECT_EQ(assembleur->get_matrice_diagonal_values(2, locaux, 2, composantes, lus, nullptr), 0);
        for (int i = 0; i < 2; ++i)
          for (int k = 0; k < 2; ++k) {
            const PetscInt point = debut + 4 * i + composantes[k] - 1;
            double v = 0;
            MatGetValues(objets.A, 1, &point, 1, &point, &v);
            EXPECT_EQ(lus[2 * i + k], v);
          }
      }
    }
    // The assembler is freed before the system it was tied to goes out of scope at the end of the
    // iteration.
    delete assembleur;
  }
}

// --- Registration -------------------------------------------------------------------------

TEST(SLNuvPetscPar, RegisteredLibraryAndAssemblers)
{
  // The assemblers were already registered at start-up, so this is a second registration; the
  // lookups below must still give the right classes after it.
  enregistreAssembleursPetsc();
  enregistreSLNuvPetscPar();
  struct Cas {
    const char* nom;
    // A plain function pointer is enough because the lambdas of the table capture nothing. Those
    // using typeid demand the exact class, where dynamic_cast would also accept a class derived
    // from it.
    bool (*estDeLaClasse)(AssembleurLocal*);
  };
  const Cas table[] = {
      {"ALPetscSeqVP", [](AssembleurLocal* a) { return dynamic_cast<ALPetscSeqVP*>(a) != nullptr; }},
      {"ALPetscSeqV", [](AssembleurLocal* a) { return dynamic_cast<ALPetscSeqV*>(a) != nullptr; }},
      {"ALPetscSeq", [](AssembleurLocal* a) { return typeid(*a) == typeid(ALPetscSeq); }},
      {"ALPetscParVP", [](AssembleurLocal* a) { return dynamic_cast<ALPetscParVP*>(a) != nullptr; }},
      {"ALPetscParV", [](AssembleurLocal* a) { return dynamic_cast<ALPetscParV*>(a) != nullptr; }},
      {"ALPetscParME", [](AssembleurLocal* a) { return typeid(*a) == typeid(ALPetscParME); }},
      {"ALPetscPar", [](AssembleurLocal* a) { return typeid(*a) == typeid(ALPetscPar); }},
  };
  for (const Cas& c : table) {
    std::unique_ptr<AssembleurLocal> a(creeAssembleurLocal(c.nom));
    ASSERT_NE(a, nullptr) << c.nom;
    EXPECT_TRUE(c.estDeLaClasse(a.get())) << c.nom;
  }
  // A name that goes on after SLNuvPetscPar must still give this system, while the shorter
  // SLNuvPetsc must give none: extra letters at the end are tolerated, missing ones are not. The
  // caller owns the object returned.
  std::unique_ptr<SystemeLineaire> systeme(SystemeLineaire::creeSystemeLineaire("SLNuvPetscParXYZ"));
  ASSERT_NE(dynamic_cast<SLNuvPetscPar*>(systeme.get()), nullptr);
  EXPECT_EQ(SystemeLineaire::creeSystemeLineaire("SLNuvPetsc"), nullptr);
}
