// The mini-element variants built on StokesMini: Navier-Stokes with density
// (explicit or Newton convection), its phase-transport variant, the
// strain-rate-dependent viscosity (and its plastic twin) and the
// compressible pressure equation. Each against StokesMini's element system
// with its extra terms at rest, and each extra term against an independent
// hand computation on a triangle and a tetrahedron.
#include "ElementsStokesEssai.h"

#include "conditions/CLDirichlet.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/IntegSimplex.h"
#include "solveurs/ConditionLimite.h"
#include "solveurs/NavierStokesMini.h"
#include "solveurs/StokesMini.h"
#include "solveurs/StokesMiniCompressibleP0.h"
#include "solveurs/StokesNonLineaire.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace essai;

namespace {

void enregistre()
{
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  enregistreExemplaires();
}

// A linear field: component c at vertex j is b_c + sum_p M[c][p] x_j[p].
struct Lineaire {
  double M[3][3];
  double b[3];
  double valeur(const Points& x, int j, int c) const
  {
    double v = b[c];
    for (int p = 0; p < 3; ++p) v += M[c][p] * x[static_cast<std::size_t>(j)][p];
    return v;
  }
};

const Lineaire nul = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0}};
const Lineaire vitesseA = {{{0.3, -1.2, 0.7}, {2.0, 0.5, -0.4}, {0.6, 1.1, -0.9}}, {0.4, -0.3, 0.2}};
const Lineaire vitesseB = {{{-0.5, 0.8, 0.1}, {0.2, 1.4, 0.3}, {-0.7, 0.6, 0.9}}, {-0.2, 0.5, 0.3}};
const Lineaire forceF = {{{0.2, 0.1, -0.3}, {-0.4, 0.3, 0.2}, {0.1, -0.2, 0.5}}, {1.5, -2.0, 0.75}};
// A rigid motion: constant plus a skew-symmetric gradient, no strain.
const Lineaire rigide = {{{0, 0.7, -0.2}, {-0.7, 0, 0.4}, {0.2, -0.4, 0}}, {0.3, 0.1, -0.6}};

// The parameter fields in their positions, each built from a rule per
// vertex and component.
struct Parametres {
  int d;
  Champs c;
  explicit Parametres(int d_) : d(d_) {}
  Parametres& scalaire(double v) { return vecteur(1, [v](int, int) { return v; }); }
  Parametres& lineaire(const Lineaire& l)
  {
    const Points& x = sommets(d);
    return vecteur(d, [&l, &x](int j, int k) { return l.valeur(x, j, k); });
  }
  Parametres& vecteur(int nb, const std::function<double(int, int)>& f)
  {
    c.ajoute(d, nb, f);
    return *this;
  }
  // A P0 scalar: one value for the element.
  Parametres& p0(double v)
  {
    c.porteurs.emplace_back(creeSimplexChamp(0, 1, 1));
    c.porteurs.back()->getValeursNoeud(0)[0] = v;
    c.valeurs.push_back(c.porteurs.back().get());
    return *this;
  }
};

// A varying viscosity: the element reads it at the centroid.
double viscosite(int j) { return 1.3 + 0.2 * j; }

// Entry (i, r) x (j, c) of a system held as a copy.
double entreeDe(const std::vector<double>& a, int n, int bs, int i, int r, int j, int c)
{
  return a[static_cast<std::size_t>((i * n + j) * bs * bs + r * bs + c)];
}

// Tolerance of the terms integrated by the right-hand-side rule: the
// points of the degree-2 tetrahedron rule are given to about ten digits.
double ecartAdmis(int d) { return d == 3 ? 1e-8 : 1e-12; }

// The death tests match standard error: the refusal's message, on standard
// output, goes there too.
template <class F>
void sortieSurErreur(F f)
{
  std::fflush(stdout);
  dup2(2, 1);
  f();
}

// The P1 mass matrix, exact: |K| (1 + delta_ij) / ((d + 1)(d + 2)).
double masse(int d, double mesure, int i, int j) { return mesure * (i == j ? 2.0 : 1.0) / ((d + 1) * (d + 2)); }

