// The stabilised equal-order Stokes elements (StokesStab and its three load
// variants) and the fluid/elastic element StokesElastiqueASGS: their blocks
// against values computed here from the vertices alone, tau and its floor,
// the face pressure term against the traction -p n, and the interface
// handling of the two-media element (which elements are cut, the measures
// of the pieces, the discontinuous pressure, the two interface modes).
#include "UnElementEssai.h"
#include "ElementsStokesEssai.h"

#include "commun/DossierTemporaire.h"
#include "conditions/CLDirichlet.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "solveurs/ConditionLimite.h"
#include "solveurs/StokesElastiqueASGS.h"
#include "solveurs/StokesStab.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

using namespace essai;

namespace {

void enregistre()
{
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  enregistreExemplaires();
}

// A solver built from a keyword block, as the finite-element model does.
std::unique_ptr<SolveurLocal> depuisBloc(const std::string& type, int d, const std::string& cles)
{
  return unelement::solveur(type, d, cles);
}

// Parameter fields of one element, each with its values at the vertices.
struct Parametres {
  int d;
  std::vector<std::unique_ptr<SimplexChampDefaut>> porteurs;
  std::vector<SimplexChamp*> valeurs;
  explicit Parametres(int dimension) : d(dimension) {}
  Parametres& sommets(int nb, const std::function<double(int, int)>& v)
  {
    std::vector<double> t;
    for (int j = 0; j <= d; ++j)
      for (int c = 0; c < nb; ++c) t.push_back(v(j, c));
    porteurs.push_back(valeursP1(nb, d + 1, t));
    valeurs.push_back(porteurs.back().get());
    return *this;
  }
  Parametres& constant(std::vector<double> v)
  {
    return sommets(static_cast<int>(v.size()), [v](int, int c) { return v[static_cast<std::size_t>(c)]; });
  }
  int nombre() const { return static_cast<int>(valeurs.size()); }
};

void calcule(SolveurLocal& s, Simplex& e, Parametres& p, TabCL* tab = nullptr)
{
  s.set_parametres(&e, p.nombre(), p.valeurs.data(), tab);
  s.calcul_a_loc();
  s.calcul_b_loc();
}

double areteMin(int d, const Points& x)
{
  double h = 1e300;
  for (int i = 0; i <= d; ++i)
    for (int j = i + 1; j <= d; ++j) {
      double s = 0.0;
      for (int k = 0; k < d; ++k) s += (x[i][k] - x[j][k]) * (x[i][k] - x[j][k]);
      h = std::min(h, std::sqrt(s));
    }
  return h;
}

double boiteMin(int d, const Points& x)
{
  double h = 1e300;
  for (int k = 0; k < d; ++k) {
    double a = x[0][k], b = x[0][k];
    for (int i = 1; i <= d; ++i) {
      a = std::min(a, x[i][k]);
      b = std::max(b, x[i][k]);
    }
    h = std::min(h, b - a);
  }
  return h;
}

double gradGrad(const Geometrie& g, int d, int i, int j)
{
  double s = 0.0;
  for (int k = 0; k < d; ++k) s += g.grad[i][k] * g.grad[j][k];
  return s;
}

void verifieSymetrie(SolveurLocal& s, int d, const std::string& quoi)
{
  const int n = d + 1;
  double echelle = 0.0;
  for (long k = 0; k < s.tailleA(); ++k) echelle = std::max(echelle, std::fabs(s.donneA_loc()[k]));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int r = 0; r <= d; ++r)
        for (int c = 0; c <= d; ++c)
          ASSERT_NEAR(entree(s, n, i, r, j, c), entree(s, n, j, c, i, r), 1e-13 * echelle)
              << quoi << " (" << i << "," << r << ") (" << j << "," << c << ")";
}

// --- StokesStab -------------------------------------------------------------

