#include "parallele/Vois.h"

#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "parallele/ListeChainee.h"
#include "parallele/MaillageT.h"

#include <petscsys.h>

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

namespace KvPartitionnement {

namespace {

// Tags of the messages of the reverse-set consensus: below every tag of the
// exchanges, the same from every sender, so that a receive from any process
// can take exactly these. Consecutive constructions alternate between the
// two: a process may start the next one while a neighbour still probes in
// the previous one, but never the one after (its barrier waits for all).
constexpr int etiquettesVoisinsReciproques[2] = {1998, 1999};
int nbConstructionsReciproques = 0;

} // namespace

void Vois::alloue(int n)
{
  nbVois = n;
  if (n > 0) {
    voisins.reset(new int[n]);
    nombres.reset(new int[n]);
  }
}

Vois::Vois(int n, const int* rangs, const int* leursNombres)
{
  alloue(n > 0 ? n : 0);
  for (int i = 0; i < nbVois; ++i) {
    voisins[i] = rangs[i];
    nombres[i] = leursNombres[i];
  }
}

void Vois::remplitDepuisComptes(int nbProcesseurs, const int* comptes)
{
  int n = 0;
  for (int p = 0; p < nbProcesseurs; ++p)
    if (comptes[p] != 0) ++n;
  alloue(n);
  int i = 0;
  for (int p = 0; p < nbProcesseurs; ++p)
    if (comptes[p] != 0) {
      voisins[i] = p;
      nombres[i] = comptes[p];
      ++i;
    }
}

void Vois::remplitDepuisListe(const ListeChainee& comptes)
{
  alloue(comptes.nombre);
  int i = 0;
  for (const NoeudListe* noeud = comptes.tete; noeud; noeud = noeud->suivant, ++i) {
    voisins[i] = noeud->valeur;
    nombres[i] = noeud->compte;
  }
}

Vois::Vois(int nbProcesseurs, const int* comptes) { remplitDepuisComptes(nbProcesseurs, comptes); }

Vois::Vois(int rangExclu, int n, const PairOO<int, int>* paires)
{
  // Processes counted in a list kept in ascending rank order.
  ListeChainee comptes;
  for (int i = 0; i < n; ++i)
    if (paires[i].proc != rangExclu) comptes.ajouteCompteTrie(paires[i].proc, 1);
  remplitDepuisListe(comptes);
}

Vois::Vois(const MaillageT& maillage)
{
  // The ghost list never holds an own node, so nothing is excluded.
  ListeChainee comptes;
  const PairOO<int, int>* equi = maillage.noeudsRecouvrement();
  const int n = maillage.nbNoeudsRecouvrement();
  for (int i = 0; i < n; ++i) comptes.ajouteCompteTrie(equi[i].proc, 1);
  remplitDepuisListe(comptes);
}

Vois::Vois(const MaillageT& maillage, int /*type*/)
{
  const PairOO<int, int>* externes = maillage.elementsExternes.get();
  const int n = externes ? maillage.nbElementsExternes : 0;
  int nbRuns = 0;
  for (int i = 0; i < n; ++i)
    if (i == 0 || externes[i].proc != externes[i - 1].proc) ++nbRuns;
  alloue(nbRuns);
  int run = -1;
  for (int i = 0; i < n; ++i) {
    if (i == 0 || externes[i].proc != externes[i - 1].proc) {
      ++run;
      voisins[run] = externes[i].proc;
      nombres[run] = 0;
    }
    ++nombres[run];
  }
}

Vois::Vois(const Vois* direct)
{
  // Nonblocking consensus: each process sends its count to each process of
  // its set with a synchronous send, and receives whatever arrives until a
  // nonblocking barrier, entered once its own sends were all received,
  // completes on every process. Only neighbours talk; nothing is sized by the
  // process count.
  const ContexteParallele& ctx = contexteRequis("l'ensemble de voisins reciproque");
  const int nbProcesseurs = ctx.donneNbProcesseurs();
  const MPI_Comm comm = ctx.donneCommunicateur();
  const int etiquetteVoisinsReciproques = etiquettesVoisinsReciproques[nbConstructionsReciproques++ % 2];

  // One count per process (the last one given for a rank repeated in the
  // set); a zero count is no neighbour.
  std::vector<std::pair<int, int>> envois;
  if (direct)
    for (int i = 0; i < direct->nbVois; ++i) {
      const int r = direct->voisins[i];
      if (r < 0 || r >= nbProcesseurs)
        ErreurFatale("Erreur : ensemble de voisins : rang %d hors de 0..%d\n", r, nbProcesseurs - 1);
      envois.emplace_back(r, direct->nombres[i]);
    }
  std::stable_sort(envois.begin(), envois.end(),
                   [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
  std::vector<std::pair<int, int>> uniques;
  for (std::size_t i = 0; i < envois.size(); ++i)
    if ((i + 1 == envois.size() || envois[i + 1].first != envois[i].first) && envois[i].second != 0)
      uniques.push_back(envois[i]);

  std::vector<MPI_Request> requetes(uniques.size(), MPI_REQUEST_NULL);
  for (std::size_t i = 0; i < uniques.size(); ++i)
    MPI_Issend(&uniques[i].second, 1, MPI_INT, uniques[i].first, etiquetteVoisinsReciproques, comm, &requetes[i]);

  std::vector<std::pair<int, int>> recus;
  MPI_Request barriere = MPI_REQUEST_NULL;
  bool dansBarriere = false;
  for (;;) {
    int arrive = 0;
    MPI_Status statut;
    MPI_Iprobe(MPI_ANY_SOURCE, etiquetteVoisinsReciproques, comm, &arrive, &statut);
    if (arrive) {
      int compte = 0, valeur = 0;
      MPI_Get_count(&statut, MPI_INT, &compte);
      if (compte != 1)
        ErreurFatale("Erreur : ensemble de voisins : %d valeurs recues du processus %d, 1 attendue\n", compte,
                     statut.MPI_SOURCE);
      MPI_Recv(&valeur, 1, MPI_INT, statut.MPI_SOURCE, etiquetteVoisinsReciproques, comm, MPI_STATUS_IGNORE);
      // Counts from other processes size the exchange buffers built on this set.
      if (valeur < 0)
        ErreurFatale("Erreur : ensemble de voisins : le processus %d annonce %d entites\n", statut.MPI_SOURCE,
                     valeur);
      recus.emplace_back(statut.MPI_SOURCE, valeur);
    }
    int fini = 0;
    if (!dansBarriere) {
      MPI_Testall(static_cast<int>(requetes.size()), requetes.data(), &fini, MPI_STATUSES_IGNORE);
      if (fini) {
        MPI_Ibarrier(comm, &barriere);
        dansBarriere = true;
      }
    } else {
      MPI_Test(&barriere, &fini, MPI_STATUS_IGNORE);
      if (fini) break;
    }
  }

  std::sort(recus.begin(), recus.end());
  for (std::size_t i = 1; i < recus.size(); ++i)
    if (recus[i].first == recus[i - 1].first)
      ErreurFatale("Erreur : ensemble de voisins : le processus %d s'annonce deux fois\n", recus[i].first);
  alloue(static_cast<int>(recus.size()));
  for (int i = 0; i < nbVois; ++i) {
    voisins[i] = recus[i].first;
    nombres[i] = recus[i].second;
  }
}

Vois::~Vois() { nbVois = 0; }

int Vois::positionRang(int p) const
{
  int bas = 0, haut = nbVois - 1;
  while (bas <= haut) {
    const int milieu = bas + (haut - bas) / 2;
    const int v = voisins[milieu];
    if (v == p) return milieu;
    if (v < p)
      bas = milieu + 1;
    else
      haut = milieu - 1;
  }
  return -1;
}

void Vois::ecritCourt(std::ostream& flux) const
{
  flux << "nb vois = " << nbVois << ", mes voisins = [ ";
  for (int i = 0; i < nbVois; ++i) flux << voisins[i] << " ";
  flux << "] , leurs nb = [ ";
  for (int i = 0; i < nbVois; ++i) flux << nombres[i] << " ";
  flux << "]";
}

void Vois::afficheCourt(std::ostream& flux) const
{
  ecritCourt(flux);
  flux << "\n";
}

void Vois::affiche(std::ostream& flux) const
{
  flux << "\n\n ***************   SORTIE class Vois  ******* \n\n";
  ecritCourt(flux);
  flux << "\n\n";
}

bool VoisF::estOuvert(const MaillageT& maillage, int drapeau)
{
  return (maillage.donneNbEntites(NOEUDS) == 0 && maillage.donneNbEntites(ELEMENTS) == 0) || drapeau != 0;
}

namespace {

// Open processes are rare after the first steps of a partitioning: a count of
// them says whether anyone needs to learn which they are, so that a step
// without them costs one reduction instead of a message per process.
int compteOuverts(bool ouvert, MPI_Comm comm)
{
  int nbOuverts = ouvert ? 1 : 0;
  MPI_Allreduce(MPI_IN_PLACE, &nbOuverts, 1, MPI_INT, MPI_SUM, comm);
  return nbOuverts;
}

} // namespace

VoisF::VoisF(const MaillageT& maillage, int drapeau)
    : VoisF(maillage, drapeau,
            compteOuverts(estOuvert(maillage, drapeau),
                          contexteRequis("l'ensemble de voisins de migration").donneCommunicateur()))
{
}

VoisF::VoisF(const MaillageT& maillage, int drapeau, int nbOuverts)
{
  const ContexteParallele& ctx = contexteRequis("l'ensemble de voisins de migration");
  const int nbProcesseurs = ctx.donneNbProcesseurs();
  const int rang = ctx.donneRang();
  const bool ouvert = estOuvert(maillage, drapeau);
  std::vector<int> recus;
  if (nbOuverts > 0) {
    recus.assign(nbProcesseurs, 0);
    int moi = ouvert ? rang + 1 : 0;
    MPI_Allgather(&moi, 1, MPI_INT, recus.data(), 1, MPI_INT, ctx.donneCommunicateur());
  }
  std::vector<int> rangs;
  for (int p = 0; p < nbProcesseurs && nbOuverts > 0; ++p) {
    if (p == rang) continue;
    if (ouvert || recus[p] != 0) rangs.push_back(p);
  }
  nbVoisF = static_cast<int>(rangs.size());
  if (nbVoisF > 0) {
    voisinsF.reset(new int[nbVoisF]);
    for (int i = 0; i < nbVoisF; ++i) voisinsF[i] = rangs[i];
  }
}

VoisF::~VoisF() { nbVoisF = 0; }

void VoisF::affiche(std::ostream& flux) const
{
  flux << "nb voisf = " << nbVoisF << ", mes voisinsf = [ ";
  for (int i = 0; i < nbVoisF; ++i) flux << voisinsF[i] << " ";
  flux << "]\n";
}

} // namespace KvPartitionnement
