#pragma once

// Child processes started without a shell: the program and its arguments reach
// the system as they are, so no text read from a data file is ever parsed as a
// command line.

#include <sys/types.h>

#include <string>
#include <vector>

// Starts `programme` with `arguments` (argv[0] included, usually the program's
// name) and returns its process id, or -1 when it could not be started. With
// `chercheChemin`, a name without '/' is searched along PATH.
//
// The child is a job of its own: it gets this process's environment without
// the variables through which the MPI run-time ties a process to its job
// (OMPI_* but the run-as-root consent, PMIX_*). With them, an MPI program
// started by a case (nuvlib itself) would take itself for a member of this
// job, fail in MPI_Init and leave mpirun waiting.
pid_t lanceProcessus(const std::string& programme, const std::vector<std::string>& arguments, bool chercheChemin);

// Waits for the child's end: its exit status, or -1 when it was killed by a
// signal or cannot be waited for.
int attendProcessus(pid_t pid);

// Does not wait: true when the child has ended (and is reaped), with its exit
// status (or -1) in `statut`.
bool processusTermine(pid_t pid, int& statut);
