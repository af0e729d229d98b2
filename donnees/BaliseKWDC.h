#pragma once

#include "donnees/BaliseKWD.h"

#include <string>

namespace mdf {

// The kwd text syntax with coded key names: the bytes between "{" and the "="
// or ":" are pairs of characters, each pair giving one byte of the name. The
// writer codes the names with the same tables, without blanks, so a saved
// file reads back with the same names.
class BaliseKWDC : public BaliseKWD {
public:
  ~BaliseKWDC() override;

  void ouvre(std::ostream& flux, const std::string& nom) override;
  void ouvreLien(std::ostream& flux, const std::string& nom, const std::string& type) override;

  bool nomsCodes() const override { return true; }
  int lit(std::istream& flux) override;

  // The byte coded by the characters c1 c2 at position p (from 1).
  static unsigned char decodePaire(unsigned char c1, unsigned char c2, int p);
  // Decodes a coded text in place; it keeps half its length.
  static void decodeNom(std::string& texte);
  // The coded text of a name: two characters per byte.
  static std::string codeNom(const std::string& nom);
  // The first character of `texte` that is neither a blank nor a character
  // of coded names, or 0 when there is none (a plain name is not coded).
  static char premierCaractereNonCode(const std::string& texte);
};

}  // namespace mdf
