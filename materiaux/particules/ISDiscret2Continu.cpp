/*
 * Evaluates one particle at one mesh point for each entry. The constructor reads the two options,
 * prepare checks sizes and declares outputs from them, and calcule does the work. calcule first
 * loads the entry's particle into the members, which the const helpers then read, so no helper may
 * run before that. It keeps the best of the point and its periodic images, and writes the outputs
 * at the end.
 */
#include "materiaux/particules/ISDiscret2Continu.h"

#include "donnees/ManagerDeFichier.h"
#include "materiaux/particules/ItemsInertieParticules.h"

#include <algorithm>
#include <cmath>

namespace nuv {

ISDiscret2Continu::ISDiscret2Continu(ManagerDeFichier* bloc)
{
  force = lireEntier(*bloc, "Force", 0);
  couple = lireEntier(*bloc, "Couple", 0);
}

// Parameters 6 and 7 are not checked here, because the periodicity mode is a value of each entry;
// calcule checks them when a mode needs them.
void ISDiscret2Continu::prepare()
{
  const unsigned d = dimensionDe(0);
  exigeParametres({1, 4}, d);
  exigeParametres({2, 3, 5}, 1);
  exigeSolution(0, 1);
  if (force != 1) return;
  exigeParametres({8}, d);
  exigeSolution(1, d);
  if (couple != 1) return;
  exigeParametres({9}, d == 3 ? 3 : 1);
  exigeSolution(2, d);
}

double ISDiscret2Continu::volume(int d, int code, double r, double L)
{
  switch (code) {
  case 1: return d == 3 ? 4.188790133333333 * r * r * r : 3.1415926 * r * r;
  // L is the straight part only, without the caps. In two dimensions r = 1 and L = 2 give 4 +
  // 3.1415926 = 7.1415926.
  case 2: return d == 3 ? 3.1415926 * r * r * (L + 1.3333333333333333 * r) : r * (2.0 * L + 3.1415926 * r);
  case 3:
  case 4: return volumeParticule(d, code, r, L);
  default: return 0.0;
  }
}

double ISDiscret2Continu::indicatrice(const double* x) const
{
  // Far below any ordinary indicator and never positive, so force and rotation stay zero for shape
  // 0.
  if (typeForme == 0) return -1e10;
  if (typeForme == 1) {
    double s = 0.0;
    for (int i = 0; i < dimension; ++i) s += (x[i] - centre[i]) * (x[i] - centre[i]);
    return rayon - std::sqrt(s);
  }
  if (typeForme >= 2 && typeForme <= 4) return indicatriceFibre(x, rayon, longueur, axe);
  return 0.0;
}

double ISDiscret2Continu::indicatriceFibre(const double* x, double r, double L, const double* u) const
{
  const double h = 0.5 * L;
  double w[3], s = 0.0;
  for (int i = 0; i < dimension; ++i) {
    w[i] = x[i] - centre[i];
    s += w[i] * u[i];
  }
  // Distance from x to the point of the axis at abscissa t from the centre. At t = s, the
  // projection of x, it is the distance to the axis line.
  const auto ecart = [&](double t) {
    double e = 0.0;
    for (int i = 0; i < dimension; ++i) e += (w[i] - t * u[i]) * (w[i] - t * u[i]);
    return std::sqrt(e);
  };
  const double rho = ecart(s);
  switch (typeForme) {
  // Clamping s to the straight part gives the rounded ends. With r = 1, h = 2 and x on the axis at
  // s = 2.5, the nearest point is t = 2 and the result 0.5.
  case 2: return r - ecart(std::min(std::max(s, -h), h));
  case 3: {
    // Margins to the side and to the end, positive inside. Beyond both, the distance is to the
    // rim: a = -3 and b = -4 give -5.
    const double a = r - rho, b = h - std::fabs(s);
    if (a > 0 && b > 0) return std::min(a, b);
    if (a > 0 && b < 0) return b;
    if (a < 0 && b > 0) return a;
    if (a < 0 && b < 0) return -std::sqrt(a * a + b * b);
    return 0.0;
  }
  // Zero on the surface and h at the centre, but not a distance: with h = 2 and r = 1, a point at
  // rho = 0.5 and s = 0 gives 1.
  case 4: return h - std::sqrt((h / r) * (h / r) * rho * rho + s * s);
  default: return 0.0;
  }
}

void ISDiscret2Continu::densiteForce(const double* x, double* D) const
{
  std::fill(D, D + dimension, 0.0);
  // Written as a negation so that a NaN indicator also leaves zeros. It also keeps unknown codes,
  // whose volume is 0, away from the division.
  if (!(indicatrice(x) > 0.0)) return;
  const double V = volume(dimension, typeForme, rayon, longueur);
  const double* F = valeurs(8);
  for (int i = 0; i < dimension; ++i) D[i] = F[i] / V;
}

// Cross product of the torque and the offset from the centre, not divided by volume or inertia. In
// two dimensions the torque points along z: t = 2 at offset (1, 0) gives (0, 2).
void ISDiscret2Continu::champRotation(const double* x, double* W) const
{
  std::fill(W, W + dimension, 0.0);
  if (!(indicatrice(x) > 0.0)) return;
  const double* t = valeurs(9);
  if (dimension == 2) {
    W[0] = -t[0] * (x[1] - centre[1]);
    W[1] = t[0] * (x[0] - centre[0]);
    return;
  }
  const double r[3] = {x[0] - centre[0], x[1] - centre[1], x[2] - centre[2]};
  W[0] = t[1] * r[2] - t[2] * r[1];
  W[1] = t[2] * r[0] - t[0] * r[2];
  W[2] = t[0] * r[1] - t[1] * r[0];
}

void ISDiscret2Continu::calcule()
{
  dimension = static_cast<int>(entree(0).getNbComposantes());
  const int d = dimension;
  typeForme = code(2);
  periodicite = code(5);
  centre = valeurs(0);
  rayon = valeur(3);
  // The ellipsoid's semi-axes divide by the radius.
  if (typeForme == 4) exigeRayonPositif(nomClasse, rayon, 3);
  longueur = 0.0;
  // The orientation vector carries both length and direction, so a zero vector is refused before
  // the division.
  if (typeForme >= 2 && typeForme <= 4) {
    const double* o = valeurs(4);
    for (int i = 0; i < d; ++i) longueur += o[i] * o[i];
    longueur = std::sqrt(longueur);
    if (longueur == 0.0) refuseOrientationNulle(nomClasse, typeForme, 4);
    for (int i = 0; i < d; ++i) axe[i] = o[i] / longueur;
  }
  const bool avecForce = force == 1, avecCouple = force == 1 && couple == 1;

  const double* x = valeurs(1);
  double meilleur = indicatrice(x);
  double D[3] = {0, 0, 0}, W[3] = {0, 0, 0};
  if (avecForce) densiteForce(x, D);
  if (avecCouple) champRotation(x, W);
  // The strict comparison keeps the earlier candidate on a tie. Force and rotation are recomputed
  // from the winning image, so all outputs describe the same one.
  const auto essaie = [&](double a, double b, double c) {
    const double image[3] = {a, b, c};
    const double e = indicatrice(image);
    if (!(e > meilleur)) return;
    meilleur = e;
    if (avecForce) densiteForce(image, D);
    if (avecCouple) champRotation(image, W);
  };
  const double z = d == 3 ? x[2] : 0.0;
  if (periodicite == 1 || periodicite == 2) {
    exigeParametres({6}, static_cast<unsigned>(d));
    const double* P = valeurs(6);
    const double Lx = P[0], Ly = P[1], Lz = d == 3 ? P[2] : 0.0;
    // Mode 1 shifts along x and, in three dimensions, z; the y period is not used.
    if (periodicite == 1) {
      essaie(x[0] + Lx, x[1], z);
      essaie(x[0] - Lx, x[1], z);
      if (d == 3) {
        essaie(x[0], x[1], z + Lz);
        essaie(x[0], x[1], z - Lz);
      }
    } else {
      exigeParametres({7}, 1);
      double o = valeur(7);
      o = reduitDecalage(nomClasse, o, Lx);
      // A row shifted by k in y also slides by k * o in x: with Lx = 10 and o = 4, j = -1 and k =
      // 1 move x by -6. The unshifted point is skipped, having been evaluated first.
      for (int j = -2; j <= 2; ++j) {
        if (d == 2) {
          for (int k = -1; k <= 1; ++k)
            if (j != 0 || k != 0) essaie(x[0] + j * Lx + k * o, x[1] + k * Ly, 0.0);
        } else {
          // Two layers in y only: the row below and the particle's own.
          for (int k = -1; k <= 0; ++k)
            for (int l = -1; l <= 1; ++l)
              if (j != 0 || k != 0 || l != 0) essaie(x[0] + j * Lx + k * o, x[1] + k * Ly, z + l * Lz);
        }
      }
    }
  }
  // Outputs 1 and 2 are written under the same options that made prepare declare them.
  resultat(0)[0] = meilleur;
  if (avecForce) std::copy(D, D + d, resultat(1));
  if (avecCouple) std::copy(W, W + d, resultat(2));
}

} // namespace nuv
