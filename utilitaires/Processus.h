#pragma once

#include <mpi.h>

// What the lowest layers (messages, data files) need to know of the run's
// processes. The parallel context fills it when it is built and clears it when
// it goes; before that, every process acts as the master of a run of one.

// True on the master process (rank 0), and on every process before the
// parallel context exists.
bool estProcesseurMaitre();
// True on the root process (rank 0), and on every process before the parallel
// context exists.
bool estProcesseurRacine();

// The master's rank in communicateurProcessus() (0 before the context exists).
int rangProcessusMaitre();

// The run's communicator, or MPI_COMM_NULL before the parallel context exists.
MPI_Comm communicateurProcessus();
// The communicator that carries nothing but the meeting of the processes
// before a shared fatal error; MPI_COMM_WORLD before the context exists.
MPI_Comm communicateurArret();

// Called by the parallel context only.
void declareProcessus(int rang, int maitre, int racine, MPI_Comm communicateur, MPI_Comm arret);
void oublieProcessus();
