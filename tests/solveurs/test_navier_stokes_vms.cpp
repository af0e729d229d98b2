// The stabilised P1-P1 flow element and its tensor variants on one triangle
// and one tetrahedron: the parameter counts it refuses, the Newton matrix
// against finite differences of the element residual, the stabilisation
// parameters in their limits, the convection modes, the tensor term, the
// source's interpolation, reversed elements, and the imposed-pressure face
// term with constrained components and a local basis.
#include "UnElementEssai.h"

#include "conditions/CLDirichlet.h"
#include "enregistrement/Enregistrement.h"
#include "solveurs/NavierStokesVMS.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace unelement;

class VMSEssai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

NavierStokesVMS& vms(SolveurLocal& s) { return dynamic_cast<NavierStokesVMS&>(s); }

// A state of the element: velocities u_k and u_n (P1), and the scalars.
struct Etat {
  int d = 2;
  std::vector<double> uk, un;  // [j d + a]
  double mu = 0.7, rho = 1.3, dt = 0.25;
  std::vector<double> force;   // d components, P0
};

Etat etatAleatoire(int d, unsigned graine)
{
  std::mt19937 gen(graine);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Etat e;
  e.d = d;
  for (int k = 0; k < (d + 1) * d; ++k) {
    e.uk.push_back(u(gen));
    e.un.push_back(u(gen));
  }
  for (int a = 0; a < d; ++a) e.force.push_back(u(gen));
  return e;
}

// The fields 0 to 5, then the Darcy length and fraction when asked.
Valeurs champs(const Etat& e, double lambda = -1.0, double epsilon = 1.0)
{
  const int d = e.d, n = d + 1;
  Valeurs v;
  v.p0({e.mu}).p0(e.force);
  v.p1(d, n, [&](int j, int a) { return e.uk[static_cast<std::size_t>(j * d + a)]; });
  v.p1(d, n, [&](int j, int a) { return e.un[static_cast<std::size_t>(j * d + a)]; });
  v.p0({e.rho}).p0({e.dt});
  if (lambda > 0.0) v.p0({lambda}).p1(std::vector<double>(static_cast<std::size_t>(n), epsilon));
  return v;
}

// The element residual A(U) U - b(U) with u_k the velocity of U.
std::vector<double> residu(SolveurLocal& s, Simplex& e, const Etat& etat, const std::vector<double>& U, double lambda,
                           double epsilon)
{
  const int d = etat.d, n = d + 1, bs = d + 1;
  Etat courant = etat;
  for (int j = 0; j < n; ++j)
    for (int a = 0; a < d; ++a) courant.uk[static_cast<std::size_t>(j * d + a)] = U[static_cast<std::size_t>(j * bs + a)];
  Valeurs v = champs(courant, lambda, epsilon);
  const Systeme sys = calcule(s, e, v);
  std::vector<double> r(static_cast<std::size_t>(n * bs), 0.0);
  for (int i = 0; i < n * bs; ++i) {
    double x = -sys.b[static_cast<std::size_t>(i)];
    for (int j = 0; j < n * bs; ++j) {
      // Node block (I, J) of a_loc, row-major inside.
      const int I = i / bs, r0 = i % bs, J = j / bs, c0 = j % bs;
      x += sys.a[static_cast<std::size_t>((I * n + J) * bs * bs + r0 * bs + c0)] * U[static_cast<std::size_t>(j)];
    }
    r[static_cast<std::size_t>(i)] = x;
  }
  return r;
}

