// The fibre-orientation items on views of hand-made values, built from a
// keyword block as the pointwise model builds them: their places in the
// start-up listing, the closures against the identities they must keep
// exactly, the orthotropic closure against a plain rotation of its own
// principal tensor, diagonalisation and correction against the tensors they
// come from, round trips between the rotation representations, the rigid
// rotations, and the layouts and keys refused with status 1.
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"

#include "utilitaires/Lapack.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace essai;

namespace {

const double pi = 4.0 * std::atan(1.0);

using M3 = std::array<double, 9>;

M3 produit(const M3& a, const M3& b)
{
  M3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[3 * i + j] += a[3 * i + k] * b[3 * k + j];
  return r;
}

M3 transposee(const M3& a)
{
  M3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[3 * i + j] = a[3 * j + i];
  return r;
}

// The rotation by t about the unit axis u (Rodrigues' formula).
M3 rotation(std::array<double, 3> u, double t)
{
  const double n = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  for (double& x : u) x /= n;
  const double c = std::cos(t), s = std::sin(t);
  M3 r{};
  const M3 croix = {0, -u[2], u[1], u[2], 0, -u[0], -u[1], u[0], 0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[3 * i + j] = (i == j ? c : 0.0) + (1 - c) * u[i] * u[j] + s * croix[3 * i + j];
  return r;
}

// Q diag(l) Q^T.
M3 tenseur(const M3& Q, std::array<double, 3> l)
{
  const M3 D = {l[0], 0, 0, 0, l[1], 0, 0, 0, l[2]};
  return produit(produit(Q, D), transposee(Q));
}

std::vector<double> vec(const M3& m) { return std::vector<double>(m.begin(), m.end()); }

std::vector<double> compact3(const M3& a) { return {a[0], a[1], a[2], a[4], a[5], a[8]}; }

// Outputs that start at 77, so that what an item leaves is seen.
std::vector<Vue> remplies(std::vector<unsigned> tailles)
{
  std::vector<Vue> r;
  for (unsigned n : tailles) r.push_back(n == 1 ? S(77) : V(std::vector<double>(n, 77.0)));
  return r;
}

std::vector<double> evalue(const std::string& cles, std::vector<Vue> entrees, std::vector<Vue> sorties)
{
  std::unique_ptr<ItemSolveur> it = item(cles);
  EXPECT_TRUE(it) << cles;
  if (!it) return {};
  return valeurs(calcule(*it, std::move(entrees), std::move(sorties)));
}

void egaux(const std::vector<double>& a, const std::vector<double>& b, double tolerance, const std::string& quoi)
{
  ASSERT_EQ(a.size(), b.size()) << quoi;
  for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], tolerance) << quoi << ", value " << k;
}

TEST(ItemsFibres, PlacesDansLeCatalogue)
{
  verifiePlaces(listingEnregistrement,
                {"ISRheologieContinue", "ISDiagonalisation", "ISCorrectionOrientation", "ISRaideurAnisotrope",
                 "ISBrouillon", "ISRheologieSinusoide", "ISRepresentationRotation", "ISMelangeProprieteThermique",
                 "ISViscositeTurbulente", "ISCalculVitesseRotation", "ISRotationGenerale", "ISMatriceRotation",
                 "ISVASelonDistribution", "ISTransposeTenseur", "ISRotationHPP", "ISChangementDeBase", "ISMaTC",
                 "ISMetriqueCoucheLimite", "ISOrientationPomPomShear", "ISExpBetaT",
                 "ISContributionAnisotropeFibres", "ISIsayev", "ISTermeSourceReaction", "ISFermetureLineaire",
                 "ISFermetureQuadratique", "ISFermetureHybride", "ISFermetureNaturelle", "ISFermetureOrthotrope",
                 "ISFulcher", "ISHalpinTsai", "ISEshelby", "ISMoriTanaka", "ISTendonEtWeng", "ISScharpery",
                 "ISLevin", "ISEnthalpieTemperature"});
  // The viscosity laws come between ISFulcher and ISHalpinTsai.
  const std::size_t fulcher = listingEnregistrement.find("ItemSolveur : ISFulcher\n");
  const std::size_t lois = listingEnregistrement.find("LoisVisqueuses : PapanastasiouNLArrhenius\n");
  const std::size_t halpin = listingEnregistrement.find("ItemSolveur : ISHalpinTsai\n");
  EXPECT_LT(fulcher, lois);
  EXPECT_LT(lois, halpin);
}

// --- Closures -------------------------------------------------------------------

const char* const fermetures[] = {"ISFermetureLineaire", "ISFermetureQuadratique", "ISFermetureHybride",
                                  "ISFermetureOrthotrope"};

