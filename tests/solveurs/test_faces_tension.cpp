// The surface-tension face solver on single face rows and on closed
// polygons and polyhedra: the nodal forces of a straight edge and of a flat
// triangle, the Young-Laplace balance of a regular polygon (2 gamma
// sin(pi / N) toward the centre, a pressure gamma / apothem) and of regular
// polyhedra (2 gamma / inradius), the switches (gamma, option, indicator,
// divisor), constrained components, and the refusals.
#include "UnElementEssai.h"

#include "enregistrement/Enregistrement.h"
#include "maillage/Maillage.h"
#include "solveurs/SolveurFrontiereLocal.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace unelement;

class FacesTensionEssai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

using Vec = std::vector<double>;

// One face row of d vertices (and the opposite slot) with its fields; the
// system's rows follow the row's vertices.
struct Rangee {
  int d, bs, nn;
  std::unique_ptr<Simplex> face;
  Systeme r;
  Rangee(int dim, const Sommets& x) : d(dim), bs(dim + 1), nn(dim + 1), face(faceDeLaBoucle(dim, x)) {}
  double b(int i, int k) const { return r.b[static_cast<std::size_t>(i * bs + k)]; }
  double a(int i, int k, int j, int l) const
  {
    return r.a[static_cast<std::size_t>(((i * nn + j) * bs + k) * bs + l)];
  }
  void calcule(Valeurs& v, TabCL* tab = nullptr)
  {
    ConditionsLibres libres(nn);
    auto s = solveurFrontiere("SFLTensionSurface", d, bs, v.nombre());
    r = calculeFace(*s, *face, v, tab ? tab : &libres.table);
  }
  bool systemeNul() const
  {
    for (double x : r.b)
      if (x != 0.0) return false;
    for (double x : r.a)
      if (x != 0.0) return false;
    return true;
  }
  bool matriceNulle() const
  {
    for (double x : r.a)
      if (x != 0.0) return false;
    return true;
  }
};

// gamma, implicit factor, a P0 normal, then the optional fields.
Valeurs champs(double gamma, const Vec& n, const std::vector<double>& options = {}, double delta = 1.0)
{
  Valeurs v;
  v.p0({gamma}).p0({delta}).p0(n);
  for (double o : options) v.p0({o});
  return v;
}

Vec normaleUnitaire2D(const Point& x0, const Point& x1)
{
  const double ex = x1[0] - x0[0], ey = x1[1] - x0[1], l = std::hypot(ex, ey);
  return {ey / l, -ex / l};
}

// A straight edge gets +gamma t at its first node and -gamma t at its
// second, t the unit tangent from x0 to x1, whatever its direction (edges
// along the axes included) and whatever the normal's sign; the pressure and
// the opposite slot get nothing.
TEST_F(FacesTensionEssai, AreteDroite)
{
  const double gamma = 0.7;
  struct Cas {
    const char* nom;
    Point x0, x1;
  };
  const Cas cas[] = {{"oblique", {0.1, 0.2, 0}, {1.3, 0.9, 0}},
                     {"selon x", {0.1, 0.2, 0}, {-1.4, 0.2, 0}},
                     {"selon y", {0.5, 0.2, 0}, {0.5, 1.7, 0}},
                     {"selon -y", {0.5, 1.7, 0}, {0.5, 0.2, 0}}};
  for (const Cas& c : cas)
    for (double signe : {1.0, -1.0}) {
      SCOPED_TRACE(std::string(c.nom) + (signe > 0 ? " n" : " -n"));
      Rangee f(2, {c.x0, c.x1, {0.3, 0.3, 0}});
      Vec n = normaleUnitaire2D(c.x0, c.x1);
      for (double& x : n) x *= signe;
      Valeurs v = champs(gamma, n);
      f.calcule(v);
      const double l = std::hypot(c.x1[0] - c.x0[0], c.x1[1] - c.x0[1]);
      for (int k = 0; k < 2; ++k) {
        const double t = (c.x1[k] - c.x0[k]) / l;
        EXPECT_NEAR(f.b(0, k), gamma * t, 1e-14) << k;
        EXPECT_NEAR(f.b(1, k), -gamma * t, 1e-14) << k;
      }
      for (int i = 0; i < 3; ++i) EXPECT_EQ(f.b(i, 2), 0.0) << i;
      EXPECT_EQ(f.b(2, 0), 0.0);
      EXPECT_EQ(f.b(2, 1), 0.0);
      EXPECT_TRUE(f.matriceNulle());
    }
}

