// The size, quality, estimator, element-metric and geometric functionals on
// one element, against closed forms: regular elements of unit edge, the same
// stretched, scaled, turned and reversed; the order in which they register.
#include "FonctionnelsEssai.h"
#include "champs/OutilsSimplexChamp.h"
#include "commun/EnregistrementEssai.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"
#include "utilitaires/Lapack.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using essai::calcule;
using essai::fonctionnel;
using nuv::SimplexSolveurFonctionnel;

namespace {

// The regular element of unit edge (vertex 0 at the origin).
std::vector<double> regulier(int d)
{
  if (d == 2) return {0, 0, 1, 0, 0.5, std::sqrt(3.0) / 2};
  return {0, 0, 0, 1, 0, 0, 0.5, std::sqrt(3.0) / 2, 0, 0.5, std::sqrt(3.0) / 6, std::sqrt(2.0 / 3.0)};
}

// x -> Q diag(f) Q^T x + t, Q the rotation by `angle` about the last axis
// (in 2D the rotation of the plane).
std::vector<double> transforme(std::vector<double> x, int d, const std::vector<double>& f, double angle, double t)
{
  const double c = std::cos(angle), s = std::sin(angle);
  for (std::size_t v = 0; v < x.size() / d; ++v) {
    double* p = &x[v * d];
    for (int a = 0; a < d; ++a) p[a] *= f[a];
    const double x0 = c * p[0] - s * p[1], x1 = s * p[0] + c * p[1];
    p[0] = x0 + t, p[1] = x1 - t;
    if (d == 3) p[2] += 0.5 * t;
  }
  return x;
}

// Q diag(l) Q^T for the same rotation.
std::vector<double> tenseurTourne(int d, const std::vector<double>& l, double angle)
{
  const double c = std::cos(angle), s = std::sin(angle);
  double Q[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
  std::vector<double> t(d * d, 0.0);
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j)
      for (int k = 0; k < d; ++k) t[i * d + j] += Q[i][k] * l[k] * Q[j][k];
  return t;
}

std::vector<double> identite(int d, double x = 1.0)
{
  std::vector<double> t(d * d, 0.0);
  for (int i = 0; i < d; ++i) t[i * d + i] = x;
  return t;
}

// The tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1) and the right triangle.
std::vector<double> coin(int d)
{
  if (d == 2) return {0, 0, 1, 0, 0, 1};
  return {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
}

} // namespace

// Size along the flow: the mean velocity against the shape-function slopes.
TEST(FonctionnelsMetriques, TailleDeMailleEcoulement)
{
  struct Cas {
    int d;
    int degre; // of the velocity set
    std::vector<double> vitesse;
    double taille, inverse;
  };
  const double r2 = std::sqrt(2.0);
  const Cas cas[] = {
    {2, 1, {1, 0, 1, 0, 1, 0}, 1.0, 0.5},
    {2, 1, {1, 1, 1, 1, 1, 1}, r2 / 2, 0.25},
    // Node velocities whose mean is (1, 0); an element velocity is its own mean.
    {2, 1, {2, 0, 0, 0, 1, 0}, 1.0, 0.5},
    {2, 0, {1, 1}, r2 / 2, 0.25},
    // grad N = (-1,-1,-1), e_x, e_y, e_z: S = 1 + 1.
    {3, 1, {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}, 1.0, 0.5},
    {3, 0, {0, 1, 1}, r2 / 2, 0.25},
  };
  auto f = fonctionnel("{ Type= SsfTailleDeMailleEcoulement }");
  ASSERT_TRUE(f);
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::PrintToString(c.vitesse));
    auto s = element(c.d, c.d + 1, coin(c.d));
    Ensemble u = creeRempli(c.degre, c.d, c.degre ? c.d + 1 : 1, c.vitesse);
    Ensemble taille = cree(0, 1, 1), inverse = cree(0, 1, 1);
    calcule(*f, *s, {u.get()}, {taille.get(), inverse.get()});
    EXPECT_NEAR(taille->getValeursNoeud(0)[0], c.taille, 1e-14);
    EXPECT_NEAR(inverse->getValeursNoeud(0)[0], c.inverse, 1e-14);
  }
  // No mean velocity (none at all, or node velocities that cancel): no
  // streamline, so the mean edge (edges 1, 1 and sqrt 2) and 0, finite
  // numbers in place of 0 / 0 and 1 / 0.
  for (const std::vector<double>& v : {std::vector<double>{0, 0, 0, 0, 0, 0}, std::vector<double>{1, 0, -1, 0, 0, 0}}) {
    SCOPED_TRACE(testing::PrintToString(v));
    auto s = element(2, 3, coin(2));
    Ensemble u = creeRempli(1, 2, 3, v);
    Ensemble taille = cree(0, 1, 1), inverse = cree(0, 1, 1);
    calcule(*f, *s, {u.get()}, {taille.get(), inverse.get()});
    EXPECT_NEAR(taille->getValeursNoeud(0)[0], (2.0 + r2) / 3.0, 1e-14);
    EXPECT_EQ(inverse->getValeursNoeud(0)[0], 0.0);
  }
}

