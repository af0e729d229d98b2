// The raster screen: its grid (resolutions, thin axes, the point-to-pixel
// rule), drawing meshes, solids and zones (refusals change nothing),
// periodic copies, overlap and fit tests, and the covered fraction of one
// element.
#include "commun/DossierTemporaire.h"
#include "geometrie/ecrans/Ecran.h"
#include "geometrie/ecrans/Forme.h"
#include "geometrie/ecrans/ModifMaillage.h"
#include "geometrie/ecrans/ProjectionEcran.h"
#include "geometrie/zones/Zone.h"
#include "maillage/GenerateurBoite.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using KvPartitionnement::MaillageT;

// The process's part of a generated mesh, all its nodes own.
std::unique_ptr<MaillageT> partie(const MaillageGenere& g)
{
  const int nbVolumes = g.nbLignes() - g.nbFaces;
  return std::make_unique<MaillageT>(1, 0, g.nbNoeuds, g.dimension, nbVolumes, g.nbSommets, g.coordonnees.data(),
                                     g.lignes.data());
}

// One simplex whose box is [0, cotes]: the origin and a vertex on each axis.
MaillageGenere simplexDeBoite(const std::vector<double>& cotes)
{
  MaillageGenere g;
  g.dimension = static_cast<int>(cotes.size());
  g.nbSommets = g.dimension + 1;
  g.nbNoeuds = g.nbSommets;
  g.coordonnees.assign(static_cast<std::size_t>(g.dimension), 0.0);
  for (int v = 0; v < g.dimension; ++v)
    for (int l = 0; l < g.dimension; ++l) g.coordonnees.push_back(l == v ? cotes[l] : 0.0);
  for (int v = 1; v <= g.nbSommets; ++v) g.lignes.push_back(v);
  return g;
}

// A screen over [0, cotes] with n pixels along the largest side; its
// console lines are in `sortie`.
std::unique_ptr<Ecran> ecranSur(const std::vector<double>& cotes, unsigned n, std::string* sortie = nullptr)
{
  const std::unique_ptr<MaillageT> m = partie(simplexDeBoite(cotes));
  testing::internal::CaptureStdout();
  auto e = std::make_unique<Ecran>(n, *m);
  const std::string texte = testing::internal::GetCapturedStdout();
  if (sortie) *sortie = texte;
  return e;
}

std::size_t pixelsAllumes(const Ecran& e)
{
  const std::vector<std::uint8_t> p = e.donnePixels();
  return static_cast<std::size_t>(std::count(p.begin(), p.end(), std::uint8_t(1)));
}

// The mesh of a generated mesh, as a screen object.
std::unique_ptr<ModifMaillage> objet(const MaillageGenere& g)
{
  const int nbVolumes = g.nbLignes() - g.nbFaces;
  std::vector<int> lignes(static_cast<std::size_t>(g.nbSommets), 0);  // row 0 is skipped
  lignes.insert(lignes.end(), g.lignes.begin(), g.lignes.begin() + nbVolumes * g.nbSommets);
  const Maillage m(g.nbNoeuds, g.dimension, nbVolumes, g.nbSommets, 0, lignes.data(), g.coordonnees.data());
  return std::make_unique<ModifMaillage>(m);
}

MaillageGenere triangle(double x0, double y0, double x1, double y1, double x2, double y2)
{
  MaillageGenere g;
  g.dimension = 2;
  g.nbSommets = 3;
  g.nbNoeuds = 3;
  g.coordonnees = {x0, y0, x1, y1, x2, y2};
  g.lignes = {1, 2, 3};
  return g;
}

// x[0] <= seuil, for drawing zones.
class ZoneGauche : public ZoneClasse<ZoneGauche> {
public:
  static const std::string nomClasse;
  static const char* const messageEgalite;
  explicit ZoneGauche(double s = std::numeric_limits<double>::max()) : seuil(s) {}
  void imprimer(std::ostream& flux) const override { imprimerBase(flux); }
  void Lire_MDF(ManagerDeFichier* bloc) override { Zone::Lire_MDF(bloc); }
  bool Contiens_tu(const Vecteur<double>& x) const override { return x[0] <= seuil; }
  bool Contiens_tu(const double* x, unsigned n) const override
  {
    ++questions;
    derniereTaille = n;
    return x[0] <= seuil;
  }
  double seuil;
  mutable int questions = 0;
  mutable unsigned derniereTaille = 0;
};
const std::string ZoneGauche::nomClasse = "ZoneGauche";
const char* const ZoneGauche::messageEgalite = "ZoneGauche :: operator==";