// With "Newton" 1 the element matrix is the derivative of the element
// residual: along a direction whose velocity has a zero mean over the
// vertices (the stabilisation, built from that mean, stays as it is) the
// central difference of the residual, quadratic in U, equals A delta.
TEST_F(VMSEssai, NewtonEgaleDifferencesFinies)
{
  struct Cas {
    const char* nom;
    int d;
    bool renverse;
    double lambda, epsilon, dt;
  } cas[] = {
      {"triangle", 2, false, -1.0, 1.0, 0.25},     {"triangle_stationnaire", 2, false, -1.0, 1.0, 0.0},
      {"triangle_renverse", 2, true, -1.0, 1.0, 0.25}, {"tetraedre", 3, false, -1.0, 1.0, 0.25},
      {"tetraedre_stationnaire", 3, false, -1.0, 1.0, 0.0}, {"tetraedre_darcy", 3, false, 0.3, 0.6, 0.25},
      {"triangle_darcy", 2, false, 0.3, 0.6, 0.0},
  };
  for (const Cas& c : cas)
    for (unsigned graine : {1u, 2u, 3u}) {
      const int d = c.d, n = d + 1, bs = d + 1;
      const std::string quoi = std::string(c.nom) + " graine " + std::to_string(graine);
      const std::string darcy =
          c.lambda > 0.0 ? "{ NbChampParametre= 8 } { Darcy= 1 }" : "{ NbChampParametre= 6 }";
      auto s = solveur("NavierStokesVMS", d, darcy + " { Newton= 1 }");
      Sommets x = quelconque(d);
      if (c.renverse) x = retourne(x);
      auto e = simplexe(d, x);
      Etat etat = etatAleatoire(d, graine);
      etat.dt = c.dt;
      std::mt19937 gen(graine + 100);
      std::uniform_real_distribution<double> u(-1.0, 1.0);
      std::vector<double> U(static_cast<std::size_t>(n * bs)), delta(U.size());
      for (double& v : U) v = u(gen);
      for (double& v : delta) v = u(gen);
      for (int a = 0; a < d; ++a) {
        double m = 0.0;
        for (int j = 0; j < n; ++j) m += delta[static_cast<std::size_t>(j * bs + a)] / n;
        for (int j = 0; j < n; ++j) delta[static_cast<std::size_t>(j * bs + a)] -= m;
      }
      // A(U) delta.
      std::vector<double> Up(U), Um(U);
      const double pas = 1e-3;
      for (std::size_t k = 0; k < U.size(); ++k) {
        Up[k] += pas * delta[k];
        Um[k] -= pas * delta[k];
      }
      residu(*s, *e, etat, U, c.lambda, c.epsilon);
      const Systeme sys = copie(*s);
      std::vector<double> Ad(U.size(), 0.0), fd(U.size(), 0.0);
      for (int i = 0; i < n * bs; ++i)
        for (int j = 0; j < n * bs; ++j) {
          const int I = i / bs, r0 = i % bs, J = j / bs, c0 = j % bs;
          Ad[static_cast<std::size_t>(i)] +=
              sys.a[static_cast<std::size_t>((I * n + J) * bs * bs + r0 * bs + c0)] * delta[static_cast<std::size_t>(j)];
        }
      const std::vector<double> rp = residu(*s, *e, etat, Up, c.lambda, c.epsilon);
      const std::vector<double> rm = residu(*s, *e, etat, Um, c.lambda, c.epsilon);
      for (std::size_t k = 0; k < U.size(); ++k) fd[k] = (rp[k] - rm[k]) / (2.0 * pas);
      compare(Ad, fd, 1e-8, quoi);
      // Not a trivial agreement: the convection is there.
      auto sStokes = solveur("NavierStokesVMS", d, darcy + " { Newton= 0.3 }");
      residu(*sStokes, *e, etat, U, c.lambda, c.epsilon);
      std::vector<double> ecart(copie(*sStokes).a);
      for (std::size_t k = 0; k < ecart.size(); ++k) ecart[k] -= sys.a[k];
      EXPECT_GT(maximum(ecart), 1e-3) << quoi;
    }
}

// A11's velocity blocks of the node pair (i, j): entry (a, b).
double entreeVitesse(const std::vector<double>& a, int d, int i, int j, int ca, int cb)
{
  const int n = d + 1, bs = d + 1;
  return a[static_cast<std::size_t>((i * n + j) * bs * bs + ca * bs + cb)];
}

