// The stabilised P1 advection and advection-diffusion elements, checked on
// one triangle and one tetrahedron against closed forms: with a constant
// velocity every quadrature term reduces to integrals of P1 basis functions,
// and with a linear velocity the Galerkin matrix to the mass-matrix formula.
#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/Simplex.h"
#include "solveurs/ConvectionEST.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

void enregistre()
{
  modeVerbeux = false;
  enregistreExemplaires();
}

// A skewed element of each dimension, positively oriented.
std::unique_ptr<Simplex> element(int d)
{
  std::unique_ptr<Simplex> s(Simplex::creeSimplex(d, d + 1));
  const double tri[3][2] = {{0.1, 0.2}, {1.3, 0.0}, {0.4, 0.9}};
  const double tet[4][3] = {{0.0, 0.1, 0.0}, {1.2, 0.0, 0.1}, {0.2, 0.8, 0.0}, {0.1, 0.3, 0.7}};
  for (int i = 0; i <= d; ++i)
    for (int k = 0; k < d; ++k) s->donneNoeud(i)[k] = d == 2 ? tri[i][k] : tet[i][k];
  return s;
}

// Gradients of the basis and measure, computed apart from the element: the
// inverse of the rows (1, x_j).
struct Geometrie {
  int d;
  double grad[4][3] = {};
  double mesure = 0.0;
  double boite = 0.0;
  explicit Geometrie(const Simplex& s) : d(s.getDimension())
  {
    const int n = d + 1;
    double m[4][8] = {};
    for (int j = 0; j < n; ++j) {
      m[j][0] = 1.0;
      for (int k = 0; k < d; ++k) m[j][k + 1] = s.donneNoeud(j)[k];
      m[j][n + j] = 1.0;
    }
    for (int p = 0; p < n; ++p) {
      int piv = p;
      for (int r = p + 1; r < n; ++r)
        if (std::fabs(m[r][p]) > std::fabs(m[piv][p])) piv = r;
      std::swap(m[p], m[piv]);
      const double q = m[p][p];
      for (int k = 0; k < 2 * n; ++k) m[p][k] /= q;
      for (int r = 0; r < n; ++r)
        if (r != p) {
          const double f = m[r][p];
          for (int k = 0; k < 2 * n; ++k) m[r][k] -= f * m[p][k];
        }
    }
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < d; ++k) grad[i][k] = m[k + 1][n + i];
    // |K| from the determinant of the edge vectors.
    const double* a = s.donneNoeud(0);
    double u[3][3] = {};
    for (int j = 0; j < d; ++j)
      for (int k = 0; k < d; ++k) u[j][k] = s.donneNoeud(j + 1)[k] - a[k];
    mesure = d == 2 ? (u[0][0] * u[1][1] - u[0][1] * u[1][0]) / 2.0
                    : (u[0][0] * (u[1][1] * u[2][2] - u[1][2] * u[2][1]) -
                       u[0][1] * (u[1][0] * u[2][2] - u[1][2] * u[2][0]) +
                       u[0][2] * (u[1][0] * u[2][1] - u[1][1] * u[2][0])) / 6.0;
    for (int k = 0; k < d; ++k) {
      double lo = 1e300, hi = -1e300;
      for (int j = 0; j < n; ++j) {
        lo = std::min(lo, s.donneNoeud(j)[k]);
        hi = std::max(hi, s.donneNoeud(j)[k]);
      }
      boite = std::max(boite, hi - lo);
    }
  }
  double a(const double* u, int i) const
  {
    double s = 0.0;
    for (int k = 0; k < d; ++k) s += u[k] * grad[i][k];
    return s;
  }
};

// Element value sets: P1 with the given vertex values, or one constant.
std::unique_ptr<SimplexChampDefaut> p1(int d, int nc, const std::vector<double>& valeurs)
{
  std::unique_ptr<SimplexChampDefaut> c(creeSimplexChamp(1, nc, d + 1));
  for (int j = 0; j <= d; ++j)
    for (int m = 0; m < nc; ++m) c->getValeursNoeud(j)[m] = valeurs[j * nc + m];
  return c;
}
std::unique_ptr<SimplexChampDefaut> constant(int d, std::vector<double> v)
{
  const int nc = static_cast<int>(v.size());
  std::vector<double> t;
  for (int j = 0; j <= d; ++j) t.insert(t.end(), v.begin(), v.end());
  return p1(d, nc, t);
}

