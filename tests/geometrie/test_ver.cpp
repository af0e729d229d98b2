// Volume elements: the generator and law factories, the weighted
// triangulation (against the plain insertion that scans every simplex), the
// neighbour graph and its colourings, the cell measures, the output files,
// the voxel images, the regular lattices and the two generators.
#include "commun/BlocsEssai.h"
#include "commun/CroissanceMemoire.h"
#include "commun/DossierTemporaire.h"
#include "commun/EnregistrementEssai.h"
#include "LoiEssaiVER.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/ver/FormeNewVERDefaut.h"
#include "geometrie/ver/FormeNewVEREmpilementRegulier.h"
#include "geometrie/ver/FormeNewVERVoronoi.h"
#include "geometrie/ver/OutilsTessellation.h"
#include "maillage/Maillage.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string litFichier(const std::string& nom)
{
  std::ifstream f(nom, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The plain incremental insertion: every simplex of the list tested for each
// site, conflicting ones replaced by the last, cavity faces compared pairwise.
std::vector<int> triangulationSimple(int d, int n, const double* L, const double* x, const double* w)
{
  const int D1 = d + 1;
  std::vector<double> p(x, x + n * d);
  std::vector<double> pw(w, w + n);
  double c[3] = {0, 0, 0}, A = 0;
  for (int k = 0; k < d; ++k) {
    c[k] = L[k] / 2;
    A = std::max(A, L[k]);
  }
  if (d == 2)
    p.insert(p.end(), {c[0] - 20 * A, c[1] - A, c[0] + 20 * A, c[1] - A, c[0], c[1] + 20 * A});
  else
    p.insert(p.end(), {c[0], c[1] + 4 * A, c[2] - A, c[0] - 4 * A, c[1] - 4 * A, c[2] - A, c[0] + 4 * A,
                       c[1] - 4 * A, c[2] - A, c[0], c[1], c[2] + 4 * A});
  pw.resize(n + D1, 0.0);
  std::vector<int> s;
  for (int k = 0; k < D1; ++k) s.push_back(n + k);
  for (int i = 0; i < n; ++i) {
    std::vector<int> faces;
    for (std::size_t j = 0; j < s.size() / D1;) {
      const double* q[5] = {&p[i * d]};
      double qw[5] = {pw[i]};
      for (int k = 0; k < D1; ++k) {
        q[1 + k] = &p[s[j * D1 + k] * d];
        qw[1 + k] = pw[s[j * D1 + k]];
      }
      if (!OutilsTessellation::estDansSpherePonderee(d, q, qw)) {
        ++j;
        continue;
      }
      for (int k = 0; k < D1; ++k)
        for (int m = 0; m < d; ++m) faces.push_back(s[j * D1 + (k + m) % D1]);
      std::copy(s.end() - D1, s.end(), s.begin() + j * D1);
      s.resize(s.size() - D1);
    }
    const int nf = static_cast<int>(faces.size()) / d;
    for (int a = 0; a < nf; ++a)
      for (int b = a + 1; b < nf; ++b) {
        std::vector<int> fa(faces.begin() + a * d, faces.begin() + a * d + d);
        std::vector<int> fb(faces.begin() + b * d, faces.begin() + b * d + d);
        std::sort(fa.begin(), fa.end());
        std::sort(fb.begin(), fb.end());
        if (fa == fb)
          for (int m = 0; m < d; ++m) faces[a * d + m] = faces[b * d + m] = -1;
      }
    for (int a = 0; a < nf; ++a) {
      if (faces[a * d] < 0) continue;
      if (d == 3) {
        const double* o = &p[i * 3];
        double u[3][3];
        for (int m = 0; m < 3; ++m)
          for (int k = 0; k < 3; ++k) u[m][k] = p[faces[a * 3 + m] * 3 + k] - o[k];
        const double t = (u[0][1] * u[1][2] - u[0][2] * u[1][1]) * u[2][0] +
                         (u[0][2] * u[1][0] - u[0][0] * u[1][2]) * u[2][1] +
                         (u[0][0] * u[1][1] - u[0][1] * u[1][0]) * u[2][2];
        if (t == 0.0) continue;
      }
      s.insert(s.end(), faces.begin() + a * d, faces.begin() + a * d + d);
      s.push_back(i);
    }
  }
  for (std::size_t j = 0; j < s.size() / D1;) {
    if (*std::max_element(s.begin() + j * D1, s.begin() + j * D1 + D1) >= n) {
      std::copy(s.end() - D1, s.end(), s.begin() + j * D1);
      s.resize(s.size() - D1);
    } else {
      ++j;
    }
  }
  s.insert(s.begin(), static_cast<int>(s.size()) / D1);
  return s;
}

std::vector<int> triangule(int d, const std::vector<double>& L, const std::vector<double>& x,
                           const std::vector<double>& w)
{
  OutilsTessellation outils;
  std::unique_ptr<int[]> t(outils.triangulationPonderee(d, static_cast<int>(w.size()), L.data(), x.data(), w.data()));
  return std::vector<int>(t.get(), t.get() + 1 + t[0] * (d + 1));
}

std::vector<double> sitesAleatoires(int d, int n, std::uint32_t graine)
{
  graineAleatoire(graine);
  std::vector<double> x(n * d);
  for (double& v : x) v = uniformeAleatoire();
  return x;
}

double mesureSimplexe(int d, const double* x, const int* s)
{
  const double* a = x + s[0] * d;
  double u[3][3];
  for (int m = 0; m < d; ++m)
    for (int k = 0; k < d; ++k) u[m][k] = x[s[m + 1] * d + k] - a[k];
  if (d == 2) return std::fabs(u[0][0] * u[1][1] - u[0][1] * u[1][0]) / 2;
  return std::fabs(u[0][0] * (u[1][1] * u[2][2] - u[1][2] * u[2][1]) - u[0][1] * (u[1][0] * u[2][2] - u[1][2] * u[2][0]) +
                   u[0][2] * (u[1][0] * u[2][1] - u[1][1] * u[2][0])) /
         6;
}

} // namespace

TEST(TriangulationVER, sameSimplicesInSameOrderAsThePlainInsertion)
{
  struct Cas
  {
    const char* nom;
    int d;
    std::vector<double> L, x, w;
  };
  std::vector<Cas> cas;
  cas.push_back({"random 2-D", 2, {1, 1}, sitesAleatoires(2, 300, 3), std::vector<double>(300, 0.0)});
  cas.push_back({"random 3-D", 3, {1, 1, 1}, sitesAleatoires(3, 150, 4), std::vector<double>(150, 0.0)});
  std::vector<double> poids(200);
  graineAleatoire(9);
  for (double& r : poids) r = 0.05 * uniformeAleatoire();
  cas.push_back({"weighted 2-D", 2, {1, 1}, sitesAleatoires(2, 200, 5), poids});
  cas.push_back({"weighted 3-D", 3, {1, 1, 1}, sitesAleatoires(3, 100, 6), std::vector<double>(poids.begin(), poids.begin() + 100)});
  // Cocircular sites, whose ties the plain insertion already resolves into
  // a triangulation.
  std::vector<double> carre;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) carre.insert(carre.end(), {0.1 + 0.16 * i, 0.1 + 0.16 * j});
  cas.push_back({"square lattice", 2, {1, 1}, carre, std::vector<double>(36, 0.0)});
  for (const Cas& c : cas) {
    const int n = static_cast<int>(c.w.size());
    EXPECT_EQ(triangule(c.d, c.L, c.x, c.w), triangulationSimple(c.d, n, c.L.data(), c.x.data(), c.w.data())) << c.nom;
  }
}

