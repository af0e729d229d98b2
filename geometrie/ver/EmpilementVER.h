#pragma once

// What the generators whose sites come from a sphere packing share (the
// Laguerre cells, the powder, the sphere population and the spheres along
// cell boundaries): the packing algorithm and its correction chosen by
// "Data.Algo" and "Data.Optimisation", the block of the size law, and the
// distance of a point to a ball.

class ManagerDeFichier;

// Algorithm 1 is the frontal filling, 2 the drop-and-roll packing; the
// correction 0 is none, 1 moving-and-enlarging, 2 drop-and-roll settling
// (which the packing applies after the frontal filling only).
struct ChoixEmpilementVER
{
  int algorithme = 1;
  int optimisation = 0;
};

// Reads "Data.Algo" and "Data.Optimisation" and prints, on every process, the
// line naming each choice; an unknown word prints a warning naming the
// generator `forme` ("Laguerre", "Poudre", ...) and keeps the default.
ChoixEmpilementVER lisChoixEmpilementVER(ManagerDeFichier* bloc, const char* forme);

// The sub-block of the size law, released by the caller: "Data.DistributionVol"
// (loiEnRayon 0: the law draws volumes, areas in 2-D) or else
// "Data.DistributionRay" (1: radii); null when the block has neither.
ManagerDeFichier* creeBlocLoiTailleVER(ManagerDeFichier* bloc, int& loiEnRayon);

// The triangulation's index arrays are 32-bit: n sites must leave room for
// about 20 simplices of 4 indices each. More stops the run ("Erreur :").
void verifieNombreSitesVER(long long n, const char* forme);

// Volume (area in 2-D) of a ball of radius r, and the radius of a ball of
// volume V.
double volumeBouleVER(int d, double r);
double rayonBouleVER(int d, double V);

// rayon - |x - centre|: positive inside the ball.
double distanceBouleVER(int d, const double* centre, double rayon, const double* x);
