#pragma once

#include "utilitaires/Chaine.h"

#include <cstddef>
#include <memory>
#include <vector>

class ManagerDeFichier;

// A keyword file used as a plain data container. Reads answer 1 when the key
// exists and 0 otherwise, never raising. An object built from a manager is
// entered in a process-wide registry, so that code holding only its index can
// reach it.
class donnees {
public:
  donnees();
  // Opens its own manager on the source's file, then registers itself.
  explicit donnees(ManagerDeFichier& source);
  donnees(const donnees&) = delete;
  donnees& operator=(const donnees&) = delete;
  virtual ~donnees();

  int lireReel(const char* cle, double* cible);
  int lireEntier(const char* cle, int* cible);
  // Reads an integer; the flag is its low byte, non-zero.
  int lireBooleen(const char* cle, bool* cible);
  // One blank-delimited word into `tampon` of `capacite` bytes, cut to fit
  // and always zero-terminated.
  int lireTexte(const char* cle, char* tampon, std::size_t capacite);
  int lireChaine(const char* cle, Chaine& cible);
  // n successive reals; 0 when n <= 0 or the key is missing.
  int lireTableau(const char* cle, int n, double* cible);
  // The value up to the first "}" cut at `separateur` into trimmed words;
  // the list stops at the first empty word.
  int lireListe(const char* cle, std::vector<Chaine>& liste, char separateur);

private:
  std::unique_ptr<ManagerDeFichier> manager;
  int indexRegistre = -1;
};

// The registered object at `index`; null when the index was never given or
// its object has been destroyed.
donnees* donneDonnees(int index);
