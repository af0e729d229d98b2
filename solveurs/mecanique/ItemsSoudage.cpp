#include "solveurs/mecanique/ItemsSoudage.h"

#include "champs/ItemChamp.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>

namespace nuv {

namespace {

double scalaire(const ItemChamp& vue) { return vue.getValeurs()[0]; }

double produitScalaire(const double* a, const double* b, unsigned d)
{
  double s = 0.0;
  for (unsigned i = 0; i < d; ++i) s += a[i] * b[i];
  return s;
}

double norme(const double* a, unsigned d) { return std::sqrt(produitScalaire(a, a, d)); }

// |r|^2 - (r.e/|e|)^2 can fall a few ulps below 0 for a point on the axis.
double distanceAxe(double r2, double z) { return std::sqrt(std::max(r2 - z * z, 0.0)); }

// The angle whose cosine is c, a ratio that rounding may push just past 1.
double angle(double c) { return std::acos(std::clamp(c, -1.0, 1.0)); }

double pi() { return 4.0 * std::atan(1.0); }

// The entry met a zero length that the result divides by.
[[noreturn]] void longueurNulle(const char* item, const char* quoi, int position)
{
  ErreurFatale("Erreur : l'item %s : %s (champ parametre %d) est de longueur nulle\n", item, quoi, position);
}

// The frame of a direction a (d = 2 or 3) and its inverse: V's columns are
// a/|a|, the auxiliary axis t and, in 3D, their normalised cross product.
// False when the frame degenerates: a of zero length, or a residual of the
// (unit) auxiliary vector, or a cross product of two unit vectors, so short
// that its direction is rounding noise.
struct RepereMetrique {
  static constexpr double residuMinimal = 1e-10;
  double V[3][3] = {};
  double inverse[3][3] = {};
  unsigned d = 0;

  bool construit(const double* a, unsigned dimension)
  {
    d = dimension;
    const double na = norme(a, d);
    if (na == 0.0) return false;
    double ah[3] = {}, t[3] = {}, w[3] = {};
    for (unsigned i = 0; i < d; ++i) ah[i] = a[i] / na;
    // A fixed vector, divided by its norm (the squares are exact sums).
    const double f2[3] = {0.565654, -1.4564879, 0.0};
    const double f3[3] = {0.565654, 1.265, -1.4564879};
    const double* f = d == 2 ? f2 : f3;
    const double nf = std::sqrt(d == 2 ? 2.44132145056241 : 4.04154645056241);
    double fh[3] = {};
    for (unsigned i = 0; i < d; ++i) fh[i] = f[i] / nf;
    // The projection takes a itself: t is orthogonal to a only when |a| = 1.
    const double af = produitScalaire(a, fh, d);
    for (unsigned i = 0; i < d; ++i) t[i] = fh[i] - af * ah[i];
    const double nt = norme(t, d);
    if (nt < residuMinimal) return false;
    for (unsigned i = 0; i < d; ++i) t[i] /= nt;
    if (d == 3) {
      w[0] = ah[1] * t[2] - ah[2] * t[1];
      w[1] = ah[2] * t[0] - ah[0] * t[2];
      w[2] = ah[0] * t[1] - ah[1] * t[0];
      const double nw = norme(w, 3);
      if (nw < residuMinimal) return false;
      for (double& c : w) c /= nw;
    }
    for (unsigned i = 0; i < d; ++i) {
      V[i][0] = ah[i];
      V[i][1] = t[i];
      V[i][2] = w[i];
    }
    return inverse2ou3();
  }

