// The spheroidal-inclusion tensor against its published values and its
// closed forms for the sphere and the infinite cylinder, and the composite
// items (elastic constants, thermal expansion, fibre contribution) on
// hand-made values: the matrix at phi = 0, the fibre at phi = 1, the rule of
// mixtures for very long fibres, reference values, and the keys refused.
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"

#include "materiaux/fibres/EshelbyTensor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace essai;

namespace {

std::vector<Vue> scalaires(const std::vector<double>& v)
{
  std::vector<Vue> r;
  for (double x : v) r.push_back(S(x));
  return r;
}

std::vector<Vue> sorties(int n) { return scalaires(std::vector<double>(static_cast<std::size_t>(n), 77.0)); }

std::vector<double> evalue(const std::string& cles, const std::vector<double>& entrees, int n)
{
  std::unique_ptr<ItemSolveur> it = item(cles);
  EXPECT_TRUE(it) << cles;
  if (!it) return {};
  return valeurs(calcule(*it, scalaires(entrees), sorties(n)));
}

// Each value within `relatif` of the expected one, relatively.
void proches(const std::vector<double>& obtenu, const std::vector<double>& attendu, double relatif, const std::string& quoi)
{
  ASSERT_EQ(obtenu.size(), attendu.size()) << quoi;
  for (std::size_t k = 0; k < obtenu.size(); ++k)
    EXPECT_NEAR(obtenu[k], attendu[k], relatif * std::fabs(attendu[k])) << quoi << ", value " << k;
}

std::vector<double> composantes(const EshelbyTensor& t)
{
  return {t.S1111, t.S2222, t.S2233, t.S2211, t.S1122, t.S2323, t.S1212};
}

TEST(Composites, TenseurEshelby)
{
  EshelbyTensor t;
  t.calcule(3, 0.35, 10);
  const std::vector<double> dix = {0.044198, 0.687231, 0.078352, 0.251813, -0.001033, 0.304439, 0.243116};
  for (std::size_t k = 0; k < 7; ++k) EXPECT_NEAR(composantes(t)[k], dix[k], 1e-6) << k;
  t.calcule(3, 0.35, 2);
  EXPECT_NEAR(t.S1111, 0.317686, 1e-6);
  EXPECT_NEAR(t.S2222, 0.626194, 1e-6);
  EXPECT_NEAR(t.S2211, 0.150441, 1e-6);
  EXPECT_NEAR(t.S1212, 0.221330, 1e-6);
  // Nearly a sphere: S1111 = S2222 = (7 - 5 nu) / (15 (1 - nu)), the three
  // normal couplings (5 nu - 1) / (15 (1 - nu)), the shears (4 - 5 nu) /
  // (15 (1 - nu)).
  for (double nu : {0.0, 0.3, 0.45}) {
    t.calcule(3, nu, 1.0001);
    const double a = (7 - 5 * nu) / (15 * (1 - nu)), b = (5 * nu - 1) / (15 * (1 - nu)), c = (4 - 5 * nu) / (15 * (1 - nu));
    const std::vector<double> sphere = {a, a, b, b, b, c, c};
    for (std::size_t k = 0; k < 7; ++k) EXPECT_NEAR(composantes(t)[k], sphere[k], 1e-4) << "nu " << nu << ", " << k;
  }
  // Very long fibres: the infinite cylinder.
  const double nu = 0.35;
  t.calcule(3, nu, 1e4);
  const std::vector<double> cylindre = {0, (5 - 4 * nu) / (8 * (1 - nu)), (4 * nu - 1) / (8 * (1 - nu)), nu / (2 * (1 - nu)), 0,
                                        (3 - 4 * nu) / (8 * (1 - nu)), 0.25};
  for (std::size_t k = 0; k < 7; ++k) EXPECT_NEAR(composantes(t)[k], cylindre[k], 1e-5) << k;
}

TEST(Composites, TableauEshelby)
{
  EshelbyTensor t;
  t.calcule(3, 0.3, 5);
  ASSERT_EQ(t.M, 9);
  ASSERT_EQ(t.nbEntrees, 81);
  const auto at = [&](int i, int j, int k, int l) { return t.entrees[(i * 3 + j) * 9 + k * 3 + l]; };
  struct Place {
    int i, j, k, l;
    double v;
  };
  const std::vector<Place> places = {
    {0, 0, 0, 0, t.S1111}, {1, 1, 1, 1, t.S2222}, {2, 2, 2, 2, t.S2222}, {1, 1, 2, 2, t.S2233}, {2, 2, 1, 1, t.S2233},
    {1, 1, 0, 0, t.S2211}, {2, 2, 0, 0, t.S2211}, {0, 0, 1, 1, t.S1122}, {0, 0, 2, 2, t.S1122}, {1, 2, 1, 2, t.S2323},
    {2, 1, 2, 1, t.S2323}, {0, 1, 0, 1, t.S1212}, {0, 2, 0, 2, t.S1212}};
  double somme = 0;
  for (int k = 0; k < 81; ++k) somme += std::fabs(t.entrees[k]);
  double attendue = 0;
  for (const Place& p : places) {
    EXPECT_EQ(at(p.i, p.j, p.k, p.l), p.v) << p.i << p.j << p.k << p.l;
    attendue += std::fabs(p.v);
  }
  // Nothing else, not even (1,0,1,0) or (0,1,1,0).
  EXPECT_DOUBLE_EQ(somme, attendue);
  t.calcule(4, 0.3, 5);
  ASSERT_EQ(t.nbEntrees, 256);
  for (int k = 0; k < 256; ++k) EXPECT_EQ(t.entrees[k], 0.0) << k;
  EXPECT_GT(t.S1111, 0.0);
}

const std::vector<double> reference = {20, 0.35, 1.5, 0.22, 72, 0.2};  // alpha, nu_m, E_m, nu_f, E_f, phi

TEST(Composites, ConstantesElastiques)
{
  const double Em = 1.5, num = 0.35, Ef = 72, nuf = 0.22;
  const double mum = Em / (2 * (1 + num)), muf = Ef / (2 * (1 + nuf));
  const char* const schemas[] = {"{ Type= ISHalpinTsai }", "{ Type= ISEshelby } { Dimension= 3 }",
                                 "{ Type= ISMoriTanaka } { Dimension= 3 }", "{ Type= ISTendonEtWeng } { Dimension= 3 }",
                                 "{ Type= ISTendonEtWeng } { Dimension= 2 }"};
  // No fibre: the matrix, whatever the scheme.
  for (const char* s : schemas) proches(evalue(s, {20, num, Em, nuf, Ef, 0.0}, 5), {Em, Em, num, num, mum}, 1e-12, s);
  // Only fibre, Mori-Tanaka: the fibre.
  proches(evalue(schemas[2], {20, num, Em, nuf, Ef, 1.0}, 5), {Ef, Ef, nuf, nuf, muf}, 1e-10, "fibre");
  // Reference values to six figures.
  proches(evalue(schemas[0], reference, 5), {8.85496, 2.54187, 0.324, 0.6515, 0.820618}, 1e-5, "Halpin-Tsai");
  proches(evalue(schemas[1], reference, 5), {9.61809, 2.16558, 0.335888, 0.480816, 0.972282}, 1e-5, "Eshelby");
  proches(evalue(schemas[2], reference, 5), {10.3725, 2.28779, 0.331454, 0.478906, 1.06726}, 1e-5, "Mori-Tanaka");
  for (const char* s : {schemas[3], schemas[4]})
    proches(evalue(s, reference, 5), {10.3725, 2.28779, 1.50276, 0.478906, 0.823233}, 1e-5, s);
  // Very long glass fibres in a polyamide: Halpin-Tsai's longitudinal
  // modulus is the rule of mixtures (it comes within about Ef / (2 alpha Em)
  // of it, here 1.2e-3 times the fibres' share).
  for (double phi : {0.1, 0.3, 0.5}) {
    const double Epa = 3.0;
    const double E11 = evalue(schemas[0], {1e4, num, Epa, nuf, Ef, phi}, 5).at(0);
    EXPECT_NEAR(E11, phi * Ef + (1 - phi) * Epa, 1e-3 * (phi * Ef + (1 - phi) * Epa)) << phi;
  }
  // Equal phases: Tandon-Weng divides by zero, without a crash; only the
  // shear modulus, whose fraction term vanishes, stays the matrix's.
  const std::vector<double> egales = evalue(schemas[3], {20, num, Em, num, Em, 0.2}, 5);
  ASSERT_EQ(egales.size(), 5u);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_FALSE(std::isfinite(egales[k])) << k;
  EXPECT_NEAR(egales[4], mum, 1e-15);
}

TEST(Composites, DilatationThermique)
{
  const double nuA = 0.35, EA = 1.5, nuB = 0.22, EB = 72, aA = 1e-4, aB = 5e-6;
  for (const char* cles : {"{ Type= ISLevin } { Dimension= 3 }", "{ Type= ISLevin } { Dimension= 2 }"}) {
    // The composite with the constants of one phase expands as that phase.
    const double GA = EA / (2 * (1 + nuA)), GB = EB / (2 * (1 + nuB));
    proches(evalue(cles, {nuA, EA, nuB, EB, aA, aB, EA, EA, nuA, nuA, GA}, 2), {aA, aA}, 1e-10, cles);
    proches(evalue(cles, {nuA, EA, nuB, EB, aA, aB, EB, EB, nuB, nuB, GB}, 2), {aB, aB}, 1e-10, cles);
  }
  const std::vector<double> composite = {nuA, EA, nuB, EB, aA, aB, 10.3725, 2.28779, 0.331454, 0.478906, 0.823233};
  proches(evalue("{ Type= ISLevin } { Dimension= 3 }", composite, 2), {1.72175e-5, 9.79325e-5}, 1e-5, "Levin 3D");
  proches(evalue("{ Type= ISLevin } { Dimension= 2 }", composite, 2), {1.70567e-5, 9.36625e-5}, 1e-5, "Levin 2D");
  // Schapery.
  proches(evalue("{ Type= ISScharpery }", {0.35, 0.35, 1.5, 0.22, 72, 0.0, 1e-4, 5e-6}, 2), {1e-4, 1e-4}, 1e-12, "phi 0");
  proches(evalue("{ Type= ISScharpery }", {0.331454, 0.35, 1.5, 0.22, 72, 0.2, 1e-4, 5e-6}, 2), {1.23077e-5, 1.05141e-4},
          1e-5, "Schapery");
}

TEST(Composites, ContributionDesFibres)
{
  const auto contribution = [](const std::string& auteurs, std::vector<double> entrees) {
    return evalue("{ Type= ISContributionAnisotropeFibres } " + auteurs, entrees, 1).at(0);
  };
  const std::vector<double> base = {1, 0.05, 0.1};
  struct Cas {
    std::string auteurs;
    std::vector<double> entrees;
    double attendu;
  };
  const std::vector<Cas> cas = {
    {"{ Auteurs= Batchelor }", base, 2.47423},
    {"{ Auteurs= DinhArmstrong }", base, 3.61447},
    {"{ Auteurs= MackaplowShaqfeh }", {1, 0.05, 0.1, 0}, 10.7848},
    {"{ Auteurs= MackaplowShaqfeh }", {1, 0.05, 0.1, 1}, 10.7848},
    {"{ Auteurs= MackaplowShaqfeh }", {1, 0.05, 0.1, 2}, 8.09401},
    // s = 0.5 truncates to 0, not 1.
    {"{ Auteurs= MackaplowShaqfeh }", {1, 0.05, 0.1, 0.5}, 8.09401},
    {"{ Auteurs= ShaqfehFredrickson }", base, 0.0135168},
    {"{ Auteurs= ShaqfehFredrickson }", {2, 0.1, 0.7}, 0.110884},
  };
  for (const Cas& c : cas) EXPECT_NEAR(contribution(c.auteurs, c.entrees), c.attendu, 1e-5 * c.attendu) << c.auteurs;
  // Missing or not exactly a model name: Batchelor, with a line.
  for (const char* auteurs : {"", "{ Auteurs= batchelor }", "{ Auteurs= dinharmstrong }"}) {
    testing::internal::CaptureStdout();
    const double v = contribution(auteurs, base);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "La cle Auteurs n'existe pas on utilise le modele de Batchelor par defaut\n")
      << auteurs;
    EXPECT_NEAR(v, 2.47423, 1e-5 * 2.47423) << auteurs;
  }
}