TEST(TriangulationVER, emptyCircumspheresAndTheHullCovered)
{
  for (int d : {2, 3}) {
    // The box corners among the sites: the hull is the box.
    // Inner sites away from the sides, so that no simplex along a side has a
    // circumsphere reaching the enclosing super-simplex.
    std::vector<double> x = sitesAleatoires(d, 80, 11 + d);
    for (double& v : x) v = 0.25 + 0.5 * v;
    for (int coin = 0; coin < (1 << d); ++coin)
      for (int k = 0; k < d; ++k) x.push_back((coin >> k) & 1);
    const int n = static_cast<int>(x.size()) / d;
    const std::vector<int> t = triangule(d, std::vector<double>(d, 1.0), x, std::vector<double>(n, 0.0));
    double total = 0;
    for (int s = 0; s < t[0]; ++s) {
      const int* v = &t[1 + s * (d + 1)];
      total += mesureSimplexe(d, x.data(), v);
      // The corners are cospherical: only the inner sites are tested.
      for (int i = 0; i < 80; ++i) {
        if (std::find(v, v + d + 1, i) != v + d + 1) continue;
        const double* q[5] = {&x[i * d]};
        const double w[5] = {0, 0, 0, 0, 0};
        for (int k = 0; k <= d; ++k) q[1 + k] = &x[v[k] * d];
        ASSERT_FALSE(OutilsTessellation::estDansSpherePonderee(d, q, w)) << "d " << d << " site " << i << " simplex " << s;
      }
    }
    EXPECT_NEAR(total, 1.0, 1e-12) << "d " << d;
  }
}

namespace {

// The measure of the sites' bounding box.
double mesureBoite(int d, const std::vector<double>& x)
{
  const int n = static_cast<int>(x.size()) / d;
  double v = 1;
  for (int k = 0; k < d; ++k) {
    double bas = 1e300, haut = -1e300;
    for (int i = 0; i < n; ++i) {
      bas = std::min(bas, x[i * d + k]);
      haut = std::max(haut, x[i * d + k]);
    }
    v *= haut - bas;
  }
  return v;
}

// What every regular triangulation of the sites x (weights w) in a box whose
// hull measure is `enveloppe` must satisfy: no flat simplex, the simplices
// cover the hull once (their measures add up to it), no site strictly
// inside a simplex's weighted circumsphere (ties allowed, to a tolerance on
// the power distance relative to the box), and, when `tousPresents`, every
// site a vertex. The sphere test only when `spheres` (it is quadratic).
void verifieTriangulation(int d, const std::vector<double>& x, const std::vector<double>& w, const std::vector<int>& t,
                          double enveloppe, double echelle, bool tousPresents, bool spheres, const std::string& nom)
{
  const int n = static_cast<int>(w.size()), D1 = d + 1;
  std::vector<char> present(n, 0);
  double total = 0, plusPetite = 1e300;
  for (int s = 0; s < t[0]; ++s) {
    const int* v = &t[1 + s * D1];
    const double m = mesureSimplexe(d, x.data(), v);
    total += m;
    plusPetite = std::min(plusPetite, m);
    for (int k = 0; k < D1; ++k) present[v[k]] = 1;
    if (!spheres) continue;
    // Orthocentre c: 2 (s_k - s_0) . c = |s_k|^2 - w_k^2 - |s_0|^2 + w_0^2.
    double a[3][4];
    const double* s0 = &x[v[0] * d];
    auto eleve = [&](int i) {
      double q = -w[i] * w[i];
      for (int r = 0; r < d; ++r) q += x[i * d + r] * x[i * d + r];
      return q;
    };
    for (int k = 0; k < d; ++k) {
      for (int r = 0; r < d; ++r) a[k][r] = 2 * (x[v[k + 1] * d + r] - s0[r]);
      a[k][d] = eleve(v[k + 1]) - eleve(v[0]);
    }
    for (int k = 0; k < d; ++k) {
      int p = k;
      for (int r = k + 1; r < d; ++r)
        if (std::fabs(a[r][k]) > std::fabs(a[p][k])) p = r;
      std::swap(a[k], a[p]);
      for (int r = 0; r < d; ++r) {
        if (r == k) continue;
        const double f = a[r][k] / a[k][k];
        for (int j = k; j <= d; ++j) a[r][j] -= f * a[k][j];
      }
    }
    double c[3];
    for (int k = 0; k < d; ++k) c[k] = a[k][d] / a[k][k];
    auto puissance = [&](int i) {
      double q = -w[i] * w[i];
      for (int r = 0; r < d; ++r) q += (x[i * d + r] - c[r]) * (x[i * d + r] - c[r]);
      return q;
    };
    const double rayon = puissance(v[0]);
    for (int i = 0; i < n; ++i)
      ASSERT_GE(puissance(i) - rayon, -1e-9 * echelle * echelle) << nom << ": site " << i << " inside simplex " << s;
  }
  EXPECT_GT(plusPetite, 1e-9 * std::pow(echelle, d)) << nom << ": a flat simplex";
  EXPECT_NEAR(total, enveloppe, 1e-9 * enveloppe) << nom << ": the simplices do not cover the hull once";
  if (tousPresents) {
    for (int i = 0; i < n; ++i) EXPECT_TRUE(present[i]) << nom << ": site " << i << " left out";
  }
}

} // namespace

