#pragma once

// The two message functions every subsystem uses.

// Writes the formatted text to standard output on the calling process and ends
// the whole job with status 1 (MPI_Abort once MPI runs, so that no other
// process waits forever in a collective).
[[noreturn]] void ErreurFatale(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the formatted text to standard output and returns false.
bool Avertissement(const char* format, ...) __attribute__((format(printf, 1, 2)));
