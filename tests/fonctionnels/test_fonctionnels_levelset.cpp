// The level-set functionals on one element: the two sides and the cut of a
// linear level set, by sign cases (SsfVolumeLevelSet, SsfSurfaceLevelSet)
// and by cutting (SsfIsoVolume), against closed forms, a fine-sampling
// oracle for the sides and the coarea formula for the cut; the nodal-mass
// estimate (SsfVolumeLevelSetRy); the property mixing and the iso-value
// interpolation.
#include "FonctionnelsEssai.h"
#include "champs/OutilsSimplexChamp.h"
#include "commun/EnregistrementEssai.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"

#include <gtest/gtest.h>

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

const std::vector<double> triangleUnite = {0, 0, 1, 0, 0, 1};
const std::vector<double> triangleQuelconque = {0.1, 0.2, 1.3, 0.4, 0.5, 1.7};
const std::vector<double> tetraedreUnite = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
const std::vector<double> tetraedreQuelconque = {0, 0, 0, 1.2, 0.1, 0.2, 0.3, 1.1, 0.1, 0.2, 0.4, 1.3};

// Area of a triangle, unsigned volume of a tetrahedron.
double mesure(int d, const std::vector<double>& x)
{
  auto e = [&](int k, int a) { return x[k * d + a] - x[a]; };
  if (d == 2) return std::fabs(e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0)) / 2;
  return std::fabs(e(1, 0) * (e(2, 1) * e(3, 2) - e(2, 2) * e(3, 1)) -
                   e(1, 1) * (e(2, 0) * e(3, 2) - e(2, 2) * e(3, 0)) +
                   e(1, 2) * (e(2, 0) * e(3, 1) - e(2, 1) * e(3, 0))) /
         6;
}

// |grad phi| of the linear interpolant, by Cramer's rule on the edges.
double normeGradient(int d, const std::vector<double>& x, const std::vector<double>& phi)
{
  double a[3][3], b[3];
  for (int k = 0; k < d; ++k) {
    for (int j = 0; j < d; ++j) a[k][j] = x[(k + 1) * d + j] - x[j];
    b[k] = phi[k + 1] - phi[0];
  }
  auto det = [d](double m[3][3]) {
    if (d == 2) return m[0][0] * m[1][1] - m[0][1] * m[1][0];
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double D = det(a);
  double somme = 0.0;
  for (int j = 0; j < d; ++j) {
    double m[3][3];
    for (int k = 0; k < d; ++k)
      for (int l = 0; l < d; ++l) m[k][l] = l == j ? b[k] : a[k][l];
    const double g = det(m) / D;
    somme += g * g;
  }
  return std::sqrt(somme);
}

// The share of the element where phi > c, sampled: the centres of a grid of
// the unit cube, their coordinates sorted in decreasing order, are spread
// evenly over the simplex s1 >= ... >= sd, whose barycentric coordinates are
// (1 - s1, s1 - s2, ..., sd).
double partAuDessusEchantillonnee(int d, const std::vector<double>& phi, double c, int N)
{
  long long dessus = 0, total = 0;
  std::vector<double> s(static_cast<std::size_t>(d));
  std::vector<int> k(static_cast<std::size_t>(d), 0);
  while (true) {
    for (int a = 0; a < d; ++a) s[a] = (k[a] + 0.5) / N;
    std::sort(s.begin(), s.end(), [](double u, double v) { return u > v; });
    double v = (1 - s[0]) * phi[0];
    for (int a = 1; a < d; ++a) v += (s[a - 1] - s[a]) * phi[a];
    v += s[d - 1] * phi[d];
    dessus += v > c;
    ++total;
    int a = 0;
    while (a < d && ++k[a] == N) k[a++] = 0;
    if (a == d) break;
  }
  return static_cast<double>(dessus) / total;
}

struct Mesures
{
  double volume, surface, negatif, positif, interface;
};

Mesures mesuresDe(int d, const std::vector<double>& x, const std::vector<double>& phi, double c)
{
  static auto volume = fonctionnel("{ Type= SsfVolumeLevelSet }");
  static auto surface = fonctionnel("{ Type= SsfSurfaceLevelSet }");
  static auto iso = fonctionnel("{ Type= SsfIsoVolume } { Positif= 1 } { Surface= 1 }");
  EXPECT_TRUE(volume && surface && iso);
  std::unique_ptr<Simplex> s = element(d, d + 1, x);
  Ensemble p = creeRempli(1, 1, d + 1, phi);
  Ensemble valeur = creeRempli(0, 1, 1, {c});
  Ensemble r[5] = {cree(0, 1, 1), cree(0, 1, 1), cree(0, 1, 1), cree(0, 1, 1), cree(0, 1, 1)};
  calcule(*volume, *s, {p.get(), valeur.get()}, {r[0].get()});
  calcule(*surface, *s, {p.get(), valeur.get()}, {r[1].get()});
  calcule(*iso, *s, {p.get(), valeur.get()}, {r[2].get(), r[3].get(), r[4].get()});
  auto v = [&](int i) { return r[i]->getValeursNoeud(0)[0]; };
  return {v(0), v(1), v(2), v(3), v(4)};
}

} // namespace

