// Angular weights around the centre of the sectors: the angle of each node in
// thousandths of a degree (truncated toward zero), the wrap of the angles
// above 180 degrees when a process's angles span more than 1.5 pi, the ghosts'
// weights taken from their owners, and the element weights.

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "parallele/migration/MigrationParSecteurs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::MaillageT;

namespace {

int rangLocal() { return contexteParallele->donneRang(); }
int nbProcessus() { return contexteParallele->donneNbProcesseurs(); }

std::vector<int> poidsNoeuds(const MaillageT& m)
{
  const int* p = m.donnePoidN() + m.donnePremierIndice() - 1;
  return std::vector<int>(p + 1, p + 1 + m.donneNbNoeuds());
}

std::vector<int> poidsElements(const MaillageT& m)
{
  return std::vector<int>(m.donnePoidE(), m.donnePoidE() + m.nbElementsLocaux());
}

// Every process alone with its own copy of a small mesh around the centre
// (10, 20): node offsets from the centre, triangles of node numbers.
struct CasSeul
{
  const char* nom;
  std::vector<std::pair<double, double>> decalages;
  std::vector<int> triangles;
  std::vector<int> noeuds, elements;
};

TEST(PoidsAngulaires, casDeLaRegle)
{
  const CasSeul cas[] = {
      // A half turn: no wrap; 45 and 180 degrees come out one thousandth low.
      {"demi-tour",
       {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}},
       {1, 2, 3, 3, 4, 5},
       {0, 44999, 90000, 134999, 179999},
       {44999, 134999}},
      // The whole turn spans more than 1.5 pi: 225 and 315 degrees go below
      // 0; straight down is -90 degrees.
      {"tour complet",
       {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}},
       {1, 2, 3, 5, 6, 7, 7, 8, 1},
       {0, 44999, 90000, 134999, 179999, -135001, -90000, -45001},
       {44999, -15000, -45000}},
      // Straight down and the centre itself give -90 degrees; no wrap within
      // 1.5 pi.
      {"centre sur un noeud",
       {{0, 0}, {0, -1}, {-1, 1}, {2, 1}},
       {1, 2, 3, 1, 4, 3},
       {-90000, -90000, 134999, 26565},
       {-15000, 23854}},
  };
  const double centre[3] = {10.0, 20.0, 99.0};
  KvPartitionnement::fixeCentreSecteurs(centre);
  for (const CasSeul& c : cas) {
    std::vector<double> x = {0, 0};
    for (const auto& d : c.decalages) {
      x.push_back(centre[0] + d.first);
      x.push_back(centre[1] + d.second);
    }
    std::vector<Paire> t;
    for (int n : c.triangles) t.emplace_back(n, rangLocal());
    const int nN = static_cast<int>(c.decalages.size()), nE = static_cast<int>(c.triangles.size()) / 3;
    MaillageT m(1, rangLocal(), nN, 2, nE, 3, 0, x.data(), t.data(), nullptr, nullptr);
    construitTopologieNoeuds(m);
    m.poidsAngulaires();
    EXPECT_EQ(poidsNoeuds(m), c.noeuds) << c.nom;
    EXPECT_EQ(poidsElements(m), c.elements) << c.nom;
  }
}

// A 4 x 4 square of triangles around a centre inside it, cut into columns:
// each process decides the wrap from its own nodes' angles (the columns right
// of the centre wrap, those left of it do not), and an element reads a
// ghost's weight as its owner computed it.
TEST(PoidsAngulaires, fantomesCommeChezLeurProprietaire)
{
  const MaillageGenere global = generateur::rectangleTriangles(4, 4, false);
  std::vector<int> procs;
  for (int e = 0; e < global.nbLignes(); ++e) procs.push_back((e % 8) / 2 * nbProcessus() / 4);
  PartieEssai partie = partieDe(global, procs, rangLocal());
  MaillageT& m = *partie.maillage;
  construitTopologieNoeuds(m);
  const double centre[3] = {2.5, 2.1, 0.0};
  KvPartitionnement::fixeCentreSecteurs(centre);
  m.poidsAngulaires();

  // The expected weights, by global node, from the owners' spans.
  const int nN = global.nbNoeuds;
  std::vector<double> angle(nN + 1);
  std::vector<double> minimum(nbProcessus(), 360.0), maximum(nbProcessus(), -360.0);
  for (int g = 1; g <= nN; ++g) {
    angle[g] = KvPartitionnement::angleSecteur(global.coordonnees[2 * (g - 1)] - centre[0],
                                               global.coordonnees[2 * (g - 1) + 1] - centre[1]);
    const int o = partie.numerotation[g].proc;
    minimum[o] = std::min(minimum[o], angle[g]);
    maximum[o] = std::max(maximum[o], angle[g]);
  }
  std::vector<int> attendu(nN + 1);
  int enroules = 0;
  for (int g = 1; g <= nN; ++g) {
    const int o = partie.numerotation[g].proc;
    attendu[g] = static_cast<int>(angle[g] * 57.295779513 * 1000);
    if (maximum[o] - minimum[o] > 1.5 * 3.141592653589793 && attendu[g] > 180000) {
      attendu[g] -= 360000;
      ++enroules;
    }
  }
  std::vector<int> noeuds, elements;
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) noeuds.push_back(attendu[partie.noeudsGlobaux[k]]);
  for (int e : partie.elementsGlobaux) {
    long long s = 0;
    for (int j = 0; j < 3; ++j) s += attendu[global.lignes[3 * e + j]];
    elements.push_back(static_cast<int>(static_cast<double>(s) * (1.0 / 3)));
  }
  EXPECT_EQ(poidsNoeuds(m), noeuds);
  EXPECT_EQ(poidsElements(m), elements);
  // At 2 processes and more the case shows both: the last column wraps, the
  // first does not.
  if (nbProcessus() >= 2) {
    EXPECT_GT(enroules, 0);
    EXPECT_LE(maximum[0] - minimum[0], 1.5 * 3.141592653589793);
  }
}

} // namespace