// The semi-implicit term: entry by entry Delta gamma |F| G_i[k] PP[k][l]
// G_j[l], with G_1 = e / |e|^2 = -G_0 and PP = t t^T for a unit normal; a
// component constrained at a node has neither row nor column, nor
// right-hand side.
TEST_F(FacesTensionEssai, TermeImpliciteEtComposantesImposees)
{
  const double gamma = 1.3, delta = 0.4;
  const Point x0{0.1, 0.2, 0}, x1{1.3, 0.9, 0};
  const Vec n = normaleUnitaire2D(x0, x1);
  const double e[2] = {x1[0] - x0[0], x1[1] - x0[1]};
  const double l2 = e[0] * e[0] + e[1] * e[1], l = std::sqrt(l2);
  const double t[2] = {e[0] / l, e[1] / l};
  auto G = [&](int i, int k) { return (i == 1 ? 1.0 : -1.0) * e[k] / l2; };
  struct Cas {
    const char* nom;
    std::vector<std::vector<int>> imposes;
  };
  const Cas cas[] = {{"libre", {}}, {"x impose au noeud 0", {{0}}}, {"y impose au noeud 1", {{}, {1}}}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Rangee f(2, {x0, x1, {0.3, 0.3, 0}});
    ConditionsImposees tab(3, 3, c.imposes);
    Valeurs v = champs(gamma, n, {0.0}, delta);
    f.calcule(v, &tab.table);
    auto impose = [&](int i, int k) {
      return static_cast<std::size_t>(i) < c.imposes.size() &&
             std::find(c.imposes[i].begin(), c.imposes[i].end(), k) != c.imposes[i].end();
    };
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) {
        const bool libre = i < 2 && k < 2 && !impose(i, k);
        EXPECT_NEAR(f.b(i, k), libre ? gamma * (i == 0 ? t[k] : -t[k]) : 0.0, 1e-14) << i << k;
        for (int j = 0; j < 3; ++j)
          for (int m = 0; m < 3; ++m) {
            const bool actif = libre && j < 2 && m < 2 && !impose(j, m);
            const double attendu = actif ? delta * gamma * l * G(i, k) * t[k] * t[m] * G(j, m) : 0.0;
            EXPECT_NEAR(f.a(i, k, j, m), attendu, 1e-13) << i << k << j << m;
          }
      }
  }
}

