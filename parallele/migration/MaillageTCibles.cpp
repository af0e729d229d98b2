// Choice strategies of a migration step that choose nothing or follow a
// target table (4, 5, 14 and 18 hand over nothing; 7, 9, 13, 15 follow the
// labellings; 17 moves the nodes no local element uses). Marks are -1 (stays)
// or the partner; owners are this rank or the partner.

#include "parallele/MaillageT.h"

#include <algorithm>

namespace KvPartitionnement {

using Paire = PairOO<int, int>;

// Decides which elements and nodes change side between this rank and partner p. Apart from
// bandeVide, which marks nothing, the methods come in pairs: a bande method marks and counts what
// to hand over, and its reaffectation method rewrites the owners and returns how many it changed.
// Elements are indexed from 0, nodes from 1 to nbNoeuds. The marking methods that follow targets
// write only the entities they select, so the mark arrays must already hold -1 elsewhere.
void MaillageT::bandeVide(int /*p*/, int& nbElementsMarques, int& nbNoeudsMarques, int* /*marquesElements*/,
                          int* /*marquesNoeuds*/)
{
  nbElementsMarques = 0;
  nbNoeudsMarques = 0;
}

void MaillageT::bandeParCible(int p, int& nbElementsMarques, int& nbNoeudsMarques, int* marquesElements,
                              int* marquesNoeuds, int /*nbMorceaux*/, const int* ciblesElements,
                              const int* ciblesNoeuds)
{
  nbElementsMarques = nbNoeudsMarques = 0;
  const int nE = nbElementsLocaux();
  for (int e = 0; e < nE; ++e)
    if (ciblesElements[e] == p) {
      marquesElements[e] = p;
      ++nbElementsMarques;
    }
  for (int k = 1; k <= nbNoeuds; ++k)
    if (ciblesNoeuds[k] == p) {
      marquesNoeuds[k] = p;
      ++nbNoeudsMarques;
    }
}

// Swaps sides: an own entity leaves only if its target is p, while one held by p comes back
// whatever its target. With rank 0 and partner 1, owner 0 and target 1 gives owner 1; owner 1 and
// target 1 gives owner 0. A second call on the same arrays would therefore bring back what the
// first one sent.
int MaillageT::reaffectationParCible(int p, int /*Ep*/, int /*Np*/, int* proprietairesElements,
                                     int* proprietairesNoeuds, int /*nbMorceaux*/, const int* ciblesElements,
                                     const int* ciblesNoeuds)
{
  int changes = 0;
  // Own entities go to the partner when it is their target; received ones
  // stay here.
  auto regle = [&](int& proprietaire, int cible) {
    if (proprietaire == rang) {
      if (cible == p) {
        proprietaire = p;
        ++changes;
      }
    } else if (proprietaire == p) {
      proprietaire = rang;
      ++changes;
    }
  };
  const int nE = nbElementsLocaux();
  for (int e = 0; e < nE; ++e) regle(proprietairesElements[e], ciblesElements[e]);
  for (int k = 1; k <= nbNoeuds; ++k) regle(proprietairesNoeuds[k], ciblesNoeuds[k]);
  return changes;
}

// An entity is in the zone when its target is not -1; the label is not compared with p. A target
// of 7 with partner 3 writes the mark 3.
void MaillageT::bandeZone(int p, int& nbElementsMarques, int& nbNoeudsMarques, int* marquesElements,
                          int* marquesNoeuds, int /*nbMorceaux*/, const int* ciblesElements, const int* ciblesNoeuds)
{
  nbElementsMarques = nbNoeudsMarques = 0;
  const int nE = nbElementsLocaux();
  for (int e = 0; e < nE; ++e)
    if (ciblesElements[e] != -1) {
      marquesElements[e] = p;
      ++nbElementsMarques;
    }
  for (int k = 1; k <= nbNoeuds; ++k)
    if (ciblesNoeuds[k] != -1) {
      marquesNoeuds[k] = p;
      ++nbNoeudsMarques;
    }
}

namespace {

// An entity inside the zone goes (or goes back); one outside it stays here.
int regleZone(int& proprietaire, int cible, int rang, int p)
{
  // Returns 1 on a change so that callers can sum it. An entity already on its side gives 0, so a
  // repeat with the same targets changes nothing.
  if (proprietaire == rang && cible != -1) {
    proprietaire = p;
    return 1;
  }
  if (proprietaire == p && cible == -1) {
    proprietaire = rang;
    return 1;
  }
  return 0;
}

} // namespace

int MaillageT::reaffectationZone(int p, int /*Ep*/, int /*Np*/, int* proprietairesElements, int* proprietairesNoeuds,
                                 int /*nbMorceaux*/, const int* ciblesElements, const int* ciblesNoeuds)
{
  int changes = 0;
  const int nE = nbElementsLocaux();
  for (int e = 0; e < nE; ++e) changes += regleZone(proprietairesElements[e], ciblesElements[e], rang, p);
  for (int k = 1; k <= nbNoeuds; ++k) changes += regleZone(proprietairesNoeuds[k], ciblesNoeuds[k], rang, p);
  return changes;
}

void MaillageT::bandeZoneElements(int p, int& nbElementsMarques, int& nbNoeudsMarques, int* marquesElements,
                                  int* /*marquesNoeuds*/, int /*nbMorceaux*/, const int* ciblesElements)
{
  nbElementsMarques = nbNoeudsMarques = 0;
  const int nE = nbElementsLocaux();
  for (int e = 0; e < nE; ++e)
    if (ciblesElements[e] != -1) {
      marquesElements[e] = p;
      ++nbElementsMarques;
    }
}

int MaillageT::reaffectationZoneElements(int p, int /*Ep*/, int /*Np*/, int* proprietairesElements,
                                         int* /*proprietairesNoeuds*/, int /*nbMorceaux*/, const int* ciblesElements)
{
  int changes = 0;
  const int nE = nbElementsLocaux();
  for (int e = 0; e < nE; ++e) changes += regleZone(proprietairesElements[e], ciblesElements[e], rang, p);
  return changes;
}

void MaillageT::bandeNoeudsOrphelins(int p, int& nbNoeudsMarques, int* marquesNoeuds, const int* drapeaux)
{
  nbNoeudsMarques = 0;
  for (int k = 1; k <= nbNoeuds; ++k) {
    // Resets each node's mark before the test, so no earlier fill is needed. Flag 0 means that no
    // local element cites the node, as reaffectationNoeudsOrphelins sets it.
    marquesNoeuds[k] = -1;
    if (drapeaux[k] == 0) {
      marquesNoeuds[k] = p;
      ++nbNoeudsMarques;
    }
  }
}

int MaillageT::reaffectationNoeudsOrphelins(int p, int* drapeaux, int* proprietairesNoeuds)
{
  std::fill(drapeaux, drapeaux + nbNoeuds + 1, 0);
  const Paire* t = SimpletB::connectivite.get();
  // The cast comes before the product, so a large mesh does not overflow int.
  const std::ptrdiff_t entrees = static_cast<std::ptrdiff_t>(nbElementsLocaux()) * nbSommets;
  for (std::ptrdiff_t x = 0; x < entrees; ++x)
    if (t[x].proc == rang && t[x].numero >= 1 && t[x].numero <= nbNoeuds) drapeaux[t[x].numero] = 1;
  int changes = 0;
  for (int k = 1; k <= nbNoeuds; ++k) {
    // The flag alone decides, whatever the owner was before. With three nodes owned here and
    // elements citing 1 and 3, node 2 goes to p and the result is 1.
    const int proprietaire = drapeaux[k] == 0 ? p : rang;
    if (proprietairesNoeuds[k] != proprietaire) ++changes;
    proprietairesNoeuds[k] = proprietaire;
  }
  return changes;
}

} // namespace KvPartitionnement
