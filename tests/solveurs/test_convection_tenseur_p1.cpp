// The P1 tensor elements on one segment, triangle and tetrahedron. The
// transport element is checked against the scalar transport element run on
// each component (the same matrix on every component, no coupling) and by
// consistency (a transported linear tensor makes the residual vanish); the
// orientation and Maxwell elements against closed forms built from a
// geometry and dense tensor algebra of the test's own.
#include "ElementUniqueEssai.h"

#include "enregistrement/Enregistrement.h"
#include "solveurs/ConvectionTenseurP1.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using essai::ElementUnique;
using essai::maximum;
using Position = ElementUnique::Position;
using Vecteur = std::vector<double>;

class TenseurP1Essai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

int composantes(int d) { return d * (d + 1) / 2; }
std::size_t z(int k) { return static_cast<std::size_t>(k); }

// --- Dense algebra of symmetric tensors ---------------------------------------

// Storage order: the upper triangle row by row.
Vecteur plein(int d, const Vecteur& s)
{
  Vecteur T(z(d * d));
  int r = 0;
  for (int p = 0; p < d; ++p)
    for (int q = p; q < d; ++q, ++r) T[z(p * d + q)] = T[z(q * d + p)] = s[z(r)];
  return T;
}

Vecteur triangle(int d, const Vecteur& T)
{
  Vecteur s;
  for (int p = 0; p < d; ++p)
    for (int q = p; q < d; ++q) s.push_back(T[z(p * d + q)]);
  return s;
}

Vecteur produit(int d, const Vecteur& X, const Vecteur& Y)
{
  Vecteur Z(z(d * d), 0.0);
  for (int p = 0; p < d; ++p)
    for (int q = 0; q < d; ++q)
      for (int k = 0; k < d; ++k) Z[z(p * d + q)] += X[z(p * d + k)] * Y[z(k * d + q)];
  return Z;
}

Vecteur transposee(int d, const Vecteur& X)
{
  Vecteur T(X.size());
  for (int p = 0; p < d; ++p)
    for (int q = 0; q < d; ++q) T[z(p * d + q)] = X[z(q * d + p)];
  return T;
}

// The b x b matrix of a -> upper triangle of (X.a + a.Y), column l the image
// of the symmetric tensor whose stored component l is 1.
Vecteur couplageDense(int d, const Vecteur& X, const Vecteur& Y)
{
  const int b = composantes(d);
  Vecteur C(z(b * b));
  for (int l = 0; l < b; ++l) {
    Vecteur e(z(b), 0.0);
    e[z(l)] = 1.0;
    const Vecteur E = plein(d, e);
    Vecteur S = produit(d, X, E);
    const Vecteur EY = produit(d, E, Y);
    for (std::size_t k = 0; k < S.size(); ++k) S[k] += EY[k];
    const Vecteur s = triangle(d, S);
    for (int r = 0; r < b; ++r) C[z(r * b + l)] = s[z(r)];
  }
  return C;
}

Vecteur hasard(std::mt19937& g, int nombre)
{
  std::uniform_real_distribution<double> loi(-1.0, 1.0);
  Vecteur v(z(nombre));
  for (double& x : v) x = loi(g);
  return v;
}

// A x - b for an element system of block size b over n nodes; x node by node.
Vecteur residu(const std::pair<Vecteur, Vecteur>& s, int n, int b, const Vecteur& x)
{
  Vecteur r(s.second.size());
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < b; ++k) {
      double v = -s.second[z(i * b + k)];
      for (int j = 0; j < n; ++j)
        for (int l = 0; l < b; ++l) v += s.first[z((i * n + j) * b * b + k * b + l)] * x[z(j * b + l)];
      r[z(i * b + k)] = v;
    }
  return r;
}

// --- Closed form with a uniform velocity and constant brackets -----------------

// With u uniform, s_i = u.grad N_i is constant and W_i = N_i + tau s_i, so
//   int W_i N_j = M_ij + tau s_i |K|/n,  int W_i u.grad N_j = s_j |K| (1/n + tau s_i),
// M_ij = |K| (1 + delta_ij) / (n (n + 1)) the P1 mass matrix, and the
// system is
//   A = int W_i N_j (delta_kl masse + C_kl) + delta_kl convection int W_i u.grad N_j
//       [+ delta_kl tau_b (s_i |K|/n / dt + theta s_i s_j |K|)],
//   b = |K| (1/n + tau s_i) crochet_c [+ tau_b s_i |K| crochetBulle_c].
struct Forme {
  double tau = 0.0;
  double masse = 0.0;
  Vecteur C;
  double convection = 0.0;
  Vecteur crochet;
  bool bulle = false;
  double tauBulle = 0.0, inverseDt = 0.0, theta = 1.0;
  Vecteur crochetBulle;
};

