// The particle value object on hand-made particles (gaps and skeleton
// distances of spheres and fibres in two and three dimensions, overlap
// corrections, wall push-off, the text form), and the particle items on
// hand-made views: masses and inertias against their closed forms, pair
// gaps through periodic and sheared images, wall profiles, the contact and
// lubrication laws at their bounds, the indicator of every shape, overlap
// corrections through images, and the refused blocks and entries.
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "materiaux/particules/ISDiscret2Continu.h"
#include "materiaux/particules/ItemsParoisParticules.h"
#include "materiaux/particules/Particules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;
using nuv::Particules;

namespace {

const double pi = 4.0 * std::atan(1.0);

Particules sphere2D(double x, double y, double r)
{
  const double c[2] = {x, y}, o[2] = {0, 0};
  return Particules(2, 1, c, r, o);
}
Particules fibre2D(double x, double y, double r, double ox, double oy)
{
  const double c[2] = {x, y}, o[2] = {ox, oy};
  return Particules(2, 2, c, r, o);
}
Particules particule3D(int type, std::vector<double> c, double r, std::vector<double> o)
{
  return Particules(3, type, c.data(), r, o.data());
}

void attendVecteur(const std::vector<double>& obtenu, const std::vector<double>& attendu, double tol = 1e-12)
{
  ASSERT_EQ(obtenu.size(), attendu.size());
  for (std::size_t i = 0; i < obtenu.size(); ++i) EXPECT_NEAR(obtenu[i], attendu[i], tol) << "value " << i;
}

std::vector<Vue> sorties(std::vector<std::vector<double>> tailles)
{
  std::vector<Vue> r;
  for (auto& v : tailles) r.push_back(v.size() == 1 ? S(v[0]) : V(v));
  return r;
}

} // namespace

TEST(Particules, DistancesDesSquelettes)
{
  struct CasDistance {
    const char* nom;
    Particules a, b;
    double axes;
    double gap;
  };
  const double r2 = std::sqrt(2.0);
  const std::vector<CasDistance> table = {
      {"spheres 5 apart", sphere2D(0, 0, 1), sphere2D(5, 0, 2), 5, 2},
      {"spheres 2 apart", sphere2D(0, 0, 1), sphere2D(2, 0, 2), 2, -1},
      {"spheres 3D", particule3D(1, {0, 0, 0}, 1, {0, 0, 0}), particule3D(1, {0, 3, 4}, 2, {0, 0, 0}), 5, 2},
      // Sphere beyond a fibre's end: the nearest axis point is the end (2, 0).
      {"fibre then sphere", fibre2D(0, 0, 0.5, 4, 0), sphere2D(3, 1, 1), r2, r2 - 1.5},
      {"sphere then fibre", sphere2D(3, 1, 1), fibre2D(0, 0, 0.5, 4, 0), r2, r2 - 1.5},
      {"mirror sphere", sphere2D(-3, 1, 1), fibre2D(0, 0, 0.5, 4, 0), r2, r2 - 1.5},
      {"sphere beside a 3D fibre", particule3D(1, {1, 0, 2}, 1, {0, 0, 0}), particule3D(2, {0, 0, 0}, 0.5, {4, 0, 0}),
       2, 0.5},
      // Parallel fibres overlapping along the axis: the distance of the lines.
      {"parallel overlapping 2D", fibre2D(0, 0, 0.5, 4, 0), fibre2D(1, -1, 0.5, 4, 0), 1, 0},
      // End to end, the facing ends 1 apart: the end-point rule.
      {"end to end 2D", fibre2D(0, 0, 0.5, 4, 0), fibre2D(5, 0, 0.5, 4, 0), 1, 0},
      {"end to end 2D reversed", fibre2D(5, 0, 0.5, -4, 0), fibre2D(0, 0, 0.5, 4, 0), 1, 0},
      {"crossing 3D", particule3D(2, {0, 0, 0}, 0.25, {4, 0, 0}), particule3D(2, {0, 0, 1}, 0.25, {0, 4, 0}), 1, 0.5},
      // Parallel in 3D, far apart along the axis: still the lines' distance.
      {"parallel far 3D", particule3D(2, {0, 0, 0}, 0.5, {2, 0, 0}), particule3D(2, {10, 1, 0}, 0.5, {-2, 0, 0}), 1, 0},
      // Other codes and dimensions have no skeleton distance.
      {"cylinder", particule3D(3, {0, 0, 0}, 1, {1, 0, 0}), particule3D(1, {5, 0, 0}, 1, {0, 0, 0}), 0, -2},
  };
  for (const CasDistance& c : table) {
    SCOPED_TRACE(c.nom);
    EXPECT_NEAR(c.a.distanceAxes(c.b), c.axes, 1e-12);
    EXPECT_NEAR(c.a.distance(c.b), c.gap, 1e-12);
  }
  const double c4[4] = {0, 0, 0, 0}, d4[4] = {5, 0, 0, 0};
  EXPECT_EQ(Particules(4, 1, c4, 1, c4).distanceAxes(Particules(4, 1, d4, 1, c4)), 0.0);
}

TEST(Particules, CorrectionsDeRecouvrement)
{
  // Coincident spheres: nothing to move along.
  attendVecteur(sphere2D(1, 1, 1).correctionRecouvrement(sphere2D(1, 1, 1), 0), {0, 0, 0, 0});
  // Radii 1, centres 1.8 apart: A takes half of the 0.2 deficit.
  attendVecteur(sphere2D(0, 0, 1).correctionRecouvrement(sphere2D(1.8, 0, 1), 0), {-0.1, 0, 0, 0});
  attendVecteur(sphere2D(0, 0, 1).correctionRecouvrement(sphere2D(1.8, 0, 1), 0.2), {-0.2, 0, 0, 0});
  attendVecteur(sphere2D(0, 0, 1).correctionRecouvrement(sphere2D(3, 0, 1), 0), {0, 0, 0, 0});
  // A sphere against a fibre moves away from the nearest axis point.
  attendVecteur(sphere2D(1, 1, 1).correctionRecouvrement(fibre2D(0, 0, 0.5, 4, 0), 0), {0, 0.25, 0, 0});
  // A sphere centre on the fibre's axis gives no side to move to.
  attendVecteur(sphere2D(1, 0, 1).correctionRecouvrement(fibre2D(0, 0, 0.5, 4, 0), 0), {0, 0, 0, 0});

  // A fibre turns about its centre towards (1, -0.3), keeping its length 4.
  for (int d : {2, 3}) {
    SCOPED_TRACE(d);
    const double cA[3] = {0, 0, 0}, oA[3] = {4, 0, 0}, cB[3] = {1, 1, 0}, oB[3] = {0, 0, 0};
    const Particules a(d, 2, cA, 0.5, oA), b(d, 1, cB, 1, oB);
    const std::vector<double> c = a.correctionRecouvrement(b, 0);
    const double n = std::sqrt(1.09);
    std::vector<double> attendu(static_cast<std::size_t>(2 * d), 0.0);
    attendu[d] = 4 / n - 4;
    attendu[d + 1] = -1.2 / n;
    attendVecteur(c, attendu);
    double longueur = 0;
    for (int i = 0; i < d; ++i) longueur += (oA[i] + c[d + i]) * (oA[i] + c[d + i]);
    EXPECT_NEAR(std::sqrt(longueur), 4.0, 1e-12);
  }
  // Two fibres: no correction.
  attendVecteur(fibre2D(0, 0, 1, 4, 0).correctionRecouvrement(fibre2D(0, 0.5, 1, 0, 4), 0), {0, 0, 0, 0});
}

