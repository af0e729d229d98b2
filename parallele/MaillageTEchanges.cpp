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

namespace {

// The exchanges that read the sharing lists need them once some process holds
// own nodes of this one.
void verifieListesPartage(bool absentes, const Vois& reception, const char* operation)
{
  if (absentes && reception.donneNbVois() > 0)
    ErreurFatale("Erreur : %s : les listes de partage des noeuds n'existent pas (reconstruitProcsNoeuds)\n",
                 operation);
}

} // namespace

void MaillageT::verifieVoisNoeuds(const char* operation) const
{
  if (!voisinsEnvoi || !voisinsReception)
    ErreurFatale("Erreur : %s : les ensembles de voisins des noeuds n'existent pas (construitVoisNoeuds)\n",
                 operation);
  // The owner set counts the ghost list it was built from; a ghost list
  // rebuilt since would not fit the buffers.
  long long total = 0;
  for (int i = 0; i < voisinsEnvoi->donneNbVois(); ++i) total += voisinsEnvoi->donneNombre(i);
  if (total != nbNoeudsExternes)
    ErreurFatale("Erreur : %s : %lld noeuds fantomes dans les ensembles de voisins, %d dans la liste\n", operation,
                 total, nbNoeudsExternes);
}

// --- Neighbour sets ---------------------------------------------------------

MaillageT& MaillageT::construitVoisNoeuds()
{
  detruitVoisNoeuds();
  libereIndicesEnvoi();
  voisinsEnvoi = std::make_unique<Vois>(*this);
  voisinsReception = std::make_unique<Vois>(voisinsEnvoi.get());
  return *this;
}

void MaillageT::detruitVoisNoeuds()
{
  libereIndicesEnvoi();
  voisinsEnvoi.reset();
  voisinsReception.reset();
}

MaillageT& MaillageT::construitVoisFaces()
{
  if (voisinsFaces) detruitVoisFaces();
  voisinsFaces = std::make_unique<Vois>(*this, 101);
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

  libereListes(procsNoeuds);
  procsNoeuds.assign(static_cast<std::size_t>(premierIndice) + nbNoeudsTable, nullptr);
  // Neighbours in ascending rank, each pushed at the head: every list ends in
  // descending rank.
  for (int i = 0; i < recus.donneNbVoisins(); ++i) {
    const int p = reception.donneVoisin(i);
    for (int k = 0; k < recus.nbEntites(i); ++k) {
      const int n = *recus.entite(i, k);
      assert(n >= 1 && n <= nbNoeuds && "a neighbour sent a node number this process does not own");
      ajouteEnTete(procsNoeuds[static_cast<std::size_t>(n) + premierIndice - 1], p);
    }
  }
  libereIndicesEnvoi();
  aEnvoyer.attendre(requetesEnvoyees);
}

bool MaillageT::construitIndicesEnvoi()
{
  libereIndicesEnvoi();
  if (!voisinsReception) return false;
  const Vois& envoi = *voisinsReception;
  const int nbVois = envoi.donneNbVois();
  std::vector<int> debuts(static_cast<std::size_t>(nbVois) + 1, 0);
  for (int j = 0; j < nbVois; ++j) debuts[j + 1] = debuts[j] + envoi.donneNombre(j);
  std::vector<int> indices(static_cast<std::size_t>(debuts[nbVois]));
  std::vector<int> curseurs(debuts.begin(), debuts.end() - 1);
  if (!procsNoeuds.empty())
    // k is the row of node n = k - premierIndice + 1 in both the value array
    // and the sharing lists.
    for (int k = premierIndice; k < premierIndice + nbNoeuds; ++k)
      for (const NoeudListe* q = procsNoeuds[static_cast<std::size_t>(k)]; q; q = q->suivant) {
        const int j = positionVoisin(envoi, q->valeur);
        if (curseurs[j] == debuts[j + 1]) return false;
        indices[curseurs[j]++] = k;
      }
  for (int j = 0; j < nbVois; ++j)
    if (curseurs[j] != debuts[j + 1]) return false;
  indicesEnvoi = std::move(indices);
  debutsEnvoi = std::move(debuts);
  return true;
}

