// Booy's self-wiping profile (derived angles, sectors, symmetry and the
// continuity of its sign), the screw-element and kneading-block shapes
// built on it, and the turning screw-element zone.
#include "commun/BlocsEssai.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/FormeNewDefaut.h"
#include "geometrie/formes/FormesBooy.h"
#include "geometrie/formes/ProfilBooy.h"
#include "geometrie/zones/Zone.h"
#include "geometrie/zones/ZoneBooy.h"
#include "maillage/AnglePolaire.h"
#include "maillage/Matrice.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

std::vector<std::string> lignes(const std::string& texte)
{
  std::vector<std::string> r;
  std::istringstream flux(texte);
  for (std::string l; std::getline(flux, l);) r.push_back(l);
  return r;
}

// ---------------------------------------------------------------------------
// Profile

// h at the section point of radius r and angle θ.
double h(const ProfilBooy& p, int n, double theta, double r)
{
  double v = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(p.distance(n, r * std::cos(theta), r * std::sin(theta), theta, r, v)) << n << " " << theta;
  return v;
}

// True when θ lies well inside one sector (the same sector just below and
// just above it).
bool loinDesBornes(const ProfilBooy& p, int n, double theta)
{
  return p.secteur(n, theta - 1e-9) == p.secteur(n, theta + 1e-9);
}

double dansTour(double t) { return t >= 2 * pi ? t - 2 * pi : t; }

// A centre distance that gives every flight count tips of positive width
// (three flights need C / Re above √3).
double entraxe(int n) { return n == 3 ? 1.8 : 1.6; }

TEST(ProfilBooy, DerivedAnglesAndRadius)
{
  const ProfilBooy p(1.0, 1.6, 2.0, 0.0);
  EXPECT_NEAR(p.angleInterpenetration, 0.6435011087932843, 1e-14);
  EXPECT_NEAR(p.rayonInterne, 0.6, 1e-14);
  EXPECT_NEAR(p.angleUsure, 0.0, 1e-14);
  EXPECT_NEAR(p.angleLargeurHelice, 0.28379410920832804, 1e-14);
  for (int n = 1; n <= 3; ++n) {
    const ProfilBooy q(1.0, 1.6, n, 0.05);
    EXPECT_NEAR(q.angleUsure, 0.06956639529739062, 1e-14) << n;
    EXPECT_NEAR(q.angleLargeurHelice, pi / n - 2 * 0.6435011087932843, 1e-14) << n;
  }
}

TEST(ProfilBooy, AxisPointIsInTheFirstTip)
{
  for (int n = 1; n <= 3; ++n)
    for (double j : {0.0, 0.05}) {
      const ProfilBooy p(1.0, entraxe(n), n, j);
      double theta = -1;
      ASSERT_TRUE(anglePolaire(0.0, 0.0, theta));
      EXPECT_EQ(p.secteur(n, theta), p.secteur(n, 0.0));
      EXPECT_EQ(p.secteur(n, theta)->genre, ProfilBooy::Genre::pointe);
      EXPECT_DOUBLE_EQ(h(p, n, theta, 0.0), -(1.0 - j)) << n << " " << j;
      bool dedans = false;
      EXPECT_TRUE(p.contient(n, 0, 0, theta, 0, dedans));
      EXPECT_TRUE(dedans);
    }
}

TEST(ProfilBooy, ABoundBelongsToTheLowerSector)
{
  for (int n = 1; n <= 3; ++n) {
    const ProfilBooy p(1.0, entraxe(n), n, 0.05);
    const double a2 = p.angleLargeurHelice / 2, e = p.angleUsure, psi2 = 2 * p.angleInterpenetration;
    EXPECT_EQ(p.secteur(n, a2 + e)->genre, ProfilBooy::Genre::pointe) << n;
    EXPECT_EQ(p.secteur(n, a2 + psi2)->genre, ProfilBooy::Genre::flanc) << n;
    EXPECT_EQ(p.secteur(n, std::nextafter(a2 + psi2, 10.0))->genre, ProfilBooy::Genre::fond) << n;
    EXPECT_EQ(p.secteur(n, 0.0), p.secteur(n, a2 + e));
    EXPECT_EQ(p.secteur(n, 2 * pi)->genre, ProfilBooy::Genre::pointe);
    EXPECT_EQ(p.secteur(n, std::nextafter(2 * pi, 10.0)), nullptr);
    EXPECT_EQ(p.secteur(n, -1e-300), nullptr);
    EXPECT_EQ(p.secteur(n, std::numeric_limits<double>::quiet_NaN()), nullptr);
  }
  // Tips at 2πm/n and roots at (2m+1)π/n.
  for (int n = 1; n <= 3; ++n) {
    const ProfilBooy p(1.0, entraxe(n), n, 0.0);
    for (int m = 0; m < n; ++m) {
      EXPECT_EQ(p.secteur(n, 2 * pi * m / n + 1e-3)->genre, ProfilBooy::Genre::pointe) << n << " " << m;
      EXPECT_EQ(p.secteur(n, (2 * m + 1) * pi / n)->genre, ProfilBooy::Genre::fond) << n << " " << m;
    }
  }
  // Tips and roots: radial distances to their circles.
  const ProfilBooy p(1.0, 1.6, 2, 0.05);
  EXPECT_NEAR(h(p, 2, 0.01, 0.96), 0.01, 1e-14);
  EXPECT_NEAR(h(p, 2, pi / 2, 0.59), -0.01, 1e-14);
}

