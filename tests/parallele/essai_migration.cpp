// Partitions the mesh of a keyword file ("M", "Mpar", "Interactif",
// "APartitionner") and prints what every process holds: the end-to-end cases
// check the console lines of the migration drivers and of the run.
//
//   essai_migration donnees.kwd                 effectue
//   essai_migration donnees.kwd script F        effectueScript(F)
//   essai_migration donnees.kwd entree F        effectue, the master's
//                                               standard input read from F
#include <petscsys.h>

#include "donnees/ManagerDeFichier.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  if (argc != 2 && argc != 4) {
    std::printf("usage : essai_migration fichier.kwd [script|entree fichier]\n");
    PetscFinalize();
    return 1;
  }
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    const bool maitre = contexte.donneRang() == contexte.donneMaitre();
    {
      ManagerDeFichier bloc(argv[1]);
      Partitionnement partitionnement(bloc);
      if (argc == 4 && std::strcmp(argv[2], "script") == 0) {
        partitionnement.effectueScript(argv[3]);
      } else {
        if (argc == 4 && maitre && !std::freopen(argv[3], "r", stdin)) {
          std::printf("essai_migration : %s ne s'ouvre pas\n", argv[3]);
          MPI_Abort(PETSC_COMM_WORLD, 1);
        }
        partitionnement.effectue();
      }
      const KvPartitionnement::MaillageT* m = partitionnement.donneMaillage();
      int comptes[3] = {m->donneNbNoeuds(), m->nbElementsLocaux(), m->donneNbFacesFrontiere()};
      MPI_Allreduce(MPI_IN_PLACE, comptes, 3, MPI_INT, MPI_SUM, contexte.donneCommunicateur());
      if (maitre)
        std::printf("Partition : %d noeuds, %d elements, %d faces ; %d elements ici\n", comptes[0], comptes[1],
                    comptes[2], m->nbElementsLocaux());
      std::printf("Processus %d termine\n", contexte.donneRang());
    }
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
