#pragma once

// Meshes of the point-location tests: a generated mesh as the part of one
// process (own nodes only, boundary faces appended as rows closed by node 0),
// a 1-D mesh of unequal segments, random points.

#include "maillage/GenerateurBoite.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"

#include <cfloat>
#include <memory>
#include <random>
#include <vector>

namespace essai {

inline std::unique_ptr<KvPartitionnement::MaillageT> maillageLocal(const MaillageGenere& g, int rang = 0)
{
  std::vector<double> x(g.dimension, DBL_MAX);
  x.insert(x.end(), g.coordonnees.begin(), g.coordonnees.end());
  std::vector<KvPartitionnement::PairOO<int, int>> t;
  for (int v : g.lignes) t.emplace_back(v, rang);
  return std::make_unique<KvPartitionnement::MaillageT>(1, rang, g.nbNoeuds, g.dimension, g.nbLignes(), g.nbSommets,
                                                        g.nbFaces, x.data(), t.data(), nullptr, nullptr);
}

// n segments on [0, L] whose lengths grow along the line, the two end points
// appended as boundary faces (node, 0).
inline MaillageGenere segments(int n)
{
  MaillageGenere m;
  m.dimension = 1;
  m.nbSommets = 2;
  m.nbNoeuds = n + 1;
  double x = 0.0;
  for (int i = 0; i <= n; ++i) {
    m.coordonnees.push_back(x);
    x += 1.0 + 0.5 * i / n;
  }
  for (int i = 1; i <= n; ++i) m.lignes.insert(m.lignes.end(), {i, i + 1});
  m.lignes.insert(m.lignes.end(), {1, 0, n + 1, 0});
  m.nbFaces = 2;
  return m;
}

// Points drawn uniformly in the box [bas, haut]^d, reproducibly.
inline std::vector<double> pointsAleatoires(int nombre, int d, double bas, double haut, unsigned graine)
{
  std::mt19937 generateur(graine);
  std::uniform_real_distribution<double> loi(bas, haut);
  std::vector<double> p(static_cast<std::size_t>(nombre) * d);
  for (double& v : p) v = loi(generateur);
  return p;
}

} // namespace essai
