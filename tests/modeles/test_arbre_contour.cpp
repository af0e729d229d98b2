// The contour search tree against a brute-force scan of its pieces, the
// point-to-piece and point-to-box distances against plain geometry, and the
// contour pieces cut out of one element.
#include "modeles/levelset/ArbreContour.h"
#include "modeles/levelset/ModeleReinitLevelSetDRT.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::vector<double>>;

double forceBrute(const Pieces& pieces, const double* point, DistancePiece f, double borne)
{
  double meilleure = borne;
  for (const auto& p : pieces) meilleure = std::min(meilleure, f(point, p.data()));
  return meilleure;
}

std::vector<const double*> pointeurs(const Pieces& pieces)
{
  std::vector<const double*> liste;
  for (const auto& p : pieces) liste.push_back(p.data());
  return liste;
}

// Pieces of a tree, with repetitions (a straddling piece once per leaf).
void collecte(const ArbreContour& a, std::vector<const double*>& sortie)
{
  if (a.donnePieces()) sortie.insert(sortie.end(), a.donnePieces()->begin(), a.donnePieces()->end());
  if (a.donneGauche()) {
    collecte(*a.donneGauche(), sortie);
    collecte(*a.donneDroite(), sortie);
  }
}

// Pieces of random points in [0, 10]^d, of size up to `taille`.
Pieces piecesAleatoires(int nombre, int d, double taille, std::mt19937& generateur)
{
  std::uniform_real_distribution<double> position(0.0, 10.0), ecart(-taille, taille);
  Pieces pieces;
  for (int k = 0; k < nombre; ++k) {
    std::vector<double> p(d * d);
    for (int i = 0; i < d; ++i) p[i] = position(generateur);
    for (int v = 1; v < d; ++v)
      for (int i = 0; i < d; ++i) p[v * d + i] = p[i] + ecart(generateur);
    pieces.push_back(p);
  }
  return pieces;
}

} // namespace

// Every query equals the scan of every piece bounded the same way, over
// random sets (many pieces straddle the split planes), special sets, and
// points on, near and far from the pieces.
TEST(ArbreContour, CommeLeBalayageDeToutesLesPieces)
{
  std::mt19937 generateur(12345);
  struct Cas {
    std::string nom;
    int d;
    Pieces pieces;
  };
  std::vector<Cas> cas;
  for (int d : {2, 3}) {
    const std::string dim = d == 2 ? " 2D" : " 3D";
    cas.push_back({"empty" + dim, d, {}});
    cas.push_back({"one piece" + dim, d, piecesAleatoires(1, d, 1.0, generateur)});
    cas.push_back({"small pieces" + dim, d, piecesAleatoires(300, d, 0.5, generateur)});
    cas.push_back({"long pieces that straddle" + dim, d, piecesAleatoires(200, d, 6.0, generateur)});
    // Every piece with the same x: the root plane holds them all.
    Pieces plat = piecesAleatoires(150, d, 1.0, generateur);
    for (auto& p : plat)
      for (int v = 0; v < d; ++v) p[v * d] = 4.0;
    cas.push_back({"equal x" + dim, d, plat});
    // Copies of one piece: no plane separates them.
    cas.push_back({"one piece repeated" + dim, d, Pieces(20, piecesAleatoires(1, d, 1.0, generateur)[0])});
  }
  std::uniform_real_distribution<double> position(-3.0, 13.0);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const DistancePiece f = c.d == 2 ? distancePointSegment2D : distancePointTriangle3D;
    std::vector<const double*> liste = pointeurs(c.pieces);
    const ArbreContour arbre(liste, 0, c.d);
    EXPECT_TRUE(liste.empty());
    EXPECT_EQ(arbre.estVide(), c.pieces.empty());
    // Every piece is reachable.
    std::vector<const double*> vues;
    collecte(arbre, vues);
    for (const auto& p : c.pieces) EXPECT_NE(std::find(vues.begin(), vues.end(), p.data()), vues.end());

    std::vector<std::vector<double>> points;
    for (int k = 0; k < 300; ++k) {
      std::vector<double> x(c.d);
      for (double& v : x) v = position(generateur);
      points.push_back(x);
    }
    // Points on the pieces' own vertices, and on the root's split plane.
    for (std::size_t k = 0; k < c.pieces.size() && k < 20; ++k)
      points.emplace_back(c.pieces[k].begin(), c.pieces[k].begin() + c.d);
    if (!arbre.estFeuille() && !arbre.estVide())
      for (int k = 0; k < 20; ++k) {
        std::vector<double> x(c.d);
        for (double& v : x) v = position(generateur);
        x[arbre.donneAxe()] = -arbre.donneDecalage();
        points.push_back(x);
      }
    for (const auto& x : points)
      for (double borne : {DBL_MAX, 2.0, 0.5}) {
        EXPECT_EQ(arbre.distance(x.data(), f, borne), forceBrute(c.pieces, x.data(), f, borne))
          << "point (" << x[0] << ", " << x[1] << ") bound " << borne;
      }
    // A bound below every distance comes back as it is.
    if (!c.pieces.empty()) {
      const double loin[3] = {-50.0, -50.0, -50.0};
      EXPECT_EQ(arbre.distance(loin, f, 1.0), 1.0);
    }
  }
}

