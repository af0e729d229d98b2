// The three-dimensional front filling (edge walks and openings, face
// triangles, the tangent centre, the interior front's placements and closing
// steps on hand-built fronts) and the moving-and-enlarging of 2-D and 3-D
// packings, with fixed, recording and uniform laws.
#include "geometrie/empilement/EmpilementSpheres.h"

#include "geometrie/ver/OutilsTessellation.h"
#include "utilitaires/Aleatoire.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Face = EmpilementSpheres::Face;

// A law that hands out fixed values in turn; *tirages counts the draws.
class LoiSuite : public LoiEmpilement {
public:
  LoiSuite(double inf, double sup, std::vector<double> valeurs, long* tirages = nullptr)
      : valeurs(std::move(valeurs)), tirages(tirages)
  {
    bornes[0] = inf;
    bornes[1] = sup;
  }
  double tireValeur() override
  {
    if (tirages) ++*tirages;
    return valeurs[suivant++ % valeurs.size()];
  }
  double tireDemiValeur() override { return tireValeur(); }

private:
  std::vector<double> valeurs;
  long* tirages;
  std::size_t suivant = 0;
};

std::unique_ptr<EmpilementSpheres> boite(int dimension, const std::vector<double>& L, std::unique_ptr<LoiEmpilement> loi,
                                         int optimisation = 0, int loiEnRayon = 1)
{
  return std::make_unique<EmpilementSpheres>(1, dimension, 1 << 30, L.data(), std::move(loi), nullptr, loiEnRayon,
                                             optimisation);
}

std::unique_ptr<EmpilementSpheres> boiteConstante(const std::vector<double>& L, double r)
{
  return boite(3, L, std::make_unique<LoiSuite>(r, r, std::vector<double>{r}));
}

double distance3(const double* a, const double* b)
{
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

const double* centre(const EmpilementSpheres& e, int i) { return &e.centres[static_cast<std::size_t>(i) * e.dimension]; }

void centreAttendu(const EmpilementSpheres& e, int i, double x, double y, double z, const std::string& nom)
{
  const double* c = centre(e, i);
  EXPECT_NEAR(c[0], x, 1e-9) << nom << " sphere " << i;
  EXPECT_NEAR(c[1], y, 1e-9) << nom << " sphere " << i;
  EXPECT_NEAR(c[2], z, 1e-9) << nom << " sphere " << i;
}

} // namespace

TEST(EmpilementBords3D, CubeDeDixSpheresDesAretesEtOuvertures)
{
  auto e = boiteConstante({10, 10, 10}, 1);
  e->remplirBords3D();
  EXPECT_DOUBLE_EQ(e->tolerance, 1e-5);
  const int aretes = e->nbSpheres - e->nbFacesFront;
  ASSERT_EQ(aretes, 44);
  // Exactly the lattice points of {1, 3, 5, 7, 9} with two coordinates at a wall.
  int trouves = 0;
  for (int i = 0; i < aretes; ++i) {
    const double* c = centre(*e, i);
    int auMur = 0;
    for (int k = 0; k < 3; ++k) {
      const double v = std::round(c[k]);
      EXPECT_NEAR(c[k], v, 1e-9) << i;
      EXPECT_EQ(static_cast<int>(v) % 2, 1) << i;
      if (v == 1 || v == 9) ++auMur;
    }
    EXPECT_GE(auMur, 2) << i;
    for (int j = 0; j < i; ++j) EXPECT_GT(distance3(c, centre(*e, j)), 1.5) << i << " " << j;
    ++trouves;
  }
  EXPECT_EQ(trouves, 44);
  const std::string nom = "cube 10";
  centreAttendu(*e, 0, 1, 1, 1, nom);
  centreAttendu(*e, 4, 9, 1, 1, nom);        // end of W1
  centreAttendu(*e, 8, 9, 9, 1, nom);        // end of W2
  centreAttendu(*e, 13, 1, 7, 1, nom);       // W4 from y = 7 down
  centreAttendu(*e, 15, 1, 3, 1, nom);
  centreAttendu(*e, 16, 1, 1, 3, nom);       // O2
  centreAttendu(*e, 27, 3, 1, 9, nom);       // O3
  centreAttendu(*e, 38, 9, 1, 7, nom);       // O4
  centreAttendu(*e, 41, 9, 9, 3, nom);       // O5
  centreAttendu(*e, 43, 9, 9, 7, nom);       // last of W12
  for (int k = 0; k < 6; ++k) EXPECT_EQ(e->nbAretesFaces[static_cast<std::size_t>(k)], 16) << "face " << k + 1;
}

