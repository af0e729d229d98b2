// Bounding spheres and boxes, and the tree of bounding objects against a
// brute-force scan of its items.

#include "EnregistrementEssai.h"
#include "LocalisationEssai.h"
#include "maillage/Simplex.h"
#include "parallele/localisation/Arbre.h"
#include "parallele/localisation/Boite.h"
#include "parallele/localisation/Sphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

using lot::Arbre;
using lot::Boite;
using lot::Sphere;

namespace {

std::unique_ptr<Simplex> simplexDe(int d, std::vector<std::vector<double>> sommets)
{
  std::unique_ptr<Simplex> s(Simplex::creeSimplex(d, static_cast<int>(sommets.size())));
  for (std::size_t j = 0; j < sommets.size(); ++j) std::copy(sommets[j].begin(), sommets[j].end(), s->donneNoeud(j));
  return s;
}

} // namespace

// Closed tests: on the sphere or on a box face is inside; touching objects meet.
TEST(ObjetsEnglobants, TestsFermes)
{
  const double c[2] = {0.0, 0.0}, c2[2] = {3.0, 0.0}, c3[2] = {3.0001, 0.0};
  Sphere<2> s(1.0, c, 0.0), touche(2.0, c2, 0.0), loin(2.0, c3, 0.0);
  const double sur[2] = {0.6, 0.8}, dehors[2] = {0.6, 0.81};
  EXPECT_TRUE(s.contient(sur));
  EXPECT_FALSE(s.contient(dehors));
  EXPECT_TRUE(s.intersecte(touche));
  EXPECT_FALSE(s.intersecte(loin));

  const double a0[2] = {0, 0}, a1[2] = {1, 1}, b0[2] = {1, 0}, b1[2] = {2, 1}, k0[2] = {1, 1}, k1[2] = {2, 2},
               l0[2] = {1.0001, 0}, l1[2] = {2, 1};
  Boite<2> a(a0, a1, 0.0), face(b0, b1, 0.0), coin(k0, k1, 0.0), separee(l0, l1, 0.0);
  const double bord[2] = {1.0, 0.5}, dehorsBoite[2] = {1.0000001, 0.5};
  EXPECT_TRUE(a.contient(bord));
  EXPECT_FALSE(a.contient(dehorsBoite));
  EXPECT_TRUE(a.intersecte(face));
  EXPECT_TRUE(a.intersecte(coin));
  EXPECT_FALSE(a.intersecte(separee));
}

// An element's objects: its circumsphere and its vertex box, enlarged by the
// tolerance; a side of 0 stays 0 for an element box, while a face box gets a
// thickness of 2 t t L on that axis.
TEST(ObjetsEnglobants, ObjetsDesElementsEtDesFaces)
{
  auto tri = simplexDe(2, {{0, 0}, {2, 0}, {0, 2}});
  for (double t : {0.0, 0.001}) {
    SCOPED_TRACE(t);
    Sphere<2> s(*tri, t);
    EXPECT_NEAR(s.c[0], 1.0, 1e-14);
    EXPECT_NEAR(s.c[1], 1.0, 1e-14);
    EXPECT_NEAR(s.r, std::sqrt(2.0) * (1 + t), 1e-14);
    EXPECT_DOUBLE_EQ(s.r2, s.r * s.r);
    Boite<2> b(*tri, t);
    EXPECT_DOUBLE_EQ(b.ci[0], -2 * t);
    EXPECT_DOUBLE_EQ(b.cs[0], 2 + 2 * t);
  }
  // A segment of a 2-D mesh lying on y = 1: element box flat, face box thick.
  auto seg = simplexDe(2, {{0, 1}, {4, 1}, {9, 9}});
  const double t = 0.01;
  Boite<2> element(*seg, t), face(*seg, t, 1);
  EXPECT_DOUBLE_EQ(element.cs[1] - element.ci[1], 8.0 * (1 + 2 * t)) << "the placeholder vertex counts for an element box";
  EXPECT_DOUBLE_EQ(face.ci[0], -t * 4 - t * t * 4);
  EXPECT_NEAR(face.cs[1] - face.ci[1], 2 * t * t * 4, 1e-15);
  auto plat = simplexDe(2, {{0, 1}, {4, 1}, {2, 1}});
  Boite<2> platElement(*plat, t);
  EXPECT_EQ(platElement.ci[1], 1.0);
  EXPECT_EQ(platElement.cs[1], 1.0);

  // The face sphere surrounds the face's own vertices, not the placeholder.
  Sphere<2> sphereFace(*seg, t, 1);
  EXPECT_TRUE(sphereFace.contient(seg->donneNoeud(0)));
  EXPECT_TRUE(sphereFace.contient(seg->donneNoeud(1)));
  EXPECT_NEAR(sphereFace.r, 2.0 * (1 + t), 1e-14);
}