TEST(TriangulationVER, latticesAndEqualSpheresGiveTrueTriangulations)
{
  struct Cas
  {
    const char* nom;
    int d, code;   // genereEmpilement's lattice
    double r, L;   // its radius and cubic box
    double poids;  // the weight of every site
    bool coins;    // the box corners added, when the lattice's hull is not a box
    bool spheres;
  };
  // Every lattice puts many sites on common spheres; the weighted cases have
  // equal radii, so the same ties arise in the power test. The spacing of
  // 0.2 is not exact in binary, so ties come out of rounding either way.
  const Cas cas[] = {
      {"cubic 3x3x3", 3, 0, 0.5, 3, 0, false, true},
      {"cubic 6x6x6", 3, 0, 0.5, 6, 0, false, true},
      {"cubic 6x6x6, equal radii", 3, 0, 0.5, 6, 0.5, false, true},
      {"cubic of spacing 0.2", 3, 0, 0.1, 1, 0, false, true},
      {"body-centred", 3, 1, std::sqrt(3.0) / 4, 3, 0, false, true},
      {"face-centred, equal radii", 3, 2, std::sqrt(2.0) / 4, 3, std::sqrt(2.0) / 4, false, true},
      {"hexagonal close packing, equal radii", 3, 3, 0.5, 4, 0.5, true, true},
      {"square, equal radii", 2, 0, 0.5, 6, 0.5, false, true},
      {"hexagonal", 2, 3, 0.5, 5, 0, true, true},
      // Enough sites for the walks and searches to run far from the first
      // simplices (the bench triangulates 8,000 lattice sites).
      {"cubic 12x12x12", 3, 0, 0.5, 12, 0, false, false},
  };
  OutilsTessellation outils;
  for (const Cas& c : cas) {
    const std::vector<double> L(c.d, c.L);
    std::unique_ptr<double[]> r(outils.genereEmpilement(c.d, c.code, c.r, L.data()));
    const int n = static_cast<int>(r[0]);
    std::vector<double> x(r.get() + 1, r.get() + 1 + n * c.d);
    if (c.coins)
      for (int coin = 0; coin < (1 << c.d); ++coin)
        for (int k = 0; k < c.d; ++k) x.push_back(((coin >> k) & 1) * c.L);
    const std::vector<double> w(x.size() / c.d, c.poids);
    verifieTriangulation(c.d, x, w, triangule(c.d, L, x, w), mesureBoite(c.d, x), c.L, true, c.spheres, c.nom);
  }
}

TEST(TriangulationVER, repeatedAndAlignedSites)
{
  // Sites on the 4^d points of a grid, many of them repeated, with the box
  // corners among them: a true triangulation of the box in which each
  // distinct point is the vertex of one of its copies only.
  for (int d : {2, 3}) {
    std::vector<double> x;
    for (int coin = 0; coin < (1 << d); ++coin)
      for (int k = 0; k < d; ++k) x.push_back((coin >> k) & 1);
    graineAleatoire(2);
    for (int q = 0; q < 40 * d; ++q) x.push_back(std::round(uniformeAleatoire() * 3) / 3);
    const int n = static_cast<int>(x.size()) / d;
    std::vector<int> premier(n);
    for (int i = 0; i < n; ++i) {
      premier[i] = i;
      for (int j = 0; j < i && premier[i] == i; ++j)
        if (std::equal(&x[i * d], &x[i * d] + d, &x[j * d])) premier[i] = j;
    }
    const std::vector<double> w(n, 0.0);
    const std::vector<int> t = triangule(d, std::vector<double>(d, 1.0), x, w);
    const std::string nom = d == 2 ? "coarse grid 2-D" : "coarse grid 3-D";
    std::vector<int> copies(n, 0);
    std::vector<char> present(n, 0);
    for (std::size_t q = 1; q < t.size(); ++q) present[t[q]] = 1;
    for (int i = 0; i < n; ++i) copies[premier[i]] += present[i];
    for (int i = 0; i < n; ++i) {
      if (premier[i] == i) {
        EXPECT_EQ(copies[i], 1) << nom << " point of site " << i;
      }
    }
    verifieTriangulation(d, x, w, t, 1.0, 1.0, false, true, nom);
  }
}

TEST(TriangulationVER, degenerateAndDominatedSites)
{
  // Fewer than d+1 sites: no simplex.
  EXPECT_EQ(triangule(2, {1, 1}, {0.2, 0.2, 0.8, 0.7}, {0, 0}), std::vector<int>{0});
  EXPECT_EQ(triangule(3, {1, 1, 1}, {0.2, 0.2, 0.2, 0.8, 0.7, 0.5, 0.1, 0.9, 0.4}, {0, 0, 0}), std::vector<int>{0});
  // Three sites: one triangle; four cocircular sites: two triangles, none flat.
  EXPECT_EQ(triangule(2, {1, 1}, {0, 0, 1, 0, 0, 1}, {0, 0, 0})[0], 1);
  const std::vector<double> carre = {0, 0, 1, 0, 1, 1, 0, 1};
  const std::vector<int> deux = triangule(2, {1, 1}, carre, {0, 0, 0, 0});
  ASSERT_EQ(deux[0], 2);
  for (int s = 0; s < 2; ++s) EXPECT_GT(mesureSimplexe(2, carre.data(), &deux[1 + 3 * s]), 0.4);
  // The centre of four heavy sites is dominated: in no simplex; unweighted it is in four.
  const std::vector<double> x = {0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0.5};
  for (double r : {0.0, 0.8}) {
    const std::vector<int> t = triangule(2, {1, 1}, x, {r, r, r, r, 0});
    EXPECT_EQ(std::count(t.begin() + 1, t.end(), 4), r == 0.0 ? 4 : 0) << "corner radius " << r;
  }
}

