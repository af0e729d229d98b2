#pragma once

// Text form of an element system shared by the local and face solvers:
//   ggg
//   <block size>
//   <rows>
//   <rows x block size values of b, each followed by a blank>
//   <block count>
//   one line per block: <block size x block size values, each followed by a blank>

#include <iosfwd>
#include <vector>

void ecritSystemeElementaire(std::ostream& flux, int blockSize, int nbLignes, const double* b, int nbBlocs,
                             const double* a);

struct SystemeElementaireLu {
  int blockSize = 0;
  int nbLignes = 0;
  int nbBlocs = 0;
  std::vector<double> b;
  std::vector<double> a;
};

// One count of an element-system dump (0 to INT_MAX), then `nombre` values
// appended to `cible`; a failed read or a bad count ends the run with
// "Erreur :" naming `classe` and what was read.
int litCompteSysteme(std::istream& flux, const char* classe, const char* quoi);
void litValeursSysteme(std::istream& flux, long nombre, std::vector<double>& cible, const char* classe, const char* quoi);

// Reads what ecritSystemeElementaire writes after its "ggg" line. The values
// are gathered as they arrive, so a wrong count on a short stream allocates
// nothing large. A failed read or a negative or oversized count ends the run
// with "Erreur :" naming `classe`; so does a row or block count other than
// the reader's own (`nbLignesAttendu`, `nbBlocsAttendu`).
SystemeElementaireLu litSystemeElementaire(std::istream& flux, const char* classe, int nbLignesAttendu,
                                           int nbBlocsAttendu);