// tau = h^2 / (4 m), h the shortest edge, m the element mean of field 2 when
// it is given, else of the viscosity; never below 1e-7.
TEST(StokesStab, Tau)
{
  enregistre();
  struct Cas {
    const char* nom;
    int d;
    bool champ2;
    double c[4];       // field 2 (or the viscosity) at the vertices
    double moyenne;    // 0: tau is the floor
  } cas[] = {
      {"viscosite", 2, false, {2.5, 2.5, 2.5}, 2.5},
      {"viscosite_lineaire", 3, false, {1, 2, 3, 6}, 3.0},
      {"champ2", 2, true, {0.5, 0.5, 0.5}, 0.5},
      {"champ2_lineaire", 2, true, {1, 2, 6}, 3.0},
      {"plancher", 3, true, {1e9, 1e9, 1e9, 1e9}, 0.0},
      {"moyenne_negative", 2, true, {-3, -3, -3}, 0.0},
  };
  for (const Cas& c : cas) {
    const int d = c.d;
    auto s = depuisBloc("StokesStab", d, "{ NbChampParametre= " + std::string(c.champ2 ? "3" : "2") + " }");
    auto e = simplexe(d, sommets(d));
    Parametres p(d);
    if (c.champ2)
      p.constant({7.0});
    else
      p.sommets(1, [&](int j, int) { return c.c[j]; });
    p.constant(std::vector<double>(static_cast<std::size_t>(d), 0.0));
    if (c.champ2) p.sommets(1, [&](int j, int) { return c.c[j]; });
    calcule(*s, *e, p);
    const double h = areteMin(d, sommets(d));
    const double attendu = c.moyenne == 0.0 ? 1e-7 : h * h / (4.0 * c.moyenne);
    EXPECT_NEAR(static_cast<StokesStab&>(*s).donneTau(), attendu, 1e-14 * attendu) << c.nom;
  }
}

// The blocks on a triangle and a tetrahedron with a linear viscosity and a
// linear force: A11 the viscous form with the mean viscosity, A12 from the
// one-point rule (-|K| d_k phi_i / n for every column), A22 = -tau |K|
// grad phi_i . grad phi_j, B1 and B2 = -tau (f, grad q) exact for a linear
// f (degree-2 load rule, the default); the matrix is symmetric.
TEST(StokesStab, Blocs)
{
  enregistre();
  for (int d : {2, 3}) {
    const int n = d + 1;
    const Points& x = sommets(d);
    auto s = depuisBloc("StokesStab", d, "{ NbChampParametre= 2 }");
    EXPECT_EQ(static_cast<StokesStab&>(*s).donneDegreSecondMembre(), 2);
    auto e = simplexe(d, x);
    Parametres p(d);
    p.sommets(1, [](int j, int) { return 1.0 + j; });
    p.sommets(d, [](int j, int k) { return 0.5 + j - 0.7 * k; });
    calcule(*s, *e, p);
    const Geometrie g = geometrie(d, x);
    const double K = g.mesure, mu = (n + 1) / 2.0;
    const double tau = static_cast<StokesStab&>(*s).donneTau();
    std::vector<double> fMoyen(static_cast<std::size_t>(d), 0.0);
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < d; ++k) fMoyen[k] += (0.5 + j - 0.7 * k) / n;
    const std::string D = "d=" + std::to_string(d);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        for (int k = 0; k < d; ++k) {
          for (int l = 0; l < d; ++l) {
            const double a11 = K * mu * ((k == l ? gradGrad(g, d, i, j) : 0.0) + g.grad[i][l] * g.grad[j][k]);
            EXPECT_NEAR(entree(*s, n, i, k, j, l), a11, 1e-12) << D << " A11 " << i << k << j << l;
          }
          EXPECT_NEAR(entree(*s, n, i, k, j, d), -K * g.grad[i][k] / n, 1e-12) << D << " A12 " << i << k << j;
        }
        EXPECT_NEAR(entree(*s, n, i, d, j, d), -tau * K * gradGrad(g, d, i, j), 1e-14) << D << " A22 " << i << j;
      }
    for (int i = 0; i < n; ++i) {
      double gf = 0.0;
      for (int k = 0; k < d; ++k) {
        gf += g.grad[i][k] * fMoyen[k];
        // B1 = |K| integral of phi_i f_k: (f_k mean + f_k(i)) |K| / (n + 1).
        const double b1 = K * (n * fMoyen[k] + 0.5 + i - 0.7 * k) / (n * (n + 1));
        // The tetrahedron rules' tabulated weights hold about nine digits.
        EXPECT_NEAR(second(*s, i, k), b1, 1e-9) << D << " B1 " << i << k;
      }
      EXPECT_NEAR(second(*s, i, d), -tau * K * gf, 1e-8 * std::fabs(tau * K * gf)) << D << " B2 " << i;
    }
    verifieSymetrie(*s, d, D);
  }
}