// The shape of the tree: an empty root, a one-piece leaf, a split whose
// straddling pieces sit on both sides, and a flat contour that is spread by
// the next axis rather than left in one leaf.
TEST(ArbreContour, Forme)
{
  std::vector<const double*> vide;
  const ArbreContour a0(vide, 0, 2);
  EXPECT_TRUE(a0.estVide());
  const double point[2] = {1.0, 2.0};
  EXPECT_EQ(a0.distance(point, distancePointSegment2D, 7.5), 7.5);

  const double s0[4] = {0, 0, 1, 0};
  std::vector<const double*> une{s0};
  const ArbreContour a1(une, 0, 2);
  ASSERT_TRUE(a1.estFeuille());
  EXPECT_EQ(a1.donnePieces()->size(), 1u);
  EXPECT_EQ(a1.distance(point, distancePointSegment2D, DBL_MAX), 2.0);
  EXPECT_EQ(a1.distance(point, distancePointSegment2D, 1.5), 1.5);

  // Split at x = 2: the middle segment crosses it and is on both sides.
  const double g[4] = {0, 0, 1, 0}, m[4] = {1.5, 0, 2.5, 1}, dr[4] = {3, 0, 4, 1};
  std::vector<const double*> trois{g, m, dr};
  const ArbreContour a3(trois, 0, 2);
  ASSERT_FALSE(a3.estFeuille());
  EXPECT_EQ(a3.donneAxe(), 0);
  EXPECT_EQ(a3.donneDecalage(), -2.0);
  std::vector<const double*> gauche, droite;
  collecte(*a3.donneGauche(), gauche);
  collecte(*a3.donneDroite(), droite);
  EXPECT_EQ(std::count(gauche.begin(), gauche.end(), m), 1);
  EXPECT_EQ(std::count(droite.begin(), droite.end(), m), 1);
  EXPECT_EQ(std::count(gauche.begin(), gauche.end(), dr), 0);
  EXPECT_EQ(std::count(droite.begin(), droite.end(), g), 0);

  // A straight contour x = 3 cut in segments along y: the x plane cannot
  // separate them, the y plane does.
  std::vector<std::vector<double>> droiteVerticale;
  for (int k = 0; k < 8; ++k) droiteVerticale.push_back({3.0, double(k), 3.0, double(k + 1)});
  std::vector<const double*> liste = pointeurs(droiteVerticale);
  const ArbreContour a4(liste, 0, 2);
  ASSERT_FALSE(a4.estFeuille());
  EXPECT_EQ(a4.donneAxe(), 1);
}

