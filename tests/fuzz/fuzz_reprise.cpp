// What the restart model takes from outside before it reads a stored file:
// its block (file name, type, increment, format of the increment), and the
// folder listing that finds the last stored increment.
//
// The input is lines: the first is the block's content, the second the
// format of the increment, the third the base name and the extension
// (separated by a space), each next one the name of a file made in the
// folder. The listing's answer must be the largest increment among the
// names of the exact form "<base>_<digits><extension>" that fit an int
// (else the target aborts); the format must write what printf writes.
#include "SupportsFuzz.h"

#include "entreesortie/ModeleReprise.h"
#include "utilitaires/ListeFichiers.h"
#include "utilitaires/NumeroIncrement.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void echec(const std::string& quoi)
{
  std::fprintf(stderr, "%s\n", quoi.c_str());
  std::abort();
}

// The plain rule, name by name.
int dernierAttendu(const std::vector<std::string>& fichiers, const std::string& base, const std::string& extension)
{
  int dernier = -1;
  for (const std::string& f : fichiers) {
    const std::string tete = base + "_";
    if (f.size() <= tete.size() + extension.size() || f.rfind(tete, 0) != 0 ||
        f.compare(f.size() - extension.size(), extension.size(), extension) != 0)
      continue;
    const std::string chiffres = f.substr(tete.size(), f.size() - tete.size() - extension.size());
    if (chiffres.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string sansZeros = chiffres.substr(std::min(chiffres.find_first_not_of('0'), chiffres.size() - 1));
    if (sansZeros.size() > 10 || std::stoll(sansZeros) > INT_MAX) continue;
    dernier = std::max(dernier, static_cast<int>(std::stoll(sansZeros)));
  }
  return dernier;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  fuzz::initialiseSupports(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  fuzz::vide();
  std::istringstream flux(std::string(reinterpret_cast<const char*>(octets), taille));
  std::string bloc, format, noms;
  std::getline(flux, bloc);
  std::getline(flux, format);
  std::getline(flux, noms);
  std::vector<std::string> fichiers;
  for (std::string f; fichiers.size() < 16 && std::getline(flux, f);) {
    // Names of one component, which the folder can hold.
    if (f.empty() || f == "." || f == ".." || f.find('/') != std::string::npos || f.find('\0') != std::string::npos ||
        f.size() > 200)
      continue;
    if (std::ofstream(fuzz::dossier() + "/" + f)) fichiers.push_back(f);
  }
  std::sort(fichiers.begin(), fichiers.end());
  fichiers.erase(std::unique(fichiers.begin(), fichiers.end()), fichiers.end());

  // The listing.
  std::istringstream mots(noms);
  std::string base, extension;
  mots >> base >> extension;
  if (!base.empty() && base.find('/') == std::string::npos && base.find('\0') == std::string::npos &&
      extension.find('/') == std::string::npos && extension.find('\0') == std::string::npos) {
    const int trouve = chercheDernierIncrement(fuzz::dossier() + "/" + base, extension);
    const int attendu = dernierAttendu(fichiers, base, extension);
    if (trouve != attendu)
      echec("last increment of " + base + "*" + extension + ": " + std::to_string(trouve) + " instead of " +
            std::to_string(attendu));
  }

  // The format of the increment.
  if (const auto lu = FormatNumeroIncrement::lit(format)) {
    for (int numero : {0, 7, 12345, INT_MAX}) {
      char attendu[64];
      std::snprintf(attendu, sizeof attendu, format.c_str(), numero);
      if (lu->formatte(numero) != attendu) echec("format " + format + " writes " + lu->formatte(numero));
    }
  }

  // The block.
  const std::string texte = "{ R= { Type= ModeleReprise } " + bloc + " }\n";
  fuzz::ecrit("reprise.kwd", reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
  fuzz::executeProtege([&] {
    ManagerDeFichier donnees("reprise.kwd");
    std::unique_ptr<ManagerDeFichier> b(donnees.creeManagerCle("R"));
    if (b) ModeleReprise reprise(b.release());
  });
  return 0;
}
