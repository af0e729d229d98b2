#pragma once

// P1 local solver of the Poisson benchmark: -lap u = f on tetrahedra, f given
// as a function of the position and integrated against the basis functions
// by a 14-point rule exact to degree 5. Its two leading parameter fields are
// P1 scalars: a flag (not 0: Dirichlet node) and the Dirichlet value.
//
// Dirichlet nodes are eliminated symmetrically so that CG and algebraic
// multigrid see a symmetric matrix: a Dirichlet row keeps its own diagonal
// entry and nothing else, with that entry times the value on the right; the
// other rows drop the Dirichlet columns and move them, times the value, to
// the right. Summed over the elements this gives d x = d g on a Dirichlet
// node, with d of the size of the interior diagonal.

#include "OutilsBench.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/Simplex.h"
#include "solveurs/SolveurLocal.h"

#include <cmath>
#include <string>

namespace bench {

// The element's arithmetic, apart from the element so that it can be
// compiled for the processor's vector units (see NUV_BENCH_VECTORIEL).
namespace noyauPoissonP1 {

// f at n points given by their coordinates x[q], y[q], z[q], into f[q]:
// one call per element, so that the source can work on all the points of
// the rule at once.
using Source = void (*)(int n, const double* x, const double* y, const double* z, double* f);

// The rule's barycentric coordinates by basis function, lambda[i][q], and
// its weights.
struct Regle
{
  static constexpr int n = 14;
  double lambda[4][n];
  double poids[n];

  Regle()
  {
    const RegleTetra5 r;
    for (int q = 0; q < n; ++q) {
      for (int i = 0; i < 4; ++i) lambda[i][q] = r.lambda[q][i];
      poids[q] = r.poids[q];
    }
  }
};

// Gradients of the barycentric coordinates of the tetrahedron p, its volume
// and its stiffness matrix.
NUV_BENCH_VECTORIEL static void rigidite(const double* const p[4], double gradient[4][3], double& volume,
                                         double k[4][4])
{
  double e[3][3];
  for (int j = 0; j < 3; ++j)
    for (int c = 0; c < 3; ++c) e[j][c] = p[j + 1][c] - p[0][c];
  // Rows of the inverse Jacobian: cross products of the edge vectors.
  double c[3][3];
  for (int j = 0; j < 3; ++j) {
    const double* u = e[(j + 1) % 3];
    const double* v = e[(j + 2) % 3];
    c[j][0] = u[1] * v[2] - u[2] * v[1];
    c[j][1] = u[2] * v[0] - u[0] * v[2];
    c[j][2] = u[0] * v[1] - u[1] * v[0];
  }
  const double det = e[0][0] * c[0][0] + e[0][1] * c[0][1] + e[0][2] * c[0][2];
  const double inverse = 1.0 / det;
  volume = std::fabs(det) / 6.0;
  for (int d = 0; d < 3; ++d) {
    gradient[0][d] = 0.0;
    for (int j = 0; j < 3; ++j) {
      gradient[j + 1][d] = c[j][d] * inverse;
      gradient[0][d] -= gradient[j + 1][d];
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = i; j < 4; ++j)
      k[i][j] = k[j][i] =
        volume * (gradient[i][0] * gradient[j][0] + gradient[i][1] * gradient[j][1] + gradient[i][2] * gradient[j][2]);
}

// The rule's sum of f times each basis function over the reference
// tetrahedron mapped on p: b[i] times the volume is the load of node i.
NUV_BENCH_VECTORIEL static void charge(const double* const p[4], const Regle& r, Source f, double b[4])
{
  constexpr int n = Regle::n;
  double x[3][n], valeurs[n];
  for (int c = 0; c < 3; ++c)
    for (int q = 0; q < n; ++q)
      x[c][q] = r.lambda[0][q] * p[0][c] + r.lambda[1][q] * p[1][c] + r.lambda[2][q] * p[2][c] + r.lambda[3][q] * p[3][c];
  f(n, x[0], x[1], x[2], valeurs);
  for (int q = 0; q < n; ++q) valeurs[q] *= r.poids[q];
  for (int i = 0; i < 4; ++i) {
    double s = 0.0;
    for (int q = 0; q < n; ++q) s += valeurs[q] * r.lambda[i][q];
    b[i] = s;
  }
}

} // namespace noyauPoissonP1

class SolveurPoissonP1 : public SolveurLocal {
public:
  using Source = noyauPoissonP1::Source;

  SolveurPoissonP1(Source f, int methode, int preconditionneur)
    : SolveurLocal(methode, preconditionneur, 1, 4, 4), source(f)
  {
    setEntite(0);
    const int options[] = {0, 0};
    setOptionsChamps(2, options);
  }

  int set_parametres(Simplex* e, int nbChamps, SimplexChamp** v, TabCL*) override
  {
    element = e;
    for (int i = 0; i < 4; ++i) {
      drapeau[i] = 0.0;
      valeur[i] = 0.0;
    }
    if (nbChamps >= 2)
      for (int i = 0; i < 4; ++i) {
        drapeau[i] = static_cast<SimplexChampDefaut*>(v[0])->getValeursNoeud(i)[0];
        valeur[i] = static_cast<SimplexChampDefaut*>(v[1])->getValeursNoeud(i)[0];
      }
    return 0;
  }

  // No boundary term.
  int calcul_b_loc_neumann() override
  {
    for (long k = 0; k < tailleA(); ++k) a_loc[k] = 0.0;
    for (long k = 0; k < tailleB(); ++k) b_loc[k] = 0.0;
    return 0;
  }

  void calcul_a_loc() override
  {
    const double* p[4];
    for (int i = 0; i < 4; ++i) p[i] = element->donneNoeud(i);
    noyauPoissonP1::rigidite(p, gradient, volume, raideur);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        const bool libre = drapeau[i] == 0.0 && drapeau[j] == 0.0;
        a_loc[4 * i + j] = libre || i == j ? raideur[i][j] : 0.0;
      }
    matriceCalculee = true;
  }

  void calcul_b_loc() override
  {
    if (!matriceCalculee) calcul_a_loc();
    matriceCalculee = false;
    const double* p[4];
    for (int i = 0; i < 4; ++i) p[i] = element->donneNoeud(i);
    double b[4];
    noyauPoissonP1::charge(p, regle, source, b);
    for (int i = 0; i < 4; ++i) {
      if (drapeau[i] != 0.0) {
        b_loc[i] = raideur[i][i] * valeur[i];
        continue;
      }
      double relevement = 0.0;
      for (int j = 0; j < 4; ++j)
        if (drapeau[j] != 0.0) relevement += raideur[i][j] * valeur[j];
      b_loc[i] = volume * b[i] - relevement;
    }
  }

  const std::string& donneNom() const override
  {
    static const std::string nom = "SolveurPoissonP1";
    return nom;
  }

private:
  Source source;
  noyauPoissonP1::Regle regle;
  Simplex* element = nullptr;
  double gradient[4][3] = {};
  double raideur[4][4] = {};
  double volume = 0.0;
  double drapeau[4] = {};
  double valeur[4] = {};
  bool matriceCalculee = false;
};

} // namespace bench
