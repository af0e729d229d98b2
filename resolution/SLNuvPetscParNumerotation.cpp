// Numbering and preallocation counts of the distributed PETSc system: the
// application ordering (whole-mesh numbers to PETSc numbers), the mapping of
// the local entities to PETSc numbers (own ones, then ghost nodes or external
// elements, whose numbers come from their owners), and per own block row the
// blocks in this process's columns and in the others'.
#include <petscsys.h>

#include "resolution/SLNuvPetscPar.h"

#include "resolution/ContextePetsc.h"
#include "resolution/NumerotationPar.h"
#include "resolution/SLNuvPetscParOutils.h"
#include "maillage/Maillage.h"
#include "maillage/Voisinage.h"
#include "parallele/MaillageT.h"
#include "parallele/TamponEchange.h"
#include "parallele/TableIndexee.h"
#include "parallele/VoisinagePar.h"
#include "utilitaires/Messages.h"

#include <petscao.h>
#include <petscis.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace NuvSystemeLineaire {

using namespace systemePar;
using KvPartitionnement::MaillageT;
using KvPartitionnement::RequetesEchange;
using KvPartitionnement::TamponEchange;
using KvPartitionnement::Vois;
using Paire = KvPartitionnement::PairOO<int, int>;

namespace {

// Position of rank p in a set of ascending ranks; -1 when absent.
int positionRang(const Vois& vois, int p)
{
  int bas = 0, haut = vois.donneNbVois() - 1;
  while (bas <= haut) {
    const int milieu = bas + (haut - bas) / 2;
    const int v = vois.donneVoisin(milieu);
    if (v == p) return milieu;
    if (v < p)
      bas = milieu + 1;
    else
      haut = milieu - 1;
  }
  return -1;
}

void verifieCreation(PetscErrorCode code, const char* operation)
{
  if (code != 0) ErreurFatale("Erreur : SLNuvPetscPar : %s a echoue (code PETSc %d)\n", operation, static_cast<int>(code));
}

// The whole-mesh numbers of a process's own entities must lie in the range
// of the whole numbering before PETSc builds an ordering from them.
void verifieNumerosOrigine(const std::vector<PetscInt>& app, int n, int premier, int dernier, const char* entites)
{
  int faux = -1;
  for (int k = 0; k < n && faux < 0; ++k)
    if (app[k] < premier || app[k] > dernier) faux = k;
  arretCommun(faux >= 0, true,
              faux < 0 ? std::string()
                       : "Erreur : SLNuvPetscPar : processus " + std::to_string(rang()) + " : numero d'origine " +
                             std::to_string(app[faux]) + " de ses " + entites + " hors de " + std::to_string(premier) +
                             ".." + std::to_string(dernier) + "\n");
}

} // namespace

// --- Application orderings -------------------------------------------------------

namespace {

// Gathers the own counts, checks the whole-mesh numbers and builds the
// ordering of app[k] -> off + k (plus the extra pair the caller appended).
void creeOrdre(NumerotationPar& num, ContextePetsc& c, std::vector<PetscInt>& app, int n, int supplement,
               bool noeuds)
{
  const int P = nbProcessus(), r = rang();
  num.nbParProcessus.reset(new int[static_cast<std::size_t>(P)]);
  MPI_Allgather(&n, 1, MPI_INT, num.nbParProcessus.get(), 1, MPI_INT, communicateur());
  long long off = 0, total = 0;
  for (int q = 0; q < P; ++q) {
    if (q < r) off += num.nbParProcessus[q];
    total += num.nbParProcessus[q];
  }
  arretUniforme(total > INT_MAX - 1, "Erreur : SLNuvPetscPar : " + std::to_string(total) + " entites (trop pour un int)\n");
  const int N = static_cast<int>(total);
  if (noeuds)
    verifieNumerosOrigine(app, n, 1, N, "noeuds");
  else
    verifieNumerosOrigine(app, n, 0, N - 1, "elements");
  // One spare entry: the arrays are never empty, even where n is 0.
  app.resize(static_cast<std::size_t>(n + supplement) + 1);
  std::vector<PetscInt> petsc(static_cast<std::size_t>(n + supplement) + 1);
  for (int k = 0; k < n; ++k) petsc[k] = static_cast<PetscInt>(off + k);
  // The extra pair of the last process: application 0 -> PETSc N.
  if (supplement) petsc[n] = N;
  if (c.ordre) (void)AODestroy(&c.ordre);
  // A repeated number is refused by PETSc on every process alike (each sees
  // the whole lists); the message is ours.
  PetscPushErrorHandler(PetscReturnErrorHandler, nullptr);
  const PetscErrorCode code = AOCreateBasic(PETSC_COMM_WORLD, n + supplement, app.data(), petsc.data(), &c.ordre);
  PetscPopErrorHandler();
  arretUniforme(code != 0, std::string("Erreur : SLNuvPetscPar : les numeros d'origine des ") +
                               (noeuds ? "noeuds ne forment pas 1.." : "elements ne forment pas 0..") +
                               std::to_string(noeuds ? N : N - 1) + " (numero repete)\n");
}

const Paire* origines(MaillageT* T, int type, int n)
{
  const Paire* o = T->donneOrigine(type);
  arretCommun(n > 0 && o == nullptr, true,
              "Erreur : SLNuvPetscPar : le maillage du processus " + std::to_string(rang()) +
                  " n'a pas les origines de ses entites\n");
  return o;
}

} // namespace