std::pair<Vecteur, Vecteur> systemeFerme(int d, const essai::Points& x, const Vecteur& u, const Forme& f)
{
  const auto g = essai::geometrieSimplexe(d, x);
  const int n = d + 1, b = composantes(d);
  const double K = g.mesure;
  Vecteur s(z(n), 0.0);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < d; ++c) s[z(i)] += u[z(c)] * g.grad[i][c];
  std::pair<Vecteur, Vecteur> r{Vecteur(z(n * n * b * b), 0.0), Vecteur(z(n * b), 0.0)};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double WN = K * (i == j ? 2.0 : 1.0) / (n * (n + 1)) + f.tau * s[z(i)] * K / n;
      const double WS = s[z(j)] * K * (1.0 / n + f.tau * s[z(i)]);
      double diagonal = f.convection * WS;
      if (f.bulle) diagonal += f.tauBulle * (s[z(i)] * K / n * f.inverseDt + f.theta * s[z(i)] * s[z(j)] * K);
      for (int k = 0; k < b; ++k)
        for (int l = 0; l < b; ++l)
          r.first[z((i * n + j) * b * b + k * b + l)] =
              WN * ((k == l ? f.masse : 0.0) + f.C[z(k * b + l)]) + (k == l ? diagonal : 0.0);
    }
    for (int c = 0; c < b; ++c) {
      double v = K * (1.0 / n + f.tau * s[z(i)]) * f.crochet[z(c)];
      if (f.bulle) v += f.tauBulle * s[z(i)] * K * f.crochetBulle[z(c)];
      r.second[z(i * b + c)] = v;
    }
  }
  return r;
}

// The tetrahedron's degree-2 rule lists its points to seven digits.
double precision(int d) { return d == 3 ? 1e-8 : 1e-12; }

// --- ConvectionTenseurP1 ---------------------------------------------------------

const double vitesseUniforme[] = {0.7, -0.4, 0.9};

// Component c of a0: 1 + c + (2 - c) x - (3 - c) y + (0.5 + c) z.
double lineaire(const Position& p, int d, int c)
{
  double a = 1.0 + c;
  const double g[] = {2.0 - c, -3.0 + c, 0.5 + c};
  for (int k = 0; k < d; ++k) a += g[k] * p[z(k)];
  return a;
}

double gradientLineaire(int c, int k)
{
  const double g[] = {2.0 - c, -3.0 + c, 0.5 + c};
  return g[k];
}

struct Methode {
  const char* nom;
  const char* cles;     // the tensor element's "Methode" block
  const char* scalaire; // the same test functions of the scalar element
};

// The scalar element's RFB and multiscale weights, and unknown words, are
// Galerkin here.
const Methode methodesTransport[] = {
    {"Galerkin", "{ Type= Galerkin }", "{ Type= Galerkin }"},
    {"SUPG", "{ Type= SUPG }", "{ Type= SUPG }"},
    {"SUPG_TC", "{ Type= SUPG_TC } { Galerkin= 0.3 }", "{ Type= SUPG_TC } { Galerkin= 0.3 }"},
    {"RFB", "{ Type= RFB }", "{ Type= Galerkin }"},
    {"Multiscale", "{ Type= Multiscale }", "{ Type= Galerkin }"},
    {"inconnue", "{ Type= supg }", "{ Type= Galerkin }"},
};

std::string cles(int nbParametres, const std::string& methode, double theta)
{
  return "{ NbChampParametre= " + std::to_string(nbParametres) + " } { Methode= " + methode + " { Implicite= " +
         std::to_string(theta) + " } }";
}

// A velocity that varies over the element.
double vitesseVariable(const Position& p, int c) { return 0.3 + p[0] - 2.0 * c * p[1] + 0.5 * c; }

