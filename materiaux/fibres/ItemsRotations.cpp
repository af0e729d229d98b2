/*
 * Computes rotation matrices, conversions between rotation representations, and rotated vectors
 * and tensors at one point, reading inputs and writing outputs by list index. Each item pairs a
 * prepare, which checks list lengths and component counts, with a calcule that indexes raw
 * pointers on the strength of those checks, so prepare has to run first. ISRepresentationRotation
 * turns its input into a 3 x 3 matrix R and derives the other requested representations from R.
 * rotationAxe and rotationPlan supply the matrices of the axis-based items. No calcule changes a
 * member of its item, so points can be treated in any order.
 */
#include "materiaux/fibres/ItemsRotations.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "materiaux/fibres/IndicesTenseurs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

namespace nuv {

namespace {

using std::size_t;

// Both this table and the sizes below are indexed by the enum Representation, so the three orders
// must change together. A name serves twice: as a value of RepInitiale and as the key of an output
// flag.
const char* const nomsRepresentations[5] = {"RotMatrix", "EulerAngles", "EulerAxeAngle", "Quaternions",
                                            "RodriguesParameters"};
const unsigned taillesRepresentations[5] = {9, 3, 4, 4, 3};

// R = cos(t) I + (1 - cos(t)) u u^T + sin(t) [u]x, row by row.
void rotationAxe(const double* u, double t, double* R)
{
  // The formula gives a rotation only for a unit axis u, and nothing here divides by its norm. For
  // u = (0, 0, 1) and t = pi/2, c = 0, s = 1 and v = 1, so R[1] = -1, R[3] = 1 and R[8] = 1: x
  // turns onto y.
  const double c = std::cos(t), s = std::sin(t), v = 1 - c;
  R[0] = u[0] * u[0] * v + c;
  R[1] = u[0] * u[1] * v - u[2] * s;
  R[2] = u[0] * u[2] * v + u[1] * s;
  R[3] = u[0] * u[1] * v + u[2] * s;
  R[4] = u[1] * u[1] * v + c;
  R[5] = u[1] * u[2] * v - u[0] * s;
  R[6] = u[0] * u[2] * v - u[1] * s;
  R[7] = u[1] * u[2] * v + u[0] * s;
  R[8] = u[2] * u[2] * v + c;
}

// Fills four values row by row; for n = 2 the callers' remaining matrix entries stay untouched and
// must not be read.
void rotationPlan(double t, double* R)
{
  R[0] = std::cos(t);
  R[1] = -std::sin(t);
  R[2] = std::sin(t);
  R[3] = std::cos(t);
}

} // namespace

// --- ISRepresentationRotation ------------------------------------------------------

ISRepresentationRotation::ISRepresentationRotation(ManagerDeFichier* bloc)
{
  if (!bloc->existeCle(std::string("RepInitiale")))
    ErreurFatalePartagee(true, "Probleme : Pas de mot cle RepInitiale dans ISRepresentationRotation !\n");
  const std::string nom = lireMot(*bloc, "RepInitiale", "");
  for (int r = 0; r < 5; ++r)
    if (nom == nomsRepresentations[r]) initiale = static_cast<Representation>(r);
  // An unknown name would leave every output unwritten without a word.
  if (initiale == Aucune)
    ErreurFatalePartagee(true, "Erreur : l'item %s : RepInitiale %s n'est pas une representation connue\n",
                         nomClasse, nom.c_str());
  pi = 4.0 * std::atan(1.0);
  int somme = 0;
  for (int r = 0; r < 5; ++r) {
    sorties[r] = lireEntier(*bloc, nomsRepresentations[r], 0);
    somme += sorties[r];
  }
  degre = lireEntier(*bloc, "Degre", 0);
  epsilon = lireReel(*bloc, "Precision", 1e-6);
  // Input angles are divided by echelle and output angles multiplied by it, so the trigonometry
  // works in radians throughout: 90 degrees / 57.29578 = 1.5708. Without Degre 1 the factor stays
  // 1.
  if (degre == 1) echelle = 180.0 / pi;
  if (somme == 0) {
    std::printf("Aucun choix concernant la representation en sortie: la sortie sera de type EulerAngles\n");
    sorties[EulerAngles] = 1;
  }
}

void ISRepresentationRotation::prepare()
{
  if (initiale == Aucune) return;
  size_t n = 0;
  // Only the flag value 1 selects an output. The second loop gives the outputs consecutive indices
  // in enum order, and calcule relies on the same numbering.
  for (int r = 0; r < 5; ++r)
    if (sorties[r] == 1) ++n;
  exigeListes(1, n);
  exigeEntree(0, taillesRepresentations[initiale]);
  size_t k = 0;
  for (int r = 0; r < 5; ++r)
    if (sorties[r] == 1) exigeSortie(k++, taillesRepresentations[r]);
}

void ISRepresentationRotation::calcule()
{
  if (initiale == Aucune) return;
  const double* e = entree(0).getValeurs();
  double R[9] = {};
  double axe[3] = {0, 0, 0}, omega = 0;
  switch (initiale) {
  case RotMatrix: std::copy(e, e + 9, R); break;
  case EulerAngles: {
    // The last row is (s1 S, c1 S, C) and the last column (S s2, -S c2, C). The extraction of
    // Euler angles further down reads the three angles back from exactly these entries.
    const double c1 = std::cos(e[0] / echelle), s1 = std::sin(e[0] / echelle);
    const double C = std::cos(e[1] / echelle), S = std::sin(e[1] / echelle);
    const double c2 = std::cos(e[2] / echelle), s2 = std::sin(e[2] / echelle);
    const double m[9] = {c1 * c2 - s1 * C * s2, -s1 * c2 - c1 * C * s2, S * s2,
                         c1 * s2 + s1 * C * c2, -s1 * s2 + c1 * C * c2, -S * c2,
                         s1 * S,                c1 * S,                 C};
    std::copy(m, m + 9, R);
    break;
  }
  case EulerAxeAngle: {
    const double norme = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    // The axis may have any nonzero length, since rotationAxe needs a unit one; (0, 0, 2) becomes
    // (0, 0, 1).
    for (int i = 0; i < 3; ++i) axe[i] = e[i] / norme;
    omega = e[3] / echelle;
    rotationAxe(axe, omega, R);
    break;
  }
  case Quaternions: {
    const double q0 = e[0], q1 = e[1], q2 = e[2], q3 = e[3];
    // These entries form a rotation for a quaternion of norm 1; the input is used as given,
    // without normalisation.
    const double m[9] = {1 - 2 * (q1 * q1 + q2 * q2), 2 * (q0 * q1 - q3 * q2),     2 * (q0 * q2 + q3 * q1),
                         2 * (q0 * q1 + q3 * q2),     1 - 2 * (q0 * q0 + q2 * q2), 2 * (q1 * q2 - q3 * q0),
                         2 * (q0 * q2 - q3 * q1),     2 * (q1 * q2 + q3 * q0),     1 - 2 * (q0 * q0 + q1 * q1)};
    std::copy(m, m + 9, R);
    break;
  }
  case RodriguesParameters: {
    const double r1 = e[0], r2 = e[1], r3 = e[2];
    // h is 1 + tan^2 of the half angle and replaces any trigonometric call. For (0, 0, 1), h = 2,
    // R[0] = 1 - 2/2 = 0 and R[3] = 2/2 = 1, a quarter turn about the third axis.
    const double h = 1 + r1 * r1 + r2 * r2 + r3 * r3;
    const double m[9] = {1 - 2 * (r2 * r2 + r3 * r3) / h, 2 * (r1 * r2 - r3) / h,          2 * (r2 + r1 * r3) / h,
                         2 * (r3 + r1 * r2) / h,          1 - 2 * (r1 * r1 + r3 * r3) / h, 2 * (r2 * r3 - r1) / h,
                         2 * (r1 * r3 - r2) / h,          2 * (r1 + r2 * r3) / h,          1 - 2 * (r1 * r1 + r2 * r2) / h};
    std::copy(m, m + 9, R);
    break;
  }
  case Aucune: return;
  }

  // The angle of R and the axis vector w = (R32 - R23, R13 - R31, R21 - R12).
  const double tau = std::min(3.0, std::max(-1.0, R[0] + R[4] + R[8]));
  const double w[3] = {R[7] - R[5], R[2] - R[6], R[3] - R[1]};
  const double sigma = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  // For a rotation, w = 2 sin(theta) u, so sigma = 2 sin(theta) and tau - 1 = 2 cos(theta). Since
  // sigma is not negative, atan2 yields theta in [0, pi], and the sense of rotation is carried by
  // the direction of w. The clamp on the trace keeps c in [-2, 1] under rounding.
  const double theta = std::atan2(sigma, tau - 1);
  const double c = (tau - 1) / 2;
  // The threshold applies to the cosine, not to the angle: with 1e-6, angles below about
  // sqrt(2e-6) = 0.0014 rad count as null. Both special cases are needed because w vanishes at 0
  // and at pi and no longer gives a direction.
  const bool nulle = std::fabs(c - 1) < epsilon;
  const bool demiTour = std::fabs(c + 1) < epsilon;
  // The axis of a half turn from the diagonal (rounding may bring a square
  // slightly below 0: it counts as 0).
  double k[3] = {0, 0, 0};
  if (demiTour) {
    const auto racine = [](double x) { return 0.5 * std::sqrt(std::max(0.0, x)); };
    // At a half turn R = 2 u u^T - I, so the bracket equals 4 u1^2 and k[0] is |u1|. The
    // off-diagonal sums then give the other components with matching signs. When u1 is too small
    // to divide by, the same is tried from u2, then u3. The overall sign is free, as u and -u
    // describe the same half turn.
    k[0] = racine(1 + R[0] - R[4] - R[8]);
    if (std::fabs(k[0]) >= epsilon) {
      k[1] = (R[1] + R[3]) / (4 * k[0]);
      k[2] = (R[2] + R[6]) / (4 * k[0]);
    } else {
      k[1] = racine(1 + R[4] - R[0] - R[8]);
      if (std::fabs(k[1]) >= epsilon)
        k[2] = (R[5] + R[7]) / (4 * k[1]);
      else
        k[2] = racine(1 + R[8] - R[0] - R[4]);
    }
  }

  size_t numero = 0;
  if (sorties[RotMatrix] == 1) std::copy(R, R + 9, sortie(numero++).getValeurs());
  if (sorties[EulerAngles] == 1) {
    double* s = sortie(numero++).getValeurs();
    if (initiale == EulerAngles) {
      std::copy(e, e + 3, s);
    } else if (std::fabs(R[8] - 1) < epsilon) {
      // With Phi near 0 the two z rotations share an axis and only phi1 + phi2 is determined; the
      // sum goes into the first angle and the third is set to 0. With Phi near pi only phi1 - phi2
      // is determined, hence the minus sign on R[3] in the next branch.
      s[0] = echelle * std::atan2(R[3], R[0]);
      s[1] = 0;
      s[2] = 0;
    } else if (std::fabs(R[8] + 1) < epsilon) {
      s[0] = echelle * std::atan2(-R[3], R[0]);
      s[1] = echelle * pi;
      s[2] = 0;
    } else {
      // sin(Phi) is taken as positive, which puts Phi in (0, pi) and lets atan2 cancel the common
      // factor sin(Phi) in both other angles.
      s[0] = echelle * std::atan2(R[6], R[7]);
      s[1] = echelle * std::atan2(std::sqrt(R[6] * R[6] + R[7] * R[7]), R[8]);
      s[2] = echelle * std::atan2(R[2], -R[5]);
    }
  }
  if (sorties[EulerAxeAngle] == 1) {
    double* s = sortie(numero++).getValeurs();
    if (initiale == EulerAxeAngle) {
      // The axis goes out in its normalised form, not with the length it had on input.
      std::copy(axe, axe + 3, s);
      s[3] = echelle * omega;
    } else {
      if (nulle) {
        // A null rotation has no axis of its own, so a fixed unit vector is written in place of
        // 0/0.
        s[0] = 1;
        s[1] = 0;
        s[2] = 0;
      } else if (demiTour) {
        std::copy(k, k + 3, s);
      } else {
        for (int i = 0; i < 3; ++i) s[i] = w[i] / (2 * std::sin(theta));
      }
      s[3] = echelle * theta;
    }
  }
  if (sorties[Quaternions] == 1) {
    double* s = sortie(numero++).getValeurs();
    if (initiale == Quaternions) {
      std::copy(e, e + 4, s);
    } else {
      const double q3 = std::cos(theta / 2);
      // w / (4 cos(theta/2)) equals sin(theta/2) u. The divisor vanishes at a half turn, where
      // sin(theta/2) is 1 and the axis k itself is the vector part.
      for (int i = 0; i < 3; ++i) s[i] = nulle ? 0.0 : demiTour ? k[i] : w[i] / (4 * q3);
      s[3] = q3;
    }
  }
  if (sorties[RodriguesParameters] == 1) {
    double* s = sortie(numero++).getValeurs();
    if (initiale == RodriguesParameters) {
      std::copy(e, e + 3, s);
    } else {
      for (int i = 0; i < 3; ++i) s[i] = nulle ? 0.0 : w[i] * std::tan(theta / 2) / (2 * std::sin(theta));
    }
  }
}

// --- ISMatriceRotation -------------------------------------------------------------

void ISMatriceRotation::prepare()
{
  exigeListes(3, 1);
  const unsigned n = entree(0).getNbComposantes();
  if (n != 2 && n != 3) fibres::refuseDimension(nomClasse, static_cast<int>(n), "2 ou 3");
  exigeEntreesScalaires(nbEntrees() >= 4 ? 4 : 3);
  exigeSortie(0, n * n);
}

void ISMatriceRotation::calcule()
{
  const unsigned n = entree(0).getNbComposantes();
  const double* u = entree(0).getValeurs();
  const double w = entree(1).getValeurs()[0];
  const double t = w * entree(2).getValeurs()[0];
  // The flag is truncated toward zero: 0.7 asks for the matrix.
  const bool derivee = nbEntrees() >= 4 && std::fabs(entree(3).getValeurs()[0]) >= 1.0;
  double* R = sortie(0).getValeurs();
  const double c = std::cos(t), s = std::sin(t);
  if (!derivee) {
    if (n == 2)
      rotationPlan(t, R);
    else
      rotationAxe(u, t, R);
    return;
  }
  if (n == 2) {
    // Derivative with respect to time, not angle, hence the factor w. For w = 2 and t = 0 it gives
    // {0, -2, 2, 0}. The three-dimensional matrix below is w (cos [u]x - sin (I - u u^T)), again
    // for a unit axis.
    const double m[4] = {-w * s, -w * c, w * c, -w * s};
    std::copy(m, m + 4, R);
    return;
  }
  const double m[9] = {-w * (1 - u[0] * u[0]) * s,        w * (u[0] * u[1] * s - u[2] * c), w * (u[0] * u[2] * s + u[1] * c),
                       w * (u[0] * u[1] * s + u[2] * c), -w * (1 - u[1] * u[1]) * s,        w * (u[1] * u[2] * s - u[0] * c),
                       w * (u[0] * u[2] * s - u[1] * c), w * (u[1] * u[2] * s + u[0] * c), -w * (1 - u[2] * u[2]) * s};
  std::copy(m, m + 9, R);
}

// --- ISRotationGenerale ------------------------------------------------------------

void ISRotationGenerale::prepare()
{
  exigeListes(5, 2);
  const unsigned n = entree(0).getNbComposantes();
  if (n != 2 && n != 3) fibres::refuseDimension(nomClasse, static_cast<int>(n), "2 ou 3");
  exigeEntree(1, n * n);
  // In the plane an axis or point with 2 components is accepted as it is; any other size must be
  // 3, because calcule then uses the three-dimensional translation formula.
  for (size_t i = 2; i < 4; ++i)
    if (n == 3 || entree(i).getNbComposantes() != 2) exigeEntree(i, 3);
  exigeEntreesScalaires(5);
  exigeSortie(0, n);
  exigeSortie(1, n * n);
}

void ISRotationGenerale::calcule()
{
  const unsigned n = entree(0).getNbComposantes();
  const double* x = entree(0).getValeurs();
  const double* S = entree(1).getValeurs();
  const double* u = entree(2).getValeurs();
  const double* p = entree(3).getValeurs();
  const double theta = entree(4).getValeurs()[0];
  double R[9];
  if (n == 2)
    rotationPlan(theta, R);
  else
    rotationAxe(u, theta, R);
  double* Sp = sortie(1).getValeurs();
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < n; ++j) {
      // The row index k runs over both factors, which makes this the transpose of R times S. S is
      // not turned from both sides.
      double v = 0;
      for (unsigned k = 0; k < n; ++k) v += R[k * n + i] * S[k * n + j];
      Sp[i * n + j] = v;
    }
  double t[3];
  if (n == 2 && (entree(2).getNbComposantes() == 2 || entree(3).getNbComposantes() == 2)) {
    // In the plane, about the out-of-plane direction through p.
    t[0] = p[0] - (R[0] * p[0] + R[1] * p[1]);
    t[1] = p[1] - (R[2] * p[0] + R[3] * p[1]);
  } else {
    // This is (I - R) p written out for a unit axis. It also serves n = 2 when axis and point both
    // have 3 components; there it agrees with the in-plane R for u = (0, 0, 1), and t[2] goes
    // unused.
    const double c = 1 - std::cos(theta), s = std::sin(theta);
    t[0] = (p[0] * (u[1] * u[1] + u[2] * u[2]) - u[0] * (p[1] * u[1] + p[2] * u[2])) * c + (p[1] * u[2] - p[2] * u[1]) * s;
    t[1] = (p[1] * (u[0] * u[0] + u[2] * u[2]) - u[1] * (p[0] * u[0] + p[2] * u[2])) * c + (p[2] * u[0] - p[0] * u[2]) * s;
    t[2] = (p[2] * (u[0] * u[0] + u[1] * u[1]) - u[2] * (p[0] * u[0] + p[1] * u[1])) * c + (p[0] * u[1] - p[1] * u[0]) * s;
  }
  double* xp = sortie(0).getValeurs();
  for (unsigned i = 0; i < n; ++i) {
    // Adding t keeps the points of the axis fixed. With theta = pi/2, p = (1, 0) and x = (2, 0): t
    // = (1, -1), R x = (0, 2), and the result is (1, 1).
    double v = t[i];
    for (unsigned j = 0; j < n; ++j) v += R[i * n + j] * x[j];
    xp[i] = v;
  }
}

