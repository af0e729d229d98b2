#pragma once

// The process's one pseudo-random generator, shared by every class that
// draws random numbers (nothing calls the C library's rand or srand).
//
// The sequence is fixed whatever the platform: a 32-bit state, and each draw
//   state = state * 214013 + 2531011 (mod 2^32),  draw = bits 16 to 30 of state,
// an integer from 0 to 32767. The state starts at 1 until the first seeding,
// so a run that never seeds draws the same numbers every time.

#include <cstdint>

constexpr int tirageAleatoireMax = 32767;

// Restarts the sequence from `graine`.
void graineAleatoire(std::uint32_t graine);
// The current state, as graineAleatoire would set it: what another process
// needs to draw the same numbers next.
std::uint32_t etatAleatoire();
// The next draw, 0 to tirageAleatoireMax.
int tirageAleatoire();
// One step of the same recurrence on a state the caller keeps (a sequence of
// its own, started from a key): its draw, 0 to tirageAleatoireMax.
int tirageAleatoireSur(std::uint32_t& etatPropre);
// The next draw divided by 32767.0: in [0, 1], both ends included.
double uniformeAleatoire();

// A seed from the clock that every process shares: the master's calendar
// time in whole seconds, truncated to 32 bits, broadcast once the processes
// exist (the process's own clock before). Collective then: every process
// calls it at the same point.
std::uint32_t graineHorlogeCommune();

// Collective: every process takes the master's state of the sequence, so
// that the draws that follow are the same on every process (an object built
// alike on every process from random draws). Nothing collective before the
// processes exist.
void partageEtatAleatoire();
