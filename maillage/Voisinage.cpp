/*
 * Builds, for each node number from 0 to nbNoeuds, the list of nodes that stand beside it in the
 * rows of a mesh. The lists lie end to end in VoisinsData, with their lengths in NbVoisins and
 * their starts in Voisins. Calcul counts, fills and reduces one large array of repeated
 * neighbours, while CalculParListes grows one list per node. Both start with commenceCalcul, and
 * both must set NbVoisins and nbTotal before alloueListes lays out the final storage.
 */
#include "maillage/Voisinage.h"

#include "maillage/ListeEntiers.h"
#include "maillage/Maillage.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <new>
#include <ostream>
#include <vector>

namespace {

// Distinct values >= 1 of the segment, ascending, written over its front;
// returns their count. The segment is reordered in place: no allocation per
// node, and k log k instead of a repeated minimum search.
int extraitDistincts(int* debut, int* fin)
{
  // For 5 0 3 3, sorting gives 0 3 3 5, the search skips the 0, and 3 5 moves to the front with a
  // count of 2. What lies behind those values is leftover and must not be read.
  std::sort(debut, fin);
  int* positifs = std::upper_bound(debut, fin, 0);
  int* dernier = std::unique(positifs, fin);
  const int nb = static_cast<int>(dernier - positifs);
  std::copy(positifs, dernier, debut);
  return nb;
}

} // namespace

Voisinage::Voisinage(const Maillage& maillage)
{
  // A failed calculation is printed and not thrown, so the object is constructed either way.
  if (Calcul(maillage) != 0) std::printf("Erreur dans Voisinage::Voisinage %s \n", "");
}

Voisinage::Voisinage(const Voisinage& autre)
  : nbNoeuds(autre.nbNoeuds), nbSommets(autre.nbSommets), nbTotal(autre.nbTotal)
{
  // A source without lists passes on only its sizes; the arrays here stay null.
  if (!autre.NbVoisins || !autre.VoisinsData) return;
  const std::size_t n = static_cast<std::size_t>(nbNoeuds) + 1;
  NbVoisins.reset(new (std::nothrow) int[n]);
  if (!NbVoisins) {
    std::printf("Impossible d'alouer la memoire pour NbVoisins\n");
    return;
  }
  std::copy(autre.NbVoisins.get(), autre.NbVoisins.get() + n, NbVoisins.get());
  Voisins.reset(new (std::nothrow) int*[n]);
  if (!Voisins) {
    std::printf("Impossible d'alouer la memoire pour Voisins\n");
    return;
  }
  VoisinsData.reset(new (std::nothrow) int[std::max<long long>(nbTotal, 1)]);
  if (!VoisinsData) {
    std::printf("Impossible d'alouer la memoire pour VoisinsData\n");
    return;
  }
  std::copy(autre.VoisinsData.get(), autre.VoisinsData.get() + nbTotal, VoisinsData.get());
  // The starts are recomputed because those of the source point into its own VoisinsData, which
  // this object does not own.
  int* debut = VoisinsData.get();
  for (std::size_t i = 0; i < n; ++i) {
    Voisins[i] = debut;
    debut += NbVoisins[i];
  }
}

Voisinage::~Voisinage() = default;

std::size_t Voisinage::entreesAvecDoublons(int nbLignes, int nbSommets)
{
  // Two rows of 4 nodes give 2 * 4 * 3 = 24 entries. Each factor is widened before multiplying, so
  // the product is not formed in int. With fewer than two nodes per row nobody has a neighbour.
  if (nbLignes <= 0 || nbSommets <= 1) return 0;
  return static_cast<std::size_t>(nbLignes) * static_cast<std::size_t>(nbSommets) *
         (static_cast<std::size_t>(nbSommets) - 1);
}

void Voisinage::libere()
{
  NbVoisins.reset();
  Voisins.reset();
  VoisinsData.reset();
  nbTotal = 0;
}