std::string type(const char* nom) { return std::string("{ Type= ") + nom + " }"; }

// A (i, j, k, l) of a closure's 81 or 16 values.
double composante(const std::vector<double>& A, int n, int i, int j, int k, int l)
{
  return A[static_cast<std::size_t>((i * n + j) * n * n + k * n + l)];
}

TEST(ItemsFibres, FermeturesIsotropesEtAlignees)
{
  const M3 iso = {1.0 / 3, 0, 0, 0, 1.0 / 3, 0, 0, 0, 1.0 / 3};
  const M3 aligne = {1, 0, 0, 0, 0, 0, 0, 0, 0};
  // The isotropic tensor closes into the isotropic fourth-order tensor:
  // 1/5 on (i,i,i,i), 1/15 on the three pairings of two indices.
  for (const char* nom : {"ISFermetureLineaire", "ISFermetureHybride", "ISFermetureOrthotrope"}) {
    SCOPED_TRACE(nom);
    const double tolerance = std::string(nom) == "ISFermetureOrthotrope" ? 1e-5 : 1e-14;
    const std::vector<double> A = evalue(type(nom), {T(vec(iso))}, remplies({81}));
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) {
            const double attendu =
              ((i == j && k == l) + (i == k && j == l) + (i == l && j == k)) / 15.0;
            EXPECT_NEAR(composante(A, 3, i, j, k, l), attendu, tolerance) << i << j << k << l;
          }
  }
  // Aligned fibres: det(a) = 0, so the hybrid closure is the quadratic one,
  // exactly, and the orthotropic fit gives the same within its fit.
  const std::vector<double> quadratique = evalue(type("ISFermetureQuadratique"), {T(vec(aligne))}, remplies({81}));
  std::vector<double> attendu(81, 0.0);
  attendu[0] = 1.0;
  egaux(quadratique, attendu, 0.0, "quadratique");
  egaux(evalue(type("ISFermetureHybride"), {T(vec(aligne))}, remplies({81})), attendu, 0.0, "hybride");
  egaux(evalue(type("ISFermetureOrthotrope"), {T(vec(aligne))}, remplies({81})), attendu, 1e-5, "orthotrope");
  // Two dimensions, isotropic: the linear and the natural closures agree.
  for (const char* nom : {"ISFermetureLineaire", "ISFermetureNaturelle", "ISFermetureHybride"}) {
    const std::vector<double> A = evalue(type(nom), {T({0.5, 0, 0, 0.5})}, remplies({16}));
    EXPECT_NEAR(composante(A, 2, 0, 0, 0, 0), 3.0 / 8, 1e-15) << nom;
    EXPECT_NEAR(composante(A, 2, 0, 0, 1, 1), 1.0 / 8, 1e-15) << nom;
    EXPECT_NEAR(composante(A, 2, 0, 1, 0, 1), 1.0 / 8, 1e-15) << nom;
    EXPECT_NEAR(composante(A, 2, 0, 0, 0, 1), 0.0, 1e-15) << nom;
  }
  // The tensor held in a vector field of N^2 components (a vector view has
  // no determinant of its own): the same closures.
  const std::vector<double> b = {0.7, 0.1, 0.1, 0.3};
  for (const char* nom : {"ISFermetureNaturelle", "ISFermetureHybride"})
    egaux(evalue(type(nom), {V(b)}, remplies({16})), evalue(type(nom), {T(b)}, remplies({16})), 0.0, nom);
}

// Every closure keeps A_ijkk = a_ij for a tensor of unit trace: contracted
// with the identity it gives a back (the natural one in two dimensions).
TEST(ItemsFibres, ContractionRendLeTenseur)
{
  const M3 Q = produit(rotation({1, 2, 3}, 0.7), rotation({0, 1, -1}, 1.9));
  const M3 identite = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (const std::array<double, 3>& l : {std::array<double, 3>{0.6, 0.3, 0.1}, std::array<double, 3>{0.9, 0.05, 0.05},
                                         std::array<double, 3>{0.45, 0.45, 0.1}}) {
    const M3 a = tenseur(Q, l);
    for (const char* nom : fermetures) {
      const std::vector<double> r = evalue(type(nom), {T(vec(a)), T(vec(identite))}, remplies({81, 9}));
      ASSERT_EQ(r.size(), 90u);
      egaux(std::vector<double>(r.begin() + 81, r.end()), vec(a), 1e-12, nom);
    }
  }
  const std::vector<double> a2 = {0.7, 0.2, 0.2, 0.3};
  for (const char* nom : {"ISFermetureLineaire", "ISFermetureQuadratique", "ISFermetureHybride", "ISFermetureNaturelle"}) {
    const std::vector<double> r = evalue(type(nom), {T(a2), T({1, 0, 0, 1})}, remplies({16, 4}));
    egaux(std::vector<double>(r.begin() + 16, r.end()), a2, 1e-15, nom);
  }
  // With one output the second input is neither needed nor read.
  EXPECT_EQ(evalue(type("ISFermetureQuadratique"), {T(a2)}, remplies({16})).size(), 16u);
}