// The normalisation is the inverse measure of the regular element.
TEST(FonctionnelsMetriques, NormalisationDuCritere)
{
  for (int d : {1, 2, 3}) {
    std::unique_ptr<Simplex> s(Simplex::creeSimplex(d, d + 1));
    ASSERT_TRUE(s);
    s->calculNormalisation();
    const double regulier = d == 1 ? 1.0 : d == 2 ? std::sqrt(3.0) / 4 : std::sqrt(2.0) / 12;
    EXPECT_NEAR(s->constanteQualiteMetrique, 1.0 / regulier, 1e-13) << d;
  }
}

// The plain quality, and the quality in a size or a tensor metric (element
// or node values, as a quadratic form or as a linear map).
TEST(FonctionnelsMetriques, Critere)
{
  struct Cas {
    const char* quoi;
    int d;
    double echelle;             // of the regular element
    const char* cles;
    std::vector<int> metriques; // components of each parameter (0: a P1 size), none: plain quality
    double h;                   // the size (node sizes h/2, h, 3h/2 for a P1 size)
    double attendu;
    double tolerance;
  };
  const Cas cas[] = {
    {"plain, triangle", 2, 1, "", {}, 0, 1.0, 1e-7},
    {"plain, tetrahedron", 3, 1, "", {}, 0, 1.0, 1e-3},
    {"two parameters count as none", 2, 3, "", {1, 1}, 1, 1.0, 1e-7},
    {"size 1", 2, 1, "", {1}, 1, 1.0, 1e-12},
    {"size 1", 3, 1, "", {1}, 1, 1.0, 1e-12},
    {"edges 2 in size 1", 2, 2, "", {1}, 1, 0.25, 1e-12},
    {"edges 2 in size 1", 3, 2, "", {1}, 1, 0.125, 1e-12},
    {"edges 2 in size 2", 2, 2, "", {1}, 2, 1.0, 1e-12},
    {"edges 2 in size 2", 3, 2, "", {1}, 2, 1.0, 1e-12},
    {"edges 2 in node sizes of mean 2", 3, 2, "", {0}, 2, 1.0, 1e-12},
    {"edges 3 in tensor 1/3 I, linear map", 2, 3, "", {4}, 1.0 / 3, 1.0, 1e-12},
    {"edges 3 in tensor I/9, quadratic form", 2, 3, "{ Metrique= 1 }", {4}, 1.0 / 9, 1.0, 1e-12},
    {"edges 3 in tensor I/9, quadratic form", 3, 3, "{ Metrique= 1 }", {9}, 1.0 / 9, 1.0, 1e-12},
    {"edges 1 in tensor 2 I, linear map", 3, 1, "", {9}, 2, 0.125, 1e-12},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.quoi) + " in dimension " + std::to_string(c.d));
    auto f = fonctionnel(std::string("{ Type= SsfCritere } ") + c.cles);
    ASSERT_TRUE(f);
    std::vector<double> x = regulier(c.d);
    for (double& v : x) v *= c.echelle;
    auto s = element(c.d, c.d + 1, x);
    std::vector<Ensemble> metriques;
    std::vector<SimplexChampDefaut*> parametres;
    for (int composantes : c.metriques) {
      if (composantes == 0)
        metriques.push_back(creeRempli(1, 1, c.d + 1, c.d == 2 ? std::vector<double>{c.h / 2, c.h, 1.5 * c.h}
                                                             : std::vector<double>{c.h / 2, c.h, c.h, 1.5 * c.h}));
      else if (composantes == 1)
        metriques.push_back(creeRempli(0, 1, 1, {c.h}));
      else
        metriques.push_back(creeRempli(0, composantes, 1, identite(c.d, c.h)));
      parametres.push_back(metriques.back().get());
    }
    Ensemble q = cree(0, 1, 1);
    calcule(*f, *s, parametres, {q.get()});
    EXPECT_NEAR(q->getValeursNoeud(0)[0], c.attendu, c.tolerance);
  }

  // The identity tensor measures as the size 1, either way, on a distorted
  // element too.
  const std::vector<double> tordu = {0, 0, 1, 0, 0.3, 0.8};
  auto s = element(2, 3, tordu);
  Ensemble h = creeRempli(0, 1, 1, {1.0}), I = creeRempli(0, 4, 1, identite(2));
  Ensemble qh = cree(0, 1, 1), q0 = cree(0, 1, 1), q1 = cree(0, 1, 1);
  calcule(*fonctionnel("{ Type= SsfCritere }"), *s, {h.get()}, {qh.get()});
  calcule(*fonctionnel("{ Type= SsfCritere }"), *s, {I.get()}, {q0.get()});
  calcule(*fonctionnel("{ Type= SsfCritere } { Metrique= 1 }"), *s, {I.get()}, {q1.get()});
  EXPECT_LT(qh->getValeursNoeud(0)[0], 0.99);
  EXPECT_NEAR(q0->getValeursNoeud(0)[0], qh->getValeursNoeud(0)[0], 1e-14);
  EXPECT_NEAR(q1->getValeursNoeud(0)[0], qh->getValeursNoeud(0)[0], 1e-14);

  // One working element refilled element after element, as the driver
  // does: the plain quality of a triangle is its own, not measured with the
  // previous triangle's area.
  auto plain = fonctionnel("{ Type= SsfCritere }");
  auto t = element(2, 3, {0, 0, 10, 0, 0, 0.5});
  Ensemble q = cree(0, 1, 1);
  calcule(*plain, *t, {}, {q.get()});
  const std::vector<double> r = regulier(2);
  std::copy(r.begin(), r.end(), t->donneNoeud(0));
  calcule(*plain, *t, {}, {q.get()});
  EXPECT_NEAR(q->getValeursNoeud(0)[0], 1.0, 1e-7);

  // A metric that is neither a size nor a d x d tensor.
  Ensemble vecteur = creeRempli(0, 2, 1, {1, 1});
  EXPECT_EXIT(
    {
      dup2(2, 1);
      calcule(*plain, *t, {vecteur.get()}, {q.get()});
    },
    testing::ExitedWithCode(1), "Erreur : le fonctionnel SsfCritere attend une metrique a 1 ou 4 composantes .* elle en a 2");
}