int SLNuvPetscPar::creeOrdreNoeuds(MaillageT* T)
{
  const int n = T->donneNbNoeuds();
  arretCommun(T->donnePremierIndice() != 1 && n > 0, true,
              "Erreur : SLNuvPetscPar : les noeuds propres doivent etre numerotes a partir de 1\n");
  const Paire* o = origines(T, KvPartitionnement::NOEUDS, n);
  const int supplement = rang() == nbProcessus() - 1 ? 1 : 0;
  std::vector<PetscInt> app(static_cast<std::size_t>(n + supplement));
  for (int k = 0; k < n; ++k) app[k] = o[k + 1].numero;
  if (supplement) app[n] = 0;
  creeOrdre(*numerotation, *objetsPetsc, app, n, supplement, true);
  return 0;
}

int SLNuvPetscPar::creeOrdreElements(MaillageT* T)
{
  const int n = T->donneNbEntites(KvPartitionnement::ELEMENTS);
  const Paire* o = origines(T, KvPartitionnement::ELEMENTS, n);
  std::vector<PetscInt> app(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) app[i] = o[i].numero;
  creeOrdre(*numerotation, *objetsPetsc, app, n, 0, false);
  return 0;
}

// --- Local-to-global mappings ----------------------------------------------------

void SLNuvPetscPar::installeCorrespondance(std::unique_ptr<PetscInt[]> blocs, int nombre)
{
  NumerotationPar& num = *numerotation;
  verifieCreation(AOApplicationToPetsc(objetsPetsc->ordre, nombre, blocs.get()), "AOApplicationToPetsc");
  verifieCreation(ISCreateGeneral(PETSC_COMM_WORLD, nombre, blocs.get(), PETSC_COPY_VALUES, &num.isGlobal),
                  "ISCreateGeneral");
  verifieCreation(ISCreateStride(PETSC_COMM_SELF, nombre, 0, 1, &num.isLocal), "ISCreateStride");
  // A block mapping: local block k goes to PETSc block blocs[k], and point
  // indices follow within the block.
  verifieCreation(ISLocalToGlobalMappingCreate(PETSC_COMM_WORLD, objetsPetsc->tailleBloc, nombre, blocs.get(),
                                               PETSC_COPY_VALUES, &num.correspondance),
                  "ISLocalToGlobalMappingCreate");
}

