// Old-to-new numbering after a migration: the old mesh learns where each node
// and element went, and the appended boundary faces of both meshes are paired.
#include <petscsys.h>

#include "parallele/MaillageT.h"

#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "parallele/TamponEchange.h"
#include "parallele/Vois.h"

#include <queue>
#include <vector>

namespace KvPartitionnement {

namespace {

// Set of the processes with a non-zero pair (nodes, elements), counting both.
Vois voisDesPaires(int P, const std::vector<int>& paires)
{
  std::vector<int> sommes(P);
  for (int p = 0; p < P; ++p) sommes[p] = paires[2 * p] + paires[2 * p + 1];
  return Vois(P, sommes.data());
}

} // namespace

void MaillageT::calculeAncienNouveau(const MaillageT& nouveau)
{
  const ContexteParallele& ctx = contexteRequis("calculeAncienNouveau");
  const int P = ctx.donneNbProcesseurs(), r = ctx.donneRang();
  const MPI_Comm comm = ctx.donneCommunicateur();
  const int nbSlotsNouveaux = nouveau.premierIndice + nouveau.nbNoeuds;
  const int nbElementsNouveaux = nouveau.nbElements;
  const PairOO<int, int>* on = nouveau.origineNoeuds.get();
  const PairOO<int, int>* oe = nouveau.origineElements.get();
  const int nbSlots = premierIndice + nbNoeuds;
  if (!on || (nbElementsNouveaux > 0 && !oe) || !origineNoeuds || (nbElements > 0 && !origineElements))
    ErreurFatale("Erreur : calculeAncienNouveau : origines des noeuds ou des elements absentes\n");

  // 1-2. Entities coming from each other process, and those leaving here.
  std::vector<int> comptes(2 * static_cast<std::size_t>(P), 0), recus(2 * static_cast<std::size_t>(P), 0);
  auto processus = [&](PairOO<int, int> origine, const char* genre, int q) {
    if (origine.proc < 0 || origine.proc >= P)
      ErreurFatale("Erreur : calculeAncienNouveau : %s %d vient du processus %d, hors de 0..%d\n", genre, q,
                   origine.proc, P - 1);
    return origine.proc;
  };
  for (int q = 0; q < nbSlotsNouveaux; ++q) {
    const int p = processus(on[q], "noeud", q);
    if (p != r) ++comptes[2 * p];
  }
  for (int q = 0; q < nbElementsNouveaux; ++q) {
    const int p = processus(oe[q], "element", q);
    if (p != r) ++comptes[2 * p + 1];
  }
  MPI_Alltoall(comptes.data(), 2, MPI_INT, recus.data(), 2, MPI_INT, comm);

  // 3-4. One block per process, nodes first then elements.
  const Vois reception = voisDesPaires(P, recus);
  const Vois envoi = voisDesPaires(P, comptes);
  TamponEchange<int> aRecevoir(2, reception);
  TamponEchange<int> aEnvoyer(2, envoi);
  RequetesEchange requetesRecues = aRecevoir.recevoir();

  // 5-6. (number here before, number in the new mesh), per process of origin.
  if (envoi.donneNbVois() > 0) {
    std::vector<int> position(P, -1), curseurs(envoi.donneNbVois(), 0);
    for (int j = 0; j < envoi.donneNbVois(); ++j) position[envoi.donneVoisin(j)] = j;
    auto ajoute = [&](PairOO<int, int> origine, int q) {
      const int j = position[origine.proc];
      int* paire = aEnvoyer.entite(j, curseurs[j]++);
      paire[0] = origine.numero;
      paire[1] = q;
    };
    for (int q = 0; q < nbSlotsNouveaux; ++q)
      if (on[q].proc != r) ajoute(on[q], q);
    for (int q = 0; q < nbElementsNouveaux; ++q)
      if (oe[q].proc != r) ajoute(oe[q], q);
  }
  RequetesEchange requetesEnvoyees = aEnvoyer.envoyer();

  // 7. Entities that stayed on this process.
  auto noeudVers = [&](int a, int b, int p) {
    if (a < 0 || a >= nbSlots)
      ErreurFatale("Erreur : calculeAncienNouveau : noeud %d annonce par le processus %d, hors de 0..%d\n", a, p,
                   nbSlots - 1);
    origineNoeuds[a].fixe(b, p);
  };
  auto elementVers = [&](int a, int b, int p) {
    if (a < 0 || a >= nbElements)
      ErreurFatale("Erreur : calculeAncienNouveau : element %d annonce par le processus %d, hors de 0..%d\n", a, p,
                   nbElements - 1);
    origineElements[a].fixe(b, p);
  };
  for (int q = 0; q < nbSlotsNouveaux; ++q)
    if (on[q].proc == r) noeudVers(on[q].numero, q, r);
  for (int q = 0; q < nbElementsNouveaux; ++q)
    if (oe[q].proc == r) elementVers(oe[q].numero, q, r);

  // 8. Entities that left for another process.
  aRecevoir.attendre(requetesRecues);
  for (int i = 0; i < reception.donneNbVois(); ++i) {
    const int v = reception.donneVoisin(i);
    const int nbNoeudsRecus = recus[2 * v];
    for (int s = 0; s < aRecevoir.nbEntites(i); ++s) {
      const int* paire = aRecevoir.entite(i, s);
      if (s < nbNoeudsRecus)
        noeudVers(paire[0], paire[1], v);
      else
        elementVers(paire[0], paire[1], v);
    }
  }
  aEnvoyer.attendre(requetesEnvoyees);
}

int MaillageT::calculeAncienNouveauFaces(MaillageT& ancien) { return apparieFaces(ancien, false); }

int MaillageT::calculeAncienNouveauFacesParVoisins(MaillageT& ancien) { return apparieFaces(ancien, true); }

int MaillageT::apparieFaces(MaillageT& ancien, bool parVoisins)
{
  const char* operation = parVoisins ? "calculeAncienNouveauFacesParVoisins" : "calculeAncienNouveauFaces";
  const ContexteParallele& ctx = contexteRequis(operation);
  const int P = ctx.donneNbProcesseurs(), r = ctx.donneRang();
  const MPI_Comm comm = ctx.donneCommunicateur();
  const int V = nbSommets;
  const int nE = nbElementsLocaux();
  if (nE > 0 && (!voisinsElements || nbLignesVoisinsElements < nE || !origineElements))
    ErreurFatale("Erreur : %s : table des voisins ou origines des elements absentes\n", operation);

  // 1. One request per appended face of a volume element, to the process the
  // element came from: (face number here, element number there).
  auto estFace = [&](int i, int j) { return voisinsElements[static_cast<std::ptrdiff_t>(i) * V + j] >= nE; };
  std::vector<int> nbDemandes(P, 0), nbRecues(P, 0);
  for (int i = 0; i < nE; ++i) {
    const int p = origineElements[i].proc;
    if (p < 0 || p >= P)
      ErreurFatale("Erreur : %s : element %d vient du processus %d, hors de 0..%d\n", operation, i, p,
                   P - 1);
    for (int j = 0; j < V; ++j)
      if (estFace(i, j)) ++nbDemandes[p];
  }
  std::vector<int> debuts(P + 1, 0), debutsRecus(P + 1, 0);
  for (int p = 0; p < P; ++p) debuts[p + 1] = debuts[p] + nbDemandes[p];
  std::vector<int> demandes(2 * static_cast<std::size_t>(debuts[P]) + 1);
  {
    std::vector<int> curseurs(debuts.begin(), debuts.end() - 1);
    int n = 0;
    for (int i = 0; i < nE; ++i)
      for (int j = 0; j < V; ++j)
        if (estFace(i, j)) {
          if (nE + n >= nbElements)
            ErreurFatale("Erreur : %s : plus de faces voisines que les %d faces ajoutees\n", operation,
                         nbElements - nE);
          const int k = curseurs[origineElements[i].proc]++;
          demandes[2 * k] = nE + n++;
          demandes[2 * k + 1] = origineElements[i].numero;
        }
  }

  // 2. Requests to their processes.
  MPI_Alltoall(nbDemandes.data(), 1, MPI_INT, nbRecues.data(), 1, MPI_INT, comm);
  for (int p = 0; p < P; ++p) {
    if (nbRecues[p] < 0)
      ErreurFatale("Erreur : %s : %d demandes annoncees par le processus %d\n", operation, nbRecues[p], p);
    debutsRecus[p + 1] = debutsRecus[p] + nbRecues[p];
  }
  const int nbRecuesTotal = debutsRecus[P];
  std::vector<int> nbEnvoyes2(P), debuts2(P), nbRecues2(P), debutsRecus2(P);
  for (int p = 0; p < P; ++p) {
    nbEnvoyes2[p] = 2 * nbDemandes[p];
    debuts2[p] = 2 * debuts[p];
    nbRecues2[p] = 2 * nbRecues[p];
    debutsRecus2[p] = 2 * debutsRecus[p];
  }
  std::vector<int> recues(2 * static_cast<std::size_t>(nbRecuesTotal) + 1);
  MPI_Alltoallv(demandes.data(), nbEnvoyes2.data(), debuts2.data(), MPI_INT, recues.data(), nbRecues2.data(),
                debutsRecus2.data(), MPI_INT, comm);

  // Every old face must be asked for once, for an element of the old mesh; a
  // mismatch found anywhere stops every process together.
  const int nEa = ancien.nbElementsLocaux(), Fa = ancien.nbFacesFrontiere;
  int elementHors = -1;
  for (int k = 0; k < nbRecuesTotal && elementHors < 0; ++k)
    if (recues[2 * k + 1] < 0 || recues[2 * k + 1] >= nEa) elementHors = recues[2 * k + 1];
  const bool incoherent =
      nbRecuesTotal != Fa || elementHors >= 0 || (Fa > 0 && !ancien.origineElements);
  int erreur = incoherent ? 1 : 0;
  MPI_Allreduce(MPI_IN_PLACE, &erreur, 1, MPI_INT, MPI_MAX, comm);
  if (erreur) {
    if (nbRecuesTotal != Fa)
      ErreurFatalePartagee(true, "Erreur : %s : processus %d : %d demandes de faces recues "
                                 "pour %d faces frontiere de l'ancien maillage\n", operation, r, nbRecuesTotal, Fa);
    ErreurFatalePartagee(incoherent, "Erreur : %s : processus %d : demande pour l'element %d "
                                     "hors de l'ancien maillage (%d elements)\n", operation, r, elementHors, nEa);
  }

  std::vector<int> reponses(static_cast<std::size_t>(nbRecuesTotal) + 1);
  if (parVoisins)
    apparieFacesParVoisins(ancien, operation, nbRecues, debutsRecus, recues, reponses);
  else
    apparieFacesParFusion(ancien, nbRecues, debutsRecus, recues, reponses);

  // 6-7. Replies back; each names the old face of the request's face.
  std::vector<int> reponsesRecues(static_cast<std::size_t>(debuts[P]) + 1);
  MPI_Alltoallv(reponses.data(), nbRecues.data(), debutsRecus.data(), MPI_INT, reponsesRecues.data(),
                nbDemandes.data(), debuts.data(), MPI_INT, comm);
  for (int p = 0; p < P; ++p)
    for (int k = debuts[p]; k < debuts[p + 1]; ++k) origineElements[demandes[2 * k]].fixe(reponsesRecues[k], p);
  return 0;
}

void MaillageT::apparieFacesParFusion(MaillageT& ancien, const std::vector<int>& nbRecues,
                                      const std::vector<int>& debutsRecus, const std::vector<int>& recues,
                                      std::vector<int>& reponses)
{
  const int P = static_cast<int>(nbRecues.size());
  const int nbRecuesTotal = debutsRecus[P];
  const int nEa = ancien.nbElementsLocaux(), Fa = ancien.nbFacesFrontiere;
  // 3. Each block sorted by old element, then by new face; positions keep the
  // arrival order for the replies.
  std::vector<PairOO<int, int>> paires(static_cast<std::size_t>(nbRecuesTotal) + 1);
  std::vector<int> positions(static_cast<std::size_t>(nbRecuesTotal) + 1);
  for (int p = 0; p < P; ++p)
    for (int k = debutsRecus[p]; k < debutsRecus[p + 1]; ++k) {
      paires[k].fixe(recues[2 * k], recues[2 * k + 1]);
      positions[k] = k - debutsRecus[p];
    }
  for (int p = 0; p < P; ++p)
    if (nbRecues[p] > 1) triRapidePaires(debutsRecus[p], debutsRecus[p + 1] - 1, paires.data(), positions.data());

  // 4-5. Merge of the blocks by old element (an old element went to one
  // process only): the old faces, in their order, take the requests in that
  // order; each reply goes back at the request's arrival position.
  using Tete = std::pair<int, int>; // (old element of the block's next request, process)
  std::priority_queue<Tete, std::vector<Tete>, std::greater<Tete>> tetes;
  std::vector<int> curseurs(debutsRecus.begin(), debutsRecus.end() - 1);
  for (int p = 0; p < P; ++p)
    if (nbRecues[p] > 0) tetes.emplace(paires[debutsRecus[p]].proc, p);
  for (int m = 0; m < Fa; ++m) {
    const int p = tetes.top().second;
    tetes.pop();
    const int k = curseurs[p]++;
    ancien.origineElements[nEa + m].fixe(paires[k].numero, p);
    reponses[debutsRecus[p] + positions[k]] = nEa + m;
    if (curseurs[p] < debutsRecus[p + 1]) tetes.emplace(paires[curseurs[p]].proc, p);
  }
}

void MaillageT::apparieFacesParVoisins(MaillageT& ancien, const char* operation, const std::vector<int>& nbRecues,
                                       const std::vector<int>& debutsRecus, const std::vector<int>& recues,
                                       std::vector<int>& reponses)
{
  // Each request takes the next appended face in its old element's row of
  // the neighbour table, in face order; the requests of one element come in
  // the order of its faces on the new mesh, which keeps the vertex order.
  const int P = static_cast<int>(nbRecues.size());
  const int V = ancien.nbSommets;
  const int nEa = ancien.nbElementsLocaux(), Fa = ancien.nbFacesFrontiere;
  if (Fa > 0 && (!ancien.voisinsElements || ancien.nbLignesVoisinsElements < nEa))
    ErreurFatale("Erreur : %s : table des voisins de l'ancien maillage absente\n", operation);
  std::vector<int> prochaineFace(static_cast<std::size_t>(nEa), 0);
  std::vector<char> prise(static_cast<std::size_t>(Fa), 0);
  for (int p = 0; p < P; ++p)
    for (int k = debutsRecus[p]; k < debutsRecus[p + 1]; ++k) {
      const int face = recues[2 * k], a = recues[2 * k + 1]; // a checked against nEa before
      const int* ligne = ancien.voisinsElements.get() + static_cast<std::ptrdiff_t>(a) * V;
      int& j = prochaineFace[static_cast<std::size_t>(a)];
      while (j < V && (ligne[j] < nEa || ligne[j] >= nEa + Fa)) ++j;
      if (j == V)
        ErreurFatale("Erreur : %s : processus %d : l'element %d de l'ancien maillage n'a plus de face frontiere "
                     "pour la face %d du processus %d\n", operation, rang, a, face, p);
      const int m = ligne[j++];
      if (prise[static_cast<std::size_t>(m - nEa)]++)
        ErreurFatale("Erreur : %s : processus %d : la face frontiere %d de l'ancien maillage est demandee deux "
                     "fois\n", operation, rang, m);
      ancien.origineElements[m].fixe(face, p);
      reponses[k] = m;
    }
}

} // namespace KvPartitionnement
