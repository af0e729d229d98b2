// Local numbering, element geometry and the per-mesh services of a
// distributed mesh, on hand-built parts with ghost nodes.
#include "parallele/MaillageT.h"

#include "MaillageDistribueTest.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/ListeIndices.h"
#include "maillage/Simplex.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace KvPartitionnement;

namespace {

class Enregistrement : public testing::Environment
{
public:
  void SetUp() override
  {
    testing::internal::CaptureStdout();
    enregistreExemplaires();
    testing::internal::GetCapturedStdout();
  }
};
testing::Environment* const environnement = testing::AddGlobalTestEnvironment(new Enregistrement);

// Coordinates of nodes 0..n (row 0 a sentinel overwritten by the constructor)
// from a list of nodes 1..n.
std::vector<double> avecSentinelle(int dimension, const std::vector<double>& noeuds)
{
  std::vector<double> x(static_cast<std::size_t>(dimension), 0.0);
  x.insert(x.end(), noeuds.begin(), noeuds.end());
  return x;
}

std::unique_ptr<MaillageTEssai> maillage(int rang, int dimension, int nbSommets, int nbFaces,
                                         const std::vector<double>& noeuds, const std::vector<Paire>& t)
{
  const int n = static_cast<int>(noeuds.size()) / dimension;
  const int e = static_cast<int>(t.size()) / nbSommets;
  const std::vector<double> x = avecSentinelle(dimension, noeuds);
  return std::make_unique<MaillageTEssai>(1, rang, n, dimension, e, nbSommets, nbFaces, x.data(), t.data(), nullptr,
                                          nullptr);
}

// Two triangles of process 0 alone: (1 2 3) and (1 3 4) on the unit square.
std::unique_ptr<MaillageTEssai> carre()
{
  auto m = maillage(0, 2, 3, 0, {0, 0, 1, 0, 1, 1, 0, 1},
                    {Paire(1, 0), Paire(2, 0), Paire(3, 0), Paire(1, 0), Paire(3, 0), Paire(4, 0)});
  m->prepareMigration(0, nullptr);
  m->construireVoisinsElements(1, 0, 0, 0);
  return m;
}

// Process 2 with ten own nodes on the x axis and one triangle whose vertices
// are its node 3, node 2 of process 1 and node 7 of process 0.
std::unique_ptr<MaillageTEssai> avecFantomes()
{
  std::vector<double> x;
  for (int k = 1; k <= 10; ++k) x.insert(x.end(), {double(k), 0.0});
  auto m = maillage(2, 2, 3, 0, x, {Paire(3, 2), Paire(2, 1), Paire(7, 0)});
  m->fixeRecouvrement({Paire(7, 0), Paire(2, 1)}, {20.0, 7.0, 30.0, 2.0});
  return m;
}

// The same with a vertex (5, 1) that the ghost list lacks.
std::unique_ptr<MaillageTEssai> fantomeAbsent()
{
  auto m = maillage(2, 2, 3, 0, {1, 0, 2, 0, 3, 0}, {Paire(3, 2), Paire(5, 1), Paire(7, 0)});
  m->fixeRecouvrement({Paire(7, 0), Paire(2, 1)}, {20.0, 7.0, 30.0, 2.0});
  return m;
}

// One tetrahedron (1 2 3 4) and its face (1 3 2) appended, closed by (0, 0).
std::unique_ptr<MaillageTEssai> tetraedreEtFace()
{
  return maillage(0, 3, 4, 1, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1},
                  {Paire(1, 0), Paire(2, 0), Paire(3, 0), Paire(4, 0), Paire(1, 0), Paire(3, 0), Paire(2, 0),
                   Paire(0, 0)});
}

std::vector<int> valeurs(const ListeIndices* l)
{
  return l ? std::vector<int>(l->donnees(), l->donnees() + l->donneNombre()) : std::vector<int>{-99};
}

} // namespace

