// Set-ups of the in-house system that end the job, on partitioned fixture
// meshes. The argument names the path; a path that does not end the job
// prints "Fin normale".
//   triangles        a distributed mesh of triangles
//   elements         unknowns on elements
//   message-31       a message limit of 31 bytes, which carries no value

#include <petscsys.h>

#include "SystemeParEssai.h"

#include "resolution/ALRenumeroteMaison.h"
#include "resolution/SLNuvRenumeroteMaison.h"
#include "utilitaires/Drapeaux.h"

#include <cstdio>
#include <string>

using namespace NuvSystemeLineaire;

int main(int argc, char** argv)
{
  modeVerbeux = false;
  enregistreAssembleursMaison();
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 2;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    const std::string chemin = argc > 1 ? argv[1] : "";
    const int P = nbProcsEssai();
    const MaillageGenere maillage =
        chemin == "triangles" ? generateur::rectangleTriangles(4, 3, false) : generateur::boiteTetraedres(3, 2, 2, false);
    PartieEssai partie = partieDe(maillage, tranches(maillage.nbLignes(), P), rangEssai());
    partie.installeRecouvrement();
    SLNuvRenumeroteMaison systeme;
    if (chemin == "message-31") contexte.fixeTailleMaxMessage(31);
    systeme.init_systeme(4, partie.maillage.get(), chemin == "elements" ? 1 : 0, 0, nullptr, nullptr, nullptr);
    systeme.allocate_systeme(0);
    systeme.assemble(0);
    std::printf("Fin normale\n");
    std::fflush(stdout);
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
