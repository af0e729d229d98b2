// The nodal size operators on one element: the gradient smoothing and the
// error and node-count minimisation elements with their smoothed forms,
// against closed forms, Newton's convergence on the nodal equations, the
// exponent truncation, the limiter states, and the refusals.
#include "UnElementEssai.h"

#include "enregistrement/Enregistrement.h"
#include "solveurs/MinimisationErreur.h"
#include "solveurs/MinimisationNbNoeuds.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace unelement;

class MinimisationEssai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

using Noeuds = std::vector<double>;

// The eleven fields of MinimisationErreur: nodal u, v0, w, m (P1), g (P0, d
// components) and the scalars, each P0.
struct Erreur {
  Noeuds u, v0, w, m;
  std::vector<double> g;
  double N = 1, alpha = 0, eta = 1, gamma = 1, E = 1, c = 1;
  void ajoute(Valeurs& v) const
  {
    v.p1(u).p1(v0).p1(w).p0({N}).p0(g).p1(m).p0({alpha}).p0({eta}).p0({gamma}).p0({E}).p0({c});
  }
};

// The seven fields of MinimisationNbNoeuds.
struct NbNoeuds {
  Noeuds u, v0, w, m;
  double lambda = 1, sigma = 1, N = 1;
  void ajoute(Valeurs& v) const { v.p1(u).p1(v0).p1(w).p1(m).p0({lambda}).p0({sigma}).p0({N}); }
};

// The seven fields the smoothed elements add: H, G (P0, d components), beta,
// P, rho, theta, tau.
struct Lisse {
  std::vector<double> H, G;
  double beta = 1, P = 0, rho = 1, theta = 1, tau = 1;
  void ajoute(Valeurs& v) const { v.p0(H).p0(G).p0({beta}).p0({P}).p0({rho}).p0({theta}).p0({tau}); }
};

Noeuds constant(int n, double x) { return Noeuds(static_cast<std::size_t>(n), x); }

std::string cles(int nb, const std::string& autres = "")
{
  return "{ NbChampParametre= " + std::to_string(nb) + " } " + autres;
}

// A v - b.
std::vector<double> residu(const Systeme& s, const Noeuds& v)
{
  const std::size_t n = v.size();
  std::vector<double> r(n);
  for (std::size_t i = 0; i < n; ++i) {
    r[i] = -s.b[i];
    for (std::size_t j = 0; j < n; ++j) r[i] += s.a[i * n + j] * v[j];
  }
  return r;
}

// --- MinimisationErreur -----------------------------------------------------------

// The Part's reference triangle: kappa = 1, g = 0 then (1, 0), K = L = 0,
// m = w = v0 = 1.
TEST_F(MinimisationEssai, ErreurTriangleDeReference)
{
  auto s = solveur("MinimisationErreur", 2, cles(11));
  auto e = simplexe(2, reference(2));
  for (const auto& [g, b] : {std::pair<std::vector<double>, std::vector<double>>{{0, 0}, {1, 1, 1}},
                             {{1, 0}, {0.5, 1.5, 1}}}) {
    Erreur p{constant(3, 1), constant(3, 1), constant(3, 1), constant(3, 1), g};
    Valeurs v;
    p.ajoute(v);
    const Systeme r = calcule(*s, *e, v);
    compare(r.a, {2, -0.5, -0.5, -0.5, 1.5, 0, -0.5, 0, 1.5}, 1e-14, "matrice");
    compare(r.b, b, 1e-14, "second membre");
  }
}

// The nodal part: d = 2, alpha = gamma0 = E = N = u = v0 = m = 1, w = 0
// (K = -2, L = 2) on a tiny element: 5 on the diagonal, 4 on the right.
TEST_F(MinimisationEssai, ErreurTermesNodaux)
{
  auto s = solveur("MinimisationErreur", 2, cles(11));
  Sommets x = reference(2);
  for (auto& p : x) p = {p[0] * 1e-3, p[1] * 1e-3, 0};
  auto e = simplexe(2, x);
  Erreur p{constant(3, 1), constant(3, 1), constant(3, 0), constant(3, 1), {0, 0}};
  p.alpha = 1;
  p.eta = 0;  // no gradient term
  Valeurs v;
  p.ajoute(v);
  const Systeme r = calcule(*s, *e, v);
  compare(r.a, {5, 0, 0, 0, 5, 0, 0, 0, 5}, 1e-14, "matrice");
  compare(r.b, {4, 4, 4}, 1e-14, "second membre");
}