// The element's own metric: the identity on the regular element of unit
// edge wherever it lies, scaled, stretched and turned with the element.
TEST(FonctionnelsMetriques, MetriqueElementaire)
{
  struct Cas {
    const char* quoi;
    std::vector<double> facteurs; // along the axes, before the rotation
    double angle;
    double translation;
    std::vector<double> valeurs; // eigenvalues along the turned axes
  };
  const Cas cas[] = {
    {"regular", {1, 1, 1}, 0, 0, {1, 1, 1}},
    {"regular, moved", {1, 1, 1}, 0.7, 3.5, {1, 1, 1}},
    {"twice as large", {2, 2, 2}, 0, 0, {0.5, 0.5, 0.5}},
    {"stretched 2 along x", {2, 1, 1}, 0, 0, {0.5, 1, 1}},
    {"stretched 2 along x, turned", {2, 1, 1}, 0.6, -1.25, {0.5, 1, 1}},
    {"stretched 4 along y and 0.5 along z, turned", {1, 4, 0.5}, -1.1, 0.3, {1, 0.25, 2}},
  };
  auto f = fonctionnel("{ Type= SsfMetriqueElementaire }");
  ASSERT_TRUE(f);
  for (int d : {2, 3})
    for (const Cas& c : cas) {
      SCOPED_TRACE(std::string(c.quoi) + " in dimension " + std::to_string(d));
      auto s = element(d, d + 1, transforme(regulier(d), d, c.facteurs, c.angle, c.translation));
      Ensemble m = cree(0, d * d, 1);
      calcule(*f, *s, {}, {m.get()});
      const std::vector<double> attendu = tenseurTourne(d, c.valeurs, c.angle);
      for (int k = 0; k < d * d; ++k) EXPECT_NEAR(m->getValeursNoeud(0)[k], attendu[k], 1e-12) << k;
    }
  // A segment: the inverse of its length.
  auto segment = element(1, 2, {0.25, 4.25});
  Ensemble m = cree(0, 1, 1);
  calcule(*f, *segment, {}, {m.get()});
  EXPECT_NEAR(m->getValeursNoeud(0)[0], 0.25, 1e-14);
  // A flat element has no metric.
  auto plat = element(2, 3, {0, 0, 1, 1, 2, 2});
  Ensemble m2 = cree(0, 4, 1);
  EXPECT_EXIT(
    {
      dup2(2, 1);
      calcule(*f, *plat, {}, {m2.get()});
    },
    testing::ExitedWithCode(1), "Erreur : le fonctionnel SsfMetriqueElementaire : element degenere");
}

