#pragma once

// A fresh folder per test (under the test framework's temporary folder),
// removed with everything in it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

struct DossierTemporaire
{
  std::filesystem::path chemin;
  DossierTemporaire()
  {
    std::string modele = (std::filesystem::path(::testing::TempDir()) / "nuv_XXXXXX").string();
    chemin = mkdtemp(modele.data());
  }
  ~DossierTemporaire()
  {
    std::error_code e;
    std::filesystem::remove_all(chemin, e);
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