TEST(ProfilBooy, MirroredAboutEachTipAndPeriodic)
{
  std::mt19937_64 aleatoire(114);
  std::uniform_real_distribution<double> angle(0.0, 2 * pi), rayon(0.0, 1.2);
  for (int n = 1; n <= 3; ++n)
    for (double j : {0.0, 0.05}) {
      const ProfilBooy p(1.0, entraxe(n), n, j);
      int essais = 0;
      for (int i = 0; i < 2000; ++i) {
        const double t = angle(aleatoire), r = rayon(aleatoire);
        const double miroir = 2 * pi - t, suivant = dansTour(t + 2 * pi / n);
        if (!loinDesBornes(p, n, t) || !loinDesBornes(p, n, miroir) || !loinDesBornes(p, n, suivant)) continue;
        ++essais;
        const double v = h(p, n, t, r);
        ASSERT_NEAR(h(p, n, miroir, r), v, 1e-12) << n << " " << j << " " << t << " " << r;
        ASSERT_NEAR(h(p, n, suivant, r), v, 1e-12) << n << " " << j << " " << t << " " << r;
        // The inside test agrees with the sign wherever it is clear.
        bool dedans = false;
        ASSERT_TRUE(p.contient(n, r * std::cos(t), r * std::sin(t), t, r, dedans));
        if (std::fabs(v) > 1e-12) {
          ASSERT_EQ(dedans, v < 0) << n << " " << j << " " << t << " " << r;
        }
      }
      EXPECT_GT(essais, 1900) << n << " " << j;
    }
}

// The radius at which h changes sign along the ray of angle θ (h grows
// with r along a ray).
double rayonProfil(const ProfilBooy& p, int n, double theta)
{
  double a = 0.0, b = 2.0;
  for (int i = 0; i < 200; ++i) {
    const double m = 0.5 * (a + b);
    (h(p, n, theta, m) < 0 ? a : b) = m;
  }
  return 0.5 * (a + b);
}

TEST(ProfilBooy, SignChangesAtTheSameRadiusOnBothSidesOfEveryBound)
{
  for (int n = 1; n <= 3; ++n)
    for (double j : {0.0, 0.05}) {
      const ProfilBooy p(1.0, entraxe(n), n, j);
      // The bounds: where the sector changes along the circle.
      std::vector<double> bornes;
      const ProfilBooy::Secteur* avant = p.secteur(n, 0.0);
      for (int i = 1; i <= 200000; ++i) {
        const double t = 2 * pi * i / 200000;
        const ProfilBooy::Secteur* s = p.secteur(n, t);
        if (s != avant) bornes.push_back(t);
        avant = s;
      }
      ASSERT_EQ(bornes.size(), 4u * n) << n << " " << j;
      for (double b : bornes) {
        const double bas = rayonProfil(p, n, b - 1e-4), haut = rayonProfil(p, n, b + 1e-4);
        EXPECT_NEAR(bas, haut, 2e-4) << n << " " << j << " " << b;
      }
      // With no clearance the flank circle passes through the tip corner
      // (radius Re) and the root corner (radius Ri).
      if (j == 0.0) {
        const double a2 = p.angleLargeurHelice / 2, psi2 = 2 * p.angleInterpenetration;
        EXPECT_NEAR(h(p, n, a2, 1.0), 0.0, 1e-12) << n;
        EXPECT_NEAR(h(p, n, a2 + psi2, p.rayonInterne), 0.0, 1e-12) << n;
      }
    }
}