// Every numbering case: the list returned (or {-99} for none) and the line
// printed. Lists given by the caller are filled in place.
TEST(Numerotation, NumerosLocaux)
{
  struct Cas
  {
    const char* nom;
    std::function<std::unique_ptr<MaillageTEssai>()> cree;
    int type;
    int element;
    bool frontiere;   // numerosLocauxFrontiere on the mesh itself as the other mesh
    bool listeDonnee; // a list of the right size handed in
    std::vector<int> attendu;
    std::string message;
  };
  const Cas cas[] = {
      {"un processus, noeuds", carre, NOEUDS, 1, false, false, {1, 3, 4}, ""},
      {"un processus, liste donnee", carre, NOEUDS, 0, false, true, {1, 2, 3}, ""},
      {"un processus, elements", carre, ELEMENTS, 1, false, false, {1, -1, -1, 0}, ""},
      {"elements, liste donnee", carre, ELEMENTS, 0, false, true, {0, -1, 1, -1}, ""},
      {"fantomes", avecFantomes, NOEUDS, 0, false, false, {3, 12, 11}, ""},
      {"face ajoutee", tetraedreEtFace, NOEUDS, 1, false, false, {1, 3, 2, 0}, ""},
      {"type inconnu", carre, 2, 0, false, false, {-99}, "soit NOEUDS soit ELEMENTS\n"},
      // Ghost p of the other mesh after this mesh's 10 own and 2 ghost nodes.
      {"frontiere", avecFantomes, NOEUDS, 0, true, false, {3, 14, 13}, ""},
      {"frontiere, liste donnee", avecFantomes, NOEUDS, 0, true, true, {3, 14, 13}, ""},
      {"frontiere, fantome absent", fantomeAbsent, NOEUDS, 0, true, false, {3, -1, 6}, "Erreur : element 0\n"},
      {"frontiere, type inconnu", avecFantomes, 2, 0, true, false, {-99}, "soit NOEUDS soit ELEMENTS\n"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    auto m = c.cree();
    std::unique_ptr<ListeIndices> donnee;
    if (c.listeDonnee) donnee.reset(m->creeNumerosLocaux(c.type));
    testing::internal::CaptureStdout();
    ListeIndices* l = c.frontiere ? m->numerosLocauxFrontiere(c.type, c.element, donnee.get(), m.get())
                                  : m->numerosLocaux(c.type, c.element, donnee.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    EXPECT_EQ(valeurs(l), c.attendu);
    if (donnee) {
      EXPECT_EQ(l, donnee.get());
    }
    if (l != donnee.get()) delete l;
  }
}

TEST(Numerotation, FrontiereSansAutreMaillageOuParElements)
{
  auto m = avecFantomes();
  for (int type : {0, 1, 2}) EXPECT_EQ(m->numerosLocauxFrontiere(type, 0, nullptr, nullptr), nullptr);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        m->numerosLocauxFrontiere(ELEMENTS, 0, nullptr, m.get());
      },
      testing::ExitedWithCode(1), "Not implemented  yet!");
}

TEST(Numerotation, TypesInconnusEtComptes)
{
  auto m = avecFantomes();
  testing::internal::CaptureStdout();
  EXPECT_EQ(m->creeNumerosLocaux(2), nullptr);
  EXPECT_EQ(m->donneOrigine(2), nullptr);
  EXPECT_EQ(m->donneNbExternes(2), 0);
  double sortie[2] = {-1.0, -1.0};
  m->donnePosition(0, 2, sortie);
  std::string quatre;
  for (int i = 0; i < 4; ++i) quatre += "soit NOEUDS soit ELEMENTS\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), quatre);
  EXPECT_EQ(sortie[0], -1.0);
  std::unique_ptr<ListeIndices> n(m->creeNumerosLocaux(NOEUDS)), e(m->creeNumerosLocaux(ELEMENTS));
  EXPECT_EQ(n->donneNombre(), 3);
  EXPECT_EQ(e->donneNombre(), 4);
  EXPECT_EQ(m->donneNbExternes(NOEUDS), 2);
  EXPECT_EQ(m->donneNbExternes(ELEMENTS), 0);
  EXPECT_EQ(m->donneOrigine(NOEUDS)[3], Paire(3, 2));
  EXPECT_EQ(m->donneOrigine(ELEMENTS)[0], Paire(0, 2));
  EXPECT_EQ(m->donneSommetsElement(0)[1], Paire(2, 1));
}

