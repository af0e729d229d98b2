// petscsys.h first: the exchanges below go through PETSc's logged MPI calls.
#include <petscsys.h>

#include "modeles/grains/ModeleIndicesPhases.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/grains/MembresNumerotes.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/TamponEchange.h"
#include "parallele/VoisinagePar.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

using KvPartitionnement::VoisinagePar;

// Refusals of the data: every process meets them at the same point.
#define ARRET(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

namespace {

MPI_Comm communicateur() { return contexteParallele->donneCommunicateur(); }

void compteEnvoi(int nombre, MPI_Datatype type)
{
  ++statistiquesEchanges().messagesEnvoyes;
  compteOctets(&statistiquesEchanges().octetsEnvoyes, nombre, type);
}

void compteReception(int nombre, MPI_Datatype type)
{
  ++statistiquesEchanges().messagesRecus;
  compteOctets(&statistiquesEchanges().octetsRecus, nombre, type);
}

// A count of ints announced by process q for records of two ints.
void verifieCompte(long long compte, int q, const char* quoi)
{
  // The bound is INT_MAX because MPI takes its counts as int. Example: 6 announces three records,
  // while 7 would leave half a record and stops the run.
  if (compte < 0 || compte % 2 != 0 || compte > INT_MAX)
    ErreurFatale("Erreur : ModeleIndicesPhases : %lld entiers de %s annonces par le processus %d\n", compte, quoi, q);
}

} // namespace

