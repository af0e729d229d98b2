#include "parallele/MaillageDistribueTest.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Sets the members that the topology builders fill, for the presence tests
// and prints.
class MaillageTFaces : public MaillageTEssai
{
public:
  using MaillageTEssai::MaillageTEssai;

  void fixeSommets(int n) { nbSommets = n; }
  void fixeVoisinsElements(const std::vector<int>& table)
  {
    voisinsElements.reset(new int[table.size() + 1]);
    std::copy(table.begin(), table.end(), voisinsElements.get());
    nbLignesVoisinsElements = static_cast<int>(table.size()) / nbSommets;
  }
  void retireVoisinsElements() { voisinsElements.reset(); }
};

std::vector<int> table(const KvPartitionnement::MaillageT& m)
{
  const int v = m.donneNbSommets();
  return std::vector<int>(m.donneTableFaces(), m.donneTableFaces() + v * (v - 1));
}

std::array<double, 3> moins(const double* a, const double* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

} // namespace

TEST(MaillageTFaces, TableParNombreDeSommets)
{
  struct Cas
  {
    int sommets;
    std::vector<int> attendu; // empty: no table
  };
  const Cas cas[] = {
      {1, {}},
      {2, {1, 0}},
      {3, {2, 1, 0, 2, 1, 0}},
      {4, {1, 2, 3, 0, 3, 2, 0, 1, 3, 0, 2, 1}},
      {5, {1, 2, 3, 4, 2, 3, 4, 0, 3, 4, 0, 1, 4, 0, 1, 2, 0, 1, 2, 3}},
      {6, {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE("sommets " + std::to_string(c.sommets));
    MaillageTFaces m;
    m.fixeSommets(c.sommets);
    EXPECT_EQ(m.aTableFaces(), 0); // a new mesh has none
    m.construireTableFaces();
    if (c.attendu.empty()) {
      EXPECT_EQ(m.aTableFaces(), 0);
      EXPECT_EQ(m.donneTableFaces(), nullptr);
      continue;
    }
    ASSERT_EQ(m.aTableFaces(), 1);
    EXPECT_EQ(table(m), c.attendu);
    const int v = c.sommets;
    for (int j = 0; j < v; ++j)
      for (int k = 0; k < v - 1; ++k) {
        const int s = m.donneTableFaces()[j * (v - 1) + k];
        EXPECT_NE(s, j) << "face " << j << " contient son sommet oppose";
        // Triangle edges run against the cyclic order; the five-vertex faces
        // list the others cyclically from j + 1.
        if (v == 3 && k == 0) { EXPECT_EQ(s, (m.donneTableFaces()[j * 2 + 1] + 1) % 3) << "face " << j; }
        if (v == 5) { EXPECT_EQ(s, (j + 1 + k) % 5) << "face " << j; }
      }
    // A second build replaces the table with the same contents; release
    // leaves none.
    m.construireTableFaces();
    EXPECT_EQ(table(m), c.attendu);
    m.libereTableFaces();
    EXPECT_EQ(m.aTableFaces(), 0);
  }
}

// Every face of every positive tetrahedron of a box, read through the table,
// has its right-hand normal pointing away from the opposite vertex.
TEST(MaillageTFaces, NormalesSortantesDesTetraedres)
{
  const MaillageGenere boite = generateur::boiteTetraedres(2, 1, 1, false);
  PartieEssai partie = partieDe(boite, std::vector<int>(boite.nbLignes(), 0), 0);
  KvPartitionnement::MaillageT& m = *partie.maillage;
  m.construireTableFaces();
  const int* faces = m.donneTableFaces();
  for (int e = 0; e < m.nbElementsLocaux(); ++e) {
    const Paire* ligne = m.connectivite() + e * 4;
    const double* x[4];
    for (int s = 0; s < 4; ++s) x[s] = m.donneCoordonneesNoeud(ligne[s].numero);
    for (int j = 0; j < 4; ++j) {
      const double* a = x[faces[j * 3]];
      const auto u = moins(x[faces[j * 3 + 1]], a);
      const auto w = moins(x[faces[j * 3 + 2]], a);
      const std::array<double, 3> n = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                       u[0] * w[1] - u[1] * w[0]};
      const auto versSommet = moins(x[j], a);
      EXPECT_LT(n[0] * versSommet[0] + n[1] * versSommet[1] + n[2] * versSommet[2], 0.0)
          << "element " << e << " face " << j;
    }
  }
}

TEST(MaillageTFaces, TestsDePresence)
{
  struct Cas
  {
    bool voisins;
    int externes;
    int aVoisins, aExternes, aVoisinsOuExternes;
  };
  const Cas cas[] = {
      {false, 0, 0, 0, 0},
      {true, 0, 1, 0, 1},
      {false, 2, 0, 1, 1},
      {true, 2, 1, 1, 1},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.voisins ? "avec" : "sans") + " voisins, " + std::to_string(c.externes) +
                 " externes");
    MaillageTFaces m(0, 2, 3);
    if (c.voisins) m.fixeVoisinsElements({-1, -1, -1});
    if (c.externes > 0) m.fixeElementsExternes(std::vector<Paire>(c.externes, Paire(0, 1)));
    EXPECT_EQ(m.aVoisinsElements(), c.aVoisins);
    EXPECT_EQ(m.aElementsExternes(), c.aExternes);
    EXPECT_EQ(m.aVoisinsOuExternes(), c.aVoisinsOuExternes);
  }
}

