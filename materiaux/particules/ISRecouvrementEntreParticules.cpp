/*
 * Finds the correction that separates A from B, keeping the largest one over B's periodic images.
 * The constructor reads the mode and the gap, prepare checks the views that mode needs, and
 * calcule compares the candidates and splits the winner over two outputs.
 */
#include "materiaux/particules/ISRecouvrementEntreParticules.h"

#include "donnees/ManagerDeFichier.h"

#include <cmath>
#include <vector>

namespace nuv {

namespace {

double normeCorrection(const std::vector<double>& c)
{
  double s = 0.0;
  for (double x : c) s += x * x;
  return std::sqrt(s);
}

} // namespace

ISRecouvrementEntreParticules::ISRecouvrementEntreParticules(ManagerDeFichier* bloc)
{
  periodicite = lireEntier(*bloc, "Periodicite", 0);
  distanceMin = lireReel(*bloc, "DistanceMin", 0.0);
}

void ISRecouvrementEntreParticules::prepare()
{
  const unsigned d = dimensionDe(1);
  verifieParticule(0, d);
  verifieParticule(4, d);
  if (periodicite == 1 || periodicite == 2) exigeParametres({8}, d);
  if (periodicite == 2) exigeParametres({9}, 1);
  exigeSolution(0, d);
  exigeSolution(1, d);
}

void ISRecouvrementEntreParticules::calcule()
{
  const unsigned d = entree(1).getNbComposantes();
  const Particules a = particule(0);
  const Particules b = particule(4);
  std::vector<double> C(2 * d, 0.0);
  // A particle paired with itself keeps the zero correction, and its periodic images are not tried
  // either.
  if (!a.estIdentique(b)) {
    C = a.correctionRecouvrement(b, distanceMin);
    double meilleure = normeCorrection(C);
    Particules image(b);
    // c moves the copy's centre while x stays on B's own, so each shift starts from B and shifts
    // do not add up.
    double* c = image.donneCentre();
    const double* x = b.donneCentre();
    const auto essaie = [&]() {
      std::vector<double> candidat = a.correctionRecouvrement(image, distanceMin);
      const double n = normeCorrection(candidat);
      if (n > meilleure) {
        meilleure = n;
        C.swap(candidat);
      }
    };
    if (periodicite == 1) {
      const double Lx = valeurs(8)[0];
      c[0] = x[0] + Lx;
      essaie();
      c[0] = x[0] - Lx;
      essaie();
    } else if (periodicite == 2) {
      const double* P = valeurs(8);
      double o = valeur(9);
      o = reduitDecalage(nomClasse, o, P[0]);
      for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) {
          // With a period of 10 and o = 3, i = 3 and j = 2 shift B by 10 + 3 = 13 in x.
          c[0] = x[0] + (i - 2) * P[0] + (j - 1) * o;
          c[1] = x[1] + (j - 1) * P[1];
          if (d == 2) {
            essaie();
            continue;
          }
          for (double dz : {0.0, P[2], -P[2]}) {
            c[2] = x[2] + dz;
            essaie();
          }
        }
    }
  }
  for (unsigned i = 0; i < d; ++i) {
    // The first d values move the centre, the next d change the orientation vector.
    resultat(0)[i] = C[i];
    resultat(1)[i] = C[d + i];
  }
}

} // namespace nuv
