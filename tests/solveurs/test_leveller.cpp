// The level-set levellers on one segment, triangle and tetrahedron. The
// strongest check is the fixed point: a signed distance psi = phi_n, carried
// by a uniform velocity u, gives phi = phi_n - dt u.grad phi_n exactly (the
// reinitialisation velocity and the source cancel point by point), so
// A phi = b must hold for every theta, test function and blend E. The other
// checks take the point quantities (sign, time weight, w, a, f) and the
// test functions against their closed forms, computed here from the
// element's vertices apart from its own Jacobian.
#include "ElementUniqueEssai.h"

#include "enregistrement/Enregistrement.h"
#include "solveurs/Leveller.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using essai::ElementUnique;
using essai::maximum;
using Position = ElementUnique::Position;

class LevellerEssai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

const char* const levellers[] = {"Leveller", "LevellerT", "LevellerS"};

// The block's keys: the count, then those of "Methode".
std::string cles(int nbParametres, const std::string& methode = "{ Implicite= 0.5 }")
{
  return "{ NbChampParametre= " + std::to_string(nbParametres) + " } { Methode= " + methode + " }";
}

std::string methode(double theta, double galerkin)
{
  return "{ Implicite= " + std::to_string(theta) + " } { Galerkin= " + std::to_string(galerkin) + " }";
}

// A unit normal in each dimension; the distance n.x - 0.3.
const double normales[3][3] = {{1, 0, 0}, {0.6, 0.8, 0}, {0.48, 0.64, 0.6}};
const double vitesseUniforme[] = {0.7, -0.4, 0.9};

double distance(const Position& p, int d, double pente = 1.0, double decalage = -0.3)
{
  double s = decalage;
  for (int c = 0; c < d; ++c) s += pente * normales[d - 1][c] * p[static_cast<std::size_t>(c)];
  return s;
}

// Smallest side of the element's bounding box.
double tailleMin(int d, const essai::Points& x)
{
  double h = 1e300;
  for (int c = 0; c < d; ++c) {
    double lo = x[0][c], hi = x[0][c];
    for (int j = 1; j <= d; ++j) {
      lo = std::min(lo, x[j][c]);
      hi = std::max(hi, x[j][c]);
    }
    h = std::min(h, hi - lo);
  }
  return h;
}

// A P1 field at main point q, from its vertex values.
double auPoint(const Leveller& s, int q, const std::vector<double>& sommets)
{
  const double* bary = s.donneRegle().donnePoint(q);
  double v = 0.0;
  for (std::size_t j = 0; j < sommets.size(); ++j) v += bary[j] * sommets[j];
  return v;
}

std::vector<double> auxSommets(const ElementUnique& e, const std::function<double(const Position&)>& f)
{
  std::vector<double> v;
  for (int j = 0; j <= e.d; ++j) v.push_back(f(e.x[static_cast<std::size_t>(j)]));
  return v;
}

// psi = phi_n = the distance, dt; then u, c, and fields 5 to 7 as given.
void champsDistance(ElementUnique& e, double dt)
{
  const int d = e.d;
  e.p1(1, [d](const Position& p, int) { return distance(p, d); });
  e.p1(1, [d](const Position& p, int) { return distance(p, d); });
  e.p0({dt});
}

void vitesse(ElementUnique& e) { e.constante(std::vector<double>(vitesseUniforme, vitesseUniforme + e.d)); }

// --- The frame ------------------------------------------------------------------

struct CasPointFixe {
  double theta, galerkin;
  int nbChamps;  // 3: no transport; 4: u; 6: u, c = 2 and E
  double E;
};