TEST(Particules, IdentiteEtDirection)
{
  const Particules a = fibre2D(1, 2, 0.5, 3, 1);
  const Particules copie(a);
  EXPECT_TRUE(a.estIdentique(copie));
  attendVecteur({copie.donneDirection()[0], copie.donneDirection()[1]}, {3 / std::sqrt(10.0), 1 / std::sqrt(10.0)});
  EXPECT_FALSE(a.estIdentique(fibre2D(1 + 1e-5, 2, 0.5, 3, 1)));
  EXPECT_FALSE(a.estIdentique(fibre2D(1, 2, 0.5, 3, 1 + 1e-5)));
  attendVecteur(sphere2D(1, 1, 1).directionVers(sphere2D(4, 5, 1)), {0.6, 0.8});
  // Coincident centres: a zero direction, not 0/0.
  attendVecteur(sphere2D(1, 1, 1).directionVers(sphere2D(1, 1, 2)), {0, 0});
  // A fibre of zero orientation keeps a zero direction.
  const Particules nulle = fibre2D(0, 0, 0.5, 0, 0);
  EXPECT_EQ(nulle.donneDirection()[0], 0.0);
  EXPECT_TRUE(std::isfinite(nulle.distance(sphere2D(3, 0, 1))));
}

TEST(Particules, RepousseeParLesParois)
{
  const double o[2] = {0, 0}, x[2] = {1, 0};
  attendVecteur(sphere2D(0, 0.5, 1).repousseParoiDroite(o, x), {0, 1});
  attendVecteur(sphere2D(0, 2, 1).repousseParoiDroite(o, x), {0, 2});
  attendVecteur(sphere2D(0, -3, 1).repousseParoiDroite(o, x), {0, 1});
  const double v[2] = {0, 2};  // wall along +y: its normal points to -x
  attendVecteur(sphere2D(-0.5, 7, 1).repousseParoiDroite(o, v), {-1, 7});
  EXPECT_TRUE(fibre2D(0, 0.5, 1, 1, 0).repousseParoiDroite(o, x).empty());
  const double p[3] = {0, 0, 0}, v1[3] = {1, 0, 0}, v2[3] = {0, 1, 0};
  attendVecteur(particule3D(1, {0, 0, -0.5}, 1, {0, 0, 0}).repousseParoiPlan(p, v1, v2), {0, 0, -1});
  attendVecteur(particule3D(1, {3, 4, -2}, 1, {0, 0, 0}).repousseParoiPlan(p, v1, v2), {3, 4, -2});
  EXPECT_TRUE(particule3D(2, {0, 0, 0}, 1, {1, 0, 0}).repousseParoiPlan(p, v1, v2).empty());
}

TEST(Particules, TexteEcritEtRelu)
{
  const Particules f = particule3D(2, {1, 2, 3}, 0.5, {0, 0, 2});
  std::ostringstream texte;
  f.ecrire(texte);
  EXPECT_EQ(texte.str(), "3\n2\n1 2 3 \n0.5\n0 0 2 \n0 0 1 \n");
  // A two-dimensional particle reads a three-dimensional one: its arrays
  // follow, and its direction is derived again.
  Particules lue(2);
  std::istringstream entree(texte.str());
  lue.lire(entree);
  EXPECT_EQ(lue.donneDimension(), 3);
  EXPECT_TRUE(lue.estIdentique(f));
  attendVecteur({lue.donneDirection()[0], lue.donneDirection()[1], lue.donneDirection()[2]}, {0, 0, 1});
  EXPECT_EQ(lue.donneLongueur(), 2.0);
}

