/*
 * Steps a 32-bit state private to this unit: seeding replaces it, draws advance it and a broadcast
 * can overwrite it. Both collectives fetch the communicator first and stay local while it is
 * MPI_COMM_NULL.
 */
#include <petscsys.h>

#include "utilitaires/Aleatoire.h"

#include "utilitaires/Processus.h"

#include <ctime>

namespace {

// Unsigned arithmetic wraps modulo 2^32, which is the recurrence's modulus.
std::uint32_t etat = 1;

} // namespace

void graineAleatoire(std::uint32_t graine) { etat = graine; }

std::uint32_t etatAleatoire() { return etat; }

int tirageAleatoireSur(std::uint32_t& etatPropre)
{
  etatPropre = etatPropre * 214013u + 2531011u;
  // The mask drops bit 31, keeping 15 bits. From state 1 the step gives 2745024, whose upper half
  // is 41: the first unseeded draw.
  return static_cast<int>((etatPropre >> 16) & 0x7fffu);
}

int tirageAleatoire() { return tirageAleatoireSur(etat); }

double uniformeAleatoire() { return tirageAleatoire() / 32767.0; }

std::uint32_t graineHorlogeCommune()
{
  auto graine = static_cast<std::uint32_t>(std::time(nullptr));
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur != MPI_COMM_NULL) MPI_Bcast(&graine, 1, MPI_UINT32_T, rangProcessusMaitre(), communicateur);
  return graine;
}

void partageEtatAleatoire()
{
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur != MPI_COMM_NULL) MPI_Bcast(&etat, 1, MPI_UINT32_T, rangProcessusMaitre(), communicateur);
}
