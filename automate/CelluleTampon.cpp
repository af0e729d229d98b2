/*
 * Serves list nodes out of large blocks and empties the lists that use them. The method prend
 * looks first at returned nodes, then at the next unused place, and adds a block last; rend links
 * returned nodes through their own bytes. The count enService ties the two together: when it falls
 * to zero, the chain is dropped and the position goes back to the start.
 */
#include "automate/CelluleTampon.h"

#include "automate/DonneesCellulaire.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

void CelluleTampon::libere()
{
  donnees->libere();
  donnees = nullptr;
  numeroCellule = 0;
  numeroElement = 0;
  drapeau1 = false;
  drapeau2 = false;
}

void* ReserveNoeuds::prend(std::size_t taille, std::size_t alignement)
{
  if (tailleNoeud == 0) {
    // Places are spaced by taille alone, so it must be a multiple of the alignment, and a returned
    // node needs room for a Libre link.
    if (alignement > alignof(std::max_align_t) || taille < sizeof(Libre) || taille % alignof(Libre) != 0 ||
        taille % alignement != 0)
      return nullptr;
    tailleNoeud = taille;
    alignementNoeud = alignement;
  }
  if (!sert(taille, alignement)) return nullptr;
  if (libres) {
    Libre* l = libres;
    libres = l->suivant;
    ++enService;
    return l;
  }
  // A failed allocation leaves the reserve as it was.
  const auto ajouteBloc = [this] {
    std::unique_ptr<unsigned char[]> bloc(new unsigned char[noeudsParBloc * tailleNoeud]);
    blocs.push_back(std::move(bloc));
  };
  if (suivantDansBloc == noeudsParBloc) {
    if (blocCourant + 1 == blocs.size()) ajouteBloc();
    ++blocCourant;
    suivantDansBloc = 0;
  }
  if (blocs.empty()) ajouteBloc();
  ++enService;
  return blocs[blocCourant].get() + tailleNoeud * suivantDansBloc++;
}

void ReserveNoeuds::rend(void* noeud)
{
  --enService;
  if (enService == 0) {
    // Every node is back: the next ones are taken in order again.
    libres = nullptr;
    blocCourant = 0;
    suivantDansBloc = 0;
    return;
  }
  libres = ::new (noeud) Libre{libres};
}

std::shared_ptr<ReserveNoeuds> reserveCommune()
{
  static const std::shared_ptr<ReserveNoeuds> reserve = std::make_shared<ReserveNoeuds>();
  return reserve;
}

void videCellulesTampon(ListeCellulesTampon& liste)
{
  for (CelluleTampon& c : liste) c.libere();
  liste.clear();
}