TEST(Particules, RefusDeLectureEtAffectation)
{
  EXPECT_EXIT(
      {
        Particules p(2);
        std::istringstream entree("4\n1\n");
        p.lire(entree);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EXIT(
      {
        Particules p(2);
        std::istringstream entree("2\n1\n0 0\n");
        p.lire(entree);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        Particules a(3);
        a = sphere2D(0, 0, 1);
      },
      testing::ExitedWithCode(1), " = entre particules impossible");
}

TEST(ItemsParticules, PlacesDansLeCatalogue)
{
  verifiePlaces(listingEnregistrement,
                {"ISMetriqueCoucheLimite", "ISMatriceInertie", "ISMasseParticule", "ISDistanceEntreParticules",
                 "ISCorrectionDistanceAB", "ISCoefficientInteraction", "ISCLCouetteTaylor", "ISDiscret2Continu",
                 "ISInteractions", "ISRecouvrementEntreParticules", "ISCLPlan", "ISCLBoule", "ISCLCylindre",
                 "ISCLThinLayer", "ISCLThinLayer1", "ISTait"});
}

TEST(ItemsParticules, MassesEtInerties)
{
  const std::string masse = "{ Type= ISMasseParticule }", inertie = "{ Type= ISMatriceInertie }";
  const auto entrees = [](int d, int code, double r, std::vector<double> o, double rho) {
    return std::vector<Vue>{V(std::vector<double>(static_cast<std::size_t>(d), 0.0)), S(code), S(r), V(o), S(rho)};
  };
  const auto diag = [](double a, double b, double c) { return std::vector<double>{a, 0, 0, 0, b, 0, 0, 0, c}; };
  const std::vector<double> neuf(9, 0.0);
  const double ax = 46 * pi / 30, tr = 182 * pi / 60;
  verifieTable(
      {
          {masse, entrees(3, 1, 1, {0, 0, 0}, 1), {S(0)}, {4 * pi / 3}},
          {masse, entrees(3, 1, 2, {0, 0, 0}, 3), {S(0)}, {3 * 4 * pi / 3 * 8}},
          {masse, entrees(2, 1, 1, {0, 0}, 1), {S(0)}, {pi}},
          {masse, entrees(3, 2, 1, {2, 0, 0}, 1), {S(0)}, {10 * pi / 3}},
          {masse, entrees(2, 2, 1, {0, 2}, 1), {S(0)}, {pi + 4}},
          {masse, entrees(3, 3, 1, {0, 2, 0}, 1), {S(0)}, {2 * pi}},
          {masse, entrees(2, 3, 1, {0, 2}, 1), {S(0)}, {4}},
          {masse, entrees(3, 4, 1, {4, 0, 0}, 1), {S(0)}, {8 * pi / 3}},
          {masse, entrees(2, 4, 1, {4, 0}, 1), {S(0)}, {2 * pi}},
          // A fibre of zero length weighs as a sphere.
          {masse, entrees(3, 2, 1, {0, 0, 0}, 1), {S(0)}, {4 * pi / 3}},
          {inertie, entrees(3, 1, 1, {0, 0, 0}, 1), {V(neuf)}, diag(8 * pi / 15, 8 * pi / 15, 8 * pi / 15)},
          {inertie, entrees(2, 1, 1, {0, 0}, 1), {S(0)}, {pi / 2}},
          {inertie, entrees(2, 2, 1, {2, 0}, 1), {S(0)}, {32.0 / 12 + 1.5 * pi}},
          {inertie, entrees(2, 4, 1, {4, 0}, 1), {S(0)}, {5 * pi / 2}},
          // Along x the global tensor is the particle's own; along z the
          // axial moment moves to z-z.
          {inertie, entrees(3, 2, 1, {2, 0, 0}, 1), {V(neuf)}, diag(ax, tr, tr)},
          {inertie, entrees(3, 2, 1, {0, 0, 2}, 1), {V(neuf)}, diag(tr, tr, ax)},
          {inertie, entrees(3, 2, 1, {0, 2, 0}, 1), {V(neuf)}, diag(tr, ax, tr)},
          {inertie, entrees(3, 4, 1, {4, 0, 0}, 1), {V(neuf)}, diag(16 * pi / 15, 8 * pi / 3, 8 * pi / 3)},
      },
      1e-12);
  EXPECT_NEAR(7.37906, 32.0 / 12 + 1.5 * pi, 1e-5);

  // A tilted fibre: the tensor is symmetric, its axis an eigenvector of the
  // axial moment, its trace the sum of the three moments.
  const std::vector<double> t = valeurs(calcule(*item(inertie), entrees(3, 2, 1, {1, 2, 2}, 2), {V(neuf)}));
  const double axial = 2 * pi * (15 * 3.0 + 16) / 30, transverse = 2 * pi * (15 * 3.0 + 5 * 27 + 32 + 20 * 9) / 60;
  EXPECT_NEAR(t[0] + t[4] + t[8], axial + 2 * transverse, 1e-10);
  const double e[3] = {1 / 3.0, 2 / 3.0, 2 / 3.0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(t[i + 3 * ((i + 1) % 3)], t[(i + 1) % 3 + 3 * i], 1e-12);
    double Ie = 0;
    for (int j = 0; j < 3; ++j) Ie += t[i + 3 * j] * e[j];
    EXPECT_NEAR(Ie, axial * e[i], 1e-10) << i;
  }
}

TEST(ItemsParticules, RefusDesMassesEtInerties)
{
  const std::string masse = "{ Type= ISMasseParticule }", inertie = "{ Type= ISMatriceInertie }";
  const auto entrees = [](int d, int code, std::vector<double> o) {
    return std::vector<Vue>{V(std::vector<double>(static_cast<std::size_t>(d), 0.0)), S(code), S(1), V(o), S(1)};
  };
  verifieRefus({
      {inertie, entrees(3, 3, {0, 2, 0}), {V(std::vector<double>(9, 0.0))}, "erreur sur la geometrie "},
      {inertie, entrees(2, 3, {0, 2}), {S(0)}, "erreur sur la geometrie "},
      {masse, entrees(3, 5, {0, 2, 0}), {S(0)}, "erreur sur la geometrie"},
      {masse, entrees(2, 0, {0, 2}), {S(0)}, "erreur sur la geometrie "},
      {inertie, entrees(3, 2, {0, 0, 0}), {V(std::vector<double>(9, 0.0))},
       "Erreur : l'item ISMatriceInertie : orientation nulle d'une particule de forme 2 \\(champ parametre 3\\)"},
      {masse, entrees(4, 1, {0, 0, 0, 0}), {S(0)},
       "Erreur : l'item ISMasseParticule : le champ parametre 0 a 4 composantes, il en faut 2 ou 3"},
      {inertie, entrees(3, 1, {0, 0, 0}), {S(0)}, "le champ solution 0 a 1 composantes, il en faut 9"},
      {masse, {V({0, 0}), S(1), S(1), V({0, 0})}, {S(0)}, "attend au moins 5 champs parametres"},
  });
}

TEST(ItemsParticules, DistancesEntreParticules)
{
  const std::string bloc = "{ Type= ISDistanceEntreParticules }";
  // Spheres A and B of radius r, then the mode, the periods and the offset.
  const auto paire = [](std::vector<double> a, std::vector<double> b, double r, int mode, std::vector<double> P,
                        double s) {
    const std::vector<double> zero(a.size(), 0.0);
    return std::vector<Vue>{S(1), V(a), S(r), V(zero), S(1), V(b), S(r), V(zero), S(mode), V(P), S(s)};
  };
  const std::vector<double> P2 = {10, 10}, P3 = {10, 10, 10};
  verifieTable(
      {
          {bloc, paire({0, 0}, {3, 4}, 1, 0, P2, 0), sorties({{7}, {7, 7}}), {3, 0.6, 0.8}},
          // Across the boundary the image at x - 10 overlaps A; no row in
          // mode 1.
          {bloc, paire({0.5, 0}, {9.5, 0}, 1, 1, P2, 0), sorties({{7}, {7, 7}, {7}}), {-1, -1, 0, 7}},
          // In 3D mode 1 the z images are tried, y stays.
          {bloc, paire({0.5, 3, 0.5}, {0.5, 3, 9.5}, 1, 1, P3, 0), sorties({{7}, {7, 7, 7}}), {-1, 0, 0, -1}},
          // Sheared: the offset 23 is brought to 3; the image (5, -0.5) in
          // row -1 is nearest.
          {bloc, paire({5, 0.5}, {8, 9.5}, 0.25, 2, P2, 23), sorties({{7}, {7, 7}, {7}}), {0.5, 0, -1, -1}},
          // Only the gap when one output is given.
          {bloc, paire({5, 0.5}, {8, 9.5}, 0.25, 2, P2, 23), sorties({{7}}), {0.5}},
          // An offset equal to Px stays Px: (35, 9.5) reaches A through
          // x - 20 - 10. Just above Px + 1e-5 it becomes 2e-5, and no image
          // comes that close.
          {bloc, paire({5, 0.5}, {35, 9.5}, 0.25, 2, P2, 10), sorties({{7}, {7, 7}, {7}}), {0.5, 0, -1, -1}},
          // Equal gaps: B itself (x = 0) comes before its image at x = 10.
          {bloc, paire({5, 0}, {0, 0}, 1, 1, P2, 0), sorties({{7}, {7, 7}}), {3, -1, 0}},
          // Sheared 3D: the z image of the row below.
          {bloc, paire({5, 0.5, 0.5}, {8, 9.5, 9.5}, 0.25, 2, P3, 3), sorties({{7}, {7, 7, 7}, {7}}),
           {std::sqrt(2.0) - 0.5, 0, -std::sqrt(0.5), -std::sqrt(0.5), -1}},
          // One particle twice: the large gap everywhere, row 0.
          {bloc, paire({1, 2}, {1, 2}, 1, 2, P2, 0), sorties({{7}, {7, 7}, {7}}), {2e10, 2e10, 2e10, 0}},
          // A mode above 2 takes no image but still writes row 0.
          {bloc, paire({0.5, 0}, {9.5, 0}, 1, 3, P2, 0), sorties({{7}, {7, 7}, {7}}), {7, 1, 0, 0}},
      },
      1e-12);
  // Just above Px + 1e-5 the offset is reduced: no image reaches A.
  const std::vector<double> r = valeurs(calcule(*item(bloc), paire({5, 0.5}, {35, 9.5}, 0.25, 2, P2, 10 + 2e-5),
                                                sorties({{7}, {7, 7}, {7}})));
  EXPECT_GT(r[0], 5.0);
  // An offset of 1e17 periods, where subtracting one period changes nothing,
  // is reduced in a few steps; a period of 0 stops the item. Both loops would
  // never end period by period.
  EXPECT_EQ(valeurs(calcule(*item(bloc), paire({5, 0.5}, {8, 9.5}, 0.25, 2, P2, 3 + 1e18), sorties({{7}}))).size(), 1u);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        calcule(*item(bloc), paire({5, 0.5}, {8, 9.5}, 0.25, 2, {0, 10}, 23), sorties({{7}}));
      },
      testing::ExitedWithCode(1), "Erreur : l'item ISDistanceEntreParticules : la periode 0 du decalage doit etre positive");

  // A fibre pair: the gap of the skeleton rules.
  verifieTable({{bloc,
                 {S(2), V({0, 0}), S(0.5), V({4, 0}), S(2), V({5, 0}), S(0.5), V({4, 0}), S(0), V(P2), S(0)},
                 sorties({{7}}),
                 {0}}});
}

