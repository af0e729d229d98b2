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
pid_t lanceProcessus(const std::string& programme, const std::vector<std::string>& arguments, bool chercheChemin);

// Waits for the child's end: its exit status, or -1 when it was killed by a
// signal or cannot be waited for.
int attendProcessus(pid_t pid);

// Does not wait: true when the child has ended (and is reaped), with its exit
// status (or -1) in `statut`.
bool processusTermine(pid_t pid, int& statut);