// The orthotropic closure is frame-indifferent: closing Q a Q^T gives the
// closure of a turned by Q, here by the plain 81 x 81 sum.
TEST(ItemsFibres, FermetureOrthotropeIndifferenteAuRepere)
{
  const M3 diagonal = {0.6, 0, 0, 0, 0.3, 0, 0, 0, 0.1};
  const std::vector<double> principal = evalue(type("ISFermetureOrthotrope"), {T(vec(diagonal))}, remplies({81}));
  // In its own frame only the (i,i,j,j)-type components are not zero.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l)
          if (!((i == j && k == l) || (i == k && j == l) || (i == l && j == k))) {
            EXPECT_EQ(composante(principal, 3, i, j, k, l), 0.0) << i << j << k << l;
          }
  std::mt19937 aleatoire(135);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int essai = 0; essai < 4; ++essai) {
    const M3 Q = rotation({u(aleatoire), u(aleatoire), u(aleatoire)}, 3 * u(aleatoire));
    const M3 a = produit(produit(Q, diagonal), transposee(Q));
    const std::vector<double> A = evalue(type("ISFermetureOrthotrope"), {T(vec(a))}, remplies({81}));
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) {
            double v = 0;
            for (int m = 0; m < 3; ++m)
              for (int n = 0; n < 3; ++n)
                for (int o = 0; o < 3; ++o)
                  for (int p = 0; p < 3; ++p)
                    v += Q[3 * i + m] * Q[3 * j + n] * Q[3 * k + o] * Q[3 * l + p] * composante(principal, 3, m, n, o, p);
            EXPECT_NEAR(composante(A, 3, i, j, k, l), v, 1e-12) << essai << ": " << i << j << k << l;
          }
  }
}

TEST(ItemsFibres, FermetureNaturelleEnTroisDimensions)
{
  // Printed at every entry; the two-dimensional formula still applied.
  std::unique_ptr<ItemSolveur> it = item(type("ISFermetureNaturelle"));
  ASSERT_TRUE(it);
  testing::internal::CaptureStdout();
  std::vector<double> A;
  for (int fois = 0; fois < 2; ++fois)
    A = valeurs(calcule(*it, {T({1.0 / 3, 0, 0, 0, 1.0 / 3, 0, 0, 0, 1.0 / 3})}, remplies({81})));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "La Cloture Naturelle 2D ne convient pas pour cette dimension\n"
                                                    "La Cloture Naturelle 2D ne convient pas pour cette dimension\n");
  EXPECT_NEAR(composante(A, 3, 0, 0, 0, 0), 1.0 / 27 / 2 + 1.0 / 9, 1e-15);
}

// --- Diagonalisation and correction -------------------------------------------------

TEST(ItemsFibres, DiagonalisationRendLeTenseur)
{
  const M3 Q = produit(rotation({1, -2, 0.5}, 1.1), rotation({0.3, 1, 1}, -0.4));
  for (const std::array<double, 3>& l : {std::array<double, 3>{0.2, 3.0, -1.5}, std::array<double, 3>{2.0, 1.0, 2.0},
                                         std::array<double, 3>{1.0, 1.0, 1.0}}) {
    M3 a = tenseur(Q, l);
    // Only the symmetric part counts.
    M3 t = a;
    t[1] += 0.25;
    t[3] -= 0.25;
    for (const char* cles : {"{ Type= ISDiagonalisation } { Dimension= 3 }",
                             "{ Type= ISDiagonalisation } { Dimension= 3 } { Normalisation= 1 }"}) {
      const std::vector<double> r = evalue(cles, {T(vec(t))}, remplies({3, 9}));
      ASSERT_EQ(r.size(), 12u);
      EXPECT_GE(r[0], r[1]);
      EXPECT_GE(r[1], r[2]);
      // sum_r lambda_r e_r e_r^T, e_r = row r.
      M3 somme{};
      for (int q = 0; q < 3; ++q)
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) somme[3 * i + j] += r[q] * r[3 + 3 * q + i] * r[3 + 3 * q + j];
      egaux(vec(somme), vec(a), 1e-13, cles);
      // Orthonormal rows.
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) {
          double s = 0;
          for (int i = 0; i < 3; ++i) s += r[3 + 3 * p + i] * r[3 + 3 * q + i];
          EXPECT_NEAR(s, p == q ? 1.0 : 0.0, 1e-13) << p << q;
        }
    }
    // One output: the largest eigenvalue alone.
    const std::vector<double> seule = evalue("{ Type= ISDiagonalisation } { Dimension= 3 }", {T(vec(t))}, remplies({1}));
    EXPECT_NEAR(seule.at(0), std::max({l[0], l[1], l[2]}), 1e-13);
  }
  // Equal eigenvalues keep the solver's order: the diagonal keeps its axes.
  const std::vector<double> r = evalue("{ Type= ISDiagonalisation } { Dimension= 2 }", {T({1, 0, 0, 1})}, remplies({2, 4}));
  egaux(r, {1, 1, 1, 0, 0, 1}, 0.0, "equal eigenvalues");
}

