// The metric and size items on views of hand-made values: their place in the
// registry, one table per item in 2D and 3D, the intersection of rotated
// (non-coaxial) pairs against its defining properties, and the refusals of
// keys and view layouts ("Erreur :" or the item's own message, status 1).
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "maillage/Matrice.h"
#include "modeles/particulaire/ItemsMetriques.h"
#include "utilitaires/Lapack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <string>
#include <vector>

using namespace essai;

namespace {

const double r2 = std::sqrt(2.0);

// The entries of a d x d tensor sum_m w_m e_m e_m^T (e_m unit rows).
std::vector<double> tenseur(const std::vector<std::vector<double>>& e, const std::vector<double>& w)
{
  const std::size_t d = e.size();
  std::vector<double> m(d * d, 0.0);
  for (std::size_t q = 0; q < d; ++q)
    for (std::size_t i = 0; i < d; ++i)
      for (std::size_t j = 0; j < d; ++j) m[i * d + j] += w[q] * e[q][i] * e[q][j];
  return m;
}

std::vector<double> diag(std::vector<double> v)
{
  const std::size_t d = v.size();
  std::vector<double> m(d * d, 0.0);
  for (std::size_t i = 0; i < d; ++i) m[i * d + i] = v[i];
  return m;
}

std::vector<double> fois(std::vector<double> m, double x)
{
  for (double& v : m) v *= x;
  return m;
}

} // namespace

TEST(ItemsMetriques, PlacesDansLeCatalogue)
{
  const char* noms[] = {"ISSinusoide",
                        "ISMetriquePolaireSpherique",
                        "ISMetriqueDiagonale",
                        "ISMetriqueCylindrique",
                        "ISConcatenation",
                        "ISDDL",
                        "ISPartieSymetriqueTenseur",
                        "ISTailleDeMailleSelonDistance",
                        "ISTDMCourbure",
                        "ISTailleDeMailleParametre",
                        "ISMetriqueDistance",
                        "ISMetriqueMultiDistances",
                        "ISModele",
                        "ISMoi",
                        "ISMetriqueMD_S",
                        "ISMetriqueMultiMD_S",
                        "ISIntersectionMetrique"};
  verifiePlaces(listingEnregistrement, {std::begin(noms), std::end(noms)});
  // The derived cylindrical item registers once, under its own name only.
  std::unique_ptr<ItemSolveur> base(ItemSolveur::creeItemSolveurParNom("ISMetriquePolaireSpherique"));
  EXPECT_EQ(dynamic_cast<nuv::ISMetriqueCylindrique*>(base.get()), nullptr);
  std::unique_ptr<ItemSolveur> derive(ItemSolveur::creeItemSolveurParNom("ISMetriqueCylindrique"));
  EXPECT_NE(dynamic_cast<nuv::ISMetriquePolaireSpherique*>(derive.get()), nullptr);
  std::size_t lignes = 0;
  for (std::size_t p = listingEnregistrement.find("ItemSolveur : ISMetriqueCylindrique\n"); p != std::string::npos;
       p = listingEnregistrement.find("ItemSolveur : ISMetriqueCylindrique\n", p + 1))
    ++lignes;
  EXPECT_EQ(lignes, 1u);
}