ModeleIndicesPhases::ModeleIndicesPhases(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleIndicesPhases::ModeleIndicesPhases(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  lireSiPresente(*bloc, "Data.ChoixMultiple", nomChoix);
  lireSiPresente(*bloc, "Data.ExclureMatrice", exclureMatrice);
  // A missing key only warns here and construction goes on. An empty parameter list then makes
  // listePaires return no pair, so a solve labels nothing; an empty solution list stops the run in
  // listePaires as soon as there is a member to label.
  auto manque = [](const char* cle) {
    if (estProcesseurMaitre()) std::printf("Attention : la cle %s n'existe pas!!!\n", cle);
  };
  // Both counts must be read before the name lists, since they decide whether one or two words are
  // taken from each list.
  if (!lireSiPresente(*bloc, "Data.NbChampParametre", nbChampParametre)) manque("NbChampParametre");
  if (!lireSiPresente(*bloc, "Data.NbChampSolution", nbChampSolution)) manque("NbChampSolution");
  // The second word of each list is read only when its count asks for it.
  if (bloc->existeCle("Data.ChampParametre"))
    nomsParametres = lireValeursCle<std::string>(*bloc, "Data.ChampParametre", nbChampParametre > 1 ? 2 : 1, nom.c_str());
  else
    manque("ChampParametre");
  if (bloc->existeCle("Data.ChampSolution"))
    nomsSolutions = lireValeursCle<std::string>(*bloc, "Data.ChampSolution", nbChampSolution > 1 ? 2 : 1, nom.c_str());
  else
    manque("ChampSolution");
}

ModeleIndicesPhases::ModeleIndicesPhases() = default;

ModeleIndicesPhases::~ModeleIndicesPhases() = default;

// Builds one Paire per retained member of the first parameter name, in the order of
// membres.indices, with the same member index applied to the label, offset and count names. It
// runs again at each solve and gives fields to work on, without touching their values.
std::vector<ModeleIndicesPhases::Paire> ModeleIndicesPhases::listePaires() const
{
  std::vector<Paire> paires;
  if (nomsParametres.empty()) return paires;
  const MembresNumerotes membres = membresRetenus(*this, nomsParametres[0], nomChoix);
  std::vector<int> indices = membres.indices;
  // A lone field is carried as index -1, so the loop below still runs once and nomMembre receives
  // -1 instead of a member number.
  if (membres.seul) indices = {-1};
  for (int k : indices) {
    Paire p;
    p.indicatrice = donneChampParametre(nomMembre(nomsParametres[0], k).c_str());
    // Stops the run both when the list has no j-th name and when no local field bears the name
    // built from it, so what it returns is never null.
    auto local = [&](const std::vector<std::string>& noms, std::size_t j, const char* role) {
      if (noms.size() <= j)
        ARRET("Erreur : ModeleIndicesPhases %s : pas de nom de champ %s (Data.ChampSolution)\n", nom.c_str(), role);
      const std::string n = nomMembre(noms[j], k);
      Champ_Par* c = donneChampLocal(n.c_str());
      if (!c) ARRET("Erreur : ModeleIndicesPhases %s : le champ %s %s n'existe pas\n", nom.c_str(), role, n.c_str());
      return c;
    };
    p.etiquette = local(nomsSolutions, 0, "des etiquettes");
    if (nbChampParametre > 1) {
      const std::string n = nomMembre(nomsParametres[1], k);
      p.decalage = donneChampParametre(n.c_str());
      if (!p.decalage)
        ARRET("Erreur : ModeleIndicesPhases %s : le champ de decalage %s n'existe pas\n", nom.c_str(), n.c_str());
    }
    if (nbChampSolution > 1) p.nombre = local(nomsSolutions, 1, "du nombre d'etiquettes");
    paires.push_back(p);
  }
  return paires;
}

// Pairs are labelled one after the other and independently: the numbering starts again at 1 for
// each, and only the pair's offset field shifts it.
void ModeleIndicesPhases::Resoudre()
{
  Modele::Resoudre();
  const double debut = MPI_Wtime();
  const std::vector<Paire> paires = listePaires();
  for (std::size_t k = 0; k < paires.size(); ++k) {
    if (estProcesseurMaitre()) std::printf("               -> Tagging %d sur %d\n", static_cast<int>(k) + 1,
                                           static_cast<int>(paires.size()));
    etiquettePaire(paires[k]);
  }
  const double duree = MPI_Wtime() - debut;
  tempsCumule += duree;
  if (modeVerbeux && estProcesseurMaitre() && affichage == 1)
    std::printf("Temps de Resolution= %g soit cumule=%g\n", duree, tempsCumule);
}

// Labels the connected sets of member nodes of one pair. Each process first floods its own nodes
// and gets local labels 1, 2, ...; with several processes, the contacts across boundaries become
// edges of a graph whose vertices are the local sets, the master numbers the connected components
// of that graph, and each process replaces its local labels by the numbers received. The offset
// and the count come last, since they need the final numbering. Throughout, c is the next free
// label, one above the highest in use.
void ModeleIndicesPhases::etiquettePaire(const Paire& paire)
{
  KvPartitionnement::MaillageT* m = donnePartitionnement() ? donnePartitionnement()->donneMaillage() : nullptr;
  if (!m) ARRET("Erreur : ModeleIndicesPhases %s : pas de maillage (Dependance.Maillage)\n", nom.c_str());
  // Label entity i is node i: both fields must be node fields of this mesh.
  const int debutNoeuds = m->donnePremierIndice();
  const int finNoeuds = debutNoeuds + m->donneNbNoeuds();
  // The loops below use one index range for both fields, and the neighbour table speaks of the
  // same nodes, so the ranges must match exactly, not merely have equal lengths.
  for (const Champ_Par* c : {paire.indicatrice, paire.etiquette})
    if (c->getSupport() != SupportP1 || !c->getValeurs() || c->getIndiceDebut() != debutNoeuds ||
        c->getIndiceFin() != finNoeuds)
      ARRET("Erreur : ModeleIndicesPhases %s : le champ %s n'est pas un champ aux noeuds du maillage du modele\n",
            nom.c_str(), c->donneNom());
  for (const Champ_Par* c : {paire.decalage, paire.nombre})
    if (c && (!c->estConstant() || !c->getValeurs()))
      ARRET("Erreur : ModeleIndicesPhases %s : le champ %s doit etre constant (P0C)\n", nom.c_str(), c->donneNom());

  // Members -1, others 0: only an exact 1 is a member.
  etiquettes = paire.etiquette;
  // The label field doubles as the visit state of the flood: -1 is a member still waiting, 0 a
  // node outside the sets, a positive value a label already given. No separate marker array is
  // needed as long as labels start at 1.
  for (int i = debutNoeuds; i < finNoeuds; ++i)
    etiquettes->donneValeurs(i)[0] = paire.indicatrice->getValeur(i, 0) == 1.0 ? -1.0 : 0.0;

  const int P = contexteParallele ? contexteParallele->donneNbProcesseurs() : 1;
  // One container per rank, emptied for this pair; it must be sized before the flood, because
  // etiquetteNoeud indexes it by the rank of the neighbour.
  contacts.assign(static_cast<std::size_t>(P), {});
  int c = 1;
  {
    // The neighbour table serves the flood alone; the enclosing block frees it before the
    // exchanges allocate their buffers.
    std::unique_ptr<VoisinagePar> voisinage(new VoisinagePar(*m));
    // A table that could not be built would leave the sets unconnected.
    if (!voisinage->estCalcule())
      ErreurFatale("Erreur : ModeleIndicesPhases %s : le voisinage des noeuds n'a pas pu etre construit\n",
                   nom.c_str());
    // Each node still at -1 starts a new set. Example: members 10, 11 and 14, with 10 and 11
    // adjacent, get labels 1, 1 and 2, and c ends at 3.
    for (int i = debutNoeuds; i < finNoeuds; ++i)
      if (etiquettes->getValeur(i, 0) == -1.0) propageEtiquette(*voisinage, i, c++);
  }

  if (P > 1) {
    // The steps from here to the diffusion contain collectives, so a process without any member
    // node must go through them as well. The sizes are exchanged first, as the argument of the
    // call that uses them.
    echangeContacts(echangeTailles(), c);
    rassembleAretes();
    // The 0 of the other ranks is a placeholder, overwritten by the broadcast in
    // diffuseNumerotation.
    const int n = estProcesseurMaitre() ? numeroteGraphe() : 0;
    std::vector<int> numeros;
    c = diffuseNumerotation(n, numeros, c);
    // Local label h is the index into numeros; nodes at 0 are skipped and stay outside the sets.
    for (int i = debutNoeuds; i < finNoeuds; ++i) {
      const int h = static_cast<int>(etiquettes->getValeur(i, 0));
      if (h > 0) etiquettes->donneValeurs(i)[0] = numeros[h];
    }
    // The edges are not emptied anywhere else, so those left here would join the graph of the next
    // pair.
    aretes.clear();
    numerotation.clear();
  }
  contacts.clear();

  // The offset is the label the first set receives. Example: with value 5 and three sets, o = 4,
  // labels 1 to 3 become 5 to 7 and c goes from 4 to 8. Nodes at 0 are not shifted.
  if (paire.decalage) {
    const int o = static_cast<int>(paire.decalage->getValeur(0, 0)) - 1;
    for (int i = debutNoeuds; i < finNoeuds; ++i)
      if (etiquettes->getValeur(i, 0) > 0) etiquettes->donneValeurs(i)[0] += o;
    c += o;
  }
  // Without offset, three sets leave c = 4: the field receives 3 when exclureMatrice is set and 4
  // otherwise. An offset is included in the value, which is then the highest label, or one more.
  if (paire.nombre) paire.nombre->donneValeurs(0)[0] = exclureMatrice != 0 ? c - 1 : c;
  // The copies of the own labels on the other processes.
  etiquettes->miseAJourRecouvrement();
  etiquettes = nullptr;
}

// Floods the set containing node i with label c, using an explicit stack so that the depth of a
// large set does not weigh on the call stack. The order of the visit does not change the result,
// since every node reached gets the same c.
void ModeleIndicesPhases::propageEtiquette(const VoisinagePar& voisinage, int i, int c)
{
  // A node may be pushed more than once; it is labelled when first popped.
  std::vector<int> pile{i};
  while (!pile.empty()) {
    const int x = pile.back();
    pile.pop_back();
    if (etiquettes->getValeur(x, 0) != -1.0) continue;
    etiquetteNoeud(voisinage, x, c, pile);
  }
}

// Labels x and stacks its waiting neighbours. The label is written first, so x no longer reads as
// -1 when its neighbours are visited and is not stacked again through them.
void ModeleIndicesPhases::etiquetteNoeud(const VoisinagePar& voisinage, int x, int c, std::vector<int>& pile)
{
  etiquettes->donneValeurs(x)[0] = c;
  const int* loc = voisinage.voisinsLoc(x);
  for (int j = 0; j < voisinage.nbVoisinsLoc(x); ++j)
    if (etiquettes->getValeur(loc[j], 0) == -1.0) pile.push_back(loc[j]);
  // Contacts go to the higher ranks only: every contact across a boundary
  // is seen from both sides, and the lower-ranked side reports it.
  const int r = contexteParallele ? contexteParallele->donneRang() : 0;
  // A contact pairs the neighbour's index on its own process with the local label c. Whether that
  // node is a member is unknown here; the receiver drops the contact if it is not.
  const KvPartitionnement::PairOO<int, int>* ext = voisinage.voisinsExt(x);
  for (int j = 0; j < voisinage.nbVoisinsExt(x); ++j)
    if (ext[j].proc > r) contacts[ext[j].proc].insert(Contact(ext[j].numero, c));
}

// Tells each process how many ints of contacts it will receive from each other one. The sizes
// count ints, not contacts: three contacts are announced as 6. It must follow the flood, which
// fills contacts.
std::vector<int> ModeleIndicesPhases::echangeTailles() const
{
  const int P = contexteParallele->donneNbProcesseurs();
  std::vector<int> envoyes(static_cast<std::size_t>(P)), recus(static_cast<std::size_t>(P));
  for (int q = 0; q < P; ++q) {
    const std::size_t n = 2 * contacts[q].size();
    if (n > INT_MAX) ErreurFatale("Erreur : ModeleIndicesPhases %s : trop de contacts\n", nom.c_str());
    envoyes[q] = static_cast<int>(n);
  }
  // One int per pair of processes, in one collective.
  MPI_Alltoall(envoyes.data(), 1, MPI_INT, recus.data(), 1, MPI_INT, communicateur());
  ++statistiquesEchanges().collectives;
  return recus;
}

// Sends the contacts to the higher ranks and turns those received into graph edges. A local set is
// known globally as label * P + rank, which is unique and can be undone: with P = 4, label 3 on
// rank 1 is 13, and 13 / 4 = 3, 13 % 4 = 1. Each local set also enters as an edge to itself, so
// that a set touching no other process still becomes a vertex and gets a number.
void ModeleIndicesPhases::echangeContacts(const std::vector<int>& tailles, int nbEtiquettes)
{
  const int P = contexteParallele->donneNbProcesseurs();
  const int r = contexteParallele->donneRang();
  const int genre = KvPartitionnement::genreEntiers;
  std::vector<std::vector<int>> recus(static_cast<std::size_t>(P)), envois(static_cast<std::size_t>(P));
  KvPartitionnement::RequetesEchange receptions(static_cast<std::size_t>(P), MPI_REQUEST_NULL);
  KvPartitionnement::RequetesEchange envoisEnCours(static_cast<std::size_t>(P), MPI_REQUEST_NULL);
  // Only lower ranks send contacts here; every count is checked before it
  // sizes a receive.
  for (int q = 0; q < P; ++q) {
    if (q == r || tailles[q] == 0) continue;
    verifieCompte(tailles[q], q, "contacts");
    if (q > r) ErreurFatale("Erreur : ModeleIndicesPhases : contacts annonces par le processus %d de rang superieur\n", q);
    recus[q].resize(static_cast<std::size_t>(tailles[q]));
    MPI_Irecv(recus[q].data(), tailles[q], MPI_INT, q, donneTag(q, r, tailles[q], genre), communicateur(),
              &receptions[q]);
    receptions.attendReception(static_cast<std::size_t>(q), tailles[q], MPI_INT, q);
    compteReception(tailles[q], MPI_INT);
  }
  // The buffers in envois must stay alive and unchanged until the waits below, as the sends do not
  // block.
  for (int q = 0; q < P; ++q) {
    if (q == r || contacts[q].empty()) continue;
    for (const Contact& x : contacts[q]) {
      envois[q].push_back(static_cast<int>(x.first));
      envois[q].push_back(static_cast<int>(x.second));
    }
    const int n = static_cast<int>(envois[q].size());
    MPI_Isend(envois[q].data(), n, MPI_INT, q, donneTag(r, q, n, genre), communicateur(), &envoisEnCours[q]);
    compteEnvoi(n, MPI_INT);
  }
  // Both waits must come before the loop over recus, whose contents are undefined until the
  // receives complete.
  KvPartitionnement::attendreMessage(envoisEnCours);
  KvPartitionnement::attendreMessage(receptions);

  // Local label j is the global vertex j P + r.
  for (long long j = 1; j < nbEtiquettes; ++j) aretes.insert(Contact(j * P + r, j * P + r));
  const int debutNoeuds = etiquettes->getIndiceDebut(), finNoeuds = etiquettes->getIndiceFin();
  for (int q = 0; q < P; ++q)
    for (std::size_t k = 0; k < recus[q].size(); k += 2) {
      const int n = recus[q][k], l = recus[q][k + 1];
      if (n < debutNoeuds || n >= finNoeuds || l < 1)
        ErreurFatale("Erreur : ModeleIndicesPhases : contact (%d, %d) du processus %d hors des noeuds %d..%d\n", n, l,
                     q, debutNoeuds, finNoeuds - 1);
      // The contact names a node of this process, whose label is final for the local phase because
      // the flood is over; 0 means no member, hence no edge. Example with P = 4: label 2 of rank 0
      // touching a node labelled 3 on rank 1 gives the edge (8, 13).
      const long long m = static_cast<long long>(etiquettes->getValeur(n, 0));
      if (m != 0) aretes.insert(Contact(static_cast<long long>(l) * P + q, m * P + r));
    }
}

// Brings the edges of all processes into the master's aretes; on the other ranks the container
// keeps the local edges. Each edge travels as two consecutive integers.
void ModeleIndicesPhases::rassembleAretes()
{
  const int P = contexteParallele->donneNbProcesseurs();
  const int maitre = contexteParallele->donneMaitre();
  const bool estMaitre = contexteParallele->donneRang() == maitre;
  const std::size_t n = 2 * aretes.size();
  if (n > INT_MAX) ErreurFatale("Erreur : ModeleIndicesPhases %s : trop d'aretes\n", nom.c_str());
  std::vector<long long> miennes;
  miennes.reserve(n);
  for (const Contact& a : aretes) {
    miennes.push_back(a.first);
    miennes.push_back(a.second);
  }
  // The master keeps its own edges and takes the others' (counts first).
  int compte = estMaitre ? 0 : static_cast<int>(n);
  // Both arrays stay empty outside the master, where MPI ignores the receive arguments of a
  // gather.
  std::vector<int> comptes(estMaitre ? static_cast<std::size_t>(P) : 0), debuts(comptes.size());
  MPI_Gather(&compte, 1, MPI_INT, comptes.data(), 1, MPI_INT, maitre, communicateur());
  long long total = 0;
  for (int q = 0; q < static_cast<int>(comptes.size()); ++q) {
    verifieCompte(comptes[q], q, "aretes");
    debuts[q] = static_cast<int>(total);
    total += comptes[q];
    // Checked after each addition, so that the displacement stored for the next rank still fits in
    // an int.
    if (total > INT_MAX) ErreurFatale("Erreur : ModeleIndicesPhases %s : trop d'aretes\n", nom.c_str());
  }
  // The extra element keeps the buffer non-empty even when nothing is received; it is never read,
  // as the loop below stops at total.
  std::vector<long long> recues(static_cast<std::size_t>(total) + 1);
  MPI_Gatherv(miennes.data(), compte, MPI_LONG_LONG, recues.data(), comptes.data(), debuts.data(), MPI_LONG_LONG,
              maitre, communicateur());
  statistiquesEchanges().collectives += 2;
  for (long long k = 0; k + 1 < total; k += 2) aretes.insert(Contact(recues[k], recues[k + 1]));
}

// Gives number n to every vertex reachable from v. A vertex is numbered when it is pushed, not
// when it is popped, so it enters the stack once at most. n must not be 0, which marks a vertex
// not yet reached.
void ModeleIndicesPhases::parcoursGraphe(int v, int n, const std::vector<long long>& debuts,
                                         const std::vector<int>& voisins, std::vector<int>& numeros) const
{
  std::vector<int> pile{v};
  numeros[v] = n;
  while (!pile.empty()) {
    const int x = pile.back();
    pile.pop_back();
    for (long long k = debuts[x]; k < debuts[x + 1]; ++k) {
      const int w = voisins[k];
      // A vertex already numbered keeps its number.
      if (numeros[w] == 0) {
        numeros[w] = n;
        pile.push_back(w);
      }
    }
  }
}

// Numbers the connected components of the gathered graph, on the master only, and leaves (global
// set, number) pairs in numerotation. Like c, the value returned is one above the highest number.
int ModeleIndicesPhases::numeroteGraphe()
{
  // Vertices: the a of every (a, a), ascending.
  std::vector<long long> sommets;
  for (const Contact& a : aretes)
    if (a.first == a.second) sommets.push_back(a.first);
  // Maps a global set to its row by binary search, which relies on sommets being ascending. An
  // edge naming a set that did not register itself stops the run.
  auto indice = [&](long long a) {
    const auto it = std::lower_bound(sommets.begin(), sommets.end(), a);
    if (it == sommets.end() || *it != a)
      ErreurFatale("Erreur : ModeleIndicesPhases %s : l'arete vers %lld ne joint aucun ensemble local\n", nom.c_str(),
                   a);
    return static_cast<int>(it - sommets.begin());
  };
  // Adjacency in compressed rows, both directions.
  const std::size_t V = sommets.size();
  // Degrees are counted one place further on, so that the running sum turns them into row starts.
  // Example: vertices 4, 8, 13 and the edge (8, 13) give 0, 0, 1, 1, then 0, 0, 1, 2: row 0 is
  // empty, rows 1 and 2 hold one neighbour each.
  std::vector<long long> debuts(V + 1, 0);
  for (const Contact& a : aretes)
    if (a.first != a.second) {
      ++debuts[indice(a.first) + 1];
      ++debuts[indice(a.second) + 1];
    }
  for (std::size_t v = 0; v < V; ++v) debuts[v + 1] += debuts[v];
  std::vector<int> voisins(static_cast<std::size_t>(debuts[V]));
  // A moving write position per row; debuts itself must stay intact for the traversal.
  std::vector<long long> remplis(debuts.begin(), debuts.end() - 1);
  for (const Contact& a : aretes)
    if (a.first != a.second) {
      const int x = indice(a.first), y = indice(a.second);
      voisins[remplis[x]++] = y;
      voisins[remplis[y]++] = x;
    }
  // Components numbered in the order of their smallest vertex.
  std::vector<int> numeros(V, 0);
  // As a vertex is label * P + rank, the local label weighs before the rank in this order. In the
  // example above, 4 gets number 1, 8 and 13 share number 2, and 3 is returned.
  int n = 1;
  for (std::size_t v = 0; v < V; ++v)
    if (numeros[v] == 0) parcoursGraphe(static_cast<int>(v), n++, debuts, voisins, numeros);
  numerotation.clear();
  for (std::size_t v = 0; v < V; ++v) numerotation.emplace_back(sommets[v], numeros[v]);
  return n;
}

// Fills numeros, indexed by local label, from the master's numerotation and returns the master's n
// on every process. All ranks must call it, since it is made of collectives; nbEtiquettes is the
// local c, one above the last local label.
int ModeleIndicesPhases::diffuseNumerotation(int n, std::vector<int>& numeros, int nbEtiquettes)
{
  const int P = contexteParallele->donneNbProcesseurs();
  const int r = contexteParallele->donneRang();
  const int maitre = contexteParallele->donneMaitre();
  MPI_Bcast(&n, 1, MPI_INT, maitre, communicateur());
  // Each process needs the numbers of its own sets only (identity mod P):
  // the master hands them out per process instead of sending all to all.
  std::vector<int> comptes, debuts;
  std::vector<long long> parProcessus;
  if (r == maitre) {
    comptes.assign(static_cast<std::size_t>(P), 0);
    debuts.assign(static_cast<std::size_t>(P) + 1, 0);
    // Two integers per set, the identity and its number, hence the step of 2.
    for (const Contact& x : numerotation) comptes[x.first % P] += 2;
    for (int q = 0; q < P; ++q) debuts[q + 1] = debuts[q] + comptes[q];
    parProcessus.resize(static_cast<std::size_t>(debuts[P]) + 1);
    // Write positions are kept apart from debuts, which the scatter still needs as displacements.
    std::vector<int> place(debuts.begin(), debuts.end() - 1);
    for (const Contact& x : numerotation) {
      const int q = static_cast<int>(x.first % P);
      parProcessus[place[q]++] = x.first;
      parProcessus[place[q]++] = x.second;
    }
  }
  int compte = 0;
  MPI_Scatter(comptes.data(), 1, MPI_INT, &compte, 1, MPI_INT, maitre, communicateur());
  verifieCompte(compte, maitre, "numeros");
  std::vector<long long> miens(static_cast<std::size_t>(compte) + 1);
  MPI_Scatterv(parProcessus.data(), comptes.data(), debuts.data(), MPI_LONG_LONG, miens.data(), compte, MPI_LONG_LONG,
               maitre, communicateur());
  statistiquesEchanges().collectives += 3;
  // Every local label must get a number.
  numeros.assign(static_cast<std::size_t>(nbEtiquettes), 0);
  for (int k = 0; k + 1 < compte; k += 2) {
    // Undoes label * P + rank: the remainder must be this rank and the quotient one of its labels.
    // The number must lie in 1..n-1, as 0 marks a label without a number in the check below.
    const long long identite = miens[k], j = identite / P;
    if (identite % P != r || j < 1 || j >= nbEtiquettes || miens[k + 1] < 1 || miens[k + 1] >= n)
      ErreurFatale("Erreur : ModeleIndicesPhases %s : numero %lld de l'ensemble %lld hors des bornes\n", nom.c_str(),
                   miens[k + 1], identite);
    numeros[j] = static_cast<int>(miens[k + 1]);
  }
  // A label left at 0 would silently turn the nodes of its set into non-members when
  // etiquettePaire rewrites them, so the run stops instead.
  for (int j = 1; j < nbEtiquettes; ++j)
    if (numeros[j] == 0) ErreurFatale("Erreur : ModeleIndicesPhases %s : ensemble local %d sans numero\n", nom.c_str(), j);
  return n;
}

void enregistreModeleIndicesPhases() { new ModeleIndicesPhases(exemplaire); }