TEST_F(LevellerEssai, UneDistanceTransporteeAnnuleLeResidu)
{
  const CasPointFixe cas[] = {{0.5, 1.0, 3, 0.5}, {1.0, 0.3, 3, 0.5}, {0.5, 0.0, 4, 0.5}, {0.0, 0.3, 4, 0.5},
                              {0.5, 0.3, 6, 0.0}, {1.0, 0.0, 6, 1.0}, {0.5, 1.0, 6, 0.8}};
  for (const CasPointFixe& k : cas)
    for (int d = 1; d <= 3; ++d) {
      ElementUnique e("Leveller", d, cles(k.nbChamps, methode(k.theta, k.galerkin)));
      const double dt = 0.05;
      champsDistance(e, dt);
      double ug = 0.0;
      if (k.nbChamps > 3) {
        vitesse(e);
        for (int c = 0; c < d; ++c) ug += vitesseUniforme[c] * normales[d - 1][c];
      }
      if (k.nbChamps > 4) {
        e.p0({2.0});
        e.p0({k.E});
      }
      const auto phi = auxSommets(e, [d, dt, ug](const Position& p) { return distance(p, d) - dt * ug; });
      const auto r = e.residu(phi);
      const auto s = e.calcule();
      const std::string quoi = "theta=" + std::to_string(k.theta) + " G=" + std::to_string(k.galerkin) +
                               " champs=" + std::to_string(k.nbChamps) + " d=" + std::to_string(d);
      ASSERT_GT(maximum(s.second), 0.0) << quoi;
      EXPECT_LT(maximum(r), 1e-13 * std::max(maximum(s.first), maximum(s.second))) << quoi;
      // The reinitialisation is at work: w is not zero.
      auto* l = e.comme<Leveller>();
      double w = 0.0;
      for (int c = 0; c < d; ++c) w += std::fabs(l->donneVitesseReinit(0, c));
      EXPECT_GT(w, 0.0) << quoi;
    }
}

// G = 1 (the default) gives W = N in all three, whatever a.
TEST_F(LevellerEssai, GalerkinUnDonneLesFonctionsDeBase)
{
  for (const char* type : levellers)
    for (int d = 1; d <= 3; ++d) {
      ElementUnique e(type, d, "{ NbChampParametre= 4 }");
      champsDistance(e, 0.1);
      vitesse(e);
      e.calcule();
      auto* l = e.comme<Leveller>();
      ASSERT_FALSE(l->estSaute()) << type;
      for (int j = 0; j <= d; ++j)
        for (int q = 0; q < l->donneNbPoints(); ++q)
          EXPECT_EQ(l->donnePoidsTest(j, q), l->donneFonctionBase(j, q)) << type << " d=" << d << " " << j << q;
    }
}

// With G = 0.25: Leveller's weights are per point, scaled by
// rho = sqrt(0.01 + |a|^2) |grad N|; the filtered ones are node-wise,
// P_j / (1e-6 + sum |P_k|) with P_j the sum over the points of a.grad N_j.
TEST_F(LevellerEssai, PoidsDeLignesDeCourant)
{
  for (const char* type : levellers)
    for (int d = 1; d <= 3; ++d) {
      ElementUnique e(type, d, cles(4, methode(0.5, 0.25)));
      champsDistance(e, 0.1);
      vitesse(e);
      e.calcule();
      auto* l = e.comme<Leveller>();
      const auto g = essai::geometrieSimplexe(d, e.x);
      const int n = d + 1, m = l->donneNbPoints();
      auto derivee = [&](int q, int j) {
        double s = 0.0;
        for (int c = 0; c < d; ++c) s += l->donneVitesseTotale(q, c) * g.grad[j][c];
        return s;
      };
      double normeGrad = 0.0;
      for (int j = 0; j < n; ++j)
        for (int c = 0; c < d; ++c) normeGrad += g.grad[j][c] * g.grad[j][c];
      normeGrad = std::sqrt(normeGrad);
      std::vector<double> P(static_cast<std::size_t>(n), 0.0);
      double somme = 1e-6;
      for (int j = 0; j < n; ++j) {
        for (int q = 0; q < m; ++q) P[j] += derivee(q, j);
        somme += std::fabs(P[j]);
      }
      for (int q = 0; q < m; ++q) {
        double a2 = 0.0;
        for (int c = 0; c < d; ++c) a2 += l->donneVitesseTotale(q, c) * l->donneVitesseTotale(q, c);
        for (int j = 0; j < n; ++j) {
          const double attendu = std::string(type) == "Leveller"
                                     ? 0.75 * derivee(q, j) / (std::sqrt(0.01 + a2) * normeGrad)
                                     : 0.75 * P[j] / somme;
          EXPECT_NEAR(l->donnePoidsTest(j, q) - l->donneFonctionBase(j, q), attendu, 1e-12)
              << type << " d=" << d << " noeud " << j << " point " << q;
        }
      }
    }
}

