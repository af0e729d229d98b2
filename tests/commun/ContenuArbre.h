#pragma once

// What a data-file tree says, read through its offsets, for tests and fuzz
// targets that compare a tree with a fresh load of its saved files. Free of
// GoogleTest so the fuzz targets can use it.

#include "donnees/ManagerDeFichier.h"
#include "donnees/NoeudCle.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace essai {

inline std::string litFichier(const std::string& nom)
{
  std::ifstream flux(nom, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(flux), std::istreambuf_iterator<char>());
}

// One line per value ("path=bytes" from its backing file, or its temporary
// file) and per childless link ("path:file"), sorted. Two trees that give the
// same text hold the same values, whatever their offsets.
inline std::string contenuArbre(const ManagerDeFichier& m)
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
      const std::string texte = litFichier(e.fichier + (n->estDansTemporaire() ? ".tmp" : ""));
      const std::size_t d = static_cast<std::size_t>(n->donneDebut());
      const std::size_t f = static_cast<std::size_t>(n->donneFin());
      std::string valeur = d <= f && f <= texte.size() ? texte.substr(d, f - d) : "<hors du fichier>";
      valeur.erase(0, valeur.find_first_not_of(" \t\r\n"));
      valeur.erase(valeur.find_last_not_of(" \t\r\n") + 1);
      lignes.push_back(e.chemin + "=" + valeur);
    }
    // Equal names in file order give the index of each.
    std::map<std::string, int> vus;
    for (int i = 0; i < n->nombreEnfants(); ++i) {
      const NoeudCle* enfant = n->donneEnfant(i);
      const int indice = vus[enfant->donneNom()]++;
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

// Whether every file of the tree is a plain name of the working folder: a
// save may then only touch files of that folder.
inline bool liensLocaux(const NoeudCle* racine)
{
  std::vector<const NoeudCle*> pile{racine};
  while (!pile.empty()) {
    const NoeudCle* n = pile.back();
    pile.pop_back();
    if (n->donneFichier().find('/') != std::string::npos) return false;
    for (int i = 0; i < n->nombreEnfants(); ++i) pile.push_back(n->donneEnfant(i));
  }
  return true;
}

} // namespace essai