// 1/s^2 along the radial and tangential directions about the centre.
TEST(ItemsMetriques, PolaireEtSpherique)
{
  const std::string deux = "{ Type= ISMetriquePolaireSpherique } { Dimension= 2 } { TaillesDeMaille= 0.5 0.25 } "
                           "{ Centre= 1 1 }";
  const std::string trois = "{ Type= ISMetriquePolaireSpherique } { Dimension= 3 } { TaillesDeMaille= 1 0.5 0.25 } "
                            "{ Centre= 0 0 0 }";
  const std::vector<double> vieux = {7, 7, 7, 7};
  verifieTable({
    // At the centre, on the x axis and on the y axis.
    {deux.c_str(), {V({1, 1}), S(1)}, {T(vieux)}, diag({4, 16})},
    {deux.c_str(), {V({3, 1}), S(1)}, {T(vieux)}, diag({4, 16})},
    {deux.c_str(), {V({1, 3}), S(1)}, {T(vieux)}, diag({16, 4})},
    {deux.c_str(), {V({1, -2}), S(1)}, {T(vieux)}, diag({16, 4})},
    {deux.c_str(), {V({2, 2}), S(1)}, {T(vieux)}, {10, -6, -6, 10}},
    // Activation 0: the entry keeps its metric.
    {deux.c_str(), {V({2, 2}), S(0)}, {T(vieux)}, vieux},
    {trois.c_str(), {V({0, 0, 0}), S(1)}, {T(std::vector<double>(9, 0))}, diag({1, 4, 16})},
    {trois.c_str(), {V({3, 0, 0}), S(1)}, {T(std::vector<double>(9, 0))}, diag({1, 4, 16})},
    {trois.c_str(), {V({0, 2, 0}), S(1)}, {T(std::vector<double>(9, 0))}, diag({4, 1, 16})},
    // On the polar axis: radial along z, the other two in the plane.
    {trois.c_str(), {V({0, 0, -2}), S(1)}, {T(std::vector<double>(9, 0))}, diag({16, 4, 1})},
    {trois.c_str(), {V({1, 1, r2}), S(1)}, {T(std::vector<double>(9, 0))},
     tenseur({{0.5, 0.5, r2 / 2}, {-1 / r2, 1 / r2, 0}, {-0.5, -0.5, r2 / 2}}, {1, 4, 16})},
  });
  // Another dimension is reported at every entry and writes nothing.
  std::unique_ptr<ItemSolveur> un =
    item("{ Type= ISMetriquePolaireSpherique } { Dimension= 1 } { TaillesDeMaille= 2 } { Centre= 0 }");
  testing::internal::CaptureStdout();
  EXPECT_EQ(valeurs(calcule(*un, {V({3}), S(1)}, {S(5)})), std::vector<double>{5});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "La dimension doit etre 2 ou 3 dans ISMetriquePolaireSpherique !\n");
}

// s0 radial, s1 tangential, s2 along the axis.
TEST(ItemsMetriques, Cylindrique)
{
  const std::string cles = "{ Type= ISMetriqueCylindrique } { Dimension= 3 } { TaillesDeMaille= 1 0.5 0.25 } "
                           "{ Centre= 0 0 0 } ";
  const std::string z = cles + "{ Axes= 0 0 2 }", x = cles + "{ Axes= 1 0 0 }", xy = cles + "{ Axes= 1 1 0 }";
  const std::vector<double> vieux(9, 7);
  const std::vector<double> biais =
    tenseur({{0, 0, 1}, {-1 / r2, 1 / r2, 0}, {1 / r2, 1 / r2, 0}}, {1, 4, 16});
  verifieTable({
    {z.c_str(), {V({0, 1, 5}), S(1)}, {T(vieux)}, diag({4, 1, 16})},
    // On the axis: the frame's rows (1, 0, 0) and (0, -1, 0).
    {z.c_str(), {V({0, 0, 3}), S(1)}, {T(vieux)}, diag({1, 4, 16})},
    {x.c_str(), {V({5, 1, 0}), S(1)}, {T(vieux)}, diag({16, 1, 4})},
    {xy.c_str(), {V({0, 0, 1}), S(1)}, {T(vieux)}, biais},
    {z.c_str(), {V({0, 1, 5}), S(0)}, {T(vieux)}, vieux},
  });
  // The frame rows stay unit vectors from one entry to the next.
  std::unique_ptr<ItemSolveur> it = item(xy);
  for (int fois = 0; fois < 3; ++fois) {
    const std::vector<double> obtenu = valeurs(calcule(*it, {V({0, 0, 1}), S(1)}, {T(vieux)}));
    for (std::size_t k = 0; k < 9; ++k) EXPECT_NEAR(obtenu[k], biais[k], 1e-14) << "entry " << fois << " value " << k;
  }
}

TEST(ItemsMetriques, Diagonale)
{
  verifieTable({
    // Reciprocal sizes, not squared.
    {"{ Type= ISMetriqueDiagonale } { Dimension= 2 } { TaillesDeMaille= 0.5 0.25 }", {S(1)}, {T({7, 7, 7, 7})},
     {2, 0, 0, 4}},
    {"{ Type= ISMetriqueDiagonale } { Dimension= 3 } { TaillesDeMaille= 1 0.5 0.25 }", {S(-3)},
     {T(std::vector<double>(9, 7))}, diag({1, 2, 4})},
    // Activation 0 clears every component of the entry.
    {"{ Type= ISMetriqueDiagonale } { Dimension= 2 } { TaillesDeMaille= 0.5 0.25 }", {S(0)}, {T({7, 7, 7, 7})},
     {0, 0, 0, 0}},
  });
}

