// The mini-element Stokes element: its tables on triangles and tetrahedra
// against hand values and against the continuous operators, the condensed
// bubble, the loads, the traction term and the order of the element calls
// (the face pressure term is tested with the other mini elements).
#include "ElementsStokesEssai.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "conditions/CLDirichlet.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/Simplex.h"
#include "solveurs/ConditionLimite.h"
#include "solveurs/StokesMini.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace essai;

namespace {

void enregistre()
{
  modeVerbeux = false;
  enregistreExemplaires();
}

struct Element {
  const char* nom;
  int d;
  Points x;
};

const Element elements[] = {
    {"triangle", 2, {{0.1, 0.2, 0}, {1.3, 0.4, 0}, {0.5, 1.1, 0}}},
    {"tetraedre", 3, {{0.1, 0.0, 0.2}, {1.2, 0.3, 0.1}, {0.2, 1.1, 0.3}, {0.3, 0.2, 0.9}}},
};

// A solver with the viscosity mu and, when `f` is given, a constant force.
struct Montage {
  std::unique_ptr<StokesMini> solveur;
  std::unique_ptr<Simplex> s;
  std::unique_ptr<SimplexChampDefaut> mu, f;
  std::vector<SimplexChamp*> valeurs;
  Montage(const Element& e, const std::vector<double>& viscosite, const double* force)
  {
    const int n = e.d + 1;
    solveur = std::make_unique<StokesMini>(e.d, n, force ? 2 : 1);
    s = simplexe(e.d, e.x);
    mu = valeursP1(1, n, viscosite);
    valeurs.push_back(mu.get());
    if (force) {
      std::vector<double> v;
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < e.d; ++k) v.push_back(force[k]);
      f = valeursP1(e.d, n, v);
      valeurs.push_back(f.get());
    }
  }
  void prepare(TabCL* tab = nullptr)
  {
    solveur->set_parametres(s.get(), static_cast<int>(valeurs.size()), valeurs.data(), tab);
  }
};

class ElementStokesMini : public ::testing::TestWithParam<Element> {
protected:
  void SetUp() override { enregistre(); }
};

// The velocity block reproduces 2 mu eps(u) : eps(v) on a linear u, the
// coupling is -(|K|/n) dN_i/dx_k, and with constant mu the element matrix is
// symmetric with a negative semi-definite condensed pressure block.
TEST_P(ElementStokesMini, OperateursContinusEtSymetrie)
{
  const Element& e = GetParam();
  const int d = e.d, n = d + 1;
  const double mu = 1.7;
  Montage m(e, std::vector<double>(n, mu), nullptr);
  m.prepare();
  m.solveur->calcul_a_loc();
  m.solveur->calcul_b_loc();
  StokesMini& s = *m.solveur;
  ASSERT_EQ(s.nbInconnuesLocales(), d + 1);
  const Geometrie g = geometrie(d, e.x);

  const double M[3][3] = {{0.3, -1.2, 0.7}, {2.0, 0.5, -0.4}, {0.6, 1.1, -0.9}};
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k) {
      double calcule = 0.0;
      for (int j = 0; j < n; ++j)
        for (int l = 0; l < d; ++l) {
          double u = 0.25 * (l + 1);
          for (int p = 0; p < d; ++p) u += M[l][p] * e.x[j][p];
          calcule += entree(s, n, i, k, j, l) * u;
        }
      double attendu = 0.0;
      for (int l = 0; l < d; ++l) attendu += mu * g.mesure * g.grad[i][l] * (M[k][l] + M[l][k]);
      EXPECT_NEAR(calcule, attendu, 1e-12) << e.nom << " noeud " << i << " composante " << k;
      for (int j = 0; j < n; ++j)
        EXPECT_NEAR(entree(s, n, i, k, j, d), -g.mesure / n * g.grad[i][k], 1e-13) << e.nom;
    }

  const int bs = d + 1;
  for (int I = 0; I < n * bs; ++I)
    for (int J = 0; J < n * bs; ++J)
      ASSERT_NEAR(entree(s, n, I / bs, I % bs, J / bs, J % bs), entree(s, n, J / bs, J % bs, I / bs, I % bs), 1e-13)
          << e.nom << " (" << I << ", " << J << ")";
  // Pressure block: rows sum to zero (a constant pressure meets no bubble)
  // and q . A22 q <= 0.
  for (int i = 0; i < n; ++i) {
    double somme = 0.0;
    for (int j = 0; j < n; ++j) somme += entree(s, n, i, d, j, d);
    EXPECT_NEAR(somme, 0.0, 1e-14) << e.nom;
    EXPECT_LT(entree(s, n, i, d, i, d), 0.0) << e.nom;
  }
  for (int essai = 0; essai < 5; ++essai) {
    double q[4], forme = 0.0;
    for (int i = 0; i < n; ++i) q[i] = std::sin(1.0 + 3.7 * essai + 1.3 * i);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) forme += q[i] * entree(s, n, i, d, j, d) * q[j];
    EXPECT_LE(forme, 1e-15) << e.nom;
  }
  // Without a force field the right-hand side stays zero, pressure rows too.
  for (int i = 0; i < n; ++i)
    for (int r = 0; r <= d; ++r) EXPECT_EQ(second(s, i, r), 0.0) << e.nom;
}