TEST(CellulesVER, neighboursColouringsAndMeasures)
{
  OutilsTessellation outils;
  // Two sites: each the other's neighbour, two colours.
  const int vide[1] = {0};
  TableVoisins deux = outils.construitVoisins(2, 2, vide);
  EXPECT_EQ(deux.listes, (std::vector<std::vector<int>>{{1}, {0}}));
  EXPECT_EQ(outils.coloration(2, deux, 1), (std::vector<int>{2, 0, 1}));
  // One triangle: neighbours in the triangle's order, colours 0, 1, 2.
  const int triangle[4] = {1, 0, 1, 2};
  TableVoisins t = outils.construitVoisins(2, 3, triangle);
  EXPECT_EQ(t.listes, (std::vector<std::vector<int>>{{1, 2}, {0, 2}, {0, 1}}));
  EXPECT_EQ(outils.coloreGraphe(3, t), (std::vector<int>{3, 0, 1, 2}));
  // A chain 0-1-2: order 2 separates 0 and 2, order 1 need not.
  TableVoisins chaine;
  chaine.listes = {{1}, {0, 2}, {1}};
  EXPECT_EQ(outils.coloration(3, chaine, 1)[1], outils.coloration(3, chaine, 1)[3]);
  const std::vector<int> ordre2 = outils.coloration(3, chaine, 2);
  EXPECT_NE(ordre2[1], ordre2[3]);

  // Random sites: no neighbour (order 1) or second neighbour (order 2) shares a colour.
  const std::vector<double> x = sitesAleatoires(2, 150, 21);
  const std::vector<int> tri = triangule(2, {1, 1}, x, std::vector<double>(150, 0.0));
  TableVoisins v = outils.construitVoisins(2, 150, tri.data());
  for (int ordre : {1, 2}) {
    const std::vector<int> c = outils.coloration(150, v, ordre);
    for (int i = 0; i < 150; ++i)
      for (int j : v.listes[i]) {
        ASSERT_NE(c[1 + i], c[1 + j]) << "order " << ordre << " sites " << i << " " << j;
        if (ordre == 2)
          for (int k : v.listes[j])
            if (k != i) { ASSERT_NE(c[1 + i], c[1 + k]) << "second neighbours " << i << " " << k; }
      }
  }

  // The right triangle (0,0), (1,0), (0,1) by hand, centre (0.5, 0.5).
  const double xt[6] = {0, 0, 1, 0, 0, 1}, r0[3] = {0, 0, 0};
  const auto m = outils.caracteristiquesCellules(2, 3, xt, triangle, r0);
  const double attendu[3][3] = {{1, 0.25, 0}, {0.5, 0.125, 0}, {0.5, 0.125, 0}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[i][k], attendu[i][k], 1e-7) << "site " << i << " measure " << k;
  // A flat triangle (collinear vertices) adds nothing.
  const double xp[6] = {0, 0, 1, 0, 2, 0};
  for (const auto& mi : outils.caracteristiquesCellules(2, 3, xp, triangle, r0)) EXPECT_EQ(mi, std::vector<double>(3, 0.0));
}

// Collinear sites make every site a neighbour of every other: the colouring
// of that dense graph stays quadratic (a pass over each neighbour's list at
// every step made it cubic), and every site gets its own colour; so does the
// second-order neighbourhood (a search of the growing list for each entry
// made it quartic), each list the first-order one followed by the site.
TEST(CellulesVER, denseGraphColouredAtOnce)
{
  const int n = 1000;
  TableVoisins complet;
  complet.listes.assign(n, {});
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (j != i) complet.listes[i].push_back(j);
  OutilsTessellation outils;
  const TableVoisins second = outils.voisinsSecondOrdre(n, complet);
  for (int i : {0, 1, n - 1}) {
    std::vector<int> attendu = complet.listes[i];
    attendu.push_back(i);
    EXPECT_EQ(second.listes[i], attendu) << "site " << i;
  }
  for (int ordre : {1, 2}) {
    const std::vector<int> c = ordre == 1 ? outils.coloreGraphe(n, complet) : outils.coloration(n, complet, ordre);
    ASSERT_EQ(c.size(), static_cast<std::size_t>(n) + 1);
    EXPECT_EQ(c[0], n) << "order " << ordre;
    std::vector<int> couleurs(c.begin() + 1, c.end());
    std::sort(couleurs.begin(), couleurs.end());
    for (int i = 0; i < n; ++i) EXPECT_EQ(couleurs[i], i) << "order " << ordre;
  }
}

TEST(EmpilementsVER, latticesInsideTheBoxTouching)
{
  OutilsTessellation outils;
  const double L2[2] = {1, 1};
  std::unique_ptr<double[]> c(outils.genereEmpilement(2, 0, 0.25, L2));
  EXPECT_EQ(std::vector<double>(c.get(), c.get() + 9), (std::vector<double>{4, .25, .25, .25, .75, .75, .25, .75, .75}));
  std::unique_ptr<double[]> h(outils.genereEmpilement(2, 3, 0.25, L2));
  ASSERT_EQ(h[0], 3);
  EXPECT_DOUBLE_EQ(h[5], 0.5);
  EXPECT_DOUBLE_EQ(h[6], 0.25 * (1 + std::sqrt(3.0)));
  EXPECT_EQ(outils.genereEmpilement(2, 4, 0.25, L2), nullptr);
  const double etroit[3] = {10, 1.5, 10};
  for (int code = 0; code < 4; ++code) {
    std::unique_ptr<double[]> z(outils.genereEmpilement(3, code, 1.0, etroit));
    EXPECT_EQ(z[0], 0) << "code " << code;
  }
  // Every lattice: spheres inside the box, nearest ones touching, and the
  // counts worked out by hand for a box of 10 and radius 1.
  struct Cas
  {
    int d, code, N;
  };
  const Cas cas[] = {{2, 0, 25}, {2, 1, 6 * 3}, {2, 3, 5 + 4 + 5 + 4 + 5}, {3, 0, 125}, {3, 1, 4 * 16 + 3 * 9},
                     {3, 2, 108}, {3, 3, 0}};
  const double L[3] = {10, 10, 10};
  for (const Cas& k : cas) {
    std::unique_ptr<double[]> s(outils.genereEmpilement(k.d, k.code, 1.0, L));
    const int N = static_cast<int>(s[0]);
    if (k.N > 0) { EXPECT_EQ(N, k.N) << "d " << k.d << " code " << k.code; }
    ASSERT_GT(N, 1);
    double plusPres = std::numeric_limits<double>::max();
    for (int i = 0; i < N; ++i) {
      for (int a = 0; a < k.d; ++a) {
        EXPECT_GE(s[1 + i * k.d + a], 1.0 - 1e-12);
        EXPECT_LE(s[1 + i * k.d + a], 9.0 + 1e-12);
      }
      for (int j = i + 1; j < N; ++j) {
        double q = 0;
        for (int a = 0; a < k.d; ++a) q += std::pow(s[1 + i * k.d + a] - s[1 + j * k.d + a], 2);
        plusPres = std::min(plusPres, std::sqrt(q));
      }
    }
    EXPECT_NEAR(plusPres, 2.0, 1e-12) << "d " << k.d << " code " << k.code;
  }
}

// A box that holds 10^13 or more spheres (one row of the square lattice more
// sites than an int counts), or that is too thin for any sphere along one
// axis however long the others are: the lattice stops at its cap, or is
// found empty, at once.
TEST(EmpilementsVER, hugeOrThinBoxesEndAtOnce)
{
  OutilsTessellation outils;
  const double immense[3] = {1e6, 1e6, 1e6};
  const double mince[3] = {1e300, 0.1, 1e300};
  for (int d : {2, 3})
    for (int code = 0; code < 4; ++code) {
      if (code == 2 && d == 2) continue;
      std::unique_ptr<double[]> s(outils.genereEmpilement(d, code, 1e-4, immense, 30));
      EXPECT_EQ(s[0], 31) << "d " << d << " code " << code;
      std::unique_ptr<double[]> z(outils.genereEmpilement(d, code, 0.1, mince, 30));
      EXPECT_EQ(z[0], 0) << "d " << d << " code " << code;
    }
}

