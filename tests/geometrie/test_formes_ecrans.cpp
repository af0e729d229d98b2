// The solids of the screens and the mesh shape: inside tests on their
// boundaries, boxes, rotations against the rotation matrix of the vector
// algebra, copies, resets, the random set of spheres and the mesh's own
// coordinate operations.
#include "geometrie/ecrans/Forme.h"
#include "geometrie/ecrans/ModifMaillage.h"
#include "maillage/Matrice.h"
#include "maillage/Vecteur.h"
#include "utilitaires/Aleatoire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const double pi = 3.141592653589793;

// Copies the lower or upper corner of the box into a vector so that it can be compared as a value.
// Forme gives only a bare array, so the length comes from the dimension of whichever derived type
// f is: a ZoneGeometrique or a ModifMaillage. A plain Forme must not be passed, since neither cast
// would then give a dimension.
std::vector<double> boite(const Forme& f, bool haut)
{
  const std::unique_ptr<double[]> b = haut ? f.boiteMax() : f.boiteMin();
  const auto* z = dynamic_cast<const ZoneGeometrique*>(&f);
  const auto* m = dynamic_cast<const ModifMaillage*>(&f);
  const int d = z ? z->donneDimension() : m->donneDimension();
  return std::vector<double>(b.get(), b.get() + d);
}

// The size check comes first because the loop indexes b by the size of a. A fatal assertion leaves
// only this helper, so the calling test goes on with its next case; quoi names the case in the
// output.
void attendPresque(const std::vector<double>& a, const std::vector<double>& b, const std::string& quoi)
{
  ASSERT_EQ(a.size(), b.size()) << quoi;
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-12) << quoi << " [" << i << "]";
}

