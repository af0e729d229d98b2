#pragma once

// Small helpers shared by the sources of the distributed PETSc system.

#include <petscsys.h>

#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <string>

namespace NuvSystemeLineaire {
namespace systemePar {

// The program's communicator (PETSc's world before the parallel context
// exists).
inline MPI_Comm communicateur()
{
  MPI_Comm c = communicateurProcessus();
  return c == MPI_COMM_NULL ? PETSC_COMM_WORLD : c;
}

inline int rang()
{
  int r = 0;
  MPI_Comm_rank(communicateur(), &r);
  return r;
}

inline int nbProcessus()
{
  int n = 1;
  MPI_Comm_size(communicateur(), &n);
  return n;
}

// Ends the job on every process when `erreur` holds on any of them, so that no
// process waits in a collective that the others left; the processes where
// `imprime` holds print the message first.
inline void arretCommun(bool erreur, bool imprime, const std::string& message)
{
  int local = erreur ? 1 : 0, global = 0;
  MPI_Allreduce(&local, &global, 1, MPI_INT, MPI_MAX, communicateur());
  if (global) ErreurFatalePartagee(erreur && imprime, "%s", message.c_str());
}

// The same for a condition every process evaluates alike (the arguments of a
// collective call): the master alone prints.
inline void arretUniforme(bool erreur, const std::string& message)
{
  arretCommun(erreur, estProcesseurMaitre(), message);
}

} // namespace systemePar
} // namespace NuvSystemeLineaire
