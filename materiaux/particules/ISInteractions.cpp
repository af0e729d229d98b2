/*
 * Computes the force, and on request the torque, that a particle receives from another particle or
 * from a wall. The constructor reads the mode and its tolerance, prepare checks the sizes of the
 * views once, and calcule then reads them unchecked at each entry. In pair mode calcule picks the
 * image of A nearest to B, and the sphere and fibre cases all reduce to forceSpheres between two
 * points. The shape codes typeA and typeB are members that calcule must set before it calls the
 * force methods.
 */
#include "materiaux/particules/ISInteractions.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace nuv {

namespace {

// Clamps t to [-h, h], h being a half-length and so not negative: t = 3 with h = 2 gives 2.
double borneInteractions(double t, double h) { return std::min(std::max(t, -h), h); }

// A contact range: the laws divide by its square.
double toleranceRequise(ManagerDeFichier* bloc, const char* cle)
{
  if (bloc == nullptr || !bloc->existeCle(std::string(cle)))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ISInteractions sans cle %s\n", cle);
  double x = 0.0;
  bloc->lireCleFormatee(x, std::string(cle));
  // Written as a negated comparison so that a NaN is refused along with zero and negative values.
  if (!(x > 0.0))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ISInteractions : %s %g, il faut une valeur positive\n",
                         cle, x);
  return x;
}

} // namespace

ISInteractions::ISInteractions(ManagerDeFichier* bloc)
{
  facteurForce = lireReel(*bloc, "FacteurForce", 1.0);
  if (!bloc->existeCle(std::string("Dimension")))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ISInteractions sans cle Dimension\n");
  dimension = lireEntier(*bloc, "Dimension", 0);
  if (dimension != 2 && dimension != 3)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ISInteractions : Dimension %d, il faut 2 ou 3\n",
                         dimension);
  couple = lireReel(*bloc, "Couple", 0.0);
  if (bloc->existeCle(std::string("TypeInteraction"))) {
    typeInteraction = lireReel(*bloc, "TypeInteraction", 0.0);
    periodicite = lireEntier(*bloc, "Periodicite", 0);
    // The mode shifts the positions of the parameters that follow it.
    if (periodicite < 0 || periodicite > 2)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ISInteractions : Periodicite %d, il faut 0, 1 ou 2\n",
                           periodicite);
    toleranceParticules = toleranceRequise(bloc, "ToleranceParticules");
  } else {
    typeInteraction = 0.0;
    toleranceParoi = toleranceRequise(bloc, "ToleranceParoi");
  }
}

void ISInteractions::prepare()
{
  // A default-constructed item still has dimension 0 and never went through the constructor's
  // check.
  if (dimension != 2 && dimension != 3)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ISInteractions : Dimension %d, il faut 2 ou 3\n",
                         dimension);
  const unsigned d = static_cast<unsigned>(dimension);
  const int k = periodicite;
  // The highest position pair mode reads is k + 7, which is 9 in sheared mode and 7 without
  // periodicity.
  if (typeInteraction != 0.0) {
    (void)entree(static_cast<std::size_t>(k + 7));
    exigeParametres({0, 1}, d);
    if (k >= 1) exigeParametres({2}, d);
    if (k == 2) exigeParametres({3}, 1);
    exigeParametres({k + 2, k + 3, k + 4, k + 5}, 1);
    exigeParametres({k + 6, k + 7}, d);
  } else {
    // The views of a fibre's ends, 6 to 9, are not required here: the shape code is a value of the
    // entry, so forceParoi checks them once it has met a fibre.
    exigeParametres({1, 2, 4}, 1);
    exigeParametres({3, 5}, d);
  }
  exigeSolution(0, d);
  if (couple == 1.0) exigeSolution(1, d == 3 ? 3 : 1);
}