// Sign cases on triangles and tetrahedra: the given values where known, and
// for every case whose nodes all miss c, the sampled share of the element
// above c, the coarea formula S = |grad phi| (-dV/dc) for the cut, and the
// cutting functional's sides and cut equal to the sign cases'.
TEST(FonctionnelsLevelSet, CasDeSignes)
{
  const double inconnu = NAN;
  struct Cas {
    const std::vector<double>& x;
    std::vector<double> phi;
    double c, volume, surface;
  };
  const Cas cas[] = {
    {triangleUnite, {1, -1, -1}, 0, 0.125, std::sqrt(0.5)},
    {triangleUnite, {-1, 1, 1}, 0, 0.375, std::sqrt(0.5)},
    {triangleUnite, {0, -1, -1}, 0, 0, 0},
    {triangleUnite, {0, 1, 1}, 0, 0.5, 0},
    {triangleUnite, {0, 0, 1}, 0, 0.5, 0},
    {triangleUnite, {1, 1, 1}, 0, 0.5, 0},
    {triangleUnite, {2, 2, 2}, 2, 0, 0},
    {triangleUnite, {1, 0, 0}, 0.5, 0.125, std::sqrt(0.5)},
    {triangleQuelconque, {2, 1, -1}, 0.5, inconnu, inconnu},
    {triangleQuelconque, {-0.3, 0.7, 0.2}, 0.1, inconnu, inconnu},
    {triangleQuelconque, {-3, -1, -2}, -2.5, inconnu, inconnu},
    {tetraedreUnite, {1, -1, -1, -1}, 0, 1.0 / 48, std::sqrt(3.0) / 8},
    {tetraedreUnite, {1, 1, -1, -1}, 0, 1.0 / 12, 0.3535533906},
    {tetraedreUnite, {-1, -1, 1, 1}, 0, 1.0 / 12, 0.3535533906},
    {tetraedreUnite, {1, -1, 1, -1}, 0, 1.0 / 12, 0.3535533906},
    {tetraedreUnite, {2, 1, -1, -3}, 0.5, 0.0348958333, inconnu},
    {tetraedreUnite, {-2, -1, 1, 3}, -0.5, 0.1317708333, inconnu},
    {tetraedreUnite, {1, 2, 3, 4}, 0, 1.0 / 6, 0},
    {tetraedreUnite, {1, 2, 3, 4}, 5, 0, 0},
    {tetraedreQuelconque, {0.3, -0.2, 0.5, -0.4}, 0.05, inconnu, inconnu},
    {tetraedreQuelconque, {-0.3, 0.2, 0.5, -0.4}, 0.05, inconnu, inconnu},
    {tetraedreQuelconque, {-0.3, -0.2, 0.5, 0.4}, 0.05, inconnu, inconnu},
    {tetraedreQuelconque, {0.9, -0.2, 0.5, 0.4}, 0.05, inconnu, inconnu},
    {tetraedreQuelconque, {-0.9, -0.2, -0.5, 0.4}, -0.05, inconnu, inconnu},
  };
  for (const Cas& c : cas) {
    const int d = static_cast<int>(c.phi.size()) - 1;
    SCOPED_TRACE(testing::PrintToString(c.phi) + " c = " + std::to_string(c.c) + " on " + testing::PrintToString(c.x));
    const double K = mesure(d, c.x);
    const Mesures m = mesuresDe(d, c.x, c.phi, c.c);
    if (!std::isnan(c.volume)) {
      EXPECT_NEAR(m.volume, c.volume, 1e-9);
    }
    if (!std::isnan(c.surface)) {
      EXPECT_NEAR(m.surface, c.surface, 1e-9);
    }
    if (std::none_of(c.phi.begin(), c.phi.end(), [&](double v) { return v == c.c; })) {
      EXPECT_NEAR(m.volume, K * partAuDessusEchantillonnee(d, c.phi, c.c, d == 2 ? 300 : 50), 4e-3 * K);
      const double h = 1e-6;
      const double derivee = (mesuresDe(d, c.x, c.phi, c.c - h).volume - mesuresDe(d, c.x, c.phi, c.c + h).volume) / (2 * h);
      EXPECT_NEAR(m.surface, normeGradient(d, c.x, c.phi) * derivee, 1e-6);
      EXPECT_NEAR(m.positif, m.volume, 1e-13);
      EXPECT_NEAR(m.negatif, K - m.volume, 1e-13);
      EXPECT_NEAR(m.interface, m.surface, 1e-12);
    }
  }
  // The two halves of the last pair of tetrahedron cases make the element.
  EXPECT_NEAR(mesuresDe(3, tetraedreUnite, {2, 1, -1, -3}, 0.5).volume +
                mesuresDe(3, tetraedreUnite, {-2, -1, 1, 3}, -0.5).volume, 1.0 / 6, 1e-14);
}