// A regular N-gon of circumradius R, some of its edges along the y axis:
// every vertex is pulled toward the centre by 2 gamma sin(pi / N), which a
// uniform pressure gamma / apothem balances (int N_i n over its two edges).
// With the normals per edge or per vertex (the edge's normal at both ends).
TEST_F(FacesTensionEssai, PolygoneRegulier)
{
  const double gamma = 0.9, R = 1.7, pi = std::acos(-1.0);
  for (int N : {4, 6, 8})
    for (bool auxSommets : {false, true}) {
      SCOPED_TRACE("N=" + std::to_string(N) + (auxSommets ? " normales aux sommets" : " normales par arete"));
      // Vertex k at angle (2k + 1) pi / N: the edge from vertex N - 1 to 0 is
      // vertical for every even N.
      std::vector<Point> x;
      for (int k = 0; k < N; ++k) {
        const double t = (2 * k + 1) * pi / N;
        x.push_back({R * std::cos(t), R * std::sin(t), 0});
      }
      std::vector<double> force(static_cast<std::size_t>(2 * N), 0.0), pression(static_cast<std::size_t>(2 * N), 0.0);
      int verticales = 0;
      for (int k = 0; k < N; ++k) {
        const Point& a = x[static_cast<std::size_t>(k)];
        const Point& b = x[static_cast<std::size_t>((k + 1) % N)];
        if (std::fabs(a[0] - b[0]) < 1e-12) ++verticales;
        Rangee f(2, {a, b, {0, 0, 0}});
        const Vec n = normaleUnitaire2D(a, b);
        Valeurs v;
        v.p0({gamma}).p0({1.0});
        if (auxSommets)
          v.p1(2, 3, [&](int j, int c) { return j < 2 ? n[static_cast<std::size_t>(c)] : 5.0; });
        else
          v.p0(n);
        f.calcule(v);
        const double l = std::hypot(b[0] - a[0], b[1] - a[1]);
        for (int i = 0; i < 2; ++i) {
          const int s = (k + i) % N;
          for (int c = 0; c < 2; ++c) {
            force[static_cast<std::size_t>(2 * s + c)] += f.b(i, c);
            pression[static_cast<std::size_t>(2 * s + c)] += l / 2 * n[static_cast<std::size_t>(c)];
          }
        }
      }
      EXPECT_GE(verticales, 2);
      const double apotheme = R * std::cos(pi / N);
      for (int s = 0; s < N; ++s) {
        const Point& p = x[static_cast<std::size_t>(s)];
        for (int c = 0; c < 2; ++c) {
          EXPECT_NEAR(force[static_cast<std::size_t>(2 * s + c)], -2 * gamma * std::sin(pi / N) * p[c] / R, 1e-13)
              << s << "," << c;
          EXPECT_NEAR(force[static_cast<std::size_t>(2 * s + c)],
                      -gamma / apotheme * pression[static_cast<std::size_t>(2 * s + c)], 1e-13)
              << s << "," << c;
        }
      }
    }
}