TEST(Ecran, ResolutionPerAxisThinAxesAndRounding)
{
  struct Cas {
    std::vector<double> cotes;
    unsigned n;
    std::vector<unsigned> resolution;
    bool mince;
  };
  const Cas cas[] = {
      {{1, 1, 1}, 10, {10, 10, 10}, false},
      {{2, 1, 0.1}, 10, {10, 5, 1}, true},          // 0.1 / 2 below a tenth: two faces
      {{1, 0.5, 0.25}, 3, {3, 2, 1}, false},        // 1.5 and 0.75 rounded up
      {{1, 1, 1}, 0, {1, 1, 1}, false},             // 0 pixels still gives one step
      {{1, 0.101, 1}, 10, {10, 2, 10}, false},      // just above a tenth
      {{3, 1}, 6, {6, 2, 0}, false},                // 2-D: one layer
      {{4}, 8, {8, 0, 0}, false},                   // 1-D: one row
  };
  for (const Cas& c : cas) {
    std::string sortie;
    const std::unique_ptr<Ecran> e = ecranSur(c.cotes, c.n, &sortie);
    const std::string quoi = "n = " + std::to_string(c.n) + ", first side " + std::to_string(c.cotes[0]);
    for (int l = 0; l < 3; ++l) EXPECT_EQ(e->getResolution()[l], c.resolution[l]) << quoi << " axis " << l;
    EXPECT_EQ(sortie.find("Gestion maillage 3d-2d \n") != std::string::npos, c.mince) << quoi;
    EXPECT_EQ(e->getDimension(), c.cotes.size());
    EXPECT_EQ(e->getType(), c.cotes.size() + 1);
    for (unsigned l = 0; l < e->getDimension(); ++l) {
      EXPECT_DOUBLE_EQ(e->getPas()[l], c.cotes[l] / c.resolution[l]) << quoi;
      EXPECT_DOUBLE_EQ(e->getInversePas()[l], 1.0 / e->getPas()[l]) << quoi;
      EXPECT_EQ(e->getOrigine()[l], 0.0) << quoi;
    }
    EXPECT_EQ(e->nombrePixels(), std::uint64_t(c.resolution[0] + 1) * (c.resolution[1] + 1) * (c.resolution[2] + 1));
    EXPECT_EQ(pixelsAllumes(*e), 0u);
  }
  std::string sortie;
  ecranSur({2, 1}, 4, &sortie);
  EXPECT_EQ(sortie, " Maillage fond       Min : (0 , 0 ) " "    ;     Max : (2 , 1 )\n"
                    "Pour info : \n            resolution[0] = 4\n            resolution[1] = 2\n\n");
}

