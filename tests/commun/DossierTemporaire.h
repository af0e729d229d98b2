#pragma once

// A fresh folder per test (under the test framework's temporary folder),
// removed with everything in it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace essai {

// Folders made by this process and not removed yet, with the process that
// made them. The child of a death test ends through exit() without unwinding
// its stack: the folders it made are removed at exit. A forked child inherits
// its parent's list and leaves the parent's folders alone.
inline std::vector<std::pair<pid_t, std::filesystem::path>>& dossiersEnCours()
{
  static std::vector<std::pair<pid_t, std::filesystem::path>> dossiers;
  return dossiers;
}

inline void retireDossiersEnCours()
{
  std::error_code e;
  for (const auto& [processus, chemin] : dossiersEnCours())
    if (processus == getpid()) std::filesystem::remove_all(chemin, e);
}

} // namespace essai

struct DossierTemporaire
{
  std::filesystem::path chemin;
  DossierTemporaire()
  {
    std::string modele = (std::filesystem::path(::testing::TempDir()) / "nuv_XXXXXX").string();
    chemin = mkdtemp(modele.data());
    // The list is built before the handler is registered, so it outlives it.
    auto& enCours = essai::dossiersEnCours();
    static const bool inscrit = std::atexit(essai::retireDossiersEnCours) == 0;
    (void)inscrit;
    enCours.emplace_back(getpid(), chemin);
  }
  ~DossierTemporaire()
  {
    std::error_code e;
    std::filesystem::remove_all(chemin, e);
    auto& enCours = essai::dossiersEnCours();
    enCours.erase(std::remove(enCours.begin(), enCours.end(), std::make_pair(getpid(), chemin)), enCours.end());
  }
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;
  std::string operator/(const std::string& nom) const { return (chemin / nom).string(); }
};

// A fresh temporary folder made the working folder for the scope, for code
// that writes files under fixed names in the working folder; the previous
// working folder comes back before the temporary one is removed.
struct DossierDeTravailTemporaire
{
  DossierTemporaire dossier;
  std::filesystem::path precedent = std::filesystem::current_path();
  DossierDeTravailTemporaire() { std::filesystem::current_path(dossier.chemin); }
  ~DossierDeTravailTemporaire()
  {
    std::error_code e;
    std::filesystem::current_path(precedent, e);
  }
  DossierDeTravailTemporaire(const DossierDeTravailTemporaire&) = delete;
  DossierDeTravailTemporaire& operator=(const DossierDeTravailTemporaire&) = delete;
};
