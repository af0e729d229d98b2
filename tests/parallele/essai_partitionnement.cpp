// Builds a partitioning from the keyword file given as argument, on every
// process, and prints its local counts: the end-to-end cases check the
// failures that end the job.
#include <petscsys.h>

#include "donnees/ManagerDeFichier.h"
#include "parallele/ContexteParallele.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <cstdio>

int main(int argc, char** argv)
{
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  if (argc < 2) {
    std::printf("usage : essai_partitionnement fichier.kwd\n");
    PetscFinalize();
    return 1;
  }
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    {
      ManagerDeFichier bloc(argv[1]);
      Partitionnement partitionnement(bloc);
      const KvPartitionnement::MaillageT* m = partitionnement.donneMaillage();
      std::printf("Partitionnement construit : %d noeuds, APartitionner= %d\n", m ? m->donneNbNoeuds() : -1,
                  partitionnement.donneAPartitionner());
    }
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
