// Element transfer of a migration pass: records, removal by swapping with the
// last element, ghost notices to the owners, and the new ghosts merged in.
#include <petscsys.h>

#include "parallele/MaillageT.h"

#include "maillage/Tri.h"
#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "parallele/ListeChainee.h"
#include "parallele/TamponEchange.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace KvPartitionnement {

namespace {

using Paire = PairOO<int, int>;

// Ints of one element record: origin, the vertices, the weight.
int longueurRecord(int V) { return 2 * V + 3; }

// A reallocated array of `taille` entries: the first `gardes` copied, the rest
// set to `valeur`.
template <class T>
void redimensionne(std::unique_ptr<T[]>& tableau, std::ptrdiff_t gardes, std::ptrdiff_t taille, T valeur)
{
  std::unique_ptr<T[]> nouveau(new T[taille > 0 ? taille : 1]);
  std::ptrdiff_t k = 0;
  if (tableau)
    for (; k < std::min(gardes, taille); ++k) nouveau[k] = tableau[k];
  for (; k < taille; ++k) nouveau[k] = valeur;
  tableau = std::move(nouveau);
}

// A reallocated array of `taille` entries, the first `gardes` copied, the
// others left to be written. Their pages are mapped in one call where the
// system offers it: a fresh page taken at its first write costs several times
// more, and a process that receives a large part of a mesh takes thousands.
template <class T>
void agranditLignes(std::unique_ptr<T[]>& tableau, std::ptrdiff_t gardes, std::ptrdiff_t taille)
{
  std::unique_ptr<T[]> nouveau(new T[taille > 0 ? taille : 1]);
  gardes = std::max<std::ptrdiff_t>(0, std::min(gardes, taille));
#ifdef MADV_POPULATE_WRITE
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t debut = (reinterpret_cast<std::uintptr_t>(nouveau.get() + gardes) + page - 1) & ~(page - 1);
  const std::uintptr_t fin = reinterpret_cast<std::uintptr_t>(nouveau.get() + std::max<std::ptrdiff_t>(taille, 0)) &
                             ~(page - 1);
  if (fin > debut) madvise(reinterpret_cast<void*>(debut), fin - debut, MADV_POPULATE_WRITE);
#endif
  if (tableau) std::copy(tableau.get(), tableau.get() + gardes, nouveau.get());
  tableau = std::move(nouveau);
}

// First index from k below fin whose mark is not -1, fin when there is none.
// The marks of a pass are mostly -1: they are read a block at a time.
int prochaineMarque(const int* marques, int k, int fin)
{
  constexpr int bloc = 16;
  for (; k + bloc <= fin; k += bloc) {
    int marquee = 0;
    for (int i = 0; i < bloc; ++i) marquee |= marques[k + i] != -1;
    if (marquee) break;
  }
  while (k < fin && marques[k] == -1) ++k;
  return k;
}

} // namespace

int MaillageT::nbProcessusMigration(const char* operation) const
{
  if (!contexteParallele) ErreurFatale("Erreur : %s demande le contexte parallele\n", operation);
  if (!Tn) ErreurFatale("Erreur : %s : les chaines noeud-elements n'existent pas (prepareMigration)\n", operation);
  return contexteParallele->donneNbProcesseurs();
}

void MaillageT::attendreRecu(RequetesEchange& requete, int attendu, const char* operation)
{
  if (requete.size() != 1) ErreurFatale("Erreur : %s : aucune reception en attente\n", operation);
  MPI_Status statut;
  MPI_Wait(&requete[0], &statut);
  requete.clear();
  int recu = -1;
  MPI_Get_count(&statut, MPI_INT, &recu);
  if (recu != attendu)
    ErreurFatale("Erreur : %s : %d entiers recus du processus %d, %d attendus\n", operation, recu, statut.MPI_SOURCE,
                 attendu);
}

int MaillageT::positionExterne(Paire sommet, const char* operation) const
{
  const int j = rechercheDichotomiquePaire(sommet, nbNoeudsExternes, Equi.get());
  if (j < 0)
    ErreurFatale("Erreur : %s : le noeud <%d %d> n'est ni un noeud du processus %d ni un noeud fantome\n", operation,
                 sommet.numero, sommet.proc, rang);
  return j;
}

int* MaillageT::teteChaine(Paire s)
{
  if (s.proc == rang) return &BufTnLoc[static_cast<std::ptrdiff_t>(s.numero) + premierIndice - 1];
  return &TnLocNext[positionExterne(s, "chaine")];
}

int* MaillageT::queueChaine(Paire s)
{
  if (s.proc == rang) return &BufTnLocR[static_cast<std::ptrdiff_t>(s.numero) + premierIndice - 1];
  return &TnLocNextR[positionExterne(s, "chaine")];
}

int* MaillageT::compteChaine(Paire s)
{
  if (s.proc == rang) return &BufNbTn[static_cast<std::ptrdiff_t>(s.numero) + premierIndice - 1];
  return &NbTnNext[positionExterne(s, "chaine")];
}

void MaillageT::libereDeriveesMigration()
{
  // Sized for the old ghost list or the old node count: reading them after a
  // pass would run past their ends.
  coordonneesExternes.reset();
  poidsNoeudsExternes.reset();
  qualiteNoeudsExternes.reset();
  nbElementsNoeudsTotal.reset();
  nbElementsVolumeNoeudsTotal.reset();
  libereCorrespondances();
  libereListesNoeudsExternes();
  libereOrdreEnvoi();
}

