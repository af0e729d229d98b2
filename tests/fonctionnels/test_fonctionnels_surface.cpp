// The surface gradient and divergence functionals on one element, against
// linear fields u_c(x) = b_c + A(c, .) x: on a face in 3D the gradient is the
// tangential part (I - n n^T) A(c, .) of the field's gradient, whatever the
// off-face node holds; in 2D it is the first-axis derivative along the edge
// x0 x1. Shapes the functionals cannot differentiate stop the run.
#include "FonctionnelsEssai.h"
#include "champs/OutilsSimplexChamp.h"
#include "commun/EnregistrementEssai.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using essai::calcule;
using essai::fonctionnel;

namespace {

// u_c(x) = b[c] + sum_a A[c][a] x_a, C components, at the n nodes of x.
struct Lineaire {
  int C;
  std::vector<double> b, A;  // A row-major C x 3
  double valeur(int c, const double* x, int d) const
  {
    double v = b[static_cast<std::size_t>(c)];
    for (int a = 0; a < d; ++a) v += A[static_cast<std::size_t>(c * 3 + a)] * x[a];
    return v;
  }
  Ensemble auxNoeuds(const Simplex& s) const
  {
    const int n = s.getNbNoeuds(), d = s.getDimension();
    std::vector<double> v;
    for (int j = 0; j < n; ++j)
      for (int c = 0; c < C; ++c) v.push_back(valeur(c, s.donneNoeud(j), d));
    return creeRempli(1, C, n, v);
  }
};

const Lineaire scalaire{1, {0.4}, {1.5, -0.7, 2.2}};
const Lineaire vecteur{3, {0.4, -1.0, 2.0}, {1.5, -0.7, 2.2, 0.3, 0.9, -1.1, -0.6, 0.25, 0.8}};
const Lineaire vecteur2D{2, {0.4, -1.0}, {1.5, -0.7, 0, 0.3, 0.9, 0}};

// The unit normal of the face x0 x1 x2.
std::vector<double> normale(const Simplex& s)
{
  const double* x0 = s.donneNoeud(0);
  double e1[3], e2[3];
  for (int a = 0; a < 3; ++a) {
    e1[a] = s.donneNoeud(1)[a] - x0[a];
    e2[a] = s.donneNoeud(2)[a] - x0[a];
  }
  std::vector<double> n = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                           e1[0] * e2[1] - e1[1] * e2[0]};
  const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& x : n) x /= l;
  return n;
}

std::vector<double> gradient(const Simplex& s, const Ensemble& u, int composantes)
{
  auto f = fonctionnel("{ Type= SsfGradientSurface }");
  EXPECT_TRUE(f);
  const int d = s.getDimension();
  Ensemble r = creeRempli(0, composantes * d, 1, std::vector<double>(static_cast<std::size_t>(composantes * d), 99));
  calcule(*f, const_cast<Simplex&>(s), {u.get()}, {r.get()});
  return valeursDe(*r, composantes * d);
}

} // namespace

// A face in 3D, as a face simplex and as the first face of a tetrahedron whose
// fourth node moves: the tangential gradient of every component.
TEST(FonctionnelsSurface, GradientTangentielEn3D)
{
  const std::vector<double> face = {0.1, 0.0, 0.2, 1.2, 0.3, 0.1, 0.2, 1.1, 0.3};
  struct Cas {
    const char* nom;
    int noeuds;
    std::vector<double> x;
    const Lineaire* u;
  };
  std::vector<double> tetra = face, autreTetra = face;
  tetra.insert(tetra.end(), {0.3, 0.2, 0.9});
  autreTetra.insert(autreTetra.end(), {-2.0, 5.0, 1.0});
  const Cas cas[] = {{"triangle scalaire", 3, face, &scalaire},
                     {"triangle vecteur", 3, face, &vecteur},
                     {"tetraedre scalaire", 4, tetra, &scalaire},
                     {"tetraedre vecteur", 4, tetra, &vecteur},
                     {"tetraedre, autre quatrieme noeud", 4, autreTetra, &vecteur}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::unique_ptr<Simplex> s = element(3, c.noeuds, c.x);
    ASSERT_TRUE(s);
    Ensemble u = c.u->auxNoeuds(*s);
    // The fourth node's value takes no part.
    if (c.noeuds == 4)
      for (int k = 0; k < c.u->C; ++k) u->getValeursNoeud(3)[k] += 100.0;
    const std::vector<double> g = gradient(*s, u, c.u->C);
    const std::vector<double> n = normale(*s);
    for (int k = 0; k < c.u->C; ++k) {
      const double* a = &c.u->A[static_cast<std::size_t>(k * 3)];
      const double an = a[0] * n[0] + a[1] * n[1] + a[2] * n[2];
      for (int ax = 0; ax < 3; ++ax)
        EXPECT_NEAR(g[static_cast<std::size_t>(k * 3 + ax)], a[ax] - an * n[ax], 1e-12) << k << "," << ax;
    }
  }
}

