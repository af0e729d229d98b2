// The geometre functionals on one element: the flow rate through a face that
// lies in a geometre or through the surface along which a geometre's
// boundary cuts the element, a face in a geometre, and the level-set
// initialisation without its modeller. The geometres are half-spaces held by
// a test model, so that they are found by name as in a run.
#include "FonctionnelsEssai.h"
#include "champs/OutilsSimplexChamp.h"
#include "commun/DossierTemporaire.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "fonctionnels/FonctionnelsGeometres.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"
#include "geometrie/Geometre.h"
#include "modeles/Modele.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using essai::fonctionnel;
using nuv::SimplexSolveurFonctionnel;

namespace {

// The half-space (x - point) . normale >= 0 (the normal of unit length):
// the signed distance is exact, positive inside.
class DemiEspaceEssai : public Geometre
{
public:
  DemiEspaceEssai(int dimension, std::array<double, 3> p, std::array<double, 3> m) : d(dimension), point(p)
  {
    double l = 0;
    for (int a = 0; a < d; ++a) l += m[a] * m[a];
    for (int a = 0; a < d; ++a) normale[a] = m[a] / std::sqrt(l);
  }
  const char* nomType() const override { return "DemiEspaceEssai"; }
  bool estDedans(const double* x, double tolerance) override { return distanceSignee(x) >= -tolerance; }
  double distanceSigneeRelative(const double* x, const double*, unsigned) override { return distanceSignee(x); }
  double distanceSignee(const double* x) override
  {
    double s = 0;
    for (int a = 0; a < d; ++a) s += (x[a] - point[a]) * normale[a];
    return s;
  }
  Geometre* nouveau(ManagerDeFichier*) override { return nullptr; }
  Geometre* nouveauDefaut() override { return nullptr; }

  int d;
  std::array<double, 3> point{}, normale{};
};

// The geometres the test model hands out by name.
std::map<std::string, Geometre*>& geometresEssai()
{
  static std::map<std::string, Geometre*> g;
  return g;
}

class ModeleDemiEspaces : public Modele
{
public:
  static constexpr const char* nomType = "EssaiDemiEspaces";
  explicit ModeleDemiEspaces(Exemplaire e) : Modele(e, nomType) {}
  explicit ModeleDemiEspaces(ManagerDeFichier* b) : Modele(b) {}
  ModeleDemiEspaces() = default;
  const char* getType() const override { return nomType; }
  void MiseEnRelation() override {}
  void Activation() override {}
  void ResoudreSiActif() override {}
  Geometre** donneGeometre(const char* nom) override
  {
    auto it = geometresEssai().find(nom);
    return it == geometresEssai().end() ? nullptr : &it->second;
  }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleDemiEspaces(b); }
  Modele* Clone() const override { return new ModeleDemiEspaces(); }
};

// The test model in the model registry for the fixture's tests.
class FonctionnelsGeometres : public testing::Test
{
protected:
  void SetUp() override
  {
    static const bool enregistre = (new ModeleDemiEspaces(exemplaire), true);
    (void)enregistre;
    std::ofstream(*dossier / "m.kwd") << "{ Plans= { Type= EssaiDemiEspaces } }\n";
    const bool verbeux = modeVerbeux;
    modeVerbeux = false;
    // The model's block is a view on the file's tree, which outlives it.
    donnees = std::make_unique<ManagerDeFichier>(*dossier / "m.kwd");
    modele = creeModele(donnees->creeManagerCle("Plans"));
    modeVerbeux = verbeux;
  }
  void TearDown() override
  {
    detruitModele(modele);
    donnees.reset();
    for (auto& [nom, g] : geometresEssai()) delete g;
    geometresEssai().clear();
  }
  static void ajoute(const std::string& nom, int d, std::array<double, 3> p, std::array<double, 3> m)
  {
    Geometre*& g = geometresEssai()[nom];
    delete g;
    g = new DemiEspaceEssai(d, p, m);
  }