// --- Element transfer -----------------------------------------------------------

RequetesEchange MaillageT::prepareEchangeElements(const Vois& R)
{
  nbProcessusMigration("prepareEchangeElements");
  // The marks are made by the sending side only (emballeElements): a process
  // that sends nothing pays nothing for them.
  marquesExternes.clear();
  marquesNoeuds.clear();
  elementsEmballes = false;
  elementsARetirer = -1;
  avisRecus = std::make_unique<TamponEchange<int>>(2, R);
  RequetesEchange requetes = avisRecus->recevoir();
  nbNouveauxExternes = 0;
  return requetes;
}

RequetesEchange MaillageT::posteReceptionElements(int partenaire, int n)
{
  const int P = nbProcessusMigration("posteReceptionElements");
  const int V = nbSommets, L = longueurRecord(V);
  if (partenaire < 0 || partenaire >= P || partenaire == rang || n < 0 ||
      static_cast<long long>(n) * L > INT_MAX || static_cast<long long>(nbElements + n) * V > INT_MAX)
    ErreurFatale("Erreur : posteReceptionElements : %d elements annonces par le processus %d\n", n, partenaire);

  const int E = nbElements;
  if (nbElementsTable < E + n) {
    const int capacite = E + n;
    const std::ptrdiff_t entrees = static_cast<std::ptrdiff_t>(capacite) * V, gardees = static_cast<std::ptrdiff_t>(E) * V;
    // The new rows are those the records fill: each is written (by the
    // records, then by the chains they join) before it is read.
    agranditLignes(origineElements, E, capacite);
    agranditLignes(SimpletB::connectivite, gardees, entrees);
    agranditLignes(Tn, gardees, entrees + 1);
    agranditLignes(TnR, gardees, entrees + 1);
    agranditLignes(PoidE, E, capacite);
    Tn[entrees] = TnR[entrees] = -premierIndice;
    nbElementsTable = capacite;
    nbEntreesChaines = entrees;
  }

  // The records go straight into the rows after the elements, so that a
  // process pays for the rows it receives and nothing more; their receive is
  // posted when they are read (litElementsRecus), at the rows that then follow
  // the elements. The sender's message waits for it meanwhile.
  RequetesEchange requete(1, MPI_REQUEST_NULL);
  requete.attendReception(0, n * L, MPI_INT, partenaire);
  return requete;
}

void MaillageT::emballeElements(int E, int n, int* marques)
{
  const int P = nbProcessusMigration("emballeElements");
  if (E != nbElements)
    ErreurFatale("Erreur : emballeElements : %d elements annonces pour %d elements du maillage\n", E, nbElements);
  if (!avisRecus) ErreurFatale("Erreur : emballeElements : echange non prepare (prepareEchangeElements)\n");
  const int V = nbSommets, L = longueurRecord(V);
  if (n < 0 || n > E || static_cast<long long>(n) * L > INT_MAX)
    ErreurFatale("Erreur : emballeElements : %d elements annonces sur %d\n", n, E);
  const int nbMarques = n;
  tamponEnvoiMigration.assign(static_cast<std::size_t>(nbMarques) * L + 1, 0);
  elementsARetirer = nbMarques;
  const Paire* t = SimpletB::connectivite.get();

  // By field, as the receiving rows hold them.
  int* origines = tamponEnvoiMigration.data();
  int* sommets = origines + static_cast<std::ptrdiff_t>(2) * nbMarques;
  int* poids = sommets + static_cast<std::ptrdiff_t>(2) * V * nbMarques;
  int j = 0;
  // In the order retireElementsEmballes takes them out. No packed row is
  // overwritten before its turn there (a hole is filled once packed, and only
  // by an element that stays), so the rows are read as they stand.
  auto emballe = [&](int e) {
    if (marques[e] < 0 || marques[e] >= P || marques[e] == rang)
      ErreurFatale("Erreur : emballeElements : element %d destine au processus %d\n", e, marques[e]);
    if (j == nbMarques) ErreurFatale("Erreur : emballeElements : plus de %d elements marques\n", nbMarques);
    origines[2 * j] = origineElements[e].numero;
    origines[2 * j + 1] = origineElements[e].proc;
    int* record = sommets + static_cast<std::ptrdiff_t>(2) * V * j;
    for (int m = 0; m < V; ++m) {
      const Paire s = t[static_cast<std::ptrdiff_t>(e) * V + m];
      record[2 * m] = s.numero;
      record[2 * m + 1] = s.proc;
    }
    poids[j] = PoidE[e];
    ++j;
  };
  // A consumed mark is never read again: the scan goes up from the hole and
  // stops below the elements already taken from the end.
  for (int k = prochaineMarque(marques, 0, E); k < E - j; k = prochaineMarque(marques, k + 1, E - j)) {
    emballe(k);
    int dernier = E - j;
    while (dernier > k && marques[dernier] != -1) {
      emballe(dernier);
      dernier = E - j;
    }
    if (dernier <= k) break;
  }
  if (j != nbMarques) ErreurFatale("Erreur : emballeElements : %d elements marques, %d annonces\n", j, nbMarques);
}