TEST(EmpilementBords3D, MarchesSelonLesLongueurs)
{
  {
    // W2 along a longer y edge: six spheres at x = 9, z = 1.
    auto e = boiteConstante({10, 14, 10}, 1);
    e->remplirBords3D();
    for (int i = 5; i <= 10; ++i) centreAttendu(*e, i, 9, 1 + 2 * (i - 4), 1, "10 x 14 x 10");
    centreAttendu(*e, 11, 7, 13, 1, "10 x 14 x 10");
  }
  {
    // Lx = 11.5: W1 stops at x = 9 after six refusals at x = 11; W2 starts
    // from it at x = Lx - r.
    const std::vector<double> L = {11.5, 10, 10};
    EmpilementSpheres e(1, 3, 1 << 30, L.data(), std::make_unique<LoiSuite>(1, 1, std::vector<double>{1}), nullptr, 1,
                        0);
    e.remplirBords3D();
    for (int i = 1; i <= 4; ++i) centreAttendu(e, i, 1 + 2 * i, 1, 1, "Lx 11.5");
    centreAttendu(e, 5, 10.5, 3, 1, "Lx 11.5");
  }
}

TEST(EmpilementBords3D, OuvertureEntreRayonsInegaux)
{
  // Radius 1 everywhere but the 49th draw, O4's in the cube of side 10: it
  // is spaced from its anchor end(W8) = (9, 1, 9) by 2 sqrt(r ra).
  std::vector<double> valeurs(4000, 1.0);
  valeurs[48] = 0.5;
  auto e = boite(3, {10, 10, 10}, std::make_unique<LoiSuite>(0.5, 1, valeurs));
  e->remplirBords3D();
  centreAttendu(*e, 30, 9, 1, 9, "ancre");
  EXPECT_EQ(e->rayons[38], 0.5);
  centreAttendu(*e, 38, 9.5, 0.5, 9 - 2 * std::sqrt(0.5), "O4");
}

TEST(EmpilementBords3D, OuverturePoseeMemeSurUneSphereDejaPosee)
{
  // Corner sphere of radius 0.5, every other of radius 1, cube of side 10.
  // The opening of face x = 0 is spaced from the corner sphere alone, at
  // (1, 1, 0.5 + sqrt 2): it overlaps the first sphere of the bottom edge,
  // (0.5 + sqrt 2, 1, 1), by sqrt(2) / 2, and is placed all the same. The
  // spheres that follow it are tested against it as against any other.
  std::vector<double> valeurs(4000, 1.0);
  valeurs[0] = 0.5;
  auto e = boite(3, {10, 10, 10}, std::make_unique<LoiSuite>(0.5, 1, valeurs));
  e->remplirBords3D();
  const int aretes = e->nbSpheres - e->nbFacesFront;
  centreAttendu(*e, 1, 0.5 + std::sqrt(2.0), 1, 1, "premiere du bord");
  int ouverture = -1;
  for (int i = 0; i < aretes && ouverture < 0; ++i)
    if (distance3(centre(*e, i), std::array<double, 3>{1, 1, 0.5 + std::sqrt(2.0)}.data()) < 1e-9) ouverture = i;
  ASSERT_GT(ouverture, 1);
  EXPECT_EQ(e->rayons[static_cast<std::size_t>(ouverture)], 1.0);
  EXPECT_NEAR(distance3(centre(*e, 1), centre(*e, ouverture)) - 2, -std::sqrt(2.0) / 2, 1e-12);
  for (int j = ouverture + 1; j < e->nbSpheres; ++j)
    EXPECT_GE(distance3(centre(*e, ouverture), centre(*e, j)) - 1 - e->rayons[static_cast<std::size_t>(j)],
              -e->tolerance)
        << j;
}

TEST(EmpilementBords3D, UnTriangleDeNiveauZeroParSphereDeFace)
{
  graineAleatoire(11);
  auto e = boite(3, {1.1, 0.9, 0.7}, std::make_unique<LoiEmpilementUniforme>(0.07, 0.12));
  e->remplirBords3D();
  const int aretes = e->nbSpheres - e->nbFacesFront;
  ASSERT_GT(e->nbFacesFront, 6);
  for (int t = 0; t < e->nbFacesFront; ++t) {
    const Face& f = e->facesFront[static_cast<std::size_t>(t)];
    EXPECT_EQ(f[2], aretes + t) << t;
    EXPECT_LT(f[0], f[2]);
    EXPECT_LT(f[1], f[2]);
    EXPECT_EQ(e->niveauxFaces[static_cast<std::size_t>(t)], 0);
    // The new sphere lies on one face of the box.
    const double* c = centre(*e, f[2]);
    const double r = e->rayons[static_cast<std::size_t>(f[2])];
    bool surFace = false;
    for (int k = 0; k < 3; ++k)
      surFace = surFace || std::fabs(c[k] - r) < 1e-12 || std::fabs(c[k] - (e->dimensions[static_cast<std::size_t>(k)] - r)) < 1e-12;
    EXPECT_TRUE(surFace) << t;
  }
  for (int i = 0; i < e->nbSpheres; ++i) EXPECT_EQ(e->niveauxSpheres3D[static_cast<std::size_t>(i)], 0);
  EXPECT_EQ(e->niveauCourant3D, 0);
}

