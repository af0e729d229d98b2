#pragma once

// Ring strategy 14: the processes in a ring (rank - 1 and rank + 1,
// cyclically). A process pairs only with its two ring neighbours, which stay
// unset (-1, no ring neighbour at all) until fixeVoisinsAnneau runs.

namespace KvPartitionnement {

class MaillageT;

// left := rank - 1 (the last rank for rank 0), right := rank + 1 (0 for the
// last rank), from the parallel context. Kept for the life of the process.
void fixeVoisinsAnneau();
// The two ring neighbours; both -1 before fixeVoisinsAnneau.
void donneVoisinsAnneau(int& gauche, int& droit);

// Affinity 14: those of amitieCharge when b is not 0, of amitieEcartBrut when
// it is, then 0 for every candidate that is not a ring neighbour. Same
// outputs and exchanges as those strategies; null when n is 0.
float* amitieAnneau(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                    const MaillageT& m);

} // namespace KvPartitionnement
