#pragma once

// What the linear and the tree locators share: the rows a region name
// chooses, the bounding object of a row, the exclusion test of the
// nearest-face searches, the placement criterion and the final choice between
// the nearest inside and outside faces.

#include "maillage/Localisation.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"

#include <string>
#include <utility>
#include <vector>

namespace lot {

// Rows debut..fin - 1 of the element table. Boundary-face rows (from
// nbElementsLocaux on) always get face objects: their last vertex is the
// placeholder node 0, whose coordinates are no point of the mesh.
struct Rangees
{
  int debut = 0;
  int fin = 0;
  bool surface = false;  // "Surface": the rows are located as faces
};

// "Volume": the elements; "Frontiere" (and "Surface" when the locator
// accepts it): the boundary faces; "Total": every row; any other name: as
// "Volume".
Rangees choisitRangees(const KvPartitionnement::MaillageT& maillage, const std::string& region, bool accepteSurface);

// True when one array marks the row: its value, truncated toward zero, equals
// `valeur` at every one of the row's first nbSommets - 1 vertices, each read
// at its local node number. A vertex outside an array ends the job.
bool estExclue(const KvPartitionnement::MaillageT& maillage, int ligne, const ChampsExclusion& champs, int valeur);

// max(0, max_i (1/n - lambda_i)): 0 at the centroid, at most 1/n inside the
// element, above 1/n outside; the largest double when a coordinate is not a
// number.
double critereBarycentrique(const double* lambda, int n);

// The barycentric coordinates of p in the simplex: for an element of full
// dimension, from its inverse Jacobian (no allocation: this runs for every
// candidate of every located point); otherwise the simplex's own solve.
void coordonneesBarycentriques(Simplex& simplex, const double* p, double* lambda);

// The barycentric coordinates of p in a d-simplex of first vertex x0 whose
// inverse Jacobian has the rows `inverse` (row j, the gradient of
// lambda_{j+1}, at inverse + j d). coordonneesBarycentriques ends here too,
// so that a locator keeping x0 and the inverse per element gets, by the same
// operations in the same order, the same coordinates to the bit.
inline void coordonneesAffines(int d, const double* x0, const double* inverse, const double* p, double* lambda)
{
  double somme = 0.0;
  for (int j = 0; j < d; ++j) {
    const double* g = inverse + j * d;
    double v = 0.0;
    for (int k = 0; k < d; ++k) v += g[k] * (p[k] - x0[k]);
    lambda[j + 1] = v;
    somme += v;
  }
  lambda[0] = 1.0 - somme;
}

// A running choice of the nearest-face searches: a face, its signed distance
// and its cosine, as LocaliseTous lists them.
using ChoixFace = FaceProche;
// How much nearer to 0 the distance s is than the running best b, relative
// to their mean size: above 1e-10 it replaces b, within 1e-10 both are as
// near. Two distances of 0 give 0/0, which passes no test.
inline double ecartRelatif(double s, double b) { return -(s - b) / (s + b); }

// Between the nearest inside face (negative distance) and the nearest outside
// face: the one of smaller size, the larger cosine when both sizes agree to a
// relative 1e-10, the outside one on a full tie; a missing one loses.
ChoixFace choixFinal(const ChoixFace& interieur, const ChoixFace& exterieur);

// The object of each chosen row, in ascending row order: face objects on
// boundary-face rows, element objects otherwise. A row is left out when
// `selection` is given and its flag is 0, or when exclusion arrays mark it.
// `objets` is filled first and not touched afterwards, so the items can
// point into it.
template <class O>
void construitObjets(const KvPartitionnement::MaillageT& maillage, const Rangees& rangees, double tolerance,
                     const ChampsExclusion* exclusion, int valeurExclusion, const int* selection, Simplex& simplex,
                     std::vector<O>& objets, std::vector<std::pair<int, const O*>>& items)
{
  std::vector<int> lignes;
  for (int i = rangees.debut; i < rangees.fin; ++i) {
    if (selection && !selection[i]) continue;
    if (exclusion && estExclue(maillage, i, *exclusion, valeurExclusion)) continue;
    lignes.push_back(i);
  }
  objets.clear();
  objets.reserve(lignes.size());
  for (int i : lignes) {
    maillage.remplitSimplex(i, &simplex);
    if (i >= maillage.nbElementsLocaux()) objets.emplace_back(simplex, tolerance, 1);
    else objets.emplace_back(simplex, tolerance);
  }
  items.clear();
  items.reserve(lignes.size());
  for (std::size_t k = 0; k < lignes.size(); ++k) items.emplace_back(lignes[k], &objets[k]);
}

} // namespace lot
