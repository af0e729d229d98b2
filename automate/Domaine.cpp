/*
 * Decides which cells of the grid are written out, by cell type, structure, place and closeness to
 * a boundary. estEcrite works on the grid and looks at a cell's neighbours, while
 * estEcriteDansListe relies on flags already stored in the record. Both go first through
 * passeFiltres, which ends in the contient of the slice or box. initialise has to run before
 * either, since it sets the grid and sizes the work arrays.
 */
#include "automate/Domaine.h"

#include "automate/CelluleTampon.h"
#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellules.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <iostream>

namespace {

constexpr int typeAir = -10;
constexpr int typeGrain = 2;

// The grain number of a cell, or nothing for data without one.
const int* numeroGrainDe(const EntreeCellule* e)
{
  if (!e || !e->donnees) return nullptr;
  return e->donnees->donneNumeroGrain(0);
}

} // namespace

Domaine::Domaine(bool ecrireLiquide, bool ecrireAir, bool interfaceSL, bool frontiereGrains, bool frontiereDomaine,
                 bool buffer, int structure)
  : ecrireLiquide(ecrireLiquide), ecrireAir(ecrireAir), interfaceSL(interfaceSL), frontiereDomaine(frontiereDomaine),
    frontiereGrains(frontiereGrains), structure(structure), buffer(buffer)
{
}

void Domaine::affiche() const { std::cout << "Non implemente." << std::endl; }

void Domaine::initialise(GestionCellules* g, double)
{
  grille = g;
  const int d = g->donneDimension();
  voisins.assign(d == 2 ? 9 : 27, nullptr);
}

bool Domaine::passeFiltres(std::uint32_t k, const DonneesCellulaire* D) const
{
  const int t = D->donneType();
  if (t == typeAir) {
    // Air depends on ecrireAir alone. The other types at or below 0 pass when either flag is set,
    // so ecrireAir alone also lets them through.
    if (!ecrireAir) return false;
  } else if (t <= 0 && !ecrireLiquide && !ecrireAir) {
    return false;
  }
  if (structure != -1 && D->indiceStructure(structure) == -1) return false;
  return contient(k);
}

bool Domaine::estEcrite(std::uint32_t k, DonneesCellulaire* D)
{
  if (!passeFiltres(k, D)) return false;
  if (!interfaceSL && !frontiereGrains && !frontiereDomaine) return true;
  const int t = D->donneType();
  // Settled by the cell's own type, before the cost of gathering neighbours.
  if (interfaceSL && t != typeGrain && t != typeAir) return true;
  if (!frontiereGrains && !frontiereDomaine) return false;

  grille->setVoisins(k, voisins.data());
  const bool troisD = grille->donneDimension() == 3;
  const int* g = numeroGrainDe(voisins[troisD ? 13 : 4]);
  // Positions in the neighbour block, x varying fastest. In 2-D the centre is 4, with 3 and 5
  // along x and 1 and 7 along y. In 3-D it is 13, with steps of 1, 3 and 9 along the three axes.
  // Diagonal neighbours are not looked at.
  static const int faces2D[] = {1, 3, 5, 7};
  static const int faces3D[] = {4, 10, 12, 14, 16, 22};
  const int* faces = troisD ? faces3D : faces2D;
  const int nbFaces = troisD ? 6 : 4;
  for (int f = 0; f < nbFaces; ++f) {
    const EntreeCellule* v = voisins[faces[f]];
    if (frontiereDomaine && v->element == CodeEntree::jamaisRemplie) return true;
    if (frontiereGrains) {
      // A centre without grain number differs from any numbered neighbour.
      const int* gv = numeroGrainDe(v);
      // An unnumbered neighbour makes no boundary, so between a grain and an unnumbered cell only
      // the unnumbered side is written by this test.
      if (gv && (!g || *gv != *g)) return true;
    }
  }
  return false;
}

