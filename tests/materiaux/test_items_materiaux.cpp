// The radiation, phase-mixing, turbulence and viscosity items on views of
// hand-made values, built from a keyword block as the pointwise model builds
// them: their places in the start-up listing, one table of cases per family,
// the viscosity derivatives against finite differences, and the layouts
// refused with "Erreur :" (status 1).
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "materiaux/ItemsTurbulence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace essai;

namespace {

const double sigmaSB = 5.6696e-8;
const double racine2 = std::sqrt(2.0);
const double pi = 4.0 * std::atan(1.0);

std::string type(const std::string& nom, const std::string& autres = "") { return "{ Type= " + nom + " } " + autres; }

std::vector<Vue> scalaires(const std::vector<double>& v)
{
  std::vector<Vue> r;
  for (double x : v) r.push_back(S(x));
  return r;
}

// n outputs that start at 77, so that what an item leaves is seen.
std::vector<Vue> sorties(int n) { return scalaires(std::vector<double>(static_cast<std::size_t>(n), 77.0)); }

TEST(ItemsMateriaux, PlacesDansLeCatalogue)
{
  verifiePlaces(listingEnregistrement, {"ISMetriqueMultiDistances", "ISRheologieContinue", "ISMetriqueMD_S"});
  verifiePlaces(listingEnregistrement,
                {"ISBrouillon", "ISMelange2Champs", "ISCourbure", "ISRheologieSinusoide",
                 "ISMelangeProprieteThermique", "ISMelangeTemperatureInitiale", "ISCoefficientAbsorption",
                 "ISSourceRadiative", "ISTermesRadiatifs", "ISProjectionVecteur", "ISGeometre", "ISTermeskepsilon",
                 "ISVariationParametre", "ISViscositeTurbulente", "ISMaTC", "ISSpalartAllmaras",
                 "ISMetriqueCoucheLimite", "ISCross", "ISCarreau", "ISCarreauSeuil", "ISPuissance", "ISPapanastasiou",
                 "ISBingham", "ISCasson", "ISHerschelBulkley", "ISLoiVisqueuseGeneralisee", "ISMelangeCorpsSolides"});
  EXPECT_NE(listingEnregistrement.find("SolveurLocal : Prolongement_gradn\nSolveurLocal : ReinitLevellerT\n"
                                       "SolveurLocal : SolveurRayonnementM1\n"),
            std::string::npos);
}

// --- Radiation ------------------------------------------------------------------

TEST(ItemsMateriaux, Rayonnement)
{
  const double a1 = 0.5, a2 = 0.2, e = 0.1;
  const double k1 = -std::log(1 - a1) / e, k2 = -std::log(1 - a2) / e;
  const auto absorption = [&](double H) {
    return std::vector<double>{1.0 / (H / k1 + (1 - H) / k2), H / (3 * k1) + (1 - H) / (3 * k2)};
  };
  const double T = 1000, Tb = 500, kappa = 3.0;
  std::vector<Cas> cas = {
    // phi = 0: H = 1/2; eps = 0 takes the thickness.
    {type("ISCoefficientAbsorption"), scalaires({0.0, a1, a2, e, 0.0}), sorties(2), absorption(0.5)},
    {type("ISCoefficientAbsorption"), scalaires({-0.05, a1, a2, e, 0.05}), sorties(2), absorption(0.0)},
    {type("ISCoefficientAbsorption"), scalaires({0.05, a1, a2, e, 0.05}), sorties(2), absorption(1.0)},
    {type("ISCoefficientAbsorption"),
     scalaires({0.02, a1, a2, e, 0.05}),
     sorties(2),
     absorption(0.5 * (1 + 0.4 + std::sin(pi * 0.4) / pi))},
    // Equal absorptances: phase 1's whatever phi.
    {type("ISCoefficientAbsorption"), scalaires({0.01, a1, a1, e, 0.05}), sorties(2), {k1, 1 / (3 * k1)}},
    {type("ISTermesRadiatifs"),
     scalaires({T, Tb, 1.0, kappa, 9.0}),
     sorties(3),
     {4 * sigmaSB * std::pow(T, 4) * kappa, 4 * sigmaSB * std::pow(Tb, 4), 0.5}},
    {type("ISTermesRadiatifs"), scalaires({T, Tb, 0.0, kappa, 9.0}), sorties(3),
     {4 * sigmaSB * std::pow(T, 4) * kappa, 4 * sigmaSB * std::pow(Tb, 4), 0.0}},
    // G = 4 sigma T^4: no source; d = 0: f = 0.12.
    {type("ISSourceRadiative"), scalaires({T, kappa, 4 * sigmaSB * std::pow(T, 4), 0.7}), sorties(1), {0.0}},
    {type("ISSourceRadiative"), scalaires({T, kappa, 2.0, 0.0}), sorties(1),
     {0.12 * (kappa * 2.0 - 4 * kappa * sigmaSB * std::pow(T, 4))}},
    {type("ISSourceRadiative"), scalaires({T, kappa, 2.0, 0.5}), sorties(1),
     {(0.12 + 0.1 * (1 - std::exp(-kappa * 0.5))) * (kappa * 2.0 - 4 * kappa * sigmaSB * std::pow(T, 4))}},
  };
  verifieTable(cas, 1e-6);
}

// --- Mixing -----------------------------------------------------------------------

TEST(ItemsMateriaux, MelangeMultiphase)
{
  const double A = 3.0, B = 11.0, C = -2.0, eps = 0.1;
  // The linear Heaviside's phi for a weight H.
  const auto phi = [&](double H) { return (H - 0.5) * 2 * eps; };
  std::vector<Cas> cas;
  for (const char* item : {"ISRheologieContinue", "ISRheologieSinusoide"}) {
    // Far from the interface, each phase's value exactly; at it, the mean.
    cas.push_back({type(item), scalaires({5.0, A, B, eps}), sorties(1), {A}});
    cas.push_back({type(item), scalaires({-5.0, A, B, eps}), sorties(1), {B}});
    cas.push_back({type(item), scalaires({0.0, A, B, eps}), sorties(1), {0.5 * (A + B)}});
    // phi = -eps adds nothing, phi = eps all of the phase.
    cas.push_back({type(item), scalaires({-eps, A, B, eps}), sorties(1), {B}});
    cas.push_back({type(item), scalaires({eps, A, B, eps}), sorties(1), {A}});
    // A vector property blended value by value; two outputs.
    cas.push_back({type(item),
                   {S(0.0), V({1, 2, 3}), V({3, 6, 9}), S(10), S(20), S(eps)},
                   {V({0, 0, 0}), S(0)},
                   {2, 4, 6, 15}});
    // One phase: a copy, the width read but not used.
    cas.push_back({type(item), scalaires({A, eps}), sorties(1), {A}});
  }
  // Three phases, the earlier listed first: 0.7 and 0.3, the last none; a
  // first phase at 1 leaves nothing to the second.
  cas.push_back({type("ISRheologieContinue"), scalaires({phi(0.7), phi(0.6), A, B, C, eps}), sorties(1),
                 {0.7 * A + 0.3 * B}});
  cas.push_back({type("ISRheologieContinue"), scalaires({phi(1.0), phi(0.6), A, B, C, eps}), sorties(1), {A}});
  cas.push_back({type("ISRheologieContinue"), scalaires({phi(0.2), phi(0.3), A, B, C, eps}), sorties(1),
                 {0.2 * A + 0.3 * B + 0.5 * C}});
  cas.push_back({type("ISRheologieContinue"), scalaires({-1.0, phi(0.3), A, B, C, eps}), sorties(1),
                 {0.3 * B + 0.7 * C}});
  cas.push_back({type("ISMelange2Champs"), scalaires({0.25, A, B}), sorties(1), {0.25 * A + 0.75 * B}});
  verifieTable(cas, 1e-13);
}

TEST(ItemsMateriaux, MelangeThermique)
{
  const double r1 = 1000, r2 = 1, c1 = 4000, c2 = 1000, k1 = 1, k2 = 100, q1 = 2, q2 = 3, eps = 0.01;
  const auto entrees = [&](double phi, double h) {
    return scalaires({phi, r1, r2, c1, c2, k1, k2, q1, q2, eps, h});
  };
  const double H = 0.5, G = 0.5, rho = r1 * H + r2 * G;
  const auto harm = [&](double a, double b) { return 1 / (H / a + G / b); };
  const double Y = r1 / rho;
  const auto masse = [&](double a, double b) { return (a * Y * H + b * G) / (Y * H + G); };
  const double cm = masse(c1, c2);
  const double cx = c1 * Y + c2 * (1 - Y);
  const std::vector<double> loi1 = {rho, cm, masse(k1, k2), masse(q1, q2), rho * cm};
  const std::vector<double> loi4 = {rho, c1 * H + c2 * G, harm(k1, k2), q1 * H + q2 * G, c1 * r1 * H + c2 * r2 * G};
  std::vector<double> loi5 = loi4;
  loi5[2] = 20.0;  // the cap 2 eps / h = 20 is not above max(k1, k2) = 100
  std::vector<Cas> cas = {
    {type("ISMelangeProprieteThermique"), entrees(0.0, 0.001), sorties(5), loi1},
    {type("ISMelangeProprieteThermique", "{ LoiMelange= 1 }"), entrees(0.0, 0.001), sorties(5), loi1},
    {type("ISMelangeProprieteThermique", "{ LoiMelange= 2 }"), entrees(0.0, 0.001), sorties(5),
     {rho, cx, harm(k1, k2), harm(q1, q2), harm(c1 * r1, c2 * r2)}},
    {type("ISMelangeProprieteThermique", "{ LoiMelange= 3 }"), entrees(0.0, 0.001), sorties(5),
     {rho, c1 * H + c2 * G, k1 * H + k2 * G, q1 * H + q2 * G, rho * (c1 * H + c2 * G)}},
    {type("ISMelangeProprieteThermique", "{ LoiMelange= 4 }"), entrees(0.0, 0.001), sorties(5), loi4},
    {type("ISMelangeProprieteThermique", "{ LoiMelange= 5 }"), entrees(0.0, 0.001), sorties(5), loi5},
    // A cap of 200 is above 100: the harmonic mean.
    {type("ISMelangeProprieteThermique", "{ LoiMelange= 5 }"), entrees(0.0, 0.0001), sorties(5), loi4},
    // Another law writes nothing, not even rho.
    {type("ISMelangeProprieteThermique", "{ LoiMelange= 6 }"), entrees(0.0, 0.001), sorties(5), {77, 77, 77, 77, 77}},
  };
  verifieTable(cas, 1e-9);

  // Law 5 outside the band: the harmonic mean whatever the cap.
  const double Hb = 0.995;
  const double phiB = [&] {
    // The sinusoidal Heaviside's phi for H = 0.995, by bisection.
    double a = 0, b = eps;
    for (int k = 0; k < 200; ++k) {
      const double m = 0.5 * (a + b);
      (0.5 * (1 + m / eps + std::sin(pi * m / eps) / pi) < Hb ? a : b) = m;
    }
    return 0.5 * (a + b);
  }();
  verifieTable({{type("ISMelangeProprieteThermique", "{ LoiMelange= 5 }"), entrees(phiB, 0.001), sorties(5),
                 {r1 * Hb + r2 * (1 - Hb), c1 * Hb + c2 * (1 - Hb), 1 / (Hb / k1 + (1 - Hb) / k2),
                  q1 * Hb + q2 * (1 - Hb), c1 * r1 * Hb + c2 * r2 * (1 - Hb)}}},
               1e-9);

  // The initial temperature, laws 1 to 3; law 1 with a1 b1 = a2 b2 is law 3.
  const double T1 = 300, T2 = 500, a1 = 2, a2 = 3, b1 = 5, b2 = 7;
  const double R = std::sqrt(a1 * b1) / std::sqrt(a2 * b2);
  verifieTable({
                 {type("ISMelangeTemperatureInitiale"), scalaires({0.0, T1, T2, a1, a2, b1, b2, eps}), sorties(1),
                  {(T1 * H * R + T2 * G) / (H * R + G)}},
                 {type("ISMelangeTemperatureInitiale", "{ LoiMelange= 2 }"),
                  scalaires({0.0, T1, T2, a1, a2, b1, b2, eps}), sorties(1),
                  {(T1 * a1 * H + T2 * a2 * G) / (a1 * H + a2 * G)}},
                 {type("ISMelangeTemperatureInitiale", "{ LoiMelange= 3 }"),
                  scalaires({0.0, T1, T2, a1, a2, b1, b2, eps}), sorties(1), {0.5 * (T1 + T2)}},
                 {type("ISMelangeTemperatureInitiale"), scalaires({0.0, T1, T2, 2, 5, 5, 2, eps}), sorties(1),
                  {0.5 * (T1 + T2)}},
                 {type("ISMelangeTemperatureInitiale", "{ LoiMelange= 4 }"),
                  scalaires({0.0, T1, T2, a1, a2, b1, b2, eps}), sorties(1), {77}},
               },
               1e-10);
}

// --- Viscosity ------------------------------------------------------------------

struct Loi {
  const char* nom;
  std::vector<double> requis;  // with the rate s at position `taux`
  int taux;
  std::vector<double> optionnels;
  double signe;  // of S[1] against dS[0]/ds
};

// S[0] and S[1] of an item at rate s.
std::pair<double, double> viscosite(const Loi& l, double s)
{
  std::vector<double> p = l.requis;
  p[static_cast<std::size_t>(l.taux)] = s;
  p.insert(p.end(), l.optionnels.begin(), l.optionnels.end());
  std::unique_ptr<ItemSolveur> it = item(type(l.nom));
  const std::vector<double> r = valeurs(calcule(*it, scalaires(p), sorties(2)));
  return {r[0], r[1]};
}

const std::vector<Loi> lois = {
  {"ISCross", {1000, 0.7, 1, 5000}, 2, {0, 20, 0.01}, -1},
  {"ISCarreau", {1000, 0.4, 1, 5000}, 2, {1.5, 0, 20, 0.01}, 1},
  {"ISCarreauSeuil", {1000, 0.4, 1, 5000, 30}, 2, {1.5, 0, 20, 0.01}, 1},
  {"ISPuissance", {800, 0.35, 1}, 2, {0, 5, 0.01}, 1},
  {"ISPapanastasiou", {800, 0.35, 1, 30, 40}, 2, {0, 5, 0.01}, 1},
  {"ISBingham", {50, 30, 1}, 2, {0, 0.01}, 1},
  {"ISCasson", {50, 30, 1}, 2, {0, 0.01}, 1},
  {"ISHerschelBulkley", {800, 0.35, 1, 30}, 2, {0, 5, 0.01}, 1},
  {"ISLoiVisqueuseGeneralisee", {1000, 0.4, 1.2, 1, 5000, 30, 40, 0.8}, 3, {1.5, 0, 20, 0.01}, 1},
};

// Above smin with r = 0, S[1] is the derivative of S[0] in the rate (minus
// it for ISCross).
TEST(ItemsMateriaux, ViscositeDeriveeEnDifferencesFinies)
{
  for (const Loi& l : lois)
    for (double s : {0.05, 0.8, 12.0}) {
      const double ds = 1e-6 * s;
      const double dfd = (viscosite(l, s + ds).first - viscosite(l, s - ds).first) / (2 * ds);
      const double derivee = viscosite(l, s).second;
      EXPECT_NEAR(l.signe * derivee, dfd, 1e-6 * std::max(1.0, std::fabs(dfd))) << l.nom << " s " << s;
    }
}

TEST(ItemsMateriaux, ViscositeRegularisationEtEchelles)
{
  const double tau0 = 30, eta = 50;
  std::vector<Cas> cas = {
    // s = 0, r = 0, smin = 1e-3.
    {type("ISBingham"), scalaires({eta, tau0, 0.0, 0.0, 1e-3}), sorties(2),
     {tau0 / racine2 / 1e-3 + eta, -(tau0 / racine2) / 1e-6}},
    // r in quadrature: E = 0.3^2 + 0.4^2.
    {type("ISPuissance"), scalaires({800, 0.35, 0.3, 0.4, 5, 0}), sorties(2),
     {800 * std::pow(2.0, -0.325) * std::pow(0.25, -0.325) + 5,
      -0.65 * 800 * std::pow(2.0, -0.325) * std::pow(0.25, -0.825)}},
    // n = 1: K + eta_a, no derivative.
    {type("ISPuissance"), scalaires({800, 1.0, 0.3, 0.0, 5, 0}), sorties(2), {805, 0}},
    // Four entries: a = 2, eta_inf = 0, in the shear rate sqrt(2) s.
    {type("ISCarreau"), scalaires({1000, 0.4, 0.7, 5000}), sorties(1),
     {1000 * std::pow(1 + std::pow(racine2 * 0.7 * 1000 / 5000, 2), -0.3)}},
    // One output: the viscosity alone.
    {type("ISBingham"), scalaires({eta, tau0, 2.0}), sorties(1), {tau0 / racine2 / 2.0 + eta}},
  };
  verifieTable(cas, 1e-9);

  // Below smin: S[0] from s itself, S[1] from smin (Carreau and Cross).
  for (const char* nom : {"ISCarreau", "ISCross"}) {
    const bool carreau = std::string(nom) == "ISCarreau";
    const Loi l = carreau ? lois[1] : lois[0];
    const double smin = 0.5, s = 0.1;
    std::vector<double> p = l.requis;
    p[2] = s;
    if (carreau) p.push_back(1.5);
    p.insert(p.end(), {0.0, 20.0, smin});
    const std::vector<double> r = valeurs(calcule(*item(type(nom)), scalaires(p), sorties(2)));
    std::vector<double> q = l.requis;
    q[2] = s;
    const double eta0 = q[0], tau = q[3] / racine2, etaInf = 20.0;
    const double X = std::pow(s * eta0 / tau, carreau ? 1.5 : q[1]);
    const double attendu0 = carreau ? (eta0 - etaInf) * std::pow(1 + X, (q[1] - 1) / 1.5) + etaInf
                                    : (eta0 - etaInf) / (1 + X) + etaInf;
    const double attendu1 =
      carreau ? (q[1] - 1) * (eta0 - etaInf) * std::pow(1 + X, (q[1] - 1) / 1.5 - 1) * std::pow(eta0 / tau, 1.5) *
                  std::pow(smin * smin, 0.25)
              : q[1] * (eta0 - etaInf) * std::pow(1 + X, -2.0) * std::pow(eta0 / tau, q[1]) *
                  std::pow(smin * smin, (q[1] - 1) / 2);
    EXPECT_NEAR(r[0], attendu0, 1e-9 * attendu0) << nom;
    EXPECT_NEAR(r[1], attendu1, 1e-9 * std::fabs(attendu1)) << nom;
  }

  // tau0 = 0 in Herschel-Bulkley is the power law; c = 1 and tau0 = 0 in the
  // generalised law is Carreau at q = sqrt(E).
  for (double s : {0.2, 3.0}) {
    const auto hb = valeurs(calcule(*item(type("ISHerschelBulkley")), scalaires({800, 0.35, s, 0, 0.1, 5, 0.01}), sorties(2)));
    const auto pl = valeurs(calcule(*item(type("ISPuissance")), scalaires({800, 0.35, s, 0.1, 5, 0.01}), sorties(2)));
    EXPECT_NEAR(hb[0], pl[0], 1e-12 * pl[0]);
    EXPECT_NEAR(hb[1], pl[1], 1e-12 * std::fabs(pl[1]));
    const double r = 0.1, q = std::sqrt(s * s + r * r);
    const auto gen = valeurs(calcule(*item(type("ISLoiVisqueuseGeneralisee")),
                                     scalaires({1000, 0.4, 1.0, s, 5000, 0, 40, 0.8, 1.5, r, 20, 0}), sorties(1)));
    const auto car = valeurs(calcule(*item(type("ISCarreau")), scalaires({1000, 0.4, q, 5000, 1.5, 0, 20, 0}), sorties(1)));
    EXPECT_NEAR(gen[0], car[0], 1e-12 * car[0]) << s;
  }
}

// --- Turbulence -------------------------------------------------------------------

// The k-epsilon terms of one entry: U = |(3, 4)| = 5, k = 0.2, eps = 0.5,
// mu = 1e-3, G = 2, rho = 1.2, y = 0.01, |y_c| = 0.02, tau = 0.3.
struct EntreeKE {
  double k = 0.2, U0 = 3, U1 = 4, y = 0.01;
};

std::vector<double> termesKE(const std::string& cles, const EntreeKE& e = {})
{
  std::vector<Vue> entrees = {V({e.U0, e.U1}), S(e.k), S(0.5), S(1e-3), S(2), S(9), S(1.2), S(e.y), S(-0.02), S(0.3)};
  return valeurs(calcule(*item(type("ISTermeskepsilon", cles)), entrees, sorties(14)));
}

TEST(ItemsMateriaux, TermesKEpsilon)
{
  const double k = 0.2, eps = 0.5, mu = 1e-3, G = 2, rho = 1.2, y = 0.01, U = 5;
  const double mut = rho * 0.09 * k * k / eps, c = std::pow(0.09, 0.25) * std::sqrt(k);
  // What every variant writes from its friction velocity.
  const auto communs = [&](double utau, std::vector<double>& s) {
    double f = std::min(1.0, 0.1 * rho * y * utau / mu);
    const double g = std::min(1.0, f + 0.3 * (1 - f) * (1 - f));
    s[1] = g * std::fabs(utau * utau * utau / (0.41 * y));
    s[0] = f * utau * utau / 0.3;
    s[2] = mut * G;
    s[4] = rho * eps / k;
    s[6] = mu + mut;
    s[3] = 1.44 * mut * G * eps / k;
    s[5] = rho * 1.92 * eps / k;
    s[7] = mu + mut / 1.3;
    s[8] = 9;
  };
  struct Variante {
    std::string cles;
    std::function<void(std::vector<double>&)> attendu;
  };
  const std::vector<Variante> variantes = {
    {"", [&](std::vector<double>& s) {
       const double ut = U / 17.083;
       communs(ut, s);
       s[9] = -rho * ut * ut;
       s[10] = 2 * rho * ut / 17.083;
     }},
    {"{ TypeDeLoi= Smith }", [&](std::vector<double>& s) {
       const double ut = std::sqrt(0.3 / rho);
       communs(ut, s);
       s[9] = 0.3;
       s[10] = 0;
     }},
    {"{ TypeDeLoi= Medic }", [&](std::vector<double>& s) {
       const double yp = rho * y * c / mu;
       const double up = yp < 11.06 ? yp : std::log(9.1 * yp) / 0.41;
       communs(c, s);
       s[9] = -rho * c * U / up;
       s[10] = 0;
       s[13] = rho * c * 1.42 / yp;
     }},
    {"{ TypeDeLoi= Menter }", [&](std::vector<double>& s) {
       const double ut = std::max(c, U / 11.06);
       communs(ut, s);
       s[9] = 0;
       s[10] = rho * ut / 11.06;
       s[1] = ut * ut * ut / (0.41 * y);
       s[12] = 0.41 * ut / 1.44;
     }},
    {"{ TypeDeLoi= Chien }", [&](std::vector<double>& s) {
       communs(c, s);
       const double yc = 0.02, ye = rho * c * yc / mu;
       const double Rt6 = rho * k * k / (6 * mu * eps), f2 = 1 - 0.22 * std::exp(-Rt6 * Rt6);
       const double w = 2 * mu / (rho * (yc + 0.001) * (yc + 0.001));
       s[5] = f2 * rho * 1.92 * eps / k + w * std::exp(-0.5 * ye);
       s[4] = rho * eps / k + w;
       s[11] = 1 - std::exp(-0.0115 * ye);
       s[13] = rho * c * 1.42 / ye;
     }},
    // Lower case names no variant: no wall law, u_tau = 0.
    {"{ TypeDeLoi= launder }", [&](std::vector<double>& s) { communs(0.0, s); }},
  };
  for (const Variante& v : variantes) {
    std::vector<double> attendu(14, 77.0);
    v.attendu(attendu);
    const std::vector<double> obtenu = termesKE(v.cles);
    for (std::size_t i = 0; i < 14; ++i)
      EXPECT_NEAR(obtenu[i], attendu[i], 1e-12 * std::max(1.0, std::fabs(attendu[i]))) << v.cles << " S[" << i << "]";
  }
  // The variant numbers.
  for (const auto& [cles, numero] : std::vector<std::pair<std::string, int>>{
         {"", 1}, {"{ TypeDeLoi= Smith }", 2}, {"{ TypeDeLoi= Medic }", 3}, {"{ TypeDeLoi= Menter }", 4},
         {"{ TypeDeLoi= Chien }", 5}, {"{ TypeDeLoi= launder }", 0}}) {
    std::unique_ptr<ItemSolveur> it = item(type("ISTermeskepsilon", cles));
    EXPECT_EQ(dynamic_cast<nuv::ISTermeskepsilon&>(*it).donneTypeDeLoi(), numero) << cles;
  }
  // Launder at rest: u_tau = 0, so the wall values, traction and friction vanish.
  const std::vector<double> repos = termesKE("", EntreeKE{0.2, 0, 0, 0.01});
  for (std::size_t i : {0, 1, 9, 10}) EXPECT_EQ(repos[i], 0.0) << i;
  // Medic with k <= 0: c = 0, so u_tau, S[0] and S[1] are 0.
  const std::vector<double> sansK = termesKE("{ TypeDeLoi= Medic }", EntreeKE{-0.1, 3, 4, 0.01});
  EXPECT_EQ(sansK[0], 0.0);
  EXPECT_EQ(sansK[1], 0.0);
}

TEST(ItemsMateriaux, ViscositeTurbulenteEtSpalartAllmaras)
{
  const double mu = 1e-3, rho = 1.2, R = 4.0, F = 1.5;
  const auto mut = [&](double k, double e) { return F * (mu + rho * 0.09 * k * k / e); };
  std::vector<Cas> cas = {
    {type("ISViscositeTurbulente"), scalaires({mu, rho, 0.2, 0.5, R, F}), sorties(3), {mut(0.2, 0.5), 0.2, 0.5}},
    // k below 1e-4: 0.01 R; eps = 1e-4 exactly is kept.
    {type("ISViscositeTurbulente"), scalaires({mu, rho, 5e-5, 1e-4, R, F}), sorties(3),
     {mut(0.04, 1e-4), 0.04, 1e-4}},
    // eps below 1e-4: the one that makes mu_t 100 mu.
    {type("ISViscositeTurbulente"), scalaires({mu, rho, 0.2, 1e-5, R, F}), sorties(3),
     {F * (mu + 100 * mu), 0.2, rho * 0.09 * 0.04 * 0.01 / mu}},
    // The cap 10 sqrt(R) comes last, even below mu.
    {type("ISViscositeTurbulente"), scalaires({50.0, rho, 0.2, 0.5, 4.0, F}), sorties(3), {20.0, 0.2, 0.5}},
  };
  verifieTable(cas, 1e-12);

  // Spalart-Allmaras: nu~ = 0 gives fv1 = 0 and S[2] = -cb1 Omega; the
  // negative branch depends on the wall distance max(-delta, 0) + P[7].
  const double cb1 = 0.1355, cb2 = 0.622, sigma = 2.0 / 3.0, kappa = 0.41, cw1 = cb1 / (kappa * kappa) + (1 + cb2) / sigma;
  const std::vector<double> vort = {0.1, 0.3, -0.2, 0.4};
  double omega = 0;
  for (double x : vort) omega += 2 * x * x;
  omega = std::sqrt(omega);
  const auto sa = [&](const std::string& cles, double nuT, double delta) {
    std::vector<Vue> e = {V({1.0, 2.0}), V(vort), S(nuT), V({0.5, -0.5}), S(delta), S(mu), S(rho), S(0.01)};
    return valeurs(calcule(*item(type("ISSpalartAllmaras", cles)), e, {V({0, 0}), S(0), S(0), S(0)}));
  };
  const std::vector<double> nul = sa("", 0.0, 0.3);
  const double nu = mu / rho;
  const std::vector<double> attendu = {1.0 - cb2 / sigma * 0.5, 2.0 + cb2 / sigma * 0.5, nu / sigma, -cb1 * omega, 0.0};
  for (std::size_t i = 0; i < attendu.size(); ++i) EXPECT_NEAR(nul[i], attendu[i], 1e-12) << i;
  for (const auto& [delta, dw] : std::vector<std::pair<double, double>>{{-0.2, 0.21}, {0.3, 0.01}}) {
    const double nuT = -1e-4, chi3 = std::pow(nuT / nu, 3);
    const std::vector<double> r = sa("", nuT, delta);
    EXPECT_NEAR(r[3], -cb1 * (1 - 1.2) * omega - cw1 * nuT / (dw * dw), 1e-10) << delta;
    EXPECT_NEAR(r[2], (nu + nuT * (16 + chi3) / (16 - chi3)) / sigma, 1e-12) << delta;
  }
  // "SALA" adds the ft2 terms; "SAneg" and an unknown name give "Standard".
  const std::vector<double> standard = sa("", 2e-3, -0.05);
  EXPECT_EQ(sa("{ TypeDeLoi= SAneg }", 2e-3, -0.05), standard);
  EXPECT_EQ(sa("{ TypeDeLoi= Autre }", 2e-3, -0.05), standard);
  const std::vector<double> sala = sa("{ TypeDeLoi= SALA }", 2e-3, -0.05);
  EXPECT_NE(sala[3], standard[3]);
  EXPECT_EQ(sala[2], standard[2]);
}

TEST(ItemsMateriaux, EntreesManquantesRefusees)
{
  verifieRefus({
    {type("ISCross"), scalaires({1, 2, 3}), sorties(2), "Erreur : l'item ISCross attend au moins 4 champs parametres"},
    {type("ISLoiVisqueuseGeneralisee"), scalaires({1, 2, 3, 4, 5, 6, 7}), sorties(1),
     "Erreur : l'item ISLoiVisqueuseGeneralisee attend au moins 8 champs parametres"},
    {type("ISTermeskepsilon"), scalaires({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), sorties(13),
     "Erreur : l'item ISTermeskepsilon attend au moins 14 champs solutions"},
    {type("ISRheologieContinue"), scalaires({1}), sorties(1),
     "Erreur : l'item ISRheologieContinue attend au moins 2 champs parametres"},
    {type("ISMelangeProprieteThermique", "{ LoiMelange= 5 }"), scalaires({0, 1, 1, 1, 1, 1, 1, 1, 1, 1}), sorties(5),
     "Erreur : l'item ISMelangeProprieteThermique attend au moins 11 champs parametres"},
    {type("ISCoefficientAbsorption"), scalaires({0, 0.5, 0.5, 0.1}), sorties(2),
     "Erreur : l'item ISCoefficientAbsorption attend au moins 5 champs parametres"},
    {type("ISSpalartAllmaras"), {V({1, 2}), V({1, 2, 3}), S(0), V({0, 0}), S(0), S(1), S(1), S(0)},
     {V({0, 0}), S(0), S(0), S(0)}, "Erreur : l'item ISSpalartAllmaras : le champ parametre 1 a 3 composantes"},
  });
}

} // namespace