// In two dimensions only r[0] is written. In three, r must not overlap a or b, since r[0] is
// stored before a[0] and b[0] are read again.
void ISInteractions::produitVectoriel(const double* a, const double* b, double* r) const
{
  if (dimension == 2) {
    r[0] = a[0] * b[1] - a[1] * b[0];
    return;
  }
  r[0] = a[1] * b[2] - a[2] * b[1];
  r[1] = a[2] * b[0] - a[0] * b[2];
  r[2] = a[0] * b[1] - a[1] * b[0];
}

// Gives the position along the first line of its closest approach to the second, w going from the
// first centre to the second. The axes u and v must be unit vectors. It solves the two conditions
// that the joining segment be perpendicular to both axes; for perpendicular axes c = 0 and the
// result is simply w.u. Parallel axes make den zero and return 0 instead of dividing.
double ISInteractions::parametreApprocheMinimale(const double* w, const double* u, const double* v, int d)
{
  double c = 0.0, wu = 0.0, wv = 0.0;
  for (int i = 0; i < d; ++i) {
    c += u[i] * v[i];
    wu += w[i] * u[i];
    wv += w[i] * v[i];
  }
  const double den = 1.0 - c * c;
  return den == 0.0 ? 0.0 : (wu - c * wv) / den;
}

// The orientation vector carries the fibre's length as well as its direction: (3, 4) gives L = 5
// and u = (0.6, 0.8). A null vector is refused before the division.
double ISInteractions::axe(int position, double* u) const
{
  const double* o = valeurs(position);
  double L = 0.0;
  for (int i = 0; i < dimension; ++i) L += o[i] * o[i];
  L = std::sqrt(L);
  if (L == 0.0) refuseOrientationNulle(nomClasse, Particules::fibre, position);
  for (int i = 0; i < dimension; ++i) u[i] = o[i] / L;
  return L;
}

ISInteractions::Effort ISInteractions::forceSpheres(const double* p, const double* q, double ra, double rb,
                                                    int loi) const
{
  Effort r;
  const double c = distancePoints(p, q);
  // Coincident centres give no direction.
  if (c == 0.0) return r;
  // The gap g between the surfaces is negative when the spheres overlap. A positive f points from
  // p to q, a negative one from q to p.
  const double g = c - (ra + rb), t = toleranceParticules;
  double f = 0.0;
  if (loi == 1) {
    // The force fades to zero at g = t and equals FacteurForce at contact: with t = 0.1, g = 0.05
    // and a factor of 1, f = 0.05^2 / 0.1^2 = 0.25.
    if (g < t) f = facteurForce * (g - t) * (g - t) / (t * t);
  } else if (loi == 2) {
    // The lubrication law is singular at contact: no force at a zero gap.
    const double x = (ra + rb) / 20.0;
    if (g == 0.0)
      f = 0.0;
    else if (x < g && g < t)
      f = -0.5 * (1.0 - x / g) / (g * g);
    else if (g < x && g < t)
      f = 0.5 * (1.0 - x / g) / (g * g * g * g);
  }
  for (int i = 0; i < dimension; ++i) r.v[i] = f * (q[i] - p[i]) / c;
  return r;
}

ISInteractions::Effort ISInteractions::forceSphereFibre(const double* p, const double* q, double rs, double rf,
                                                        double L, const double* u) const
{
  Effort r;
  double m = 0.0;
  for (int i = 0; i < dimension; ++i) m += (p[i] - q[i]) * u[i];
  m = borneInteractions(m, 0.5 * L + rf);
  double c[3], cq[3];
  for (int i = 0; i < dimension; ++i) {
    // The offset from the fibre's centre is kept apart from the point itself because it is the
    // lever arm of the torque below.
    cq[i] = m * u[i];
    c[i] = q[i] + cq[i];
  }
  const double d = distancePoints(p, c);
  if (d - rs - rf > toleranceParticules) return r;
  // Contacts with a fibre use law 1 whatever the value of "TypeInteraction".
  r = forceSpheres(p, c, rs, rf, 1);
  produitVectoriel(cq, r.v, r.v + dimension);
  return r;
}

