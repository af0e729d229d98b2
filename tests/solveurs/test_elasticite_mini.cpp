// The mini-element elasticity solver on one triangle and one tetrahedron:
// the modulus conversion, the pressure coupling, the condensed bubble in
// either call order, the initial stress, symmetry and orientation.
#include "UnElementEssai.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "enregistrement/Enregistrement.h"
#include "solveurs/ElasticiteLineaireMini.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace unelement;

class ElasticiteEssai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

const std::string cles5 = "{ NbChampParametre= 5 }";

// E (P1), nu, c, f (P1), sigma0 (P0) on the d + 1 vertices.
Valeurs parametres(int d, double E, double nu, double c, bool avecForce = true, bool avecPrecontrainte = true)
{
  const int n = d + 1;
  Valeurs v;
  v.p1(std::vector<double>(static_cast<std::size_t>(n), E)).p0({nu}).p0({c});
  if (avecForce) v.p1(d, n, [](int j, int a) { return 1.0 + 0.5 * j - 0.3 * a; });
  if (avecPrecontrainte) {
    std::vector<double> s;
    for (int a = 0; a < d; ++a)
      for (int b = 0; b < d; ++b) s.push_back(a == b ? 2.0 + a : 0.4);
    v.p0(s);
  }
  return v;
}

TEST_F(ElasticiteEssai, ModuleDeCisaillement)
{
  struct Cas {
    double nu, rapport;  // G / E
  };
  for (const Cas& c : {Cas{0.0, 0.5}, Cas{0.5, 1.0 / 3.0}, Cas{0.25, 0.4}}) {
    auto s = solveur("ElasticiteLineaireMini", 2, "{ NbChampParametre= 3 }");
    std::unique_ptr<Simplex> e = simplexe(2, quelconque(2));
    Valeurs v;
    // Every node value of E is converted, and a P0 E too.
    v.p1({3.0, 6.0, 9.0}).p0({c.nu}).p0({0.0});
    s->set_parametres(e.get(), v.nombre(), v.donnees(), nullptr);
    auto* module = static_cast<SimplexChampDefaut*>(v.vues[0]);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(module->getValeursNoeud(j)[0], 3.0 * (j + 1) * c.rapport, 1e-14) << c.nu;
    Valeurs w;
    w.p0({3.0}).p0({c.nu}).p0({0.0});
    s->set_parametres(e.get(), w.nombre(), w.donnees(), nullptr);
    EXPECT_NEAR(static_cast<SimplexChampDefaut*>(w.vues[0])->getValeursNoeud(0)[0], 3.0 * c.rapport, 1e-14);
    // beta = G(centroid) / 4 in 2D.
    EXPECT_NEAR(static_cast<ElasticiteLineaireMini&>(*s).donneCoefficientBulle(), 3.0 * c.rapport / 4.0, 1e-14);
  }
}

TEST_F(ElasticiteEssai, CouplagePressionSurUnDeplacementLineaire)
{
  const int d = 2, n = 3, bs = 3;
  const Sommets x = quelconque(d);
  const Geometrie geo = geometrie(d, x);
  auto s = solveur("ElasticiteLineaireMini", d, cles5);
  std::unique_ptr<Simplex> e = simplexe(d, x);
  Valeurs v = parametres(d, 5.0, 0.3, 0.1);
  const Systeme r = calcule(*s, *e, v);
  // The pressure row of node i against u = x gives -2|K|/3.
  for (int i = 0; i < n; ++i) {
    double somme = 0.0;
    for (int j = 0; j < n; ++j)
      for (int b = 0; b < d; ++b)
        somme += r.a[static_cast<std::size_t>(((i * n + j) * bs + d) * bs + b)] * x[static_cast<std::size_t>(j)][static_cast<std::size_t>(b)];
    EXPECT_NEAR(somme, -2.0 * geo.mesure / 3.0, 1e-13) << i;
  }
}