TEST(ImagesVER, sizesSeedsAndOwners)
{
  DossierDeTravailTemporaire dossier;
  OutilsTessellation outils;
  testing::internal::CaptureStdout();
  // 1 x 1 with h = 0.3: 4 x 4 voxels; a small sphere claims its seed alone.
  const double L[2] = {1, 1}, x1[2] = {0.15, 0.15}, r1[1] = {0.1};
  outils.ecritImageGrains(2, L, 1, x1, r1, 0.3);
  std::string g = litFichier("GrainsInitiaux.raw");
  ASSERT_EQ(g.size(), 16u);
  EXPECT_NE(g[0], 0);
  EXPECT_EQ(std::count(g.begin(), g.end(), '\0'), 15);
  // Two overlapping spheres: the first keeps the shared voxels but the
  // second's seed; the far face seeds the last voxel.
  const double x2[4] = {0.45, 0.45, 0.75, 0.45}, r2[2] = {0.5, 0.5};
  graineAleatoire(1);
  outils.ecritImageGrains(2, L, 2, x2, r2, 0.3);
  g = litFichier("GrainsInitiaux.raw");
  ASSERT_NE(g[5], g[6]);
  EXPECT_EQ(g[4], g[5]);
  EXPECT_EQ(g[9], g[5]);
  const double Lf[2] = {0.9, 0.9}, xf[2] = {0.9, 0.9}, rf[1] = {0.01};
  outils.ecritImageGrains(2, Lf, 1, xf, rf, 0.3);
  g = litFichier("GrainsInitiaux.raw");
  ASSERT_EQ(g.size(), 9u);
  EXPECT_NE(g[8], 0);
  // 3-D size is the product of ceil(L / h); the structure image gives 255 to
  // the voxels no cell claims (centres beyond the box), choice 1 draws nothing.
  const double L3[3] = {1, 0.5, 0.7}, x3[6] = {0.2, 0.2, 0.2, 0.8, 0.3, 0.5}, w3[2] = {0, 0};
  const std::vector<std::vector<int>> V = {{1}, {0}};
  const int m[2] = {1, 1};
  outils.ecritImageStructure(3, L3, 2, x3, m, V, w3, 0.25, 0);
  const std::string s = litFichier("StructureInitiale.raw");
  EXPECT_EQ(s.size(), 4u * 2 * 3);
  EXPECT_FALSE(std::ifstream("JoinsStructureInitiale.raw").good());
  const double L4[2] = {1, 1}, x4[4] = {0.2, 0.5, 0.8, 0.5}, w4[2] = {0, 0};
  outils.ecritImageStructure(2, L4, 2, x4, m, V, w4, 0.3, 0);
  const std::string s4 = litFichier("StructureInitiale.raw");
  for (int k = 0; k < 4; ++k) EXPECT_EQ(static_cast<unsigned char>(s4[3 + 4 * k]), 255u) << "last column " << k;
  EXPECT_NE(s4[0], s4[2]);
  graineAleatoire(7);
  const int premier = tirageAleatoire();
  graineAleatoire(7);
  outils.ecritImageStructure(2, L4, 2, x4, m, V, w4, 0.3, 1);
  EXPECT_EQ(tirageAleatoire(), premier);
  const std::string joints = litFichier("JoinsStructureInitiale.raw");
  EXPECT_EQ(joints.size(), 16u);
  EXPECT_GT(std::count(joints.begin(), joints.end(), '\0'), 0);
  const std::string note = testing::internal::GetCapturedStdout();
  EXPECT_NE(note.find("Pour lecture du fichier MicroInitiale.raw:\nType de données: unsigned char, 8bits\nNombre de pixels: 4 4 \n"),
            std::string::npos);
  EXPECT_NE(note.find("Nombre de pixels: 4 2 3 \n"), std::string::npos);
  for (double h : {0.0, -1.0, std::nan("")})
    EXPECT_EXIT((dup2(2, 1), outils.ecritImageGrains(2, L, 1, x1, r1, h)), testing::ExitedWithCode(1), "Erreur : image")
        << "h " << h;
}

namespace {

// The plain growth of the images: each site in turn from the voxel of its
// centre, by fronts over the 3^d - 1 neighbours, every candidate not yet
// claimed tested from every front voxel that meets it; a refusal makes that
// front voxel a joint. `accepte`(j, centre) is the site's test of a voxel.
void croissanceSimple(int d, const double* L, int N, const double* x, double h,
                      const std::function<bool(int, const double*)>& accepte, std::vector<int>& proprietaire,
                      std::string& joints)
{
  long long n[3] = {1, 1, 1}, pas[3] = {1, 1, 1}, total = 1;
  for (int k = 0; k < d; ++k) {
    n[k] = static_cast<long long>(std::ceil(L[k] / h));
    pas[k] = total;
    total *= n[k];
  }
  proprietaire.assign(total, -1);
  joints.assign(total, static_cast<char>(255));
  std::vector<char> pris(total, 0);
  auto centre = [&](long long q) { return (static_cast<double>(q) + 0.5) * h; };
  auto dedans = [&](int k, long long q) { return k < d ? centre(q) >= 0.0 && centre(q) <= L[k] : q == 0; };
  for (int j = 0; j < N; ++j) {
    long long i[3] = {0, 0, 0}, germe = 0;
    for (int k = 0; k < d; ++k) {
      double t = std::trunc(x[j * d + k] / h);
      if (!(t >= 0.0)) t = 0.0;
      i[k] = t > static_cast<double>(n[k] - 1) ? n[k] - 1 : static_cast<long long>(t);
      germe += i[k] * pas[k];
    }
    proprietaire[germe] = j;
    pris[germe] = 1;
    std::vector<std::array<long long, 3>> front = {{i[0], i[1], i[2]}}, suivant;
    while (!front.empty()) {
      suivant.clear();
      for (const auto& f : front) {
        const long long v = f[0] + f[1] * pas[1] + f[2] * pas[2];
        for (int o = 0; o < 27; ++o) {
          const long long q[3] = {f[0] + o % 3 - 1, f[1] + o / 3 % 3 - 1, f[2] + o / 9 - 1};
          if (o == 13 || (d == 2 && q[2] != f[2])) continue;
          if (!dedans(0, q[0]) || !dedans(1, q[1]) || !dedans(2, q[2])) continue;
          const long long u = q[0] + q[1] * pas[1] + q[2] * pas[2];
          if (pris[u]) continue;
          const double c[3] = {centre(q[0]), centre(q[1]), centre(q[2])};
          if (!accepte(j, c)) {
            joints[v] = 0;
            continue;
          }
          proprietaire[u] = j;
          pris[u] = 1;
          suivant.push_back({q[0], q[1], q[2]});
        }
      }
      front.swap(suivant);
    }
  }
}

// The box of the image tests, and n random sites in it.
std::vector<double> boiteImages(int d)
{
  std::vector<double> L = {1, 0.8, 0.6};
  L.resize(d);
  return L;
}
std::vector<double> sitesDansBoite(int d, int n, std::uint32_t graine, const std::vector<double>& L)
{
  std::vector<double> x = sitesAleatoires(d, n, graine);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k) x[i * d + k] *= L[k];
  return x;
}

