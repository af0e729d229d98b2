// Conversions of a tabulated alloy at N points, two tabulated inputs (two
// solute contents on an 11 x 11 grid), three phases (a liquid and two
// solids): the direct lookup of ISTabulationScalaire (blocks of 40 rows
// along a falling enthalpy) against the plain multilinear lookup of the
// same kind of grid by Tabulation (utilitaires/ZoneTableMulti.h), and its
// coupled solve (blocks of 41 temperatures) against the same root search on
// the closed form of the same mixture. Every point has its own enthalpy,
// contents and start temperature. Prints the conversions per second of each
// (best of the runs), the heap allocations per point and a checksum.
//
//   bench_tabulation [N [runs]]   N points (default 1000000)

#include "CompteAllocations.h"
#include "enregistrement/Enregistrement.h"
#include "materiaux/ISTabulationScalaire.h"
#include "materiaux/ResolutionCellules.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/ZoneTableMulti.h"

#include "Mesures.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int nbValeurs = 11;       // per input
constexpr double w0Max = 0.1, w1Max = 0.05;
constexpr int lignesDirectes = 40;  // per block, enthalpy 1200 down to 0
constexpr int lignesCouplees = 41;  // per block, temperature 0 to 1000

// The alloy: liquidus 600, solidus 500 - 500 w0 - 400 w1, latent heat 200
// released linearly in T, rho Cp = 1.
double solidus(double w0, double w1) { return 500 - 500 * w0 - 400 * w1; }
double solide(double T, double w0, double w1)
{
  return std::clamp((600 - T) / (600 - solidus(w0, w1)), 0.0, 1.0);
}
double enthalpie(double T, double w0, double w1) { return T + 200 * (1 - solide(T, w0, w1)); }
// T of H by bisection (building the table only).
double temperature(double H, double w0, double w1)
{
  double a = -2000, b = 2000;
  for (int i = 0; i < 200; ++i) {
    const double m = 0.5 * (a + b);
    (enthalpie(m, w0, w1) < H ? a : b) = m;
  }
  return 0.5 * (a + b);
}
double valeur(int i, double max) { return max * i / (nbValeurs - 1); }

std::string axes()
{
  std::ostringstream t;
  t.precision(17);
  t << "{ NbEntreesTab= 3 }\n{ Entree1= { Primaire= CourbeTabuleeMulti " << nbValeurs << " 1 0";
  for (int i = 0; i < nbValeurs; ++i) t << " " << valeur(i, w0Max);
  t << " } }\n{ Entree2= { Primaire= CourbeTabuleeMulti " << nbValeurs << " 1 0";
  for (int i = 0; i < nbValeurs; ++i) t << " " << valeur(i, w1Max);
  t << " } }\n";
  return t.str();
}

// Direct: rows w0 w1 H | T gS gL dT/dH, the first input varying fastest.
std::string baseDirecte()
{
  std::ostringstream t;
  t.precision(17);
  t << axes() << "{ NbPtInterpol= " << lignesDirectes << " }\n{ DonneesTabulees= { Primaire= CourbeTabuleeMulti "
    << nbValeurs * nbValeurs * lignesDirectes << " 3 4\n";
  for (int i1 = 0; i1 < nbValeurs; ++i1)
    for (int i0 = 0; i0 < nbValeurs; ++i0)
      for (int r = 0; r < lignesDirectes; ++r) {
        const double w0 = valeur(i0, w0Max), w1 = valeur(i1, w1Max);
        const double H = 1200.0 * (lignesDirectes - 1 - r) / (lignesDirectes - 1);
        const double T = temperature(H, w0, w1), g = solide(T, w0, w1);
        const double dTdH = (g > 0 && g < 1) ? 1 / (1 + 200 / (600 - solidus(w0, w1))) : 1.0;
        t << w0 << " " << w1 << " " << H << " " << T << " " << g << " " << 1 - g << " " << dTdH << "\n";
      }
  t << "} }\n";
  return t.str();
}