TEST(ItemsParticules, CorrectionEtCoefficient)
{
  verifieTable({
      {"{ Type= ISCorrectionDistanceAB }", {V({0, 0}), V({1, 0}), V({2, 0}), S(0)}, {S(7)}, {-1}},
      {"{ Type= ISCorrectionDistanceAB }", {V({0, 0}), V({1, 0}), V({2, 0}), S(0), V({2})}, {S(7)}, {0}},
      // The second of two directions, with its own m.
      {"{ Type= ISCorrectionDistanceAB }",
       {V({0, 0, 0}), V({1, 0, 0, 0.6, 0.8, 0}), V({2, 4, 0}), S(1), V({0, 3})},
       {S(7)},
       {-0.5 * (2 * 0.6 + 4 * 0.8) + 1.5 * 0.6}},
      {"{ Type= ISCoefficientInteraction }",
       {S(1), V({0, 0}), S(1), V({0, 0}), S(2), V({9, 9}), S(1), V({1, 0})},
       {S(7)},
       {-std::pow(2.0, -1.5)}},
      {"{ Type= ISCoefficientInteraction }",
       {S(1), V({0, 0, 0}), S(1), V({0, 0, 0}), S(1), V({9, 9, 9}), S(1), V({0, 0, 0})},
       {S(7)},
       {-4}},
  });
  verifieRefus({{"{ Type= ISCorrectionDistanceAB }", {V({0, 0}), V({1, 0}), V({2, 0}), S(1)}, {S(7)},
                 "Erreur : l'item ISCorrectionDistanceAB : direction 1 demandee, le champ parametre 1 en a 1"},
                // Zero radii gave -inf in 2-D and 0/0 in 3-D.
                {"{ Type= ISCoefficientInteraction }",
                 {S(1), V({0, 0}), S(0), V({0, 0}), S(2), V({9, 9}), S(0), V({1, 0})},
                 {S(7)},
                 "Erreur : l'item ISCoefficientInteraction : rayon 0 d'une particule \\(champ parametre 2\\)"},
                {"{ Type= ISCoefficientInteraction }",
                 {S(1), V({0, 0, 0}), S(1), V({0, 0, 0}), S(1), V({9, 9, 9}), S(-1), V({0, 0, 0})},
                 {S(7)},
                 "rayon -1 d'une particule \\(champ parametre 6\\), il doit etre positif"}});
}

TEST(ItemsParticules, Parois)
{
  const double r3 = std::sqrt(3.0);
  const std::string couette =
      "{ Type= ISCLCouetteTaylor } { RayonInterieur= 1 } { RayonExterieur= 3 } { Decalage= 0.1 }";
  const auto plan2D = [](int code, double x, double y) {
    return std::vector<Vue>{S(code), V({x, y}), S(1), V({1, 0}), V({0, 0}), V({1, 0})};
  };
  const auto boule = [](double x, double y, double z) {
    return std::vector<Vue>{V({x, y, z}), S(1), V({0, 0, 0}), S(2), S(1)};
  };
  const auto cylindre = [](std::vector<double> c, double R, double t) {
    return std::vector<Vue>{V(c), S(1), V({0, 0}), S(R), S(t)};
  };
  const auto couche = [](int code, double x, double y) { return std::vector<Vue>{V({x, y}), S(code), S(0.1)}; };
  const auto sphere = [](std::vector<double> c) { return std::vector<Vue>{V(c), S(1), S(0.5), V({0, 0, 0})}; };
  // The fibre of length 1 along x at (2.9, 0): its end at 3.4 lies beyond
  // the outer wall; it slides back by the root below.
  const double a = std::sqrt((3.4 * 3.4 - 2.9 * 2.9) / (2 * 3.4));
  verifieTable(
      {
          {"{ Type= ISCLPlan }", plan2D(1, 3, 0.5), {V({7, 7})}, {3, 1}},
          {"{ Type= ISCLPlan }", plan2D(1, 3, 4), {V({7, 7})}, {3, 4}},
          {"{ Type= ISCLPlan }", plan2D(2, 3, 0.5), {V({7, 7})}, {7, 7}},
          {"{ Type= ISCLPlan }",
           {S(1), V({0, 0, -0.5}), S(1), V({0, 0, 0}), V({0, 0, 0}), V({1, 0, 0}), V({0, 1, 0})},
           {V({7, 7, 7})},
           {0, 0, -1}},
          {"{ Type= ISCLBoule }", boule(1, 1.5, 0), {V({7, 7, 7})}, {7, r3, 7}},
          {"{ Type= ISCLBoule }", boule(1, -1.5, 0), {V({7, 7, 7})}, {7, -r3, 7}},
          {"{ Type= ISCLBoule }", boule(0, 3, 0), {V({7, 7, 7})}, {7, 7, 7}},
          // Beside the ball, further from its vertical axis than R: no point
          // above or below, the sphere stays.
          {"{ Type= ISCLBoule }", boule(2.1, 0, 0), {V({7, 7, 7})}, {7, 7, 7}},
          {"{ Type= ISCLCylindre }", cylindre({0, -1.8}, 2, 0.5), {V({7, 7})}, {0, -2}},
          {"{ Type= ISCLCylindre }", cylindre({1.2, 1.6, 7}, 2, 0.5), {V({7, 7, 7})}, {1.2, 1.6, 7}},
          {"{ Type= ISCLCylindre }", cylindre({0, 1}, 2, 0.5), {V({7, 7})}, {7, 7}},
          {"{ Type= ISCLCylindre }", cylindre({0, 0}, 0.1, 1), {V({7, 7})}, {7, 7}},
          {"{ Type= ISCLThinLayer }", couche(1, 5, 0.8), {V({7, 7})}, {7, 0.75}},
          {"{ Type= ISCLThinLayer }", couche(1, 5, 0.5), {V({7, 7})}, {7, 7}},
          {"{ Type= ISCLThinLayer }", couche(2, 5, 0.8), {V({7, 7})}, {7, 7}},
          {"{ Type= ISCLThinLayer1 }", couche(1, 9, 0.55), {V({7, 7})}, {7, 0.5}},
          {couette, sphere({2.8, 0, 5}), {V({7, 7, 7})}, {2.4, 0, 5}},
          {couette, sphere({1.2, 0, 5}), {V({7, 7, 7})}, {1.6, 0, 5}},
          {couette, sphere({-1.2, 0, 5}), {V({7, 7, 7})}, {-1.6, 0, 5}},
          {couette, sphere({0, 2, 5}), {V({7, 7, 7})}, {0, 2, 5}},
          // A centre on the axis: copied unchanged.
          {couette, sphere({0, 0, 5}), {V({7, 7, 7})}, {0, 0, 5}},
          {couette, {V({2.9, 0}), S(2), S(0.5), V({1, 0})}, {V({7, 7})}, {2.9 - a, 0}},
          {couette, {V({2, 0}), S(2), S(0.5), V({1, 0})}, {V({7, 7})}, {2, 0}},
          {couette, {V({2.9, 0}), S(3), S(0.5), V({1, 0})}, {V({7, 7})}, {2.9, 0}},
      },
      1e-12);

  struct Profil {
    double x, fin, polynome;
  };
  for (const Profil& p : std::vector<Profil>{{0, 1, 1}, {2, 1, 1}, {5, 0.75, 0.75}, {8, 0.5, 0.5}, {9, 0.5, 0.5}}) {
    EXPECT_NEAR(nuv::ISCLThinLayer::profil(p.x), p.fin, 1e-15) << p.x;
    EXPECT_NEAR(nuv::ISCLThinLayer1::profil(p.x), p.polynome, 1e-12) << p.x;
  }
  // Inside, the quintic is 1 - S(u)/2, S(u) = 10u^3 - 15u^4 + 6u^5.
  for (double x : {2.5, 3.7, 6.1, 7.9}) {
    const double u = (x - 2) / 6;
    EXPECT_NEAR(nuv::ISCLThinLayer1::profil(x), 1 - 0.5 * (10 * u * u * u - 15 * u * u * u * u + 6 * std::pow(u, 5)),
                1e-12)
        << x;
    EXPECT_NEAR(nuv::ISCLThinLayer::profil(x), 0.75 + 0.25 * std::cos(pi * (x / 6 - 1.0 / 3)), 1e-15) << x;
  }

  verifieRefus({
      {"{ Type= ISCLCouetteTaylor } { RayonInterieur= 1 } { RayonExterieur= 3 }", sphere({0, 0, 0}), {V({7, 7, 7})},
       "Probleme : le parametre  Decalage n'est pas donne "},
      {"{ Type= ISCLCouetteTaylor } { RayonInterieur= 1 } { Decalage= 0.1 }", sphere({0, 0, 0}), {V({7, 7, 7})},
       "Probleme : le parametre  RayonExterieur n'est pas donne "},
      {"{ Type= ISCLCouetteTaylor } { RayonExterieur= 3 } { Decalage= 0.1 }", sphere({0, 0, 0}), {V({7, 7, 7})},
       "Probleme : le parametre  RayonInterieur n'est pas donne "},
      {couette, {V({2, 0}), S(2), S(0.5), V({0, 0})}, {V({7, 7})},
       "Erreur : l'item ISCLCouetteTaylor : orientation nulle d'une particule de forme 2 \\(champ parametre 3\\)"},
      {"{ Type= ISCLPlan }", {S(1), V({0, 0, 0}), S(1), V({0, 0, 0}), V({0, 0, 0}), V({1, 0, 0})}, {V({7, 7, 7})},
       "attend au moins 7 champs parametres"},
      {"{ Type= ISCLPlan }", {S(1), V({3, 0.5}), S(1), V({0, 0}), V({0, 0}), V({0, 0})}, {V({7, 7})},
       "Erreur : l'item ISCLPlan : direction de paroi nulle \\(champ parametre 5\\)"},
      {"{ Type= ISCLBoule }", {V({0, 0, 0}), S(1), V({0, 0}), S(2), S(1)}, {V({7, 7, 7})},
       "le champ parametre 2 a 2 composantes, il en faut 3"},
  });
}