// Compares the velocity-pressure part of two element systems; the pressure
// rows of the right-hand side are compared after a factor.
void compareVitessePression(SolveurLocal& s, const std::vector<double>& a, const std::vector<double>& b, int bsRef,
                            int d, double facteurPression, const std::string& quoi)
{
  const int n = d + 1;
  for (int i = 0; i < n; ++i)
    for (int r = 0; r <= d; ++r) {
      for (int j = 0; j < n; ++j)
        for (int c = 0; c <= d; ++c)
          ASSERT_NEAR(entree(s, n, i, r, j, c), entreeDe(a, n, bsRef, i, r, j, c), 1e-12)
              << quoi << " a(" << i << "," << r << ";" << j << "," << c << ")";
      const double attendu = (r == d ? facteurPression : 1.0) * b[static_cast<std::size_t>(i * bsRef + r)];
      ASSERT_NEAR(second(s, i, r), attendu, 1e-12) << quoi << " b(" << i << "," << r << ")";
    }
}

// StokesMini's system with the varying viscosity and the force given.
std::pair<std::vector<double>, std::vector<double>> systemeStokes(int d, const std::function<double(int, int)>& f)
{
  StokesMini ref(d, d + 1, 2);
  Parametres p(d);
  p.vecteur(1, [](int j, int) { return viscosite(j); }).vecteur(d, f);
  auto e = simplexe(d, sommets(d));
  return systeme(ref, *e, p.c);
}

// --- Reduction to StokesMini -----------------------------------------------------

struct CasReduction {
  const char* nom;
  int d;
  const char* type;
  const char* cles;
  // The fields after the viscosity and the force.
  std::function<void(Parametres&)> suite;
  double facteurPression;  // the pressure rows against StokesMini's
};

class Reduction : public ::testing::TestWithParam<CasReduction> {
protected:
  void SetUp() override { enregistre(); }
};

// Extra terms at rest (zero velocities and time step, unit density, fixed
// point, no compressibility): StokesMini's element system, the bubble's
// load included, with or without Newton.
TEST_P(Reduction, SystemeDeStokesMini)
{
  const CasReduction& c = GetParam();
  const int d = c.d;
  const Points& x = sommets(d);
  auto force = [&](int j, int k) { return forceF.valeur(x, j, k); };
  const auto ref = systemeStokes(d, force);
  auto s = depuisBloc(c.type, d, c.cles);
  Parametres p(d);
  p.vecteur(1, [](int j, int) { return viscosite(j); }).vecteur(d, force);
  c.suite(p);
  auto e = simplexe(d, x);
  systeme(*s, *e, p.c);
  compareVitessePression(*s, ref.first, ref.second, d + 1, d, c.facteurPression, c.nom);
  // The phase rows and columns stay empty at rest.
  const int n = d + 1, bs = s->nbInconnuesLocales();
  for (int r = d + 1; r < bs; ++r)
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(second(*s, i, r), 0.0) << c.nom;
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < bs; ++k) EXPECT_EQ(entree(*s, n, i, r, j, k), 0.0) << c.nom;
    }
}

void auRepos(Parametres& p)
{
  p.lineaire(nul).lineaire(nul).scalaire(1.0).scalaire(0.0);
}

