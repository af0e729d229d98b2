// The exports of a screen's pixels: a projection image, a series of plane
// images and a voxel file, and the text dump of a background-mesh screen's
// planes.
#include "geometrie/ecrans/EcranVirtuel.h"
#include "geometrie/ecrans/ecranOld.h"

#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"

#include <cstdio>
#include <iostream>
#include <ostream>
#include <sstream>

namespace {

// The text written to `fichier` in one step, or the run ends.
void ecritOuArrete(const std::string& fichier, const std::string& texte)
{
  // The run stops on the first failed write, so callers can go on as if the file were in place.
  if (!ecritFichierAtomique(fichier, texte))
    ErreurFatale("Erreur : %s : le fichier de l'ecran ne peut pas etre ecrit\n", fichier.c_str());
}

} // namespace

// Each lit pixel (i, j, k) falls on column i*ax + j*ay + k*az and row i*bx + j*by + k*bz, and the
// image shows how many fell on each point.
void GrilleEcran::ecritProjectionPPM(std::ostream& flux, float ax, float bx, float ay, float by, float az,
                                     float bz) const
{
  const unsigned nx = resolution[0], ny = resolution[1], nz = resolution[2];
  // The cast truncates towards zero. With nx = nz = 3, ax = 1, ay = 0 and az = 0.5, L is 4 + 2 =
  // 6, while the furthest pixel lands at 3 + 1.5, in column 4.
  const auto L = static_cast<long long>((nx + 1) * ax + (ny + 1) * ay + (nz + 1) * az);
  const auto H = static_cast<long long>((nx + 1) * bx + (ny + 1) * by + (nz + 1) * bz);
  // A count per image point, in int: many pixels may fall on one point.
  const long long largeur = L > 0 ? L : 0, hauteur = H > 0 ? H : 0;
  std::vector<int> comptes(static_cast<std::size_t>(largeur * hauteur), 0);
  // Starting at 1 keeps the maximum colour value valid, and the background visible, when no pixel
  // is lit.
  int M = 1;
  std::cout << "(" << L << "," << H << ")" << std::endl;
  for (unsigned i = 0; i <= nx; ++i)
    for (unsigned j = 0; j <= ny; ++j)
      for (unsigned k = 0; k <= nz; ++k) {
        if (!getPixel(i, j, k)) continue;
        const float colonne = i * ax + j * ay + k * az, ligne = i * bx + j * by + k * bz;
        if (j == 1) std::cout << " ( " << i << ", " << j << ", " << k << ")" << std::endl;
        // Tested before the cast, which would bring -0.5 to column 0; the negated form also drops
        // NaN. Negative coefficients can send pixels here.
        if (!(colonne >= 0.0f && ligne >= 0.0f)) continue;
        const auto c = static_cast<long long>(colonne), r = static_cast<long long>(ligne);
        if (c >= largeur || r >= hauteur) continue;
        int& n = comptes[static_cast<std::size_t>(r * largeur + c)];
        ++n;
        if (n > M) M = n;
      }
  flux << "P3\n" << L << " " << H << "\n" << M << "\n";
  // Rows go out from the highest to the lowest, because a PPM starts at the top while r grows
  // upwards.
  for (long long r = hauteur - 1; r >= 0; --r) {
    for (long long c = 0; c < largeur; ++c) {
      // With M = 4, a point hit once is written "1 0 0", a dark red, and a point never hit "0 0
      // 4", full blue.
      const int n = comptes[static_cast<std::size_t>(r * largeur + c)];
      if (n > 0)
        flux << n << " 0 0  ";
      else
        flux << "0 0 " << M << "  ";
    }
    flux << "\n";
  }
}

void GrilleEcran::ecritProjectionPPM(const std::string& fichier, float ax, float bx, float ay, float by, float az,
                                     float bz) const
{
  std::ostringstream texte;
  ecritProjectionPPM(texte, ax, bx, ay, by, az, bz);
  ecritOuArrete(fichier, texte.str());
}