TEST(ItemsFibres, CorrectionOrientation)
{
  const M3 Q = produit(rotation({2, 1, 0}, 0.8), rotation({0, 0, 1}, 0.3));
  const std::string cles = "{ Type= ISCorrectionOrientation } { Dimension= 3 }";
  struct Cas {
    std::array<double, 3> l, corrige;
    double s;
  };
  const std::vector<Cas> cas = {
    // Admissible: unchanged.
    {{0.6, 0.3, 0.1}, {0.6, 0.3, 0.1}, 1.0},
    // A negative eigenvalue is set to 0, the others rescaled to unit trace.
    {{0.7, 0.5, -0.2}, {0.7 / 1.2, 0.5 / 1.2, 0.0}, 1.2},
    // Above 1: clamped to 1.
    {{1.4, 0.1, -0.3}, {1 / 1.1, 0.1 / 1.1, 0.0}, 1.1},
    // All at or below 0: the zero tensor, s = 1.
    {{-0.1, -0.2, -0.05}, {0, 0, 0}, 1.0},
  };
  for (const Cas& c : cas) {
    const std::vector<double> r = evalue(cles, {Y(compact3(tenseur(Q, c.l)))}, remplies({6, 1, 1, 1}));
    ASSERT_EQ(r.size(), 9u);
    const M3 attendu = tenseur(Q, c.corrige);
    egaux(std::vector<double>(r.begin(), r.begin() + 6), compact3(attendu), 1e-14, "corrected tensor");
    EXPECT_NEAR(r[6], c.s, 1e-14);
    EXPECT_NEAR(r[7], std::max({c.corrige[0], c.corrige[1], c.corrige[2]}), 1e-14);
    double ecart = 0;
    for (double x : c.corrige) ecart += (x - 1.0 / 3) * (x - 1.0 / 3);
    EXPECT_NEAR(r[8], std::sqrt(ecart), 1e-14);
  }
  // The zero tensor lies 1/sqrt(d) from isotropy; the isotropic one at 0.
  EXPECT_NEAR(evalue(cles, {Y({0, 0, 0, 0, 0, 0})}, remplies({6, 1, 1, 1})).at(8), 1 / std::sqrt(3.0), 1e-15);
  EXPECT_NEAR(evalue("{ Type= ISCorrectionOrientation } { Dimension= 2 }", {Y({0.5, 0, 0.5})}, remplies({3, 1, 1, 1})).at(5),
              0.0, 1e-15);
}

// An isotropic material (E1 = E2, nu12 = nu23, G12 = E / (2 (1 + nu))) has
// the isotropic stiffness whatever the orientation.
TEST(ItemsFibres, RaideurAnisotropeIsotrope)
{
  const double E = 3.0, nu = 0.3, mu = E / (2 * (1 + nu)), lambda = E * nu / ((1 + nu) * (1 - 2 * nu));
  const M3 a = tenseur(rotation({1, 1, 0.2}, 0.6), {0.7, 0.2, 0.1});
  const std::vector<Vue> entrees = {Y(compact3(a)), S(E), S(E), S(nu), S(nu), S(mu)};
  const std::vector<double> plein =
    evalue("{ Type= ISRaideurAnisotrope } { Dimension= 3 } { Symetrique= 0 }", entrees, remplies({81}));
  ASSERT_EQ(plein.size(), 81u);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l)
          EXPECT_NEAR(plein[static_cast<std::size_t>(i + 3 * j + 9 * k + 27 * l)],
                      lambda * (i == j && k == l) + mu * ((i == k && j == l) + (i == l && j == k)), 1e-13)
            << i << j << k << l;
  // Compact: 36 values, the off-diagonal rows (pairs 01, 02, 12) doubled.
  const std::vector<double> compact =
    evalue("{ Type= ISRaideurAnisotrope } { Dimension= 3 } { Symetrique= 1 }", entrees, remplies({36}));
  ASSERT_EQ(compact.size(), 36u);
  for (int q = 0; q < 6; ++q)
    for (int p = 0; p < 6; ++p) {
      const bool qd = q == 0 || q == 3 || q == 5, pd = p == 0 || p == 3 || p == 5;
      double attendu = 0;
      if (q == p) attendu = qd ? lambda + 2 * mu : 2 * mu;
      else if (qd && pd) attendu = lambda;
      EXPECT_NEAR(compact[static_cast<std::size_t>(q * 6 + p)], attendu, 1e-13) << q << p;
    }
}

