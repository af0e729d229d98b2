// Point locators on one process: every kind against the others and against
// brute force, the modes of the tree search, the nearest-face searches with
// ties and exclusions, the factory and the settings block.

#include "DossierTemporaire.h"
#include "EnregistrementEssai.h"
#include "LocalisationEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Localisation.h"
#include "maillage/Simplex.h"
#include "parallele/localisation/Arbre.h"
#include "parallele/localisation/Boite.h"
#include "parallele/localisation/LocalisationLineaire.h"
#include "parallele/localisation/LocalisationLogarithmique.h"
#include "parallele/localisation/ReglagesLocalisation.h"
#include "parallele/localisation/Sphere.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using KvPartitionnement::MaillageT;

namespace {

struct Genre
{
  const char* methode;
  const char* objet;
  int tailleMax;
};
// The sequential kinds; capacity 4 makes deep trees on small meshes.
const Genre genres[] = {{"Lineaire", "Sphere", 256},     {"Lineaire", "Boite", 256},
                        {"Logarithmique", "Sphere", 4},  {"Logarithmique", "Boite", 4},
                        {"Logarithmique", "Sphere", 256}, {"Logarithmique", "Boite", 256}};

std::string nomGenre(const Genre& g) { return std::string(g.methode) + "/" + g.objet + "/" + std::to_string(g.tailleMax); }

std::unique_ptr<lot::Localisation> fabrique(const MaillageT& m, const Genre& g, const std::string& region = "Volume")
{
  testing::internal::CaptureStdout();  // the tree's build line
  std::unique_ptr<lot::Localisation> l(m.fabriqueLocalisation(g.methode, g.objet, region, g.tailleMax, 0.001));
  testing::internal::GetCapturedStdout();
  return l;
}

// The point rebuilt from the coordinates in row `ligne`.
std::vector<double> reconstruit(const MaillageT& m, int ligne, const double* lambda, Simplex& s)
{
  m.remplitSimplex(ligne, &s);
  std::vector<double> x(m.donneDimension(), 0.0);
  for (int j = 0; j < s.getNbNoeuds(); ++j)
    for (int k = 0; k < m.donneDimension(); ++k) x[k] += lambda[j] * s.donneNoeud(j)[k];
  return x;
}

struct CasMaillage
{
  const char* nom;
  MaillageGenere g;
  double haut[3];  // the mesh fills [0, haut]
};

std::vector<CasMaillage> maillagesBoites()
{
  MaillageGenere segments = essai::segments(30);
  const double L = segments.coordonnees.back();
  return {{"1D", segments, {L, 0, 0}},
          {"2D", generateur::rectangleTriangles(7, 5, true), {7, 5, 0}},
          {"3D", generateur::boiteTetraedres(4, 3, 3, true), {4, 3, 3}}};
}

} // namespace

// Random interior points: every kind finds an element whose coordinates
// rebuild the point, and all kinds agree on the row away from faces.
TEST(Localisation, PointsInterieursTousGenres)
{
  for (const CasMaillage& cas : maillagesBoites()) {
    SCOPED_TRACE(cas.nom);
    auto m = essai::maillageLocal(cas.g);
    const int d = m->donneDimension(), n = m->donneNbSommets();
    std::unique_ptr<Simplex> s(m->creeSimplex());
    std::vector<double> points = essai::pointsAleatoires(200, d, 0.0, 1.0, 3 + d);
    for (std::size_t i = 0; i < points.size(); ++i) points[i] = 1e-3 + points[i] * (cas.haut[i % d] - 2e-3);
    std::vector<std::unique_ptr<lot::Localisation>> locs;
    for (const Genre& g : genres) locs.push_back(fabrique(*m, g));
    for (std::size_t i = 0; i < points.size(); i += d) {
      const double* p = &points[i];
      int reference = -1;
      double minReference = 0.0;
      for (std::size_t k = 0; k < locs.size(); ++k) {
        SCOPED_TRACE(testing::Message() << nomGenre(genres[k]) << " point " << i / d);
        double critere = -1.0, lambda[4];
        const int ligne = locs[k]->Localise(p, &critere, lambda, 0);
        ASSERT_GE(ligne, 0);
        ASSERT_LT(ligne, m->nbElementsLocaux());
        const std::vector<double> x = reconstruit(*m, ligne, lambda, *s);
        for (int c = 0; c < d; ++c) EXPECT_NEAR(x[c], p[c], 1e-12);
        EXPECT_GE(*std::min_element(lambda, lambda + n), -1e-12);
        EXPECT_LE(critere, 1.0 / n);
        if (k == 0) {
          reference = ligne;
          minReference = *std::min_element(lambda, lambda + n);
        } else if (minReference > 1e-6) {
          EXPECT_EQ(ligne, reference);
        }
      }
    }
  }
}

