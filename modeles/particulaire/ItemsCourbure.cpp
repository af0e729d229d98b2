/*
 * Computes surface quantities at each entry: a normal and a tangential tensor from a gradient, and
 * the curvature of an ellipse with a second term derived from it. In both items prepare() checks
 * the number of fields and their component counts, and calcule() then reads and writes through raw
 * pointers without testing them again. A count changed in one must therefore be changed in the
 * other. Where no direction is defined, the outputs are set to zero and no division takes place.
 */
#include <petscsys.h>

#include "modeles/particulaire/ItemsCourbure.h"

#include "champs/ItemChamp.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>

namespace nuv {

namespace {

// The views follow the data file: every process meets the same fault.
#define ARRET_COURBURE(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

} // namespace

// ---------------------------------------------------------------------------
// Normal and tangential tensor

void ISCourbure::prepare()
{
  // The number of fields is tested first because the lines below index them.
  if (nbEntrees() < 2 || nbSorties() < 2)
    ARRET_COURBURE("Erreur : l'item %s attend 2 champs parametres et 2 champs solutions, il en a %zu et %zu\n",
                   nomClasse, nbEntrees(), nbSorties());
  const unsigned d = entree(0).getNbComposantes();
  if (d < 1 || d > 3)
    ARRET_COURBURE("Erreur : l'item %s : le gradient (champ parametre 0) a %u composantes, il en faut 1, 2 ou 3\n",
                   nomClasse, d);
  exigeComposantes(entree(1), 1, "parametre", 1);
  // The order d of the gradient sets both sizes: in 2D the tensor has 4 components and the normal
  // 2.
  exigeComposantes(sortie(0), d * d, "solution", 0);
  exigeComposantes(sortie(1), d, "solution", 1);
}

void ISCourbure::calcule()
{
  const ItemChamp& gradient = entree(0);
  const int d = static_cast<int>(gradient.getNbComposantes());
  const double* g = gradient.getValeurs();
  // The threshold is inversely proportional to the length in input 1: a length of 0.01 gives 0.1,
  // and gradients shorter than that count as having no direction.
  const double seuil = 0.001 / entree(1).getValeurs()[0];
  double* tenseur = sortie(0).getValeurs();
  double* normale = sortie(1).getValeurs();
  double sigma = 0.0;
  for (int i = 0; i < d; ++i) sigma += g[i] * g[i];
  const double nu = std::sqrt(sigma);
  for (int i = 0; i < d * d; ++i) tenseur[i] = 0.0;
  // Written so that a gradient that is not a number gives zeros too, and a
  // zero gradient whatever the length (a length that is not positive puts
  // the threshold at or below 0).
  if (!(nu >= seuil) || nu == 0.0) {
    for (int i = 0; i < d; ++i) normale[i] = 0.0;
    return;
  }
  // For g = (3, 4), sigma is 25 and nu is 5: the normal is (0.6, 0.8) and the tensor has rows
  // (-3.2, 2.4) and (2.4, -1.8). Applied to the normal it gives zero, as only the tangential
  // directions remain, scaled by -nu.
  for (int i = 0; i < d; ++i) normale[i] = g[i] / nu;
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) tenseur[i * d + j] = (g[i] * g[j] - (i == j ? sigma : 0.0)) / nu;
}

// ---------------------------------------------------------------------------
// Ellipse curvature

void ISCourbureEllipse::prepare()
{
  if (nbEntrees() < 4 || nbSorties() < 2)
    ARRET_COURBURE("Erreur : l'item %s attend 4 champs parametres et 2 champs solutions, il en a %zu et %zu\n",
                   nomClasse, nbEntrees(), nbSorties());
  exigeComposantes(entree(0), 2, "parametre", 0);
  exigeComposantes(entree(1), 1, "parametre", 1);
  exigeComposantes(entree(2), 1, "parametre", 2);
  exigeComposantes(entree(3), 2, "parametre", 3);
  exigeComposantes(sortie(0), 1, "solution", 0);
  exigeComposantes(sortie(1), 1, "solution", 1);
}