TEST(Composites, Refus)
{
  verifieRefus({
    {"{ Type= ISEshelby }", {}, {}, "Erreur : ISEshelby sans cle Dimension\n"},
    {"{ Type= ISEshelby } { Dimension= 2 }", {}, {}, "Erreur : l'item ISEshelby : la dimension 2 n'est pas 3\n"},
    {"{ Type= ISMoriTanaka }", {}, {}, "Erreur : ISMoriTanaka sans cle Dimension\n"},
    {"{ Type= ISTendonEtWeng } { Dimension= 4 }", {}, {},
     "Erreur : l'item ISTendonEtWeng : la dimension 4 n'est pas 2 a 3\n"},
    {"{ Type= ISLevin }", {}, {}, "Erreur : ISLevin sans cle Dimension\n"},
    {"{ Type= ISHalpinTsai }", scalaires({20, 0.35, 1.5, 0.22, 72}), sorties(5),
     "Erreur : l'item ISHalpinTsai demande 6 champs parametre, il en a 5\n"},
    {"{ Type= ISScharpery }", scalaires({0.3, 0.35, 1.5, 0.22, 72, 0.2, 1e-4, 5e-6}), sorties(1),
     "Erreur : l'item ISScharpery demande 2 champs solution, il en a 1\n"},
    {"{ Type= ISContributionAnisotropeFibres } { Auteurs= MackaplowShaqfeh }", scalaires({1, 0.05, 0.1}), sorties(1),
     "Erreur : l'item ISContributionAnisotropeFibres demande 4 champs parametre, il en a 3\n"},
  });
}

// Default items (Clone) have no dimension: they write nothing.
TEST(Composites, ItemsParDefautNEcriventRien)
{
  for (const char* nom : {"ISEshelby", "ISMoriTanaka", "ISTendonEtWeng", "ISLevin"}) {
    std::unique_ptr<ItemSolveur> it(ItemSolveur::creeItemSolveurParNom(nom));
    ASSERT_TRUE(it) << nom;
    for (double x : valeurs(calcule(*it, scalaires(std::vector<double>(11, 0.5)), sorties(5)))) EXPECT_EQ(x, 77.0) << nom;
  }
}

} // namespace
