// The P1-P1 flow element with directional pressure stabilisation on one
// triangle and one tetrahedron: the parameter counts it refuses, the Newton
// matrix against finite differences of the element residual, the size
// tensor and the stabilisation parameters in their limits, the extra force
// and its factor, reversed and flat elements, and the imposed-pressure face
// term.
#include "UnElementEssai.h"

#include "conditions/CLDirichlet.h"
#include "enregistrement/Enregistrement.h"
#include "solveurs/VMSIncompressible.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace unelement;

class VMSIEssai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

VMSIncompressible& vmsi(SolveurLocal& s) { return dynamic_cast<VMSIncompressible&>(s); }

// A state of the element: velocities u_k and u_n (P1), the scalars, the
// source (P0) and, when `facteur` is set, the extra force g (P1) with it.
struct EtatI {
  int d = 2;
  std::vector<double> uk, un;  // [j d + a]
  double mu = 0.7, rho = 1.3, dt = 0.25;
  std::vector<double> source;  // d components
  std::vector<double> force;   // [j d + a]
  double facteur = 0.0;
  bool avecForce = false;
};

EtatI etatAleatoireI(int d, unsigned graine, bool avecForce = false)
{
  std::mt19937 gen(graine);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  EtatI e;
  e.d = d;
  for (int k = 0; k < (d + 1) * d; ++k) {
    e.uk.push_back(u(gen));
    e.un.push_back(u(gen));
    e.force.push_back(u(gen));
  }
  for (int a = 0; a < d; ++a) e.source.push_back(u(gen));
  e.facteur = 1.7;
  e.avecForce = avecForce;
  return e;
}

Valeurs champsI(const EtatI& e)
{
  const int d = e.d, n = d + 1;
  Valeurs v;
  v.p0({e.mu}).p0(e.source);
  v.p1(d, n, [&](int j, int a) { return e.uk[static_cast<std::size_t>(j * d + a)]; });
  v.p1(d, n, [&](int j, int a) { return e.un[static_cast<std::size_t>(j * d + a)]; });
  v.p0({e.rho}).p0({e.dt});
  if (e.avecForce) {
    v.p1(d, n, [&](int j, int a) { return e.force[static_cast<std::size_t>(j * d + a)]; });
    v.p0({e.facteur});
  }
  return v;
}

std::string cles(const EtatI& e, const std::string& newton)
{
  return std::string(e.avecForce ? "{ NbChampParametre= 8 }" : "{ NbChampParametre= 6 }") + " { Newton= " + newton +
         " }";
}

// y = A x with A in a_loc's node-block layout.
std::vector<double> produit(const std::vector<double>& a, int n, int bs, const std::vector<double>& x)
{
  std::vector<double> y(x.size(), 0.0);
  for (int i = 0; i < n * bs; ++i)
    for (int j = 0; j < n * bs; ++j) {
      const int I = i / bs, r0 = i % bs, J = j / bs, c0 = j % bs;
      y[static_cast<std::size_t>(i)] +=
          a[static_cast<std::size_t>((I * n + J) * bs * bs + r0 * bs + c0)] * x[static_cast<std::size_t>(j)];
    }
  return y;
}

// The element residual A(U) U - b(U) with u_k the velocity of U.
std::vector<double> residuI(SolveurLocal& s, Simplex& e, const EtatI& etat, const std::vector<double>& U)
{
  const int d = etat.d, n = d + 1, bs = d + 1;
  EtatI courant = etat;
  for (int j = 0; j < n; ++j)
    for (int a = 0; a < d; ++a) courant.uk[static_cast<std::size_t>(j * d + a)] = U[static_cast<std::size_t>(j * bs + a)];
  Valeurs v = champsI(courant);
  const Systeme sys = calcule(s, e, v);
  std::vector<double> r = produit(sys.a, n, bs, U);
  for (std::size_t k = 0; k < r.size(); ++k) r[k] -= sys.b[k];
  return r;
}

