#pragma once

#include "maillage/Simplet.h"

#include <memory>

// Adds the node-to-element tables of the current view. A slot is one
// (row, local vertex) pair, numbered row x nbSommets + vertex.
//   tNloc[n]  highest slot of node n (head of its chain), -1 when none
//   tN[s]     next lower slot of the same node, -1 at the end
//   tNlocr[n] lowest slot of node n (tail of the chain), -1 when none
//   tNr[s]    next higher slot of the same node, -1 at the head
//   nbtn[n]   number of slots that hold node n
// tN and tNr have nbElements x nbSommets entries, the others nbNoeuds + 1
// (node 0 included: in the whole-table view its chain holds the closing 0 of
// every boundary-face row).
class SimpletPlus : public Simplet
{
public:
  SimpletPlus() = default;
  ~SimpletPlus() override = default;

  // Releases and rebuilds the five tables over the current view.
  void construireTN();
  void libereTables();
  bool aTablesInverses() const { return tNloc != nullptr; }

  const int* donneTN() const { return tN.get(); }
  const int* donneTNr() const { return tNr.get(); }
  const int* donneTNloc() const { return tNloc.get(); }
  const int* donneTNlocr() const { return tNlocr.get(); }
  const int* donneNbtn() const { return nbtn.get(); }

  // Volume view with nbFacesFrontiere set to 0; the five tables released.
  void oublieFacesFrontiere();
  // Whole-table values restored without recounting; the five tables released.
  void retablitTable();

protected:
  std::unique_ptr<int[]> tN;
  std::unique_ptr<int[]> tNr;
  std::unique_ptr<int[]> tNloc;
  std::unique_ptr<int[]> tNlocr;
  std::unique_ptr<int[]> nbtn;
};
