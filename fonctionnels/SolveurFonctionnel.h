#pragma once

// The element loop of one element functional over a range of element rows of
// the distributed mesh (volume elements first, appended boundary faces after
// them), bringing the element results into the solution fields: element (P0)
// fields take the element's values; node (P1) fields collect one contribution
// per element around each node, combined by the functional's assignment
// operator or item for that field, then the ghost copies' contributions are
// combined into their owners' values (an operator's ghost copies start at
// its neutral value, so the field's start value counts once at any process
// count), node values may be divided by their element count over all
// processes, and ghost copies are refreshed.
//
// Two paths: option 0, one operator or item per node field; any other
// option, the functional's item of entry 0 takes every solution field (node
// fields only) at once, vertex by vertex, then node pair by node pair across
// processes, then node by node for averaging.
//
// The functional, the partitioning and the fields stay the caller's.
// Collective between neighbouring processes: every process runs resoudre at
// the same point, its element range empty or not.

#include <vector>

class Champ_Par;
class Partitionnement;

namespace nuv {
class ItemSolveur;
class SimplexSolveurFonctionnel;
}

class SolveurFonctionnel
{
public:
  // Loop kinds (typeBoucle): what the element range covers, which decides
  // the element count that an averaged node value is divided by.
  enum { FacesFrontiere = 0, ElementsEtFaces = 1, ElementsVolume = 2 };

  explicit SolveurFonctionnel(nuv::SimplexSolveurFonctionnel* fonctionnel);
  SolveurFonctionnel(const SolveurFonctionnel&) = delete;
  SolveurFonctionnel& operator=(const SolveurFonctionnel&) = delete;
  ~SolveurFonctionnel();

  void setOptionResoudre(int option) { optionResoudre = option; }
  // Element rows [premier, fin) of this process.
  void setBornes(unsigned premier, unsigned fin);
  void setTypeBoucle(int type) { typeBoucle = type; }
  void setPartitionnement(Partitionnement* p) { partitionnement = p; }
  // Replace a list by the first `nombre` fields of the array.
  void setChampsParametre(int nombre, Champ_Par* const* champs);
  void setChampsSolution(int nombre, Champ_Par* const* champs);
  // Runs the loop (collective) and gives its wall-clock time in seconds. The
  // functional's debutBoucle comes first, on every process.
  void resoudre(double& temps);

private:
  void resoudreParOperateurs();
  void resoudreParItem();
  // The ghost copies' values of node fields combined into their owners'
  // values by the item, one call per copy with every field's block (own
  // nodes in increasing order, each over its sharing processes in list
  // order). Collective between neighbours.
  void reporteRecouvrementItem(const std::vector<Champ_Par*>& champs, nuv::ItemSolveur& item);
  // Own node values of a node field divided by their element count of the
  // loop's kind over every process; a zero count leaves the value.
  void moyenne(Champ_Par& champ);
  // Ends the run unless the range fits the mesh and the fields can hold it.
  void verifie() const;

  Partitionnement* partitionnement = nullptr;
  std::vector<Champ_Par*> champsSolution;
  std::vector<Champ_Par*> champsParametre;
  nuv::SimplexSolveurFonctionnel* fonctionnel;
  unsigned premierElement = 0;
  unsigned finElements = 0;
  int typeBoucle = ElementsVolume;
  int optionResoudre = 0;
};
