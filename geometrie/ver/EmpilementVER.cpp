/*
 * Turns the packing part of a generator's block into settings and supplies the ball geometry that
 * goes with it. The word keys select an algorithm and a correction, the size law's sub-block comes
 * with a flag saying whether its draws are volumes or radii, and the two conversions let a caller
 * pass from one to the other. The functions keep no state; the dimension tests treat 2 as the
 * plane and any other value as space.
 */
#include "geometrie/ver/EmpilementVER.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

constexpr double piVER = 3.141592653589793;

} // namespace

ChoixEmpilementVER lisChoixEmpilementVER(ManagerDeFichier* bloc, const char* forme)
{
  ChoixEmpilementVER choix;
  if (bloc->existeCle(std::string("Data.Algo"))) {
    std::string mot;
    bloc->lireCleFormatee(mot, std::string("Data.Algo"));
    if (mot == "DropRoll") {
      choix.algorithme = 2;
      std::printf("Utilisation d'un algorithme de type Dropping and Rolling\n");
    } else if (mot == "Frontale") {
      std::printf("Utilisation d'un algorithme de type Frontale\n");
    } else {
      std::printf("Attention : l'algorithme de type %s n'existe pas dans Forme %s!\n", mot.c_str(), forme);
    }
  } else {
    std::printf("Utilisation d'un algorithme de type Frontale\n");
  }
  if (bloc->existeCle(std::string("Data.Optimisation"))) {
    std::string mot;
    bloc->lireCleFormatee(mot, std::string("Data.Optimisation"));
    if (mot == "MovEnl") {
      choix.optimisation = 1;
      std::printf("complete d'une optimisation de type Moving and Enlarging\n");
    } else if (mot == "DropRoll") {
      // The settling follows the frontal filling only; after a drop-and-roll
      // packing the correction is kept but does nothing.
      choix.optimisation = 2;
      if (choix.algorithme == 1) std::printf("complete d'une optimisation de type Dropping and Rolling\n");
    } else {
      std::printf("Attention : l'optimisation de type %s n'existe pas dans Forme %s!\n", mot.c_str(), forme);
    }
  }
  return choix;
}

ManagerDeFichier* creeBlocLoiTailleVER(ManagerDeFichier* bloc, int& loiEnRayon)
{
  // The volume key wins when both are present. With neither, loiEnRayon keeps the caller's value,
  // so the returned pointer must be tested before the flag is used.
  if (bloc->existeCle(std::string("Data.DistributionVol"))) {
    loiEnRayon = 0;
    return bloc->creeManagerCle(std::string("Data.DistributionVol"));
  }
  if (bloc->existeCle(std::string("Data.DistributionRay"))) {
    loiEnRayon = 1;
    return bloc->creeManagerCle(std::string("Data.DistributionRay"));
  }
  return nullptr;
}

void verifieNombreSitesVER(long long n, const char* forme)
{
  // 2147483647 / 128 gives 16777215 sites. At 80 indices per site that makes 1342177200, still
  // within an int.
  const long long plafond = std::numeric_limits<int>::max() / 128;
  if (n > plafond)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Forme %s : %lld sites, plus que les %lld que les tableaux "
                                                "d'indices permettent\n", forme, n, plafond);
}

double volumeBouleVER(int d, double r)
{
  return d == 2 ? piVER * r * r : 4.0 * piVER * r * r * r / 3.0;
}

double rayonBouleVER(int d, double V)
{
  // Exact inverse of volumeBouleVER for the same d: in 2-D an area of 4 pi gives back the radius
  // 2.
  return d == 2 ? std::sqrt(V / piVER) : std::cbrt(3.0 * V / (4.0 * piVER));
}

double distanceBouleVER(int d, const double* centre, double rayon, const double* x)
{
  double s = 0.0;
  for (int k = 0; k < d; ++k) s += (x[k] - centre[k]) * (x[k] - centre[k]);
  // With radius 2, a point 0.5 from the centre gives 1.5, and one 3 away gives -1.
  return rayon - std::sqrt(s);
}