// A point outside the mesh: the linear scan dumps the point and its objects;
// the tree answers by mode.
TEST(Localisation, PointExterieurSelonLeMode)
{
  for (const CasMaillage& cas : maillagesBoites()) {
    SCOPED_TRACE(cas.nom);
    auto m = essai::maillageLocal(cas.g);
    const int n = m->donneNbSommets();
    const double dehors[3] = {-1.5, -0.5, -0.5};
    double critere = 0.0, lambda[4];

    auto lin = fabrique(*m, genres[1]);
    testing::internal::CaptureStdout();
    EXPECT_EQ(lin->Localise(dehors, &critere, lambda, 0), -1);
    const std::string dump = testing::internal::GetCapturedStdout();
    EXPECT_EQ(critere, 1e20);
    EXPECT_EQ(dump.rfind("Big Big Danger !!!!!\n-1.5 ", 0), 0u) << dump.substr(0, 80);
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 2 + m->nbElementsLocaux()) << "one line per object";

    for (const Genre& g : {genres[2], genres[3]}) {
      SCOPED_TRACE(nomGenre(g));
      auto arbre = fabrique(*m, g);
      EXPECT_EQ(arbre->Contient(dehors), 0);
      for (int mode : {0, 1}) {
        EXPECT_EQ(arbre->Localise(dehors, &critere, lambda, mode), -1);
        EXPECT_EQ(critere, DBL_MAX);
      }
      const int proche = arbre->Localise(dehors, &critere, lambda, 2);
      ASSERT_GE(proche, 0) << "mode 2 falls back on the nearest elements";
      EXPECT_LT(*std::min_element(lambda, lambda + n), 0.0);
      EXPECT_GT(critere, 1.0 / n);
      ASSERT_GE(arbre->Localise(dehors, &critere, lambda, 3), 0);
      double somme = 0.0;
      for (int j = 0; j < n; ++j) {
        EXPECT_GE(lambda[j], 0.0) << "mode 3 rounds onto the element";
        somme += lambda[j];
      }
      EXPECT_NEAR(somme, 1.0, 1e-15);
      testing::internal::CaptureStderr();  // a 1-D element has no face distance
      EXPECT_GE(arbre->Localise(dehors, &critere, lambda, 4), 0);
      if (cas.g.dimension > 1) {
        EXPECT_GT(critere, 0.0) << "mode 4 ranks by distance";
      }
      EXPECT_GE(arbre->Localise(dehors, &critere, lambda, 7), 0);
      testing::internal::GetCapturedStderr();
    }
  }
}

// At a mesh vertex, mode 3 gives exact coordinates: one 1, the others 0.
TEST(Localisation, Mode3ArrondiAuSommet)
{
  auto m = essai::maillageLocal(generateur::boiteTetraedres(3, 3, 3, false));
  auto arbre = fabrique(*m, genres[3]);
  const double sommet[3] = {1.0, 2.0, 1.0};
  double critere = 0.0, lambda[4];
  ASSERT_GE(arbre->Localise(sommet, &critere, lambda, 3), 0);
  std::vector<double> v(lambda, lambda + 4);
  std::sort(v.begin(), v.end());
  EXPECT_EQ(v, (std::vector<double>{0.0, 0.0, 0.0, 1.0}));
}

// A degenerate element (zero area) is never the one holding a point, even
// when its object holds it and its row comes first.
TEST(Localisation, ElementDegenereJamaisChoisi)
{
  MaillageGenere g;
  g.dimension = 2;
  g.nbSommets = 3;
  g.nbNoeuds = 4;
  g.coordonnees = {0, 0, 1, 0, 0, 1, 2, 0};
  g.lignes = {1, 2, 4, 1, 2, 3};
  auto m = essai::maillageLocal(g);
  const double p[2] = {0.5, 0.0};
  for (const Genre& genre : genres) {
    SCOPED_TRACE(nomGenre(genre));
    auto l = fabrique(*m, genre);
    double critere, lambda[3];
    EXPECT_EQ(l->Localise(p, &critere, lambda, 0), 1);
  }
}

