#pragma once

#include "parallele/PairOO.h"
#include "parallele/TableIndexee.h"

#include <iosfwd>
#include <memory>

namespace KvPartitionnement {

class MaillageT;

// Node adjacency of a distributed mesh: for every own node, the nodes of the
// global mesh that share an element with it, on any process. Neighbours owned
// by this process are listed by number (the local lists), the others as
// (number on the owner, owner) (the external lists).
//
// Rows are indexed by node number: row i belongs to node i, and the rows below
// the first node number (row 0) stay empty. Row i of the local lists is
// VoisinsDataLoc[VoisinsLoc[i] .. VoisinsLoc[i + 1] - 1], ascending; the
// external lists use VoisinsExt and VoisinsDataExt the same way, ascending in
// the pair order (process, then number). No row lists its own node, and no
// entry repeats within a row.
class VoisinagePar
{
public:
  // Runs Calcul (collective over the node neighbours).
  explicit VoisinagePar(const MaillageT& maillage);
  VoisinagePar(const VoisinagePar& autre);
  VoisinagePar& operator=(const VoisinagePar&) = delete;
  ~VoisinagePar();

  // Builds every list from the mesh: its chains, ghost list, node neighbour
  // sets, sharing lists and correspondences must be those of one topology.
  // Every process of the partition calls it at the same point. Returns 0.
  int Calcul(const MaillageT& maillage);
  // Releases the lists and builds them again from the mesh; the int is not
  // used.
  int miseAJour(const MaillageT& maillage, int inutilise = 0);
  void libereDonnees();
  void libereIndex();

  int donneNbLignes() const { return nbLignes; }
  int donneNbSommets() const { return nbSommets; }
  int donneNbTotalLoc() const { return nbTotalLoc; }
  int donneNbTotalExt() const { return nbTotalExt; }
  // False when the last Calcul failed (or the lists were released): the
  // accessors below must not be used then.
  bool estCalcule() const { return VoisinsLoc && VoisinsExt && VoisinsDataLoc && VoisinsDataExt; }

  // Row i (a node number).
  int nbVoisinsLoc(int i) const { return VoisinsLoc ? VoisinsLoc[i + 1] - VoisinsLoc[i] : 0; }
  int* voisinsLoc(int i) const { return VoisinsDataLoc.get() + VoisinsLoc[i]; }
  int nbVoisinsExt(int i) const { return VoisinsExt ? VoisinsExt[i + 1] - VoisinsExt[i] : 0; }
  PairOO<int, int>* voisinsExt(int i) const { return VoisinsDataExt.get() + VoisinsExt[i]; }
  // The local lists as a compressed row table over the same arrays.
  TableIndexee tableLocale() const { return TableIndexee{nbLignes, VoisinsLoc.get(), VoisinsDataLoc.get()}; }

  // "nbLignes nbSommets", then per row one line of local entries and one line
  // of external entries "<numero proc>", each entry followed by a blank.
  void affiche(std::ostream& flux) const;

private:
  int nbLignes = 0;   // node count + first node number
  int nbSommets = 0;  // vertices per element
  int nbTotalLoc = 0;
  int nbTotalExt = 0;
  std::unique_ptr<int[]> VoisinsLoc;                     // nbLignes + 1 offsets
  std::unique_ptr<int[]> VoisinsExt;                     // nbLignes + 1 offsets
  std::unique_ptr<int[]> VoisinsDataLoc;                 // nbTotalLoc numbers
  std::unique_ptr<PairOO<int, int>[]> VoisinsDataExt;    // nbTotalExt pairs
};

} // namespace KvPartitionnement