namespace {

// Each owner sends the whole-mesh numbers of its nodes to the processes that
// hold them as ghosts; the ghosts of `m` receive theirs into `cible`, in the
// mesh's ghost order (by owner, then by number on the owner: the order in
// which the owner sends them). `origine` gives the number of own node k.
void echangeNumerosNoeuds(const MaillageT& m, const Paire* origine, PetscInt* cible)
{
  const MaillageT::OrdreEnvoi& ordre = m.ordreEnvoi("SLNuvPetscPar");
  const Vois& proprietaires = *m.voisEnvoi(); // owners of this process's ghosts
  const Vois& detenteurs = *m.voisReception(); // holders of this process's nodes
  TamponEchange<int> recus(1, proprietaires);
  TamponEchange<int> envoyes(1, detenteurs);
  const int g = m.nbNoeudsRecouvrement();
  if (recus.debutBloc(recus.donneNbVoisins()) != g)
    ErreurFatale("Erreur : SLNuvPetscPar : %d noeuds fantomes pour %d annonces par les voisins\n", g,
                 recus.debutBloc(recus.donneNbVoisins()));
  RequetesEchange requetesRecues = recus.recevoir();
  const int premier = m.donnePremierIndice();
  for (std::size_t i = 0; i < ordre.lignes.size(); ++i)
    *envoyes.entite(static_cast<int>(i)) = origine[ordre.lignes[i] - premier + 1].numero;
  RequetesEchange requetesEnvoyees = envoyes.envoyer();
  recus.attendre(requetesRecues);
  for (int i = 0; i < g; ++i) cible[i] = *recus.entite(i);
  envoyes.attendre(requetesEnvoyees);
}

} // namespace

int SLNuvPetscPar::creeCorrespondanceNoeuds(MaillageT* T)
{
  const int n = T->donneNbNoeuds(), g = T->nbNoeudsRecouvrement();
  const Paire* o = origines(T, KvPartitionnement::NOEUDS, n);
  std::unique_ptr<PetscInt[]> blocs(new PetscInt[static_cast<std::size_t>(n + g) + 1]);
  for (int k = 1; k <= n; ++k) blocs[k - 1] = o[k].numero;
  echangeNumerosNoeuds(*T, o, blocs.get() + n);
  installeCorrespondance(std::move(blocs), n + g);
  return 0;
}

int SLNuvPetscPar::creeCorrespondanceMultiMaillages(const std::list<MaillageT*>& maillages)
{
  MaillageT* premier = maillages.front();
  const int n = premier->donneNbNoeuds();
  // Every mesh of the list must hold the same own nodes: a ghost layer is
  // placed after n entries.
  bool differents = false;
  long long g = 0;
  for (MaillageT* m : maillages) {
    differents = differents || m->donneNbNoeuds() != n;
    g += m->nbNoeudsRecouvrement();
  }
  arretCommun(differents, true, "Erreur mapping noeuds\n");
  arretCommun(n + g > INT_MAX - 1, true, "Erreur : SLNuvPetscPar : trop de noeuds fantomes\n");
  const Paire* o = origines(premier, KvPartitionnement::NOEUDS, n);
  std::unique_ptr<PetscInt[]> blocs(new PetscInt[static_cast<std::size_t>(n + g) + 1]);
  for (int k = 1; k <= n; ++k) blocs[k - 1] = o[k].numero;
  long long decalage = n;
  // One exchange per mesh, one after the other: a node that is a ghost in
  // several meshes gets several local indices with one PETSc number.
  for (MaillageT* m : maillages) {
    echangeNumerosNoeuds(*m, o, blocs.get() + decalage);
    decalage += m->nbNoeudsRecouvrement();
  }
  installeCorrespondance(std::move(blocs), static_cast<int>(n + g));
  return 0;
}