TEST(ProfilBooy, AngleIntoOneTurn)
{
  struct Cas {
    double angle, attendu;
  };
  const Cas cas[] = {{0, 0}, {2 * pi, 0}, {-pi / 2, 1.5 * pi}, {5 * pi, pi}, {-3 * pi, pi}, {1e6 * pi + 0.5, 0.5}};
  for (const Cas& c : cas) EXPECT_NEAR(ProfilBooy::angleDansTour(c.angle), c.attendu, 1e-9) << c.angle;
  EXPECT_TRUE(std::isnan(ProfilBooy::angleDansTour(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_TRUE(std::isnan(ProfilBooy::angleDansTour(std::numeric_limits<double>::infinity())));
}

// ---------------------------------------------------------------------------
// Shapes

class Booy : public testing::Test, protected BlocsEssai {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
  }
  std::unique_ptr<FormeNewDefaut> forme(const std::string& type, int d, const std::string& donnees)
  {
    auto b = bloc("{ Type= " + type + " } { Dimension= " + std::to_string(d) + " } { Data= " + donnees + " }");
    return std::unique_ptr<FormeNewDefaut>(FormeNewDefaut::creeForme(b.get()));
  }
  // A ZoneBooy at time t read from the block; `erreurs` holds what the
  // reading wrote on the error stream.
  std::unique_ptr<Zone> zone(const std::string& texte, double t = 0.0)
  {
    std::unique_ptr<Zone> z(Zone::creeZone("ZoneBooy"));
    EXPECT_TRUE(z);
    z->setTemps(t);
    auto b = bloc(texte);
    testing::internal::CaptureStderr();
    z->Lire_MDF(b.get());
    erreurs = testing::internal::GetCapturedStderr();
    return z;
  }

  std::string erreurs;
};

std::string donneesBooy(int n, double jeu, const std::string& sens, double longueur = 10, double pas = 4)
{
  std::ostringstream s;
  s << "{ RayonExterieur= 1 } { Entraxe= " << entraxe(n) << " } { Longueur= " << longueur << " } { Pas= " << pas
    << " } { NbFilets= " << n << " } { Jeu= " << jeu << " } { Sens= " << sens << " }";
  return s.str();
}

std::string donneesMalaxeur(int n, const std::string& sens, const std::string& dephasage = "{ Dephasage= 1.5707963267948966 }",
                            double jeu = 0.0)
{
  std::ostringstream s;
  s << "{ RayonExterieur= 1 } { Entraxe= " << entraxe(n) << " } { Longueur= 3 } { NbFilets= " << n << " } { Jeu= " << jeu << " } "
    << dephasage << " { NbElements= 3 } { Sens= " << sens << " }";
  return s.str();
}

TEST_F(Booy, RegisteredInTheRunOfShapesWithTheirKeys)
{
  // "Booy" after "Brique", "Malaxeur" after "CylindreCreux", each name twice.
  std::vector<std::string> mots;
  for (const std::string& l : lignes(listingEnregistrement))
    if (l.rfind("FormeNewDefaut : ", 0) == 0) mots.push_back(l.substr(17));
  const auto position = [&](const std::string& nom) {
    return std::find(mots.begin(), mots.end(), nom + " " + nom) - mots.begin();
  };
  for (int d = 1; d <= 3; ++d) {
    const std::string c = std::to_string(d);
    EXPECT_LT(position("Booy" + c), static_cast<long>(mots.size()));
    EXPECT_LT(position("Malaxeur" + c), static_cast<long>(mots.size()));
    EXPECT_LT(position("Brique3"), position("Booy" + c));
    EXPECT_LT(position("Booy" + c), position("Cylindre1"));
    EXPECT_LT(position("CylindreCreux3"), position("Malaxeur" + c));
    EXPECT_LT(position("Malaxeur" + c), position("Hyperplan1"));
  }
  EXPECT_EQ(position("Booy1") + 1, position("Booy2"));
  EXPECT_EQ(position("Malaxeur2") + 1, position("Malaxeur3"));

  for (int d = 1; d <= 3; ++d) {
    auto b = forme("Booy", d, donneesBooy(2, 0.1, "Positif"));
    EXPECT_STREQ(b->nomType(), ("Booy" + std::to_string(d)).c_str());
    EXPECT_EQ(b->dimension(), d);
    auto m = forme("Malaxeur", d, donneesMalaxeur(2, "Positif"));
    EXPECT_STREQ(m->nomType(), ("Malaxeur" + std::to_string(d)).c_str());
    std::unique_ptr<FormeNewDefaut> defaut(FormeNewDefaut::creeFormeParDefaut(d, "Booy"));
    EXPECT_STREQ(defaut->nomType(), ("Booy" + std::to_string(d)).c_str());
  }
  auto b = forme("Booy", 3, donneesBooy(3, 0.05, "Autre", 7, 2.5));
  const auto* booy = dynamic_cast<FormeBooy<3>*>(b.get());
  ASSERT_NE(booy, nullptr);
  EXPECT_EQ(booy->RayonExterieur, 1.0);
  EXPECT_EQ(booy->Entraxe, 1.8);
  EXPECT_EQ(booy->Longueur, 7.0);
  EXPECT_EQ(booy->Pas, 2.5);
  EXPECT_EQ(booy->NbFilets, 3);
  EXPECT_EQ(booy->Jeu, 0.05);
  EXPECT_EQ(booy->Sens, "Autre");
  EXPECT_EQ(booy->profil.angleUsure, ProfilBooy(1.0, 1.8, 3, 0.05).angleUsure);
  auto m = forme("Malaxeur", 2, donneesMalaxeur(1, "Positif"));
  const auto* malaxeur = dynamic_cast<FormeMalaxeur<2>*>(m.get());
  ASSERT_NE(malaxeur, nullptr);
  EXPECT_EQ(malaxeur->NbElements, 3);
  EXPECT_DOUBLE_EQ(malaxeur->longueurElement, 1.0);
  EXPECT_DOUBLE_EQ(malaxeur->Dephasage, pi / 2);
}

TEST_F(Booy, ScrewElementInOneDimensionIsASegment)
{
  auto f = forme("Booy", 1, donneesBooy(2, 0.1, "Positif", 10, 3.3));
  struct Cas {
    double x, attendu;
  };
  for (const Cas& c : {Cas{2, 0.9}, Cas{0.5, 0.5}, Cas{9.8, 0.2}, Cas{-1, -1}, Cas{11, -1}, Cas{5, 0.9}}) {
    EXPECT_NEAR(f->distanceSignee(&c.x), c.attendu, 1e-12) << c.x;
  }
  const double x = 0.5;
  EXPECT_TRUE(f->estDedans(&x, 0.0));
  const double dehors = -0.1;
  EXPECT_FALSE(f->estDedans(&dehors, 0.05));
  EXPECT_TRUE(f->estDedans(&dehors, 0.1));
}

TEST_F(Booy, ScrewElementEndFaces)
{
  auto f = forme("Booy", 3, donneesBooy(2, 0.1, "Positif"));
  struct Cas {
    double x, y, z, attendu;
  };
  const Cas cas[] = {
      {5, 0, 0, 0.9},                     // on the axis half-way: min(L/2, Re - j)
      {-2, 0.4, 0, -2},                   // beyond the start, inside the section (h = -0.5)
      {-2, 1.4, 0, -std::sqrt(4.25)},     // beyond the start, outside it (h = 0.5)
      {0, 0.4, 0, 0},                     // on the start face
      {0.2, 0.4, 0, 0.2},                 // nearer the face than the section
      {1, 0, 0, 0.9},                     // nearer the section
      {9.9, 0, 0, 0.1},                   // nearer the end face
  };
  for (const Cas& c : cas) {
    const double p[3] = {c.x, c.y, c.z};
    EXPECT_NEAR(f->distanceSignee(p), c.attendu, 1e-12) << c.x << " " << c.y << " " << c.z;
  }
  // Beyond the end the section is the one at x = L: one flight, pitch 4,
  // half a turn at L = 10, so the tip lies at angle π there.
  auto un = forme("Booy", 3, donneesBooy(1, 0.0, "Positif", 10, 4));
  const double p[3] = {11, -0.95, 0};
  EXPECT_NEAR(un->distanceSignee(p), -1.0, 1e-12);
  const double q[3] = {10, -0.95, 0};
  EXPECT_NEAR(un->distanceSignee(q), 0.0, 1e-12);
  const double s[3] = {9.5, -0.95, 0};
  EXPECT_GT(un->distanceSignee(s), 0.0);
  // The helix: a quarter pitch on, the tip has turned by a quarter turn,
  // positively for "Positif".
  for (double x : {1.0, 3.0}) {
    const double t = x * 2 * pi / 4;
    const double dedans[3] = {x, 0.95 * std::cos(t), 0.95 * std::sin(t)};
    EXPECT_NEAR(un->distanceSignee(dedans), 0.05, 1e-12) << x;
  }
}

TEST_F(Booy, SenseMirrorsTheElementInThePlaneZEqualsZero)
{
  std::mt19937_64 aleatoire(1140);
  std::uniform_real_distribution<double> u(-1.3, 1.3), x(-1.0, 8.0);
  for (int n = 1; n <= 3; ++n) {
    auto positif = forme("Booy", 3, donneesBooy(n, 0.05, "Positif", 7, 2.5));
    auto autre = forme("Booy", 3, donneesBooy(n, 0.05, "Negatif", 7, 2.5));
    auto minuscule = forme("Booy", 3, donneesBooy(n, 0.05, "positif", 7, 2.5));
    int differents = 0;
    for (int i = 0; i < 1000; ++i) {
      const double p[3] = {x(aleatoire), u(aleatoire), u(aleatoire)};
      const double miroir[3] = {p[0], p[1], -p[2]};
      ASSERT_NEAR(positif->distanceSignee(p), autre->distanceSignee(miroir), 1e-9) << n;
      ASSERT_EQ(minuscule->distanceSignee(p), autre->distanceSignee(p)) << n;
      if (std::fabs(positif->distanceSignee(p) - autre->distanceSignee(p)) > 1e-6) ++differents;
    }
    // The two senses are different elements.
    EXPECT_GT(differents, 100) << n;
  }
}

TEST_F(Booy, KneadingBlockDiscsAndFaces)
{
  auto f = forme("Malaxeur", 3, donneesMalaxeur(2, "Positif"));
  auto g = forme("Malaxeur", 3, donneesMalaxeur(2, "positif"));
  struct Cas {
    double x, y, z, attendu;
  };
  const Cas cas[] = {
      {0.5, 0.95, 0, 0.05},                                 // a tip of disc 0
      {1.5, 0.95, 0, -0.35},                                // a root of disc 1
      {0, 0.5, 0, 0},                                       // on the start face, inside
      {-0.2, 0.5, 0, -0.2},                                 // beyond it, inside the section
      {-0.2, 1.2, 0, -std::sqrt(0.04 + 0.04)},              // beyond it, outside (a = -0.2)
      {0.01, 0, 0, 0.01},                                   // nearer the start face than anything
      {3.2, 0, 0, -0.2},                                    // beyond the end, on the axis
      {2.95, 0, 0, 0.05},                                   // nearer the end face
  };
  for (const Cas& c : cas) {
    const double p[3] = {c.x, c.y, c.z};
    EXPECT_NEAR(f->distanceSignee(p), c.attendu, 1e-12) << c.x << " " << c.y << " " << c.z;
    // Two flights repeat every π: the other stagger sense gives the same.
    EXPECT_NEAR(g->distanceSignee(p), c.attendu, 1e-12) << c.x << " " << c.y << " " << c.z;
  }
  // A point on the shared face of discs 0 and 1, inside disc 0's tip and
  // in disc 1's root: limited by the distance to that face.
  const double p[3] = {0.97, 0.95, 0};
  EXPECT_NEAR(f->distanceSignee(p), 0.03, 1e-12);
  // In disc 1's root (-0.1), disc 0's tip (0.3) beyond the face at 0.2.
  const double q[3] = {1.2, 0.7, 0};
  EXPECT_NEAR(f->distanceSignee(q), -0.1, 1e-12);

  // One flight: the stagger sense matters.
  auto un = forme("Malaxeur", 3, donneesMalaxeur(1, "Positif"));
  auto unAutre = forme("Malaxeur", 3, donneesMalaxeur(1, "Negatif"));
  const double r[3] = {1.5, 0, 0.95};  // angle π/2: disc 1's tip when "Positif"
  EXPECT_NEAR(un->distanceSignee(r), 0.05, 1e-12);
  EXPECT_LT(unAutre->distanceSignee(r), 0.0);
  const double rm[3] = {1.5, 0, -0.95};
  EXPECT_NEAR(unAutre->distanceSignee(rm), 0.05, 1e-12);
}

TEST_F(Booy, KneadingBlockInOneDimensionAndWithoutStagger)
{
  auto f = forme("Malaxeur", 1, donneesMalaxeur(2, "Positif", "{ Dephasage= 1 }", 0.1));
  for (double x : {0.3, 1.5, 2.2}) {
    const double attendu = std::min({x, 3 - x, 0.9});
    EXPECT_NEAR(f->distanceSignee(&x), attendu, 1e-9) << x;
  }
  const double dehors = -0.5;
  EXPECT_NEAR(f->distanceSignee(&dehors), -0.5, 1e-12);

  testing::internal::CaptureStdout();
  auto g = forme("Malaxeur", 3, donneesMalaxeur(3, "Positif", ""));
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_EQ(sortie, "Probleme : Forme Malaxeur sans cle \"Data.Dephasage\" !\n"
                    "par defaut l'angle entre deux elements de malaxeur sera de 2 Pi\n");
  EXPECT_DOUBLE_EQ(dynamic_cast<FormeMalaxeur<3>*>(g.get())->Dephasage, 2 * pi);
  // Every disc has the first one's section: along the axis only the end
  // faces change the answer (0.5 from the middle of the end discs).
  std::mt19937_64 aleatoire(11);
  std::uniform_real_distribution<double> u(-1.2, 1.2);
  for (int i = 0; i < 200; ++i) {
    const double y = u(aleatoire), z = u(aleatoire);
    const double a[3] = {0.5, y, z}, b[3] = {1.5, y, z}, c[3] = {2.5, y, z};
    const double da = g->distanceSignee(a);
    EXPECT_NEAR(std::min(g->distanceSignee(b), 0.5), da, 1e-9) << y << " " << z;
    EXPECT_NEAR(g->distanceSignee(c), da, 1e-9) << y << " " << z;
  }
}

TEST_F(Booy, AnAngleInNoSectorGivesZeroAndTheShapesLine)
{
  // C > 2 Re: ψ is not a number, and so is every bound but the last.
  auto booy = forme("Booy", 3, "{ RayonExterieur= 1 } { Entraxe= 3 } { Longueur= 10 } { Pas= 4 } { NbFilets= 2 } "
                               "{ Jeu= 0 } { Sens= Positif }");
  const double p[3] = {1, 0.5, 0.5};
  testing::internal::CaptureStdout();
  EXPECT_EQ(booy->distanceSignee(p), 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Probleme : Forme Booy DistanceDeuxFilets Theta n'est pas valide !\n");
  auto malaxeur = forme("Malaxeur", 3, "{ RayonExterieur= 1 } { Entraxe= 3 } { Longueur= 3 } { NbFilets= 1 } "
                                       "{ Jeu= 0 } { Dephasage= 1 } { NbElements= 3 } { Sens= Positif }");
  testing::internal::CaptureStdout();
  EXPECT_EQ(malaxeur->distanceSignee(p), 0.0);
  // Its own disc and the neighbouring one.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Probleme : Forme Malaxeur DistanceUnFilet Theta n'est pas valide !\n"
                                                    "Probleme : Forme Malaxeur DistanceUnFilet Theta n'est pas valide !\n");
}

// ---------------------------------------------------------------------------
// Zone

const std::string planX = "{ plan= { dimension= 3 } { point= 0 0 0 } { normale= 1 0 0 } } ";

std::string zoneBooy(int n, double jeu, const std::string& plus = "", const std::string& plan = planX)
{
  std::ostringstream s;
  s << plan << "{ Re= 1 } { entraxe= " << entraxe(n) << " } { L= 5 } { pas= 2 } { nb_filet= " << n << " } { jeu= " << jeu << " } "
    << plus;
  return s.str();
}

Vecteur<double> vec(double x, double y, double z)
{
  Vecteur<double> v(3);
  *v.element(0) = x;
  *v.element(1) = y;
  *v.element(2) = z;
  return v;
}

struct CasZone {
  double x, y, z;
  bool dedans;
  double distance;  // NaN: not checked
};

const double nonVerifie = std::numeric_limits<double>::quiet_NaN();

const std::vector<CasZone> casZone = {
    {0, 0, 0.9, true, -0.1},          // section angle π: a tip
    {0, 0.9, 0, false, 0.3},          // section angle π/2: a root
    {0.5, 0.9, 0, true, -0.1},        // a quarter pitch on: the tip turned there
    {0.5, 0, 0.9, false, 0.3},
    {0, 0, 0.5, true, nonVerifie},    // inside the root circle at any angle
    {2.5, 0.3, -0.2, true, nonVerifie},
    {-0.2, 0.3, 0, false, 2},         // ten times the axial excess
    {5.1, 0, 0, false, 1},
    {3, 0, 0, true, -1},              // on the axis: -(Re - jeu)
    {1, 1.01, 0, false, nonVerifie},  // beyond the outer radius
};

TEST_F(Booy, ZoneAnswersAtItsTime)
{
  auto z = zone(zoneBooy(2, 0));
  EXPECT_EQ(erreurs, "Zone :: Lire_MDF, Le mot cle typeMvtCorpsRigide n'a pas pu etre detecte dans le bloc Zone\n");
  for (const CasZone& c : casZone) {
    const Vecteur<double> p = vec(c.x, c.y, c.z);
    EXPECT_EQ(z->Contiens_tu(p), c.dedans) << c.x << " " << c.y << " " << c.z;
    const double xyz[3] = {c.x, c.y, c.z};
    EXPECT_EQ(z->Contiens_tu(xyz, 3), c.dedans) << c.x << " " << c.y << " " << c.z;
    if (!std::isnan(c.distance)) {
      EXPECT_NEAR(z->Distance(p), c.distance, 1e-12) << c.x << " " << c.y << " " << c.z;
      EXPECT_NEAR(z->Distance(xyz, 3), c.distance, 1e-12) << c.x << " " << c.y << " " << c.z;
    }
  }
  // Turning at π per unit of time: at t = 0.5 the tip is at π/2.
  for (const char* rotation : {"{ Rotation= { vitesse_rotation= 3.141592653589793 } }",
                               "{ Rotation= { vitesse_rotation= 3.141592653589793 } } { rot_init= 6.283185307179586 }"}) {
    auto t = zone(zoneBooy(2, 0, rotation), 0.5);
    EXPECT_TRUE(t->Contiens_tu(vec(0, 0.9, 0))) << rotation;
    EXPECT_FALSE(t->Contiens_tu(vec(0, 0, 0.9))) << rotation;
    // A later time turns it on without reading it again.
    t->setTemps(1.0);
    EXPECT_TRUE(t->Contiens_tu(vec(0, 0, 0.9))) << rotation;
    EXPECT_FALSE(t->Contiens_tu(vec(0, 0.9, 0))) << rotation;
    // Many turns later, at the same place again.
    t->setTemps(0.5 + 2e6);
    EXPECT_TRUE(t->Contiens_tu(vec(0, 0.9, 0))) << rotation;
  }
  // The initial angle alone.
  auto r = zone(zoneBooy(2, 0, "{ rot_init= 1.5707963267948966 }"));
  EXPECT_TRUE(r->Contiens_tu(vec(0, 0.9, 0)));
  EXPECT_NEAR(r->Distance(vec(0, 0.9, 0)), -0.1, 1e-12);
  // The inverse sense: a quarter pitch on the tip is at -π/2.
  auto inverse = zone(zoneBooy(2, 0, "{ sens= -1 }"));
  EXPECT_TRUE(inverse->Contiens_tu(vec(0.5, 0.9, 0)));  // two flights: -π/2 holds a tip too
  auto un = zone(zoneBooy(1, 0));
  auto unInverse = zone(zoneBooy(1, 0, "{ sens= -1 }"));
  // One flight: the element section (u1, u2) = (-z, y), so a tip at angle
  // φ of the section lies at (y, z) = (sin φ, -cos φ) * r.
  EXPECT_TRUE(un->Contiens_tu(vec(0.5, 0.95, 0)));
  EXPECT_FALSE(unInverse->Contiens_tu(vec(0.5, 0.95, 0)));
  EXPECT_TRUE(unInverse->Contiens_tu(vec(0.5, -0.95, 0)));
}

TEST_F(Booy, ZoneAnswersTheSameInAnyFrame)
{
  const Matrice<double> m1 = PassCart2Sph(vec(1, 0, 0));
  auto reference = zone(zoneBooy(2, 0));
  // The Part's points a pitch on (the same answers), away from the end
  // faces and the axis where rounding decides; then random points.
  std::vector<Vecteur<double>> points = {vec(2, 0, 0.9),     vec(2, 0.9, 0),      vec(2.5, 0.9, 0),
                                         vec(2.5, 0, 0.9),   vec(2, 0, 0.5),      vec(2.5, 0.3, -0.2),
                                         vec(-0.2, 0.3, 0),  vec(5.1, 0.2, 0),    vec(1, 1.01, 0)};
  const bool attendus[] = {true, false, true, false, true, true, false, false, false};
  std::mt19937_64 aleatoire(1143);
  std::uniform_real_distribution<double> x(-0.5, 5.5), u(-1.2, 1.2);
  for (int i = 0; i < 300; ++i) points.push_back(vec(x(aleatoire), u(aleatoire), u(aleatoire)));
  for (const Vecteur<double>& normale : {vec(0, 0, 1), vec(1, 1, 1), vec(-1, 2, 0.5), vec(0, -3, 0)}) {
    std::ostringstream plan;
    plan << "{ plan= { dimension= 3 } { point= 1 -2 3 } { normale= " << normale[0] << " " << normale[1] << " "
         << normale[2] << " } } ";
    auto z = zone(zoneBooy(2, 0, "", plan.str()));
    const Matrice<double> m = PassCart2Sph(normale);
    for (std::size_t k = 0; k < points.size(); ++k) {
      const Vecteur<double>& p = points[k];
      // The global point of the same element coordinates: o + M^T M1 p.
      const Vecteur<double> q = m.Transposee() * (m1 * p) + vec(1, -2, 3);
      const double d = reference->Distance(p);
      if (k < std::size(attendus)) {
        EXPECT_EQ(reference->Contiens_tu(p), attendus[k]) << k;
      }
      EXPECT_NEAR(z->Distance(q), d, 1e-9) << normale[0] << " " << normale[1] << " " << normale[2] << " " << k;
      if (std::fabs(d) > 1e-9) {
        EXPECT_EQ(z->Contiens_tu(q), reference->Contiens_tu(p))
            << normale[0] << " " << normale[1] << " " << normale[2] << " " << k;
      }
    }
  }
}

TEST_F(Booy, ZoneInsideExactlyWhereItsDistanceIsNegative)
{
  std::mt19937_64 aleatoire(1141);
  std::uniform_real_distribution<double> x(-0.5, 5.5), u(-1.2, 1.2), t(0.0, 10.0), angle(-7.0, 7.0);
  for (int n = 1; n <= 3; ++n)
    for (double jeu : {0.0, 0.05})
      for (const char* malaxeur : {"NO", "YES"}) {
        std::ostringstream plus;
        plus << "{ sens= " << (n == 2 ? -1 : 1) << " } { MALAXEUR= " << malaxeur << " } { rot_init= "
             << angle(aleatoire) << " } { Rotation= { vitesse_rotation= " << angle(aleatoire) << " } }";
        auto z = zone(zoneBooy(n, jeu, plus.str()));
        int dedans = 0, total = 0;
        for (int i = 0; i < 10000 / 6 + 1; ++i) {
          if (i % 50 == 0) z->setTemps(t(aleatoire));
          const Vecteur<double> p = vec(x(aleatoire), u(aleatoire), u(aleatoire));
          const double d = z->Distance(p);
          if (std::fabs(d) < 1e-9) continue;
          ++total;
          const bool c = z->Contiens_tu(p);
          dedans += c;
          ASSERT_EQ(c, d < 0) << n << " " << jeu << " " << malaxeur << " " << p[0] << " " << p[1] << " " << p[2];
        }
        EXPECT_GT(dedans, total / 10) << n << " " << jeu << " " << malaxeur;
        EXPECT_LT(dedans, total - total / 10) << n << " " << jeu << " " << malaxeur;
      }
}

TEST_F(Booy, KneadingZoneDoesNotTurnAlongItsAxis)
{
  auto z = zone(zoneBooy(2, 0.05, "{ MALAXEUR= YES } { rot_init= 0.3 }"));
  auto vis = zone(zoneBooy(2, 0.05, "{ MALAXEUR= NO } { rot_init= 0.3 }"));
  EXPECT_EQ(erreurs.find("MALAXEUR"), std::string::npos);
  std::mt19937_64 aleatoire(1142);
  std::uniform_real_distribution<double> u(-1.1, 1.1), x(0.0, 5.0);
  int changeants = 0;
  for (int i = 0; i < 500; ++i) {
    const double y = u(aleatoire), w = u(aleatoire);
    const bool premier = z->Contiens_tu(vec(0.1, y, w));
    bool change = false;
    for (int k = 0; k < 5; ++k) {
      const double a = x(aleatoire);
      ASSERT_EQ(z->Contiens_tu(vec(a, y, w)), premier) << a << " " << y << " " << w;
      change |= vis->Contiens_tu(vec(a, y, w)) != vis->Contiens_tu(vec(0.1, y, w));
    }
    changeants += change;
  }
  // The conveying element does turn along its axis.
  EXPECT_GT(changeants, 50);
}

TEST_F(Booy, ZoneKeysAndTheirMessages)
{
  auto z = zone("{ plan= { dimension= 3 } { point= 0 0 0 } { normale= 1 0 0 } } { MALAXEUR= yes }");
  const std::vector<std::string> attendues = {
      "Zone :: Lire_MDF, Le mot cle typeMvtCorpsRigide n'a pas pu etre detecte dans le bloc Zone",
      "la cle Re dans le bloc ZoneBooy n'a pas ete detectee",
      "la cle entraxe dans le bloc ZoneBooy n'a pas ete detectee",
      "la cle L dans le bloc ZoneBooy n'a pas ete detectee",
      "la cle pas dans le bloc ZoneBooy n'a pas ete detectee",
      "la cle nb_filet dans le bloc ZoneBooy n'a pas ete detectee",
      "la cle jeu dans le bloc ZoneBooy n'a pas ete detectee",
      "ZoneBooy::Lire_MDF, la valeur: yesn'est pas valide pour le mot-cle MALAXEUR"};
  EXPECT_EQ(lignes(erreurs), attendues);
  const auto* booy = dynamic_cast<const ZoneBooy*>(z.get());
  ASSERT_NE(booy, nullptr);
  EXPECT_FALSE(booy->donneMalaxeur());
  EXPECT_EQ(booy->donneSens(), 1);
  EXPECT_FALSE(booy->donneRotation());

  // Lengths as absolute values; the matrix rows for the normal (1, 0, 0).
  auto a = zone(zoneBooy(3, -0.05, "{ Rotation= { vitesse_rotation= -2 } } { rot_init= -1 } { sens= -1 }"));
  const auto* b = dynamic_cast<const ZoneBooy*>(a.get());
  EXPECT_EQ(b->donneProfil().jeu, 0.05);
  EXPECT_EQ(b->donneVitesseRotation(), -2.0);
  EXPECT_TRUE(b->donneRotation());
  EXPECT_EQ(b->donneRotationInitiale(), -1.0);
  EXPECT_EQ(b->donneSens(), -1);
  EXPECT_EQ(b->donneNbFilets(), 3u);
  const double lignesMatrice[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(*b->donneMatricePassage().element(k), lignesMatrice[k], 1e-15) << k;
  // A "Rotation" block without a speed leaves the zone still.
  auto c = zone(zoneBooy(2, 0, "{ Rotation= { autre= 1 } }"));
  EXPECT_FALSE(dynamic_cast<const ZoneBooy*>(c.get())->donneRotation());

  // The clone answers as the zone.
  std::unique_ptr<Zone> clone(a->Clone());
  for (const CasZone& k : casZone) {
    EXPECT_EQ(clone->Contiens_tu(vec(k.x, k.y, k.z)), a->Contiens_tu(vec(k.x, k.y, k.z)));
    EXPECT_EQ(clone->Distance(vec(k.x, k.y, k.z)), a->Distance(vec(k.x, k.y, k.z)));
  }
}

TEST_F(Booy, ZoneFlightCountOutsideOneToThree)
{
  auto z = zone(zoneBooy(5, 0));
  struct Cas {
    double x, y, z;
    std::string ligne;
  };
  const Cas cas[] = {
      {1, 1.1, 0, ""},                                                     // r > Re: no angle, no line
      {1, 0.3, 0, ""},                                                     // r <= Ri: inside at any angle
      {1, 0.8, 0, "ZoneBooy :: Contiens_tu, nb_filet=5 n'est pas valide\n"},  // Ri < r <= Re
      {-1, 0.8, 0, ""},                                                    // beyond the start
  };
  for (const Cas& c : cas) {
    testing::internal::CaptureStderr();
    const bool dedans = z->Contiens_tu(vec(c.x, c.y, c.z));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.ligne) << c.x << " " << c.y;
    EXPECT_EQ(dedans, c.y == 0.3) << c.x << " " << c.y;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(z->Distance(vec(1, 0.8, 0)), 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ZoneBooy :: Distance, nb_filet=5 n'est pas valide\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(z->Distance(vec(-1, 0.8, 0)), 10.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Booy, ZoneAngleInNoSector)
{
  // A clearance beyond the root: ε is not a number, and θ = 0 lies in no
  // sector.
  auto z = zone(zoneBooy(2, 0.9));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(z->Contiens_tu(vec(0, 0, -0.7)));
  EXPECT_EQ(z->Distance(vec(0, 0, -0.7)), 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ZoneBooy :: Contiens_tu, theta=0 n'est pas gere.\n"
                                                    "ZoneBooy :: Distance, theta=0 n'est pas gere.\n");
}

TEST_F(Booy, ZonePrintsItsParameters)
{
  const auto texte = [](const Zone& z) {
    std::ostringstream s;
    s << z;
    return lignes(s.str());
  };
  const auto contient = [](const std::vector<std::string>& l, const std::string& ligne) {
    return std::find(l.begin(), l.end(), ligne) != l.end();
  };
  auto direct = zone(zoneBooy(2, 0.05, "{ Rotation= { vitesse_rotation= 2 } }"));
  const std::vector<std::string> l = texte(*direct);
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l[0], "mon_type : ZoneBooy");
  for (const char* ligne :
       {"Le Plan : ", "Le rayon externe : 1", "L'entraxe : 1.6", "La longueur de l'element de vis : 5",
        "La longueur du pas de vis : 2", "Le nombre de filet : 2", "Le jeu : 0.05", "Le sens du pas d'helice : direct",
        "Angle de rotation initiale : 0", "Le rayon interne : 0.6", "La matrice de passage ds la base de la vis : ",
        "ROTATION : 1", "v_rot : 2"})
    EXPECT_TRUE(contient(l, ligne)) << ligne;
  std::ostringstream psi;
  psi << "Angle d'interpenetration dans une section perpendiculaire a l'axe de rotation : "
      << std::acos(0.8);
  EXPECT_TRUE(contient(l, psi.str()));
  EXPECT_TRUE(contient(texte(*zone(zoneBooy(2, 0, "{ sens= -1 }"))), "Le sens du pas d'helice : inverse"));
  EXPECT_TRUE(contient(texte(*zone(zoneBooy(2, 0, "{ sens= -1 } { MALAXEUR= YES }"))),
                       "Le sens du pas d'helice : MALAXEUR"));
  // Any other sense: the heading and nothing after it, not even a line end.
  std::ostringstream s;
  s << *zone(zoneBooy(2, 0, "{ sens= 3 }"));
  EXPECT_NE(s.str().find("Le sens du pas d'helice : Angle de rotation initiale : 0\n"), std::string::npos);
}

} // namespace
