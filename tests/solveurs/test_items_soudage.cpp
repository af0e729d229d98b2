// The welding items on hand-made views: the cavity indicator at its
// inclusive bounds (and on the axis, where rounding must not open a gap),
// the seven heat-flux shapes around a torch point and at it, the surface
// forces, the three metrics through their eigenvalues along and across the
// refinement direction, the registration places, and the refused layouts
// and zero lengths.
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace essai;

namespace {

const std::string cavite = "{ Type= ISFermolisCaviteAppMatiere }";
const std::string flux = "{ Type= ISFermolisHeatFlux }";
const std::string forces = "{ Type= ISFermolisForcesMarangoniTensionSurface }";
const std::string ellipsoide = "{ Type= ISFermolisMetriqueEllipsoide }";
const std::string bande = "{ Type= ISFermolisMetriqueLS }";
const std::string champ = "{ Type= ISFermolisMetriqueChamp }";

// The run ends with status 1 and a message matching `message` (the item's
// "Erreur :" lines go to standard output).
void verifieArret(const std::string& cles, std::vector<Vue> entrees, std::vector<Vue> sorties,
                  const char* message)
{
  const auto essai = [&] {
    dup2(2, 1);
    auto it = item(cles);
    calcule(*it, entrees, sorties);
    std::exit(0);
  };
  EXPECT_EXIT(essai(), testing::ExitedWithCode(1), message) << cles;
}

} // namespace

TEST(ItemsSoudage, PlacesDansLeCatalogue)
{
  verifiePlaces(listingEnregistrement,
                {"ISMetriqueCoucheLimite", "ISFermolisCaviteAppMatiere", "ISFermolisHeatFlux",
                 "ISFermolisForcesMarangoniTensionSurface", "ISFermolisMetriqueEllipsoide", "ISFermolisMetriqueLS",
                 "ISFermolisMetriqueChamp", "ISTait"});
}

// Inputs x, phi, x0, e, flag, R, delta: axis through the origin along z
// (any length), R = 1, delta = 0.1.
TEST(ItemsSoudage, CaviteAppMatiere)
{
  const auto cas = [](std::vector<double> x, double phi, double drapeau, std::vector<double> e = {0, 0, 5},
                      double R = 1) {
    return std::vector<Vue>{V(x), S(phi), V({0, 0, 0}), V(e), S(drapeau), S(R), S(0.1)};
  };
  const std::vector<Vue> sortie = {S(7)};
  // 3.7 times the axis (0.3, 3, 0.2): |r|^2 - z^2 rounds to -3e-14.
  const std::vector<double> e = {0.3, 3, 0.2};
  const std::vector<double> surAxe = {3.7 * 0.3, 3.7 * 3, 3.7 * 0.2};
  verifieTable({
      // Every bound admits equality: rho = R, phi = 0 or -delta.
      {cavite, cas({1, 0, 4}, 0, 1), sortie, {1}},
      {cavite, cas({0.6, 0.8, -2}, -0.1, 1), sortie, {1}},
      {cavite, cas({0, 0.5, 0}, 0.05, 1), sortie, {0}},
      {cavite, cas({0, 0.5, 0}, -0.2, 1), sortie, {0}},
      {cavite, cas({0, 0.5, 0}, -0.05, 0), sortie, {0}},
      {cavite, cas({0, 0.5, 0}, -0.05, 2), sortie, {0}},
      {cavite, cas({1.0001, 0, 0}, 0, 1), sortie, {0}},
      // A point on the axis lies at distance 0, even with R = 0.
      {cavite, cas(surAxe, 0, 1, e, 0), sortie, {1}},
      // In 2D the axis is a line of the plane.
      {cavite, {V({1, 2}), S(0), V({0, 0}), V({0, 3}), S(1), S(1), S(0.1)}, sortie, {1}},
  });
}

