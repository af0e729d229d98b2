// Faces the topology builders must refuse, every process stopping with an
// "Erreur :" line and status 1:
// - without argument: pairs the boundary faces of a new mesh with an old mesh
//   that has none appended, instead of reading past the old face list;
// - "trois": three triangles share one edge, one per process where there are
//   enough processes; no process sees more than its own holders of the edge.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"

#include <cstring>

namespace {

// Edge 1-2 held by the triangles (1 2 3), (1 2 4) and (1 2 5); triangle e
// goes to process min(e, P - 1), so that process 0 holds a lone one.
void faceTroisFois(int r, int P)
{
  MaillageGenere g;
  g.nbNoeuds = 5;
  g.dimension = 2;
  g.nbSommets = 3;
  g.coordonnees = {0.0, 0.0, 1.0, 0.0, 0.5, 1.0, 0.5, -1.0, 1.5, 0.5};
  g.lignes = {1, 2, 3, 1, 2, 4, 1, 2, 5};
  std::vector<int> procs(3);
  for (int e = 0; e < 3; ++e) procs[e] = std::min(e, P - 1);
  PartieEssai partie = partieDe(g, procs, r);
  essai::construitTopologieNoeuds(*partie.maillage);
  partie.maillage->construireVoisinsElements(1, 0, 0, 0);
  partie.maillage->recollerInterfaces();
}

} // namespace

int main(int argc, char** argv)
{
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    const int r = contexte.donneRang(), P = contexte.donneNbProcesseurs();
    if (argc > 1 && std::strcmp(argv[1], "trois") == 0) {
      faceTroisFois(r, P);
    } else {
      const MaillageGenere g = generateur::rectangleTriangles(4, 3, false);
      PartieEssai ancienne = partieDe(g, tranches(g.nbLignes(), P), r);
      PartieEssai nouvelle = partieDe(g, tranches(g.nbLignes(), P), r);
      essai::construitTopologieNoeuds(*ancienne.maillage);
      essai::construitTopologieComplete(*nouvelle.maillage);
      nouvelle.maillage->calculeAncienNouveauFaces(*ancienne.maillage);
    }
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