namespace {

// A pair at positions 0 and 1 without images, then codes, radii and
// orientations.
std::vector<Vue> paire2D(std::vector<double> a, std::vector<double> b, int codeA, int codeB, double ra, double rb,
                         std::vector<double> oa = {0, 0}, std::vector<double> ob = {0, 0})
{
  return {V(a), V(b), S(codeA), S(codeB), S(ra), S(rb), V(oa), V(ob)};
}

const std::string contact = "{ Type= ISInteractions } { Dimension= 2 } { TypeInteraction= 1 } "
                            "{ ToleranceParticules= 0.25 } { FacteurForce= 2 }";
const std::string lubrification = "{ Type= ISInteractions } { Dimension= 2 } { TypeInteraction= 2 } "
                                  "{ ToleranceParticules= 1 }";
const std::string avecCouple = "{ Type= ISInteractions } { Dimension= 2 } { TypeInteraction= 1 } "
                               "{ ToleranceParticules= 1 } { Couple= 1 }";

} // namespace

TEST(ItemsParticules, LoisDeContactEtDeLubrification)
{
  const std::vector<Vue> force = {V({7, 7})}, forceEtCouple = {V({7, 7}), S(7)};
  const double d = 1 / std::sqrt(2.0), f = (2 - d) * (2 - d);
  verifieTable(
      {
          // Law 1 (radii 0.5, tolerance 0.25, factor 2): nothing at a gap
          // equal to the tolerance, the factor along A to B at zero gap.
          {contact, paire2D({0, 0}, {1.25, 0}, 1, 1, 0.5, 0.5), force, {0, 0}},
          {contact, paire2D({0, 0}, {1, 0}, 1, 1, 0.5, 0.5), force, {2, 0}},
          {contact, paire2D({0, 0}, {1.125, 0}, 1, 1, 0.5, 0.5), force, {0.5, 0}},
          // Swapping A and B reverses the force.
          {contact, paire2D({1.125, 0}, {0, 0}, 1, 1, 0.5, 0.5), force, {-0.5, 0}},
          {contact, paire2D({0, 0}, {0, -1}, 1, 1, 0.5, 0.5), force, {0, -2}},
          // Centres 1e-5 apart or closer: no force.
          {contact, paire2D({0, 0}, {1e-5, 0}, 1, 1, 0.5, 0.5), force, {0, 0}},
          {"{ Type= ISInteractions } { Dimension= 2 } { TypeInteraction= 1.7 } { ToleranceParticules= 0.25 } "
           "{ FacteurForce= 2 }", paire2D({0, 0}, {1.125, 0}, 1, 1, 0.5, 0.5), force, {0.5, 0}},
          {"{ Type= ISInteractions } { Dimension= 2 } { TypeInteraction= 3 } { ToleranceParticules= 1 }",
           paire2D({0, 0}, {1, 0}, 1, 1, 0.5, 0.5), force, {0, 0}},
          // Law 2 (radii 2.5, so (ra + rb)/20 = 0.25; tolerance 1): nothing
          // at the gap 0.25, -0.5 (1 - x/g) / g^2 above it, 0.5 (1 - x/g) / g^4
          // below; nothing at contact, where the law has no value.
          {lubrification, paire2D({0, 0}, {5.25, 0}, 1, 1, 2.5, 2.5), force, {0, 0}},
          {lubrification, paire2D({0, 0}, {5.5, 0}, 1, 1, 2.5, 2.5), force, {-1, 0}},
          {lubrification, paire2D({0, 0}, {5.125, 0}, 1, 1, 2.5, 2.5), force, {-2048, 0}},
          {lubrification, paire2D({0, 0}, {5, 0}, 1, 1, 2.5, 2.5), force, {0, 0}},
          {lubrification, paire2D({0, 0}, {6.5, 0}, 1, 1, 2.5, 2.5), force, {0, 0}},
          // A sphere against a fibre always takes law 1.
          {lubrification, paire2D({0, 2}, {0, 0}, 1, 2, 1, 0.5, {0, 0}, {4, 0}), force, {0, -0.25}},
          // Beyond the fibre's end: the axial coordinate stops at 2.5.
          {lubrification, paire2D({3, 0}, {0, 0}, 1, 2, 1, 0.5, {0, 0}, {4, 0}), force, {-4, 0}},
          // The sphere's centre on the fibre's axis: no direction, no force.
          {lubrification, paire2D({1, 0}, {0, 0}, 1, 2, 1, 0.5, {0, 0}, {4, 0}), force, {0, 0}},
          // Torques: the sphere's force about the fibre's centre; a fibre
          // against a sphere gets the opposite force and no torque.
          {avecCouple, paire2D({2, 1.25}, {0, 0}, 1, 2, 1, 0.5, {0, 0}, {4, 0}), forceEtCouple, {0, -1.5625, -3.125}},
          {avecCouple, paire2D({0, 0}, {2, 1.25}, 2, 1, 0.5, 1, {4, 0}, {0, 0}), forceEtCouple, {0, 1.5625, 0}},
          {avecCouple, paire2D({0, 0}, {1.5, 0}, 1, 1, 0.5, 0.5), forceEtCouple, {0.25, 0, 0}},
          {"{ Type= ISInteractions } { Dimension= 2 } { TypeInteraction= 1 } { ToleranceParticules= 1 } "
           "{ Couple= 0.999 }", paire2D({2, 1.25}, {0, 0}, 1, 2, 1, 0.5, {0, 0}, {4, 0}), forceEtCouple,
           {0, -1.5625, 7}},
          // Crossing fibres: between the closest axis points, B's clamped to
          // its end; the torque about A's centre.
          {avecCouple, paire2D({0, 0}, {1, 1.5}, 2, 2, 0.5, 0.5, {4, 0}, {0, 2}), forceEtCouple, {0, 2.25, 2.25}},
          // Parallel fibres: A's point facing B's centre.
          {avecCouple, paire2D({0, 0}, {1, 0.8}, 2, 2, 0.5, 0.5, {4, 0}, {4, 0}), forceEtCouple, {0, 1.44, 1.44}},
          // Parallel through rounding (a zero cross product, |ua.ub| not
          // exactly 1): the parallel rule, not a division by 1 - c^2 ~ 0.
          {avecCouple, paire2D({0, 0}, {0, 1}, 2, 2, 0.5, 0.5, {2, 2}, {2, 2}), forceEtCouple, {-f * d, f * d, f * d}},
          // Fibres further apart than their half lengths, radii and
          // tolerance: nothing.
          {avecCouple, paire2D({0, 0}, {6, 0}, 2, 2, 0.5, 0.5, {4, 0}, {4, 0}), forceEtCouple, {0, 0, 0}},
      },
      1e-9);

  // Shapes other than spheres and fibres: the three lines, then no force.
  std::unique_ptr<ItemSolveur> it = item(avecCouple);
  testing::internal::CaptureStdout();
  const std::vector<double> r = valeurs(calcule(*it, paire2D({0, 0}, {1, 0}, 3, 1, 0.5, 0.5), forceEtCouple));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "probleme de geometrie\ngeometrie1 = 3\ngeometrie2 = 1\n");
  attendVecteur(r, {0, 0, 0});
}

