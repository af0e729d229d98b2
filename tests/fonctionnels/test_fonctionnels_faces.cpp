// The boundary-face and element-geometry functionals on one entity: a
// boundary face stored like an element (the face's vertices, then a
// placeholder whose coordinates are the largest double and whose values
// must not count), or a plain element.
#include "FonctionnelsEssai.h"
#include "champs/OutilsSimplexChamp.h"
#include "commun/EnregistrementEssai.h"
#include "fonctionnels/FonctionnelsFaces.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using essai::calcule;
using essai::fonctionnel;
using nuv::SimplexSolveurFonctionnel;

namespace {

// A 3D boundary face (1,0,0), (0,2,0), (0,0,3) and its placeholder vertex.
std::vector<double> faceTriangle()
{
  return {1, 0, 0, 0, 2, 0, 0, 0, 3, DBL_MAX, DBL_MAX, DBL_MAX};
}

std::vector<double> zeros(int n) { return std::vector<double>(static_cast<std::size_t>(n), 0.0); }

} // namespace

// Mean over the face's vertices, the placeholder's value left out; unequal
// counts: the message at every face and nothing written.
TEST(FonctionnelsFaces, P1P0Surface)
{
  auto f = fonctionnel("{ Type= SsfP1P0Surface }");
  ASSERT_TRUE(f);
  std::unique_ptr<Simplex> s = element(3, 4, faceTriangle());
  Ensemble p = creeRempli(1, 2, 4, {3, 30, 6, 60, 9, 90, 1e6, 1e6});
  Ensemble r = creeRempli(0, 2, 1, {-1, -1});
  calcule(*f, *s, {p.get()}, {r.get()});
  EXPECT_EQ(valeursDe(*r, 2), (std::vector<double>{6, 60}));

  auto compte = fonctionnel("{ Type= SsfP1P0Surface } { NbChampSolution= 2 } { NbChampParametre= 4 }");
  Ensemble r2 = creeRempli(0, 2, 1, {-1, -1});
  const std::string sortie = sortieDe([&] {
    for (int e = 0; e < 2; ++e) calcule(*compte, *s, {p.get(), p.get(), p.get(), p.get()}, {r2.get(), r2.get()});
  });
  const std::string message = "Probleme dans SsfP1P0Surface : Le nombre ce champs solutions doit etre le meme que "
                              "le nombre de champs parametres!\n";
  EXPECT_EQ(sortie, message + message);
  EXPECT_EQ(valeursDe(*r2, 2), (std::vector<double>{-1, -1}));
}