// The tree locator keeps each element's measure, first vertex and inverse
// Jacobian from its build instead of refilling the simplex for every
// candidate. With them dropped it takes the simplex path again: both must
// answer the same row, criterion and coordinates, bit for bit, in every
// mode, at vertices, on edges and faces and a hair off them, in a sliver
// and a flat element, outside the mesh, and at NaN and infinite points.
namespace {

template <int d, class O>
class LocalisationParLeSimplex : public lot::LocalisationLogarithmique<d, O>
{
public:
  LocalisationParLeSimplex(const MaillageT* m, int tailleMax)
      : lot::LocalisationLogarithmique<d, O>(m, "Volume", tailleMax, 0.001)
  {
    EXPECT_NE(this->affines, nullptr) << "the elements' tests are prepared";
    this->affines.reset();
  }
};

// Elements' vertices, edge centres, centroids, and points on each face
// and a hair inside and outside it; then points outside the mesh, NaN and
// infinite ones.
std::vector<double> pointsDifficiles(const MaillageT& m)
{
  const int d = m.donneDimension(), n = m.donneNbSommets();
  std::unique_ptr<Simplex> s(m.creeSimplex());
  std::vector<double> points;
  const auto ajoute = [&](const std::vector<double>& lambda) {
    for (int k = 0; k < d; ++k) {
      double x = 0.0;
      for (int j = 0; j < n; ++j) x += lambda[j] * s->donneNoeud(j)[k];
      points.push_back(x);
    }
  };
  // Some forty elements spread over the mesh.
  const int pas = std::max(1, m.nbElementsLocaux() / 40);
  for (int e = 0; e < m.nbElementsLocaux(); e += pas) {
    m.remplitSimplex(e, s.get());
    ajoute(std::vector<double>(n, 1.0 / n));
    for (int j = 0; j < n; ++j) {
      std::vector<double> sommet(n, 0.0);
      sommet[j] = 1.0;
      ajoute(sommet);
      for (int i = 0; i < j; ++i) {
        std::vector<double> milieu(n, 0.0);
        milieu[i] = milieu[j] = 0.5;
        ajoute(milieu);
      }
      for (double ecart : {0.0, 1e-11, -1e-11, 1e-9, -1e-9}) {
        std::vector<double> face(n, (1.0 - ecart) / (n - 1));
        face[j] = ecart;
        ajoute(face);
      }
    }
  }
  const double nan = std::nan("");
  for (double x : {-1.5, 1e6, nan, HUGE_VAL, -HUGE_VAL}) {
    std::vector<double> p(points.begin(), points.begin() + d);
    p[0] = x;
    points.insert(points.end(), p.begin(), p.end());
  }
  points.insert(points.end(), d, nan);
  return points;
}

template <int d, class O>
void compareLesChemins(const MaillageT& m, int tailleMax)
{
  SCOPED_TRACE(testing::Message() << "capacity " << tailleMax);
  testing::internal::CaptureStdout();  // the trees' build lines
  lot::LocalisationLogarithmique<d, O> prepare(&m, "Volume", tailleMax, 0.001);
  LocalisationParLeSimplex<d, O> simplex(&m, tailleMax);
  testing::internal::GetCapturedStdout();
  const int n = m.donneNbSommets();
  const std::vector<double> points = pointsDifficiles(m);
  testing::internal::CaptureStderr();  // a 1-D element has no face distance
  for (std::size_t i = 0; i < points.size(); i += d) {
    const double* p = &points[i];
    // Modes 0 and 1 share their path, so do 2 and 3 up to the rounding, and
    // 4 and above.
    for (int mode : {0, 3, 4}) {
      double critere[2] = {-1.0, -1.0}, lambda[2][4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}};
      const int ligne = prepare.Localise(p, &critere[0], lambda[0], mode);
      ASSERT_EQ(ligne, simplex.Localise(p, &critere[1], lambda[1], mode))
          << "point " << i / d << " (" << p[0] << " ...) mode " << mode;
      EXPECT_EQ(std::memcmp(&critere[0], &critere[1], sizeof(double)), 0) << critere[0] << " " << critere[1];
      EXPECT_EQ(std::memcmp(lambda[0], lambda[1], n * sizeof(double)), 0) << "point " << i / d << " mode " << mode;
    }
  }
  testing::internal::GetCapturedStderr();
}

template <int d>
void compareLesCheminsDesArbres(const MaillageT& m)
{
  compareLesChemins<d, lot::Boite<d>>(m, 4);
  compareLesChemins<d, lot::Boite<d>>(m, 256);
  compareLesChemins<d, lot::Sphere<d>>(m, 4);
}

} // namespace

TEST(Localisation, ExamensPreparesCommeParLeSimplex)
{
  // A regular tetrahedron, a sliver 1e-13 high on its base and a flat one.
  MaillageGenere eclats;
  eclats.dimension = 3;
  eclats.nbSommets = 4;
  eclats.nbNoeuds = 6;
  eclats.coordonnees = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.3, 0.3, -1e-13, 0.5, 0.5, 0};
  eclats.lignes = {1, 2, 3, 4, 1, 3, 2, 5, 1, 2, 3, 6};
  // A flat triangle first, then a true one sharing its edge.
  MaillageGenere plat;
  plat.dimension = 2;
  plat.nbSommets = 3;
  plat.nbNoeuds = 4;
  plat.coordonnees = {0, 0, 1, 0, 0, 1, 2, 0};
  plat.lignes = {1, 2, 4, 1, 2, 3};
  std::vector<CasMaillage> cas = maillagesBoites();
  cas.push_back({"eclats", eclats, {1, 1, 1}});
  cas.push_back({"plat", plat, {2, 1, 0}});
  for (const CasMaillage& c : cas) {
    SCOPED_TRACE(c.nom);
    auto m = essai::maillageLocal(c.g);
    if (c.g.dimension == 1) compareLesCheminsDesArbres<1>(*m);
    if (c.g.dimension == 2) compareLesCheminsDesArbres<2>(*m);
    if (c.g.dimension == 3) compareLesCheminsDesArbres<3>(*m);
  }
}