TEST(EmpilementFront3D, CentreTangent3D)
{
  const double L[3] = {10, 10, 10};
  const double s3 = std::sqrt(3.0), h = std::sqrt(8.0 / 3);
  {
    // Three touching spheres: the apex of the tetrahedron, towards the box centre.
    const double c1[3] = {4, 4, 4}, c2[3] = {6, 4, 4}, c3[3] = {5, 4 + s3, 4};
    const auto p = EmpilementSpheres::centreTangent3D(L, c1, c2, c3, 1, 1, 1, 1);
    EXPECT_NEAR(p[0], 5, 1e-12);
    EXPECT_NEAR(p[1], 4 + 1 / s3, 1e-12);
    EXPECT_NEAR(p[2], 4 + h, 1e-12);
    const double d1[3] = {4, 4, 8}, d2[3] = {6, 4, 8}, d3[3] = {5, 4 + s3, 8};
    const auto q = EmpilementSpheres::centreTangent3D(L, d1, d2, d3, 1, 1, 1, 1);
    EXPECT_NEAR(q[2], 8 - h, 1e-12);
    for (const double* c : {d1, d2, d3}) EXPECT_NEAR(distance3(q.data(), c), 2, 1e-12);
  }
  {
    // No common tangent sphere, the widest pair within reach: in the plane,
    // touching both spheres of the pair (1, 2).
    const double L3[3] = {3, 3, 3};
    const double c1[3] = {0, 0, 0}, c2[3] = {3, 0, 0}, c3[3] = {1.5, 0.01, 0};
    const auto p = EmpilementSpheres::centreTangent3D(L3, c1, c2, c3, 1, 1, 1, 0.6);
    EXPECT_NEAR(p[0], 1.5, 1e-12);
    EXPECT_NEAR(p[1], std::sqrt(1.6 * 1.6 - 2.25), 1e-12);
    EXPECT_EQ(p[2], 0.0);
  }
  {
    // The widest pair out of reach, (1, 3) and (2, 3) equally wide: the
    // first, touching sphere 1 only on the axis towards sphere 3.
    const double c1[3] = {0, 0, 0}, c2[3] = {2, 0, 0}, c3[3] = {1, 10, 0};
    const auto p = EmpilementSpheres::centreTangent3D(L, c1, c2, c3, 1, 1, 1, 1);
    const double D = std::sqrt(101.0);
    EXPECT_NEAR(p[0], 2 / D, 1e-12);
    EXPECT_NEAR(p[1], 20 / D, 1e-12);
    EXPECT_EQ(p[2], 0.0);
  }
  {
    // Collinear or coincident centres: no finite centre.
    const double c1[3] = {4, 4, 4}, c2[3] = {6, 4, 4}, c3[3] = {8, 4, 4};
    const auto p = EmpilementSpheres::centreTangent3D(L, c1, c2, c3, 1, 1, 1, 1);
    EXPECT_FALSE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
    const auto q = EmpilementSpheres::centreTangent3D(L, c1, c1, c3, 1, 1, 1, 1);
    EXPECT_FALSE(std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]));
  }
}