// Whether the centre c lies within the distance r of site j.
bool dansBoule(int d, const double* x, int j, double r, const double* c)
{
  const double* xj = x + j * d;
  double carre = 0;
  for (int a = 0; a < d; ++a) carre += (c[a] - xj[a]) * (c[a] - xj[a]);
  return std::sqrt(carre) <= r;
}

// The structure image's test: in the site's ball, or on the site's side of
// the bisector with every neighbour.
std::function<bool(int, const double*)> testStructure(int d, const double* x, const int* m,
                                                      const std::vector<std::vector<int>>& V, const double* w)
{
  return [=, &V](int j, const double* c) {
    if (dansBoule(d, x, j, w[j], c)) return true;
    const double* xj = x + j * d;
    for (int q = 0; q < m[j]; ++q) {
      const double* xk = x + V[j][q] * d;
      double D2 = 0;
      for (int a = 0; a < d; ++a) D2 += (xk[a] - xj[a]) * (xk[a] - xj[a]);
      const double D = std::sqrt(D2);
      double s = 0;
      for (int a = 0; a < d; ++a) s += (xk[a] - xj[a]) / D * (c[a] - xj[a]);
      const double t = 0.5 * (D + (w[j] * w[j] - w[V[j][q]] * w[V[j][q]]) / D);
      if ((s - t) * (-t) < 0.0) return false;
    }
    return true;
  };
}

} // namespace

TEST(ImagesVER, grainsAsThePlainGrowth)
{
  // Overlapping spheres of all sizes (some of radius 0, one far larger than
  // the rest, one centre outside the box) against the plain growth, byte for
  // byte: the first sphere keeps what it claimed.
  DossierDeTravailTemporaire dossier;
  OutilsTessellation outils;
  testing::internal::CaptureStdout();
  for (int d : {2, 3}) {
    const int N = d == 2 ? 40 : 30;
    const std::vector<double> L = boiteImages(d);
    std::vector<double> x = sitesDansBoite(d, N, 41 + d, L);
    x[d] = 1.1;
    std::vector<double> r(N);
    for (int i = 0; i < N; ++i) r[i] = 0.06 * (i % 4) + (i == 7 ? 0.4 : 0.0);
    const double h = d == 2 ? 0.01 : 0.025;
    graineAleatoire(4);
    outils.ecritImageGrains(d, L.data(), N, x.data(), r.data(), h);
    std::vector<int> proprietaire;
    std::string joints;
    croissanceSimple(
        d, L.data(), N, x.data(), h, [&](int j, const double* c) { return dansBoule(d, x.data(), j, r[j], c); },
        proprietaire, joints);
    graineAleatoire(4);
    std::vector<int> couleur(N);
    for (int j = 0; j < N; ++j) couleur[j] = 253 * tirageAleatoire() / 32767 + 1;
    std::string grains(proprietaire.size(), '\0');
    for (std::size_t v = 0; v < proprietaire.size(); ++v)
      if (proprietaire[v] >= 0) grains[v] = static_cast<char>(couleur[proprietaire[v]]);
    EXPECT_EQ(litFichier("GrainsInitiaux.raw"), grains) << d << "-D";
    EXPECT_GT(std::count(grains.begin(), grains.end(), '\0'), 0) << d << "-D";
  }
  testing::internal::GetCapturedStdout();
}

TEST(ImagesVER, structureAsThePlainGrowth)
{
  // Voronoi and Laguerre cells (radii 0, some sites far larger than others,
  // one site outside the box) against the plain growth, byte for byte.
  DossierDeTravailTemporaire dossier;
  OutilsTessellation outils;
  testing::internal::CaptureStdout();
  for (int d : {2, 3}) {
    const int N = d == 2 ? 40 : 30;
    const std::vector<double> L = boiteImages(d);
    std::vector<double> x = sitesDansBoite(d, N, 21 + d, L);
    x[0] = -0.05;
    for (bool pondere : {false, true}) {
      std::vector<double> w(N, 0.0);
      if (pondere)
        for (int i = 0; i < N; ++i) w[i] = 0.04 * (i % 3) + (i == 5 ? 0.15 : 0.0);
      std::unique_ptr<int[]> t(outils.triangulationPonderee(d, N, L.data(), x.data(), w.data()));
      const TableVoisins voisins = outils.construitVoisins(d, N, t.get());
      const std::vector<int> m = voisins.nombres();
      const double h = d == 2 ? 0.01 : 0.025;
      graineAleatoire(4);
      outils.ecritImageStructure(d, L.data(), N, x.data(), m.data(), voisins.listes, w.data(), h, 2);
      std::vector<int> proprietaire;
      std::string joints;
      croissanceSimple(d, L.data(), N, x.data(), h, testStructure(d, x.data(), m.data(), voisins.listes, w.data()),
                       proprietaire, joints);
      graineAleatoire(4);
      std::vector<int> couleur(N);
      for (int j = 0; j < N; ++j) couleur[j] = 254 * tirageAleatoire() / 32767;
      std::string structure(proprietaire.size(), static_cast<char>(255));
      for (std::size_t v = 0; v < proprietaire.size(); ++v)
        if (proprietaire[v] >= 0) structure[v] = static_cast<char>(couleur[proprietaire[v]]);
      const std::string nom = std::to_string(d) + "-D " + (pondere ? "Laguerre" : "Voronoi");
      EXPECT_EQ(litFichier("StructureInitiale.raw"), structure) << nom;
      EXPECT_EQ(litFichier("JoinsStructureInitiale.raw"), joints) << nom;
      EXPECT_GT(std::count(joints.begin(), joints.end(), '\0'), 0) << nom;
    }
  }
  testing::internal::GetCapturedStdout();
}

class FormesVER : public testing::Test, public BlocsEssai
{
protected:
  std::unique_ptr<FormeNewVERDefaut> cree(const std::string& texte)
  {
    auto b = bloc(texte);
    return std::unique_ptr<FormeNewVERDefaut>(FormeNewVERDefaut::creeFormeVER(b.get()));
  }
  static void SetUpTestSuite() { LoiEssaiVER::enregistre(); }
  void SetUp() override
  {
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
  }
};