// A solver set up from a keyword block written for the case.
struct Bloc {
  std::filesystem::path fichier;
  std::unique_ptr<ManagerDeFichier> racine;
  std::unique_ptr<ManagerDeFichier> bloc;
  explicit Bloc(const std::string& texte)
  {
    static int numero = 0;
    fichier = std::filesystem::path(::testing::TempDir()) /
              ("nuv_convection_" + std::to_string(getpid()) + "_" + std::to_string(++numero) + ".kwd");
    std::ofstream(fichier) << "{ SolveurLocal= " << texte << " }\n";
    racine = std::make_unique<ManagerDeFichier>(fichier.string());
    bloc.reset(racine->creeManagerCle("SolveurLocal"));
  }
  ~Bloc()
  {
    bloc.reset();
    racine.reset();
    std::error_code e;
    std::filesystem::remove(fichier, e);
  }
};

struct Cas {
  const char* nom;
  const char* cles;      // methode keys of the block
  double galerkin;       // G the oracle uses
  const char* methode;   // what the oracle computes
};

class ElementConvection : public ::testing::TestWithParam<Cas> {
protected:
  void SetUp() override { enregistre(); }
};

// Constant velocity u and source s: int phi_i = |K| / n, and the test
// function of each method is explicit.
TEST_P(ElementConvection, MatriceEtSecondMembreAVitesseConstante)
{
  const Cas& cas = GetParam();
  for (int d : {2, 3}) {
    const int n = d + 1;
    const std::vector<double> u = d == 2 ? std::vector<double>{1.5, -0.7} : std::vector<double>{1.5, -0.7, 0.4};
    const double s = 2.5;
    Bloc b(std::string("{ Type= ConvectionEST } { NbChampParametre= 2 } ") + cas.cles);
    ConvectionEST solveur;
    solveur.lireParametres(d, n, b.bloc.get());
    EXPECT_EQ(solveur.donneGalerkin(), cas.galerkin) << cas.nom;
    auto e = element(d);
    auto vitesse = constant(d, u);
    auto source = constant(d, {s});
    SimplexChamp* valeurs[] = {vitesse.get(), source.get()};
    solveur.set_parametres(e.get(), 2, valeurs, nullptr);
    solveur.calcul_a_loc();
    solveur.calcul_b_loc();

    Geometrie g(*e);
    double U = 0.0, Gamma = 0.0;
    for (int k = 0; k < d; ++k) {
      U += std::fabs(u[k]);
      for (int j = 0; j < n; ++j) Gamma += std::fabs(g.grad[j][k]);
    }
    Gamma /= n;
    const double tau = g.boite / (2.0 * U);
    const std::string m = cas.methode;
    EXPECT_NEAR(solveur.donneTau(), tau, 1e-13) << cas.nom;
    for (int i = 0; i < n; ++i) {
      const double ai = g.a(u.data(), i);
      // int W_i over the element, divided by |K|.
      double w = 1.0 / n;
      if (m == "SUPG_TC") w = ai > 0.0 ? (2.0 - cas.galerkin) / n : cas.galerkin / n;
      if (m == "SUPG") w = 1.0 / n + ai / (U * Gamma);
      for (int j = 0; j < n; ++j) {
        double attendu = g.mesure * w * g.a(u.data(), j);
        if (m == "RFB") attendu += g.mesure * tau * ai * g.a(u.data(), j);
        EXPECT_NEAR(solveur.donneA_loc()[i * n + j], attendu, 1e-12) << cas.nom << " d=" << d << " " << i << j;
      }
      double bi = g.mesure * w * s;
      if (m == "RFB") bi += g.mesure * tau * ai * s;
      EXPECT_NEAR(solveur.donneB_loc()[i], bi, 1e-12) << cas.nom << " d=" << d << " " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Methodes, ElementConvection,
    ::testing::Values(Cas{"defauts", "", 1.0, "Galerkin"},
                      Cas{"galerkin", "{ Methode= { Type= Galerkin } { Galerkin= 0.3 } }", 0.3, "Galerkin"},
                      Cas{"supg_tc_g1", "{ Methode= { Type= SUPG_TC } }", 1.0, "Galerkin"},
                      Cas{"supg_tc_g0", "{ Methode= { Type= SUPG_TC } { Galerkin= 0 } }", 0.0, "SUPG_TC"},
                      Cas{"supg_tc_g04", "{ Methode= { Type= SUPG_TC } { Galerkin= 0.4 } }", 0.4, "SUPG_TC"},
                      Cas{"supg", "{ Methode= { Type= SUPG } }", 1.0, "SUPG"},
                      Cas{"rfb", "{ Methode= { Type= RFB } }", 1.0, "RFB"},
                      Cas{"casse_differente", "{ Methode= { Type= supg } }", 1.0, "Galerkin"}),
    [](const ::testing::TestParamInfo<Cas>& i) { return std::string(i.param.nom); });

// A linear velocity: A_ij = sum_k d_k phi_j int phi_i u_k, with
// int phi_i phi_l = |K| (1 + delta_il) / ((d + 1)(d + 2)); the degree-2 rule
// is exact for it.
TEST(ElementConvection, VitesseLineaireGalerkin)
{
  enregistre();
  for (int d : {2, 3}) {
    const int n = d + 1;
    std::vector<double> u;
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < d; ++k) u.push_back(0.3 * j - 0.5 * k + 0.1 * j * k + 1.0);
    ConvectionEST solveur(d, n, 1);
    auto e = element(d);
    auto vitesse = p1(d, d, u);
    SimplexChamp* valeurs[] = {vitesse.get()};
    solveur.set_parametres(e.get(), 1, valeurs, nullptr);
    solveur.calcul_a_loc();
    solveur.calcul_b_loc();
    Geometrie g(*e);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        double attendu = 0.0;
        for (int k = 0; k < d; ++k)
          for (int l = 0; l < n; ++l)
            attendu += g.grad[j][k] * u[l * d + k] * g.mesure * (i == l ? 2.0 : 1.0) / ((d + 1) * (d + 2));
        // The tetrahedron's degree-2 rule holds its points to about 1e-9.
        EXPECT_NEAR(solveur.donneA_loc()[i * n + j], attendu, 1e-9) << "d=" << d << " " << i << j;
      }
      // One field: no source, a zero right-hand side.
      EXPECT_EQ(solveur.donneB_loc()[i], 0.0);
    }
    // The element matrix is not symmetric.
    EXPECT_GT(std::fabs(solveur.donneA_loc()[1] - solveur.donneA_loc()[n]), 1e-6);
  }
}

