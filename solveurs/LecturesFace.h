#pragma once

// Readings of a face solver's parameter value sets, shared by the penalty,
// friction and sliding face laws. A value set lives on the face row's nodes
// (the face vertices, then the opposite slot); a set of one node (a P0 or
// constant field) gives its single value at every node.

#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/Maillage.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace lecturesface {

// Components of node i.
inline const double* noeud(SimplexChamp* champ, int i)
{
  return static_cast<SimplexChampDefaut*>(champ)->getValeursNoeud(i);
}

// First component of node i; node 0 gives the one number of a scalar
// parameter.
inline double premiere(SimplexChamp* champ, int i = 0) { return noeud(champ, i)[0]; }

// The set combined with the row weights w (the opposite slot weighing 0),
// into `tampon`, sized to the set's component count.
inline const double* interpole(SimplexChamp* champ, const double* w, std::vector<double>& tampon)
{
  tampon.resize(static_cast<std::size_t>(std::max(champ->getNbComposantes(), 1)));
  champ->combinaison(w, tampon.data());
  return tampon.data();
}

// Entry (i, k; j, l) of a face matrix of nn x nn nodes in blocks of bs x bs:
// row node i component k, column node j component l.
inline double& entree(double* a, int nn, int bs, int i, int k, int j, int l)
{
  return a[((static_cast<std::size_t>(i) * nn + j) * bs + k) * bs + l];
}

// The blocks above the diagonal of the first m nodes copied from those below,
// entry by entry for the d x d components (masks included).
inline void copieBlocsInferieurs(double* a, int nn, int bs, int m, int d)
{
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < i; ++j)
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l) entree(a, nn, bs, j, k, i, l) = entree(a, nn, bs, i, k, j, l);
}

inline double scalaire(const double* u, const double* v, int d)
{
  double s = 0.0;
  for (int k = 0; k < d; ++k) s += u[k] * v[k];
  return s;
}

// A contact flag as the multi-body laws keep it: truncated toward zero and
// held in one byte. The value is brought into (-256, 256) first, so that a
// large flag stays on instead of wrapping to 0; not a number is off.
inline bool drapeauActif(double valeur)
{
  if (!(valeur == valeur)) return false;
  const double borne = std::min(std::max(valeur, -255.0), 255.0);
  return static_cast<unsigned char>(static_cast<int>(borne)) != 0;
}

// The face loop hands the face simplex in the mesh's face-table order (face
// d of the row, opposite its last slot), not in the row's: d values given
// per face-simplex node are put back in the row's order, in place.
inline void versOrdreLigne(int d, double* valeurs)
{
  const int* ordre = tableFacesLocales(d + 1) + d * d;
  double tampon[3] = {};
  std::copy_n(valeurs, d, tampon);
  for (int t = 0; t < d; ++t) valeurs[ordre[t]] = tampon[t];
}

// Barycentric coordinates of x, a point of the face's line or plane, on the
// face the loop hands over, in the row's order (d values). On a segment they
// are signed along the line, so that a point beyond either end gets one
// negative weight.
inline void coordonneesSurFace(Simplex* face, int d, const double* x, double* beta)
{
  if (d != 2) {
    face->coordonneesBarycentriques(x, beta);
  } else {
    const double* a = face->donneNoeud(0);
    const double* b = face->donneNoeud(1);
    const double e[2] = {b[0] - a[0], b[1] - a[1]};
    const double l2 = e[0] * e[0] + e[1] * e[1];
    const double t = l2 > 0.0 ? ((x[0] - a[0]) * e[0] + (x[1] - a[1]) * e[1]) / l2 : 0.0;
    beta[0] = 1.0 - t;
    beta[1] = t;
  }
  versOrdreLigne(d, beta);
}

// At least `minimum` value sets, none missing; the vector parameters (their
// 0-based ranks in `vecteurs`) with d components at least. Called for every
// face: the list is the caller's braces, nothing is allocated.
inline void verifieChamps(const std::string& nom, int nbChamps, SimplexChamp** v, int minimum,
                          std::initializer_list<int> vecteurs, int d)
{
  if (nbChamps < minimum || v == nullptr)
    ErreurFatale("Erreur : %s : %d champs parametres donnes a la face, il en faut au moins %d\n", nom.c_str(),
                 nbChamps, minimum);
  for (int c = 0; c < minimum; ++c)
    if (v[c] == nullptr)
      ErreurFatale("Erreur : %s : le champ parametre %d manque a la face\n", nom.c_str(), c + 1);
  for (int c : vecteurs)
    if (c < nbChamps && v[c] != nullptr && v[c]->getNbComposantes() < d)
      ErreurFatale("Erreur : %s : le champ parametre %d a %d composantes, il en faut au moins %d\n", nom.c_str(),
                   c + 1, v[c]->getNbComposantes(), d);
}

}  // namespace lecturesface
