#pragma once

// Structured meshes for tests and benchmarks: a box of nx x ny x nz cubes,
// each split into six positively oriented tetrahedra (the same split in every
// cube, so the mesh is conforming), or a rectangle of nx x ny squares split
// into two counter-clockwise triangles. Boundary faces can be appended as rows
// closed by 0, in the local face order of the mesh.

#include "utilitaires/EcritureAtomique.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

struct MaillageGenere
{
  int nbNoeuds = 0;
  int dimension = 0;
  int nbSommets = 0;
  int nbFaces = 0;
  std::vector<double> coordonnees; // nodes 1..nbNoeuds, dimension values each
  std::vector<int> lignes;         // volume rows, then face rows, nbSommets each

  int nbLignes() const { return static_cast<int>(lignes.size()) / nbSommets; }
};

namespace generateur {

inline void ajouteFacesFrontiere(MaillageGenere& m)
{
  static const int faces4[] = {1, 2, 3, 0, 3, 2, 0, 1, 3, 0, 2, 1};
  static const int faces3[] = {2, 1, 0, 2, 1, 0};
  const int* faces = m.nbSommets == 4 ? faces4 : faces3;
  const int k = m.nbSommets - 1;
  const int nbElements = m.nbLignes();
  std::map<std::array<int, 3>, std::vector<std::array<int, 3>>> vues; // sorted nodes -> ordered faces
  for (int e = 0; e < nbElements; ++e) {
    for (int f = 0; f < m.nbSommets; ++f) {
      std::array<int, 3> face{0, 0, 0};
      for (int i = 0; i < k; ++i) face[i] = m.lignes[e * m.nbSommets + faces[f * k + i]];
      std::array<int, 3> cle = face;
      std::sort(cle.begin(), cle.begin() + k);
      vues[cle].push_back(face);
    }
  }
  // Faces in the order of their first element, so the output is reproducible.
  std::vector<int> ajout;
  for (int e = 0; e < nbElements; ++e) {
    for (int f = 0; f < m.nbSommets; ++f) {
      std::array<int, 3> cle{0, 0, 0};
      for (int i = 0; i < k; ++i) cle[i] = m.lignes[e * m.nbSommets + faces[f * k + i]];
      const std::array<int, 3> face = cle;
      std::sort(cle.begin(), cle.begin() + k);
      if (vues[cle].size() != 1) continue;
      for (int i = 0; i < k; ++i) ajout.push_back(face[i]);
      ajout.push_back(0);
      ++m.nbFaces;
    }
  }
  m.lignes.insert(m.lignes.end(), ajout.begin(), ajout.end());
}

inline MaillageGenere boiteTetraedres(int nx, int ny, int nz, bool avecFaces)
{
  MaillageGenere m;
  m.dimension = 3;
  m.nbSommets = 4;
  m.nbNoeuds = (nx + 1) * (ny + 1) * (nz + 1);
  m.coordonnees.reserve(static_cast<std::size_t>(m.nbNoeuds) * 3);
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        m.coordonnees.push_back(i);
        m.coordonnees.push_back(j);
        m.coordonnees.push_back(k);
      }
  auto numero = [&](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
  // Kuhn split: one tetrahedron per order of the three axes, from the low
  // corner to the high corner; odd orders swap two vertices to stay positive.
  static const int permutations[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
  m.lignes.reserve(static_cast<std::size_t>(nx) * ny * nz * 24);
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
        for (int p = 0; p < 6; ++p) {
          int c[3] = {i, j, k};
          int sommets[4];
          sommets[0] = numero(c[0], c[1], c[2]);
          for (int a = 0; a < 3; ++a) {
            c[permutations[p][a]] += 1;
            sommets[a + 1] = numero(c[0], c[1], c[2]);
          }
          if (p >= 3) std::swap(sommets[1], sommets[2]);
          m.lignes.insert(m.lignes.end(), sommets, sommets + 4);
        }
  if (avecFaces) ajouteFacesFrontiere(m);
  return m;
}

inline MaillageGenere rectangleTriangles(int nx, int ny, bool avecFaces)
{
  MaillageGenere m;
  m.dimension = 2;
  m.nbSommets = 3;
  m.nbNoeuds = (nx + 1) * (ny + 1);
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      m.coordonnees.push_back(i);
      m.coordonnees.push_back(j);
    }
  auto numero = [&](int i, int j) { return 1 + i + (nx + 1) * j; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = numero(i, j), b = numero(i + 1, j), c = numero(i + 1, j + 1), d = numero(i, j + 1);
      m.lignes.insert(m.lignes.end(), {a, b, c, a, c, d});
    }
  if (avecFaces) ajouteFacesFrontiere(m);
  return m;
}

// Writes the text mesh format: the four counts, one line per node, one line
// per row, through a temporary renamed over the target (a write cut short
// never leaves a truncated mesh behind). Returns false when the file cannot
// be written.
inline bool ecrisMaillageTexte(const MaillageGenere& m, const std::string& chemin)
{
  FichierAtomique f(chemin);
  if (!f.ouvert()) return false;
  std::ostream& sortie = f.flux();
  char tampon[64];
  auto ecris = [&](const char* format, auto valeur) {
    const int n = std::snprintf(tampon, sizeof tampon, format, valeur);
    sortie.write(tampon, n);
  };
  sortie << m.nbNoeuds << ' ' << m.dimension << ' ' << m.nbLignes() << ' ' << m.nbSommets << '\n';
  for (int n = 0; n < m.nbNoeuds; ++n) {
    for (int d = 0; d < m.dimension; ++d) ecris("%.17g ", m.coordonnees[n * m.dimension + d]);
    sortie.put('\n');
  }
  const int nbLignes = m.nbLignes();
  for (int e = 0; e < nbLignes; ++e) {
    for (int s = 0; s < m.nbSommets; ++s) ecris("%d ", m.lignes[e * m.nbSommets + s]);
    sortie.put('\n');
  }
  return f.valide();
}

} // namespace generateur
