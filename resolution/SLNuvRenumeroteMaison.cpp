/*
 * Holds a symmetric system of 4 x 4 blocks on the nodes of a tetrahedral mesh, storing only the
 * lower triangle of each block row under a new node numbering. Set-up fixes the node counts,
 * renumbers, builds the block pattern pletendu and pc from elements and coupling groups, then
 * prepares the exchanges and links the assembler; the pattern is written in new numbers, so this
 * order matters. allocate_systeme sizes _Hess and _Grad from that pattern. On a distributed mesh
 * each process keeps its own matrix contributions, and vectors pass through sommeInterface.
 * Operations that are not provided print a message and return 0.
 */
#include <petscsys.h>

#include "resolution/SLNuvRenumeroteMaison.h"

#include "maillage/Maillage.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "resolution/AssembleurLocal.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace NuvSystemeLineaire {

namespace {

const char* const nomLibrairieRenumerote = "SLNuvRenumeroteMaison";

// Operations this library does not provide: their message on the calling
// process and a neutral value; the caller goes on.
template <class T>
T nonFourni(const char* message, T valeur)
{
  std::printf("%s\n", message);
  // Flushed at once so that the message is not lost if the program stops later.
  std::fflush(stdout);
  return valeur;
}

} // namespace

SLNuvRenumeroteMaison::SLNuvRenumeroteMaison(Exemplaire e) : SystemeLineaire(e)
{
  if (modeVerbeux) std::printf("%s\n", nomLibrairieRenumerote);
}

// Copies counts, settings and results of the last solve. noeudsDoubles is copied as a pointer, so
// both objects refer to the same table; newnum, pletendu, pc, _Hess and _Grad are not in the list.
SLNuvRenumeroteMaison::SLNuvRenumeroteMaison(const SLNuvRenumeroteMaison& p, CopiePrototype c)
    : SystemeLineaire(p, c), nbIterationsDernier(p.nbIterationsDernier), normeResiduDernier(p.normeResiduDernier),
      normeResiduInitialDernier(p.normeResiduInitialDernier), convergeDernier(p.convergeDernier),
      residuDepartTentative(p.residuDepartTentative), residuFinTentative(p.residuFinTentative),
      numblocstotal(p.numblocstotal), numnoeuds(p.numnoeuds), nbNoeudsDoubles(p.nbNoeudsDoubles),
      nbNoeudsPropres(p.nbNoeudsPropres), noeudsDoubles(p.noeudsDoubles), distribue(p.distribue),
      preconditionneur(p.preconditionneur)
{
}

SLNuvRenumeroteMaison::SLNuvRenumeroteMaison()
{
  valeursParDefaut();
  changeAssembleur("ALRenumeroteMaison");
}

SLNuvRenumeroteMaison::~SLNuvRenumeroteMaison() { libereSysteme(); }

SystemeLineaire* SLNuvRenumeroteMaison::creeSiNom(const char* nom)
{
  // A prefix comparison: a name that continues after the library name also matches. A null name
  // gives no object.
  if (nom && std::strncmp(nom, nomLibrairieRenumerote, std::strlen(nomLibrairieRenumerote)) == 0) return new SLNuvRenumeroteMaison();
  return nullptr;
}

// --- Set-up ------------------------------------------------------------------

int SLNuvRenumeroteMaison::init_systeme(int bs, MaillageT* T, int entite, int, Maillage* maillage, int* groupes,
                                        int* debutsGroupes)
{
  if (modeVerbeux) std::printf(" A \n");
  // The distributed mesh wins when both meshes are given. The block size is passed on but neither
  // set-up reads it, since blocks are 4 x 4 throughout.
  if (T) return initialiseMaitre(bs, nullptr, nullptr, T, entite, 0, groupes, debutsGroupes);
  if (!maillage) ErreurFatale("init_systeme aucun maillage disponible ");
  return initialiseSurMaillage(bs, maillage, entite, groupes, debutsGroupes);
}

// Local numbers run from 1: own nodes first, then the ghosts in table order. With 100 own nodes
// and 20 ghosts, numnoeuds is 120 and the ghosts are 101 to 120. The table is not copied, so it
// must stay alive as long as this object uses it.
void SLNuvRenumeroteMaison::fixeNoeuds(int propres, int doubles, const KvPartitionnement::PairOO<int, int>* tableDoubles)
{
  nbNoeudsPropres = propres;
  nbNoeudsDoubles = doubles;
  numnoeuds = propres + doubles;
  noeudsDoubles = tableDoubles;
}

