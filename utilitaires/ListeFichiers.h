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

// The largest increment among the files "<nom>_<digits><extension>" of the
// folder `nom` names ("dossier/base" looks in "dossier"), -1 when there is
// none. Any other name is left out, even one the wildcard "<nom>*<extension>"
// would match ("base_12_3.vtu", "base_x.vtu", "base_00012.vtu.tmp~"), and so
// is a number too large for an int.
int chercheDernierIncrement(const std::string& nom, const std::string& extension);
