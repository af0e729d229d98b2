// The remeshing functionals on one element against closed forms: a quadratic
// field u = x^T A x / 2 + b.x + u0 with its exact nodal gradient A x + b has
// the Hessian A on every simplex, so that with no bound reached the metric
// with eigenvalues 1/h^2 is (c / (eps G_n)) A, c = (d/(d + 1))^2 / 2, and the
// one with eigenvalues 1/h is its square root.
#include "FonctionnelsEssai.h"
#include "champs/OutilsSimplexChamp.h"
#include "commun/EnregistrementEssai.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using essai::fonctionnel;
using nuv::SimplexSolveurFonctionnel;

namespace {

// A triangle and a tetrahedron in general position.
const std::vector<double>& sommetsRemaillage(int d)
{
  static const std::vector<double> triangle = {0.1, 0.2, 1.3, 0.4, 0.5, 1.7};
  static const std::vector<double> tetraedre = {0, 0, 0, 1.2, 0.1, 0.2, 0.3, 1.1, 0.1, 0.2, 0.4, 1.3};
  return d == 2 ? triangle : tetraedre;
}

struct Quadratique {
  int d;
  std::vector<double> A; // symmetric, d x d row by row
  std::vector<double> b;
  double u0;
};

// u at the vertices (P1 scalar) and its exact gradient (P1 vector).
void champs(const Quadratique& q, const std::vector<double>& x, Ensemble& u, Ensemble& g)
{
  const int d = q.d;
  u = cree(1, 1, d + 1);
  g = cree(1, d, d + 1);
  for (int v = 0; v <= d; ++v) {
    const double* p = x.data() + v * d;
    double valeur = q.u0;
    for (int i = 0; i < d; ++i) {
      double Ax = 0.0;
      for (int j = 0; j < d; ++j) Ax += q.A[i * d + j] * p[j];
      valeur += 0.5 * p[i] * Ax + q.b[i] * p[i];
      g->getValeursNoeud(v)[i] = Ax + q.b[i];
    }
    u->getValeursNoeud(v)[0] = valeur;
  }
}

double moyenneSommets(const SimplexChampDefaut& u, int d)
{
  double s = 0.0;
  for (int v = 0; v <= d; ++v) s += u.getValeursNoeud(v)[0];
  return s / (d + 1);
}

std::vector<double> produit(const std::vector<double>& a, const std::vector<double>& b, int d)
{
  std::vector<double> r(static_cast<std::size_t>(d * d), 0.0);
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j)
      for (int k = 0; k < d; ++k) r[i * d + j] += a[i * d + k] * b[k * d + j];
  return r;
}

std::vector<double> fois(std::vector<double> m, double x)
{
  for (double& v : m) v *= x;
  return m;
}

std::vector<double> diagonale(int d, double x)
{
  std::vector<double> m(static_cast<std::size_t>(d * d), 0.0);
  for (int i = 0; i < d; ++i) m[i * d + i] = x;
  return m;
}

Ensemble scalaire(double x) { return creeRempli(0, 1, 1, {x}); }

// The functional on the element with parameters u, grad u, hmax, hmin, eps
// and the extra sets; the metric (and the second tensor) returned.
struct Resultat {
  std::vector<double> m, m2;
};

Resultat calculeHessien(const std::string& cles, int d, const std::vector<double>& x, SimplexChampDefaut& u,
                        SimplexChampDefaut& g, double hmax, double hmin, double eps,
                        const std::vector<double>& extras = {}, int nbSolutions = 1)
{
  auto f = fonctionnel("{ Type= SsfRemaillageHessien } " + cles);
  EXPECT_TRUE(f);
  std::unique_ptr<Simplex> s = element(d, d + 1, x);
  Ensemble p2 = scalaire(hmax), p3 = scalaire(hmin), p4 = scalaire(eps);
  std::vector<Ensemble> autres;
  std::vector<SimplexChampDefaut*> parametres = {&u, &g, p2.get(), p3.get(), p4.get()};
  for (double v : extras) {
    autres.push_back(scalaire(v));
    parametres.push_back(autres.back().get());
  }
  Ensemble s0 = creeRempli(0, d * d, 1, std::vector<double>(static_cast<std::size_t>(d * d), 7.0));
  Ensemble s1 = creeRempli(0, d * d, 1, std::vector<double>(static_cast<std::size_t>(d * d), 7.0));
  std::vector<SimplexChampDefaut*> solutions = {s0.get(), s1.get()};
  solutions.resize(static_cast<std::size_t>(nbSolutions));
  f->simplex = s.get();
  f->parametres = &parametres;
  f->solutions = &solutions;
  f->calcule();
  return {valeursDe(*s0, d * d), valeursDe(*s1, d * d)};
}