const CasReduction casReduction[] = {
    {"navier_triangle", 2, "NavierStokesMini", "{ NbChampParametre= 6 }", auRepos, 1.0},
    {"navier_tetraedre", 3, "NavierStokesMini", "{ NbChampParametre= 6 }", auRepos, 1.0},
    {"navier_newton_triangle", 2, "NavierStokesMini", "{ NbChampParametre= 6 } { Newton= 1 }", auRepos, 1.0},
    {"navier_newton_tetraedre", 3, "NavierStokesMini", "{ NbChampParametre= 6 } { Newton= 1 }", auRepos, 1.0},
    {"phase_triangle", 2, "NavierStokesPhase", "{ NbChampParametre= 9 }",
     [](Parametres& p) {
       auRepos(p);
       p.scalaire(0.7).scalaire(0.4).scalaire(0.0);
     },
     1.0},
    {"phase_tetraedre", 3, "NavierStokesPhase", "{ NbChampParametre= 9 }",
     [](Parametres& p) {
       auRepos(p);
       p.scalaire(0.7).scalaire(0.4).scalaire(0.0);
     },
     1.0},
    // A strained iterate and non-zero a, b: "PointFixe" leaves StokesMini.
    {"non_lineaire_point_fixe_triangle", 2, "StokesNonLineaire", "{ NbChampParametre= 5 } { PointFixe= 1 }",
     [](Parametres& p) { p.lineaire(vitesseA).scalaire(2.0).scalaire(0.5); }, 1.0},
    {"non_lineaire_point_fixe_tetraedre", 3, "StokesNonLineaire", "{ NbChampParametre= 5 } { PointFixe= 1 }",
     [](Parametres& p) { p.lineaire(vitesseA).scalaire(2.0).scalaire(0.5); }, 1.0},
    {"plastique_point_fixe_triangle", 2, "SolveurPlastique", "{ NbChampParametre= 6 } { PointFixe= 1 }",
     [](Parametres& p) { p.lineaire(vitesseA).scalaire(9.0).scalaire(2.0).scalaire(0.5); }, 1.0},
    // No strain: nothing to add whatever K is.
    {"non_lineaire_rigide_tetraedre", 3, "StokesNonLineaire", "{ NbChampParametre= 5 }",
     [](Parametres& p) { p.lineaire(rigide).scalaire(2.0).scalaire(0.5); }, 1.0},
    {"compressible_triangle", 2, "StokesMiniCompressibleP0", "{ NbChampParametre= 7 }",
     [](Parametres& p) { p.scalaire(2.0).scalaire(0.0).scalaire(5.0).scalaire(0.0).scalaire(0.1); }, 1.0},
    {"compressible_tetraedre", 3, "StokesMiniCompressibleP0", "{ NbChampParametre= 7 }",
     [](Parametres& p) { p.p0(2.0).scalaire(0.0).scalaire(5.0).p0(0.0).scalaire(0.1); }, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Cas, Reduction, ::testing::ValuesIn(casReduction),
                         [](const ::testing::TestParamInfo<CasReduction>& i) { return std::string(i.param.nom); });

// --- Symmetry and solver codes ---------------------------------------------------

struct CasCodes {
  const char* nom;
  const char* type;
  const char* cles;
  std::function<void(Parametres&)> suite;
  int symetrique, methode, blockSize;  // block size beyond d
};

// Moving fields and non-zero terms: the symmetric mark holds exactly when the
// element matrix is symmetric.
TEST(MiniVariantes, SymetrieEtCodes)
{
  enregistre();
  const CasCodes cas[] = {
      {"navier", "NavierStokesMini", "{ NbChampParametre= 6 }",
       [](Parametres& p) { p.lineaire(vitesseA).lineaire(vitesseB).scalaire(2.0).scalaire(0.1); }, 1, 9, 1},
      {"navier_newton", "NavierStokesMini", "{ NbChampParametre= 6 } { Newton= 1 }",
       [](Parametres& p) { p.lineaire(vitesseA).lineaire(vitesseB).scalaire(2.0).scalaire(0.1); }, 0, 4, 1},
      {"phase", "NavierStokesPhase", "{ NbChampParametre= 9 }",
       [](Parametres& p) {
         p.lineaire(vitesseA).lineaire(vitesseB).scalaire(2.0).scalaire(0.1);
         p.scalaire(0.2).scalaire(0.3).scalaire(0.5);
       },
       0, 4, 2},
      {"non_lineaire", "StokesNonLineaire", "{ NbChampParametre= 5 }",
       [](Parametres& p) { p.lineaire(vitesseA).scalaire(2.0).scalaire(0.5); }, 1, 9, 1},
      {"plastique", "SolveurPlastique", "{ NbChampParametre= 6 }",
       [](Parametres& p) { p.lineaire(vitesseA).scalaire(9.0).scalaire(2.0).scalaire(0.5); }, 1, 9, 1},
      {"compressible", "StokesMiniCompressibleP0", "{ NbChampParametre= 7 }",
       [](Parametres& p) { p.scalaire(2.0).scalaire(0.3).scalaire(5.0).scalaire(0.8).scalaire(0.1); }, 1, 9, 1},
  };
  for (int d : {2, 3})
    for (const CasCodes& c : cas) {
      const std::string quoi = std::string(c.nom) + (d == 2 ? " triangle" : " tetraedre");
      auto s = depuisBloc(c.type, d, c.cles);
      EXPECT_EQ(s->donneNom(), c.type) << quoi;
      EXPECT_EQ(s->estSymetrique(), c.symetrique) << quoi;
      EXPECT_EQ(s->getResolution(), c.methode) << quoi;
      EXPECT_EQ(s->getPreconditionneur(), -1) << quoi;
      EXPECT_EQ(s->nbInconnuesLocales(), d + c.blockSize) << quoi;
      Parametres p(d);
      p.vecteur(1, [](int j, int) { return viscosite(j); }).lineaire(forceF);
      c.suite(p);
      auto e = simplexe(d, sommets(d));
      const auto sys = systeme(*s, *e, p.c);
      const int n = d + 1, bs = s->nbInconnuesLocales();
      double asymetrie = 0.0;
      for (int I = 0; I < n * bs; ++I)
        for (int J = 0; J < n * bs; ++J)
          asymetrie = std::max(asymetrie, std::fabs(entree(*s, n, I / bs, I % bs, J / bs, J % bs) -
                                                    entree(*s, n, J / bs, J % bs, I / bs, I % bs)));
      if (c.symetrique)
        EXPECT_LT(asymetrie, 1e-12) << quoi;
      else
        EXPECT_GT(asymetrie, 1e-3) << quoi;
    }
}

// --- Navier-Stokes terms ---------------------------------------------------------

// (u . grad) u at vertex j of a linear u: M u(x_j).
double convection(const Lineaire& u, const Points& x, int d, int j, int a)
{
  double s = 0.0;
  for (int b = 0; b < d; ++b) s += u.M[a][b] * u.valeur(x, j, b);
  return s;
}

struct CasConvection {
  const char* nom;
  int d;
  int newton;
  bool densiteP0;
  double dt;  // 0: steady, no mass and no u_old / dt load
};

class ConvectionNavier : public ::testing::TestWithParam<CasConvection> {
protected:
  void SetUp() override { enregistre(); }
};

// The force becomes f~ = rho f - rho (u_old . grad) u_old (explicit) or
// rho f + rho (u_k . grad) u_k (Newton), rewritten in place: the velocity
// rows are those of StokesMini with the force f~. The bubble, which has no
// mass in its block, is loaded with rho f, less rho (u_old . grad) u_old
// without Newton. The matrix gains
// rho/dt times the mass and, with Newton, the linearised convection, here
// against the exact P1 integrals. A P0 density acts as the same constant.
TEST_P(ConvectionNavier, ForceTotaleEtMatrice)
{
  const CasConvection& c = GetParam();
  const int d = c.d, n = d + 1;
  const Points& x = sommets(d);
  const double rho = 1.7, dt = c.dt, inverseDt = dt != 0.0 ? 1.0 / dt : 0.0;
  const Lineaire& transport = c.newton ? vitesseA : vitesseB;
  auto totale = [&](int j, int a) {
    const double f = forceF.valeur(x, j, a);
    const double conv = convection(transport, x, d, j, a);
    return rho * f + rho * vitesseB.valeur(x, j, a) * inverseDt + (c.newton ? rho * conv : -rho * conv);
  };
  const auto ref = systemeStokes(d, totale);

  auto s = depuisBloc("NavierStokesMini", d, std::string("{ NbChampParametre= 6 } { Newton= ") +
                                                 std::to_string(c.newton) + " }");
  Parametres p(d);
  p.vecteur(1, [](int j, int) { return viscosite(j); }).lineaire(forceF).lineaire(vitesseA).lineaire(vitesseB);
  if (c.densiteP0)
    p.p0(rho);
  else
    p.scalaire(rho);
  p.scalaire(dt);
  auto e = simplexe(d, x);
  SimplexChampDefaut* force = p.c.porteurs[1].get();
  systeme(*s, *e, p.c);
  for (int j = 0; j < n; ++j)
    for (int a = 0; a < d; ++a)
      EXPECT_NEAR(force->getValeursNoeud(j)[a], totale(j, a), 1e-12) << c.nom << " force " << j << "," << a;

  // The right-hand side: only the bubble's load differs from StokesMini's.
  auto bulle = [&](int j, int a) {
    return rho * (forceF.valeur(x, j, a) - (c.newton ? 0.0 : convection(transport, x, d, j, a)));
  };
  const auto refBulle = systemeStokes(d, bulle);
  const Geometrie g = geometrie(d, x);
  for (int i = 0; i < n; ++i) {
    for (int a = 0; a < d; ++a)
      EXPECT_NEAR(second(*s, i, a), ref.second[static_cast<std::size_t>(i * (d + 1) + a)], 1e-12) << c.nom;
    EXPECT_NEAR(second(*s, i, d), refBulle.second[static_cast<std::size_t>(i * (d + 1) + d)], 1e-12) << c.nom;
  }

  // Matrix: StokesMini's plus the mass over dt plus Newton's terms.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int a = 0; a <= d; ++a)
        for (int b = 0; b <= d; ++b) {
          double attendu = entreeDe(ref.first, n, d + 1, i, a, j, b);
          if (a < d && b < d) {
            if (a == b) attendu += rho * inverseDt * masse(d, g.mesure, i, j);
            if (c.newton) {
              // rho int N_i (u_k . grad N_j) delta_ab + rho du_a/dx_b int N_i N_j.
              if (a == b)
                for (int m = 0; m < n; ++m) {
                  double uGrad = 0.0;
                  for (int k = 0; k < d; ++k) uGrad += vitesseA.valeur(x, m, k) * g.grad[j][k];
                  attendu += rho * masse(d, g.mesure, i, m) * uGrad;
                }
              attendu += rho * vitesseA.M[a][b] * masse(d, g.mesure, i, j);
            }
          }
          ASSERT_NEAR(entree(*s, n, i, a, j, b), attendu, ecartAdmis(d))
              << c.nom << " (" << i << "," << a << ";" << j << "," << b << ")";
        }
}

INSTANTIATE_TEST_SUITE_P(Cas, ConvectionNavier,
                         ::testing::Values(CasConvection{"explicite_triangle", 2, 0, false, 0.25},
                                           CasConvection{"explicite_tetraedre", 3, 0, false, 0.25},
                                           CasConvection{"explicite_densite_p0", 3, 0, true, 0.25},
                                           CasConvection{"explicite_stationnaire", 2, 0, false, 0.0},
                                           CasConvection{"newton_triangle", 2, 1, false, 0.25},
                                           CasConvection{"newton_tetraedre", 3, 1, false, 0.25},
                                           CasConvection{"newton_densite_p0", 2, 1, true, 0.25},
                                           CasConvection{"newton_stationnaire", 3, 1, false, 0.0}),
                         [](const ::testing::TestParamInfo<CasConvection>& i) { return std::string(i.param.nom); });

// --- Face pressure term --------------------------------------------------------

// StokesMini takes any pressure flag as a traction; the Navier-Stokes
// elements only a flag of 2 (1 is a Dirichlet pressure there). The term is
// -p n / (n - 1) per face node, n outward, whatever the face's node order.
TEST(MiniVariantes, PressionDeFaceSelonLeDrapeau)
{
  enregistre();
  struct Cas {
    const char* type;
    int nbChamps;
    int drapeau;
    bool traction;
  };
  const Cas cas[] = {
      {"StokesMini", 1, 1, true},        {"StokesMini", 1, 2, true},        {"NavierStokesMini", 6, 1, false},
      {"NavierStokesMini", 6, 2, true},  {"NavierStokesPhase", 9, 1, false}, {"NavierStokesPhase", 9, 2, true},
      {"StokesNonLineaire", 5, 2, true}, {"StokesMiniCompressibleP0", 7, 1, true},
  };
  // Face (0,0,0) (1,0,0) (0,1,0) in either order, opposite vertex above:
  // outward normal (0, 0, -1/2).
  const Points faces[] = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2, 0.3, 1}},
                          {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0.2, 0.3, 1}}};
  const double p = 3.0, normale[3] = {0, 0, -0.5};
  for (const Cas& c : cas)
    for (const Points& x : faces) {
      const int d = 3, n = 4;
      auto s = depuisBloc(c.type, d, "{ NbChampParametre= " + std::to_string(c.nbChamps) + " }");
      std::vector<std::unique_ptr<CLDirichlet>> cl;
      TabCL tab(n);
      for (int i = 0; i < n; ++i) {
        const int drapeaux[4] = {0, 0, 0, c.drapeau};
        const double valeurs[4] = {0, 0, 0, p};
        cl.push_back(std::make_unique<CLDirichlet>(d + 1, drapeaux, valeurs, nullptr, false));
        *tab.donneCL(i) = cl.back().get();
      }
      Parametres par(d);
      par.scalaire(1.0).lineaire(nul);
      for (int f = 2; f < c.nbChamps; ++f) par.scalaire(f == 5 || f == 6 ? 0.1 : 1.0);
      auto e = simplexe(d, x);
      s->set_parametres(e.get(), par.c.nombre(), par.c.valeurs.data(), &tab);
      EXPECT_EQ(s->calcul_b_loc_neumann(), 0);
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < s->nbInconnuesLocales(); ++k) {
          const double attendu = c.traction && i < n - 1 && k < d ? -p * normale[k] / (n - 1) : 0.0;
          EXPECT_NEAR(second(*s, i, k), attendu, 1e-14)
              << c.type << " drapeau " << c.drapeau << " noeud " << i << " composante " << k;
        }
    }
}