// Newton 1 couples the velocity components through grad u_k; 0.5 (advection
// by u_n) keeps them apart; 0, 0.3 put nothing of the convection in the
// matrix, and 0 moves it, about u_n, to the right-hand side.
TEST_F(VMSEssai, ModesDeConvection)
{
  for (int d : {2, 3}) {
    auto e = simplexe(d, quelconque(d));
    const Etat etat = etatAleatoire(d, 7);
    auto matrice = [&](const std::string& newton) {
      auto s = solveur("NavierStokesVMS", d, "{ NbChampParametre= 6 } { Newton= " + newton + " }");
      Valeurs v = champs(etat);
      return calcule(*s, *e, v);
    };
    const Systeme stokes = matrice("0.3"), explicite = matrice("0"), picard = matrice("0.5"), newton = matrice("1");
    compare(explicite.a, stokes.a, 1e-14, "Newton 0 : matrice de Stokes");
    double horsDiagonalePicard = 0.0, horsDiagonaleNewton = 0.0, diagonalePicard = 0.0;
    for (int i = 0; i <= d; ++i)
      for (int j = 0; j <= d; ++j)
        for (int a = 0; a < d; ++a)
          for (int b = 0; b < d; ++b) {
            const double p = entreeVitesse(picard.a, d, i, j, a, b) - entreeVitesse(stokes.a, d, i, j, a, b);
            const double q = entreeVitesse(newton.a, d, i, j, a, b) - entreeVitesse(stokes.a, d, i, j, a, b);
            if (a != b) {
              horsDiagonalePicard = std::max(horsDiagonalePicard, std::fabs(p));
              horsDiagonaleNewton = std::max(horsDiagonaleNewton, std::fabs(q));
            } else {
              diagonalePicard = std::max(diagonalePicard, std::fabs(p));
            }
          }
    EXPECT_LT(horsDiagonalePicard, 1e-14) << d;
    EXPECT_GT(diagonalePicard, 1e-3) << d;
    EXPECT_GT(horsDiagonaleNewton, 1e-3) << d;
    // The explicit convection: b(0) - b(0.3) is -rho (grad u_n) u_n tested
    // with the SUPG functions, with grad u_n constant and u_n linear.
    const double db = maximum([&] {
      std::vector<double> r(explicite.b);
      for (std::size_t k = 0; k < r.size(); ++k) r[k] -= stokes.b[k];
      return r;
    }());
    EXPECT_GT(db, 1e-3) << d;
  }
}

// The stabilisation in its limits, on the reference element (smallest edge
// 1): with u_k = 0, h is that edge, tau_C its floor, and tau_M comes from
// the time and viscous parts only.
TEST_F(VMSEssai, ParametresDeStabilisation)
{
  struct Cas {
    const char* nom;
    int d;
    double dt, mu, rho;
    std::string cles;
    double lambda, epsilon;
    double tauM;
  } cas[] = {
      // e1 = (2/dt)^2, e3 = (4 mu/(rho h^2))^2.
      {"stationnaire", 2, 0.0, 1.0, 1.0, "", -1.0, 1.0, 0.25},
      {"transitoire", 2, 0.5, 1.0, 1.0, "", -1.0, 1.0, 1.0 / std::sqrt(32.0)},
      {"tetraedre", 3, 0.0, 0.5, 2.0, "", -1.0, 1.0, 1.0},
      // The fraction 1 exactly: no drag, T = dt / 2.
      {"darcy_fluide", 2, 0.5, 1.0, 1.0, " { Darcy= 1 }", 0.1, 1.0, 1.0 / std::sqrt(32.0)},
      // 0.005 and below: 180 0.995^2 / (lambda^2 0.005^3); steady,
      // e1 = (2 mu K^-1 / rho)^2.
      {"darcy_solide", 2, 0.0, 1.0, 1.0, " { Darcy= 1 }", 0.1, 0.002,
       1.0 / std::sqrt(std::pow(2.0 * 180.0 * 0.995 * 0.995 / (0.01 * 1.25e-7), 2) + 16.0)},
  };
  for (const Cas& c : cas) {
    const int d = c.d, n = d + 1;
    auto s = solveur("NavierStokesVMS", d, (c.lambda > 0.0 ? "{ NbChampParametre= 8 }" : "{ NbChampParametre= 6 }") + c.cles);
    auto e = simplexe(d, reference(d));
    Etat etat;
    etat.d = d;
    etat.uk.assign(static_cast<std::size_t>(n * d), 0.0);
    etat.un = etat.uk;
    etat.force.assign(static_cast<std::size_t>(d), 0.0);
    etat.dt = c.dt;
    etat.mu = c.mu;
    etat.rho = c.rho;
    Valeurs v = champs(etat, c.lambda, c.epsilon);
    calcule(*s, *e, v);
    EXPECT_DOUBLE_EQ(vms(*s).donneLongueur(), 1.0) << c.nom;
    EXPECT_DOUBLE_EQ(vms(*s).donneTauC(), 1e-6) << c.nom;
    EXPECT_NEAR(vms(*s).donneTauM(), c.tauM, 1e-14 * c.tauM) << c.nom;
  }
  EXPECT_DOUBLE_EQ(NavierStokesVMS::permeabiliteInverse(1.0, 0.2), 0.0);
  EXPECT_DOUBLE_EQ(NavierStokesVMS::permeabiliteInverse(0.005, 0.5),
                   NavierStokesVMS::permeabiliteInverse(0.001, 0.5));
  EXPECT_NEAR(NavierStokesVMS::permeabiliteInverse(0.5, 0.5), 180.0 * 0.25 / (0.25 * 0.125), 1e-10);

  // A mean velocity along an edge of the reference triangle: h is the
  // streamline length 2 |u| / sum |u . grad N_i| and, at a high Reynolds
  // number, tau_C = h |u| / 2.
  auto s = solveur("NavierStokesVMS", 2, "{ NbChampParametre= 6 }");
  auto e = simplexe(2, reference(2));
  Etat etat;
  etat.uk = {10, 0, 10, 0, 10, 0};
  etat.un = etat.uk;
  etat.force = {0, 0};
  etat.mu = 1e-3;
  etat.rho = 1.0;
  etat.dt = 0.0;
  Valeurs v = champs(etat);
  calcule(*s, *e, v);
  // grad N = (-1, -1), (1, 0), (0, 1): sum |u . grad N| = 20, h = 1.
  EXPECT_DOUBLE_EQ(vms(*s).donneLongueur(), 1.0);
  EXPECT_DOUBLE_EQ(vms(*s).donneTauC(), 5.0);
  EXPECT_NEAR(vms(*s).donneTauM(), 1.0 / std::sqrt(400.0 + 16e-6), 1e-15);
}