namespace {

// A hand-built front in the cube of side 10: spheres of radius 1 S = 0,
// R = 1, Q = 2 touching in the plane z = 4, their tangent centre p above;
// spheres 3.. as given; the front as given. A constant law of radius 1
// unless `variable` (then the bounds are 1 and 1.1).
struct Sphere {
  double x, y, z, r;
  int couche;
};

std::unique_ptr<EmpilementSpheres> montage(const std::vector<Sphere>& spheres, const std::vector<Face>& front,
                                           bool variable = false, long* tirages = nullptr)
{
  const std::vector<double> L = {10, 10, 10};
  auto e = std::make_unique<EmpilementSpheres>(
      1, 3, 1 << 30, L.data(), std::make_unique<LoiSuite>(1, variable ? 1.1 : 1, std::vector<double>{1}, tirages),
      nullptr, 1, 0);
  e->tolerance = 1e-5;
  e->nbSpheres = static_cast<int>(spheres.size());
  for (std::size_t i = 0; i < spheres.size(); ++i) {
    e->centres[3 * i] = spheres[i].x;
    e->centres[3 * i + 1] = spheres[i].y;
    e->centres[3 * i + 2] = spheres[i].z;
    e->rayons[i] = spheres[i].r;
    e->niveauxSpheres3D[i] = spheres[i].couche;
  }
  e->facesFront = front;
  e->nbFacesFront = static_cast<int>(front.size());
  return e;
}

const double s3 = std::sqrt(3.0);

// S, R, Q with layers, the sphere k at their tangent centre with layer lk,
// then two far triangles X = (4, 5, 6) and Y = (7, 8, 9) of layer 3.
std::vector<Sphere> tetraedre(int lS, int lR, int lQ, int lk)
{
  const double L[3] = {10, 10, 10};
  const double s[3] = {4, 4, 4}, r[3] = {6, 4, 4}, q[3] = {5, 4 + s3, 4};
  const auto p = EmpilementSpheres::centreTangent3D(L, s, r, q, 1, 1, 1, 1);
  std::vector<Sphere> v = {{4, 4, 4, 1, lS}, {6, 4, 4, 1, lR}, {5, 4 + s3, 4, 1, lQ}, {p[0], p[1], p[2], 1, lk}};
  for (double x : {1.0, 8.5})
    for (int j = 0; j < 3; ++j) v.push_back({x, 1 + 2.0 * j, 8.5, 0.5, 3});
  return v;
}

const Face T = {0, 1, 2}, X = {4, 5, 6}, Y = {7, 8, 9};
const Face A = {3, 0, 1}, B = {3, 2, 0}, C = {3, 1, 2};

std::string texte(const std::vector<Face>& f)
{
  std::string s;
  for (const Face& t : f) s += "(" + std::to_string(t[0]) + "," + std::to_string(t[1]) + "," + std::to_string(t[2]) + ")";
  return s;
}

} // namespace

TEST(EmpilementFront3D, PasDeFermetureSelonLesFacesTrouveesEtReglees)
{
  // One cycle: the reference triangle T's candidate lands on sphere 3, which
  // blocks it; the faces A = (3, S, R), B = (3, Q, S), C = (3, R, Q).
  struct Cas {
    const char* nom;
    int lS, lR, lQ, lk;
    std::vector<Face> front, attendu;
  };
  const Face A2 = {1, 3, 0}, A3 = {0, 1, 3}, B2 = {0, 3, 2}, C2 = {2, 3, 1};
  const Cas cas[] = {
      {"aucune trouvee, trois ajoutees", 0, 0, 0, 1, {X, T, Y}, {X, A, B, C, Y}},
      {"A reglee", 0, 0, 1, 1, {X, T, Y}, {X, C, B, Y}},
      {"B reglee", 0, 1, 0, 1, {X, T, Y}, {X, A, C, Y}},
      {"C reglee", 1, 0, 0, 1, {X, T, Y}, {X, A, B, Y}},
      {"A et B reglees", 0, 1, 1, 1, {X, T, Y}, {X, C, Y}},
      {"A trouvee", 0, 0, 0, 1, {X, T, Y, A2}, {X, B, Y, C}},
      {"B trouvee", 0, 0, 0, 1, {X, T, Y, B2}, {X, A, Y, C}},
      {"C trouvee", 0, 0, 0, 1, {X, T, Y, C2}, {X, B, Y, A}},
      {"A trouvee, B reglee", 0, 1, 0, 1, {X, T, A2, Y}, {X, C, Y}},
      {"toutes trouvees", 0, 0, 0, 1, {X, T, A2, Y, B2, C2}, {X, Y}},
      {"toutes reglees, une trouvee", 0, 0, 0, 0, {X, T, Y, A2}, {X, Y, A2}},
      {"deux triangles de A: le premier", 0, 0, 0, 1, {X, T, A2, Y, A3}, {X, B, C, Y, A3}},
  };
  for (const Cas& c : cas) {
    long tirages = 0;
    auto e = montage(tetraedre(c.lS, c.lR, c.lQ, c.lk), c.front, false, &tirages);
    e->niveauCourant3D = c.lS + c.lR + c.lQ;
    e->remplirFront3D(1);
    EXPECT_EQ(texte(e->facesFront), texte(c.attendu)) << c.nom;
    EXPECT_EQ(e->nbFacesFront, static_cast<int>(c.attendu.size())) << c.nom;
    EXPECT_EQ(e->nbSpheres, 10) << c.nom;
    EXPECT_EQ(tirages, 1) << c.nom;
  }
}

TEST(EmpilementFront3D, SphereBloquanteAuPlusPetitIndice)
{
  // Two blockers mirror images of each other across the plane x = 5: equal
  // gap sums, the lower index closes the triangle.
  auto spheres = tetraedre(0, 0, 0, 1);
  const Sphere k = spheres[3];
  spheres[3] = {4.75, k.y, k.z, 1, 1};
  spheres.push_back({5.25, k.y, k.z, 1, 1}); // index 10
  auto e = montage(spheres, {X, T, Y});
  e->remplirFront3D(1);
  EXPECT_EQ(texte(e->facesFront), texte({X, A, B, C, Y}));
}