void MaillageT::retireElementsEmballes(int* marques)
{
  const int P = nbProcessusMigration("retireElementsEmballes");
  if (elementsARetirer < 0)
    ErreurFatale("Erreur : retireElementsEmballes : aucun element emballe (emballeElements)\n");
  const int E = nbElements;
  marquesExternes.assign(static_cast<std::size_t>(nbNoeudsExternes), -1);
  marquesNoeuds.assign(static_cast<std::size_t>(nbNoeuds) + 1, -1);
  elementsEmballes = true;
  const int V = nbSommets;
  Paire* t = SimpletB::connectivite.get();
  int* const suivant = Tn.get();
  int* const precedent = TnR.get();
  // Chain ends and counts: an own node's by its row, a ghost's by its
  // position in Equi, searched once per vertex of a sent element and, for an
  // element that stays, only when its entry ends a chain.
  const std::ptrdiff_t decalage = static_cast<std::ptrdiff_t>(premierIndice) - 1;
  auto tete = [&](Paire s, int g) -> int& { return s.proc == rang ? BufTnLoc[s.numero + decalage] : TnLocNext[g]; };
  auto queue = [&](Paire s, int g) -> int& { return s.proc == rang ? BufTnLocR[s.numero + decalage] : TnLocNextR[g]; };
  auto compte = [&](Paire s, int g) -> int& { return s.proc == rang ? BufNbTn[s.numero + decalage] : NbTnNext[g]; };
  std::vector<int> positions(static_cast<std::size_t>(V), -1);
  int j = 0;
  // Takes the entries of the j-th packed element e out of their chains.
  auto retire = [&](int e, int destination) {
    if (destination < 0 || destination >= P || destination == rang)
      ErreurFatale("Erreur : retireElementsEmballes : element %d destine au processus %d\n", e, destination);
    for (int m = 0; m < V; ++m) {
      const Paire s = t[static_cast<std::ptrdiff_t>(e) * V + m];
      if (s.proc == rang) {
        marquesNoeuds[s.numero] = destination;
      } else {
        positions[m] = positionExterne(s, "retireElementsEmballes");
        marquesExternes[positions[m]] = destination;
      }
    }
    ++j;
    for (int m = 0; m < V; ++m) {
      const int x = e * V + m;
      const Paire s = t[x];
      if (precedent[x] >= 0)
        suivant[precedent[x]] = suivant[x];
      else
        tete(s, positions[m]) = suivant[x];
      if (suivant[x] >= 0)
        precedent[suivant[x]] = precedent[x];
      else
        queue(s, positions[m]) = precedent[x];
      --compte(s, positions[m]);
    }
  };
  // Each hole takes the last element; a last element that goes too is
  // removed in its turn, in the order the holes meet them (that of the
  // records).
  for (int k = prochaineMarque(marques, 0, E); k < E - j; k = prochaineMarque(marques, k + 1, E - j)) {
    retire(k, marques[k]);
    marques[k] = -1;
    int dernier = E - j;
    while (dernier > k && marques[dernier] != -1) {
      retire(dernier, marques[dernier]);
      marques[dernier] = -1;
      dernier = E - j;
    }
    if (dernier <= k) break;
    // The last element takes the place of k, in its chains too.
    origineElements[k] = origineElements[dernier];
    PoidE[k] = PoidE[dernier];
    for (int m = 0; m < V; ++m) {
      const int source = dernier * V + m, cible = k * V + m;
      const Paire s = t[source];
      int g = -1;
      if (s.proc != rang && (precedent[source] < 0 || suivant[source] < 0)) g = positionExterne(s, "chaine");
      if (precedent[source] >= 0)
        suivant[precedent[source]] = cible;
      else
        tete(s, g) = cible;
      if (suivant[source] >= 0)
        precedent[suivant[source]] = cible;
      else
        queue(s, g) = cible;
      suivant[cible] = suivant[source];
      precedent[cible] = precedent[source];
      t[cible] = s;
    }
  }
  if (j != elementsARetirer)
    ErreurFatale("Erreur : retireElementsEmballes : %d elements marques, %d emballes\n", j, elementsARetirer);
  elementsARetirer = -1;
  nbElements = E - j;
}

void MaillageT::prepareAvisExternes(const Vois& V)
{
  nbProcessusMigration("prepareAvisExternes");
  if (elementsARetirer >= 0)
    ErreurFatale("Erreur : prepareAvisExternes : elements emballes encore dans le maillage (retireElementsEmballes)\n");
  long long total = 0;
  for (int i = 0; i < V.donneNbVois(); ++i) total += V.donneNombre(i);
  if (total != nbNoeudsExternes)
    ErreurFatale("Erreur : prepareAvisExternes : %lld noeuds fantomes dans l'ensemble des proprietaires, %d dans la "
                 "liste\n", total, nbNoeudsExternes);
  avisEnvoyes = std::make_unique<TamponEchange<int>>(2, V);
  for (int i = 0; i < nbNoeudsExternes; ++i) {
    int* avis = avisEnvoyes->entite(i);
    avis[0] = NbTnNext[i];
    avis[1] = elementsEmballes ? marquesExternes[i] : -1;
  }
  marquesExternes.clear();
  int g = 0;
  for (int i = 0; i < nbNoeudsExternes; ++i) {
    if (NbTnNext[i] == 0) continue;
    Equi[g] = Equi[i];
    TnLocNext[g] = TnLocNext[i];
    TnLocNextR[g] = TnLocNextR[i];
    NbTnNext[g] = NbTnNext[i];
    ++g;
  }
  // Ghosts this pass drops: sets and lists built from the list before are stale.
  if (g != nbNoeudsExternes) generationRecouvrement = nouvelleGeneration();
  nbNoeudsExternes = g;
  libereDeriveesMigration();
}