// Weighted barycentres of the other marked vertices, weighted half points of
// marked edges, open edges; a mark of exactly 0.8 is no mark.
TEST(FonctionnelsFaces, BarycentragesEtAretes)
{
  std::unique_ptr<Simplex> s = element(3, 4, faceTriangle());
  const std::vector<double> X = {1, 0, 0, 0, 2, 0, 0, 0, 3, 7, 7, 7};
  struct Cas {
    std::vector<double> marques, poids, attendu;
  };
  const Cas surfacique[] = {
    // Every vertex marked, weight 1: the midpoint of the other two.
    {{1, 1, 1, 0}, {1, 1, 1, 0}, {0, 1, 1.5, 0.5, 0, 1.5, 0.5, 1, 0}},
    // Only vertex 0 marked: (X0 - Xj) / 2 times the weight.
    {{1, 0, 0.8, 0}, {1, 2, 1, 0}, {0, 0, 0, 1, -2, 0, 0.5, 0, -1.5}},
  };
  auto bary = fonctionnel("{ Type= SsfBarycentrageSurfacique }");
  ASSERT_TRUE(bary);
  for (const Cas& c : surfacique) {
    Ensemble x = creeRempli(1, 3, 4, X), w = creeRempli(1, 1, 4, c.poids), m = creeRempli(1, 1, 4, c.marques);
    Ensemble r = creeRempli(1, 3, 4, std::vector<double>(12, 9.0));
    calcule(*bary, *s, {x.get(), w.get(), m.get()}, {r.get()});
    EXPECT_EQ(valeursDe(*r, 9), c.attendu) << testing::PrintToString(c.marques);
  }

  // Edges (0,1), (0,2), (1,2) in turn, a later edge writing over an earlier.
  auto aretes = fonctionnel("{ Type= SsfBarycentrageArrete3D }");
  auto ouvertes = fonctionnel("{ Type= SsfCalculArreteOuverte }");
  ASSERT_TRUE(aretes && ouvertes);
  struct CasArete {
    std::vector<double> A, B;
    std::vector<double> points, ouvertes;
  };
  const CasArete cas[] = {
    {{1, 1, 1, 0}, {1, 1, 1, 0}, {0.25, 0, 0.75, 0, 0.5, 0.75, 0, 0.5, 0.75}, {0.5, 0.5, 0.5}},
    {{1, 1, 1, 0}, {1, 1, 0, 0}, {0.25, 0.5, 0, 0.25, 0.5, 0, 0, 0, 0}, {0.5, 0.5, 0}},
    {{1, 1, 0.8, 1}, {1, 1, 1, 1}, zeros(9), {0, 0, 0}},
  };
  for (const CasArete& c : cas) {
    SCOPED_TRACE(testing::PrintToString(c.A) + testing::PrintToString(c.B));
    Ensemble x = creeRempli(1, 3, 4, X), a = creeRempli(1, 1, 4, c.A), b = creeRempli(1, 1, 4, c.B);
    Ensemble un = creeRempli(1, 1, 4, {1, 1, 1, 1});
    Ensemble r = creeRempli(1, 3, 4, std::vector<double>(12, 9.0));
    calcule(*aretes, *s, {x.get(), a.get(), b.get(), un.get()}, {r.get()});
    EXPECT_EQ(valeursDe(*r, 9), c.points);
    Ensemble o = creeRempli(1, 1, 4, {9, 9, 9, 9});
    calcule(*ouvertes, *s, {a.get(), b.get()}, {o.get()});
    EXPECT_EQ(valeursDe(*o, 3), c.ouvertes);
  }
  // Each end's weight goes with the other end's coordinates.
  Ensemble x = creeRempli(1, 3, 4, X), a = creeRempli(1, 1, 4, {1, 1, 1, 0}), b = creeRempli(1, 1, 4, {1, 1, 0, 0});
  Ensemble poids = creeRempli(1, 1, 4, {1, 3, 1, 0});
  Ensemble r = creeRempli(1, 3, 4, std::vector<double>(12, 9.0));
  calcule(*aretes, *s, {x.get(), a.get(), b.get(), poids.get()}, {r.get()});
  EXPECT_EQ(valeursDe(*r, 6), (std::vector<double>{0.375, 0.25, 0, 0.375, 0.25, 0}));
}

// Vertex counts in an indicator, copies where two fields agree: exact
// comparisons, the placeholder never counted nor written.
TEST(FonctionnelsFaces, ComptesEtCopies)
{
  std::unique_ptr<Simplex> s = element(3, 4, faceTriangle());
  auto compte = fonctionnel("{ Type= SsfNombreSommetDsGeo }");
  ASSERT_TRUE(compte);
  Ensemble indicateur = creeRempli(1, 1, 4, {1, 0.999, 2, 1});
  Ensemble n = creeRempli(0, 1, 1, {5});
  calcule(*compte, *s, {indicateur.get()}, {n.get()});
  EXPECT_EQ(n->getValeursNoeud(0)[0], 6);
  Ensemble tous = creeRempli(1, 1, 4, {1, 1, 1, 1});
  calcule(*compte, *s, {tous.get()}, {n.get()});
  EXPECT_EQ(n->getValeursNoeud(0)[0], 9);

  auto copie = fonctionnel("{ Type= SsfSommePond }");
  ASSERT_TRUE(copie);
  Ensemble source = creeRempli(0, 2, 1, {4, 5});
  Ensemble a = creeRempli(1, 1, 4, {1, 2, 3, 4}), b = creeRempli(1, 1, 4, {1, 2.5, 3, 4});
  Ensemble r = creeRempli(1, 2, 4, std::vector<double>(8, -1.0));
  calcule(*copie, *s, {source.get(), a.get(), b.get()}, {r.get()});
  EXPECT_EQ(valeursDe(*r, 8), (std::vector<double>{4, 5, -1, -1, 4, 5, -1, -1}));
}

