#pragma once

// The shape of a picture, registered as "Pics" (no dimension digit: its
// block gives no "Dimension"). "Data.Fichier" names a BMP (24 or 32 bits) or
// PPM (binary or text raster) picture, or a raw 8-bit voxel image described
// by the ".rpl" header beside it (same name, "rpl" for its last three
// letters: keys "width", "height", "depth", "data-length"). The picture is
// stretched over [0, Lx] x [0, Ly] (x [0, Lz]) of "Data.Dimension".
//
// Pixels are kept in file order, pixel (i, j, k) at i + W (j + H k): for a
// PPM row 0 is the top of the picture, for a BMP the bottom. Grey levels
// are int(0.299 red + 0.587 green + 0.114 blue), or the voxel byte.
//
//  - estDedans: the pixel under (x, y) (column x / Lx W, row y / Ly H) is
//    dark, grey <= threshold (PPM maximum / 2, else 127); in 3-D z must lie
//    in [0, Lz]; the answer is also printed as "1" or "0" on its own line,
//    on every process, at every call;
//  - distanceSignee, couleur, DistanceE read the pixel (x / Lx (W - 1),
//    y / Ly (H - 1)[, z / Lz (D - 1)]), truncated; a point outside the
//    picture prints "FNPix::Access sort de l'image" and gives 0 (distance)
//    or pixel 0 (colours). DistanceE is 1 at the palette colour nearest to
//    the pixel (white, black, red, blue, green; first on ties), 0 elsewhere.
//    A raw image has no colours: couleur and DistanceE give null.
//
// The readers write "Image.txt" (BMP, PPM) or "histogramme.csv" (raw) in
// the working folder, from the master alone. An image that cannot be read
// whole (sizes not positive, a raster past the end of the file, a BMP of
// another depth than 24 or 32 bits) ends the run on every process with
// "Erreur : Impossible de lire l'image <nom>".

#include "geometrie/FormeNewDefaut.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class FormeNewPics : public FormeNewDefaut
{
public:
  static constexpr const char* type = "Pics";

  explicit FormeNewPics(Exemplaire e);
  FormeNewPics() = default;
  explicit FormeNewPics(ManagerDeFichier* bloc);

  const char* nomType() const override { return type; }
  bool estDedans(const double* point, double tolerance) override;
  double distanceSignee(const double* point) override;
  double* couleur(const double* point) override;
  double* DistanceE(const double* point) override;
  FormeNewDefaut* nouveau(ManagerDeFichier* bloc) override { return new FormeNewPics(bloc); }
  FormeNewDefaut* nouveauDefaut() override { return new FormeNewPics(); }
  int dimension() const override { return dimensionImage; }

  // The largest W x H x D read.
  static constexpr long long nbPixelsMaximum = 1LL << 28;

  int dimensionImage = 0;
  std::vector<double> longueurs;
  int valeurMax = 0;
  int seuil = 0;
  int hauteur = 0, largeur = 0, profondeur = 1, longueurDonnees = 0;
  // One byte a sample: every reader accepts samples of 0..255 only.
  std::vector<std::uint8_t> gris, rouge, vert, bleu;
  std::string fichier;
  std::vector<std::array<int, 3>> palette;
  // Phases counted in the raw image's histogram (reported only).
  int nbPhases = 0;

private:
  // Each reader returns an empty text, or the reason the image is refused.
  std::string lirePpm();
  std::string lireBmp();
  std::string lireRaw();
  // Pixel index of a point, or -1 outside the picture (message printed).
  long long indicePixel(const double* point) const;
  void ecritImagePpm() const;
  void ecritImageBmp() const;
};

void enregistreFormeNewPics();