// F(v) = v - w + K v^-(2d+1) + L v^-(d+1): a linear v0 > 0 with w chosen
// so that F(v0) = 0 and g = grad v0 is reproduced exactly (A v0 = b); from
// 10 % off, repeated steps converge quadratically to that root.
TEST_F(MinimisationEssai, ErreurRacineEtConvergenceQuadratique)
{
  for (int d = 1; d <= 3; ++d) {
    const int n = d + 1;
    const Sommets x = quelconque(d);
    auto s = solveur("MinimisationErreur", d, cles(11));
    auto e = simplexe(d, x);
    const double grad[3] = {0.3, -0.2, 0.1};
    Noeuds racine, w;
    Erreur p;
    p.alpha = 0.1;
    p.gamma = 1.3;
    p.E = 2;
    p.N = 3;
    p.eta = 0.8;
    p.c = 2.5;
    const double C = p.alpha * p.gamma * p.gamma / (p.E * p.E);
    const Noeuds u = {1.1, 0.9, 1.2, 0.95};
    p.u.assign(u.begin(), u.begin() + n);
    for (int i = 0; i < n; ++i) {
      double r = 1.5;
      for (int k = 0; k < d; ++k) r += grad[k] * x[i][k];
      racine.push_back(r);
      const double K = -C * d * std::pow(u[i], 2 * d), L = C * d * std::pow(u[i], d) * p.N;
      w.push_back(r + K * std::pow(r, -(2 * d + 1)) + L * std::pow(r, -(d + 1)));
    }
    p.w = w;
    p.m = {2.0, 0.5, 1.5, 1.0};
    p.m.resize(n);
    p.g.assign(grad, grad + d);
    p.v0 = racine;
    {
      Valeurs v;
      p.ajoute(v);
      const Systeme r = calcule(*s, *e, v);
      EXPECT_LT(maximum(residu(r, racine)), 1e-13) << "d = " << d;
    }
    // Without the gradient coupling every node is its own Newton iteration.
    p.eta = 0;
    Noeuds vk = racine;
    for (double& v : vk) v *= 1.1;
    double avant = 0.0;
    for (int k = 0; k < 6; ++k) {
      p.v0 = vk;
      Valeurs v;
      p.ajoute(v);
      const Systeme r = calcule(*s, *e, v);
      for (int i = 0; i < n; ++i) vk[i] = r.b[i] / r.a[i * n + i];
      double ecart = 0.0;
      for (int i = 0; i < n; ++i) ecart = std::max(ecart, std::fabs(vk[i] - racine[i]));
      if (k > 0 && avant < 1e-2 && ecart > 1e-14) {
        EXPECT_LT(ecart, 10.0 * avant * avant) << "d = " << d << ", pas " << k;
      }
      avant = ecart;
    }
    EXPECT_LT(avant, 1e-12) << "d = " << d;
  }
}

// --- MinimisationNbNoeuds ---------------------------------------------------------

