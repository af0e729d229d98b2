/*
 * Formats sites, triangulations, spheres and cell characteristics as text and installs each result
 * as one file. Each writer builds its whole content in a string stream, then hands it to
 * installeFichierVER, which does the atomic write and reports a failure, so no target file is
 * opened while its content is still being formatted. Sites lie one after another, d reals each,
 * and array offsets are computed in size_t so that large products do not overflow an int.
 */
#include "geometrie/ver/FichiersVER.h"

#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"

#include <cerrno>
#include <cmath>
#include <sstream>
#include <string>

namespace {

void installeFichierVER(const char* nom, std::ostringstream& texte, bool nulFinal)
{
  std::string contenu = texte.str();
  if (nulFinal) contenu.push_back('\0');
  if (ecritFichierAtomique(nom, contenu)) return;
  // A file asked for and lost would end the run as a success.
  const int raison = errno;
  // The system's reason was copied from errno beforehand, because printing this warning may change
  // errno.
  Avertissement("Attention : le fichier \"%s\" n'a pas pu etre ecrit\n", nom);
  ecritureImpossible(nom, raison);
}

void ligneCoordonnees(std::ostringstream& s, const double* x, int d)
{
  for (int k = 0; k < d; ++k) s << x[k] << ' ';
  s << '\n';
}

} // namespace

namespace FichiersVER {

void ecritCoordonnees(const char* nom, int d, int n, const double* x)
{
  std::ostringstream s;
  for (int i = 0; i < n; ++i) ligneCoordonnees(s, x + static_cast<std::size_t>(i) * d, d);
  installeFichierVER(nom, s, true);
}

void ecritValeurs(const char* nom, int n, const double* valeurs)
{
  std::ostringstream s;
  for (int i = 0; i < n; ++i) s << valeurs[i] << '\n';
  installeFichierVER(nom, s, true);
}

void ecritTriangulation(int d, int n, const double* x, int m, const int* simplexes)
{
  std::ostringstream s;
  // Header order is sites, dimension, simplices, vertices per simplex: 4 sites and 2 triangles in
  // the plane give "4 2 2 3".
  s << n << ' ' << d << ' ' << m << ' ' << d + 1 << '\n';
  for (int i = 0; i < n; ++i) ligneCoordonnees(s, x + static_cast<std::size_t>(i) * d, d);
  for (int t = 0; t < m; ++t) {
    // The simplices hold indices from 0 and the file counts from 1, so the triangle 0 1 2 is
    // written "1 2 3".
    for (int k = 0; k <= d; ++k) s << simplexes[static_cast<std::size_t>(t) * (d + 1) + k] + 1 << ' ';
    s << '\n';
  }
  installeFichierVER("Triangulation.t", s, true);
}

void ecritSphereVtu(int d, int n, const double* x, const double* rayons)
{
  std::ostringstream s;
  s << "<VTKFile type=\"UnstructuredGrid\" version=\"0.1\" byte_order=\"LittleEndian\">\n"
    << "<UnstructuredGrid>\n"
    << "<Piece NumberOfPoints=\"" << n << "\"" << " NumberOfCells=\"" << n << "\">\n"
    << "<Points>\n"
    << "<DataArray type = \"Float32\" NumberOfComponents=\"3\" format=\"ascii\">\n";
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < d; ++k) s << x[static_cast<std::size_t>(i) * d + k] << ' ';
    // VTK points have three components, so plane sites get a zero third coordinate.
    if (d == 2) s << "0.0 ";
    s << '\n';
  }
  s << "</DataArray>\n</Points>\n<Cells>\n"
    << "<DataArray type=\"Int32\" Name=\"connectivity\" format=\"ascii\">\n";
  for (int i = 0; i < n; ++i) s << i << " \n";
  s << "</DataArray>\n<DataArray type=\"Int32\" Name=\"offsets\" format=\"ascii\">\n";
  // A VTK offset is the end of a cell's part of the connectivity list. With one point per cell,
  // cell i ends at i + 1.
  for (int i = 0; i < n; ++i) s << i + 1 << " \n";
  s << "</DataArray>\n<DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">\n";
  // Type 1 is the VTK vertex cell.
  for (int i = 0; i < n; ++i) s << "1\n";
  s << "</DataArray>\n</Cells>\n<PointData>\n"
    << "<DataArray type = \"Float32\" Name=\"Rayon\" format=\"ascii\">\n";
  for (int i = 0; i < n; ++i) s << rayons[i] << '\n';
  s << "</DataArray>\n<DataArray type = \"Float32\" Name=\"Indice\" format=\"ascii\">\n";
  for (int i = 0; i < n; ++i) s << i << '\n';
  s << "</DataArray>\n</PointData>\n</Piece>\n</UnstructuredGrid>\n</VTKFile>\n";
  // No closing NUL here: that character is not allowed in XML.
  installeFichierVER("Sphere.vtu", s, false);
}

void ecritCaracteristiques(Disposition disposition, int d, int n, const double* x, const double* rayons,
                           const double* volumes, const double* epsilons,
                           const std::vector<std::vector<double>>& mesures, const int* nombreVoisins,
                           const int* coloration, const std::vector<int>& listes)
{
  const double pi = 3.141592653589793;
  // The two flags decide both the header and the rows, so a column added to one must be added to
  // the other at the same place. SpheresVoisins sets both, and the Spheres layout never reads
  // nombreVoisins.
  const bool spheres = disposition != Disposition::Tessellation;
  const bool voisinage = disposition != Disposition::Spheres;
  std::ostringstream s;
  s << "Id\tCoor_X\tCoor_Y" << (d == 3 ? "\tCoor_Z" : "");
  if (spheres) s << "\tR_Sphere" << (d == 3 ? "\tV_Sphere" : "\tS_Sphere");
  s << "\tEpsilon\tL_Aretes\tS_Cell\tV_Cell";
  if (voisinage) s << "\tDEq_Cell\tNCell_Voisines";
  s << "\tId_Colo\n";
  auto ligne = [&](int i) {
    s << i;
    for (int k = 0; k < d; ++k) s << '\t' << x[static_cast<std::size_t>(i) * d + k];
    if (spheres) s << '\t' << rayons[i] << '\t' << volumes[i];
    s << '\t' << epsilons[i] << '\t' << mesures[i][0] << '\t' << mesures[i][1] << '\t' << mesures[i][2];
    if (voisinage) {
      const double S = mesures[i][1];
      // Diameter of the disc or sphere with the same measure S. In 2-D S is an area, pi D^2 / 4;
      // in 3-D it is a surface, pi D^2. For S = pi this gives 2 in the plane and 1 in space.
      s << '\t' << (d == 2 ? std::sqrt(4.0 * S / pi) : std::sqrt(S / pi)) << '\t' << nombreVoisins[i];
    }
    // Entry 0 of coloration is the colour count, so the colour of site i sits one further on.
    s << '\t' << coloration[1 + i] << '\n';
  };
  // A given list sets the order of the rows, while the Id column keeps each site's index in the
  // full arrays.
  if (listes.empty())
    for (int i = 0; i < n; ++i) ligne(i);
  else
    for (int i : listes) ligne(i);
  installeFichierVER("CaracteristiquesCellules.txt", s, true);
}

} // namespace FichiersVER