// A batch answers, point by point, what the one-by-one calls answer, bit for
// bit and in the caller's order, whatever the order of the points: vertices,
// faces and a hair off them, random interior points, points outside, NaN and
// infinite ones, in every mode family; coordinates beyond a row's vertex
// count are left alone. An empty batch writes nothing.
TEST(Localisation, LotCommeUnParUn)
{
  for (const CasMaillage& cas : maillagesBoites()) {
    SCOPED_TRACE(cas.nom);
    auto m = essai::maillageLocal(cas.g);
    const int d = m->donneDimension(), n = m->donneNbSommets(), pas = n + 1;
    std::vector<double> points = pointsDifficiles(*m);
    std::vector<double> hasard = essai::pointsAleatoires(300, d, 0.0, 1.0, 11 + d);
    for (std::size_t i = 0; i < hasard.size(); ++i) hasard[i] *= cas.haut[i % d];
    points.insert(points.end(), hasard.begin(), hasard.end());
    // Shuffled by whole points, so that the caller's order is no curve order.
    const int nb = static_cast<int>(points.size()) / d;
    std::vector<double> melanges(points.size());
    for (int i = 0; i < nb; ++i) {
      const int j = static_cast<int>((7919LL * i) % nb);
      std::copy(&points[static_cast<std::size_t>(j) * d], &points[static_cast<std::size_t>(j) * d] + d,
                &melanges[static_cast<std::size_t>(i) * d]);
    }
    for (const Genre& g : genres) {
      SCOPED_TRACE(nomGenre(g));
      auto l = fabrique(*m, g);
      testing::internal::CaptureStdout();  // the linear scan's dump of outside points
      testing::internal::CaptureStderr();  // a 1-D element has no face distance
      for (int mode : {0, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        std::vector<int> lignes(nb, -7);
        std::vector<double> criteres(nb, -7.0), coordonnees(static_cast<std::size_t>(nb) * pas, -7.0);
        l->LocaliseLot(melanges.data(), nb, d, mode, lignes.data(), criteres.data(), coordonnees.data(), pas);
        for (int i = 0; i < nb; ++i) {
          const double* p = &melanges[static_cast<std::size_t>(i) * d];
          double critere = -7.0, lambda[4] = {-7, -7, -7, -7};
          const int ligne = l->Localise(p, &critere, lambda, mode);
          ASSERT_EQ(lignes[i], ligne) << "point " << i << " (" << p[0] << " ...)";
          EXPECT_EQ(std::memcmp(&criteres[i], &critere, sizeof(double)), 0) << criteres[i] << " " << critere;
          const double* c = &coordonnees[static_cast<std::size_t>(i) * pas];
          EXPECT_EQ(std::memcmp(c, lambda, n * sizeof(double)), 0) << "point " << i;
          EXPECT_EQ(c[n], -7.0) << "point " << i;
        }
      }
      testing::internal::GetCapturedStderr();
      testing::internal::GetCapturedStdout();
      l->LocaliseLot(nullptr, 0, d, 0, nullptr, nullptr, nullptr, pas);
    }
  }
}

// A fan of 64 triangles around one vertex with capacity 4: the tree is built
// and finds every point.
TEST(Localisation, EventailDe64Triangles)
{
  MaillageGenere g;
  g.dimension = 2;
  g.nbSommets = 3;
  const int n = 64;
  g.nbNoeuds = n + 1;
  g.coordonnees = {0.0, 0.0};
  for (int k = 0; k < n; ++k) {
    g.coordonnees.push_back(std::cos(2 * M_PI * k / n));
    g.coordonnees.push_back(std::sin(2 * M_PI * k / n));
  }
  for (int k = 0; k < n; ++k) g.lignes.insert(g.lignes.end(), {1, 2 + k, 2 + (k + 1) % n});
  auto m = essai::maillageLocal(g);
  for (const char* objet : {"Sphere", "Boite"}) {
    SCOPED_TRACE(objet);
    auto l = fabrique(*m, Genre{"Logarithmique", objet, 4});
    for (int k = 0; k < n; ++k) {
      const double a = 2 * M_PI * (k + 0.5) / n;
      const double p[2] = {0.5 * std::cos(a), 0.5 * std::sin(a)};
      double critere, lambda[3];
      EXPECT_EQ(l->Localise(p, &critere, lambda, 0), k);
    }
  }
}

// Each level of a sphere tree halves the radius: over a 3-D mesh the tree
// holds about as many nodes as a box tree, not exponentially more.
TEST(Localisation, ArbreDeSpheresDeTailleBornee)
{
  auto m = essai::maillageLocal(generateur::boiteTetraedres(12, 12, 12, false));
  auto spheres = fabrique(*m, Genre{"Logarithmique", "Sphere", 64});
  auto boites = fabrique(*m, Genre{"Logarithmique", "Boite", 64});
  using lot::Boite;
  using lot::LocalisationLogarithmique;
  using lot::Sphere;
  const int noeudsSpheres =
      dynamic_cast<LocalisationLogarithmique<3, Sphere<3>>&>(*spheres).donneRacine().nombreNoeuds();
  const int noeudsBoites = dynamic_cast<LocalisationLogarithmique<3, Boite<3>>&>(*boites).donneRacine().nombreNoeuds();
  EXPECT_LE(noeudsSpheres, 20 * noeudsBoites) << noeudsSpheres << " against " << noeudsBoites;
}

// ---------------------------------------------------------------------------
// Nearest boundary face

namespace {

// The unit square in two triangles with its four boundary edges; nodes
// 1 (0,0), 2 (1,0), 3 (0,1), 4 (1,1).
struct Carre
{
  std::unique_ptr<MaillageT> m = essai::maillageLocal(generateur::rectangleTriangles(1, 1, true));
  // Row of the boundary edge between nodes a and b.
  int arete(int a, int b) const
  {
    for (int r = m->nbElementsLocaux(); r < m->donneNbEntites(KvPartitionnement::ELEMENTS); ++r) {
      const auto* s = m->donneSommetsElement(r);
      if ((s[0].numero == a && s[1].numero == b) || (s[0].numero == b && s[1].numero == a)) return r;
    }
    return -1;
  }
};

} // namespace

// (-0.3, -0.4) lies 0.5 from the bottom edge (cosine 0.8) and from the left
// edge (cosine 0.6): the larger cosine wins. Marking the bottom edge's two
// vertices with 2 (or 2.7, truncated) skips it; a vertex at 3 does not.
TEST(Localisation, PlusProcheEgaliteEtExclusion)
{
  Carre c;
  const int bas = c.arete(1, 2), gauche = c.arete(1, 3);
  ASSERT_GE(bas, 0);
  ASSERT_GE(gauche, 0);
  const double p[2] = {-0.3, -0.4};
  std::vector<double> marques = {0.0, 2.0, 2.7, 3.0, 0.0};
  const lot::ChampsExclusion exclusion = {{marques.data(), static_cast<int>(marques.size())}};
  for (const Genre& g : genres) {
    SCOPED_TRACE(nomGenre(g));
    auto l = fabrique(*c.m, g, "Frontiere");
    double cosinus = 0.0, distance = 0.0;
    EXPECT_EQ(l->PlusProche(p, &cosinus, &distance), bas);
    EXPECT_NEAR(std::fabs(distance), 0.5, 1e-14);
    EXPECT_NEAR(cosinus, 0.8, 1e-14);
    l->fixeChampsExclusion(&exclusion);
    l->fixeValeurExclusion(2);
    EXPECT_EQ(l->PlusProche(p, &cosinus, &distance), gauche);
    EXPECT_NEAR(cosinus, 0.6, 1e-14);
    l->fixeValeurExclusion(3);
    EXPECT_EQ(l->PlusProche(p, &cosinus, &distance), bas) << "the value is read at each search";
  }
  // Built with the arrays, the tree leaves the marked rows out for good; the
  // linear scan only skips them while the arrays are set.
  std::unique_ptr<lot::Localisation> arbre(
      c.m->fabriqueLocalisation("Logarithmique", "Boite", "Frontiere", 4, 0.001, &exclusion, 2));
  std::unique_ptr<lot::Localisation> lin(
      c.m->fabriqueLocalisation("Lineaire", "Boite", "Frontiere", 4, 0.001, &exclusion, 2));
  double cosinus, distance;
  EXPECT_EQ(arbre->PlusProche(p, &cosinus, &distance), gauche);
  EXPECT_EQ(lin->PlusProche(p, &cosinus, &distance), gauche);
  arbre->fixeChampsExclusion(nullptr);
  lin->fixeChampsExclusion(nullptr);
  EXPECT_EQ(arbre->PlusProche(p, &cosinus, &distance), gauche);
  EXPECT_EQ(lin->PlusProche(p, &cosinus, &distance), bas);
}

// An exclusion array too short for a face's vertex stops the job instead of
// being read past its end.
TEST(Localisation, TableauExclusionTropCourt)
{
  Carre c;
  std::vector<double> court = {0.0, 2.0};
  const lot::ChampsExclusion exclusion = {{court.data(), 2}};
  auto l = fabrique(*c.m, genres[1], "Frontiere");
  l->fixeChampsExclusion(&exclusion);
  const double p[2] = {-0.3, -0.4};
  double cosinus, distance;
  EXPECT_EXIT(
      {
        dup2(2, 1);
        l->PlusProche(p, &cosinus, &distance);
      },
      testing::ExitedWithCode(1), "Erreur : exclusion de faces : le tableau 0 n'a pas de valeur pour le sommet");
}

// Random points inside and around 2-D and 3-D meshes: the nearest face found
// is as near as the nearest of all faces (brute force on every row).
TEST(Localisation, PlusProcheContreBalayage)
{
  for (const CasMaillage& cas : maillagesBoites()) {
    if (cas.g.dimension == 1) continue;  // a point face has no signed distance here
    SCOPED_TRACE(cas.nom);
    auto m = essai::maillageLocal(cas.g);
    const int d = m->donneDimension();
    std::unique_ptr<Simplex> s(m->creeSimplex());
    std::vector<double> points = essai::pointsAleatoires(100, d, -0.3, 1.3, 17);
    for (std::size_t i = 0; i < points.size(); ++i) points[i] *= cas.haut[i % d];
    for (const Genre& g : genres) {
      SCOPED_TRACE(nomGenre(g));
      auto l = fabrique(*m, g, "Frontiere");
      for (std::size_t i = 0; i < points.size(); i += d) {
        const double* p = &points[i];
        double plusPetite = DBL_MAX, cosinusPlusProche = 0.0;
        for (int r = m->nbElementsLocaux(); r < m->donneNbEntites(KvPartitionnement::ELEMENTS); ++r) {
          m->remplitSimplex(r, s.get());
          double c = 0.0;
          const double dr = std::fabs(s->distanceSigneeFace(p, &c, nullptr));
          if (dr < plusPetite) {
            plusPetite = dr;
            cosinusPlusProche = c;
          }
        }
        double cosinus = 0.0, distance = 0.0;
        const int ligne = l->PlusProche(p, &cosinus, &distance);
        ASSERT_GE(ligne, m->nbElementsLocaux());
        // The tree passes over a face seen edge-on (cosine below 1e-4) for a
        // farther one seen face-on.
        if (cosinusPlusProche > 1e-4 || g.methode == std::string("Lineaire")) {
          EXPECT_NEAR(std::fabs(distance), plusPetite, 1e-12) << "point " << i / d;
        }
      }
    }
  }
}

// A tree on a selection of no element holds no item: every search fails.
TEST(Localisation, SelectionVide)
{
  auto m = essai::maillageLocal(generateur::rectangleTriangles(3, 3, true));
  std::vector<int> noeuds(m->donneNbNoeuds() + 1, 1), elements(m->donneNbEntites(KvPartitionnement::ELEMENTS), 0);
  std::unique_ptr<lot::Localisation> l(
      m->fabriqueLocalisation(noeuds.data(), elements.data(), "Logarithmique", "Boite", "Volume", 4, 0.001));
  ASSERT_NE(l, nullptr);
  const double p[2] = {1.5, 1.2};
  double critere, lambda[3], cosinus, distance;
  for (int mode : {0, 2, 4}) EXPECT_EQ(l->Localise(p, &critere, lambda, mode), -1);
  EXPECT_EQ(l->PlusProche(p, &cosinus, &distance), -1);
  EXPECT_EQ(distance, DBL_MAX);
  EXPECT_EQ(cosinus, 0.0);

  // Selected rows only, inside the box of the selected nodes.
  std::fill(elements.begin(), elements.end(), 0);
  elements[4] = 1;
  std::unique_ptr<lot::Localisation> un(
      m->fabriqueLocalisation(noeuds.data(), elements.data(), "Logarithmique", "Boite", "Volume", 4, 0.001));
  double centre[2];
  m->donnePosition(4, KvPartitionnement::ELEMENTS, centre);
  EXPECT_EQ(un->Localise(centre, &critere, lambda, 0), 4);
}

// Region "Surface": the rows are the boundary faces, located with the face
// geometry (three coordinates in 3-D).
TEST(Localisation, RegionSurface)
{
  auto m = essai::maillageLocal(generateur::boiteTetraedres(2, 2, 2, true));
  std::unique_ptr<Simplex> face(m->creeSimplexFace());
  auto l = fabrique(*m, genres[3], "Surface");
  const double p[3] = {1.3, 0.4, 0.0};
  double critere, lambda[3];
  const int ligne = l->Localise(p, &critere, lambda, 0);
  ASSERT_GE(ligne, m->nbElementsLocaux());
  const std::vector<double> x = reconstruit(*m, ligne, lambda, *face);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(x[c], p[c], 1e-12);
}

// ---------------------------------------------------------------------------
// Factory, base operations, settings

TEST(Localisation, Fabrique)
{
  auto m1 = essai::maillageLocal(essai::segments(5));
  auto m2 = essai::maillageLocal(generateur::rectangleTriangles(2, 2, true));
  auto m3 = essai::maillageLocal(generateur::boiteTetraedres(2, 2, 2, true));
  struct Cas
  {
    const char* methode;
    const char* objet;
    bool attendu;
  };
  const Cas cas[] = {{"Lineaire", "Sphere", true},      {"Lineaire", "Boite", true},
                     {"Logarithmique", "Sphere", true}, {"Logarithmique", "Boite", true},
                     {"LogarithmiquePar", "Sphere", false}, {"lineaire", "Boite", false},
                     {"", "", false},                   {"Lineaire", "", false},
                     {"Logarithmique", "boite", false}};
  for (const MaillageT* m : {m1.get(), m2.get(), m3.get()})
    for (const Cas& c : cas) {
      SCOPED_TRACE(testing::Message() << m->donneDimension() << "D " << c.methode << "/" << c.objet);
      testing::internal::CaptureStdout();
      std::unique_ptr<lot::Localisation> forme1(m->fabriqueLocalisation(c.methode, c.objet, "Volume", 4, 0.001));
      std::unique_ptr<lot::Localisation> forme3(
          m->fabriqueLocalisation(c.methode, c.objet, "Volume", 4, 0.001, nullptr, 0));
      int drapeaux[64] = {0};
      std::unique_ptr<lot::Localisation> forme2(
          m->fabriqueLocalisation(drapeaux, drapeaux, c.methode, c.objet, "Volume", 4, 0.001));
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(forme1 != nullptr, c.attendu);
      EXPECT_EQ(forme3 != nullptr, c.attendu);
      const bool arbreDeBoites = std::string(c.methode) == "Logarithmique" && std::string(c.objet) == "Boite";
      EXPECT_EQ(forme2 != nullptr, arbreDeBoites) << "only the box tree takes a selection";
    }
  // The parallel tree is no exclusion form.
  std::unique_ptr<lot::Localisation> par(
      m2->fabriqueLocalisation("LogarithmiquePar", "Boite", "Volume", 4, 0.001, nullptr, 0));
  EXPECT_EQ(par, nullptr);
  // The class follows the dimension and the object, whatever the capacity.
  std::unique_ptr<lot::Localisation> l(m2->fabriqueLocalisation("Lineaire", "Boite", "Volume", -7, 0.001));
  auto* lin = dynamic_cast<lot::LocalisationLineaire<2, lot::Boite<2>>*>(l.get());
  ASSERT_NE(lin, nullptr);
  EXPECT_EQ(static_cast<int>(lin->nbEntrees()), m2->nbElementsLocaux());
}

namespace {

template <class T>
bool estUn(const std::unique_ptr<lot::Localisation>& l)
{
  return l && typeid(*l) == typeid(T);
}

// Each name pair of the plain and exclusion forms gives its class for the
// mesh's dimension.
template <int d>
void verifieClasses(const MaillageT& m)
{
  SCOPED_TRACE(testing::Message() << d << "D");
  using namespace lot;
  for (bool exclusion : {false, true}) {
    auto cree = [&](const char* methode, const char* objet) {
      testing::internal::CaptureStdout();
      std::unique_ptr<Localisation> l(exclusion ? m.fabriqueLocalisation(methode, objet, "Volume", 8, 0.001, nullptr, 0)
                                                : m.fabriqueLocalisation(methode, objet, "Volume", 8, 0.001));
      testing::internal::GetCapturedStdout();
      return l;
    };
    EXPECT_TRUE((estUn<LocalisationLineaire<d, Sphere<d>>>(cree("Lineaire", "Sphere"))));
    EXPECT_TRUE((estUn<LocalisationLineaire<d, Boite<d>>>(cree("Lineaire", "Boite"))));
    EXPECT_TRUE((estUn<LocalisationLogarithmique<d, Sphere<d>>>(cree("Logarithmique", "Sphere"))));
    EXPECT_TRUE((estUn<LocalisationLogarithmique<d, Boite<d>>>(cree("Logarithmique", "Boite"))));
  }
  int drapeaux[64] = {0};
  std::unique_ptr<Localisation> selection(
      m.fabriqueLocalisation(drapeaux, drapeaux, "Logarithmique", "Boite", "Volume", 8, 0.001));
  EXPECT_TRUE((estUn<LocalisationLogarithmique<d, Boite<d>>>(selection)));
}

} // namespace

TEST(Localisation, ClasseSelonLaDimension)
{
  verifieClasses<1>(*essai::maillageLocal(essai::segments(5)));
  verifieClasses<2>(*essai::maillageLocal(generateur::rectangleTriangles(2, 2, true)));
  verifieClasses<3>(*essai::maillageLocal(generateur::boiteTetraedres(2, 2, 2, true)));
}

// Region names: "Volume" and an unknown name give the elements, "Frontiere"
// the faces, "Total" every row.
TEST(Localisation, RegionsDuBalayage)
{
  auto m = essai::maillageLocal(generateur::rectangleTriangles(3, 2, true));
  const int volumes = m->nbElementsLocaux(), lignes = m->donneNbEntites(KvPartitionnement::ELEMENTS);
  struct Cas
  {
    const char* region;
    int entrees;
  };
  for (const Cas& c : {Cas{"Volume", volumes}, Cas{"Volum", volumes}, Cas{"Surface", volumes},
                       Cas{"Frontiere", lignes - volumes}, Cas{"Total", lignes}}) {
    SCOPED_TRACE(c.region);
    std::unique_ptr<lot::Localisation> l(m->fabriqueLocalisation("Lineaire", "Sphere", c.region, 4, 0.001));
    EXPECT_EQ(static_cast<int>(dynamic_cast<lot::LocalisationLineaire<2, lot::Sphere<2>>&>(*l).nbEntrees()),
              c.entrees);
  }
  // On every row, a point is still located in an element, never in a face row.
  std::unique_ptr<lot::Localisation> total(m->fabriqueLocalisation("Lineaire", "Boite", "Total", 4, 0.001));
  const double coin[2] = {0.0, 0.0};
  double critere, lambda[3];
  const int ligne = total->Localise(coin, &critere, lambda, 0);
  EXPECT_GE(ligne, 0);
  EXPECT_LT(ligne, volumes);
}

// The mesh keeps one locator; names the factory does not know leave none.
TEST(Localisation, CreeLocalisationRemplace)
{
  auto m = essai::maillageLocal(generateur::rectangleTriangles(2, 2, true));
  testing::internal::CaptureStdout();
  m->creeLocalisation("Logarithmique", "Sphere", "Volume", 256, 0.001);
  const std::string ligne = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ligne, "256 Localisation par arbre : 0 0\n");
  EXPECT_NE(m->donneLocalisation(), nullptr);
  m->creeLocalisation("Inconnue", "Sphere", "Volume", 256, 0.001);
  EXPECT_EQ(m->donneLocalisation(), nullptr);
  m->creeLocalisationParNoms("Lineaire", "Boite", "Frontiere", 256, 0.001, nullptr, 0);
  EXPECT_NE(m->donneLocalisation(), nullptr);
  m->detruitLocalisation();
  EXPECT_EQ(m->donneLocalisation(), nullptr);
}