// --- Rotation representations -------------------------------------------------------

const char* const representations[] = {"RotMatrix", "EulerAngles", "EulerAxeAngle", "Quaternions",
                                       "RodriguesParameters"};
const unsigned tailles[] = {9, 3, 4, 4, 3};

std::string conversion(const char* depuis, const std::string& autres)
{
  return std::string("{ Type= ISRepresentationRotation } { RepInitiale= ") + depuis + " } " + autres;
}

// Every representation of R, in the order of the table, then each turned
// back into a matrix, on random rotations, in radians and in degrees.
TEST(ItemsFibres, AllersRetoursEntreRepresentations)
{
  std::mt19937 aleatoire(7);
  std::uniform_real_distribution<double> u(-1, 1);
  for (const char* degre : {"", "{ Degre= 1 }"}) {
    std::string toutes = degre;
    for (const char* r : representations) toutes += std::string(" { ") + r + "= 1 }";
    for (int essai = 0; essai < 6; ++essai) {
      const M3 R = rotation({u(aleatoire), u(aleatoire), u(aleatoire)}, 0.1 + 2.9 * std::fabs(u(aleatoire)));
      const std::vector<double> formes =
        evalue(conversion("RotMatrix", toutes), {V(vec(R))}, remplies({9, 3, 4, 4, 3}));
      ASSERT_EQ(formes.size(), 23u);
      egaux(std::vector<double>(formes.begin(), formes.begin() + 9), vec(R), 0.0, "matrix");
      std::size_t debut = 9;
      for (int f = 1; f < 5; ++f) {
        const std::vector<double> forme(formes.begin() + static_cast<long>(debut),
                                        formes.begin() + static_cast<long>(debut + tailles[f]));
        debut += tailles[f];
        const std::vector<double> retour =
          evalue(conversion(representations[f], std::string(degre) + " { RotMatrix= 1 }"), {V(forme)}, remplies({9}));
        egaux(retour, vec(R), 1e-12, std::string(representations[f]) + " " + degre);
        // The form given as input comes back as it was.
        const std::vector<double> meme = evalue(
          conversion(representations[f], std::string(degre) + " { " + representations[f] + "= 1 }"), {V(forme)},
          remplies({tailles[f]}));
        egaux(meme, forme, 1e-13, "same form");
      }
    }
  }
}

