#pragma once

// The sweep of one pointwise item through the sweep driver, timed between
// barriers: what the item benchmarks share. Include it from the one source
// of a benchmark program that includes CompteAllocations.h.

#include "CompteAllocations.h"
#include "OutilsBench.h"

#include "champs/parallele/Champ_Par.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "modeles/particulaire/SolveurParticulaire.h"

#include <algorithm>
#include <vector>

namespace bench {

struct Mesure {
  double mur = 1e300, cpu = 1e300; // best of the runs, seconds, slowest process
  unsigned long long allocations = 0;
};

// The sweep of `item` over rows premier .. premier + nbEntrees - 1 (by
// default the own volume elements for element fields, as "Data.Boucle=
// Volume" sweeps them; the own nodes of node fields start at their first
// index), `runs` times.
inline Mesure balaie(nuv::ItemSolveur& item, const std::vector<Champ_Par*>& parametres,
                     const std::vector<Champ_Par*>& solutions, int nbEntrees, int runs, int premier = 0)
{
  SolveurParticulaire driver(&item);
  driver.setLocal(1);
  driver.setBornes(premier, premier + nbEntrees);
  driver.setChampsParametre(static_cast<int>(parametres.size()), parametres.data());
  driver.setChampsSolution(static_cast<int>(solutions.size()), solutions.data());
  Mesure m;
  for (int r = 0; r < runs; ++r) {
    MPI_Barrier(essai::communicateur());
    const unsigned long long avant = allocations;
    const double cpu0 = tempsProcesseur(), mur0 = MPI_Wtime();
    double temps = 0.0;
    driver.resoudre(temps);
    const double mur = reduit(MPI_Wtime() - mur0, MPI_MAX), cpu = reduit(tempsProcesseur() - cpu0, MPI_MAX);
    m.allocations = allocations - avant;
    m.mur = std::min(m.mur, mur);
    m.cpu = std::min(m.cpu, cpu);
  }
  return m;
}

} // namespace bench
