// The solid-mechanics and explicit-dynamics items on views of hand-made
// values, built from a keyword block as the pointwise model builds them:
// their places in the start-up listing, one table of cases per family with
// closed-form answers, and the layouts refused with "Erreur :" (status 1).
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace essai;

namespace {

std::string type(const std::string& nom) { return "{ Type= " + nom + " }"; }

std::vector<Vue> scalaires(const std::vector<double>& v)
{
  std::vector<Vue> r;
  for (double x : v) r.push_back(S(x));
  return r;
}

// n scalar outputs that start at 77, so that what an item leaves is seen.
std::vector<Vue> sorties(int n) { return scalaires(std::vector<double>(static_cast<std::size_t>(n), 77.0)); }
Vue tenseur77(int n) { return T(std::vector<double>(static_cast<std::size_t>(n * n), 77.0)); }
std::vector<double> diag3(double a, double b, double c) { return {a, 0, 0, 0, b, 0, 0, 0, c}; }

// a P(i, j, k, l) - b s(i, j) s(k, l), P the deviatoric projector with the
// identity part delta_ik delta_jl, over the n^4 entries.
std::vector<double> tangente(int n, double a, double b, const std::vector<double>& s)
{
  std::vector<double> r;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k)
        for (int l = 0; l < n; ++l)
          r.push_back(a * ((i == k && j == l ? 1.0 : 0.0) - (i == j && k == l ? 1.0 / n : 0.0)) -
                      b * s[i * n + j] * s[k * n + l]);
  return r;
}