// Each block (i, j) is the scalar element's entry (i, j) times the identity,
// and component c of the right-hand side is the scalar element's for the
// component c of a0 and f: the components never couple, and the convection
// carries theta as the scalar element's does.
TEST_F(TenseurP1Essai, ChaqueComposanteCommeLeScalaire)
{
  for (const Methode& m : methodesTransport)
    for (double theta : {1.0, 0.5, 0.0})
      for (int d = 1; d <= 3; ++d)
        for (int nb : {3, 4}) {
          const int b = composantes(d), n = d + 1;
          const std::string quoi = std::string(m.nom) + " theta=" + std::to_string(theta) + " d=" +
                                   std::to_string(d) + " champs=" + std::to_string(nb);
          ElementUnique t("ConvectionTenseurP1", d, cles(nb, m.cles, theta));
          t.p1(d, vitesseVariable);
          t.p1(b, [d](const Position& p, int c) { return lineaire(p, d, c); });
          t.p0({0.05});
          if (nb == 4) t.p1(b, [](const Position& p, int c) { return 0.2 * c - p[0] * (c + 1); });
          const auto s = t.calcule();
          ASSERT_EQ(s.first.size(), z(n * n * b * b)) << quoi;
          for (int c = 0; c < b; ++c) {
            ElementUnique u("ConvectionP1", d, cles(nb, m.scalaire, theta));
            u.p1(d, vitesseVariable);
            u.p1(1, [d, c](const Position& p, int) { return lineaire(p, d, c); });
            u.p0({0.05});
            if (nb == 4) u.p1(1, [c](const Position& p, int) { return 0.2 * c - p[0] * (c + 1); });
            const auto r = u.calcule();
            const double echelle = std::max(maximum(r.first), 1.0);
            for (int i = 0; i < n; ++i) {
              for (int j = 0; j < n; ++j)
                for (int l = 0; l < b; ++l)
                  EXPECT_NEAR(s.first[z((i * n + j) * b * b + c * b + l)], l == c ? r.first[z(i * n + j)] : 0.0,
                              1e-13 * echelle)
                      << quoi << " bloc " << i << j << " entree " << c << l;
              EXPECT_NEAR(s.second[z(i * b + c)], r.second[z(i)], 1e-13 * std::max(maximum(r.second), 1.0))
                  << quoi << " noeud " << i << " composante " << c;
            }
          }
        }
}

// For a linear a0, a uniform velocity and a constant source,
// a = a0 + dt (f - u.grad a0) makes the residual of the theta scheme vanish
// at every point, so A a = b for every test function and theta.
TEST_F(TenseurP1Essai, UnTenseurLineaireTransporteAnnuleLeResidu)
{
  const double dt = 0.05;
  for (const Methode& m : methodesTransport)
    for (double theta : {1.0, 0.5, 0.0})
      for (int d = 1; d <= 3; ++d) {
        const int b = composantes(d), n = d + 1;
        ElementUnique e("ConvectionTenseurP1", d, cles(4, m.cles, theta));
        e.constante(Vecteur(vitesseUniforme, vitesseUniforme + d));
        e.p1(b, [d](const Position& p, int c) { return lineaire(p, d, c); });
        e.p0({dt});
        Vecteur f;
        for (int c = 0; c < b; ++c) f.push_back(0.3 - 0.1 * c);
        e.constante(f);
        Vecteur a;
        for (int j = 0; j < n; ++j)
          for (int c = 0; c < b; ++c) {
            double ug = 0.0;
            for (int k = 0; k < d; ++k) ug += vitesseUniforme[k] * gradientLineaire(c, k);
            a.push_back(lineaire(e.x[z(j)], d, c) + dt * (f[z(c)] - ug));
          }
        const auto s = e.calcule();
        EXPECT_LT(maximum(residu(s, n, b, a)), 1e-12 * maximum(s.first))
            << m.nom << " theta=" << theta << " d=" << d;
      }
}