// The cutting functional where nodes lie on the level: a zero node with the
// others on one side does not cut, a zero side is the cut of the element
// (the whole element on the positive side), a segment is never cut, and an
// element lying in the level measures nothing.
TEST(FonctionnelsLevelSet, IsoVolumeNoeudsSurLeNiveau)
{
  struct Cas {
    int d;
    const std::vector<double>& x;
    std::vector<double> phi;
    double negatif, positif, interface;
  };
  const std::vector<double> segment = {0.5, 2.0};
  const std::vector<double> tetraedreRetourne = {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1};
  const Cas cas[] = {
    {2, triangleUnite, {-1, -1, -1}, 0.5, 0, 0},
    {2, triangleUnite, {0, 1, 1}, 0, 0.5, 0},
    {2, triangleUnite, {0, 0, 1}, 0, 0.5, 1},
    {2, triangleUnite, {0, -1, -1}, 0.5, 0, 0},
    {2, triangleUnite, {0, 0, 0}, 0, 0, 0},
    {3, tetraedreUnite, {0, 0, 0, 1}, 0, 1.0 / 6, 0.5},
    {3, tetraedreUnite, {0, 0, 0, 0}, 0, 0, 0},
    // Negatively oriented: its measure still counts positive.
    {3, tetraedreRetourne, {-1, -1, -2, -1}, 1.0 / 6, 0, 0},
    {1, segment, {0, 3}, 0, 1.5, 0},
    {1, segment, {-1, 3}, 1.5, 0, 0},
  };
  auto iso = fonctionnel("{ Type= SsfIsoVolume } { Positif= 1 } { Surface= 1 }");
  ASSERT_TRUE(iso);
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::PrintToString(c.phi));
    std::unique_ptr<Simplex> s = element(c.d, c.d + 1, c.x);
    ASSERT_TRUE(s);
    Ensemble p = creeRempli(1, 1, c.d + 1, c.phi);
    Ensemble r[3] = {creeRempli(0, 1, 1, {9}), creeRempli(0, 1, 1, {9}), creeRempli(0, 1, 1, {9})};
    calcule(*iso, *s, {p.get()}, {r[0].get(), r[1].get(), r[2].get()});
    EXPECT_NEAR(r[0]->getValeursNoeud(0)[0], c.negatif, 1e-14);
    EXPECT_NEAR(r[1]->getValeursNoeud(0)[0], c.positif, 1e-14);
    EXPECT_NEAR(r[2]->getValeursNoeud(0)[0], c.interface, 1e-14);
  }
}