  std::unique_ptr<DossierTemporaire> dossier = std::make_unique<DossierTemporaire>();
  std::unique_ptr<ManagerDeFichier> donnees;
  Modele* modele = nullptr;
};

double calcule(SimplexSolveurFonctionnel& f, Simplex& s, std::vector<SimplexChampDefaut*> parametres)
{
  Ensemble r = creeRempli(0, 1, 1, {99});
  std::vector<SimplexChampDefaut*> solutions = {r.get()};
  f.simplex = &s;
  f.parametres = &parametres;
  f.solutions = &solutions;
  f.calcule();
  f.parametres = f.solutions = nullptr;
  return r->getValeursNoeud(0)[0];
}

// A uniform vector at every node of a d-dimensional element.
Ensemble uniforme(int d, std::vector<double> v)
{
  std::vector<double> valeurs;
  for (int i = 0; i <= d; ++i) valeurs.insert(valeurs.end(), v.begin(), v.end());
  return creeRempli(1, d, d + 1, valeurs);
}

} // namespace

// Face mode: the face of nodes 0 and 1 lies on y = 0, in the half-space
// y >= 0 at precision 1e-9; node 2 lies outside.
TEST_F(FonctionnelsGeometres, DebitFace)
{
  ajoute("Haut", 2, {0, 0, 0}, {0, 1, 0});
  std::unique_ptr<Simplex> s = element(2, 3, {0, 0, 2, 0, 0, -1});
  Ensemble precision = creeRempli(0, 1, 1, {1e-9});
  Ensemble v = uniforme(2, {0, 3});

  // The face's own normal (0, 2) / 2: s = 3, A = 2.
  auto f = fonctionnel("{ Type= SsfDebit } { Dimension= 2 } { Geometre= Haut }");
  ASSERT_TRUE(f);
  EXPECT_DOUBLE_EQ(calcule(*f, *s, {precision.get(), v.get()}), -6);
  // The given normal (0, -5) / 5 is kept whatever the face.
  auto g = fonctionnel("{ Type= SsfDebit } { Dimension= 2 } { NormaleSortante= 0 -5 } { Geometre= Haut }");
  ASSERT_TRUE(g);
  EXPECT_DOUBLE_EQ(calcule(*g, *s, {precision.get(), v.get()}), 6);
  std::unique_ptr<Simplex> penche = element(2, 3, {0, 0, 2, 0.5, 0, -1});
  ajoute("Tout", 2, {0, -10, 0}, {0, 1, 0});
  auto h = fonctionnel("{ Type= SsfDebit } { Dimension= 2 } { NormaleSortante= 0 -1 } { Geometre= Tout }");
  EXPECT_DOUBLE_EQ(calcule(*h, *penche, {precision.get(), v.get()}), 3 * std::hypot(2, 0.5));
  // A face node outside: no flow.
  std::unique_ptr<Simplex> dehors = element(2, 3, {0, 0, 2, -0.1, 0, 1});
  EXPECT_EQ(calcule(*f, *dehors, {precision.get(), v.get()}), 0);
  // A 3D face: nodes 0, 1, 2 in the plane z = 0, normal (0, 0, 1) from
  // (x1 - x0) x (x2 - x0); area 1.5; mean velocity (1, 2, 4).
  ajoute("Sol", 3, {0, 0, 0}, {0, 0, 1});
  auto f3 = fonctionnel("{ Type= SsfDebit } { Dimension= 3 } { Geometre= Sol }");
  std::unique_ptr<Simplex> t = element(3, 4, {0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 1});
  Ensemble v3 = creeRempli(1, 3, 4, {1, 2, 3, 1, 2, 4, 1, 2, 5, 100, 100, 100});
  EXPECT_DOUBLE_EQ(calcule(*f3, *t, {precision.get(), v3.get()}), -4 * 1.5);
}