Vec moins(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec vectoriel(const Vec& u, const Vec& v)
{
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// A flat triangle in space with its unit normal (either sign, per element or
// per vertex): PP = P and node i gets -gamma |F| grad_s lambda_i, the
// tangential gradient of its barycentric coordinate; the forces add up to
// zero.
TEST_F(FacesTensionEssai, Triangleplat)
{
  const double gamma = 0.6;
  const Sommets x = {{0.1, 0.0, 0.2}, {1.2, 0.3, 0.1}, {0.2, 1.1, 0.3}, {0.3, 0.2, 0.9}};
  const Vec e1 = moins(x[1], x[0]), e2 = moins(x[2], x[0]);
  Vec n = vectoriel(e1, e2);
  const double deuxAire = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& c : n) c /= deuxAire;
  // grad_s lambda_i = (n x e_i') / (2 |F|), e_i' the edge opposite i
  // running from the next vertex to the one after.
  auto gradLambda = [&](int i, int k) {
    const Vec arete = moins(x[static_cast<std::size_t>((i + 2) % 3)], x[static_cast<std::size_t>((i + 1) % 3)]);
    return vectoriel(n, arete)[static_cast<std::size_t>(k)] / deuxAire;
  };
  for (int forme = 0; forme < 3; ++forme) {
    SCOPED_TRACE(forme == 0 ? "P0" : forme == 1 ? "-n" : "P1");
    Rangee f(3, x);
    Valeurs v;
    v.p0({gamma}).p0({1.0});
    if (forme == 2)
      v.p1(3, 4, [&](int j, int c) { return j < 3 ? n[static_cast<std::size_t>(c)] : 9.0; });
    else
      v.p0({forme == 0 ? n[0] : -n[0], forme == 0 ? n[1] : -n[1], forme == 0 ? n[2] : -n[2]});
    f.calcule(v);
    for (int k = 0; k < 3; ++k) {
      double somme = 0.0;
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(f.b(i, k), -gamma * deuxAire / 2 * gradLambda(i, k), 1e-14) << i << "," << k;
        somme += f.b(i, k);
      }
      EXPECT_NEAR(somme, 0.0, 1e-14);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.b(i, 3), 0.0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(f.b(3, k), 0.0);
  }
}

// Closed regular polyhedra around the origin, vertices at radius 1, faces
// with outward unit normals: each vertex force is the pressure force of a
// jump 2 gamma / inradius, p int N_i n over its faces (Young-Laplace).
TEST_F(FacesTensionEssai, PolyedresReguliers)
{
  const double gamma = 1.1;
  struct Polyedre {
    const char* nom;
    std::vector<Point> x;
    std::vector<std::array<int, 3>> faces;
  };
  const double p = (1 + std::sqrt(5.0)) / 2, r = std::sqrt(1 + p * p);
  const Polyedre polyedres[] = {
      {"octaedre",
       {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
       {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}}},
      {"icosaedre",
       {{-1 / r, p / r, 0}, {1 / r, p / r, 0}, {-1 / r, -p / r, 0}, {1 / r, -p / r, 0},
        {0, -1 / r, p / r}, {0, 1 / r, p / r}, {0, -1 / r, -p / r}, {0, 1 / r, -p / r},
        {p / r, 0, -1 / r}, {p / r, 0, 1 / r}, {-p / r, 0, -1 / r}, {-p / r, 0, 1 / r}},
       {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
        {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}}}};
  for (const Polyedre& P : polyedres) {
    SCOPED_TRACE(P.nom);
    const std::size_t nv = P.x.size();
    std::vector<double> force(3 * nv, 0.0), pression(3 * nv, 0.0);
    double inrayon = 0.0;
    for (const auto& t : P.faces) {
      const Point &a = P.x[static_cast<std::size_t>(t[0])], &b = P.x[static_cast<std::size_t>(t[1])],
                  &c = P.x[static_cast<std::size_t>(t[2])];
      Vec n = vectoriel(moins(b, a), moins(c, a));
      const double deuxAire = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (double& v : n) v /= deuxAire;
      // Outward: the centre lies behind the face.
      const double h = n[0] * a[0] + n[1] * a[1] + n[2] * a[2];
      ASSERT_GT(h, 0.0);
      inrayon = h;
      Rangee f(3, {a, b, c, {0, 0, 0}});
      Valeurs v = champs(gamma, n);
      f.calcule(v);
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
          force[static_cast<std::size_t>(3 * t[static_cast<std::size_t>(i)] + k)] += f.b(i, k);
          pression[static_cast<std::size_t>(3 * t[static_cast<std::size_t>(i)] + k)] +=
              deuxAire / 6 * n[static_cast<std::size_t>(k)];
        }
    }
    for (std::size_t s = 0; s < nv; ++s)
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(force[3 * s + k], -2 * gamma / inrayon * pression[3 * s + k], 1e-13) << s << "," << k;
  }
}