// --- Phase transport ----------------------------------------------------------

// The tenth field, when given, adds its node-0 value to the bubble
// viscosity; with nine fields the bubble keeps the element's viscosity.
TEST(MiniVariantes, ViscositeDeBulleDuDixiemeChamp)
{
  enregistre();
  for (int d : {2, 3})
    for (int nb : {9, 10}) {
      auto s = depuisBloc("NavierStokesPhase", d, "{ NbChampParametre= " + std::to_string(nb) + " }");
      Parametres p(d);
      p.scalaire(2.0).lineaire(nul).lineaire(nul).lineaire(nul).scalaire(1.0).scalaire(0.0);
      p.scalaire(0.0).scalaire(0.0).scalaire(0.0);
      if (nb == 10) p.vecteur(1, [](int j, int) { return 3.0 + j; });  // node 0: 3
      auto e = simplexe(d, sommets(d));
      systeme(*s, *e, p.c);
      auto& phase = dynamic_cast<NavierStokesPhase&>(*s);
      const double mu0 = nb == 10 ? 3.0 : 0.0;
      EXPECT_DOUBLE_EQ(phase.donneViscositeSupplementaire(), mu0) << d << " " << nb;
      EXPECT_NEAR(phase.donneViscositeBulle(), (2.0 + mu0) / phase.donneFacteurReference(), 1e-14) << d << " " << nb;
    }
}

