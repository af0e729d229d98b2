#pragma once

#include <cstdint>

// The plain mesh record exchanged with the in-house mesher. Its layout is the
// mesher's: fields in this order, fixed-width integers, plain pointers. Every
// array comes from malloc, because the mesher releases a record's arrays with
// free; the record the mesher returns is malloc'ed as a whole.
//
// Numbering: nodes 1..nbn; node 0 is the virtual node that closes the
// boundary, so every per-node array has a slot 0 that holds no node. Rows from
// 0: nbt rows of d entries, the element rows first, then nbFaces face rows
// holding the face's d - 1 nodes and then 0.
struct MaillageRemailleur
{
  int32_t d;            // vertices per element
  int32_t dim;          // coordinates per node
  int32_t nbn;          // nodes
  int32_t nbt;          // rows, element rows and face rows together
  int32_t* connectivite; // nbt x d node numbers
  double* coordonnees;   // (nbn + 1) x dim, node k at k * dim
  int32_t nbFaces;      // face rows, after the element rows
  // The mesher's own incidence and neighbour arrays; null from the caller,
  // which then lets the mesher compute them.
  int32_t* premiereOccurrence;
  int32_t* occurrenceSuivante;
  int32_t* voisins;
  int32_t* derniereOccurrence;
  int32_t* occurrencePrecedente;
  int32_t noeudLibre;   // the mesher's own
  int32_t positionLibre; // the mesher's own
  void* reserve;        // null from the caller
  uint32_t marge;       // option of the mesher; 5 by default
  int32_t tailleCoordonnees; // the mesher's own capacities
  int32_t tailleConnectivite;
  int32_t nbnMax;
  int32_t nbtMax;
  double* tailles;      // nbn + 1 node values, or null
  double* metriques;    // the mesher's own node array, or null
  int32_t* etats;       // nbn + 1 node codes; a negative code marks a node
                        // that must come back unchanged with its code
};