int SLNuvRenumeroteMaison::initialiseMaitre(int, Maillage*, MaillageT*, MaillageT* T, int entite, int,
                                            int* groupes, int* debutsGroupes)
{
  if (entite != 0) ErreurFatale("Solveur lineaire SLNuvRenumeroteMaison sur noeuds uniquement\n");
  // The node counts come first because the later steps size their arrays from them and numeroLocal
  // searches the ghost table.
  prendNoeuds(T);
  renumeroteMaillageT(T);
  numblocstotal = 0;
  construitStructure(T, groupes, debutsGroupes);
  construitEchanges();
  associeAssembleur();
  return 0;
}

int SLNuvRenumeroteMaison::initialiseSurMaillage(int, Maillage* M, int entite, int* groupes, int* debutsGroupes)
{
  if (entite != 0) ErreurFatale("Solveur lineaire SLNuvMaison sur noeuds uniquement\n");
  if (!M) ErreurFatale("init_systeme aucun maillage disponible ");
  if (M->donneNbSommets() != 4)
    ErreurFatale("Erreur : SLNuvRenumeroteMaison : le maillage n'est pas un maillage de tetraedres (%d sommets "
                 "par element)\n",
                 M->donneNbSommets());
  // On a sequential mesh every node is an own node and there is no ghost table; distribue = false
  // then keeps all reductions local.
  fixeNoeuds(M->donneNbNoeuds(), 0, nullptr);
  distribue = false;
  renumeroteMaillage(M);
  numblocstotal = 0;
  construitStructureSequentielle(M, groupes, debutsGroupes);
  construitEchanges();
  associeAssembleur();
  return 0;
}

void SLNuvRenumeroteMaison::prendNoeuds(MaillageT* T)
{
  if (!T) ErreurFatale("Erreur : SLNuvRenumeroteMaison : mise en place sans maillage distribue\n");
  // Every process checks the same property of its own part: a process whose
  // part is of another kind stops the job for all.
  if (T->donneNbSommets() != 4 || T->donnePremierIndice() != 1)
    ErreurFatale("Erreur : SLNuvRenumeroteMaison : le maillage du processus %d n'est pas un maillage de "
                 "tetraedres (%d sommets par element)\n",
                 T->donneRang(), T->donneNbSommets());
  fixeNoeuds(T->donneNbNoeuds(), T->nbNoeudsRecouvrement(), T->noeudsRecouvrement());
  distribue = true;
}

void SLNuvRenumeroteMaison::associeAssembleur()
{
  if (assembleur) assembleur->associe(*this);
}

// Turns a pair (number, owner process) into a local number from 1. Number 0 with this process as
// owner is let through and returned as 0, the mark for an absent node that structure skips.
int SLNuvRenumeroteMaison::numeroLocal(const MaillageT& T, KvPartitionnement::PairOO<int, int> sommet) const
{
  if (sommet.proc == T.donneRang()) {
    if (sommet.numero < 0 || sommet.numero > nbNoeudsPropres)
      ErreurFatale("Erreur : SLNuvRenumeroteMaison : sommet %d hors des %d noeuds propres du processus %d\n",
                   sommet.numero, nbNoeudsPropres, T.donneRang());
    return sommet.numero;
  }
  // A search by halving, so the ghost table must be sorted in the order of the pairs. The position
  // counts from 0: with 100 own nodes, the first ghost becomes local number 101.
  const int g = KvPartitionnement::rechercheDichotomiquePaire(sommet, nbNoeudsDoubles, noeudsDoubles);
  if (g < 0)
    ErreurFatale("Erreur : SLNuvRenumeroteMaison : le sommet <%d %d> n'est pas un noeud double du processus %d\n",
                 sommet.numero, sommet.proc, T.donneRang());
  return nbNoeudsPropres + 1 + g;
}

