#pragma once

// The one-element harness of the local-solver tests: simplices in one, two
// and three dimensions (a general one, the reference one, either
// orientation), a boundary-face row as the mesh stores it and as the element
// loop hands it to a volume solver, P0 and P1 value sets, a table of free
// conditions, a solver made from a keyword block through the registry and
// sized as the finite-element model sizes it, the element system of the
// element loop's sequence, and the two checks every local solver runs: a
// parameter-field count below its minimum is refused when its block is read,
// and the right-hand side of an assembly that computes no matrix
// (set_parametres, calcul_b_loc) equals the full sequence's, whatever element
// came before.

#include "champs/simplex/SimplexChampDefaut.h"
#include "commun/DossierTemporaire.h"
#include "conditions/CLDefault.h"
#include "conditions/CLVecteurDirichlet.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Maillage.h"
#include "maillage/Simplex.h"
#include "solveurs/ConditionLimite.h"
#include "solveurs/SolveurFrontiereLocal.h"
#include "solveurs/SolveurLocal.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace unelement {

using Point = std::array<double, 3>;
using Sommets = std::vector<Point>;

// No edge along an axis and no two equal edges: no term vanishes by symmetry.
inline Sommets quelconque(int d)
{
  if (d == 1) return {{0.15, 0, 0}, {1.2, 0, 0}};
  if (d == 2) return {{0.1, 0.2, 0}, {1.3, 0.4, 0}, {0.5, 1.1, 0}};
  return {{0.1, 0.0, 0.2}, {1.2, 0.3, 0.1}, {0.2, 1.1, 0.3}, {0.3, 0.2, 0.9}};
}

// Vertex 0 at the origin, vertex k at the k-th unit vector.
inline Sommets reference(int d)
{
  Sommets x(static_cast<std::size_t>(d + 1), Point{0, 0, 0});
  for (int k = 0; k < d; ++k) x[static_cast<std::size_t>(k + 1)][static_cast<std::size_t>(k)] = 1.0;
  return x;
}

// The same element in the other orientation (vertices 0 and 1 exchanged):
// its signed measure changes sign.
inline Sommets retourne(Sommets x)
{
  std::swap(x[0], x[1]);
  return x;
}