bool Domaine::estEcriteDansListe(const CelluleTampon& R) const
{
  if (!passeFiltres(R.numeroCellule, R.donnees)) return false;
  if (!interfaceSL && !frontiereGrains && !frontiereDomaine) return true;
  const int t = R.donnees->donneType();
  if (t != typeGrain && t != typeAir) return interfaceSL;
  // drapeau1 stands for the grain boundary and drapeau2 for the domain edge; both must be set
  // before the call, as no neighbour is read here.
  return (frontiereGrains && R.drapeau1) || (frontiereDomaine && R.drapeau2);
}

Tranche::Tranche(bool ecrireLiquide, bool ecrireAir, bool interfaceSL, bool frontiereGrains, bool frontiereDomaine,
                 bool buffer, int structure, double position)
  : Domaine(ecrireLiquide, ecrireAir, interfaceSL, frontiereGrains, frontiereDomaine, buffer, structure),
    position(position)
{
}

void Tranche::affiche() const
{
  std::cout << "Tranche: (" << position << "," << indice << ") SL=" << interfaceSL << " FD=" << frontiereDomaine
            << " FG=" << frontiereGrains << std::endl;
}

void Tranche::calculeIndice(int axe, double h)
{
  // A slice outside the grid matches no cell. Below the grid, or beyond the
  // 32-bit range, the index is the largest 32-bit value, which no cell has
  // on any axis.
  const double i = std::floor((position - grille->donneBoite()[axe]) / h);
  indice = (i >= 0 && i < 4294967295.0) ? static_cast<std::uint32_t>(i) : 4294967295u;
}

void TrancheX::initialise(GestionCellules* g, double h)
{
  // The base call comes first because calculeIndice reads the grid it stores.
  Domaine::initialise(g, h);
  calculeIndice(0, h);
}

bool TrancheX::contient(std::uint32_t k) const { return k % grille->donneNbCellules()[0] == indice; }

void TrancheY::initialise(GestionCellules* g, double h)
{
  Domaine::initialise(g, h);
  calculeIndice(1, h);
}

bool TrancheY::contient(std::uint32_t k) const
{
  const std::uint32_t* n = grille->donneNbCellules();
  // Cells are numbered along x, then y, then z. With 10 by 5 cells per layer, k = 87 gives 87 / 10
  // = 8, and 8 % 5 = 3 is the row; the modulo removes the layers.
  return (k / n[0]) % n[1] == indice;
}

void TrancheZ::initialise(GestionCellules* g, double h)
{
  // Refused before any index is computed, since a 2-D grid has no third axis to read.
  if (g->donneDimension() == 2)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur: une tranche selon Z a ete definie sur un cas 2D...\n");
  Domaine::initialise(g, h);
  calculeIndice(2, h);
}

bool TrancheZ::contient(std::uint32_t k) const { return k / grille->donneDeplacements()[2] == indice; }

BoiteNew::BoiteNew(bool ecrireLiquide, bool ecrireAir, bool interfaceSL, bool frontiereGrains, bool frontiereDomaine,
                   bool buffer, double xMin, double xMax, double yMin, double yMax, double zMin, double zMax,
                   bool englobante, int structure)
  : Domaine(ecrireLiquide, ecrireAir, interfaceSL, frontiereGrains, frontiereDomaine, buffer, structure), xMin(xMin),
    xMax(xMax), yMin(yMin), yMax(yMax), zMin(zMin), zMax(zMax), englobante(englobante)
{
}

void BoiteNew::affiche() const
{
  std::cout << "Boite: glob=" << englobante << " SL=" << interfaceSL << " FD=" << frontiereDomaine
            << " FG=" << frontiereGrains << std::endl;
}

void BoiteNew::initialise(GestionCellules* g, double h)
{
  Domaine::initialise(g, h);
  const int d = g->donneDimension();
  centre.assign(d, 0.0);
  if (d == 2)
    boite = {xMin, yMin, xMax, yMax};
  else
    boite = {xMin, yMin, zMin, xMax, yMax, zMax};
}

bool BoiteNew::contient(std::uint32_t k) const
{
  if (englobante) return true;
  // The cell's centre alone decides, so a cell the box cuts through counts only if its centre is
  // inside. The centre vector is a work array overwritten on each call.
  grille->centreCellule(k, centre.data());
  return grille->estDansBoite(centre.data(), boite.data());
}
