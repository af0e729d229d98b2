// The derivative, integral and transfer functionals on one element, against
// closed forms: linear fields u_c(x) = b_c + sum_a A(c, a) x_a have exact
// element derivatives and integrals on triangles and tetrahedra.
#include "FonctionnelsEssai.h"
#include "champs/OutilsSimplexChamp.h"
#include "commun/EnregistrementEssai.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using essai::calcule;
using essai::fonctionnel;
using nuv::SimplexSolveurFonctionnel;

namespace {

// A triangle and a tetrahedron in general position (vertex k at k d).
const std::vector<double>& sommets(int d)
{
  static const std::vector<double> triangle = {0.1, 0.2, 1.3, 0.4, 0.5, 1.7};
  static const std::vector<double> tetraedre = {0, 0, 0, 1.2, 0.1, 0.2, 0.3, 1.1, 0.1, 0.2, 0.4, 1.3};
  return d == 2 ? triangle : tetraedre;
}

// The area of a triangle, the signed volume of a tetrahedron.
double mesure(int d, const std::vector<double>& x)
{
  auto e = [&](int k, int a) { return x[k * d + a] - x[a]; };
  if (d == 2) return std::fabs(e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0)) / 2;
  return (e(1, 0) * (e(2, 1) * e(3, 2) - e(2, 2) * e(3, 1)) - e(1, 1) * (e(2, 0) * e(3, 2) - e(2, 2) * e(3, 0)) +
          e(1, 2) * (e(2, 0) * e(3, 1) - e(2, 1) * e(3, 0))) /
         6;
}

// The coefficients of component c along axis a, and the constant of c.
double A(int c, int a) { return 0.5 + c - 1.5 * a + 0.25 * c * a; }
double b(int c) { return 1.0 - 0.5 * c; }

// The linear field of n components at the vertices.
Ensemble lineaire(int d, int n)
{
  Ensemble u = cree(1, n, d + 1);
  for (int v = 0; v <= d; ++v)
    for (int c = 0; c < n; ++c) {
      double x = b(c);
      for (int a = 0; a < d; ++a) x += A(c, a) * sommets(d)[v * d + a];
      u->getValeursNoeud(v)[c] = x;
    }
  return u;
}

} // namespace