// A second prototype under a registered name.
class AutreVoronoi2 : public FormeNewVERVoronoi<2>
{
public:
  explicit AutreVoronoi2(Exemplaire) : FormeNewVERVoronoi<2>() { registreFormesVER().insere("Voronoi2", this); }
};

TEST_F(FormesVER, factoryRefusals)
{
  testing::internal::CaptureStdout();
  auto v3 = cree("{ Type= Voronoi } { Dimension= 3 } { Data= { NbSites= 5 } { Dimensions= 1 1 1 } }");
  testing::internal::GetCapturedStdout();
  EXPECT_NE(dynamic_cast<FormeNewVERVoronoi<3>*>(v3.get()), nullptr);
  EXPECT_EQ(v3->nombreCellules, 5);
  struct Cas
  {
    const char* bloc;
    const char* message;
  };
  const Cas cas[] = {
      {"{ Type= Voronoi }", "Attention : Forme sans dimension declaree !\nForme de type Voronoi n'est pas repertoriee"},
      {"{ Dimension= 2 }", "Probleme : Forme sans type !"},
      {"{ Type= Voronoi } { Dimension= 1 }", "Forme de type Voronoi1 n'est pas repertoriee"},
      {"{ Type= Voronoi } { Dimension= 2 } { Data= { NbSites= 1 } { Dimensions= 1 1 } }", "superieur ou egal à 2!"},
      {"{ Type= Voronoi } { Dimension= 2 } { Data= { NbSites= 3 } }", "sans clés \"Data.Dimensions\"  !"},
      {"{ Type= Voronoi } { Dimension= 2 } { Data= { NbSites= 3 } { Dimensions= 1 1 } { CoorSites= 0 0 1 } }",
       "Erreur : Forme Voronoi2 : la cle \"Data.CoorSites\" attend 6 reels, 3 lus"},
      {"{ Type= Voronoi } { Dimension= 2 } { Data= { NbSites= 3 } { DistributionCoor= { Type= Inconnue } } }",
       "Distribution de type Inconnue n'est pas repertoriee"},
  };
  for (const Cas& c : cas) EXPECT_EXIT((dup2(2, 1), cree(c.bloc)), testing::ExitedWithCode(1), c.message) << c.bloc;
  // The largest site count with three coordinates: refused before the
  // count sizes the sites' arrays (128 MB each).
  EXPECT_EXIT((dup2(2, 1), signaleCroissanceMemoire(64),
               cree("{ Type= Voronoi } { Dimension= 2 } { Data= { NbSites= 16777215 } { Dimensions= 1 1 } "
                    "{ CoorSites= 0 0 1 } }")),
              testing::ExitedWithCode(1), "attend 33554430 reels, 3 lus(.|\n)*croissance memoire : petite");
  static AutreVoronoi2* autre = new AutreVoronoi2(exemplaire);
  EXPECT_NE(registreFormesVER().trouve("Voronoi2"), autre);
  EXPECT_STREQ(registreFormesVER().trouve("Voronoi2")->nomType(), "Voronoi2");
}

TEST_F(FormesVER, voronoiQueriesAndLaws)
{
  testing::internal::CaptureStdout();
  // Two sites: no triangle, each the other's neighbour, two colours.
  auto v = cree("{ Type= Voronoi } { Dimension= 2 } { Data= { NbSites= 2 } { Dimensions= 2 1 } "
                "{ CoorSites= 0.5 0.5 1.5 0.5 } { Epsilons= 0.1 0 } }");
  EXPECT_EQ(v->nombreSimplexes, 0);
  EXPECT_EQ(v->nombreCouleurs, 2);
  const double p[2] = {0.8, 0.3}, bord[2] = {1.0, 0.9};
  EXPECT_DOUBLE_EQ(v->distanceCellule(0, p), 0.2 - 0.1);
  EXPECT_DOUBLE_EQ(v->distanceCellule(1, p), -0.2);
  EXPECT_DOUBLE_EQ(v->distanceSignee(p), 0.1);
  EXPECT_DOUBLE_EQ(v->distanceCouleur(v->coloration[2], p), -0.2);
  EXPECT_TRUE(v->estDansCellule(1, bord, 0.0));
  // A term that is not a number is passed over: the cell answers the largest real.
  const double nan[2] = {std::nan(""), 0.5};
  EXPECT_EQ(v->distanceCellule(0, nan), std::numeric_limits<double>::max());
  // Drawn sites: the same on every construction from one state; a law gives
  // the box and the sites.
  graineAleatoire(3);
  auto a = cree("{ Type= Voronoi } { Dimension= 3 } { Data= { NbSites= 20 } { Dimensions= 1 2 3 } { ChoixColoration= 2 } }");
  graineAleatoire(3);
  auto b = cree("{ Type= Voronoi } { Dimension= 3 } { Data= { NbSites= 20 } { Dimensions= 1 2 3 } { ChoixColoration= 2 } }");
  EXPECT_EQ(a->coordonneesSites, b->coordonneesSites);
  EXPECT_EQ(a->simplexes, b->simplexes);
  for (int i = 0; i < 20; ++i) EXPECT_LE(a->coordonneesSites[3 * i + 2], 3.0);
  graineAleatoire(3);
  auto l = cree("{ Type= Voronoi } { Dimension= 2 } { Data= { NbSites= 4 } { DistributionCoor= { Type= EssaiUniformeVER } "
                "{ Data= { Dimension= 2 } { Bornes= 0 0 4 5 } } } { DistributionEpsilon= { Type= EssaiUniformeVER } "
                "{ Data= { Bornes= 0.01 0.02 } } } }");
  EXPECT_EQ(l->dimensions, (std::vector<double>{4, 5}));
  for (double e : l->epsilons) EXPECT_TRUE(e >= 0.01 && e <= 0.02);
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_NE(sortie.find("Le nombre de sites generes est egal a 20\nAvec coloration, le nombre de fonctions distances "
                        "necessaire est egal a "),
            std::string::npos);
}