// --- ISCalculVitesseRotation -------------------------------------------------------

void ISCalculVitesseRotation::prepare()
{
  exigeListes(4, 1);
  const unsigned n = entree(0).getNbComposantes();
  if (n != 2 && n != 3) fibres::refuseDimension(nomClasse, static_cast<int>(n), "2 ou 3");
  if (n == 3) exigeEntree(1, 3);
  exigeEntree(2, n);
  exigeEntreesScalaires(4);
  exigeSortie(0, n);
}

void ISCalculVitesseRotation::calcule()
{
  const unsigned n = entree(0).getNbComposantes();
  const double* x = entree(0).getValeurs();
  const double* c = entree(2).getValeurs();
  const double w = entree(3).getValeurs()[0];
  double* V = sortie(0).getValeurs();
  // Returns before input 1 is touched, since prepare checks the axis only for n = 3.
  if (n < 3) {
    V[0] = -w * (x[1] - c[1]);
    V[1] = w * (x[0] - c[0]);
    return;
  }
  const double* a = entree(1).getValeurs();
  const double O[3] = {w * a[0], w * a[1], w * a[2]};
  const double d[3] = {x[0] - c[0], x[1] - c[1], x[2] - c[2]};
  V[0] = O[1] * d[2] - O[2] * d[1];
  V[1] = O[2] * d[0] - O[0] * d[2];
  V[2] = O[0] * d[1] - O[1] * d[0];
}

