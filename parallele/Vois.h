#pragma once

#include "parallele/PairOO.h"

#include <iosfwd>
#include <memory>

namespace KvPartitionnement {

class ListeChainee;
class MaillageT;

// A set of neighbour processes with, for each, the number of entities that
// travel to or from it. Neighbour i is addressed by its position in the set
// (from 0), not by its rank. Ranks are ascending and counts positive unless a
// constructor says otherwise; both arrays are absent when the set is empty.
class Vois
{
public:
  // Copies of the n ranks and counts, in the given order.
  Vois(int n, const int* rangs, const int* nombres);
  // From a count per rank (nbProcesseurs entries): every rank with a non-zero
  // count, ascending.
  Vois(int nbProcesseurs, const int* comptes);
  // Per owner process of the n pairs other than rangExclu, the number of pairs
  // it owns; ascending ranks.
  Vois(int rangExclu, int n, const PairOO<int, int>* paires);
  // The owners of the mesh's ghost nodes, each with the number of ghost nodes
  // it owns.
  explicit Vois(const MaillageT& maillage);
  // One neighbour per run of equal process in the mesh's external elements,
  // in array order, with the run length. The kind only tells this constructor
  // from the ghost-node one (the mesh passes 101).
  Vois(const MaillageT& maillage, int type);
  // The reverse set: the processes that list this process in their own
  // `direct` set, each with the count they hold for it; ascending ranks.
  // Collective over the communicator of the parallel context: every process
  // builds its reverse set at the same point. A null set counts as empty.
  explicit Vois(const Vois* direct);

  virtual ~Vois();
  Vois(const Vois&) = delete;
  Vois& operator=(const Vois&) = delete;

  // Two line ends, the banner, two line ends, the short form with two line
  // ends at its end.
  virtual void affiche(std::ostream& flux) const;
  // "nb vois = n, mes voisins = [ r... ] , leurs nb = [ c... ]" and a line end.
  virtual void afficheCourt(std::ostream& flux) const;

  int donneNbVois() const { return nbVois; }
  int donneVoisin(int i) const { return voisins[i]; }
  int donneNombre(int i) const { return nombres[i]; }
  // Position of rank p in a set whose ranks ascend, by binary search; -1 when
  // p is not in the set.
  int positionRang(int p) const;

private:
  void ecritCourt(std::ostream& flux) const;
  void alloue(int n);
  // One neighbour per process with a non-zero count, ranks ascending.
  void remplitDepuisComptes(int nbProcesseurs, const int* comptes);
  // One neighbour per list node (rank, count), in list order.
  void remplitDepuisListe(const ListeChainee& comptes);

  int nbVois = 0;
  std::unique_ptr<int[]> voisins; // ranks
  std::unique_ptr<int[]> nombres; // entity count per neighbour
};

// A set of neighbour processes without counts, for the migration step.
class VoisF
{
public:
  // Collective. A process is open when its mesh holds no node and no element,
  // or when `drapeau` is non-zero: an open process takes every other process,
  // any other process takes the open ones. Ranks ascending.
  VoisF(const MaillageT& maillage, int drapeau);
  // The same, with the number of open processes already summed over the
  // communicator (a caller that reduces other figures at the same point);
  // collective only when it is not zero.
  VoisF(const MaillageT& maillage, int drapeau, int nbOuverts);
  static bool estOuvert(const MaillageT& maillage, int drapeau);
  virtual ~VoisF();
  VoisF(const VoisF&) = delete;
  VoisF& operator=(const VoisF&) = delete;

  // "nb voisf = n, mes voisinsf = [ r... ]" and a line end.
  virtual void affiche(std::ostream& flux) const;

  int donneNbVoisF() const { return nbVoisF; }
  int donneVoisinF(int i) const { return voisinsF[i]; }

private:
  int nbVoisF = 0;
  std::unique_ptr<int[]> voisinsF;
};

} // namespace KvPartitionnement