// d = 2, u = sigma = N = lambda = v0 = m = 1, w = 0: 7 on the diagonal, 8 on
// the right (one Newton step from 1 to 8/7 on v - 2 v^-3 = 0); lambda = u = 0
// gives a zero system; the root is reproduced and repeated steps converge
// quadratically.
TEST_F(MinimisationEssai, NbNoeudsTermesEtNewton)
{
  auto e = simplexe(2, quelconque(2));
  {
    auto s = solveur("MinimisationNbNoeuds", 2, cles(7));
    NbNoeuds p{constant(3, 1), constant(3, 1), constant(3, 0), constant(3, 1)};
    Valeurs v;
    p.ajoute(v);
    const Systeme r = calcule(*s, *e, v);
    compare(r.a, {7, 0, 0, 0, 7, 0, 0, 0, 7}, 1e-14, "matrice");
    compare(r.b, {8, 8, 8}, 1e-14, "second membre");
    NbNoeuds z{constant(3, 0), constant(3, 1.3), constant(3, 2), constant(3, 1)};
    z.lambda = 0;
    Valeurs vz;
    z.ajoute(vz);
    const Systeme rz = calcule(*s, *e, vz);
    EXPECT_EQ(maximum(rz.a) + maximum(rz.b), 0.0);
  }
  for (int d = 1; d <= 3; ++d) {
    const int n = d + 1;
    auto s = solveur("MinimisationNbNoeuds", d, cles(7));
    auto el = simplexe(d, quelconque(d));
    NbNoeuds p;
    p.u = {1.0, 0.8, 1.2, 0.9};
    p.u.resize(n);
    p.lambda = 1.5;
    p.sigma = 0.7;
    p.N = 2;
    p.m = constant(n, 0.25);
    const Noeuds racine = {1.2, 0.9, 1.4, 1.1};
    for (int i = 0; i < n; ++i) {
      const double K = -d * std::pow(p.u[i], d) * p.sigma * p.sigma / p.N;
      p.w.push_back(racine[i] + K / p.lambda * std::pow(racine[i], -(d + 1)));
    }
    p.v0.assign(racine.begin(), racine.begin() + n);
    Valeurs v;
    p.ajoute(v);
    EXPECT_LT(maximum(residu(calcule(*s, *el, v), p.v0)), 1e-13) << "d = " << d;
    Noeuds vk = constant(n, 1.0);
    double avant = 0.0;
    for (int k = 0; k < 6; ++k) {
      p.v0 = vk;
      Valeurs vv;
      p.ajoute(vv);
      const Systeme r = calcule(*s, *el, vv);
      double ecart = 0.0;
      for (int i = 0; i < n; ++i) {
        vk[i] = r.b[i] / r.a[i * n + i];
        ecart = std::max(ecart, std::fabs(vk[i] - racine[i]));
      }
      if (k > 0 && avant < 1e-2 && ecart > 1e-14) {
        EXPECT_LT(ecart, 10.0 * avant * avant) << "d = " << d << ", pas " << k;
      }
      avant = ecart;
    }
    EXPECT_LT(avant, 1e-12) << "d = " << d;
  }
}

// N and E are truncated toward zero: 2.9 acts as 2, -1.5 as -1, 3.7 as 3.
TEST_F(MinimisationEssai, ExposantsTronques)
{
  auto e = simplexe(2, quelconque(2));
  struct Cas {
    double donne, entier;
  };
  for (const Cas c : {Cas{2.9, 2.0}, Cas{-1.5, -1.0}, Cas{3.7, 3.0}, Cas{-2.2, -2.0}}) {
    const std::string quoi = std::to_string(c.donne);
    auto erreur = solveur("MinimisationErreur", 2, cles(11));
    Erreur p{{1.2, 0.9, 1.1}, {1.0, 1.3, 0.8}, constant(3, 0.5), constant(3, 1), {0.2, 0.1}};
    p.alpha = 0.6;
    for (bool surE : {true, false}) {
      Erreur a = p, b = p;
      (surE ? a.E : a.N) = c.donne;
      (surE ? b.E : b.N) = c.entier;
      Valeurs va, vb;
      a.ajoute(va);
      b.ajoute(vb);
      const Systeme ra = calcule(*erreur, *e, va), rb = calcule(*erreur, *e, vb);
      const std::string champ = (surE ? "E = " : "N = ") + quoi;
      compare(ra.a, rb.a, 0.0, champ);
      compare(ra.b, rb.b, 0.0, champ);
    }
    auto nb = solveur("MinimisationNbNoeuds", 2, cles(7));
    NbNoeuds q{{1.2, 0.9, 1.1}, {1.0, 1.3, 0.8}, constant(3, 0.5), constant(3, 1)};
    NbNoeuds a = q, b = q;
    a.N = c.donne;
    b.N = c.entier;
    Valeurs va, vb;
    a.ajoute(va);
    b.ajoute(vb);
    const Systeme ra = calcule(*nb, *e, va), rb = calcule(*nb, *e, vb);
    compare(ra.a, rb.a, 0.0, "N = " + quoi);
    compare(ra.b, rb.b, 0.0, "N = " + quoi);
  }
}

