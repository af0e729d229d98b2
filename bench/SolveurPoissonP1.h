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

// Four doubles in one vector register where the target has them (GCC and
// Clang vector extensions; elsewhere the compiler splits the operations).
typedef double Quatre __attribute__((vector_size(32)));

// The rule's barycentric coordinates by basis function, lambda[i] (the
// points four by four, one vector a block), and its weights; the places
// after the rule's 14 are zeros, so that loops over the points run over
// whole vectors.
struct Regle
{
  static constexpr int n = 14, places = 16, blocs = places / 4;
  Quatre lambda[4][blocs] = {};
  Quatre poids[blocs] = {};

  Regle()
  {
    const RegleTetra5 r;
    for (int q = 0; q < n; ++q) {
      for (int i = 0; i < 4; ++i) lambda[i][q / 4][q % 4] = r.lambda[q][i];
      poids[q / 4][q % 4] = r.poids[q];
    }
  }
};

// The volume and the stiffness matrix of the tetrahedron p. With c_j the
// cross products of the edges from vertex 0 (det times the gradients of the
// barycentric coordinates 1 to 3, c_0 = -(c_1 + c_2 + c_3)),
// K_ij = vol grad_i . grad_j = c_i . c_j / (6 |det|). The cross products
// are taken on vectors of the four vertices' places, lane j for c_j: with
// the edges a, b, c, c_1 = b x c, c_2 = c x a, c_3 = a x b, and
// c_0 = (c - a) x (b - a), so that each row of K is a few vector
// operations; K comes out exactly symmetric, its two halves being the same
// sums.
NUV_BENCH_VECTORIEL static void rigidite(const double* const p[4], double& volume, Quatre k[4])
{
  const double ax = p[1][0] - p[0][0], ay = p[1][1] - p[0][1], az = p[1][2] - p[0][2];
  const double bx = p[2][0] - p[0][0], by = p[2][1] - p[0][1], bz = p[2][2] - p[0][2];
  const double cx = p[3][0] - p[0][0], cy = p[3][1] - p[0][1], cz = p[3][2] - p[0][2];
  const Quatre ux = {cx - ax, bx, cx, ax}, uy = {cy - ay, by, cy, ay}, uz = {cz - az, bz, cz, az};
  const Quatre vx = {bx - ax, cx, ax, bx}, vy = {by - ay, cy, ay, by}, vz = {bz - az, cz, az, bz};
  const Quatre g[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
  const double det = ax * g[0][1] + ay * g[1][1] + az * g[2][1];
  // One division on the way to K: the volume multiplies by 1/6.
  volume = std::fabs(det) * (1.0 / 6.0);
  const double facteur = 1.0 / (6.0 * std::fabs(det));
  for (int i = 0; i < 4; ++i) k[i] = facteur * (g[0][i] * g[0] + g[1][i] * g[1] + g[2][i] * g[2]);
}

// Lanes of 64-bit integers: all ones where a comparison of Quatre holds.
typedef long long Masque __attribute__((vector_size(32)));

// The element matrix once the Dirichlet nodes (drapeau not 0) are
// eliminated: K where row and column are free, the diagonal of a Dirichlet
// row, 0 elsewhere; row-major into a.
NUV_BENCH_VECTORIEL static void elimine(const Quatre k[4], const double drapeau[4], double* a)
{
  const Quatre d = {drapeau[0], drapeau[1], drapeau[2], drapeau[3]};
  const Masque libres = d == 0.0;
  const Quatre zero = {};
  for (int i = 0; i < 4; ++i) {
    Masque garde = drapeau[i] == 0.0 ? libres : Masque{};
    garde[i] = -1;
    const Quatre ligne = garde ? k[i] : zero;
    for (int j = 0; j < 4; ++j) a[4 * i + j] = ligne[j];
  }
}

// The element vector beside that matrix, from the loads times the volume:
// on a Dirichlet node its diagonal times the value, on the others the load
// less the Dirichlet columns times their values (K is symmetric: its rows
// are its columns).
NUV_BENCH_VECTORIEL static void releve(const Quatre k[4], double volume, const double charge[4],
                                       const double drapeau[4], const double valeur[4], double* b)
{
  const Quatre d = {drapeau[0], drapeau[1], drapeau[2], drapeau[3]};
  const Masque libres = d == 0.0;
  Quatre releve = {};
  for (int j = 0; j < 4; ++j)
    if (drapeau[j] != 0.0) releve += k[j] * valeur[j];
  const Quatre diagonale = {k[0][0], k[1][1], k[2][2], k[3][3]};
  const Quatre v = {valeur[0], valeur[1], valeur[2], valeur[3]};
  const Quatre c = {charge[0], charge[1], charge[2], charge[3]};
  const Quatre resultat = libres ? volume * c - releve : diagonale * v;
  for (int i = 0; i < 4; ++i) b[i] = resultat[i];
}

// The rule's sum of f times each basis function over the reference
// tetrahedron mapped on p: b[i] times the volume is the load of node i. The
// source is called on all the rule's places, so that its loops run over
// whole vectors: those after the rule's points map to the origin, where f
// must be finite, and weigh nothing.
NUV_BENCH_VECTORIEL static void charge(const double* const p[4], const Regle& r, Source f, double b[4])
{
  constexpr int blocs = Regle::blocs;
  Quatre x[3][blocs], valeurs[blocs];
  for (int c = 0; c < 3; ++c) {
    const double s0 = p[0][c], s1 = p[1][c], s2 = p[2][c], s3 = p[3][c];
    for (int k = 0; k < blocs; ++k)
      x[c][k] = r.lambda[0][k] * s0 + r.lambda[1][k] * s1 + r.lambda[2][k] * s2 + r.lambda[3][k] * s3;
  }
  // A vector of doubles may be read and written as its doubles.
  f(Regle::places, reinterpret_cast<const double*>(x[0]), reinterpret_cast<const double*>(x[1]),
    reinterpret_cast<const double*>(x[2]), reinterpret_cast<double*>(valeurs));
  Quatre w[blocs];
  for (int k = 0; k < blocs; ++k) w[k] = r.poids[k] * valeurs[k];
  // Four partial sums a function, over the points of each residue mod 4.
  for (int i = 0; i < 4; ++i) {
    Quatre s = w[0] * r.lambda[i][0];
    for (int k = 1; k < blocs; ++k) s += w[k] * r.lambda[i][k];
    b[i] = (s[0] + s[1]) + (s[2] + s[3]);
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
    noyauPoissonP1::rigidite(p, volume, raideur);
    noyauPoissonP1::elimine(raideur, drapeau, a_loc);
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
    noyauPoissonP1::releve(raideur, volume, b, drapeau, valeur, b_loc);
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
  noyauPoissonP1::Quatre raideur[4] = {};
  double volume = 0.0;
  double drapeau[4] = {};
  double valeur[4] = {};
  bool matriceCalculee = false;
};

} // namespace bench
