#include "parallele/MaillageT.h"

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <vector>

namespace KvPartitionnement {

namespace {

// Face j is opposite vertex j. Segment and triangle faces follow the cyclic
// vertex order, tetrahedron faces point outward by the right-hand rule for a
// positive volume, and face i of the five-vertex simplex lists the other four
// cyclically from i + 1.
const int facesSegment[] = {1, 0};
const int facesTriangle[] = {2, 1, 0, 2, 1, 0};
const int facesTetraedre[] = {1, 2, 3, 0, 3, 2, 0, 1, 3, 0, 2, 1};
const int facesSimplexe5[] = {1, 2, 3, 4, 2, 3, 4, 0, 3, 4, 0, 1, 4, 0, 1, 2, 0, 1, 2, 3};

} // namespace

void MaillageT::construireTableFaces()
{
  tableFaces.reset();
  const int* source = nullptr;
  std::size_t taille = 0;
  switch (nbSommets) {
  case 2: source = facesSegment; taille = std::size(facesSegment); break;
  case 3: source = facesTriangle; taille = std::size(facesTriangle); break;
  case 4: source = facesTetraedre; taille = std::size(facesTetraedre); break;
  case 5: source = facesSimplexe5; taille = std::size(facesSimplexe5); break;
  default: return;
  }
  tableFaces.reset(new int[taille]);
  std::copy(source, source + taille, tableFaces.get());
}

void MaillageT::afficheExternes(std::ostream& flux) const
{
  flux << rang << " $$$$$$$$ ";
  for (int j = 0; j < nbNoeudsExternes && Equi; ++j) flux << Equi[j] << " ";
  flux << "\n";
}

void MaillageT::afficheVoisinsElements(std::ostream& flux) const
{
  if (!voisinsElements) return;
  // Rows appended since the last build have no entry yet.
  for (int e = 0; e < std::min(nbElements, nbLignesVoisinsElements); ++e) {
    const int* ligne = voisinsElements.get() + static_cast<std::ptrdiff_t>(e) * nbSommets;
    for (int v = 0; v < nbSommets; ++v) flux << ligne[v] << " ";
    flux << "\n";
  }
}

int MaillageT::nbNoeudsAvecExternes() const
{
  std::vector<PairOO<int, int>> etrangers;
  const PairOO<int, int>* t = SimpletB::connectivite.get();
  if (t && nbSommets > 0) {
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(nbElements) * nbSommets;
    for (std::ptrdiff_t i = 0; i < n; ++i)
      if (t[i].proc != rang) etrangers.push_back(t[i]);
  }
  std::sort(etrangers.begin(), etrangers.end());
  const auto fin = std::unique(etrangers.begin(), etrangers.end());
  return nbNoeuds + static_cast<int>(fin - etrangers.begin());
}

} // namespace KvPartitionnement