TEST(EmpilementFront3D, PlacementRemplaceLeTriangleEtDonneLaCouche)
{
  struct Cas {
    int lS, lR, lQ, couche;
  };
  const Cas cas[] = {{0, 0, 0, 1}, {0, 0, 1, 1}, {1, 2, 2, 2}};
  for (const Cas& c : cas) {
    auto spheres = tetraedre(c.lS, c.lR, c.lQ, 0);
    spheres[3] = {9, 9, 1, 0.5, 3}; // away from the candidate
    auto e = montage(spheres, {X, T, Y});
    e->niveauCourant3D = c.lS + c.lR + c.lQ;
    e->remplirFront3D(1);
    const int n = 10;
    ASSERT_EQ(e->nbSpheres, n + 1);
    EXPECT_EQ(texte(e->facesFront), texte({X, {n, 0, 1}, {n, 1, 2}, {n, 2, 0}, Y}));
    EXPECT_EQ(e->nbFacesFront, 5);
    EXPECT_EQ(e->niveauxSpheres3D[n], c.couche) << c.lS << c.lR << c.lQ;
    EXPECT_NEAR(e->centres[3 * n + 2], 4 + std::sqrt(8.0 / 3), 1e-12);
  }
}

TEST(EmpilementFront3D, BoiteStricteAuPremierEssaiTolerantEnsuite)
{
  // Two triangles above the box whose candidates lie tolerance/2 above
  // z = 10: the first try (strict) refuses the first one; a variable law
  // lets the second take the sphere, a constant law tries only the first,
  // which overlaps nothing and leaves the front.
  const double zT = 10 + 0.5e-5 + std::sqrt(8.0 / 3);
  const std::vector<Sphere> spheres = {{2, 4, zT, 1, 0}, {4, 4, zT, 1, 0}, {3, 4 + s3, zT, 1, 0},
                                       {6, 4, zT, 1, 0}, {8, 4, zT, 1, 0}, {7, 4 + s3, zT, 1, 0}};
  const Face T1 = {0, 1, 2}, T2 = {3, 4, 5};
  {
    auto e = montage(spheres, {T1, T2}, true);
    e->remplirFront3D(1);
    ASSERT_EQ(e->nbSpheres, 7);
    EXPECT_EQ(texte(e->facesFront), texte({T1, {6, 3, 4}, {6, 4, 5}, {6, 5, 3}}));
    EXPECT_GT(e->centres[3 * 6 + 2], 10.0);
  }
  {
    auto e = montage(spheres, {T1, T2});
    e->remplirFront3D(1);
    EXPECT_EQ(e->nbSpheres, 6);
    EXPECT_EQ(texte(e->facesFront), texte({T2}));
  }
}

TEST(EmpilementFront3D, CentresAlignesOuConfondusSansSphere)
{
  struct Cas {
    const char* nom;
    double qx, qy;
  };
  const Cas cas[] = {{"alignes", 8, 4}, {"confondus", 4, 4}};
  for (const Cas& c : cas) {
    auto spheres = tetraedre(0, 0, 0, 0);
    spheres[2] = {c.qx, c.qy, 4, 1, 0};
    spheres[3] = {9, 9, 1, 0.5, 3};
    auto e = montage(spheres, {X, T, Y}, true);
    e->remplirFront3D(3);
    EXPECT_EQ(e->nbSpheres, 10) << c.nom;
    EXPECT_EQ(texte(e->facesFront), texte({X, Y})) << c.nom;
  }
}

TEST(EmpilementFront3D, FrontVideRienNEstTire)
{
  long tirages = 0;
  auto e = montage(tetraedre(0, 0, 0, 0), {}, false, &tirages);
  e->remplirFront3D();
  EXPECT_EQ(tirages, 0);
  EXPECT_EQ(e->nbSpheres, 10);
}

namespace {

// Every pair but those among the boundary's edge spheres (the openings are
// placed without a test) keeps its overlap within the tolerance.
void verifieRemplissage3D(const EmpilementSpheres& e, int aretes, const std::string& nom)
{
  EXPECT_EQ(e.nbFacesFront, 0) << nom;
  EXPECT_TRUE(e.facesFront.empty()) << nom;
  EXPECT_LE(e.nbSpheres, e.nbSpheresMax) << nom;
  for (int i = 0; i < e.nbSpheres; ++i) {
    const double* c = centre(e, i);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(c[k], -e.tolerance) << nom << " sphere " << i;
      EXPECT_LE(c[k], e.dimensions[static_cast<std::size_t>(k)] + e.tolerance) << nom << " sphere " << i;
    }
    for (int j = std::max(i + 1, aretes); j < e.nbSpheres; ++j) {
      const double ecart = distance3(c, centre(e, j)) - e.rayons[static_cast<std::size_t>(i)] -
                           e.rayons[static_cast<std::size_t>(j)];
      EXPECT_GE(ecart, -e.tolerance * (1 + 1e-9)) << nom << " spheres " << i << " " << j;
    }
  }
}