// Each variant adds |K| sum_k d_k phi_i S_jk (weighted) to the velocity load
// of row (i, j) and changes nothing else; a uniform tensor's term sums to
// zero over the vertices. The surface-tension stress drops its factor
// sigma / |g| where |g| is at most 1e-6.
TEST(StokesStab, ChargesDesVariantes)
{
  enregistre();
  const int d = 2, n = 3;
  const Points& x = triangle;
  const Geometrie g = geometrie(d, x);
  const double T[4] = {1.5, -0.5, 2.0, 0.25};
  struct Cas {
    const char* type;
    std::function<void(Parametres&)> champs;  // fields 3 and on
    std::array<double, 4> S;                   // the stress the load carries
  };
  const double gx = 0.6, gy = 0.8, sigma = 3.0, petit = 4e-7;
  const Cas cas[] = {
      {"StokesStabExtraContrainte", [&](Parametres& p) { p.constant({T[0], T[1], T[2], T[3]}); },
       {T[0], T[1], T[2], T[3]}},
      // chi = 0.5 and the viscosity 2 weight the tensor.
      {"StokesStabRigide", [&](Parametres& p) { p.constant({0.5}).constant({T[0], T[1], T[2], T[3]}); },
       {T[0], T[1], T[2], T[3]}},
      // (g g^T - |g|^2 I) sigma / |g| with |g| = 1.
      {"StokesStabTensionSurface", [&](Parametres& p) { p.constant({gx, gy}).constant({sigma}); },
       {sigma * (gx * gx - 1), sigma * gx * gy, sigma * gx * gy, sigma * (gy * gy - 1)}},
      {"StokesStabTensionSurface", [&](Parametres& p) { p.constant({petit, 0.0}).constant({sigma}); },
       {0.0, 0.0, 0.0, -petit * petit}},
  };
  auto stab = depuisBloc("StokesStab", d, "{ NbChampParametre= 3 }");
  auto e = simplexe(d, x);
  Parametres base(d);
  base.constant({2.0}).constant({0.3, -0.1}).constant({2.0});
  calcule(*stab, *e, base);
  const std::vector<double> A0(stab->donneA_loc(), stab->donneA_loc() + stab->tailleA());
  const std::vector<double> b0(stab->donneB_loc(), stab->donneB_loc() + stab->tailleB());
  for (const Cas& c : cas) {
    const bool rigide = std::string(c.type) == "StokesStabRigide";
    auto s = depuisBloc(c.type, d, "{ NbChampParametre= 5 }");
    Parametres p(d);
    p.constant({2.0}).constant({0.3, -0.1}).constant({2.0});
    c.champs(p);
    calcule(*s, *e, p);
    for (long k = 0; k < s->tailleA(); ++k) ASSERT_EQ(s->donneA_loc()[k], A0[k]) << c.type;
    double somme[2] = {0.0, 0.0};
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(second(*s, i, d), b0[i * n + d]) << c.type;
      for (int j = 0; j < d; ++j) {
        double attendu = 0.0;
        for (int k = 0; k < d; ++k) attendu += g.mesure * g.grad[i][k] * c.S[j * d + k];
        if (rigide) attendu *= 0.5 * 2.0;
        const double ajout = second(*s, i, j) - b0[i * n + j];
        EXPECT_NEAR(ajout, attendu, 1e-14 * std::max(1.0, std::fabs(attendu))) << c.type << " " << i << j;
        somme[j] += ajout;
      }
    }
    for (int j = 0; j < d; ++j) EXPECT_NEAR(somme[j], 0.0, 1e-13) << c.type;
  }
}

