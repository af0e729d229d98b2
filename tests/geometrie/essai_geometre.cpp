// Makes the geometre of the block Data.<argument 2> of the data file
// <argument 1>, then prints "geometre cree" on the master.
#include <petscsys.h>

#include "GeometreEssai.h"

#include "donnees/ManagerDeFichier.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Drapeaux.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
  essai::enregistreGeometreEssai();
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
    ManagerDeFichier donnees(argc > 1 ? argv[1] : "donnees.kwd");
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string("Data.") + (argc > 2 ? argv[2] : "g")));
    std::unique_ptr<Geometre> g(Geometre::creeGeometre(bloc.get()));
    if (g && contexte.donneRang() == contexte.donneMaitre()) std::printf("geometre cree\n");
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
