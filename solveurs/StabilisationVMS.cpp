/*
 * Evaluates scalar and tensor stabilisation parameters from an element's constant P1 gradients,
 * keeping no state between calls. The size tensor must have been built successfully before its
 * entries feed the directional parameters, and the element length can serve as the h of the
 * grad-div parameter.
 */
#include "solveurs/StabilisationVMS.h"

#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace StabilisationVMS {

double longueurElement(const Simplex& element, int d, const double* g, const double* u, double norme)
{
  double s = 0.0;
  for (int i = 0; i <= d; ++i) {
    double p = 0.0;
    for (int a = 0; a < d; ++a) p += u[a] * g[i * d + a];
    s += std::fabs(p);
  }
  return s > 1e-10 ? 2.0 * norme / s : element.calcul_arete(0);
}

double tauC(double norme, double h, double rho, double mu)
{
  const double Re = mu > 0.0 ? norme * h * rho / (2.0 * mu) : std::numeric_limits<double>::infinity();
  const double xi = Re > 3.0 ? 1.0 : Re / 3.0;
  return std::max(xi * h * norme / 2.0, 1e-6);
}

bool tenseurMetrique(int d, const double* g, double* G)
{
  const int n = d + 1;
  double M[9] = {};
  for (int i = 0; i < n; ++i) {
    double carre = 0.0;
    for (int a = 0; a < d; ++a) carre += g[i * d + a] * g[i * d + a];
    for (int a = 0; a < d; ++a) {
      M[a * d + a] += carre;
      for (int b = 0; b < d; ++b) M[a * d + b] += g[i * d + a] * g[i * d + b];
    }
  }
  for (int k = 0; k < d * d; ++k) M[k] *= 0.5 * n;
  const double det = TablesP1::inversePetite(d, M, G);
  // A zero determinant fails the first test; NaN passes it, since NaN differs from 0, and is
  // caught by isfinite.
  if (!(det != 0.0) || !std::isfinite(det)) return false;
  for (int k = 0; k < d * d; ++k)
    if (!std::isfinite(G[k])) return false;
  return true;
}

void tauDirectionnel(int d, double t12, double c, double mu, const double* G, double* tau)
{
  for (int k = 0; k < d * d; ++k) {
    // Tested before the division: with c mu = 0 the quotient would be 0 / 0 and tau NaN.
    if (G[k] == 0.0) {
      tau[k] = 0.0;
      continue;
    }
    const double t = c * mu / G[k];
    tau[k] = 1.0 / std::sqrt(t12 + t * t);
  }
}

}  // namespace StabilisationVMS
