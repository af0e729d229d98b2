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

class SolveurPoissonP1 : public SolveurLocal {
public:
  // f at n points (x, y, z each), into valeurs: one call per element, so
  // that the source can work on all the points of the rule at once.
  using Source = void (*)(int n, const double (*points)[3], double* valeurs);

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
    geometrie();
    for (int i = 0; i < 4; ++i)
      for (int j = i; j < 4; ++j) {
        const double k =
          volume * (gradient[i][0] * gradient[j][0] + gradient[i][1] * gradient[j][1] + gradient[i][2] * gradient[j][2]);
        rigidite[i][j] = rigidite[j][i] = k;
      }
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        const bool libre = drapeau[i] == 0.0 && drapeau[j] == 0.0;
        a_loc[4 * i + j] = libre || i == j ? rigidite[i][j] : 0.0;
      }
    matriceCalculee = true;
  }

  void calcul_b_loc() override
  {
    if (!matriceCalculee) calcul_a_loc();
    matriceCalculee = false;
    const double* p[4];
    for (int i = 0; i < 4; ++i) p[i] = element->donneNoeud(i);
    double points[14][3], f[14];
    for (int q = 0; q < 14; ++q) {
      const double* l = regle.lambda[q];
      for (int k = 0; k < 3; ++k) points[q][k] = l[0] * p[0][k] + l[1] * p[1][k] + l[2] * p[2][k] + l[3] * p[3][k];
    }
    source(14, points, f);
    double b[4] = {0.0, 0.0, 0.0, 0.0};
    for (int q = 0; q < 14; ++q) {
      const double* l = regle.lambda[q];
      const double wf = regle.poids[q] * f[q];
      for (int i = 0; i < 4; ++i) b[i] += wf * l[i];
    }
    for (int i = 0; i < 4; ++i) {
      if (drapeau[i] != 0.0) {
        b_loc[i] = rigidite[i][i] * valeur[i];
        continue;
      }
      double relevement = 0.0;
      for (int j = 0; j < 4; ++j)
        if (drapeau[j] != 0.0) relevement += rigidite[i][j] * valeur[j];
      b_loc[i] = volume * b[i] - relevement;
    }
  }

  const std::string& donneNom() const override
  {
    static const std::string nom = "SolveurPoissonP1";
    return nom;
  }

private:
  // Gradients of the barycentric coordinates and the volume.
  void geometrie()
  {
    const double* p0 = element->donneNoeud(0);
    double e[3][3];
    for (int j = 0; j < 3; ++j) {
      const double* p = element->donneNoeud(j + 1);
      for (int k = 0; k < 3; ++k) e[j][k] = p[k] - p0[k];
    }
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
    volume = std::fabs(det) / 6.0;
    for (int k = 0; k < 3; ++k) {
      gradient[0][k] = 0.0;
      for (int j = 0; j < 3; ++j) {
        gradient[j + 1][k] = c[j][k] / det;
        gradient[0][k] -= gradient[j + 1][k];
      }
    }
  }

  Source source;
  RegleTetra5 regle;
  Simplex* element = nullptr;
  double gradient[4][3] = {};
  double rigidite[4][4] = {};
  double volume = 0.0;
  double drapeau[4] = {};
  double valeur[4] = {};
  bool matriceCalculee = false;
};

} // namespace bench
