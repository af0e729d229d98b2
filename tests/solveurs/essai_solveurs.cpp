// Creates one solver as a finite-element model does, then says so on the
// master: the end-to-end harness runs it on unknown names.
//   essai_solveurs <data file> local|frontiere|matriciel        from the block Data.<family>
//   essai_solveurs <data file> local|frontiere|matriciel <name> by name
//   essai_solveurs <data file> parametres <block>               a local solver from the block Data.<block>,
//                                                               then its parameters read as for triangles
#include <petscsys.h>

#include "SolveursEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Drapeaux.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
  enregistreExemplaires();
  enregistreSolveursEssai();
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
    const std::string famille = argc > 2 ? argv[2] : "local";
    const bool parNom = argc > 3;
    ManagerDeFichier donnees(argc > 1 ? argv[1] : "donnees.kwd");
    const std::string nomBloc = famille == "parametres" && parNom ? argv[3] : famille;
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("Data." + nomBloc));
    bool cree = false;
    if (famille == "parametres") {
      std::unique_ptr<SolveurLocal> s(SolveurLocal::creeSolveurLocal(bloc.get()));
      cree = s != nullptr;
      if (s) s->lireParametres(2, 3, bloc.get());
    } else if (famille == "local") {
      std::unique_ptr<SolveurLocal> s(parNom ? SolveurLocal::creeSolveurLocalParNom(argv[3])
                                             : SolveurLocal::creeSolveurLocal(bloc.get()));
      cree = s != nullptr;
    } else if (famille == "frontiere") {
      std::unique_ptr<SolveurFrontiereLocal> s(parNom ? SolveurFrontiereLocal::creeParNom(argv[3])
                                                      : SolveurFrontiereLocal::creeSolveurFrontiereLocal(bloc.get()));
      cree = s != nullptr;
    } else {
      std::unique_ptr<SolveurMatriciel> s(parNom ? SolveurMatriciel::creeParNom(argv[3])
                                                 : SolveurMatriciel::creeSolveurMatriciel(bloc.get()));
      cree = s != nullptr;
    }
    if (contexte.donneRang() == contexte.donneMaitre()) std::printf(cree ? "solveur cree\n" : "pas de solveur\n");
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