// Which output goes to which solution set, by the three flags; the
// iso-value from a second parameter.
TEST(FonctionnelsLevelSet, IsoVolumeOrdreDesSorties)
{
  struct Cas {
    const char* cles;
    int parametres;
    std::vector<double> attendu; // solution sets 0, 1, 2 in order; 9 untouched
  };
  const double s = std::sqrt(0.5);
  const Cas cas[] = {
    {"", 1, {0.375, 9, 9}},
    {"{ Negative= 0 } { Surface= 1 }", 1, {s, 9, 9}},
    {"{ Negative= 0 } { Positif= 1 }", 1, {0.125, 9, 9}},
    {"{ Positif= 1 } { Surface= 1 }", 1, {0.375, 0.125, s}},
    {"{ Surface= 1 }", 1, {0.375, s, 9}},
    {"{ Positif= 1 } { Surface= 1 }", 2, {0.375, 0.125, s}},
    {"{ Negative= 0 }", 1, {9, 9, 9}},
  };
  std::unique_ptr<Simplex> t = element(2, 3, triangleUnite);
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.cles) + " with " + std::to_string(c.parametres) + " parameters");
    auto f = fonctionnel(std::string("{ Type= SsfIsoVolume } ") + c.cles);
    ASSERT_TRUE(f);
    // With two parameters the level 0.5 of (1, 0, 0) is the level 0 of
    // (1, -1, -1) with one.
    Ensemble p = creeRempli(1, 1, 3, c.parametres == 1 ? std::vector<double>{1, -1, -1} : std::vector<double>{1, 0, 0});
    Ensemble valeur = creeRempli(0, 1, 1, {0.5});
    std::vector<SimplexChampDefaut*> parametres = {p.get()};
    if (c.parametres == 2) parametres.push_back(valeur.get());
    Ensemble r[3] = {creeRempli(0, 1, 1, {9}), creeRempli(0, 1, 1, {9}), creeRempli(0, 1, 1, {9})};
    calcule(*f, *t, parametres, {r[0].get(), r[1].get(), r[2].get()});
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(r[k]->getValeursNoeud(0)[0], c.attendu[k], 1e-12) << k;
  }
}

// The nodal-mass share of one side times the element's measure.
TEST(FonctionnelsLevelSet, VolumeLevelSetRy)
{
  struct Cas {
    const char* cles;
    std::vector<double> phi;
    double attendu;
  };
  const Cas cas[] = {
    {"", {1, -1, -2}, 0.125},
    {"{ Negatif= 1 }", {1, -1, -2}, 0.375},
    {"{ Positif= 0 }", {1, -1, -2}, 0.375},
    {"{ Positif= 0 } { Negatif= 0 }", {1, -1, -2}, 0.125},
    {"", {0, 0, 0}, 0},
    {"{ Negatif= 1 }", {0, 0, 0}, 0},
    {"", {2, 1, 3}, 0.5},
    {"{ Negatif= 1 }", {2, 1, 3}, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.cles) + " " + testing::PrintToString(c.phi));
    auto f = fonctionnel(std::string("{ Type= SsfVolumeLevelSetRy } ") + c.cles);
    ASSERT_TRUE(f);
    std::unique_ptr<Simplex> s = element(2, 3, triangleUnite);
    Ensemble p = creeRempli(1, 1, 3, c.phi);
    Ensemble r = creeRempli(0, 1, 1, {9});
    calcule(*f, *s, {p.get()}, {r.get()});
    EXPECT_NEAR(r->getValeursNoeud(0)[0], c.attendu, 1e-14);
  }
}