void compare(const std::vector<double>& obtenu, const std::vector<double>& attendu, double tolerance)
{
  ASSERT_EQ(obtenu.size(), attendu.size());
  for (std::size_t k = 0; k < obtenu.size(); ++k)
    EXPECT_NEAR(obtenu[k], attendu[k], tolerance * std::max(1.0, std::fabs(attendu[k]))) << "value " << k;
}

const Quadratique deuxD = {2, {4, 1, 1, 2}, {0.3, -0.2}, 0.7};
const Quadratique troisD = {3, {5, 1, 0.5, 1, 3, -1, 0.5, -1, 2}, {0.1, 0.2, -0.3}, 1.5};

} // namespace

// With every size within its bounds: (c/eps) A for "Metrique" 1, its square
// root for "Metrique" 0; the squared tensor of "Hessien" is (c/eps) A in
// both; an absolute error is not scaled.
TEST(FonctionnelsRemaillage, HessienQuadratique)
{
  for (const Quadratique& q : {deuxD, troisD}) {
    const int d = q.d;
    SCOPED_TRACE("dimension " + std::to_string(d));
    const double c = 0.5 * (double(d) / (d + 1)) * (double(d) / (d + 1));
    EXPECT_DOUBLE_EQ(c, d == 2 ? 2.0 / 9 : 9.0 / 32);
    const std::vector<double>& x = sommetsRemaillage(d);
    Ensemble u, g;
    champs(q, x, u, g);
    const double eps = 0.01;
    const std::vector<double> attendu = fois(q.A, c / eps);
    Resultat m1 = calculeHessien("{ Metrique= 1 } { ErreurUtilisee= Absolue } { Hessien= 1 }", d, x, *u, *g, 100,
                                 1e-4, eps, {}, 2);
    compare(m1.m, attendu, 1e-10);
    Resultat m0 = calculeHessien("{ ErreurUtilisee= Absolue } { Hessien= 1 }", d, x, *u, *g, 100, 1e-4, eps, {}, 2);
    compare(produit(m0.m, m0.m, d), attendu, 1e-10);
    compare(m0.m2, attendu, 1e-10);
    // With "Metrique" 1 the squared eigenvalues are 1/h^4.
    compare(m1.m2, produit(attendu, attendu, d), 1e-10);

    // "Relative" (the default) divides by the vertex mean of u.
    const double moyenne = moyenneSommets(*u, d);
    Resultat relatif = calculeHessien("{ Metrique= 1 }", d, x, *u, *g, 100, 1e-4, eps);
    compare(relatif.m, fois(attendu, 1.0 / std::fabs(moyenne)), 1e-10);
    // "EcartMaxMin" divides by the range whatever "ErreurUtilisee" says.
    Resultat ecart = calculeHessien("{ Metrique= 1 } { TypeAdimErreur= EcartMaxMin }", d, x, *u, *g, 100, 1e-4, eps,
                                    {5.0, 1.0});
    compare(ecart.m, fois(attendu, 1.0 / 4.0), 1e-10);
    // "ValeurMax": the mean unless it is below 0.001 |vmax|.
    Resultat grand = calculeHessien("{ Metrique= 1 } { TypeAdimErreur= ValeurMax }", d, x, *u, *g, 100, 1e-4, eps,
                                    {-1.0});
    compare(grand.m, fois(attendu, 1.0 / std::fabs(moyenne)), 1e-10);
    Resultat plancher = calculeHessien("{ Metrique= 1 } { TypeAdimErreur= ValeurMax }", d, x, *u, *g, 100, 1e-4,
                                       eps, {-1e5 * std::fabs(moyenne)});
    compare(plancher.m, fois(attendu, 1.0 / (100.0 * std::fabs(moyenne))), 1e-10);
  }
}

