// Regular lattices of OutilsTessellation. A layer, row or site is kept while
// the sphere it holds ends inside the box: its lowest extent plus 2r at most
// the box size.
#include "geometrie/ver/OutilsTessellation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Whether the lattice already holds more sites than the cap.
bool plein(const std::vector<double>& sites, int d, long long plafond)
{
  return plafond >= 0 && static_cast<long long>(sites.size() / d) > plafond;
}

double* versTableauEmpilement(const std::vector<double>& sites, int d)
{
  double* r = new double[1 + sites.size()];
  r[0] = static_cast<double>(sites.size() / d);
  for (std::size_t i = 0; i < sites.size(); ++i) r[1 + i] = sites[i];
  return r;
}

} // namespace

double* OutilsTessellation::genereEmpilement(int d, int code, double r, const double* L, long long plafond)
{
  // A radius that is not positive holds no sphere (and would never end a row).
  if (code >= 0 && code <= 3 && !(r > 0.0 && std::isfinite(r))) return versTableauEmpilement({}, d);
  // Nor does an axis shorter than a diameter: the rows across it would all be
  // empty, however many the other axes hold.
  for (int j = 0; j < (code == 2 ? 3 : d); ++j)
    if (code >= 0 && code <= 3 && !(L[j] >= 2 * r)) return versTableauEmpilement({}, d);
  switch (code) {
  case 0: return empilementCubique(d, r, L, plafond);
  case 1: return empilementCubiqueCentre(d, r, L, plafond);
  case 2: return empilementCubiqueFaceCentree(r, L, plafond);
  case 3: return empilementHexagonal(d, r, L, plafond);
  default: return nullptr;
  }
}

double* OutilsTessellation::empilementCubique(int d, double r, const double* L, long long plafond)
{
  // Rows counted in reals first: a count beyond the cap (or any integer)
  // is never converted.
  const double borne = plafond >= 0 ? static_cast<double>(plafond) + 1 : 1e18;
  long long N[3] = {1, 1, 1};
  for (int j = 0; j < d; ++j) {
    const double n = std::floor(L[j] / (2.0 * r));
    N[j] = n >= 0 ? static_cast<long long>(std::min(n, borne)) : 0;
  }
  std::vector<double> sites;
  // First index outermost, last fastest.
  if (d == 2) {
    for (long long i = 0; i < N[0] && !plein(sites, d, plafond); ++i)
      for (long long j = 0; j < N[1] && !plein(sites, d, plafond); ++j)
        sites.insert(sites.end(), {r * (1 + 2 * i), r * (1 + 2 * j)});
  } else {
    for (long long i = 0; i < N[0] && !plein(sites, d, plafond); ++i)
      for (long long j = 0; j < N[1] && !plein(sites, d, plafond); ++j)
        for (long long k = 0; k < N[2] && !plein(sites, d, plafond); ++k)
          sites.insert(sites.end(), {r * (1 + 2 * i), r * (1 + 2 * j), r * (1 + 2 * k)});
  }
  return versTableauEmpilement(sites, d);
}

double* OutilsTessellation::empilementCubiqueCentre(int d, double r, const double* L, long long plafond)
{
  std::vector<double> sites;
  const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0);
  if (d == 2) {
    for (long long e = 0; r * e * r2 + 2 * r <= L[1] && !plein(sites, d, plafond); ++e)
      for (long long k = 0; r * ((e % 2) * r2 + 2 * k * r2) + 2 * r <= L[0] && !plein(sites, d, plafond); ++k)
        sites.insert(sites.end(), {r * (1 + (e % 2) * r2 + 2 * k * r2), r * (1 + e * r2)});
    return versTableauEmpilement(sites, 2);
  }
  for (long long e = 0; r * 2 * e / r3 + 2 * r <= L[2] && !plein(sites, d, plafond); ++e)
    for (long long m = 0; r * (2 * (e % 2) + 4 * m) / r3 + 2 * r <= L[1] && !plein(sites, d, plafond); ++m)
      for (long long k = 0; r * (2 * (e % 2) + 4 * k) / r3 + 2 * r <= L[0] && !plein(sites, d, plafond); ++k)
        sites.insert(sites.end(), {r * (1 + (2 * (e % 2) + 4 * k) / r3), r * (1 + (2 * (e % 2) + 4 * m) / r3),
                                   r * (1 + 2 * e / r3)});
  return versTableauEmpilement(sites, 3);
}

double* OutilsTessellation::empilementCubiqueFaceCentree(double r, const double* L, long long plafond)
{
  std::vector<double> sites;
  const double r2 = std::sqrt(2.0);
  for (long long c = 0; r * c * r2 + 2 * r <= L[2] && !plein(sites, 3, plafond); ++c)
    for (long long n = 0; r * n * r2 + 2 * r <= L[1] && !plein(sites, 3, plafond); ++n) {
      const int g = static_cast<int>((n + c) % 2);
      for (long long k = 0; r * (g * r2 + 2 * r2 * k) + 2 * r <= L[0] && !plein(sites, 3, plafond); ++k)
        sites.insert(sites.end(), {r * (1 + g * r2 + 2 * r2 * k), r * (1 + n * r2), r * (1 + c * r2)});
    }
  return versTableauEmpilement(sites, 3);
}

double* OutilsTessellation::empilementHexagonal(int d, double r, const double* L, long long plafond)
{
  std::vector<double> sites;
  const double r3 = std::sqrt(3.0), r23 = std::sqrt(2.0 / 3.0);
  if (d == 2) {
    for (long long e = 0; r * e * r3 + 2 * r <= L[1] && !plein(sites, d, plafond); ++e)
      for (long long k = 0; r * ((e % 2) + 2 * k) + 2 * r <= L[0] && !plein(sites, d, plafond); ++k)
        sites.insert(sites.end(), {r * (1 + (e % 2) + 2 * k), r * (1 + e * r3)});
    return versTableauEmpilement(sites, 2);
  }
  // Close packing A B A B: odd layers shifted by (r, r / sqrt 3).
  for (long long i = 0; r * 2 * i * r23 + 2 * r <= L[2] && !plein(sites, d, plafond); ++i)
    for (long long g = 0; r * (i % 2) / r3 + g * r * r3 + 2 * r <= L[1] && !plein(sites, d, plafond); ++g)
      for (long long k = 0; r * ((g % 2) + (i % 2) + 2 * k) + 2 * r <= L[0] && !plein(sites, d, plafond); ++k)
        sites.insert(sites.end(),
                     {r * (1 + (g % 2) + (i % 2) + 2 * k), r * (1 + (i % 2) / r3 + g * r3), r * (1 + 2 * i * r23)});
  return versTableauEmpilement(sites, 3);
}