// Each row puts one point on or next to a boundary, which pins down whether that boundary belongs
// to the solid. Spheres are open, ellipsoids and parallelograms closed, and the cylinder is mixed:
// its mantle is inside, its end discs are not.
TEST(FormesEcran, InsideTestsOnTheBoundaries)
{
  const double c3[3] = {1, 2, 3}, zero[3] = {0, 0, 0}, axeZ[3] = {0, 0, 4}, axeX[3] = {2, 0, 0}, axeY2[2] = {0, 3};
  const double v1[3] = {2, 0, 0}, v2[3] = {0, 4, 0}, v3[3] = {0, 0, 2};
  const double centres[4] = {0, 0, 3, 0}, rayons[2] = {1, 0.5};
  const Sphere sphere(3, c3, 2);
  // The axis vector gives the full height, centred on the first argument: length 4 along z puts
  // the end discs at z = 2 and z = -2.
  const Cylindre cylindre(zero, axeZ, 1);
  const Ellipsoide ellipsoide(3, zero, axeX, 2, 1);
  // Only the direction of the axis vector counts here. It has length 3, yet the end of the ellipse
  // tested below is (0, 2), from the half-length 2 passed after it.
  const Ellipsoide ellipse(2, zero, axeY2, 2, 1);
  // The vectors are whole edges about the centre, so (2, 0) and (0, 4) reach x = 1 and y = 2. In
  // the plane there is no third edge, hence the null pointer.
  const Parallelogramme parallelogramme(2, zero, v1, v2, nullptr);
  const Parallelogramme pave(3, zero, v1, v2, v3);
  const MultiSpheres spheres(2, 2, centres, rayons);
  // The shape is held by reference, so the solids above must outlive the table.
  struct Cas {
    const char* quoi;
    const ZoneGeometrique& forme;
    std::vector<double> p;
    bool dedans;
  };
  // Points have as many coordinates as their shape has dimensions. The sphere's first point lies
  // at distance 3 - 1 = 2 from its centre, exactly the radius; (3.4, 0) lies 0.4 from the second
  // centre of the set, whose radius is 0.5.
  const Cas cas[] = {
      {"sphere, at the radius", sphere, {3, 2, 3}, false},
      {"sphere, just inside", sphere, {2.999, 2, 3}, true},
      {"cylinder, on the mantle", cylindre, {1, 0, 0}, true},
      {"cylinder, past the mantle", cylindre, {1.0001, 0, 0}, false},
      {"cylinder, on an end disc", cylindre, {0.5, 0, 2}, false},
      {"cylinder, on the other end disc", cylindre, {0, 0.5, -2}, false},
      {"cylinder, just below the end", cylindre, {0.5, 0, 1.999}, true},
      {"ellipsoid, end of the axis", ellipsoide, {2, 0, 0}, true},
      {"ellipsoid, across the axis", ellipsoide, {0, 0, 1}, true},
      {"ellipsoid, past the end", ellipsoide, {2.0001, 0, 0}, false},
      {"ellipsoid, past the side", ellipsoide, {0, 1.0001, 0}, false},
      {"ellipse, end of the axis", ellipse, {0, 2}, true},
      {"ellipse, across", ellipse, {1, 0}, true},
      {"ellipse, past", ellipse, {1.01, 0}, false},
      {"parallelogram, on an edge", parallelogramme, {1, 0}, true},
      {"parallelogram, at a corner", parallelogramme, {1, 2}, true},
      {"parallelogram, past an edge", parallelogramme, {1.0001, 0}, false},
      {"box, at a corner", pave, {1, 2, 1}, true},
      {"box, past a face", pave, {0, 0, 1.0001}, false},
      {"spheres, at the first radius", spheres, {1, 0}, false},
      {"spheres, inside the second", spheres, {3.4, 0}, true},
      {"spheres, at the second radius", spheres, {3, 0.5}, false},
  };
  for (const Cas& c : cas) EXPECT_EQ(c.forme.contient(c.p.data()), c.dedans) << c.quoi;
  // Only the sphere and the cylinder answer with their radius. The ellipsoid and the set of
  // spheres answer 0, although they were built with radii.
  EXPECT_EQ(sphere.rayon(), 2.0);
  EXPECT_EQ(cylindre.rayon(), 1.0);
  EXPECT_EQ(ellipsoide.rayon(), 0.0);
  EXPECT_EQ(spheres.rayon(), 0.0);
  // The names are joined to check them in one comparison. The plane ellipse and the 3D box carry
  // the names of their classes, whatever the dimension.
  EXPECT_EQ(std::string(cylindre.donneNom()) + ellipse.donneNom() + pave.donneNom() + spheres.donneNom() +
                sphere.donneNom(),
            "CylindreEllipsoideParallelogrammeMultiSpheresSphere");
  EXPECT_EQ(cylindre.donneDimension(), 3);
}