// The connectivity has nv entries per row for tetrahedra and faces alike. The first nbVolumes rows
// are tetrahedra; the following ones, up to nbLignes, are faces of which only three entries are
// read.
void SLNuvRenumeroteMaison::tableElements(MaillageT& T, std::vector<int>& elements, std::vector<int>& faces) const
{
  const int nv = T.donneNbSommets();
  const int nbVolumes = T.nbElementsLocaux();
  const int nbLignes = T.donneNbEntites(1);
  const KvPartitionnement::PairOO<int, int>* t = T.connectivite();
  elements.assign(static_cast<std::size_t>(nbVolumes) * 4, 0);
  for (int e = 0; e < nbVolumes; ++e)
    for (int k = 0; k < 4; ++k) elements[4 * e + k] = numeroLocal(T, t[static_cast<std::ptrdiff_t>(e) * nv + k]);
  faces.clear();
  for (int e = nbVolumes; e < nbLignes; ++e)
    for (int k = 0; k < 3; ++k) faces.push_back(numeroLocal(T, t[static_cast<std::ptrdiff_t>(e) * nv + k]));
}

void SLNuvRenumeroteMaison::tableElements(Maillage& M, std::vector<int>& elements, std::vector<int>& faces) const
{
  const int nbVolumes = M.donneNbElementsVolumiques();
  const int n = M.donneNbNoeuds();
  elements.assign(static_cast<std::size_t>(nbVolumes) * 4, 0);
  faces.clear();
  for (int e = 0; e < M.donneNbElements(); ++e) {
    const int* ligne = M.donneT(e);
    for (int k = 0; k < (e < nbVolumes ? 4 : 3); ++k) {
      // Stricter than the distributed variant: 0 is refused here, so the element table of a
      // sequential mesh has no absent node.
      if (ligne[k] < 1 || ligne[k] > n)
        ErreurFatale("Erreur : SLNuvRenumeroteMaison : l'element %d a le noeud %d hors de 1..%d\n", e, ligne[k], n);
      if (e < nbVolumes)
        elements[4 * e + k] = ligne[k];
      else
        faces.push_back(ligne[k]);
    }
  }
}

// --- Block pattern -------------------------------------------------------------

