#pragma once

// Helpers of the mixed-element tests: an element from its vertices, P1 values
// at its vertices, the P1 gradients computed apart from the element's own
// Jacobian, entries of a local solver's element system, a solver from a
// keyword block, parameter fields and the element system they give.

#include "UnElementEssai.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "commun/DossierTemporaire.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Simplex.h"
#include "solveurs/Solveur2ChampsMixte.h"
#include "solveurs/SolveurLocal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace essai {

using Points = std::vector<std::array<double, 3>>;

// A triangle and a tetrahedron with no edge along an axis nor two equal
// edges, so that no term of an element system vanishes by symmetry.
inline const Points triangle = {{0.1, 0.2, 0}, {1.3, 0.4, 0}, {0.5, 1.1, 0}};
inline const Points tetraedre = {{0.1, 0.0, 0.2}, {1.2, 0.3, 0.1}, {0.2, 1.1, 0.3}, {0.3, 0.2, 0.9}};
inline const Points& sommets(int d) { return d == 2 ? triangle : tetraedre; }

inline std::unique_ptr<Simplex> simplexe(int d, const Points& x)
{
  std::unique_ptr<Simplex> s(Simplex::creeSimplex(d, d + 1));
  for (int i = 0; i <= d; ++i)
    for (int k = 0; k < d; ++k) s->donneNoeud(i)[k] = x[i][k];
  return s;
}

// P1 values of `nb` components at the element's vertices.
inline std::unique_ptr<SimplexChampDefaut> valeursP1(int nb, int m, const std::vector<double>& v)
{
  std::unique_ptr<SimplexChampDefaut> s(creeSimplexChamp(1, nb, m));
  for (int j = 0; j < m; ++j)
    for (int c = 0; c < nb; ++c) s->getValeursNoeud(j)[c] = v[static_cast<std::size_t>(j) * nb + c];
  return s;
}

// Gradients of the P1 basis and the measure, computed apart from the
// element's own Jacobian.
using unelement::Geometrie;
using unelement::geometrie;

inline double entree(SolveurLocal& s, int n, int i, int r, int j, int c)
{
  const int bs = s.nbInconnuesLocales();
  return s.donneA_loc()[(i * n + j) * bs * bs + r * bs + c];
}

inline double second(SolveurLocal& s, int i, int r)
{
  return s.donneB_loc()[i * s.nbInconnuesLocales() + r];
}

// A solver built from a keyword block, as the finite-element model does.
inline std::unique_ptr<SolveurLocal> depuisBloc(const std::string& type, int d, const std::string& cles)
{
  return unelement::solveur(type, d, cles);
}

// The parameter fields of one element, P1 values at its vertices.
struct Champs {
  std::vector<std::unique_ptr<SimplexChampDefaut>> porteurs;
  std::vector<SimplexChamp*> valeurs;
  // Each field: its component count and a value per (vertex, component).
  void ajoute(int d, int nb, const std::function<double(int, int)>& valeur)
  {
    std::vector<double> v;
    for (int j = 0; j <= d; ++j)
      for (int c = 0; c < nb; ++c) v.push_back(valeur(j, c));
    porteurs.push_back(valeursP1(nb, d + 1, v));
    valeurs.push_back(porteurs.back().get());
  }
  void constant(int d, std::vector<double> v)
  {
    ajoute(d, static_cast<int>(v.size()), [v](int, int c) { return v[static_cast<std::size_t>(c)]; });
  }
  int nombre() const { return static_cast<int>(valeurs.size()); }
};

// The element system of a solver on the element: a_loc then b_loc.
inline std::pair<std::vector<double>, std::vector<double>> systeme(SolveurLocal& s, Simplex& e, Champs& c,
                                                                   TabCL* tab = nullptr)
{
  s.set_parametres(&e, c.nombre(), c.valeurs.data(), tab);
  s.calcul_a_loc();
  s.calcul_b_loc();
  return {std::vector<double>(s.donneA_loc(), s.donneA_loc() + s.tailleA()),
          std::vector<double>(s.donneB_loc(), s.donneB_loc() + s.tailleB())};
}

// Entry by entry, within `tolerance` times the larger of 1 and b's largest entry.
inline void compare(const std::vector<double>& a, const std::vector<double>& b, double tolerance,
                    const std::string& quoi)
{
  ASSERT_EQ(a.size(), b.size()) << quoi;
  double echelle = 0.0;
  for (double v : b) echelle = std::max(echelle, std::fabs(v));
  for (std::size_t k = 0; k < a.size(); ++k)
    ASSERT_NEAR(a[k], b[k], tolerance * std::max(echelle, 1.0)) << quoi << " entree " << k;
}

// Exposes the element blocks: built one by one on a prepared element, before
// the condensation overwrites them.
template <class S>
struct Sonde : S {
  using S::S;
  void construit()
  {
    this->calculGeometrieElement();
    this->calcul_A11();
    this->calcul_A12();
    this->calcul_A22();
    this->calcul_Abb();
    if (this->Ab1.existe()) this->calcul_Ab1();
    this->calcul_Ab2();
    this->calcul_B1();
    this->calcul_B2();
    this->calcul_Bb();
  }
  std::vector<double> bloc(const BlocTravail& b) const
  {
    return b.existe() ? std::vector<double>(b.donnees(), b.donnees() + b.taille()) : std::vector<double>();
  }
  std::vector<double> blocA11() const { return bloc(this->A11); }
  std::vector<double> blocA12() const { return bloc(this->A12); }
  std::vector<double> blocA22() const { return bloc(this->A22); }
  std::vector<double> blocAbb() const { return bloc(this->Abb); }
  std::vector<double> blocAb1() const { return bloc(this->Ab1); }
  std::vector<double> blocAb2() const { return bloc(this->Ab2); }
  std::vector<double> blocB1() const { return bloc(this->B1); }
  std::vector<double> blocB2() const { return bloc(this->B2); }
  std::vector<double> blocBb() const { return bloc(this->Bb); }
};

}  // namespace essai