TEST(ItemsFibres, RotationsParticulieres)
{
  const std::string toutes = "{ RotMatrix= 1 } { EulerAxeAngle= 1 } { Quaternions= 1 } { RodriguesParameters= 1 }";
  // The null rotation.
  egaux(evalue(conversion("EulerAngles", toutes), {V({0, 0, 0})}, remplies({9, 4, 4, 3})),
        {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, 0.0, "identity");
  // A half turn about z, in degrees.
  const std::vector<double> demi = evalue(conversion("RotMatrix", "{ Degre= 1 } { EulerAxeAngle= 1 } { Quaternions= 1 }"),
                                          {V({-1, 0, 0, 0, -1, 0, 0, 0, 1})}, remplies({4, 4}));
  egaux(demi, {0, 0, 1, 180, 0, 0, 1, 0}, 1e-14, "half turn");
  // Euler angles (a, 0, b) through the matrix: (a + b, 0, 0).
  const M3 Rab = rotation({0, 0, 1}, 0.5 + 0.3);
  egaux(evalue(conversion("RotMatrix", "{ EulerAngles= 1 }"), {V(vec(Rab))}, remplies({3})), {0.8, 0, 0}, 1e-14, "a + b");
  // R33 = -1: Phi = pi, phi2 = 0, and phi1 rebuilds the matrix.
  const M3 retourne = produit(rotation({1, 0, 0}, pi), rotation({0, 0, 1}, 0.4));
  const std::vector<double> euler = evalue(conversion("RotMatrix", "{ EulerAngles= 1 }"), {V(vec(retourne))}, remplies({3}));
  EXPECT_NEAR(euler.at(1), pi, 1e-14);
  EXPECT_EQ(euler.at(2), 0.0);
  egaux(evalue(conversion("EulerAngles", "{ RotMatrix= 1 }"), {V(euler)}, remplies({9})), vec(retourne), 1e-14, "R33 -1");
  // The outputs follow the table's order, not the keys'.
  const std::vector<double> ordre = evalue(conversion("EulerAngles", "{ Quaternions= 1 } { RotMatrix= 1 }"),
                                           {V({0, 0, 0})}, remplies({9, 4}));
  egaux(ordre, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0, "order");
  // An axis-angle input in degrees: its axis normalised, its angle kept.
  egaux(evalue(conversion("EulerAxeAngle", "{ Degre= 1 } { EulerAxeAngle= 1 }"), {V({0, 0, 2, 90})}, remplies({4})),
        {0, 0, 1, 90}, 1e-14, "axis angle");
  // No output chosen: Euler angles, with a line.
  testing::internal::CaptureStdout();
  const std::vector<double> defaut = evalue(conversion("EulerAngles", ""), {V({0.1, 0.2, 0.3})}, remplies({3}));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Aucun choix concernant la representation en sortie: la sortie sera de type EulerAngles\n");
  egaux(defaut, {0.1, 0.2, 0.3}, 0.0, "default output");
}

// --- Rigid rotations ------------------------------------------------------------------

TEST(ItemsFibres, MatriceRotation)
{
  const std::string cles = "{ Type= ISMatriceRotation }";
  const std::array<double, 3> axe = {0.48, 0.6, 0.64};  // unit
  const double w = 1.3, t = 0.7;
  egaux(evalue(cles, {V({axe[0], axe[1], axe[2]}), S(w), S(t)}, remplies({9})), vec(rotation(axe, w * t)), 1e-15, "axis");
  egaux(evalue(cles, {V({0, 0, 1}), S(w), S(0)}, remplies({9})), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0, "identity");
  const std::vector<double> z3 = evalue(cles, {V({0, 0, 1}), S(w), S(t)}, remplies({9}));
  const std::vector<double> z2 = evalue(cles, {V({0, 0}), S(w), S(t)}, remplies({4}));
  egaux({z3[0], z3[1], z3[3], z3[4], z3[8]}, {z2[0], z2[1], z2[2], z2[3], 1.0}, 1e-15, "plane block");
  // The derivative in t against a centred difference; a flag of 0.7 is 0.
  for (const std::vector<double>& u : {std::vector<double>{axe[0], axe[1], axe[2]}, std::vector<double>{0, 0}}) {
    const unsigned n = static_cast<unsigned>(u.size() * u.size());
    const std::vector<double> d = evalue(cles, {V(u), S(w), S(t), S(1)}, remplies({n}));
    const double h = 1e-6;
    const std::vector<double> plus = evalue(cles, {V(u), S(w), S(t + h), S(0.7)}, remplies({n}));
    const std::vector<double> moins = evalue(cles, {V(u), S(w), S(t - h)}, remplies({n}));
    for (std::size_t k = 0; k < n; ++k) EXPECT_NEAR(d[k], (plus[k] - moins[k]) / (2 * h), 1e-8) << k;
  }
}

TEST(ItemsFibres, RotationGeneraleEtVitesse)
{
  const std::string cles = "{ Type= ISRotationGenerale }";
  const std::vector<double> S3 = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::vector<double> u = {0.48, 0.6, 0.64}, p = {1, -1, 2};
  // No angle: nothing moves.
  egaux(evalue(cles, {V({3, 4, 5}), T(S3), V(u), V(p), S(0)}, remplies({3, 9})),
        {3, 4, 5, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1e-15, "no angle");
  // A point of the axis stays; another turns about it, S' = R^T S.
  const std::vector<double> surAxe = {p[0] + 2 * u[0], p[1] + 2 * u[1], p[2] + 2 * u[2]};
  const std::vector<double> r = evalue(cles, {V(surAxe), T(S3), V(u), V(p), S(1.1)}, remplies({3, 9}));
  egaux(std::vector<double>(r.begin(), r.begin() + 3), surAxe, 1e-14, "point on the axis");
  const M3 R = rotation({u[0], u[1], u[2]}, 1.1);
  M3 s3;
  std::copy(S3.begin(), S3.end(), s3.begin());
  egaux(std::vector<double>(r.begin() + 3, r.end()), vec(produit(transposee(R), s3)), 1e-14, "tensor");
  // In the plane with a two-component point: x' = p + R (x - p); the same
  // as about (0, 0, 1) through (p, 0).
  const std::vector<double> plan = evalue(cles, {V({2, 1}), T({1, 2, 3, 4}), V({0, 0}), V({1, 1}), S(pi / 2)}, remplies({2, 4}));
  egaux({plan[0], plan[1]}, {1, 2}, 1e-15, "plane");
  const std::vector<double> plan3 =
    evalue(cles, {V({2, 1}), T({1, 2, 3, 4}), V({0, 0, 1}), V({1, 1, 0}), S(pi / 2)}, remplies({2, 4}));
  egaux(plan3, plan, 1e-15, "plane with three components");

  const std::string vitesse = "{ Type= ISCalculVitesseRotation }";
  // In the plane: orthogonal to x - c, of norm |w| |x - c|; the axis unread.
  egaux(evalue(vitesse, {V({3, 5}), V({9}), V({1, 1}), S(2)}, remplies({2})), {-8, 4}, 0.0, "plane velocity");
  egaux(evalue(vitesse, {V({1, 0, 0}), V({0, 0, 1}), V({0, 0, 0}), S(2)}, remplies({3})), {0, 2, 0}, 0.0, "velocity");
}

TEST(ItemsFibres, RotationHPPEtPomPom)
{
  const std::string hpp = "{ Type= ISRotationHPP }";
  // A symmetric gradient: no rotation.
  egaux(evalue(hpp, {T({1, 2, 2, 5}), V({3, 4}), T({1, 2, 3, 4})}, remplies({4, 2, 4})),
        {1, 0, 0, 1, 3, 4, 1, 2, 3, 4}, 0.0, "symmetric");
  // Skew part w: R = I + w.
  egaux(evalue(hpp, {T({0, -0.2, 0.2, 0}), V({1, 0}), T({1, 0, 0, 0})}, remplies({4, 2, 4})),
        {1, -0.2, 0.2, 1, 1, 0.2, 1, 0.2, 0.2, 0.04}, 1e-15, "skew");

  const std::string pompom = "{ Type= ISOrientationPomPomShear }";
  egaux(evalue(pompom, {S(2), S(5)}, remplies({3})), {0.9, 0.2, 0.1}, 1e-10, "W = 10");
  const std::vector<double> s3 = evalue(pompom, {S(1), S(1)}, remplies({6}));
  EXPECT_NEAR(s3[0], 0.5099, 1e-4);
  EXPECT_NEAR(s3[1], 0.1801, 1e-4);
  EXPECT_NEAR(s3[3], 0.2450, 1e-4);
  EXPECT_NEAR(s3[3], s3[5], 1e-14);
  EXPECT_NEAR(s3[0] + s3[3] + s3[5], 1.0, 1e-14);
  // W = 0 writes the limit of small W.
  for (unsigned n : {3u, 6u})
    egaux(evalue(pompom, {S(0), S(1)}, remplies({n})), evalue(pompom, {S(1e-9), S(1)}, remplies({n})), 1e-8, "W = 0");
}

// --- Refusals ---------------------------------------------------------------------------

TEST(ItemsFibres, Refus)
{
  const M3 iso = {1.0 / 3, 0, 0, 0, 1.0 / 3, 0, 0, 0, 1.0 / 3};
  verifieRefus({
    {"{ Type= ISDiagonalisation }", {}, {}, "Erreur : ISDiagonalisation sans cle Dimension\n"},
    {"{ Type= ISDiagonalisation } { Dimension= 4 }", {}, {},
     "Erreur : l'item ISDiagonalisation : la dimension 4 n'est pas 1 a 3\n"},
    {"{ Type= ISCorrectionOrientation }", {}, {}, "Erreur : ISCorrectionOrientation sans cle Dimension\n"},
    {"{ Type= ISRaideurAnisotrope } { Dimension= 3 }", {}, {}, "Erreur : ISRaideurAnisotrope sans cle Symetrique\n"},
    {"{ Type= ISRaideurAnisotrope } { Dimension= 3 } { Symetrique= 2 }", {}, {},
     "Erreur : l'item ISRaideurAnisotrope : Symetrique vaut 2, il faut 0 ou 1\n"},
    {"{ Type= ISRepresentationRotation } { RotMatrix= 1 }", {}, {},
     "Probleme : Pas de mot cle RepInitiale dans ISRepresentationRotation !\n"},
    {"{ Type= ISRepresentationRotation } { RepInitiale= rotmatrix }", {}, {},
     "Erreur : l'item ISRepresentationRotation : RepInitiale rotmatrix n'est pas une representation connue\n"},
    // Component counts and list lengths, checked before the first entry.
    {"{ Type= ISDiagonalisation } { Dimension= 3 }", {T({1, 0, 0, 1})}, remplies({1}),
     "Erreur : l'item ISDiagonalisation : le champ parametre 0 a 4 composantes, il en faut 9\n"},
    {"{ Type= ISCorrectionOrientation } { Dimension= 3 }", {Y(compact3(iso))}, remplies({6, 1}),
     "Erreur : l'item ISCorrectionOrientation demande 4 champs solution, il en a 2\n"},
    {"{ Type= ISRaideurAnisotrope } { Dimension= 3 } { Symetrique= 1 }",
     {Y(compact3(iso)), S(1), S(1), S(0.3), S(0.3), S(0.5)}, remplies({81}),
     "Erreur : l'item ISRaideurAnisotrope : le champ solution 0 a 81 composantes, il en faut 36\n"},
    {"{ Type= ISRepresentationRotation } { RepInitiale= Quaternions }", {V({0, 0, 1})}, remplies({3}),
     "Erreur : l'item ISRepresentationRotation : le champ parametre 0 a 3 composantes, il en faut 4\n"},
    {"{ Type= ISFermetureLineaire }", {V({0.5})}, remplies({1}),
     "Erreur : l'item ISFermetureLineaire : la dimension 1 n'est pas 2 ou 3\n"},
    {"{ Type= ISFermetureHybride }", {V({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1})}, remplies({256}),
     "Erreur : l'item ISFermetureHybride : la dimension 4 n'est pas 2 ou 3\n"},
    {"{ Type= ISFermetureOrthotrope }", {T({0.5, 0, 0, 0.5})}, remplies({16}),
     "Erreur : l'item ISFermetureOrthotrope : la dimension 2 n'est pas 3\n"},
    {"{ Type= ISFermetureQuadratique }", {V({1, 0, 0, 0, 1, 0})}, remplies({36}),
     "Erreur : l'item ISFermetureQuadratique : le champ parametre 0 a 6 composantes, ce n'est pas un tenseur carre\n"},
    {"{ Type= ISFermetureQuadratique }", {T(vec(iso))}, remplies({9}),
     "Erreur : l'item ISFermetureQuadratique : le champ solution 0 a 9 composantes, il en faut 81\n"},
    {"{ Type= ISFermetureLineaire }", {T(vec(iso))}, remplies({81, 9}),
     "Erreur : l'item ISFermetureLineaire demande 2 champs parametre, il en a 1\n"},
    {"{ Type= ISMatriceRotation }", {V({1}), S(1), S(1)}, remplies({1}),
     "Erreur : l'item ISMatriceRotation : la dimension 1 n'est pas 2 ou 3\n"},
    {"{ Type= ISRotationGenerale }", {V({1, 0, 0}), T(vec(iso)), V({0, 1}), V({0, 0, 0}), S(1)}, remplies({3, 9}),
     "Erreur : l'item ISRotationGenerale : le champ parametre 2 a 2 composantes, il en faut 3\n"},
    {"{ Type= ISRotationHPP }", {V({1, 2, 3}), V({1}), V({1})}, remplies({1, 1, 1}),
     "Erreur : l'item ISRotationHPP : le champ parametre 0 a 3 composantes, ce n'est pas un tenseur carre\n"},
    // 16 values are a square, but a rotation gradient has three dimensions
    // at most (its work arrays are 3 x 3).
    {"{ Type= ISRotationHPP }", {V(std::vector<double>(16, 0.0)), V({1, 0, 0, 0}), V(std::vector<double>(16, 0.0))},
     remplies({16, 4, 16}), "Erreur : l'item ISRotationHPP : la dimension 4 n'est pas 1 a 3\n"},
    {"{ Type= ISOrientationPomPomShear }", {S(1), S(1)}, remplies({4}),
     "Erreur : l'item ISOrientationPomPomShear : le champ solution 0 a 4 composantes, il en faut 3 ou 6\n"},
  });
}

// A default item (Clone) has no dimension: it writes nothing.
TEST(ItemsFibres, ItemsParDefautNEcriventRien)
{
  for (const char* nom : {"ISDiagonalisation", "ISCorrectionOrientation", "ISRaideurAnisotrope"}) {
    std::unique_ptr<ItemSolveur> it(ItemSolveur::creeItemSolveurParNom(nom));
    ASSERT_TRUE(it) << nom;
    const std::vector<double> r = valeurs(calcule(*it, {Y({1, 0, 0, 1, 0, 1}), S(1), S(1), S(1), S(1), S(1)}, remplies({9, 1, 1, 1})));
    for (double x : r) EXPECT_EQ(x, 77.0) << nom;
  }
}

} // namespace