// An element and its reversed copy give the same system (vertices 0 and 1
// exchanged in the rows and columns); a flat element gives nothing.
TEST_F(VMSEssai, ElementRetourneEtPlat)
{
  for (int d : {2, 3}) {
    const int n = d + 1, bs = d + 1;
    auto s = solveur("NavierStokesVMS", d, "{ NbChampParametre= 6 } { Newton= 1 }");
    const Etat etat = etatAleatoire(d, 11);
    Etat echange = etat;
    for (int a = 0; a < d; ++a) {
      std::swap(echange.uk[static_cast<std::size_t>(a)], echange.uk[static_cast<std::size_t>(d + a)]);
      std::swap(echange.un[static_cast<std::size_t>(a)], echange.un[static_cast<std::size_t>(d + a)]);
    }
    auto e = simplexe(d, quelconque(d));
    auto r = simplexe(d, retourne(quelconque(d)));
    Valeurs v = champs(etat), w = champs(echange);
    const Systeme direct = calcule(*s, *e, v), inverse = calcule(*s, *r, w);
    auto place = [](int i) { return i == 0 ? 1 : i == 1 ? 0 : i; };
    std::vector<double> remis(inverse.a.size()), remisB(inverse.b.size());
    for (int I = 0; I < n; ++I) {
      for (int J = 0; J < n; ++J)
        for (int k = 0; k < bs * bs; ++k)
          remis[static_cast<std::size_t>((I * n + J) * bs * bs + k)] =
              inverse.a[static_cast<std::size_t>((place(I) * n + place(J)) * bs * bs + k)];
      for (int k = 0; k < bs; ++k)
        remisB[static_cast<std::size_t>(I * bs + k)] = inverse.b[static_cast<std::size_t>(place(I) * bs + k)];
    }
    compare(remis, direct.a, 1e-12, "matrice de l'element retourne");
    compare(remisB, direct.b, 1e-12, "second membre de l'element retourne");
    Sommets plat = quelconque(d);
    plat[static_cast<std::size_t>(d)] = plat[0];
    auto p = simplexe(d, plat);
    const Systeme nul = calcule(*s, *p, v);
    EXPECT_EQ(maximum(nul.a), 0.0);
    EXPECT_EQ(maximum(nul.b), 0.0);
  }
}

