#pragma once

// Candidate partners of a migration step and the pairing of the processes by
// mutual proposal.

#include "parallele/PairOO.h"

namespace KvPartitionnement {

class Vois;
class VoisF;

// A candidate rated for the pairing: (process, affinity). The pair order is
// by affinity, then by process (PairOO compares its second member first); the
// empty pair is (-1, -1.0).
using PaireAmitie = PairOO<int, float>;

// The processes this one may pair with in a step: N in order, then the
// members of R that are not in N, then every member of F (no duplicate check
// there: a flagged or empty process lists everyone, and everyone lists it, so
// A lists B exactly as many times as B lists A). A new array of `longueur`
// entries, owned by the caller; null and 0 when all three sets are empty.
int* listePartenairesCandidats(int& longueur, const Vois& N, const Vois& R, const VoisF& F);

// Sorts paires[premier..dernier] ascending (affinity, then process), applying
// every swap to the companion ints. Middle pivot.
void triRapidePaires(int premier, int dernier, PaireAmitie* paires, int* compagnon);

// Pairs the processes by mutual proposal: each proposes to its best candidate
// among those free or proposing to it, withdraws when its choice proposes to
// another, and two processes proposing to each other pair in the next turn.
// Returns the partner's rank, or -2 for none; p gets q exactly when q gets p.
// Collective over the candidate relation (when i lists j, j lists i, as many
// times); announcements travel with tag 15. `processus` (n ranks, the
// caller's copy) comes back sorted by (affinity, process); `amities` (n
// affinities in the entry order of `processus`) is only read. An affinity
// below -1.0 is never chosen. Proposals that chase each other in a cycle
// (affinities that differ between the two sides) end after 2P + 8 turns, the
// processes still unpaired then getting -2.
int choisitPartenaire(int n, int* processus, const float* amities);

} // namespace KvPartitionnement