// Writes one image per plane k, with i down the rows and j along the columns. The list names a
// .ppm and a .png for each plane, but only the .ppm is written here.
void GrilleEcran::ecritCoupesPPM(const std::string& prefixe) const
{
  const unsigned nx = resolution[0], ny = resolution[1], nz = resolution[2];
  // The fixed width makes the names sort in plane order: nz = 99 gives the 3 digits of 100 plus 2,
  // so plane 7 is "00007".
  const int largeur = static_cast<int>(std::to_string(static_cast<unsigned long long>(nz) + 1).size()) + 2;
  std::string liste;
  for (unsigned k = 0; k <= nz; ++k) {
    std::vector<char> nom(prefixe.size() + static_cast<std::size_t>(largeur) + 32);
    std::snprintf(nom.data(), nom.size(), "%s%0*u.ppm", prefixe.c_str(), largeur, k);
    const std::string image(nom.data());
    std::snprintf(nom.data(), nom.size(), "%s%0*u.png", prefixe.c_str(), largeur, k);
    liste += image + "\n" + std::string(nom.data()) + "\n";
    std::string texte = "P3\n" + std::to_string(ny + 1) + " " + std::to_string(nx + 1) + "\n2\n";
    for (unsigned i = 0; i <= nx; ++i) {
      for (unsigned j = 0; j <= ny; ++j) texte += getPixel(i, j, k) ? "2 2 2  " : "0 0 0  ";
      texte += "\n";
    }
    ecritOuArrete(image, texte);
  }
  ecritOuArrete(prefixe + ".list", liste);
}

int GrilleEcran::ecritVoxels(const std::string& fichier) const
{
  const unsigned nx = resolution[0], ny = resolution[1], nz = resolution[2];
  char entete[256];
  // The 1.0 constants force real division: nx = 99 gives an aspect of 0.010000 and a dimension of
  // 100.
  std::snprintf(entete, sizeof entete, "Voxel Data File\nOrigin: 0.0 0.0 0.0\nAspect: %f %f %f\nDimensions: %u %u %u\n",
                1.0 / (nx + 1.0), 1.0 / (ny + 1.0), 1.0 / (nz + 1.0), nx + 1, ny + 1, nz + 1);
  std::string texte(entete);
  texte.reserve(texte.size() + static_cast<std::size_t>(nombrePixels()));
  // One raw byte per point follows the header, with k varying fastest; a reader must use the same
  // order.
  for (unsigned i = 0; i <= nx; ++i)
    for (unsigned j = 0; j <= ny; ++j)
      for (unsigned k = 0; k <= nz; ++k) texte.push_back(getPixel(i, j, k) ? '\1' : '\0');
  ecritOuArrete(fichier, texte);
  return 0;
}

unsigned ecranOld::afficheCoupes(std::ostream& flux) const
{
  const unsigned nx = resolution[0], ny = resolution[1], nz = resolution[2];
  const std::uint64_t parPlan = (std::uint64_t(nx) + 1) * (std::uint64_t(ny) + 1);
  for (unsigned k = 0; k <= nz; ++k) {
    flux << "~~~~~~~~~~~~ plan " << k << " ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~ " << std::endl;
    // The plane is then walked with consecutive offsets, so this relies on indice keeping a plane
    // contiguous with j fastest.
    const std::uint64_t debut = indice(0, 0, k);
    for (std::uint64_t p = 0; p < parPlan; ++p) {
      // A screen without resolution has no pixel: its one point is clear.
      const bool allume = debut + p < pixels.size() && pixels[debut + p] != 0;
      flux << (allume ? "#" : "0") << " ";
      // A line ends after ny + 1 marks: with ny = 2, after p = 2, 5, 8.
      if ((p + 1) % (std::uint64_t(ny) + 1) == 0) flux << std::endl;
    }
    flux << std::endl;
  }
  return nz + 1;
}