// gamma, option, indicator and divisor, on one oblique edge: the expected
// force scale (0 when the face is off) and whether a matrix comes.
TEST_F(FacesTensionEssai, Interrupteurs)
{
  const Point x0{0.1, 0.2, 0}, x1{1.3, 0.9, 0};
  const Vec n = normaleUnitaire2D(x0, x1);
  struct Cas {
    const char* nom;
    double gamma;
    std::vector<double> options;     // the option field, when given
    std::vector<double> indicateur;  // P1 values at the two face nodes and the slot
    std::vector<double> diviseur;    // the divisor field, when given
    double echelle;                  // force / (gamma t)
    bool matrice;
  };
  const Cas cas[] = {
      {"gamma nul", 0.0, {0.0}, {}, {}, 0.0, false},
      {"gamma negatif", -1.0, {0.0}, {}, {}, 0.0, false},
      {"option par defaut", 2.0, {}, {}, {}, 1.0, false},
      {"option 1", 2.0, {1.0}, {}, {}, 1.0, false},
      {"option 2.5", 2.0, {2.5}, {}, {}, 1.0, false},
      {"option 0", 2.0, {0.0}, {}, {}, 1.0, true},
      {"option -1", 2.0, {-1.0}, {}, {}, 1.0, true},
      {"option 0.7", 2.0, {0.7}, {}, {}, 1.0, true},
      {"indicateur moyen 0.99", 2.0, {0.0}, {0.98, 1.0, 50.0}, {}, 0.0, false},
      {"indicateur moyen 1", 2.0, {0.0}, {0.5, 1.5, -50.0}, {}, 1.0, true},
      {"indicateur P0 a 1", 2.0, {0.0}, {1.0}, {}, 1.0, true},
      {"diviseur 1", 2.0, {1.0}, {1.0, 1.0, 1.0}, {1.0}, 1.0, false},
      {"diviseur 0", 2.0, {1.0}, {1.0, 1.0, 1.0}, {0.0}, 1.0, false},
      {"diviseur 2", 2.0, {1.0}, {1.0, 1.0, 1.0}, {2.0}, 0.5, false},
  };
  const double l = std::hypot(x1[0] - x0[0], x1[1] - x0[1]);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Rangee f(2, {x0, x1, {0.3, 0.3, 0}});
    Valeurs v = champs(c.gamma, n, c.options);
    if (c.indicateur.size() == 1)
      v.p0(c.indicateur);
    else if (!c.indicateur.empty())
      v.p1(c.indicateur);
    if (!c.diviseur.empty()) v.p0(c.diviseur);
    f.calcule(v);
    if (c.echelle == 0.0) {
      EXPECT_TRUE(f.systemeNul());
      continue;
    }
    for (int k = 0; k < 2; ++k)
      EXPECT_NEAR(f.b(0, k), c.echelle * c.gamma * (x1[k] - x0[k]) / l, 1e-14) << k;
    EXPECT_EQ(!f.matriceNulle(), c.matrice);
  }
}

// Fewer than 3 fields in the block or handed to a face, a volume solver
// whose unknowns are not d velocities and a pressure: status 1.
TEST_F(FacesTensionEssai, Refus)
{
  for (int d : {2, 3}) {
    SCOPED_TRACE(d);
    EXPECT_EXIT(sortieSurErreur([&] { solveurFrontiere("SFLTensionSurface", d, d + 1, 2); }),
                ::testing::ExitedWithCode(1), "Erreur : SFLTensionSurface : NbChampParametre vaut 2, il faut au moins 3");
    for (int bs : {d, d + 2})
      EXPECT_EXIT(sortieSurErreur([&] { solveurFrontiere("SFLTensionSurface", d, bs, 3); }),
                  ::testing::ExitedWithCode(1),
                  "Erreur : SFLTensionSurface : le solveur local a " + std::to_string(bs) +
                      " inconnues par noeud, il en faut " + std::to_string(d + 1))
          << bs;
  }
  Rangee f(2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  auto s = solveurFrontiere("SFLTensionSurface", 2, 3, 3);
  ConditionsLibres libres(3);
  Valeurs v;
  v.p0({1.0}).p0({1.0});
  EXPECT_EXIT(sortieSurErreur([&] { calculeFace(*s, *f.face, v, &libres.table); }), ::testing::ExitedWithCode(1),
              "Erreur : SFLTensionSurface : 2 champs parametres donnes a la face, il en faut au moins 3");
  Valeurs w;
  w.p0({1.0}).p0({1.0}).p0({1.0});
  EXPECT_EXIT(sortieSurErreur([&] { calculeFace(*s, *f.face, w, &libres.table); }), ::testing::ExitedWithCode(1),
              "Erreur : SFLTensionSurface : le champ parametre 3 a 1 composantes, il en faut au moins 2");
}

}  // namespace
