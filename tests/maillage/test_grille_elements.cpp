// The bounding grid of a sequential mesh finds the element that the linear
// scan finds, for points anywhere: inside, on shared faces, at nodes, on the
// boundary and outside, in 2-D and 3-D, and in a flat box.
#include "commun/DossierTemporaire.h"
#include "maillage/GenerateurBoite.h"
#include "maillage/GrilleElements.h"
#include "maillage/Maillage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

struct CasGrille {
  const char* nom;
  MaillageGenere maillage;
  std::vector<double> echelle;  // per axis
};

MaillageGenere mis_a_l_echelle(MaillageGenere m, const std::vector<double>& echelle)
{
  for (std::size_t k = 0; k < m.coordonnees.size(); ++k) m.coordonnees[k] *= echelle[k % echelle.size()];
  return m;
}

TEST(GrilleElements, FindsTheElementOfTheLinearScan)
{
  DossierTemporaire dossier;
  const CasGrille cas[] = {
      {"box of tetrahedra", generateur::boiteTetraedres(3, 3, 2, true), {1.0, 0.5, 2.0}},
      {"rectangle of triangles", generateur::rectangleTriangles(5, 4, false), {0.3, 1.0}},
      {"flat box", generateur::boiteTetraedres(6, 6, 1, false), {1.0, 1.0, 1e-4}},
      {"one tetrahedron's cube", generateur::boiteTetraedres(1, 1, 1, false), {1.0, 1.0, 1.0}},
  };
  std::mt19937 alea(7);
  for (const CasGrille& c : cas) {
    const MaillageGenere g = mis_a_l_echelle(c.maillage, c.echelle);
    const std::string fichier = dossier / "m.t";
    ASSERT_TRUE(generateur::ecrisMaillageTexte(g, fichier));
    const Maillage m(fichier, 0);
    const GrilleElements grille(m);
    const int d = g.dimension;
    // Points: random ones over the box and a margin, every node, and the
    // middles of the edges of the first elements (points on edges, shared
    // or not, and on the boundary).
    std::vector<std::vector<double>> points;
    std::vector<double> haut(d, 0.0);
    for (int n = 0; n < g.nbNoeuds; ++n)
      for (int l = 0; l < d; ++l) haut[l] = std::max(haut[l], g.coordonnees[n * d + l]);
    for (int k = 0; k < 120; ++k) {
      std::vector<double> p(d);
      for (int l = 0; l < d; ++l) p[l] = std::uniform_real_distribution<double>(-0.2 * haut[l], 1.2 * haut[l])(alea);
      points.push_back(p);
    }
    for (int n = 0; n < g.nbNoeuds; ++n) points.emplace_back(g.coordonnees.begin() + n * d, g.coordonnees.begin() + (n + 1) * d);
    const int nbVolumes = g.nbLignes() - g.nbFaces;
    for (int e = 0; e < std::min(nbVolumes, 30); ++e)
      for (int a = 0; a < g.nbSommets; ++a)
        for (int b = a + 1; b < g.nbSommets; ++b) {
          std::vector<double> p(d);
          for (int l = 0; l < d; ++l)
            p[l] = (g.coordonnees[(g.lignes[e * g.nbSommets + a] - 1) * d + l] +
                    g.coordonnees[(g.lignes[e * g.nbSommets + b] - 1) * d + l]) / 2.0;
          points.push_back(p);
        }
    int dedans = 0;
    for (const std::vector<double>& p : points) {
      const int attendu = m.chercheElementStrict(p.data());
      EXPECT_EQ(grille.chercheElementStrict(p.data()), attendu) << c.nom;
      dedans += attendu >= 0;
    }
    EXPECT_GT(dedans, 20) << c.nom;
    // About as many cells as elements, whatever the box's shape.
    std::size_t cellules = 1;
    for (int n : grille.donneNbCellules()) cellules *= static_cast<std::size_t>(n);
    EXPECT_LE(cellules, 2u * static_cast<std::size_t>(nbVolumes) + 8u) << c.nom;
  }
}

} // namespace
