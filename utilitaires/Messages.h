#pragma once

#include <string>

// The message functions every subsystem uses.

// Writes the formatted text to standard output on the calling process and ends
// the whole job with status 1 (MPI_Abort once MPI runs, so that no other
// process waits forever in a collective).
[[noreturn]] void ErreurFatale(const char* format, ...) __attribute__((format(printf, 1, 2)));

// For an error that every process meets at the same point of the run (one that
// depends only on the data file or on values all processes share): writes the
// formatted text when `imprime` is set, then meets the other processes before
// the job ends with status 1, so that the message is out before anyone is
// killed: the master waits a few seconds at most for the others, the others
// wait for the master.
[[noreturn]] void ErreurFatalePartagee(bool imprime, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// For an error met while answering a query (a point asked of a shape), which
// some processes may meet and others never: the master prints the text when
// it meets it and waits a few seconds at most for the others, as above; any
// other process waits a few seconds at most for the master, and prints the
// text itself when the master has not come, so that the message is out
// without anyone waiting forever. The job ends with status 1.
[[noreturn]] void ErreurFataleRequete(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Collective: ends the job on every process when any process holds a
// message; each process holding one prints it (see ErreurFatalePartagee).
// Returns when every message is empty. Does nothing collective before the
// processes are declared (a lone process stops on its own message).
void ErreurFataleCollective(const std::string& message);

// True once this process has written a fatal message (a report run after it
// speaks only where the message was written).
bool messageFatalImprime();

// A report that a fatal error prints after its message, before the job ends
// (null: none). It runs at most once and must not exchange messages.
void definitBilanAvantArret(void (*bilan)());

// Progress text that leaves its line open ("Modele 1 cree : Maillage... ")
// marks it so; the next fatal message or warning then starts on a line of
// its own instead of being glued to it. Closing the line clears the mark.
void marqueLigneOuverte(bool ouverte);

// Writes the formatted text to standard output and returns false.
bool Avertissement(const char* format, ...) __attribute__((format(printf, 1, 2)));

#ifdef NUV_FUZZ
// Fuzzing builds only: a fatal error throws this instead of ending the
// process, so that one fuzzing process can go on to the next input. An
// "Erreur :" refusal is a handled input there, not a crash.
struct ArretFatal {
  int statut;
};
#endif