void SLNuvRenumeroteMaison::structure(const std::vector<int>& elements, int nv, const std::vector<int>& membres,
                                      const std::vector<int>& debuts, bool remplit)
{
  // Lower neighbours of every row (new numbers), gathered in two passes over
  // the couplings (count, then fill), then sorted without repeats.
  const std::size_t nbElements = nv > 0 ? elements.size() / nv : 0;
  // Row i, from 1, will occupy debutLigne[i] up to debutLigne[i + 1] in colonnes, which needs
  // numnoeuds + 2 entries. The type is long long because couplings are counted with their repeats,
  // one for each element that shares an edge.
  std::vector<long long> debutLigne(static_cast<std::size_t>(numnoeuds) + 2, 0);
  std::vector<int> colonnes;
  // Both passes run this same traversal, so the fill pass meets exactly the couplings that the
  // count pass counted.
  const auto parcourt = [&](auto&& ajoute) {
    const auto ensemble = [&](const int* noeuds, int n) {
      for (int j = 0; j < n; ++j) {
        if (noeuds[j] == 0) continue;
        const int ligne = newnum[noeuds[j]];
        for (int k = 0; k < n; ++k) {
          if (k == j || noeuds[k] == 0) continue;
          const int colonne = newnum[noeuds[k]];
          // Both orders of a pair are visited and the strict test keeps one. A tetrahedron with
          // new numbers 5, 2, 9, 7 gives six couplings: (5,2), (9,5), (9,2), (9,7), (7,5) and
          // (7,2). A node repeated in a group gives equal numbers and is dropped as well; the
          // diagonal is added later.
          if (colonne < ligne) ajoute(ligne, colonne);
        }
      }
    };
    for (std::size_t e = 0; e < nbElements; ++e) ensemble(elements.data() + e * nv, nv);
    for (std::size_t g = 0; g + 1 < debuts.size(); ++g)
      ensemble(membres.data() + debuts[g], debuts[g + 1] - debuts[g]);
  };
  // Counts are stored one slot ahead so that the running sum turns them into row starts. If rows 1
  // and 2 are empty, row 3 has two couplings and row 4 has one, then debutLigne[3], [4] and [5]
  // become 0, 2 and 3.
  parcourt([&](int ligne, int) { ++debutLigne[ligne + 1]; });
  for (int i = 1; i <= numnoeuds + 1; ++i) debutLigne[i] += debutLigne[i - 1];
  colonnes.resize(static_cast<std::size_t>(debutLigne[numnoeuds + 1]));
  // A separate write cursor per row, so that debutLigne keeps the starts for the sort below.
  std::vector<long long> position(debutLigne.begin(), debutLigne.end() - 1);
  parcourt([&](int ligne, int colonne) { colonnes[position[ligne]++] = colonne; });

  std::vector<int> nbDansLigne(static_cast<std::size_t>(numnoeuds) + 1, 0);
  long long total = 0;
  for (int i = 1; i <= numnoeuds; ++i) {
    const auto debut = colonnes.begin() + debutLigne[i], fin = colonnes.begin() + debutLigne[i + 1];
    std::sort(debut, fin);
    // Repeats are adjacent after the sort, so unique leaves each column once at the front of the
    // row, in ascending order. The tail behind nbDansLigne[i] is never read again.
    nbDansLigne[i] = static_cast<int>(std::unique(debut, fin) - debut);
    // The extra one is the diagonal block, present even in a row without any neighbour.
    total += nbDansLigne[i] + 1;
  }
  // Each block has 16 values, and positions of values are computed as int in infosHessien. The
  // limit is 134217727 blocks: the last block is then 134217726, and 16 times that plus 16 is
  // 2147483632, which still fits.
  if (total > 2147483647LL / 16)
    ErreurFatale("Erreur : SLNuvRenumeroteMaison : %lld blocs, trop pour un processus\n", total);
  // The count always comes from the lists themselves, so that pc can never
  // be shorter than the pattern it receives.
  numblocstotal = static_cast<int>(total);
  // In counting mode only numblocstotal changes; an existing pletendu and pc stay as they were.
  if (!remplit) return;

  pletendu.assign(static_cast<std::size_t>(numnoeuds) + 2, 0);
  pc.assign(static_cast<std::size_t>(numblocstotal), 0);
  // Row i starts one past the diagonal of row i - 1. The -1 makes row 1 start at 0 without a
  // special case.
  pletendu[0] = -1;
  int l = 0;
  for (int i = 1; i <= numnoeuds; ++i) {
    // Columns are stored from 0, lower neighbours first and the diagonal last in each row. With
    // three rows where 2 couples to 1 and 3 couples to 2, pc is 0, 0, 1, 1, 2 and pletendu is -1,
    // 0, 2, 4, 5.
    for (int c = 0; c < nbDansLigne[i]; ++c) pc[l++] = colonnes[debutLigne[i] + c] - 1;
    pc[l] = i - 1;
    pletendu[i] = l++;
  }
  // Not a row: the end of the storage, so that every entry is defined.
  pletendu[numnoeuds + 1] = numblocstotal;
}

// Translates the groups to local numbers; group g ends up in membres from debuts[g] to debuts[g +
// 1]. Without groups debuts stays empty, and structure then runs no group at all.
void SLNuvRenumeroteMaison::groupesDistribues(MaillageT& T, int* groupes, int* debutsGroupes,
                                              std::vector<int>& membres, std::vector<int>& debuts) const
{
  membres.clear();
  debuts.clear();
  if (!groupes) return;
  const int G = groupes[0];
  if (G < 0 || !debutsGroupes) ErreurFatale("Erreur : SLNuvRenumeroteMaison : groupes de couplage incoherents\n");
  debuts.push_back(0);
  for (int g = 0; g < G; ++g) {
    if (debutsGroupes[g] < 0 || debutsGroupes[g + 1] < debutsGroupes[g])
      ErreurFatale("Erreur : SLNuvRenumeroteMaison : groupe %d de %d a %d\n", g, debutsGroupes[g],
                   debutsGroupes[g + 1]);
    for (int j = debutsGroupes[g]; j < debutsGroupes[g + 1]; ++j) {
      // Offsets count pairs from 0, after the G in slot 0: pair j is at slots 1 + 2j and 2 + 2j,
      // so pair 3 is read from slots 7 and 8.
      const KvPartitionnement::PairOO<int, int> m(groupes[1 + 2 * j], groupes[2 + 2 * j]);
      // A member that is neither own nor a ghost here couples nothing here.
      const bool present = m.proc == T.donneRang()
                               ? m.numero >= 1 && m.numero <= nbNoeudsPropres
                               : KvPartitionnement::rechercheDichotomiquePaire(m, nbNoeudsDoubles, noeudsDoubles) >= 0;
      // An absent member is kept as 0 rather than removed. The presence test comes first because
      // numeroLocal treats an unknown node as a fatal error.
      membres.push_back(present ? numeroLocal(T, m) : 0);
    }
    debuts.push_back(static_cast<int>(membres.size()));
  }
}