RequetesEchange MaillageT::envoieAvisExternes()
{
  if (!avisEnvoyes) ErreurFatale("Erreur : envoieAvisExternes : avis non prepares (prepareAvisExternes)\n");
  return avisEnvoyes->envoyer();
}

RequetesEchange MaillageT::envoieElements(int partenaire, int n)
{
  const int P = nbProcessusMigration("envoieElements");
  const int L = longueurRecord(nbSommets);
  if (partenaire < 0 || partenaire >= P || n < 0 || static_cast<std::size_t>(n) * L + 1 != tamponEnvoiMigration.size())
    ErreurFatale("Erreur : envoieElements : %d elements pour le processus %d, %zu emballes\n", n, partenaire,
                 tamponEnvoiMigration.empty() ? 0 : (tamponEnvoiMigration.size() - 1) / L);
  // One message per field, each contiguous on both sides, in the order the
  // partner posts them: the partner copies each straight into its rows without
  // waiting on this process, which meanwhile takes the elements out.
  const int V = nbSommets;
  const int longueurs[3] = {2 * n, 2 * V * n, n};
  RequetesEchange requete(3, MPI_REQUEST_NULL);
  const int moi = contexteParallele->donneRang();
  const int* champ = tamponEnvoiMigration.data();
  for (int c = 0; c < 3; ++c) {
    MPI_Isend(champ, longueurs[c], MPI_INT, partenaire, donneTag(partenaire, moi, n * L, genreElements),
              contexteParallele->donneCommunicateur(), &requete[c]);
    champ += longueurs[c];
  }
  return requete;
}

void MaillageT::termineEnvoiElements(RequetesEchange& requete)
{
  attendreMessage(requete);
  tamponEnvoiMigration.clear();
  tamponEnvoiMigration.shrink_to_fit();
}

void MaillageT::litElementsRecus(int n, RequetesEchange& requete)
{
  const int P = nbProcessusMigration("ajouteElementsRecus");
  const int V = nbSommets, L = longueurRecord(V), E = nbElements;
  if (requete.size() != 1 || requete.attendu(0) != n * L)
    ErreurFatale("Erreur : ajouteElementsRecus : aucune reception de %d elements en attente\n", n);
  if (nbElementsTable < E + n)
    ErreurFatale("Erreur : ajouteElementsRecus : %d elements annonces, %d postes\n", n, nbElementsTable - E);
  // The origins, vertices and weights of the records, one message each,
  // straight into their rows (a pair travels as its two ints).
  static_assert(sizeof(Paire) == 2 * sizeof(int), "a pair travels as two ints");
  Paire* t = SimpletB::connectivite.get();
  const int longueurs[3] = {2 * n, 2 * V * n, n};
  void* lignes[3] = {origineElements.get() + E, t + static_cast<std::ptrdiff_t>(E) * V, PoidE.get() + E};
  const int moi = contexteParallele->donneRang(), partenaire = requete.source(0);
  RequetesEchange champs(3, MPI_REQUEST_NULL);
  for (int c = 0; c < 3; ++c) {
    MPI_Irecv(lignes[c], longueurs[c], MPI_INT, partenaire, donneTag(moi, partenaire, n * L, genreElements),
              contexteParallele->donneCommunicateur(), &champs[c]);
    champs.attendReception(c, longueurs[c], MPI_INT, partenaire);
  }
  requete.clear();
  attendreMessage(champs);
  // Node numbers start at 1; an own node must exist here. Every vertex is
  // checked in one branch-free pass; the first wrong one is then looked for.
  const int ici = rang, N = nbNoeuds;
  auto impossible = [&](Paire x) {
    return (x.proc < 0) | (x.proc >= P) | (x.numero < 1) | ((x.proc == ici) & (x.numero > N));
  };
  const Paire* recus = t + static_cast<std::ptrdiff_t>(E) * V;
  int faux = 0;
  for (std::ptrdiff_t e = 0; e < static_cast<std::ptrdiff_t>(n) * V; ++e) faux |= impossible(recus[e]);
  for (int s = 0; faux && s < n; ++s)
    for (int m = 0; m < V; ++m) {
      const Paire x = recus[static_cast<std::ptrdiff_t>(s) * V + m];
      if (impossible(x))
        ErreurFatale("Erreur : ajouteElementsRecus : element recu %d, sommet <%d %d> impossible\n", s, x.numero,
                     x.proc);
    }
}

