#include "solveurs/mecanique/OutilsEVP.h"

#include "utilitaires/Messages.h"

#include <algorithm>

namespace evp {

namespace {

// The three non-zero rows of column m of B(g) and the component of g each
// holds: column x has xx g_x, xy g_y, xz g_z; column y has yy g_y, xy g_x,
// yz g_z; column z has zz g_z, yz g_y, xz g_x.
constexpr int lignesB[3][3] = {{0, 3, 5}, {1, 3, 4}, {2, 4, 5}};
constexpr int composantesB[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}};

}  // namespace

double produitScalaire(const double* t)
{
  return t[0] * t[0] + t[4] * t[4] + t[8] * t[8] + 2.0 * (t[1] * t[1] + t[2] * t[2] + t[5] * t[5]);
}

double rendDeviatorique(double* t)
{
  const double tiers = (t[0] + t[4] + t[8]) / 3.0;
  t[0] -= tiers;
  t[4] -= tiers;
  t[8] = -t[0] - t[4];
  return tiers;
}

void produitCB(const double* C, const double* g, double* CB)
{
  for (int a = 0; a < 6; ++a)
    for (int m = 0; m < 3; ++m) {
      double s = 0.0;
      for (int r = 0; r < 3; ++r) s += C[a * 6 + lignesB[m][r]] * g[composantesB[m][r]];
      CB[a * 3 + m] = s;
    }
}

void produitBtM(const double* g, const double* M, double* bloc)
{
  for (int l = 0; l < 3; ++l)
    for (int m = 0; m < 3; ++m) {
      double s = 0.0;
      for (int r = 0; r < 3; ++r) s += g[composantesB[l][r]] * M[lignesB[l][r] * 3 + m];
      bloc[l * 3 + m] = s;
    }
}

void verifieLois(const std::vector<LoiRheologique*>& lois, const SimplexChamp& f, const std::string& nom)
{
  const int q = f.getNbComposantes();
  if (static_cast<int>(lois.size()) < std::max(q, 1))
    ErreurFatale("Erreur : %s : %d lois rheologiques pour %d composantes de fractions de phases (une loi par phase, "
                 "Dependance.ModeleRheologique)\n",
                 nom.c_str(), static_cast<int>(lois.size()), q);
}

}  // namespace evp