// An imposed pressure p at a face vertex acts as -p n on its free velocity
// components, n outward, the vertex's lumped share |F| / d, whatever order
// the boundary entry lists the face in; a vertex without a pressure
// condition, or an imposed velocity component, receives nothing.
TEST(StokesStab, PressionImposeeSurLaFace)
{
  enregistre();
  struct Cas {
    const char* nom;
    int d;
    Points x;                   // face first, then the opposite vertex
    std::array<double, 3> n;    // outward normal times the face measure
    int sansPression;           // face vertex without a pressure condition (-1: none)
    int vitesseImposee;         // face vertex whose component 0 is imposed (-1: none)
  } cas[] = {
      {"segment", 2, {{0, 0, 0}, {2, 2, 0}, {-1, 1, 0}}, {2, -2, 0}, -1, -1},
      {"segment_renverse", 2, {{2, 2, 0}, {0, 0, 0}, {-1, 1, 0}}, {2, -2, 0}, -1, -1},
      {"segment_un_sommet_sans_pression", 2, {{0, 0, 0}, {2, 2, 0}, {-1, 1, 0}}, {2, -2, 0}, 1, 0},
      {"triangle", 3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2, 0.3, 1}}, {0, 0, -0.5}, -1, -1},
      {"triangle_renverse", 3, {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0.2, 0.3, 1}}, {0, 0, -0.5}, -1, 2},
  };
  const double p0 = 3.0;
  for (const Cas& c : cas) {
    const int d = c.d, n = d + 1;
    std::vector<std::unique_ptr<CLDirichlet>> cl;
    TabCL tab(n);
    for (int i = 0; i < n; ++i) {
      int drapeaux[4] = {0, 0, 0, 0};
      double valeurs[4] = {5.0, 5.0, 5.0, 5.0};
      drapeaux[d] = i == c.sansPression ? 0 : 2;
      valeurs[d] = p0;
      if (i == c.vitesseImposee) drapeaux[0] = 1;
      cl.push_back(std::make_unique<CLDirichlet>(n, drapeaux, valeurs, nullptr, false));
      *tab.donneCL(i) = cl.back().get();
    }
    auto s = depuisBloc("StokesStab", d, "{ NbChampParametre= 2 }");
    auto e = simplexe(d, c.x);
    Parametres p(d);
    p.constant({1.0}).constant(std::vector<double>(static_cast<std::size_t>(d), 1.0));
    s->set_parametres(e.get(), p.nombre(), p.valeurs.data(), &tab);
    EXPECT_EQ(s->calcul_b_loc_neumann(), 0);
    for (int i = 0; i < n; ++i)
      for (int k = 0; k <= d; ++k) {
        const bool recoit = i < d && k < d && i != c.sansPression && !(i == c.vitesseImposee && k == 0);
        EXPECT_NEAR(second(*s, i, k), recoit ? -p0 * c.n[k] / d : 0.0, 1e-14) << c.nom << " " << i << k;
      }
  }
}

// --- StokesElastiqueASGS ------------------------------------------------------

const double G = 2.0, mu = 0.5, kappa = 0.3, dt = 0.25;

// The fields of the element in their order: G, mu, kappa, f, the level set
// at the vertices, dt, then eps and the nodal load as the options ask.
Parametres champsASGS(int d, const std::vector<double>& niveau, double epsilon = -1.0, bool charge = false)
{
  Parametres p(d);
  p.constant({G}).constant({mu}).constant({kappa});
  p.sommets(d, [](int j, int k) { return 1.0 + j - 0.5 * k; });
  p.sommets(1, [&](int j, int) { return niveau[static_cast<std::size_t>(j)]; });
  p.constant({dt});
  if (epsilon > 0.0) p.constant({epsilon});
  if (charge) p.sommets(d, [](int j, int k) { return 10.0 * j + k; });
  return p;
}

std::string clesASGS(int nb, int heaviside, int pDiscontinue = 0, int secondMembre = 0)
{
  return "{ NbChampParametre= " + std::to_string(nb) + " } { Heaviside= " + std::to_string(heaviside) +
         " } { PDiscontinue= " + std::to_string(pDiscontinue) + " } { SecondMembre= " +
         std::to_string(secondMembre) + " }";
}

// The blocks of an element wholly on one side: the viscous block of its
// medium, A12 = -c |K| d_k phi_i / n (c the side's pressure factor: c- on
// the elastic side, 1 in the fluid), and on the elastic side only the
// pressure mass c- kappa / dt besides the tau term.
void verifieBlocsSansCoupe(SolveurLocal& s, int d, int cote, double tau, const std::string& nom)
{
  const int n = d + 1;
  const Geometrie g = geometrie(d, sommets(d));
  const double K = g.mesure, cMoins = 1.0 - 2.0 * G * kappa / 3.0;
  const double eta = K * (cote < 0 ? G * dt : mu), c = cote < 0 ? cMoins : 1.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < d; ++k) {
        for (int l = 0; l < d; ++l)
          EXPECT_NEAR(entree(s, n, i, k, j, l), eta * ((k == l ? gradGrad(g, d, i, j) : 0.0) + g.grad[i][l] * g.grad[j][k]),
                      1e-13) << nom << " A11";
        EXPECT_NEAR(entree(s, n, i, k, j, d), -c * K * g.grad[i][k] / n, 1e-13) << nom << " A12";
      }
      const double masse = cote < 0 ? cMoins * kappa / dt * K * (i == j ? 2.0 : 1.0) / (n * (n + 1)) : 0.0;
      // The tetrahedron rules' tabulated weights hold about nine digits.
      EXPECT_NEAR(entree(s, n, i, d, j, d), -masse - tau * K * gradGrad(g, d, i, j), 1e-9) << nom << " A22";
    }
}

