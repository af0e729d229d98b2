#include "parallele/MaillageT.h"

#include "maillage/Maillage.h"

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <vector>

namespace KvPartitionnement {

namespace {

// Face j is opposite vertex j. Segments, triangles and tetrahedra take the
// sequential mesh's table (tableFacesLocales), which the face solvers read
// too; face i of the five-vertex simplex lists the other four cyclically
// from i + 1.
const int facesSimplexe5[] = {1, 2, 3, 4, 2, 3, 4, 0, 3, 4, 0, 1, 4, 0, 1, 2, 0, 1, 2, 3};

} // namespace

void MaillageT::construireTableFaces()
{
  tableFaces.reset();
  const int* source = nullptr;
  std::size_t taille = 0;
  switch (nbSommets) {
  case 2:
  case 3:
  case 4:
    source = tableFacesLocales(nbSommets);
    taille = static_cast<std::size_t>(nbSommets * (nbSommets - 1));
    break;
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