// Upwinding: where the previous velocity is zero the test functions are the
// shape functions and the phase block is the mass over dt; under a uniform
// flow the weights still sum to 1 and the block gains the upwinded
// convection, N_i + (u . grad N_i) / (|u|_1 s) against u . grad N_j. The
// pressure block gains -c times the mass; the phase load is the mass times
// phi_old over dt.
TEST(MiniVariantes, TransportDePhaseDecentre)
{
  enregistre();
  const double dt = 0.5, phi = 0.8, coefficient = 0.3;
  const double u[3] = {1.5, -0.5, 0.25};
  for (int d : {2, 3})
    for (bool immobile : {true, false}) {
      const int n = d + 1;
      const Points& x = sommets(d);
      auto s = depuisBloc("NavierStokesPhase", d, "{ NbChampParametre= 9 }");
      Parametres p(d);
      p.scalaire(1.0).lineaire(nul).lineaire(nul);
      p.vecteur(d, [&](int, int k) { return immobile ? 0.0 : u[k]; });
      p.scalaire(1.0).scalaire(dt).scalaire(0.0).scalaire(phi).scalaire(coefficient);
      auto e = simplexe(d, x);
      systeme(*s, *e, p.c);
      auto& phase = dynamic_cast<NavierStokesPhase&>(*s);
      const Geometrie g = geometrie(d, x);
      double echelle = 0.0;
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < d; ++k) echelle += std::fabs(g.grad[i][k]);
      echelle /= n;
      double norme1 = 0.0;
      for (int k = 0; k < d; ++k) norme1 += immobile ? 0.0 : std::fabs(u[k]);
      const std::string quoi = std::to_string(d) + (immobile ? " immobile" : " uniforme");
      // The right-hand-side rule (degree 2): its barycentric coordinates
      // are the shape values at its points.
      const int degre = 2, genre = 1;
      std::unique_ptr<nuv::IntegSimplex> regle(nuv::IntegSimplex::creeIntegSimplex(d, &degre, &genre));
      ASSERT_EQ(phase.donneNbPointsSecondMembre(), regle->donneNbPoints());
      for (int q = 0; q < phase.donneNbPointsSecondMembre(); ++q) {
        double somme = 0.0;
        for (int i = 0; i < n; ++i) {
          somme += phase.donnePoidsAmont(i, q);
          double uGradI = 0.0;
          for (int k = 0; k < d; ++k) uGradI += (immobile ? 0.0 : u[k]) * g.grad[i][k];
          const double attendu = regle->donnePoint(q)[i] + (immobile ? 0.0 : uGradI / (norme1 * echelle));
          EXPECT_NEAR(phase.donnePoidsAmont(i, q), attendu, 1e-12) << quoi << " " << i << " " << q;
        }
        EXPECT_NEAR(somme, 1.0, 1e-13) << quoi;
      }
      for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(second(*s, i, d + 1), phi / dt * g.mesure / n, ecartAdmis(d)) << quoi;
        for (int j = 0; j < n; ++j) {
          double uGradJ = 0.0, uGradI = 0.0;
          for (int k = 0; k < d; ++k) {
            uGradJ += (immobile ? 0.0 : u[k]) * g.grad[j][k];
            uGradI += (immobile ? 0.0 : u[k]) * g.grad[i][k];
          }
          // int W_i = |K|/n + |K| (u . grad N_i) / (|u|_1 s).
          const double integraleW = g.mesure / n + (immobile ? 0.0 : g.mesure * uGradI / (norme1 * echelle));
          const double attendu = masse(d, g.mesure, i, j) / dt + integraleW * uGradJ;
          EXPECT_NEAR(entree(*s, n, i, d + 1, j, d + 1), attendu, ecartAdmis(d)) << quoi << " " << i << "," << j;
        }
      }
      // The pressure block: StokesMini's condensed block minus c times the
      // mass (the bubble block is the same whatever the velocity).
      StokesMini ref(d, n, 1);
      Parametres pr(d);
      pr.scalaire(1.0);
      const auto sref = systeme(ref, *e, pr.c);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          EXPECT_NEAR(entree(*s, n, i, d, j, d),
                      entreeDe(sref.first, n, d + 1, i, d, j, d) - coefficient * masse(d, g.mesure, i, j),
                      ecartAdmis(d))
              << quoi;
    }
}

