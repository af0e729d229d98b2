// Makes the object of the block Data.<argument 2> of the data file
// <argument 1>: a shape (argument 3 "forme", the default), a frame
// ("repere") or a motion ("mouvement"), from the start-up registrations;
// then prints "objet cree" on the master.
#include <petscsys.h>

#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "geometrie/FormeNewDefaut.h"
#include "modeles/RepereDefaut.h"
#include "geometrie/formes/SolveurMouvement.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Drapeaux.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
  modeVerbeux = false;
  enregistreExemplaires();
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    modeVerbeuxDonnees = 0;
    ManagerDeFichier donnees(argc > 1 ? argv[1] : "donnees.kwd");
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string("Data.") + (argc > 2 ? argv[2] : "f")));
    const std::string quoi = argc > 3 ? argv[3] : "forme";
    bool cree = false;
    if (quoi == "repere")
      cree = std::unique_ptr<RepereDefaut>(RepereDefaut::creeRepere(bloc.get())) != nullptr;
    else if (quoi == "mouvement")
      cree = std::unique_ptr<SolveurMouvement>(SolveurMouvement::creeSolveurMouvement(bloc.get())) != nullptr;
    else
      cree = std::unique_ptr<FormeNewDefaut>(FormeNewDefaut::creeForme(bloc.get())) != nullptr;
    if (cree && contexte.donneRang() == contexte.donneMaitre()) std::printf("objet cree\n");
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
