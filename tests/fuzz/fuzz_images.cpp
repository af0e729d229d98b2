// The picture readers of the "Pics" shape: BMP, PPM (binary or text) and
// raw voxel images with their ".rpl" header.
//
// The first byte chooses the format (0: PPM, 1: BMP, 2: raw), the second the
// lengths the picture is stretched over; the rest is the image file. For a
// raw image, the rest is the header, a line "%%", then the voxels. An image
// read without error answers its signed distance, inside test, colour and
// palette values at a few points.
#include "OutilsFuzz.h"

#include "donnees/ManagerDeFichier.h"
#include "geometrie/FormeNewDefaut.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

const double points[5][3] = {{0, 0, 0}, {0.5, 0.5, 0.5}, {1, 1, 1}, {0.999, 0.001, 0.25}, {-1, 2, 1e300}};

void interroge(FormeNewDefaut& forme)
{
  for (const double* x : points) {
    (void)forme.distanceSignee(x);
    (void)forme.estDedans(x, 1e-9);
    std::unique_ptr<double[]> couleur(forme.couleur(x));
    std::unique_ptr<double[]> palette(forme.DistanceE(x));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  fuzz::demarre(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille < 2) return 0;
  const int format = octets[0] % 3;
  const double longueur = 0.5 + (octets[1] % 4);
  const std::string reste(reinterpret_cast<const char*>(octets + 2), taille - 2);
  std::string nom;
  if (format == 0) {
    nom = "a.ppm";
    fuzz::ecrit(nom, reinterpret_cast<const std::uint8_t*>(reste.data()), reste.size());
  } else if (format == 1) {
    nom = "a.bmp";
    fuzz::ecrit(nom, reinterpret_cast<const std::uint8_t*>(reste.data()), reste.size());
  } else {
    nom = "a.raw";
    const std::string entete = fuzz::separeAnnexe(reste, nom);
    fuzz::ecrit("a.rpl", reinterpret_cast<const std::uint8_t*>(entete.data()), entete.size());
  }
  const std::string l = std::to_string(longueur);
  const std::string texte =
      "{ S= { Type= Pics } { Data= { Fichier= " + nom + " } { Dimension= " + l + " " + l + " " + l + " } } }\n";
  fuzz::ecrit("forme.kwd", reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
  fuzz::executeProtege([&] {
    ManagerDeFichier donnees("forme.kwd");
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("S"));
    if (!bloc) return;
    std::unique_ptr<FormeNewDefaut> forme(FormeNewDefaut::creeForme(bloc.get()));
    if (forme) interroge(*forme);
  });
  fuzz::vide();
  return 0;
}