// For a linear pressure p and f = grad p the condensed pressure rows balance
// (A22 p = L: the bubble stays at rest), and the velocity load is f |K| / n.
// Asking the right-hand side first gives the same element system.
TEST_P(ElementStokesMini, ChargeDeBulleEtOrdreDesAppels)
{
  const Element& e = GetParam();
  const int d = e.d, n = d + 1;
  const double gradP[3] = {1.5, -2.0, 0.75};
  const std::vector<double> mu = {1.0, 2.0, 3.0, 0.5};
  Montage m(e, std::vector<double>(mu.begin(), mu.begin() + n), gradP);
  m.prepare();
  m.solveur->calcul_a_loc();
  m.solveur->calcul_b_loc();
  StokesMini& s = *m.solveur;
  const Geometrie g = geometrie(d, e.x);
  for (int i = 0; i < n; ++i) {
    double Ap = 0.0;
    for (int j = 0; j < n; ++j) {
      double p = 0.4;
      for (int k = 0; k < d; ++k) p += gradP[k] * e.x[j][k];
      Ap += entree(s, n, i, d, j, d) * p;
    }
    EXPECT_NEAR(Ap, second(s, i, d), 1e-13) << e.nom << " noeud " << i;
    EXPECT_NEAR(s.donneL()[i], second(s, i, d), 1e-15);
    for (int k = 0; k < d; ++k) EXPECT_NEAR(second(s, i, k), gradP[k] * g.mesure / n, 1e-13) << e.nom;
  }
  // The bubble viscosity is the centroid viscosity over F_ref.
  double centre = 0.0;
  for (int i = 0; i < n; ++i) centre += mu[i] / n;
  EXPECT_DOUBLE_EQ(s.donneFacteurReference(), d == 2 ? 4.0 : 36.0);
  EXPECT_NEAR(s.donneViscositeBulle(), centre / (d == 2 ? 4.0 : 36.0), 1e-15);

  const int taille = n * n * (d + 1) * (d + 1);
  std::vector<double> a(s.donneA_loc(), s.donneA_loc() + taille);
  std::vector<double> b(s.donneB_loc(), s.donneB_loc() + n * (d + 1));
  m.prepare();
  s.calcul_b_loc();
  s.calcul_a_loc();
  for (int k = 0; k < taille; ++k) ASSERT_DOUBLE_EQ(s.donneA_loc()[k], a[k]) << e.nom << " a_loc " << k;
  for (int k = 0; k < n * (d + 1); ++k) ASSERT_DOUBLE_EQ(s.donneB_loc()[k], b[k]) << e.nom << " b_loc " << k;
  // Right-hand-side-only assembly: the same load without the matrix.
  m.prepare();
  s.calcul_b_loc();
  for (int k = 0; k < n * (d + 1); ++k) ASSERT_DOUBLE_EQ(s.donneB_loc()[k], b[k]) << e.nom << " b_loc seul " << k;
}

