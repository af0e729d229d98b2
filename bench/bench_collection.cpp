// The cost of one output's entry in the series collection "<name>.pvd", for
// a collection that already lists 100, 1,000 and 10,000 outputs: the entry
// and the closing lines written in place over the old closing lines
// (vtu::ajouteACollection), against the yardstick of the whole collection
// read and rewritten through a temporary renamed over it at every output
// (what a collection costs when it is rewritten whole: n outputs write
// O(n^2) bytes). Both flush the file to disk at every output.
//
// Prints, per size, the median wall time of one output over `runs` outputs
// for each way, and the bytes each writes per output. The goal: the in-place
// entry flat from 100 to 10,000 outputs (within a factor 2).
//
//   bench_collection [runs [sizes...]]

#include "entreesortie/EcritureVtu.h"
#include "utilitaires/EcritureAtomique.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The two lines that close a collection: an in-place entry writes them
// again over the old ones.
const std::string fermeture = "  </Collection>\n</VTKFile>\n";

double maintenant()
{
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void ligne(const std::string& nom, double valeur, const char* unite)
{
  std::printf("%s %.6g %s\n", nom.c_str(), valeur, unite);
}

std::string entree(double temps, const std::string& fichier)
{
  std::ostringstream e;
  e.precision(6);
  e << "    <DataSet timestep=\"" << temps << "\" group=\"\" part=\"0\" file=\"" << fichier << "\"/>\n";
  return e.str();
}

std::string nomSortie(int k)
{
  char nom[64];
  std::snprintf(nom, sizeof nom, "serie_%06d.vtu", k);
  return nom;
}

// A collection of n outputs, as n outputs leave it.
void prepare(const std::string& chemin, int n)
{
  std::ofstream f(chemin, std::ios::binary);
  f << "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\">\n  <Collection>\n";
  for (int k = 0; k < n; ++k) f << entree(0.001 * k, nomSortie(k));
  f << fermeture;
}

// The yardstick: the whole collection read, the file's older entries
// dropped, and everything written again through a temporary.
bool reecritTout(const std::string& chemin, double temps, const std::string& fichier)
{
  std::vector<std::string> lignes;
  {
    std::ifstream ancien(chemin);
    for (std::string l; std::getline(ancien, l);) lignes.push_back(l);
  }
  if (lignes.size() >= 2) lignes.resize(lignes.size() - 2);
  const std::string fin = "\" file=\"" + fichier + "\"/>";
  std::string texte;
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    const std::string& l = lignes[i];
    if (i >= 2 && l.find("<DataSet ") != std::string::npos && l.size() >= fin.size() &&
        l.compare(l.size() - fin.size(), std::string::npos, fin) == 0)
      continue;
    texte += l;
    texte += '\n';
  }
  texte += entree(temps, fichier) + fermeture;
  return ecritFichierAtomique(chemin, texte);
}

double mediane(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

long long taille(const std::string& chemin)
{
  struct stat e {};
  return ::stat(chemin.c_str(), &e) == 0 ? static_cast<long long>(e.st_size) : -1;
}

}  // namespace

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::atoi(argv[1]) : 50;
  std::vector<int> tailles;
  for (int i = 2; i < argc; ++i) tailles.push_back(std::atoi(argv[i]));
  if (tailles.empty()) tailles = {100, 1000, 10000};
  if (runs < 1 || std::any_of(tailles.begin(), tailles.end(), [](int n) { return n < 1; })) {
    std::fprintf(stderr, "Erreur : bench_collection [runs >= 1 [sizes >= 1 ...]]\n");
    return 1;
  }
  const char* racine = std::getenv("TMPDIR");
  std::string modele = std::string(racine && *racine ? racine : "/tmp") + "/bench_collection_XXXXXX";
  if (mkdtemp(modele.data()) == nullptr) {
    std::fprintf(stderr, "Erreur : no temporary folder\n");
    return 1;
  }
  const std::string dossier = modele;
  // Each collection stands for the series of a run this one restarts from:
  // its first output reads it as a restart's does, without a word.
  vtu::notesCalculRepris();
  ligne("sorties_mesurees_par_taille", runs, "");
  ligne("objectif_en_place_10000_sur_100_max", 2, "");
  std::vector<double> enPlace;
  for (const int n : tailles) {
    const std::string prefixe = "collection_" + std::to_string(n);
    // In place. The first output of a run reads the collection once (a
    // restart's), untimed: the figure is the steady cost.
    const std::string nom = dossier + "/en_place_" + std::to_string(n);
    prepare(nom + ".pvd", n);
    bool ok = vtu::ajouteACollection(nom, 0.001 * n, nomSortie(n));
    std::vector<double> t;
    const long long avant = taille(nom + ".pvd");
    for (int k = 1; k <= runs && ok; ++k) {
      const double debut = maintenant();
      ok = vtu::ajouteACollection(nom, 0.001 * (n + k), nomSortie(n + k));
      t.push_back(maintenant() - debut);
    }
    const double octetsEnPlace =
        static_cast<double>(taille(nom + ".pvd") - avant) / runs + static_cast<double>(fermeture.size());
    // The yardstick, on the same collection.
    const std::string ref = dossier + "/reecrit_" + std::to_string(n) + ".pvd";
    prepare(ref, n);
    ok = ok && reecritTout(ref, 0.001 * n, nomSortie(n));
    std::vector<double> r;
    for (int k = 1; k <= runs && ok; ++k) {
      const double debut = maintenant();
      ok = reecritTout(ref, 0.001 * (n + k), nomSortie(n + k));
      r.push_back(maintenant() - debut);
    }
    if (!ok) {
      std::fprintf(stderr, "Erreur : a collection in %s could not be written\n", dossier.c_str());
      return 1;
    }
    // The two ways give the same file.
    std::ifstream a(nom + ".pvd"), b(ref);
    std::stringstream ta, tb;
    ta << a.rdbuf();
    tb << b.rdbuf();
    const bool memes = ta.str() == tb.str();
    ligne(prefixe + "_en_place_ms_par_sortie", 1e3 * mediane(t), "ms");
    ligne(prefixe + "_reecriture_ms_par_sortie", 1e3 * mediane(r), "ms");
    ligne(prefixe + "_en_place_octets_par_sortie", octetsEnPlace, "octets");
    ligne(prefixe + "_reecriture_octets_par_sortie", static_cast<double>(taille(ref)), "octets");
    ligne(prefixe + "_fichiers_identiques", memes ? 1 : 0, "");
    enPlace.push_back(mediane(t));
  }
  if (enPlace.size() > 1) ligne("en_place_plus_grande_sur_plus_petite", enPlace.back() / enPlace.front(), "");
  std::error_code e;
  std::filesystem::remove_all(dossier, e);
  return 0;
}
