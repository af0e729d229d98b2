// Affinity strategies run on inputs they must refuse, one scenario per run
// (the first argument); each must end the job with a message starting
// "Erreur :" and status 1, never divide by zero, overrun or hang.
//
//   capacite       process 0 gives the capacity 0.5, whose whole part is 0
//   enregistrement process 1 sends a record of 2 ints where 3 are expected
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/migration/Affinites.h"

#include <cstdio>
#include <string>

using namespace KvPartitionnement;

int main(int argc, char** argv)
{
  if (PetscInitializeNoArguments() != 0) return 1;
  ContexteParallele contexte(0, PETSC_COMM_WORLD);
  contexteParallele = &contexte;
  const int r = contexte.donneRang();
  const MPI_Comm comm = contexte.donneCommunicateur();
  const std::string scenario = argc > 1 ? argv[1] : "";

  MaillageT m(r, 1, 2); // nothing held
  essai::construitTopologieNoeuds(m, true);
  int *E = nullptr, *N = nullptr, *PE = nullptr, *PN = nullptr;
  double* capacites = nullptr;
  double moyenneE = 0, moyenneN = 0, moyenneC = 0;

  if (scenario == "capacite") {
    amitieCapacite(r == 0 ? 0.5 : 1.0, 1.0, 1.0, 0, nullptr, E, N, PE, PN, capacites, moyenneE, moyenneN, moyenneC,
                   m);
  } else if (scenario == "enregistrement") {
    if (r == 0) {
      const int candidat = 1;
      amitieInterfacePenalisee(1.0, 1.0, 1, &candidat, E, N, m);
    } else if (r == 1) {
      // Takes process 0's record, sends a short one, then waits for what
      // never comes: process 0's error ends the job.
      int recu[4], court[2] = {0, 0}, rien = 0;
      MPI_Request requete;
      MPI_Irecv(recu, 4, MPI_INT, 0, 25, comm, &requete);
      MPI_Send(court, 2, MPI_INT, 0, 25, comm);
      MPI_Wait(&requete, MPI_STATUS_IGNORE);
      MPI_Recv(&rien, 1, MPI_INT, 0, 999, comm, MPI_STATUS_IGNORE);
    }
  }
  std::printf("scenario %s termine sans erreur\n", scenario.c_str());
  contexteParallele = nullptr;
  PetscFinalize();
  return 0;
}
