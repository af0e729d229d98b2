#pragma once

// The single-element driver of the local-solver tests: one solver made from
// a keyword block through the registry, one element and hand-made value sets,
// run as the element loop runs it (lireParametres once, then set_parametres,
// calcul_a_loc and calcul_b_loc), in one, two or three dimensions.

#include "ElementsStokesEssai.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace essai {

// A segment off the origin, or the triangle and tetrahedron of the
// mixed-element tests.
inline const Points segment = {{0.15, 0, 0}, {1.2, 0, 0}};
inline const Points& sommetsSimplexe(int d) { return d == 1 ? segment : sommets(d); }

// The measure and P1 gradients of a segment, triangle or tetrahedron.
inline Geometrie geometrieSimplexe(int d, const Points& x)
{
  return geometrie(d, x);
}

// Largest side of the element's axis-aligned bounding box.
inline double tailleBoite(int d, const Points& x)
{
  double h = 0.0;
  for (int c = 0; c < d; ++c) {
    double lo = x[0][c], hi = x[0][c];
    for (int j = 1; j <= d; ++j) {
      lo = std::min(lo, x[j][c]);
      hi = std::max(hi, x[j][c]);
    }
    h = std::max(h, hi - lo);
  }
  return h;
}

// Largest absolute entry, and a death test's body with standard output on
// the error stream.
using unelement::maximum;
using unelement::sortieSurErreur;

struct ElementUnique {
  using Position = std::array<double, 3>;

  int d;
  Points x;
  std::unique_ptr<SolveurLocal> solveur;
  std::unique_ptr<Simplex> element;
  Champs champs;

  // `cles` follows the block's "Type"; the solver reads it at once.
  ElementUnique(const std::string& type, int dimension, const std::string& cles)
      : ElementUnique(type, dimension, cles, sommetsSimplexe(dimension))
  {
  }
  ElementUnique(const std::string& type, int dimension, const std::string& cles, const Points& sommets)
      : d(dimension), x(sommets), solveur(depuisBloc(type, dimension, cles)), element(simplexe(dimension, sommets))
  {
  }

  // The solver as its own class (null when it is another).
  template <class T>
  T* comme() const
  {
    return dynamic_cast<T*>(solveur.get());
  }

  // A P1 field of `nb` components: valeur(position of node j, component).
  void p1(int nb, const std::function<double(const Position&, int)>& valeur)
  {
    champs.ajoute(d, nb, [&](int j, int c) { return valeur(x[static_cast<std::size_t>(j)], c); });
  }
  // The same value at every node (a P1 value set).
  void constante(std::vector<double> v) { champs.constant(d, std::move(v)); }
  // One value for the element (a P0 value set).
  void p0(const std::vector<double>& v)
  {
    std::unique_ptr<SimplexChampDefaut> s(creeSimplexChamp(0, static_cast<int>(v.size()), 1));
    for (std::size_t c = 0; c < v.size(); ++c) s->getValeursNoeud(0)[c] = v[c];
    champs.valeurs.push_back(s.get());
    champs.porteurs.push_back(std::move(s));
  }
  // Node values of field f, as the solver may have rewritten them.
  double valeur(int f, int j, int c) const
  {
    return champs.porteurs[static_cast<std::size_t>(f)]->getValeursNoeud(j)[c];
  }

  // a_loc and b_loc of the element with the fields given so far.
  std::pair<std::vector<double>, std::vector<double>> calcule() { return systeme(*solveur, *element, champs); }

  // A u - b for the nodal values u of a one-component solution.
  std::vector<double> residu(const std::vector<double>& u)
  {
    const auto s = calcule();
    const std::size_t n = u.size();
    std::vector<double> r(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      r[i] = -s.second[i];
      for (std::size_t j = 0; j < n; ++j) r[i] += s.first[i * n + j] * u[j];
    }
    return r;
  }
};

}  // namespace essai