TEST(ItemsTailles, SelonDistance)
{
  const std::string cles = "{ Type= ISTailleDeMailleSelonDistance }";
  const auto cas = [](const std::string& c, double d, double attendu) {
    return Cas{c.c_str(), {S(d), S(0.1), S(1), S(0.5), S(3)}, {S(9)}, {attendu}};
  };
  const std::string abs0 = cles + " { Abs= 0 }";
  verifieTable({cas(cles, 0.5, 0.1), cas(cles, 2, 0.3), cas(cles, 5, 0.5), cas(cles, -2, 0.3), cas(abs0, -2, 0.1),
                cas(cles, 1, 0.1), cas(cles, 3, 0.5)},
               1e-15);
  // A negative size is written, with a warning line.
  std::unique_ptr<ItemSolveur> it = item(cles);
  testing::internal::CaptureStdout();
  EXPECT_EQ(valeurs(calcule(*it, {S(0.75), S(1), S(0), S(-1), S(1)}, {S(9)})), std::vector<double>{-0.5});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a = -2  b = 1 dist = 0.75\n");
}

TEST(ItemsTailles, Courbure)
{
  // d0 = 1, d1 = 3, F1 = 0.5 (flat), F0 = 0.1 (infinite curvature), Fm = 0.3
  // at the reference curvature w = 2.
  const auto entrees = [](double distance, double kappa) {
    return std::vector<Vue>{S(distance), S(1), S(3), S(kappa), S(0.5), S(0.1), S(0.3), S(2)};
  };
  const char* cles = "{ Type= ISTDMCourbure }";
  verifieTable({
    {cles, entrees(0.5, 0), {V({2, 4}), S(9)}, {1, 2, 0.5}},
    {cles, entrees(-0.5, -2), {V({2, 4}), S(9)}, {0.6, 1.2, 0.3}},
    // Halfway between d0 and d1 the factor is halfway to 1.
    {cles, entrees(2, 0), {V({2, 4}), S(9)}, {1.5, 3, 0.75}},
    // Beyond d1: nothing scaled, the factor 1.
    {cles, entrees(4, 0), {V({2, 4}), S(9)}, {2, 4, 1}},
    {cles, entrees(0.5, 0), {S(2)}, {1}},
  });
}

TEST(ItemsTailles, ParIntervalle)
{
  const char* cles = "{ Type= ISTailleDeMailleParametre }";
  const auto entrees = [](double p, double n) {
    return std::vector<Vue>{S(p), S(n), S(0), S(1), S(2), S(0.1), S(0.2), S(1)};
  };
  verifieTable({
    {cles, entrees(0.5, 2), {S(9)}, {0.1}},
    {cles, entrees(1, 2), {S(9)}, {0.2}},
    {cles, entrees(2, 2), {S(9)}, {1}},
    {cles, entrees(-0.5, 2), {S(9)}, {0.1}},
    {cles, entrees(0.5, 2.7), {S(9)}, {0.1}},
    // Below the first bound: the outside size.
    {cles, {S(0.5), S(1), S(1), S(2), S(0.3), S(4)}, {S(9)}, {4}},
  });
  std::unique_ptr<ItemSolveur> it = item(cles);
  testing::internal::CaptureStdout();
  EXPECT_EQ(valeurs(calcule(*it, {S(5), S(1), S(0), S(1), S(0.3), S(0)}, {S(9)})), std::vector<double>{0});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "stop\n");
}

// 1/h_t along the surface and 1/h_n across it, blended into 1/h_far.
TEST(ItemsMetriquesDistances, UneSurface)
{
  const char* cles = "{ Type= ISMetriqueDistance }";
  const auto entrees = [](std::vector<double> n, double distance) {
    return std::vector<Vue>{V(std::move(n)), S(0.1), S(0.5), S(distance), S(-1), S(3), S(2)};
  };
  verifieTable({
    {cles, entrees({0, 1}, 0.5), {T({9, 9, 9, 9})}, diag({2, 10})},
    {cles, entrees({0, 1}, -1), {T({9, 9, 9, 9})}, diag({2, 10})},
    {cles, entrees({0, 1}, 3), {T({9, 9, 9, 9})}, diag({0.5, 0.5})},
    {cles, entrees({0, 1}, -2), {T({9, 9, 9, 9})}, diag({1.25, 5.25})},
    {cles, entrees({1, 0, 0}, 0), {T(std::vector<double>(9, 9))}, diag({10, 2, 2})},
    {cles, entrees({1 / r2, 1 / r2}, 0), {T({9, 9, 9, 9})}, {6, 4, 4, 6}},
  });
}

