// Sets the architecture that the partitioning block of a data file describes,
// as a mesh model does, then says so on the master: the harness of
// tests/cas runs it on refused blocks.
#include <petscsys.h>

#include "donnees/ManagerDeFichier.h"
#include "parallele/Architecture.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Drapeaux.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
    ManagerDeFichier donnees(argc > 1 ? argv[1] : "donnees.kwd");
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string("Data.Partitionnement")));
    if (bloc) KvParallelGlobal::lireArchitecture(contexte, *bloc);
    if (contexte.donneRang() == contexte.donneMaitre()) std::printf("architecture lue\n");
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