void Voisinage::verifieNoeuds(const Maillage& maillage) const
{
  // Node numbers later index arrays of nbNoeuds + 1 entries without another check, so every row is
  // tested before any counting. The value 0 is accepted and has its own slot.
  for (int e = 0; e < maillage.donneNbElementsVue(); ++e) {
    const int* ligne = maillage.donneT(e);
    for (int k = 0; k < nbSommets; ++k)
      if (ligne[k] < 0 || ligne[k] > nbNoeuds)
        ErreurFatale("Erreur : Voisinage::Calcul : la ligne %d du maillage %s nomme le noeud %d, hors de "
                     "0..%d\n", e, maillage.donneNom().c_str(), ligne[k], nbNoeuds);
  }
}

int Voisinage::commenceCalcul(const Maillage& maillage)
{
  libere();
  // Both sizes are set before verifieNoeuds, which reads them. Negative counts become 0, so the
  // arrays sized nbNoeuds + 1 have at least one entry.
  nbNoeuds = std::max(maillage.donneNbNoeuds(), 0);
  nbSommets = std::max(maillage.donneNbSommets(), 0);
  const int nbLignes = std::max(maillage.donneNbElementsVue(), 0);
  verifieNoeuds(maillage);
  return nbLignes;
}

int Voisinage::alloueListes(std::size_t n)
{
  Voisins.reset(new (std::nothrow) int*[n]);
  if (!Voisins) {
    std::printf("Erreur dans Voisinage::Calcul %s\n", "impossible d'alouer la memoire pour Voisins");
    return 1;
  }
  VoisinsData.reset(new (std::nothrow) int[std::max<long long>(nbTotal, 1)]);
  if (!VoisinsData) {
    std::printf("Erreur dans Voisinage::Calcul %s\n", "impossible d'alouer la memoire pour VoisinsData");
    return 1;
  }
  // Lengths 0, 2, 3 give starts 0, 0, 2: an empty list shares its start with the next one, so a
  // start means nothing without its length.
  int* debut = VoisinsData.get();
  for (std::size_t i = 0; i < n; ++i) {
    Voisins[i] = debut;
    debut += NbVoisins[i];
  }
  return 0;
}

int Voisinage::Calcul(const Maillage& maillage)
{
  const int nbLignes = commenceCalcul(maillage);
  const std::size_t n = static_cast<std::size_t>(nbNoeuds) + 1;
  // The test keeps 0 - 1 from wrapping around to a huge unsigned value.
  const std::size_t parSommet = nbSommets > 0 ? static_cast<std::size_t>(nbSommets) - 1 : 0;
  const std::size_t taille = entreesAvecDoublons(nbLignes, nbSommets);

  std::unique_ptr<int[]> NbVoisinsAvecDoublons(new (std::nothrow) int[n]());
  if (!NbVoisinsAvecDoublons) {
    std::printf("Erreur dans Voisinage::Calcul %s\n", "impossible d'alouer la memoire pour NbVoisinsAvecDoublons");
    return 1;
  }
  std::unique_ptr<int*[]> VoisinsAvecDoublons(new (std::nothrow) int*[n]);
  if (!VoisinsAvecDoublons) {
    std::printf("Erreur dans Voisinage::Calcul %s\n", "impossible d'alouer la memoire pour VoisinsAvecDoublons");
    return 1;
  }
  // Counted in 64 bits: a mesh of 180 million tetrahedra already has more
  // entries than an int holds.
  std::unique_ptr<int[]> VoisinsDataAvecDoublons(new (std::nothrow) int[std::max<std::size_t>(taille, 1)]);
  if (!VoisinsDataAvecDoublons) {
    std::printf("Erreur dans Voisinage::Calcul %s\n",
                "impossible d'alouer la memoire pour VoisinsDataAvecDoublons");
    return 1;
  }

  // Every node of every row gets nbSommets - 1 entries; list starts by
  // prefix sums.
  for (int e = 0; e < nbLignes; ++e) {
    const int* ligne = maillage.donneT(e);
    // A node found in three rows of 4 nodes reserves 9 entries, repeats included.
    for (int k = 0; k < nbSommets; ++k) NbVoisinsAvecDoublons[ligne[k]] += static_cast<int>(parSommet);
  }
  // Next free position in each node's segment. The filling pass visits the same rows and nodes as
  // the counting pass, so each segment ends exactly full.
  std::vector<int> remplis(n, 0);
  int* debut = VoisinsDataAvecDoublons.get();
  for (std::size_t i = 0; i < n; ++i) {
    VoisinsAvecDoublons[i] = debut;
    debut += NbVoisinsAvecDoublons[i];
  }
  for (int e = 0; e < nbLignes; ++e) {
    const int* ligne = maillage.donneT(e);
    for (int k = 0; k < nbSommets; ++k) {
      const int noeud = ligne[k];
      // Starting at l = 1 skips the node's own position. In row 4 7 9, node 7 (k = 1) receives 9,
      // then wraps around to 4.
      for (int l = 1; l < nbSommets; ++l)
        VoisinsAvecDoublons[noeud][remplis[noeud]++] = ligne[(k + l) % nbSommets];
    }
  }

  NbVoisins.reset(new (std::nothrow) int[n]);
  if (!NbVoisins) {
    std::printf("Erreur dans Voisinage::Calcul %s\n", "impossible d'alouer la memoire pour NbVoisins");
    return 1;
  }
  nbTotal = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Reducing one segment leaves the others alone, because it writes only within its own bounds.
    // The distinct neighbours end up at the front, where the last loop picks them up.
    NbVoisins[i] = extraitDistincts(VoisinsAvecDoublons[i], VoisinsAvecDoublons[i] + NbVoisinsAvecDoublons[i]);
    nbTotal += NbVoisins[i];
  }

  if (alloueListes(n) != 0) return 1;
  for (std::size_t i = 0; i < n; ++i)
    std::copy(VoisinsAvecDoublons[i], VoisinsAvecDoublons[i] + NbVoisins[i], Voisins[i]);
  return 0;
}

