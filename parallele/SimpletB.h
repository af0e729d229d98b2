#pragma once

#include <memory>

namespace KvPartitionnement {

// Base of the distributed mesh: the counts, the connectivity and the
// coordinates. T is the vertex reference type (PairOO<int,int> in every use).
//
// Numbering: nodes from premierIndice (1 in every mesh the system builds); the
// coordinate rows before premierIndice form a sentinel. Elements from 0, vertex
// v of element e at connectivite[e * nbSommets + v].
template <class T>
class SimpletB
{
public:
  SimpletB() = default;
  virtual ~SimpletB() = default;
  // Owns raw tables: not copyable.
  SimpletB(const SimpletB&) = delete;
  SimpletB& operator=(const SimpletB&) = delete;

protected:
  int nbNoeuds = 0;        // nodes in use
  int nbNoeudsTable = 0;   // node rows allocated (besides the rows before premierIndice)
  int nbElements = 0;      // element rows in use
  int nbElementsTable = 0; // element rows allocated
  int dimension = 0;
  int nbSommets = 0;       // vertices per element
  std::unique_ptr<T[]> connectivite;       // nbElementsTable x nbSommets
  std::unique_ptr<double[]> coordonnees;   // (premierIndice + nbNoeudsTable) x dimension
  int premierIndice = 0;
};

} // namespace KvPartitionnement