struct Boite3D {
  const char* nom;
  double lx, ly, lz, inf, sup;
  int loiEnRayon;
};

const Boite3D boites3D[] = {
    {"cube", 1, 1, 1, 0.09, 0.16, 1},
    {"plate", 1.6, 1.2, 0.3, 0.06, 0.1, 1},
    {"en volume", 0.8, 1.1, 0.9, 0.002, 0.008, 0},
};

} // namespace

TEST(EmpilementFront3D, BoitesEtLoisAleatoires)
{
  for (const Boite3D& b : boites3D) {
    std::unique_ptr<EmpilementSpheres> e[2];
    int suivants[2];
    int aretes = 0;
    for (int exhaustive = 0; exhaustive < 2; ++exhaustive) {
      graineAleatoire(77);
      e[exhaustive] = boite(3, {b.lx, b.ly, b.lz}, std::make_unique<LoiEmpilementUniforme>(b.inf, b.sup), 0, b.loiEnRayon);
      e[exhaustive]->rechercheExhaustive = exhaustive == 1;
      e[exhaustive]->remplirBords3D();
      aretes = e[exhaustive]->nbSpheres - e[exhaustive]->nbFacesFront;
      e[exhaustive]->remplirFront3D();
      suivants[exhaustive] = tirageAleatoire();
    }
    ASSERT_GT(e[0]->nbSpheres, aretes + 10) << b.nom;
    verifieRemplissage3D(*e[0], aretes, b.nom);
    EXPECT_EQ(e[0]->nbSpheres, e[1]->nbSpheres) << b.nom;
    EXPECT_EQ(e[0]->centres, e[1]->centres) << b.nom;
    EXPECT_EQ(e[0]->rayons, e[1]->rayons) << b.nom;
    EXPECT_EQ(suivants[0], suivants[1]) << b.nom;
  }
}

TEST(EmpilementFront3D, ALaCapaciteUnSeulAvertissement)
{
  // Draws below the law's lower bound: a capacity of 5 spheres, reached on
  // the edges.
  const std::vector<double> L = {1, 1, 1};
  EmpilementSpheres e(1, 3, 1 << 30, L.data(), std::make_unique<LoiSuite>(0.35, 0.35, std::vector<double>{0.05}),
                      nullptr, 1, 0);
  ASSERT_EQ(e.nbSpheresMax, 5);
  testing::internal::CaptureStdout();
  e.remplir();
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_EQ(e.nbSpheres, 5);
  const auto premier = sortie.find("Attention :");
  ASSERT_NE(premier, std::string::npos);
  EXPECT_EQ(sortie.find("Attention :", premier + 1), std::string::npos) << sortie;
}

// --- Moving and enlarging --------------------------------------------------

namespace {

std::unique_ptr<EmpilementSpheres> disques(const std::vector<std::array<double, 3>>& d, double lx = 1, double ly = 1)
{
  auto e = boite(2, {lx, ly}, std::make_unique<LoiSuite>(0.01, 0.01, std::vector<double>{0.01}));
  e->tolerance = 1e-6;
  e->nbSpheres = static_cast<int>(d.size());
  for (std::size_t i = 0; i < d.size(); ++i) {
    e->centres[2 * i] = d[i][0];
    e->centres[2 * i + 1] = d[i][1];
    e->rayons[i] = d[i][2];
  }
  return e;
}

} // namespace

TEST(EmpilementDeplacerAgrandir, LesSixPasEtLePremierRefus)
{
  // Disk 0 moves towards its one neighbour, disk 1 at (0.9, 0.5); disk 1's
  // radius lets exactly `pas` steps through, the next one overlapping.
  std::vector<double> x = {0.5};
  for (double e = 0.3; e >= 0.05; e -= 0.05) x.push_back((1 - e) * x.back() + e * 0.9);
  ASSERT_EQ(x.size(), 7u);
  EXPECT_NEAR(x[6], 0.5 + 0.4 * (1 - 0.7 * 0.75 * 0.8 * 0.85 * 0.9 * 0.95), 1e-15);
  for (int pas = 0; pas <= 6; ++pas) {
    const double r1 = pas < 6 ? 0.9 - (x[static_cast<std::size_t>(pas)] + x[static_cast<std::size_t>(pas) + 1]) / 2 - 0.01
                              : 0.01;
    auto e = disques({{0.5, 0.5, 0.01}, {0.9, 0.5, r1}});
    e->deplacerVersVoisins({{1}, {}});
    EXPECT_EQ(e->centres[0], x[static_cast<std::size_t>(pas)]) << pas << " pas";
    EXPECT_EQ(e->centres[2], 0.9);
  }
}