// Theta = 1 (the default): the right-hand side is the mass matrix applied to
// a0/dt + f, M_ij = |K| (1 + delta_ij) / (n (n + 1)), whatever the velocity.
TEST_F(TenseurP1Essai, ThetaUnDonneMasseEtSource)
{
  const double dt = 0.2;
  for (int d = 1; d <= 3; ++d) {
    const int b = composantes(d), n = d + 1;
    ElementUnique e("ConvectionTenseurP1", d, "{ NbChampParametre= 4 }");
    e.p1(d, vitesseVariable);
    e.p1(b, [d](const Position& p, int c) { return lineaire(p, d, c); });
    e.p0({dt});
    auto source = [](const Position& p, int c) { return 0.2 * c - p[0] * (c + 1); };
    e.p1(b, source);
    const auto s = e.calcule();
    const auto g = essai::geometrieSimplexe(d, e.x);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < b; ++c) {
        double attendu = 0.0, echelle = 0.0;
        for (int j = 0; j < n; ++j) {
          const double terme = g.mesure * (i == j ? 2.0 : 1.0) / (n * (n + 1)) *
                               (lineaire(e.x[z(j)], d, c) / dt + source(e.x[z(j)], c));
          attendu += terme;
          echelle += std::fabs(terme);
        }
        EXPECT_NEAR(s.second[z(i * b + c)], attendu, precision(d) * echelle)
            << "d=" << d << " noeud " << i << " composante " << c;
      }
  }
}

// Nodal velocities summing to zero in every component give P = 0: SUPG
// falls back to the Galerkin test functions, though the velocity at the
// points is not zero.
TEST_F(TenseurP1Essai, SUPGSansVitesseMoyenneDonneGalerkin)
{
  for (int d = 1; d <= 3; ++d) {
    const int b = composantes(d);
    std::pair<Vecteur, Vecteur> systemes[2];
    int k = 0;
    for (const char* methode : {"{ Type= SUPG }", "{ Type= Galerkin }"}) {
      ElementUnique e("ConvectionTenseurP1", d, cles(3, methode, 0.5));
      e.champs.ajoute(d, d, [d](int j, int c) { return j < d ? (j == c ? 1.0 : 0.5) : -(d - 1) * 0.5 - 1.0; });
      e.p1(b, [d](const Position& p, int c) { return lineaire(p, d, c); });
      e.p0({0.1});
      systemes[k++] = e.calcule();
    }
    EXPECT_GT(maximum(systemes[0].first), 0.0);
    EXPECT_EQ(systemes[0].first, systemes[1].first) << "d=" << d;
    EXPECT_EQ(systemes[0].second, systemes[1].second) << "d=" << d;
  }
}

TEST_F(TenseurP1Essai, TaillesEtDrapeaux)
{
  const struct {
    const char* type;
    int d;
    int b;
  } cas[] = {{"ConvectionTenseurP1", 1, 1}, {"ConvectionTenseurP1", 2, 3}, {"ConvectionTenseurP1", 3, 6},
             {"OrientationP1", 2, 3},       {"OrientationP1", 3, 6},       {"MaxwellP1", 2, 3},
             {"MaxwellP1", 3, 6}};
  for (const auto& c : cas) {
    ElementUnique e(c.type, c.d, "{ NbChampParametre= 8 }");
    EXPECT_EQ(e.solveur->donneNom(), c.type);
    EXPECT_EQ(e.solveur->nbInconnuesLocales(), c.b) << c.type << c.d;
    EXPECT_EQ(e.solveur->estSymetrique(), 1) << c.type << c.d;
    EXPECT_EQ(e.solveur->donneNbNoeudsLignes(), c.d + 1) << c.type << c.d;
    EXPECT_EQ(e.solveur->tailleA(), (c.d + 1) * (c.d + 1) * c.b * c.b) << c.type << c.d;
    EXPECT_EQ(e.solveur->getNbOptionsChamps(), 8) << c.type << c.d;
  }
  ElementUnique m("MaxwellP1", 2, "{ NbChampParametre= 8 }");
  EXPECT_EQ(m.comme<MaxwellP1>()->donneMethode(), "SUPG");
}

// --- Coupling matrices against dense algebra ------------------------------------