void MaillageT::calculeNbElementsParNoeud()
{
  verifieVoisNoeuds("calculeNbElementsParNoeud");
  verifieListesPartage(procsNoeuds.empty(), *voisinsReception, "calculeNbElementsParNoeud");
  const std::size_t nbLignes = static_cast<std::size_t>(premierIndice) + nbNoeudsTable;
  nbElementsNoeudsTotal.reset(new int[nbLignes]());
  nbElementsVolumeNoeudsTotal.reset(new int[nbLignes]());
  const int premiereFace = nbElementsLocaux();
  for (int n = 1; n <= nbNoeuds; ++n) {
    const int r = n + premierIndice - 1;
    nbElementsNoeudsTotal[r] = nbElementsVolumeNoeudsTotal[r] = BufNbTn ? BufNbTn[r] : 0;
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
      bloc[0] = bloc[1] = NbTnNext[i];
      for (int e = TnLocNext[i]; e >= 0; e = Tn[e])
        if (e / nbSommets >= premiereFace) --bloc[0];
    }
    requetesEnvoyees = aEnvoyer.envoyer();
  }
  if (recus.donneNbVoisins() > 0) {
    recus.attendre(requetesRecues);
    std::vector<int> curseurs(recus.donneNbVoisins(), 0);
    for (int n = 1; n <= nbNoeuds; ++n) {
      const int r = n + premierIndice - 1;
      for (const NoeudListe* q = procsNoeuds[r]; q; q = q->suivant) {
        const int j = positionVoisin(*voisinsReception, q->valeur);
        const int* bloc = recus.entite(j, curseurs[j]++);
        nbElementsVolumeNoeudsTotal[r] += bloc[0];
        nbElementsNoeudsTotal[r] += bloc[1];
      }
    }
  }
  aEnvoyer.attendre(requetesEnvoyees);
}

void MaillageT::libereCorrespondances() { libereListes(correspondances); }

void MaillageT::calculeCorrespondances()
{
  verifieVoisNoeuds("calculeCorrespondances");
  verifieListesPartage(procsNoeuds.empty(), *voisinsReception, "calculeCorrespondances");
  TamponEchange<int> aEnvoyer(1, *voisinsEnvoi);
  TamponEchange<int> recus(1, *voisinsReception);
  RequetesEchange requetesRecues = recus.recevoir();
  if (aEnvoyer.donneNbVoisins() > 0)
    for (int i = 0; i < nbNoeudsExternes; ++i) *aEnvoyer.entite(i) = NbTnNext[i];
  RequetesEchange requetesEnvoyees = aEnvoyer.envoyer();
  recus.attendre(requetesRecues);

  libereCorrespondances();
  if (nbNoeudsTable != 0) correspondances.assign(static_cast<std::size_t>(premierIndice) + nbNoeudsTable, nullptr);
  if (recus.donneNbVoisins() > 0) {
    std::vector<int> curseurs(recus.donneNbVoisins(), 0);
    for (int r = 0; r < nbNoeuds + premierIndice; ++r)
      for (const NoeudListe* q = procsNoeuds[r]; q; q = q->suivant) {
        const int j = positionVoisin(*voisinsReception, q->valeur);
        ajouteEnQueue(correspondances[r], *recus.entite(j, curseurs[j]++));
      }
  }
  aEnvoyer.attendre(requetesEnvoyees);
}

