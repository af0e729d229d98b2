#pragma once

// How the data-file writers share one outcome between the processes: every
// process runs the same write or save, only the master touches the files, and
// every process takes the master's result. Before the parallel context exists
// each process acts alone (these calls then do nothing).

#include <cstdint>
#include <vector>

namespace collectif {

// True on every process when `ok` holds on every process.
bool accordCommun(bool ok);
// The master's values, on every process; `valeurs` keeps its size, which every
// process must agree on (a different count on the master is an error).
void diffuseDuMaitre(std::vector<std::int64_t>& valeurs);

// Bitwise or of every process's `octets`, on the master (the others keep
// theirs). False on every process, nothing combined, when the processes do not
// hold the same count.
bool ouAuMaitre(std::vector<unsigned char>& octets);
// The same, the result on every process.
bool ouPartout(std::vector<unsigned char>& octets);
// As ouAuMaitre, with the largest of every process's `valeurs`.
bool maxAuMaitre(std::vector<std::int32_t>& valeurs);
// True when the run has one process (or no parallel context yet).
bool seulProcessus();

}  // namespace collectif