// The orientation element's coupling applies a -> G.a - a.H^T, the Maxwell
// element's tau -> A.tau + tau.B, for random full tensors.
TEST_F(TenseurP1Essai, CouplagesCommeLAlgebreDense)
{
  std::mt19937 g(2024);
  for (const char* type : {"OrientationP1", "MaxwellP1"})
    for (int d = 2; d <= 3; ++d)
      for (int essai = 0; essai < 5; ++essai) {
        const int b = composantes(d);
        const Vecteur X = hasard(g, d * d), Y = hasard(g, d * d);
        ElementUnique e(type, d, "{ NbChampParametre= 8 }");
        const bool orientation = std::string(type) == "OrientationP1";
        const Vecteur un(z(b), 1.0), zero(z(d * d), 0.0);
        if (orientation) {
          // u, a0, dt, f, G, H, tau_r, P.
          e.constante(Vecteur(vitesseUniforme, vitesseUniforme + d));
          e.constante(un);
          e.p0({0.1});
          e.constante(un);
          e.p0(X);
          e.p0(Y);
          e.p0({0.5});
          e.p0(zero);
        } else {
          // (unused), tau0, u, dt, f, A, B, lambda.
          e.p0({0.0});
          e.constante(un);
          e.constante(Vecteur(vitesseUniforme, vitesseUniforme + d));
          e.p0({0.1});
          e.constante(un);
          e.p0(X);
          e.p0(Y);
          e.constante({0.3});
        }
        e.calcule();
        const Vecteur& C = e.comme<ElementTenseurP1>()->donneCouplage();
        Vecteur droite = orientation ? transposee(d, Y) : Y;
        if (orientation)
          for (double& v : droite) v = -v;
        const Vecteur attendu = couplageDense(d, X, droite);
        const Vecteur a = hasard(g, b);
        for (int r = 0; r < b; ++r) {
          double Ca = 0.0, Da = 0.0;
          for (int l = 0; l < b; ++l) {
            Ca += C[z(r * b + l)] * a[z(l)];
            Da += attendu[z(r * b + l)] * a[z(l)];
          }
          EXPECT_NEAR(Ca, Da, 1e-13) << type << " d=" << d << " essai " << essai << " composante " << r;
        }
      }
}

// --- OrientationP1 ------------------------------------------------------------------

struct MethodeOrientation {
  const char* nom;
  const char* cles;
};

const MethodeOrientation methodesOrientation[] = {
    {"Galerkin", "{ Type= Galerkin }"}, {"SUPG", "{ Type= SUPG }"}, {"SGS", "{ Type= SGS }"},
    {"RFB", "{ Type= RFB }"},           {"inconnue", "{ Type= Multiscale }"},
};

// With a uniform velocity and constant a0, f, G, H, tau_r and P, the whole
// system has a closed form: mass factor 2 P:a0 + 1/tau_r + 1/dt, coupling
// G.a - a.H^T, convection theta; right-hand side a0/dt + I/d / tau_r + f;
// W_i = N_i + tau u.grad N_i with tau = tau_S (SUPG: 1/dt and the largest
// side of the bounding box), dt/2 (SGS) or 0, and RFB's bubble, which
// carries neither coupling, closure nor relaxation. Steady (dt = 0) too.
TEST_F(TenseurP1Essai, OrientationFormeFermee)
{
  std::mt19937 g(7);
  for (const MethodeOrientation& m : methodesOrientation)
    for (double theta : {1.0, 0.5})
      for (double dt : {0.1, 0.0})
        for (int d = 2; d <= 3; ++d) {
          const int b = composantes(d);
          const std::string nom = m.nom;
          const std::string quoi = nom + " theta=" + std::to_string(theta) + " dt=" + std::to_string(dt) +
                                   " d=" + std::to_string(d);
          ElementUnique e("OrientationP1", d, cles(8, m.cles, theta));
          const Vecteur u(vitesseUniforme, vitesseUniforme + d);
          const Vecteur a0 = hasard(g, b), f = hasard(g, b);
          const Vecteur G = hasard(g, d * d), H = hasard(g, d * d), P = hasard(g, d * d);
          const double tauR = 0.6;
          e.constante(u);
          e.constante(a0);
          e.p0({dt});
          e.constante(f);
          e.p0(G);
          e.p0(H);
          e.p0({tauR});
          e.p0(P);
          const auto s = e.calcule();

          const double inverseDt = dt == 0.0 ? 0.0 : 1.0 / dt;
          const double h = essai::tailleBoite(d, e.x);
          double u1 = 0.0;
          for (double v : u) u1 += std::fabs(v);
          Forme forme;
          const Vecteur A0 = plein(d, a0);
          double fermeture = 0.0;
          for (int k = 0; k < d * d; ++k) fermeture += P[z(k)] * A0[z(k)];
          forme.masse = 2.0 * fermeture + 1.0 / tauR + inverseDt;
          Vecteur moinsHT = transposee(d, H);
          for (double& v : moinsHT) v = -v;
          forme.C = couplageDense(d, G, moinsHT);
          forme.convection = theta;
          const double isotrope = d == 2 ? 0.5 : 0.33333;
          int c = 0;
          for (int p = 0; p < d; ++p)
            for (int q = p; q < d; ++q, ++c) {
              forme.crochet.push_back(inverseDt * a0[z(c)] + (p == q ? isotrope : 0.0) / tauR + f[z(c)]);
              forme.crochetBulle.push_back(inverseDt * a0[z(c)] + f[z(c)]);
            }
          if (nom == "SUPG") forme.tau = 1.0 / std::hypot(2.0 * inverseDt, 2.0 * u1 / h);
          if (nom == "SGS") forme.tau = 0.5 * dt;
          forme.bulle = nom == "RFB";
          forme.tauBulle = h / (2.0 * u1);
          forme.inverseDt = inverseDt;
          forme.theta = theta;
          const auto attendu = systemeFerme(d, e.x, u, forme);
          essai::compare(s.first, attendu.first, precision(d), quoi + " matrice");
          essai::compare(s.second, attendu.second, precision(d), quoi + " second membre");
          if (nom == "SUPG") { EXPECT_NEAR(e.comme<OrientationP1>()->donneTauS(), forme.tau, 1e-15) << quoi; }
          if (nom == "RFB") { EXPECT_NEAR(e.comme<OrientationP1>()->donneTauBulle(), forme.tauBulle, 1e-15) << quoi; }
        }
}

