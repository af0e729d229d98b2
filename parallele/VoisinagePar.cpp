// petscsys.h first: the exchange below goes through PETSc's logged MPI calls.
#include <petscsys.h>

#include "parallele/VoisinagePar.h"

#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "parallele/ListeChainee.h"
#include "parallele/MaillageT.h"
#include "parallele/TamponEchange.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>
#include <ostream>
#include <vector>

namespace KvPartitionnement {

namespace {

// Copy of n values into a new array; false when the array cannot be obtained.
template <class T>
bool copie(std::unique_ptr<T[]>& destination, const T* source, std::ptrdiff_t n)
{
  destination.reset(new (std::nothrow) T[n > 0 ? n : 1]);
  if (!destination) return false;
  if (n > 0) std::copy(source, source + n, destination.get());
  return true;
}

} // namespace

VoisinagePar::VoisinagePar(const MaillageT& maillage)
{
  if (Calcul(maillage) != 0) std::printf("Erreur dans VoisinagePar::VoisinagePar %s \n", "");
}

VoisinagePar::VoisinagePar(const VoisinagePar& autre)
  : nbLignes(autre.nbLignes), nbSommets(autre.nbSommets), nbTotalLoc(autre.nbTotalLoc), nbTotalExt(autre.nbTotalExt)
{
  // A copy of an object whose lists were never built has no lists either.
  if (!autre.VoisinsLoc || !autre.VoisinsExt) return;
  if (!copie(VoisinsLoc, autre.VoisinsLoc.get(), static_cast<std::ptrdiff_t>(nbLignes) + 1)) {
    std::printf("Impossible d'alouer la memoire pour VoisinsLoc\n");
    return;
  }
  if (!copie(VoisinsExt, autre.VoisinsExt.get(), static_cast<std::ptrdiff_t>(nbLignes) + 1)) {
    std::printf("Impossible d'alouer la memoire pour VoisinsExt\n");
    return;
  }
  if (!copie(VoisinsDataLoc, autre.VoisinsDataLoc.get(), autre.VoisinsLoc[nbLignes])) {
    std::printf("Impossible d'alouer la memoire pour VoisinsDataLoc\n");
    return;
  }
  if (!copie(VoisinsDataExt, autre.VoisinsDataExt.get(), autre.VoisinsExt[nbLignes])) {
    std::printf("Impossible d'alouer la memoire pour VoisinsDataExt\n");
    return;
  }
}

VoisinagePar::~VoisinagePar()
{
  libereDonnees();
  libereIndex();
}

void VoisinagePar::libereDonnees()
{
  VoisinsDataLoc.reset();
  VoisinsDataExt.reset();
}

void VoisinagePar::libereIndex()
{
  VoisinsLoc.reset();
  VoisinsExt.reset();
  nbTotalLoc = 0;
  nbTotalExt = 0;
}

int VoisinagePar::miseAJour(const MaillageT& maillage, int)
{
  libereDonnees();
  libereIndex();
  return Calcul(maillage);
}

int VoisinagePar::Calcul(const MaillageT& maillage)
{
  using Paire = PairOO<int, int>;
  const int r = maillage.donneRang();
  const int nv = maillage.donneNbSommets();
  const int b = nv - 1; // other vertices of an element around one of its nodes
  const int f = maillage.donnePremierIndice();
  const int G = maillage.nbNoeudsRecouvrement();
  const std::ptrdiff_t nbEntrees = static_cast<std::ptrdiff_t>(maillage.donneNbEntites(ELEMENTS)) * nv;
  nbLignes = maillage.donneNbNoeuds() + f;
  nbSommets = nv;
  const int N = nbLignes;

  if (nv < 2) ErreurFatale("Erreur : VoisinagePar::Calcul : %d sommets par element\n", nv);
  if (!maillage.aInverse() || (G > 0 && !maillage.donneTeteInverseExterne()))
    ErreurFatale("Erreur : VoisinagePar::Calcul : les chaines noeuds-elements n'existent pas (prepareMigration)\n");
  // The node sets and sharing lists must come from the current ghost list;
  // the send order gives, per holder, the own nodes it holds, ascending.
  const MaillageT::OrdreEnvoi& ordre = maillage.ordreEnvoi("VoisinagePar::Calcul");
  const Vois& reception = *maillage.voisReception();
  const Vois& envoi = *maillage.voisEnvoi();
  const int* tete = maillage.donneTeteInverse();
  const int* suivant = maillage.donneSuivantInverse();
  const int* teteExterne = maillage.donneTeteInverseExterne();
  const Paire* t = maillage.connectivite();
  const Paire* equi = maillage.noeudsRecouvrement();

  // Elements around a node, from its chain; an entry beyond the connectivity
  // means the chains are older than the elements.
  auto pourChaque = [&](int premier, auto&& action) {
    for (int e = premier; e >= 0; e = suivant[e]) {
      if (e >= nbEntrees)
        ErreurFatale("Erreur : VoisinagePar::Calcul : entree %d des chaines hors des %td entrees de la "
                     "connectivite\n", e, nbEntrees);
      action(e / nv);
    }
  };
  auto longueurChaine = [&](int premier) {
    long long n = 0;
    pourChaque(premier, [&](int) { ++n; });
    return n;
  };

  // 2-5. Per ghost, the elements around it here, in ghost order: the blocks
  // of the owners in turn (Equi is sorted by owner, the set ascending).
  std::vector<int> nbEnv(static_cast<std::size_t>(envoi.donneNbVois()), 0);
  TamponEchange<int> comptesEnvoyes(1, envoi);
  TamponEchange<int> comptesRecus(1, reception);
  RequetesEchange requetesComptes = comptesRecus.recevoir();
  for (int k = 0, g = 0; k < envoi.donneNbVois(); ++k)
    for (int i = 0; i < envoi.donneNombre(k); ++i, ++g) {
      if (equi[g].proc != envoi.donneVoisin(k))
        ErreurFatale("Erreur : VoisinagePar::Calcul : le noeud fantome %d appartient au processus %d, absent de "
                     "sa place dans les voisins\n", g, equi[g].proc);
      const long long n = longueurChaine(teteExterne[g]);
      if (n > INT_MAX / nv - nbEnv[k])
        ErreurFatale("Erreur : VoisinagePar::Calcul : trop d'elements autour des noeuds fantomes\n");
      *comptesEnvoyes.entite(g) = static_cast<int>(n);
      nbEnv[k] += static_cast<int>(n);
    }
  // The holders of this process's nodes say how many elements they hold
  // around each, now: the blocks below are sized from these counts, never
  // from a table built earlier.
  RequetesEchange envoisComptes = comptesEnvoyes.envoyer();
  comptesRecus.attendre(requetesComptes);
  comptesEnvoyes.attendre(envoisComptes);
  const std::size_t nbEntites = ordre.lignes.size();
  std::vector<int> nbRec(static_cast<std::size_t>(reception.donneNbVois()), 0);
  std::vector<long long> debutRecu(nbEntites + 1, 0); // in elements, over all blocks
  for (int k = 0, i = 0; k < reception.donneNbVois(); ++k)
    for (int j = 0; j < comptesRecus.nbEntites(k); ++j, ++i) {
      const int c = *comptesRecus.entite(i);
      if (c < 0 || c > INT_MAX / nv - nbRec[k])
        ErreurFatale("Erreur : VoisinagePar::Calcul : %d elements annonces par le processus %d\n", c,
                     reception.donneVoisin(k));
      nbRec[k] += c;
      debutRecu[i + 1] = debutRecu[i] + c;
    }

  // Row sizes, counted in elements then in entries. The rows below the first
  // node number hold no node: they stay empty (row 0 gathers the markers
  // that close appended boundary faces).
  std::vector<long long> debut(static_cast<std::size_t>(N) + 1, 0), milieu(static_cast<std::size_t>(N), 0);
  for (int s = 0; s < N; ++s) {
    long long n = s >= f ? longueurChaine(tete[s]) : 0;
    milieu[s] = debut[s] + n;
    if (s + 1 < static_cast<int>(ordre.debutsLignes.size()))
      for (int k = ordre.debutsLignes[s]; k < ordre.debutsLignes[s + 1]; ++k) {
        const int i = ordre.entites[k];
        n += debutRecu[i + 1] - debutRecu[i];
      }
    debut[s + 1] = debut[s] + n;
  }
  for (auto& d : debut) d *= b;
  for (auto& m : milieu) m *= b;

  // Working array, the neighbours of every row with repeats.
  const long long total = debut[N];
  if (total > PTRDIFF_MAX / static_cast<long long>(sizeof(Paire)) - 1)
    ErreurFatale("Erreur : VoisinagePar::Calcul : %lld entrees, trop pour la memoire\n", total);
  std::unique_ptr<Paire[]> travail(new (std::nothrow) Paire[static_cast<std::size_t>(total) + 1]);
  if (!travail) {
    std::printf("Erreur dans VoisinagePar::Calcul %s\n", "impossible d'alouer la memoire pour VoisinsDataAvecDoublonsLoc");
    // Neighbours already on their way into the exchange would wait forever.
    if (reception.donneNbVois() > 0 || envoi.donneNbVois() > 0)
      ErreurFatale("Erreur : VoisinagePar::Calcul : l'echange avec les processus voisins est impossible\n");
    return 1;
  }

  // The b other vertices of element el around node x; a vertex that repeats x
  // leaves a (0, r) slot, which names no node and is dropped below.
  auto autresSommets = [&](int el, Paire x, Paire* sortie) {
    int w = 0;
    for (int v = 0; v < nv; ++v) {
      const Paire y = t[static_cast<std::ptrdiff_t>(el) * nv + v];
      if (y != x && w < b) sortie[w++] = y;
    }
    for (; w < b; ++w) sortie[w] = Paire(0, r);
  };

  // The holders of this process's ghosts get, per ghost (in ghost order,
  // ascending number within an owner) and per element around it, the element's
  // other vertices.
  TamponEchange<Paire> recus(b, nbRec.data(), reception);
  TamponEchange<Paire> aEnvoyer(b, nbEnv.data(), envoi);
  RequetesEchange requetesRecues = recus.recevoir();
  for (int g = 0, k = 0; g < G; ++g)
    pourChaque(teteExterne[g], [&](int el) { autresSommets(el, equi[g], aEnvoyer.entite(k++)); });
  RequetesEchange requetesEnvoyees = aEnvoyer.envoyer();

  // Own part of each row.
  for (int s = f; s < N; ++s) {
    Paire* w = travail.get() + debut[s];
    pourChaque(tete[s], [&](int el) {
      autresSommets(el, Paire(s, r), w);
      w += b;
    });
  }

  // The other processes' part, after the own part of each row: entity i of
  // the send order is a node of row ordre.lignes[i], and its elements sit at
  // debutRecu[i] in the received blocks.
  recus.attendre(requetesRecues);
  std::vector<long long> remplis(milieu);
  for (std::size_t i = 0; i < nbEntites; ++i) {
    const int s = ordre.lignes[i];
    const long long n = (debutRecu[i + 1] - debutRecu[i]) * b;
    if (n == 0) continue;
    const Paire* bloc = recus.entite(static_cast<int>(debutRecu[i]));
    std::copy(bloc, bloc + n, travail.get() + remplis[s]);
    remplis[s] += n;
  }

  // Each row sorted, its repeats and the entries that name no node
  // dropped; the distinct entries are packed at the front, row after row.
  VoisinsLoc.reset(new int[static_cast<std::size_t>(N) + 1]);
  VoisinsExt.reset(new int[static_cast<std::size_t>(N) + 1]);
  VoisinsLoc[0] = 0;
  VoisinsExt[0] = 0;
  std::ptrdiff_t ecrits = 0;
  for (int s = 0; s < N; ++s) {
    VoisinsLoc[s + 1] = VoisinsLoc[s];
    VoisinsExt[s + 1] = VoisinsExt[s];
    Paire* ligne = travail.get() + debut[s];
    Paire* fin = travail.get() + debut[s + 1];
    std::sort(ligne, fin);
    // The front may catch up with the row being read: compare with the last
    // entry kept, held apart.
    bool premier = true;
    Paire courant;
    for (Paire* x = ligne; x != fin; ++x) {
      if (x->numero < f || (!premier && *x == courant)) continue;
      premier = false;
      courant = *x;
      travail[ecrits++] = courant;
      ++(courant.proc == r ? VoisinsLoc[s + 1] : VoisinsExt[s + 1]);
    }
  }

  // Split into the local numbers and the external pairs.
  nbTotalLoc = VoisinsLoc[N];
  nbTotalExt = VoisinsExt[N];
  VoisinsDataLoc.reset(new int[static_cast<std::size_t>(nbTotalLoc) + 1]);
  VoisinsDataExt.reset(new Paire[static_cast<std::size_t>(nbTotalExt) + 1]);
  int l = 0, x = 0;
  for (std::ptrdiff_t i = 0; i < ecrits; ++i) {
    if (travail[i].proc == r)
      VoisinsDataLoc[l++] = travail[i].numero;
    else
      VoisinsDataExt[x++] = travail[i];
  }

  travail.reset();
  aEnvoyer.attendre(requetesEnvoyees);
  return 0;
}

void VoisinagePar::affiche(std::ostream& flux) const
{
  flux << nbLignes << " " << nbSommets << "\n";
  for (int i = 0; i < nbLignes; ++i) {
    for (int j = 0; j < nbVoisinsLoc(i); ++j) flux << voisinsLoc(i)[j] << " ";
    flux << "\n";
    for (int j = 0; j < nbVoisinsExt(i); ++j) flux << voisinsExt(i)[j] << " ";
    flux << "\n";
  }
}

} // namespace KvPartitionnement

namespace KvPartitionnement {

void DetruitVoisinagePar::operator()(VoisinagePar* voisinage) const { delete voisinage; }

void MaillageT::calculeVoisinagePar(int mode)
{
  if (voisinagePar && mode != 1) {
    voisinagePar->miseAJour(*this, mode);
    return;
  }
  voisinagePar.reset();
  voisinagePar.reset(new VoisinagePar(*this));
}

} // namespace KvPartitionnement
