// A mesher file pair whose interface block names a ghost owner outside the
// job's processes (the job's size itself): every process must stop with
// "Erreur :" and status 1 before the owner indexes a per-process table or is
// sent to. A process that gets past the read says so, which fails the test.
#include <petscsys.h>

#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace KvPartitionnement;

int main()
{
  if (PetscInitializeNoArguments() != 0) return 1;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    const int r = contexte.donneRang(), P = contexte.donneNbProcesseurs();

    // A folder of this process's own under the working folder (the case's
    // scratch folder, emptied before the next run).
    std::string modele = (std::filesystem::current_path() / "nuv_XXXXXX").string();
    const std::filesystem::path dossier = mkdtemp(modele.data());
    const std::string interfaces = (dossier / "b.kwd").string(), maillage = (dossier / "m.kwd").string();
    // Three nodes, the last a ghost of process P.
    std::ofstream(interfaces) << "{ B= 1 1 " << P << " }\n";
    std::ofstream(maillage) << "{ M= 3 2 1 3\n0 0\n1 0\n0 1\n1 2 3\n}\n{ S= 3 0 0 0 }\n";
    MaillageT m(r, 2, 3);
    m.lireFichiersRemailleur(interfaces, maillage);
    std::filesystem::remove_all(dossier);
    MPI_Barrier(contexte.donneCommunicateur());
    std::printf("paire relue, termine sans erreur\n");
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