// a0 = I/d (0.33333 on the diagonal in 3D, as written), no coupling,
// closure nor source: I/d solves the step for every test function, at rest
// or carried by a uniform velocity; RFB at rest has tau_b = 1.
TEST_F(TenseurP1Essai, EtatIsotropeFixe)
{
  for (const MethodeOrientation& m : methodesOrientation)
    for (double theta : {1.0, 0.5})
      for (bool repos : {true, false})
        for (int d = 2; d <= 3; ++d) {
          const int b = composantes(d), n = d + 1;
          const std::string quoi = std::string(m.nom) + " theta=" + std::to_string(theta) +
                                   (repos ? " repos" : " vitesse") + " d=" + std::to_string(d);
          ElementUnique e("OrientationP1", d, cles(8, m.cles, theta));
          const Vecteur iso(OrientationP1::isotrope(d), OrientationP1::isotrope(d) + b);
          EXPECT_EQ(iso[0], d == 2 ? 0.5 : 0.33333) << quoi;
          e.constante(repos ? Vecteur(z(d), 0.0) : Vecteur(vitesseUniforme, vitesseUniforme + d));
          e.constante(iso);
          e.p0({0.1});
          e.constante(Vecteur(z(b), 0.0));
          for (int k = 0; k < 2; ++k) e.p0(Vecteur(z(d * d), 0.0));
          e.p0({0.7});
          e.p0(Vecteur(z(d * d), 0.0));
          const auto s = e.calcule();
          Vecteur x;
          for (int j = 0; j < n; ++j) x.insert(x.end(), iso.begin(), iso.end());
          EXPECT_LT(maximum(residu(s, n, b, x)), 1e-13 * maximum(s.first)) << quoi;
          if (repos && std::string(m.nom) == "RFB") { EXPECT_EQ(e.comme<OrientationP1>()->donneTauBulle(), 1.0) << quoi; }
        }
}

// --- MaxwellP1 --------------------------------------------------------------------

// Fields (unused), tau0, u, dt, f, A, B, lambda.
void champsMaxwell(ElementUnique& e, const Vecteur& tau0, const Vecteur& u, double dt, const Vecteur& f,
                   const Vecteur& A, const Vecteur& B, double lambda)
{
  e.p0({0.0});
  e.constante(tau0);
  e.constante(u);
  e.p0({dt});
  e.constante(f);
  e.p0(A);
  e.p0(B);
  e.constante({lambda});
}