// A linear field gives hmax in every direction; bounds, the isotropic form,
// an infinite scale from a zero mean, and the correction by the element's
// box.
TEST(FonctionnelsRemaillage, HessienBornesEtOptions)
{
  const std::vector<double>& x = sommetsRemaillage(2);
  Ensemble u, g;
  // Linear: 1/hmax, or 1/hmax^2.
  champs({2, {0, 0, 0, 0}, {1, 2}, 3}, x, u, g);
  compare(calculeHessien("", 2, x, *u, *g, 0.5, 0.01, 0.1).m, diagonale(2, 2.0), 1e-14);
  compare(calculeHessien("{ Metrique= 1 }", 2, x, *u, *g, 0.5, 0.01, 0.1).m, diagonale(2, 4.0), 1e-14);
  compare(calculeHessien("{ Metrique= 1 } { Isotrope= 1 }", 2, x, *u, *g, 0.5, 0.01, 0.1).m, diagonale(2, 4.0),
          1e-14);

  // diag(8, 0.0018): c/eps |lambda| = (2/9)(8, 0.0018)/0.001 = (1777.8, 0.4): the
  // first above 1/hmin^2 = 100 gives hmin, the second below 1/hmax^2 = 4 gives
  // hmax.
  champs({2, {8, 0, 0, 0.0018}, {0, 0}, 0}, x, u, g);
  compare(calculeHessien("{ ErreurUtilisee= Absolue }", 2, x, *u, *g, 0.5, 0.1, 0.001).m, {10, 0, 0, 2}, 1e-12);
  // Isotrope: the smallest size on the diagonal; the squared tensor keeps
  // one eigenvalue per axis.
  Resultat iso = calculeHessien("{ ErreurUtilisee= Absolue } { Isotrope= 1 } { Hessien= 1 }", 2, x, *u, *g, 0.5,
                                0.1, 0.001, {}, 2);
  compare(iso.m, diagonale(2, 10.0), 1e-12);
  compare(iso.m2, {4, 0, 0, 100}, 1e-12);
  // One solution: "Hessien" is switched off, nothing is written past S0.
  compare(calculeHessien("{ ErreurUtilisee= Absolue } { Hessien= 1 }", 2, x, *u, *g, 0.5, 0.1, 0.001, {}, 1).m,
          {10, 0, 0, 2}, 1e-12);

  // Zero vertex mean with "Relative" (u = x^2 - 1/3 on the unit triangle):
  // the curved direction gets hmin, the flat one hmax.
  const std::vector<double> unite = {0, 0, 1, 0, 0, 1};
  Ensemble uNul = creeRempli(1, 1, 3, {-1.0 / 3, 2.0 / 3, -1.0 / 3});
  Ensemble gNul = creeRempli(1, 2, 3, {0, 0, 2, 0, 0, 0});
  ASSERT_EQ(moyenneSommets(*uNul, 2), 0.0);
  compare(calculeHessien("", 2, unite, *uNul, *gNul, 0.5, 0.1, 0.01).m, {10, 0, 0, 2}, 1e-14);

  // CorrectionTaille on a 2 x 1 box: sizes 0.1, 1.5 and 10 become 0.25, 1.5
  // and 4 (a linear field: every size is hmax).
  const std::vector<double> boite = {0, 0, 2, 0, 0, 1};
  champs({2, {0, 0, 0, 0}, {1, 0}, 0}, boite, u, g);
  struct Cas {
    double hmax, attendu;
  };
  for (const Cas& c : {Cas{0.1, 0.25}, Cas{1.5, 1.5}, Cas{10, 4}}) {
    SCOPED_TRACE(c.hmax);
    compare(calculeHessien("{ CorrectionTaille= 1 }", 2, boite, *u, *g, c.hmax, 0.01, 0.1).m,
            diagonale(2, 1.0 / c.attendu), 1e-14);
  }
}