TEST(ItemsParticules, ImagesDesForces)
{
  const auto pair = [](int k, std::vector<double> a, std::vector<double> b, std::vector<double> P, double o) {
    std::vector<Vue> e = {V(a), V(b)};
    if (k >= 1) e.push_back(V(P));
    if (k == 2) e.push_back(S(o));
    const std::vector<double> zero(a.size(), 0.0);
    for (Vue x : {S(1), S(1), S(0.5), S(0.5), V(zero), V(zero)}) e.push_back(x);
    return e;
  };
  const auto bloc = [](int d, int k) {
    return "{ Type= ISInteractions } { Dimension= " + std::to_string(d) +
           " } { TypeInteraction= 1 } { ToleranceParticules= 0.25 } { Periodicite= " + std::to_string(k) + " }";
  };
  const std::vector<double> P2 = {10, 10}, P3 = {10, 10, 10};
  verifieTable(
      {
          // The image of A at x - 10 touches B: (0.45)^2 / 0.25^2 = 3.24.
          {bloc(2, 1), pair(1, {9.6, 0}, {0.4, 0}, P2, 0), {V({7, 7})}, {3.24, 0}},
          // Mode 1 shifts x only, in three dimensions too.
          {bloc(3, 1), pair(1, {0.5, 0.5, 9.6}, {0.5, 0.5, 0.4}, P3, 0), {V({7, 7, 7})}, {0, 0, 0}},
          {bloc(3, 2), pair(2, {0.5, 0.5, 9.6}, {0.5, 0.5, 0.4}, P3, 0), {V({7, 7, 7})}, {0, 0, 3.24}},
          // The offset 35 is brought to 5: the row below, shifted by -5.
          {bloc(2, 2), pair(2, {5, 9.6}, {0, 0.4}, P2, 35), {V({7, 7})}, {0, 3.24}},
          {bloc(2, 0), pair(0, {5, 9.6}, {0, 0.4}, P2, 0), {V({7, 7})}, {0, 0}},
      },
      1e-9);
}

TEST(ItemsParticules, ForcesDesParois)
{
  const std::string paroi2D = "{ Type= ISInteractions } { Dimension= 2 } { ToleranceParoi= 0.5 } { Couple= 1 } "
                              "{ Periodicite= 7 } { ToleranceParticules= 3 }";
  const std::string paroi3D = "{ Type= ISInteractions } { Dimension= 3 } { ToleranceParoi= 0.5 } { Couple= 1 }";
  const auto paroi = [](int code, double r, std::vector<double> o, double s, std::vector<double> n, double s1,
                        std::vector<double> n1, double s2, std::vector<double> n2) {
    return std::vector<Vue>{V(o), S(code), S(r), V(o), S(s), V(n), S(s1), V(n1), S(s2), V(n2)};
  };
  verifieTable(
      {
          // Within the tolerance of the wall, (e - tw)^2 / tw^2 against n.
          {paroi2D, paroi(1, 1, {0, 0}, 1.25, {0, 1}, 0, {0, 0}, 0, {0, 0}), {V({7, 7}), S(7)}, {0, -0.25, 0}},
          {paroi2D, paroi(1, 1, {0, 0}, -1.25, {0, 1}, 0, {0, 0}, 0, {0, 0}), {V({7, 7}), S(7)}, {0, -0.25, 0}},
          {paroi2D, paroi(1, 1, {0, 0}, 3, {0, 1}, 0, {0, 0}, 0, {0, 0}), {V({7, 7}), S(7)}, {0, 0, 0}},
          // A fibre adds its two ends; the torque is theirs about its centre.
          {paroi2D, paroi(2, 0.5, {2, 0}, 10, {0, 1}, 0.75, {0, 1}, 0.5, {0, 1}), {V({7, 7}), S(7)}, {0, -1.25, 0.75}},
          {paroi3D, paroi(2, 0.5, {0, 0, 2}, 10, {1, 0, 0}, 0.5, {1, 0, 0}, 10, {1, 0, 0}), {V({7, 7, 7}), V({7, 7, 7})},
           {-1, 0, 0, 0, -1, 0}},
          {paroi2D, paroi(3, 1, {0, 0}, 1.25, {0, 1}, 0, {0, 0}, 0, {0, 0}), {V({7, 7}), S(7)}, {0, 0, 0}},
      },
      1e-12);
  // A sphere needs no end entries.
  verifieTable({{paroi2D, {V({0, 0}), S(1), S(1), V({0, 0}), S(1.25), V({1, 0})}, {V({7, 7}), S(7)}, {-0.25, 0, 0}}});
}

