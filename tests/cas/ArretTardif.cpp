// Every process meets one shared fatal error; the master comes to it the
// number of seconds given after the others.
#include "parallele/ContexteParallele.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <mpi.h>

#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
  MPI_Init(&argc, &argv);
  ContexteParallele contexte(0, MPI_COMM_WORLD);
  contexteParallele = &contexte;
  if (estProcesseurMaitre() && argc > 1) std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[1])));
  ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le maitre arrive en dernier\n");
}