// h_n = 0.1, d_min = 1, d_max = 3, h_far = 2: f = 1/h_n - 1/h_far = 9.5.
TEST(ItemsMetriquesDistances, PlusieursSurfaces)
{
  const double c10 = std::cos(M_PI / 18), s10 = std::sin(M_PI / 18);
  const double c5 = std::cos(M_PI / 36), s5 = std::sin(M_PI / 36);
  const std::vector<double> fusion = tenseur({{c5, s5}, {-s5, c5}}, {10, 0.5});
  const char* cles = "{ Type= ISMetriqueMultiDistances }";
  const auto deux = [](std::vector<double> n1, std::vector<double> n2, double d1, double d2) {
    return std::vector<Vue>{V(std::move(n1)), V(std::move(n2)), S(0.1), S(1), S(3), S(2), S(d1), S(d2)};
  };
  const std::vector<Vue> m2 = {T({9, 9, 9, 9})};
  const std::vector<Vue> m3 = {T(std::vector<double>(9, 9))};
  const auto trois = [](std::vector<double> n3) {
    return std::vector<Vue>{V({1, 0, 0}), V({0, 1, 0}), V(std::move(n3)), S(0.1), S(1), S(3), S(2),
                            S(0),         S(0.5),       S(0.2)};
  };
  const std::string condition = std::string(cles) + " { ChampCondition= 1 }";
  const std::string drapeaux = std::string(cles) + " { ChampsFlags= 1 }";
  const std::string isotrope = std::string(cles) + " { Isotrope= 1 }";
  const auto avec = [&](std::vector<Vue> e, std::vector<Vue> fin) {
    e.insert(e.end(), fin.begin(), fin.end());
    return e;
  };
  verifieTable(
    {
      // No surface within d_max.
      {cles, deux({1, 0}, {0, 1}, 3, -4), m2, diag({0.5, 0.5})},
      {cles, deux({1, 0}, {0, 1}, 0.5, -0.2), m2, diag({10, 10})},
      // Only the second within d_max, halfway: 9.5 / 2 across it.
      {cles, deux({1, 0}, {0, 1}, 5, 2), m2, diag({0.5, 5.25})},
      // The nearest surface gives the first direction and its blend: the
      // second, further one, is blended to a quarter.
      {cles, deux({1, 0}, {0, 1}, 2.5, 0.5), m2, diag({2.875, 10})},
      {cles, deux({0, 1}, {1, 0}, 0.5, 2.5), m2, diag({2.875, 10})},
      // Normals 10 degrees apart are merged along their sum (their
      // difference when they face each other).
      {cles, deux({1, 0}, {c10, s10}, 0, 0), m2, fusion},
      {cles, deux({1, 0}, {-c10, -s10}, 0, 0), m2, fusion},
      // Condition value 0 or negative: no surface.
      {condition.c_str(), avec(deux({1, 0}, {0, 1}, 0, 0), {S(0)}), m2, diag({0.5, 0.5})},
      {condition.c_str(), avec(deux({1, 0}, {0, 1}, 0, 0), {S(-1)}), m2, diag({0.5, 0.5})},
      {condition.c_str(), avec(deux({1, 0}, {0, 1}, 0, 5), {S(2)}), m2, diag({10, 0.5})},
      // Indicators: 0.999 is not 1.
      {drapeaux.c_str(), avec(deux({1, 0}, {0, 1}, 0, 0), {S(0.999), S(1)}), m2, diag({0.5, 10})},
      // Isotropic wherever a surface is selected, whatever its distance.
      {isotrope.c_str(), deux({1, 0}, {0, 1}, 2.9, 5), m2, diag({10, 10})},
      {isotrope.c_str(), deux({1, 0}, {0, 1}, 3, 5), m2, diag({0.5, 0.5})},
      // 3D: a third direction when the third normal leaves the plane of the
      // first two, none when it lies in it.
      {cles, trois({0, 0, 1}), m3, diag({10, 10, 10})},
      {cles, trois({1 / r2, 1 / r2, 0}), m3, diag({10, 10, 0.5})},
    },
    1e-13);
}

