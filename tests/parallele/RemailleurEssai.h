#pragma once

// A stand-in for the in-house mesher that changes no element but keeps its
// contract: the result is a wholly malloc'ed copy of the record, every node
// comes back with its code and value (so every node with a negative code is
// kept), the face rows are dropped unless asked to keep them, and the nodes
// may come back in reverse order (a renumbering the caller must follow).
// Records are released with free(), as the mesher's release does.

#include "maillage/MaillageRemailleur.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace essai {

template <class T>
T* copieC(const T* source, std::size_t n)
{
  if (!source) return nullptr;
  T* p = static_cast<T*>(std::malloc((n + 1) * sizeof(T)));
  std::memcpy(p, source, n * sizeof(T));
  return p;
}

// Frees every array of the record, setting each to null; the record itself
// stays with the caller.
inline void libereTableaux(MaillageRemailleur* m)
{
  std::free(m->connectivite);
  std::free(m->coordonnees);
  std::free(m->premiereOccurrence);
  std::free(m->occurrenceSuivante);
  std::free(m->voisins);
  std::free(m->derniereOccurrence);
  std::free(m->occurrencePrecedente);
  std::free(m->reserve);
  std::free(m->tailles);
  std::free(m->metriques);
  std::free(m->etats);
  m->connectivite = nullptr;
  m->coordonnees = nullptr;
  m->premiereOccurrence = m->occurrenceSuivante = m->voisins = nullptr;
  m->derniereOccurrence = m->occurrencePrecedente = nullptr;
  m->reserve = nullptr;
  m->tailles = m->metriques = nullptr;
  m->etats = nullptr;
}

// The record the caller exported (ordinary new, malloc'ed arrays).
inline void libereExporte(MaillageRemailleur* m)
{
  libereTableaux(m);
  delete m;
}

// A record the mesher returned (malloc'ed as a whole).
inline void libereResultat(MaillageRemailleur* m)
{
  libereTableaux(m);
  std::free(m);
}

inline MaillageRemailleur* remailleurIdentite(const MaillageRemailleur& source, bool renverse, bool garderFaces)
{
  const int n = source.nbn, d = source.d, dim = source.dim;
  auto* r = static_cast<MaillageRemailleur*>(std::calloc(1, sizeof(MaillageRemailleur)));
  r->d = d;
  r->dim = dim;
  r->nbn = n;
  r->marge = source.marge;
  // Node k of the source becomes node nouveau[k].
  std::vector<int> nouveau(static_cast<std::size_t>(n) + 1, 0);
  for (int k = 1; k <= n; ++k) nouveau[k] = renverse ? n + 1 - k : k;

  std::vector<int32_t> lignes;
  for (int e = 0; e < source.nbt; ++e) {
    const int32_t* ligne = source.connectivite + static_cast<std::ptrdiff_t>(e) * d;
    const bool face = ligne[d - 1] == 0;
    if (face && !garderFaces) continue;
    for (int v = 0; v < d; ++v) lignes.push_back(ligne[v] == 0 ? 0 : nouveau[ligne[v]]);
    if (face) ++r->nbFaces;
  }
  r->nbt = static_cast<int32_t>(lignes.size()) / d;
  r->connectivite = copieC(lignes.data(), lignes.size());

  r->coordonnees = static_cast<double*>(std::malloc(sizeof(double) * static_cast<std::size_t>(n + 1) * dim));
  std::memcpy(r->coordonnees, source.coordonnees, sizeof(double) * dim);
  r->etats = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<std::size_t>(n + 1)));
  r->etats[0] = source.etats ? source.etats[0] : 0;
  if (source.tailles) r->tailles = static_cast<double*>(std::malloc(sizeof(double) * static_cast<std::size_t>(n + 1)));
  for (int k = 1; k <= n; ++k) {
    std::memcpy(r->coordonnees + static_cast<std::ptrdiff_t>(nouveau[k]) * dim,
                source.coordonnees + static_cast<std::ptrdiff_t>(k) * dim, sizeof(double) * dim);
    r->etats[nouveau[k]] = source.etats ? source.etats[k] : 0;
    if (r->tailles) r->tailles[nouveau[k]] = source.tailles[k];
  }
  return r;
}

} // namespace essai