TEST(EmpilementDeplacerAgrandir, BarycentreMursEtAgrandissement)
{
  {
    // Disk 1 moves towards the mean of 0 (already moved) and 2.
    auto e = disques({{0.3, 0.5, 0.01}, {0.5, 0.2, 0.01}, {0.7, 0.5, 0.01}});
    e->deplacerVersVoisins({{2}, {0, 2}, {}});
    const double x0 = e->centres[0];
    EXPECT_GT(x0, 0.3);
    const double bx = x0 / 2 + 0.7 / 2, by = e->centres[1] / 2 + 0.5 / 2;
    double cx = 0.5, cy = 0.2;
    for (double f = 0.3; f >= 0.05; f -= 0.05) cx = (1 - f) * cx + f * bx, cy = (1 - f) * cy + f * by;
    EXPECT_EQ(e->centres[2], cx);
    EXPECT_EQ(e->centres[3], cy);
  }
  {
    // Tangent to the wall x = 0: moves only when the barycentre lies
    // farther from it; a neighbour beyond the wall side keeps it in place.
    auto e = disques({{0.1, 0.5, 0.1}, {0.05, 0.9, 0.01}, {0.6, 0.5, 0.01}});
    e->deplacerVersVoisins({{1}, {}, {}});
    EXPECT_EQ(e->centres[0], 0.1);
    EXPECT_EQ(e->centres[1], 0.5);
    e->deplacerVersVoisins({{2}, {}, {}});
    EXPECT_GT(e->centres[0], 0.1);
  }
  {
    // Enlarging: a positive gap closes, a zero gap or an overlap keeps the
    // radius; walls are ignored; no neighbour, no change.
    auto e = disques({{0.0625, 0.5, 0.03125}, {0.3125, 0.5, 0.125}, {0.5625, 0.5, 0.125}, {0.75, 0.5, 0.125},
                      {0.9, 0.9, 0.02}});
    e->agrandirJusquAuxVoisins({{1}, {0, 2}, {1, 3}, {2}, {}});
    EXPECT_EQ(e->rayons[0], 0.125);
    EXPECT_LT(e->centres[0] - e->rayons[0], 0.0);
    EXPECT_EQ(e->rayons[1], 0.125);
    EXPECT_EQ(e->rayons[2], 0.125);
    EXPECT_EQ(e->rayons[3], 0.125);
    EXPECT_EQ(e->rayons[4], 0.02);
  }
}

TEST(EmpilementDeplacerAgrandir, PeuDeSpheres)
{
  {
    // One sphere: no neighbour, centre and radius kept.
    auto e = disques({{0.4, 0.3, 0.05}});
    e->deplacerAgrandir();
    EXPECT_EQ(e->centres[0], 0.4);
    EXPECT_EQ(e->centres[1], 0.3);
    EXPECT_EQ(e->rayons[0], 0.05);
  }
  {
    // Two disks, no triangle: each is the other's neighbour. The first
    // closes up in six steps, the second's first step would overlap it;
    // the first then grows to touch the second.
    auto e = disques({{0.3, 0.5, 0.05}, {0.7, 0.5, 0.05}});
    e->deplacerAgrandir();
    EXPECT_NEAR(e->centres[0], 0.3 + 0.4 * (1 - 0.7 * 0.75 * 0.8 * 0.85 * 0.9 * 0.95), 1e-12);
    EXPECT_EQ(e->centres[2], 0.7);
    EXPECT_NEAR(e->rayons[1], 0.05, 1e-15);
    EXPECT_NEAR(e->centres[2] - e->centres[0], e->rayons[0] + e->rayons[1], 1e-12);
  }
}