// Cut mode: the examples, and the exact flow of a linear velocity through
// the plane cut of a triangle and of tetrahedra (a triangle, a rectangle).
TEST_F(FonctionnelsGeometres, DebitCoupe)
{
  const double r2 = std::sqrt(2.0);
  // Distance (x + y) / sqrt(2) - 0.25: -0.25 at node 0.
  ajoute("Coin", 2, {0.25 / r2, 0.25 / r2, 0}, {1, 1, 0});
  std::unique_ptr<Simplex> s = element(2, 3, {0, 0, 1, 0, 0, 1});
  Ensemble precision = creeRempli(0, 1, 1, {0});
  auto f = fonctionnel("{ Type= SsfDebit } { Volume= 1 } { Dimension= 2 } { NormaleSortante= 1 1 } { Geometre= Coin }");
  ASSERT_TRUE(f);
  Ensemble un = uniforme(2, {1, 1});
  EXPECT_NEAR(calcule(*f, *s, {precision.get(), un.get()}), -r2 / 2, 1e-14);
  // Not cut: every node outside, every node inside.
  ajoute("Loin", 2, {5, 5, 0}, {1, 1, 0});
  ajoute("Partout", 2, {-5, -5, 0}, {1, 1, 0});
  for (const char* nom : {"Loin", "Partout"}) {
    auto g = fonctionnel(std::string("{ Type= SsfDebit } { Volume= 1 } { Dimension= 2 } { NormaleSortante= 1 1 } "
                                     "{ Geometre= ") + nom + " }");
    EXPECT_EQ(calcule(*g, *s, {precision.get(), un.get()}), 0) << nom;
  }

  // A given normal at right angles to a cut edge: that crossing falls back
  // on the distances' linear interpolation, (0.25, 0), not a division by 0;
  // the other one is (0.25, 0.75).
  ajoute("Bande", 2, {0.25, 0, 0}, {1, 0, 0});
  auto travers = fonctionnel("{ Type= SsfDebit } { Volume= 1 } { Dimension= 2 } { NormaleSortante= 0 1 } "
                             "{ Geometre= Bande }");
  ajoute("Gauche", 2, {0.25, 0, 0}, {-1, 0, 0});
  auto gauche = fonctionnel("{ Type= SsfDebit } { Volume= 1 } { Dimension= 2 } { NormaleSortante= 0 1 } "
                            "{ Geometre= Gauche }");
  EXPECT_DOUBLE_EQ(calcule(*gauche, *s, {precision.get(), un.get()}), -0.75);
  EXPECT_DOUBLE_EQ(calcule(*travers, *s, {precision.get(), un.get()}), -0.75);

  // v(x) = b + A x through the plane (x - p) . m = 0: minus the cut's
  // measure times v at its centroid, dotted with m.
  struct Cas {
    int d;
    std::vector<double> x;
    std::array<double, 3> p, m;
    std::vector<std::array<double, 3>> coupe; // the cut polygon, in order
  };
  const double z = 0.35;
  const Cas cas[] = {
    // One node outside, then two (the same line, the other side).
    {2, {0.1, 0.2, 1.3, 0.4, 0.5, 1.7}, {0.5, 0.5, 0}, {1, 0.3, 0}, {}},
    {2, {0.1, 0.2, 1.3, 0.4, 0.5, 1.7}, {0.5, 0.5, 0}, {-1, -0.3, 0}, {}},
    // The plane z = 0.35 leaves node 3 alone, then alone outside.
    {3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, z}, {0, 0, 1}, {{0, 0, z}, {1 - z, 0, z}, {0, 1 - z, z}}},
    {3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, z}, {0, 0, -1}, {{0, 0, z}, {1 - z, 0, z}, {0, 1 - z, z}}},
    // x + y = 0.5 splits the nodes two and two: a rectangle.
    {3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.25, 0.25, 0}, {1, 1, 0},
     {{0.5, 0, 0}, {0.5, 0, 0.5}, {0, 0.5, 0.5}, {0, 0.5, 0}}},
  };
  auto vitesse = [](const double* x, int d, int k) {
    double v = 0.3 - 0.2 * k;
    for (int a = 0; a < d; ++a) v += (0.5 + k - 1.5 * a + 0.25 * k * a) * x[a];
    return v;
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::PrintToString(c.x) + " normal " + testing::PrintToString(c.m));
    ajoute("Plan", c.d, c.p, c.m);
    DemiEspaceEssai& plan = *static_cast<DemiEspaceEssai*>(geometresEssai()["Plan"]);
    std::ostringstream cles;
    cles << "{ Type= SsfDebit } { Volume= 1 } { Dimension= " << c.d << " } { NormaleSortante=";
    for (int a = 0; a < c.d; ++a) cles << ' ' << c.m[a];
    cles << " } { Geometre= Plan }";
    auto g = fonctionnel(cles.str());
    ASSERT_TRUE(g);
    std::unique_ptr<Simplex> e = element(c.d, c.d + 1, c.x);
    std::vector<double> valeurs;
    for (int i = 0; i <= c.d; ++i)
      for (int k = 0; k < c.d; ++k) valeurs.push_back(vitesse(&c.x[i * c.d], c.d, k));
    Ensemble v = creeRempli(1, c.d, c.d + 1, valeurs);
    // The cut: the crossing of the triangle's two cut edges in 2D; the given
    // polygon in 3D (its measure from its triangle fan).
    std::vector<std::array<double, 3>> coupe = c.coupe;
    if (c.d == 2)
      for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
          const double a = plan.distanceSignee(&c.x[i * 2]), b = plan.distanceSignee(&c.x[j * 2]);
          if ((a <= 0) == (b <= 0)) continue;
          const double t = a / (a - b);
          coupe.push_back({c.x[i * 2] + t * (c.x[j * 2] - c.x[i * 2]), c.x[i * 2 + 1] + t * (c.x[j * 2 + 1] - c.x[i * 2 + 1]), 0});
        }
    double aire = 0;
    std::array<double, 3> centre{0, 0, 0};
    if (c.d == 2) {
      aire = std::hypot(coupe[1][0] - coupe[0][0], coupe[1][1] - coupe[0][1]);
      for (int a = 0; a < 2; ++a) centre[a] = 0.5 * (coupe[0][a] + coupe[1][a]);
    } else {
      // A parallelogram or a triangle: its centroid is the mean of its corners.
      for (std::size_t k = 1; k + 1 < coupe.size(); ++k) {
        const std::array<double, 3>& o = coupe[0];
        const double u[3] = {coupe[k][0] - o[0], coupe[k][1] - o[1], coupe[k][2] - o[2]};
        const double w[3] = {coupe[k + 1][0] - o[0], coupe[k + 1][1] - o[1], coupe[k + 1][2] - o[2]};
        aire += 0.5 * std::sqrt(std::pow(u[1] * w[2] - u[2] * w[1], 2) + std::pow(u[2] * w[0] - u[0] * w[2], 2) +
                                std::pow(u[0] * w[1] - u[1] * w[0], 2));
      }
      for (const auto& q : coupe)
        for (int a = 0; a < 3; ++a) centre[a] += q[a] / coupe.size();
    }
    double vn = 0;
    for (int k = 0; k < c.d; ++k) vn += vitesse(centre.data(), c.d, k) * plan.normale[k];
    EXPECT_NEAR(calcule(*g, *e, {precision.get(), v.get()}), -aire * vn, 1e-12);
  }
}