// With "Newton" 1 the element matrix is the derivative of the element
// residual, the continuity rows included: along a direction whose velocity
// has a zero mean over the vertices (the stabilisation, built from that
// mean, stays as it is) the central difference of the residual, quadratic in
// U, equals A delta.
TEST_F(VMSIEssai, NewtonEgaleDifferencesFinies)
{
  struct Cas {
    const char* nom;
    int d;
    bool renverse;
    double dt;
    bool force;
  } cas[] = {
      {"triangle", 2, false, 0.25, false},          {"triangle_stationnaire", 2, false, 0.0, true},
      {"triangle_renverse", 2, true, 0.25, true},   {"tetraedre", 3, false, 0.25, true},
      {"tetraedre_stationnaire", 3, false, 0.0, false},
  };
  for (const Cas& c : cas)
    for (unsigned graine : {1u, 2u, 3u}) {
      const int d = c.d, n = d + 1, bs = d + 1;
      const std::string quoi = std::string(c.nom) + " graine " + std::to_string(graine);
      EtatI etat = etatAleatoireI(d, graine, c.force);
      etat.dt = c.dt;
      auto s = solveur("VMSIncompressible", d, cles(etat, "1"));
      Sommets x = quelconque(d);
      if (c.renverse) x = retourne(x);
      auto e = simplexe(d, x);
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
      residuI(*s, *e, etat, U);
      const Systeme sys = copie(*s);
      const std::vector<double> Ad = produit(sys.a, n, bs, delta);
      std::vector<double> Up(U), Um(U), fd(U.size());
      const double pas = 1e-3;
      for (std::size_t k = 0; k < U.size(); ++k) {
        Up[k] += pas * delta[k];
        Um[k] -= pas * delta[k];
      }
      const std::vector<double> rp = residuI(*s, *e, etat, Up), rm = residuI(*s, *e, etat, Um);
      for (std::size_t k = 0; k < U.size(); ++k) fd[k] = (rp[k] - rm[k]) / (2.0 * pas);
      compare(Ad, fd, 1e-8, quoi);
      // Not a trivial agreement: the convection is there, in the continuity
      // rows too.
      auto sStokes = solveur("VMSIncompressible", d, cles(etat, "0.3"));
      residuI(*sStokes, *e, etat, U);
      const Systeme stokes = copie(*sStokes);
      double ecartContinuite = 0.0;
      for (int I = 0; I < n; ++I)
        for (int J = 0; J < n; ++J)
          for (int b = 0; b < d; ++b) {
            const auto k = static_cast<std::size_t>((I * n + J) * bs * bs + d * bs + b);
            ecartContinuite = std::max(ecartContinuite, std::fabs(sys.a[k] - stokes.a[k]));
          }
      EXPECT_GT(ecartContinuite, 1e-4) << quoi;
    }
}