// --- ISRotationHPP -----------------------------------------------------------------

void ISRotationHPP::prepare()
{
  exigeListes(3, 3);
  const unsigned nb = entree(0).getNbComposantes();
  const auto n = static_cast<unsigned>(fibres::ordreTenseurPlein(nb));
  if (n == 0)
    ErreurFatalePartagee(true, "Erreur : l'item %s : le champ parametre 0 a %u composantes, ce n'est pas un tenseur carre\n",
                         nomClasse, nb);
  // A vector field may hold 16 or 81 values: the gradient of a rotation has
  // at most three dimensions.
  if (n > 3) fibres::refuseDimension(nomClasse, static_cast<int>(n), "1 a 3");
  // n is at most 3 from here on, which the fixed array of 9 values in calcule depends on.
  exigeEntree(1, n);
  exigeEntree(2, n * n);
  exigeSortie(0, n * n);
  exigeSortie(1, n);
  exigeSortie(2, n * n);
}

void ISRotationHPP::calcule()
{
  const auto n = static_cast<unsigned>(fibres::ordreTenseurPlein(entree(0).getNbComposantes()));
  const double* G = entree(0).getValeurs();
  const double* b = entree(1).getValeurs();
  const double* S = entree(2).getValeurs();
  double* R = sortie(0).getValeurs();
  double* Rb = sortie(1).getValeurs();
  double* RSRt = sortie(2).getValeurs();
  // Only the antisymmetric part of G enters, so R is a rotation to first order. For n = 2 with G12
  // = 0.02 alone, R = (1, 0.01; -0.01, 1) and R R^T = 1.0001 I: the error is of second order in G.
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < n; ++j) R[i * n + j] = (i == j ? 1.0 : 0.0) + 0.5 * (G[i * n + j] - G[j * n + i]);
  for (unsigned i = 0; i < n; ++i) {
    double v = 0;
    for (unsigned j = 0; j < n; ++j) v += R[i * n + j] * b[j];
    Rb[i] = v;
  }
  double RS[9];
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < n; ++j) {
      double v = 0;
      for (unsigned k = 0; k < n; ++k) v += R[i * n + k] * S[k * n + j];
      RS[i * n + j] = v;
    }
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < n; ++j) {
      double v = 0;
      // R[j * n + k] is entry (k, j) of the transpose, so the product closes as R S R^T without
      // storing R^T.
      for (unsigned k = 0; k < n; ++k) v += RS[i * n + k] * R[j * n + k];
      RSRt[i * n + j] = v;
    }
}