TEST(ItemsParticules, RefusDesInteractions)
{
  const std::string paire = "{ Type= ISInteractions } { TypeInteraction= 1 } { ToleranceParticules= 1 }";
  verifieRefus({
      {paire, paire2D({0, 0}, {1, 0}, 1, 1, 1, 1), {V({7, 7})}, "Erreur : ISInteractions sans cle Dimension"},
      {"{ Type= ISInteractions } { Dimension= 2 } { TypeInteraction= 1 }", paire2D({0, 0}, {1, 0}, 1, 1, 1, 1),
       {V({7, 7})}, "Erreur : ISInteractions sans cle ToleranceParticules"},
      // Wall mode reads its own tolerance only.
      {"{ Type= ISInteractions } { Dimension= 2 } { ToleranceParticules= 1 }", paire2D({0, 0}, {1, 0}, 1, 1, 1, 1),
       {V({7, 7})}, "Erreur : ISInteractions sans cle ToleranceParoi"},
      {"{ Type= ISInteractions } { Dimension= 2 } { TypeInteraction= 1 } { ToleranceParticules= 0 }",
       paire2D({0, 0}, {1, 0}, 1, 1, 1, 1), {V({7, 7})},
       "Erreur : ISInteractions : ToleranceParticules 0, il faut une valeur positive"},
      {"{ Type= ISInteractions } { Dimension= 2 } { ToleranceParoi= -1 }", paire2D({0, 0}, {1, 0}, 1, 1, 1, 1),
       {V({7, 7})}, "Erreur : ISInteractions : ToleranceParoi -1, il faut une valeur positive"},
      {paire + " { Dimension= 4 }", paire2D({0, 0}, {1, 0}, 1, 1, 1, 1), {V({7, 7})},
       "Erreur : ISInteractions : Dimension 4, il faut 2 ou 3"},
      {paire + " { Dimension= 2 } { Periodicite= 3 }", paire2D({0, 0}, {1, 0}, 1, 1, 1, 1), {V({7, 7})},
       "Erreur : ISInteractions : Periodicite 3, il faut 0, 1 ou 2"},
      {paire + " { Dimension= 2 } { Periodicite= 1 }", paire2D({0, 0}, {1, 0}, 1, 1, 1, 1), {V({7, 7})},
       "attend au moins 9 champs parametres"},
      {paire + " { Dimension= 3 }", paire2D({0, 0}, {1, 0}, 1, 1, 1, 1), {V({7, 7, 7})},
       "le champ parametre 0 a 2 composantes, il en faut 3"},
      {paire + " { Dimension= 2 } { Couple= 1 }", paire2D({0, 0}, {1, 0}, 1, 1, 1, 1), {V({7, 7})},
       "attend au moins 2 champs solutions"},
      {paire + " { Dimension= 2 }", paire2D({0, 0}, {1, 0}, 1, 2, 1, 1), {V({7, 7})},
       "Erreur : l'item ISInteractions : orientation nulle d'une particule de forme 2 \\(champ parametre 7\\)"},
      {"{ Type= ISInteractions } { Dimension= 2 } { ToleranceParoi= 1 }",
       {V({0, 0}), S(2), S(1), V({0, 0}), S(1), V({1, 0}), S(1), V({1, 0}), S(1), V({1, 0})}, {V({7, 7})},
       "orientation nulle d'une particule de forme 2 \\(champ parametre 3\\)"},
  });
  // An item made by default has no dimension: its sweep is refused.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        std::unique_ptr<ItemSolveur> it(ItemSolveur::creeItemSolveurParNom("ISInteractions"));
        calcule(*it, paire2D({0, 0}, {1, 0}, 1, 1, 1, 1), {V({7, 7})});
      },
      testing::ExitedWithCode(1), "Erreur : ISInteractions : Dimension 0, il faut 2 ou 3");
}

TEST(ItemsParticules, IndicatricesDesFormes)
{
  const std::string bloc = "{ Type= ISDiscret2Continu }";
  const auto point = [](int code, std::vector<double> x) {
    return std::vector<Vue>{V({0, 0, 0}), V(x), S(code), S(1), V({4, 0, 0}), S(0)};
  };
  const double r2 = std::sqrt(2.0);
  verifieTable({
      {bloc, point(0, {0, 0, 0}), {S(7)}, {-1e10}},
      {bloc, point(1, {0, 0, 0}), {S(7)}, {1}},
      {bloc, point(1, {0, 0.6, 0.8}), {S(7)}, {0}},
      // Code 2: beyond the end by 0.5, beside the axis at 0.5.
      {bloc, point(2, {2.5, 0, 0}), {S(7)}, {0.5}},
      {bloc, point(2, {1, 0.5, 0}), {S(7)}, {0.5}},
      // Code 3: the smaller margin inside, minus the distance to the rim
      // outside both, one margin when outside the other only.
      {bloc, point(3, {1, 0.5, 0}), {S(7)}, {0.5}},
      {bloc, point(3, {3, 2, 0}), {S(7)}, {-r2}},
      {bloc, point(3, {1, 2, 0}), {S(7)}, {-1}},
      {bloc, point(3, {3, 0.5, 0}), {S(7)}, {-1}},
      {bloc, point(3, {1, 1, 0}), {S(7)}, {0}},
      // Code 4: 0 at the tip, the half length at the centre.
      {bloc, point(4, {2, 0, 0}), {S(7)}, {0}},
      {bloc, point(4, {0, 0, 0}), {S(7)}, {2}},
      {bloc, point(4, {0, 0.5, 0}), {S(7)}, {1}},
      {bloc, point(-1, {0, 0, 0}), {S(7)}, {0}},
      {bloc, point(5, {0, 0, 0}), {S(7)}, {0}},
  });
  verifieRefus({{bloc, {V({0, 0}), V({0, 0}), S(2), S(1), V({0, 0}), S(0)}, {S(7)},
                 "orientation nulle d'une particule de forme 2 \\(champ parametre 4\\)"},
                // An ellipsoid of radius 0 gave 0 x inf = NaN on its axis.
                {bloc, {V({0, 0, 0}), V({0, 0, 0}), S(4), S(0), V({4, 0, 0}), S(0)}, {S(7)},
                 "Erreur : l'item ISDiscret2Continu : rayon 0 d'une particule \\(champ parametre 3\\)"}});
  EXPECT_NEAR(nuv::ISDiscret2Continu::volume(3, 2, 1, 0), nuv::ISDiscret2Continu::volume(3, 1, 1, 0), 1e-12);
  EXPECT_NEAR(nuv::ISDiscret2Continu::volume(2, 2, 0.5, 0), nuv::ISDiscret2Continu::volume(2, 1, 0.5, 0), 1e-12);
}

