#pragma once

// Shared by the fuzz targets that read onto the mesh of a running
// computation: PETSc and the parallel context on one process, and two small
// partitioned meshes (a 2D square of two triangles, a 3D pair of
// tetrahedra). The supports live in a folder beside the private one, so that
// emptying the private folder between inputs leaves them.

#include "OutilsFuzz.h"

#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "parallele/ContexteParallele.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <petscsys.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace fuzz {

struct Support {
  std::unique_ptr<ManagerDeFichier> donnees;
  std::unique_ptr<Partitionnement> partitionnement;
};

inline Support* supports()
{
  static Support tous[2];
  return tous;
}

// For LLVMFuzzerInitialize: registration, quiet output, PETSc, the context
// and the two supports.
inline void initialiseSupports(int* argc, char*** argv)
{
  static const char* const maillages[2] = {
      "4 2 2 3\n0 0\n1 0\n1 1\n0 1\n1 2 3\n1 3 4\n",
      "5 3 2 4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 1 1\n1 2 3 4\n2 3 4 5\n"};
  std::filesystem::current_path(dossier());
  enregistreExemplaires();
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  if (PetscInitialize(argc, argv, nullptr, nullptr) != 0) std::abort();
  static ContexteParallele contexte(0, PETSC_COMM_WORLD);
  contexteParallele = &contexte;
  const std::string dossierSupports = dossier() + "_supports";
  std::filesystem::create_directories(dossierSupports);
  for (int d = 0; d < 2; ++d) {
    const std::string nom = dossierSupports + "/maillage" + std::to_string(d) + ".t";
    std::ofstream(nom) << maillages[d];
    const std::string kwd = dossierSupports + "/support" + std::to_string(d) + ".kwd";
    std::ofstream(kwd) << "{ M: " << nom << " }";
    supports()[d].donnees = std::make_unique<ManagerDeFichier>(kwd.c_str());
    supports()[d].partitionnement = std::make_unique<Partitionnement>(*supports()[d].donnees);
    supports()[d].partitionnement->metAJourTables();
  }
}

// For the targets built on the test fixtures: the supports, and the
// fixtures' keyword blocks in a folder under the private one.
inline void initialiseSupportsEtFixtures(int* argc, char*** argv)
{
  initialiseSupports(argc, argv);
  setenv("TEST_TMPDIR", (dossier() + "_supports/").c_str(), 1);
}

}  // namespace fuzz