// --- Strain-rate-dependent viscosity ------------------------------------------------

// Without "PointFixe": g_i[j] = sum_k dN_i/dx_k eps_jk of the iterate, the
// load K |K| g on the velocity rows (none on the pressure rows) and the block
// K |K| s^2 g g^T, K = 2 a b and s = 1/a, with a and b taken from the fields
// of each class's positions.
TEST(MiniVariantes, TermesDeNewtonDeLaViscosite)
{
  enregistre();
  const double a = 2.0, b = 0.5;
  for (int d : {2, 3})
    for (const char* type : {"StokesNonLineaire", "SolveurPlastique"}) {
      const bool plastique = std::string(type) == "SolveurPlastique";
      const int n = d + 1;
      const Points& x = sommets(d);
      auto s = depuisBloc(type, d, plastique ? "{ NbChampParametre= 6 }" : "{ NbChampParametre= 5 }");
      Parametres p(d);
      p.vecteur(1, [](int j, int) { return viscosite(j); }).lineaire(forceF).lineaire(vitesseA);
      if (plastique) p.scalaire(99.0);  // present, unused
      p.scalaire(a).scalaire(b);
      auto e = simplexe(d, x);
      systeme(*s, *e, p.c);
      const auto ref = systemeStokes(d, [&](int j, int k) { return forceF.valeur(x, j, k); });
      const Geometrie g = geometrie(d, x);
      double vecteur[4][3] = {};
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < d; ++j)
          for (int k = 0; k < d; ++k) vecteur[i][j] += g.grad[i][k] * 0.5 * (vitesseA.M[j][k] + vitesseA.M[k][j]);
      const double K = 2.0 * a * b;
      const std::string quoi = std::string(type) + " " + std::to_string(d);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j <= d; ++j) {
          const double charge = j < d ? K * g.mesure * vecteur[i][j] : 0.0;
          EXPECT_NEAR(second(*s, i, j), ref.second[static_cast<std::size_t>(i * n + j)] + charge, 1e-12) << quoi;
          for (int k = 0; k < n; ++k)
            for (int l = 0; l <= d; ++l) {
              const double bloc = j < d && l < d ? K * g.mesure / (a * a) * vecteur[i][j] * vecteur[k][l] : 0.0;
              EXPECT_NEAR(entree(*s, n, i, j, k, l), entreeDe(ref.first, n, n, i, j, k, l) + bloc, 1e-12) << quoi;
            }
        }
    }
}

