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

// Rebalances the mesh in place into angular sectors around `centre` (3
// values, kept for the process): node and element weights become angles
// (MaillageT::poidsAngulaires), then ring steps (affinity 14) run until
// nothing moves, then passes of ring steps and of the cleaning strategies 7
// and 13 while they move something, the load spread stays above 0.75 x the
// target (tolerance x the mean load) and fewer than 30 passes ran. With
// element qualities (one per element on every process that has elements; a
// process without elements may give none) the node qualities come from their
// largest weights (mesureParQualite with a = c, b = b) and the ring steps use
// choice 5 and the communication weight 0.01; the pass loop then stops after
// one pass. Ends like the other drivers: `copie`, the mesh as it was before,
// learns where every entity went, and the mesh recovers the coordinates of
// the nodes it received. Every process prints its load; process 0 the
// progress lines. Collective.
void migrationParSecteurs(const double* qualites, double tolerance, double b, double c, MaillageT& maillage,
                          MaillageT& copie, const double* centre);

// Angle of (dx, dy) around the origin in radians, from 0 to 2 pi (the
// straight-down direction and the origin itself give -pi / 2).
double angleSecteur(double dx, double dy);

} // namespace KvPartitionnement