void MaillageT::ajouteElementsRecus(int n, RequetesEchange& requete)
{
  litElementsRecus(n, requete);
  const int V = nbSommets, E = nbElements;
  const std::ptrdiff_t debut = static_cast<std::ptrdiff_t>(E) * V, fin = static_cast<std::ptrdiff_t>(E + n) * V;
  const Paire* t = SimpletB::connectivite.get();

  // The main contributor: the process named by most new entries (the lowest
  // rank on a tie). The entries name few processes, runs of them the same:
  // a short list searched from the last one met, never a table per process.
  struct Contributeur
  {
    int proc, compte, plusGrand;
  };
  // The current run's figures are kept aside and added to its process's when
  // the run ends.
  std::vector<Contributeur> contributeurs;
  Contributeur enCours{-1, 0, 0};
  auto termineSerie = [&] {
    if (enCours.compte == 0) return;
    std::size_t k = 0;
    while (k < contributeurs.size() && contributeurs[k].proc != enCours.proc) ++k;
    if (k == contributeurs.size()) contributeurs.push_back(Contributeur{enCours.proc, 0, 0});
    contributeurs[k].compte += enCours.compte;
    contributeurs[k].plusGrand = std::max(contributeurs[k].plusGrand, enCours.plusGrand);
  };
  for (std::ptrdiff_t s = debut; s < fin; ++s) {
    const Paire x = t[s];
    if (x.proc == rang) continue;
    if (x.proc != enCours.proc) {
      termineSerie();
      enCours = Contributeur{x.proc, 0, 0};
    }
    ++enCours.compte;
    enCours.plusGrand = std::max(enCours.plusGrand, x.numero);
  }
  termineSerie();
  int c = -1, plusGrandC = 0, entreesC = 0;
  for (const Contributeur& k : contributeurs)
    if (c < 0 || k.compte > entreesC || (k.compte == entreesC && k.proc < c)) {
      c = k.proc;
      entreesC = k.compte;
      plusGrandC = k.plusGrand;
    }

  // Dense table of c, one row per number: the ghost's position in Equi (-1
  // a new ghost, -2 unseen), then head, tail and count of a new ghost's chain.
  struct SommetC
  {
    int position = -2, tete = -1, queue = -1, compte = 0;
  };
  const Paire* equi = Equi.get();
  const Paire* debutC = std::lower_bound(equi, equi + nbNoeudsExternes, Paire(0, c));
  const Paire* finC = std::lower_bound(equi, equi + nbNoeudsExternes, Paire(0, c + 1));
  int borne = c >= 0 ? plusGrandC : 0;
  if (finC != debutC) borne = std::max(borne, (finC - 1)->numero);
  std::vector<SommetC> sommetsC(c >= 0 ? static_cast<std::size_t>(borne) + 1 : 0);
  for (const Paire* x = debutC; x != finC; ++x) sommetsC[x->numero].position = static_cast<int>(x - equi);

  // Each entry goes at the head of its chain; the first one an empty chain
  // takes is its tail. The entries of other processes' nodes that are not
  // ghosts yet wait until those nodes are known; their chains take them in
  // the same order, apart from every other chain.
  const std::ptrdiff_t decalage = static_cast<std::ptrdiff_t>(premierIndice) - 1;
  int* const suivant = Tn.get();
  auto chaine = [&](std::ptrdiff_t s, int* tete, int* queue, int* compte) {
    suivant[s] = *tete;
    if (*tete < 0) *queue = static_cast<int>(s);
    *tete = static_cast<int>(s);
    ++*compte;
  };
  std::vector<std::ptrdiff_t> enAttente;
  int nouveauxC = 0;
  for (std::ptrdiff_t s = debut; s < fin; ++s) {
    const Paire x = t[s];
    if (x.proc == rang) {
      const std::ptrdiff_t ligne = x.numero + decalage;
      chaine(s, &BufTnLoc[ligne], &BufTnLocR[ligne], &BufNbTn[ligne]);
    } else if (x.proc == c && sommetsC[x.numero].position < 0) {
      SommetC& sommet = sommetsC[x.numero];
      if (sommet.position == -2) ++nouveauxC;
      sommet.position = -1;
      chaine(s, &sommet.tete, &sommet.queue, &sommet.compte);
    } else {
      const int g = x.proc == c ? sommetsC[x.numero].position : rechercheDichotomiquePaire(x, nbNoeudsExternes, equi);
      if (g >= 0)
        chaine(s, &TnLocNext[g], &TnLocNextR[g], &NbTnNext[g]);
      else
        enAttente.push_back(s);
    }
  }

  // The other processes: sorted numbers not yet ghosts, with head, tail and
  // count.
  struct ChainesAutres
  {
    std::vector<int> numeros, tetes, queues, comptes;
  };
  std::map<int, ChainesAutres> autres;
  for (std::ptrdiff_t s : enAttente) autres[t[s].proc].numeros.push_back(t[s].numero);
  std::size_t nouveauxAutres = 0;
  for (auto& [p, chaines] : autres) {
    std::vector<int>& numeros = chaines.numeros;
    std::sort(numeros.begin(), numeros.end());
    numeros.erase(std::unique(numeros.begin(), numeros.end()), numeros.end());
    chaines.tetes.assign(numeros.size(), -1);
    chaines.queues.assign(numeros.size(), -1);
    chaines.comptes.assign(numeros.size(), 0);
    nouveauxAutres += numeros.size();
  }
  for (std::ptrdiff_t s : enAttente) {
    ChainesAutres& chaines = autres.find(t[s].proc)->second;
    const int i = rechercheDichotomique(t[s].numero, static_cast<int>(chaines.numeros.size()), chaines.numeros.data());
    chaine(s, &chaines.tetes[i], &chaines.queues[i], &chaines.comptes[i]);
  }

  // New ghosts, by process then number.
  nouveauxExternes.clear();
  teteNouveaux.clear();
  queueNouveaux.clear();
  nbTnNouveaux.clear();
  const std::size_t nouveaux = nouveauxAutres + static_cast<std::size_t>(nouveauxC);
  nouveauxExternes.reserve(nouveaux);
  teteNouveaux.reserve(nouveaux);
  queueNouveaux.reserve(nouveaux);
  nbTnNouveaux.reserve(nouveaux);
  auto ajouteNouveau = [&](Paire x, int tete, int queue, int compte) {
    nouveauxExternes.push_back(x);
    teteNouveaux.push_back(tete);
    queueNouveaux.push_back(queue);
    nbTnNouveaux.push_back(compte);
  };
  auto ajouteAutres = [&](int p, const ChainesAutres& chaines) {
    for (std::size_t i = 0; i < chaines.numeros.size(); ++i)
      ajouteNouveau(Paire(chaines.numeros[i], p), chaines.tetes[i], chaines.queues[i], chaines.comptes[i]);
  };
  auto it = autres.begin();
  for (; it != autres.end() && it->first < c; ++it) ajouteAutres(it->first, it->second);
  for (int numero = 0; numero < static_cast<int>(sommetsC.size()); ++numero)
    if (sommetsC[numero].position == -1)
      ajouteNouveau(Paire(numero, c), sommetsC[numero].tete, sommetsC[numero].queue, sommetsC[numero].compte);
  for (; it != autres.end(); ++it) ajouteAutres(it->first, it->second);
  termineElementsRecus(n);
}