// Without a velocity field (m = 3) a = w; with one, Leveller adds u.
TEST_F(LevellerEssai, SansTransportLaVitesseEstCelleDeReinitialisation)
{
  for (int nb : {3, 4})
    for (int d = 1; d <= 3; ++d) {
      ElementUnique e("Leveller", d, cles(nb));
      champsDistance(e, 0.1);
      if (nb == 4) vitesse(e);
      e.calcule();
      auto* l = e.comme<Leveller>();
      for (int q = 0; q < l->donneNbPoints(); ++q)
        for (int c = 0; c < d; ++c)
          EXPECT_DOUBLE_EQ(l->donneVitesseTotale(q, c),
                           l->donneVitesseReinit(q, c) + (nb == 4 ? vitesseUniforme[c] : 0.0))
              << "champs=" << nb << " d=" << d;
    }
}

// dt = 0: 1/dt = 0, so lambda, w and f vanish with the time terms; what is
// left is theta |K| int W u.grad N_j and -(1 - theta) |K| int W u.grad phi_n,
// with W = N: |K| / n times the derivatives.
TEST_F(LevellerEssai, PasDeTempsNul)
{
  for (const char* type : levellers)
    for (int d = 1; d <= 3; ++d) {
      ElementUnique e(type, d, cles(4, methode(0.3, 1.0)));
      champsDistance(e, 0.0);
      vitesse(e);
      const auto s = e.calcule();
      auto* l = e.comme<Leveller>();
      EXPECT_EQ(l->donneLambda(), 0.0) << type;
      for (int q = 0; q < l->donneNbPoints(); ++q) {
        EXPECT_EQ(l->donneSource(q), 0.0) << type;
        for (int c = 0; c < d; ++c) EXPECT_EQ(l->donneVitesseReinit(q, c), 0.0) << type;
      }
      if (std::string(type) != "Leveller") continue;  // u is weighted or banded in the others
      const auto g = essai::geometrieSimplexe(d, e.x);
      const int n = d + 1;
      double ug = 0.0;
      for (int c = 0; c < d; ++c) ug += vitesseUniforme[c] * normales[d - 1][c];
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
          double uN = 0.0;
          for (int c = 0; c < d; ++c) uN += vitesseUniforme[c] * g.grad[j][c];
          EXPECT_NEAR(s.first[static_cast<std::size_t>(i * n + j)], 0.3 * g.mesure / n * uN, 1e-13) << d;
        }
        EXPECT_NEAR(s.second[static_cast<std::size_t>(i)], -0.7 * g.mesure / n * ug, 1e-13) << d;
      }
    }
}

// The smoothed sign and lambda = h c / dt; E = 1 does not normalise w,
// E = 0 makes it a unit vector times lambda S (here |grad psi| = 2).
TEST_F(LevellerEssai, SigneEtNormalisation)
{
  for (double E : {0.0, 1.0, 0.5})
    for (int d = 1; d <= 3; ++d) {
      ElementUnique e("Leveller", d, cles(6, "{ Relax= 0.7 }"));
      const auto psi = auxSommets(e, [d](const Position& p) { return distance(p, d, 2.0); });
      e.champs.ajoute(d, 1, [&psi](int j, int) { return psi[static_cast<std::size_t>(j)]; });
      e.p1(1, [d](const Position& p, int) { return distance(p, d); });
      e.p0({0.2});
      vitesse(e);
      e.p0({3.0});
      e.p0({E});
      e.calcule();
      auto* l = e.comme<Leveller>();
      const double h = tailleMin(d, e.x);
      EXPECT_NEAR(l->donneLambda(), h * 3.0 / 0.2, 1e-12) << d;
      const double D = E + 2.0 * (1.0 - E);
      for (int q = 0; q < l->donneNbPoints(); ++q) {
        const double p = auPoint(*l, q, psi);
        const double S = p / (std::fabs(p) + 0.7 * h + 4.0 * h * h);
        EXPECT_NEAR(l->donneSigne(q), S, 1e-13) << "E=" << E << " d=" << d;
        EXPECT_NEAR(l->donneSource(q), l->donneLambda() * S * 2.0 / D, 1e-12) << "E=" << E << " d=" << d;
        for (int c = 0; c < d; ++c)
          EXPECT_NEAR(l->donneVitesseReinit(q, c), l->donneLambda() * S * 2.0 * normales[d - 1][c] / D, 1e-12)
              << "E=" << E << " d=" << d;
        EXPECT_EQ(l->donnePoidsTemps(q), 1.0);
      }
    }
}

