#pragma once

#include "champs/simplex/SimplexChampDefaut.h"

// Vertex field of a cell-constant field of N components: every one of the m
// vertices gets a scalar spread over the n components, otherwise the first n
// values. More components than the field holds is not handled. The vertex
// field is only created once the request is known to be valid.
template <class Cree>
SimplexChampDefaut* etaleP0SurSommets(const double* valeurs, int N, int n, int m, Cree cree)
{
  if (N > 1 && n > N) {
    messageNonImplemente();
    return nullptr;
  }
  SimplexChampDefaut* r = cree();
  if (r == nullptr) return nullptr;
  for (int j = 0; j < m; ++j) {
    double* noeud = r->getValeursNoeud(j);
    for (int i = 0; i < n; ++i) noeud[i] = valeurs[N == 1 ? 0 : i];
  }
  return r;
}