// Own vertices from the own coordinates, foreign ones from the ghost copies.
TEST(Geometrie, SimplexEtPositions)
{
  auto m = avecFantomes();
  std::unique_ptr<Simplex> s(m->remplitSimplex(0, nullptr));
  ASSERT_NE(s, nullptr);
  const double attendu[3][2] = {{3, 0}, {30, 2}, {20, 7}};
  for (int j = 0; j < 3; ++j)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(s->donneNoeud(j)[c], attendu[j][c]) << j << " " << c;
  double centre[2];
  m->donnePosition(0, ELEMENTS, centre);
  EXPECT_DOUBLE_EQ(centre[0], 53.0 / 3);
  EXPECT_DOUBLE_EQ(centre[1], 3.0);
  m->donnePosition(10, NOEUDS, centre);
  EXPECT_EQ(centre[0], 10.0);

  // Face 0 (opposite vertex 0) runs from vertex 2 to vertex 1.
  m->construireTableFaces();
  std::unique_ptr<Simplex> f(m->remplitSimplexFace(0, 0, nullptr));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getNbNoeuds(), 2);
  EXPECT_EQ(f->donneNoeud(0)[0], 20.0);
  EXPECT_EQ(f->donneNoeud(1)[0], 30.0);

  // The appended triangle of a tetrahedral mesh: its centre is the mean of
  // its three vertices, and its geometry is face 3 of its own row.
  auto t = tetraedreEtFace();
  double c3[3];
  t->donnePosition(1, ELEMENTS, c3);
  EXPECT_DOUBLE_EQ(c3[0], 1.0 / 3);
  EXPECT_DOUBLE_EQ(c3[1], 1.0 / 3);
  EXPECT_DOUBLE_EQ(c3[2], 0.0);
  t->construireTableFaces();
  std::unique_ptr<Simplex> face(t->creeSimplexFace());
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(t->remplitSimplexFace(1, 3, face.get()), face.get());
  // Face 3 lists row positions 0, 2, 1 of (1 3 2): nodes 1, 2 and 3.
  const double sommets[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (int j = 0; j < 3; ++j)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(face->donneNoeud(j)[c], sommets[j][c]) << j << " " << c;
}

TEST(Geometrie, ChercheElement)
{
  // One triangle: a point 0.005 below its edge is inside, 0.02 below is not.
  auto un = maillage(0, 2, 3, 0, {0, 0, 1, 0, 0, 1}, {Paire(1, 0), Paire(2, 0), Paire(3, 0)});
  // Ten triangles over five squares; rows 5 and 9 swapped so that elements
  // 4 and 9 share the diagonal of the third square.
  const MaillageGenere g = generateur::rectangleTriangles(5, 1, false);
  std::vector<int> lignes = g.lignes;
  for (int v = 0; v < 3; ++v) std::swap(lignes[5 * 3 + v], lignes[9 * 3 + v]);
  std::vector<Paire> t;
  for (int n : lignes) t.emplace_back(n, 0);
  auto dix = maillage(0, 2, 3, 0, g.coordonnees, t);

  struct Cas
  {
    const char* nom;
    const MaillageTEssai* m;
    std::vector<double> point;
    int attendu;
  };
  const Cas cas[] = {
      {"tolerance", un.get(), {0.3, -0.005}, 0},
      {"hors tolerance", un.get(), {0.3, -0.02}, -1},
      {"face commune", dix.get(), {2.5, 0.5}, 4},
      {"sommet commun", dix.get(), {3.0, 1.0}, 4},
      {"dehors", dix.get(), {10.0, 10.0}, -1},
  };
  for (const Cas& c : cas) {
    double lambda[3];
    EXPECT_EQ(c.m->chercheElement(c.point.data(), lambda), c.attendu) << c.nom;
  }
  double lambda[3];
  un->chercheElement(std::vector<double>{0.3, -0.005}.data(), lambda);
  EXPECT_NEAR(lambda[2], -0.005, 1e-12);
}

TEST(Geometrie, MultiplieCoordonnees)
{
  auto m = avecFantomes();
  m->multiplieCoordonnees(2.0);
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(m->donneCoordonneesNoeud(k)[0], 2.0 * k) << k;
  EXPECT_EQ(m->donneCoordonneesExternes()[0], 20.0);
  EXPECT_EQ(m->donneCoordonneesExternes()[3], 2.0);
}
