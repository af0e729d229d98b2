#pragma once

#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "commun/ContenuArbre.h"
#include "donnees/ManagerDeFichier.h"

// Every test runs in a fresh directory of its own (links are relative to the
// working directory) with the data-file messages off unless it turns them on.
class TestDonnees : public ::testing::Test {
protected:
  void SetUp() override
  {
    ancien_ = std::filesystem::current_path();
    std::random_device alea;
    dossier_ = std::filesystem::temp_directory_path() /
               ("nuv_donnees_" + std::to_string(alea()) + "_" + std::to_string(alea()));
    std::filesystem::create_directories(dossier_);
    std::filesystem::current_path(dossier_);
    modeVerbeuxAncien_ = modeVerbeux;
    modeVerbeuxDonneesAncien_ = modeVerbeuxDonnees;
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
  }

  void TearDown() override
  {
    modeVerbeux = modeVerbeuxAncien_;
    modeVerbeuxDonnees = modeVerbeuxDonneesAncien_;
    std::filesystem::current_path(ancien_);
    std::error_code erreur;
    std::filesystem::remove_all(dossier_, erreur);
  }

public:
  static void ecrit(const std::string& nom, const std::string& texte)
  {
    std::ofstream flux(nom, std::ios::binary | std::ios::trunc);
    flux << texte;
  }

  static std::string lit(const std::string& nom)
  {
    std::ifstream flux(nom, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(flux), std::istreambuf_iterator<char>());
  }

  static bool existe(const std::string& nom) { return std::filesystem::exists(nom); }

  // Every entry of the test folder: a file by its bytes, a folder and a
  // symbolic link by what they are.
  static std::map<std::string, std::string> instantane()
  {
    std::map<std::string, std::string> entrees;
    for (const auto& e : std::filesystem::recursive_directory_iterator(".")) {
      const std::string nom = e.path().lexically_relative(".").string();
      if (e.is_symlink())
        entrees[nom] = "-> " + std::filesystem::read_symlink(e.path()).string();
      else if (e.is_directory())
        entrees[nom] = "<dossier>";
      else
        entrees[nom] = lit(e.path().string());
    }
    return entrees;
  }

  // What the tree says, read through its offsets (see commun/ContenuArbre.h).
  static std::string contenuArbre(const ManagerDeFichier& m) { return essai::contenuArbre(m); }

private:
  std::filesystem::path ancien_;
  std::filesystem::path dossier_;
  bool modeVerbeuxAncien_ = true;
  int modeVerbeuxDonneesAncien_ = 1;
};
