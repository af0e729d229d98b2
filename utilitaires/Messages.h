#pragma once

// The message functions every subsystem uses.

// Writes the formatted text to standard output on the calling process and ends
// the whole job with status 1 (MPI_Abort once MPI runs, so that no other
// process waits forever in a collective).
[[noreturn]] void ErreurFatale(const char* format, ...) __attribute__((format(printf, 1, 2)));

// For an error that every process meets at the same point of the run (one that
// depends only on the data file or on values all processes share): writes the
// formatted text when `imprime` is set, then waits a few seconds at most for
// the other processes to arrive before the job ends with status 1, so that
// the message is out before anyone is killed.
[[noreturn]] void ErreurFatalePartagee(bool imprime, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Writes the formatted text to standard output and returns false.
bool Avertissement(const char* format, ...) __attribute__((format(printf, 1, 2)));
