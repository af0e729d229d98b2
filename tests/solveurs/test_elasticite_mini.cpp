// The mini-element elasticity solver on one triangle and one tetrahedron:
// the modulus conversion, the pressure coupling, the condensed bubble in
// either call order, the initial stress, symmetry and orientation.
#include "UnElementEssai.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "enregistrement/Enregistrement.h"
#include "solveurs/ElasticiteLineaireMini.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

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

TEST_F(ElasticiteEssai, NombreDeChampsRefuse)
{
  verifieRefusNbChamps("ElasticiteLineaireMini", 2, 3);
}

}  // namespace
