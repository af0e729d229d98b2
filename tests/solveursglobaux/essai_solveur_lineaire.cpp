// Paths of the linear solver that end the job; the argument names the path.
//   entite              full assembly with a local solver whose entity is 2
//   entite-second-membre  the same for the right-hand-side assembly
//   sans-librairie      system set-up when no library answers "SLNuvPetscPar"
// Nothing is registered: no library exists, whatever the start-up sequence
// registers in nuvlib.
#include <petscsys.h>

#include "EnregistreursEssai.h"

#include "parallele/ContexteParallele.h"
#include "solveursglobaux/SolveurLineaire.h"
#include "utilitaires/Drapeaux.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 2;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    modeVerbeux = false;
    const std::string chemin = argc > 1 ? argv[1] : "";
    essai::SolveurLocalEnregistreur local(chemin == "sans-librairie" ? 0 : 2, 3, 3, 0);
    SolveurLineaire solveur;
    solveur.setSolveurLocal(&local);
    if (chemin == "entite")
      solveur.assembleSysteme();
    else if (chemin == "entite-second-membre")
      solveur.assembleSecondMembre();
    else if (chemin == "sans-librairie")
      solveur.initialiseSystemeLineaire();
    std::printf("Fin normale\n");
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
