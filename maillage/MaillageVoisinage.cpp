/*
 * Builds the mesh's Voisinage and turns its neighbour counts into a per-node array, which requires
 * a build made at the current node count.
 */
#include "maillage/Maillage.h"

#include "utilitaires/Messages.h"

void Maillage::construitVoisinage()
{
  voisinage = std::make_unique<Voisinage>(*this);
}

std::unique_ptr<int[]> Maillage::nbVoisinsNoeuds() const
{
  if (!voisinage || !voisinage->estConstruit())
    ErreurFatale("Erreur : Maillage::nbVoisinsNoeuds : le maillage %s n'a pas de Voisinage "
                 "(construitVoisinage d'abord)\n", nom.c_str());
  if (voisinage->donneNbNoeuds() != nbNoeuds)
    ErreurFatale("Erreur : Maillage::nbVoisinsNoeuds : le Voisinage du maillage %s a %d noeuds, le "
                 "maillage %d\n", nom.c_str(), voisinage->donneNbNoeuds(), nbNoeuds);
  std::unique_ptr<int[]> nb(new int[static_cast<std::size_t>(nbNoeuds) + 1]);
  nb[0] = 0;
  // The extra 1 means 6 neighbours give 7 and an isolated node gives 1.
  for (int i = 1; i <= nbNoeuds; ++i) nb[i] = voisinage->donneNbVoisins(i) + 1;
  return nb;
}