// --- Smoothed forms ---------------------------------------------------------------

// The states of r = u / w against [1/L, L] (bounds excluded), for the default
// L = 1.25 and for a key of 2, and their terms: state 1 adds C'/(m u^2) to the
// diagonal and C' L /(m u) to the right; state 2 (v0 = C' = m = 1)
// 3 u^2 - 2 u L and 4 u^2 - 3 u L, 0.5 and 0.25 at u = 1, L = 1.25. The node-count element adds them as they are,
// the error element times |K|.
TEST_F(MinimisationEssai, EtatsDuLimiteur)
{
  struct Cas {
    double r, L;
    int etat;
  };
  const Cas cas[] = {{0.7, 1.25, 1}, {0.8, 1.25, 0}, {0.85, 1.25, 0}, {1.0, 1.25, 0}, {1.2, 1.25, 0},
                     {1.25, 1.25, 0}, {1.3, 1.25, 2}, {0.49, 2.0, 1}, {0.5, 2.0, 0}, {2.0, 2.0, 0}, {2.01, 2.0, 2}};
  const Sommets x = reference(2);
  auto e = simplexe(2, x);
  for (const Cas& c : cas) {
    const std::string quoi = "r = " + std::to_string(c.r) + ", L = " + std::to_string(c.L);
    const std::string cle = c.L == 1.25 ? "" : "{ LimiteLissageTemps= 2 }";
    // Node 0 carries the case (u = r, w = 1), the others sit at r = 1.
    const Noeuds u = {c.r, 1.0, 1.0}, w = {1.0, 1.0, 1.0};
    auto nb = solveur("MinimisationNbNoeudsLisse", 2, cles(14, cle));
    auto base = solveur("MinimisationNbNoeuds", 2, cles(7));
    NbNoeuds p{u, constant(3, 1), w, constant(3, 1)};
    Lisse l{{1, 1}, {0, 0}};  // |G| < |H|: no smoothing term
    Valeurs v, vb;
    p.ajoute(v);
    l.ajoute(v);
    p.ajoute(vb);
    const Systeme r = calcule(*nb, *e, v), rb = calcule(*base, *e, vb);
    const auto& lim = static_cast<MinimisationNbNoeudsLisse&>(*nb).donneLimiteur();
    EXPECT_EQ(lim.etat[0], c.etat) << quoi;
    EXPECT_EQ(lim.etat[1], 0) << quoi;
    EXPECT_FALSE(static_cast<MinimisationNbNoeudsLisse&>(*nb).lissageActif()) << quoi;
    // C' = m = v0 = 1.
    const double ur = c.r;
    const double da = c.etat == 1 ? 1.0 / (ur * ur) : c.etat == 2 ? 3.0 * ur * ur - 2.0 * ur * c.L : 0.0;
    const double db = c.etat == 1 ? c.L / ur : c.etat == 2 ? 4.0 * ur * ur - 3.0 * ur * c.L : 0.0;
    EXPECT_NEAR(r.a[0] - rb.a[0], da, 1e-14) << quoi;
    EXPECT_NEAR(r.b[0] - rb.b[0], db, 1e-14) << quoi;
    for (int k = 1; k < 9; ++k) EXPECT_DOUBLE_EQ(r.a[k], rb.a[k]) << quoi;

    auto er = solveur("MinimisationErreurLisse", 2, cles(18, cle));
    auto erb = solveur("MinimisationErreur", 2, cles(11));
    Erreur q{u, constant(3, 1), w, constant(3, 1), {0, 0}};
    Valeurs ve, veb;
    q.ajoute(ve);
    l.ajoute(ve);
    q.ajoute(veb);
    const Systeme re = calcule(*er, *e, ve), reb = calcule(*erb, *e, veb);
    EXPECT_EQ(static_cast<MinimisationErreurLisse&>(*er).donneLimiteur().etat[0], c.etat) << quoi;
    EXPECT_NEAR(re.a[0] - reb.a[0], 0.5 * da, 1e-14) << quoi;
    EXPECT_NEAR(re.b[0] - reb.b[0], 0.5 * db, 1e-14) << quoi;
  }
}

