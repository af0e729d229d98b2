// The architecture block of a partitioning: "Type" chooses the architecture,
// "Architecture" describes the machine (one process here). The input is the
// data file; its block "Data.Partitionnement" is read as a mesh model does.
#include "OutilsFuzz.h"

#include "donnees/ManagerDeFichier.h"
#include "parallele/Architecture.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Drapeaux.h"

#include <petscsys.h>

#include <memory>
#include <string>

namespace {
ContexteParallele* contexte = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  fuzz::demarre(argc, argv, true);
  static ContexteParallele leContexte(0, PETSC_COMM_WORLD);
  contexte = &leContexte;
  contexteParallele = contexte;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  fuzz::ecrit("donnees.kwd", octets, taille);
  fuzz::executeProtege([&] {
    ManagerDeFichier donnees("donnees.kwd");
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string("Data.Partitionnement")));
    if (bloc) KvParallelGlobal::lireArchitecture(*contexte, *bloc);
  });
  return 0;
}