  // M := V diag(lambda) V^-1, row by row into m.
  void metrique(const double* lambda, double* m) const
  {
    for (unsigned i = 0; i < d; ++i)
      for (unsigned j = 0; j < d; ++j) {
        double s = 0.0;
        for (unsigned k = 0; k < d; ++k) s += V[i][k] * lambda[k] * inverse[k][j];
        m[i * d + j] = s;
      }
  }

private:
  // By cofactors over the determinant; false when it is 0.
  bool inverse2ou3()
  {
    if (d == 2) {
      const double det = V[0][0] * V[1][1] - V[0][1] * V[1][0];
      if (det == 0.0) return false;
      inverse[0][0] = V[1][1] / det;
      inverse[0][1] = -V[0][1] / det;
      inverse[1][0] = -V[1][0] / det;
      inverse[1][1] = V[0][0] / det;
      return true;
    }
    double cof[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
        cof[i][j] = V[i1][j1] * V[i2][j2] - V[i1][j2] * V[i2][j1];
      }
    const double det = V[0][0] * cof[0][0] + V[0][1] * cof[0][1] + V[0][2] * cof[0][2];
    if (det == 0.0) return false;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) inverse[i][j] = cof[j][i] / det;
    return true;
  }
};

// c I, row by row (d x d values).
void metriqueIsotrope(double c, unsigned d, double* m)
{
  for (unsigned i = 0; i < d; ++i)
    for (unsigned j = 0; j < d; ++j) m[i * d + j] = i == j ? c : 0.0;
}

} // namespace

// ---------------------------------------------------------------------------

void ISFermolisCaviteAppMatiere::prepare()
{
  const unsigned d = entree(0).getNbComposantes();
  exigeParametres(7, {0, 2, 3}, d);
  exigeComposantes(sortie(0), 1, "solution", 0);
}

void ISFermolisCaviteAppMatiere::calcule()
{
  const unsigned d = entree(0).getNbComposantes();
  const double* x = entree(0).getValeurs();
  const double phi = scalaire(entree(1));
  const double* x0 = entree(2).getValeurs();
  const double* e = entree(3).getValeurs();
  const double drapeau = scalaire(entree(4));
  const double R = scalaire(entree(5));
  const double delta = scalaire(entree(6));

  // Outside the active band the axis enters nothing: the point is out.
  if (!(delta >= std::fabs(phi) && phi <= 0.0 && drapeau == 1.0)) {
    sortie(0).getValeurs()[0] = 0.0;
    return;
  }
  const double ne = norme(e, d);
  if (ne == 0.0) longueurNulle(nomClasse, "l'axe de la torche", 3);
  double r2 = 0.0, re = 0.0;
  for (unsigned i = 0; i < d; ++i) {
    const double r = x[i] - x0[i];
    r2 += r * r;
    re += r * e[i];
  }
  const double rho = distanceAxe(r2, re / ne);
  sortie(0).getValeurs()[0] = R >= rho ? 1.0 : 0.0;
}

// ---------------------------------------------------------------------------

void ISFermolisHeatFlux::prepare()
{
  const unsigned d = entree(4).getNbComposantes();
  exigeParametres(9, {2, 3, 4, 5}, d);
  exigeComposantes(sortie(0), 1, "solution", 0);
}