// In 2D the first axis carries the derivative along the edge x0 x1; an edge
// along the y axis gives zero, a triangle's third node takes no part.
TEST(FonctionnelsSurface, GradientEn2D)
{
  struct Cas {
    const char* nom;
    int noeuds;
    std::vector<double> x;
  };
  const Cas cas[] = {{"segment oblique", 2, {0.2, 0.1, 1.4, 0.9}},
                     {"segment selon x", 2, {0.2, 0.5, 1.4, 0.5}},
                     {"segment selon y", 2, {0.3, 0.1, 0.3, 1.1}},
                     {"triangle", 3, {0.2, 0.1, 1.4, 0.9, 0.1, 1.5}}};
  for (const Cas& c : cas)
    for (const Lineaire* l : {&scalaire, &vecteur2D}) {
      // Value sets of two nodes are scalar.
      if (c.noeuds == 2 && l->C > 1) continue;
      SCOPED_TRACE(std::string(c.nom) + ", " + std::to_string(l->C) + " composante(s)");
      std::unique_ptr<Simplex> s = element(2, c.noeuds, c.x);
      ASSERT_TRUE(s);
      Ensemble u = l->auxNoeuds(*s);
      if (c.noeuds == 3) u->getValeursNoeud(2)[0] += 100.0;
      const std::vector<double> g = gradient(*s, u, l->C);
      const double ex = c.x[2] - c.x[0];
      for (int k = 0; k < l->C; ++k) {
        const double dv = l->valeur(k, s->donneNoeud(1), 2) - l->valeur(k, s->donneNoeud(0), 2);
        EXPECT_NEAR(g[static_cast<std::size_t>(k * 2)], ex != 0.0 ? dv / ex : 0.0, 1e-12) << k;
        EXPECT_EQ(g[static_cast<std::size_t>(k * 2 + 1)], 0.0) << k;
      }
    }
}

// The surface divergence of a linear vector field: tr((I - n n^T) A) on a
// face in 3D, a triangle simplex and a tetrahedron alike; the 2D forms.
TEST(FonctionnelsSurface, Divergence)
{
  auto f = fonctionnel("{ Type= SsfDivergenceSurface }");
  ASSERT_TRUE(f);
  const auto divergence = [&](Simplex& s, const Ensemble& u) {
    Ensemble r = creeRempli(0, 1, 1, {99});
    calcule(*f, s, {u.get()}, {r.get()});
    return r->getValeursNoeud(0)[0];
  };
  const Lineaire u3 = vecteur;
  for (int noeuds : {3, 4}) {
    SCOPED_TRACE(noeuds);
    std::unique_ptr<Simplex> s = element(3, noeuds, {0.1, 0.0, 0.2, 1.2, 0.3, 0.1, 0.2, 1.1, 0.3, 0.3, 0.2, 0.9});
    Ensemble u = u3.auxNoeuds(*s);
    const std::vector<double> n = normale(*s);
    double attendu = 0.0;
    for (int a = 0; a < 3; ++a) {
      attendu += u3.A[static_cast<std::size_t>(a * 3 + a)];
      for (int b = 0; b < 3; ++b) attendu -= n[a] * u3.A[static_cast<std::size_t>(a * 3 + b)] * n[b];
    }
    EXPECT_NEAR(divergence(*s, u), attendu, 1e-12);
  }
  // 2D: a segment gives 0; a triangle sum_a (v1 - v0)_a / e_a over the
  // components with e_a != 0.
  const Lineaire& u2 = vecteur2D;
  std::unique_ptr<Simplex> segment = element(2, 2, {0.2, 0.1, 1.4, 0.9});
  // Its values as a face row carries them: the two vertices, then a slot.
  Ensemble us = creeRempli(1, 2, 3, {0.5, 0.1, 1.9, -0.6, 7.0, 7.0});
  EXPECT_EQ(divergence(*segment, us), 0.0);
  struct Cas {
    std::vector<double> x;
  };
  for (const Cas& c : {Cas{{0.2, 0.1, 1.4, 0.9, 0.1, 1.5}}, Cas{{0.2, 0.1, 0.2, 0.9, 1.1, 0.5}}}) {
    std::unique_ptr<Simplex> t = element(2, 3, c.x);
    Ensemble u = u2.auxNoeuds(*t);
    double attendu = 0.0;
    for (int a = 0; a < 2; ++a) {
      const double e = c.x[static_cast<std::size_t>(2 + a)] - c.x[static_cast<std::size_t>(a)];
      if (e != 0.0) attendu += (u->getValeursNoeud(1)[a] - u->getValeursNoeud(0)[a]) / e;
    }
    EXPECT_NEAR(divergence(*t, u), attendu, 1e-12);
  }
}

// A 1D mesh is refused before the first element, an element that is no face
// nor volume simplex of its dimension when it comes; both with status 1.
TEST(FonctionnelsSurface, FormesRefusees)
{
  for (const char* type : {"SsfGradientSurface", "SsfDivergenceSurface"}) {
    SCOPED_TRACE(type);
    auto f = fonctionnel(std::string("{ Type= ") + type + " }");
    ASSERT_TRUE(f);
    EXPECT_EXIT(
      {
        dup2(2, 1);
        f->debutBoucle(1);
      },
      testing::ExitedWithCode(1), std::string("Erreur : Fonction non implementée: dans ") + type);
    std::unique_ptr<Simplex> segment = element(1, 2, {0.0, 1.0});
    Ensemble u = creeRempli(1, 1, 2, {0, 1});
    Ensemble r = creeRempli(0, 3, 1, {0, 0, 0});
    EXPECT_EXIT(
      {
        dup2(2, 1);
        calcule(*f, *segment, {u.get()}, {r.get()});
      },
      testing::ExitedWithCode(1), std::string("Erreur : Fonction non implementée: dans ") + type);
    f->debutBoucle(2);
    f->debutBoucle(3);
  }
}
