// The eight random laws of the volume elements: scalar draws per second of
// each law (10^7 draws, median of the runs) beside the yardstick of the
// process's generator alone (u = r / 32767 a draw); the goal is at least
// 10^7 draws per second for every law. A checksum of the draws keeps the
// loops from being optimised away.
//
//   bench_distributions [draws runs]   (defaults 10000000 3)

#include "OutilsBench.h"

#include "donnees/ManagerDeFichier.h"
#include "geometrie/ver/DistributionNewVERDefaut.h"
#include "utilitaires/Aleatoire.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times n calls of tire per run and returns the median rate. Callers must pass at least one run,
// since the median is read from a non-empty list. The draws are added to the caller's somme, which
// is not reset between runs.
template <class F>
double tiragesParSeconde(long n, int essais, F&& tire, double& somme)
{
  std::vector<double> debits;
  for (int e = 0; e < essais; ++e) {
    // Reseeding before the clock starts gives every run the same initial generator state and keeps
    // the seeding cost out of the measure.
    graineAleatoire(12345);
    const auto debut = std::chrono::steady_clock::now();
    for (long k = 0; k < n; ++k) somme += tire();
    const double duree = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    debits.push_back(static_cast<double>(n) / duree);
  }
  std::sort(debits.begin(), debits.end());
  // After the sort, 3 runs give index 1, the middle one; 4 runs give index 2, the faster of the
  // two middle ones.
  return debits[debits.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
  // Text that is not a number converts to 0, which the check below rejects.
  const long n = argc > 1 ? std::atol(argv[1]) : 10000000L;
  const int essais = argc > 2 ? std::atoi(argv[2]) : 3;
  return bench::executeBench([&] {
    if (n < 1 || essais < 1) {
      std::fprintf(stderr, "Erreur : bench_distributions [tirages essais], tous deux positifs\n");
      return 1;
    }
    std::string modele = (std::filesystem::temp_directory_path() / "bench_lois_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the template must be a writable string.
    const std::filesystem::path dossier = mkdtemp(modele.data());
    const std::string fichier = (dossier / "lois.kwd").string();
    // Each nom serves three times: as the key written to the file, as the key looked up later and
    // as the suffix of the printed figure.
    const struct {
      const char* nom;
      const char* bloc;
    } lois[] = {
        {"Uniforme", "{ Type= Uniforme } { Data= { Bornes= 0 1 } }"},
        {"Discrete", "{ Type= Discrete } { Data= { NbValeurs= 4 } { Bornes= 0 1 } { Probs= 0.1 0.2 0.3 0.4 } }"},
        {"Histogramme", "{ Type= Histogramme } { Data= { NbValeurs= 5 } { Bornes= 0 1 } { Probs= 0.1 0.2 0.3 0.4 } }"},
        {"Normale", "{ Type= Normale } { Data= { Bornes= -10 10 } { Moyenne= 0 } { EcartType= 1 } }"},
        {"MultiModale", "{ Type= MultiModale } { Data= { NombreGauss= 2 } { Bornes= -10 10 } { Moyenne= -1 1 } "
                        "{ EcartType= 1 1 } { CoefMelange= 0.5 0.5 } }"},
        {"LogNormale", "{ Type= LogNormale } { Data= { Bornes= 0 100 } { Moyenne= 0 } { EcartType= 0.5 } }"},
        {"Cauchy", "{ Type= Cauchy } { Data= { Bornes= -100 100 } { Position= 0 } { Echelle= 1 } }"},
        {"Exponentielle", "{ Type= Exponentielle } { Data= { Bornes= 0 100 } { Lambda= 2 } }"},
    };
    {
      // The enclosing block closes the stream, so the text is flushed before ManagerDeFichier
      // opens the file.
      std::ofstream f(fichier);
      // The first line written is { Uniforme= { Type= Uniforme } { Data= { Bornes= 0 1 } } }.
      for (const auto& l : lois) f << "{ " << l.nom << "= " << l.bloc << " }\n";
    }
    modeVerbeuxDonnees = 0;
    ManagerDeFichier donnees(fichier);
    double somme = 0.0;
    // The yardstick goes through the same timed loop as the laws, so both carry the same loop and
    // summing cost.
    bench::ligne("generateur_seul", tiragesParSeconde(n, essais, [] { return uniformeAleatoire(); }, somme),
                 "tirages/s");
    for (const auto& l : lois) {
      // Declared before loi, bloc is destroyed after it.
      std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string(l.nom)));
      std::unique_ptr<DistributionNewVERDefaut> loi(DistributionNewVERDefaut::creeDistribution(bloc.get()));
      const std::string nom = std::string("loi_") + l.nom;
      bench::ligne(nom.c_str(), tiragesParSeconde(n, essais, [&] { return loi->tireValeur(); }, somme), "tirages/s");
    }
    bench::ligne("somme_controle", somme, "");
    std::error_code e;
    // With the error code overload, a failed removal does not throw and the printed figures stand.
    std::filesystem::remove_all(dossier, e);
    return 0;
  });
}