TEST(ItemsParticules, DensitesEtRotations)
{
  const std::string tout = "{ Type= ISDiscret2Continu } { Force= 1 } { Couple= 1 }";
  const auto point3D = [](int code, std::vector<double> x, std::vector<double> F) {
    return std::vector<Vue>{V({0, 0, 0}), V(x), S(code), S(1), V({4, 0, 0}), S(0), V({1, 1, 1}), S(0), V(F),
                            V({0, 0, 1})};
  };
  const std::vector<Vue> sorties3D = {S(7), V({7, 7, 7}), V({7, 7, 7})};
  const double v1 = 4.188790133333333;
  verifieTable(
      {
          {tout, point3D(1, {0.5, 0, 0}, {v1, 0, 2 * v1}), sorties3D, {0.5, 1, 0, 2, 0, 0.5, 0}},
          // On the surface the indicator is 0: no density, no rotation.
          {tout, point3D(1, {1, 0, 0}, {v1, 0, 0}), sorties3D, {0, 0, 0, 0, 0, 0, 0}},
          // Cylinder and spheroid: their volumes 4 pi and 8 pi / 3.
          {tout, point3D(3, {0, 0, 0}, {4 * pi, 0, 0}), sorties3D, {1, 1, 0, 0, 0, 0, 0}},
          {tout, point3D(4, {0, 0, 0}, {8 * pi / 3, 0, 0}), sorties3D, {2, 1, 0, 0, 0, 0, 0}},
          // A 2D fibre of length 2: area 2 L r + 3.1415926 r^2; the rotation
          // of the scalar torque 2 at (0.5, 0.25).
          {tout,
           {V({0, 0}), V({0.5, 0.25}), S(2), S(1), V({2, 0}), S(0), V({1, 1}), S(0), V({7.1415926, 0}), S(2)},
           {S(7), V({7, 7}), V({7, 7})},
           {0.75, 1, 0, -0.5, 1}},
          // "Couple" without "Force": outputs 1 and 2 untouched.
          {"{ Type= ISDiscret2Continu } { Couple= 1 }", point3D(1, {0.5, 0, 0}, {v1, 0, 0}), sorties3D,
           {0.5, 7, 7, 7, 7, 7, 7}},
      },
      1e-12);
}

TEST(ItemsParticules, ImagesDesIndicatrices)
{
  const std::string bloc = "{ Type= ISDiscret2Continu } { Force= 1 } { Couple= 1 }";
  const auto sphere = [](std::vector<double> c, std::vector<double> x, int mode, double o) {
    const bool d3 = c.size() == 3;
    return std::vector<Vue>{V(c), V(x), S(1), S(0.5), V(std::vector<double>(c.size(), 0.0)), S(mode),
                            V(std::vector<double>(c.size(), 10.0)), S(o), V(std::vector<double>(c.size(), 0.0)),
                            d3 ? V({0, 0, 0}) : S(0)};
  };
  const std::vector<Vue> s2 = {S(7), V({7, 7}), V({7, 7})}, s3 = {S(7), V({7, 7, 7}), V({7, 7, 7})};
  verifieTable(
      {
          {bloc, sphere({0.1, 5}, {9.9, 5}, 1, 0), s2, {0.3, 0, 0, 0, 0}},
          // Mode 1 in two dimensions shifts x only; in three, z as well.
          {bloc, sphere({0.1, 5}, {0.1, 14.9}, 1, 0), s2, {-9.4, 0, 0, 0, 0}},
          {bloc, sphere({0, 0, 0.1}, {0, 0, 9.9}, 1, 0), s3, {0.3, 0, 0, 0, 0, 0, 0}},
          // Sheared 3D: the row below is tried, the row above never.
          {bloc, sphere({0, 0.1, 0}, {0, 9.9, 0}, 2, 0), s3, {0.3, 0, 0, 0, 0, 0, 0}},
          {bloc, sphere({0, 9.9, 0}, {0, 0.1, 0}, 2, 0), s3, {-9.3, 0, 0, 0, 0, 0, 0}},
          // The offset 15 is brought to 5.
          {bloc, sphere({15, 0.1}, {0, 9.9}, 2, 15), s2, {0.3, 0, 0, 0, 0}},
      },
      1e-9);
  // The density and rotation come from the winning image.
  verifieTable({{bloc,
                 {V({0.1, 5}), V({9.9, 5}), S(1), S(0.5), V({0, 0}), S(1), V({10, 10}), S(0),
                  V({3.1415926 * 0.25, 0}), S(1)},
                 s2,
                 {0.3, 1, 0, 0, -0.2}}},
               1e-9);
}

TEST(ItemsParticules, RecouvrementsEntreParticules)
{
  const auto paire = [](std::vector<double> a, std::vector<double> b, double r, double o = 0) {
    const std::vector<double> zero(a.size(), 0.0);
    return std::vector<Vue>{S(1), V(a), S(r), V(zero), S(1), V(b), S(r), V(zero),
                            V(std::vector<double>(a.size(), 10.0)), S(o)};
  };
  const std::string sans = "{ Type= ISRecouvrementEntreParticules }";
  const std::string p1 = sans + " { Periodicite= 1 }", p2 = sans + " { Periodicite= 2 }";
  const std::vector<Vue> s2 = {V({7, 7}), V({7, 7})}, s3 = {V({7, 7, 7}), V({7, 7, 7})};
  verifieTable(
      {
          {sans, paire({0, 0}, {1.8, 0}, 1), s2, {-0.1, 0, 0, 0}},
          {sans + " { DistanceMin= 0.2 }", paire({0, 0}, {1.8, 0}, 1), s2, {-0.2, 0, 0, 0}},
          {sans, paire({0, 0}, {1.8, 0}, 1), s2, {-0.1, 0, 0, 0}},
          // B overlaps A only through its image at x - 10.
          {p1, paire({0.5, 0}, {9.7, 0}, 1), s2, {0.6, 0, 0, 0}},
          {sans, paire({0.5, 0}, {9.7, 0}, 1), s2, {0, 0, 0, 0}},
          // Equal corrections from B and its image at x + 10: B's stays.
          {p1, paire({5, 0}, {0, 0}, 3), s2, {0.5, 0, 0, 0}},
          // Mode 1 never shifts z; mode 2 does.
          {p1, paire({0, 0, 0.2}, {0, 0, 9.9}, 0.25), s3, {0, 0, 0, 0, 0, 0}},
          {p2, paire({0, 0, 0.2}, {0, 0, 9.9}, 0.25), s3, {0, 0, 0.1, 0, 0, 0}},
          // The offset 15 is brought to 5: the image of B at x - 5 + 20 reaches A.
          {p2, paire({0, 0.2}, {-15, 9.9}, 0.25, 15), s2, {0, 0.1, 0, 0}},
          // One particle twice: nothing.
          {p1, paire({1, 1}, {1, 1}, 1), s2, {0, 0, 0, 0}},
      },
      1e-12);
  // A fibre turns away from a sphere.
  const double n = std::sqrt(1.09);
  verifieTable({{sans,
                 {S(2), V({0, 0}), S(0.5), V({4, 0}), S(1), V({1, 1}), S(1), V({0, 0}), V({10, 10}), S(0)},
                 s2,
                 {0, 0, 4 / n - 4, -1.2 / n}}},
               1e-12);
  verifieRefus({{sans, {S(2), V({0, 0}), S(0.5), V({0, 0}), S(1), V({1, 1}), S(1), V({0, 0})}, s2,
                 "orientation nulle d'une particule de forme 2 \\(champ parametre 3\\)"},
                {p1, paire({0, 0}, {1, 0}, 1), {V({7, 7})}, "attend au moins 2 champs solutions"}});
}