TEST(EmpilementDeplacerAgrandir, PackingsDeuxEtTroisDimensions)
{
  struct Cas {
    const char* nom;
    int dimension, algorithme;
    std::vector<double> L;
    double inf, sup;
    bool bougent; // some spheres have room to move
  };
  // A drop-and-roll packing is tight: every disk rests on others or on the
  // floor, so its first step already overlaps or touches.
  const Cas cas[] = {
      {"front 2D", 2, 1, {1.2, 0.9}, 0.03, 0.07, true},
      {"drop-and-roll 2D", 2, 2, {1, 1}, 0.04, 0.06, false},
      {"front 3D", 3, 1, {1, 0.8, 0.9}, 0.09, 0.15, true},
  };
  for (const Cas& c : cas) {
    std::unique_ptr<EmpilementSpheres> e[2];
    int suivants[2];
    for (int o = 0; o < 2; ++o) {
      graineAleatoire(31);
      e[o] = std::make_unique<EmpilementSpheres>(c.algorithme, c.dimension, 1 << 30, c.L.data(),
                                                 std::make_unique<LoiEmpilementUniforme>(c.inf, c.sup), nullptr, 1, o);
      e[o]->remplir();
      suivants[o] = tirageAleatoire();
    }
    const EmpilementSpheres &avant = *e[0], &apres = *e[1];
    const int d = c.dimension;
    ASSERT_EQ(avant.nbSpheres, apres.nbSpheres) << c.nom;
    ASSERT_GT(apres.nbSpheres, 10) << c.nom;
    EXPECT_EQ(suivants[0], suivants[1]) << c.nom;
    EXPECT_EQ(avant.distancesSecurite, apres.distancesSecurite) << c.nom;
    int deplaces = 0;
    for (int i = 0; i < apres.nbSpheres; ++i) {
      const auto iu = static_cast<std::size_t>(i);
      EXPECT_GE(apres.rayons[iu], avant.rayons[iu]) << c.nom << " sphere " << i;
      bool deplace = false;
      for (int k = 0; k < d; ++k) deplace = deplace || apres.centres[iu * d + k] != avant.centres[iu * d + k];
      if (deplace) {
        ++deplaces;
        for (int k = 0; k < d; ++k) {
          EXPECT_GT(apres.centres[iu * d + k] - avant.rayons[iu], 0.0) << c.nom << " sphere " << i;
          EXPECT_LT(apres.centres[iu * d + k] + avant.rayons[iu], c.L[static_cast<std::size_t>(k)]) << c.nom;
        }
      }
      double ecart = DBL_MAX;
      for (int j = 0; j < apres.nbSpheres; ++j)
        if (j != i)
          ecart = std::min(ecart, apres.distanceCentres(apres.centres.data(), i, j) - apres.rayons[iu] -
                                      apres.rayons[static_cast<std::size_t>(j)]);
      EXPECT_LE(ecart, 1e-12) << c.nom << " sphere " << i << " touche aucune autre";
    }
    if (c.bougent) {
      EXPECT_GT(deplaces, 0) << c.nom;
    }
  }
}

TEST(EmpilementDeplacerAgrandir, SpheresEgalesSansRecouvrement)
{
  // Equal spheres on the four lattices: their centres lie by many on common
  // spheres, so the weighted triangulation has ties everywhere. Each sphere
  // grows up to its nearest neighbour: a neighbour missing from the
  // triangulation lets it grow into that one.
  struct Cas {
    const char* nom;
    int code;
  };
  const Cas cas[] = {{"cubique", 0}, {"cubique centre", 1}, {"cubique faces centrees", 2}, {"hexagonal compact", 3}};
  const std::vector<double> L = {6, 6, 6};
  OutilsTessellation outils;
  for (const Cas& c : cas) {
    std::unique_ptr<double[]> sites(outils.genereEmpilement(3, c.code, 0.5, L.data()));
    const int n = static_cast<int>(sites[0]);
    auto e = boiteConstante(L, 0.3);
    ASSERT_LE(n, e->nbSpheresMax) << c.nom;
    e->nbSpheres = n;
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < 3; ++k) e->centres[static_cast<std::size_t>(3 * i + k)] = sites[1 + 3 * i + k];
      e->rayons[static_cast<std::size_t>(i)] = 0.3;
    }
    e->deplacerAgrandir();
    double pire = DBL_MAX;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        pire = std::min(pire, e->distanceCentres(e->centres.data(), i, j) - e->rayons[static_cast<std::size_t>(i)] -
                                  e->rayons[static_cast<std::size_t>(j)]);
    EXPECT_GE(pire, -1e-12) << c.nom << ", " << n << " spheres";
  }
  // The front filling with one radius, then the moves and growths.
  graineAleatoire(3);
  const std::vector<double> B = {1, 0.9, 0.8};
  auto e = boite(3, B, std::make_unique<LoiSuite>(0.1, 0.1, std::vector<double>{0.1}), 1);
  e->remplir();
  ASSERT_GT(e->nbSpheres, 20);
  for (int i = 0; i < e->nbSpheres; ++i)
    for (int j = i + 1; j < e->nbSpheres; ++j)
      EXPECT_GE(e->distanceCentres(e->centres.data(), i, j) - e->rayons[static_cast<std::size_t>(i)] -
                    e->rayons[static_cast<std::size_t>(j)],
                -e->tolerance)
          << "front, spheres " << i << " et " << j;
}
