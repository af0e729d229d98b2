/*
 * Gathers in two collective steps, the counts and then the values, so every process must make the
 * call, with an empty vector if it has nothing to give. Counts and offsets are in doubles, not in
 * blocks.
 */
#include <petscsys.h>

#include "modeles/grains/RassembleBlocs.h"

#include "parallele/ContexteParallele.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <climits>

std::vector<double> rassembleBlocs(const std::vector<double>& locaux, int largeur, const char* quoi,
                                   const char* nomModele)
{
  const MPI_Comm communicateur = communicateurProcessus();
  int P = 1;
  if (communicateur != MPI_COMM_NULL) MPI_Comm_size(communicateur, &P);
  // Alone, a process gets back a copy of its own values, with no exchange and no check of the
  // counts.
  if (P == 1) return locaux;
  const int n = static_cast<int>(locaux.size());
  std::vector<int> comptes(static_cast<std::size_t>(P));
  MPI_Allgather(&n, 1, MPI_INT, comptes.data(), 1, MPI_INT, communicateur);
  std::vector<int> debuts(static_cast<std::size_t>(P));
  long long total = 0;
  for (int p = 0; p < P; ++p) {
    // Every process runs the same test on the same counts: all stop together.
    if (comptes[p] < 0 || comptes[p] % largeur != 0 || total + comptes[p] > INT_MAX)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : %lld %s annonces, trop pour un seul tableau\n",
                           nomModele, (total + comptes[p]) / largeur, quoi);
    // Offsets are running sums: counts 6, 0 and 3 start at 0, 6 and 6.
    debuts[p] = static_cast<int>(total);
    total += comptes[p];
  }
  std::vector<double> tous(static_cast<std::size_t>(total));
  MPI_Allgatherv(locaux.data(), n, MPI_DOUBLE, tous.data(), comptes.data(), debuts.data(), MPI_DOUBLE, communicateur);
  statistiquesEchanges().collectives += 2;
  return tous;
}
