#pragma once

// Clocks and machine load for the benchmarks that do not start PETSc.

#include <time.h>

#include <chrono>
#include <cstdlib>

namespace bench {

// Seconds on the given clock (CLOCK_MONOTONIC, CLOCK_PROCESS_CPUTIME_ID...).
inline double horloge(clockid_t quelle)
{
  timespec t{};
  clock_gettime(quelle, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Wall seconds since `debut` on the steady clock.
inline double secondesDepuis(std::chrono::steady_clock::time_point debut)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

// The machine's load average over the last minute, -1 when unknown.
inline double charge()
{
  double c[1] = {0.0};
  return getloadavg(c, 1) == 1 ? c[0] : -1.0;
}

}  // namespace bench