std::vector<double> joint(std::vector<double> a, const std::vector<double>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Vue> joint(std::vector<Vue> a, const std::vector<Vue>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ItemsMecanique, PlacesDansLeCatalogue)
{
  // The equivalent stress opens the item catalogue.
  EXPECT_EQ(listingEnregistrement.find("ItemSolveur : "),
            listingEnregistrement.find("ItemSolveur : ISContraintesVonMises\n"));
  // Each run follows its neighbour in the catalogue; the runs are
  // contiguous (no other item comes between two of their items).
  verifiePlaces(listingEnregistrement, {"ISEndommagementJohnsonCook", "ISExtraire"});
  verifiePlaces(listingEnregistrement, {"ISContraintesVonMises", "ISEnergieDeformation", "ISEndommagementJohnsonCook"},
                true);
  verifiePlaces(listingEnregistrement,
                {"ISMaxDunChamp", "ISMatTangenteElastoPlastique", "ISMatTangEPEndo", "ISFiltreDistanceEnSinus"}, true);
  verifiePlaces(listingEnregistrement,
                {"ISPartieDeviatorique", "ISEndommagementLemaitre", "ISUzawaContactBiNodal", "ISUzawaContactUniNodal",
                 "ISDeriveeNumeriqueLocale"},
                true);
  verifiePlaces(listingEnregistrement, {"ISFulcher", "ISAmortissementNumerique"});
  verifiePlaces(listingEnregistrement,
                {"ISAmortissementNumerique", "ISContactExplicitePCFrottant", "ISImpositionCLExplicite",
                 "ISResolutionExplicite", "ISCalculInertieThermique", "ISEnthalpieTemperature"},
                true);
}

// --- Equivalent stress and strain energy -----------------------------------------

TEST(ItemsMecanique, ContrainteEquivalenteEtEnergie)
{
  const std::string vm = type("ISContraintesVonMises"), w = type("ISEnergieDeformation");
  std::vector<Cas> cas = {
    // 3D: a spherical tensor has none; a uniaxial one its |sigma|; a shear tau
    // sqrt(3) tau.
    {vm, {T(diag3(5, 5, 5))}, sorties(1), {0.0}},
    {vm, {T(diag3(-4, 0, 0))}, sorties(1), {4.0}},
    {vm, {T({0, 2, 0, 2, 0, 0, 0, 0, 0})}, sorties(1), {2.0 * std::sqrt(3.0)}},
    // 2D with a third of the trace as spherical part: diag(a, a) gives
    // |a| / sqrt(3), a uniaxial sigma |sigma| sqrt(5/6).
    {vm, {T({3, 0, 0, 3})}, sorties(1), {std::sqrt(3.0)}},
    {vm, {T({-6, 0, 0, 0})}, sorties(1), {6.0 * std::sqrt(5.0 / 6.0)}},
    // 0.5 * 0.5 * (2 * 4 + 3 * 6); equal strains give none.
    {w, {V({2, 3}), V({5, 7}), S(0.5), V({1, 1})}, sorties(1), {6.5}},
    {w, {V({2, 3}), V({5, 7}), S(0.5), V({5, 7})}, sorties(1), {0.0}},
  };
  verifieTable(cas, 1e-13);
}

// --- Damage -------------------------------------------------------------------

TEST(ItemsMecanique, EndommagementJohnsonCook)
{
  const std::string jc = type("ISEndommagementJohnsonCook");
  // D1..D5, Tr, Tm, rate0, mean stress, equivalent stress, rate, dt, T, D.
  const auto entrees = [](double sigmaEq, double vitesse, double D1, double D2) {
    return scalaires({D1, D2, -2.12, 0.002, 0.61, 20, 1520, 1, -100, sigmaEq, vitesse, 0.01, 520, 0.1});
  };
  const double epsF = (0.05 + 3.44 * std::exp(2.12 / 3.0)) * (1 + 0.002 * std::log(11.0)) * (1 + 0.61 / 3.0);
  std::vector<Cas> cas = {
    {jc, entrees(300, 10, 0.05, 3.44), sorties(1), {0.1 + 0.01 * 10 / epsF}},
    // Below the equivalent-stress threshold, at a zero rate, at a zero
    // fracture strain: the damage stays.
    {jc, entrees(0.0009, 10, 0.05, 3.44), sorties(1), {0.1}},
    {jc, entrees(300, 0, 0.05, 3.44), sorties(1), {0.1}},
    {jc, entrees(300, 10, 0, 0), sorties(1), {0.1}},
  };
  verifieTable(cas, 1e-14);
}

TEST(ItemsMecanique, EndommagementLemaitre)
{
  const std::string lm = type("ISEndommagementLemaitre");
  // D, p, pD, pdot, P, nu, E, S, s, (unused), h, sigma+, sigma-.
  const auto entrees = [](double D, double p, double P, std::vector<double> plus, std::vector<double> moins) {
    std::vector<Vue> e = scalaires({D, p, 0.2, 0.01, P, 0.3, 100, 0.09, 2, 0, 0.2});
    e.push_back(T(std::move(plus)));
    e.push_back(T(std::move(moins)));
    return e;
  };
  const std::vector<double> zero(9, 0.0);
  // sigma+ = diag(3, 0, 0), P = -1: sigma_eq = sqrt(1.5 (9 - 3)) = 3,
  // triaxiality 1/3; B+ = 1.3 * 9 - 0.3 * 9 = 9, Y = -9 / (2 E 0.25) = -0.18,
  // Ddot = (0.18 / 0.09)^2 * 0.01.
  // A purely spherical compression diag(-1, -1, -1) with P slightly above 1:
  // the radicand is negative by 1e-12, taken as 0, so sigma_eq = 0 and the
  // triaxiality is 0; B- = 1.3 * 3 - 0.3 * 9 P^2.
  const double P = 1 + 1e-12;
  const double Bm = 1.3 * 3 - 0.3 * 9 * P * P;
  const double Ysph = -0.2 * Bm / (200 * 0.9 * 0.9);
  std::vector<Cas> cas = {
    {lm, entrees(0.5, 0.3, -1, diag3(3, 0, 0), zero), sorties(3), {0.04, -0.18, 1.0 / 3}},
    // Just below the threshold strain: no damage, the triaxiality still.
    {lm, entrees(0.5, 0.2 - 1e-9, -1, diag3(3, 0, 0), zero), sorties(3), {0.0, 0.0, 1.0 / 3}},
    // A triaxiality of -1/3 is below -0.333333: no damage.
    {lm, entrees(0.5, 0.3, 1, zero, diag3(-3, 0, 0)), sorties(3), {0.0, 0.0, -1.0 / 3}},
    // Broken: all three 0.
    {lm, entrees(1.0, 0.3, -1, diag3(3, 0, 0), zero), sorties(3), {0.0, 0.0, 0.0}},
    {lm, entrees(0.5, 0.3, P, zero, diag3(-1, -1, -1)), sorties(3),
     {std::pow(-Ysph / 0.09, 2) * 0.01, Ysph, 0.0}},
    // One output: the rate only.
    {lm, entrees(0.5, 0.3, -1, diag3(3, 0, 0), zero), sorties(1), {0.04}},
  };
  verifieTable(cas, 1e-12);
}

// --- Elasto-plastic tangents ---------------------------------------------------

TEST(ItemsMecanique, TangentesElastoPlastiques)
{
  const std::string ep = type("ISMatTangenteElastoPlastique"), endo = type("ISMatTangEPEndo");
  const std::vector<double> s = {1, 2, 2, -1}, e = {0.5, 0, 0, -0.5};
  const double mu = 10, dt = 0.1, c = 0.5;
  // s, mu, dt, pdot, edot, sigma0, sigma_trial, c, H.
  const auto entreesEP = [&](double pPoint, double sigma0, double sigmaTr, double H) {
    std::vector<Vue> r = {T(s), S(mu), S(dt), S(pPoint), T(e), S(sigma0), S(sigmaTr), S(c), S(H)};
    return r;
  };
  const auto O = [](int n) {
    std::vector<Vue> r = {tenseur77(2)};
    if (n > 1) r.push_back(T(std::vector<double>(16, 77.0)));
    if (n > 2) r.push_back(T(std::vector<double>(16, 77.0)));
    return r;
  };
  // pdot = 0: the elastic trial s + 2 mu dt edot, and both tangents 2 mu dt P
  // (times c for the elastic one).
  const std::vector<double> essai = {2, 2, 2, -2};
  // pdot = 0.5, sigma0 = 15, sigma_trial = 30, H = 60: h = 1.1, F = 10,
  // S = 20 (0.5 - 1 + 1/3) / 150.
  std::vector<double> retour;
  for (double x : essai) retour.push_back(x / 1.1);
  const double Sc = 20 * (0.5 - 1 + 1.0 / 3) / 150;
  // With damage D = 0.5 and pdot = 0: s + 2 mu dt (1 - D) edot, P = 2 mu (1 - D).
  const std::vector<double> endommage = {1.5, 2, 2, -1.5};
  // s, mu, dt, pdot, edot, D, q, sigma0, H, sigma_trial, c.
  const auto entreesEndo = [&](double pPoint, double D, double q, double sigma0, double H, double sigmaTr) {
    std::vector<Vue> r = {T(s), S(mu), S(dt), S(pPoint), T(e), S(D), S(q), S(sigma0), S(H), S(sigmaTr), S(c)};
    return r;
  };
  // pdot > 0 with damage: K = 0.5 + 3 mu dt pdot / sigma0 + dt q, P = 2 mu
  // (1 - D)^2 sigma0 / sigma_trial and the consistent factor A.
  const double pp = 0.5, D = 0.5, q = 2, s0 = 15, H = 60, str = 30;
  const double K = (1 - D) + 3 * mu * dt * pp / s0 + dt * q;
  std::vector<double> retourEndo;
  for (int k = 0; k < 4; ++k) retourEndo.push_back((1 - D) * (s[k] + 2 * mu * dt * e[k] * (1 - D)) / K);
  const double Pe = 2 * mu * (1 - D) * (s0 / str) * (1 - D);
  // A = 2 mu ((3 mu pdot + q sigma0) / (2 sigma_trial pdot) - 3 mu dt pdot H
  // / (2 sigma_trial sigma0)) 3 pdot / (3 mu sigma0 pdot + (sigma_trial - 3 mu
  // dt pdot) pdot H + sigma0^2 q) = 20 (45 / 30 - 90 / 900) 1.5 / (225 + 855
  // + 450) = 42 / 1530.
  const double A = 7.0 / 255;
  std::vector<Cas> cas = {
    {ep, entreesEP(0, 15, 30, 60), O(3),
     joint(joint(essai, tangente(2, dt * c * 2 * mu, 0, essai)), tangente(2, dt * 2 * mu, 0, essai))},
    {ep, entreesEP(0.5, 15, 30, 60), O(3),
     joint(joint(retour, tangente(2, dt * c * 10, 0, retour)), tangente(2, dt * 10, dt * Sc, retour))},
    // One output: the stress only; two: the stress and the elastic tangent.
    {ep, entreesEP(0.5, 15, 30, 60), O(1), retour},
    {ep, entreesEP(0.5, 15, 30, 60), O(2), joint(retour, tangente(2, dt * c * 10, 0, retour))},
    {endo, entreesEndo(0, 0.5, q, s0, H, str), O(3),
     joint(joint(endommage, tangente(2, c * dt * 2 * mu * 0.5, 0, endommage)), tangente(2, dt * 2 * mu * 0.5, 0, endommage))},
    {endo, entreesEndo(pp, D, q, s0, H, str), O(3),
     joint(joint(retourEndo, tangente(2, c * dt * Pe, 0, retourEndo)), tangente(2, dt * Pe, dt * A, retourEndo))},
    // Broken: no stress whatever the rate.
    {endo, entreesEndo(0, 1.0, q, s0, H, str), O(1), {0, 0, 0, 0}},
  };
  verifieTable(cas, 1e-12);
}

// --- Uzawa contact multipliers --------------------------------------------------

TEST(ItemsMecanique, UzawaContact)
{
  const std::string bi = type("ISUzawaContactBiNodal"), uni = type("ISUzawaContactUniNodal");
  // flag, rho, a, y, normal, b, x[, epsilon]; outputs lambda (starting at
  // lambda0) and the update size (starting at 77).
  const auto entrees = [](double actif, double a, std::vector<double> x, double epsilon) {
    std::vector<Vue> r = {S(actif), S(2), S(a), V({0, 0, 0}), V({0, 0, 1}), S(0.6), V(std::move(x)), S(epsilon)};
    return r;
  };
  const auto O = [](double lambda0) { return std::vector<Vue>{S(lambda0), S(77)}; };
  const double eps = 0.01;
  // Unilateral: gap 0.5 - 0.5 = 0 from lambda 1: A = 1, the smooth positive
  // part just below 1; gap -1 from 0: A = -2, a small negative multiplier.
  const double l1 = 0.5 * (1 + 1 / (1 + eps)), l2 = 0.5 * -2 * eps / (2 + eps);
  std::vector<Cas> cas = {
    // Bilateral: gap 0.5 + a / b = 1 from lambda 1; with a <= 0 the offset
    // is ignored; a negative gap drives lambda below 0 (not projected).
    {bi, entrees(1, 0.3, {1, 2, 0.5}, eps), O(1), {3, 2}},
    {bi, entrees(1, -0.3, {1, 2, 0.5}, eps), O(1), {2, 1}},
    {bi, entrees(1, 0, {0, 0, -3}, eps), O(1), {-5, 6}},
    {bi, entrees(0, 0.3, {1, 2, 0.5}, eps), O(1), {1, 77}},
    // Unilateral: the offset a / b is always added.
    {uni, entrees(1, -0.3, {0, 0, 0.5}, eps), O(1), {l1, 1 - l1}},
    {uni, entrees(1, -0.3, {0, 0, -0.5}, eps), O(0), {l2, -l2}},
    // No regularisation at A = 0: the limit 0 of the positive part.
    {uni, entrees(1, 0, {0, 0, 0}, 0), O(0), {0, 0}},
    {uni, entrees(0, 0.3, {1, 2, 0.5}, eps), O(1), {1, 77}},
  };
  verifieTable(cas, 1e-14);
}

// --- Explicit dynamics ----------------------------------------------------------

TEST(ItemsMecanique, AmortissementNumerique)
{
  const std::string am = type("ISAmortissementNumerique");
  const std::vector<double> sigma = {1, 10, 10, 10, 2, 10, 10, 10, 3};
  // rho 4, law, l 0.5, rate, stress, c1 0.1, c2: q = tr/3 c1 sqrt(rho M) l
  // (+ rho (c2 l tr/3)^2 when tr/3 > 0 and c2 > 0) on the diagonal only.
  const auto entrees = [&](std::vector<double> loi, double v, double c2) {
    std::vector<Vue> r = {S(4), V(std::move(loi)), S(0.5), T(diag3(v, v, v)), T(sigma), S(0.1), S(c2)};
    return r;
  };
  const auto diagonale = [](double q) { return std::vector<double>{1 + q, 77, 77, 77, 2 + q, 77, 77, 77, 3 + q}; };
  const double M1 = 30.0 * (3 * 40 + 2 * 30) / (30 + 40);
  std::vector<Cas> cas = {
    {am, entrees({2, 100, 0.3}, 0.3, 2), {tenseur77(3)}, diagonale(0.3 + 0.36)},
    // Compression and c2 = 0 keep the linear term only.
    {am, entrees({2, 100, 0.3}, -0.3, 2), {tenseur77(3)}, diagonale(-0.3)},
    {am, entrees({2, 100, 0.3}, 0.3, 0), {tenseur77(3)}, diagonale(0.3)},
    // Code 1: M from the shear modulus 30 and the Lame coefficient 40.
    {am, entrees({1, 30, 40}, 0.3, 0), {tenseur77(3)}, diagonale(0.3 * 0.1 * std::sqrt(4 * M1) * 0.5)},
    // Another code has no modulus: no linear term.
    {am, entrees({3, 100, 0.3}, -0.3, 2), {tenseur77(3)}, diagonale(0)},
    // 2 x 2: O0(0, 0) and O0(1, 1) only.
    {am, {S(4), V({2, 100, 0.3}), S(0.5), T({0.3, 0, 0, 0.3}), T({1, 5, 5, 2}), S(0.1), S(0)}, {tenseur77(2)},
     {1 + 0.2 * 0.1 * 20 * 0.5, 77, 77, 2 + 0.2 * 0.1 * 20 * 0.5}},
  };
  verifieTable(cas, 1e-13);
}

TEST(ItemsMecanique, ContactExpliciteFrottant)
{
  const std::string ct = type("ISContactExplicitePCFrottant");
  // x, normal, phi, G, tau, y, V, A, rho, friction law, sigma0, cmax: k =
  // 0.5 * 8 / 1 = 4, V^(1/3) = 2, the push bound L = 0.02.
  const auto entrees = [](double phi, std::vector<double> y, std::vector<double> loi) {
    std::vector<Vue> r = {V({0, 0, 0}), V({0, 0, 1}), S(phi), S(1), S(1), V(std::move(y)), S(8), S(1), S(0.5),
                          V(std::move(loi)), S(10), S(0.01)};
    return r;
  };
  const auto O = [] { return std::vector<Vue>{V({7, 7, 7}), S(77), S(77), V({7, 7, 7}), S(77)}; };
  // Target y = (0.3, 0, -0.1): normal gap g = -0.1, tangential gap 0.3; the
  // Coulomb limit 0.5 |g| = 0.05 < 0.3 slides.
  const double Tt = 0.01 * 10 / std::sqrt(3.0) / 4;
  std::vector<Cas> cas = {
    // phi - g G just below 0: free, x unchanged.
    {ct, entrees(-0.1 - 1e-9, {0.3, 0, -0.1}, {0, 0.5, 0}), O(), {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    // Sliding at T = 0.05, push L = 0.02 <= phi = 0.05: position g nu + T t/|t|
    // - L nu, tangential force k T t/|t|, work T k (|t| - T).
    {ct, entrees(0.05, {0.3, 0, -0.1}, {0, 0.5, 0}), O(), {0.05, 0, -0.12, 1, 0.4, 0.2, 0, 0, 0.05}},
    // Sticking: |t| = 0.03 below the limit, the full tangential gap; push phi.
    {ct, entrees(0.01, {0.03, 0, -0.1}, {0, 0.5, 0}), O(), {0.03, 0, -0.11, 2, 0.4, 0.12, 0, 0, 0}},
    // Tresca bound below the Coulomb limit: slides at Tt.
    {ct, entrees(0.05, {0.3, 0, -0.1}, {1, 0.5, 0.01}), O(),
     {Tt, 0, -0.12, 1, 0.4, 4 * Tt, 0, 0, Tt * 4 * (0.3 - Tt)}},
    // A Tresca bound above it changes nothing.
    {ct, entrees(0.05, {0.3, 0, -0.1}, {1, 0.5, 1}), O(), {0.05, 0, -0.12, 1, 0.4, 0.2, 0, 0, 0.05}},
    // No tangential gap: sticking, no tangential force.
    {ct, entrees(0.05, {0, 0, -0.1}, {0, 0.5, 0}), O(), {0, 0, -0.12, 2, 0.4, 0, 0, 0, 0}},
  };
  verifieTable(cas, 1e-14);
}

TEST(ItemsMecanique, ImpositionResolutionInertie)
{
  const std::string im = type("ISImpositionCLExplicite"), re = type("ISResolutionExplicite"),
                    in = type("ISCalculInertieThermique");
  std::vector<Cas> cas = {
    // The index 1.9 truncates to 1; a flag of 0.999 writes nothing.
    {im, {V({1, 2, 3}), S(1), S(1.9), S(9)}, {V({7, 7, 7})}, {1, 9, 3}},
    {im, {V({1, 2, 3}), S(0.999), S(1), S(9)}, {V({7, 7, 7})}, {7, 7, 7}},
    {re, {V({1, 2}), S(2), V({4, -2}), S(0.5)}, {V({7, 7})}, {2, 1.5}},
    // Code 0: a constant 900; code 0.6 rounds to 1: linear through (0, 500)
    // and (100, 700), extrapolated beyond.
    {in, {S(2), S(3), V({0, 900}), S(50)}, sorties(1), {5400}},
    {in, {S(2), S(3), V({0.6, 500, 0, 700, 100}), S(50)}, sorties(1), {3600}},
    {in, {S(2), S(3), V({0.6, 500, 0, 700, 100}), S(150)}, sorties(1), {4800}},
  };
  verifieTable(cas, 1e-12);
}

// Views smaller than what an item reads or writes, and codes no formula
// exists for, end the run naming the item.
TEST(ItemsMecanique, Refus)
{
  const auto contact = [](std::vector<double> x, std::vector<double> loi) {
    std::vector<Vue> r = {V(x), V(x), S(0.05), S(1), S(1), V(x), S(8), S(1), S(0.5), V(std::move(loi)), S(10), S(0.01)};
    return r;
  };
  const std::vector<Vue> sortiesContact = {V({7, 7, 7, 7}), S(77), S(77), V({7, 7, 7, 7}), S(77)};
  std::vector<Refus> refus = {
    {type("ISContactExplicitePCFrottant"), contact({0, 0, 0, 1}, {0, 0.5, 0}), sortiesContact,
     "Erreur : l'item ISContactExplicitePCFrottant corrige des vecteurs de 3 composantes au plus"},
    {type("ISContactExplicitePCFrottant"), contact({0, 0, 1}, {2, 0.5, 0}), sortiesContact,
     "Erreur : l'item ISContactExplicitePCFrottant : code de loi de frottement 2 inconnu"},
    {type("ISImpositionCLExplicite"), {V({1, 2, 3}), S(1), S(3), S(9)}, {V({7, 7, 7})},
     "Erreur : l'item ISImpositionCLExplicite impose la composante 3 d'un champ solution de 3 composantes"},
    {type("ISImpositionCLExplicite"), {V({1, 2, 3}), S(1), S(-1), S(9)}, {V({7, 7, 7})},
     "Erreur : l'item ISImpositionCLExplicite impose la composante -1"},
    {type("ISCalculInertieThermique"), {S(2), S(3), V({2, 900}), S(50)}, sorties(1),
     "Erreur : l'item ISCalculInertieThermique : code de loi de chaleur specifique 2 inconnu"},
    // A packed symmetric rate (6 values) is no n x n tensor for a 3 x 3 output.
    {type("ISAmortissementNumerique"), {S(4), V({2, 100, 0.3}), S(0.5), Y({1, 0, 0, 1, 0, 1}), T(diag3(1, 2, 3)), S(0.1), S(0)},
     {tenseur77(3)},
     "Erreur : l'item ISAmortissementNumerique : le champ parametre 3 a 6 composantes, pas celles d'un tenseur n x n"},
    // The same packed tensor read as a full one by the stress items.
    {type("ISContraintesVonMises"), {Y({1, 0, 0, 1, 0, 1})}, sorties(1),
     "Erreur : l'item ISContraintesVonMises : le champ parametre 0 a 6 composantes, pas celles d'un tenseur n x n"},
    {type("ISEndommagementLemaitre"),
     joint(scalaires({0.5, 0.3, 0.2, 0.01, -1, 0.3, 100, 0.09, 2, 0, 0.2}),
           {Y({3, 0, 0, 0, 0, 0}), Y({0, 0, 0, 0, 0, 0})}),
     sorties(1),
     "Erreur : l'item ISEndommagementLemaitre : le champ parametre 11 a 6 composantes, pas celles d'un tenseur n x n"},
    {type("ISMatTangEPEndo"),
     {T({1, 0, 0, 1}), S(1), S(1), S(0), T({0, 0, 0, 0}), S(0), S(0), S(1), S(1), S(1), S(1)}, {Y({7, 7, 7, 7, 7, 7})},
     "Erreur : l'item ISMatTangEPEndo : le champ solution 0 a 6 composantes, pas celles d'un tenseur n x n"},
    {type("ISResolutionExplicite"), {V({1, 2}), S(0), V({4, -2}), S(0.5)}, {V({7, 7})},
     "Erreur : l'item ISResolutionExplicite : masse nulle \\(champ parametre 1\\)"},
    // In contact (phi 0.05) with no density: no contact stiffness.
    {type("ISContactExplicitePCFrottant"),
     {V({0, 0, 0}), V({0, 0, 1}), S(0.05), S(1), S(1), V({0.3, 0, -0.1}), S(8), S(1), S(0), V({0, 0.5, 0}), S(10),
      S(0.01)},
     {V({7, 7, 7}), S(77), S(77), V({7, 7, 7}), S(77)},
     "Erreur : l'item ISContactExplicitePCFrottant : raideur de contact rho V / tau = 0 \\(rho 0, V 8, tau 1\\)"},
    {type("ISEnergieDeformation"), {V({2, 3}), V({5}), S(0.5), V({1, 1})}, sorties(1),
     "Erreur : l'item ISEnergieDeformation : le champ parametre 1 a 1 composantes, il en faut 2"},
    {type("ISUzawaContactBiNodal"), {S(1), S(2), S(0), V({0, 0}), V({0, 0, 1}), S(1), V({1, 2, 3})}, sorties(2),
     "Erreur : l'item ISUzawaContactBiNodal : le champ parametre 3 a 2 composantes, il en faut 3"},
    {type("ISMatTangenteElastoPlastique"), {T({1, 0, 0, 1}), S(1), S(1), S(0), T({0, 0, 0, 0}), S(1), S(1), S(1)},
     {tenseur77(2), T({7, 7, 7, 7})}, "Erreur : l'item ISMatTangenteElastoPlastique : le champ solution 1 a 4 composantes, il en faut 16"},
    {type("ISEndommagementLemaitre"), scalaires({0.5, 0.3, 0.2}), sorties(1),
     "Erreur : l'item ISEndommagementLemaitre attend au moins 4 champs parametres"},
  };
  verifieRefus(refus);
}

} // namespace