// Point to box: inside, on a face, an edge, a corner, and the empty box.
TEST(ArbreContour, DistancePointBoite)
{
  const double b2[4] = {0, 0, 2, 1};
  const double b3[6] = {0, 0, 0, 2, 1, 1};
  struct Cas {
    const char* nom;
    int d;
    double point[3];
    double attendu;
  };
  const Cas cas[] = {
    {"2D inside", 2, {1, 0.5}, 0},         {"2D on the boundary", 2, {2, 0.3}, 0},
    {"2D beside an edge", 2, {3, 0.5}, 1}, {"2D beside a corner", 2, {5, 5}, 5},
    {"2D below", 2, {1, -0.25}, 0.25},     {"3D inside", 3, {1, 0.5, 0.5}, 0},
    {"3D face", 3, {1, 0.5, 3}, 2},        {"3D edge", 3, {-3, 0.5, 5}, 5},
    {"3D corner", 3, {4, 3, 2}, 3},        {"3D on a corner", 3, {2, 1, 1}, 0},
  };
  for (const Cas& c : cas) {
    const double r = c.d == 2 ? distancePointBoite2D(c.point, b2) : distancePointBoite3D(c.point, b3);
    EXPECT_DOUBLE_EQ(r, c.attendu) << c.nom;
  }
  const double zeros[6] = {0, 0, 0, 0, 0, 0};
  const double origine[3] = {0, 0, 0};
  EXPECT_EQ(distancePointBoite2D(origine, zeros), DBL_MAX);
  EXPECT_EQ(distancePointBoite3D(origine, zeros), DBL_MAX);
}

TEST(ArbreContour, DistancePointSegment)
{
  const double s[4] = {0, 0, 4, 0};
  const double avant[2] = {-3, 4}, milieu[2] = {1, -2}, apres[2] = {7, 4}, dessus[2] = {2, 0};
  EXPECT_DOUBLE_EQ(distancePointSegment2D(avant, s), 5);
  EXPECT_DOUBLE_EQ(distancePointSegment2D(milieu, s), 2);
  EXPECT_DOUBLE_EQ(distancePointSegment2D(apres, s), 5);
  EXPECT_DOUBLE_EQ(distancePointSegment2D(dessus, s), 0);
  // A segment of zero length never wins a minimum.
  const double point[4] = {1, 1, 1, 1};
  EXPECT_TRUE(std::isnan(distancePointSegment2D(milieu, point)));
  EXPECT_FALSE(distancePointSegment2D(milieu, point) < DBL_MAX);
}

// Point to triangle against the minimum over a fine barycentric grid of the
// triangle, for points in each of the seven regions of its plane, above and
// below it, on a right triangle and on a skewed one.
TEST(ArbreContour, DistancePointTriangle)
{
  const int N = 400;
  auto echantillon = [&](const double* T, const double* p) {
    double meilleure = DBL_MAX;
    for (int i = 0; i <= N; ++i)
      for (int j = 0; i + j <= N; ++j) {
        const double s = double(i) / N, t = double(j) / N;
        double q[3];
        for (int k = 0; k < 3; ++k) q[k] = T[k] + s * (T[3 + k] - T[k]) + t * (T[6 + k] - T[k]);
        meilleure = std::min(meilleure, distanceEuclidienne(p, q, 3));
      }
    return meilleure;
  };
  const double triangles[2][9] = {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0.3, -0.2, 0.1, 2.0, 0.4, -0.5, -0.4, 1.5, 0.7}};
  // (s, t) along the edges P0P1 and P0P2, one pair per region.
  struct Region {
    const char* nom;
    double s, t;
  };
  const Region regions[] = {
    {"0 inside", 0.2, 0.3},  {"1 beyond P1P2", 0.8, 0.7},   {"2 beyond P2", -0.3, 1.6},
    {"3 beside P0P2", -0.5, 0.4}, {"4 beyond P0", -0.6, -0.4}, {"5 beside P0P1", 0.5, -0.7},
    {"6 beyond P1", 1.7, -0.3},   {"2 near P1P2", -0.1, 1.05}, {"6 near P1P2", 1.05, -0.1},
    {"4 along P0P2", -0.1, -0.6}, {"1 at P2's end", 0.05, 1.3}, {"1 at P1's end", 1.4, 0.02},
  };
  for (int k = 0; k < 2; ++k) {
    const double* T = triangles[k];
    double n[3] = {(T[4] - T[1]) * (T[8] - T[2]) - (T[5] - T[2]) * (T[7] - T[1]),
                   (T[5] - T[2]) * (T[6] - T[0]) - (T[3] - T[0]) * (T[8] - T[2]),
                   (T[3] - T[0]) * (T[7] - T[1]) - (T[4] - T[1]) * (T[6] - T[0])};
    const double norme = std::sqrt(produitScalaire3D(n, n));
    double arete = 0;
    for (int a = 0; a < 3; ++a)
      arete = std::max(arete, distanceEuclidienne(T + 3 * a, T + 3 * ((a + 1) % 3), 3));
    for (const Region& r : regions)
      for (double h : {-0.7, 0.0, 0.4}) {
        double p[3];
        for (int c = 0; c < 3; ++c) p[c] = T[c] + r.s * (T[3 + c] - T[c]) + r.t * (T[6 + c] - T[c]) + h * n[c] / norme;
        const double calcule = distancePointTriangle3D(p, T);
        const double grille = echantillon(T, p);
        EXPECT_LE(calcule, grille + 1e-12) << "triangle " << k << " region " << r.nom << " h " << h;
        EXPECT_GE(calcule, grille - arete / N) << "triangle " << k << " region " << r.nom << " h " << h;
      }
  }
}

