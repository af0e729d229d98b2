/*
 * Computes the mass and the inertia of a particle from its shape code, radius, orientation vector
 * and density. Both items take the length L as the norm of the orientation vector and build on
 * volumeParticule. In three dimensions the inertia is first written in the particle's own frame,
 * then rotated to global axes.
 */
#include "materiaux/particules/ItemsInertieParticules.h"

#include "champs/ItemChamp.h"
#include "materiaux/particules/Particules.h"
#include "utilitaires/Messages.h"

#include <cmath>

namespace nuv {

namespace {

const double piInertie = 4.0 * std::atan(1.0);

double normeInertie(const double* v, unsigned d)
{
  double s = 0.0;
  for (unsigned i = 0; i < d; ++i) s += v[i] * v[i];
  return std::sqrt(s);
}

// The flag only decides whether the message ends with a space; both forms end the run.
[[noreturn]] void erreurGeometrie(bool sansBlanc)
{
  ErreurFatale("%s", sansBlanc ? "erreur sur la geometrie" : "erreur sur la geometrie ");
}

} // namespace

// Area in two dimensions, volume in three. Code 2 adds round caps to the body of code 3: with r =
// 1 and L = 2 in three dimensions, 2 pi + 4/3 pi, about 10.47. Code 4 is an ellipse or ellipsoid
// of half-axes r and L / 2. A dimension other than 2 or 3 gives 0.
double volumeParticule(int dimension, int code, double r, double L, bool sansBlanc)
{
  const double pi = piInertie;
  if (dimension == 3) {
    switch (code) {
    case 1: return 4.0 / 3.0 * pi * r * r * r;
    case 2: return pi * r * r * L + 4.0 / 3.0 * pi * r * r * r;
    case 3: return pi * r * r * L;
    case 4: return 2.0 / 3.0 * pi * r * r * L;
    default: erreurGeometrie(sansBlanc);
    }
  }
  if (dimension == 2) {
    switch (code) {
    case 1: return pi * r * r;
    case 2: return pi * r * r + 2.0 * r * L;
    case 3: return 2.0 * r * L;
    case 4: return pi * r * L / 2.0;
    default: erreurGeometrie(false);
    }
  }
  return 0.0;
}

void ISMasseParticule::prepare()
{
  const unsigned d = dimensionDe(0);
  exigeParametres({1, 2, 4}, 1);
  exigeParametres({3}, d);
  exigeSolution(0, 1);
}

void ISMatriceInertie::prepare()
{
  const unsigned d = dimensionDe(0);
  exigeParametres({1, 2, 4}, 1);
  exigeParametres({3}, d);
  // The nine components of the tensor in three dimensions, a single moment in two.
  exigeSolution(0, d == 3 ? 9 : 1);
}

void ISMasseParticule::calcule()
{
  const unsigned d = entree(0).getNbComposantes();
  const int forme = code(1);
  const double r = valeur(2);
  const double L = normeInertie(valeurs(3), d);
  const double rho = valeur(4);
  resultat(0)[0] = rho * volumeParticule(static_cast<int>(d), forme, r, L, true);
}

// Moment about the axis normal to the plane. Code 3 has an area but no moment here, so it ends the
// run.
double ISMatriceInertie::momentInertie2D(int code, double r, double L, double rho)
{
  const double pi = piInertie;
  switch (code) {
  case 1: return rho * volumeParticule(2, 1, r, L) * r * r / 2.0;
  case 2: return rho * 2.0 * r * L * (L * L + 4.0 * r * r) / 12.0 + rho * pi * r * r * (L * L / 4.0 + r * r / 2.0);
  case 4: return rho * volumeParticule(2, 4, r, L) * (L * L / 4.0 + r * r) / 4.0;
  default: erreurGeometrie(false);
  }
}

std::vector<double> ISMatriceInertie::matriceInertie3D(int code, double r, double L, double rho)
{
  const double pi = piInertie;
  double axial, transverse;
  switch (code) {
  case 1: axial = transverse = 0.4 * rho * volumeParticule(3, 1, r, L) * r * r; break;
  case 2:
    // With L = 0 both moments reduce to the sphere's, 8/15 rho pi r^5.
    axial = rho * pi * r * r * r * r * (15.0 * L + 16.0 * r) / 30.0;
    transverse = rho * pi * r * r * (15.0 * r * r * L + 5.0 * L * L * L + 32.0 * r * r * r + 20.0 * r * L * L) / 60.0;
    break;
  case 4: {
    const double m = rho * volumeParticule(3, 4, r, L);
    axial = m * 2.0 * r * r / 5.0;
    transverse = m * (4.0 * r * r + L * L) / 20.0;
    break;
  }
  default: erreurGeometrie(false);
  }
  // The first axis is the particle's own, so the two transverse moments are equal. The diagonal
  // sits at indices 0, 4 and 8.
  return {axial, 0, 0, 0, transverse, 0, 0, 0, transverse};
}

// Builds an orthonormal frame whose first axis follows o, which must not be null. When e1 has a y
// component, e2 = (0, -e1z / e1y, 1) cancels the dot product; otherwise the y axis is already
// perpendicular. For o = (0, 3, 0) the axes are y, z and x. Which perpendicular e2 is taken does
// not matter, as the transverse moments are equal.
std::vector<double> ISMatriceInertie::repereParticule(const double* o)
{
  const double L = normeInertie(o, 3);
  const double e1[3] = {o[0] / L, o[1] / L, o[2] / L};
  double e2[3] = {0.0, 1.0, 0.0};
  if (e1[1] != 0.0) {
    e2[1] = -e1[2] / e1[1];
    e2[2] = 1.0;
    const double n = normeInertie(e2, 3);
    for (double& x : e2) x /= n;
  }
  const std::vector<double> e3 = Particules::produitVectoriel(e1, e2);
  return {e1[0], e1[1], e1[2], e2[0], e2[1], e2[2], e3[0], e3[1], e3[2]};
}

void ISMatriceInertie::calcule()
{
  const unsigned d = entree(0).getNbComposantes();
  const int forme = code(1);
  const double r = valeur(2);
  const double* o = valeurs(3);
  const double L = normeInertie(o, d);
  const double rho = valeur(4);
  double* s = resultat(0);
  if (d == 2) {
    s[0] = momentInertie2D(forme, r, L, rho);
    return;
  }
  const std::vector<double> I = matriceInertie3D(forme, r, L, rho);
  // A sphere's tensor is the same in any frame, so it needs no orientation and accepts a null one.
  // Codes below 1 have already ended the run in matriceInertie3D.
  if (forme <= 1) {
    for (int k = 0; k < 9; ++k) s[k] = I[k];
    return;
  }
  // An elongated shape's tensor turns from its frame to global axes,
  // Q I Q^T; its frame needs an axis.
  if (L == 0.0) refuseOrientationNulle(nomClasse, forme, 3);
  const std::vector<double> Q = repereParticule(o);
  // Q's column j holds axis j: Q(i, j) = Q[3 j + i]; I is diagonal.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double x = 0.0;
      for (int k = 0; k < 3; ++k) x += Q[3 * k + i] * I[4 * k] * Q[3 * k + j];
      // The result is symmetric, so storing it by columns or by rows gives the same nine values.
      s[i + 3 * j] = x;
    }
}

} // namespace nuv