void MaillageT::ajouteElementsRecus(int n, RequetesEchange& requete, ParListes)
{
  litElementsRecus(n, requete);
  const int V = nbSommets, E = nbElements;
  const std::ptrdiff_t debut = static_cast<std::ptrdiff_t>(E) * V, fin = static_cast<std::ptrdiff_t>(E + n) * V;
  const Paire* t = SimpletB::connectivite.get();
  // Per process, the nodes met that are not ghosts yet: number -> chain.
  struct Chaine
  {
    int tete = -1, queue = -1, compte = 0;
  };
  std::map<int, std::map<int, Chaine>> listes;
  for (std::ptrdiff_t s = debut; s < fin; ++s) {
    const Paire x = t[s];
    const int entree = static_cast<int>(s);
    int* tete = nullptr;
    int* queue = nullptr;
    int* compte = nullptr;
    if (x.proc == rang) {
      tete = teteChaine(x);
      queue = queueChaine(x);
      compte = compteChaine(x);
    } else {
      const int g = rechercheDichotomiquePaire(x, nbNoeudsExternes, Equi.get());
      if (g >= 0) {
        tete = &TnLocNext[g];
        queue = &TnLocNextR[g];
        compte = &NbTnNext[g];
      } else {
        Chaine& chaine = listes[x.proc][x.numero];
        tete = &chaine.tete;
        queue = &chaine.queue;
        compte = &chaine.compte;
      }
    }
    Tn[s] = *tete;
    if (*tete < 0) *queue = entree;
    *tete = entree;
    ++*compte;
  }
  nouveauxExternes.clear();
  teteNouveaux.clear();
  queueNouveaux.clear();
  nbTnNouveaux.clear();
  for (const auto& [p, liste] : listes)
    for (const auto& [numero, chaine] : liste) {
      nouveauxExternes.emplace_back(numero, p);
      teteNouveaux.push_back(chaine.tete);
      queueNouveaux.push_back(chaine.queue);
      nbTnNouveaux.push_back(chaine.compte);
    }
  termineElementsRecus(n);
}

void MaillageT::termineElementsRecus(int n)
{
  const int V = nbSommets, E = nbElements;
  const std::ptrdiff_t debut = static_cast<std::ptrdiff_t>(E) * V, fin = static_cast<std::ptrdiff_t>(E + n) * V;
  nbNouveauxExternes = static_cast<int>(nouveauxExternes.size());
  // An entry follows the head it found, made before it: in one ascending
  // sweep each entry's previous link is reset before a later entry sets it.
  const int* const suivant = Tn.get();
  int* const precedent = TnR.get();
  for (std::ptrdiff_t s = debut; s < fin; ++s) {
    precedent[s] = -premierIndice;
    if (suivant[s] >= 0) precedent[suivant[s]] = static_cast<int>(s);
  }
  nbElements = E + n;
}

void MaillageT::fusionneNouveauxExternes(int garder)
{
  const int total = garder + nbNouveauxExternes;
  std::unique_ptr<Paire[]> equi(new Paire[total > 0 ? total : 1]);
  std::unique_ptr<int[]> tetes(new int[total > 0 ? total : 1]), queues(new int[total > 0 ? total : 1]),
      comptes(new int[total > 0 ? total : 1]);
  int a = 0, b = 0;
  for (int i = 0; i < total; ++i) {
    if (b >= nbNouveauxExternes || (a < garder && Equi[a] < nouveauxExternes[b])) {
      equi[i] = Equi[a];
      tetes[i] = TnLocNext[a];
      queues[i] = TnLocNextR[a];
      comptes[i] = NbTnNext[a];
      ++a;
    } else {
      equi[i] = nouveauxExternes[b];
      tetes[i] = teteNouveaux[b];
      queues[i] = queueNouveaux[b];
      comptes[i] = nbTnNouveaux[b];
      ++b;
    }
  }
  Equi = std::move(equi);
  TnLocNext = std::move(tetes);
  TnLocNextR = std::move(queues);
  NbTnNext = std::move(comptes);
  nbNoeudsExternes = total;
  if (nbNouveauxExternes > 0) generationRecouvrement = nouvelleGeneration();
  nouveauxExternes.clear();
  teteNouveaux.clear();
  queueNouveaux.clear();
  nbTnNouveaux.clear();
  nouveauxExternes.shrink_to_fit();
  teteNouveaux.shrink_to_fit();
  queueNouveaux.shrink_to_fit();
  nbTnNouveaux.shrink_to_fit();
}