// Unlike the distributed form, offsets index the array itself, so they start at 1, and a member is
// one node number rather than a pair. A member 0 is accepted and couples nothing.
void SLNuvRenumeroteMaison::groupesSequentiels(Maillage&, int* groupes, int* debutsGroupes, std::vector<int>& membres,
                                               std::vector<int>& debuts) const
{
  membres.clear();
  debuts.clear();
  if (!groupes) return;
  const int G = groupes[0];
  if (G < 0 || !debutsGroupes) ErreurFatale("Erreur : SLNuvRenumeroteMaison : groupes de couplage incoherents\n");
  debuts.push_back(0);
  for (int g = 0; g < G; ++g) {
    if (debutsGroupes[g] < 1 || debutsGroupes[g + 1] < debutsGroupes[g])
      ErreurFatale("Erreur : SLNuvRenumeroteMaison : groupe %d de %d a %d\n", g, debutsGroupes[g],
                   debutsGroupes[g + 1]);
    for (int i = debutsGroupes[g]; i < debutsGroupes[g + 1]; ++i) {
      if (groupes[i] < 0 || groupes[i] > numnoeuds)
        ErreurFatale("Erreur : SLNuvRenumeroteMaison : noeud %d du groupe %d hors de 1..%d\n", groupes[i], g,
                     numnoeuds);
      membres.push_back(groupes[i]);
    }
    debuts.push_back(static_cast<int>(membres.size()));
  }
}

void SLNuvRenumeroteMaison::construitStructure(MaillageT* T, int* groupes, int* debutsGroupes)
{
  std::vector<int> elements, faces, membres, debuts;
  tableElements(*T, elements, faces);
  groupesDistribues(*T, groupes, debutsGroupes, membres, debuts);
  structure(elements, 4, membres, debuts, true);
}

// Same path as construitStructure, but it only updates numblocstotal. It also needs the nodes and
// newnum to be in place.
void SLNuvRenumeroteMaison::compteBlocs(MaillageT* T, int* groupes, int* debutsGroupes)
{
  std::vector<int> elements, faces, membres, debuts;
  tableElements(*T, elements, faces);
  groupesDistribues(*T, groupes, debutsGroupes, membres, debuts);
  structure(elements, 4, membres, debuts, false);
}

void SLNuvRenumeroteMaison::construitStructureSequentielle(Maillage* M, int* groupes, int* debutsGroupes)
{
  std::vector<int> elements, faces, membres, debuts;
  tableElements(*M, elements, faces);
  groupesSequentiels(*M, groupes, debutsGroupes, membres, debuts);
  structure(elements, 4, membres, debuts, true);
}

void SLNuvRenumeroteMaison::compteBlocsSequentiel(Maillage* M, int* groupes, int* debutsGroupes)
{
  std::vector<int> elements, faces, membres, debuts;
  tableElements(*M, elements, faces);
  groupesSequentiels(*M, groupes, debutsGroupes, membres, debuts);
  structure(elements, 4, membres, debuts, false);
}

// --- Values ---------------------------------------------------------------------

int SLNuvRenumeroteMaison::allocate_systeme(int drapeau)
{
  // A non-zero flag leaves the matrix as it is and renews only the right-hand side and the
  // buffers. Arrays that already exist cause a warning, then are reset to zero at the current
  // size.
  if (drapeau == 0) {
    if (!_Hess.empty()) Avertissement("_Hess != 0 !!!\n");
    _Hess.assign(static_cast<std::size_t>(numblocstotal) * 16, 0.0);
  }
  if (!_Grad.empty()) Avertissement("_Grad != 0 !!!\n");
  _Grad.assign(static_cast<std::size_t>(numnoeuds) * 4, 0.0);
  alloueTampons();
  return 0;
}

