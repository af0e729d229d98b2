#pragma once

// The increment number put in result and restart file names. Its format comes
// from a data file, so it is parsed here and never handed to printf: only
// "%d" and "%0Nd" (N from 1 to 9, zero-filled to N characters) are accepted.

#include <optional>
#include <string>

class FormatNumeroIncrement {
public:
  // The default of every model: five digits, zero-filled.
  FormatNumeroIncrement() = default;
  // The format the text names, or nothing when it is neither "%d" nor "%0Nd".
  static std::optional<FormatNumeroIncrement> lit(const std::string& texte);
  // `numero` as printf would write it with this format.
  std::string formatte(int numero) const;

private:
  explicit FormatNumeroIncrement(int l) : largeur(l) {}
  int largeur = 5;  // 0: no padding
};