void ISFermolisHeatFlux::calcule()
{
  const double P = scalaire(entree(0));
  const double alpha = std::atan(scalaire(entree(1)));
  const double* x0 = entree(2).getValeurs();
  const double* e = entree(3).getValeurs();
  const unsigned d = entree(4).getNbComposantes();
  const double* x = entree(4).getValeurs();
  const double* n = entree(5).getValeurs();
  const double L = scalaire(entree(6));
  const double R = scalaire(entree(7));
  const double type = scalaire(entree(8));

  // Types other than 1 to 7 give no flux, whatever the axis.
  if (!(type >= 1.0 && type <= 7.0 && type == std::floor(type))) {
    sortie(0).getValeurs()[0] = 0.0;
    return;
  }
  const double ne = norme(e, d);
  if (ne == 0.0) longueurNulle(nomClasse, "l'axe de la source", 3);
  double r2 = 0.0, re = 0.0, rn = 0.0;
  for (unsigned i = 0; i < d; ++i) {
    const double r = x[i] - x0[i];
    r2 += r * r;
    re += r * e[i];
    rn += r * n[i];
  }
  const double nr = std::sqrt(r2);
  const double z = std::fabs(re) / ne;
  const double rho = distanceAxe(r2, z);
  // At the source point the angle is undefined: no cone holds it.
  const bool auSource = nr == 0.0;
  const double theta = auSource ? 0.0 : angle(re / (ne * nr));
  const bool dansCone = !auSource && theta <= alpha;
  const double pi_ = pi();
  // The cosines with the normal, read only by the types that use them
  // once their conditions hold; c_rn is undefined at the source. A normal
  // of zero length (a level set's gradient off its surface) has no cosine:
  // the flux there is 0, as for any point the source does not reach.
  const double nn = norme(n, d);
  const auto cEn = [&] { return nn == 0.0 ? 0.0 : std::fabs(produitScalaire(e, n, d) / (ne * nn)); };
  const auto cRn = [&] { return auSource || nn == 0.0 ? 0.0 : std::fabs(rn / (nr * nn)); };
  const auto disque = [&](double puissance) {
    return 3.0 * puissance / (pi_ * R * R) * std::exp(-3.0 * rho * rho / (R * R));
  };
  const auto gaussienne = [&] { return P / (2.0 * pi_ * R * R) * std::exp(-0.5 * rho * rho / (R * R)); };

  double Q = 0.0;
  if (type == 1.0) {
    if (R >= rho && P != 0.0 && L > z)
      Q = disque(P) * cEn() / 0.95;
    else if (dansCone && R >= rho && P == 0.0 && L > z)
      Q = disque(1.0) * cEn() / 0.95;
  } else if (type == 2.0) {
    if (dansCone && P != 0.0 && L > z) Q = gaussienne();
  } else if (type == 3.0) {
    if (dansCone && P != 0.0 && L > nr) {
      const double e3 = std::exp(-3.0);
      const double normalisation = (1.0 - e3) + (1.0 + 5.0 * e3) * (alpha / 6.0) * (alpha / 6.0);
      Q = 3.0 * P / normalisation / (2.0 * pi_ * r2 * (1.0 - std::cos(alpha))) *
          std::exp(-3.0 * (theta / alpha) * (theta / alpha)) * cRn();
    }
  } else if (type == 4.0) {
    if (dansCone && P != 0.0 && L > nr) {
      const double u = 1.0 - std::cos(alpha);
      Q = P / (pi_ * r2 * u * u) * std::log(std::cos(theta / 2.0) / std::cos(alpha / 2.0)) * 1e-6;
    }
  } else if (type == 5.0) {
    if (dansCone && R >= rho && P != 0.0 && L > z) Q = gaussienne() * cRn() / 0.39347;
  } else if (type == 6.0) {
    if (dansCone && R >= rho && P != 0.0 && L > z) Q = gaussienne() * cEn() / 0.39347;
  } else if (type == 7.0) {
    if (R >= rho && P != 0.0 && L > z) Q = disque(P) * cRn() / 0.95;
  }
  // A negative flux, or one that is not a number, heats nothing.
  sortie(0).getValeurs()[0] = Q > 0.0 ? Q : 0.0;
}

// ---------------------------------------------------------------------------

void ISFermolisForcesMarangoniTensionSurface::prepare()
{
  const unsigned d = sortie(0).getNbComposantes();
  exigeParametres(5, {0, 1}, d);
  exigeComposantes(sortie(1), d, "solution", 1);
}

void ISFermolisForcesMarangoniTensionSurface::calcule()
{
  const unsigned d = sortie(0).getNbComposantes();
  const double* g = entree(0).getValeurs();
  const double* n = entree(1).getValeurs();
  const double kM = scalaire(entree(2));
  const double s3 = scalaire(entree(3));
  const double s4 = scalaire(entree(4));
  double* fM = sortie(0).getValeurs();
  double* fT = sortie(1).getValeurs();
  for (unsigned i = 0; i < d; ++i) fT[i] = n[i] * s4 * s3;
  const double gn = produitScalaire(g, n, d);
  for (unsigned i = 0; i < d; ++i) fM[i] = (g[i] - gn * n[i]) * kM;
}