TEST_F(ElasticiteEssai, BulleCondenseeDansLesDeuxOrdres)
{
  for (int d : {2, 3}) {
    auto s = solveur("ElasticiteLineaireMini", d, cles5);
    std::unique_ptr<Simplex> e = simplexe(d, quelconque(d)), autre = simplexe(d, reference(d));
    Valeurs v = parametres(d, 5.0, 0.3, 0.1), va = parametres(d, 50.0, 0.1, 1.0);
    const Systeme plein = calcule(*s, *e, v);
    // The bubble adds to the pressure right-hand side.
    double pression = 0.0;
    for (int i = 0; i <= d; ++i) pression += std::fabs(plein.b[static_cast<std::size_t>(i * (d + 1) + d)]);
    EXPECT_GT(pression, 0.0);
    // calcul_b_loc before calcul_a_loc, after another element.
    calcule(*s, *autre, va);
    Valeurs v2 = parametres(d, 5.0, 0.3, 0.1);
    s->set_parametres(e.get(), v2.nombre(), v2.donnees(), nullptr);
    s->calcul_b_loc();
    s->calcul_a_loc();
    const Systeme inverse = copie(*s);
    compare(inverse.a, plein.a, 1e-13, "a_loc, ordre inverse d=" + std::to_string(d));
    compare(inverse.b, plein.b, 1e-13, "b_loc, ordre inverse d=" + std::to_string(d));
    verifieSecondMembreSeul(
        *s, *e, [d] { return parametres(d, 5.0, 0.3, 0.1); }, *autre, [d] { return parametres(d, 50.0, 0.1, 1.0); },
        "ElasticiteLineaireMini d=" + std::to_string(d));
  }
}

TEST_F(ElasticiteEssai, SymetrieOrientationEtPressionCondensee)
{
  for (int d : {2, 3}) {
    const int n = d + 1, bs = d + 1;
    auto s = solveur("ElasticiteLineaireMini", d, cles5);
    std::unique_ptr<Simplex> e = simplexe(d, quelconque(d)), r = simplexe(d, retourne(quelconque(d)));
    Valeurs v = parametres(d, 5.0, 0.3, 0.0);
    const Systeme direct = calcule(*s, *e, v);
    auto entree = [&](const Systeme& sys, int i, int k, int j, int l) {
      return sys.a[static_cast<std::size_t>(((i * n + j) * bs + k) * bs + l)];
    };
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < bs; ++k)
          for (int l = 0; l < bs; ++l)
            EXPECT_NEAR(entree(direct, i, k, j, l), entree(direct, j, l, i, k), 1e-13) << "symetrie d=" << d;
    // With c = 0 the pressure block is the condensed bubble alone: negative
    // on the diagonal, rows summing to zero.
    for (int i = 0; i < n; ++i) {
      double somme = 0.0;
      for (int j = 0; j < n; ++j) somme += entree(direct, i, d, j, d);
      EXPECT_NEAR(somme, 0.0, 1e-13);
      EXPECT_LT(entree(direct, i, d, i, d), 0.0);
    }
    // The reversed element (vertices 0 and 1 exchanged) gives the same
    // system, its nodes exchanged.
    Valeurs w = parametres(d, 5.0, 0.3, 0.0);
    const Systeme inverse = calcule(*s, *r, w);
    auto echange = [](int i) { return i == 0 ? 1 : i == 1 ? 0 : i; };
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < bs; ++k)
          for (int l = 0; l < bs; ++l)
            EXPECT_NEAR(entree(inverse, echange(i), k, echange(j), l), entree(direct, i, k, j, l), 1e-12)
                << "orientation d=" << d;
  }
}