// The closed-form square root against the eigen decomposition, on elements
// of every shape up to aspect ratios of a thousand.
TEST(FonctionnelsMetriques, MetriqueElementaireContreDecomposition)
{
  auto f = fonctionnel("{ Type= SsfMetriqueElementaire }");
  ASSERT_TRUE(f);
  unsigned etat = 12345;
  auto aleatoire = [&] {
    etat = etat * 1103515245u + 12345u;
    return static_cast<double>((etat >> 8) & 0xFFFF) / 65535.0;
  };
  for (int d : {2, 3})
    for (int essai = 0; essai < 200; ++essai) {
      // A random element, stretched along a random direction by up to 1000.
      std::vector<double> x = transforme(regulier(d), d,
                                         {std::pow(10.0, 3 * aleatoire()), 0.5 + aleatoire(), 0.5 + aleatoire()},
                                         6.3 * aleatoire(), aleatoire() - 0.5);
      for (double& v : x) v += 0.3 * (aleatoire() - 0.5);
      auto s = element(d, d + 1, x);
      Ensemble m = cree(0, d * d, 1);
      calcule(*f, *s, {}, {m.get()});
      // A = J_R J_K^-1, both from the edges from vertex 0.
      const std::vector<double> r = regulier(d);
      double JK[3][3] = {}, JR[3][3] = {};
      for (int a = 0; a < d; ++a)
        for (int k = 0; k < d; ++k) {
          JK[a][k] = x[(k + 1) * d + a] - x[a];
          JR[a][k] = r[(k + 1) * d + a] - r[a];
        }
      double inverse[3][3] = {};
      if (d == 2) {
        const double det = JK[0][0] * JK[1][1] - JK[0][1] * JK[1][0];
        inverse[0][0] = JK[1][1] / det, inverse[0][1] = -JK[0][1] / det;
        inverse[1][0] = -JK[1][0] / det, inverse[1][1] = JK[0][0] / det;
      } else {
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) {
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            inverse[i][j] = JK[i1][j1] * JK[i2][j2] - JK[i1][j2] * JK[i2][j1];
          }
        const double det = JK[0][0] * inverse[0][0] + JK[0][1] * inverse[1][0] + JK[0][2] * inverse[2][0];
        for (auto& ligne : inverse)
          for (double& v : ligne) v /= det;
      }
      double A[3][3] = {};
      for (int i = 0; i < d; ++i)
        for (int j = 0; j < d; ++j)
          for (int k = 0; k < d; ++k) A[i][j] += JR[i][k] * inverse[k][j];
      double C[9] = {};
      for (int i = 0; i < d; ++i)
        for (int j = 0; j < d; ++j)
          for (int k = 0; k < d; ++k) C[i * d + j] += A[k][i] * A[k][j];
      double valeurs[3], travail[8];
      ASSERT_EQ(valeursPropresSymetriques(d, C, valeurs, true, travail, 3 * d - 1), 0);
      double U[9] = {}, plusGrand = 0.0;
      for (int k = 0; k < d; ++k)
        for (int i = 0; i < d; ++i)
          for (int j = 0; j < d; ++j) U[i * d + j] += std::sqrt(std::fabs(valeurs[k])) * C[k * d + i] * C[k * d + j];
      for (int k = 0; k < d * d; ++k) plusGrand = std::max(plusGrand, std::fabs(U[k]));
      for (int k = 0; k < d * d; ++k)
        ASSERT_NEAR(m->getValeursNoeud(0)[k], U[k], 1e-12 * plusGrand)
          << "dimension " << d << ", element " << essai << ", entry " << k;
    }
}

// The eigen decomposition reads a row-major array as LAPACK's column-major
// transpose: a non-symmetric input counts through its lower triangle, and
// eigenvector k comes back at entries k d ... k d + d - 1.
TEST(FonctionnelsMetriques, ElementsPropresTriangleInferieur)
{
  double a[9] = {2, 7, -4, 1, 3, 9, 0.5, -2, 5}; // lower triangle: 2; 1 3; 0.5 -2 5
  const double symetrique[9] = {2, 1, 0.5, 1, 3, -2, 0.5, -2, 5};
  double valeurs[3], travail[8];
  ASSERT_EQ(valeursPropresSymetriques(3, a, valeurs, true, travail, 8), 0);
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      EXPECT_LE(valeurs[k - 1], valeurs[k]);
    }
    for (int i = 0; i < 3; ++i) {
      double Av = 0.0;
      for (int j = 0; j < 3; ++j) Av += symetrique[i * 3 + j] * a[k * 3 + j];
      EXPECT_NEAR(Av, valeurs[k] * a[k * 3 + i], 1e-12) << "vector " << k << " component " << i;
    }
  }
}