inline std::unique_ptr<Simplex> simplexe(int d, const Sommets& x)
{
  std::unique_ptr<Simplex> s(Simplex::creeSimplex(d, d + 1));
  for (int i = 0; i <= d; ++i)
    for (int k = 0; k < d; ++k) s->donneNoeud(i)[k] = x[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
  return s;
}

// The boundary face of element x opposite its last vertex, as the mesh
// appends it: the face's vertices in the order of the mesh's face table for
// that face ({0}, {1, 0}, {0, 2, 1}), then the marker node 0, whose every
// coordinate is the largest finite double.
inline std::unique_ptr<Simplex> faceSansSommet(int d, const Sommets& x)
{
  static const int ordre[3][3] = {{0}, {1, 0}, {0, 2, 1}};
  Sommets y(x.size(), Point{0, 0, 0});
  for (int i = 0; i < d; ++i) y[static_cast<std::size_t>(i)] = x[static_cast<std::size_t>(ordre[d - 1][i])];
  std::unique_ptr<Simplex> s = simplexe(d, y);
  for (int k = 0; k < d; ++k) s->donneNoeud(d)[k] = std::numeric_limits<double>::max();
  return s;
}

// A boundary-face entry as the element loop hands it to a volume solver: the
// appended face row above, its last node replaced by the owning element's
// vertex off the face (x's last vertex).
inline std::unique_ptr<Simplex> faceFrontiere(int d, const Sommets& x)
{
  std::unique_ptr<Simplex> s = faceSansSommet(d, x);
  for (int k = 0; k < d; ++k) s->donneNoeud(d)[k] = x[static_cast<std::size_t>(d)][static_cast<std::size_t>(k)];
  return s;
}

// Measure and P1 gradients computed apart from the element's own Jacobian:
// from the inverse of the rows (1, x_j).
struct Geometrie {
  double mesure = 0.0;
  double grad[4][3] = {};
};

inline Geometrie geometrie(int d, const Sommets& x)
{
  const int n = d + 1;
  double m[4][8] = {};
  for (int j = 0; j < n; ++j) {
    m[j][0] = 1.0;
    for (int k = 0; k < d; ++k) m[j][k + 1] = x[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
    m[j][n + j] = 1.0;
  }
  double det = 1.0;
  for (int p = 0; p < n; ++p) {
    int piv = p;
    for (int r = p + 1; r < n; ++r)
      if (std::fabs(m[r][p]) > std::fabs(m[piv][p])) piv = r;
    if (piv != p) {
      std::swap(m[p], m[piv]);
      det = -det;
    }
    const double q = m[p][p];
    det *= q;
    for (int k = 0; k < 2 * n; ++k) m[p][k] /= q;
    for (int r = 0; r < n; ++r)
      if (r != p) {
        const double s = m[r][p];
        for (int k = 0; k < 2 * n; ++k) m[r][k] -= s * m[p][k];
      }
  }
  Geometrie g;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k) g.grad[i][k] = m[k + 1][n + i];
  g.mesure = std::fabs(det) / (d == 1 ? 1.0 : d == 2 ? 2.0 : 6.0);
  return g;
}

// The parameter value sets of one element, in the order the solver reads
// them.
struct Valeurs {
  std::vector<std::unique_ptr<SimplexChampDefaut>> porteurs;
  std::vector<SimplexChamp*> vues;

  // One value per component for the element (P0).
  Valeurs& p0(const std::vector<double>& v)
  {
    std::unique_ptr<SimplexChampDefaut> s(creeSimplexChamp(0, static_cast<int>(v.size()), 1));
    if (!s) {
      ADD_FAILURE() << "pas de valeurs P0 de " << v.size() << " composantes";
      return *this;
    }
    for (std::size_t c = 0; c < v.size(); ++c) s->getValeursNoeud(0)[c] = v[c];
    return garde(std::move(s));
  }
  // nb components at each of the n vertices: valeur(vertex, component) (P1).
  Valeurs& p1(int nb, int n, const std::function<double(int, int)>& valeur)
  {
    std::unique_ptr<SimplexChampDefaut> s(creeSimplexChamp(1, nb, n));
    if (!s) {
      ADD_FAILURE() << "pas de valeurs P1 de " << nb << " composantes sur " << n << " sommets";
      return *this;
    }
    for (int j = 0; j < n; ++j)
      for (int c = 0; c < nb; ++c) s->getValeursNoeud(j)[c] = valeur(j, c);
    return garde(std::move(s));
  }
  // A scalar P1 set from its vertex values.
  Valeurs& p1(const std::vector<double>& v)
  {
    return p1(1, static_cast<int>(v.size()), [&](int j, int) { return v[static_cast<std::size_t>(j)]; });
  }
  int nombre() const { return static_cast<int>(vues.size()); }
  SimplexChamp** donnees() { return vues.data(); }

private:
  Valeurs& garde(std::unique_ptr<SimplexChampDefaut> s)
  {
    vues.push_back(s.get());
    porteurs.push_back(std::move(s));
    return *this;
  }
};

// Every node free: the table an element far from the boundary gets.
struct ConditionsLibres {
  CLDefault libre;
  TabCL table;
  explicit ConditionsLibres(int n) : table(n)
  {
    for (int i = 0; i < n; ++i) *table.donneCL(i) = &libre;
  }
};

// A solver from the block "{ SolveurLocal= { Type= <type> } <cles> }",
// sized as the finite-element model sizes it (d, d + 1 vertices).
inline std::unique_ptr<SolveurLocal> solveur(const std::string& type, int d, const std::string& cles)
{
  DossierTemporaire dossier;
  const std::string fichier = dossier / "solveur.kwd";
  std::ofstream(fichier) << "{ SolveurLocal= { Type= " << type << " } " << cles << " }\n";
  ManagerDeFichier racine(fichier);
  std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle("SolveurLocal"));
  std::unique_ptr<SolveurLocal> s(SolveurLocal::creeSolveurLocal(bloc.get()));
  s->lireParametres(d, d + 1, bloc.get());
  return s;
}