// Each derivative or integral of a linear field, its expected values as
// closed forms of A and b, on a triangle and on a tetrahedron.
TEST(FonctionnelsDerivees, ChampsLineaires)
{
  struct Cas {
    const char* type;
    int composantes; // of the parameter: 1 scalar, 0 the dimension (vector), -1 its square (tensor)
    int degreSolution;
    // Expected value i of the solution on the element of dimension d with n
    // parameter components, or NAN past the last.
    std::function<double(int d, int n, int i)> attendu;
  };
  const Cas cas[] = {
    {"SsfGradient", 1, 0, [](int d, int, int i) { return i < d ? A(0, i) : NAN; }},
    {"SsfGradient", 0, 0, [](int d, int n, int i) { return i < n * d ? A(i / d, i % d) : NAN; }},
    {"SsfEpsilon", 1, 0, [](int d, int, int i) { return i < d ? A(0, i) : NAN; }},
    {"SsfEpsilon", 0, 0,
     [](int d, int, int i) { return i < d * d ? 0.5 * (A(i / d, i % d) + A(i % d, i / d)) : NAN; }},
    {"SsfVorticite", 0, 0,
     [](int d, int, int i) { return i < d * d ? 0.5 * (A(i / d, i % d) - A(i % d, i / d)) : NAN; }},
    // Divergence of a vector, of the rows of a tensor; a node solution gets
    // the same values at every node.
    {"SsfDivergence", 0, 0,
     [](int d, int, int i) {
       double s = 0;
       for (int a = 0; a < d; ++a) s += A(a, a);
       return i < 1 ? s : NAN;
     }},
    {"SsfDivergence", -1, 0,
     [](int d, int, int j) {
       double s = 0;
       for (int a = 0; a < d; ++a) s += A(j * d + a, a);
       return j < d ? s : NAN;
     }},
    {"SsfDivergence", -1, 1,
     [](int d, int, int i) {
       const int j = i % d;
       double s = 0;
       for (int a = 0; a < d; ++a) s += A(j * d + a, a);
       return i < d * (d + 1) ? s : NAN;
     }},
    // The integral of a linear field is the measure times its centroid value.
    {"SsfIntegre", 0, 0,
     [](int d, int n, int c) {
       double centre = b(c);
       for (int a = 0; a < d; ++a) {
         double m = 0;
         for (int v = 0; v <= d; ++v) m += sommets(d)[v * d + a] / (d + 1);
         centre += A(c, a) * m;
       }
       return c < n ? mesure(d, sommets(d)) * centre : NAN;
     }},
  };
  for (const int d : {2, 3})
    for (const Cas& c : cas) {
      const int n = c.composantes == 1 ? 1 : c.composantes == 0 ? d : d * d;
      SCOPED_TRACE(std::string(c.type) + " of " + std::to_string(n) + " components in dimension " + std::to_string(d) +
                   (c.degreSolution ? ", node solution" : ""));
      int nombre = 0;
      while (!std::isnan(c.attendu(d, n, nombre))) ++nombre;
      const int parNoeud = c.degreSolution == 1 ? nombre / (d + 1) : nombre;
      auto f = fonctionnel(std::string("{ Type= ") + c.type + " }");
      ASSERT_TRUE(f);
      EXPECT_EQ(f->donneNomClasse(), c.type);
      std::unique_ptr<Simplex> s = element(d, d + 1, sommets(d));
      Ensemble u = lineaire(d, n);
      Ensemble resultat = cree(c.degreSolution, parNoeud, c.degreSolution == 1 ? d + 1 : 1);
      ASSERT_TRUE(s && u && resultat);
      calcule(*f, *s, {u.get()}, {resultat.get()});
      for (int i = 0; i < nombre; ++i) EXPECT_NEAR(resultat->getValeursNoeud(0)[i], c.attendu(d, n, i), 1e-12) << i;
    }
}

// The element measure: a triangle's area whatever its orientation, a
// tetrahedron's signed volume; the integral of 1 is the measure, of an
// element set the measure times its values; a copy takes the first value
// set of its parameter to every node of its solution.
TEST(FonctionnelsDerivees, MesuresEtCopies)
{
  struct Cas {
    int d;
    std::vector<double> x;
    double volume;
  };
  const Cas cas[] = {
    {2, {0, 0, 2, 0, 0, 1}, 1.0},
    {2, {0, 0, 0, 1, 2, 0}, 1.0},
    {3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, 1.0 / 6},
    {3, {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1}, -1.0 / 6},
  };
  auto volume = fonctionnel("{ Type= SsfVolume }");
  auto integre = fonctionnel("{ Type= SsfIntegre }");
  ASSERT_TRUE(volume && integre);
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::PrintToString(c.x));
    std::unique_ptr<Simplex> s = element(c.d, c.d + 1, c.x);
    Ensemble v = creeRempli(0, 1, 1, {7});
    calcule(*volume, *s, {}, {v.get()});
    EXPECT_DOUBLE_EQ(v->getValeursNoeud(0)[0], c.volume);

    Ensemble un = creeRempli(1, 1, c.d + 1, std::vector<double>(c.d + 1, 1.0));
    Ensemble constant = creeRempli(0, 2, 1, {3, -2});
    Ensemble i1 = cree(0, 1, 1), i2 = cree(0, 2, 1);
    calcule(*integre, *s, {un.get()}, {i1.get()});
    calcule(*integre, *s, {constant.get()}, {i2.get()});
    EXPECT_DOUBLE_EQ(i1->getValeursNoeud(0)[0], c.volume);
    EXPECT_DOUBLE_EQ(i2->getValeursNoeud(0)[0], 3 * c.volume);
    EXPECT_DOUBLE_EQ(i2->getValeursNoeud(0)[1], -2 * c.volume);
  }

  // Two pairs; the P1 parameter's node 0 reaches every node of the solution.
  auto copie = fonctionnel("{ Type= SsfTest } { NbChampParametre= 2 }");
  ASSERT_TRUE(copie);
  std::unique_ptr<Simplex> s = element(2, 3, cas[0].x);
  Ensemble p0 = creeRempli(1, 2, 3, {1, 2, 3, 4, 5, 6});
  Ensemble p1 = creeRempli(0, 1, 1, {9});
  Ensemble s0 = cree(1, 2, 3), s1 = cree(1, 1, 3);
  calcule(*copie, *s, {p0.get(), p1.get()}, {s0.get(), s1.get()});
  EXPECT_EQ(valeursDe(*s0, 6), (std::vector<double>{1, 2, 1, 2, 1, 2}));
  EXPECT_EQ(valeursDe(*s1, 3), (std::vector<double>{9, 9, 9}));
}

