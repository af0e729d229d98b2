// The parameter blocks of the local element solvers and of the face
// solvers, as a finite-element model hands them over: every registered
// class reads the input, then sizes itself for simplices of a 2D or 3D mesh.
//
// The first byte chooses the family (bit 0: element or face solver) and the
// dimension (bit 1: 2 or 3); the second byte, with bit 2 of the first, the
// class; the rest is the block's content after its "Type". With
// NUV_FUZZ_LISTE set in the environment, the target first prints each
// class's family and second byte (to write seeds).
#include "OutilsFuzz.h"

#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "solveurs/SolveurFrontiereLocal.h"
#include "solveurs/SolveurLocal.h"
#include "utilitaires/Drapeaux.h"

#include <petscsys.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  fuzz::demarre(argc, argv);
  if (std::getenv("NUV_FUZZ_LISTE")) {
    int indice = 0;
    for (const auto& entree : registreSolveursLocaux()) std::fprintf(stderr, "0 %d %s\n", indice++, entree.first.c_str());
    indice = 0;
    for (const auto& entree : registreSolveursFrontiereLocaux())
      std::fprintf(stderr, "1 %d %s\n", indice++, entree.first.c_str());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille < 2) return 0;
  const bool face = octets[0] & 1;
  const int dimension = 2 + (octets[0] >> 1 & 1);
  const int indice = octets[1] + 256 * (octets[0] >> 2 & 1);
  const auto& locaux = registreSolveursLocaux();
  const auto& faces = registreSolveursFrontiereLocaux();
  if (locaux.taille() == 0 || faces.taille() == 0) return 0;
  const std::string type = face ? fuzz::nomParIndice(faces, indice) : fuzz::nomParIndice(locaux, indice);
  const std::string texte =
      "{ S= { Type= " + type + " } " + std::string(reinterpret_cast<const char*>(octets + 2), taille - 2) + " }\n";
  fuzz::ecrit("solveur.kwd", reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
  fuzz::executeProtege([&] {
    ManagerDeFichier donnees("solveur.kwd");
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("S"));
    if (!bloc) return;
    if (face) {
      std::unique_ptr<SolveurFrontiereLocal> s(SolveurFrontiereLocal::creeSolveurFrontiereLocal(bloc.get()));
      if (!s) return;
      // As the model gives them: the simplex of the volume element and its
      // local solver's unknowns per node.
      s->setBlockSizeVolumique(dimension + 1);
      s->initialise(dimension, dimension + 1);
    } else {
      std::unique_ptr<SolveurLocal> s(SolveurLocal::creeSolveurLocal(bloc.get()));
      if (s) s->lireParametres(dimension, dimension + 1, bloc.get());
    }
  });
  return 0;
}