// Zero velocity: SUPG falls back to Galerkin (no division by zero), tau is
// 1, and advection-diffusion is the diffusion matrix alone.
TEST(ElementConvection, VitesseNulleEtDiffusion)
{
  enregistre();
  for (int d : {2, 3}) {
    const int n = d + 1;
    const double k = 0.7, s = -1.25;
    Bloc b("{ Type= ConvectionDiffusionEST } { NbChampParametre= 3 } { Methode= { Type= SUPG } }");
    ConvectionDiffusionEST solveur;
    solveur.lireParametres(d, n, b.bloc.get());
    EXPECT_EQ(solveur.donneNom(), "ConvectionDiffusionEST");
    EXPECT_EQ(solveur.estSymetrique(), 0);
    EXPECT_EQ(solveur.getResolution(), 4);
    EXPECT_EQ(solveur.nbInconnuesLocales(), 1);
    auto e = element(d);
    auto vitesse = constant(d, std::vector<double>(d, 0.0));
    auto source = constant(d, {s});
    auto diffusivite = constant(d, {k});
    SimplexChamp* valeurs[] = {vitesse.get(), source.get(), diffusivite.get()};
    solveur.set_parametres(e.get(), 3, valeurs, nullptr);
    solveur.calcul_a_loc();
    solveur.calcul_b_loc();
    EXPECT_EQ(solveur.donneTau(), 1.0);
    EXPECT_EQ(solveur.donneDiffusivite(), k);
    Geometrie g(*e);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        double gg = 0.0;
        for (int c = 0; c < d; ++c) gg += g.grad[i][c] * g.grad[j][c];
        EXPECT_NEAR(solveur.donneA_loc()[i * n + j], g.mesure * k * gg, 1e-12) << "d=" << d << " " << i << j;
      }
      for (int q = 0; q < solveur.donneNbPointsSecondMembre(); ++q) EXPECT_TRUE(std::isfinite(solveur.donneFonctionTest(i, q)));
      EXPECT_NEAR(solveur.donneB_loc()[i], g.mesure * s / n, 1e-12);
    }
    // Rows of a pure diffusion matrix sum to zero: constants are in its kernel.
    for (int i = 0; i < n; ++i) {
      double somme = 0.0;
      for (int j = 0; j < n; ++j) somme += solveur.donneA_loc()[i * n + j];
      EXPECT_NEAR(somme, 0.0, 1e-12);
    }
  }
}

// A set-up again from the block sizes everything anew; the registered
// prototypes answer by name with empty solvers of their class.
TEST(ElementConvection, PrototypesEnregistres)
{
  enregistre();
  for (const char* nom : {"ConvectionEST", "ConvectionDiffusionEST"}) {
    std::unique_ptr<SolveurLocal> s(SolveurLocal::creeSolveurLocalParNom(nom));
    ASSERT_TRUE(s) << nom;
    EXPECT_EQ(s->donneNom(), nom);
  }
}

}  // namespace