TEST_F(FormesVER, voronoiFilesByteForByte)
{
  DossierDeTravailTemporaire dossier;
  testing::internal::CaptureStdout();
  auto v = cree("{ Type= Voronoi } { Dimension= 2 } { Data= { NbSites= 3 } { Dimensions= 1 1 } { CoorSites= 0 0 1 0 0 1 } "
                "{ SortieCoorSites= 1 } { SortieEpsilons= 0 } { SortieTriangulation= 1 } { SortieCaracCellules= 1 } }");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(litFichier("CoorSitesVoronoi.txt"), std::string("0 0 \n1 0 \n0 1 \n\0", 16));
  EXPECT_FALSE(std::ifstream("EpsilonsSitesVoronoi.txt").good());
  const std::string t = litFichier("Triangulation.t");
  EXPECT_EQ(t, std::string("3 2 1 3\n0 0 \n1 0 \n0 1 \n") + std::to_string(v->simplexes[0] + 1) + " " +
                   std::to_string(v->simplexes[1] + 1) + " " + std::to_string(v->simplexes[2] + 1) + " \n" +
                   std::string(1, '\0'));
  EXPECT_EQ(litFichier("CaracteristiquesCellules.txt"),
            std::string("Id\tCoor_X\tCoor_Y\tEpsilon\tL_Aretes\tS_Cell\tV_Cell\tDEq_Cell\tNCell_Voisines\tId_Colo\n"
                        "0\t0\t0\t0\t1\t0.25\t0\t0.56419\t2\t0\n"
                        "1\t1\t0\t0\t0.5\t0.125\t0\t0.398942\t2\t1\n"
                        "2\t0\t1\t0\t0.5\t0.125\t0\t0.398942\t2\t2\n") +
                std::string(1, '\0'));
  // The text mesh reader takes Triangulation.t back (its final NUL aside).
  Maillage maillage;
  std::ifstream flux("Triangulation.t");
  Maillage::lireMaillage(maillage, flux);
  EXPECT_EQ(maillage.donneNbNoeuds(), 3);
  EXPECT_EQ(maillage.donneNbElements(), 1);
}

TEST_F(FormesVER, regularStacking)
{
  DossierDeTravailTemporaire dossier;
  testing::internal::CaptureStdout();
  auto e = cree("{ Type= EmpilementRegulier } { Dimension= 2 } { Data= { NbSitesMax= 25 } { Dimensions= 10 10 } "
                "{ Rayon= 1 } { SortieTriangulation= 1 } { SortieRayons= 1 } }");
  const auto* er = dynamic_cast<FormeNewVEREmpilementRegulier<2>*>(e.get());
  ASSERT_NE(er, nullptr);
  ASSERT_EQ(e->nombreCellules, 25);
  EXPECT_EQ(std::vector<double>(e->coordonneesSites.begin(), e->coordonneesSites.begin() + 6),
            (std::vector<double>{1, 1, 1, 3, 1, 5}));
  EXPECT_DOUBLE_EQ(er->volumes[7], 3.141592653589793);
  EXPECT_DOUBLE_EQ(er->densite, 25 * 3.141592653589793 / 100);
  const double coin[2] = {2, 2};
  EXPECT_DOUBLE_EQ(e->distanceCellule(0, coin), 1 - std::sqrt(2.0));
  const double surBord[2] = {2, 1}, nan[2] = {std::nan(""), 1};
  EXPECT_TRUE(e->estDansCellule(0, surBord, 0.0));
  EXPECT_FALSE(e->estDansCellule(0, nan, 1.0));
  EXPECT_FALSE(e->estDedans(nan, 1.0));
  EXPECT_FALSE(e->estDansCouleur(0, nan, 1.0));
  EXPECT_EQ(litFichier("RayonsPoudre.txt"), std::string(25 * 2, ' ').replace(0, 50, [] {
              std::string s;
              for (int i = 0; i < 25; ++i) s += "1\n";
              return s;
            }()) + std::string(1, '\0'));
  const std::string vtu = litFichier("Sphere.vtu");
  EXPECT_EQ(vtu.substr(0, vtu.find("</Points>")).find("1 1 0.0 \n") != std::string::npos, true);
  EXPECT_EQ(vtu.back(), '\n');
  auto vor = cree("{ Type= EmpilementRegulier } { Dimension= 2 } { Data= { NbSitesMax= 25 } { Dimensions= 10 10 } "
                  "{ Volume= 3.141592653589793 } { Rayon= 7 } { Cellule= Voronoi } { DensiteVoulue= 0.5 } }");
  EXPECT_NEAR(vor->distanceCellule(0, coin), 0.0, 1e-12);
  EXPECT_NEAR(vor->rayonsSites[0], std::sqrt(0.5 / (25 * 3.141592653589793 / 100)), 1e-12);
  auto cfc = cree("{ Type= EmpilementRegulier } { Dimension= 3 } { Data= { NbSitesMax= 200 } { Dimensions= 10 10 10 } "
                  "{ Rayon= 1 } { Empilement= CubiqueFaceCentree } { SortiePreQuorvel= 0.5 0 } }");
  EXPECT_EQ(cfc->nombreCellules, 108);
  EXPECT_EQ(litFichier("GrainsInitiaux.raw").size(), 20u * 20 * 20);
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_NE(sortie.find("La densite finale obtenue dans EmpilementRegulier est egal a 0.785398\n"), std::string::npos);
  EXPECT_EQ(sortie.find("est egal a 0.5\n"), std::string::npos);  // the Voronoi form prints no density

  struct Cas
  {
    const char* bloc;
    const char* message;
  };
  const std::string debut = "{ Type= EmpilementRegulier } { Dimension= 2 } { Data= { Dimensions= 10 10 } ";
  const Cas cas[] = {
      {"{ Rayon= 1 } { NbSitesMax= 24 } }", "Probleme : il faut augmenter NbSitesMax !\nNbSitesMax doit etre superieur ou egal a 25"},
      {"{ Rayon= 1e-7 } { NbSitesMax= 24 } }", "Probleme : il faut augmenter NbSitesMax !\nNbSitesMax doit etre superieur a 25"},
      {"{ Rayon= 1 } }", "sans clés  \"Data.NbSitesMax\" !"},
      {"{ Rayon= 1 } { NbSitesMax= 1 } }", "NbSitesMax doit etre superieur ou egal à 2!"},
      {"{ NbSitesMax= 30 } }", "sans clés  \"Data.Volume\" ou \"Data.Rayon\"!"},
      {"{ Rayon= 1 } { NbSitesMax= 30 } { Empilement= cubique } }", "avec empilement inexistant"},
      {"{ Rayon= 1 } { NbSitesMax= 30 } { Empilement= CubiqueFaceCentree } }", "Erreur : Forme EmpilementRegulier : "
                                                                                  "l'empilement CubiqueFaceCentree"},
      {"{ Rayon= -1 } { NbSitesMax= 30 } }", "doit etre un reel positif"},
      {"{ Rayon= 1 } { NbSitesMax= 30 } { Epsilons= 0 0 } }", "\"Data.Epsilons\" attend 25 reels, 2 lus"},
  };
  for (const Cas& c : cas)
    EXPECT_EXIT((dup2(2, 1), cree(debut + c.bloc)), testing::ExitedWithCode(1), c.message) << c.bloc;
}