// ---------------------------------------------------------------------------

void ISFermolisMetriqueEllipsoide::prepare()
{
  const unsigned d = entree(0).getNbComposantes();
  exigeParametres(13, {0, 5, 6, 12}, d);
  exigeComposantes(sortie(0), d == 2 || d == 3 ? d * d : 1, "solution", 0);
  exigeComposantes(sortie(1), 1, "solution", 1);
}

void ISFermolisMetriqueEllipsoide::calcule()
{
  const unsigned d = entree(0).getNbComposantes();
  const double* a = entree(0).getValeurs();
  const double ma = scalaire(entree(1));
  const double mt = scalaire(entree(2));
  const double m0 = scalaire(entree(3));
  const double b = scalaire(entree(4));
  const double* X = entree(5).getValeurs();
  const double* X0 = entree(6).getValeurs();
  const double V1 = scalaire(entree(7));
  const double V2 = scalaire(entree(8));
  const double A1 = scalaire(entree(9));
  const double A2 = scalaire(entree(10));
  const double rMin = scalaire(entree(11));
  const double* D = entree(12).getValeurs();

  // The arc from D to X - X0 at radius max(|X - X0|, r_min); the centre
  // itself lies at angle 0.
  double r2 = 0.0, rD = 0.0;
  for (unsigned i = 0; i < d; ++i) {
    const double r = X[i] - X0[i];
    r2 += r * r;
    rD += r * D[i];
  }
  const double nX = std::sqrt(r2);
  double theta = 0.0;
  if (nX > 0.0) {
    const double nD = norme(D, d);
    if (nD == 0.0) longueurNulle(nomClasse, "la direction de reference", 12);
    theta = angle(rD / (nD * nX));
  }
  const double s = std::fabs(std::max(nX, rMin) * theta);
  const double qIn = (s / A1) * (s / A1) + (b / V1) * (b / V1) - 1.0;
  const double qOut = (s / A2) * (s / A2) + (b / V2) * (b / V2) - 1.0;

  if (d == 2 || d == 3) {
    double* M = sortie(0).getValeurs();
    if (qOut > 0.0) {
      metriqueIsotrope(m0, d, M);
    } else {
      RepereMetrique repere;
      if (!repere.construit(a, d)) longueurNulle(nomClasse, "la direction de raffinement (ou son repere)", 0);
      double F, E;
      if (qIn > 0.0 && qOut < 0.0) {
        // Where the ray from (X0, 0) through (X, |b|) meets the two
        // ellipses, in the in-plane coordinates and |b|.
        const unsigned plan = d - 1;
        double delta2 = 0.0;
        for (unsigned i = 0; i < plan; ++i) delta2 += (X[i] - X0[i]) * (X[i] - X0[i]);
        const double s1 = std::sqrt(delta2 / (A1 * A1) + b * b / (V1 * V1));
        const double s2 = std::sqrt(delta2 / (A2 * A2) + b * b / (V2 * V2));
        double versP1 = 0.0, entreP = 0.0;
        for (unsigned i = 0; i < plan; ++i) {
          const double delta = X[i] - X0[i];
          const double p1 = X0[i] + delta / s1, p2 = X0[i] + delta / s2;
          versP1 += (X[i] - p1) * (X[i] - p1);
          entreP += (p1 - p2) * (p1 - p2);
        }
        const double ab = std::fabs(b);
        versP1 += (ab - ab / s1) * (ab - ab / s1);
        entreP += (ab / s1 - ab / s2) * (ab / s1 - ab / s2);
        // A point off the plane with b = 0 is between the ellipses by its arc
        // but has no ray in the plane (s1 = s2 = 0): it takes the inner
        // ellipse's values rather than 0/0.
        const double lambda = (s1 > 0.0 && s2 > 0.0 && entreP > 0.0) ? std::sqrt(versP1 / entreP) : 0.0;
        F = (m0 - mt) * lambda + mt;
        E = (m0 - ma) * lambda + ma;
      } else if (qIn <= 0.0) {
        F = mt;
        E = ma;
      } else {
        F = 0.0;
        E = 0.0;
      }
      F = std::min(std::max(F, m0), mt);
      E = std::min(std::max(E, m0), ma);
      const double valeurs[3] = {E, F, F};
      repere.metrique(valeurs, M);
    }
  }
  sortie(1).getValeurs()[0] = s;
}