bool MaillageT::appliqueAvisExternes(RequetesEchange& requetes, const Vois& R, const Vois* emetteurs)
{
  const int P = nbProcessusMigration("appliqueAvisExternes");
  if (!avisRecus) ErreurFatale("Erreur : appliqueAvisExternes : avis non attendus (prepareEchangeElements)\n");
  avisRecus->attendre(requetes);
  if (procsNoeuds.empty()) {
    if (R.donneNbVois() > 0)
      ErreurFatale("Erreur : appliqueAvisExternes : les listes de partage des noeuds n'existent pas\n");
    procsNoeuds.assign(static_cast<std::size_t>(premierIndice) + nbNoeudsTable, nullptr);
  }
  // Notices come from the processes of E (R itself when no part is given): a
  // holder outside it kept its elements, so its ghosts are as they were.
  const Vois& E = emetteurs ? *emetteurs : R;
  if (avisRecus->donneNbVoisins() != E.donneNbVois())
    ErreurFatale("Erreur : appliqueAvisExternes : avis attendus de %d processus, %d emetteurs\n",
                 avisRecus->donneNbVoisins(), E.donneNbVois());
  std::vector<int> curseurs(E.donneNbVois(), 0);
  std::vector<int> retraits, ajouts;
  bool modifiees = false;
  NoeudListe** listes = donneProcsNoeuds();
  for (int i = 0; i <= nbNoeuds && E.donneNbVois() > 0; ++i) {
    retraits.clear();
    ajouts.clear();
    for (const NoeudListe* q = listes[i]; q; q = q->suivant) {
      const int p = q->valeur;
      const int j = E.positionRang(p);
      if (j < 0 && emetteurs && R.positionRang(p) >= 0) continue;
      if (j < 0 || curseurs[j] >= avisRecus->nbEntites(j))
        ErreurFatale("Erreur : appliqueAvisExternes : le noeud %d est partage avec le processus %d, qui n'envoie pas "
                     "d'avis pour lui\n", i, p);
      const int* avis = avisRecus->entite(j, curseurs[j]++);
      if (avis[0] == 0 && std::find(retraits.begin(), retraits.end(), p) == retraits.end()) retraits.push_back(p);
      const int d = avis[1];
      if (d != -1 && d != rang && !positionDansListe(listes[i], d) &&
          std::find(ajouts.begin(), ajouts.end(), d) == ajouts.end()) {
        if (d < 0 || d >= P) ErreurFatale("Erreur : appliqueAvisExternes : destination %d du noeud %d\n", d, i);
        ajouts.push_back(d);
      }
    }
    for (int p : retraits) retireDeListe(listes[i], p);
    for (int d : ajouts) ajouteEnTete(listes[i], d);
    if (!retraits.empty() || !ajouts.empty()) modifiees = true;
  }
  for (int j = 0; j < E.donneNbVois(); ++j)
    if (curseurs[j] != avisRecus->nbEntites(j))
      ErreurFatale("Erreur : appliqueAvisExternes : %d avis du processus %d, %d noeuds partages avec lui\n",
                   avisRecus->nbEntites(j), E.donneVoisin(j), curseurs[j]);
  avisRecus.reset();

  // Own nodes of the elements sent (none when this process sent none).
  if (elementsEmballes) {
    const int fin = std::min(nbNoeuds + 1, static_cast<int>(marquesNoeuds.size()));
    for (int i = prochaineMarque(marquesNoeuds.data(), 0, fin); i < fin;
         i = prochaineMarque(marquesNoeuds.data(), i + 1, fin))
      if (!positionDansListe(listes[i], marquesNoeuds[i])) {
        ajouteEnTete(listes[i], marquesNoeuds[i]);
        modifiees = true;
      }
  }
  elementsEmballes = false;
  marquesNoeuds.clear();
  marquesNoeuds.shrink_to_fit();
  marquesExternes.clear();
  marquesExternes.shrink_to_fit();

  if (nbNouveauxExternes > 0) fusionneNouveauxExternes(nbNoeudsExternes);
  libereDeriveesMigration();
  return modifiees;
}

void MaillageT::termineAvisExternes(RequetesEchange& requetes)
{
  if (avisEnvoyes) avisEnvoyes->attendre(requetes);
  avisEnvoyes.reset();
}

// --- Operations of the family that the pass does not use ----------------------------