// The size tensor of the reference triangle: grad N = (-1, -1), (1, 0),
// (0, 1), M = (3/2) ([[2, 1], [1, 2]] + 4 I) = [[9, 1.5], [1.5, 9]], G its
// inverse; with u_k = 0, h is the smallest edge, tau_C its floor and
// tau_M = (t1 + t3)^-1/2 from the nodal means of rho and mu.
TEST_F(VMSIEssai, TenseurMetriqueEtParametres)
{
  struct Cas {
    const char* nom;
    double dt, mu, rho;
  } cas[] = {{"stationnaire", 0.0, 1.0, 1.0}, {"transitoire", 0.5, 0.3, 2.0}};
  for (const Cas& c : cas) {
    auto s = solveur("VMSIncompressible", 2, "{ NbChampParametre= 6 }");
    auto e = simplexe(2, reference(2));
    EtatI etat;
    etat.uk.assign(6, 0.0);
    etat.un = etat.uk;
    etat.source = {0.0, 0.0};
    etat.dt = c.dt;
    etat.mu = c.mu;
    etat.rho = c.rho;
    Valeurs v = champsI(etat);
    calcule(*s, *e, v);
    const VMSIncompressible& m = vmsi(*s);
    const double det = 81.0 - 2.25, G[4] = {9.0 / det, -1.5 / det, -1.5 / det, 9.0 / det};
    const double t1 = c.dt == 0.0 ? 0.0 : std::pow(2.0 * c.rho / c.dt, 2), t3 = std::pow(4.0 * c.mu, 2);
    EXPECT_DOUBLE_EQ(m.donneLongueur(), 1.0) << c.nom;
    EXPECT_DOUBLE_EQ(m.donneTauC(), 1e-6) << c.nom;
    EXPECT_NEAR(m.donneTauM(), 1.0 / std::sqrt(t1 + t3), 1e-14) << c.nom;
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b) {
        const double g = G[a * 2 + b];
        EXPECT_NEAR(m.donneTenseurMetrique(a, b), g, 1e-15) << c.nom << a << b;
        EXPECT_NEAR(m.donneTauDirectionnel(a, b), 1.0 / std::sqrt(t1 + std::pow(4.0 * c.mu / g, 2)), 1e-14)
            << c.nom << a << b;
      }
  }
  // A triangle symmetric about the y axis: G_xy = 0 exactly, so tau_xy = 0
  // (no division by zero) and the pressure block is the finite one of the
  // diagonal entries.
  auto s = solveur("VMSIncompressible", 2, "{ NbChampParametre= 6 }");
  auto e = simplexe(2, Sommets{{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EtatI etat = etatAleatoireI(2, 4);
  Valeurs v = champsI(etat);
  const Systeme sys = calcule(*s, *e, v);
  EXPECT_EQ(vmsi(*s).donneTenseurMetrique(0, 1), 0.0);
  EXPECT_EQ(vmsi(*s).donneTauDirectionnel(0, 1), 0.0);
  EXPECT_EQ(vmsi(*s).donneTauDirectionnel(1, 0), 0.0);
  EXPECT_GT(vmsi(*s).donneTauDirectionnel(0, 0), 0.0);
  for (double x : sys.a) ASSERT_TRUE(std::isfinite(x));
  // At a high Reynolds number along an edge of the reference triangle: h is
  // the streamline length (1 here) and tau_C = h |u| / 2.
  auto r = solveur("VMSIncompressible", 2, "{ NbChampParametre= 6 }");
  EtatI rapide;
  rapide.uk = {10, 0, 10, 0, 10, 0};
  rapide.un = rapide.uk;
  rapide.source = {0, 0};
  rapide.mu = 1e-3;
  rapide.rho = 1.0;
  rapide.dt = 0.0;
  Valeurs w = champsI(rapide);
  calcule(*r, *simplexe(2, reference(2)), w);
  EXPECT_DOUBLE_EQ(vmsi(*r).donneLongueur(), 1.0);
  EXPECT_DOUBLE_EQ(vmsi(*r).donneTauC(), 5.0);
  EXPECT_NEAR(vmsi(*r).donneTauM(), 1.0 / std::sqrt(400.0 + 16e-6), 1e-15);
}

// The extra force per unit volume times its factor: a P0 force with a P1
// source gives the system of equal P1 values (its one value scaled once),
// the factor scales it once, and a zero force is the six-field system.
TEST_F(VMSIEssai, ForceSupplementaireEtFacteur)
{
  for (int d : {2, 3}) {
    const int n = d + 1;
    auto s8 = solveur("VMSIncompressible", d, "{ NbChampParametre= 8 } { Newton= 0.5 }");
    auto s6 = solveur("VMSIncompressible", d, "{ NbChampParametre= 6 } { Newton= 0.5 }");
    auto e = simplexe(d, quelconque(d));
    const EtatI etat = etatAleatoireI(d, 9);
    std::vector<double> g(static_cast<std::size_t>(d));
    for (int a = 0; a < d; ++a) g[static_cast<std::size_t>(a)] = 0.4 + 0.3 * a;
    // The base fields with a P1 source (equal values at the vertices).
    auto base = [&] {
      Valeurs v;
      v.p0({etat.mu});
      v.p1(d, n, [&](int, int a) { return etat.source[static_cast<std::size_t>(a)]; });
      v.p1(d, n, [&](int j, int a) { return etat.uk[static_cast<std::size_t>(j * d + a)]; });
      v.p1(d, n, [&](int j, int a) { return etat.un[static_cast<std::size_t>(j * d + a)]; });
      v.p0({etat.rho}).p0({etat.dt});
      return v;
    };
    Valeurs p0 = base(), p1 = base(), echelle = base(), nulle = base(), six = base();
    p0.p0(g).p0({2.5});
    p1.p1(d, n, [&](int, int a) { return g[static_cast<std::size_t>(a)]; }).p0({2.5});
    std::vector<double> g25(g);
    for (double& x : g25) x *= 2.5;
    echelle.p0(g25).p0({1.0});
    nulle.p0(std::vector<double>(static_cast<std::size_t>(d), 0.0)).p0({3.0});
    const Systeme a = calcule(*s8, *e, p0), b = calcule(*s8, *e, p1), c = calcule(*s8, *e, echelle);
    const Systeme z = calcule(*s8, *e, nulle), sans = calcule(*s6, *e, six);
    compare(a.b, b.b, 1e-13, "force P0 et P1");
    compare(a.b, c.b, 1e-13, "facteur applique une fois");
    compare(z.b, sans.b, 1e-13, "force nulle");
    compare(a.a, sans.a, 1e-14, "la force n'entre pas dans la matrice");
    std::vector<double> ecart(a.b);
    for (std::size_t k = 0; k < ecart.size(); ++k) ecart[k] -= sans.b[k];
    EXPECT_GT(maximum(ecart), 1e-3) << d;
    verifieSecondMembreSeul(*s8, *e, p0, *simplexe(d, reference(d)), p1, "VMSIncompressible");
  }
}

// 6 fields, or the extra force with its factor (8 and more); 7 and fewer
// than 6 are refused when the block is read.
TEST_F(VMSIEssai, NombresDeChampsRefuses)
{
  verifieRefusNbChamps("VMSIncompressible", 2, 6);
  EXPECT_EXIT(sortieSurErreur([] { solveur("VMSIncompressible", 3, "{ NbChampParametre= 7 }"); }),
              ::testing::ExitedWithCode(1), "Erreur : VMSIncompressible : NbChampParametre vaut 7");
  for (int nb : {6, 8, 9}) {
    auto s = solveur("VMSIncompressible", 2, "{ NbChampParametre= " + std::to_string(nb) + " }");
    EXPECT_EQ(s->donneNom(), "VMSIncompressible") << nb;
    EXPECT_EQ(s->nbInconnuesLocales(), 3) << nb;
    EXPECT_EQ(vmsi(*s).donneNewton(), 0.0) << nb;
  }
}

// Newton 0.5 advects by u_n in both row kinds, 0 moves the convection about
// u_n to the right-hand side, 0.3 leaves it out; an element and its
// reversed copy give the same system, a flat one nothing.
TEST_F(VMSIEssai, ConvectionEtOrientation)
{
  for (int d : {2, 3}) {
    const int n = d + 1, bs = d + 1;
    auto e = simplexe(d, quelconque(d));
    const EtatI etat = etatAleatoireI(d, 7);
    auto systeme = [&](const std::string& newton, Simplex& el, const EtatI& et) {
      auto s = solveur("VMSIncompressible", d, cles(et, newton));
      Valeurs v = champsI(et);
      return calcule(*s, el, v);
    };
    const Systeme stokes = systeme("0.3", *e, etat), explicite = systeme("0", *e, etat),
                  picard = systeme("0.5", *e, etat);
    compare(explicite.a, stokes.a, 1e-14, "Newton 0 : matrice sans convection");
    std::vector<double> db(explicite.b), da(picard.a);
    for (std::size_t k = 0; k < db.size(); ++k) db[k] -= stokes.b[k];
    for (std::size_t k = 0; k < da.size(); ++k) da[k] -= stokes.a[k];
    EXPECT_GT(maximum(db), 1e-3) << d;
    EXPECT_GT(maximum(da), 1e-3) << d;

    EtatI echange = etat;
    for (int a = 0; a < d; ++a) {
      std::swap(echange.uk[static_cast<std::size_t>(a)], echange.uk[static_cast<std::size_t>(d + a)]);
      std::swap(echange.un[static_cast<std::size_t>(a)], echange.un[static_cast<std::size_t>(d + a)]);
    }
    auto r = simplexe(d, retourne(quelconque(d)));
    const Systeme direct = systeme("1", *e, etat), inverse = systeme("1", *r, echange);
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
    const Systeme nul = systeme("1", *simplexe(d, plat), etat);
    EXPECT_EQ(maximum(nul.a), 0.0);
    EXPECT_EQ(maximum(nul.b), 0.0);
  }
}

// An imposed pressure on a face node acts as -p n on the velocity
// components its condition leaves free (node 1 holds u_z, the only one the
// normal reaches); a node without a pressure condition receives nothing, and
// no matrix is added.
TEST_F(VMSIEssai, PressionImposeeSurLaFace)
{
  const int d = 3, n = 4, bs = 4;
  const double p0 = 2.0;
  const Sommets x = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2, 0.3, 1}};
  std::vector<std::unique_ptr<CLDirichlet>> cl;
  TabCL tab(n);
  for (int i = 0; i < n; ++i) {
    int drapeaux[4] = {0, 0, 0, i == 2 ? 0 : 2};
    if (i == 1) drapeaux[2] = 1;
    double valeurs[4] = {5.0, 5.0, 5.0, p0};
    cl.push_back(std::make_unique<CLDirichlet>(bs, drapeaux, valeurs, nullptr, false));
    *tab.donneCL(i) = cl.back().get();
  }
  auto s = solveur("VMSIncompressible", d, "{ NbChampParametre= 6 }");
  auto e = simplexe(d, x);
  Valeurs v = champsI(etatAleatoireI(d, 1));
  const Systeme sys = neumann(*s, *e, v, &tab);
  // Outward normal (0, 0, -1), face measure 1/2: -p0 n_z |F| / 3 = p0 / 6.
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < bs; ++a) {
      const double attendu = i == 0 && a == 2 ? p0 / 6.0 : 0.0;
      EXPECT_NEAR(sys.b[static_cast<std::size_t>(i * bs + a)], attendu, 1e-14) << i << a;
    }
  EXPECT_EQ(maximum(sys.a), 0.0);
}

}  // namespace