// Coupled: rows w0 w1 T | hL hA hB gL gA gB extra, the last input varying
// fastest; A and B share the solid 0.7 / 0.3.
void rangeeCouplee(double w0, double w1, double T, double* y)
{
  const double s = solide(T, w0, w1);
  y[0] = T + 200;
  y[1] = T;
  y[2] = T;
  y[3] = 1 - s;
  y[4] = 0.7 * s;
  y[5] = 0.3 * s;
  y[6] = w0 + w1;
}
std::string baseCouplee()
{
  std::ostringstream t;
  t.precision(17);
  t << "{ CouplageCAFE= 2 }\n{ PhasesPrimaires= { NbPhasesPrimaires= 3 } { NomPhasesPrimaires= L A B } "
       "{ Type= Liquide Solide Solide } }\n"
    << axes() << "{ DonneesTabulees= { Primaire= CourbeTabuleeMulti " << nbValeurs * nbValeurs * lignesCouplees
    << " 3 7\n";
  for (int i0 = 0; i0 < nbValeurs; ++i0)
    for (int i1 = 0; i1 < nbValeurs; ++i1)
      for (int r = 0; r < lignesCouplees; ++r) {
        const double w0 = valeur(i0, w0Max), w1 = valeur(i1, w1Max), T = 1000.0 * r / (lignesCouplees - 1);
        double y[7];
        rangeeCouplee(w0, w1, T, y);
        t << w0 << " " << w1 << " " << T;
        for (double v : y) t << " " << v;
        t << "\n";
      }
  t << "} }\n";
  return t.str();
}

// The plain root search's objective: the same mixture, in closed form.
struct FormeFermee {
  double w0, w1;
  double residu(double T, double H) const { return H - enthalpie(T, w0, w1); }
};

} // namespace