// Tractions of a stress on the face: the normal one, the tangential ones
// from given or computed tangents; an indicator summing to 0 writes nothing.
TEST(FonctionnelsFaces, ForceDeContact)
{
  // The face z = 0 of the unit tetrahedron, area 1/2: its outward normal
  // (face 3, nodes 0 1 2) points along -z, so nu = +z.
  std::unique_ptr<Simplex> s = element(3, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, DBL_MAX, DBL_MAX, DBL_MAX});
  auto f = fonctionnel("{ Type= SsfForceDeContact }");
  ASSERT_TRUE(f);
  const std::vector<double> sigma = {1, 2, 3, 2, 5, 6, 3, 6, 9}; // sigma nu = (3, 6, 9)
  Ensemble S = creeRempli(0, 9, 1, sigma);
  struct Cas {
    std::vector<double> indicateur;
    std::vector<std::vector<double>> directions; // m, tau1, tau2 given
    std::vector<double> attendu;                  // S0, S1, S2
  };
  const double w = 0.5; // indicator 1 at the three vertices: the face's area
  const Cas cas[] = {
    {{1, 1, 1, 100}, {}, {9 * w, -3 * w, -6 * w}},                       // m = nu = z: tau1 = (-1,0,0), tau2 = (0,-1,0)
    {{1, 1, 1, 0}, {{1, 0, 0}}, {3 * w, 6 * w, 9 * w}},                  // m = x: tau1 = y, tau2 = z
    {{2, 0, 1, 0}, {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {9 * w, 6 * w, 3 * w}},
    {{1, -1, 0, 9}, {}, {-7, -7, -7}},                                   // sums to 0: nothing written
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::PrintToString(c.indicateur) + " " + std::to_string(c.directions.size()));
    Ensemble ind = creeRempli(1, 1, 4, c.indicateur);
    std::vector<Ensemble> directions;
    std::vector<SimplexChampDefaut*> parametres = {ind.get(), S.get()};
    for (const auto& v : c.directions) {
      directions.push_back(creeRempli(0, 3, 1, v));
      parametres.push_back(directions.back().get());
    }
    Ensemble r0 = creeRempli(0, 1, 1, {-7}), r1 = creeRempli(0, 1, 1, {-7}), r2 = creeRempli(0, 1, 1, {-7});
    calcule(*f, *s, parametres, {r0.get(), r1.get(), r2.get()});
    const double somme = c.indicateur[0] + c.indicateur[1] + c.indicateur[2];
    const double facteur = somme > 0 ? somme / 3 : 1.0;
    EXPECT_DOUBLE_EQ(r0->getValeursNoeud(0)[0], c.attendu[0] * facteur);
    EXPECT_DOUBLE_EQ(r1->getValeursNoeud(0)[0], c.attendu[1] * facteur);
    EXPECT_DOUBLE_EQ(r2->getValeursNoeud(0)[0], c.attendu[2] * facteur);
  }

  // The same face of the tetrahedron with nodes 0 and 1 swapped (negative
  // volume): nu still points into the element, so the traction along a given
  // m and the tangential ones keep their signs.
  {
    std::unique_ptr<Simplex> inverse = element(3, 4, {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1});
    Ensemble ind = creeRempli(1, 1, 4, {1, 1, 1, 0});
    Ensemble m = creeRempli(0, 3, 1, {1, 0, 0});
    Ensemble r0 = creeRempli(0, 1, 1, {-7}), r1 = creeRempli(0, 1, 1, {-7}), r2 = creeRempli(0, 1, 1, {-7});
    calcule(*f, *inverse, {ind.get(), S.get(), m.get()}, {r0.get(), r1.get(), r2.get()});
    EXPECT_DOUBLE_EQ(r0->getValeursNoeud(0)[0], 3 * w);
    EXPECT_DOUBLE_EQ(r1->getValeursNoeud(0)[0], 6 * w);
    EXPECT_DOUBLE_EQ(r2->getValeursNoeud(0)[0], 9 * w);
  }

  // In 2D with stress and indicator only: the normal traction and the one
  // along (-nu_y, nu_x). The segment (0,0)-(2,0): length 2, nu = (0, 1).
  std::unique_ptr<Simplex> s2 = element(2, 3, {0, 0, 2, 0, DBL_MAX, DBL_MAX});
  Ensemble ind = creeRempli(1, 1, 3, {1, 1, 0});
  Ensemble S2 = creeRempli(0, 4, 1, {1, 4, 4, 3}); // sigma nu = (4, 3)
  Ensemble r0 = creeRempli(0, 1, 1, {-7}), r1 = creeRempli(0, 1, 1, {-7});
  calcule(*f, *s2, {ind.get(), S2.get()}, {r0.get(), r1.get()});
  EXPECT_DOUBLE_EQ(r0->getValeursNoeud(0)[0], 2 * 3);
  EXPECT_DOUBLE_EQ(r1->getValeursNoeud(0)[0], 2 * -4);

  double t1[3], t2[3];
  const double m[3] = {0, 0, 1};
  nuv::SsfForceDeContact::tangentes3D(m, t1, t2);
  EXPECT_EQ(std::vector<double>(t1, t1 + 3), (std::vector<double>{-1, 0, 0}));
  EXPECT_EQ(std::vector<double>(t2, t2 + 3), (std::vector<double>{0, -1, 0}));
}