void MaillageT::echangePoidsNoeudsExternes()
{
  verifieVoisNoeuds("echangePoidsNoeudsExternes");
  verifieListesPartage(procsNoeuds.empty(), *voisinsReception, "echangePoidsNoeudsExternes");
  // Owners send, holders receive: the reverse direction of the two above.
  TamponEchange<int> aEnvoyer(2, *voisinsReception);
  TamponEchange<int> recus(2, *voisinsEnvoi);
  RequetesEchange requetesRecues = recus.recevoir();
  RequetesEchange requetesEnvoyees;
  if (aEnvoyer.donneNbVoisins() > 0) {
    std::vector<int> curseurs(aEnvoyer.donneNbVoisins(), 0);
    for (int r = 0; r < nbNoeuds + premierIndice; ++r)
      for (const NoeudListe* q = procsNoeuds[r]; q; q = q->suivant) {
        const int j = positionVoisin(*voisinsReception, q->valeur);
        int* bloc = aEnvoyer.entite(j, curseurs[j]++);
        // A mesh built without weights weighs 1 everywhere.
        bloc[0] = PoidN ? PoidN[r] : 1;
        bloc[1] = QualiteN ? QualiteN[r] : 1;
      }
    requetesEnvoyees = aEnvoyer.envoyer();
  }
  if (recus.donneNbVoisins() > 0) {
    poidsNoeudsExternes.reset(new int[nbNoeudsExternes]);
    qualiteNoeudsExternes.reset(new int[nbNoeudsExternes]);
    recus.attendre(requetesRecues);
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
  verifieVoisNoeuds("ExporteVersMaillage");
  int taille = 0;
  MPI_Type_size(type, &taille);
  if (a < 1 || taille != static_cast<int>(sizeof(T)))
    ErreurFatale("Erreur : ExporteVersMaillage : %d valeurs par noeud de %d octets pour un tableau de valeurs de "
                 "%zu octets\n", a, taille, sizeof(T));
  const Vois& envoi = *voisinsReception; // owners send to the holders
  const Vois& reception = *voisinsEnvoi; // holders receive from the owners
  verifieListesPartage(procsNoeuds.empty(), envoi, "ExporteVersMaillage");

  // Ghosts follow the own nodes in Equi order, which is the order of the
  // owners' blocks (ascending rank, ascending number): the messages land
  // straight in the ghost rows of the target array.
  T* cible = sortie ? sortie : valeurs;
  const std::size_t c = static_cast<std::size_t>(a);
  TamponEchange<T> aEnvoyer(a, envoi, type);
  TamponEchange<T> recus(a, reception, type, cible + (static_cast<std::size_t>(nbNoeuds) + premierIndice) * c);
  RequetesEchange requetesRecues = recus.recevoirType();

  RequetesEchange requetesEnvoyees;
  if (aEnvoyer.donneNbVoisins() > 0) {
    // The send order is read from the sharing lists once, then reused.
    if (debutsEnvoi.empty() && !construitIndicesEnvoi())
      ErreurFatale("Erreur : ExporteVersMaillage : les listes de partage des noeuds ne correspondent pas aux "
                   "ensembles de voisins\n");
    assert(static_cast<int>(indicesEnvoi.size()) == aEnvoyer.debutBloc(aEnvoyer.donneNbVoisins()));
    T* bloc = aEnvoyer.donneValeurs();
    if (c == 1) {
      for (std::size_t i = 0; i < indicesEnvoi.size(); ++i) bloc[i] = valeurs[indicesEnvoi[i]];
    } else {
      for (std::size_t i = 0; i < indicesEnvoi.size(); ++i)
        std::memcpy(bloc + i * c, valeurs + indicesEnvoi[i] * c, c * sizeof(T));
    }
    requetesEnvoyees = aEnvoyer.envoyerType();
  }

  if (sortie)
    std::memcpy(sortie + premierIndice * c, valeurs + premierIndice * c, static_cast<std::size_t>(nbNoeuds) * c * sizeof(T));
  recus.attendre(requetesRecues);
  aEnvoyer.attendre(requetesEnvoyees);
}

void MaillageT::ExporteVersMaillage(double* valeurs, int a, MPI_Datatype type, double* sortie)
{
  exporte(valeurs, a, type, sortie);
}

void MaillageT::ExporteVersMaillage(int* valeurs, int a, MPI_Datatype type, int* sortie)
{
  exporte(valeurs, a, type, sortie);
}

} // namespace KvPartitionnement
