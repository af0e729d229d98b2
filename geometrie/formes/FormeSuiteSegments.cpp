#include "geometrie/formes/FormeSuiteSegments.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

template <int d>
FormeSuiteSegments<d>::FormeSuiteSegments(ManagerDeFichier* bloc) : FormeAnalytique<FormeSuiteSegments, d>(bloc)
{
  const char* nom = this->nomType();
  ferme = 1;
  if (bloc->existeCle(std::string("Ferme"))) bloc->lireCleFormatee(ferme, std::string("Ferme"));
  this->lisListeReels("Data.Normale", normale, d);
  if (!bloc->existeCle(std::string("Data.NbPoints")))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : FormeSuiteSegments sans la clef NbPoints !\n");
  // A word that is not an integer leaves n below 2.
  n = 0;
  bloc->lireCleFormatee(n, std::string("Data.NbPoints"));
  if (n < 2)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Forme %s : \"Data.NbPoints\" vaut %d, il faut au moins 2 points\n",
                         nom, n);
  if (!this->lisListeReels("Data.Points", points, static_cast<long long>(n) * d))
    // Read without an existence test: the value stream's own failure.
    bloc->fermeFlux("Data.Points", bloc->ouvreFluxCle(std::string("Data.Points")));

  segments.resize(static_cast<std::size_t>(n - 1) * d);
  longueursCarrees.resize(n - 1);
  for (int i = 0; i + 1 < n; ++i) {
    double l = 0.0;
    for (int j = 0; j < d; ++j) {
      const double s = points[(i + 1) * d + j] - points[i * d + j];
      segments[i * d + j] = s;
      l += s * s;
    }
    longueursCarrees[i] = l;
  }
  if (normale.empty() || d < 2) return;
  const double nn = std::sqrt(normale[0] * normale[0] + normale[1] * normale[1]);
  // The ray test works in the plane of the first two coordinates.
  if (!(nn > 0.0))
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : Forme %s : \"Data.Normale\" n'a pas de composante selon les deux premiers axes\n", nom);
  paralleles.resize(n - 1);
  for (int i = 0; i + 1 < n; ++i) {
    const double sx = segments[i * d], sy = segments[i * d + 1];
    const double ss = std::sqrt(sx * sx + sy * sy);
    // A segment with no extent in the plane cannot be crossed either.
    paralleles[i] = !(ss > 0.0) || std::fabs((sx * normale[1] - sy * normale[0]) / (ss * nn)) < 0.001 ? 1 : 0;
  }
}

template <int d>
bool FormeSuiteSegments<d>::estDedansPlan(const double* p) const
{
  // A chain of one coordinate has no plane (its distance is a stub).
  if (d < 2) return true;
  constexpr int axeY = d > 1 ? 1 : 0;
  const double x = p[0], y = p[axeY];
  int croisements = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const double x1 = points[i * d], y1 = points[i * d + axeY];
    const double x2 = points[(i + 1) * d], y2 = points[(i + 1) * d + axeY];
    if (normale.empty()) {
      // The upward vertical ray.
      if ((x1 > x && x2 > x) || (x1 < x && x2 < x) || (y1 < y && y2 < y)) continue;
      if (y1 > y && y2 > y) {
        ++croisements;
        continue;
      }
      // A vertical segment here passes through the point itself: the
      // distance is 0 and the sign does not matter.
      if (x1 == x2) continue;
      const bool ordre = x1 < x2;
      const double xa = ordre ? x1 : x2, ya = ordre ? y1 : y2, xb = ordre ? x2 : x1, yb = ordre ? y2 : y1;
      if (ya + (x - xa) * (yb - ya) / (xb - xa) > y) ++croisements;
      continue;
    }
    // The ray from the point along the normal.
    if (paralleles[i]) continue;
    const double nx = normale[0], ny = normale[1];
    if (x1 != x2) {
      const double m = (y2 - y1) / (x2 - x1), c0 = y1 - m * x1;
      double X = x;
      if (nx != 0.0) {
        const double q = ny / nx;
        // Parallel only through rounding of the flag's test.
        if (m == q) continue;
        X = (y - q * x - c0) / (m - q);
      }
      const double Y = m * X + c0;
      if ((X - x) * nx + (Y - y) * ny > 0.0 && X > std::fmin(x1, x2) && X < std::fmax(x1, x2)) ++croisements;
    } else {
      if (nx == 0.0) continue;
      const double X = x1, Y = (x1 - x) * ny / nx + y;
      if ((X - x) * nx + (Y - y) * ny > 0.0 && Y > std::fmin(y1, y2) && Y < std::fmax(y1, y2)) ++croisements;
    }
  }
  return normale.empty() ? croisements % 2 == 1 : croisements != 0;
}

template <int d>
double FormeSuiteSegments<d>::distanceSignee(const double* x)
{
  // The smallest squared distance to a segment, one root at the end.
  double plusPetite = std::numeric_limits<double>::infinity();
  for (int i = 0; i + 1 < n; ++i) {
    const double* p = points.data() + i * d;
    const double* s = segments.data() + i * d;
    double r[d], sr = 0.0, rr = 0.0;
    for (int j = 0; j < d; ++j) {
      r[j] = x[j] - p[j];
      sr += s[j] * r[j];
      rr += r[j] * r[j];
    }
    // A segment of zero length is its point.
    double carre = rr;
    if (longueursCarrees[i] > 0.0) {
      double t = sr / longueursCarrees[i];
      if (t > 1.0) t = 1.0;
      if (t > 0.0) {
        carre = 0.0;
        for (int j = 0; j < d; ++j) carre += (r[j] - t * s[j]) * (r[j] - t * s[j]);
      }
    }
    if (carre < plusPetite) plusPetite = carre;
  }
  const double distance = std::sqrt(plusPetite);
  return ferme != 0 && estDedansPlan(x) ? distance : -distance;
}

template <>
double FormeSuiteSegments<1>::distanceSignee(const double*)
{
  std::printf("A impletmenter en 1D\n");
  return 0.0;
}

template class FormeSuiteSegments<1>;
template class FormeSuiteSegments<2>;
template class FormeSuiteSegments<3>;

void enregistreFormeSuiteSegments() { enregistreFormeAnalytique<FormeSuiteSegments>(); }