int SLNuvRenumeroteMaison::annule(int secondMembreSeul)
{
  // 0 clears matrix and right-hand side, 1 only the right-hand side; another value clears nothing.
  // The pattern is kept in each case.
  if (secondMembreSeul == 0) std::fill(_Hess.begin(), _Hess.end(), 0.0);
  if (secondMembreSeul == 0 || secondMembreSeul == 1) std::fill(_Grad.begin(), _Grad.end(), 0.0);
  return 0;
}

int SLNuvRenumeroteMaison::get_second_membre(double* valeurs, int nombre)
{
  if (nombre < 0 || nombre > 4 * numnoeuds)
    ErreurFatale("Erreur : SLNuvRenumeroteMaison::get_second_membre : %d valeurs demandees, le second membre en a "
                 "%d\n",
                 nombre, 4 * numnoeuds);
  // Whole nodes only: a request for 10 values copies 2 nodes, that is 8 values. 0 means every
  // node, ghosts included.
  const int n = nombre != 0 ? nombre / 4 : numnoeuds;
  // The output follows the original node order while _Grad is stored by new number. If newnum[1]
  // is 3, the first four output values come from _Grad[8] to _Grad[11].
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < 4; ++a) valeurs[4 * i + a] = _Grad[4 * static_cast<std::size_t>(newnum[i + 1] - 1) + a];
  return 0;
}

// Only the right-hand side passes through sommeInterface. The matrix keeps this process's
// contributions, and produitMatriceVecteur treats its result at the interface instead.
int SLNuvRenumeroteMaison::assemble(int)
{
  sommeInterface(4, _Grad.data());
  return 0;
}

// Computes y = M x from the lower triangle alone, for a matrix M laid out like _Hess. x and y are
// in the new numbering with 4 values per node and must not overlap, as y is cleared before x is
// read.
void SLNuvRenumeroteMaison::produitMatriceVecteur(const double* M, const double* x, double* y)
{
  const int* posDiag = donnePosDiag();
  // Needed because later rows add their transposed blocks into the y of earlier rows.
  std::fill(y, y + 4 * static_cast<std::ptrdiff_t>(numnoeuds), 0.0);
  for (int i = 0; i < numnoeuds; ++i) {
    const double* xi = x + 4 * i;
    double s[4] = {0.0, 0.0, 0.0, 0.0};
    // Covers the blocks left of the diagonal. Row 0 reads posDiag[-1], so the pointer must have a
    // valid entry before it. For i = 2 and j = 0, block B adds B x0 to y2 and its transpose times
    // x2 to y0.
    for (int k = posDiag[i - 1] + 1; k < posDiag[i]; ++k) {
      const int j = pc[k];
      const double* B = M + 16 * static_cast<std::ptrdiff_t>(k);
      const double* xj = x + 4 * j;
      // The stored block is (i, j); its transpose is the block (j, i).
      for (int l = 0; l < 4; ++l) y[4 * j + l] += B[l] * xi[0] + B[4 + l] * xi[1] + B[8 + l] * xi[2] + B[12 + l] * xi[3];
      for (int a = 0; a < 4; ++a)
        s[a] += B[4 * a] * xj[0] + B[4 * a + 1] * xj[1] + B[4 * a + 2] * xj[2] + B[4 * a + 3] * xj[3];
    }
    // The diagonal block is stored in full and applied once, outside the loop, so that it does not
    // get a transposed share as well.
    const double* D = M + 16 * static_cast<std::ptrdiff_t>(posDiag[i]);
    for (int a = 0; a < 4; ++a)
      y[4 * i + a] += s[a] + D[4 * a] * xi[0] + D[4 * a + 1] * xi[1] + D[4 * a + 2] * xi[2] + D[4 * a + 3] * xi[3];
  }
  sommeInterface(4, y);
}

