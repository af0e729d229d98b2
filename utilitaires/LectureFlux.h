#pragma once

// Small helpers of the text readers (mesh, domain and data files).

#include "utilitaires/Messages.h"

#include <algorithm>
#include <filesystem>
#include <istream>
#include <limits>
#include <string>

// Line (counted from 1) of byte `position` of the stream: the newlines before
// it are counted from the stream's start. The stream is left where it was,
// its state cleared. For messages: it reads the stream again up to there.
inline int ligneALaPosition(std::istream& flux, std::streampos position)
{
  const std::streampos ici = flux.tellg();
  flux.clear();
  flux.seekg(0);
  long long restants = position > 0 ? static_cast<long long>(position) : 0;
  int lignes = 1;
  char tampon[1 << 14];
  while (restants > 0 && flux) {
    flux.read(tampon, static_cast<std::streamsize>(std::min<long long>(restants, sizeof tampon)));
    const std::streamsize lus = flux.gcount();
    if (lus <= 0) break;
    for (std::streamsize i = 0; i < lus; ++i) lignes += tampon[i] == '\n';
    restants -= lus;
  }
  flux.clear();
  if (ici >= 0) flux.seekg(ici);
  return lignes;
}

// Line of the stream's position, for a message about what it failed to read
// (the failed state is cleared first).
inline int ligneCourante(std::istream& flux)
{
  flux.clear();
  const std::streampos ici = flux.tellg();
  return ici >= 0 ? ligneALaPosition(flux, ici) : 0;
}

// Bytes left in the stream after its position, -1 when it cannot tell (the
// stream is then left where it was). The readers use it to refuse counts that
// the rest of a file cannot hold before they allocate anything.
inline long long octetsRestants(std::istream& flux)
{
  // A last read that ran into the end of the input (a header without a line
  // end) leaves nothing; tellg would fail there and the check be skipped.
  if (flux.eof()) return 0;
  const std::streampos ici = flux.tellg();
  if (ici < 0) return -1;
  flux.seekg(0, std::ios::end);
  const std::streampos fin = flux.tellg();
  flux.seekg(ici);
  // A folder opened as a file seeks to the largest offset on some file
  // systems: that end is no size.
  if (fin < 0 || !flux || static_cast<std::streamoff>(fin) == std::numeric_limits<std::streamoff>::max()) {
    flux.clear();
    flux.seekg(ici);
    return -1;
  }
  return static_cast<long long>(fin - ici);
}

// True when `chemin` names something that is there and is no regular file:
// a folder, a device or a pipe (whose opening for reading waits for a
// writer, forever in a batch run). A name that does not exist is false, left
// to the reader's own message.
inline bool estNonOrdinaire(const std::string& chemin)
{
  std::error_code erreur;
  const auto etat = std::filesystem::status(chemin, erreur);
  return !erreur && std::filesystem::exists(etat) && !std::filesystem::is_regular_file(etat);
}

// Every reader opens regular files only: a folder, a device or a pipe under a
// file's name ends the run with "Erreur :" naming it. The readers that record
// their faults and share them later record the same message.
inline std::string messageNonOrdinaire(const std::string& chemin)
{
  return "Erreur : " + chemin + " n'est pas un fichier ordinaire\n";
}

inline void refuseFichierNonOrdinaire(const std::string& chemin)
{
  if (estNonOrdinaire(chemin)) ErreurFatale("%s", messageNonOrdinaire(chemin).c_str());
}

// The first token of `octets`, tokens being separated by space, tab, carriage
// return and line feed; empty when there is none.
inline std::string premierMot(const std::string& octets)
{
  const char* blancs = " \t\r\n";
  const std::size_t debutMot = octets.find_first_not_of(blancs);
  if (debutMot == std::string::npos) return std::string();
  const std::size_t finMot = octets.find_first_of(blancs, debutMot);
  return octets.substr(debutMot, finMot == std::string::npos ? std::string::npos : finMot - debutMot);
}
