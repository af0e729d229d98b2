// Builds a partitioning from the keyword file given as argument, on every
// process, and prints its local counts: the end-to-end cases check the
// failures that end the job. With "origine-fausse" as second argument, the
// master's inverse node table is spoilt before a gather of node values.
#include <petscsys.h>

#include "donnees/ManagerDeFichier.h"
#include "parallele/ContexteParallele.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <cstdio>
#include <cstring>
#include <vector>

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
      if (argc > 2 && std::strcmp(argv[2], "origine-fausse") == 0) {
        partitionnement.metAJourTables();
        if (contexte.donneRang() == contexte.donneMaitre())
          partitionnement.donneMaillageInitial()->donneOrigine(KvPartitionnement::NOEUDS)[1].fixe(99, 0);
        const int n = m->donneNbNoeuds();
        std::vector<double> valeurs(n + 1, 1.0), global(1000, 0.0);
        partitionnement.rassembleValeurs(valeurs.data(), global.data(), 1, 1, KvPartitionnement::NOEUDS);
        std::printf("Rassemblement fait\n");
      }
    }
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