// Cut when both signs are met or d vertices lie on the level; otherwise the
// side of the first vertex off the level, which sets tau (h the smallest
// side of the bounding box) and the viscosity of the element.
TEST(StokesElastiqueASGS, ElementsCoupes)
{
  enregistre();
  struct Cas {
    int d;
    std::vector<double> niveau;
    bool coupe;
    int cote;
  } cas[] = {
      {2, {1, 2, 3}, false, 1},     {2, {-1, -2, -3}, false, -1}, {2, {-1, 1, 1}, true, 0},
      {2, {0, 1, 2}, false, 1},     {2, {0, -1, 2}, true, 0},     {2, {0, 0, 1}, true, 0},
      {2, {0, 0, -1}, true, 0},     {2, {0, -2, -1}, false, -1},  {2, {1, 0, -1}, true, 0},
      {3, {0, 0, 0, 1}, true, 0},   {3, {0, 0, 1, 1}, false, 1},  {3, {0, 0, -1, 2}, true, 0},
      {3, {0, 0, -1, -1}, false, -1}, {3, {2, -1, 1, 1}, true, 0},
  };
  for (const Cas& c : cas) {
    const int d = c.d;
    std::string nom = std::to_string(d) + "D";
    for (double v : c.niveau) nom += " " + std::to_string(static_cast<int>(v));
    auto s = depuisBloc("StokesElastiqueASGS", d, clesASGS(6, 0));
    auto& a = static_cast<StokesElastiqueASGS&>(*s);
    auto e = simplexe(d, sommets(d));
    Parametres p = champsASGS(d, c.niveau);
    calcule(*s, *e, p);
    EXPECT_EQ(a.estCoupe(), c.coupe) << nom;
    const double K = geometrie(d, sommets(d)).mesure;
    const double h = boiteMin(d, sommets(d));
    if (!c.coupe) {
      EXPECT_EQ(a.donneCote(), c.cote) << nom;
      EXPECT_NEAR(a.donneTau(), h * h / (2.0 * (c.cote < 0 ? G * dt : mu)), 1e-14) << nom;
      EXPECT_NEAR(a.donneEta(), K * (c.cote < 0 ? G * dt : mu), 1e-14) << nom;
      verifieBlocsSansCoupe(*s, d, c.cote, a.donneTau(), nom);
    }
    // A cut element's pieces fill it.
    if (c.coupe) {
      EXPECT_NEAR(a.donneMesureNegative() + a.donneMesurePositive(), K, 1e-14) << nom;
    }
    // The pressure load matches -tau (grad p, grad q): -tau (f, grad q), f
    // linear (its mean over the element is the vertices' mean).
    const Geometrie g = geometrie(d, sommets(d));
    for (int i = 0; i <= d; ++i) {
      double gf = 0.0;
      for (int k = 0; k < d; ++k) {
        double fMoyen = 0.0;
        for (int j = 0; j <= d; ++j) fMoyen += (1.0 + j - 0.5 * k) / (d + 1);
        gf += g.grad[i][k] * fMoyen;
      }
      EXPECT_NEAR(second(*s, i, d), -a.donneTau() * K * gf, 1e-8 * std::fabs(a.donneTau() * K * gf)) << nom << " B2 " << i;
    }
    verifieSymetrie(*s, d, nom);
  }
}

