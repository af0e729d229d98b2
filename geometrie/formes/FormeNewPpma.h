#pragma once

// The shape of a grey-level image "Ppma" in local coordinates (registered as
// "Ppma1" to "Ppma3"): the plain-text pixmap of "Data.Fichier" covers the
// rectangle [0, Lx] x [0, Ly] of "Data.Dimension" (in 3-D extruded over
// [0, Lz] along the third axis), its first row at the lowest ordinates. Each
// pixel's level encodes a signed distance: (M / 2 - level) x Lx / W, M being
// the file's maximum level and W its width; dark pixels are inside. Outside
// the rectangle (or the slab) the value is minus the distance to it, combined
// with the nearest edge pixel's value when that pixel is outside.
//
// The file: a magic line, a comment line, W, H, M, then W x H pixels row
// after row, each three levels of which the third is kept.
//
// Its own inside test, without tolerance: within the pixel range (and the
// slab) and the pixel's level at most M / 2; each answer is also printed as
// "1" or "0" on its own line, on every process. A shape of one coordinate
// has no image plane: "Ppma1" is refused when built from a block.

#include "geometrie/formes/FormeAnalytique.h"

#include <cstdint>
#include <string>
#include <vector>

template <int d>
class FormeNewPpma : public FormeAnalytique<FormeNewPpma, d>
{
public:
  static constexpr const char* motType = "Ppma";

  using FormeAnalytique<FormeNewPpma, d>::FormeAnalytique;
  FormeNewPpma() = default;
  // Reads the image; prints "Longueur= W" and "Hauteur= H" on every process.
  // A missing key, non-positive lengths, a file that cannot be opened, an
  // empty image or a file shorter than its header announces end the run
  // (master message, status 1).
  explicit FormeNewPpma(ManagerDeFichier* bloc);

  bool estDedans(const double* x, double tolerance) override;
  double distanceSignee(const double* x) override;

  // Lx, Ly (and Lz).
  double longueurs[d] = {};
  std::uint32_t niveauMax = 0, seuil = 0;
  std::uint32_t hauteur = 0, largeur = 0;
  // Pixel (i, j) at i + j * largeur.
  std::vector<std::uint32_t> niveaux;
  std::string fichier;

private:
  // The pixel column and row of x, outside [0, W) x [0, H) when x lies
  // beyond the rectangle (truncation toward zero).
  void indices(const double* x, long long& i, long long& j) const;
  double valeurPixel(long long i, long long j) const;
};

extern template class FormeNewPpma<1>;
extern template class FormeNewPpma<2>;
extern template class FormeNewPpma<3>;

void enregistreFormeNewPpma();
