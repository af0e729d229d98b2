#pragma once

// The text files of the volume-element generators, written on request by the
// master process while a generator is built, in the working folder. Reals in
// the stream's general notation with six significant digits; every file but
// "Sphere.vtu" ends with one NUL byte after its last line feed. Each file is
// written to a temporary and renamed over the old one; a file that cannot be
// written leaves a warning and the old file, and ends the run ("Erreur :",
// the file and the system's reason).

#include <string>
#include <vector>

namespace FichiersVER {

// Layouts of "CaracteristiquesCellules.txt".
enum class Disposition { Tessellation, SpheresVoisins, Spheres };

// One line per site: its d coordinates, each followed by a blank.
void ecritCoordonnees(const char* nom, int d, int n, const double* x);
// One value per line.
void ecritValeurs(const char* nom, int n, const double* valeurs);
// "Triangulation.t": the text mesh of the sites and their simplices
// (vertices counted from 1).
void ecritTriangulation(int d, int n, const double* x, int m, const int* simplexes);
// "Sphere.vtu": the sites as vertex cells, with their radius and number.
void ecritSphereVtu(int d, int n, const double* x, const double* rayons);
// "CaracteristiquesCellules.txt": one line per site of `listes` (all sites
// when empty). rayons and volumes are read by the sphere layouts only.
void ecritCaracteristiques(Disposition disposition, int d, int n, const double* x, const double* rayons,
                           const double* volumes, const double* epsilons,
                           const std::vector<std::vector<double>>& mesures, const int* nombreVoisins,
                           const int* coloration, const std::vector<int>& listes = {});

} // namespace FichiersVER