// psi = 0 at a main point: the sign is 0 there (Leveller, LevellerT, whose
// time weight is then 2, and LevellerS, inside its band).
TEST_F(LevellerEssai, SigneNulAuNiveauZero)
{
  for (const char* type : levellers)
    for (int d = 1; d <= 3; ++d) {
      ElementUnique e(type, d, cles(4));
      // psi_j = 1 + j at the vertices but the one of main point 0's largest
      // barycentric coordinate, whose value makes psi vanish at that point.
      const double* bary = e.comme<Leveller>()->donneRegle().donnePoint(0);
      const int k = static_cast<int>(std::max_element(bary, bary + d + 1) - bary);
      std::vector<double> psi(static_cast<std::size_t>(d + 1), 0.0);
      double reste = 0.0;
      for (int j = 0; j <= d; ++j)
        if (j != k) {
          psi[j] = 1.0 + j;
          reste += bary[j] * psi[j];
        }
      psi[k] = -reste / bary[k];
      e.champs.ajoute(d, 1, [&psi](int j, int) { return psi[static_cast<std::size_t>(j)]; });
      e.p1(1, [d](const Position& p, int) { return distance(p, d); });
      e.p0({0.1});
      vitesse(e);
      e.calcule();
      auto* l = e.comme<Leveller>();
      ASSERT_LT(std::fabs(auPoint(*l, 0, psi)), 1e-14) << type;
      EXPECT_LT(std::fabs(l->donneSigne(0)), 1e-13) << type << " d=" << d;
      if (std::string(type) == "LevellerT") {
        EXPECT_NEAR(l->donnePoidsTemps(0), 2.0, 1e-13) << d;
      }
    }
}

// The keys' defaults, and the lines that every process prints for them
// (UTF-8 "à" and "é").
TEST_F(LevellerEssai, ClesParDefaut)
{
  for (const char* type : levellers) {
    ::testing::internal::CaptureStdout();
    ElementUnique e(type, 2, "{ NbChampParametre= 3 }");
    const std::string sortie = ::testing::internal::GetCapturedStdout();
    std::string attendu =
        " Implicite Garde sa valeur \xc3\xa0 : 0.5\n Galerkin Garde sa valeur \xc3\xa0 : 1\n"
        " Relax Garde sa valeur \xc3\xa0 : 1\n";
    if (std::string(type) == "LevellerS") attendu += " On n'utilise pas la m\xc3\xa9thode MVI !\n";
    EXPECT_EQ(sortie, attendu) << type;
    auto* l = e.comme<Leveller>();
    EXPECT_EQ(l->donneTheta(), 0.5);
    EXPECT_EQ(l->donneGalerkin(), 1.0);
    EXPECT_EQ(l->donneRelax(), 1.0);
    EXPECT_EQ(l->getResolution(), 4);
    EXPECT_EQ(l->nbInconnuesLocales(), 1);
    EXPECT_EQ(l->estSymetrique(), 0);
    EXPECT_EQ(l->getNbOptionsChamps(), 3);
  }
  ElementUnique s("LevellerS", 2, cles(3, "{ Implicite= 0.75 } { Galerkin= 0.25 } { MVI= 1 }"));
  EXPECT_EQ(s.comme<LevellerS>()->donneMVI(), 1.0);
  EXPECT_EQ(s.comme<Leveller>()->donneTheta(), 0.75);
  EXPECT_EQ(s.comme<Leveller>()->donneGalerkin(), 0.25);
}

