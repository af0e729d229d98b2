#include "parallele/Vois.h"

#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "parallele/ListeChainee.h"
#include "parallele/MaillageT.h"

#include <petscsys.h>

#include <ostream>
#include <vector>

namespace KvPartitionnement {

namespace {

const ContexteParallele& contexte(const char* operation)
{
  if (!contexteParallele)
    ErreurFatale("Erreur : %s demande le contexte parallele, qui n'existe pas encore\n", operation);
  return *contexteParallele;
}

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
  const ContexteParallele& ctx = contexte("l'ensemble de voisins reciproque");
  const int nbProcesseurs = ctx.donneNbProcesseurs();
  std::vector<int> envoyes(nbProcesseurs, 0), recus(nbProcesseurs, 0);
  if (direct)
    for (int i = 0; i < direct->nbVois; ++i) {
      const int r = direct->voisins[i];
      if (r < 0 || r >= nbProcesseurs)
        ErreurFatale("Erreur : ensemble de voisins : rang %d hors de 0..%d\n", r, nbProcesseurs - 1);
      envoyes[r] = direct->nombres[i];
    }
  MPI_Alltoall(envoyes.data(), 1, MPI_INT, recus.data(), 1, MPI_INT, ctx.donneCommunicateur());
  // Counts from other processes size the exchange buffers built on this set.
  for (int p = 0; p < nbProcesseurs; ++p)
    if (recus[p] < 0) ErreurFatale("Erreur : ensemble de voisins : le processus %d annonce %d entites\n", p, recus[p]);
  remplitDepuisComptes(nbProcesseurs, recus.data());
}

Vois::~Vois() { nbVois = 0; }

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

VoisF::VoisF(const MaillageT& maillage, int drapeau)
{
  const ContexteParallele& ctx = contexte("l'ensemble de voisins de migration");
  const int nbProcesseurs = ctx.donneNbProcesseurs();
  const int rang = ctx.donneRang();
  const bool ouvert = (maillage.donneNbEntites(NOEUDS) == 0 && maillage.donneNbEntites(ELEMENTS) == 0) ||
                      drapeau != 0;
  std::vector<int> envoyes(nbProcesseurs, ouvert ? rang + 1 : 0), recus(nbProcesseurs, 0);
  MPI_Alltoall(envoyes.data(), 1, MPI_INT, recus.data(), 1, MPI_INT, ctx.donneCommunicateur());
  std::vector<int> rangs;
  for (int p = 0; p < nbProcesseurs; ++p) {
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
