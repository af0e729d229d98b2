#pragma once

// Samples a geometre made of many objects (a volume element, whose cells
// are grouped into colours so that neighbouring cells never share one, or a
// container of such geometres) at the entry's point: its membership, its
// signed distance, the membership and distance of every object, and
// witness values telling which per-object outputs are in use.
//
// Inputs: 0 the point (up to three coordinates; a shorter one lies in the
// plane z = 0), 1 the tolerance t. The objects are the cells
// ("Optimisation" 0), the colours (1), or the cells then the colours (2);
// n is their number. With a, d, A, D, T the switches "Appartient",
// "Distance", "Appartients", "Distances", "ChampTemoin" (0 or 1) and nS the
// number of outputs, each group holds g = (nS - a - d) / max(1, A + D + T)
// outputs:
//   output 0 (a): the membership, 1 or 0;
//   output a (d): the signed distance, the largest object distance when D
//     is on (the colours' alone with "Optimisation" 2);
//   outputs a + d + j (A): the memberships of the objects, dist_j > -t when
//     D is on;
//   outputs a + d + (A ? g : 0) + j (D): the distances of the objects;
//   outputs nS - g + j (T): 1 for the objects in use, 0 for the rest of the
//     group; with "Optimisation" 2 the colour number of every cell, then 1
//     for every colour.
// Without d, A or D, the membership is the geometre's own test at
// tolerance 0. The geometre is looked up by name at every entry (never
// owned). A missing geometre, one without objects, or groups smaller than n
// end the run (status 1).

#include "modeles/particulaire/ItemSolveur.h"

#include <string>
#include <vector>

class Geometre;

namespace nuv {

class ISGeometreVER : public ItemSolveurEnregistre<ISGeometreVER>
{
public:
  static constexpr const char* nomClasse = "ISGeometreVER";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISGeometreVER() = default;
  explicit ISGeometreVER(ManagerDeFichier* bloc);
  void calcule() override;

  std::string nomGeometre;
  Geometre* geometre = nullptr;
  int sortieAppartient = 0;
  int sortieDistance = 0;
  int sortieAppartients = 0;
  int sortieDistances = 0;
  int sortieTemoin = 0;
  int optimisation = 0;

private:
  std::vector<double> distances;  // scratch of calcule, one per object
  std::vector<char> membres;
};

void enregistreISGeometreVER();

} // namespace nuv