// The estimator on linear fields: the eigenvalues of the symmetric gradient,
// bounded by their absolute values and sorted (of equal values the later
// one first); G + G^T; the size factor of the bounded eigenvalues.
TEST(FonctionnelsMetriques, MinimisationEstimateur)
{
  struct Cas {
    const char* quoi;
    int d;
    std::vector<double> G; // the velocity gradient
    double hMin, hMax;
    std::vector<double> valeurs, vecteurs;
  };
  const Cas cas[] = {
    // Three equal values: positions 0 and 2 swap, then 1 and 2.
    {"zero gradient", 3, std::vector<double>(9, 0.0), 0.1, 2, {0.25, 0.25, 0.25}, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
    {"zero gradient", 2, std::vector<double>(4, 0.0), 0.1, 2, {0.25, 0.25}, {0, 1, 1, 0}},
    // Eigenvalues 0 and 1: 0 raised to 1/h_max^2 stays first.
    {"shear u = (x, 0)", 2, {1, 0, 0, 0}, 0.1, 10, {0.01, 1}, {0, 1, 1, 0}},
    // -50 counts as 50 and is cut to 1/h_min^2 = 25; 3 stays.
    {"u = (-50 x, 3 y, z)", 3, {-50, 0, 0, 0, 3, 0, 0, 0, 1}, 0.2, 10, {1, 3, 25}, {0, 0, 1, 0, 1, 0, 1, 0, 0}},
    // E = [[0, 2], [2, 0]]: eigenvalues -2 and 2, both 2 once bounded; the
    // vectors of -2 and 2 swap.
    {"rotation plus strain", 2, {0, 3, 1, 0}, 0.1, 10, {2, 2}, {1 / std::sqrt(2.0), 1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 1 / std::sqrt(2.0)}},
  };
  auto f = fonctionnel("{ Type= SsfMinimisationEstimateur3D }");
  ASSERT_TRUE(f);
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.quoi) + " in dimension " + std::to_string(c.d));
    const int d = c.d;
    auto s = element(d, d + 1, coin(d));
    // u = G x at the vertices.
    std::vector<double> u;
    for (int v = 0; v <= d; ++v)
      for (int i = 0; i < d; ++i) {
        double x = 0.0;
        for (int a = 0; a < d; ++a) x += c.G[i * d + a] * coin(d)[v * d + a];
        u.push_back(x);
      }
    Ensemble vitesse = creeRempli(1, d, d + 1, u);
    Ensemble hMin = creeRempli(0, 1, 1, {c.hMin}), hMax = creeRempli(0, 1, 1, {c.hMax});
    Ensemble valeurs = cree(0, d, 1), vecteurs = cree(0, d * d, 1), erreur = cree(0, 1, 1), GGt = cree(0, d * d, 1),
             facteur = cree(0, 1, 1);
    calcule(*f, *s, {vitesse.get(), hMin.get(), hMax.get()},
            {valeurs.get(), vecteurs.get(), erreur.get(), GGt.get(), facteur.get()});
    for (int k = 0; k < d; ++k) EXPECT_NEAR(valeurs->getValeursNoeud(0)[k], c.valeurs[k], 1e-12) << k;
    // An eigenvector is known up to its sign.
    for (int k = 0; k < d; ++k) {
      const double* v = vecteurs->getValeursNoeud(0) + k * d;
      double produit = 0.0;
      for (int i = 0; i < d; ++i) produit += v[i] * c.vecteurs[k * d + i];
      for (int i = 0; i < d; ++i) EXPECT_NEAR(produit < 0 ? -v[i] : v[i], c.vecteurs[k * d + i], 1e-12) << k;
    }
    for (int k = 0; k < d * d; ++k)
      EXPECT_NEAR(GGt->getValeursNoeud(0)[k], c.G[k] + c.G[(k % d) * d + k / d], 1e-12) << k;
    // The factor of (1/(|K| g))^f (|K| g) Phi^f with g = 1/(a_d beta), f = 1/D.
    const double a = d == 2 ? std::sqrt(3.0) / 4 : std::sqrt(2.0) / 12;
    const double mesure = d == 2 ? 0.5 : 1.0 / 6;
    double beta = 1.0;
    for (int i = 1; i < d; ++i) beta *= std::pow(std::sqrt(c.valeurs[i] / c.valeurs[i - 1]), i);
    const double D = 2.0 * (d + 2) / d, g = 1 / (a * beta);
    const double phi = (d + 4.0) / d * a * d * d * beta * c.valeurs[d - 1] * c.valeurs[d - 1];
    EXPECT_NEAR(facteur->getValeursNoeud(0)[0], std::pow(mesure * g, 1 - 1 / D) * std::pow(phi, 1 / D), 1e-10);
    EXPECT_GT(erreur->getValeursNoeud(0)[0], 0.0);
  }

  // A flat element has no gradient: the decomposition fails, its message on
  // the error stream, and the run ends with status 1.
  auto plat = element(3, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
  Ensemble vitesse = creeRempli(1, 3, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  Ensemble h = creeRempli(0, 1, 1, {1}), v3 = cree(0, 3, 1), v9 = cree(0, 9, 1), e = cree(0, 1, 1),
           g9 = cree(0, 9, 1), fa = cree(0, 1, 1);
  EXPECT_EXIT(calcule(*f, *plat, {vitesse.get(), h.get(), h.get()}, {v3.get(), v9.get(), e.get(), g9.get(), fa.get()}),
              testing::ExitedWithCode(1), "Erreur dans le calcul des vecteurs propres: dans SsfMinimisationEstimateur3D");
}

// The metric from sorted eigenpairs: eigenvectors kept, stretches in the
// ratios of the eigenvalues, sizes from the two scalars; a reversed element
// gets the isotropic metric of its largest eigenvalue.
TEST(FonctionnelsMetriques, RemaillageMiniEstimateur)
{
  struct Cas {
    int d;
    std::vector<double> valeurs;
    double angle; // of the eigenvectors
    double p, q;
  };
  const Cas cas[] = {
    {2, {1, 4}, 0.0, 1, 1},
    {2, {0.5, 8}, 0.4, 2, 1},
    {3, {1, 4, 16}, 0.0, 3, 3},
    {3, {2, 2, 50}, -0.9, 1.5, 0.5},
  };
  auto f = fonctionnel("{ Type= SsfRemaillageMiniEstimateur3D }");
  ASSERT_TRUE(f);
  for (const Cas& c : cas) {
    const int d = c.d;
    SCOPED_TRACE(testing::PrintToString(c.valeurs) + " p " + std::to_string(c.p) + " q " + std::to_string(c.q));
    // Eigenvector k: column k of the rotation, stored at k d.
    const double co = std::cos(c.angle), si = std::sin(c.angle);
    std::vector<double> v = d == 2 ? std::vector<double>{co, si, -si, co}
                                   : std::vector<double>{co, si, 0, -si, co, 0, 0, 0, 1};
    auto s = element(d, d + 1, coin(d));
    Ensemble valeurs = creeRempli(0, d, 1, c.valeurs), vecteurs = creeRempli(0, d * d, 1, v);
    Ensemble p = creeRempli(0, 1, 1, {c.p}), q = creeRempli(0, 1, 1, {c.q});
    Ensemble M = cree(0, d * d, 1), rho = cree(0, 1, 1), sigma = cree(0, 1, 1), taille = cree(0, 1, 1);
    calcule(*f, *s, {valeurs.get(), vecteurs.get(), p.get(), q.get()},
            {M.get(), rho.get(), sigma.get(), taille.get()});

    const double D = 2.0 * (d + 2) / d;
    const double a = d == 2 ? std::sqrt(3.0) / 4 : std::sqrt(2.0) / 12, mesure = d == 2 ? 0.5 : 1.0 / 6;
    std::vector<double> r;
    double beta = 1.0;
    for (int i = 1; i < d; ++i) {
      r.push_back(std::sqrt(c.valeurs[i] / c.valeurs[i - 1]));
      beta *= std::pow(r.back(), i);
    }
    const double ld = c.valeurs[d - 1];
    const double attenduRho = std::pow(c.p / c.q, D);
    const double attenduSigma = std::pow(3 * d * d * a * a * beta * beta * ld * ld / (attenduRho * mesure), 1 / D);
    const double s0 = std::pow(attenduSigma, -1.0 / d);
    EXPECT_NEAR(rho->getValeursNoeud(0)[0], attenduRho, 1e-12 * attenduRho);
    if (c.p == c.q) {
      EXPECT_NEAR(rho->getValeursNoeud(0)[0], 1.0, 1e-14);
    }
    EXPECT_NEAR(sigma->getValeursNoeud(0)[0], attenduSigma, 1e-12 * attenduSigma);
    EXPECT_NEAR(taille->getValeursNoeud(0)[0], s0, 1e-12 * s0);
    // M v_k = v_k / (s times the ratios from k on): the largest eigenvalue's
    // direction gets 1/s.
    for (int k = 0; k < d; ++k) {
      double attendu = 1.0 / s0;
      for (int i = k; i < d - 1; ++i) attendu /= r[i];
      for (int i = 0; i < d; ++i) {
        double Mv = 0.0;
        for (int j = 0; j < d; ++j) Mv += M->getValeursNoeud(0)[i * d + j] * v[k * d + j];
        EXPECT_NEAR(Mv, attendu * v[k * d + i], 1e-12 * std::fabs(attendu)) << "vector " << k;
      }
    }
  }

  // A reversed tetrahedron: one warning, and max(0, eigenvalues) times I.
  auto retourne = element(3, 4, {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1});
  Ensemble valeurs = creeRempli(0, 3, 1, {1, 4, 16}), vecteurs = creeRempli(0, 9, 1, identite(3));
  Ensemble p = creeRempli(0, 1, 1, {1}), M = cree(0, 9, 1), x = cree(0, 1, 1), y = cree(0, 1, 1), z = cree(0, 1, 1);
  const std::string sortie = sortieDe(
    [&] { calcule(*f, *retourne, {valeurs.get(), vecteurs.get(), p.get(), p.get()}, {M.get(), x.get(), y.get(), z.get()}); });
  EXPECT_EQ(sortie, "!!!!!Attention, element retourne!!!!!\n");
  EXPECT_EQ(valeursDe(*M, 9), identite(3, 16.0));

  // Eigenvectors that are not a d x d tensor.
  Ensemble six = creeRempli(0, 6, 1, {1, 0, 0, 1, 0, 0});
  auto s = element(3, 4, coin(3));
  EXPECT_EXIT(
    {
      dup2(2, 1);
      calcule(*f, *s, {valeurs.get(), six.get(), p.get(), p.get()}, {M.get(), x.get(), y.get(), z.get()});
    },
    testing::ExitedWithCode(1),
    "Erreur : le fonctionnel SsfRemaillageMiniEstimateur3D attend 9 composantes au champ parametre 1, il en a 6");
}

// Edge lengths, the centroid, opposite edges and the volume ratio.
TEST(FonctionnelsMetriques, MesuresGeometriques)
{
  // The 3-4-5 triangle: edges 3, 5 and 4.
  const std::vector<double> triangle = {0, 0, 3, 0, 0, 4};
  struct CasArete {
    const char* cles;
    std::vector<double> depart, attendu; // one value, or one per node
  };
  const CasArete aretes[] = {
    {"", {0}, {5}},
    {"{ TypeDArete= min }", {0}, {3}},
    {"{ TypeDArete= moy }", {0}, {4}},
    {"{ TypeDArete= autre }", {0}, {5}},
    // Per node: vertex 0 meets 3 and 4, vertex 1 meets 3 and 5, vertex 2
    // meets 4 and 5; "min" keeps a smaller value, the others a larger one.
    {"{ TypeDArete= min } { AuxNoeuds= 1 }", {1, 10, 10}, {1, 3, 4}},
    {"{ TypeDArete= moy } { AuxNoeuds= 1 }", {0, 4.25, 0}, {3.5, 4.25, 4.5}},
    {"{ AuxNoeuds= 1 }", {0, 0, 9}, {4, 5, 9}},
  };
  auto s = element(2, 3, triangle);
  for (const CasArete& c : aretes) {
    SCOPED_TRACE(c.cles);
    auto f = fonctionnel(std::string("{ Type= SsfArete } ") + c.cles);
    ASSERT_TRUE(f);
    const int noeuds = static_cast<int>(c.depart.size());
    Ensemble resultat = creeRempli(noeuds == 1 ? 0 : 1, 1, noeuds, c.depart);
    calcule(*f, *s, {}, {resultat.get()});
    EXPECT_EQ(valeursDe(*resultat, noeuds), c.attendu);
  }

  Ensemble centre = cree(0, 2, 1);
  auto t = element(2, 3, {0, 0, 3, 0, 0, 3});
  calcule(*fonctionnel("{ Type= SsfCoordBarycentre }"), *t, {}, {centre.get()});
  EXPECT_EQ(valeursDe(*centre, 2), (std::vector<double>{1, 1}));

  auto paires = fonctionnel("{ Type= SsfCalculDistancePaires }");
  auto tetra = element(3, 4, {0, 0, 0, 2, 0, 0, 5, 5, 5, 5, 8, 9});
  Ensemble moyenne = cree(0, 1, 1);
  calcule(*paires, *tetra, {}, {moyenne.get()});
  EXPECT_DOUBLE_EQ(moyenne->getValeursNoeud(0)[0], 3.5);
  EXPECT_EXIT(
    {
      dup2(2, 1);
      calcule(*paires, *t, {}, {moyenne.get()});
    },
    testing::ExitedWithCode(1), "Erreur : le fonctionnel SsfCalculDistancePaires ne traite que les tetraedres");

  // The measure at the second coordinates over the measure at the first.
  struct CasVolume {
    int d;
    std::vector<double> avant, apres;
    double attendu;
  };
  const std::vector<double> t3 = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<double> double3 = t3, reflet3 = t3, reflet2 = {0, 0, 1, 0, 0, 1};
  for (double& x : double3) x *= 2;
  for (std::size_t k = 0; k < reflet3.size(); k += 3) reflet3[k] = -reflet3[k];
  reflet2[2] = -1;
  const CasVolume volumes[] = {
    {2, {0, 0, 1, 0, 0, 1}, {0, 0, 1, 0, 0, 1}, 1},
    {2, {0, 0, 1, 0, 0, 1}, {1, 1, 3, 1, 1, 3}, 4},
    {2, {0, 0, 1, 0, 0, 1}, reflet2, 1},
    {3, t3, t3, 1},
    {3, t3, double3, 8},
    {3, t3, reflet3, 1},
  };
  auto variation = fonctionnel("{ Type= SsfVariationVolume }");
  for (const CasVolume& c : volumes) {
    SCOPED_TRACE(testing::PrintToString(c.apres));
    auto e = element(c.d, c.d + 1, c.avant);
    Ensemble Y = creeRempli(1, c.d, c.d + 1, c.avant), Z = creeRempli(1, c.d, c.d + 1, c.apres);
    Ensemble rapport = cree(0, 1, 1);
    calcule(*variation, *e, {Y.get(), Z.get()}, {rapport.get()});
    EXPECT_NEAR(rapport->getValeursNoeud(0)[0], c.attendu, 1e-14);
  }
  // Flat at the first coordinates: the quotient by 0, as it comes.
  Ensemble plat = creeRempli(1, 2, 3, {0, 0, 1, 0, 2, 0}), Z = creeRempli(1, 2, 3, {0, 0, 1, 0, 0, 1});
  Ensemble rapport = creeRempli(0, 1, 1, {-1});
  calcule(*variation, *t, {plat.get(), Z.get()}, {rapport.get()});
  EXPECT_TRUE(std::isinf(rapport->getValeursNoeud(0)[0]));
  // Segments: the message, and nothing written.
  Ensemble un = creeRempli(1, 1, 2, {0, 1});
  rapport->getValeursNoeud(0)[0] = -1;
  auto segment = element(1, 2, {0, 1});
  EXPECT_EQ(sortieDe([&] { calcule(*variation, *segment, {un.get(), un.get()}, {rapport.get()}); }),
            " ERROR : SsfVariationVolume is not imlemented for 1D elements !!!!!!!!!!! \n");
  EXPECT_EQ(rapport->getValeursNoeud(0)[0], -1);
}

// Every class of the catalogue that is built registers under its name, and
// the registered classes come in the catalogue's order.
TEST(FonctionnelsMetriques, OrdreDuCatalogue)
{
  const std::vector<std::string> catalogue = {
    "SsfEpsilon", "SsfVorticite", "SsfVolume", "SsfDebit", "SsfAlpha", "SsfTailleDeMailleEcoulement", "SsfTest",
    "SsfCritere", "SsfIntegre", "SsfGradient", "SsfDivergence", "SsfMelange2Champs", "SsfContraintesStokes",
    "SsfContraintesElasticite", "SsfCalculRhoSolide", "SsfInitLevelSet", "SsfGeometreParFace", "SsfP1P0",
    "SsfEpsilonBarre", "SsfNombreSommetDsGeo", "SsfSommePond", "SsfNormalesZEL", "SsfMetriqueElementaire",
    "SsfSystemeMvtRigide", "SsfSystemeEllipse", "SsfCoordBarycentre", "SsfArete", "SsfBrouillon",
    "SsfCalculDistancePaires", "SsfForceDeContact", "SsfExtraContrainte", "SsfInterpoleSurChamp",
    "SsfMelangeProprieteThermique", "SsfProductionTurbulente", "SsfMinimisationEstimateur3D",
    "SsfRemaillageMiniEstimateur3D", "SsfVariationVolume", "SsfReactualisationEpsilon", "SsfEnergieCinetique",
    "SsfP1P0Surface", "SsfBarycentrageSurfacique", "SsfBarycentrageArrete3D", "SsfCalculArreteOuverte", "SsfMinEltP1",
    "SsfDragLift", "SsfDiametre", "SsfDiametreMin", "SsfNormale", "SsfSurfaceFaceFrontiere", "SsfSurfaceLevelSet",
    "SsfVolumeLevelSet", "SsfVolumeLevelSetRy", "SsfAffecteComposante", "SsfAffecteComposanteInverse",
    "SsfSprAssemblage", "SsfMaTC", "SsfFermolisContrainteEquivalente", "SsfFermolisContraintes",
    "SsfFermolisTenseurTauxDeformation", "SsfIsoVolume", "SsfLaPlaceCSF", "SsfLaPlaceSLR",
    "SsfContraintesElasticiteBis", "SsfContraintesExpliciteEVP", "SsfMoyennageEpsilonSpherique",
    "SsfConductionThermiqueExplicite", "SsfCalculEffortsInternes", "SsfAjoutEpsilonThermique",
    "SsfAutoEchauffementPlastique", "SsfUpdateThermiqueParamEcrouissage", "SsfRemaillageHessien",
    "SsfRemaillageGradient", "SsfGradientSurface", "SsfDivergenceSurface", "SsfPointIntegration",
    "SsfCalculEnthalpie"};
  const std::vector<std::string> construits = {
    "SsfAlpha", "SsfTailleDeMailleEcoulement", "SsfCritere", "SsfMelange2Champs", "SsfContraintesStokes",
    "SsfContraintesElasticite", "SsfCalculRhoSolide", "SsfEpsilonBarre", "SsfMetriqueElementaire",
    "SsfCoordBarycentre", "SsfArete", "SsfBrouillon", "SsfCalculDistancePaires", "SsfExtraContrainte",
    "SsfProductionTurbulente", "SsfMinimisationEstimateur3D", "SsfRemaillageMiniEstimateur3D", "SsfVariationVolume",
    "SsfReactualisationEpsilon", "SsfEnergieCinetique", "SsfFermolisContrainteEquivalente", "SsfFermolisContraintes",
    "SsfFermolisTenseurTauxDeformation", "SsfGradientSurface", "SsfDivergenceSurface"};
  for (const std::string& nom : construits) {
    auto f = fonctionnel("{ Type= " + nom + " }");
    ASSERT_TRUE(f) << nom;
    EXPECT_EQ(f->donneNomClasse(), nom);
  }
  EXPECT_FALSE(fonctionnel("{ Type= nuv::SsfCritere }"));

  // The listing's functional lines, in order, restricted to the catalogue.
  std::vector<std::string> listes;
  std::istringstream flux(listingEnregistrement);
  const std::string tete = "SimplexSolveurFonctionnel : ";
  for (std::string ligne; std::getline(flux, ligne);)
    if (ligne.rfind(tete, 0) == 0) listes.push_back(ligne.substr(tete.size()));
  std::vector<std::string> dansLeCatalogue, attendu;
  for (const std::string& nom : listes)
    if (std::find(catalogue.begin(), catalogue.end(), nom) != catalogue.end()) dansLeCatalogue.push_back(nom);
  for (const std::string& nom : catalogue)
    if (std::find(listes.begin(), listes.end(), nom) != listes.end()) attendu.push_back(nom);
  EXPECT_EQ(dansLeCatalogue, attendu);
  for (const std::string& nom : construits)
    EXPECT_NE(std::find(listes.begin(), listes.end(), nom), listes.end()) << nom;
}
