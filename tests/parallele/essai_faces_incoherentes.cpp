// Pairs the boundary faces of a new mesh with an old mesh that has none
// appended: every process must stop with an "Erreur :" line and status 1
// instead of reading past the old face list.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"

int main(int argc, char** argv)
{
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    const MaillageGenere g = generateur::rectangleTriangles(4, 3, false);
    const int r = contexte.donneRang(), P = contexte.donneNbProcesseurs();
    PartieEssai ancienne = partieDe(g, tranches(g.nbLignes(), P), r);
    PartieEssai nouvelle = partieDe(g, tranches(g.nbLignes(), P), r);
    essai::construitTopologieNoeuds(*ancienne.maillage);
    essai::construitTopologieComplete(*nouvelle.maillage);
    nouvelle.maillage->calculeAncienNouveauFaces(*ancienne.maillage);
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