// ---------------------------------------------------------------------------

void ISFermolisMetriqueLS::prepare()
{
  const unsigned d = entree(0).getNbComposantes();
  exigeParametres(7, {0}, d);
  exigeComposantes(sortie(0), d == 2 || d == 3 ? d * d : 1, "solution", 0);
}

void ISFermolisMetriqueLS::calcule()
{
  const unsigned d = entree(0).getNbComposantes();
  if (d != 2 && d != 3) return;
  const double* a = entree(0).getValeurs();
  const double ma = scalaire(entree(1));
  const double mt = scalaire(entree(2));
  const double m0 = scalaire(entree(3));
  const double phi = std::fabs(scalaire(entree(4)));
  const double w = scalaire(entree(5));
  const double g = scalaire(entree(6));
  double* M = sortie(0).getValeurs();
  if (phi < g * w) {
    RepereMetrique repere;
    if (!repere.construit(a, d)) longueurNulle(nomClasse, "la direction de raffinement (ou son repere)", 0);
    double le = ma, lt = mt;
    // The transition zone between |phi| = w and g w (there when g > 1).
    if (phi > w) {
      le = ma + (ma - m0) * (phi - w) / ((1.0 - g) * w);
      lt = mt + (mt - m0) * (phi - w) / ((1.0 - g) * w);
    }
    const double valeurs[3] = {le, lt, lt};
    repere.metrique(valeurs, M);
  } else {
    metriqueIsotrope(m0, d, M);
  }
}

// ---------------------------------------------------------------------------

void ISFermolisMetriqueChamp::prepare()
{
  for (unsigned k = 0; k < 5; ++k) exigeComposantes(entree(k), 1, "parametre", k);
  const unsigned c = sortie(0).getNbComposantes();
  if (c != 1 && c != 4 && c != 9)
    ErreurFatale("Erreur : l'item %s : le champ solution 0 a %u composantes, il en faut 1, 4 ou 9\n", nomClasse, c);
}

void ISFermolisMetriqueChamp::calcule()
{
  const double v = scalaire(entree(0));
  const double l = scalaire(entree(1)) + 1e-6;
  const double u = scalaire(entree(2)) - 1e-6;
  const double m1 = 1.0 / scalaire(entree(3));
  const double m2 = 1.0 / scalaire(entree(4));
  // Bounds that cross leave the upper one the last word.
  double m = m1 + (m2 - m1) * std::sin(pi() / 2.0 * (v - l) / (u - l));
  if (v <= l) m = m1;
  if (v >= u) m = m2;
  const unsigned c = sortie(0).getNbComposantes();
  const unsigned k = c == 4 ? 2 : c == 9 ? 3 : 1;
  metriqueIsotrope(m, k, sortie(0).getValeurs());
}

void enregistreItemsSoudage()
{
  enregistreItem<ISFermolisCaviteAppMatiere>();
  enregistreItem<ISFermolisHeatFlux>();
  enregistreItem<ISFermolisForcesMarangoniTensionSurface>();
  enregistreItem<ISFermolisMetriqueEllipsoide>();
  enregistreItem<ISFermolisMetriqueLS>();
  enregistreItem<ISFermolisMetriqueChamp>();
}

} // namespace nuv