int SLNuvPetscPar::creeCorrespondanceElements(MaillageT* T)
{
  const int n = T->donneNbEntites(KvPartitionnement::ELEMENTS);
  const int g = T->donneNbElementsExternes();
  const int v = T->donneNbSommets();
  const Paire* o = origines(T, KvPartitionnement::ELEMENTS, n);
  arretCommun(T->voisFaces() == nullptr || T->voisFacesReception() == nullptr || (n > 0 && !T->aVoisinsElements()),
              true,
              "Erreur : SLNuvPetscPar : le maillage du processus " + std::to_string(rang()) +
                  " n'a pas ses voisins par les faces (construireVoisinsElements, recollerInterfaces, "
                  "construitVoisFaces)\n");
  const Vois& proprietaires = *T->voisFaces();
  const Vois& detenteurs = *T->voisFacesReception();
  TamponEchange<int> recus(1, proprietaires);
  TamponEchange<int> envoyes(1, detenteurs);
  if (recus.debutBloc(recus.donneNbVoisins()) != g)
    ErreurFatale("Erreur : SLNuvPetscPar : %d elements externes pour %d annonces par les voisins\n", g,
                 recus.debutBloc(recus.donneNbVoisins()));
  RequetesEchange requetesRecues = recus.recevoir();

  // Each own element goes once to every process that holds one of its face
  // neighbours, in increasing element order: the order of that process's
  // external elements.
  const int nbVoisins = envoyes.donneNbVoisins();
  std::vector<int> remplis(static_cast<std::size_t>(nbVoisins), 0);
  std::vector<int> vus;
  for (int i = 0; i < n; ++i) {
    vus.clear();
    for (int f = 0; f < v; ++f) {
      const int e = T->donneIndiceVoisinExterne(i, f);
      if (e < 0) continue;
      const int q = T->donneElementExterne(e)->donneProc();
      if (std::find(vus.begin(), vus.end(), q) != vus.end()) continue;
      vus.push_back(q);
      const int j = positionRang(detenteurs, q);
      if (j < 0 || remplis[j] == envoyes.nbEntites(j))
        ErreurFatale("Erreur : SLNuvPetscPar : l'element %d a un voisin sur le processus %d, qui ne l'attend pas\n", i,
                     q);
      *envoyes.entite(j, remplis[j]++) = o[i].numero;
    }
  }
  for (int j = 0; j < nbVoisins; ++j)
    if (remplis[j] != envoyes.nbEntites(j))
      ErreurFatale("Erreur : SLNuvPetscPar : %d elements pour le processus %d, qui en attend %d\n", remplis[j],
                   detenteurs.donneVoisin(j), envoyes.nbEntites(j));
  RequetesEchange requetesEnvoyees = envoyes.envoyer();

  std::unique_ptr<PetscInt[]> blocs(new PetscInt[static_cast<std::size_t>(n + g) + 1]);
  for (int i = 0; i < n; ++i) blocs[i] = o[i].numero;
  recus.attendre(requetesRecues);
  for (int i = 0; i < g; ++i) blocs[n + i] = *recus.entite(i);
  envoyes.attendre(requetesEnvoyees);
  installeCorrespondance(std::move(blocs), n + g);
  return 0;
}

// --- Preallocation counts ------------------------------------------------------------

namespace {

const KvPartitionnement::VoisinagePar& voisinage(const MaillageT* T)
{
  const KvPartitionnement::VoisinagePar* v = T->donneVoisinagePar();
  arretCommun(v == nullptr, true,
              "Erreur : SLNuvPetscPar : le maillage du processus " + std::to_string(rang()) +
                  " n'a pas son voisinage de noeuds (calculeVoisinagePar)\n");
  return *v;
}

// Own diagonal count of a row of local neighbours: the node itself and its
// neighbours, an entry 0 standing for no node.
int compteLocal(int taille, const int* ligne) { return taille + 1 - (taille > 0 && ligne[0] == 0 ? 1 : 0); }

} // namespace

