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
  recus.attendre(requetesRecues);

  // Row by row: the other vertices of the own elements around the node, then
  // those its holders sent (entity i of the send order sits at debutRecu[i]
  // in the received blocks); the entries that name no node (numbers below
  // the first node number, such as the (0, r) markers) dropped. The rows
  // below the first node number hold no node and stay empty. Each row keeps
  // its local numbers and its external pairs once each, ascending; a stamp
  // per own node skips most repeats before the sort.
  VoisinsLoc.reset(new int[static_cast<std::size_t>(N) + 1]);
  VoisinsExt.reset(new int[static_cast<std::size_t>(N) + 1]);
  VoisinsLoc[0] = 0;
  VoisinsExt[0] = 0;
  std::vector<int> loc;
  std::vector<Paire> ext;
  std::vector<int> vu(static_cast<std::size_t>(N), -1);
  std::vector<int> ligneLoc;
  std::vector<Paire> ligneExt, autres(static_cast<std::size_t>(b));
  auto prend = [&](Paire y, int s) {
    if (y.numero < f) return;
    if (y.proc != r) {
      ligneExt.push_back(y);
    } else if (y.numero >= N) {
      ligneLoc.push_back(y.numero);
    } else if (vu[static_cast<std::size_t>(y.numero)] != s) {
      vu[static_cast<std::size_t>(y.numero)] = s;
      ligneLoc.push_back(y.numero);
    }
  };
  for (int s = 0; s < N; ++s) {
    ligneLoc.clear();
    ligneExt.clear();
    if (s >= f)
      pourChaque(tete[s], [&](int el) {
        autresSommets(el, Paire(s, r), autres.data());
        for (const Paire& y : autres) prend(y, s);
      });
    if (s + 1 < static_cast<int>(ordre.debutsLignes.size()))
      for (int k = ordre.debutsLignes[s]; k < ordre.debutsLignes[s + 1]; ++k) {
        const int i = ordre.entites[k];
        const long long n = (debutRecu[i + 1] - debutRecu[i]) * b;
        if (n == 0) continue;
        const Paire* bloc = recus.entite(static_cast<int>(debutRecu[i]));
        for (long long q = 0; q < n; ++q) prend(bloc[q], s);
      }
    std::sort(ligneLoc.begin(), ligneLoc.end());
    ligneLoc.erase(std::unique(ligneLoc.begin(), ligneLoc.end()), ligneLoc.end());
    std::sort(ligneExt.begin(), ligneExt.end());
    ligneExt.erase(std::unique(ligneExt.begin(), ligneExt.end()), ligneExt.end());
    if (loc.size() + ligneLoc.size() > static_cast<std::size_t>(INT_MAX) ||
        ext.size() + ligneExt.size() > static_cast<std::size_t>(INT_MAX))
      ErreurFatale("Erreur : VoisinagePar::Calcul : trop de voisins\n");
    loc.insert(loc.end(), ligneLoc.begin(), ligneLoc.end());
    ext.insert(ext.end(), ligneExt.begin(), ligneExt.end());
    VoisinsLoc[s + 1] = static_cast<int>(loc.size());
    VoisinsExt[s + 1] = static_cast<int>(ext.size());
  }

  nbTotalLoc = VoisinsLoc[N];
  nbTotalExt = VoisinsExt[N];
  VoisinsDataLoc.reset(new int[static_cast<std::size_t>(nbTotalLoc) + 1]);
  VoisinsDataExt.reset(new Paire[static_cast<std::size_t>(nbTotalExt) + 1]);
  std::copy(loc.begin(), loc.end(), VoisinsDataLoc.get());
  std::copy(ext.begin(), ext.end(), VoisinsDataExt.get());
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