// --- Compressible pressure equation --------------------------------------------------

// The pressure block gains -(chi/c) times the mass, the pressure rows
// |K|/n (rho'/rho - chi p_old / c); the velocity part is StokesMini's.
TEST(MiniVariantes, PressionCompressible)
{
  enregistre();
  const double rho = 2.0, taux = 0.3, ancienne = 5.0, chi = 0.8, c = 0.1;
  for (int d : {2, 3}) {
    const int n = d + 1;
    const Points& x = sommets(d);
    auto s = depuisBloc("StokesMiniCompressibleP0", d, "{ NbChampParametre= 7 }");
    Parametres p(d);
    p.vecteur(1, [](int j, int) { return viscosite(j); }).lineaire(forceF);
    p.scalaire(rho).scalaire(taux).scalaire(ancienne).scalaire(chi).scalaire(c);
    auto e = simplexe(d, x);
    systeme(*s, *e, p.c);
    const auto ref = systemeStokes(d, [&](int j, int k) { return forceF.valeur(x, j, k); });
    const Geometrie g = geometrie(d, x);
    for (int i = 0; i < n; ++i)
      for (int r = 0; r <= d; ++r) {
        const double charge = r == d ? g.mesure / n * (taux / rho - chi * ancienne / c) : 0.0;
        EXPECT_NEAR(second(*s, i, r), ref.second[static_cast<std::size_t>(i * n + r)] + charge, ecartAdmis(d)) << d;
        for (int j = 0; j < n; ++j)
          for (int k = 0; k <= d; ++k) {
            const double bloc = r == d && k == d ? -chi / c * masse(d, g.mesure, i, j) : 0.0;
            EXPECT_NEAR(entree(*s, n, i, r, j, k), entreeDe(ref.first, n, n, i, r, j, k) + bloc, ecartAdmis(d)) << d;
          }
      }
  }
}