TEST(ItemsMetriquesDistances, Couches)
{
  // N_c = 10, L = 1, m0 = 1: N_c / L = 10 across the layer.
  const auto une = [](std::vector<double> n, double nc, double borne, double distance) {
    return std::vector<Vue>{V(std::move(n)), S(nc), S(1), S(borne), S(1), S(distance)};
  };
  const char* md = "{ Type= ISMetriqueMD_S }";
  const char* mdIso = "{ Type= ISMetriqueMD_S } { Isotrope= 1 }";
  const char* multi = "{ Type= ISMetriqueMultiMD_S }";
  const char* multiIso = "{ Type= ISMetriqueMultiMD_S } { Isotrope= 1 }";
  const auto deux = [](std::vector<double> n1, std::vector<double> n2, double borne, double d1, double d2) {
    return std::vector<Vue>{V(std::move(n1)), V(std::move(n2)), S(10), S(1), S(borne), S(1), S(d1), S(d2)};
  };
  const std::vector<Vue> m2 = {T({9, 9, 9, 9})};
  verifieTable(
    {
      {md, une({1, 0}, 10, 100, 0.2), m2, diag({10, 1})},
      {md, une({1, 0}, 10.7, 100, -0.2), m2, diag({10, 1})},
      {md, une({1, 0}, 10, 5, 0.2), m2, fois(diag({10, 1}), 5 / std::sqrt(101.0))},
      {md, une({1, 0}, 10, 100, 0.5), m2, diag({1, 1})},
      {mdIso, une({1, 0}, 10, 100, 0.2), m2, diag({10, 10})},
      {mdIso, une({1, 0}, 10, 100, 0.7), m2, diag({1, 1})},
      {md, une({1, 0, 0}, 10, 100, 0), {T(std::vector<double>(9, 9))}, diag({10, 1, 1})},
      // A normal of squared length 0.001 or less is never selected.
      {multi, deux({1, 0}, {0, 0.0316}, 100, 0.2, 0.1), m2, diag({10, 1})},
      {multi, deux({1, 0}, {0, 1}, 100, 0.2, 0.4), m2, diag({10, 10})},
      {multi, deux({1, 0}, {0, 1}, 100, 0.6, 0.5), m2, diag({1, 1})},
      {multiIso, deux({1, 0}, {0, 1}, 100, 0.6, 0.1), m2, diag({10, 10})},
      // The norm bound holds in every case, the empty selection included.
      {multi, deux({1, 0}, {0, 1}, 1, 0.6, 0.5), m2, diag({1 / r2, 1 / r2})},
    },
    1e-13);
}

// M1 = diag(1, 4), M2 = diag(4, 1) and the other pairs of each method.
TEST(ItemsMetriques, IntersectionParMethode)
{
  const auto paire = [](std::vector<double> a, std::vector<double> b) {
    return std::vector<Vue>{T(std::move(a)), T(std::move(b))};
  };
  const std::vector<Vue> sortie2 = {T({9, 9, 9, 9})};
  const std::vector<Vue> sortie3 = {T(std::vector<double>(9, 9))};
  const auto cles = [](int methode, const char* autres = "") {
    // A list: the texts stay where they are while it grows.
    static std::list<std::string> textes;
    textes.push_back("{ Type= ISIntersectionMetrique } { NbChampParametre= 2 } { Methode= " + std::to_string(methode) +
                     " } " + autres);
    return textes.back().c_str();
  };
  const double r85 = std::sqrt(8.5);
  const std::vector<double> a = diag({1, 4}), b = diag({4, 1});
  verifieTable(
    {
      {cles(1), paire(a, b), sortie2, diag({2.5, 2.5})},
      {cles(1, "{ Coefficients= 3 1 }"), paire(a, b), sortie2, diag({1.75, 3.25})},
      {cles(2, "{ Exposant= 1 }"), paire(a, b), sortie2, diag({2.5, 2.5})},
      {cles(2, "{ Exposant= 2 }"), paire(a, b), sortie2, diag({r85, r85})},
      {cles(3), paire(a, b), sortie2, diag({4, 4})},
      {"{ Type= ISIntersectionMetrique } { NbChampParametre= 2 }", paire(a, b), sortie2, diag({4, 4})},
      {cles(3), paire({2, 1, 1, 3}, {2, 1, 1, 3}), sortie2, {2, 1, 1, 3}},
      {cles(4), paire(a, b), sortie2, diag({4, 16})},
      {cles(4), paire(a, diag({0.5, 2})), sortie2, a},
      {cles(5), paire({2, 1, 1, 3}, {2, 1, 1, 3}), sortie2, {2, 1, 1, 3}},
      {cles(5), paire(a, b), sortie2, diag({4, 4})},
      {cles(7), paire(a, b), sortie2, {0, 0, 0, 0}},
      // 3D, and 1D where method 4 keeps the ratio below 1.
      {cles(3), paire(diag({1, 4, 9}), diag({9, 1, 4})), sortie3, diag({9, 4, 9})},
      {cles(4), paire(diag({1, 4, 9}), diag({9, 1, 4})), sortie3, diag({9, 36, 81})},
      {cles(3), paire({2}, {1}), {S(9)}, {2}},
      {cles(4), paire({2}, {1}), {S(9)}, {1}},
    },
    1e-12);
}