// Refusals: at construction, at the start of the loop and at an element.
TEST_F(FonctionnelsGeometres, DebitRefus)
{
  struct Cas {
    const char* cles;
    const char* message;
  };
  const Cas cas[] = {
    {"{ Type= SsfDebit } { Geometre= G }", "Probleme : pas de dimension defini dans SsfDebit !"},
    {"{ Type= SsfDebit } { Dimension= 2 }", "Probleme : pas de Geometre defini dans SsfDebit !"},
    {"{ Type= SsfDebit } { Volume= 0 } { Dimension= 2 } { Geometre= G }",
     "Probleme : dans le cas d'une surface interne, on doit définir une normale pour SsfDebit !"},
    {"{ Type= SsfDebit } { Dimension= 4 } { Geometre= G }", "Erreur : la cle Dimension de SsfDebit vaut 4"},
    {"{ Type= SsfDebit } { Dimension= 2 } { NormaleSortante= 0 0 } { Geometre= G }",
     "Erreur : la cle NormaleSortante de SsfDebit ne donne pas de direction"},
    {"{ Type= SsfGeometreParFace }", "Probleme : pas de Geometre defini dans SsfGeometreParFace !"},
    {"{ Type= SsfInitLevelSet } { Modeleur= { Objet= 1 } }", "Erreur : GeoModeleur : cle \"dim\" absente"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.cles);
    EXPECT_EXIT(
      {
        dup2(2, 1);
        fonctionnel(c.cles);
      },
      testing::ExitedWithCode(1), c.message);
  }

  // A geometre no model holds: when the loop starts, and at an element.
  auto f = fonctionnel("{ Type= SsfDebit } { Dimension= 2 } { Geometre= Absent }");
  auto g = fonctionnel("{ Type= SsfGeometreParFace } { Geometre= Absent }");
  ASSERT_TRUE(f && g);
  std::unique_ptr<Simplex> s = element(2, 3, {0, 0, 1, 0, 0, 1});
  Ensemble precision = creeRempli(0, 1, 1, {0});
  Ensemble v = uniforme(2, {1, 1});
  for (SimplexSolveurFonctionnel* h : {f.get(), g.get()}) {
    SCOPED_TRACE(h->donneNomClasse());
    EXPECT_EXIT(
      {
        dup2(2, 1);
        h->debutBoucle(2);
      },
      testing::ExitedWithCode(1), "Probleme : le Geometre Absent n'existe pas !");
    EXPECT_EXIT(
      {
        dup2(2, 1);
        calcule(*h, *s, {precision.get(), v.get()});
      },
      testing::ExitedWithCode(1), "Probleme : le Geometre Absent n'existe pas !");
  }
  // A normal shorter than the mesh's dimension would be read past.
  ajoute("G", 3, {0, 0, 0}, {0, 0, 1});
  auto court = fonctionnel("{ Type= SsfDebit } { Dimension= 2 } { Geometre= G }");
  EXPECT_EXIT(
    {
      dup2(2, 1);
      court->debutBoucle(3);
    },
    testing::ExitedWithCode(1), "Erreur : SsfDebit : normale de 2 composantes \\(cle Dimension\\) sur un maillage de dimension 3");
  court->debutBoucle(2);
  // A triangle of a 3D surface mesh has no three-node face and no volume to
  // cut: it is refused rather than measured from points never formed.
  auto coupe = fonctionnel("{ Type= SsfDebit } { Volume= 1 } { Dimension= 3 } { NormaleSortante= 0 0 1 } "
                           "{ Geometre= G }");
  std::unique_ptr<Simplex> surface = element(3, 3, {0, 0, -1, 1, 0, 1, 0, 1, 1});
  Ensemble v3 = creeRempli(1, 3, 3, std::vector<double>(9, 1.0));
  EXPECT_EXIT(
    {
      dup2(2, 1);
      calcule(*coupe, *surface, {precision.get(), v3.get()});
    },
    testing::ExitedWithCode(1), "Erreur : le fonctionnel SsfDebit ne traite pas un element de 3 noeuds en dimension 3");
}