// Fewer parameter fields than a class reads on every element are refused
// when its block is read.
TEST_F(LevellerEssai, TropPeuDeChampsParametres)
{
  for (const char* type : levellers)
    EXPECT_EXIT(essai::sortieSurErreur([&] { ElementUnique e(type, 2, "{ NbChampParametre= 2 }"); }),
                ::testing::ExitedWithCode(1),
                "Erreur : " + std::string(type) + " : NbChampParametre vaut 2, il faut au moins 3")
        << type;
}

// --- Skipped elements -----------------------------------------------------------

// A face simplex leaves the system zero, after an element has filled it;
// so do, for the filtered two, a flat element and, for LevellerS, an element
// whose last node holds the unset-coordinate marker. The next element is
// decided afresh.
TEST_F(LevellerEssai, ElementsSautes)
{
  struct Cas {
    const char* type;
    const char* quoi;
  };
  const Cas cas[] = {{"Leveller", "face"},   {"LevellerT", "face"},   {"LevellerS", "face"},
                     {"LevellerT", "plat"},  {"LevellerS", "plat"},   {"LevellerS", "marque"}};
  for (const Cas& k : cas)
    for (int d = 2; d <= 3; ++d) {
      ElementUnique e(k.type, d, cles(4));
      champsDistance(e, 0.1);
      vitesse(e);
      const auto plein = e.calcule();
      ASSERT_GT(maximum(plein.first), 0.0) << k.type;
      const std::string quoi = k.quoi;
      std::unique_ptr<Simplex> autre(Simplex::creeSimplex(d, quoi == "face" ? d : d + 1));
      for (int i = 0; i < autre->getNbNoeuds(); ++i)
        for (int c = 0; c < d; ++c) autre->donneNoeud(i)[c] = e.x[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
      if (quoi == "plat")  // the last vertex on the line of the first two
        for (int c = 0; c < d; ++c) autre->donneNoeud(d)[c] = 2.0 * e.x[1][c] - e.x[0][c];
      if (quoi == "marque") autre->donneNoeud(d)[0] = DBL_MAX;
      const auto vide = essai::systeme(*e.solveur, *autre, e.champs);
      EXPECT_EQ(maximum(vide.first), 0.0) << k.type << quoi << d;
      EXPECT_EQ(maximum(vide.second), 0.0) << k.type << quoi << d;
      EXPECT_TRUE(e.comme<Leveller>()->estSaute()) << k.type << quoi << d;
      EXPECT_EQ(e.solveur->calcul_b_loc_neumann(), 0);
      EXPECT_EQ(e.calcule(), plein) << k.type << quoi << d;
    }
}

// --- LevellerT ------------------------------------------------------------------

// S = s psi / E with s = 1 / (0.5 + |psi| / E): s = 2 at psi = 0 and fades
// far away, where S tends to the sign; the source's factor 1 - (phi_n / E)^2
// is not clipped, so f changes sign where |phi_n| > E.
TEST_F(LevellerEssai, LevellerTProfilTangente)
{
  for (int d = 1; d <= 3; ++d) {
    ElementUnique e("LevellerT", d, cles(7));
    const auto psi = auxSommets(e, [d](const Position& p) { return distance(p, d); });
    const auto phi = auxSommets(e, [d](const Position& p) { return distance(p, d, 2.0, -0.8); });
    e.champs.ajoute(d, 1, [&psi](int j, int) { return psi[static_cast<std::size_t>(j)]; });
    e.champs.ajoute(d, 1, [&phi](int j, int) { return phi[static_cast<std::size_t>(j)]; });
    e.p0({0.1});
    vitesse(e);
    e.p0({1.5});
    e.p0({123.0});  // index 5: not read
    // E between the smallest and the largest |phi_n| at the points.
    double petit = 1e300, grand = 0.0;
    for (int q = 0; q < e.comme<Leveller>()->donneNbPoints(); ++q) {
      petit = std::min(petit, std::fabs(auPoint(*e.comme<Leveller>(), q, phi)));
      grand = std::max(grand, std::fabs(auPoint(*e.comme<Leveller>(), q, phi)));
    }
    ASSERT_LT(petit, grand) << d;
    const double E = (petit + grand) / 2.0;
    e.p0({E});
    e.calcule();
    auto* l = e.comme<Leveller>();
    const double h = tailleMin(d, e.x), r = 0.1 * h / E, D = r + (1.0 - r);
    bool audela = false, endeca = false;
    for (int q = 0; q < l->donneNbPoints(); ++q) {
      const double p = auPoint(*l, q, psi), f = auPoint(*l, q, phi);
      const double s = 1.0 / (0.5 + std::fabs(p) / E), S = p / E * s;
      EXPECT_NEAR(l->donnePoidsTemps(q), s, 1e-13) << d;
      EXPECT_NEAR(l->donneSigne(q), S, 1e-13) << d;
      const double source = l->donneLambda() * S / D * (1.0 - f / E * f / E);
      EXPECT_NEAR(l->donneSource(q), source, 1e-12 * std::max(1.0, std::fabs(source))) << d;
      for (int c = 0; c < d; ++c) {
        EXPECT_NEAR(l->donneVitesseReinit(q, c), l->donneLambda() * S * normales[d - 1][c] / D, 1e-12) << d;
        EXPECT_NEAR(l->donneVitesseTotale(q, c), l->donneVitesseReinit(q, c) + s * vitesseUniforme[c], 1e-12) << d;
      }
      if (std::fabs(f) > E) audela = audela || l->donneSource(q) * S < 0.0;
      if (std::fabs(f) < E) endeca = endeca || l->donneSource(q) * S > 0.0;
    }
    EXPECT_TRUE(audela && endeca) << "d=" << d << ": points on both sides of |phi_n| = E";
    EXPECT_NEAR(l->donneLambda(), h * 1.5 / 0.1, 1e-12);
  }
}

// --- LevellerS ------------------------------------------------------------------

// Every point inside the band: no reinitialisation (w = f = 0) and a = u, so
// the system is the theta scheme of pure transport, exact for a linear
// field carried by a uniform velocity.
TEST_F(LevellerEssai, LevellerSBandeDeTransport)
{
  for (int d = 1; d <= 3; ++d) {
    ElementUnique e("LevellerS", d, cles(7, methode(0.5, 0.2)));
    const double dt = 0.05;
    e.p1(1, [d](const Position& p, int) { return distance(p, d); });
    e.p1(1, [d](const Position& p, int) { return distance(p, d, 3.0, 0.4); });
    e.p0({dt});
    vitesse(e);
    e.p0({1.0});
    e.constante({100.0});
    e.constante({0.5});
    double ug = 0.0;
    for (int c = 0; c < d; ++c) ug += vitesseUniforme[c] * 3.0 * normales[d - 1][c];
    const auto phi = auxSommets(e, [d, dt, ug](const Position& p) { return distance(p, d, 3.0, 0.4) - dt * ug; });
    const auto r = e.residu(phi);
    const auto s = e.calcule();
    auto* l = e.comme<Leveller>();
    for (int q = 0; q < l->donneNbPoints(); ++q) {
      EXPECT_EQ(l->donneSigne(q), 0.0) << d;
      EXPECT_EQ(l->donneSource(q), 0.0) << d;
      for (int c = 0; c < d; ++c) {
        EXPECT_EQ(l->donneVitesseReinit(q, c), 0.0) << d;
        EXPECT_NEAR(l->donneVitesseTotale(q, c), vitesseUniforme[c], 1e-14) << d;
      }
    }
    EXPECT_LT(maximum(r), 1e-13 * std::max(maximum(s.first), maximum(s.second))) << d;
  }
}

// Outside the band S is the sign of psi and u is not added; where
// |phi_n| >= 2E / 3.1415 the sine profile is flat: f = 0 while w is not.
TEST_F(LevellerEssai, LevellerSProfilSinus)
{
  const double E = 0.2;
  for (double decalage : {-5.0, 5.0, 0.0})
    for (int d = 1; d <= 3; ++d) {
      ElementUnique e("LevellerS", d, cles(7));
      const auto phi = auxSommets(e, [d, decalage](const Position& p) { return distance(p, d, 0.1, decalage); });
      e.p1(1, [d](const Position& p, int) { return distance(p, d, 1.0, 7.0); });
      e.champs.ajoute(d, 1, [&phi](int j, int) { return phi[static_cast<std::size_t>(j)]; });
      e.p0({0.1});
      vitesse(e);
      e.p0({1.0});
      e.constante({1e-3});
      e.constante({E});
      e.calcule();
      auto* l = e.comme<Leveller>();
      const double h = tailleMin(d, e.x), r = h / E, D = r + (1.0 - r);
      for (int q = 0; q < l->donneNbPoints(); ++q) {
        EXPECT_EQ(l->donneSigne(q), 1.0) << d;
        const double f = auPoint(*l, q, phi), x = 3.1415 * f / (2.0 * E);
        const double attendu = l->donneLambda() / D * std::sqrt(std::max(0.0, 1.0 - x * x));
        EXPECT_NEAR(l->donneSource(q), attendu, 1e-12) << "decalage " << decalage << " d=" << d;
        if (decalage != 0.0) {
          EXPECT_EQ(l->donneSource(q), 0.0) << d;
        }
        for (int c = 0; c < d; ++c) {
          EXPECT_NEAR(l->donneVitesseReinit(q, c), l->donneLambda() * normales[d - 1][c] / D, 1e-12) << d;
          EXPECT_EQ(l->donneVitesseTotale(q, c), l->donneVitesseReinit(q, c)) << d;
        }
      }
    }
}

// "Methode.MVI" exactly 1 with an eighth field removes from w its component
// against nu (unit, nu.w < 0): the result is orthogonal to nu. 0.5 or a
// direction along w changes nothing.
TEST_F(LevellerEssai, LevellerSCorrectionMVI)
{
  struct Cas {
    double mvi;
    double sens;  // nu = sens x (a unit vector at 60 degrees from n)
    bool corrige;
  };
  for (const Cas& k : {Cas{1.0, -1.0, true}, Cas{0.5, -1.0, false}, Cas{1.0, 1.0, false}, Cas{0.0, -1.0, false}})
    for (int d = 2; d <= 3; ++d) {
      const double* nn = normales[d - 1];
      // A unit vector t orthogonal to n, then nu = sens (cos 60 n + sin 60 t).
      const double longueur = std::hypot(nn[0], nn[1]);
      const double t[3] = {-nn[1] / longueur, nn[0] / longueur, 0.0};
      double nu[3];
      for (int c = 0; c < 3; ++c) nu[c] = k.sens * (0.5 * nn[c] + std::sqrt(0.75) * t[c]);
      auto construit = [&](double mvi) {
        auto e = std::make_unique<ElementUnique>("LevellerS", d, cles(8, "{ MVI= " + std::to_string(mvi) + " }"));
        e->p1(1, [d](const Position& p, int) { return distance(p, d, 1.0, 7.0); });
        e->p1(1, [d](const Position& p, int) { return distance(p, d); });
        e->p0({0.1});
        vitesse(*e);
        e->p0({1.0});
        e->constante({1e-3});
        e->constante({0.5});
        e->constante(std::vector<double>(nu, nu + d));
        e->calcule();
        return e;
      };
      const auto e = construit(k.mvi);
      const auto sans = construit(0.0);
      auto* l = e->comme<Leveller>();
      auto* r = sans->comme<Leveller>();
      for (int q = 0; q < l->donneNbPoints(); ++q) {
        double nuW = 0.0, nuW0 = 0.0;
        for (int c = 0; c < d; ++c) {
          nuW += nu[c] * l->donneVitesseReinit(q, c);
          nuW0 += nu[c] * r->donneVitesseReinit(q, c);
        }
        if (k.corrige) {
          ASSERT_LT(nuW0, 0.0);
          EXPECT_NEAR(nuW, 0.0, 1e-12) << "mvi " << k.mvi << " d=" << d;
          for (int c = 0; c < d; ++c)
            EXPECT_NEAR(l->donneVitesseReinit(q, c), r->donneVitesseReinit(q, c) - nuW0 * nu[c], 1e-12);
        } else {
          for (int c = 0; c < d; ++c) EXPECT_EQ(l->donneVitesseReinit(q, c), r->donneVitesseReinit(q, c)) << k.mvi;
        }
      }
    }
}

}  // namespace