namespace {

using Matrice3 = std::vector<double>;

// P^-T diag(w) P^-1: the metric whose lengths along the columns p_b of P
// are w_b, those directions being conjugate.
Matrice3 metriqueSurBase(const Matrice<double>& p, const std::vector<double>& w)
{
  const std::uint32_t d = p.ordre();
  Matrice<double> inverse = p;
  inverse.calculeDeterminant();
  MatriceInverse(inverse);
  Matrice<double> dd(d);
  for (std::uint32_t i = 0; i < d; ++i) *dd.element(i * d + i) = w[i];
  const Matrice<double> m = inverse.Transposee() * dd * inverse;
  return Matrice3(m.element(0), m.element(0) + d * d);
}

double plusPetiteValeurPropre(Matrice3 m)
{
  const int d = static_cast<int>(std::lround(std::sqrt(static_cast<double>(m.size()))));
  std::vector<double> l(static_cast<std::size_t>(d));
  EXPECT_EQ(valeursPropresSymetriques(d, m.data(), l.data(), false), 0);
  return l[0];
}

} // namespace

// Non-coaxial pairs in 2D and 3D: along the common directions the result's
// length is the larger of the two, the result contains both metrics
// (R - M1 and R - M2 positive semi-definite), and method 3 does not depend
// on the order of its inputs.
TEST(ItemsMetriques, IntersectionDePairesTournees)
{
  struct Paire {
    std::vector<double> p; // the common directions, as columns
    std::vector<double> w1, w2;
  };
  const std::vector<Paire> cas = {
    {{1, 0.3, 0.2, 1}, {1, 4}, {3, 2}},
    {{1, 0.3, -0.2, 0.1, 2, 0.4, 0.5, -0.6, 1.5}, {1, 9, 0.25}, {4, 2, 0.5}},
  };
  for (const Paire& c : cas) {
    const std::uint32_t d = static_cast<std::uint32_t>(c.w1.size());
    SCOPED_TRACE(d);
    Matrice<double> p(d);
    std::copy(c.p.begin(), c.p.end(), p.element(0));
    const Matrice3 m1 = metriqueSurBase(p, c.w1), m2 = metriqueSurBase(p, c.w2);
    std::vector<double> max(d);
    for (std::uint32_t b = 0; b < d; ++b) max[b] = std::max(c.w1[b], c.w2[b]);
    const Matrice3 attendu = metriqueSurBase(p, max);

    const auto intersection = [&](int methode, const Matrice3& a, const Matrice3& b) {
      std::unique_ptr<ItemSolveur> it =
        item("{ Type= ISIntersectionMetrique } { NbChampParametre= 2 } { Methode= " + std::to_string(methode) + " }");
      return valeurs(calcule(*it, {T(a), T(b)}, {T(Matrice3(d * d, 9))}));
    };
    const Matrice3 r = intersection(3, m1, m2);
    const Matrice3 rInverse = intersection(3, m2, m1);
    for (std::size_t k = 0; k < r.size(); ++k) {
      EXPECT_NEAR(r[k], attendu[k], 1e-11) << "value " << k;
      EXPECT_NEAR(rInverse[k], r[k], 1e-11) << "value " << k;
    }
    for (std::uint32_t b = 0; b < d; ++b) {
      double q = 0.0;
      for (std::uint32_t i = 0; i < d; ++i)
        for (std::uint32_t j = 0; j < d; ++j) q += c.p[i * d + b] * r[i * d + j] * c.p[j * d + b];
      EXPECT_NEAR(q, max[b], 1e-11) << "direction " << b;
    }
    // Method 4 contains both as well.
    for (const Matrice3& resultat : {r, intersection(4, m1, m2)})
      for (const Matrice3* m : {&m1, &m2}) {
        Matrice3 ecart = resultat;
        for (std::size_t k = 0; k < ecart.size(); ++k) ecart[k] -= (*m)[k];
        EXPECT_GE(plusPetiteValeurPropre(ecart), -1e-10);
      }
  }
}

