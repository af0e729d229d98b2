/*
 * Computes edge lengths, centroids, edge-pair means and volume ratios one element at a time and
 * writes them to solution 0. The constructor fixes the options of the edge functional, then
 * calcule runs on the current simplex. Results overwrite the solution, except in the per-node edge
 * mode, which accumulates across elements and so depends on what the nodes held before the loop.
 */
#include <petscsys.h>

#include "fonctionnels/FonctionnelsGeometrie.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace nuv {

namespace {
namespace ssfGeometrie {

// The set holds the element's `noeuds` vertices of `composantes` values
// each (an element set gives its one value at every vertex).
void exigeSommets(const SimplexChampDefaut& jeu, int noeuds, int composantes, const char* classe, int position)
{
  const int stockes = jeu.donneNbNoeudsStockes();
  if (jeu.donneTailleBloc() < composantes || (stockes != 1 && stockes < noeuds))
    ErreurFatale("Erreur : le fonctionnel %s lit %d noeuds de %d composantes du champ parametre %d, qui a %d noeuds "
                 "de %d composantes\n", classe, noeuds, composantes, position, stockes, jeu.donneTailleBloc());
}

double distance3(const double* a, const double* b)
{
  double s = 0.0;
  for (int k = 0; k < 3; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
  return std::sqrt(s);
}

} // namespace ssfGeometrie
} // namespace

SsfArete::SsfArete(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  if (bloc->existeCle(std::string("TypeDArete"))) {
    std::string mot;
    bloc->lireCleFormatee(mot, std::string("TypeDArete"));
    // The match is exact, so "Min" with a capital also selects the largest edge.
    typeDArete = mot == "min" ? 0 : mot == "moy" ? 1 : 2;
  }
  if (bloc->existeCle(std::string("AuxNoeuds"))) bloc->lireCleFormatee(auxNoeuds, std::string("AuxNoeuds"));
}

void SsfArete::calcule()
{
  SimplexChampDefaut& s = solution(0);
  if (auxNoeuds == 0) {
    s.getValeursNoeud(0)[0] = simplex->calcul_arete(typeDArete);
    return;
  }
  // The smaller count bounds the loop, so neither the solution's nodes nor the element's are
  // overrun.
  const int noeuds = std::min(s.getNbNoeuds(), simplex->getNbNoeuds());
  for (int i = 0; i < noeuds; ++i) {
    const double b = simplex->calcul_arete_AuxNoeuds(typeDArete, i);
    double& v = s.getValeursNoeud(i)[0];
    // For the maximum, the negated test also replaces a stored NaN; the minimum test keeps it.
    if (typeDArete == 0 ? b < v : !(v > b)) v = b;
  }
}

void SsfCoordBarycentre::calcule()
{
  const int d = simplex->getDimension();
  double centre[3];
  simplex->barycentre(centre);
  // Only d of the three slots are copied, so a plane element never passes on a third coordinate.
  std::copy(centre, centre + d, solution(0, d).getValeursNoeud(0));
}

void SsfCalculDistancePaires::calcule()
{
  // distance3 reads three coordinates per vertex and the pairs need vertices 0 to 3, hence both
  // conditions.
  if (simplex->getDimension() != 3 || simplex->getNbNoeuds() != 4)
    ErreurFatale("Erreur : le fonctionnel %s ne traite que les tetraedres (dimension %d, %d noeuds)\n", nomClasse,
                 simplex->getDimension(), simplex->getNbNoeuds());
  solution(0).getValeursNoeud(0)[0] =
    (ssfGeometrie::distance3(simplex->donneNoeud(0), simplex->donneNoeud(1)) +
     ssfGeometrie::distance3(simplex->donneNoeud(2), simplex->donneNoeud(3))) /
    2.0;
}

void SsfVariationVolume::calcule()
{
  const SimplexChampDefaut& Y = parametre(0);
  const SimplexChampDefaut& Z = parametre(1);
  // The components of parameter 1, not the mesh dimension, choose between area and volume.
  const int c = Z.getNbComposantes();
  if (c == 1) {
    std::printf(" ERROR : SsfVariationVolume is not imlemented for 1D elements !!!!!!!!!!! \n");
    return;
  }
  if (c != 2 && c != 3) return;
  ssfGeometrie::exigeSommets(Y, c + 1, c, nomClasse, 0);
  ssfGeometrie::exigeSommets(Z, c + 1, c, nomClasse, 1);
  // Component k of the edge from vertex 0 to vertex j, so a pure translation leaves the ratio
  // unchanged.
  auto x = [](const SimplexChampDefaut& V, int j, int k) { return V.getValeursNoeud(j)[k] - V.getValeursNoeud(0)[k]; };
  double rapport;
  if (c == 2) {
    auto aire = [&](const SimplexChampDefaut& V) { return 0.5 * (x(V, 1, 0) * x(V, 2, 1) - x(V, 1, 1) * x(V, 2, 0)); };
    // Doubling both sides of a unit right triangle gives 2 / 0.5 = 4.
    rapport = aire(Z) / aire(Y);
  } else {
    // (V_3 - V_0) . ((V_1 - V_0) x (V_2 - V_0)), without the 1/6.
    auto volume = [&](const SimplexChampDefaut& V) {
      return x(V, 3, 0) * (x(V, 1, 1) * x(V, 2, 2) - x(V, 1, 2) * x(V, 2, 1)) +
             x(V, 3, 1) * (x(V, 1, 2) * x(V, 2, 0) - x(V, 1, 0) * x(V, 2, 2)) +
             x(V, 3, 2) * (x(V, 1, 0) * x(V, 2, 1) - x(V, 1, 1) * x(V, 2, 0));
    };
    rapport = volume(Z) / volume(Y);
  }
  // The measures are signed by vertex order; the absolute value hides an element that turned over
  // between the states.
  solution(0).getValeursNoeud(0)[0] = std::fabs(rapport);
}

} // namespace nuv