// The parameter counts each configuration reads, and the keys that decide
// them.
TEST_F(VMSEssai, NombresDeChampsRefuses)
{
  verifieRefusNbChamps("NavierStokesVMS", 2, 6);
  verifieRefusNbChamps("NavierStokesVMS", 3, 8, "{ Darcy= 1 }");
  verifieRefusNbChamps("NavierStokesVMS", 2, 9, "{ Darcy= 1 } { SolideDeformable= 1 }");
  verifieRefusNbChamps("NavierStokesVMSSurfaceTension", 2, 7);
  verifieRefusNbChamps("NavierStokesVMSExtraContrainte", 3, 7);
  // Field 8 is the solid velocity with the moving solid, a continuity source
  // otherwise; the variants never read it.
  EXPECT_EQ(vms(*solveur("NavierStokesVMS", 2, "{ NbChampParametre= 9 }")).donneSourceContinuite(), 1);
  EXPECT_EQ(vms(*solveur("NavierStokesVMS", 2, "{ NbChampParametre= 9 } { Darcy= 1 } { SolideDeformable= 1 }"))
                .donneSourceContinuite(),
            0);
  EXPECT_EQ(vms(*solveur("NavierStokesVMSExtraContrainte", 2, "{ NbChampParametre= 9 } { Darcy= 1 }"))
                .donneSourceContinuite(),
            0);
  EXPECT_EQ(vms(*solveur("NavierStokesVMSExtraContrainte", 2, "{ NbChampParametre= 9 } { Darcy= 1 }")).donneDarcy(),
            0);
  auto s = solveur("NavierStokesVMS", 2, "{ NbChampParametre= 6 }");
  EXPECT_EQ(s->donneNom(), "NavierStokesVMS");
  EXPECT_EQ(s->nbInconnuesLocales(), 3);
  EXPECT_EQ(vms(*s).donneNewton(), 0.0);
}

// A constant tensor adds |K| T grad N_i to the momentum right-hand side:
// nothing over the element as a whole; the matrix is the base's.
TEST_F(VMSEssai, TenseurConstant)
{
  for (const char* type : {"NavierStokesVMSSurfaceTension", "NavierStokesVMSExtraContrainte"})
    for (int d : {2, 3}) {
      const int n = d + 1, bs = d + 1;
      auto t = solveur(type, d, "{ NbChampParametre= 7 } { Newton= 0.5 }");
      auto b = solveur("NavierStokesVMS", d, "{ NbChampParametre= 6 } { Newton= 0.5 } { LeDegreSecondMembre= 2 }");
      const Etat etat = etatAleatoire(d, 5);
      std::vector<double> T;
      for (int k = 0; k < d * d; ++k) T.push_back(0.3 * k - 0.7);
      Valeurs vt = champs(etat);
      vt.p0(T);
      Valeurs vb = champs(etat);
      auto e = simplexe(d, quelconque(d));
      const Systeme st = calcule(*t, *e, vt), sb = calcule(*b, *e, vb);
      compare(st.a, sb.a, 1e-14, std::string(type) + " : matrice");
      const Geometrie g = geometrie(d, quelconque(d));
      for (int a = 0; a < d; ++a) {
        double somme = 0.0;
        for (int i = 0; i < n; ++i) {
          double attendu = 0.0;
          for (int c = 0; c < d; ++c) attendu += g.mesure * T[static_cast<std::size_t>(a * d + c)] * g.grad[i][c];
          const double ajoute = st.b[static_cast<std::size_t>(i * bs + a)] - sb.b[static_cast<std::size_t>(i * bs + a)];
          EXPECT_NEAR(ajoute, attendu, 1e-12) << type << " " << d << " " << i << a;
          somme += ajoute;
        }
        EXPECT_NEAR(somme, 0.0, 1e-12);
      }
      for (int i = 0; i < n; ++i)
        EXPECT_NEAR(st.b[static_cast<std::size_t>(i * bs + d)], sb.b[static_cast<std::size_t>(i * bs + d)], 1e-13);
    }
}