void ISCourbureEllipse::calcule()
{
  const double* x = entree(0).getValeurs();
  const double k1 = entree(1).getValeurs()[0], k2 = entree(2).getValeurs()[0];
  const double* q = entree(3).getValeurs();
  double* courbure = sortie(0).getValeurs();
  double* terme = sortie(1).getValeurs();
  // Coordinates relative to the centre of the ellipse, fixed at (0.5, 0.5).
  double a = x[0] - 0.5;
  const double b = x[1] - 0.5;
  // The centre has no angle, and w below would be 0 there.
  if (a == 0.0 && b == 0.0) {
    courbure[0] = terme[0] = 0.0;
    return;
  }
  // Semi-axes of the ellipse q[0] a^2 + q[1] b^2 = 1; both coefficients must be positive.
  const double A = 1.0 / std::sqrt(q[0]), B = 1.0 / std::sqrt(q[1]);
  // Points close to the vertical axis are pushed away from it on their own side, 5e-7 becoming
  // 0.0010005; the moved abscissa also enters the sum below. An a of exactly 0 is kept: b / a is
  // then infinite and its arctangent is a quarter turn.
  if (std::fabs(a) < 1e-6) {
    if (a < 0.0) a -= 0.001;
    if (a > 0.0) a += 0.001;
  }
  double theta = std::atan(b / a);
  // This constant, not pi: the angle of the points left of the centre.
  if (a < 0.0) theta -= 3.14159;
  const double xp = -A * std::sin(theta), yp = B * std::cos(theta);
  const double xpp = -A * std::cos(theta), ypp = -B * std::sin(theta);
  // Curvature of the curve (A cos theta, B sin theta) from its first and second derivatives. With
  // q = (4, 4) both semi-axes are 0.5 and the result is 0.25 / 0.125 = 2, the inverse of the
  // radius.
  courbure[0] = (xp * ypp - yp * xpp) / std::pow(xp * xp + yp * yp, 1.5);
  // The second term is proportional to k1, so the sum is skipped; the curvature has already been
  // written.
  if (k1 == 0.0) {
    terme[0] = 0.0;
    return;
  }
  // Q = sum of c B^p a^q A^r b^s over the ten terms.
  struct Terme {
    double c;
    int p, q, r, s;
  };
  // Every exponent of a and b is even, so the sum does not depend on the side of the centre. A
  // power of 0 counts as 1 even for a zero base: with a = 0 only the last two terms remain, with b
  // = 0 only the first two.
  static const Terme termes[] = {{3, 14, 6, 4, 0},   {-3, 12, 6, 6, 0},  {21, 12, 4, 6, 2}, {-39, 10, 4, 8, 2},
                                 {18, 10, 2, 8, 4},  {18, 8, 4, 10, 2},  {-39, 8, 2, 10, 4}, {21, 6, 2, 12, 4},
                                 {-3, 6, 0, 12, 6},  {3, 4, 0, 14, 6}};
  double somme = 0.0;
  for (const Terme& t : termes)
    somme += t.c * std::pow(B, t.p) * std::pow(a, t.q) * std::pow(A, t.r) * std::pow(b, t.s);
  // Strictly positive once the centre has been excluded, so the division by its fifth power is
  // defined.
  const double w = std::pow(B, 4) * a * a + std::pow(A, 4) * b * b;
  terme[0] = k1 * k2 * somme * std::sqrt(w) / std::pow(w, 5);
}

#undef ARRET_COURBURE

// Each curvature item has its own registration function, so one can be registered without the
// other.
void enregistreISCourbure() { enregistreItem<ISCourbure>(); }
void enregistreISCourbureEllipse() { enregistreItem<ISCourbureEllipse>(); }

} // namespace nuv