struct Systeme {
  std::vector<double> a, b;
};

inline Systeme copie(SolveurLocal& s)
{
  return {std::vector<double>(s.donneA_loc(), s.donneA_loc() + s.tailleA()),
          std::vector<double>(s.donneB_loc(), s.donneB_loc() + s.tailleB())};
}

// The element loop's sequence: set_parametres, calcul_a_loc, calcul_b_loc.
inline Systeme calcule(SolveurLocal& s, Simplex& e, Valeurs& v, TabCL* tab = nullptr)
{
  s.set_parametres(&e, v.nombre(), v.donnees(), tab);
  s.calcul_a_loc();
  s.calcul_b_loc();
  return copie(s);
}

// The right-hand-side-only assembly's: set_parametres, calcul_b_loc.
inline std::vector<double> secondMembreSeul(SolveurLocal& s, Simplex& e, Valeurs& v, TabCL* tab = nullptr)
{
  s.set_parametres(&e, v.nombre(), v.donnees(), tab);
  s.calcul_b_loc();
  return copie(s).b;
}

// A boundary-face row's: set_parametres, calcul_b_loc_neumann.
inline Systeme neumann(SolveurLocal& s, Simplex& face, Valeurs& v, TabCL* tab = nullptr)
{
  s.set_parametres(&face, v.nombre(), v.donnees(), tab);
  s.calcul_b_loc_neumann();
  return copie(s);
}

// Entry by entry, within `tolerance` times the larger of 1 and b's largest.
inline void compare(const std::vector<double>& a, const std::vector<double>& b, double tolerance,
                    const std::string& quoi)
{
  ASSERT_EQ(a.size(), b.size()) << quoi;
  double echelle = 1.0;
  for (double v : b) echelle = std::max(echelle, std::fabs(v));
  for (std::size_t k = 0; k < a.size(); ++k) ASSERT_NEAR(a[k], b[k], tolerance * echelle) << quoi << ", entree " << k;
}

inline double maximum(const std::vector<double>& v)
{
  // A value that is not finite is no small entry: it is the answer.
  double m = 0.0;
  for (double x : v) {
    if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
    m = std::max(m, std::fabs(x));
  }
  return m;
}

// Runs f in a death test, whose matcher reads standard error: a refusal's
// message, printed on standard output, goes there too.
template <class F>
void sortieSurErreur(F f)
{
  std::fflush(stdout);
  dup2(2, 1);
  f();
}

// Check 1: a block whose "NbChampParametre" is one below the minimum stops
// with status 1 and names the class and both counts. `cles` holds the
// solver's other keys.
inline void verifieRefusNbChamps(const std::string& type, int d, int minimum, const std::string& cles = "")
{
  EXPECT_EXIT(sortieSurErreur([&] {
                solveur(type, d, "{ NbChampParametre= " + std::to_string(minimum - 1) + " } " + cles);
              }),
              ::testing::ExitedWithCode(1),
              "Erreur : " + type + " : NbChampParametre vaut " + std::to_string(minimum - 1) + ", il faut au moins " +
                  std::to_string(minimum))
      << type;
}

// Check 2: the right-hand side of element e alone equals the full sequence's,
// also just after the full sequence of another element (`autre`, `va`).
inline void verifieSecondMembreSeul(SolveurLocal& s, Simplex& e, Valeurs& v, Simplex& autre, Valeurs& va,
                                    const std::string& quoi)
{
  const Systeme plein = calcule(s, e, v);
  calcule(s, autre, va);
  compare(secondMembreSeul(s, e, v), plein.b, 1e-13, quoi + " : second membre seul apres un autre element");
  compare(secondMembreSeul(s, e, v), plein.b, 1e-13, quoi + " : second membre seul repete");
}

