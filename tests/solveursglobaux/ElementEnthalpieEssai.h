#pragma once

// A P1 heat element in enthalpy for the thermal solver tests: one backward
// Euler step of dH/dt - k lap T(H) = f with a lumped mass m_i, linearised at
// the current state through dT/dH:
//   row i:  m_i/dt x_i + k sum_j K_ij dTdH_j x_j = rhs_i
// where K is the P1 stiffness. In increment form (x = dH):
//   rhs_i = m_i f - m_i (H_i - H0_i)/dt - k sum_j K_ij T_j,
// in enthalpy form (x = H):
//   rhs_i = m_i f + m_i H0_i/dt - k sum_j K_ij (T_j - dTdH_j H_j).
// Both vanish at the same states: m (H - H0)/dt + k K T(H) = m f.
// It reads H, H0, T and dT/dH from the parameter fields 5, 6, 7 and 9, at
// the element's nodes; no boundary term (insulated walls).

#include "SolveurP1Essai.h"

#include <vector>

namespace essai {

class ElementEnthalpieEssai : public SolveurP1Essai {
public:
  // The scalar P1 operator of the base with source 1 gives the lumped
  // masses as its right-hand side and the stiffness as its matrix.
  ElementEnthalpieEssai(int dimension, double pasDeTemps, double conductivite, double source, bool formeIncrement,
                        int nbParametres)
    : SolveurP1Essai(dimension, 1, {0, 0, 0}, 1.0), d(dimension), dt(pasDeTemps), k(conductivite), f(source),
      increment(formeIncrement)
  {
    const std::vector<int> options(static_cast<std::size_t>(nbParametres), 0);
    setOptionsChamps(nbParametres, options.data());
  }

  int set_parametres(Simplex* e, int nbChamps, SimplexChamp** v, TabCL* conditions) override
  {
    SolveurP1Essai::set_parametres(e, 0, v, conditions);
    const auto noeud = [&](int champ, int i) {
      return champ < nbChamps ? static_cast<SimplexChampDefaut*>(v[champ])->getValeursNoeud(i)[0] : 0.0;
    };
    for (int i = 0; i <= d; ++i) {
      H[i] = noeud(5, i);
      H0[i] = noeud(6, i);
      T[i] = noeud(7, i);
      dTdH[i] = noeud(9, i);
    }
    return 0;
  }

  void calcul_a_loc() override
  {
    termes();
    const int n = d + 1;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) a_loc[i * n + j] = k * K[i][j] * dTdH[j] + (i == j ? m[i] / dt : 0.0);
  }

  void calcul_b_loc() override
  {
    termes();
    const int n = d + 1;
    for (int i = 0; i < n; ++i) {
      double diffusion = 0.0;
      for (int j = 0; j < n; ++j) diffusion += K[i][j] * (increment ? T[j] : T[j] - dTdH[j] * H[j]);
      b_loc[i] = m[i] * f + (increment ? -m[i] * (H[i] - H0[i]) / dt : m[i] * H0[i] / dt) - k * diffusion;
    }
  }

  const std::string& donneNom() const override
  {
    static const std::string nom = "ElementEnthalpieEssai";
    return nom;
  }

private:
  // K and m from the base's element system, leaving this one's arrays as
  // they were (the loops call the two computations in either order).
  void termes()
  {
    const int n = d + 1;
    double a[16], b[4];
    std::copy(a_loc, a_loc + n * n, a);
    std::copy(b_loc, b_loc + n, b);
    SolveurP1Essai::calcul_a_loc();
    SolveurP1Essai::calcul_b_loc();
    for (int i = 0; i < n; ++i) {
      m[i] = b_loc[i];
      for (int j = 0; j < n; ++j) K[i][j] = a_loc[i * n + j];
    }
    std::copy(a, a + n * n, a_loc);
    std::copy(b, b + n, b_loc);
  }

  int d;
  double dt, k, f;
  bool increment;
  double H[4] = {}, H0[4] = {}, T[4] = {}, dTdH[4] = {};
  double K[4][4] = {}, m[4] = {};
};

} // namespace essai