// Relaxation P: P/m on the diagonal and P v0/m on the right (times |K| in the
// error element); P = 0 with every node in the band and no smoothing gives
// the base element's system exactly.
TEST_F(MinimisationEssai, RelaxationEtBase)
{
  for (int d = 1; d <= 3; ++d) {
    const int n = d + 1;
    auto e = simplexe(d, quelconque(d));
    const double mesure = geometrie(d, quelconque(d)).mesure;
    const Noeuds u = {1.1, 0.9, 1.0, 1.05}, v0 = {1.2, 0.8, 1.3, 0.9}, m = {2.0, 0.5, 1.0, 4.0};
    const Noeuds un(u.begin(), u.begin() + n), vn(v0.begin(), v0.begin() + n), mn(m.begin(), m.begin() + n);
    for (double P : {0.0, 2.5}) {
      const std::string quoi = "d = " + std::to_string(d) + ", P = " + std::to_string(P);
      Lisse l{std::vector<double>(d, 5.0), std::vector<double>(d, 0.1)};
      l.P = P;
      auto nb = solveur("MinimisationNbNoeudsLisse", d, cles(14));
      auto base = solveur("MinimisationNbNoeuds", d, cles(7));
      NbNoeuds p{un, vn, un, mn};  // r = 1 everywhere
      p.sigma = 0.6;
      Valeurs v, vb;
      p.ajoute(v);
      l.ajoute(v);
      p.ajoute(vb);
      const Systeme r = calcule(*nb, *e, v), rb = calcule(*base, *e, vb);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          EXPECT_NEAR(r.a[i * n + j], rb.a[i * n + j] + (i == j ? P / mn[i] : 0.0), 1e-13) << quoi;
      for (int i = 0; i < n; ++i) EXPECT_NEAR(r.b[i], rb.b[i] + P * vn[i] / mn[i], 1e-13) << quoi;
      if (P == 0.0) {
        compare(r.a, rb.a, 0.0, quoi);
        compare(r.b, rb.b, 0.0, quoi);
      }

      auto er = solveur("MinimisationErreurLisse", d, cles(18));
      auto erb = solveur("MinimisationErreur", d, cles(11));
      Erreur q{un, vn, un, mn, std::vector<double>(d, 0.3)};
      q.alpha = 0.5;
      Valeurs ve, veb;
      q.ajoute(ve);
      l.ajoute(ve);
      q.ajoute(veb);
      const Systeme re = calcule(*er, *e, ve), reb = calcule(*erb, *e, veb);
      for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(re.a[i * n + i], reb.a[i * n + i] + mesure * P / mn[i], 1e-13) << quoi;
        EXPECT_NEAR(re.b[i], reb.b[i] + mesure * P * vn[i] / mn[i], 1e-13) << quoi;
      }
      if (P == 0.0) {
        compare(re.a, reb.a, 0.0, quoi);
        compare(re.b, reb.b, 0.0, quoi);
      }
    }
  }
}

