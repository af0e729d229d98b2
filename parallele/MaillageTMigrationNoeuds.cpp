// Node transfer of a migration pass: records, compaction of the sending side,
// append on the receiving side, and the new identity of every ghost.
#include <petscsys.h>

#include "parallele/MaillageT.h"

#include "utilitaires/Agrandissement.h"
#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "parallele/ListeChainee.h"
#include "parallele/TamponEchange.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <vector>

namespace KvPartitionnement {

namespace {

using Paire = PairOO<int, int>;

// Sent nodes in the order the compaction meets them: `etape` is called with
// (slot, t) for the t-th sent node (from 1) found in `slot`, then with
// (slot, dernier) when the last occupied slot moves into it. Marks of S slots;
// the copy is consumed. Returns the number of holes.
template <class Envoi, class Deplacement>
int parcourtCompaction(int S, std::vector<int> marques, Envoi envoi, Deplacement deplacement)
{
  // Nodes are numbered from 1, so the S slots hold S - 1 nodes and the last one is N. For S = 5
  // with slots 2 and 4 marked, the calls are envoi(2, 1), deplacement(4, 2), envoi(2, 2),
  // deplacement(3, 2). Two holes are returned, and slots 1 and 2 hold old nodes 1 and 3.
  const int N = S - 1;
  int t = 0, n = 0;
  // N - n is the last slot still occupied after n holes. The bound shrinks as the tail is
  // consumed, so a slot that was already emptied into a hole is not visited again.
  for (int k = 0; k < S && k <= N - n; ++k)
    while (marques[k] != -1) {
      envoi(k, ++t, marques[k]);
      const int dernier = N + 1 - ++n;
      if (dernier != k) deplacement(dernier, k);
      if (dernier == k || marques[dernier] == -1) {
        marques[k] = -1;
        break;
      }
      // The node that has just moved into k is itself to be sent. Its old slot loses its mark,
      // while k keeps one so that the while loop handles k again.
      marques[dernier] = -1;
    }
  return n;
}

} // namespace

// Walks the linked entries of one node through Tn, from the head until a negative index, and
// writes the new identity into the connectivity. The links, the head, the tail and the count are
// left as they are, so the caller moves those itself. The cost grows with the number of entries in
// the chain.
void MaillageT::renommeChaine(int tete, Paire paire)
{
  Paire* t = SimpletB::connectivite.get();
  for (int e = tete; e >= 0; e = Tn[e]) t[e] = paire;
}

// Enlarges the per-node arrays together to hold `capacite` nodes after the premierIndice leading
// rows. The node count does not change: the added rows get neutral values (empty chain, zero
// elements, weight 1) until ajouteNoeudsRecus fills them.
void MaillageT::agranditNoeuds(int capacite)
{
  const std::ptrdiff_t lignes = static_cast<std::ptrdiff_t>(premierIndice) + capacite;
  const std::ptrdiff_t gardees = static_cast<std::ptrdiff_t>(premierIndice) + nbNoeuds;
  agrandit(origineNoeuds, gardees, lignes, Paire(0, rang));
  agrandit(PoidN, gardees, lignes, 1);
  agrandit(QualiteN, gardees, lignes, 1);
  agrandit(BufTnLoc, gardees, lignes, -premierIndice);
  agrandit(BufTnLocR, gardees, lignes, -premierIndice);
  agrandit(BufNbTn, gardees, lignes, 0);
  // The coordinates of the nodes that arrive are fetched after the migration;
  // the rows exist meanwhile so that nothing reads past the array.
  agrandit(coordonnees, gardees * dimension, lignes * dimension, DBL_MAX);
  procsNoeuds.resize(static_cast<std::size_t>(lignes), nullptr);
  nbLignesChaines = lignes;
  nbNoeudsTable = capacite;
}

RequetesEchange MaillageT::posteReceptionNumeros(const Vois& Vp, bool partiel)
{
  nbProcessusMigration("posteReceptionNumeros");
  long long total = 0;
  for (int i = 0; i < Vp.donneNbVois(); ++i) total += Vp.donneNombre(i);
  // A full receive must cover every ghost exactly once, as appliqueNumeros pairs the numbers with
  // the ghosts by position. A partial one may cover fewer, but not more.
  if (partiel ? total > nbNoeudsExternes : total != nbNoeudsExternes)
    ErreurFatale("Erreur : posteReceptionNumeros : %lld noeuds fantomes dans l'ensemble des proprietaires, %d dans "
                 "la liste\n", total, nbNoeudsExternes);
  numerosPartiels = partiel;
  // The owners are kept in the neighbour order of Vp, because appliqueNumeros uses the index in
  // this list to find the matching block of the receive.
  proprietairesNumeros.clear();
  if (partiel)
    for (int i = 0; i < Vp.donneNbVois(); ++i) proprietairesNumeros.push_back(Vp.donneVoisin(i));
  // emballeNoeuds sets this count later in the pass. A process that packs nothing keeps 0, and
  // appliqueNumeros then skips the merge of new ghosts. Calling this method after emballeNoeuds
  // would lose that count.
  nbNouveauxExternes = 0;
  numerosRecus = std::make_unique<TamponEchange<Paire>>(1, Vp);
  return numerosRecus->recevoir();
}

// Computes the length of the records before they are built, so that the receiver can size its
// buffer. The count must follow the same rules as emballeNoeuds, which compares what it wrote with
// this figure. It therefore has to run while the marks, chains and process lists are still those
// from before the compaction.
RequetesEchange MaillageT::envoieTailleNoeuds(int S, const int* marques, int partenaire)
{
  const int P = nbProcessusMigration("envoieTailleNoeuds");
  if (S != nbNoeuds + 1) ErreurFatale("Erreur : envoieTailleNoeuds : %d places pour %d noeuds\n", S, nbNoeuds);
  NoeudListe** listes = donneProcsNoeuds();
  long long longueur = 0;
  int destination = -1;
  for (int k = 0; k < S; ++k) {
    if (marques[k] == -1) continue;
    if (k == 0 || marques[k] < 0 || marques[k] >= P || marques[k] == rang)
      ErreurFatale("Erreur : envoieTailleNoeuds : noeud %d destine au processus %d\n", k, marques[k]);
    destination = marques[k];
    // The five fixed ints are the origin number, the origin process, the weight, the quality and
    // the end mark -1. One more names this process when its elements still use the node. A node
    // still used here and shared with the destination and two others takes 5 + 1 + 2 = 8 ints.
    longueur += 5 + (BufNbTn[k + premierIndice - 1] > 0 ? 1 : 0);
    for (const NoeudListe* q = listes ? listes[k] : nullptr; q; q = q->suivant)
      if (q->valeur != destination) ++longueur;
  }
  // Without any marked node the partner still gets a length, 0, because its receive waits for this
  // message.
  if (destination < 0) destination = partenaire;
  if (destination < 0 || destination >= P || longueur > INT_MAX)
    ErreurFatale("Erreur : envoieTailleNoeuds : aucun partenaire pour %lld entiers\n", longueur);
  // MPI reads the length from this member after the call returns, so a local variable would not
  // do: it would be gone before the request completes.
  longueurEnvoiNoeuds = static_cast<int>(longueur);
  RequetesEchange requete(1, MPI_REQUEST_NULL);
  const int moi = contexteParallele->donneRang();
  MPI_Isend(&longueurEnvoiNoeuds, 1, MPI_INT, destination, donneTag(moi, destination, 1, genreTailleNoeuds),
            contexteParallele->donneCommunicateur(), &requete[0]);
  return requete;
}

RequetesEchange MaillageT::recevoirTailleNoeuds(int partenaire)
{
  const int P = nbProcessusMigration("recevoirTailleNoeuds");
  if (partenaire < 0 || partenaire >= P) ErreurFatale("Erreur : recevoirTailleNoeuds : partenaire %d\n", partenaire);
  RequetesEchange requete(1, MPI_REQUEST_NULL);
  const int moi = contexteParallele->donneRang();
  // The -1 fails the range check in posteReceptionNoeuds, so a length that was not written cannot
  // pass for a valid one.
  longueurReceptionNoeuds = -1;
  MPI_Irecv(&longueurReceptionNoeuds, 1, MPI_INT, partenaire, donneTag(partenaire, moi, 1, genreTailleNoeuds),
            contexteParallele->donneCommunicateur(), &requete[0]);
  return requete;
}

// Waits for the length message, then posts the receive of the records themselves. The partner must
// therefore have started envoieTailleNoeuds, or this call blocks. `r` is the number of nodes
// expected, and the table is enlarged here because ajouteNoeudsRecus refuses to grow it.
RequetesEchange MaillageT::posteReceptionNoeuds(int partenaire, int r)
{
  const int P = nbProcessusMigration("posteReceptionNoeuds");
  if (r < 0 || static_cast<long long>(nbNoeuds) + r + premierIndice > INT_MAX)
    ErreurFatale("Erreur : posteReceptionNoeuds : %d noeuds annonces par le processus %d\n", r, partenaire);
  RequetesEchange longueur = recevoirTailleNoeuds(partenaire);
  attendreRecu(longueur, 1, "posteReceptionNoeuds");
  // A record holds 5 ints at least, and at most 4, the sender, every other
  // process and the end mark.
  const long long L = longueurReceptionNoeuds;
  // With P = 4 and r = 2, the length must lie between 10 and 18 ints. The products are computed in
  // long long so that the bounds themselves do not overflow.
  if (L < 5LL * r || L > static_cast<long long>(r) * (P + 5))
    ErreurFatale("Erreur : posteReceptionNoeuds : %lld entiers annonces pour %d noeuds du processus %d\n", L, r,
                 partenaire);
  // The extra int keeps the vector non-empty when L is 0.
  tamponReceptionMigration.assign(static_cast<std::size_t>(L) + 1, 0);
  RequetesEchange requete(1, MPI_REQUEST_NULL);
  const int moi = contexteParallele->donneRang();
  // The tag is built from the receiver, the sender, the length and the kind, in the same order as
  // in envoieNoeuds. Changing the arguments on one side alone would leave the message unmatched.
  MPI_Irecv(tamponReceptionMigration.data(), static_cast<int>(L), MPI_INT, partenaire,
            donneTag(moi, partenaire, static_cast<int>(L), genreNoeuds), contexteParallele->donneCommunicateur(),
            &requete[0]);
  if (nbNoeudsTable < nbNoeuds + r) agranditNoeuds(nbNoeuds + r);
  return requete;
}

// Works out every node's final identity without moving anything, then writes it for each process
// found in that node's list. It must run before emballeNoeuds, which frees the lists of the sent
// nodes, moves the others and clears the marks. `b` is the offset of the new numbers on the
// destination: the t-th sent node becomes b + t there.
void MaillageT::prepareNumerosEnvoi(int b, int S, const int* marques, const Vois& Rp)
{
  nbProcessusMigration("prepareNumerosEnvoi");
  if (S != nbNoeuds + 1) ErreurFatale("Erreur : prepareNumerosEnvoi : %d places pour %d noeuds\n", S, nbNoeuds);
  // The identity each slot's node will have once emballeNoeuds has run.
  std::vector<Paire> identites(S);
  // occupant[k] is the original number of the node now in slot k, which keeps identities attached
  // to nodes while slots change. With S = 5, slots 2 and 4 marked for process 3 and b = 10, node 2
  // becomes (11, 3), node 4 becomes (12, 3), node 3 becomes (2, rang) and node 1 keeps its number.
  std::vector<int> occupant(S);
  for (int k = 0; k < S; ++k) occupant[k] = k;
  const int trous = parcourtCompaction(
      S, std::vector<int>(marques, marques + S),
      [&](int k, int t, int destination) { identites[occupant[k]].fixe(b + t, destination); },
      [&](int dernier, int k) { occupant[k] = occupant[dernier]; });
  for (int k = 0; k < S - trous; ++k) identites[occupant[k]].fixe(k, rang);

  numerosEnvoyes = std::make_unique<TamponEchange<Paire>>(1, Rp);
  std::vector<int> curseurs(Rp.donneNbVois(), 0);
  NoeudListe** listes = donneProcsNoeuds();
  // Nodes are visited by increasing old number, so each neighbour's block is in that order too.
  // The receiver's Equi is sorted by owner then number, which lets it match the identities by
  // position without receiving the old numbers.
  for (int i = 0; listes && i < S; ++i)
    for (const NoeudListe* q = listes[i]; q; q = q->suivant) {
      const int j = Rp.positionRang(q->valeur);
      if (j < 0 || curseurs[j] >= numerosEnvoyes->nbEntites(j))
        ErreurFatale("Erreur : prepareNumerosEnvoi : le noeud %d est partage avec le processus %d, absent de "
                     "l'ensemble des detenteurs\n", i, q->valeur);
      *numerosEnvoyes->entite(j, curseurs[j]++) = identites[i];
    }
  // A block left partly filled would shift the pairing on the receiver, so the totals must agree
  // exactly and not merely fit.
  for (int j = 0; j < Rp.donneNbVois(); ++j)
    if (curseurs[j] != numerosEnvoyes->nbEntites(j))
      ErreurFatale("Erreur : prepareNumerosEnvoi : %d noeuds partages avec le processus %d, %d annonces\n",
                   curseurs[j], Rp.donneVoisin(j), numerosEnvoyes->nbEntites(j));
}

// For a process that sends no node but whose neighbours still expect numbers. With all marks at -1
// there is no hole, each node k gets (k, rang), and the offset 0 is not used.
void MaillageT::prepareNumerosInchanges(const Vois& Rp)
{
  nbProcessusMigration("prepareNumerosInchanges");
  const int S = nbNoeuds + 1;
  std::vector<int> aucune(S, -1);
  prepareNumerosEnvoi(0, S, aucune.data(), Rp);
}

// Writes the records, closes the holes with nodes from the end and turns the sent nodes still used
// here into new ghosts. These wait in the `Nouveaux` arrays, outside Equi, until appliqueNumeros
// merges them. The caller's marks all come back as -1 and nbNoeuds drops by the number of holes.
void MaillageT::emballeNoeuds(int b, int S, int* marques)
{
  const int P = nbProcessusMigration("emballeNoeuds");
  if (S != nbNoeuds + 1) ErreurFatale("Erreur : emballeNoeuds : %d places pour %d noeuds\n", S, nbNoeuds);
  if (procsNoeuds.empty()) procsNoeuds.assign(static_cast<std::size_t>(premierIndice) + nbNoeudsTable, nullptr);
  NoeudListe** listes = donneProcsNoeuds();
  int* tetes = donneTeteInverse();
  int* queues = donneQueueInverse();
  int* comptes = donneNbElementsParNoeud();
  Paire* origines = donneOrigine(NOEUDS);
  int* poids = decale(PoidN.get());
  int* qualites = decale(QualiteN.get());

  // Record length and the sent nodes still used here (new ghosts).
  long long longueur = 0;
  int encoreUtilises = 0;
  for (int k = 0; k < S; ++k) {
    if (marques[k] == -1) continue;
    if (k == 0 || marques[k] < 0 || marques[k] >= P || marques[k] == rang)
      ErreurFatale("Erreur : emballeNoeuds : noeud %d destine au processus %d\n", k, marques[k]);
    longueur += 5 + (comptes[k] > 0 ? 1 : 0);
    if (comptes[k] > 0) ++encoreUtilises;
    for (const NoeudListe* q = listes[k]; q; q = q->suivant)
      if (q->valeur != marques[k]) ++longueur;
  }
  if (longueur > INT_MAX) ErreurFatale("Erreur : emballeNoeuds : %lld entiers a envoyer\n", longueur);
  tamponEnvoiMigration.assign(static_cast<std::size_t>(longueur) + 1, 0);
  nouveauxExternes.clear();
  teteNouveaux.clear();
  queueNouveaux.clear();
  nbTnNouveaux.clear();
  nouveauxExternes.reserve(encoreUtilises);

  // The chains of the nodes that change identity are renamed once the slots
  // are settled, each with its node's last identity: by its chain, or, when
  // they hold a good part of the entries, in one sweep of the entries by the
  // number they name (a chain walk waits on each load; the sweep does not).
  std::vector<int> occupant(static_cast<std::size_t>(S));
  for (int k = 0; k < S; ++k) occupant[k] = k;
  // Process -1 means that the node keeps its identity, which the sweep below tests before it
  // writes.
  std::vector<Paire> identites(static_cast<std::size_t>(S), Paire(0, -1));
  std::vector<std::pair<int, int>> aRenommer; // head of the chain, node's number before the pass
  long long entreesRenommees = 0;
  auto renomme = [&](int k, Paire identite) {
    // A node may be moved and then sent from its new slot. Its first identity is simply
    // overwritten, and since aRenommer stores the original number, both of its records later read
    // the last one.
    identites[occupant[k]] = identite;
    if (comptes[k] <= 0) return;
    aRenommer.emplace_back(tetes[k], occupant[k]);
    entreesRenommees += comptes[k];
  };
  int ecrits = 0;
  const int trous = parcourtCompaction(
      S, std::vector<int>(marques, marques + S),
      [&](int k, int t, int destination) {
        const Paire nouvelle(b + t, destination);
        int* w = tamponEnvoiMigration.data();
        w[ecrits++] = origines[k].numero;
        w[ecrits++] = origines[k].proc;
        w[ecrits++] = poids ? poids[k] : 1;
        w[ecrits++] = qualites ? qualites[k] : 1;
        if (comptes[k] > 0) {
          // The receiver learns here that this process still holds the node as a ghost, so it
          // enters the new owner's process list.
          w[ecrits++] = rang;
          nouveauxExternes.push_back(nouvelle);
          // The chain passes from the own node to the future ghost with its head, tail and count.
          // These must be saved before the slot is cleared below, as the links in Tn do not tell
          // where a chain starts.
          teteNouveaux.push_back(tetes[k]);
          queueNouveaux.push_back(queues[k]);
          nbTnNouveaux.push_back(comptes[k]);
        }
        for (const NoeudListe* q = listes[k]; q; q = q->suivant)
          if (q->valeur != destination) w[ecrits++] = q->valeur;
        w[ecrits++] = -1;
        // The list is freed after its last use in the record and before a move can overwrite its
        // head in slot k.
        libereListe(listes[k]);
        // This must precede the clearing of the slot, because `renomme` reads the head and the
        // count of k.
        renomme(k, nouvelle);
        tetes[k] = queues[k] = -premierIndice;
        comptes[k] = 0;
      },
      [&](int dernier, int k) {
        tetes[k] = tetes[dernier];
        queues[k] = queues[dernier];
        comptes[k] = comptes[dernier];
        listes[k] = listes[dernier];
        listes[dernier] = nullptr;
        origines[k] = origines[dernier];
        if (poids) poids[k] = poids[dernier];
        if (qualites) qualites[k] = qualites[dernier];
        tetes[dernier] = queues[dernier] = -premierIndice;
        comptes[dernier] = 0;
        // The occupant is updated before `renomme`, which would otherwise give the new number to
        // the node that has just left.
        occupant[k] = occupant[dernier];
        renomme(k, Paire(k, rang));
      });
  Paire* t = SimpletB::connectivite.get();
  const std::ptrdiff_t entrees = static_cast<std::ptrdiff_t>(nbElements) * nbSommets;
  // The sweep is chosen from a quarter of the entries upward: 250 renamed entries out of 1000 are
  // enough. It reads each old number once and writes the final identity, so a node moved into a
  // freed number is not confused with the one that left.
  if (4 * entreesRenommees >= entrees) {
    for (std::ptrdiff_t e = 0; e < entrees; ++e) {
      const Paire x = t[e];
      if (x.proc != rang || x.numero < 0 || x.numero >= S) continue;
      const Paire y = identites[x.numero];
      if (y.proc >= 0) t[e] = y;
    }
  } else {
    for (const auto& [tete, noeud] : aRenommer) renommeChaine(tete, identites[noeud]);
  }
  for (int k = 0; k < S; ++k) marques[k] = -1;
  nbNouveauxExternes = static_cast<int>(nouveauxExternes.size());
  nbNoeuds -= trous;
  // A zero length is accepted because the records may be packed without a prior
  // envoieTailleNoeuds, or after one that announced nothing.
  if (ecrits != longueurEnvoiNoeuds && longueurEnvoiNoeuds != 0)
    ErreurFatale("Erreur : emballeNoeuds : %d entiers emballes, %d annonces\n", ecrits, longueurEnvoiNoeuds);
  longueurEnvoiNoeuds = ecrits;
  libereDeriveesMigration();
}

// Starts sending what prepareNumerosEnvoi wrote. The buffer belongs to numerosEnvoyes and has to
// stay until termineEnvoiNumeros has waited for these requests.
RequetesEchange MaillageT::envoieNumeros()
{
  if (!numerosEnvoyes) ErreurFatale("Erreur : envoieNumeros : numeros non prepares\n");
  return numerosEnvoyes->envoyer();
}

// Sends the buffer and length left by emballeNoeuds. Neither the buffer nor its size may change
// before termineEnvoiNoeuds.
RequetesEchange MaillageT::envoieNoeuds(int partenaire)
{
  const int P = nbProcessusMigration("envoieNoeuds");
  if (partenaire < 0 || partenaire >= P) ErreurFatale("Erreur : envoieNoeuds : partenaire %d\n", partenaire);
  RequetesEchange requete(1, MPI_REQUEST_NULL);
  const int moi = contexteParallele->donneRang();
  MPI_Isend(tamponEnvoiMigration.data(), longueurEnvoiNoeuds, MPI_INT, partenaire,
            donneTag(partenaire, moi, longueurEnvoiNoeuds, genreNoeuds), contexteParallele->donneCommunicateur(),
            &requete[0]);
  return requete;
}

// Appends the r records after the present nodes, without elements: the chains come later, when
// appliqueNumeros turns ghosts into these nodes. It must therefore run before appliqueNumeros,
// which refuses numbers above nbNoeuds.
void MaillageT::ajouteNoeudsRecus(int r, RequetesEchange& requete)
{
  const int P = nbProcessusMigration("ajouteNoeudsRecus");
  const int L = longueurReceptionNoeuds;
  attendreRecu(requete, L, "ajouteNoeudsRecus");
  if (nbNoeudsTable < nbNoeuds + r)
    ErreurFatale("Erreur : ajouteNoeudsRecus : %d noeuds annonces, place pour %d\n", r, nbNoeudsTable - nbNoeuds);
  if (procsNoeuds.empty()) procsNoeuds.assign(static_cast<std::size_t>(premierIndice) + nbNoeudsTable, nullptr);
  NoeudListe** listes = donneProcsNoeuds();
  const int* w = tamponReceptionMigration.data();
  int lus = 0;
  for (int t = 0; t < r; ++t) {
    // Record t, from 0, becomes node nbNoeuds + 1 + t, while the sender announced b + t with t
    // from 1. The two agree when b equals nbNoeuds at this point: with 10 nodes, the first record
    // is node 11 on both sides.
    const int k = nbNoeuds + 1 + t;
    // Five ints are the shortest record, so the four fixed fields can be read without further
    // tests. The process list has its own bound in the loop below.
    if (lus + 5 > L) ErreurFatale("Erreur : ajouteNoeudsRecus : enregistrement %d tronque\n", t);
    donneOrigine(NOEUDS)[k].fixe(w[lus], w[lus + 1]);
    decale(PoidN.get())[k] = w[lus + 2];
    decale(QualiteN.get())[k] = w[lus + 3];
    lus += 4;
    donneTeteInverse()[k] = donneQueueInverse()[k] = -premierIndice;
    donneNbElementsParNoeud()[k] = 0;
    libereListe(listes[k]);
    for (;;) {
      if (lus >= L) ErreurFatale("Erreur : ajouteNoeudsRecus : enregistrement %d sans fin\n", t);
      const int p = w[lus++];
      if (p == -1) break;
      if (p < 0 || p >= P || p == rang)
        ErreurFatale("Erreur : ajouteNoeudsRecus : enregistrement %d : processus %d\n", t, p);
      // A process named twice is entered once, since prepareNumerosEnvoi writes one identity per
      // list entry and a duplicate would upset its counts.
      if (!positionDansListe(listes[k], p)) ajouteEnTete(listes[k], p);
    }
  }
  if (lus != L) ErreurFatale("Erreur : ajouteNoeudsRecus : %d entiers lus sur %d\n", lus, L);
  tamponReceptionMigration.clear();
  tamponReceptionMigration.shrink_to_fit();
  nbNoeuds += r;
  libereDeriveesMigration();
}

// The wait comes first because MPI may still be reading the buffer. The length returns to 0 so
// that a later emballeNoeuds is not compared with an old announcement.
void MaillageT::termineEnvoiNoeuds(RequetesEchange& requete)
{
  attendreMessage(requete);
  tamponEnvoiMigration.clear();
  tamponEnvoiMigration.shrink_to_fit();
  longueurEnvoiNoeuds = 0;
}

// Gives each ghost the identity sent by its owner. A ghost now owned here hands its chain to the
// own node, and the others stay in Equi, which is compacted, sorted again and merged with the new
// ghosts. The received nodes must have been appended before, and Equi must still have the order it
// had when the numbers were requested.
void MaillageT::appliqueNumeros(RequetesEchange& requetes)
{
  const int P = nbProcessusMigration("appliqueNumeros");
  if (!numerosRecus) ErreurFatale("Erreur : appliqueNumeros : numeros non attendus (posteReceptionNumeros)\n");
  numerosRecus->attendre(requetes);
  const int G = nbNoeudsExternes;
  // The ghosts whose owner sent numbers: all of them, or (partial) the blocks
  // of those owners in Equi, which is sorted by owner then number.
  std::vector<std::pair<int, int>> plages;
  if (!numerosPartiels) {
    plages.emplace_back(0, G);
  } else {
    const Paire* equi = Equi.get();
    for (std::size_t i = 0; i < proprietairesNumeros.size(); ++i) {
      const int p = proprietairesNumeros[i];
      // Paire(0, p) and Paire(0, p + 1) bracket the ghosts of owner p, giving the half-open range
      // [debut, fin). An owner without ghosts gives an empty one.
      const int debut = static_cast<int>(std::lower_bound(equi, equi + G, Paire(0, p)) - equi);
      const int fin = static_cast<int>(std::lower_bound(equi, equi + G, Paire(0, p + 1)) - equi);
      if (fin - debut != numerosRecus->nbEntites(static_cast<int>(i)))
        ErreurFatale("Erreur : appliqueNumeros : %d numeros du processus %d pour %d noeuds fantomes\n",
                     numerosRecus->nbEntites(static_cast<int>(i)), p, fin - debut);
      plages.emplace_back(debut, fin);
    }
  }
  std::vector<char> arrive(static_cast<std::size_t>(G), 0);
  bool renommes = false;
  // A chain is renamed entry by entry, each load waiting for the one before.
  // When one owner's renamed ghosts hold a good part of the entries (the
  // process took over that owner's elements), one sweep of the entries with
  // the new identities by number renames them all, before any chain is
  // renamed (a renamed entry would read as another ghost of that owner).
  const Paire* t = SimpletB::connectivite.get();
  const std::ptrdiff_t entrees = static_cast<std::ptrdiff_t>(nbElements) * nbSommets;
  // The owner blocks of the ranges (Equi is sorted by owner, then number),
  // with the position of their first new identity in the receive.
  struct Bloc
  {
    // `debut` and `fin` bound positions in Equi, with `fin` excluded, while `lu` is a position in
    // the receive; the two differ in a partial receive. `plusGrand` sizes the table indexed by old
    // number.
    int debut, fin, lu, plusGrand;
    long long renommees;
    bool negatif;
  };
  Bloc balaye{0, 0, 0, 0, 0, false};
  {
    int lus = 0;
    for (const auto& [debut, fin] : plages)
      for (int j = debut; j < fin;) {
        Bloc bloc{j, j, lus, 0, 0, false};
        for (; j < fin && Equi[j].proc == Equi[bloc.debut].proc; ++j) {
          if (!(*numerosRecus->entite(lus++) == Equi[j])) bloc.renommees += NbTnNext[j];
          bloc.plusGrand = std::max(bloc.plusGrand, Equi[j].numero);
          bloc.negatif = bloc.negatif || Equi[j].numero < 0;
        }
        bloc.fin = j;
        if (bloc.renommees > balaye.renommees) balaye = bloc;
      }
    // With 1000 entries, the block needs at least 250 renamed ones and a largest number below
    // 1000. The second limit keeps the table no longer than the connectivity, and negative numbers
    // are excluded because they cannot index it. An empty block means that the chains do all the
    // work.
    if (4 * balaye.renommees < entrees || balaye.plusGrand >= entrees || balaye.negatif)
      balaye = Bloc{0, 0, 0, 0, 0, false};
  }
  if (balaye.fin > balaye.debut) {
    const int p = Equi[balaye.debut].proc;
    int lus = balaye.lu;
    // By number on p: the new identity, proc -1 for a ghost that keeps its own.
    std::vector<Paire> nouvelles(static_cast<std::size_t>(balaye.plusGrand) + 1, Paire(0, -1));
    for (int j = balaye.debut; j < balaye.fin; ++j) {
      const Paire nouvelle = *numerosRecus->entite(lus++);
      if (!(nouvelle == Equi[j])) nouvelles[Equi[j].numero] = nouvelle;
    }
    Paire* entree = SimpletB::connectivite.get();
    const int taille = static_cast<int>(nouvelles.size());
    for (std::ptrdiff_t e = 0; e < entrees; ++e) {
      const Paire x = entree[e];
      // Numbers beyond the table belong to no ghost of this block. The new ghosts written by
      // emballeNoeuds may also name p, with numbers b + t.
      if (x.proc != p || x.numero >= taille) continue;
      const Paire y = nouvelles[x.numero];
      if (y.proc >= 0) entree[e] = y;
    }
  }
  int lus = 0;
  for (const auto& [debut, fin] : plages)
    for (int j = debut; j < fin; ++j) {
      const Paire nouvelle = *numerosRecus->entite(lus++);
      if (!(nouvelle == Equi[j])) renommes = true;
      if (!(nouvelle == Equi[j]) && (j < balaye.debut || j >= balaye.fin)) renommeChaine(TnLocNext[j], nouvelle);
      if (nouvelle.proc == rang) {
        const int k = nouvelle.numero;
        // The target must be a node without elements, as the assignments below replace its chain
        // rather than extend it.
        if (k < 1 || k > nbNoeuds || donneNbElementsParNoeud()[k] != 0)
          ErreurFatale("Erreur : appliqueNumeros : le noeud fantome %d devient le noeud %d du processus\n", j, k);
        donneTeteInverse()[k] = TnLocNext[j];
        donneQueueInverse()[k] = TnLocNextR[j];
        donneNbElementsParNoeud()[k] = NbTnNext[j];
        arrive[j] = 1;
      } else {
        Equi[j] = nouvelle;
      }
    }
  // Diagnostic only: a vertex naming no process of the communicator (a
  // partial receive renames ghosts only, and checks their new owners).
  const std::ptrdiff_t nbEntrees = numerosPartiels ? 0 : static_cast<std::ptrdiff_t>(nbElements) * nbSommets;
  for (std::ptrdiff_t e = 0; e < nbEntrees; ++e)
    if (t[e].proc >= P) std::printf("Problème d'affichage sans définir COUT\n");
  for (const auto& [debut, fin] : plages)
    for (int j = debut; numerosPartiels && j < fin; ++j)
      if (!arrive[j] && (Equi[j].proc < 0 || Equi[j].proc >= P))
        ErreurFatale("Erreur : appliqueNumeros : le noeud fantome %d passe au processus %d\n", j, Equi[j].proc);

  int gardes = 0;
  for (int j = 0; j < G; ++j) {
    if (arrive[j]) continue;
    // `gardes` never exceeds j, so the arrays can be compacted in place without overwriting a
    // ghost not yet read.
    Equi[gardes] = Equi[j];
    TnLocNext[gardes] = TnLocNext[j];
    TnLocNextR[gardes] = TnLocNextR[j];
    NbTnNext[gardes] = NbTnNext[j];
    ++gardes;
  }
  numerosRecus.reset();
  numerosPartiels = false;
  proprietairesNumeros.clear();
  // New owners or numbers can break the order by owner then number that the searches above rely
  // on. The permutation records where each sorted ghost came from, and the chain data goes through
  // temporary arrays because an in-place copy would overwrite values still needed.
  if (gardes > 1 && renommes) {
    std::vector<int> permutation(gardes);
    for (int j = 0; j < gardes; ++j) permutation[j] = j;
    triRapidePaires(0, gardes - 1, Equi.get(), permutation.data());
    std::vector<int> tetes(gardes), queues(gardes), comptes(gardes);
    for (int j = 0; j < gardes; ++j) {
      tetes[j] = TnLocNext[permutation[j]];
      queues[j] = TnLocNextR[permutation[j]];
      comptes[j] = NbTnNext[permutation[j]];
    }
    std::copy(tetes.begin(), tetes.end(), TnLocNext.get());
    std::copy(queues.begin(), queues.end(), TnLocNextR.get());
    std::copy(comptes.begin(), comptes.end(), NbTnNext.get());
  }
  nbNoeudsExternes = gardes;
  // A ghost that changed owner or number, or became an own node, changes the
  // list the node sets are built from.
  if (renommes) generationRecouvrement = nouvelleGeneration();
  // Without new ghosts the list is already compacted in place.
  if (nbNouveauxExternes > 0) fusionneNouveauxExternes(gardes);
  libereDeriveesMigration();
}

void MaillageT::termineEnvoiNumeros(RequetesEchange& requetes)
{
  // A process that prepared no numbers may call this too; nothing is waited for then.
  if (numerosEnvoyes) numerosEnvoyes->attendre(requetes);
  numerosEnvoyes.reset();
}

// --- Operations of the family that the pass does not use ----------------------------

void MaillageT::permuteNoeuds(int a, int b)
{
  nbProcessusMigration("permuteNoeuds");
  if (a < 1 || b < 1 || a > nbNoeuds || b > nbNoeuds)
    ErreurFatale("Erreur : permuteNoeuds : noeuds %d et %d hors de 1..%d\n", a, b, nbNoeuds);
  if (a == b) return;
  int* tetes = donneTeteInverse();
  // Chains are followed from their heads and not by the number they contain, so the second
  // renaming does not catch entries changed by the first. Both come before the heads are swapped.
  renommeChaine(tetes[a], Paire(b, rang));
  renommeChaine(tetes[b], Paire(a, rang));
  std::swap(tetes[a], tetes[b]);
  std::swap(donneQueueInverse()[a], donneQueueInverse()[b]);
  std::swap(donneNbElementsParNoeud()[a], donneNbElementsParNoeud()[b]);
  if (!procsNoeuds.empty()) std::swap(donneProcsNoeuds()[a], donneProcsNoeuds()[b]);
  // The node keeps what describes it, so that its elements keep their geometry.
  std::swap(donneOrigine(NOEUDS)[a], donneOrigine(NOEUDS)[b]);
  if (PoidN) std::swap(decale(PoidN.get())[a], decale(PoidN.get())[b]);
  if (QualiteN) std::swap(decale(QualiteN.get())[a], decale(QualiteN.get())[b]);
  std::swap_ranges(donneCoordonneesNoeud(a), donneCoordonneesNoeud(a) + dimension, donneCoordonneesNoeud(b));
  libereDeriveesMigration();
}

// Gives the entries of node k the identity `paire`, then fills the slot with the last node and
// returns the new count. With 5 nodes and k = 2, node 5 becomes node 2 and 4 is returned. The
// head, tail and count of k are lost here, so a caller that still needs the chain must read them
// first.
int MaillageT::retireNoeud(int k, Paire paire)
{
  nbProcessusMigration("retireNoeud");
  if (k < 1 || k > nbNoeuds) ErreurFatale("Erreur : retireNoeud : noeud %d hors de 1..%d\n", k, nbNoeuds);
  int* tetes = donneTeteInverse();
  int* queues = donneQueueInverse();
  int* comptes = donneNbElementsParNoeud();
  renommeChaine(tetes[k], paire);
  NoeudListe** listes = procsNoeuds.empty() ? nullptr : donneProcsNoeuds();
  if (listes) libereListe(listes[k]);
  const int dernier = nbNoeuds;
  if (dernier != k) {
    renommeChaine(tetes[dernier], Paire(k, rang));
    tetes[k] = tetes[dernier];
    queues[k] = queues[dernier];
    comptes[k] = comptes[dernier];
    if (listes) {
      listes[k] = listes[dernier];
      // The list now belongs to slot k; leaving the pointer in the old slot would let the same
      // list be freed twice.
      listes[dernier] = nullptr;
    }
    donneOrigine(NOEUDS)[k] = donneOrigine(NOEUDS)[dernier];
    if (PoidN) decale(PoidN.get())[k] = decale(PoidN.get())[dernier];
    if (QualiteN) decale(QualiteN.get())[k] = decale(QualiteN.get())[dernier];
    std::copy(donneCoordonneesNoeud(dernier), donneCoordonneesNoeud(dernier) + dimension, donneCoordonneesNoeud(k));
  }
  // When k is the last node nothing moved, and this clears k itself; otherwise it clears the slot
  // that was vacated.
  tetes[dernier] = queues[dernier] = -premierIndice;
  comptes[dernier] = 0;
  --nbNoeuds;
  libereDeriveesMigration();
  return nbNoeuds;
}

} // namespace KvPartitionnement