// Node normals blended at a point pulled towards each marked vertex: equal
// normals give back the normal and an alignment of 1; the threshold test is
// strict; no marked vertex leaves everything, the entity included.
TEST(FonctionnelsFaces, NormalesZEL)
{
  auto f = fonctionnel("{ Type= SsfNormalesZEL }");
  ASSERT_TRUE(f);
  struct Cas {
    std::vector<double> normales, marques, seuils;
    std::vector<double> alignements; // S1 at the three face vertices (-1: untouched)
    std::vector<double> remplacees;  // 1 where S0 takes the blend
  };
  const Cas cas[] = {
    {{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0}, {1, 1, 1, 0}, {0.5, 1.0, 2.0, 0}, {1, 1, 1}, {0, 0, 1}},
    {{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0}, {0, 1, 0, 1}, {2, 2, 2, 2}, {-1, 1, -1}, {0, 1, 0}},
    {{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0}, {0, 0, 0, 1}, {2, 2, 2, 2}, {-1, -1, -1}, {0, 0, 0}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::PrintToString(c.marques));
    std::unique_ptr<Simplex> s = element(3, 4, faceTriangle());
    Ensemble n = creeRempli(1, 3, 4, c.normales), m = creeRempli(1, 1, 4, c.marques), t = creeRempli(1, 1, 4, c.seuils);
    Ensemble r = creeRempli(1, 3, 4, std::vector<double>(12, 5.0)), e = creeRempli(1, 1, 4, {-1, -1, -1, -1});
    calcule(*f, *s, {n.get(), m.get(), t.get()}, {r.get(), e.get()});
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(e->getValeursNoeud(i)[0], c.alignements[i], 1e-12) << i;
      const std::vector<double> voulu = c.remplacees[i] ? std::vector<double>{0, 0, 1} : std::vector<double>{5, 5, 5};
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(r->getValeursNoeud(i)[k], voulu[k], 1e-12) << i << " " << k;
    }
    const bool rien = c.alignements[0] < 0 && c.alignements[1] < 0 && c.alignements[2] < 0;
    EXPECT_EQ(s->donneNoeud(3)[0] == DBL_MAX, rien);
  }
  // Normals that differ: the blend at vertex 0 leans towards its own.
  std::unique_ptr<Simplex> s = element(3, 4, faceTriangle());
  Ensemble n = creeRempli(1, 3, 4, {1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0});
  Ensemble m = creeRempli(1, 1, 4, {1, 0, 0, 0}), t = creeRempli(1, 1, 4, {1, 1, 1, 1});
  Ensemble r = creeRempli(1, 3, 4, std::vector<double>(12, 5.0)), e = creeRempli(1, 1, 4, {-1, -1, -1, -1});
  calcule(*f, *s, {n.get(), m.get(), t.get()}, {r.get(), e.get()});
  // Weights (3, 1, 1) / 5 on the face: r = (3, 2, 0) / sqrt(13).
  EXPECT_NEAR(e->getValeursNoeud(0)[0], 3 / std::sqrt(13.0), 1e-12);
  EXPECT_NEAR(r->getValeursNoeud(0)[0], 3 / std::sqrt(13.0), 1e-12);
  EXPECT_NEAR(r->getValeursNoeud(0)[1], 2 / std::sqrt(13.0), 1e-12);
}