// Two squares split into four triangles over two processes: process 0 owns
// every shared node, so process 1 sees global nodes 2 and 5, numbers 2 and 4
// on process 0, as ghosts.
TEST(MaillageTFaces, AffichageDesNoeudsExternes)
{
  const MaillageGenere rectangle = generateur::rectangleTriangles(2, 1, false);
  const std::vector<int> procs = tranches(rectangle.nbLignes(), 2);
  const char* attendu[] = {"0 $$$$$$$$ \n", "1 $$$$$$$$ <2 0> <4 0> \n"};
  for (int rang = 0; rang < 2; ++rang) {
    SCOPED_TRACE("rang " + std::to_string(rang));
    PartieEssai partie = partieDe(rectangle, procs, rang);
    partie.installeRecouvrement();
    std::ostringstream flux;
    partie.maillage->afficheExternes(flux);
    EXPECT_EQ(flux.str(), attendu[rang]);
  }
}

TEST(MaillageTFaces, AffichageDesVoisinsElements)
{
  MaillageTFaces m(0, 2, 3);
  std::ostringstream vide;
  m.afficheVoisinsElements(vide);
  EXPECT_EQ(vide.str(), ""); // no table, nothing written

  const std::vector<double> x(2 * 5, 0.0);
  const std::vector<Paire> t = {{1, 0}, {2, 0}, {3, 0}, {1, 0}, {3, 0}, {4, 0}};
  MaillageTFaces deux(1, 0, 4, 2, 2, 3, x.data(), t);
  deux.fixeVoisinsElements({-1, -1, 1, -2, -1, 0});
  std::ostringstream flux;
  deux.afficheVoisinsElements(flux);
  EXPECT_EQ(flux.str(), "-1 -1 1 \n-2 -1 0 \n");
}

TEST(MaillageTFaces, NoeudsAvecExternes)
{
  // A fan of six triangles around node 7 of process 2, plus one triangle
  // touching node 3 of process 0: two foreign nodes however often named.
  std::vector<Paire> t;
  for (int k = 1; k <= 6; ++k) t.insert(t.end(), {Paire(k, 1), Paire(k % 6 + 1, 1), Paire(7, 2)});
  t.insert(t.end(), {Paire(1, 1), Paire(2, 1), Paire(3, 0)});
  const std::vector<double> x(2 * 7, 0.0);
  MaillageTFaces eventail(1, 1, 6, 2, 7, 3, x.data(), t);
  EXPECT_EQ(eventail.nbNoeudsAvecExternes(), 8);

  // Every vertex on this process: the own node count.
  const MaillageGenere boite = generateur::boiteTetraedres(2, 2, 1, false);
  PartieEssai seul = partieDe(boite, std::vector<int>(boite.nbLignes(), 0), 0);
  EXPECT_EQ(seul.maillage->nbNoeudsAvecExternes(), boite.nbNoeuds);

  // Over three processes: the own nodes and the ghost layer of each part.
  const std::vector<int> procs = tranches(boite.nbLignes(), 3);
  for (int rang = 0; rang < 3; ++rang) {
    PartieEssai partie = partieDe(boite, procs, rang);
    EXPECT_EQ(partie.maillage->nbNoeudsAvecExternes(),
              partie.maillage->donneNbNoeuds() + static_cast<int>(partie.recouvrement.size()))
        << "rang " << rang;
  }
}