// The density as P0 or as equal P1 values, with a P1 source: one system; a
// P0 source with the P1 velocity is said once, and its system is that of
// equal P1 source values.
TEST_F(VMSEssai, DensiteP0SourceP1)
{
  const int d = 2, n = 3;
  auto s = solveur("NavierStokesVMS", d, "{ NbChampParametre= 6 }");
  auto e = simplexe(d, quelconque(d));
  const Etat etat = etatAleatoire(d, 3);
  auto valeurs = [&](bool rhoP1, bool sourceP1) {
    Valeurs v;
    v.p0({etat.mu});
    if (sourceP1) v.p1(d, n, [&](int, int a) { return etat.force[static_cast<std::size_t>(a)]; });
    else v.p0(etat.force);
    v.p1(d, n, [&](int j, int a) { return etat.uk[static_cast<std::size_t>(j * d + a)]; });
    v.p1(d, n, [&](int j, int a) { return etat.un[static_cast<std::size_t>(j * d + a)]; });
    if (rhoP1) v.p1(std::vector<double>(3, etat.rho));
    else v.p0({etat.rho});
    v.p0({etat.dt});
    return v;
  };
  Valeurs a = valeurs(false, true), b = valeurs(true, true), c = valeurs(true, false);
  testing::internal::CaptureStdout();
  const Systeme sa = calcule(*s, *e, a), sb = calcule(*s, *e, b);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  compare(sa.a, sb.a, 1e-13, "densite P0 : matrice");
  compare(sa.b, sb.b, 1e-13, "densite P0 : second membre");
  testing::internal::CaptureStdout();
  const Systeme sc = calcule(*s, *e, c);
  calcule(*s, *e, c);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Erreur dans le degre d'interpolation des champs parametres de SNavierStokes!!!\n");
  compare(sc.b, sb.b, 1e-13, "source P0");
  verifieSecondMembreSeul(*s, *e, a, *simplexe(d, reference(d)), b, "NavierStokesVMS");
}

// The imposed pressure of a face node acts as -p n on the velocity
// components its condition leaves free; with a local basis the normal is
// taken in it and the block goes back to the global axes. Only the node
// blocks of the face's vertices receive anything.
TEST_F(VMSEssai, PressionImposeeSurLaFace)
{
  const double p0 = 3.0;
  // Triangle face z = 0 of a tetrahedron with its opposite vertex above:
  // outward normal (0, 0, -1), measure 1/2.
  const Sommets x = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2, 0.3, 1}};
  const double nu[3] = {0.0, 0.0, -0.5};
  // A rotation about the x axis by 30 degrees, on the velocity, in a 4 x 4
  // block whose last row and column leave the pressure alone.
  const double cs = std::cos(M_PI / 6), sn = std::sin(M_PI / 6);
  const double R[16] = {1, 0, 0, 0, 0, cs, sn, 0, 0, -sn, cs, 0, 0, 0, 0, 1};
  struct Cas {
    const char* nom;
    bool base;
    int imposee;  // velocity component imposed on node 1 (-1: none)
    bool sansPression;  // node 2 without a pressure condition
  } cas[] = {{"libre", false, -1, false},
             {"composante_imposee", false, 2, true},
             {"base_locale", true, -1, false},
             {"base_locale_composante_imposee", true, 1, false}};
  for (const Cas& c : cas) {
    const int d = 3, n = 4, bs = 4;
    std::vector<std::unique_ptr<CLDirichlet>> cl;
    TabCL tab(n);
    for (int i = 0; i < n; ++i) {
      int drapeaux[4] = {0, 0, 0, 2};
      double valeurs[4] = {5.0, 5.0, 5.0, p0};
      if (i == 1 && c.imposee >= 0) drapeaux[c.imposee] = 1;
      if (i == 2 && c.sansPression) drapeaux[3] = 0;
      cl.push_back(std::make_unique<CLDirichlet>(bs, drapeaux, valeurs, c.base ? R : nullptr, c.base));
      *tab.donneCL(i) = cl.back().get();
    }
    auto s = solveur("NavierStokesVMS", d, "{ NbChampParametre= 6 }");
    auto e = simplexe(d, x);
    Valeurs v = champs(etatAleatoire(d, 1));
    const Systeme sys = neumann(*s, *e, v, &tab);
    for (int i = 0; i < n; ++i) {
      // The expected block, in local axes then back.
      double local[4] = {0, 0, 0, 0};
      const bool recoit = i < d && !(i == 2 && c.sansPression);
      for (int a = 0; a < d && recoit; ++a) {
        double na = nu[a];
        if (c.base) {
          na = 0.0;
          for (int k = 0; k < d; ++k) na += R[a * bs + k] * nu[k];
        }
        if (!(i == 1 && a == c.imposee)) local[a] = -p0 * na / 3.0;
      }
      for (int a = 0; a < bs; ++a) {
        double attendu = local[a];
        if (c.base) {
          attendu = 0.0;
          for (int k = 0; k < bs; ++k) attendu += R[k * bs + a] * local[k];
        }
        EXPECT_NEAR(sys.b[static_cast<std::size_t>(i * bs + a)], attendu, 1e-14) << c.nom << " " << i << a;
      }
    }
    EXPECT_EQ(maximum(sys.a), 0.0) << c.nom;
  }
}

}  // namespace
