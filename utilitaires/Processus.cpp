/*
 * Keeps one record of ranks and communicators that declareProcessus replaces whole and
 * oublieProcessus resets; queries return fixed defaults while `declare` is false.
 */
#include "utilitaires/Processus.h"

namespace {

struct Processus {
  bool declare = false;
  int rang = 0;
  int maitre = 0;
  int racine = 0;
  MPI_Comm communicateur = MPI_COMM_NULL;
  MPI_Comm arret = MPI_COMM_NULL;
};

Processus& processus()
{
  static Processus courant;
  return courant;
}

}  // namespace

bool estProcesseurMaitre()
{
  const Processus& p = processus();
  return !p.declare || p.rang == p.maitre;
}

bool estProcesseurRacine()
{
  const Processus& p = processus();
  return !p.declare || p.rang == p.racine;
}

int rangProcessusMaitre()
{
  return processus().declare ? processus().maitre : 0;
}

MPI_Comm communicateurProcessus()
{
  return processus().declare ? processus().communicateur : MPI_COMM_NULL;
}

MPI_Comm communicateurArret()
{
  // MPI_COMM_WORLD rather than a null handle, so a fatal error raised before the declaration can
  // still run its barrier.
  return processus().declare ? processus().arret : MPI_COMM_WORLD;
}

void declareProcessus(int rang, int maitre, int racine, MPI_Comm communicateur, MPI_Comm arret)
{
  processus() = Processus{true, rang, maitre, racine, communicateur, arret};
}

void oublieProcessus()
{
  // Drops the communicator handles without freeing them.
  processus() = Processus{};
}