// --- ISOrientationPomPomShear ------------------------------------------------------

void ISOrientationPomPomShear::prepare()
{
  exigeListes(2, 1);
  exigeEntreesScalaires(2);
  const unsigned nb = sortie(0).getNbComposantes();
  if (nb != 3 && nb != 6)
    ErreurFatalePartagee(true, "Erreur : l'item %s : le champ solution 0 a %u composantes, il en faut 3 ou 6\n",
                         nomClasse, nb);
}

void ISOrientationPomPomShear::calcule()
{
  const double W = entree(0).getValeurs()[0] * entree(1).getValeurs()[0];
  double* s = sortie(0).getValeurs();
  const double tiers = 1.0 / 3.0;
  if (sortie(0).getNbComposantes() == 3) {
    if (W == 0) {
      // The formulas are 0/0 here; their limit is the isotropic tensor.
      s[0] = 0.5;
      s[1] = 0;
      s[2] = 0.5;
      return;
    }
    // The argument of the cube root is positive for negative W too: it and its value at -W
    // multiply to 64. Hence S12 changes sign with W while S11 does not. For W = 1, r is about
    // 6.14, S12 about 0.233 and S11 about 0.659.
    const double r = std::pow(8 + 108 * W * W + 12 * std::sqrt(3.0) * W * std::sqrt(4 + 27 * W * W), tiers);
    const double S12 = (r - 2) * (r - 2) / (12 * W * r);
    const double S11 = (1 + 4 * W * S12) / (2 * (1 + 2 * W * S12));
    s[0] = S11;
    s[1] = S12;
    // The trace is 1 by construction.
    s[2] = 1 - S11;
    return;
  }
  if (W == 0) {
    const double m[6] = {tiers, 0, 0, tiers, 0, tiers};
    std::copy(m, m + 6, s);
    return;
  }
  const double r = std::pow(1 + 9 * W * W + 3 * W * std::sqrt(2 + 9 * W * W), tiers);
  const double S12 = (r - 1) * (r - 1) / (6 * W * r);
  const double S11 = (1 + 6 * W * S12) / (3 * (1 + 2 * W * S12));
  const double S22 = 1 / (3 * (1 + 2 * W * S12));
  // The third diagonal term comes from the trace and equals S22 algebraically. For W = 1, r is
  // about 2.71, S12 about 0.180, S11 about 0.510 and the other two about 0.245.
  const double m[6] = {S11, S12, 0, S22, 0, 1 - S11 - S22};
  std::copy(m, m + 6, s);
}

} // namespace nuv