int Voisinage::CalculParListes(const Maillage& maillage)
{
  const int nbLignes = commenceCalcul(maillage);
  const std::size_t n = static_cast<std::size_t>(nbNoeuds) + 1;

  // Each list grows on demand, so no counting pass is needed.
  std::vector<ListeEntiers> listes(n);
  for (int e = 0; e < nbLignes; ++e) {
    const int* ligne = maillage.donneT(e);
    for (int a = 0; a < nbSommets; ++a)
      for (int b = a + 1; b < nbSommets; ++b) {
        // Each pair of positions is visited once and recorded in both directions: row 4 7 9 gives
        // 4-7, 4-9 and 7-9.
        listes[static_cast<std::size_t>(ligne[a])].push_back(ligne[b]);
        listes[static_cast<std::size_t>(ligne[b])].push_back(ligne[a]);
      }
  }
  for (std::size_t i = 1; i < n; ++i) {
    listes[i].trie();
    listes[i].trieUnique();
    // Once sorted without repeats, a list can hold 0 only in first place, since verifieNoeuds
    // rejects negative numbers; one test is enough.
    if (!listes[i].empty() && listes[i][0] == 0) listes[i].retireIndice(0);
  }

  NbVoisins.reset(new (std::nothrow) int[n]);
  if (!NbVoisins) {
    std::printf("Erreur dans Voisinage::Calcul %s\n", "impossible d'alouer la memoire pour NbVoisins");
    return 1;
  }
  nbTotal = 0;
  for (std::size_t i = 0; i < n; ++i) {
    NbVoisins[i] = listes[i].size();
    nbTotal += NbVoisins[i];
  }
  if (alloueListes(n) != 0) return 1;
  for (std::size_t i = 0; i < n; ++i) std::copy(listes[i].begin(), listes[i].end(), Voisins[i]);
  return 0;
}

void Voisinage::affiche(std::ostream& flux) const
{
  flux << nbNoeuds << " " << nbSommets << "\n";
  // Before a successful calculation the output may stop after the line of sizes.
  if (!NbVoisins || !Voisins) return;
  for (int i = 0; i <= nbNoeuds; ++i) {
    flux << "noeud " << i << " : ";
    for (int j = 0; j < NbVoisins[i]; ++j) flux << Voisins[i][j] << " ";
    flux << "\n";
  }
}

// Taking a pointer makes streaming a Voisinage pointer print the lists instead of an address, and
// lets null be answered with a message.
std::ostream& operator<<(std::ostream& flux, const Voisinage* voisinage)
{
  if (!voisinage) return flux << "Le Voisinage n'existe pas !" << "\n";
  voisinage->affiche(flux);
  return flux;
}
