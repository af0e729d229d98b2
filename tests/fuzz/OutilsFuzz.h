#pragma once

// Shared by the fuzz targets: every input is written into files of one
// private folder (made once per fuzzing process, in the system's temporary
// folder), and the reader under test runs on those files.
//
// A fatal error of the readers ("Erreur :" then status 1) is a handled input,
// not a crash. In this build (NUV_FUZZ) the fatal path throws ArretFatal
// instead of calling exit(): libFuzzer reports any exit() during an input as a
// crash, and forking each input instead would hide the child's coverage from
// the fuzzer. The throw unwinds the reader like the end of the process would,
// so destructors run; a leak on that path is still reported by the sanitizer.

#include "utilitaires/Messages.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

inline const std::string& dossier()
{
  static const std::string chemin = [] {
    std::string modele = (std::filesystem::temp_directory_path() / "nuv_fuzz_XXXXXX").string();
    if (!::mkdtemp(modele.data())) std::abort();
    return modele;
  }();
  return chemin;
}

// Writes the bytes as the file `nom` of the private folder; returns its path.
inline std::string ecrit(const std::string& nom, const std::uint8_t* octets, std::size_t taille)
{
  const std::string chemin = dossier() + "/" + nom;
  std::ofstream flux(chemin, std::ios::binary | std::ios::trunc);
  flux.write(reinterpret_cast<const char*>(octets), static_cast<std::streamsize>(taille));
  return chemin;
}

// Empties the private folder (files and sub-folders an input made).
inline void vide()
{
  std::error_code erreur;
  for (const auto& entree : std::filesystem::directory_iterator(dossier(), erreur))
    std::filesystem::remove_all(entree.path(), erreur);
}

// Runs `f`; a fatal error is a handled input.
template <class F>
void executeProtege(F&& f)
{
  try {
    f();
  } catch (const ArretFatal&) {
  } catch (const char*) {
    // "Cle introuvable" and the like: part of the readers' interface.
  }
}

}  // namespace fuzz