// The pieces of one element: which crossings and zero vertices make them.
TEST(ArbreContour, PiecesDUnElement)
{
  const double tri[6] = {0, 0, 1, 0, 0, 1};
  const double tet[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  struct Cas {
    const char* nom;
    int d;
    std::vector<double> phi;
    std::vector<double> attendu; // the pieces, point after point
  };
  const Cas cas[] = {
    {"triangle of one sign", 2, {1, 2, 3}, {}},
    {"triangle cut on (0,1) and (0,2)", 2, {-1, 1, 1}, {0.5, 0, 0, 0.5}},
    {"three zero vertices: vertex 0 to vertex 1", 2, {0, 0, 0}, {0, 0, 1, 0}},
    {"one zero vertex between opposite signs", 2, {0, -1, 3}, {0.75, 0.25, 0, 0}},
    {"one zero vertex, others of one sign", 2, {0, 1, 2}, {}},
    {"two zero vertices: the edge", 2, {1, 0, 0}, {1, 0, 0, 1}},
    {"tetrahedron of one sign", 3, {1, 1, 2, 3}, {}},
    {"one vertex against three", 3, {-1, 1, 1, 1}, {0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5}},
    // Vertices 0, 1 below, 2, 3 above: crossings on (0,2), (0,3), (1,2),
    // (1,3), both triangles of the quadrilateral.
    {"two and two", 3, {-1, -1, 1, 1},
     {0, 0.5, 0, 0, 0, 0.5, 0.5, 0.5, 0,   0, 0, 0.5, 0.5, 0.5, 0, 0.5, 0, 0.5}},
    {"four zero vertices: the first three", 3, {0, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 1, 0}},
  };
  for (const Cas& c : cas) {
    double pieces[18];
    const int n = extraitContourElement(c.d == 2 ? tri : tet, c.phi.data(), c.d + 1, c.d, pieces);
    ASSERT_EQ(n * c.d * c.d, static_cast<int>(c.attendu.size())) << c.nom;
    for (std::size_t i = 0; i < c.attendu.size(); ++i) EXPECT_DOUBLE_EQ(pieces[i], c.attendu[i]) << c.nom << " " << i;
  }
  // A plane cutting two and two: a point of the cut near the crossing on
  // (1,3) lies in the second triangle only, which the first alone misses.
  const double phi[4] = {-0.3, -0.4, 0.6, 0.2};
  double pieces[18];
  ASSERT_EQ(extraitContourElement(tet, phi, 4, 3, pieces), 2);
  const double c03[3] = {0, 0, 0.6}, c12[3] = {0.6, 0.4, 0}, c13[3] = {1.0 / 3, 0, 2.0 / 3};
  double q[3];
  for (int i = 0; i < 3; ++i) q[i] = 0.8 * c13[i] + 0.1 * c03[i] + 0.1 * c12[i];
  EXPECT_GT(distancePointTriangle3D(q, pieces), 0.05);
  EXPECT_NEAR(distancePointTriangle3D(q, pieces + 9), 0.0, 1e-15);
}
