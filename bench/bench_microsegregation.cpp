// H2T of the microsegregation item at N points of a three-zone description
// (a tabulated zone with a parameter, an operation zone on a parameter, the
// rest of the volume; a dendritic structure in all three, a eutectic one in
// the first; a solid and a liquid phase of linear enthalpy), each point
// with its own enthalpy and zone parameters, against the plain algorithm:
// the same root search on the closed form of the same enthalpy. Prints the
// points per second of each (best of the runs) and the heap allocations per
// point of the item.
//
//   bench_microsegregation [N [runs]]   N points (default 100000)

#include "CompteAllocations.h"
#include "enregistrement/Enregistrement.h"
#include "materiaux/ResolutionCellules.h"
#include "materiaux/microsegregation/ISMicrosegregation.h"
#include "utilitaires/Drapeaux.h"

#include "Mesures.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char* const description =
    "{ Zone= { Methode= Tabule } { Nom= Grains } { Donnees= CourbeTabuleeMulti 4 2 1  0 0 0.8  0 1000 0.2  1 0 0.9  "
    "1 1000 0.3 } }\n"
    "{ Zone= { Methode= Operation } { Nom= Bord } { Type= CalculSurChamps } { NbChampsPlus= 1 } { NbChampsMoins= 0 } }\n"
    "{ Zone= { Methode= Operation } { Nom= Reste } { Type= CalculSurZones } { ZonesMoins= Grains Bord } }\n"
    "{ Structure= { Nom= Dendrite } { Fraction= { Zone= Grains Bord Reste } { Methode= Tabule }"
    " { Donnees= CourbeTabuleeMulti 2 1 1  0 1  1000 1 } } }\n"
    "{ Structure= { Nom= Eutectique } { Fraction= { Zone= Grains } { Methode= Tabule }"
    " { Donnees= CourbeTabuleeMulti 3 1 1  0 0.3  500 0.1  1000 0 } } }\n"
    "{ Phase= { Nom= Solide } { Fractions= { Fraction= { Structure= Dendrite Eutectique } { Methode= Tabule }"
    " { Donnees= CourbeTabuleeMulti 2 1 1  400 1  600 0 } } }\n"
    "  { Enthalpie= { Methode= CpL } { Cp= 4 } { L= 0 } } }\n"
    "{ Phase= { Nom= Liquide } { Fractions= { Fraction= { Structure= Dendrite Eutectique } { Methode= Tabule }"
    " { Donnees= CourbeTabuleeMulti 2 1 1  400 0  600 1 } } }\n"
    "  { Enthalpie= { Methode= CpL } { Cp= 4 } { L= 400 } } }\n";

// The same enthalpy in closed form: every structure holds both phases with
// the same fractions, so H = 4 T + 400 gl(T).
struct FormeFermee {
  double residu(double T, double H) const
  {
    const double gl = std::clamp((T - 400) / 200, 0.0, 1.0);
    return 1 - (4 * T + 400 * gl) / H;
  }
};

} // namespace

int main(int argc, char** argv)
{
  const long n = argc > 1 ? std::atol(argv[1]) : 100000;
  const int essais = argc > 2 ? std::atoi(argv[2]) : 3;
  if (n < 1 || n > 100000000 || essais < 1 || essais > 100) {
    std::fprintf(stderr, "Erreur : N dans 1..1e8 et essais dans 1..100\n");
    return 1;
  }
  modeVerbeux = false;
  enregistreExemplaires();
  std::string modele = (std::filesystem::temp_directory_path() / "nuv_bench_microsegregation_XXXXXX").string();
  if (!mkdtemp(modele.data())) {
    std::fprintf(stderr, "Erreur : pas de dossier temporaire\n");
    return 1;
  }
  const std::filesystem::path dossier = modele;
  const std::string fichier = (dossier / "description.kwd").string();
  std::ofstream(fichier) << description;
  {
    nuv::ISMicrosegregation item(fichier);
    // T, then one value per structure, phase, phase in structure, structure
    // in zone and zone: 1 + 2 + 2 + 4 + 4 + 3.
    const int nbSorties = 16;
    item.fixeNbSorties(nbSorties);
    std::vector<double> entrees(4), sorties(nbSorties);
    // H, Tprec, Grains' parameter, Bord's parameter.
    auto point = [&](long i, double* e) {
      const double x = static_cast<double>(i) / static_cast<double>(n);
      const double T = 300 + 400 * x; // below, inside and above the mushy range
      e[0] = 4 * T + 400 * std::clamp((T - 400) / 200, 0.0, 1.0);
      e[1] = T + 3 * std::sin(37.0 * x);
      e[2] = x;
      e[3] = 0.05 + 0.1 * x;
    };
    double meilleurItem = 1e300, meilleurPlain = 1e300, sommeItem = 0, sommePlain = 0;
    unsigned long long allocations = 0;
    int echecs = 0;
    for (int r = 0; r < essais; ++r) {
      sommeItem = 0;
      echecs = 0;
      const unsigned long long avant = bench::allocations.load();
      const auto debut = std::chrono::steady_clock::now();
      for (long i = 0; i < n; ++i) {
        point(i, entrees.data());
        echecs += item.convertitH2T(entrees.data(), sorties.data()) != 0;
        sommeItem += sorties[0] + sorties[nbSorties - 1];
      }
      meilleurItem = std::min(meilleurItem, bench::secondesDepuis(debut));
      allocations = bench::allocations.load() - avant;

      FormeFermee forme;
      sommePlain = 0;
      const auto debutPlain = std::chrono::steady_clock::now();
      for (long i = 0; i < n; ++i) {
        point(i, entrees.data());
        double T = 0;
        resoud_brent(forme, entrees[1] - 5, entrees[1] + 5, 3, 1e-5, T, 0, entrees[0]);
        sommePlain += T;
      }
      meilleurPlain = std::min(meilleurPlain, bench::secondesDepuis(debutPlain));
    }
    std::printf("points %ld\n", n);
    std::printf("h2t_points_par_seconde %.0f (objectif >= 100000)\n", static_cast<double>(n) / meilleurItem);
    std::printf("forme_fermee_points_par_seconde %.0f\n", static_cast<double>(n) / meilleurPlain);
    std::printf("rapport_h2t_sur_forme_fermee %.2f\n", meilleurItem / meilleurPlain);
    std::printf("allocations_par_point %.3g (objectif 0)\n", static_cast<double>(allocations) / static_cast<double>(n));
    std::printf("echecs %d\n", echecs);
    std::printf("controle %.6e %.6e\n", sommeItem, sommePlain);
  }
  std::error_code e;
  std::filesystem::remove_all(dossier, e);
  return 0;
}