// A triangle cut along x = 1/2: the pieces' measures, tau and the viscosity
// mixed by measure, and the pieces of cut triangles and tetrahedra filling
// the element whatever the level.
TEST(StokesElastiqueASGS, MesuresDesMorceaux)
{
  enregistre();
  {
    const Points x = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    auto s = depuisBloc("StokesElastiqueASGS", 2, clesASGS(6, 0));
    auto& a = static_cast<StokesElastiqueASGS&>(*s);
    auto e = simplexe(2, x);
    Parametres p = champsASGS(2, {-0.5, 0.5, -0.5});
    calcule(*s, *e, p);
    ASSERT_TRUE(a.estCoupe());
    EXPECT_NEAR(a.donneMesureNegative(), 0.375, 1e-14);
    EXPECT_NEAR(a.donneMesurePositive(), 0.125, 1e-14);
    EXPECT_NEAR(a.donneTau(), (0.375 / (2 * G * dt) + 0.125 / (2 * mu)) / 0.5, 1e-14);
    EXPECT_NEAR(a.donneEta(), 0.375 * G * dt + 0.125 * mu, 1e-14);
    // The pressure functions sum to 1 on every piece: A12's columns add up
    // to the pieces' measures weighted by their pressure factors, and the
    // pressure mass to that of the elastic piece (the tau term sums to 0).
    const Geometrie g = geometrie(2, x);
    const double cMoins = 1.0 - 2.0 * G * kappa / 3.0;
    double masse = 0.0;
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 2; ++k) {
        double somme = 0.0;
        for (int j = 0; j < 3; ++j) somme += entree(*s, 3, i, k, j, 2);
        EXPECT_NEAR(somme, -(cMoins * 0.375 + 0.125) * g.grad[i][k], 1e-14) << i << k;
      }
      for (int j = 0; j < 3; ++j) masse += entree(*s, 3, i, 2, j, 2);
    }
    EXPECT_NEAR(masse, -cMoins * kappa / dt * 0.375, 1e-14);
  }
  const std::vector<std::vector<double>> niveaux = {
      {-0.3, 0.2, 0.7, -1.1}, {0.4, -0.1, -0.2, 0.3}, {1.0, -2.0, 0.5, 0.25}, {0.0, -1.0, 1.0, 0.5}};
  for (int d : {2, 3})
    for (const auto& l : niveaux) {
      auto s = depuisBloc("StokesElastiqueASGS", d, clesASGS(6, 0));
      auto& a = static_cast<StokesElastiqueASGS&>(*s);
      auto e = simplexe(d, sommets(d));
      Parametres p = champsASGS(d, std::vector<double>(l.begin(), l.begin() + d + 1));
      calcule(*s, *e, p);
      if (!a.estCoupe()) continue;
      EXPECT_NEAR(a.donneMesureNegative() + a.donneMesurePositive(), geometrie(d, sommets(d)).mesure, 1e-14)
          << d << "D " << l[0] << " " << l[1] << " " << l[2];
      EXPECT_GT(a.donneMesureNegative(), 0.0);
      EXPECT_GT(a.donneMesurePositive(), 0.0);
    }
}

// With "PDiscontinue" the pressure functions of the positive vertices stop
// at the interface: their pressure-mass rows and columns (negative medium
// only) vanish and A22 keeps only the tau term there; with a continuous
// pressure they carry the mass of the negative piece they reach.
TEST(StokesElastiqueASGS, PressionDiscontinue)
{
  enregistre();
  for (int d : {2, 3}) {
    const int n = d + 1;
    const std::vector<double> niveau = d == 2 ? std::vector<double>{-1, 1, 2} : std::vector<double>{-1, 1, 2, -0.5};
    const Geometrie g = geometrie(d, sommets(d));
    for (int discontinue : {0, 1}) {
      auto s = depuisBloc("StokesElastiqueASGS", d, clesASGS(6, 0, discontinue));
      auto& a = static_cast<StokesElastiqueASGS&>(*s);
      auto e = simplexe(d, sommets(d));
      Parametres p = champsASGS(d, niveau);
      calcule(*s, *e, p);
      ASSERT_TRUE(a.estCoupe());
      verifieSymetrie(*s, d, "discontinue");
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          if (niveau[i] < 0 && niveau[j] < 0) continue;
          const double tauSeul = -a.donneTau() * g.mesure * gradGrad(g, d, i, j);
          const double a22 = entree(*s, n, i, d, j, d);
          if (discontinue) {
            EXPECT_NEAR(a22, tauSeul, 1e-14) << d << "D " << i << j;
          } else if (i == j) {
            EXPECT_LT(a22, tauSeul - 1e-6) << d << "D " << i;
          }
        }
    }
  }
}