INSTANTIATE_TEST_SUITE_P(Cas, ElementStokesMini, ::testing::ValuesIn(elements),
                         [](const ::testing::TestParamInfo<Element>& i) { return std::string(i.param.nom); });

// Hand values on the reference triangle with mu = 1: mu_b = 1/4,
// A_bb = (3/8) [[6, 1], [1, 6]], c_i = -(1/6) grad N_i.
TEST(StokesMini, BlocDePressionDuTriangleDeReference)
{
  enregistre();
  const Element e{"reference", 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
  Montage m(e, {1.0, 1.0, 1.0}, nullptr);
  m.prepare();
  m.solveur->calcul_a_loc();
  const double attendu[3][3] = {{-4.0 / 189, 2.0 / 189, 2.0 / 189},
                                {2.0 / 189, -4.0 / 315, 2.0 / 945},
                                {2.0 / 189, 2.0 / 945, -4.0 / 315}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(entree(*m.solveur, 3, i, 2, j, 2), attendu[i][j], 1e-15) << i << ", " << j;
      EXPECT_NEAR(m.solveur->donneA22()[i * 3 + j], attendu[i][j], 1e-15);
    }
  EXPECT_DOUBLE_EQ(m.solveur->donneViscositeBulle(), 0.25);
  // The matrix-only form scales the coupling (|K|/n) grad N_i by F_ref.
  m.solveur->condensationBulleMatrice();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.solveur->donneA22()[i * 3 + j], 4.0 * attendu[i][j], 1e-15);
}

// The traction form (not called by the element loop): free values of every
// component, pressure included, spread over the face by |nu| N_j N_l.
TEST(StokesMini, TractionSurUneFace)
{
  enregistre();
  const Element e{"segment", 2, {{0, 0, 0}, {3, 4, 0}, {-1, 2, 0}}};
  Montage m(e, {1.0, 1.0, 1.0}, nullptr);
  std::vector<std::unique_ptr<CLDirichlet>> cl;
  TabCL tab(3);
  for (int i = 0; i < 3; ++i) {
    int drapeaux[3] = {0, i == 0 ? 1 : 0, 0};
    double valeurs[3] = {2.0, -1.0, 0.5};
    cl.push_back(std::make_unique<CLDirichlet>(3, drapeaux, valeurs, nullptr, false));
    *tab.donneCL(i) = cl.back().get();
  }
  m.prepare(&tab);
  m.solveur->calcul_b_loc_traction();
  // Face length 5; mass matrix of a segment: |F|/6 [[2, 1], [1, 2]].
  const double masse[2][2] = {{5.0 / 3, 5.0 / 6}, {5.0 / 6, 5.0 / 3}};
  const double t[3] = {2.0, -1.0, 0.5};
  for (int l = 0; l < 2; ++l)
    for (int k = 0; k < 3; ++k) {
      double attendu = 0.0;
      for (int j = 0; j < 2; ++j)
        if (!(j == 0 && k == 1)) attendu += masse[j][l] * t[k];
      EXPECT_NEAR(second(*m.solveur, l, k), attendu, 1e-13) << l << ", " << k;
    }
}

// The registry gives the class by name, with its name.
TEST(StokesMini, Enregistrement)
{
  enregistre();
  std::unique_ptr<SolveurLocal> s(SolveurLocal::creeSolveurLocalParNom("StokesMini"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->donneNom(), "StokesMini");
  EXPECT_NE(dynamic_cast<StokesMini*>(s.get()), nullptr);
}

} // namespace
