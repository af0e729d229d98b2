#pragma once

#include "utilitaires/Chaine.h"

#include <dirent.h>

#include <string>

// The entries of one directory whose names match a wildcard pattern
// ("dossier/base_*.sav"), one at a time, names only, in the order the file
// system gives them. Wildcards apply to the last component only; matching is
// done here (no shell).
class ListeFichiers {
public:
  ListeFichiers() = default;
  ListeFichiers(const ListeFichiers&) = delete;
  ListeFichiers& operator=(const ListeFichiers&) = delete;
  ~ListeFichiers();

  // The first matching name; empty when nothing matches or the directory
  // cannot be read.
  Chaine premierFichier(const char* motif);
  // The next matching name; empty when none is left.
  Chaine fichierSuivant();
  // Ends the search (harmless when none is open).
  bool fermer();

private:
  DIR* recherche = nullptr;
  std::string modeleNom;
};