TEST_F(ElasticiteEssai, PrecontrainteConstanteEtModuleNul)
{
  for (int d : {2, 3}) {
    const int n = d + 1, bs = d + 1;
    auto s = solveur("ElasticiteLineaireMini", d, cles5);
    std::unique_ptr<Simplex> e = simplexe(d, quelconque(d));
    Valeurs avec = parametres(d, 5.0, 0.3, 0.1), sans = parametres(d, 5.0, 0.3, 0.1, true, false);
    const Systeme a = calcule(*s, *e, avec), b = calcule(*s, *e, sans);
    // A constant stress balances over the element's nodes: it adds nothing
    // to an assembled interior node.
    for (int c = 0; c < bs; ++c) {
      double somme = 0.0;
      for (int i = 0; i < n; ++i) somme += a.b[static_cast<std::size_t>(i * bs + c)] - b.b[static_cast<std::size_t>(i * bs + c)];
      EXPECT_NEAR(somme, 0.0, 1e-13) << "d=" << d << " composante " << c;
    }
    EXPECT_GT(maximum(a.b) , 0.0);
    // G = 0: no bubble, the pressure block is -c times the (one-point) mass.
    Valeurs nul = parametres(d, 0.0, 0.3, 0.1);
    const Systeme z = calcule(*s, *e, nul);
    const Geometrie geo = geometrie(d, quelconque(d));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        EXPECT_NEAR(z.a[static_cast<std::size_t>(((i * n + j) * bs + d) * bs + d)], -0.1 * geo.mesure / (n * n), 1e-14);
    // Three fields: no body force, a zero right-hand side.
    auto trois = solveur("ElasticiteLineaireMini", d, "{ NbChampParametre= 3 }");
    Valeurs v3 = parametres(d, 5.0, 0.3, 0.1, false, false);
    EXPECT_DOUBLE_EQ(maximum(calcule(*trois, *e, v3).b), 0.0);
  }
}

// Max nodal displacement error of the assembled problem on the unit square
// (N x N squares of two triangles), the exact displacement held on the
// boundary: u = (sin x cos y + x^2, -cos x sin y), G = 1 (E 2, nu 0),
// lambda = 1/c = 1, so f = -G lap u - (G + lambda) grad div u =
// (2 sin x cos y - 6, -2 cos x sin y) and p = -div u / c = -2 x.
double erreurFabriquee(int N)
{
  const int m = N + 1, nbNoeuds = m * m, bs = 3, taille = nbNoeuds * bs;
  auto exacte = [](double x, double y, int a) {
    return a == 0 ? std::sin(x) * std::cos(y) + x * x : -std::cos(x) * std::sin(y);
  };
  auto force = [](double x, double y, int a) {
    return a == 0 ? 2.0 * std::sin(x) * std::cos(y) - 6.0 : -2.0 * std::cos(x) * std::sin(y);
  };
  std::vector<double> K(static_cast<std::size_t>(taille) * taille, 0.0), F(static_cast<std::size_t>(taille), 0.0);
  auto s = solveur("ElasticiteLineaireMini", 2, "{ NbChampParametre= 4 }");
  auto coord = [&](int k, int c) { return (c == 0 ? k % m : k / m) / static_cast<double>(N); };
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      const int a = j * m + i, b = a + 1, c = a + m, d = c + 1;
      for (const std::array<int, 3>& t : {std::array<int, 3>{a, b, d}, std::array<int, 3>{a, d, c}}) {
        Sommets x;
        for (int k : t) x.push_back({coord(k, 0), coord(k, 1), 0});
        std::unique_ptr<Simplex> e = simplexe(2, x);
        Valeurs v;
        v.p1({2.0, 2.0, 2.0}).p0({0.0}).p0({1.0});
        v.p1(2, 3, [&](int n, int comp) { return force(x[static_cast<std::size_t>(n)][0], x[static_cast<std::size_t>(n)][1], comp); });
        const Systeme r = calcule(*s, *e, v);
        for (int p = 0; p < 3; ++p)
          for (int k = 0; k < bs; ++k) {
            const std::size_t ligne = static_cast<std::size_t>(t[p] * bs + k);
            F[ligne] += r.b[static_cast<std::size_t>(p * bs + k)];
            for (int q = 0; q < 3; ++q)
              for (int l = 0; l < bs; ++l)
                K[ligne * taille + static_cast<std::size_t>(t[q] * bs + l)] +=
                    r.a[static_cast<std::size_t>(((p * 3 + q) * bs + k) * bs + l)];
          }
      }
    }
  // The boundary holds the exact displacement.
  for (int k = 0; k < nbNoeuds; ++k) {
    const int i = k % m, j = k / m;
    if (i != 0 && j != 0 && i != N && j != N) continue;
    for (int a = 0; a < 2; ++a) {
      const std::size_t ligne = static_cast<std::size_t>(k * bs + a);
      std::fill_n(&K[ligne * taille], taille, 0.0);
      K[ligne * taille + ligne] = 1.0;
      F[ligne] = exacte(coord(k, 0), coord(k, 1), a);
    }
  }
  // Gaussian elimination with partial pivoting.
  for (int p = 0; p < taille; ++p) {
    int piv = p;
    for (int r = p + 1; r < taille; ++r)
      if (std::fabs(K[static_cast<std::size_t>(r) * taille + p]) > std::fabs(K[static_cast<std::size_t>(piv) * taille + p])) piv = r;
    if (piv != p) {
      for (int c = 0; c < taille; ++c) std::swap(K[static_cast<std::size_t>(p) * taille + c], K[static_cast<std::size_t>(piv) * taille + c]);
      std::swap(F[static_cast<std::size_t>(p)], F[static_cast<std::size_t>(piv)]);
    }
    const double pivot = K[static_cast<std::size_t>(p) * taille + p];
    for (int r = p + 1; r < taille; ++r) {
      const double f = K[static_cast<std::size_t>(r) * taille + p] / pivot;
      if (f == 0.0) continue;
      for (int c = p; c < taille; ++c) K[static_cast<std::size_t>(r) * taille + c] -= f * K[static_cast<std::size_t>(p) * taille + c];
      F[static_cast<std::size_t>(r)] -= f * F[static_cast<std::size_t>(p)];
    }
  }
  std::vector<double> u(static_cast<std::size_t>(taille), 0.0);
  for (int p = taille - 1; p >= 0; --p) {
    double s = F[static_cast<std::size_t>(p)];
    for (int c = p + 1; c < taille; ++c) s -= K[static_cast<std::size_t>(p) * taille + c] * u[static_cast<std::size_t>(c)];
    u[static_cast<std::size_t>(p)] = s / K[static_cast<std::size_t>(p) * taille + p];
  }
  double erreur = 0.0;
  for (int k = 0; k < nbNoeuds; ++k)
    for (int a = 0; a < 2; ++a)
      erreur = std::max(erreur, std::fabs(u[static_cast<std::size_t>(k * bs + a)] - exacte(coord(k, 0), coord(k, 1), a)));
  return erreur;
}