int SLNuvPetscPar::comptePreallocationNoeuds(MaillageT* T, int* groupes, int* debutsGroupes)
{
  const int n = T->donneNbNoeuds();
  const KvPartitionnement::VoisinagePar& vp = voisinage(T);
  const TableIndexee locaux = vp.tableLocale();
  std::unique_ptr<int[]> diagonal(new int[static_cast<std::size_t>(n) + 1]);
  std::unique_ptr<int[]> hors(new int[static_cast<std::size_t>(n) + 1]);
  for (int k = 1; k <= n; ++k) {
    diagonal[k - 1] = compteLocal(locaux.taille(k), locaux.ligne(k));
    hors[k - 1] = vp.nbVoisinsExt(k);
  }

  if (groupes) {
    const int r = T->donneRang();
    const int G = groupes[0];
    bool faux = G < 0 || debutsGroupes == nullptr;
    for (int g = 0; !faux && g < G; ++g) faux = debutsGroupes[g] < 0 || debutsGroupes[g + 1] < debutsGroupes[g];
    const auto membre = [&](int j) { return Paire(groupes[1 + 2 * j], groupes[2 + 2 * j]); };
    // A member of this process must be one of its own nodes.
    for (int g = 0; !faux && g < G; ++g)
      for (int j = debutsGroupes[g]; !faux && j < debutsGroupes[g + 1]; ++j) {
        const Paire a = membre(j);
        faux = a.proc == r && (a.numero < 1 || a.numero > n);
      }
    arretCommun(faux, true,
                "Erreur : SLNuvPetscPar : groupes de couplage incoherents sur le processus " + std::to_string(r) + "\n");
    const auto local = [&](int a, int b) {
      return std::binary_search(locaux.ligne(a), locaux.ligne(a) + locaux.taille(a), b);
    };
    const auto externe = [&](int a, Paire b) {
      return std::binary_search(vp.voisinsExt(a), vp.voisinsExt(a) + vp.nbVoisinsExt(a), b);
    };
    for (int g = 0; g < G; ++g)
      for (int j = debutsGroupes[g]; j < debutsGroupes[g + 1]; ++j)
        for (int jj = j + 1; jj < debutsGroupes[g + 1]; ++jj) {
          const Paire a = membre(j), b = membre(jj);
          if (a.proc == r && b.proc == r) {
            if (!local(a.numero, b.numero)) {
              ++diagonal[a.numero - 1];
              ++diagonal[b.numero - 1];
            }
          } else if (a.proc == r) {
            if (!externe(a.numero, b)) ++hors[a.numero - 1];
          } else if (b.proc == r) {
            if (!externe(b.numero, a)) ++hors[b.numero - 1];
          }
        }
  }
  objetsPetsc->nnzDiagonal = std::move(diagonal);
  numerotation->nnzHorsDiagonal = std::move(hors);
  return 0;
}

int SLNuvPetscPar::comptePreallocationMultiMaillages(const std::list<MaillageT*>& maillages)
{
  // One mesh: its neighbourhood rows are the union already (each ascending,
  // each entry once).
  if (maillages.size() == 1) return comptePreallocationNoeuds(maillages.front(), nullptr, nullptr);
  const int n = maillages.front()->donneNbNoeuds();
  std::vector<const KvPartitionnement::VoisinagePar*> voisinages;
  for (MaillageT* m : maillages) voisinages.push_back(&voisinage(m));
  std::unique_ptr<int[]> diagonal(new int[static_cast<std::size_t>(n) + 1]);
  std::unique_ptr<int[]> hors(new int[static_cast<std::size_t>(n) + 1]);
  std::vector<int> locaux;
  std::vector<Paire> externes;
  for (int k = 1; k <= n; ++k) {
    locaux.clear();
    externes.clear();
    for (const KvPartitionnement::VoisinagePar* vp : voisinages) {
      locaux.insert(locaux.end(), vp->voisinsLoc(k), vp->voisinsLoc(k) + vp->nbVoisinsLoc(k));
      externes.insert(externes.end(), vp->voisinsExt(k), vp->voisinsExt(k) + vp->nbVoisinsExt(k));
    }
    std::sort(locaux.begin(), locaux.end());
    locaux.erase(std::unique(locaux.begin(), locaux.end()), locaux.end());
    std::sort(externes.begin(), externes.end());
    externes.erase(std::unique(externes.begin(), externes.end()), externes.end());
    diagonal[k - 1] = compteLocal(static_cast<int>(locaux.size()), locaux.data());
    hors[k - 1] = static_cast<int>(externes.size());
  }
  objetsPetsc->nnzDiagonal = std::move(diagonal);
  numerotation->nnzHorsDiagonal = std::move(hors);
  return 0;
}

int SLNuvPetscPar::comptePreallocationElements(MaillageT* T)
{
  const int n = T->donneNbEntites(KvPartitionnement::ELEMENTS);
  const int v = T->donneNbSommets();
  arretCommun(n > 0 && !T->aVoisinsElements(), true,
              "Erreur : SLNuvPetscPar : le maillage du processus " + std::to_string(rang()) +
                  " n'a pas ses voisins par les faces (construireVoisinsElements)\n");
  std::unique_ptr<int[]> diagonal(new int[static_cast<std::size_t>(n) + 1]);
  std::unique_ptr<int[]> hors(new int[static_cast<std::size_t>(n) + 1]);
  for (int i = 0; i < n; ++i) {
    int externes = 0;
    for (int f = 0; f < v; ++f)
      if (T->donneIndiceVoisinExterne(i, f) >= 0) ++externes;
    // A face without neighbour still counts as a diagonal block.
    diagonal[i] = 1 + v - externes;
    hors[i] = externes;
  }
  objetsPetsc->nnzDiagonal = std::move(diagonal);
  numerotation->nnzHorsDiagonal = std::move(hors);
  return 0;
}