void MaillageT::permuteElements(int i, int j)
{
  nbProcessusMigration("permuteElements");
  if (i < 0 || j < 0 || i >= nbElements || j >= nbElements)
    ErreurFatale("Erreur : permuteElements : elements %d et %d hors de 0..%d\n", i, j, nbElements - 1);
  if (i == j) return;
  const int V = nbSommets;
  Paire* t = SimpletB::connectivite.get();
  auto image = [&](int e) {
    if (e < 0) return e;
    if (e / V == i) return j * V + e % V;
    if (e / V == j) return i * V + e % V;
    return e;
  };
  // The entries of both rows and their chain neighbours, with their links
  // before the swap; every link among them is rewritten through the image.
  std::vector<int> touchees;
  for (int m = 0; m < V; ++m)
    for (int e : {i * V + m, j * V + m}) {
      touchees.push_back(e);
      if (Tn[e] >= 0) touchees.push_back(Tn[e]);
      if (TnR[e] >= 0) touchees.push_back(TnR[e]);
    }
  std::sort(touchees.begin(), touchees.end());
  touchees.erase(std::unique(touchees.begin(), touchees.end()), touchees.end());
  std::vector<std::pair<int, int>> liens;
  for (int e : touchees) liens.emplace_back(Tn[e], TnR[e]);
  for (std::size_t k = 0; k < touchees.size(); ++k) {
    const int e = touchees[k];
    Tn[image(e)] = image(liens[k].first);
    TnR[image(e)] = image(liens[k].second);
  }
  for (std::size_t k = 0; k < touchees.size(); ++k) {
    const int e = touchees[k];
    if (e / V != i && e / V != j) continue;
    if (liens[k].second < 0) *teteChaine(t[e]) = image(e);
    if (liens[k].first < 0) *queueChaine(t[e]) = image(e);
  }
  for (int m = 0; m < V; ++m) std::swap(t[i * V + m], t[j * V + m]);
  std::swap(origineElements[i], origineElements[j]);
  std::swap(PoidE[i], PoidE[j]);
}

void MaillageT::ajusteElements()
{
  const int E = nbElements, V = nbSommets;
  redimensionne(origineElements, E, E, Paire(0, 0));
  redimensionne(SimpletB::connectivite, static_cast<std::ptrdiff_t>(E) * V, static_cast<std::ptrdiff_t>(E) * V,
                Paire(0, 0));
  nbElementsTable = E;
}

std::vector<int> MaillageT::choisitElementsVers(int n, int p)
{
  nbProcessusMigration("choisitElementsVers");
  const int E = nbElements, V = nbSommets;
  if (n < 0 || n > E) ErreurFatale("Erreur : choisitElementsVers : %d elements demandes sur %d\n", n, E);
  const Paire* t = SimpletB::connectivite.get();
  NoeudListe** listes = donneProcsNoeuds();
  // Shared with p: an own node p holds, or a ghost p owns. Own nodes by
  // number, ghosts after them by position.
  const int base = nbNoeuds + 1;
  auto indice = [&](Paire s) { return s.proc == rang ? s.numero : base + positionExterne(s, "choisitElementsVers"); };
  std::vector<char> partage(static_cast<std::size_t>(base) + nbNoeudsExternes, 0);
  for (int k = 1; k <= nbNoeuds; ++k)
    if (listes && positionDansListe(listes[k], p)) partage[k] = 1;
  for (int g = 0; g < nbNoeudsExternes; ++g)
    if (Equi[g].proc == p) partage[static_cast<std::size_t>(base) + g] = 1;

  // Buckets by score, each a doubly linked list; the last element of a bucket
  // is the one added last.
  std::vector<int> score(E, 0), avant(E, -1), apres(E, -1), fin(V + 1, -1);
  std::vector<int> cles(E), ordre(E);
  for (int e = 0; e < E; ++e) {
    for (int m = 0; m < V; ++m) score[e] += partage[indice(t[e * V + m])];
    cles[e] = score[e];
    ordre[e] = e;
  }
  triRapideEntiers(0, E - 1, cles.data(), ordre.data());
  auto retire = [&](int e) {
    if (avant[e] >= 0) apres[avant[e]] = apres[e];
    if (apres[e] >= 0)
      avant[apres[e]] = avant[e];
    else
      fin[score[e]] = avant[e];
    avant[e] = apres[e] = -1;
  };
  auto pousse = [&](int e) {
    avant[e] = fin[score[e]];
    apres[e] = -1;
    if (fin[score[e]] >= 0) apres[fin[score[e]]] = e;
    fin[score[e]] = e;
  };
  for (int k = 0; k < E; ++k) pousse(ordre[k]);

  std::vector<int> choix(E, 0);
  std::vector<char> pris(E, 0);
  int haut = V;
  for (int c = 0; c < n; ++c) {
    while (haut > 0 && fin[haut] < 0) --haut;
    const int e = fin[haut];
    retire(e);
    pris[e] = 1;
    choix[e] = p;
    for (int m = 0; m < V; ++m) {
      const Paire s = t[e * V + m];
      char& vu = partage[indice(s)];
      if (vu) continue;
      vu = 1;
      for (int x = *teteChaine(s); x >= 0; x = Tn[x]) {
        const int voisin = x / V;
        if (pris[voisin] || score[voisin] >= V) continue;
        retire(voisin);
        ++score[voisin];
        pousse(voisin);
        haut = std::max(haut, score[voisin]);
      }
    }
  }
  return choix;
}

} // namespace KvPartitionnement