TEST_F(ElasticiteEssai, DeplacementFabriqueOrdreDeux)
{
  const double grossier = erreurFabriquee(4), fin = erreurFabriquee(8);
  EXPECT_LT(fin, 1e-2);
  // Halving h divides the nodal error by about 4.
  EXPECT_GT(grossier / fin, 3.0) << grossier << " " << fin;
}

// A boundary-face row as the loop hands it (the face, then the opposite
// vertex of its element): an imposed pressure p acts as -p n on the free
// displacement components, n outward.
TEST_F(ElasticiteEssai, PressionImposeeSurUneFace)
{
  for (const std::string type : {"ElasticiteLineaireMini", "SolveurMixteLC"}) {
    auto s = solveur(type, 2, "{ NbChampParametre= 3 }");
    std::unique_ptr<Simplex> face = simplexe(2, reference(2));
    // Node 0 imposes the pressure 3, node 1 the pressure 3 and u_y.
    ConditionsImposees cl(3, 3, {{2}, {1, 2}});
    for (int i = 0; i < 2; ++i) {
      auto* c = static_cast<CLVecteurDirichlet*>(*cl.table.donneCL(i));
      c->set_valeurs()[2] = 3.0;
    }
    Valeurs v;
    v.p0({2.0}).p0({0.0}).p0({1.0});
    if (type == "SolveurMixteLC") {
      v = Valeurs();
      v.p0({1, 0, 0, 0, 1, 0, 0, 0, 1}).p0({0.0, 0.0}).p0({1.0});
    }
    const Systeme r = neumann(*s, *face, v, &cl.table);
    // The edge (0, 0)-(1, 0), outward normal (0, -1), each node's shape
    // function integrating to 1/2.
    const std::vector<double> attendu = {0, 1.5, 0, 0, 0, 0, 0, 0, 0};
    compare(r.b, attendu, 1e-14, type);
  }
}

TEST_F(ElasticiteEssai, NombreDeChampsRefuse)
{
  verifieRefusNbChamps("ElasticiteLineaireMini", 2, 3);
}

}  // namespace