// --- Refusals ---------------------------------------------------------------------

// A list shorter than a class reads, or a density or time step that a term
// divides by set to zero or not a number: "Erreur :"/"Probleme :" and
// status 1, never an element formed from missing or infinite values.
TEST(MiniVariantes, Refus)
{
  enregistre();
  struct Court {
    const char* type;
    int nombre;
  };
  for (const Court& c : {Court{"NavierStokesMini", 5}, Court{"NavierStokesPhase", 8}, Court{"StokesNonLineaire", 4},
                         Court{"SolveurPlastique", 5}, Court{"StokesMiniCompressibleP0", 6}})
    EXPECT_EXIT(sortieSurErreur([&] { depuisBloc(c.type, 2, "{ NbChampParametre= " + std::to_string(c.nombre) + " }"); }),
                ::testing::ExitedWithCode(1), "Probleme : Verifiez le nombre de champs parametres")
        << c.type;

  for (double mauvais : {0.0, std::nan("")})
    for (int position : {2, 6}) {
      auto s = depuisBloc("StokesMiniCompressibleP0", 2, "{ NbChampParametre= 7 }");
      Parametres p(2);
      p.scalaire(1.0).lineaire(forceF);
      for (int f = 2; f < 7; ++f) p.scalaire(f == position ? mauvais : 1.0);
      auto e = simplexe(2, triangle);
      EXPECT_EXIT(sortieSurErreur([&] { s->set_parametres(e.get(), 7, p.c.valeurs.data(), nullptr); }),
                  ::testing::ExitedWithCode(1),
                  position == 2 ? "Erreur : StokesMiniCompressibleP0 : densite" : "Erreur : StokesMiniCompressibleP0 : pas de temps")
          << position << " " << mauvais;
    }
}

}  // namespace