int SLNuvPetscPar::comptePreallocationMaitre(Maillage* M, MaillageT* P, MaillageT* T)
{
  const int nbProc = nbProcessus();
  const int n = T->donneNbNoeuds();
  const int* nb = numerotation->nbParProcessus.get();
  std::vector<int> comptes(static_cast<std::size_t>(nbProc)), deplacements(static_cast<std::size_t>(nbProc) + 1, 0);
  for (int q = 0; q < nbProc; ++q) {
    comptes[q] = 2 * nb[q];
    deplacements[q + 1] = deplacements[q] + comptes[q];
  }
  const int N = deplacements[nbProc] / 2;

  // Computed on the master from the whole mesh; the master's verdict on P
  // reaches every process before the scatter.
  std::vector<int> envoi;
  std::string erreur;
  if (rang() == 0) {
    const Paire* origineP = P->donneOrigine(KvPartitionnement::NOEUDS);
    if (P->donneNbNoeuds() != N || M->donneNbNoeuds() != N || (N > 0 && origineP == nullptr))
      erreur = "Erreur : SLNuvPetscPar : le maillage entier du maitre a " + std::to_string(M->donneNbNoeuds()) +
               " noeuds (" + std::to_string(P->donneNbNoeuds()) + " dans sa distribution) pour " + std::to_string(N) +
               " noeuds distribues\n";
    if (erreur.empty() && N > 0 && !M->aVoisinage()) M->construitVoisinage();
    const Voisinage* voisins = M->donneVoisinage();
    if (erreur.empty() && N > 0 && (voisins == nullptr || !voisins->estConstruit()))
      erreur = "Erreur : SLNuvPetscPar : le voisinage des noeuds du maillage entier manque\n";
    envoi.assign(static_cast<std::size_t>(2 * N) + 1, 0);
    for (int i = 1; erreur.empty() && i <= N; ++i) {
      const Paire pi = origineP[i];
      if (pi.proc < 0 || pi.proc >= nbProc || pi.numero < 1 || pi.numero > nb[pi.proc] ||
          envoi[deplacements[pi.proc] + 2 * (pi.numero - 1)] != 0) {
        erreur = "Erreur : SLNuvPetscPar : le noeud " + std::to_string(i) + " du maillage entier a l'origine (" +
                 std::to_string(pi.numero) + ", " + std::to_string(pi.proc) +
                 "), absente ou deja prise dans la distribution\n";
        break;
      }
      int d = 1, o = 0;
      const int* liste = voisins->donneVoisins(i);
      for (int v = 0; v < voisins->donneNbVoisins(i); ++v) {
        const int j = liste[v];
        if (j < 1 || j > N) continue;
        if (origineP[j].proc == pi.proc)
          ++d;
        else
          ++o;
      }
      const int position = deplacements[pi.proc] + 2 * (pi.numero - 1);
      envoi[position] = d;
      envoi[position + 1] = o;
    }
  }
  int valide = erreur.empty() ? 1 : 0;
  MPI_Bcast(&valide, 1, MPI_INT, 0, communicateur());
  if (!valide) ErreurFatalePartagee(rang() == 0, "%s", erreur.c_str());

  std::vector<int> recus(static_cast<std::size_t>(2 * n) + 1);
  MPI_Scatterv(envoi.data(), comptes.data(), deplacements.data(), MPI_INT, recus.data(), 2 * n, MPI_INT, 0,
               communicateur());
  std::unique_ptr<int[]> diagonal(new int[static_cast<std::size_t>(n) + 1]);
  std::unique_ptr<int[]> hors(new int[static_cast<std::size_t>(n) + 1]);
  for (int k = 0; k < n; ++k) {
    diagonal[k] = recus[2 * k];
    hors[k] = recus[2 * k + 1];
  }
  objetsPetsc->nnzDiagonal = std::move(diagonal);
  numerotation->nnzHorsDiagonal = std::move(hors);
  return 0;
}

} // namespace NuvSystemeLineaire