// Bounding-box sides, the normal of face d towards node d, the measure of
// face d, on the elements where the answers are known.
TEST(FonctionnelsFaces, TaillesNormalesEtMesures)
{
  struct Cas {
    const char* cles;
    int d, n;
    std::vector<double> x, attendu;
  };
  const Cas cas[] = {
    {"{ Type= SsfDiametre }", 2, 3, {0, 0, 2, 0, 0, 1}, {2}},
    {"{ Type= SsfDiametre } { Min= 0 }", 2, 3, {0, 0, 2, 0, 0, 1}, {1}},
    {"{ Type= SsfDiametreMin }", 2, 3, {0, 0, 2, 0, 0, 1}, {1}},
    {"{ Type= SsfNormale }", 2, 3, {0, 0, 1, 0, 0, 1}, {0, 1}},
    // Negatively oriented elements: away from node d.
    {"{ Type= SsfNormale }", 2, 3, {0, 0, 0, 1, 1, 0}, {-1, 0}},
    {"{ Type= SsfNormale }", 3, 4, {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, -1}},
    {"{ Type= SsfNormale }", 1, 2, {0, 3}, {1}},
    {"{ Type= SsfNormale }", 1, 2, {3, 0}, {-1}},
    {"{ Type= SsfNormale }", 3, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 1}},
    // A boundary face of a 3D mesh: its own normal, whatever the placeholder.
    {"{ Type= SsfNormale }", 3, 4, {0, 0, 2, 1, 0, 2, 0, 1, 2, DBL_MAX, DBL_MAX, DBL_MAX}, {0, 0, 1}},
    {"{ Type= SsfSurfaceFaceFrontiere }", 3, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.5}},
    {"{ Type= SsfSurfaceFaceFrontiere }", 3, 4, faceTriangle(), {3.5}},
    {"{ Type= SsfSurfaceFaceFrontiere }", 2, 3, {0, 0, 3, 4, 7, 7}, {5}},
    {"{ Type= SsfSurfaceFaceFrontiere }", 1, 2, {0, 3}, {0}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.cles) + " " + testing::PrintToString(c.x));
    auto f = fonctionnel(c.cles);
    ASSERT_TRUE(f);
    std::unique_ptr<Simplex> s = element(c.d, c.n, c.x);
    ASSERT_TRUE(s);
    const int nombre = static_cast<int>(c.attendu.size());
    Ensemble r = creeRempli(0, nombre, 1, std::vector<double>(c.attendu.size(), -9.0));
    calcule(*f, *s, {}, {r.get()});
    for (int i = 0; i < nombre; ++i) EXPECT_NEAR(r->getValeursNoeud(0)[i], c.attendu[i], 1e-12) << i;
  }

  // A segment in the plane has no face 2; a face of no measure has no normal.
  auto normale = fonctionnel("{ Type= SsfNormale }");
  std::unique_ptr<Simplex> segment = element(2, 2, {0, 0, 1, 0});
  std::unique_ptr<Simplex> plat = element(2, 3, {0, 0, 0, 0, 1, 1});
  Ensemble r = cree(0, 2, 1);
  EXPECT_EXIT(
    {
      dup2(2, 1);
      calcule(*normale, *segment, {}, {r.get()});
    },
    testing::ExitedWithCode(1), "Erreur : le fonctionnel SsfNormale demande un element a 3 noeuds en dimension 2");
  EXPECT_EXIT(
    {
      dup2(2, 1);
      calcule(*normale, *plat, {}, {r.get()});
    },
    testing::ExitedWithCode(1), "Erreur : le fonctionnel SsfNormale : la face 2 de l'element n'a pas de mesure");
}