// Uniform velocity, constant tau0, f and lambda: mass factor 1 + lambda/dt,
// coupling lambda (A.tau + tau.B), convection lambda, right-hand side
// lambda tau0/dt + f, SUPG weights with tau_S from h = 2|u|/sum_i |u.grad N_i|.
// Steady (dt = 0) too.
TEST_F(TenseurP1Essai, MaxwellFormeFermee)
{
  std::mt19937 g(11);
  for (double dt : {0.1, 0.0})
    for (int d = 2; d <= 3; ++d) {
      const int b = composantes(d);
      const std::string quoi = "dt=" + std::to_string(dt) + " d=" + std::to_string(d);
      ElementUnique e("MaxwellP1", d, "{ NbChampParametre= 8 }");
      const Vecteur u(vitesseUniforme, vitesseUniforme + d);
      const Vecteur tau0 = hasard(g, b), f = hasard(g, b), A = hasard(g, d * d), B = hasard(g, d * d);
      const double lambda = 0.3;
      champsMaxwell(e, tau0, u, dt, f, A, B, lambda);
      const auto s = e.calcule();

      const double inverseDt = dt == 0.0 ? 0.0 : 1.0 / dt;
      const auto geo = essai::geometrieSimplexe(d, e.x);
      double norme = 0.0, somme = 0.0;
      for (double v : u) norme += v * v;
      norme = std::sqrt(norme);
      for (int i = 0; i <= d; ++i) {
        double si = 0.0;
        for (int c = 0; c < d; ++c) si += u[z(c)] * geo.grad[i][c];
        somme += std::fabs(si);
      }
      const double h = 2.0 * norme / somme;
      Forme forme;
      forme.tau = 1.0 / std::hypot(2.0 * inverseDt, 2.0 * norme / h);
      forme.masse = 1.0 + lambda * inverseDt;
      forme.C = couplageDense(d, A, B);
      for (double& v : forme.C) v *= lambda;
      forme.convection = lambda;
      for (int c = 0; c < b; ++c) forme.crochet.push_back(lambda * inverseDt * tau0[z(c)] + f[z(c)]);
      const auto attendu = systemeFerme(d, e.x, u, forme);
      essai::compare(s.first, attendu.first, precision(d), quoi + " matrice");
      essai::compare(s.second, attendu.second, precision(d), quoi + " second membre");
      EXPECT_NEAR(e.comme<MaxwellP1>()->donneTauS(), forme.tau, 1e-15) << quoi;
    }
}

// At rest without coupling, each component relaxes alone: the nodal
// tau = (lambda/dt tau0 + f) / (1 + lambda/dt) solves the step for P1 tau0
// and f. The length is then the shortest edge and tau_S = dt/2.
TEST_F(TenseurP1Essai, MaxwellRelaxationAuRepos)
{
  const double dt = 0.1, lambda = 0.3;
  for (int d = 2; d <= 3; ++d) {
    const int b = composantes(d), n = d + 1;
    ElementUnique e("MaxwellP1", d, "{ NbChampParametre= 8 }");
    auto tau0 = [d](const Position& p, int c) { return lineaire(p, d, c); };
    auto f = [](const Position& p, int c) { return 0.2 * c - p[0] * (c + 1); };
    e.p0({0.0});
    e.p1(b, tau0);
    e.constante(Vecteur(z(d), 0.0));
    e.p0({dt});
    e.p1(b, f);
    e.p0(Vecteur(z(d * d), 0.0));
    e.p0(Vecteur(z(d * d), 0.0));
    e.constante({lambda});
    const auto s = e.calcule();
    const double r = lambda / dt;
    Vecteur x;
    for (int j = 0; j < n; ++j)
      for (int c = 0; c < b; ++c) x.push_back((r * tau0(e.x[z(j)], c) + f(e.x[z(j)], c)) / (1.0 + r));
    EXPECT_LT(maximum(residu(s, n, b, x)), precision(d) * maximum(s.second)) << "d=" << d;
    EXPECT_DOUBLE_EQ(e.comme<MaxwellP1>()->donneTauS(), dt / 2.0) << "d=" << d;
  }
}

// Steady (1/dt = 0) on a still element: the streamline weight's root is 0,
// and tau_S is 0 instead of 1/0 (whose product with the zero streamline
// derivatives would fill the system with NaN). The system is then the mass
// matrix times (I + lambda C) and the mass matrix applied to f.
TEST_F(TenseurP1Essai, MaxwellStationnaireAuRepos)
{
  std::mt19937 g(3);
  for (int d = 2; d <= 3; ++d) {
    const int b = composantes(d);
    ElementUnique e("MaxwellP1", d, "{ NbChampParametre= 8 }");
    const Vecteur u(z(d), 0.0), tau0 = hasard(g, b), f = hasard(g, b), A = hasard(g, d * d), B = hasard(g, d * d);
    champsMaxwell(e, tau0, u, 0.0, f, A, B, 0.3);
    const auto s = e.calcule();
    EXPECT_EQ(e.comme<MaxwellP1>()->donneTauS(), 0.0) << d;
    for (double v : s.first) ASSERT_TRUE(std::isfinite(v)) << d;
    for (double v : s.second) ASSERT_TRUE(std::isfinite(v)) << d;
    Forme forme;
    forme.masse = 1.0;
    forme.C = couplageDense(d, A, B);
    for (double& v : forme.C) v *= 0.3;
    forme.crochet = f;
    const auto attendu = systemeFerme(d, e.x, u, forme);
    essai::compare(s.first, attendu.first, precision(d), "matrice d=" + std::to_string(d));
    essai::compare(s.second, attendu.second, precision(d), "second membre d=" + std::to_string(d));
  }
}