// Prints extremes and norm of the stored blocks, first for this process and then over all. The
// second part uses collective reductions, so on a distributed system every process has to call it.
int SLNuvRenumeroteMaison::infosHessien()
{
  const int* posDiag = donnePosDiag();
  // Both extremes start from the first stored value. If nothing exceeds it, the printed node and
  // column stay 0.
  const double premier = _Hess.empty() ? 0.0 : _Hess[0];
  double hessMax = premier, hessMin = premier, hessAbsMax = 0.0, carres = 0.0;
  double diagMax = -DBL_MAX, diagMin = DBL_MAX;
  int noeMax = 0, colMax = 0, noeMin = 0, colMin = 0, noeAbs = 0, colAbs = 0;
  int noeDiagMax = -1, indexDiagMax = -1, noeDiagMin = -1, indexDiagMin = -1;
  for (int i = 1; i <= numnoeuds; ++i) {
    // i is the original node number and is the one printed as noe, whereas the printed col is a
    // new number, taken from pc.
    const int r = newnum[i] - 1;
    for (int k = posDiag[r - 1] + 1; k <= posDiag[r]; ++k) {
      for (int m = 0; m < 16; ++m) {
        const double v = _Hess[16 * static_cast<std::size_t>(k) + m];
        if (v > hessMax) hessMax = v, noeMax = i, colMax = pc[k] + 1;
        if (v < hessMin) hessMin = v, noeMin = i, colMin = pc[k] + 1;
        if (std::fabs(v) > hessAbsMax) hessAbsMax = std::fabs(v), noeAbs = i, colAbs = pc[k] + 1;
        // Each stored value counts once, so an off-diagonal block enters the norm once and not
        // also for its transpose.
        carres += v * v;
      }
    }
    const int k = posDiag[r];
    for (int m = 0; m < 4; ++m) {
      // In a row-major 4 x 4 block the diagonal sits at 0, 5, 10 and 15. Minimum and maximum are
      // taken on absolute values here, unlike hessMin and hessMax.
      const double v = std::fabs(_Hess[16 * static_cast<std::size_t>(k) + 5 * m]);
      // The printed index counts from 1: block k = 2 with m = 3 gives 32 + 15 + 1 = 48.
      if (v > diagMax) diagMax = v, noeDiagMax = i, indexDiagMax = 16 * k + 5 * m + 1;
      if (v < diagMin) diagMin = v, noeDiagMin = i, indexDiagMin = 16 * k + 5 * m + 1;
    }
  }
  std::printf("\nInfos hessien (LOCAL)\n\n");
  std::printf("Diag min %22.14e (noe %d) at hessindex %d\n", diagMin, noeDiagMin, indexDiagMin);
  std::printf("Diag max %22.14e (noe %d) at hessindex %d\n", diagMax, noeDiagMax, indexDiagMax);
  std::printf("hessMax : %22.14e , noe %d, col %d\n", hessMax, noeMax, colMax);
  std::printf("hessMin : %22.14e , noe %d, col %d\n", hessMin, noeMin, colMin);
  std::printf("hessAbsMax : %22.14e , noe %d, col %d\n", hessAbsMax, noeAbs, colAbs);
  std::printf("\nNorme= %22.14e\n\n", std::sqrt(carres));
  diagMin = minGlobal(diagMin);
  hessMin = minGlobal(hessMin);
  diagMax = maxGlobal(diagMax);
  hessMax = maxGlobal(hessMax);
  hessAbsMax = maxGlobal(hessAbsMax);
  // Squares are summed over the processes before the root is taken; local norms could not simply
  // be added.
  carres = sommeGlobale(carres);
  std::printf("\nInfos hessien (GLOBAL)\n\n");
  std::printf("Diag min: %22.14e \n", diagMin);
  std::printf("Diag max: %22.14e \n", diagMax);
  std::printf("hessMax : %22.14e \n", hessMax);
  std::printf("hessMin : %22.14e\n", hessMin);
  std::printf("hessAbsMax : %22.14e\n", hessAbsMax);
  std::printf("\nNorme= %22.14e\n\n", std::sqrt(carres));
  std::fflush(stdout);
  return 0;
}

namespace {

// The collective counter grows only when MPI is really called. All processes of the communicator
// must reach the call in the same order, otherwise they wait for each other.
double reduit(double valeur, MPI_Op operation, bool local)
{
  if (local) return valeur;
  double resultat = valeur;
  ++statistiquesEchanges().collectives;
  MPI_Allreduce(&valeur, &resultat, 1, MPI_DOUBLE, operation, contexteParallele->donneCommunicateur());
  return resultat;
}

} // namespace