// A degenerate element has no circumsphere: its sphere is centred on the
// centroid and passes through the farthest vertex, enlarged by 1 + t.
TEST(ObjetsEnglobants, SphereDunElementDegenere)
{
  const double t = 0.001;
  auto plat = simplexDe(2, {{0, 0}, {1, 0}, {3, 0}});
  Sphere<2> s(*plat, t);
  EXPECT_TRUE(std::isfinite(s.r));
  EXPECT_NEAR(s.c[0], 4.0 / 3.0, 1e-14);
  EXPECT_NEAR(s.c[1], 0.0, 1e-14);
  EXPECT_NEAR(s.r, 5.0 / 3.0 * (1 + t), 1e-14);
  for (int j = 0; j < 3; ++j) EXPECT_TRUE(s.contient(plat->donneNoeud(j)));
  auto tet = simplexDe(3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  Sphere<3> s3(*tet, t);
  EXPECT_TRUE(std::isfinite(s3.r));
  for (int j = 0; j < 4; ++j) EXPECT_TRUE(s3.contient(tet->donneNoeud(j)));
}

TEST(ObjetsEnglobants, MesuresDeDistance)
{
  const double c[3] = {1, 2, 3};
  Sphere<3> s(2.0, c, 0.0);
  EXPECT_DOUBLE_EQ(s.distanceMin(c), -4.0);
  const double p[3] = {1, 2, 4}, q[3] = {5, 2, 3};
  EXPECT_LT(s.distanceMin(p), 0.0);
  EXPECT_DOUBLE_EQ(s.distanceMin(q), 16.0 - 4.0);
  EXPECT_DOUBLE_EQ(s.distanceMax(q), 20.0);

  const double b0[3] = {0, 0, 0}, b1[3] = {1, 1, 1};
  Boite<3> b(b0, b1, 0.0);
  const double dedans[3] = {0.5, 0.2, 0.9}, dehors[3] = {2, 0.5, 0.5}, coin[3] = {2, 2, -1};
  EXPECT_EQ(b.distanceMin(dedans), 0.0);
  EXPECT_DOUBLE_EQ(b.distanceMin(dehors), 1.0);
  EXPECT_DOUBLE_EQ(b.distanceMin(coin), 3.0);
  EXPECT_DOUBLE_EQ(b.distanceMax(dehors), 4.0 + 0.25 + 0.25);
  for (const double* x : {dedans, dehors, coin}) EXPECT_LE(b.distanceMin(x), b.distanceMax(x));
}

TEST(ObjetsEnglobants, Division)
{
  const double u0[1] = {0}, u1[1] = {2};
  auto segments = Boite<1>(u0, u1, 0.0).divise(0.0);
  EXPECT_EQ(segments[0]->ci[0], 0.0);
  EXPECT_EQ(segments[0]->cs[0], 1.0);
  EXPECT_EQ(segments[1]->ci[0], 1.0);
  EXPECT_EQ(segments[1]->cs[0], 2.0);

  const double b0[2] = {0, 0}, b1[2] = {2, 2};
  auto carres = Boite<2>(b0, b1, 0.0).divise(0.0);
  const double attendus[4][4] = {{0, 0, 1, 1}, {0, 1, 1, 2}, {1, 0, 2, 1}, {1, 1, 2, 2}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(carres[i]->ci[0], attendus[i][0]);
    EXPECT_EQ(carres[i]->ci[1], attendus[i][1]);
    EXPECT_EQ(carres[i]->cs[0], attendus[i][2]);
    EXPECT_EQ(carres[i]->cs[1], attendus[i][3]);
  }
  // Children overlap by the tolerance times their half side.
  auto elargis = Boite<2>(b0, b1, 0.0).divise(0.1);
  EXPECT_DOUBLE_EQ(elargis[0]->cs[0], 1.1);
  EXPECT_DOUBLE_EQ(elargis[2]->ci[0], 0.9);

  // A sphere of radius 2 circumscribes the square of half-side sqrt(2): its
  // children circumscribe the four quarters, radius 1.
  const double c[2] = {0, 0};
  auto spheres = Sphere<2>(2.0, c, 0.0).divise(0.0);
  const double u = std::sqrt(0.5);
  const double centres[4][2] = {{-u, -u}, {-u, u}, {u, -u}, {u, u}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(spheres[i]->r, 1.0);
    EXPECT_DOUBLE_EQ(spheres[i]->c[0], centres[i][0]);
    EXPECT_DOUBLE_EQ(spheres[i]->c[1], centres[i][1]);
  }
  // In 1-D the halves of the segment.
  const double x[1] = {3};
  auto demis = Sphere<1>(2.0, x, 0.0).divise(0.0);
  EXPECT_EQ(demis[0]->c[0], 2.0);
  EXPECT_EQ(demis[1]->c[0], 4.0);
  EXPECT_EQ(demis[0]->r, 1.0);
  // Child 5 of a 3-D box: upper in x, lower in y, upper in z.
  const double k0[3] = {0, 0, 0}, k1[3] = {2, 2, 2};
  auto cubes = Boite<3>(k0, k1, 0.0).divise(0.0);
  EXPECT_EQ(cubes[5]->ci[0], 1.0);
  EXPECT_EQ(cubes[5]->ci[1], 0.0);
  EXPECT_EQ(cubes[5]->ci[2], 1.0);
}

// The tree reads only a box's first and last children to tell which of them
// hold a point: the answer must be every child's own test, on and a hair
// beside each child's ends, on a flat axis, and for NaN and infinite
// coordinates.
namespace {

template <int d>
void verifieEnfantsContenant(const Boite<d>& parent, double tolerance)
{
  const auto enfants = parent.divise(tolerance);
  std::vector<std::array<double, d>> points;
  for (const auto& e : enfants)
    for (int k = 0; k < d; ++k)
      for (double x : {e->ci[k], e->cs[k]})
        for (double y : {x, std::nextafter(x, -HUGE_VAL), std::nextafter(x, HUGE_VAL)}) {
          std::array<double, d> p;
          for (int a = 0; a < d; ++a) p[a] = (e->ci[a] + e->cs[a]) / 2;
          p[k] = y;
          points.push_back(p);
        }
  for (double x : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    std::array<double, d> p;
    for (int a = 0; a < d; ++a) p[a] = (parent.ci[a] + parent.cs[a]) / 2;
    p[0] = x;
    points.push_back(p);
  }
  for (const auto& p : points) {
    unsigned attendu = 0;
    for (int i = 0; i < Boite<d>::nbEnfants; ++i)
      if (enfants[i]->contient(p.data())) attendu |= 1u << i;
    EXPECT_EQ(Boite<d>::enfantsContenant(*enfants[0], *enfants[Boite<d>::nbEnfants - 1], p.data()), attendu)
        << "point " << p[0] << " " << p[d - 1];
  }
}

} // namespace

TEST(ObjetsEnglobants, EnfantsContenantUnPoint)
{
  const double u0[1] = {-1}, u1[1] = {3};
  verifieEnfantsContenant(Boite<1>(u0, u1, 0.0), 0.001);
  const double c0[2] = {0.1, -7}, c1[2] = {0.3, 5};
  verifieEnfantsContenant(Boite<2>(c0, c1, 0.001), 0.001);
  verifieEnfantsContenant(Boite<2>(c0, c1, 0.0), 0.0);
  // Flat on the last axis: both halves are the same plane.
  const double b0[3] = {-1, 0, 2}, b1[3] = {3, 0.5, 2};
  verifieEnfantsContenant(Boite<3>(b0, b1, 0.001), 0.001);
}

TEST(ObjetsEnglobants, Affichage)
{
  const double c[2] = {1.5, -2};
  std::ostringstream sphere, boite;
  Sphere<2>(2.0, c, 0.0).affiche(sphere);
  const double b0[2] = {0, 1}, b1[2] = {2, 3};
  Boite<2>(b0, b1, 0.0).affiche(boite);
  EXPECT_EQ(sphere.str(), "r= 2 c= 1.5 -2 \n");
  EXPECT_EQ(boite.str(), " dim= 2 ci= 0 1  cs= 2 3 \n");
}

// ---------------------------------------------------------------------------
// Tree against brute force

namespace {

struct ItemsAleatoires
{
  std::vector<Boite<3>> objets;
  std::vector<Arbre<3, Boite<3>>::Item> items;
};

// n small boxes scattered in [0, 10]^3.
ItemsAleatoires boitesAleatoires(int n, unsigned graine)
{
  ItemsAleatoires r;
  std::mt19937 g(graine);
  std::uniform_real_distribution<double> position(0.0, 9.0), cote(0.05, 1.0);
  r.objets.reserve(n);
  for (int i = 0; i < n; ++i) {
    double bas[3], haut[3];
    for (int k = 0; k < 3; ++k) {
      bas[k] = position(g);
      haut[k] = bas[k] + cote(g);
    }
    r.objets.emplace_back(bas, haut, 0.0);
  }
  for (int i = 0; i < n; ++i) r.items.emplace_back(2 * i + 1, &r.objets[i]);
  return r;
}

Boite<3> racineCube()
{
  const double b0[3] = {0, 0, 0}, b1[3] = {10, 10, 10};
  return Boite<3>(b0, b1, 0.001);
}

} // namespace

TEST(Arbre, FeuilleJusquaTailleMaxPuisUneDivision)
{
  ItemsAleatoires neuf;
  // One box in each octant of [0, 10]^3, then a ninth.
  for (int i = 0; i < 9; ++i) {
    double bas[3], haut[3];
    for (int k = 0; k < 3; ++k) {
      bas[k] = ((i >> (2 - k)) & 1) ? 6.0 : 1.0;
      haut[k] = bas[k] + 1.0;
    }
    neuf.objets.emplace_back(bas, haut, 0.0);
  }
  for (int i = 0; i < 9; ++i) neuf.items.emplace_back(i, &neuf.objets[i]);

  std::vector<Arbre<3, Boite<3>>::Item> huit(neuf.items.begin(), neuf.items.begin() + 8);
  Arbre<3, Boite<3>> feuille(8, racineCube(), huit);
  feuille.subdivise(0.001);
  EXPECT_EQ(feuille.profondeur(), 0) << "as many items as the capacity: no split";
  EXPECT_EQ(feuille.nombreNoeuds(), 0);
  const double p[3] = {1.5, 1.5, 1.5};
  std::vector<int> c;
  feuille.candidats(p, c);
  EXPECT_EQ(c, std::vector<int>{0});

  Arbre<3, Boite<3>> divise(8, racineCube(), neuf.items);
  divise.subdivise(0.001);
  EXPECT_EQ(divise.profondeur(), 1) << "one item more: one split";
  EXPECT_EQ(divise.nombreNoeuds(), 8);
}

TEST(Arbre, RequetesContreBalayage)
{
  const ItemsAleatoires b = boitesAleatoires(400, 7);
  Arbre<3, Boite<3>> arbre(5, racineCube(), b.items);
  arbre.subdivise(0.001);
  ASSERT_GT(arbre.profondeur(), 1);
  const std::vector<double> points = essai::pointsAleatoires(300, 3, -1.0, 11.0, 11);
  for (std::size_t i = 0; i < points.size(); i += 3) {
    const double* p = &points[i];
    SCOPED_TRACE(testing::Message() << "point " << p[0] << " " << p[1] << " " << p[2]);
    std::vector<int> dedans, boule0, boule, attenduBoule;
    const double rayon = 0.7;
    std::vector<int> attendu;
    int plusProche = -1;
    double dMin = DBL_MAX;
    for (const auto& item : b.items) {
      if (item.second->contient(p)) attendu.push_back(item.first);
      if (item.second->distanceMin(p) <= rayon * rayon) attenduBoule.push_back(item.first);
      if (item.second->distanceMin(p) < dMin) {
        dMin = item.second->distanceMin(p);
        plusProche = item.first;
      }
    }
    const bool dansRacine = racineCube().contient(p);
    arbre.candidats(p, dedans);
    if (dansRacine) {
      EXPECT_EQ(dedans, attendu);
    } else {
      EXPECT_TRUE(dedans.empty());
    }
    arbre.dansBoule(p, 0.0, boule0);
    EXPECT_EQ(boule0, attendu) << "radius 0: the boxes that contain the point";
    arbre.dansBoule(p, rayon, boule);
    EXPECT_EQ(boule, attenduBoule);

    double borne = DBL_MAX;
    std::vector<std::pair<int, double>> proches;
    arbre.plusProches(p, borne, proches);
    EXPECT_TRUE(std::is_sorted(proches.begin(), proches.end()));
    EXPECT_TRUE(std::any_of(proches.begin(), proches.end(), [&](const auto& e) { return e.first == plusProche; }))
        << "the item nearest by its box is a candidate";
  }
}

// Objects sharing a point cannot be separated: the split stops instead of
// recursing for ever (64 triangles around one vertex, capacity 4).
TEST(Arbre, EventailPlusGrandQueLaCapacite)
{
  const int n = 64;
  std::vector<Boite<2>> objets;
  objets.reserve(n);
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * k / n, b = 2 * M_PI * (k + 1) / n;
    auto tri = simplexDe(2, {{0.0, 0.0}, {std::cos(a), std::sin(a)}, {std::cos(b), std::sin(b)}});
    objets.emplace_back(*tri, 0.001);
  }
  std::vector<Arbre<2, Boite<2>>::Item> items;
  for (int k = 0; k < n; ++k) items.emplace_back(k, &objets[k]);
  const double b0[2] = {-1, -1}, b1[2] = {1, 1};
  Arbre<2, Boite<2>> arbre(4, Boite<2>(b0, b1, 0.001), items);
  arbre.subdivise(0.001);
  EXPECT_LE(arbre.profondeur(), (Arbre<2, Boite<2>>::profondeurMax));
  const double centre[2] = {0.0, 0.0};
  std::vector<int> c;
  arbre.candidats(centre, c);
  EXPECT_EQ(static_cast<int>(c.size()), n) << "every triangle holds the shared vertex";
}