// The smoothing term of the node-count element, against the base element:
// none unless some node has |G| >= |H|; G itself on nodes where |G| does not
// exceed |H|; elsewhere each component of G larger than H's in magnitude
// becomes -H's for a negative G, H's otherwise (G = (-3, 0.5), H = (2, 0.4)
// uses t = (-2, 0.4)). The matrix gains |K| kappa' grad phi_i . grad phi_j,
// kappa' = sigma beta / theta.
TEST_F(MinimisationEssai, LissageDuNbNoeuds)
{
  const Sommets x = quelconque(2);
  auto e = simplexe(2, x);
  const Geometrie geo = geometrie(2, x);
  auto s = solveur("MinimisationNbNoeudsLisse", 2, cles(14));
  auto base = solveur("MinimisationNbNoeuds", 2, cles(7));
  auto& lisse = static_cast<MinimisationNbNoeudsLisse&>(*s);
  NbNoeuds p{{1.0, 1.1, 0.9}, {1.2, 0.8, 1.0}, {1.0, 1.1, 0.9}, {1.0, 2.0, 0.5}};
  p.sigma = 2.0;
  struct Cas {
    std::vector<double> H, G, t;
    bool actif;
  };
  const Cas cas[] = {{{5, 5}, {0.3, -0.2}, {0, 0}, false},
                     {{0.3, 0.1}, {0.3, -0.2}, {0.3, -0.1}, true},
                     {{2, 0.4}, {-3, 0.5}, {-2, 0.4}, true},
                     {{-0.3, 0.2}, {0.3, -0.2}, {0.3, -0.2}, true}};
  Valeurs vb;
  p.ajoute(vb);
  const Systeme rb = calcule(*base, *e, vb);
  for (const Cas& c : cas) {
    Lisse l{c.H, c.G};
    l.beta = 1.5;
    l.theta = 0.5;
    Valeurs v;
    p.ajoute(v);
    l.ajoute(v);
    const Systeme r = calcule(*s, *e, v);
    const std::string quoi = "G = (" + std::to_string(c.G[0]) + ", " + std::to_string(c.G[1]) + ")";
    EXPECT_EQ(lisse.lissageActif(), c.actif) << quoi;
    const double kappa = c.actif ? p.sigma * l.beta / l.theta : 0.0;
    for (int i = 0; i < 3; ++i) {
      double b = 0.0;
      for (int k = 0; k < 2; ++k) b += geo.mesure * kappa * c.t[k] * geo.grad[i][k];
      EXPECT_NEAR(r.b[i] - rb.b[i], b, 1e-13) << quoi << ", noeud " << i;
      for (int j = 0; j < 3; ++j) {
        double gg = 0.0;
        for (int k = 0; k < 2; ++k) gg += geo.grad[i][k] * geo.grad[j][k];
        EXPECT_NEAR(r.a[i * 3 + j] - rb.a[i * 3 + j], geo.mesure * kappa * gg, 1e-13) << quoi;
      }
    }
  }
}

// --- Refusals ---------------------------------------------------------------------

// Fewer fields than read: in the block (every process, status 1), and handed
// to set_parametres (the calling process prints the message, status 1). A
// class with a message of its own says it in both places.
TEST_F(MinimisationEssai, NombreDeChamps)
{
  const char* const incorrect = "Une erreur est survenue ! Le nb de champs paramètre est incorrect !";
  struct Cas {
    const char* type;
    int minimum;
    const char* bloc;   // null: the shared message naming both counts
    const char* valeurs;
  };
  const Cas cas[] = {
      {"LissageGradient", 9, "Erreur ! Le nombre de champs parametre ne correspond pas !",
       "Erreur ! Le nombre de champs parametre ne correspond pas !"},
      {"MinimisationErreur", 11, incorrect, incorrect},
      {"MinimisationNbNoeuds", 7, incorrect, incorrect},
      {"MinimisationNbNoeudsLisse", 14, incorrect, incorrect},
      {"MinimisationErreurLisse", 18, incorrect, incorrect}};
  for (const Cas& c : cas) {
    if (c.bloc)
      EXPECT_EXIT(sortieSurErreur([&] {
                    solveur(c.type, 2, "{ NbChampParametre= " + std::to_string(c.minimum - 1) + " }");
                  }),
                  ::testing::ExitedWithCode(1), c.bloc)
          << c.type;
    else
      verifieRefusNbChamps(c.type, 2, c.minimum);
    auto s = solveur(c.type, 2, cles(c.minimum));
    auto e = simplexe(2, quelconque(2));
    Valeurs v;
    for (int k = 0; k < c.minimum - 1; ++k) v.p0({1.0, 1.0});
    EXPECT_EXIT(sortieSurErreur([&] { s->set_parametres(e.get(), v.nombre(), v.donnees(), nullptr); }),
                ::testing::ExitedWithCode(1), c.valeurs)
        << c.type;
  }
}