// A face in a geometre: its nodes, then its centre; the level-set
// initialisation without a modeller writes nothing.
TEST_F(FonctionnelsGeometres, GeometreParFaceEtInitLevelSet)
{
  // The half-plane x + y >= 1 - 1e-9 against the square's diagonal.
  ajoute("Diagonale", 2, {0.5, 0.5, 0}, {1, 1, 0});
  auto f = fonctionnel("{ Type= SsfGeometreParFace } { Geometre= Diagonale }");
  ASSERT_TRUE(f);
  Ensemble precision = creeRempli(0, 1, 1, {1e-9});
  std::unique_ptr<Simplex> dedans = element(2, 3, {1, 0, 0, 1, 0, 0});
  std::unique_ptr<Simplex> unDehors = element(2, 3, {1, 0, 0, 0.9, 0, 0});
  EXPECT_EQ(calcule(*f, *dedans, {precision.get()}), 1.0);
  EXPECT_EQ(calcule(*f, *unDehors, {precision.get()}), 0.0);
  // A face node outside while the centre is inside: the face does not belong.
  ajoute("Gauche", 2, {0.8, 0, 0}, {-1, 0, 0});
  auto g = fonctionnel("{ Type= SsfGeometreParFace } { Geometre= Gauche }");
  std::unique_ptr<Simplex> face = element(2, 3, {0, 0, 1, 0, 0, 1});
  EXPECT_EQ(calcule(*g, *face, {precision.get()}), 0.0);

  std::string sortie;
  std::unique_ptr<SimplexSolveurFonctionnel> init;
  sortie = sortieDe([&] { init = fonctionnel("{ Type= SsfInitLevelSet }"); });
  EXPECT_EQ(sortie, "VirtualConstruct\n\n");
  ASSERT_TRUE(init);
  std::unique_ptr<Simplex> s = element(2, 3, {0, 0, 1, 0, 0, 1});
  Ensemble phi = creeRempli(1, 1, 3, {7, 8, 9});
  std::vector<SimplexChampDefaut*> parametres, solutions = {phi.get()};
  init->simplex = s.get();
  init->parametres = &parametres;
  init->solutions = &solutions;
  init->calcule();
  EXPECT_EQ(valeursDe(*phi, 3), (std::vector<double>{7, 8, 9}));

  // With a modeller: its distance at each node, signed by the sector's side
  // (here the band of half-width 0.25 around the segment y = 0.5).
  sortie = sortieDe([&] {
    init = fonctionnel("{ Type= SsfInitLevelSet } { Modeleur= { Objet= 1 } { dim= 2 } { Secteurs= 1 } "
                       "{ Data= 0 0.5 1 0.5 } }");
  });
  EXPECT_EQ(sortie, "VirtualConstruct\n\n Lecture des Secteurs \n");
  ASSERT_TRUE(init);
  init->simplex = s.get();
  init->parametres = &parametres;
  init->solutions = &solutions;
  init->calcule();
  EXPECT_EQ(valeursDe(*phi, 3), (std::vector<double>{-0.5, -0.5, 0.5}));
  std::unique_ptr<SimplexSolveurFonctionnel> bande;
  sortieDe([&] {
    bande = fonctionnel("{ Type= SsfInitLevelSet } { Modeleur= { Objet= 2 } { Rayon= 0.25 } { dim= 2 } { Secteurs= 1 } "
                        "{ Data= 0 0.5 1 0.5 } }");
  });
  bande->simplex = s.get();
  bande->parametres = &parametres;
  bande->solutions = &solutions;
  bande->calcule();
  EXPECT_EQ(valeursDe(*phi, 3), (std::vector<double>{-0.25, -0.25, -0.25}));
  // A modeller of the plane on a segment element would read past its nodes.
  std::unique_ptr<Simplex> segment = element(1, 2, {0, 1});
  init->simplex = segment.get();
  EXPECT_EXIT(
    {
      dup2(2, 1);
      init->calcule();
    },
    testing::ExitedWithCode(1), "Erreur : SsfInitLevelSet : le modeleur de secteurs demande des noeuds du plan");
}