int main(int argc, char** argv)
{
  const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
  const int essais = argc > 2 ? std::atoi(argv[2]) : 3;
  if (n < 1 || n > 100000000 || essais < 1 || essais > 100) {
    std::fprintf(stderr, "Erreur : N dans 1..1e8 et essais dans 1..100\n");
    return 1;
  }
  modeVerbeux = false;
  enregistreExemplaires();
  std::string modele = (std::filesystem::temp_directory_path() / "nuv_bench_tabulation_XXXXXX").string();
  if (!mkdtemp(modele.data())) {
    std::fprintf(stderr, "Erreur : pas de dossier temporaire\n");
    return 1;
  }
  const std::filesystem::path dossier = modele;
  const std::string directe = (dossier / "directe.kwd").string(), couplee = (dossier / "couplee.kwd").string();
  std::ofstream(directe) << baseDirecte();
  std::ofstream(couplee) << baseCouplee();
  {
    nuv::ISTabulationScalaire itemDirect(directe), itemCouple(couplee);

    // The plain lookup: the coupled table's grid and rows in a Tabulation.
    const int R = nbValeurs * nbValeurs * lignesCouplees;
    std::vector<double> X, Y;
    for (int i0 = 0; i0 < nbValeurs; ++i0)
      for (int i1 = 0; i1 < nbValeurs; ++i1)
        for (int r = 0; r < lignesCouplees; ++r) {
          const double w0 = valeur(i0, w0Max), w1 = valeur(i1, w1Max), T = 1000.0 * r / (lignesCouplees - 1);
          X.insert(X.end(), {w0, w1, T});
          double y[7];
          rangeeCouplee(w0, w1, T, y);
          Y.insert(Y.end(), y, y + 4);
        }
    Tabulation plain(R, 3, 4);
    plain.setValeurs(X.data(), Y.data());
    std::unique_ptr<EspaceTravailTabulation> travail = plain.creeEspaceTravail();

    // Point i: contents inside the grid, an enthalpy from the solid to the
    // liquid, a start temperature near the answer.
    auto point = [&](long i, double& H, double* w, double& T0) {
      const double x = static_cast<double>(i) / static_cast<double>(n);
      w[0] = w0Max * (0.5 + 0.5 * std::sin(17.0 * x));
      w[1] = w1Max * (0.5 + 0.5 * std::cos(23.0 * x));
      const double T = 300 + 500 * x;
      H = enthalpie(T, w[0], w[1]);
      T0 = T + 3 * std::sin(37.0 * x);
    };

    double meilleurDirect = 1e300, meilleurPlain = 1e300, meilleurCouple = 1e300, meilleurFerme = 1e300;
    double sommeDirect = 0, sommePlain = 0, sommeCouple = 0, sommeFerme = 0, ecartMax = 0;
    unsigned long long allocDirect = 0, allocCouple = 0;
    std::vector<double> r(static_cast<std::size_t>(std::max(itemDirect.donneNbSorties(), itemCouple.donneNbSorties())));
    const double A[3] = {1, 1, 1}, F[3] = {1, 0, 0};
    for (int e = 0; e < essais; ++e) {
      double H, w[2], T0;
      sommeDirect = sommePlain = sommeCouple = sommeFerme = 0;
      ecartMax = 0;

      unsigned long long avant = bench::allocations.load();
      auto debut = std::chrono::steady_clock::now();
      for (long i = 0; i < n; ++i) {
        point(i, H, w, T0);
        itemDirect.calculeDirect(H, w, r.data());
        sommeDirect += r[0] + r[3];
      }
      meilleurDirect = std::min(meilleurDirect, bench::secondesDepuis(debut));
      allocDirect = bench::allocations.load() - avant;

      debut = std::chrono::steady_clock::now();
      for (long i = 0; i < n; ++i) {
        point(i, H, w, T0);
        travail->parametres[0] = w[0];
        travail->parametres[1] = w[1];
        plain.localise(*travail);
        plain.interpole(T0, *travail);
        sommePlain += travail->resultats[0] + travail->resultats[3];
      }
      meilleurPlain = std::min(meilleurPlain, bench::secondesDepuis(debut));

      avant = bench::allocations.load();
      debut = std::chrono::steady_clock::now();
      for (long i = 0; i < n; ++i) {
        point(i, H, w, T0);
        itemCouple.calculeCouple(H, w, T0, A, F, r.data());
        sommeCouple += r[0];
      }
      meilleurCouple = std::min(meilleurCouple, bench::secondesDepuis(debut));
      allocCouple = bench::allocations.load() - avant;

      debut = std::chrono::steady_clock::now();
      for (long i = 0; i < n; ++i) {
        point(i, H, w, T0);
        FormeFermee forme{w[0], w[1]};
        double T = T0;
        resoud_brent(forme, T0 - 5, T0 + 5, 3, 1e-7, T, 0, H);
        sommeFerme += T;
      }
      meilleurFerme = std::min(meilleurFerme, bench::secondesDepuis(debut));
    }
    // How far the coupled answers are from the closed form's, on a sample.
    for (long i = 0; i < n; i += std::max(1L, n / 1000)) {
      double H, w[2], T0;
      point(i, H, w, T0);
      itemCouple.calculeCouple(H, w, T0, A, F, r.data());
      FormeFermee forme{w[0], w[1]};
      double T = T0;
      resoud_brent(forme, T0 - 5, T0 + 5, 3, 1e-7, T, 0, H);
      ecartMax = std::max(ecartMax, std::fabs(r[0] - T));
    }
    const double N = static_cast<double>(n);
    std::printf("points %ld\n", n);
    std::printf("direct_conversions_par_seconde %.0f (objectif >= 1000000)\n", N / meilleurDirect);
    std::printf("tabulation_conversions_par_seconde %.0f\n", N / meilleurPlain);
    std::printf("rapport_direct_sur_tabulation %.2f\n", meilleurDirect / meilleurPlain);
    std::printf("couple_conversions_par_seconde %.0f (objectif >= 200000)\n", N / meilleurCouple);
    std::printf("forme_fermee_conversions_par_seconde %.0f\n", N / meilleurFerme);
    std::printf("rapport_couple_sur_forme_fermee %.2f\n", meilleurCouple / meilleurFerme);
    std::printf("allocations_par_point direct %.3g couple %.3g (objectif 0)\n", static_cast<double>(allocDirect) / N,
                static_cast<double>(allocCouple) / N);
    std::printf("ecart_max_couple_forme_fermee %.3g\n", ecartMax);
    std::printf("controle %.6e %.6e %.6e %.6e\n", sommeDirect, sommePlain, sommeCouple, sommeFerme);
  }
  std::error_code e;
  std::filesystem::remove_all(dossier, e);
  return 0;
}
