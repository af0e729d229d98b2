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
// so destructors run. scripts/fuzz.sh runs the targets without leak
// detection: a leak on that path goes unreported. The replay of the test
// build (rejeu.cpp) runs each input in a process of its own, which a fatal
// error ends as in a real run.

#include "donnees/Chargeur.h"
#include "enregistrement/Enregistrement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <petscsys.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace fuzz {

inline const std::string& dossier()
{
  static const std::string chemin = [] {
    std::string modele = (std::filesystem::temp_directory_path() / "nuv_fuzz_XXXXXX").string();
    if (!::mkdtemp(modele.data())) std::abort();
    return modele;
  }();
  // The folder and its supports go at the end of the fuzzing process (a
  // crash leaves them for the report).
  static const bool nettoyage = [] {
    std::atexit([] {
      std::error_code erreur;
      std::filesystem::remove_all(dossier(), erreur);
      std::filesystem::remove_all(dossier() + "_supports", erreur);
    });
    return true;
  }();
  (void)nettoyage;
  return chemin;
}

// The start of a fuzzing process: the private folder as working folder, the
// classes registered (unless `sansEnregistrement`), the listings off, PETSc
// started.
inline void demarre(int* argc, char*** argv, bool sansEnregistrement = false)
{
  std::filesystem::current_path(dossier());
  if (!sansEnregistrement) enregistreExemplaires();
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  if (PetscInitialize(argc, argv, nullptr, nullptr) != 0) std::abort();
}

// Writes the bytes as the file `nom` of the private folder; returns its path.
inline std::string ecrit(const std::string& nom, const std::uint8_t* octets, std::size_t taille)
{
  const std::string chemin = dossier() + "/" + nom;
  std::ofstream flux(chemin, std::ios::binary | std::ios::trunc);
  flux.write(reinterpret_cast<const char*>(octets), static_cast<std::streamsize>(taille));
  return chemin;
}

// Splits an input at its first line "%%": what precedes is returned (a
// block's content), what follows is written as the file `nom` of the private
// folder, so that a key of the block can name that file. Without the line,
// the file is written empty.
inline std::string separeAnnexe(const std::string& texte, const std::string& nom)
{
  const std::string separateur = "\n%%\n";
  const std::size_t position = texte.find(separateur);
  const std::string annexe = position == std::string::npos ? std::string() : texte.substr(position + separateur.size());
  ecrit(nom, reinterpret_cast<const std::uint8_t*>(annexe.data()), annexe.size());
  return position == std::string::npos ? texte : texte.substr(0, position);
}

// Empties the private folder (files and sub-folders an input made).
inline void vide()
{
  std::error_code erreur;
  for (const auto& entree : std::filesystem::directory_iterator(dossier(), erreur))
    std::filesystem::remove_all(entree.path(), erreur);
}

// Runs `f`; a fatal error is a handled input. The links the loader refused
// while reading this input are forgotten after it: a run reports them once,
// at its start, and an input is one run.
template <class F>
void executeProtege(F&& f)
{
  try {
    f();
#ifdef NUV_FUZZ
  } catch (const ArretFatal&) {
#endif
  } catch (const char*) {
    // "Cle introuvable" and the like: part of the readers' interface.
  }
  liensRefuses().clear();
}

// The name of a registry's class number `indice`, counted modulo its size
// (registries iterate in name order): how a target lets one input byte
// choose the registered class under test.
template <class Registre>
std::string nomParIndice(const Registre& registre, int indice)
{
  auto it = registre.begin();
  std::advance(it, indice % static_cast<int>(registre.taille()));
  return it->first;
}

}  // namespace fuzz