// Node values to one element value: the mean or the smallest; the last node
// of an element whose first coordinate lies beyond 1e9 (the placeholder node
// of an appended boundary face) does not count.
TEST(FonctionnelsDerivees, P1P0)
{
  struct Cas {
    const char* methode;
    int d;
    double dernierX; // first coordinate of the last vertex
    std::vector<double> valeurs;
    double attendu;
  };
  const Cas cas[] = {
    {"moy", 2, 0.0, {3, 1, 2}, 2.0},          {"min", 2, 0.0, {3, 1, 2}, 1.0},
    {"moy", 3, 2.0e9, {3, 1, 2, 1000}, 2.0},  {"min", 3, 2.0e9, {3, 1, 2, -1000}, 1.0},
    {"moy", 3, -2.0e9, {3, 1, 2, 1000}, 2.0}, {"moy", 3, 1.0e9, {3, 1, 2, 1002}, 252.0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.methode) + " " + testing::PrintToString(c.valeurs));
    auto f = fonctionnel(std::string("{ Type= SsfP1P0 } { Methode= ") + c.methode + " }");
    ASSERT_TRUE(f);
    std::vector<double> x(static_cast<std::size_t>((c.d + 1) * c.d), 0.0);
    for (int k = 1; k <= c.d; ++k) x[k * c.d + k - 1] = 1.0;
    x[c.d * c.d] = c.dernierX;
    std::unique_ptr<Simplex> s = element(c.d, c.d + 1, x);
    // Two components: the second holds the values doubled.
    std::vector<double> deux;
    for (double v : c.valeurs) deux.insert(deux.end(), {v, 2 * v});
    Ensemble p = creeRempli(1, 2, c.d + 1, deux);
    Ensemble r = creeRempli(0, 2, 1, {-7, -7});
    calcule(*f, *s, {p.get()}, {r.get()});
    EXPECT_EQ(valeursDe(*r, 2), (std::vector<double>{c.attendu, 2 * c.attendu}));
  }

  // Counts that differ: a message at every element, nothing written. The
  // default method is the mean.
  auto compte = fonctionnel("{ Type= SsfP1P0 } { NbChampSolution= 2 } { NbChampParametre= 3 }");
  ASSERT_TRUE(compte);
  std::unique_ptr<Simplex> s = element(2, 3, {0, 0, 1, 0, 0, 1});
  Ensemble p = creeRempli(1, 1, 3, {3, 1, 2});
  Ensemble r = creeRempli(0, 1, 1, {-7});
  const std::string sortie = sortieDe([&] {
    for (int e = 0; e < 2; ++e) calcule(*compte, *s, {p.get(), p.get(), p.get()}, {r.get(), r.get()});
  });
  const std::string message =
    "Probleme dans SsfP1P0 : Le nombre ce champs solutions doit etre le meme que le nombre de champs parametres!\n";
  EXPECT_EQ(sortie, message + message);
  EXPECT_EQ(r->getValeursNoeud(0)[0], -7);
  auto defaut = fonctionnel("{ Type= SsfP1P0 }");
  calcule(*defaut, *s, {p.get()}, {r.get()});
  EXPECT_EQ(r->getValeursNoeud(0)[0], 2);

  // Component counts that differ: the message, then the components both
  // sets hold.
  Ensemble p2 = creeRempli(1, 2, 3, {3, 30, 1, 10, 2, 20});
  const std::string composantes = sortieDe([&] { calcule(*defaut, *s, {p2.get()}, {r.get()}); });
  EXPECT_EQ(composantes, " Probleme le nombre de composantes du champ parametre 0 ne correspond pas a celui du champ "
                         "solution 0\n Solution[i]->nbComp() 1 Parametre[i]->nbComp() 2\n");
  EXPECT_EQ(r->getValeursNoeud(0)[0], 2);
}