namespace {

// The refusals, one parameterised case each so that the death tests spread
// over the parts of the program.
const std::vector<Refus>& refusMetriques()
{
  const char* polaire = "{ Type= ISMetriquePolaireSpherique } { Dimension= 2 } { TaillesDeMaille= 1 1 } { Centre= 0 0 }";
  const char* intersection = "{ Type= ISIntersectionMetrique } { NbChampParametre= 2 }";
  const std::vector<Vue> m2 = {T({1, 0, 0, 1})};
  static const std::vector<Refus> refus = {
    // Keys.
    {"{ Type= ISMetriquePolaireSpherique } { TaillesDeMaille= 1 1 } { Centre= 0 0 }", {}, {},
     "Probleme : ISMetrique sans mot-clef Dimension"},
    {"{ Type= ISMetriqueDiagonale } { Dimension= 2 }", {}, {},
     "Probleme : Pas de mot cle TaillesDeMaille dans ISMetrique !"},
    {"{ Type= ISMetriquePolaireSpherique } { Dimension= 2 } { TaillesDeMaille= 1 1 }", {}, {},
     "Pas de mot cle Centre ou Repere dans ISMetrique !"},
    {"{ Type= ISMetriqueCylindrique } { Dimension= 3 } { TaillesDeMaille= 1 1 1 } { Centre= 0 0 0 }", {}, {},
     "Probleme : Pas de mot cle Axes dans ISMetriqueCylindrique !"},
    {"{ Type= ISMetriqueCylindrique } { Dimension= 2 } { TaillesDeMaille= 1 1 } { Centre= 0 0 } { Axes= 0 1 }", {}, {},
     "Erreur : ISMetriqueCylindrique : la cle Dimension vaut 2, il faut 3"},
    {"{ Type= ISMetriqueCylindrique } { Dimension= 3 } { TaillesDeMaille= 1 1 1 } { Centre= 0 0 0 } { Axes= 0 0 0 }",
     {}, {}, "Erreur : ISMetriqueCylindrique : l'axe de la cle Axes est nul"},
    {"{ Type= ISMetriqueDiagonale } { Dimension= 4 } { TaillesDeMaille= 1 1 1 1 }", {}, {},
     "Erreur : ISMetriqueDiagonale : la cle Dimension vaut 4, il faut 1, 2 ou 3"},
    {"{ Type= ISMetriquePolaireSpherique } { Dimension= 3 } { TaillesDeMaille= 1 1 } { Centre= 0 0 0 }", {}, {},
     "Erreur : la cle TaillesDeMaille du modele ISMetriquePolaireSpherique ne contient pas les 3 valeurs"},
    {"{ Type= ISIntersectionMetrique } { NbChampParametre= 2 } { Methode= 2 }", {}, {},
     "Probleme dans ISIntersectionMetrique :\n\tLa methode 2 desiree necessite une cle Exposant!"},
    {"{ Type= ISIntersectionMetrique } { Methode= 1 }", {}, {}, "ISIntersectionMetrique defini sans cle NbChampParametre!"},
    // View layouts, checked before the first entry.
    {polaire, {V({1}), S(1)}, m2, "Erreur : l'item ISMetriquePolaireSpherique : le champ parametre 0 a 1 composantes, il en faut 2"},
    {polaire, {V({1, 1}), S(1)}, {S(0)}, "Erreur : l'item ISMetriquePolaireSpherique : le champ solution 0 a 1 composantes, il en faut 4"},
    {"{ Type= ISTailleDeMailleSelonDistance }", {S(1), S(1), S(1), S(1)}, {S(0)},
     "Erreur : l'item ISTailleDeMailleSelonDistance attend 5 champs parametres, il en a 4"},
    {"{ Type= ISTailleDeMailleParametre }", {S(1), S(1), S(0), S(1), S(2), S(1), S(1)}, {S(0)},
     "Erreur : l'item ISTailleDeMailleParametre attend 2n \\+ 4 champs parametres avec n >= 1 intervalles, il en a 7"},
    {"{ Type= ISTailleDeMailleParametre }", {S(1), S(1), S(0), S(1)}, {S(0)},
     "Erreur : l'item ISTailleDeMailleParametre attend 2n \\+ 4 champs parametres avec n >= 1 intervalles, il en a 4"},
    // The interval count of the entry: 0 once truncated, or not the one the
    // inputs give.
    {"{ Type= ISTailleDeMailleParametre }", {S(1), S(0.5), S(0), S(2), S(1), S(1)}, {S(0)},
     "Le nombre d'intervale défini est 0 !!!"},
    {"{ Type= ISTailleDeMailleParametre }", {S(1), S(-0.9), S(0), S(2), S(1), S(1)}, {S(0)},
     "Le nombre d'intervale défini est 0 !!!"},
    {"{ Type= ISTailleDeMailleParametre }", {S(1), S(2), S(0), S(2), S(1), S(1)}, {S(0)},
     "Erreur : l'item ISTailleDeMailleParametre : 2 intervalles annonces, les 6 champs parametres en donnent 1"},
    {"{ Type= ISMetriqueDistance }", {V({0, 1}), S(1), S(1), S(1), S(1), S(1)}, m2,
     "Erreur : l'item ISMetriqueDistance attend 7 champs parametres, il en a 6"},
    {"{ Type= ISMetriqueDistance }", {V({0, 1, 0, 0}), S(1), S(1), S(1), S(1), S(1), S(1)}, m2,
     "Erreur : l'item ISMetriqueDistance : la normale \\(champ parametre 0\\) a 4 composantes"},
    {"{ Type= ISMetriqueMD_S }", {V({0, 1}), S(1), S(1), S(1), S(1), S(1), S(1)}, m2,
     "Erreur : l'item ISMetriqueMD_S attend 6 champs parametres, il en a 7"},
    {"{ Type= ISMetriqueMultiDistances }", {V({0, 1}), V({1, 0}), S(1), S(1), S(1), S(1), S(1)}, m2,
     "Erreur : l'item ISMetriqueMultiDistances attend 2K \\+ 4 champs parametres pour K >= 1 surfaces, il en a 7"},
    {"{ Type= ISMetriqueMultiMD_S } { ChampsFlags= 1 } { ChampCondition= 1 }",
     {V({0, 1}), V({1, 0}), S(1), S(1), S(1), S(1), S(1), S(1), S(1), S(1)}, m2,
     "Erreur : l'item ISMetriqueMultiMD_S attend 3K \\+ 5 champs parametres pour K >= 1 surfaces, il en a 10"},
    {"{ Type= ISMetriqueMultiDistances }", {V({0, 1}), V({1}), S(1), S(1), S(1), S(1), S(1), S(1)}, m2,
     "Erreur : l'item ISMetriqueMultiDistances : le champ parametre 1 a 1 composantes, il en faut 2"},
    {intersection, {T({1, 0, 0, 1})}, m2, "Erreur : l'item ISIntersectionMetrique attend 2 champs parametres"},
    {intersection, {V({1, 0, 0}), V({1, 0, 0})}, {V({0, 0, 0})},
     "Erreur : l'item ISIntersectionMetrique : le champ parametre 0 a 3 composantes"},
    {intersection, {T({1, 0, 0, 1}), T(std::vector<double>(9, 1))}, m2,
     "Erreur : l'item ISIntersectionMetrique : le champ parametre 1 a 9 composantes, il en faut 4"},
    {intersection, {T({1, 0, 0, 1}), T({1, 0, 0, 1})}, {T(std::vector<double>(9, 1))},
     "Erreur : l'item ISIntersectionMetrique : le champ solution 0 a 9 composantes, il en faut 4"},
    // A first metric that is not positive definite.
    {intersection, {T({1, 0, 0, -1}), T({1, 0, 0, 1})}, m2,
     "Erreur : ISIntersectionMetrique : la premiere metrique n'est pas definie positive \\(methode 3\\)"},
    {"{ Type= ISIntersectionMetrique } { NbChampParametre= 2 } { Methode= 4 }", {T({0, 0, 0, 1}), T({1, 0, 0, 1})}, m2,
     "Erreur : ISIntersectionMetrique : la premiere metrique n'est pas definie positive \\(methode 4\\)"},
    {"{ Type= ISIntersectionMetrique } { NbChampParametre= 2 } { Methode= 2 } { Exposant= 0.5 }",
     {T({1, 0, 0, -1}), T({1, 0, 0, 1})}, m2,
     "Erreur : ISIntersectionMetrique : une metrique n'est pas definie positive \\(puissance 0.5\\)"},
  };
  return refus;
}

class RefusMetriques : public testing::TestWithParam<std::size_t>
{
};

} // namespace

TEST_P(RefusMetriques, FinDuCalcul) { verifieRefus({refusMetriques()[GetParam()]}); }

INSTANTIATE_TEST_SUITE_P(ItemsMetriques, RefusMetriques, testing::Range<std::size_t>(0, refusMetriques().size()));
