#pragma once

// The angular-sector migration driver: every node weighs its angle around a
// centre, the processes form a ring and the ring strategy hands the smallest
// angles to the left neighbour and the largest to the right one, so that each
// process ends with a sector of the mesh; strategies 7 and 13 then clean the
// interfaces.

namespace KvPartitionnement {

class MaillageT;

// The centre of the sectors, held for the process (3 values, the first two
// used); 0 until a driver sets it.
const double* centreSecteurs();
void fixeCentreSecteurs(const double* centre);

// Angle of (dx, dy) around the origin in radians, from 0 to 2 pi (the
// straight-down direction and the origin itself give -pi / 2).
double angleSecteur(double dx, double dy);

} // namespace KvPartitionnement