// Checks known boxes by their numbers first, then checks by sampling that the boxes of arbitrarily
// turned solids leave out no inside point.
TEST(FormesEcran, BoxesHoldTheSolids)
{
  const double c[3] = {1, 1, 1}, axeZ[3] = {0, 0, 1}, axeX[3] = {1, 0, 0}, A[3] = {1, 2, 2};
  const double v1[2] = {2, 2}, v2[2] = {-1, 1}, centre2[2] = {0, 0};
  const double un[3] = {0.5, 0.25, 0.0}, r[1] = {0.3};
  struct Cas {
    const char* quoi;
    std::shared_ptr<ZoneGeometrique> forme;
    std::vector<double> min, max;
  };
  // The corners follow from centre and half-extents. For the ellipsoid along z, 1 - 3 = -2 and 1 +
  // 3 = 4 on z, and 1 - 1 = 0 and 1 + 1 = 2 across. For the parallelogram the half-edges are (1,
  // 1) and (-0.5, 0.5), and their absolute values add up to 1.5 on both axes. The cylinder's box
  // is wider than the solid needs.
  const Cas cas[] = {
      {"sphere", std::make_shared<Sphere>(3, c, 0.5), {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5}},
      // |A| = 3: half-height 1.5, plus the radius on every axis.
      {"cylinder", std::make_shared<Cylindre>(c, A, 0.5), {-1, -1, -1}, {3, 3, 3}},
      {"ellipsoid along z", std::make_shared<Ellipsoide>(3, c, axeZ, 3, 1), {0, 0, -2}, {2, 2, 4}},
      {"ellipsoid along x", std::make_shared<Ellipsoide>(3, c, axeX, 3, 1), {-2, 0, 0}, {4, 2, 2}},
      // Half-edges sqrt(2) and sqrt(2)/2 along the diagonals.
      {"parallelogram", std::make_shared<Parallelogramme>(2, centre2, v1, v2, nullptr), {-1.5, -1.5}, {1.5, 1.5}},
      {"one sphere of a set", std::make_shared<MultiSpheres>(2, 1, un, r), {0.2, -0.05}, {0.8, 0.55}},
  };
  for (const Cas& k : cas) {
    attendPresque(boite(*k.forme, false), k.min, std::string(k.quoi) + " min");
    attendPresque(boite(*k.forme, true), k.max, std::string(k.quoi) + " max");
  }

  // Turned solids stay in their boxes: random points inside lie in them.
  std::mt19937 alea(3);
  // The engine has a fixed seed, so a given standard library repeats the same solids and points on
  // every run; another library may map the engine's output to other doubles.
  std::uniform_real_distribution<double> u(-1, 1);
  for (int essai = 0; essai < 20; ++essai) {
    // Orthogonal edges of random lengths and directions (the inside test
    // measures along each edge).
    const double axe[3] = {u(alea), u(alea), u(alea)};
    double e1[3] = {u(alea), u(alea), u(alea)}, e2[3] = {u(alea), u(alea), u(alea)}, e3[3];
    // Gram-Schmidt step: p12 is the share of e2 along e1, taken off in the next loop. With e1 =
    // (1, 0, 0) and e2 = (0.5, 0.5, 0), p12 = 0.5 and e2 becomes (0, 0.5, 0).
    const double p12 = (e1[0] * e2[0] + e1[1] * e2[1] + e1[2] * e2[2]) / (e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
    for (int i = 0; i < 3; ++i) e2[i] -= p12 * e1[i];
    // The cross product is perpendicular to both other edges, which completes the orthogonal set.
    e3[0] = e1[1] * e2[2] - e1[2] * e2[1];
    e3[1] = e1[2] * e2[0] - e1[0] * e2[2];
    e3[2] = e1[0] * e2[1] - e1[1] * e2[0];
    for (double* e : {e1, e2, e3}) {
      // The factor divides by the current norm and multiplies by the wanted length, between 0.5
      // and 1.5, so the half-edges stay between 0.25 and 0.75.
      const double longueur = (1.0 + 0.5 * u(alea)) / std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
      for (int i = 0; i < 3; ++i) e[i] *= longueur;
    }
    const Ellipsoide ell(3, c, axe, 1.5, 0.4);
    const Parallelogramme par(3, c, e1, e2, e3);
    // A braced list needs a single element type, hence the casts of two different pointer types to
    // their common base.
    for (const ZoneGeometrique* f : {static_cast<const ZoneGeometrique*>(&ell), static_cast<const ZoneGeometrique*>(&par)}) {
      const std::vector<double> lo = boite(*f, false), hi = boite(*f, true);
      int dedans = 0;
      for (int k = 0; k < 2000; ++k) {
        // Points are drawn from a cube of side 4 about the centre (1, 1, 1). It covers both
        // solids: the ellipsoid reaches 1.5 from the centre, the box corners at most 0.75 sqrt(3),
        // about 1.3.
        const double p[3] = {1 + 2 * u(alea), 1 + 2 * u(alea), 1 + 2 * u(alea)};
        if (!f->contient(p)) continue;
        ++dedans;
        // Catches boxes that are too small, not ones that are too large; the fixed cases above
        // cover the exact corners.
        for (int i = 0; i < 3; ++i) {
          EXPECT_GE(p[i], lo[i]) << f->donneNom() << " " << essai;
          EXPECT_LE(p[i], hi[i]) << f->donneNom() << " " << essai;
        }
      }
      // Without a point inside, the loop would pass having checked nothing. The ellipsoid fills
      // about 1/64 of the cube, some 31 points in 2000; the smallest box, 0.125 in volume, still
      // expects about 4.
      EXPECT_GT(dedans, 0) << f->donneNom() << " " << essai;
    }
  }
}

// Compares the rotations of a solid, of a point and of a direction with the matrix of the vector
// algebra on random axes, angles and centres, then checks the conventions for coordinate axes, for
// the plane and for the cylinder.
TEST(FormesEcran, RotationsAgreeWithTheRotationMatrix)
{
  std::mt19937 alea(11);
  std::uniform_real_distribution<double> u(-1, 1);
  const Forme forme;
  for (int essai = 0; essai < 50; ++essai) {
    double A[3] = {u(alea), u(alea), u(alea)};
    const double n = std::sqrt(A[0] * A[0] + A[1] * A[1] + A[2] * A[2]);
    // The axis is brought to unit length so that the angle alone sets the turn.
    for (double& a : A) a /= n;
    // Covers up to two full turns in both directions, so negative angles and angles beyond one
    // turn are tried too.
    const double angle = 4 * pi * u(alea);
    const double C[3] = {u(alea), u(alea), u(alea)};
    double P[3] = {u(alea), u(alea), u(alea)};
    Vecteur<double> axe(3), q(3);
    for (std::uint32_t i = 0; i < 3; ++i) {
      *axe.element(i) = A[i];
      *q.element(i) = P[i] - C[i];
    }
    // The matrix turns about the origin, so it is applied to the offset P - C; the checks below
    // add C back.
    const Vecteur<double> attendu = Matrice<double>::Rotation_R3(axe, angle) * q;
    // The sphere must be built from P before tournerPoint, which overwrites P in place.
    Sphere s(3, P, 1);
    s.tourner(C, A, angle);
    forme.tournerPoint(P, C, A, angle);
    for (std::uint32_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(P[i], attendu[i] + C[i], 1e-12) << essai;
      EXPECT_NEAR(s.position()[i], attendu[i] + C[i], 1e-12) << essai;
    }
    // A direction turns about the origin.
    double V[3] = {q[0], q[1], q[2]};
    // No centre is passed, so the result is compared with the turned offset itself, without adding
    // C.
    forme.tournerVecteur(V, A, angle);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_NEAR(V[i], attendu[i], 1e-12) << essai;
  }

  // About a coordinate axis through the origin, as tourner with that axis.
  const double c[3] = {1, 2, 3}, v1[3] = {2, 1, 0}, v2[3] = {0, 1, 0}, v3[3] = {0, 1, 3};
  for (int k = 0; k < 3; ++k) {
    // b starts as a copy of a, so any difference between the boxes comes from the two ways of
    // turning. The centre (1, 2, 3) is off the origin and moves as well, so the boxes show both
    // centre and edges.
    Parallelogramme a(3, c, v1, v2, v3), b(a);
    a.tournerAutourAxe(k, 0.7, 3);
    const double zero[3] = {0, 0, 0};
    double axe[3] = {0, 0, 0};
    axe[k] = 1;
    b.tourner(zero, axe, 0.7);
    attendPresque(boite(a, false), boite(b, false), "axis " + std::to_string(k));
    attendPresque(boite(a, true), boite(b, true), "axis " + std::to_string(k));
  }

  // In the plane every axis turns about (0, 0, 1).
  const double c2[2] = {2, 1}, axeX[3] = {1, 0, 0}, axeZ[3] = {0, 0, 1}, C2[3] = {1, 1, 5};
  Sphere a(2, c2, 1), b(2, c2, 1);
  // About (1, 1) the centre (2, 1) has the offset (1, 0), which a quarter turn makes (0, 1),
  // giving (1, 2). The third coordinate 5 of C2 has no effect on the result.
  a.tourner(C2, axeX, pi / 2);
  b.tourner(C2, axeZ, pi / 2);
  attendPresque({a.position()[0], a.position()[1]}, {1, 2}, "plane, axis x");
  attendPresque({b.position()[0], b.position()[1]}, {1, 2}, "plane, axis z");

  // A cylinder turns its axis with its centre: along z, a quarter turn
  // about x lays it along -y.
  const double zero[3] = {0, 0, 0}, haut[3] = {0, 0, 4};
  Cylindre cyl(zero, haut, 1);
  cyl.tourner(zero, axeX, pi / 2);
  const double surY[3] = {0, -1.5, 0}, surZ[3] = {0, 0, 1.5};
  // After the turn the solid spans y from -2 to 2 with radius 1, so 1.5 along y is inside while
  // 1.5 along z is past the mantle. Being centred on the origin, it would answer the same if laid
  // along +y.
  EXPECT_TRUE(cyl.contient(surY));
  EXPECT_FALSE(cyl.contient(surZ));
}

// First moves clones and checks that their sources stay put, then resets one solid of each kind
// and compares its box with the expected one.
TEST(FormesEcran, CopiesAreIndependentAndResetsGoToTheOrigin)
{
  const double c[3] = {1, 2, 3}, A[3] = {0, 0, 4}, v1[3] = {2, 0, 0}, v2[3] = {0, 1, 0}, v3[3] = {0, 0, 1};
  const double centres[6] = {1, 1, 1, 2, 2, 2}, rayons[2] = {0.5, 0.25};
  const std::vector<std::shared_ptr<ZoneGeometrique>> formes = {
      std::make_shared<Sphere>(3, c, 1), std::make_shared<Cylindre>(c, A, 1),
      std::make_shared<Ellipsoide>(3, c, A, 2, 1), std::make_shared<Parallelogramme>(3, c, v1, v2, v3),
      std::make_shared<MultiSpheres>(3, 2, centres, rayons)};
  const double v[3] = {10, 0, 0};
  for (const auto& f : formes) {
    // The box is recorded before the clone exists, as the reference for both checks after the
    // clone has been moved and turned.
    const std::vector<double> lo = boite(*f, false);
    std::unique_ptr<ZoneGeometrique> copie(f->clone());
    EXPECT_EQ(copie->donneNom(), f->donneNom());
    copie->translater(v);
    attendPresque(boite(*f, false), lo, f->donneNom());
    EXPECT_NEAR(boite(*copie, false)[0], lo[0] + 10, 1e-12) << f->donneNom();
    copie->tournerAutourAxe(2, 1.0, 3);
    attendPresque(boite(*f, false), lo, f->donneNom());
    // Compares the addresses of the centres, not their values: a clone must not share its centre's
    // storage with its source.
    EXPECT_NE(copie->position(), f->position());
  }

  struct Cas {
    std::shared_ptr<ZoneGeometrique> forme;
    std::vector<double> min, max;
  };
  const double e1[2] = {1, -1}, e2[2] = {0.5, 0.5}, zero2[2] = {3, 4};
  // The cylinder's box is half-height 2 plus radius 1 on every axis, so it shows the new centre
  // and the kept length but not the direction. For the sphere set, the box of half-side 0.5 is
  // that of the larger sphere about the origin, and the one of radius 0.25 fits within it.
  const Cas cas[] = {
      {std::make_shared<Sphere>(3, c, 1), {-1, -1, -1}, {1, 1, 1}},
      // Back along x, its length 4 kept.
      {std::make_shared<Cylindre>(c, A, 1), {-3, -3, -3}, {3, 3, 3}},
      // Does nothing.
      {std::make_shared<Ellipsoide>(3, c, A, 2, 1), {0, 1, 1}, {2, 3, 5}},
      // Its longest edge (1, -1) turned onto the first axis: a rectangle of
      // half-sides sqrt(2)/2 and sqrt(2)/4 about the origin.
      {std::make_shared<Parallelogramme>(2, zero2, e1, e2, nullptr),
       {-std::sqrt(2.0) / 2, -std::sqrt(2.0) / 4},
       {std::sqrt(2.0) / 2, std::sqrt(2.0) / 4}},
      {std::make_shared<MultiSpheres>(3, 2, centres, rayons), {-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}},
  };
  for (const Cas& k : cas) {
    k.forme->reinitialiser();
    attendPresque(boite(*k.forme, false), k.min, "reset " + k.forme->donneNom());
    attendPresque(boite(*k.forme, true), k.max, "reset " + k.forme->donneNom());
  }
}

// The base class answers null or does nothing, and prints one line per call. A derived class that
// forgets an override would show up through this message.
TEST(FormesEcran, BaseOperationsSayTheyAreNotWritten)
{
  Forme forme;
  const double v[3] = {1, 0, 0};
  testing::internal::CaptureStdout();
  EXPECT_EQ(forme.boiteMin(), nullptr);
  EXPECT_EQ(forme.boiteMax(), nullptr);
  EXPECT_EQ(forme.position(), nullptr);
  forme.translater(v);
  forme.tourner(v, v, 1.0);
  forme.reinitialiser();
  std::string attendu;
  // Six lines for the six calls above: three questions and three moves. A further call within the
  // capture needs this count raised.
  for (int k = 0; k < 6; ++k) attendu += "A implementer dans les classes filles \n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), attendu);
  // The base zone holds no point and has radius 0 and an empty name, yet it can be cloned, unlike
  // the box questions above, which have no answer.
  const ZoneGeometrique zone;
  EXPECT_FALSE(zone.contient(v));
  EXPECT_EQ(zone.rayon(), 0.0);
  std::unique_ptr<ZoneGeometrique> copie(zone.clone());
  EXPECT_EQ(copie->donneNom(), "");
  // The rotation matrix normalises its quaternion as a whole: the axis'
  // length changes the angle, and the last row and column are homogeneous.
  const double deux[3] = {0, 0, 2};
  // The result is a flat 4 x 4 array, so indices 3, 12 and 15 are corners of the homogeneous part.
  const std::unique_ptr<double[]> M = forme.matriceRotation(nullptr, deux, pi / 2);
  EXPECT_EQ(M[15], 1.0);
  EXPECT_EQ(M[3], 0.0);
  EXPECT_EQ(M[12], 0.0);
  // z = 2 sin(pi/4) and w = cos(pi/4) before the normalisation.
  const double z2 = 4 * 0.5 / (4 * 0.5 + 0.5);
  // With the axis of length 2, z squared is 2 and w squared 0.5, so z2 = 2 / 2.5 = 0.8 and M[0] =
  // -0.6. A unit axis would give 0.5 and M[0] = 0, the cosine of the quarter turn.
  EXPECT_NEAR(M[0], 1 - 2 * z2, 1e-12);
}

// Checks the properties of a placement for several seeds in 2D and 3D, then replays the draws of
// the first sphere to fix the order in which random numbers are used.
TEST(FormesEcran, RandomSpheresLieInTheBoxAndDoNotOverlap)
{
  const double lo3[3] = {0, 0, 0}, hi3[3] = {2, 1, 1};
  for (int d : {2, 3}) {
    for (std::uint32_t graine : {1u, 12345u, 4028364353u}) {
      MultiSpheres s(d, 8);
      graineAleatoire(graine);
      // The upper corner is passed before the lower one. In the plane only the first two
      // coordinates of each are checked.
      s.placeSelonTirages(hi3, lo3);
      for (int k = 0; k < 8; ++k) {
        const double r = s.donneRayon(k);
        EXPECT_GE(r, 0.08);
        EXPECT_LE(r, 0.20);
        for (int i = 0; i < d; ++i) {
          // The whole sphere must lie in the box, not just its centre; the 1e-15 allows for
          // rounding when the radius is subtracted or added back.
          EXPECT_GE(s.donneCentre(k)[i] - r, lo3[i] - 1e-15) << d << " " << graine;
          EXPECT_LE(s.donneCentre(k)[i] + r, hi3[i] + 1e-15) << d << " " << graine;
        }
        // Taking j below k visits each pair once. Squared distances avoid a square root, and
        // spheres that just touch are accepted.
        for (int j = 0; j < k; ++j) {
          double d2 = 0;
          for (int i = 0; i < d; ++i) d2 += std::pow(s.donneCentre(k)[i] - s.donneCentre(j)[i], 2);
          EXPECT_GE(d2, std::pow(r + s.donneRayon(j), 2)) << d << " " << graine;
        }
      }
      // The first sphere from the first draws, in the text's order: the
      // radius, then one draw per coordinate.
      graineAleatoire(graine);
      // The replay works because the first sphere has no other to collide with. A draw of 0.5
      // gives the radius 0.14, and a second 0.5 gives x = 0.5 * (2 - 0.28) + 0.14 = 1. Equality is
      // exact, so an extra draw or a reordered formula in the placement breaks it.
      const double r0 = 0.12 * uniformeAleatoire() + 0.08;
      EXPECT_EQ(s.donneRayon(0), r0);
      for (int i = 0; i < d; ++i)
        EXPECT_EQ(s.donneCentre(0)[i], uniformeAleatoire() * (hi3[i] - lo3[i] - 2 * r0) + lo3[i] + r0);
    }
  }
  // Seeded from the clock: the same properties.
  MultiSpheres s(2, 5);
  // The draws cannot be repeated here, so only bounds that hold for every seed are checked.
  s.placeAleatoirement(hi3, lo3);
  for (int k = 0; k < 5; ++k) EXPECT_GE(s.donneRayon(k), 0.08);
  const std::unique_ptr<double[]> lo = s.boiteMin(), hi = s.boiteMax();
  EXPECT_GE(lo[0], 0.0);
  EXPECT_LE(hi[0], 2.0);
  EXPECT_LE(hi[1], 1.0);
}

TEST(FormesEcranMort, SpheresThatCannotAllBePlacedStop)
{
  // The discs cannot fit: with radii of at least 0.08, 200 of them cover at least 200 * pi *
  // 0.0064, about 4.02, while the box has area 2.
  const double lo[2] = {0, 0}, hi[2] = {2, 1};
  // The statement runs in a child process, so the exit does not end the test program. Death tests
  // match the child's standard error only, so dup2 sends standard output there before the
  // placement can print its message.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        MultiSpheres s(2, 200);
        graineAleatoire(5);
        s.placeSelonTirages(hi, lo);
      },
      testing::ExitedWithCode(1), "Erreur : MultiSpheres : la sphere [0-9]+ de rayon .* ne trouve pas de place");
}