bool SLNuvRenumeroteMaison::reductionsLocales() const
{
  // The order of the tests matters: the parallel context is used only once it is known not to be
  // null.
  return !distribue || !contexteParallele || contexteParallele->donneNbProcesseurs() == 1;
}

double SLNuvRenumeroteMaison::minGlobal(double valeur) { return reduit(valeur, MPI_MIN, reductionsLocales()); }
double SLNuvRenumeroteMaison::maxGlobal(double valeur) { return reduit(valeur, MPI_MAX, reductionsLocales()); }
double SLNuvRenumeroteMaison::sommeGlobale(double valeur) { return reduit(valeur, MPI_SUM, reductionsLocales()); }

void SLNuvRenumeroteMaison::sommeGlobaleTableau(int nombre, double* valeurs)
{
  // An empty array returns without any communication, so nombre has to be the same on all
  // processes.
  if (reductionsLocales() || nombre <= 0) return;
  // MPI does not allow the send and receive buffers to be the same array, hence the temporary.
  std::vector<double> somme(static_cast<std::size_t>(nombre));
  ++statistiquesEchanges().collectives;
  MPI_Allreduce(valeurs, somme.data(), nombre, MPI_DOUBLE, MPI_SUM, contexteParallele->donneCommunicateur());
  std::copy(somme.begin(), somme.end(), valeurs);
}

int SLNuvRenumeroteMaison::libereSysteme()
{
  // Swapping with an empty vector gives the memory back, which clear would not do. The numbering
  // and the pattern are left alone, so allocate_systeme can follow without a new set-up.
  std::vector<double>().swap(_Hess);
  std::vector<double>().swap(_Grad);
  std::vector<double>().swap(blocsPreconditionneur);
  std::vector<double>().swap(facteurL);
  std::vector<double>().swap(inverseD);
  libereTampons();
  return 0;
}

// --- Solve --------------------------------------------------------------------

double SLNuvRenumeroteMaison::GetResidu(double*)
{
  // No value is returned after this call, so the method relies on ErreurFatale not coming back.
  ErreurFatale("GetResidu() pas implemente dans SLNuvRenumeroteMaison\n");
}

// --- Operations this library does not provide ---------------------------------

int SLNuvRenumeroteMaison::initialiseEtAlloue(int, Maillage*, MaillageT*, MaillageT*, int, int)
{
  // The 0 is also what the set-up methods above return on success; only the printed message tells
  // the two apart.
  return nonFourni("PAS IMPLEMENTE 3", 0);
}
int SLNuvRenumeroteMaison::initialiseReserveA(int, MaillageT*, int) { return nonFourni("PAS IMPLEMENTE 2", 0); }
int SLNuvRenumeroteMaison::initialiseEtAlloueSurMaillage(int, Maillage*, int)
{
  return nonFourni("PAS IMPLEMENTE 1", 0);
}
int SLNuvRenumeroteMaison::initialiseDepuisFlux(int, MaillageT*, int, std::istream&)
{
  return nonFourni("PAS IMPLEMENTE 6", 0);
}
int SLNuvRenumeroteMaison::multiplie(int, double*) { return nonFourni("PAS IMPLEMENTE 13", 0); }
int SLNuvRenumeroteMaison::annuleMatrice() { return nonFourni("PAS IMPLEMENTE 15", 0); }
int SLNuvRenumeroteMaison::annuleSecondMembre() { return nonFourni("PAS IMPLEMENTE 16", 0); }
int SLNuvRenumeroteMaison::assembleSecondMembre() { return nonFourni("PAS IMPLEMENTE 26", 0); }
int SLNuvRenumeroteMaison::donneQuotientAssemblage() { return nonFourni("PAS IMPLEMENTE 31", 0); }
int SLNuvRenumeroteMaison::sauvegarde(const std::string&, const std::string&)
{
  return nonFourni("PAS IMPLEMENTE 36", 0);
}

void enregistreSLNuvRenumeroteMaison()
{
  // The prototype has to be constructed before the copy that reads it. Being static, both are
  // built once however often this function is called, and last until the program ends.
  static SLNuvRenumeroteMaison prototype(exemplaire);
  static SLNuvRenumeroteMaison copie(prototype, CopiePrototype{});
}

} // namespace NuvSystemeLineaire