// A zero divisor among the data ends the run naming the solver and the field.
TEST_F(MinimisationEssai, DiviseursNuls)
{
  auto e = simplexe(2, quelconque(2));
  struct Cas {
    const char* type;
    int nb, position;
    const char* quoi;
  };
  const Cas cas[] = {{"MinimisationErreur", 11, 1, "v0"},     {"MinimisationErreur", 11, 5, "m"},
                     {"MinimisationErreur", 11, 9, "E"},      {"MinimisationErreur", 11, 10, "c"},
                     {"MinimisationNbNoeuds", 7, 1, "v0"},    {"MinimisationNbNoeuds", 7, 3, "m"},
                     {"MinimisationNbNoeuds", 7, 6, "N"},     {"MinimisationNbNoeudsLisse", 14, 12, "theta"},
                     {"MinimisationErreurLisse", 18, 10, "c"}, {"LissageGradient", 9, 8, "w2"}};
  for (const Cas& c : cas) {
    auto s = solveur(c.type, 2, cles(c.nb));
    Valeurs v;
    // E = 0.5 truncates to 0 as well.
    for (int k = 0; k < c.nb; ++k)
      v.p0(k == c.position ? std::vector<double>{std::string(c.quoi) == "E" ? 0.5 : 0.0, 0.0}
                           : std::vector<double>{1.0, 1.0});
    EXPECT_EXIT(sortieSurErreur([&] { calcule(*s, *e, v); }), ::testing::ExitedWithCode(1),
                std::string("Erreur : ") + c.type + " : le champ parametre " + std::to_string(c.position) + " \\(" +
                    c.quoi + "\\) vaut 0")
        << c.type << " " << c.quoi;
  }
  // A value that is no int.
  auto s = solveur("MinimisationNbNoeuds", 2, cles(7));
  Valeurs v;
  for (int k = 0; k < 7; ++k) v.p0({k == 6 ? 1e12 : 1.0});
  EXPECT_EXIT(sortieSurErreur([&] { calcule(*s, *e, v); }), ::testing::ExitedWithCode(1),
              "Erreur : MinimisationNbNoeuds : le champ parametre 6 \\(N\\) vaut 1e\\+12, un entier est attendu");
}

// A nodal value set with fewer nodes than the element (a P1 set of a
// segment on a triangle) would be read past its end: the run stops, naming
// what was read.
TEST_F(MinimisationEssai, JeuTropCourt)
{
  auto e = simplexe(2, quelconque(2));
  for (int position : {0, 2, 3}) {
    auto s = solveur("MinimisationNbNoeuds", 2, cles(7));
    NbNoeuds p{constant(3, 1), constant(3, 1), constant(3, 0.5), constant(3, 1)};
    Noeuds* court[] = {&p.u, &p.v0, &p.w, &p.m};
    *court[position] = constant(2, 1);
    Valeurs v;
    p.ajoute(v);
    EXPECT_EXIT(sortieSurErreur([&] { calcule(*s, *e, v); }), ::testing::ExitedWithCode(1),
                "Erreur : solveur de minimisation : un champ parametre de 2 noeuds et 1 composantes est lu au noeud "
                "2, composante 0")
        << position;
  }
}

// Every element: the right-hand side alone equals the full sequence's, and a
// boundary-face row gets a zero system.
TEST_F(MinimisationEssai, SecondMembreSeulEtFaces)
{
  for (int d = 1; d <= 3; ++d) {
    const int n = d + 1;
    auto e = simplexe(d, quelconque(d));
    auto autre = simplexe(d, reference(d));
    // No face term, on the stored row as on the loop's entry.
    auto face = faceSansSommet(d, quelconque(d)), boucle = faceFrontiere(d, quelconque(d));
    for (const auto& [type, nb] : {std::pair<const char*, int>{"LissageGradient", 9}, {"MinimisationErreur", 11},
                                   {"MinimisationNbNoeuds", 7}, {"MinimisationNbNoeudsLisse", 14},
                                   {"MinimisationErreurLisse", 18}}) {
      auto s = solveur(type, d, cles(nb));
      Valeurs v, w;
      for (int k = 0; k < nb; ++k) {
        v.p1(d, n, [k](int j, int c) { return 1.0 + 0.1 * j - 0.05 * c + 0.01 * k; });
        w.p0(std::vector<double>(static_cast<std::size_t>(d), 0.5 + 0.1 * k));
      }
      verifieSecondMembreSeul(*s, *e, v, *autre, w, type);
      calcule(*s, *e, v);
      for (Simplex* entree : {face.get(), boucle.get()}) {
        const Systeme f = neumann(*s, *entree, v);
        EXPECT_EQ(maximum(f.a) + maximum(f.b), 0.0) << type << ", d = " << d;
      }
    }
  }
}

}  // namespace