ISInteractions::Effort ISInteractions::forceFibres(const double* p, const double* q, double ra, double rb, double La,
                                                   double Lb, const double* ua, const double* ub) const
{
  Effort r;
  if (distancePoints(p, q) > 0.5 * (ra + rb + La + Lb) + toleranceParticules) return r;
  double x[3] = {0, 0, 0};
  produitVectoriel(ua, ub, x);
  const double s = dimension == 2 ? std::fabs(x[0]) : std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  double ta, tb;
  double w[3], wm[3];
  for (int i = 0; i < dimension; ++i) {
    w[i] = q[i] - p[i];
    wm[i] = -w[i];
  }
  if (s != 0.0) {
    ta = borneInteractions(parametreApprocheMinimale(w, ua, ub, dimension), 0.5 * La);
    // The same formula with the roles exchanged, so the centre vector must change sign too.
    tb = borneInteractions(parametreApprocheMinimale(wm, ub, ua, dimension), 0.5 * Lb);
  } else {
    // Parallel axes, exactly or through rounding: A's point facing B's
    // centre, B's centre.
    ta = borneInteractions(produitScalaire(w, ua), 0.5 * La);
    tb = 0.0;
  }
  double Pa[3], Pb[3], bras[3];
  for (int i = 0; i < dimension; ++i) {
    bras[i] = ta * ua[i];
    Pa[i] = p[i] + bras[i];
    Pb[i] = q[i] + tb * ub[i];
  }
  r = forceSpheres(Pa, Pb, ra, rb, 1);
  // The arm starts at A's centre p, hence a torque about p. It lands right after the force: at
  // v[2] in two dimensions, at v[3] to v[5] in three.
  produitVectoriel(bras, r.v, r.v + dimension);
  if (dimension == 2) r.v[3] = 0.0;
  return r;
}

ISInteractions::Effort ISInteractions::forceEntreParticules(const double* p, const double* q) const
{
  Effort r;
  // Centres this close give no usable direction, so the effort stays zero.
  if (distancePoints(p, q) <= 1e-5) return r;
  const int k = periodicite;
  const double ra = valeur(k + 4), rb = valeur(k + 5);
  double ua[3], ub[3];
  if (typeA == 1 && typeB == 1) return forceSpheres(p, q, ra, rb, static_cast<int>(typeInteraction));
  if (typeA == 1 && typeB == 2) {
    const double Lb = axe(k + 7, ub);
    return forceSphereFibre(p, q, ra, rb, Lb, ub);
  }
  if (typeA == 2 && typeB == 1) {
    const double La = axe(k + 6, ua);
    r = forceSphereFibre(q, p, rb, ra, La, ua);
    // The fibre took the second role in that call, so r holds the force on the sphere B; A
    // receives the opposite one.
    for (int i = 0; i < dimension; ++i) r.v[i] = -r.v[i];
    for (int i = dimension; i < 6; ++i) r.v[i] = 0.0;
    return r;
  }
  if (typeA == 2 && typeB == 2) {
    const double La = axe(k + 6, ua), Lb = axe(k + 7, ub);
    return forceFibres(p, q, ra, rb, La, Lb, ua, ub);
  }
  // An unknown pair of codes is printed and gives a zero effort; the run goes on.
  std::printf("probleme de geometrie\n");
  std::printf("geometrie1 = %d\n", typeA);
  std::printf("geometrie2 = %d\n", typeB);
  return r;
}

