// Neighbour sets, sharing lists and per-node exchanges of the distributed mesh.
#include <petscsys.h>

#include "parallele/MaillageT.h"

#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "parallele/ListeChainee.h"
#include "parallele/TamponEchange.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

namespace KvPartitionnement {

// Checks the neighbour sets alone, for callers such as reconstruitProcsNoeuds that run before
// sharing lists exist because they build them.
void MaillageT::verifieVoisNoeuds(const char* operation) const { verifieTopologieNoeuds(operation, false); }

// Staleness is found by comparing generation numbers: each structure records the generation of
// what it was built from, and a mismatch means its source has been replaced since. With listes
// false the check stops at the neighbour sets; with listes true it goes on to the sharing lists.
void MaillageT::verifieTopologieNoeuds(const char* operation, bool listes) const
{
  if (!voisinsEnvoi || !voisinsReception)
    ErreurFatale("Erreur : %s : les ensembles de voisins des noeuds n'existent pas (construitVoisNoeuds)\n",
                 operation);
  // Sets built from an earlier ghost list would size the buffers wrongly,
  // whatever their totals.
  if (recouvrementDesVoisNoeuds != generationRecouvrement)
    ErreurFatale("Erreur : %s : les ensembles de voisins des noeuds datent d'une liste de noeuds fantomes "
                 "remplacee depuis (construitVoisNoeuds)\n", operation);
  if (!listes) return;
  // An empty table is accepted when no other process holds a node of this one, since there is then
  // nothing to share.
  if (procsNoeuds.empty() && voisinsReception->donneNbVois() > 0)
    ErreurFatale("Erreur : %s : les listes de partage des noeuds n'existent pas (reconstruitProcsNoeuds)\n",
                 operation);
  if (!procsNoeuds.empty() && voisNoeudsDesProcsNoeuds != generationVoisNoeuds)
    ErreurFatale("Erreur : %s : les listes de partage des noeuds datent d'ensembles de voisins remplaces depuis "
                 "(reconstruitProcsNoeuds)\n", operation);
}

// --- Neighbour sets ---------------------------------------------------------

MaillageT& MaillageT::construitVoisNoeuds()
{
  detruitVoisNoeuds();
  // The receiving set is built from the sending one, so these two lines keep their order. The
  // fresh generation then makes sharing lists tied to the former sets fail verifieTopologieNoeuds
  // until they are rebuilt or deriveVoisNoeuds is used.
  voisinsEnvoi = std::make_unique<Vois>(*this);
  voisinsReception = std::make_unique<Vois>(voisinsEnvoi.get());
  generationVoisNoeuds = nouvelleGeneration();
  recouvrementDesVoisNoeuds = generationRecouvrement;
  return *this;
}

// Goes the opposite way to reconstruitProcsNoeuds: the sharing lists are the input and the
// receiving set is counted from them. With the lists {3, 1} and {3}, rangs ends as {1, 3} and
// nombres as {1, 2}: process 1 holds one node, process 3 holds two.
void MaillageT::deriveVoisNoeuds()
{
  if (procsNoeuds.empty() && nbNoeuds > 0 && contexteParallele && contexteParallele->donneNbProcesseurs() > 1)
    ErreurFatale("Erreur : deriveVoisNoeuds : les listes de partage des noeuds n'existent pas\n");
  // Each list in descending rank, as reconstruitProcsNoeuds leaves it (the
  // exchanges walk the lists in that order), counted per process on the way.
  // The lists are short and most already in order; the processes met are few,
  // kept ascending with their counts.
  std::vector<int> valeurs, rangs, nombres;
  // Position of the last process met, tried first so that a run of nodes shared with the same
  // process needs no binary search.
  std::size_t dernier = 0;
  for (std::size_t r = 0; r < procsNoeuds.size(); ++r) {
    NoeudListe* tete = procsNoeuds[r];
    if (!tete) continue;
    bool ordonnee = true;
    // Equal neighbours count as ordered; the walk stops at the first ascending pair.
    for (const NoeudListe* q = tete; q->suivant && ordonnee; q = q->suivant) ordonnee = q->valeur >= q->suivant->valeur;
    if (!ordonnee) {
      valeurs.clear();
      for (NoeudListe* q = tete; q; q = q->suivant) valeurs.push_back(q->valeur);
      std::sort(valeurs.begin(), valeurs.end(), [](int a, int b) { return a > b; });
      std::size_t i = 0;
      // Only the values move; the links stay as they are, so the head stored in procsNoeuds
      // remains valid.
      for (NoeudListe* q = tete; q; q = q->suivant) q->valeur = valeurs[i++];
    }
    for (const NoeudListe* q = tete; q; q = q->suivant) {
      const int p = q->valeur;
      if (dernier >= rangs.size() || rangs[dernier] != p) {
        // lower_bound gives either the place of p or the place where it must go. Inserting in both
        // arrays at that same index keeps each count beside its rank.
        dernier = static_cast<std::size_t>(std::lower_bound(rangs.begin(), rangs.end(), p) - rangs.begin());
        if (dernier == rangs.size() || rangs[dernier] != p) {
          rangs.insert(rangs.begin() + static_cast<std::ptrdiff_t>(dernier), p);
          nombres.insert(nombres.begin() + static_cast<std::ptrdiff_t>(dernier), 0);
        }
      }
      ++nombres[dernier];
    }
  }
  // rangs is ascending, so testing its first entry covers every rank.
  if (!rangs.empty() && rangs.front() < 0)
    ErreurFatale("Erreur : deriveVoisNoeuds : un noeud est partage avec le processus %d\n", rangs.front());
  detruitVoisNoeuds();
  voisinsEnvoi = std::make_unique<Vois>(*this);
  voisinsReception = std::make_unique<Vois>(static_cast<int>(rangs.size()), rangs.data(), nombres.data());
  generationVoisNoeuds = nouvelleGeneration();
  recouvrementDesVoisNoeuds = generationRecouvrement;
  // The lists were rewritten in place: a new generation, read with these sets.
  libereOrdreEnvoi();
  // The cached send order follows the order of the lists, so it must not outlive a sort; the new
  // generation makes ordreEnvoi rebuild it.
  generationProcsNoeuds = nouvelleGeneration();
  voisNoeudsDesProcsNoeuds = generationVoisNoeuds;
}

void MaillageT::detruitVoisNoeuds()
{
  voisinsEnvoi.reset();
  voisinsReception.reset();
  generationVoisNoeuds = recouvrementDesVoisNoeuds = -1;
}

MaillageT& MaillageT::construitVoisFaces()
{
  if (voisinsFaces) detruitVoisFaces();
  voisinsFaces = std::make_unique<Vois>(*this, 101);
  // Built from the set on the line above, as for the nodes, so the order of the two matters.
  voisinsFacesReception = std::make_unique<Vois>(voisinsFaces.get());
  return *this;
}

void MaillageT::detruitVoisFaces()
{
  voisinsFaces.reset();
  voisinsFacesReception.reset();
}

// --- Sharing lists ------------------------------------------------------------

void MaillageT::reconstruitProcsNoeuds()
{
  // Fills procsNoeuds on the owner's side by having each holder announce which nodes it holds.
  // Needs the current neighbour sets, and leaves lists tied to their generation.
  verifieVoisNoeuds("reconstruitProcsNoeuds");
  const Vois& envoi = *voisinsEnvoi;
  const Vois& reception = *voisinsReception;
  TamponEchange<int> aEnvoyer(1, envoi);
  TamponEchange<int> recus(1, reception);

  RequetesEchange requetesRecues = recus.recevoir();
  // Each owner receives the numbers of its nodes that this process holds, in
  // Equi order (ascending within an owner).
  if (aEnvoyer.donneNbVoisins() > 0)
    for (int i = 0; i < nbNoeudsExternes; ++i) *aEnvoyer.entite(i) = Equi[i].numero;
  RequetesEchange requetesEnvoyees = aEnvoyer.envoyer();
  recus.attendre(requetesRecues);

  // The numbers come from other processes: each must be an own node, and each
  // block ascending without repeat, the order every later exchange relies on.
  for (int i = 0; i < recus.donneNbVoisins(); ++i)
    for (int k = 0; k < recus.nbEntites(i); ++k) {
      // Checked before use, because the number becomes a row index below: row n + premierIndice -
      // 1, so node 5 is row 5 when premierIndice is 1 and row 4 when it is 0.
      const int n = *recus.entite(i, k);
      if (n < 1 || n > nbNoeuds)
        ErreurFatale("Erreur : reconstruitProcsNoeuds : le processus %d tient le noeud %d, hors de 1..%d\n",
                     reception.donneVoisin(i), n, nbNoeuds);
      // The strict comparison rejects repeats as well. ordreEnvoi hands out the slots of a block
      // by ascending row, so slot k names the right node only if the holder sent its numbers
      // ascending.
      if (k > 0 && n <= *recus.entite(i, k - 1))
        ErreurFatale("Erreur : reconstruitProcsNoeuds : le processus %d envoie ses noeuds dans le desordre (%d "
                     "apres %d)\n", reception.donneVoisin(i), n, *recus.entite(i, k - 1));
    }

  libereListes(procsNoeuds);
  procsNoeuds.assign(static_cast<std::size_t>(premierIndice) + nbNoeudsTable, nullptr);
  // Neighbours in ascending rank, each pushed at the head: every list ends in
  // descending rank.
  for (int i = 0; i < recus.donneNbVoisins(); ++i) {
    // A node held by processes 2 and 5 gets 2 first, then 5 in front of it: its list reads 5, 2.
    const int p = reception.donneVoisin(i);
    for (int k = 0; k < recus.nbEntites(i); ++k)
      ajouteEnTete(procsNoeuds[static_cast<std::size_t>(*recus.entite(i, k)) + premierIndice - 1], p);
  }
  generationProcsNoeuds = nouvelleGeneration();
  voisNoeudsDesProcsNoeuds = generationVoisNoeuds;
  // The send buffer is local to this method, so its requests must complete before it goes out of
  // scope.
  aEnvoyer.attendre(requetesEnvoyees);
}

// Turns the per-node sharing lists into buffer positions. lignes gives the row of each slot,
// process by process; entites gives the slots in list order, and debutsLignes delimits them by
// row. Take neighbours 2 and 5 with counts 2 and 1, premierIndice 1, three nodes, row 1 listing
// {5, 2} and row 3 listing {2}: lignes is {1, 3, 1}, entites {2, 0, 1} and debutsLignes {0, 0, 2,
// 2, 3}.
const MaillageT::OrdreEnvoi& MaillageT::ordreEnvoi(const char* operation) const
{
  verifieTopologieNoeuds(operation, true);
  // No sharing list: no holder either (checked above), nothing to send.
  static const OrdreEnvoi vide;
  if (procsNoeuds.empty()) return vide;
  // The cache holds as long as the lists keep their generation; the check above has already tied
  // those lists to the current sets.
  if (generationOrdreEnvoi == generationProcsNoeuds) return ordreEnvoiCache;
  const Vois& partageurs = *voisinsReception;
  const int nbVois = partageurs.donneNbVois();
  const std::size_t nbLignes = static_cast<std::size_t>(premierIndice) + nbNoeuds;
  OrdreEnvoi ordre;
  std::vector<int> curseurs(static_cast<std::size_t>(nbVois) + 1, 0), fins(static_cast<std::size_t>(nbVois), 0);
  for (int j = 0; j < nbVois; ++j) {
    // Running sums of the counts: 2 and 1 give the starts 0 and 2, the ends 2 and 3, and a total
    // of 3 in the last cursor.
    fins[j] = curseurs[j] + partageurs.donneNombre(j);
    curseurs[j + 1] = fins[j];
  }
  ordre.lignes.assign(static_cast<std::size_t>(curseurs[nbVois]), 0);
  ordre.debutsLignes.assign(nbLignes + 1, 0);
  ordre.entites.reserve(ordre.lignes.size());
  auto incoherent = [&](int p) {
    ErreurFatale("Erreur : %s : les listes de partage des noeuds ne correspondent pas aux ensembles de voisins "
                 "(processus %d)\n", operation, p);
  };
  for (std::size_t r = 0; r < nbLignes; ++r) {
    const NoeudListe* q = procsNoeuds[r];
    // Rows below the first node number hold no node.
    if (q && static_cast<int>(r) < premierIndice) incoherent(q->valeur);
    for (; q; q = q->suivant) {
      const int j = partageurs.positionRang(q->valeur);
      // Fails when the rank is no neighbour, or when its block is already full, which would spill
      // into the next process's slots.
      if (j < 0 || curseurs[j] == fins[j]) incoherent(q->valeur);
      ordre.lignes[curseurs[j]] = static_cast<int>(r);
      ordre.entites.push_back(curseurs[j]++);
    }
    ordre.debutsLignes[r + 1] = static_cast<int>(ordre.entites.size());
  }
  // The opposite mismatch: a block left short means the lists name a process fewer times than its
  // count.
  for (int j = 0; j < nbVois; ++j)
    if (curseurs[j] != fins[j]) incoherent(partageurs.donneVoisin(j));
  // Stored only once complete and checked. The reference returned is to this member, so a later
  // rebuild changes what the caller sees.
  ordreEnvoiCache = std::move(ordre);
  generationOrdreEnvoi = generationProcsNoeuds;
  return ordreEnvoiCache;
}

// Sums, for each own node, the elements touching it here and on every process that holds it as a
// ghost, once with the boundary faces and once without.
void MaillageT::calculeNbElementsParNoeud()
{
  const OrdreEnvoi& ordre = ordreEnvoi("calculeNbElementsParNoeud");
  const std::size_t nbLignes = static_cast<std::size_t>(premierIndice) + nbNoeudsTable;
  // The parentheses zero the arrays, so rows that belong to no own node read 0.
  nbElementsNoeudsTotal.reset(new int[nbLignes]());
  nbElementsVolumeNoeudsTotal.reset(new int[nbLignes]());
  const int premiereFace = nbElementsLocaux();
  for (int n = 1; n <= nbNoeuds; ++n) {
    const int r = n + premierIndice - 1;
    nbElementsNoeudsTotal[r] = nbElementsVolumeNoeudsTotal[r] = BufNbTn ? BufNbTn[r] : 0;
    // A chain entry e stands for a vertex slot, and e / nbSommets is its element: with 4 vertices,
    // entry 21 is in element 5. Elements from premiereFace on are boundary faces and are taken off
    // the volume count. A negative entry ends the chain.
    if (BufTnLoc)
      for (int e = BufTnLoc[r]; e >= 0; e = Tn[e])
        if (e / nbSommets >= premiereFace) --nbElementsVolumeNoeudsTotal[r];
  }

  TamponEchange<int> aEnvoyer(2, *voisinsEnvoi);
  TamponEchange<int> recus(2, *voisinsReception);
  RequetesEchange requetesRecues = recus.recevoir();
  RequetesEchange requetesEnvoyees;
  if (aEnvoyer.donneNbVoisins() > 0) {
    for (int i = 0; i < nbNoeudsExternes; ++i) {
      int* bloc = aEnvoyer.entite(i);
      // Both start from the full chain count; the loop then takes the faces off bloc[0] only,
      // leaving volume elements first and the total second.
      bloc[0] = bloc[1] = NbTnNext[i];
      for (int e = TnLocNext[i]; e >= 0; e = Tn[e])
        if (e / nbSommets >= premiereFace) --bloc[0];
    }
    requetesEnvoyees = aEnvoyer.envoyer();
  }
  if (recus.donneNbVoisins() > 0) {
    recus.attendre(requetesRecues);
    // Slot i of the received blocks belongs to row lignes[i]. A node with several holders occurs
    // in several slots, hence the additions: 6 here, 2 and 3 elsewhere make 11.
    for (std::size_t i = 0; i < ordre.lignes.size(); ++i) {
      const int* bloc = recus.entite(static_cast<int>(i));
      nbElementsVolumeNoeudsTotal[ordre.lignes[i]] += bloc[0];
      nbElementsNoeudsTotal[ordre.lignes[i]] += bloc[1];
    }
  }
  aEnvoyer.attendre(requetesEnvoyees);
}

void MaillageT::libereCorrespondances() { libereListes(correspondances); }

// Gives each own node a list of the element counts its holders have for it, parallel to
// procsNoeuds: the k-th value comes from the k-th process of the sharing list.
void MaillageT::calculeCorrespondances()
{
  const OrdreEnvoi& ordre = ordreEnvoi("calculeCorrespondances");
  TamponEchange<int> aEnvoyer(1, *voisinsEnvoi);
  TamponEchange<int> recus(1, *voisinsReception);
  RequetesEchange requetesRecues = recus.recevoir();
  if (aEnvoyer.donneNbVoisins() > 0)
    for (int i = 0; i < nbNoeudsExternes; ++i) *aEnvoyer.entite(i) = NbTnNext[i];
  RequetesEchange requetesEnvoyees = aEnvoyer.envoyer();
  recus.attendre(requetesRecues);

  libereCorrespondances();
  if (nbNoeudsTable != 0) correspondances.assign(static_cast<std::size_t>(premierIndice) + nbNoeudsTable, nullptr);
  // Each row's values in the order of its sharing list, put at the head from
  // the last one.
  if (recus.donneNbVoisins() > 0)
    for (std::size_t r = 0; r + 1 < ordre.debutsLignes.size(); ++r)
      for (int k = ordre.debutsLignes[r + 1]; k-- > ordre.debutsLignes[r];)
        ajouteEnTete(correspondances[r], *recus.entite(ordre.entites[k]));
  aEnvoyer.attendre(requetesEnvoyees);
}

void MaillageT::echangePoidsNoeudsExternes()
{
  const OrdreEnvoi& ordre = ordreEnvoi("echangePoidsNoeudsExternes");
  // Owners send, holders receive: the reverse direction of the two above.
  TamponEchange<int> aEnvoyer(2, *voisinsReception);
  TamponEchange<int> recus(2, *voisinsEnvoi);
  RequetesEchange requetesRecues = recus.recevoir();
  RequetesEchange requetesEnvoyees;
  if (aEnvoyer.donneNbVoisins() > 0) {
    for (std::size_t i = 0; i < ordre.lignes.size(); ++i) {
      const int r = ordre.lignes[i];
      int* bloc = aEnvoyer.entite(static_cast<int>(i));
      // A mesh built without weights weighs 1 everywhere.
      bloc[0] = PoidN ? PoidN[r] : 1;
      // Weight and quality fall back to 1 independently of each other.
      bloc[1] = QualiteN ? QualiteN[r] : 1;
    }
    requetesEnvoyees = aEnvoyer.envoyer();
  }
  if (recus.donneNbVoisins() > 0) {
    poidsNoeudsExternes.reset(new int[nbNoeudsExternes]);
    qualiteNoeudsExternes.reset(new int[nbNoeudsExternes]);
    recus.attendre(requetesRecues);
    // Blocks arrive in Equi order, so block i is ghost i and needs no lookup.
    for (int i = 0; i < nbNoeudsExternes; ++i) {
      const int* bloc = recus.entite(i);
      poidsNoeudsExternes[i] = bloc[0];
      qualiteNoeudsExternes[i] = bloc[1];
    }
  }
  aEnvoyer.attendre(requetesEnvoyees);
}

void MaillageT::libereListesNoeudsExternes()
{
  libereListes(listesNbElementsExternes);
  libereListes(listesNoeudsExternes);
  nbListesNoeudsExternes = 0;
}

// --- Halo update ------------------------------------------------------------------

template <class T>
void MaillageT::exporte(T* valeurs, int a, MPI_Datatype type, T* sortie)
{
  // Counts are given as a items of type per node while the buffers hold T, so one item of type
  // must be exactly as large as one T.
  int taille = 0;
  MPI_Type_size(type, &taille);
  if (a < 1 || taille != static_cast<int>(sizeof(T)))
    ErreurFatale("Erreur : ExporteVersMaillage : %d valeurs par noeud de %d octets pour un tableau de valeurs de "
                 "%zu octets\n", a, taille, sizeof(T));
  const Vois& envoi = *voisinsReception; // owners send to the holders
  const Vois& reception = *voisinsEnvoi; // holders receive from the owners
  const OrdreEnvoi& ordre = ordreEnvoi("ExporteVersMaillage");

  // Ghosts follow the own nodes in Equi order, which is the order of the
  // owners' blocks (ascending rank, ascending number): the messages land
  // straight in the ghost rows of the target array.
  T* cible = sortie ? sortie : valeurs;
  const std::size_t c = static_cast<std::size_t>(a);
  TamponEchange<T> aEnvoyer(a, envoi, type);
  // The ghost rows start after the own ones: with 10 nodes, premierIndice 1 and 3 values per node,
  // at index 33. The target array must therefore have room for the ghosts too.
  TamponEchange<T> recus(a, reception, type, cible + (static_cast<std::size_t>(nbNoeuds) + premierIndice) * c);
  RequetesEchange requetesRecues = recus.recevoirType();

  RequetesEchange requetesEnvoyees;
  if (aEnvoyer.donneNbVoisins() > 0) {
    const std::vector<int>& lignes = ordre.lignes;
    assert(static_cast<int>(lignes.size()) == aEnvoyer.debutBloc(aEnvoyer.donneNbVoisins()));
    T* bloc = aEnvoyer.donneValeurs();
    if (c == 1) {
      for (std::size_t i = 0; i < lignes.size(); ++i) bloc[i] = valeurs[lignes[i]];
    } else {
      for (std::size_t i = 0; i < lignes.size(); ++i)
        std::memcpy(bloc + i * c, valeurs + lignes[i] * c, c * sizeof(T));
    }
    requetesEnvoyees = aEnvoyer.envoyerType();
  }

  // With a separate output, the own rows are copied so that it ends up complete, and valeurs is
  // left unchanged. The two arrays must not overlap, as memcpy requires. The ghost rows, where
  // receives are still pending, are not touched.
  if (sortie)
    std::memcpy(sortie + premierIndice * c, valeurs + premierIndice * c, static_cast<std::size_t>(nbNoeuds) * c * sizeof(T));
  recus.attendre(requetesRecues);
  aEnvoyer.attendre(requetesEnvoyees);
}

// Without sortie the ghost rows of valeurs itself are updated. The template is defined in this
// source file, so these two overloads are what instantiate it for double and int.
void MaillageT::ExporteVersMaillage(double* valeurs, int a, MPI_Datatype type, double* sortie)
{
  exporte(valeurs, a, type, sortie);
}

void MaillageT::ExporteVersMaillage(int* valeurs, int a, MPI_Datatype type, int* sortie)
{
  exporte(valeurs, a, type, sortie);
}

} // namespace KvPartitionnement