// The leaves scan coded boxes before the objects' own tests: the answers must
// be the objects' ones even for points on an object's boundary, a hair
// outside it, far outside the leaf's grid, or not a number (every box holds a
// NaN point, no sphere does).
namespace {

template <class O>
std::vector<O> objetsAleatoires(int n, unsigned graine);

template <>
std::vector<Boite<3>> objetsAleatoires<Boite<3>>(int n, unsigned graine)
{
  return boitesAleatoires(n, graine).objets;
}

template <>
std::vector<Sphere<3>> objetsAleatoires<Sphere<3>>(int n, unsigned graine)
{
  std::mt19937 g(graine);
  std::uniform_real_distribution<double> position(0.5, 9.5), rayon(0.02, 0.8);
  std::vector<Sphere<3>> r;
  for (int i = 0; i < n; ++i) {
    const double c[3] = {position(g), position(g), position(g)};
    r.emplace_back(rayon(g), c, 0.0);
  }
  return r;
}

// Points on and just beside each object's box ends, where the codes of the
// point and of the box agree and only the exact test can tell.
std::vector<std::array<double, 3>> pointsAuxBords(const std::vector<Boite<3>>& objets)
{
  std::vector<std::array<double, 3>> points;
  for (const Boite<3>& b : objets)
    for (int k = 0; k < 3; ++k)
      for (double x : {b.ci[k], b.cs[k]})
        for (double y : {x, std::nextafter(x, -HUGE_VAL), std::nextafter(x, HUGE_VAL)}) {
          std::array<double, 3> p{(b.ci[0] + b.cs[0]) / 2, (b.ci[1] + b.cs[1]) / 2, (b.ci[2] + b.cs[2]) / 2};
          p[k] = y;
          points.push_back(p);
        }
  return points;
}

std::vector<std::array<double, 3>> pointsAuxBords(const std::vector<Sphere<3>>& objets)
{
  std::vector<std::array<double, 3>> points;
  for (const Sphere<3>& s : objets)
    for (int k = 0; k < 3; ++k)
      for (double x : {s.c[k] - s.r, s.c[k] + s.r})
        for (double y : {x, std::nextafter(x, -HUGE_VAL), std::nextafter(x, HUGE_VAL)}) {
          std::array<double, 3> p{s.c[0], s.c[1], s.c[2]};
          p[k] = y;
          points.push_back(p);
        }
  return points;
}

template <class O>
void verifieCodes(unsigned tailleMax)
{
  const std::vector<O> objets = objetsAleatoires<O>(300, 5);
  std::vector<typename Arbre<3, O>::Item> items;
  for (std::size_t i = 0; i < objets.size(); ++i) items.emplace_back(static_cast<int>(3 * i), &objets[i]);
  const double b0[3] = {0, 0, 0}, b1[3] = {10, 10, 10};
  const O racine = [&] {
    if constexpr (std::is_same_v<O, Boite<3>>) return Boite<3>(b0, b1, 0.001);
    else {
      const double c[3] = {5, 5, 5};
      return Sphere<3>(5 * std::sqrt(3.0), c, 0.001);
    }
  }();
  Arbre<3, O> arbre(tailleMax, racine, items);
  arbre.subdivise(0.001);
  std::vector<std::array<double, 3>> points = pointsAuxBords(objets);
  const double nan = std::nan("");
  points.push_back({nan, 5.0, 5.0});
  points.push_back({nan, nan, nan});
  int dedans = 0;
  for (const auto& p : points) {
    std::vector<int> attendu, obtenu;
    for (const auto& item : items)
      if (item.second->contient(p.data())) attendu.push_back(item.first);
    arbre.candidats(p.data(), obtenu);
    EXPECT_EQ(obtenu, attendu) << "point " << p[0] << " " << p[1] << " " << p[2];
    dedans += !attendu.empty();
  }
  EXPECT_GT(dedans, static_cast<int>(points.size()) / 3) << "the points test the boundaries from both sides";
}

} // namespace