// P = 1000, tan(alpha) = 1, source at the origin, axis (0, 0, -2), normal
// (0, 0, 1), reach 10, radius 2. Expected values from the closed forms,
// computed apart.
TEST(ItemsSoudage, FluxDeChaleurSelonLeType)
{
  const auto entrees = [](std::vector<double> x, double type, double P = 1000) {
    return std::vector<Vue>{S(P), S(1), V({0, 0, 0}), V({0, 0, -2}), V(x), V({0, 0, 1}), S(10), S(2), S(type)};
  };
  struct Point {
    const char* nom;
    std::vector<double> x;
    double attendu[7]; // types 1 to 7
  };
  const Point points[] = {
      // Inside the cone and the radius.
      {"inside", {0.5, 0, -1}, {208.3327612508302, 38.56456506896405, 422.01277567437637, 0.0001545294070026907,
                                87.66410553985561, 98.01144958691654, 186.33848643883618}},
      {"deeper", {0.2, 0, -3}, {243.87032157741652, 39.59028862540928, 181.23734035515628, 3.226961265967007e-05,
                                100.3954618794132, 100.61831556512385, 243.33018731166456}},
      // Inside the radius, outside the cone: only the disc types.
      {"outside the cone", {1.5, 0, -1}, {46.48532238206238, 0, 0, 0, 0, 0, 25.785417446923038}},
      // At the source the angle is undefined: only type 1 heats.
      {"source point", {0, 0, 0}, {251.29727856615057, 0, 0, 0, 0, 0, 0}},
      // Beyond the radius, inside the cone: types 2 to 4 have no radius cut-off.
      {"beyond the radius", {3, 0, -4}, {0, 12.917511241765391, 7.165699961631614, 3.9321321128713e-06, 0, 0, 0}},
      // At the reach nothing heats (strict test).
      {"at the reach", {0, 0, -10}, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Point& p : points)
    for (int type = 1; type <= 7; ++type) {
      SCOPED_TRACE(std::string(p.nom) + ", type " + std::to_string(type));
      auto it = item(flux);
      const double q = calcule(*it, entrees(p.x, type), {S(-1)})[0].v[0];
      EXPECT_NEAR(q, p.attendu[type - 1], 1e-12 * std::max(1.0, p.attendu[type - 1]));
    }
  verifieTable({
      // Unit power of type 1 without P, inside the cone only.
      {flux, entrees({0.5, 0, -1}, 1, 0), {S(-1)}, {0.20833276125083017}},
      {flux, entrees({1.5, 0, -1}, 1, 0), {S(-1)}, {0}},
      // No shape for other types.
      {flux, entrees({0.5, 0, -1}, 0), {S(-1)}, {0}},
      {flux, entrees({0.5, 0, -1}, 8), {S(-1)}, {0}},
      {flux, entrees({0.5, 0, -1}, 2.5), {S(-1)}, {0}},
      // A negative power gives a negative raw flux: nothing.
      {flux, entrees({0.5, 0, -1}, 2, -1000), {S(-1)}, {0}},
      // Type 4 vanishes on the cone (theta = alpha).
      {flux, entrees({1, 0, -1}, 4), {S(-1)}, {0}},
  }, 1e-12);
}

// A normal of zero length stops a type that reads it where it heats; the
// types without a normal factor do not read it.
TEST(ItemsSoudage, FluxDeChaleurLongueursNulles)
{
  const auto entrees = [](std::vector<double> e, std::vector<double> n, double type) {
    return std::vector<Vue>{S(1000), S(1), V({0, 0, 0}), V(e), V({0.5, 0, -1}), V(n), S(10), S(2), S(type)};
  };
  verifieTable({
      {flux, entrees({0, 0, -2}, {0, 0, 0}, 2), {S(-1)}, {38.56456506896405}},
      {flux, entrees({0, 0, -2}, {0, 0, 0}, 4), {S(-1)}, {0.0001545294070026907}},
  }, 1e-12);
  verifieArret(flux, entrees({0, 0, 0}, {0, 0, 1}, 2), {S(0)},
               "Erreur : l'item ISFermolisHeatFlux : l'axe de la source \\(champ parametre 3\\) est de longueur nulle");
  // A normal of zero length (a level set's gradient off its surface) gives
  // no flux to the types that weigh by it; a type outside 1 to 7 and an
  // inactive cavity read no axis.
  std::vector<Cas> sansNormale;
  for (double type : {1, 3, 5, 6, 7}) sansNormale.push_back({flux, entrees({0, 0, -2}, {0, 0, 0}, type), {S(-1)}, {0}});
  sansNormale.push_back({flux, entrees({0, 0, 0}, {0, 0, 1}, 8), {S(-1)}, {0}});
  sansNormale.push_back({cavite, {V({1, 0, 0}), S(0), V({0, 0, 0}), V({0, 0, 0}), S(0), S(1), S(0.1)}, {S(-1)}, {0}});
  verifieTable(sansNormale, 0.0);
  verifieArret(cavite, {V({1, 0, 0}), S(0), V({0, 0, 0}), V({0, 0, 0}), S(1), S(1), S(0.1)}, {S(0)},
               "Erreur : l'item ISFermolisCaviteAppMatiere : l'axe de la torche \\(champ parametre 3\\) est de "
               "longueur nulle");
}

TEST(ItemsSoudage, ForcesMarangoniTensionSurface)
{
  verifieTable({
      // k_M times the tangential part of g; s3 s4 n.
      {forces, {V({1, 2, 3}), V({0, 0, 1}), S(2), S(0.5), S(4)}, {V({9, 9, 9}), V({9, 9, 9})}, {2, 4, 0, 0, 0, 2}},
      // g along n: no Marangoni force; s3 = 0: no tension.
      {forces, {V({0.6, 0.8}), V({0.6, 0.8}), S(3), S(0), S(4)}, {V({9, 9}), V({9, 9})}, {0, 0, 0, 0}},
      // The normal is taken as given.
      {forces, {V({1, 0}), V({2, 0}), S(1), S(1), S(1)}, {V({9, 9}), V({9, 9})}, {-3, 0, 2, 0}},
  }, 1e-14);
}

namespace {

// M (d x d, row by row) times v equals lambda v.
void verifieValeurPropre(const std::vector<double>& M, const std::vector<double>& v, double lambda,
                         const std::string& cas)
{
  const std::size_t d = v.size();
  ASSERT_EQ(M.size(), d * d) << cas;
  for (std::size_t i = 0; i < d; ++i) {
    double Mv = 0;
    for (std::size_t j = 0; j < d; ++j) Mv += M[i * d + j] * v[j];
    EXPECT_NEAR(Mv, lambda * v[i], 1e-10 * std::max(1.0, std::fabs(lambda))) << cas << ", row " << i;
  }
}

void verifieSymetrique(const std::vector<double>& M, std::size_t d, const std::string& cas)
{
  for (std::size_t i = 0; i < d; ++i)
    for (std::size_t j = 0; j < i; ++j) EXPECT_NEAR(M[i * d + j], M[j * d + i], 1e-12) << cas;
}

// Directions a and vectors across them.
struct Direction {
  std::vector<double> a;
  std::vector<std::vector<double>> travers;
};
const Direction plan = {{0.6, 0.8}, {{-0.8, 0.6}}};
const Direction espace = {{1.0 / 3, 2.0 / 3, 2.0 / 3}, {{2, -1, 0}, {2, 2, -3}}};

} // namespace

// m_a = 100, m_t = 10, m_0 = 1; inner semi-axes 1, outer 2; centre at the
// origin, reference direction x.
TEST(ItemsSoudage, MetriqueEllipsoide)
{
  struct Cas {
    const char* nom;
    const Direction& direction;
    std::vector<double> X;
    double b, rMin;
    double E, F, s; // expected along, across, arc
  };
  const Cas cas[] = {
      {"inside", plan, {0.9, 0.6}, 0.3, 0, 100, 10, 0.6360220611591232},
      {"at the centre", plan, {0, 0}, 0, 0, 100, 10, 0},
      {"outside", plan, {0.5, 0}, 3, 0, 1, 1, 0},
      {"between", plan, {0.9, 0.9}, 0.3, 0, 94.91964650700086, 9.538149682454623, 0.9996486610856323},
      {"between", plan, {1, 1}, 0.2, 0, 98.03941363086285, 9.821764875532986, 1.1107207345395917},
      // Interpolated below m_0 on both axes: raised to m_0.
      {"bounded", plan, {2.5, 0}, 1.5, 0, 1, 1, 0},
      // r_min stretches the arc near the centre.
      {"r_min", plan, {0.1, 0.1}, 0, 1, 100, 10, 0.7853981633974484},
      {"no r_min", plan, {0.1, 0.1}, 0, 0, 100, 10, 0.11107207345395918},
      {"3D inside", espace, {0.9, 0.6, 0.5}, 0.3, 0, 100, 10, 0.8517118322929226},
      // Between the ellipses by its arc (0.8 pi / 2) but on the out-of-plane
      // axis with b = 0: no ray in the plane, the inner ellipse's values.
      {"3D off the plane", espace, {0, 0, 0.8}, 0, 0, 100, 10, 1.2566370614359172},
  };
  for (const Cas& c : cas) {
    const std::size_t d = c.X.size();
    std::vector<double> D(d, 0.0), X0(d, 0.0);
    D[0] = 1;
    const std::vector<Vue> entrees = {V(c.direction.a), S(100), S(10), S(1), S(c.b), V(c.X), V(X0), S(1), S(2),
                                      S(1), S(2), S(c.rMin), V(D)};
    auto it = item(ellipsoide);
    const std::vector<Vue> r = calcule(*it, entrees, {T(std::vector<double>(d * d, -7)), S(-7)});
    EXPECT_NEAR(r[1].v[0], c.s, 1e-14) << c.nom;
    verifieSymetrique(r[0].v, d, c.nom);
    verifieValeurPropre(r[0].v, c.direction.a, c.E, c.nom);
    for (const auto& t : c.direction.travers) verifieValeurPropre(r[0].v, t, c.F, c.nom);
  }
}

// m_a = 100, m_t = 10, m_0 = 1, w = 1.
TEST(ItemsSoudage, MetriqueLS)
{
  struct Cas {
    const char* nom;
    const Direction& direction;
    double phi, g;
    double E, F;
  };
  const Cas cas[] = {
      {"band", plan, 0.5, 2, 100, 10},
      {"band, negative side", espace, -0.5, 2, 100, 10},
      // Halfway through the transition between |phi| = w and g w.
      {"transition", plan, -1.5, 2, 50.5, 5.5},
      {"transition", espace, 1.5, 2, 50.5, 5.5},
      // The band test is strict.
      {"at g w", plan, 2, 2, 1, 1},
      {"far", espace, 7, 2, 1, 1},
      // g <= 1: no transition.
      {"narrow band", plan, 0.4, 0.5, 100, 10},
      {"outside a narrow band", plan, 0.6, 0.5, 1, 1},
  };
  for (const Cas& c : cas) {
    const std::size_t d = c.direction.a.size();
    auto it = item(bande);
    const std::vector<Vue> r = calcule(
        *it, {V(c.direction.a), S(100), S(10), S(1), S(c.phi), S(1), S(c.g)}, {T(std::vector<double>(d * d, -7))});
    verifieSymetrique(r[0].v, d, c.nom);
    verifieValeurPropre(r[0].v, c.direction.a, c.E, c.nom);
    for (const auto& t : c.direction.travers) verifieValeurPropre(r[0].v, t, c.F, c.nom);
  }
  // A direction of another length: the frame is oblique, the metric no
  // longer symmetric, but it still stretches a by m_a.
  auto it = item(bande);
  const std::vector<Vue> r =
      calcule(*it, {V({3, 4}), S(100), S(10), S(1), S(0), S(1), S(2)}, {T(std::vector<double>(4, -7))});
  verifieValeurPropre(r[0].v, {0.6, 0.8}, 100, "oblique");
  EXPECT_GT(std::fabs(r[0].v[1] - r[0].v[2]), 1e-3);
}

// h1 = 0.5, h2 = 0.25 between l = 0 and u = 1.
TEST(ItemsSoudage, MetriqueChamp)
{
  const auto entrees = [](double v) { return std::vector<Vue>{S(v), S(0), S(1), S(0.5), S(0.25)}; };
  const double milieu = 2 + 2 * std::sin(std::atan(1.0));
  verifieTable({
      {champ, entrees(1e-6), {S(-1)}, {2}},
      {champ, entrees(-3), {T({-1, -1, -1, -1})}, {2, 0, 0, 2}},
      {champ, entrees(1 - 1e-6), {S(-1)}, {4}},
      {champ, entrees(0.5), {T(std::vector<double>(9, -1))}, {milieu, 0, 0, 0, milieu, 0, 0, 0, milieu}},
  }, 1e-12);
}

// Views the items would read or write past: refused before the sweep.
TEST(ItemsSoudage, DispositionsRefusees)
{
  struct Cas {
    std::string cles;
    std::vector<Vue> entrees, sorties;
    const char* message;
  };
  const std::vector<Vue> fluxPlan = {S(1), S(1), V({0, 0}), V({0, 1}), V({0, 0, 0}), V({0, 0, 1}), S(1), S(1), S(1)};
  const Cas cas[] = {
      {flux, fluxPlan, {S(0)}, "l'item ISFermolisHeatFlux : le champ parametre 2 a 2 composantes, il en faut 3"},
      {forces, {V({1, 2}), V({0, 1}), S(1), S(1), S(1)}, {V({0, 0, 0}), V({0, 0, 0})},
       "l'item ISFermolisForcesMarangoniTensionSurface : le champ parametre 0 a 2 composantes, il en faut 3"},
      // A symmetric-storage tensor is no full metric.
      {bande, {V({0.6, 0.8}), S(1), S(1), S(1), S(0), S(1), S(2)}, {Y({0, 0, 0})},
       "l'item ISFermolisMetriqueLS : le champ solution 0 a 3 composantes, il en faut 4"},
      {champ, {S(0), S(0), S(1), S(1), S(1)}, {V({0, 0})},
       "l'item ISFermolisMetriqueChamp : le champ solution 0 a 2 composantes, il en faut 1, 4 ou 9"},
      {ellipsoide, {V({1, 0}), S(1), S(1), S(1)}, {T({0, 0, 0, 0}), S(0)},
       "l'item ISFermolisMetriqueEllipsoide attend au moins 13 champs parametres, il en a 4"},
  };
  for (const Cas& c : cas) verifieArret(c.cles, c.entrees, c.sorties, c.message);
}

// Directions of zero length (or along the fixed auxiliary vector) where a
// metric needs its frame, and the reference direction of the ellipsoid away
// from the centre.
TEST(ItemsSoudage, MetriquesDirectionsNulles)
{
  const auto ellipse = [](std::vector<double> a, std::vector<double> X, std::vector<double> D, double b = 0) {
    return std::vector<Vue>{V(a), S(100), S(10), S(1), S(b), V(X), V({0, 0}), S(1), S(2), S(1), S(2), S(0), V(D)};
  };
  const std::vector<Vue> sorties = {T({0, 0, 0, 0}), S(0)};
  // Outside the pool the frame is not needed.
  verifieTable({{ellipsoide, ellipse({0, 0}, {5, 0}, {1, 0}, 3), sorties, {1, 0, 0, 1, 0}}});
  verifieArret(ellipsoide, ellipse({0, 0}, {0.5, 0}, {1, 0}), sorties,
               "Erreur : l'item ISFermolisMetriqueEllipsoide : la direction de raffinement");
  verifieArret(ellipsoide, ellipse({1, 0}, {0.5, 0}, {0, 0}), sorties,
               "Erreur : l'item ISFermolisMetriqueEllipsoide : la direction de reference \\(champ parametre 12\\)");
  const double n = std::sqrt(2.44132145056241);
  verifieArret(bande, {V({0.565654 / n, -1.4564879 / n}), S(1), S(1), S(1), S(0), S(1), S(2)}, {T({0, 0, 0, 0})},
               "Erreur : l'item ISFermolisMetriqueLS : la direction de raffinement");
}