// The three mixing laws from the phase-1 share H of the level set.
TEST(FonctionnelsLevelSet, MelangeProprieteThermique)
{
  auto ar = [](double p, double q, double h) { return h * p + (1 - h) * q; };
  auto hm = [](double p, double q, double h) { return 1 / (h / p + (1 - h) / q); };
  // Phase 1, then phase 2: density, properties 2, 3, 4.
  const double P[9] = {0, 3, 1, 10, 20, 0.5, 0.25, 4, 2};
  struct Cas {
    double loi;
    std::vector<double> phi; // empty: an element (one-value) set of 1
    double H;
  };
  const Cas cas[] = {
    {1, {1, -1, 0}, 0.5}, {2, {1, -1, 0}, 0.5}, {3, {1, -1, 0}, 0.5}, {1, {1, 2, 3}, 1},
    {2, {1, 2, 3}, 1},    {3, {-1, -2, -3}, 0}, {1, {-1, -2, -3}, 0}, {3, {}, 0},
    {1, {0, 0, 0}, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE("LoiMelange " + std::to_string(c.loi) + " " + testing::PrintToString(c.phi));
    std::ostringstream cles;
    cles << "{ Type= SsfMelangeProprieteThermique } { LoiMelange= " << c.loi << " }";
    auto f = fonctionnel(cles.str());
    ASSERT_TRUE(f);
    std::unique_ptr<Simplex> s = element(2, 3, triangleUnite);
    Ensemble phi = c.phi.empty() ? creeRempli(0, 1, 1, {1}) : creeRempli(1, 1, 3, c.phi);
    std::vector<Ensemble> proprietes;
    std::vector<SimplexChampDefaut*> parametres = {phi.get()};
    for (int k = 1; k <= 8; ++k) {
      proprietes.push_back(creeRempli(0, 1, 1, {P[k]}));
      parametres.push_back(proprietes.back().get());
    }
    std::vector<Ensemble> r;
    std::vector<SimplexChampDefaut*> solutions;
    for (int k = 0; k < 5; ++k) {
      r.push_back(creeRempli(0, 1, 1, {-7}));
      solutions.push_back(r.back().get());
    }
    calcule(*f, *s, parametres, solutions);
    double attendu[4];
    const double H = c.H;
    if (c.loi == 1) {
      attendu[0] = ar(P[1], P[2], H);
      const double Hm = H * P[1] / attendu[0];
      attendu[1] = ar(P[3], P[4], Hm);
      attendu[2] = ar(P[5], P[6], Hm);
      attendu[3] = hm(P[7], P[8], Hm);
    } else {
      for (int k = 0; k < 4; ++k)
        attendu[k] = c.loi == 2 ? hm(P[2 * k + 1], P[2 * k + 2], H) : ar(P[2 * k + 1], P[2 * k + 2], H);
    }
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(r[k]->getValeursNoeud(0)[0], attendu[k], 1e-13) << k;
    EXPECT_NEAR(r[4]->getValeursNoeud(0)[0], attendu[0] * attendu[1], 1e-12);
  }
  // Law 1 with densities 3 and 1 at H = 0.5: density 2, mass share 0.75.
  {
    auto f = fonctionnel("{ Type= SsfMelangeProprieteThermique }");
    std::unique_ptr<Simplex> s = element(2, 3, triangleUnite);
    Ensemble phi = creeRempli(1, 1, 3, {1, -1, 0});
    std::vector<Ensemble> p;
    std::vector<SimplexChampDefaut*> parametres = {phi.get()};
    for (double v : {3.0, 1.0, 1.0, 0.0, 5.0, 5.0, 2.0, 2.0}) {
      p.push_back(creeRempli(0, 1, 1, {v}));
      parametres.push_back(p.back().get());
    }
    std::vector<Ensemble> r;
    std::vector<SimplexChampDefaut*> solutions;
    for (int k = 0; k < 5; ++k) {
      r.push_back(cree(0, 1, 1));
      solutions.push_back(r.back().get());
    }
    calcule(*f, *s, parametres, solutions);
    EXPECT_DOUBLE_EQ(r[0]->getValeursNoeud(0)[0], 2.0);
    EXPECT_DOUBLE_EQ(r[1]->getValeursNoeud(0)[0], 0.75);
    EXPECT_DOUBLE_EQ(r[4]->getValeursNoeud(0)[0], 1.5);
  }
  // Another law writes nothing.
  auto f = fonctionnel("{ Type= SsfMelangeProprieteThermique } { LoiMelange= 4 }");
  std::unique_ptr<Simplex> s = element(2, 3, triangleUnite);
  Ensemble phi = creeRempli(1, 1, 3, {1, -1, 0});
  Ensemble un = creeRempli(0, 1, 1, {1});
  Ensemble r = creeRempli(0, 1, 1, {-7});
  calcule(*f, *s, std::vector<SimplexChampDefaut*>(9, un.get()), std::vector<SimplexChampDefaut*>(5, r.get()));
  EXPECT_EQ(r->getValeursNoeud(0)[0], -7);
}

// The crossing flag and the interpolation along the edge from node 0 to 1.
TEST(FonctionnelsLevelSet, InterpoleSurChamp)
{
  struct Cas {
    double V;
    std::vector<double> reference;
    double drapeau, valeur; // -7: untouched
  };
  const Cas cas[] = {
    // A node at V is not below it (the test is strict).
    {0.5, {0, 2}, 1, 15}, {2, {0, 2}, 1, 30}, {0, {0, 2}, 0, -7}, {3, {0, 2}, 0, -7}, {-1, {0, 2}, 0, -7},
    {1.5, {2, 0}, 1, 15},
  };
  std::unique_ptr<Simplex> s = element(1, 2, {0.0, 1.0});
  ASSERT_TRUE(s);
  for (const Cas& c : cas) {
    SCOPED_TRACE("V = " + std::to_string(c.V) + " on " + testing::PrintToString(c.reference));
    auto f = fonctionnel("{ Type= SsfInterpoleSurChamp } { ValeurChamp= " + std::to_string(c.V) + " }");
    ASSERT_TRUE(f);
    Ensemble reference = creeRempli(1, 1, 2, c.reference);
    Ensemble champ = creeRempli(1, 1, 2, {10, 30});
    Ensemble drapeau = creeRempli(0, 1, 1, {-7}), valeur = creeRempli(0, 1, 1, {-7});
    calcule(*f, *s, {reference.get(), champ.get()}, {drapeau.get(), valeur.get()});
    EXPECT_EQ(drapeau->getValeursNoeud(0)[0], c.drapeau);
    EXPECT_DOUBLE_EQ(valeur->getValeursNoeud(0)[0], c.valeur);
  }
  // Counts that differ: the message at every element, nothing written.
  auto f = fonctionnel("{ Type= SsfInterpoleSurChamp } { NbChampSolution= 3 } { NbChampParametre= 2 }");
  Ensemble reference = creeRempli(1, 1, 2, {0, 2});
  Ensemble drapeau = creeRempli(0, 1, 1, {-7});
  const std::string sortie = sortieDe([&] {
    for (int e = 0; e < 2; ++e) calcule(*f, *s, {reference.get(), reference.get()}, {drapeau.get(), drapeau.get()});
  });
  EXPECT_EQ(sortie, "Probleme dans SsfInterpoleSurChamp!\nProbleme dans SsfInterpoleSurChamp!\n");
  EXPECT_EQ(drapeau->getValeursNoeud(0)[0], -7);
}

// The functionals of this family register in catalogue order among the
// others, and a default object keeps the defaults of a block without keys.
TEST(FonctionnelsLevelSet, CatalogueEtDefauts)
{
  const std::vector<std::string> catalogue = {
    "SsfVolume",           "SsfDebit",           "SsfTest",
    "SsfDivergence",       "SsfInitLevelSet",    "SsfGeometreParFace",
    "SsfP1P0",             "SsfInterpoleSurChamp", "SsfMelangeProprieteThermique",
    "SsfSurfaceLevelSet",  "SsfVolumeLevelSet",  "SsfVolumeLevelSetRy",
    "SsfIsoVolume",        "SsfLaPlaceCSF",      "SsfLaPlaceSLR"};
  std::vector<std::string> presents;
  std::istringstream flux(listingEnregistrement);
  const std::string famille = "SimplexSolveurFonctionnel : ";
  for (std::string ligne; std::getline(flux, ligne);)
    if (ligne.rfind(famille, 0) == 0) {
      const std::string nom = ligne.substr(famille.size());
      if (std::find(catalogue.begin(), catalogue.end(), nom) != catalogue.end()) presents.push_back(nom);
    }
  EXPECT_EQ(presents, catalogue);

  for (const char* nom : {"SsfVolumeLevelSetRy", "SsfIsoVolume"}) {
    SCOPED_TRACE(nom);
    auto bloc = fonctionnel(std::string("{ Type= ") + nom + " }");
    ASSERT_TRUE(bloc);
    std::unique_ptr<SimplexSolveurFonctionnel> defaut(bloc->Clone());
    ASSERT_TRUE(defaut);
    EXPECT_EQ(defaut->donneNomClasse(), nom);
    std::unique_ptr<Simplex> s = element(2, 3, triangleUnite);
    Ensemble p = creeRempli(1, 1, 3, {1, -1, -2});
    Ensemble a = creeRempli(0, 1, 1, {9}), b = creeRempli(0, 1, 1, {9});
    calcule(*bloc, *s, {p.get()}, {a.get()});
    calcule(*defaut, *s, {p.get()}, {b.get()});
    EXPECT_EQ(a->getValeursNoeud(0)[0], b->getValeursNoeud(0)[0]);
  }
}
