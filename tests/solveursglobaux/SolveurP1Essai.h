#pragma once

// A P1 local solver for tests: -div(grad u) + beta . grad u = f on triangles
// or tetrahedra, bs independent copies of the scalar operator (one per
// component). Its two leading parameter fields are P1 scalars: a flag (not 0:
// Dirichlet node) and a value; a Dirichlet row of component c becomes the
// identity with value + c on the right, so every element holding the node
// adds the same equation. f is the constant f0 given at construction.
//
// With a reaction a u + c u^3 (setReaction), a third parameter field holds the
// current state u_k, and the lumped reaction is linearised at it: Picard
// (a + c u_k^2) u, or Newton (a + 3 c u_k^2) u on the left with 2 c u_k^3
// added on the right. Both have the same fixed points: the roots of
// -lap u + a u + c u^3 = f.
//
// Element rows are test functions and columns unknowns, as the assemblers
// expect them; the convection term makes the matrix non-symmetric.

#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/Simplex.h"
#include "solveurs/SolveurLocal.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace essai {

class SolveurP1Essai : public SolveurLocal {
public:
  // methode, preconditionneur: the linear-system codes of the solve.
  SolveurP1Essai(int dimension, int bs, std::array<double, 3> convection, double f0, int methode = 4,
                 int preconditionneur = 0)
    : SolveurLocal(methode, preconditionneur, bs, dimension + 1, dimension + 1), d(dimension), beta(convection),
      f(f0)
  {
    setEntite(0);
    // Both parameter fields are read at the element's own nodes.
    const int options[] = {0, 0, 0};
    setOptionsChamps(3, options);
  }

  void setReaction(double lineaire, double cubique, bool formeNewton)
  {
    reactionLineaire = lineaire;
    reactionCubique = cubique;
    newton = formeNewton;
  }

  int set_parametres(Simplex* e, int nbChamps, SimplexChamp** v, TabCL*) override
  {
    element = e;
    const int n = d + 1;
    for (int i = 0; i < n; ++i) {
      drapeau[i] = 0.0;
      valeur[i] = 0.0;
    }
    if (nbChamps >= 2)
      for (int i = 0; i < n; ++i) {
        drapeau[i] = static_cast<SimplexChampDefaut*>(v[0])->getValeursNoeud(i)[0];
        valeur[i] = static_cast<SimplexChampDefaut*>(v[1])->getValeursNoeud(i)[0];
      }
    for (int i = 0; i < n; ++i)
      etat[i] = nbChamps >= 3 ? static_cast<SimplexChampDefaut*>(v[2])->getValeursNoeud(i)[0] : 0.0;
    return 0;
  }

  // No boundary term: a face adds nothing.
  int calcul_b_loc_neumann() override
  {
    for (long k = 0; k < tailleA(); ++k) a_loc[k] = 0.0;
    for (long k = 0; k < tailleB(); ++k) b_loc[k] = 0.0;
    return 0;
  }

  void calcul_a_loc() override
  {
    geometrie();
    const int n = d + 1, bs = nbInconnuesLocales();
    for (long k = 0; k < tailleA(); ++k) a_loc[k] = 0.0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double kij = 0.0, cij = 0.0;
        for (int k = 0; k < d; ++k) {
          kij += gradient[i][k] * gradient[j][k];
          cij += beta[k] * gradient[j][k];
        }
        double aij = mesure * kij + mesure / n * cij;
        if (i == j) aij += mesure / n * derivee(etat[i]);
        if (drapeau[i] != 0.0) aij = i == j ? 1.0 : 0.0;
        double* bloc = a_loc + static_cast<long>(bs) * bs * (i * n + j);
        for (int c = 0; c < bs; ++c) bloc[c * bs + c] = aij;
      }
  }

  void calcul_b_loc() override
  {
    geometrie();
    const int n = d + 1, bs = nbInconnuesLocales();
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < bs; ++c)
        b_loc[i * bs + c] = drapeau[i] != 0.0
                                ? valeur[i] + c
                                : mesure / n * (f + (newton ? 2.0 * reactionCubique * std::pow(etat[i], 3) : 0.0));
  }

  const std::string& donneNom() const override
  {
    static const std::string nom = "SolveurP1Essai";
    return nom;
  }

private:
  // The reaction's coefficient on the diagonal at the state u.
  double derivee(double u) const { return reactionLineaire + (newton ? 3.0 : 1.0) * reactionCubique * u * u; }

  // Gradients of the basis functions and the measure of the current element.
  void geometrie()
  {
    const int n = d + 1;
    // phi_i = c[i][0] + sum_k c[i][k + 1] x_k: the inverse of the rows (1, x_j).
    double m[4][8] = {};
    for (int j = 0; j < n; ++j) {
      m[j][0] = 1.0;
      for (int k = 0; k < d; ++k) m[j][k + 1] = element->donneNoeud(j)[k];
      m[j][n + j] = 1.0;
    }
    for (int p = 0; p < n; ++p) {
      int piv = p;
      for (int r = p + 1; r < n; ++r)
        if (std::fabs(m[r][p]) > std::fabs(m[piv][p])) piv = r;
      std::swap(m[p], m[piv]);
      const double q = m[p][p];
      for (int k = 0; k < 2 * n; ++k) m[p][k] /= q;
      for (int r = 0; r < n; ++r)
        if (r != p) {
          const double s = m[r][p];
          for (int k = 0; k < 2 * n; ++k) m[r][k] -= s * m[p][k];
        }
    }
    // Column i of the inverse holds phi_i's coefficients.
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < d; ++k) gradient[i][k] = m[k + 1][n + i];
    double det = 0.0;
    if (d == 2) {
      const double* a = element->donneNoeud(0);
      const double* b = element->donneNoeud(1);
      const double* c = element->donneNoeud(2);
      det = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
      mesure = std::fabs(det) / 2.0;
    } else {
      const double* a = element->donneNoeud(0);
      double u[3][3];
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) u[j][k] = element->donneNoeud(j + 1)[k] - a[k];
      det = u[0][0] * (u[1][1] * u[2][2] - u[1][2] * u[2][1]) - u[0][1] * (u[1][0] * u[2][2] - u[1][2] * u[2][0]) +
            u[0][2] * (u[1][0] * u[2][1] - u[1][1] * u[2][0]);
      mesure = std::fabs(det) / 6.0;
    }
  }

  int d;
  Simplex* element = nullptr;
  std::array<double, 3> beta;
  double f;
  double gradient[4][3] = {};
  double mesure = 0.0;
  double drapeau[4] = {};
  double valeur[4] = {};
  double etat[4] = {};
  double reactionLineaire = 0.0;
  double reactionCubique = 0.0;
  bool newton = false;
};

} // namespace essai
