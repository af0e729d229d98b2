#pragma once

// Helpers of the in-house system's tests: sequential meshes and systems on
// them, a symmetric test element whose
// off-diagonal blocks are not symmetric themselves (so that a block added
// without its transpose shows), and the full symmetric matrix a system stores,
// unpacked in local node order.

#include "maillage/GenerateurBoite.h"
#include "maillage/Maillage.h"
#include "resolution/SLNuvRenumeroteMaison.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace essai {

// Entry (unknown u of node gi, unknown v of node gj) of the element matrix of
// an element; symmetric under (gi, u) <-> (gj, v). `diagonale`: whether the
// two positions are the same vertex of the element.
inline double coefficientMaison(int gi, int u, int gj, int v, bool diagonale)
{
  const auto a = [](int g, int c) { return 1.0 + 0.1 * g + 0.37 * c * c + 0.01 * g * c; };
  double x = a(gi, u) * a(gj, v);
  if (u == v) x += 1.0 / (1.0 + std::abs(gi - gj));
  if (diagonale && u == v) x += 10.0;
  return x;
}

// Block-major element matrix (4 x 4 blocks) of the vertices g (whole-mesh
// numbers), and its vector.
inline void elementMaison(const std::vector<int>& g, std::vector<double>& A, std::vector<double>& b)
{
  const int n = static_cast<int>(g.size());
  A.assign(static_cast<std::size_t>(16) * n * n, 0.0);
  b.assign(static_cast<std::size_t>(4) * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int u = 0; u < 4; ++u)
        for (int v = 0; v < 4; ++v) A[16 * (n * i + j) + 4 * u + v] = coefficientMaison(g[i], u, g[j], v, i == j);
  for (int i = 0; i < n; ++i)
    for (int u = 0; u < 4; ++u) b[4 * i + u] = 0.5 * g[i] + u;
}

// A sequential mesh from element rows of 4 nodes; face rows (a, b, c, 0)
// may follow.
inline std::unique_ptr<Maillage> maillage(int nbNoeuds, const std::vector<int>& lignes)
{
  std::vector<int> t(4, 0);
  t.insert(t.end(), lignes.begin(), lignes.end());
  std::vector<double> x(3 * static_cast<std::size_t>(nbNoeuds));
  for (int i = 0; i < nbNoeuds; ++i) x[3 * i] = i;
  return std::make_unique<Maillage>(nbNoeuds, 3, static_cast<int>(lignes.size() / 4), 4, 0, t.data(), x.data());
}

inline std::unique_ptr<Maillage> maillage(const MaillageGenere& g)
{
  std::vector<int> t(4, 0);
  t.insert(t.end(), g.lignes.begin(), g.lignes.end());
  return std::make_unique<Maillage>(g.nbNoeuds, 3, g.nbLignes(), 4, 0, t.data(), g.coordonnees.data());
}

inline std::unique_ptr<NuvSystemeLineaire::SLNuvRenumeroteMaison> systemeSur(Maillage& M, int* groupes = nullptr, int* debuts = nullptr)
{
  auto s = std::make_unique<NuvSystemeLineaire::SLNuvRenumeroteMaison>();
  s->init_systeme(4, nullptr, 0, 0, &M, groupes, debuts);
  s->allocate_systeme(0);
  return s;
}

// Every element of M through ajoute_a_loc and ajoute_b_loc; returns the
// dense matrix and vector of the same elements in node order.
inline void assemble(NuvSystemeLineaire::SLNuvRenumeroteMaison& s, Maillage& M, std::vector<double>& A, std::vector<double>& b)
{
  const std::size_t N = 4 * static_cast<std::size_t>(M.donneNbNoeuds());
  A.assign(N * N, 0.0);
  b.assign(N, 0.0);
  std::vector<double> a, be;
  for (int e = 0; e < M.donneNbElementsVolumiques(); ++e) {
    std::vector<int> g(M.donneT(e), M.donneT(e) + 4), locaux(4);
    for (int i = 0; i < 4; ++i) locaux[i] = g[i] - 1;
    essai::elementMaison(g, a, be);
    s.ajoute_a_loc(4, locaux.data(), 4, locaux.data(), a.data());
    s.ajoute_b_loc(4, locaux.data(), be.data());
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int u = 0; u < 4; ++u) {
          b[4 * locaux[i] + u] += i == j ? be[4 * i + u] : 0.0;
          for (int v = 0; v < 4; ++v) A[(4 * locaux[i] + u) * N + 4 * locaux[j] + v] += a[16 * (4 * i + j) + 4 * u + v];
        }
  }
}

// The symmetric matrix the system stores, in local node order (node i from
// 0, unknown u at row 4i + u), as a dense array of order 4 x numnoeuds.
inline std::vector<double> denseMaison(NuvSystemeLineaire::SLNuvRenumeroteMaison& s)
{
  const int n = s.donneNumNoeuds();
  const std::size_t N = 4 * static_cast<std::size_t>(n);
  std::vector<int> ancien(n);
  for (int i = 1; i <= n; ++i) ancien[s.donneNewnum()[i] - 1] = i - 1;
  std::vector<double> A(N * N, 0.0);
  const int* posDiag = s.donnePosDiag();
  for (int r = 0; r < n; ++r)
    for (int k = posDiag[r - 1] + 1; k <= posDiag[r]; ++k) {
      const int a = ancien[r], c = ancien[s.donnePc()[k]];
      const double* B = s.donneHess().data() + 16 * k;
      for (int l = 0; l < 4; ++l)
        for (int m = 0; m < 4; ++m) {
          A[(4 * a + l) * N + 4 * c + m] += B[4 * l + m];
          if (a != c) A[(4 * c + m) * N + 4 * a + l] += B[4 * l + m];
        }
    }
  return A;
}

} // namespace essai