// What the functional cannot compute ends the run: too few parameters for
// the normalisation (the messages as they stand), a gradient of the wrong
// shape, a metric too small.
TEST(FonctionnelsRemaillage, HessienRefus)
{
  const std::vector<double>& x = sommetsRemaillage(2);
  Ensemble u, g;
  champs(deuxD, x, u, g);
  Ensemble scalaireNodal = cree(1, 1, 3);
  struct Cas {
    std::string cles;
    std::vector<double> extras;
    bool gradientScalaire;
    int composantesSolution;
    const char* message;
  };
  const Cas cas[] = {
    {"{ TypeAdimErreur= ValeurMax }", {}, false, 4, " nb de champs prametres insuffisant : donner la valeur Max  "},
    {"{ TypeAdimErreur= EcartMaxMin }", {}, false, 4,
     " nb de champs prametres insuffisant : donner la valeur Max  "},
    {"{ TypeAdimErreur= EcartMaxMin }", {3}, false, 4,
     " nb de champs prametres insuffisant : donner les valeurs Max et Min "},
    {"", {}, true, 4,
     "Erreur : le fonctionnel SsfRemaillageHessien derive le champ parametre 1, qui doit etre un champ aux noeuds a 2 "
     "composantes"},
    {"", {}, false, 3, "Erreur : le fonctionnel SsfRemaillageHessien ecrit 4 composantes dans le champ solution 0"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.cles + " " + c.message);
    auto f = fonctionnel("{ Type= SsfRemaillageHessien } " + c.cles);
    ASSERT_TRUE(f);
    std::unique_ptr<Simplex> s = element(2, 3, x);
    Ensemble p2 = scalaire(1), p3 = scalaire(0.1), p4 = scalaire(0.01);
    std::vector<Ensemble> autres;
    std::vector<SimplexChampDefaut*> parametres = {u.get(), c.gradientScalaire ? scalaireNodal.get() : g.get(),
                                                   p2.get(), p3.get(), p4.get()};
    for (double v : c.extras) {
      autres.push_back(scalaire(v));
      parametres.push_back(autres.back().get());
    }
    Ensemble s0 = cree(0, c.composantesSolution, 1);
    std::vector<SimplexChampDefaut*> solutions = {s0.get()};
    EXPECT_EXIT(
      {
        dup2(2, 1);
        f->simplex = s.get();
        f->parametres = &parametres;
        f->solutions = &solutions;
        f->calcule();
      },
      testing::ExitedWithCode(1), c.message);
  }
}

// a / |grad u| within [hmin, hmax], the threshold with exactly five
// parameters, and the size changed by a factor within [1/4, 2].
TEST(FonctionnelsRemaillage, Gradient)
{
  struct Cas {
    std::vector<double> pente; // grad u
    std::vector<double> extras;
    double ancienne, attendu;
  };
  // |grad u| = 5, a = 1, hmax = 1, hmin = 0.1: h = 0.2.
  const Cas cas[] = {
    {{3, 4}, {}, 0.15, 0.2},
    {{3, 4}, {}, 0.05, 0.1},
    {{3, 4}, {}, 1.0, 0.25},
    {{30, 40}, {}, 0.1, 0.1},     // a/|g| = 0.02 below hmin
    {{0.3, 0.4}, {}, 0.8, 1.0},   // a/|g| = 2 above hmax
    {{0, 0}, {}, 0.7, 1.0},       // zero gradient: hmax
    {{0, 0}, {}, 0.3, 0.6},       // ... changed by 2 at most
    {{0, 0}, {}, 0.0, 0.0},       // an element holding 0 keeps it
    {{3, 4}, {0.5}, 0.15, 0.1},   // u(vertex 0) = 1 above the threshold: hmin
    {{3, 4}, {2.0}, 0.15, 0.2},   // below it: nothing changes
    {{3, 4}, {0.5, 9}, 0.15, 0.2} // six parameters: no threshold
  };
  const std::vector<double> x = {0, 0, 1, 0, 0, 1};
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::PrintToString(c.pente) + " " + testing::PrintToString(c.extras) + " " +
                 std::to_string(c.ancienne));
    auto f = fonctionnel("{ Type= SsfRemaillageGradient }");
    ASSERT_TRUE(f);
    std::unique_ptr<Simplex> s = element(2, 3, x);
    Ensemble u = creeRempli(1, 1, 3, {1, 1 + c.pente[0], 1 + c.pente[1]});
    Ensemble a = scalaire(1), hmax = scalaire(1), hmin = scalaire(0.1);
    std::vector<Ensemble> autres;
    std::vector<SimplexChampDefaut*> parametres = {u.get(), a.get(), hmax.get(), hmin.get()};
    for (double v : c.extras) {
      autres.push_back(scalaire(v));
      parametres.push_back(autres.back().get());
    }
    Ensemble s0 = scalaire(c.ancienne);
    std::vector<SimplexChampDefaut*> solutions = {s0.get()};
    f->simplex = s.get();
    f->parametres = &parametres;
    f->solutions = &solutions;
    f->calcule();
    EXPECT_NEAR(s0->getValeursNoeud(0)[0], c.attendu, 1e-14);
  }
}
