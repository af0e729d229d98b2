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

  // What the tree says, read through its offsets: one line per value
  // ("path=bytes" from its backing file, or its temporary file) and per
  // childless link ("path:file"), sorted. Two trees that give the same text
  // hold the same values, whatever their offsets.
  static std::string contenuArbre(const ManagerDeFichier& m)
  {
    struct Etape {
      const NoeudCle* noeud;
      std::string chemin;
      std::string fichier;
    };
    std::vector<std::string> lignes;
    std::vector<Etape> pile{{m.donneNoeudCle(), "", m.getNomFichier()}};
    while (!pile.empty()) {
      Etape e = pile.back();
      pile.pop_back();
      const NoeudCle* n = e.noeud;
      if (!n->donneFichier().empty()) e.fichier = n->donneFichier();
      if (n->nombreEnfants() == 0 && !n->donneFichier().empty() && !n->estDansTemporaire()) {
        lignes.push_back(e.chemin + ":" + n->donneFichier());
      } else if (n->nombreEnfants() == 0) {
        const std::string texte = lit(e.fichier + (n->estDansTemporaire() ? ".tmp" : ""));
        const std::size_t d = static_cast<std::size_t>(n->donneDebut());
        const std::size_t f = static_cast<std::size_t>(n->donneFin());
        std::string valeur = d <= f && f <= texte.size() ? texte.substr(d, f - d) : "<hors du fichier>";
        valeur.erase(0, valeur.find_first_not_of(" \t\r\n"));
        valeur.erase(valeur.find_last_not_of(" \t\r\n") + 1);
        lignes.push_back(e.chemin + "=" + valeur);
      }
      for (int i = 0; i < n->nombreEnfants(); ++i) {
        const NoeudCle* enfant = n->donneEnfant(i);
        // Equal names in file order give the index of each.
        int indice = 0;
        for (int j = 0; j < i; ++j) indice += n->donneEnfant(j)->donneNom() == enfant->donneNom();
        pile.push_back({enfant, e.chemin + (e.chemin.empty() ? "" : ".") + enfant->donneNom() + "[" +
                                    std::to_string(indice) + "]",
                        e.fichier});
      }
    }
    std::sort(lignes.begin(), lignes.end());
    std::string texte;
    for (const auto& l : lignes) texte += l + "\n";
    return texte;
  }

private:
  std::filesystem::path ancien_;
  std::filesystem::path dossier_;
  bool modeVerbeuxAncien_ = true;
  int modeVerbeuxDonneesAncien_ = 1;
};