// What would read or write past a value set ends the run naming the class;
// so does an unknown method, at construction.
TEST(FonctionnelsDerivees, Refus)
{
  struct Cas {
    const char* cles;
    int d, nParametre, nSolution, parametres;
    const char* message;
  };
  const Cas cas[] = {
    {"{ Type= SsfGradient }", 2, 2, 3, 1,
     "Erreur : le fonctionnel SsfGradient ecrit 4 composantes dans le champ solution 0, qui en a 3"},
    {"{ Type= SsfEpsilon }", 3, 2, 6, 1,
     "Erreur : le fonctionnel SsfEpsilon attend un champ parametre a 3 composantes ou scalaire, il en a 2"},
    {"{ Type= SsfVorticite }", 2, 1, 4, 1,
     "Erreur : le fonctionnel SsfVorticite attend un champ parametre a 2 composantes, il en a 1"},
    {"{ Type= SsfDivergence }", 2, 2, 2, 1,
     "Erreur : le fonctionnel SsfDivergence ecrit 1 composantes dans un champ solution qui en a 2"},
    {"{ Type= SsfIntegre }", 2, 1, 1, 0,
     "Erreur : le fonctionnel SsfIntegre lit le champ parametre 0 mais n'en a que 0"},
    {"{ Type= SsfTest } { NbChampParametre= 2 }", 2, 1, 1, 1,
     "Erreur : le fonctionnel SsfTest lit le champ parametre 1 mais n'en a que 1"},
    {"{ Type= SsfTest }", 2, 1, 2, 1,
     "Erreur : le fonctionnel SsfTest copie 1 composantes du champ parametre 0 dans le champ solution 0, qui en a 2"},
    {"{ Type= SsfP1P0 } { NbChampSolution= 2 } { NbChampParametre= 2 }", 2, 1, 1, 2,
     "Erreur : le fonctionnel SsfP1P0 ecrit le champ solution 1 mais n'en a que 1"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.cles);
    auto f = fonctionnel(c.cles);
    ASSERT_TRUE(f);
    std::unique_ptr<Simplex> s = element(c.d, c.d + 1, sommets(c.d));
    Ensemble p = lineaire(c.d, c.nParametre);
    Ensemble r = cree(0, c.nSolution, 1);
    std::vector<SimplexChampDefaut*> parametres(static_cast<std::size_t>(c.parametres), p.get());
    EXPECT_EXIT(
      {
        dup2(2, 1);
        calcule(*f, *s, parametres, {r.get()});
      },
      testing::ExitedWithCode(1), c.message);
  }
  EXPECT_EXIT(
    {
      dup2(2, 1);
      fonctionnel("{ Type= SsfP1P0 } { Methode= max }");
    },
    testing::ExitedWithCode(1), "Erreur : methode 'max' non implementee dans SsfP1P0");
}