TEST(Arbre, CodesDesFeuillesAuxBordsDesObjets)
{
  for (unsigned tailleMax : {300u, 16u}) {
    SCOPED_TRACE(testing::Message() << "capacity " << tailleMax);
    verifieCodes<Boite<3>>(tailleMax);
    verifieCodes<Sphere<3>>(tailleMax);
  }
}

// A flat leaf region (every item in one plane) has a single slice on that
// axis; an infinite coordinate is clamped to the grid.
TEST(Arbre, GrillePlateEtPointsInfinis)
{
  std::vector<Boite<2>> objets;
  for (int i = 0; i < 20; ++i) {
    const double bas[2] = {0.5 * i, 1.0}, haut[2] = {0.5 * i + 1.0, 1.0};
    objets.emplace_back(bas, haut, 0.0);
  }
  std::vector<Arbre<2, Boite<2>>::Item> items;
  for (int i = 0; i < 20; ++i) items.emplace_back(i, &objets[i]);
  const double b0[2] = {0, 1}, b1[2] = {11, 1};
  Arbre<2, Boite<2>> arbre(4, Boite<2>(b0, b1, 0.0), items);
  arbre.subdivise(0.0);
  const double p[2] = {2.2, 1.0}, loin[2] = {HUGE_VAL, 1.0}, dessus[2] = {2.2, std::nextafter(1.0, 2.0)};
  std::vector<int> c, cLoin, cDessus;
  arbre.candidats(p, c);
  EXPECT_EQ(c, (std::vector<int>{3, 4}));
  arbre.candidats(loin, cLoin);
  EXPECT_TRUE(cLoin.empty());
  arbre.candidats(dessus, cDessus);
  EXPECT_TRUE(cDessus.empty()) << "a hair off the plane";
}