// What a locator does not implement says so and answers the neutral value.
TEST(Localisation, OperationsNonImplementees)
{
  auto m = essai::maillageLocal(generateur::rectangleTriangles(2, 2, true));
  for (const Genre& g : {genres[0], genres[3]}) {
    SCOPED_TRACE(nomGenre(g));
    auto l = fabrique(*m, g);
    lot::ListeFacesProches liste(2);
    const double p[2] = {0.5, 0.5};
    testing::internal::CaptureStdout();
    EXPECT_EQ(l->Distance(p, 0), 0.0);
    EXPECT_EQ(l->LocaliseTous(p, 0.0, 0.0, 1.0, nullptr, nullptr, nullptr, liste), 2u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Pas implemente\nPas implemente\n");
  }
  auto lin = fabrique(*m, genres[0]);
  const double loin[2] = {100.0, 100.0};
  testing::internal::CaptureStdout();
  EXPECT_EQ(lin->Contient(loin), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Danger : Contient pas implemente dans LocaclisationLinaire\n");
}

TEST(Localisation, BlocDeReglages)
{
  DossierTemporaire dossier;
  const std::string complet = dossier / "complet.kwd", vide = dossier / "vide.kwd", nul = dossier / "nul.kwd";
  std::ofstream(complet) << "{ Data= { Localisation= { Methode= LogarithmiquePar } { Brique= Boite } "
                            "{ TailleMax= 64 } { Boucle= Volume } { Flag= 1 } } }\n";
  std::ofstream(vide) << "{ Data= { Autre= 1 } }\n";
  std::ofstream(nul) << "{ Data= { Localisation= { TailleMax= 0 } } }\n";

  ManagerDeFichier f(complet);
  std::unique_ptr<ManagerDeFichier> data(f.creeManagerCle("Data"));
  testing::internal::CaptureStdout();
  const lot::ReglagesLocalisation r = lot::lisReglagesLocalisation(*data, "M");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Localisation LogarithmiquePar sur Boite avec une taille maximale de 64\n");
  EXPECT_TRUE(r.present);
  EXPECT_EQ(r.methode, "LogarithmiquePar");
  EXPECT_EQ(r.brique, "Boite");
  EXPECT_EQ(r.tailleMax, 64);
  EXPECT_EQ(r.boucle, "Volume");
  EXPECT_EQ(r.flag, 1);

  ManagerDeFichier g(vide);
  std::unique_ptr<ManagerDeFichier> dataVide(g.creeManagerCle("Data"));
  testing::internal::CaptureStdout();
  const lot::ReglagesLocalisation defaut = lot::lisReglagesLocalisation(*dataVide, "M");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(defaut.present);
  EXPECT_EQ(defaut.methode, "");
  EXPECT_EQ(defaut.tailleMax, 256);
  EXPECT_EQ(defaut.boucle, "Frontiere");
  EXPECT_EQ(defaut.flag, 0);

  ManagerDeFichier h(nul);
  std::unique_ptr<ManagerDeFichier> dataNul(h.creeManagerCle("Data"));
  EXPECT_EXIT(
      {
        dup2(2, 1);
        lot::lisReglagesLocalisation(*dataNul, "M");
      },
      testing::ExitedWithCode(1), "Erreur : Localisation.TailleMax 0 du modele M : au moins 1");
}