TEST(Ecran, PointToPixelRoundsHalfDownAndTruncatesTowardZero)
{
  struct Cas {
    double x;
    bool surEcran;
    unsigned indice;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Steps of 1 from 0, indices 0..10.
  const Cas cas[] = {{2.5, true, 2},   {2.5000001, true, 3}, {2.4, true, 2},  {2.6, true, 3},  {0.0, true, 0},
                     {-0.3, true, 0},  {-0.7, true, 0},      {-1.4, true, 0}, {-1.6, false, 0}, {10.5, true, 10},
                     {10.6, false, 0}, {nan, false, 0},      {1e300, false, 0}, {-1e300, false, 0}};
  for (const Cas& c : cas) {
    unsigned i = 12345;
    EXPECT_EQ(indicePixel(c.x, 1.0, 0.0, 10, i), c.surEcran) << c.x;
    if (c.surEcran) {
      EXPECT_EQ(i, c.indice) << c.x;
    }
  }
  // With the screen's own steps and offsets: [0, 2] in 4 steps of 0.5.
  const std::unique_ptr<Ecran> e = ecranSur({2, 2}, 4);
  unsigned i = 0;
  EXPECT_TRUE(indicePixel(1.25, e->getInversePas()[0], e->getDecalage()[0], 4, i));
  EXPECT_EQ(i, 2u);  // u = 2.5 exactly
}

TEST(Ecran, PixelsBeyondTheGridReadZero)
{
  const std::unique_ptr<Ecran> e = ecranSur({2, 1}, 4);
  ZoneGauche tout;
  e->imprimer(tout, false);
  EXPECT_EQ(pixelsAllumes(*e), e->nombrePixels());
  // Every grid point asked once, with three coordinates.
  EXPECT_EQ(tout.questions, 5 * 3);
  EXPECT_EQ(tout.derniereTaille, 3u);
  EXPECT_EQ(e->getPixel(4, 2, 0), 1u);
  EXPECT_EQ(e->getPixel(5, 0, 0), 0u);
  EXPECT_EQ(e->getPixel(0, 3, 0), 0u);
  EXPECT_EQ(e->getPixel(0, 0, 1), 0u);  // a 2-D screen has one layer
  e->efface();
  EXPECT_EQ(pixelsAllumes(*e), 0u);
}

TEST(Ecran, ZoneDrawsEveryGridPointUpToTheLastRow)
{
  // 0.3 / (0.3 / 27) is a little below 27 in reals: the last row must be
  // drawn all the same.
  ASSERT_LT(0.3 / (0.3 / 27.0), 27.0);
  const std::unique_ptr<Ecran> e = ecranSur({0.3, 0.3}, 27);
  ZoneGauche tout;
  e->imprimer(tout, true);
  EXPECT_EQ(pixelsAllumes(*e), e->nombrePixels());
  EXPECT_EQ(e->getPixel(27, 27, 0), 1u);
  // A half-plane: the columns of x <= 0.1 (x = i * pas, the rounding of
  // 0.1 / pas included).
  const std::unique_ptr<Ecran> g = ecranSur({1, 1}, 10);
  g->imprimer(ZoneGauche(0.45), false);
  for (unsigned i = 0; i <= 10; ++i)
    for (unsigned j = 0; j <= 10; ++j) EXPECT_EQ(g->getPixel(i, j, 0), i <= 4 ? 1u : 0u) << i << " " << j;
}

TEST(Ecran, ElementSamplesAndDegenerateElements)
{
  const std::unique_ptr<Ecran> e = ecranSur({4, 4}, 8);
  const MaillageGenere g = triangle(0.5, 0.5, 2.5, 0.5, 0.5, 2.5);
  const std::unique_ptr<ModifMaillage> tri = objet(g);
  std::unique_ptr<Simplex> s(tri->creeSimplex());
  tri->donneSimplex(0, s.get());
  std::vector<std::uint8_t> cible(e->nombrePixels(), 0);
  e->imprimeSimplex(*s, cible);
  // The grid points of the triangle x, y >= 0.5, x + y <= 3 (steps 0.5)
  // are all marked, and nothing beyond the triangle's box.
  for (unsigned i = 0; i <= 8; ++i)
    for (unsigned j = 0; j <= 8; ++j) {
      const double x = 0.5 * i, y = 0.5 * j;
      const bool dedans = x >= 0.5 && y >= 0.5 && x + y <= 3.0;
      if (dedans) {
        EXPECT_EQ(cible[e->indice(i, j, 0)], 1) << i << " " << j;
      }
      if (x > 2.5 || y > 2.5) {
        EXPECT_EQ(cible[e->indice(i, j, 0)], 0) << i << " " << j;
      }
    }
  // A vertex on vertex 0 (the others anywhere): no sample at all.
  const std::unique_ptr<ModifMaillage> plat = objet(triangle(1, 1, 1, 1, 3, 2));
  plat->donneSimplex(0, s.get());
  std::vector<std::uint8_t> vide(e->nombrePixels(), 0);
  e->imprimeSimplex(*s, vide);
  EXPECT_EQ(std::count(vide.begin(), vide.end(), 1), 0);
  ProjectionEcran p(e.get(), nullptr, nullptr);
  e->imprimer(ZoneGauche(), true);
  EXPECT_EQ(p.fractionElement(s.get()), 0.0);
  // A vertex equal to another than vertex 0 still samples.
  const std::unique_ptr<ModifMaillage> segment = objet(triangle(1, 1, 3, 2, 3, 2));
  segment->donneSimplex(0, s.get());
  EXPECT_EQ(p.fractionElement(s.get()), 1.0);
}

TEST(Ecran, CoveredFractionOfOneElement)
{
  const std::unique_ptr<Ecran> e = ecranSur({4, 4}, 8);
  std::unique_ptr<Simplex> s(Simplex::creeSimplex(2, 3));
  const auto remplit = [&](std::vector<double> x) {
    for (int v = 0; v < 3; ++v) std::copy(x.begin() + 2 * v, x.begin() + 2 * v + 2, s->donneNoeud(v));
    return s.get();
  };
  ProjectionEcran p(e.get(), nullptr, nullptr);
  EXPECT_EQ(p.fractionElement(remplit({1, 1, 3, 1, 1, 3})), 0.0);  // empty screen
  e->imprimer(ZoneGauche(), true);
  EXPECT_EQ(p.fractionElement(remplit({1, 1, 3, 1, 1, 3})), 1.0);
  // Half outside the box: only its samples on the grid count.
  EXPECT_EQ(p.fractionElement(remplit({3, 3, 9, 3, 3, 9})), 1.0);
  // Wholly outside: no sample on the grid.
  EXPECT_EQ(p.fractionElement(remplit({10, 10, 12, 10, 10, 12})), 0.0);
  // Half a screen: the samples of x <= 2 (to the nearest pixel).
  e->efface();
  e->imprimer(ZoneGauche(2.0), true);
  const double f = p.fractionElement(remplit({0, 0, 4, 0, 0, 4}));
  EXPECT_GT(f, 0.7);
  EXPECT_LT(f, 0.85);  // 3/4 of the triangle's area
  EXPECT_EQ(ProjectionEcran(nullptr, nullptr, nullptr).fractionElement(s.get()), -1.0);
  EXPECT_EQ(p.fractionElement(nullptr), -1.0);
}

TEST(Ecran, RefusedDrawingsChangeNoPixel)
{
  const std::unique_ptr<Ecran> e = ecranSur({4, 4, 4}, 8);
  const double c1[3] = {1.5, 1.5, 1.5}, c2[3] = {1.0, 1.5, 1.5}, dehors[3] = {4.2, 2, 2};
  ASSERT_EQ(e->imprimer(Sphere(3, c1, 0.6), false), 1);
  const std::vector<std::uint8_t> avant = e->donnePixels();
  ASSERT_GT(pixelsAllumes(*e), 0u);
  struct Cas {
    const char* quoi;
    Sphere forme;
    bool recouvre;
  };
  const Cas cas[] = {{"overlapping a drawn solid", Sphere(3, c2, 0.6), true},
                     {"leaving the grid", Sphere(3, dehors, 0.6), false}};
  for (const Cas& c : cas) {
    EXPECT_EQ(e->imprimer(c.forme, false), 0) << c.quoi;
    EXPECT_EQ(e->donnePixels(), avant) << c.quoi;
    EXPECT_EQ(Ecran::estSansRecouvrement(c.forme, *e), !c.recouvre) << c.quoi;
  }
  // Clipped, both are drawn.
  for (const Cas& c : cas) EXPECT_EQ(e->imprimer(c.forme, true), 1) << c.quoi;
  EXPECT_GT(pixelsAllumes(*e), std::count(avant.begin(), avant.end(), 1));

  const std::unique_ptr<Ecran> plan = ecranSur({4, 4}, 8);
  const std::unique_ptr<ModifMaillage> sortant = objet(triangle(1, 1, 5, 1, 1, 3));
  testing::internal::CaptureStderr();
  EXPECT_EQ(plan->imprimer(*sortant, false), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Ecran :: imprimer ( const ModifMaillage* leMaillageObjet ), "
                                                    "ERROR : l'objet sort de l'Ecran !!!!!\n");
  EXPECT_EQ(pixelsAllumes(*plan), 0u);
  EXPECT_EQ(plan->imprimer(*sortant, true), 1);
  EXPECT_GT(pixelsAllumes(*plan), 0u);
}

TEST(Ecran, SolidIndexBoxExcludesItsUpperIndex)
{
  // A square of side 2 centred on (2, 2) on steps of 0.5: its index box is
  // 2..6, and index 6 (x = 3, inside the square) is not tested.
  const std::unique_ptr<Ecran> e = ecranSur({4, 4}, 8);
  const double c[2] = {2, 2}, v1[2] = {2, 0}, v2[2] = {0, 2};
  ASSERT_EQ(e->imprimer(Parallelogramme(2, c, v1, v2, nullptr), false), 1);
  EXPECT_EQ(e->getPixel(2, 2, 0), 1u);
  EXPECT_EQ(e->getPixel(5, 5, 0), 1u);
  EXPECT_EQ(e->getPixel(6, 4, 0), 0u);
  EXPECT_EQ(pixelsAllumes(*e), 16u);
}

// The same solid without its row stretches: every pixel of its box is
// tested with contient.
template <class Solide>
class SansIntervalle : public Solide {
public:
  using Solide::Solide;
  bool intervalleLigne(const double*, double&, double&) const override { return false; }
};

TEST(Ecran, RowStretchesDrawTheSamePixelsAsTheFullTest)
{
  // Cylinders of every slant (axes along x, along y, in the y-z plane, and
  // at random) and balls in 2-D and 3-D, some with their rims on pixel
  // points: the stretch of each row must hold every pixel the test accepts.
  const std::unique_ptr<Ecran> rapide = ecranSur({1, 1, 1}, 40), complet = ecranSur({1, 1, 1}, 40);
  std::mt19937 alea(3);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<std::array<double, 7>> cylindres = {{0.5, 0.5, 0.5, 0.3, 0, 0, 0.1},   {0.5, 0.5, 0.5, 0, 0.3, 0, 0.1},
                                                  {0.5, 0.5, 0.5, 0, 0.2, 0.2, 0.1}, {0.5, 0.5, 0.5, 0, 0, 0.5, 0.075},
                                                  {0.5, 0.5, 0.5, 0.2, 0.2, 0, 0.05}, {0.0, 0.0, 0.0, 0.4, 0.3, 0.2, 0.2}};
  for (int i = 0; i < 60; ++i)
    cylindres.push_back({u(alea), u(alea), u(alea), u(alea) - 0.5, u(alea) - 0.5, u(alea) - 0.5, 0.01 + 0.1 * u(alea)});
  for (const auto& c : cylindres) {
    rapide->efface();
    complet->efface();
    ASSERT_EQ(rapide->imprimer(Cylindre(&c[0], &c[3], c[6]), true), 1);
    ASSERT_EQ(complet->imprimer(SansIntervalle<Cylindre>(&c[0], &c[3], c[6]), true), 1);
    ASSERT_GT(pixelsAllumes(*complet), 0u) << c[0] << " " << c[1] << " " << c[2];
    EXPECT_EQ(rapide->donnePixels(), complet->donnePixels()) << c[0] << " " << c[1] << " " << c[2];
  }
  // Centres on pixel points, radii a whole number of pixels (rims on pixel
  // points, which the open ball leaves out), and random ones.
  std::vector<std::array<double, 4>> boules = {{0.5, 0.5, 0.5, 0.25}, {0.25, 0.75, 0.5, 0.1}, {0.0, 0.0, 0.0, 0.3}};
  for (int i = 0; i < 30; ++i) boules.push_back({u(alea), u(alea), u(alea), 0.02 + 0.3 * u(alea)});
  for (int d = 2; d <= 3; ++d) {
    const std::unique_ptr<Ecran> r = d == 3 ? ecranSur({1, 1, 1}, 40) : ecranSur({1, 1}, 40);
    const std::unique_ptr<Ecran> c = d == 3 ? ecranSur({1, 1, 1}, 40) : ecranSur({1, 1}, 40);
    for (const auto& b : boules) {
      r->efface();
      c->efface();
      ASSERT_EQ(r->imprimer(Sphere(d, &b[0], b[3]), true), 1);
      ASSERT_EQ(c->imprimer(SansIntervalle<Sphere>(d, &b[0], b[3]), true), 1);
      ASSERT_GT(pixelsAllumes(*c), 0u);
      EXPECT_EQ(r->donnePixels(), c->donnePixels()) << d << " " << b[0] << " " << b[1] << " " << b[3];
    }
  }
}

// A sphere whose copies write down how far they were moved.
class SphereTemoin : public Sphere {
public:
  using Sphere::Sphere;
  static inline std::vector<std::vector<double>> translations;
  ZoneGeometrique* clone() const override { return new SphereTemoin(*this); }
  void translater(const double* v) override
  {
    translations.emplace_back(v, v + donneDimension());
    Sphere::translater(v);
  }
};

TEST(Ecran, PeriodicCopiesOfASolid)
{
  struct Cas {
    const char* quoi;
    std::vector<double> centre;
    double rayon;
    unsigned axe;
    std::vector<std::vector<double>> copies;
  };
  // Box [0, 10] on every axis, margin 0.5: the period is 9.
  const Cas cas[] = {
      {"near the lower x face", {0.5, 5, 5}, 0.3, 2, {{9, 0, 0}}},
      {"near a lower corner", {0.5, 0.5, 5}, 0.3, 2, {{9, 0, 0}, {0, 9, 0}, {9, 9, 0}}},
      {"near an upper and a lower face", {9.5, 0.5, 5}, 0.3, 2, {{-9, 0, 0}, {0, 9, 0}}},
      {"in the middle", {5, 5, 5}, 0.3, 2, {}},
      {"near the faces of the excluded axis", {5, 0.5, 0.5}, 0.3, 2, {{0, 9, 0}}},
      {"crossing every face",
       {5, 5, 5},
       4.5,
       0,
       {{0, -9, 0}, {0, 0, -9}, {0, 9, 0}, {0, 0, 9}, {0, -9, -9}, {0, 9, 9}}},
      {"2-D, near a lower corner", {0.5, 0.5}, 0.3, 1, {{9, 0}}},
  };
  for (const Cas& c : cas) {
    const std::vector<double> cotes(c.centre.size(), 10.0);
    const std::unique_ptr<Ecran> e = ecranSur(cotes, 20);
    const std::vector<double> P(c.centre.size(), 0.0), Q(cotes);
    SphereTemoin s(static_cast<int>(c.centre.size()), c.centre.data(), c.rayon);
    SphereTemoin::translations.clear();
    testing::internal::CaptureStdout();
    Ecran::imprimePeriodique(P.data(), Q.data(), s, c.axe, *e, 0.5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " impression periodique \n") << c.quoi;
    EXPECT_EQ(SphereTemoin::translations, c.copies) << c.quoi;
    // The solid itself is the caller's to draw.
    EXPECT_EQ(s.position()[0], c.centre[0]) << c.quoi;
  }
}

TEST(Ecran, PeriodicCopiesOfAMesh)
{
  // Box [0, 10]^2, y not periodic. The sliver (-1, 2), (11, 2), (11, 4)
  // crosses both x faces: one copy, by +10, which adds nothing here, while
  // a copy by -10 would add pixels near x = 0.
  struct Cas {
    const char* quoi;
    MaillageGenere maillage;
    std::vector<double> copie;
  };
  const Cas cas[] = {{"both faces", triangle(-1, 2, 11, 2, 11, 4), {10, 0}},
                     {"the upper face", triangle(1, 2, 11, 2, 11, 4), {-10, 0}},
                     {"the lower face", triangle(-1, 2, 9, 2, 9, 4), {10, 0}}};
  const double P[2] = {0, 0}, Q[2] = {10, 10};
  for (const Cas& c : cas) {
    const std::unique_ptr<ModifMaillage> m = objet(c.maillage);
    const std::unique_ptr<Ecran> e = ecranSur({10, 10}, 40), attendu = ecranSur({10, 10}, 40);
    e->imprimer(*m, true);
    testing::internal::CaptureStdout();
    Ecran::imprimePeriodique(P, Q, *m, 1, *e);
    testing::internal::GetCapturedStdout();
    attendu->imprimer(*m, true);
    Ecran::imprimeCopieTranslatee(*m, c.copie.data(), *attendu);
    EXPECT_EQ(e->donnePixels(), attendu->donnePixels()) << c.quoi;
    // The object itself is not moved.
    EXPECT_EQ(m->boiteMin()[0], c.maillage.coordonnees[0]) << c.quoi;
  }
  const std::unique_ptr<ModifMaillage> m = objet(cas[0].maillage);
  const std::unique_ptr<Ecran> e = ecranSur({10, 10}, 40);
  e->imprimer(*m, true);
  const std::vector<std::uint8_t> seul = e->donnePixels();
  const double moins[2] = {-10, 0};
  Ecran::imprimeCopieTranslatee(*m, moins, *e);
  EXPECT_NE(e->donnePixels(), seul);
}

TEST(Ecran, OverlapOfAMeshAndFitOfMeshBoxes)
{
  const std::unique_ptr<Ecran> e = ecranSur({4, 4}, 8);
  e->imprimer(*objet(triangle(0.5, 0.5, 2, 0.5, 0.5, 2)), false);
  EXPECT_FALSE(Ecran::estSansRecouvrement(*objet(triangle(1, 1, 3, 1, 1, 3)), *e));
  EXPECT_TRUE(Ecran::estSansRecouvrement(*objet(triangle(3, 3, 4, 3, 3, 4)), *e));
  const double c[2] = {3.5, 3.5};
  EXPECT_TRUE(Ecran::estSansRecouvrement(Sphere(2, c, 0.4), *e));
  // The model is left as it was.
  EXPECT_EQ(e->getPixel(7, 7, 0), 0u);

  struct Cas {
    std::vector<double> A, B;
    int tient;
  };
  // A's first side is never compared; B's largest side against A's others.
  const Cas cas[] = {{{10, 1, 1}, {2, 0.5, 0.5}, 0}, {{1, 10, 10}, {5, 1, 1}, 1}, {{1, 10, 10}, {1, 1, 10}, 1},
                     {{1, 10, 9}, {1, 1, 10}, 0}, {{0.1, 3}, {3, 1}, 1}};
  for (const Cas& k : cas) {
    const std::unique_ptr<ModifMaillage> a = objet(simplexDeBoite(k.A)), b = objet(simplexDeBoite(k.B));
    EXPECT_EQ(Ecran::tientDans(*a, *b), k.tient) << k.A[0] << " " << k.A[1] << " / " << k.B[0];
  }
}

// A strict reader of ASCII PPM: the magic, the sizes, the largest value,
// then exactly W x H triples within it, and nothing else.
struct ImagePPM {
  long long largeur = -1, hauteur = -1, maximum = -1;
  std::vector<std::vector<int>> points;  // rows from the top
};

bool litPPM(const std::string& texte, ImagePPM& image)
{
  image = ImagePPM();
  std::istringstream flux(texte);
  std::string magie;
  if (!(flux >> magie) || magie != "P3") return false;
  if (!(flux >> image.largeur >> image.hauteur >> image.maximum)) return false;
  if (image.largeur < 1 || image.hauteur < 1 || image.maximum < 1) return false;
  for (long long r = 0; r < image.hauteur; ++r) {
    std::vector<int> ligne;
    for (long long k = 0; k < 3 * image.largeur; ++k) {
      int v = -1;
      if (!(flux >> v) || v < 0 || v > image.maximum) return false;
      ligne.push_back(v);
    }
    image.points.push_back(ligne);
  }
  std::string reste;
  return !(flux >> reste);
}

std::string contenu(const std::string& fichier)
{
  std::ifstream f(fichier, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(Ecran, ExportsReadBackAsLaidOut)
{
  DossierTemporaire dossier;
  // nx = 1, ny = 2, nz = 0; the column x = 0 set.
  const std::unique_ptr<Ecran> plan = ecranSur({1, 2}, 2);
  ASSERT_EQ(plan->getResolution()[0], 1u);
  ASSERT_EQ(plan->getResolution()[1], 2u);
  plan->imprimer(ZoneGauche(0.5), false);
  const std::string voxels = dossier / "ecran.vox";
  EXPECT_EQ(plan->ecritVoxels(voxels), 0);
  EXPECT_EQ(contenu(voxels), std::string("Voxel Data File\nOrigin: 0.0 0.0 0.0\nAspect: 0.500000 0.333333 1.000000\n"
                                         "Dimensions: 2 3 1\n") +
                                 std::string("\1\1\1\0\0\0", 6));

  const std::string prefixe = dossier / "coupe";
  plan->ecritCoupesPPM(prefixe);
  EXPECT_EQ(contenu(prefixe + ".list"), prefixe + "000.ppm\n" + prefixe + "000.png\n");
  const std::string coupe = contenu(prefixe + "000.ppm");
  EXPECT_EQ(coupe, "P3\n3 2\n2\n2 2 2  2 2 2  2 2 2  \n0 0 0  0 0 0  0 0 0  \n");
  ImagePPM lue;
  ASSERT_TRUE(litPPM(coupe, lue));
  EXPECT_EQ(lue.largeur, 3);
  EXPECT_EQ(lue.hauteur, 2);

  // Ten planes: the names take four digits.
  const std::unique_ptr<Ecran> epais = ecranSur({9, 9, 9}, 9);
  epais->ecritCoupesPPM(dossier / "c");
  EXPECT_EQ(contenu(dossier / "c.list").substr(0, (dossier / "c0000.ppm").size()), dossier / "c0000.ppm");
  EXPECT_NE(contenu(dossier / "c0009.ppm"), "");

  // Seen along z: the count of set pixels over each (i, j), red; the empty
  // points blue at the largest count.
  const std::unique_ptr<Ecran> cube = ecranSur({2, 2, 2}, 2);
  std::ostringstream vide;
  testing::internal::CaptureStdout();
  cube->ecritProjectionPPM(vide, 1, 0, 0, 1, 0, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "(3,3)\n");
  ASSERT_TRUE(litPPM(vide.str(), lue)) << vide.str();
  EXPECT_EQ(lue.maximum, 1);
  for (const std::vector<int>& ligne : lue.points)
    for (std::size_t k = 0; k < ligne.size(); ++k) EXPECT_EQ(ligne[k], k % 3 == 2 ? 1 : 0);
  cube->imprimer(ZoneGauche(1.0), false);
  const std::string projection = dossier / "projection.ppm";
  testing::internal::CaptureStdout();
  cube->ecritProjectionPPM(projection, 1, 0, 0, 1, 0, 0);
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(console.substr(0, 6), "(3,3)\n");
  EXPECT_NE(console.find(" ( 0, 1, 2)\n"), std::string::npos) << console;
  ASSERT_TRUE(litPPM(contenu(projection), lue));
  EXPECT_EQ(lue.maximum, 3);
  for (const std::vector<int>& ligne : lue.points)
    EXPECT_EQ(ligne, (std::vector<int>{3, 0, 0, 3, 0, 0, 0, 0, 3}));
  // Weights sending pixels outside the image skip them.
  std::ostringstream hors;
  testing::internal::CaptureStdout();
  cube->ecritProjectionPPM(hors, 1, 0, 0, 1, -0.5f, 0);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(litPPM(hors.str(), lue)) << hors.str();
}

TEST(EcranMort, ExportThatCannotBeWrittenStops)
{
  const std::unique_ptr<Ecran> e = ecranSur({1, 1}, 2);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        e->ecritVoxels("/nonexistent_nuv_folder/ecran.vox");
      },
      testing::ExitedWithCode(1), "Erreur : /nonexistent_nuv_folder/ecran.vox : le fichier de l'ecran");
}

TEST(EcranMort, BoxWithoutExtentStops)
{
  for (const std::vector<double>& cotes : {std::vector<double>{0, 0}, std::vector<double>{0, 0, 0}}) {
    MaillageGenere g = simplexDeBoite(cotes);
    // From the arrays as they are: built from node numbers, the flat simplex
    // would be refused before any screen sees it.
    std::vector<double> x(static_cast<std::size_t>(g.dimension), 0.0);
    x.insert(x.end(), g.coordonnees.begin(), g.coordonnees.end());
    std::vector<KvPartitionnement::PairOO<int, int>> t;
    for (int v = 0; v < g.nbSommets; ++v) t.emplace_back(g.lignes[static_cast<std::size_t>(v)], 0);
    const auto m = std::make_unique<MaillageT>(1, 0, g.nbNoeuds, g.dimension, 1, g.nbSommets, 0, x.data(), t.data(),
                                               nullptr, nullptr);
    EXPECT_EXIT(
        {
          dup2(2, 1);
          Ecran e(10, *m);
        },
        testing::ExitedWithCode(1), "Erreur : Ecran : boite de taille nulle");
  }
}

} // namespace