// A flat element (zero measure) adds nothing, after a sound element filled
// the system.
TEST_F(TenseurP1Essai, MaxwellElementDegenereDonneUnSystemeNul)
{
  const essai::Points plats[] = {{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}},
                                 {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}};
  for (int d = 2; d <= 3; ++d) {
    const int b = composantes(d);
    ElementUnique e("MaxwellP1", d, "{ NbChampParametre= 8 }");
    champsMaxwell(e, Vecteur(z(b), 1.0), Vecteur(vitesseUniforme, vitesseUniforme + d), 0.1, Vecteur(z(b), 0.5),
                  Vecteur(z(d * d), 0.2), Vecteur(z(d * d), -0.1), 0.3);
    ASSERT_GT(maximum(e.calcule().first), 0.0) << d;
    std::unique_ptr<Simplex> plat = essai::simplexe(d, plats[d - 2]);
    const auto s = essai::systeme(*e.solveur, *plat, e.champs);
    EXPECT_EQ(maximum(s.first), 0.0) << d;
    EXPECT_EQ(maximum(s.second), 0.0) << d;
  }
}

// --- Refusals -----------------------------------------------------------------------

TEST_F(TenseurP1Essai, Refus)
{
  struct Cas {
    const char* type;
    int d;
    const char* cles;
    const char* message;  // a regular expression
  };
  const Cas cas[] = {
      {"OrientationP1", 1, "{ NbChampParametre= 8 }",
       "Erreur : OrientationP1 : tenseurs en dimension 2 ou 3 seulement, pas 1"},
      {"MaxwellP1", 1, "{ NbChampParametre= 8 }", "Erreur : MaxwellP1 : tenseurs en dimension 2 ou 3 seulement, pas 1"},
      {"MaxwellP1", 2, "{ NbChampParametre= 8 } { Methode= { Type= SGS } }",
       "La methode \\+ SGS \\+ n'est pas disponible"},
      {"OrientationP1", 2, "{ NbChampParametre= 7 }", "Erreur : OrientationP1 : NbChampParametre vaut 7"},
      {"MaxwellP1", 3, "{ NbChampParametre= 5 }", "Erreur : MaxwellP1 : NbChampParametre vaut 5"},
      {"ConvectionTenseurP1", 2, "{ NbChampParametre= 2 }", "Erreur : ConvectionTenseurP1 : NbChampParametre vaut 2"},
      {"ConvectionTenseurP1", 2, "{ Methode= { Type= SUPG } }", "Probleme : la cle NbChampParametre n'existe pas"},
  };
  for (const Cas& c : cas)
    EXPECT_EXIT(essai::sortieSurErreur([&] { ElementUnique e(c.type, c.d, c.cles); }), ::testing::ExitedWithCode(1),
                c.message)
        << c.type << " " << c.cles;
}

// A full tensor field with fewer than d*d components stops the element,
// naming the field.
TEST_F(TenseurP1Essai, TenseurPleinTropCourt)
{
  EXPECT_EXIT(essai::sortieSurErreur([] {
                ElementUnique e("OrientationP1", 2, "{ NbChampParametre= 8 }");
                e.constante({0.1, 0.2});
                e.constante({0.5, 0.0, 0.5});
                e.p0({0.1});
                e.constante({0.0, 0.0, 0.0});
                e.p0({1.0, 0.0});  // G with two components
                e.p0({0.0, 0.0, 0.0, 0.0});
                e.p0({0.7});
                e.p0({0.0, 0.0, 0.0, 0.0});
                e.calcule();
              }),
              ::testing::ExitedWithCode(1), "Erreur : OrientationP1 : le champ G a 2 composantes, 4 attendues");
}

}  // namespace