ISInteractions::Effort ISInteractions::forceParoi() const
{
  Effort r;
  if (typeA != 1 && typeA != 2) return r;
  const double rayon = valeur(2), tw = toleranceParoi;
  // One point's share, from the views ps (distance) and pn (direction). The absolute value makes
  // both sides of the wall alike. With s = 1.05, radius 1, tw = 0.1 and a factor of 1, e = 0.05
  // and the force is -0.25 n.
  const auto contribution = [&](int ps, int pn, double* f) {
    const double e = std::fabs(valeur(ps)) - rayon;
    const double* n = valeurs(pn);
    const double a = e < tw ? facteurForce * (e - tw) * (e - tw) / (tw * tw) : 0.0;
    for (int i = 0; i < dimension; ++i) f[i] = -a * n[i];
  };
  contribution(4, 5, r.v);
  if (typeA != 2) return r;
  const unsigned d = static_cast<unsigned>(dimension);
  // These checks must come before the ends' views are read, because valeur and valeurs do not test
  // the position.
  exigeParametres({6, 8}, 1);
  exigeParametres({7, 9}, d);
  double u[3];
  const double L = axe(3, u);
  double bras[3];
  for (int i = 0; i < dimension; ++i) bras[i] = 0.5 * L * u[i];
  // The ends lie at +bras and -bras from the centre; one cross product serves both, with its sign
  // flipped for the second. The centre's own force has no arm and adds no torque.
  for (int bout = 0; bout < 2; ++bout) {
    double f[3] = {0, 0, 0}, m[3] = {0, 0, 0};
    contribution(6 + 2 * bout, 7 + 2 * bout, f);
    produitVectoriel(bras, f, m);
    const double signe = bout == 0 ? 1.0 : -1.0;
    for (int i = 0; i < dimension; ++i) r.v[i] += f[i];
    for (int i = 0; i < (dimension == 2 ? 1 : 3); ++i) r.v[dimension + i] += signe * m[i];
  }
  return r;
}

void ISInteractions::calcule()
{
  Effort r;
  const int d = dimension;
  if (typeInteraction != 0.0) {
    const int k = periodicite;
    const double* B = valeurs(1);
    double A[3];
    std::copy(valeurs(0), valeurs(0) + d, A);
    typeA = code(k + 2);
    typeB = code(k + 3);
    // Without images A is its own best candidate: no distance to compare.
    double meilleure = k == 0 ? 0.0 : distancePoints(A, B);
    double meilleurA[3] = {A[0], A[1], d == 3 ? A[2] : 0.0};
    double image[3] = {A[0], A[1], d == 3 ? A[2] : 0.0};
    // Only the nearest image's force is kept: it alone is computed.
    const auto essaie = [&](double x, double y, double z) {
      image[0] = x;
      image[1] = y;
      image[2] = z;
      const double e = distancePoints(image, B);
      if (e < meilleure) {
        meilleure = e;
        std::copy(image, image + 3, meilleurA);
      }
    };
    const double z = d == 3 ? A[2] : 0.0;
    if (k == 1) {
      const double Lx = valeurs(2)[0];
      essaie(A[0] + Lx, A[1], z);
      essaie(A[0] - Lx, A[1], z);
    } else if (k == 2) {
      // Lz is read only in three dimensions, since prepare asks the periods for d components and
      // no more.
      const double Lx = valeurs(2)[0], Ly = valeurs(2)[1], Lz = d == 3 ? valeurs(2)[2] : 0.0;
      double o = valeur(3);
      // Once the offset is within one period, two periods on either side of A are enough in x.
      o = reduitDecalage(nomClasse, o, Lx);
      for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) {
          // With Lx = 10 and o = 4, i = 0 and j = 2 shift A by -20 + 4 = -16 in x and by +Ly in y.
          // The pair i = 2, j = 1 is A itself, which never beats its own distance.
          const double x = A[0] + (i - 2) * Lx + (j - 1) * o, y = A[1] + (j - 1) * Ly;
          if (d == 2)
            essaie(x, y, 0.0);
          else {
            essaie(x, y, z);
            essaie(x, y, z + Lz);
            essaie(x, y, z - Lz);
          }
        }
    }
    r = forceEntreParticules(meilleurA, B);
  } else {
    typeA = code(1);
    r = forceParoi();
  }
  double* f = resultat(0);
  for (int i = 0; i < d; ++i) f[i] = r.v[i];
  if (couple == 1.0) {
    double* m = resultat(1);
    // In two dimensions the scalar torque follows the two force components.
    if (d == 2)
      m[0] = r.v[2];
    else
      for (int i = 0; i < 3; ++i) m[i] = r.v[3 + i];
  }
}

} // namespace nuv