// ---------------------------------------------------------------------------
// The mesh as a shape

std::unique_ptr<ModifMaillage> maillage(int d, std::vector<double> x, std::vector<int> lignes)
{
  // The elements are simplices: triangles in the plane, tetrahedra in space. Node and element
  // counts follow from the lengths of the two lists.
  const int nbSommets = d + 1;
  const int n = static_cast<int>(x.size()) / d;
  const int e = static_cast<int>(lignes.size()) / nbSommets;
  // Puts a row of zeros before the real rows. The element count is taken earlier so that this row
  // is not counted; an empty list still gives a non-empty array. lignes is a copy, so the caller's
  // list is untouched.
  lignes.insert(lignes.begin(), static_cast<std::size_t>(nbSommets), 0);
  const Maillage m(n, d, e, nbSommets, 0, lignes.data(), x.data());
  return std::make_unique<ModifMaillage>(m);
}

// Covers first the moves shared with the other shapes, then the coordinate operations of the mesh
// itself. Nodes are numbered from 1, coordinates from 0.
TEST(FormesEcran, MeshShapeMovesItsNodes)
{
  const std::unique_ptr<ModifMaillage> un = maillage(3, {1, 2, 3}, {});
  EXPECT_EQ(boite(*un, false), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(boite(*un, true), (std::vector<double>{1, 2, 3}));

  const std::unique_ptr<ModifMaillage> tri = maillage(2, {0, 0, 3, 0, 0, 3}, {1, 2, 3});
  // The centre before any move: the mean of the nodes.
  EXPECT_EQ(tri->position()[0], 1.0);
  const double v[2] = {1, 2};
  // The cached or computed centre must follow the move: (1, 1) plus (1, 2) gives (2, 3), and the
  // lower corner goes from (0, 0) to (1, 2).
  tri->translater(v);
  EXPECT_EQ(tri->position()[0], 2.0);
  EXPECT_EQ(tri->position()[1], 3.0);
  EXPECT_EQ(boite(*tri, false), (std::vector<double>{1, 2}));
  // In the plane every axis turns about (0, 0, 1); the connectivity stays.
  std::unique_ptr<ModifMaillage> a(new ModifMaillage(*tri)), b(new ModifMaillage(*tri));
  const double C[3] = {1, 2, 7}, axeX[3] = {1, 0, 0}, axeZ[3] = {0, 0, 1};
  a->tourner(C, axeX, pi / 2);
  b->tourner(C, axeZ, pi / 2);
  for (int n = 1; n <= 3; ++n)
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(a->donneX(n)[i], b->donneX(n)[i], 1e-12);
  EXPECT_NEAR(a->donneX(2)[0], 1.0, 1e-12);  // (4, 2) about (1, 2): (1, 5)
  EXPECT_NEAR(a->donneX(2)[1], 5.0, 1e-12);
  EXPECT_EQ(a->donneNbNoeuds(), 3);
  EXPECT_EQ(a->donneT(0)[1], tri->donneT(0)[1]);
  // The reset moves by plus the centre.
  const std::unique_ptr<ModifMaillage> r = maillage(2, {0, 0, 3, 0, 0, 3}, {1, 2, 3});
  r->reinitialiser();
  EXPECT_EQ(r->donneX(1)[0], 1.0);
  EXPECT_EQ(r->donneX(1)[1], 1.0);

  // The calls below work on the same mesh one after the other, so each expected value depends on
  // the steps before it. Node 2, which starts at (2, 4, 6), is followed through most of them.
  const std::unique_ptr<ModifMaillage> m = maillage(3, {0.5, -0.5, 0.25, 2, 4, 6, 1, 1, 1, 0, 0, 1}, {1, 2, 3, 4});
  testing::internal::CaptureStdout();
  // The 4 matches the number of nodes, not of small values: only three coordinates lie below 0.5
  // in size, the 0.25 of node 1 and the two zeros of node 4.
  EXPECT_EQ(m->annulePetitesCoordonnees(0.5), 4);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
  EXPECT_EQ(m->donneX(1)[0], 0.5);  // |x| = the threshold stays
  EXPECT_EQ(m->donneX(1)[1], -0.5);
  EXPECT_EQ(m->donneX(1)[2], 0.0);
  EXPECT_EQ(m->decaleCoordonnee(1.0, 2), 4);
  EXPECT_EQ(m->donneX(2)[2], 7.0);
  m->diviseCoordonnee(2.0, 1);
  EXPECT_EQ(m->donneX(2)[1], 2.0);
  // Divides all three coordinates: node 2 goes from (2, 2, 7) to (1, 1, 3.5).
  m->divise(2.0);
  EXPECT_EQ(m->donneX(2)[0], 1.0);
  m->tourneXY(pi / 2);
  EXPECT_NEAR(m->donneX(2)[0], -1.0, 1e-12);
  EXPECT_NEAR(m->donneX(2)[1], 1.0, 1e-12);
  // A half turn changes the sign of both coordinates of its plane, whichever way it goes: x from
  // -1 to 1 here, then y from 1 to -1 in the YZ turn.
  m->tourneXZ(pi);
  EXPECT_NEAR(m->donneX(2)[0], 1.0, 1e-12);
  m->tourneYZ(pi);
  EXPECT_NEAR(m->donneX(2)[1], -1.0, 1e-12);
  m->centreSurOrigine();
  // The mean of the nodes is at the origin exactly when the coordinates sum to zero on every axis,
  // so no division is needed.
  double somme[3] = {0, 0, 0};
  for (int n = 1; n <= 4; ++n)
    for (int i = 0; i < 3; ++i) somme[i] += m->donneX(n)[i];
  for (double s : somme) EXPECT_NEAR(s, 0.0, 1e-12);
  EXPECT_EQ(m->calculeCentre(), 3);
}

} // namespace