// Away from the interface (|l| > eps at every point) the blended and the
// cut modes give the same element system on either side, in 2D and 3D.
TEST(StokesElastiqueASGS, LesDeuxModesSAccordentLoinDeLInterface)
{
  enregistre();
  for (int d : {2, 3})
    for (double signe : {-1.0, 1.0}) {
      std::vector<double> niveau;
      for (int j = 0; j <= d; ++j) niveau.push_back(signe * (1.0 + 0.5 * j));
      auto net = depuisBloc("StokesElastiqueASGS", d, clesASGS(6, 0));
      auto lisse = depuisBloc("StokesElastiqueASGS", d, clesASGS(7, 1));
      auto e = simplexe(d, sommets(d));
      Parametres p0 = champsASGS(d, niveau), p1 = champsASGS(d, niveau, 0.5);
      calcule(*net, *e, p0);
      calcule(*lisse, *e, p1);
      const std::string nom = std::to_string(d) + "D cote " + std::to_string(static_cast<int>(signe));
      // Both modes integrate the same polynomials exactly, on different
      // rules whose tetrahedron weights hold about nine digits.
      for (long k = 0; k < net->tailleA(); ++k)
        ASSERT_NEAR(lisse->donneA_loc()[k], net->donneA_loc()[k], 1e-8 * std::max(1.0, std::fabs(net->donneA_loc()[k])))
            << nom << " a " << k;
      for (long k = 0; k < net->tailleB(); ++k)
        ASSERT_NEAR(lisse->donneB_loc()[k], net->donneB_loc()[k], 1e-13) << nom << " b " << k;
      verifieSymetrie(*lisse, d, nom);
    }
}

// In the blended mode the negative share is 1 below -eps, 0 above eps and
// 1/2 on the level: a triangle whose level set is 0 everywhere has the mean
// of the two viscosities and of the two tau.
TEST(StokesElastiqueASGS, HeavisideSurLeNiveau)
{
  enregistre();
  auto s = depuisBloc("StokesElastiqueASGS", 2, clesASGS(7, 1));
  auto& a = static_cast<StokesElastiqueASGS&>(*s);
  auto e = simplexe(2, triangle);
  Parametres p = champsASGS(2, {0, 0, 0}, 0.1);
  calcule(*s, *e, p);
  const double K = geometrie(2, triangle).mesure, h = boiteMin(2, triangle);
  EXPECT_NEAR(a.donneEta(), K * 0.5 * (G * dt + mu), 1e-14);
  EXPECT_NEAR(a.donneTau(), 0.5 * (h * h / (2 * G * dt) + h * h / (2 * mu)), 1e-14);
  verifieSymetrie(*s, 2, "niveau nul");
}

// The options fix how many fields the element reads and where the optional
// ones sit: eps at 6 with "Heaviside", the nodal load after it (6 or 7),
// added to the velocity load as it is.
TEST(StokesElastiqueASGS, ChampsSelonLesOptions)
{
  enregistre();
  struct Cas {
    int heaviside, secondMembre, nombre;
  } cas[] = {{0, 0, 6}, {1, 0, 7}, {0, 1, 7}, {1, 1, 8}};
  const int d = 2;
  const std::vector<double> niveau = {1, 2, 3};
  auto reference = depuisBloc("StokesElastiqueASGS", d, clesASGS(6, 0));
  auto e = simplexe(d, triangle);
  Parametres p0 = champsASGS(d, niveau);
  calcule(*reference, *e, p0);
  for (const Cas& c : cas) {
    EXPECT_EQ(StokesElastiqueASGS::nbChampsRequis(c.heaviside, c.secondMembre), c.nombre);
    auto s = depuisBloc("StokesElastiqueASGS", d, clesASGS(c.nombre, c.heaviside, 0, c.secondMembre));
    Parametres p = champsASGS(d, niveau, c.heaviside ? 0.5 : -1.0, c.secondMembre != 0);
    ASSERT_EQ(p.nombre(), c.nombre);
    calcule(*s, *e, p);
    for (int i = 0; i <= d; ++i)
      for (int k = 0; k < d; ++k)
        EXPECT_NEAR(second(*s, i, k), second(*reference, i, k) + (c.secondMembre ? 10.0 * i + k : 0.0), 1e-13)
            << c.heaviside << c.secondMembre << " " << i << k;
  }
}

}  // namespace