// Check 2 for a solver that changes the values it is handed (a modulus
// converted in place): the element loop refills them for every call, so
// each run gets fresh sets from the factories.
inline void verifieSecondMembreSeul(SolveurLocal& s, Simplex& e, const std::function<Valeurs()>& v, Simplex& autre,
                                    const std::function<Valeurs()>& va, const std::string& quoi)
{
  Valeurs v1 = v(), v2 = v(), v3 = v(), a1 = va();
  const Systeme plein = calcule(s, e, v1);
  calcule(s, autre, a1);
  compare(secondMembreSeul(s, e, v2), plein.b, 1e-13, quoi + " : second membre seul apres un autre element");
  compare(secondMembreSeul(s, e, v3), plein.b, 1e-13, quoi + " : second membre seul repete");
}

// The face simplex of a face row: the first d vertices of x (a segment in
// the plane, a triangle in space).
inline std::unique_ptr<Simplex> simplexeFace(int d, const Sommets& x)
{
  std::unique_ptr<Simplex> s(Simplex::creeSimplex(d, d));
  for (int i = 0; i < d; ++i)
    for (int k = 0; k < d; ++k) s->donneNoeud(i)[k] = x[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
  return s;
}

// The face simplex the face loop hands over for a row of vertices x (then
// the opposite slot): face d of the row, in the mesh's face-table order.
inline std::unique_ptr<Simplex> faceDeLaBoucle(int d, const Sommets& x)
{
  const int* t = tableFacesLocales(d + 1) + d * d;
  Sommets y;
  for (int k = 0; k < d; ++k) y.push_back(x[static_cast<std::size_t>(t[k])]);
  return simplexeFace(d, y);
}

// A table whose node i imposes the components flagged in imposes[i] (bs
// components each; nodes beyond the list are free).
struct ConditionsImposees {
  CLDefault libre;
  std::vector<std::unique_ptr<CLVecteurDirichlet>> imposees;
  TabCL table;
  ConditionsImposees(int n, int bs, const std::vector<std::vector<int>>& imposes) : table(n)
  {
    for (int i = 0; i < n; ++i) {
      *table.donneCL(i) = &libre;
      if (static_cast<std::size_t>(i) >= imposes.size()) continue;
      std::vector<int> drapeaux(static_cast<std::size_t>(bs), 0);
      for (int c : imposes[static_cast<std::size_t>(i)]) drapeaux[static_cast<std::size_t>(c)] = 1;
      const std::vector<double> valeurs(static_cast<std::size_t>(bs), 0.0);
      imposees.push_back(std::make_unique<CLVecteurDirichlet>(bs, drapeaux.data(), valeurs.data()));
      *table.donneCL(i) = imposees.back().get();
    }
  }
};

// A face solver from the block "{ SolveurFrontiereLocal= { Type= <type> }
// { NbChampParametre= k } }", sized as the finite-element model sizes it:
// the volume solver's block size bs, then initialise (d, d + 1).
inline std::unique_ptr<SolveurFrontiereLocal> solveurFrontiere(const std::string& type, int d, int bs,
                                                               int nbChamps)
{
  DossierTemporaire dossier;
  const std::string fichier = dossier / "frontiere.kwd";
  std::ofstream(fichier) << "{ SolveurFrontiereLocal= { Type= " << type << " } { NbChampParametre= " << nbChamps
                         << " } }\n";
  ManagerDeFichier racine(fichier);
  std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle("SolveurFrontiereLocal"));
  std::unique_ptr<SolveurFrontiereLocal> s(SolveurFrontiereLocal::creeSolveurFrontiereLocal(bloc.get()));
  s->setBlockSizeVolumique(bs);
  s->initialise(d, d + 1);
  // The block goes with this function: the solver reads it in initialise
  // only.
  return s;
}

// The face loop's sequence: set_parametres, calcul_b_loc, calcul_a_loc.
inline Systeme calculeFace(SolveurFrontiereLocal& s, Simplex& face, Valeurs& v, TabCL* tab)
{
  s.set_parametres(&face, v.nombre(), v.donnees(), tab);
  s.calcul_b_loc();
  s.calcul_a_loc();
  Systeme r;
  r.b.assign(s.donneB_loc(), s.donneB_loc() + s.tailleB());
  if (s.donneA_loc()) r.a.assign(s.donneA_loc(), s.donneA_loc() + s.tailleA());
  return r;
}

}  // namespace unelement
