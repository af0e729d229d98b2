// Paths of the sequential PETSc system that end the job. The argument names
// the path; a path that does not end the job prints "Fin normale".
//   maillage-nul  init_systeme without a mesh
//   entite        an entity other than nodes and elements
//   points        point assembly (AssemblageBloc 0)

#include <petscsys.h>

#include "MaillageSeqEssai.h"

#include "enregistrement/Enregistrement.h"
#include "parallele/ContexteParallele.h"
#include "resolution/ContextePetsc.h"
#include "resolution/SLNuvPetscSeq.h"
#include "utilitaires/Drapeaux.h"

#include <cstdio>
#include <memory>
#include <string>

using namespace NuvSystemeLineaire;

int main(int argc, char** argv)
{
  modeVerbeux = false;
  enregistreExemplaires();
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 2;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    const std::string chemin = argc > 1 ? argv[1] : "";
    auto m = essai::triangleQuatre();
    std::unique_ptr<SystemeLineaire> s(SystemeLineaire::creeSystemeLineaire("SLNuvPetscSeq"));
    if (chemin == "maillage-nul") s->init_systeme(1, nullptr, 0, 0, nullptr, nullptr, nullptr);
    if (chemin == "entite") s->initialiseEtAlloueSurMaillage(1, m.get(), 2);
    if (chemin == "points") {
      s->setAssemblageBloc(0);
      s->init_systeme(1, nullptr, 0, 0, m.get(), nullptr, nullptr);
    }
    std::printf("Fin normale\n");
    std::fflush(stdout);
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
